/*
 * Asks for one value in a modal form that holds both a text edit and a date-time picker and shows
 * only the one that suits the field. Both entry functions go through MakeForm, which sets the
 * field and label and lays the form out; they then preset the editor, run the form and copy the
 * result out only after OK. UseDateTimePicker is asked again at each stage, so layout, validation
 * and reading back agree on which editor is in use.
 */
#include "dialogs/kxinputstring.h"

#include "datetime/kxdbdatetimepicker.h"
#include "dialogs/kxinputprompt_internal.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"

#include <cmath>
#include <memory>

namespace velmora {

TkxInputStringForm::TkxInputStringForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxInputStringForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(u"Custom Filter");
    SetClientWidth(278);
    SetClientHeight(86);
    GetFont()->SetName(u"Tahoma");
    GetFont()->SetHeight(-11);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

    FilterLabel = new TLabel(this);
    FilterLabel->SetName(u"FilterLabel");
    FilterLabel->SetParent(this);
    FilterLabel->SetLeft(10);
    FilterLabel->SetTop(24);
    filtervalue = new TkxDBEdit(this);
    filtervalue->SetName(u"filtervalue");
    filtervalue->SetParent(this);
    filtervalue->SetBounds(65, 21, 205, 21);
    filtervalue->SetTabOrder(0);
    filtervalue->SetText(u"");
    FilterDateEdit = new TkxDBDateTimePicker(this);
    FilterDateEdit->SetName(u"FilterDateEdit");
    FilterDateEdit->SetParent(this);
    FilterDateEdit->SetBounds(64, 48, 206, 21);
    FilterDateEdit->SetVisible(false);
    FilterDateEdit->SetEpoch(1950);
    FilterDateEdit->SetShowButton(true);
    AfterConstruction();

    // The buttons come last, and until both exist FormResize returns at once, so a resize during
    // construction does no harm.
    OKBtn = kxCreateCommonButton(this, bkOK);
    OKBtn->SetDefault(true);
    OKBtn->SetTabOrder(1);
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = kxCreateCommonButton(this, bkCancel);
    CancelBtn->SetTabOrder(2);
}

void TkxInputStringForm::OKBtnClick(TObject*) { OKBtnpressed = true; }

void TkxInputStringForm::FormShow(TObject*) { kxinput::ShowPrompt(this); }

// Places everything from the label's width. With unscaled pixels and a label 40 wide, the editor
// starts at 10 + 40 + 8 = 58, the client width becomes 58 + 205 + 6 = 269 and the buttons sit at
// 21 + 21 + 12 = 54.
void TkxInputStringForm::FormResize(TObject*) {
    if (FResizing || !OKBtn || !CancelBtn) return;
    // Setting the client width below can raise OnResize again; the flag stops that nested call.
    FResizing = true;
    TControl* editor = kxinput::UseDateTimePicker(Field) ? static_cast<TControl*>(FilterDateEdit) : filtervalue;
    editor->SetLeft(FilterLabel->GetLeft() + FilterLabel->GetWidth() + kxAdjustPixels(8, 96));
    SetClientWidth(editor->GetLeft() + filtervalue->GetWidth() + kxAdjustPixels(6, 96));
    const Integer top = editor->GetTop() + editor->GetHeight() + kxAdjustPixels(12, 96);
    // Cancel is placed first, against the right edge, because OK is positioned from its left side.
    CancelBtn->SetTop(top);
    CancelBtn->SetLeft(GetClientWidth() - CancelBtn->GetWidth() - kxAdjustPixels(8, 96));
    OKBtn->SetTop(top);
    OKBtn->SetLeft(CancelBtn->GetLeft() - OKBtn->GetWidth() - kxAdjustPixels(8, 96));
    OKBtn->SetVisible(true);
    CancelBtn->SetVisible(true);
    FResizing = false;
}

// The modal result, not the OK flag, tells a closing by OK: after OK was
// refused the user must still be able to cancel.
void TkxInputStringForm::FormCloseQuery(TObject*, bool&) {
    // Only a closing by OK with a text edit is checked. CanClose is left alone, so a text is
    // refused by an exception from kxIsValidValue2, not by this handler's own result.
    if (GetModalResult() != mrOk || !Field || kxinput::UseDateTimePicker(Field)) return;
    kxIsValidValue2(Field->GetDataType(), filtervalue->GetText());
}

namespace {

// AOwner matters beyond lifetime: ShowPrompt looks at the form's owner to find the grid it passes
// to the initialisation event.
std::unique_ptr<TkxInputStringForm> MakeForm(TComponent* AOwner, TField* AField, const String& ACaption) {
    std::unique_ptr<TkxInputStringForm> form(new TkxInputStringForm(AOwner));
    form->Field = AField;
    form->FilterLabel->SetCaption(ACaption);
    if (kxinput::UseDateTimePicker(AField)) {
        kxinput::PreparePicker(form->FilterDateEdit, AField);
        // The picker was created lower down, at 48, and takes the edit's place at 21. FormResize
        // puts the buttons under whichever editor is active, so this must come before it.
        form->FilterDateEdit->SetTop(form->filtervalue->GetTop());
        form->FilterDateEdit->SetLeft(form->filtervalue->GetLeft());
        form->FilterDateEdit->SetVisible(true);
        form->FilterDateEdit->SetTabOrder(0);
        form->filtervalue->SetVisible(false);
    }
    // Called by hand because the layout depends on the field and the label text, both set only
    // after the constructor has finished.
    form->FormResize(form.get());
    return form;
}

} // namespace

Boolean kxInputStringDialog(TComponent* AOwner, TField* AField, const String& ACaption, String& AValue) {
    std::unique_ptr<TkxInputStringForm> form = MakeForm(AOwner, AField, ACaption);
    form->filtervalue->SetText(AValue);
    const Boolean date = kxinput::UseDateTimePicker(AField);
    if (date && !AValue.empty()) kxinput::SetPickerText(form->FilterDateEdit, AValue);
    if (form->ShowModal() != mrOk) return false;
    // On cancel the function has already returned, so the caller's AValue stays as it was.
    AValue = date ? form->FilterDateEdit->GetText() : form->filtervalue->GetText();
    return true;
}

// AField should be a date, date-time or time-stamp field: the result is read from the picker,
// which MakeForm shows only for those.
Boolean kxInputDateDialogAsDate(TComponent* AOwner, TField* AField, const String& ACaption, TDateTime& ADate) {
    std::unique_ptr<TkxInputStringForm> form = MakeForm(AOwner, AField, ACaption);
    // A date that rounds to zero counts as not given and leaves the picker alone. For example,
    // 0.25 rounds to 0 and is skipped, while 45000.75 is set.
    if (std::round(ADate) != 0) form->FilterDateEdit->SetDateTime(ADate);
    if (form->ShowModal() != mrOk) return false;
    ADate = form->FilterDateEdit->GetDate();
    return true;
}

} // namespace velmora
