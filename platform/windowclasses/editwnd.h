// The "EDIT" window class: the platform's edit control. Its procedure holds
// the whole behaviour (text, caret and selection, keys and mouse, clipboard,
// undo, limits, scrolling, painting), so messages a program sends (EM_SETSEL,
// WM_PASTE ...) and the user's input take the same path. The class library's
// edits superclass it.
//
// Notifications go to the parent as WM_COMMAND (EN_CHANGE, EN_UPDATE,
// EN_MAXTEXT, EN_SETFOCUS, EN_KILLFOCUS, EN_HSCROLL, EN_VSCROLL); colours come
// from the parent's answer to WM_CTLCOLOREDIT (WM_CTLCOLORSTATIC while
// read-only or disabled), else from the active style's system colours.
#pragma once

#include "platform/windows/window.h"

namespace velmora {

LRESULT EditWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Forgets the state of every edit window (the tests' reset drops windows
// without destroying them).
void ResetEditWindows();

} // namespace velmora
