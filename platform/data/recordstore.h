// Compact storage of the client dataset's records: each record is one
// fixed-width row of bytes (null bits, then each column in its native width),
// and texts and blobs live in a shared byte arena the row points into. Rows
// and arena are kept in chunks of bounded size, so that adding a record
// never copies all the others. A record keeps its id for life; deleted ids
// are not reused, so bookmarks (ids) stay valid across inserts and deletes.
#pragma once

#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/largepages.h"
#include "platform/rtl/rankedbits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

using TRecId = std::uint32_t;
inline constexpr TRecId NoRec = 0xFFFFFFFFu;

// The values of one record outside the store: what an edit or key buffer
// holds. Texts and blobs are kept per column.
struct TRowValues {
    std::vector<Byte> Fixed;
    std::vector<String> Str;
    std::vector<TBytes> Bin;
};

// Room for one native value of any kind (see field.h): For answers where a
// value of that kind goes, or nullptr for none.
struct TNativeSlot {
    Int64 I = 0;
    Double D = 0;
    Currency C;
    Boolean B = false;
    String S;
    TBytes Y;
    void* For(TNativeKind K) {
        switch (K) {
        case TNativeKind::Int:
            return &I;
        case TNativeKind::Float:
        case TNativeKind::DateTime:
            return &D;
        case TNativeKind::Curr:
            return &C;
        case TNativeKind::Bool:
            return &B;
        case TNativeKind::Str:
            return &S;
        case TNativeKind::Bytes:
            return &Y;
        default:
            return nullptr;
        }
    }
};

// A record as an index holds it: its id beside a summary of the value of
// the index's first column that orders as CompareRows does, so that most
// comparisons of a search or a sort are decided without reading the record
// (see TRecordStore::Summarize).
struct TIndexEntry {
    UInt64 K1 = 0, K2 = 0;
    std::uint32_t Tag = 0;
    TRecId Id = NoRec;

    // The kinds of summary, in the low two bits of Tag: none (only the
    // record can tell), null, a text's first part, a whole value. Above
    // them, the places a text's summary covers (5 bits; see
    // TCollationPrefix), then the upper-case letters of its first
    // characters.
    enum : std::uint32_t { SumNone = 0, SumNull = 1, SumPart = 2, SumWhole = 3 };
    static constexpr int CoveredShift = 2, UpperShift = 7;
    std::uint32_t Kind() const { return Tag & 3; }
    int Covered() const { return int((Tag >> CoveredShift) & 31); }
};

// The allocator of the store's chunks: bytes a resize adds are left as they
// come, since the store writes them at once (a row is cleared, a text copied
// in). The standard containers otherwise set them one at a time when the
// allocator is not the standard one.
template <class T>
struct TChunkAllocator : TLargeAllocator<T> {
    TChunkAllocator() = default;
    template <class U>
    TChunkAllocator(const TChunkAllocator<U>&) {}
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class A, class... R>
    void construct(U* P, A&& First, R&&... Rest) {
        ::new (static_cast<void*>(P)) U(std::forward<A>(First), std::forward<R>(Rest)...);
    }
};

class TRecordStore {
public:
    // A chunk of rows or of the arena (see below).
    using TChunk = std::vector<Byte, TChunkAllocator<Byte>>;
    struct TColumn {
        TFieldType Type = ftUnknown;
        TNativeKind Kind = TNativeKind::None;
        Integer Offset = 0; // in the fixed row
        Integer Width = 0;  // bytes in the fixed row
    };

    // Lays out the rows for columns of these types; drops every record.
    void Define(const std::vector<TFieldType>& Types);
    void Clear();
    Integer ColumnCount() const { return static_cast<Integer>(FColumns.size()); }
    const TColumn& Column(Integer Col) const { return FColumns[Col]; }
    Integer RowSize() const { return FRowSize; }

