// Painting bookkeeping: each window keeps an update region (client
// coordinates) with an erase flag and a pending frame paint. WM_PAINT comes
// from the queue while the region is not empty; BeginPaint sends
// WM_NCPAINT and WM_ERASEBKGND as needed, answers the region's bounds and
// validates it.
//
// Invalidating a hidden window does nothing. Invalidating a window without
// WS_CLIPCHILDREN invalidates the same area of its visible children.
#pragma once

#include "platform/graphics/surface.h"
#include "platform/windows/messages.h"

namespace velmora {

// rect null: the whole client area. Answers false for an invalid window.
BOOL InvalidateRect(HWND hWnd, const TRect* rect, BOOL erase);
BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL erase);
BOOL ValidateRect(HWND hWnd, const TRect* rect);
BOOL ValidateRgn(HWND hWnd, HRGN hRgn);
// The bounds of the update region (empty rect when there is none); with
// erase, a pending erase sends WM_ERASEBKGND now. True when not empty.
BOOL GetUpdateRect(HWND hWnd, TRect* rect, BOOL erase);
// Copies the update region into hRgn; answers its kind, ERROR for an invalid window.
Integer GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL erase);
// Sends WM_PAINT now when the update region is not empty (this window only).
BOOL UpdateWindow(HWND hWnd);

inline constexpr UINT RDW_INVALIDATE = 0x0001;
inline constexpr UINT RDW_INTERNALPAINT = 0x0002;
inline constexpr UINT RDW_ERASE = 0x0004;
inline constexpr UINT RDW_VALIDATE = 0x0008;
inline constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
inline constexpr UINT RDW_NOERASE = 0x0020;
inline constexpr UINT RDW_NOCHILDREN = 0x0040;
inline constexpr UINT RDW_ALLCHILDREN = 0x0080;
inline constexpr UINT RDW_UPDATENOW = 0x0100;
inline constexpr UINT RDW_ERASENOW = 0x0200;
inline constexpr UINT RDW_FRAME = 0x0400;
inline constexpr UINT RDW_NOFRAME = 0x0800;
// rect (client coordinates) or region, or both null for the whole window.
BOOL RedrawWindow(HWND hWnd, const TRect* rect, HRGN hRgn, UINT flags);

struct TPaintStruct {
    HDC hdc = nullptr;
    BOOL fErase = FALSE; // true when WM_ERASEBKGND did not erase: the painter must
    TRect rcPaint;
    BOOL fRestore = FALSE;
    BOOL fIncUpdate = FALSE;
};
using PAINTSTRUCT = TPaintStruct;

// Hides the caret of this window, sends WM_NCPAINT and WM_ERASEBKGND when
// pending, validates the update region and answers a device context clipped
// to it. EndPaint releases it and shows the caret again.
HDC BeginPaint(HWND hWnd, TPaintStruct& ps);
BOOL EndPaint(HWND hWnd, const TPaintStruct& ps);

// GetDC (the client area), GetWindowDC (the whole window) and ReleaseDC are
// the graphics layer's (platform/graphics/dc.h); they reach windows through
// this layer. WindowFromDC answers the window of such a DC or a paint DC.
HWND WindowFromDC(HDC dc);

// The pixels of a top-level window (or the desktop): what its windows have
// painted, for presenters and snapshots. Null for other windows.
TSurface* GetWindowSurface(HWND topLevel);

// The presenter's listener: when a device context on a window is released,
// it is told the part of the top-level window's surface (window
// coordinates) the context could draw on, so that part goes to the screen.
using TSurfaceDrawnListener = std::function<void(HWND topLevel, const TRect& area)>;
void SetSurfaceDrawnListener(TSurfaceDrawnListener listener);

} // namespace velmora
