// A small tool bar: a panel that lends its image list to the speed buttons
// placed on it. A tool button paints from its bar's Images (or from the
// platform tool bar's, or its own off a bar); a separator button draws a
// vertical line and stays disabled.
#pragma once

#include "buttons/kxbutton.h"
#include "platform/controls/panels.h"

namespace velmora {

// The members share their names with the platform tool button's styles, so
// they live in the unit's own namespace: kxtoolbar::tbsSeparator.
namespace kxtoolbar {
VELMORA_ENUM(TkxToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton);
VELMORA_ENUM(TkxToolButtonState, tbsChecked, tbsPressed, tbsEnabled, tbsHidden, tbsIndeterminate, tbsWrap,
             tbsEllipses, tbsMarked);
} // namespace kxtoolbar
using kxtoolbar::TkxToolButtonState;
using kxtoolbar::TkxToolButtonStyle;

// Publishes the panel's properties as they are, and Images.
class TkxToolBar : public TPanel {
    VELMORA_CLASS_PUBLISHED(TkxToolBar, TPanel)
public:
    explicit TkxToolBar(TComponent* AOwner);

    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TCustomImageList* FImages = nullptr;
};

class TkxToolButton : public TkxCustomSpeedButton {
    VELMORA_CLASS_PUBLISHED(TkxToolButton, TkxCustomSpeedButton)
public:
    explicit TkxToolButton(TComponent* AOwner);

    // Only tbsButton (a click button) and tbsSeparator change behaviour.
    TkxToolButtonStyle GetStyle() const { return FStyle; }
    void SetStyle(TkxToolButtonStyle Value);

    TCustomImageList* GetImages() override;
    Boolean IsClickButton() override;

protected:
    void Draw(TCanvas* ACanvas, TPoint Offset, const TThemedElementDetails& Details, Boolean PaintOnGlass) override;

private:
    TkxToolButtonStyle FStyle = kxtoolbar::tbsButton;
};

} // namespace velmora
