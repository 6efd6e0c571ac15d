// The add-fields picker ("Add Fields"): the names of a dataset's fields, or
// of a list, that are not in the current list yet (compared without case),
// alphabetical unless sorted by table field order; the names selected are
// appended to a selection on OK.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBevel;
class TBitBtn;
class TCheckBox;
class TDataSet;
class TLabel;
class TListBox;
class TStrings;

class TkxSelectField : public TForm {
    VELMORA_CLASS(TkxSelectField, TForm)
public:
    explicit TkxSelectField(TComponent* AOwner);

    TDataSet* MyDataSet = nullptr;
    TStrings* AvailList = nullptr;
    TStrings* CurrentList = nullptr;
    Boolean FilterListFlag = false;

    TBevel* Bevel1 = nullptr;
    TLabel* Label1 = nullptr;
    TListBox* ListBox1 = nullptr;
    TCheckBox* SortAvailCheckbox = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    // Refills the list from the dataset or AvailList.
    void FillList();

private:
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

Boolean kxDlgSelectFields(TDataSet* DataSet, TStrings* CurrentList, TStrings* Selection);
Boolean kxDlgSelectFilterFields(TStrings* AvailList, TStrings* CurrentList, TStrings* Selection);

} // namespace velmora
