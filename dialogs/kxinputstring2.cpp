/*
 * Asks for the two ends of a range in one modal form, with two text edits or, for date fields, two
 * pickers in their place. kxInputTwoStringDialog does the whole run: it sets the field and
 * captions, swaps in the pickers if needed, presets the values, lays the form out, shows it and
 * copies both results back after OK. The form's own handlers do the layout, the check of typed
 * texts and the shared showing step. Captions and editor choice have to be settled before the
 * layout, which is computed from them.
 */
#include "dialogs/kxinputstring2.h"

#include "datetime/kxdbdatetimepicker.h"
#include "dialogs/kxinputprompt_internal.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/buttons.h"
#include "platform/controls/label.h"
#include "platform/rtl/datetime.h"

#include <memory>

namespace velmora {

namespace {

// The label belongs to Form, which frees it; the caption is left to the caller, and with it the
// width that the layout uses.
TLabel* MakeLabel(TForm* Form, const Char* Name, Integer Top) {
    auto* label = new TLabel(Form);
    label->SetName(Name);
    label->SetParent(Form);
    label->SetLeft(10);
    label->SetTop(Top);
    return label;
}

TkxDBEdit* MakeEdit(TForm* Form, const Char* Name, Integer Top, Integer TabOrder) {
    auto* edit = new TkxDBEdit(Form);
    edit->SetName(Name);
    edit->SetParent(Form);
    edit->SetBounds(65, Top, 205, 21);
    edit->SetTabOrder(TabOrder);
    edit->SetText(u"");
    return edit;
}

// Pickers start hidden, so a field without a date type needs no further step to show the text
// edits.
TkxDBDateTimePicker* MakePicker(TForm* Form, const Char* Name, Integer Top, Integer TabOrder) {
    auto* picker = new TkxDBDateTimePicker(Form);
    picker->SetName(Name);
    picker->SetParent(Form);
    picker->SetBounds(64, Top, 206, 21);
    picker->SetVisible(false);
    picker->SetTabOrder(TabOrder);
    picker->SetEpoch(1950);
    picker->SetShowButton(true);
    return picker;
}

// Keeps a label from going blank when the translation table has no text for it.
String OrDefault(const String& Text, const Char* Default) { return Text.empty() ? String(Default) : Text; }

} // namespace

TkxInputTwoStringForm::TkxInputTwoStringForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxInputTwoStringForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(u"Custom Filter");
    SetClientWidth(278);
    SetClientHeight(119);
    GetFont()->SetName(u"Tahoma");
    GetFont()->SetHeight(-11);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };

    FieldLabel = MakeLabel(this, u"FieldLabel", 5);
    FilterLabel = MakeLabel(this, u"FilterLabel", 28);
    FilterLabel2 = MakeLabel(this, u"FilterLabel2", 55);
    filtervalue = MakeEdit(this, u"filtervalue", 25, 0);
    filterValue2 = MakeEdit(this, u"filterValue2", 52, 1);
    FilterDateEdit = MakePicker(this, u"FilterDateEdit", 25, 2);
    FilterDateEdit2 = MakePicker(this, u"FilterDateEdit2", 52, 3);
    // The labels and editors exist by now, but the buttons do not, so FormResize would still
    // return early if a resize came at this point.
    AfterConstruction();

    OKBtn = kxCreateCommonButton(this, bkOK);
    OKBtn->SetDefault(true);
    OKBtn->SetTabOrder(2);
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = kxCreateCommonButton(this, bkCancel);
    CancelBtn->SetTabOrder(3);
}

void TkxInputTwoStringForm::OKBtnClick(TObject*) { OKBtnpressed = true; }

void TkxInputTwoStringForm::FormShow(TObject*) { kxinput::ShowPrompt(this); }

void TkxInputTwoStringForm::FormResize(TObject*) {
    // The flag stops the nested call that SetClientWidth can cause; the null tests cover a resize
    // that comes before the buttons are made.
    if (FResizing || !OKBtn || !CancelBtn) return;
    FResizing = true;
    const Boolean date = kxinput::UseDateTimePicker(Field);
    TControl* first = date ? static_cast<TControl*>(FilterDateEdit) : filtervalue;
    TControl* second = date ? static_cast<TControl*>(FilterDateEdit2) : filterValue2;
    // One left edge serves both editors, so they line up. With unscaled pixels and a first label
    // 50 wide it is 10 + 50 + 8 = 68, which gives a client width of 68 + 205 + 6 = 279.
    const Integer left = FilterLabel->GetLeft() + FilterLabel->GetWidth() + kxAdjustPixels(8, 96);
    first->SetLeft(left);
    second->SetLeft(left);
    SetClientWidth(left + filtervalue->GetWidth() + kxAdjustPixels(6, 96));
    // The buttons go under the lower editor: 52 + 21 + 12 = 85 before scaling.
    const Integer top = second->GetTop() + second->GetHeight() + kxAdjustPixels(12, 96);
    CancelBtn->SetTop(top);
    CancelBtn->SetLeft(GetClientWidth() - CancelBtn->GetWidth() - kxAdjustPixels(8, 96));
    OKBtn->SetTop(top);
    OKBtn->SetLeft(CancelBtn->GetLeft() - OKBtn->GetWidth() - kxAdjustPixels(8, 96));
    OKBtn->SetVisible(true);
    CancelBtn->SetVisible(true);
    FResizing = false;
}

