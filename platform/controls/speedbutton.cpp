// TSpeedButton: a windowless push button that can latch in groups.
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/buttons.h"
#include "platform/controls/actions.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/controls/controlpaint.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/windows/focus.h"

namespace velmora {

VELMORA_MESSAGES(TSpeedButton) {
    m.On(CM_BUTTONPRESSED, &TSpeedButton::CMButtonPressed);
    m.On(CM_DIALOGCHAR, &TSpeedButton::CMDialogChar);
    m.On(CM_ENABLEDCHANGED, &TSpeedButton::CMEnabledChanged);
    m.On(CM_MOUSEENTER, &TSpeedButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TSpeedButton::CMMouseLeave);
    m.On(WM_LBUTTONDBLCLK, &TSpeedButton::WMLButtonDblClk);
}

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TButtonGlyph>()) {
    // Edits made to the glyph object itself repaint the button through this hook.
    FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
    SetBounds(0, 0, 23, 22);
    FControlStyle = {csCaptureMouse, csDoubleClicks};
    SetParentFont(true);
    SetColor(clBtnFace);
}

TSpeedButton::~TSpeedButton() = default;

void TSpeedButton::GlyphChanged(TObject*) { Invalidate(); }

bool TSpeedButton::Inside(Integer X, Integer Y) {
    return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TSpeedButton::Click() { inherited::Click(); }

// Tells the siblings about this button by broadcasting through the parent, with the group in
// WParam and the sender in LParam. Group 0 means no group, so nothing is sent. Callers store their
// new field values first, because receivers read them back from the sender.
void TSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    // The cast to TObject* must match the one in CMButtonPressed, which turns LParam back into a
    // TObject* before its dynamic_cast.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    GetParent()->Broadcast(m);
}

// A button outside a group cannot latch. One that is down in a group without AllowAllUp refuses to
// come up here; it is released when a sibling goes down, because CMButtonPressed writes FDown
// directly.
void TSpeedButton::SetDown(bool Value) {
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    if (Value) {
        // Coming from bsDown, no repaint is requested here; MouseUp does its own after the call.
        if (FState == bsUp) Invalidate();
        FState = bsExclusive;
    } else {
        FState = bsUp;
        Repaint();
    }
    if (Value) UpdateExclusive();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    // Siblings copy the new value from the sender, which keeps the setting equal across the group.
    UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    // On joining a group, siblings take over this button's AllowAllUp, and a sibling that is down
    // pops up if this button is down too.
    UpdateExclusive();
}

// Receiving side of UpdateExclusive. If A is down in group 3 and B latches, B broadcasts 3: A
// finds the sender down and releases itself, while B skips its own message. Fields are written
// directly, not through the setters, so a receiver does not broadcast again.
void TSpeedButton::CMButtonPressed(TMessage& Message) {
    if (Integer(Message.WParam) != FGroupIndex) return;
    // Other button classes of a group broadcast too: only speed buttons count.
    auto* sender = dynamic_cast<TSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
    if (!sender || sender == this) return;
    if (sender->GetDown() && FDown) {
        FDown = false;
        FState = bsUp;
        Invalidate();
    }
    FAllowAllUp = sender->GetAllowAllUp();
}

void TSpeedButton::SetFlat(bool Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

TClass TSpeedButton::GetActionLinkClass() const { return TSpeedButtonActionLink::StaticClass(); }

void TSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // When only defaults are to be filled in, a group already set on the button is kept.
    if (!CheckDefaults || FGroupIndex == 0) SetGroupIndex(action->GetGroupIndex());
    TCustomImageList* images = action->GetImages();
    // A glyph the button already has wins over the action's image, and an index outside the list
    // is ignored.
    if (GetGlyph()->GetEmpty() && images && action->GetImageIndex() >= 0 &&
        action->GetImageIndex() < images->GetCount())
        CopyImage(images, action->GetImageIndex());
}

void TSpeedButton::CopyImage(TCustomImageList* ImageList, Integer Index) {
    if (!ImageList) return;
    TBitmap image;
    image.SetSize(ImageList->GetWidth(), ImageList->GetHeight());
    TCanvas* canvas = image.GetCanvas();
    // The fuchsia fill gives a known colour to the pixels that the list's image leaves undrawn.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetBrush()->SetColor(clFuchsia);
    canvas->FillRect(Rect(0, 0, image.GetWidth(), image.GetHeight()));
    ImageList->Draw(canvas, 0, 0, Index);
    SetGlyph(&image);
}

// Reads the client's property by its published name, so the link does not depend on the client's
// class. No client or no such property gives 0.
Int64 TSpeedButtonActionLink::ButtonProp(const Char* Name) const {
    PPropInfo info = FClient ? GetPropInfo(FClient, Name) : nullptr;
    return info ? GetOrdProp(FClient, info) : 0;
}

