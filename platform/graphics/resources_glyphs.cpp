// The platform's button glyphs, drawn on an 18-unit grid scaled to the size
// asked: the normal image, then the disabled one embossed in the highlight
// and shadow colours.
#include "platform/graphics/bitmap.h"
#include "platform/graphics/pixelsketch.h"
#include "platform/graphics/resources_internal.h"
#include "platform/rtl/mathutils.h"

#include <cmath>

namespace velmora::resources {

namespace {

constexpr COLORREF Background = RGB(128, 128, 0); // clOlive
constexpr COLORREF Green = RGB(0, 128, 0);
constexpr COLORREF DarkGreen = RGB(0, 96, 0);
constexpr COLORREF Red = RGB(192, 0, 0);
constexpr COLORREF Navy = RGB(0, 0, 128);
constexpr COLORREF Brown = RGB(128, 64, 0);
constexpr COLORREF Yellow = RGB(255, 224, 0);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Shadow = RGB(128, 128, 128);

// One glyph image: points on the 18-unit grid map to pixels of the box; a
// colour override paints every part in one colour (the disabled image).
class TGlyphPen {
public:
    TGlyphPen(TPixelSketch& s, const TRect& box, const COLORREF* over) : S(s), Box(box), Over(over) {
        U = box.Width() / 18.0;
    }
    TPoint P(double x, double y) const {
        return {Box.Left + Integer(std::lround(x * U)), Box.Top + Integer(std::lround(y * U))};
    }
    TRect R(double l, double t, double r, double b) const {
        TPoint a = P(l, t), z = P(r, b);
        return {a.X, a.Y, z.X, z.Y};
    }
    Integer W(double w) const { return std::max<Integer>(1, Integer(std::lround(w * U))); }
    COLORREF C(COLORREF c) const { return Over ? *Over : c; }
    // The background colour, which the disabled image leaves alone.
    bool Erasing() const { return Over != nullptr; }

    void Line(double x1, double y1, double x2, double y2, COLORREF c, double w) {
        S.Line(P(x1, y1), P(x2, y2), C(c), W(w));
    }
    void Fill(double l, double t, double r, double b, COLORREF c) { S.Fill(R(l, t, r, b), C(c)); }
    void Disc(double l, double t, double r, double b, COLORREF c) { S.Disc(R(l, t, r, b), C(c)); }
    void Clear(double l, double t, double r, double b) {
        if (!Erasing()) S.Disc(R(l, t, r, b), Background);
    }
    void ClearRect(double l, double t, double r, double b) {
        if (!Erasing()) S.Fill(R(l, t, r, b), Background);
    }

