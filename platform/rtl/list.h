// TList: an ordered list of untyped pointers (nil entries allowed). Adding,
// deleting and extracting report to the virtual Notify, which descendants
// use to own what the entries point to.
#pragma once

#include "platform/rtl/object.h"
#include "platform/rtl/types.h"

#include <functional>
#include <vector>

namespace velmora {

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

// <0 when Item1 sorts before Item2, 0 when equal, >0 after.
using TListSortCompare = std::function<Integer(Pointer Item1, Pointer Item2)>;

class TList : public TObject {
    VELMORA_CLASS(TList, TObject)
public:
    TList() = default;
    // Clears the list. Notify runs here as TList's own (a destructor cannot
    // reach the descendant's override), so a descendant whose Notify must see
    // the last deletions clears the list in its own destructor.
    ~TList() override;

    Integer Add(Pointer Item);
    void Insert(Integer Index, Pointer Item);
    void Delete(Integer Index);
    // Deletes the first entry equal to Item; answers its index or -1.
    Integer Remove(Pointer Item);
    // Takes the first entry equal to Item out of the list without deleting
    // what it points to (notified as lnExtracted); answers Item, or nil when absent.
    Pointer Extract(Pointer Item);
    Integer IndexOf(Pointer Item) const;
    // Moves and swaps entries; no notifications.
    void Move(Integer CurIndex, Integer NewIndex);
    void Exchange(Integer Index1, Integer Index2);
    // Stable; a Compare that raises leaves the list as it was.
    void Sort(const TListSortCompare& Compare);
    // Removes the nil entries.
    void Pack();
    // Deletes every entry, last first, then frees the storage.
    virtual void Clear();
    // Grows the capacity when the list is full.
    TList* Expand();

    // Index errors raise EListError "List index out of bounds (n)".
    Pointer Get(Integer Index) const;
    // Replacing an entry notifies the old one as deleted and the new one as added.
    void Put(Integer Index, Pointer Item);
    Pointer GetItems(Integer Index) const { return Get(Index); }
    void SetItems(Integer Index, Pointer Item) { Put(Index, Item); }
    // First raises on an empty list; so does Last.
    Pointer First() const;
    Pointer Last() const;

    Integer GetCount() const { return Integer(FList.size()); }
    // Growing adds nil entries; shrinking deletes from the end.
    void SetCount(Integer NewCount);
    Integer GetCapacity() const { return FCapacity; }
    void SetCapacity(Integer NewCapacity);
    // The entries as an array of Count pointers (valid until the list changes).
    Pointer* GetList() { return FList.data(); }

protected:
    virtual void Notify(Pointer Ptr, TListNotification Action);

private:
    void CheckIndex(Integer Index) const;
    void Grow();

    std::vector<Pointer> FList;
    Integer FCapacity = 0;
};

} // namespace velmora
