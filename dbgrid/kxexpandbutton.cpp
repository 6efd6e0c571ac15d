/*
 * Implements a check box that sits in a grid and opens another control, the detail, beneath the
 * current record; checked means expanded. Toggle fires the before events, changes the state and
 * fires the after events, while the state change itself leads to Click, which hands over to
 * ExpandDetail or CollapseDetail. ExpandDetail makes room by scrolling or shifting the parent's
 * rows and enlarging one of them, and notes the row and the former heights that CollapseDetail
 * needs to undo this. The flags InToggle, InClickEvent and InRefreshCalcField keep the dataset
 * moves and events caused on the way from starting a second change.
 */
#include "dbgrid/kxexpandbutton.h"

#include "dbgrid/kxdbgrid.h"
#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <exception>

namespace velmora {

namespace {

// Runs Action when the scope is left, by return or by exception. Action must not throw, because an
// exception leaving a destructor ends the program.
template <class F>
struct TScopeExit {
    F Action;
    ~TScopeExit() { Action(); }
};
// The struct is an aggregate without a constructor, so this guide lets a lambda's type be deduced
// from the braces.
template <class F>
TScopeExit(F) -> TScopeExit<F>;

// The built-in glyphs: a framed 7 x 7 box with a plus (expand) or a minus
// (collapse) on white, white being transparent.
void DrawExpandGlyph(TBitmap* Bitmap, Integer Scale, Boolean Plus) {
    // Scale is a percentage: 100 gives 7 pixels, 150 gives 10 (7 * 150 / 100, rounded down) and
    // 200 gives 14. At 7 the middle is 3 and the bar covers pixels 2 to 4, one white pixel clear
    // of the frame on both sides.
    const Integer n = std::max(7 * Scale / 100, 1);
    const Integer mid = n / 2;
    Bitmap->SetSize(n, n);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, n, n));
    c->GetBrush()->SetColor(clGray);
    c->FrameRect(Rect(0, 0, n, n));
    c->GetBrush()->SetColor(clBlack);
    c->FillRect(Rect(2, mid, n - 2, mid + 1));
    if (Plus) c->FillRect(Rect(mid, 2, mid + 1, n - 2));
}

Boolean IsExpandButtonControl(TObject* Control) { return dynamic_cast<TkxExpandButton*>(Control) != nullptr; }

} // namespace

// ---- TkxExpandGridIndents

void TkxExpandGridIndents::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxExpandGridIndents*>(Source)) {
        FIndentX = s->FIndentX;
        FIndentY = s->FIndentY;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxExpandGridIndents) {
    using T = TkxExpandGridIndents;
    r.Property(u"X", &T::GetX, &T::SetX).Default(0);
    r.Property(u"Y", &T::GetY, &T::SetY).Default(0);
}

// ---- TkxExpandButton

VELMORA_MESSAGES(TkxExpandButton) { m.On(WM_ERASEBKGND, &TkxExpandButton::WMEraseBkgnd); }

// The values set here must agree with the defaults declared for the published properties below,
// such as true for AutoShrink. A DesiredRow of -1 means that no row was asked for.
TkxExpandButton::TkxExpandButton(TComponent* AOwner) : TkxDBCustomCheckBox(AOwner) {
    SetShowText(false);
    SetShowBoxAroundGlyph(true);
    FGridIndents = std::make_unique<TkxExpandGridIndents>(this);
    FAutoShrink = true;
    DesiredRow = -1;
    FExpandImages = std::make_unique<TImageList>(nullptr);
    std::unique_ptr<TBitmap> plus = LoadBitmapResource(u"KXEXPAND");
    std::unique_ptr<TBitmap> minus = LoadBitmapResource(u"KXCOLLAPSE");
    // The list takes its image size from the plus, so the minus must be equally large. The order
    // of adding fixes the indexes: plus is 0, minus is 1.
    FExpandImages->SetSize(plus->GetWidth(), plus->GetHeight());
    FExpandImages->AddMasked(plus.get(), clWhite);
    FExpandImages->AddMasked(minus.get(), clWhite);
}

TkxExpandButton::~TkxExpandButton() = default;

