// The grid and the mouse: title buttons and group headers, the search row,
// clicks that move the current cell and record, links opened from cells,
// double clicks that size a column to its content, row sizing, the wheel
// and touch panning; the cell rectangles; the corner button and the style
// hook with the non-client hit test.
#include "grid/kxdbigrd.h"

#include "buttons/kxcheckbox.h"
#include "foundation/kxcommon.h"
#include "foundation/kxpaintoptions.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/classes/unitinit.h"
#include "platform/graphics/styles.h"
#include "platform/windows/geometry.h"
#include "platform/controls/forms.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/shell.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

// ---- switches and simple settings

namespace {

// The switches' types and defaults, by index.
Variant PatchDefault(Integer Index) {
    // Slots 2, 6 and 7 hold integers and the others Booleans, with 9 alone starting as true.
    // MouseDown stores a column number in slot 2 and MouseUp reads it back through PatchInteger,
    // so a slot's type has to stay as it is given here.
    switch (Index) {
    case 2:
    case 6:
    case 7: return Variant(Integer(0));
    case 9: return Variant(true);
    default: return Variant(false);
    }
}

} // namespace

// An index outside 0 to 14 throws. A valid index past the end of the vector gives its default, so
// a switch can be read before CreatePatch has filled the vector.
Variant TkxCustomDBGrid::GetPatch(Integer Index) const {
    if (Index < 0 || Index >= 15) throw EListError(Format(u"Patch index out of bounds (%d)", {Index}));
    if (Index < Integer(Patch.size())) return Patch[Index];
    return PatchDefault(Index);
}

// Unlike GetPatch this raises no error: an index the vector does not hold is ignored, and so is a
// write made before CreatePatch.
void TkxCustomDBGrid::SetPatch(Integer Index, const Variant& Value) {
    if (Index >= 0 && Index < Integer(Patch.size())) Patch[Index] = Value;
}

void TkxCustomDBGrid::CreatePatch() {
    // Clearing first makes the call repeatable. The 15 entries must agree with the upper bound
    // that GetPatch checks.
    Patch.clear();
    for (Integer i = 0; i < 15; ++i) Patch.push_back(PatchDefault(i));
}

void TkxCustomDBGrid::SetIndicatorButton(TkxIButton* Value) {
    if (Value == FIndicatorButton) return;
    // The grid holds a plain pointer to the button, so it stops listening to the old one and asks
    // the new one to report its destruction. Without that the pointer could outlive the button.
    if (FIndicatorButton) FIndicatorButton->RemoveFreeNotification(this);
    FIndicatorButton = Value;
    if (Value) Value->FreeNotification(this);
}

void TkxCustomDBGrid::SetImageList(TCustomImageList* Value) {
    // Setting the same list again leaves the notification as it is and causes no repaint.
    if (Value == FImageList) return;
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = Value;
    if (Value) Value->FreeNotification(this);
    Invalidate();
}

void TkxCustomDBGrid::SetIndicatorColor(TIndicatorColorType Value) {
    FIndicatorColor = Value;
    // Any value other than icYellow gives the black icon.
    SetIndicatorIconColor(Value == icYellow ? clYellow : clBlack);
}

// ---- the title menu's settings and the title glyphs

VELMORA_PUBLISHED(TkxTitleMenuAttributes) {
    r.Property(u"Options", &TkxTitleMenuAttributes::GetOptions, &TkxTitleMenuAttributes::SetOptions)
        .Default(TkxSortFilterOptions{sfoSortAscending, sfoFilter, sfoCreateIndexes, sfoAutoTitleButtonSort});
    r.Property(u"MenuEnabled", &TkxTitleMenuAttributes::GetMenuEnabled, &TkxTitleMenuAttributes::SetMenuEnabled)
        .Default(false);
}

void TkxTitleMenuAttributes::SetOptions(TkxSortFilterOptions Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    // The title glyphs depend on the options, so the grid has to repaint. FGrid may be null, and
    // then the value is just stored.
    if (FGrid) FGrid->Invalidate();
}

void TkxTitleMenuAttributes::SetMenuEnabled(Boolean Value) {
    FMenuEnabled = Value;
    if (FGrid) FGrid->Invalidate();
}

// MenuEnabled alone is not enough: at least one of the five options in the set must be on too.
// With just sfoCreateIndexes and sfoAutoTitleButtonSort set, the intersection is empty and the
// result is false.
Boolean TkxTitleMenuAttributes::TitleMenuEnabled() {
    const TkxSortFilterOptions items{sfoSortAscending, sfoSortDescending, sfoFilter, sfoGrouping, sfoSelectColumns};
    return FMenuEnabled && !(FOptions * items).Empty();
}

void TkxTitleMenuAttributes::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxTitleMenuAttributes*>(Source)) {
        // The fields are copied directly, so the grid repaints once rather than once for each
        // setter. FGrid is not copied: these settings stay with their own grid.
        FOptions = s->FOptions;
        FMenuEnabled = s->FMenuEnabled;
        if (FGrid) FGrid->Invalidate();
        return;
    }
    TPersistent::Assign(Source);
}

// Starts from the options and narrows the answer for blob fields. The event handler runs last and
// may turn the answer either way. A null field skips the blob test and reaches the handler as an
// empty name.
Boolean TkxCustomDBGrid::CanShowTitleDropDown(TField* Field) {
    const TkxSortFilterOptions options = FTitleMenuAttributes->GetOptions();
    const TkxSortFilterOptions items{sfoSortAscending, sfoSortDescending, sfoFilter, sfoGrouping, sfoSelectColumns};
    Boolean canShow = !(options * items).Empty();
    // When filtering is on, a blob field keeps its menu if it holds text: a string or memo type,
    // or a control type of RichEdit. Without sfoFilter a blob field is treated like any other.
    if (canShow && Field && Field->IsBlob() && options.Contains(sfoFilter)) {
        const TFieldType t = Field->GetDataType();
        String type, parameters;
        GetControlInfo(Field->GetFieldName(), type, parameters);
        canShow = t == ftString || t == ftMemo || t == ftWideString || t == ftWideMemo || SameText(type, u"RichEdit");
    }
    if (OnCanShowTitleDropDown) OnCanShowTitleDropDown(this, Field ? Field->GetFieldName() : String(), canShow);
    return canShow;
}

