#include "examples/customers/mainform.h"

#include "platform/classes/registry.h"
#include "platform/controls/commondialogs.h"
#include "richedit/kxrtfconverter.h"

#include "foundation/kxpaintoptions.h"
#include "datetime/kxmonthcalendar.h"
#include "dbgrid/kxdbdlg.h"
#include "dbgrid/kxidlg.h"
#include "filter/kxfltdlg.h"
#include "navigator/kxdbnavigator.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <map>

namespace velmora {

namespace {

const Char* const kStateTexts[] = {u"Inactive", u"Browse", u"Edit", u"Insert"};

// An order as a line of a list: its fields found once for all the lines.
class TOrderLine {
public:
    TOrderLine(TDataSet* Orders, bool WithCustomer)
        : FOrderNo(Orders->FieldByName(u"OrderNo")), FCustNo(WithCustomer ? Orders->FieldByName(u"CustNo") : nullptr),
          FSaleDate(Orders->FieldByName(u"SaleDate")), FItems(Orders->FieldByName(u"Items")),
          FAmount(Orders->FieldByName(u"Amount")), FPaid(Orders->FieldByName(u"Paid")) {}

    String operator()() const {
        String line = FOrderNo->GetDisplayText();
        line += u'\t';
        if (FCustNo) {
            line += FCustNo->GetDisplayText();
            line += u'\t';
        }
        line += FSaleDate->GetDisplayText();
        line += u'\t';
        line += FItems->GetDisplayText();
        line += u" items\t";
        line += FAmount->GetDisplayText();
        line += FPaid->GetAsBoolean() ? u"\tpaid" : u"\topen";
        return line;
    }

private:
    TField *FOrderNo, *FCustNo, *FSaleDate, *FItems, *FAmount, *FPaid;
};

// Every record of a dataset as lines of a list, without moving its controls.
void FillList(TListBox* List, TDataSet* DataSet, bool WithCustomer) {
    TStrings* items = List->GetItems();
    items->BeginUpdate();
    items->Clear();
    DataSet->DisableControls();
    try {
        const TBookmark here = DataSet->GetBookmark();
        const TOrderLine line(DataSet, WithCustomer);
        for (DataSet->First(); !DataSet->GetEof(); DataSet->Next()) items->Add(line());
        if (!here.empty()) DataSet->GotoBookmark(here);
    } catch (...) {
        DataSet->EnableControls();
        items->EndUpdate();
        throw;
    }
    DataSet->EnableControls();
    items->EndUpdate();
}

} // namespace

// Refills the list of the customer's orders when the set of orders changes
// (the master moved, the detail opened), not when the detail's own cursor
// moves through them.
class TMainForm::TOrdersLink : public TDataLink {
public:
    explicit TOrdersLink(TMainForm* Form) : FForm(Form) {}

protected:
    void ActiveChanged() override { FForm->FillCustomerOrders(); }
    void DataSetChanged() override { FForm->FillCustomerOrders(); }
    void DataSetScrolled(Integer) override {}

private:
    TMainForm* FForm;
};

TMainForm::TMainForm(TComponent* AOwner, TCustomerData* Data) : TForm(AOwner), FData(Data) {
    SetCaption(u"Velmora sample: customers and orders");
    SetBounds(60, 40, 760, 540);

    BuildToolBar();
    BuildSpeedBar();
    FStatusBar = new TStatusBar(this);
    FStatusBar->SetParent(this);
    for (Integer width : {160, 90, 400}) FStatusBar->GetPanels()->Add()->SetWidth(width);

    FPages = new TPageControl(this);
    FPages->SetParent(this);
    FPages->SetAlign(alClient);
    BuildCustomerPage();
    BuildOrdersPage();
    BuildCountryPage();
    BuildCustomerListPage();
    BuildInspectorPage();
    FPages->SetActivePage(FCustomerPage);

    TDataSource* customers = FData->GetCustomersSource();
    customers->OnDataChange = [this](TObject*, TField*) { CustomerChanged(); };
    customers->OnStateChange = [this](TObject*) { UpdateStatus(); };
    FOrdersLink = std::make_unique<TOrdersLink>(this);
    FOrdersLink->SetDataSource(FData->GetCustomerOrdersSource());
    CustomerChanged();
}

// The links and events go before the controls they fill are freed.
void TMainForm::BeforeDestruction() {
    FData->GetCustomersSource()->OnDataChange = nullptr;
    FData->GetCustomersSource()->OnStateChange = nullptr;
    FOrdersLink->SetDataSource(nullptr);
    TForm::BeforeDestruction();
}

TMainForm::~TMainForm() = default;

TToolButton* TMainForm::AddButton(const String& Caption, TNotifyEvent Action) {
    auto* button = new TToolButton(this);
    button->SetCaption(Caption);
    button->OnClick = std::move(Action);
    button->SetParent(FToolBar);
    FButtons.push_back(button);
    return button;
}

void TMainForm::BuildToolBar() {
    FToolBar = new TToolBar(this);
    FToolBar->SetParent(this);
    FToolBar->SetShowCaptions(true);
    FToolBar->SetButtonWidth(64);
    FToolBar->SetButtonHeight(26);
    FToolBar->SetHeight(30);
    AddButton(u"Save", [this](TObject*) { SaveData(); });
    AddButton(u"Import", [this](TObject*) {
        TOpenDialog dialog(nullptr);
        dialog.SetFilter(TkxRtfConverterList(true).FilterList);
        if (dialog.Execute()) ImportNotes(dialog.GetFileName());
    });
    AddButton(u"Export", [this](TObject*) {
        TSaveDialog dialog(nullptr);
        dialog.SetFilter(TkxRtfConverterList(false).FilterList);
        dialog.SetDefaultExt(u"txt");
        if (dialog.Execute()) ExportNotes(dialog.GetFileName());
    });
    AddButton(u"Spelling", [this](TObject*) { SpellCheckNotes(); });
    AddButton(u"Print", [this](TObject*) { PrintNotes(); });
    AddButton(u"Preview", [this](TObject*) { PreviewNotes(); });
    // "Super Search" over the customers: the filter dialog's window; what
    // the user asks for filters the customers until the next search.
    FSearch = new TkxFilterDialog(this);
    FSearch->SetName(u"CustomerSearch");
    FSearch->SetDataSource(FData->GetCustomersSource());
    FSearch->SetCaption(u"Super Search");
    AddButton(u"Search...", [this](TObject*) { FSearch->Execute(); });
    // The navigation beside it: the pack's navigator, which also opens the
    // locate dialog and the search dialog.
    FNavigator = new TkxDBNavigator(this);
    FNavigator->SetName(u"Navigator");
    FNavigator->SetParent(FToolBar);
    FNavigator->SetDataSource(FData->GetCustomersSource());
    // After the tool bar's buttons.
    FNavigator->SetLeft(Integer(FButtons.size()) * FToolBar->GetButtonWidth() + 8);
    FNavigator->SetTop(2);
    FNavigator->SetShowHint(true);
    FNavigator->SetVisibleButtons({nbsFirst, nbsPrior, nbsNext, nbsLast, nbsPost, nbsCancel});
    FNavigator->GetButtons()->Add(nbsLocateDialog, nullptr);
    // The current customer field by field: the active flag as a check box,
    // the country picked by name in the customer page's own combo.
    FRecordView = new TkxRecordViewDialog(this);
    FRecordView->SetName(u"CustomerView");
    FRecordView->SetCaption(u"Customer");
    FRecordView->SetDataSource(FData->GetCustomersSource());
    FRecordView->GetControlType()->Add(u"Active;CheckBox;True;False");
    FRecordView->GetControlType()->Add(u"Country;Combo;CountryCombo");
    FNavigator->GetButtons()->Add(nbsRecordViewDialog, FRecordView);
    // Find: the customers in the search dialog, picked by company.
    auto* find = new TkxSearchDialog(this);
    find->SetName(u"CustomerFind");
    find->SetCaption(u"Find Customer");
    find->SetSyncTable(FData->GetCustomers());
    FNavigator->GetButtons()->Add(nbsSearchDialog, find);
    // Room for one row of buttons; the navigator then fits itself to them.
    FNavigator->SetWidth(FNavigator->GetButtons()->GetCount() * 25);
    FNavigator->GetButtons()->UpdateButtonsRect();
}

void TMainForm::ImportNotes(const String& FileName) {
    TDataSet* customers = FData->GetCustomers();
    if (customers->GetState() == dsBrowse) customers->Edit();
    FNotes->Import(u"Text", FileName);
    // A load in code is no edit of the user's: the record takes the
    // imported text as if it had been typed.
    FNotes->SetModified(true);
    FNotes->UpdateField();
}

void TMainForm::ExportNotes(const String& FileName) {
    FNotes->Export(u"Text", FileName);
}

Boolean TMainForm::SpellCheckNotes() {
    TDataSet* customers = FData->GetCustomers();
    // The corrected text comes back into the control as an edit of the
    // record; without errors the record goes back to browsing.
    const Boolean wasBrowsing = customers->GetState() == dsBrowse;
    if (wasBrowsing) customers->Edit();
    Boolean corrected = false;
    try {
        corrected = FNotes->MSWordSpellChecker();
    } catch (...) {
        if (wasBrowsing) customers->Cancel();
        throw;
    }
    if (!corrected) {
        if (wasBrowsing) customers->Cancel();
        return false;
    }
    FNotes->SetModified(true);
    FNotes->UpdateField();
    return true;
}

void TMainForm::PrepareNotesPrint() {
    const String company = FData->GetCustomers()->FieldByName(u"Company")->GetDisplayText();
    FNotes->SetPrintJobName(u"Notes of " + company);
    FNotes->SetPrintPreviewCaption(u"Notes of " + company);
    TkxRTFHeaderFooter* header = FNotes->GetPrintHeader();
    header->SetLeftText(company);
    header->SetRightText(u"Customer notes");
    header->SetLineSeparator(true);
    FNotes->OnPrintFooter = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String& Center, String&,
                               Boolean&) { Center = u"Page " + IntToStr(Page); };
}

