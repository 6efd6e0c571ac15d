// The rich edit control's message vocabulary beyond the edit control's: the
// structures its messages carry, their masks and flags, the notifications it
// sends and the event mask that switches them on. The message numbers
// themselves live with the others in platform/windows/messages.h.
//
// Character and paragraph formats are described by masks: a set bit in
// dwMask says the member is meant (on a set) or is the same across the whole
// range (on a get).
#pragma once

#include "platform/graphics/color.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/windows/messages.h"

namespace velmora {

// This platform's own: the hard lines (each ended by a paragraph mark or a
// line break), which the class library's Lines reads, where the EM_ line
// messages count the lines as they are laid out. EM_HARDLINEINDEX takes a
// line and answers its first character (-1 past the last);
// EM_HARDLINELENGTH takes a character and answers the length of its hard
// line without the break.
inline constexpr UINT EM_GETHARDLINECOUNT = WM_USER + 1024;
inline constexpr UINT EM_HARDLINEINDEX = WM_USER + 1025;
inline constexpr UINT EM_HARDLINELENGTH = WM_USER + 1026;

inline constexpr UINT EM_SETTYPOGRAPHYOPTIONS = WM_USER + 202;
inline constexpr UINT EM_GETTYPOGRAPHYOPTIONS = WM_USER + 203;
inline constexpr DWORD TO_ADVANCEDTYPOGRAPHY = 0x0001;
inline constexpr DWORD TO_SIMPLELINEBREAK = 0x0002;

// ---- ranges
struct TCharRange {
    LONG cpMin = 0;
    LONG cpMax = 0;
};
using CHARRANGE = TCharRange;

// EM_FORMATRANGE: the range of text to fit in rc (twips) on hdc, measured
// against hdcTarget's metrics; rcPage is the whole page.
struct TFormatRange {
    HDC hdc = nullptr;
    HDC hdcTarget = nullptr;
    TRect rc;
    TRect rcPage;
    TCharRange chrg;
};
using FORMATRANGE = TFormatRange;

struct TTextRange {
    TCharRange chrg;
    Char* lpstrText = nullptr; // room for cpMax - cpMin characters and a terminating zero
};
using TEXTRANGE = TTextRange;

// ---- finding
inline constexpr DWORD FR_DOWN = 0x0001;
inline constexpr DWORD FR_WHOLEWORD = 0x0002;
inline constexpr DWORD FR_MATCHCASE = 0x0004;

struct TFindText {
    TCharRange chrg; // cpMax -1: to the end (down) or to the start (up)
    const Char* lpstrText = nullptr;
};
using FINDTEXT = TFindText;

struct TFindTextEx {
    TCharRange chrg;
    const Char* lpstrText = nullptr;
    TCharRange chrgText; // the match found, -1 -1 for none
};
using FINDTEXTEX = TFindTextEx;

// ---- text length
inline constexpr DWORD GTL_DEFAULT = 0;
inline constexpr DWORD GTL_USECRLF = 1;
inline constexpr DWORD GTL_PRECISE = 2;
inline constexpr DWORD GTL_CLOSE = 4;
inline constexpr DWORD GTL_NUMCHARS = 8;
inline constexpr DWORD GTL_NUMBYTES = 16;

struct TGetTextLengthEx {
    DWORD flags = GTL_DEFAULT;
    UINT codepage = 1200; // 1200: UTF-16 characters; else bytes in that code page with GTL_NUMBYTES
};
using GETTEXTLENGTHEX = TGetTextLengthEx;

// ---- streaming
inline constexpr UINT SF_TEXT = 0x0001;
inline constexpr UINT SF_RTF = 0x0002;
inline constexpr UINT SF_RTFNOOBJS = 0x0003;
inline constexpr UINT SF_UNICODE = 0x0010;
inline constexpr UINT SFF_PLAINRTF = 0x4000;
inline constexpr UINT SFF_SELECTION = 0x8000;

// The callback moves at most cb bytes into or out of pbBuff and reports the
// count in *pcb; an answer other than 0 stops the transfer and becomes
// dwError. A read of 0 bytes ends the input.
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR dwCookie, Byte* pbBuff, LONG cb, LONG* pcb);

struct TEditStream {
    DWORD_PTR dwCookie = 0;
    DWORD dwError = 0;
    EDITSTREAMCALLBACK pfnCallback = nullptr;
};
using EDITSTREAM = TEditStream;

// dwError of a stream-in whose RTF was broken (unbalanced groups, a header
// that was not RTF's); what was read is kept.
inline constexpr DWORD ERROR_INVALID_RTF = 0x8000;

