// TGraphicControl: a control without a window of its own. Its parent paints
// it (WM_PAINT with the parent's device context moved to the control) and
// routes the mouse to it; Paint draws on Canvas.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/controlcanvas.h"

namespace velmora {

class TGraphicControl : public TControl {
    VELMORA_CLASS(TGraphicControl, TControl)
    VELMORA_MESSAGE_MAP(TGraphicControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    TCanvas* GetCanvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void WMPaint(TWMPaint& Message);

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

} // namespace velmora
