// The engine dataset: record buffers laid out by the engine, the cursor
// moved through the descendant protocol, writes through the cursor.
#include "platform/dbengine/engine_internal.h"

#include "platform/data/datalink.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {
dbi::TCursor* CursorOf(hDBICur H) { return reinterpret_cast<dbi::TCursor*>(H); }
} // namespace

TBDEDataSet::TBDEDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

// Closing may raise, and a destructor must not, so errors are dropped. DestroyHandle then frees a
// cursor that a failed close left behind; after a good close it finds null and does nothing.
TBDEDataSet::~TBDEDataSet() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
    DestroyHandle();
}

// The checked way to the cursor: it raises when the dataset is closed. Methods that should answer
// quietly in that case test FHandle themselves.
dbi::TCursor* TBDEDataSet::Cursor() const {
    if (!FHandle) dbi::RaiseEngine(DBIERR_NOTONRECORD, u"The dataset is not open.");
    return CursorOf(FHandle);
}

void TBDEDataSet::SetHandle(hDBICur Value) {
    // The dataset owns its handle, so assigning the same one again must not reach the delete
    // below.
    if (Value == FHandle) return;
    DestroyHandle();
    FHandle = Value;
}

void TBDEDataSet::DestroyHandle() {
    delete CursorOf(FHandle);
    FHandle = nullptr;
}

TLocale TBDEDataSet::GetLocale() const {
    // Callers receive a pointer to this string, so it has to outlive the call; being static it
    // does.
    static const String utf8 = u"UTF-8";
    return FHandle ? &utf8 : nullptr;
}

void TBDEDataSet::OpenCursor(Boolean InfoQuery) {
    // A handle given beforehand through SetHandle is used as it is; otherwise the descendant makes
    // one.
    if (!FHandle) FHandle = CreateHandle();
    if (!FHandle) dbi::RaiseEngine(DBIERR_NOTSUPPORTED, u"The dataset has nothing to open.");
    FInfoQuery = InfoQuery;
    // An information-only open fills the field definitions and stops before the base class opens
    // anything. FInfoQuery records this so that CloseCursor skips the matching base close.
    if (InfoQuery) {
        InternalInitFieldDefs();
        return;
    }
    TDataSet::OpenCursor(InfoQuery);
}

void TBDEDataSet::CloseCursor() {
    FPosted = nullptr;
    // The base close runs while the cursor still exists; the handle is destroyed last.
    if (!FInfoQuery) TDataSet::CloseCursor();
    FInfoQuery = false;
    FOldValues.reset();
    DestroyHandle();
}

void TBDEDataSet::InitFieldDefs() {
    if (IsCursorOpen()) {
        InternalInitFieldDefs();
        return;
    }
    // A closed dataset is opened just long enough to read its columns: OpenCursor(true) fills the
    // definitions itself, so only the close remains to be done.
    OpenCursor(true);
    try {
        CloseCursor();
    } catch (...) {
        throw;
    }
}

void TBDEDataSet::UpdateFieldDefs() { InitFieldDefs(); }

namespace {

// Strings keep their length, BCD fields their decimals.
Integer DefSizeOf(const dbi::TColumn& C) {
    // Both the comparison in DefsMatch and the creation of definitions take the size from here.
    // Were they to differ, an unchanged answer would be rebuilt on every open.
    const Boolean sized = NativeKindOf(C.Type) == TNativeKind::Str || C.Type == ftBCD;
    return sized ? C.Size : 0;
}

// Whether Defs are already what the columns make: a dataset opened again
// over the same answer keeps its definitions rather than making them anew.
Boolean DefsMatch(const TFieldDefs& Defs, const std::vector<dbi::TColumn>& Columns) {
    if (Defs.GetCount() != static_cast<Integer>(Columns.size())) return false;
    for (size_t i = 0; i < Columns.size(); ++i) {
        const dbi::TColumn& c = Columns[i];
        const TFieldDef* d = Defs.GetItems(static_cast<Integer>(i));
        TFieldAttributes attrs;
        if (c.Required) attrs.Include(faRequired);
        if (c.ReadOnly) attrs.Include(faReadonly);
        // Position counts as well as content: the definition at index 0 must carry field number 1,
        // and so on, so the same columns in another order do not match.
        if (d->GetName() != c.Name || d->GetDataType() != c.Type ||
            d->GetSize() != TFieldDef::SizeFor(c.Type, DefSizeOf(c)) || d->GetAttributes() != attrs ||
            d->GetPrecision() != 0 || d->GetFieldNo() != static_cast<Integer>(i) + 1)
            return false;
    }
    return true;
}

} // namespace

