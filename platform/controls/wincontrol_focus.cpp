// TWinControl: focus, tab order and the keyboard.
#include "platform/controls/forms.h"
#include "platform/controls/wincontrol.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"

#include <algorithm>

namespace velmora {

// ---- focus

bool TWinControl::CanFocus() {
    // The walk climbs from this control to the form, and one hidden or disabled control on the way
    // makes the answer false. The form itself is not tested, so its own state does not count here.
    TCustomForm* form = GetParentForm(this);
    if (!form) return false;
    for (TWinControl* c = this; c != form; c = c->FParent)
        if (!c || !(c->FVisible && c->GetEnabled())) return false;
    return true;
}

bool TWinControl::Focused() { return FHandle && GetFocus() == FHandle; }

void TWinControl::SetFocus() {
    // With a form, the form moves the focus. Only a control placed straight in a foreign parent
    // window takes the window focus itself.
    if (TCustomForm* form = GetParentForm(this)) {
        form->FocusControl(this);
    } else if (FParentWindow) {
        ::velmora::SetFocus(GetHandle());
    } else {
        ValidParentForm(this);
    }
}

void TWinControl::RemoveFocus(bool Removing) {
    if (TCustomForm* form = GetParentForm(this)) form->DefocusControl(this, Removing);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::CMEnter(TCMEnter&) { DoEnter(); }

void TWinControl::CMExit(TCMExit&) { DoExit(); }

void TWinControl::CMFocusChanged(TCMFocusChanged& Message) { Broadcast(Message.Message()); }

void TWinControl::WMKillFocus(TWMKillFocus& Message) { DefaultHandler(Message.Message()); }

// ---- tab order

TTabOrder TWinControl::GetTabOrder() const {
    // The position comes from the parent's FTabList, not from FTabOrder, so it is right after
    // every move. Without a parent, or when not in the list, the answer is -1.
    if (!FParent) return -1;
    const auto& list = FParent->FTabList;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? TTabOrder(-1) : TTabOrder(it - list.begin());
}

void TWinControl::SetTabOrder(TTabOrder Value) {
    // While the component is being read its siblings may not be there yet, so the value is only
    // kept; FixupTabList applies the kept values.
    if (FControlState.Contains(csReadingState))
        FTabOrder = Value;
    else
        UpdateTabOrder(Value);
}

void TWinControl::UpdateTabOrder(TTabOrder Value) {
    const TTabOrder current = GetTabOrder();
    if (current < 0) return;
    auto& list = FParent->FTabList;
    const Integer count = Integer(list.size());
    // The value is the final index, so nothing is corrected after the erase. With A, B, C, moving
    // A to 5 clamps to 2, the erase leaves B, C and the insert gives B, C, A.
    Integer v = std::clamp(Integer(Value), 0, count - 1);
    if (v == current) return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + v, this);
}

void TWinControl::FixupTabList() {
    const Integer count = Integer(FWinControls.size());
    // The stored orders are sorted into slots first and applied from low to high, so that a later
    // move does not push an earlier one up. Orders outside 0 to count - 1 are skipped; when two
    // children share one, the later in FWinControls takes the slot.
    std::vector<TWinControl*> ordered(size_t(count), nullptr);
    for (TWinControl* c : FWinControls)
        if (c->FTabOrder >= 0 && c->FTabOrder < count) ordered[size_t(c->FTabOrder)] = c;
    for (Integer i = 0; i < count; ++i)
        if (ordered[size_t(i)]) ordered[size_t(i)]->UpdateTabOrder(TTabOrder(i));
}

void TWinControl::SetTabStop(bool Value) {
    if (FTabStop == Value) return;
    FTabStop = Value;
    // A living window gets its style bit changed in place; without a handle only the field
    // changes.
    if (FHandle) {
        LONG_PTR style = GetWindowLongPtr(FHandle, GWL_STYLE);
        style = Value ? (style | WS_TABSTOP) : (style & ~LONG_PTR(WS_TABSTOP));
        SetWindowLongPtr(FHandle, GWL_STYLE, style);
    }
    Perform(CM_TABSTOPCHANGED, 0, 0);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) {
    // Depth first: a control is followed at once by what is inside it, so A holding A1, then B,
    // gives A, A1, B. Hidden and disabled controls are listed too; FindNextControl leaves them
    // out.
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const Integer count = Integer(list.size());
    auto it = std::find(list.begin(), list.end(), CurControl);
    // A control not in the list, null included, starts one step outside. With 4 controls, forward
    // starts at 3 and wraps to 0, and backward starts at 0 and wraps to 3.
    Integer start = it == list.end() ? (GoForward ? count - 1 : 0) : Integer(it - list.begin());
    Integer i = start;
    // The step comes before the test, so CurControl is tried last and is returned when it is the
    // only one that fits.
    do {
        if (GoForward) {
            if (++i == count) i = 0;
        } else {
            if (i == 0) i = count;
            --i;
        }
        TWinControl* c = list[size_t(i)];
        if (c->CanFocus() && (!CheckTabStop || c->FTabStop) && (!CheckParent || c->FParent == this)) return c;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop) {
    // Without the tab stop test the search keeps to direct children: CheckParent is the opposite
    // of CheckTabStop.
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop)) next->SetFocus();
}

