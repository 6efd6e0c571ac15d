// The grid's keyboard: its key map, Tab through the tab-stop columns, the
// record moves at the dataset's ends, column moves, ditto from the rows
// shown above and below, the search row's editor, the controls a cell's
// control-type line names, and the thread keyboard hook that carries keys
// from those controls to the grid.
#include "grid/kxdbigrd.h"

#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "foundation/kxpaintoptions.h"
#include "grid/kxdbigrd_internal.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/customframe.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/hooks.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// A zero shortcut means none is set: IsShortCut turns away key 0 before comparing, so a grid left
// at these defaults never dittos from the keyboard.
VELMORA_PUBLISHED(TkxDittoAttributes) {
    r.Property(u"DittoDirection", &TkxDittoAttributes::GetDittoDirection, &TkxDittoAttributes::SetDittoDirection)
        .Default(kxDittoPrior);
    r.Property(u"ShortCutDittoField", &TkxDittoAttributes::GetShortCutDittoField,
               &TkxDittoAttributes::SetShortCutDittoField)
        .Default(TShortCut(0));
    r.Property(u"ShortCutDittoRecord", &TkxDittoAttributes::GetShortCutDittoRecord,
               &TkxDittoAttributes::SetShortCutDittoRecord)
        .Default(TShortCut(0));
    r.Property(u"Options", &TkxDittoAttributes::GetOptions, &TkxDittoAttributes::SetOptions)
        .Default(TkxDittoOptions{});
}

// A source of the same kind is copied field by field, without going through the setters. A null
// source or one of another class fails the cast and is left to the base class.
void TkxDittoAttributes::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxDittoAttributes*>(Source)) {
        FDittoDirection = s->FDittoDirection;
        FShortCutDittoField = s->FShortCutDittoField;
        FShortCutDittoRecord = s->FShortCutDittoRecord;
        FOptions = s->FOptions;
        return;
    }
    TPersistent::Assign(Source);
}

// ---- the key map

Boolean TkxCustomDBGrid::CustomEditChildHasFocus() {
    // Only a direct child of the current custom edit counts. If the custom edit itself has the
    // focus, or a control nested deeper inside it, the answer is false.
    TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
    return CurrentCustomEdit && active && active->GetParent() == CurrentCustomEdit;
}

// F2 opens the in-place editor only through this test: there must be a selected field, it must not
// be a blob, and the cell must not belong to one of the grid's own controls.
Boolean TkxCustomDBGrid::ShouldShowEditor() {
    TField* f = GetSelectedField();
    return f && !f->IsBlob() && !IsKXControl(GetCol(), GetRow());
}

// Without dgConfirmDelete the answer is yes and no question appears. With it, any result other
// than Cancel counts as consent.
Boolean TkxCustomDBGrid::DeletePrompt() {
    if (!FOptions.Contains(dgConfirmDelete)) return true;
    return MessageDlg(SDeleteRecordQuestion, mtConfirmation, mbOKCancel, 0) != mrCancel;
}

