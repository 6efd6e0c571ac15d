// Rectangle arithmetic for clipping: intersections, offsets and lists of
// disjoint rectangles. Internal to the graphics layer.
#pragma once

#include "platform/rtl/types.h"

#include <algorithm>
#include <vector>

namespace velmora::gdi {

inline TRect RectIntersection(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

inline TRect RectOffset(const TRect& r, Integer dx, Integer dy) {
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

inline TRect RectUnion(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

inline TRect RectListBounds(const std::vector<TRect>& rects) {
    TRect b;
    for (const TRect& r : rects) b = RectUnion(b, r);
    return b;
}

inline std::vector<TRect> RectListIntersect(const std::vector<TRect>& rects, const TRect& with) {
    std::vector<TRect> out;
    for (const TRect& r : rects) {
        TRect i = RectIntersection(r, with);
        if (!i.IsEmpty()) out.push_back(i);
    }
    return out;
}

// Each rectangle minus Cut, as up to four disjoint pieces (bands above and
// below, then left and right of the cut).
inline std::vector<TRect> RectListSubtract(const std::vector<TRect>& rects, const TRect& cut) {
    std::vector<TRect> out;
    for (const TRect& r : rects) {
        TRect i = RectIntersection(r, cut);
        if (i.IsEmpty()) {
            out.push_back(r);
            continue;
        }
        if (r.Top < i.Top) out.push_back({r.Left, r.Top, r.Right, i.Top});
        if (i.Bottom < r.Bottom) out.push_back({r.Left, i.Bottom, r.Right, r.Bottom});
        if (r.Left < i.Left) out.push_back({r.Left, i.Top, i.Left, i.Bottom});
        if (i.Right < r.Right) out.push_back({i.Right, i.Top, r.Right, i.Bottom});
    }
    return out;
}

} // namespace velmora::gdi
