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

// The dataset's destructor has already called Clear, so this normally finds an empty list.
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

// The first field whose name matches is the answer, compared without regard to case; null tells
// the caller there is none, where FieldByName raises instead.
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
    // The list is emptied before any field is freed, and each field loses its FDataSet first, so
    // code that runs in a field's destructor meets neither a half-walked list nor a dataset to
    // call back.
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

// Value is the position the field has afterwards, clamped to the list: moving A to 2 in A B C D
// gives B C A D. A field that is not in the list or already stands there causes no event.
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
    // The loop below takes sources from the back until none is left, so it relies on
    // SetDataSet(nullptr) removing the source from FDataSources.
    if (FDataSetField) FDataSetField->SetNestedDataSet(nullptr);
    while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
    // Kept fields are not in FFields, so the Clear that follows would not reach them.
    FreeKeptFields();
    FFields->Clear();
}

void TDataSet::Loaded() {
    TComponent::Loaded();
    if (FStreamedActive) {
        // SetActive only records the wish while the component is loading; it is carried out here,
        // once loading is over. The flag is cleared first so that a failed open is not left
        // pending.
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

// Only a real change of state clears FModified and tells the links; setting the same state again
// keeps pending modifications marked.
void TDataSet::SetState(TDataSetState Value) {
    if (FState == Value) return;
    FState = Value;
    FModified = false;
    DataEvent(deUpdateState, 0);
}

// Switches the state silently: no event goes out and FModified stays, because only the buffer that
// fields read is meant to change. The caller hands the returned state to RestoreState, which also
// drops the temporary buffer and row.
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
    // A dataset that is still opening counts as inactive here, so closing it at that point does
    // nothing.
    if (Value == GetActive()) return;
    if (Value) {
        DoBeforeOpen();
        try {
            OpenCursor(false);
        } catch (...) {
            // The links were never told of dsOpening, so the state goes back without an event. An
            // error while cleaning up is swallowed so that the caller gets the one that stopped
            // the open.
            FState = dsInactive;
            try {
                CloseCursor();
            } catch (...) {
            }
            throw;
        }
        // The window is already filled here, so links that react to the new state find records to
        // show.
        SetState(dsBrowse);
        DoAfterOpen();
        if (!IsEmpty()) DoAfterScroll();
    } else {
        if (!GetComponentState().Contains(csDestroying)) DoBeforeClose();
        // The links hear of the close while the buffers still exist; CloseCursor frees them only
        // afterwards.
        SetState(dsInactive);
        CloseCursor();
        if (!GetComponentState().Contains(csDestroying)) DoAfterClose();
    }
}

void TDataSet::OpenCursor(Boolean /*InfoQuery*/) {
    FState = dsOpening;
    FInternalOpenComplete = false;
    InternalOpen();
    // UpdateBufferCount does nothing until this flag is set or the cursor reports itself open, so
    // it must come before the window is sized.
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
    // Eof at open means an empty dataset. With a single record it stays false until a move tries
    // to go past that record.
    FEOF = FRecordCount == 0;
}

void TDataSet::CloseCursor() {
    FreeAllBuffers();
    // The second test catches a cursor that InternalOpen had opened before it failed, when the
    // flag was never set.
    if (FInternalOpenComplete || IsCursorOpen()) InternalClose();
    FInternalOpenComplete = false;
    FFilterExpr.reset();
    // A closed dataset stands at both ends, so a loop that runs until Eof stops at once.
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

TRecordBuffer TDataSet::GetActiveRecBuf() const {
    // Browsing an empty dataset yields null because the slot holds no record, while edit and
    // insert use the active slot even when FRecordCount is 0. Calculating and filtering read the
    // temporary buffer instead of the window.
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

// Follows the same choice of state as GetActiveRecBuf, so a field's calculated value and its
// stored data come from the same record.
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
    // The window serves the most demanding link: links asking for 1, 5 and 12 records give 12, and
    // with no links it still holds one.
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
            // With 10 records, the current one at 7 and a new size of 5, shift is 7 - 5 + 1 = 3.
            // The first three slots go to the back, the current record becomes index 4, and the
            // cut below leaves old records 3 to 7.
            shift = FActiveRecord - Value + 1;
            std::rotate(FSlots.begin(), FSlots.begin() + shift, FSlots.begin() + FRecordCount);
            FActiveRecord -= shift;
            FRecordCount -= shift;
            // If the record the cursor stood on was dropped, -1 makes the next SetCurrentRecord
            // position the cursor again.
            if (FCurrentRecord >= 0) FCurrentRecord = FCurrentRecord >= shift ? FCurrentRecord - shift : -1;
        }
        if (FRecordCount > Value) FRecordCount = Value;
        if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
    }
    // One slot more than the window holds, so that there is always a spare to read the next record
    // into.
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
    // This is skipped during opening, when the dataset is not yet active and OpenCursor fills the
    // window itself.
    if (GetActive() && FRecordCount > 0 && FRecordCount < FBufferCount) {
        // Fill the larger window: records after the last, then before the first.
        GetNextRecords();
        Integer before = FRecordCount;
        while (FRecordCount < FBufferCount && GetPriorRecord()) ++FActiveRecord;
        // The shift is negative, since records came in at the front: growing from 3 to 5 that way
        // gives -2, and each link's first record moves up by 2.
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

// Only the counters are reset; the slots stay allocated for reuse. Both end flags become false, so
// callers set the right ones after they have filled the window.
void TDataSet::ClearBuffers() {
    FRecordCount = 0;
    FActiveRecord = 0;
    FCurrentRecord = -1;
    FBOF = FEOF = false;
}

// FCurrentRecord is the slot whose record the descendant's cursor stands on, or -1 when that is
// unknown. It is updated last, so a positioning call that throws does not leave it claiming the
// new place.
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

// Takes the slot at From to To and moves those between by one: 0 to 3 turns A B C D into B C D A.
// Whole slots move, so buffers keep their calculated rows and no record data is copied.
void TDataSet::MoveSlot(Integer From, Integer To) {
    if (From == To) return;
    // Next to each other (a window of one record and its spare): a swap.
    if (From - To == 1 || To - From == 1) {
        std::swap(FSlots[From], FSlots[To]);
        return;
    }
    if (From < To)
        std::rotate(FSlots.begin() + From, FSlots.begin() + From + 1, FSlots.begin() + To + 1);
    else
        std::rotate(FSlots.begin() + To, FSlots.begin() + From, FSlots.begin() + From + 1);
}

// Reads into the spare slot at index FRecordCount, so a failed read leaves the window intact. In a
// full window of three, A B C with D read into the spare becomes B C D and A is the new spare.
// FActiveRecord is left to the caller.
Boolean TDataSet::GetNextRecord() {
    if (FRecordCount > 0) SetCurrentRecord(FRecordCount - 1);
    Integer spare = FRecordCount;
    TGetResult r = GetRecord(FSlots[spare].Buffer, gmNext, true);
    if (r != grOK) {
        // The failed read may have moved the cursor off the last record, so its position is no
        // longer assumed.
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

// The record read goes to the front: a full A B C with Z in the spare becomes Z A B, and C is the
// new spare. FActiveRecord is not adjusted, so a caller that wants to stay on its record must add
// one.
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

// Stops when the window is full, so it never pushes a record out.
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

// Inserting into an empty dataset may leave FRecordCount at 0, yet there is a record to work on,
// so the edit states do not count as empty.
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
        // The old window is already gone, so the links are told even on failure and show whatever
        // was fetched. AfterScroll does not fire.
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
        // Records were added backwards from the end, so the last one has the highest index; the
        // lower limit covers an empty dataset.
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

// Answers a signed count. In a full window of three at index 1 with two records beyond, MoveBy(4)
// steps once inside, fetches twice and then fails: it answers 3, sets Eof, and links hear a scroll
// of 2.
Integer TDataSet::MoveBy(Integer Distance) {
    CheckBrowseMode();
    Integer result = 0;
    DoBeforeScroll();
    if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
        FBOF = FEOF = false;
        Integer oldCount = FRecordCount;
        Integer scroll = 0;
        // A window that gained records cannot be described as a scroll, so the links get a full
        // change instead. This also runs when a fetch throws, to keep them in step with the moves
        // already made.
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
                    // Only a fetch into a full window shifts the records; one that filled a free
                    // slot raised the count instead.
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

// Rebuilds the window around the place where the descendant's cursor stands, so callers position
// it first. Without rmExact, a vanished current record is replaced by the next one, or else by the
// one before; if there is none, the dataset becomes empty.
void TDataSet::Resync(TResyncMode Mode) {
    CheckActive();
    Integer spare = FRecordCount;
    if (static_cast<Integer>(FSlots.size()) <= spare) return;
    TRecordBuffer buf = FSlots[spare].Buffer;
    // A window of one record that is already the current one (just posted)
    // stays where it is: reading it again into the spare would give the
    // same record.
    const Boolean inPlace = !Mode.Contains(rmExact) && FBufferCount == 1 && FRecordCount == 1 &&
                            FActiveRecord == 0 && ActiveRecordIsCurrent();
    if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(buf, gmCurrent, true) != grOK) DatabaseError(SRecordNotFound);
    } else if (!inPlace && GetRecord(buf, gmCurrent, false) != grOK && GetRecord(buf, gmNext, false) != grOK &&
               GetRecord(buf, gmPrior, false) != grOK) {
        ClearBuffers();
        FBOF = FEOF = true;
        DataEvent(deDataSetChange, 0);
        return;
    }
    // How many records should precede the current one, taken before FActiveRecord is reset: its
    // old index keeps it on the same row, while rmCenter in a window of 9 asks for 4.
    Integer count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    if (!inPlace) MoveSlot(spare, 0);
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = FEOF = false;
    GetCalcFields(0);
    while (FActiveRecord < count && GetPriorRecord()) ++FActiveRecord;
    // If the records run out here, the loop below tops up from the front. In a window of 5 with
    // the current record at 2 and nothing after it, two more earlier records come in and it ends
    // at 4.
    GetNextRecords();
    while (FRecordCount < FBufferCount && GetPriorRecord()) ++FActiveRecord;
    DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    DoBeforeRefresh();
    // Resync reads from the cursor, so it must stand on the current record before the descendant
    // refreshes.
    UpdateCursorPos();
    InternalRefresh();
    Resync({});
    DoAfterRefresh();
}

} // namespace velmora
