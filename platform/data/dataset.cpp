// The dataset's state machine and buffer window.
//
// Order of events, per operation (links hear what datalink.h lists):
//   Open     BeforeOpen, (cursor opened, window filled), state dsBrowse,
//            AfterOpen, AfterScroll (when not empty)
//   Close    BeforeClose, state dsInactive, (cursor closed), AfterClose;
//            pending edits are dropped without Cancel events
//   Move     (browse check), BeforeScroll, (move), scroll or change
//            notification, AfterScroll; nothing after BeforeScroll when
//            already at that end
//   Edit     (browse check), BeforeEdit, state dsEdit, record change,
//            AfterEdit; Edit on an empty dataset inserts
//   Insert   (browse check), BeforeInsert, BeforeScroll, state dsInsert,
//            OnNewRecord, dataset change, AfterInsert, AfterScroll
//   Post     update record, browse check, BeforePost, required fields,
//            (stored), state dsBrowse, dataset change, AfterPost
//   Cancel   browse check, BeforeCancel, state dsBrowse, dataset change,
//            AfterCancel
//   Delete   browse check, BeforeDelete, BeforeScroll, (deleted), state
//            dsBrowse, dataset change, AfterDelete, AfterScroll
#include "platform/data/dataset.h"

#include "platform/data/datalink.h"
#include "platform/data/filterexpr.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>

namespace velmora {

// ---------------------------------------------------------------- TFields

TFields::TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}

TFields::~TFields() { Clear(); }

TField* TFields::GetFields(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) DatabaseError(SFieldIndexError);
    return FList[Index];
}

Integer TFields::IndexOf(const TField* Field) const {
    for (size_t i = 0; i < FList.size(); ++i)
        if (FList[i] == Field) return static_cast<Integer>(i);
    return -1;
}

TField* TFields::FindField(const String& FieldName) const {
    for (TField* f : FList)
        if (SameText(f->GetFieldName(), FieldName)) return f;
    return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const {
    TField* f = FindField(FieldName);
    if (!f) DatabaseErrorFmt(SFieldNotFound, {FieldName});
    return f;
}

TField* TFields::FieldByNumber(Integer FieldNo) const {
    for (TField* f : FList)
        if (f->GetFieldNo() == FieldNo) return f;
    return nullptr;
}

void TFields::Add(TField* Field) { FList.push_back(Field); }

void TFields::Remove(TField* Field) {
    auto it = std::find(FList.begin(), FList.end(), Field);
    if (it != FList.end()) FList.erase(it);
}

void TFields::Clear() {
    // Fields the dataset made are its components; the others belong to
    // their owner and only leave the list.
    std::vector<TField*> list;
    list.swap(FList);
    for (TField* f : list) {
        f->FDataSet = nullptr;
        if (f->GetOwner() == FDataSet) delete f;
    }
}

std::vector<String> TFields::GetFieldNames() const {
    std::vector<String> r;
    for (TField* f : FList) r.push_back(f->GetFieldName());
    return r;
}

void TFields::SetFieldIndex(TField* Field, Integer Value) {
    Integer cur = IndexOf(Field);
    if (cur < 0) return;
    Value = std::clamp<Integer>(Value, 0, GetCount() - 1);
    if (cur == Value) return;
    FList.erase(FList.begin() + cur);
    FList.insert(FList.begin() + Value, Field);
    if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
    if (FDataSet && FDataSet->GetActive()) FDataSet->DataEvent(deLayoutChange, 0);
}

// ---------------------------------------------------------------- TDataSet

TDataSet::TDataSet(TComponent* AOwner)
    : TComponent(AOwner), FFields(std::make_unique<TFields>(this)), FFieldDefs(std::make_unique<TFieldDefs>(this)) {}

TDataSet::~TDataSet() {
    // The descendant's part is gone by now: a descendant closes in its own
    // destructor. Here only what the base holds is released.
    FState = dsInactive;
    if (FDataSetField) FDataSetField->SetNestedDataSet(nullptr);
    while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
    FFields->Clear();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        FStreamedActive = false;
        SetActive(true);
    }
}

void TDataSet::CheckActive() const {
    if (!GetActive()) DatabaseError(SDataSetClosed);
}

void TDataSet::CheckInactive() const {
    if (GetActive()) DatabaseError(SDataSetOpen);
}

void TDataSet::SetState(TDataSetState Value) {
    if (FState == Value) return;
    FState = Value;
    FModified = false;
    DataEvent(deUpdateState, 0);
}

TDataSetState TDataSet::SetTempState(TDataSetState Value) {
    TDataSetState old = FState;
    FState = Value;
    return old;
}

