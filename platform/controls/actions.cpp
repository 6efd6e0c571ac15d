/*
 * Keeps the controls that show an action in step with it and runs the action for them. An action
 * holds its links in FClients. A changed property goes first to each TActionLink, which passes it
 * on to its client, and then out through Change to the OnChange handlers. Running goes the other
 * way, from a link's Execute to the action's, and on to the active form when there is no handler.
 * Actions, links and lists hold plain pointers to one another, so each destructor here clears the
 * pointers that lead back to its object.
 */
#include "platform/controls/actions.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/control.h"
#include "platform/controls/forms.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"

#include <algorithm>

namespace velmora {

VELMORA_PUBLISHED(TBasicAction) {
    r.Event(u"OnExecute", &TBasicAction::OnExecute);
    r.Event(u"OnUpdate", &TBasicAction::OnUpdate);
}

// The defaults given here match the initial values of the fields in the class, so the two must be
// changed together.
VELMORA_PUBLISHED(TCustomAction) {
    r.Property(u"Caption", &TCustomAction::GetCaption, &TCustomAction::SetCaption).Public();
    r.Property(u"Checked", &TCustomAction::GetChecked, &TCustomAction::SetChecked).Default(false).Public();
    r.Property(u"Enabled", &TCustomAction::GetEnabled, &TCustomAction::SetEnabled).Default(true).Public();
    r.Property(u"Hint", &TCustomAction::GetHint, &TCustomAction::SetHint).Public();
    r.Property(u"Visible", &TCustomAction::GetVisible, &TCustomAction::SetVisible).Default(true).Public();
    r.Property(u"ImageIndex", &TCustomAction::GetImageIndex, &TCustomAction::SetImageIndex).Default(-1).Public();
    r.Property(u"ShortCut", &TCustomAction::GetShortCut, &TCustomAction::SetShortCut).Default(TShortCut(0)).Public();
    r.Property(u"AutoCheck", &TCustomAction::GetAutoCheck, &TCustomAction::SetAutoCheck).Default(false).Public();
}

// The same properties again without the Public mark, plus GroupIndex, which TCustomAction does not
// register.
VELMORA_PUBLISHED(TAction) {
    r.Property(u"AutoCheck", &TAction::GetAutoCheck, &TAction::SetAutoCheck).Default(false);
    r.Property(u"Caption", &TAction::GetCaption, &TAction::SetCaption);
    r.Property(u"Checked", &TAction::GetChecked, &TAction::SetChecked).Default(false);
    r.Property(u"Enabled", &TAction::GetEnabled, &TAction::SetEnabled).Default(true);
    r.Property(u"Hint", &TAction::GetHint, &TAction::SetHint);
    r.Property(u"ImageIndex", &TAction::GetImageIndex, &TAction::SetImageIndex).Default(-1);
    r.Property(u"ShortCut", &TAction::GetShortCut, &TAction::SetShortCut).Default(TShortCut(0));
    r.Property(u"Visible", &TAction::GetVisible, &TAction::SetVisible).Default(true);
    r.Property(u"GroupIndex", &TAction::GetGroupIndex, &TAction::SetGroupIndex).Default(0);
}

VELMORA_PUBLISHED(TCustomActionList) {
    r.Property(u"Images", &TCustomActionList::GetImages, &TCustomActionList::SetImages).Public();
}

VELMORA_PUBLISHED(TActionList) {
    r.Property(u"Images", &TActionList::GetImages, &TActionList::SetImages);
}

// ---- TBasicAction

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
    // The links outlive the action only as long as their clients take to
    // hear of its removal.
    for (TBasicActionLink* link : FClients) link->FAction = nullptr;
    // Links are detached by clearing FAction directly. A link destroyed later then finds null and
    // does not call UnRegisterChanges on a freed action.
    FClients.clear();
}

// The base action accepts no target, so the two methods after it have nothing to do.
bool TBasicAction::HandlesTarget(TObject*) { return false; }
void TBasicAction::UpdateTarget(TObject*) {}
void TBasicAction::ExecuteTarget(TObject*) {}

bool TBasicAction::Execute() {
    // The result tells whether a handler was there, not what it achieved. TCustomAction relies on
    // this to decide whether to ask the form.
    if (!OnExecute) return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate) return false;
    OnUpdate(this);
    return true;
}

// Free notification is asked for because the component may be destroyed while its click is still
// running the action. Notification then drops the pointer.
void TBasicAction::SetActionComponent(TComponent* Value) {
    if (FActionComponent == Value) return;
    if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
    FActionComponent = Value;
    if (Value) Value->FreeNotification(this);
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
    // A link is kept once however often it registers, so one change reaches it once and one
    // removal is enough.
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
    FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
}