// Picks the glyph from the sort state (0 unsorted, 1 ascending, 2 descending) and moves it up by 3
// when the field is filtered. A filtered field that is sorted descending gets 5. A field without a
// drop-down leaves the attributes untouched, and a group header gets just the margin.
void TkxCustomDBGrid::UpdateTitleImageIndex(TkxTitleImageAttributes& Attributes, TField* Field) {
    if (!Field || !CanShowTitleDropDown(Field)) return;
    Attributes.Margin = 1;
    const bool filtered = IsMenuFiltered(Field->GetFieldName());
    if (Attributes.IsGroupHeader) return;
    TDataSet* ds = FDataLink->GetDataSet();
    String sortField = ds ? kxGetIndexFieldName(ds) : String();
    Boolean descending = ds ? kxDataSetIsDescendingIndex(ds) : false;
    // The handler can replace both the sort field and the direction, so it has to run before the
    // names are compared. This also serves a grid without a dataset, where both start out empty.
    if (OnQuerySortField) OnQuerySortField(this, sortField, descending);
    if (!SameText(Field->GetFieldName(), sortField))
        Attributes.ImageIndex = filtered ? 3 : 0;
    else if (descending)
        Attributes.ImageIndex = filtered ? 5 : 2;
    else
        Attributes.ImageIndex = filtered ? 4 : 1;
}

// ---- geometry

TGridCoord TkxCustomDBGrid::MouseCoord(Integer X, Integer Y) {
    // The cells are laid out left to right and the canvas mirrors them, so
    // a window point is found at its distance from the right edge.
    if (UseRightToLeftAlignment()) X = GetClientWidth() - 1 - X;
    return TCustomGrid::MouseCoord(X, Y);
}

// Takes the position from the base grid but the size from the column width and, below the title,
// the default row height. The result can therefore reach past the rectangle the base gave. A cell
// with no area there gives an all-zero rectangle, which callers test by Left >= Right.
TRect TkxCustomDBGrid::CellRect(Integer ACol, Integer ARow) {
    TRect r = TCustomGrid::CellRect(ACol, ARow);
    if (r.Left >= r.Right || r.Top >= r.Bottom) return TRect{};
    r.Right = r.Left + GetColWidths(ACol);
    if (ARow >= FTitleOffset) r.Bottom = r.Top + GetDefaultRowHeight();
    return r;
}

// Gives the title part of a cell without the search row. For a column in a group, EntireTitle
// false leaves out the group header above it: in a title row 40 high without a search row, the
// column's own title starts at 20.
TRect TkxCustomDBGrid::TitleCellRect(Integer ACol, Integer ARow, Boolean EntireTitle) {
    TRect r = CellRect(ACol, ARow);
    if (r.Left >= r.Right) return r;
    if (FShowSearchRow) r.Bottom -= GetSearchRowHeight();
    r.Right = r.Left + GetColWidths(ACol);
    if (ACol >= FIndicatorOffset && !EntireTitle && !GetColumn(DbCol(ACol))->GetGroupName().empty())
        r.Top = GetRowHeights(0) / 2;
    return r;
}

// The search part starts where the title part ends, so the two meet without gap or overlap. With
// no search row the result is the whole title rectangle, not an empty one.
TRect TkxCustomDBGrid::SearchCellRect(Integer ACol, Integer ARow) {
    TRect title = TitleCellRect(ACol, ARow, true);
    if (!FShowSearchRow) return title;
    TRect r = CellRect(ACol, ARow);
    r.Top = title.Bottom;
    return r;
}

// Works out where the title glyph lies, from the alignment and margin that DoCalcTitleImage sets.
// ProcessTitleClick tests the mouse against this rectangle. In a cell from 0 to 100 with a glyph
// 16 wide and a margin of 1, right alignment starts at 83 and centring at 42.
TRect TkxCustomDBGrid::TitleImageRect(Integer ACol) {
    TkxTitleImageAttributes attributes;
    // An indicator column has no field behind it, so it keeps the default attributes.
    if (ACol >= FIndicatorOffset) DoCalcTitleImage(GetColField(DbCol(ACol)), attributes);
    TCustomImageList* list = EffectiveTitleImageList();
    // Without an image list the glyph counts as 16 by 16, and either size is scaled from 96 pixels
    // per inch.
    const Integer w = kxAdjustPixels(list ? list->GetWidth() : 16, 96);
    const Integer h = kxAdjustPixels(list ? list->GetHeight() : 16, 96);
    const TRect cell = TitleCellRect(ACol, 0, false);
    Integer left;
    switch (attributes.Alignment) {
    case taLeftJustify: left = cell.Left + attributes.Margin; break;
    case taRightJustify: left = cell.Right - w - attributes.Margin; break;
    default: left = (cell.Left + cell.Right - w) / 2; break;
    }
    const Integer top = (cell.Top + cell.Bottom - h) / 2;
    return TRect{left, top, left + w, top + h};
}

void TkxCustomDBGrid::InvalidateTitle() {
    // Without dgTitles row 0 is not a title row, so there is nothing to repaint here.
    if (!HandleAllocated() || !FOptions.Contains(dgTitles)) return;
    // The sum names the column just after the fully visible ones, which may be partly in view. The
    // cap keeps it within the grid when the last column is already showing.
    const Integer last = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
    for (Integer c = FIndicatorOffset; c <= last; ++c) InvalidateCell(c, 0);
}

void TkxCustomDBGrid::ResetTitleClick() {
    // A column of -1 means that no title press is pending, and MouseUp tests for just that.
    TitleClickColumn = -1;
    TitleClickRow = -1;
    TitleClickGroupTitle = false;
}

void TkxCustomDBGrid::DoOnAddSelectColumn(TField* Field, String& NodeGroups, Boolean& canAdd) {
    // Both results are set before the event, so without a handler the field can be added and
    // belongs to no group.
    canAdd = true;
    NodeGroups.clear();
    if (OnAddSelectColumn) OnAddSelectColumn(this, Field, NodeGroups, canAdd);
}

void TkxCustomDBGrid::DoAfterMenuFilter(const String& AFieldName, TkxGridFilterAction Action) {
    if (OnAfterMenuFilter) OnAfterMenuFilter(this, AFieldName, Action);
}

void TkxCustomDBGrid::DoTitleButtonClick(const String& AFieldName) {
    if (OnTitleButtonClick) OnTitleButtonClick(this, AFieldName);
}

void TkxCustomDBGrid::DoURLOpen(String& URLLink, TField* Field, Boolean& UseDefault) {
    if (OnURLOpen) OnURLOpen(this, URLLink, Field, UseDefault);
}

// ---- sizing

void TkxCustomDBGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                      Integer& SizingOfs, TGridDrawInfo& FixedInfo) {
    // The outputs are set first because the early returns below leave the base class uncalled, and
    // the caller must then see that nothing is being sized.
    State = gsNormal;
    Index = -1;
    // A border is dragged by the column that ends there, so the test point is moved 5 pixels back
    // into that column. With a border at 100 and the mouse at 103, the test is made at 98. Right
    // to left, the shift goes the other way.
    const TGridCoord cell = MouseCoord(UseRightToLeftAlignment() ? X + 5 : X - 5, Y);
    if (FOptions.Contains(dgTitles) && cell.Y == 0 && cell.X >= FIndicatorOffset) {
        const String group = GetColumn(DbCol(cell.X))->GetGroupName();
        if (!group.empty()) {
            Integer start = 0, end = 0;
            GroupNameCellRect(cell.X, 0, start, end, false);
            // Within a group header the borders between its columns cannot be dragged, as the
            // header spans them. The border after the group's last column can, and so can each
            // border at the height of the columns' own titles.
            if (cell.X != end && Y < TitleCellRect(cell.X, 0, false).Top) return;
        }
    }
    // With proportional columns the outer border of the last column is no sizing handle in the
    // title. A point in the title beyond the columns is refused as well.
    if (IsProportionalColumns() && cell.Y >= 0 && cell.Y < FTitleOffset &&
        (cell.X < 0 || cell.X == GetColCount() - 1))
        return;
    TCustomGrid::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
}

