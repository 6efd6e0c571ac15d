// The inspector under the keyboard and the mouse: moving between items and
// records, the thread-local keyboard hook that carries navigation keys out
// of embedded controls, taking and leaving the focus, clicks on cells and
// expand buttons, check boxes, and sizing the caption column and rows.
#include "recordview/kxdatainspector.h"

#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "platform/controls/designer.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/windows/mouse.h"
#include "platform/windows/focus.h"
#include "platform/windows/hooks.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// One hook for every inspector of the thread.
thread_local HHOOK InspectorKeyboardHook = nullptr;

Integer PixelsPerInch() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// A null module with the current thread's id limits the hook to this thread. A second call does
// nothing, so moving between inspectors cannot stack hooks.
void InstallHook() {
    if (!InspectorKeyboardHook)
        InspectorKeyboardHook = SetWindowsHookEx(
            WH_KEYBOARD, [](Integer c, WPARAM w, LPARAM l) { return kxInspectorHookKeyProc(c, w, l); }, nullptr,
            GetCurrentThreadId());
}

void RemoveHook() {
    if (!InspectorKeyboardHook) return;
    UnhookWindowsHookEx(InspectorKeyboardHook);
    InspectorKeyboardHook = nullptr;
}

// The search starts with the control itself and goes up through its parents, so an inspector finds
// itself and an embedded control its nearest inspector.
TkxDataInspector* InspectorOf(TWinControl* Control) {
    for (TWinControl* c = Control; c; c = c->GetParent())
        if (auto* inspector = dynamic_cast<TkxDataInspector*>(c)) return inspector;
    return nullptr;
}

// Posted rather than sent, so the hook procedure returns before the key is acted on. A control
// without a window gets nothing.
void Post(TWinControl* Control, Word Key, LPARAM Data = 0) {
    if (Control && Control->HandleAllocated()) PostMessage(Control->GetHandle(), WM_KEYDOWN, Key, Data);
}

Boolean IsNavigationKey(Word Key) {
    return Key == VK_PRIOR || Key == VK_NEXT || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

} // namespace

Boolean kxInspectorKeyboardHookInstalled() { return InspectorKeyboardHook != nullptr; }

