/*
 * Keeps a dataset's records in memory and serves them to the dataset base class as a cursor over a
 * sorted order. The records live in FStore under record ids; each index in FIndexes lists those
 * ids in its order, FCurrent is the index in use, and FLo to FHi, the end excluded, is the part of
 * it now visible. Opening fills the store from another dataset, a packet, a parent's field, a file
 * or a provider, then builds the indexes. Edits are made in a record buffer and reach the store
 * and the indexes only on posting.
 */
#include "platform/data/clientdataset.h"

#include "platform/data/clientdatapacket.h"
#include "platform/data/clientdataset_internal.h"

#include "platform/data/datalink.h"
#include "platform/data/filterexpr.h"
#include "platform/data/standins.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velmora {

namespace {

// The distance between neighbours in the natural order. Halving it leaves room for 20 inserts in a
// row before the same record; the next one makes NaturalSeqBefore space the order out again.
constexpr Int64 SeqGap = Int64(1) << 20;

// A variant read as a native value of a field type; false when it does not
// convert (or is null).
Boolean VariantToNative(TFieldType T, const Variant& V, TNativeSlot& N) {
    // Null is refused here, so callers must deal with it apart: LocateRecord falls back to a scan
    // and MasterChanged shows no details.
    if (VarIsNull(V) || VarIsEmpty(V)) return false;
    try {
        switch (NativeKindOf(T)) {
        case TNativeKind::Int: N.I = VarAsType(V, varInt64).AsInt64(); return true;
        case TNativeKind::Float: N.D = V.AsDouble(); return true;
        case TNativeKind::Curr: N.C = V.AsCurrency(); return true;
        case TNativeKind::Bool: N.B = V.AsBoolean(); return true;
        case TNativeKind::DateTime: N.D = V.AsDateTime(); return true;
        case TNativeKind::Str: N.S = V.AsString(); return true;
        case TNativeKind::Bytes: {
            N.Y.clear();
            // One byte is made from each character, so only its low eight bits are kept.
            for (Char c : V.AsString()) N.Y.push_back(static_cast<Byte>(c));
            return true;
        }
        default: return false;
        }
    } catch (EVariantError&) {
        return false;
    } catch (EConvertError&) {
        return false;
    }
}

TRecId BookmarkId(const TBookmark& B) {
    // A bookmark is nothing but the bytes of a record id. One of another size, an empty one
    // included, gives NoRec.
    if (B.size() != sizeof(TRecId)) return NoRec;
    TRecId id;
    std::memcpy(&id, B.data(), sizeof(id));
    return id;
}

// The whole of a packet file; one that does not open is reported by name.
std::string ReadPacketFile(const String& FileName) {
    std::ifstream in(StringToUtf8(FileName), std::ios::binary);
    if (!in) DatabaseErrorFmt(SDataPacketOpen, {FileName});
    // One read of the size the file has (a character at a time through the
    // stream's iterators was most of the cost of a large packet's reading);
    // what cannot be sized is read to its end as before.
    std::string packet;
    // A stream that cannot seek reports -1, which fails the test below and leaves the work to the
    // append at the end.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0 && in) {
        packet.resize(std::size_t(size));
        in.read(packet.data(), size);
        packet.resize(std::size_t(in.gcount()));
        // Fewer bytes than the size measured means the end was reached, so there is nothing more
        // to append.
        if (in.gcount() < size) return packet;
    }
    // The reads above may have left an error or end state, in which the iterators would deliver
    // nothing. Bytes added since the size was taken are picked up here as well.
    in.clear();
    packet.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return packet;
}

} // namespace

// ---------------------------------------------------------------- construction

TCustomClientDataSet::TCustomClientDataSet(TComponent* AOwner)
    : TDataSet(AOwner), FIndexDefs(std::make_unique<TIndexDefs>(this)), FParams(std::make_unique<TParams>(this)) {
    // Key buffers hold their own values and belong to no stored record, so GetFieldData must read
    // them from the buffer from the start.
    for (auto& k : FKeyBuffers) {
        k = std::make_unique<TBuf>();
        k->HasValues = true;
    }
    FValueBuffer = std::make_unique<TBuf>();
}

TCustomClientDataSet::~TCustomClientDataSet() {
    Destroying();
    // The close has to happen here: in the base class's destructor, virtual calls no longer reach
    // this class and its InternalClose would not run. An error must not leave a destructor, so it
    // is dropped.
    try {
        Close();
    } catch (...) {
    }
    // The nested link goes before the source it is attached to.
    FMasterLink.reset();
    FNestedLink.reset();
    FNestedSource.reset();
    if (FProvider) FProvider->RemoveFreeNotification(this);
}

void TCustomClientDataSet::Notification(TComponent* AComponent, TOperation Operation) {
    TDataSet::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Without this the destructor and GetProvider would use a provider that is gone.
    if (AComponent == FProvider) FProvider = nullptr;
    for (TField* f : *GetFields())
        if (f->GetLookupDataSet() == AComponent) f->SetLookupDataSet(nullptr);
}

// ---------------------------------------------------------------- buffers

TRecordBuffer TCustomClientDataSet::AllocRecordBuffer() { return reinterpret_cast<TRecordBuffer>(new TBuf); }

void TCustomClientDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
    delete Buf(Buffer);
    Buffer = nullptr;
}

void TCustomClientDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
    TRecId id = Buf(Buffer)->RecId;
    Data.resize(sizeof(id));
    std::memcpy(Data.data(), &id, sizeof(id));
}

void TCustomClientDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
    Buf(Buffer)->RecId = BookmarkId(Data);
}

TBookmarkFlag TCustomClientDataSet::GetBookmarkFlag(TRecordBuffer Buffer) const { return Buf(Buffer)->Flag; }

void TCustomClientDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Buf(Buffer)->Flag = Value; }

