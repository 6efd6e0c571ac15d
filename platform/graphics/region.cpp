/*
 * Represents pixel areas as lists of disjoint rectangles and offers them through region handles. A
 * list is kept canonical: bands run top to bottom, the rectangles of a band share Top and Bottom
 * and run left to right without touching, and adjoining bands with equal spans are merged, so
 * equal areas have equal lists. The shape builders feed rows or bands to TBandWriter, which does
 * that merging, and then refresh the bounds. The handle functions check coordinates and modes
 * before calling them, and the serialised form is checked and rebuilt through FromRects.
 */
#include "platform/graphics/region.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace velmora {

namespace {

// A band's spans as a flat list of edges: left0, right0, left1, right1 ...
using TSpans = std::vector<Integer>;

// Takes 64 bits so that callers can test a sum before narrowing it to Integer.
bool InRange(Int64 v) { return v >= -Int64(MaxRegionCoord) && v <= Int64(MaxRegionCoord); }
bool InRange(const TRect& r) { return InRange(r.Left) && InRange(r.Top) && InRange(r.Right) && InRange(r.Bottom); }

// C++ division truncates towards zero, which is wrong for negative coordinates: -7 / 2 gives -3
// with a remainder, and the correction makes it -4.
Int64 FloorDiv(Int64 a, Int64 b) { // b > 0
    Int64 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
// Rounding up is rounding the negated value down: for 7 and 2, -FloorDiv(-7, 2) = 4.
Int64 CeilDiv(Int64 a, Int64 b) { return -FloorDiv(-a, b); }

bool Inside(Integer mode, bool a, bool b) {
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
    }
}

// One-dimensional boolean of two canonical (sorted, not touching) span lists.
TSpans CombineSpans(const TSpans& a, const TSpans& b, Integer mode) {
    TSpans out;
    // Counts of edges passed in each list. An odd count means x lies inside a span, since edges
    // alternate left and right.
    std::size_t ia = 0, ib = 0;
    bool in = false;
    while (ia < a.size() || ib < b.size()) {
        // INT_MAX stands for a list that has run out, so the minimum comes from the other one.
        Integer xa = ia < a.size() ? a[ia] : INT_MAX;
        Integer xb = ib < b.size() ? b[ib] : INT_MAX;
        Integer x = std::min(xa, xb);
        while (ia < a.size() && a[ia] == x) ++ia;
        while (ib < b.size() && b[ib] == x) ++ib;
        bool now = Inside(mode, ia % 2 == 1, ib % 2 == 1);
        // An edge is written only where the result changes, so touching pieces join by themselves.
        // With {0, 10} minus {5, 15}, the result turns on at 0 and off at 5 and stays off at 10
        // and 15, giving {0, 5}.
        if (now != in) {
            out.push_back(x);
            in = now;
        }
    }
    return out;
}

// Sorted, merged spans from any (left, right) pairs; empty pairs dropped.
TSpans NormaliseSpans(std::vector<std::pair<Integer, Integer>> pairs) {
    std::sort(pairs.begin(), pairs.end());
    TSpans out;
    for (auto [l, r] : pairs) {
        if (r <= l) continue;
        // Sorted by left edge, a pair can only meet the last span. Touching counts as meeting, so
        // (0, 5) and (5, 8) become {0, 8}; the maximum keeps a contained pair from shortening the
        // span.
        if (!out.empty() && l <= out.back())
            out.back() = std::max(out.back(), r);
        else {
            out.push_back(l);
            out.push_back(r);
        }
    }
    return out;
}

// Appends a band, merging it into the previous one when that ends where this
// starts and has the same spans.
class TBandWriter {
public:
    // The writer keeps a reference and an index into the list, so the list must outlive it and be
    // changed through it alone while it is in use.
    explicit TBandWriter(std::vector<TRect>& out) : FOut(out) {}
    void Add(Integer top, Integer bottom, const TSpans& spans) {
        // A skipped band leaves FLastBottom as it was, so bands on either side of a gap are not
        // merged.
        if (spans.empty() || bottom <= top) return;
        // Row 0 to 1 with {2, 8} followed by row 1 to 2 with {2, 8} just stretches the first
        // rectangle down to 2. The first band cannot match, as its spans are not empty and
        // FLastSpans is.
        if (FLastBottom == top && spans == FLastSpans) {
            for (std::size_t i = FLastStart; i < FOut.size(); ++i) FOut[i].Bottom = bottom;
        } else {
            FLastStart = FOut.size();
            for (std::size_t i = 0; i + 1 < spans.size(); i += 2) FOut.push_back({spans[i], top, spans[i + 1], bottom});
            FLastSpans = spans;
        }
        FLastBottom = bottom;
    }

private:
    std::vector<TRect>& FOut;
    std::size_t FLastStart = 0;
    Integer FLastBottom = INT_MIN;
    TSpans FLastSpans;
};

// The bands of a canonical rectangle list: [start, end) index ranges.
struct TBand {
    Integer Top, Bottom;
    std::size_t Start, End;
};

std::vector<TBand> Bands(const std::vector<TRect>& rects) {
    std::vector<TBand> bands;
    // Relies on the canonical form: rectangles with the same Top are neighbours and share one
    // Bottom.
    for (std::size_t i = 0; i < rects.size();) {
        std::size_t j = i;
        while (j < rects.size() && rects[j].Top == rects[i].Top) ++j;
        bands.push_back({rects[i].Top, rects[i].Bottom, i, j});
        i = j;
    }
    return bands;
}

TSpans BandSpans(const std::vector<TRect>& rects, const TBand& b) {
    TSpans s;
    for (std::size_t i = b.Start; i < b.End; ++i) {
        s.push_back(rects[i].Left);
        s.push_back(rects[i].Right);
    }
    return s;
}

// True when the list already is in the canonical banded form.
bool IsCanonical(const std::vector<TRect>& rects) {
    const TRect* prevBand = nullptr; // first rect of the previous band
    std::size_t i = 0;
    TSpans prevSpans;
    while (i < rects.size()) {
        const TRect& first = rects[i];
        if (first.IsEmpty()) return false;
        // A gap between bands is allowed, an overlap is not.
        if (prevBand && first.Top < prevBand->Bottom) return false;
        TSpans spans;
        std::size_t j = i;
        for (; j < rects.size() && rects[j].Top == first.Top; ++j) {
            const TRect& r = rects[j];
            if (r.Bottom != first.Bottom || r.IsEmpty()) return false;
            // Spans that merely touch are refused too, since the canonical form has them as one.
            if (!spans.empty() && r.Left <= spans.back()) return false;
            spans.push_back(r.Left);
            spans.push_back(r.Right);
        }
        if (prevBand && first.Top == prevBand->Bottom && spans == prevSpans) return false; // not coalesced
        prevBand = &first;
        prevSpans = std::move(spans);
        i = j;
    }
    return true;
}

// The x range [first, last] of pixel centres inside the ellipse with the
// given box on row y, or false when the row misses it. Exact integer maths:
// with W, H the box size and L = left + right, T = top + bottom, a centre is
// inside when (2x+1-L)^2 H^2 + (2y+1-T)^2 W^2 <= W^2 H^2.
bool EllipseRow(const TRect& box, Integer y, Integer& first, Integer& last) {
    using I128 = __int128;
    // The products have four factors of box size, hence 128 bits. The row must lie inside the box,
    // which also ensures that H is not zero.
    I128 W = box.Width(), H = box.Height();
    // Twice the distance from the row's centre to the box's centre; doubling keeps half pixels
    // whole.
    I128 dyv = I128(2) * y + 1 - (I128(box.Top) + box.Bottom);
    I128 rem = W * W * (H * H - dyv * dyv);
    if (rem < 0) return false;
    I128 q = rem / (H * H); // m^2 <= q, m = |2x+1-L| bound
    // Integer square root.
    Int64 m = Int64(__builtin_sqrtl(static_cast<long double>(q)));
    while (I128(m) * m > q) --m;
    while (I128(m + 1) * (m + 1) <= q) ++m;
    Int64 L = Int64(box.Left) + box.Right;
    // Solves |2x + 1 - L| <= m for x. In a 4 x 4 box at the origin, row 0 has dyv = -3, q = 112 /
    // 16 = 7 and m = 2; with L = 4 that gives columns 1 to 2.
    first = Integer(CeilDiv(L - 1 - m, 2));
    last = Integer(FloorDiv(L - 1 + m, 2));
    // A narrow row can fall between two pixel centres, and then the range is empty.
    return first <= last;
}

} // namespace

