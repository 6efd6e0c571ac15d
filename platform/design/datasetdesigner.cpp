/*
 * Keeps one process-wide map from dataset to designer object. The constructor adds an entry,
 * GetDataSetDesigner reads it, and either the destructor or the opRemove notification erases it,
 * depending on which object goes first.
 */
#include "platform/design/datasetdesigner.h"

#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"

#include <map>

namespace velmora {

namespace {

std::map<TDataSet*, TDataSetDesigner*>& Designers() {
    static std::map<TDataSet*, TDataSetDesigner*> m;
    return m;
}

} // namespace

TDataSetDesigner::TDataSetDesigner(TDataSet* DataSet) : TComponent(nullptr), FDataSet(DataSet) {
    // Both checks precede the insert because a throwing constructor runs no destructor, so a
    // refused second designer leaves the first one's entry intact.
    if (!DataSet) throw EInvalidOperation(u"A dataset designer needs a dataset");
    if (Designers().count(DataSet)) throw EInvalidOperation(u"The dataset already has a designer");
    Designers()[DataSet] = this;
    DataSet->FreeNotification(this);
}

TDataSetDesigner::~TDataSetDesigner() {
    if (FDataSet) {
        Designers().erase(FDataSet);
        FDataSet->RemoveFreeNotification(this);
    }
}

void TDataSetDesigner::Refresh() {
    ++FRefreshCount;
    if (OnRefresh) OnRefresh();
}

void TDataSetDesigner::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
        Designers().erase(FDataSet);
        // With FDataSet null, the destructor makes no further call on the departed dataset.
        FDataSet = nullptr;
    }
}

TDataSetDesigner* GetDataSetDesigner(TDataSet* DataSet) {
    auto it = Designers().find(DataSet);
    return it == Designers().end() ? nullptr : it->second;
}

} // namespace velmora
