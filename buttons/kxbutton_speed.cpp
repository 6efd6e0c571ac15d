// The glyph speed button: properties, press and release, groups, tracking
// and painting in the classic and the themed looks.
#include "buttons/kxbutton.h"
#include "buttons/kxspeed_internal.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/actions.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/menus.h"
#include "platform/graphics/frames.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/focus.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"

namespace velmora {

namespace {

// The speed buttons in existence.
Integer SpeedButtonCount = 0;

} // namespace

// Each handler decides for itself whether the base class sees the message. CMButtonPressed never
// passes it on, CMDialogChar does so only when the key is not its accelerator, and the others call
// the inherited handling first and then react.
VELMORA_MESSAGES(TkxCustomSpeedButton) {
    m.On(CM_BUTTONPRESSED, &TkxCustomSpeedButton::CMButtonPressed);
    m.On(CM_DIALOGCHAR, &TkxCustomSpeedButton::CMDialogChar);
    m.On(CM_ENABLEDCHANGED, &TkxCustomSpeedButton::CMEnabledChanged);
    m.On(CM_FONTCHANGED, &TkxCustomSpeedButton::CMFontChanged);
    m.On(CM_TEXTCHANGED, &TkxCustomSpeedButton::CMTextChanged);
    m.On(CM_SYSCOLORCHANGE, &TkxCustomSpeedButton::CMSysColorChange);
    m.On(CM_MOUSEENTER, &TkxCustomSpeedButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxCustomSpeedButton::CMMouseLeave);
    m.On(WM_LBUTTONDBLCLK, &TkxCustomSpeedButton::WMLButtonDblClk);
}

// The comma expression runs the style setup before the base constructor does any work. The
// OnChange handler captures this, which holds because the button owns the glyph object.
TkxCustomSpeedButton::TkxCustomSpeedButton(TComponent* AOwner)
    : TGraphicControl((TkxIntl::InitStyleColorsAndFonts(), AOwner)),
      FGlyph(std::make_unique<kxbutton::TButtonGlyph>()), FGlyph150(std::make_unique<TBitmap>()),
      FGlyph200(std::make_unique<TBitmap>()) {
    FGlyph->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(0, 0, 22, 23);
    FControlStyle = TControlStyle{csCaptureMouse, csDoubleClicks};
    SetParentFont(true);
    SetColor(clBtnFace);
    ++SpeedButtonCount;
}

TkxCustomSpeedButton::~TkxCustomSpeedButton() { --SpeedButtonCount; }

// ---- properties

void TkxCustomSpeedButton::SetGlyph(TBitmap* Value) {
    FGlyph->SetGlyph(Value);
    Invalidate();
}

void TkxCustomSpeedButton::SetGlyph150(TBitmap* Value) {
    FGlyph150->Assign(Value);
    Invalidate();
}

void TkxCustomSpeedButton::SetGlyph200(TBitmap* Value) {
    FGlyph200->Assign(Value);
    Invalidate();
}

// Picks the sharpest bitmap for the screen and falls through when a larger one is empty. At 192
// ppi with only Glyph150 filled, the first test fails and the second, 192 >= 144, returns
// Glyph150.
TBitmap* TkxCustomSpeedButton::GetEffectiveGlyph() {
    const Integer ppi = Screen->GetPixelsPerInch();
    if (ppi >= 192 && HaveGlyph200()) return FGlyph200.get();
    if (ppi >= 144 && HaveGlyph150()) return FGlyph150.get();
    return GetGlyph();
}

void TkxCustomSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
    // The strip holds at most four images; a request for 7 is stored as 4, and the comparison
    // below works on the clamped value.
    if (Value > 4) Value = 4;
    if (Value == FGlyph->GetNumGlyphs()) return;
    FGlyph->SetNumGlyphs(Value);
    Invalidate();
}

void TkxCustomSpeedButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value) return;
    FLayout = Value;
    Invalidate();
}

void TkxCustomSpeedButton::SetMargin(Integer Value) {
    // -1 is the lowest value accepted; anything below it is ignored and the old margin stays.
    if (Value == FMargin || Value < -1) return;
    FMargin = Value;
    Invalidate();
}

void TkxCustomSpeedButton::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

