// What the picture-mask and the regular-expression design windows share:
// a mask box whose button picks from the mask library, the library
// description under it, syntax verification, a sample box checked against
// the mask as it is typed, the Status panel that shows every result, and
// saving the mask into the library. The two windows differ in their texts,
// their library section and the mask engine they ask.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBitBtn;
class TButton;
class TCheckBox;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TkxDBComboDlg;
class TkxDBEdit;

class TkxMaskDesignForm : public TForm {
    VELMORA_CLASS(TkxMaskDesignForm, TForm)
public:
    ~TkxMaskDesignForm() override;

    // The edit being designed; nil for none.
    TComponent* Component = nullptr;

    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TkxDBComboDlg* NewPicture = nullptr;
    TMemo* PictureDescription = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button2 = nullptr;
    TCheckBox* AutoFill = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label2 = nullptr;
    TkxDBEdit* kxPictureEdit1 = nullptr;
    TButton* Button3 = nullptr;
    TPanel* Status = nullptr;
    TButton* Button4 = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    // The commands, as their buttons and boxes run them.
    void VerifySyntax();
    void TestValue();
    void RestoreOriginal();
    void PickFromLibrary();
    void SaveMask();
    void ShowDescription();

    // The texts of one window.
    struct TTexts {
        const Char* Caption;
        const Char* EditGroup;
        const Char* MaskLabel;
        const Char* CheckBox;
        const Char* TestGroup;
        const Char* Section;
        const Char* HelpTopic;
        Integer VerifyLeft;
    };

protected:
    TkxMaskDesignForm(TComponent* AOwner, const TTexts& Texts);

    // The mask engine of the window.
    virtual void MaskChanged(const String& Mask) = 0;
    virtual void FlagChanged(Boolean Checked) = 0;
    virtual Boolean SampleValid(const String& Text) = 0;
    virtual Boolean MaskSyntaxValid() = 0;
    virtual String Description(const String& Mask) = 0;
    virtual String ValidText() = 0;
    virtual String InvalidValueText() = 0;
    virtual String ValidSyntaxText() = 0;
    virtual String InvalidSyntaxText() = 0;
    // The mask and flag found at opening.
    virtual String OrigMask() = 0;
    virtual Boolean OrigFlag() = 0;

private:
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    String FSection;
    String FHelpTopic;
};

} // namespace velmora