void TMainForm::PrintNotes() {
    PrepareNotesPrint();
    FNotes->Print(FNotes->GetPrintJobName());
}

Boolean TMainForm::EditNotes() {
    const String company = FData->GetCustomers()->FieldByName(u"Company")->GetDisplayText();
    FNotes->SetEditorCaption(u"Notes of " + company);
    // A confirmed change puts the customer into editing with the new notes;
    // the user posts it as any other edit.
    return FNotes->Execute();
}

void TMainForm::PreviewNotes() {
    PrepareNotesPrint();
    FNotes->PrintPreview();
}

void RegisterNotesConverter() {
    for (const Char* direction : {u"Import", u"Export"}) {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(String(u"\\Software\\Microsoft\\Shared Tools\\Text Converters\\") + direction + u"\\Text",
                         true))
            continue;
        reg.WriteString(u"Name", u"Plain Text");
        reg.WriteString(u"Path", Utf8ToString(VELMORA_TEXTCONV));
        reg.WriteString(u"Extensions", u"txt");
    }
}

void TMainForm::BuildSpeedBar() {
    FSpeedBar = new TkxToolBar(this);
    FSpeedBar->SetName(u"SpeedBar");
    FSpeedBar->SetAlign(alTop);
    FSpeedBar->SetBounds(0, FToolBar->GetTop() + FToolBar->GetHeight(), GetClientWidth(), 28);
    FSpeedBar->SetBevelOuter(bvNone);
    FSpeedBar->SetParent(this);
    // The form grows by the bar, so the pages keep their room.
    SetHeight(GetHeight() + FSpeedBar->GetHeight());
    // Arrows on fuchsia, the list's mask colour; first and last add a bar.
    auto* arrows = new TImageList(this);
    const struct {
        bool Left;
        Integer BarX; // -1: none
    } shapes[] = {{true, 2}, {true, -1}, {false, -1}, {false, 12}};
    for (const auto& shape : shapes) {
        TBitmap image(16, 16);
        TCanvas* c = image.GetCanvas();
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, 16, 16));
        c->GetBrush()->SetColor(clNavy);
        c->GetPen()->SetColor(clNavy);
        const Integer tip = shape.Left ? 4 : 11, back = shape.Left ? 11 : 4;
        c->Polygon({TPoint{tip, 7}, TPoint{back, 2}, TPoint{back, 12}});
        if (shape.BarX >= 0) c->FillRect(Rect(shape.BarX, 2, shape.BarX + 2, 13));
        arrows->AddMasked(&image, clFuchsia);
    }
    FSpeedBar->SetImages(arrows);
    TDataSet* customers = FData->GetCustomers();
    const struct {
        const Char* Hint;
        Integer Image;
        TNotifyEvent Action;
    } buttons[] = {
        {u"First", 0, [customers](TObject*) { customers->First(); }},
        {u"Prior", 1, [customers](TObject*) { customers->Prior(); }},
        {u"Next", 2, [customers](TObject*) { customers->Next(); }},
        {u"Last", 3, [customers](TObject*) { customers->Last(); }},
        {u"-", -1, nullptr},
        {u"Save", -1, [this](TObject*) { SaveData(); }},
    };
    Integer left = 0;
    for (const auto& b : buttons) {
        auto* button = new TkxToolButton(this);
        const bool separator = b.Hint == String(u"-");
        button->SetBounds(left, 0, separator ? 8 : b.Image < 0 ? 48 : 26, 26);
        button->SetHint(b.Hint);
        button->SetImageIndex(b.Image);
        if (separator) {
            button->SetCaption(u"-");
            button->SetStyle(kxtoolbar::tbsSeparator);
        } else if (b.Image < 0) {
            button->SetCaption(b.Hint);
        }
        button->OnClick = b.Action;
        button->SetParent(FSpeedBar);
        FSpeedButtons.push_back(button);
        left += button->GetWidth();
    }
}

