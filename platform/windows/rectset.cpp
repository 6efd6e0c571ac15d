#include "platform/windows/rectset.h"

#include <algorithm>

namespace velmora::wnd_detail {

TRect IntersectRects(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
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

namespace {

// Appends the parts of `a` outside `b` (at most four rectangles).
void AppendDifference(const TRect& a, const TRect& b, std::vector<TRect>& out) {
    TRect i = IntersectRects(a, b);
    if (i.IsEmpty()) {
        out.push_back(a);
        return;
    }
    if (a.Top < i.Top) out.push_back({a.Left, a.Top, a.Right, i.Top});
    if (i.Bottom < a.Bottom) out.push_back({a.Left, i.Bottom, a.Right, a.Bottom});
    if (a.Left < i.Left) out.push_back({a.Left, i.Top, i.Left, i.Bottom});
    if (i.Right < a.Right) out.push_back({i.Right, i.Top, a.Right, i.Bottom});
}

Int64 Area(const std::vector<TRect>& rs) {
    Int64 n = 0;
    for (const TRect& r : rs) n += Int64(r.Width()) * r.Height();
    return n;
}

} // namespace

TRect TRectSet::Bounds() const {
    TRect b;
    for (const TRect& r : FRects) b = UnionRects(b, r);
    return b;
}

bool TRectSet::Contains(TPoint p) const {
    return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& r) { return r.Contains(p); });
}

bool TRectSet::Intersects(const TRect& r) const {
    return std::any_of(FRects.begin(), FRects.end(), [&](const TRect& x) { return !IntersectRects(x, r).IsEmpty(); });
}

void TRectSet::Add(const TRect& r) {
    if (r.IsEmpty()) return;
    Subtract(r);
    FRects.push_back(r);
    // Keep the list short: two pieces that line up exactly become one.
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < FRects.size() && !merged; ++i)
            for (size_t j = i + 1; j < FRects.size() && !merged; ++j) {
                TRect& a = FRects[i];
                const TRect& b = FRects[j];
                if (a.Top == b.Top && a.Bottom == b.Bottom && (a.Right == b.Left || b.Right == a.Left)) {
                    a = UnionRects(a, b);
                    merged = true;
                } else if (a.Left == b.Left && a.Right == b.Right && (a.Bottom == b.Top || b.Bottom == a.Top)) {
                    a = UnionRects(a, b);
                    merged = true;
                }
                if (merged) FRects.erase(FRects.begin() + std::ptrdiff_t(j));
            }
    }
}

void TRectSet::Add(const TRectSet& s) {
    for (const TRect& r : s.FRects) Add(r);
}

void TRectSet::Subtract(const TRect& r) {
    if (r.IsEmpty() || FRects.empty()) return;
    std::vector<TRect> out;
    out.reserve(FRects.size() + 4);
    for (const TRect& a : FRects) AppendDifference(a, r, out);
    FRects.swap(out);
}

void TRectSet::Subtract(const TRectSet& s) {
    for (const TRect& r : s.FRects) Subtract(r);
}

void TRectSet::Intersect(const TRect& r) {
    std::vector<TRect> out;
    for (const TRect& a : FRects) {
        TRect i = IntersectRects(a, r);
        if (!i.IsEmpty()) out.push_back(i);
    }
    FRects.swap(out);
}

void TRectSet::Offset(Integer dx, Integer dy) {
    for (TRect& r : FRects) r = OffsetRectBy(r, dx, dy);
}

bool TRectSet::operator==(const TRectSet& o) const {
    TRectSet a = *this;
    a.Subtract(o);
    if (!a.IsEmpty()) return false;
    TRectSet b = o;
    b.Subtract(*this);
    return b.IsEmpty() && Area(FRects) == Area(o.FRects);
}

} // namespace velmora::wnd_detail
