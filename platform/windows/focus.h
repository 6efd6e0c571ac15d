// The keyboard focus, the active (foreground) window and the mouse capture.
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

// Moves the focus: WM_KILLFOCUS to the window losing it (wParam the new one),
// then WM_SETFOCUS to the new one (wParam the old one). A window in another
// top-level window activates that one first. Answers the window that had the
// focus; null, and no change, for an invalid or disabled window. When the
// WM_KILLFOCUS handler moves the focus elsewhere or raises, that stands.
HWND SetFocus(HWND hWnd);
HWND GetFocus();

// Activates a top-level window (a child's top-level window):
// WM_NCACTIVATE and WM_ACTIVATE(WA_INACTIVE) to the window losing activation,
// WM_ACTIVATEAPP when the application itself changes state, WM_NCACTIVATE and
// WM_ACTIVATE(WA_ACTIVE) to the new one, whose default takes the focus.
// Answers the previously active window.
HWND SetActiveWindow(HWND hWnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hWnd);

// All mouse input goes to the capturing window. A change sends
// WM_CAPTURECHANGED (lParam the new capture) to the window losing it.
HWND SetCapture(HWND hWnd);
BOOL ReleaseCapture();
HWND GetCapture();

} // namespace velmora
