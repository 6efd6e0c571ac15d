/*
 * Keeps the pointers in a vector, with a capacity of its own in FCapacity that never falls below
 * the count. Add and Insert grow before they store; Remove, Clear and a shrinking SetCount go
 * through Delete, which reports each non-nil entry. Notify runs after the change, so an override
 * sees the list as it now stands; sorting, moving, swapping and packing skip it.
 */
#include "platform/rtl/list.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr Integer kMaxListSize = 0x7FFFFFFF / 16;

[[noreturn]] void ListError(const Char* text, Integer value) { throw EListError(Format(text, {value})); }

} // namespace

TList::~TList() { TList::Clear(); }

void TList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) ListError(SListIndexError, Index);
}

void TList::Grow() {
    // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, 95: steps of 4, then of 16, then of a
    // quarter.
    Integer delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    SetCapacity(FCapacity + delta);
}

TList* TList::Expand() {
    if (GetCount() == FCapacity) Grow();
    return this;
}

Integer TList::Add(Pointer Item) {
    Integer index = GetCount();
    // Growing comes first: past kMaxListSize it raises with the list unchanged.
    if (index == FCapacity) Grow();
    FList.push_back(Item);
    if (Item) Notify(Item, lnAdded);
    return index;
}

void TList::Insert(Integer Index, Pointer Item) {
    // An Index equal to the count is allowed and appends.
    if (Index < 0 || Index > GetCount()) ListError(SListIndexError, Index);
    if (GetCount() == FCapacity) Grow();
    FList.insert(FList.begin() + Index, Item);
    if (Item) Notify(Item, lnAdded);
}

void TList::Delete(Integer Index) {
    CheckIndex(Index);
    Pointer item = FList[size_t(Index)];
    FList.erase(FList.begin() + Index);
    if (item) Notify(item, lnDeleted);
}

Integer TList::Remove(Pointer Item) {
    Integer index = IndexOf(Item);
    if (index >= 0) Delete(index);
    return index;
}

Pointer TList::Extract(Pointer Item) {
    Integer index = IndexOf(Item);
    if (index < 0) return nullptr;
    FList.erase(FList.begin() + index);
    Notify(Item, lnExtracted);
    return Item;
}

Integer TList::IndexOf(Pointer Item) const {
    auto it = std::find(FList.begin(), FList.end(), Item);
    return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex) return;
    CheckIndex(NewIndex);
    CheckIndex(CurIndex);
    // Of A B C D, Move(0, 2) gives B C A D and Move(2, 0) gives C A B D.
    auto cur = FList.begin() + CurIndex, dest = FList.begin() + NewIndex;
    if (CurIndex < NewIndex) std::rotate(cur, cur + 1, dest + 1);
    else std::rotate(dest, cur, cur + 1);
}

void TList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

void TList::Sort(const TListSortCompare& Compare) {
    if (FList.size() < 2 || !Compare) return;
    // Compare may raise midway, so a copy is sorted and swapped in only once it is complete.
    std::vector<Pointer> sorted = FList;
    std::stable_sort(sorted.begin(), sorted.end(), [&](Pointer a, Pointer b) { return Compare(a, b) < 0; });
    FList.swap(sorted);
}

void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Clear() {
    // SetCapacity refuses a capacity below the count, so the entries must go first.
    SetCount(0);
    SetCapacity(0);
}

Pointer TList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[size_t(Index)];
}

void TList::Put(Integer Index, Pointer Item) {
    CheckIndex(Index);
    Pointer old = FList[size_t(Index)];
    // Storing the same pointer again must not notify, or an override that frees deleted entries
    // would free one still in the list.
    if (old == Item) return;
    FList[size_t(Index)] = Item;
    if (old) Notify(old, lnDeleted);
    if (Item) Notify(Item, lnAdded);
}

Pointer TList::First() const { return Get(0); }

// On an empty list this asks for index -1, which CheckIndex refuses.
Pointer TList::Last() const { return Get(GetCount() - 1); }

void TList::SetCount(Integer NewCount) {
    if (NewCount < 0 || NewCount > kMaxListSize) ListError(SListCountError, NewCount);
    if (NewCount > FCapacity) SetCapacity(NewCount);
    if (NewCount > GetCount()) {
        FList.resize(size_t(NewCount), nullptr);
    } else {
        // One at a time from the end, so that every entry is notified and a
        // notification sees a consistent list.
        while (GetCount() > NewCount) Delete(GetCount() - 1);
    }
}

void TList::SetCapacity(Integer NewCapacity) {
    if (NewCapacity < GetCount() || NewCapacity > kMaxListSize) ListError(SListCapacityError, NewCapacity);
    if (NewCapacity == FCapacity) return;
    // Lowering to a value above 0 changes FCapacity alone and keeps the vector's memory; 0 swaps
    // in an empty vector to release it.
    if (NewCapacity > Integer(FList.capacity())) FList.reserve(size_t(NewCapacity));
    else if (NewCapacity == 0) std::vector<Pointer>().swap(FList);
    FCapacity = NewCapacity;
}

void TList::Notify(Pointer, TListNotification) {}

} // namespace velmora
