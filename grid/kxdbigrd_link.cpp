// The grid's data link and how the grid follows its dataset: layout, row
// heights, the row count kept at the visible rows, the vertical scroll bar
// that shows and moves the dataset, the row, cell and top-row notifications
// in their order, and the pending edit written when the focus leaves.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/application.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

// Handlers that extend the base behaviour, such as WMSize, CMEnter and CMExit, pass the message on
// with VELMORA_INHERITED_MESSAGE at a chosen point in their work. WMVScroll does not pass it on,
// because the bar moves the dataset and not the grid's own rows.
VELMORA_MESSAGES(TkxCustomDBGrid) {
    m.On(WM_PAINT, &TkxCustomDBGrid::WMPaint);
    m.On(WM_ERASEBKGND, &TkxCustomDBGrid::WMEraseBkgnd);
    m.On(WM_VSCROLL, &TkxCustomDBGrid::WMVScroll);
    m.On(WM_SIZE, &TkxCustomDBGrid::WMSize);
    m.On(CM_ENTER, &TkxCustomDBGrid::CMEnter);
    m.On(CM_EXIT, &TkxCustomDBGrid::CMExit);
    m.On(CM_FONTCHANGED, &TkxCustomDBGrid::CMFontChanged);
    m.On(CM_PARENTFONTCHANGED, &TkxCustomDBGrid::CMParentFontChanged);
    m.On(WM_SETCURSOR, &TkxCustomDBGrid::WMSetCursor);
    m.On(WM_HSCROLL, &TkxCustomDBGrid::WMHScroll);
    m.On(WM_KILLFOCUS, &TkxCustomDBGrid::WMKillFocus);
    m.On(WM_LBUTTONDOWN, &TkxCustomDBGrid::WMLButtonDown);
    m.On(WM_RBUTTONDOWN, &TkxCustomDBGrid::WMRButtonDown);
    m.On(WM_NCHITTEST, &TkxCustomDBGrid::WMNCHitTest);
    m.On(CM_DESIGNHITTEST, &TkxCustomDBGrid::CMDesignHitTest);
    m.On(CM_MOUSELEAVE, &TkxCustomDBGrid::CMMouseLeave);
    m.On(CM_CANCELMODE, &TkxCustomDBGrid::CMCancelMode);
    m.On(CM_SHOWINGCHANGED, &TkxCustomDBGrid::CMShowingChanged);
}

// ---- the link

TkxGridDataLink::TkxGridDataLink(TkxCustomDBGrid* AGrid) : FGrid(AGrid) { SetVisualControl(true); }

TField* TkxGridDataLink::GetFields(Integer I) const {
    TDataSet* ds = GetDataSet();
    if (!ds || I < 0 || I >= FFieldCount) return nullptr;
    const Integer index = FFieldMap[I];
    return index < ds->GetFieldCount() ? ds->GetFields()->GetFields(index) : nullptr;
}

// With no dataset the answer is true, the same as for a dataset that builds its own fields.
Boolean TkxGridDataLink::GetDefaultFields() const {
    TDataSet* ds = GetDataSet();
    return ds ? ds->GetDefaultFields() : true;
}

// Appends the field's index in its dataset as the next column. A null field is refused with false,
// while a full map raises an exception. LayoutChanged clears the map before it is filled again, so
// the order of these calls becomes the column order.
Boolean TkxGridDataLink::AddMapping(TField* Field) {
    if (!Field) return false;
    if (FFieldCount >= MaxMapSize) throw EInvalidGridOperation(STooManyColumns);
    if (FFieldMapSize == 0) {
        FFieldMapSize = 8;
        FFieldMap.resize(FFieldMapSize);
    } else if (FFieldCount == FFieldMapSize) {
        // Storage doubles from 8 to 16, 32 and so on, capped at MaxMapSize. FFieldMapSize is the
        // capacity and FFieldCount the part in use, so entries past FFieldCount mean nothing.
        FFieldMapSize = std::min(FFieldMapSize * 2, MaxMapSize);
        FFieldMap.resize(FFieldMapSize);
    }
    FFieldMap[FFieldCount++] = Field->GetDataSet()->GetFields()->IndexOf(Field);
    return true;
}

void TkxGridDataLink::ClearMapping() {
    FFieldCount = 0;
    FFieldMapSize = 0;
    FFieldMap.clear();
}

void TkxGridDataLink::ActiveChanged() { FGrid->LinkActive(GetActive()); }

// Fresh data replaces whatever was pending in the cell, so the modified mark goes after the grid
// has refreshed.
void TkxGridDataLink::DataSetChanged() {
    FGrid->DataChanged();
    FModified = false;
}

void TkxGridDataLink::DataSetScrolled(Integer Distance) { FGrid->Scroll(Distance); }

void TkxGridDataLink::LayoutChanged() { FGrid->LayoutChanged(); }

void TkxGridDataLink::EditingChanged() {
    FGrid->EditingChanged();
    // The footer is only marked here. CheckFooterUpdate acts on the mark once the data source is
    // back in dsBrowse.
    TDataSetState state = GetDataSource() ? GetDataSource()->GetState() : dsInactive;
    if (state == dsEdit || state == dsInsert) FGrid->ShouldUpdateFooter = true;
}

