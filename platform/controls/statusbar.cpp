// TStatusBar: panels along the bottom of a form.
#include "platform/controls/statusbar.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/controlpaint.h"
#include "platform/controls/forms.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/application.h"

#include <algorithm>
#include <memory>

namespace velmora {

namespace {

// The strip of face above the panels.
constexpr Integer TopBorder = 2;
// Text is kept this far from a panel's sides.
constexpr Integer TextInset = 3;

UINT AlignmentFlags(TAlignment Alignment) {
    switch (Alignment) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
    }
}

// Without an OnHint of the application's, its hint goes to the controls of
// the active form, as an action they may carry out.
void OfferHint(const String& Hint) {
    // The action lives only for this call, so a control that takes the hint must copy the text,
    // not keep the action.
    auto action = std::make_unique<THintAction>(nullptr);
    action->SetHint(Hint);
    action->Execute();
}

} // namespace

// ---- TStatusPanel

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& Value) {
    if (FText == Value) return;
    FText = Value;
    Changed(false);
}

// Passes true because a new width moves the panels after this one; the other setters pass false,
// as only this panel looks different.
void TStatusPanel::SetWidth(Integer Value) {
    Value = std::max(0, Value);
    if (FWidth == Value) return;
    FWidth = Value;
    Changed(true);
}

void TStatusPanel::SetAlignment(TAlignment Value) {
    if (FAlignment == Value) return;
    FAlignment = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value) {
    if (FBevel == Value) return;
    FBevel = Value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Changed(false);
}

String TStatusPanel::GetDisplayName() const { return FText.empty() ? TCollectionItem::GetDisplayName() : FText; }

// Copies the fields directly instead of through the setters, so the collection hears of one change
// rather than up to five.
void TStatusPanel::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
        FText = p->FText;
        FWidth = p->FWidth;
        FAlignment = p->FAlignment;
        FBevel = p->FBevel;
        FStyle = p->FStyle;
        Changed(true);
        return;
    }
    TCollectionItem::Assign(Source);
}

VELMORA_PUBLISHED(TStatusPanel) {
    r.Property(u"Alignment", &TStatusPanel::GetAlignment, &TStatusPanel::SetAlignment).Default(taLeftJustify);
    r.Property(u"Bevel", &TStatusPanel::GetBevel, &TStatusPanel::SetBevel).Default(pbLowered);
    r.Property(u"Style", &TStatusPanel::GetStyle, &TStatusPanel::SetStyle).Default(psText);
    r.Property(u"Text", &TStatusPanel::GetText, &TStatusPanel::SetText);
    r.Property(u"Width", &TStatusPanel::GetWidth, &TStatusPanel::SetWidth).Default(50);
}

// ---- TStatusPanels

TStatusPanels::TStatusPanels(TStatusBar* AStatusBar)
    : TCollection(TStatusPanel::StaticClass()), FStatusBar(AStatusBar) {}

TPersistent* TStatusPanels::GetOwner() const { return FStatusBar; }

// Ignores which item changed and repaints the whole bar. A bar already being destroyed is skipped,
// since its panels may still report changes while they are torn down.
void TStatusPanels::Update(TCollectionItem*) {
    if (!FStatusBar->GetComponentState().Contains(csDestroying)) FStatusBar->Invalidate();
}

// ---- TStatusBar

VELMORA_MESSAGES(TStatusBar) {
    m.On(CM_FONTCHANGED, &TStatusBar::CMFontChanged);
    m.On(WM_SIZE, &TStatusBar::WMSize);
}

TStatusBar::TStatusBar(TComponent* AOwner) : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
    FControlStyle = {csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 19);
    SetAlign(alBottom);
    // Each bar sets the same function, so creating several bars changes nothing further.
    if (Application) Application->SetDefaultHintHandler(&OfferHint);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool Value) {
    if (FSimplePanel == Value) return;
    FSimplePanel = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const String& Value) {
    if (FSimpleText == Value) return;
    FSimpleText = Value;
    // The text is kept either way but repainted only when it shows; the condition must stay the
    // same as the one in Paint.
    if (FSimplePanel || FPanels->GetCount() == 0) Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value) {
    if (FSizeGrip == Value) return;
    FSizeGrip = Value;
    Invalidate();
}

