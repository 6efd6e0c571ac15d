/*
 * Builds small pictures in memory, then sends them to a device context as filled rectangles. The
 * constructor sizes a row-by-row colour buffer to the visible part of the requested bounds. The
 * shape methods work out which pixels they cover and write them through Set, directly or by way of
 * Fill, so clipping is settled there and later shapes overwrite earlier ones. A sketch leaves the
 * DC untouched until Paint; the two free functions draw at once.
 */
#include "platform/graphics/pixelsketch.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/rectlist.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

using gdi::RectIntersection;

void FillSolidRect(HDC DC, const TRect& Rect, COLORREF Color) {
    if (Rect.IsEmpty()) return;
    // CLR_INVALID means the colour was not set, so there is nothing to draw with and nothing to
    // restore.
    COLORREF old = SetDCBrushColor(DC, Color);
    if (old == CLR_INVALID) return;
    ::velmora::FillRect(DC, &Rect, FromGdiObj<HBRUSH>(GetStockObject(DC_BRUSH)));
    SetDCBrushColor(DC, old);
}

void FrameSolidRect(HDC DC, const TRect& Rect, COLORREF Color) {
    if (Rect.IsEmpty()) return;
    FillSolidRect(DC, {Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1}, Color);
    FillSolidRect(DC, {Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom}, Color);
    // The side columns leave out the first and last rows, already drawn above. In a rectangle one
    // or two pixels high they come out empty and are skipped.
    FillSolidRect(DC, {Rect.Left, Rect.Top + 1, Rect.Left + 1, Rect.Bottom - 1}, Color);
    FillSolidRect(DC, {Rect.Right - 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1}, Color);
}

TPixelSketch::TPixelSketch(HDC DC, const TRect& Bounds) : FDC(DC) {
    TRect clip;
    // With no usable clip box the bounds become empty and no buffer is allocated.
    if (GetClipBox(DC, &clip) == RGN_ERROR) clip = {};
    FBounds = RectIntersection(Bounds, clip);
    if (!FBounds.IsEmpty())
        FPixels.assign(std::size_t(FBounds.Width()) * std::size_t(FBounds.Height()), NoPixel);
}

void TPixelSketch::Set(Integer X, Integer Y, COLORREF Color) {
    if (!FBounds.Contains({X, Y})) return;
    // Masking to 24 bits keeps a stored colour from ever equalling NoPixel, whose top byte is set.
    FPixels[std::size_t(Y - FBounds.Top) * std::size_t(FBounds.Width()) + std::size_t(X - FBounds.Left)] =
        Color & 0xFFFFFF;
}

void TPixelSketch::Fill(const TRect& Rect, COLORREF Color) {
    TRect r = RectIntersection(Rect, FBounds);
    for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x) Set(x, y, Color);
}

void TPixelSketch::Line(TPoint A, TPoint B, COLORREF Color, Integer Thickness) {
    Integer t = std::max<Integer>(1, Thickness);
    Integer dx = std::abs(B.X - A.X), dy = -std::abs(B.Y - A.Y);
    Integer sx = A.X < B.X ? 1 : -1, sy = A.Y < B.Y ? 1 : -1;
    // Bresenham's walk: dy is held negative and err tells which axis steps next, possibly both.
    // From (0,0) to (3,1) err starts at 2 and the pen visits (0,0), (1,0), (2,1), (3,1).
    Integer err = dx + dy;
    TPoint p = A;
    for (;;) {
        Fill({p.X, p.Y, p.X + t, p.Y + t}, Color);
        if (p.X == B.X && p.Y == B.Y) break;
        Integer e2 = 2 * err;
        if (e2 >= dy) { err += dy; p.X += sx; }
        if (e2 <= dx) { err += dx; p.Y += sy; }
    }
}

void TPixelSketch::DottedLine(TPoint A, TPoint B, COLORREF Color) {
    Integer dx = std::abs(B.X - A.X), dy = -std::abs(B.Y - A.Y);
    Integer sx = A.X < B.X ? 1 : -1, sy = A.Y < B.Y ? 1 : -1;
    Integer err = dx + dy;
    TPoint p = A;
    // The same walk as Line, but it stops before B is drawn, so a line with A equal to B sets
    // nothing.
    for (Integer i = 0; !(p.X == B.X && p.Y == B.Y); ++i) {
        if ((i & 1) == 0) Set(p.X, p.Y, Color);
        Integer e2 = 2 * err;
        if (e2 >= dy) { err += dy; p.X += sx; }
        if (e2 <= dx) { err += dx; p.Y += sy; }
    }
}

namespace {

// Whether the centre of pixel (x, y) lies in the ellipse inscribed in box.
bool InDisc(const TRect& box, Integer x, Integer y) {
    double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    if (rx <= 0 || ry <= 0) return false;
    double u = (x + 0.5 - box.Left - rx) / rx, v = (y + 0.5 - box.Top - ry) / ry;
    return u * u + v * v <= 1.0;
}

} // namespace

void TPixelSketch::Disc(const TRect& Box, COLORREF Color) {
    for (Integer y = Box.Top; y < Box.Bottom; ++y)
        for (Integer x = Box.Left; x < Box.Right; ++x)
            if (InDisc(Box, x, y)) Set(x, y, Color);
}

