// The client dataset's private records, shared by its sources: a record
// buffer of the window, and an index (its columns, directions and order).
#pragma once

#include "platform/data/clientdataset.h"
#include "platform/rtl/countedtree.h"

#include <memory>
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

// By record id, the place an index's entry stands in (its leaf, and its
// room there: see TCountedTree::insert), so that a delete reads only the
// lines of the leaf near the entry. A place is checked before use, so an
// id not covered (0) or a place gone out of date only costs a search.
// Kept in chunks: growing copies nothing and touches only a new chunk's
// memory.
class TEntrySlots {
public:
    // Where Id's slot is kept, or null.
    const std::uint32_t* At(TRecId Id) const {
        const size_t c = Id >> ChunkBits;
        return c < FChunks.size() ? &FChunks[c][Id & ChunkMask] : nullptr;
    }
    void Set(TRecId Id, std::uint32_t Slot) {
        while ((Id >> ChunkBits) >= FChunks.size()) FChunks.push_back(std::make_unique<std::uint32_t[]>(ChunkMask + 1));
        FChunks[Id >> ChunkBits][Id & ChunkMask] = Slot;
    }
    void Clear() { FChunks.clear(); }
    size_t Bytes() const { return FChunks.size() * (ChunkMask + 1) * sizeof(std::uint32_t); }

private:
    static constexpr unsigned ChunkBits = 16;
    static constexpr TRecId ChunkMask = (TRecId(1) << ChunkBits) - 1;
    std::vector<std::unique_ptr<std::uint32_t[]>> FChunks;
};

struct TCustomClientDataSet::TIndex {
    String Name;
    String Fields;
    TIndexOptions Options;
    std::vector<Integer> Cols;
    std::vector<Boolean> Desc;
    std::vector<Boolean> CaseIns;
    // Desc[0] and CaseIns[0], where the searches read them for each
    // comparison.
    Boolean FirstDesc = false;
    Boolean FirstCaseIns = false;
    Boolean OneColumn = true;
    Boolean Natural = false;
    Boolean Temporary = false;  // made for IndexFieldNames
    // The natural order's Order does not hold the records (see
    // TCustomClientDataSet::SkipsNatural): built again when next read.
    Boolean Stale = false;
    // The records in order, each with the summary of its first column (of
    // its natural sequence number in the natural order), in a tree with
    // counts: positions, inserts and deletes all in O(log n).
    TCountedTree<TIndexEntry> Order;
    // Where each record's entry was last placed in Order (see
    // TCountedTree::insert): a delete finds the entry there without reading
    // the record for its key or searching. Kept for the indexes on columns
    // (the natural order has ranks).
    TEntrySlots Where;
};

} // namespace velmora
