// The published grid's own input: keys and characters handed to in-cell
// controls, check-box cells toggled, memo and rich-text editors opened,
// Shift ranges selected, fixed data columns sized by their title edges,
// and the form designer's hit test.
#include "dbgrid/kxdbgrid.h"

#include "foundation/kxcommon.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/designer.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/casing.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/messages.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// Sends Key down to Window (repeat count 1) with the key marked pressed in
// the keyboard state for the moment, as if it were typed there.
void ReplayKey(HWND Window, Word Key) {
    Byte saved[256];
    GetKeyboardState(saved);
    Byte pressed[256];
    std::copy(saved, saved + 256, pressed);
    // Only the low byte of Key indexes the 256-entry table, and the high bit of an entry is what
    // marks that key as held down.
    pressed[Key & 0xFF] |= 0x80;
    SetKeyboardState(pressed);
    SendMessage(Window, WM_KEYDOWN, Key, 1);
    // SendMessage returns only once the window has handled the key, so the saved state can be put
    // back here. With a posted message the key would be handled after the restore.
    SetKeyboardState(saved);
}

} // namespace

// ---- geometry

TGridCoord TkxDBGrid::MouseCoord(Integer X, Integer Y) {
    TGridCoord cell = TkxCustomDBGrid::MouseCoord(X, Y);
    // The inherited answer stands unless the grid is mirrored and has fixed data columns.
    if (!UseRightToLeftAlignment() || FFixedCols <= 0) return cell;
    // Mirrored: the first column whose cell's left edge lies left of X.
    for (Integer c = 0; c < GetColCount(); ++c) {
        // The row is raised to 0 when the inherited result is negative, so that CellRect is asked
        // about a real row. Only the column is corrected; cell.Y goes back unchanged.
        const TRect r = TCustomGrid::CellRect(c, std::max(cell.Y, 0));
        // Columns with an empty rectangle are passed over, so they cannot be taken for the one
        // under X.
        if (!r.IsEmpty() && r.Left < X) {
            cell.X = c;
            break;
        }
    }
    return cell;
}

// Adds up column widths from the leading edge and looks for a right edge near X. On a hit it fills
// the four outputs and returns true. Otherwise it returns false and leaves them as the caller set
// them, which CalcSizingState relies on for its gsNormal and -1 defaults.
Boolean TkxDBGrid::FindColumnEdge(Integer X, TGridDrawInfo& DrawInfo, TGridState& State, Integer& Index,
                                  Integer& SizingPos, Integer& SizingOfs) {
    TGridAxisDrawInfo& axis = DrawInfo.Horz;
    // In a mirrored grid X becomes a distance from the right side, so the same running sum serves
    // both directions. SizingPos and SizingOfs are then measured that way too.
    const Integer pos = UseRightToLeftAlignment() ? GetClientWidth() - X : X;
    const Integer lw = axis.EffectiveLineWidth;
    // Thin lines get a wider grab zone. With a line width of 1 the margin is (7 - 1) / 2 = 3, so
    // an edge at 100 is caught from 97 to 104.
    const Integer margin = lw <= 6 ? (7 - lw) / 2 : 0;
    // Column 0 cannot be sized while it is the indicator.
    const Integer firstSizable = GetOptions().Contains(dgIndicator) ? 1 : 0;
    Integer sum = 0;
    std::vector<Integer> cells;
    for (Integer i = 0; i < axis.FixedCellCount; ++i) cells.push_back(i);
    // The scrolled part starts at FirstGridCell, so columns scrolled out of view add nothing to
    // the sum.
    for (Integer i = axis.FirstGridCell; i < axis.GridCellCount; ++i) cells.push_back(i);
    for (Integer i : cells) {
        sum += axis.GetExtent(i);
        if (sum > axis.GridBoundary) break;
        if (pos >= sum - margin && pos <= sum + std::max(lw, 7) - margin && i >= firstSizable) {
            State = gsColSizing;
            SizingPos = sum;
            SizingOfs = sum - pos;
            Index = i;
            return true;
        }
        sum += lw;
    }
    // When the cells reach exactly to the end of the client area, the last few pixels also count
    // as an edge. With an extent of 400 and a margin of 3 these are 397 to 400.
    if (axis.GridExtent == axis.GridBoundary && pos >= axis.GridExtent - margin && pos <= axis.GridExtent) {
        State = gsColSizing;
        SizingPos = axis.GridExtent;
        SizingOfs = axis.GridExtent - pos;
        const bool beyondFixed = pos > axis.FixedBoundary;
        Integer firstWidth = axis.GetExtent(0);
        if (GetOptions().Contains(dgIndicator) && axis.GridCellCount > 1) firstWidth += axis.GetExtent(1);
        if (beyondFixed)
            Index = axis.LastFullVisibleCell + (axis.FixedBoundary != axis.FullVisBoundary ? 1 : 0);
        else
            Index = axis.GridBoundary < firstWidth ? 1 : axis.LastFullVisibleCell - 1;
        return true;
    }
    return false;
}

void TkxDBGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                Integer& SizingOfs, TGridDrawInfo& DrawInfo) {
    // Both defaults must be set first, because the early return below for fixed data rows hands
    // them back as the answer "no sizing here".
    State = gsNormal;
    Index = -1;
    const TkxDBGridOptions options = GetOptions();
    if (options.Contains(dgColumnResize)) {
        // FindColumnEdge compares GridExtent with GridBoundary, so the extents are set to the
        // client size before it is called.
        DrawInfo.Vert.GridExtent = GetClientHeight();
        DrawInfo.Horz.GridExtent = GetClientWidth();
        if (options.Contains(dgFixedResizable)) {
            const Integer boundary = DrawInfo.Horz.FixedBoundary;
            // The left-to-right test reaches 3 pixels past the fixed boundary, because the grab
            // zone of the last fixed edge extends beyond the edge itself.
            const bool inFixed =
                UseRightToLeftAlignment() ? X >= GetClientWidth() - boundary : X <= boundary + 3;
            if (inFixed) {
                if (Y < DrawInfo.Vert.FixedBoundary) {
                    // Fixed columns are sized from the title rows only. A miss here falls through
                    // to the inherited calculation.
                    if (FindColumnEdge(X, DrawInfo, State, Index, SizingPos, SizingOfs)) return;
                } else if (!options.Contains(dgRowResize)) {
                    return;
                }
            }
        }
    }
    TkxCustomDBGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, DrawInfo);
}

// True only while a fixed data column is being dragged. FFixedSizingIndex stays at -1 for other
// columns, so their sizing takes the inherited path in the drawing and mouse methods.
Boolean TkxDBGrid::FixedSizing() const {
    return GetOptions().Contains(dgFixedResizable) && FGridState == gsColSizing && FFixedSizingIndex >= 0;
}

void TkxDBGrid::DrawSizingLine(const TGridDrawInfo& DrawInfo) {
    if (!FixedSizing()) {
        TkxCustomDBGrid::DrawSizingLine(DrawInfo);
        return;
    }
    TCanvas* canvas = TCustomControl::GetCanvas();
    const TPenStyle style = canvas->GetPen()->GetStyle();
    const TPenMode mode = canvas->GetPen()->GetMode();
    const Integer width = canvas->GetPen()->GetWidth();
    canvas->GetPen()->SetStyle(psDot);
    // With an XOR pen, drawing the same line a second time erases it. MouseUp uses this to remove
    // the line before it sets the width.
    canvas->GetPen()->SetMode(pmXor);
    canvas->GetPen()->SetWidth(1);
    if (FGridState == gsRowSizing) {
        canvas->MoveTo(0, FFixedSizingPos);
        canvas->LineTo(DrawInfo.Horz.GridBoundary, FFixedSizingPos);
    } else {
        canvas->MoveTo(FFixedSizingPos, 0);
        canvas->LineTo(FFixedSizingPos, DrawInfo.Vert.GridBoundary);
    }
    // The canvas is shared with the grid's other painting, so the pen goes back to the values
    // saved above.
    canvas->GetPen()->SetStyle(style);
    canvas->GetPen()->SetMode(mode);
    canvas->GetPen()->SetWidth(width);
}

