// Window geometry: window and client rectangles, moving, sizing and z-order
// (SetWindowPos), showing and hiding, enabling, coordinate mapping, window
// regions and finding the window at a point.
//
// A child's window rectangle lives in its parent's client coordinates, a
// top-level window's in screen coordinates. The client area is the window
// minus its non-client parts (borders and edges from the styles, caption,
// scroll bars); a window procedure may answer WM_NCCALCSIZE itself.
//
// A top-level window is never larger than the maximum tracking size its
// WM_GETMINMAXINFO answers (by default SM_CXMAXTRACK x SM_CYMAXTRACK), when
// it is made and whenever it is sized; a negative size is taken as 0. Child
// windows keep the size they are given.
#pragma once

#include "platform/graphics/region.h"
#include "platform/windows/window.h"

namespace velmora {

BOOL GetWindowRect(HWND hWnd, TRect& rect);  // screen coordinates
BOOL GetClientRect(HWND hWnd, TRect& rect);  // (0, 0, width, height)

BOOL ClientToScreen(HWND hWnd, TPoint& point);
BOOL ScreenToClient(HWND hWnd, TPoint& point);
// Maps points from one window's client coordinates to another's (null: the
// screen). Answers the horizontal offset in the low word and the vertical
// offset in the high word.
Integer MapWindowPoints(HWND hWndFrom, HWND hWndTo, TPoint* points, UINT count);
Integer MapWindowRect(HWND hWndFrom, HWND hWndTo, TRect& rect);

// ---- SetWindowPos
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_FRAMECHANGED = 0x0020;
inline constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
inline constexpr UINT SWP_NOCOPYBITS = 0x0100;
inline constexpr UINT SWP_NOOWNERZORDER = 0x0200;
inline constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
inline constexpr UINT SWP_NOSENDCHANGING = 0x0400;
inline constexpr UINT SWP_DEFERERASE = 0x2000;
inline constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;

inline const HWND HWND_TOP = reinterpret_cast<HWND>(0);
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

// Moves, sizes, re-stacks, shows or hides a window: WM_WINDOWPOSCHANGING
// (the handler may change the position), then the change, the repainting of
// what it exposed, and WM_WINDOWPOSCHANGED (whose default sends WM_SIZE and
// WM_MOVE for what actually changed). Without SWP_NOACTIVATE a top-level
// window is activated.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags);
BOOL MoveWindow(HWND hWnd, Integer x, Integer y, Integer width, Integer height, BOOL repaint);
BOOL BringWindowToTop(HWND hWnd);

// ---- ShowWindow
inline constexpr Integer SW_HIDE = 0;
inline constexpr Integer SW_SHOWNORMAL = 1;
inline constexpr Integer SW_NORMAL = 1;
inline constexpr Integer SW_SHOWMINIMIZED = 2;
inline constexpr Integer SW_SHOWMAXIMIZED = 3;
inline constexpr Integer SW_MAXIMIZE = 3;
inline constexpr Integer SW_SHOWNOACTIVATE = 4;
inline constexpr Integer SW_SHOW = 5;
inline constexpr Integer SW_MINIMIZE = 6;
inline constexpr Integer SW_SHOWMINNOACTIVE = 7;
inline constexpr Integer SW_SHOWNA = 8;
inline constexpr Integer SW_RESTORE = 9;
inline constexpr Integer SW_SHOWDEFAULT = 10;
inline constexpr Integer SW_FORCEMINIMIZE = 11;

// Answers whether the window was visible before. WM_SHOWWINDOW comes first.
BOOL ShowWindow(HWND hWnd, Integer cmdShow);
// True when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hWnd);
BOOL IsIconic(HWND hWnd);
BOOL IsZoomed(HWND hWnd);

struct TWindowPlacement {
    UINT length = sizeof(TWindowPlacement);
    UINT flags = 0;
    UINT showCmd = 0;
    TPoint ptMinPosition;
    TPoint ptMaxPosition;
    TRect rcNormalPosition;
};
using WINDOWPLACEMENT = TWindowPlacement;
BOOL GetWindowPlacement(HWND hWnd, TWindowPlacement& placement);
BOOL SetWindowPlacement(HWND hWnd, const TWindowPlacement& placement);

// ---- enabled state
// Answers whether the window was disabled before. Disabling sends
// WM_CANCELMODE first and takes the focus away from the window; a change of
// state sends WM_ENABLE.
BOOL EnableWindow(HWND hWnd, BOOL enable);
BOOL IsWindowEnabled(HWND hWnd);

// ---- window regions
// The region is in window coordinates; the window owns it from then on and
// frees it when replaced or when the window is destroyed. Null removes it.
Integer SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL redraw);
// Copies the window's region into `hRgn`; answers the region's kind
// (NULLREGION, SIMPLEREGION, COMPLEXREGION) or ERROR when there is none.
Integer GetWindowRgn(HWND hWnd, HRGN hRgn);

// ---- windows at a point
// The deepest visible window under a screen point, honouring window regions
// and WM_NCHITTEST answering HTTRANSPARENT; a disabled child gives way to its
// parent.
HWND WindowFromPoint(TPoint point);

inline constexpr UINT CWP_ALL = 0x0000;
inline constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
inline constexpr UINT CWP_SKIPDISABLED = 0x0002;
inline constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
// The child of `hWndParent` at a point in its client coordinates; the parent
// itself when no child is there, null when the point is outside the parent.
HWND ChildWindowFromPointEx(HWND hWndParent, TPoint point, UINT flags);
inline HWND ChildWindowFromPoint(HWND hWndParent, TPoint point) {
    return ChildWindowFromPointEx(hWndParent, point, CWP_ALL);
}

} // namespace velmora