// Decides for each key whether the focused control keeps it or the inspector gets it. Returning 1
// swallows the key; returning next lets it go its normal way. Keys passed on are posted as new
// WM_KEYDOWN messages.
LRESULT kxInspectorHookKeyProc(Integer Code, WPARAM WParam, LPARAM LParam) {
    const LRESULT next = CallNextHookEx(InspectorKeyboardHook, Code, WParam, LParam);
    TWinControl* control = Screen ? Screen->GetActiveControl() : nullptr;
    // The other hooks have already run; a result of 1 means that one of them used the key, so it
    // is not handled twice.
    if (next == 1 || Code != HC_ACTION || !control || !control->HandleAllocated()) return next;
    TkxDataInspector* inspector = InspectorOf(control);
    if (inspector && control == inspector)
        if (TInplaceEdit* editor = inspector->GetInplaceEditor();
            editor && editor->HandleAllocated() && GetFocus() == editor->GetHandle())
            control = editor;
    const Word key = Word(WParam);
    // Bit 31 of the key data is set when the key is being released.
    const Boolean release = (LParam & LPARAM(0x80000000)) != 0;
    const Boolean ctrl = GetKeyState(VK_CONTROL) < 0;
    const Boolean alt = GetKeyState(VK_MENU) < 0;

    if ((key == VK_RETURN || key == VK_TAB) && !ctrl && !alt && GetFocus() == control->GetHandle()) {
        if (!inspector || !(inspector->GetOptions().Contains(ovEnterToTab) || key == VK_TAB)) return next;
        // The release is swallowed together with the press, so the control never sees half a
        // keystroke, and only the press moves the focus.
        if (release) return 1;
        Post(inspector, key);
        return 1;
    }
    if (key == VK_F2 && !ctrl && !alt) {
        // F2 switches between arrows that leave the embedded control and arrows that stay in it.
        // Only the press counts, and the control still receives the key.
        if (inspector && !release) inspector->FCustomControlKeyMode = !inspector->FCustomControlKeyMode;
        return next;
    }
    // When the inspector itself has the focus, it gets these keys as ordinary messages and needs
    // no help from the hook.
    if (!IsNavigationKey(key) || !inspector || control == inspector) return next;
    if (ctrl) {
        if (release) return next;
        // With Ctrl the key goes to the inspector whatever the caret position or the F2 mode,
        // because those are tested further down.
        Post(inspector, key);
        return 1;
    }
    if (alt || kxHaveVisibleChild(control)) return next;
    const HWND focus = GetFocus();
    if (!inspector->HandleAllocated() || !(focus == inspector->GetHandle() || IsChild(inspector->GetHandle(), focus)))
        return next;
    if (release) return 1;
    if (auto* edit = dynamic_cast<TCustomEdit*>(control); edit && (key == VK_LEFT || key == VK_RIGHT)) {
        const Integer start = edit->GetSelStart(), end = start + edit->GetSelLength();
        const Integer length = Integer(edit->GetText().size());
        if (inspector->ParentIsGrid()) {
            TWinControl* grid = inspector->GetParent();
            const Integer rowHeight = kxGetOrdProp(grid, u"DefaultRowHeight");
            // The inspector counts as filling the grid's row if it is at most 2 pixels shorter: a
            // height of 18 passes for a row of 20, 17 does not.
            const Boolean fills = rowHeight <= 0 || inspector->GetHeight() + 2 >= rowHeight;
            // Inside a grid, left and right leave the edit only while its whole text is selected.
            // Otherwise they move the caret.
            if (!fills || !(start == 0 && end == length)) return next;
            Post(grid, key);
            return 1;
        }
        if (inspector->GetColCount() <= 2) return next;
        // The caret is at the left end, or everything is selected. In "abc" that means 0 to 0 or 0
        // to 3; a partial selection keeps the key in the edit.
        Boolean atLeft = start == 0 && (end == 0 || end == length);
        // A masked edit keeps one character selected at the caret, so a selection from 0 to 1 also
        // counts as the left end.
        if (auto* kx = dynamic_cast<TkxDBCustomEdit*>(edit); kx && kx->IsMasked() && start == 0 && end == 1)
            atLeft = true;
        // The counterpart at the right: in "abc" 3 to 3 or 0 to 3 qualifies, while 1 to 3 does
        // not.
        const Boolean atRight = (start == 0 || start == end) && end == length;
        if ((key == VK_LEFT && !atLeft) || (key == VK_RIGHT && !atRight)) return next;
    }
    // In this mode the control keeps its plain arrow and page keys. The posts to the parent grid
    // and the Ctrl keys were dealt with above and are not affected.
    if (inspector->FCustomControlKeyMode) return next;
    Post(inspector, key);
    return 1;
}

// ---- keyboard

void TkxDataInspector::SendKeyToParentGrid(Word Key, TShiftState Shift, Boolean PostIt) {
    TWinControl* grid = GetParent();
    if (!grid || !grid->HandleAllocated()) return;
    // Only Tab carries its shift state in the message data; other keys are passed on with zero.
    const LPARAM state = Key == VK_TAB ? LPARAM(kxGetEventShift(Shift)) : 0;
    // Sending returns only after the grid has handled the key. KeyDown relies on this for Up and
    // Down, where it sets its own row once the grid has moved.
    if (PostIt)
        PostMessage(grid->GetHandle(), WM_KEYDOWN, Key, state);
    else
        SendMessage(grid->GetHandle(), WM_KEYDOWN, Key, state);
}

