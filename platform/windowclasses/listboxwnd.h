// The "LISTBOX" window class: the platform's list box. Its procedure holds
// the rows (text and data, sorted with LBS_SORT), single, multiple
// (LBS_MULTIPLESEL) and extended (LBS_EXTENDEDSEL) selection, the caret row,
// scrolling, keyboard and mouse, the LB_ messages and the painting of rows:
// its own for standard lists, WM_DRAWITEM (and WM_MEASUREITEM for the row
// heights) to the parent for owner-drawn ones.
//
// Notifications go to the parent as WM_COMMAND: LBN_SELCHANGE and LBN_DBLCLK
// with LBS_NOTIFY, after the user changed the selection (messages that set
// it notify nothing), LBN_SETFOCUS and LBN_KILLFOCUS. Colours come from the
// parent's answer to WM_CTLCOLORLISTBOX, else from the active style.
#pragma once

#include "platform/windows/window.h"

namespace velmora {

LRESULT ListBoxWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The window that hears a list's notifications and draws its owner-drawn
// rows in place of its parent (a combo box's drop-down list, a popup whose
// parent is the form, reports to the combo). Null: the parent again.
void SetListBoxOwner(HWND List, HWND Owner);

// Forgets the state of every list box window (the tests' reset drops
// windows without destroying them).
void ResetListBoxWindows();

} // namespace velmora