void TBDEDataSet::InternalInitFieldDefs() {
    TFieldDefs* defs = GetFieldDefs();
    const std::vector<dbi::TColumn>& columns = Cursor()->Columns;
    if (DefsMatch(*defs, columns)) {
        defs->SetUpdated(false); // as a list made anew would be
        return;
    }
    defs->Clear();
    // Field numbers are the column index plus one. ColumnOf, GetFieldData and SetFieldData
    // subtract the one again to find the column.
    Integer no = 1;
    for (const dbi::TColumn& c : columns) {
        TFieldDef* d = defs->Add(c.Name, c.Type, DefSizeOf(c), c.Required);
        d->SetFieldNo(no++);
        // Read-only is added to the attributes already set, so a required column stays required.
        if (c.ReadOnly) d->SetAttributes(d->GetAttributes() + TFieldAttributes{faReadonly});
    }
}

void TBDEDataSet::InternalOpen() {
    InitFieldDefs();
    // Fields the program made stay across opens; the ones made here do not.
    SetDefaultFields(GetFieldCount() == 0);
    // Fields made by the program make the kept ones useless, so those are freed. Without program
    // fields, kept ones from the last close are reused if they can be, and new ones are created
    // only when that fails.
    if (!GetDefaultFields())
        FreeKeptFields();
    else if (!TakeKeptFields())
        CreateFields();
    BindFields(true);
    ConfigureCursor();
    PrepareCursor();
    // Positioning comes last, so reading starts at the top wherever configuring and preparing left
    // the cursor.
    Cursor()->SetToBegin();
}

void TBDEDataSet::InternalClose() {
    // Fields are unbound before they are kept or destroyed, and fields made by the program are
    // unbound but otherwise left alone.
    BindFields(false);
    if (GetDefaultFields()) {
        if (CanKeepDefaultFields())
            KeepDefaultFields();
        else
            DestroyFields();
    }
    // Reset so that the next open decides afresh from the number of fields it finds.
    SetDefaultFields(false);
}

// Answers -1 for a closed dataset, for a field number of 0 or less and for one past the last
// column; field number 1 gives column 0.
Integer TBDEDataSet::ColumnOf(const TField* Field) const {
    Integer col = Field->GetFieldNo() - 1;
    if (col < 0 || !FHandle || static_cast<size_t>(col) >= CursorOf(FHandle)->Columns.size()) return -1;
    return col;
}

namespace {
// Upper limit of freed records held for reuse. With 64 already waiting, the next one freed is
// deleted.
constexpr size_t MaxSpareRecords = 64;
}

TRecordBuffer TBDEDataSet::AllocRecordBuffer() {
    const size_t columns = FHandle ? CursorOf(FHandle)->Columns.size() : 0;
    if (!FSpareRecords.empty()) {
        // Ownership passes to the caller as a bare pointer, to come back through FreeRecordBuffer.
        // A spare may come from an open with other columns, which is why it is cleared to the
        // present count.
        dbi::TRecord* r = FSpareRecords.back().release();
        FSpareRecords.pop_back();
        r->Clear(columns); // as a new record, its strings keeping their room
        return reinterpret_cast<TRecordBuffer>(r);
    }
    auto* r = new dbi::TRecord;
    r->V.assign(columns, dbi::TValue());
    return reinterpret_cast<TRecordBuffer>(r);
}

void TBDEDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
    // A buffer can be handed out again for another record. If FPosted still pointed at it, that
    // record would be mistaken for the one last posted.
    if (Buffer == FPosted) FPosted = nullptr;
    std::unique_ptr<dbi::TRecord> r(Rec(Buffer));
    Buffer = nullptr;
    if (r && FSpareRecords.size() < MaxSpareRecords) FSpareRecords.push_back(std::move(r));
}

