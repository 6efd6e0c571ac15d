// The two-value prompt of the grid's title filter menu: "Custom Filter"
// with the smallest and largest values of a range (the oldest and newest
// dates, in date-time pickers, for a date field). On OK a text that does
// not convert to the field's type is reported and the window stays open.
#pragma once

#include "platform/controls/forms.h"
#include "platform/data/field.h"

namespace velmora {

class TButton;
class TLabel;
class TkxDBDateTimePicker;
class TkxDBEdit;

class TkxInputTwoStringForm : public TForm {
    VELMORA_CLASS(TkxInputTwoStringForm, TForm)
public:
    explicit TkxInputTwoStringForm(TComponent* AOwner);

    TLabel* FieldLabel = nullptr;
    TLabel* FilterLabel = nullptr;
    TLabel* FilterLabel2 = nullptr;
    TkxDBEdit* filtervalue = nullptr;
    TkxDBEdit* filterValue2 = nullptr;
    TkxDBDateTimePicker* FilterDateEdit = nullptr;
    TkxDBDateTimePicker* FilterDateEdit2 = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TField* Field = nullptr;
    Boolean OKBtnpressed = false;

    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void OKBtnClick(TObject* Sender);

private:
    Boolean FResizing = false;
};

// True when closed with OK; AValue1 (smallest or oldest) and AValue2
// (largest or newest) then hold the texts entered.
Boolean kxInputTwoStringDialog(TComponent* AOwner, TField* AField, const String& ACaption, String& AValue1,
                               String& AValue2);

} // namespace velmora
