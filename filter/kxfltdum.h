// The record test of the filter dialog: a form that is never shown, whose
// OnFilterEvent the dialog installs as the dataset's filter event. For each
// record it tests the dialog's criteria in list order (read anew at every
// call, so a changed list counts at the next refiltering) with the match
// rules of each field type; the first criterion that rejects the record
// ends the test. The form is also the parent of the reader that turns
// rich-text memos into plain text before they are searched.
//
// A value or bound that does not convert to its field's type raises the
// platform's EConvertError out of the filter event; a field the dataset
// lacks raises its field-not-found EDatabaseError.
#pragma once

#include "platform/controls/forms.h"
#include "platform/data/dbcommon.h"
#include "platform/rtl/types.h"

#include <memory>

namespace velmora {

class TComponent;
class TDataSet;
class TField;
class TParam;
class TCustomRichEdit;
class TStream;
struct TMethodInfo;

class TkxDummyForm : public TForm {
    VELMORA_CLASS(TkxDummyForm, TForm)
public:
    explicit TkxDummyForm(TComponent* AOwner);
    ~TkxDummyForm() override;

    // The dataset's filter event.
    void OnFilterEvent(TDataSet* DataSet, Boolean& Accept);
    // Whether the current record matches the criterion at Index of the
    // dialog's FieldInfo (before NonMatching is applied).
    Boolean CheckFilterField(Integer Index);
    // The value of a field of the current record: the dataset's published
    // kxFilterField when it has one, else the field's own value (a lookup
    // field's looked-up value).
    TParam* GetFilterField(const String& AFieldName);
    // True when Value is empty and Token is the null word (ignoring case).
    Boolean IsNullValue(const String& Token, const String& Value, const String& NullStr);

    // The TkxFilterDialog whose criteria are tested.
    TComponent* DlgComponent = nullptr;
    // The dataset of the last filter call.
    TDataSet* DataSet = nullptr;
    // The reusable stream and hidden rich edit of the rich-text
    // conversion, made on demand; the rich edit sits on this form.
    TStream* MemoryStream = nullptr;
    TCustomRichEdit* TempRichEdit = nullptr;

private:
    // The class tests of DataSet's class, made once per class: the test
    // runs for every record and a test by name walks the class chain.
    void TestClass();

    std::unique_ptr<TParam> FFilterParam;
    TClass FTestedClass = nullptr;
    const TMethodInfo* FFilterFieldMethod = nullptr;
    Boolean FOwnValuesOnly = false;
    Boolean FIsBDEDataSet = false;
};

} // namespace velmora
