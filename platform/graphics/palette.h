// Logical palettes behind HPALETTE handles: creation from a LOGPALETTE, the
// stock default palette and the halftone palette, selection into device
// contexts, entries and the nearest-entry lookup.
//
// Every surface here holds 32-bit colour, so realizing a palette changes
// nothing on the device: RealizePalette answers 0 entries mapped. Palettes
// still matter as colour tables (DIB_PAL_COLORS, TBitmap.Palette).
#pragma once

#include "platform/graphics/dc.h"

namespace velmora {

struct PALETTEENTRY {
    Byte peRed = 0;
    Byte peGreen = 0;
    Byte peBlue = 0;
    Byte peFlags = 0;
};

// peFlags values.
enum : Byte {
    PC_RESERVED = 0x01,
    PC_EXPLICIT = 0x02,
    PC_NOCOLLAPSE = 0x04,
};

// Callers allocate room for palNumEntries entries and reach them through
// palPalEntry, as on the platform.
struct LOGPALETTE {
    Word palVersion = 0x300;
    Word palNumEntries = 0;
    PALETTEENTRY palPalEntry[1];
};

inline constexpr UINT GDI_ERROR = 0xFFFFFFFF;

// A palette of the LOGPALETTE's entries (palNumEntries of them, 1 to 65535,
// read from palPalEntry on); null for none or a version other than 0x300.
HPALETTE CreatePalette(const LOGPALETTE* palette);
// 256 entries: the 16 classic colours, a 6 x 6 x 6 colour cube and 24
// greys. dc must be a valid DC.
HPALETTE CreateHalftonePalette(HDC dc);

// Selects a palette into a DC and answers the one it replaces (every DC
// starts with the stock DEFAULT_PALETTE of 20 colours). SaveDC and RestoreDC
// keep it as the rest of the state; a selected palette is freed by
// DeleteObject once no DC holds it. ForceBackground changes nothing here.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// 0 (nothing to map on a 32-bit device); GDI_ERROR for a bad DC.
UINT RealizePalette(HDC dc);

// Copies count entries from start on (fewer at the palette's end) and
// answers how many; with entries null, answers the palette's size. 0 for a
// bad handle.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
// Overwrites entries from start on; answers how many were set.
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// The index of the entry nearest the colour (the smallest sum of squared
// channel differences; the lowest index among equals); CLR_INVALID for a
// bad handle.
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

inline BOOL DeleteObject(HPALETTE h) { return DeleteObject(ToGdiObj(h)); }

} // namespace velmora