// ---- character formats
inline constexpr DWORD CFM_BOLD = 0x00000001;
inline constexpr DWORD CFM_ITALIC = 0x00000002;
inline constexpr DWORD CFM_UNDERLINE = 0x00000004;
inline constexpr DWORD CFM_STRIKEOUT = 0x00000008;
inline constexpr DWORD CFM_PROTECTED = 0x00000010;
inline constexpr DWORD CFM_LINK = 0x00000020;
inline constexpr DWORD CFM_BACKCOLOR = 0x04000000;
inline constexpr DWORD CFM_CHARSET = 0x08000000;
inline constexpr DWORD CFM_FACE = 0x20000000;
inline constexpr DWORD CFM_COLOR = 0x40000000;
inline constexpr DWORD CFM_SIZE = 0x80000000;
inline constexpr DWORD CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK;
inline constexpr DWORD CFM_EFFECTS2 = CFM_EFFECTS | CFM_BACKCOLOR;
inline constexpr DWORD CFM_ALL = CFM_EFFECTS | CFM_SIZE | CFM_FACE | CFM_CHARSET;
inline constexpr DWORD CFM_ALL2 = CFM_ALL | CFM_BACKCOLOR;

inline constexpr DWORD CFE_BOLD = CFM_BOLD;
inline constexpr DWORD CFE_ITALIC = CFM_ITALIC;
inline constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
inline constexpr DWORD CFE_STRIKEOUT = CFM_STRIKEOUT;
inline constexpr DWORD CFE_PROTECTED = CFM_PROTECTED;
inline constexpr DWORD CFE_LINK = CFM_LINK;
inline constexpr DWORD CFE_AUTOCOLOR = CFM_COLOR;
inline constexpr DWORD CFE_AUTOBACKCOLOR = CFM_BACKCOLOR;

// EM_SETCHARFORMAT's and EM_GETCHARFORMAT's wParam
inline constexpr WPARAM SCF_DEFAULT = 0x0000;
inline constexpr WPARAM SCF_SELECTION = 0x0001;
inline constexpr WPARAM SCF_WORD = 0x0002;
inline constexpr WPARAM SCF_ALL = 0x0004;

struct TCharFormat {
    UINT cbSize = sizeof(TCharFormat);
    DWORD dwMask = 0;
    DWORD dwEffects = 0;
    LONG yHeight = 0; // twips
    LONG yOffset = 0;
    COLORREF crTextColor = 0;
    Byte bCharSet = 0;
    Byte bPitchAndFamily = 0;
    Char szFaceName[LF_FACESIZE] = {};
};
using CHARFORMAT = TCharFormat;

struct TCharFormat2 : TCharFormat {
    TCharFormat2() { cbSize = sizeof(TCharFormat2); }
    Word wWeight = 0;
    SHORT sSpacing = 0;
    COLORREF crBackColor = 0;
    DWORD lcid = 0;
    DWORD dwCookie = 0;
    SHORT sStyle = 0;
    Word wKerning = 0;
    Byte bUnderlineType = 0;
    Byte bAnimation = 0;
    Byte bRevAuthor = 0;
    Byte bUnderlineColor = 0;
};
using CHARFORMAT2 = TCharFormat2;

// ---- paragraph formats
inline constexpr DWORD PFM_STARTINDENT = 0x00000001;
inline constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
inline constexpr DWORD PFM_OFFSET = 0x00000004;
inline constexpr DWORD PFM_ALIGNMENT = 0x00000008;
inline constexpr DWORD PFM_TABSTOPS = 0x00000010;
inline constexpr DWORD PFM_NUMBERING = 0x00000020;
inline constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
inline constexpr DWORD PFM_SPACEAFTER = 0x00000080;
inline constexpr DWORD PFM_LINESPACING = 0x00000100;
inline constexpr DWORD PFM_NUMBERINGSTYLE = 0x00002000;
inline constexpr DWORD PFM_NUMBERINGTAB = 0x00004000;
inline constexpr DWORD PFM_NUMBERINGSTART = 0x00008000;
inline constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
inline constexpr DWORD PFM_ALL = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABSTOPS | PFM_NUMBERING;
inline constexpr DWORD PFM_ALL2 = PFM_ALL | PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING | PFM_NUMBERINGSTYLE |
                                  PFM_NUMBERINGTAB | PFM_NUMBERINGSTART;

// The rich edit's own window style: scroll bars show disabled when there
// is nothing to scroll.
inline constexpr DWORD ES_DISABLENOSCROLL = 0x00002000;

