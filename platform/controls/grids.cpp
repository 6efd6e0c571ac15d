// TCustomGrid: sizes, extents, options, the current cell and the geometry.
#include "platform/controls/grids.h"

#include "platform/classes/publishing.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

VELMORA_MESSAGES(TCustomGrid) {
    m.On(WM_GETDLGCODE, &TCustomGrid::WMGetDlgCode);
    m.On(WM_NCHITTEST, &TCustomGrid::WMNCHitTest);
    m.On(WM_SETCURSOR, &TCustomGrid::WMSetCursor);
    m.On(WM_HSCROLL, &TCustomGrid::WMHScroll);
    m.On(WM_VSCROLL, &TCustomGrid::WMVScroll);
    m.On(WM_SIZE, &TCustomGrid::WMSize);
    m.On(WM_TIMER, &TCustomGrid::WMTimer);
    m.On(WM_SETFOCUS, &TCustomGrid::WMSetFocus);
    m.On(WM_KILLFOCUS, &TCustomGrid::WMKillFocus);
    m.On(WM_CANCELMODE, &TCustomGrid::WMCancelMode);
    m.On(CM_MOUSELEAVE, &TCustomGrid::CMMouseLeave);
    m.On(CM_FONTCHANGED, &TCustomGrid::CMFontChanged);
    m.On(CM_CANCELMODE, &TCustomGrid::CMCancelMode);
}

TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
    FControlStyle = {csCaptureMouse, csOpaque, csDoubleClicks};
    // The starting size holds every column and row at the default extents, each with its line.
    SetBounds(GetLeft(), GetTop(), FColCount * (FDefaultColWidth + FGridLineWidth),
              FRowCount * (FDefaultRowHeight + FGridLineWidth));
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
}

TCustomGrid::~TCustomGrid() {
    // The editor goes first, while the grid it calls back is whole.
    TInplaceEdit* editor = FInplaceEdit;
    // Both links are cut before the delete, so neither object can reach the other through them
    // while the editor is torn down.
    FInplaceEdit = nullptr;
    if (editor) editor->FGrid = nullptr;
    delete editor;
}

// ---- sizes

void TCustomGrid::SetColCount(Integer Value) {
    if (Value < 1) throw EInvalidGridOperation(SGridTooSmall);
    if (Value == FColCount) return;
    const Integer old = FColCount;
    FColCount = Value;
    // Fewer columns than fixed ones leave one scrolling column.
    if (FFixedCols >= Value) FFixedCols = Value - 1;
    // The old count goes along because FColCount already holds the new one, and SizeChanged
    // compares the two.
    SizeChanged(old, FRowCount);
}

void TCustomGrid::SetRowCount(Integer Value) {
    if (Value < 1) throw EInvalidGridOperation(SGridTooSmall);
    if (Value == FRowCount) return;
    const Integer old = FRowCount;
    FRowCount = Value;
    if (FFixedRows >= Value) FFixedRows = Value - 1;
    SizeChanged(FColCount, old);
}

void TCustomGrid::SetFixedCols(Integer Value) {
    if (Value == FFixedCols) return;
    if (Value < 0) throw EInvalidGridOperation(SIndexOutOfRange);
    if (Value >= FColCount) throw EInvalidGridOperation(SFixedColTooBig);
    FFixedCols = Value;
    // The counts did not change, so they pass as their own old values. The call is still needed to
    // push the coordinates out of the new fixed area: going from 1 to 3 fixed columns moves a
    // current column of 1 to 3.
    SizeChanged(FColCount, FRowCount);
}

void TCustomGrid::SetFixedRows(Integer Value) {
    if (Value == FFixedRows) return;
    if (Value < 0) throw EInvalidGridOperation(SIndexOutOfRange);
    if (Value >= FRowCount) throw EInvalidGridOperation(SFixedRowTooBig);
    FFixedRows = Value;
    SizeChanged(FColCount, FRowCount);
}

