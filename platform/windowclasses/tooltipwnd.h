// The "tooltips_class32" window class: a borderless pop-up that shows its
// window text on the info background and lets the mouse through. The
// window that owns it places, sizes and shows it (commctrl.h has the text
// request it makes of its tool's window).
#pragma once

#include "platform/windowclasses/commctrl.h"

namespace velmora {

LRESULT ToolTipWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

} // namespace velmora