void TkxCustomSpeedButton::SetTransparent(Boolean Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    // csOpaque must stay the reverse of FTransparent, since it tells the parent whether it has to
    // paint beneath this button.
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

void TkxCustomSpeedButton::SetFlat(Boolean Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TkxCustomSpeedButton::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    // The free notification is what lets Notification clear FImages when the list is destroyed
    // first. The old list is released before the new one is registered, so only the current list
    // reports to this button.
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    Invalidate();
}

TCustomImageList* TkxCustomSpeedButton::GetImages() { return FImages; }

void TkxCustomSpeedButton::SetImageIndex(Integer Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

void TkxCustomSpeedButton::SetGlyphAutoShrink(Boolean Value) {
    if (Value == FGlyphAutoShrink) return;
    FGlyphAutoShrink = Value;
    Invalidate();
}

void TkxCustomSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

void TkxCustomSpeedButton::CopyImage(TCustomImageList* ImageList, Integer Index) {
    if (!ImageList) return;
    TBitmap image(ImageList->GetWidth(), ImageList->GetHeight());
    TCanvas* canvas = image.GetCanvas();
    // The fuchsia fill marks the pixels the list image leaves untouched, so they can serve as the
    // glyph's transparent colour. The bitmap is a local that dies on return, so SetGlyph must not
    // hold on to the pointer.
    canvas->GetBrush()->SetColor(clFuchsia);
    canvas->FillRect(Rect(0, 0, image.GetWidth(), image.GetHeight()));
    ImageList->Draw(canvas, 0, 0, Index);
    SetGlyph(&image);
}

// The glyph is not written to the form when the action supplies an image, as ActionChange copies
// that image in again. The const_cast is there only because GetAction is not const.
bool TkxCustomSpeedButton::GlyphStored() const {
    auto* action = dynamic_cast<TCustomAction*>(const_cast<TkxCustomSpeedButton*>(this)->GetAction());
    return !(action && action->GetImages() && action->GetImageIndex() >= 0);
}

TClass TkxCustomSpeedButton::GetActionLinkClass() const { return TSpeedButtonActionLink::StaticClass(); }

void TkxCustomSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    inherited::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action) return;
    // With CheckDefaults set, a group already chosen on the button wins over the action's; only a
    // button still in group 0 takes it over.
    if (!CheckDefaults || IsClickButton()) SetGroupIndex(action->GetGroupIndex());
    TCustomImageList* images = action->GetImages();
    const Integer index = action->GetImageIndex();
    const bool supplies = images && index >= 0 && index < images->GetCount();
    // The button follows the action's image: a new one replaces the glyph.
    if (supplies && index != FActionImageIndex) {
        // Going from index 3 to 5 records 5 and empties the glyph, so the test below finds it
        // empty and copies image 5. With an unchanged index the glyph is left alone, which keeps
        // one set by hand.
        FActionImageIndex = index;
        SetGlyph(nullptr);
    }
    if (GetGlyph()->GetEmpty() && supplies) CopyImage(images, index);
}

// ---- groups

Boolean TkxCustomSpeedButton::IsClickButton() { return FGroupIndex == 0; }

// Tells the siblings about this button through their common parent. The pointer travels as a
// TObject* because CMButtonPressed reads it back as one; casting straight from the derived type
// could give another address.
void TkxCustomSpeedButton::UpdateExclusive() {
    if (FGroupIndex == 0 || !GetParent()) return;
    TMessage m{CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TObject*>(this)), 0};
    GetParent()->Broadcast(m);
}

// Group 0 buttons can never stay down. A down button in a group without AllowAllUp refuses to come
// up here; it is released only by CMButtonPressed, when another button of its group goes down.
void TkxCustomSpeedButton::SetDown(Boolean Value) {
    if (IsClickButton()) Value = false;
    if (Value == FDown || (FDown && !FAllowAllUp)) return;
    FDown = Value;
    if (Value) {
        const bool wasUp = FState == bsUp;
        FState = bsExclusive;
        if (wasUp) Invalidate();
        // FDown has to be set before this broadcast, because the receivers ask the sender's
        // GetDown to decide whether to release themselves.
        UpdateExclusive();
    } else {
        FState = bsUp;
        Repaint();
    }
}

void TkxCustomSpeedButton::SetGroupIndex(Integer Value) {
    if (Value == FGroupIndex) return;
    FGroupIndex = Value;
    // A button that is already down when it joins a group releases the one that was down there.
    // The broadcast also hands this button's AllowAllUp to its new group.
    UpdateExclusive();
}

void TkxCustomSpeedButton::SetAllowAllUp(Boolean Value) {
    if (Value == FAllowAllUp) return;
    FAllowAllUp = Value;
    UpdateExclusive();
}