void TkxDataInspector::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    // The handler may free the inspector or clear the key; either ends the handling here.
    if (!alive || Key == 0) return;
    if (FOptions.Contains(ovEnterToTab) && Key == VK_RETURN) Key = VK_TAB;
    const Boolean ctrl = Shift.Contains(ssCtrl);
    const Boolean single = GetColCount() <= 2;
    const Integer first = FirstItemRow(), last = GetRowCount() - 1;
    TkxInspectorItem* item = GetActiveItem();
    const Boolean parentGrid = ParentIsGrid();

    // Home, End and the expand keys work here with Ctrl, or when there is one data column. With
    // several columns, plain left and right are kept for moving between records.
    if (ctrl || single) {
        switch (Key) {
        case VK_END:
            SetFocusCell(GetCol(), last);
            Key = 0;
            break;
        case VK_HOME:
            SetFocusCell(GetCol(), first);
            Key = 0;
            break;
        case VK_LEFT:
        case VK_RIGHT:
            // Without Ctrl, an arrow expands or collapses only a read-only item, because in an
            // editable one it moves the caret.
            if (item && (item->GetReadOnly() || ctrl) && item->HaveItems()) {
                if (Key == VK_LEFT && item->GetExpanded()) {
                    DoCollapse(item);
                    Key = 0;
                } else if (Key == VK_RIGHT && !item->GetExpanded()) {
                    DoExpand(item);
                    Key = 0;
                }
            }
            break;
        default: break;
        }
        if (!alive) return;
    }
    // The key was used above. The visible embedded control gets the focus back, since the row may
    // have changed or been toggled.
    if (Key == 0) {
        if (FCurrentCustomEdit && FCurrentCustomEdit->GetVisible()) CurrentCustomEditSetfocus();
        return;
    }
    switch (Key) {
    case VK_TAB: {
        if (ctrl) break;
        const Boolean back = Shift.Contains(ssShift);
        const Boolean expandedOnly = FOptions.Contains(ovTabToVisibleOnly);
        TkxInspectorItem* target = item;
        // Passes over items that are disabled or no tab stop. The walk ends with null after the
        // last item, and at once if no item is active; then the parent grid gets the Tab, or else
        // the form selects its next control.
        do {
            target = target ? (back ? target->GetPrior(true, expandedOnly) : target->GetNext(true, expandedOnly))
                            : nullptr;
        } while (target && (!target->GetTabStop() || !target->GetEnabled()));
        if (target) {
            SetActiveItem(target);
        } else if (parentGrid) {
            SendKeyToParentGrid(VK_TAB, Shift, true);
        } else if (TCustomForm* form = GetParentForm(this)) {
            form->SelectNext(this, !back, true);
        }
        break;
    }
    case VK_RETURN:
        if (auto* edit = dynamic_cast<TCustomEdit*>(FCurrentCustomEdit)) edit->SelectAll();
        break;
    case VK_ESCAPE:
        FDataLink->Reset();
        if (TInplaceEdit* editor = GetInplaceEditor(); editor && editor->GetVisible()) editor->SelectAll();
        break;
    case VK_PRIOR:
    case VK_NEXT: {
        // A page is at least one row, so the key still moves in a very low inspector. The target
        // is held within the item rows: from row 3 with a page of 10, Page Up gives the first row.
        const Integer page = std::max(1, GetVisibleRowCount());
        const Integer row = Key == VK_PRIOR ? std::max(first, GetRow() - page) : std::min(last, GetRow() + page);
        SetFocusCell(GetCol(), row);
        break;
    }
    case VK_UP:
        if (GetRow() > first) {
            SetFocusCell(GetCol(), GetRow() - 1);
        } else if (parentGrid) {
            // Leaving the first row upwards continues at the last item. The key is sent, not
            // posted, so the grid has already handled it when the row is set.
            SendKeyToParentGrid(VK_UP, Shift, false);
            if (alive) SetFocusCell(GetCol(), last);
        }
        break;
    case VK_DOWN:
        if (GetRow() < last) {
            SetFocusCell(GetCol(), GetRow() + 1);
        } else if (parentGrid) {
            // Pending input is written before the grid gets the key, because moving down may take
            // it to another record.
            FlushContents();
            SendKeyToParentGrid(VK_DOWN, Shift, false);
            if (alive) SetFocusCell(GetCol(), 0);
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (!single && FDataLink->GetActive()) {
            // With several columns the arrows move between records, so the embedded control is put
            // away before the dataset moves. At either end of the data nothing moves, but the key
            // is still used up.
            HideCustomEdit(true);
            TDataSet* ds = FDataLink->GetDataSet();
            if (Key == VK_LEFT && !ds->GetBof()) FDataLink->MoveBy(-1);
            else if (Key == VK_RIGHT && !ds->GetEof()) FDataLink->MoveBy(1);
            Key = 0;
        } else if (parentGrid) {
            SendKeyToParentGrid(Key, Shift, true);
        }
        break;
    default: break;
    }
    // Changing the row or the record can leave the focus on the inspector; a visible embedded
    // control takes it back.
    if (alive && FCurrentCustomEdit && FCurrentCustomEdit->GetVisible()) CurrentCustomEditSetfocus();
}

