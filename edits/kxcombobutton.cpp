/*
 * Draws and drives a push button that can act as a plain button, a member of a radio-like group, a
 * combo box drop-down arrow or a spin arrow. Mouse messages change FState, FDown, FDragging and
 * FMouseInControl, and the paint methods turn these into a classic or a themed look. The glyph
 * object lays out and draws image and caption, with its images held in one cache shared by the
 * combo buttons. Buttons in a group talk through a message broadcast by their parent, so a group
 * exists only among controls under the same parent. The action link at the end lets an action
 * drive Down and GroupIndex while button and action still agree.
 */
#include "edits/kxcombobutton.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/menus.h"
#include "platform/controls/wincontrol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windows/focus.h"
#include "platform/windows/mouse.h"
#include "platform/windowclasses/stdpaint.h"

#include <cstdint>

namespace velmora {

// ---- glyph

namespace {

// The combo buttons' cache: made by the first image a glyph builds, freed by
// a glyph that goes while the cache holds no list.
TkxGlyphCacheHome GlyphCache;

} // namespace

Boolean kxcombobutton::GlyphCacheAllocated() { return GlyphCache.Allocated(); }

// The glyph holds only a plain pointer to its button, which it asks whether themes are in use. A
// null button is allowed, and then the classic drawing path is taken.
TkxComboButtonGlyph::TkxComboButtonGlyph(TkxComboButton* AButton)
    : TkxCachedGlyph(GlyphCache), FComboButton(AButton) {}

void TkxComboButtonGlyph::CalcButtonLayout(TCanvas* Canvas, const TRect& Client, TPoint Offset, const String& Caption,
                                           TButtonLayout Layout, Integer Margin, Integer Spacing, TPoint& GlyphPos,
                                           TRect& TextBounds, Integer BiDiFlags) {
    CalcGlyphLayout(Canvas, Client, Offset, Caption, ImageSize(), Layout, Margin, Spacing, GlyphPos, TextBounds,
                    BiDiFlags);
    // Under themes the text rectangle is moved back by Offset, while GlyphPos stays as computed.
    // PaintThemed passes a zero offset, so for it this changes nothing.
    if (FComboButton && kxUseThemes(FComboButton)) TextBounds = MovedRect(TextBounds, -Offset.X, -Offset.Y);
}

void TkxComboButtonGlyph::DrawButtonGlyph(TCanvas* Canvas, TPoint GlyphPos, TButtonState State, Boolean Transparent) {
    if (FOriginal->GetWidth() == 0 || FOriginal->GetHeight() == 0) return;
    // This call has to come before FGlyphList is read, because building an image can create the
    // list. A negative index or a missing list means there is nothing to draw.
    const Integer index = CreateButtonGlyph(State);
    if (index < 0 || !FGlyphList) return;
    HDC dc = Canvas->GetHandle();
    if (FComboButton && kxUseThemes(FComboButton)) {
        TCustomStyleServices* styles = StyleServices();
        const TThemedButton element = State == bsDisabled                        ? tbPushButtonDisabled
                                      : State == bsDown || State == bsExclusive ? tbPushButtonPressed
                                                                                : tbPushButtonNormal;
        const TRect r = Bounds(GlyphPos.X, GlyphPos.Y, FGlyphList->GetWidth(), FGlyphList->GetHeight());
        styles->DrawIcon(dc, styles->GetElementDetails(element), r, FGlyphList->GetHandle(), index);
        return;
    }
    // A latched button is drawn with a clear background even when Transparent is false, so that
    // the checker pattern PaintClassic puts under it shows through.
    const Boolean clear = Transparent || State == bsExclusive;
    ImageList_DrawEx(FGlyphList->GetHandle(), index, dc, GlyphPos.X, GlyphPos.Y, 0, 0,
                     clear ? CLR_NONE : std::uint32_t(ColorToRGB(LookColor(clBtnFace))), CLR_NONE,
                     clear ? ILD_TRANSPARENT : ILD_NORMAL);
}

void TkxComboButtonGlyph::DrawButtonText(TCanvas* Canvas, const String& Caption, TRect TextBounds, TButtonState State,
                                         Integer BiDiFlags) {
    if (Caption.empty()) return;
    Canvas->GetBrush()->SetStyle(bsClear);
    const UINT flags = DT_CENTER | DT_VCENTER | UINT(BiDiFlags);
    // Disabled text looks engraved: a highlight copy goes one pixel right and down, then the
    // shadow-coloured text over it. The reverse order would let the highlight cover the text.
    if (State == bsDisabled) {
        TRect shadow = MovedRect(TextBounds, 1, 1);
        DrawControlText(Canvas, Caption, shadow, flags, clBtnHighlight);
        DrawControlText(Canvas, Caption, TextBounds, flags, clBtnShadow);
        return;
    }
    DrawControlText(Canvas, Caption, TextBounds, flags, Canvas->GetFont()->GetColor());
}

void TkxComboButtonGlyph::Draw(TCanvas* Canvas, const TRect& Client, TRect& TextBounds, const String& Caption,
                               TButtonLayout Layout, Integer Margin, Integer Spacing, TButtonState State,
                               Boolean Transparent, Integer BiDiFlags, TPoint Offset) {
    TPoint glyphPos;
    // The layout must run first, since it fills both glyphPos and TextBounds for the two drawing
    // steps. The caller gets TextBounds back as a result and need not set it.
    CalcButtonLayout(Canvas, Client, Offset, Caption, Layout, Margin, Spacing, glyphPos, TextBounds, BiDiFlags);
    DrawButtonGlyph(Canvas, glyphPos, State, Transparent);
    DrawButtonText(Canvas, Caption, TextBounds, State, BiDiFlags);
}

// ---- button

VELMORA_MESSAGES(TkxComboButton) {
    m.On(CM_BUTTONPRESSED, &TkxComboButton::CMButtonPressed);
    m.On(CM_DIALOGCHAR, &TkxComboButton::CMDialogChar);
    m.On(CM_ENABLEDCHANGED, &TkxComboButton::CMEnabledChanged);
    m.On(CM_FONTCHANGED, &TkxComboButton::CMFontChanged);
    m.On(CM_TEXTCHANGED, &TkxComboButton::CMTextChanged);
    m.On(CM_SYSCOLORCHANGE, &TkxComboButton::CMSysColorChange);
    m.On(CM_MOUSEENTER, &TkxComboButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxComboButton::CMMouseLeave);
    m.On(WM_LBUTTONDBLCLK, &TkxComboButton::WMLButtonDblClk);
}

// csCaptureMouse keeps mouse moves and the release coming to the button after the pointer has left
// it, which the drag handling in MouseMove and MouseUp relies on. csOpaque is left out to agree
// with Transparent, published with a default of true; SetTransparent keeps the flag and the
// property in step.
TkxComboButton::TkxComboButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    FGlyph = std::make_unique<TkxComboButtonGlyph>(this);
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 23, 22);
    FControlStyle = {csCaptureMouse, csDoubleClicks};
    SetParentFont(true);
    SetColor(clBtnFace);
}

