/*
 * Turns mouse, keyboard and focus messages of a button window into check changes, redraws and
 * notifications to the parent. The state is packed into one window property: a handler takes a
 * copy with ReadState, changes it and puts it back with WriteState, so a copy held across a call
 * that sends messages may be out of date. A press sets Tracking, shows through SetPushed and ends
 * in Click, which changes the check first and tells the parent last. Check changes are sent as
 * BM_SETCHECK to the window itself, so a control that subclasses it sees them. Painting goes to
 * the parent for owner-drawn buttons and to PaintButtonWindow for the others.
 */
#include "platform/windowclasses/buttonwindow.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// The state lives in two window properties, so it goes with the window.
constexpr Char StateProp[] = u"VelmoraButtonState";
// Holds the font handle that WM_SETFONT brought. Nothing here deletes it, so it must outlive its
// use by the window.
constexpr Char FontProp[] = u"VelmoraButtonFont";

// The check state takes two bits: neither set is unchecked, and bitMixed outranks bitChecked when
// read back.
enum : THandle {
    bitChecked = 0x1,
    bitMixed = 0x2,
    bitPushed = 0x4,
    bitFocused = 0x8,
    bitTracking = 0x10,
    bitSpace = 0x20,
    bitDontClick = 0x40,
    bitIsButton = 0x80, // set from creation: tells button windows from their siblings
};

// A window without the property reads as 0, which gives an unchecked, idle state instead of an
// error.
TButtonWindowState ReadState(HWND h) {
    const THandle bits = GetProp(h, StateProp);
    TButtonWindowState s;
    s.Check = (bits & bitMixed) ? BST_INDETERMINATE : (bits & bitChecked) ? BST_CHECKED : BST_UNCHECKED;
    s.Pushed = bits & bitPushed;
    s.Focused = bits & bitFocused;
    s.Tracking = bits & bitTracking;
    s.SpaceDown = bits & bitSpace;
    s.DontClick = bits & bitDontClick;
    return s;
}

// Writes the whole state at once, so changes made by others since the caller's ReadState are
// overwritten. bitIsButton always goes in, which keeps the value nonzero even for an idle button:
// checked and focused gives 0x80 + 0x1 + 0x8 = 0x89.
void WriteState(HWND h, const TButtonWindowState& s) {
    THandle bits = bitIsButton;
    if (s.Check == BST_CHECKED) bits |= bitChecked;
    if (s.Check == BST_INDETERMINATE) bits |= bitMixed;
    if (s.Pushed) bits |= bitPushed;
    if (s.Focused) bits |= bitFocused;
    if (s.Tracking) bits |= bitTracking;
    if (s.SpaceDown) bits |= bitSpace;
    if (s.DontClick) bits |= bitDontClick;
    SetProp(h, StateProp, bits);
}

bool IsButtonWindow(HWND h) { return (GetProp(h, StateProp) & bitIsButton) != 0; }