// The key map runs in stages: the base step with the user's handler, focus checks, the mirrored
// arrows, the Ctrl combinations, then the plain keys. Key and the focus may change on the way, so
// the order of the stages matters.
void TkxCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    if (IsDropDownGridFocused()) return;
    // User handlers and dataset events run from here may free the grid. The guard tells whether
    // this object still exists, and it has to be tested before any member is touched after such a
    // call.
    TControlGuard alive(this);
    // The control's own step fires OnKeyDown; the platform grid's key map
    // is replaced by the one below.
    TCustomControl::KeyDown(Key, Shift);
    if (!alive || !FDataLink->GetActive() || !CanGridAcceptKey(Key, Shift)) return;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const bool ctrl = Shift.Contains(ssCtrl);
    if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
        Update();
        // Before a move between records the custom edit is parked 10 pixels beyond the right edge
        // of the client area, so it does not stay over the old row while the rows change.
        if (CurrentCustomEdit) CurrentCustomEdit->SetLeft(GetClientWidth() + 10);
        if (!AcquireFocus() || !alive) return;
    }
    // In a right-to-left layout the left arrow means the next column. Swapping the keys once here
    // lets the code below think in column order; Ctrl+Left and Ctrl+Right are not swapped.
    if (!ctrl && UseRightToLeftAlignment()) {
        if (Key == VK_LEFT)
            Key = VK_RIGHT;
        else if (Key == VK_RIGHT)
            Key = VK_LEFT;
    }
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    if (!ctrl) {
        switch (Key) {
        case VK_TAB:
        case VK_RETURN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE:
            // The focus is taken back from inside the custom edit first, as the check below drops
            // the key when neither the grid nor one of its own editors is focused.
            if (CustomEditChildHasFocus()) SetFocus();
            // With FAcquireFocus set, a navigation key is ignored while the focus is elsewhere, so
            // the grid does not move under another control. The check does not apply when the
            // dataset is being designed or the grid cannot take the focus.
            if (FAcquireFocus && CanFocus() && !ds->GetComponentState().Contains(csDesigning)) {
                // The search row's editor is the grid's own, as the in-place
                // editor is: its Tab moves it between the columns.
                TInplaceEdit* editor = GetInplaceEditor();
                const bool searching = FSearchMode && FSearchEditor && FSearchEditor->Focused();
                if (!Focused() && !(editor && editor->HandleAllocated() && editor->Focused()) && !searching)
                    return;
            }
            break;
        default: break;
        }
    }
    const Integer fieldCount = ds->GetFieldCount();
    if (ctrl) {
        switch (Key) {
        case VK_PRIOR:
        // The active record is an index into the shown rows, so moving back by it lands on the
        // first of them: from index 3 the move is -3.
        case VK_UP: FDataLink->MoveBy(-FDataLink->GetActiveRecord()); break;
        case VK_NEXT:
        // This lands on the last buffered row. With 10 buffered rows and index 3 the move is 10 -
        // 3 - 1 = 6, which reaches index 9.
        case VK_DOWN: FDataLink->MoveBy(FDataLink->GetBufferCount() - FDataLink->GetActiveRecord() - 1); break;
        case VK_HOME: ds->First(); break;
        case VK_END: ds->Last(); break;
        case VK_LEFT:
            // Ctrl+Left is decided in order: a grid nested in a published grid asks its parent to
            // collapse it, an expand button in the current cell collapses its child grid, and
            // otherwise the selection goes to the first column.
            if (auto* parent = dynamic_cast<TkxCustomDBGrid*>(GetParent()); parent && parent->IsPublishedGrid())
                parent->CollapseChildGrid();
            else if (CurrentCustomEdit && kxIsClass(CurrentCustomEdit, u"TkxExpandButton"))
                CollapseChildGrid();
            else
                MoveCol(0);
            break;
        case VK_RIGHT:
            if (CurrentCustomEdit && kxIsClass(CurrentCustomEdit, u"TkxExpandButton")) {
                // The button is opened through its published Expanded property, looked up by name,
                // so this code needs no knowledge of the button's class. Nothing happens if the
                // property is missing or a drop-down grid is already showing.
                if (PPropInfo expanded = GetExtendedPropInfo(CurrentCustomEdit, u"Expanded");
                    expanded && !IsDropDownGridShowing())
                    SetOrdProp(CurrentCustomEdit, expanded, 1);
            } else {
                MoveCol(fieldCount - 1);
            }
            break;
        case VK_DELETE:
            // DeletePrompt stands last so that the question appears only when every other
            // condition already permits the delete.
            if (FKeyOptions.Contains(dgAllowDelete) && !FReadOnly && ds->GetCanModify() &&
                FOptions.Contains(dgEditing) && DeletePrompt()) {
                ds->Delete();
                HideEditor();
            }
            // The key is cleared whether or not a record was deleted, so Ctrl+Delete counts as
            // handled even when it was refused.
            Key = 0;
            break;
        default: break;
        }
        // Ctrl combinations end here, including those with no case above, so none of them reaches
        // the plain key map.
        return;
    }
    switch (Key) {
    case VK_TAB:
        if (!Shift.Contains(ssAlt)) Tab(!Shift.Contains(ssShift));
        break;
    case VK_RETURN:
        if (FKeyOptions.Contains(dgEnterToTab)) Tab(!Shift.Contains(ssShift));
        break;
    case VK_ESCAPE:
        FDataLink->Reset();
        // An editor that is shown permanently is not hidden by Escape. Its text is checked against
        // the picture again instead, provided OnCheckValue is assigned.
        if (!FOptions.Contains(dgAlwaysShowEditor)) {
            HideEditor();
        } else if (OnCheckValue) {
            if (auto* editor = dynamic_cast<TkxInplaceEdit*>(GetInplaceEditor()))
                editor->IsValidPictureValue(editor->GetText());
        }
        break;
    case VK_PRIOR: FDataLink->MoveBy(-GetVisibleRowCount()); break;
    case VK_NEXT: FDataLink->MoveBy(GetVisibleRowCount()); break;
    case VK_HOME:
        // With a single field or whole-row selection there is no column to move to, so Home and
        // End go to the ends of the dataset.
        if (fieldCount == 1 || FOptions.Contains(dgRowSelect))
            ds->First();
        else
            MoveCol(0);
        break;
    case VK_END:
        if (fieldCount == 1 || FOptions.Contains(dgRowSelect))
            ds->Last();
        else
            MoveCol(fieldCount - 1);
        break;
    case VK_LEFT:
        if (FOptions.Contains(dgRowSelect))
            PriorRow();
        else
            MoveCol(GetSelectedIndex() - 1);
        break;
    case VK_RIGHT:
        if (FOptions.Contains(dgRowSelect)) {
            NextRow();
        } else {
            const Integer index = GetSelectedIndex();
            // This is the number of data columns among the fixed ones. With 3 fixed columns and an
            // indicator offset of 1 it is 2, so data columns 0 and 1 are fixed.
            const Integer fixedData = GetFixedCols() - FIndicatorOffset;
            if (FOptions.Contains(dgFixedEditable) && index < fixedData) {
                // From the last fixed data column the next one on screen is the leftmost scrolled
                // column, which need not be index + 1. With an offset of 1 and LeftCol at 6, Right
                // goes to data column 5.
                if (index == fixedData - 1)
                    MoveCol(GetLeftCol() - FIndicatorOffset);
                else
                    MoveCol(index + 1);
            } else {
                MoveCol(index + 1);
            }
        }
        break;
    case VK_UP: PriorRow(); break;
    case VK_DOWN: NextRow(); break;
    case VK_INSERT:
        if (!FReadOnly && FOptions.Contains(dgEditing) && FKeyOptions.Contains(dgAllowInsert)) ds->Insert();
        break;
    case VK_F2:
        if (ShouldShowEditor()) SetEditorMode(true);
        break;
    default: break;
    }
}

