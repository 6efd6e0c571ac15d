// The common controls' message contracts: the tree view ("SysTreeView32")
// and the month calendar ("SysMonthCal32"), with the platform's numbers for
// their messages, notifications, styles and structures, and the shared
// notification codes and custom-draw records. Programs talk to both
// controls only through these (SendMessage and WM_NOTIFY to the parent).
//
// Strings are UTF-16 throughout, so only the wide forms of the messages and
// notifications that carry text exist; the plain names stand for them.
#pragma once

#include "platform/graphics/color.h"
#include "platform/windows/messages.h"

#include <cstdint>

namespace velmora {

// ---- shared notification codes (WM_NOTIFY, NMHDR::code)
inline constexpr UINT NM_FIRST = 0u;
// The codes count down from zero in unsigned arithmetic, which wraps by definition: NM_OUTOFMEMORY
// is 0xFFFFFFFF and NM_CUSTOMDRAW 0xFFFFFFF4. Compare them as UINT; widened to a signed 64-bit
// type they are large positive numbers, not -1 and -12.
inline constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
inline constexpr UINT NM_CLICK = NM_FIRST - 2;
inline constexpr UINT NM_DBLCLK = NM_FIRST - 3;
inline constexpr UINT NM_RETURN = NM_FIRST - 4;
inline constexpr UINT NM_RCLICK = NM_FIRST - 5;
inline constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
inline constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
inline constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
inline constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;

// Fills the header (the window, its control id, the code) and sends it to
// the window's parent as WM_NOTIFY; 0 without a parent.
LRESULT NotifyParent(HWND Wnd, UINT Code, TNMHdr& Hdr);

// ---- tool tips ("tooltips_class32"): a borderless pop-up that shows the
// text a tool's window gives it. It asks for the text with TTN_NEEDTEXT
// sent as WM_NOTIFY to the tool's window (idFrom: that window, uFlags:
// TTF_IDISHWND); the answer is lpszText, which may point into szText.
inline constexpr Char TOOLTIPS_CLASS[] = u"tooltips_class32";
// 520 below zero wraps to 0xFFFFFDF8, and TTN_GETDISPINFO, ten lower, is 0xFFFFFDEE. The three
// names that follow share that one number, so a switch can hold a case for only one of them.
inline constexpr UINT TTN_FIRST = 0u - 520u;
inline constexpr UINT TTN_GETDISPINFO = TTN_FIRST - 10; // the wide form
inline constexpr UINT TTN_NEEDTEXT = TTN_GETDISPINFO;
inline constexpr UINT TTN_NEEDTEXTW = TTN_GETDISPINFO;
inline constexpr UINT TTF_IDISHWND = 0x0001;

// The header has to stay the first member: WM_NOTIFY carries the header's address, and the
// receiver casts that same address back to the full record. The same holds for the other
// notification records here.
struct TNMTTDispInfo {
    TNMHdr hdr;
    Char* lpszText = nullptr;
    // Holds 79 characters and the closing zero. Longer text has to live in storage of the
    // answering window that lasts beyond its handler, with lpszText pointing there.
    Char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};

// ---- custom draw: stages, answers and item states
inline constexpr DWORD CDDS_PREPAINT = 0x00000001;
// The four stages are numbers, not separate bits: CDDS_PREERASE (3) equals CDDS_PREPAINT |
// CDDS_POSTPAINT. Compare the whole stage for equality, because a bit test for pre-paint would
// also match pre-erase.
inline constexpr DWORD CDDS_POSTPAINT = 0x00000002;
inline constexpr DWORD CDDS_PREERASE = 0x00000003;
inline constexpr DWORD CDDS_POSTERASE = 0x00000004;
inline constexpr DWORD CDDS_ITEM = 0x00010000;
inline constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
inline constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;

// Answers to NM_CUSTOMDRAW are flags that can be joined: CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT is
// 0x0012. CDRF_DODEFAULT is zero, which is also what NotifyParent returns without a parent, so a
// missing parent reads as the default answer.
inline constexpr LRESULT CDRF_DODEFAULT = 0x0000;
inline constexpr LRESULT CDRF_NEWFONT = 0x0002;
inline constexpr LRESULT CDRF_SKIPDEFAULT = 0x0004;
inline constexpr LRESULT CDRF_DOERASE = 0x0008;
inline constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x0010;
inline constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x0020;
inline constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x0020;
inline constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x0040;
inline constexpr LRESULT CDRF_SKIPPOSTPAINT = 0x0100;

inline constexpr UINT CDIS_SELECTED = 0x0001;
inline constexpr UINT CDIS_GRAYED = 0x0002;
inline constexpr UINT CDIS_DISABLED = 0x0004;
inline constexpr UINT CDIS_CHECKED = 0x0008;
inline constexpr UINT CDIS_FOCUS = 0x0010;
inline constexpr UINT CDIS_DEFAULT = 0x0020;
inline constexpr UINT CDIS_HOT = 0x0040;
inline constexpr UINT CDIS_MARKED = 0x0080;
inline constexpr UINT CDIS_INDETERMINATE = 0x0100;

struct TNMCustomDraw {
    TNMHdr hdr;
    DWORD dwDrawStage = 0;
    HDC hdc = nullptr;
    TRect rc;
    std::uintptr_t dwItemSpec = 0; // the tree view's item handle
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};
using NMCUSTOMDRAW = TNMCustomDraw;

// ---- tree view
struct TTreeItemTag; // never defined: handles are opaque and checked on use
using HTREEITEM = TTreeItemTag*;

// The signed type matters: -0x10000 is sign-extended to the full pointer width, 0xFFFF0000 with 32
// bits and 0xFFFFFFFFFFFF0000 with 64. The cast is not allowed in a constant expression, so the
// markers below are inline const, not constexpr.
inline HTREEITEM TreeItemFromValue(std::intptr_t v) { return reinterpret_cast<HTREEITEM>(v); }
// The TVI_ values are markers, not items: they have to be sorted out by comparison before a handle
// is treated as an item. They are four consecutive values, from -0x10000 up to -0x0FFFD.
inline const HTREEITEM TVI_ROOT = TreeItemFromValue(-0x10000);
inline const HTREEITEM TVI_FIRST = TreeItemFromValue(-0x0FFFF);
inline const HTREEITEM TVI_LAST = TreeItemFromValue(-0x0FFFE);
inline const HTREEITEM TVI_SORT = TreeItemFromValue(-0x0FFFD);

// The tree view styles lie in the low 16 bits of the window style, the part left to each window
// class. The same number means something else for another class: 0x0004 is TVS_LINESATROOT here
// and MCS_WEEKNUMBERS in the month calendar.
inline constexpr DWORD TVS_HASBUTTONS = 0x0001;
inline constexpr DWORD TVS_HASLINES = 0x0002;
inline constexpr DWORD TVS_LINESATROOT = 0x0004;
inline constexpr DWORD TVS_EDITLABELS = 0x0008;
inline constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
inline constexpr DWORD TVS_RTLREADING = 0x0040;
inline constexpr DWORD TVS_NOTOOLTIPS = 0x0080;
inline constexpr DWORD TVS_CHECKBOXES = 0x0100;
inline constexpr DWORD TVS_TRACKSELECT = 0x0200;
inline constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
inline constexpr DWORD TVS_INFOTIP = 0x0800;
inline constexpr DWORD TVS_FULLROWSELECT = 0x1000;
inline constexpr DWORD TVS_NOSCROLL = 0x2000;
inline constexpr DWORD TVS_NONEVENHEIGHT = 0x4000;
inline constexpr DWORD TVS_NOHSCROLL = 0x8000;

// Bits of TVITEM::mask, naming the fields that take part in a call. A field whose bit is clear
// counts as not given, whatever its value: an lParam of 0 means something only with TVIF_PARAM.
inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;
inline constexpr UINT TVIF_DI_SETITEM = 0x1000;

inline constexpr UINT TVIS_FOCUSED = 0x0001;
inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_CUT = 0x0004;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_BOLD = 0x0010;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_EXPANDEDONCE = 0x0040;
inline constexpr UINT TVIS_EXPANDPARTIAL = 0x0080;
// Bits 8 to 11 and 12 to 15 of the state are numbers, not flags: the overlay image index and the
// state image index, 0 to 15 each. Mask first and then shift down; a state of 0x2010 is a bold
// item with state image 2.
inline constexpr UINT TVIS_OVERLAYMASK = 0x0F00;
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
inline constexpr UINT TVIS_USERMASK = 0xF000;
// The index is not masked: 2 gives 0x2000, and 15 gives 0xF000, the largest that stays inside
// TVIS_STATEIMAGEMASK, since 16 would give 0x10000.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }
constexpr UINT INDEXTOOVERLAYMASK(UINT i) { return i << 8; }

// Stored in place of a real value, this has the parent asked for it through TVN_GETDISPINFO.
// I_IMAGECALLBACK is the same number but applies to the image indexes, not to cChildren.
inline constexpr Integer I_CHILDRENCALLBACK = -1;
inline constexpr Integer I_IMAGECALLBACK = -1;
inline constexpr Integer I_IMAGENONE = -2;
// The text call-back marker in TVITEM::pszText.
inline Char* const LPSTR_TEXTCALLBACK = reinterpret_cast<Char*>(std::intptr_t(-1));

// One record for both directions, with mask telling which fields count. For reading text, the
// caller supplies the buffer in pszText and its size in cchTextMax.
struct TTVItem {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    UINT state = 0;
    UINT stateMask = 0;
    Char* pszText = nullptr;
    Integer cchTextMax = 0;
    Integer iImage = 0;
    Integer iSelectedImage = 0;
    Integer cChildren = 0;
    LPARAM lParam = 0;
};
using TVITEM = TTVItem;

struct TTVInsertStruct {
    HTREEITEM hParent = nullptr; // null or TVI_ROOT: a root item
    HTREEITEM hInsertAfter = nullptr; // TVI_FIRST, TVI_LAST, TVI_SORT or a sibling
    TTVItem item;
};
using TVINSERTSTRUCT = TTVInsertStruct;

// The numbers are offsets from this base and keep the platform's gaps, so a message is added at
// its own platform offset and not at the next free one.
inline constexpr UINT TVM_FIRST = 0x1100;
inline constexpr UINT TVM_DELETEITEM = TVM_FIRST + 1;
inline constexpr UINT TVM_EXPAND = TVM_FIRST + 2;
inline constexpr UINT TVM_GETITEMRECT = TVM_FIRST + 4;
inline constexpr UINT TVM_GETCOUNT = TVM_FIRST + 5;
inline constexpr UINT TVM_GETINDENT = TVM_FIRST + 6;
inline constexpr UINT TVM_SETINDENT = TVM_FIRST + 7;
inline constexpr UINT TVM_GETIMAGELIST = TVM_FIRST + 8;
inline constexpr UINT TVM_SETIMAGELIST = TVM_FIRST + 9;
inline constexpr UINT TVM_GETNEXTITEM = TVM_FIRST + 10;
inline constexpr UINT TVM_SELECTITEM = TVM_FIRST + 11;
inline constexpr UINT TVM_GETEDITCONTROL = TVM_FIRST + 15;
inline constexpr UINT TVM_GETVISIBLECOUNT = TVM_FIRST + 16;
inline constexpr UINT TVM_HITTEST = TVM_FIRST + 17;
inline constexpr UINT TVM_CREATEDRAGIMAGE = TVM_FIRST + 18;
inline constexpr UINT TVM_SORTCHILDREN = TVM_FIRST + 19;
inline constexpr UINT TVM_ENSUREVISIBLE = TVM_FIRST + 20;
inline constexpr UINT TVM_SORTCHILDRENCB = TVM_FIRST + 21;
inline constexpr UINT TVM_ENDEDITLABELNOW = TVM_FIRST + 22;
inline constexpr UINT TVM_SETTOOLTIPS = TVM_FIRST + 24;
inline constexpr UINT TVM_GETTOOLTIPS = TVM_FIRST + 25;
inline constexpr UINT TVM_SETITEMHEIGHT = TVM_FIRST + 27;
inline constexpr UINT TVM_GETITEMHEIGHT = TVM_FIRST + 28;
inline constexpr UINT TVM_SETBKCOLOR = TVM_FIRST + 29;
inline constexpr UINT TVM_SETTEXTCOLOR = TVM_FIRST + 30;
inline constexpr UINT TVM_GETBKCOLOR = TVM_FIRST + 31;
inline constexpr UINT TVM_GETTEXTCOLOR = TVM_FIRST + 32;
inline constexpr UINT TVM_SETSCROLLTIME = TVM_FIRST + 33;
inline constexpr UINT TVM_GETSCROLLTIME = TVM_FIRST + 34;
inline constexpr UINT TVM_GETITEMSTATE = TVM_FIRST + 39;
inline constexpr UINT TVM_SETLINECOLOR = TVM_FIRST + 40;
inline constexpr UINT TVM_GETLINECOLOR = TVM_FIRST + 41;
inline constexpr UINT TVM_INSERTITEM = TVM_FIRST + 50; // the wide form
inline constexpr UINT TVM_GETITEM = TVM_FIRST + 62;
inline constexpr UINT TVM_SETITEM = TVM_FIRST + 63;
inline constexpr UINT TVM_GETISEARCHSTRING = TVM_FIRST + 64;
inline constexpr UINT TVM_EDITLABEL = TVM_FIRST + 65;

// TVM_GETNEXTITEM and TVM_SELECTITEM codes
inline constexpr WPARAM TVGN_ROOT = 0x0000;
inline constexpr WPARAM TVGN_NEXT = 0x0001;
inline constexpr WPARAM TVGN_PREVIOUS = 0x0002;
inline constexpr WPARAM TVGN_PARENT = 0x0003;
inline constexpr WPARAM TVGN_CHILD = 0x0004;
inline constexpr WPARAM TVGN_FIRSTVISIBLE = 0x0005;
inline constexpr WPARAM TVGN_NEXTVISIBLE = 0x0006;
inline constexpr WPARAM TVGN_PREVIOUSVISIBLE = 0x0007;
inline constexpr WPARAM TVGN_DROPHILITE = 0x0008;
inline constexpr WPARAM TVGN_CARET = 0x0009;
inline constexpr WPARAM TVGN_LASTVISIBLE = 0x000A;

// TVM_EXPAND actions
inline constexpr WPARAM TVE_COLLAPSE = 0x0001;
inline constexpr WPARAM TVE_EXPAND = 0x0002;
// Equals TVE_COLLAPSE | TVE_EXPAND, so code that tests for the expand bit alone also matches a
// toggle; compare the masked value as a whole.
inline constexpr WPARAM TVE_TOGGLE = 0x0003;
// A modifier outside TVE_ACTIONMASK, joined to TVE_COLLAPSE: 0x8001 masked gives 1, a collapse,
// and the high bit asks for the children to be removed as well.
inline constexpr WPARAM TVE_COLLAPSERESET = 0x8000;
inline constexpr UINT TVE_ACTIONMASK = 0x0003;

// TVM_SETIMAGELIST / TVM_GETIMAGELIST
inline constexpr WPARAM TVSIL_NORMAL = 0;
inline constexpr WPARAM TVSIL_STATE = 2;

// NMTREEVIEW::action for selection changes
inline constexpr UINT TVC_UNKNOWN = 0x0000;
inline constexpr UINT TVC_BYMOUSE = 0x0001;
inline constexpr UINT TVC_BYKEYBOARD = 0x0002;

// TVM_HITTEST flags
inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMICON = 0x0002;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Joins 0x0002, 0x0004 and 0x0040 to 0x0046. Indent, button and the space right of the label are
// left out, so a hit there fails a test with TVHT_ONITEM.
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
inline constexpr UINT TVHT_ABOVE = 0x0100;
inline constexpr UINT TVHT_BELOW = 0x0200;
inline constexpr UINT TVHT_TORIGHT = 0x0400;
inline constexpr UINT TVHT_TOLEFT = 0x0800;

struct TTVHitTestInfo {
    TPoint pt; // client coordinates
    UINT flags = 0;
    HTREEITEM hItem = nullptr;
};
using TVHITTESTINFO = TTVHitTestInfo;

// Answers < 0, 0, > 0 for the items' lParams; the third is the caller's.
using PFNTVCOMPARE = Integer (*)(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
// lParam is handed to lpfnCompare as the third argument. The order must be consistent, with the
// sign reversed when the two items are swapped, or a sort has no defined result.
struct TTVSortCB {
    HTREEITEM hParent = nullptr;
    PFNTVCOMPARE lpfnCompare = nullptr;
    LPARAM lParam = 0;
};
using TVSORTCB = TTVSortCB;

// Wraps to 0xFFFFFE70, and the codes go down from it: TVN_SELCHANGED, 451 below zero, is
// 0xFFFFFE3D. The lowest here, 460 below zero, stays clear of the tool tip codes that start at
// 520.
inline constexpr UINT TVN_FIRST = 0u - 400u;
inline constexpr UINT TVN_SELCHANGING = TVN_FIRST - 50;
inline constexpr UINT TVN_SELCHANGED = TVN_FIRST - 51;
inline constexpr UINT TVN_GETDISPINFO = TVN_FIRST - 52;
inline constexpr UINT TVN_SETDISPINFO = TVN_FIRST - 53;
inline constexpr UINT TVN_ITEMEXPANDING = TVN_FIRST - 54;
inline constexpr UINT TVN_ITEMEXPANDED = TVN_FIRST - 55;
inline constexpr UINT TVN_BEGINDRAG = TVN_FIRST - 56;
inline constexpr UINT TVN_BEGINRDRAG = TVN_FIRST - 57;
inline constexpr UINT TVN_DELETEITEM = TVN_FIRST - 58;
inline constexpr UINT TVN_BEGINLABELEDIT = TVN_FIRST - 59;
inline constexpr UINT TVN_ENDLABELEDIT = TVN_FIRST - 60;
inline constexpr UINT TVN_KEYDOWN = TVN_FIRST - 12;
inline constexpr UINT TVN_SINGLEEXPAND = TVN_FIRST - 15;
// TVN_SINGLEEXPAND answers
inline constexpr LRESULT TVNRET_DEFAULT = 0;
inline constexpr LRESULT TVNRET_SKIPOLD = 1; // the branch left stays open
inline constexpr LRESULT TVNRET_SKIPNEW = 2; // the branch selected is not opened

struct TNMTreeView {
    TNMHdr hdr;
    UINT action = 0; // TVC_ for selection, TVE_ for expansion
    TTVItem itemOld;
    TTVItem itemNew;
    TPoint ptDrag;
};
using NMTREEVIEW = TNMTreeView;

struct TNMTVDispInfo {
    TNMHdr hdr;
    TTVItem item;
};
using NMTVDISPINFO = TNMTVDispInfo;

struct TNMTVKeyDown {
    TNMHdr hdr;
    Word wVKey = 0;
    UINT flags = 0;
};
using NMTVKEYDOWN = TNMTVKeyDown;

// Starts with the general record, which in turn starts with the header, so one address serves as
// TNMHdr, TNMCustomDraw and this type. The parent may write new colours into clrText and clrTextBk
// during item pre-paint.
struct TNMTVCustomDraw {
    TNMCustomDraw nmcd;
    COLORREF clrText = 0;
    COLORREF clrTextBk = 0;
    Integer iLevel = 0;
};
using NMTVCUSTOMDRAW = TNMTVCustomDraw;

// ---- month calendar
struct TSystemTime {
    Word wYear = 0;
    Word wMonth = 0;
    Word wDayOfWeek = 0; // 0 = Sunday
    Word wDay = 0;
    Word wHour = 0;
    Word wMinute = 0;
    Word wSecond = 0;
    Word wMilliseconds = 0;
};
using SYSTEMTIME = TSystemTime;

inline constexpr DWORD MCS_DAYSTATE = 0x0001;
inline constexpr DWORD MCS_MULTISELECT = 0x0002;
inline constexpr DWORD MCS_WEEKNUMBERS = 0x0004;
inline constexpr DWORD MCS_NOTODAYCIRCLE = 0x0008;
inline constexpr DWORD MCS_NOTODAY = 0x0010;
inline constexpr DWORD MCS_NOTRAILINGDATES = 0x0040;
inline constexpr DWORD MCS_SHORTDAYSOFWEEK = 0x0080;
inline constexpr DWORD MCS_NOSELCHANGEONNAV = 0x0100;

inline constexpr UINT MCM_FIRST = 0x1000;
inline constexpr UINT MCM_GETCURSEL = MCM_FIRST + 1;
inline constexpr UINT MCM_SETCURSEL = MCM_FIRST + 2;
inline constexpr UINT MCM_GETMAXSELCOUNT = MCM_FIRST + 3;
inline constexpr UINT MCM_SETMAXSELCOUNT = MCM_FIRST + 4;
inline constexpr UINT MCM_GETSELRANGE = MCM_FIRST + 5;
inline constexpr UINT MCM_SETSELRANGE = MCM_FIRST + 6;
inline constexpr UINT MCM_GETMONTHRANGE = MCM_FIRST + 7;
inline constexpr UINT MCM_SETDAYSTATE = MCM_FIRST + 8;
inline constexpr UINT MCM_GETMINREQRECT = MCM_FIRST + 9;
inline constexpr UINT MCM_SETCOLOR = MCM_FIRST + 10;
inline constexpr UINT MCM_GETCOLOR = MCM_FIRST + 11;
inline constexpr UINT MCM_SETTODAY = MCM_FIRST + 12;
inline constexpr UINT MCM_GETTODAY = MCM_FIRST + 13;
inline constexpr UINT MCM_HITTEST = MCM_FIRST + 14;
inline constexpr UINT MCM_SETFIRSTDAYOFWEEK = MCM_FIRST + 15;
inline constexpr UINT MCM_GETFIRSTDAYOFWEEK = MCM_FIRST + 16;
inline constexpr UINT MCM_GETRANGE = MCM_FIRST + 17;
inline constexpr UINT MCM_SETRANGE = MCM_FIRST + 18;
inline constexpr UINT MCM_GETMONTHDELTA = MCM_FIRST + 19;
inline constexpr UINT MCM_SETMONTHDELTA = MCM_FIRST + 20;
inline constexpr UINT MCM_GETCURRENTVIEW = MCM_FIRST + 22;
inline constexpr UINT MCM_SETCURRENTVIEW = MCM_FIRST + 32;

// MCM_SETCOLOR / MCM_GETCOLOR slots
inline constexpr WPARAM MCSC_BACKGROUND = 0;
inline constexpr WPARAM MCSC_TEXT = 1;
inline constexpr WPARAM MCSC_TITLEBK = 2;
inline constexpr WPARAM MCSC_TITLETEXT = 3;
inline constexpr WPARAM MCSC_MONTHBK = 4;
inline constexpr WPARAM MCSC_TRAILINGTEXT = 5;

// MCM_GETMONTHRANGE
inline constexpr WPARAM GMR_VISIBLE = 0;  // whole months only
inline constexpr WPARAM GMR_DAYSTATE = 1; // with the trailing days shown
// MCM_SETRANGE / MCM_GETRANGE
inline constexpr WPARAM GDTR_MIN = 0x0001;
// Unlike the GMR_ values these are flags: GDTR_MIN | GDTR_MAX (3) names both limits in one
// message, with the lower in the first and the upper in the second of two SYSTEMTIME records.
inline constexpr WPARAM GDTR_MAX = 0x0002;

// MCM_GETCURRENTVIEW / MCM_SETCURRENTVIEW
inline constexpr LRESULT MCMV_MONTH = 0;
inline constexpr LRESULT MCMV_YEAR = 1;
inline constexpr LRESULT MCMV_DECADE = 2;
inline constexpr LRESULT MCMV_CENTURY = 3;

// MCM_HITTEST codes
inline constexpr UINT MCHT_TITLE = 0x00010000;
inline constexpr UINT MCHT_CALENDAR = 0x00020000;
// Has the bits of both MCHT_TITLE and MCHT_CALENDAR, so a test such as uHit & MCHT_TITLE also
// matches the today link. Compare uHit & 0x00030000 with the wanted area instead.
inline constexpr UINT MCHT_TODAYLINK = 0x00030000;
inline constexpr UINT MCHT_NEXT = 0x01000000;
inline constexpr UINT MCHT_PREV = 0x02000000;
inline constexpr UINT MCHT_NOWHERE = 0x00000000;
inline constexpr UINT MCHT_TITLEBK = MCHT_TITLE;
inline constexpr UINT MCHT_TITLEMONTH = MCHT_TITLE | 0x0001;
inline constexpr UINT MCHT_TITLEYEAR = MCHT_TITLE | 0x0002;
// Composed of area, direction and part: 0x00010000 | 0x01000000 | 0x0003 is 0x01010003. The
// previous button is 0x02010003, so the two differ only in the direction bits.
inline constexpr UINT MCHT_TITLEBTNNEXT = MCHT_TITLE | MCHT_NEXT | 0x0003;
inline constexpr UINT MCHT_TITLEBTNPREV = MCHT_TITLE | MCHT_PREV | 0x0003;
inline constexpr UINT MCHT_CALENDARBK = MCHT_CALENDAR;
inline constexpr UINT MCHT_CALENDARDATE = MCHT_CALENDAR | 0x0001;
inline constexpr UINT MCHT_CALENDARDATENEXT = MCHT_CALENDARDATE | MCHT_NEXT;
inline constexpr UINT MCHT_CALENDARDATEPREV = MCHT_CALENDARDATE | MCHT_PREV;
inline constexpr UINT MCHT_CALENDARDAY = MCHT_CALENDAR | 0x0002;
inline constexpr UINT MCHT_CALENDARWEEKNUM = MCHT_CALENDAR | 0x0003;
inline constexpr UINT MCHT_CALENDARDATEMIN = MCHT_CALENDAR | 0x0004;
inline constexpr UINT MCHT_CALENDARDATEMAX = MCHT_CALENDAR | 0x0005;

struct TMCHitTestInfo {
    UINT cbSize = sizeof(TMCHitTestInfo);
    TPoint pt; // client coordinates
    UINT uHit = 0;
    TSystemTime st;
};
using MCHITTESTINFO = TMCHitTestInfo;
// The sum is 4 bytes for cbSize, 8 for the point, 4 for uHit and 16 for the eight 16-bit fields of
// TSystemTime. The check stops the build if a field is added or changes size, which would also
// change the cbSize that callers pass.
static_assert(sizeof(TMCHitTestInfo) == 32, "the hit-test record keeps the platform's 32-byte layout");

// Wraps to 0xFFFFFD16. MCN_SELECT is this very number, so the base is itself a live code and not
// just a starting point.
inline constexpr UINT MCN_FIRST = 0u - 746u;
inline constexpr UINT MCN_SELCHANGE = MCN_FIRST - 3;
inline constexpr UINT MCN_GETDAYSTATE = MCN_FIRST - 1;
inline constexpr UINT MCN_SELECT = MCN_FIRST;
inline constexpr UINT MCN_VIEWCHANGE = MCN_FIRST - 4;

using MONTHDAYSTATE = DWORD; // bit d-1 set: day d is bold

struct TNMSelChange {
    TNMHdr nmhdr;
    TSystemTime stSelStart;
    TSystemTime stSelEnd;
};
using NMSELCHANGE = TNMSelChange;
using NMSELECT = TNMSelChange;

// The parent answers with one MONTHDAYSTATE for each of the cDayState months from stStart on. Days
// 1 and 15 in bold give 0x00004001. The array is read after the handler has returned, so it must
// not be a local variable of the handler.
struct TNMDayState {
    TNMHdr nmhdr;
    TSystemTime stStart; // the first month asked for (day 1)
    Integer cDayState = 0;
    MONTHDAYSTATE* prgDayState = nullptr; // the parent points this at its answer
};
using NMDAYSTATE = TNMDayState;

struct TNMViewChange {
    TNMHdr nmhdr;
    DWORD dwOldView = 0;
    DWORD dwNewView = 0;
};
using NMVIEWCHANGE = TNMViewChange;

} // namespace velmora