TRect TStatusBar::GetSizeGripRect() {
    if (!FSizeGrip) return {};
    // The grip sizes the form: only a sizeable one shows it.
    TCustomForm* form = GetParentForm(this);
    if (!form || (form->GetBorderStyle() != bsSizeable && form->GetBorderStyle() != bsSizeToolWin)) return {};
    const TRect client = GetClientRect();
    // A client area of 400 by 19 gives a side of 19 and the square {381, 0, 400, 19}.
    const Integer size = std::min(client.Height(), client.Width());
    return {client.Right - size, client.Bottom - size, client.Right, client.Bottom};
}

Integer TStatusBar::PanelsRight() {
    const TRect grip = GetSizeGripRect();
    return grip.IsEmpty() ? GetClientWidth() : grip.Left;
}

// A panel's left is the sum of the widths before it. Widths 50, 80 and 60 in a bar 19 high, with
// panels ending at 381, give panel 1 {50, 2, 130, 19} and the last panel {130, 2, 381, 19}: its
// own 60 is not used.
TRect TStatusBar::GetPanelRect(Integer Index) {
    FPanels->GetItems(Index); // the index check
    if (FSimplePanel) return {};
    const Integer right = PanelsRight();
    Integer left = 0;
    for (Integer i = 0; i < Index; ++i) left += FPanels->GetItems(i)->GetWidth();
    // Panels pushed past the right edge collapse onto it: widths of 500 before a panel and a right
    // of 381 put both its sides at 381, an empty rectangle that Paint skips.
    left = std::min(left, right);
    const bool last = Index == FPanels->GetCount() - 1;
    const Integer r = last ? right : std::min(left + FPanels->GetItems(Index)->GetWidth(), right);
    return {left, TopBorder, std::max(left, r), GetClientHeight()};
}

bool TStatusBar::DoHint() {
    if (!OnHint) return false;
    OnHint(this);
    return true;
}

// Returning true marks the hint as taken. Other actions, a bar without AutoHint and design mode go
// to the inherited handling.
bool TStatusBar::ExecuteAction(TBasicAction* Action) {
    auto* hint = dynamic_cast<THintAction*>(Action);
    if (!hint || !FAutoHint || FComponentState.Contains(csDesigning)) return TCustomControl::ExecuteAction(Action);
    TControlGuard alive(this);
    if (DoHint()) return true;
    // DoHint here answers true whenever a handler ran; this check covers an override that destroys
    // the bar and answers false.
    if (!alive) return true;
    if (FSimplePanel || FPanels->GetCount() == 0)
        SetSimpleText(hint->GetHint());
    else
        FPanels->GetItems(0)->SetText(hint->GetHint());
    return true;
}

void TStatusBar::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TStatusBar::WMSize(TWMSize& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The last panel and the grip follow the right edge.
    Invalidate();
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect) {
    if (OnDrawPanel) {
        OnDrawPanel(this, Panel, Rect);
        return;
    }
    // Without a handler an owner-drawn panel shows its face only.
    GetCanvas()->FillRect(Rect);
}