void TkxDataInspector::DoCollapse(TkxInspectorItem* Item) {
    Boolean can = true;
    // The handler can refuse by clearing the flag; the item then stays open and OnCollapsed is not
    // raised. DoExpand follows the same pattern.
    if (OnCanCollapse) OnCanCollapse(this, Item, can);
    if (!can) return;
    Item->SetExpanded(false);
    if (OnCollapsed && !GetComponentState().Contains(csLoading)) OnCollapsed(this, Item);
}

void TkxDataInspector::DoExpand(TkxInspectorItem* Item) {
    Boolean can = true;
    if (OnCanExpand) OnCanExpand(this, Item, can);
    if (!can) return;
    Item->SetExpanded(true);
    if (OnExpanded && !GetComponentState().Contains(csLoading)) OnExpanded(this, Item);
}

// ---- focus

void TkxDataInspector::CMEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    FFocused = true;
    // With this style each entry starts again at the first item; without any item row the position
    // stays.
    if (FSetFocusTabStyle == itsResetActiveItem && GetRowCount() > FirstItemRow()) SetFocusCell(GetCol(), FirstItemRow());
    InvalidateRow(GetRow());
    // The hook exists only between entering and leaving, as CMExit removes it.
    InstallHook();
}

void TkxDataInspector::CMExit(TMessage& Message) {
    RemoveHook();
    try {
        FlushContents();
    } catch (...) {
        if (CanFocus()) SetFocus();
        throw;
    }
    VELMORA_INHERITED_MESSAGE(Message);
    FFocused = false;
    InvalidateRow(GetRow());
}

void TkxDataInspector::WMSetFocus(TMessage& Message) {
    FFocused = true;
    VELMORA_INHERITED_MESSAGE(Message);
    // Set by the in-place editor while it rebuilds its window; showing or hiding editors in that
    // moment would disturb the rebuild.
    if (FSkipFocus) return;
    if (TInplaceEdit* editor = GetInplaceEditor()) {
        // The in-place editor serves only rows that use the default editor. There it opens with
        // its text selected; on other rows it is hidden, with text updates held off meanwhile.
        if (UseDefaultEditor(GetRow())) {
            if (!GetEditorMode()) SetEditorMode(true);
            editor->SelectAll();
        } else {
            FSkipEditTextUpdate = true;
            editor->Hide();
            FSkipEditTextUpdate = false;
        }
    } else if (UseDefaultEditor(GetRow())) {
        SetEditorMode(true);
    }
    // MouseDown sets the first flag while it takes the focus, since the click may still move to
    // another row. A control that is already current is left as it is.
    if (FSkipCustomEditUpdate || FCurrentCustomEdit) return;
    UpdateCustomEdit();
    if (!FCurrentCustomEdit) return;
    Boolean canShow = true;
    TkxInspectorItem* item = GetActiveItem();
    if (item) DoOnCanShowCustomControl(item, canShow);
    if (!canShow) {
        HideCustomEdit(false);
        return;
    }
    // Without a field or a data source nothing supplies the control's text, so it is set here
    // before the control shows. A combo with a mapped pick list gets the display text, another
    // default combo gets the value through SetValue.
    if (item && (item->GetDataField().empty() || !item->GetEffectiveDataSource()) &&
        dynamic_cast<TCustomEdit*>(FCurrentCustomEdit)) {
        if (FCurrentCustomEdit == FDefaultCombo && item->GetPickList()->GetMapList())
            FCurrentCustomEdit->SetText(item->GetDisplayText());
        else if (FCurrentCustomEdit == FDefaultCombo)
            FDefaultCombo->SetValue(item->GetEditText());
        else
            FCurrentCustomEdit->SetText(item->GetEditText());
    }
    FCurrentCustomEdit->SetVisible(true);
    FCurrentCustomEdit->Update();
    CurrentCustomEditSetfocus();
}

