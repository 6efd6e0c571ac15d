// The record-view dialog: a non-visual component that shows the current
// record of its data source as a form built at run time, a navigator on top,
// one label and one data-aware control per field in a scroll box, and OK and
// Cancel at the bottom. Modal by default; without rvoModalForm the form stays
// open modelessly and a further Execute only brings it up again.
//
// The unit also holds what both record views (this dialog and the panel of
// kxrcdpnl.h) build fields from: the memo edit and memo that open a memo
// dialog on F2, the focus-framed label, the check box, the spacing settings,
// kxIsCheckBox, and kxChooseFieldControl / kxCreateFieldControl, the one
// routine that picks and makes the control for a field (by its type and its
// ControlType line, with masks and borrowed controls), which the other
// field-by-field views use too.
//
// Controls named in a ControlType line are borrowed from the owner form for
// one run and always given back, with their old parent, bounds and
// visibility, however the run ends.
#pragma once

#include "edits/kxdbedit.h"
#include "edits/kxmemo.h"
#include "buttons/kxcheckbox.h"
#include "foundation/kxdialog.h"
#include "foundation/kxframe.h"
#include "foundation/kxtypes.h"
#include "navigator/kxdbnavigator.h"
#include "platform/controls/forms.h"
#include "platform/controls/label.h"
#include "platform/data/dbctrls.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TButton;
class TMainMenu;
class TPanel;
class TScrollBox;
class TkxController;
class TkxRecordViewDialog;
class TkxRecordViewForm;

VELMORA_ENUM(TkxRecordViewStyle, rvsVertical, rvsHorizontal);
VELMORA_ENUM(TkxRecordViewOption, rvoHideReadOnly, rvoHideCalculated, rvoHideNavigator, rvoUseCustomControls,
             rvoShortenEditBox, rvoModalForm, rvoStayOnTopForm, rvoConsistentEditWidth, rvoEnterToTab,
             rvoConfirmCancel, rvoCloseIsCancel, rvoMaximizeMemoWidth, rvoSetControlMinWidth, rvoUseDateTimePicker,
             rvoLabelsBeneathControl);
using TkxRecordViewOptions = TSet<TkxRecordViewOption>;
VELMORA_ENUM(TkxRecordViewControlOption, rvcTransparentLabels, rvcTransparentButtons, rvcFlatButtons);
using TkxRecordViewControlOptions = TSet<TkxRecordViewControlOption>;
VELMORA_ENUM(TkxRecordViewOKCancelOption, rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec);
using TkxRecordViewOKCancelOptions = TSet<TkxRecordViewOKCancelOption>;
VELMORA_ENUM(TkxCloseAction, rvcOK, rvcCancel, rvcControlMenuClose);
using TkxCloseActions = TSet<TkxCloseAction>;

using TkxOnBeforeCreateControlEvent = std::function<void(TkxRecordViewForm* Form, TField* curField, Boolean& Accept)>;
using TkxOnAfterCreateControlEvent = std::function<void(TkxRecordViewForm* Form, TField* curField, TControl* Control)>;
using TkxOnSetControlEffectsEvent = std::function<void(TkxRecordViewForm* Form, TField* curField, TControl* Control,
                                                       TkxEditFrame* Frame, TkxButtonEffects* ButtonEffects)>;
using TkxOnInitFormEvent = std::function<void(TkxRecordViewForm* Form)>;
using TkxCancelEvent = std::function<void(TForm* Form, Boolean& CanClose)>;
using TkxRecordCustomPaintEvent = std::function<void(TScrollBox* Sender, TCanvas* Canvas)>;

// ---------------------------------------------------------------- settings

// Each setter stores the value; an owner being designed (shown, not loading)
// is then sent WM_SIZE so that it lays out again.
class TkxRecordViewSettings : public TPersistent {
    VELMORA_CLASS(TkxRecordViewSettings, TPersistent)
public:
    explicit TkxRecordViewSettings(TComponent* AOwner) : FOwner(AOwner) {}

protected:
    void Changed();
    TComponent* FOwner;
};