    TRecId AddRow();
    // A new record holding the values of record Id of From, a store of the
    // same column types.
    TRecId AddCopy(const TRecordStore& From, TRecId Id);
    void DeleteRow(TRecId Id);
    Boolean IsLive(TRecId Id) const { return Id < FLive.size() && FLive.test(Id); }
    TRecId IdCount() const { return static_cast<TRecId>(FLive.size()); }
    Integer LiveCount() const { return FLiveCount; }
    // The number of live records with ids below Id: while ids follow the
    // natural order, a live record's place in it.
    Integer LiveBefore(TRecId Id) const {
        return static_cast<Integer>(FLive.rank(std::min<size_t>(Id, FLive.size())));
    }

    // Native values (see field.h); Get answers false for null.
    Boolean Get(TRecId Id, Integer Col, void* Native) const;
    void Set(TRecId Id, Integer Col, const void* Native);
    Boolean IsNull(TRecId Id, Integer Col) const { return !NullBit(Row(Id), Col); }
    // Starts reading record Id's row, for a caller that needs it soon (a
    // row may cross into a second line).
    void Prefetch(TRecId Id) const {
        if (!IsLive(Id)) return;
        const Byte* row = Row(Id);
        __builtin_prefetch(row);
        __builtin_prefetch(row + FRowSize - 1);
    }
    // Starts reading the text or blob of column Col of record Id (the row is
    // read for where it is).
    void PrefetchValue(TRecId Id, Integer Col) const;

    // Whole records to and from values.
    void Read(TRecId Id, TRowValues& V) const;
    void Write(TRecId Id, const TRowValues& V);
    void InitValues(TRowValues& V) const;
    Boolean GetValue(const TRowValues& V, Integer Col, void* Native) const;
    void SetValue(TRowValues& V, Integer Col, const void* Native) const;

    // Orders one column's values: nulls first, then by value; CaseIns
    // compares texts without case.
    Integer CompareRows(TRecId A, TRecId B, Integer Col, Boolean CaseIns) const;
    Integer CompareToValues(TRecId A, const TRowValues& V, Integer Col, Boolean CaseIns) const;

    // The summary of column Col of record E.Id, or of values V, into E. A
    // text has one in a store of SummariesReadOrdersFrom records or more, or
    // once the thread has read the collation's orders (see casing.h).
    static constexpr Integer SummariesReadOrdersFrom = 4096;
    void Summarize(TIndexEntry& E, Integer Col, Boolean CaseIns) const;
    void SummarizeValues(const TRowValues& V, Integer Col, Boolean CaseIns, TIndexEntry& E) const;
    // What CompareRows would answer for the two records the summaries are of
    // (of the same column, made with the same CaseIns), or Undecided when
    // only the records can tell.
    static constexpr Integer Undecided = 2;
    static Integer CompareSummaries(const TIndexEntry& A, const TIndexEntry& B, Boolean CaseIns) {
        if ((A.Kind() & B.Kind()) == TIndexEntry::SumWhole) {
            // The common case, inline in the searches: two whole values,
            // their summaries decide.
            if (A.K1 != B.K1) return A.K1 < B.K1 ? -1 : 1;
            if (A.K2 != B.K2) return A.K2 < B.K2 ? -1 : 1;
            return CaseIns ? 0 : CaseOrder(A, B);
        }
        return ComparePartSummaries(A, B);
    }
    // CompareSummaries when one at least is not a whole value.
    static Integer ComparePartSummaries(const TIndexEntry& A, const TIndexEntry& B);
    // Two whole texts of the same letters: the first difference in case
    // decides, lower first.
    static Integer CaseOrder(const TIndexEntry& A, const TIndexEntry& B) {
        const std::uint32_t diff = (A.Tag ^ B.Tag) >> TIndexEntry::UpperShift;
        if (!diff) return 0;
        return ((A.Tag >> TIndexEntry::UpperShift) & diff & (~diff + 1)) ? 1 : -1;
    }

