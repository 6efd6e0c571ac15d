/*
 * Keeps records in memory as packed rows, with texts and blobs set apart in an arena of chunks
 * that the rows refer to by 32-bit offset and length. Define lays out the columns and must come
 * before rows are added. Each row starts with a bit per column that is set when a value is
 * present, so zeroed bytes are a row of nulls. Replaced and deleted texts are only counted as
 * garbage until compaction copies the live ones and rewrites the rows' offsets. TRowValues buffers
 * share the row layout but carry their own texts, and index entries hold summaries that settle
 * many comparisons without reading a record.
 */
#include "platform/data/recordstore.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace velmora {

namespace {

// Bytes a column takes in the row. A text or blob takes 8 whatever its size: 4 for the arena
// offset and 4 for the length, counted in characters for a text and in bytes for a blob.
Integer WidthOf(TFieldType T, TNativeKind K) {
    switch (K) {
    case TNativeKind::Int:
        switch (T) {
        case ftShortint: case ftByte: return 1;
        case ftSmallint: case ftWord: return 2;
        case ftLargeint: return 8;
        default: return 4;
        }
    case TNativeKind::Float: return T == ftSingle ? 4 : 8;
    case TNativeKind::Curr: return 8;
    case TNativeKind::Bool: return 1;
    case TNativeKind::DateTime: return 8;
    case TNativeKind::Str: case TNativeKind::Bytes: return 8;
    case TNativeKind::None: return 0;
    }
    return 0;
}

// Columns are packed without alignment, so values are copied out with memcpy; reading through a
// cast pointer could be a misaligned access.
template <class T>
T Load(const Byte* P) {
    T v;
    std::memcpy(&v, P, sizeof(T));
    return v;
}

template <class T>
void Store(Byte* P, T v) {
    std::memcpy(P, &v, sizeof(T));
}

// A fixed value's bytes, in one move for the usual widths (a copy of a
// width not known when compiling is a call).
inline void CopyFixed(Byte* To, const Byte* From, Integer Width) {
    switch (Width) {
    case 1: *To = *From; break;
    case 2: std::memcpy(To, From, 2); break;
    case 4: std::memcpy(To, From, 4); break;
    case 8: std::memcpy(To, From, 8); break;
    default: std::memcpy(To, From, size_t(Width)); break;
    }
}

} // namespace

void TRecordStore::Define(const std::vector<TFieldType>& Types) {
    // Rows already held were laid out with the old offsets and could not be read with the new
    // ones.
    Clear();
    FColumns.clear();
    FVarColumns.clear();
    // One bit per column rounded up to whole bytes: 8 columns take 1 byte, 9 take 2.
    FNullBytes = static_cast<Integer>((Types.size() + 7) / 8);
    Integer off = FNullBytes;
    for (TFieldType t : Types) {
        TColumn c;
        c.Type = t;
        c.Kind = NativeKindOf(t);
        c.Width = WidthOf(t, c.Kind);
        // Three columns, an ftInteger, a text and an ftLargeint, get 1 byte of null bits and the
        // offsets 1, 5 and 13, which makes a row of 21 bytes.
        c.Offset = off;
        off += c.Width;
        if (c.Kind == TNativeKind::Str || c.Kind == TNativeKind::Bytes)
            FVarColumns.push_back(static_cast<Integer>(FColumns.size()));
        FColumns.push_back(c);
    }
    // A store without columns still gets rows of 1 byte, because AddRow tells a full chunk by its
    // size in bytes.
    FRowSize = std::max<Integer>(off, 1);
    // Rows per chunk: a power of two (a row is found by shifts), the first
    // whose chunk fills large pages to within an eighth; else the small
    // chunks of 16,384 rows.
    FRowChunkBits = 14;
    for (unsigned bits = 14; bits <= 22; ++bits) {
        const size_t bytes = size_t(FRowSize) << bits;
        if (bytes < LargePageBytes) continue;
        const size_t rounded = TLargeAllocator<Byte>::RegionBytes(bytes);
        // Accepts a size whose rounding loss is at most an eighth of the bytes used. Rows of 21
        // bytes take 344,064 bytes at 14 bits, and each further bit doubles that.
        if ((rounded - bytes) * 8 <= bytes) {
            FRowChunkBits = bits;
            break;
        }
    }
    // The low bits of an id select the row within its chunk and the higher ones the chunk; 14 bits
    // give the mask 16,383.
    FRowMask = (TRecId(1) << FRowChunkBits) - 1;
}