// Draws the bevel, narrows the rectangle to what is inside it, then either hands that to DrawPanel
// or draws the text there. The simple text comes through here too, with no bevel and no
// owner-drawn panel.
void TStatusBar::PaintPanel(const TRect& Rect, const String& Text, TAlignment Alignment, TStatusPanelBevel Bevel,
                            TStatusPanel* OwnerDrawn) {
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const TControlLook look = CurrentLook();
    TRect inner = Rect;
    if (look == TControlLook::Classic) {
        // BF_ADJUST makes DrawEdge shrink inner to the area inside the edge, so text and owner
        // drawing start clear of it.
        if (Bevel != pbNone) DrawEdge(dc, inner, Bevel == pbLowered ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    } else if (Bevel != pbNone && Rect.Right < PanelsRight()) {
        // The styled looks divide panels by a line at their right.
        canvas->GetPen()->SetColor(LookColor(Bevel == pbLowered ? clBtnShadow : clBtnHighlight));
        // Only panels ending before PanelsRight get here, so the last one, which reaches it, has
        // no divider.
        canvas->MoveTo(Rect.Right - 1, Rect.Top + 1);
        canvas->LineTo(Rect.Right - 1, Rect.Bottom - 1);
        inner.Right -= 1;
    }
    if (OwnerDrawn) {
        // Set again for each owner-drawn panel, because an earlier panel's handler may have left
        // the brush changed and DrawPanel's own fill relies on it.
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(LookColor(GetColor()));
        TControlGuard alive(this);
        DrawPanel(OwnerDrawn, inner);
        return;
    }
    if (Text.empty()) return;
    // The negative amount shrinks the rectangle: an inner span of 50 to 130 leaves 53 to 127 for
    // the text.
    TRect text = InflatedRect(inner, -TextInset, 0);
    // DT_NOPREFIX shows an ampersand as typed instead of underlining the next letter, and
    // DT_VCENTER takes effect only along with DT_SINGLELINE.
    const UINT flags = UINT(DrawTextBiDiModeFlags(Integer(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS |
                                                           AlignmentFlags(Alignment))));
    if (!GetEnabled()) {
        if (look == TControlLook::Classic) {
            DrawDisabledText(canvas, Text, text, flags);
            return;
        }
        DrawControlText(canvas, Text, text, flags, StyleServices()->GetStyleFontColor(sfStatusPanelTextDisabled));
        return;
    }
    const TColor color = look == TControlLook::Custom ? StyleServices()->GetStyleFontColor(sfStatusPanelTextNormal)
                                                      : GetFont()->GetColor();
    DrawControlText(canvas, Text, text, flags, color);
}

// Fills the whole client area first, so the strip above the panels and any panel skipped below
// need no drawing of their own.
void TStatusBar::Paint() {
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(LookColor(GetColor()));
    const TRect client = GetClientRect();
    canvas->FillRect(client);
    TControlGuard alive(this);
    // A bar with no panels shows its simple text as if SimplePanel were set.
    if (FSimplePanel || FPanels->GetCount() == 0) {
        PaintPanel({0, TopBorder, PanelsRight(), client.Bottom}, FSimpleText, taLeftJustify, pbNone, nullptr);
    } else {
        // The count is read again on each pass, because an OnDrawPanel handler may add or remove
        // panels.
        for (Integer i = 0; i < FPanels->GetCount() && alive; ++i) {
            TStatusPanel* panel = FPanels->GetItems(i);
            const TRect r = GetPanelRect(i);
            if (r.IsEmpty()) continue;
            PaintPanel(r, panel->GetText(), panel->GetAlignment(), panel->GetBevel(),
                       panel->GetStyle() == psOwnerDraw ? panel : nullptr);
        }
    }
    if (!alive) return;
    // Panels and simple text stop at the grip's left edge, so the grip lands on plain face color.
    TRect grip = GetSizeGripRect();
    if (grip.IsEmpty()) return;
    HDC dc = canvas->GetHandle();
    if (CurrentLook() == TControlLook::Classic)
        DrawFrameControl(dc, grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    else
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(tsSizeBoxRightAlign), grip);
}

VELMORA_PUBLISHED(TStatusBar) {
    controlpublish::Common(r, alBottom);
    controlpublish::Color(r, false);
    r.Property(u"AutoHint", &TStatusBar::GetAutoHint, &TStatusBar::SetAutoHint).Default(false);
    // The setter assigns into the existing collection, so FPanels is not replaced and stays bound
    // to its bar.
    r.Property(u"Panels", &TStatusBar::GetPanels, &TStatusBar::SetPanels);
    r.Property(u"SimplePanel", &TStatusBar::GetSimplePanel, &TStatusBar::SetSimplePanel).Default(false);
    r.Property(u"SimpleText", &TStatusBar::GetSimpleText, &TStatusBar::SetSimpleText);
    r.Property(u"SizeGrip", &TStatusBar::GetSizeGrip, &TStatusBar::SetSizeGrip).Default(true);
    r.Event(u"OnDrawPanel", &TStatusBar::OnDrawPanel);
    r.Event(u"OnHint", &TStatusBar::OnHint);
}

VELMORA_INITIALIZATION(statusbar, 400) {
    RegisterClasses({TStatusBar::StaticClass()});
}

} // namespace velmora