void TDataSet::RestoreState(TDataSetState Value) {
    FState = Value;
    FTempBuffer = nullptr;
    FTempCalcRow = nullptr;
}

void TDataSet::SetActive(Boolean Value) {
    if (GetComponentState().Contains(csLoading)) {
        FStreamedActive = Value;
        return;
    }
    if (Value == GetActive()) return;
    if (Value) {
        DoBeforeOpen();
        try {
            OpenCursor(false);
        } catch (...) {
            FState = dsInactive;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty()) DoAfterScroll();
    } else {
        if (!GetComponentState().Contains(csDestroying)) DoBeforeClose();
        SetState(dsInactive);
        CloseCursor();
        if (!GetComponentState().Contains(csDestroying)) DoAfterClose();
    }
}

void TDataSet::OpenCursor(Boolean /*InfoQuery*/) {
    FState = dsOpening;
    FInternalOpenComplete = false;
    InternalOpen();
    FInternalOpenComplete = true;
    ApplyFilterText();
    AllocSlot(FTempSlot);
    FBufferCount = 0;
    UpdateBufferCount();
    FBOF = true;
    ClearBuffers();
    InternalFirst();
    GetNextRecords();
    FBOF = true;
    FEOF = FRecordCount == 0;
}

void TDataSet::CloseCursor() {
    FreeAllBuffers();
    if (FInternalOpenComplete || IsCursorOpen()) InternalClose();
    FInternalOpenComplete = false;
    FFilterExpr.reset();
    FBOF = FEOF = true;
}

void TDataSet::AllocSlot(TSlot& Slot) {
    if (!Slot.Buffer) Slot.Buffer = AllocRecordBuffer();
    Slot.Calc.assign(FCalcFieldCount, Variant());
}

void TDataSet::FreeSlot(TSlot& Slot) {
    if (Slot.Buffer) FreeRecordBuffer(Slot.Buffer);
    Slot.Buffer = nullptr;
    Slot.Calc.clear();
}

void TDataSet::FreeAllBuffers() {
    for (TSlot& s : FSlots) FreeSlot(s);
    FSlots.clear();
    FreeSlot(FTempSlot);
    FBufferCount = 0;
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
}

// ---- the window

TRecordBuffer TDataSet::ActiveBuffer() const {
    if (FActiveRecord < 0 || FActiveRecord >= static_cast<Integer>(FSlots.size())) return nullptr;
    return FSlots[FActiveRecord].Buffer;
}

TRecordBuffer TDataSet::GetActiveRecBuf() const {
    switch (FState) {
    case dsBrowse:
        return FRecordCount == 0 ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
        return ActiveBuffer();
    case dsCalcFields:
    case dsFilter:
        return FTempBuffer;
    case dsNewValue:
    case dsOldValue:
    case dsCurValue:
        return FRecordCount == 0 ? nullptr : ActiveBuffer();
    default:
        return nullptr;
    }
}

std::vector<Variant>* TDataSet::ActiveCalcRow() const {
    switch (FState) {
    case dsCalcFields:
    case dsFilter:
        return FTempCalcRow;
    case dsBrowse:
        if (FRecordCount == 0) return nullptr;
        [[fallthrough]];
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue:
    case dsCurValue:
        if (FActiveRecord < 0 || FActiveRecord >= static_cast<Integer>(FSlots.size())) return nullptr;
        return const_cast<std::vector<Variant>*>(&FSlots[FActiveRecord].Calc);
    default:
        return nullptr;
    }
}

void TDataSet::UpdateBufferCount() {
    if (!IsCursorOpen() && !FInternalOpenComplete) return;
    Integer n = 1;
    for (TDataSource* ds : FDataSources)
        for (TDataLink* l : ds->FDataLinks) n = std::max(n, l->FBufferCount);
    SetBufferCount(n);
}

void TDataSet::SetBufferCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (Value == FBufferCount && static_cast<Integer>(FSlots.size()) == Value + 1) return;
    Integer shift = 0;
    if (Value < FRecordCount) {
        // Keep the current record: drop records before it when it would
        // fall out of the smaller window.
        if (FActiveRecord >= Value) {
            shift = FActiveRecord - Value + 1;
            std::rotate(FSlots.begin(), FSlots.begin() + shift, FSlots.begin() + FRecordCount);
            FActiveRecord -= shift;
            FRecordCount -= shift;
            if (FCurrentRecord >= 0) FCurrentRecord = FCurrentRecord >= shift ? FCurrentRecord - shift : -1;
        }
        if (FRecordCount > Value) FRecordCount = Value;
        if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
    }
    Integer want = Value + 1;
    while (static_cast<Integer>(FSlots.size()) > want) {
        FreeSlot(FSlots.back());
        FSlots.pop_back();
    }
    while (static_cast<Integer>(FSlots.size()) < want) {
        FSlots.emplace_back();
        AllocSlot(FSlots.back());
    }
    FBufferCount = Value;
    if (shift) NotifyLinksBufferShift(shift);
    if (GetActive() && FRecordCount > 0 && FRecordCount < FBufferCount) {
        // Fill the larger window: records after the last, then before the first.
        GetNextRecords();
        Integer before = FRecordCount;
        while (FRecordCount < FBufferCount && GetPriorRecord()) ++FActiveRecord;
        NotifyLinksBufferShift(before - FRecordCount);
    }
}

