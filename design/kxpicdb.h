// The mask library's entry editor: one description and one mask. OK is
// refused while the description is blank.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBitBtn;
class TLabel;
class TkxDBEdit;

class TkxEditMaskForm : public TForm {
    VELMORA_CLASS(TkxEditMaskForm, TForm)
public:
    explicit TkxEditMaskForm(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    TkxDBEdit* Description = nullptr;
    TLabel* Label2 = nullptr;
    TkxDBEdit* MaskEdit = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

private:
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

} // namespace velmora
