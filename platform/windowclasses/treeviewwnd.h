// The "SysTreeView32" window class: the platform's tree-view control. Its
// procedure holds the items and their hierarchy (typed HTREEITEM handles
// that are checked on every use, so a stale handle is answered with failure),
// expansion, the caret and drop-highlight, scrolling, keyboard and mouse
// input, label editing in an "EDIT" child, and the painting of the rows in
// the active look, with NM_CUSTOMDRAW to the parent around each item.
//
// Notifications go to the parent as WM_NOTIFY (commctrl.h): TVN_SELCHANGING /
// TVN_SELCHANGED, TVN_ITEMEXPANDING / TVN_ITEMEXPANDED, TVN_DELETEITEM (for
// every item that goes, the window's own destruction included),
// TVN_GETDISPINFO for call-back texts, images and children, TVN_SETDISPINFO,
// TVN_BEGINLABELEDIT / TVN_ENDLABELEDIT, TVN_BEGINDRAG / TVN_BEGINRDRAG,
// TVN_KEYDOWN, NM_CLICK, NM_DBLCLK, NM_RCLICK, NM_RETURN, NM_SETFOCUS,
// NM_KILLFOCUS and NM_CUSTOMDRAW. A handler may delete items or destroy the
// window; the procedure checks what is left after every notification.
//
// TVM_EXPAND tells the parent only while the item has not been expanded
// once (TVIS_EXPANDEDONCE); TVE_COLLAPSERESET clears that flag with the
// children. Expansion by the user always tells the parent.
#pragma once

#include "platform/windowclasses/commctrl.h"

namespace velmora {

LRESULT TreeViewWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Forgets the state of every tree-view window (the tests' reset drops
// windows without destroying them).
void ResetTreeViewWindows();

} // namespace velmora
