// The pack's table: the engine's table (a SQLite table of a database file or
// folder) with what the pack's controls look for by name: the per-field
// settings lists, the picture check before posting, filter lines compiled
// into an engine filter, a record filter the engine runs for every record
// (OnFilter), a Query text (SQL or QBE) opened instead of the table, the
// picture masks kept with the table (its validity checks), calculated
// lookup fields served from private lookup tables, packing, and the whole
// variable protocol with the index, range and key services behind it.
//
// Filter lines are joined with AND. A line the compiler or the engine
// refuses is reported when it is written to an open table; at open time it
// raises "Fail to set filter" and the table stays closed: it never shows
// the records the filter was meant to hide.
#pragma once

#include "foundation/kxcommon.h"
#include "foundation/kxtypes.h"
#include "platform/classes/stringlist.h"
#include "platform/dbengine/dbiapi.h"
#include "platform/dbengine/dbtables.h"
#include "platform/data/params.h"
#include "platform/rtl/list.h"
#include "platform/rtl/varrec.h"

#include <memory>
#include <vector>

namespace velmora {

class TIndexDef;
class TkxTable;
struct TkxFilterState;
// The record filter's handler; the dataset passed is the table itself. It
// has the shape every dataset's OnFilter shares, so that the filter dialog
// can assign its own record test by name.
using TkxTableFilterEvent = TkxDataSetFilterEvent;

class TkxTable : public TTable {
    VELMORA_CLASS_PUBLISHED(TkxTable, TTable)
public:
    explicit TkxTable(TComponent* AOwner);
    ~TkxTable() override;

    // ---- the settings lists the controls read by name
    TStrings* GetLookupFields() const { return FLookupFields.get(); }
    void SetLookupFields(TStrings* Value) { FLookupFields->Assign(Value); }
    TStrings* GetLookupLinks() const { return FLookupLinks.get(); }
    void SetLookupLinks(TStrings* Value) { FLookupLinks->Assign(Value); }
    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    // Filter lines, joined with AND; written to an open table they apply at
    // once (a warning when refused), to a closed one at the next open.
    TStrings* GetkxFilter() const { return FkxFilter.get(); }
    void SetkxFilter(TStrings* Value);
    // SQL (or a text whose first word is "query": QBE) opened instead of
    // the table; setting lines clears TableName, the index and the master.
    TStrings* GetQuery() const { return FQuery.get(); }
    void SetQuery(TStrings* Value);
    // A non-empty name empties Query.
    void SetTableName(const String& Value) override;

    // Check every field's picture mask before a record is posted.
    Boolean GetValidateWithMask() const { return FValidateWithMask; }
    void SetValidateWithMask(Boolean Value) { FValidateWithMask = Value; }
    // Told of a field whose text fails its picture mask.
    TkxInvalidValueEvent OnInvalidValue;
    const TkxTableFilterEvent& GetOnFilter() const { return FOnFilter; }
    // Installs the record filter on an open table, removes it when cleared.
    void SetOnFilter(const TkxTableFilterEvent& Value);
    // Fired when the user cancels filtering with Escape.
    TNotifyEvent OnFilterEscape;
    TkxOnFilterOptions GetOnFilterOptions() const;
    // Switching ofoEnabled off on an open table shows every record at once.
    void SetOnFilterOptions(TkxOnFilterOptions Value);
    // Fired as the last act of the destructor.
    TNotifyEvent OnDestroy;

    // The tables this table opened for its lookup fields; it owns them.
    TList* GetLookupTables() const { return FLookupTables.get(); }

    // On an SQL database kxFindKey positions by a range instead of a key
    // search.
    Boolean GetSyncSQLByRange() const { return FSyncSQLByRange; }
    void SetSyncSQLByRange(Boolean Value) { FSyncSQLByRange = Value; }
    // kxFindKey cancels the current range first; the foundation's nearest
    // search narrows by a range.
    Boolean GetNarrowSearch() const { return FNarrowSearch; }
    void SetNarrowSearch(Boolean Value) { FNarrowSearch = Value; }
    // The character the nearest search repeats to form its range's upper end.
    Word GetNarrowSearchUpperChar() const { return FNarrowSearchUpperChar; }
    void SetNarrowSearchUpperChar(Word Value) { FNarrowSearchUpperChar = Value; }
    // The first field of the active index; writing it switches to an index
    // that starts with the field.
    String GetIndexFieldName();
    void SetIndexFieldName(const String& Value) { SetToIndexContainingField(Value); }
    // Paradox tables with an open cursor are sequencable.
    Boolean GetIsSequencable() const { return FIsSequencable; }
    Integer GetInFindRecordCount() const { return FInFindRecordCount; }
    // The number of records the table shows.
    Integer GetFilterCount() const { return GetRecordCount(); }
    // "SQL" or "QBE", decided at every open from Query's first word.
    const String& GetQueryType() const { return FQueryType; }

    // ---- dependents: flags set to True when the table is destroyed
    void AddDependentTablePtr(Boolean* Flag);
    void RemoveDependentTablePtr(Boolean* Flag);

    // ---- filtering
    // The filter lines as one text: trailing blanks and tabs dropped, empty
    // lines skipped, every line after the first bracketed after " AND ".
    String FilterString() const;
    // Installs the compiled filter and, with OnFilter, the record filter;
    // answers whether the compiled filter was installed.
    Boolean FilterActivate();
    // Installs Text as the one filter line; a warning and False when it is
    // refused (the lines are then left as they were).
    Boolean setFilter(const String& Text);
    // The field's value in the record the engine is filtering (the current
    // record outside a filter pass), in a parameter the table owns and
    // overwrites at the next call.
    TParam* kxFilterField(const String& AFieldName);
    Boolean IsSequenced() const override;