// Keeps one button down per group. If A is down and B is pressed, A receives B as sender, sees
// both down and clears its own FDown directly; going through SetDown would be refused without
// AllowAllUp.
void TkxCustomSpeedButton::CMButtonPressed(TMessage& Message) {
    if (Integer(Message.WParam) != FGroupIndex) return;
    auto* sender = dynamic_cast<TkxCustomSpeedButton*>(reinterpret_cast<TObject*>(Message.LParam));
    if (!sender || sender == this) return;
    if (sender->GetDown() && FDown) {
        FDown = false;
        FState = bsUp;
        if (auto* action = dynamic_cast<TCustomAction*>(GetAction())) action->SetChecked(false);
        Invalidate();
    }
    // The field is written directly, not through SetAllowAllUp, since the setter would broadcast
    // again from every receiver.
    FAllowAllUp = sender->GetAllowAllUp();
}

// ---- press, release and tracking

Boolean TkxCustomSpeedButton::Inside(Integer X, Integer Y) {
    return X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
}

void TkxCustomSpeedButton::Click() { inherited::Click(); }

void TkxCustomSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseDown(Button, Shift, X, Y);
    // The inherited call runs the user's event handler, which may destroy this button, so the
    // guard is asked before any member is touched.
    if (!alive || Button != mbLeft || !GetEnabled()) return;
    if (!FDown) {
        FState = bsDown;
        Invalidate();
    }
    FDragging = true;
}

void TkxCustomSpeedButton::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseMove(Shift, X, Y);
    if (!alive) return;
    if (FDragging) {
        // While the button is held, its look follows the pointer: pressed inside, up outside. A
        // button that is already down keeps the exclusive look wherever the pointer goes.
        const TButtonState state = FDown ? bsExclusive : Inside(X, Y) ? bsDown : bsUp;
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        UpdateTracking();
    }
}

// Ends a press begun in MouseDown; a release without one stops at the FDragging test. State and
// group are settled before Click, because the click handler may read Down or destroy the button,
// and tracking is then refreshed only if it is still alive.
void TkxCustomSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseUp(Button, Shift, X, Y);
    if (!alive || !FDragging) return;
    FDragging = false;
    const bool doClick = Inside(X, Y);
    if (IsClickButton()) {
        FState = bsUp;
        // Forgetting the hot state makes UpdateTracking evaluate it anew, since CMMouseEnter
        // ignores a flat classic button that is already marked as hot.
        FMouseInControl = false;
        if (doClick) Invalidate();
    } else if (doClick) {
        SetDown(!FDown);
        // SetDown does not invalidate here when going down, because FState is already bsDown and
        // not bsUp. This line also redraws a button that SetDown refused to release.
        if (FDown) Invalidate();
    } else {
        if (FDown) FState = bsExclusive;
        Invalidate();
    }
    if (doClick) Click();
    if (alive) UpdateTracking();
}

void TkxCustomSpeedButton::UpdateTracking() {
    if (!FFlat || !GetEnabled()) return;
    TPoint p;
    GetCursorPos(p);
    // Sends itself an enter or leave according to the control really under the cursor. LParam is
    // 0, so the handlers take it as the button's own message and not a child's.
    Perform(FindDragTarget(p, true) == this ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TkxCustomSpeedButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return; // a child's enter, passed up
    // In the classic look only a flat, enabled button turns hot, and only while no mouse capture
    // is held and automatic dragging is off. With themes every button tracks the mouse, but never
    // at design time.
    const bool flat = FFlat && !FMouseInControl && GetEnabled() && GetDragMode() != dmAutomatic && !GetCapture();
    if ((flat || kxUseThemes(this)) && !GetComponentState().Contains(csDesigning)) {
        FMouseInControl = true;
        if (GetEnabled()) Invalidate();
    }
}

void TkxCustomSpeedButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return;
    if ((FFlat && FMouseInControl && GetEnabled() && !FDragging) || kxUseThemes(this)) {
        FMouseInControl = false;
        if (GetEnabled()) Invalidate();
    }
}

void TkxCustomSpeedButton::WMLButtonDblClk(TWMLButtonDblClk& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    // A double click counts only on a button that is down, and the guard covers a button destroyed
    // by the inherited handling.
    if (alive && FDown) DblClick();
}

