// Where windows meet device contexts. Every top-level window has a surface
// (made when first drawn on, remade at its new size when it was resized,
// keeping the pixels that still fit); a window's device context draws on its
// part of its top-level window's surface, clipped to what its ancestors let
// show. The graphics layer's GetDC/GetWindowDC/ReleaseDC reach this through
// the window-DC provider installed here.
#pragma once

#include "platform/graphics/surface.h"
#include "platform/rtl/handles.h"

namespace velmora::wnd_detail {

// A DC on the client area (whole false) or the whole window, its drawing
// further limited to `clip` (DC coordinates) when given. Null for an invalid window.
HDC AcquireWindowDC(HWND h, bool whole, const TRect* clip);
// False when dc is not a live window DC.
bool ReleaseWindowDC(HDC dc);
HWND WindowOfDC(HDC dc);
// The surface of a top-level window (or the desktop), made on first use.
TSurface* SurfaceOf(HWND topLevel);
void DCWindowDestroyed(HWND h);
void ResetDCs();

} // namespace velmora::wnd_detail
