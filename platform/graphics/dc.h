// Device contexts: the drawing state (selected objects, colours, modes,
// mapping, clipping) over a surface, and the GDI drawing calls on it.
//
// The platform's rules hold: rectangles exclude their right and bottom
// edges, lines leave out their last pixel, 1-pixel lines land on pixel
// centres, and shapes are not antialiased. Bad handles make a call fail with
// the platform's failure result (0, FALSE, CLR_INVALID); nothing crashes.
#pragma once

#include "platform/graphics/color.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/handles.h"

namespace velmora {

class TCanvasTrace;
struct BLENDFUNCTION; // rop.h
struct TRIVERTEX;     // rop.h

// Background modes, ROP2 codes, polygon fill modes, stretch modes.
enum : Integer {
    TRANSPARENT = 1,
    OPAQUE = 2,
};
enum : Integer {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};
enum : Integer {
    ALTERNATE = 1,
    WINDING = 2,
};
enum : Integer {
    BLACKONWHITE = 1,
    WHITEONBLACK = 2,
    COLORONCOLOR = 3,
    HALFTONE = 4,
    STRETCH_ANDSCANS = BLACKONWHITE,
    STRETCH_ORSCANS = WHITEONBLACK,
    STRETCH_DELETESCANS = COLORONCOLOR,
    STRETCH_HALFTONE = HALFTONE,
};
enum : Integer {
    AD_COUNTERCLOCKWISE = 1,
    AD_CLOCKWISE = 2,
};

// Mapping modes and layouts.
enum : Integer {
    MM_TEXT = 1,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};
enum : DWORD {
    LAYOUT_RTL = 0x00000001,
    LAYOUT_BITMAPORIENTATIONPRESERVED = 0x00000008,
};

// Results of the clipping calls.
enum : Integer {
    RGN_ERROR = 0,
    NULLREGION = 1,
    SIMPLEREGION = 2,
    COMPLEXREGION = 3,
};

// Ternary raster operations used by the blits.
enum : DWORD {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// GetDeviceCaps indexes and answers.
enum : Integer {
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMCOLORS = 24,
    RASTERCAPS = 38,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    DT_RASDISPLAY = 1,
    DT_RASPRINTER = 2,
};

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The screen's logical resolution (LOGPIXELSX/Y) and size; the windows
// layer sets them, tests reset them to 96 and 1920 x 1080.
Integer GetScreenLogPixels();
void SetScreenLogPixels(Integer ppi);
TSize GetScreenSize();
void SetScreenSize(TSize size);
// The display's colour depth, what BITSPIXEL answers for every colour DC
// (the drawing surfaces themselves stay 32-bit): 1, 4, 8, 16, 24 or 32,
// EInvalidGraphicOperation otherwise; tests reset it to 32.
Integer GetScreenBitsPerPixel();
void SetScreenBitsPerPixel(Integer bits);

// ---- device contexts
// A memory DC with a 1 x 1 monochrome bitmap selected, as the platform's.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A DC of the display ("DISPLAY", or no driver and no device) to draw on
// and measure with; freed with DeleteDC. No other device exists here: other
// drivers answer null. An information context (CreateIC) measures the same
// way; drawing on it shows nowhere.
HDC CreateDC(const String& Driver, const String& Device, const String& Output, const void* InitData);
HDC CreateIC(const String& Driver, const String& Device, const String& Output, const void* InitData);
// The client-area DC of a window, the whole-window DC, and their release;
// through the installed window-DC provider (surface.h). Wnd null is the
// screen (a DC for measuring; drawing on it shows nowhere).
HDC GetDC(HWND wnd);
HDC GetWindowDC(HWND wnd);
Integer ReleaseDC(HWND wnd, HDC dc);
Integer GetDeviceCaps(HDC dc, Integer index);

// ---- objects
// Regions select as SelectClipRgn does and answer the region kind (as a
// handle value); the other objects answer the object they replace.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
inline HPEN SelectObject(HDC dc, HPEN h) { return FromGdiObj<HPEN>(SelectObject(dc, ToGdiObj(h))); }
inline HBRUSH SelectObject(HDC dc, HBRUSH h) { return FromGdiObj<HBRUSH>(SelectObject(dc, ToGdiObj(h))); }
inline HFONT SelectObject(HDC dc, HFONT h) { return FromGdiObj<HFONT>(SelectObject(dc, ToGdiObj(h))); }
inline HBITMAP SelectObject(HDC dc, HBITMAP h) { return FromGdiObj<HBITMAP>(SelectObject(dc, ToGdiObj(h))); }
inline Integer SelectObject(HDC dc, HRGN h) {
    return Integer(reinterpret_cast<std::uintptr_t>(SelectObject(dc, ToGdiObj(h))));
}
// OBJ_PEN, OBJ_BRUSH, OBJ_FONT or OBJ_BITMAP.
HGDIOBJ GetCurrentObject(HDC dc, UINT type);

// Saves the whole state; answers the new depth (0 on failure). RestoreDC with
// a positive level goes back to that save, with a negative one that many
// saves back.
Integer SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, Integer savedDC);

// ---- colours and modes (each Set answers the previous value)
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
Integer SetBkMode(HDC dc, Integer mode);
Integer GetBkMode(HDC dc);
Integer SetROP2(HDC dc, Integer rop2);
Integer GetROP2(HDC dc);
Integer SetPolyFillMode(HDC dc, Integer mode);
Integer GetPolyFillMode(HDC dc);
Integer SetStretchBltMode(HDC dc, Integer mode);
Integer GetStretchBltMode(HDC dc);
Integer SetArcDirection(HDC dc, Integer direction);
Integer GetArcDirection(HDC dc);
COLORREF SetDCBrushColor(HDC dc, COLORREF color);
COLORREF SetDCPenColor(HDC dc, COLORREF color);
BOOL SetBrushOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
BOOL GetBrushOrgEx(HDC dc, TPoint* org);

// ---- mapping
Integer SetMapMode(HDC dc, Integer mode);
Integer GetMapMode(HDC dc);
BOOL SetWindowOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
BOOL GetWindowOrgEx(HDC dc, TPoint* org);
BOOL OffsetWindowOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old);
BOOL SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
BOOL GetViewportOrgEx(HDC dc, TPoint* org);
BOOL OffsetViewportOrgEx(HDC dc, Integer dx, Integer dy, TPoint* old);
// Extents matter only in MM_ISOTROPIC and MM_ANISOTROPIC; a negative extent
// mirrors that axis.
BOOL SetWindowExtEx(HDC dc, Integer x, Integer y, TSize* old);
BOOL GetWindowExtEx(HDC dc, TSize* ext);
BOOL SetViewportExtEx(HDC dc, Integer x, Integer y, TSize* old);
BOOL GetViewportExtEx(HDC dc, TSize* ext);
BOOL LPtoDP(HDC dc, TPoint* points, Integer count);
BOOL DPtoLP(HDC dc, TPoint* points, Integer count);
// LAYOUT_RTL mirrors the DC horizontally: x becomes width - 1 - x.
DWORD SetLayout(HDC dc, DWORD layout);
DWORD GetLayout(HDC dc);

