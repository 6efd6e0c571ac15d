// The dataset's editing: Edit, Insert, Post, Cancel and Delete, the controls
// that follow it, and bookmarks.
#include "platform/data/dataset.h"

#include "platform/data/datalink.h"
#include "platform/data/filterexpr.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>

namespace velmora {

// ---- editing

void TDataSet::CheckCanModify() const {
    if (!GetCanModify()) DatabaseError(SDataSetReadOnly);
}

// Runs Operation until it succeeds or the error handler gives up. The action starts as daFail, so
// with no handler, or one that leaves the action alone, the original exception goes on to the
// caller. daAbort ends in Abort, and another action goes round the loop again, so Operation has to
// be repeatable after a failed attempt.
void TDataSet::CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent) {
    for (;;) {
        try {
            Operation();
            return;
        } catch (EDatabaseError& E) {
            TDataAction action = daFail;
            if (ErrorEvent) ErrorEvent(this, E, action);
            if (action == daFail) throw;
            if (action == daAbort) Abort();
        }
    }
}

void TDataSet::Edit() {
    if (IsEditState(FState)) return;
    // With no record to edit, the call turns into an insert, which runs its own checks and fires
    // the insert events instead of the edit ones.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
    // InternalEdit is given no buffer, so the cursor is first brought to the active record of the
    // window.
    UpdateCursorPos();
    CheckOperation([this] { InternalEdit(); }, OnEditError);
    GetCalcFields(FActiveRecord);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

void TDataSet::InitRecord(TRecordBuffer Buffer) {
    InternalInitRecord(Buffer);
    SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeInsert();
    DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
    SetState(dsInsert);
    // If the new record handler raises, the half-made record is dropped: the cursor is put back,
    // the state returns to dsBrowse and the window is read again before the exception goes on.
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
    // Defaults set by the new record handler raise deFieldChange, which sets FModified. Clearing
    // it here lets CheckBrowseMode cancel a new record nobody has touched instead of posting it.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
    DoAfterScroll();
}

void TDataSet::Insert() {
    BeginInsertAppend();
    UpdateCursorPos();
    // The new buffer takes the current record's place; a full window drops
    // its last record into the spare.
    Integer at = FRecordCount == 0 ? 0 : FActiveRecord;
    // With a full window of 5 and active record 2, slot 5 (the spare) moves to place 2 and the old
    // slots 2 to 4 become 3 to 5. The count stays 5, so the former last record now lies in the
    // spare slot.
    MoveSlot(FRecordCount, at);
    if (FRecordCount < FBufferCount) ++FRecordCount;
    FActiveRecord = at;
    // The cursor's record shifts along with its slot. If that pushes it out of the window, as from
    // 4 to 5 in a window of 5, -1 records that no slot matches the cursor.
    if (FCurrentRecord >= at) ++FCurrentRecord;
    if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
    TRecordBuffer buf = ActiveBuffer();
    InitRecord(buf);
    ClearCalcFields(FSlots[at].Calc);
    InternalInsert();
    if (FRecordCount == 1) {
        FBOF = FEOF = true;
    }
    EndInsertAppend();
}

void TDataSet::Append() {
    BeginInsertAppend();
    ClearBuffers();
    InternalLast();
    // One place is left free for the new record: with 5 buffers at most 4 records are read, and
    // the new one goes into slot 4.
    GetPriorRecords(std::max(0, FBufferCount - 1));
    Integer at = FRecordCount;
    FRecordCount = at + 1;
    FActiveRecord = at;
    TRecordBuffer buf = ActiveBuffer();
    InitRecord(buf);
    SetBookmarkFlag(buf, bfEOF);
    ClearCalcFields(FSlots[at].Calc);
    // The window was filled backwards, so the record read last, where the cursor now stands, is
    // the top one in slot 0.
    FCurrentRecord = at > 0 ? 0 : -1;
    InternalInsert();
    FBOF = false;
    FEOF = true;
    EndInsertAppend();
}

void TDataSet::CheckRequiredFields() {
    for (TField* f : *FFields) {
        // Read-only fields are passed over because the user could not fill them, and only fkData
        // fields are checked. The first empty required field takes the focus before the error is
        // raised, and Post stops there with the edit still open.
        if (f->GetRequired() && !f->GetReadOnly() && f->GetFieldKind() == fkData && f->GetIsNull()) {
            f->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {f->GetDisplayName()});
        }
    }
}