TGetResult TBDEDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, Boolean /*DoCheck*/) {
    dbi::TCursor* c = Cursor();
    dbi::TRecord* r = Rec(Buffer);
    if (GetMode == gmCurrent && FPosted) {
        // The record just posted is the current one as the file holds it.
        if (TRecordBuffer posted = TakePosted()) {
            // The posted record may sit in another buffer than the one asked for, and then its
            // contents are copied; in the same buffer they are already in place.
            if (posted != Buffer) r->CopyFrom(*Rec(posted));
            r->Flag = bfCurrent;
            return RecordAccepts(Buffer) ? grOK : grError;
        }
    }
    // From here the buffer receives a different record, so it may no longer be taken for the
    // posted one.
    if (Buffer == FPosted) FPosted = nullptr; // read over
    // Next and prior go on past rejected records: if the following two are filtered out, the third
    // is returned. Current has nowhere to move, so a rejected record gives grError there instead
    // of an endless loop.
    for (;;) {
        TGetResult res = GetMode == gmNext ? c->GetNext(*r) : GetMode == gmPrior ? c->GetPrior(*r) : c->GetCurrent(*r);
        if (res != grOK) return res;
        r->Flag = bfCurrent;
        if (RecordAccepts(Buffer)) return grOK;
        if (GetMode == gmCurrent) return grError;
    }
}

void TBDEDataSet::InternalFirst() { Cursor()->SetToBegin(); }
void TBDEDataSet::InternalLast() { Cursor()->SetToEnd(); }

void TBDEDataSet::InternalInitRecord(TRecordBuffer Buffer) {
    FPosted = nullptr;
    Rec(Buffer)->Clear(Cursor()->Columns.size());
}

void TBDEDataSet::InternalEdit() {
    FPosted = nullptr;
    dbi::TRecord* r = Rec(ActiveBuffer());
    // The record is read again so that the edit starts from what the file
    // holds now, not from the buffer read some time ago.
    dbi::TRecord fresh = *r;
    // A cursor without a base table has no row to read again, so the buffer's copy is used. If
    // there is a base table and the row is gone, the edit fails before the dataset's buffer is
    // changed.
    if (!Cursor()->Base.empty() && !Cursor()->ReadRow(fresh)) dbi::RaiseEngine(DBIERR_RECDELETED, String());
    // Change marks left from before are removed, so marks found at posting stem from this edit.
    for (dbi::TValue& v : fresh.V) v.Changed = false;
    *r = fresh;
    // Copy of the record before the edit, served in the dsOldValue state and dropped by post,
    // cancel or close.
    FOldValues = std::make_unique<dbi::TRecord>(fresh);
}

void TBDEDataSet::InternalPost() {
    dbi::TCursor* c = Cursor();
    // Checked again at the write itself, with the same conditions on the cursor that GetCanModify
    // uses.
    if (!c->Live || c->Base.empty() || ReadOnlyByDesign()) dbi::RaiseEngine(DBIERR_TABLEREADONLY, String());
    // The cursor changes the record (its rowid, what the file filled in)
    // only once the write succeeded: a failed one leaves the user's values
    // where they were.
    dbi::TRecord& work = *Rec(ActiveBuffer());
    // Cleared before writing, so a write that raises leaves no record marked as posted.
    FPosted = nullptr;
    if (GetState() == dsInsert)
        c->Insert(work);
    else
        c->Modify(work);
    c->SetToRecord(work);
    // The buffer now holds the record as the file does, where the cursor
    // stands: reading the current record again takes it from there (see
    // TakePosted) rather than from a copy kept by the cursor.
    FPosted = ActiveBuffer();
    // The database's generation is noted after the write. A later difference tells TakePosted that
    // the database has changed since and the buffer cannot be relied on.
    FPostedGeneration = c->Db->Generation;
    FOldValues.reset();
}

// Hands out the posted buffer once at most, as the mark is cleared whatever the outcome. It is
// given only while the generation is unchanged and the cursor still stands on that record;
// otherwise the caller has to read.
TRecordBuffer TBDEDataSet::TakePosted() {
    TRecordBuffer posted = FPosted;
    FPosted = nullptr;
    if (!posted || !FHandle) return nullptr;
    const dbi::TCursor* c = CursorOf(FHandle);
    if (c->Db->Generation != FPostedGeneration || !c->StandsOn(*Rec(posted))) return nullptr;
    return posted;
}