// In search mode Tab moves the search editor and stops at the first and last columns. Otherwise it
// looks for the next tab-stop column, wrapping to a neighbouring row or leaving the grid at the
// ends, as dgTabExitsOnLastCol decides.
void TkxCustomDBGrid::Tab(Boolean GoForward) {
    if (FSearchMode && FSearchEditor) {
        const Integer before = FSearchEditor->Column;
        if (GoForward) {
            if (FSearchEditor->Column < GetFieldCount() - 1) ++FSearchEditor->Column;
        } else if (FSearchEditor->Column > 0) {
            --FSearchEditor->Column;
        }
        // Only Column has changed so far. The editor's FieldName still names the old column, and
        // UpdateSearchEditor relies on that to store the typed text in the right place.
        if (FSearchEditor->Column != before) UpdateSearchEditor(FSearchEditor->Column);
        return;
    }
    const Integer selected = GetSelectedIndex();
    const Integer last = GetFieldCount() - 1;
    // Going backwards the walk ends at this data column. Fixed columns are passed over unless
    // dgFixedEditable is set: 3 fixed columns with an offset of 1 give 2.
    const Integer firstEditable = FOptions.Contains(dgFixedEditable) ? 0 : GetFixedCols() - FIndicatorOffset;
    TCustomForm* form = GetParentForm(this);
    Integer candidate = selected;
    TControlGuard alive(this);
    // One pass per candidate column; at most one wrap to another row comes
    // back to the selected column, which ends the walk.
    for (Integer pass = 0; pass <= 2 * (last + 2) && alive; ++pass) {
        candidate += GoForward ? 1 : -1;
        if (GoForward && candidate > last) {
            HideControls();
            if (FOptions.Contains(dgTabExitsOnLastCol)) {
                // The next control of the form takes the focus.
                if (form) form->SelectNext(this, true, true);
                return;
            }
            if (selected == 0 && GetTabStops(FIndicatorOffset)) SuppressShowEditor = true;
            NextRow();
            candidate = 0;
        } else if (!GoForward && candidate < firstEditable) {
            HideControls();
            if (FOptions.Contains(dgTabExitsOnLastCol)) {
                if (form) form->SelectNext(this, false, true);
                return;
            }
            if (last != selected && last >= 0 && GetTabStops(last + FIndicatorOffset)) SuppressShowEditor = true;
            PriorRow();
            candidate = last;
        }
        // Being back at the selected column means no other tab stop was found, and there is
        // nothing to move. In a grid with one column, Tab steps to 1, which is past the last index
        // 0, goes to the next row and returns here with candidate 0.
        if (!alive || candidate == selected) return;
        const Integer col = candidate + FIndicatorOffset;
        // Tab stops are kept by grid column, indicator included, while the walk counts data
        // columns, hence the offset.
        if (col >= 0 && col < GetColCount() && GetTabStops(col)) {
            SuppressShowEditor = false;
            // A fixed column is entered by moving the cell directly, so the saving of pending data
            // and the exit and enter events are called here by hand. The scrolled part then goes
            // back to its first column.
            if (col < GetFixedCols() && FOptions.Contains(dgFixedEditable)) {
                FDataLink->UpdateData();
                HideControls();
                MoveColRow(col, GetRow(), false, true);
                ColExit();
                ColEnter();
                InvalidateEditor();
                SetLeftCol(GetFixedCols());
            } else {
                MoveCol(candidate);
            }
            return;
        }
        SuppressShowEditor = false;
    }
}

void TkxCustomDBGrid::NextRow() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    // A new record nobody has typed into is cancelled rather than kept. If it is already at the
    // end, nothing happens, so repeated Down presses do not pile up blank records.
    if (InsertUnchanged()) {
        if (ds->Eof()) return;
        ds->Cancel();
    } else if (ds->Eof()) {
        const Integer active = FDataLink->GetActiveRecord();
        // The dataset can be at its end while the active row is not the last one shown. The move
        // then stays within the buffer: with 5 records and index 2 the active row becomes 3.
        if (active >= 0 && active < FDataLink->GetRecordCount() - 1 && ds->GetState() != dsInsert)
            FDataLink->SetActiveRecord(active + 1);
        else
            ds->Next();
    } else {
        ds->Next();
    }
    // A read-only grid appends no record, as it inserts none.
    if (ds->Eof() && ds->GetCanModify() && !FReadOnly && FOptions.Contains(dgEditing) &&
        FKeyOptions.Contains(dgAllowInsert)) {
        // Reaching this point means the dataset is at its end and the options permit an insert, so
        // moving down past the last record opens a new one. The controls are hidden first because
        // they belong to the row being left.
        HideControls();
        ds->Append();
    }
}

void TkxCustomDBGrid::PriorRow() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    // An untouched record at the end is dropped, and the cancel alone takes the cursor off it.
    // Calling Prior as well could skip a row.
    if (InsertUnchanged() && ds->Eof())
        ds->Cancel();
    else if (ds->Bof() && FDataLink->GetActiveRecord() > 0)
        FDataLink->SetActiveRecord(FDataLink->GetActiveRecord() - 1);
    else
        ds->Prior();
}

void TkxCustomDBGrid::KeyPress(Char& Key) {
    // The key as typed is kept because Enter may become Tab for the base class, while the steps
    // after it must still know that Enter was pressed.
    const Char original = Key;
    if (FKeyOptions.Contains(dgEnterToTab) && Key == Char(VK_RETURN)) Key = Char(VK_TAB);
    // Key is tested here, not the original: when Enter has just been turned into Tab, this save is
    // skipped.
    if (!FOptions.Contains(dgAlwaysShowEditor) && Key == Char(VK_RETURN)) FDataLink->UpdateData();
    TControlGuard alive(this);
    TCustomGrid::KeyPress(Key);
    if (!alive) return;
    if (!FOptions.Contains(dgAlwaysShowEditor) && original == Char(VK_RETURN)) {
        if (!CanEditShow() && GetEditorMode()) HideEditor();
        // Enter is handed back to the caller when the cell can show no editor or when the current
        // custom edit wants returns for itself.
        if (!CanEditShow() || (CurrentCustomEdit && kxGetWantReturns(CurrentCustomEdit))) Key = original;
    }
}

// ---- columns

