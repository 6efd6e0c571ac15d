// The lookup combo's window styles, edit rectangle, button host placement
// and the button's face.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxframe.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/controltypes.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/resources.h"
#include "platform/windows/messages.h"
#include "platform/windows/screen.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace velmora {

void TkxDBCustomLookupCombo::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    Params.Style |= WS_CLIPCHILDREN;
    if (FPreciseEditRegion || GetBorderStyle() == bsNone || IsVistaComboNonEditable()) Params.Style |= ES_MULTILINE;
    // The edit rectangle works only for multi-line edits.
    if (UseRightToLeftAlignment()) Params.Style |= ES_MULTILINE;
    if (isTransparentEffective() && FFrame->CreateTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
    if (kxIsCustomStyle(this)) Params.Style &= ~DWORD(WS_CLIPCHILDREN);
}

void TkxDBCustomLookupCombo::CreateWnd() {
    TCustomEdit::CreateWnd();
    UpdateButtonPosition();
    if (Screen->GetPixelsPerInch() > 96 && FButton) FButton->SetWidth(std::max(GetSystemMetrics(SM_CXVSCROLL), 15));
}

TRect TkxDBCustomLookupCombo::CalcEditRect() {
    TRect loc;
    loc.Bottom = GetClientHeight() + 1;
    if (UseRightToLeftAlignment()) loc.Right = GetClientWidth();
    else if (GetShowButton()) loc.Right = FBtnControl->GetLeft() - 2;
    else loc.Right = GetClientWidth() - 2;
    if (GetBorderStyle() == bsNone && dynamic_cast<TkxCustomDBGrid*>(GetParent())) {
        loc.Left = 2;
        loc.Top = 2;
    } else if (FFrame && FFrame->IsFrameEffective()) {
        FFrame->GetEditRectForFrame(loc);
    } else {
        const Integer edge = GetBorderStyle() == bsNone ? 1 : 0;
        loc.Left = edge;
        loc.Top = edge;
    }
    return loc;
}

void TkxDBCustomLookupCombo::SetEditRect() {
    if (!HandleAllocated() || !FBtnControl) return;
    TRect loc = CalcEditRect();
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TkxDBCustomLookupCombo::UpdateButtonPosition() {
    if (!FBtnControl || !FButton) return;
    if (kxIsDesigning(this) && FGrid) FGrid->SetBounds(0, GetHeight() + 1, 10, 10);
    const Integer c = FFrame && FFrame->IsFrameEffective() ? 2 : 0;
    const Integer w = FButton->GetWidth();
    const Integer ch = GetClientHeight();
    const Boolean sunken = NewStyleControls && GetBorderStyle() != bsNone && GetCtl3D();
    if (!UseRightToLeftAlignment()) {
        if (sunken) FBtnControl->SetBounds(GetWidth() - w - 4, c, w, ch - c);
        else FBtnControl->SetBounds(GetWidth() - w - c, c, w, ch - 2 * c);
    } else {
        if (sunken) FBtnControl->SetBounds(0, c, w, ch - c);
        else FBtnControl->SetBounds(1, c, w + c, ch - 2 * c);
    }
    if (GetBorderStyle() == bsNone) FButton->SetBounds(0, -1, FButton->GetWidth(), FBtnControl->GetHeight() + 1);
    else FButton->SetBounds(0, 0, FButton->GetWidth(), FBtnControl->GetHeight());
    SetEditRect();
}

void TkxDBCustomLookupCombo::WMSize(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    UpdateButtonPosition();
}

void TkxDBCustomLookupCombo::UpdateButtonGlyph() {
    if (!FButton || FButtonStyle != cbsDownArrow || !(FButtonEffects->GetFlat() || FButtonEffects->GetTransparent()))
        return;
    if (!BitmapResourceExists(u"KXDROPDOWN")) return;
    std::unique_ptr<TBitmap> glyph = LoadBitmapResource(u"KXDROPDOWN");
    if (glyph) FButton->SetGlyph(glyph.get());
}

void TkxDBCustomLookupCombo::DrawButton(TCanvas* Canvas, const TRect& Rect, TButtonState State,
                                        TControlState ControlState, Boolean& DefaultDraw) {
    if (FButtonStyle == cbsCustom) return;
    DefaultDraw = false;
    if (FButtonStyle == cbsDownArrow) {
        kxDrawDropDownArrow(Canvas, Rect, State, GetEnabled(), ControlState);
    } else {
        const Boolean flatIdle = FButtonEffects->GetFlat() && !(FButton && FButton->GetMouseInControl()) && !Focused();
        kxDrawEllipsis(Canvas, Rect, State, GetEnabled(), flatIdle, FButtonEffects->GetTransparent(), ControlState);
    }
}

TAlignment TkxDBCustomLookupCombo::GetEffectiveAlignment() {
    return FGrid && FGrid->FDisplayFld ? FGrid->FDisplayFld->GetAlignment() : taLeftJustify;
}

Boolean TkxDBCustomLookupCombo::isTransparentEffective() {
    return FFrame && FFrame->GetTransparent() && FFrame->IsFrameEffective() && !kxIsDesigning(this);
}

void TkxDBCustomLookupCombo::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FButton) FButton->SetEnabled(GetEnabled());
}

void TkxDBCustomLookupCombo::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (GetOwner() && !GetOwner()->GetComponentState().Contains(csLoading)) SetEditRect();
}

void TkxDBCustomLookupCombo::DrawFrame(TCanvas* Canvas) { kxDrawEdge(this, FFrame.get(), Canvas, Focused()); }

} // namespace velmora
