/*
 * Runs the regular-expression design window and stores the expression and its case flag in the
 * target after OK. The form reuses the shared mask window, so that window's AutoFill check box
 * holds the case-sensitive flag here, and its NewPicture control holds the expression. A
 * stand-alone expression object is assigned to a hidden edit, designed there and assigned back.
 */
#include "design/kxprprx.h"

#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxintl.h"
#include "platform/controls/checkbox.h"
#include "platform/windows/application.h"

#include <memory>

namespace velmora {

namespace {

const TkxMaskDesignForm::TTexts& RegexTexts() {
    static const TkxMaskDesignForm::TTexts texts{
        u"Design Regular Expression", u"Edit Regular Expression", u"&Regular Expression", u" &Case Sensitive",
        u"Test Regular Expression Mask", kxRegexMasksSection, u"Regex_Masks", 21};
    return texts;
}

} // namespace

TkxEditRegexForm::TkxEditRegexForm(TComponent* AOwner) : TkxMaskDesignForm(AOwner, RegexTexts()) {
    SetName(u"kxEditRegexForm");
    // Starts checked, in line with the default of OrigCaseSensitive.
    AutoFill->SetChecked(true);
    kxController1 = new TkxController(this);
    kxController1->SetName(u"kxController1");
    kxIntl1 = new TkxIntl(this);
    kxIntl1->SetName(u"kxIntl1");
    kxIntl1->SetOKCancelBitmapped(true);
    kxIntl1->SetDialogFontStyle(TFontStyles());
    AfterConstruction();
}

void TkxEditRegexForm::MaskChanged(const String& Mask) { kxPictureEdit1->GetRegexMask()->SetMask(Mask); }
void TkxEditRegexForm::FlagChanged(Boolean Checked) { kxPictureEdit1->GetRegexMask()->SetCaseSensitive(Checked); }
Boolean TkxEditRegexForm::SampleValid(const String& Text) { return kxPictureEdit1->IsValidRegexValue(Text); }
// Tests the text as it stands in the input control, not the mask stored in the test edit.
Boolean TkxEditRegexForm::MaskSyntaxValid() { return kxPictureEdit1->IsValidRegexMask(NewPicture->GetText()); }
String TkxEditRegexForm::Description(const String& Mask) { return kxIniGetRegexDescription(Mask); }

Boolean kxPrpEdit_RegexMask(TkxCustomMaskEdit* Edit) {
    if (!Edit) return false;
    auto form = std::make_unique<TkxEditRegexForm>(Application);
    form->Component = Edit;
    // The original values must be set before ShowModal, because the shared window gets them
    // through OrigMask and OrigFlag.
    form->OrigRegexMask = Edit->GetRegexMask()->GetMask();
    form->OrigCaseSensitive = Edit->GetRegexMask()->GetCaseSensitive();
    if (form->ShowModal() != mrOk) return false;
    Edit->GetRegexMask()->SetMask(form->NewPicture->GetText());
    Edit->GetRegexMask()->SetCaseSensitive(form->AutoFill->GetChecked());
    return true;
}

Boolean kxPrpEdit_RegexMask3(TkxRegexMask* Mask, TWinControl* Parent) {
    if (!Mask) return false;
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(Parent));
    edit->SetVisible(false);
    edit->SetParent(Parent);
    // Assign copies the object as a whole, so settings the window does not show travel to the
    // hidden edit and back.
    edit->GetRegexMask()->Assign(Mask);
    const Boolean ok = kxPrpEdit_RegexMask(edit.get());
    if (ok) Mask->Assign(edit->GetRegexMask());
    return ok;
}

} // namespace velmora