// Setting the caller's pointer to null reports the request as handled. It stays set when the grid
// has no column for the field, so that the selection did not change, or when the focus could not
// be taken.
void TkxGridDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field) return;
    FGrid->SetSelectedField(*Field);
    if (FGrid->GetSelectedField() == *Field && FGrid->AcquireFocus()) *Field = nullptr;
}

void TkxGridDataLink::RecordChanged(TField* Field) {
    // While UpdateData is writing the cell back, a change to a single field comes from the grid
    // itself. Repainting and clearing FModified are then skipped, and UpdateData clears the mark
    // when it finishes. A null Field, meaning the whole record, is always processed.
    if (!Field || !FInUpdateData) {
        FGrid->RecordChanged(Field);
        FModified = false;
    }
    TDataSet* ds = GetDataSet();
    if (Field && ds && (ds->GetState() == dsEdit || ds->GetState() == dsInsert)) {
        FGrid->FieldChanged(Field);
        // The change is reported: the write-back need not report it again.
        FGrid->SetPatch(0, Variant(true));
    }
}

// Writes the pending cell text to the record. FInUpdateData is raised meanwhile so that
// RecordChanged can tell the grid's own write from a foreign one, and it is lowered on both ways
// out.
void TkxGridDataLink::UpdateData() {
    FInUpdateData = true;
    try {
        if (FModified) {
            FGrid->UpdateData();
            FGrid->GridUpdateData();
        }
        // Reached only when the write succeeded. After an exception the mark stays set, so the
        // typed text is still pending and the next UpdateData tries again.
        FModified = false;
    } catch (...) {
        FInUpdateData = false;
        throw;
    }
    FInUpdateData = false;
}

// Undoes in two steps. A pending cell edit is dropped first by rereading the record, and the
// record itself stays in edit mode. Only a call with no pending cell edit goes on to cancel the
// record, asking first if the dataset holds changes.
void TkxGridDataLink::Reset() {
    if (FModified) {
        RecordChanged(nullptr);
        return;
    }
    TDataSet* ds = GetDataSet();
    if (!ds || (ds->GetState() != dsEdit && ds->GetState() != dsInsert)) return;
    bool cancel = true;
    if (ds->GetModified()) {
        const String& text = kxInternational ? kxInternational->GetUserMessages()->GetkxDBGridDiscardChanges()
                                             : String(u"Discard changes to this record?");
        cancel = MessageDlg(text, mtConfirmation, mbYesNo, 0) == mrYes;
    }
    if (cancel) ds->Cancel();
}

// ---- activation and layout

void TkxCustomDBGrid::LinkActive(Boolean Value) {
    // Without an indicator column the view returns to the first scrollable column on opening. The
    // layout is rebuilt before the scroll bar, since the bar's page depends on the number of
    // visible rows.
    if (!Value)
        HideEditor();
    else if (!FOptions.Contains(dgIndicator) && GetFixedCols() < GetColCount())
        SetLeftCol(GetFixedCols());
    LayoutChanged();
    UpdateScrollBar();
    // An empty LastBookmark makes the next DoCheckRowChanged report a row change, so a reopened
    // dataset is announced even if it stands on the same record.
    ClearLastBookmarks();
    if (Value) {
        if (HandleAllocated()) {
            if (GetCol() != TempLastCol) ColEnter();
            TempLastCol = GetCol();
        } else {
            // Without a window the column notification is held back. DoCheckRowChanged delivers it
            // later, on its first run.
            CallColEnter = true;
        }
        ShouldUpdateFooter = true;
    } else {
        // No column has this number, so the next activation calls ColEnter even if the current
        // column is the same.
        TempLastCol = -1;
    }
}

void TkxCustomDBGrid::ClearLastBookmarks() {
    LastBookmark.clear();
    LastMasterBookmark.clear();
}

