// The non-client area of the standard control windows (edit, list box) and
// of the windowed controls with a frame of their own (panel, scroll box):
// the border, as the sunken client edge, a flat frame or the active style's
// edit border, and the window's own scroll bars, each in the current look.
#pragma once

#include "platform/windows/window.h"

namespace velmora {

// Paints the border and the visible scroll bars of Wnd; Focused picks the
// styled border's focused look. Without StyledBorder the border keeps the
// classic look whatever the style (a control that keeps its own border).
void PaintControlNonClient(HWND Wnd, Boolean Focused, Boolean StyledBorder = true);

} // namespace velmora
