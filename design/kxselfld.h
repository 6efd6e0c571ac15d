// The select fields dialog ("Select Fields"): edits the field list
// (Selected) of a component that shows a dataset's fields, and per field the
// settings lines the run time reads by field name: the control type and its
// parameters, the picture mask, the regular expression and, for calculated
// lookup fields of BDE datasets, the lookup link. Selected is edited in
// place while the dialog is open; Cancel puts back everything the dialog
// changed: Selected, the settings lines of the component and its dataset,
// the lookup links, and the widths, titles, positions and visibility of the
// dataset's fields.
#pragma once

#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/graphics/color.h"

#include <memory>
#include <vector>

namespace velmora {

class IDesigner;
class TBitBtn;
class TButton;
class TCheckBox;
class TComboBox;
class TDataSet;
class TEdit;
class TField;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPageControl;
class TPanel;
class TSpeedButton;
class TStringList;
class TStrings;
class TTabSheet;
class TTimer;
class TkxDBComboDlg;

// What kind of component the dialog edits.
VELMORA_ENUM(TkxSelectedPropertyType, sptNone, sptDataSetType, sptRecordViewType, sptObjectViewType);

inline constexpr Char kxNewLineItem[] = u"<New Line>";

class TSelFieldsForm : public TForm {
    VELMORA_CLASS(TSelFieldsForm, TForm)
public:
    explicit TSelFieldsForm(TComponent* AOwner);
    ~TSelFieldsForm() override;

    TComponent* Component = nullptr;
    TDataSet* gridTable = nullptr;
    // The ControlType list edited: the dataset's or the component's.
    TStrings* controlType = nullptr;
    TStrings* GSelected = nullptr;
    std::unique_ptr<TStringList> SrcListItems;
    TField* curField = nullptr;
    Boolean useTFields = false;
    TkxSelectedPropertyType propertyType = sptNone;
    Boolean initialized = false;
    Boolean InSelectDest = false;
    TTimer* ScrollTimer = nullptr;
    Boolean GoForwards = false;
    Boolean GoBackwards = false;
    Integer dragFromRow = -1;
    TColor OrigColor = clWindowText;

    // ---- controls
    TGroupBox* GroupBox1 = nullptr;
    TListBox* DstList = nullptr;
    TSpeedButton* InsertNewLineButton = nullptr;
    TButton* AddFieldsButton = nullptr;
    TButton* RemoveFieldsButton = nullptr;
    TPanel* RightPanel = nullptr;
    TGroupBox* SelectedFieldCaption = nullptr;
    TPageControl* PageControl1 = nullptr;
    TTabSheet* DisplayPage = nullptr;
    TTabSheet* EditControlPage = nullptr;
    TTabSheet* MasksPage = nullptr;
    TTabSheet* LinksPage = nullptr;
    TBitBtn* OKBtn = nullptr;
    TBitBtn* CancelBtn = nullptr;
    TBitBtn* HelpBtn = nullptr;
    // Display
    TLabel* WidthLabel = nullptr;
    TEdit* DisplayWidth = nullptr;
    TEdit* DisplayTitle = nullptr;
    TCheckBox* ReadOnlyCB = nullptr;
    TLabel* GroupNameLabel = nullptr;
    TEdit* GroupName = nullptr;
    TCheckBox* UseTFieldCheckbox = nullptr;
    // Edit Control: the kind, over a notebook of one page per kind
    TComboBox* ControlTypeEdit = nullptr;
    TPageControl* Notebook = nullptr;
    TComboBox* BitmapScalingCombo = nullptr;
    TComboBox* RasterCombo = nullptr;
    TEdit* CheckOnValue = nullptr;
    TEdit* CheckOffValue = nullptr;
    TComboBox* DBLookupComboList = nullptr;
    TCheckBox* ControlAlwaysPaints = nullptr;
    TComboBox* DBRichEditComboList = nullptr;
    TCheckBox* RTFControlAlwaysPaints = nullptr;
    TCheckBox* ShrinkToFit = nullptr;
    // Masks
    TPageControl* MasksPageControl = nullptr;
    TTabSheet* PicturePage = nullptr;
    TTabSheet* RegexPage = nullptr;
    TkxDBComboDlg* PictureMaskEdit = nullptr;
    TMemo* PictureDescription = nullptr;
    TCheckBox* UsePictureMask = nullptr;
    TCheckBox* AutoFillCheckbox = nullptr;
    TButton* DesignPictureButton = nullptr;
    TkxDBComboDlg* RegexEdit = nullptr;
    TMemo* RegexDescription = nullptr;
    TMemo* RegexErrorMsgEdit = nullptr;
    TCheckBox* CaseSensitiveRegexCheckBox = nullptr;
    TButton* DesignRegexButton = nullptr;
    // Links
    TLabel* LookupTableCaption = nullptr;
    TLabel* LookupFieldCaption = nullptr;
    TButton* ClearLinkButton = nullptr;
    TButton* EditLookupButton = nullptr;

    // ---- what the user does
    // Shows the field of item Index (storing the settings of the one shown
    // before); a line break hides the field properties.
    void SelectDest(Integer Index);
    // Writes the shown field's control type, picture mask and expression.
    void SaveFieldSettings();
    void AddFields();
    void RemoveFields();
    void InsertNewLine();
    void ClearLink();
    void DesignPictureMask();
    void DesignRegexMask();
    void ControlTypeChanged();
    // OK: the shown field's settings, then Selected in the list's order.
    void ApplyOK();
    // A drop on the list at Y (client coordinates).
    void DropAt(Integer Y);
    // One step of the automatic scrolling while dragging.
    void ScrollStep();

private:
    void FormShow(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ListKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ClearDisplayBoxes();
    Integer ControlTypeLine(const String& FieldName) const;
    Integer RowAt(Integer Y);
    void BuildDisplayPage();
    void BuildEditControlPage();
    void BuildMasksPage();
    void BuildLinksPage();
};

// True when the user confirmed with OK: Selected then holds the new list
// and UseTFields the state of "Store display settings in TFields".
Boolean kxSelectTableFields(TComponent* Component, TDataSet* DataSet, TStrings*& Selected, Boolean& UseTFields,
                            IDesigner* Designer, TkxSelectedPropertyType PropertyType);

} // namespace velmora
