// TDataSet: a cursor over records with a window of record buffers that every
// data link of the dataset shares, the state machine of browsing, editing and
// inserting, and the protocol a descendant implements to supply the records.
//
// The buffer window. The dataset holds BufferCount record buffers (the
// largest BufferCount asked by any of its data links, at least one) plus one
// spare. RecordCount() of them hold records, in cursor order; ActiveRecord
// is the index of the current one. Moving keeps the window: a move inside it
// only changes ActiveRecord, a move past an end fetches the next records and
// shifts the buffers, which links hear as DataSetScrolled(distance). A link
// sees a slice of the window starting at its own first record, so setting a
// link's ActiveRecord changes the buffer every field reads.
//
// The descendant protocol. A descendant lays out its own record buffers and
// keeps a cursor over its storage:
//   AllocRecordBuffer / FreeRecordBuffer     a buffer of its layout
//   GetRecord(Buffer, gmNext|gmPrior|gmCurrent, DoCheck)
//                                             moves the cursor (or not) and
//                                             fills Buffer; grBOF/grEOF at the
//                                             ends; it skips records a filter
//                                             rejects (FilterAccepts)
//   InternalOpen / InternalClose / IsCursorOpen, InternalInitFieldDefs
//   InternalFirst / InternalLast              cursor to the crack before the
//                                             first / after the last record
//   InternalInitRecord(Buffer)                an empty new record
//   InternalEdit / InternalInsert / InternalPost / InternalCancel /
//   InternalDelete / InternalRefresh / InternalAddRecord
//   GetBookmarkData / SetBookmarkData / GetBookmarkFlag / SetBookmarkFlag
//   InternalGotoBookmark / InternalSetToRecord(Buffer)
//   GetFieldData / SetFieldData               native values (see field.h)
//   GetRecordCount / GetRecNo / SetRecNo / IsSequenced
//   GetActiveRecBuf                           the buffer fields read in the
//                                             key-editing and old/current
//                                             value states
// Calculated and lookup fields are kept by the dataset itself, one row of
// values per buffer, so descendants only store data fields.
#pragma once

#include "platform/classes/component.h"
#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TDataSet;
class TDataSource;
class TDataLink;
class TFilterExpression;
class TStream;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, Boolean& Accept)>;

// The fields of a dataset in display order.
class TFields : public TObject {
    VELMORA_CLASS(TFields, TObject)
public:
    explicit TFields(TDataSet* ADataSet);
    ~TFields() override;
    TDataSet* GetDataSet() const { return FDataSet; }
    Integer GetCount() const { return static_cast<Integer>(FList.size()); }
    // Raises EDatabaseError (SFieldIndexError) outside 0..Count-1.
    TField* GetFields(Integer Index) const;
    TField* operator[](Integer Index) const { return GetFields(Index); }
    Integer IndexOf(const TField* Field) const;
    TField* FindField(const String& FieldName) const;
    // Raises EDatabaseError "Field 'X' not found".
    TField* FieldByName(const String& FieldName) const;
    TField* FieldByNumber(Integer FieldNo) const;
    void Add(TField* Field);
    void Remove(TField* Field);
    // Forgets every field; fields the dataset owns are freed.
    void Clear();
    std::vector<String> GetFieldNames() const;
    std::vector<TField*>::const_iterator begin() const { return FList.begin(); }
    std::vector<TField*>::const_iterator end() const { return FList.end(); }

private:
    friend class TField;
    friend class TDataSet;
    void SetFieldIndex(TField* Field, Integer Value);
    TDataSet* FDataSet;
    std::vector<TField*> FList;
};