void TMainForm::PlaceEdit(TCustomEdit* Edit, TWinControl* Parent, const String& Caption, const String& FieldName,
                          Integer Left, Integer Top, Integer Width) {
    Edit->SetName(u"Edit" + FieldName);
    Edit->SetBounds(Left + 95, Top, Width, 23);
    Edit->SetParent(Parent);
    auto* label = new TLabel(this);
    label->SetCaption(Caption);
    label->SetBounds(Left, Top + 3, 90, 17);
    label->SetParent(Parent);
    label->SetFocusControl(Edit);
}

TFieldEdit* TMainForm::AddEdit(TWinControl* Parent, const String& Caption, const String& FieldName, Integer Left,
                               Integer Top, Integer Width) {
    auto* edit = new TFieldEdit(this);
    PlaceEdit(edit, Parent, Caption, FieldName, Left, Top, Width);
    edit->Bind(FData->GetCustomersSource(), FieldName);
    FEdits.push_back(edit);
    return edit;
}

TkxDBEdit* TMainForm::AddMaskedEdit(TWinControl* Parent, const String& Caption, const String& FieldName, Integer Left,
                                    Integer Top, Integer Width) {
    auto* edit = new TkxDBEdit(this);
    PlaceEdit(edit, Parent, Caption, FieldName, Left, Top, Width);
    edit->SetDataSource(FData->GetCustomersSource());
    edit->SetDataField(FieldName);
    FMaskedEdits.push_back(edit);
    return edit;
}

TkxDBSpinEdit* TMainForm::AddSpinEdit(TWinControl* Parent, const String& Caption, const String& FieldName,
                                      Integer Left, Integer Top, Integer Width) {
    auto* edit = new TkxDBSpinEdit(this);
    PlaceEdit(edit, Parent, Caption, FieldName, Left, Top, Width);
    edit->SetDataSource(FData->GetCustomersSource());
    edit->SetDataField(FieldName);
    FSpinEdits.push_back(edit);
    return edit;
}

// The Active field once more, as a standing with a coloured mark: the list
// shows "Active" and "Dormant" and writes True or False.
void TMainForm::BuildStandingCombo() {
    auto* marks = new TImageList(this);
    marks->SetSize(16, 16);
    for (TColor colour : {TColor(clGreen), TColor(clGray)}) {
        TBitmap mark;
        mark.SetSize(16, 16);
        TCanvas* c = mark.GetCanvas();
        c->GetBrush()->SetColor(clFuchsia);
        c->FillRect(Rect(0, 0, 16, 16));
        c->GetBrush()->SetColor(colour);
        c->GetPen()->SetColor(colour);
        c->Ellipse(2, 2, 14, 14);
        marks->AddMasked(&mark, clFuchsia);
    }
    auto* caption = new TLabel(this);
    caption->SetCaption(u"Standing");
    caption->SetBounds(420, 311, 90, 17);
    caption->SetParent(FCustomerPage);
    FStandingCombo = new TkxImageCombo(this);
    FStandingCombo->SetName(u"StandingCombo");
    FStandingCombo->SetBounds(515, 308, 205, 23);
    FStandingCombo->SetParent(FCustomerPage);
    FStandingCombo->SetStyle(csDropDownList);
    FStandingCombo->SetMapList(true);
    FStandingCombo->SetImages(marks);
    const struct {
        const Char* Shown;
        const Char* Stored;
    } standings[] = {{u"Active", u"True"}, {u"Dormant", u"False"}};
    for (const auto& standing : standings) {
        TkxComboExItem* item = FStandingCombo->GetItemsEx()->Add();
        item->SetDisplayedText(standing.Shown);
        item->SetStoredText(standing.Stored);
        item->SetImageIndex(FStandingCombo->GetItemsEx()->GetCount() - 1);
    }
    caption->SetFocusControl(FStandingCombo);
    FStandingCombo->SetDataSource(FData->GetCustomersSource());
    FStandingCombo->SetDataField(u"Active");
}