class TkxMargin : public TkxRecordViewSettings {
    VELMORA_CLASS_PUBLISHED(TkxMargin, TkxRecordViewSettings)
public:
    explicit TkxMargin(TComponent* AOwner) : TkxRecordViewSettings(AOwner) {}
    void Assign(TPersistent* Source) override;
    Integer GetLeftOffset() const { return FLeftOffset; }
    void SetLeftOffset(Integer Value);
    Integer GetRightOffset() const { return FRightOffset; }
    void SetRightOffset(Integer Value);
    Integer GetTopOffset() const { return FTopOffset; }
    void SetTopOffset(Integer Value);
    Integer GetBottomOffset() const { return FBottomOffset; }
    void SetBottomOffset(Integer Value);

private:
    Integer FLeftOffset = 5;
    Integer FRightOffset = 5;
    Integer FTopOffset = 5;
    Integer FBottomOffset = 5;
};

class TkxHorzEditSpacing : public TkxRecordViewSettings {
    VELMORA_CLASS_PUBLISHED(TkxHorzEditSpacing, TkxRecordViewSettings)
public:
    explicit TkxHorzEditSpacing(TComponent* AOwner) : TkxRecordViewSettings(AOwner) {}
    void Assign(TPersistent* Source) override;
    Integer GetBetweenLabelEdit() const { return FBetweenLabelEdit; }
    void SetBetweenLabelEdit(Integer Value);
    Integer GetBetweenEditsInRow() const { return FBetweenEditsInRow; }
    void SetBetweenEditsInRow(Integer Value);
    Integer GetBetweenRow() const { return FBetweenRow; }
    void SetBetweenRow(Integer Value);
    Integer GetLabelIndent() const { return FLabelIndent; }
    void SetLabelIndent(Integer Value);

private:
    Integer FBetweenLabelEdit = 1;
    Integer FBetweenEditsInRow = 5;
    Integer FBetweenRow = 2;
    Integer FLabelIndent = 1;
};

class TkxVertEditSpacing : public TkxRecordViewSettings {
    VELMORA_CLASS_PUBLISHED(TkxVertEditSpacing, TkxRecordViewSettings)
public:
    explicit TkxVertEditSpacing(TComponent* AOwner) : TkxRecordViewSettings(AOwner) {}
    void Assign(TPersistent* Source) override;
    Integer GetBetweenLabelEdit() const { return FBetweenLabelEdit; }
    void SetBetweenLabelEdit(Integer Value);
    Integer GetBetweenRow() const { return FBetweenRow; }
    void SetBetweenRow(Integer Value);

private:
    Integer FBetweenLabelEdit = 5;
    Integer FBetweenRow = 2;
};

class TkxEditSpacing : public TkxRecordViewSettings {
    VELMORA_CLASS_PUBLISHED(TkxEditSpacing, TkxRecordViewSettings)
public:
    explicit TkxEditSpacing(TComponent* AOwner);
    ~TkxEditSpacing() override;
    void Assign(TPersistent* Source) override;
    TkxHorzEditSpacing* GetHorizontalView() const { return FHorizontalView.get(); }
    void SetHorizontalView(TkxHorzEditSpacing* Value) { FHorizontalView->Assign(Value); }
    TkxVertEditSpacing* GetVerticalView() const { return FVerticalView.get(); }
    void SetVerticalView(TkxVertEditSpacing* Value) { FVerticalView->Assign(Value); }

private:
    std::unique_ptr<TkxHorzEditSpacing> FHorizontalView;
    std::unique_ptr<TkxVertEditSpacing> FVerticalView;
};

// ---------------------------------------------------------------- controls

// The multi-line edit of memo fields: word-wrapped, wants Enter; F2 opens
// the memo dialog on its field.
class TkxDBEditMemo : public TkxDBCustomEdit {
    VELMORA_CLASS_PUBLISHED(TkxDBEditMemo, TkxDBCustomEdit)
public:
    explicit TkxDBEditMemo(TComponent* AOwner);

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// The platform's memo with the same F2.
class TkxDBMemo : public TDBMemo {
    VELMORA_CLASS_PUBLISHED(TkxDBMemo, TDBMemo)
public:
    explicit TkxDBMemo(TComponent* AOwner) : TDBMemo(AOwner) {}

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// The memo dialog F2 opens: its memo starts at the control's caret, in the
// control's font, captioned with the field's display label.
class TkxMemoDialogPopup : public TkxMemoDialog {
    VELMORA_CLASS(TkxMemoDialogPopup, TkxMemoDialog)
public:
    explicit TkxMemoDialogPopup(TComponent* AOwner) : TkxMemoDialog(AOwner) {}
    void DoInitDialog() override;