// Checked follows the action only where SetDown can move both ways: group 0 forces the button up,
// and without AllowAllUp a latched button will not release. Down must also still agree with the
// action, so a button set differently by hand is left alone.
bool TSpeedButtonActionLink::IsCheckedLinked() const {
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    return TControlActionLink::IsCheckedLinked() && action && ButtonProp(u"GroupIndex") != 0 &&
           ButtonProp(u"AllowAllUp") != 0 && (ButtonProp(u"Down") != 0) == action->GetChecked();
}

bool TSpeedButtonActionLink::IsGroupIndexLinked() const {
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    // The property's existence is tested separately, since ButtonProp gives 0 for a missing one
    // and that would match an action whose group is 0.
    return action && FClient && GetPropInfo(FClient, u"GroupIndex") &&
           ButtonProp(u"GroupIndex") == action->GetGroupIndex();
}

void TSpeedButtonActionLink::SetChecked(bool Value) {
    if (IsCheckedLinked()) SetOrdProp(FClient, u"Down", Value ? 1 : 0);
}

void TSpeedButtonActionLink::SetGroupIndex(Integer Value) {
    if (IsGroupIndexLinked()) SetOrdProp(FClient, u"GroupIndex", Value);
}

void TSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetGlyph(Value);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
    FGlyph->SetNumGlyphs(Value);
    Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TSpeedButton::SetMargin(Integer Value) {
    // -1 is the lowest margin accepted; anything below it is ignored without an error.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TSpeedButton::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TSpeedButton::Loaded() {
    inherited::Loaded();
    // Derives the drawn state from the loaded Down and Enabled values, whatever the setters left
    // in FState meanwhile.
    FState = GetEnabled() ? (FDown ? bsExclusive : bsUp) : bsDisabled;
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    // The inherited call can run a handler that frees this button, so the guard is checked before
    // any field is touched. The other mouse handlers do the same.
    TControlGuard alive(this);
    inherited::MouseDown(Button, Shift, X, Y);
    if (!alive) return;
    if (Button == mbLeft && GetEnabled()) {
        // A latched button keeps its bsExclusive look while held, but dragging still starts so
        // that MouseUp can toggle it.
        if (!FDown) {
            FState = bsDown;
            Invalidate();
        }
        FDragging = true;
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseMove(Shift, X, Y);
    if (!alive || !FDragging) return;
    // While the mouse is held, an unlatched button looks pressed inside its area and up outside
    // it; a latched one stays bsExclusive in both places. Repainting happens only when the state
    // differs.
    TButtonState state = FDown ? bsExclusive : bsUp;
    if (Inside(X, Y) && !FDown) state = bsDown;
    if (state != FState) {
        FState = state;
        Invalidate();
    }
}

// Ends the drag begun in MouseDown. Outside a group the button springs back; in a group, a release
// inside toggles Down and a release outside restores the latched look. A release without a drag
// does nothing here.
void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseUp(Button, Shift, X, Y);
    if (!alive || !FDragging) return;
    FDragging = false;
    const bool doClick = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = bsUp;
        FMouseInControl = false;
        Invalidate();
    } else if (doClick) {
        // For a latched button without AllowAllUp, SetDown(false) changes nothing, so the button
        // stays down and is simply repainted.
        SetDown(!FDown);
        if (FDown) Repaint();
    } else {
        if (FDown) FState = bsExclusive;
        Repaint();
    }
    // Click comes last so that its handler sees the settled Down value, and no field is used after
    // it, as the handler may free the button.
    if (doClick) Click();
}

void TSpeedButton::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive && FDown) DblClick();
}

void TSpeedButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && GetEnabled() && GetVisible() && GetParent() &&
        GetParent()->GetShowing()) {
        // The accelerator calls Click directly, bypassing the Down toggle in MouseUp. Result 1
        // marks the character as handled, and the inherited handler is skipped.
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TSpeedButton::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (!GetEnabled()) {
        FMouseInControl = false;
        // Ending the drag makes a later MouseUp do nothing on the disabled button. FState itself
        // is brought up to date in Paint.
        FDragging = false;
    }
    Invalidate();
}

void TSpeedButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return; // a child's enter, passed up
    if (!FMouseInControl && GetEnabled() && !GetCapture()) {
        FMouseInControl = true;
        // A raised button in the classic look is drawn the same with or without the mouse over it,
        // so it needs no repaint.
        if (FFlat || CurrentLook() != TControlLook::Classic) Invalidate();
    }
}

void TSpeedButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return;
    // During a drag the hover flag is kept even when the mouse leaves; for a button outside a
    // group, MouseUp clears it.
    if (FMouseInControl && GetEnabled() && !FDragging) {
        FMouseInControl = false;
        if (FFlat || CurrentLook() != TControlLook::Classic) Invalidate();
    }
}

