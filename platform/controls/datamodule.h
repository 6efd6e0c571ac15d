// TDataModule: a non-visual container for the components a program shares
// (datasets, data sources, actions). A data module class made from a form
// file calls AfterConstruction() at the end of its constructor: it reads
// the module's resources and fires OnCreate; OnDestroy fires when it is freed.
#pragma once

#include "platform/classes/component.h"
#include "platform/controls/controltypes.h"

#include <vector>

namespace velmora {

class TDataModule : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDataModule, TComponent)
public:
    explicit TDataModule(TComponent* AOwner);
    ~TDataModule() override;

    void AfterConstruction();
    // Every owned component, when the module is the root.
    void GetChildren(TGetChildProc Proc, TComponent* Root) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

protected:
    virtual void DoCreate();
    virtual void DoDestroy();
    void BeforeDestruction() override;

private:
    bool FCreated = false;
};

// The data modules in existence, in creation order.
const std::vector<TDataModule*>& DataModules();

} // namespace velmora
