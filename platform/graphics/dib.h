// Device-independent bitmaps: the platform's DIB records in their exact
// layouts, DIB sections (bitmaps whose pixel memory the caller writes
// directly) and the calls that move pixels between DIBs and bitmaps or
// devices (GetDIBits, SetDIBits, StretchDIBits, SetDIBitsToDevice).
//
// A DIB is described by a BITMAPINFO: a header (BITMAPINFOHEADER, or the
// larger V4/V5 headers), then its colour table: RGBQUADs for 1, 4 and 8 bits
// per pixel (biClrUsed entries, all 2^biBitCount when 0), three DWORD masks
// (red, green, blue) for BI_BITFIELDS after a 40-byte header. Rows are
// padded to 4 bytes; a positive biHeight stores the bottom row first, a
// negative one the top row first. 16-bit BI_RGB pixels are 5-5-5; 32-bit
// BI_RGB pixels are blue, green, red and a fourth byte kept as it is (alpha).
//
// With DIB_PAL_COLORS the colour table holds 16-bit indexes into the palette
// selected in the DC given instead of colours (palette.h).
//
// Every call checks the header before touching memory: the widths, heights,
// depths, compressions, masks and colour-table counts it accepts are listed
// here, and anything else (negative or zero sizes, sides over 32767 pixels,
// more than 2^26 pixels, a colour table longer than the depth allows, a
// biSizeImage smaller than the rows need) fails with the platform's failure
// result and reads or writes nothing. The caller's bits buffer is taken to
// hold exactly the rows the header and scan counts describe, and a
// BITMAPINFO that receives a colour table to have room for it; nothing past
// those sizes is read or written. Run-length compressed DIBs are not taken
// by these calls (the BMP reader, bmpcodec.h, reads them from files).
//
// A DIB section keeps its bytes as the truth. Drawing goes through the
// 32-bit surface every bitmap has, and the two are brought level at every
// point where one side is used: before and after each drawing call on a DC
// the section is selected into, at each blit from it, when it is selected or
// deselected, at GdiFlush, GetDIBits, SetDIBits and GetBitmapSurface. Writes
// through the bits therefore show in the next drawing or blit, and drawing
// shows in the bits when the drawing call returns (GdiFlush is still the
// platform's way to be sure). Both sides are compared with what they held at
// the last meeting, pixel by pixel: whichever side changed a pixel wins, so
// the caller's writes and a DC's drawing on other pixels never undo each
// other. Drawn colours land in the section as its format holds them (the
// nearest colour-table entry for palette depths) and the surface shows that.
// A top-down 32-bit section with blue-green-red rows is its surface's own
// memory, so it has nothing to bring level.
#pragma once

#include "platform/graphics/gdiobjects.h"
#include "platform/rtl/handles.h"

namespace velmora {

// biCompression values.
inline constexpr std::uint32_t BI_RGB = 0;
inline constexpr std::uint32_t BI_RLE8 = 1;
inline constexpr std::uint32_t BI_RLE4 = 2;
inline constexpr std::uint32_t BI_BITFIELDS = 3;

// How a BITMAPINFO's colour table is to be read.
enum : UINT {
    DIB_RGB_COLORS = 0,
    DIB_PAL_COLORS = 1,
};

struct RGBQUAD {
    Byte rgbBlue = 0;
    Byte rgbGreen = 0;
    Byte rgbRed = 0;
    Byte rgbReserved = 0;
};

struct BITMAPINFOHEADER {
    DWORD biSize = 40;
    Integer biWidth = 0;
    Integer biHeight = 0; // positive: bottom-up rows; negative: top-down
    Word biPlanes = 1;
    Word biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0; // may be 0 for BI_RGB
    Integer biXPelsPerMeter = 0;
    Integer biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

// Callers that pass a colour table allocate room for it after the header
// and reach the entries through bmiColors, as on the platform.
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct CIEXYZ {
    Integer ciexyzX = 0;
    Integer ciexyzY = 0;
    Integer ciexyzZ = 0;
};

struct CIEXYZTRIPLE {
    CIEXYZ ciexyzRed;
    CIEXYZ ciexyzGreen;
    CIEXYZ ciexyzBlue;
};

// The larger headers: the info header's fields, then the masks (used with
// BI_BITFIELDS; the alpha mask says which bits of a 32-bit pixel are alpha),
// colour space, end points and gammas; V5 adds intent and profile.
struct BITMAPV4HEADER {
    DWORD bV4Size = 108;
    Integer bV4Width = 0;
    Integer bV4Height = 0;
    Word bV4Planes = 1;
    Word bV4BitCount = 0;
    DWORD bV4V4Compression = BI_RGB;
    DWORD bV4SizeImage = 0;
    Integer bV4XPelsPerMeter = 0;
    Integer bV4YPelsPerMeter = 0;
    DWORD bV4ClrUsed = 0;
    DWORD bV4ClrImportant = 0;
    DWORD bV4RedMask = 0;
    DWORD bV4GreenMask = 0;
    DWORD bV4BlueMask = 0;
    DWORD bV4AlphaMask = 0;
    DWORD bV4CSType = 0;
    CIEXYZTRIPLE bV4Endpoints;
    DWORD bV4GammaRed = 0;
    DWORD bV4GammaGreen = 0;
    DWORD bV4GammaBlue = 0;
};

struct BITMAPV5HEADER {
    DWORD bV5Size = 124;
    Integer bV5Width = 0;
    Integer bV5Height = 0;
    Word bV5Planes = 1;
    Word bV5BitCount = 0;
    DWORD bV5Compression = BI_RGB;
    DWORD bV5SizeImage = 0;
    Integer bV5XPelsPerMeter = 0;
    Integer bV5YPelsPerMeter = 0;
    DWORD bV5ClrUsed = 0;
    DWORD bV5ClrImportant = 0;
    DWORD bV5RedMask = 0;
    DWORD bV5GreenMask = 0;
    DWORD bV5BlueMask = 0;
    DWORD bV5AlphaMask = 0;
    DWORD bV5CSType = 0;
    CIEXYZTRIPLE bV5Endpoints;
    DWORD bV5GammaRed = 0;
    DWORD bV5GammaGreen = 0;
    DWORD bV5GammaBlue = 0;
    DWORD bV5Intent = 0;
    DWORD bV5ProfileData = 0;
    DWORD bV5ProfileSize = 0;
    DWORD bV5Reserved = 0;
};

// GetObject on a DIB section with a buffer this large answers this record.
struct DIBSECTION {
    BITMAP dsBm; // bmBits: the section's bits; bmWidthBytes: its padded row
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3] = {0, 0, 0}; // the masks of 16- and 32-bit sections
    void* dshSection = nullptr;
    DWORD dsOffset = 0;
};

static_assert(sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(BITMAPV4HEADER) == 108);
static_assert(sizeof(BITMAPV5HEADER) == 124);

// Bytes in one padded row of a DIB.
inline Integer DibRowBytes(Integer width, Integer bitCount) { return (width * bitCount + 31) / 32 * 4; }

// A bitmap with its pixels in caller-visible memory, in the layout the
// header gives (1, 4, 8, 16, 24 or 32 bits; BI_RGB, or BI_BITFIELDS at 16 and
// 32 bits), zero-filled. *bits (when bits is given) receives the first byte
// of that memory, which lives until the bitmap is deleted. dc is needed only
// for DIB_PAL_COLORS. Section must be null (there are no file mappings here);
// offset is then ignored. A 1-bit section whose colours are black and white
// is monochrome (a DC holding it converts colours as for any monochrome
// bitmap); with other colours it draws in them. Null on failure (*bits null).
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, void* section, DWORD offset);