    // ---- picture masks kept with a Paradox-kind table
    // The picture of the field (names compared exactly); empty when none or
    // when the table is not of the Paradox kind.
    String GetDBPicture(const String& FieldName);
    // Reads the pictures again at the next GetDBPicture.
    void LoadPdxMasks();

    // ---- maintenance
    // Packs a Paradox-kind (rebuilt) or dBASE-kind table (deleted rows
    // dropped, indexes regenerated); the engine's message goes to statusMsg.
    Boolean Pack(String& statusMsg);

    // ---- lookup fields
    Boolean SetLookupField(TField* Field);
    void RemoveObsoleteLinks();
    void FreeLookupTables();
    void RefreshLinks();
    // Whether the table has a field of that name.
    Boolean IsValidField(const String& name) { return kxDataSetIsValidField(this, name); }

    // ---- the variable protocol (names compared without regard to case)
    Variant GetVariable(const String& VariableName);
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params);
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues);
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    void SetVariable(const String& VariableName, const Variant& Value);
    // GOTOCURRENT and SYNCSQLTABLE take an engine table; anything else
    // raises EInvalidCast.
    void SetVariableObject(const String& VariableName, TObject* Value);

    // ---- index, range and search services
    Boolean SetToIndexContainingFields(TStrings* selected);
    Boolean SetToIndexContainingField(const String& selected);
    // A record whose LookupField matches KeyValue becomes current.
    Boolean kxFindRecord(const String& KeyValue, const String& LookupField, Integer MatchType, Boolean CaseSensitive);
    // The current record when it already holds the key (compared as the
    // index compares), else the platform's key search.
    Boolean kxFindKey(TOpenArray KeyValues);
    Boolean kxFindNearest(const String& key, Integer FieldNo);
    // The records from StartValues onwards.
    void kxSetRangeStart(TOpenArray StartValues);
    void kxChangeIndex(TIndexDef* IndexDef);
    void kxChangeIndexName(const String& Name);
    // The name of an index on the ";"-separated fields; "?" when none fits.
    String FieldsToIndex(const String& Fields);
    String FieldstoIndexWithCase(const String& Fields, Boolean CaseSensitive);
    String IndexToFields(const String& IndexName);
    Boolean isCaseInsensitiveIndex();
    void UpdateIndexes();
    void ClearCurrentRangeBuffers();
    void FastCancelRange();
    // Shows the records from LookupTable's current key onwards.
    void SyncSQLTable(TTable* LookupTable);
    Boolean IsParadoxTable() const;
    Boolean IsDBaseTable() const;

    // The platform's key services over open arrays.
    using TTable::FindKey;
    using TTable::FindNearest;
    using TTable::SetRange;
    Boolean FindKey(TOpenArray Values);
    void FindNearest(TOpenArray Values);
    void SetRange(TOpenArray StartValues, TOpenArray EndValues);

protected:
    hDBICur CreateHandle() override;
    void OpenCursor(Boolean InfoQuery) override;
    void PrepareCursor() override;
    void CloseCursor() override;
    void InitFieldDefs() override;
    void DoOnCalcFields() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    Integer GetNextRecords() override;
    void DataEvent(TDataEvent Event, NativeInt Info) override;
    // Runs the Query text into Handle; answers the last engine code.
    Word PerformQuery(hDBICur& Handle);

    // A query text's cursor is no table's: the table's own order and index
    // steps are left out while it is open.
    void ConfigureCursor() override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;

private:
    Boolean IsSQLBased() const;
    // Fields the table made itself from what it opened go when it is told
    // to open something else: the next text or table has fields of its own.
    void DropOwnFields();
    static Word FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer RecNo);
    Boolean InstallCallback();
    void DoInitPdxMasks();
    // The index text of the first definition on Fields in the wanted case
    // mode, exactly or as a prefix; "" when none.
    String FindFieldsToIndex(const String& Fields, Boolean CaseSensitive, Boolean Exact);
    void AssignKey(TOpenArray Values);
    Boolean CurrentRecordMatches(TOpenArray KeyValues);

    std::unique_ptr<TStringList> FLookupFields;
    std::unique_ptr<TStringList> FLookupLinks;
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TStringList> FPictureMasks;
    std::unique_ptr<TStringList> FkxFilter;
    std::unique_ptr<TStringList> FQuery;
    std::unique_ptr<TStringList> FPdxMasks;
    std::unique_ptr<TList> FLookupTables;
    std::vector<Boolean*> FDependentPtrs;
    std::unique_ptr<TkxFilterState> FFilter;
    hDBIFilter FCompiledFilter = nullptr;
    TkxTableFilterEvent FOnFilter;
    String FQueryType = u"SQL";
    Boolean FIsOpen = false;
    Boolean FOwnFields = false;
    Boolean FInitPdxMasks = true;
    Boolean FValidateWithMask = true;
    String FPendingIndexFields;
    String FCalcLookupLinks;
    Boolean FUpToDate = false;
    Boolean FUpToDateRes = false;
    Boolean FInLookupLink = false;
    Boolean FIgnoreMasterLink = false;
    Boolean FSyncSQLByRange = false;
    Boolean FNarrowSearch = false;
    Word FNarrowSearchUpperChar = 255;
    Boolean FIsSequencable = false;
    Integer FInFindRecordCount = 0;
};

} // namespace velmora