void TMainForm::BuildCustomerPage() {
    FCustomerPage = new TTabSheet(this);
    FCustomerPage->SetCaption(u"&Customer");
    FCustomerPage->SetPageControl(FPages);

    AddEdit(FCustomerPage, u"Number", u"CustNo", 12, 12, 80)->SetReadOnly(true);
    AddEdit(FCustomerPage, u"C&ompany", u"Company", 12, 42, 280);
    AddEdit(FCustomerPage, u"Co&ntact", u"Contact", 12, 72, 200);
    // The country code: two capital letters, checked as they are typed and
    // when the edit is left.
    TkxDBEdit* country = AddMaskedEdit(FCustomerPage, u"Co&untry", u"Country", 12, 102, 40);
    country->SetCharCase(ecUpperCase);
    country->GetRegexMask()->SetMask(u"^[A-Z]{2}$");
    country->GetRegexMask()->SetErrorMessage(u"The country is a code of two letters");
    FCountryName = new TLabel(this);
    // A fixed size: a label that shrinks on a tab sheet leaves the end of
    // a longer name it showed before.
    FCountryName->SetAutoSize(false);
    FCountryName->SetBounds(160, 105, 200, 17);
    FCountryName->SetParent(FCustomerPage);
    // The phone number: digits only, the brackets, blank and hyphen filled
    // in while typing.
    AddMaskedEdit(FCustomerPage, u"&Phone", u"Phone", 12, 132, 140)->GetPicture()->SetPictureMask(u"(###) ###-####");
    AddEdit(FCustomerPage, u"Credit limit", u"CreditLimit", 12, 162, 110);
    TkxDBSpinEdit* discount = AddSpinEdit(FCustomerPage, u"Discount %", u"Discount", 12, 192, 70);
    discount->SetMaxValue(100);
    discount->SetIncrement(0.5);
    AddEdit(FCustomerPage, u"Customer since", u"Since", 12, 222, 100);
    AddSpinEdit(FCustomerPage, u"Call after", u"CallAfter", 12, 252, 100);

    // Both follow the customer's Active field and write it back.
    FActive = new TkxCheckBox(this);
    FActive->SetName(u"CheckActive");
    FActive->SetCaption(u"&Active");
    FActive->SetBounds(107, 282, 120, 20);
    FActive->SetParent(FCustomerPage);
    FActive->SetDataSource(FData->GetCustomersSource());
    FActive->SetDataField(u"Active");

    FStatus = new TkxRadioGroup(this);
    FStatus->SetName(u"StatusGroup");
    FStatus->SetCaption(u"&Status");
    FStatus->SetBounds(232, 264, 180, 44);
    FStatus->SetColumns(2);
    FStatus->GetItems()->Add(u"Active");
    FStatus->GetItems()->Add(u"Dormant");
    FStatus->GetValues()->Add(u"True");
    FStatus->GetValues()->Add(u"False");
    FStatus->SetParent(FCustomerPage);
    FStatus->SetDataSource(FData->GetCustomersSource());
    FStatus->SetDataField(u"Active");

    FLogo = new TImage(this);
    FLogo->SetBounds(420, 12, 48, 48);
    FLogo->SetStretch(true);
    FLogo->SetParent(FCustomerPage);

    // The notes are formatted text in a BLOB field, edited in place and
    // posted with the record, as the edits are.
    FNotes = new TkxDBRichEditMSWord(this);
    FNotes->SetName(u"Notes");
    FNotes->SetBounds(420, 72, 300, 109);
    FNotes->SetScrollBars(ssVertical);
    FNotes->SetParent(FCustomerPage);
    FNotes->SetDataSource(FData->GetCustomersSource());
    FNotes->SetDataField(u"Notes");

    BuildStandingCombo();

    // Typing a company's first letters moves to the first customer whose
    // company starts with them, once typing pauses.
    auto* find = new TkxIncrementalSearch(this);
    PlaceEdit(find, FCustomerPage, u"&Find company", u"FindCompany", 420, 232, 205);
    find->SetDataSource(FData->GetCustomersSource());
    find->SetSearchField(u"Company");
    // The country once more, chosen from the country names: the list shows
    // "name<TAB>code" lines by name and writes the code.
    auto* countryCaption = new TLabel(this);
    countryCaption->SetCaption(u"Country name");
    countryCaption->SetBounds(420, 261, 90, 17);
    countryCaption->SetParent(FCustomerPage);
    FCountryCombo = new TkxDBComboBox(this);
    FCountryCombo->SetName(u"CountryCombo");
    FCountryCombo->SetBounds(515, 258, 205, 23);
    FCountryCombo->SetParent(FCustomerPage);
    FCountryCombo->SetStyle(csDropDownList);
    FCountryCombo->SetMapList(true);
    TDataSet* countries = FData->GetCountries();
    countries->First();
    for (; !countries->GetEof(); countries->Next())
        FCountryCombo->GetItems()->Add(countries->FieldByName(u"Name")->GetAsString() + u"\t" +
                                       countries->FieldByName(u"Code")->GetAsString());
    countries->First();
    FCountryCombo->SetDataSource(FData->GetCustomersSource());
    FCountryCombo->SetDataField(u"Country");

    // The contact, also edited in a small dialog from the "..." button.
    auto* contactCaption = new TLabel(this);
    contactCaption->SetCaption(u"Contact (...)");
    contactCaption->SetBounds(420, 287, 90, 17);
    contactCaption->SetParent(FCustomerPage);
    FContactDialog = new TkxDBComboDlg(this);
    FContactDialog->SetBounds(515, 284, 205, 23);
    FContactDialog->SetParent(FCustomerPage);
    FContactDialog->SetDataSource(FData->GetCustomersSource());
    FContactDialog->SetDataField(u"Contact");
    FContactDialog->OnCustomDlg = [this](TObject*) {
        TField* contact = FData->GetCustomers()->FieldByName(u"Contact");
        String value = contact->GetAsString();
        if (InputQuery(u"Contact", u"Contact person:", value)) contact->SetAsString(value);
    };

    auto* ordersCaption = new TLabel(this);
    ordersCaption->SetCaption(u"Orders of this customer");
    ordersCaption->SetBounds(12, 312, 300, 17);
    ordersCaption->SetParent(FCustomerPage);
    FCustomerOrders = new TListBox(this);
    FCustomerOrders->SetBounds(12, 332, 708, 110);
    FCustomerOrders->SetTabWidth(56);
    FCustomerOrders->SetParent(FCustomerPage);
    BuildShapedButtons();
}

