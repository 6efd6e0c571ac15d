// The image-list speed button: properties, the state's image and painting.
#include "buttons/kxspeedbutton.h"

#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/actions.h"
#include "platform/controls/controlpublish.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windowclasses/stdpaint.h"

namespace velmora {

// ---- disabled text colours

void TkxDisabledTextColors::Assign(TPersistent* Source) {
    // Copies through the setters, so the target's button repaints once for each colour that really
    // changes.
    if (auto* s = dynamic_cast<TkxDisabledTextColors*>(Source)) {
        SetHighlightColor(s->FHighlightColor);
        SetShadeColor(s->FShadeColor);
        return;
    }
    // Any other source ends here, and so does nullptr, because dynamic_cast of a null pointer
    // gives null.
    inherited::Assign(Source);
}

// An equal value returns before the repaint. FButton may be null, and then the colour is only
// stored.
void TkxDisabledTextColors::SetHighlightColor(TColor Value) {
    if (Value == FHighlightColor) return;
    FHighlightColor = Value;
    if (FButton) FButton->Invalidate();
}

void TkxDisabledTextColors::SetShadeColor(TColor Value) {
    if (Value == FShadeColor) return;
    FShadeColor = Value;
    if (FButton) FButton->Invalidate();
}

// Both defaults repeat the field initialisers in the class, so a change to one has to be made in
// the other as well.
VELMORA_PUBLISHED(TkxDisabledTextColors) {
    using Self = TkxDisabledTextColors;
    r.Property(u"HighlightColor", &Self::GetHighlightColor, &Self::SetHighlightColor)
        .Type(TypeInfoColor())
        .Default(clBtnHighlight);
    r.Property(u"ShadeColor", &Self::GetShadeColor, &Self::SetShadeColor).Type(TypeInfoColor()).Default(clGray);
}

// ---- the button

VELMORA_MESSAGES(TkxSpeedButton) {
    m.On(CM_MOUSEENTER, &TkxSpeedButton::CMMouseEnter);
    m.On(CM_MOUSELEAVE, &TkxSpeedButton::CMMouseLeave);
}

// The colours object gets this button while it is still being built. That works because its
// constructor only stores the pointer.
TkxSpeedButton::TkxSpeedButton(TComponent* AOwner)
    : TGraphicControl(AOwner), FDisabledTextColors(std::make_unique<TkxDisabledTextColors>(this)) {
    // The bounds are inclusive: elements 0 and 1, each a Variant.
    Patch = VarArrayCreate({0, 1}, varVariant);
    SetWidth(25);
    SetHeight(25);
    // A press holds the mouse, so a release outside ends it too, and a
    // release over the button clicks it; no double clicks.
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csClickEvents);
    FControlStyle.Exclude(csDoubleClicks);
}

TkxSpeedButton::~TkxSpeedButton() = default;

Integer TkxSpeedButton::GetImageIndex() { return FImageIndex; }

void TkxSpeedButton::SetImageIndex(Integer Value) {
    if (Value == FImageIndex) return;
    FImageIndex = Value;
    Invalidate();
}

// Paint asks here and not GetImageIndex, so a descendant can show another image without altering
// the index that is published.
Integer TkxSpeedButton::GetPaintImageIndex() { return FImageIndex; }

String TkxSpeedButton::GetImageName() { return FImageName; }

void TkxSpeedButton::SetImageName(const String& Value) {
    if (Value == FImageName) return;
    FImageName = Value;
    Invalidate();
}

TCustomImageList* TkxSpeedButton::GetImageList() { return FImageList; }

// The free notification follows the pointer: the old list's is dropped before the new one's is
// requested. Without it Notification would not hear of a list being destroyed, and FImageList
// would dangle.
void TkxSpeedButton::SetImageList(TCustomImageList* Value) {
    if (Value == FImageList) return;
    if (FImageList) FImageList->RemoveFreeNotification(this);
    FImageList = Value;
    if (FImageList) FImageList->FreeNotification(this);
    Invalidate();
}

// The list belongs to someone else, so only the pointer is cleared when it goes. Paint then finds
// no list and draws no image.
void TkxSpeedButton::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImageList) FImageList = nullptr;
}