// ---- keys

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyPress(Char& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

bool TWinControl::DoKeyDown(TWMKey& Message) {
    // A handler may destroy this control, so alive is tested after each call out and before a
    // member is touched. A destroyed control answers true, which keeps the callers from using it
    // for the default handling.
    TControlGuard alive(this);
    TCustomForm* form = GetParentForm(this, false);
    // A form with key preview hears the key first and can end it. The form != this test keeps a
    // form from calling itself without end.
    if (form && form != this && form->GetKeyPreview() && form->DoKeyDown(Message)) return true;
    if (!alive) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        Word key = Message.CharCode();
        KeyDown(key, KeyDataToShiftState(Message.KeyData()));
        if (!alive) return true;
        // The handler's key goes back into the message, so the default handling sees a changed
        // key; 0 means the key is used up.
        Message.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyPress(TWMKey& Message) {
    TControlGuard alive(this);
    TCustomForm* form = GetParentForm(this, false);
    if (form && form != this && form->GetKeyPreview() && form->DoKeyPress(Message)) return true;
    if (!alive) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        Char ch = Char(Message.CharCode());
        KeyPress(ch);
        if (!alive) return true;
        // A handler that turns 'a' into 'A' makes the default handling receive 'A'.
        Message.SetCharCode(Word(ch));
        if (ch == 0) return true;
    }
    return false;
}

bool TWinControl::DoKeyUp(TWMKey& Message) {
    TControlGuard alive(this);
    TCustomForm* form = GetParentForm(this, false);
    if (form && form != this && form->GetKeyPreview() && form->DoKeyUp(Message)) return true;
    if (!alive) return true;
    if (!FControlStyle.Contains(csNoStdEvents)) {
        Word key = Message.CharCode();
        KeyUp(key, KeyDataToShiftState(Message.KeyData()));
        if (!alive) return true;
        Message.SetCharCode(key);
        if (key == 0) return true;
    }
    return false;
}

void TWinControl::WMKeyDown(TWMKeyDown& Message) {
    TControlGuard alive(this);
    if (!DoKeyDown(Message) && alive) DefaultHandler(Message.Message());
}

void TWinControl::WMSysKeyDown(TWMSysKeyDown& Message) {
    TControlGuard alive(this);
    if (!DoKeyDown(Message) && alive) DefaultHandler(Message.Message());
}

void TWinControl::WMKeyUp(TWMKeyUp& Message) {
    TControlGuard alive(this);
    if (!DoKeyUp(Message) && alive) DefaultHandler(Message.Message());
}

void TWinControl::WMSysKeyUp(TWMSysKeyUp& Message) {
    TControlGuard alive(this);
    if (!DoKeyUp(Message) && alive) DefaultHandler(Message.Message());
}

void TWinControl::WMChar(TWMChar& Message) {
    TControlGuard alive(this);
    if (!DoKeyPress(Message) && alive) DefaultHandler(Message.Message());
}

// The key messages come here first, before the window sees them (the message
// loop sends CN_KEYDOWN ... to the focused control): a Tab, arrow, Enter or
// Escape the control does not want goes to the form as a dialog key.
void TWinControl::CNKeyDown(TWMKeyDown& Message) {
    // Handled is the answer set in advance, so every early return, also for a destroyed control,
    // stops the key. Only reaching the end sets 0.
    Message.Result = 1;
    if (!FComponentState.Contains(csDesigning)) {
        TControlGuard alive(this);
        const Word key = Message.CharCode();
        if (Perform(CM_CHILDKEY, key, reinterpret_cast<LPARAM>(this)) != 0) return;
        if (!alive) return;
        LRESULT mask = 0;
        switch (key) {
        case VK_TAB: mask = DLGC_WANTTAB; break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: mask = DLGC_WANTARROWS; break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL: mask = DLGC_WANTALLKEYS; break;
        default: break;
        }
        // The control is asked twice, by CM_WANTSPECIALKEY and by its dialog code, before the form
        // gets the key. A control that reports DLGC_WANTTAB so keeps its Tab. Each question can
        // run handlers, hence the alive tests between them.
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, key, 0) == 0 && alive &&
            (Perform(WM_GETDLGCODE, 0, 0) & mask) == 0 && alive) {
            TCustomForm* form = GetParentForm(this);
            if (form && form->Perform(CM_DIALOGKEY, key, LPARAM(Message.KeyData())) != 0) return;
        }
        if (!alive) return;
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TWMKeyUp& Message) { Message.Result = 0; }

void TWinControl::CNChar(TWMChar& Message) {
    Message.Result = 0;
    if (FComponentState.Contains(csDesigning)) return;
    TControlGuard alive(this);
    // A control that wants characters keeps them; otherwise the form may take this one as a dialog
    // character, such as an accelerator.
    if ((Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) == 0 && alive) {
        TCustomForm* form = GetParentForm(this);
        if (form && form->Perform(CM_DIALOGCHAR, Message.CharCode(), LPARAM(Message.KeyData())) != 0)
            Message.Result = 1;
    }
}

void TWinControl::CNSysKeyDown(TWMKeyDown& Message) { Message.Result = 0; }

void TWinControl::CNSysChar(TWMChar& Message) {
    Message.Result = 0;
    // Space is left alone so that Alt+Space still opens the window's system menu.
    if (FComponentState.Contains(csDesigning) || Message.CharCode() == VK_SPACE) return;
    if (TCustomForm* form = GetParentForm(this))
        Message.Result = form->Perform(CM_DIALOGCHAR, Message.CharCode(), LPARAM(Message.KeyData()));
}

// A container hears the keys of the controls inside it before they do.
void TWinControl::CMChildKey(TCMChildKey& Message) {
    // The parameters go up unchanged, so each ancestor sees the control the key was meant for. The
    // topmost one answers 0, not handled.
    Message.Result = FParent ? FParent->Perform(CM_CHILDKEY, Message.Message().WParam, Message.Message().LParam) : 0;
}

void TWinControl::CMDialogKey(TCMDialogKey& Message) { Broadcast(Message.Message()); }

void TWinControl::CMDialogChar(TCMDialogChar& Message) { Broadcast(Message.Message()); }

} // namespace velmora