// Rebuilds columns, rows and title metrics from the current options and fields. FUpdateLock makes
// nested calls return at once and keeps WMSize from recalculating rows when a step here resizes
// the client area. Nothing is done while loading or without a window, so a later call has to build
// the layout.
void TkxCustomDBGrid::LayoutChanged() {
    if (GetComponentState().Contains(csLoading) || !HandleAllocated() || FUpdateLock != 0) return;
    ++FUpdateLock;
    try {
        FSavePrevGridWidth = GetClientWidth();
        ++FUpdatingColWidths;
        try {
            FTitleOffset = 0;
            if (FShowHorzScrollBar && IsProportionalColumns() && GetScrollBars() != TScrollStyle::ssNone)
                SetShowHorzScrollBar(FShowHorzScrollBar);
            if (FOptions.Contains(dgTitles)) FTitleOffset = 1;
            CalcRowHeight();
            FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;
            FDataLink->ClearMapping();
            if (FDataLink->GetActive()) DefineFieldMap();
            // Columns come from the mapped fields, or from the FSelected list when there are none
            // and FUseTFields is off. At least one data column remains: five fields with an
            // indicator give 6 columns, no fields at all give 2.
            Integer columns = (FUseTFields || GetFieldCount() > 0) ? GetFieldCount() : FSelected->GetCount();
            columns = std::max(columns, 1) + FIndicatorOffset;
            // The fixed columns must stay fewer than the total, so they are lowered before the
            // column count shrinks and set to their final value after it.
            if (GetFixedCols() >= columns) SetFixedCols(FIndicatorOffset);
            SetColCount(columns);
            SetFixedCols(FIndicatorOffset);
            if (FOptions.Contains(dgIndicator)) {
                SetColWidths(0, kxAdjustPixels(FIndicatorWidth, 96));
                // Column 0 is the indicator and cannot be the current cell.
                if (GetCol() == 0) SetCol(1);
            }
            HideControls();
            UpdateRowCount();
            // Setting the column widths can change how many rows fit, for instance when a
            // horizontal scroll bar comes or goes. The rows are counted again only in that case.
            const Integer visible = GetVisibleRowCount();
            SetColumnAttributes();
            if (GetVisibleRowCount() != visible) UpdateRowCount();
            CheckFooterUpdate();
        } catch (...) {
            // Only the inner counter is released here; the outer handler releases FUpdateLock as
            // the exception passes through.
            --FUpdatingColWidths;
            throw;
        }
        --FUpdatingColWidths;
        UpdateActive();
        // The hand cursor of a hot link is not the grid's own.
        if (!URLLinkActive) FSavedCursor = GetCursor();
        ClearURLPaint();
        // At design time a grid with dgPerfectRowFit snaps to whole rows.
        if (AllowPerfectFit()) DoPerfectFit();
        Invalidate();
        // A blended title row and first column take the title colour.
        if (FPaintOptions->Column1Color != FTitleColor || FPaintOptions->Row1Color != FTitleColor) {
            FPaintOptions->Column1Color = FTitleColor;
            FPaintOptions->Row1Color = FTitleColor;
            FPaintOptions->InitBlendBitmapsFlag = true;
        }
    } catch (...) {
        --FUpdateLock;
        throw;
    }
    --FUpdateLock;
}

// Derives the data row height from the grid font and the title height from the title font, leaving
// the canvas on the grid font. TitleTextOffset is set along with them, as the vertical start of
// the title text.
void TkxCustomDBGrid::CalcRowHeight() {
    // The rows are measured again: an open detail grid would no longer fit.
    if (IsDropDownGridShowing()) CollapseChildGrid();
    GetCanvas()->GetFont()->Assign(GetFont());
    const Integer h = GetCanvas()->TextHeight(u"W");
    const Integer L = HaveAnyRowLines() ? 1 : 0;
    // The text gets 2 pixels of room plus 1 for a row line, then the percentage. With a text
    // height of 13, lines on and 150 percent this is 16 * 150 / 100 = 24.
    const Integer rowHeight = (h + 2 + L) * FRowHeightPercent / 100;
    if (rowHeight != GetDefaultRowHeight()) SetDefaultRowHeight(rowHeight);
    if (FOptions.Contains(dgTitles) && GetRowCount() > 0) {
        Integer title;
        // A grid nested in another grid measures its titles with its own font, already on the
        // canvas, rather than with FTitleFont.
        if (dynamic_cast<TCustomGrid*>(GetParent())) {
            title = FTitleLines * (h + 3 + L) - 1;
        } else {
            GetCanvas()->GetFont()->Assign(FTitleFont.get());
            title = GetCanvas()->TextHeight(u"W") * FTitleLines + kxAdjustPixels(4, 96);
            GetCanvas()->GetFont()->Assign(GetFont());
        }
        if (!HaveAnyRowLines()) title += 1;
        TitleTextOffset = 2;
        // The corner button sets the title row's height at the least; the
        // titles' text is centred against it.
        if (FOptions.Contains(dgIndicator) && FIndicatorButton) {
            // For a title of 17 and a button of 25, m is 25, the text starts at (25 - 17) / 2 + 2
            // = 6, and the row becomes 24 high with row lines or 26 without. A button lower than
            // the title leaves the offset at 2.
            const Integer m = std::max(title, FIndicatorButton->GetHeight());
            TitleTextOffset = (m - title) / 2 + 2;
            title = HaveAnyRowLines() ? m - 1 : m + 1;
        }
        SetRowHeights(0, title);
        return;
    }
    TitleTextOffset = 2;
}

// ---- rows

Boolean TkxCustomDBGrid::RecordCountIsValid() {
    TDataSet* ds = FDataLink->GetDataSet();
    return FDataLink->GetActive() && ds && ds->GetActive();
}

// Fits the link's buffer to the rows that show and the row count to the records buffered.
// UpdateActive may call back into this method, and FInUpdateRowCount ends that recursion.
void TkxCustomDBGrid::UpdateRowCount() {
    if (FInUpdateRowCount) return;
    FInUpdateRowCount = true;
    try {
        // The row count is raised first because the fixed title row must leave at least one
        // ordinary row.
        if (GetRowCount() <= FTitleOffset) SetRowCount(FTitleOffset + 1);
        SetFixedRows(FTitleOffset);
        if (FDataLink->GetActive() && RecordCountIsValid() && FDataLink->GetRecordCount() > 0) {
            // Rows enough to fill the client area tell how many show.
            SetRowCount(FTitleOffset + 1000);
            const Integer visible = std::max(1, GetVisibleRowCount());
            // The buffer is about to shrink below the current row, so the dataset window has to
            // shift and another record comes to the top. With one title row, going from 10
            // buffered rows to 6 while on grid row 8 gives 8 - 1 >= 6.
            if (visible < FDataLink->GetBufferCount() && GetRow() - FTitleOffset >= visible) {
                Invalidate();
                DoTopRowChanged();
            }
            FDataLink->SetBufferCount(visible);
            // Fewer records than visible rows leave the rest of the area empty: 3 records with
            // titles make 4 grid rows.
            SetRowCount(FDataLink->GetRecordCount() + FTitleOffset);
            UpdateActive();
        } else {
            // An inactive or empty dataset still shows one blank data row.
            SetRowCount(FTitleOffset + 1);
        }
    } catch (...) {
        FInUpdateRowCount = false;
        throw;
    }
    FInUpdateRowCount = false;
}

