/*
 * Implements the ownership tree of components: an owner lists its components, keeps their names
 * distinct and destroys them with itself. Notification carries insertions and removals down the
 * tree, and FreeNotification links components that must hear of each other's end outside that
 * path. Destruction has two stages: AnnounceRemoval tells the others while the object is still
 * usable, then the destructor destroys owned components and leaves the owner's list. State flags
 * such as csDesigning and csDestroying are kept here as well, along with a designer position
 * packed into one integer.
 */
#include "platform/classes/component.h"

#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/classes/publishing.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

VELMORA_PUBLISHED(TComponent) {
    r.Property(u"Name", &TComponent::GetName, &TComponent::SetName).Stored(false);
    r.Property(u"Tag", &TComponent::GetTag, &TComponent::SetTag);
}

// Accepts an ASCII letter or underscore first, then digits too: Edit1 passes, 1Edit and an empty
// name do not. Characters from 0x80 up must be Unicode letters, or digits after the first place.
bool IsValidComponentName(const String& Name) {
    if (Name.empty()) return false;
    for (size_t i = 0; i < Name.size(); ++i) {
        Char c = Name[i];
        bool ok = c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                  (i > 0 && c >= u'0' && c <= u'9') || (c >= 0x80 && (i > 0 ? IsUnicodeLetterOrDigit(c) : IsUnicodeLetter(c)));
        if (!ok) return false;
    }
    return true;
}

// Runs before any derived constructor, so the owner's opInsert handlers see an object that is only
// a TComponent so far, and still without a name.
TComponent::TComponent(TComponent* AOwner) {
    if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    // Destroyed without `delete` (a member or a stack object): announce it now,
    // with what is left of the object.
    if (!FRemovalAnnounced) AnnounceRemoval();
    // Catches links made since the announcement, so that no other component keeps a pointer to
    // this one.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        DropFreeLink(other);
        other->Notification(this, opRemove);
    }
    DestroyComponents();
    if (FOwner) {
        // The owner heard of the removal in BeforeDestruction.
        FOwner->Remove(this);
    }
    detail::RemoveFixupsOf(this);
}

// Runs before the destructors, so watchers can still use the derived parts of this object.
void TComponent::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    AnnounceRemoval();
}

void TComponent::AnnounceRemoval() {
    // Set first, so that the destructor does not announce the same removal again.
    FRemovalAnnounced = true;
    if (!FComponentState.Contains(csDestroying)) Destroying();
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        // The link is dropped before the call: this shortens the list, which ends the loop, and
        // the other side no longer points back here when its handler runs.
        DropFreeLink(other);
        other->Notification(this, opRemove);
    }
    // The owner passes this on to its components, so those under the same owner hear of the
    // removal without a free notification.
    if (FOwner) FOwner->Notification(this, opRemove);
}

TComponent* TComponent::GetComponents(Integer Index) const {
    if (Index < 0 || Index >= GetComponentCount())
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
    return FComponents[static_cast<size_t>(Index)];
}

Integer TComponent::GetComponentIndex() const {
    if (!FOwner) return -1;
    auto& list = FOwner->FComponents;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

// Out-of-range positions are clamped, not refused: among three components, 7 becomes 2 and -1
// becomes 0. Without an owner nothing happens.
void TComponent::SetComponentIndex(Integer Value) {
    if (!FOwner) return;
    auto& list = FOwner->FComponents;
    Integer current = GetComponentIndex();
    if (current < 0) return;
    Integer count = static_cast<Integer>(list.size());
    if (Value < 0) Value = 0;
    if (Value >= count) Value = count - 1;
    if (Value == current) return;
    list.erase(list.begin() + current);
    list.insert(list.begin() + Value, this);
}

void TComponent::SetName(const String& NewName) {
    // An exact comparison, so a change of case alone still goes through. An empty name is allowed
    // and skips the validity check.
    if (FName == NewName) return;
    if (!NewName.empty() && !IsValidComponentName(NewName))
        throw EComponentError(detail::FormatMsg(SInvalidName, {NewName}));
    if (FOwner)
        FOwner->ValidateRename(this, FName, NewName);
    else
        ValidateRename(nullptr, FName, NewName);
    ChangeName(NewName);
}

void TComponent::ChangeName(const String& NewName) { FName = NewName; }

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
    // Names that differ only in case are let through, because FindComponent ignores case and would
    // find the component itself. A component not yet owned here passes as well; InsertComponent
    // tests that case on its own.
    if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
        throw EComponentError(detail::FormatMsg(SDuplicateName, {NewName}));
}