void TDataSet::Post() {
    // The controls write their pending text into the fields before anything is checked. This call
    // also raises when nothing is being edited; dsSetKey passes it and leaves at the next line.
    UpdateRecord();
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckRequiredFields();
    // When this raises, the state has not changed yet, so the dataset stays in edit or insert and
    // the user can correct the record and post again.
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    // The state is remembered because InternalCancel is called for an edit only. An inserted
    // record simply disappears when Resync reads the window again.
    Boolean wasEdit = FState == dsEdit;
    UpdateCursorPos();
    if (wasEdit) InternalCancel();
    SetState(dsBrowse);
    Resync({});
    DoAfterCancel();
}

void TDataSet::Delete() {
    CheckActive();
    // A record still being inserted is not stored yet, so deleting it means cancelling it, and the
    // cancel events fire instead of the delete ones.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordCount == 0) DatabaseError(SDataSetEmpty);
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    DoBeforeScroll();
    UpdateCursorPos();
    CheckOperation([this] { InternalDelete(); }, OnDeleteError);
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
    DoAfterScroll();
}

void TDataSet::InternalAddRecord(TRecordBuffer /*Buffer*/, Boolean /*Append*/) {}

// Values go to the fields by position. An empty Variant skips its field, while Null is assigned;
// values beyond the last field are ignored.
void TDataSet::SetFields(std::initializer_list<Variant> Values) {
    Integer i = 0;
    for (const Variant& v : Values) {
        if (i >= GetFieldCount()) break;
        if (!VarIsEmpty(v)) FFields->GetFields(i)->SetAsVariant(v);
        ++i;
    }
}

void TDataSet::InsertRecord(std::initializer_list<Variant> Values) {
    Insert();
    SetFields(Values);
    Post();
}

void TDataSet::AppendRecord(std::initializer_list<Variant> Values) {
    Append();
    SetFields(Values);
    Post();
}

// Leaves a pending edit before an operation that moves or changes records: a modified record is
// posted, an untouched one is cancelled. Post can raise, and the caller's operation then does not
// start.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditState(FState)) {
        // This must come before FModified is read, since text still held in a control marks the
        // record as modified only once it is written.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    } else if (FState == dsSetKey) {
        Post();
    }
}

void TDataSet::UpdateRecord() {
    if (!IsEditState(FState) && FState != dsSetKey) DatabaseError(SNotEditing);
    DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
    if (!IsEditState(FState)) DatabaseError(SNotEditing);
    for (TField* f : *FFields)
        if (f->GetFieldKind() == fkData && !f->GetReadOnly()) f->Clear();
}

// ---- controls

void TDataSet::DisableControls() {
    // Calls nest. Only the outermost one notes the state, which EnableControls later compares with
    // the state it finds.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TDataSet::EnableControls() {
    if (FDisableCount == 0) return;
    if (--FDisableCount > 0) return;
    if (FDisableState != FState) DataEvent(deUpdateState, 0);
    if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent Event, NativeInt Info) {
    if (Event == deFieldChange) {
        auto* f = reinterpret_cast<TField*>(Info);
        if (f->GetFieldKind() == fkData || f->GetFieldKind() == fkInternalCalc) FModified = true;
        // Calculated values are refreshed before Change runs, so whatever Change triggers reads
        // values that fit the new data.
        if (FAutoCalcFields && IsEditState(FState) && FCalcFieldCount > 0) GetCalcFields(FActiveRecord);
        f->Change();
    }
    // No source to tell and nothing to remember for EnableControls: the
    // common case of a dataset a program drives alone, kept short.
    if (FDisableCount == 0 && FDataSources.empty()) return;
    NotifyDataSources(Event, Info);
}