// Brings everything that depends on the counts back in line after the fields are set. Callers must
// have made FFixedCols less than FColCount and FFixedRows less than FRowCount, since std::clamp
// needs its low bound not to exceed its high one.
void TCustomGrid::SizeChanged(Integer OldColCount, Integer OldRowCount) {
    // Own extents and tab stops follow the counts; the defaults cost nothing.
    if (!FColWidths.empty()) FColWidths.resize(std::size_t(FColCount), FDefaultColWidth);
    if (!FRowHeights.empty()) FRowHeights.resize(std::size_t(FRowCount), FDefaultRowHeight);
    if (!FTabStops.empty()) FTabStops.resize(std::size_t(FColCount), true);
    auto clampCoord = [&](TGridCoord& c) {
        c.X = std::clamp(c.X, FFixedCols, FColCount - 1);
        c.Y = std::clamp(c.Y, FFixedRows, FRowCount - 1);
    };
    const TGridCoord oldCurrent = FCurrent;
    // Going from 10 columns to 4 turns a current column of 7 into 3. FTopLeft is clamped here as
    // well because UpdateScrollRange returns early without a window handle and would leave it past
    // the end.
    clampCoord(FCurrent);
    clampCoord(FAnchor);
    clampCoord(FTopLeft);
    // The pair {-1, -1} names no cell, so the remembered editor cell cannot match one whose place
    // or meaning has changed. It must be reset before UpdateEdit runs.
    if (oldCurrent != FCurrent || OldColCount != FColCount || OldRowCount != FRowCount) FInplaceCoord = {-1, -1};
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode) UpdateEdit();
}

// ---- extents

void TCustomGrid::SetDefaultColWidth(Integer Value) {
    Value = std::max(0, Value);
    // An equal default still has work to do when columns have widths of their own, because setting
    // the default discards them all.
    if (Value == FDefaultColWidth && FColWidths.empty()) return;
    FDefaultColWidth = Value;
    FColWidths.clear();
    ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(Integer Value) {
    Value = std::max(0, Value);
    if (Value == FDefaultRowHeight && FRowHeights.empty()) return;
    FDefaultRowHeight = Value;
    FRowHeights.clear();
    RowHeightsChanged();
}

Integer TCustomGrid::GetColWidths(Integer Index) const {
    if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(SIndexOutOfRange);
    // An empty vector means that every column has the default width. Once filled, it holds exactly
    // FColCount entries, which SizeChanged maintains.
    return FColWidths.empty() ? FDefaultColWidth : FColWidths[std::size_t(Index)];
}

void TCustomGrid::SetColWidths(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(SIndexOutOfRange);
    Value = std::max(0, Value);
    if (GetColWidths(Index) == Value) return;
    // The vector is filled only when the first column departs from the default. With 5 columns of
    // 64, setting column 2 to 100 stores 64, 64, 100, 64, 64; setting it to 64 returns above and
    // stores nothing.
    if (FColWidths.empty()) FColWidths.assign(std::size_t(FColCount), FDefaultColWidth);
    FColWidths[std::size_t(Index)] = Value;
    ColWidthsChanged();
}

Integer TCustomGrid::GetRowHeights(Integer Index) const {
    if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation(SIndexOutOfRange);
    return FRowHeights.empty() ? FDefaultRowHeight : FRowHeights[std::size_t(Index)];
}

void TCustomGrid::SetRowHeights(Integer Index, Integer Value) {
    if (Index < 0 || Index >= FRowCount) throw EInvalidGridOperation(SIndexOutOfRange);
    Value = std::max(0, Value);
    if (GetRowHeights(Index) == Value) return;
    if (FRowHeights.empty()) FRowHeights.assign(std::size_t(FRowCount), FDefaultRowHeight);
    FRowHeights[std::size_t(Index)] = Value;
    RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(Integer Value) {
    Value = std::max(0, Value);
    if (Value == FGridLineWidth) return;
    FGridLineWidth = Value;
    // Every cell position on both axes includes the line width, so both sets of extents count as
    // changed.
    ColWidthsChanged();
    RowHeightsChanged();
}

bool TCustomGrid::GetTabStops(Integer Index) const {
    if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(SIndexOutOfRange);
    return FTabStops.empty() || FTabStops[std::size_t(Index)];
}

void TCustomGrid::SetTabStops(Integer Index, bool Value) {
    if (Index < 0 || Index >= FColCount) throw EInvalidGridOperation(SIndexOutOfRange);
    if (FTabStops.empty()) {
        // An empty vector already means that every column is a tab stop, so only the first false
        // needs storage.
        if (Value) return;
        FTabStops.assign(std::size_t(FColCount), true);
    }
    FTabStops[std::size_t(Index)] = Value;
}

Integer TCustomGrid::GetGridWidth() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // The boundary is capped at the client's edge, so this is the width shown and not the sum of
    // all columns. With cells of 64 plus a line of 1 in a client of 300, four columns give 260,
    // while five unscrolled columns give 300.
    return info.Horz.GridBoundary;
}

Integer TCustomGrid::GetGridHeight() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    return info.Vert.GridBoundary;
}