void TkxExpandButton::DoBeforeExpand() {
    if (OnBeforeExpand) OnBeforeExpand(this);
}
void TkxExpandButton::DoBeforeCollapse() {
    if (OnBeforeCollapse) OnBeforeCollapse(this);
}
void TkxExpandButton::DoAfterExpand() {
    if (OnAfterExpand) OnAfterExpand(this);
}
void TkxExpandButton::DoAfterCollapse() {
    if (OnAfterCollapse) OnAfterCollapse(this);
}

// The detail is referred to, not owned: the free notification lets Notification clear FGrid when
// the detail is destroyed first. At run time the detail is hidden until a click expands it; in the
// designer it stays visible.
void TkxExpandButton::SetGrid(TWinControl* Value) {
    if (Value == FGrid) return;
    if (FGrid) FGrid->RemoveFreeNotification(this);
    FGrid = Value;
    if (!FGrid) return;
    FGrid->FreeNotification(this);
    if (!GetComponentState().Contains(csDesigning)) FGrid->SetVisible(false);
    if (auto* detail = dynamic_cast<TkxDBGrid*>(FGrid)) detail->SetCtl3D(false);
}

void TkxExpandButton::SetAutoHideExpand(Boolean Value) {
    if (Value == FAutoHideExpand) return;
    FAutoHideExpand = Value;
    Invalidate();
}

void TkxExpandButton::SetButtonAlignment(TAlignment Value) {
    if (Value == FButtonAlignment) return;
    FButtonAlignment = Value;
    Invalidate();
}

void TkxExpandButton::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomCheckBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

// ---- the check box's questions

TCustomImageList* TkxExpandButton::GetImageList() {
    if (TCustomImageList* images = GetImages()) return images;
    return FExpandImages.get();
}

// A check box's alignment names the side of its text, so the button's own side is the opposite: a
// button on the left answers taRightJustify.
TAlignment TkxExpandButton::GetAlignment() {
    switch (FButtonAlignment) {
    case taLeftJustify: return taRightJustify;
    case taRightJustify: return taLeftJustify;
    default: return taCenter;
    }
}

String TkxExpandButton::GetDisplayText() {
    TField* field = GetDataLink()->GetField();
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (field && ds && ds->GetActive()) return field->GetDisplayText();
    return String();
}

// In a painted copy the field's value plays no part: the glyph shows expanded when PaintAsExpanded
// is set and the detail is visible inside a grid.
TCheckBoxState TkxExpandButton::GetFieldState() {
    if (!IsPaintingCopy()) return TkxDBCustomCheckBox::GetFieldState();
    const Boolean expanded = dynamic_cast<TCustomGrid*>(GetParent()) && FGrid && FGrid->GetVisible() && PaintAsExpanded;
    return expanded ? cbChecked : cbUnchecked;
}

// With AutoHideExpand a null, blank or "0" field hides the button, so a detail count of 0 shows
// none. The live button, unlike a painted copy, stays while its detail is visible so that it can
// still be collapsed. OnCheckVisibleButton then gets this answer and has the last word.
Boolean TkxExpandButton::HideExpand() {
    Boolean hidden = false;
    TDataSet* ds = GetDataLink()->GetDataSet();
    if (!GetComponentState().Contains(csDesigning) && FAutoHideExpand) {
        TField* field = GetDataLink()->GetField();
        const Boolean hasValue = field && ds && ds->GetActive() && !field->IsNull() && !field->GetAsString().empty() &&
                                 field->GetAsString() != u"0";
        if (!hasValue) hidden = IsPaintingCopy() || (FGrid && !FGrid->GetVisible());
    }
    if (OnCheckVisibleButton && ds) {
        Boolean show = !hidden;
        OnCheckVisibleButton(this, ds, show);
        hidden = !show;
    }
    return hidden;
}

// ---- state changes