TRecordBuffer TCustomClientDataSet::GetActiveRecBuf() const {
    switch (GetState()) {
    case dsSetKey:
        return reinterpret_cast<TRecordBuffer>(FKeyBuffers[FKeyIndex].get());
    case dsOldValue:
    case dsCurValue: {
        TRecordBuffer a = GetBufferedRecordCount() > 0 ? ActiveBuffer() : nullptr;
        if (!a) return nullptr;
        // Old and current values come from the stored record, not from the edit buffer.
        // FValueBuffer carries only the id, with HasValues false, so that GetFieldData goes to the
        // store. A record not yet posted has no stored values, and the answer is null.
        TRecId id = Buf(a)->RecId;
        if (Buf(a)->Flag != bfCurrent || !FStore.IsLive(id)) return nullptr;
        FValueBuffer->RecId = id;
        FValueBuffer->HasValues = false;
        return reinterpret_cast<TRecordBuffer>(FValueBuffer.get());
    }
    default:
        return TDataSet::GetActiveRecBuf();
    }
}

Boolean TCustomClientDataSet::GetFieldData(const TField* Field, void* Buffer) const {
    TRecordBuffer rb = GetActiveRecBuf();
    if (!rb) return false;
    TBuf* b = Buf(rb);
    // Field numbers start at 1 and columns at 0. A field without a column of its own fails the
    // range test and reads as having no data.
    Integer col = Field->GetFieldNo() - 1;
    if (col < 0 || col >= FStore.ColumnCount()) return false;
    // This choice is what keeps edits private: a buffer with values of its own shows those, any
    // other shows the stored row.
    if (b->HasValues) return FStore.GetValue(b->Values, col, Buffer);
    return FStore.Get(b->RecId, col, Buffer);
}

void TCustomClientDataSet::SetFieldData(TField* Field, const void* Buffer) {
    TRecordBuffer rb = GetActiveRecBuf();
    if (!rb) DatabaseError(SNotEditing);
    TBuf* b = Buf(rb);
    Integer col = Field->GetFieldNo() - 1;
    if (col < 0 || col >= FStore.ColumnCount()) DatabaseErrorFmt(SFieldNotFound, {Field->GetFieldName()});
    // The first write to a buffer that only names a record copies the whole row into it, so the
    // fields not written keep their values.
    if (!b->HasValues) {
        FStore.Read(b->RecId, b->Values);
        b->HasValues = true;
    }
    if (Buffer && Field->GetFieldKind() == fkData && NativeKindOf(Field->GetDataType()) == TNativeKind::Str &&
        Field->GetSize() > 0) {
        const auto* s = static_cast<const String*>(Buffer);
        // Text longer than the field is cut, not refused: "abcdef" in a field of size 4 is kept as
        // "abcd". A size of 0 sets no limit.
        if (static_cast<Integer>(s->size()) > Field->GetSize()) {
            String cut = s->substr(0, Field->GetSize());
            FStore.SetValue(b->Values, col, &cut);
        } else {
            FStore.SetValue(b->Values, col, Buffer);
        }
    } else {
        FStore.SetValue(b->Values, col, Buffer);
    }
    // While calculated fields or a filter are being worked out, writes stay silent; a change event
    // there would announce an edit that nobody made.
    if (GetState() != dsCalcFields && GetState() != dsFilter)
        DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

// ---------------------------------------------------------------- the cursor

TGetResult TCustomClientDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, Boolean /*DoCheck*/) {
    TBuf* b = Buf(Buffer);
    const auto& order = FCurrent->Order;
    // Loading copies no values, it only points the buffer at a record. FilterAccepts needs that,
    // so each candidate is loaded before it is tested.
    auto load = [&](Integer p) {
        b->RecId = order[size_t(p)].Id;
        b->Flag = bfCurrent;
        b->HasValues = false;
    };
    switch (GetMode) {
    case gmCurrent:
        if (FCursor < FLo) return grBOF;
        if (FCursor >= FHi) return grEOF;
        load(FCursor);
        return FilterAccepts(Buffer) ? grOK : grError;
    case gmNext: {
        // From any position before the range the search begins at FLo. With FLo 5 and the cursor
        // at 4, where InternalFirst puts it, the first record tried is 5.
        Integer p = std::max(FCursor + 1, FLo);
        for (; p < FHi; ++p) {
            load(p);
            if (FilterAccepts(Buffer)) {
                FCursor = p;
                return grOK;
            }
        }
        // The cursor is parked just past the range, so that a following gmPrior begins with the
        // last record. gmPrior does the same at the other end.
        FCursor = FHi;
        return grEOF;
    }
    case gmPrior: {
        Integer p = std::min(FCursor - 1, FHi - 1);
        for (; p >= FLo; --p) {
            load(p);
            if (FilterAccepts(Buffer)) {
                FCursor = p;
                return grOK;
            }
        }
        FCursor = FLo - 1;
        return grBOF;
    }
    }
    return grError;
}

void TCustomClientDataSet::InternalFirst() { FCursor = FLo - 1; }

void TCustomClientDataSet::InternalLast() { FCursor = FHi; }

void TCustomClientDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
    TBuf* b = Buf(Buffer);
    // A record that was deleted or is not in the current order puts the cursor at the end of the
    // range.
    Integer p = FStore.IsLive(b->RecId) ? PositionOf(b->RecId) : -1;
    FCursor = p >= 0 ? p : FHi;
}

void TCustomClientDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
    TRecId id = BookmarkId(Bookmark);
    Integer p = FStore.IsLive(id) ? PositionOf(id) : -1;
    // The cursor moves only after the test, so a bookmark outside the visible range raises the
    // error and leaves the position as it was.
    if (p < FLo || p >= FHi) DatabaseError(SRecordNotFound);
    FCursor = p;
}

Boolean TCustomClientDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    // This test has to be first, since a closed dataset has no current index to look in.
    if (!GetActive()) return false;
    TRecId id = BookmarkId(Bookmark);
    if (!FStore.IsLive(id)) return false;
    Integer p = PositionOf(id);
    return p >= FLo && p < FHi;
}

