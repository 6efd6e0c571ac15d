// A small picture built pixel by pixel (arrows, check marks, circles, caption
// glyphs) and then painted on a device context as runs of filled rectangles.
// Frame controls, style elements and the built-in glyphs draw their shapes
// this way, so every shape lands on exact pixels whatever the DC's mapping,
// layout and clipping, and nothing is antialiased.
#pragma once

#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"

#include <vector>

namespace velmora {

enum TArrowDirection { adUp, adDown, adLeft, adRight };

class TPixelSketch {
public:
    // Bounds in the DC's logical coordinates; the sketch keeps only the part
    // the DC can show (its clip box), so huge rectangles cost nothing.
    TPixelSketch(HDC DC, const TRect& Bounds);

    const TRect& Bounds() const { return FBounds; }
    // Pixels outside the bounds are ignored.
    void Set(Integer X, Integer Y, COLORREF Color);
    void Fill(const TRect& Rect, COLORREF Color);
    // A line from A to B, both ends included, drawn with a square pen of
    // Thickness pixels whose top-left corner follows the line.
    void Line(TPoint A, TPoint B, COLORREF Color, Integer Thickness = 1);
    // Every other pixel of the line from A (set) towards B (left out).
    void DottedLine(TPoint A, TPoint B, COLORREF Color);
    // The pixels whose centres lie in the circle inscribed in Box.
    void Disc(const TRect& Box, COLORREF Color);
    // Like Disc, with the pixels above the rising diagonal of Box in
    // TopLeft and the others in BottomRight (the two halves of a 3D ring).
    void SplitDisc(const TRect& Box, COLORREF TopLeft, COLORREF BottomRight);
    // A solid triangle pointing in Direction with a base of 2 * Height - 1
    // pixels; Tip is the pixel at its point.
    void Arrow(TPoint Tip, Integer Height, TArrowDirection Direction, COLORREF Color);
    // A chevron (two strokes meeting at Tip) Height pixels deep.
    void Chevron(TPoint Tip, Integer Height, TArrowDirection Direction, COLORREF Color, Integer Thickness = 1);
    // A check mark filling the square Box: strokes Thickness pixels tall.
    void CheckMark(const TRect& Box, COLORREF Color, Integer Thickness);
    // A one-pixel checkerboard of two colours over Rect, aligned on even
    // logical coordinates.
    void Checker(const TRect& Rect, COLORREF Even, COLORREF Odd);

    // Paints the pixels set so far, left to right and top to bottom.
    void Paint() const;

private:
    HDC FDC;
    TRect FBounds;
    std::vector<std::uint32_t> FPixels; // NoPixel where nothing is set
    static constexpr std::uint32_t NoPixel = 0xFFFFFFFFu;
};

// Fills a rectangle with a plain colour through the DC's colour brush (the
// DC's own brush colour stays as it was). Empty rectangles draw nothing.
void FillSolidRect(HDC DC, const TRect& Rect, COLORREF Color);
// A one-pixel frame inside Rect.
void FrameSolidRect(HDC DC, const TRect& Rect, COLORREF Color);

} // namespace velmora