class TDataSet : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDataSet, TComponent)
public:
    explicit TDataSet(TComponent* AOwner);
    ~TDataSet() override;

    // ---- opening and state
    Boolean GetActive() const { return FState != dsInactive && FState != dsOpening; }
    void SetActive(Boolean Value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState GetState() const { return FState; }
    void CheckActive() const;
    void CheckInactive() const;

    // ---- moving
    void First();
    void Last();
    void Next() { MoveBy(1); }
    void Prior() { MoveBy(-1); }
    // Moves by Distance records and answers how far it got; stops at an end
    // and sets Eof or Bof.
    Integer MoveBy(Integer Distance);
    Boolean GetBof() const { return FBOF; }
    Boolean GetEof() const { return FEOF; }
    Boolean Bof() const { return FBOF; }
    Boolean Eof() const { return FEOF; }
    // Records in the dataset; -1 when the dataset cannot tell.
    virtual Integer GetRecordCount() const { return -1; }
    // Number of the current record from 1; -1 when unknown.
    virtual Integer GetRecNo() const { return -1; }
    virtual void SetRecNo(Integer Value);
    // Whether RecNo and RecordCount tell positions exactly.
    virtual Boolean IsSequenced() const { return false; }
    Boolean IsEmpty() const;
    // Fetches the records of the window again, keeping the current record;
    // rmExact raises when it is gone, rmCenter puts it mid-window.
    virtual void Resync(TResyncMode Mode);
    void Refresh();
    // The descendant's cursor may stand elsewhere than on the current
    // record; UpdateCursorPos puts it back.
    void CursorPosChanged() { FCurrentRecord = -1; }
    void UpdateCursorPos();

    // ---- editing
    void Edit();
    void Insert();
    void Append();
    virtual void Post();
    virtual void Cancel();
    void Delete();
    void InsertRecord(std::initializer_list<Variant> Values);
    void AppendRecord(std::initializer_list<Variant> Values);
    // Assigns Values to the fields in order; Unassigned leaves a field alone.
    void SetFields(std::initializer_list<Variant> Values);
    // Leaves edit or insert: posts when modified, else cancels.
    void CheckBrowseMode();
    // Asks the data links to write their pending edits into the fields.
    void UpdateRecord();
    Boolean GetModified() const { return FModified; }
    virtual Boolean GetCanModify() const { return !FReadOnlyDataSet; }
    void ClearFields();

    // ---- controls
    void DisableControls();
    void EnableControls();
    Boolean ControlsDisabled() const { return FDisableCount > 0; }

    // ---- bookmarks
    // The current record's bookmark (the Bookmark property); empty when none.
    TBookmark GetBookmark() const;
    void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
    void GotoBookmark(const TBookmark& Bookmark);
    void FreeBookmark(TBookmark& Bookmark) const { Bookmark.clear(); }
    virtual Boolean BookmarkValid(const TBookmark& Bookmark) const;
    // -1, 0, 1; 2 when either cannot be compared.
    virtual Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;

    // ---- fields
    TFields* GetFields() const { return FFields.get(); }
    Integer GetFieldCount() const { return FFields->GetCount(); }
    TField* FieldByName(const String& FieldName) const { return FFields->FieldByName(FieldName); }
    TField* FindField(const String& FieldName) const { return FFields->FindField(FieldName); }
    TField* FieldByNumber(Integer FieldNo) const { return FFields->FieldByNumber(FieldNo); }
    // The fields named "A;B;C", in that order; raises for an unknown name.
    std::vector<TField*> GetFieldList(const String& FieldNames) const;
    std::vector<String> GetFieldNames() const { return FFields->GetFieldNames(); }
    // Whether Field is one of the active index's fields.
    virtual Boolean IsIndexField(const TField* /*Field*/) const { return false; }
    TFieldDefs* GetFieldDefs() const { return FFieldDefs.get(); }
    void SetFieldDefs(TFieldDefs* Value);
    // Whether the fields were made from the definitions at open.
    Boolean GetDefaultFields() const { return FDefaultFields; }
    Variant GetFieldValues(const String& FieldNames) const;
    void SetFieldValues(const String& FieldNames, const Variant& Value);

    // ---- searching
    // Moves to the first record whose fields match; several fields take an
    // array of values. Answers whether one was found (else no move).
    virtual Boolean Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
    // The result fields of the first matching record without moving; Null
    // when none.
    virtual Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

    // ---- filters
    const String& GetFilter() const { return FFilterText; }
    // Raises EDatabaseError for a malformed expression once it applies.
    virtual void SetFilter(const String& Value);
    Boolean GetFiltered() const { return FFiltered; }
    virtual void SetFiltered(Boolean Value);
    TFilterOptions GetFilterOptions() const { return FFilterOptions; }
    virtual void SetFilterOptions(TFilterOptions Value);
    const TFilterRecordEvent& GetOnFilterRecord() const { return OnFilterRecord; }
    virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);

    // ---- calculated fields
    Boolean GetAutoCalcFields() const { return FAutoCalcFields; }
    void SetAutoCalcFields(Boolean Value) { FAutoCalcFields = Value; }

    // ---- blobs
    // A stream over the field's value in the active record; writing modes
    // store the bytes back when the stream is freed.
    virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);

    // ---- nested datasets and masters
    TDataSetField* GetDataSetField() const { return FDataSetField; }
    virtual void SetDataSetField(TDataSetField* Value);
    virtual TDataSource* GetDataSource() const { return nullptr; }
    Boolean IsLinkedTo(TDataSource* DataSource) const;

    // ---- the window, as data links see it
    Integer GetBufferCount() const { return FBufferCount; }
    // Records held in the window (not the dataset's RecordCount).
    Integer GetBufferedRecordCount() const { return FRecordCount; }
    Integer GetActiveRecord() const { return FActiveRecord; }
    // The data sources linked to this dataset.
    const std::vector<TDataSource*>& GetDataSources() const { return FDataSources; }

    // Fields call these to read and write the value of the record their
    // dataset's state selects.
    Boolean ReadFieldData(const TField* Field, void* Buffer) const;
    void WriteFieldData(TField* Field, const void* Buffer);

    // ---- events
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields, OnNewRecord;
    TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;
    TFilterRecordEvent OnFilterRecord;

    void Loaded() override;