void TkxCustomDBGrid::MoveCol(Integer DataCol) {
    // Pending edits are written before anything moves. If that raises an exception, the selection
    // stays on the column with the value in question.
    FDataLink->UpdateData();
    const Integer count = GetFieldCount();
    // The inner max keeps the upper bound at 0 when there are no fields; std::clamp requires that
    // the upper bound is not below the lower one.
    DataCol = std::clamp(DataCol, 0, std::max(0, count - 1));
    // Without dgFixedEditable the fixed data columns cannot be selected. With 3 fixed columns and
    // an offset of 1, a request for column 0 becomes 2.
    if (!FOptions.Contains(dgFixedEditable)) DataCol = std::max(DataCol, GetFixedCols() - FIndicatorOffset);
    // Asking for the current column ends here, so it causes no exit and enter events and no
    // flicker of the editor.
    if (DataCol == GetCol() - FIndicatorOffset) return;
    const Integer target = DataCol + FIndicatorOffset;
    if (target >= GetColCount()) return;
    const Integer oldLeft = GetLeftCol();
    const Integer colBefore = GetCol();
    TControlGuard alive(this);
    // The flag keeps a ColExit handler that itself calls MoveCol from firing ColExit again. It is
    // cleared on an exception too; otherwise later moves would skip the event.
    if (!FInColExit) {
        FInColExit = true;
        try {
            ColExit();
        } catch (...) {
            FInColExit = false;
            throw;
        }
        FInColExit = false;
        // If the handler has moved to another column, its choice stands and this move is given up.
        if (!alive || GetCol() != colBefore) return;
    }
    HideEditor();
    if (!SuppressShowEditor && FOptions.Contains(dgAlwaysShowEditor) && !IsKXControl(target, GetRow()))
        HideControls();
    if (FOptions.Contains(dgFixedEditable)) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        // A target that is not fully visible is moved to and then scrolled into view by
        // UpdateLeftCol. A visible one needs only the change of column.
        if (target > info.Horz.LastFullVisibleCell || target < GetLeftCol()) {
            SetDefaultDrawing(true);
            MoveColRow(target, GetRow(), false, true);
            UpdateLeftCol(GetCol());
            SetDefaultDrawing(false);
        } else {
            SetCol(target);
        }
    } else {
        SetCol(target);
    }
    if (!alive) return;
    // The permanent editor comes back only on cells it can serve: not on those with their own
    // control or on memos, and not on read-only ones when ecoDisableEditorIfReadOnly is set.
    if (!SuppressShowEditor && FOptions.Contains(dgAlwaysShowEditor) && !IsKXControl(target, GetRow()) &&
        !IsMemoField(target, GetRow())) {
        TField* f = GetColField(DataCol);
        const bool readOnly = f && (f->GetReadOnly() || GetColumn(DataCol)->GetReadOnly());
        if (!FEditControlOptions.Contains(ecoDisableEditorIfReadOnly) || !readOnly) ShowEditor();
    }
    ColEnter();
    // The rest only matters if the move scrolled the grid horizontally and there is still a window
    // to repaint.
    if (!alive || GetLeftCol() == oldLeft || !HandleAllocated()) return;
    // The line at the fixed columns' edge repaints after the scroll.
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer lo = std::min(oldLeft, GetLeftCol()), hi = std::max(oldLeft, GetLeftCol());
    Integer distance = 0;
    // The distance is the width of the columns scrolled past, grid lines included. From left
    // column 2 to 4, with widths of 80 and 60 and lines of 1, it is 81 + 61 = 142.
    for (Integer c = lo; c < hi; ++c) distance += GetColWidths(c) + info.Horz.EffectiveLineWidth;
    // A scroll wider than the scrolling area leaves no old cell on screen, so no displaced edge
    // line can remain.
    if (distance > info.Horz.GridBoundary - info.Horz.FixedBoundary) return;
    // From here the sign gives the direction: negative when the left column has grown, positive
    // when the grid has scrolled back.
    if (GetLeftCol() > oldLeft) distance = -distance;
    TRect strip{0, 0, 1, GetClientHeight()};
    if (!UseRightToLeftAlignment()) {
        if (distance <= 0) return;
        // On scrolling back, the pixels that stood at the fixed edge have shifted right by the
        // distance. With the edge at 100 and a distance of 142, the strip is one pixel wide at
        // 242.
        strip.Left = info.Horz.FixedBoundary + distance;
    } else {
        // Mirrored, the strip matters on scrolling forward: a distance of -142 gives x = 142.
        // After scrolling back the value is negative and lies outside the window.
        strip.Left = -distance;
    }
    strip.Right = strip.Left + 1;
    InvalidateRect(GetHandle(), &strip, FALSE);
}

