// A set of pixels kept as disjoint rectangles: the update regions of windows
// and the areas that scrolling uncovers. Internal to the window layer.
#pragma once

#include "platform/rtl/types.h"

#include <vector>

namespace velmora::wnd_detail {

class TRectSet {
public:
    TRectSet() = default;
    explicit TRectSet(const TRect& r) { Add(r); }

    bool IsEmpty() const { return FRects.empty(); }
    const std::vector<TRect>& Rects() const { return FRects; }
    TRect Bounds() const;
    bool Contains(TPoint p) const;
    bool Intersects(const TRect& r) const;

    void Clear() { FRects.clear(); }
    void Add(const TRect& r);
    void Add(const TRectSet& s);
    void Subtract(const TRect& r);
    void Subtract(const TRectSet& s);
    void Intersect(const TRect& r);
    void Offset(Integer dx, Integer dy);

    bool operator==(const TRectSet& o) const; // same pixels

private:
    std::vector<TRect> FRects;
};

TRect IntersectRects(const TRect& a, const TRect& b); // empty (all zero) when apart
TRect UnionRects(const TRect& a, const TRect& b);     // bounding box; empty inputs ignored
TRect OffsetRectBy(const TRect& r, Integer dx, Integer dy);

} // namespace velmora::wnd_detail
