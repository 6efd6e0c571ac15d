// The "SysMonthCal32" window class: the platform's month-calendar control.
// Its procedure holds the selected day (or, with MCS_MULTISELECT, a range
// of at most the maximum selection count), the range limits, today, the
// first day of the week (the locale's until set), the six colour slots, the
// bold days the parent gives, and the month, year, decade and century views.
// As many months show as the window's size holds (MCM_GETMINREQRECT gives
// the size of one, from the font).
//
// Notifications go to the parent as WM_NOTIFY (commctrl.h): MCN_SELCHANGE
// whenever the user changes the selection (clicks, drags, keys, and the
// previous and next buttons, which take the selection along unless
// MCS_NOSELCHANGEONNAV), MCN_SELECT when a click or drag ends,
// MCN_GETDAYSTATE (with MCS_DAYSTATE) for every month whose days show
// whenever those months change, and MCN_VIEWCHANGE. Messages that set the
// selection notify nothing.
#pragma once

#include "platform/windowclasses/commctrl.h"

namespace velmora {

LRESULT MonthCalWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The window that hears a calendar's notifications in place of its parent
// (a drop-down calendar over the desktop reports to the control that
// dropped it down). Null: the parent again.
void SetMonthCalOwner(HWND Calendar, HWND Owner);
// Whether a click on the calendar takes the focus (it does unless told
// otherwise); a drop-down calendar leaves the focus with its control and
// its window is not activated by the mouse (MA_NOACTIVATE).
void SetMonthCalTakesFocus(HWND Calendar, bool TakesFocus);

// Forgets the state of every month-calendar window (the tests' reset drops
// windows without destroying them).
void ResetMonthCalWindows();

} // namespace velmora