// ---------------------------------------------------------------- TRegionShape

TRegionShape::TRegionShape(const TRect& r) {
    if (!r.IsEmpty()) FRects.push_back(r);
    UpdateBounds();
}

// Must run after each change to FRects. Top and Bottom come straight from the first and last
// rectangles because bands are in order; Left and Right need the whole list.
void TRegionShape::UpdateBounds() {
    if (FRects.empty()) {
        FBounds = {};
        return;
    }
    TRect b{INT_MAX, FRects.front().Top, INT_MIN, FRects.back().Bottom};
    for (const TRect& r : FRects) {
        b.Left = std::min(b.Left, r.Left);
        b.Right = std::max(b.Right, r.Right);
    }
    FBounds = b;
}

Integer TRegionShape::Complexity() const {
    if (FRects.empty()) return NULLREGION;
    return FRects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Turns rectangles in any order, overlapping or empty, into the canonical form by sweeping down
// through horizontal slabs.
TRegionShape TRegionShape::FromRects(const std::vector<TRect>& rects) {
    TRegionShape s;
    if (IsCanonical(rects)) {
        s.FRects = rects;
        s.UpdateBounds();
        return s;
    }
    std::vector<TRect> live;
    for (const TRect& r : rects)
        if (!r.IsEmpty()) live.push_back(r);
    // Ordered by Top so that the sweep can take in rectangles with one advancing index.
    std::sort(live.begin(), live.end(), [](const TRect& a, const TRect& b) { return a.Top < b.Top; });
    std::vector<Integer> ys;
    for (const TRect& r : live) {
        ys.push_back(r.Top);
        ys.push_back(r.Bottom);
    }
    // Between two neighbouring values no rectangle starts or ends, so the set of active ones is
    // constant there. Rectangles (0,0,10,10) and (5,5,15,15) give the slabs 0-5, 5-10 and 10-15,
    // with spans {0, 10}, {0, 15} and {5, 15}.
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    TBandWriter writer(s.FRects);
    // Points into live, which must not change from here on.
    std::vector<const TRect*> active;
    std::size_t next = 0;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        Integer y0 = ys[k], y1 = ys[k + 1];
        std::erase_if(active, [y0](const TRect* r) { return r->Bottom <= y0; });
        while (next < live.size() && live[next].Top <= y0) active.push_back(&live[next++]);
        std::vector<std::pair<Integer, Integer>> pairs;
        for (const TRect* r : active) pairs.emplace_back(r->Left, r->Right);
        writer.Add(y0, y1, NormaliseSpans(std::move(pairs)));
    }
    s.UpdateBounds();
    return s;
}