    // Gives back the spare capacity of the growing blocks (after a load).
    void ShrinkToFit();
    // Bytes held: rows, arena and bookkeeping.
    size_t MemoryUsed() const;

private:
    // Chunks live in large pages once they are large (see largepages.h),
    // so that reading records at random costs no page-table walks: an
    // arena chunk is one large page, and a row chunk holds as many rows as
    // fill whole large pages with little left over (see Define).
    static constexpr unsigned ArenaChunkBits = 21; // arena bytes per chunk: 2 MiB
    static constexpr std::uint32_t ArenaChunkSize = std::uint32_t(1) << ArenaChunkBits;
    const Byte* Row(TRecId Id) const {
        return FRows[Id >> FRowChunkBits].data() + size_t(Id & FRowMask) * FRowSize;
    }
    Byte* Row(TRecId Id) {
        return FRows[Id >> FRowChunkBits].data() + size_t(Id & FRowMask) * FRowSize;
    }
    // An arena offset: the chunk in the high bits, the place in it below.
    const Byte* ArenaAt(std::uint32_t Offset) const {
        return FArena[Offset >> ArenaChunkBits].data() + (Offset & (ArenaChunkSize - 1));
    }
    // Copies Bytes bytes into Arena (texts at even places) and answers
    // their offset; false when the offsets are used up.
    static bool Allocate(std::vector<TChunk>& Arena, bool& Open, const void* Data, std::uint32_t Bytes,
                         Boolean Text, std::uint32_t& Offset);
    static Boolean NullBit(const Byte* Row, Integer Col) { return (Row[Col >> 3] >> (Col & 7)) & 1; }
    static void SetNullBit(Byte* Row, Integer Col, Boolean HasValue) {
        if (HasValue)
            Row[Col >> 3] |= Byte(1u << (Col & 7));
        else
            Row[Col >> 3] &= Byte(~(1u << (Col & 7)));
    }
    Boolean GetFixed(const Byte* RowData, Integer Col, void* Native, const String* Str, const TBytes* Bin) const;
    void PutFixed(Byte* RowData, Integer Col, const void* Native) const;
    // Texts and blobs in the arena: offset and length (chars or bytes).
    void PutVar(Byte* RowData, Integer Col, const void* Data, std::uint32_t Bytes, std::uint32_t Length);
    void ReleaseVar(const Byte* RowData, Integer Col);
    void CompactArena();
    // A text or blob value in place: from Str/Bin when given, else the arena.
    std::u16string_view TextAt(const Byte* RowData, Integer Col, const String* Str) const;
    std::span<const Byte> BytesAt(const Byte* RowData, Integer Col, const TBytes* Bin) const;
    Integer CompareAt(const Byte* RowA, const String* StrA, const TBytes* BinA, const Byte* RowB, const String* StrB,
                      const TBytes* BinB, Integer Col, Boolean CaseIns) const;
    void SummarizeAt(const Byte* RowData, const String* Str, Integer Col, Boolean CaseIns, TIndexEntry& E) const;

    std::vector<TColumn> FColumns;
    std::vector<Integer> FVarColumns; // the columns of texts and blobs (in the arena)
    Integer FRowSize = 0;
    Integer FNullBytes = 0;
    unsigned FRowChunkBits = 14;            // rows per chunk: 1 << FRowChunkBits
    TRecId FRowMask = (1u << 14) - 1;
    std::vector<TChunk> FRows;             // chunks of rows; only the last grows
    // One bit per id (a bit for a live record) with ranks: small enough
    // to stay in cache for the random reads of deletes and positions.
    TRankedBits FLive;
    Integer FLiveCount = 0;
    // Chunks of the arena; only the last takes more (while Open: a value
    // larger than a chunk has chunks of its own).
    std::vector<TChunk> FArena;
    bool FArenaOpen = false;
    size_t FArenaBytes = 0;
    size_t FGarbage = 0;
};

} // namespace velmora
