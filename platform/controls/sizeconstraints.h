// TSizeConstraints: the smallest and largest size a control may take; 0 means
// no limit.
#pragma once

#include "platform/controls/controltypes.h"
#include "platform/classes/persistent.h"

namespace velmora {

using TConstraintSize = Integer;

class TSizeConstraints : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TSizeConstraints, TPersistent)
public:
    explicit TSizeConstraints(TControl* Control);

    void Assign(TPersistent* Source) override;

    // A negative size raises ERangeError. A maximum below the minimum lowers
    // the minimum to it; a minimum above the maximum raises the maximum.
    TConstraintSize GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(TConstraintSize Value);
    TConstraintSize GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(TConstraintSize Value);
    TConstraintSize GetMinHeight() const { return FMinHeight; }
    void SetMinHeight(TConstraintSize Value);
    TConstraintSize GetMinWidth() const { return FMinWidth; }
    void SetMinWidth(TConstraintSize Value);
    TControl* GetControl() const { return FControl; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    TPersistent* GetOwner() const override;

private:
    TControl* FControl;
    TConstraintSize FMaxHeight = 0;
    TConstraintSize FMaxWidth = 0;
    TConstraintSize FMinHeight = 0;
    TConstraintSize FMinWidth = 0;
};

} // namespace velmora
