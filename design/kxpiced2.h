// The picture-mask selection dialog ("Select Picture Mask"): every picture
// setting of an edit, with the design window a button away. A data-bound
// edit cannot allow an invalid exit; one whose table defines the field's
// picture itself cannot change its mask here.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBitBtn;
class TButton;
class TCheckBox;
class TLabel;
class TMemo;
class TPanel;
class TkxCustomMaskEdit;
class TkxDBComboDlg;

class TkxEditPictureMaskdlg : public TForm {
    VELMORA_CLASS(TkxEditPictureMaskdlg, TForm)
public:
    explicit TkxEditPictureMaskdlg(TComponent* AOwner);

    TkxCustomMaskEdit* MyComponent = nullptr;

    TPanel* Panel1 = nullptr;
    TLabel* PictureMaskLabel = nullptr;
    TkxDBComboDlg* PictureMaskEdit = nullptr;
    TMemo* PictureDescription = nullptr;
    TCheckBox* UsePictureMask = nullptr;
    TCheckBox* AutoFillCheckbox = nullptr;
    TCheckBox* AllowInvalidCheckbox = nullptr;
    TButton* DesignMaskButton = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    // kxVerifyPictureKeyValue.
    void VerifyKeyValue(String& Description, String& Mask);
    // "De&sign Mask": the design window on a hidden edit with the values shown.
    void DesignMask();
    void ShowDescription();

private:
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// Picture.PictureMask, AutoFill, AllowInvalidExit and the edit's
// UsePictureMask, written on OK. A mask the table defines is not written.
Boolean kxPrpEdit_PictureMask2(TkxCustomMaskEdit* Edit);

} // namespace velmora
