// A menu item that draws itself when its menu is owner-drawn: with the
// active style's menu parts when style services are enabled, else in the
// classic look, left to right or mirrored for a right-to-left menu. An item
// with its own drawing handlers on an owner-drawn menu is drawn only by
// them. Measuring is the platform's, unchanged.
#pragma once

#include "platform/controls/menus.h"

namespace velmora {

class TkxMenuItem : public TMenuItem {
    VELMORA_CLASS(TkxMenuItem, TMenuItem)
public:
    explicit TkxMenuItem(TComponent* AOwner) : TMenuItem(AOwner) {}

    void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel) override;
    void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) override;

private:
    void DrawThemed(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel, bool RightToLeft);
    void DrawClassic(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
    void DrawClassicMirrored(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool TopLevel);
};

// Registers TkxMenuItem for form streaming.
void kxMenuItemRegister();

} // namespace velmora
