// The pack's client dataset: the platform's client dataset with the two
// per-field settings lists the controls read by name (control types and
// picture masks), the picture check before posting, a record filter event
// published as OnFilter (the platform's record filter underneath), the
// filter dialog's value reader and the FieldInfo lines through which the
// application tells the filter dialog the physical names of its fields.
// It has no lookup lists and answers no variables.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/classes/stringlist.h"
#include "platform/data/clientdataset.h"
#include "platform/data/params.h"

#include <memory>

namespace velmora {

class TkxClientDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TkxClientDataSet, TClientDataSet)
public:
    explicit TkxClientDataSet(TComponent* AOwner);
    ~TkxClientDataSet() override;

    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    Boolean GetValidateWithMask() const { return FValidateWithMask; }
    void SetValidateWithMask(Boolean Value) { FValidateWithMask = Value; }
    // The handler kept; it is also the platform's record filter, so it runs
    // for every record while Filtered is set.
    const TFilterRecordEvent& GetOnFilter() const { return FOnFilter; }
    void SetOnFilter(const TFilterRecordEvent& Value);
    // Lines "physical;logical;table;label;field type;size", filled by the
    // application; nil in the designer.
    TStrings* GetFieldInfo() const;

    // The value of the named field for a filter test: a calculated or
    // lookup field is read from the field it looks up (the parameter keeps
    // its last content when there is none). The parameter is the dataset's
    // own and is overwritten by the next call. An unknown name raises
    // EDatabaseError.
    TParam* kxFilterField(const String& AFieldName);

    // Not sequenced while a record filter is assigned: record numbers then
    // count only the records the filter passes.
    Boolean IsSequenced() const override;

    TkxInvalidValueEvent OnInvalidValue;

protected:
    void DoBeforePost() override;

private:
    std::unique_ptr<TStringList> FControlType;
    std::unique_ptr<TStringList> FPictureMasks;
    std::unique_ptr<TStringList> FFieldInfo;
    std::unique_ptr<TParam> FFilterParam;
    TFilterRecordEvent FOnFilter;
    Boolean FValidateWithMask = true;
};

} // namespace velmora