// Drops the rows and the arena but keeps the columns, so rows can be added again at once, with ids
// counting from 0.
void TRecordStore::Clear() {
    FRows.clear();
    FRows.shrink_to_fit();
    // Must go along with emptying the arena: Allocate looks at the last chunk whenever this flag
    // is set.
    FArenaOpen = false;
    FArenaBytes = 0;
    FLive.clear();
    FArena.clear();
    FArena.shrink_to_fit();
    FLiveCount = 0;
    FGarbage = 0;
}

// Ids are handed out in sequence and not reused after a deletion, which keeps the id, the row's
// place and its live bit in step. A pointer to a row may be stale after this call, since a growing
// first chunk can move.
TRecId TRecordStore::AddRow() {
    // Keeps ids below NoRec, which therefore cannot be mistaken for a row.
    if (FLive.size() >= NoRec - 1) DatabaseError(SArenaFull);
    TRecId id = static_cast<TRecId>(FLive.size());
    const size_t chunk = size_t(FRowSize) << FRowChunkBits;
    if (FRows.empty() || FRows.back().size() >= chunk) {
        // The first chunk grows as a small dataset does; later ones are
        // made whole at once.
        if (!FRows.empty()) FRows.back().shrink_to_fit();
        FRows.emplace_back();
        if (FRows.size() > 1) FRows.back().reserve(chunk);
    }
    TChunk& rows = FRows.back();
    rows.resize(rows.size() + FRowSize);
    // Clears the null bits too, so every column of the new row is null.
    std::memset(rows.data() + rows.size() - FRowSize, 0, FRowSize);
    FLive.push_back(true);
    ++FLiveCount;
    return id;
}

// Both stores must have been defined with the same column types, as the row is copied byte for
// byte.
TRecId TRecordStore::AddCopy(const TRecordStore& From, TRecId Id) {
    const TRecId to = AddRow();
    Byte* row = Row(to);
    // Taken after AddRow, because adding a row can move the first chunk and From may be this same
    // store.
    const Byte* from = From.Row(Id);
    // The same types lay the rows out alike: the fixed values and null bits
    // copy as they are, and each text or blob takes a place in this arena.
    std::memcpy(row, from, size_t(FRowSize));
    for (Integer col : FVarColumns) {
        if (!NullBit(from, col)) continue;
        const TColumn& c = FColumns[col];
        const std::uint32_t off = Load<std::uint32_t>(from + c.Offset);
        const std::uint32_t len = Load<std::uint32_t>(from + c.Offset + 4);
        // The slot holds From's offset: nothing of this arena to give back.
        SetNullBit(row, col, false);
        PutVar(row, col, len ? From.ArenaAt(off) : nullptr, c.Kind == TNativeKind::Str ? len * 2 : len, len);
    }
    return to;
}

void TRecordStore::DeleteRow(TRecId Id) {
    if (!IsLive(Id)) return;
    Byte* row = Row(Id);
    // The texts must be counted before the row is cleared, because their lengths are in it.
    for (Integer c : FVarColumns) ReleaseVar(row, c);
    std::memset(row, 0, FRowSize);
    // The id stays behind as a gap that the other methods skip by way of the live bit.
    FLive.reset(Id);
    --FLiveCount;
}

// Frees nothing; it only adds the value's size to the garbage count, 10 bytes for a text of 5
// characters. Call it while the null bit and the length are still in place, and once for each
// value given up.
void TRecordStore::ReleaseVar(const Byte* RowData, Integer Col) {
    const TColumn& c = FColumns[Col];
    if ((c.Kind != TNativeKind::Str && c.Kind != TNativeKind::Bytes) || !NullBit(RowData, Col)) return;
    std::uint32_t len = Load<std::uint32_t>(RowData + c.Offset + 4);
    FGarbage += c.Kind == TNativeKind::Str ? size_t(len) * 2 : len;
}

