// The pack's query by example: runs a QBE text whose parameters are written
// as a tilde and the name (~cust), with the per-field settings lists the
// controls read by name, calculated lookup fields and the OnFilter record
// filter. It does not check picture masks before posting; its
// OnInvalidValue serves the controls' own checks.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/classes/stringlist.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

struct TkxSettingsLists;
struct TkxFilterState;
class TkxQBE;
// Of the shape every dataset's OnFilter shares (the dataset is the QBE).
using TkxQBEFilterEvent = TkxDataSetFilterEvent;
using TkxQBEErrorEvent = std::function<void(TkxQBE* Qbe, Integer ErrorCode)>;

// The QBE lines with every ~name replaced: at each tilde the longest
// parameter name that starts there (letter case ignored) gives its value,
// once; a value is never searched for names again. A value that holds the
// syntax's special characters is written as a quoted string. A tilde that
// no parameter name follows vanishes with its name into one blank.
void kxQBESubstituteParams(TStrings* Lines, TStrings* Names, TStrings* Values, TStrings* Result);
// The value as QBE text: as it stands, or quoted when it holds characters
// the syntax reads as operators, separators or example elements.
String kxQBEQuoteValue(const String& Value);

class TkxQBE : public TDBDataSet {
    VELMORA_CLASS_PUBLISHED(TkxQBE, TDBDataSet)
public:
    explicit TkxQBE(TComponent* AOwner);
    ~TkxQBE() override;

    TStrings* GetControlType() const;
    void SetControlType(TStrings* Value);
    TStrings* GetLookupFields() const;
    void SetLookupFields(TStrings* Value);
    TStrings* GetLookupLinks() const;
    void SetLookupLinks(TStrings* Value);
    TStrings* GetPictureMasks() const;
    void SetPictureMasks(TStrings* Value);
    TStrings* GetQBE() const { return FQBE.get(); }
    // An open dataset runs the new text at once.
    void SetQBE(TStrings* Value);
    const String& GetAnswerTable() const { return FAnswerTable; }
    void SetAnswerTable(const String& Value) { FAnswerTable = Value; }
    Boolean GetAuxiliaryTables() const { return FAuxiliaryTables; }
    void SetAuxiliaryTables(Boolean Value) { FAuxiliaryTables = Value; }
    Boolean GetBlankAsZero() const { return FBlankAsZero; }
    void SetBlankAsZero(Boolean Value) { FBlankAsZero = Value; }
    TkxOnFilterOptions GetOnFilterOptions() const;
    void SetOnFilterOptions(TkxOnFilterOptions Value);
    const TkxQBEFilterEvent& GetOnFilter() const { return FOnFilter; }
    void SetOnFilter(const TkxQBEFilterEvent& Value);

    void SetParam(const String& paramName, const String& paramValue);
    String GetParam(const String& paramName) const;
    void ClearParams();
    Boolean SaveAnswerTable(const String& tableName);
    // Runs the text; the engine's code (0 for success), OnError told of
    // any other.
    virtual Word PerformQuery(hDBICur& handle);
    TParam* kxFilterField(const String& AFieldName);
    Boolean IsValidField(const String& name);
    void RemoveObsoleteLinks();
    void FreeLookupTables();
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    Boolean IsSequenced() const override;

    TNotifyEvent OnFilterEscape;
    TkxInvalidValueEvent OnInvalidValue;
    TkxQBEErrorEvent OnError;

protected:
    hDBICur CreateHandle() override;
    void OpenCursor(Boolean InfoQuery) override;
    void DoAfterOpen() override;
    void DoOnCalcFields() override;
    Integer GetNextRecords() override;
    void DataEvent(TDataEvent Event, NativeInt Info) override;

private:
    static Word FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer RecNo);
    Boolean InstallCallback();
    hDBICur RunText();

    std::unique_ptr<TkxSettingsLists> FLists;
    std::unique_ptr<TkxFilterState> FFilter;
    std::unique_ptr<TStringList> FQBE;
    std::unique_ptr<TStringList> FParamNames;
    std::unique_ptr<TStringList> FParamValues;
    TkxQBEFilterEvent FOnFilter;
    String FAnswerTable;
    Boolean FAuxiliaryTables = true;
    Boolean FBlankAsZero = true;
    Boolean FNoAnswer = false;
    Boolean FUseKeptHandle = false;
    hDBICur FKeptHandle = nullptr;
};

} // namespace velmora