void TkxDataInspector::WMKillFocus(TWMKillFocus& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (HandleAllocated()) InvalidateRow(GetRow());
}

void TkxDataInspector::DoExit() {
    // Both kinds of editor are put away before the inherited exit. Text updates are held off while
    // the in-place editor hides.
    HideCustomEdit(false);
    if (TInplaceEdit* editor = GetInplaceEditor(); editor && GetEditorMode()) {
        FSkipEditTextUpdate = true;
        editor->Hide();
        FSkipEditTextUpdate = false;
    }
    TCustomGrid::DoExit();
}

void TkxDataInspector::Click() {
    TCustomGrid::Click();
    // A click can leave the in-place editor focused on a row that does not use it; it is hidden
    // then.
    if (TInplaceEdit* editor = GetInplaceEditor(); editor && !UseDefaultEditor(GetRow()) && editor->Focused())
        editor->Hide();
}

void TkxDataInspector::DblClick() { TCustomGrid::DblClick(); }

DWORD TkxDataInspector::GetComboClickTime() const {
    auto* combo = dynamic_cast<TkxInspectorComboBox*>(FDefaultCombo);
    return combo ? combo->ClickTime : 0;
}

// ---- mouse

void TkxDataInspector::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    FreeHintWindow();
    const TGridCoord cell = MouseCoord(X, Y);
    const Boolean dbl = Shift.Contains(ssDouble);
    FNothingTracked = false;
    // Only a press on the current row's caption, with the focus already here, skips this step. Any
    // other press takes the focus first and stops if it is refused.
    if (!FFocused || cell.X >= 1 || cell.Y != GetRow()) {
        const Boolean was = FFocused;
        // Set only if the inspector already had the focus: its WMSetFocus then does not bring up a
        // control for the old row just before the click moves on.
        FSkipCustomEditUpdate = was;
        const Boolean got = AcquireFocus();
        FSkipCustomEditUpdate = false;
        if (!alive || !got) return;
    }
    if (cell.X < 0 || dbl) {
        FDataLink->UpdateData();
        // A double-click goes no further while the in-place text may not be left; it beeps
        // instead.
        if (dbl && !InplaceTextMayExit()) {
            MessageBeep(0);
            return;
        }
    }
    if (auto* combo = dynamic_cast<TkxInspectorComboBox*>(FDefaultCombo)) combo->ClickTime = GetMessageTime();

    TkxInspectorItem* item = cell.Y >= 0 ? GetItemByRow(cell.Y) : nullptr;
    if (cell.X == 0 && item && item->HaveItems()) {
        const Integer tolerance = ScalePixels(4);
        Integer dx = X - item->ButtonPoint.X;
        // In a right-to-left layout the button's position is measured from the right edge, so X is
        // mirrored before the comparison.
        if (UseRightToLeftAlignment()) dx = (GetClientWidth() - X) - item->ButtonPoint.X;
        // A double-click anywhere in the caption toggles the item; a single click has to be near
        // the button.
        if (dbl || (std::abs(dx) <= tolerance && std::abs(Y - item->ButtonPoint.Y) <= tolerance)) {
            // The row is selected before toggling, because expanding or collapsing can change
            // which rows exist.
            SetFocusCell(GetCol(), cell.Y);
            if (!alive) return;
            if (UseDefaultEditor(GetRow())) SetEditorMode(true);
            else if (GetInplaceEditor()) GetInplaceEditor()->Hide();
            if (item->GetExpanded()) DoCollapse(item);
            else DoExpand(item);
            if (alive && OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
            return;
        }
    }

    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridState state = gsNormal;
    Integer index = -1, pos = 0, ofs = 0;
    if (Button == mbLeft && !dbl) CalcSizingState(X, Y, state, index, pos, ofs, info);
    // The column check may match an edge that is not the caption's; such a press is treated as an
    // ordinary click.
    if (state == gsColSizing && !InValidColSizingArea(X)) state = gsNormal;
    if (state != gsNormal) {
        // The sizing starts here: the grid's own press would first hand the
        // focus to the in-place editor and then track nothing.
        FDataLink->UpdateData();
        if (!alive) return;
        // These fields are set by hand so that MouseMove and MouseUp can continue the sizing. The
        // tracked flags tell them that it began here.
        FGridState = state;
        FSizingIndex = index;
        FSizingPos = pos;
        FSizingOfs = ofs;
        FColSizingTracked = state == gsColSizing;
        FRowSizingTracked = state == gsRowSizing;
        DrawSizingLine(info);
        // Calls the base of the grid class, so the press is reported without the grid starting its
        // own tracking.
        TCustomControl::MouseDown(Button, Shift, X, Y);
        return;
    }
    if (cell.X < 0) {
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }

    // From here on the grid never sees the press, so MouseUp must not pass it the release either.
    // It only raises the event.
    FNothingTracked = true;
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
    if (!alive || cell.Y < 0) return;
    const Integer oldRow = GetRow(), oldCol = GetCol(), oldTop = GetTopRow();
    if (cell.X == 0) {
        SetFocusCell(GetCol(), cell.Y);
    } else if (cell.X == GetCol()) {
        SetFocusCell(cell.X, cell.Y);
    } else if (FDataLink->GetActive()) {
        HideCustomEdit(true);
        FRequestedRow = cell.Y;
        // Each data column is a record, so the distance in columns is the distance in records:
        // from column 1 a click on column 3 moves by 2.
        FDataLink->MoveBy(cell.X - GetCol());
        // FRequestedRow keeps the clicked row while the dataset moves. It is tested again
        // afterwards, since it may have been cleared in the meantime, and then reset to -1.
        if (FRequestedRow >= 0 && alive) SetFocusCell(GetCol(), FRequestedRow);
        FRequestedRow = -1;
    } else {
        SetFocusCell(cell.X, cell.Y);
    }
    if (!alive) return;
    const Boolean moved = GetRow() != oldRow || GetCol() != oldCol;
    // The press is handed on only if the cell changed and the view did not scroll; after
    // scrolling, the point would no longer lie on the cell that was clicked.
    if (moved && FCurrentCustomEdit && FCurrentCustomEdit->GetVisible() && GetTopRow() == oldTop &&
        FCurrentCustomEdit->HandleAllocated()) {
        // The press that moved here also reaches the editor that now shows.
        TWinControl* target = FCurrentCustomEdit;
        TPoint p = FCurrentCustomEdit->ScreenToClient(ClientToScreen(TPoint{X, Y}));
        for (Integer i = 0; i < FCurrentCustomEdit->GetControlCount(); ++i) {
            auto* child = dynamic_cast<TWinControl*>(FCurrentCustomEdit->GetControls(i));
            if (child && child->GetVisible() && child->GetBoundsRect().Contains(p) && child->HandleAllocated()) {
                const TPoint cp{p.X - child->GetLeft(), p.Y - child->GetTop()};
                // A child window under the point gets a full click, press and release. The control
                // itself gets only the press, as the real release is still to come.
                SendMessage(child->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cp.X, cp.Y));
                SendMessage(child->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(cp.X, cp.Y));
                target = nullptr;
                break;
            }
        }
        if (target && target->GetEnabled())
            SendMessage(target->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X, p.Y));
    }
    if (!alive) return;
    // Tested after the move, so a single click can both select the row and toggle its box. It does
    // nothing if the row could not be reached.
    if (cell.X >= 1 && cell.Y == GetRow() && UseCheckbox(cell.Y)) {
        TRect box = CheckboxRect(CellRect(cell.X, cell.Y), GetItemByRow(cell.Y));
        // One pixel more on each side makes the box easier to hit.
        box = TRect{box.Left - 1, box.Top - 1, box.Right + 1, box.Bottom + 1};
        if (box.Contains(TPoint{X, Y})) {
            ToggleCheckbox(GetItemByRow(cell.Y));
            InvalidateCell(1, cell.Y);
        }
    }
}

