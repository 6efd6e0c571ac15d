// The combo items editor ("Edit Combo List"): edits a combo's item list as
// plain lines or, with mapping, as pairs of a displayed and a stored value
// (displayed, TAB, stored). The list changes only on OK; a row without a
// displayed value is no item and is not written.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TBitBtn;
class TButton;
class TCheckBox;
class TMemo;
class TPageControl;
class TPanel;
class TStringGrid;
class TStrings;
class TTabSheet;

class TkxPrpEditComboList : public TForm {
    VELMORA_CLASS(TkxPrpEditComboList, TForm)
public:
    explicit TkxPrpEditComboList(TComponent* AOwner);

    TStrings* Items = nullptr;
    Boolean MapList = false;
    Boolean changed = false;
    Boolean init = false;
    Boolean okBtnPressed = false;
    Boolean changingMapCheckbox = false;
    Integer startWidth1 = 111;

    TPageControl* Notebook = nullptr;
    TTabSheet* MapListPage = nullptr;
    TTabSheet* NoMapListPage = nullptr;
    TStringGrid* StringGrid1 = nullptr;
    TMemo* Memo1 = nullptr;
    TPanel* Panel1 = nullptr;
    TCheckBox* SeparateStoredList = nullptr;
    TButton* btnRemoveItem = nullptr;
    TButton* Button1 = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;

    void SeparateStoredListClick();
    void StringGrid1KeyDown(Word& Key, TShiftState Shift);
    void RemoveItem();
    void ClearList();
    // The edited items into List, as OK writes them.
    void WriteItems(TStrings* List);

private:
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void CalcColumnWidths();
    Boolean IsEmptyRow(Integer Row) const;
    // The current row goes; the one data row left is emptied, not removed.
    void DeleteCurrentRow();
    void AddRow();
    Integer LastRow() const;
};

// True on OK: Items holds the edited list and MapList the mapping state.
Boolean kxEditComboList(TStrings* Items, Boolean& MapList);

// The about box.
class TLabel;
class TBevel;

class TVLAboutForm : public TForm {
    VELMORA_CLASS(TVLAboutForm, TForm)
public:
    explicit TVLAboutForm(TComponent* AOwner);

    String AVersion;

    TLabel* MakerLabel = nullptr;
    TLabel* ProductName = nullptr;
    TLabel* Version = nullptr;
    TLabel* Notice = nullptr;
    TBevel* Bevel1 = nullptr;
    TButton* OKButton = nullptr;
};

} // namespace velmora