// Appends a value to the given arena and answers its offset, or false, with nothing changed, when
// the 32-bit offsets run out. The arena is a parameter so that compaction can fill a new one by
// the same rules. An offset holds the chunk's index above the low ArenaChunkBits bits and the
// place in the chunk in them.
bool TRecordStore::Allocate(std::vector<TChunk>& Arena, bool& Open, const void* Data, std::uint32_t Bytes,
                           Boolean Text, std::uint32_t& Offset) {
    const size_t maxChunks = size_t(1) << (32 - ArenaChunkBits);
    if (Bytes > ArenaChunkSize) {
        // A value of chunks of its own: one holds it, the others keep its
        // offsets taken.
        const size_t chunks = (size_t(Bytes) + ArenaChunkSize - 1) >> ArenaChunkBits;
        if (Arena.size() + chunks > maxChunks) return false;
        Offset = std::uint32_t(Arena.size() << ArenaChunkBits);
        Arena.emplace_back(static_cast<const Byte*>(Data), static_cast<const Byte*>(Data) + Bytes);
        Arena.resize(Arena.size() + chunks - 1);
        // The last chunk now belongs to the large value or is an empty place holder, so the next
        // small value has to begin another.
        Open = false;
        return true;
    }
    size_t at = Open ? Arena.back().size() : 0;
    // Texts start at an even place because TextAt reads them where they lie as 16-bit characters:
    // after 7 bytes a text begins at 8.
    if (Text) at += at % 2;
    if (!Open || at + Bytes > ArenaChunkSize) {
        if (Arena.size() + 1 > maxChunks) return false;
        if (Open) Arena.back().shrink_to_fit();
        Arena.emplace_back();
        if (Arena.size() > 1) Arena.back().reserve(ArenaChunkSize);
        Open = true;
        at = 0;
    }
    // The resize leaves the new bytes unset (see TChunkAllocator): the
    // value is copied in whole, and a text's padding byte cleared.
    TChunk& chunk = Arena.back();
    const size_t end = chunk.size();
    chunk.resize(at + Bytes);
    if (at > end) std::memset(chunk.data() + end, 0, at - end);
    if (Bytes) std::memcpy(chunk.data() + at, Data, Bytes);
    // An empty value may get an offset just past its chunk's bytes, so the readers look at the
    // length before they use the offset.
    Offset = std::uint32_t(((Arena.size() - 1) << ArenaChunkBits) | at);
    return true;
}

// Replaces a text or blob: the old value becomes garbage, the new one is appended and the row's
// slot points to it. Bytes is the size to copy, Length what the slot records, which for a text is
// half as much.
void TRecordStore::PutVar(Byte* RowData, Integer Col, const void* Data, std::uint32_t Bytes, std::uint32_t Length) {
    const TColumn& c = FColumns[Col];
    ReleaseVar(RowData, Col);
    // A row pointer stays put when the arena is compacted: RowData points
    // into the rows, which compaction does not move.
    std::uint32_t off = 0;
    const Boolean text = c.Kind == TNativeKind::Str;
    if (!Allocate(FArena, FArenaOpen, Data, Bytes, text, off)) {
        // Reclaiming garbage may free enough offsets; only when a second attempt fails too is the
        // store really full.
        CompactArena();
        if (!Allocate(FArena, FArenaOpen, Data, Bytes, text, off)) DatabaseError(SArenaFull);
    }
    FArenaBytes += Bytes;
    Store<std::uint32_t>(RowData + c.Offset, off);
    Store<std::uint32_t>(RowData + c.Offset + 4, Length);
    SetNullBit(RowData, Col, true);
    // Compacts once garbage passes 1 MiB and makes up more than half of the arena: 1.6 MiB out of
    // 3 does, 4 out of 10 does not. It has to follow the stores above, since compaction finds
    // values through the rows and would leave the new one behind.
    if (FGarbage > (1u << 20) && FGarbage * 2 > FArenaBytes) CompactArena();
}

// Copies the texts and blobs of live rows into a new arena and points the rows at them. Row
// pointers stay valid, but any view got from TextAt or BytesAt does not. Old and new arena exist
// side by side until the end, so memory use peaks here.
void TRecordStore::CompactArena() {
    std::vector<TChunk> arena;
    bool open = false;
    size_t bytes = 0;
    for (TRecId id = 0; id < IdCount(); ++id) {
        if (!FLive.test(id)) continue;
        Byte* row = Row(id);
        for (Integer col = 0; col < ColumnCount(); ++col) {
            const TColumn& c = FColumns[col];
            if ((c.Kind != TNativeKind::Str && c.Kind != TNativeKind::Bytes) || !NullBit(row, col)) continue;
            std::uint32_t off = Load<std::uint32_t>(row + c.Offset);
            std::uint32_t len = Load<std::uint32_t>(row + c.Offset + 4);
            std::uint32_t size = c.Kind == TNativeKind::Str ? len * 2 : len;
            std::uint32_t moved = 0;
            // The live values took offsets before, so they fit again.
            Allocate(arena, open, len ? ArenaAt(off) : nullptr, size, c.Kind == TNativeKind::Str, moved);
            Store<std::uint32_t>(row + c.Offset, moved);
            bytes += size;
        }
    }
    FArena.swap(arena);
    FArenaOpen = open;
    FArenaBytes = bytes;
    FGarbage = 0;
}