void TkxExpandButton::Toggle() {
    // SetState and the event handlers can lead back here, so a nested call is dropped. The scope
    // exit clears the flag and the grid's skip setting even if a handler raises.
    if (InToggle) return;
    InToggle = true;
    auto* dbgrid = dynamic_cast<TkxDBGrid*>(GetParent());
    if (dbgrid) dbgrid->SetSkipHideControls(true);
    TScopeExit done{[&] {
        InToggle = false;
        if (dbgrid) dbgrid->SetSkipHideControls(false);
    }};
    const TCheckBoxState before = GetState();
    if (before == cbChecked)
        DoBeforeCollapse();
    else
        DoBeforeExpand();
    // A handler that changed the state itself has decided.
    if (GetState() == before) {
        switch (before) {
        case cbChecked: SetState(cbUnchecked); break;
        // With AllowGrayed the cycle is unchecked, grayed, checked, unchecked; without it the
        // grayed step is left out.
        case cbGrayed: SetState(cbChecked); break;
        case cbUnchecked:
            if (GetAllowGrayed()) {
                SetState(cbGrayed);
            } else {
                // The row heights go back before the state changes, because that change leads to
                // ExpandDetail, which counts rows in steps of the default height.
                if (dbgrid && dbgrid->GetRowHeightPercent() != dbgrid->GetMinRowHeightPercent()) {
                    dbgrid->RestoreRowHeights();
                    dbgrid->Invalidate();
                }
                SetState(cbChecked);
            }
            break;
        }
    }
    // The state is read again because a handler may have chosen it. A grayed result fires neither
    // after event.
    if (GetState() == cbChecked) {
        DoAfterExpand();
        if (FGrid) FGrid->Invalidate();
    } else if (GetState() == cbUnchecked) {
        DoAfterCollapse();
        if (dbgrid) dbgrid->Invalidate();
    }
}

void TkxExpandButton::SetExpanded(Boolean Value) {
    if (Value == GetExpanded()) return;
    if (Value)
        if (auto* dbgrid = dynamic_cast<TkxDBGrid*>(GetParent())) dbgrid->UpdateCustomEdit();
    Toggle();
}

// Posting lets the message now being handled finish before the detail opens. The message needs a
// window to go to, so the handle is created first.
void TkxExpandButton::ExpandAfterDelay() {
    HandleNeeded();
    PostMessage(GetHandle(), WM_EXPANDBUTTONDROPDOWN, 0, 0);
}

void TkxExpandButton::WndProc(TMessage& Message) {
    // While the message number is still 0, a WM_NULL message would match it and expand the button;
    // the first test prevents that.
    if (WM_EXPANDBUTTONDROPDOWN != 0 && Message.Msg == WM_EXPANDBUTTONDROPDOWN) {
        SetExpanded(true);
        return;
    }
    TkxDBCustomCheckBox::WndProc(Message);
}

// An open detail belongs to the record it was opened under, so a data change in browse state folds
// it. InClickEvent exempts the moves ExpandDetail makes in the dataset, which would otherwise fold
// the detail being opened, and InRefreshCalcField exempts the Resync in RefreshCalcField.
void TkxExpandButton::DataChange(TObject* /*Sender*/) {
    TDataSource* source = GetDataSource();
    if (source && source->GetState() == dsBrowse && !InClickEvent && !InRefreshCalcField &&
        GetState() != cbUnchecked)
        Toggle();
}

void TkxExpandButton::RefreshCalcField() {
    auto* dbgrid = dynamic_cast<TkxDBGrid*>(GetParent());
    TDataSet* ds = dbgrid ? dbgrid->GetDataLink()->GetDataSet() : nullptr;
    TField* field = GetDataLink()->GetField();
    // The cost of fetching the window again is spent on calculated and lookup fields alone.
    if (!ds || !ds->GetActive() || !field || (!field->GetCalculated() && !field->GetLookup())) return;
    InRefreshCalcField = true;
    TScopeExit done{[&] { InRefreshCalcField = false; }};
    // Fetching the window again computes its calculated and lookup fields
    // and tells every link; the dataset offers no narrower public path.
    ds->Resync(TResyncMode{});
    // The announcement asked the grid to repaint; it shows the new values
    // when it next paints anyway.
    if (dbgrid->HandleAllocated()) ValidateRect(dbgrid->GetHandle(), nullptr);
}

// ---- moving the detail