// Moves the grid's current row to the link's active record; the dataset itself is not moved. With
// active record 4, one title row and FRowOffset 2, the target is row 3.
void TkxCustomDBGrid::UpdateActive() {
    if (!FDataLink->GetActive() || !HandleAllocated()) return;
    // An open detail row shifts the records up by FRowOffset rows, as the
    // painter and the expand button place them: the active record shows
    // that many rows above its buffer position.
    Integer target = FDataLink->GetActiveRecord() + FTitleOffset - FRowOffset;
    if (target != GetRow()) {
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        // The active record lies below the visible area. Refitting the buffer may bring it in, and
        // the target is then held to the last visible row. With 6 visible rows and one title row
        // that is row 6.
        if (target - FTitleOffset >= std::max(1, GetVisibleRowCount())) {
            UpdateRowCount();
            target = FTitleOffset + std::max(1, GetVisibleRowCount()) - 1;
        }
        if (target >= FTitleOffset && target < GetRowCount()) MoveColRow(GetCol(), target, false, false);
    }
    FSelRow = GetRow();
    TDataSet* ds = FDataLink->GetDataSet();
    TField* f = GetSelectedField();
    // The open editor is refreshed only when the field's text differs from the text it was loaded
    // with. The Bof and Eof pair marks an empty dataset, which has no text to compare.
    if (f && ds && !(ds->Bof() && ds->Eof()) && GetEditorMode() && f->GetEditText() != FEditText)
        InvalidateEditor();
}

// The reverse of UpdateActive: Row counts data rows from the top without the title, and the link
// gets the matching buffer position. With one title row and FRowOffset 3, Row 2 selects grid row 3
// and buffer record 5.
void TkxCustomDBGrid::SetActiveRow(Integer Row) {
    if (!FDataLink->GetActive()) return;
    const Integer target = Row + FTitleOffset;
    if (target >= FTitleOffset && target < GetRowCount()) MoveColRow(GetCol(), target, false, false);
    FDataLink->SetActiveRecord(Row + FRowOffset);
    FSelRow = GetRow();
    Invalidate();
}

// ---- the vertical scroll bar

void TkxCustomDBGrid::UpdateScrollBar() {
    if (!FShowVertScrollBar || !FDataLink->GetActive() || !HandleAllocated()) return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds || !ds->GetActive()) return;
    TScrollInfo cur;
    cur.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_VERT, cur);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (ds->IsSequenced()) {
        // RecNo is read below, so the dataset's cursor must first agree with the active record.
        ds->UpdateCursorPos();
        const Integer visible = std::max(1, GetVisibleRowCount());
        si.nMin = 1;
        si.nPage = UINT(visible);
        // Windows lets the thumb reach nMax - nPage + 1, so the extra page makes the last position
        // equal the record count. For 100 records and 10 visible rows, nMax is 109 and the thumb
        // stops at 109 - 10 + 1 = 100.
        si.nMax = ds->GetRecordCount() + visible - 1;
        // From dsInsert onwards in the state order the record number is not asked for, and the
        // thumb stays where it is.
        si.nPos = ds->GetState() >= dsInsert ? cur.nPos : ds->GetRecNo();
    } else {
        // Without record numbers the thumb knows three resting places: 0 at the start, 4 at the
        // end and 2 between. WMVScroll reads 1 and 3 as a page up or down.
        si.nMin = 0;
        si.nMax = 4;
        si.nPage = 0;
        si.nPos = ds->Bof() ? 0 : ds->Eof() ? 4 : 2;
    }
    // One record with one visible row gives a range of 1 to 1. Windows removes a bar whose page
    // covers its whole range, so a page of 1000 out of 1001 positions keeps the bar there with a
    // thumb that nearly fills it.
    if (si.nMax - si.nMin <= 1) {
        si.nPage = 1000;
        si.nMax = 1001;
        si.nMin = 1;
    }
    // An unchanged bar is left alone, which spares a redraw on each scroll or data change.
    if (cur.nMin == si.nMin && cur.nMax == si.nMax && cur.nPage == si.nPage && cur.nPos == si.nPos) return;
    SetScrollInfo(GetHandle(), SB_VERT, si, TRUE);
}

// True for a new record in which nothing has been entered, neither in the dataset nor as a pending
// cell edit. Such a record can be cancelled without losing anything.
Boolean TkxCustomDBGrid::InsertUnchanged() {
    TDataSet* ds = FDataLink->GetDataSet();
    return ds && ds->GetState() == dsInsert && !ds->GetModified() && !FDataLink->GetIsFieldModified();
}