Integer TCustomClientDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    if (Bookmark1.empty() && Bookmark2.empty()) return CMPEql;
    TRecId a = BookmarkId(Bookmark1), b = BookmarkId(Bookmark2);
    if (!GetActive() || !FStore.IsLive(a) || !FStore.IsLive(b)) return CMPNotComparable;
    if (a == b) return CMPEql;
    Integer pa = PositionOf(a), pb = PositionOf(b);
    if (pa < 0 || pb < 0) return CMPNotComparable;
    // Bookmarks are compared by their place in the current index, so the answer for the same two
    // can change when another index is chosen.
    return pa < pb ? CMPLess : CMPGtr;
}

Integer TCustomClientDataSet::GetRecordCount() const {
    if (!GetActive()) return 0;
    // Without a filter the count is the size of the range. With one, each record in the range has
    // to be tested, so the cost grows with the range.
    if (!HasFilter()) return FHi - FLo;
    auto* self = const_cast<TCustomClientDataSet*>(this);
    TRecordBuffer tmp = self->TempBuffer();
    Integer n = 0;
    for (Integer p = FLo; p < FHi; ++p) {
        Buf(tmp)->RecId = FCurrent->Order[size_t(p)].Id;
        Buf(tmp)->HasValues = false;
        if (self->FilterAccepts(tmp)) ++n;
    }
    return n;
}

Integer TCustomClientDataSet::GetRecNo() const {
    if (!GetActive() || GetBufferedRecordCount() == 0 || GetState() == dsInsert) return -1;
    TBuf* b = Buf(ActiveBuffer());
    if (b->Flag != bfCurrent || !FStore.IsLive(b->RecId)) return -1;
    Integer p = PositionOf(b->RecId);
    if (p < FLo || p >= FHi) return -1;
    // Numbers start at 1 and count only accepted records. With FLo 10 and the record at 12 the
    // number is 3 without a filter, and 2 if the filter rejects the record at 11.
    if (!HasFilter()) return p - FLo + 1;
    auto* self = const_cast<TCustomClientDataSet*>(this);
    TRecordBuffer tmp = self->TempBuffer();
    Integer n = 0;
    for (Integer q = FLo; q <= p; ++q) {
        Buf(tmp)->RecId = FCurrent->Order[size_t(q)].Id;
        Buf(tmp)->HasValues = false;
        if (self->FilterAccepts(tmp)) ++n;
    }
    return n;
}

void TCustomClientDataSet::SetRecNo(Integer Value) {
    CheckBrowseMode();
    if (Value == GetRecNo()) return;
    Integer target = -1;
    if (!HasFilter()) {
        if (Value >= 1 && Value <= FHi - FLo) target = FLo + Value - 1;
    } else {
        TRecordBuffer tmp = TempBuffer();
        Integer n = 0;
        // This mirrors the counting in GetRecNo: the Value-th accepted record is the target, and
        // the loop ends as soon as it is found.
        for (Integer p = FLo; p < FHi && target < 0; ++p) {
            Buf(tmp)->RecId = FCurrent->Order[size_t(p)].Id;
            Buf(tmp)->HasValues = false;
            if (FilterAccepts(tmp) && ++n == Value) target = p;
        }
    }
    // The error comes before the scroll events and before the cursor is touched, so a bad number
    // changes nothing.
    if (target < 0) DatabaseErrorFmt(SInvalidRecNo, {IntToStr(Value)});
    DoBeforeScroll();
    FCursor = target;
    Resync({rmCenter});
    DoAfterScroll();
}

Boolean TCustomClientDataSet::IsSequenced() const { return !HasFilter(); }

// ---------------------------------------------------------------- open and close

void TCustomClientDataSet::DefineStore() {
    std::vector<TFieldType> types;
    for (Integer i = 0; i < GetFieldDefs()->GetCount(); ++i) types.push_back(GetFieldDefs()->GetItems(i)->GetDataType());
    FStore.Define(types);
    // Ids start again with the new store, so the sequence numbers kept by id must go with the old
    // one. The indexes refer to old columns and go too; OpenStore builds them anew.
    ForgetNaturalOrder();
    FAutoIncValue = 0;
    FIndexes.clear();
    FCurrent = nullptr;
}

void TCustomClientDataSet::InternalInitFieldDefs() {}

void TCustomClientDataSet::InternalOpen() {
    try {
        OpenStore();
    } catch (...) {
        // Nothing of a failed open stays: no fields made for it, no records.
        InternalClose();
        throw;
    }
}

void TCustomClientDataSet::OpenStore() {
    // The sources are tried in a fixed order: data handed over by a load call, then the parent's
    // field, then file or provider. CreateDataSet has defined the store already and reads neither
    // file nor provider.
    if (FPendingSource) {
        TCustomClientDataSet* source = FPendingSource;
        // Cleared before it is used, so that a failure in the copy does not leave it for the next
        // open.
        FPendingSource = nullptr;
        TClientDataPacket::Copy(*this, *source);
    } else if (FHasPendingPacket) {
        std::string packet;
        packet.swap(FPendingPacket);
        FHasPendingPacket = false;
        TClientDataPacket::Read(*this, packet, FFileName.empty() ? String(u"(data)") : FFileName);
    } else if (GetDataSetField()) {
        LoadNested();
    } else if (!FCreating) {
        if (!FFileName.empty()) {
            TClientDataPacket::Read(*this, ReadPacketFile(FFileName), FFileName);
        } else if (GetProvider()) {
            FetchFromProvider();
        } else {
            DatabaseError(SNoProvider);
        }
    }
    // Fields are made only when there are none, and they must exist before they are bound and
    // before indexes look for them.
    if (GetFieldCount() == 0) CreateFields();
    BindFields(true);
    // Indexes: the natural order first, then the defined ones.
    FIndexes.clear();
    auto natural = std::make_unique<TIndex>();
    natural->Name = u"DEFAULT_ORDER";
    natural->Natural = true;
    FIndexes.push_back(std::move(natural));
    // The natural order has to be at position 0, where NaturalSeqBefore and NaturalOrder look for
    // it, and current before any other index is selected.
    BuildIndex(*FIndexes[0]);
    FCurrent = FIndexes[0].get();
    for (Integer i = 0; i < FIndexDefs->GetCount(); ++i) {
        TIndexDef* d = FIndexDefs->GetItems(i);
        MakeIndex(d->GetName(), d->GetFields(), d->GetOptions(), d->GetDescFields(), d->GetCaseInsFields());
    }
    if (!FIndexName.empty())
        SelectIndex(FindIndexByName(FIndexName));
    else if (!FIndexFieldNames.empty())
        SetIndexFieldNames(FIndexFieldNames);
    // MasterChanged returns at once while this is false, so it must be set before the call below.
    // During opening MasterChanged only sets up the master key; the range and the cursor are set
    // here afterwards.
    FCursorOpen = true;
    if (FMasterLink && FMasterLink->GetActive()) MasterChanged(nullptr);
    UpdateRange();
    FCursor = FLo - 1;
}

