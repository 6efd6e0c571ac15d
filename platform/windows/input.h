// Raw input as a presenter, or the tests' input helpers, deliver it. Input
// waits in the input queue and becomes a window message when the message
// loop takes it: the hooks see it first and may swallow it, then it goes to
// the focused window (keys; the active window as WM_SYS... when nothing has
// the focus) or to the window that captured the mouse, else the window under
// the cursor (mouse; client or non-client message by WM_NCHITTEST).
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

// A key goes down or up. GetAsyncKeyState follows at once; GetKeyState when
// the message is taken from the queue.
void QueueKeyInput(Word vk, bool down);
// A character that no key of the layout types (VK_PACKET down and up);
// TranslateMessage makes it WM_CHAR.
void QueueCharInput(Char ch);
// A mouse event at a screen point: WM_MOUSEMOVE, WM_LBUTTONDOWN/UP,
// WM_RBUTTONDOWN/UP, WM_MBUTTONDOWN/UP, WM_MOUSEWHEEL or WM_MOUSEHWHEEL (with
// the delta). The cursor moves there at once. Other messages raise
// EArgumentException.
void QueueMouseInput(UINT msg, TPoint screen, SmallInt wheelDelta = 0);

} // namespace velmora
