// The lookup and search dialogs: a modal form in which the user browses a
// dataset in a grid, narrows it with an incremental-search edit, picks the
// search order in a key combo and confirms a record with OK, Enter or a
// double click. ExecuteKXLookupDlg runs it; a confirmed dialog leaves the
// browsed dataset on the chosen record. TkxLookupDialog browses a lookup
// table; TkxSearchDialog browses a shadow dataset over the same physical
// table and then moves the search table to the record found.
#pragma once

#include "dbgrid/kxdbgrid.h"
#include "edits/kxkeycb.h"
#include "foundation/kxdialog.h"
#include "foundation/kxtypes.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"

#include <functional>
#include <memory>

namespace velmora {

class TButton;
class TLabel;
class TPanel;
class TDataSource;
class THeaderControl;
class TStatusBar;
class TkxLookupDlg;

VELMORA_ENUM(TkxDBLookupDlgOption, opShowOKCancel, opShowSearchBy, opGroupControls, opFixFirstColumn,
             opShowStatusBar, opDisableReorderColumns, opShowAllFields);
using TkxDBLookupDlgOptions = TSet<TkxDBLookupDlgOption>;

using TkxUserButtonEvent = std::function<void(TObject* Sender, TDataSet* LookupTable)>;
using TkxOnInitDialogEvent = std::function<void(TkxLookupDlg* Dialog)>;
using TkxSyncDataSetsEvent = std::function<void(TObject* Sender, TDataSet* MoveDataSet, TDataSet* BaseDataSet)>;

// The search-order combo: after its own change (which switches the index)
// the dialog rearranges its columns.
class TkxTempKeyCombo : public TkxKeyCombo {
    VELMORA_CLASS(TkxTempKeyCombo, TkxKeyCombo)
public:
    explicit TkxTempKeyCombo(TComponent* AOwner);
    TkxLookupDlg* LookupDlg = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
    void Change() override;
};

class TkxLookupDlg : public TForm {
    VELMORA_CLASS(TkxLookupDlg, TForm)
    VELMORA_MESSAGE_MAP(TkxLookupDlg)
public:
    explicit TkxLookupDlg(TComponent* AOwner);

    TPanel* pnlSearchChar = nullptr;
    TLabel* SearchCharacterLabel = nullptr;
    TkxIncrementalSearch* kxIncrementalSearch1 = nullptr;
    TPanel* pnlSearchBy = nullptr;
    TLabel* SortByLabel = nullptr;
    TkxDBGrid* kxDBGrid1 = nullptr;
    // The status line (table name, record position): the header control,
    // or the status bar under a custom style. Both start hidden.
    THeaderControl* StatusHeaderOld = nullptr;
    TStatusBar* StatusHeader = nullptr;
    TPanel* pnlButton = nullptr;
    TPanel* UserButtonPanel = nullptr;
    TButton* UserButton1 = nullptr;
    TButton* UserButton2 = nullptr;
    TPanel* pnlOKCancel = nullptr;
    TDataSource* DataSource1 = nullptr;

    Boolean InShow = false;
    TkxUserButtonEvent FUserButton1Click;
    TkxUserButtonEvent FUserButton2Click;
    TkxOnInitDialogEvent FOnInitDialog;
    TkxOnInitDialogEvent FOnCloseDialog;
    TNotifyEvent FOnSortChange;
    String FSearchText;
    Boolean FShowingChanged = false;
    Integer OrigLeft = -1;
    TComponent* CallingComponent = nullptr;
    Boolean initialized = false;
    Boolean PictureMaskFromField = false;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    Integer MaxWidth = 0;
    Integer MaxHeight = 360;
    TkxDBLookupDlgOptions Options{opShowOKCancel, opShowSearchBy};
    Boolean ClickedMemoField = false;
    TDataSet* ThisDataSet = nullptr;
    TkxTempKeyCombo* kxKeyCombo1 = nullptr;

    // The search order changed: columns and layout follow, the search edit
    // takes the focus, OnSortChange fires.
    void KeyComboChange();
    void ApplyIntl();
    void ResizeControls();
    void AdjustColumnsToIndex();
    // Table name and "Rec # n of m" in the status line.
    void WriteStatusInfo();
    // The status control this form uses: the status bar under a custom
    // style, else the header control.
    TControl* StatusControl();

protected:
    void DoShow() override;
    void Activate() override;
    // The first showing change recreates the window (on NT-family systems);
    // the showing then runs on the new one.
    void CMShowingChanged(TMessage& Message);

private:
    void FormResize(TObject* Sender);
    void GridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void DataSourceDataChange(TObject* Sender, TField* Field);
    Integer CentredLeft();
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void FormCloseQuery(TObject* Sender, Boolean& CanClose);
    void GridDblClick(TObject* Sender);
    void UpdateLimits();
    void UpdateSearchField();
};

// True when the dialog closed with OK; the dataset is then on the chosen
// record. The dialog is owned by the application; AOwner decides only
// whether it stays on top.
Boolean ExecuteKXLookupDlg(TCustomForm* AOwner, TComponent* Caller, TStrings* Selected, TDataSet* DataSet,
                           TkxDBLookupDlgOptions Options, TkxDBGridOptions GridOptions, TColor GridColor,
                           TAlignment GridTitleAlignment, const String& Caption, Integer MaxWidth,
                           Integer MaxHeight, TEditCharCase CharCase, const String& UserButton1Caption,
                           const String& UserButton2Caption, TkxUserButtonEvent OnUserButton1Click,
                           TkxUserButtonEvent OnUserButton2Click, TkxOnInitDialogEvent OnInitDialog,
                           TkxOnInitDialogEvent OnCloseDialog, TNotifyEvent OnSortChange,
                           const String& SearchText, Boolean UseTFields, Boolean PictureMaskFromField);

class TkxCustomLookupDialog : public TkxCustomDialog {
    VELMORA_CLASS(TkxCustomLookupDialog, TkxCustomDialog)
public:
    explicit TkxCustomLookupDialog(TComponent* AOwner);
    ~TkxCustomLookupDialog() override;

