/*
 * Keeps a list of the living data modules and drives the life of each: the constructor adds it,
 * AfterConstruction loads its resources and fires OnCreate, BeforeDestruction fires OnDestroy, and
 * the destructor takes it off the list.
 */
#include "platform/controls/datamodule.h"

#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"

#include <algorithm>

namespace velmora {

VELMORA_PUBLISHED(TDataModule) {
    r.Event(u"OnCreate", &TDataModule::OnCreate);
    r.Event(u"OnDestroy", &TDataModule::OnDestroy);
}

namespace {

std::vector<TDataModule*>& Modules() {
    // Made on first use, so a module created during static initialisation finds it ready.
    static std::vector<TDataModule*> list;
    return list;
}

} // namespace

const std::vector<TDataModule*>& DataModules() { return Modules(); }

TDataModule::TDataModule(TComponent* AOwner) : TComponent(AOwner) { Modules().push_back(this); }

TDataModule::~TDataModule() {
    auto& list = Modules();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TDataModule::AfterConstruction() {
    // A second call does nothing. The flag is set before loading, so a nested call stops here too.
    if (FCreated) return;
    FCreated = true;
    InitInheritedComponent(this, TDataModule::StaticClass());
    // References to components of other modules are resolved before OnCreate runs.
    GlobalFixupReferences();
    DoCreate();
}

void TDataModule::BeforeDestruction() {
    DoDestroy();
    TComponent::BeforeDestruction();
}

void TDataModule::DoCreate() {
    if (OnCreate) OnCreate(this);
}

void TDataModule::DoDestroy() {
    if (OnDestroy) OnDestroy(this);
}

void TDataModule::GetChildren(TGetChildProc Proc, TComponent* Root) {
    TComponent::GetChildren(Proc, Root);
    if (Root != this) return;
    for (Integer i = 0; i < GetComponentCount(); ++i) {
        TComponent* c = GetComponents(i);
        if (!c->HasParent()) Proc(c);
    }
}

} // namespace velmora