// The caption width, in 96-dpi units, for the caption column's edge at X.
static Integer CaptionWidthAt(TkxDataInspector* I, Integer X) {
    const Integer width = I->UseRightToLeftAlignment() ? I->GetClientWidth() - X : X;
    // At 144 dpi an edge at 150 pixels gives 150 * 96 / 144 = 100 units.
    return width * 96 / PixelsPerInch();
}

void TkxDataInspector::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    // Handles the sizing that MouseDown began; the grid's own mouse handling is skipped until the
    // button is released.
    if (FGridState == gsColSizing && FColSizingTracked) {
        const Integer w = CaptionWidthAt(this, X + FSizingOfs);
        if (w > 1 && w != FCaptionWidth) {
            const Integer before = FCaptionWidth;
            SetCaptionWidth(w);
            // SetCaptionWidth may keep the old width, so the data column and the designer are told
            // only of a real change.
            if (FCaptionWidth != before) {
                UpdateDataColumnWidth();
                if (TCustomForm* form = GetParentForm(this); form && form->GetDesigner())
                    form->GetDesigner()->Modified();
            }
        }
        FSizingPos = TCustomGrid::GetColWidths(0);
        if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
        return;
    }
    TCustomGrid::MouseMove(Shift, X, Y);
    if (FGridState == gsNormal && UseThemesNow()) {
        const TGridCoord cell = MouseCoord(X, Y);
        if (cell != FHotCell) {
            // Columns or rows may have gone since the cell was remembered, so it is repainted only
            // if it still exists.
            if (FHotCell.X >= 0 && FHotCell.X < GetColCount() && FHotCell.Y < GetRowCount())
                InvalidateCell(FHotCell.X, FHotCell.Y);
            FHotCell = {-1, -1};
            if (cell.X >= 0 && cell.X == GetCol()) {
                FHotCell = cell;
                InvalidateCell(cell.X, cell.Y);
            }
        }
    }
    if (FGridState != gsColSizing) HintMouseMove(Shift, X, Y);
}

