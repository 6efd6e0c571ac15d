// The client dataset's private records, shared by its sources: a record
// buffer of the window, and an index (its columns, directions and order).
#pragma once

#include "platform/data/clientdataset.h"
#include "platform/rtl/countedtree.h"

#include <vector>

namespace velmora {

struct TCustomClientDataSet::TBuf {
    TRecId RecId = NoRec;       // the stored record, or the one an insert displaced
    TBookmarkFlag Flag = bfCurrent;
    Boolean HasValues = false;  // the buffer holds its own values (edit, insert, keys)
    TRowValues Values;
};

// What the natural order's entries hold of a sequence number (which may be
// negative): ordered as the numbers are.
inline UInt64 NaturalKey(Int64 Seq) { return UInt64(Seq) ^ (UInt64(1) << 63); }

struct TCustomClientDataSet::TIndex {
    String Name;
    String Fields;
    TIndexOptions Options;
    std::vector<Integer> Cols;
    std::vector<Boolean> Desc;
    std::vector<Boolean> CaseIns;
    Boolean Natural = false;
    Boolean Temporary = false;  // made for IndexFieldNames
    // The records in order, each with the summary of its first column (of
    // its natural sequence number in the natural order), in a tree with
    // counts: positions, inserts and deletes all in O(log n).
    TCountedTree<TIndexEntry> Order;
    // By record id, the slot of the leaf of Order its entry was last placed
    // in (see TCountedTree::insert): a delete finds the entry there without
    // reading the record for its key or searching. Checked before use, so
    // an id it does not cover or a slot gone out of date only costs the
    // search. Kept for the indexes on columns (the natural order has ranks).
    std::vector<std::uint32_t, TLargeAllocator<std::uint32_t>> Where;
    void Placed(const TIndexEntry& E, std::uint32_t Slot) {
        if (E.Id >= Where.size()) Where.resize(size_t(E.Id) + 1);
        Where[E.Id] = Slot;
    }
};

} // namespace velmora