void TkxCustomSpeedButton::CMDialogChar(TCMDialogChar& Message) {
    if (IsAccel(Message.CharCode(), GetCaption()) && GetEnabled() && GetVisible() && GetParent() &&
        GetParent()->GetShowing()) {
        // The click handler may destroy the button, so after it only the message is touched.
        // Result 1 reports the key as used.
        Click();
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxCustomSpeedButton::CMEnabledChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The glyph is prepared for the new state before the repaint. UpdateTracking matters only on
    // enabling, as it returns at once for a disabled button.
    FGlyph->CreateButtonGlyph(GetEnabled() ? bsUp : bsDisabled);
    UpdateTracking();
    Repaint();
}

void TkxCustomSpeedButton::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TkxCustomSpeedButton::CMTextChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    Invalidate();
}

void TkxCustomSpeedButton::CMSysColorChange(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    FGlyph->Invalidate();
    FGlyph->CreateButtonGlyph(FState);
}

void TkxCustomSpeedButton::Loaded() {
    inherited::Loaded();
    // Enabled may have been read from the form after the glyph, so the image for the final state
    // is asked for once loading is complete.
    FGlyph->CreateButtonGlyph(GetEnabled() ? bsUp : bsDisabled);
}

// ---- painting

void TkxCustomSpeedButton::Paint() {
    if (!GetCaption().empty() || FImageIndex >= 0) {
        BasePaint();
        return;
    }
    // The glyph alone, centred, without a frame: the strip's first image in
    // every state, scaled to the screen.
    TBitmap* glyph = GetEffectiveGlyph();
    if (glyph->GetWidth() == 0 || glyph->GetHeight() == 0) return;
    TCanvas* canvas = GetCanvas();
    const bool base = glyph == GetGlyph();
    const Integer ppi = Screen->GetPixelsPerInch();
    Integer w = glyph->GetWidth(), h = glyph->GetHeight();
    // Only the base glyph is scaled up from 96 ppi; the 150 and 200 bitmaps keep their own pixel
    // size.
    if (ppi > 96 && base) {
        w = kxAdjustPixels(w, 96);
        h = kxAdjustPixels(h, 96);
    }
    const Integer n = GetNumGlyphs();
    // Centres one image of the strip. At 96 ppi a 32x16 strip of two on a 22x23 button gives a
    // 16x16 image at left (22 - 16) / 2 = 3 and top (23 - 16) / 2 = 3.
    TRect r = Bounds((GetWidth() - w / n) / 2, (GetHeight() - h) / 2, w / n, h);
    Integer offset = 0;
    if (FState == bsDown || FState == bsExclusive) {
        offset = 1;
        if (FState == bsExclusive && !(FFlat && FMouseInControl)) FillChecker(canvas, GetClientRect(), clBtnFace, clBtnHighlight);
    }
    Integer scale = 1;
    // A negative edge means the image is larger than the button, which then gets it at half size,
    // once. A 48x48 image on a 32x32 button has left -8 and becomes 24x24 at 4,4. An overhang of
    // one pixel divides to 0 and does not shrink.
    if (FGlyphAutoShrink && (r.Left < 0 || r.Top < 0)) {
        const Integer hw = r.Width() / 2, hh = r.Height() / 2;
        r = Bounds((GetWidth() - hw) / 2, (GetHeight() - hh) / 2, hw, hh);
        scale = 2;
    }
    r = MovedRect(r, offset, offset);
    kxbutton::TQuietBitmap quiet(glyph);
    kxDrawScaledImage(canvas, glyph, n, r, base ? 96 * scale : ppi, glyph->GetTransparentColor());
}