// A true answer spares the caller a read. Asking uses up the posted mark even when the answer
// turns out false in TakePosted.
Boolean TBDEDataSet::ActiveRecordIsCurrent() {
    // Without a filter to ask, the record just posted is the current record
    // as GetRecord would read and accept it; with one, GetRecord asks it.
    if (!FPosted || FPosted != ActiveBuffer() || HasFilter() || !FHandle || CursorOf(FHandle)->ActiveFilters != 0)
        return false;
    TRecordBuffer posted = TakePosted();
    if (!posted) return false;
    Rec(posted)->Flag = bfCurrent;
    return true;
}

void TBDEDataSet::InternalCancel() {
    FPosted = nullptr;
    FOldValues.reset();
}

// Works under the same conditions as posting. The record to delete is the one in the active
// buffer, wherever the cursor happens to stand.
void TBDEDataSet::InternalDelete() {
    FPosted = nullptr;
    dbi::TCursor* c = Cursor();
    if (!c->Live || c->Base.empty() || ReadOnlyByDesign()) dbi::RaiseEngine(DBIERR_TABLEREADONLY, String());
    c->Delete(*Rec(ActiveBuffer()));
}

void TBDEDataSet::InternalRefresh() {
    FPosted = nullptr;
    Cursor()->Changed();
}

void TBDEDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
    // A bookmark whose record cannot be found raises an error here, while BookmarkValid turns the
    // same case into false.
    if (!Cursor()->SetToBookmark(Bookmark)) DatabaseError(SRecordNotFound);
}

void TBDEDataSet::InternalSetToRecord(TRecordBuffer Buffer) { Cursor()->SetToRecord(*Rec(Buffer)); }

void TBDEDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
    Data = CursorOf(FHandle)->Bookmark(*Rec(Buffer));
}

void TBDEDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
    // A bookmark is the 8 raw bytes of the row id. Data of another length is ignored and the
    // buffer keeps the id it had.
    if (Data.size() == 8) std::memcpy(&Rec(Buffer)->RowId, Data.data(), 8);
}

TBookmarkFlag TBDEDataSet::GetBookmarkFlag(TRecordBuffer Buffer) const { return Rec(Buffer)->Flag; }
void TBDEDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Rec(Buffer)->Flag = Value; }

TRecordBuffer TBDEDataSet::GetActiveRecBuf() const {
    if (GetState() == dsSetKey) return reinterpret_cast<TRecordBuffer>(KeyRecord());
    if (GetState() == dsOldValue) {
        // Only InternalEdit makes old values, so during an insert there are none and the inherited
        // buffer is used.
        if (FOldValues) return reinterpret_cast<TRecordBuffer>(FOldValues.get());
        return TDataSet::GetActiveRecBuf();
    }
    return TDataSet::GetActiveRecBuf();
}

Boolean TBDEDataSet::GetFieldData(const TField* Field, void* Buffer) const {
    TRecordBuffer rb = GetActiveRecBuf();
    if (!rb || !FHandle) return false;
    size_t col = static_cast<size_t>(Field->GetFieldNo() - 1);
    dbi::TRecord* r = Rec(rb);
    if (col >= r->V.size()) return false; // also a field number of 0 or less
    dbi::TValue& v = r->V[col];
    // Large values are not read with the record but at first use, and then stay in it, which is
    // why a getter may change the record.
    if (!v.Loaded) CursorOf(FHandle)->LoadBlob(*r, static_cast<Integer>(col));
    return dbi::GetNative(CursorOf(FHandle)->Columns[col], v, Buffer);
}

