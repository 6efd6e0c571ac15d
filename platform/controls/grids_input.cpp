// TCustomGrid: keys, the mouse (selecting, sizing, moving), timed scrolling
// and the window messages of input and scrolling.
#include "platform/controls/grids.h"

#include "platform/controls/forms.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

// How far either side of a grid line a press still sizes.
constexpr Integer SizingMargin = 3;
// The selecting timer: a scroll step while the mouse is outside the cells.
constexpr UINT_PTR SelectTimerId = 1;
// In milliseconds, so a held selection scrolls at most about sixteen steps a second.
constexpr UINT SelectTimerInterval = 60;

} // namespace

// ---- keys

bool TCustomGrid::CanGridAcceptKey(Word, TShiftState) { return true; }

// Works out two targets, the current cell and the top left cell, and applies them only at the end.
// The guard is tested after calls that can run handlers, because a handler may destroy the grid.
void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
    TControlGuard alive(this);
    TCustomControl::KeyDown(Key, Shift);
    // A key of zero means a handler has already used it up.
    if (!alive || Key == 0) return;
    if (!CanGridAcceptKey(Key, Shift)) {
        Key = 0;
        return;
    }
    // Escape is used up only while editing. Otherwise it stays in Key for whoever looks at it
    // next.
    if (Key == VK_ESCAPE) {
        if (FEditorMode) {
            CancelEditor();
            Key = 0;
        }
        return;
    }
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const bool ctrl = Shift.Contains(ssCtrl);
    const bool extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
    const bool rowSelect = FOptions.Contains(goRowSelect);
    // Rows that fit whole below the fixed ones: with top row 5 and last full row 14 a page is 10.
    // The floor of 1 keeps paging moving when not even one row fits.
    const Integer pageRows = std::max(1, info.Vert.LastFullVisibleCell - FTopLeft.Y + 1);
    TGridCoord target = FCurrent;
    TGridCoord topLeft = FTopLeft;
    switch (Key) {
    case VK_UP: --target.Y; break;
    case VK_DOWN: ++target.Y; break;
    case VK_LEFT:
        // With whole rows selected a move between columns would show nothing, so the sideways keys
        // scroll instead and leave the current cell alone.
        if (rowSelect) --topLeft.X;
        else --target.X;
        break;
    case VK_RIGHT:
        if (rowSelect) ++topLeft.X;
        else ++target.X;
        break;
    case VK_PRIOR:
        if (ctrl) {
            // With Ctrl the cell goes to the edge of the rows already in view, and nothing
            // scrolls.
            target.Y = FTopLeft.Y;
        } else {
            // Cell and view shift by the same amount, so the cell keeps its place in the window
            // unless a limit stops one of them.
            target.Y -= pageRows;
            topLeft.Y -= pageRows;
        }
        break;
    case VK_NEXT:
        if (ctrl) {
            // The last full row can lie above the top row when the top row itself does not fit;
            // the maximum then keeps the cell on the top row.
            target.Y = std::max(FTopLeft.Y, info.Vert.LastFullVisibleCell);
        } else {
            target.Y += pageRows;
            topLeft.Y += pageRows;
        }
        break;
    case VK_HOME:
        if (rowSelect) topLeft.X = FFixedCols;
        else target.X = FFixedCols;
        // Ctrl adds the row move to the column move, so Ctrl+Home reaches the first scrolling
        // cell, or only its row when rows are selected whole.
        if (ctrl) target.Y = FFixedRows;
        break;
    case VK_END:
        if (rowSelect) topLeft.X = FColCount - 1;
        else target.X = FColCount - 1;
        if (ctrl) target.Y = FRowCount - 1;
        break;
    case VK_TAB: {
        // Returning with Key untouched leaves the Tab to the caller when the grid does not use it.
        if (!FOptions.Contains(goTabs) || Shift.Contains(ssAlt) || ctrl) return;
        // The next column that is a tab stop, on to the next row at the
        // end; none at all leaves the cell where it is.
        const bool back = Shift.Contains(ssShift);
        TGridCoord c = FCurrent;
        // One full lap over the scrolling cells bounds the search. With 4 columns and 3 rows, one
        // of each fixed, that is 3 * 2 = 6 steps, and the sixth lands on the starting cell again.
        const Integer cells = (FColCount - FFixedCols) * (FRowCount - FFixedRows);
        bool found = false;
        for (Integer step = 0; step < cells && !found; ++step) {
            if (back) {
                // Backwards, leaving the first scrolling column goes to the last column of the row
                // above, and from the first scrolling row round to the last.
                if (--c.X < FFixedCols) {
                    c.X = FColCount - 1;
                    if (--c.Y < FFixedRows) c.Y = FRowCount - 1;
                }
            } else if (++c.X >= FColCount) {
                c.X = FFixedCols;
                if (++c.Y >= FRowCount) c.Y = FFixedRows;
            }
            // Tab stops belong to columns, so the row plays no part in the test.
            found = GetTabStops(c.X);
        }
        if (found) target = c;
        // Used up even when no column is a tab stop.
        Key = 0;
        break;
    }
    default: return;
    }
    // The steps above may overshoot: with 10 rows, a page of 5 down from row 7 gives 12, which
    // becomes 9. std::clamp needs its low bound not above its high one, so at least one scrolling
    // column and row must exist.
    target.X = std::clamp(target.X, FFixedCols, FColCount - 1);
    target.Y = std::clamp(target.Y, FFixedRows, FRowCount - 1);
    // Unlike target, topLeft is not clamped here, so MoveTopLeft can be handed a cell before the
    // first scrolling one or past the last.
    if (topLeft != FTopLeft) {
        MoveTopLeft(topLeft.X, topLeft.Y);
        if (!alive) return;
    }
    // Comes after the scroll, and is skipped when the cell stays put, as when a key only scrolled
    // or the cell was already at its limit.
    if (target != FCurrent) FocusCell(target.X, target.Y, !extend);
}

