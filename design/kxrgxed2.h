// The regular-expression selection dialog ("Select Regular Expression
// Mask"): an edit's expression, its case flag and its error message, with
// the design window a button away.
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

class TkxEditRegexMaskdlg : public TForm {
    VELMORA_CLASS(TkxEditRegexMaskdlg, TForm)
public:
    explicit TkxEditRegexMaskdlg(TComponent* AOwner);

    TkxCustomMaskEdit* MyComponent = nullptr;

    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TkxDBComboDlg* RegexMaskEdit = nullptr;
    TMemo* RegexDescription = nullptr;
    TLabel* Label2 = nullptr;
    TMemo* RegexErrorMsgEdit = nullptr;
    TCheckBox* CaseSensitiveCheckbox = nullptr;
    TButton* DesignMaskButton = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    void DesignMask();
    void ShowDescription();

private:
    void FormShow(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// RegexMask.Mask, CaseSensitive and ErrorMessage, written on OK.
Boolean kxPrpEdit_RegexMask2(TkxCustomMaskEdit* Edit);

} // namespace velmora