// Reads one column from a stored row or from a buffer laid out like one, and answers false for
// null, leaving Native untouched. Str and Bin, when given, hold the buffer's text or blob and
// replace the arena lookup, as the offsets in a buffer's fixed part are not to be followed.
Boolean TRecordStore::GetFixed(const Byte* RowData, Integer Col, void* Native, const String* Str,
                               const TBytes* Bin) const {
    if (!NullBit(RowData, Col)) return false;
    // A null Native only asks whether there is a value.
    if (!Native) return true;
    const TColumn& c = FColumns[Col];
    const Byte* p = RowData + c.Offset;
    switch (c.Kind) {
    case TNativeKind::Int: {
        // Integer columns of every width are handed over as Int64, so Native must point to an
        // Int64 even for an ftByte column.
        Int64 v = 0;
        switch (c.Type) {
        case ftShortint: v = Load<std::int8_t>(p); break;
        case ftByte: v = Load<std::uint8_t>(p); break;
        case ftSmallint: v = Load<std::int16_t>(p); break;
        case ftWord: v = Load<std::uint16_t>(p); break;
        case ftLongWord: v = Load<std::uint32_t>(p); break;
        case ftLargeint: v = Load<std::int64_t>(p); break;
        default: v = Load<std::int32_t>(p); break;
        }
        *static_cast<Int64*>(Native) = v;
        break;
    }
    case TNativeKind::Float:
        *static_cast<Double*>(Native) = c.Type == ftSingle ? Load<float>(p) : Load<double>(p);
        break;
    case TNativeKind::Curr: *static_cast<Currency*>(Native) = Currency::FromScaled(Load<Int64>(p)); break;
    case TNativeKind::Bool: *static_cast<Boolean*>(Native) = Load<Byte>(p) != 0; break;
    case TNativeKind::DateTime: *static_cast<TDateTime*>(Native) = Load<double>(p); break;
    case TNativeKind::Str: {
        auto* s = static_cast<String*>(Native);
        if (Str) {
            *s = *Str;
            break;
        }
        std::uint32_t off = Load<std::uint32_t>(p), len = Load<std::uint32_t>(p + 4);
        s->resize(len);
        if (len) std::memcpy(s->data(), ArenaAt(off), size_t(len) * 2);
        break;
    }
    case TNativeKind::Bytes: {
        auto* b = static_cast<TBytes*>(Native);
        if (Bin) {
            *b = *Bin;
            break;
        }
        std::uint32_t off = Load<std::uint32_t>(p), len = Load<std::uint32_t>(p + 4);
        if (len)
            b->assign(ArenaAt(off), ArenaAt(off) + len);
        else
            b->clear();
        break;
    }
    case TNativeKind::None: return false;
    }
    return true;
}

// Writes only to the row it is given, which may be a buffer's fixed part. Texts and blobs are not
// stored here.
void TRecordStore::PutFixed(Byte* RowData, Integer Col, const void* Native) const {
    const TColumn& c = FColumns[Col];
    Byte* p = RowData + c.Offset;
    switch (c.Kind) {
    case TNativeKind::Int: {
        Int64 v = *static_cast<const Int64*>(Native);
        switch (c.Type) {
        case ftShortint: Store<std::int8_t>(p, static_cast<std::int8_t>(v)); break;
        // The casts keep the low bits without a range check: 300 put into an ftByte column is
        // stored as 44.
        case ftByte: Store<std::uint8_t>(p, static_cast<std::uint8_t>(v)); break;
        case ftSmallint: Store<std::int16_t>(p, static_cast<std::int16_t>(v)); break;
        case ftWord: Store<std::uint16_t>(p, static_cast<std::uint16_t>(v)); break;
        case ftLongWord: Store<std::uint32_t>(p, static_cast<std::uint32_t>(v)); break;
        case ftLargeint: Store<std::int64_t>(p, v); break;
        default: Store<std::int32_t>(p, static_cast<std::int32_t>(v)); break;
        }
        break;
    }
    case TNativeKind::Float:
        if (c.Type == ftSingle)
            Store<float>(p, static_cast<float>(*static_cast<const Double*>(Native)));
        else
            Store<double>(p, *static_cast<const Double*>(Native));
        break;
    case TNativeKind::Curr: Store<Int64>(p, static_cast<const Currency*>(Native)->Value); break;
    case TNativeKind::Bool: Store<Byte>(p, *static_cast<const Boolean*>(Native) ? 1 : 0); break;
    case TNativeKind::DateTime: Store<double>(p, *static_cast<const TDateTime*>(Native)); break;
    default: break;
    }
    SetNullBit(RowData, Col, true);
}