void TCustomGrid::KeyPress(Char& Key) {
    TControlGuard alive(this);
    TCustomControl::KeyPress(Key);
    // With goAlwaysShowEditor there is nothing to toggle, so Enter passes through unchanged.
    if (!alive || Key != Char(VK_RETURN) || FOptions.Contains(goAlwaysShowEditor)) return;
    // Enter opens the editor, and closes it keeping its text.
    if (FEditorMode) HideEditor();
    else ShowEditor();
    Key = 0;
}

// ---- the mouse

void TCustomGrid::CalcSizingState(Integer X, Integer Y, TGridState& State, Integer& Index, Integer& SizingPos,
                                  Integer& SizingOfs, TGridDrawInfo& FixedInfo) {
    // State and Index are set on every call, but SizingPos and SizingOfs only on a hit, so they
    // mean something only when State is not gsNormal.
    State = gsNormal;
    Index = -1;
    // The lines of one axis, searched where the other axis is fixed: the
    // column lines across the fixed rows, the row lines down the fixed
    // columns.
    auto search = [&](const TGridAxisDrawInfo& Axis, Integer Pos, TGridState Sizing) {
        const Integer line = Axis.EffectiveLineWidth;
        auto at = [&](Integer i, Integer cellEnd) {
            if (Pos >= cellEnd - SizingMargin && Pos < cellEnd + line + SizingMargin) {
                State = Sizing;
                Index = i;
                SizingPos = cellEnd;
                // The distance from the press to the line, added back while dragging so that the
                // line does not jump to the pointer. A press at 98 on a line at 100 gives 2.
                SizingOfs = cellEnd - Pos;
                return true;
            }
            return false;
        };
        Integer pos = 0;
        // Fixed cells come first, then the cells from the first one scrolled into view, with pos
        // running on across both. The first hit wins, so where zones of narrow cells overlap the
        // earlier cell is sized.
        for (Integer i = 0; i < Axis.FixedCellCount; ++i) {
            pos += Axis.GetExtent(i);
            if (at(i, pos)) return;
            pos += line;
        }
        for (Integer i = Axis.FirstGridCell; i < Axis.GridCellCount && pos < Axis.GridExtent; ++i) {
            pos += Axis.GetExtent(i);
            if (at(i, pos)) return;
            pos += line;
        }
    };
    if (FOptions.Contains(goColSizing) && Y >= 0 && Y < FixedInfo.Vert.FixedBoundary)
        search(FixedInfo.Horz, X, gsColSizing);
    // Rows are searched only if no column line was hit, so columns win in the corner where both
    // could apply.
    if (State == gsNormal && FOptions.Contains(goRowSizing) && X >= 0 && X < FixedInfo.Horz.FixedBoundary)
        search(FixedInfo.Vert, Y, gsRowSizing);
}

