/*
 * Implements an ordered list that owns its items and reports changes through two hooks: Notify for
 * one item coming or going, Update for the list having changed. Items join through InsertItem and
 * leave through RemoveItem, which keep the list and the item's back pointer in step, whether the
 * collection or the item starts the move. FAdding holds back the announcement until a new item is
 * fully built, and FDeleting suppresses cnExtracting for items being destroyed. While FUpdateCount
 * is above zero Update is not called; the last EndUpdate calls it once for the whole list.
 */
#include "platform/classes/collection.h"

#include "platform/classes/msgfmt.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

// ---- TCollectionItem

TCollectionItem::TCollectionItem(TCollection* Collection) {
    // Items made by TCollection::Add are announced once they are whole.
    if (Collection) Collection->InsertItem(this);
}

// After a normal delete, BeforeDestruction has already cleared FCollection and nothing happens
// here. The test covers items destroyed without that call, which would leave a dangling pointer in
// the list.
TCollectionItem::~TCollectionItem() {
    if (FCollection) FCollection->RemoveItem(this, false);
}

void TCollectionItem::BeforeDestruction() {
    TPersistent::BeforeDestruction();
    if (FCollection) FCollection->RemoveItem(this, FCollection->FDeleting);
}

// The item goes to the end of the new collection and gets a new ID there. The old collection hears
// cnExtracting, the new one cnAdded.
void TCollectionItem::SetCollection(TCollection* Value) {
    if (FCollection == Value) return;
    if (FCollection) FCollection->RemoveItem(this, false);
    if (Value) Value->InsertItem(this);
}

Integer TCollectionItem::GetIndex() const {
    if (!FCollection) return -1;
    auto& items = FCollection->FItems;
    auto it = std::find(items.begin(), items.end(), this);
    return it == items.end() ? -1 : static_cast<Integer>(it - items.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
    Integer current = GetIndex();
    if (current < 0 || Value == current) return;
    auto& items = FCollection->FItems;
    if (Value < 0 || Value >= static_cast<Integer>(items.size()))
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Value)}));
    // Value is the position after the move: in A B C D, moving A to 2 first leaves B C D, then
    // gives B C A D. Other items shift too, hence Changed(true).
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::SetDisplayName(const String&) { Changed(false); }

// For a collection whose path is List1.Items, the item at index 2 answers List1.Items[2].
String TCollectionItem::GetNamePath() const {
    if (!FCollection) return ClassName();
    return FCollection->GetNamePath() + u"[" + detail::IntText(GetIndex()) + u"]";
}

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

void TCollectionItem::Changed(bool AllItems) {
    if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

// ---- TCollection

TCollection::TCollection(TCollectionItemClass ItemClass) : FItemClass(ItemClass) {
    if (!ItemClass || !ItemClass->InheritsFrom(TCollectionItem::StaticClass())) RaiseInvalidCast();
}

TCollection::~TCollection() {
    FUpdateCount = 1; // no Update calls while the collection goes
    // Each delete takes the item out of FItems by way of RemoveItem, which is what ends the loop.
    // With FDeleting set, no cnExtracting is sent.
    FDeleting = true;
    while (!FItems.empty()) delete FItems.back();
}

void TCollection::InsertItem(TCollectionItem* Item) {
    FItems.push_back(Item);
    Item->FCollection = this;
    // The counter only goes up, so an ID is not reused after a deletion and says nothing about
    // position.
    Item->FID = FNextID++;
    if (FAdding) return; // announced by NewItem once the item is whole
    Notify(Item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* Item, bool deleting) {
    // Sent before the erase, so that a handler still finds the item at its index.
    if (!deleting) Notify(Item, cnExtracting);
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) FItems.erase(it);
    Item->FCollection = nullptr;
    Changed();
}

TCollectionItem* TCollection::NewItem() {
    if (!FItemClass->CreateItem)
        throw EInvalidOperation(detail::FormatMsg(SAbstractClass, {String(FItemClass->Name)}));
    bool saved = FAdding;
    // The item's constructor calls InsertItem, which must stay silent while derived parts are
    // unbuilt. The old value is put back on failure too, or items constructed directly later would
    // never be announced.
    FAdding = true;
    TCollectionItem* item = nullptr;
    try {
        item = static_cast<TCollectionItem*>(FItemClass->CreateItem(this));
    } catch (...) {
        FAdding = saved;
        throw;
    }
    FAdding = saved;
    Notify(item, cnAdded);
    Changed();
    return item;
}

TCollectionItem* TCollection::Add() { return NewItem(); }

TCollectionItem* TCollection::Insert(Integer Index) {
    if (Index < 0 || Index > GetCount())
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
    // Adding and moving count as one change. With three items, Insert(1) appends the new one at 3
    // and then moves it to 1; a cnAdded handler still sees it at 3.
    BeginUpdate();
    TCollectionItem* item = nullptr;
    try {
        item = NewItem();
        item->SetIndex(Index);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    return item;
}

void TCollection::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount())
        throw EListError(detail::FormatMsg(SListIndexError, {detail::IntText(Index)}));
}

void TCollection::Delete(Integer Index) {
    CheckIndex(Index);
    TCollectionItem* item = FItems[static_cast<size_t>(Index)];
    // Sent while the item is whole and in place. FDeleting then tells RemoveItem not to report the
    // same departure as cnExtracting.
    Notify(item, cnDeleting);
    bool saved = FDeleting;
    FDeleting = true;
    delete item;
    FDeleting = saved;
}

void TCollection::Clear() {
    if (FItems.empty()) return;
    BeginUpdate();
    try {
        while (!FItems.empty()) Delete(GetCount() - 1);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
    for (TCollectionItem* item : FItems)
        if (item->FID == ID) return item;
    return nullptr;
}

TCollectionItem* TCollection::GetItems(Integer Index) const {
    CheckIndex(Index);
    return FItems[static_cast<size_t>(Index)];
}

void TCollection::SetItems(Integer Index, TCollectionItem* Value) { GetItems(Index)->Assign(Value); }

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate is ignored, so the count cannot go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
    if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Assign(TPersistent* Source) {
    auto* source = dynamic_cast<TCollection*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Clearing first would destroy the very items to be copied.
    if (source == this) return;
    BeginUpdate();
    try {
        // Clear does not reset the ID counter: after items 0, 1 and 2, three copied items get 3, 4
        // and 5. If copying an item fails, the old contents are already gone.
        Clear();
        for (TCollectionItem* item : source->FItems) Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

String TCollection::GetPropName() const {
    TPersistent* owner = GetOwner();
    if (!owner) return String();
    // Found by comparing object pointers, so the getters of the owner's object properties are
    // called until one returns this collection.
    for (PPropInfo p : GetPropList(owner, TTypeKinds{tkClass}))
        if (p->Access->GetObj(owner) == this) return p->Name;
    return String();
}

// An owner with path Grid1 holding this collection in its property Columns gives Grid1.Columns.
// Without an owner, an owner path or a matching property, the class name stands in.
String TCollection::GetNamePath() const {
    String result = ClassName();
    TPersistent* owner = GetOwner();
    if (!owner) return result;
    String ownerPath = owner->GetNamePath();
    if (ownerPath.empty()) return result;
    String prop = GetPropName();
    if (prop.empty()) return result;
    return ownerPath + u"." + prop;
}

} // namespace velmora