void TCustomGrid::ColWidthsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    // A new width can shift or resize the current cell, so an open editor is put back over it.
    // This follows UpdateScrollRange, which may have scrolled the grid.
    if (FEditorMode && FInplaceEdit) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

void TCustomGrid::RowHeightsChanged() {
    UpdateScrollRange();
    InvalidateGrid();
    if (FEditorMode && FInplaceEdit) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

// ---- options and looks

void TCustomGrid::SetOptions(TGridOptions Value) {
    if (Value == FOptions) return;
    // The two differences together are the options that changed in either direction, and the
    // product keeps those that concern lines. They matter because CalcDrawInfoXY reserves line
    // width only while such an option is on, so toggling one moves every cell and the scroll
    // range.
    const bool lines = (Value - FOptions + (FOptions - Value)) * TGridOptions{goFixedVertLine, goFixedHorzLine,
                                                                           goVertLine, goHorzLine} != TGridOptions{};
    FOptions = Value;
    if (!FOptions.Contains(goEditing)) HideEditor();
    else if (FOptions.Contains(goAlwaysShowEditor)) ShowEditor();
    // Whole rows are selected at once: the anchor follows the row.
    if (FOptions.Contains(goRowSelect)) {
        FAnchor = FCurrent;
        HideEditor();
    }
    if (lines) UpdateScrollRange();
    InvalidateGrid();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
    if (Value == FScrollBars) return;
    FScrollBars = Value;
    // The bars are window styles chosen in CreateParams, so the window has to be made again for
    // the change to show.
    RecreateWnd();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
    if (Value == FDefaultDrawing) return;
    FDefaultDrawing = Value;
    InvalidateGrid();
}

void TCustomGrid::SetDrawingStyle(TGridDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    InvalidateGrid();
}

void TCustomGrid::SetFixedColor(TColor Value) {
    if (Value == FFixedColor) return;
    FFixedColor = Value;
    InvalidateGrid();
}

void TCustomGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.Style |= WS_TABSTOP;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
    // A single border is the sunken client edge.
    if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // UpdateScrollRange does nothing before the handle exists, so changes made earlier reach the
    // scroll bars only here, after the inherited call.
    UpdateScrollRange();
}

void TCustomGrid::Loaded() {
    TCustomControl::Loaded();
    UpdateScrollRange();
}

TRect TCustomGrid::GetClientRect() { return TCustomControl::GetClientRect(); }

// ---- scaling

void TCustomGrid::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
    TCustomControl::ChangeScale(M, D, IsDpiChange);
    // An equal ratio changes nothing, and a zero divisor must not reach the division below.
    if (M == D || D == 0) return;
    // The product is taken in 64 bits so that a large extent cannot overflow before the division.
    // The result drops its fraction: 65 scaled by 120/96 is 81.25 and becomes 81.
    auto scale = [M, D](Integer v) { return Integer(Int64(v) * M / D); };
    FDefaultColWidth = scale(FDefaultColWidth);
    FDefaultRowHeight = scale(FDefaultRowHeight);
    for (Integer& w : FColWidths) w = scale(w);
    for (Integer& h : FRowHeights) h = scale(h);
    ColWidthsChanged();
    RowHeightsChanged();
}

void TCustomGrid::ScaleForPPI(Integer NewPPI) { TCustomControl::ScaleForPPI(NewPPI); }

// ---- geometry

