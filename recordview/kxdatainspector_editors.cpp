// The inspector's editors: which control edits the current cell (custom
// control, shared combo, lookup combo, shared date-time picker, check box or
// the in-place editor), exchanging them as the current cell moves, and the
// values travelling between editors, items and fields.
#include "recordview/kxdatainspector.h"

#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxsystem.h"
#include "lookup/kxdblook.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/messages.h"
#include "platform/windows/mouse.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"
#include "platform/windows/window.h"

#include <cmath>

namespace velmora {

namespace {

// GetEditText and UpdateData both ask this, so the text of a memo-like field is read with
// GetAsString and written with SetAsString, while other fields go by their edit text.
Boolean IsMemoLike(TField* Field) {
    switch (Field->GetDataType()) {
    case ftMemo:
    case ftWideMemo:
    case ftOraBlob:
    case ftOraClob: return true;
    default: return false;
    }
}

Boolean IsDesigning(TComponent* C) { return C->GetComponentState().Contains(csDesigning); }

} // namespace

// ---- the choice of editor

Boolean TkxDataInspector::IsDefaultLookupCombo(TkxInspectorItem* Item) const {
    if (!Item || !Item->GetOptions().Contains(iioAutoLookupCombo)) return false;
    TField* field = Item->GetField();
    // An unbound item has no field and so gets no lookup combo, whatever its options say.
    return field && field->GetLookup();
}

Boolean TkxDataInspector::IsDefaultDateTimePicker(TkxInspectorItem* Item) const {
    if (!Item || !Item->GetOptions().Contains(iioAutoDateTimePicker)) return false;
    // The cast also yields null for a null field, so an unbound item answers false without a test
    // of its own.
    return dynamic_cast<TDateTimeField*>(Item->GetField()) != nullptr;
}

// A row is a check box when its pick list has lines and asks to be shown that way. A custom
// control or the automatic date-time picker takes precedence over it.
Boolean TkxDataInspector::UseCheckbox(Integer ARow) {
    TkxInspectorItem* item = GetItemByRow(ARow);
    if (!item || item->GetCustomControl() || IsDefaultDateTimePicker(item)) return false;
    return item->GetPickList()->GetItems()->GetCount() > 0 && item->GetPickList()->GetDisplayAsCheckbox();
}

// The in-place editor is the fallback: it serves a row when none of the other editors claims it.
// Its conditions must stay in step with the branches of UpdateCustomEdit, or a row could get two
// editors or none.
Boolean TkxDataInspector::UseDefaultEditor(Integer ARow) {
    TkxInspectorItem* item = GetItemByRow(ARow);
    if (!item || item->GetDisableDefaultEditor() || item->GetCustomControl() || IsDefaultDateTimePicker(item))
        return false;
    return item->GetPickList()->GetItems()->GetCount() == 0 && !item->UseDefaultComboBox() &&
           !IsDefaultLookupCombo(item);
}

bool TkxDataInspector::CanEditShow() { return TCustomGrid::CanEditShow() && UseDefaultEditor(GetRow()); }

TInplaceEdit* TkxDataInspector::CreateEditor() { return new TkxDataInspectorEdit(this, 0); }

// The custom editor is asked first because it covers the cell while it is current. Check box rows,
// disabled items and items without a default editor have no in-place editor to report, hence null.
TWinControl* TkxDataInspector::GetActiveEdit() {
    if (FCurrentCustomEdit) return FCurrentCustomEdit;
    TkxInspectorItem* item = GetActiveItem();
    if (!item || UseCheckbox(GetRow()) || item->GetDisableDefaultEditor() || !item->GetEnabled()) return nullptr;
    return GetInplaceEditor();
}

void TkxDataInspector::CreateDateTimePicker() {
    if (FDateTimePicker) return;
    FDateTimePicker = new TkxDBDateTimePicker(this);
    FDateTimePicker->SetVisible(false);
    FDateTimePicker->GetFont()->Assign(GetFont());
    FDateTimePicker->SetTabStop(false);
}

// The picker is made on first use and shared by the date-time items. OnCreateDateTimePicker
// therefore fires once, on creation, and not for each row that borrows the picker.
TkxDBCustomDateTimePicker* TkxDataInspector::GetDateTimePicker() {
    if (!FDateTimePicker) {
        CreateDateTimePicker();
        DoCreateDateTimePicker(FDateTimePicker);
    }
    return FDateTimePicker;
}

// This makes the combo and links it to the inspector, nothing more. UpdateCustomEdit gives it
// parent, font and first click time before the creation event fires.
void TkxDataInspector::CreateDefaultCombo() {
    if (FDefaultCombo) return;
    auto* combo = new TkxInspectorComboBox(this);
    combo->Inspector = this;
    FDefaultCombo = combo;
}

void TkxDataInspector::DoCreateDateTimePicker(TkxDBCustomDateTimePicker* Picker) {
    if (OnCreateDateTimePicker) OnCreateDateTimePicker(this, Picker);
}

void TkxDataInspector::DoCreateDefaultCombo(TkxDBComboBox* Combo) {
    if (OnCreateDefaultCombo) OnCreateDefaultCombo(this, Combo);
}

void TkxDataInspector::DoCalcCustomEdit(TkxInspectorItem* Item, TWinControl* CustomEdit, Boolean& AllowCustomEdit) {
    if (OnCalcCustomEdit) OnCalcCustomEdit(this, Item, CustomEdit, AllowCustomEdit);
}

// Leaves room for the grid lines. A cell with Left 100, Right 200, Top 40 and a row height of 20
// gives Left 101, Right 199 and Bottom 59. An empty cell rectangle is returned as it is, which
// UpdateCurrentEditPosition takes as a sign that the cell is not on screen.
TRect TkxDataInspector::CustomEditRect(Integer ACol, Integer ARow) {
    TRect r = CellRect(ACol, ARow);
    if (r.Right <= r.Left) return r;
    r.Left += 1;
    r.Right -= 1;
    r.Bottom = r.Top + GetRowHeights(ARow) - 1;
    return r;
}

// Picks the control for the active item, binds and places it, and makes it current. It does not
// show the control: callers follow up with ShowCustomEdit.
void TkxDataInspector::UpdateCustomEdit() {
    TkxInspectorItem* item = GetActiveItem();
    if (!item) return;
    TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
    // Focus in a child window, such as the current editor, counts as focus within the inspector.
    const Boolean inside = active && active != this && IsChild(GetHandle(), active->GetHandle());
    // At design time, or while the focus is elsewhere, no editor is chosen or exchanged; just the
    // enabled state of the current one follows the item.
    if (IsDesigning(this) || !(EffectivelyFocused() || inside)) {
        if (FCurrentCustomEdit) FCurrentCustomEdit->SetEnabled(item->GetEnabled());
        return;
    }
    // The branches run in order of precedence: the item's own control, the pick list combo, the
    // lookup combo, then the date-time picker. If none applies the pointer stays null and the
    // in-place editor or check box serves the row.
    TWinControl* control = nullptr;
    if (item->GetCustomControl()) {
        control = item->GetCustomControl();
    } else if (item->UseDefaultComboBox()) {
        if (!FDefaultCombo) {
            CreateDefaultCombo();
            FDefaultCombo->SetParent(this);
            FDefaultCombo->GetFont()->Assign(GetFont());
            FDefaultCombo->SetVisible(false);
            // Remembers when the click that led to the combo took place, so that WndProc can join
            // the next press to it as a double click.
            if (auto* c = dynamic_cast<TkxInspectorComboBox*>(FDefaultCombo)) c->ClickTime = GetMessageTime();
            // As for the shared date-time picker: once, when it is made.
            DoCreateDefaultCombo(FDefaultCombo);
        }
        // One combo serves many items, so the pick list settings are copied again on each pass;
        // otherwise the combo would still show the list and style of the row it served before.
        TkxInspectorPickList* pick = item->GetPickList();
        FDefaultCombo->GetItems()->Assign(pick->GetItems());
        FDefaultCombo->SetMapList(pick->GetMapList());
        FDefaultCombo->SetShowMatchText(pick->GetShowMatchText());
        FDefaultCombo->SetStyle(pick->GetStyle());
        FDefaultCombo->SetButtonStyle(pick->GetButtonStyle());
        FDefaultCombo->SetAllowClearKey(pick->GetAllowClearKey());
        FDefaultCombo->SetButtonGlyph(nullptr);
        FDefaultCombo->SetButtonGlyph(pick->GetButtonGlyph());
        FDefaultCombo->SetButtonWidth(pick->GetButtonWidth());
        FDefaultCombo->ApplyList();
        // Skipped when the item has both its own data source and a field name, since the combo
        // then gets its value through that binding.
        if (!(item->GetDataSource() && !item->GetDataField().empty())) FDefaultCombo->SetValue(item->GetEditText());
        control = FDefaultCombo;
    } else if (IsDefaultLookupCombo(item)) {
        TField* field = item->GetField();
        // Unlike the combo and the picker, a lookup combo belongs to one item. Storing it as the
        // item's custom control sends later passes into the first branch, so it is built once.
        auto* lookup = new TkxDBLookupCombo(this);
        lookup->GetFont()->Assign(GetFont());
        lookup->SetVisible(false);
        lookup->SetParent(this);
        lookup->SetLookupTable(field->GetLookupDataSet());
        lookup->GetSelected()->Clear();
        // The column is described as field name, width and title separated by tabs: a result field
        // Name with width 20 and label Customer gives Name, tab, 20, tab, Customer.
        lookup->GetSelected()->Add(field->GetLookupResultField() + u"\t" + IntToStr(field->GetDisplayWidth()) +
                                   u"\t" + field->GetDisplayLabel());
        lookup->SetShowMatchText(true);
        lookup->SetLookupField(field->GetLookupKeyFields());
        lookup->SetTabStop(false);
        item->SetCustomControl(lookup);
        control = lookup;
    } else if (IsDefaultDateTimePicker(item)) {
        TkxDBCustomDateTimePicker* picker = GetDateTimePicker();
        // A time-only field has no date to pick, so the drop-down button is hidden. The picker is
        // shared, so this is set again for each item.
        picker->SetShowButton(!dynamic_cast<TTimeField*>(item->GetField()));
        control = picker;
    }

    // The handler receives the flag by reference and the control by value: it can veto the chosen
    // control but not put another in its place.
    Boolean allow = control != nullptr;
    DoCalcCustomEdit(item, control, allow);
    if (allow && control) {
        const TRect r = CustomEditRect(GetCol(), GetRow());
        if (control->GetBoundsRect() != r) control->SetBoundsRect(r);
        InitCustomEdit(item, control);
        // The bounds are set a second time because InitCustomEdit may change the parent, font and
        // border, and such changes can resize a control.
        control->SetBoundsRect(r);
        if (item->GetReadOnly() || FReadOnly) kxSetReadOnly(control, true);
        // Text and cell position are taken over when the control becomes current, not on later
        // passes for the same one. HideCustomEdit clears the pointer, so a shared control that
        // moves to another row counts as new.
        if (control != FCurrentCustomEdit) {
            const Boolean unbound = item->GetDataField().empty() || !item->GetEffectiveDataSource();
            // An unbound control has no data link to fill it, so its text comes from the item. A
            // control that always paints keeps its own text, except the shared combo, which may
            // still hold another row's value.
            if (unbound && (!item->GetCustomControlAlwaysPaints() || control == FDefaultCombo)) {
                control->HandleNeeded();
                if (control == FDefaultCombo)
                    FDefaultCombo->SetValue(item->GetEditText());
                else
                    control->SetText(item->GetDisplayText());
            }
            FCustomEditRow = GetRow();
            FCustomEditCol = GetCol();
        }
        FCurrentCustomEdit = control;
    }
    if (FCurrentCustomEdit) FCurrentCustomEdit->SetEnabled(item->GetEnabled());
}

void TkxDataInspector::InitCustomEdit(TkxInspectorItem* Item, TWinControl* Control) {
    if (!Control || !Item) return;
    if (Control->GetParent() != this) {
        Control->SetParent(this);
        Control->HandleNeeded();
    }
    TDataSource* source = Item->GetEffectiveDataSource();
    // Rebinding is limited to a real change of field or source, so repeated passes for the same
    // item leave the binding and selection alone.
    if (kxGetControlDataField(Control) != Item->GetDataField() || kxGetControlDataSource(Control) != source) {
        // The field name is cleared before the source changes, so the old name is not looked up in
        // the new dataset. An item with its own source but no field name then stays unbound.
        kxSetControlDataField(Control, String());
        if (!(Item->GetDataSource() && Item->GetDataField().empty())) {
            if (kxGetControlDataSource(Control) != source) kxSetControlDataSource(Control, source);
            kxSetControlDataField(Control, Item->GetDataField());
        }
        // The message is posted, so the text is selected once the current work is done. Memos are
        // left out and keep their caret.
        if (!dynamic_cast<TCustomMemo*>(Control) && Control->GetEnabled() && Control->HandleAllocated())
            PostMessage(Control->GetHandle(), EM_SETSEL, 0, LPARAM(-1));
    }
    kxSetBoolean(Control, u"Ctl3D", false);
    // A control with a font of its own keeps it; just those that follow their parent take the
    // inspector's font.
    if (kxGetOrdProp(Control, u"ParentFont")) Control->GetFont()->Assign(GetFont());
    Control->SetTabStop(false);
    kxSetBorder(Control, false);
    // The picture mask comes from the item, and loading it from the dataset is switched off so
    // that it does not replace the item's mask.
    if (auto* edit = dynamic_cast<TkxDBCustomEdit*>(Control)) {
        edit->GetPicture()->Assign(Item->GetPicture());
        edit->GetPicture()->SetPictureMaskFromDataSet(false);
    }
}

void TkxDataInspector::CurrentCustomEditSetfocus() {
    if (FCurrentCustomEdit && FCurrentCustomEdit->GetEnabled() && FCurrentCustomEdit->CanFocus())
        FCurrentCustomEdit->SetFocus();
}

void TkxDataInspector::HideCustomEdit(Boolean FocusInspector) {
    if (!FCurrentCustomEdit) return;
    // The focus has to leave before the control is hidden, as a hidden window cannot keep it.
    // Callers passing false look after the focus themselves.
    if (FocusInspector && FCurrentCustomEdit->Focused() && CanFocus()) SetFocus();
    // The pointer is tested again because SetFocus can run exit handlers that lead back here and
    // clear it.
    if (FCurrentCustomEdit) FCurrentCustomEdit->SetVisible(false);
    FCurrentCustomEdit = nullptr;
    FCustomEditRow = FCustomEditCol = -1;
}

// The editor is shown, updated and focused when the inspector is focused:
// unless the row's item refuses it.
void TkxDataInspector::ShowCustomEdit() {
    if (!FCurrentCustomEdit) return;
    Boolean canShow = true;
    if (GetActiveItem()) DoOnCanShowCustomControl(GetActiveItem(), canShow);
    if (!canShow) {
        HideCustomEdit(false);
        return;
    }
    // The editor and its direct children are painted at once instead of waiting for the next paint
    // message.
    FCurrentCustomEdit->SetVisible(true);
    FCurrentCustomEdit->Update();
    for (Integer i = 0; i < FCurrentCustomEdit->GetControlCount(); ++i)
        FCurrentCustomEdit->GetControls(i)->Update();
    if (Focused() || FFocused) CurrentCustomEditSetfocus();
}

Boolean TkxDataInspector::IsActiveControl() {
    if (TCustomForm* form = GetParentForm(this)) return form->GetActiveControl() == this;
    const HWND focus = ::velmora::GetFocus();
    return HandleAllocated() && focus && (focus == GetHandle() || IsChild(GetHandle(), focus));
}

// False tells the caller that the focus was refused. When the inspector cannot take the focus, or
// is being designed, there is nothing to wait for and the answer is true.
Boolean TkxDataInspector::AcquireFocus() {
    if (!CanFocus() || IsDesigning(this)) return true;
    TWinControl* before = FindControl(::velmora::GetFocus());
    SetFocus();
    TkxInspectorItem* item = GetActiveItem();
    TWinControl* now = FindControl(::velmora::GetFocus());
    // The item's own control had the focus and still has it after SetFocus, so it has refused to
    // let go.
    if (item && item->GetCustomControl() && before == item->GetCustomControl() && now == before) return false;
    TInplaceEdit* editor = GetInplaceEditor();
    return Focused() || (editor && editor->Focused());
}

// ---- moving between cells

Boolean TkxDataInspector::InplaceTextMayExit() {
    auto* editor = dynamic_cast<TkxDataInspectorEdit*>(GetInplaceEditor());
    // The check is for an inspector without a data source. With one, UpdateData tests the mask
    // when the record link writes.
    if (!editor || GetDataSource() || !editor->HavePictureMask()) return true;
    if (editor->GetkxPicture()->GetAllowInvalidExit()) return true;
    return editor->IsValidPictureValue(editor->GetText());
}

// Moves the editor's text into the item before the cell is left. False comes from one case: an
// in-place text that fails its picture mask, which leaves the editor as it is so the user can
// correct it.
Boolean TkxDataInspector::TakeEditorValue(TkxInspectorItem* Item) {
    if (!Item) return true;
    if (TWinControl* edit = FCurrentCustomEdit) {
        if (auto* combo = dynamic_cast<TkxDBComboBox*>(edit)) {
            // The value is taken, not the text, because with a mapped list the two can differ.
            Item->SetEditText(combo->GetValue());
        } else if (auto* lookup = dynamic_cast<TkxDBLookupCombo*>(edit)) {
            // An unbound drop-down list is closed with acceptance first, so the highlighted line
            // becomes the text read next.
            if (!lookup->GetDataSource() && lookup->GetStyle() == csDropDownList) lookup->CloseUp(true);
            Item->SetEditText(lookup->GetText());
        } else {
            Item->SetEditText(edit->GetText());
        }
        // The change event depends on the edit control's own modified flag, so passing through a
        // cell without typing does not raise it.
        if (edit->HandleAllocated() && SendMessage(edit->GetHandle(), EM_GETMODIFY, 0, 0)) Item->DoItemTextChanged();
        return true;
    }
    TInplaceEdit* editor = GetInplaceEditor();
    if (!editor || !GetEditorMode() || !editor->GetModified()) return true;
    if (!InplaceTextMayExit()) {
        MessageBeep(0);
        return false;
    }
    // Bound items are skipped here: their text reaches the field through FDataLink and UpdateData.
    if (!Item->GetField() && Item->GetEditText() != editor->GetText()) {
        Item->SetEditText(editor->GetText());
        Item->DoItemTextChanged();
    }
    editor->SetModified(false);
    return true;
}

// Moves to a cell in a fixed order: write back the old cell, move, repaint, then set up the new
// editor. A row out of range is ignored, while the column is clamped: with 3 columns, column 0
// becomes 1 and column 5 becomes 2.
void TkxDataInspector::SetFocusCell(Integer ACol, Integer ARow) {
    if (ARow < 0 || ARow >= GetRowCount()) return;
    if (ACol < 1) ACol = 1;
    if (ACol >= GetColCount()) ACol = GetColCount() - 1;
    const Boolean activeForm = [this] {
        TCustomForm* form = GetParentForm(this);
        return !form || !Screen || Screen->GetActiveCustomForm() == form;
    }();
    // The cell is already current, so nothing is written back; the editor is just set up and shown
    // anew.
    if (ACol == GetCol() && ARow == GetRow()) {
        if (FCurrentCustomEdit) {
            // The inspector takes the focus back first: a hidden editor
            // would leave it nowhere.
            if (FFocused && activeForm && CanFocus()) SetFocus();
            HideCustomEdit(false);
        }
        UpdateCustomEdit();
        ShowCustomEdit();
        return;
    }
    // The indicator row cannot become current. The present row is kept, though the column may
    // still change.
    if (FIndicatorRow->GetEnabled() && ARow < FirstItemRow()) ARow = GetRow();
    const Integer oldRow = GetRow(), oldTop = GetTopRow();
    FCustomControlKeyMode = false;
    FDataLink->UpdateData();
    TkxInspectorItem* oldItem = GetItemByRow(oldRow);
    // EAbort is the silent exception: it stops the move, and the caller's remaining steps, without
    // an error message.
    if (!TakeEditorValue(oldItem)) throw EAbort();

    // A target outside the fully visible cells scrolls: the frame is
    // painted once when the move is complete.
    FStartUpdateOnSelect = ARow < GetTopRow() || ARow >= GetTopRow() + GetVisibleRowCount();
    const Integer oldCol = GetCol();
    try {
        MoveColRow(ACol, ARow, true, true);
    } catch (...) {
        // SelectCell may have called BeginUpdate before the failure. The block must be closed
        // here, or painting would stay suspended.
        FStartUpdateOnSelect = false;
        if (FSelectUpdating) {
            FSelectUpdating = false;
            EndUpdate(false);
        }
        throw;
    }
    FStartUpdateOnSelect = false;
    // Fixed data rows stay in view, so selecting one must not scroll the rest. If the first item
    // row is 1 and 2 rows are fixed, a new top row of 2 is below 3 and the old top row is
    // restored.
    if (FFixedDataRows > 0 && GetTopRow() < FirstItemRow() + FFixedDataRows && oldTop != GetTopRow())
        SetTopRow(oldTop);

    if (FCurrentCustomEdit && (FCustomEditRow != GetRow() || FCustomEditCol != GetCol())) HideCustomEdit(false);
    if (UseDefaultEditor(GetRow()))
        SetEditorMode(true);
    else if (GetInplaceEditor())
        GetInplaceEditor()->Hide();

    // Without scrolling, repainting the old and the new row is enough; after scrolling every row
    // may show another item.
    if (GetTopRow() == oldTop) {
        InvalidateRow(oldRow);
        InvalidateRow(GetRow());
    } else {
        Invalidate();
    }
    if (FSelectUpdating) {
        FSelectUpdating = false;
        EndUpdate(true);
    }
    UpdateCustomEdit();
    InvalidateCell(oldCol, oldRow);
    ShowCustomEdit();
}

bool TkxDataInspector::SelectCell(Integer ACol, Integer ARow) {
    FreeHintWindow();
    Boolean can = true;
    if (OnBeforeSelectCell) OnBeforeSelectCell(this, GetItemByRow(ARow), can);
    // This comes before the refusals below, so the block may be open even when the answer is
    // false. SetFocusCell closes it after a normal move and after an exception; the second flag
    // prevents opening it twice.
    if (FStartUpdateOnSelect && !FSelectUpdating) {
        FSelectUpdating = true;
        BeginUpdate();
    }
    if (ACol < 1) return false;
    if (!can) return false;
    if (FCurrentCustomEdit && (ACol != FCustomEditCol || ARow != FCustomEditRow)) {
        TWinControl* edit = FCurrentCustomEdit;
        // Taking the focus makes the editor run its exit handling while the old cell is still
        // current.
        if (edit->GetVisible() && edit->Focused() && CanFocus()) SetFocus();
        // That exit handling may have hidden the editor already, in which case this selection is
        // dropped. An editor that still has the focus has refused to leave, and the move is
        // aborted.
        if (!FCurrentCustomEdit) return false;
        if (edit->Focused()) throw EAbort();
        HideCustomEdit(false);
    }
    if (TkxInspectorItem* item = GetItemByRow(ARow); item && !item->GetField()) {
        // While the flag is set, SetEditText and RefreshInplaceEditor do nothing, so reading the
        // new row's text cannot write into an item or reload the editor.
        FSkipEditTextUpdate = true;
        item->FEditText = GetEditText(1, ARow);
        FSkipEditTextUpdate = false;
    }
    InvalidateRow(GetRow());
    InvalidateRow(ARow);
    return TCustomGrid::SelectCell(ACol, ARow);
}

// Keeps the editor over its cell after scrolling or resizing. Fixed data rows count as shown at
// any scroll position; other rows must lie from the top row up to, but not including, the top row
// plus the visible count.
void TkxDataInspector::UpdateCurrentEditPosition() {
    if (!FCurrentCustomEdit) return;
    const Integer last = GetTopRow() + GetVisibleRowCount();
    const Integer fixed = FirstItemRow() + FFixedDataRows;
    const Boolean shown = FCustomEditRow < fixed || (FCustomEditRow >= GetTopRow() && FCustomEditRow < last);
    const TRect r = CustomEditRect(FCustomEditCol, FCustomEditRow);
    if (!shown || r.Right <= r.Left || r.Bottom <= r.Top) {
        HideCustomEdit(true);
        return;
    }
    if (FCurrentCustomEdit->GetBoundsRect() != r) FCurrentCustomEdit->SetBoundsRect(r);
    if (!FCurrentCustomEdit->GetVisible()) FCurrentCustomEdit->SetVisible(true);
    if (FFocused && !FCurrentCustomEdit->Focused()) CurrentCustomEditSetfocus();
}

void TkxDataInspector::RefreshInplaceEditor() {
    if (TInplaceEdit* e = GetInplaceEditor(); e && GetEditorMode() && !FSkipEditTextUpdate) e->UpdateContents();
}

// ---- texts of the cells

String TkxDataInspector::GetEditText(Integer ACol, Integer ARow) {
    TkxInspectorItem* item = GetItemByRow(ARow);
    if (!item || ACol < 1) return String();
    TField* field = item->GetField();
    // The editor's text is kept for unbound items as well: SetEditText
    // tells an edit from the text handed back by a hiding editor by it.
    if (!field) FEditText = item->GetEditText();
    else if (!field->GetDataSet() || !field->GetDataSet()->GetActive()) return String();
    else FEditText = IsMemoLike(field) ? field->GetAsString() : field->GetEditText();
    return FEditText;
}

void TkxDataInspector::SetEditText(Integer, Integer ARow, const String& Value) {
    if (FSkipEditTextUpdate) return;
    // The editor hands its text back when it hides; unchanged, it is no edit.
    if (Value == FEditText) return;
    TkxInspectorItem* item = GetItemByRow(ARow);
    FEditText = Value;
    if (!item) return;
    // A bound edit is not written yet; the link is just marked, and UpdateData later takes the
    // text from FEditText. An unbound item has no such step and gets its text at once.
    if (item->GetField()) FDataLink->Modified();
    else item->SetEditText(Value);
}

String TkxDataInspector::GetEditMask(Integer, Integer) {
    TkxInspectorItem* item = GetActiveItem();
    TField* field = item ? item->GetField() : nullptr;
    return field && FDataLink->GetActive() ? field->GetEditMask() : String();
}

Integer TkxDataInspector::GetEditLimit() {
    TkxInspectorItem* item = GetActiveItem();
    TField* field = item ? item->GetField() : nullptr;
    // Just string fields limit the length; for the others 0 stands for no limit.
    return dynamic_cast<TStringField*>(field) ? field->GetSize() : 0;
}

bool TkxDataInspector::CanEditAcceptKey(Char Key) {
    TkxInspectorItem* item = GetActiveItem();
    TField* field = item ? item->GetField() : nullptr;
    if (!field) return true;
    return FDataLink->GetActive() && field->IsValidChar(Key);
}

// ---- writing values back

bool TkxDataInspector::CanEditModify() {
    TkxInspectorItem* item = GetActiveItem();
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return !FReadOnly && !(item && item->GetReadOnly()) && GetRowCount() > 0;
    // Beginning and end together mean an empty dataset, where an edit would start a new record;
    // that needs the insert option.
    if (ds->GetBof() && ds->GetEof() && FDataLink->GetDataSource()->GetState() == dsBrowse &&
        !FOptions.Contains(ovAllowInsert))
        return false;
    if (FReadOnly || !FDataLink->GetActive() || FDataLink->GetReadOnly() || GetRowCount() == 0) return false;
    if (!item || item->GetReadOnly()) return false;
    TField* field = item->GetField();
    if (field && field->GetReadOnly()) return false;
    TDataLink* link = item->GetEffectiveDataLink();
    if (!link) return false;
    link->Edit();
    // Edit is a request that can go unfulfilled, so the resulting state decides, not the call.
    const Boolean editing = link->GetEditing();
    if (editing) {
        if (link == FDataLink.get())
            FDataLink->Modified();
        else {
            if (auto* own = dynamic_cast<TFieldDataLink*>(link)) own->Modified();
            FDataLink->Modified();
        }
    }
    return editing;
}

// Called to write the in-place text to the field. Check box rows are left out because
// ToggleCheckbox sets their field directly.
void TkxDataInspector::UpdateData() {
    if (UseCheckbox(GetRow())) return;
    TkxInspectorItem* item = GetActiveItem();
    auto* editor = dynamic_cast<TkxDataInspectorEdit*>(GetInplaceEditor());
    if (editor && editor->HavePictureMask() && FDataLink->isFieldModified() &&
        !editor->GetkxPicture()->GetAllowInvalidExit() && !editor->IsValidPictureValue(FEditText)) {
        String msg = SMaskEditErr;
        Boolean doDefault = true;
        ValidationErrorUsingMask(item, msg, doDefault);
        // A handler that clears the flag has dealt with the error itself: no exception is raised,
        // and the invalid text is still not written.
        if (doDefault) {
            MessageBeep(0);
            throw EInvalidOperation(msg);
        }
        return;
    }
    TField* field = item ? item->GetField() : nullptr;
    TDataSource* source = item ? item->GetEffectiveDataSource() : nullptr;
    // Setting a field needs the dataset in edit or insert state, so in other states the text is
    // left unwritten.
    if (!field || !source || !(source->GetState() == dsEdit || source->GetState() == dsInsert)) return;
    // A local copy is used because setting the field can make the grid read the cell again, which
    // overwrites FEditText.
    const String text = FEditText;
    // Compared before the write, as afterwards the field would hold the new text and the change
    // could no longer be seen.
    FEditorTextEqualsField = text == field->GetEditText();
    const Boolean changed = !FEditorTextEqualsField;
    auto* numeric = dynamic_cast<TNumericField*>(field);
    const Boolean isInt = dynamic_cast<TIntegerField*>(field) != nullptr;
    const Boolean isFloat = dynamic_cast<TFloatField*>(field) != nullptr;
    TDateTime date = 0;
    if (IsMemoLike(field)) {
        field->SetAsString(text);
    } else if (dynamic_cast<TDateTimeField*>(field) && (kxStrToDate(text) || kxStrToDateTime(text)) &&
               kxScanDate(text, date)) {
        // The time of day is the fraction of the date-time number. With a scanned date of 45000
        // and a full value of 45000.75, 0.75 is added and the field gets 45000 at 18:00.
        const TDateTime whole = StrToDateTime(text);
        field->SetAsDateTime(date + (whole - std::floor(whole)));
    } else if (numeric && (isInt || isFloat) && !numeric->GetDisplayFormat().empty() && !text.empty()) {
        Extended value = 0;
        // Text shown through a display format is parsed with that format. If this fails, the field
        // gets the raw text and applies its own conversion. Integers are rounded half away from
        // zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (!kxStrToFloat2(text, value, numeric->GetDisplayFormat()))
            field->SetText(text);
        else if (isFloat)
            field->SetAsFloat(value);
        else
            field->SetAsInteger(Integer(std::lround(value)));
    } else {
        field->SetText(text);
    }
    if (changed) FieldChanged(field);
}

void TkxDataInspector::ValidationErrorUsingMask(TkxInspectorItem* Item, String& Msg, Boolean& DoDefault) {
    if (OnValidationErrorUsingMask) OnValidationErrorUsingMask(this, Item, Msg, DoDefault);
}

// Brings pending input as far as the field without leaving the cell. The editor's text goes first,
// since the record link's UpdateData writes what is in FEditText by then.
void TkxDataInspector::FlushContents() {
    TkxInspectorItem* item = GetActiveItem();
    if (item && !TakeEditorValue(item)) throw EAbort();
    if (!FCurrentCustomEdit && GetEditorMode() && GetInplaceEditor()) {
        // A bound cell's text reaches the field through the record link.
        FSkipEditTextUpdate = false;
        UpdateText();
    }
    FDataLink->UpdateData();
}

void TkxDataInspector::ToggleCheckbox(TkxInspectorItem* Item) {
    if (!Item || !Item->GetEnabled()) return;
    TStrings* lines = Item->GetPickList()->GetItems();
    auto line = [lines](Integer I) { return I < lines->GetCount() ? lines->Get(I) : String(); };
    if (TField* field = Item->GetField()) {
        if (!CanEditModify()) return;
        field->SetText(field->GetEditText() != line(0) ? line(0) : line(1));
        // The item takes the text back from the field, which may have converted it.
        Item->SetEditText(field->GetEditText());
    } else {
        if (FReadOnly || Item->GetReadOnly()) return;
        Item->SetEditText(Item->GetEditText() != line(0) ? line(0) : line(1));
    }
    Item->DoItemTextChanged();
}

void TkxDataInspector::WMChar(TMessage& Message) {
    if (Char(Message.WParam) == u' ' && UseCheckbox(GetRow()) && TCustomGrid::GetOptions().Contains(goEditing)) {
        ToggleCheckbox(GetActiveItem());
        InvalidateCell(1, GetRow());
    }
    // Typed characters stay the inspector's: the platform grid would open
    // its editor with them.
    Message.Result = 0;
}

// ---- the default combo box

TkxInspectorComboBox::TkxInspectorComboBox(TComponent* AOwner) : TkxDBComboBox(AOwner) { SetTabStop(false); }

// The first click of a double click lands on the grid and creates the combo, so the second arrives
// as a plain press. With a creation time of 1000, a press at 1300 and a limit of 500 ms, the
// difference of 300 makes it a double click. Clearing ClickTime limits this to the first press.
void TkxInspectorComboBox::WndProc(TMessage& Message) {
    if (Message.Msg == WM_LBUTTONDOWN && ClickTime != 0) {
        const DWORD now = GetMessageTime();
        if (now - ClickTime <= GetDoubleClickTime()) Message.Msg = WM_LBUTTONDBLCLK;
        ClickTime = 0;
    }
    TkxDBComboBox::WndProc(Message);
}

void TkxInspectorComboBox::DblClick() {
    TkxDBComboBox::DblClick();
    if (Inspector) Inspector->DblClick();
}

// An item with a button handler gets its event instead of the list. The current editor is fetched
// again afterwards, because the handler may have moved to another cell or hidden the combo.
void TkxInspectorComboBox::DropDown() {
    TkxInspectorItem* item = Inspector ? Inspector->GetActiveItem() : nullptr;
    if (!item || !item->OnEditButtonClick) {
        TkxDBComboBox::DropDown();
        return;
    }
    item->OnEditButtonClick(Inspector, item);
    auto* combo = dynamic_cast<TkxDBComboBox*>(Inspector->GetCurrentCustomEdit());
    if (!combo) return;
    if (combo->GetButtonStyle() != cbsEllipsis) {
        item->SetEditText(combo->GetValue());
    } else if (Inspector->CanEditModify()) {
        // With an ellipsis button the value is taken once the cell may be modified. FEditText is
        // set as well, since UpdateData writes the field from it.
        item->SetEditText(combo->GetValue());
        Inspector->FEditText = item->GetEditText();
    }
}

void TkxInspectorComboBox::CloseUp(Boolean Accept) {
    TkxInspectorItem* item = Inspector ? Inspector->GetActiveItem() : nullptr;
    // The old text and the open state are read first, as the inherited CloseUp can change both.
    // The item then takes the value after an accepted close of an open list, and the event is
    // raised if its text differs.
    const String before = item ? item->GetEditText() : String();
    const Boolean wasOpen = IsDroppedDown();
    TkxDBComboBox::CloseUp(Accept);
    if (!Accept || !wasOpen || !item) return;
    item->SetEditText(GetValue());
    if (item->GetEditText() != before) item->DoItemTextChanged();
}

} // namespace velmora