// A deleted record or a column out of range reads as null.
Boolean TRecordStore::Get(TRecId Id, Integer Col, void* Native) const {
    if (!IsLive(Id) || Col < 0 || Col >= ColumnCount()) return false;
    return GetFixed(Row(Id), Col, Native, nullptr, nullptr);
}

void TRecordStore::Set(TRecId Id, Integer Col, const void* Native) {
    if (!IsLive(Id) || Col < 0 || Col >= ColumnCount()) return;
    Byte* row = Row(Id);
    const TColumn& c = FColumns[Col];
    if (!Native) {
        // Comes before the bit is cleared, since ReleaseVar ignores a column that is already null.
        // It does nothing for fixed columns.
        ReleaseVar(row, Col);
        SetNullBit(row, Col, false);
        return;
    }
    if (c.Kind == TNativeKind::Str) {
        const auto* s = static_cast<const String*>(Native);
        PutVar(row, Col, s->data(), static_cast<std::uint32_t>(s->size() * 2), static_cast<std::uint32_t>(s->size()));
    } else if (c.Kind == TNativeKind::Bytes) {
        const auto* b = static_cast<const TBytes*>(Native);
        PutVar(row, Col, b->data(), static_cast<std::uint32_t>(b->size()), static_cast<std::uint32_t>(b->size()));
    } else {
        PutFixed(row, Col, Native);
    }
}

void TRecordStore::InitValues(TRowValues& V) const {
    // A buffer used before keeps its vectors (and its texts' room): only
    // the values are cleared.
    if (V.Fixed.size() == size_t(FRowSize) && V.Str.size() == FColumns.size() && V.Bin.size() == FColumns.size()) {
        std::memset(V.Fixed.data(), 0, V.Fixed.size());
        for (String& s : V.Str) s.clear();
        for (TBytes& b : V.Bin) b.clear();
        return;
    }
    V.Fixed.assign(FRowSize, 0);
    V.Str.assign(FColumns.size(), String());
    V.Bin.assign(FColumns.size(), TBytes());
}

// Afterwards V owns copies of all texts and blobs and no longer depends on the arena. A deleted
// record gives a buffer of nulls.
void TRecordStore::Read(TRecId Id, TRowValues& V) const {
    InitValues(V);
    if (!IsLive(Id)) return;
    const Byte* row = Row(Id);
    // Brings the null bits along with the fixed values. The arena offsets come too, but GetValue
    // uses V.Str and V.Bin instead.
    std::memcpy(V.Fixed.data(), row, FRowSize);
    for (Integer col = 0; col < ColumnCount(); ++col) {
        if (FColumns[col].Kind == TNativeKind::Str)
            GetFixed(row, col, &V.Str[col], nullptr, nullptr);
        else if (FColumns[col].Kind == TNativeKind::Bytes)
            GetFixed(row, col, &V.Bin[col], nullptr, nullptr);
    }
}