TkxComboButton::~TkxComboButton() = default;

Boolean TkxComboButton::Inside(Integer X, Integer Y) {
    return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TkxComboButton::SetFlat(Boolean Value) {
    if (FFlat == Value) return;
    FFlat = Value;
    Invalidate();
}

void TkxComboButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TkxComboButton::SetSpacing(Integer Value) {
    if (FSpacing == Value) return;
    FSpacing = Value;
    Invalidate();
}

// Values below -1 are ignored and the old margin stays; -1 itself is accepted and is the published
// default.
void TkxComboButton::SetMargin(Integer Value) {
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TkxComboButton::SetTransparent(Boolean Value) {
    if (FTransparent == Value) return;
    FTransparent = Value;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

// A change of group is announced at once: if this button is down, another down button in the new
// group is released, and the group's members take over this button's AllowAllUp.
void TkxComboButton::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    FGroupIndex = Value;
    UpdateExclusive();
}

void TkxComboButton::SetAllowAllUp(Boolean Value) {
    if (FAllowAllUp == Value) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

void TkxComboButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetGlyph(Value);
    Invalidate();
}

void TkxComboButton::SetNumGlyphs(TNumGlyphs Value) {
    // The cap comes before the comparison, so setting 7 on a button that already has 4 images
    // changes nothing and causes no repaint.
    if (Value > 4) Value = 4;
    if (Value == FGlyph->GetNumGlyphs()) return;
    FGlyph->SetNumGlyphs(Value);
    Invalidate();
}

// Down can be set only in a group: with GroupIndex 0 a request for true becomes false. A button
// that is down refuses to go up unless AllowAllUp is set, which keeps one member of the group
// pressed.
void TkxComboButton::SetDown(Boolean Value) {
    if (FGroupIndex == 0) Value = false;
    if (Value == FDown) return;
    if (FDown && !FAllowAllUp) return;
    FDown = Value;
    if (Value) {
        // Only a change from bsUp asks for a repaint here. When the mouse has already put the
        // button in bsDown, MouseUp repaints it after this call.
        if (FState == bsUp) Invalidate();
        FState = bsExclusive;
    } else {
        FState = bsUp;
        Repaint();
    }
    // The broadcast comes after FDown is set, because the receivers ask the sender's GetDown to
    // decide whether they must release.
    if (Value) UpdateExclusive();
}

void TkxComboButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    // WParam carries the group and LParam the sender. The sender is cast to TObject* first because
    // CMButtonPressed reads LParam back as exactly that type; with another pointer type the
    // address could differ.
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    GetParent()->Broadcast(m);
}

// Releases this button when another one of its group goes down. For example, with A down and B
// clicked, B's SetDown(true) broadcasts, and A finds the sender down and goes up. The fields are
// written directly because SetDown would refuse to release A while AllowAllUp is false.
void TkxComboButton::CMButtonPressed(TMessage& Message) {
    if (Integer(Message.WParam) != FGroupIndex) return;
    auto* sender = dynamic_cast<TkxComboButton*>(reinterpret_cast<TObject*>(Message.LParam));
    if (!sender || sender == this) return;
    if (sender->GetDown() && FDown) {
        FDown = false;
        FState = bsUp;
        // FDown is already false at this point, so if unchecking the action leads back to
        // SetDown(false), that call finds no change and returns.
        if (auto* action = dynamic_cast<TCustomAction*>(GetAction())) action->SetChecked(false);
        Invalidate();
    }
    // This runs even if the sender is up, so that AllowAllUp stays the same across the group.
    FAllowAllUp = sender->GetAllowAllUp();
}

void TkxComboButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && GetEnabled() && GetVisible() && GetParent() &&
        GetParent()->GetShowing()) {
        // The accelerator runs Click without touching FDown or FState, so a grouped button does
        // not latch this way. After the call only the message is used, not the button.
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxComboButton::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    // The inherited handler can run code that destroys the button, so the guard is tested before
    // FDown is read. DblClick is raised here only for a button that is down.
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (alive && FDown) DblClick();
}

