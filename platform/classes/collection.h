// TCollection and TCollectionItem: an ordered list of items of one class,
// owned by the collection, streamed inside its owner's form data.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"

#include <vector>

namespace velmora {

class TCollection;

VELMORA_ENUM(TCollectionNotification, cnAdded, cnExtracting, cnDeleting);

class TCollectionItem : public TPersistent {
    VELMORA_CLASS(TCollectionItem, TPersistent)
public:
    // Joins Collection (when given) at its end.
    explicit TCollectionItem(TCollection* Collection);
    ~TCollectionItem() override;

    TCollection* GetCollection() const { return FCollection; }
    // Moves the item to another collection (null: out of any).
    virtual void SetCollection(TCollection* Value);
    Integer GetID() const { return FID; }
    // Position in the collection; -1 outside one. Setting it moves the item.
    Integer GetIndex() const;
    virtual void SetIndex(Integer Value);
    // The text the designer lists; the class name unless a class says more.
    virtual String GetDisplayName() const;
    virtual void SetDisplayName(const String& Value);
    String GetNamePath() const override;

protected:
    TPersistent* GetOwner() const override;
    // Tells the collection the item changed (AllItems: in a way that affects
    // the others too).
    void Changed(bool AllItems);
    void BeforeDestruction() override;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    Integer FID = 0;
};

using TCollectionItemClass = TClass;

class TCollection : public TPersistent {
    VELMORA_CLASS(TCollection, TPersistent)
public:
    // ItemClass must derive from TCollectionItem and be constructible from the
    // collection; else EInvalidCast.
    explicit TCollection(TCollectionItemClass ItemClass);
    ~TCollection() override;

    TCollectionItem* Add();
    TCollectionItem* Insert(Integer Index);
    // Frees the item at Index; EListError outside 0..Count-1.
    void Delete(Integer Index);
    void Clear();
    TCollectionItem* FindItemID(Integer ID) const;
    Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
    // EListError outside 0..Count-1.
    TCollectionItem* GetItems(Integer Index) const;
    // Copies Value into the item at Index.
    void SetItems(Integer Index, TCollectionItem* Value);
    TCollectionItemClass GetItemClass() const { return FItemClass; }

    // Changes inside BeginUpdate/EndUpdate are announced once, by EndUpdate.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    Integer GetUpdateCount() const { return FUpdateCount; }

    // Copies the items of another collection (same item classes or ones
    // that can be assigned).
    void Assign(TPersistent* Source) override;
    String GetNamePath() const override;
    // The object the collection belongs to (null for a plain collection).
    TPersistent* GetOwner() const override { return nullptr; }

protected:
    // Called after a change: Item is the item changed, or null when the
    // whole collection changed. Does nothing by default.
    virtual void Update(TCollectionItem* Item);
    virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
    void Changed();
    // The name of the owner's property that holds this collection, for
    // GetNamePath; found among the owner's published object properties.
    String GetPropName() const;

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item, bool deleting);
    TCollectionItem* NewItem();
    void CheckIndex(Integer Index) const;

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    Integer FUpdateCount = 0;
    Integer FNextID = 0;
    bool FDeleting = false;
    bool FAdding = false;
};

// A collection that knows its owner (for name paths and the designer).
class TOwnedCollection : public TCollection {
    VELMORA_CLASS(TOwnedCollection, TCollection)
public:
    TOwnedCollection(TPersistent* AOwner, TCollectionItemClass ItemClass)
        : TCollection(ItemClass), FOwner(AOwner) {}

    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

} // namespace velmora