    TField* Field = nullptr;
    TCustomEdit* MemoControl = nullptr;
};

// A label that frames itself with a dotted line while its control has the
// focus.
class TkxLabel : public TLabel {
    VELMORA_CLASS_PUBLISHED(TkxLabel, TLabel)
    VELMORA_MESSAGE_MAP(TkxLabel)
public:
    explicit TkxLabel(TComponent* AOwner) : TLabel(AOwner) {}

protected:
    void WMPaint(TMessage& Message);
};

// The check box of a record view; its label repaints as the focus comes and
// goes.
class TkxDBCheckBox : public TkxCheckBox {
    VELMORA_CLASS_PUBLISHED(TkxDBCheckBox, TkxCheckBox)
public:
    explicit TkxDBCheckBox(TComponent* AOwner) : TkxCheckBox(AOwner) {}
    TLabel* LabelControl = nullptr;

protected:
    void DoEnter() override;
    void DoExit() override;
};

// Opens the memo dialog for a memo control of a record view (F2).
void kxRecordViewMemoPopup(TCustomEdit* Control, TDataSource* DataSource, const String& DataField);

// Whether Field is a check-box field of Component's ControlType (the
// dataset's list when Component takes control information from it and the
// dataset publishes one): the first line naming the field exactly whose kind
// is exactly "CheckBox" and that has at least four parts.
Boolean kxIsCheckBox(TComponent* Component, TField* Field, String& CheckedValue, String& UncheckedValue);

// ---------------------------------------------------------------- the field control

enum TkxFieldControlKind { fckCheckBox, fckCustom, fckDateTimePicker, fckRichEdit, fckMemo, fckImage, fckDefault };

// What a field shows in: the first that applies of a check box, a borrowed
// control of the form, a date-time picker, a rich edit, a memo edit, an image
// and the default edit.
struct TkxFieldControlChoice {
    TkxFieldControlKind Kind = fckDefault;
    TWinControl* Custom = nullptr; // fckCustom: the control to borrow
    String CheckedValue;           // fckCheckBox
    String UncheckedValue;
};

// Settings is the component whose ControlType, PictureMasks, RegexMasks,
// ControlInfoInDataset and PictureMaskFromDataSet apply (a record view);
// borrowed controls are looked up on SearchForm, then on SecondForm when
// given. At design time (Designing) a rich-text field takes the control its
// type calls for.
TkxFieldControlChoice kxChooseFieldControl(TComponent* Settings, TComponent* SearchForm, TComponent* SecondForm,
                                           TField* Field, Boolean UseCustomControls, Boolean UseDateTimePicker,
                                           Boolean Designing = false);
// A new control of the kind chosen, owned by Owner, unbound; nil for
// fckCustom and fckDefault (the caller borrows, or makes its default edit).
TControl* kxCreateFieldControl(const TkxFieldControlChoice& Choice, TComponent* Owner);
// Binds Control to DataSource's Field through its published DataSource and
// DataField; False when either cannot be set.
Boolean kxBindFieldControl(TControl* Control, TDataSource* DataSource, TField* Field);
// Gives a created TkxDBCustomEdit descendant the field's picture mask (from
// Settings' picture source), and, with WithRegex, its RegexMasks line.
void kxInitFieldMasks(TComponent* Settings, TControl* Control, TField* Field, Boolean WithRegex);

// ---------------------------------------------------------------- entries

// One field a record view shows: from its Selected line, or from the field.
struct TkxRecordViewEntry {
    TField* Field = nullptr; // nil: the line names no field of the dataset
    Integer DisplayWidth = 0;
    String DisplayLabel; // "~" already shown as a blank
    Boolean ReadOnly = false;
};

// The entries of a record view: the lines of Selected or, when it is empty,
// every field. Every width is read before anything is built: a width that is
// not an integer raises EConvertError naming the line.
std::vector<TkxRecordViewEntry> kxRecordViewEntries(TDataSet* DataSet, TStrings* Selected);

// A borrowed control and what it is given back.
class TkxCustomControlItem : public TObject {
    VELMORA_CLASS(TkxCustomControlItem, TObject)
public:
    TWinControl* control = nullptr;
    Integer Left = 0;
    Integer Top = 0;
    Integer Width = 0;
    Integer Height = 0;
    TWinControl* OldParent = nullptr;
    Boolean OldVisible = false;
    Boolean ButtonFlat = false;
    Boolean ButtonTransparent = false;
};

Boolean kxHasFrame(TControl* Control);
Boolean kxHasButtonEffects(TControl* Control);

// ---------------------------------------------------------------- the form

class TkxRecordViewForm : public TForm {
    VELMORA_CLASS(TkxRecordViewForm, TForm)
public:
    explicit TkxRecordViewForm(TComponent* AOwner);
    // A form freed while its dialog still runs it (its owner going) gives
    // the lent controls and the navigator back before its children go.
    ~TkxRecordViewForm() override;

