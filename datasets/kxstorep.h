// The pack's stored procedure: the engine's stored procedure with the
// per-field settings lists the controls read by name, calculated lookup
// fields, a record filter run by the engine for every record (OnFilter) and
// the picture check before posting.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/variant.h"

#include <memory>

namespace velmora {

struct TkxSettingsLists;
struct TkxFilterState;
class TkxStoredProc;
// Of the shape every dataset's OnFilter shares (the dataset is the procedure).
using TkxStoredProcFilterEvent = TkxDataSetFilterEvent;

class TkxStoredProc : public TStoredProc {
    VELMORA_CLASS_PUBLISHED(TkxStoredProc, TStoredProc)
public:
    explicit TkxStoredProc(TComponent* AOwner);
    ~TkxStoredProc() override;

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
    const TkxStoredProcFilterEvent& GetOnFilter() const { return FOnFilter; }
    // Installs the record filter on an open query (a warning when the
    // engine refuses it), removes it when cleared.
    void SetOnFilter(const TkxStoredProcFilterEvent& Value);

    TParam* kxFilterField(const String& AFieldName);
    Boolean IsValidField(const String& name);
    void RemoveObsoleteLinks();
    void FreeLookupTables();
    TObject* GetVariableObject(const String& VariableName, const Variant& Param);
    Boolean IsSequenced() const override;

    TNotifyEvent OnFilterEscape;
    TkxInvalidValueEvent OnInvalidValue;

protected:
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
    TkxStoredProcFilterEvent FOnFilter;
    Boolean FValidateWithMask = true;
};

} // namespace velmora