// Leaving an untouched record at the end cancels it, which already moves the cursor back, so no
// Prior follows. With Bof set but the active record further down the buffer, the step is made
// inside the buffer, say from 3 to 2. The caller must make sure that there is a dataset.
void TkxCustomDBGrid::DoPriorRow() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (InsertUnchanged() && ds->Eof()) {
        ds->Cancel();
    } else if (ds->Bof() && FDataLink->GetActiveRecord() > 0) {
        FDataLink->SetActiveRecord(FDataLink->GetActiveRecord() - 1);
    } else {
        ds->Prior();
    }
}

void TkxCustomDBGrid::DoNextRow() {
    TDataSet* ds = FDataLink->GetDataSet();
    if (InsertUnchanged()) {
        // At the end of the data an untouched new record stays as it is, so repeated steps down do
        // not pile up blank records. Elsewhere it is cancelled, and that alone is the step.
        if (!ds->Eof()) ds->Cancel();
    } else if (ds->Eof() && ds->GetState() != dsInsert &&
               FDataLink->GetActiveRecord() < FDataLink->GetRecordCount() - 1) {
        FDataLink->SetActiveRecord(FDataLink->GetActiveRecord() + 1);
    } else {
        ds->Next();
    }
}

void TkxCustomDBGrid::WMVScroll(TWMScroll& Message) {
    // Taking the focus first makes another control finish its own edit; if the focus cannot be
    // had, the dataset must not move. Dragging has no case below, so the dataset follows the thumb
    // only when it is released.
    if (!AcquireFocus() || !FDataLink->GetActive()) return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ds) return;
    const Integer visible = std::max(1, GetVisibleRowCount());
    switch (Message.ScrollCode()) {
    case SB_LINEUP: DoPriorRow(); break;
    case SB_LINEDOWN: DoNextRow(); break;
    case SB_PAGEUP: FDataLink->MoveBy(-visible); break;
    case SB_PAGEDOWN: FDataLink->MoveBy(visible); break;
    case SB_THUMBPOSITION: {
        // The 16-bit position of the message cannot reach past 65535
        // records: the bar's own track position can.
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(GetHandle(), SB_VERT, si);
        const Integer pos = si.nTrackPos;
        if (ds->IsSequenced()) {
            // A pending edit is settled before the record number is read, since posting can itself
            // change the position.
            ds->CheckBrowseMode();
            const Integer before = ds->GetRecNo();
            // For 100 records, positions up to 1 go to the first, 2 to 99 go to that record number
            // and 100 goes to the last. First and Last also set the Bof and Eof marks, which
            // SetRecNo need not do.
            if (pos <= 1)
                ds->First();
            else if (pos < ds->GetRecordCount())
                ds->SetRecNo(pos);
            else
                ds->Last();
            if (ds->GetRecNo() != before) DoTopRowChanged();
        } else {
            switch (pos) {
            case 0: ds->First(); break;
            case 1: FDataLink->MoveBy(-visible); break;
            case 3: FDataLink->MoveBy(visible); break;
            case 4: ds->Last(); break;
            default: break;
            }
        }
        break;
    }
    case SB_TOP: ds->First(); break;
    case SB_BOTTOM: ds->Last(); break;
    default: break;
    }
}

// Follows a move of the dataset. Distance is how many records the buffer shifted, positive towards
// the end, and 0 means that only the active record moved within it. The old row's rectangle is
// taken before UpdateActive moves the current row, the new one after.
void TkxCustomDBGrid::Scroll(Integer Distance) {
    if (!HandleAllocated()) return;
    TRect oldRow = BoxRect(0, GetRow(), GetColCount() - 1, GetRow());
    UpdateScrollBar();
    UpdateActive();
    TRect newRow = BoxRect(0, GetRow(), GetColCount() - 1, GetRow());
    // A highlighted grouped row also owns the line above it; a styled row
    // the one below.
    if (!FGroupFieldName.empty() && FOptions.Contains(dgRowSelect)) oldRow.Top -= 1;
    if (kxIsCustomStyle(nullptr)) newRow.Bottom += 1;
    InvalidateRect(GetHandle(), &oldRow, FALSE);
    InvalidateRect(GetHandle(), &newRow, FALSE);
    HideEditor();
    bool ended = false;
    if (Distance != 0) {
        HideControls();
        // More than a screenful has passed, so no painted row can be reused. The notifications go
        // out here, and the ended flag keeps them from being sent a second time below.
        if (std::abs(Distance) > GetVisibleRowCount()) {
            DoTopRowChanged();
            DoCheckRowChanged();
            Invalidate();
            ended = true;
        } else {
            // An odd shift swaps which grid rows hold the even records, so the flag flips to let
            // each record keep its stripe colour.
            if (Distance % 2 != 0) AlternatingEven = !AlternatingEven;
            TRect data = GetClientRect();
            TGridDrawInfo info;
            CalcDrawInfo(info);
            // The moving area starts below the title row, and GetClientRect has already left out
            // the footer, so both stay in place.
            data.Top = info.Vert.FixedBoundary;
            if (FPaintOptions->GetFastRecordScrolling()) {
                // The rows already painted move; only the uncovered rows,
                // the indicator's row and the current row paint again.
                const Integer L = info.Vert.EffectiveLineWidth;
                // A Distance of 2 with rows of 16 and a line of 1 moves the picture by -(16 + 1) *
                // 2 = -34 pixels, that is, upwards.
                ScrollWindowEx(GetHandle(), 0, -(GetDefaultRowHeight() + L) * Distance, &data, &data, nullptr,
                               nullptr, SW_INVALIDATE);
                // The first data row draws the line under the titles, which
                // the rows moved into its place do not carry.
                InvalidateRow(FTitleOffset);
                if (FOptions.Contains(dgIndicator)) {
                    InvalidateRow(FSelRow);
                    InvalidateRow(GetRow());
                }
            } else {
                InvalidateRect(GetHandle(), &data, FALSE);
            }
        }
    }
    if (FOptions.Contains(dgAlwaysShowEditor) && !IsKXControl(GetCol(), GetRow()) &&
        !IsMemoField(GetCol(), GetRow()))
        ShowEditor();
    if (ended) return;
    // The top row is reported before the row and the cell, and only after painting and the editor
    // are settled, so handlers see the grid in its new position.
    if (Distance != 0) DoTopRowChanged();
    DoCheckRowChanged();
}

