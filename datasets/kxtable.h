// The pack's table, in its least form: a client dataset that opens the file
// DatabaseName/TableName, publishes the per-field settings lists (lookup
// fields and links, control types, picture masks), checks picture masks
// before posting, keeps its own
// lookup tables, and answers the whole variable protocol: every variable
// name the pack's controls read, write or run by name, and the index, range
// and key-search services behind them. What an engine table adds (SQL
// databases, query text, engine filters, Paradox validity checks) is still
// to come: the variables that report it answer False or empty.
#pragma once

#include "foundation/kxcommon.h"
#include "foundation/kxtypes.h"
#include "platform/classes/stringlist.h"
#include "platform/data/clientdataset.h"
#include "platform/data/params.h"
#include "platform/rtl/list.h"
#include "platform/rtl/varrec.h"

#include <memory>

namespace velmora {

class TIndexDef;

class TkxTable : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TkxTable, TClientDataSet)
public:
    explicit TkxTable(TComponent* AOwner);
    ~TkxTable() override;

    const String& GetDatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const String& Value) { FDatabaseName = Value; }
    const String& GetTableName() const { return FTableName; }
    void SetTableName(const String& Value) { FTableName = Value; }
    TStrings* GetLookupFields() const { return FLookupFields.get(); }
    void SetLookupFields(TStrings* Value) { FLookupFields->Assign(Value); }
    TStrings* GetLookupLinks() const { return FLookupLinks.get(); }
    void SetLookupLinks(TStrings* Value) { FLookupLinks->Assign(Value); }
    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    // Check every field's picture mask before a record is posted.
    Boolean GetValidateWithMask() const { return FValidateWithMask; }
    void SetValidateWithMask(Boolean Value) { FValidateWithMask = Value; }
    // Told of a field whose text fails its picture mask.
    TkxInvalidValueEvent OnInvalidValue;
    // The tables this table opened for its lookup fields; it owns them.
    TList* GetLookupTables() const { return FLookupTables.get(); }

    // On an SQL database kxFindKey positions by a range instead of a key
    // search (the stand-in's databases are folders of files, never SQL).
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

    // ---- the variable protocol (names compared without regard to case)
    Variant GetVariable(const String& VariableName);
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params);
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues);
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    void SetVariable(const String& VariableName, const Variant& Value);
    // GOTOCURRENT and SYNCSQLTABLE take another of the pack's tables;
    // anything else raises EInvalidCast.
    void SetVariableObject(const String& VariableName, TObject* Value);

    // ---- index, range and search services
    Boolean SetToIndexContainingFields(TStrings* selected);
    Boolean SetToIndexContainingField(const String& selected);
    // A record whose LookupField matches KeyValue becomes current.
    Boolean kxFindRecord(const String& KeyValue, const String& LookupField, Integer MatchType, Boolean CaseSensitive);
    // The field's value in the record being filtered (the current record),
    // in a parameter the table owns and overwrites at the next call.
    TParam* kxFilterField(const String& AFieldName);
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
    void UpdateIndexes() {}
    void ClearCurrentRangeBuffers();
    void FastCancelRange();
    // Shows the records from LookupTable's current key onwards.
    void SyncSQLTable(TkxTable* LookupTable);
    // Whether the table has a field of that name.
    Boolean IsValidField(const String& name) { return kxDataSetIsValidField(this, name); }
    Boolean IsParadoxTable() const;
    Boolean IsDBaseTable() const;

    // The platform's key services over open arrays: the record whose
    // leading index fields equal Values (a missing key leaves the table
    // where it was), the nearest one, and a range.
    Boolean FindKey(TOpenArray Values);
    void FindNearest(TOpenArray Values);
    void SetRange(TOpenArray StartValues, TOpenArray EndValues);

protected:
    void OpenCursor(Boolean InfoQuery) override;
    void CloseCursor() override;
    void DoOnCalcFields() override;
    void DoAfterOpen() override;
    void DoBeforePost() override;

private:
    // The index text of the first definition on Fields in the wanted case
    // mode, exactly or as a prefix; "" when none.
    String FindFieldsToIndex(const String& Fields, Boolean CaseSensitive, Boolean Exact);
    void AssignKey(TOpenArray Values);
    Boolean CurrentRecordMatches(TOpenArray KeyValues);

    String FDatabaseName;
    String FTableName;
    std::unique_ptr<TStringList> FLookupFields;
    std::unique_ptr<TStringList> FLookupLinks;
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TStringList> FPictureMasks;
    Boolean FValidateWithMask = true;
    std::unique_ptr<TList> FLookupTables;
    std::unique_ptr<TParam> FFilterParam;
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