    void FormActivate(TObject* Sender);
    void FormDeactivate(TObject* Sender);

    Boolean Deactivated = false;
    TkxRecordViewDialog* DlgComponent = nullptr;
    TPanel* RecordPanel = nullptr;
    TPanel* NavigatorPanel = nullptr;
    TPanel* ButtonPanel = nullptr;
    TkxDBNavigator* Navigator = nullptr;
    TScrollBox* ScrollBox = nullptr;

protected:
    void KeyDown(Word& Key, TShiftState Shift) override;
};

// ---------------------------------------------------------------- the dialog

class TkxRecordViewDialog : public TkxCustomDialog {
    VELMORA_CLASS_PUBLISHED(TkxRecordViewDialog, TkxCustomDialog)
public:
    explicit TkxRecordViewDialog(TComponent* AOwner);
    ~TkxRecordViewDialog() override;

    // True when a modal form closed with OK, or after a modeless show; False
    // when nothing was shown or a modeless form was open already. Whatever
    // ends it, borrowed controls go back and a modal form is freed.
    Boolean Execute() override;
    TDataSet* GetPrimaryDataSet() override;

    virtual Boolean IsSingleLineEditControl(TWinControl* Control);
    virtual void DoOnBeforeCreateControl(TkxRecordViewForm* Form, TField* curField, Boolean& Accept);
    virtual void DoOnAfterCreateControl(TkxRecordViewForm* Form, TField* curField, TControl* Control);
    virtual void DoSetControlEffects(TkxRecordViewForm* Form, TField* curField, TControl* Control,
                                     TkxEditFrame* Frame, TkxButtonEffects* ButtonEffects);
    virtual void DoInitDialog();
    virtual void DoCloseDialog();
    virtual void DoCancelWarning(TForm* Form, Boolean& CanClose);
    virtual void OKBtnClick(TObject* Sender);
    virtual void CancelBtnClick(TObject* Sender);
    virtual TkxDBEdit* CreateDefaultEditControl(TComponent* Owner);

    Boolean IsCheckBox(TField* Field, String& CheckedValue, String& UncheckedValue);
    Boolean HasFrame(TControl* Control) { return kxHasFrame(Control); }
    Boolean HasButtonEffects(TControl* Control) { return kxHasButtonEffects(Control); }
    Boolean IsModified();
    Boolean IsControlModified(TControl* Control);
    void InitPictureMask(TControl* Control, TField* Field);
    void AddCustomControl(TWinControl* Control);
    Boolean ShowField(TField* Field, Boolean ReadOnly);
    void DisplayVertical();
    void DisplayHorizontal();
    void SetNavParent(TWinControl* Parent, Boolean Visible);