// Scrolls while a drag is held beyond the edge. Up goes one record above the buffer: from active
// record 3 it moves by -4. Down goes one past its end: with 10 records and active record 3 it
// moves by 7. Only the horizontal directions are left for the base grid.
void TkxCustomDBGrid::TimedScroll(TGridScrollDirections Direction) {
    if (FDataLink->GetActive()) {
        if (Direction.Contains(sdUp)) FDataLink->MoveBy(-(FDataLink->GetActiveRecord() + 1));
        if (Direction.Contains(sdDown)) FDataLink->MoveBy(FDataLink->GetRecordCount() - FDataLink->GetActiveRecord());
        Direction.Exclude(sdUp).Exclude(sdDown);
        if (Direction.Empty()) return;
    }
    TCustomGrid::TimedScroll(Direction);
}

void TkxCustomDBGrid::UpdateScrollRange() { TCustomGrid::UpdateScrollRange(); }
void TkxCustomDBGrid::UpdateScrollPos() { TCustomGrid::UpdateScrollPos(); }

// ---- data and record changes

void TkxCustomDBGrid::DataChanged() {
    // IgnoreDataChanges suppresses the whole refresh, the row notification included.
    if (!HandleAllocated() || IgnoreDataChanges) return;
    CheckFooterUpdate();
    if (!KeepCustomControlsOnDataChange && GetDataSource()) {
        const TDataSetState state = GetDataSource()->GetState();
        TDataSet* ds = FDataLink->GetDataSet();
        if ((state == dsInsert && ds && !ds->IsEmpty()) || state == dsBrowse) HideControls();
    }
    // The row count comes first because the bar's page and the current row both depend on the
    // visible rows. The row check is last, so its handlers find the grid already up to date.
    UpdateRowCount();
    UpdateScrollBar();
    UpdateActive();
    InvalidateEditor();
    Invalidate();
    DoCheckRowChanged();
}

void TkxCustomDBGrid::EditingChanged() {
    // Only the indicator cell of the selected row shows the edit state, so nothing else repaints.
    if (FOptions.Contains(dgIndicator) && HandleAllocated()) InvalidateCell(0, FSelRow);
}

// Repaints the one cell that shows the field, or the whole row when Field is null or has no
// column. The editor is reloaded only if its text is out of date.
void TkxCustomDBGrid::RecordChanged(TField* Field) {
    if (!HandleAllocated()) return;
    Integer col = -1;
    if (Field)
        for (Integer i = 0; i < GetFieldCount(); ++i)
            if (FDataLink->GetFields(i) == Field) {
                col = i + FIndicatorOffset;
                break;
            }
    if (col >= 0)
        InvalidateCell(col, GetRow());
    else
        InvalidateRow(GetRow());
    TField* selected = GetSelectedField();
    if ((!Field || Field == selected) && selected && selected->GetEditText() != FEditText) InvalidateEditor();
}

void TkxCustomDBGrid::FieldChanged(TField* Field) { DoFieldChanged(Field); }

void TkxCustomDBGrid::DoFieldChanged(TField* Field) {
    if (OnFieldChanged) OnFieldChanged(this, Field);
}

// ---- notifications

void TkxCustomDBGrid::DoTopRowChanged() {
    if (OnTopRowChanged) OnTopRowChanged(this);
    if (!FGroupFieldName.empty()) Invalidate();
}

// A row change counts as a cell change too, and the cell event comes second.
void TkxCustomDBGrid::DoRowChanged() {
    if (OnRowChanged) OnRowChanged(this);
    DoCellChanged();
}

void TkxCustomDBGrid::DoCellChanged() {
    if (DisableCellChangedEvent) return;
    if (IsPublishedGrid()) {
        // The cell last reported and the current one repaint so that the
        // grouping merges again.
        if (!FGroupFieldName.empty() && HandleAllocated()) {
            // Patch slots 6 and 7 hold the column and row last reported. They are read here before
            // being overwritten below, and the rectangles grow by one pixel to take in the line
            // above.
            for (const TRect& cell : {CellRect(PatchInteger(6), PatchInteger(7)), CellRect(GetCol(), GetRow())}) {
                TRect r = cell;
                r.Top -= 1;
                InvalidateRect(GetHandle(), &r, FALSE);
            }
        }
        SetPatch(6, Variant(GetCol()));
        SetPatch(7, Variant(GetRow()));
    }
    CollapseChildGrid();
    if (OnCellChanged) OnCellChanged(this);
}