// The type is a number in the low style bits and not a set of flags, so it is compared with ==. It
// is read from the style on each call, so a BM_SETSTYLE takes effect with the next message.
DWORD Kind(HWND h) { return DWORD(GetWindowLong(h, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckKind(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}
bool IsRadioKind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool IsThreeState(DWORD kind) { return kind == BS_3STATE || kind == BS_AUTO3STATE; }

// No erase is asked for, because painting fills the whole client area itself.
void Redraw(HWND h) { InvalidateRect(h, nullptr, FALSE); }

// The parent's handler runs before this returns and may destroy the button, so callers do nothing
// more with the window afterwards.
void Notify(HWND h, Word code) {
    HWND parent = GetParent(h);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(Word(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Works on its own fresh copy of the state, so a caller must write its own changes before calling.
// The early return keeps a mouse moving inside the button from redrawing it on each message.
void SetPushed(HWND h, bool pushed) {
    TButtonWindowState s = ReadState(h);
    if (s.Pushed == pushed) return;
    s.Pushed = pushed;
    WriteState(h, s);
    Redraw(h);
}

// The automatic radio buttons of a group: from the nearest WS_GROUP sibling
// at or before the button to the next one after it.
void UncheckGroup(HWND h) {
    HWND parent = GetParent(h);
    if (!parent) return;
    HWND first = h;
    // Without a WS_GROUP sibling the walk ends at the parent's first child. For A (WS_GROUP), B,
    // C, D (WS_GROUP) and a click on C it goes C, B, A and stops; the loop below then clears A and
    // B and ends at D.
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDPREV)) {
        first = w;
        if (GetWindowLong(w, GWL_STYLE) & WS_GROUP) break;
    }
    for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
        // The first window normally carries WS_GROUP itself, so only a later one ends the group.
        if (w != first && (GetWindowLong(w, GWL_STYLE) & WS_GROUP)) break;
        // IsButtonWindow comes before Kind because the same low style bits mean something else in
        // other window classes.
        if (w != h && IsButtonWindow(w) && Kind(w) == BS_AUTORADIOBUTTON && SendMessage(w, BM_GETCHECK, 0, 0))
            SendMessage(w, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// The check changes before the parent is told, so a BN_CLICKED handler that asks for BM_GETCHECK
// gets the new value.
void Click(HWND h, Word code) {
    const DWORD kind = Kind(h);
    const TButtonWindowState s = ReadState(h);
    // DontClick holds back only radio buttons, and it does so before the group is touched.
    if (s.DontClick && code == BN_CLICKED && IsRadioKind(kind)) return;
    switch (kind) {
    case BS_AUTOCHECKBOX:
        SendMessage(h, BM_SETCHECK, s.Check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        SendMessage(h, BM_SETCHECK, s.Check == BST_UNCHECKED ? BST_CHECKED
                                    : s.Check == BST_CHECKED ? BST_INDETERMINATE
                                                             : BST_UNCHECKED,
                    0);
        break;
    case BS_AUTORADIOBUTTON:
        UncheckGroup(h);
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
        break;
    default: break;
    }
    // A handler reached through BM_SETCHECK may have destroyed the window.
    if (IsWindow(h)) Notify(h, code);
}

// Ends a press of either kind. The flags are cleared and written before Click runs, so a handler
// that moves the focus or opens a dialog finds no press in progress. A click needs the button to
// have been shown pushed at the end. The capture is left alone: WM_KILLFOCUS releases it before
// calling.
void EndTracking(HWND h, bool click) {
    TButtonWindowState s = ReadState(h);
    const bool wasPushed = s.Pushed;
    s.Tracking = false;
    s.SpaceDown = false;
    s.Pushed = false;
    WriteState(h, s);
    if (wasPushed) Redraw(h);
    if (click && wasPushed) Click(h, BN_CLICKED);
}

// The parent draws during the SendMessage; the structure is on the stack and is gone once this
// returns.
void PaintOwnerDrawn(HWND h, HDC dc) {
    const TButtonWindowState s = ReadState(h);
    TDrawItemStruct dis;
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = UINT(GetDlgCtrlID(h));
    dis.itemAction = ODA_DRAWENTIRE;
    if (s.Pushed) dis.itemState |= ODS_SELECTED;
    if (s.Focused) dis.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled(h)) dis.itemState |= ODS_DISABLED;
    dis.hwndItem = h;
    dis.hDC = dc;
    GetClientRect(h, dis.rcItem);
    if (HWND parent = GetParent(h))
        SendMessage(parent, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
}

void PaintStandard(HWND h, HDC dc) {
    const DWORD kind = Kind(h);
    HFONT font = reinterpret_cast<HFONT>(GetProp(h, FontProp));
    if (!font) font = FromGdiObj<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HBRUSH brush = nullptr;
    COLORREF text = GetSysColor(COLOR_BTNTEXT);
    if (HWND parent = GetParent(h)) {
        const COLORREF textBefore = GetTextColor(dc);
        // The choice goes by the type alone, so a check box with BS_PUSHLIKE still asks with
        // WM_CTLCOLORSTATIC.
        const UINT msg = (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_PUSHBOX)
                             ? WM_CTLCOLORBTN
                             : WM_CTLCOLORSTATIC;
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
        // The parent sets its text colour on the DC while answering. It counts only together with
        // a brush, and the DC gets its earlier colour back either way.
        if (brush) text = GetTextColor(dc);
        SetTextColor(dc, textBefore);
    }
    if (!brush) brush = GetSysColorBrush(COLOR_BTNFACE);
    PaintButtonWindow(h, dc, ReadState(h), font, brush, text);
}

} // namespace

TButtonWindowState GetButtonWindowState(HWND hWnd) { return ReadState(hWnd); }

LRESULT ButtonWindowProc(HWND h, UINT Msg, WPARAM wParam, LPARAM lParam) {
    const DWORD kind = Kind(h);
    switch (Msg) {
    case BM_GETCHECK:
        return (IsCheckKind(kind) || IsRadioKind(kind)) ? LRESULT(ReadState(h).Check) : 0;
    case BM_SETCHECK: {
        if (!IsCheckKind(kind) && !IsRadioKind(kind)) return 0;
        WPARAM check = wParam & (BST_CHECKED | BST_INDETERMINATE);
        // A two-state button cannot take the mixed value alone: 2 becomes 1 here.
        if (check == BST_INDETERMINATE && !IsThreeState(kind)) check = BST_CHECKED;
        if (check == (BST_CHECKED | BST_INDETERMINATE)) check = BST_INDETERMINATE;
        TButtonWindowState s = ReadState(h);
        if (s.Check != check) {
            s.Check = check;
            WriteState(h, s);
            Redraw(h);
        }
        // Radio buttons are tab stops while checked, as the dialog manager
        // keeps them.
        if (IsRadioKind(kind)) {
            const LONG style = GetWindowLong(h, GWL_STYLE);
            // Runs even when the check did not change, so a tab stop that has drifted from the
            // check is corrected.
            const LONG wanted = check ? (style | LONG(WS_TABSTOP)) : (style & ~LONG(WS_TABSTOP));
            if (wanted != style) SetWindowLong(h, GWL_STYLE, wanted);
        }
        return 0;
    }
    case BM_GETSTATE: {
        const TButtonWindowState s = ReadState(h);
        LRESULT r = (IsCheckKind(kind) || IsRadioKind(kind)) ? LRESULT(s.Check) : 0;
        if (s.Pushed) r |= BST_PUSHED;
        if (s.Focused) r |= BST_FOCUS;
        return r;
    }
    // Changes the look only: no press begins and nothing is clicked.
    case BM_SETSTATE:
        SetPushed(h, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLong(h, GWL_STYLE);
        // Only the low 16 bits, where the BS_ styles are, are replaced; the WS_ bits stay. Style
        // 0x50010000 with wParam 1 becomes 0x50010001.
        SetWindowLong(h, GWL_STYLE, LONG((DWORD(style) & ~0xFFFFu) | (DWORD(wParam) & 0xFFFFu)));
        if (LOWORD(lParam)) Redraw(h);
        return 0;
    }
    case BM_SETDONTCLICK: {
        TButtonWindowState s = ReadState(h);
        s.DontClick = wParam != 0;
        WriteState(h, s);
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(h)) return 0;
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(h, WM_LBUTTONUP, 0, 0);
        return 0;
    case WM_GETDLGCODE:
        switch (kind) {
        case BS_PUSHBUTTON:
        case BS_PUSHBOX: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX: return DLGC_STATIC;
        default: return DLGC_BUTTON;
        }
    case WM_LBUTTONDBLCLK:
        // The other kinds fall through, so the second press of a quick pair counts as an ordinary
        // press and a check box toggles twice.
        if (kind == BS_OWNERDRAW || IsRadioKind(kind) || (GetWindowLong(h, GWL_STYLE) & BS_NOTIFY)) {
            Notify(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN: {
        if (kind == BS_GROUPBOX) return 0;
        // The focus moves before the state is read, because WM_SETFOCUS writes Focused and an
        // earlier copy would wipe it out. Its handlers may also destroy the window, hence the test
        // below.
        if (GetFocus() != h) SetFocus(h);
        if (!IsWindow(h)) return 0;
        // With the capture, moves and the release arrive here even when the cursor has left the
        // button.
        SetCapture(h);
        TButtonWindowState s = ReadState(h);
        s.Tracking = true;
        WriteState(h, s);
        SetPushed(h, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        // A press by Space takes no capture, so mouse moves leave it as it is.
        if (ReadState(h).Tracking && GetCapture() == h) {
            TRect r;
            GetClientRect(h, r);
            SetPushed(h, r.Contains(TPoint{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        }
        return 0;
    case WM_LBUTTONUP: {
        TButtonWindowState s = ReadState(h);
        // Ignores a release whose press began elsewhere, and one that comes while Space holds the
        // button down.
        if (!s.Tracking || s.SpaceDown) return 0;
        const bool inside = s.Pushed;
        s.Tracking = false;
        s.Pushed = false;
        // Written before ReleaseCapture, which sends WM_CAPTURECHANGED: that handler must find the
        // press already over, or it would treat it as cancelled.
        WriteState(h, s);
        if (GetCapture() == h) ReleaseCapture();
        if (inside) {
            Redraw(h);
            Click(h, BN_CLICKED);
        }
        return 0;
    }
    case WM_CAPTURECHANGED: {
        const TButtonWindowState s = ReadState(h);
        // Losing the capture to another window cancels the press without a click.
        if (s.Tracking && !s.SpaceDown && s.Pushed) EndTracking(h, false);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && kind != BS_GROUPBOX && !(lParam & KF_REPEAT)) {
            TButtonWindowState s = ReadState(h);
            // A held key sends further WM_KEYDOWN messages; Tracking keeps them from starting the
            // press again.
            if (!s.Tracking) {
                s.Tracking = true;
                s.SpaceDown = true;
                WriteState(h, s);
                SetPushed(h, true);
            }
            return 0;
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE && ReadState(h).SpaceDown) {
            EndTracking(h, true);
            return 0;
        }
        break;
    case WM_SETFOCUS: {
        TButtonWindowState s = ReadState(h);
        s.Focused = true;
        WriteState(h, s);
        Redraw(h);
        // GetKeyState is negative while the key is down. With the mouse button down the click is
        // left to the release.
        if (IsRadioKind(kind) && s.Check == BST_UNCHECKED && GetKeyState(VK_LBUTTON) >= 0) Click(h, BN_CLICKED);
        return 0;
    }
    case WM_KILLFOCUS: {
        TButtonWindowState s = ReadState(h);
        const bool tracking = s.Tracking;
        s.Focused = false;
        // Written before ReleaseCapture and EndTracking, which read the state afresh. Ending the
        // press here also covers Space, whose key-up will go to another window.
        WriteState(h, s);
        Redraw(h);
        if (tracking) {
            if (GetCapture() == h) ReleaseCapture();
            EndTracking(h, false);
        }
        return 0;
    }
    case WM_ENABLE:
        Redraw(h);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the text first, so the repaint reads the new caption.
        const LRESULT r = DefWindowProc(h, Msg, wParam, lParam);
        Redraw(h);
        return r;
    }
    case WM_SETFONT:
        SetProp(h, FontProp, reinterpret_cast<THandle>(wParam));
        if (LOWORD(lParam)) Redraw(h);
        return 0;
    case WM_GETFONT:
        return LRESULT(GetProp(h, FontProp));
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole client area
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        TPaintStruct ps;
        // A DC in wParam belongs to the sender, so BeginPaint is skipped and, by the same test
        // below, EndPaint too.
        HDC dc = Msg == WM_PAINT && wParam == 0 ? BeginPaint(h, ps) : reinterpret_cast<HDC>(wParam);
        if (kind == BS_OWNERDRAW)
            PaintOwnerDrawn(h, dc);
        else
            PaintStandard(h, dc);
        if (Msg == WM_PAINT && wParam == 0) EndPaint(h, ps);
        return 0;
    }
    case WM_NCCREATE:
    case WM_CREATE:
        // Whichever message comes first writes the initial state. The other finds bitIsButton set
        // and keeps what changed in between.
        if (!IsButtonWindow(h)) WriteState(h, TButtonWindowState{});
        break;
    case WM_NCDESTROY:
        RemoveProp(h, StateProp);
        RemoveProp(h, FontProp);
        break;
    default: break;
    }
    return DefWindowProc(h, Msg, wParam, lParam);
}

namespace {
// Button windows of every control and program take this behaviour.
const bool gButtonClass = [] {
    // Runs while the program's static objects are initialised; the constant exists only to make
    // the call happen.
    SetSystemClassProc(u"BUTTON", WndProcPointer(&ButtonWindowProc));
    return true;
}();
} // namespace

} // namespace velmora
