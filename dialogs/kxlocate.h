// The locate dialog: a non-visual component that finds the first or next
// record of a dataset whose field matches a search text exactly, at its
// start or anywhere, with or without case. Execute shows the modal form
// TkxLocateDlg for one search session; FindFirst and FindNext repeat the
// last search without it. The search itself is the foundation's
// kxFindMatch: a search that finds nothing leaves the dataset where it was.
#pragma once

#include "foundation/kxdialog.h"
#include "foundation/kxtypes.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>

namespace velmora {

class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TPanel;
class TkxCheckBox;
class TkxRadioButton;
class TkxLocateDialog;
class TkxLocateDlg;

VELMORA_ENUM(TkxFieldSortType, fsSortByFieldNo, fsSortByFieldName);
VELMORA_ENUM(TkxDefaultButtonType, dbFindFirst, dbFindNext);
VELMORA_ENUM(TkxFieldSelection, fsAllFields, fsVisibleFields);
VELMORA_ENUM(TkxLocateDlgOption, ldoCaseSensitiveBelow, ldoCloseOnMatch, ldoPreserveSearchText);
using TkxLocateDlgOptions = TSet<TkxLocateDlgOption>;

using TkxOnInitLocateDlgEvent = std::function<void(TkxLocateDlg* Dialog)>;
using TkxLocateSelectFieldEvent = std::function<void(TkxLocateDlg* Dialog, const String& SearchField)>;

// The form: its controls as the dialog lays them out at 96 dots per inch.
class TkxLocateDlg : public TForm {
    VELMORA_CLASS(TkxLocateDlg, TForm)
public:
    explicit TkxLocateDlg(TComponent* AOwner);

    // The form's search: from the first record, or from the one after the
    // current one; False without a chosen field.
    Boolean FindMatch(Boolean FromBeginning);
    // The name of the field shown under Title (stored fields before
    // calculated and lookup ones); empty when none.
    String GetFieldNameFromTitle(const String& Title);
    void ApplyIntl();

    TGroupBox* FieldValueGroup = nullptr;
    TEdit* SearchValue = nullptr;
    TGroupBox* SearchTypeGroup = nullptr;
    TkxCheckBox* CaseSensitiveCheckBox = nullptr;
    TPanel* Panel1 = nullptr;
    TkxRadioButton* ExactMatchBtn = nullptr;
    TkxRadioButton* PartialMatchStartBtn = nullptr;
    TkxRadioButton* PartialMatchAnyBtn = nullptr;
    TGroupBox* FieldsGroup = nullptr;
    TComboBox* FieldNameComboBox = nullptr;
    TButton* FirstButton = nullptr;
    TButton* NextButton = nullptr;

    TDataSet* DataSet = nullptr;
    TButton* CancelBtn = nullptr;
    TkxLocateDialog* DlgComponent = nullptr;

private:
    void FindFirst(TObject* Sender);
    void FindNextBtnClick(TObject* Sender);
    void FormShow(TObject* Sender);
    void FieldNameComboBoxChange(TObject* Sender);
    void FieldNameComboBoxEnter(TObject* Sender);
    void FieldNameComboBoxExit(TObject* Sender);
    void FieldNameComboBoxKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void Found(Boolean Match, const String& NotFound);
};

class TkxLocateDialog : public TkxCustomDialog {
    VELMORA_CLASS_PUBLISHED(TkxLocateDialog, TkxCustomDialog)
public:
    explicit TkxLocateDialog(TComponent* AOwner);
    ~TkxLocateDialog() override;

    // The form for the dataset of DataSource; True when it closed with OK
    // (a match with ldoCloseOnMatch). Without an active dataset it shows
    // "DataSource does not reference an active DataSet" and answers False.
    Boolean Execute() override;
    TDataSet* GetPrimaryDataSet() override;
    // The last search again, from the first record or after the current one,
    // without the form; an empty FieldValue opens the form instead.
    virtual Boolean FindFirst();
    virtual Boolean FindNext();
    // There is no backward search: False, and the dataset stays.
    virtual Boolean FindPrior();
    virtual void DoInitDialog();

    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TDataSource* GetDataSource() const { return FDataLink->GetDataSource(); }
    void SetDataSource(TDataSource* Value);
    const String& GetSearchField() const { return FSearchField; }
    void SetSearchField(const String& Value) { FSearchField = Value; }
    TkxLocateMatchType GetMatchType() const { return FMatchType; }
    void SetMatchType(TkxLocateMatchType Value) { FMatchType = Value; }
    Boolean GetCaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(Boolean Value) { FCaseSensitive = Value; }
    TkxFieldSortType GetSortFields() const { return FSortFields; }
    void SetSortFields(TkxFieldSortType Value) { FSortFields = Value; }
    TkxDefaultButtonType GetDefaultButton() const { return FDefaultButton; }
    void SetDefaultButton(TkxDefaultButtonType Value) { FDefaultButton = Value; }
    TkxFieldSelection GetFieldSelection() const { return FFieldSelection; }
    void SetFieldSelection(TkxFieldSelection Value) { FFieldSelection = Value; }
    Boolean GetShowMessages() const { return FShowMessages; }
    void SetShowMessages(Boolean Value) { FShowMessages = Value; }
    Boolean GetUseLocateMethod() const { return FUseLocateMethod; }
    void SetUseLocateMethod(Boolean Value) { FUseLocateMethod = Value; }
    TkxLocateDlgOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxLocateDlgOptions Value) { FOptions = Value; }
    const String& GetFieldValue() const { return FFieldValue; }
    void SetFieldValue(const String& Value) { FFieldValue = Value; }

    TkxOnInitLocateDlgEvent OnInitDialog;
    TkxLocateSelectFieldEvent OnSelectField;

    // The form being shown; valid only until Execute returns.
    TkxLocateDlg* Form = nullptr;
    // Unassigned; the dialog reads no switch from it.
    Variant Patch;

    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    Boolean Find(Boolean FromBeginning);

    std::unique_ptr<TDataLink> FDataLink;
    String FCaption = u"Locate Field Value";
    String FSearchField;
    TkxLocateMatchType FMatchType = mtPartialMatchStart;
    Boolean FCaseSensitive = false;
    TkxFieldSortType FSortFields = fsSortByFieldName;
    TkxDefaultButtonType FDefaultButton = dbFindNext;
    TkxFieldSelection FFieldSelection = fsAllFields;
    Boolean FShowMessages = true;
    Boolean FUseLocateMethod = false;
    TkxLocateDlgOptions FOptions{ldoCloseOnMatch};
    String FFieldValue;
};

} // namespace velmora