// Fits the column to the widest text among the records the data link has buffered. Neither the
// title nor records outside the buffer are measured.
void TkxCustomDBGrid::AutoSizeColumn(Integer ACol) {
    TField* field = GetColField(DbCol(ACol));
    if (!field || !FDataLink->GetActive()) return;
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    const String name = field->GetFieldName();
    TDataSet* ds = FDataLink->GetDataSet();
    Integer widest = 0;
    // Setting ActiveRecord points the link at another buffered record without moving the dataset.
    // The old value must come back on both ways out, or the grid would go on reading its fields
    // from the wrong record.
    const Integer saved = FDataLink->GetActiveRecord();
    try {
        for (Integer i = 0; i < FDataLink->GetRecordCount(); ++i) {
            FDataLink->SetActiveRecord(i);
            if (TField* f = ds->FindField(name)) widest = std::max(widest, canvas->TextWidth(f->GetDisplayText()));
        }
    } catch (...) {
        FDataLink->SetActiveRecord(saved);
        throw;
    }
    FDataLink->SetActiveRecord(saved);
    const Integer wanted = widest + 4;
    const Integer current = GetColWidths(ACol);
    // Shrinking is always accepted, but growing needs the old and the new width to be within half
    // the grid. In a grid 400 wide, a column of 60 may grow to 150 but is left alone when it would
    // need 260.
    if (wanted > current && !(GetWidth() / 2 >= current && GetWidth() / 2 >= wanted)) return;
    // The display width counts characters, so the pixels are divided by the width of a zero: 154
    // pixels at 8 each give 19. The lower bound of 1 rules out a division by zero.
    const Integer zero = std::max(1, canvas->TextWidth(u"0"));
    GetColumn(DbCol(ACol))->SetDisplayWidth(wanted / zero);
    LayoutChanged();
}

// Tells MouseDown whether a double click was used up for sizing; on false MouseDown goes on to
// DblClick. The position is read from the cursor because no coordinates are passed in.
Boolean TkxCustomDBGrid::CheckAutoSizeColumn() {
    if (!FOptions.Contains(dgDblClickColSizing)) return false;
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    p.X -= 5;
    const TGridCoord cell = MouseCoord(p.X, p.Y);
    if (cell.X < FIndicatorOffset || cell.Y < 0 || cell.Y >= FTitleOffset) return false;
    // The point was already moved 5 pixels to the left, and it must lie in the last 8 pixels of
    // the column. For a right edge at 100 the mouse itself may thus be from 97 to about 104, on
    // either side of the border.
    if (p.X < TitleCellRect(cell.X, cell.Y, true).Right - 8) return false;
    AutoSizeColumn(cell.X);
    return true;
}

// ---- mouse down

void TkxCustomDBGrid::CallMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    if (!OnMouseDown) return;
    // Pending painting is finished first, so a handler that keeps control for a while, for
    // instance with a dialog, leaves no stale cells on the screen.
    Update();
    OnMouseDown(this, Button, Shift, X, Y);
}

// Returns true just when the click opened the title menu and is used up. Otherwise a press on a
// title is remembered in the TitleClick fields, and MouseUp raises the click event if the button
// is released over the same cell.
Boolean TkxCustomDBGrid::ProcessTitleClick(Integer ACol, Integer ARow, Integer X, Integer Y) {
    if (!(FTitleButtons || FTitleMenuAttributes->TitleMenuEnabled()) || GetComponentState().Contains(csDesigning))
        return false;
    if (ACol < FIndicatorOffset || ARow >= FTitleOffset) return false;
    if (FTitleMenuAttributes->TitleMenuEnabled() && FDataLink->GetActive()) {
        const TRect image = TitleImageRect(ACol);
        if (X >= image.Left && X < image.Right && Y >= image.Top && Y < image.Bottom) {
            // The menu opens at the lower edge of the title part, which lies above the search row
            // when there is one.
            const TPoint at = ClientToScreen(TPoint{image.Left, TitleCellRect(ACol, 0, false).Bottom - 1});
            if (PopupTitleMenu(GetColumn(DbCol(ACol)), at)) {
                // The menu has taken over the mouse, so the control must no longer count as having
                // the left button held down.
                SetControlState(GetControlState() - TControlState{csLButtonDown});
                return true;
            }
        }
    }
    TitleClickColumn = ACol;
    TitleClickRow = ARow;
    TitleClickGroupTitle = false;
    InvalidateCell(ACol, ARow);
    if (!GetColumn(DbCol(ACol))->GetGroupName().empty() && HandleAllocated()) {
        Integer start = 0, end = 0;
        TRect group = GroupNameCellRect(ACol, 0, start, end, true);
        TRect r;
        // In a grouped column the height of the press decides which of the two is drawn as
        // pressed, and MouseUp later uses the same flag to choose the name it reports.
        if (Y <= group.Bottom) {
            TitleClickGroupTitle = true;
            r = group;
        } else {
            r = TitleCellRect(ACol, 0, false);
        }
        // InvalidateRect leaves out the right and bottom edges of a rectangle, so one more pixel
        // brings the border lines into the repaint.
        r.Right += 1;
        r.Bottom += 1;
        InvalidateRect(GetHandle(), &r, FALSE);
    }
    return false;
}

// Decides whether a click that changed the row landed on the glyph of an expand button. A click
// within the old row is refused, and so is a cell whose control is not the current one.
Boolean TkxCustomDBGrid::ClickExpandsButton(const TGridCoord& Cell, Integer OldRow, Integer X) {
    TWinControl* control = nullptr;
    if (Cell.Y == OldRow || !IsCustomEditCell(Cell.X, Cell.Y, control) || control != CurrentCustomEdit ||
        !kxIsClass(control, u"TkxExpandButton"))
        return false;
    auto* box = dynamic_cast<TkxCustomCheckBox*>(control);
    if (!box) return false;
    TRect glyph;
    box->ComputeGlyphRect(glyph);
    glyph.Left -= 4;
    glyph.Right += 4;
    glyph.Bottom += 3;
    glyph.Top = 0;
    // Just the horizontal position counts: the mouse is moved into the control's coordinates,
    // while the height is fixed at 7. The glyph was widened by 4 on each side, so a near miss
    // still expands.
    return glyph.Contains(TPoint{X - control->GetLeft(), 7});
}

