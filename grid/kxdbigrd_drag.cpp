// TkxCustomDBGrid: dragging a column, or a column group by its header, to
// another place. A title press runs a message loop of its own on the
// thread's queue (so a test, like the window presenter, feeds it the
// messages of a drag): past a few pixels of movement the pressed title is
// captured into a picture that floats under the pointer, two arrows mark
// where the column would land, the grid scrolls sideways near its edges,
// and the release moves the column through the platform grid's
// MoveColumn. A grouped column dragged by its own title stays inside its
// group; a plain column lands before or after a group, never inside it.
#include "grid/kxdbigrd.h"
#include "grid/kxdbigrd_internal.h"

#include "foundation/kxcommon.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timers.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace velmora {

// Lives on the stack of MouseLoop_DragColumn. FDrag points to it so that WndProc and
// DragAutoScroll can reach the drag, and that pointer must be cleared before the loop returns.
// Columns are grid columns, counting the indicator; points are client coordinates.
struct TkxCustomDBGrid::TDragState {
    TPoint Start;
    TPoint Pointer;
    bool Started = false;
    bool Dropped = false;
    Integer StartCol = -1;
    TRect DragRect;
    // Distance from the top of the title row to the dragged title, above zero for a title below a
    // group header.
    Integer PartOffset = 0;
    // Distance from the picture's left edge to the pointer. A press at 130 on a title starting at
    // 100 gives 30, so a pointer at 200 puts the picture at 170.
    Integer GrabOffset = 0;
    TRect Picture;
    // Where the picture was last painted, to be invalidated before it is painted elsewhere or
    // removed.
    TRect PrevPicture;
    Integer LastX = 0;
    Integer Direction = 0; // 0 none, 1 right, 2 left
    Integer RightLimit = 0;
    // Target the arrows were last drawn for; -1 makes the next call draw them.
    Integer LastTarget = -1;
    // Column found under the pointer before clamping, so it can lie outside the data columns.
    Integer DropCol = -1;
    // The start column's group (all columns), or the column itself.
    Integer GroupFirst = -1;
    Integer GroupLast = -1;
    // Draws the arrows at the target (again when forced).
    std::function<void(bool)> PaintDragIcon;
};

namespace {

constexpr UINT_PTR kDragTimer = 1;

// The frame of one title in the drag picture.
void DrawDragLines(TCanvas* C, const TRect& R, Integer Indent) {
    C->GetPen()->SetColor(clBlack);
    C->MoveTo(R.Right - 1, R.Top);
    C->LineTo(R.Right - 1, R.Bottom - 1);
    C->LineTo(R.Left, R.Bottom - 1);
    C->GetPen()->SetColor(clBtnHighlight);
    C->MoveTo(R.Right - 1, R.Top);
    C->LineTo(R.Left + Indent, R.Top);
    C->LineTo(R.Left + Indent, R.Bottom);
}

} // namespace

void TkxCustomDBGrid::WndProc(TMessage& Message) {
    // The drag's timer ticks through the grid's own window as well (a
    // virtual clock delivers them at once rather than through the loop).
    if (Message.Msg == WM_TIMER && Message.WParam == kDragTimer && FDrag && FDrag->Started) {
        DragAutoScroll();
        return;
    }
    TCustomGrid::WndProc(Message);
}