// Scrolls just far enough sideways to bring a column fully into view. The row counts in the first
// check, but only the left column is ever changed here.
void TkxCustomDBGrid::UpdateLeftCol(Integer ACol) {
    if (!HandleAllocated()) return;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const Integer row = GetRow();
    if (ACol <= info.Horz.LastFullVisibleCell && row <= info.Vert.LastFullVisibleCell && ACol >= GetLeftCol() &&
        row >= GetTopRow())
        return;
    const TGridCoord smallest = CalcMaxTopLeft(TGridCoord{ACol, row}, info);
    Integer left = GetLeftCol();
    // A column hidden on the left becomes the leftmost one; a column beyond the right edge uses
    // the position worked out by CalcMaxTopLeft. A fixed column never causes a scroll.
    if (ACol < GetLeftCol() && ACol >= GetFixedCols())
        left = ACol;
    else if (ACol > info.Horz.LastFullVisibleCell)
        left = smallest.X;
    if (left == GetLeftCol()) return;
    // The scroll is done with updating held back, and the single Invalidate afterwards repaints
    // the result. The catch keeps BeginUpdate and EndUpdate paired if the scroll raises an
    // exception.
    BeginUpdate();
    try {
        SetLeftCol(left);
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
    Invalidate();
}

void TkxCustomDBGrid::ShowEditor() {
    if (FEditControlOptions.Contains(ecoDisableEditorIfReadOnly)) {
        // Either the field or its column being read-only is enough to keep the editor closed. With
        // no selected field the base class decides.
        if (TField* f = GetSelectedField())
            if (f->GetReadOnly() || GetColumn(GetSelectedIndex())->GetReadOnly()) return;
    }
    TCustomGrid::ShowEditor();
}

TInplaceEdit* TkxCustomDBGrid::CreateEditor() { return new TkxInplaceEdit(this, 0); }

// ---- ditto

Boolean TkxCustomDBGrid::IsShortCut(TWMKey& Message) {
    // Returning true tells the keyboard hook to withhold the key from the focused control.
    const TShiftState shift = KeyDataToShiftState(Message.KeyData());
    const TShortCut key = ShortCut(Message.CharCode(), shift);
    // Shortcuts that are not set are also 0, so without this test an unmapped key would match
    // them.
    if (key == 0) return false;
    TkxDittoAttributes* ditto = FDittoAttributes.get();
    if (key == ditto->GetShortCutDittoRecord()) {
        TDataSet* ds = FDataLink->GetDataSet();
        if (!ds) return true;
        std::vector<TField*> fields;
        // Skipping hidden fields means walking the grid's own field list; otherwise every field of
        // the dataset is copied, shown or not.
        if (ditto->GetOptions().Contains(kxdoSkipHiddenFields)) {
            for (Integer i = 0; i < GetFieldCount(); ++i)
                if (TField* f = FDataLink->GetFields(i)) fields.push_back(f);
        } else {
            for (TField* f : *ds->GetFields()) fields.push_back(f);
        }
        // The individual results are ignored, so the record shortcut counts as handled even when
        // no field was copied. The field shortcut below passes on its result, and an unsuccessful
        // ditto leaves the key to others.
        for (TField* f : fields) DittoField(f, ditto->GetDittoDirection());
        return true;
    }
    if (key == ditto->GetShortCutDittoField()) return DittoField(GetSelectedField(), ditto->GetDittoDirection());
    return false;
}

// True means that a source text was found and OnDitto did not refuse it, even if CanEditModify
// then kept it from being written.
Boolean TkxCustomDBGrid::DittoField(TField* SelectedField, TkxDittoDirection Direction) {
    if (!SelectedField) return false;
    const TkxDittoOptions options = FDittoAttributes->GetOptions();
    String text;
    const String name = SelectedField->GetFieldName();
    bool found = false;
    const bool skip =
        (options.Contains(kxdoSkipReadOnlyFields) &&
         (SelectedField->GetReadOnly() || ColumnByName(name)->GetReadOnly())) ||
        (options.Contains(kxdoSkipBlobFields) && SelectedField->IsBlob());
    if (!skip) {
        switch (Direction) {
        case kxDittoPrior: found = GetPriorRecordText(name, text); break;
        case kxDittoNext: found = GetNextRecordText(name, text); break;
        case kxDittoPriorOrNext:
            // The row above is preferred; the row below is read only when there is no usable one
            // above, as on the first shown row.
            found = GetPriorRecordText(name, text);
            if (!found) found = GetNextRecordText(name, text);
            break;
        }
    }
    // The test is on found, not on the text, because an empty value in the neighbouring row is
    // still a value to copy.
    if (!found) return false;
    if (OnDitto) {
        Boolean allow = true;
        OnDitto(this, FDataLink->GetDataSet(), SelectedField, text, allow);
        if (!allow) return false;
    }
    if (CanEditModify()) SelectedField->SetAsString(text);
    return true;
}

// Reads the neighbour by moving only the data link's active record, not the dataset's cursor. Rows
// outside the link's buffer are therefore out of reach, and index 0 has no prior row.
Boolean TkxCustomDBGrid::GetPriorRecordText(const String& AFieldName, String& Text) {
    Text.clear();
    TDataSet* ds = FDataLink->GetDataSet();
    const Integer active = FDataLink->GetActiveRecord();
    if (active <= 0 || !GetDataSource() || !ds || !ds->GetActive()) return false;
    bool found = false;
    FDataLink->SetActiveRecord(active - 1);
    try {
        if (TField* f = ds->FindField(AFieldName)) {
            Text = f->GetAsString();
            found = true;
        }
    } catch (...) {
        // The active record goes back on the error path as well, or the grid would carry on
        // working with the wrong row.
        FDataLink->SetActiveRecord(active);
        throw;
    }
    FDataLink->SetActiveRecord(active);
    return found;
}

Boolean TkxCustomDBGrid::GetNextRecordText(const String& AFieldName, String& Text) {
    Text.clear();
    TDataSet* ds = FDataLink->GetDataSet();
    const Integer active = FDataLink->GetActiveRecord();
    // The last shown row has no next one: with 5 records, index 4 gives false.
    if (active < 0 || active >= FDataLink->GetRecordCount() - 1 || !GetDataSource() || !ds || !ds->GetActive())
        return false;
    bool found = false;
    FDataLink->SetActiveRecord(active + 1);
    try {
        if (TField* f = ds->FindField(AFieldName)) {
            Text = f->GetAsString();
            found = true;
        }
    } catch (...) {
        FDataLink->SetActiveRecord(active);
        throw;
    }
    FDataLink->SetActiveRecord(active);
    return found;
}

// ---- the search row

void TkxGridSearchEditor::DoExit() {
    TkxDBEdit::DoExit();
    // The grid is the editor's owner, as CreateSearchEditor passes it in. Leaving the editor
    // stores its text in the column it was opened for and ends search mode.
    if (auto* grid = dynamic_cast<TkxCustomDBGrid*>(GetOwner())) {
        grid->ColumnByName(FieldName)->SetSearchValue(GetText());
        grid->FSearchMode = false;
    }
}

TkxGridSearchEditor* TkxCustomDBGrid::CreateSearchEditor() { return new TkxGridSearchEditor(this); }

void TkxCustomDBGrid::UpdateSearchEditor(Integer Index) {
    if (FSearchMode && FSearchEditor) {
        // The text belongs to the column the editor is leaving, so it is stored before FieldName
        // is changed below.
        ColumnByName(FSearchEditor->FieldName)->SetSearchValue(FSearchEditor->GetText());
        FSearchMode = false;
    }
    MoveCol(Index);
    // The editor is created on first use and then reused for every column. It stays hidden until
    // it has been placed over its cell.
    if (!FSearchEditor) {
        FSearchEditor = CreateSearchEditor();
        FSearchEditor->SetVisible(false);
        FSearchEditor->SetParent(this);
        FSearchEditor->SetBorderStyle(bsNone);
    }
    TField* f = GetColField(Index);
    // A column without a field falls back on the name the grid holds for it, so its search text
    // can still be stored and found again.
    FSearchEditor->FieldName = f ? f->GetFieldName() : FieldName(Index + FIndicatorOffset);
    FSearchEditor->Column = Index;
    const TRect r = SearchCellRect(Index + FIndicatorOffset, 0);
    FSearchEditor->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FSearchEditor->SetVisible(true);
    FSearchEditor->SetText(ColumnByName(FSearchEditor->FieldName)->GetSearchValue());
    if (FSearchEditor->CanFocus()) FSearchEditor->SetFocus();
    FSearchEditor->SelectAll();
    // This is set last because DoExit clears it: an exit during the steps above would otherwise
    // leave the editor showing with search mode off.
    FSearchMode = true;
}

// ---- controls a cell names

Boolean TkxCustomDBGrid::IsCustomEditCell(Integer ACol, Integer ARow, TWinControl*& CustomEdit) {
    // Callers must go by the returned answer, not by CustomEdit: a control found on a record view
    // form can leave CustomEdit set while the answer is false.
    CustomEdit = nullptr;
    if (FEditControlOptions.Contains(ecoDisableCustomControls) || !IsValidCell(ACol, ARow)) return false;
    TField* field = FDataLink->GetFields(DbCol(ACol));
    const String name = field ? field->GetFieldName() : String();
    bool answer = false;
    TStrings* list = GetControlTypeList();
    for (Integer i = 0; list && i < list->GetCount(); ++i) {
        const String line = list->GetStrings(i);
        // Positions count from 1. For a line such as "City;X;Combo1;T" the field is City, the type
        // is X, the parameters are "Combo1;T", and Combo1 is the control looked up.
        Integer pos = 1;
        const String lineField = strGetToken(line, u";", pos);
        const String type = strGetToken(line, u";", pos);
        const String parameters = pos > 0 && pos <= Integer(line.size()) ? line.substr(pos - 1) : String();
        // Lines whose type is not an edit control are passed over without ending the search, so a
        // later line for the same field can still apply.
        if (lineField != name || !isKXEditControl(type)) continue;
        Integer ppos = 1;
        CustomEdit = GetComponent(strGetToken(parameters, u";", ppos));
        if (!CustomEdit) {
            answer = false;
        } else {
            // A control that sits on a record view form serves that form, so the grid does not
            // borrow it for its cell.
            TCustomForm* form = GetParentForm(CustomEdit);
            answer = !form || !kxIsClass(form, u"TkxRecordViewForm");
        }
        break;
    }
    if (answer) return true;
    // The grid's shared date picker is the fallback for date and time fields, used when no line
    // named a control that could be accepted.
    if (FDateTimePicker && !FEditControlOptions.Contains(ecoDisableDateTimePicker) && field) {
        const TFieldType t = field->GetDataType();
        if (dynamic_cast<TDateTimeField*>(field) || t == ftDate || t == ftTime || t == ftDateTime ||
            t == ftTimeStamp) {
            CustomEdit = FDateTimePicker;
            return true;
        }
    }
    return false;
}

TWinControl* TkxCustomDBGrid::GetComponent(const String& Name) {
    // ecoSearchOwnerForm chooses where names are looked up: the owning frame or form, or else the
    // form the grid is placed on.
    TComponent* root = FEditControlOptions.Contains(ecoSearchOwnerForm)
                           ? static_cast<TComponent*>(kxGetOwnerFrameOrForm(this))
                           : static_cast<TComponent*>(GetParentForm(this));
    if (!root) return nullptr;
    TComponent* found = nullptr;
    if (Name.find(u'.') == String::npos) {
        found = root->FindComponent(Name);
    } else {
        // For "Frame1.Edit1" the first part is sought on the root. If it is a frame, Edit1 is
        // looked up inside it; if not, the first part is dropped and Edit1 is sought at the
        // dataset's owner.
        const String head = strPreceding(Name, u'.');
        const String tail = strTrailing(Name, u'.');
        if (tail.empty()) return nullptr;
        TComponent* frame = root->FindComponent(head);
        if (frame && kxIsClass(frame, u"TCustomFrame")) {
            found = frame->FindComponent(tail);
        } else {
            TDataSet* ds = GetDataSource() ? GetDataSource()->GetDataSet() : nullptr;
            TComponent* owner = ds ? ds->GetOwner() : nullptr;
            found = owner ? owner->FindComponent(tail) : nullptr;
        }
    }
    // A component that is found but is not a windowed control gives null, the same as one that is
    // not found.
    return dynamic_cast<TWinControl*>(found);
}

// ---- horizontal scrolling

void TkxCustomDBGrid::WMHScroll(TWMScroll& Message) {
    // The base handling is enough when data cells have no background and the layout runs left to
    // right, and it is also used while the thumb is dragged. Other scrolls go on to a complete
    // repaint.
    if ((!FPaintOptions->HaveBackgroundForDataCells() && !UseRightToLeftAlignment()) ||
        Message.ScrollCode() == SB_THUMBTRACK) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    if (CurrentCustomEdit) {
        CurrentCustomEdit->SetVisible(false);
        CurrentCustomEdit = nullptr;
    }
    if (!AcquireFocus()) return;
    // The left edge of the preceding column is noted before the scroll, to judge afterwards how
    // far the current cell has travelled.
    const Integer previousLeft = GetCol() > 0 ? TCustomGrid::CellRect(GetCol() - 1, GetRow()).Left : 0;
    BeginUpdate();
    try {
        VELMORA_INHERITED_MESSAGE(Message);
        if (TInplaceEdit* editor = GetInplaceEditor()) {
            const TRect now = TCustomGrid::CellRect(GetCol(), GetRow());
            // The editor is moved out of sight when its column has scrolled off or its cell now
            // starts left of where the preceding one did. If that was 100, a cell now at 90 parks
            // the editor; at 100 it stays.
            if (now.Left < previousLeft || GetCol() < GetLeftCol()) editor->SetLeft(GetWidth() + 10);
        }
    } catch (...) {
        EndUpdate(false);
        throw;
    }
    EndUpdate(false);
    Invalidate();
}

// ---- the keyboard hook

namespace {

// One handle serves all grids, and null means that no hook is installed.
HHOOK GridKeyboardHook = nullptr;

// The grid the active control is in (the active control counts).
TkxCustomDBGrid* GetkxDBgrid() {
    // The walk goes up from the active control, so with nested grids the innermost one is found.
    for (TWinControl* c = Screen ? Screen->GetActiveControl() : nullptr; c; c = c->GetParent())
        if (auto* grid = dynamic_cast<TkxCustomDBGrid*>(c)) return grid;
    return nullptr;
}

// Whether the active control sits in a grid engine with no platform grid
// of another kind between them; Grid becomes that grid.
bool IsChildOfGrid(TkxCustomDBGrid*& Grid) {
    TkxCustomDBGrid* found = GetkxDBgrid();
    if (!found || found->IsDropDownGridFocused()) return false;
    for (TWinControl* c = Screen->GetActiveControl(); c; c = c->GetParent()) {
        if (dynamic_cast<TCustomGrid*>(c)) {
            // The nearest platform grid decides: if it is of another kind, the answer is false
            // even when a grid of this engine lies further out. Grid is left untouched whenever
            // the answer is false.
            if (!kxIsClass(c, u"TkxCustomDBGrid")) return false;
            Grid = static_cast<TkxCustomDBGrid*>(c);
            return true;
        }
    }
    return false;
}

bool IsImmediateChildOfGrid() {
    // Screen is used here without a test, so callers must already know there is one; the hook
    // calls this only after finding an active control.
    TWinControl* active = Screen->GetActiveControl();
    return active && dynamic_cast<TCustomGrid*>(active->GetParent());
}

bool TrueFocusIsGrid(TkxCustomDBGrid* Grid) {
    if (!Grid->HandleAllocated()) return false;
    const HWND focus = GetFocus();
    // The window focus may differ from Screen's active control, so the system is asked. IsChild
    // accepts descendants at any depth, which covers the windows inside a compound editor.
    return focus == Grid->GetHandle() || IsChild(Grid->GetHandle(), focus);
}

// Start and End are offsets into the text and are equal for a bare caret. Length is that of the
// whole text, not of the selection.
struct TSelection {
    Integer Start = 0;
    Integer End = 0;
    Integer Length = 0;
};

TSelection Selection(TWinControl* Control) {
    TSelection s;
    DWORD start = 0, end = 0;
    SendMessage(Control->GetHandle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    s.Start = Integer(start);
    s.End = Integer(end);
    s.Length = GetWindowTextLength(Control->GetHandle());
    return s;
}

void PostKey(TkxCustomDBGrid* Grid, Word Key) {
    // The key is posted, not sent, so the grid handles it after the hook has returned. Its key
    // data is 0 and carries no Alt flag or repeat count.
    if (Grid->HandleAllocated()) PostMessage(Grid->GetHandle(), WM_KEYDOWN, Key, 0);
}

bool IsDetailPanel(TWinControl* Control, TkxCustomDBGrid* Grid) {
    TWinControl* parent = Control ? Control->GetParent() : nullptr;
    // The control must sit directly in the panel or scroll box, and that directly in the grid;
    // deeper nesting does not count.
    return parent && parent->GetParent() == Grid &&
           (kxIsClass(parent, u"TScrollBox") || kxIsClass(parent, u"TCustomPanel"));
}

} // namespace

Boolean kxGridKeyboardHookInstalled() { return GridKeyboardHook != nullptr; }

void kxInstallGridKeyboardHook() {
    // Installing again is harmless, as an existing handle is kept. The hook covers the calling
    // thread only and its procedure lies in this module, so no module handle is passed.
    if (!GridKeyboardHook)
        GridKeyboardHook =
            SetWindowsHookEx(WH_KEYBOARD, [](Integer c, WPARAM w, LPARAM l) { return kxHookKeyProc(c, w, l); },
                             nullptr, GetCurrentThreadId());
}

void kxRemoveGridKeyboardHook() {
    if (!GridKeyboardHook) return;
    UnhookWindowsHookEx(GridKeyboardHook);
    // Clearing the handle makes a second removal do nothing and lets a later install work again.
    GridKeyboardHook = nullptr;
}

// Returning 1 withholds the key from the focused control; the other paths let it through or return
// what the next hook answered. Keys meant for the grid are posted to it first and then withheld,
// so they are not handled twice.
LRESULT kxHookKeyProc(Integer Code, WPARAM WParam, LPARAM LParam) {
    const Word key = Word(WParam);
    // Bit 31 of the key data is set when the key is going up.
    const bool release = (LParam & LPARAM(0x80000000)) != 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    // A keystroke replayed with Alt says so in its key data.
    const bool alt = GetKeyState(VK_MENU) < 0 || (LParam & AltMask) != 0;
    TWinControl* active = Screen ? Screen->GetActiveControl() : nullptr;
    // At the last tab stop of a detail panel shown in a row, Tab goes no
    // further; every other key stays the control's.
    if (Code == HC_ACTION && key == VK_TAB && !release && active) {
        TkxCustomDBGrid* grid = GetkxDBgrid();
        if (grid && grid->IsDropDownGridFocused() && IsDetailPanel(active, grid) &&
            !FindNextControl(active, !shift, true))
            return 1;
    }
    // The remaining hooks get the key before the grid decides on it. Their result is returned
    // wherever the grid makes no claim.
    const LRESULT next = CallNextHookEx(GridKeyboardHook, Code, WParam, LParam);
    if (Code != HC_ACTION || !active || !active->HandleAllocated()) return next;
    // The in-place editor stands for the platform grid that holds it.
    if (auto* g = dynamic_cast<TCustomGrid*>(active))
        if (TInplaceEdit* editor = g->GetInplaceEditor())
            if (editor->HandleAllocated() && GetFocus() == editor->GetHandle()) active = editor;
    TMessage message{WM_KEYDOWN, WParam, LParam, 0};
    TWMKey keyMessage(message);
    TkxCustomDBGrid* grid = nullptr;
    // The active control itself must hold the window focus. When an inner window of a compound
    // control has it, this branch leaves Enter and Tab alone.
    if ((key == VK_RETURN || key == VK_TAB) && !ctrl && !alt && GetFocus() == active->GetHandle()) {
        if (release) return 0;
        if (!IsChildOfGrid(grid)) return next;
        // Enter belongs to the control unless the grid treats it as Tab; Tab itself needs no
        // option.
        if (key == VK_RETURN && !grid->GetKeyOptions().Contains(dgEnterToTab)) return next;
        PostKey(grid, key);
        return 1;
    }
    if (TkxCustomDBGrid* owner = GetkxDBgrid()) {
        // A ditto runs once per press; the release writes nothing again.
        if (!release && owner->IsShortCut(keyMessage)) return 1;
        if (release) {
            // The release of a ditto shortcut stops here, so that the navigation rules below do
            // not treat it as a key of their own.
            const TShortCut sc = ShortCut(key, KeyDataToShiftState(LONG(LParam)));
            TkxDittoAttributes* ditto = owner->GetDittoAttributes();
            if (sc != 0 && (sc == ditto->GetShortCutDittoField() || sc == ditto->GetShortCutDittoRecord()))
                return next;
        }
        if (key == VK_LEFT && ctrl && !release && owner->IsDropDownGridFocused()) {
            owner->CollapseChildGrid();
            return 1;
        }
    }
    auto* edit = dynamic_cast<TCustomEdit*>(active);
    const bool navigation = key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME ||
                            key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
    if (ctrl && !release && (navigation || key == VK_DELETE)) {
        // A control with a visible child keeps its keys, as that child may be using them.
        if (kxHaveVisibleChild(active)) return next;
        // Inside a text box these Ctrl keys move the caret by word or to the ends. Ctrl with Up,
        // Down, Page Up, Page Down or Delete still goes on to the grid.
        if (GetkxDBgrid() && edit && (key == VK_END || key == VK_HOME || key == VK_LEFT || key == VK_RIGHT))
            return next;
        if (!IsChildOfGrid(grid) || active == grid) return next;
        PostKey(grid, key);
        return 1;
    }
    // End is left out of the plain keys, so it stays with the focused control.
    if ((navigation && key != VK_END) || key == VK_INSERT) {
        if (ctrl || alt || kxHaveVisibleChild(active)) return next;
        if (release) return 0;
        if (!IsChildOfGrid(grid) || !TrueFocusIsGrid(grid)) return next;
        const bool arrow = key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
        // Arrow keys are taken only from the grid or a control placed directly in a grid; controls
        // inside a panel keep their arrows.
        if (arrow && !IsImmediateChildOfGrid() && Screen->GetActiveControl() != grid) return next;
        if (edit) {
            const TSelection s = Selection(active);
            const bool alwaysEditor = grid->GetOptions().Contains(dgAlwaysShowEditor);
            // Empty text has all three values at 0, so it counts as fully selected and every arrow
            // may leave it.
            const bool all = s.Start == 0 && s.End == s.Length;
            // For a text of 5 characters, Right leaves the cell when the selection is 0 to 5. A
            // bare caret at 5 is enough only with the permanent editor; anywhere else the key
            // moves the caret.
            const bool right = s.End == s.Length && (s.Start == 0 || (s.Start == s.End && alwaysEditor));
            bool left = s.Start == 0 && (s.End == s.Length || (s.End == 0 && alwaysEditor));
            // In a masked edit a selection ending at 1 also counts as the left edge, so Left and
            // Home can leave from its first position.
            if (auto* kx = dynamic_cast<TkxDBCustomEdit*>(active); kx && kx->IsMasked() && s.End == 1) left = true;
            if ((key == VK_HOME || key == VK_LEFT) && !left) return next;
            if (key == VK_RIGHT && !right) return next;
            if ((key == VK_UP || key == VK_DOWN) && !all) return next;
        }
        // The grid receives its own keys directly; posting them as well would act on each press
        // twice.
        if (active == grid) return next;
        PostKey(grid, key);
        return 1;
    }
    return next;
}

// Looks for the neighbour in the parent's tab order without wrapping round. Null at the end is
// what tells the hook that Tab has reached the last stop of a detail panel.
TWinControl* FindNextControl(TWinControl* CurControl, Boolean GoForward, Boolean CheckTabStop) {
    if (!CurControl || !CurControl->GetParent()) return nullptr;
    std::vector<TWinControl*> list;
    CurControl->GetParent()->GetTabOrderList(list);
    if (list.empty()) return nullptr;
    Integer index = Integer(std::find(list.begin(), list.end(), CurControl) - list.begin());
    // A control that is not in the list starts from the end it is heading for, so the first step
    // leaves the list and the result is null.
    if (index >= Integer(list.size())) index = GoForward ? Integer(list.size()) - 1 : 0;
    for (;;) {
        index += GoForward ? 1 : -1;
        if (index < 0 || index >= Integer(list.size())) return nullptr;
        TWinControl* c = list[index];
        if (c->CanFocus() && (!CheckTabStop || c->GetTabStop())) return c;
    }
}

} // namespace velmora