void TkxDBGrid::ColWidthsChanged() {
    if (GetOptions().Contains(dgFixedResizable) && FFixedSizingIndex >= 0 &&
        FFixedSizingIndex < TCustomGrid::GetFixedCols())
        FGridState = gsNormal;
    TkxCustomDBGrid::ColWidthsChanged();
}

// ---- the mouse

void TkxDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The clicked cell is taken before the inherited handler runs, since that may move the current
    // cell or scroll. The later tests compare it with GetCol and GetRow to see whether the click
    // landed on the current cell.
    const TGridCoord cell = MouseCoord(X, Y);
    const Integer indicator = GetOptions().Contains(dgIndicator) ? 1 : 0;
    const TkxDBGridOptions options = GetOptions();
    if (options.Contains(dgFixedResizable) || options.Contains(dgFixedEditable)) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        // The result goes straight into the fields that steer the drag until MouseUp. With an
        // indicator and two fixed columns, indexes up to 2 are kept and 3 or more become -1.
        CalcSizingState(X, Y, FGridState, FFixedSizingIndex, FFixedSizingPos, FFixedSizingOfs, info);
        // Only the fixed data columns are sized here.
        if (FFixedSizingIndex >= indicator + FFixedCols) FFixedSizingIndex = -1;
    }
    // The Shift range state is copied before the inherited handler can change it. The range at the
    // end needs the anchor as it was before this click.
    const Boolean wasArmed = ShiftSelectMode;
    const TBookmark anchor = ShiftSelectBookmark;
    SetPatch(10, true);
    try {
        TkxCustomDBGrid::MouseDown(Button, Shift, X, Y);
    } catch (...) {
        // The patch must be cleared on this path too, or an exception would leave it set for later
        // clicks.
        SetPatch(10, false);
        throw;
    }
    SetPatch(10, false);
    if (options.Contains(dgFixedEditable) && FGridState == gsNormal && cell.X >= indicator &&
        cell.Y >= GetFixedRows() && options.Contains(dgEditing)) {
        if (cell.X == GetCol() && cell.Y == GetRow() && options.Contains(dgAlwaysShowEditor) &&
            !IsKXControl(cell.X, cell.Y) && !IsMemoField(cell.X, cell.Y))
            ShowEditor();
        Click();
    }
    // The sizing values are worked out again from the same point, because the inherited handler
    // has run since the first calculation.
    if (options.Contains(dgFixedResizable) && FGridState == gsColSizing && FFixedSizingIndex >= 0) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        CalcSizingState(X, Y, FGridState, FFixedSizingIndex, FFixedSizingPos, FFixedSizingOfs, info);
    }
    if (Button != mbLeft) return;
    Update();
    const bool selectedColumn = IsSelectedCheckbox(cell.X);
    // Multi-select passes even when nothing can be edited, because the Shift range at the end of
    // the method changes no field.
    if (!CanEditGrid() && !selectedColumn && !options.Contains(dgMultiSelect)) return;
    const bool valid = IsValidCell(cell.X, cell.Y);
    if (valid && (CanEditGrid() || selectedColumn)) {
        String on, off;
        // Without ecoCheckboxSingleClick, only the press that carries ssDouble toggles the box.
        if (IsCheckBox(cell.X, cell.Y, on, off) &&
            (GetEditControlOptions().Contains(ecoCheckboxSingleClick) || Shift.Contains(ssDouble))) {
            ToggleCheckBox(cell.X, cell.Y);
            Update();
        }
    }
    TWinControl* control = nullptr;
    if (valid && IsCustomEditCell(cell.X, cell.Y, control) && control && !control->GetVisible() &&
        cell.X == GetCol() && cell.Y == GetRow())
        InvalidateCell(GetCol(), GetRow());
    TDataSet* ds = GetDataLink()->GetDataSet();
    // Column 0 is accepted as well as valid cells. The range runs from the record that is current
    // after the inherited handler to the saved anchor, and is skipped if the data set no longer
    // recognises that bookmark.
    if (Shift.Contains(ssShift) && (valid || cell.X == 0) && options.Contains(dgMultiSelect) && wasArmed &&
        !anchor.empty() && ds && ds->GetActive() && ds->BookmarkValid(anchor))
        SelectRecordRange(ds->GetBookmark(), anchor);
}

void TkxDBGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    // The offset keeps the line at the same distance from the pointer as when it was grabbed. Left
    // to right, an edge at 120 grabbed at 118 gives an offset of 2, so moving to 150 puts the line
    // at 152.
    if (FixedSizing()) FFixedSizingPos = X + FFixedSizingOfs;
    TkxCustomDBGrid::MouseMove(Shift, X, Y);
}

void TkxDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (FixedSizing()) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        Integer pos = FFixedSizingPos;
        if (UseRightToLeftAlignment()) pos = GetClientWidth() - pos;
        Integer before = 0;
        // The new width is the line position less all columns and grid lines before it. With
        // columns of 12 and 80, a line width of 1 and a release at 214, before is 94 and the width
        // 120.
        for (Integer c = 0; c < FFixedSizingIndex; ++c) before += GetColWidths(c) + info.Horz.EffectiveLineWidth;
        const Integer width = pos - before;
        // A drag that would leave a width of 1 or less is dropped, and the column keeps its old
        // width.
        if (width > 1) {
            DrawSizingLine(info);
            const Integer index = FFixedSizingIndex;
            SetColWidths(index, width);
            // A form open in the designer is told of the change, so that it counts as modified.
            if (TCustomForm* form = GetParentForm(this))
                if (form->GetDesigner()) form->GetDesigner()->Modified();
            if (OnColWidthChanged) OnColWidthChanged(this, PatchInteger(2));
        }
        // The drag is ended before the inherited handler runs, so that handler does not see a
        // column sizing still in progress.
        FFixedSizingIndex = -1;
        FGridState = gsNormal;
    }
    FFixedSizingIndex = -1;
    TkxCustomDBGrid::MouseUp(Button, Shift, X, Y);
}

void TkxDBGrid::WMLButtonDblClk(TWMMouse& Message) {
    TWinControl* rich = nullptr;
    // The cell kind is read before the inherited handler, which may change the current cell. Rich
    // text is tested first, so a cell that is both goes to its control and not to the memo dialog.
    const bool richCell = IsRichEditCell(GetCol(), GetRow(), rich);
    const bool memo = !richCell && IsMemoField(GetCol(), GetRow());
    VELMORA_INHERITED_MESSAGE(Message);
    if (richCell) {
        if (rich && rich->HandleAllocated()) SendMessage(rich->GetHandle(), WM_KEYDOWN, VK_F2, 0);
    } else if (memo) {
        CallMemoDialog();
    }
}

// ---- check boxes

void TkxDBGrid::ToggleCheckBox(Integer ACol, Integer ARow) {
    String on, off;
    if (!IsCheckBox(ACol, ARow, on, off)) return;
    TField* field = GetDataLink()->GetFields(DbCol(ACol));
    TkxColumn* column = GetColumn(DbCol(ACol));
    if (!field || field->GetReadOnly() || (column && column->GetReadOnly())) return;
    // A calculated field named "selected" shows the row's selection, so a toggle changes the
    // bookmark list and writes nothing to the data set.
    if (field->GetCalculated() && SameText(field->GetFieldName(), u"selected")) {
        if (Bookmarks->GetCurrentRowSelected())
            UnselectRecord();
        else
            SelectRecord();
        return;
    }
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!ds) return;
    const bool editing = ds->GetState() == dsEdit || ds->GetState() == dsInsert;
    // Without AutoEdit a click may not start an edit, but a record already being edited or
    // inserted can still be toggled.
    if (!GetDataSource()->GetAutoEdit() && !editing) return;
    if (!ds->GetCanModify()) return;
    // Editing an empty data set starts a new record, so this is refused when dgAllowInsert is off.
    if (!GetKeyOptions().Contains(dgAllowInsert) && ds->IsEmpty() && ds->GetState() == dsBrowse) return;
    GetDataLink()->Edit();
    // The comparison ignores case, and whatever is not the "on" value turns on. With "Yes" and
    // "No", a stored "yes" becomes "No" and a stored "maybe" becomes "Yes".
    const String value = SameText(WideGetFieldValue(DbCol(ACol)), on) ? off : on;
    SetFieldValue(DbCol(ACol), value);
    if (!UseRightToLeftAlignment()) InvalidateCell(ACol, ARow);
}

