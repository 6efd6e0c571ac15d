// Text on device contexts: TextOut/ExtTextOut, DrawText/DrawTextEx with the
// platform's format flags, text metrics and extents, justification. Glyphs
// come from Pango through fontconfig; the platform's face names map to the
// installed Liberation families (fonts.conf beside this file).
#pragma once

#include "platform/graphics/dc.h"

namespace velmora {

// DrawText formats.
enum : UINT {
    DT_TOP = 0x00000000,
    DT_LEFT = 0x00000000,
    DT_CENTER = 0x00000001,
    DT_RIGHT = 0x00000002,
    DT_VCENTER = 0x00000004,
    DT_BOTTOM = 0x00000008,
    DT_WORDBREAK = 0x00000010,
    DT_SINGLELINE = 0x00000020,
    DT_EXPANDTABS = 0x00000040,
    DT_TABSTOP = 0x00000080,
    DT_NOCLIP = 0x00000100,
    DT_EXTERNALLEADING = 0x00000200,
    DT_CALCRECT = 0x00000400,
    DT_NOPREFIX = 0x00000800,
    DT_INTERNAL = 0x00001000,
    DT_EDITCONTROL = 0x00002000,
    DT_PATH_ELLIPSIS = 0x00004000,
    DT_END_ELLIPSIS = 0x00008000,
    DT_MODIFYSTRING = 0x00010000,
    DT_RTLREADING = 0x00020000,
    DT_WORD_ELLIPSIS = 0x00040000,
    DT_NOFULLWIDTHCHARBREAK = 0x00080000,
    DT_HIDEPREFIX = 0x00100000,
    DT_PREFIXONLY = 0x00200000,
};

// ExtTextOut options.
enum : UINT {
    ETO_OPAQUE = 0x0002,
    ETO_CLIPPED = 0x0004,
    ETO_RTLREADING = 0x0080,
};

// Text alignment (SetTextAlign).
enum : UINT {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_RTLREADING = 256,
};

struct TEXTMETRIC {
    Integer tmHeight = 0;
    Integer tmAscent = 0;
    Integer tmDescent = 0;
    Integer tmInternalLeading = 0;
    Integer tmExternalLeading = 0;
    Integer tmAveCharWidth = 0;
    Integer tmMaxCharWidth = 0;
    Integer tmWeight = 0;
    Integer tmOverhang = 0;
    Integer tmDigitizedAspectX = 96;
    Integer tmDigitizedAspectY = 96;
    Char tmFirstChar = 0x20;
    Char tmLastChar = 0xFFFC;
    Char tmDefaultChar = 0x1F;
    Char tmBreakChar = 0x20;
    Byte tmItalic = 0;
    Byte tmUnderlined = 0;
    Byte tmStruckOut = 0;
    Byte tmPitchAndFamily = 0;
    Byte tmCharSet = 0;
};

struct DRAWTEXTPARAMS {
    UINT cbSize = sizeof(DRAWTEXTPARAMS);
    Integer iTabLength = 0; // in average character widths
    Integer iLeftMargin = 0;
    Integer iRightMargin = 0;
    UINT uiLengthDrawn = 0; // out: characters processed
};

UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// Spreads breakExtra logical units over the breakCount blanks of the next
// text output (and extents); (0, 0) ends it.
BOOL SetTextJustification(HDC dc, Integer breakExtra, Integer breakCount);

BOOL TextOut(HDC dc, Integer x, Integer y, const String& text);
BOOL TextOut(HDC dc, Integer x, Integer y, const Char* text, Integer count);
// Dx, when given, holds the advance of each character (count entries).
BOOL ExtTextOut(HDC dc, Integer x, Integer y, UINT options, const TRect* rect, const Char* text, UINT count,
                const Integer* dx);
BOOL ExtTextOut(HDC dc, Integer x, Integer y, UINT options, const TRect* rect, const String& text);

// Answers the height of the text (from the rectangle's top with DT_VCENTER or
// DT_BOTTOM, the offset to the text's bottom); 0 on failure. DT_CALCRECT
// measures only: the same line breaks as drawing, and Rect takes the text's
// size. Count -1 takes the text up to its terminating NUL.
Integer DrawText(HDC dc, const String& text, TRect& rect, UINT format);
Integer DrawText(HDC dc, const Char* text, Integer count, TRect* rect, UINT format);
// DT_MODIFYSTRING writes the shortened text back into this buffer, which must
// have room for count + 4 characters.
Integer DrawText(HDC dc, Char* text, Integer count, TRect* rect, UINT format);
Integer DrawTextEx(HDC dc, const Char* text, Integer count, TRect* rect, UINT format, DRAWTEXTPARAMS* params);
Integer DrawTextEx(HDC dc, Char* text, Integer count, TRect* rect, UINT format, DRAWTEXTPARAMS* params);
Integer DrawTextEx(HDC dc, const String& text, TRect& rect, UINT format, DRAWTEXTPARAMS* params = nullptr);

BOOL GetTextExtentPoint32(HDC dc, const Char* text, Integer count, TSize* size);
BOOL GetTextExtentPoint32(HDC dc, const String& text, TSize* size);
// How many characters fit in maxExtent, and the extent after each character.
BOOL GetTextExtentExPoint(HDC dc, const Char* text, Integer count, Integer maxExtent, Integer* fit,
                          Integer* dx, TSize* size);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm);
Integer GetTextFace(HDC dc, Integer count, Char* faceName);
String GetTextFace(HDC dc);

} // namespace velmora
