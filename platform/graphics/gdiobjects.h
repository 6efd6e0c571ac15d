// Pens, brushes, fonts and bitmaps behind GDI handles: their logical records,
// creation, stock objects, GetObject and DeleteObject.
#pragma once

#include "platform/graphics/color.h"
#include "platform/graphics/gdihandle.h"
#include "platform/rtl/handles.h"

namespace velmora {

class TSurface;

// Pen styles (the low nibble) and, for ExtCreatePen, types, caps and joins.
enum : UINT {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_USERSTYLE = 7,
    PS_ALTERNATE = 8,
    PS_STYLE_MASK = 0x0000000F,
    PS_ENDCAP_ROUND = 0x00000000,
    PS_ENDCAP_SQUARE = 0x00000100,
    PS_ENDCAP_FLAT = 0x00000200,
    PS_ENDCAP_MASK = 0x00000F00,
    PS_JOIN_ROUND = 0x00000000,
    PS_JOIN_BEVEL = 0x00001000,
    PS_JOIN_MITER = 0x00002000,
    PS_JOIN_MASK = 0x0000F000,
    PS_COSMETIC = 0x00000000,
    PS_GEOMETRIC = 0x00010000,
    PS_TYPE_MASK = 0x000F0000,
};

// Brush styles and hatches.
enum : UINT {
    BS_SOLID = 0,
    BS_NULL = 1,
    BS_HOLLOW = BS_NULL,
    BS_HATCHED = 2,
    BS_PATTERN = 3,
};
enum : Integer {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

// Font weights, charsets, qualities, pitches.
enum : Integer {
    FW_DONTCARE = 0,
    FW_THIN = 100,
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_MEDIUM = 500,
    FW_SEMIBOLD = 600,
    FW_BOLD = 700,
    FW_HEAVY = 900,
};
enum : Byte {
    ANSI_CHARSET = 0,
    DEFAULT_CHARSET = 1,
    SYMBOL_CHARSET = 2,
    OEM_CHARSET = 255,
};
enum : Byte {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
    CLEARTYPE_QUALITY = 5,
    CLEARTYPE_NATURAL_QUALITY = 6,
};
enum : Byte {
    DEFAULT_PITCH = 0,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    OUT_DEFAULT_PRECIS = 0,
    OUT_TT_PRECIS = 4,
    CLIP_DEFAULT_PRECIS = 0,
};

// GetStockObject indexes.
enum : Integer {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = NULL_BRUSH,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    OEM_FIXED_FONT = 10,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEVICE_DEFAULT_FONT = 14,
    DEFAULT_PALETTE = 15,
    SYSTEM_FIXED_FONT = 16,
    DEFAULT_GUI_FONT = 17,
    DC_BRUSH = 18,
    DC_PEN = 19,
};

// GetObjectType results.
enum : DWORD {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_PAL = 5,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10,
    OBJ_EXTPEN = 11,
};

inline constexpr Integer LF_FACESIZE = 32;

struct LOGPEN {
    UINT lopnStyle = PS_SOLID;
    TPoint lopnWidth; // X is the width; Y is unused
    COLORREF lopnColor = 0;
};

struct LOGBRUSH {
    UINT lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    std::uintptr_t lbHatch = 0; // hatch style, or the HBITMAP of a pattern
};

struct EXTLOGPEN {
    DWORD elpPenStyle = 0;
    DWORD elpWidth = 0;
    UINT elpBrushStyle = BS_SOLID;
    COLORREF elpColor = 0;
    std::uintptr_t elpHatch = 0;
    DWORD elpNumEntries = 0;
    DWORD elpStyleEntry[1] = {0};
};

struct LOGFONT {
    Integer lfHeight = 0;
    Integer lfWidth = 0;
    Integer lfEscapement = 0;  // tenths of a degree, anticlockwise
    Integer lfOrientation = 0; // tenths of a degree
    Integer lfWeight = FW_NORMAL;
    Byte lfItalic = 0;
    Byte lfUnderline = 0;
    Byte lfStrikeOut = 0;
    Byte lfCharSet = DEFAULT_CHARSET;
    Byte lfOutPrecision = OUT_DEFAULT_PRECIS;
    Byte lfClipPrecision = CLIP_DEFAULT_PRECIS;
    Byte lfQuality = DEFAULT_QUALITY;
    Byte lfPitchAndFamily = DEFAULT_PITCH;
    Char lfFaceName[LF_FACESIZE] = {0};
};

struct BITMAP {
    Integer bmType = 0;
    Integer bmWidth = 0;
    Integer bmHeight = 0;
    Integer bmWidthBytes = 0;
    Word bmPlanes = 1;
    Word bmBitsPixel = 32;
    void* bmBits = nullptr;
};

// Sets a LOGFONT's face name (truncated to LF_FACESIZE - 1 characters).
void SetFaceName(LOGFONT& lf, const String& name);
String GetFaceName(const LOGFONT& lf);

HPEN CreatePen(Integer style, Integer width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN& lp);
// Cosmetic pens (width 1, PS_ALTERNATE or user styles) and geometric pens
// (any width, solid brush, caps and joins).
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& lb, DWORD styleCount, const DWORD* styles);

HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(Integer hatch, COLORREF color);
// The bitmap's pixels are copied; a monochrome pattern draws its black bits in
// the DC's text colour and its white bits in the background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
HBRUSH CreateBrushIndirect(const LOGBRUSH& lb);
// The stock brush of a system colour; it follows later colour changes.
HBRUSH GetSysColorBrush(Integer index);

HFONT CreateFontIndirect(const LOGFONT& lf);
HFONT CreateFont(Integer height, Integer width, Integer escapement, Integer orientation, Integer weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const String& faceName);

// Planes must be 1; BitsPerPixel 1 gives a monochrome bitmap, anything else a
// colour one (stored as 32 bits). Bits, when given, are rows of the given
// depth padded to 16 bits (1, 4, 8, 16, 24 or 32 bits per pixel).
HBITMAP CreateBitmap(Integer width, Integer height, UINT planes, UINT bitsPerPixel, const void* bits);
// A bitmap of the DC's kind: monochrome for a memory DC that holds a
// monochrome bitmap, colour otherwise. Zero width or height gives a 1 x 1
// monochrome bitmap, as the platform does.
HBITMAP CreateCompatibleBitmap(HDC dc, Integer width, Integer height);
// The surface behind a bitmap (a DIB section's brought level with its bytes
// first), and its depth (1 or 32); null / 0 when the handle is not a bitmap.
TSurface* GetBitmapSurface(HBITMAP bitmap);
Integer GetBitmapBitsPerPixel(HBITMAP bitmap);
TSize GetBitmapSize(HBITMAP bitmap);

HGDIOBJ GetStockObject(Integer index);
// Frees a pen, brush, font, bitmap, region or palette. A stock object is left alone;
// an object still selected into a DC is freed once the DC lets go of it.
BOOL DeleteObject(HGDIOBJ obj);
inline BOOL DeleteObject(HPEN h) { return DeleteObject(ToGdiObj(h)); }
inline BOOL DeleteObject(HBRUSH h) { return DeleteObject(ToGdiObj(h)); }
inline BOOL DeleteObject(HFONT h) { return DeleteObject(ToGdiObj(h)); }
inline BOOL DeleteObject(HBITMAP h) { return DeleteObject(ToGdiObj(h)); }
inline BOOL DeleteObject(HRGN h) { return DeleteObject(ToGdiObj(h)); }
// Copies the object's logical record (LOGPEN or EXTLOGPEN, LOGBRUSH, LOGFONT,
// BITMAP; for a DIB section a DIBSECTION when the buffer holds one, else
// its BITMAP with bmBits; for a palette its Word entry count) into buffer;
// answers the bytes written, or the size needed when buffer is null; 0 for
// an invalid handle or a buffer too small.
Integer GetObject(HGDIOBJ obj, Integer size, void* buffer);
DWORD GetObjectType(HGDIOBJ obj);
BOOL UnrealizeObject(HGDIOBJ obj);

} // namespace velmora