void TComponent::ValidateContainer(TComponent* AComponent) { AComponent->ValidateInsert(this); }

void TComponent::ValidateInsert(TComponent*) {}

// Looks only at directly owned components. Since an empty name finds nothing, there can be many
// unnamed ones.
TComponent* TComponent::FindComponent(const String& AName) const {
    if (AName.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, AName)) return c;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
    if (!AComponent) return;
    // The checks come before the old owner lets go, so a refusal leaves the component where it
    // was.
    AComponent->ValidateContainer(this);
    ValidateRename(AComponent, String(), AComponent->FName);
    TComponent* namesake = FindComponent(AComponent->FName);
    if (namesake && namesake != AComponent)
        throw EComponentError(detail::FormatMsg(SDuplicateName, {AComponent->FName}));
    if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
    Insert(AComponent);
    // Set before the notification, so handlers already see the new component in design mode.
    if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
    Notification(AComponent, opInsert);
}

// Gives the component up without destroying it; from here on the caller must see to its lifetime.
// The notification goes out while the component is still in the list, so it receives it too.
void TComponent::RemoveComponent(TComponent* AComponent) {
    if (!AComponent || AComponent->FOwner != this) return;
    ValidateRename(AComponent, AComponent->FName, String());
    Notification(AComponent, opRemove);
    Remove(AComponent);
}

// Insert and Remove only keep the list and the owner pointer in step; notifications are up to the
// caller.
void TComponent::Insert(TComponent* AComponent) {
    FComponents.push_back(AComponent);
    AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
    auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
    if (it != FComponents.end()) FComponents.erase(it);
    AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
    while (!FComponents.empty()) {
        // Each child is detached before its delete, so its own AnnounceRemoval finds no owner and
        // does not call back into this one, which is being destroyed.
        TComponent* child = FComponents.back();
        // Components that others watch are taken out with a notification to
        // the remaining ones; the rest go quietly, their owner being on its way.
        if (child->FComponentState.Contains(csFreeNotification))
            RemoveComponent(child);
        else
            Remove(child);
        delete child;
    }
}

// Marks the whole subtree before the removals begin. A component already marked ends the
// recursion.
void TComponent::Destroying() {
    if (FComponentState.Contains(csDestroying)) return;
    FComponentState.Include(csDestroying);
    for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::AddFreeLink(TComponent* AComponent) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
        FFreeNotifies.push_back(AComponent);
}

// Undoes both directions at once; a link that is not there is ignored.
void TComponent::DropFreeLink(TComponent* AComponent) {
    auto drop = [](std::vector<TComponent*>& list, TComponent* c) {
        auto it = std::find(list.begin(), list.end(), c);
        if (it != list.end()) list.erase(it);
    };
    drop(FFreeNotifies, AComponent);
    drop(AComponent->FFreeNotifies, this);
}

void TComponent::FreeNotification(TComponent* AComponent) {
    if (!AComponent || AComponent == this) return;
    // Both ways: each must forget the other when either goes.
    AddFreeLink(AComponent);
    AComponent->AddFreeLink(this);
    // Only the component this is called on gets the flag, and dropping the link does not clear it.
    // DestroyComponents reads it to decide whether the remaining siblings are told.
    FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
    if (AComponent) DropFreeLink(AComponent);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
    // On removal the link goes first, so no pointer to the departing component stays in
    // FFreeNotifies.
    if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
    // Backwards and with a fresh size test, as handlers may free components. With five, if the
    // handler at 4 frees three of them, indexes 3 and 2 are skipped and the loop goes on at 1.
    for (size_t i = FComponents.size(); i-- > 0;) {
        if (i >= FComponents.size()) continue; // a handler freed some
        FComponents[i]->Notification(AComponent, Operation);
    }
}

