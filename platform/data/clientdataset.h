// The client dataset: records held in memory in compact rows (see
// recordstore.h), ordered by indexes that are kept sorted as records change,
// searched by key, restricted by ranges and master records, saved to and
// loaded from an XML data packet (format in clientdataset_xml.cpp).
//
// Positions: the cursor stands at a position in the current order; a
// bookmark is the record's id, so it survives inserts and deletes of other
// records, and RecNo is the position within the range.
#pragma once

#include "platform/data/dataset.h"
#include "platform/data/params.h"
#include "platform/data/recordstore.h"

#include <memory>
#include <vector>

namespace velmora {

class TDataSource;
class TMasterDataLink;
class TDataSetProvider;
class TStream;

class TCustomClientDataSet : public TDataSet {
    VELMORA_CLASS_PUBLISHED(TCustomClientDataSet, TDataSet)
public:
    explicit TCustomClientDataSet(TComponent* AOwner);
    ~TCustomClientDataSet() override;

    // Makes an empty dataset from FieldDefs (or from the persistent fields
    // when there are no definitions) and opens it.
    void CreateDataSet();
    // Drops every record (the dataset stays open).
    void EmptyDataSet();

    // ---- indexes
    TIndexDefs* GetIndexDefs() const { return FIndexDefs.get(); }
    void SetIndexDefs(TIndexDefs* Value);
    const String& GetIndexName() const { return FIndexName; }
    void SetIndexName(const String& Value);
    const String& GetIndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const String& Value);
    void AddIndex(const String& Name, const String& Fields, TIndexOptions Options,
                  const String& DescFields = String(), const String& CaseInsFields = String(),
                  Integer GroupingLevel = 0);
    void DeleteIndex(const String& Name);
    // The fields of the current order, in order.
    Integer GetIndexFieldCount() const;
    TField* GetIndexField(Integer Index) const;
    Boolean IsIndexField(const TField* Field) const override;

    // ---- keys and ranges
    void SetKey();
    void EditKey();
    Boolean GotoKey();
    void GotoNearest();
    Boolean FindKey(std::initializer_list<Variant> KeyValues);
    void FindNearest(std::initializer_list<Variant> KeyValues);
    void SetRangeStart();
    void SetRangeEnd();
    void EditRangeStart();
    void EditRangeEnd();
    void ApplyRange();
    void CancelRange();
    void SetRange(std::initializer_list<Variant> StartValues, std::initializer_list<Variant> EndValues);
    // The key buffer being edited excludes the key itself (GotoNearest and
    // range ends).
    Boolean GetKeyExclusive() const;
    void SetKeyExclusive(Boolean Value);
    // Leading index fields a key compares; 0 means all that have a value.
    Integer GetKeyFieldCount() const;
    void SetKeyFieldCount(Integer Value);
    Boolean GetRanged() const { return FRangeActive; }

    // ---- masters and nested datasets
    TDataSource* GetMasterSource() const;
    void SetMasterSource(TDataSource* Value);
    const String& GetMasterFields() const;
    void SetMasterFields(const String& Value);
    TDataSource* GetDataSource() const override { return GetMasterSource(); }
    void SetDataSetField(TDataSetField* Value) override;

    // ---- data packets
    void SaveToFile(const String& FileName);
    void LoadFromFile(const String& FileName);
    void SaveToStream(TStream* Stream);
    void LoadFromStream(TStream* Stream);
    // Opens on a copy of Source's definitions and records, as loading
    // Source's packet would, without writing and reading one; the two are
    // independent afterwards.
    void LoadFromDataSet(TCustomClientDataSet* Source);
    // The dataset as an XML data packet, and back.
    std::string SaveToString();
    void LoadFromString(const std::string& Packet, const String& SourceName = u"(data)");
    const String& GetFileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }

    // ---- providers and commands
    // Values for the command's parameters.
    TParams* GetParams() const { return FParams.get(); }
    void SetParams(TParams* Value);
    const String& GetCommandText() const { return FCommandText; }
    void SetCommandText(const String& Value);
    const String& GetProviderName() const { return FProviderName; }
    void SetProviderName(const String& Value);
    TDataSetProvider* GetProvider() const;
    void SetProvider(TDataSetProvider* Value);
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);

    // ---- the cursor
    Integer GetRecordCount() const override;
    Integer GetRecNo() const override;
    void SetRecNo(Integer Value) override;
    Boolean IsSequenced() const override;
    Boolean BookmarkValid(const TBookmark& Bookmark) const override;
    Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;
    Boolean GetCanModify() const override { return !FReadOnly && TDataSet::GetCanModify(); }
    void Post() override;
    void Cancel() override;

    // Bytes the records take (rows, texts, indexes), for sizing.
    size_t GetMemoryUsed() const;

    void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
    TRecordBuffer AllocRecordBuffer() override;
    void FreeRecordBuffer(TRecordBuffer& Buffer) override;
    TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, Boolean DoCheck) override;
    void InternalOpen() override;
    void InternalClose() override;
    // A dataset with a file saves it here, while it is still whole: a save
    // that fails raises and the dataset stays open with its records.
    void DoBeforeClose() override;
    Boolean IsCursorOpen() const override { return FCursorOpen; }
    void InternalInitFieldDefs() override;
    void InternalFirst() override;
    void InternalLast() override;
    void InternalInitRecord(TRecordBuffer Buffer) override;
    void InternalEdit() override;
    void InternalInsert() override;
    void InternalPost() override;
    void InternalCancel() override;
    void InternalDelete() override;
    void DoBeforeDelete() override;
    void InternalRefresh() override;
    void InternalGotoBookmark(const TBookmark& Bookmark) override;
    void InternalSetToRecord(TRecordBuffer Buffer) override;
    void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override;
    void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
    TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
    void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
    Boolean GetFieldData(const TField* Field, void* Buffer) const override;
    void SetFieldData(TField* Field, const void* Buffer) override;
    TRecordBuffer GetActiveRecBuf() const override;
    Boolean LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                         Boolean SyncCursor) override;
    void FilterChanged() override;
    void DoOnNewRecord() override;

    // Reads the records of the provider's dataset into the store.
    virtual void FetchFromProvider();