// Stores a buffer over an existing row. V must already have this store's layout, from InitValues,
// Read or SetValue, because its fixed part is read without a size check. Texts are written again
// even when unchanged, and the old copies become garbage.
void TRecordStore::Write(TRecId Id, const TRowValues& V) {
    if (!IsLive(Id)) return;
    // The row stays where it is while texts go to the arena (compaction
    // moves only the arena), so it is found once.
    Byte* row = Row(Id);
    const Byte* from = V.Fixed.data();
    const Integer count = ColumnCount();
    for (Integer col = 0; col < count; ++col) {
        const TColumn& c = FColumns[col];
        const Boolean has = NullBit(from, col);
        if (c.Kind == TNativeKind::Str || c.Kind == TNativeKind::Bytes) {
            if (!has) {
                ReleaseVar(row, col);
                SetNullBit(row, col, false);
            } else if (c.Kind == TNativeKind::Str) {
                const String& s = V.Str[col];
                PutVar(row, col, s.data(), static_cast<std::uint32_t>(s.size() * 2), static_cast<std::uint32_t>(s.size()));
            } else {
                const TBytes& b = V.Bin[col];
                PutVar(row, col, b.data(), static_cast<std::uint32_t>(b.size()), static_cast<std::uint32_t>(b.size()));
            }
        } else {
            // A null keeps the bytes it had, as Set does.
            if (has) CopyFixed(row + c.Offset, from + c.Offset, c.Width);
            SetNullBit(row, col, has);
        }
    }
}

// A buffer that was never laid out reads as null in each column.
Boolean TRecordStore::GetValue(const TRowValues& V, Integer Col, void* Native) const {
    if (Col < 0 || Col >= ColumnCount() || V.Fixed.empty()) return false;
    return GetFixed(V.Fixed.data(), Col, Native, &V.Str[Col], &V.Bin[Col]);
}

void TRecordStore::SetValue(TRowValues& V, Integer Col, const void* Native) const {
    if (Col < 0 || Col >= ColumnCount()) return;
    // Lays out an unused buffer on first use, with all its columns null.
    if (V.Fixed.empty()) InitValues(V);
    const TColumn& c = FColumns[Col];
    if (!Native) {
        SetNullBit(V.Fixed.data(), Col, false);
        if (c.Kind == TNativeKind::Str) V.Str[Col].clear();
        if (c.Kind == TNativeKind::Bytes) V.Bin[Col].clear();
        return;
    }
    if (c.Kind == TNativeKind::Str) {
        V.Str[Col] = *static_cast<const String*>(Native);
        SetNullBit(V.Fixed.data(), Col, true);
    } else if (c.Kind == TNativeKind::Bytes) {
        V.Bin[Col] = *static_cast<const TBytes*>(Native);
        SetNullBit(V.Fixed.data(), Col, true);
    } else {
        // PutFixed sets the null bit itself, unlike the two assignments above.
        PutFixed(V.Fixed.data(), Col, Native);
    }
}

// Gives a view, not a copy: it holds until the arena or Str changes. The null bit is not looked
// at, so callers check it first.
std::u16string_view TRecordStore::TextAt(const Byte* RowData, Integer Col, const String* Str) const {
    if (Str) return *Str;
    const Byte* p = RowData + FColumns[Col].Offset;
    std::uint32_t off = Load<std::uint32_t>(p), len = Load<std::uint32_t>(p + 4);
    if (!len) return {};
    return {reinterpret_cast<const Char*>(ArenaAt(off)), len};
}

std::span<const Byte> TRecordStore::BytesAt(const Byte* RowData, Integer Col, const TBytes* Bin) const {
    if (Bin) return {Bin->data(), Bin->size()};
    const Byte* p = RowData + FColumns[Col].Offset;
    std::uint32_t off = Load<std::uint32_t>(p), len = Load<std::uint32_t>(p + 4);
    if (!len) return {};
    return {ArenaAt(off), len};
}