void TCustomGrid::CalcAxis(TGridAxisDrawInfo& Axis, Integer Extent, Integer LineWidth, Integer Fixed,
                           Integer First, Integer Count, const std::vector<Integer>& Extents,
                           Integer Default) const {
    Axis.EffectiveLineWidth = LineWidth;
    Axis.GridExtent = Extent;
    Axis.FixedCellCount = Fixed;
    Axis.FirstGridCell = First;
    Axis.GridCellCount = Count;
    // The axis keeps a pointer to the grid's own vector and not a copy, so a TGridDrawInfo must
    // not outlive the grid, and it sees extents changed after it was filled. GetExtent does not
    // check its index; callers keep it between 0 and the cell count.
    const std::vector<Integer>* extents = &Extents;
    Axis.GetExtent = [extents, Default](Integer Index) {
        return extents->empty() ? Default : (*extents)[std::size_t(Index)];
    };
    // Positions run from the client's left or top edge, fixed cells first, then the cells from
    // First on. Take an extent of 300, cells of 64 plus a line of 1, one fixed cell, First 3 and
    // Count 10: FixedBoundary is 65, cells 3 to 5 end at 130, 195 and 260, and cell 6 would end at
    // 325. So the last full cell is 5, FullVisBoundary is 260 and GridBoundary is 300.
    Integer pos = 0;
    for (Integer i = 0; i < Fixed; ++i) pos += Axis.GetExtent(i) + LineWidth;
    Axis.FixedBoundary = pos;
    // Only the cells up to the client's edge are walked.
    Integer last = First - 1, i = First;
    for (; i < Count; ++i) {
        const Integer next = pos + Axis.GetExtent(i) + LineWidth;
        // A cell counts as fully visible only if its line fits too. If even the first one does not
        // fit, last stays at First - 1, which the visible counts turn into 0.
        if (next > Extent) break;
        pos = next;
        last = i;
    }
    Axis.LastFullVisibleCell = last;
    Axis.FullVisBoundary = pos;
    Axis.GridBoundary = std::min(i < Count ? Extent : pos, Extent);
}

void TCustomGrid::CalcDrawInfoXY(TGridDrawInfo& DrawInfo, Integer UseWidth, Integer UseHeight) {
    // One line width serves a whole axis: either the fixed or the ordinary line option is enough
    // to reserve it after every cell, fixed or scrolling.
    const Integer vert =
        FOptions * TGridOptions{goFixedVertLine, goVertLine} != TGridOptions{} ? FGridLineWidth : 0;
    const Integer horz =
        FOptions * TGridOptions{goFixedHorzLine, goHorzLine} != TGridOptions{} ? FGridLineWidth : 0;
    CalcAxis(DrawInfo.Horz, UseWidth, vert, FFixedCols, FTopLeft.X, FColCount, FColWidths, FDefaultColWidth);
    CalcAxis(DrawInfo.Vert, UseHeight, horz, FFixedRows, FTopLeft.Y, FRowCount, FRowHeights, FDefaultRowHeight);
}

void TCustomGrid::CalcDrawInfo(TGridDrawInfo& DrawInfo) {
    const TRect client = GetClientRect();
    CalcDrawInfoXY(DrawInfo, client.Right, client.Bottom);
}

// Finds the pixels that cells From to To cover on one axis, without the line after the last cell,
// and returns false when none of them shows. With one fixed cell, first scrolling cell 3 and cells
// of 64 plus 1, cell 4 spans 130 to 194, cells 0 to 4 span 0 to 194, and cells 1 to 2 are scrolled
// out and give false.
bool TCustomGrid::AxisSpan(const TGridAxisDrawInfo& Axis, Integer From, Integer To, Integer& Start,
                           Integer& End) {
    const Integer line = Axis.EffectiveLineWidth;
    if (From > To || To < 0 || From >= Axis.GridCellCount) return false;
    From = std::max(From, 0);
    To = std::min(To, Axis.GridCellCount - 1);
    // The part among the fixed cells.
    Integer fixedStart = -1, fixedEnd = -1;
    if (From < Axis.FixedCellCount) {
        Integer pos = 0;
        for (Integer i = 0; i < From; ++i) pos += Axis.GetExtent(i) + line;
        fixedStart = pos;
        const Integer last = std::min(To, Axis.FixedCellCount - 1);
        for (Integer i = From; i < last; ++i) pos += Axis.GetExtent(i) + line;
        fixedEnd = pos + Axis.GetExtent(last);
    }
    // The part among the scrolling cells shown.
    Integer scrollStart = -1, scrollEnd = -1;
    if (To >= Axis.FirstGridCell && To >= Axis.FixedCellCount) {
        Integer pos = Axis.FixedBoundary;
        // Cells scrolled out before FirstGridCell take no room, so a range that begins among them
        // starts at the first cell shown.
        const Integer first = std::max(From, Axis.FirstGridCell);
        Integer i = Axis.FirstGridCell;
        for (; i < first && pos < Axis.GridExtent; ++i) pos += Axis.GetExtent(i) + line;
        // The walk above also stops at the client's edge; only reaching the first wanted cell
        // inside it means that the range shows.
        if (i == first && pos < Axis.GridExtent) {
            scrollStart = pos;
            for (; i < To && pos < Axis.GridExtent; ++i) pos += Axis.GetExtent(i) + line;
            scrollEnd = i == To ? pos + Axis.GetExtent(To) : pos;
        }
    }
    if (fixedStart >= 0) {
        Start = fixedStart;
        // A range that begins among the fixed cells and reaches the scrolling ones becomes one
        // span, since the two areas touch on screen. If its scrolling part is out of view, it ends
        // with the fixed cells.
        End = scrollStart >= 0 ? scrollEnd : fixedEnd;
    } else if (scrollStart >= 0) {
        Start = scrollStart;
        End = scrollEnd;
    } else {
        return false;
    }
    End = std::min(End, Axis.GridExtent);
    // Cells of zero extent give Start equal to End and so count as not shown.
    return Start < End && Start < Axis.GridExtent;
}

TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) { return BoxRect(ACol, ARow, ACol, ARow); }

TRect TCustomGrid::BoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // The corners may come in any order, as AxisSpan rejects a range whose From exceeds its To.
    if (ARight < ALeft) std::swap(ALeft, ARight);
    if (ABottom < ATop) std::swap(ATop, ABottom);
    TRect r;
    // Both axes must show part of the box; otherwise the result is the empty rectangle, which
    // InvalidateRange tests for.
    if (!AxisSpan(info.Horz, ALeft, ARight, r.Left, r.Right) || !AxisSpan(info.Vert, ATop, ABottom, r.Top, r.Bottom))
        return TRect{};
    return r;
}

// Returns the cell under a pixel, or -1 outside the client or past the last cell. A line belongs
// to the cell before it: with a fixed boundary of 65, first cell 3 and cells of 64 plus 1, pixel
// 129 is still cell 3 and pixel 130 is cell 4.
Integer TCustomGrid::AxisCoord(const TGridAxisDrawInfo& Axis, Integer Pos) {
    if (Pos < 0 || Pos >= Axis.GridExtent) return -1;
    const Integer line = Axis.EffectiveLineWidth;
    Integer edge = 0, i = 0, end = Axis.FixedCellCount;
    if (Pos >= Axis.FixedBoundary) {
        edge = Axis.FixedBoundary;
        i = Axis.FirstGridCell;
        end = Axis.GridCellCount;
    }
    for (; i < end && edge < Axis.GridExtent; ++i) {
        edge += Axis.GetExtent(i) + line;
        if (Pos < edge) return i;
    }
    return -1;
}

TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridCoord c{AxisCoord(info.Horz, X), AxisCoord(info.Vert, Y)};
    // A point beside the cells on one axis is outside the grid, so a half-valid pair never leaves
    // this method.
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

Integer TCustomGrid::MaxTopLeft(const TGridAxisDrawInfo& Axis) const {
    // Back from the last cell while the cells still fit the scrolling area.
    const Integer space = Axis.GridExtent - Axis.FixedBoundary;
    Integer used = 0, i = Axis.GridCellCount - 1;
    for (; i >= Axis.FixedCellCount; --i) {
        used += Axis.GetExtent(i) + Axis.EffectiveLineWidth;
        if (used > space) break;
    }
    // The loop stops on the first cell that no longer fits, so the answer is the one after it.
    // With 235 pixels of scrolling space, 10 cells of 65 and one fixed, cells 9, 8 and 7 use 195
    // and cell 6 would make 260, giving 7. The clamp covers a last cell that is too large to fit
    // by itself.
    return std::clamp(i + 1, Axis.FixedCellCount, Axis.GridCellCount - 1);
}

// Finds, for each axis, the first cell that makes Coord the last one fully shown, by the same
// backward walk as MaxTopLeft but starting at Coord. With 235 pixels of space and cells of 65,
// column 7 gives 5. A cell larger than the space gives its own index.
TGridCoord TCustomGrid::CalcMaxTopLeft(const TGridCoord& Coord, const TGridDrawInfo& DrawInfo) {
    auto axis = [](const TGridAxisDrawInfo& Axis, Integer Index) {
        const Integer space = Axis.GridExtent - Axis.FixedBoundary;
        Integer used = 0, i = Index;
        for (; i >= Axis.FixedCellCount; --i) {
            used += Axis.GetExtent(i) + Axis.EffectiveLineWidth;
            if (used > space) break;
        }
        return std::clamp(i + 1, Axis.FixedCellCount, std::max(Axis.FixedCellCount, Index));
    };
    return {axis(DrawInfo.Horz, Coord.X), axis(DrawInfo.Vert, Coord.Y)};
}