// Opens the detail of the clicked row while another row's detail may have shifted the rows. The
// button is reached through its properties' names, and if either is missing nothing happens.
void TkxCustomDBGrid::ExpandClickedButton(Integer ClickedRow, Integer OldRow, Integer OldRowOffset) {
    TWinControl* button = CurrentCustomEdit;
    // The button's run-time members, public rather than published.
    PPropInfo desired = GetExtendedPropInfo(button, u"DesiredRow");
    PPropInfo expanded = GetExtendedPropInfo(button, u"Expanded");
    if (!desired || !expanded) return;
    // DesiredRow is needed when the click lies below the rows taken up by the old detail. With the
    // old row 3 and an offset of 4, a click on row 9 passes since 9 > 7; a click on row 2 passes
    // -1 instead.
    const Boolean past = ClickedRow > OldRow + OldRowOffset && OldRowOffset > 0;
    SetOrdProp(button, desired, past ? ClickedRow : -1);
    try {
        // The offset and DesiredRow must both be in place before Expanded is set, since setting it
        // starts the expansion. DesiredRow goes back to -1 even on an exception, so a later
        // expansion does not use this row.
        SetRowOffset(OldRowOffset);
        SetOrdProp(button, expanded, 1);
    } catch (...) {
        SetOrdProp(button, desired, -1);
        throw;
    }
    SetOrdProp(button, desired, -1);
}

// Sorts a press into double click, sizing, outside the cells, title, search row and data cell, in
// that order. Focus changes and event handlers may destroy the grid, so the guard is asked again
// after calls that can run them.
void TkxCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    FSizingIndex = -1;
    FPriorSizingWidth = 0;
    FreeHintWindow();
    const Integer oldRow = GetRow();
    const Integer oldCol = GetCol();
    // An open detail shifts the rows; a click on another row's glyph
    // expands there with the same shift.
    const Integer oldRowOffset = CurrentCustomEdit && kxIsClass(CurrentCustomEdit, u"TkxExpandButton") ? FRowOffset : 0;
    // The second press of a double click ends here: it does not move the cell and raises no
    // OnMouseDown. Sizing the column is tried first, and DblClick follows if that declines.
    if (Shift.Contains(ssDouble) && Button == mbLeft) {
        if (AcquireFocus() && alive && !CheckAutoSizeColumn()) DblClick();
        return;
    }
    if (Sizing(X, Y)) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        TGridState state = gsNormal;
        Integer index = -1, pos = 0, ofs = 0;
        CalcSizingState(X, Y, state, index, pos, ofs, info);
        if (FOptions.Contains(dgRowResize) || IsProportionalColumns()) {
            // MouseUp needs this index to know which row was dragged, and resets it to -1
            // afterwards.
            FSizingIndex = index;
            if (state == gsColSizing && index >= 0) FPriorSizingWidth = GetColWidths(index);
        }
        // The column to the left of the border is kept in slot 2, because MouseUp passes it to
        // OnColWidthChanged and the mouse may have moved far by then.
        SetPatch(2, Variant(MouseCoord(X - 8, Y).X));
        // Text still being typed goes to the record before the drag changes the layout under the
        // editor.
        FDataLink->UpdateData();
        TCustomGrid::MouseDown(Button, Shift, X, Y);
        return;
    }
    const TGridCoord cell = MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0) {
        if (AcquireFocus() && alive) CallMouseDown(Button, Shift, X, Y);
        return;
    }
    // Taken before the focus and the cell change, as later steps need to know whether this press
    // moved the current cell. A press on an indicator column does not count as a move.
    const bool moved = (cell.X != GetCol() || cell.Y != GetRow()) && cell.X >= FIndicatorOffset;
    if (cell.Y < FTitleOffset) {
        const TRect titlePart = TitleCellRect(cell.X, cell.Y, true);
        const bool inTitle = !FShowSearchRow || Y < titlePart.Bottom;
        if (inTitle) {
            const bool moving = TCustomGrid::GetOptions().Contains(goColMoving) ||
                                GetComponentState().Contains(csDesigning);
            if (!AcquireFocus() || !alive) return;
            // A press that opened the title menu ends here, so it starts no column drag and raises
            // no OnMouseDown.
            if (Button == mbLeft && ProcessTitleClick(cell.X, cell.Y, X, Y)) return;
            if (!moving) {
                CallMouseDown(Button, Shift, X, Y);
                return;
            }
            if (cell.X >= GetFixedCols()) {
                // A scrolling column is dragged by the grid's own loop.
                if (Button == mbLeft) MouseLoop_DragColumn(0, X, Y);
                if (!alive) return;
                CallMouseDown(Button, Shift, X, Y);
                return;
            }
            TCustomGrid::MouseDown(Button, Shift, X, Y);
            return;
        }
        // In the search row the cell's own editors are hidden before the search editor moves to
        // the column. UpdateSearchEditor counts columns without the indicator, hence the
        // subtraction.
        if (cell.X >= FIndicatorOffset) {
            if (!AcquireFocus() || !alive) return;
            HideControls();
            UpdateSearchEditor(cell.X - FIndicatorOffset);
        }
        CallMouseDown(Button, Shift, X, Y);
        return;
    }
    if (FDataLink->GetActive() && cell.X >= FIndicatorOffset) {
        // A second click on the current cell starts editing. Cells with their own control, memo
        // cells and the right button are left out.
        if (!moved && !IsKXControl(cell.X, cell.Y) && !IsMemoField(cell.X, cell.Y) && Button != mbRight)
            ShowEditor();
        // When the row changes too, the column is moved first, while the old record is still
        // current. Holding the editor back keeps it from opening for a moment in the row that is
        // being left.
        if (cell.Y != oldRow) SuppressShowEditor = true;
        // Moving the column and then the record would report two changes. The event is held back
        // during both, and DoCellChanged is called once afterwards if the cell differs.
        DisableCellChangedEvent = true;
        // The old cell's control is pushed 10 pixels past the right edge, so it is out of sight
        // while the cell and record change.
        if (moved && CurrentCustomEdit) CurrentCustomEdit->SetLeft(GetClientWidth() + 10);
        try {
            if (!AcquireFocus() || !alive) {
                if (alive) DisableCellChangedEvent = false;
                SuppressShowEditor = false;
                return;
            }
            // With whole-row selection the column stays where it is. A fixed column becomes
            // current just when dgFixedEditable allows it.
            if (!FOptions.Contains(dgRowSelect) &&
                (cell.X >= GetFixedCols() || FOptions.Contains(dgFixedEditable)))
                MoveCol(cell.X - FIndicatorOffset);
            SuppressShowEditor = false;
            if (cell.Y != oldRow && alive) {
                Integer distance = cell.Y - oldRow;
                TDataSet* ds = FDataLink->GetDataSet();
                // An untouched new record disappears when it is left, so a distance counted on the
                // screen can be one off. In the first branch a click three rows below moves by 2,
                // while a click above keeps its distance. Switch 12 selects the other branch,
                // which corrects at the end of the data.
                if (ds && InsertUnchanged()) {
                    if (IsPublishedGrid() && !PatchBoolean(12)) {
                        if (distance > 0) --distance;
                    } else if (ds->Eof()) {
                        ++distance;
                    }
                }
                FDataLink->MoveBy(distance);
            }
        } catch (...) {
            if (alive) DisableCellChangedEvent = false;
            SuppressShowEditor = false;
            throw;
        }
        if (!alive) return;
        DisableCellChangedEvent = false;
        if (GetCol() != oldCol || GetRow() != oldRow) DoCellChanged();
        if (!alive) return;
        if (Button == mbLeft) {
            TkxCacheColInfoItem* item = GetCacheColInfo(cell.X);
            // The link is opened after the move, so OpenURL reads the field from the clicked
            // record. An address it refuses throws and ends the handling of this press.
            if (item && item->ControlType == u"URL-Link") OpenURL(cell.X);
            if (!alive) return;
        }
        if (FOptions.Contains(dgMultiSelect) && !IsSelectedCheckbox(cell.X)) {
            // Selecting or unselecting below may move the range anchor, so the old one is kept to
            // tell later whether that happened.
            const TBookmark anchor = ShiftSelectBookmark;
            // Ctrl and Shift both toggle the clicked record and leave the other selections alone.
            // A plain left click under msoAutoUnselect clears them first, so that just this record
            // remains selected.
            if (Shift.Contains(ssCtrl) || Shift.Contains(ssShift)) {
                if (IsSelected())
                    UnselectRecord();
                else
                    SelectRecord();
            } else if (FMultiSelectOptions.Contains(msoAutoUnselect) && Button == mbLeft) {
                UnselectAll();
                SelectRecord();
            }
            if (!alive) return;
            // The click arms a range selection; its anchor is the clicked
            // record unless selecting it already moved the anchor there.
            TDataSet* ds = FDataLink->GetDataSet();
            if (FMultiSelectOptions.Contains(msoShiftSelect) && ds && ds->GetActive() &&
                (Shift.Contains(ssShift) || Shift.Contains(ssCtrl) || FMultiSelectOptions.Contains(msoAutoUnselect))) {
                const bool moved = ShiftSelectMode && ShiftSelectBookmark != anchor;
                ShiftSelectMode = true;
                // A pending edit is settled before the bookmark is taken, so that the anchor
                // stands for a record in its final state.
                ds->CheckBrowseMode();
                if (!moved) ShiftSelectBookmark = ds->GetBookmark();
            }
        }
    }
    if (HandleAllocated()) {
        InvalidateCell(GetCol(), GetRow());
        TWinControl* control = nullptr;
        // An expand button has to be brought to the new cell right away: ClickExpandsButton below
        // accepts it just if it is the current control.
        if (!FEditControlOptions.Contains(ecoDisableCustomControls) && IsCustomEditCell(GetCol(), GetRow(), control) &&
            kxIsClass(control, u"TkxExpandButton"))
            UpdateCustomEdit();
        else
            Update();
    }
    // The press went to the grid, as the cell's control came to this place only because of it. It
    // is therefore passed on, so that one click both moves to the cell and works its control. Text
    // editors are left out, and so is a press with Ctrl.
    if (moved && CurrentCustomEdit && !kxIsClass(CurrentCustomEdit, u"TCustomEdit") && !Shift.Contains(ssCtrl) &&
        CurrentCustomEdit->HandleAllocated()) {
        const TPoint local = CurrentCustomEdit->ScreenToClient(ClientToScreen(TPoint{X, Y}));
        const LPARAM at = MAKELPARAM(local.X, local.Y);
        // A window inside the control gets both press and release, in its own coordinates. Failing
        // that, an expand button is opened directly, and any other control gets the press itself.
        if (auto* child = dynamic_cast<TWinControl*>(CurrentCustomEdit->ControlAtPos(local, false, true));
            child && child->HandleAllocated()) {
            const TPoint inChild = child->ScreenToClient(ClientToScreen(TPoint{X, Y}));
            SendMessage(child->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inChild.X, inChild.Y));
            SendMessage(child->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(inChild.X, inChild.Y));
        } else if (ClickExpandsButton(cell, oldRow, X)) {
            ExpandClickedButton(cell.Y, oldRow, oldRowOffset);
        } else {
            SendMessage(CurrentCustomEdit->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        }
    }
    if (!alive) return;
    // Called near the end, so the handler finds the new cell and record already current.
    CallMouseDown(Button, Shift, X, Y);
    // The rich edit tells a click that put it into the cell from a later
    // one by the click's time (published by name).
    if (CurrentCustomEdit && kxIsClass(CurrentCustomEdit, u"TkxDBRichEdit"))
        if (PPropInfo info = GetExtendedPropInfo(CurrentCustomEdit, u"ClickTime"))
            SetOrdProp(CurrentCustomEdit, info, Int64(GetMessageTime()));
}