protected:
    // ---- the descendant protocol
    virtual TRecordBuffer AllocRecordBuffer() = 0;
    virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
    virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, Boolean DoCheck) = 0;
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual Boolean IsCursorOpen() const = 0;
    virtual void InternalInitFieldDefs() {}
    virtual void InternalFirst() = 0;
    virtual void InternalLast() = 0;
    virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
    virtual void InternalEdit() {}
    virtual void InternalInsert() {}
    virtual void InternalPost() {}
    virtual void InternalCancel() {}
    virtual void InternalDelete() {}
    virtual void InternalRefresh() {}
    virtual void InternalAddRecord(TRecordBuffer Buffer, Boolean Append);
    virtual void InternalGotoBookmark(const TBookmark& Bookmark);
    virtual void InternalSetToRecord(TRecordBuffer Buffer);
    virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const;
    virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data);
    virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const;
    virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value);
    virtual Boolean GetFieldData(const TField* Field, void* Buffer) const = 0;
    virtual void SetFieldData(TField* Field, const void* Buffer) = 0;
    virtual TRecordBuffer GetActiveRecBuf() const;
    // Whether the active buffer already holds the current record just as
    // GetRecord(gmCurrent) would read and accept it now: a descendant that
    // has just written that record can tell, and Resync then leaves a window
    // of that one record as it is rather than reading it again.
    virtual Boolean ActiveRecordIsCurrent() { return false; }
    virtual void InternalHandleException() {}

    // ---- steps descendants may extend
    virtual void DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
    virtual void DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
    virtual void DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
    virtual void DoAfterClose() { if (AfterClose) AfterClose(this); }
    virtual void DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
    virtual void DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
    virtual void DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
    virtual void DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
    virtual void DoBeforePost() { if (BeforePost) BeforePost(this); }
    virtual void DoAfterPost() { if (AfterPost) AfterPost(this); }
    virtual void DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
    virtual void DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
    virtual void DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
    virtual void DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
    virtual void DoBeforeScroll() { if (BeforeScroll) BeforeScroll(this); }
    virtual void DoAfterScroll() { if (AfterScroll) AfterScroll(this); }
    virtual void DoBeforeRefresh() { if (BeforeRefresh) BeforeRefresh(this); }
    virtual void DoAfterRefresh() { if (AfterRefresh) AfterRefresh(this); }
    virtual void DoOnCalcFields() { if (OnCalcFields) OnCalcFields(this); }
    virtual void DoOnNewRecord() { if (OnNewRecord) OnNewRecord(this); }

    virtual void OpenCursor(Boolean InfoQuery);
    virtual void CloseCursor();
    virtual void DataEvent(TDataEvent Event, NativeInt Info);
    void SetState(TDataSetState Value);
    TDataSetState SetTempState(TDataSetState Value);
    void RestoreState(TDataSetState Value);
    void SetModified(Boolean Value) { FModified = Value; }
    void SetReadOnlyDataSet(Boolean Value) { FReadOnlyDataSet = Value; }
    void CheckCanModify() const;
    void CheckRequiredFields();
    // Runs Operation, offering an EDatabaseError to ErrorEvent (retry, abort
    // or fail).
    void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent);

    // Fields made from the definitions (owned by the dataset) and their
    // binding to positions and calculated slots.
    void CreateFields();
    void DestroyFields();
    // Set at open when the dataset makes its own fields: they go at close,
    // so the next open follows the columns as they are then.
    void SetDefaultFields(Boolean Value) { FDefaultFields = Value; }
    virtual void BindFields(Boolean Binding);
    void InitFieldDefsFromFields();
    // Fields made at open that are still just what their definitions made
    // (no setting, event, name or outside reference the program gave them)
    // can be kept while the dataset is closed and taken again by the next
    // open over the same definitions instead of being freed and made anew.
    // Kept fields are not in Fields; they go when the dataset does.
    Boolean CanKeepDefaultFields() const;
    void KeepDefaultFields();
    // Puts the kept fields back in Fields when they are what CreateFields
    // would make from the definitions now; otherwise frees them. Answers
    // whether they came back.
    Boolean TakeKeptFields();
    void FreeKeptFields();

    // Whether the record in Buffer passes Filter and OnFilterRecord.
    Boolean FilterAccepts(TRecordBuffer Buffer);
    Boolean HasFilter() const;
    // Called when the filter text, options or event changed on an open,
    // filtered dataset; the default fetches the window again from the start.
    virtual void FilterChanged();
    const TFilterExpression* GetFilterExpression() const { return FFilterExpr.get(); }
    // Whether the record in Buffer has these values in these fields; reads
    // the record in the filter state.
    Boolean RecordMatches(TRecordBuffer Buffer, const std::vector<TField*>& Fields, const Variant& KeyValues,
                          TLocateOptions Options);
    static Boolean ValueMatches(TField* Field, const Variant& Value, const Variant& Key, TLocateOptions Options);
    // Finds the record by scanning the descendant's records from the first;
    // leaves the cursor on it and answers true, or answers false with the
    // cursor moved elsewhere. Descendants with indexes override it.
    virtual Boolean LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                 Boolean SyncCursor);
    // Reads fields of the record held in Buffer.
    Variant ReadFieldsOf(TRecordBuffer Buffer, const std::vector<TField*>& Fields);

    // ---- the window
    TRecordBuffer ActiveBuffer() const {
        return FActiveRecord >= 0 && FActiveRecord < static_cast<Integer>(FSlots.size()) ? FSlots[FActiveRecord].Buffer
                                                                                        : nullptr;
    }
    TRecordBuffer GetBuffer(Integer Index) const { return FSlots[Index].Buffer; }
    // The spare buffer used while searching (not part of the window).
    TRecordBuffer TempBuffer() const { return FTempSlot.Buffer; }
    Integer GetCurrentRecordIndex() const { return FCurrentRecord; }
    void SetCurrentRecord(Integer Index);
    virtual void SetBufferCount(Integer Value);
    void UpdateBufferCount();
    void ClearBuffers();
    Boolean GetNextRecord();
    Boolean GetPriorRecord();
    virtual Integer GetNextRecords();
    Integer GetPriorRecords(Integer Limit);
    void InitRecord(TRecordBuffer Buffer);
    // Computes calculated and lookup fields of the buffer at Index.
    void GetCalcFields(Integer Index);
    void CalculateFields();
    void ClearCalcFields(std::vector<Variant>& Row) const;
    Integer CalcFieldCount() const { return FCalcFieldCount; }
    // The row of calculated values fields read in the current state.
    std::vector<Variant>* ActiveCalcRow() const;

