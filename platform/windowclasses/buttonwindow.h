// The system's "BUTTON" window behaviour, which the button controls
// subclass: push buttons, check boxes (two and three states), radio
// buttons, group boxes and owner-drawn buttons (BS_ styles in
// platform/windows/stylebits.h).
//
// - A left press captures the mouse and shows the button pushed while the
//   cursor is inside; the release inside clicks it. Space does the same from
//   the keyboard. A click toggles the automatic kinds (BS_AUTOCHECKBOX,
//   BS_AUTO3STATE cycling unchecked, checked, mixed; BS_AUTORADIOBUTTON
//   checking itself and unchecking the automatic radio buttons of its group)
//   and then tells the parent: WM_COMMAND with BN_CLICKED (BN_DOUBLECLICKED
//   for a double click on a radio or owner-drawn button).
// - A radio button that receives the focus from the keyboard (no mouse
//   button down) clicks itself unless it is checked already.
// - BM_GETCHECK/BM_SETCHECK, BM_GETSTATE/BM_SETSTATE, BM_CLICK, BM_SETSTYLE
//   and WM_GETDLGCODE answer as the platform's.
// - WM_PAINT draws the button in the active look; owner-drawn buttons send
//   WM_DRAWITEM to the parent instead (ODS_SELECTED while pushed, ODS_FOCUS,
//   ODS_DISABLED). WM_SETFONT chooses the font; WM_CTLCOLORBTN (push
//   buttons) or WM_CTLCOLORSTATIC (the others) to the parent chooses the
//   background brush and text colour.
#pragma once

#include "platform/graphics/color.h"
#include "platform/windows/messages.h"

namespace velmora {

// The button window procedure: every message of a button window ends here
// when the control's own handling passes it on.
LRESULT ButtonWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// What a button window keeps (BM_GETSTATE's bits, and more).
struct TButtonWindowState {
    WPARAM Check = BST_UNCHECKED;
    bool Pushed = false;   // drawn pressed
    bool Focused = false;  // has the keyboard focus
    bool Tracking = false; // a press (mouse or space) is in progress
    bool SpaceDown = false;
    bool DontClick = false;
};
TButtonWindowState GetButtonWindowState(HWND hWnd);

// Paints a button window (the non-owner-drawn kinds) on DC in the active
// look: the face, check or radio glyph, group frame and caption, with the
// font and colours given.
void PaintButtonWindow(HWND hWnd, HDC DC, const TButtonWindowState& State, HFONT Font, HBRUSH Background,
                       COLORREF TextColor);

} // namespace velmora
