/*
 * Decides from a field's data type whether a prompt uses a picker, sets such a picker up, and
 * finishes a prompt's caption and initialisation event when it shows.
 */
#include "dialogs/kxinputprompt_internal.h"

#include "datetime/kxdbdatetimepicker.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/rtl/datetime.h"

namespace velmora::kxinput {

Boolean UseDateTimePicker(TField* Field) {
    if (!Field) return false;
    const TFieldType t = Field->GetDataType();
    return t == ftDate || t == ftDateTime || t == ftTimeStamp;
}

// Field must not be null here; UseDateTimePicker returning true guarantees that.
void PreparePicker(TkxDBDateTimePicker* Picker, TField* Field) {
    const TFieldType t = Field->GetDataType();
    Picker->SetUnboundDataType(t == ftDate ? kxDTEdtDate : kxDTEdtDateTime);
}

void SetPickerText(TkxDBDateTimePicker* Picker, const String& Value) {
    // Each conversion runs only after its own test has accepted the text, so free text never
    // reaches StrToDateTime or StrToDate.
    if (kxStrToDateTime(Value)) Picker->SetDateTime(StrToDateTime(Value));
    else if (kxStrToDate(Value)) Picker->SetDateTime(StrToDate(Value));
}

void ShowPrompt(TCustomForm* Form) {
    const String caption = kxInternational->GetGridTitleMenu()->GetBetweenDialogCaption();
    if (!caption.empty()) Form->SetCaption(caption);
    if (!kxInternational->OnInitVelmoraDialog) return;
    // The title filter menu's form names its grid; any other owner gives
    // none.
    TObject* grid = nullptr;
    TComponent* owner = Form->GetOwner();
    // The grid is read through its published property by name, so this code needs no knowledge of
    // the owner's class beyond that name.
    if (owner && kxIsClass(owner, u"TkxFormGridFilterTypes") && GetPropInfo(owner, u"Grid"))
        grid = GetObjectProp(owner, u"Grid");
    kxInternational->OnInitVelmoraDialog(grid, Form);
}

} // namespace velmora::kxinput