// ---- the keyboard

void TkxDBGrid::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl* control = nullptr;
    const Integer col = GetCol(), row = GetRow();
    // Alt+Down belongs to the visible in-cell control. Key is zeroed and the inherited handler
    // skipped, so the grid does not also move down a row.
    if (Key == VK_DOWN && Shift.Contains(ssAlt) && IsCustomEditCell(col, row, control) && control &&
        control->GetVisible()) {
        if (control->CanFocus()) control->SetFocus();
        if (control->HandleAllocated()) kxPlayKeystroke(control->GetHandle(), VK_DOWN, VK_MENU);
        Key = 0;
        return;
    }
    // Key is a reference that the inherited handler may change, so the tests below use this copy.
    // They also read the column and row afresh, because that handler may have moved the current
    // cell.
    const Word key = Key;
    TkxCustomDBGrid::KeyDown(Key, Shift);
    if (!GetDataLink()->GetActive() || !CanGridAcceptKey(key, Shift)) return;
    const TkxDBGridOptions options = GetOptions();
    // This comes before the editing checks, so Space can select rows in a grid that cannot be
    // edited.
    if (options.Contains(dgRowSelect) && options.Contains(dgMultiSelect) && key == VK_SPACE) {
        if (Bookmarks->GetCurrentRowSelected())
            UnselectRecord();
        else
            SelectRecord();
        return;
    }
    const bool memo = IsMemoField(GetCol(), GetRow());
    // Memo cells go on even in a read-only grid, because CallMemoDialog can open them for viewing
    // only.
    if (!memo && !CanEditGrid() && !IsSelectedCheckbox(GetCol())) return;
    String on, off;
    TWinControl* rich = nullptr;
    if (IsCheckBox(GetCol(), GetRow(), on, off)) {
        if (key == VK_SPACE) ToggleCheckBox(GetCol(), GetRow());
    } else if (IsRichEditCell(GetCol(), GetRow(), rich)) {
        if (key == VK_F2 && rich && rich->HandleAllocated()) {
            SendMessage(rich->GetHandle(), WM_KEYDOWN, VK_F2, 0);
            InvalidateCell(GetCol(), GetRow());
        }
    } else if (IsCustomEditCell(GetCol(), GetRow(), control) && control) {
        if (!control->GetVisible()) return;
        if (key == VK_F2) {
            if (control->CanFocus()) control->SetFocus();
        } else if (kxIsValidChar(Char(key))) {
            if (control->CanFocus()) control->SetFocus();
            // The key is sent on after the focus moves, so the keystroke that activates the
            // control also reaches it.
            if (control->HandleAllocated()) ReplayKey(control->GetHandle(), key);
        }
    } else if (!memo) {
        // Delete opens the in-place editor and is then passed to it, so it acts on the cell's
        // text.
        if (key == VK_DELETE && CanEditGrid() && !IsKXControl(GetCol(), GetRow())) {
            ShowEditor();
            if (TInplaceEdit* editor = GetInplaceEditor(); editor && editor->HandleAllocated())
                SendMessage(editor->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
        }
    } else if (key == VK_F2) {
        CallMemoDialog();
        InvalidateCell(GetCol(), GetRow());
    }
}