TRegionShape TRegionShape::Ellipse(const TRect& box) {
    TRegionShape s;
    TBandWriter writer(s.FRects);
    for (Integer y = box.Top; y < box.Bottom; ++y) {
        Integer first, last;
        // The last column is inclusive and spans are exclusive on the right, hence the + 1. A 4 x
        // 4 circle ends as three rectangles, its two middle rows merged.
        if (EllipseRow(box, y, first, last)) writer.Add(y, y + 1, {first, last + 1});
    }
    s.UpdateBounds();
    return s;
}

TRegionShape TRegionShape::RoundRect(const TRect& box, Integer cornerWidth, Integer cornerHeight) {
    if (box.IsEmpty()) return {};
    // A corner ellipse as large as the box turns the whole shape into an ellipse.
    Integer w = std::min(cornerWidth, box.Width()), h = std::min(cornerHeight, box.Height());
    if (w <= 0 || h <= 0) return TRegionShape(box);
    // The corners are quarters of the w x h ellipse in the top-left corner,
    // mirrored to the other three.
    TRect corner{box.Left, box.Top, box.Left + w, box.Top + h};
    TRegionShape s;
    TBandWriter writer(s.FRects);
    for (Integer y = box.Top; y < box.Bottom; ++y) {
        // Distance to the nearer horizontal edge, so a bottom row reuses the inset of its mirror
        // row at the top.
        Integer fromTop = std::min(y - box.Top, box.Bottom - 1 - y);
        Integer cy = box.Top + fromTop;
        Integer left = box.Left;
        // Compares doubled centres. Rows at or past the ellipse's middle keep the full width. With
        // a 10 x 10 box at the origin and 4 x 4 corners, row 0 starts at 1 and ends at 9, while
        // row 2 (5 < 4 fails) runs from 0 to 10.
        if (2 * Int64(cy) + 1 < Int64(corner.Top) + corner.Bottom) { // upper half of the corner ellipse
            Integer first, last;
            // A row that misses the corner ellipse is left out of the region altogether.
            if (!EllipseRow(corner, cy, first, last)) continue;
            left = first;
        }
        Integer right = box.Left + box.Right - left; // mirror of left, exclusive
        if (left < right) writer.Add(y, y + 1, {left, right});
    }
    s.UpdateBounds();
    return s;
}

