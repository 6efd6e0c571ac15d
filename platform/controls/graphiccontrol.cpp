/*
 * Owns the canvas that Paint draws on and runs Paint from WM_PAINT, doing nothing when the message
 * carries no device context or the control is being destroyed.
 */
#include "platform/controls/graphiccontrol.h"

namespace velmora {

VELMORA_MESSAGES(TGraphicControl) { m.On(WM_PAINT, &TGraphicControl::WMPaint); }

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::WMPaint(TWMPaint& Message) {
    if (!Message.DC() || FComponentState.Contains(csDestroying)) return;
    PaintOnCanvas(FCanvas.get(), Message.DC(), [this] { Paint(); });
}

} // namespace velmora
