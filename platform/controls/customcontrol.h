// TCustomControl: a windowed control that paints itself: WM_PAINT gives its
// Canvas the paint device context and calls Paint.
#pragma once

#include "platform/controls/controlcanvas.h"
#include "platform/controls/wincontrol.h"

namespace velmora {

class TCustomControl : public TWinControl {
    VELMORA_CLASS(TCustomControl, TWinControl)
    VELMORA_MESSAGE_MAP(TCustomControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    TCanvas* GetCanvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC DC) override;
    void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

} // namespace velmora