void TkxComboButton::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The image for the new state is prepared before the repaint. FState itself is corrected
    // later, by FixUpState when the button paints.
    FGlyph->CreateButtonGlyph(GetEnabled() ? bsUp : bsDisabled);
    UpdateTracking();
    Repaint();
}

void TkxComboButton::CMFontChanged(TMessage&) { Invalidate(); }
void TkxComboButton::CMTextChanged(TMessage&) { Invalidate(); }

// The disabled and face colours are in the built images: they are built
// again.
void TkxComboButton::CMSysColorChange(TMessage&) {
    FGlyph->Invalidate();
    FGlyph->CreateButtonGlyph(FState);
    Invalidate();
}

void TkxComboButton::Loaded() {
    inherited::Loaded();
    // Prepares the image once the stored properties have been read, so that it reflects the loaded
    // Enabled value and glyph.
    FGlyph->CreateButtonGlyph(GetEnabled() ? bsUp : bsDisabled);
}

void TkxComboButton::Click() { inherited::Click(); }

HPALETTE TkxComboButton::GetPalette() { return GetGlyph()->GetPalette(); }

TClass TkxComboButton::GetActionLinkClass() const { return TkxComboButtonActionLink::StaticClass(); }

void TkxComboButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    TGraphicControl::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // With CheckDefaults false, a group index already set on the button wins over the action's;
    // only a button still in group 0 takes it.
    if (CheckDefaults || FGroupIndex == 0) SetGroupIndex(action->GetGroupIndex());
    TCustomImageList* images = action->GetImages();
    // The action's image is used only when the button has no glyph of its own and the index lies
    // within the image list, so an explicit glyph is not overwritten.
    if ((!GetGlyph() || GetGlyph()->GetEmpty()) && images && action->GetImageIndex() >= 0 &&
        action->GetImageIndex() < images->GetCount()) {
        TBitmap image;
        image.SetSize(images->GetWidth(), images->GetHeight());
        TCanvas* canvas = image.GetCanvas();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(clFuchsia);
        // The whole bitmap is filled first, so that pixels the list image leaves undrawn have one
        // known colour.
        canvas->FillRect(Rect(0, 0, image.GetWidth(), image.GetHeight()));
        images->Draw(canvas, 0, 0, action->GetImageIndex());
        SetGlyph(&image);
    }
}

void TkxComboButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseDown(Button, Shift, X, Y);
    if (!alive) return;
    if (Button == mbLeft && GetEnabled()) {
        // A latched button keeps bsExclusive while it is pressed. FDragging is set in either case,
        // since MouseUp ignores a release without it.
        if (!FDown) FState = bsDown;
        Invalidate();
        FDragging = true;
    }
}

void TkxComboButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseMove(Shift, X, Y);
    if (!alive) return;
    if (FDragging) {
        // An unlatched button follows the pointer: bsDown inside, bsUp once dragged out, bsDown
        // again on return. A latched one stays bsExclusive, and a repaint is requested only when
        // the state changes.
        TButtonState state = FDown ? bsExclusive : (Inside(X, Y) ? bsDown : bsUp);
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        UpdateTracking();
    }
}

// Ends the press that MouseDown began. The state is settled before Click runs, so the click
// handler sees the final Down value. The handler may destroy the button, hence the second guard
// test before UpdateTracking.
void TkxComboButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseUp(Button, Shift, X, Y);
    if (!alive || !FDragging) return;
    FDragging = false;
    const Boolean doClick = Inside(X, Y);
    if (FGroupIndex == 0) {
        FState = bsUp;
        FMouseInControl = false;
        // A release outside needs no repaint, because MouseMove already showed the button as up
        // when the pointer left.
        if (doClick) Invalidate();
    } else if (doClick) {
        // Clicking the pressed member of a group without AllowAllUp leaves it down, as SetDown
        // refuses; the click itself is still raised below.
        SetDown(!FDown);
        if (FDown) Repaint();
    } else {
        if (FDown) FState = bsExclusive;
        Repaint();
    }
    if (doClick) {
        Click();
        if (!alive) return;
    }
    UpdateTracking();
}

