// The grid's multi-selection list: sorted dataset bookmarks with a
// one-entry Find cache.
#include "grid/kxdbigrd.h"

#include "platform/data/dbcommon.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace {

// Puts the index in place of the first %d only; a message without that marker is thrown unchanged.
[[noreturn]] void ListIndexError(Integer Index) {
    String message = SListIndexError;
    const size_t at = message.find(u"%d");
    if (at != String::npos) message.replace(at, 2, IntToStr(Index));
    throw EListError(message);
}

} // namespace

TkxBookmarkList::TkxBookmarkList(TkxCustomDBGrid* AGrid) : FGrid(AGrid) {}

TkxBookmarkList::~TkxBookmarkList() { FList.clear(); }

TDataSet* TkxBookmarkList::DataSet() const {
    TDataSource* source = FGrid ? FGrid->GetDataSource() : nullptr;
    return source ? source->GetDataSet() : nullptr;
}

void TkxBookmarkList::Clear() {
    if (FList.empty()) return;
    FList.clear();
    DataChanged();
    if (FGrid) FGrid->Invalidate();
}

// The dataset defines the order of the list. With no dataset reachable, two bookmarks compare as
// equal.
Integer TkxBookmarkList::Compare(const TBookmark& Item1, const TBookmark& Item2) {
    TDataSet* ds = DataSet();
    return ds ? ds->CompareBookmarks(Item1, Item2) : 0;
}

TBookmark TkxBookmarkList::CurrentRow() {
    TDataSet* ds = DataSet();
    if (!FLinkActive || !ds || !ds->GetActive()) DatabaseError(SDataSetClosed);
    return ds->GetBookmark();
}

Boolean TkxBookmarkList::GetCurrentRowSelected() {
    Integer index = 0;
    return Find(CurrentRow(), index);
}

void TkxBookmarkList::SetCurrentRowSelected(Boolean Value) {
    const TBookmark current = CurrentRow();
    if (current.empty()) return;
    Integer index = 0;
    // On a miss Find leaves in index the place where the bookmark belongs, so the same index
    // serves both the insert and the delete below.
    if (Find(current, index) == Value) return;
    if (Value)
        InsertItem(index, current);
    else
        DeleteItem(index);
    if (FGrid) FGrid->InvalidateCurrentRow();
}

// Binary search that reports the item's position, or on a miss the position that keeps the list
// sorted. With 10, 20, 30 and a search for 25, low goes 0, 2 and high 2, 1, so Index is 2.
Boolean TkxBookmarkList::Find(const TBookmark& Item, Integer& Index) {
    // Bookmarks are values here, not shared objects: an equal value asks
    // the same question of an unchanged list, so it may share the answer.
    if (FCacheIndex >= 0 && Item == FCache) {
        Index = FCacheIndex;
        return FCacheFind;
    }
    Integer low = 0, high = Count() - 1;
    Boolean found = false;
    while (high >= low) {
        const Integer middle = (low + high) / 2;
        const Integer c = Compare(FList[middle], Item);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                // With high already at middle - 1, this ends the loop and leaves low on the match.
                low = middle;
                found = true;
            }
        }
    }
    Index = low;
    FCache = Item;
    FCacheIndex = low;
    FCacheFind = found;
    return found;
}

Integer TkxBookmarkList::IndexOf(const TBookmark& Item) {
    Integer index = -1;
    // Find overwrites index on a miss too, so its result has to decide between the position and
    // -1.
    return Find(Item, index) ? index : -1;
}

const TBookmark& TkxBookmarkList::Items(Integer Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    return FList[Index];
}

void TkxBookmarkList::LinkActive(Boolean Value) {
    Clear();
    // Clear returns early on an empty list, which would leave a cached miss in place; this drops
    // it regardless.
    DataChanged();
    FLinkActive = Value;
}

void TkxBookmarkList::Delete() {
    TDataSet* ds = DataSet();
    if (!ds) return;
    ds->DisableControls();
    try {
        // Runs backwards because DeleteItem shifts the later entries down. An entry leaves the
        // list only after the dataset has deleted its row, so an exception keeps the remaining
        // rows selected.
        for (Integer i = Count() - 1; i >= 0; --i) {
            ds->GotoBookmark(FList[i]);
            ds->Delete();
            DeleteItem(i);
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

Boolean TkxBookmarkList::Refresh() {
    TDataSet* ds = DataSet();
    if (!ds) return false;
    ds->CheckBrowseMode();
    Boolean removed = false;
    // Backwards again, so a removal does not make the loop skip an entry.
    for (Integer i = Count() - 1; i >= 0; --i) {
        if (!ds->BookmarkValid(FList[i])) {
            DeleteItem(i);
            removed = true;
        }
    }
    ds->UpdateCursorPos();
    if (removed && FGrid) FGrid->Invalidate();
    return removed;
}

void TkxBookmarkList::DataChanged() {
    FCache.clear();
    // A negative index is what marks the cache as empty. Code that changes FList has to come
    // through here, or Find may return an outdated position.
    FCacheIndex = -1;
    FCacheFind = false;
}

void TkxBookmarkList::InsertItem(Integer Index, const TBookmark& Item) {
    // Index may equal Count, which appends: Find returns 3 for a bookmark sorting after three
    // entries.
    if (Index < 0 || Index > Count()) ListIndexError(Index);
    FList.insert(FList.begin() + Index, Item);
    DataChanged();
}

void TkxBookmarkList::DeleteItem(Integer Index) {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
    FList.erase(FList.begin() + Index);
    DataChanged();
}

} // namespace velmora