inline constexpr Word PFA_LEFT = 1;
inline constexpr Word PFA_RIGHT = 2;
inline constexpr Word PFA_CENTER = 3;
inline constexpr Word PFA_JUSTIFY = 4;

// wNumbering
inline constexpr Word PFN_BULLET = 1;
inline constexpr Word PFN_ARABIC = 2;
inline constexpr Word PFN_LCLETTER = 3;
inline constexpr Word PFN_UCLETTER = 4;
inline constexpr Word PFN_LCROMAN = 5;
inline constexpr Word PFN_UCROMAN = 6;
inline constexpr Word PFN_CHARSEQUENCE = 7;
// wNumberingStyle
inline constexpr Word PFNS_PAREN = 0x0000;
inline constexpr Word PFNS_PARENS = 0x0100;
inline constexpr Word PFNS_PERIOD = 0x0200;
inline constexpr Word PFNS_PLAIN = 0x0300;

// bLineSpacingRule: 0 single, 1 one and a half, 2 double, 3 at least
// dyLineSpacing twips, 4 exactly dyLineSpacing twips, 5 dyLineSpacing / 20 lines
inline constexpr Integer MAX_TAB_STOPS = 32;

struct TParaFormat {
    UINT cbSize = sizeof(TParaFormat);
    DWORD dwMask = 0;
    Word wNumbering = 0;
    Word wReserved = 0;
    LONG dxStartIndent = 0; // first line, from the margin
    LONG dxRightIndent = 0;
    LONG dxOffset = 0;      // the following lines, from the first line
    Word wAlignment = 0;
    SHORT cTabCount = 0;
    LONG rgxTabs[MAX_TAB_STOPS] = {};
};
using PARAFORMAT = TParaFormat;

struct TParaFormat2 : TParaFormat {
    TParaFormat2() { cbSize = sizeof(TParaFormat2); }
    LONG dySpaceBefore = 0;
    LONG dySpaceAfter = 0;
    LONG dyLineSpacing = 0;
    SHORT sStyle = 0;
    Byte bLineSpacingRule = 0;
    Byte bOutlineLevel = 0;
    Word wShadingWeight = 0;
    Word wShadingStyle = 0;
    Word wNumberingStart = 0;
    Word wNumberingStyle = 0;
    Word wNumberingTab = 0;
    Word wBorderSpace = 0;
    Word wBorderWidth = 0;
    Word wBorders = 0;
};
using PARAFORMAT2 = TParaFormat2;

// ---- selection types
inline constexpr Word SEL_EMPTY = 0x0000;
inline constexpr Word SEL_TEXT = 0x0001;
inline constexpr Word SEL_OBJECT = 0x0002;
inline constexpr Word SEL_MULTICHAR = 0x0004;
inline constexpr Word SEL_MULTIOBJECT = 0x0008;

// ---- notifications
inline constexpr UINT EN_MSGFILTER = 0x0700;
inline constexpr UINT EN_REQUESTRESIZE = 0x0701;
inline constexpr UINT EN_SELCHANGE = 0x0702;
inline constexpr UINT EN_PROTECTED = 0x0704;
inline constexpr UINT EN_LINK = 0x070B;

inline constexpr DWORD ENM_NONE = 0x00000000;
inline constexpr DWORD ENM_CHANGE = 0x00000001;
inline constexpr DWORD ENM_UPDATE = 0x00000002;
inline constexpr DWORD ENM_SCROLL = 0x00000004;
inline constexpr DWORD ENM_KEYEVENTS = 0x00010000;
inline constexpr DWORD ENM_MOUSEEVENTS = 0x00020000;
inline constexpr DWORD ENM_REQUESTRESIZE = 0x00040000;
inline constexpr DWORD ENM_SELCHANGE = 0x00080000;
inline constexpr DWORD ENM_PROTECTED = 0x00200000;
inline constexpr DWORD ENM_LINK = 0x04000000;

struct TSelChange {
    TNMHdr nmhdr;
    TCharRange chrg;
    Word seltyp = SEL_EMPTY;
};
using SELCHANGE = TSelChange;

// The parent answers non-zero to refuse the change.
struct TENProtected {
    TNMHdr nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    TCharRange chrg;
};
using ENPROTECTED = TENProtected;

// The height the text needs: rc is the formatting rectangle with its bottom
// where the text ends. Sent when that height changes, and on
// EM_REQUESTRESIZE, while ENM_REQUESTRESIZE is in the event mask.
struct TReqResize {
    TNMHdr nmhdr;
    TRect rc;
};
using REQRESIZE = TReqResize;

struct TENLink {
    TNMHdr nmhdr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    TCharRange chrg;
};
using ENLINK = TENLink;

} // namespace velmora