void TkxDataInspector::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    if (FGridState == gsColSizing && FColSizingTracked) {
        // The release may come at a new position, so it is applied as a last move before the state
        // is cleared.
        MouseMove(Shift, X, Y);
        if (!alive) return;
        FGridState = gsNormal;
        FSizingIndex = -1;
        FColSizingTracked = false;
        SetMouseCapture(false);
        Invalidate();
        if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
        return;
    }
    if (FGridState == gsRowSizing && FRowSizingTracked) {
        // Read before the inherited call, which ends the sizing and may reset the index.
        const Integer row = FSizingIndex;
        FRowSizingTracked = false;
        TCustomGrid::MouseUp(Button, Shift, X, Y);
        if (!alive) return;
        CurrentCustomEditSetfocus();
        if (row >= 0 && row < GetRowCount()) {
            const Integer height = std::max(GetRowHeights(row), FMinRowHeight);
            SetRowHeights(row, height);
            if (TkxInspectorItem* item = GetItemByRow(row)) {
                const Integer ppi = PixelsPerInch();
                // Stored in 96-dpi units so that it holds at another resolution: 30 pixels at 144
                // dpi become 20.
                item->FCellHeight = ppi > 96 ? height * 96 / ppi : height;
            }
            InvalidateRow(row);
        }
        return;
    }
    if (FNothingTracked && FGridState == gsNormal) {
        FNothingTracked = false;
        if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
        return;
    }
    TCustomGrid::MouseUp(Button, Shift, X, Y);
}

// ---- sizing

Boolean TkxDataInspector::InValidColSizingArea(Integer X) {
    const Integer edge = TCustomGrid::GetColWidths(0);
    const Integer x = UseRightToLeftAlignment() ? GetClientWidth() - X : X;
    // Up to 3 pixels beyond the caption's edge count, the same reach to the right that
    // CalcSizingState allows around it.
    return x <= edge + 3;
}