void TDataSet::NotifyDataSources(TDataEvent Event, NativeInt Info) {
    if (FDisableCount == 0) {
        for (size_t i = 0; i < FDataSources.size(); ++i) FDataSources[i]->DataEvent(Event, Info);
        return;
    }
    // While controls are disabled only the requests to write pending edits
    // and to take the focus reach the links; what they missed is told once
    // by EnableControls.
    switch (Event) {
    case deUpdateRecord:
    case deFocusControl:
        for (size_t i = 0; i < FDataSources.size(); ++i) FDataSources[i]->DataEvent(Event, Info);
        break;
    case deLayoutChange:
        FEnableEvent = deLayoutChange;
        break;
    case deUpdateState:
        // A dataset closed while controls are disabled may come back with other fields, so the
        // controls are later told of a new layout, not just of new data.
        if (FState == dsInactive) FEnableEvent = deLayoutChange;
        break;
    default:
        break;
    }
}

void TDataSet::AddDataSource(TDataSource* DataSource) {
    FDataSources.push_back(DataSource);
    UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
    auto it = std::find(FDataSources.begin(), FDataSources.end(), DataSource);
    if (it != FDataSources.end()) FDataSources.erase(it);
    if (GetActive()) UpdateBufferCount();
}

Boolean TDataSet::IsLinkedTo(TDataSource* DataSource) const {
    // Follows master sources upward: linking a master to its own detail
    // would make a loop.
    const TDataSet* ds = DataSource ? DataSource->GetDataSet() : nullptr;
    // The limit of 64 steps ends the walk when the masters above already form a loop that does not
    // contain this dataset.
    for (Integer guard = 0; ds && guard < 64; ++guard) {
        if (ds == this) return true;
        TDataSource* m = ds->GetDataSource();
        ds = m ? m->GetDataSet() : nullptr;
    }
    return false;
}

// ---- bookmarks

TBookmark TDataSet::GetBookmark() const {
    TBookmark b;
    // The result stays empty for a closed or empty dataset, for a record being inserted, and for a
    // buffer whose flag is not bfCurrent.
    if (GetActive() && FRecordCount > 0 && FState != dsInsert) {
        TRecordBuffer buf = ActiveBuffer();
        if (GetBookmarkFlag(buf) == bfCurrent) GetBookmarkData(buf, b);
    }
    return b;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    if (Bookmark.empty()) return;
    // Pending edits are settled before the jump, because Post and Cancel both resync the window
    // and would disturb a position set earlier.
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(Bookmark);
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

Boolean TDataSet::BookmarkValid(const TBookmark& /*Bookmark*/) const { return false; }

// Bookmarks are only tested for equality here, so two different ones have no order and give
// CMPNotComparable.
Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    if (Bookmark1.empty() && Bookmark2.empty()) return CMPEql;
    if (Bookmark1.empty() || Bookmark2.empty()) return CMPNotComparable;
    return Bookmark1 == Bookmark2 ? CMPEql : CMPNotComparable;
}

void TDataSet::InternalGotoBookmark(const TBookmark& /*Bookmark*/) { DatabaseError(SBookmarkNotFound); }

// Reaches the record through its bookmark. With the base methods below, the bookmark is empty and
// the jump raises, so a dataset relying on this must supply both GetBookmarkData and
// InternalGotoBookmark.
void TDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
    TBookmark b;
    GetBookmarkData(Buffer, b);
    InternalGotoBookmark(b);
}

void TDataSet::GetBookmarkData(TRecordBuffer /*Buffer*/, TBookmark& Data) const { Data.clear(); }
void TDataSet::SetBookmarkData(TRecordBuffer /*Buffer*/, const TBookmark& /*Data*/) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer /*Buffer*/) const { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer /*Buffer*/, TBookmarkFlag /*Value*/) {}

} // namespace velmora
