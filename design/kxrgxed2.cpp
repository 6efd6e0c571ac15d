/*
 * A dialog for choosing a regular-expression mask, its error message and its case flag, with
 * buttons to pick from a library or open the design window. FormShow loads the controls from
 * MyComponent, and the user's changes stay in the controls until kxPrpEdit_RegexMask2 writes them
 * to the edit after OK. DesignMask passes the current values through a hidden edit, so even a
 * finished design can still be dropped with Cancel.
 */
#include "design/kxrgxed2.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxedtpic.h"
#include "design/kxprprx.h"
#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/panels.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"

#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

TkxEditRegexMaskdlg::TkxEditRegexMaskdlg(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxEditRegexMaskdlg");
    SetCaption(u"Select Regular Expression Mask");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(425);
    SetClientHeight(282);
    Panel1 = Place<TPanel>(this, this, u"Panel1", 4, 4, 413, 237);
    Panel1->SetCaption(u"");
    Label1 = PlaceLabel(Panel1, this, u"Label1", u"&Regular Expression", 12, 8);
    RegexMaskEdit = Place<TkxDBComboDlg>(Panel1, this, u"RegexMaskEdit", 11, 27, 390, 21);
    RegexMaskEdit->SetShowButton(true);
    // The description follows the mask when the user leaves the field, not with each key typed.
    RegexMaskEdit->OnExit = [this](TObject*) { ShowDescription(); };
    RegexMaskEdit->OnCustomDlg = [this](TObject*) {
        kxPickLibraryMask(this, kxRegexMasksSection, RegexMaskEdit, RegexDescription);
    };
    RegexDescription = Place<TMemo>(Panel1, this, u"RegexDescription", 10, 49, 391, 53);
    // Disabled because it shows text looked up from the mask; what it holds is not saved.
    RegexDescription->SetEnabled(false);
    Label2 = PlaceLabel(Panel1, this, u"Label2", u"Error Message", 11, 124);
    RegexErrorMsgEdit = Place<TMemo>(Panel1, this, u"RegexErrorMsgEdit", 10, 140, 391, 49);
    CaseSensitiveCheckbox = Place<TCheckBox>(Panel1, this, u"CaseSensitiveCheckbox", 12, 200, 120, 17);
    CaseSensitiveCheckbox->SetCaption(u"Case Sensitive");
    DesignMaskButton = Place<TButton>(Panel1, this, u"DesignMaskButton", 291, 195, 97, 27);
    DesignMaskButton->SetCaption(u"De&sign Mask");
    DesignMaskButton->OnClick = [this](TObject*) { DesignMask(); };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 116, 247, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 206, 247, 77, 27);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
    AfterConstruction();
}

void TkxEditRegexMaskdlg::ShowDescription() {
    RegexDescription->SetText(kxIniGetRegexDescription(RegexMaskEdit->GetText()));
}

void TkxEditRegexMaskdlg::FormShow(TObject*) {
    if (MyComponent) {
        TkxRegexMask* mask = MyComponent->GetRegexMask();
        CaseSensitiveCheckbox->SetChecked(mask->GetCaseSensitive());
        RegexMaskEdit->SetText(mask->GetMask());
        RegexErrorMsgEdit->SetText(mask->GetErrorMessage());
    }
    // Comes after the mask text is set, since the lookup uses that text. It also runs when no
    // component is given.
    ShowDescription();
}

// Opens the design window on what the dialog shows now, which may differ from the component's
// stored mask. The error message is not part of that window, so its field is left alone.
void TkxEditRegexMaskdlg::DesignMask() {
    std::unique_ptr<TkxCustomMaskEdit> edit(new TkxCustomMaskEdit(this));
    edit->SetVisible(false);
    edit->SetParent(this);
    edit->GetRegexMask()->SetMask(RegexMaskEdit->GetText());
    edit->GetRegexMask()->SetCaseSensitive(CaseSensitiveCheckbox->GetChecked());
    // Cancel leaves the dialog's controls as they were; the smart pointer frees the hidden edit on
    // both paths.
    if (!kxPrpEdit_RegexMask(edit.get())) return;
    RegexMaskEdit->SetText(edit->GetRegexMask()->GetMask());
    CaseSensitiveCheckbox->SetChecked(edit->GetRegexMask()->GetCaseSensitive());
    ShowDescription();
}

void TkxEditRegexMaskdlg::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_F1) return;
    kxALinkHelp(GetHandle(), u"Picture_Masks");
    // The key counts as handled and does not go on to the focused control.
    Key = 0;
}

Boolean kxPrpEdit_RegexMask2(TkxCustomMaskEdit* Edit) {
    if (!Edit) return false;
    auto dlg = std::make_unique<TkxEditRegexMaskdlg>(Application);
    // Must be set before ShowModal, because FormShow reads the starting values from it.
    dlg->MyComponent = Edit;
    if (dlg->ShowModal() != mrOk) return false;
    // The dialog still exists here, so its controls can be read. Nothing has been written to the
    // edit before this point, which makes a false result mean that it is unchanged.
    TkxRegexMask* mask = Edit->GetRegexMask();
    mask->SetMask(dlg->RegexMaskEdit->GetText());
    mask->SetCaseSensitive(dlg->CaseSensitiveCheckbox->GetChecked());
    mask->SetErrorMessage(dlg->RegexErrorMsgEdit->GetText());
    return true;
}

} // namespace velmora