void TkxCustomDBGrid::MouseLoop_DragColumn(Integer /*Dummy*/, Integer X, Integer Y) {
    if (!HandleAllocated()) return;
    // Dispatched messages and column moves can run handlers that destroy the grid, so the guard is
    // tested before members are used again.
    TControlGuard alive(this);
    const HWND wnd = GetHandle();
    TDragState d;
    d.Start = TPoint{X, Y};
    d.Pointer = d.Start;
    d.LastX = X;
    // Capture keeps mouse messages coming when the pointer is outside the window. It is also the
    // loop's running condition: losing it to another window ends the drag.
    SetCapture(wnd);
    ClickedOnGroupName = ClickedOnGroupChild = false;
    SkipTitleButtonClick = false;
    FDrag = &d;

    const Integer arrowWidth = kxGetDragImages() ? kxGetDragImages()->GetWidth() : 0;
    // The picture follows the pointer sideways only; its height in the grid stays fixed.
    auto picturePlace = [&](TRect& R) {
        const Integer left = d.Pointer.X - d.GrabOffset;
        const Integer top = d.PartOffset + kxAdjustPixels(FDragVertOffset, 96);
        R = TRect{left, top, left + CaptureTitleBitmap->GetWidth(), top + CaptureTitleBitmap->GetHeight()};
    };
    // Tests at a fixed height of 5, so vertical movement does not affect the target. The result is
    // held between the first non-fixed column and the last one: with one fixed column and a last
    // column of 7, a hit of 0 gives 1.
    auto targetColumn = [&](const TPoint& P) {
        const TGridCoord drop = MouseCoord(P.X, 5);
        d.DropCol = drop.X;
        const Integer lastCol = GetColCount() - 1;
        const TRect lastRect = CellRect(lastCol, 0);
        const bool allVisible = GetLeftCol() + GetVisibleColCount() >= GetColCount();
        const bool beyond = UseRightToLeftAlignment() ? lastRect.Right < GetClientWidth() - P.X : P.X > lastRect.Right;
        // Past the last column there is no cell to hit, and the clamp below would turn a negative
        // hit into the first column.
        if (allVisible && beyond) return lastCol;
        return std::max(std::min(drop.X, lastCol), GetFixedCols());
    };
    // First and Last are set even when the result is false, both to ACol. GroupNameCellRect is
    // called here for the group bounds it writes, not for its rectangle.
    auto groupOf = [&](Integer ACol, bool VisibleOnly, Integer& First, Integer& Last) {
        First = Last = ACol;
        if (ACol < FIndicatorOffset || ACol >= GetColCount()) return false;
        if (GetColumn(DbCol(ACol))->GetGroupName().empty()) return false;
        GroupNameCellRect(ACol, 0, First, Last, VisibleOnly);
        return true;
    };
    auto groupName = [&](Integer ACol) {
        return ACol >= FIndicatorOffset && ACol < GetColCount() ? GetColumn(DbCol(ACol))->GetGroupName() : String();
    };
    // The client x of a point drawn left to right, for a mirrored grid.
    auto screenX = [&](Integer XL, Integer W) { return UseRightToLeftAlignment() ? GetClientWidth() - XL - W : XL; };

    auto paintDragIcon = [&](bool Force) {
        Integer target = targetColumn(d.Pointer);
        Integer first = 0, last = 0;
        // Snaps to the far side of a group, seen from the start column. For a group in 4 to 6, a
        // column dragged from 2 over 5 targets 6, and one from 9 targets 4.
        if (!ClickedOnGroupChild && groupOf(target, false, first, last)) target = d.StartCol > target ? first : last;
        if (ClickedOnGroupChild) target = std::max(d.GroupFirst, std::min(target, d.GroupLast));
        if (target == d.LastTarget && !Force) return;
        const Integer indicator = FOptions.Contains(dgIndicator) ? GetColWidths(0) : 0;
        const Integer titleHeight = FOptions.Contains(dgTitles) ? GetRowHeights(0) : 0;
        TRect strip = UseRightToLeftAlignment()
                          ? TRect{0, 0, GetClientWidth() - (indicator ? indicator + 1 : 0), titleHeight}
                          : TRect{indicator ? indicator + 1 : 0, 0, GetClientWidth(), titleHeight};
        // Has the whole title strip repainted, which wipes the arrows of the previous target.
        InvalidateRect(wnd, &strip, FALSE);
        picturePlace(d.Picture);
        // Takes the picture's area out of the pending repaint; otherwise Update would paint titles
        // over the floating picture.
        ValidateRect(wnd, &d.Picture);
        Update();
        d.LastTarget = target;
        // A group held over itself would not move, so no arrows are shown. LastTarget is already
        // stored, which makes the arrows return once the target leaves the group.
        if (ClickedOnGroupName && target >= d.GroupFirst && target <= d.GroupLast) return;
        TImageList* arrows = kxGetDragImages();
        if (!arrows) return;
        const Integer top = ClickedOnGroupChild ? TitleCellRect(d.StartCol, 0, false).Top : 0;
        const TRect cell = CellRect(target, 0);
        if (cell.IsEmpty()) return;
        TCanvas* canvas = TCustomControl::GetCanvas();
        // A column moved left lands before the target, so the arrows flank its left edge; one
        // moved right lands after it, and they flank the right edge.
        if (d.StartCol > target) {
            if (target != FIndicatorOffset) arrows->Draw(canvas, screenX(cell.Left - arrowWidth, arrowWidth), top, 0);
            arrows->Draw(canvas, screenX(cell.Left + 1, arrowWidth), top, 1);
        } else {
            TGridDrawInfo info;
            CalcDrawInfo(info);
            // The target's right edge lies off screen here, so a single arrow at the edge of the
            // client area stands in for the pair.
            if (target > info.Horz.LastFullVisibleCell + 1) {
                arrows->Draw(canvas, screenX(GetClientWidth() - arrowWidth, arrowWidth), top, 0);
            } else {
                arrows->Draw(canvas, screenX(std::min(cell.Right, GetClientWidth()) - arrowWidth, arrowWidth), top, 0);
                arrows->Draw(canvas, screenX(cell.Right, arrowWidth), top, 1);
            }
        }
    };

    // DragAutoScroll has no access to the lambdas of the loop and calls this one through the
    // state. It captures locals by reference, so it is valid only while the loop runs.
    d.PaintDragIcon = paintDragIcon;

    auto startDrag = [&] {
        ResetTitleClick();
        SkipTitleButtonClick = true;
        // Looks up the press point rather than the current pointer, which may already have crossed
        // into the next title.
        const TGridCoord pressed = MouseCoord(d.Start.X, d.Start.Y);
        d.StartCol = pressed.X;
        d.DragRect = DragTitleCellRect(pressed.X, d.Pointer.X, d.Pointer.Y);
        const String group = groupName(pressed.X);
        // A title that starts below the top of the row sits under a group header. At the top, a
        // column with a group name means the header itself was pressed.
        if (d.DragRect.Top > 0) ClickedOnGroupChild = true;
        else if (!group.empty()) ClickedOnGroupName = true;
        if (!groupOf(pressed.X, false, d.GroupFirst, d.GroupLast)) d.GroupFirst = d.GroupLast = pressed.X;
        const TRect cell = CellRect(pressed.X, 0);
        d.PartOffset = d.DragRect.Top - cell.Top;
        Integer limit = GetWidth() - 10;
        if (FShowVertScrollBar) limit -= GetSystemMetrics(SM_CXHTHUMB) - 1;
        if (FOptions.Contains(dgIndicator)) limit -= GetColWidths(0) + 2;
        // At least as wide as the column but capped to fit the grid. A 300 pixel header in a grid
        // 250 wide, with no scroll bar or indicator, gets 240.
        const Integer width =
            std::max(1, std::min(std::max(d.DragRect.Width(), GetColWidths(pressed.X)), std::max(1, limit)));
        const Integer height = std::max(1, d.DragRect.Height());
        CaptureTitleBitmap = std::make_unique<TBitmap>();
        CaptureTitleBitmap->SetSize(width, height);
        d.GrabOffset = d.Start.X - d.DragRect.Left;
        TCanvas* picture = CaptureTitleBitmap->GetCanvas();
        // Must be on only while the picture is drawn; the catch block resets it so that a failed
        // DrawCell does not affect later painting.
        UseDragCanvas = true;
        try {
            if (ClickedOnGroupName) {
                const Integer half = height / 2;
                DrawCell(pressed.X, 0, TRect{0, 0, width, half}, {gdFixed});
                Integer x = 0;
                // Stops once the capped width is filled, so titles further right in a wide group
                // are left out of the picture.
                for (Integer c = d.GroupFirst; c <= d.GroupLast && x < width; ++c) {
                    const Integer w = GetColWidths(c);
                    // A title below its group header: drawn at its own
                    // height within the title row.
                    HDC dc = picture->GetHandle();
                    const Integer saved = SaveDC(dc);
                    OffsetWindowOrgEx(dc, 0, d.PartOffset + half, nullptr);
                    DrawCell(c, 0, TRect{x, d.PartOffset + half, x + w, d.PartOffset + height}, {gdFixed});
                    RestoreDC(dc, saved);
                    DrawDragLines(picture, TRect{x, half, x + w, height}, -1);
                    x += w + 1;
                }
            } else if (ClickedOnGroupChild) {
                HDC dc = picture->GetHandle();
                const Integer saved = SaveDC(dc);
                // DrawCell gets the title's real position in the row, and the shifted origin
                // brings it to the top of the bitmap. With a PartOffset of 20, a title drawn at 20
                // to 40 lands at 0 to 20.
                OffsetWindowOrgEx(dc, 0, d.PartOffset, nullptr);
                DrawCell(pressed.X, 0, TRect{0, d.PartOffset, width, d.PartOffset + height}, {gdFixed});
                RestoreDC(dc, saved);
            } else {
                DrawCell(pressed.X, 0, TRect{0, 0, width, height}, {gdFixed});
            }
        } catch (...) {
            UseDragCanvas = false;
            throw;
        }
        UseDragCanvas = false;
        DrawDragLines(picture, TRect{0, 0, width, height}, 0);
        // No direction yet, so DragAutoScroll does not scroll until a later move has shown which
        // way the pointer goes.
        d.Direction = 0;
        d.LastX = d.Start.X;
        d.PrevPicture = TRect{};
        d.LastTarget = -1;
        // Set only after the picture exists, since WndProc and DragAutoScroll take this flag as
        // leave to work on the drag.
        d.Started = true;
        // A resting pointer sends no move messages, so the timer, ten ticks a second, keeps the
        // grid scrolling at an edge.
        SetTimer(wnd, kDragTimer, 100);
        d.RightLimit = GetWidth() - (IsScrollBarVisible() ? GetSystemMetrics(SM_CXHTHUMB) : 0);
    };

    // The order matters: the old place is invalidated, the new one validated, Update repaints what
    // was uncovered, and only then is the picture copied on top.
    auto moveDrag = [&] {
        picturePlace(d.Picture);
        if (!d.PrevPicture.IsEmpty()) InvalidateRect(wnd, &d.PrevPicture, FALSE);
        ValidateRect(wnd, &d.Picture);
        Update();
        TCanvas* canvas = TCustomControl::GetCanvas();
        canvas->CopyRect(d.Picture, CaptureTitleBitmap->GetCanvas(),
                         TRect{0, 0, CaptureTitleBitmap->GetWidth(), CaptureTitleBitmap->GetHeight()});
        d.PrevPicture = d.Picture;
        // An unchanged X keeps the earlier direction, so purely vertical movement does not stop
        // the scrolling.
        if (d.Pointer.X > d.LastX) d.Direction = 1;
        else if (d.Pointer.X < d.LastX) d.Direction = 2;
        d.LastX = d.Pointer.X;
        paintDragIcon(false);
    };

    auto groupMove = [&](Integer Target) {
        Integer first = 0, last = 0;
        if (ClickedOnGroupName) {
            if (groupOf(Target, true, first, last)) Target = d.StartCol > Target ? first : last;
            const Integer gFirst = d.GroupFirst, gLast = d.GroupLast;
            if (Target > gLast) {
                // Moving right starts with the last column, so the columns still to move keep
                // their indexes. Group 2 to 4 with target 7 runs 4 to 7, 3 to 6, 2 to 5, and the
                // group keeps its inner order.
                for (Integer k = 0; k <= gLast - gFirst; ++k) MoveColumn(gLast - k, Target - k);
            } else if (Target < gFirst) {
                // Moving left starts with the first column for the same reason: group 5 to 7 with
                // target 2 runs 5 to 2, 6 to 3, 7 to 4.
                for (Integer k = 0; k <= gLast - gFirst; ++k) MoveColumn(gFirst + k, Target + k);
            }
        } else if (ClickedOnGroupChild) {
            // Tests the unclamped column, so a release over another group or off the columns
            // leaves the column where it was.
            if (d.DropCol >= FIndicatorOffset && groupName(d.DropCol) == groupName(d.StartCol))
                MoveColumn(d.StartCol, Target);
        } else {
            if (groupOf(Target, false, first, last)) Target = d.StartCol > Target ? first : last;
            MoveColumn(d.StartCol, Target);
            UpdateLeftCol(Target);
        }
    };

    auto drop = [&] {
        KillTimer(wnd, kDragTimer);
        if (!d.PrevPicture.IsEmpty()) InvalidateRect(wnd, &d.PrevPicture, FALSE);
        CaptureTitleBitmap.reset();
        // Tells leave that the timer, the picture and its area have been dealt with.
        d.Dropped = true;
        const Integer target = targetColumn(d.Pointer);
        TitleClickColumn = -1;
        if (target != d.StartCol) {
            // A target title below the top of the row belongs to a group, so even a plain column
            // goes through groupMove to be placed at the group's edge.
            if (ClickedOnGroupName || ClickedOnGroupChild || TitleCellRect(target, 0, false).Top > 0)
                groupMove(target);
            else
                MoveColumn(d.StartCol, target);
        }
        if (!alive) return;
        // Includes the column after the fully visible ones, which may be showing in part.
        const Integer last = std::min(GetColCount() - 1, GetLeftCol() + GetVisibleColCount());
        if (FOptions.Contains(dgTitles))
            for (Integer c = GetLeftCol(); c <= last; ++c) InvalidateCell(c, 0);
    };

    auto readPointer = [&] {
        TPoint p;
        GetCursorPos(p);
        p = ScreenToClient(p);
        // With capture the pointer can be outside the window. In a client area 400 wide, -15
        // becomes 0 and 450 becomes 400.
        p.X = std::max(0, std::min(p.X, GetClientWidth()));
        p.Y = std::max(0, std::min(p.Y, GetClientHeight()));
        d.Pointer = p;
    };

    // Runs on the normal and the exception path. FDrag must not outlive the state it points to.
    // For a drag that ended without a drop, it also does the cleanup that drop would have done.
    auto leave = [&] {
        if (!alive) return;
        FDrag = nullptr;
        if (GetCapture() == wnd) ReleaseCapture();
        if (d.Started && !d.Dropped) {
            KillTimer(wnd, kDragTimer);
            if (!d.PrevPicture.IsEmpty()) InvalidateRect(wnd, &d.PrevPicture, FALSE);
            CaptureTitleBitmap.reset();
            InvalidateTitle();
        }
    };

    try {
        for (;;) {
            if (!alive || GetCapture() != wnd) break;
            TMsg msg;
            const BOOL got = GetMessage(msg, nullptr, 0, 0);
            if (got == -1) break;
            if (!got) {
                // GetMessage has consumed the quit message, so it is posted again for the
                // application's outer loop.
                PostQuitMessage(Integer(msg.wParam));
                break;
            }
            if (!alive) break;
            // Where the pointer is as this message is handled.
            readPointer();
            switch (msg.message) {
            case WM_MOUSEMOVE:
                if (!d.Started) {
                    // Three pixels on either axis start the drag: from 100, a move to 102 is still
                    // a click and 103 is not. The break leaves only the switch, so the loop goes
                    // on waiting.
                    if (std::abs(d.Pointer.X - X) <= 2 && std::abs(d.Pointer.Y - Y) < 3) break;
                    // Only prepares the drag; the picture first appears with the next move
                    // message.
                    startDrag();
                } else {
                    moveDrag();
                }
                break;
            case WM_TIMER:
                if (msg.hwnd == wnd && msg.wParam == kDragTimer && d.Started) {
                    DragAutoScroll();
                    break;
                }
                TranslateMessage(msg);
                DispatchMessage(msg);
                break;
            case WM_LBUTTONUP:
                if (d.Started) drop();
                // Ends the loop at its next check. The button message is still dispatched
                // afterwards, so the window gets its usual release handling.
                if (alive && GetCapture() == wnd) ReleaseCapture();
                TranslateMessage(msg);
                DispatchMessage(msg);
                break;
            default:
                TranslateMessage(msg);
                DispatchMessage(msg);
                break;
            }
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
}

// Scrolls by at most one column per tick. It reads the pointer itself because a tick may arrive
// through WndProc, outside the loop; Y is left alone since the picture does not follow it.
void TkxCustomDBGrid::DragAutoScroll() {
    if (!FDrag || !FDrag->Started || !CaptureTitleBitmap) return;
    TDragState& d = *FDrag;
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    p.X = std::max(0, std::min(p.X, GetClientWidth()));
    d.Pointer.X = p.X;
    TGridDrawInfo info;
    CalcDrawInfo(info);
    bool scrolled = false;
    // The zone is the last 10 pixels before RightLimit: with a limit of 500, 491 scrolls and 490
    // does not. The pointer must also have last moved right, so a drag that merely starts near the
    // edge stays put.
    if (p.X > d.RightLimit - 10 && d.Direction == 1 && GetLeftCol() + GetVisibleColCount() < GetColCount()) {
        // A column dragged within its group needs no more than its group.
        if (!ClickedOnGroupChild || d.GroupLast > info.Horz.LastFullVisibleCell) {
            BeginUpdate();
            SetLeftCol(GetLeftCol() + 1);
            EndUpdate(false);
            Invalidate();
            scrolled = true;
        }
    } else if (p.X - 10 < CellRect(GetLeftCol(), 0).Left && d.Direction == 2 && GetLeftCol() > GetFixedCols()) {
        if (!ClickedOnGroupChild || GetLeftCol() > d.GroupFirst) {
            BeginUpdate();
            SetLeftCol(GetLeftCol() - 1);
            EndUpdate(false);
            Invalidate();
            scrolled = true;
        }
    }
    if (!scrolled || !HandleAllocated()) return;
    const Integer left = d.Pointer.X - d.GrabOffset;
    const Integer top = d.PartOffset + kxAdjustPixels(FDragVertOffset, 96);
    d.Picture = TRect{left, top, left + CaptureTitleBitmap->GetWidth(), top + CaptureTitleBitmap->GetHeight()};
    // The scroll invalidated the whole window; this spares the picture from the repaint that
    // Update runs next.
    ValidateRect(GetHandle(), &d.Picture);
    Update();
    // Forced, because the repaint has wiped the arrows even when the target column is still the
    // same.
    if (d.PaintDragIcon) d.PaintDragIcon(true);
}

} // namespace velmora