// The navigation again, as shaped buttons: arrows that point the way they
// move and a round save button.
void TMainForm::BuildShapedButtons() {
    TDataSet* customers = FData->GetCustomers();
    struct TShaped {
        const Char* Caption;
        TkxButtonShape Shape;
        TkxShapeOrientation Orientation;
        TNotifyEvent Action;
    } row[] = {
        {u"First", kxbsTriangle, kxsoLeft, [customers](TObject*) { customers->First(); }},
        {u"Prior", kxbsArrow, kxsoLeft, [customers](TObject*) { customers->Prior(); }},
        {u"Next", kxbsArrow, kxsoRight, [customers](TObject*) { customers->Next(); }},
        {u"Last", kxbsTriangle, kxsoRight, [customers](TObject*) { customers->Last(); }},
        {u"Save", kxbsEllipse, kxsoUp, [this](TObject*) { SaveData(); }},
    };
    Integer left = 420;
    for (TShaped& s : row) {
        auto* b = new TkxButton(this);
        b->SetBounds(left, 186, 56, 40);
        b->SetShape(s.Shape);
        b->SetOrientation(s.Orientation);
        b->SetCaption(s.Caption);
        b->OnClick = std::move(s.Action);
        b->SetParent(FCustomerPage);
        FShapedButtons.push_back(b);
        left += 60;
    }
}

void TMainForm::BuildOrdersPage() {
    FOrdersPage = new TTabSheet(this);
    FOrdersPage->SetCaption(u"&Orders");
    FOrdersPage->SetPageControl(FPages);
    FAllOrders = new TListBox(this);
    FAllOrders->SetAlign(alClient);
    FAllOrders->SetTabWidth(56);
    FAllOrders->SetParent(FOrdersPage);
    FillAllOrders();
    BuildOrdersGrid();
    BuildOrderDates();
    BuildOrderPanel();
    BuildOrderPicks();
}

// The order's customer chosen in the lookup dialog (the combo's "..."
// button opens it), and its sale date on a month calendar beside the list
// of all orders.
void TMainForm::BuildOrderPicks() {
    auto* row = new TPanel(this);
    row->SetAlign(alTop);
    row->SetHeight(36);
    row->SetBevelOuter(bvNone);
    row->SetParent(FOrdersPage);
    FOrderCustomerDlg = new TkxDBLookupComboDlg(this);
    FOrderCustomerDlg->GetSelected()->Add(u"Company\t30\tCompany");
    PlaceEdit(FOrderCustomerDlg, row, u"Customer (search)", u"OrderCustNoDlg", 12, 6, 220);
    FOrderCustomerDlg->SetLookupTable(FData->GetCustomerList());
    FOrderCustomerDlg->SetLookupField(u"CustNo");
    FOrderCustomerDlg->SetDataSource(FData->GetOrdersSource());
    FOrderCustomerDlg->SetDataField(u"CustNo");
    FOrderCalendar = new TkxDBMonthCalendar(this);
    FOrderCalendar->SetName(u"OrderCalendar");
    FOrderCalendar->SetAlign(alRight);
    FOrderCalendar->SetWidth(230);
    FOrderCalendar->SetParent(FOrdersPage);
    FOrderCalendar->SetDataSource(FData->GetOrdersSource());
    FOrderCalendar->SetDataField(u"SaleDate");
}

// The current order field by field, in rows that wrap, under the dates.
void TMainForm::BuildOrderPanel() {
    FOrderPanel = new TkxRecordViewPanel(this);
    FOrderPanel->SetName(u"OrderPanel");
    FOrderPanel->SetAlign(alTop);
    FOrderPanel->SetHeight(110);
    FOrderPanel->SetStyle(rvpsHorizontal);
    FOrderPanel->GetSelected()->SetText(u"OrderNo\t6\tOrder\tT\r\n"
                                        u"SaleDate\t10\tSale date\tF\r\n"
                                        u"Items\t4\tItems\tF\r\n"
                                        u"Amount\t10\tAmount\tF\r\n"
                                        u"Paid\t4\tPaid\tF\r\n"
                                        u"Tracking\t40\tTracking\tF");
    FOrderPanel->GetControlType()->Add(u"Paid;CheckBox;True;False");
    FOrderPanel->SetParent(FOrdersPage);
    FOrderPanel->SetDataSource(FData->GetOrdersSource());
}

