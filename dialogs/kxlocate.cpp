/*
 * Lets the user pick a field, type a value and jump to matching records, either through a dialog
 * or directly from code. TkxLocateDialog holds the settings between runs: Execute copies them into
 * a TkxLocateDlg, runs it modally and stores the user's choices back, however the window was
 * closed. Find searches with the stored settings at once and falls back to Execute when there is
 * no value to look for. Both routes end in kxFindMatch. The form points back to its component
 * through DlgComponent for options and events, and while it is shown the component's Form points
 * to it.
 */
#include "dialogs/kxlocate.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiobutton.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxlocate.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/buttons.h"
#include "platform/controls/combobox.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"

namespace velmora {

namespace {

// Labels are shown with their tildes as blanks.
String Shown(const String& Label) {
    String s = Label;
    for (Char& c : s)
        if (c == u'~') c = u' ';
    return s;
}

Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

// Parent decides where the control appears and what L and T are measured from, while Owner frees
// it. The controls inside a group box therefore have the box as parent but the form as owner.
template <class C>
C* Place(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W, Integer H) {
    auto* c = new C(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    c->SetBounds(L, T, W, H);
    return c;
}

} // namespace

// ---------------------------------------------------------------- the form

TkxLocateDlg::TkxLocateDlg(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxLocateDlg");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(212);
    SetClientHeight(240);
    SetCaption(u"Locate Value");
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };

    FieldValueGroup = Place<TGroupBox>(this, this, u"FieldValueGroup", 4, 4, 201, 45);
    FieldValueGroup->SetCaption(u"Field &Value");
    FieldValueGroup->SetTabOrder(0);
    SearchValue = Place<TEdit>(FieldValueGroup, this, u"SearchValue", 12, 17, 181, 20);
    SearchValue->SetAutoSize(false);
    SearchValue->SetHint(u"Enter field's search value");
    SearchValue->SetText(u"");

    SearchTypeGroup = Place<TGroupBox>(this, this, u"SearchTypeGroup", 4, 52, 201, 101);
    SearchTypeGroup->SetCaption(u"&Search Type");
    SearchTypeGroup->SetTabOrder(1);
    CaseSensitiveCheckBox = Place<TkxCheckBox>(SearchTypeGroup, this, u"CaseSensitiveCheckBox", 12, 16, 181, 21);
    CaseSensitiveCheckBox->SetCaption(u"&Case-sensitive");
    CaseSensitiveCheckBox->SetValueChecked(u"True");
    CaseSensitiveCheckBox->SetValueUnchecked(u"False");
    Panel1 = Place<TPanel>(SearchTypeGroup, this, u"Panel1", 1, 38, 200, 2);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetCaption(u"");
    ExactMatchBtn = Place<TkxRadioButton>(SearchTypeGroup, this, u"ExactMatchBtn", 12, 44, 181, 17);
    ExactMatchBtn->SetCaption(u"&Exact Match");
    PartialMatchStartBtn = Place<TkxRadioButton>(SearchTypeGroup, this, u"PartialMatchStartBtn", 12, 62, 185, 17);
    PartialMatchStartBtn->SetCaption(u"&Partial Match at Beginning");
    PartialMatchStartBtn->SetChecked(true);
    PartialMatchAnyBtn = Place<TkxRadioButton>(SearchTypeGroup, this, u"PartialMatchAnyBtn", 12, 80, 185, 17);
    PartialMatchAnyBtn->SetCaption(u"Partial Match &Anywhere");

    FieldsGroup = Place<TGroupBox>(this, this, u"FieldsGroup", 4, 156, 201, 49);
    FieldsGroup->SetCaption(u"&Fields");
    FieldsGroup->SetTabOrder(2);
    FieldNameComboBox = Place<TComboBox>(FieldsGroup, this, u"FieldNameComboBox", 12, 20, 181, 21);
    // The drop-down list style allows no free typing, so the text is a listed label or empty,
    // which GetFieldNameFromTitle relies on.
    FieldNameComboBox->SetStyle(csDropDownList);
    FieldNameComboBox->SetSorted(true);
    FieldNameComboBox->OnChange = [this](TObject* Sender) { FieldNameComboBoxChange(Sender); };
    FieldNameComboBox->OnEnter = [this](TObject* Sender) { FieldNameComboBoxEnter(Sender); };
    FieldNameComboBox->OnExit = [this](TObject* Sender) { FieldNameComboBoxExit(Sender); };
    FieldNameComboBox->OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) {
        FieldNameComboBoxKeyDown(Sender, Key, Shift);
    };