Integer TCustomGrid::GetVisibleColCount() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Fixed columns and a column cut by the edge are not counted.
    return std::max(0, info.Horz.LastFullVisibleCell - FTopLeft.X + 1);
}

Integer TCustomGrid::GetVisibleRowCount() {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    return std::max(0, info.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
}

// ---- current cell, selection and scrolling

void TCustomGrid::CheckCoord(Integer ACol, Integer ARow) const {
    if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount)
        throw EInvalidGridOperation(SIndexOutOfRange);
}

// The selection is not stored but derived from the anchor and the current cell, which may lie
// either way round. With goRowSelect it widens to all scrolling columns.
TGridRect TCustomGrid::GetSelection() const {
    TGridRect r{std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
                std::max(FAnchor.Y, FCurrent.Y)};
    if (FOptions.Contains(goRowSelect)) {
        r.Left = FFixedCols;
        r.Right = FColCount - 1;
    }
    return r;
}

void TCustomGrid::SetSelection(const TGridRect& Value) {
    CheckCoord(Value.Left, Value.Top);
    CheckCoord(Value.Right, Value.Bottom);
    // The old range must be read before FAnchor changes, because MoveCurrent computes its own old
    // range from the anchor already replaced here. Without it, the former selection could stay
    // painted.
    const TGridRect old = GetSelection();
    FAnchor = Value.TopLeft();
    if (FOptions.Contains(goRangeSelect)) {
        MoveCurrent(Value.Right, Value.Bottom, false, true);
    } else {
        // Without goRangeSelect the selection shrinks to the top left cell of Value. Neither
        // branch asks SelectCell, so OnSelectCell cannot refuse this change.
        MoveCurrent(Value.Left, Value.Top, true, true);
    }
    InvalidateRange(old);
}

void TCustomGrid::SetCol(Integer Value) {
    if (Value == FCurrent.X) return;
    // Going through FocusCell means that OnSelectCell may refuse the move and that an accepted one
    // raises Click.
    FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(Integer Value) {
    if (Value == FCurrent.Y) return;
    FocusCell(FCurrent.X, Value, true);
}

bool TCustomGrid::SelectCell(Integer ACol, Integer ARow) {
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
    return can;
}

void TCustomGrid::MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
    CheckCoord(ACol, ARow);
    if (!SelectCell(ACol, ARow)) return;
    MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

void TCustomGrid::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
    TControlGuard alive(this);
    CheckCoord(ACol, ARow);
    // A handler may destroy the grid while it runs, so the guard is tested before any member is
    // touched again.
    if (!SelectCell(ACol, ARow) || !alive) return;
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    // A click answers a cell the user chose, not a refused one.
    if (alive) Click();
}

// Makes a cell current without asking SelectCell; the callers that need consent ask first. The
// order matters: the editor's text is stored while FCurrent still names the old cell, then the
// coordinates change, both selections repaint, the view scrolls, and the editor opens again last.
void TCustomGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
    CheckCoord(ACol, ARow);
    const TGridRect old = GetSelection();
    const bool moved = FCurrent != TGridCoord{ACol, ARow};
    if (moved && FInplaceEdit && FInplaceEdit->GetVisible()) {
        // The editor's text goes to the cell it was editing.
        UpdateText();
        // Edit mode survives the move only with goAlwaysShowEditor, and the last line of this
        // method then opens the editor on the new cell.
        FEditorMode = FOptions.Contains(goAlwaysShowEditor);
        // The counter is above zero just while HideEdit runs, and it is restored on the throwing
        // path too so that it stays balanced.
        ++FEditorLeaving;
        try {
            HideEdit();
        } catch (...) {
            --FEditorLeaving;
            throw;
        }
        --FEditorLeaving;
    }
    FCurrent = {ACol, ARow};
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
    // In row selection the anchor keeps only its own row, so a range can still span several rows.
    if (FOptions.Contains(goRowSelect)) FAnchor.X = FCurrent.X;
    InvalidateRange(old);
    // Both ranges are repainted: the old one to lose its highlight, the new one to gain it.
    InvalidateRange(GetSelection());
    if (Show) ClampInView(FCurrent);
    if (moved && FEditorMode) ShowEditor();
}