void TkxSpeedButton::SetFlat(Boolean Value) {
    if (Value == FFlat) return;
    FFlat = Value;
    Invalidate();
}

void TkxSpeedButton::SetMargin(Integer Value) {
    if (Value == FMargin) return;
    FMargin = Value;
    Invalidate();
}

// The value is kept as given. Paint tests it against 1, 2 and 3, so 5 acts just like 4.
void TkxSpeedButton::SetNumGlyphs(Integer Value) {
    if (Value == FNumGlyphs) return;
    FNumGlyphs = Value;
    Invalidate();
}

void TkxSpeedButton::SetShowText(Boolean Value) {
    if (Value == FShowText) return;
    FShowText = Value;
    Invalidate();
}

void TkxSpeedButton::SetSpacing(Integer Value) {
    if (Value == FSpacing) return;
    FSpacing = Value;
    Invalidate();
}

// csOpaque is kept the opposite of FTransparent, because an opaque control promises to cover its
// whole rectangle and a transparent one needs what lies behind it.
void TkxSpeedButton::SetTransparent(Boolean Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
}

Boolean TkxSpeedButton::UseThemeBackground() { return !kxGetAlwaysTransparent(GetParent()); }

// Takes over the action's image index only when the action list draws from the very list this
// button uses, since the same number in another list is another picture. The index must also
// exist: with 10 images, 9 is taken while 10 and -1 leave the button's own index alone.
void TkxSpeedButton::ActionChange(TObject* Sender, bool CheckDefaults) {
    inherited::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action || !action->GetActionList()) return;
    TCustomImageList* images = action->GetActionList()->GetImages();
    const Integer index = action->GetImageIndex();
    if (images && images == GetImageList() && index >= 0 && index < images->GetCount())
        SetImageIndex(index);
}

// The inherited call runs the user's handler, which may free this button. The guard notices that,
// so Invalidate is not called on a dead object. The repaint is needed because the press changes
// what Held returns.
void TkxSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseDown(Button, Shift, X, Y);
    if (alive) Invalidate();
}

// Guarded like MouseDown, and here the click handler can run as well.
void TkxSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TControlGuard alive(this);
    inherited::MouseUp(Button, Shift, X, Y);
    if (alive) Invalidate();
}

void TkxSpeedButton::CMMouseEnter(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return; // a child's enter, passed up
    FMouseInControl = true;
    Invalidate();
}

// Held turns false here even if the left button is still down, so dragging out raises the face and
// dragging back in lowers it again.
void TkxSpeedButton::CMMouseLeave(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (Message.LParam != 0) return;
    FMouseInControl = false;
    Invalidate();
}

Boolean TkxSpeedButton::Held() { return GetControlState().Contains(csLButtonDown) && FMouseInControl; }

// The last argument of Draw is the enabled look. With DrawDimmed false it is true, so a picture
// made for the disabled state is not greyed a second time. With DrawDimmed true an enabled button
// still draws in full colour.
void TkxSpeedButton::PaintImage(const TRect& Rect, Integer Index, Boolean DrawDimmed) {
    if (TCustomImageList* list = GetImageList())
        list->Draw(GetCanvas(), Rect.Left, Rect.Top, Index, DrawDimmed ? GetEnabled() : true);
}

namespace {

// Only a virtual image list is asked for names. Any other list, or null, gives -1, which Paint
// takes as no image.
Integer IndexOfName(TCustomImageList* List, const String& Name) {
    auto* named = dynamic_cast<TVirtualImageList*>(List);
    return named ? named->GetIndexByName(Name) : -1;
}

} // namespace

