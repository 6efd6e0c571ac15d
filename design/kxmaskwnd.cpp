/*
 * Builds the window shared by the mask designers and runs its commands, leaving every question
 * about the mask itself to virtual methods. Text typed into the mask box goes to MaskChanged and
 * the check box to FlagChanged, so the engine holds the current state when SampleValid or
 * MaskSyntaxValid is asked. Results appear as the caption of Status. Component has to be set
 * before the window is shown, because FormShow loads the original mask and flag on its account.
 */
#include "design/kxmaskwnd.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxedtpic.h"
#include "design/kxpicdb.h"
#include "design/vldsgn.h"
#include "edits/kxdbedit.h"
#include "edits/kxdotdot.h"
#include "foundation/kxcommon.h"
#include "platform/controls/checkbox.h"
#include "platform/controls/memo.h"
#include "platform/controls/panels.h"
#include "platform/windows/keyboard.h"

#include <memory>

namespace velmora {

using design::Place;
using design::PlaceBitBtn;
using design::PlaceLabel;

// The section and help topic are kept as String members because they are needed after
// construction. The handlers set here reach pure virtual methods, so nothing in this constructor
// may trigger them before the derived object exists.
TkxMaskDesignForm::TkxMaskDesignForm(TComponent* AOwner, const TTexts& Texts)
    : TForm(AOwner), FSection(Texts.Section), FHelpTopic(Texts.HelpTopic) {
    SetCaption(Texts.Caption);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    SetClientWidth(473);
    SetClientHeight(267);

    GroupBox1 = Place<TGroupBox>(this, this, u"GroupBox1", 0, 8, 377, 161);
    GroupBox1->SetCaption(Texts.EditGroup);
    Label1 = PlaceLabel(GroupBox1, this, u"Label1", Texts.MaskLabel, 16, 24);
    NewPicture = Place<TkxDBComboDlg>(GroupBox1, this, u"NewPicture", 16, 40, 353, 21);
    NewPicture->SetShowButton(true);
    NewPicture->OnChange = [this](TObject*) { MaskChanged(NewPicture->GetText()); };
    NewPicture->OnExit = [this](TObject*) { ShowDescription(); };
    NewPicture->OnCustomDlg = [this](TObject*) { PickFromLibrary(); };
    PictureDescription = Place<TMemo>(GroupBox1, this, u"PictureDescription", 16, 64, 353, 49);
    // The description is display text: it is looked up from the mask or set by the library
    // commands, not typed here.
    PictureDescription->SetEnabled(false);
    PictureDescription->SetColor(clInactiveBorder);
    Button1 = Place<TButton>(GroupBox1, this, u"Button1", Texts.VerifyLeft, 124, 105, 25);
    Button1->SetCaption(u"&Verify Syntax");
    Button1->OnClick = [this](TObject*) { VerifySyntax(); };
    Button2 = Place<TButton>(GroupBox1, this, u"Button2", 136, 124, 105, 25);
    Button2->SetCaption(u"&Restore Original");
    Button2->OnClick = [this](TObject*) { RestoreOriginal(); };
    AutoFill = Place<TCheckBox>(GroupBox1, this, u"AutoFill", 268, 132, 97, 17);
    AutoFill->SetCaption(Texts.CheckBox);
    AutoFill->OnClick = [this](TObject*) { FlagChanged(AutoFill->GetChecked()); };

    GroupBox2 = Place<TGroupBox>(this, this, u"GroupBox2", 0, 176, 377, 65);
    GroupBox2->SetCaption(Texts.TestGroup);
    Label2 = PlaceLabel(GroupBox2, this, u"Label2", u"&Sample Value", 16, 21);
    kxPictureEdit1 = Place<TkxDBEdit>(GroupBox2, this, u"kxPictureEdit1", 16, 37, 249, 21);
    kxPictureEdit1->SetUsePictureMask(true);
    kxPictureEdit1->OnChange = [this](TObject*) { TestValue(); };
    Button3 = Place<TButton>(GroupBox2, this, u"Button3", 280, 32, 89, 25);
    Button3->SetCaption(u"&Test Value");
    Button3->OnClick = [this](TObject*) { TestValue(); };

    // Top 246 plus height 21 gives 267, the client height, so the panel sits on the bottom edge
    // even before alignment.
    Status = Place<TPanel>(this, this, u"Status", 0, 246, 473, 21);
    Status->SetAlign(alBottom);
    Status->SetBevelInner(bvLowered);
    Status->SetCaption(u"");
    Button4 = Place<TButton>(this, this, u"Button4", 388, 44, 77, 25);
    Button4->SetCaption(u"&Save Mask");
    Button4->OnClick = [this](TObject*) { SaveMask(); };
    OKBtn = PlaceBitBtn(this, this, u"OKBtn", bkOK, 388, 160, 77, 27);
    CancelBtn = PlaceBitBtn(this, this, u"CancelBtn", bkCancel, 388, 196, 77, 27);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };
}