void TCustomClientDataSet::DoBeforeClose() {
    TDataSet::DoBeforeClose();
    // A dataset with a file keeps its records there between sessions.
    if (!FFileName.empty() && FCursorOpen && !GetDataSetField()) {
        SaveForClose();
        // Tells InternalClose that the file is written. It is set only after the save succeeded.
        FSavedForClose = true;
    }
}

void TCustomClientDataSet::SaveForClose() {
    const std::string packet = TClientDataPacket::Write(*this);
    String why;
    if (TryReplaceWholeFile(FFileName, packet.data(), packet.size(), why)) return;
    try {
        // When the file cannot be replaced but already holds exactly this packet, as a file that
        // may only be read does after no change, nothing is lost and no error is raised.
        if (ReadPacketFile(FFileName) == packet) return;
    } catch (const Exception&) {
    }
    throw EWriteError(DbFormat(SDataPacketWrite, {FFileName, why}));
}

void TCustomClientDataSet::InternalClose() {
    // Closed while being destroyed (no BeforeClose then): the last chance to
    // save, and nowhere to raise to.
    if (!FSavedForClose && !FFileName.empty() && FCursorOpen && !GetDataSetField()) {
        try {
            SaveForClose();
        } catch (...) {
        }
    }
    // Reset on every close, so that the next session is saved again.
    FSavedForClose = false;
    FCursorOpen = false;
    BindFields(false);
    // Fields are destroyed only if this dataset owns all of them. A single one owned by another
    // component keeps the whole set.
    Boolean ownFields = true;
    for (TField* f : *GetFields())
        if (f->GetOwner() != this) ownFields = false;
    if (ownFields) DestroyFields();
    FIndexes.clear();
    FCurrent = nullptr;
    FStore.Clear();
    ForgetNaturalOrder();
    FCursor = -1;
    // An empty range at 0 with the cursor at -1 is the state before any record.
    FLo = FHi = 0;
    FMasterActive = false;
    FRangeActive = false;
}

void TCustomClientDataSet::CreateDataSet() {
    CheckInactive();
    InitFieldDefsFromFields();
    if (GetFieldDefs()->GetCount() == 0) DatabaseError(SNoFieldDefs);
    // The store is defined before the open, and FCreating tells OpenStore not to look for a file
    // or a provider. It is cleared on both ways out, or a later normal open would skip its source.
    DefineStore();
    FCreating = true;
    try {
        Open();
    } catch (...) {
        FCreating = false;
        throw;
    }
    FCreating = false;
}

void TCustomClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    // The columns are taken from the store itself and DefineStore is not used, because that would
    // drop the indexes, which stay here and are only emptied. FAutoIncValue is kept, so numbering
    // goes on from where it was.
    std::vector<TFieldType> types;
    for (Integer i = 0; i < FStore.ColumnCount(); ++i) types.push_back(FStore.Column(i).Type);
    FStore.Define(types);
    ForgetNaturalOrder();
    for (auto& ix : FIndexes) {
        ix->Order.clear();
        ix->Where.Clear();
        ix->Stale = false;
    }
    UpdateRange();
    First();
}

void TCustomClientDataSet::InternalRefresh() { UpdateRange(); }

void TCustomClientDataSet::SetReadOnly(Boolean Value) {
    if (Value == FReadOnly) return;
    // An edit in progress is settled before the setting changes under it.
    if (GetActive()) CheckBrowseMode();
    FReadOnly = Value;
    if (GetActive()) DataEvent(deLayoutChange, 0);
}

// ---------------------------------------------------------------- editing

void TCustomClientDataSet::InternalInitRecord(TRecordBuffer Buffer) {
    TBuf* b = Buf(Buffer);
    b->HasValues = true;
    FStore.InitValues(b->Values);
    // A new record has no id until InternalPost adds a row for it.
    b->RecId = NoRec;
    b->Flag = bfInserted;
}

void TCustomClientDataSet::InternalEdit() {
    TBuf* b = Buf(ActiveBuffer());
    FStore.Read(b->RecId, b->Values);
    b->HasValues = true;
}

void TCustomClientDataSet::InternalInsert() {
    TBuf* b = Buf(ActiveBuffer());
    // For an insert in front of a record, the buffer's id names that record, not the new one.
    // InternalPost uses it to find the place in the natural order; NoRec means the end.
    b->RecId = (b->Flag == bfInserted && FCursor >= FLo && FCursor < FHi) ? FCurrent->Order[size_t(FCursor)].Id : NoRec;
}

void TCustomClientDataSet::DoOnNewRecord() {
    // A detail record starts with its master's key.
    if (FMasterActive && FMasterLink) {
        const auto& mf = FMasterLink->GetFields();
        for (size_t i = 0; i < mf.size() && i < FCurrent->Cols.size(); ++i) {
            TField* f = GetIndexField(static_cast<Integer>(i));
            // The keys are set before the inherited call, so that code run from there finds them
            // filled in and may change them. A null master value is left out.
            if (f && !mf[i]->GetIsNull()) f->SetAsVariant(mf[i]->GetAsVariant());
        }
    }
    TDataSet::DoOnNewRecord();
}