void TkxDataInspector::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                       Integer& SizingOfs, TGridDrawInfo& FixedInfo) {
    State = gsNormal;
    Index = -1;
    const TGridOptions grid = TCustomGrid::GetOptions();
    if (!grid.Contains(goColSizing) && !grid.Contains(goRowSizing)) return;
    const Integer line = FixedInfo.Horz.EffectiveLineWidth;
    const Integer x = UseRightToLeftAlignment() ? GetClientWidth() - X : X;
    // The caption column's edge, centred on its grid line.
    if (grid.Contains(goColSizing) && !(FOptions.Contains(ovHideCaptionColumn) && GetColCount() == 2)) {
        const Integer edge = TCustomGrid::GetColWidths(0);
        const Integer centre = edge + line / 2;
        if (x >= centre - 3 && x <= centre + 3) {
            State = gsColSizing;
            Index = 0;
            SizingPos = edge;
            // The distance from the mouse to the edge, which MouseMove adds back so that the
            // column does not jump at the first move. With the edge at 100 and the mouse at 98 it
            // is 2.
            SizingOfs = edge - x;
            return;
        }
    }
    // Rows can be sized only from within the caption column.
    if (!grid.Contains(goRowSizing) || x < 0 || x >= TCustomGrid::GetColWidths(0)) return;
    const TGridAxisDrawInfo& vert = FixedInfo.Vert;
    Integer pos = 0;
    for (Integer r = vert.FirstGridCell; r < GetRowCount() && pos < vert.GridExtent; ++r) {
        // The position runs along the bottom edges of the rows. With rows of 20 and a line of 1
        // the first edge is at 20 and the second at 41, each caught within 2 pixels.
        pos += GetRowHeights(r);
        const Integer centre = pos + vert.EffectiveLineWidth / 2;
        if (Y >= centre - 2 && Y <= centre + 2) {
            TkxInspectorItem* item = GetItemByRow(r);
            // A row that must keep its height ends the search; no other row is offered in its
            // place.
            if (item && !item->GetResizeable()) return;
            State = gsRowSizing;
            Index = r;
            SizingPos = pos;
            SizingOfs = pos - Y;
            return;
        }
        pos += vert.EffectiveLineWidth;
    }
}

void TkxDataInspector::WMSetCursor(TWMSetCursor& Message) {
    if (Message.HitTest() == HTCLIENT && GetGridState() == gsNormal) {
        TPoint cursor{0, 0};
        GetCursorPos(cursor);
        const TPoint p = ScreenToClient(cursor);
        TGridDrawInfo info;
        CalcDrawInfo(info);
        TGridState state = gsNormal;
        Integer index = -1, pos = 0, ofs = 0;
        // Uses the same test as MouseDown, so the sizing cursor shows where a press would start a
        // sizing. The result of 1 keeps the default handling from replacing it.
        CalcSizingState(p.X, p.Y, state, index, pos, ofs, info);
        if (state == gsColSizing && InValidColSizingArea(p.X)) {
            ::velmora::SetCursor(Screen->GetCursors(crHSplit));
            Message.Result = 1;
            return;
        }
        if (state == gsRowSizing) {
            ::velmora::SetCursor(Screen->GetCursors(crVSplit));
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDataInspector::WMLButtonDown(TMessage& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TkxDataInspector::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!UseThemesNow()) return;
    TPoint cursor{0, 0};
    GetCursorPos(cursor);
    const TPoint p = ScreenToClient(cursor);
    const TGridCoord cell = MouseCoord(p.X, p.Y);
    // Only the current column has a hot look, so entering any other column repaints nothing.
    if (cell.X >= 0 && cell.X == GetCol()) InvalidateCell(cell.X, cell.Y);
}

void TkxDataInspector::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FHotCell.X >= 0 && FHotCell.X < GetColCount() && FHotCell.Y < GetRowCount())
        InvalidateCell(FHotCell.X, FHotCell.Y);
    // Forgotten after the repaint, so the next move over the same cell counts as new and lights it
    // again.
    FHotCell = {-1, -1};
}

// The last inspector to go removes the hook with it.
void kxInspectorReleaseHook() { RemoveHook(); }

} // namespace velmora