void TCustomGrid::ClampInView(const TGridCoord& Coord) {
    if (!HandleAllocated()) return;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridCoord topLeft = FTopLeft;
    const TGridCoord maxTopLeft = CalcMaxTopLeft(Coord, info);
    // Fixed cells do not scroll, so a coordinate among them leaves that axis alone.
    if (Coord.X >= FFixedCols) {
        // A column before the view becomes the first one; a column past it scrolls forward only
        // until it fits. With columns 3 to 5 fully shown, going to 2 sets the left column to 2,
        // and going to 7 may set it to 5. The maximum keeps the forward case from scrolling back.
        if (Coord.X < topLeft.X) topLeft.X = Coord.X;
        else if (Coord.X > info.Horz.LastFullVisibleCell) topLeft.X = std::max(topLeft.X, maxTopLeft.X);
    }
    if (Coord.Y >= FFixedRows) {
        if (Coord.Y < topLeft.Y) topLeft.Y = Coord.Y;
        else if (Coord.Y > info.Vert.LastFullVisibleCell) topLeft.Y = std::max(topLeft.Y, maxTopLeft.Y);
    }
    MoveTopLeft(topLeft.X, topLeft.Y);
}

void TCustomGrid::SetLeftCol(Integer Value) { MoveTopLeft(Value, FTopLeft.Y); }

void TCustomGrid::SetTopRow(Integer Value) { MoveTopLeft(FTopLeft.X, Value); }

void TCustomGrid::MoveTopLeft(Integer ALeft, Integer ATop) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    // Values out of range are clamped and not refused, so SetLeftCol and SetTopRow accept any
    // number. The upper limit keeps the view from scrolling further than the last cell needs.
    ALeft = std::clamp(ALeft, FFixedCols, std::max(FFixedCols, MaxTopLeft(info.Horz)));
    ATop = std::clamp(ATop, FFixedRows, std::max(FFixedRows, MaxTopLeft(info.Vert)));
    // Returning here when nothing moved avoids a repaint and keeps OnTopLeftChanged for real
    // changes.
    if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
    FTopLeft = {ALeft, ATop};
    // The whole grid repaints: the window layer's scrolling moves the
    // waiting update region but not the painted pixels.
    InvalidateGrid();
    UpdateScrollPos();
    TopLeftChanged();
}

void TCustomGrid::TopLeftChanged() {
    if (FEditorMode && FInplaceEdit) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TCustomGrid::UpdateScrollPos() {
    if (!HandleAllocated()) return;
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        SetScrollPos(GetHandle(), SB_VERT, FTopLeft.Y - FFixedRows, TRUE);
    if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth)
        SetScrollPos(GetHandle(), SB_HORZ, FTopLeft.X - FFixedCols, TRUE);
}

void TCustomGrid::UpdateScrollRange() {
    // Setting a bar can resize the client area and lead back here; the counter makes such a nested
    // call return at once.
    if (!HandleAllocated() || FScrolling) return;
    ++FScrolling;
    try {
        // A bar that comes or goes changes the client area the other bar
        // sees: twice over settles both.
        for (Integer pass = 0; pass < 2; ++pass) {
            TGridDrawInfo info;
            CalcDrawInfo(info);
            const Integer maxLeft = MaxTopLeft(info.Horz), maxTop = MaxTopLeft(info.Vert);
            if (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) {
                TScrollInfo si;
                si.fMask = SIF_RANGE | SIF_POS;
                // Bar positions count from the first scrolling column, not from column 0. With one
                // fixed column and a greatest left column of 7, the range ends at 6 and position 0
                // stands for column 1.
                si.nMax = std::max(0, maxLeft - FFixedCols);
                si.nPos = std::min(FTopLeft.X - FFixedCols, si.nMax);
                SetScrollInfo(GetHandle(), SB_HORZ, si, TRUE);
            }
            if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
                TScrollInfo si;
                si.fMask = SIF_RANGE | SIF_POS;
                si.nMax = std::max(0, maxTop - FFixedRows);
                si.nPos = std::min(FTopLeft.Y - FFixedRows, si.nMax);
                SetScrollInfo(GetHandle(), SB_VERT, si, TRUE);
            }
        }
        // A grid that grew shows more of its end.
        MoveTopLeft(FTopLeft.X, FTopLeft.Y);
    } catch (...) {
        --FScrolling;
        throw;
    }
    --FScrolling;
}