private:
    friend class TClientDataPacket;
    struct TBuf;
    struct TIndex;
    enum TKeyIndex { kiLookup, kiRangeStart, kiRangeEnd, kiCount };

    // Record ids in the natural order (all records, whatever the range).
    std::vector<TRecId> NaturalOrder() const;
    TBuf* Buf(TRecordBuffer B) const { return reinterpret_cast<TBuf*>(B); }
    void DefineStore();
    void OpenStore();
    void WritePacketFile(const String& FileName);
    // Writes the dataset's file for its close; a failure counts only when
    // the file does not already hold these records (an unchanged dataset in
    // a folder it cannot write has nothing to lose).
    void SaveForClose();
    // Opens on Packet as if read from FileName ('' for none); the dataset's
    // own file name is back as it was afterwards, whether the open succeeds.
    void OpenPacket(std::string Packet, const String& FileName);
    TIndex* CurrentIndex() const { return FCurrent; }
    void BuildIndex(TIndex& Ix);
    // A record as Ix holds it; a search key's summary for Ix's first column.
    TIndexEntry EntryFor(const TIndex& Ix, TRecId Id) const;
    TIndexEntry KeyEntry(const TIndex& Ix, const TRowValues& Key) const;
    Boolean Less(const TIndex& Ix, const TIndexEntry& A, const TIndexEntry& B) const;
    // Less when the first column's summaries (whose answer is First) do not
    // decide alone.
    Boolean LessByRecords(const TIndex& Ix, const TIndexEntry& A, const TIndexEntry& B, Integer First) const;
    // Records equal in every column go in the natural order.
    Boolean TieLess(const TIndexEntry& A, const TIndexEntry& B) const {
        return FSeqFollowsIds ? A.Id < B.Id : FSeq[A.Id] < FSeq[B.Id];
    }
    // A record against the first Fields columns of a key (KeySum: its KeyEntry).
    Integer CompareKey(const TIndex& Ix, const TIndexEntry& A, const TRowValues& Key, const TIndexEntry& KeySum,
                       Integer Fields) const;
    // The first position of Ix whose record is not before the key (After:
    // whose record is after it).
    Integer KeyBound(const TIndex& Ix, const TRowValues& Key, Integer Fields, Boolean After) const;
    Integer PositionOf(TRecId Id) const;
    Integer PositionIn(const TIndex& Ix, TRecId Id) const;
    struct TProbe;
    // Ix's order is that of the live ids (see FSeqFollowsIds): a record's
    // place in it is the number of live ids below its own.
    Boolean ById(const TIndex& Ix) const;
    // While the natural order is the order of the ids and another order is
    // current, nothing reads it (a record's place in it is its rank among
    // the ids): inserts and deletes leave it, and it is built again when it
    // is next read. SkipsNatural answers whether Ix is left so (marking it);
    // Freshen builds a natural order left so.
    Boolean SkipsNatural(TIndex& Ix);
    void Freshen(TIndex& Ix);
    // Where P's record stands in P's index, in steps (see IndexInsert);
    // -1 when it is not there.
    void StartFind(TProbe& P) const;
    Boolean StepFind(TProbe& P) const;
    Integer FinishFind(const TProbe& P) const;
    // Steps the searches of N probes side by side down to their leaves:
    // where each record goes (Inserting) or where it is (or, for a probe
    // whose place is known, the way down to it).
    void StepAll(TProbe* Probes, size_t N, Boolean Inserting) const;
    // Starts reading the first key value of record Id for each of the
    // probes that search by key.
    void PrefetchKeys(TRecId Id, const TProbe* Probes, size_t N) const;
    // Into and out of every index; both answer the place in the current one.
    Integer IndexInsert(TRecId Id);
    Integer IndexRemove(TRecId Id);
    // Starts reading what IndexRemove(Id) and the store's delete read first.
    void PrefetchRemove(TRecId Id) const;
    void CheckUnique(TRecId Id, const TRowValues* Values);
    TIndex* FindIndexByName(const String& Name);
    TIndex* MakeIndex(const String& Name, const String& Fields, TIndexOptions Options, const String& DescFields,
                      const String& CaseInsFields);
    void SelectIndex(TIndex* Ix);
    void UpdateRange();
    Integer LowerBound(const TRowValues& Key, Integer Fields, Boolean After) const;
    Integer KeyFieldsSet(const TRowValues& Key) const;
    void PrepareKey(TKeyIndex Which, Boolean Clear);
    void AssignKeyValues(std::initializer_list<Variant> Values);
    // SetKey with these values; a value that does not fit cancels the key
    // state again before the error goes on.
    void SetKeyValues(std::initializer_list<Variant> KeyValues);
    Int64 NaturalSeqBefore(TRecId Next);
    // No record has a place in the natural order yet.
    void ForgetNaturalOrder();
    void MasterChanged(TObject* Sender);
    void MasterDisabled(TObject* Sender);
    void LoadNested();
    void StoreNested();
    void NestedParentChanged();
    void NextAutoInc(TRowValues& V);
    Boolean ScanLocate(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options);

    TRecordStore FStore;
    std::vector<Int64> FSeq;          // natural order key per record id
    // While every record was added after all the others (no insert inside
    // the natural order), ids are in the natural order too, and an index's
    // ties go by the id its entries hold instead of reading FSeq.
    Boolean FSeqFollowsIds = true;
    Int64 FNextSeq = 0;
    std::vector<std::unique_ptr<TIndex>> FIndexes; // [0] is the natural order
    TIndex* FCurrent = nullptr;
    std::unique_ptr<TIndexDefs> FIndexDefs;
    String FIndexName;
    String FIndexFieldNames;
    Integer FCursor = -1;             // position in the current order
    Integer FLo = 0, FHi = 0;         // the range: positions [FLo, FHi)
    Boolean FCursorOpen = false;
    Boolean FSavedForClose = false; // the close's save already happened
    Boolean FReadOnly = false;
    Boolean FCreating = false;

    // Key buffers of SetKey and the two range ends.
    std::unique_ptr<TBuf> FKeyBuffers[kiCount];
    Boolean FKeyExclusive[kiCount] = {false, false, false};
    Integer FKeyFieldCount[kiCount] = {0, 0, 0};
    TKeyIndex FKeyIndex = kiLookup;
    Boolean FRangeActive = false;
    TRowValues FRangeStart, FRangeEnd;
    Integer FRangeStartFields = 0, FRangeEndFields = 0;
    Boolean FRangeStartExcl = false, FRangeEndExcl = false;

    std::unique_ptr<TMasterDataLink> FMasterLink;
    TRowValues FMasterKey;
    Integer FMasterFieldCount = 0;
    Boolean FMasterActive = false;

    std::unique_ptr<TDataSource> FNestedSource; // the parent of a nested dataset
    std::unique_ptr<TMasterDataLink> FNestedLink;
    Boolean FStoringNested = false;

    std::unique_ptr<TBuf> FValueBuffer; // old and current values
    Int64 FAutoIncValue = 0;
    String FFileName;
    String FCommandText;
    std::unique_ptr<TParams> FParams;
    String FProviderName;
    TDataSetProvider* FProvider = nullptr;
    std::string FPendingPacket;       // a packet loaded while closed
    Boolean FHasPendingPacket = false;
    TCustomClientDataSet* FPendingSource = nullptr; // a dataset whose records the open copies
    Boolean FLoadingNested = false;
};

class TClientDataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TClientDataSet, TCustomClientDataSet)
public:
    explicit TClientDataSet(TComponent* AOwner);
};

// Hands the records of a dataset to client datasets.
class TDataSetProvider : public TComponent {
    VELMORA_CLASS_PUBLISHED(TDataSetProvider, TComponent)
public:
    explicit TDataSetProvider(TComponent* AOwner);
    TDataSet* GetDataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TDataSet* FDataSet = nullptr;
};

// A client dataset with its own provider and source dataset; the source
// dataset is reached as DataSet (its CommandText is the command to run).
class TSimpleDataSet : public TCustomClientDataSet {
    VELMORA_CLASS_PUBLISHED(TSimpleDataSet, TCustomClientDataSet)
public:
    explicit TSimpleDataSet(TComponent* AOwner);
    ~TSimpleDataSet() override;
    TCustomClientDataSet* GetDataSet() const { return FInternalDataSet; }
    TComponent* GetConnection() const { return FConnection; }
    void SetConnection(TComponent* Value) { FConnection = Value; }

private:
    TCustomClientDataSet* FInternalDataSet = nullptr;
    TDataSetProvider* FInternalProvider = nullptr;
    TComponent* FConnection = nullptr;
};

} // namespace velmora
