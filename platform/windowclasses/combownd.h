// The "COMBOBOX" window class: the platform's combo box. A selection field
// (with an "EDIT" child for CBS_DROPDOWN and CBS_SIMPLE) and a button; the
// rows live in a list window ("LISTBOX", a popup owned by the combo) that
// drops down below the field (above it near the bottom of the work area).
// While the list is down the combo holds the mouse capture: a click on a row
// chooses it, a click elsewhere closes the list without a change.
//
// Keys: F4, Alt+Down and Alt+Up open and close the list; Up, Down, Page Up,
// Page Down, Home and End move the selection (while the list is down, its
// highlight, which Enter or F4 accepts and Escape drops); a character selects
// the next row that begins with it (CBS_DROPDOWNLIST).
//
// Notifications go to the parent as WM_COMMAND: CBN_SELCHANGE when the user
// changed the selection, CBN_EDITCHANGE and CBN_EDITUPDATE from the edit
// field, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDOK, CBN_SELENDCANCEL,
// CBN_SETFOCUS and CBN_KILLFOCUS. Owner-drawn combos send the parent
// WM_DRAWITEM and WM_MEASUREITEM for the field (item -1 and ODS_COMBOBOXEDIT)
// and for the rows, with the combo as the item's window.
#pragma once

#include "platform/windows/window.h"

namespace velmora {

inline constexpr UINT CBM_FIRST = 0x1700;
inline constexpr UINT CB_SETMINVISIBLE = CBM_FIRST + 1;
inline constexpr UINT CB_GETMINVISIBLE = CBM_FIRST + 2;

inline constexpr DWORD STATE_SYSTEM_PRESSED = 0x00000008;
inline constexpr DWORD STATE_SYSTEM_INVISIBLE = 0x00008000;

struct TComboBoxInfo {
    DWORD cbSize = sizeof(TComboBoxInfo);
    TRect rcItem;   // the selection field, client coordinates
    TRect rcButton; // the drop button, client coordinates
    DWORD stateButton = 0;
    HWND hwndCombo = nullptr;
    HWND hwndItem = nullptr; // the edit field, null for CBS_DROPDOWNLIST
    HWND hwndList = nullptr;
};
using COMBOBOXINFO = TComboBoxInfo;

// Through CB_GETCOMBOBOXINFO.
BOOL GetComboBoxInfo(HWND hwndCombo, TComboBoxInfo* pcbi);

LRESULT ComboBoxWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Forgets the state of every combo box window (the tests' reset drops
// windows without destroying them).
void ResetComboBoxWindows();

} // namespace velmora
