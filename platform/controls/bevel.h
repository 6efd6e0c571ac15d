// TBevel: a windowless box, frame or line with a lowered or raised 3D look,
// to group or separate controls on a form.
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"

namespace velmora {

VELMORA_ENUM(TBevelShape, bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer);
VELMORA_ENUM(TBevelStyle, bsLowered, bsRaised);

class TBevel : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TBevel, TGraphicControl)
    VELMORA_OWN_APPEARANCE_STORED
public:
    explicit TBevel(TComponent* AOwner);

    TBevelShape GetShape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle GetStyle() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

} // namespace velmora
