// The lookup combo's keys, clipboard, mouse and focus. Keys open, move and
// close the list; Escape brings the restore point back; as a grid's in-place
// editor the combo hands the grid its navigation keys while the list is
// closed; leaving the combo validates and commits.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

// Calls a control's own key handling as its class would.
struct TKeyAccess : TWinControl {
    using TWinControl::KeyDown;
    using TWinControl::KeyPress;
};

// Both lookups give null when the combo has no parent or sits on something other than a grid, so
// callers use the result itself as the test for being an in-place editor.
TCustomGrid* HostGrid(TControl* Control) { return dynamic_cast<TCustomGrid*>(Control->GetParent()); }
TkxCustomDBGrid* PackGrid(TControl* Control) { return dynamic_cast<TkxCustomDBGrid*>(Control->GetParent()); }

// The keys KeyDown treats as belonging to the list. While the list is open they go to its grid;
// while it is closed they can open it. F4 is among them because it works in both states.
Boolean NavigationKey(Word Key) {
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN || Key == VK_F4;
}

} // namespace


// ---- the window messages of the keyboard

void TkxDBCustomLookupCombo::CNKeyDown(TWMKey& Message) {
    // A combo being designed runs none of the key rules below.
    if (GetComponentState().Contains(csDesigning)) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    const Word key = Message.CharCode();
    TkxCustomDBGrid* pack = PackGrid(this);
    // Outside a pack grid, Escape on an open list returns before the inherited handling, so a
    // form's cancel button does not react to it. The list itself is closed later, when the key
    // reaches KeyPress. With the list closed, a modified text is put back here at once.
    if (key == VK_ESCAPE && !pack) {
        if (IsDroppedDown()) return;
        if (GetModified()) {
            RestoreOnEscape();
            return;
        }
    }
    // KeyDown or WMChar sets this flag when a typed character is about to open the list, and KeyUp
    // clears it unless SearchOnKeyUp has taken the key. In between, the inherited handling is
    // skipped.
    if (InAutoDropDown) return;
    const Boolean enterToTab = pack && pack->GetKeyOptions().Contains(dgEnterToTab);
    // Tab, or Enter where the grid treats it as Tab, accepts the current row before focus can
    // move. The selection is read first because CloseUp ends the state it is read from. A plain
    // Enter is not handled here: KeyPress runs the same steps for it.
    if ((key == VK_TAB || (key == VK_RETURN && enterToTab)) && IsDroppedDown()) {
        UpdateFromCurrentSelection();
        if (InList) GridClick(this);
        CloseUp(true);
        SelectAll();
    }
    if (key == VK_TAB || key == VK_RETURN) {
        // A list still open at this point means a plain Enter. Returning leaves the key for
        // KeyPress, which accepts the row and closes the list.
        if (IsDroppedDown()) return;
        if (TCustomGrid* grid = HostGrid(this)) {
            // A grid without goTabs does not get Tab, which then goes on to the inherited
            // handling. Enter always moves focus to the grid, but the key is replayed there only
            // for an inspector or with dgEnterToTab.
            if (key == VK_RETURN || grid->GetOptions().Contains(goTabs)) {
                // Moving focus runs the exit code of the combo and may destroy it, so the guard is
                // asked before anything else is done.
                TControlGuard alive(this);
                if (grid->CanFocus()) grid->SetFocus();
                if (alive && grid->Focused() &&
                    (kxIsClass(grid, u"TkxDataInspector") || key == VK_TAB || (key == VK_RETURN && enterToTab))) {
                    Word k = key;
                    (grid->*(&TKeyAccess::KeyDown))(k, KeyDataToShiftState(Message.KeyData()));
                }
                return;
            }
        }
    }
    // CreateParams can make the window multi-line just to get an edit rectangle, and a multi-line
    // edit would keep Enter and Escape for itself. They are offered to the parent instead, and a
    // nonzero answer ends the handling. Escape on a modified text is not offered, since it still
    // has something to restore.
    if ((key == VK_RETURN || key == VK_ESCAPE) && (!GetModified() || key == VK_RETURN) && HandleAllocated() &&
        (GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_MULTILINE)) && GetParent() &&
        GetParent()->HandleAllocated()) {
        if (SendMessage(GetParent()->GetHandle(), Message.Message().Msg, Message.Message().WParam,
                        Message.Message().LParam) != 0) {
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomLookupCombo::RestoreOnEscape() {
    // The list's value and the text both go back to the restore point recorded by DoEnter, so they
    // stay in step.
    FGrid->FDisplayValue = OldDisplayValue;
    FGrid->FValue = OldLookupValue;
    SetText(OldDisplayValue);
    // A bound combo stays marked as modified. When the same Escape arrives in HandGridKey, it is
    // then not mistaken for one pressed on an untouched editor and passed to the grid. KeyPress
    // clears the mark afterwards.
    SetModified(FFieldLink->GetField() != nullptr);
    // The flag covers just the link's Reset and must be dropped on both ways out, because it would
    // otherwise outlive this call.
    SkipDataChange = true;
    try {
        FFieldLink->Reset();
    } catch (...) {
        SkipDataChange = false;
        throw;
    }
    SkipDataChange = false;
}

// ---- KeyDown

Boolean TkxDBCustomLookupCombo::HandGridKey(Word& Key, TShiftState Shift) {
    // Returns true when KeyDown has to stop: the combo is gone, or F2 has been dealt with. A key
    // given to the grid comes back as 0, so the rest of KeyDown finds nothing to act on.
    TControlGuard alive(this);
    TWinControl* grid = GetParent();
    // Focus goes to the grid before the key does, and that alone may destroy the combo, hence the
    // check in between. Key belongs to the caller, so clearing it is valid even then.
    auto send = [&] {
        if (grid->GetVisible() && grid->CanFocus()) grid->SetFocus();
        if (alive) (grid->*(&TKeyAccess::KeyDown))(Key, Shift);
        Key = 0;
    };
    // Lets the grid's own event see a key the combo keeps. Enter and Tab are left out once focus
    // has moved away, because CNKeyDown may already have run the grid's KeyDown for them.
    auto tell = [&] {
        if (!grid->OnKeyDown) return;
        if (Screen->GetActiveControl() != this && (Key == VK_RETURN || Key == VK_TAB)) return;
        grid->OnKeyDown(grid, Key, Shift);
    };
    const Boolean ctrl = Shift.Contains(ssCtrl);
    const Integer length = Integer(GetText().size());
    const Integer selStart = GetSelStart(), selLength = GetSelLength();
    // The caret counts as being at an end when nothing or everything is selected. For a text of 4
    // characters, a caret at 4 gives only rightEnd, a full selection gives both, and a selection
    // from 2 to 4 gives neither. An empty text gives both.
    const Boolean rightEnd = (selLength == 0 || selLength == length) && selStart + selLength == length;
    const Boolean leftEnd = selStart == 0 && (selLength == 0 || selLength == length);
    auto* pack = dynamic_cast<TkxCustomDBGrid*>(grid);
    const Boolean alwaysEditor = pack && kxIsClass(pack, u"TkxDBGrid") && pack->GetOptions().Contains(dgAlwaysShowEditor);
    switch (Key) {
    case VK_ESCAPE:
        // An untouched combo has nothing to restore, so Escape belongs to the grid. The flag is up
        // while focus moves, which makes CMExit skip the record update. It is lowered only if the
        // combo still exists.
        if (!GetModified()) {
            ProcessingNotInList = true;
            try {
                send();
            } catch (...) {
                if (alive) ProcessingNotInList = false;
                throw;
            }
            if (alive) ProcessingNotInList = false;
        }
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT: send(); break;
    case VK_UP:
    case VK_DOWN:
        // Alt with Up or Down stays with the combo, because KeyDown uses it to open the list.
        if (!Shift.Contains(ssAlt)) send();
        break;
    case VK_END:
    case VK_RIGHT:
        // The caret keys leave the cell only where the grid always shows its editor, and then only
        // with Ctrl or from the matching end of the text. Otherwise they move the caret.
        if (alwaysEditor && (ctrl || rightEnd)) send();
        break;
    case VK_HOME:
    case VK_LEFT:
        if (alwaysEditor && (ctrl || leftEnd)) send();
        break;
    case VK_DELETE:
        if (ctrl) send();
        break;
    case VK_F2:
        tell();
        if (!alive) return true;
        // The handler may have replaced or cleared the key. If it is still F2, a start of -1
        // removes the selection.
        if (Key == VK_F2 && HandleAllocated()) SendMessage(GetHandle(), EM_SETSEL, WPARAM(-1), 0);
        return true;
    default: break;
    }
    if (!alive) return true;
    // Without an editable text there is no caret to move, so these four keys go to the grid
    // whatever its options are. A key already sent is 0 by now and cannot be sent twice.
    if (!Editable() && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) send();
    if (alive && Key != 0) tell();
    return !alive;
}

void TkxDBCustomLookupCombo::KeyDown(Word& Key, TShiftState Shift) {
    // Alt is read from the keyboard as well, since the rules below depend on it and Shift may
    // arrive without it.
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    if (HostGrid(this) && !IsDroppedDown()) {
        TControlGuard alive(this);
        if (HandGridKey(Key, Shift) || !alive) return;
    }
    // A list-only combo that may not be cleared drops these keys while closed, before the edit can
    // act on them.
    if ((Key == VK_BACK || Key == VK_DELETE) && FStyle == csDropDownList && !FAllowClearKey && !IsDroppedDown())
        Key = 0;
    if (Key != 0) {
        if (IsValidChar(Key) && FAutoDropDown && !IsDroppedDown()) InAutoDropDown = true;
        TCustomEdit::KeyDown(Key, Shift);
        // EnableEdit gives the dataset the chance to enter edit mode, and only then does CanEdit
        // decide whether the deletion may go through. Asking in the other order would refuse the
        // first key on a record that is merely being browsed.
        if (Key == VK_BACK || Key == VK_INSERT || Key == VK_DELETE) {
            if (Editable()) EnableEdit();
            if (!CanEdit()) Key = 0;
        } else if (!Editable() && !IsKXCalculatedField() &&
                   (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_RIGHT)) {
            Key = 0;
        }
        if (NavigationKey(Key)) {
            const Boolean alt = Shift.Contains(ssAlt);
            if (IsDroppedDown()) {
                EnableEdit();
                // The list moves only if its value may change: the combo is unbound, calculated or
                // in edit mode, and not read-only. The key is used up either way, so that it does
                // not also move the caret.
                if ((!GetDataSource() || FFieldLink->GetEditing() || IsKXCalculatedField()) && !GetReadOnly())
                    FGrid->KeyDown(Key, Shift);
                Key = 0;
            } else if ((alt && Key != VK_F4) || (Key == VK_F4 && !alt)) {
                DropDown();
                Key = 0;
            }
        }
        // Only the key code is swallowed here. The Escape character still reaches KeyPress, which
        // closes the list.
        if (Key == VK_ESCAPE && IsDroppedDown()) Key = 0;
    }
    if (FShowMatchText && (Key == VK_BACK || Key == VK_DELETE)) {
        // A deletion while the list is open searches but does not complete.
        if (IsDroppedDown()) FLastSearchKey = u"~~~~";
    } else {
        FLastSearchKey.clear();
    }
}

// ---- KeyPress

void TkxDBCustomLookupCombo::KeyPress(Char& Key) {
    // The host grid sees the character first and may clear it, or destroy the combo while handling
    // it.
    if (TCustomGrid* grid = HostGrid(this)) {
        TControlGuard alive(this);
        (grid->*(&TKeyAccess::KeyPress))(Key);
        if (!alive) return;
    }
    TCustomEdit::KeyPress(Key);
    if (Key == 0) return;
    if (!FPicture->GetPictureMask().empty() && ((Key >= 32 && Key <= 254) || Key >= 256)) {
        if (Editable()) EnableEdit();
        if (CanEdit()) {
            // The mask works on the end of the text, so the caret is moved there before and after
            // it is applied.
            SetSelStart(Integer(GetText().size()));
            if (kxApplyPictureMask(this, FPicture->GetPictureMask(), FPicture->GetAutoFill(), Key)) {
                SetSelStart(Integer(GetText().size()));
                if (IsDroppedDown() || FShowMatchText) {
                    const Boolean saved = InAutoDropDown;
                    // The mask may use up the character, in which case StartSearchTimer below is
                    // never reached. The search is therefore run directly, with the flag raised
                    // for its duration and then put back to its former value.
                    InAutoDropDown = true;
                    try {
                        OnEditTimerEvent(this);
                    } catch (...) {
                        InAutoDropDown = saved;
                        throw;
                    }
                    InAutoDropDown = saved;
                }
            }
        }
        if (Key == 0) return;
    }
    // Character 24 is Ctrl+X. Like Backspace, it must not empty a closed list-only combo when
    // clearing is not allowed.
    if (FAutoDropDown && (Key == Char(VK_BACK) || Key == Char(24)) && FStyle == csDropDownList && !FAllowClearKey &&
        !IsDroppedDown())
        Key = 0;
    if (Key != 0) StartSearchTimer(Key);
    if (Key == Char(VK_RETURN) && IsDroppedDown()) {
        UpdateFromCurrentSelection();
        if (InList) GridClick(this);
        CloseUp(true);
        SelectAll();
        if (HandleAllocated()) ShowCaret(GetHandle());
    }
    if (Key == Char(VK_ESCAPE)) {
        // The state is kept because CloseUp changes it, and the choice of where focus goes depends
        // on it further down.
        const Boolean wasDropped = IsDroppedDown();
        if (wasDropped) CloseUp(false);
        if (FFieldLink->GetField()) {
            FGrid->FDisplayValue = OldDisplayValue;
            FGrid->FValue = OldLookupValue;
            SetText(OldDisplayValue);
            SetModified(false);
            SkipDataChange = true;
            try {
                FFieldLink->Reset();
            } catch (...) {
                SkipDataChange = false;
                throw;
            }
            SkipDataChange = false;
            SelectAll();
            TkxCustomDBGrid* pack = PackGrid(this);
            // In a pack grid the first Escape closes the list and keeps the editor, and the next
            // one, with the list already closed, returns focus to the grid. A combo without
            // editable text gives up focus at once.
            if (!Editable() || (!wasDropped && pack)) {
                TCustomForm* form = GetParentForm(this);
                if (GetParent() && form && form->GetVisible() && GetParent()->CanFocus()) GetParent()->SetFocus();
            } else if (pack && wasDropped && pack->UseRightToLeftAlignment()) {
                pack->InvalidateRow(pack->GetRow());
            }
        } else {
            SetDisplayValue(OldDisplayValue);
            SetValue(OldLookupValue);
            if (FNavigator) FGrid->DoLookup(false);
            SelectAll();
        }
        Key = 0;
        return;
    }
    if (!IsDroppedDown() && Key >= 32) {
        TField* field = FFieldLink->GetField();
        // The field's own character check applies only to plain typing into a closed, editable
        // combo. A letter typed for a digits-only field is dropped with a beep.
        if (field && !field->IsValidChar(Key) && !FAutoDropDown && Editable() && !FShowMatchText) {
            Key = 0;
            MessageBeep(MB_OK);
            return;
        }
    }
    // Character 22 is Ctrl+V and 24 is Ctrl+X. They change the text just as typing does, so they
    // too need edit mode first.
    if (Key == Char(VK_BACK) || Key == Char(22) || Key == Char(24) || (Key >= 32 && Key <= 255)) {
        if (Editable()) EnableEdit();
        if (!CanEdit()) Key = 0;
    } else if (Key == Char(VK_TAB) || Key == Char(VK_RETURN)) {
        // Tab and Enter have done their work by now. Passed on, they would make the edit window
        // beep or insert them.
        Key = 0;
    }
}

// ---- KeyUp

void TkxDBCustomLookupCombo::KeyUp(Word& Key, TShiftState Shift) {
    if (FAllowClearKey) {
        TDataSource* src = GetDataSource();
        TDataSet* edited = src ? src->GetDataSet() : nullptr;
        // Bound to a dataset that is not being edited and may not enter edit mode by itself, the
        // combo must not clear anything.
        const Boolean locked = FFieldLink->GetField() && src && edited && edited->GetState() != dsEdit &&
                               edited->GetState() != dsInsert && !src->GetAutoEdit();
        const Boolean deletion = Key == VK_DELETE || Key == VK_BACK;
        if (!locked && deletion) {
            // With the list open, the edit has already deleted the text. Once it is empty, the
            // value and the highlighted row are cleared to match.
            if (IsDroppedDown() && !IsKXCalculatedField() && GetText().empty()) {
                if (FFieldLink->GetField()) {
                    EnableEdit();
                    FFieldLink->Modified();
                }
                FGrid->FValue.clear();
                FGrid->FDisplayValue.clear();
                FGrid->FHiliteRow = -1;
                FGrid->Invalidate();
                Key = 0;
            } else if (!IsDroppedDown() && (GetSelLength() == Integer(GetText().size()) || FStyle == csDropDownList)) {
                if (IsKXCalculatedField()) {
                    SetText(u"");
                    FGrid->FValue.clear();
                    FGrid->FValue2.clear();
                    FGrid->FValue3.clear();
                    Boolean modified = false;
                    KxChangeFromLink(GetLookupTable(), modified);
                } else {
                    SetText(u"");
                    if (FFieldLink->GetField()) {
                        EnableEdit();
                        FFieldLink->Modified();
                        FGrid->FValue.clear();
                    } else {
                        SetValue(u"");
                    }
                }
                Key = 0;
            }
        }
    }
    TCustomEdit::KeyUp(Key, Shift);
    if (SearchOnKeyUp(Key)) return;
    InAutoDropDown = false;
    if (IsValidChar(Key) && !IsDroppedDown()) FFieldLink->Modified();
    // After a deletion the open list searches for what is left, with Patch[1] raised for that
    // search alone. If the search changed the text, the shorter one is put back, so a completion
    // cannot undo the deletion.
    if ((Key == VK_BACK || Key == VK_DELETE) && IsDroppedDown() && !PatchOn(0)) {
        const String text = GetText();
        Patch[1] = Variant(true);
        try {
            OnEditTimerEvent(this);
        } catch (...) {
            Patch[1] = Variant(false);
            throw;
        }
        Patch[1] = Variant(false);
        if (GetText() != text) SetText(text);
    }
}

void TkxDBCustomLookupCombo::WMChar(TWMKey& Message) {
    // A grid can open its editor by handing on just the typed character, with no key-down before
    // it, so the flag KeyDown would have set is set here.
    if (IsValidChar(Message.CharCode()) && FAutoDropDown && !IsDroppedDown() && PackGrid(this)) InAutoDropDown = true;
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- the clipboard

void TkxDBCustomLookupCombo::WMPaste(TMessage& Message) {
    if (Editable()) EnableEdit();
    // Pasting is refused while an automatically opening, list-only combo is closed. An accepted
    // paste marks the link as modified, and an open list then searches for the new text.
    if (!CanEdit() || (FAutoDropDown && FStyle == csDropDownList && !IsDroppedDown())) return;
    VELMORA_INHERITED_MESSAGE(Message);
    FFieldLink->Modified();
    if (IsDroppedDown()) PerformSearch();
}

void TkxDBCustomLookupCombo::WMCut(TMessage& Message) {
    if (Editable()) EnableEdit();
    if (CanEdit()) VELMORA_INHERITED_MESSAGE(Message);
}

// ---- the mouse

void TkxDBCustomLookupCombo::NonEditMouseDown(TWMMouse& Message) {
    // Stands in for the edit's own click handling when the text cannot be edited. Focus comes
    // first, and if it is refused or the combo is destroyed on the way, the list is not touched.
    TControlGuard alive(this);
    if (CanFocus()) SetFocus();
    if (!alive || !Focused()) return;
    if (HandleAllocated()) HideCaret(GetHandle());
    if (IsDroppedDown()) CloseUp(true);
    else DropDown();
    if (!alive) return;
    // The inherited button-up raises Click only if this state is set, and the inherited
    // button-down that would have set it was bypassed.
    if (GetControlStyle().Contains(csClickEvents)) {
        TControlState state = GetControlState();
        state.Include(csClicked);
        SetControlState(state);
    }
    MouseDown(mbLeft, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
}

void TkxDBCustomLookupCombo::WMLButtonDown(TWMMouse& Message) {
    if (MouseEditable()) VELMORA_INHERITED_MESSAGE(Message);
    else NonEditMouseDown(Message);
}

void TkxDBCustomLookupCombo::WMLButtonDblClk(TWMMouse& Message) {
    if (MouseEditable()) VELMORA_INHERITED_MESSAGE(Message);
    else NonEditMouseDown(Message);
}

void TkxDBCustomLookupCombo::WMLButtonUp(TWMMouse& Message) {
    if (!MouseEditable()) ReleaseCapture();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomLookupCombo::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TCustomEdit::MouseMove(Shift, X, Y);
    // Without editable text, a press on the combo can be dragged straight onto the open list, as
    // long as the combo holds the mouse capture.
    if (Shift.Contains(ssLeft) && !Editable() && HandleAllocated() && GetCapture() == GetHandle())
        MouseDragToGrid(this, FGrid, X, Y);
}

bool TkxDBCustomLookupCombo::DoMouseWheelDown(TShiftState Shift, TPoint) {
    // On a closed list the wheel is reported as unhandled, so that it can scroll something else.
    // On an open one it counts as handled even if the lookup table is not active.
    if (!IsDroppedDown()) return false;
    TDataSet* lookup = GetLookupTable();
    if (lookup && lookup->GetActive()) {
        EnableEdit();
        Word key = VK_DOWN;
        FGrid->KeyDown(key, Shift);
    }
    return true;
}

bool TkxDBCustomLookupCombo::DoMouseWheelUp(TShiftState Shift, TPoint) {
    if (!IsDroppedDown()) return false;
    TDataSet* lookup = GetLookupTable();
    if (lookup && lookup->GetActive()) {
        EnableEdit();
        Word key = VK_UP;
        FGrid->KeyDown(key, Shift);
    }
    return true;
}

void MouseDragToGrid(TWinControl* Combo, TkxPopupGrid* Grid, Integer X, Integer Y) {
    if (!Grid || !Grid->GetVisible() || !Combo->HandleAllocated()) return;
    const TPoint screen = Combo->ClientToScreen(TPoint{X, Y});
    const TPoint local = Grid->ScreenToClient(screen);
    const TRect client = Grid->GetClientRect();
    // Points outside the list are ignored. For a client area of 200 by 100, a local point of (50,
    // 120) ends here, while (50, 100) is still accepted.
    if (local.X < client.Left || local.X > client.Right || local.Y < client.Top || local.Y > client.Bottom) return;
    // The combo must see the button come up first, because its WMLButtonUp releases the capture.
    // Only then can the list take over the press as its own.
    SendMessage(Combo->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(screen.X, screen.Y));
    SendMessage(Grid->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(local.X, local.Y));
}

// ---- focus

void TkxDBCustomLookupCombo::DoSelectAll() {
    if (Editable()) SelectAll();
}

void TkxDBCustomLookupCombo::CMEnter(TMessage& Message) {
    TControlGuard alive(this);
    SetEditRect();
    // With the left button down, focus comes from a click, and the click places the caret itself.
    if (GetAutoSelect() && GetKeyState(VK_LBUTTON) >= 0) SelectAll();
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    if (!Editable()) Invalidate();
    if (FButtonEffects->GetFlat() && FButton) FButton->Invalidate();
    if (isTransparentEffective() && HandleAllocated()) {
        // A focused combo has to be opaque. The flag is cleared along with the style bit so that a
        // window created anew meanwhile stays opaque too; CMExit reverses both.
        FFrame->CreateTransparent = false;
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
        Invalidate();
    }
    FFocused = true;
    Invalidate();
}

void TkxDBCustomLookupCombo::DoEnter() {
    FGrid->FDisplayValue = GetText();
    TCustomEdit::DoEnter();
    if (kxIsClass(GetParent(), u"TkxDBGrid")) SelectAll();
    // Sets the restore point for Escape. It is left alone when CMExit brings focus back after a
    // failed update, so Escape still returns to the value from before the rejected entry. It is
    // also left alone while the list is open.
    if (!ProcessingNotInList) {
        SetModified(false);
        if (!IsDroppedDown()) {
            OldDisplayValue = GetText();
            OldLookupValue = GetLookupValue();
        }
    }
}

void TkxDBCustomLookupCombo::WMSetFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (kxIsCustomStyle(this) && kxIsClass(this, u"TkxDBLookupComboDlg")) Invalidate();
    if (!Editable() && HandleAllocated()) {
        HideCaret(GetHandle());
        Invalidate();
    }
}

void TkxDBCustomLookupCombo::WMKillFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // If clearing is not allowed, an emptied text cannot stand, so the list's current row supplies
    // the value before the list closes.
    if (IsDroppedDown() && GetModified() && !FAllowClearKey && GetText().empty()) UpdateFromCurrentSelection();
    CloseUp(true);
}

void TkxDBCustomLookupCombo::CMExit(TMessage& Message) {
    // The flag is up when Escape hands focus to the grid, and nothing is committed then.
    if (!ProcessingNotInList) {
        try {
            FFieldLink->UpdateRecord();
        } catch (...) {
            SelectAll();
            if (CanFocus()) {
                // After a failed update focus returns to the combo with the flag raised, so that
                // DoEnter keeps the modified mark and the old restore point. The exception goes on
                // to the caller, which must not treat the exit as done.
                ProcessingNotInList = true;
                try {
                    SetFocus();
                } catch (...) {
                    ProcessingNotInList = false;
                    throw;
                }
                ProcessingNotInList = false;
            }
            throw;
        }
        SetSelStart(0);
    }
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    if (!Editable()) Invalidate();
    if (FButtonEffects->GetFlat() && FButton) FButton->Invalidate();
    FFocused = false;
    Invalidate();
    // Transparency is an extended window style that CreateParams reads from this flag, so the
    // window is created again to get it back.
    if (isTransparentEffective()) {
        FFrame->CreateTransparent = true;
        RecreateWnd();
    }
    if (FFrame->GetEnabled()) kxInvalidateTransparentArea(this, true, false);
}

} // namespace velmora
