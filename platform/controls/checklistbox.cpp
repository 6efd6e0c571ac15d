/*
 * Gives list box rows a check box, an enabled flag and a header flag, and draws and toggles them.
 * Each row's item data holds the address of a record that FRows owns, so the state stays with the
 * row and not with its index. Records are made at the first write that needs one; until then a row
 * reads as unchecked, enabled and no header. Space and mouse clicks both end in ToggleClickCheck,
 * which stores the new state, repaints the row and then fires OnClickCheck. State set by the
 * program repaints too, but fires nothing.
 */
#include "platform/controls/checklistbox.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/paint.h"

#include <algorithm>

namespace velmora {

namespace {

// The side of the square box in pixels. With a margin on both sides the box takes 2 + 13 + 2 = 17
// pixels of a row's width.
constexpr Integer BoxSize = 13;
constexpr Integer BoxMargin = 2; // left of the box, and between it and the text

} // namespace

VELMORA_PUBLISHED(TCheckListBox) {
    PublishListMembers(r);
    r.Property(u"AllowGrayed", &TCheckListBox::GetAllowGrayed, &TCheckListBox::SetAllowGrayed).Default(false);
    r.Property(u"HeaderColor", &TCheckListBox::GetHeaderColor, &TCheckListBox::SetHeaderColor)
        .Type(TypeInfoColor())
        .Default(clInfoText);
    r.Property(u"HeaderBackgroundColor", &TCheckListBox::GetHeaderBackgroundColor,
               &TCheckListBox::SetHeaderBackgroundColor)
        .Type(TypeInfoColor())
        .Default(clInfoBk);
    r.Event(u"OnClickCheck", &TCheckListBox::OnClickCheck);
}

VELMORA_MESSAGES(TCheckListBox) {
    m.On(CM_FONTCHANGED, &TCheckListBox::CMFontChanged);
}

TCheckListBox::TCheckListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

TCheckListBox::~TCheckListBox() = default; // the rows' records go with FRows

// ---- the rows' records

TCheckListBox::TCheckRow* TCheckListBox::FindRow(Integer Index) {
    // Item data of zero reads as null: the row has no record and so still has its defaults.
    return reinterpret_cast<TCheckRow*>(GetItemData(Index));
}

TCheckListBox::TCheckRow& TCheckListBox::Row(Integer Index) {
    // Checked before a record is made, so a bad index throws without leaving a record that belongs
    // to no row.
    CheckIndex(Index);
    if (TCheckRow* r = FindRow(Index)) return *r;
    // FRows holds pointers, so the records stay where they are when the vector grows, and both the
    // item data and the returned reference remain good.
    FRows.push_back(std::make_unique<TCheckRow>());
    TCheckRow* r = FRows.back().get();
    SetItemData(Index, reinterpret_cast<std::uintptr_t>(r));
    return *r;
}

void TCheckListBox::FreeRow(TCheckRow* R) {
    if (!R) return;
    // FRows is in the order the records were made, not in row order, so the record is looked up by
    // address and not by index.
    auto it = std::find_if(FRows.begin(), FRows.end(), [R](const auto& p) { return p.get() == R; });
    if (it != FRows.end()) FRows.erase(it);
}

void TCheckListBox::CheckIndex(Integer Index) {
    if (Index < 0 || Index >= GetCount())
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
}

TObject* TCheckListBox::InternalGetObject(Integer Index) {
    const TCheckRow* r = FindRow(Index);
    return r ? r->Object : nullptr;
}

void TCheckListBox::InternalSetObject(Integer Index, TObject* AObject) {
    // Storing null in a row without a record would change nothing, so no record is made for it.
    if (!AObject && !FindRow(Index)) return;
    Row(Index).Object = AObject;
}

void TCheckListBox::DeleteString(Integer Index) {
    // The record must be fetched before the inherited call: once the row is gone, Index means the
    // row after it. It is freed only afterwards, so no row in the list points to a freed record.
    TCheckRow* r = FindRow(Index);
    TCustomListBox::DeleteString(Index);
    FreeRow(r);
}

void TCheckListBox::ResetContent() {
    // The rows go first, then the records their item data pointed to.
    TCustomListBox::ResetContent();
    FRows.clear();
}

// ---- the check states

TCheckBoxState TCheckListBox::GetState(Integer Index) {
    CheckIndex(Index);
    const TCheckRow* r = FindRow(Index);
    return r ? r->State : cbUnchecked;
}

void TCheckListBox::SetState(Integer Index, TCheckBoxState Value) {
    TCheckRow& r = Row(Index);
    if (r.State == Value) return;
    r.State = Value;
    InvalidateRow(Index);
}

bool TCheckListBox::GetChecked(Integer Index) {
    // A grayed row counts as not checked.
    return GetState(Index) == cbChecked;
}

void TCheckListBox::SetChecked(Integer Index, bool Value) {
    SetState(Index, Value ? cbChecked : cbUnchecked);
}

bool TCheckListBox::GetItemEnabled(Integer Index) {
    CheckIndex(Index);
    const TCheckRow* r = FindRow(Index);
    return !r || r->Enabled;
}

void TCheckListBox::SetItemEnabled(Integer Index, bool Value) {
    TCheckRow& r = Row(Index);
    if (r.Enabled == Value) return;
    r.Enabled = Value;
    InvalidateRow(Index);
}

bool TCheckListBox::GetHeader(Integer Index) {
    CheckIndex(Index);
    const TCheckRow* r = FindRow(Index);
    return r && r->Header;
}

void TCheckListBox::SetHeader(Integer Index, bool Value) {
    TCheckRow& r = Row(Index);
    if (r.Header == Value) return;
    r.Header = Value;
    InvalidateRow(Index);
}

// Sets the rows to AState without firing OnClickCheck. Header rows are always passed over.
// AllowGrayed false does not limit AState: it leaves alone the rows that are grayed now, so
// checking unchecked, grayed, checked gives checked, grayed, checked.
void TCheckListBox::CheckAll(TCheckBoxState AState, bool AllowGrayed, bool AllowDisabled) {
    for (Integer i = 0; i < GetCount(); ++i) {
        if (GetHeader(i) || (!AllowDisabled && !GetItemEnabled(i))) continue;
        if (!AllowGrayed && GetState(i) == cbGrayed) continue;
        SetState(i, AState);
    }
}

void TCheckListBox::SetHeaderColor(TColor Value) {
    if (FHeaderColor == Value) return;
    FHeaderColor = Value;
    Invalidate();
}

void TCheckListBox::SetHeaderBackgroundColor(TColor Value) {
    if (FHeaderBackgroundColor == Value) return;
    FHeaderBackgroundColor = Value;
    Invalidate();
}

void TCheckListBox::InvalidateRow(Integer Index) {
    if (!HandleAllocated()) return;
    TRect r;
    // A failed LB_GETITEMRECT answers LB_ERR, which is negative, and then r holds nothing to
    // invalidate. The background is not erased first, as DrawItem fills the row itself.
    if (SendMessage(FHandle, LB_GETITEMRECT, WPARAM(Index), reinterpret_cast<LPARAM>(&r)) > 0)
        InvalidateRect(FHandle, &r, FALSE);
}

// ---- the user's toggle

void TCheckListBox::ClickCheck() {
    if (OnClickCheck) OnClickCheck(this);
}

void TCheckListBox::ToggleClickCheck(Integer Index) {
    // The range test comes first because GetItemEnabled and GetHeader throw on a bad index, and
    // KeyPress passes on whatever GetItemIndex gives, also when no row is chosen.
    if (Index < 0 || Index >= GetCount() || !GetItemEnabled(Index) || GetHeader(Index)) return;
    // With FAllowGrayed the round is unchecked, grayed, checked, unchecked; without it, unchecked,
    // checked, unchecked. A row the program grayed goes to checked either way.
    switch (GetState(Index)) {
    case cbUnchecked:
        SetState(Index, FAllowGrayed ? cbGrayed : cbChecked);
        break;
    case cbChecked:
        SetState(Index, cbUnchecked);
        break;
    case cbGrayed:
        SetState(Index, cbChecked);
        break;
    }
    // Last, so that the handler reads the new state and nothing here touches the control after the
    // handler ran.
    ClickCheck();
}

void TCheckListBox::KeyPress(Char& Key) {
    if (Key != u' ') {
        TCustomListBox::KeyPress(Key);
        return;
    }
    TControlGuard alive(this);
    // Calls TWinControl directly, passing over the list box's own key handling for a space. The
    // handler may free the control or change Key, so both are tested before the toggle.
    TWinControl::KeyPress(Key); // OnKeyPress sees the space first
    if (!alive || Key != u' ') return;
    Key = 0;
    ToggleClickCheck(GetItemIndex());
}

void TCheckListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TCustomListBox::MouseDown(Button, Shift, X, Y);
    if (!alive || Button != mbLeft) return;
    const Integer i = ItemAtPos({X, Y}, true);
    if (i < 0) return;
    // the box and the margin around it take the click
    if (BoxArea(ItemRect(i)).Contains({X, Y})) ToggleClickCheck(i);
}