void TPixelSketch::SplitDisc(const TRect& Box, COLORREF TopLeft, COLORREF BottomRight) {
    // The split runs from the bottom-left to the top-right corner; pixels
    // whose centres lie on it belong to the bottom-right half.
    Integer w = Box.Width(), h = Box.Height();
    for (Integer y = Box.Top; y < Box.Bottom; ++y)
        for (Integer x = Box.Left; x < Box.Right; ++x) {
            if (!InDisc(Box, x, y)) continue;
            // Centre positions as fractions of the box. In a 2 x 2 box the top-left centre gives
            // 0.25 + 0.25 and takes TopLeft; the top-right gives 0.75 + 0.25 = 1 and takes
            // BottomRight.
            double u = (x - Box.Left + 0.5) / w, v = (y - Box.Top + 0.5) / h;
            Set(x, y, u + v < 1.0 ? TopLeft : BottomRight);
        }
}

void TPixelSketch::Arrow(TPoint Tip, Integer Height, TArrowDirection Direction, COLORREF Color) {
    for (Integer i = 0; i < Height; ++i) {
        // Row (or column) i from the tip is 2 * i + 1 pixels long.
        switch (Direction) {
        case adDown: Fill({Tip.X - i, Tip.Y - i, Tip.X + i + 1, Tip.Y - i + 1}, Color); break;
        case adUp: Fill({Tip.X - i, Tip.Y + i, Tip.X + i + 1, Tip.Y + i + 1}, Color); break;
        case adLeft: Fill({Tip.X + i, Tip.Y - i, Tip.X + i + 1, Tip.Y + i + 1}, Color); break;
        case adRight: Fill({Tip.X - i, Tip.Y - i, Tip.X - i + 1, Tip.Y + i + 1}, Color); break;
        }
    }
}

void TPixelSketch::Chevron(TPoint Tip, Integer Height, TArrowDirection Direction, COLORREF Color,
                           Integer Thickness) {
    // Each arm spans d pixels both ways, a pure diagonal, so the two arms mirror each other
    // exactly. Thickness repeats the pair k pixels further behind the tip, which leaves no gaps.
    Integer d = std::max<Integer>(1, Height) - 1;
    for (Integer k = 0; k < std::max<Integer>(1, Thickness); ++k) {
        switch (Direction) {
        case adDown:
            Line({Tip.X - d, Tip.Y - d - k}, {Tip.X, Tip.Y - k}, Color);
            Line({Tip.X + d, Tip.Y - d - k}, {Tip.X, Tip.Y - k}, Color);
            break;
        case adUp:
            Line({Tip.X - d, Tip.Y + d + k}, {Tip.X, Tip.Y + k}, Color);
            Line({Tip.X + d, Tip.Y + d + k}, {Tip.X, Tip.Y + k}, Color);
            break;
        case adLeft:
            Line({Tip.X + d + k, Tip.Y - d}, {Tip.X + k, Tip.Y}, Color);
            Line({Tip.X + d + k, Tip.Y + d}, {Tip.X + k, Tip.Y}, Color);
            break;
        case adRight:
            Line({Tip.X - d - k, Tip.Y - d}, {Tip.X - k, Tip.Y}, Color);
            Line({Tip.X - d - k, Tip.Y + d}, {Tip.X - k, Tip.Y}, Color);
            break;
        }
    }
}

void TPixelSketch::CheckMark(const TRect& Box, COLORREF Color, Integer Thickness) {
    Integer m = std::min(Box.Width(), Box.Height());
    if (m <= 0) return;
    // Keeping the stroke within the square keeps ys at 0 or more.
    Integer t = std::clamp<Integer>(Thickness, 1, m);
    // The mark's top edge in unit steps: down from the left end to the elbow
    // one third along, then up to the top-right corner.
    double xs = m - 1, ys = m - t;
    auto top = [&](Integer x) {
        double u = xs > 0 ? x / xs : 0.0;
        // v runs from 0.5 at the left end to 1 at the elbow and 0 at the right. For m = 7 and t =
        // 2, ys is 5, and the top edge is 3 at x = 0, 5 at x = 2 and 0 at x = 6.
        double v = u <= 1.0 / 3 ? 0.5 + 1.5 * u : 1.0 - (u - 1.0 / 3) * 1.5;
        return Integer(std::lround(v * ys));
    };
    for (Integer x = 0; x < m; ++x) {
        Integer y = top(x);
        Fill({Box.Left + x, Box.Top + y, Box.Left + x + 1, Box.Top + y + t}, Color);
    }
}

void TPixelSketch::Checker(const TRect& Rect, COLORREF Even, COLORREF Odd) {
    TRect r = RectIntersection(Rect, FBounds);
    // Parity comes from absolute coordinates, not from Rect's corner, so areas filled separately
    // join without a seam.
    for (Integer y = r.Top; y < r.Bottom; ++y)
        for (Integer x = r.Left; x < r.Right; ++x) Set(x, y, ((x + y) & 1) == 0 ? Even : Odd);
}

void TPixelSketch::Paint() const {
    Integer w = FBounds.Width();
    for (Integer y = 0; y < FBounds.Height(); ++y) {
        const std::uint32_t* row = FPixels.data() + std::size_t(y) * std::size_t(w);
        // Runs end at the row's edge. Runs of NoPixel are stepped over, leaving what the DC
        // already shows there.
        for (Integer x = 0; x < w;) {
            std::uint32_t c = row[x];
            Integer end = x + 1;
            while (end < w && row[end] == c) ++end;
            if (c != NoPixel)
                FillSolidRect(FDC, {FBounds.Left + x, FBounds.Top + y, FBounds.Left + end, FBounds.Top + y + 1}, c);
            x = end;
        }
    }
}

} // namespace velmora
