// The filter dialog's window, "Super Search": the searchable fields on the
// left (all of them, or only those with a criterion), the selected field's
// criterion on the right, either by value (value, kind of match, case and
// non-matching) or by range (starting and ending value). The window edits
// its own copy of the criteria; the dialog copies them back when it closes
// with OK. A value that does not fit its field keeps the field selected and
// its editor focused, with no message; moving on stores the criterion.
//
// The file is named apart from the filter dialog component's unit
// (filter/kxfltdlg.h), whose window this is.
#pragma once

#include "filter/kxfltdlg.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/rtl/list.h"

#include <memory>

namespace velmora {

class TBitBtn;
class TButton;
class TCustomEdit;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TPanel;
class TTabSheet;
class TkxCheckBox;
class TkxDBComboBox;
class TkxDBDateTimePicker;
class TkxDBEdit;
class TkxRadioGroup;

class TkxFilterDlg : public TForm {
    VELMORA_CLASS(TkxFilterDlg, TForm)
public:
    TkxFilterDlg(TComponent* AOwner, TkxFilterDialog* ADlgComponent);
    ~TkxFilterDlg() override;

    // Frees every entry of ToList and copies the criteria of FromList, the
    // field names found anew from the labels.
    void CopyList(TList* FromList, TList* ToList);
    // The criterion whose label equals ADisplayLabel (case and "~" aside).
    Boolean GetFilterField(const String& ADisplayLabel, TkxFieldInfo*& FldInfo);
    // Stores, changes or (with no values left) removes a criterion.
    void SetFilterfield(const String& ADisplayLabel, TkxFilterMatchType AMatchType, const String& AFilterValue,
                        const String& AMinValue, const String& AMaxValue, Boolean ACaseSensitive,
                        Boolean ANonMatching);
    void RefreshFieldList(Boolean ShowAll);
    // Stores the editors into the criterion of the field shown so far and
    // shows the selected field's; False (the selection put back) when an
    // editor holds a value that does not fit.
    Boolean SelectField(Boolean FieldChanged);
    void SelectPage();
    void SelectFocus();
    void UpdateFilterEditControl();
    void ShowValueRangeTabs();
    void AdjustFieldTabSet(Integer NewTab);
    Boolean ValidEditValue(const String& Value);
    Boolean ValidEditValues(const String& Value);
    void RefreshClearbutton();
    TFieldType GetFieldType(const String& Label);
    Boolean IsValueField(const String& Label);
    Boolean IsValueType(TFieldType FieldType);
    String GetSQLPropertyname();
    void ApplyIntl();

    // ---- state
    Integer LastItemIndex = -1;
    Boolean FormActivated = false;
    TComponent* DlgComponent = nullptr;
    TDataSet* DlgDataSet = nullptr;
    std::unique_ptr<TList> FieldInfo;
    TCustomEdit* MinValueEditControl = nullptr;
    TCustomEdit* MaxValueEditControl = nullptr;
    TCustomEdit* FilterValueEditControl = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    Boolean FilterChanged = false;

    // ---- controls
    TPanel* FieldListPanel = nullptr;
    TPanel* FieldsLabelPanel = nullptr;
    TLabel* FieldsLbl = nullptr;
    TPageControl* FieldTabSet = nullptr;
    TTabSheet* tsAll = nullptr;
    TTabSheet* tsSearched = nullptr;
    TListBox* FieldsListBox = nullptr;
    TPanel* FieldOrderPanel = nullptr;
    TkxRadioGroup* FieldOrder = nullptr;
    TPanel* FieldCriteriaPanel = nullptr;
    TPanel* CriteriaLabelPanel = nullptr;
    TLabel* FieldCriteria = nullptr;
    TPageControl* SelectNotebook = nullptr;
    TTabSheet* TabSheet1 = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TLabel* FieldValueLbl = nullptr;
    TkxDBEdit* FilterValueEdit = nullptr;
    TkxDBComboBox* FilterValueCombo = nullptr;
    TkxDBDateTimePicker* FilterValueDatePicker = nullptr;
    TBitBtn* FilterValueClearButton = nullptr;
    TkxRadioGroup* MatchTypeGroup = nullptr;
    TGroupBox* CheckBoxGroup = nullptr;
    TkxCheckBox* CaseSensitive = nullptr;
    TkxCheckBox* Nonmatching = nullptr;
    TLabel* StartingRangeLbl = nullptr;
    TLabel* EndingRangeLbl = nullptr;
    TEdit* MinValueEdit = nullptr;
    TEdit* MaxValueEdit = nullptr;
    TkxDBDateTimePicker* MinDateEdit = nullptr;
    TkxDBDateTimePicker* MaxDateEdit = nullptr;
    TBitBtn* MinValueClearButton = nullptr;
    TBitBtn* MaxValueClearButton = nullptr;
    TPanel* ButtonPanel = nullptr;
    TButton* ViewButton = nullptr;
    TButton* ClearSearchButton = nullptr;
    TPanel* OKCancelPanel = nullptr;

    // ---- handlers, as the form names them
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FieldsListBoxClick(TObject* Sender);
    void FieldOrderClick(TObject* Sender);
    void FieldTabSetChanging(TObject* Sender, bool& AllowChange);
    void FieldTabSetChange(TObject* Sender);
    void MatchTypeGroupClick(TObject* Sender);
    void ViewButtonClick(TObject* Sender);
    void ClearSearchButtonClick(TObject* Sender);
    void FilterValueClearButtonClick(TObject* Sender);
    void MinValueClearButtonClick(TObject* Sender);
    void MaxValueClearButtonClick(TObject* Sender);
    void FilterValueComboChange(TObject* Sender);
    void FilterValueDatePickerChange(TObject* Sender);
    void MinValueEditChange(TObject* Sender);
    void MaxValueEditChange(TObject* Sender);
    // Draws a value/range tab itself: the style's tab background and the
    // centred caption.
    void SelectNotebookDrawTab(TObject* Control, Integer TabIndex, const TRect& Rect, bool Active);
    void FieldCriteriaPanelResize(TObject* Sender);
    void ValueRangeTabSetChange(TObject* Sender);

private:
    TkxFilterDialog* Dialog() const;
    // The label of the list item; empty outside the list.
    String ItemLabel(Integer Index) const;
    // The field a label stands for: by its label, by its SelectedFields
    // line, or the label as a name; empty when none.
    String FieldNameOfLabel(const String& Label) const;
    // The texts the editors hold, as a criterion stores them.
    String ValueEditorText();
    String RangeStartText(TFieldType Type);
    String RangeEndText(TFieldType Type);
    void ClearEditor(TCustomEdit* Editor);
    // Shows a stored text in an editor; a date picker reads it as a date
    // and a time, or as a date.
    void FillEditor(TCustomEdit* Editor, const String& Text);
    void ShowValuePage();
    void ShowRangePage();
    Boolean ValuePageActive() const;
    Boolean ComboMapped() const;
    // Moves the list selection by Delta items, within the list.
    Boolean MoveSelection(Integer Delta);
    void FocusEditor(TCustomEdit* Editor);
    // The clear buttons as the editors' texts say, OK left as it is.
    void RefreshClearButtons();
    void ShowNoCriteria();
};

} // namespace velmora