// ---- drawing

void TCheckListBox::CreateParams(TCreateParams& Params) {
    // The inherited call sets the style bits tested below. Without an owner-draw bit the system
    // would paint the rows itself and DrawItem would not run.
    TCustomListBox::CreateParams(Params);
    // a standard list is drawn here all the same
    if (!(Params.Style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) Params.Style |= LBS_OWNERDRAWFIXED;
}

void TCheckListBox::CreateWnd() {
    TCustomListBox::CreateWnd();
    ApplyStandardHeight();
}

void TCheckListBox::ApplyStandardHeight() {
    if (!HandleAllocated() || GetStyle() != lbStandard) return;
    TCanvas* c = GetCanvas();
    HDC dc = GetDC(FHandle);
    // The canvas borrows the window's DC just to measure, and must let go of it before ReleaseDC
    // gives it back.
    c->SetHandle(dc);
    c->SetFont(GetFont());
    // A text height of 13 gives max(13, 15) = 15, which leaves a pixel above and below the box; a
    // text height of 20 gives 20.
    const Integer h = std::max(c->TextHeight(u"Wg"), BoxSize + 2);
    c->SetHandle(nullptr);
    ReleaseDC(FHandle, dc);
    SendMessage(FHandle, LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(h), 0));
}

void TCheckListBox::CMFontChanged(TMessage& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive) ApplyStandardHeight();
}