    // Form handlers.
    void FormShow(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormResize(TObject* Sender);

    // ---- properties
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);
    TkxRecordViewStyle GetStyle() const { return FStyle; }
    void SetStyle(TkxRecordViewStyle Value) { FStyle = Value; }
    TkxRecordViewOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxRecordViewOptions Value) { FOptions = Value; }
    TkxRecordViewControlOptions GetControlOptions() const { return FControlOptions; }
    void SetControlOptions(TkxRecordViewControlOptions Value) { FControlOptions = Value; }
    TkxRecordViewOKCancelOptions GetOKCancelOptions() const { return FOKCancelOptions; }
    void SetOKCancelOptions(TkxRecordViewOKCancelOptions Value) { FOKCancelOptions = Value; }
    TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value) { FBorderStyle = Value; }
    TkxFormPosition* GetFormPosition() const { return FFormPosition.get(); }
    void SetFormPosition(TkxFormPosition* Value) { FFormPosition->Assign(Value); }
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value) { FFont->Assign(Value); }
    TFont* GetLabelFont() const { return FLabelFont.get(); }
    void SetLabelFont(TFont* Value) { FLabelFont->Assign(Value); }
    TColor GetReadOnlyColor() const { return FReadOnlyColor; }
    void SetReadOnlyColor(TColor Value) { FReadOnlyColor = Value; }
    TkxEditSpacing* GetEditSpacing() const { return FEditSpacing.get(); }
    void SetEditSpacing(TkxEditSpacing* Value) { FEditSpacing->Assign(Value); }
    TkxMargin* GetMargin() const { return FMargin.get(); }
    void SetMargin(TkxMargin* Value) { FMargin->Assign(Value); }
    TkxEditFrame* GetEditFrame() const { return FEditFrame.get(); }
    void SetEditFrame(TkxEditFrame* Value) { FEditFrame->Assign(Value); }
    TkxController* GetController() const { return FController; }
    void SetController(TkxController* Value);
    TStrings* GetSelected() const { return FSelected.get(); }
    void SetSelected(TStrings* Value) { FSelected->Assign(Value); }
    TStrings* GetControlType() const { return FControlType.get(); }
    void SetControlType(TStrings* Value) { FControlType->Assign(Value); }
    Boolean GetControlInfoInDataset() const { return FControlInfoInDataset; }
    void SetControlInfoInDataset(Boolean Value) { FControlInfoInDataset = Value; }
    TStrings* GetPictureMasks() const { return FPictureMasks.get(); }
    void SetPictureMasks(TStrings* Value) { FPictureMasks->Assign(Value); }
    Boolean GetPictureMaskFromDataSet() const { return FPictureMaskFromDataSet; }
    void SetPictureMaskFromDataSet(Boolean Value) { FPictureMaskFromDataSet = Value; }
    TStrings* GetRegexMasks() const { return FRegexMasks.get(); }
    void SetRegexMasks(TStrings* Value) { FRegexMasks->Assign(Value); }
    Integer GetLinesPerMemoControl() const { return FLinesPerMemoControl; }
    void SetLinesPerMemoControl(Integer Value) { FLinesPerMemoControl = Value; }
    TMainMenu* GetMenu() const { return FMenu; }
    void SetMenu(TMainMenu* Value);
    TkxDBNavigator* GetNavigator() const { return FNavigator; }
    void SetNavigator(TkxDBNavigator* Value);
    TkxNavButtonNavStylesEx GetNavigatorButtons() const { return FNavigatorButtons; }
    void SetNavigatorButtons(TkxNavButtonNavStylesEx Value) { FNavigatorButtons = Value; }
    Boolean GetNavigatorFlat() const { return FNavigatorFlat; }
    void SetNavigatorFlat(Boolean Value) { FNavigatorFlat = Value; }
    // Kept for form files of older versions: assigning it changes nothing,
    // and it reads as empty.
    TNavButtonSet GetNavigatorVisibleButtons() const { return {}; }
    void SetNavigatorVisibleButtons(TNavButtonSet) {}

    TkxOnBeforeCreateControlEvent OnBeforeCreateControl;
    TkxOnAfterCreateControlEvent OnAfterCreateControl;
    TkxOnSetControlEffectsEvent OnSetControlEffects;
    TkxOnInitFormEvent OnInitDialog;
    TkxOnInitFormEvent OnCloseDialog;
    TkxOnInitFormEvent OnResizeDialog;
    TkxCancelEvent OnCancelWarning;

    // Element 0: the vertical layout stretches every multi-line control as
    // rvoMaximizeMemoWidth does.
    Variant Patch;

    // ---- the state of a run (read by tests and by event handlers)
    TkxRecordViewForm* GetForm() const { return FForm; }
    TList* GetControlList() const { return FControlList.get(); }
    TList* GetLabelList() const { return FLabelList.get(); }
    Integer GetEditStartOffset() const { return EditStartOffset; }
    Integer GetFixedEditWidthConst() const { return FixedEditWidthConst; }
    TkxCloseAction GetCloseAction() const { return FCloseAction; }