// One column of two records (or values) compared where they lie: nulls
// first, then by value.
Integer TRecordStore::CompareAt(const Byte* RowA, const String* StrA, const TBytes* BinA, const Byte* RowB,
                                const String* StrB, const TBytes* BinB, Integer Col, Boolean CaseIns) const {
    // A missing RowB counts as null in the column. Null equals null and sorts before any value.
    Boolean ha = NullBit(RowA, Col), hb = RowB && NullBit(RowB, Col);
    if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
    // Neither test holds for a NaN, so it compares as equal to every number.
    auto cmp = [](auto a, auto b) { return a < b ? -1 : (b < a ? 1 : 0); };
    auto both = [&](auto a) {
        auto b = a;
        GetFixed(RowA, Col, &a, nullptr, nullptr);
        GetFixed(RowB, Col, &b, nullptr, nullptr);
        return std::pair(a, b);
    };
    switch (FColumns[Col].Kind) {
    case TNativeKind::Int: {
        auto [a, b] = both(Int64(0));
        return cmp(a, b);
    }
    case TNativeKind::Float:
    case TNativeKind::DateTime: {
        auto [a, b] = both(Double(0));
        return cmp(a, b);
    }
    case TNativeKind::Curr: {
        auto [a, b] = both(Currency());
        return cmp(a.Value, b.Value);
    }
    case TNativeKind::Bool: {
        auto [a, b] = both(Boolean(false));
        return cmp(a, b);
    }
    case TNativeKind::Str: {
        std::u16string_view a = TextAt(RowA, Col, StrA), b = TextAt(RowB, Col, StrB);
        Integer r = AnsiCollate(a, b, !CaseIns);
        // Texts the collation calls equal still need one order.
        if (r == 0 && !CaseIns) r = a.compare(b);
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    case TNativeKind::Bytes: {
        std::span<const Byte> a = BytesAt(RowA, Col, BinA), b = BytesAt(RowB, Col, BinB);
        // Byte by byte, with a blob that is the beginning of another sorting first.
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end())) return -1;
        return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end()) ? 1 : 0;
    }
    case TNativeKind::None: return 0;
    }
    return 0;
}

Integer TRecordStore::CompareRows(TRecId A, TRecId B, Integer Col, Boolean CaseIns) const {
    return CompareAt(Row(A), nullptr, nullptr, Row(B), nullptr, nullptr, Col, CaseIns);
}

Integer TRecordStore::CompareToValues(TRecId A, const TRowValues& V, Integer Col, Boolean CaseIns) const {
    // With an unused buffer its vectors are empty too, so nothing may be indexed; the null row
    // makes it compare as null.
    const Byte* rv = V.Fixed.empty() ? nullptr : V.Fixed.data();
    return CompareAt(Row(A), nullptr, nullptr, rv, rv ? &V.Str[Col] : nullptr, rv ? &V.Bin[Col] : nullptr, Col,
                     CaseIns);
}

namespace {
constexpr UInt64 SignBit = UInt64(1) << 63;
} // namespace

// Packs a column's value into K1 and K2 so that comparing them as unsigned numbers gives the same
// order as CompareAt. SumNone means the entry tells nothing and the records must be compared; it
// is set first, so each early return leaves the entry undecided.
void TRecordStore::SummarizeAt(const Byte* RowData, const String* Str, Integer Col, Boolean CaseIns,
                               TIndexEntry& E) const {
    E.K1 = E.K2 = 0;
    E.Tag = TIndexEntry::SumNone;
    if (!RowData) return;
    if (!NullBit(RowData, Col)) {
        E.Tag = TIndexEntry::SumNull;
        return;
    }
    switch (FColumns[Col].Kind) {
    case TNativeKind::Int: {
        Int64 v = 0;
        GetFixed(RowData, Col, &v, nullptr, nullptr);
        // Flipping the sign bit puts signed numbers in unsigned order: -1 becomes 7FFF...FF and 0
        // becomes 8000...00, one higher.
        E.K1 = UInt64(v) ^ SignBit;
        break;
    }
    case TNativeKind::Float:
    case TNativeKind::DateTime: {
        Double d = 0;
        GetFixed(RowData, Col, &d, nullptr, nullptr);
        if (std::isnan(d)) return; // equal to everything in a comparison: no order to summarize
        if (d == 0) d = 0;         // -0 equals 0
        UInt64 bits = std::bit_cast<UInt64>(d);
        // Negative numbers have all bits inverted, since their magnitude sorts the wrong way
        // round; others get the sign bit set to lie above them. -2.0 starts with 3FFF, -1.0 with
        // 400F and 1.0 with BFF0.
        E.K1 = (bits & SignBit) ? ~bits : bits | SignBit;
        break;
    }
    case TNativeKind::Curr: {
        Currency c;
        GetFixed(RowData, Col, &c, nullptr, nullptr);
        E.K1 = UInt64(c.Value) ^ SignBit;
        break;
    }
    case TNativeKind::Bool: {
        Boolean b = false;
        GetFixed(RowData, Col, &b, nullptr, nullptr);
        E.K1 = b ? 1 : 0;
        break;
    }
    case TNativeKind::Str: {
        // A text's summary needs the collation's orders. A small store's
        // index sorts and searches in few comparisons, fewer than reading
        // them costs: its texts go without a summary (the records decide)
        // until the thread has read them anyway.
        if (FLiveCount < SummariesReadOrdersFrom && !CollationOrdersRead()) return;
        TCollationPrefix p;
        // When no prefix can be made, the entry stays SumNone and the records decide.
        if (!CollationPrefixOf(TextAt(RowData, Col, Str), !CaseIns, p)) return;
        E.K1 = p.High;
        E.K2 = p.Low;
        E.Tag = (p.Complete ? TIndexEntry::SumWhole : TIndexEntry::SumPart) |
                (std::uint32_t(p.Length) << TIndexEntry::CoveredShift) | (p.Upper << TIndexEntry::UpperShift);
        return;
    }
    default: return;
    }
    // Reached by the fixed kinds alone. They claim the full cover, so a difference in their keys
    // is not taken for one beyond the summarized part.
    E.Tag = TIndexEntry::SumWhole | (std::uint32_t(CollationPrefixChars) << TIndexEntry::CoveredShift);
}

