// TCustomFrame and TFrame: a reusable group of controls designed on its own
// and placed on forms (or other frames) as one control. A frame class made
// from a form file calls AfterConstruction() at the end of its constructor
// to read its resources.
#pragma once

#include "platform/controls/wincontrol.h"

namespace velmora {

class TCustomFrame : public TWinControl {
    VELMORA_CLASS(TCustomFrame, TWinControl)
public:
    explicit TCustomFrame(TComponent* AOwner);

    // Reads the frame resources of the class and its ancestors (none is fine).
    void AfterConstruction();
    // The controls and, for the frame itself as root, its owned
    // non-visual components.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

protected:
    void CreateParams(TCreateParams& Params) override;
};

class TFrame : public TCustomFrame {
    VELMORA_CLASS_PUBLISHED(TFrame, TCustomFrame)
public:
    explicit TFrame(TComponent* AOwner) : TCustomFrame(AOwner) {}
};

} // namespace velmora