String TComponent::GetNamePath() const { return FName; }

void TComponent::SetSubComponent(bool IsSubComponent) {
    if (IsSubComponent)
        FComponentStyle.Include(csSubComponent);
    else
        FComponentStyle.Exclude(csSubComponent);
}

namespace {

void PutState(TComponentState& State, TComponentStateItem Item, bool Value) {
    if (Value)
        State.Include(Item);
    else
        State.Exclude(Item);
}

} // namespace

void TComponent::SetDesigning(bool Value, bool SetChildren) {
    PutState(FComponentState, csDesigning, Value);
    if (SetChildren)
        for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::SetInline(bool Value) {
    PutState(FComponentState, csInline, Value);
}

// Unlike SetInline and SetDesignInstance, this reaches every component below.
void TComponent::SetAncestor(bool Value) {
    PutState(FComponentState, csAncestor, Value);
    for (TComponent* c : FComponents) c->SetAncestor(Value);
}

void TComponent::SetDesignInstance(bool Value) {
    PutState(FComponentState, csDesignInstance, Value);
}

void TComponent::GetChildren(TGetChildProc, TComponent*) {}

void TComponent::SetChildOrder(TComponent*, Integer) {}

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

void TComponent::Loading() { FComponentState.Include(csLoading); }

void TComponent::Updating() { FComponentState.Include(csUpdating); }

void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

namespace {

SmallInt LowWord(LongInt v) { return static_cast<SmallInt>(v & 0xFFFF); }
SmallInt HighWord(LongInt v) { return static_cast<SmallInt>(static_cast<Cardinal>(v) >> 16); }
// Left takes the low 16 bits and top the high 16, both signed. Left -8 and top 16 give 0x0010FFF8,
// from which LowWord reads -8 and HighWord 16. Without the cast to Word, the sign bits of a
// negative left would overwrite top.
LongInt MakeDesignInfo(SmallInt left, SmallInt top) {
    return static_cast<LongInt>((static_cast<Cardinal>(static_cast<Word>(top)) << 16) | static_cast<Word>(left));
}
SmallInt ReadCoordinate(TReader* r) {
    Int64 v = r->ReadInteger();
    // Refused here because the narrowing would wrap silently: 40000 would become -25536.
    if (v < -32768 || v > 32767) throw EReadError(SInvalidPropertyValue);
    return static_cast<SmallInt>(v);
}

} // namespace

void TComponent::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    // A non-visual component keeps its place in the designer as Left and Top.
    auto* ancestor = dynamic_cast<TComponent*>(Filer->GetAncestor());
    // Each half is compared with the ancestor's, or with 0 without one, so only a coordinate that
    // differs counts as data to write.
    LongInt info = ancestor ? ancestor->FDesignInfo : 0;
    // Left and Top arrive separately, so each reader keeps the other half of FDesignInfo.
    Filer->DefineProperty(
        u"Left", [this](TReader* r) { FDesignInfo = MakeDesignInfo(ReadCoordinate(r), HighWord(FDesignInfo)); },
        [this](TWriter* w) { w->WriteInteger(LowWord(FDesignInfo)); }, LowWord(FDesignInfo) != LowWord(info));
    Filer->DefineProperty(
        u"Top", [this](TReader* r) { FDesignInfo = MakeDesignInfo(LowWord(FDesignInfo), ReadCoordinate(r)); },
        [this](TWriter* w) { w->WriteInteger(HighWord(FDesignInfo)); }, HighWord(FDesignInfo) != HighWord(info));
}

// ---- metaclass

TComponentClass::TComponentClass(TClass AClass) : FClass(AClass) {
    // A null class is accepted here and fails only in Create. The check makes the static_cast
    // there valid.
    if (AClass && !AClass->InheritsFrom(TComponent::StaticClass())) RaiseInvalidCast();
}

TComponent* TComponentClass::Create(TComponent* AOwner) const {
    if (!FClass || !FClass->CreateOwned)
        throw EComponentError(detail::FormatMsg(SAbstractClass, {FClass ? String(FClass->Name) : String(u"nil")}));
    return static_cast<TComponent*>(FClass->CreateOwned(AOwner));
}

} // namespace velmora