void TMainForm::BuildOrdersGrid() {
    FOrdersGrid = new TkxDBGrid(this);
    FOrdersGrid->SetName(u"OrdersGrid");
    FOrdersGrid->SetAlign(alTop);
    FOrdersGrid->SetHeight(260);
    FOrdersGrid->GetPaintOptions()->SetAlternatingRowColor(TColor(0xF7EFE6));
    // Items are typed through a picture (one or two digits, checked at
    // every key) and the tracking address opens in the browser on a click.
    FOrdersGrid->GetPictureMasks()->Add(u"Items\t#[#]\tT\tT");
    FOrdersGrid->GetControlType()->Add(u"Tracking;URL-Link");
    // Paid toggles as a check box; the dates are picked in the grid's own
    // date-time picker; Ctrl and Shift clicks select orders.
    FOrdersGrid->GetControlType()->Add(u"Paid;CheckBox;True;False");
    FOrdersGrid->SetOptions(FOrdersGrid->GetOptions() + TkxDBGridOptions{dgMultiSelect});
    FOrdersGrid->SetMultiSelectOptions({msoShiftSelect});
    FOrdersGrid->SetParent(FOrdersPage);
    FOrdersGrid->SetDataSource(FData->GetOrdersSource());
    // The order's customer is picked by company in a lookup combo over the
    // current cell.
    FGridOrderCustomer = new TkxDBLookupCombo(this);
    FGridOrderCustomer->SetName(u"GridOrderCustomer");
    FGridOrderCustomer->GetSelected()->Add(u"Company\t30\tCompany");
    FGridOrderCustomer->SetVisible(false);
    FGridOrderCustomer->SetParent(FOrdersPage);
    FGridOrderCustomer->SetLookupTable(FData->GetCustomerList());
    FGridOrderCustomer->SetLookupField(u"CustNo");
    FOrdersGrid->SetControlType(u"CustNo", fctLookupCombo, u"GridOrderCustomer");
}

void TMainForm::BuildOrderDates() {
    FOrderDates = new TPanel(this);
    FOrderDates->SetAlign(alTop);
    FOrderDates->SetHeight(36);
    FOrderDates->SetBevelOuter(bvNone);
    FOrderDates->SetParent(FOrdersPage);
    FOrderDate = AddDatePicker(FOrderDates, u"Sale date", u"SaleDate", 12);
    FShipDate = AddDatePicker(FOrderDates, u"Shipped", u"ShipDate", 300);
    // The day and the time of shipping, the minutes in quarters of an hour.
    FShipDate->SetDisplayFormat(u"mm/dd/yyyy hh:nn");
    FShipDate->GetInterval()->SetMinutesInterval(15);
    FShipDate->GetInterval()->SetRoundMinutes(true);
    // The order's customer: the list shows the companies, the pick writes
    // the customer's number into the order.
    FOrderCustomer = new TkxDBLookupCombo(this);
    FOrderCustomer->GetSelected()->Add(u"Company\t30\tCompany");
    // (named after the order's field: the customer page has its own CustNo)
    PlaceEdit(FOrderCustomer, FOrderDates, u"Customer", u"OrderCustNo", 588, 6, 200);
    FOrderCustomer->SetLookupTable(FData->GetCustomerList());
    FOrderCustomer->SetLookupField(u"CustNo");
    FOrderCustomer->SetDataSource(FData->GetOrdersSource());
    FOrderCustomer->SetDataField(u"CustNo");
}

TkxDBDateTimePicker* TMainForm::AddDatePicker(TWinControl* Parent, const String& Caption, const String& FieldName,
                                              Integer Left) {
    auto* picker = new TkxDBDateTimePicker(this);
    PlaceEdit(picker, Parent, Caption, FieldName, Left, 6, 160);
    picker->SetDataSource(FData->GetOrdersSource());
    picker->SetDataField(FieldName);
    return picker;
}

// The current customer and the current one of their orders in a data
// inspector: the orders' items read their own data source.
void TMainForm::BuildInspectorPage() {
    FInspectorPage = new TTabSheet(this);
    FInspectorPage->SetCaption(u"&Inspector");
    FInspectorPage->SetPageControl(FPages);
    FInspector = new TkxDataInspector(this);
    FInspector->SetAlign(alClient);
    FInspector->SetParent(FInspectorPage);
    FInspector->SetCaptionWidth(130);
    auto add = [](TkxInspectorCollection* Items, const String& Caption, const String& Field) {
        TkxInspectorItem* item = Items->Add();
        item->SetCaption(Caption);
        item->SetDataField(Field);
        return item;
    };
    TkxInspectorItem* customer = add(FInspector->GetItems(), u"Customer", String());
    customer->SetReadOnly(true);
    add(customer->GetItems(), u"Number", u"CustNo")->SetReadOnly(true);
    add(customer->GetItems(), u"Company", u"Company");
    add(customer->GetItems(), u"Contact", u"Contact");
    add(customer->GetItems(), u"Phone", u"Phone")->GetPicture()->SetPictureMask(u"(###) ###-####");
    add(customer->GetItems(), u"Since", u"Since");
    add(customer->GetItems(), u"Call after", u"CallAfter");
    TkxInspectorItem* active = add(customer->GetItems(), u"Active", u"Active");
    active->GetPickList()->GetItems()->Add(u"True");
    active->GetPickList()->GetItems()->Add(u"False");
    active->GetPickList()->SetDisplayAsCheckbox(true);
    customer->SetExpanded(true);
    TkxInspectorItem* order = add(FInspector->GetItems(), u"Current order", String());
    order->SetReadOnly(true);
    for (const auto& [caption, field] : {std::pair<String, String>{u"Order", u"OrderNo"}, {u"Sale date", u"SaleDate"},
                                         {u"Items", u"Items"}, {u"Amount", u"Amount"}, {u"Tracking", u"Tracking"}}) {
        TkxInspectorItem* item = add(order->GetItems(), caption, field);
        item->SetDataSource(FData->GetCustomerOrdersSource());
    }
    order->SetExpanded(true);
    FInspector->SetDataSource(FData->GetCustomersSource());
}

