/*
 * Runs the picture-mask design window on a copy of the mask and auto-fill values and writes them
 * back to the target after OK. The entry routines differ in where the values live: in a mask
 * edit's picture, in the published properties of another edit, or in a picture object alone. The
 * first two share RunPictureWindow, and the third wraps its object in a temporary edit and calls
 * the first. The form itself supplies the picture-specific answers that the shared mask window
 * asks for through its virtual methods.
 */
#include "design/kxprppic.h"

#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "platform/controls/checkbox.h"
#include "platform/windows/application.h"

#include <memory>

namespace velmora {

namespace {

const TkxMaskDesignForm::TTexts& PictureTexts() {
    static const TkxMaskDesignForm::TTexts texts{
        u"Design Picture Mask", u"Edit Picture Mask", u"&Picture Mask", u" &AutoFill", u"Test Picture Mask",
        kxPictureMasksSection, u"Picture_Masks", 16};
    return texts;
}

// Shows the window on a component with the values found at opening; the
// values chosen come back on OK.
Boolean RunPictureWindow(TComponent* Component, String& Mask, Boolean& AutoFill) {
    auto form = std::make_unique<TkxEditPictureForm>(Application);
    form->Component = Component;
    form->OrigPictureMask = Mask;
    form->OrigAutoFill = AutoFill;
    // On Cancel the references keep the caller's values; on OK they are read from the controls
    // before the form is destroyed at return.
    if (form->ShowModal() != mrOk) return false;
    Mask = form->NewPicture->GetText();
    AutoFill = form->AutoFill->GetChecked();
    return true;
}

} // namespace

TkxEditPictureForm::TkxEditPictureForm(TComponent* AOwner) : TkxMaskDesignForm(AOwner, PictureTexts()) {
    SetName(u"kxEditPictureForm");
    AfterConstruction();
}

// Each change goes straight to the test edit, so SampleValid and MaskSyntaxValid judge the mask
// and flag last passed in.
void TkxEditPictureForm::MaskChanged(const String& Mask) { kxPictureEdit1->GetPicture()->SetPictureMask(Mask); }
void TkxEditPictureForm::FlagChanged(Boolean Checked) { kxPictureEdit1->GetPicture()->SetAutoFill(Checked); }
Boolean TkxEditPictureForm::SampleValid(const String& Text) { return kxPictureEdit1->IsValidPictureValue(Text); }
Boolean TkxEditPictureForm::MaskSyntaxValid() {
    return kxPictureEdit1->IsValidPictureMask(kxPictureEdit1->GetPicture()->GetPictureMask());
}
String TkxEditPictureForm::Description(const String& Mask) { return kxIniGetPictureDescription(Mask); }

Boolean kxPrpEdit_PictureMask(TkxCustomMaskEdit* Edit) {
    if (!Edit) return false;
    String mask = Edit->GetPicture()->GetPictureMask();
    Boolean autoFill = Edit->GetPicture()->GetAutoFill();
    if (!RunPictureWindow(Edit, mask, autoFill)) return false;
    Edit->GetPicture()->SetPictureMask(mask);
    Edit->GetPicture()->SetAutoFill(autoFill);
    return true;
}

Boolean kxPrpEdit_PictureMaskGen(TCustomEdit* Edit) {
    if (!Edit) return false;
    String mask = kxGetControlPictureMask(Edit);
    // Both values are taken before the window opens and passed by reference, so after OK the same
    // variables hold the new ones.
    Boolean autoFill = kxGetControlAutoFill(Edit);
    if (!RunPictureWindow(Edit, mask, autoFill)) return false;
    kxSetControlPictureMask(Edit, mask);
    kxSetControlAutoFill(Edit, autoFill);
    return true;
}

Boolean kxPrpEdit_PictureMask3(TkxDBPicture* Picture, TWinControl* Parent) {
    if (!Picture) return false;
    // The temporary edit is owned by Parent but destroyed by the smart pointer at the end of this
    // call, on the failing paths as well.
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(Parent));
    // Hidden before it gets a parent, so it does not appear on the form.
    edit->SetVisible(false);
    edit->SetParent(Parent);
    edit->GetPicture()->SetPictureMask(Picture->GetPictureMask());
    edit->GetPicture()->SetAutoFill(Picture->GetAutoFill());
    edit->GetPicture()->SetAllowInvalidExit(Picture->GetAllowInvalidExit());
    const Boolean ok = kxPrpEdit_PictureMask(edit.get());
    // Picture is written just after OK; until then the changes exist in the hidden edit alone.
    if (ok) {
        Picture->SetPictureMask(edit->GetPicture()->GetPictureMask());
        Picture->SetAutoFill(edit->GetPicture()->GetAutoFill());
        Picture->SetAllowInvalidExit(edit->GetPicture()->GetAllowInvalidExit());
    }
    return ok;
}

} // namespace velmora