void TBasicAction::Change() {
    // A handler may detach or destroy links while the loop runs. The loop therefore walks a copy
    // and looks each pointer up in the live list before using it; a link that has gone is skipped.
    const std::vector<TBasicActionLink*> clients = FClients;
    for (TBasicActionLink* link : clients)
        if (std::find(FClients.begin(), FClients.end(), link) != FClients.end()) link->Change();
}

// ---- TCustomAction

namespace {

// The active form offers the action to its controls (CM_ACTIONEXECUTE or
// CM_ACTIONUPDATE).
bool OfferToForms(UINT Msg, TBasicAction* Action) {
    // With no active form the main form is asked. With neither, or with any answer but 1, the
    // action counts as not handled.
    TCustomForm* form = Screen->GetActiveCustomForm();
    if (!form) form = Application->GetMainForm();
    return form && form->Perform(Msg, 0, reinterpret_cast<LPARAM>(Action)) == 1;
}

} // namespace

TCustomAction::TCustomAction(TComponent* AOwner) : TBasicAction(AOwner) {}

bool TCustomAction::Execute() {
    // OnUpdate may change Enabled, so it has to run before the test below.
    Update();
    if (!FEnabled) return false;
    // The flip comes before the handler, so OnExecute already sees the new Checked value and the
    // links have been told of it.
    if (FAutoCheck) SetChecked(!FChecked);
    // The form is asked only when there is no OnExecute handler.
    return TBasicAction::Execute() || OfferToForms(CM_ACTIONEXECUTE, this);
}

bool TCustomAction::Update() { return TBasicAction::Update() || OfferToForms(CM_ACTIONUPDATE, this); }

template <class F>
static void ForEachLink(const std::vector<TBasicActionLink*>& clients, F f) {
    const std::vector<TBasicActionLink*> copy = clients;
    for (TBasicActionLink* l : copy)
        if (auto* link = dynamic_cast<TActionLink*>(l)) f(link);
}

void TCustomAction::SetCaption(const String& Value) {
    if (FCaption == Value) return;
    // The links must be told before FCaption is stored, because TControlActionLink compares its
    // control's caption with the action's old one. If the action goes from "Save" to "Store", a
    // button reading "Save" follows, while one reading "Save all" keeps its text. Storing first
    // would make the comparison fail for the button that should follow. The other setters that
    // call ForEachLink keep the same order.
    ForEachLink(FClients, [&](TActionLink* l) { l->SetCaption(Value); });
    FCaption = Value;
    Change();
}

void TCustomAction::SetChecked(bool Value) {
    if (FChecked == Value) return;
    // TControlActionLink does not override SetChecked, SetGroupIndex or SetImageIndex, so for its
    // controls these calls do nothing and only OnChange carries the news.
    ForEachLink(FClients, [&](TActionLink* l) { l->SetChecked(Value); });
    FChecked = Value;
    Change();
}

void TCustomAction::SetEnabled(bool Value) {
    if (FEnabled == Value) return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetEnabled(Value); });
    FEnabled = Value;
    Change();
}

void TCustomAction::SetHint(const String& Value) {
    if (FHint == Value) return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetHint(Value); });
    FHint = Value;
    Change();
}

void TCustomAction::SetVisible(bool Value) {
    if (FVisible == Value) return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetVisible(Value); });
    FVisible = Value;
    Change();
}

void TCustomAction::SetImageIndex(Integer Value) {
    if (FImageIndex == Value) return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetImageIndex(Value); });
    FImageIndex = Value;
    Change();
}

void TCustomAction::SetGroupIndex(Integer Value) {
    if (FGroupIndex == Value) return;
    ForEachLink(FClients, [&](TActionLink* l) { l->SetGroupIndex(Value); });
    FGroupIndex = Value;
    Change();
}

