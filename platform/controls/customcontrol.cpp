/*
 * Routes WM_PAINT through the inherited handler to PaintWindow, which lends the device context to
 * the control's canvas and calls Paint there. The csCustomPaint state is set for the length of
 * that trip.
 */
#include "platform/controls/customcontrol.h"

namespace velmora {

VELMORA_MESSAGES(TCustomControl) { m.On(WM_PAINT, &TCustomControl::WMPaint); }

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::WMPaint(TWMPaint& Message) {
    // The paint handler comes round to PaintWindow, and so to Paint.
    FControlState.Include(csCustomPaint);
    // Painting may destroy the control, so the flag is cleared, on both ways out, only while it
    // still exists.
    TControlGuard alive(this);
    try {
        VELMORA_INHERITED_MESSAGE(Message);
    } catch (...) {
        if (alive) FControlState.Exclude(csCustomPaint);
        throw;
    }
    if (alive) FControlState.Exclude(csCustomPaint);
}

void TCustomControl::PaintWindow(HDC DC) {
    PaintOnCanvas(FCanvas.get(), DC, [this] {
        FCanvas->UpdateTextFlags();
        Paint();
    });
}

} // namespace velmora