void TkxCustomDBGrid::ColEnter() {
    if (OnColEnter) OnColEnter(this);
    DoCellChanged();
}

void TkxCustomDBGrid::ColExit() {
    if (OnColExit) OnColExit(this);
}

// Compares the dataset's bookmark with the one from the last check and reports a row change if
// they differ. Without a row, cell or footer handler no bookmark is fetched. The saved flag is
// restored on both ways out.
void TkxCustomDBGrid::DoCheckRowChanged() {
    const Boolean saved = DisableCellChangedEvent;
    try {
        TDataSet* ds = FDataLink->GetDataSet();
        if (GetDataSource() && ds && ds->GetActive() && (OnRowChanged || OnCellChanged || OnUpdateFooter)) {
            TBookmark now = ds->GetBookmark();
            bool changed = false;
            // No earlier bookmark counts as a change. A comparison result of 2 counts as the same
            // record unless FCompareBookmarksAltMethod is set, when only 0 does. A record being
            // inserted may have no bookmark, so there the state decides.
            if (LastBookmark.empty()) {
                changed = true;
            } else if (!now.empty()) {
                const Integer cmp = kxDataSetCompareBookmarks(ds, now, LastBookmark);
                changed = FCompareBookmarksAltMethod ? cmp != 0 : (cmp != 0 && cmp != 2);
            } else if (GetDataSource()->GetState() == dsInsert) {
                changed = true;
            }
            if (changed) {
                DoRowChanged();
                // The row change has already reported the cell. ColEnter below still fires the
                // column event, but its cell event is held back to avoid a duplicate.
                DisableCellChangedEvent = true;
            }
            ds->FreeBookmark(LastBookmark);
            LastBookmark = now;
        }
        if (CallColEnter) {
            CallColEnter = false;
            ColEnter();
            DoUpdateFooter();
        }
        FreeHintWindow();
    } catch (...) {
        DisableCellChangedEvent = saved;
        throw;
    }
    DisableCellChangedEvent = saved;
}

// ---- footer

Integer TkxCustomDBGrid::GetEffectiveFooterHeight() {
    if (!FOptions.Contains(dgShowFooter)) return 0;
    Integer b;
    if (FFooterHeight != 0) {
        b = FFooterHeight - 1;
    } else {
        GetCanvas()->GetFont()->Assign(GetFont());
        b = GetCanvas()->TextHeight(u"W") + 6;
    }
    Integer h = kxAdjustPixels(b + 2, 96);
    if (FOptions.Contains(dgFooter3DCells)) h += 2;
    return h;
}

// The client area without the footer strip, so row scrolling and painting based on it stay above
// the footer. A height of 0 means one line of text plus 6 pixels. In a window lower than the
// footer the rectangle becomes empty instead of turning upside down.
TRect TkxCustomDBGrid::GetClientRect() {
    TRect r = TCustomGrid::GetClientRect();
    if (FOptions.Contains(dgShowFooter)) {
        Integer h;
        if (FFooterHeight != 0) {
            h = kxAdjustPixels(FFooterHeight, 96);
        } else {
            GetCanvas()->GetFont()->Assign(GetFont());
            h = GetCanvas()->TextHeight(u"W") + 6;
        }
        if (FOptions.Contains(dgFooter3DCells)) h += 2;
        r.Bottom = std::max(r.Top, r.Bottom - h);
    }
    return r;
}

TRect TkxCustomDBGrid::GetFooterRect() {
    TRect client = TCustomGrid::GetClientRect();
    TRect r = client;
    // Without a footer the rectangle starts 3 pixels below the client area, so invalidating it
    // repaints nothing visible.
    r.Top = FOptions.Contains(dgShowFooter) ? GetClientRect().Bottom : client.Bottom + 3;
    Integer h;
    if (FFooterHeight != 0) {
        h = kxAdjustPixels(FFooterHeight, 96) - 1;
    } else {
        GetCanvas()->GetFont()->Assign(GetFont());
        h = GetCanvas()->TextHeight(u"W") + 6;
    }
    if (FOptions.Contains(dgFooter3DCells)) h += 2;
    r.Bottom = r.Top + h;
    return r;
}

void TkxCustomDBGrid::InvalidateFooter() {
    if (!HandleAllocated()) return;
    TRect r = GetFooterRect();
    InvalidateRect(GetHandle(), &r, FALSE);
}

// Runs the footer event when it was requested, when the master dataset moved to another record, or
// when the last known record is gone. Outside dsBrowse it returns at once and a request stays
// pending, so totals are not worked out in the middle of an edit.
void TkxCustomDBGrid::CheckFooterUpdate() {
    if (!OnUpdateFooter || !HandleAllocated() || !GetDataSource() || GetDataSource()->GetState() != dsBrowse)
        return;
    TDataSet* ds = FDataLink->GetDataSet();
    if (!ShouldUpdateFooter && ds) {
        TDataSource* masterSource = ds->GetDataSource();
        if (!masterSource) masterSource = kxGetControlMasterSource(ds);
        TDataSet* master = masterSource ? masterSource->GetDataSet() : nullptr;
        if (master && master->GetActive()) {
            TBookmark now = master->GetBookmark();
            if (!now.empty()) {
                if (LastMasterBookmark.empty()) {
                    ShouldUpdateFooter = true;
                } else {
                    const Integer cmp = kxDataSetCompareBookmarks(master, now, LastMasterBookmark);
                    if (FCompareBookmarksAltMethod ? cmp != 0 : (cmp != 0 && cmp != 2)) ShouldUpdateFooter = true;
                }
                master->FreeBookmark(LastMasterBookmark);
                LastMasterBookmark = now;
            }
        }
    }
    if (!ShouldUpdateFooter && ds && !LastBookmark.empty())
        if ((ds->Bof() && ds->Eof()) || !ds->BookmarkValid(LastBookmark)) ShouldUpdateFooter = true;
    if (ShouldUpdateFooter) {
        DoUpdateFooter();
        // Cleared after the handler, so an exception in it leaves the request pending.
        ShouldUpdateFooter = false;
    }
}