// ---- moving columns and rows

void TCustomGrid::MoveColumn(Integer FromIndex, Integer ToIndex) {
    if (FromIndex < 0 || FromIndex >= FColCount || ToIndex < 0 || ToIndex >= FColCount)
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    // Shifts the entries between the two indexes by one place. Moving 1 to 3 turns a, b, c, d into
    // a, c, d, b, and moving 3 to 1 gives a, d, b, c. An empty vector stands for defaults and
    // needs no move.
    auto rotate = [&](auto& v) {
        if (v.empty()) return;
        if (FromIndex < ToIndex)
            std::rotate(v.begin() + FromIndex, v.begin() + FromIndex + 1, v.begin() + ToIndex + 1);
        else
            std::rotate(v.begin() + ToIndex, v.begin() + FromIndex, v.begin() + FromIndex + 1);
    };
    rotate(FColWidths);
    rotate(FTabStops);
    // The current column travels with its column.
    auto follow = [&](Integer& c) {
        // Uses the same shift for one index: when 1 moves to 3, column 1 becomes 3, while 2 and 3
        // become 1 and 2.
        if (c == FromIndex) c = ToIndex;
        else if (FromIndex < c && c <= ToIndex) --c;
        else if (ToIndex <= c && c < FromIndex) ++c;
    };
    follow(FCurrent.X);
    follow(FAnchor.X);
    FInplaceCoord = {-1, -1};
    // The notification comes after widths, tab stops and coordinates have moved, so a handler
    // reads the new order.
    ColumnMoved(FromIndex, ToIndex);
    InvalidateGrid();
    if (FEditorMode) UpdateEdit();
}

void TCustomGrid::MoveRow(Integer FromIndex, Integer ToIndex) {
    if (FromIndex < 0 || FromIndex >= FRowCount || ToIndex < 0 || ToIndex >= FRowCount)
        throw EInvalidGridOperation(SIndexOutOfRange);
    if (FromIndex == ToIndex) return;
    if (!FRowHeights.empty()) {
        if (FromIndex < ToIndex)
            std::rotate(FRowHeights.begin() + FromIndex, FRowHeights.begin() + FromIndex + 1,
                        FRowHeights.begin() + ToIndex + 1);
        else
            std::rotate(FRowHeights.begin() + ToIndex, FRowHeights.begin() + FromIndex,
                        FRowHeights.begin() + FromIndex + 1);
    }
    // Rows follow the same rule as columns in MoveColumn: the moved row takes ToIndex and those in
    // between shift by one towards the gap.
    auto follow = [&](Integer& r) {
        if (r == FromIndex) r = ToIndex;
        else if (FromIndex < r && r <= ToIndex) --r;
        else if (ToIndex <= r && r < FromIndex) ++r;
    };
    follow(FCurrent.Y);
    follow(FAnchor.Y);
    FInplaceCoord = {-1, -1};
    RowMoved(FromIndex, ToIndex);
    InvalidateGrid();
    if (FEditorMode) UpdateEdit();
}

void TCustomGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
    if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
    if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

// ---- repainting

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) { InvalidateRange({ACol, ARow, ACol, ARow}); }

void TCustomGrid::InvalidateCol(Integer ACol) { InvalidateRange({ACol, 0, ACol, FRowCount - 1}); }

void TCustomGrid::InvalidateRow(Integer ARow) { InvalidateRange({0, ARow, FColCount - 1, ARow}); }

void TCustomGrid::InvalidateGrid() { Invalidate(); }

void TCustomGrid::InvalidateRange(const TGridRect& R) {
    // Without a window there is nothing to repaint, and a range that is wholly scrolled out ends
    // at the empty test below.
    if (!HandleAllocated()) return;
    TRect r = BoxRect(R.Left, R.Top, R.Right, R.Bottom);
    if (r.Left >= r.Right || r.Top >= r.Bottom) return;
    // The lines after the cells go with them.
    r.Right += FGridLineWidth;
    r.Bottom += FGridLineWidth;
    // FALSE leaves the background unerased, so the cells are painted over what is there.
    InvalidateRect(GetHandle(), &r, FALSE);
}

VELMORA_PUBLISHED(TCustomGrid) {}

} // namespace velmora