void TCustomClientDataSet::NextAutoInc(TRowValues& V) {
    for (Integer c = 0; c < FStore.ColumnCount(); ++c) {
        if (FStore.Column(c).Type != ftAutoInc) continue;
        Int64 v;
        if (FStore.GetValue(V, c, &v)) {
            // A value supplied by the user raises the counter, so it is not given out later: at 5,
            // a supplied 9 makes the next automatic value 10. A value filled in before a post that
            // fails stays in the buffer and is kept on the next try.
            FAutoIncValue = std::max(FAutoIncValue, v);
            continue;
        }
        v = ++FAutoIncValue;
        FStore.SetValue(V, c, &v);
    }
}

void TCustomClientDataSet::ForgetNaturalOrder() {
    FSeq.clear();
    FSeqFollowsIds = true;
    FNextSeq = 0;
}

Int64 TCustomClientDataSet::NaturalSeqBefore(TRecId Next) {
    TIndex& nat = *FIndexes[0];
    Freshen(nat);
    Integer p = PositionIn(nat, Next);
    // A record that is not in the order cannot be a neighbour, so the new one goes to the end.
    if (p < 0) return FNextSeq += SeqGap;
    Int64 hi = FSeq[Next];
    // Before the first record a neighbour two gaps lower is assumed, which places the new record
    // one gap below the first. Between 1048576 and 2097152 the result is 1572864.
    Int64 lo = p > 0 ? FSeq[nat.Order[size_t(p) - 1].Id] : hi - 2 * SeqGap;
    if (hi - lo < 2) {
        // No room between the neighbours: space the whole order out again
        // (the natural order's entries hold the numbers too).
        Int64 s = 0;
        std::vector<TIndexEntry> entries = nat.Order.take_all();
        for (TIndexEntry& e : entries) {
            FSeq[e.Id] = (s += SeqGap);
            e.K1 = NaturalKey(s);
        }
        // The spacing changes the numbers but not the sequence, so position p is still right and
        // only hi and lo are read again.
        nat.Order.assign(std::move(entries));
        FNextSeq = s;
        hi = FSeq[Next];
        lo = p > 0 ? FSeq[nat.Order[size_t(p) - 1].Id] : hi - 2 * SeqGap;
    }
    // A record placed before others: the natural order no longer follows
    // the ids.
    FSeqFollowsIds = false;
    return lo + (hi - lo) / 2;
}

void TCustomClientDataSet::CheckUnique(TRecId Id, const TRowValues* Values) {
    for (auto& ix : FIndexes) {
        if (!ix->Options.Contains(ixUnique) && !ix->Options.Contains(ixPrimary)) continue;
        Integer n = static_cast<Integer>(ix->Cols.size());
        // Starts at the first entry with an equal key and walks on while the whole key stays
        // equal. An entry with the record's own id is no conflict, so an edit that keeps its key
        // passes; a new record comes with NoRec and conflicts with any equal entry.
        const TIndexEntry sum = KeyEntry(*ix, *Values);
        for (size_t p = size_t(KeyBound(*ix, *Values, n, false)); p < ix->Order.size(); ++p) {
            if (CompareKey(*ix, ix->Order[p], *Values, sum, n) != 0) break;
            if (ix->Order[p].Id != Id) DatabaseError(SKeyViolation);
        }
    }
}

void TCustomClientDataSet::InternalPost() {
    TBuf* b = Buf(ActiveBuffer());
    if (!b->HasValues) return;
    TRecId id;
    Integer place = -1; // in the current order
    if (GetState() == dsEdit) {
        id = b->RecId;
        // The check runs before anything is changed, so a key violation leaves store and indexes
        // as they were. The record then leaves the indexes under its old key, is written, and
        // enters them under the new one.
        CheckUnique(id, &b->Values);
        IndexRemove(id);
        FStore.Write(id, b->Values);
        place = IndexInsert(id);
    } else {
        NextAutoInc(b->Values);
        CheckUnique(NoRec, &b->Values);
        // The place in the natural order counts only while that order is current. Under another
        // index the neighbour on screen says nothing about it, and the record goes to the end.
        Int64 seq = (b->Flag == bfInserted && FStore.IsLive(b->RecId) && FCurrent->Natural) ? NaturalSeqBefore(b->RecId)
                                                                                             : (FNextSeq += SeqGap);
        id = FStore.AddRow();
        FStore.Write(id, b->Values);
        // FSeq is indexed by record id, so every AddRow needs exactly one push_back. It comes
        // before IndexInsert, which must find the number of the new record.
        FSeq.push_back(seq);
        place = IndexInsert(id);
    }
    b->RecId = id;
    // From here the buffer only names the stored record again, so reads go to the store.
    b->HasValues = false;
    b->Flag = bfCurrent;
    UpdateRange();
    // Set after the range is worked out. The place counts in the whole current order, so a record
    // whose new key lies outside the range leaves the cursor outside it.
    FCursor = place;
    StoreNested();
}

void TCustomClientDataSet::InternalCancel() {
    if (GetBufferedRecordCount() > 0) Buf(ActiveBuffer())->HasValues = false;
}

void TCustomClientDataSet::DoBeforeDelete() {
    // What the delete reads first starts to come while the events before
    // it run.
    if (GetBufferedRecordCount() > 0) PrefetchRemove(Buf(ActiveBuffer())->RecId);
    TDataSet::DoBeforeDelete();
}

void TCustomClientDataSet::InternalDelete() {
    TBuf* b = Buf(ActiveBuffer());
    TRecId id = b->RecId;
    if (!FStore.IsLive(id)) DatabaseError(SRecordNotFound);
    Integer p = IndexRemove(id);
    FStore.DeleteRow(id);
    UpdateRange();
    // After the removal position p holds the record that followed, so the cursor moves to it.
    // Deleting the last one leaves p equal to FHi, the end.
    FCursor = std::clamp(p, FLo, FHi);
    StoreNested();
}

void TCustomClientDataSet::Post() {
    if (GetState() == dsSetKey) {
        // In the key state nothing is stored: posting only keeps the key buffer and goes back to
        // browsing.
        DataEvent(deCheckBrowseMode, 0);
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
        return;
    }
    TDataSet::Post();
}

void TCustomClientDataSet::Cancel() {
    if (GetState() == dsSetKey) {
        SetState(dsBrowse);
        DataEvent(deDataSetChange, 0);
        return;
    }
    TDataSet::Cancel();
}