// Works from back to front: the face, the choice of image, the placing of image and caption, then
// the drawing of both. The rectangle r runs through all of it, so a change to r moves everything
// placed later.
void TkxSpeedButton::Paint() {
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const bool enabled = GetEnabled();
    const bool held = Held();
    const bool themed = kxUseThemes(GetParent());
    TCustomStyleServices* styles = StyleServices();
    if (themed) {
        // Brackets the face so that what it selects into the device context does not reach the
        // image and caption.
        const Integer saved = SaveDC(dc);
        if (styles->GetEnabled()) {
            // Themed faces can have see-through parts such as rounded corners, so the parent's
            // colour has to be down before the element is drawn.
            if (UseThemeBackground() && GetParent()) {
                canvas->GetBrush()->SetColor(LookColor(GetParent()->GetColor()));
                canvas->FillRect(GetClientRect());
            }
            TThemedElementDetails details;
            // Disabled outranks pressed, and pressed outranks hot. A flat button takes tool bar
            // elements, a raised one push button elements.
            if (FFlat)
                details = styles->GetElementDetails(!enabled          ? ttbButtonDisabled
                                                    : held            ? ttbButtonPressed
                                                    : FMouseInControl ? ttbButtonHot
                                                                      : ttbButtonNormal);
            else
                details = styles->GetElementDetails(!enabled          ? tbPushButtonDisabled
                                                    : held            ? tbPushButtonPressed
                                                    : FMouseInControl ? tbPushButtonHot
                                                                      : tbPushButtonNormal);
            styles->DrawElement(dc, details, GetClientRect());
            if (held && FFlat) canvas->GetFont()->SetColor(clHighlightText);
        }
        RestoreDC(dc, saved);
    }

    // The state's image: further indexes of the list, or by name.
    TCustomImageList* list = GetImageList();
    const String name = GetImageName();
    Integer index = -1;
    bool dimmed = false;
    // Without a name, or without a list, the picture goes by index. With no list the index has no
    // effect, since drawing also requires the list.
    if (!list || name.empty()) {
        index = GetPaintImageIndex();
        // No image stays no image in every state.
        if (index >= 0) {
            // With base index 6 and four glyphs: 6 is up, 7 disabled, 8 held, 9 hot. A state
            // without its own glyph falls through, so a held button with two glyphs shows 6.
            if (!enabled && FNumGlyphs > 1)
                index += 1;
            else if (held && FNumGlyphs > 2)
                index += 2;
            else if (FMouseInControl && FNumGlyphs > 3)
                index += 3;
        }
    } else if (enabled || FNumGlyphs < 2) {
        index = IndexOfName(list, name);
        // Dimming is asked for even while enabled. PaintImage greys only a disabled button.
        dimmed = FNumGlyphs == 1;
    } else {
        auto* named = dynamic_cast<TVirtualImageList*>(list);
        // With the suffix _Disabled, Save is looked up as Save_Disabled first. If that is missing,
        // the plain Save is used and greyed.
        index = IndexOfName(list, name + (named ? named->GetDisabledSuffix() : String(u"_Disabled")));
        if (index < 0) {
            index = IndexOfName(list, name);
            dimmed = true;
        }
    }

    TRect r = GetClientRect();
    Integer press = 0;
    if (FFlat) {
        // A flat, unthemed button shows an edge only while hot and enabled, or in the designer,
        // where it would otherwise be invisible.
        if (((FMouseInControl && enabled) || GetComponentState().Contains(csDesigning)) && !themed)
            DrawEdge(dc, r, held ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        press = 1;
    } else {
        // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so image and caption are placed
        // within the border.
        if (!themed)
            DrawFrameControl(dc, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (held ? UINT(DFCS_PUSHED) : 0u));
        press = 2;
    }
    canvas->GetBrush()->SetStyle(bsClear);
    // A margin shifts r right and down without resizing it. A held button then moves its content
    // by 1 pixel if flat, 2 if raised.
    if (FMargin != -1) r = MovedRect(r, FMargin, FMargin);
    if (held) r = MovedRect(r, press, press);

    TRect image = r;
    // Only the centred case gives the image rectangle the list's size. With a margin the image
    // starts at r's top left corner, which is all PaintImage reads.
    if (FMargin == -1 && list) image = CenteredRect(r, list->GetWidth(), list->GetHeight());
    if (image.Width() % 2 != 0) image = MovedRect(image, 1, 0);
    image = MovedRect(image, 0, 1);

    const String caption = GetCaption();
    const bool drawCaption = !caption.empty() && FShowText;
    Integer tw = 0, th = 0;
    if (drawCaption) {
        // The font must be set before measuring, or the sizes would belong to whatever font the
        // canvas held.
        canvas->GetFont()->Assign(GetFont());
        tw = canvas->TextWidth(caption);
        th = canvas->TextHeight(caption);
        // Image and caption part around the centre by the same distance. With spacing 4 and a text
        // height of 13, the image goes up 2 + 6 = 8 and the caption down 8. Without an image the
        // caption stays centred.
        image = MovedRect(image, 0, -(FSpacing / 2 + th / 2));
    }
    const bool drawImage = list && index != -1;
    TRect text = FMargin == -1 ? CenteredRect(r, tw, th) : r;
    if (drawImage) text = MovedRect(text, 0, th / 2 + FSpacing / 2);
    if (drawImage) PaintImage(image, index, dimmed);
    if (!drawCaption) return;
    // Must follow the font's Assign, which would overwrite the style's colour.
    if (TStyleManager::IsCustomStyleActive())
        canvas->GetFont()->SetColor(styles->GetStyleFontColor(enabled ? sfButtonTextNormal : sfButtonTextDisabled));
    const UINT flags = DT_SINGLELINE | DT_CENTER | DT_VCENTER;
    if (enabled) {
        DrawControlText(canvas, caption, text, flags, canvas->GetFont()->GetColor());
        return;
    }
    // The highlight copy lies one pixel right and down and is drawn first, so the shade copy
    // covers it and leaves only a lit edge.
    TRect shadow = MovedRect(text, 1, 1);
    DrawControlText(canvas, caption, shadow, flags, FDisabledTextColors->GetHighlightColor());
    DrawControlText(canvas, caption, text, flags, FDisabledTextColors->GetShadeColor());
}

VELMORA_PUBLISHED(TkxSpeedButton) {
    using Self = TkxSpeedButton;
    r.Property(u"Action", &Self::GetPublishedAction, &Self::SetAction);
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"Enabled", &Self::GetEnabled, &Self::SetEnabled).Default(true);
    r.Property(u"Font", &Self::GetFont, &Self::SetFont).Stored(&Self::IsOwnFont);
    r.Property(u"ParentFont", &Self::GetParentFont, &Self::SetParentFont).Default(true);
    r.Property(u"ParentShowHint", &Self::GetParentShowHint, &Self::SetParentShowHint).Default(true);
    r.Property(u"ShowHint", &Self::GetShowHint, &Self::SetShowHint).Stored(&Self::IsOwnShowHint);
    r.Event(u"OnClick", &Self::OnClick);
    r.Event(u"OnMouseDown", &Self::OnMouseDown);
    r.Event(u"OnMouseUp", &Self::OnMouseUp);
    r.Event(u"OnMouseMove", &Self::OnMouseMove);
    r.Property(u"ImageIndex", &Self::GetImageIndex, &Self::SetImageIndex);
    r.Property(u"ImageName", &Self::GetImageName, &Self::SetImageName);
    // The defaults -1 here, false for ShowText and false for Transparent match the field
    // initialisers of the class. NumGlyphs and Spacing declare none.
    r.Property(u"Margin", &Self::GetMargin, &Self::SetMargin).Default(-1);
    r.Property(u"NumGlyphs", &Self::GetNumGlyphs, &Self::SetNumGlyphs);
    r.Property(u"ShowText", &Self::GetShowText, &Self::SetShowText).Default(false);
    r.Property(u"Spacing", &Self::GetSpacing, &Self::SetSpacing);
    // The button is made opaque: a transparent one is the one written.
    r.Property(u"Transparent", &Self::GetTransparent, &Self::SetTransparent).Default(false);
    r.Property(u"AllowAllUp", &Self::GetAllowAllUp, &Self::SetAllowAllUp).Default(false);
    // The setter copies the two colours into the button's own object. The object passed in stays
    // the caller's.
    r.Property(u"DisabledTextColors", &Self::GetDisabledTextColors, &Self::SetDisabledTextColors);
    // Reads the button's own list, not the virtual GetImageList, so a list supplied by a
    // descendant is not taken for one set here.
    r.Property(u"ImageList", &Self::GetOwnImageList, &Self::SetImageList).Public();
    r.Property(u"Flat", &Self::GetFlat, &Self::SetFlat).Public();
}

// Registration lets the class be found by name when a form is loaded.
VELMORA_INITIALIZATION(kxspeedbutton, 2003) { RegisterClasses({TkxSpeedButton::StaticClass()}); }

} // namespace velmora
