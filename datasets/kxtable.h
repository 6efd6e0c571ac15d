// The pack's table, in its least form: a client dataset that opens the file
// DatabaseName/TableName, publishes the lookup-field lists, keeps its own
// lookup tables and answers the variables and key searches that the lookup
// fields and the locate routines ask of it by name. The engine-backed table
// with ranges, SQL and the full variable protocol replaces it later.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/list.h"
#include "platform/rtl/varrec.h"

#include <memory>

namespace velmora {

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
    // The tables this table opened for its lookup fields; it owns them.
    TList* GetLookupTables() const { return FLookupTables.get(); }

    // The variable protocol, answered by name (case ignored).
    Variant GetVariable(const String& VariableName);
    Variant GetVariableWithParams(const String& VariableName, const Variant& Params);
    Variant GetVariableWithParams2(const String& VariableName, TOpenArray StartValues, TOpenArray EndValues);
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    void SetVariable(const String& VariableName, const Variant& Value);
    // A record whose LookupField matches KeyValue becomes current.
    Boolean kxFindRecord(const String& KeyValue, const String& LookupField, Integer MatchType, Boolean CaseSensitive);
    // The record whose leading index fields equal Values; a missing key
    // leaves the table where it was.
    Boolean FindKey(TOpenArray Values);
    // The first record whose leading index field is not below Value.
    void FindNearest(const String& Value);

protected:
    void OpenCursor(Boolean InfoQuery) override;
    void DoOnCalcFields() override;
    void DoAfterOpen() override;

private:
    String FDatabaseName;
    String FTableName;
    std::unique_ptr<TStringList> FLookupFields;
    std::unique_ptr<TStringList> FLookupLinks;
    std::unique_ptr<TList> FLookupTables;
    String FPendingIndexFields;
    String FCalcLookupLinks;
    Boolean FUpToDate = false;
    Boolean FUpToDateRes = false;
    Boolean FInLookupLink = false;
    Boolean FIgnoreMasterLink = false;
};

} // namespace velmora