// ---------------------------------------------------------------- searching

Boolean TCustomClientDataSet::ScanLocate(const std::vector<TField*>& Fields, const Variant& KeyValues,
                                         TLocateOptions Options) {
    TRecordBuffer tmp = TempBuffer();
    for (Integer p = FLo; p < FHi; ++p) {
        Buf(tmp)->RecId = FCurrent->Order[size_t(p)].Id;
        Buf(tmp)->HasValues = false;
        if (!RecordMatches(tmp, Fields, KeyValues, Options)) continue;
        if (!FilterAccepts(tmp)) continue;
        // The cursor moves only on a match that the filter accepts too; a failed search leaves it
        // in place.
        FCursor = p;
        return true;
    }
    return false;
}

Boolean TCustomClientDataSet::LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                           Boolean /*SyncCursor*/) {
    std::vector<TField*> fields = GetFieldList(KeyFields);
    if (fields.empty()) return false;
    if (fields.size() > 1 && !VarIsArray(KeyValues)) return false;
    // The current order answers when the key fields lead it with the same
    // case rule and every key converts to its field's type.
    Boolean useIndex = fields.size() <= FCurrent->Cols.size() && !FCurrent->Natural;
    for (size_t i = 0; useIndex && i < fields.size(); ++i) {
        TField* f = fields[i];
        useIndex = f->GetFieldKind() == fkData && f->GetFieldNo() - 1 == FCurrent->Cols[i];
        Boolean text = NativeKindOf(f->GetDataType()) == TNativeKind::Str;
        if (useIndex && text) useIndex = FCurrent->CaseIns[i] == Options.Contains(loCaseInsensitive);
        if (useIndex && Options.Contains(loPartialKey) && (!text || i + 1 != fields.size())) useIndex = false;
    }
    if (!useIndex) return ScanLocate(fields, KeyValues, Options);
    TRowValues key;
    FStore.InitValues(key);
    for (size_t i = 0; i < fields.size(); ++i) {
        Variant v = fields.size() == 1 && !VarIsArray(KeyValues) ? KeyValues
                                                                 : KeyValues.GetElement({static_cast<Integer>(i)});
        TNativeSlot n;
        // A null or a value that does not convert cannot be placed in the index, so the whole
        // search goes to the scan.
        if (!VariantToNative(fields[i]->GetDataType(), v, n)) return ScanLocate(fields, KeyValues, Options);
        FStore.SetValue(key, FCurrent->Cols[i], n.For(NativeKindOf(fields[i]->GetDataType())));
    }
    Integer count = static_cast<Integer>(fields.size());
    TRecordBuffer tmp = TempBuffer();
    const TIndexEntry sum = KeyEntry(*FCurrent, key);
    for (Integer p = std::max(FLo, LowerBound(key, count, false)); p < FHi; ++p) {
        const TIndexEntry& e = FCurrent->Order[size_t(p)];
        Buf(tmp)->RecId = e.Id;
        Buf(tmp)->HasValues = false;
        if (!RecordMatches(tmp, fields, KeyValues, Options)) {
            // Past the records that can match: a partial key only grows.
            if (CompareKey(*FCurrent, e, key, sum, count - (Options.Contains(loPartialKey) ? 1 : 0)) != 0)
                break;
            if (!Options.Contains(loPartialKey)) break;
            continue;
        }
        if (!FilterAccepts(tmp)) continue;
        FCursor = p;
        return true;
    }
    return false;
}

void TCustomClientDataSet::FilterChanged() {
    CheckBrowseMode();
    First();
}

// ---------------------------------------------------------------- masters

TDataSource* TCustomClientDataSet::GetMasterSource() const {
    return FMasterLink ? FMasterLink->GetDataSource() : nullptr;
}

void TCustomClientDataSet::SetMasterSource(TDataSource* Value) {
    if (Value && IsLinkedTo(Value)) DatabaseError(SCircularDataLink);
    if (!FMasterLink) {
        if (!Value) return;
        FMasterLink = std::make_unique<TMasterDataLink>(this);
        // Both setters can create the link, so source and field names may be set in either order.
        FMasterLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
        FMasterLink->OnMasterDisable = [this](TObject* S) { MasterDisabled(S); };
    }
    FMasterLink->SetDataSource(Value);
}

const String& TCustomClientDataSet::GetMasterFields() const {
    static const String empty;
    return FMasterLink ? FMasterLink->GetFieldNames() : empty;
}

void TCustomClientDataSet::SetMasterFields(const String& Value) {
    if (!FMasterLink) {
        FMasterLink = std::make_unique<TMasterDataLink>(this);
        FMasterLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
        FMasterLink->OnMasterDisable = [this](TObject* S) { MasterDisabled(S); };
    }
    FMasterLink->SetFieldNames(Value);
}

void TCustomClientDataSet::MasterChanged(TObject* /*Sender*/) {
    if (!FCursorOpen || !FMasterLink) return;
    const auto& mf = FMasterLink->GetFields();
    if (mf.empty()) {
        FMasterActive = false;
    } else {
        // The master's fields are paired by position with the fields of the current index, so
        // there may not be more of them than the index has.
        if (static_cast<Integer>(mf.size()) > GetIndexFieldCount()) DatabaseError(SMasterFieldsMismatch);
        FStore.InitValues(FMasterKey);
        FMasterFieldCount = static_cast<Integer>(mf.size());
        for (size_t i = 0; i < mf.size(); ++i) {
            TField* df = GetIndexField(static_cast<Integer>(i));
            TNativeSlot n;
            // The master's value is converted to the type of the detail column, so that it can be
            // compared with the index entries.
            if (!VariantToNative(df->GetDataType(), mf[i]->GetAsVariant(), n)) {
                FMasterFieldCount = 0;  // no master key: no detail records
                break;
            }
            FStore.SetValue(FMasterKey, FCurrent->Cols[i], n.For(NativeKindOf(df->GetDataType())));
        }
        FMasterActive = true;
    }
    // OpenStore sets the range and the cursor itself once the indexes are chosen.
    if (GetState() == dsOpening) return;
    // An edit of a detail record does not outlive a move of the master: it is dropped, not posted.
    if (IsEditState(GetState())) Cancel();
    UpdateRange();
    First();
}