protected:
    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TkxRecordViewForm;
    // The control of one entry, placed on the scroll box and bound; nil when
    // it could not be bound (its label stays).
    TControl* MakeEntryControl(const TkxRecordViewEntry& Entry, TLabel* Label, Boolean& IsCheckBox,
                               Boolean& Borrowed);
    TLabel* MakeEntryLabel(const TkxRecordViewEntry& Entry);
    Integer CharWidth(Integer DisplayWidth);
    Integer MultiLineHeight();
    Integer ClampWidth(Integer Width, Integer Available, Boolean ConsistentToo);
    // Gives every borrowed control still on the scroll box back and forgets
    // the form.
    void GiveBackCustomControls();
    void ClearRun();
    void FormGoing(TkxRecordViewForm* Form);
    void FormKeyDown(Word& Key, TShiftState Shift);
    Boolean WantsReturns(TWinControl* Control);
    Boolean WantsTabs(TWinControl* Control);

    std::vector<TkxRecordViewEntry> FEntries;
    std::unique_ptr<TDataLink> FDataLink;
    String FCaption = u"Record View";
    TkxRecordViewStyle FStyle = rvsVertical;
    TkxRecordViewOptions FOptions{rvoUseCustomControls, rvoShortenEditBox, rvoModalForm,       rvoConfirmCancel,
                                  rvoCloseIsCancel,     rvoMaximizeMemoWidth, rvoUseDateTimePicker};
    TkxRecordViewControlOptions FControlOptions;
    TkxRecordViewOKCancelOptions FOKCancelOptions{rvokShowOKCancel, rvokAutoPostRec, rvokAutoCancelRec};
    TFormBorderStyle FBorderStyle = bsSizeable;
    std::unique_ptr<TkxFormPosition> FFormPosition;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TFont> FLabelFont;
    TColor FReadOnlyColor = clInactiveCaptionText;
    std::unique_ptr<TkxEditSpacing> FEditSpacing;
    std::unique_ptr<TkxMargin> FMargin;
    std::unique_ptr<TkxEditFrame> FEditFrame;
    TkxController* FController = nullptr;
    std::unique_ptr<TStringList> FSelected;
    std::unique_ptr<TStringList> FControlType;
    Boolean FControlInfoInDataset = true;
    std::unique_ptr<TStringList> FPictureMasks;
    Boolean FPictureMaskFromDataSet = true;
    std::unique_ptr<TStringList> FRegexMasks;
    Integer FLinesPerMemoControl = 2;
    TMainMenu* FMenu = nullptr;
    TkxDBNavigator* FNavigator = nullptr;
    TkxNavButtonNavStylesEx FNavigatorButtons;
    Boolean FNavigatorFlat = true;

    TkxRecordViewForm* FForm = nullptr;
    std::unique_ptr<TList> FControlList;
    std::unique_ptr<TList> FLabelList;
    std::vector<std::unique_ptr<TkxCustomControlItem>> FCustomControls;
    TLabel* FCurrentLabel = nullptr;
    TButton* FOKButton = nullptr;
    TButton* FCancelButton = nullptr;
    TWinControl* FNavigatorOldParent = nullptr;
    Integer EditStartOffset = 0;
    Integer FormWidth = 0;
    Integer FormHeight = 0;
    Integer FixedEditWidthConst = 20;
    TkxCloseAction FCloseAction = rvcControlMenuClose;
};

} // namespace velmora