    FirstButton = Place<TButton>(this, this, u"FirstButton", 4, 209, 57, 27);
    FirstButton->SetCaption(u"Fi&rst");
    FirstButton->SetTabOrder(3);
    FirstButton->OnClick = [this](TObject* Sender) { FindFirst(Sender); };
    NextButton = Place<TButton>(this, this, u"NextButton", 62, 209, 57, 27);
    NextButton->SetCaption(u"&Next");
    NextButton->SetDefault(true);
    NextButton->SetTabOrder(4);
    NextButton->OnClick = [this](TObject* Sender) { FindNextBtnClick(Sender); };
    // This is only the starting choice: FormShow moves the focus to SearchValue when that can take
    // it.
    SetActiveControl(FieldNameComboBox);

    CancelBtn = kxCreateCommonButton(this, bkCancel);
    const Integer ppi = ScreenPPI();
    CancelBtn->SetTabOrder(5);
    // Scaled by hand with integer arithmetic, multiplying first: at 144 pixels per inch the width
    // is 72 * 144 / 96 = 108 and the height 27 * 144 / 96 = 40.
    CancelBtn->SetWidth(72 * ppi / 96);
    CancelBtn->SetHeight(27 * ppi / 96);
    CancelBtn->SetVisible(true);
    CancelBtn->SetTop(NextButton->GetTop());
    // Right-aligned with the field group: at 96 pixels per inch this is 4 + 201 - 72 - 1 = 132,
    // clear of the Next button, which ends at 119. The width must be set before this.
    CancelBtn->SetLeft(FieldsGroup->GetLeft() + FieldsGroup->GetWidth() - CancelBtn->GetWidth() - 1);
    if (ppi > 96) GetFont()->SetName(u"Segoe UI");
    AfterConstruction();
}

// Turns a label from the combo box back into a field name, since the list holds labels only. Gives
// an empty string when there is no dataset or no field carries the label.
String TkxLocateDlg::GetFieldNameFromTitle(const String& Title) {
    if (!DataSet) return String();
    // Both sides are compared in their shown form, so a label stored as "Order~Date" is found from
    // the list entry "Order Date".
    const String wanted = Shown(Title);
    // Two passes, stored fields first, then calculated and lookup fields. If a stored and a
    // calculated field are both labelled "Total", the stored one is returned whatever their order
    // in the dataset.
    for (Boolean stored : {true, false})
        for (Integer i = 0; i < DataSet->GetFieldCount(); ++i) {
            TField* f = DataSet->GetFields()->GetFields(i);
            const Boolean nonStored = f->GetFieldKind() == fkCalculated || f->GetFieldKind() == fkLookup;
            if (nonStored == stored) continue;
            if (Shown(f->GetDisplayLabel()) == wanted) return f->GetFieldName();
        }
    return String();
}

// FromBeginning separates First from Next. The settings are read from the controls on each call,
// so changes made between two searches take effect at once.
Boolean TkxLocateDlg::FindMatch(Boolean FromBeginning) {
    const TkxLocateMatchType match = ExactMatchBtn->GetChecked()          ? mtExactMatch
                                     : PartialMatchStartBtn->GetChecked() ? mtPartialMatchStart
                                                                          : mtPartialMatchAny;
    const String field = GetFieldNameFromTitle(FieldNameComboBox->GetText());
    // Without a chosen field there is nothing to search, and the caller reports this like a search
    // that found no record.
    if (field.empty()) return false;
    return kxFindMatch(FromBeginning, DataSet, field, SearchValue->GetText(), match,
                       CaseSensitiveCheckBox->GetChecked(), DlgComponent && DlgComponent->GetUseLocateMethod());
}