void TkxComboButton::UpdateTracking() {
    if (!FFlat || !GetEnabled()) return;
    TPoint p;
    GetCursorPos(p);
    // The flag is set to the opposite of the truth on purpose. Over the button it becomes false
    // and an enter is sent, since for a classic button CMMouseEnter acts only while the flag is
    // false; elsewhere it becomes true, so that CMMouseLeave has something to clear. The handlers
    // then store the right value.
    FMouseInControl = FindDragTarget(p, true) != this;
    TMessage m{FMouseInControl ? CM_MOUSELEAVE : CM_MOUSEENTER, 0, 0, 0};
    Perform(m.Msg, m.WParam, m.LParam);
}

void TkxComboButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return; // a child's enter, passed up
    if (FComponentState.Contains(csDesigning)) return;
    // A classic button reacts only if it is flat and enabled, not yet hovered, not set to
    // automatic dragging, and no mouse capture is held. A themed button skips these tests because
    // its hot look depends on the flag whether or not it is flat.
    if (!kxUseThemes(this) &&
        !(FFlat && GetEnabled() && !FMouseInControl && GetDragMode() != dmAutomatic && !GetCapture()))
        return;
    FMouseInControl = true;
    if (GetEnabled()) Repaint();
}

void TkxComboButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return;
    // During a press a classic flat button keeps its hover flag even when the pointer leaves; a
    // themed one drops it at once.
    if ((FFlat && GetEnabled() && FMouseInControl && !FDragging) || kxUseThemes(this)) {
        FMouseInControl = false;
        if (GetEnabled()) Repaint();
    }
}

// Brings FState in line with Enabled before painting. Disabling also cancels a running press, so
// the later release causes no click. On enabling, a latched group member returns to bsExclusive
// and others to bsUp.
void TkxComboButton::FixUpState() {
    if (!GetEnabled()) {
        FState = bsDisabled;
        FDragging = false;
    } else if (FState == bsDisabled) {
        FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    }
}

void TkxComboButton::Paint() {
    FixUpState();
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    if (kxUseThemes(this))
        PaintThemed(canvas);
    else
        PaintClassic(canvas);
}

void TkxComboButton::PaintClassic(TCanvas* Canvas) {
    TRect r = Rect(0, 0, GetWidth(), GetHeight());
    const Boolean pressed = FState == bsDown || FState == bsExclusive;
    HDC dc = Canvas->GetHandle();
    if (FFlat) {
        // A flat button shows an edge only while pressed, hovered or in the designer. The edge
        // call fills the interior only when the button is not transparent.
        if (pressed || (FMouseInControl && GetEnabled()) || FComponentState.Contains(csDesigning)) {
            DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                     BF_RECT | (FTransparent ? 0u : UINT(BF_MIDDLE)));
        } else if (!FTransparent) {
            Canvas->GetBrush()->SetStyle(bsSolid);
            Canvas->GetBrush()->SetColor(GetColor());
            Canvas->FillRect(r);
        }
        // The content area shrinks by a pixel on each side even when no edge is drawn, so glyph
        // and caption do not jump as the pointer enters.
        r = InflatedRect(r, -1, -1);
    } else {
        // DFCS_ADJUSTRECT makes the call reduce r to the area inside the frame, and r is then used
        // for the checker pattern and the glyph layout.
        DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? UINT(DFCS_PUSHED) : 0u));
    }
    TPoint offset{0, 0};
    if (pressed) {
        if (FState == bsExclusive && !(FFlat && FMouseInControl)) FillChecker(Canvas, r, clBtnFace, clBtnHighlight);
        // Glyph and caption move one pixel right and down with the pressed face.
        offset = TPoint{1, 1};
    }
    Canvas->GetBrush()->SetStyle(bsClear);
    TRect text;
    FGlyph->Draw(Canvas, r, text, GetCaption(), FLayout, FMargin, FSpacing, FState, FTransparent,
                 DrawTextBiDiModeFlags(0), offset);
}

