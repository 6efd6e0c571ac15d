// The dataset reference of lookup combos and the pack's data source: the
// designer's datasets, only those that are datasets with a name.
#pragma once

#include "platform/design/designintf.h"

namespace velmora {

class TkxDataSetProperty : public TComponentProperty {
    VELMORA_CLASS(TkxDataSetProperty, TComponentProperty)
public:
    using TComponentProperty::TComponentProperty;
    void GetValues(const TGetStrProc& Proc) override;
    // The filter of the designer's names: passes S on when it names a
    // dataset with a non-empty name.
    void kxGetStrProc(const String& S);

private:
    // Set for the duration of one GetValues call.
    const TGetStrProc* FProc = nullptr;
};

} // namespace velmora
