// ImageName of the pack's buttons, the navigator's buttons and its
// background: the names of the image list the component draws from.
#pragma once

#include "platform/design/designintf.h"

namespace velmora {

class TCustomImageList;

class TkxImageNameProperty : public TStringProperty {
    VELMORA_CLASS(TkxImageNameProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& Proc) override;
    // The image list of the first component; null when it has none or it
    // cannot be read.
    virtual TCustomImageList* GetImages();
};

} // namespace velmora
