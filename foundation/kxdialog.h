// The base of the pack's dialog components (filter, locate, lookup, search
// and record-view dialogs): a non-visual component that shows its form for
// one Execute and works on one dataset.
#pragma once

#include "platform/classes/component.h"

namespace velmora {

class TDataSet;

class TkxCustomDialog : public TComponent {
    VELMORA_CLASS(TkxCustomDialog, TComponent)
public:
    // Refreshes the pack's style colours first.
    explicit TkxCustomDialog(TComponent* AOwner);

    // Shows the dialog; True when the user confirmed. Descendants override
    // it: here it raises EAbstractError.
    virtual Boolean Execute();
    // The dataset the dialog works on. Descendants override it: here it
    // raises EAbstractError.
    virtual TDataSet* GetPrimaryDataSet();
};

} // namespace velmora