// Runs the hit test on locals, so asking does not start a sizing.
bool TCustomGrid::Sizing(Integer X, Integer Y) {
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridState state = gsNormal;
    Integer index = -1, pos = 0, ofs = 0;
    CalcSizingState(X, Y, state, index, pos, ofs, info);
    return state != gsNormal;
}

void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    // Focus is taken before any state is entered, since SetFocus can run handlers that destroy the
    // grid or send the focus elsewhere.
    if (Button == mbLeft && !GetComponentState().Contains(csDesigning) && CanFocus() && !Focused()) {
        SetFocus();
        if (!alive) return;
        // A handler that moved the focus elsewhere keeps the click from here.
        if (!Focused()) {
            TCustomControl::MouseDown(Button, Shift, X, Y);
            return;
        }
    }
    // The second press of a double click starts nothing, and a press during a drag does not
    // overwrite its state.
    if (Button == mbLeft && !Shift.Contains(ssDouble) && FGridState == gsNormal) {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        // The results go straight into the fields, so a hit puts the grid in the sizing state at
        // once.
        CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs, info);
        if (FGridState != gsNormal) {
            // The line is drawn in XOR mode: drawing it again at the same place removes it. This
            // first one is removed by the next mouse move or by EndMouseState.
            DrawSizingLine(info);
        } else {
            const TGridCoord cell = MouseCoord(X, Y);
            if (cell.X >= 0) {
                if (cell.Y < FFixedRows && cell.X >= FFixedCols && FOptions.Contains(goColMoving)) {
                    FGridState = gsColMoving;
                    // Source and target start equal, so a press released without a move leaves the
                    // order as it was.
                    FMoveIndex = cell.X;
                    FMovePos = cell.X;
                    SetHotTrack(cell, true);
                } else if (cell.X < FFixedCols && cell.Y >= FFixedRows && FOptions.Contains(goRowMoving)) {
                    FGridState = gsRowMoving;
                    FMoveIndex = cell.Y;
                    FMovePos = cell.Y;
                    SetHotTrack(cell, true);
                } else if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
                    const bool extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
                    // A refusal raised by the move leaves no selecting behind.
                    if (cell != FCurrent || !extend) {
                        FocusCell(cell.X, cell.Y, !extend);
                        if (!alive) return;
                    }
                    FGridState = gsSelecting;
                    StartSelectTimer();
                }
            }
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TGridDrawInfo info;
    CalcDrawInfo(info);
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseCoord(X, Y);
        // Positions over fixed cells or outside the grid are ignored here; WMTimer scrolls for
        // those.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && cell != FCurrent) {
            if (FOptions.Contains(goRangeSelect)) MoveCurrent(cell.X, cell.Y, false, false);
            else if (SelectCell(cell.X, cell.Y)) MoveCurrent(cell.X, cell.Y, true, false);
            if (!alive) return;
        }
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        // Removes the old line, so it must run before FSizingPos changes; the second call draws
        // the new one.
        DrawSizingLine(info);
        const Integer pos = (FGridState == gsColSizing ? X : Y) + FSizingOfs;
        // No narrower than nothing: the line stays right of the cell's start.
        Integer start = 0, end = 0;
        const TGridAxisDrawInfo& axis = FGridState == gsColSizing ? info.Horz : info.Vert;
        // With a column starting at 80, dragging to 50 holds the line at 80, which is a width of
        // 0.
        if (AxisSpan(axis, FSizingIndex, FSizingIndex, start, end)) FSizingPos = std::max(pos, start);
        else FSizingPos = pos;
        DrawSizingLine(info);
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(X, Y);
        const Integer pos = FGridState == gsColMoving ? cell.X : cell.Y;
        const Integer fixed = FGridState == gsColMoving ? FFixedCols : FFixedRows;
        // Over fixed cells or outside the grid the last valid target stands, so a release there
        // still moves to it.
        if (pos >= fixed) FMovePos = pos;
        break;
    }
    default:
        if (FDrawingStyle != gdsClassic) {
            const TGridCoord cell = MouseCoord(X, Y);
            // Only fixed cells light up. Over a data cell or outside the grid the call below
            // clears the previous one.
            const bool fixed = cell.X >= 0 && (cell.X < FFixedCols || cell.Y < FFixedRows);
            SetHotTrack(fixed ? cell : TGridCoord{-1, -1}, false);
        }
        break;
    }
    if (alive) TCustomControl::MouseMove(Shift, X, Y);
}

