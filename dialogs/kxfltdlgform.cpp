// The filter window's construction, showing, texts and the handlers of its
// buttons; the criteria themselves are in kxfltdlgform_criteria.cpp.
#include "dialogs/kxfltdlgform.h"

#include "buttons/kxcheckbox.h"
#include "buttons/kxradiogroup.h"
#include "datetime/kxdbdatetimepicker.h"
#include "edits/kxdbcomb.h"
#include "edits/kxdbedit.h"
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/edit.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/pagecontrol.h"
#include "platform/controls/panels.h"
#include "platform/data/dataset.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

namespace velmora {

namespace {

// Without a Screen object the density counts as 96, so the branches for more than 96 are not
// taken.
Integer ScreenPPI() { return Screen ? Screen->GetPixelsPerInch() : 96; }

template <class C>
C* Make(TWinControl* Parent, TComponent* Owner, const Char* Name) {
    // The owner frees the control and the parent shows it. The two differ for nested controls: the
    // form owns the children of its panels and sheets too.
    auto* c = new C(Owner);
    c->SetName(Name);
    c->SetParent(Parent);
    return c;
}

template <class C>
C* Place(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T, Integer W, Integer H) {
    C* c = Make<C>(Parent, Owner, Name);
    c->SetBounds(L, T, W, H);
    return c;
}

TPanel* PlainPanel(TWinControl* Parent, TComponent* Owner, const Char* Name, TAlign Align) {
    auto* p = Make<TPanel>(Parent, Owner, Name);
    p->SetAlign(Align);
    p->SetBevelOuter(bvNone);
    // A VCL panel takes its name as caption when it is named, so the caption is emptied after Make
    // has set the name.
    p->SetCaption(u"");
    return p;
}

TTabSheet* Sheet(TPageControl* Pages, TComponent* Owner, const Char* Name, const String& Caption) {
    auto* s = new TTabSheet(Owner);
    s->SetName(Name);
    // A sheet joins its page control through SetPageControl instead of SetParent, which is why
    // Make is not used here. The order of these calls is the order of the tabs.
    s->SetPageControl(Pages);
    s->SetCaption(Caption);
    return s;
}

TBitBtn* ClearButton(TWinControl* Parent, TComponent* Owner, const Char* Name, Integer L, Integer T,
                     const String& Caption) {
    auto* b = Place<TBitBtn>(Parent, Owner, Name, L, T, 47, 21);
    b->SetCaption(Caption);
    // The editors start empty, so there is nothing to clear yet. RefreshClearButtons enables the
    // button once its editor holds text.
    b->SetEnabled(false);
    return b;
}

} // namespace

// Builds the whole window in code, then takes over the dialog's criteria, and creates the OK
// button only after that. Until OKBtn exists, the change handlers return at once, so texts set
// while building do not count as edits by the user.
TkxFilterDlg::TkxFilterDlg(TComponent* AOwner, TkxFilterDialog* ADlgComponent)
    : TForm(AOwner), DlgComponent(ADlgComponent), FieldInfo(std::make_unique<TList>()) {
    SetName(u"kxFilterDlg");
    SetCaption(u"Super Search");
    SetPosition(poScreenCenter);
    SetClientWidth(548);
    SetClientHeight(291);
    GetConstraints()->SetMinWidth(460);
    GetConstraints()->SetMinHeight(274);
    GetFont()->SetName(u"MS Sans Serif");
    GetFont()->SetHeight(-11);
    GetFont()->SetStyle({fsBold});
    // The form sees keys before the focused control does, which FormKeyDown depends on.
    SetKeyPreview(true);
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    OnActivate = [this](TObject* Sender) { FormActivate(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    OnKeyDown = [this](TObject* Sender, Word& Key, TShiftState Shift) { FormKeyDown(Sender, Key, Shift); };

    // Bottom first, so that the client-aligned list takes what is left.
    ButtonPanel = PlainPanel(this, this, u"ButtonPanel", alBottom);
    ButtonPanel->SetHeight(37);
    ViewButton = Place<TButton>(ButtonPanel, this, u"ViewButton", 5, 8, 95, 26);
    ViewButton->SetCaption(u"View Su&mmary");
    ViewButton->SetTabStop(false);
    ViewButton->OnClick = [this](TObject* Sender) { ViewButtonClick(Sender); };
    ClearSearchButton = Place<TButton>(ButtonPanel, this, u"ClearSearchButton", 108, 8, 95, 26);
    ClearSearchButton->SetCaption(u"&New Search");
    ClearSearchButton->SetEnabled(false);
    ClearSearchButton->SetTabStop(false);
    ClearSearchButton->OnClick = [this](TObject* Sender) { ClearSearchButtonClick(Sender); };

    OKCancelPanel = PlainPanel(this, this, u"OKCancelPanel", alRight);
    OKCancelPanel->SetWidth(92);

    FieldCriteriaPanel = PlainPanel(this, this, u"FieldCriteriaPanel", alRight);
    FieldCriteriaPanel->SetWidth(236);
    FieldCriteriaPanel->SetBorderWidth(2);
    FieldCriteriaPanel->OnResize = [this](TObject* Sender) { FieldCriteriaPanelResize(Sender); };
    CriteriaLabelPanel = PlainPanel(FieldCriteriaPanel, this, u"CriteriaLabelPanel", alTop);
    CriteriaLabelPanel->SetHeight(17);
    FieldCriteria = Place<TLabel>(CriteriaLabelPanel, this, u"FieldCriteria", 4, 2, 200, 13);
    FieldCriteria->SetCaption(u"");
    SelectNotebook = Make<TPageControl>(FieldCriteriaPanel, this, u"SelectNotebook");
    // Aligned to the top and not to the client area, so its height stays free.
    // FieldCriteriaPanelResize sets the height to fit the panel.
    SelectNotebook->SetAlign(alTop);
    SelectNotebook->SetHeight(226);
    SelectNotebook->SetTabPosition(tpBottom);
    SelectNotebook->SetMultiLine(true);
    TabSheet1 = Sheet(SelectNotebook, this, u"TabSheet1", u"By &Value");
    TabSheet2 = Sheet(SelectNotebook, this, u"TabSheet2", u"By &Range");
    SelectNotebook->OnChange = [this](TObject* Sender) { ValueRangeTabSetChange(Sender); };

    // By value.
    FieldValueLbl = Place<TLabel>(TabSheet1, this, u"FieldValueLbl", 3, 0, 100, 13);
    FieldValueLbl->SetCaption(u"Field &Value");
    // Three editors share this spot: plain text, combo box and date picker. Only the text editor
    // starts visible, and FilterValueEditControl points to the one in use.
    FilterValueEdit = Place<TkxDBEdit>(TabSheet1, this, u"FilterValueEdit", 3, 15, 165, 21);
    FilterValueEdit->SetText(u"");
    FilterValueEdit->OnChange = [this](TObject* Sender) { FilterValueComboChange(Sender); };
    FilterValueCombo = Place<TkxDBComboBox>(TabSheet1, this, u"FilterValueCombo", 4, 15, 165, 21);
    FilterValueCombo->SetShowButton(false);
    FilterValueCombo->SetSorted(false);
    FilterValueCombo->SetVisible(false);
    FilterValueCombo->OnChange = [this](TObject* Sender) { FilterValueComboChange(Sender); };
    FilterValueDatePicker = Place<TkxDBDateTimePicker>(TabSheet1, this, u"FilterValueDatePicker", 4, 15, 165, 21);
    FilterValueDatePicker->SetVisible(false);
    FilterValueDatePicker->SetUnboundDataType(kxDTEdtDate);
    FilterValueDatePicker->OnChange = [this](TObject* Sender) { FilterValueDatePickerChange(Sender); };
    FilterValueClearButton = ClearButton(TabSheet1, this, u"FilterValueClearButton", 174, 15, u"&Clear");
    FilterValueClearButton->OnClick = [this](TObject* Sender) { FilterValueClearButtonClick(Sender); };
    MatchTypeGroup = Place<TkxRadioGroup>(TabSheet1, this, u"MatchTypeGroup", 3, 40, 218, 73);
    MatchTypeGroup->SetCaption(u"Search Type");
    // The positions of these items matter: 0 is exact, 1 is at the beginning, 2 is anywhere.
    // FormShow may delete item 2, ApplyIntl rewrites the labels by index, and a new search goes
    // back to 1.
    MatchTypeGroup->GetItems()->Add(u"&Exact Match");
    MatchTypeGroup->GetItems()->Add(u"&Partial Match at Beginning");
    MatchTypeGroup->GetItems()->Add(u"Partial Match Any&where");
    MatchTypeGroup->OnClick = [this](TObject* Sender) { MatchTypeGroupClick(Sender); };
    CheckBoxGroup = Place<TGroupBox>(TabSheet1, this, u"CheckBoxGroup", 3, 110, 218, 42);
    CheckBoxGroup->SetCaption(u"");
    CaseSensitive = Place<TkxCheckBox>(CheckBoxGroup, this, u"CaseSensitive", 8, 4, 200, 17);
    CaseSensitive->SetCaption(u"Case Sensi&tive");
    Nonmatching = Place<TkxCheckBox>(CheckBoxGroup, this, u"Nonmatching", 8, 22, 200, 17);
    Nonmatching->SetCaption(u"N&on-matching records");

    // By range.
    StartingRangeLbl = Place<TLabel>(TabSheet2, this, u"StartingRangeLbl", 3, 0, 120, 13);
    StartingRangeLbl->SetCaption(u"&Starting Range");
    EndingRangeLbl = Place<TLabel>(TabSheet2, this, u"EndingRangeLbl", 3, 42, 120, 13);
    EndingRangeLbl->SetCaption(u"En&ding Range");
    MinValueEdit = Place<TEdit>(TabSheet2, this, u"MinValueEdit", 3, 15, 165, 21);
    MinValueEdit->SetText(u"");
    MinValueEdit->OnChange = [this](TObject* Sender) { MinValueEditChange(Sender); };
    MaxValueEdit = Place<TEdit>(TabSheet2, this, u"MaxValueEdit", 3, 57, 165, 21);
    MaxValueEdit->SetText(u"");
    MaxValueEdit->OnChange = [this](TObject* Sender) { MaxValueEditChange(Sender); };
    // The date editors lie exactly over the text editors of the range and share their change
    // handlers, so either kind refreshes the buttons in the same way.
    MinDateEdit = Place<TkxDBDateTimePicker>(TabSheet2, this, u"MinDateEdit", 3, 15, 165, 21);
    MinDateEdit->SetVisible(false);
    MinDateEdit->OnChange = [this](TObject* Sender) { MinValueEditChange(Sender); };
    MaxDateEdit = Place<TkxDBDateTimePicker>(TabSheet2, this, u"MaxDateEdit", 3, 57, 165, 21);
    MaxDateEdit->SetVisible(false);
    MaxDateEdit->OnChange = [this](TObject* Sender) { MaxValueEditChange(Sender); };
    MinValueClearButton = ClearButton(TabSheet2, this, u"MinValueClearButton", 174, 15, u"&Clear");
    MinValueClearButton->OnClick = [this](TObject* Sender) { MinValueClearButtonClick(Sender); };
    MaxValueClearButton = ClearButton(TabSheet2, this, u"MaxValueClearButton", 174, 57, u"Cl&ear");
    MaxValueClearButton->OnClick = [this](TObject* Sender) { MaxValueClearButtonClick(Sender); };
    SelectNotebook->SetActivePage(TabSheet1);

    // The field list.
    FieldListPanel = PlainPanel(this, this, u"FieldListPanel", alClient);
    FieldListPanel->SetBorderWidth(2);
    FieldListPanel->SetAlignWithMargins(true);
    FieldListPanel->GetMargins()->SetLeft(0);
    FieldListPanel->GetMargins()->SetTop(0);
    FieldListPanel->GetMargins()->SetBottom(0);
    FieldListPanel->GetMargins()->SetRight(5);
    FieldOrderPanel = PlainPanel(FieldListPanel, this, u"FieldOrderPanel", alBottom);
    FieldOrderPanel->SetHeight(40);
    FieldOrder = Make<TkxRadioGroup>(FieldOrderPanel, this, u"FieldOrder");
    FieldOrder->SetAlign(alClient);
    FieldOrder->SetCaption(u"Field Order");
    FieldOrder->SetColumns(2);
    FieldOrder->GetItems()->Add(u"Alpha&betic");
    FieldOrder->GetItems()->Add(u"&Logical");
    // Chosen before OnClick is attached, so this first selection cannot reach FieldOrderClick.
    // FormShow sets the index again from the dialog's sort order.
    FieldOrder->SetItemIndex(1);
    FieldOrder->OnClick = [this](TObject* Sender) { FieldOrderClick(Sender); };
    FieldsLabelPanel = PlainPanel(FieldListPanel, this, u"FieldsLabelPanel", alTop);
    FieldsLabelPanel->SetHeight(18);
    FieldsLbl = Place<TLabel>(FieldsLabelPanel, this, u"FieldsLbl", 3, 2, 100, 13);
    FieldsLbl->SetCaption(u"Fields");
    FieldTabSet = Make<TPageControl>(FieldListPanel, this, u"FieldTabSet");
    FieldTabSet->SetAlign(alClient);
    FieldTabSet->SetTabPosition(tpBottom);
    tsAll = Sheet(FieldTabSet, this, u"tsAll", u"&All");
    tsSearched = Sheet(FieldTabSet, this, u"tsSearched", u"&Searched");
    FieldTabSet->SetActivePage(tsAll);
    FieldTabSet->OnChanging = [this](TObject* Sender, bool& Allow) { FieldTabSetChanging(Sender, Allow); };
    FieldTabSet->OnChange = [this](TObject* Sender) { FieldTabSetChange(Sender); };
    // One list box serves both tabs. It starts on tsAll and is given tsSearched as parent when
    // that tab is shown, as FormShow does.
    FieldsListBox = Make<TListBox>(tsAll, this, u"FieldsListBox");
    FieldsListBox->SetAlign(alClient);
    FieldsListBox->SetItemHeight(13);
    FieldsListBox->OnClick = [this](TObject* Sender) { FieldsListBoxClick(Sender); };
    AfterConstruction();

    // Null when the component is missing or is not a TkxFilterDialog. The window then has no
    // dataset and starts with no criteria.
    TkxFilterDialog* dialog = Dialog();
    DlgDataSet = dialog ? dialog->GetPrimaryDataSet() : nullptr;
    // The window works on a list of its own, filled from the dialog's, so fields can be added or
    // cleared here without changing the dialog's list itself.
    if (dialog) CopyList(dialog->FieldInfo.get(), FieldInfo.get());
    LastItemIndex = -1;
    if (dialog) dialog->InitFields();
    // The clear and refresh methods reach the editors only through these three pointers, so they
    // need not know whether text, combo or date editing is in use. They start at the plain text
    // editors.
    FilterValueEditControl = FilterValueEdit;
    MinValueEditControl = MinValueEdit;
    MaxValueEditControl = MaxValueEdit;

    const Integer ppi = ScreenPPI();
    OKBtn = kxCreateCommonButton(OKCancelPanel, bkOK);
    OKBtn->SetDefault(true);
    OKBtn->SetTabOrder(2);
    OKBtn->SetLeft(kxAdjustPixels(7, 96));
    OKBtn->SetTop(kxAdjustPixels(22, 96));
    // OK stays disabled until RefreshClearbutton sees a change.
    OKBtn->SetEnabled(false);
    OKBtn->SetVisible(true);
    CancelBtn = kxCreateCommonButton(OKCancelPanel, bkCancel);
    CancelBtn->SetTabOrder(3);
    CancelBtn->SetLeft(kxAdjustPixels(7, 96));
    CancelBtn->SetTop(kxAdjustPixels(62, 96));
    CancelBtn->SetVisible(true);
    // The group was placed at 110, but the search types above it reach down to 40 + 73 = 113.
    // Placing it from their real bottom edge avoids the overlap: with unscaled figures it lands at
    // 117.
    CheckBoxGroup->SetTop(MatchTypeGroup->GetTop() + MatchTypeGroup->GetHeight() + kxAdjustPixels(4, 96));
    if (ppi > 96) GetFont()->SetName(u"Segoe UI");
}

TkxFilterDlg::~TkxFilterDlg() {
    TList empty;
    // A TList does not free what its pointers refer to. Copying an empty list over FieldInfo
    // therefore clears the criteria before the list itself goes.
    kxFilterCopyList(nullptr, &empty, FieldInfo.get());
}

TkxFilterDialog* TkxFilterDlg::Dialog() const { return dynamic_cast<TkxFilterDialog*>(DlgComponent); }

// Without a dialog component the property name falls back to SQL.
String TkxFilterDlg::GetSQLPropertyname() { return Dialog() ? Dialog()->GetSQLPropertyname() : String(u"SQL"); }

// ---- showing

void TkxFilterDlg::FormShow(TObject*) {
    TkxFilterDialog* dialog = Dialog();
    // Without a dialog there are no options to apply, and the window shows as it was constructed.
    // Otherwise the steps below run in order: parts are hidden and sized first, then the fields
    // are listed and one is selected, and texts and user handlers come last.
    if (!dialog) return;
    const TkxFilterDialogOptions options = dialog->GetOptions();
    TkxFilterPropertyOptions* prop = dialog->GetFilterPropertyOptions();

    // 1. Themed tabs the compatibility switch does not keep: the value and
    // range tabs are drawn here.
    if (!options.Contains(fdTabsAtTop) && kxUseThemes(this) && !kxIsCustomStyle(this) &&
        !kxInternational->GetCompatibilty()->GetFilterDialogTabsUseThemes()) {
        // Owner drawing hands each tab to SelectNotebookDrawTab, which paints it with the theme's
        // own elements.
        SelectNotebook->SetOwnerDraw(true);
        SelectNotebook->OnDrawTab = [this](TObject* Control, Integer TabIndex, const TRect& Rect, bool Active) {
            SelectNotebookDrawTab(Control, TabIndex, Rect, Active);
        };
    }
    // 2. Without OK and Cancel the window is narrower.
    if (!options.Contains(fdShowOKCancel)) {
        // The buttons are moved out of sight instead of being hidden. A VCL button that is not
        // visible no longer answers Enter or Esc, while one outside the window still does.
        OKBtn->SetLeft(-1000);
        CancelBtn->SetLeft(-1000);
        SetWidth(GetWidth() - OKBtn->GetWidth() - 8);
        OKCancelPanel->SetWidth(10);
    }
    // 3. The anywhere match, where the filter cannot express it.
    const Boolean noLike = dialog->GetFilterMethod() == fdByFilter &&
                           prop->GetDatasetFilterType() == fdUseFilterProp && !prop->GetUseLikeOperator();
    // The count check makes this step happen once: when the window is shown again, item 2 is
    // already gone and the group is not made lower a second time.
    if ((options.Contains(fdHidePartialAnywhere) || noLike) && MatchTypeGroup->GetItems()->GetCount() > 2) {
        MatchTypeGroup->GetItems()->Delete(2);
        MatchTypeGroup->SetHeight(MatchTypeGroup->GetHeight() - 10);
    }
    // 4. The optional parts.
    if (!options.Contains(fdShowFieldOrder)) {
        FieldOrder->SetVisible(false);
        // Hiding the panel as well as the group gives its 40 pixels to the client-aligned field
        // list.
        FieldOrderPanel->SetVisible(false);
    }
    if (!options.Contains(fdShowViewSummary)) {
        ViewButton->SetVisible(false);
        // New Search moves into the place View Summary leaves, from 108 to 5 in unscaled figures.
        ClearSearchButton->SetLeft(ViewButton->GetLeft());
    }
    ShowValueRangeTabs();
    // 5. The check boxes.
    const TkxDatasetFilterType filterType = prop->GetDatasetFilterType();
    // The option alone is not enough. When the dataset's filter property is used, alone or with
    // the other type, the box also needs the LIKE operator and the UPPER keyword. With LIKE on but
    // UPPER unsupported, it stays hidden even if fdShowCaseSensitive is set.
    const Boolean hideCase =
        !options.Contains(fdShowCaseSensitive) ||
        ((filterType == fdUseFilterProp || filterType == fdUseBothFilterTypes) &&
         (!prop->GetUseLikeOperator() || !prop->GetLikeSupportsUpperKeyword()));
    if (hideCase) CaseSensitive->SetVisible(false);
    if (!options.Contains(fdShowNonMatching)) {
        Nonmatching->SetVisible(false);
        // With both boxes hidden the empty frame goes too. With only the case box left, the frame
        // shrinks to one line.
        if (hideCase) CheckBoxGroup->SetVisible(false);
        else CheckBoxGroup->SetHeight(kxAdjustPixels(26, 96));
    } else if (hideCase) {
        CheckBoxGroup->SetHeight(kxAdjustPixels(26, 96));
        // The remaining box moves from the second line at 22 up to the first at 5, as the frame is
        // now only one line high.
        Nonmatching->SetTop(kxAdjustPixels(5, 96));
    } else {
        CheckBoxGroup->SetHeight(kxAdjustPixels(ScreenPPI() > 96 ? 42 : 41, 96));
    }
    // 6. Height.
    Integer height = kxAdjustPixels(dialog->GetDlgHeight(), 96);
    // The extra height is added only above 96 dpi, and only when both check boxes are shown.
    if (ScreenPPI() > 96 && !hideCase && options.Contains(fdShowNonMatching)) height += kxAdjustPixels(22, 96);
    SetHeight(height);
    // The height has just changed, so the value and range pages are fitted to the panel here and
    // not left to a later resize event.
    FieldCriteriaPanelResize(this);
    // 7. Field order.
    FieldOrder->SetItemIndex(dialog->GetSortBy() == fdSortByFieldName ? 0 : 1);
    // 8. The field first selected.
    if (FieldInfo->GetCount() == 0) {
        RefreshFieldList(true);
        // The first field is the fallback when no default is set or the default is not in the
        // list.
        Integer index = 0;
        if (!dialog->GetDefaultField().empty()) {
            String wanted = dialog->GetDefaultField();
            if (DlgDataSet)
                if (TField* f = DlgDataSet->FindField(wanted)) wanted = f->GetDisplayLabel();
            // The list is searched by label and not by field name, with each ~ turned into a
            // blank: a label Last~Name is looked up as Last Name. The comparison ignores case.
            wanted = StringReplace(wanted, u"~", u" ", {rfReplaceAll});
            for (Integer i = 0; i < FieldsListBox->GetItems()->GetCount(); ++i)
                if (SameText(FieldsListBox->GetItems()->Get(i), wanted)) index = i;
        }
        if (FieldsListBox->GetItems()->GetCount() > 0) FieldsListBox->SetItemIndex(index);
    } else {
        FieldTabSet->SetActivePage(tsSearched);
        // Setting the active page in code raises no OnChange in the VCL, so the list box has to be
        // moved to the Searched tab by hand before it is filled.
        FieldsListBox->SetParent(tsSearched);
        RefreshFieldList(false);
        if (FieldsListBox->GetItems()->GetCount() > 0) FieldsListBox->SetItemIndex(0);
    }
    // 9.
    SelectField(true);
    SelectPage();
    if (options.Contains(fdTabsAtTop)) {
        FieldTabSet->SetTabPosition(tpTop);
        SelectNotebook->SetTabPosition(tpTop);
        FieldsListBox->SetAlign(alClient);
    }
    SelectFocus();
    if (kxIsCustomStyle(this)) {
        // The styled sheet's border would hide the list's edges.
        TWinControl* sheet = FieldsListBox->GetParent();
        // The alignment has to go first, or client alignment would override the bounds. In a sheet
        // with a client area of 200 by 150, the list becomes 198 wide and 153 high.
        FieldsListBox->SetAlign(alNone);
        FieldsListBox->SetBounds(1, FieldsListBox->GetTop(), sheet->GetClientWidth() - 2,
                                 sheet->GetClientHeight() + 3);
    }
    // 10.
    if (Screen) Screen->SetCursor(crDefault);
    // Texts are set before the two user hooks below, so a handler can still replace them. Item 2
    // of the search types may already be gone by now.
    ApplyIntl();
    if (kxInternational->OnInitVelmoraDialog) kxInternational->OnInitVelmoraDialog(DlgComponent, this);
    // Set before DoInitDialog, so code run from there can reach the window through the dialog.
    dialog->Form = this;
    dialog->DoInitDialog();
    // 11. A closed dataset has to be filtered whatever the user does.
    FilterChanged = !DlgDataSet || !DlgDataSet->GetActive();
}

void TkxFilterDlg::FormActivate(TObject*) { FormActivated = true; }

void TkxFilterDlg::FormCloseQuery(TObject*, bool& CanClose) {
    // Only OK has to pass SelectField; Cancel and the close box leave without it. When it returns
    // false, the window stays open.
    if (GetModalResult() != mrOk) return;
    CanClose = SelectField(true);
}

void TkxFilterDlg::ApplyIntl() {
    // Replaces the bold style from the constructor. The tab set gets the style separately.
    GetFont()->SetStyle(kxInternational->GetDialogFontStyle());
    FieldTabSet->GetFont()->SetStyle(kxInternational->GetDialogFontStyle());
    TkxFilterDialogIntl* t = kxInternational->GetFilterDialog();
    ViewButton->SetCaption(t->GetBtnViewSummary());
    ViewButton->SetHint(t->GetBtnViewSummaryHint());
    ClearSearchButton->SetCaption(t->GetBtnNewSearch());
    ClearSearchButton->SetHint(t->GetBtnNewSearchHint());
    FieldOrder->SetCaption(t->GetFieldOrderLabel());
    FieldOrder->SetHint(t->GetFieldOrderHint());
    if (FieldOrder->GetItems()->GetCount() >= 2) {
        FieldOrder->GetItems()->Put(0, t->GetAlphabeticLabel());
        FieldOrder->GetItems()->Put(1, t->GetLogicalLabel());
    }
    tsAll->SetCaption(t->GetAllFieldsLabel());
    tsSearched->SetCaption(t->GetSearchedFieldsLabel());
    StartingRangeLbl->SetCaption(t->GetStartingRangeLabel());
    EndingRangeLbl->SetCaption(t->GetEndingRangeLabel());
    MinValueEdit->SetHint(t->GetStartingRangeHint());
    MinDateEdit->SetHint(t->GetStartingRangeHint());
    MaxValueEdit->SetHint(t->GetEndingRangeHint());
    MaxDateEdit->SetHint(t->GetEndingRangeHint());
    MinValueClearButton->SetCaption(t->GetBtnClearMin());
    MinValueClearButton->SetHint(t->GetBtnClearMinHint());
    MaxValueClearButton->SetCaption(t->GetBtnClearMax());
    MaxValueClearButton->SetHint(t->GetBtnClearMaxHint());
    FilterValueClearButton->SetCaption(t->GetBtnClearFilterValue());
    FilterValueClearButton->SetHint(t->GetBtnClearFilterValueHint());
    TabSheet1->SetCaption(t->GetByValueLabel());
    TabSheet2->SetCaption(t->GetByRangeLabel());
    FieldValueLbl->SetCaption(t->GetFieldValueLabel());
    FilterValueEdit->SetHint(t->GetFieldValueHint());
    FilterValueCombo->SetHint(t->GetFieldValueHint());
    MatchTypeGroup->SetCaption(t->GetSearchTypeLabel());
    MatchTypeGroup->SetHint(t->GetSearchTypeHint());
    TStrings* items = MatchTypeGroup->GetItems();
    // Labels are replaced in place, which keeps the selected index. The third is guarded on its
    // own, because FormShow may have deleted it.
    if (items->GetCount() >= 2) {
        items->Put(0, t->GetMatchExactLabel());
        items->Put(1, t->GetMatchStartLabel());
    }
    if (items->GetCount() >= 3) items->Put(2, t->GetMatchAnyLabel());
    CaseSensitive->SetCaption(t->GetCaseSensitiveLabel());
    CaseSensitive->SetHint(t->GetCaseSensitiveHint());
    Nonmatching->SetCaption(t->GetNonMatchingLabel());
    Nonmatching->SetHint(t->GetNonMatchingHint());
    FieldsLbl->SetCaption(t->GetFieldsLabel());
    FieldTabSet->SetHint(t->GetAllSearchedTabHint());
}

// ---- buttons and editors

void TkxFilterDlg::ViewButtonClick(TObject*) {
    // The field being edited is taken in first, so the summary includes it. If that fails, no
    // summary is shown.
    if (!SelectField(false)) return;
    if (FieldInfo->GetCount() == 0) {
        ShowNoCriteria();
        return;
    }
    if (TkxFilterDialog* dialog = Dialog()) dialog->FilterDialogView(FieldInfo.get());
    // After the summary, the focus returns to the editor of the page in front: the value editor,
    // or the lower bound on the range page.
    FocusEditor(ValuePageActive() ? FilterValueEditControl : MinValueEditControl);
}

void TkxFilterDlg::ClearSearchButtonClick(TObject*) {
    // A null source empties the list. This comes before the editors are cleared, so a refresh
    // raised by their change events already counts no stored criteria.
    CopyList(nullptr, FieldInfo.get());
    // Dropping the criteria is a change in itself, even if nothing is typed afterwards.
    FilterChanged = true;
    ClearEditor(FilterValueEditControl);
    ClearEditor(MinValueEditControl);
    ClearEditor(MaxValueEditControl);
    ClearSearchButton->SetEnabled(false);
    // Item 1 is the partial match at the beginning.
    MatchTypeGroup->SetItemIndex(1);
    AdjustFieldTabSet(0);
}

void TkxFilterDlg::FilterValueClearButtonClick(TObject*) {
    ClearEditor(FilterValueEditControl);
    FilterValueClearButton->SetEnabled(false);
    // Emptying an editor counts as an edit: this call enables OK and works out the state of all
    // the clear buttons again, including New Search.
    RefreshClearbutton();
}

void TkxFilterDlg::MinValueClearButtonClick(TObject*) {
    ClearEditor(MinValueEditControl);
    MinValueClearButton->SetEnabled(false);
    RefreshClearbutton();
}

void TkxFilterDlg::MaxValueClearButtonClick(TObject*) {
    ClearEditor(MaxValueEditControl);
    MaxValueClearButton->SetEnabled(false);
    RefreshClearbutton();
}

void TkxFilterDlg::FilterValueComboChange(TObject*) { RefreshClearbutton(); }
void TkxFilterDlg::FilterValueDatePickerChange(TObject*) { RefreshClearbutton(); }
void TkxFilterDlg::MinValueEditChange(TObject*) { RefreshClearbutton(); }
void TkxFilterDlg::MaxValueEditChange(TObject*) { RefreshClearbutton(); }

// The path for edits by the user: it refreshes the clear buttons and also enables OK.
// RefreshClearButtons differs in name only by its capital B and leaves OK alone, so the two are
// not interchangeable.
void TkxFilterDlg::RefreshClearbutton() {
    if (!OKBtn) return; // still being built
    RefreshClearButtons();
    OKBtn->SetEnabled(true);
}

void TkxFilterDlg::RefreshClearButtons() {
    if (!OKBtn) return;
    // A null editor counts as empty.
    auto holds = [](TCustomEdit* e) { return e && !e->GetText().empty(); };
    FilterValueClearButton->SetEnabled(holds(FilterValueEditControl));
    MinValueClearButton->SetEnabled(holds(MinValueEditControl));
    MaxValueClearButton->SetEnabled(holds(MaxValueEditControl));
    // New Search also looks at the stored criteria, so it can be enabled while all three editors
    // are empty. With no stored criteria and only 10 in the lower bound, it and the lower bound's
    // clear button are enabled and the other two are not.
    ClearSearchButton->SetEnabled(FieldInfo->GetCount() > 0 || holds(FilterValueEditControl) ||
                                  holds(MinValueEditControl) || holds(MaxValueEditControl));
}

void TkxFilterDlg::SelectNotebookDrawTab(TObject* Control, Integer TabIndex, const TRect& Rect, bool Active) {
    auto* pages = dynamic_cast<TPageControl*>(Control);
    // A sheet without a visible tab has the tab index -1, so a negative index must not reach the
    // search below.
    if (!pages || TabIndex < 0) return;
    // Tab indexes count visible tabs only, so they cannot be used as page numbers. If the first
    // page is hidden, tab 0 belongs to page 1.
    TTabSheet* sheet = nullptr;
    for (Integer i = 0; i < pages->GetPageCount(); ++i)
        if (pages->GetPages(i)->GetTabIndex() == TabIndex) sheet = pages->GetPages(i);
    if (!sheet) return;
    TCanvas* canvas = pages->GetCanvas();
    TCustomStyleServices* styles = StyleServices();
    styles->DrawElement(canvas->GetHandle(),
                        styles->GetElementDetails(Active ? ttTabItemSelected : ttTabItemNormal), Rect);
    TRect text = Rect;
    // A clear brush lets the caption be drawn without a filled box over the themed tab. The solid
    // style is put back afterwards, since the canvas is shared.
    canvas->GetBrush()->SetStyle(bsClear);
    DrawText(canvas->GetHandle(), sheet->GetCaption(), text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    canvas->GetBrush()->SetStyle(bsSolid);
}

void TkxFilterDlg::FieldCriteriaPanelResize(TObject*) {
    // The constructor attaches this handler before it creates the page control, so a resize can
    // arrive while SelectNotebook is still null.
    if (!SelectNotebook || !ButtonPanel) return;
    const Integer top = SelectNotebook->GetTop();
    // Leaves 5 pixels free at the bottom. With a client height of 240 and the pages starting at
    // 19, they become 235 - 19 = 216 high. When the panel is too low for any height, the old one
    // is kept.
    const Integer bottom = FieldCriteriaPanel->GetClientHeight() - 5;
    if (bottom > top) SelectNotebook->SetHeight(bottom - top);
    SelectNotebook->SetWidth(FieldCriteriaPanel->GetClientWidth() - (kxIsCustomStyle(this) ? 5 : 4));
}

// Switching between value and range changes no editor or button, so text typed on one page is
// still there on return.
void TkxFilterDlg::ValueRangeTabSetChange(TObject*) {}

void TkxFilterDlg::ShowNoCriteria() {
    MessageDlg(kxInternational->GetUserMessages()->GetFilterDlgNoCriteria(), mtInformation, {mbOK}, 0);
}

} // namespace velmora