void TCustomClientDataSet::MasterDisabled(TObject* /*Sender*/) {
    FMasterActive = false;
    if (!FCursorOpen || GetState() == dsOpening) return;
    UpdateRange();
    First();
}

// ---------------------------------------------------------------- nested datasets

void TCustomClientDataSet::SetDataSetField(TDataSetField* Value) {
    TDataSet::SetDataSetField(Value);
    FNestedLink.reset();
    FNestedSource.reset();
    if (!Value) return;
    // The nested records follow the parent's current record.
    FNestedSource = std::make_unique<TDataSource>(nullptr);
    FNestedSource->SetDataSet(Value->GetDataSet());
    FNestedLink = std::make_unique<TMasterDataLink>(this);
    FNestedLink->OnMasterChange = [this](TObject*) { NestedParentChanged(); };
    FNestedLink->OnMasterDisable = [this](TObject*) {
        if (GetActive()) Close();
    };
    // The source is attached last, so that the link already has its field name and handler when
    // the parent becomes known.
    FNestedLink->SetFieldNames(Value->GetFieldName());
    FNestedLink->SetDataSource(FNestedSource.get());
}

void TCustomClientDataSet::NestedParentChanged() {
    // StoreNested changes the parent's field itself. Without this test that change would come back
    // here and close the dataset in the middle of its own post.
    if (FStoringNested || !GetActive()) return;
    Close();
    Open();
}

void TCustomClientDataSet::LoadNested() {
    TDataSetField* f = GetDataSetField();
    if (!f->GetDataSet() || !f->GetDataSet()->GetActive()) DatabaseError(SDataSetClosed);
    TBytes b;
    f->GetData(&b);
    // While this is set StoreNested does nothing, so that loading does not write the data back and
    // put the parent into edit state.
    FLoadingNested = true;
    try {
        // An empty field is a parent record without nested data yet, so the columns are taken from
        // the fields or their definitions.
        if (b.empty()) {
            InitFieldDefsFromFields();
            if (GetFieldDefs()->GetCount() == 0) DatabaseError(SNoFieldDefs);
            DefineStore();
        } else {
            TClientDataPacket::Read(*this, std::string(b.begin(), b.end()), f->GetFieldName());
        }
    } catch (...) {
        FLoadingNested = false;
        throw;
    }
    FLoadingNested = false;
}

void TCustomClientDataSet::StoreNested() {
    TDataSetField* f = GetDataSetField();
    if (!f || FLoadingNested) return;
    TDataSet* parent = f->GetDataSet();
    if (!parent || !parent->GetActive()) return;
    FStoringNested = true;
    try {
        // The nested records are part of the parent's record, so each post or delete here puts the
        // parent into edit state and rewrites its whole field. Posting the parent is left to
        // others.
        if (!IsEditState(parent->GetState())) parent->Edit();
        std::string packet = TClientDataPacket::Write(*this);
        TBytes b(packet.begin(), packet.end());
        f->SetData(&b);
    } catch (...) {
        FStoringNested = false;
        throw;
    }
    FStoringNested = false;
}

// ---------------------------------------------------------------- data packets

std::string TCustomClientDataSet::SaveToString() {
    CheckActive();
    return TClientDataPacket::Write(*this);
}

void TCustomClientDataSet::LoadFromString(const std::string& Packet, const String& SourceName) {
    // The dataset closes before the packet is parsed, so a malformed packet leaves it closed.
    Close();
    OpenPacket(Packet, SourceName == u"(data)" ? String() : SourceName);
}

void TCustomClientDataSet::LoadFromDataSet(TCustomClientDataSet* Source) {
    Source->CheckActive();
    // Closing this dataset would close a dataset nested in it, itself
    // included: those are taken as a packet first.
    if (Source == this || Source->GetDataSetField()) {
        LoadFromString(Source->SaveToString());
        return;
    }
    Close();
    FPendingSource = Source;
    try {
        Open();
    } catch (...) {
        // Needed when the open fails before OpenStore takes the source; a pointer left here would
        // be used by the next open.
        FPendingSource = nullptr;
        throw;
    }
}

void TCustomClientDataSet::OpenPacket(std::string Packet, const String& FileName) {
    FPendingPacket.swap(Packet);
    FHasPendingPacket = true;
    String saved = FFileName;
    // The name is lent for the open only, so that errors in the packet name the file it came from.
    // It is put back on both ways out, and a later save on close goes to the dataset's own file.
    FFileName = FileName;
    try {
        Open();
    } catch (...) {
        FHasPendingPacket = false;
        FPendingPacket.clear();
        FFileName = saved;
        throw;
    }
    FFileName = saved;
}

void TCustomClientDataSet::SaveToFile(const String& FileName) {
    CheckActive();
    WritePacketFile(FileName);
}

void TCustomClientDataSet::WritePacketFile(const String& FileName) {
    // The new packet goes beside the file and replaces it only once it is
    // complete on disk: a save that fails part way (a full disk) leaves the
    // file as it was.
    const std::string packet = TClientDataPacket::Write(*this);
    String why;
    if (!TryReplaceWholeFile(FileName, packet.data(), packet.size(), why))
        throw EWriteError(DbFormat(SDataPacketWrite, {FileName, why}));
}

void TCustomClientDataSet::LoadFromFile(const String& FileName) {
    // Read before the close, so a file that cannot be opened leaves the dataset open. When it is
    // the dataset's own file, this also gets the contents from before the close writes its records
    // there.
    std::string packet = ReadPacketFile(FileName);
    Close();
    OpenPacket(std::move(packet), FileName);
}

void TCustomClientDataSet::SaveToStream(TStream* Stream) {
    std::string packet = SaveToString();
    Stream->WriteBuffer(packet.data(), static_cast<Int64>(packet.size()));
}