// Ends whatever the mouse was doing. MouseUp applies the outcome, while the cancel messages only
// undo the temporary drawing and state.
void TCustomGrid::EndMouseState(bool Apply) {
    const TGridState state = FGridState;
    // Cleared first, so a nested call, such as a cancel message sent while a column moves, finds
    // nothing to end.
    FGridState = gsNormal;
    switch (state) {
    case gsSelecting: StopSelectTimer(); break;
    case gsColSizing:
    case gsRowSizing: {
        TGridDrawInfo info;
        CalcDrawInfo(info);
        // DrawSizingLine reads FGridState to choose a horizontal or vertical line. Without the
        // state put back for this call, a row line would be drawn over as a vertical one and stay
        // on screen.
        FGridState = state;
        DrawSizingLine(info);
        FGridState = gsNormal;
        const Integer index = FSizingIndex;
        FSizingIndex = -1;
        // A cancelled sizing has had its line removed and keeps the old size.
        if (!Apply) break;
        const TGridAxisDrawInfo& axis = state == gsColSizing ? info.Horz : info.Vert;
        Integer start = 0, end = 0;
        // The size is measured from the cell's start: start 80 and the line at 132 give 52.
        if (!AxisSpan(axis, index, index, start, end)) break;
        // The width applies on release only.
        const Integer size = std::max(0, FSizingPos - start);
        if (state == gsColSizing) SetColWidths(index, size);
        else SetRowHeights(index, size);
        break;
    }
    case gsColMoving:
    case gsRowMoving: {
        // Copied before the fields are reset, so that no drag remains recorded while the move
        // runs.
        const Integer from = FMoveIndex, to = FMovePos;
        FMoveIndex = FMovePos = -1;
        SetHotTrack({-1, -1}, false);
        if (!Apply || from < 0 || to < 0 || from == to) break;
        if (state == gsColMoving) MoveColumn(from, to);
        else MoveRow(from, to);
        break;
    }
    default: break;
    }
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    if (Button == mbLeft) {
        EndMouseState(true);
        if (!alive) return;
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// The wheel moves the current cell by one row rather than the view. It reports the wheel as
// handled even on the last row, where nothing moves.
bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
    TControlGuard alive(this);
    if (TCustomControl::DoMouseWheelDown(Shift, MousePos) || !alive) return true;
    if (FCurrent.Y < FRowCount - 1) FocusCell(FCurrent.X, FCurrent.Y + 1, true);
    return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
    TControlGuard alive(this);
    if (TCustomControl::DoMouseWheelUp(Shift, MousePos) || !alive) return true;
    // Stops at the first scrolling row, since the current cell does not enter the fixed ones.
    if (FCurrent.Y > FFixedRows) FocusCell(FCurrent.X, FCurrent.Y - 1, true);
    return true;
}

// ---- timed scrolling

void TCustomGrid::StartSelectTimer() {
    // Without a window there is nothing to attach a timer to, and the flag stays false so that a
    // later call can still start it.
    if (FTimerRunning || !HandleAllocated()) return;
    SetTimer(GetHandle(), SelectTimerId, SelectTimerInterval);
    FTimerRunning = true;
}

void TCustomGrid::StopSelectTimer() {
    // A descendant that enters the selecting state may start the timer
    // itself: it goes whoever started it.
    FTimerRunning = false;
    if (HandleAllocated()) KillTimer(GetHandle(), SelectTimerId);
}

void TCustomGrid::WMTimer(TWMTimer& Message) {
    if (Message.TimerID() != SelectTimerId) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    // The state may have ended without the timer being stopped; the next tick then stops it.
    if (FGridState != gsSelecting) {
        StopSelectTimer();
        return;
    }
    TPoint p;
    // A timer message carries no mouse position, so the cursor is read from the screen and
    // converted.
    GetCursorPos(p);
    p = ScreenToClient(p);
    TGridDrawInfo info;
    CalcDrawInfo(info);
    TGridScrollDirections dirs;
    // Fixed cells count as outside, so holding the mouse over them scrolls back. Each axis is
    // judged by itself, so a corner scrolls both ways.
    if (p.X < info.Horz.FixedBoundary) dirs.Include(sdLeft);
    else if (p.X >= info.Horz.GridExtent) dirs.Include(sdRight);
    if (p.Y < info.Vert.FixedBoundary) dirs.Include(sdUp);
    else if (p.Y >= info.Vert.GridExtent) dirs.Include(sdDown);
    if (dirs != TGridScrollDirections{}) TimedScroll(dirs);
}

void TCustomGrid::TimedScroll(TGridScrollDirections Direction) {
    TControlGuard alive(this);
    TGridCoord topLeft = FTopLeft;
    if (Direction.Contains(sdLeft)) --topLeft.X;
    if (Direction.Contains(sdRight)) ++topLeft.X;
    if (Direction.Contains(sdUp)) --topLeft.Y;
    if (Direction.Contains(sdDown)) ++topLeft.Y;
    MoveTopLeft(topLeft.X, topLeft.Y);
    if (!alive) return;
    // The selection reaches the cell that came into view at that edge.
    TGridDrawInfo info;
    // Measured after the scroll, because the last full cell changes with the top left one.
    CalcDrawInfo(info);
    TGridCoord cell = FCurrent;
    if (Direction.Contains(sdLeft)) cell.X = FTopLeft.X;
    if (Direction.Contains(sdRight)) cell.X = std::max(FTopLeft.X, info.Horz.LastFullVisibleCell);
    if (Direction.Contains(sdUp)) cell.Y = FTopLeft.Y;
    // If the row at the top does not fit whole, the last full one may lie before it, and the top
    // row is taken.
    if (Direction.Contains(sdDown)) cell.Y = std::max(FTopLeft.Y, info.Vert.LastFullVisibleCell);
    if (cell == FCurrent) return;
    // As in MouseMove, a range grows towards the cell, while a single selection moves there only
    // if SelectCell agrees.
    if (FOptions.Contains(goRangeSelect)) MoveCurrent(cell.X, cell.Y, false, false);
    else if (SelectCell(cell.X, cell.Y)) MoveCurrent(cell.X, cell.Y, true, false);
}

// ---- window messages

void TCustomGrid::WMGetDlgCode(TMessage& Message) {
    // Without these flags a dialog would use the arrows to change controls and KeyDown would not
    // see them. Tab is asked for under the same option that KeyDown tests.
    Message.Result = DLGC_WANTARROWS;
    if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomGrid::WMNCHitTest(TWMNCHitTest& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TCustomGrid::WMSetCursor(TWMSetCursor& Message) {
    // Other windows, such as the editor inside the grid, and the non-client area keep their usual
    // cursor.
    if (Message.CursorWnd() == GetHandle() && Message.HitTest() == HTCLIENT) {
        TGridState state = FGridState;
        // During a sizing the state is already known, so the cursor stays a splitter even when the
        // pointer leaves the line.
        if (state == gsNormal) {
            TPoint p;
            GetCursorPos(p);
            p = ScreenToClient(p);
            TGridDrawInfo info;
            CalcDrawInfo(info);
            Integer index = -1, pos = 0, ofs = 0;
            CalcSizingState(p.X, p.Y, state, index, pos, ofs, info);
        }
        if (state == gsColSizing || state == gsRowSizing) {
            ::velmora::SetCursor(Screen->GetCursors(state == gsColSizing ? crHSplit : crVSplit));
            // A nonzero result tells Windows that the cursor is set and stops further processing.
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomGrid::ScrollBarMessage(Integer Bar, TWMScroll& Message) {
    const bool horz = Bar == SB_HORZ;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    const TGridAxisDrawInfo& axis = horz ? info.Horz : info.Vert;
    const Integer first = horz ? FTopLeft.X : FTopLeft.Y;
    // The same page as in KeyDown, for either axis, and likewise at least 1.
    const Integer page = std::max(1, axis.LastFullVisibleCell - first + 1);
    Integer target = first;
    switch (Message.ScrollCode()) {
    case SB_LINEUP: target = first - 1; break;
    case SB_LINEDOWN: target = first + 1; break;
    case SB_PAGEUP: target = first - page; break;
    case SB_PAGEDOWN: target = first + page; break;
    case SB_TOP: target = axis.FixedCellCount; break;
    case SB_BOTTOM: target = axis.GridCellCount - 1; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // Without goThumbTracking the view waits for the position sent when the thumb is released.
        if (Message.ScrollCode() == SB_THUMBTRACK && !FOptions.Contains(goThumbTracking)) return;
        // The message carries 16 bits of the position; the bar holds all
        // of it, which a grid of more rows than that needs.
        TScrollInfo si;
        si.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(GetHandle(), Bar, si)) return;
        // The bar counts from 0 at the first scrolling cell: with 2 fixed rows, a track position
        // of 5 means row 7.
        target = axis.FixedCellCount + si.nTrackPos;
        break;
    }
    // Codes that ask for no move end here, such as the one sent when scrolling stops.
    default: return;
    }
    if (horz) MoveTopLeft(target, FTopLeft.Y);
    else MoveTopLeft(FTopLeft.X, target);
}

void TCustomGrid::WMHScroll(TWMScroll& Message) {
    ScrollBarMessage(SB_HORZ, Message);
    Message.Result = 0;
}

void TCustomGrid::WMVScroll(TWMScroll& Message) {
    ScrollBarMessage(SB_VERT, Message);
    Message.Result = 0;
}

void TCustomGrid::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // How much fits depends on the client size, so the range is worked out again once the
    // inherited handler has run.
    UpdateScrollRange();
    // The editor is a window of its own and does not follow the current cell's rectangle by
    // itself.
    if (FEditorMode && FInplaceEdit) FInplaceEdit->Move(CellRect(FCurrent.X, FCurrent.Y));
}

void TCustomGrid::WMSetFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The current cell is painted differently with and without the focus, so the selection is
    // repainted on both changes.
    InvalidateRange(GetSelection());
    // The editor keeps the focus while the grid edits.
    if (FEditorLeaving) return;
    // The focus is passed on only if the editor does not hold it already, since the inherited
    // handler may have moved it.
    if (FInplaceEdit && FEditorMode && FInplaceEdit->GetVisible() && FInplaceEdit->HandleAllocated() &&
        GetFocus() != FInplaceEdit->GetHandle())
        FInplaceEdit->SetFocus();
    else if (FOptions.Contains(goAlwaysShowEditor))
        ShowEditor();
}

void TCustomGrid::WMKillFocus(TWMKillFocus& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    InvalidateRange(GetSelection());
}

void TCustomGrid::WMCancelMode(TWMCancelMode& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    EndMouseState(false);
}

void TCustomGrid::CMCancelMode(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    EndMouseState(false);
}

void TCustomGrid::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // During a column or row move the pressed cell stays marked although the mouse has left;
    // EndMouseState clears it.
    if (FGridState == gsNormal) SetHotTrack({-1, -1}, false);
}

void TCustomGrid::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FInplaceEdit) FInplaceEdit->SetFont(GetFont());
    InvalidateGrid();
}

void TCustomGrid::SetHotTrack(TGridCoord Cell, bool Pressed) {
    // MouseMove calls this on every move, so an unchanged cell must not cause a repaint.
    if (Cell == FHotTrackCell && Pressed == FHotTrackPressed) return;
    // The old cell is invalidated before its coordinates are overwritten, or it would keep its hot
    // look. A negative X stands for no cell.
    if (FHotTrackCell.X >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = Cell;
    FHotTrackPressed = Pressed;
    if (Cell.X >= 0) InvalidateCell(Cell.X, Cell.Y);
}

} // namespace velmora