void TSpeedButton::Paint() {
    // Enabled changes only invalidate the button, so the state is matched to them here. On
    // re-enabling, a button latched in a group returns to bsExclusive and others to bsUp.
    if (!GetEnabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
    TCanvas* canvas = GetCanvas();
    // Copied afresh on each paint because the themed branch below may overwrite the canvas font's
    // colour.
    canvas->GetFont()->Assign(GetFont());
    const bool pressed = FState == bsDown || FState == bsExclusive;
    TRect r = GetClientRect();
    TPoint offset{0, 0};
    const TControlLook look = CurrentLook();
    HDC dc = canvas->GetHandle();
    if (look != TControlLook::Classic) {
        TCustomStyleServices* styles = StyleServices();
        TThemedElementDetails details;
        if (FFlat) {
            // Toolbar elements have a checked look of their own, so a latched flat button differs
            // from one being pressed. The push button elements used for raised buttons draw both
            // alike.
            const TThemedToolBar element = FState == bsDisabled ? ttbButtonDisabled
                                           : FState == bsDown   ? ttbButtonPressed
                                           : FState == bsExclusive ? (FMouseInControl ? ttbButtonCheckedHot : ttbButtonChecked)
                                           : FMouseInControl ? ttbButtonHot
                                                             : ttbButtonNormal;
            details = styles->GetElementDetails(element);
        } else {
            const TThemedButton element = FState == bsDisabled ? tbPushButtonDisabled
                                          : pressed           ? tbPushButtonPressed
                                          : FMouseInControl   ? tbPushButtonHot
                                                              : tbPushButtonNormal;
            details = styles->GetElementDetails(element);
        }
        if (!FTransparent) {
            canvas->GetBrush()->SetStyle(bsSolid);
            canvas->GetBrush()->SetColor(LookColor(GetColor()));
            canvas->FillRect(r);
        }
        styles->DrawElement(dc, details, r);
        TRect content = r;
        styles->GetElementContentRect(dc, details, r, content);
        // From here r is the area inside the themed border, where the glyph and caption go.
        r = content;
        TColor text;
        if (styles->GetElementColor(details, ecTextColor, text)) canvas->GetFont()->SetColor(text);
        if (pressed && FFlat) offset = TPoint{1, 0};
    } else {
        if (!FFlat) {
            // DFCS_ADJUSTRECT shrinks r to the inside of the frame, which keeps the checker
            // pattern and glyph off the border.
            DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? UINT(DFCS_PUSHED) : 0u));
        } else {
            // A flat button shows its edge when pressed or hovered, and also in the designer,
            // where it would otherwise be hard to see.
            if (pressed || (FMouseInControl && FState != bsDisabled) ||
                FComponentState.Contains(csDesigning)) {
                DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | (FTransparent ? 0u : UINT(BF_MIDDLE)));
            } else if (!FTransparent) {
                canvas->GetBrush()->SetStyle(bsSolid);
                canvas->GetBrush()->SetColor(GetColor());
                canvas->FillRect(r);
            }
            // Leaves room for the one-pixel edge whether or not it was drawn, so the content does
            // not shift on hover: a 23 by 22 button keeps 21 by 20.
            r = InflatedRect(r, -1, -1);
        }
        if (pressed) {
            // The checker pattern marks a latched button; a flat one drops it while the mouse is
            // over it.
            if (FState == bsExclusive && (!FFlat || !FMouseInControl))
                FillChecker(canvas, r, clBtnFace, clBtnHighlight);
            offset = TPoint{1, 1};
        }
    }
    // A clear brush keeps the caption from painting a background box over the face drawn above.
    canvas->GetBrush()->SetStyle(bsClear);
    FGlyph->Draw(canvas, r, offset, GetCaption(), FLayout, FMargin, FSpacing, FState, FTransparent,
                 DrawTextBiDiModeFlags(0));
}

VELMORA_PUBLISHED(TSpeedButton) {
    controlpublish::Common(r);
    controlpublish::Caption(r);
    // AllowAllUp and GroupIndex are registered ahead of Down because SetDown forces false while
    // the group is 0; setting the properties in this order lets Down take effect.
    r.Property(u"AllowAllUp", &TSpeedButton::GetAllowAllUp, &TSpeedButton::SetAllowAllUp).Default(false);
    r.Property(u"GroupIndex", &TSpeedButton::GetGroupIndex, &TSpeedButton::SetGroupIndex).Default(0);
    r.Property(u"Down", &TSpeedButton::GetDown, &TSpeedButton::SetDown).Default(false);
    r.Property(u"Flat", &TSpeedButton::GetFlat, &TSpeedButton::SetFlat).Default(false);
    r.Property(u"Glyph", &TSpeedButton::GetGlyph, &TSpeedButton::SetGlyph);
    r.Property(u"Layout", &TSpeedButton::GetLayout, &TSpeedButton::SetLayout).Default(blGlyphLeft);
    r.Property(u"Margin", &TSpeedButton::GetMargin, &TSpeedButton::SetMargin).Default(-1);
    r.Property(u"NumGlyphs", &TSpeedButton::GetNumGlyphs, &TSpeedButton::SetNumGlyphs).Default(1);
    r.Property(u"Spacing", &TSpeedButton::GetSpacing, &TSpeedButton::SetSpacing).Default(4);
    r.Property(u"Transparent", &TSpeedButton::GetTransparent, &TSpeedButton::SetTransparent).Default(true);
}

} // namespace velmora