void TkxDBGrid::WMChar(TWMKey& Message) {
    const Char ch = Char(Message.CharCode());
    TWinControl* control = nullptr;
    const bool memo = IsMemoField(GetCol(), GetRow());
    const bool controlCell = IsCustomEditCell(GetCol(), GetRow(), control) && control;
    // Backspace and printable characters are taken here; other control characters such as Tab,
    // Enter and Escape go to the inherited handler.
    if ((memo || controlCell) && CanEditGrid() && (ch == 8 || ch >= 32)) {
        if (control && control->GetVisible()) {
            if (control->CanFocus()) control->SetFocus();
            if (control->HandleAllocated())
                PostMessage(control->GetHandle(), WM_CHAR, Message.CharCode(), Message.KeyData());
        }
        // A memo cell takes no typing: the memo dialog edits it.
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- the memo dialog

void TkxDBGrid::CallMemoDialog() {
    if (FMemoAttributes.Contains(mDisableDialog)) return;
    TField* field = GetSelectedField();
    auto* dialog = new TkxMemoDialog(this);
    try {
        dialog->SetDataSource(GetDataSource());
        dialog->SetDataField(field ? field->GetFieldName() : String());
        // Work is done on a copy, so mViewOnly added for this call does not stick to the grid's
        // own setting.
        TkxMemoAttributes attributes = FMemoAttributes;
        String caption = field ? field->GetDisplayLabel() : String();
        // Each tilde in the label becomes a space in the caption, so "Unit~Price" reads "Unit
        // Price".
        std::replace(caption.begin(), caption.end(), u'~', u' ');
        dialog->SetCaption(caption);
        dialog->GetFont()->Assign(GetFont());
        const Integer ppi = Screen ? Screen->GetPixelsPerInch() : 96;
        // The size is scaled back to 96 dots per inch: 10 points on a 120 dpi screen gives 10 * 96
        // / 120 = 8.
        if (ppi > 96) dialog->GetFont()->SetSize(dialog->GetFont()->GetSize() * 96 / ppi);
        dialog->SetDlgLeft(-1);
        TDataSet* ds = GetDataLink()->GetDataSet();
        const bool editing = ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert);
        // The dialog is view-only if the grid or field is read-only, or if AutoEdit is off and no
        // edit is under way.
        if (!CanEditGrid() || (field && field->GetReadOnly()) ||
            (GetDataSource() && !GetDataSource()->GetAutoEdit() && !editing))
            attributes.Include(mViewOnly);
        dialog->SetMemoAttributes(attributes);
        // The event fires after the dialog is fully set up, so a handler can still change what was
        // set before it is shown.
        if (OnMemoOpen) OnMemoOpen(this, dialog);
        const Boolean ok = dialog->Execute();
        // The flag is inverted: the handler gets true when the dialog was not accepted.
        if (OnMemoClose) OnMemoClose(this, !ok);
    } catch (...) {
        // The dialog is freed, the cell repainted and the editor hidden on failure just as on
        // success, before the exception goes on to the caller.
        delete dialog;
        InvalidateCell(GetCol(), GetRow());
        HideEditor();
        throw;
    }
    delete dialog;
    InvalidateCell(GetCol(), GetRow());
    HideEditor();
}

// ---- the designer

void TkxDBGrid::CMDesignHitTest(TMessage& Message) {
    const Integer x = GET_X_LPARAM(Message.LParam), y = GET_Y_LPARAM(Message.LParam);
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridState state = gsNormal;
    // Local variables take the result, so a hit test does not disturb the fields that hold a drag
    // in progress.
    Integer index = -1, pos = 0, ofs = 0;
    CalcSizingState(x, y, state, index, pos, ofs, info);
    if (state != gsNormal) {
        // A result of 1 tells the designer to let the grid handle the mouse itself, so column
        // edges can be dragged at design time.
        Message.Result = 1;
        return;
    }
    const TGridCoord cell = MouseCoord(x, y);
    // Apart from sizing edges, only the title row from FIndicatorOffset onwards answers 1, and
    // only while the data link is active.
    Message.Result = GetOptions().Contains(dgTitles) && cell.Y == 0 && cell.X >= FIndicatorOffset ? 1 : 0;
    if (Message.Result == 1 && !GetDataLink()->GetActive()) Message.Result = 0;
}

} // namespace velmora