// Every customer in a grid: the active flag as a check box and the logo
// as a picture in its cell.
void TMainForm::BuildCustomerListPage() {
    FCustomerListPage = new TTabSheet(this);
    FCustomerListPage->SetCaption(u"Customer &list");
    FCustomerListPage->SetPageControl(FPages);
    FCustomerGrid = new TkxDBGrid(this);
    FCustomerGrid->SetName(u"CustomerGrid");
    FCustomerGrid->SetAlign(alClient);
    FCustomerGrid->SetUseTFields(false);
    FCustomerGrid->GetSelected()->SetText(u"Logo\t4\tLogo\tT\t\r\n"
                                          u"Company\t28\tCompany\tF\t\r\n"
                                          u"Country\t7\tCountry\tF\t\r\n"
                                          u"Active\t6\tActive\tF\t\r\n"
                                          u"CustNo\t6\tOrders\tF\t");
    FCustomerGrid->GetControlType()->SetText(u"Active;CheckBox;True;False\r\nLogo;Bitmap;Fit Height;Source Copy");
    FCustomerGrid->SetRowHeightPercent(150);
    FCustomerGrid->SetOptions(FCustomerGrid->GetOptions() + TkxDBGridOptions{dgShowCellHint, dgMultiSelect});
    FCustomerGrid->SetMultiSelectOptions({msoShiftSelect});
    // The user's column layout is kept between runs, in the configuration
    // folder; columns added in a later version still show.
    FCustomerGrid->GetIniAttributes()->SetFileName(u"velmora-customers.ini");
    FCustomerGrid->GetIniAttributes()->SetSectionName(u"CustomerGrid");
    FCustomerGrid->GetIniAttributes()->SetCheckNewFields(true);
    FCustomerGrid->GetIniAttributes()->SetEnabled(true);
    // The titles drop down a menu that sorts both ways, filters by the
    // column's type (null tests too), groups, hides columns and adds the
    // fields the list does not show through the column dialog.
    FCustomerGrid->GetTitleMenuAttributes()->SetOptions(FCustomerGrid->GetTitleMenuAttributes()->GetOptions() +
                                                        TkxSortFilterOptions{sfoSortDescending, sfoGrouping,
                                                                             sfoSelectColumns, sfoAllowNullFilters});
    FCustomerGrid->GetTitleMenuAttributes()->SetMenuEnabled(true);
    // The country is chosen by its name in a combo over the current cell;
    // the cells show the names the combo maps the codes to.
    FGridCountryCombo = new TkxDBComboBox(this);
    FGridCountryCombo->SetName(u"GridCountryCombo");
    FGridCountryCombo->SetMapList(true);
    FGridCountryCombo->SetStyle(csDropDownList);
    FGridCountryCombo->SetVisible(false);
    FGridCountryCombo->SetParent(FCustomerListPage);
    TDataSet* countries = FData->GetCountries();
    for (countries->First(); !countries->Eof(); countries->Next())
        FGridCountryCombo->GetItems()->Add(countries->FieldByName(u"Name")->GetAsString() + u"\t" +
                                       countries->FieldByName(u"Code")->GetAsString());
    countries->First();
    FCustomerGrid->SetParent(FCustomerListPage);
    FCustomerGrid->SetDataSource(FData->GetCustomersSource());
    FCustomerGrid->SetControlType(u"Country", fctComboBox, u"GridCountryCombo");
    BuildCustomerOrdersDetail();
    FCustomerExport = std::make_unique<TkxExportOptions>(FCustomerGrid);
    FCustomerExport->SetEncoding(kxetUTF8);
    FCustomerGridMenu = new TPopupMenu(this);
    FCustomerGridMenu->GetItems()->Add(NewItem(u"&Export...", 0, false, true, [this](TObject*) {
        TSaveDialog dialog(nullptr);
        dialog.SetTitle(u"Export the customers");
        dialog.SetFilter(u"Comma-separated text (*.csv)|*.csv|HTML table (*.html)|*.html|"
                         u"SYLK spreadsheet (*.slk)|*.slk|XML spreadsheet (*.xml)|*.xml");
        dialog.SetDefaultExt(u"csv");
        dialog.SetFileName(u"customers.csv");
        if (!dialog.Execute()) return;
        static const TkxGridExportType types[] = {kxgetTxt, kxgetHTML, kxgetSYLK, kxgetXML};
        const Integer index = std::clamp(dialog.GetFilterIndex(), 1, 4);
        ExportCustomers(dialog.GetFileName(), types[index - 1]);
    }, 0, u"ExportItem"));
    FCustomerGridMenu->GetItems()->Add(
        NewItem(u"Edit &notes...", 0, false, true, [this](TObject*) { EditNotes(); }, 0, u"EditNotesItem"));
    FCustomerGrid->SetPopupMenu(FCustomerGridMenu);
}

// The last column's plus button opens the customer's orders in a grid of
// their own inside the row; moving to another customer closes it.
void TMainForm::BuildCustomerOrdersDetail() {
    FCustomerOrdersGrid = new TkxDBGrid(this);
    FCustomerOrdersGrid->SetName(u"CustomerOrdersGrid");
    FCustomerOrdersGrid->SetUseTFields(false);
    FCustomerOrdersGrid->GetSelected()->SetText(u"OrderNo\t8\tOrder\tF\t\r\n"
                                                u"SaleDate\t10\tSold\tF\t\r\n"
                                                u"Items\t6\tItems\tF\t\r\n"
                                                u"Amount\t10\tAmount\tF\t");
    FCustomerOrdersGrid->SetOptions(FCustomerOrdersGrid->GetOptions() + TkxDBGridOptions{dgRowSelect});
    FCustomerOrdersGrid->SetBounds(0, 0, 360, 120);
    FCustomerOrdersGrid->SetVisible(false);
    FCustomerOrdersGrid->SetParent(FCustomerListPage);
    FCustomerOrdersGrid->SetDataSource(FData->GetCustomerOrdersSource());
    FCustomerOrdersButton = new TkxExpandButton(this);
    FCustomerOrdersButton->SetName(u"CustomerOrdersButton");
    FCustomerOrdersButton->SetVisible(false);
    FCustomerOrdersButton->SetParent(FCustomerListPage);
    FCustomerOrdersButton->SetGrid(FCustomerOrdersGrid);
    FCustomerGrid->SetControlType(u"CustNo", fctCustom, u"CustomerOrdersButton");
}