void TDataSet::NotifyLinksBufferShift(Integer Shift) {
    // Links keep their slice on the same records, then clamp it to the
    // current record; no notification: the window's content did not change.
    for (TDataSource* ds : FDataSources)
        for (TDataLink* l : ds->FDataLinks) {
            l->FFirstRecord -= Shift;
            l->UpdateRange(0);
        }
}

void TDataSet::ClearBuffers() {
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = FEOF = false;
}

void TDataSet::SetCurrentRecord(Integer Index) {
    if (FCurrentRecord == Index) return;
    TRecordBuffer buf = FSlots[Index].Buffer;
    switch (GetBookmarkFlag(buf)) {
    case bfCurrent:
    case bfInserted:
        InternalSetToRecord(buf);
        break;
    case bfBOF:
        InternalFirst();
        break;
    case bfEOF:
        InternalLast();
        break;
    }
    FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos() {
    if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

void TDataSet::MoveSlot(Integer From, Integer To) {
    if (From == To) return;
    if (From < To)
        std::rotate(FSlots.begin() + From, FSlots.begin() + From + 1, FSlots.begin() + To + 1);
    else
        std::rotate(FSlots.begin() + To, FSlots.begin() + From, FSlots.begin() + From + 1);
}

Boolean TDataSet::GetNextRecord() {
    if (FRecordCount > 0) SetCurrentRecord(FRecordCount - 1);
    Integer spare = FRecordCount;
    TGetResult r = GetRecord(FSlots[spare].Buffer, gmNext, true);
    if (r != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        FRecordCount = 1;
        FActiveRecord = 0;
    } else if (FRecordCount < FBufferCount) {
        ++FRecordCount;
    } else {
        MoveSlot(0, FRecordCount);
    }
    FCurrentRecord = FRecordCount - 1;
    GetCalcFields(FCurrentRecord);
    return true;
}

Boolean TDataSet::GetPriorRecord() {
    if (FRecordCount > 0) SetCurrentRecord(0);
    Integer spare = FRecordCount;
    TGetResult r = GetRecord(FSlots[spare].Buffer, gmPrior, true);
    if (r != grOK) {
        CursorPosChanged();
        return false;
    }
    MoveSlot(spare, 0);
    if (FRecordCount < FBufferCount) ++FRecordCount;
    FCurrentRecord = 0;
    GetCalcFields(0);
    return true;
}

Integer TDataSet::GetNextRecords() {
    Integer n = 0;
    while (FRecordCount < FBufferCount && GetNextRecord()) ++n;
    return n;
}

Integer TDataSet::GetPriorRecords(Integer Limit) {
    Integer n = 0;
    while (FRecordCount < Limit && GetPriorRecord()) ++n;
    return n;
}

Boolean TDataSet::IsEmpty() const {
    return !GetActive() || (FRecordCount == 0 && !IsEditState(FState));
}

// ---- moving

void TDataSet::First() {
    CheckBrowseMode();
    DoBeforeScroll();
    try {
        ClearBuffers();
        InternalFirst();
        GetNextRecords();
    } catch (...) {
        FBOF = true;
        FEOF = FRecordCount == 0;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    FBOF = true;
    FEOF = FRecordCount == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoBeforeScroll();
    try {
        ClearBuffers();
        InternalLast();
        GetPriorRecords(FBufferCount);
        FActiveRecord = std::max(0, FRecordCount - 1);
    } catch (...) {
        FEOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    FEOF = true;
    FBOF = FRecordCount == 0;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
}

Integer TDataSet::MoveBy(Integer Distance) {
    CheckBrowseMode();
    Integer result = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
        FBOF = FEOF = false;
        Integer oldCount = FRecordCount;
        Integer scroll = 0;
        auto finish = [&] {
            if (FRecordCount != oldCount)
                DataEvent(deDataSetChange, 0);
            else
                DataEvent(deDataSetScroll, scroll);
        };
        try {
            while (Distance > 0) {
                if (FActiveRecord < FRecordCount - 1) {
                    ++FActiveRecord;
                } else {
                    Integer before = FRecordCount;
                    if (!GetNextRecord()) {
                        FEOF = true;
                        break;
                    }
                    if (FRecordCount == before) ++scroll;
                    FActiveRecord = FRecordCount - 1;
                }
                --Distance;
                ++result;
            }
            while (Distance < 0) {
                if (FActiveRecord > 0) {
                    --FActiveRecord;
                } else {
                    Integer before = FRecordCount;
                    if (!GetPriorRecord()) {
                        FBOF = true;
                        break;
                    }
                    if (FRecordCount == before) --scroll;
                    FActiveRecord = 0;
                }
                ++Distance;
                --result;
            }
        } catch (...) {
            finish();
            throw;
        }
        finish();
        DoAfterScroll();
    }
    return result;
}

void TDataSet::SetRecNo(Integer /*Value*/) {}

void TDataSet::Resync(TResyncMode Mode) {
    CheckActive();
    Integer spare = FRecordCount;
    if (static_cast<Integer>(FSlots.size()) <= spare) return;
    TRecordBuffer buf = FSlots[spare].Buffer;
    if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(buf, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound);
    } else if (GetRecord(buf, gmCurrent, false) != grOK && GetRecord(buf, gmNext, false) != grOK &&
               GetRecord(buf, gmPrior, false) != grOK) {
        ClearBuffers();
        FBOF = FEOF = true;
        DataEvent(deDataSetChange, 0);
        return;
    }
    Integer count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    MoveSlot(spare, 0);
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = FEOF = false;
    GetCalcFields(0);
    while (FActiveRecord < count && GetPriorRecord()) ++FActiveRecord;
    GetNextRecords();
    while (FRecordCount < FBufferCount && GetPriorRecord()) ++FActiveRecord;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    DoBeforeRefresh();
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

// ---- editing

void TDataSet::CheckCanModify() const {
    if (!GetCanModify()) DatabaseError(SDataSetReadOnly);
}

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
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    CheckCanModify();
    DoBeforeEdit();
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
    try {
        DoOnNewRecord();
    } catch (...) {
        UpdateCursorPos();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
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
    MoveSlot(FRecordCount, at);
    if (FRecordCount < FBufferCount) ++FRecordCount;
    FActiveRecord = at;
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
    GetPriorRecords(std::max(0, FBufferCount - 1));
    Integer at = FRecordCount;
    FRecordCount = at + 1;
    FActiveRecord = at;
    TRecordBuffer buf = ActiveBuffer();
    InitRecord(buf);
    SetBookmarkFlag(buf, bfEOF);
    ClearCalcFields(FSlots[at].Calc);
    FCurrentRecord = at > 0 ? 0 : -1;
    InternalInsert();
    FBOF = false;
    FEOF = true;
    EndInsertAppend();
}

void TDataSet::CheckRequiredFields() {
    for (TField* f : *FFields) {
        if (f->GetRequired() && !f->GetReadOnly() && f->GetFieldKind() == fkData && f->GetIsNull()) {
            f->FocusControl();
            DatabaseErrorFmt(SFieldRequired, {f->GetDisplayName()});
        }
    }
}

void TDataSet::Post() {
    UpdateRecord();
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    CheckRequiredFields();
    CheckOperation([this] { InternalPost(); }, OnPostError);
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void TDataSet::Cancel() {
    if (!IsEditState(FState)) return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeCancel();
    Boolean wasEdit = FState == dsEdit;
    UpdateCursorPos();
    if (wasEdit) InternalCancel();
    SetState(dsBrowse);
    Resync({});
    DoAfterCancel();
}

void TDataSet::Delete() {
    CheckActive();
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

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditState(FState)) {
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
    switch (Event) {
    case deFieldChange: {
        auto* f = reinterpret_cast<TField*>(Info);
        if (f->GetFieldKind() == fkData || f->GetFieldKind() == fkInternalCalc) FModified = true;
        if (FAutoCalcFields && IsEditState(FState) && FCalcFieldCount > 0) GetCalcFields(FActiveRecord);
        f->Change();
        break;
    }
    default:
        break;
    }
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
    if (GetActive() && FRecordCount > 0 && FState != dsInsert) {
        TRecordBuffer buf = ActiveBuffer();
        if (GetBookmarkFlag(buf) == bfCurrent) GetBookmarkData(buf, b);
    }
    return b;
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
    if (Bookmark.empty()) return;
    CheckBrowseMode();
    DoBeforeScroll();
    InternalGotoBookmark(Bookmark);
    Resync({rmExact, rmCenter});
    DoAfterScroll();
}

Boolean TDataSet::BookmarkValid(const TBookmark& /*Bookmark*/) const { return false; }

Integer TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
    if (Bookmark1.empty() && Bookmark2.empty()) return CMPEql;
    if (Bookmark1.empty() || Bookmark2.empty()) return CMPNotComparable;
    return Bookmark1 == Bookmark2 ? CMPEql : CMPNotComparable;
}

void TDataSet::InternalGotoBookmark(const TBookmark& /*Bookmark*/) { DatabaseError(SBookmarkNotFound); }

void TDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
    TBookmark b;
    GetBookmarkData(Buffer, b);
    InternalGotoBookmark(b);
}

void TDataSet::GetBookmarkData(TRecordBuffer /*Buffer*/, TBookmark& Data) const { Data.clear(); }
void TDataSet::SetBookmarkData(TRecordBuffer /*Buffer*/, const TBookmark& /*Data*/) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer /*Buffer*/) const { return bfCurrent; }
void TDataSet::SetBookmarkFlag(TRecordBuffer /*Buffer*/, TBookmarkFlag /*Value*/) {}

// ---- fields

void TDataSet::SetFieldDefs(TFieldDefs* Value) { FFieldDefs->Assign(Value); }

std::vector<TField*> TDataSet::GetFieldList(const String& FieldNames) const {
    std::vector<TField*> r;
    for (const String& n : SplitFieldNames(FieldNames)) r.push_back(FieldByName(n));
    return r;
}

Variant TDataSet::GetFieldValues(const String& FieldNames) const {
    std::vector<TField*> list = GetFieldList(FieldNames);
    if (list.size() == 1) return list[0]->GetAsVariant();
    Variant r = VarArrayCreate({0, static_cast<Integer>(list.size()) - 1}, varVariant);
    for (size_t i = 0; i < list.size(); ++i) r.PutElement({static_cast<Integer>(i)}, list[i]->GetAsVariant());
    return r;
}

void TDataSet::SetFieldValues(const String& FieldNames, const Variant& Value) {
    std::vector<TField*> list = GetFieldList(FieldNames);
    if (list.size() == 1 && !VarIsArray(Value)) {
        list[0]->SetAsVariant(Value);
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetAsVariant(Value.GetElement({static_cast<Integer>(i)}));
}

void TDataSet::CreateFields() {
    for (Integer i = 0; i < FFieldDefs->GetCount(); ++i) {
        TFieldDef* d = FFieldDefs->GetItems(i);
        if (d->GetDataType() == ftUnknown) continue;
        d->CreateField(this);
    }
}

void TDataSet::DestroyFields() { FFields->Clear(); }

void TDataSet::InitFieldDefsFromFields() {
    if (FFieldDefs->GetCount() > 0) return;
    for (TField* f : *FFields) {
        if (f->GetFieldKind() != fkData) continue;
        TFieldDef* d = FFieldDefs->AddFieldDef();
        d->SetName(f->GetFieldName());
        d->SetDataType(f->GetDataType());
        d->SetSize(f->GetSize());
        d->SetRequired(f->GetRequired());
        if (auto* bcd = dynamic_cast<TBCDField*>(f)) d->SetPrecision(bcd->GetPrecision());
    }
}

void TDataSet::BindFields(Boolean Binding) {
    FCalcFieldCount = 0;
    FHasLookupFields = false;
    for (TField* f : *FFields) {
        if (!Binding) {
            f->SetFieldNo(0);
            f->SetCalcSlot(-1);
            continue;
        }
        if (f->GetFieldKind() == fkData) {
            Integer i = FFieldDefs->IndexOf(f->GetFieldName());
            if (i < 0) DatabaseErrorFmt(SFieldNotFound, {f->GetFieldName()});
            TFieldDef* d = FFieldDefs->GetItems(i);
            if (NativeKindOf(d->GetDataType()) != NativeKindOf(f->GetDataType()))
                DatabaseErrorFmt(SFieldTypeMismatch,
                                 {f->GetDisplayName(), FieldTypeName(f->GetDataType()), FieldTypeName(d->GetDataType())});
            f->SetFieldNo(d->GetFieldNo());
        } else {
            f->SetFieldNo(0);
            f->SetCalcSlot(FCalcFieldCount++);
            if (f->GetFieldKind() == fkLookup) {
                FHasLookupFields = true;
                if (!f->GetLookupDataSet() || f->GetKeyFields().empty() || f->GetLookupKeyFields().empty() ||
                    f->GetLookupResultField().empty())
                    DatabaseErrorFmt(SLookupInfoError, {f->GetDisplayName()});
            }
            f->LookupList().clear();
        }
    }
    FFilterCalcRow.assign(FCalcFieldCount, Variant());
}

Boolean TDataSet::ReadFieldData(const TField* Field, void* Buffer) const {
    if (Field->GetFieldKind() == fkData) return GetFieldData(Field, Buffer);
    std::vector<Variant>* row = ActiveCalcRow();
    Integer slot = Field->GetCalcSlot();
    if (!row || slot < 0 || slot >= static_cast<Integer>(row->size())) return false;
    const Variant& v = (*row)[slot];
    if (VarIsNull(v) || VarIsEmpty(v)) return false;
    if (!Buffer) return true;
    switch (NativeKindOf(Field->GetDataType())) {
    case TNativeKind::Int: *static_cast<Int64*>(Buffer) = v.AsInt64(); break;
    case TNativeKind::Float: *static_cast<Double*>(Buffer) = v.AsDouble(); break;
    case TNativeKind::Curr: *static_cast<Currency*>(Buffer) = v.AsCurrency(); break;
    case TNativeKind::Bool: *static_cast<Boolean*>(Buffer) = v.AsBoolean(); break;
    case TNativeKind::DateTime: *static_cast<TDateTime*>(Buffer) = v.AsDateTime(); break;
    case TNativeKind::Str: *static_cast<String*>(Buffer) = v.AsString(); break;
    case TNativeKind::Bytes: {
        String s = v.AsString();
        auto* b = static_cast<TBytes*>(Buffer);
        b->clear();
        for (Char c : s) b->push_back(static_cast<Byte>(c));
        break;
    }
    case TNativeKind::None: return false;
    }
    return true;
}

void TDataSet::WriteFieldData(TField* Field, const void* Buffer) {
    Boolean calcField = Field->GetFieldKind() != fkData;
    if (calcField) {
        if (FState != dsCalcFields && FState != dsFilter && !IsEditState(FState) && FState != dsSetKey)
            DatabaseError(SNotEditing);
    } else {
        if (!IsEditState(FState) && FState != dsSetKey && FState != dsNewValue) DatabaseError(SNotEditing);
        if (Field->GetReadOnly() && FState != dsSetKey) DatabaseErrorFmt(SFieldReadOnly, {Field->GetDisplayName()});
    }
    if (FState != dsCalcFields && FState != dsSetKey) Field->Validate(Buffer);
    if (calcField) {
        std::vector<Variant>* row = ActiveCalcRow();
        Integer slot = Field->GetCalcSlot();
        if (!row || slot < 0 || slot >= static_cast<Integer>(row->size())) return;
        Variant v;
        if (!Buffer) {
            v = Null();
        } else {
            switch (NativeKindOf(Field->GetDataType())) {
            case TNativeKind::Int: v = *static_cast<const Int64*>(Buffer); break;
            case TNativeKind::Float: v = *static_cast<const Double*>(Buffer); break;
            case TNativeKind::Curr: v = *static_cast<const Currency*>(Buffer); break;
            case TNativeKind::Bool: v = *static_cast<const Boolean*>(Buffer); break;
            case TNativeKind::DateTime: v = VarFromDateTime(*static_cast<const TDateTime*>(Buffer)); break;
            case TNativeKind::Str: v = *static_cast<const String*>(Buffer); break;
            case TNativeKind::Bytes: {
                const auto* b = static_cast<const TBytes*>(Buffer);
                String s;
                for (Byte c : *b) s.push_back(c);
                v = s;
                break;
            }
            case TNativeKind::None: return;
            }
        }
        (*row)[slot] = v;
        if (FState != dsCalcFields) DataEvent(deFieldChange, reinterpret_cast<NativeInt>(Field));
        return;
    }
    SetFieldData(Field, Buffer);
}

// ---- calculated and lookup fields

void TDataSet::ClearCalcFields(std::vector<Variant>& Row) const { Row.assign(FCalcFieldCount, Variant()); }

void TDataSet::GetCalcFields(Integer Index) {
    if (FCalcFieldCount == 0 || Index < 0 || Index >= static_cast<Integer>(FSlots.size())) return;
    TDataSetState old = SetTempState(dsCalcFields);
    FTempBuffer = FSlots[Index].Buffer;
    FTempCalcRow = &FSlots[Index].Calc;
    try {
        CalculateFields();
    } catch (...) {
        RestoreState(old);
        throw;
    }
    RestoreState(old);
}

void TDataSet::CalculateFields() {
    ClearCalcFields(*FTempCalcRow);
    if (FHasLookupFields)
        for (TField* f : *FFields)
            if (f->GetFieldKind() == fkLookup) CalculateLookupField(f);
    DoOnCalcFields();
}

void TDataSet::CalculateLookupField(TField* Field) {
    TDataSet* lds = Field->GetLookupDataSet();
    if (!lds || !lds->GetActive()) return;
    std::vector<TField*> keys = GetFieldList(Field->GetKeyFields());
    Variant key;
    if (keys.size() == 1) {
        key = keys[0]->GetAsVariant();
    } else {
        key = VarArrayCreate({0, static_cast<Integer>(keys.size()) - 1}, varVariant);
        for (size_t i = 0; i < keys.size(); ++i) key.PutElement({static_cast<Integer>(i)}, keys[i]->GetAsVariant());
    }
    if (VarIsNull(key)) return;
    Variant value;
    Boolean cached = false;
    if (Field->GetLookupCache()) {
        for (auto& e : Field->LookupList())
            if (VarSameValue(e.Key, key)) {
                value = e.Value;
                cached = true;
                break;
            }
    }
    if (!cached) {
        value = lds->Lookup(Field->GetLookupKeyFields(), key, Field->GetLookupResultField());
        if (Field->GetLookupCache()) Field->LookupList().push_back({key, value});
    }
    (*FTempCalcRow)[Field->GetCalcSlot()] = value;
}

// ---- filters

Boolean TDataSet::HasFilter() const { return FFiltered && (FFilterExpr || OnFilterRecord); }

void TDataSet::ApplyFilterText() {
    FFilterExpr.reset();
    if (!FFiltered || FFilterText.empty()) return;
    auto expr = std::make_unique<TFilterExpression>(FFilterText);
    expr->Bind(this);
    FFilterExpr = std::move(expr);
}

template <class TBody> void TDataSet::InFilterRecord(TRecordBuffer Buffer, TBody&& Body) {
    TDataSetState old = SetTempState(dsFilter);
    FTempBuffer = Buffer;
    FTempCalcRow = &FFilterCalcRow;
    try {
        if (FCalcFieldCount > 0) {
            FState = dsCalcFields;
            CalculateFields();
            FState = dsFilter;
        }
        Body();
    } catch (...) {
        RestoreState(old);
        throw;
    }
    RestoreState(old);
}

Boolean TDataSet::FilterAccepts(TRecordBuffer Buffer) {
    if (!HasFilter()) return true;
    Boolean accept = true;
    InFilterRecord(Buffer, [&] {
        if (FFilterExpr) accept = FFilterExpr->Evaluate(FFilterOptions);
        if (accept && OnFilterRecord) OnFilterRecord(this, accept);
    });
    return accept;
}

void TDataSet::SetFilter(const String& Value) {
    if (Value == FFilterText) return;
    String old = FFilterText;
    FFilterText = Value;
    if (GetActive() && FFiltered) {
        try {
            ApplyFilterText();
        } catch (...) {
            FFilterText = old;
            ApplyFilterText();
            throw;
        }
        FilterChanged();
    }
}

void TDataSet::SetFiltered(Boolean Value) {
    if (Value == FFiltered) return;
    FFiltered = Value;
    if (GetActive()) {
        try {
            ApplyFilterText();
        } catch (...) {
            FFiltered = false;
            FFilterExpr.reset();
            throw;
        }
        FilterChanged();
    }
}

void TDataSet::SetFilterOptions(TFilterOptions Value) {
    if (Value == FFilterOptions) return;
    FFilterOptions = Value;
    if (GetActive() && FFiltered) FilterChanged();
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& Value) {
    OnFilterRecord = Value;
    if (GetActive() && FFiltered) FilterChanged();
}

void TDataSet::FilterChanged() {
    CheckBrowseMode();
    First();
}

// ---- searching

Boolean TDataSet::ValueMatches(TField* Field, const Variant& Value, const Variant& Key, TLocateOptions Options) {
    Boolean keyNull = VarIsNull(Key) || VarIsEmpty(Key);
    Boolean valueNull = VarIsNull(Value) || VarIsEmpty(Value);
    if (keyNull || valueNull) return keyNull && valueNull;
    TNativeKind kind = NativeKindOf(Field->GetDataType());
    if (kind == TNativeKind::Str || kind == TNativeKind::Bytes) {
        String v = Value.AsString();
        String k = Key.AsString();
        if (Options.Contains(loPartialKey)) {
            if (k.size() > v.size()) return false;
            v.resize(k.size());
        }
        return Options.Contains(loCaseInsensitive) ? AnsiCompareText(v, k) == 0 : v == k;
    }
    try {
        switch (kind) {
        case TNativeKind::Int: return Value.AsInt64() == VarAsType(Key, varInt64).AsInt64();
        case TNativeKind::Bool: return Value.AsBoolean() == Key.AsBoolean();
        case TNativeKind::Curr: return Value.AsCurrency() == Key.AsCurrency();
        case TNativeKind::DateTime: return Value.AsDateTime() == Key.AsDateTime();
        default: return Value.AsDouble() == Key.AsDouble();
        }
    } catch (EVariantError&) {
        return false;
    } catch (EConvertError&) {
        return false;
    }
}

Boolean TDataSet::RecordMatches(TRecordBuffer Buffer, const std::vector<TField*>& Fields,
                                const Variant& KeyValues, TLocateOptions Options) {
    Boolean ok = true;
    InFilterRecord(Buffer, [&] {
        for (size_t i = 0; ok && i < Fields.size(); ++i) {
            Variant key = Fields.size() == 1 && !VarIsArray(KeyValues) ? KeyValues
                                                                      : KeyValues.GetElement({static_cast<Integer>(i)});
            ok = ValueMatches(Fields[i], Fields[i]->GetAsVariant(), key, Options);
        }
    });
    return ok;
}

Variant TDataSet::ReadFieldsOf(TRecordBuffer Buffer, const std::vector<TField*>& Fields) {
    Variant r;
    InFilterRecord(Buffer, [&] {
        if (Fields.size() == 1) {
            r = Fields[0]->GetAsVariant();
        } else {
            r = VarArrayCreate({0, static_cast<Integer>(Fields.size()) - 1}, varVariant);
            for (size_t i = 0; i < Fields.size(); ++i)
                r.PutElement({static_cast<Integer>(i)}, Fields[i]->GetAsVariant());
        }
    });
    return r;
}

Boolean TDataSet::LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                               Boolean /*SyncCursor*/) {
    std::vector<TField*> fields = GetFieldList(KeyFields);
    if (fields.size() > 1 && !VarIsArray(KeyValues)) return false;
    CursorPosChanged();
    InternalFirst();
    TRecordBuffer buf = TempBuffer();
    while (GetRecord(buf, gmNext, true) == grOK)
        if (RecordMatches(buf, fields, KeyValues, Options)) return true;
    return false;
}

Boolean TDataSet::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
    CheckBrowseMode();
    DoBeforeScroll();
    Boolean found = LocateRecord(KeyFields, KeyValues, Options, true);
    if (found) {
        Resync({rmExact, rmCenter});
        DoAfterScroll();
    } else {
        CursorPosChanged();
    }
    return found;
}