TRect TCheckListBox::CheckRect(const TRect& ItemRect) {
    // Centred in the row: a row from 40 to 57 has (17 - 13) / 2 = 2 pixels above the box, so the
    // box runs from 42 to 55.
    const Integer top = ItemRect.Top + (ItemRect.Height() - BoxSize) / 2;
    const Integer left =
        UseRightToLeftAlignment() ? ItemRect.Right - BoxMargin - BoxSize : ItemRect.Left + BoxMargin;
    return TRect{left, top, left + BoxSize, top + BoxSize};
}

TRect TCheckListBox::BoxArea(const TRect& ItemRect) {
    // For a row from 0 to 200 the area is 0 to 17, or 183 to 200 when aligned right to left.
    // MouseDown and DrawItem share it, so the part that takes clicks is the part painted as the
    // box's.
    const TRect box = CheckRect(ItemRect);
    if (UseRightToLeftAlignment())
        return TRect{box.Left - BoxMargin, ItemRect.Top, ItemRect.Right, ItemRect.Bottom};
    return TRect{ItemRect.Left, ItemRect.Top, box.Right + BoxMargin, ItemRect.Bottom};
}

void TCheckListBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
    TCanvas* c = GetCanvas();
    TCustomStyleServices* styles = StyleServices();
    // An empty owner-drawn list can be asked to draw item -1 for its focus. The row getters throw
    // on such an index, so they are called for valid rows only.
    const bool valid = Index >= 0 && Index < GetCount();
    const bool header = valid && GetHeader(Index);
    const bool enabled = GetEnabled() && (!valid || GetItemEnabled(Index));
    if (header) {
        // a header row spans the whole width, on its own colours
        c->GetBrush()->SetColor(styles->GetSystemColor(FHeaderBackgroundColor));
        c->GetFont()->SetColor(styles->GetSystemColor(FHeaderColor));
        c->FillRect(Rect);
        const String text = GetItems()->Get(Index);
        const Integer y = Rect.Top + std::max(0, (Rect.Height() - c->TextHeight(text)) / 2);
        c->TextRect(Rect, Rect.Left + BoxMargin, y, text);
        return;
    }
    const TRect box = CheckRect(Rect);
    const bool rtl = UseRightToLeftAlignment();
    // the box stands on the list's colour, the text on the row's
    const TRect boxArea = BoxArea(Rect);
    // The row's brush is put back after the box area is filled, because the inherited DrawItem
    // paints the text part with it.
    const TColor rowBrush = c->GetBrush()->GetColor();
    c->GetBrush()->SetColor(styles->GetSystemColor(GetColor()));
    c->FillRect(boxArea);
    c->GetBrush()->SetColor(rowBrush);
    if (valid) {
        const TCheckBoxState state = GetState(Index);
        HDC dc = c->GetHandle();
        if (CurrentLook() != TControlLook::Classic) {
            Integer base = state == cbUnchecked ? tbCheckBoxUncheckedNormal
                           : state == cbChecked ? tbCheckBoxCheckedNormal
                                                : tbCheckBoxMixedNormal;
            if (!enabled) base += 3; // normal, hot, pressed, disabled follow each other
            styles->DrawElement(dc, styles->GetElementDetails(TThemedButton(base)), box);
        } else {
            UINT flags = state == cbGrayed    ? DFCS_BUTTON3STATE | DFCS_CHECKED
                         : state == cbChecked ? DFCS_BUTTONCHECK | DFCS_CHECKED
                                              : DFCS_BUTTONCHECK;
            if (!enabled) flags |= DFCS_INACTIVE;
            TRect r = box;
            DrawFrameControl(dc, r, DFC_BUTTON, flags);
        }
    }
    // The text gets what the box area leaves: 17 to 200 in a row 200 wide, or 0 to 183 from right
    // to left.
    const TRect text = rtl ? TRect{Rect.Left, Rect.Top, boxArea.Left, Rect.Bottom}
                           : TRect{boxArea.Right, Rect.Top, Rect.Right, Rect.Bottom};
    if (!enabled) c->GetFont()->SetColor(styles->GetSystemColor(clGrayText));
    TCustomListBox::DrawItem(Index, text, State);
}

VELMORA_INITIALIZATION(checklistbox, 400) {
    RegisterClasses({TCheckListBox::StaticClass()});
}

} // namespace velmora