void TMainForm::ExportCustomers(const String& FileName, TkxGridExportType Type) {
    FCustomerExport->SetFileName(FileName);
    FCustomerExport->SetExportType(Type);
    try {
        FCustomerExport->Save();
    } catch (const Exception& e) {
        MessageDlg(u"The customers could not be exported: " + e.Message(), mtError, {mbOK}, 0);
    }
}

void TMainForm::BuildCountryPage() {
    FCountryPage = new TTabSheet(this);
    FCountryPage->SetCaption(u"By &country");
    FCountryPage->SetPageControl(FPages);
    FCountryTree = new TkxTreeView(this);
    FCountryTree->SetAlign(alClient);
    FCountryTree->SetParent(FCountryPage);
    // a customer's node keeps its number; a country's node none
    FCountryTree->OnChange = [this](TObject*, TkxTreeNode* Node) {
        if (Node && !Node->GetStringData().empty())
            FData->GetCustomers()->Locate(u"CustNo", Variant(StrToInt(Node->GetStringData())), {});
    };
    FillCountryTree();
}

void TMainForm::FillCountryTree() {
    TkxTreeNodes* nodes = FCountryTree->GetItems();
    TDataSet* customers = FData->GetCustomers();
    nodes->BeginUpdate();
    customers->DisableControls();
    try {
        nodes->Clear();
        const TBookmark here = customers->GetBookmark();
        TField* countryName = customers->FieldByName(u"CountryName");
        TField* countryCode = customers->FieldByName(u"Country");
        TField* company = customers->FieldByName(u"Company");
        TField* custNo = customers->FieldByName(u"CustNo");
        // Each country's node by its text, rather than a walk along the
        // countries for every customer.
        std::map<String, TkxTreeNode*> countries;
        for (customers->First(); !customers->GetEof(); customers->Next()) {
            String country = countryName->GetDisplayText();
            if (country.empty()) country = countryCode->GetDisplayText();
            TkxTreeNode*& parent = countries[country];
            if (!parent) parent = nodes->Add(nullptr, country);
            TkxTreeNode* customer = nodes->AddChild(parent, company->GetDisplayText());
            customer->SetStringData(custNo->GetDisplayText());
        }
        if (!here.empty()) customers->GotoBookmark(here);
        // countries in order, and each one's customers
        FCountryTree->AlphaSort();
    } catch (...) {
        customers->EnableControls();
        nodes->EndUpdate();
        throw;
    }
    customers->EnableControls();
    nodes->EndUpdate();
}

TControl* TMainForm::FindButton(const String& Caption) const {
    for (Integer i = 0; FNavigator && i < FNavigator->GetButtons()->GetCount(); ++i) {
        TkxNavButton* b = FNavigator->GetButtons()->GetItems(i);
        if (b->GetVisible() && kxNavStyleName(b->GetStyle()) == Caption) return b;
    }
    for (TToolButton* b : FButtons)
        if (b->GetCaption() == Caption) return b;
    return nullptr;
}

TCustomEdit* TMainForm::FindEdit(const String& FieldName) const {
    for (TFieldEdit* e : FEdits)
        if (e->GetField() && e->GetField()->GetFieldName() == FieldName) return e;
    for (TkxDBSpinEdit* e : FSpinEdits)
        if (e->GetField() && e->GetField()->GetFieldName() == FieldName) return e;
    for (TkxDBEdit* e : FMaskedEdits)
        if (e->GetField() && e->GetField()->GetFieldName() == FieldName) return e;
    return nullptr;
}

void TMainForm::CustomerChanged() {
    TDataSet* customers = FData->GetCustomers();
    FShowingCustomer = true;
    try {
        FCountryName->SetCaption(customers->FieldByName(u"CountryName")->GetDisplayText());
        auto* logo = static_cast<TBlobField*>(customers->FieldByName(u"Logo"));
        if (logo->GetIsNull()) {
            FLogo->GetPicture()->SetGraphic(nullptr);
        } else {
            TMemoryStream bytes;
            logo->SaveToStream(&bytes);
            bytes.SetPosition(0);
            FLogo->GetPicture()->LoadFromStream(&bytes);
        }
    } catch (...) {
        FShowingCustomer = false;
        throw;
    }
    FShowingCustomer = false;
    UpdateStatus();
}

void TMainForm::FillCustomerOrders() {
    // Walking the records ends with EnableControls, which announces the
    // dataset as changed again: that announcement is ours and is skipped.
    if (FFillingOrders) return;
    FFillingOrders = true;
    try {
        FillList(FCustomerOrders, FData->GetCustomerOrders(), false);
    } catch (...) {
        FFillingOrders = false;
        throw;
    }
    FFillingOrders = false;
}

void TMainForm::FillAllOrders() { FillList(FAllOrders, FData->GetOrders(), true); }

void TMainForm::UpdateStatus() {
    TDataSet* customers = FData->GetCustomers();
    FStatusBar->GetPanels()->GetItems(0)->SetText(
        Format(u"Customer %d of %d", {customers->GetRecNo(), customers->GetRecordCount()}));
    const Integer state = Integer(customers->GetState());
    FStatusBar->GetPanels()->GetItems(1)->SetText(state < 4 ? kStateTexts[state] : u"");
}

void TMainForm::SaveData() {
    try {
        FData->Save();
        FStatusBar->GetPanels()->GetItems(2)->SetText(u"Saved to " + FData->GetUserFolder());
    } catch (const Exception& e) {
        FStatusBar->GetPanels()->GetItems(2)->SetText(u"Not saved");
        MessageDlg(u"The changes could not be saved; the saved copy is as it was.\r\n" + e.Message(), mtError,
                   {mbOK}, 0);
    }
}

} // namespace velmora
