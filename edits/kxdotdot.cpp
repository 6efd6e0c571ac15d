/*
 * Implements the masked edit that carries a button at one side and opens a dialog from it. The
 * combo owns two nested children: a small host window inside the edit and, within that, the button
 * that paints itself and turns presses into opening or closing. Mouse presses, button clicks and
 * keys all end in DropDown or CloseUp; DropDown runs the OnCustomDlg handler and returns only when
 * that does. Layout flows from UpdateButtonPosition, which places host and button, into
 * SetEditRect, which keeps the text clear of them. SkipUpdate, shared by host and button, silences
 * both while the parent repaints what shows through.
 */
#include "edits/kxdotdot.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/windows/screen.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/forms.h"
#include "platform/controls/stylehooks.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/windows/caret.h"
#include "platform/windows/focus.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

namespace {

Integer ScrollBarWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// Control's rectangle R (in its parent's client coordinates) in the
// coordinates of Combo's parent.
TRect InComboParent(TkxDBCustomCombo* Combo, const TRect& R) {
    // Only the corner is mapped; the size is carried over, since the two coordinate systems differ
    // by an offset alone.
    const TPoint tl = Combo->ClientToParent(R.TopLeft());
    return Rect(tl.X, tl.Y, tl.X + R.Width(), tl.Y + R.Height());
}

// The combo's small drop-down arrow for flat and transparent buttons: a
// black triangle on the glyph's olive background.
void DrawDropDownGlyph(TBitmap* Bitmap, Integer Scale) {
    // Scale is a percentage and the division truncates: 100 gives 7 by 4, 150 gives 10 by 6.
    const Integer w = 7 * Scale / 100, h = 4 * Scale / 100;
    // A small scale would truncate to nothing (10 gives 0 by 0), so each side is kept at one pixel
    // or more.
    Bitmap->SetSize(std::max(w, 1), std::max(h, 1));
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()));
    c->GetBrush()->SetColor(clBlack);
    // Each row loses a pixel at both ends, so a 7 by 4 glyph has rows 7, 5, 3 and 1 pixels wide, a
    // triangle pointing down.
    for (Integer row = 0; row < Bitmap->GetHeight(); ++row)
        c->FillRect(Rect(row, row, Bitmap->GetWidth() - row, row + 1));
}

} // namespace

// ---- host

VELMORA_MESSAGES(TBtnWinControl) {
    m.On(WM_ERASEBKGND, &TBtnWinControl::WMEraseBkgnd);
    m.On(CM_MOUSEENTER, &TBtnWinControl::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TBtnWinControl::CMMouseLeave);
}

TBtnWinControl::TBtnWinControl(TComponent* AOwner) : TWinControl(AOwner) {
    // The combo creates its host in the body of its own constructor, when the object already
    // counts as a TkxDBCustomCombo, so the cast succeeds. With another owner EditControl is null
    // and the handlers below must test it.
    EditControl = dynamic_cast<TkxDBCustomCombo*>(AOwner);
}

void TBtnWinControl::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    TkxDBCustomCombo* combo = EditControl;
    // A result of 1 tells Windows that the background is done, so nothing is filled in behind a
    // styled or wholly theme-drawn combo.
    if (!combo || kxIsCustomStyle(combo) || combo->IsVistaComboNonEditable()) {
        Message.Result = 1;
        return;
    }
    // Reached while the parent's Update below is running; going on would start another round of
    // parent painting.
    if (combo->SkipUpdate) return;
    // An opaque combo outside a grid paint gets the ordinary fill. What remains below is the
    // transparent or in-grid case, where a fill would cover what should show through.
    if (!IsInGridPaint(combo) && !combo->isTransparentEffective()) {
        VELMORA_INHERITED_MESSAGE(Message);
        return;
    }
    TkxButtonEffects* effects = combo->GetButtonEffects();
    // While the button is held down, the parent has to redraw the area under it at once. Update
    // paints synchronously, so SkipUpdate needs to be set just around that call to keep host and
    // button from painting into it.
    if (!IsInGridPaint(combo) && (effects->GetFlat() || effects->GetTransparent()) &&
        combo->GetButton()->GetDragging() && combo->GetParent()) {
        TRect r = InComboParent(combo, GetBoundsRect());
        InvalidateRect(combo->GetParent()->GetHandle(), &r, false);
        combo->SkipUpdate = true;
        combo->GetParent()->Update();
        combo->SkipUpdate = false;
    }
    Message.Result = 1;
}