    TPixelSketch& S;
    TRect Box;
    const COLORREF* Over;
    double U;
};

using TGlyphDraw = void (*)(TGlyphPen& g);

void Check(TGlyphPen& g, double dx, COLORREF c, double w) {
    g.Line(2.5 + dx, 9, 6 + dx, 12.5, c, w);
    g.Line(6 + dx, 12.5, 14 + dx, 4, c, w);
}

void DrawOK(TGlyphPen& g) { Check(g, 0, Green, 2.4); }
void DrawYes(TGlyphPen& g) { Check(g, 0.5, DarkGreen, 2.0); }

void DrawCancel(TGlyphPen& g) {
    g.Line(4, 4, 12.5, 12.5, Red, 2.2);
    g.Line(12.5, 4, 4, 12.5, Red, 2.2);
}

void DrawNo(TGlyphPen& g) {
    if (g.Erasing()) {
        // Ring and bar in one colour: the ring drawn as a thick outline.
        g.Disc(2, 2, 16, 16, Red);
        g.S.Disc(g.R(4.5, 4.5, 13.5, 13.5), Background);
    } else {
        g.Disc(2, 2, 16, 16, Red);
        g.Clear(4.5, 4.5, 13.5, 13.5);
    }
    g.Line(5, 12, 12, 5, Red, 2.2);
}

void DrawHelp(TGlyphPen& g) {
    g.Line(5, 5, 6, 3, Navy, 2);
    g.Line(6, 3, 11, 3, Navy, 2);
    g.Line(11, 3, 12, 5, Navy, 2);
    g.Line(12, 5, 9, 8.5, Navy, 2);
    g.Line(9, 8.5, 9, 10.5, Navy, 2);
    g.Fill(8, 13, 10.2, 15.2, Navy);
}

void DrawClose(TGlyphPen& g) {
    g.Fill(5, 2, 13, 16, Navy);
    g.Fill(6, 3, 12, 16, Brown);
    g.Fill(10, 8.5, 11.2, 9.7, Yellow);
}

void DrawAbort(TGlyphPen& g) {
    g.Disc(2.5, 2.5, 15.5, 15.5, Red);
    if (!g.Erasing()) g.Fill(5.5, 8, 12.5, 10, White);
}

void DrawRetry(TGlyphPen& g) {
    g.Disc(3, 3, 15, 15, Green);
    if (g.Erasing()) g.S.Disc(g.R(5.5, 5.5, 12.5, 12.5), Background);
    else g.Clear(5.5, 5.5, 12.5, 12.5);
    g.ClearRect(9, 2, 16, 8.5);
    // The arrow head at the gap, pointing along the ring.
    g.S.Arrow(g.P(12.5, 5), g.W(3.2), adRight, g.C(Green));
}

void DrawIgnore(TGlyphPen& g) {
    g.S.Chevron(g.P(9, 9), g.W(4.5), adRight, g.C(Navy), g.W(2));
    g.S.Chevron(g.P(14, 9), g.W(4.5), adRight, g.C(Navy), g.W(2));
}

void DrawAll(TGlyphPen& g) {
    g.Line(1, 9, 4, 12, Green, 1.8);
    g.Line(4, 12, 10, 4.5, Green, 1.8);
    g.Line(7, 9.5, 10, 12.5, DarkGreen, 1.8);
    g.Line(10, 12.5, 16.5, 4.5, DarkGreen, 1.8);
}

TBitmapResourceGenerator ButtonGlyph(TGlyphDraw draw) {
    return [draw](TBitmap* bitmap, Integer scale) {
        Integer side = std::max<Integer>(1, MulDiv(18, scale, 100));
        bitmap->SetSize(2 * side, side);
        HDC dc = bitmap->GetCanvas()->GetHandle();
        // One sketch per image, so that no stroke runs into the other image.
        TPixelSketch left(dc, {0, 0, side, side}), right(dc, {side, 0, 2 * side, side});
        left.Fill(left.Bounds(), Background);
        right.Fill(right.Bounds(), Background);
        TGlyphPen normal(left, {0, 0, side, side}, nullptr);
        draw(normal);
        // Disabled: the shape in the highlight colour one unit down and
        // right, the shadow colour over it.
        Integer off = std::max<Integer>(1, side / 18);
        COLORREF hi = White, lo = Shadow;
        TGlyphPen raised(right, {side + off, off, 2 * side + off, side + off}, &hi);
        draw(raised);
        TGlyphPen sunk(right, {side, 0, 2 * side, side}, &lo);
        draw(sunk);
        left.Paint();
        right.Paint();
    };
}

} // namespace

const std::vector<TStandardGlyph>& StandardGlyphs() {
    static const std::vector<TStandardGlyph> glyphs = {
        {u"BBOK", ButtonGlyph(DrawOK)},         {u"BBCANCEL", ButtonGlyph(DrawCancel)},
        {u"BBHELP", ButtonGlyph(DrawHelp)},     {u"BBYES", ButtonGlyph(DrawYes)},
        {u"BBNO", ButtonGlyph(DrawNo)},         {u"BBCLOSE", ButtonGlyph(DrawClose)},
        {u"BBABORT", ButtonGlyph(DrawAbort)},   {u"BBRETRY", ButtonGlyph(DrawRetry)},
        {u"BBIGNORE", ButtonGlyph(DrawIgnore)}, {u"BBALL", ButtonGlyph(DrawAll)},
    };
    return glyphs;
}

} // namespace velmora::resources