// Handles the outcome for both buttons. A failed search leaves the window open after the message
// so that the user can change the value; a match closes it only if the component has
// ldoCloseOnMatch.
void TkxLocateDlg::Found(Boolean Match, const String& NotFound) {
    if (!Match) {
        MessageDlg(NotFound, mtInformation, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    // Setting the modal result ends ShowModal, and mrOk is what makes Execute return true.
    if (DlgComponent && DlgComponent->GetOptions().Contains(ldoCloseOnMatch)) SetModalResult(mrOk);
}

void TkxLocateDlg::FindFirst(TObject*) {
    Found(FindMatch(true), kxInternational->GetUserMessages()->GetLocateNoMatches());
}

void TkxLocateDlg::FindNextBtnClick(TObject*) {
    Found(FindMatch(false), kxInternational->GetUserMessages()->GetLocateNoMoreMatches());
}

void TkxLocateDlg::FieldNameComboBoxChange(TObject*) {
    // The old text was meant for the previous field, so it is cleared unless the option asks to
    // keep it. A form without a component keeps it as well.
    if (DlgComponent && !DlgComponent->GetOptions().Contains(ldoPreserveSearchText)) SearchValue->SetText(u"");
    // While the list is open the focus stays put, so that the user can go on moving through the
    // entries; FieldNameComboBoxKeyDown moves it once Enter closes the list.
    if (!FieldNameComboBox->GetDroppedDown() && SearchValue->CanFocus()) SearchValue->SetFocus();
    // Raised last, so a handler sees the search text already cleared and can fill in its own.
    if (DlgComponent && DlgComponent->OnSelectField) DlgComponent->OnSelectField(this, FieldNameComboBox->GetText());
}

void TkxLocateDlg::FieldNameComboBoxEnter(TObject*) {
    // Next gives up its default role while the combo box has the focus, leaving Enter free to
    // accept an entry; FieldNameComboBoxExit restores it under the same condition.
    if (DlgComponent && DlgComponent->GetDefaultButton() == dbFindNext) NextButton->SetDefault(false);
}

void TkxLocateDlg::FieldNameComboBoxExit(TObject*) {
    if (DlgComponent && DlgComponent->GetDefaultButton() == dbFindNext) NextButton->SetDefault(true);
}

void TkxLocateDlg::FieldNameComboBoxKeyDown(TObject*, Word& Key, TShiftState) {
    // Enter is handled only while the list is open, where it closes the list and goes on to the
    // value; otherwise the key passes through untouched.
    if (Key != VK_RETURN || !FieldNameComboBox->GetDroppedDown()) return;
    FieldNameComboBox->SetDroppedDown(false);
    if (SearchValue->CanFocus()) SearchValue->SetFocus();
}

// Replaces the constructor's English texts with the translated ones. It runs on showing, when
// DlgComponent is already set, because the Cancel caption depends on the component's options.
void TkxLocateDlg::ApplyIntl() {
    GetFont()->SetStyle(kxInternational->GetDialogFontStyle());
    TkxLocateDialogIntl* t = kxInternational->GetLocateDialog();
    FieldValueGroup->SetCaption(t->GetFieldValueLabel());
    SearchTypeGroup->SetCaption(t->GetSearchTypeLabel());
    CaseSensitiveCheckBox->SetCaption(t->GetCaseSensitiveLabel());
    ExactMatchBtn->SetCaption(t->GetMatchExactLabel());
    PartialMatchStartBtn->SetCaption(t->GetMatchStartLabel());
    PartialMatchAnyBtn->SetCaption(t->GetMatchAnyLabel());
    FieldsGroup->SetCaption(t->GetFieldsLabel());
    FirstButton->SetCaption(t->GetBtnFirst());
    NextButton->SetCaption(t->GetBtnNext());
    const Boolean closes = !DlgComponent || DlgComponent->GetOptions().Contains(ldoCloseOnMatch);
    // If a match does not close the window, this button is the normal way out and reads as
    // closing, not cancelling. The caption is set by property name because CancelBtn may or may
    // not be a TBitBtn, as the cast in FormShow shows.
    kxSetString(CancelBtn, u"Caption", closes ? t->GetBtnCancel() : t->GetBtnClose());
    SearchValue->SetHint(t->GetFieldValueHint());
    CaseSensitiveCheckBox->SetHint(t->GetCaseSensitiveHint());
    ExactMatchBtn->SetHint(t->GetMatchExactHint());
    PartialMatchStartBtn->SetHint(t->GetMatchStartHint());
    PartialMatchAnyBtn->SetHint(t->GetMatchAnyHint());
    FirstButton->SetHint(t->GetBtnFirstHint());
    NextButton->SetHint(t->GetBtnNextHint());
    FieldNameComboBox->SetHint(t->GetFieldNameHint());
}

void TkxLocateDlg::FormShow(TObject*) {
    ApplyIntl();
    const Boolean closes = !DlgComponent || DlgComponent->GetOptions().Contains(ldoCloseOnMatch);
    // With the closing caption the cancel picture no longer fits, so it is removed; a margin of -1
    // centres the remaining text.
    if (auto* bitmapped = dynamic_cast<TBitBtn*>(CancelBtn); bitmapped && !closes) {
        bitmapped->GetGlyph()->Assign(nullptr);
        bitmapped->SetMargin(-1);
    }
    // DoInitDialog passes Form to the event handler, so it has to be set before the call at the
    // end; Execute resets it afterwards.
    if (DlgComponent) DlgComponent->Form = this;
    // Moves the radio buttons to the top, 18 pixels apart, with the separator and the check box
    // under them. The check box then ends at 75 + 21 = 96, inside the group's height of 101.
    if (DlgComponent && DlgComponent->GetOptions().Contains(ldoCaseSensitiveBelow)) {
        ExactMatchBtn->SetTop(16);
        PartialMatchStartBtn->SetTop(34);
        PartialMatchAnyBtn->SetTop(52);
        Panel1->SetTop(72);
        CaseSensitiveCheckBox->SetTop(75);
    }
    if (SearchValue->CanFocus()) SearchValue->SetFocus();
    if (kxIsCustomStyle(this)) SetWidth(GetWidth() + kxAdjustPixels(3, 96));
    // The global event runs before the component's own, so a handler of OnInitDialog has the last
    // word on the form.
    if (kxInternational->OnInitVelmoraDialog) kxInternational->OnInitVelmoraDialog(DlgComponent, this);
    if (DlgComponent) DlgComponent->DoInitDialog();
}

// ---------------------------------------------------------------- the component

TkxLocateDialog::TkxLocateDialog(TComponent* AOwner)
    : TkxCustomDialog(AOwner), FDataLink(std::make_unique<TDataLink>()) {}

TkxLocateDialog::~TkxLocateDialog() { FDataLink->SetDataSource(nullptr); }

// Keeps the free notification in step with the link: the old source is released first, then the
// new one is asked to report its destruction. Passing null just disconnects.
void TkxLocateDialog::SetDataSource(TDataSource* Value) {
    if (TDataSource* old = FDataLink->GetDataSource()) old->RemoveFreeNotification(this);
    FDataLink->SetDataSource(Value);
    if (Value) Value->FreeNotification(this);
}

void TkxLocateDialog::Notification(TComponent* AComponent, TOperation Operation) {
    TkxCustomDialog::Notification(AComponent, Operation);
    // When the data source is destroyed elsewhere, the link is cleared so that no pointer to it
    // remains; GetPrimaryDataSet then returns null and a search reports the missing dataset.
    if (Operation == opRemove && FDataLink && AComponent == FDataLink->GetDataSource()) FDataLink->SetDataSource(nullptr);
}

TDataSet* TkxLocateDialog::GetPrimaryDataSet() {
    TDataSource* source = GetDataSource();
    return source ? source->GetDataSet() : nullptr;
}

void TkxLocateDialog::DoInitDialog() {
    if (OnInitDialog) OnInitDialog(Form);
}

// Returns true only when the window closed with mrOk, which FindMatch and Found bring about on a
// match with ldoCloseOnMatch. With that option off, a user can find records and still get false.
Boolean TkxLocateDialog::Execute() {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds || !ds->GetActive()) {
        // Nothing was searched, so nothing is confirmed.
        MessageDlg(u"DataSource does not reference an active DataSet", mtError, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    std::unique_ptr<TkxLocateDlg> form(new TkxLocateDlg(Application));
    form->DlgComponent = this;
    form->DataSet = ds;
    // FindField gives null for an unknown name, and the code below then starts with no field
    // chosen.
    TField* searchField = ds->FindField(FSearchField);
    TComboBox* list = form->FieldNameComboBox;
    list->GetItems()->Clear();
    // The combo box was built sorted, so sorting must go off before the fields are added for them
    // to keep the dataset's order.
    if (FSortFields == fsSortByFieldNo) list->SetSorted(false);
    // Overrides the constructor, which made Next the default button.
    form->NextButton->SetDefault(FDefaultButton == dbFindNext);
    form->FirstButton->SetDefault(FDefaultButton == dbFindFirst);
    for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
        TField* f = ds->GetFields()->GetFields(i);
        const TFieldType type = f->GetDataType();
        // Binary fields have no text to compare with a search value, so they are not offered.
        if (type == ftBlob || type == ftGraphic || type == ftBytes || type == ftVarBytes) continue;
        if (FFieldSelection == fsVisibleFields && !f->GetVisible()) continue;
        list->GetItems()->Add(Shown(f->GetDisplayLabel()));
    }
    // The remembered value is offered only together with its field. If that field exists but was
    // left out of the list, for instance because it is not visible, IndexOf gives -1 and nothing
    // is selected.
    if (searchField) {
        form->SearchValue->SetText(FFieldValue);
        list->SetItemIndex(list->GetItems()->IndexOf(Shown(searchField->GetDisplayLabel())));
    } else {
        form->SearchValue->SetText(u"");
        list->SetItemIndex(-1);
    }
    form->CaseSensitiveCheckBox->SetChecked(FCaseSensitive);
    form->ExactMatchBtn->SetChecked(FMatchType == mtExactMatch);
    form->PartialMatchStartBtn->SetChecked(FMatchType == mtPartialMatchStart);
    form->PartialMatchAnyBtn->SetChecked(FMatchType == mtPartialMatchAny);
    form->SetCaption(FCaption);

    Boolean result = false;
    // Copies the user's choices back to the component, where Find and the next Execute pick them
    // up. It must run while the form still exists, since it reads the controls.
    auto storeBack = [&] {
        FMatchType = form->ExactMatchBtn->GetChecked()          ? mtExactMatch
                     : form->PartialMatchStartBtn->GetChecked() ? mtPartialMatchStart
                                                                : mtPartialMatchAny;
        FCaseSensitive = form->CaseSensitiveCheckBox->GetChecked();
        FFieldValue = form->SearchValue->GetText();
        // Stores the field name, not the label shown; with nothing selected the stored name
        // becomes empty.
        FSearchField = form->GetFieldNameFromTitle(list->GetText());
        // The form is destroyed when Execute returns, so the pointer to it must not outlive this
        // point.
        Form = nullptr;
    };
    try {
        result = form->ShowModal() == mrOk;
    } catch (...) {
        // Even when showing fails with an exception, the settings are kept and Form is cleared
        // before the exception goes on to the caller.
        storeBack();
        throw;
    }
    storeBack();
    return result;
}

// Searches without a window, using the settings stored in the component.
Boolean TkxLocateDialog::Find(Boolean FromBeginning) {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds || !ds->GetActive()) {
        MessageDlg(u"DataSource does not refer to an active table!", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // With no value to look for, the dialog opens to ask for one, its default button matching the
    // direction requested. That choice stays in DefaultButton afterwards, and the result is then
    // that of Execute.
    if (FFieldValue.empty()) {
        FDefaultButton = FromBeginning ? dbFindFirst : dbFindNext;
        return Execute();
    }
    const Boolean found =
        kxFindMatch(FromBeginning, ds, FSearchField, FFieldValue, FMatchType, FCaseSensitive, FUseLocateMethod);
    // ShowMessages silences only the message about an unsuccessful search; the missing dataset
    // above is reported regardless.
    if (!found && FShowMessages)
        MessageDlg(FromBeginning ? kxInternational->GetUserMessages()->GetLocateNoMatches()
                                 : kxInternational->GetUserMessages()->GetLocateNoMoreMatches(),
                   mtInformation, TMsgDlgButtons{mbOK}, 0);
    return found;
}

Boolean TkxLocateDialog::FindFirst() { return Find(true); }
Boolean TkxLocateDialog::FindNext() { return Find(false); }
Boolean TkxLocateDialog::FindPrior() { return false; }

// Registers the properties and events under the names by which they can be reached at run time,
// each through the component's own getter and setter. DataSource therefore also goes through
// SetDataSource and gets its free notification.
VELMORA_PUBLISHED(TkxLocateDialog) {
    using Self = TkxLocateDialog;
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"SearchField", &Self::GetSearchField, &Self::SetSearchField);
    // Always stored: declared without defaults.
    r.Property(u"MatchType", &Self::GetMatchType, &Self::SetMatchType);
    r.Property(u"CaseSensitive", &Self::GetCaseSensitive, &Self::SetCaseSensitive);
    r.Property(u"SortFields", &Self::GetSortFields, &Self::SetSortFields);
    r.Property(u"DefaultButton", &Self::GetDefaultButton, &Self::SetDefaultButton);
    r.Property(u"FieldSelection", &Self::GetFieldSelection, &Self::SetFieldSelection);
    r.Property(u"ShowMessages", &Self::GetShowMessages, &Self::SetShowMessages);
    // A default given here does not set the value; it describes the one that need not be stored,
    // so it has to agree with what the class starts with.
    r.Property(u"UseLocateMethod", &Self::GetUseLocateMethod, &Self::SetUseLocateMethod).Default(false);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions).Default(TkxLocateDlgOptions{ldoCloseOnMatch});
    r.Event(u"OnInitDialog", &Self::OnInitDialog);
    r.Event(u"OnSelectField", &Self::OnSelectField);
    r.Property(u"FieldValue", &Self::GetFieldValue, &Self::SetFieldValue).Public();
}

// Found by class name: the navigator's locate button makes one by this name.
VELMORA_INITIALIZATION(kxlocate, 8120) { RegisterClasses({TkxLocateDialog::StaticClass()}); }

} // namespace velmora
