// TControlCanvas: a canvas that draws on a control. It takes the device
// context of the control's window (a graphic control: its parent's, moved to
// the control's origin and clipped to it) when a drawing first needs one,
// and gives it back after the message being handled.
#pragma once

#include "platform/graphics/canvas.h"

#include <functional>

namespace velmora {

class TControl;

class TControlCanvas : public TCanvas {
    VELMORA_CLASS(TControlCanvas, TCanvas)
public:
    TControlCanvas() = default;
    ~TControlCanvas() override;

    TControl* GetControl() const { return FControl; }
    void SetControl(TControl* AControl);
    // Gives the device context back (when the canvas holds one of its own).
    void FreeHandle();
    // Right-to-left reading follows the control.
    void UpdateTextFlags();

protected:
    void CreateHandle() override;

private:
    TControl* FControl = nullptr;
    HDC FDeviceContext = nullptr;
    HWND FWindowHandle = nullptr;
};

// Gives back the device contexts of every unlocked control canvas (after
// each window message).
void FreeDeviceContexts();

// Lends Canvas the device context DC while Paint runs, the canvas locked so
// that FreeDeviceContexts leaves it alone; the canvas lets go of DC
// afterwards, also when Paint throws. When Paint frees the canvas's control,
// and the canvas with it, nothing is touched.
void PaintOnCanvas(TControlCanvas* Canvas, HDC DC, const std::function<void()>& Paint);

} // namespace velmora