void TCustomAction::SetActionList(TCustomActionList* Value) {
    if (FActionList == Value) return;
    if (FActionList) {
        auto& list = FActionList->FActions;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FActionList = Value;
    if (Value) Value->FActions.push_back(this);
    // Another list can mean other images, so the clients are told even though no property of the
    // action itself changed.
    Change();
}

TCustomImageList* TCustomAction::GetImages() const { return FActionList ? FActionList->GetImages() : nullptr; }

// Leaves the list so that it keeps no pointer to a destroyed action. The base destructor has not
// run yet, so links still attached receive the Change this causes.
TCustomAction::~TCustomAction() { SetActionList(nullptr); }

// ---- TCustomActionList

TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomActionList::~TCustomActionList() {
    // The field is cleared directly, since SetActionList would erase from FActions while this loop
    // walks it.
    for (TCustomAction* a : FActions) a->FActionList = nullptr;
    FActions.clear();
}

TCustomAction* TCustomActionList::GetActions(Integer Index) const {
    // With three actions the valid indexes are 0 to 2; an empty list throws for every index.
    if (Index < 0 || Index >= GetActionCount()) throw EListError(Format(SListIndexError, {Index}));
    return FActions[size_t(Index)];
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
    if (FImages == Value) return;
    if (FImages) FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (Value) Value->FreeNotification(this);
    // The actions' clients show the new images.
    for (TCustomAction* a : std::vector<TCustomAction*>(FActions)) a->Change();
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

// Links have no setter for the shortcut, so they learn of it only through Change.
void TCustomAction::SetShortCut(TShortCut Value) {
    if (FShortCut == Value) return;
    FShortCut = Value;
    Change();
}

// ---- links

TBasicActionLink::TBasicActionLink(TObject*) {}

TBasicActionLink::~TBasicActionLink() {
    if (FAction) FAction->UnRegisterChanges(this);
}

// Attaching only moves the registration from the old action to the new one. No values are passed
// to the client here; that starts with the action's next change.
void TBasicActionLink::SetAction(TBasicAction* Value) {
    if (FAction == Value) return;
    if (FAction) FAction->UnRegisterChanges(this);
    FAction = Value;
    if (Value) Value->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
    if (!FAction) return false;
    // The client (and this link) may go while the action runs; the action
    // itself is expected to outlive its own run.
    TBasicAction* action = FAction;
    action->SetActionComponent(AComponent);
    struct TClear {
        TBasicAction* Action;
        // A destructor does the clearing so that it also happens when the handler throws. It uses
        // its own copy of the action pointer, not the link.
        ~TClear() { Action->SetActionComponent(nullptr); }
    } clear{action};
    return action->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
    if (OnChange) OnChange(FAction);
}

namespace {

// Null when the link has no action, and also when the action is a TBasicAction without the caption
// and state properties.
TCustomAction* CustomAction(const TBasicActionLink* link) { return dynamic_cast<TCustomAction*>(link->GetAction()); }

} // namespace

bool TActionLink::IsCaptionLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsCheckedLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsEnabledLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsHintLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsVisibleLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsGroupIndexLinked() const { return CustomAction(this) != nullptr; }
bool TActionLink::IsImageIndexLinked() const { return CustomAction(this) != nullptr; }

// The base constructor ignores its argument, so each constructor here has to call AssignClient
// itself.
TControlActionLink::TControlActionLink(TControl* AClient) : TActionLink(AClient) { AssignClient(AClient); }

TControlActionLink::TControlActionLink(TComponent* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// A client that is not a TControl leaves FClient null. The linked tests below then answer false
// and the setters do nothing.
void TControlActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TControl*>(AClient); }

// Linked means that the control still shows the action's value; no separate flag is kept. A
// control given a caption of its own stops following the action until the two are equal again.
bool TControlActionLink::IsCaptionLinked() const {
    TCustomAction* a = CustomAction(this);
    return a && FClient && FClient->GetCaption() == a->GetCaption();
}

bool TControlActionLink::IsEnabledLinked() const {
    TCustomAction* a = CustomAction(this);
    return a && FClient && FClient->GetEnabled() == a->GetEnabled();
}

bool TControlActionLink::IsHintLinked() const {
    TCustomAction* a = CustomAction(this);
    return a && FClient && FClient->GetHint() == a->GetHint();
}

bool TControlActionLink::IsVisibleLinked() const {
    TCustomAction* a = CustomAction(this);
    return a && FClient && FClient->GetVisible() == a->GetVisible();
}

// Any action will do here, not just a TCustomAction, as no property is compared.
bool TControlActionLink::IsOnExecuteLinked() const { return GetAction() && FClient && !FClient->OnClick; }

void TControlActionLink::SetCaption(const String& Value) {
    // The test also guarantees that FClient is not null.
    if (IsCaptionLinked()) FClient->SetCaption(Value);
}

void TControlActionLink::SetEnabled(bool Value) {
    // With two possible values a control soon matches again. Take an enabled action and a control
    // disabled on its own: disabling the action skips the control, but now both are false, so
    // enabling the action enables the control too.
    if (IsEnabledLinked()) FClient->SetEnabled(Value);
}

void TControlActionLink::SetHint(const String& Value) {
    if (IsHintLinked()) FClient->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value) {
    if (IsVisibleLinked()) FClient->SetVisible(Value);
}

} // namespace velmora
