// A set of pixels: the update regions of windows and the areas scrolling
// uncovers. Internal to the window layer; the arithmetic is the graphics
// layer's region shape, so update regions and HRGN regions agree pixel for
// pixel.
#pragma once

#include "platform/graphics/region.h"
#include "platform/rtl/types.h"

#include <vector>

namespace velmora::wnd_detail {

class TRectSet {
public:
    TRectSet() = default;
    explicit TRectSet(const TRect& r) { Add(r); }
    explicit TRectSet(TRegionShape shape) : FShape(std::move(shape)) {}

    bool IsEmpty() const { return FShape.IsEmpty(); }
    const std::vector<TRect>& Rects() const { return FShape.Rects(); }
    const TRegionShape& Shape() const { return FShape; }
    TRect Bounds() const { return FShape.Bounds(); }
    bool Contains(TPoint p) const { return FShape.Contains(p.X, p.Y); }
    bool Intersects(const TRect& r) const { return FShape.Intersects(r); }

    void Clear() { FShape = TRegionShape(); }
    void Add(const TRect& r);
    void Add(const TRectSet& s) { Combine(s.FShape, RGN_OR); }
    void Subtract(const TRect& r);
    void Subtract(const TRectSet& s) { Combine(s.FShape, RGN_DIFF); }
    void Intersect(const TRect& r);
    void Offset(Integer dx, Integer dy) { FShape.Offset(dx, dy); }

    bool operator==(const TRectSet& o) const { return FShape == o.FShape; }

private:
    void Combine(const TRegionShape& other, Integer mode) { FShape = TRegionShape::Combine(FShape, other, mode); }
    TRegionShape FShape;
};

TRect IntersectRects(const TRect& a, const TRect& b); // empty (all zero) when apart
TRect UnionRects(const TRect& a, const TRect& b);     // bounding box; empty inputs ignored
TRect OffsetRectBy(const TRect& r, Integer dx, Integer dy);

} // namespace velmora::wnd_detail