// ---- links

namespace {

bool SafeScheme(const String& Address) {
    // The address is compared in upper case, so the case of the scheme does not matter. With a
    // start of 0, rfind can match at the beginning alone, so a scheme further inside the text does
    // not count.
    const String upper = UpperCase(Address);
    return upper.rfind(u"HTTP://", 0) == 0 || upper.rfind(u"HTTPS://", 0) == 0 || upper.rfind(u"MAILTO:", 0) == 0;
}

} // namespace

void TkxCustomDBGrid::OpenURL(Integer ACol) {
    TField* field = GetColField(DbCol(ACol));
    if (!field) return;
    String display, address;
    GetURLLink(field->GetAsString(), display, address);
    if (address.empty()) return;
    Boolean useDefault = true;
    // The handler may rewrite the address or take over the opening altogether. It runs before the
    // tests below, so they apply to the address it leaves behind.
    DoURLOpen(address, field, useDefault);
    if (!useDefault) return;
    if (UpperCase(address).find(u"MAILTO:") == String::npos) {
        const auto at = address.find(u'@');
        const auto dot = address.rfind(u'.');
        // A mail address without a scheme gets one, or it would be refused below. The sign must
        // not come first and must stand before the last dot: positions 4 and 11 pass, 0 and 7 do
        // not.
        if (at != String::npos && at > 0 && dot != String::npos && at < dot) address = u"MailTo:" + address;
    }
    // Only web and mail addresses go to the shell: any other text (a
    // program, a file) could run something the user never meant to.
    if (!SafeScheme(address)) throw EInvalidOperation(Format(u"The link \"%s\" is not a web or mail address", {address}));
    Screen->SetCursor(crHourGlass);
    HINSTANCE result;
    try {
        result = ShellExecute(GetHandle(), u"OPEN", address, String(), String(), SW_SHOWNORMAL);
    } catch (...) {
        Screen->SetCursor(crDefault);
        throw;
    }
    Screen->SetCursor(crDefault);
    // ShellExecute reports success with a value above 32; anything up to 32 is an error code
    // rather than a real handle.
    if (reinterpret_cast<std::intptr_t>(result) <= 32)
        throw EInvalidOperation(Format(u"The link \"%s\" could not be opened", {address}));
}