void TCustomClientDataSet::LoadFromStream(TStream* Stream) {
    std::string packet;
    char chunk[65536];
    // The stream is read to its end in blocks from its current position; a result of 0 or less
    // ends the loop.
    for (;;) {
        Integer n = Stream->Read(chunk, sizeof(chunk));
        if (n <= 0) break;
        packet.append(chunk, static_cast<size_t>(n));
    }
    LoadFromString(packet);
}

// ---------------------------------------------------------------- providers

void TCustomClientDataSet::SetParams(TParams* Value) { FParams->Assign(Value); }

void TCustomClientDataSet::SetCommandText(const String& Value) {
    FCommandText = Value;
}

void TCustomClientDataSet::SetProviderName(const String& Value) {
    CheckInactive();
    FProviderName = Value;
}

TDataSetProvider* TCustomClientDataSet::GetProvider() const {
    if (FProvider) return FProvider;
    // A provider set directly wins over the name. The name is looked up among the owner's
    // components at each call, so nothing is kept that could go out of date.
    if (FProviderName.empty() || !GetOwner()) return nullptr;
    return dynamic_cast<TDataSetProvider*>(GetOwner()->FindComponent(FProviderName));
}

void TCustomClientDataSet::SetProvider(TDataSetProvider* Value) {
    CheckInactive();
    // Each provider held is asked to tell of its destruction, and the old one must be released
    // before the pointer is replaced.
    if (FProvider) FProvider->RemoveFreeNotification(this);
    FProvider = Value;
    if (Value) Value->FreeNotification(this);
}

void TCustomClientDataSet::FetchFromProvider() {
    TDataSetProvider* prov = GetProvider();
    TDataSet* src = prov ? prov->GetDataSet() : nullptr;
    if (!src) DatabaseError(SNoDataSet);
    if (auto* cds = dynamic_cast<TCustomClientDataSet*>(src); cds && !FCommandText.empty())
        cds->SetCommandText(FCommandText);
    if (!src->GetActive()) src->Open();
    std::vector<TField*> srcFields;
    GetFieldDefs()->Clear();
    for (TField* f : *src->GetFields()) {
        // Only data fields get a definition, in the same step as their place in srcFields, so
        // column c always belongs to srcFields[c].
        if (f->GetFieldKind() != fkData) continue;
        GetFieldDefs()->Add(f->GetFieldName(), f->GetDataType(), f->GetSize(), f->GetRequired());
        srcFields.push_back(f);
    }
    DefineStore();
    // Controls showing the source stay quiet while its cursor runs over the records. Both ways out
    // enable them again, and on success the cursor goes back to its bookmark if that still holds.
    src->DisableControls();
    TBookmark bm = src->GetBookmark();
    try {
        src->First();
        while (!src->GetEof()) {
            TRecId id = FStore.AddRow();
            FSeq.push_back(FNextSeq += SeqGap);
            for (size_t c = 0; c < srcFields.size(); ++c) {
                TNativeSlot n;
                void* p = n.For(NativeKindOf(srcFields[c]->GetDataType()));
                // A null in the source sets nothing, so the column keeps what AddRow gave it.
                if (p && srcFields[c]->GetData(p)) FStore.Set(id, static_cast<Integer>(c), p);
                if (FStore.Column(static_cast<Integer>(c)).Type == ftAutoInc) FAutoIncValue = std::max(FAutoIncValue, n.I);
            }
            src->Next();
        }
        if (!bm.empty() && src->BookmarkValid(bm)) src->GotoBookmark(bm);
    } catch (...) {
        src->EnableControls();
        throw;
    }
    src->EnableControls();
}

std::vector<TRecId> TCustomClientDataSet::NaturalOrder() const {
    std::vector<TRecId> order;
    // (A natural order left while it is the order of the ids is the ids.)
    if (!FIndexes.empty() && !FIndexes[0]->Stale) {
        const auto& natural = FIndexes[0]->Order;
        order.reserve(natural.size());
        for (size_t k = 0; k < natural.size(); ++k) order.push_back(natural[k].Id);
        return order;
    }
    for (TRecId id = 0; id < FStore.IdCount(); ++id)
        if (FStore.IsLive(id)) order.push_back(id);
    std::sort(order.begin(), order.end(), [this](TRecId a, TRecId b) { return FSeq[a] < FSeq[b]; });
    return order;
}

size_t TCustomClientDataSet::GetMemoryUsed() const {
    size_t n = FStore.MemoryUsed() + FSeq.capacity() * sizeof(Int64);
    for (const auto& ix : FIndexes)
        n += ix->Order.size() * sizeof(TIndexEntry) + ix->Where.Bytes();
    return n;
}

// ---------------------------------------------------------------- TClientDataSet and friends

TClientDataSet::TClientDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {}

TDataSetProvider::TDataSetProvider(TComponent* AOwner) : TComponent(AOwner) {}

void TDataSetProvider::SetDataSet(TDataSet* Value) {
    // The old dataset's notification is withdrawn first. The new one reports its destruction to
    // Notification, which clears the pointer.
    if (FDataSet) FDataSet->RemoveFreeNotification(this);
    FDataSet = Value;
    if (Value) Value->FreeNotification(this);
}

void TDataSetProvider::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

TSimpleDataSet::TSimpleDataSet(TComponent* AOwner) : TCustomClientDataSet(AOwner) {
    // The SQL dataset and the provider are owned by this component, so it frees them, and records
    // take the usual provider path from one to the other into this dataset.
    FInternalDataSet = new TSQLDataSet(this);
    FInternalDataSet->SetName(u"InternalDataSet");
    FInternalDataSet->SetSubComponent(true);
    FInternalProvider = new TDataSetProvider(this);
    FInternalProvider->SetName(u"InternalProvider");
    FInternalProvider->SetDataSet(FInternalDataSet);
    SetProvider(FInternalProvider);
}

TSimpleDataSet::~TSimpleDataSet() {
    Destroying();
    // Closed here, while this class's part still exists; the base destructor calls Close again for
    // classes that have no destructor like this one.
    try {
        Close();
    } catch (...) {
    }
}

} // namespace velmora