void TBtnWinControl::CMMouseEnter(TMessage& Message) { VELMORA_INHERITED_MESSAGE(Message); }

void TBtnWinControl::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    TkxDBCustomCombo* combo = EditControl;
    // A flat button loses its edge when the mouse leaves an unfocused combo. On a transparent
    // combo the old edge lies over the parent's picture, so the parent's area has to be
    // invalidated too, not just the host.
    if (combo && combo->GetButtonEffects()->GetFlat() && !combo->Focused() && combo->isTransparentEffective()) {
        if (kxIsTransparentParent(this)) {
            kxInvalidateTransparentArea(this, false, false);
        } else if (combo->GetParent()) {
            TRect r = InComboParent(combo, GetBoundsRect());
            if (combo->GetBorderStyle() == bsSingle) r = Rect(r.Left + 2, r.Top + 2, r.Right + 2, r.Bottom + 2);
            InvalidateRect(combo->GetParent()->GetHandle(), &r, true);
        }
    }
    Invalidate();
}

// ---- button

TkxComboDlgButton::TkxComboDlgButton(TComponent* AOwner) : TkxComboButton(AOwner) {}

// Looked up from the owner on each call; null when the owner is no such combo, which callers have
// to test.
TkxDBCustomCombo* TkxComboDlgButton::Combo() const { return dynamic_cast<TkxDBCustomCombo*>(GetOwner()); }

Boolean TkxComboDlgButton::IsVistaComboNonEditable() {
    TkxDBCustomCombo* c = Combo();
    return c && c->IsVistaComboNonEditable();
}

Boolean TkxComboDlgButton::ParentDroppedDown() {
    TkxDBCustomCombo* c = Combo();
    return c && c->IsDroppedDown();
}

Boolean TkxComboDlgButton::ParentMouseInControl() {
    TkxDBCustomCombo* c = Combo();
    return c && c->GetMouseInControl();
}

// True only for an editable combo with themes on under Vista or later, and not when its frame is
// both enabled and transparent.
Boolean TkxComboDlgButton::IsVistaTransparentButton() {
    TkxDBCustomCombo* c = Combo();
    if (!c || !kxUseThemes(this) || !IsVista() || c->IsVistaComboNonEditable()) return false;
    return !(c->GetFrame()->GetEnabled() && c->GetFrame()->GetTransparent());
}

void TkxComboDlgButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxDBCustomCombo* c = Combo();
    // In click mode nothing opens here: the base class handles the press and the button's OnClick
    // leads to ButtonClick. Other mouse buttons take this path in either mode.
    if (!c || c->ClickMode() || Button != mbLeft) {
        TControlGuard alive(this);
        TkxComboButton::MouseDown(Button, Shift, X, Y);
        if (alive && c) c->InvalidateTransparentButton();
        return;
    }
    // Press mode: the drop-down toggles on the press itself.
    TControlGuard alive(this);
    // Taken before the focus change and the base call, as either may run handlers that open or
    // close the drop-down.
    const Boolean wasDown = c->IsDroppedDown();
    // An open combo without focus must get it back before it is closed; if focus is refused, the
    // press is dropped.
    if (wasDown && !c->Focused()) {
        if (c->CanFocus()) c->SetFocus();
        if (!alive || !c->Focused()) return;
    }
    TkxComboButton::MouseDown(Button, Shift, X, Y);
    // The guard watches the button but covers the combo as well, because the combo's destructor
    // deletes its button.
    if (!alive) return;
    if (!kxIsTransparentParent(c)) Repaint();
    // If the base call already opened the drop-down, toggling now would close it again within the
    // same press.
    if (!wasDown && c->IsDroppedDown()) return;
    if (c->IsDroppedDown())
        c->CloseUp(true);
    else
        c->DropDown();
}

void TkxComboDlgButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    TkxComboButton::MouseUp(Button, Shift, X, Y);
    if (alive && Combo()) Combo()->InvalidateTransparentButton();
}

void TkxComboDlgButton::Paint() {
    TkxDBCustomCombo* c = Combo();
    if (!c) {
        TkxComboButton::Paint();
        return;
    }
    if (c->SkipUpdate) return;
    // Painting a copy of the control for a grid row leaves the button out when FVisibleInGridRows
    // is set, except in the designer.
    if (c->GetControlState().Contains(csPaintCopy) && !GetComponentState().Contains(csDesigning) && IsInGrid(c) &&
        FVisibleInGridRows)
        return;
    TRect r = GetClientRect();
    Boolean defaultPaint = true;
    c->FMouseInButtonControl = FMouseInControl;
    TkxButtonEffects* effects = c->GetButtonEffects();
    const Boolean inGrid = kxIsClass(c->GetParent(), u"TkxDBGrid");
    const Boolean themes = kxUseThemes(c);
    TCanvas* canvas = GetCanvas();
    const Boolean noGlyph = !GetGlyph() || GetGlyph()->GetEmpty();
    // The combo draws the button itself only without themes, and not for a transparent down arrow.
    // A button with its own glyph is left to the base class until it is hovered, focused or in a
    // grid. DrawButton clears defaultPaint when it has drawn, so the base class paints in the
    // remaining cases.
    if ((noGlyph || FMouseInControl || c->Focused() || inGrid) &&
        (!effects->GetTransparent() || c->GetButtonStyle() != cbsDownArrow) && !themes) {
        if (!GetEnabled()) FState = bsDisabled;
        c->DrawButton(canvas, r, FState, GetControlState(), defaultPaint);
    }
    if (defaultPaint) {
        FEllipsis = c->GetButtonStyle() == cbsEllipsis;
        TkxComboButton::Paint();
    }
    // A flat button shows its edge only while hovered, focused or in a grid; others have it at all
    // times. With themes on no edge is added here.
    if ((FMouseInControl || !effects->GetFlat() || c->Focused() || inGrid) && !themes) {
        TRect edge = r;
        DrawEdge(canvas->GetHandle(), edge, FState == bsDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
}

void TkxComboButtonEffects::Refresh() {
    if (auto* combo = dynamic_cast<TkxDBCustomCombo*>(Control)) combo->UpdateButtonGlyph();
}

// ---- combo

VELMORA_MESSAGES(TkxDBCustomCombo) {
    m.On(WM_PAINT, &TkxDBCustomCombo::WMPaint);
    m.On(WM_SIZE, &TkxDBCustomCombo::WMSize);
    m.On(WM_SETFOCUS, &TkxDBCustomCombo::WMSetFocus);
    m.On(WM_LBUTTONDOWN, &TkxDBCustomCombo::WMLButtonDown);
    m.On(WM_LBUTTONDBLCLK, &TkxDBCustomCombo::WMLButtonDblClk);
    m.On(WM_LBUTTONUP, &TkxDBCustomCombo::WMLButtonUp);
    m.On(CM_ENTER, &TkxDBCustomCombo::CMEnter);
    m.On(CM_EXIT, &TkxDBCustomCombo::CMExit);
    m.On(CM_ENABLEDCHANGED, &TkxDBCustomCombo::CMEnabledChanged);
}

TkxDBCustomCombo::TkxDBCustomCombo(TComponent* AOwner) : TkxDBCustomEdit(AOwner) {
    FBtnControl = new TBtnWinControl(this);
    FBtnControl->SetControlStyle(FBtnControl->GetControlStyle() + TControlStyle{csReplicatable});
    // The host starts 4 pixels wider than the button: a 17 pixel scroll bar gives a host of 21 and
    // a button of 17. UpdateButtonPosition later gives both the same width.
    FBtnControl->SetWidth(std::max(ScrollBarWidth() + 4, 17));
    FBtnControl->SetHeight(17);
    FBtnControl->SetVisible(true);
    FBtnControl->SetParent(this);
    FButton = new TkxComboDlgButton(this);
    FButton->SetControlStyle(FButton->GetControlStyle() + TControlStyle{csReplicatable});
    FButton->SetBounds(0, 0, FBtnControl->GetWidth(), FBtnControl->GetHeight());
    FButton->SetWidth(std::max(ScrollBarWidth(), 15));
    FButton->SetParent(FBtnControl);
    FButton->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
    // Comes last because the effects object is handed the finished button.
    FButtonEffects = std::make_unique<TkxComboButtonEffects>(this, FButton);
}

TkxDBCustomCombo::~TkxDBCustomCombo() {
    // The effects object refers to the button, so it goes first; Notification then finds
    // FButtonEffects null and leaves it alone.
    FButtonEffects.reset();
    delete FButton; // nil when the host freed it with its children
    FButton = nullptr;
}

void TkxDBCustomCombo::Notification(TComponent* AComponent, TOperation Operation) {
    TkxDBCustomEdit::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Either child can be freed before the combo is. Clearing the pointers here is what makes the
    // null tests in the layout and paint code work, and the effects' copy has to go too.
    if (AComponent == FButton) {
        FButton = nullptr;
        if (FButtonEffects) FButtonEffects->Button = nullptr;
    }
    if (AComponent == FBtnControl) FBtnControl = nullptr;
}

// Only a closed csDropDownList refuses typing; the same style counts as editable while it is
// dropped down.
Boolean TkxDBCustomCombo::Editable() { return !(FStyle == csDropDownList && !IsDroppedDown()); }

Boolean TkxDBCustomCombo::IsVistaComboNonEditable() {
    // A flat button rules out the Vista look of a non-editable combo. FButtonEffects is still null
    // during part of construction, hence the test.
    if (FButtonEffects && FButtonEffects->GetFlat()) return false;
    return TkxDBCustomEdit::IsVistaComboNonEditable();
}

// Only marks the text modified on acceptance. FDroppedDown is left as it is, because DropDown
// clears it when the handler returns.
void TkxDBCustomCombo::CloseUp(Boolean Accept) {
    if (Accept) SetModified(true);
}

void TkxDBCustomCombo::DropDown() {
    if (!OnCustomDlg) return;
    FDroppedDown = true;
    Invalidate();
    TControlGuard alive(this);
    // Shared by the normal and the failing way out. The handler may have destroyed the combo, in
    // which case no member may be touched.
    auto cleanUp = [&] {
        if (!alive) return;
        if (!Editable() && HandleAllocated()) HideCaret(GetHandle());
        Invalidate();
        FDroppedDown = false;
    };
    // Without the catch an exception from the handler would leave FDroppedDown set for good. The
    // state is restored first and the exception then passed on.
    try {
        if (FAutoEnableEdit && GetDataSource() && GetDataSource()->GetDataSet()) EnableEdit();
        OnCustomDlg(this);
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

Boolean TkxDBCustomCombo::GetShowButton() { return FBtnControl && FBtnControl->GetVisible(); }

void TkxDBCustomCombo::SetShowButton(Boolean Value) {
    if (!FBtnControl || GetShowButton() == Value) return;
    FBtnControl->SetVisible(Value);
    // During loading the edit rectangle is left alone, as Loaded lays everything out through
    // UpdateButtonPosition.
    if (!GetComponentState().Contains(csLoading) &&
        !(GetOwner() && GetOwner()->GetComponentState().Contains(csLoading)))
        SetEditRect();
    Invalidate();
}

void TkxDBCustomCombo::SetStyle(TkxDBLookupComboStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

void TkxDBCustomCombo::SetButtonStyle(TkxComboButtonStyle Value) {
    if (FButtonStyle == Value) return;
    FButtonStyle = Value;
    UpdateButtonGlyph();
    if (FButton) FButton->Invalidate();
}

TBitmap* TkxDBCustomCombo::GetButtonGlyph() const { return FButton->GetGlyph(); }

void TkxDBCustomCombo::SetButtonGlyph(TBitmap* Value) {
    FButton->SetGlyph(Value);
    Invalidate();
}

void TkxDBCustomCombo::SetButtonWidth(Integer Value) {
    if (FButtonWidth == Value) return;
    FButtonWidth = Value;
    // Zero means the automatic width, that of a scroll bar but at least 15. UpdateButtonPosition
    // then sets the width adjusted for the screen's resolution.
    FButton->SetWidth(Value != 0 ? Value : std::max(ScrollBarWidth(), 15));
    UpdateButtonPosition();
}

void TkxDBCustomCombo::SetLimitEditRect(Boolean Value) {
    if (FLimitEditRect == Value) return;
    FLimitEditRect = Value;
    // The setting takes effect through ES_MULTILINE in CreateParams, a style that an existing edit
    // window can't change, so the window is created anew.
    if (HandleAllocated()) RecreateWnd();
}

void TkxDBCustomCombo::UpdateButtonGlyph() {
    // Only flat or transparent down-arrow buttons take the stock glyph; in other cases the present
    // glyph stays.
    if (!FButton || FButtonStyle != cbsDownArrow || !(FButtonEffects->GetFlat() || FButtonEffects->GetTransparent())) return;
    if (!BitmapResourceExists(u"KXDROPDOWN")) return;
    TBitmap glyph;
    LoadBitmapResource(&glyph, u"KXDROPDOWN");
    FButton->SetGlyph(&glyph);
}

void TkxDBCustomCombo::UpdateButtonPosition() {
    // Size messages may arrive before both children exist or after one has gone.
    if (!FBtnControl || !FButton) return;
    const Integer f = GetFrame()->IsFrameEffective() ? 2 : 0;
    const Integer w = FButtonWidth != 0 ? kxAdjustPixels(FButtonWidth, 96)
                                        : std::max(ScrollBarWidth(), kxAdjustPixels(15, 96));
    // Positions are in client coordinates. A sunken border takes 2 pixels from each side, hence
    // the 4: with width 121, button 17 and no frame, the host starts at 100. Without the sunken
    // border but with a frame (f is 2), it starts at 102 and is 4 shorter than the client area.
    const Boolean sunken = NewStyleControls && GetBorderStyle() != bsNone && GetCtl3D();
    const Integer ch = GetClientHeight();
    if (!UseRightToLeftAlignment()) {
        if (sunken)
            FBtnControl->SetBounds(GetWidth() - w - 4, f, w, ch - f);
        else
            FBtnControl->SetBounds(GetWidth() - w - f, f, w, ch - 2 * f);
    } else {
        if (sunken)
            FBtnControl->SetBounds(0, f, w, ch - f);
        else
            FBtnControl->SetBounds(1, f, w, ch - 2 * f);
    }
    // Without a border the button starts one pixel above the host and is one taller, so its top
    // row is clipped away while its bottom still meets the host's.
    if (GetBorderStyle() == bsNone)
        FButton->SetBounds(0, -1, w, FBtnControl->GetHeight() + 1);
    else
        FButton->SetBounds(0, 0, w, FBtnControl->GetHeight());
    // Must follow the moves above, since CalcEditRect reads the host's new left edge.
    SetEditRect();
    if (Screen->GetPixelsPerInch() > 96 && GetBorderStyle() == bsNone && GetAutoSize() &&
        !kxIsClass(GetParent(), u"TCustomGrid"))
        GetFrame()->AdjustHeight();
}

void TkxDBCustomCombo::SetEditRect() {
    if (!HandleAllocated() || !FBtnControl) return;
    TRect loc = CalcEditRect();
    // Windows honours EM_SETRECTNP only in multi-line edits; the message does not redraw the text.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

// With the button shown, text ends 2 pixels before the host: a host at 100 gives a right edge of
// 98. An effective frame adjusts the rectangle itself; otherwise the left and top margins depend
// on the border.
TRect TkxDBCustomCombo::CalcEditRect() {
    TRect loc;
    loc.Bottom = GetClientHeight() + 1;
    if (UseRightToLeftAlignment())
        loc.Right = GetClientWidth();
    else if (GetShowButton())
        loc.Right = FBtnControl->GetLeft() - 2;
    else
        loc.Right = GetClientWidth() - 2;
    if (GetFrame()->IsFrameEffective()) {
        GetFrame()->GetEditRectForFrame(loc);
    } else if (GetBorderStyle() == bsNone) {
        loc.Left = loc.Top = IsInkxObjectView(this) ? 1 : 2;
    } else {
        loc.Left = loc.Top = 0;
    }
    return loc;
}

void TkxDBCustomCombo::CreateParams(TCreateParams& Params) {
    TkxDBCustomEdit::CreateParams(Params);
    // The edit may become multi-line below merely to accept a text rectangle, so Enter and
    // vertical scrolling are taken out to keep it behaving as one line.
    Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    // Keeps the edit from painting over the button's host; a custom style takes this off again
    // below.
    Params.Style |= WS_CLIPCHILDREN;
    if (UseRightToLeftAlignment() || FLimitEditRect) Params.Style |= ES_MULTILINE;
    if (kxIsCustomStyle(this)) Params.Style &= ~WS_CLIPCHILDREN;
}

void TkxDBCustomCombo::Loaded() {
    if (FButtonWidth == 0) FButton->SetWidth(std::max(ScrollBarWidth(), 15));
    UpdateButtonPosition();
    TkxDBCustomEdit::Loaded();
}

void TkxDBCustomCombo::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
    TkxDBCustomEdit::ChangeScale(M, D, IsDpiChange);
    if (GetParent() || GetOwner()) UpdateButtonPosition();
}

Integer TkxDBCustomCombo::GetIconIndent() { return FBtnControl ? FBtnControl->GetWidth() : 0; }
Integer TkxDBCustomCombo::GetIconLeft() { return FBtnControl ? FBtnControl->GetLeft() - 1 : GetClientWidth() - 1; }

void TkxDBCustomCombo::HandleDropDownKeys(Word& Key, TShiftState Shift) {
    // The handler goes first and may change or zero Key, which decides what the switch sees.
    if (OnHandleDropDownKeys) OnHandleDropDownKeys(this, Key, Shift);
    const Boolean alt = Shift.Contains(ssAlt);
    switch (Key) {
    case VK_F4:
        // Alt+F4 is passed on untouched so that it can still close the window; the arrows below
        // are the reverse and need Alt.
        if (alt) return;
        if (IsDroppedDown())
            CloseUp(true);
        else
            DropDown();
        Key = 0;
        break;
    case VK_UP:
    case VK_DOWN:
        if (!alt) return;
        if (IsDroppedDown())
            CloseUp(true);
        else
            DropDown();
        Key = 0;
        break;
    case VK_RETURN:
    case VK_ESCAPE:
        if (IsDroppedDown() && !alt) {
            // Read before Key is zeroed: Enter accepts, Escape does not. Zeroing keeps the key
            // from also reaching the edit or the form; with nothing dropped down both keys pass
            // through.
            const Boolean accept = Key == VK_RETURN;
            Key = 0;
            CloseUp(accept);
        }
        break;
    default:
        break;
    }
}

void TkxDBCustomCombo::KeyDown(Word& Key, TShiftState Shift) {
    // Shift may lack Alt, so the keyboard state is asked as well; a negative result means that the
    // key is down.
    if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
    TControlGuard alive(this);
    HandleDropDownKeys(Key, Shift);
    if (!alive) return;
    TkxDBCustomEdit::KeyDown(Key, Shift);
    if (!alive) return;
    // Swallows keys that would type into a closed csDropDownList; other keys still work.
    if (Key < 0x100 && kxIsValidChar(Char(Key)) && !Editable()) Key = 0;
}

void TkxDBCustomCombo::KeyPress(Char& Key) {
    // With an edit mask the tab character must not reach the mask as input.
    if (Key == Char(VK_TAB) && !GetEditMask().empty()) {
        Key = 0;
        return;
    }
    TkxDBCustomEdit::KeyPress(Key);
}

void TkxDBCustomCombo::ButtonClick(TObject*) {
    if (!PatchOn(2)) return;
    if (IsDroppedDown()) {
        CloseUp(true);
        return;
    }
    TControlGuard alive(this);
    const Boolean nonEditable = IsVistaComboNonEditable();
    if (CanFocus() && !nonEditable) SetFocus();
    if (!alive) return;
    // The dialog opens only if focus really arrived, so a control that refuses to give it up also
    // keeps the dialog shut. A non-editable Vista combo opens without focus.
    Boolean open = Focused() || nonEditable;
    if (!open) {
        TCustomForm* form = GetParentForm(this, false);
        // In an MDI child the combo may be the form's active control without holding the window
        // focus; that counts too.
        if (form && form->GetFormStyle() == fsMDIChild && form->GetActiveControl() == this) open = true;
    }
    if (open) DropDown();
}

void TkxDBCustomCombo::InvalidateTransparentButton() {
    if (!FButton || !FBtnControl) return;
    // The parent's area is redrawn first, then the button on top of it; the reverse order would
    // wipe the button out.
    if ((FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()) && GetParent() &&
        GetParent()->HandleAllocated()) {
        TRect r = InComboParent(this, FBtnControl->GetBoundsRect());
        InvalidateRect(GetParent()->GetHandle(), &r, false);
        if (!kxIsTransparentParent(this)) GetParent()->Update();
    }
    FButton->Invalidate();
}

void TkxDBCustomCombo::DrawButton(TCanvas* Canvas, const TRect& R, TButtonState State, TControlState ControlState,
                                  Boolean& DefaultPaint) {
    // DefaultPaint stays as the caller set it, so the button's Paint goes on to the base class for
    // cbsCustom.
    if (FButtonStyle == cbsCustom) return;
    DefaultPaint = false;
    if (FButtonStyle == cbsDownArrow) {
        kxDrawDropDownArrow(Canvas, R, State, GetEnabled(), ControlState);
    } else {
        const Boolean noEdge = FButtonEffects->GetFlat() && !FButton->GetMouseInControl() && !Focused();
        kxDrawEllipsis(Canvas, R, State, GetEnabled(), noEdge, FButtonEffects->GetTransparent(), ControlState);
    }
}

// Stands in for the inherited press handling when the text can't be edited by mouse. It returns
// true on each path, even where focus was refused and nothing opened.
Boolean TkxDBCustomCombo::ToggleFromPress(TWMMouse& Message) {
    TControlGuard alive(this);
    if (!kxIsClass(GetParent(), u"TkxCustomDBGrid") && !IsVistaComboNonEditable()) {
        if (CanFocus()) SetFocus();
        if (!alive) return true;
        // Focus was refused and nothing is open: the press is still reported through MouseDown,
        // but no dialog appears.
        if (!Focused() && !IsDroppedDown()) {
            MouseDown(mbLeft, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
            return true;
        }
    }
    if (IsDroppedDown())
        CloseUp(true);
    else
        DropDown();
    if (!alive) return true;
    // The inherited handler is bypassed, so the click flag it would set is set here; without it
    // the release would raise no click.
    if (GetControlStyle().Contains(csClickEvents)) FControlState.Include(csClicked);
    MouseDown(mbLeft, KeysToShiftState(Word(Message.Keys())), Message.XPos(), Message.YPos());
    return true;
}

void TkxDBCustomCombo::WMLButtonDown(TWMLButtonDown& Message) {
    if (!MouseEditable()) {
        ToggleFromPress(Message);
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomCombo::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    // The second press of a quick pair arrives as a double-click and has to toggle like the first.
    if (!MouseEditable()) {
        ToggleFromPress(Message);
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomCombo::WMLButtonUp(TWMLButtonUp& Message) {
    if (!MouseEditable()) ReleaseCapture();
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxDBCustomCombo::WMPaint(TWMPaint& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !FButton) return;
    // The edit has just painted itself, so the button is drawn again after it, and at once except
    // in an object view.
    FButton->Invalidate();
    if (!IsInkxObjectView(this)) FButton->Update();
}

void TkxDBCustomCombo::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    UpdateButtonPosition();
}

void TkxDBCustomCombo::WMSetFocus(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TkxDBCustomCombo::CMEnter(TCMEnter& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // Paint gives a flat button its edge by focus, so entering and leaving both have to redraw it.
    if (FButton && FButtonEffects->GetFlat()) {
        UpdateButtonPosition();
        FButton->Invalidate();
    }
}

void TkxDBCustomCombo::CMExit(TCMExit& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FButtonEffects && FButtonEffects->GetFlat() && FButton) FButton->Invalidate();
}

void TkxDBCustomCombo::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The button's own enabled state is what Paint tests to choose the disabled look.
    if (FButton) FButton->SetEnabled(GetEnabled());
}

// Nothing is published at this level; a descendant picks what it shows, as TkxDBComboDlg does
// next.
VELMORA_PUBLISHED(TkxDBCustomCombo) {}

VELMORA_PUBLISHED(TkxDBComboDlg) {
    using Self = TkxDBComboDlg;
    PublishEditMembers(r);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"DataField", &Self::GetDataField, &Self::SetDataField);
    r.Property(u"AutoFillDate", &Self::GetAutoFillDate, &Self::SetAutoFillDate).Default(true);
    r.Property(u"UnboundDataType", &Self::GetUnboundDataType, &Self::SetUnboundDataType).Default(kxDefault);
    r.Property(u"UnboundAlignment", &Self::GetUnboundAlignment, &Self::SetUnboundAlignment).Default(taLeftJustify);
    r.Property(u"EditAlignment", &Self::GetEditAlignment, &Self::SetEditAlignment).Default(eaLeftAlignEditing);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"Picture", &Self::GetPicture, &Self::SetPicture).Stored(&Self::StorePictureProperty);
    r.Property(u"WordWrap", &Self::GetWordWrap, &Self::SetWordWrap).Default(false);
    r.Property(u"UsePictureMask", &Self::GetUsePictureMask, &Self::SetUsePictureMask).Default(true);
    r.Event(u"OnCheckValue", &Self::OnCheckValue);
    r.Event(u"OnCustomDlg", &Self::OnCustomDlg);
    r.Property(u"AutoEnableEdit", &Self::GetAutoEnableEdit, &Self::SetAutoEnableEdit).Default(true);
    r.Property(u"ShowButton", &Self::GetShowButton, &Self::SetShowButton);
    r.Property(u"Style", &Self::GetStyle, &Self::SetStyle);
    r.Property(u"ButtonStyle", &Self::GetButtonStyle, &Self::SetButtonStyle).Default(cbsEllipsis);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"ButtonWidth", &Self::GetButtonWidth, &Self::SetButtonWidth).Default(0);
    r.Property(u"ButtonGlyph", &Self::GetButtonGlyph, &Self::SetButtonGlyph).Stored(&Self::IsButtonGlyphStored);
    r.Property(u"LimitEditRect", &Self::GetLimitEditRect, &Self::SetLimitEditRect).Default(false);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
}

VELMORA_INITIALIZATION(kxdotdot, 1110) {
    // A bitmap already registered under this name is kept; otherwise the arrow drawn above serves
    // UpdateButtonGlyph.
    if (!BitmapResourceExists(u"KXDROPDOWN")) RegisterBitmapResource(u"KXDROPDOWN", DrawDropDownGlyph);
    RegisterClasses({TkxDBComboDlg::StaticClass()});
    TCustomStyleEngine::RegisterStyleHook(TkxDBComboDlg::StaticClass(), TkxEditStyleHook::StaticClass());
}

VELMORA_FINALIZATION(kxdotdot) {
    TCustomStyleEngine::UnRegisterStyleHook(TkxDBComboDlg::StaticClass(), TkxEditStyleHook::StaticClass());
}

} // namespace velmora
