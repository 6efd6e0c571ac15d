/*
 * Turns rectangles and colours into the small marks and fades that styled elements need.
 * DrawIndicatorGlyph reduces its rectangle to a centred square through CentredBox, adds the shapes
 * for one kind to a TPixelSketch and ends with a single Paint call. FillGradient uses no sketch
 * and fills one-pixel strips straight on the device context.
 */
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/styles_internal.h"

#include <algorithm>

namespace velmora::styles {

TRect CentredBox(const TRect& r, Integer w, Integer h) {
    w = std::min(w, r.Width());
    h = std::min(h, r.Height());
    // Integer division puts an odd spare pixel on the right or bottom: 5 wide in 10 leaves 2 on
    // the left and 3 on the right.
    Integer l = r.Left + (r.Width() - w) / 2, t = r.Top + (r.Height() - h) / 2;
    return {l, t, l + w, t + h};
}

void DrawIndicatorGlyph(HDC dc, const TRect& r, Integer kind, COLORREF c) {
    Integer m = std::min(r.Width(), r.Height());
    if (m <= 0) return;
    TRect b = CentredBox(r, m, m);
    TPixelSketch s(dc, r);
    // For an even side this picks the upper-left of the middle pixels: m = 9 gives offset 4, m = 8
    // gives 3.
    Integer cx = b.Left + (m - 1) / 2, cy = b.Top + (m - 1) / 2;
    switch (kind) {
    case GIS_ARROW: {
        Integer h = std::max<Integer>(2, (m + 1) / 2 - 1);
        s.Arrow({cx + h / 2, cy}, h, adRight, c);
        break;
    }
    case GIS_EDIT: {
        Integer top = b.Top + 1, bottom = b.Bottom - 2;
        s.Fill({cx, top, cx + 1, bottom + 1}, c);
        s.Fill({cx - 1, top, cx + 2, top + 1}, c);
        s.Fill({cx - 1, bottom, cx + 2, bottom + 1}, c);
        break;
    }
    case GIS_INSERT: {
        Integer a = std::max<Integer>(1, m / 3);
        s.Line({cx, cy - a}, {cx, cy + a}, c);
        s.Line({cx - a, cy}, {cx + a, cy}, c);
        s.Line({cx - a, cy - a}, {cx + a, cy + a}, c);
        s.Line({cx - a, cy + a}, {cx + a, cy - a}, c);
        break;
    }
    case GIS_MULTIDOT: {
        Integer d = std::max<Integer>(2, m / 2);
        s.Disc(CentredBox(b, d, d), c);
        break;
    }
    case GIS_MULTIARROW: {
        Integer h = std::max<Integer>(2, m / 3);
        s.Arrow({b.Right - 1, cy}, h, adRight, c);
        Integer d = std::max<Integer>(2, m / 3);
        s.Disc({b.Left, cy - d / 2, b.Left + d, cy - d / 2 + d}, c);
        break;
    }
    default: break;
    }
    s.Paint();
}

void FillGradient(HDC dc, const TRect& r, COLORREF from, COLORREF to, bool vertical) {
    Integer n = vertical ? r.Height() : r.Width();
    // Dividing by n - 1 makes the last strip exactly the end colour, and the max keeps a single
    // strip from dividing by zero.
    auto mix = [](Integer a, Integer b, Integer i, Integer n) { return Byte(a + (b - a) * i / std::max<Integer>(1, n - 1)); };
    for (Integer i = 0; i < n; ++i) {
        COLORREF c = RGB(mix(GetRValue(from), GetRValue(to), i, n), mix(GetGValue(from), GetGValue(to), i, n),
                         mix(GetBValue(from), GetBValue(to), i, n));
        if (vertical) FillSolidRect(dc, {r.Left, r.Top + i, r.Right, r.Top + i + 1}, c);
        else FillSolidRect(dc, {r.Left + i, r.Top, r.Left + i + 1, r.Bottom}, c);
    }
}

} // namespace velmora::styles
