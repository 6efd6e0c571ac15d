/*
 * Lets the user choose the picture settings of one edit and writes them back on OK.
 * kxPrpEdit_PictureMask2 hands the edit over in MyComponent, FormShow copies its settings into the
 * controls, and from then on the dialog works on the controls alone. The design window runs on a
 * temporary hidden edit, so cancelling at either level leaves the real edit unchanged.
 */
#include "design/kxpiced2.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxedtpic.h"
#include "design/kxprppic.h"
#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/panels.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"

#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

TkxEditPictureMaskdlg::TkxEditPictureMaskdlg(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxEditPictureMaskdlg");
    SetCaption(u"Select Picture Mask");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(283);
    SetClientHeight(193);
    Panel1 = Place<TPanel>(this, this, u"Panel1", 4, 4, 277, 147);
    Panel1->SetCaption(u"");
    PictureMaskLabel = PlaceLabel(Panel1, this, u"PictureMaskLabel", u"&Picture Mask", 12, 8);
    PictureMaskEdit = Place<TkxDBComboDlg>(Panel1, this, u"PictureMaskEdit", 12, 23, 256, 21);
    PictureMaskEdit->SetShowButton(true);
    PictureMaskEdit->OnExit = [this](TObject*) { ShowDescription(); };
    // The pick fills both boxes itself, so no separate call to ShowDescription follows.
    PictureMaskEdit->OnCustomDlg = [this](TObject*) {
        kxPickLibraryMask(this, kxPictureMasksSection, PictureMaskEdit, PictureDescription);
    };
    PictureDescription = Place<TMemo>(Panel1, this, u"PictureDescription", 12, 44, 255, 37);
    PictureDescription->SetEnabled(false);
    UsePictureMask = Place<TCheckBox>(Panel1, this, u"UsePictureMask", 16, 86, 200, 17);
    UsePictureMask->SetCaption(u" Us&e Mask to Edit Field in Control");
    AutoFillCheckbox = Place<TCheckBox>(Panel1, this, u"AutoFillCheckbox", 16, 104, 140, 17);
    AutoFillCheckbox->SetCaption(u" Auto &Fill");
    AllowInvalidCheckbox = Place<TCheckBox>(Panel1, this, u"AllowInvalidCheckbox", 16, 122, 140, 17);
    AllowInvalidCheckbox->SetCaption(u" Allo&w Invalid Exit");
    DesignMaskButton = Place<TButton>(Panel1, this, u"DesignMaskButton", 168, 110, 97, 27);
    DesignMaskButton->SetCaption(u"De&sign Mask");
    DesignMaskButton->OnClick = [this](TObject*) { DesignMask(); };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 104, 160, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 194, 160, 77, 27);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

void TkxEditPictureMaskdlg::VerifyKeyValue(String& Description, String& Mask) {
    kxVerifyPictureKeyValue(Description, Mask);
}

void TkxEditPictureMaskdlg::ShowDescription() {
    // The lookup goes by the mask text in the box, so it has to be repeated whenever code changes
    // that text.
    PictureDescription->SetText(kxIniGetPictureDescription(PictureMaskEdit->GetText()));
}

void TkxEditPictureMaskdlg::FormShow(TObject*) {
    if (MyComponent) {
        TkxDBPicture* picture = MyComponent->GetPicture();
        AllowInvalidCheckbox->SetChecked(picture->GetAllowInvalidExit());
        PictureMaskEdit->SetText(picture->GetPictureMask());
        AutoFillCheckbox->SetChecked(picture->GetAutoFill());
        UsePictureMask->SetChecked(MyComponent->GetUsePictureMask());
        auto* bound = dynamic_cast<TkxDBCustomEdit*>(MyComponent);
        // Only a data-bound edit class has a source to ask. A non-null dataSet therefore also
        // proves that bound is non-null, which the block below relies on.
        TDataSet* dataSet = bound && bound->GetDataSource() ? bound->GetDataSource()->GetDataSet() : nullptr;
        if (dataSet) {
            // A non-empty result means the table supplies the field's picture. The box, its button
            // and the design button are then all closed, since each of them could change the mask.
            if (!kxPdxPictureMask(dataSet, bound->GetDataField()).empty()) {
                PictureMaskEdit->SetEnabled(false);
                PictureMaskEdit->SetShowButton(false);
                DesignMaskButton->SetEnabled(false);
                PictureMaskLabel->SetCaption(u"&Picture Mask (From Paradox Table)");
            }
            // This overrides the value loaded above. With a dataset present the box is cleared and
            // locked, so OK writes false even if the edit allowed an invalid exit before.
            AllowInvalidCheckbox->SetChecked(false);
            AllowInvalidCheckbox->SetEnabled(false);
        }
    }
    ShowDescription();
}

// Takes the values now shown, not those of MyComponent, so unsaved changes carry over into the
// design window. If that window is accepted, three settings return to the controls; the edit
// itself still waits for this dialog's OK. UsePictureMask plays no part here.
void TkxEditPictureMaskdlg::DesignMask() {
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(this));
    // Hidden before it gets a parent, so it does not appear in the dialog.
    edit->SetVisible(false);
    edit->SetParent(this);
    edit->GetPicture()->SetPictureMask(PictureMaskEdit->GetText());
    edit->GetPicture()->SetAutoFill(AutoFillCheckbox->GetChecked());
    edit->GetPicture()->SetAllowInvalidExit(AllowInvalidCheckbox->GetChecked());
    if (!kxPrpEdit_PictureMask(edit.get())) return;
    PictureMaskEdit->SetText(edit->GetPicture()->GetPictureMask());
    AutoFillCheckbox->SetChecked(edit->GetPicture()->GetAutoFill());
    AllowInvalidCheckbox->SetChecked(edit->GetPicture()->GetAllowInvalidExit());
    ShowDescription();
}

void TkxEditPictureMaskdlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_F1) return;
    kxALinkHelp(GetHandle(), u"Picture_Masks");
    Key = 0;
}

// Returns true for OK even when no value differs, and false for Cancel or a null Edit. The enabled
// state of the mask box doubles as the sign that the mask may be written, so FormShow must stay
// the one place that decides it.
Boolean kxPrpEdit_PictureMask2(TkxCustomMaskEdit* Edit) {
    if (!Edit) return false;
    auto dlg = std::make_unique<TkxEditPictureMaskdlg>(Application);
    // Set before ShowModal, because FormShow reads it while the dialog opens.
    dlg->MyComponent = Edit;
    if (dlg->ShowModal() != mrOk) return false;
    TkxDBPicture* picture = Edit->GetPicture();
    // The table's own mask cannot be replaced: writing it back would only
    // draw the picture object's refusal.
    if (dlg->PictureMaskEdit->GetEnabled()) picture->SetPictureMask(dlg->PictureMaskEdit->GetText());
    picture->SetAutoFill(dlg->AutoFillCheckbox->GetChecked());
    picture->SetAllowInvalidExit(dlg->AllowInvalidCheckbox->GetChecked());
    Edit->SetUsePictureMask(dlg->UsePictureMask->GetChecked());
    return true;
}

} // namespace velmora
