// Scroll bars: the standard bars of a window (WS_HSCROLL, WS_VSCROLL) and
// scroll-bar controls (SB_CTL), their range, page and position, and scrolling
// a window's contents.
//
// Setting a range or page on a window's own bar shows the bar when there is
// something to scroll and hides it otherwise (SIF_DISABLENOSCROLL disables it
// instead). A press on a window bar's arrows or page areas sends one
// WM_VSCROLL/WM_HSCROLL with SB_LINE... or SB_PAGE... and SB_ENDSCROLL on
// release (no auto-repeat); dragging the thumb sends SB_THUMBTRACK per move,
// then SB_THUMBPOSITION and SB_ENDSCROLL.
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

inline constexpr Integer SB_HORZ = 0;
inline constexpr Integer SB_VERT = 1;
inline constexpr Integer SB_CTL = 2;
inline constexpr Integer SB_BOTH = 3;

inline constexpr Word SB_LINEUP = 0;
inline constexpr Word SB_LINELEFT = 0;
inline constexpr Word SB_LINEDOWN = 1;
inline constexpr Word SB_LINERIGHT = 1;
inline constexpr Word SB_PAGEUP = 2;
inline constexpr Word SB_PAGELEFT = 2;
inline constexpr Word SB_PAGEDOWN = 3;
inline constexpr Word SB_PAGERIGHT = 3;
inline constexpr Word SB_THUMBPOSITION = 4;
inline constexpr Word SB_THUMBTRACK = 5;
inline constexpr Word SB_TOP = 6;
inline constexpr Word SB_LEFT = 6;
inline constexpr Word SB_BOTTOM = 7;
inline constexpr Word SB_RIGHT = 7;
inline constexpr Word SB_ENDSCROLL = 8;

inline constexpr UINT SIF_RANGE = 0x0001;
inline constexpr UINT SIF_PAGE = 0x0002;
inline constexpr UINT SIF_POS = 0x0004;
inline constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
inline constexpr UINT SIF_TRACKPOS = 0x0010;
inline constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

inline constexpr UINT ESB_ENABLE_BOTH = 0x0000;
inline constexpr UINT ESB_DISABLE_BOTH = 0x0003;
inline constexpr UINT ESB_DISABLE_LEFT = 0x0001;
inline constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
inline constexpr UINT ESB_DISABLE_UP = 0x0001;
inline constexpr UINT ESB_DISABLE_DOWN = 0x0002;
inline constexpr UINT ESB_DISABLE_LTUP = ESB_DISABLE_LEFT;
inline constexpr UINT ESB_DISABLE_RTDN = ESB_DISABLE_RIGHT;

struct TScrollInfo {
    UINT cbSize = sizeof(TScrollInfo);
    UINT fMask = 0;
    Integer nMin = 0;
    Integer nMax = 0;
    UINT nPage = 0;
    Integer nPos = 0;
    Integer nTrackPos = 0;
};
using SCROLLINFO = TScrollInfo;

// The page is kept within the range and the position within
// nMin..nMax - max(nPage - 1, 0). Answers the new position (0 for an invalid window).
Integer SetScrollInfo(HWND hWnd, Integer bar, const TScrollInfo& info, BOOL redraw);
// SIF_TRACKPOS answers the thumb's position while it is dragged, else the position.
BOOL GetScrollInfo(HWND hWnd, Integer bar, TScrollInfo& info);
Integer SetScrollPos(HWND hWnd, Integer bar, Integer pos, BOOL redraw); // answers the old position
Integer GetScrollPos(HWND hWnd, Integer bar);
BOOL SetScrollRange(HWND hWnd, Integer bar, Integer minPos, Integer maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hWnd, Integer bar, Integer& minPos, Integer& maxPos);
BOOL ShowScrollBar(HWND hWnd, Integer bar, BOOL show);
// Answers false when the arrows already are in the asked state.
BOOL EnableScrollBar(HWND hWnd, UINT bar, UINT arrows);

inline constexpr LONG OBJID_HSCROLL = LONG(0xFFFFFFFA);
inline constexpr LONG OBJID_VSCROLL = LONG(0xFFFFFFFB);
inline constexpr LONG OBJID_CLIENT = LONG(0xFFFFFFFC);
inline constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001;
inline constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
inline constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;
inline constexpr DWORD STATE_SYSTEM_OFFSCREEN = 0x00010000;

struct TScrollBarInfo {
    DWORD cbSize = sizeof(TScrollBarInfo);
    TRect rcScrollBar;           // screen coordinates
    Integer dxyLineButton = 0;   // arrow button length
    Integer xyThumbTop = 0;      // from the bar's start; both 0 when there is no thumb
    Integer xyThumbBottom = 0;
    Integer reserved = 0;
    // the bar, the first arrow, the first page area, the thumb, the second
    // page area, the second arrow
    DWORD rgstate[6] = {0, 0, 0, 0, 0, 0};
};
using SCROLLBARINFO = TScrollBarInfo;

// OBJID_VSCROLL / OBJID_HSCROLL: a window's own bars; OBJID_CLIENT: a
// scroll-bar control (vertical with SBS_VERT).
BOOL GetScrollBarInfo(HWND hWnd, LONG idObject, TScrollBarInfo& info);

inline constexpr UINT SW_SCROLLCHILDREN = 0x0001;
inline constexpr UINT SW_INVALIDATE = 0x0002;
inline constexpr UINT SW_ERASE = 0x0004;
inline constexpr UINT SW_SMOOTHSCROLL = 0x0010;

// Scrolls the client area (or prcScroll of it) by (dx, dy) within prcClip:
// the update region inside moves along, the uncovered area is answered in
// hrgnUpdate / prcUpdate and invalidated with SW_INVALIDATE;
// SW_SCROLLCHILDREN moves the children. Answers the uncovered area's kind.
Integer ScrollWindowEx(HWND hWnd, Integer dx, Integer dy, const TRect* prcScroll, const TRect* prcClip,
                       HRGN hrgnUpdate, TRect* prcUpdate, UINT flags);
// ScrollWindowEx with SW_INVALIDATE | SW_ERASE, and SW_SCROLLCHILDREN when rect is null.
BOOL ScrollWindow(HWND hWnd, Integer dx, Integer dy, const TRect* rect, const TRect* clipRect);

} // namespace velmora
