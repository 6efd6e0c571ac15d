// TPaintBox: a windowless area the program paints in OnPaint, on Canvas
// (prepared with the box's font and colour as the brush).
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"

namespace velmora {

class TPaintBox : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TPaintBox, TGraphicControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TPaintBox(TComponent* AOwner);

    TNotifyEvent OnPaint;

protected:
    void Paint() override;
};

} // namespace velmora