// ---- mouse up

void TkxCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    // Read before the base call, which ends the drag and puts the state back to normal.
    const TGridState state = GetGridState();
    TCustomGrid::MouseUp(Button, Shift, X, Y);
    if (!alive) return;
    try {
        if (state == gsColSizing && IsPublishedGrid() && OnColWidthChanged)
            OnColWidthChanged(this, PatchInteger(2));
        if (state == gsRowSizing && FOptions.Contains(dgRowResize) && IsPublishedGrid() && FSizingIndex >= 0 &&
            FSizingIndex < GetRowCount()) {
            GetCanvas()->GetFont()->Assign(GetFont());
            // This is the row height that counts as 100 percent: one line of text, 2 pixels and a
            // row line if there is one. With text 13 high it is 16, so a row dragged to 32 gives
            // 200 percent.
            Integer base = GetCanvas()->TextHeight(u"W") + 2 + (HaveAnyRowLines() ? 1 : 0);
            // A row may not grow beyond the client area less the title, or not even one record
            // would fit in view.
            Integer limit = GetClientHeight() - 1;
            if (FOptions.Contains(dgTitles)) limit -= GetRowHeights(0);
            const Integer height = std::min(GetRowHeights(FSizingIndex), limit);
            const Integer percent = std::max(MinRowHeightPercent, Integer(height * 100 / std::max(1, base)));
            const Integer keep = MinRowHeightPercent;
            FRowHeightPercent = percent;
            MinRowHeightPercent = keep;
            // The percentage belongs to the grid and not to the dragged row, so the new layout
            // gives all data rows this height.
            LayoutChanged();
        }
        if (TitleClickColumn >= 0) {
            const Integer col = TitleClickColumn, row = TitleClickRow;
            const bool group = TitleClickGroupTitle;
            // The press is copied and cleared before the event, so a handler that opens a window
            // or starts another click finds none pending.
            ResetTitleClick();
            InvalidateTitle();
            const TGridCoord cell = MouseCoord(X, Y);
            TField* field = GetColField(DbCol(col));
            // It counts as a click if the button is released over the cell it was pressed on.
            // SkipTitleButtonClick cancels just this one, as it is cleared on the way out.
            if (cell.X == col && cell.Y == row && Y >= 0 && field && !SkipTitleButtonClick) {
                const String groupName = GetColumn(DbCol(col))->GetGroupName();
                Integer start = 0, end = 0;
                // The group name is reported when both press and release fall in the group header.
                // Any other pair within the title reports the field, and a release in the search
                // row reports nothing.
                if (!groupName.empty() && group && Y <= GroupNameCellRect(col, 0, start, end, true).Bottom) {
                    DoTitleButtonClick(groupName);
                } else if (!FShowSearchRow || Y < TitleCellRect(col, 0, false).Bottom) {
                    DoTitleButtonClick(field->GetFieldName());
                }
            }
        }
    } catch (...) {
        if (alive) {
            ResetTitleClick();
            SkipTitleButtonClick = false;
            FSizingIndex = -1;
        }
        throw;
    }
    if (!alive) return;
    ResetTitleClick();
    SkipTitleButtonClick = false;
    FSizingIndex = -1;
}

// ---- wheel and touch

bool TkxCustomDBGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    // A handler that sets handled replaces the default step of one record. The result is true in
    // either case, even without active data, so the wheel message counts as used.
    if (OnMouseWheelDown) {
        bool handled = false;
        OnMouseWheelDown(this, Shift, MousePos, handled);
        if (handled) return true;
    }
    if (GetDataSource() && FDataLink->GetDataSet() && FDataLink->GetActive()) FDataLink->GetDataSet()->Next();
    return true;
}

bool TkxCustomDBGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    if (OnMouseWheelUp) {
        bool handled = false;
        OnMouseWheelUp(this, Shift, MousePos, handled);
        if (handled) return true;
    }
    if (GetDataSource() && FDataLink->GetDataSet() && FDataLink->GetActive()) FDataLink->GetDataSet()->Prior();
    return true;
}

// Turns a pan into record moves. FPanPoint is the point the distance is measured from: the start
// of the gesture sets it, and each step that is carried out sets it anew.
void TkxCustomDBGrid::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
    if (FTouchPan && EventInfo.GestureID == igiPan) {
        if (EventInfo.Flags.Contains(gfBegin)) {
            FPanPoint = EventInfo.Location;
        } else {
            Handled = true;
            const Integer dy = EventInfo.Location.Y - FPanPoint.Y;
            const Integer dx = EventInfo.Location.X - FPanPoint.X;
            // Row 1 is measured because row 0 may be the title with a height of its own.
            const Integer rowHeight = GetRowCount() > 1 ? GetRowHeights(1) : GetDefaultRowHeight();
            const Integer colWidth = GetColWidths(GetLeftCol());
            if (std::abs(dy) >= 2 && std::abs(dy) >= rowHeight && rowHeight > 0 && FDataLink->GetActive()) {
                const Integer dataRow = GetRow() - FTitleOffset;
                // The move goes just past the edge of the buffer, so the view scrolls by one
                // record wherever the current row is. With 10 buffered records and data row 2,
                // dragging up moves by 8, and dragging down by -3.
                if (dy < 0)
                    FDataLink->MoveBy(FDataLink->GetBufferCount() - dataRow);
                else
                    FDataLink->MoveBy(-(dataRow + 1));
                FPanPoint = TPoint{EventInfo.Location.X, EventInfo.Location.Y + dy % rowHeight};
            } else if (std::abs(dx) > 1 && std::abs(dx) >= colWidth && colWidth > 0) {
                // A sideways pan is left to the base class, so Handled is taken back before the
                // call at the end.
                Handled = false;
                FPanPoint = TPoint{EventInfo.Location.X + dx % colWidth, EventInfo.Location.Y};
            }
        }
    }
    TCustomGrid::DoGesture(EventInfo, Handled);
}

// ---- messages