// Fills by finding, for each pixel row, where the edges cross the line through its centre. The
// counts must not add up to more than the number of points, and none may be zero or negative;
// CreatePolyPolygonRgn sees to both.
TRegionShape TRegionShape::Polygon(const std::vector<TPoint>& points, const std::vector<Integer>& counts, Integer fillMode) {
    struct TEdge {
        Int64 X0, Y0, X1, Y1;
        Integer Dir;
        Integer YMin, YMax; // rows ymin <= y < ymax
    };
    std::vector<TEdge> edges;
    Integer top = INT_MAX, bottom = INT_MIN;
    std::size_t base = 0;
    for (Integer n : counts) {
        for (Integer i = 0; i < n; ++i) {
            const TPoint& a = points[base + std::size_t(i)];
            // The modulo closes each polygon from its last point back to its first.
            const TPoint& b = points[base + std::size_t((i + 1) % n)];
            // Vertices have whole coordinates, so a horizontal edge never crosses a row's centre
            // line.
            if (a.Y == b.Y) continue;
            // Rows are half-open, so a vertex shared by two edges going the same way counts for
            // just one of them. Dir records whether the edge runs down or up, for the winding
            // rule.
            edges.push_back({a.X, a.Y, b.X, b.Y, b.Y > a.Y ? 1 : -1, std::min(a.Y, b.Y), std::max(a.Y, b.Y)});
            top = std::min(top, std::min(a.Y, b.Y));
            bottom = std::max(bottom, std::max(a.Y, b.Y));
        }
        base += std::size_t(n);
    }
    TRegionShape s;
    TBandWriter writer(s.FRects);
    std::vector<std::pair<Int64, Integer>> crossings;
    for (Integer y = top; y < bottom; ++y) {
        crossings.clear();
        for (const TEdge& e : edges) {
            if (y < e.YMin || y >= e.YMax) continue;
            // The first pixel whose centre lies right of the crossing at
            // y + 0.5: ceil(xcross - 0.5), exactly.
            Int64 dy = e.Y1 - e.Y0, dx = e.X1 - e.X0;
            // The crossing less one half, multiplied through by 2 * dy to stay in integers. Edge
            // (0,0)-(4,4) at y = 1 gives (-1) * 4 + 3 * 4 = 8 over 8, so the first pixel is 1,
            // whose centre at 1.5 lies exactly on the edge.
            Int64 num = (2 * e.X0 - 1) * dy + (2 * Int64(y) + 1 - 2 * e.Y0) * dx;
            Int64 den = 2 * dy;
            // CeilDiv needs a positive divisor, and dy is negative for an edge that runs upwards.
            if (den < 0) {
                num = -num;
                den = -den;
            }
            crossings.emplace_back(CeilDiv(num, den), e.Dir);
        }
        std::sort(crossings.begin(), crossings.end());
        std::vector<std::pair<Integer, Integer>> pairs;
        // A span lasts from where the winding number leaves zero to where it returns. Two nested
        // squares drawn the same way give +1, +1, -1, -1 and fill as one span; the alternate rule
        // pairs the crossings in turn and leaves a hole.
        if (fillMode == WINDING) {
            Integer winding = 0;
            Int64 start = 0;
            for (auto [x, dir] : crossings) {
                if (winding == 0) start = x;
                winding += dir;
                if (winding == 0) pairs.emplace_back(Integer(start), Integer(x));
            }
        } else {
            for (std::size_t i = 0; i + 1 < crossings.size(); i += 2)
                pairs.emplace_back(Integer(crossings[i].first), Integer(crossings[i + 1].first));
        }
        // Normalising drops pairs of zero width and joins touching ones: crossings 0, 5, 5, 9
        // become {0, 9}.
        writer.Add(y, y + 1, NormaliseSpans(std::move(pairs)));
    }
    s.UpdateBounds();
    return s;
}