void TkxComboButton::PaintThemed(TCanvas* Canvas) {
    TCustomStyleServices* styles = StyleServices();
    HDC dc = Canvas->GetHandle();
    const TRect client = GetClientRect();
    const Boolean pressed = FState == bsDown || FState == bsExclusive;
    const Boolean nonEditable = IsVistaComboNonEditable();
    const Boolean empty = !GetGlyph() || GetGlyph()->GetEmpty();
    // The parent's background goes down first, because theme parts can be partly transparent and
    // would otherwise show old pixels.
    if (nonEditable && GetParent()) {
        TRect bounds = client;
        styles->DrawParentBackground(GetParent()->GetHandle(), dc, nullptr, false, &bounds);
    }
    TThemedElementDetails details;
    TRect r = client;
    // A button with a glyph or an ellipsis takes the push button look; one with neither is drawn
    // as the combo box drop-down arrow.
    if (FEllipsis || !empty) {
        const TThemedButton element = pressed                                            ? tbPushButtonPressed
                                      : FMouseInControl || (ParentMouseInControl() && nonEditable) ? tbPushButtonHot
                                                                                         : tbPushButtonNormal;
        details = styles->GetElementDetails(element);
        styles->DrawElement(dc, details, r);
        if (empty) {
            // Draws the three ellipsis dots, sized from the width. With a client area of 17 by 20,
            // side is 2, x is 7 and y is 9, so the dots start at 3, 7 and 11 with gaps of 2
            // pixels. The lower limit of 1 keeps them visible on narrow buttons.
            const Integer side = std::max(1, GetClientWidth() / 8);
            const Integer y = r.Top + r.Height() / 2 - 1;
            const Integer x = r.Left + r.Width() / 2 - 1;
            Canvas->GetBrush()->SetStyle(bsSolid);
            Canvas->GetBrush()->SetColor(clBlack);
            for (Integer dx : {-2 * side, 0, 2 * side}) Canvas->FillRect(Rect(x + dx, y, x + dx + side, y + side));
        }
    } else {
        // For a non-editable combo the parent's hover and dropped-down state count as the button's
        // own, so both change their look together.
        const Boolean hot = FMouseInControl || (ParentMouseInControl() && nonEditable);
        const Boolean down = pressed || (ParentDroppedDown() && nonEditable);
        TThemedComboBox element = !GetEnabled() ? tcDropDownButtonDisabled
                                  : down        ? tcDropDownButtonPressed
                                  : hot         ? tcDropDownButtonHot
                                                : tcDropDownButtonNormal;
        TControl* edit = GetParent() ? GetParent()->GetParent() : nullptr;
        // The arrow's rectangle is made larger than the client area, by an amount that depends on
        // whether the control two levels up sits in a grid or has no parent. For a client area of
        // 17 by 20 the grid case gives (0, 0, 17, 21) and the other (1, -1, 18, 21), before the
        // Vista adjustment of Left.
        if (!edit || !edit->GetParent() || kxIsClass(edit->GetParent(), u"TCustomGrid")) {
            r.Bottom += 1;
            if (IsVista()) r.Left -= 1;
        } else {
            r = Rect(r.Left + 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
            if (IsVista()) r.Left -= 2;
        }
        TRect clip = r;
        Boolean clipped = false;
        if (IsVista()) {
            if (kxIsCustomStyle(this)) {
                r = client;
            } else {
                // The part is widened again and, for an editable combo, clipped. Continuing the
                // non-grid example, Left is now -1, so r becomes (-2, -2, 23, 22) and the clip
                // starts at 3. Right to left, r becomes (-4, -2, 18, 22) and the clip ends at 16.
                r = Rect(r.Left - 1, r.Top - 1, r.Right + 1 + 4, r.Bottom + 1);
                const Boolean rtl = UseRightToLeftAlignment();
                if (!nonEditable) {
                    clipped = true;
                    clip = r;
                    if (!rtl) {
                        clip.Left += 5;
                    } else {
                        r.Left = client.Left - 4;
                        r.Right -= 5;
                        clip = r;
                        clip.Right = r.Right - 2;
                    }
                } else if (rtl) {
                    r.Left = client.Left - 4;
                    r.Right -= 4;
                }
            }
            if (!kxIsCustomStyle(this) && IsVistaTransparentButton()) {
                // The transparent drop-down part knows no dropped-down or
                // parent-hot state.
                element = !GetEnabled()     ? tcDropDownButtonRightDisabled
                          : pressed         ? tcDropDownButtonRightPressed
                          : FMouseInControl ? tcDropDownButtonRightHot
                                            : tcDropDownButtonRightNormal;
            }
        }
        details = styles->GetElementDetails(element);
        styles->DrawElement(dc, details, r, clipped ? &clip : nullptr);
    }
    if (!empty) {
        TRect content = r;
        // Only the push button branch can lead here, so details describes that part and its
        // content area bounds the glyph. Unlike PaintClassic, no pressed offset is applied. The
        // caption is drawn by the same call, so here it appears only together with a glyph.
        styles->GetElementContentRect(dc, details, r, content);
        Canvas->GetBrush()->SetStyle(bsClear);
        TRect text;
        FGlyph->Draw(Canvas, content, text, GetCaption(), FLayout, FMargin, FSpacing, FState, FTransparent,
                     DrawTextBiDiModeFlags(0), TPoint{0, 0});
    }
}

// ---- spin arrows

void TkxSpinControlButton::SetScrollDirection(Integer Value) {
    if (FScrollDirection == Value) return;
    FScrollDirection = Value;
    Invalidate();
}

void TkxSpinControlButton::Paint() {
    FixUpState();
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    if (kxUseThemes(this))
        PaintSpinThemed(canvas);
    else
        PaintClassic(canvas);
}

void TkxSpinControlButton::PaintSpinThemed(TCanvas* Canvas) {
    TCustomStyleServices* styles = StyleServices();
    HDC dc = Canvas->GetHandle();
    const TRect client = GetClientRect();
    if (GetParent()) {
        TRect bounds = client;
        styles->DrawParentBackground(GetParent()->GetHandle(), dc, nullptr, false, &bounds);
    }
    const Boolean pressed = FState == bsDown || FState == bsExclusive;
    const Boolean up = FScrollDirection == 0;
    TRect r = client;
    if (kxIsCustomStyle(this)) {
        r.Left -= 1;
        r.Right += 2;
        TPoint p;
        GetCursorPos(p);
        // In a custom style the hot look comes from the cursor's position at paint time, tested
        // against the widened rectangle, not from FMouseInControl.
        const Boolean hot = r.Contains(ScreenToClient(p));
        const TThemedScrollBar element = up ? (pressed ? tsArrowBtnUpPressed : hot ? tsArrowBtnUpHot : tsArrowBtnUpNormal)
                                            : (pressed ? tsArrowBtnDownPressed
                                               : hot   ? tsArrowBtnDownHot
                                                       : tsArrowBtnDownNormal);
        styles->DrawElement(dc, styles->GetElementDetails(element), r);
        return;
    }
    TThemedSpin element = tsUpNormal;
    if (FScrollDirection == 0 || FScrollDirection == 1) {
        const Integer base = up ? tsUpNormal : tsDownNormal;
        // The offset counts on the normal, hot, pressed and disabled values following one another
        // for each arrow. An enabled down arrow under the pointer gives tsDownNormal + 1, and
        // disabled wins over pressed and hot.
        const Integer offset = !GetEnabled() ? 3 : pressed ? 2 : FMouseInControl ? 1 : 0;
        element = TThemedSpin(base + offset);
    }
    TControl* edit = GetParent() ? GetParent()->GetParent() : nullptr;
    // The up arrow is shifted up by one pixel, while in the grid case the down arrow grows at the
    // bottom. For a client area of 17 by 10 in a grid, up is drawn in (-1, -1, 18, 9) and down in
    // (-1, 0, 18, 11).
    if (up) {
        r.Top -= 1;
        r.Bottom -= 1;
    }
    r.Left -= 1;
    if (!edit || !edit->GetParent() || kxIsClass(edit->GetParent(), u"TCustomGrid")) {
        if (!up) r.Bottom += 1;
        r.Right += 1;
    } else {
        r.Right += 2;
    }
    styles->DrawElement(dc, styles->GetElementDetails(element), r);
}

// ---- action link

bool TkxComboButtonActionLink::IsCheckedLinked() const {
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    TkxComboButton* b = Button();
    // Checked is linked only for a grouped button that may be released, and only while Down equals
    // the action's Checked. Without AllowAllUp, SetDown could refuse to follow an unchecking.
    return TControlActionLink::IsCheckedLinked() && action && b && b->GetGroupIndex() != 0 && b->GetAllowAllUp() &&
           b->GetDown() == action->GetChecked();
}

bool TkxComboButtonActionLink::IsGroupIndexLinked() const {
    auto* action = dynamic_cast<TCustomAction*>(GetAction());
    TkxComboButton* b = Button();
    return action && b && b->GetGroupIndex() == action->GetGroupIndex();
}

void TkxComboButtonActionLink::SetChecked(bool Value) {
    // The test compares Down with the action's current Checked, so this must be called before the
    // action stores the new value. If a button is up and the action already reports true, the link
    // counts as broken and Down stays as it is.
    if (IsCheckedLinked()) Button()->SetDown(Value);
}

void TkxComboButtonActionLink::SetGroupIndex(Integer Value) {
    // The same order applies here: the button follows only if its group still equals the action's
    // old one, so a group index set separately on the button is kept.
    if (IsGroupIndexLinked()) Button()->SetGroupIndex(Value);
}

VELMORA_PUBLISHED(TkxComboButton) {
    controlpublish::Common(r);
    controlpublish::Caption(r);
    r.Property(u"Action", &TkxComboButton::GetPublishedAction, &TkxComboButton::SetAction);
    r.Property(u"BiDiMode", &TkxComboButton::GetBiDiMode, &TkxComboButton::SetBiDiMode)
        .Stored(&TkxComboButton::IsBiDiModeStored);
    r.Property(u"ParentBiDiMode", &TkxComboButton::GetParentBiDiMode, &TkxComboButton::SetParentBiDiMode)
        .Default(true);
    r.Property(u"AllowAllUp", &TkxComboButton::GetAllowAllUp, &TkxComboButton::SetAllowAllUp).Default(false);
    r.Property(u"GroupIndex", &TkxComboButton::GetGroupIndex, &TkxComboButton::SetGroupIndex).Default(0);
    // SetDown turns true into false while GroupIndex is 0, so the group has to be set before Down;
    // keep this entry after GroupIndex.
    r.Property(u"Down", &TkxComboButton::GetDown, &TkxComboButton::SetDown).Default(false);
    r.Property(u"Flat", &TkxComboButton::GetFlat, &TkxComboButton::SetFlat).Default(false);
    r.Property(u"Glyph", &TkxComboButton::GetGlyph, &TkxComboButton::SetGlyph);
    r.Property(u"Layout", &TkxComboButton::GetLayout, &TkxComboButton::SetLayout).Default(blGlyphLeft);
    r.Property(u"Margin", &TkxComboButton::GetMargin, &TkxComboButton::SetMargin).Default(-1);
    r.Property(u"NumGlyphs", &TkxComboButton::GetNumGlyphs, &TkxComboButton::SetNumGlyphs).Default(1);
    r.Property(u"Spacing", &TkxComboButton::GetSpacing, &TkxComboButton::SetSpacing).Default(4);
    r.Property(u"Transparent", &TkxComboButton::GetTransparent, &TkxComboButton::SetTransparent).Default(true);
    r.Property(u"VisibleInGridRows", &TkxComboButton::GetVisibleInGridRows, &TkxComboButton::SetVisibleInGridRows)
        .Default(false);
}

} // namespace velmora