Boolean TkxExpandButton::DetailHoldsExpandButton() const {
    if (!FGrid) return false;
    for (Integer i = 0; i < FGrid->GetControlCount(); ++i)
        if (IsExpandButtonControl(FGrid->GetControls(i))) return true;
    return false;
}

void TkxExpandButton::Click() {
    // The flags stop re-entry: while a detail is being moved, or the calculated fields are
    // refreshed, a further click does nothing.
    if (InRefreshCalcField || InClickEvent || !FGrid) return;
    auto* grid = dynamic_cast<TkxCustomDBGrid*>(GetParent());
    if (!grid) {
        TkxDBCustomCheckBox::Click();
        return;
    }
    if (GetChecked()) {
        TkxDBCustomCheckBox::Click();
        // The inherited Click can run handlers, and one of them may have freed the detail.
        if (!FGrid) return;
        InClickEvent = true;
        // ExpandDetail may change DesiredRow, so the value asked for is kept for its error
        // message. The scope exit resets DesiredRow to -1, so a request holds for one expansion.
        const Integer noted = DesiredRow;
        TScopeExit done{[&] {
            InClickEvent = false;
            DesiredRow = -1;
        }};
        try {
            ExpandDetail(grid, grid->GetDefaultRowHeight(), noted);
        } catch (...) {
            // Not placed: the button says collapsed again, without a click.
            const Boolean wasDisabled = GetClicksDisabled();
            SetClicksDisabled(true);
            SetState(cbUnchecked);
            SetClicksDisabled(wasDisabled);
            if (FGrid) FGrid->SetVisible(false);
            throw;
        }
        return;
    }
    // A collapse gives the parent grid its rows back whatever a handler on
    // the way raises; the first error is raised once the rows are restored.
    std::exception_ptr error;
    try {
        TkxDBCustomCheckBox::Click();
    } catch (...) {
        error = std::current_exception();
    }
    if (FGrid) {
        InClickEvent = true;
        TScopeExit done{[&] {
            InClickEvent = false;
            DesiredRow = -1;
        }};
        CollapseDetail(grid, grid->GetDefaultRowHeight(), error);
    }
    // Raised after the scope above has ended, so InClickEvent and DesiredRow are already reset
    // when the caller sees the error.
    if (error) std::rethrow_exception(error);
}

// Makes Row the parent's current row and scrolls back any fixed columns that had moved out of
// view. The button's Left is put back afterwards, on the error path as well, and BeginUpdate is
// matched by EndUpdate on both.
void TkxExpandButton::SetParentRow(TkxCustomDBGrid* ParentGrid, Integer Row) {
    if (!dynamic_cast<TkxDBGrid*>(FGrid)) FGrid->Repaint();
    const Integer left = GetLeft();
    ParentGrid->BeginUpdate();
    try {
        if (Row >= 0 && Row < ParentGrid->GetRowCount()) ParentGrid->SetRow(Row);
        if (ParentGrid->GetLeftCol() < ParentGrid->GetFixedCols()) ParentGrid->SetLeftCol(ParentGrid->GetFixedCols());
    } catch (...) {
        ParentGrid->EndUpdate(true);
        SetLeft(left);
        throw;
    }
    ParentGrid->EndUpdate(true);
    ParentGrid->Invalidate();
    SetLeft(left);
}