bool TRegionShape::Contains(Integer x, Integer y) const {
    // The binary search works because Bottom never decreases along the list. It lands on the first
    // rectangle of the band that may hold y.
    auto it = std::upper_bound(FRects.begin(), FRects.end(), y, [](Integer v, const TRect& r) { return v < r.Bottom; });
    for (; it != FRects.end() && it->Top <= y; ++it) {
        // Rectangles in a band run left to right, so x lies in a gap and no later one can contain
        // it.
        if (x < it->Left) return false;
        if (x < it->Right) return true;
    }
    return false;
}

bool TRegionShape::Intersects(const TRect& r) const {
    if (r.IsEmpty()) return false;
    for (const TRect& q : FRects) {
        // Later rectangles start no higher, so none of them can reach r.
        if (q.Top >= r.Bottom) break;
        if (q.Bottom > r.Top && q.Left < r.Right && q.Right > r.Left) return true;
    }
    return false;
}

// A uniform shift keeps the canonical form. The sums are not checked here; OffsetRgn tests the
// bounds first.
void TRegionShape::Offset(Integer dx, Integer dy) {
    for (TRect& r : FRects) r = {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
    UpdateBounds();
}

// Cuts both shapes at each other's band edges and combines the spans slab by slab. The result is
// built in a separate shape, so neither input changes on the way.
TRegionShape TRegionShape::Combine(const TRegionShape& a, const TRegionShape& b, Integer mode) {
    if (mode == RGN_COPY) return a;
    std::vector<TBand> ba = Bands(a.FRects), bb = Bands(b.FRects);
    std::vector<Integer> ys;
    for (const TBand& x : ba) ys.insert(ys.end(), {x.Top, x.Bottom});
    for (const TBand& x : bb) ys.insert(ys.end(), {x.Top, x.Bottom});
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    TRegionShape out;
    TBandWriter writer(out.FRects);
    std::size_t ia = 0, ib = 0;
    static const TSpans none;
    for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
        Integer y0 = ys[k], y1 = ys[k + 1];
        while (ia < ba.size() && ba[ia].Bottom <= y0) ++ia;
        while (ib < bb.size() && bb[ib].Bottom <= y0) ++ib;
        // The band at the index ends below y0, but it may also start below it when the shape has a
        // gap here.
        bool inA = ia < ba.size() && ba[ia].Top <= y0;
        bool inB = ib < bb.size() && bb[ib].Top <= y0;
        if (!inA && !inB) continue;
        TSpans sa = inA ? BandSpans(a.FRects, ba[ia]) : none;
        TSpans sb = inB ? BandSpans(b.FRects, bb[ib]) : none;
        // For (0,0,10,10) AND (5,5,15,15) only the slab 5-10 yields spans, {5, 10}; the writer
        // drops the empty slabs.
        writer.Add(y0, y1, CombineSpans(sa, sb, mode));
    }
    out.UpdateBounds();
    return out;
}