void TBDEDataSet::SetFieldData(TField* Field, const void* Buffer) {
    const TDataSetState state = GetState();
    // Editing and inserting write the active record; only the key and
    // old-value states pick another buffer (GetActiveRecBuf, final here).
    TRecordBuffer rb = state == dsEdit || state == dsInsert ? ActiveBuffer() : GetActiveRecBuf();
    if (!rb) DatabaseError(SNotEditing);
    FPosted = nullptr; // a buffer written is no longer what the file holds
    const size_t col = static_cast<size_t>(Field->GetFieldNo() - 1); // 0 or less wraps past the end
    dbi::TCursor* cursor = CursorOf(FHandle);
    if (!cursor || col >= cursor->Columns.size()) DatabaseErrorFmt(SFieldNotFound, {Field->GetFieldName()});
    const dbi::TColumn& c = cursor->Columns[col];
    dbi::TRecord* r = Rec(rb);
    // A record may hold fewer values than the cursor has columns; it is widened before a reference
    // into it is taken, as resizing later would invalidate that reference.
    if (r->V.size() < cursor->Columns.size()) r->V.resize(cursor->Columns.size());
    dbi::TValue& v = r->V[col];
    const Integer size = Field->GetSize();
    const auto* s = static_cast<const String*>(Buffer);
    // Text longer than the field is cut without an error: in a field of size 5, "Chicago" is
    // stored as "Chica". A null buffer skips this and goes to SetNative as it is.
    if (s && size > 0 && c.Kind() == TNativeKind::Str && static_cast<Integer>(s->size()) > size) {
        String cut = s->substr(0, static_cast<size_t>(size));
        dbi::SetNative(c, v, &cut);
    } else {
        dbi::SetNative(c, v, Buffer);
    }
    // Calculating, filtering and setting a key fill helper values, so no field change is announced
    // for them.
    if (state != dsCalcFields && state != dsFilter && state != dsSetKey)
        DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
}

Boolean TBDEDataSet::IsSequenced() const { return false; }

Integer TBDEDataSet::GetRecordCount() const {
    if (!FHandle) return -1;
    dbi::TCursor* c = CursorOf(FHandle);
    // Without engine filters the cursor can count by itself; with them every record has to be
    // read.
    if (c->ActiveFilters == 0) return c->RecordCount();
    // The engine's filters decide record by record: count what they keep.
    // The dataset puts its cursor back on the active record afterwards.
    dbi::TRecord r;
    r.V.assign(c->Columns.size(), dbi::TValue());
    Integer n = 0;
    c->SetToBegin();
    while (c->GetNext(r) == grOK)
        if (c->Accepts(r)) ++n;
    // Counting has moved the cursor to its end, so the dataset must learn that its position is no
    // longer that of the active record.
    const_cast<TBDEDataSet*>(this)->CursorPosChanged();
    return n;
}

Boolean TBDEDataSet::RecordAccepts(TRecordBuffer Buffer) {
    // The cursor's filters are asked first, and the dataset's own filter only for records they let
    // through.
    return Cursor()->Accepts(*Rec(Buffer)) && FilterAccepts(Buffer);
}

Integer TBDEDataSet::GetRecNo() const {
    // A closed or empty dataset and a record being inserted have no number yet; all three give -1.
    if (!FHandle || GetBufferedRecordCount() == 0 || GetState() == dsInsert) return -1;
    dbi::TCursor* c = CursorOf(FHandle);
    // The number is that of the record the cursor stands on, so it is moved to the active record
    // first, and the dataset is told of the move.
    c->SetToRecord(*Rec(ActiveBuffer()));
    const_cast<TBDEDataSet*>(this)->CursorPosChanged();
    return c->SeqNo();
}

void TBDEDataSet::SetRecNo(Integer Value) {
    CheckBrowseMode();
    // Asking for the present number ends here, before any scroll event. For a number that cannot
    // be reached the buffers are not resynchronised and no after-scroll event follows.
    if (Value == GetRecNo()) return;
    DoBeforeScroll();
    if (Cursor()->SetToSeqNo(Value)) {
        Resync({rmCenter});
        DoAfterScroll();
    }
}

Boolean TBDEDataSet::BookmarkValid(const TBookmark& Bookmark) const {
    if (!FHandle || Bookmark.size() != 8) return false;
    dbi::TCursor* c = CursorOf(FHandle);
    // The test really moves the cursor to the record, hence the notice below even when the record
    // was not found.
    Boolean ok = c->SetToBookmark(Bookmark);
    const_cast<TBDEDataSet*>(this)->CursorPosChanged();
    return ok;
}