// ---- clipping (logical coordinates; answers the region kind)
Integer IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
Integer ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
Integer OffsetClipRgn(HDC dc, Integer dx, Integer dy);
// The smallest rectangle around what can be drawn, in logical coordinates.
Integer GetClipBox(HDC dc, TRect* rect);
BOOL RectVisible(HDC dc, const TRect* rect);
BOOL PtVisible(HDC dc, Integer x, Integer y);
// A copy of the region becomes the clip (device coordinates); null removes
// the clipping set by the calls above (the system clip stays).
Integer SelectClipRgn(HDC dc, HRGN rgn);
// Combines the clip with a region (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF,
// RGN_COPY; region.h); RGN_COPY with null removes the clip.
Integer ExtSelectClipRgn(HDC dc, HRGN rgn, Integer mode);
// Copies the clip set by the calls above into rgn: 1, or 0 when there is
// none (rgn unchanged), -1 on failure.
Integer GetClipRgn(HDC dc, HRGN rgn);

// ---- lines and shapes
BOOL MoveToEx(HDC dc, Integer x, Integer y, TPoint* old);
BOOL LineTo(HDC dc, Integer x, Integer y);
BOOL GetCurrentPositionEx(HDC dc, TPoint* pos);
BOOL Polyline(HDC dc, const TPoint* points, Integer count);
BOOL PolylineTo(HDC dc, const TPoint* points, Integer count);
BOOL PolyPolyline(HDC dc, const TPoint* points, const DWORD* counts, DWORD polylines);
BOOL Polygon(HDC dc, const TPoint* points, Integer count);
BOOL PolyPolygon(HDC dc, const TPoint* points, const Integer* counts, Integer polygons);
BOOL Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
BOOL RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height);
BOOL Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
BOOL Arc(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer xStart, Integer yStart,
         Integer xEnd, Integer yEnd);