void TkxCustomDBGrid::DoUpdateFooter() {
    if (OnUpdateFooter) OnUpdateFooter(this);
}

// ---- top-left, size and focus

void TkxCustomDBGrid::TopLeftChanged() {
    FreeHintWindow();
    CollapseChildGrid();
    TCustomGrid::TopLeftChanged();
    if (OnLeftColChanged) OnLeftColChanged(this, GetLeftCol());
    if (!HandleAllocated()) return;
    TRect title = GetClientRect();
    title.Bottom = title.Top + (FTitleOffset > 0 ? GetRowHeights(0) : 0);
    InvalidateRect(GetHandle(), &title, FALSE);
    if (FOptions.Contains(dgShowFooter)) {
        TRect footer = GetFooterRect();
        footer.Top -= 1;
        InvalidateRect(GetHandle(), &footer, FALSE);
    }
}

void TkxCustomDBGrid::WMSize(TWMSize& Message) {
    CollapseChildGrid();
    if (IsProportionalColumns() && GetFieldCount() > 0) {
        if (FOptions.Contains(dgFixedProportionalResize) && GetFixedCols() > 1) {
            // The index names the last fixed column, 2 when there are 3, and is in force only
            // while the widths are computed. It and slot 8 are reset on both ways out, since a
            // leftover value would affect later width changes.
            FSizingIndex = GetFixedCols() - 1;
            SetPatch(8, Variant(true));
            try {
                ProportionalColWidths();
            } catch (...) {
                FSizingIndex = -1;
                SetPatch(8, Variant(false));
                throw;
            }
            FSizingIndex = -1;
            SetPatch(8, Variant(false));
        } else {
            ProportionalColWidths();
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
    // A resize caused by LayoutChanged itself is skipped here, because that method counts the rows
    // on its own.
    if (FUpdateLock == 0) {
        HideControls();
        HideEditor();
        UpdateRowCount();
        if (AllowPerfectFit()) DoPerfectFit();
        TDataSet* ds = FDataLink->GetDataSet();
        if (ds && ds->GetActive() && ds->IsEmpty()) Invalidate();
    }
    // The background picture is laid out over the whole grid: again at the
    // next paint.
    FPaintOptions->InitBlendBitmapsFlag = true;
    if (UseRightToLeftAlignment()) PlaceIndicatorButton();
}

// False means only that the focus was wanted and refused. A grid that may not or need not take it
// answers true, so callers carry on. The inplace editor having the focus counts as the grid having
// it.
Boolean TkxCustomDBGrid::AcquireFocus() {
    if (!FAcquireFocus || !CanFocus() || GetComponentState().Contains(csDesigning)) return true;
    SetFocus();
    return Focused() || (GetInplaceEditor() && GetInplaceEditor()->Focused());
}

void TkxCustomDBGrid::CMEnter(TMessage& Message) {
    kxInstallGridKeyboardHook();
    VELMORA_INHERITED_MESSAGE(Message);
    FFocused = true;
}

// Finishes the pending edit before the exit is allowed. An untouched new record can be cancelled
// instead when dgCancelOnExit is set; otherwise the cell text is written to the record.
void TkxCustomDBGrid::CMExit(TMessage& Message) {
    try {
        if (FDataLink->GetActive()) {
            TDataSet* ds = FDataLink->GetDataSet();
            if (FOptions.Contains(dgCancelOnExit) && InsertUnchanged() && AllowCancelOnExit())
                ds->Cancel();
            else
                FDataLink->UpdateData();
            if (!FOptions.Contains(dgAlwaysShowSelection)) InvalidateRow(GetRow());
        }
    } catch (...) {
        // The record stays in edit mode with what the user typed; the
        // grid takes the focus back and the error is shown, not dropped
        // (raised again when the published grid's switch asks for it).
        SetFocus();
        if (PatchBoolean(5)) throw;
        Application->HandleException(this);
        // Returning before the inherited handler leaves FFocused set and the keyboard hook in
        // place, in keeping with the focus that was taken back.
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
    FFocused = false;
    // Focus moving between a grid and a detail grid inside it keeps the hook.
    if (!dynamic_cast<TkxCustomDBGrid*>(GetParent())) kxRemoveGridKeyboardHook();
}

// Writes the pending cell text without a change of focus. The record is not posted, nothing
// happens when no edit is pending, and a failed write raises its exception to the caller.
void TkxCustomDBGrid::FlushChanges() { FDataLink->UpdateData(); }

} // namespace velmora