// Decides from two summaries alone where it can. Undecided is not equality: the caller has to
// compare the records themselves.
Integer TRecordStore::ComparePartSummaries(const TIndexEntry& A, const TIndexEntry& B) {
    const std::uint32_t ka = A.Kind(), kb = B.Kind();
    // Tested before null, so even a null entry is undecided against one without a summary.
    if (ka == TIndexEntry::SumNone || kb == TIndexEntry::SumNone) return Undecided;
    if (ka == TIndexEntry::SumNull || kb == TIndexEntry::SumNull)
        return ka == kb ? 0 : (ka == TIndexEntry::SumNull ? -1 : 1);
    if (A.K1 != B.K1 || A.K2 != B.K2) {
        // A text's summary may cover fewer places than it has.
        if (CollationPrefixDifference(A.K1, A.K2, B.K1, B.K2) >= std::min(A.Covered(), B.Covered())) return Undecided;
        return A.K1 < B.K1 || (A.K1 == B.K1 && A.K2 < B.K2) ? -1 : 1;
    }
    // Equal summaries of which one at least is a text's first part.
    return Undecided;
}

void TRecordStore::Summarize(TIndexEntry& E, Integer Col, Boolean CaseIns) const {
    SummarizeAt(Row(E.Id), nullptr, Col, CaseIns, E);
}

// Makes the entry for a value searched for, to be compared with entries of stored records; it
// needs the same Col and CaseIns as they had. An unused buffer gives SumNone.
void TRecordStore::SummarizeValues(const TRowValues& V, Integer Col, Boolean CaseIns, TIndexEntry& E) const {
    SummarizeAt(V.Fixed.empty() ? nullptr : V.Fixed.data(), V.Fixed.empty() ? nullptr : &V.Str[Col], Col, CaseIns,
                E);
}

namespace {

// Gives back a small chunk's spare room. A chunk in large pages keeps it:
// shrinking it would make the next record copy the whole chunk into fresh
// memory (and fault in its large pages) again, for at most one chunk saved.
void Shrink(TRecordStore::TChunk& Chunk) {
    if (Chunk.capacity() < LargePageBytes) Chunk.shrink_to_fit();
}

} // namespace

// Only a hint to the processor ahead of a later read: it changes nothing and may be left out
// without affecting results. The row itself is read here.
void TRecordStore::PrefetchValue(TRecId Id, Integer Col) const {
    if (!IsLive(Id) || Col < 0 || Col >= ColumnCount()) return;
    const TColumn& c = FColumns[Col];
    const Byte* row = Row(Id);
    if ((c.Kind != TNativeKind::Str && c.Kind != TNativeKind::Bytes) || !NullBit(row, Col)) return;
    if (Load<std::uint32_t>(row + c.Offset + 4) == 0) return;
    __builtin_prefetch(ArenaAt(Load<std::uint32_t>(row + c.Offset)));
}

void TRecordStore::ShrinkToFit() {
    // Only the last chunks have room to give back.
    if (!FRows.empty()) Shrink(FRows.back());
    FLive.shrink_to_fit();
    if (!FArena.empty()) Shrink(FArena.back());
}

// Counts reserved room, not just bytes in use, so garbage and spare capacity are included; the
// vectors' own bookkeeping is not.
size_t TRecordStore::MemoryUsed() const {
    size_t n = FLive.capacity_bytes();
    for (const auto& chunk : FRows) n += chunk.capacity();
    for (const auto& chunk : FArena) n += chunk.capacity();
    return n;
}

} // namespace velmora