BOOL Pie(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer xStart, Integer yStart,
         Integer xEnd, Integer yEnd);
BOOL Chord(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer xStart, Integer yStart,
           Integer xEnd, Integer yEnd);

// ---- rectangles and pixels
// Brush may be a brush handle or a system colour index + 1, as the platform
// allows: FillRect(dc, &r, HBRUSH(COLOR_WINDOW + 1)).
Integer FillRect(HDC dc, const TRect* rect, HBRUSH brush);
Integer FrameRect(HDC dc, const TRect* rect, HBRUSH brush);
BOOL InvertRect(HDC dc, const TRect* rect);
// Inverts every other pixel of the rectangle's outline: drawing it twice
// leaves the picture as it was.
BOOL DrawFocusRect(HDC dc, const TRect* rect);
COLORREF SetPixel(HDC dc, Integer x, Integer y, COLORREF color);
BOOL SetPixelV(HDC dc, Integer x, Integer y, COLORREF color);
COLORREF GetPixel(HDC dc, Integer x, Integer y);

// A system colour index + 1 as a brush argument.
inline HBRUSH SysColorBrushArg(Integer colorIndex) {
    return reinterpret_cast<HBRUSH>(std::uintptr_t(colorIndex + 1));
}

// ---- blits
BOOL PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, DWORD rop);
BOOL BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc, Integer ySrc,
            DWORD rop);
BOOL StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc,
                Integer ySrc, Integer widthSrc, Integer heightSrc, DWORD rop);
// Copies all source pixels except those of the key colour (stretching as
// needed).
BOOL TransparentBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc,
                    Integer ySrc, Integer widthSrc, Integer heightSrc, UINT transparent);
// Source over destination with constant or per-pixel alpha (rop.h).
BOOL AlphaBlend(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC src, Integer xSrc, Integer ySrc,
                Integer widthSrc, Integer heightSrc, BLENDFUNCTION blend);
// Rectangles shaded between their vertices' colours (rop.h: TRIVERTEX,
// GRADIENT_RECT, GRADIENT_FILL_RECT_H / _V).
BOOL GradientFill(HDC dc, const TRIVERTEX* vertices, UINT vertexCount, const void* mesh, UINT meshCount, UINT mode);
// Brings the bytes of every DIB section level with what was drawn on it
// (dib.h).
BOOL GdiFlush();

// ---- tracing: a DC with a trace records what is drawn on it (canvastrace.h).
void SetDCTrace(HDC dc, TCanvasTrace* trace);
TCanvasTrace* GetDCTrace(HDC dc);

} // namespace velmora