// ---------------------------------------------------------------- handles

namespace {

TRect Ordered(Integer l, Integer t, Integer r, Integer b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// The new object is reached through its handle from here on, and DeleteRegion releases it.
HRGN NewRegion(TRegionShape shape) { return (new TRegion(std::move(shape)))->GetHandle(); }

} // namespace

HRGN CreateRectRgn(Integer left, Integer top, Integer right, Integer bottom) {
    TRect r = Ordered(left, top, right, bottom);
    // Refusing out-of-range corners before the shape is built bounds what the later arithmetic has
    // to handle.
    if (!InRange(r)) return nullptr;
    return NewRegion(TRegionShape(r));
}

HRGN CreateRectRgnIndirect(const TRect& r) { return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom); }

HRGN CreateRoundRectRgn(Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height) {
    TRect r = Ordered(left, top, right, bottom);
    if (!InRange(r)) return nullptr;
    return NewRegion(TRegionShape::RoundRect(r, std::abs(width), std::abs(height)));
}

HRGN CreateEllipticRgn(Integer left, Integer top, Integer right, Integer bottom) {
    TRect r = Ordered(left, top, right, bottom);
    if (!InRange(r)) return nullptr;
    return NewRegion(TRegionShape::Ellipse(r));
}

HRGN CreateEllipticRgnIndirect(const TRect& r) { return CreateEllipticRgn(r.Left, r.Top, r.Right, r.Bottom); }