Integer TBDEDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    // Two empty bookmarks are equal even on a closed dataset; a single empty one cannot be put in
    // order with anything.
    if (Bookmark1.empty() && Bookmark2.empty()) return CMPEql;
    if (Bookmark1.empty() || Bookmark2.empty() || !FHandle) return CMPNotComparable;
    return CursorOf(FHandle)->CompareBookmarks(Bookmark1, Bookmark2);
}

Boolean TBDEDataSet::GetCanModify() const {
    if (!FHandle) return false;
    dbi::TCursor* c = CursorOf(FHandle);
    return c->Live && !c->Base.empty() && !ReadOnlyByDesign() && TDataSet::GetCanModify();
}

TStream* TBDEDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    Integer col = ColumnOf(Field);
    TRecordBuffer rb = GetActiveRecBuf();
    if (col >= 0 && rb) {
        dbi::TRecord* r = Rec(rb);
        // A value not yet read is loaded first, so the inherited stream finds it in the record.
        if (static_cast<size_t>(col) < r->V.size() && !r->V[static_cast<size_t>(col)].Loaded)
            Cursor()->LoadBlob(*r, col);
    }
    return TDataSet::CreateBlobStream(Field, Mode);
}

// ---------------------------------------------------------------- TDBDataSet

TDBDataSet::TDBDataSet(TComponent* AOwner) : TBDEDataSet(AOwner) {}

// Closing has to happen here and not only in the base destructor: by then this part of the object
// is gone, and its CloseCursor, which releases the database, would no longer be called.
TDBDataSet::~TDBDataSet() {
    Destroying();
    try {
        Close();
    } catch (...) {
    }
}

void TDBDataSet::SetDatabaseName(const String& Value) {
    // Setting the name it already has is accepted on an open dataset; a different name requires it
    // to be closed.
    if (Value == FDatabaseName) return;
    CheckInactive();
    FDatabaseName = Value;
    DataEvent(dePropertyChange, 0);
}

void TDBDataSet::SetSessionName(const String& Value) {
    CheckInactive();
    FSessionName = Value;
    DataEvent(dePropertyChange, 0);
}

TSession* TDBDataSet::GetDBSession() const {
    TSession* s = Sessions()->FindSession(FSessionName);
    if (!s) dbi::RaiseEngine(DBIERR_UNKNOWNDB, u"Session not found: " + FSessionName);
    return s;
}

hDBIDb TDBDataSet::GetDBHandle() const { return FDatabase ? FDatabase->GetHandle() : nullptr; }

TLocale TDBDataSet::GetDBLocale() const { return FDatabase ? FDatabase->GetLocale() : nullptr; }

TDatabase* TDBDataSet::OpenDatabase() {
    // A dataset counts once in the database's reference count, however often this is called before
    // CloseDatabase.
    if (FDatabase) return FDatabase;
    TSession* s = GetDBSession();
    TDatabase* db = s->OpenDatabase(FDatabaseName);
    ++db->FRefCount;
    FDatabase = db;
    return db;
}

void TDBDataSet::CloseDatabase() {
    if (!FDatabase) return;
    TDatabase* db = FDatabase;
    // The member is cleared before the calls that follow, so a nested call to CloseDatabase
    // returns at once.
    FDatabase = nullptr;
    db->DataSetClosed(this);
    // Only an existing session is asked to close the database; if there is none any more, nothing
    // is left to do.
    if (TSession* s = dbi::FindExistingSession(db->GetSessionName())) s->CloseDatabase(db);
}

void TDBDataSet::OpenCursor(Boolean InfoQuery) {
    TDatabase* db = OpenDatabase();
    db->DataSetOpened(this);
    try {
        TBDEDataSet::OpenCursor(InfoQuery);
    } catch (...) {
        // The cursor refers to its database, so it is destroyed before the database is released.
        // The error then goes on to the caller with the dataset holding neither.
        DestroyHandle();
        CloseDatabase();
        throw;
    }
}

void TDBDataSet::CloseCursor() {
    // The same order as after a failed open: cursor first, database second.
    TBDEDataSet::CloseCursor();
    CloseDatabase();
}

} // namespace velmora