// Works in this order: measure the detail, choose the row it opens under, bring the record there,
// place the detail, then enlarge the row. A DesiredRow of 0 or more scrolls the dataset and makes
// up any shortfall with a row offset; otherwise the offset does the whole move. Click handles an
// error raised from here by unchecking the button and hiding the detail.
void TkxExpandButton::ExpandDetail(TkxCustomDBGrid* ParentGrid, Integer DRH, Integer NotedDesiredRow) {
    TkxGridDataLink* link = ParentGrid->GetDataLink();
    TDataSet* ds = link->GetDataSet();
    const Boolean rowLines = ParentGrid->GetOptions().Contains(dgRowLines);
    // Row lines add one pixel to a row, so rows of 17 pixels are 18 apart.
    const Integer rowStep = rowLines ? DRH + 1 : DRH;

    BeforeExpandHeightOfParentGrid = 0;
    // Noted once, at the first expansion, because shrinking changes the detail's height later.
    if (OriginalHeight == 0) OriginalHeight = FGrid->GetHeight();

    FGrid->SetParent(ParentGrid);
    auto* detail = dynamic_cast<TkxDBGrid*>(FGrid);
    if (detail && FAutoShrink) {
        if (detail->HandleAllocated() && detail->GetShowHorzScrollBar() && detail->IsScrollBarVisible())
            SetScrollRange(detail->GetHandle(), SB_HORZ, 0, 0, true);
        // An earlier expansion may have shrunk the detail, so it starts again from its full height
        // before the rows are counted and it is fitted.
        detail->SetHeight(OriginalHeight);
        detail->UpdateRowCount();
        detail->DoShrinkToFit();
    }

    // How many rows the data must move up so that the whole detail shows.
    const Boolean nested = DetailHoldsExpandButton();
    const TRect R = ParentGrid->CellRect(ParentGrid->GetLeftCol(), ParentGrid->GetRow());
    // A detail with its own expand button can later grow up to OriginalHeight, so room is reckoned
    // for that height at once.
    const Integer H = nested ? OriginalHeight : FGrid->GetHeight();
    // For a detail of 150 pixels, a row ending at 200 and a client height of 300 the overflow is
    // 49; with rows 18 apart that makes 49 / 18 + 1 = 3 rows to move up.
    const Integer overflow = H + R.Bottom - ParentGrid->GetClientHeight() - 1;
    const Integer d = overflow < 1 ? 0 : overflow / rowStep + 1;

    if (ParentGrid->GetOptions().Contains(dgTitles) && FAutoShrink && nested) {
        // The furthest row down at which the full detail still fits below the titles. With a
        // client height of 400, a detail of 200, a button of 17, a title row of 20 and rows of 18,
        // this is (400 - 218 - 22) / 18 + 1 = 9.
        const Integer fit = (ParentGrid->GetClientHeight() - (OriginalHeight + GetHeight() + 1) -
                             (ParentGrid->GetRowHeights(0) + 2)) /
                                DRH +
                            1;
        DesiredRow = DesiredRow == -1 ? std::min(fit, ParentGrid->GetRow() - d) : std::min(DesiredRow, fit);
    }
    if (DesiredRow >= 0 && d > 0) DesiredRow = std::min(DesiredRow, ParentGrid->GetRow() - d);

    Integer shift = 0;
    Boolean placed = false;
    if (DesiredRow < 0) {
        // The shift stops at the first buffered record: a record at index 2 that needs 3 rows is
        // shifted by 2.
        shift = std::min(d, link->GetActiveRecord());
    } else {
        if (ds && link->GetBufferCount() != DesiredRow) {
            const Integer a = link->GetActiveRecord();
            // Moving down and back leaves the same record current but scrolls the window under it.
            // With 10 buffered rows, DesiredRow 4 and the record at index 7, MoveBy(6) scrolls by
            // 4 and MoveBy(-6) leaves the record at index 3, which is grid row 4 below one title
            // row.
            const Integer asked = link->GetBufferCount() - DesiredRow;
            const Integer moved = ds->MoveBy(asked);
            ds->MoveBy(-moved);
            if (moved < asked) {
                // Near the end of the data the dataset cannot move as far as asked, so a row
                // offset covers the rest; the 1 stands for the title row. A record still at index
                // 7 with DesiredRow 4 needs a shift of 4. A negative shift cannot be shown and
                // raises.
                shift = link->GetActiveRecord() + 1 - DesiredRow;
                if (shift < 0)
                    throw EkxExpandError(u"Shift Amount: " + IntToStr(shift) + u"\r" + u"True Scroll Amount: " +
                                         IntToStr(moved) + u"\r" + u"OrigActiveRecord: " + IntToStr(a) + u"\r" +
                                         u"DesiredRow: " + IntToStr(DesiredRow) + u"\r" + u"OrigDesiredRow: " +
                                         IntToStr(NotedDesiredRow) + u"\r");
            }
        }
        SetParentRow(ParentGrid, DesiredRow);
        ExpandedGridRow = DesiredRow;
        SetTop(ParentGrid->CellRect(ParentGrid->GetCol(), ParentGrid->GetRow()).Top);
        SetVisible(true);
        placed = true;
    }
    // The offset moves the record's row up on screen, so the button follows: a shift of 3 with
    // rows 18 apart is 54 pixels.
    if (!placed) SetTop(GetTop() - shift * rowStep);

    if (detail) detail->SetCtl3D(false);
    FGrid->SetParent(ParentGrid);
    FGrid->SetTop(GetTop() + GetHeight() + FGridIndents->GetY());
    if (ParentGrid->UseRightToLeftAlignment())
        FGrid->SetLeft(GetLeft() - 11 + FGridIndents->GetX() - FGrid->GetWidth());
    else
        FGrid->SetLeft(GetLeft() + 11 + FGridIndents->GetX());
    if (StyleServices()->GetEnabled()) FGrid->SetParentBackground(false);
    // Shown before the focus is tried, because a hidden control cannot take it.
    FGrid->SetVisible(true);
    if (FGrid->CanFocus()) FGrid->SetFocus();

    // A detail inside a detail: the middle grid and the outer row grow.
    if (auto* outer = dynamic_cast<TkxDBGrid*>(ParentGrid->GetParent())) {
        auto* outerButton = dynamic_cast<TkxExpandButton*>(outer->ActiveExpandButton());
        if (outerButton && outerButton->GetAutoShrink()) {
            // The middle grid grows by the inner detail but not beyond its own full height: 120
            // plus 90 with a full height of 200 gives 200, and the outer row becomes 200 + 17 - 1
            // = 216. The two heights noted below are what CollapseDetail puts back.
            const Integer h = std::min(outerButton->OriginalHeight, ParentGrid->GetHeight() + FGrid->GetHeight());
            BeforeExpandHeightOfParentGrid = ParentGrid->GetHeight();
            BeforeExpandRowHeight = outer->GetRowHeights(outer->GetRow());
            ParentGrid->SetHeight(h);
            outer->SetRowHeights(outer->GetRow(), h + outer->GetDefaultRowHeight() - 1);
        }
    }

    // Set before ExpandedGridRow is worked out, which subtracts it: index 7, one title row and a
    // shift of 3 give grid row 5.
    ParentGrid->SetRowOffset(shift);
    if (!placed) ExpandedGridRow = link->GetActiveRecord() + ParentGrid->GetTitleOffset() - ParentGrid->GetRowOffset();

    SetVisible(false);
    // The row grows by the detail's height less one pixel, so a row of 17 with a detail of 90
    // becomes 106. ExpandedGridRow also tells CollapseDetail which row to reset.
    if (ExpandedGridRow >= 0 && ExpandedGridRow < ParentGrid->GetRowCount())
        ParentGrid->SetRowHeights(ExpandedGridRow,
                                  ParentGrid->GetRowHeights(ExpandedGridRow) + FGrid->GetHeight() - 1);
    if (ExpandedGridRow >= 0 && ExpandedGridRow < ParentGrid->GetRowCount()) ParentGrid->SetRow(ExpandedGridRow);
}

