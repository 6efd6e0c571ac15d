/*
 * Works out rectangle overlaps, bounding boxes and shifts, and feeds single rectangles into a
 * pixel set by turning each into a region shape and combining it with the stored one. Empty
 * rectangles are settled before a shape is built, because they mean something different to each
 * operation.
 */
#include "platform/windows/rectset.h"

#include <algorithm>

namespace velmora::wnd_detail {

TRect IntersectRects(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    // Rectangles that are apart give crossed edges: 0..10 and 20..30 yield Left 20 and Right 10.
    // All such results become the one zero rectangle.
    if (r.IsEmpty()) return TRect{};
    return r;
}

TRect UnionRects(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
            std::max(a.Bottom, b.Bottom)};
}

TRect OffsetRectBy(const TRect& r, Integer dx, Integer dy) {
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

void TRectSet::Add(const TRect& r) {
    if (!r.IsEmpty()) Combine(TRegionShape(r), RGN_OR);
}

void TRectSet::Subtract(const TRect& r) {
    if (!r.IsEmpty() && !IsEmpty()) Combine(TRegionShape(r), RGN_DIFF);
}

void TRectSet::Intersect(const TRect& r) {
    // Nothing is common with an empty rectangle, so the set empties; Add and Subtract leave it
    // unchanged instead.
    if (r.IsEmpty()) {
        Clear();
        return;
    }
    Combine(TRegionShape(r), RGN_AND);
}

} // namespace velmora::wnd_detail