void TkxCustomDBGrid::WMSetCursor(TWMSetCursor& Message) {
    // In the designer without active data there is nothing to size, so the arrow is shown. A
    // result of 1 tells Windows that the cursor has been set.
    if (GetComponentState().Contains(csDesigning) && !FDataLink->GetActive()) {
        ::velmora::SetCursor(Screen->GetCursors(crArrow));
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomDBGrid::WMKillFocus(TWMKillFocus& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TkxCustomDBGrid::WMLButtonDown(TWMMouse& Message) {
    if (!GetComponentState().Contains(csDesigning)) {
        TCustomForm* form = GetParentForm(this);
        // In an MDI child the focus may still be in another form when the press arrives. The grid
        // takes it first and drops the press if it does not get it, so no cell changes while
        // another form keeps the focus.
        if (form && form->GetFormStyle() == fsMDIChild) {
            TWinControl* active = Screen->GetActiveControl();
            if (!active || GetParentForm(active) != form) {
                if (CanFocus()) SetFocus();
                if (!Focused()) return;
            }
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomDBGrid::WMRButtonDown(TWMMouse& Message) { WMLButtonDown(Message); }

Boolean HasBorder(TWinControl* Control) {
    return kxGetBorder(Control) || HasClientEdge(Control);
}

Boolean HasClientEdge(TWinControl* Control) {
    // Asking for the handle would create the window, so a control without one simply has no edge.
    return Control->HandleAllocated() && (GetWindowLong(Control->GetHandle(), GWL_EXSTYLE) & LONG(WS_EX_CLIENTEDGE));
}

TRect GetScrollRect(TWinControl* Control, Boolean Vertical) {
    TScrollBarInfo info;
    // GetScrollBarInfo fails unless this field holds the size of the Windows structure, which is
    // 60 bytes.
    info.cbSize = 60;
    // A missing window, a failed query and an invisible bar all give an empty rectangle. No point
    // lies in it, so WMNCHitTest then treats the place as client area.
    if (!Control->HandleAllocated() ||
        !GetScrollBarInfo(Control->GetHandle(), Vertical ? OBJID_VSCROLL : OBJID_HSCROLL, info) ||
        (info.rgstate[0] & STATE_SYSTEM_INVISIBLE))
        return TRect{};
    const TPoint topLeft = Control->ScreenToClient(TPoint{info.rcScrollBar.Left, info.rcScrollBar.Top});
    TRect r{topLeft.X, topLeft.Y, topLeft.X + info.rcScrollBar.Width(), topLeft.Y + info.rcScrollBar.Height()};
    if (HasBorder(Control)) {
        const Integer by = HasClientEdge(Control) ? 2 : 1;
        r = TRect{r.Left + by, r.Top + by, r.Right + by, r.Bottom + by};
    }
    return r;
}

void TkxCustomDBGrid::WMNCHitTest(TWMNCHitTest& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Under a custom style the bars are drawn by the style hook; a point
    // beside them is the grid's own.
    if (!TStyleManager::IsCustomStyleActive() || (Message.Result != HTVSCROLL && Message.Result != HTHSCROLL))
        return;
    const TRect bar = GetScrollRect(this, Message.Result == HTVSCROLL);
    const TPoint p = ScreenToClient(TPoint{Message.XPos(), Message.YPos()});
    if (!(p.X >= bar.Left && p.X < bar.Right && p.Y >= bar.Top && p.Y < bar.Bottom)) Message.Result = HTCLIENT;
}

void TkxCustomDBGrid::CMDesignHitTest(TMessage& Message) {
    Message.Result = 0;
    // The designer leaves clicks on the titles to the grid just when the data is active and the
    // fields are not the automatically created ones.
    if (!FDataLink->GetActive() || FDataLink->GetDefaultFields()) return;
    const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    const TGridCoord cell = MouseCoord(p.X, p.Y);
    Message.Result = cell.Y >= 0 && cell.Y < FTitleOffset && cell.X >= FIndicatorOffset ? 1 : 0;
}

void TkxCustomDBGrid::CMMouseLeave(TMessage& Message) {
    ClearURLPaint();
    if (titleLastMouseX >= 0 && HandleAllocated()) {
        // A group header spans several columns, so the whole title row is repainted to remove its
        // highlight; otherwise one cell is enough.
        if (MouseOverGroupTitle)
            InvalidateRow(0);
        else
            InvalidateCell(titleLastMouseX, titleLastMouseY);
    }
    titleLastMouseX = titleLastMouseY = -1;
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomDBGrid::CMCancelMode(TMessage& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TkxCustomDBGrid::CMShowingChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // An aligned grid can be shown while it still has no width or height. Its parent is then asked
    // to align again, unless switch 1 is set.
    if (IsPublishedGrid() && GetShowing() && GetAlign() != alNone && (GetWidth() == 0 || GetHeight() == 0) &&
        !PatchBoolean(1))
        RequestAlign();
}

bool TkxCustomDBGrid::ExecuteAction(TBasicAction* Action) {
    // The grid is asked first and the data link after it, so dataset actions also work while the
    // grid has the focus.
    return TCustomGrid::ExecuteAction(Action) || (FDataLink && FDataLink->ExecuteAction(Action));
}

bool TkxCustomDBGrid::UpdateAction(TBasicAction* Action) {
    return TCustomGrid::UpdateAction(Action) || (FDataLink && FDataLink->UpdateAction(Action));
}

void TkxCustomDBGrid::GetChildren(TGetChildProc Proc, TComponent* Root) { TWinControl::GetChildren(Proc, Root); }

void TkxCustomDBGrid::ScaleForPPI(Integer NewPPI) {
    // The grid sizes its own columns and rows from the fonts: only the
    // window control's scaling applies.
    TWinControl::ScaleForPPI(NewPPI);
}

// ---- the active row's background

void TkxCustomDBGrid::PaintActiveRowBackground(TCanvas* ACanvas, const TRect& ARect) {
    // The bitmaps are laid out over the grid, so the piece to copy lies at the cell's own
    // position. It gets the size of the target, which keeps CopyRect from stretching it.
    TRect source = CellRect(GetCol(), GetRow());
    source.Right = source.Left + ARect.Width();
    source.Bottom = source.Top + ARect.Height();
    const bool customStyle = kxIsCustomStyle(this);
    const Integer dataRow = GetRow() - FTitleOffset;
    if (HaveAlternatingRowColor() && IsAlternatingRow(dataRow)) {
        const TkxAlternatingRowRegions regions = FPaintOptions->GetAlternatingRowRegions();
        // Fixed and data columns can be switched separately. A column not covered here falls
        // through to the ordinary background below.
        const bool covered = GetCol() < GetFixedCols() ? regions.Contains(arrFixedColumns)
                                                       : regions.Contains(arrDataColumns);
        if (covered) {
            TkxBitmap* alternating = FPaintOptions->AlternatingColorBitmap.get();
            if (!customStyle && alternating && alternating->GetWidth() > 0) {
                ACanvas->CopyRect(ARect, alternating->GetCanvas(), source);
            } else {
                ACanvas->GetBrush()->SetColor(FPaintOptions->GetAlternatingRowColor());
                ACanvas->FillRect(ARect);
            }
            return;
        }
    }
    // Under a custom style nothing more is painted here, so what is already on the canvas stays.
    if (customStyle) return;
    TBitmap* background = FPaintOptions->OrigBitmap.get();
    if (FPaintOptions->HaveBackgroundForDataCells() && background && background->GetWidth() > 0) {
        ACanvas->CopyRect(ARect, background->GetCanvas(), source);
        return;
    }
    // Last choice: the active record's colour if one is set, otherwise the grid's own.
    ACanvas->GetBrush()->SetColor(HaveActiveRecordColor() ? FPaintOptions->GetActiveRecordColor() : GetColor());
    ACanvas->FillRect(ARect);
}

// ---- perfect fit

Boolean TkxCustomDBGrid::AllowPerfectFit() {
    const TAlign a = GetAlign();
    // Fitting changes the height, so alignments that dictate it are left out. It applies in the
    // designer alone, and not while the form is still loading.
    return (a == alNone || a == alLeft || a == alRight || a == alCustom) && FOptions.Contains(dgPerfectRowFit) &&
           GetComponentState().Contains(csDesigning) && !GetComponentState().Contains(csLoading);
}

// Works out from the widths whether the horizontal bar is needed instead of asking the window.
// Three columns of 100 with lines of 1 add up to 304 without a vertical bar, so a grid 300 wide
// needs one.
Boolean TkxCustomDBGrid::IsScrollBarVisible() {
    if (GetScrollBars() != TScrollStyle::ssHorizontal && GetScrollBars() != TScrollStyle::ssBoth) return false;
    Integer sum = FShowVertScrollBar ? GetSystemMetrics(SM_CXHTHUMB) + 1 : 1;
    for (Integer c = 0; c < GetColCount(); ++c)
        sum += GetColWidths(c) + (FOptions.Contains(dgColLines) ? GetGridLineWidth() : 0);
    return GetWidth() < sum;
}

// Trims the grid to end just below its last row and returns whether the height changed. With that
// row at 100, rows of 17, a 3D border and no bar, b is 118 and e is 4: a height of 130 becomes
// 122, while 139 or more is left alone.
Boolean TkxCustomDBGrid::DoPerfectFit() {
    const TRect lastRow = TCustomGrid::CellRect(0, GetRowCount() - 1);
    const Integer b = lastRow.Top + GetDefaultRowHeight() + 1;
    const bool bar = IsScrollBarVisible();
    const Integer e = (bar ? 5 : 4) - (GetCtl3D() ? 0 : 3);
    const Integer before = GetHeight();
    if (bar) {
        const Integer h = GetSystemMetrics(SM_CYHSCROLL);
        if (GetHeight() < h + b + GetDefaultRowHeight() + e - 1) SetHeight(h + b + e - 1);
    } else if (GetHeight() < GetDefaultRowHeight() + b + e) {
        SetHeight(b + e);
    }
    return GetHeight() != before;
}

// Rounds the client height down to whole rows. With 200 pixels, a title of 21 including its line,
// rows of 17 plus 1 and neither bar nor footer, 179 pixels hold 9 rows, which gives 183.
Integer TkxCustomDBGrid::CalcPerfectClientHeight() {
    UpdateRowCount();
    const Integer t = FTitleOffset > 0 ? GetRowHeights(0) + GetGridLineWidth() : 0;
    const bool bar = IsScrollBarVisible();
    const Integer h = bar ? GetSystemMetrics(SM_CYHSCROLL) + kxAdjustPixels(1, 96) : 0;
    const Integer space = GetClientHeight() - GetEffectiveFooterHeight() - t - h;
    const Integer row = GetDefaultRowHeight() + 1;
    // The bound of 0 keeps the result at title, bar and footer when there is no room for a row.
    return t + row * std::max(0, space / row) + h + GetEffectiveFooterHeight();
}

void TkxCustomDBGrid::DoShrinkToFit() {
    const TRect lastRow = TCustomGrid::CellRect(0, GetRowCount() - 1);
    Integer wanted = lastRow.Top + GetDefaultRowHeight() + 2 + GetEffectiveFooterHeight();
    if (IsScrollBarVisible()) wanted += GetSystemMetrics(SM_CYHSCROLL);
    // The height is only ever reduced; a grid that is already too low stays as it is.
    if (wanted < GetHeight()) SetHeight(wanted);
}

// ---- the corner button

VELMORA_PUBLISHED(TkxIButton) {}

// The button joins its grid here because its parent and its size have been read from the form by
// now.
void TkxIButton::Loaded() {
    TkxGlyphSpeedButton::Loaded();
    if (auto* grid = dynamic_cast<TkxCustomDBGrid*>(GetParent())) {
        grid->FIndicatorButton = this;
        const Integer ppi = Screen ? Screen->GetPixelsPerInch() : 96;
        // The indicator width is kept for 96 pixels per inch: a button 30 wide at 144 gives 20,
        // less 1 makes 19.
        grid->FIndicatorWidth = ppi <= 96 ? GetWidth() - 1 : GetWidth() * 96 / ppi - 1;
    }
}

void TkxIButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
    // Must be compared before the inherited call, which replaces the old size.
    const bool resized = AWidth != GetWidth() || AHeight != GetHeight();
    auto* grid = dynamic_cast<TkxCustomDBGrid*>(GetParent());
    // The button stays in the corner: a positive position is pulled back to 0, and right to left
    // it is placed at the right edge instead.
    Integer left = std::min(ALeft, 0);
    if (grid && grid->UseRightToLeftAlignment()) left = grid->GetClientWidth() - AWidth + 1;
    TkxGlyphSpeedButton::SetBounds(left, std::min(ATop, 0), AWidth, AHeight);
    // While the form is loading the width is left to Loaded, so the grid is not laid out with
    // half-read settings.
    if (resized && grid && !GetComponentState().Contains(csLoading)) {
        grid->FIndicatorWidth = AWidth - 1;
        grid->LayoutChanged();
    }
}

// ---- the style hook

TkxDBGridStyleHook::TkxDBGridStyleHook(TComponent* AControl) : TScrollingStyleHook(AControl) {
    // The grid paints its own cells, so the hook stays out of painting but takes over erasing.
    // Since PaintBackground is empty, nothing is erased and the cells do not flicker.
    SetOverridePaint(false);
    SetOverrideEraseBkgnd(true);
}

void TkxDBGridStyleHook::WndProc(TMessage& Message) {
    if (Message.Msg == WM_NCHITTEST) {
        // The grid answers its own hit test.
        SetHandled(false);
        return;
    }
    TScrollingStyleHook::WndProc(Message);
}

void TkxDBGridStyleHook::PaintNC(TCanvas* Canvas) {
    auto* control = dynamic_cast<TControl*>(GetControl());
    // A hidden grid must not have its scroll bars and border drawn over what is shown in its
    // place.
    if (control && control->GetVisible()) TScrollingStyleHook::PaintNC(Canvas);
}

void TkxDBGridStyleHook::PaintBackground(TCanvas*) {}

VELMORA_INITIALIZATION(kxdbigrd_stylehook, 1200) {
    TCustomStyleEngine::RegisterStyleHook(TkxCustomDBGrid::StaticClass(), TkxDBGridStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxdbigrd_stylehook) {
    // The pair must be the same as the one registered above, or the engine would keep a hook for a
    // class that is going away.
    TCustomStyleEngine::UnRegisterStyleHook(TkxCustomDBGrid::StaticClass(), TkxDBGridStyleHook::StaticClass());
}

} // namespace velmora