    // The search dialog's run: browse the shadow table, then move the
    // search table to the record chosen.
    Boolean Execute() override;
    TDataSet* GetPrimaryDataSet() override;
    // Fires OnSyncDataSets: the handler moves MoveDataSet to BaseDataSet's
    // current record.
    virtual void DoSyncDataSets(TDataSet* MoveDataSet, TDataSet* BaseDataSet);

    TkxDBLookupDlgOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxDBLookupDlgOptions Value) { FOptions = Value; }
    TkxDBGridOptions GetGridOptions() const { return FGridOptions; }
    void SetGridOptions(TkxDBGridOptions Value) { FGridOptions = Value; }
    TStrings* GetSelected() const { return FSelected.get(); }
    void SetSelectedFields(TStrings* Value) { FSelected->Assign(Value); }
    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    TDataSet* GetLookupTable() const { return FLookupTable; }
    void SetLookupTable(TDataSet* Value);
    void SetKXLookupTable(TDataSet* Value) { SetLookupTable(Value); }
    TDataSet* GetSyncTable() const { return FSyncTable; }
    void SetSyncTable(TDataSet* Value);
    TColor GetGridColor() const { return FGridColor; }
    void SetGridColor(TColor Value) { FGridColor = Value; }
    TAlignment GetGridTitleAlignment() const { return FGridTitleAlignment; }
    void SetGridTitleAlignment(TAlignment Value) { FGridTitleAlignment = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    Integer GetMaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(Integer Value) { FMaxWidth = Value; }
    Integer GetMaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(Integer Value) { FMaxHeight = Value; }
    TEditCharCase GetCharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
    Boolean GetPictureMaskFromField() const { return FPictureMaskFromField; }
    void SetPictureMaskFromField(Boolean Value) { FPictureMaskFromField = Value; }
    Boolean GetUseTFields() const { return FUseTFields; }
    void SetUseTFields(Boolean Value) { FUseTFields = Value; }
    const String& GetUserButton1Caption() const { return FUserButton1Caption; }
    void SetUserButton1Caption(const String& Value) { FUserButton1Caption = Value; }
    const String& GetUserButton2Caption() const { return FUserButton2Caption; }
    void SetUserButton2Caption(const String& Value) { FUserButton2Caption = Value; }
    Boolean GetControlInfoInDataset() const { return FControlInfoInDataset; }
    void SetControlInfoInDataset(Boolean Value) { FControlInfoInDataset = Value; }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }

    TkxUserButtonEvent FUserButton1Click;
    TkxUserButtonEvent FUserButton2Click;
    TkxOnInitDialogEvent FOnInitDialog;
    TkxSyncDataSetsEvent FOnSyncDataSets;
    TkxOnInitDialogEvent FOnCloseDialog;
    TNotifyEvent FOnSortChange;
    TkxPerformSearchEvent FOnPerformCustomSearch;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    Boolean Warn(const String& Text);
    Boolean Run(TDataSet* DataSet);

    String FUserButton1Caption;
    String FUserButton2Caption;
    Boolean FUseTFields = true;
    Boolean FPictureMaskFromField = false;
    std::unique_ptr<TStringList> FControlType;
    Boolean FControlInfoInDataset = true;
    std::unique_ptr<TStringList> FPictureMasks;
    Boolean FPictureMaskFromDataSet = true;
    Integer FMaxWidth = 0;
    Integer FMaxHeight = 360;
    TAlignment FGridTitleAlignment = taLeftJustify;
    std::unique_ptr<TStringList> FSelected;
    TDataSet* FLookupTable = nullptr;
    TDataSet* FSyncTable = nullptr;
    TkxDBLookupDlgOptions FOptions{opShowOKCancel, opShowSearchBy};
    TkxDBGridOptions FGridOptions;
    TColor FGridColor = clWindow;
    String FCaption;
    TEditCharCase FCharCase = ecNormal;
};

class TkxLookupDialog : public TkxCustomLookupDialog {
    VELMORA_CLASS_PUBLISHED(TkxLookupDialog, TkxCustomLookupDialog)
public:
    explicit TkxLookupDialog(TComponent* AOwner);
    Boolean Execute() override;
    TDataSet* GetPrimaryDataSet() override { return FLookupTable; }
};

class TkxSearchDialog : public TkxCustomLookupDialog {
    VELMORA_CLASS_PUBLISHED(TkxSearchDialog, TkxCustomLookupDialog)
public:
    explicit TkxSearchDialog(TComponent* AOwner);
    TDataSet* GetPrimaryDataSet() override { return FSyncTable; }
};

} // namespace velmora