HRGN CreatePolygonRgn(const TPoint* points, Integer count, Integer fillMode) {
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN CreatePolyPolygonRgn(const TPoint* points, const Integer* counts, Integer polyCount, Integer fillMode) {
    if (!points || !counts || polyCount <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
    std::vector<Integer> cs(counts, counts + polyCount);
    std::size_t total = 0;
    for (Integer c : cs) {
        // Also rules out zero and negative counts, which would break the total below and the
        // modulo in Polygon.
        if (c < 2) return nullptr;
        total += std::size_t(c);
    }
    std::vector<TPoint> pts(points, points + total);
    for (const TPoint& p : pts)
        if (!InRange(p.X) || !InRange(p.Y)) return nullptr;
    return NewRegion(TRegionShape::Polygon(pts, cs, fillMode));
}

Integer CombineRgn(HRGN dest, HRGN src1, HRGN src2, Integer mode) {
    TRegion* d = TRegion::FromHandle(dest);
    TRegion* a = TRegion::FromHandle(src1);
    // The destination must already be a region, since its shape is replaced and no handle is
    // created.
    if (!d || !a || mode < RGN_AND || mode > RGN_COPY) return ERROR;
    if (mode == RGN_COPY) {
        d->Shape = a->Shape;
    } else {
        TRegion* b = TRegion::FromHandle(src2);
        if (!b) return ERROR;
        // dest may also be one of the sources, because Combine finishes its result before the
        // assignment.
        d->Shape = TRegionShape::Combine(a->Shape, b->Shape, mode);
    }
    return d->Shape.Complexity();
}

Integer OffsetRgn(HRGN rgn, Integer dx, Integer dy) {
    TRegion* r = TRegion::FromHandle(rgn);
    if (!r) return ERROR;
    if (!r->Shape.IsEmpty()) {
        TRect b = r->Shape.Bounds();
        // Tested in 64 bits before anything moves, so a refused offset leaves the region
        // unchanged. The bounds speak for every rectangle inside them.
        if (!InRange(Int64(b.Left) + dx) || !InRange(Int64(b.Right) + dx) || !InRange(Int64(b.Top) + dy) ||
            !InRange(Int64(b.Bottom) + dy))
            return ERROR;
        r->Shape.Offset(dx, dy);
    }
    return r->Shape.Complexity();
}

BOOL PtInRegion(HRGN rgn, Integer x, Integer y) {
    TRegion* r = TRegion::FromHandle(rgn);
    return r && r->Shape.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const TRect& rect) {
    TRegion* r = TRegion::FromHandle(rgn);
    // Corners may come in any order; unordered, such a rectangle would count as empty and hit
    // nothing.
    return r && r->Shape.Intersects(Ordered(rect.Left, rect.Top, rect.Right, rect.Bottom));
}

BOOL EqualRgn(HRGN a, HRGN b) {
    TRegion* ra = TRegion::FromHandle(a);
    TRegion* rb = TRegion::FromHandle(b);
    return ra && rb && ra->Shape == rb->Shape;
}

Integer GetRgnBox(HRGN rgn, TRect* box) {
    TRegion* r = TRegion::FromHandle(rgn);
    if (!r || !box) return ERROR;
    *box = r->Shape.Bounds();
    return r->Shape.Complexity();
}

BOOL SetRectRgn(HRGN rgn, Integer left, Integer top, Integer right, Integer bottom) {
    TRegion* r = TRegion::FromHandle(rgn);
    TRect rect = Ordered(left, top, right, bottom);
    if (!r || !InRange(rect)) return false;
    // Replaces the shape inside the existing object, so the handle stays valid.
    r->Shape = TRegionShape(rect);
    return true;
}

bool DeleteRegion(HRGN h) {
    // Stops handles of other object kinds from being deleted through this function.
    if (!TRegion::FromHandle(h)) return false;
    return DeleteGdiObject(ToGdiObj(h));
}

bool IsRegion(HGDIOBJ h) { return TGdiObject::Find(h, gokRegion) != nullptr; }

// ---------------------------------------------------------------- RGNDATA

namespace {

// Writes the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
void PutU32(Byte* p, std::uint32_t v) {
    p[0] = Byte(v);
    p[1] = Byte(v >> 8);
    p[2] = Byte(v >> 16);
    p[3] = Byte(v >> 24);
}
std::uint32_t GetU32(const Byte* p) {
    // Widening to unsigned before the shift keeps a top byte of 0x80 or more out of the sign bit
    // of int.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
void PutRect(Byte* p, const TRect& r) {
    PutU32(p, std::uint32_t(r.Left));
    PutU32(p + 4, std::uint32_t(r.Top));
    PutU32(p + 8, std::uint32_t(r.Right));
    PutU32(p + 12, std::uint32_t(r.Bottom));
}
TRect GetRect(const Byte* p) {
    return {Integer(GetU32(p)), Integer(GetU32(p + 4)), Integer(GetU32(p + 8)), Integer(GetU32(p + 12))};
}

[[noreturn]] void BadRegionData() { throw EInvalidGraphic(SInvalidRegionData); }

} // namespace

TBytes RegionToBytes(const TRegionShape& shape) {
    const auto& rects = shape.Rects();
    // One header, then 16 bytes a rectangle: three rectangles add 48 bytes.
    TBytes out(RgnDataHeaderSize + rects.size() * 16);
    Byte* p = out.data();
    PutU32(p, RgnDataHeaderSize);
    PutU32(p + 4, RDH_RECTANGLES);
    PutU32(p + 8, std::uint32_t(rects.size()));
    PutU32(p + 12, std::uint32_t(rects.size() * 16));
    PutRect(p + 16, shape.Bounds());
    p += RgnDataHeaderSize;
    for (const TRect& r : rects) {
        PutRect(p, r);
        p += 16;
    }
    return out;
}

TRegionShape RegionFromBytes(const Byte* data, std::size_t size) {
    if (!data || size < RgnDataHeaderSize) BadRegionData();
    std::uint32_t headerSize = GetU32(data);
    std::uint32_t type = GetU32(data + 4);
    std::uint32_t count = GetU32(data + 8);
    // A header longer than ours is accepted, and the rectangles are then read from where it says
    // it ends.
    if (headerSize < RgnDataHeaderSize || headerSize > size || type != RDH_RECTANGLES) BadRegionData();
    // 64-bit arithmetic: count * 16 cannot wrap.
    if (UInt64(count) * 16 > UInt64(size - headerSize)) BadRegionData();
    std::vector<TRect> rects;
    // The count has been checked against the data's size by now, so a false one cannot ask for a
    // huge allocation.
    rects.reserve(count);
    const Byte* p = data + headerSize;
    for (std::uint32_t i = 0; i < count; ++i, p += 16) {
        TRect r = GetRect(p);
        if (!InRange(r)) BadRegionData();
        if (!r.IsEmpty()) rects.push_back(r);
    }
    // The stored rectangles may overlap or be unsorted, and the header's bounds are not used; both
    // are worked out afresh.
    return TRegionShape::FromRects(rects);
}

DWORD GetRegionData(HRGN rgn, DWORD size, void* buffer) {
    TRegion* r = TRegion::FromHandle(rgn);
    if (!r) return 0;
    std::size_t needed = RgnDataHeaderSize + r->Shape.Rects().size() * 16;
    // With no buffer the call only reports the size needed, so a caller can ask, allocate and call
    // again.
    if (!buffer) return DWORD(needed);
    if (size < needed) return 0;
    TBytes bytes = RegionToBytes(r->Shape);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return size;
}

HRGN ExtCreateRegion(const void* xform, DWORD size, const void* data) {
    if (xform) return nullptr;
    try {
        return NewRegion(RegionFromBytes(static_cast<const Byte*>(data), size));
    } catch (const EInvalidGraphic&) {
        return nullptr;
    }
}

// ---------------------------------------------------------------- from pixels

TRegionShape RegionShapeFromMask(const TPixelView& pixels, TColor transparent) {
    // Top bytes are masked off on both sides, so a pixel's alpha does not affect the match.
    const std::uint32_t key = ColorRefToPixel(std::uint32_t(transparent)) & 0xFFFFFFu;
    std::vector<TRect> rects;
    TBandWriter writer(rects);
    TSpans spans;
    for (Integer y = 0; y < pixels.Height; ++y) {
        const std::uint32_t* row = pixels.Row(y);
        spans.clear();
        Integer x = 0;
        while (x < pixels.Width) {
            while (x < pixels.Width && (row[x] & 0xFFFFFFu) == key) ++x;
            // Without this, transparent pixels at the row's end would add an empty span.
            if (x == pixels.Width) break;
            Integer start = x;
            while (x < pixels.Width && (row[x] & 0xFFFFFFu) != key) ++x;
            spans.push_back(start);
            spans.push_back(x);
        }
        // A row of key, a, a, key, b gives {1, 3, 4, 5}. A fully transparent row gives no spans
        // and leaves a gap.
        writer.Add(y, y + 1, spans);
    }
    return TRegionShape::FromRects(rects); // already banded: taken as is
}

HRGN CreateRegionFromMask(const TPixelView& pixels, TColor transparent) {
    return NewRegion(RegionShapeFromMask(pixels, transparent));
}

} // namespace velmora