void TkxCustomSpeedButton::BasePaint() {
    if (GetEnabled()) {
        // Painting brings FState in line with Enabled. A button enabled again returns to the
        // exclusive look if it is down in a group, otherwise to up; a disabled one also loses any
        // press in progress.
        if (FState == bsDisabled) FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    } else {
        FState = bsDisabled;
        FDragging = false;
    }
    TCanvas* canvas = GetCanvas();
    canvas->GetFont()->Assign(GetFont());
    HDC dc = canvas->GetHandle();
    const bool pressed = FState == bsDown || FState == bsExclusive;
    TRect r = GetClientRect();
    if (!kxUseThemes(this)) {
        if (FFlat) {
            // A classic flat button has an edge only while pressed, hot or being designed.
            // BF_MIDDLE fills the inside, so it is left out for a transparent button.
            if (pressed || (FMouseInControl && GetEnabled()) || GetComponentState().Contains(csDesigning))
                DrawEdge(dc, r, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER,
                         BF_RECT | (FTransparent ? 0u : UINT(BF_MIDDLE)));
            else if (!FTransparent) {
                canvas->GetBrush()->SetColor(GetColor());
                canvas->FillRect(r);
            }
            r = InflatedRect(r, -1, -1);
        } else {
            // DFCS_ADJUSTRECT shrinks r to the area inside the frame, so the checker pattern below
            // does not cover the border.
            DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? UINT(DFCS_PUSHED) : 0u));
        }
        TPoint offset{0, 0};
        if (pressed) {
            offset = TPoint{1, 1};
            if (FState == bsExclusive && !(FFlat && FMouseInControl)) FillChecker(canvas, r, clBtnFace, clBtnHighlight);
        }
        Draw(canvas, offset, TThemedElementDetails{}, false);
        return;
    }
    // A transparent button shows the parent, which has painted beneath it
    // already; an opaque one is erased as the parent erases.
    if (!FTransparent && GetParent()) {
        canvas->GetBrush()->SetColor(LookColor(GetParent()->GetColor()));
        canvas->FillRect(r);
    }
    TCustomStyleServices* styles = StyleServices();
    const bool custom = TStyleManager::IsCustomStyleActive();
    const bool disabled = FState == bsDisabled;
    const bool hot = !disabled && !pressed && FMouseInControl;
    TThemedElementDetails details;
    if (FFlat || custom) {
        details = styles->GetElementDetails(disabled  ? ttbButtonDisabled
                                            : pressed ? ttbButtonPressed
                                            : hot     ? ttbButtonHot
                                                      : ttbButtonNormal);
        if (!custom) {
            styles->DrawElement(dc, details, r);
            // The toolbar element has just been drawn; only the details passed on to Draw change,
            // to those of a disabled push button.
            if (disabled) details = styles->GetElementDetails(tbPushButtonDisabled);
        } else if (!(FFlat && !pressed && !hot)) {
            styles->DrawElement(dc, details, r);
        }
    } else {
        details = styles->GetElementDetails(disabled  ? tbPushButtonDisabled
                                            : pressed ? tbPushButtonPressed
                                            : hot     ? tbPushButtonHot
                                                      : tbPushButtonNormal);
        styles->DrawElement(dc, details, r);
    }
    const TPoint offset = pressed && FFlat ? TPoint{1, 0} : TPoint{0, 0};
    Draw(canvas, offset, details, false);
}

void TkxCustomSpeedButton::Draw(TCanvas* ACanvas, TPoint Offset, const TThemedElementDetails& Details,
                                Boolean PaintOnGlass) {
    TCustomImageList* images = GetImages();
    if (!images || FImageIndex < 0) {
        // These fields are per-call input for the glyph object and must be set before its Draw.
        FGlyph->FPaintOnGlass = PaintOnGlass;
        FGlyph->FThemeDetails = Details;
        FGlyph->FThemesEnabled = true;
        FGlyph->FThemeTextColor = GetStyleElements().Contains(seFont);
        FGlyph->Draw(ACanvas, GetClientRect(), Offset, GetCaption(), FLayout, FMargin, FSpacing, FState,
                     FTransparent, DrawTextBiDiModeFlags(0));
        return;
    }
    // The list image is centred and then shifted; layout, margin and spacing play no part. In a
    // client width of 22, an image 16 wide with an offset of 1 lands at 3 + 1 = 4.
    const Integer x = (GetClientWidth() - images->GetWidth()) / 2 + Offset.X;
    const Integer y = (GetClientHeight() - images->GetHeight()) / 2 + Offset.Y;
    images->Draw(ACanvas, x, y, FImageIndex, GetEnabled());
}

// ---- publishing

VELMORA_PUBLISHED(TkxCustomSpeedButton) {}

VELMORA_PUBLISHED(TkxGlyphSpeedButton) {
    using Self = TkxGlyphSpeedButton;
    kxbutton::PublishSpeedButton(r);
    // The Stored predicates decide whether these two bitmaps are written to the form at all.
    r.Property(u"Glyph150", &Self::GetGlyph150, &Self::SetGlyph150).Stored(&Self::Glyph150Stored);
    r.Property(u"Glyph200", &Self::GetGlyph200, &Self::SetGlyph200).Stored(&Self::Glyph200Stored);
}

// Registration lets a form being loaded create the button from its class name.
VELMORA_INITIALIZATION(kxbutton_speed, 2001) { RegisterClasses({TkxGlyphSpeedButton::StaticClass()}); }

} // namespace velmora
