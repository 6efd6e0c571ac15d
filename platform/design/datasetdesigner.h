// The designer object of a dataset: what the IDE's fields editor keeps to
// follow one dataset while it is open. A design tool that changes the
// dataset's fields asks it to refresh; the object belongs to the IDE (never
// to the tool) and lets go of its dataset when the dataset goes first.
#pragma once

#include "platform/classes/component.h"

#include <functional>

namespace velmora {

class TDataSet;

class TDataSetDesigner : public TComponent {
    VELMORA_CLASS(TDataSetDesigner, TComponent)
public:
    // Becomes the dataset's designer (one per dataset: a second raises
    // EInvalidOperation).
    explicit TDataSetDesigner(TDataSet* DataSet);
    ~TDataSetDesigner() override;

    // Null once the dataset is gone.
    TDataSet* GetDataSet() const { return FDataSet; }
    // The dataset's fields changed: the editor reads them again.
    virtual void Refresh();
    Integer GetRefreshCount() const { return FRefreshCount; }
    std::function<void()> OnRefresh;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet;
    Integer FRefreshCount = 0;
};

// The designer object following DataSet; null when none.
TDataSetDesigner* GetDataSetDesigner(TDataSet* DataSet);

} // namespace velmora