Variant TDataSet::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
    CheckBrowseMode();
    std::vector<TField*> results = GetFieldList(ResultFields);
    Variant r = Null();
    if (LocateRecord(KeyFields, KeyValues, {}, false)) r = ReadFieldsOf(TempBuffer(), results);
    CursorPosChanged();
    return r;
}

// ---- blobs

namespace {

// The bytes of one blob value; a writing stream stores them back into the
// field when it is freed.
class TBlobStream : public TMemoryStream {
public:
    TBlobStream(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
        if (Mode != bmWrite) {
            TBytes b;
            if (Field->GetData(&b) && !b.empty()) {
                WriteBuffer(b.data(), static_cast<Int64>(b.size()));
                SetPosition(0);
            }
        }
        FDirty = Mode == bmWrite;
    }
    ~TBlobStream() override {
        if (FMode == bmRead || !FDirty) return;
        try {
            TBytes b(static_cast<size_t>(GetSize()));
            if (!b.empty()) std::copy_n(static_cast<const Byte*>(GetMemory()), b.size(), b.data());
            if (b.empty())
                FField->SetData(nullptr);
            else
                FField->SetData(&b);
        } catch (...) {
            // A destructor cannot report; the field keeps its old value.
        }
    }
    Integer Write(const void* Buffer, Integer Count) override {
        FDirty = true;
        return TMemoryStream::Write(Buffer, Count);
    }
    void SetSize(Int64 NewSize) override {
        FDirty = true;
        TMemoryStream::SetSize(NewSize);
    }

private:
    TField* FField;
    TBlobStreamMode FMode;
    Boolean FDirty = false;
};

} // namespace

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
    if (Mode != bmRead) {
        if (!IsEditState(FState)) DatabaseError(SNotEditing);
        if (!Field->GetCanModify()) DatabaseErrorFmt(SFieldReadOnly, {Field->GetDisplayName()});
    }
    return new TBlobStream(Field, Mode);
}

void TDataSet::SetDataSetField(TDataSetField* Value) {
    CheckInactive();
    if (FDataSetField) FDataSetField->SetNestedDataSet(nullptr);
    FDataSetField = Value;
    if (Value) Value->SetNestedDataSet(this);
}

} // namespace velmora
