// Raster operations on pixel views: the ternary raster operations (ROP3) of
// BitBlt, StretchBlt and PatBlt, and AlphaBlend, TransparentBlt and
// GradientFill. The device-context layer resolves handles, origins and
// clipping and calls these with plain pixel views.
//
// A ROP3 code's third byte is the truth table of the operation over
// (Pattern, Source, Destination): bit number P*4 + S*2 + D of that byte is
// the result for those input bits. The evaluator applies it to every bit of
// the 32-bit pixels (alpha included, as the platform does on 32-bit DIBs),
// so every one of the 256 operations works, not a chosen few.
//
// Monochrome surfaces hold black (0xFF000000, bit 0) and white (0xFFFFFFFF,
// bit 1) pixels; a pixel with any RGB bit set reads as 1. Between the two
// kinds pixels convert as the platform converts them:
//   monochrome to colour: 0 -> text colour, 1 -> background colour;
//   colour to monochrome: a pixel whose RGB equals the background colour -> 1
//   (white), any other -> 0 (black). A solid brush colour on a monochrome
//   surface becomes white when its mean channel is 128 or more.
#pragma once

#include "platform/graphics/dc.h"
#include "platform/graphics/pixels.h"

namespace velmora {

// The raster operation codes (SRCCOPY, SRCPAINT, PATINVERT, BLACKNESS ...)
// and the stretch modes are the device-context layer's (dc.h).

// The truth-table byte of a 32-bit raster operation code.
constexpr Byte Rop3Index(DWORD rop) { return Byte(rop >> 16); }

// One raster operation on three pixels, bit by bit.
constexpr std::uint32_t EvalRop3(Byte rop3, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (rop3 & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// Whether an operation's result depends on the input at all.
bool Rop3UsesPattern(Byte rop3);
bool Rop3UsesSource(Byte rop3);
bool Rop3UsesDest(Byte rop3);

// Stretch modes (dc.h): BLACKONWHITE shrinks by ANDing the pixels of a box
// (black survives), WHITEONBLACK by ORing them, COLORONCOLOR takes the
// nearest pixel, HALFTONE averages a box when shrinking and takes the
// nearest pixel when enlarging.

struct TRasterSurface {
    TPixelView View;
    bool Monochrome = false;
};

// The brush of an operation: a solid colour, or a pattern view (usually
// 8 x 8) tiled over the destination from Origin.
struct TRopBrush {
    std::uint32_t Color = 0xFFFFFFFFu;
    TPixelView Pattern;             // used when Pattern.Data is set
    bool MonochromePattern = false; // the pattern's pixels are bits (hatches, monochrome bitmaps)
    TPoint Origin;
};

// Everything an operation needs besides the rectangles and the source.
struct TBltContext {
    TBltContext() = default;
    explicit TBltContext(const TRasterSurface& dest) : Dest(dest), Clip{0, 0, dest.View.Width, dest.View.Height} {}

    TRasterSurface Dest;
    // The destination pixels that may change; intersected with the view.
    // A clip region is applied by one call per rectangle of the region.
    TRect Clip;
    TRopBrush Brush;
    std::uint32_t TextColor = 0xFF000000u; // pixel values (ColorRefToPixel)
    std::uint32_t BkColor = 0xFFFFFFFFu;
};

// The operations answer false, changing nothing, for an operation that needs
// a source when none is given, or for arguments the platform refuses.
// Destination rectangles are clipped; source pixels outside the source view
// leave their destination pixels alone. A source may be the destination
// itself (overlapping copies work as if through a temporary copy).

bool PatBltPixels(const TBltContext& c, const TRect& rect, DWORD rop);
bool BitBltPixels(const TBltContext& c, const TRect& dest, const TRasterSurface* source, TPoint sourceOrigin, DWORD rop);

// Extents may be negative: a negative width covers the columns from x + w + 1
// to x (inclusive), and the picture is mirrored when the signs of the source
// and destination extents differ (the same for heights).
bool StretchBltPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface* source,
                      Integer xs, Integer ys, Integer ws, Integer hs, DWORD rop, Integer stretchMode);

// ---- AlphaBlend
inline constexpr Byte AC_SRC_OVER = 0;
inline constexpr Byte AC_SRC_ALPHA = 1;

struct BLENDFUNCTION {
    Byte BlendOp = AC_SRC_OVER;
    Byte BlendFlags = 0;
    Byte SourceConstantAlpha = 255;
    Byte AlphaFormat = 0; // AC_SRC_ALPHA: the source has premultiplied per-pixel alpha
};

// dest = src * SCA + dest * (1 - SCA), or with AC_SRC_ALPHA
// dest = src * SCA + dest * (1 - srcAlpha * SCA). Stretches by nearest pixel.
// False for negative extents, a source rectangle outside the source view,
// an unknown blend operation or a monochrome destination.
bool AlphaBlendPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface& source,
                      Integer xs, Integer ys, Integer ws, Integer hs, BLENDFUNCTION blend);

// Copies (stretching by nearest pixel) every source pixel whose RGB differs
// from transparent's. False for negative extents or a source rectangle
// outside the source view.
bool TransparentBltPixels(const TBltContext& c, Integer xd, Integer yd, Integer wd, Integer hd, const TRasterSurface& source,
                          Integer xs, Integer ys, Integer ws, Integer hs, std::uint32_t transparent);

// ---- GradientFill (rectangle modes)
using COLOR16 = std::uint16_t;
struct TRIVERTEX {
    Integer x = 0;
    Integer y = 0;
    COLOR16 Red = 0; // 16-bit channels: the 8-bit value shifted left by 8
    COLOR16 Green = 0;
    COLOR16 Blue = 0;
    COLOR16 Alpha = 0;
};
struct GRADIENT_RECT {
    std::uint32_t UpperLeft = 0;
    std::uint32_t LowerRight = 0;
};
inline constexpr std::uint32_t GRADIENT_FILL_RECT_H = 0;
inline constexpr std::uint32_t GRADIENT_FILL_RECT_V = 1;
inline constexpr std::uint32_t GRADIENT_FILL_TRIANGLE = 2;

// Each rectangle spans its two vertices (in any order); the colour runs
// linearly from the vertex at the left (top) edge, which gets that vertex's
// colour exactly, towards the other vertex's colour at the excluded right
// (bottom) edge. Pixels get the interpolated alpha too, as the platform
// writes it. False for bad vertex indexes, triangle mode or a monochrome
// destination.
bool GradientFillPixels(const TBltContext& c, const TRIVERTEX* vertices, std::uint32_t vertexCount, const GRADIENT_RECT* rects,
                        std::uint32_t rectCount, std::uint32_t mode);

// Multiplies each pixel's colour by its alpha, for straight-alpha images
// (PNG, 32-bit BMP) that go into AlphaBlend with AC_SRC_ALPHA.
void PremultiplyAlpha(const TPixelView& pixels);

} // namespace velmora