void TkxExpandButton::CollapseDetail(TkxCustomDBGrid* ParentGrid, Integer DRH, std::exception_ptr& Error) {
    // Every step runs; the first error is kept for the caller.
    auto step = [&Error](auto&& Action) {
        try {
            Action();
        } catch (...) {
            if (!Error) Error = std::current_exception();
        }
    };
    // Inner details fold first, while this one is still in place, since their collapse restores
    // the heights they took from it. FGrid is tested on every turn because a handler may free it.
    for (Integer i = 0; FGrid && i < FGrid->GetControlCount(); ++i)
        if (auto* inner = dynamic_cast<TkxExpandButton*>(FGrid->GetControls(i)); inner && inner->GetExpanded())
            step([inner] { inner->SetExpanded(false); });

    if (FGrid) step([this] { FGrid->SetVisible(false); });
    // The focus goes back to the parent grid unless the form is hidden or the button is being
    // destroyed.
    TCustomForm* form = GetParentForm(this);
    if (form && form->GetVisible() && !GetComponentState().Contains(csDestroying))
        step([ParentGrid] {
            if (ParentGrid->CanFocus()) ParentGrid->SetFocus();
        });

    if (ExpandedGridRow >= 0 && ExpandedGridRow < ParentGrid->GetRowCount())
        step([&] { ParentGrid->SetRowHeights(ExpandedGridRow, DRH); });
    TkxGridDataLink* link = ParentGrid->GetDataLink();
    if (link->GetDataSet()) {
        step([&] {
            // Unlike in ExpandDetail no row offset is subtracted, because the offset is cleared
            // right after.
            const Integer row = link->GetActiveRecord() + ParentGrid->GetTitleOffset();
            if (row >= 0 && row < ParentGrid->GetRowCount()) ParentGrid->SetRow(row);
        });
        ParentGrid->SetRowOffset(0);
    }

    if (auto* outer = dynamic_cast<TCustomGrid*>(ParentGrid->GetParent())) {
        if (outer->HandleAllocated()) {
            // Drops the outer grid's pending repaint and asks for one of the middle grid's area
            // alone, moved down by the title row when there are titles.
            ValidateRect(outer->GetHandle(), nullptr);
            TRect r = ParentGrid->GetBoundsRect();
            if (ParentGrid->GetOptions().Contains(dgTitles)) {
                r.Top += ParentGrid->GetRowHeights(0) + 2;
                r.Bottom += ParentGrid->GetRowHeights(0) + 2;
            }
            InvalidateRect(outer->GetHandle(), &r, FALSE);
        }
    }
    // A value other than 0 means that ExpandDetail enlarged the middle grid and the outer row;
    // clearing it keeps the heights from being put back twice.
    if (BeforeExpandHeightOfParentGrid != 0) {
        ParentGrid->SetHeight(BeforeExpandHeightOfParentGrid);
        if (auto* outer = dynamic_cast<TCustomGrid*>(ParentGrid->GetParent()))
            outer->SetRowHeights(outer->GetRow(), BeforeExpandRowHeight);
        BeforeExpandHeightOfParentGrid = 0;
    }
}

