// The filterable fields dialog ("Select Filterable Fields"): which fields
// the user of a filter dialog may search, in which order and under which
// label, kept as the dialog's SelectedFields lines (FieldName, optionally
// ";" and a label). The lines change only on OK.
#pragma once

#include "platform/controls/forms.h"

#include <memory>

namespace velmora {

class TBitBtn;
class TButton;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPanel;
class TStringList;
class TStrings;
class TkxFilterDialog;

class TSelFilterFieldsForm : public TForm {
    VELMORA_CLASS(TSelFilterFieldsForm, TForm)
public:
    explicit TSelFilterFieldsForm(TComponent* AOwner);
    ~TSelFilterFieldsForm() override;

    TkxFilterDialog* Dialog = nullptr;
    // Names that may be added, and the working copy of the lines.
    std::unique_ptr<TStringList> SrcListItems;
    std::unique_ptr<TStringList> SelectedList;
    Integer dragFromRow = -1;

    TGroupBox* GroupBox1 = nullptr;
    TListBox* DstList = nullptr;
    TPanel* Panel1 = nullptr;
    TLabel* Label1 = nullptr;
    TEdit* FieldDisplay = nullptr;
    TButton* AddBtn = nullptr;
    TButton* RemoveBtn = nullptr;
    TPanel* OKCancelPanel = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    // The working line of a field: the first whose field part (before ";")
    // is Name, without case; -1 when none.
    Integer FindLine(const String& Name) const;
    // Shows the current item's label, editable for fields outside the
    // dataset's field definitions.
    void UpdateFieldDisplay();
    // "&Add Fields" and "&Remove Fields".
    void AddFields();
    void RemoveFields();
    // The label typed, into the current item's line.
    void StoreFieldDisplay();
    // A drop on the list at Y (client coordinates): the item dragged moves there.
    void DropAt(Integer Y);

private:
    Integer RowAt(Integer Y);
    void FormShow(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};

// Edits SelectedFields of the filter dialog; True when confirmed with OK.
Boolean kxSelectFilterableFields(TkxFilterDialog* Dialog, TStrings* SelectedFields);

} // namespace velmora