private:
    friend class TDataSource;
    friend class TDataLink;
    friend class TField;
    friend class TFields;

    struct TSlot {
        TRecordBuffer Buffer = nullptr;
        std::vector<Variant> Calc;
    };
    // Runs Body with the record in Buffer current in the filter state, its
    // calculated fields worked out; the state is back as it was afterwards,
    // also when Body throws.
    template <class TBody> void InFilterRecord(TRecordBuffer Buffer, TBody&& Body);

    void AddDataSource(TDataSource* DataSource);
    void RemoveDataSource(TDataSource* DataSource);
    void SetActiveRecordIndex(Integer Value) { FActiveRecord = Value; }
    void AllocSlot(TSlot& Slot);
    void FreeSlot(TSlot& Slot);
    void FreeAllBuffers();
    void MoveSlot(Integer From, Integer To);
    void BeginInsertAppend();
    void EndInsertAppend();
    void NotifyLinksBufferShift(Integer Shift);
    // DataEvent's part for the data sources (or, while controls are
    // disabled, what EnableControls will tell them).
    void NotifyDataSources(TDataEvent Event, NativeInt Info);
    void ApplyFilterText();
    void CalculateLookupField(TField* Field);
    void ForgetKeptField(TField* Field);

    TDataSetState FState = dsInactive;
    Boolean FBOF = true;
    Boolean FEOF = true;
    Boolean FModified = false;
    Boolean FReadOnlyDataSet = false;
    Boolean FStreamedActive = false;
    Boolean FDefaultFields = false;
    Boolean FAutoCalcFields = true;
    Boolean FInternalOpenComplete = false;
    Integer FDisableCount = 0;
    TDataSetState FDisableState = dsInactive;
    TDataEvent FEnableEvent = deDataSetChange;

    std::unique_ptr<TFields> FFields;
    std::vector<TField*> FKeptFields;
    std::unique_ptr<TFieldDefs> FFieldDefs;
    std::vector<TDataSource*> FDataSources;

    std::vector<TSlot> FSlots;  // BufferCount + 1 once open
    TSlot FTempSlot;
    Integer FBufferCount = 0;
    Integer FRecordCount = 0;
    Integer FActiveRecord = 0;
    Integer FCurrentRecord = -1;
    // The buffer and calculated row fields read while calculating or filtering.
    TRecordBuffer FTempBuffer = nullptr;
    std::vector<Variant>* FTempCalcRow = nullptr;
    std::vector<Variant> FFilterCalcRow;
    Integer FCalcFieldCount = 0;
    Boolean FHasLookupFields = false;

    String FFilterText;
    Boolean FFiltered = false;
    TFilterOptions FFilterOptions;
    std::unique_ptr<TFilterExpression> FFilterExpr;
    TDataSetField* FDataSetField = nullptr;
};

// The state groups the platform tests against.
inline bool IsEditState(TDataSetState S) { return S == dsEdit || S == dsInsert; }

} // namespace velmora