// Copies scans of a bitmap into bits in the DIB format bmi describes; scan 0
// is the DIB's first stored row (the bottom one for a positive biHeight).
// The DIB's width and height come from the header; rows or columns the
// bitmap does not have are zero. The header's biSizeImage is set, and its
// colour table filled for palette depths: the bitmap's own table when it is
// a section of that depth, the depth's standard table otherwise (black and
// white; the 16 classic colours; the halftone palette of CreateHalftonePalette),
// each pixel taking the nearest entry. BI_BITFIELDS asks for 5-6-5 at 16 bits
// and 8-8-8 at 32 bits; the masks are written after the header.
// With bits null and biBitCount 0, only the header is filled with the
// bitmap's own format (biSize must be set); with bits null and a depth, the
// header and colour table. Answers the scans copied (for the null-bits
// calls, the bitmap's height); 0 on failure. usage must be DIB_RGB_COLORS.
Integer GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT numScans, void* bits, BITMAPINFO* bmi, UINT usage);
// Sets scans of a bitmap from bits in the format bmi describes (scan
// numbering as GetDIBits). Colours become what the bitmap holds: the
// nearest entry of a section's colour table, black or white on a monochrome
// bitmap. Answers the scans set, 0 on failure.
Integer SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT numScans, const void* bits, const BITMAPINFO* bmi,
                  UINT usage);
// Draws the source rectangle of a DIB stretched onto the destination
// rectangle with a raster operation (as StretchBlt, with the DC's stretch
// mode). For a bottom-up DIB the source rectangle's origin is the DIB's
// lower-left corner, for a top-down one its upper-left corner; the picture
// is drawn upright either way. Answers the height of the DIB drawn from, 0
// on failure.
Integer StretchDIBits(HDC dc, Integer xDest, Integer yDest, Integer destWidth, Integer destHeight, Integer xSrc,
                      Integer ySrc, Integer srcWidth, Integer srcHeight, const void* bits, const BITMAPINFO* bmi,
                      UINT usage, DWORD rop);
// Copies part of a DIB unscaled to the DC (SRCCOPY). Bits holds numLines
// scans starting at startScan; only the part of the source rectangle those
// scans cover is drawn. Source origin as StretchDIBits. Answers the scans
// given (clipped to the DIB), 0 on failure.
Integer SetDIBitsToDevice(HDC dc, Integer xDest, Integer yDest, DWORD width, DWORD height, Integer xSrc, Integer ySrc,
                          UINT startScan, UINT numLines, const void* bits, const BITMAPINFO* bmi, UINT usage);

// The colour table of the DIB section selected in a memory DC: entries from
// start on, as many as asked and the table has. Setting redraws the
// section's pixels in the new colours. Answer the entries copied; 0 when the
// DC holds no section with a colour table.
UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors);
UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors);

// Whether a handle is a DIB section.
bool IsDIBSection(HBITMAP bitmap);

} // namespace velmora