// As in the one-value prompt, the modal result tells a closing by OK.
void TkxInputTwoStringForm::FormCloseQuery(TObject*, bool&) {
    // Cancelling, a missing field and the pickers all skip the check, since only typed text can
    // fail to convert.
    if (GetModalResult() != mrOk || !Field || kxinput::UseDateTimePicker(Field)) return;
    // If the first text is refused by an exception, the second is not looked at until the next
    // attempt.
    kxIsValidValue2(Field->GetDataType(), filtervalue->GetText());
    kxIsValidValue2(Field->GetDataType(), filterValue2->GetText());
}

Boolean kxInputTwoStringDialog(TComponent* AOwner, TField* AField, const String& ACaption, String& AValue1,
                               String& AValue2) {
    std::unique_ptr<TkxInputTwoStringForm> form(new TkxInputTwoStringForm(AOwner));
    // The handlers read Field to choose between edits and pickers, so it must be set before
    // FormResize or ShowModal runs.
    form->Field = AField;
    TkxGridTitleMenuIntl* t = kxInternational->GetGridTitleMenu();
    form->FilterLabel->SetCaption(OrDefault(t->GetBetweenDialogSmallestCaption(), u"Smallest"));
    form->FilterLabel2->SetCaption(OrDefault(t->GetBetweenDialogLargestCaption(), u"Largest"));
    form->FieldLabel->SetCaption(ACaption);
    form->filtervalue->SetText(AValue1);
    form->filterValue2->SetText(AValue2);
    const Boolean date = kxinput::UseDateTimePicker(AField);
    if (date) {
        // Replaces the two captions set above, because dates are described by age, not by size.
        form->FilterLabel->SetCaption(OrDefault(t->GetBetweenDialogOldestCaption(), u"Oldest"));
        form->FilterLabel2->SetCaption(OrDefault(t->GetBetweenDialogNewestCaption(), u"Newest"));
        // Each picker is paired with the edit it stands in for, so that one loop can move it to
        // that spot and hide the edit.
        const std::pair<TkxDBDateTimePicker*, TkxDBEdit*> pairs[] = {{form->FilterDateEdit, form->filtervalue},
                                                                     {form->FilterDateEdit2, form->filterValue2}};
        for (const auto& [picker, edit] : pairs) {
            kxinput::PreparePicker(picker, AField);
            picker->SetTop(edit->GetTop());
            picker->SetLeft(edit->GetLeft());
            picker->SetVisible(true);
            edit->SetVisible(false);
        }
        // With an empty first value there is no form to read by, and both pickers stay as
        // PreparePicker left them.
        if (!AValue1.empty()) {
            // The first value decides how both are read.
            const Boolean withTime = kxStrToDateTime(AValue1);
            const std::pair<TkxDBDateTimePicker*, const String*> values[] = {{form->FilterDateEdit, &AValue1},
                                                                             {form->FilterDateEdit2, &AValue2}};
            for (const auto& [picker, value] : values) {
                // Both texts are tested in the form chosen by the first one. If the first reads as
                // date and time, a second that does not read that way is skipped and its picker
                // keeps its state, so no conversion error can arise here.
                if (withTime ? kxStrToDateTime(*value) : kxStrToDate(*value))
                    picker->SetDateTime(withTime ? StrToDateTime(*value) : StrToDate(*value));
            }
        }
    }
    // The captions are final now, so the label width that the layout starts from is right.
    form->FormResize(form.get());
    if (form->ShowModal() != mrOk) return false;
    // Reached only after OK; a cancelled prompt leaves both of the caller's strings unchanged.
    AValue1 = date ? form->FilterDateEdit->GetText() : form->filtervalue->GetText();
    AValue2 = date ? form->FilterDateEdit2->GetText() : form->filterValue2->GetText();
    return true;
}

} // namespace velmora