TkxMaskDesignForm::~TkxMaskDesignForm() {
    // A destructor is implicitly noexcept, so an exception leaving it would end the program.
    try {
        kxClosePictureIni();
    } catch (...) {
        // a library that cannot be flushed now is written by its next use
    }
}

void TkxMaskDesignForm::FormShow(TObject*) {
    if (Component) {
        NewPicture->SetText(OrigMask());
        AutoFill->SetChecked(OrigFlag());
    }
    // The engine is told both values explicitly, so it starts in step with the boxes even when
    // there is no Component and nothing was loaded.
    MaskChanged(NewPicture->GetText());
    FlagChanged(AutoFill->GetChecked());
    ShowDescription();
}

// Runs when the mask box loses focus and when the window opens, not on each keystroke.
void TkxMaskDesignForm::ShowDescription() { PictureDescription->SetText(Description(NewPicture->GetText())); }

void TkxMaskDesignForm::VerifySyntax() {
    Status->SetCaption(MaskSyntaxValid() ? ValidSyntaxText() : InvalidSyntaxText());
}

void TkxMaskDesignForm::TestValue() {
    Status->SetCaption(SampleValid(kxPictureEdit1->GetText()) ? ValidText() : InvalidValueText());
}

void TkxMaskDesignForm::RestoreOriginal() {
    // Without a Component there is no original to return to, and the boxes keep what they show.
    if (!Component) return;
    NewPicture->SetText(OrigMask());
    AutoFill->SetChecked(OrigFlag());
}

void TkxMaskDesignForm::PickFromLibrary() {
    // The sample was typed for the previous mask, so a successful pick empties it; a cancelled
    // pick leaves it alone.
    if (kxPickLibraryMask(this, FSection, NewPicture, PictureDescription)) kxPictureEdit1->SetText(u"");
}

// The entry editor works on copies of the mask and description. Cancel leaves this window and the
// library as they were. On OK the edited texts come back first, and the library entry is then
// written from these boxes, so window and library agree. The entry editor has already refused an
// empty description by then.
void TkxMaskDesignForm::SaveMask() {
    auto editor = std::make_unique<TkxEditMaskForm>(this);
    editor->Description->SetText(PictureDescription->GetText());
    editor->MaskEdit->SetText(NewPicture->GetText());
    if (editor->ShowModal() != mrOk) return;
    NewPicture->SetText(editor->MaskEdit->GetText());
    PictureDescription->SetText(editor->Description->GetText());
    kxSaveLibraryMask(FSection, PictureDescription->GetText(), NewPicture->GetText());
}

void TkxMaskDesignForm::FormKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key != VK_F1) return;
    kxALinkHelp(GetHandle(), FHelpTopic);
    // Key preview brings the key here before the focused control; zeroing it keeps that control
    // from handling F1 too.
    Key = 0;
}

} // namespace velmora
