// The tool bar and its buttons.
#include "buttons/kxtoolbar.h"

#include "buttons/kxspeed_internal.h"
#include "foundation/kxcommon.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/margins.h"
#include "platform/controls/toolbar.h"

namespace velmora {

namespace {

// The image height a separator spans when no image list says: the usual
// small tool-bar image.
constexpr Integer SeparatorHeightWithoutImages = 16;

} // namespace

// ---- the bar

TkxToolBar::TkxToolBar(TComponent* AOwner) : TPanel(AOwner) { SetCaption(u""); }

// The bar doesn't own the list. It registers for free notification so that Notification can clear
// FImages when the list is destroyed, and it drops the old list's registration before the pointer
// is replaced. Null is accepted and leaves the bar without images.
void TkxToolBar::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages) FImages->FreeNotification(this);
    Invalidate();
}

// Without this reset, buttons asking the bar through GetImages would get a pointer to a destroyed
// list. Removal of other components leaves FImages alone.
void TkxToolBar::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
}

// ---- the buttons

TkxToolButton::TkxToolButton(TComponent* AOwner) : TkxCustomSpeedButton(AOwner) {
    SetFlat(true);
    SetAlign(alLeft);
    // Makes the margins below count in the alignment: one pixel free above and below, none between
    // neighbouring buttons.
    SetAlignWithMargins(true);
    GetMargins()->SetTop(1);
    GetMargins()->SetBottom(1);
    GetMargins()->SetLeft(0);
    GetMargins()->SetRight(0);
}

void TkxToolButton::SetStyle(TkxToolButtonStyle Value) {
    if (FStyle == Value) return;
    FStyle = Value;
    Invalidate();
}

// The parent is looked up on each call, so a button moved to another bar uses that bar's list at
// once. A bar without a list yields null; the inherited list serves only under other parents.
TCustomImageList* TkxToolButton::GetImages() {
    if (auto* bar = dynamic_cast<TkxToolBar*>(GetParent())) return bar->GetImages();
    if (auto* bar = dynamic_cast<TToolBar*>(GetParent())) return bar->GetImages();
    return inherited::GetImages();
}

// The style can only narrow the inherited answer: a separator never counts as a click button.
Boolean TkxToolButton::IsClickButton() { return inherited::IsClickButton() && FStyle == kxtoolbar::tbsButton; }

void TkxToolButton::Draw(TCanvas* ACanvas, TPoint Offset, const TThemedElementDetails& Details,
                         Boolean PaintOnGlass) {
    if (FStyle != kxtoolbar::tbsSeparator) {
        inherited::Draw(ACanvas, Offset, Details, PaintOnGlass);
        return;
    }
    TCustomImageList* images = GetImages();
    const Integer imageHeight = images ? images->GetHeight() : SeparatorHeightWithoutImages;
    // Centres a two-pixel-wide strip: a client width of 8 gives x = 3 before the offset.
    const Integer x = (GetClientWidth() - 2) / 2 + Offset.X;
    // A client height of 22 with no image list gives (22 - 16) / 2 = 3 before the offset.
    const Integer y = (GetClientHeight() - imageHeight) / 2 + Offset.Y;
    if (GetEnabled()) SetEnabled(false);
    TPen* pen = ACanvas->GetPen();
    pen->SetColor(kxUseThemes(this) ? StyleServices()->GetStyleFontColor(sfButtonTextDisabled) : clGray);
    ACanvas->MoveTo(x, y);
    ACanvas->LineTo(x, GetClientHeight() - y);
}

// ---- publishing

VELMORA_PUBLISHED(TkxToolBar) {
    r.Property(u"Images", &TkxToolBar::GetImages, &TkxToolBar::SetImages);
}

VELMORA_PUBLISHED(TkxToolButton) {
    // Made aligned left with margins: other settings are the ones written.
    kxbutton::PublishSpeedButton(r, alLeft);
    // The default must match the constructor's SetAlignWithMargins(true), or streaming would omit
    // the wrong value.
    r.Property(u"AlignWithMargins", &TkxToolButton::GetAlignWithMargins, &TkxToolButton::SetAlignWithMargins)
        .Default(true);
    r.Property(u"Style", &TkxToolButton::GetStyle, &TkxToolButton::SetStyle).Default(kxtoolbar::tbsButton);
}

VELMORA_INITIALIZATION(kxtoolbar, 2002) {
    RegisterClasses({TkxToolBar::StaticClass(), TkxToolButton::StaticClass()});
}

} // namespace velmora
