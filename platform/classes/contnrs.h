// TObjectList: a TList of objects that, while OwnsObjects is set (the
// default), frees an object when its entry is deleted, cleared or replaced.
// Extract hands an object back without freeing it.
#pragma once

#include "platform/rtl/list.h"

namespace velmora {

class TObjectList : public TList {
    VELMORA_CLASS(TObjectList, TList)
public:
    TObjectList() = default;
    explicit TObjectList(Boolean AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
    // Frees the owned objects, last first.
    ~TObjectList() override;

    Integer Add(TObject* AObject) { return TList::Add(AObject); }
    void Insert(Integer Index, TObject* AObject) { TList::Insert(Index, AObject); }
    Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
    TObject* Extract(TObject* AObject) { return static_cast<TObject*>(TList::Extract(AObject)); }
    Integer IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }

    TObject* GetItems(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
    void SetItems(Integer Index, TObject* AObject) { Put(Index, AObject); }
    TObject* First() const { return static_cast<TObject*>(TList::First()); }
    TObject* Last() const { return static_cast<TObject*>(TList::Last()); }

    Boolean GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(Boolean Value) { FOwnsObjects = Value; }

protected:
    void Notify(Pointer Ptr, TListNotification Action) override;

private:
    Boolean FOwnsObjects = true;
};

} // namespace velmora