// ---- messages

void TkxExpandButton::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    // In a grid an unfocused button reports the background as erased without drawing, so what the
    // grid painted there stays. A focused one under a custom style fills itself with the active
    // cell's background.
    if (IsInGrid(this)) {
        if (!Focused()) {
            Message.Result = 1;
            return;
        }
        if (TStyleManager::IsCustomStyleActive() && kxUseThemes(this)) {
            TCanvas temp;
            temp.SetHandle(Message.DC());
            kxPaintActiveGridCellBackgroundColor(this, &temp, GetClientRect());
            // The canvas merely borrows the message's device context, so it lets go of it before
            // it is destroyed.
            temp.SetHandle(nullptr);
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

VELMORA_PUBLISHED(TkxExpandButton) {
    using T = TkxExpandButton;
    controlpublish::Common(r);
    controlpublish::Ctl3D(r);
    controlpublish::StyleElements(r);
    controlpublish::Drag(r);
    controlpublish::Caption(r);
    controlpublish::Windowed(r, true);
    controlpublish::BiDi(r);
    controlpublish::DoubleBuffered(r);
    r.Property(u"Color", &TControl::GetColor, &TControl::SetColor).Type(TypeInfoColor()).Stored(&T::ColorStored);
    r.Property(u"ParentColor", &TControl::GetParentColor, &TControl::SetParentColor).Default(false);
    r.Property(u"Controller", &T::GetController, &T::SetController);
    r.Property(u"DisableThemes", &T::GetDisableThemes, &T::SetDisableThemes).NoDefault();
    r.Property(u"AlwaysTransparent", &T::GetAlwaysTransparent, &T::SetAlwaysTransparent).NoDefault();
    r.Property(u"Frame", &T::GetFrame, &T::SetFrame);
    r.Property(u"Action", &T::GetPublishedAction, &T::SetAction);
    r.Property(u"DynamicCaption", &T::GetDynamicCaption, &T::SetDynamicCaption).Default(false);
    r.Property(u"DisplayValueChecked", &T::GetDisplayValueChecked, &T::SetDisplayValueChecked);
    r.Property(u"DisplayValueUnchecked", &T::GetDisplayValueUnchecked, &T::SetDisplayValueUnchecked);
    r.Property(u"NullAndBlankState", &T::GetNullAndBlankState, &T::SetNullAndBlankState).NoDefault();
    r.Property(u"CenterTextVertically", &T::GetCenterTextVertically, &T::SetCenterTextVertically).Default(true);
    r.Property(u"ValueChecked", &T::GetValueChecked, &T::SetValueChecked);
    r.Property(u"ValueUnchecked", &T::GetValueUnchecked, &T::SetValueUnchecked);
    r.Property(u"ShowFocusRect", &T::GetShowFocusRect, &T::SetShowFocusRect).Default(true);
    r.Property(u"Indents", &T::GetIndents, &T::SetIndents);
    r.Property(u"DataField", &T::GetDataField, &T::SetDataField);
    r.Property(u"DataSource", &T::GetDataSource, &T::SetDataSource);
    r.Property(u"ImagesAutoScale", &T::GetImagesAutoScale, &T::SetImagesAutoScale).Default(true);
    r.Property(u"Images", &T::GetImages, &T::SetImages);
    r.Property(u"Images150", &T::GetImages150, &T::SetImages150);
    r.Property(u"Images200", &T::GetImages200, &T::SetImages200);
    r.Property(u"ShowText", &T::GetShowText, &T::SetShowText).Default(false);
    r.Property(u"ShowAsButton", &T::GetShowAsButton, &T::SetShowAsButton).Default(false);
    r.Property(u"TextAlignment", &T::GetTextAlignment, &T::SetTextAlignment).Default(taLeftJustify);
    r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
    // The button's own.
    r.Property(u"Grid", &T::GetGrid, &T::SetGrid);
    // A value equal to the declared default is not written to the form, so changing one here calls
    // for the same change in the constructor.
    r.Property(u"AutoShrink", &T::GetAutoShrink, &T::SetAutoShrink).Default(true);
    r.Property(u"AutoHideExpand", &T::GetAutoHideExpand, &T::SetAutoHideExpand).Default(false);
    r.Property(u"ButtonAlignment", &T::GetButtonAlignment, &T::SetButtonAlignment).Default(taLeftJustify);
    r.Property(u"GridIndents", &T::GetGridIndents, &T::SetGridIndents);
    r.Event(u"OnBeforeExpand", &T::OnBeforeExpand);
    r.Event(u"OnBeforeCollapse", &T::OnBeforeCollapse);
    r.Event(u"OnAfterExpand", &T::OnAfterExpand);
    r.Event(u"OnAfterCollapse", &T::OnAfterCollapse);
    r.Event(u"OnCheckVisibleButton", &T::OnCheckVisibleButton);
    // What the grid engine reads and sets by name.
    r.Property(u"Expanded", &T::GetExpanded, &T::SetExpanded).Public();
    r.Property(u"PaintAsExpanded", &T::GetPaintAsExpanded, &T::SetPaintAsExpanded).Public();
    r.Property(u"DesiredRow", &T::GetDesiredRow, &T::SetDesiredRow).Public();
    r.Property(u"ShowBoxAroundGlyph", &T::GetShowBoxAroundGlyph, &T::SetShowBoxAroundGlyph).Public();
}

// The glyphs must be registered before the first button is constructed, since the constructor
// loads both. A bitmap already registered under either name is kept, and the class is registered
// so that forms can create the button by its name.
VELMORA_INITIALIZATION(kxexpandbutton, 4134) {
    if (!BitmapResourceExists(u"KXEXPAND"))
        RegisterBitmapResource(u"KXEXPAND", [](TBitmap* B, Integer Scale) { DrawExpandGlyph(B, Scale, true); });
    if (!BitmapResourceExists(u"KXCOLLAPSE"))
        RegisterBitmapResource(u"KXCOLLAPSE", [](TBitmap* B, Integer Scale) { DrawExpandGlyph(B, Scale, false); });
    RegisterClasses({TkxExpandButton::StaticClass()});
}

} // namespace velmora
