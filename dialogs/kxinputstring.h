// The one-value prompt of the grid's title filter menu: "Custom Filter",
// a label naming what is asked and a text edit, or a date-time picker for
// a date field. On OK a text that does not convert to the field's type is
// reported and the window stays open.
#pragma once

#include "platform/controls/forms.h"
#include "platform/data/field.h"

namespace velmora {

class TButton;
class TLabel;
class TkxDBDateTimePicker;
class TkxDBEdit;

class TkxInputStringForm : public TForm {
    VELMORA_CLASS(TkxInputStringForm, TForm)
public:
    explicit TkxInputStringForm(TComponent* AOwner);

    TLabel* FilterLabel = nullptr;
    TkxDBEdit* filtervalue = nullptr;
    TkxDBDateTimePicker* FilterDateEdit = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    // The field the value is for.
    TField* Field = nullptr;
    Boolean OKBtnpressed = false;

    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void OKBtnClick(TObject* Sender);

private:
    Boolean FResizing = false;
};

// True when closed with OK; AValue then holds the text entered (for a date
// field the picker's text).
Boolean kxInputStringDialog(TComponent* AOwner, TField* AField, const String& ACaption, String& AValue);
// True when closed with OK; ADate then holds the picker's date.
Boolean kxInputDateDialogAsDate(TComponent* AOwner, TField* AField, const String& ACaption, TDateTime& ADate);

} // namespace velmora
