// The pack's query: the engine's query with the per-field settings lists
// the controls read by name, calculated lookup fields, a record filter run
// by the engine for every record (OnFilter), the picture check before
// posting, and an answer that can be kept as a permanent table.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

struct TkxSettingsLists;
struct TkxFilterState;
class TkxQuery;
// Of the shape every dataset's OnFilter shares (the dataset is the query).
using TkxQueryFilterEvent = TkxDataSetFilterEvent;

class TkxQuery : public TQuery {
    VELMORA_CLASS_PUBLISHED(TkxQuery, TQuery)
public:
    explicit TkxQuery(TComponent* AOwner);
    ~TkxQuery() override;

    TStrings* GetControlType() const;
    void SetControlType(TStrings* Value);
    TStrings* GetLookupFields() const;
    void SetLookupFields(TStrings* Value);
    TStrings* GetLookupLinks() const;
    void SetLookupLinks(TStrings* Value);
    TStrings* GetPictureMasks() const;
    void SetPictureMasks(TStrings* Value);
    Boolean GetValidateWithMask() const { return FValidateWithMask; }
    void SetValidateWithMask(Boolean Value) { FValidateWithMask = Value; }
    TkxOnFilterOptions GetOnFilterOptions() const;
    void SetOnFilterOptions(TkxOnFilterOptions Value);
    const TkxQueryFilterEvent& GetOnFilter() const { return FOnFilter; }
    // Installs the record filter on an open query (a warning when the
    // engine refuses it), removes it when cleared.
    void SetOnFilter(const TkxQueryFilterEvent& Value);
    // Every opened answer is kept under this name when set.
    const String& GetAnswerTable() const { return FAnswerTable; }
    void SetAnswerTable(const String& Value) { FAnswerTable = Value; }

    TParam* kxFilterField(const String& AFieldName);
    Boolean SaveAnswerTable(const String& tableName);
    Boolean SetLookupField(TField* Field);
    Boolean IsValidField(const String& name);
    void RemoveObsoleteLinks();
    void FreeLookupTables();
    // Whether an index of the table a live answer edits starts with the
    // ";"-separated fields, case-insensitive unless caseSensitive; a
    // read-only answer has no indexes.
    Boolean IsValidIndexField(const String& FieldName, Boolean caseSensitive);
    Variant GetVariable(const String& VariableName);
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    Boolean IsSequenced() const override;

    TNotifyEvent OnFilterEscape;
    TkxInvalidValueEvent OnInvalidValue;

protected:
    void OpenCursor(Boolean InfoQuery) override;
    void DoAfterOpen() override;
    void DoBeforePost() override;
    void DoOnCalcFields() override;
    Integer GetNextRecords() override;
    void DataEvent(TDataEvent Event, NativeInt Info) override;

private:
    static Word FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer RecNo);
    Boolean InstallCallback();

    std::unique_ptr<TkxSettingsLists> FLists;
    std::unique_ptr<TkxFilterState> FFilter;
    TkxQueryFilterEvent FOnFilter;
    String FAnswerTable;
    Boolean FValidateWithMask = true;
};

} // namespace velmora
