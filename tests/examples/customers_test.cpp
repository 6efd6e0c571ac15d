// The sample application: its scripted run edits, posts and saves to the
// user's copy; a restart reads the edit back; a failed save keeps the copy;
// and on a real display the main form shows the pixels it has headless.
#include "examples/customers/customerdata.h"
#include "examples/customers/demoscript.h"
#include "examples/customers/mainform.h"
#include "dbgrid/kxgridselectcolumns.h"
#include "dbgrid/kxidlg.h"
#include "dialogs/kxfltdlgform.h"
#include "dialogs/kxlocate.h"
#include "navigator/kxdbnavigator.h"
#include "recordview/kxrcdpnl.h"
#include "recordview/kxrcdvw.h"
#include "platform/controls/panels.h"
#include "platform/controls/combobox.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "richedit/kxrich.h"
#include "richedit/kxriched.h"
#include "richedit/kxrtfconverter.h"
#include "platform/automation/spellingcorrector.h"
#include "richedit/kxrtfprintpreview.h"
#include "platform/printing/printers.h"

#include "platform/controls/buttons.h"
#include "platform/controls/forms.h"
#include "platform/graphics/pngcodec.h"
#include "platform/graphics/rasterimage.h"
#include "platform/host/headless.h"
#include "platform/host/x11.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"
#include "platform/windows/services.h"
#include "platform/windows/timers.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/windows/keyboard.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"
#include "tests/support/dialogscript.h"
#include "tests/support/input.h"
#include "tests/support/menuscript.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Opens the sample's main form on a user folder of the test's own. Calling Open again within a
// test plays a restart: form and data are rebuilt while the folder stays, so the new form reads
// what the old one saved.
class CustomersSample : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name together keep parallel runs, and tests within one run, out of
        // each other's files.
        FFolder = fs::temp_directory_path() / ("velmora_customers_" + std::to_string(::getpid()) + "_" + info->name());
        // Removed but not created: a test that puts files there itself calls create_directories
        // first.
        fs::remove_all(FFolder);
    }
    void TearDown() override {
        // The form goes before the owner because its controls are bound to datasets that the owner
        // holds. The folder goes last, when both are gone.
        FForm.reset();
        FOwner.reset();
        fs::remove_all(FFolder);
        VelmoraTest::TearDown();
    }
    // Returns a borrowed pointer. The next Open destroys that form and its datasets, so pointers
    // taken from them must be fetched again, while String copies may be carried over.
    TMainForm* Open(TCustomerStore Store = csPackets) {
        FForm.reset();
        FOwner = std::make_unique<TComponent>(nullptr);
        // Owned by FOwner, which is why the form gets a plain pointer and nothing here deletes it.
        auto* data = new TCustomerData(FOwner.get(), ShippedDataFolder(), UserFolder(), Store);
        FForm = std::make_unique<TMainForm>(nullptr, data);
        return FForm.get();
    }
    String UserFolder() const { return Utf8ToString(FFolder.string()); }
    // Gives the raw bytes of the saved file, so two states can be compared exactly. A file that
    // cannot be opened gives an empty string, not an error.
    std::string SavedCustomers() const {
        std::ifstream in(FFolder / "customers.xml", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Messages are pumped after the form shows and after each step, so that what one step has
    // posted is handled before the next step builds on it.
    void RunScript(TMainForm* Form) {
        Form->Show();
        PumpMessages();
        for (const TDemoStep& step : DemoSteps()) {
            step.Act(Form);
            PumpMessages();
        }
    }

    fs::path FFolder;
    std::unique_ptr<TComponent> FOwner;
    std::unique_ptr<TMainForm> FForm;
};

TEST_F(CustomersSample, TheScriptedEditIsPostedSavedAndReadBackAfterARestart) {
    TMainForm* form = Open();
    TDataSet* customers = form->GetData()->GetCustomers();
    EXPECT_EQ(customers->GetRecordCount(), kCustomerCount);
    EXPECT_EQ(form->GetData()->GetOrders()->GetRecordCount(), kOrderCount);
    // Taken before the script runs; the inequality further down then shows that the script's edit
    // has reached the file.
    const std::string shipped = SavedCustomers();
    RunScript(form);

    EXPECT_EQ(customers->GetState(), dsBrowse);
    EXPECT_EQ(customers->FieldByName(u"CustNo")->GetAsInteger(), 1003);
    const String company = customers->FieldByName(u"Company")->GetAsString();
    // Compares the last nine characters only, so the shipped company name need not be known here.
    // A name under nine characters would wrap the subtraction, and substr would throw.
    EXPECT_EQ(company.substr(company.size() - 9), kDemoEditSuffix);
    EXPECT_EQ(form->GetPages()->GetActivePage(), form->GetOrdersPage());
    EXPECT_EQ(form->GetAllOrders()->GetItems()->GetCount(), kOrderCount);
    // The customer's orders are the detail records through the master link.
    TDataSet* detail = form->GetData()->GetCustomerOrders();
    EXPECT_EQ(form->GetCustomerOrders()->GetItems()->GetCount(), detail->GetRecordCount());
    for (detail->First(); !detail->GetEof(); detail->Next())
        EXPECT_EQ(detail->FieldByName(u"CustNo")->GetAsInteger(), 1003);
    EXPECT_NE(SavedCustomers(), shipped);
    // Searched as bytes, so the name is turned into UTF-8 first.
    EXPECT_NE(SavedCustomers().find(StringToUtf8(company)), std::string::npos);

    // A new start reads the user's copy, not the shipped file.
    TMainForm* again = Open();
    // Fetched afresh, because the second Open has destroyed the datasets used so far; company
    // survives as a copy.
    TDataSet* reread = again->GetData()->GetCustomers();
    ASSERT_TRUE(reread->Locate(u"CustNo", Variant(Integer(1003)), {}));
    EXPECT_EQ(reread->FieldByName(u"Company")->GetAsString(), company);
    EXPECT_EQ(reread->FieldByName(u"CountryName")->GetAsString().empty(), false);
    // The first order's items were typed after in the orders grid.
    TDataSet* orders = again->GetData()->GetOrders();
    orders->First();
    // The script types behind the 1 that the order already holds, so the field must read 1
    // followed by the typed digits.
    EXPECT_EQ(orders->FieldByName(u"Items")->GetAsString(), String(u"1") + kDemoOrderItemsTyped);
}

// The same forms on a SQLite database built from the shipped files: the
// script's edit is in the file at once and a new start reads it back.
TEST_F(CustomersSample, TheSameFormsRunOnASQLiteDatabase) {
    // The packet store is opened first to learn the expected country and order count. Both are
    // copied out before the next Open takes this form away.
    TMainForm* packets = Open();
    TDataSet* shipped = packets->GetData()->GetCustomers();
    ASSERT_TRUE(shipped->Locate(u"CustNo", Variant(Integer(1003)), {}));
    const String shippedCountry = shipped->FieldByName(u"CountryName")->GetAsString();
    const Integer shippedOrders = packets->GetData()->GetCustomerOrders()->GetRecordCount();

    TMainForm* form = Open(csSQLite);
    EXPECT_TRUE(fs::exists(FFolder / "customers.db"));
    // A .new file still lying here would mean that the build had not been carried to its end.
    EXPECT_FALSE(fs::exists(FFolder / "customers.db.new"));
    TDataSet* customers = form->GetData()->GetCustomers();
    // The pack's own datasets, which the controls find by class name.
    EXPECT_EQ(customers->ClassName(), u"TkxTable");
    EXPECT_EQ(form->GetData()->GetCustomerList()->ClassName(), u"TkxQuery");
    EXPECT_EQ(customers->GetRecordCount(), kCustomerCount);
    EXPECT_EQ(form->GetData()->GetOrders()->GetRecordCount(), kOrderCount);
    RunScript(form);
    EXPECT_EQ(customers->GetState(), dsBrowse);
    EXPECT_EQ(customers->FieldByName(u"CustNo")->GetAsInteger(), 1003);
    EXPECT_EQ(customers->FieldByName(u"CountryName")->GetAsString(), shippedCountry);
    const String company = customers->FieldByName(u"Company")->GetAsString();
    EXPECT_EQ(company.substr(company.size() - 9), kDemoEditSuffix);
    EXPECT_EQ(form->GetAllOrders()->GetItems()->GetCount(), kOrderCount);
    TDataSet* detail = form->GetData()->GetCustomerOrders();
    // Measured against the packet store's count, so both stores have to link customer 1003 to the
    // same number of orders.
    EXPECT_EQ(detail->GetRecordCount(), shippedOrders);
    EXPECT_EQ(form->GetCustomerOrders()->GetItems()->GetCount(), shippedOrders);
    for (detail->First(); !detail->GetEof(); detail->Next())
        EXPECT_EQ(detail->FieldByName(u"CustNo")->GetAsInteger(), 1003);

    TMainForm* again = Open(csSQLite);
    TDataSet* reread = again->GetData()->GetCustomers();
    ASSERT_TRUE(reread->Locate(u"CustNo", Variant(Integer(1003)), {}));
    EXPECT_EQ(reread->FieldByName(u"Company")->GetAsString(), company);
    // The packet copy was not touched by the database's edits.
    TMainForm* back = Open();
    ASSERT_TRUE(back->GetData()->GetCustomers()->Locate(u"CustNo", Variant(Integer(1003)), {}));
    // The inequality is the point: in the packet copy customer 1003 still has the company name
    // without the script's suffix.
    EXPECT_NE(back->GetData()->GetCustomers()->FieldByName(u"Company")->GetAsString(), company);
}

// A database that cannot be built leaves no file a later start would trust.
TEST_F(CustomersSample, AFailedDatabaseBuildLeavesNoDatabase) {
    fs::create_directories(FFolder);
    const fs::path broken = FFolder / "shipped";
    fs::create_directories(broken);
    fs::copy_file(fs::path(StringToUtf8(ShippedDataFolder())) / "countries.xml", broken / "countries.xml");
    // The markup breaks off inside the field list, so this file cannot be read as a complete data
    // packet.
    std::ofstream(broken / "customers.xml") << "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    FOwner = std::make_unique<TComponent>(nullptr);
    // The result is not kept because the constructor is expected to throw; the new expression then
    // releases the memory itself.
    EXPECT_THROW(new TCustomerData(FOwner.get(), Utf8ToString(broken.string()), UserFolder(), csSQLite), Exception);
    EXPECT_FALSE(fs::exists(FFolder / "customers.db"));
    EXPECT_FALSE(fs::exists(FFolder / "customers.db.new"));
}

TEST_F(CustomersSample, TheActiveCheckBoxAndTheStatusGroupFollowAndWriteTheActiveField) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    // These casts are unchecked, so the two names have to stay with these classes. A name that is
    // not found gives null, which the asserts below catch.
    auto* active = static_cast<TkxCheckBox*>(form->FindComponent(u"CheckActive"));
    auto* status = static_cast<TkxRadioGroup*>(form->FindComponent(u"StatusGroup"));
    ASSERT_NE(active, nullptr);
    ASSERT_NE(status, nullptr);
    TDataSet* customers = form->GetData()->GetCustomers();
    TField* field = customers->FieldByName(u"Active");
    // Compares both controls with the field on three records in a row. Item 0 of the group stands
    // for true and item 1 for false. The loop leaves the cursor one record past the last one
    // compared, and the edit below happens there.
    for (Integer i = 0; i < 3; ++i, customers->Next()) {
        EXPECT_EQ(active->GetChecked(), field->GetAsBoolean());
        EXPECT_EQ(status->GetItemIndex(), field->GetAsBoolean() ? 0 : 1);
    }
    // Choosing the other status (as a click on its button reports it)
    // edits the record; the check box follows.
    const bool was = field->GetAsBoolean();
    // The notification code travels in the high word of WPARAM, hence the shift by 16. An active
    // customer gets button 1, a dormant one button 0, so the value is sure to change.
    status->GetButton(was ? 1 : 0)->Perform(CN_COMMAND, WPARAM(BN_CLICKED) << 16, 0);
    EXPECT_EQ(customers->GetState(), dsEdit);
    // The click only starts an edit; without this Post the record would stay in edit state.
    customers->Post();
    EXPECT_EQ(field->GetAsBoolean(), !was);
    EXPECT_EQ(active->GetChecked(), !was);
}

TEST_F(CustomersSample, TheShapedButtonsMoveThroughTheCustomers) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    const auto& row = form->GetShapedButtons();
    ASSERT_EQ(row.size(), 5u);
    // By their effect, button 3 goes to the last customer, 0 to the first and 2 to the next.
    // Button 1 is not clicked here; only its window region is looked at.
    row[3]->Click();
    // Either sign of standing on the last record will do: the end flag, or a record number equal
    // to the count.
    EXPECT_TRUE(customers->GetEof() || customers->GetRecNo() == customers->GetRecordCount());
    row[0]->Click();
    EXPECT_EQ(customers->GetRecNo(), 1);
    row[2]->Click();
    EXPECT_EQ(customers->GetRecNo(), 2);
    // Each arrow's window follows its shape.
    EXPECT_NE(row[1]->GetRegion(), nullptr);
}

TEST_F(CustomersSample, TheSpeedBarMovesThroughTheCustomersByItsArrows) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    const auto& row = form->GetSpeedButtons();
    ASSERT_EQ(row.size(), 6u);
    // The arrows come from the bar's list, one after the other.
    for (Integer i = 0; i < 4; ++i) {
        // Position and image index run together from 0 to 3, so moving a button in the row, or an
        // image in the list, breaks the match.
        EXPECT_EQ(row[std::size_t(i)]->GetImages(), form->GetSpeedBar()->GetImages());
        EXPECT_EQ(row[std::size_t(i)]->GetImageIndex(), i);
        // The first button has no neighbour to its left to be compared with.
        if (i > 0) {
            EXPECT_GT(row[std::size_t(i)]->GetLeft(), row[std::size_t(i - 1)]->GetLeft());
        }
    }
    // the separator, once painted, stays disabled
    EXPECT_FALSE(row[4]->GetEnabled());
    // Under the platform's tool bar, above the pages.
    EXPECT_GE(form->GetSpeedBar()->GetTop(), form->GetToolBar()->GetTop() + form->GetToolBar()->GetHeight());
    // Top plus height is the lower edge of the bar, so the pages may touch the bar but not reach
    // under it.
    EXPECT_GE(form->GetPages()->GetTop(), form->GetSpeedBar()->GetTop() + form->GetSpeedBar()->GetHeight());
    // The order of the clicks matters, as each expected position follows from the one before: last
    // gives the count, first gives 1, next gives 2 and previous gives 1 again.
    row[3]->Click();
    EXPECT_EQ(customers->GetRecNo(), customers->GetRecordCount());
    row[0]->Click();
    EXPECT_EQ(customers->GetRecNo(), 1);
    row[2]->Click();
    EXPECT_EQ(customers->GetRecNo(), 2);
    row[1]->Click();
    EXPECT_EQ(customers->GetRecNo(), 1);
}

TEST_F(CustomersSample, AFailedSaveSaysSoAndKeepsTheSavedCopy) {
    TMainForm* form = Open();
    // These bytes are the measure for an untouched copy. The folder made next has a folder inside
    // it, so neither writing a file under its name nor a plain removal of it can succeed.
    const std::string before = SavedCustomers();
    // Something in the way of the new file: a folder of its name.
    fs::create_directories(FFolder / "customers.xml.new" / "x");
    TDataSet* customers = form->GetData()->GetCustomers();
    // Left unposted on purpose: SaveData is called while the record is still being edited.
    customers->Edit();
    customers->FieldByName(u"Company")->SetAsString(u"Lost Ltd");
    // Queued before the save, because the message box is shown and answered inside that call.
    ScriptedDialogs().Answer(IDOK);
    form->SaveData();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_NE(ScriptedDialogs().Asked()[0].Text.find(u"could not be saved"), String::npos);
    EXPECT_EQ(SavedCustomers(), before);
    // Panels count from 0, so this is the third one, which has to keep telling the user after the
    // message box is gone.
    EXPECT_EQ(form->GetStatusBar()->GetPanels()->GetItems(2)->GetText(), u"Not saved");
}

TEST_F(CustomersSample, ThePhoneTakesItsPictureAndTheCountryItsPattern) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TCustomEdit* phone = form->FindEdit(u"Phone");
    ASSERT_NE(phone, nullptr);
    phone->SetFocus();
    // Selecting the old number first makes the typed digits replace it instead of adding to it.
    phone->SelectAll();
    test::TypeText(u"5551234567");
    EXPECT_EQ(phone->GetText(), u"(555) 123-4567"); // the literals typed for the user
    // Leaving the edit hands its text to the field, so the focus has to move before the field is
    // read.
    form->FindEdit(u"Company")->SetFocus();
    EXPECT_EQ(customers->FieldByName(u"Phone")->GetAsString(), u"(555) 123-4567");

    TCustomEdit* country = form->FindEdit(u"Country");
    ASSERT_NE(country, nullptr);
    country->SetFocus();
    country->SelectAll();
    test::TypeText(u"X");
    // The exception comes out of the key press itself. ADD_FAILURE is reached only if nothing was
    // thrown, and the catch can compare the message, which EXPECT_THROW could not.
    try {
        test::KeyPress(VK_TAB);
        ADD_FAILURE() << "the country was left";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"The country is a code of two letters");
    }
    EXPECT_TRUE(country->Focused()); // one letter is no country code
    // Drops the pending edits, so that the one-letter country is not left in the record when the
    // form goes away.
    customers->Cancel();
}

TEST_F(CustomersSample, TheSearchBoxFindsACustomerByCompany) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    auto* find = dynamic_cast<TCustomEdit*>(form->FindComponent(u"EditFindCompany"));
    ASSERT_NE(find, nullptr);
    find->SetFocus();
    // Case does not count in the search: "stone m" has to lead to "Stone Marine S.A."
    test::TypeText(u"stone m");
    // The test clock stands still unless it is moved, so it is advanced and the messages are
    // pumped to give a delayed search its turn before the record is read.
    Clock::Advance(200);
    PumpMessages();
    EXPECT_EQ(customers->FieldByName(u"Company")->GetAsString(), u"Stone Marine S.A.");
}

// The navigator on the tool bar moves through the customers, and its locate
// button opens the pack's locate dialog, which finds a customer by company.
TEST_F(CustomersSample, TheNavigatorMovesAndLocatesCustomers) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TkxDBNavigator* nav = form->GetNavigator();
    ASSERT_NE(nav, nullptr);
    EXPECT_GE(nav->GetLeft(), 64);
    // The navigator's lower edge must stay within the client height of the tool bar, or its
    // buttons would be cut off.
    EXPECT_LE(nav->GetTop() + nav->GetHeight(), form->GetToolBar()->GetClientHeight());
    dynamic_cast<TkxNavButton*>(form->FindButton(u"Last"))->Click();
    EXPECT_TRUE(customers->GetEof());
    // Going to the last record set the end flag, and the navigator has to answer by disabling the
    // button that leads further.
    EXPECT_FALSE(form->FindButton(u"Next")->GetEnabled());
    dynamic_cast<TkxNavButton*>(form->FindButton(u"First"))->Click();
    EXPECT_EQ(customers->GetRecNo(), 1);
    // In place before the click, since the dialog runs modally inside it, and taken out afterwards
    // so that no later form is handed to this lambda.
    SetModalFormHandler([](TCustomForm* F) {
        auto* d = dynamic_cast<TkxLocateDlg*>(F);
        ASSERT_NE(d, nullptr);
        // Picks the field by looking its name up in the list, so a change in the order of the
        // fields does no harm.
        d->FieldNameComboBox->SetItemIndex(d->FieldNameComboBox->GetItems()->IndexOf(u"Company"));
        d->SearchValue->SetText(u"stone");
        d->FirstButton->Click();
    });
    dynamic_cast<TkxNavButton*>(form->FindButton(u"LocateDialog"))->Click();
    SetModalFormHandler(nullptr);
    EXPECT_EQ(customers->FieldByName(u"Company")->GetAsString(), u"Stone Marine S.A.");
}

// The navigator's find button opens the search dialog over the customers:
// the record confirmed there becomes the current customer.
TEST_F(CustomersSample, FindOpensTheCustomerSearchDialog) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    // Starts at the other end, so that standing at the end afterwards can only be the dialog's
    // doing.
    customers->First();
    String caption;
    SetModalFormHandler([&](TCustomForm* F) {
        auto* d = dynamic_cast<TkxLookupDlg*>(F);
        ASSERT_NE(d, nullptr);
        caption = d->GetCaption();
        // Moves the dialog's dataset to its last record and confirms. The end flag on the form's
        // own dataset later shows that the choice was carried over.
        d->ThisDataSet->Last();
        d->SetModalResult(mrOk);
    });
    TControl* find = form->FindButton(u"SearchDialog");
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->GetVisible());
    dynamic_cast<TkxNavButton*>(find)->Click();
    SetModalFormHandler(nullptr);
    EXPECT_EQ(caption, u"Find Customer");
    EXPECT_TRUE(customers->GetEof());
}

// "Search..." opens the filter window over the customers: a start of a
// company's name leaves only the customers whose company starts so; a new
// search shows them all again.
TEST_F(CustomersSample, SearchFiltersTheCustomersThroughTheFilterWindow) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    const Integer all = customers->GetRecordCount();
    // Runs the filter window once: installs the handler, triggers the button and removes the
    // handler again. The steps run before OK is clicked, so a caller only has to fill in the
    // window.
    auto search = [&](std::function<void(TkxFilterDlg*)> Steps) {
        SetModalFormHandler([Steps](TCustomForm* F) {
            auto* d = dynamic_cast<TkxFilterDlg*>(F);
            ASSERT_NE(d, nullptr);
            Steps(d);
            d->OKBtn->Click();
        });
        TControl* button = form->FindButton(u"Search...");
        ASSERT_NE(button, nullptr);
        // Calls the event with the button as its sender, which passes over the control's own mouse
        // handling.
        button->OnClick(button);
        SetModalFormHandler(nullptr);
    };
    String caption;
    search([&](TkxFilterDlg* d) {
        caption = d->GetCaption();
        d->FieldsListBox->SetItemIndex(d->FieldsListBox->GetItems()->IndexOf(u"Company"));
        // Raised by hand once the index is set, so that the window takes up the chosen field
        // before a value is entered for it.
        d->FieldsListBox->OnClick(d->FieldsListBox);
        d->FilterValueEditControl->SetText(u"stone");
    });
    EXPECT_EQ(caption, u"Super Search");
    // Without this the loop below would also pass on an empty result.
    ASSERT_GT(customers->GetRecordCount(), 0);
    EXPECT_LT(customers->GetRecordCount(), all);
    // With a start of 0, rfind can match only at the very beginning, so 0 means that the
    // lower-cased name starts with "stone"; a match further on would give npos.
    for (customers->First(); !customers->GetEof(); customers->Next())
        EXPECT_EQ(LowerCase(customers->FieldByName(u"Company")->GetAsString()).rfind(u"stone", 0), 0u);
    // The same helper with a step that clears the search; OK then applies the empty filter and the
    // full count has to return.
    search([](TkxFilterDlg* d) { d->ClearSearchButton->Click(); });
    EXPECT_EQ(customers->GetRecordCount(), all);
}

// The navigator's record-view button shows the current customer field by
// field; the customer page's country combo is lent to the dialog and back
// on the page when it closes.
TEST_F(CustomersSample, TheCurrentCustomerOpensInARecordViewDialog) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    customers->First();
    const String company = customers->FieldByName(u"Company")->GetAsString();
    TkxDBComboBox* country = form->GetCountryCombo();
    // Noted before the dialog takes the combo, to tell later whether it came back to the same
    // parent.
    TWinControl* home = country->GetParent();
    // The checks inside the handler would be skipped without a sound if no window opened; this
    // flag makes that a failure.
    Boolean seen = false;
    SetModalFormHandler([&](TCustomForm* F) {
        auto* view = dynamic_cast<TkxRecordViewForm*>(F);
        ASSERT_NE(view, nullptr);
        seen = true;
        EXPECT_EQ(view->GetCaption(), u"Customer");
        // The combo on the page is moved into the dialog and not copied, so for this time the page
        // is without it.
        EXPECT_EQ(country->GetParent(), view->ScrollBox);
        Boolean companyShown = false;
        Boolean activeIsCheckBox = false;
        // Controls are recognised by class and field name together, so their order in the box does
        // not matter. The edit must show the company noted before the dialog opened.
        for (Integer i = 0; i < view->ScrollBox->GetControlCount(); ++i) {
            TControl* c = view->ScrollBox->GetControls(i);
            if (auto* e = dynamic_cast<TkxDBEdit*>(c); e && e->GetDataField() == u"Company")
                companyShown = e->GetText() == company;
            if (auto* b = dynamic_cast<TkxDBCheckBox*>(c); b && b->GetDataField() == u"Active") activeIsCheckBox = true;
        }
        EXPECT_TRUE(companyShown);
        EXPECT_TRUE(activeIsCheckBox);
        // Closes through the record view's own Cancel handler, so the path that gives the combo
        // back is the one being tested.
        form->GetRecordView()->CancelBtnClick(nullptr);
    });
    dynamic_cast<TkxNavButton*>(form->FindButton(u"RecordViewDialog"))->Click();
    SetModalFormHandler(nullptr);
    EXPECT_TRUE(seen);
    // Both parent and field have to be restored; a combo back on the page without its field would
    // show nothing of the customer.
    EXPECT_EQ(country->GetParent(), home);
    EXPECT_EQ(country->GetDataField(), u"Country");
    EXPECT_EQ(customers->GetState(), dsBrowse);
}

// Under the orders grid the current order shows field by field and follows
// the grid's record.
TEST_F(CustomersSample, TheOrdersPageShowsTheCurrentOrderInARecordViewPanel) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TkxRecordViewPanel* panel = form->GetOrderPanel();
    ASSERT_NE(panel, nullptr);
    TDataSet* orders = form->GetData()->GetOrders();
    orders->First();
    auto textOf = [panel](const String& FieldName) {
        for (Integer i = 0; i < panel->GetControlCount(); ++i)
            if (auto* e = dynamic_cast<TkxDBEdit*>(panel->GetControls(i)); e && e->GetDataField() == FieldName)
                return e->GetText();
        return String(u"<none>");
    };
    EXPECT_EQ(textOf(u"OrderNo"), orders->FieldByName(u"OrderNo")->GetDisplayText());
    for (Integer i = 0; i < panel->GetControlCount(); ++i) EXPECT_TRUE(panel->GetControls(i)->GetVisible());
    // Only the dataset is moved, and no messages are pumped, so the panel has to follow through
    // its data link alone.
    orders->Next();
    EXPECT_EQ(textOf(u"OrderNo"), orders->FieldByName(u"OrderNo")->GetDisplayText());
    Boolean paidIsCheckBox = false;
    for (Integer i = 0; i < panel->GetControlCount(); ++i)
        if (auto* b = dynamic_cast<TkxDBCheckBox*>(panel->GetControls(i)); b && b->GetDataField() == u"Paid")
            paidIsCheckBox = true;
    EXPECT_TRUE(paidIsCheckBox);
}

// The country combo shows the customer's code by its country's name and
// writes the code of the name chosen; the contact's "..." runs its dialog.
TEST_F(CustomersSample, TheCountryIsChosenByNameAndTheContactInItsDialog) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TkxDBComboBox* combo = form->GetCountryCombo();
    ASSERT_NE(combo, nullptr);
    // The combo is bound to the two-letter code yet shows the name, so its text is compared with
    // the name field.
    EXPECT_EQ(combo->GetText(), customers->FieldByName(u"CountryName")->GetDisplayText());
    const String before = customers->FieldByName(u"Country")->GetAsString();
    combo->SetFocus();
    test::KeyPress(VK_F4);
    PumpMessages();
    ASSERT_TRUE(combo->IsDroppedDown());
    // The current row decides the key: from row 0 only Down leads to another country, from a lower
    // row Up is sure to. A different one is picked without knowing the list.
    const Integer row = combo->GetListbox()->GetItemIndex();
    test::KeyPress(row == 0 ? VK_DOWN : VK_UP);
    test::KeyPress(VK_RETURN);
    PumpMessages();
    EXPECT_FALSE(combo->IsDroppedDown());
    // The choice is written to the field when the combo loses the focus, so this comes before the
    // field is read.
    form->FindEdit(u"Company")->SetFocus();
    const String after = customers->FieldByName(u"Country")->GetAsString();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.size(), 2u);
    EXPECT_EQ(combo->GetText(), customers->FieldByName(u"CountryName")->GetDisplayText());

    // The answer is queued first, because F4 in the contact control asks for the name during the
    // key press.
    ScriptedDialogs().AnswerInput(u"Ada Lovelace");
    TkxDBComboDlg* contact = form->GetContactDialog();
    contact->SetFocus();
    test::KeyPress(VK_F4);
    PumpMessages();
    EXPECT_EQ(customers->FieldByName(u"Contact")->GetAsString(), u"Ada Lovelace");
    EXPECT_EQ(contact->GetText(), u"Ada Lovelace");
    customers->Cancel();
}

TEST_F(CustomersSample, TheDiscountStepsAndTheStandingIsChosenWithItsMark) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    auto* discount = dynamic_cast<TkxDBSpinEdit*>(form->FindEdit(u"Discount"));
    ASSERT_NE(discount, nullptr);
    const Double before = customers->FieldByName(u"Discount")->GetAsFloat();
    discount->SetFocus();
    test::KeyPress(VK_UP);
    PumpMessages();
    form->FindEdit(u"Company")->SetFocus();
    // One press adds 0.5 and the range ends at 100: 7.5 becomes 8, while 100 stays 100.
    EXPECT_DOUBLE_EQ(customers->FieldByName(u"Discount")->GetAsFloat(), std::min(before + 0.5, 100.0));
    // Ends the discount edit, so that the second half starts from an unedited record.
    customers->Cancel();

    TkxImageCombo* standing = form->GetStandingCombo();
    ASSERT_NE(standing, nullptr);
    TField* active = customers->FieldByName(u"Active");
    EXPECT_EQ(standing->GetText(), active->GetAsBoolean() ? u"Active" : u"Dormant");
    const bool was = active->GetAsBoolean();
    standing->SetFocus();
    test::KeyPress(VK_F4);
    PumpMessages();
    ASSERT_TRUE(standing->IsDroppedDown());
    // Active stands above Dormant in the list, so an active customer needs Down and a dormant one
    // Up.
    test::KeyPress(was ? VK_DOWN : VK_UP);
    test::KeyPress(VK_RETURN);
    PumpMessages();
    form->FindEdit(u"Company")->SetFocus();
    // The words are only the display; the field behind them is the Boolean, which has to have
    // flipped.
    EXPECT_EQ(active->GetAsBoolean(), !was);
    EXPECT_EQ(standing->GetText(), was ? u"Dormant" : u"Active");
    customers->Cancel();
}

TEST_F(CustomersSample, NotesAreFormattedTextEditedInPlaceAndPostedAsRtf) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TField* notes = customers->FieldByName(u"Notes");
    EXPECT_EQ(notes->GetDataType(), ftBlob);
    TkxDBRichEdit* edit = form->GetNotes();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetField(), notes);
    // The note shows as its text, its first word bold.
    const String shown = edit->GetText();
    // The field holds RTF source while the edit gives plain text, so the RTF opening must not be
    // seen here, though the stored value has to start with it after the post.
    EXPECT_EQ(shown.find(u"{\\rtf"), String::npos);
    // Two characters are enough to stay inside the first word, whose style is then read from the
    // selection.
    edit->SetSelStart(0);
    edit->SetSelLength(2);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
    // Typed text goes into the record when it is posted, as RTF.
    edit->SetFocus();
    // Puts the caret behind the existing note, so the typed sentence is added and nothing is
    // replaced.
    test::KeyPress(VK_END, {ssCtrl});
    test::TypeText(u" Call on Mondays.");
    PumpMessages();
    EXPECT_EQ(customers->GetState(), dsEdit);
    // Typing only puts the record into edit state; the field is compared after Post, when the new
    // RTF has gone in.
    customers->Post();
    const String after = notes->GetAsString();
    EXPECT_EQ(after.substr(0, 5), u"{\\rtf");
    EXPECT_NE(after.find(u"Call on Mondays."), String::npos);
    EXPECT_NE(edit->GetText().find(u"Call on Mondays."), String::npos);
}

TEST_F(CustomersSample, NotesAreSpellCheckedInTheWordProcessor) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TkxDBRichEditMSWord* edit = form->GetNotes();
    edit->SetFocus();
    test::KeyPress(VK_END, {ssCtrl});
    test::TypeText(u" Plese call on Mondys.");
    PumpMessages();
    // Back to browse state before the check, so that the edit state seen afterwards must come from
    // the corrections.
    customers->Post();
    // The user's answers in the spelling dialog: the two typed slips
    // corrected, anything else left.
    TScriptedSpellingCorrector& corrector = ScriptedSpellingCorrector();
    // Answers by word and not by position, so a shipped word that the checker questions cannot
    // shift the two corrections.
    corrector.OnQuestion = [&](const TSpellingQuestion& Q) {
        if (Q.Word == u"Plese") corrector.Add({saChange, u"Please"});
        else if (Q.Word == u"Mondys") corrector.Add({saChange, u"Mondays"});
        else corrector.Add({saIgnore, String()});
    };
    ScriptedDialogs().Clear();
    ASSERT_NE(form->FindButton(u"Spelling"), nullptr);
    dynamic_cast<TToolButton*>(form->FindButton(u"Spelling"))->Click();
    // A run that changed something ends without a message, unlike the second run below, which ends
    // with one.
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    EXPECT_EQ(customers->GetState(), dsEdit);
    customers->Post();
    const String note = customers->FieldByName(u"Notes")->GetAsString();
    EXPECT_NE(note.find(u"Please call on Mondays."), String::npos);
    EXPECT_NE(edit->GetText().find(u"Please call on Mondays."), String::npos);
    // A second check finds nothing: the completion message, the record
    // left browsing.
    corrector.Clear();
    ScriptedDialogs().Clear();
    // The false result goes with an unchanged note: the checker asks nothing, and the record is
    // not put into edit state.
    EXPECT_FALSE(form->SpellCheckNotes());
    EXPECT_TRUE(corrector.Questions().empty());
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"The spell check is complete.");
    EXPECT_EQ(customers->GetState(), dsBrowse);
}

// What pdftotext or pdfinfo say of a printed file.
std::string PdfTool(const std::string& Command) {
    std::string out;
    // Runs the command through the shell and collects its standard output until the end. A command
    // that cannot be started gives an empty string, just like one that prints nothing, so the
    // searches in the result fail instead of crashing.
    if (FILE* p = popen(Command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(CustomersSample, NotesArePrintedAndPreviewedUnderTheCompanysName) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    const String company = form->GetData()->GetCustomers()->FieldByName(u"Company")->GetDisplayText();
    // The folder has to exist before the print is written into it; an existing one is left as it
    // is.
    fs::create_directories(FFolder);
    const std::string file = (FFolder / "notes.pdf").string();
    // Printer and file are chosen on the shared printer object, so this must come before
    // PrintNotes.
    Printer()->SetPrinterIndex(1);
    Printer()->SetFileName(Utf8ToString(file));
    form->PrintNotes();
    ASSERT_TRUE(fs::exists(file));
    // The dash sends the extracted text to standard output, where PdfTool reads it, and error
    // output is thrown away.
    const std::string text = PdfTool("pdftotext -layout '" + file + "' - 2>/dev/null");
    const String notes = form->GetNotes()->GetText();
    // A piece short enough to stay on one printed line: it ends at the first space from position
    // 12 on, but after 20 characters at most. A space at 15 gives 15 characters; with no space
    // find returns npos and the limit of 20 applies.
    const std::string firstWords = StringToUtf8(notes.substr(0, std::min<std::size_t>(notes.find(u' ', 12), 20)));
    for (const std::string& shown : {StringToUtf8(company), std::string("Customer notes"), std::string("Page 1"),
                                     firstWords})
        EXPECT_NE(text.find(shown), std::string::npos) << shown;
    // The title is looked up in the document's properties, which the text extraction above does
    // not cover.
    EXPECT_NE(PdfTool("pdfinfo '" + file + "' 2>&1").find("Notes of " + StringToUtf8(company)), std::string::npos);

    String caption;
    // Stays -1 if the form is of another class, so the check for one page also proves that the
    // preview window opened.
    Integer pages = -1;
    SetModalFormHandler([&](TCustomForm* F) {
        caption = F->GetCaption();
        if (auto* preview = dynamic_cast<TkxRtfPreviewForm*>(F)) pages = preview->NumPages;
        F->SetModalResult(mrCancel);
    });
    form->PreviewNotes();
    SetModalFormHandler(nullptr);
    EXPECT_EQ(caption, u"Notes of " + company);
    EXPECT_EQ(pages, 1);
}

// The grid's "Edit notes..." opens the notes in the editor window under the
// company's name: Save and Exit puts the customer into editing with the new
// notes; Exit with No to the question leaves the record as it was.
TEST_F(CustomersSample, NotesAreEditedInTheEditorWindowFromTheGridsMenu) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TField* notes = customers->FieldByName(u"Notes");
    const String company = customers->FieldByName(u"Company")->GetDisplayText();
    const String before = notes->GetAsString();
    String caption;
    SetModalFormHandler([&](TCustomForm* F) {
        auto* window = dynamic_cast<TkxRichEditForm*>(F);
        ASSERT_NE(window, nullptr);
        caption = F->GetCaption();
        TkxDBRichEdit* e = window->RichEdit1;
        // The caret goes to the end with nothing selected, so setting the selected text inserts it
        // there.
        e->SetSelStart(e->GetTextLen());
        e->SetSelText(u" Visit in spring.");
        window->SaveExit1->Click();
    });
    // Both the modal handler and the menu choice have to be in place before Popup, which runs the
    // menu and the command behind it.
    test::ScriptPopupChoices({u"Edit notes..."});
    form->GetCustomerGridMenu()->Popup(10, 10);
    PumpMessages();
    SetModalFormHandler(nullptr);
    EXPECT_EQ(caption, u"Notes of " + company);
    EXPECT_EQ(customers->GetState(), dsEdit);
    // Save and Exit leaves the record in edit state with the new note, so posting is still to be
    // done.
    customers->Post();
    EXPECT_NE(notes->GetAsString().find(u"Visit in spring."), String::npos);
    EXPECT_NE(form->GetNotes()->GetText().find(u"Visit in spring."), String::npos);

    // The note as it stands after the first edit is the baseline for the second part.
    const String kept = notes->GetAsString();
    SetModalFormHandler([&](TCustomForm* F) {
        auto* window = dynamic_cast<TkxRichEditForm*>(F);
        ASSERT_NE(window, nullptr);
        window->RichEdit1->SetSelText(u"Thrown away. ");
        // Set by hand so that Exit finds a changed note and asks; without a question the scripted
        // No would remain unused.
        window->RichEdit1->SetModified(true);
        window->Exit1->Click();
    });
    ScriptedDialogs().Clear();
    ScriptedDialogs().Answer(mrNo);
    // Called directly this time, without the menu, because its result is wanted: false when
    // nothing was taken over.
    EXPECT_FALSE(form->EditNotes());
    SetModalFormHandler(nullptr);
    EXPECT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(customers->GetState(), dsBrowse);
    EXPECT_EQ(notes->GetAsString(), kept);
    // Shows that the first edit did change the field, so the comparison with kept is not one of
    // two untouched notes.
    EXPECT_NE(kept, before);
}

TEST_F(CustomersSample, NotesAreImportedAndExportedAsPlainTextThroughTheConverter) {
    RegisterNotesConverter();
    // The converter is registered first, since the list is built from what is known at that
    // moment.
    EXPECT_NE(TkxRtfConverterList(true).FilterList.find(u"Plain Text (*.txt)|*.txt"), String::npos);
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TDataSet* customers = form->GetData()->GetCustomers();
    TField* notes = customers->FieldByName(u"Notes");
    fs::create_directories(FFolder);
    const std::string in = (FFolder / "notes.txt").string();
    // Holds a UTF-8 byte order mark, a euro sign of three bytes and CR LF line ends; binary mode
    // writes them unchanged. The export further down has to give back exactly these bytes.
    std::ofstream(in, std::ios::binary) << "\xEF\xBB\xBF" "Prefers calls \xE2\x82\xAC\r\nSecond line\r\n";
    form->ImportNotes(Utf8ToString(in));
    EXPECT_EQ(customers->GetState(), dsEdit);
    customers->Post();
    const String posted = notes->GetAsString();
    // Plain text is turned into RTF on its way in, so the field never holds the text file as it
    // was read.
    EXPECT_EQ(posted.substr(0, 5), u"{\\rtf");
    EXPECT_NE(form->GetNotes()->GetText().find(u"Prefers calls \u20AC"), String::npos);

    const std::string out = (FFolder / "exported.txt").string();
    form->ExportNotes(Utf8ToString(out));
    std::ifstream back(out, std::ios::binary);
    std::stringstream bytes;
    bytes << back.rdbuf();
    EXPECT_EQ(bytes.str(), "\xEF\xBB\xBF" "Prefers calls \xE2\x82\xAC\r\nSecond line\r\n");

    // A file that is not there: the converter's error, the notes as they were.
    customers->Next();
    // Read after moving on, so this is the note of a customer that the successful import did not
    // touch.
    const String before = notes->GetAsString();
    EXPECT_THROW(form->ImportNotes(Utf8ToString((FFolder / "missing.txt").string())), EkxRTFError);
    // Ends an edit that the failed import may have started, so the comparison is with the stored
    // note.
    customers->Cancel();
    EXPECT_EQ(notes->GetAsString(), before);
}

// The customer grid's "Export..." asks for a file through the save dialog
// and writes the customers in the type of file chosen.
TEST_F(CustomersSample, TheCustomerGridExportsThroughItsMenu) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    fs::create_directories(FFolder);
    const std::string out = (FFolder / "customers.html").string();
    // Plays the user in the save dialog: the true result stands for pressing Save. Filter indexes
    // count from 1, so 2 picks the second type, which here writes HTML.
    test::ScriptDialogOf<TSaveDialog>([&](TSaveDialog* d) {
        EXPECT_NE(d->GetFilter().find(u"*.slk"), String::npos);
        d->SetFileName(Utf8ToString(out));
        d->SetFilterIndex(2);
        return true;
    });
    test::ScriptPopupChoices({u"Export..."});
    TDataSet* customers = form->GetData()->GetCustomers();
    customers->First();
    // On the second record, an export that ended at the first or the last one would be noticed.
    customers->Next();
    const String current = customers->FieldByName(u"Company")->GetAsString();
    form->GetCustomerGridMenu()->Popup(10, 10);
    PumpMessages();
    // The grid is back on the customer it showed.
    EXPECT_EQ(customers->FieldByName(u"Company")->GetAsString(), current);
    std::ifstream in(out, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string html = bytes.str();
    // Three bytes of UTF-8 mark and the six characters of the tag make nine.
    EXPECT_EQ(html.substr(0, 9), "\xEF\xBB\xBF<HTML>");
    customers->First();
    EXPECT_NE(html.find(StringToUtf8(customers->FieldByName(u"Company")->GetDisplayText())), std::string::npos);
    Integer rows = 0;
    // Counts the row tags, each search starting one character past the last hit. The total must
    // equal the number of records, so a title row may not be written with this form of the tag.
    for (size_t at = html.find("<TR VALIGN="); at != std::string::npos; at = html.find("<TR VALIGN=", at + 1)) ++rows;
    EXPECT_EQ(rows, customers->GetRecordCount());
}

// On a real display (a private Xvfb in CI): typing on the display changes a
// field through its edit, the post reaches the dataset, and the window shows
// exactly the pixels the window layer has for the form's client area.
TEST_F(CustomersSample, TheCountryTreeHoldsEveryCustomerOnceAndChoosesThem) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    TkxTreeView* tree = form->GetCountryTree();
    TkxTreeNodes* nodes = tree->GetItems();
    Integer customers = 0;
    std::vector<String> countries;
    // Top-level nodes are the countries and their children the customers, so adding up the child
    // counts has to give the full number of customers.
    for (TkxTreeNode* c = nodes->GetFirstNode(); c; c = c->GetNextSibling()) {
        countries.push_back(c->GetText());
        customers += c->GetCount();
    }
    EXPECT_EQ(customers, kCustomerCount);
    // Equal neighbours would pass the sort check, since only a wrong order fails it; repeated
    // countries are caught by the size of the set below.
    EXPECT_TRUE(std::is_sorted(countries.begin(), countries.end(),
                               [](const String& a, const String& b) { return AnsiCompareStr(a, b) < 0; }));
    EXPECT_EQ(std::set<String>(countries.begin(), countries.end()).size(), countries.size());

    // The first customer of the second country, which needs at least two countries in the data. It
    // is chosen away from the top of the tree.
    TkxTreeNode* last = nodes->GetFirstNode()->GetNextSibling()->GetFirstChild();
    form->GetPages()->SetActivePage(form->GetCountryPage());
    last->MakeVisible();
    last->SetSelected(true);
    // The node keeps the customer number as a string, so the field is read as a string too;
    // selecting the node must have moved the dataset.
    EXPECT_EQ(form->GetData()->GetCustomers()->FieldByName(u"CustNo")->GetAsString(), last->GetStringData());
}

TEST_F(CustomersSample, TheInspectorShowsTheCustomerAndTheirCurrentOrder) {
    TMainForm* form = Open();
    form->Show();
    PumpMessages();
    form->GetPages()->SetActivePage(form->GetInspectorPage());
    PumpMessages();
    TkxDataInspector* inspector = form->GetInspector();
    TDataSet* customers = form->GetData()->GetCustomers();
    TDataSet* orders = form->GetData()->GetCustomerOrdersSource()->GetDataSet();
    TkxInspectorItem* company = inspector->GetItemByFieldName(u"Company");
    ASSERT_NE(company, nullptr);
    // Compares the field objects and not their text, which shows that the row is bound to this
    // dataset. The order's row is bound to the second dataset in the same way.
    EXPECT_EQ(company->GetField(), customers->FieldByName(u"Company"));
    TkxInspectorItem* order = inspector->GetItemByFieldName(u"OrderNo");
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->GetField(), orders->FieldByName(u"OrderNo"));
    // Typing into the company's row edits the customer.
    inspector->SetFocus();
    inspector->SetActiveItem(company);
    // Lets the inspector bring up its in-place editor for the new row before the editor is
    // fetched.
    PumpMessages();
    TInplaceEdit* editor = inspector->GetInplaceEditor();
    // The pointer is tested first, so a missing editor fails the assert without being followed.
    ASSERT_TRUE(editor && editor->Focused());
    EXPECT_EQ(editor->GetText(), customers->FieldByName(u"Company")->GetAsString());
    editor->SelectAll();
    test::TypeText(u"Inspected Ltd");
    PumpMessages();
    // The row is not left after typing, so the editor's text is handed to the field explicitly
    // before it is compared.
    inspector->FlushContents();
    EXPECT_EQ(customers->FieldByName(u"Company")->GetAsString(), u"Inspected Ltd");
    customers->Cancel();
}

TEST_F(CustomersSample, X11TheMainFormInARealWindowEditsAndShowsItsHeadlessPixels) {
    // Needs a real display, so it is skipped and not failed where the variable is missing.
    if (!std::getenv("VELMORA_X11_TESTS")) GTEST_SKIP() << "VELMORA_X11_TESTS is not set";
    TMainForm* form = Open();
    TDataSet* customers = form->GetData()->GetCustomers();
    TRasterImage onScreen, headless;
    TRect bounds;
    RunX11([&] {
        form->Show();
        std::size_t step = 0;
        // Each tick runs one step of the script, 200 ms apart, so the messages caused by a step
        // are handled by the loop before the next one. The counter grows on each call, and ticks
        // past the last case do nothing.
        const UINT_PTR timer = SetTimer(nullptr, 0, 200, [&](HWND, UINT, UINT_PTR, DWORD) {
            switch (step++) {
            case 0:
                form->FindEdit(u"Contact")->SetFocus();
                SendX11Typing(form->GetHandle(), u"Z");
                break;
            case 1:
                QueueClickAt(form->FindButton(u"Post"));
                break;
            case 2:
                form->GetCustomerOrders()->SetFocus(); // no caret to blink in the pictures
                break;
            case 3: {
                // Written into the user's folder, so TearDown removes the picture with the rest.
                const std::string file = (fs::path(StringToUtf8(UserFolder())) / "screen.png").string();
                SnapshotX11Screen(Utf8ToString(file));
                TBytes bytes;
                String reason;
                // If the file cannot be read the picture stays empty, which the assert after the
                // run reports.
                if (TryReadWholeFile(Utf8ToString(file), bytes, reason)) onScreen = ReadPng(bytes.data(), bytes.size());
                // Composed directly after the snapshot with no message handled in between, so both
                // pictures show the same state of the form.
                const std::unique_ptr<TSurface> composed = ComposeScreen();
                headless = CopyToRasterImage(composed->PixelView());
                // The display shows the client area; the frame is the window manager's.
                const TPoint origin = form->ClientToScreen({0, 0});
                // In screen coordinates, so the same x and y address the same point in both
                // pictures.
                bounds = Bounds(origin.X, origin.Y, form->GetClientWidth(), form->GetClientHeight());
                PostQuitMessage(0);
                break;
            }
            }
        });
        TMsg m;
        // Ends on the quit message, for which GetMessage returns 0, and also on the error value
        // -1.
        while (GetMessage(m, nullptr, 0, 0) > 0) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
        KillTimer(nullptr, timer);
    });
    EXPECT_EQ(customers->GetState(), dsBrowse);
    const String contact = customers->FieldByName(u"Contact")->GetAsString();
    ASSERT_FALSE(contact.empty());
    EXPECT_EQ(contact.back(), u'Z');
    // Both pictures must exist before single pixels are read from them.
    ASSERT_FALSE(onScreen.IsEmpty());
    ASSERT_FALSE(headless.IsEmpty());
    // Counts the differing pixels, so that a mismatch gives one message with the total. The mask
    // keeps the lower 24 bits, which leaves the top byte of a pixel out of the comparison.
    Integer differing = 0;
    for (Integer y = bounds.Top; y < bounds.Bottom; ++y)
        for (Integer x = bounds.Left; x < bounds.Right; ++x)
            if ((onScreen.At(x, y) & 0xFFFFFF) != (headless.At(x, y) & 0xFFFFFF)) ++differing;
    EXPECT_EQ(differing, 0) << "of " << bounds.Width() * bounds.Height() << " pixels";
}

TEST_F(CustomersSample, TheCustomerListShowsActiveCheckBoxesAndLogos) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    TkxCustomDBGrid* grid = form->GetCustomerGrid();
    ASSERT_NE(grid, nullptr);
    // Starts before the forced redraw, which paints at once, so the trace holds a complete
    // painting of the grid.
    test::TTraceScope scope;
    RedrawWindow(grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    // The logo column is the first: a picture copied into each row's cell.
    const TRect logo = grid->CellRect(1, 1);
    // A copied picture counts when it lies inside the logo cell of the first record; its left edge
    // may stick out by one pixel. Exactly one is expected, so a cell painted twice fails as well.
    Integer pictures = 0;
    for (const TCanvasTraceEntry* e : test::TraceEntries(scope.Trace(), ctBlt))
        pictures += e->Rect.Left > logo.Left - 2 && e->Rect.Right <= logo.Right && e->Rect.Top >= logo.Top &&
                    e->Rect.Bottom <= logo.Bottom;
    EXPECT_EQ(pictures, 1);
    // The active column shows check boxes, not the words.
    form->GetData()->GetCustomers()->First();
    EXPECT_EQ(test::FindTracedText(scope.Trace(), u"True"), nullptr);
    EXPECT_EQ(test::FindTracedText(scope.Trace(), u"False"), nullptr);
    // Also proves that the trace caught the rows at all; the two searches for words would succeed
    // on an empty trace.
    EXPECT_NE(test::FindTracedText(scope.Trace(), form->GetData()->GetCustomers()->FieldByName(u"Company")->GetDisplayText()),
              nullptr);
}

// The customer list's titles drop down the title menu: a click on the
// company title's image offers sorting both ways and the text filters.
TEST_F(CustomersSample, TheCustomerListTitlesDropDownTheTitleMenu) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    TkxDBGrid* grid = form->GetCustomerGrid();
    ASSERT_NE(grid, nullptr);
    // Columns: Logo, Company, Country, Active.
    const TRect image = grid->TitleImageRect(2);
    // Title images count columns from 1, so 2 is the company. The click goes to the middle of the
    // image, in screen coordinates.
    const TPoint at = grid->ClientToScreen(TPoint{(image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2});
    // The record of popups may already hold earlier ones, so only the growth by one is checked.
    const size_t before = test::PopupsShown().size();
    test::ScriptPopupChoices({String()});
    test::Click(at);
    PumpMessages();
    ASSERT_EQ(test::PopupsShown().size(), before + 1);
    const std::vector<String>& captions = test::PopupsShown().back().Captions;
    // Captions are recorded with the ampersand that marks the access key, so it belongs to the
    // compared text.
    EXPECT_NE(std::find(captions.begin(), captions.end(), u"Text &Filters"), captions.end());
    EXPECT_NE(std::find(captions.begin(), captions.end(), u"S&ort Largest to Smallest"), captions.end());
}

// The customer list's title menu adds a column through the column dialog:
// the fields the list does not show are offered, and the one checked goes
// straight after the column whose title was clicked.
TEST_F(CustomersSample, TheCustomerListTitleMenuAddsAColumnThroughTheDialog) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    TkxDBGrid* grid = form->GetCustomerGrid();
    ASSERT_NE(grid, nullptr);
    // Columns: Logo, Company, Country, Active.
    const TRect image = grid->TitleImageRect(2);
    const TPoint at = grid->ClientToScreen(TPoint{(image.Left + image.Right) / 2, (image.Top + image.Bottom) / 2});
    std::vector<String> offered;
    SetModalFormHandler([&](TCustomForm* F) {
        auto* dialog = dynamic_cast<TkxGridSelectColumnsForm*>(F);
        ASSERT_NE(dialog, nullptr);
        // Walks the top level of the tree, notes each offered field and checks only Phone. The
        // cast is unchecked and relies on this dialog filling its tree with nodes of that class.
        for (TkxTreeNode* n = dialog->TreeView1->GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) {
            auto* node = static_cast<TkxSelectColumnsTreeNode*>(n);
            offered.push_back(node->GetFieldName());
            if (node->GetFieldName() == u"Phone") node->SetChecked(true);
        }
        dialog->OKBtn->Click();
        dialog->SetModalResult(mrOk);
    });
    // The slash leads from the submenu to the item inside it.
    test::ScriptPopupChoices({u"Columns/Add Columns After"});
    test::Click(at);
    PumpMessages();
    SetModalFormHandler(nullptr);
    EXPECT_NE(std::find(offered.begin(), offered.end(), u"Phone"), offered.end());
    EXPECT_EQ(std::find(offered.begin(), offered.end(), u"Company"), offered.end()) << "shown already";
    ASSERT_GE(grid->GetSelected()->GetCount(), 3);
    // An entry starts with the field name and a tab. Six characters take in the tab, so a longer
    // name that merely begins with Phone would not pass.
    EXPECT_EQ(grid->GetSelected()->GetStrings(2).substr(0, 6), u"Phone\t");
    // The list of selected fields counts from 0 and the grid's columns from 1, so list entry 2 and
    // column 3 are the same place, right behind Company.
    EXPECT_EQ(grid->FieldName(3), u"Phone");
}

// The customer list: the country column shows the names the grid's country
// combo maps the codes to, the combo comes up over the current country cell,
// and Ctrl clicks select customers.
TEST_F(CustomersSample, TheCustomerListShowsCountryNamesAndSelectsCustomers) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    TkxDBGrid* grid = form->GetCustomerGrid();
    TkxDBComboBox* combo = form->GetGridCountryCombo();
    ASSERT_TRUE(grid && combo);
    EXPECT_EQ(combo->GetParent(), grid);
    TDataSet* customers = form->GetData()->GetCustomers();
    customers->First();
    TDataSet* countries = form->GetData()->GetCountries();
    // Looks the code up in the countries to learn the expected name independently of the combo's
    // own mapping.
    ASSERT_TRUE(countries->Locate(u"Code", customers->FieldByName(u"Country")->GetValue(), {}));
    // Columns: Logo, Company, Country, Active.
    EXPECT_EQ(grid->GetFieldValue(2), countries->FieldByName(u"Name")->GetAsString());
    // Works out the centre of a cell in screen coordinates at the moment of the call, so scrolling
    // in between is taken into account.
    auto centre = [grid](Integer ACol, Integer ARow) {
        const TRect r = grid->CellRect(ACol, ARow);
        return grid->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    grid->SetFocus();
    PumpMessages();
    test::Click(centre(3, 1));
    // Moves the clock far enough that the next click counts as a new one and not as the second
    // half of a double click.
    Clock::Advance(1000);
    test::ProcessInput();
    // The grid is painted before the combo is looked for, so that it has had the chance to place
    // the combo over the current cell.
    RedrawWindow(grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_TRUE(combo->GetVisible());
    EXPECT_EQ(combo->GetLeft(), grid->CellRect(3, 1).Left);
    // The Ctrl clicks go to the company column, away from the country cell that the combo covers.
    test::Click(centre(2, 2), ssLeft, {ssCtrl});
    Clock::Advance(1000);
    test::Click(centre(2, 3), ssLeft, {ssCtrl});
    Clock::Advance(1000);
    test::ProcessInput();
    EXPECT_EQ(grid->GetBookmarks()->Count(), 2);
}

TEST_F(CustomersSample, TheOrdersPageShowsEveryOrderInAGrid) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TkxCustomDBGrid* grid = form->GetOrdersGrid();
    ASSERT_NE(grid, nullptr);
    // As many columns as the dataset has fields, so none may be left out of the grid.
    EXPECT_EQ(grid->GetFieldCount(), form->GetData()->GetOrders()->GetFieldCount());
    TDataSet* orders = form->GetData()->GetOrders();
    orders->First();
    const String first = orders->FieldByName(u"OrderNo")->GetDisplayText();
    test::TTraceScope scope;
    RedrawWindow(grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    EXPECT_NE(test::FindTracedText(scope.Trace(), u"OrderNo"), nullptr);
    EXPECT_NE(test::FindTracedText(scope.Trace(), first), nullptr);
}

// The customer list's last column holds a plus button: it opens the current
// customer's orders in a grid inside the row, and moving to another customer
// closes it and gives the row back.
TEST_F(CustomersSample, TheCustomerListOpensACustomersOrdersInsideTheRow) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetCustomerListPage());
    PumpMessages();
    TkxDBGrid* grid = form->GetCustomerGrid();
    TkxExpandButton* button = form->GetCustomerOrdersButton();
    TkxDBGrid* orders = form->GetCustomerOrdersGrid();
    ASSERT_TRUE(grid && button && orders);
    EXPECT_EQ(button->GetParent(), grid);
    EXPECT_FALSE(orders->GetVisible());
    TDataSet* customers = form->GetData()->GetCustomers();
    customers->First();
    // Columns: Logo, Company, Country, Active, Orders.
    grid->SetFocus();
    PumpMessages();
    const TRect cell = grid->CellRect(5, 1);
    // The click makes the Orders cell current, which is what brings the button into the row.
    test::Click(grid->ClientToScreen(TPoint{(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2}));
    Clock::Advance(1000);
    test::ProcessInput();
    RedrawWindow(grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    // The button has to be the grid's current in-cell control before it is expanded; the rest of
    // the test makes no sense without it.
    ASSERT_EQ(grid->GetCurrentCustomEdit(), button);

    button->SetExpanded(true);
    PumpMessages();
    EXPECT_TRUE(orders->GetVisible());
    EXPECT_EQ(orders->GetParent(), grid);
    EXPECT_TRUE(grid->IsDropDownGridShowing());
    // The row grows by the height of the inner grid less one pixel: a default height of 20 and an
    // inner grid of 100 give 119.
    EXPECT_EQ(grid->GetRowHeights(1), grid->GetDefaultRowHeight() + orders->GetHeight() - 1);
    // Only this customer's orders, and they are drawn.
    TDataSet* customerOrders = form->GetData()->GetCustomerOrders();
    const Integer custNo = customers->FieldByName(u"CustNo")->GetAsInteger();
    // Keeps the loop below from passing merely because the customer has no orders.
    ASSERT_GT(customerOrders->GetRecordCount(), 0);
    for (customerOrders->First(); !customerOrders->Eof(); customerOrders->Next())
        EXPECT_EQ(customerOrders->FieldByName(u"CustNo")->GetAsInteger(), custNo);
    customerOrders->First();
    const String firstOrder = customerOrders->FieldByName(u"OrderNo")->GetDisplayText();
    {
        test::TTraceScope scope;
        RedrawWindow(orders->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        PumpMessages();
        EXPECT_NE(test::FindTracedText(scope.Trace(), firstOrder), nullptr);
    }

    // Nothing closes the inner grid by hand: the move to another customer alone has to collapse it
    // and restore the row's height.
    customers->Next();
    PumpMessages();
    EXPECT_FALSE(button->GetExpanded());
    EXPECT_FALSE(orders->GetVisible());
    EXPECT_EQ(grid->GetRowHeights(1), grid->GetDefaultRowHeight());
    EXPECT_EQ(grid->GetRowOffset(), 0);
}

// The order's customer in a lookup combo: it shows the customer's company,
// and a pick from its list writes the customer's number into the order.
TEST_F(CustomersSample, TheOrdersPagePicksTheOrdersCustomerWithALookupCombo) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TDataSet* orders = form->GetData()->GetOrders();
    TDataSet* customers = form->GetData()->GetCustomerList();
    TkxDBLookupCombo* combo = form->GetOrderCustomerCombo();
    ASSERT_NE(combo, nullptr);
    // Kept as a value, because the cursor of the customer list is moved several times below.
    const Variant custNo = orders->FieldByName(u"CustNo")->GetValue();
    ASSERT_TRUE(customers->Locate(u"CustNo", custNo, {}));
    EXPECT_EQ(combo->GetText(), customers->FieldByName(u"Company")->GetText());
    // Another customer, picked from the dropped list.
    combo->SetFocus();
    // The order is put into edit state before the list drops down, so that the pick can be
    // written.
    orders->Edit();
    combo->DropDown();
    ASSERT_TRUE(combo->IsDroppedDown());
    customers->First();
    // Skips the order's present customer if it happens to be first, so the pick is sure to change
    // the order.
    if (customers->FieldByName(u"CustNo")->GetValue() == custNo) customers->Next();
    const String company = customers->FieldByName(u"Company")->GetText();
    const String number = customers->FieldByName(u"CustNo")->GetAsString();
    // Plays the pick in the dropped list: the highlight goes to the row of the list's current
    // record, ListClick takes that row, and CloseUp with true accepts it.
    combo->GetGrid()->SetHiliteRow(combo->GetGrid()->GetDataLink()->GetActiveRecord());
    combo->GetGrid()->ListClick();
    combo->CloseUp(true);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetText(), company);
    orders->Post();
    // The combo shows the company, but it is the customer's number that has to be in the order.
    EXPECT_EQ(orders->FieldByName(u"CustNo")->GetAsString(), number);
}

// In the orders grid the customer cell holds a lookup combo over the
// current cell, bound by the grid to the order's customer number.
TEST_F(CustomersSample, TheOrdersGridPicksTheCustomerInItsCells) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TkxDBGrid* grid = form->GetOrdersGrid();
    TkxDBLookupCombo* combo = form->GetGridOrderCustomer();
    ASSERT_NE(combo, nullptr);
    TDataSet* orders = form->GetData()->GetOrders();
    grid->SetFocus();
    // Choosing the field moves the current cell to it. The grid is then painted at once, so that
    // the combo is in its place before it is checked.
    grid->SetSelectedField(orders->FieldByName(u"CustNo"));
    grid->Invalidate();
    grid->Update();
    PumpMessages();
    EXPECT_TRUE(combo->GetVisible());
    EXPECT_EQ(combo->GetParent(), grid);
    EXPECT_EQ(combo->GetDataField(), u"CustNo");
    EXPECT_EQ(combo->GetDataSource(), form->GetData()->GetOrdersSource());
}

// The order's customer in a lookup combo whose button opens the lookup
// dialog, and its sale date on a data-aware month calendar.
TEST_F(CustomersSample, TheOrdersPageShowsTheCustomerInADialogComboAndTheSaleDateOnACalendar) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TDataSet* orders = form->GetData()->GetOrders();
    TDataSet* customers = form->GetData()->GetCustomerList();
    ASSERT_NE(form->GetOrderCustomerDlg(), nullptr);
    ASSERT_TRUE(customers->Locate(u"CustNo", orders->FieldByName(u"CustNo")->GetValue(), {}));
    EXPECT_EQ(form->GetOrderCustomerDlg()->GetText(), customers->FieldByName(u"Company")->GetText());
    ASSERT_NE(form->GetOrderCalendar(), nullptr);
    // A date value counts whole days and keeps the time of day as a fraction, so the cast to
    // Integer compares the days alone.
    EXPECT_EQ(Integer(form->GetOrderCalendar()->GetDate()), Integer(orders->FieldByName(u"SaleDate")->GetAsDateTime()));
}

// The order's dates in pickers under the grid: the scripted run ships the
// first order a month later; the sale date is typed; both are saved and read
// back after a restart, the ship date with its time of day.
TEST_F(CustomersSample, TheOrdersPageEditsTheSaleAndShipDatesWithPickers) {
    TMainForm* form = Open();
    TDataSet* orders = form->GetData()->GetOrders();
    ASSERT_EQ(orders->FieldByName(u"OrderNo")->GetAsInteger(), 1);
    const TDateTime shipped = orders->FieldByName(u"ShipDate")->GetAsDateTime();
    Word y, m, d;
    DecodeDate(shipped, y, m, d);
    // The expected date is built by adding one to the month within the same year, which December
    // would not allow.
    ASSERT_LT(m, 12);
    // The fraction of the old value is its time of day and is added back: 5 March 14:30 becomes 5
    // April 14:30.
    const TDateTime expected = EncodeDate(y, Word(m + 1), d) + (shipped - std::trunc(shipped));
    EXPECT_EQ(form->GetShipDatePicker()->GetText(), FormatDateTime(u"mm/dd/yyyy hh:nn", shipped));
    // Two levels up, because the picker sits in a container that lies on the page.
    EXPECT_EQ(form->GetShipDatePicker()->GetParent()->GetParent(), form->GetOrdersPage());
    RunScript(form);
    EXPECT_EQ(orders->GetState(), dsBrowse);
    EXPECT_EQ(orders->FieldByName(u"ShipDate")->GetAsDateTime(), expected);

    // The sale date, typed day by day into the date picker.
    TkxDBDateTimePicker* sale = form->GetOrderDatePicker();
    sale->SetFocus();
    // Makes the month the part that receives the typing. A 3 cannot begin a two-digit month, so it
    // completes the month, and 14 goes on into the day.
    sale->SetTokenPos(1);
    sale->HighlightToken(sale->GetDateTime());
    QueueTyping(u"314"); // March, then (the day came next) the 14th
    PumpMessages();
    // The typed date has not been posted by the test, so saving has to take the pending edit
    // along.
    form->SaveData();
    const TDateTime saleDate = orders->FieldByName(u"SaleDate")->GetAsDateTime();
    Word sy, sm, sd;
    DecodeDate(saleDate, sy, sm, sd);
    EXPECT_EQ(sm, 3);
    EXPECT_EQ(sd, 14);

    TMainForm* again = Open();
    TDataSet* reread = again->GetData()->GetOrders();
    ASSERT_TRUE(reread->Locate(u"OrderNo", Variant(Integer(1)), {}));
    // Equal as whole values, so the time of day has to survive the file as well as the date.
    EXPECT_EQ(reread->FieldByName(u"ShipDate")->GetAsDateTime(), expected);
    EXPECT_EQ(reread->FieldByName(u"SaleDate")->GetAsDateTime(), saleDate);
}

TEST_F(CustomersSample, TheOrdersGridEditsItemsThroughItsPictureAndOpensTrackingLinks) {
    TMainForm* form = Open();
    form->Show();
    form->GetPages()->SetActivePage(form->GetOrdersPage());
    PumpMessages();
    TkxCustomDBGrid* grid = form->GetOrdersGrid();
    TDataSet* orders = form->GetData()->GetOrders();
    orders->First();
    grid->SetFocus();
    PumpMessages();
    auto centre = [grid](Integer ACol, Integer ARow) {
        const TRect r = grid->CellRect(ACol, ARow);
        return grid->ClientToScreen(TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    };
    // Items: two digits at most, the third is refused with a beep.
    const Integer items = orders->FieldByName(u"Items")->GetIndex() + 1;
    // The grid's field columns start at 1, hence the field index plus one.
    test::Click(centre(items, 1));
    Clock::Advance(1000);
    test::KeyPress(VK_F2);
    test::ProcessInput();
    ASSERT_TRUE(grid->GetEditorMode());
    grid->GetInplaceEditor()->SelectAll();
    // The counter runs on, so the refusal is measured as a difference of one.
    const Integer beeps = BeepCount();
    test::TypeText(u"123");
    test::ProcessInput();
    EXPECT_EQ(grid->GetInplaceEditor()->GetText(), u"12");
    EXPECT_EQ(BeepCount(), beeps + 1);
    test::KeyPress(VK_RETURN);
    test::ProcessInput();
    orders->Post();
    EXPECT_EQ(orders->FieldByName(u"Items")->GetAsInteger(), 12);
    // Tracking: a click opens the parcel's page.
    const Integer tracking = orders->FieldByName(u"Tracking")->GetIndex() + 1;
    // Scrolls the column into view, since a cell outside the window has no point that could be
    // clicked.
    grid->SetLeftCol(tracking);
    PumpMessages();
    // Compared with the count after the click, so one click must open exactly one address.
    const size_t opened = ShellExecutesRecorded().size();
    Clock::Advance(1000);
    test::Click(centre(tracking, 1));
    test::ProcessInput();
    ASSERT_EQ(ShellExecutesRecorded().size(), opened + 1);
    EXPECT_EQ(ShellExecutesRecorded().back().File, u"https://parcels.example.org/track/1");
    // The edited order is saved with the customers and read back.
    form->GetData()->Save();
    // Opening anew destroys the form and grid used so far; from here on only the reread orders may
    // be touched.
    TDataSet* again = Open()->GetData()->GetOrders();
    again->First();
    EXPECT_EQ(again->FieldByName(u"Items")->GetAsInteger(), 12);
}

// A scripted run keeps its settings (the customer list's column layout)
// beside its data: the user's configuration folder is neither read nor
// written.
TEST_F(CustomersSample, AScriptedRunLeavesTheUsersSettingsAlone) {
    const fs::path config = FFolder / "config", data = FFolder / "data", pages = FFolder / "pages";
    fs::create_directories(config / "velmora");
    // Runs the sample as a process of its own, with the configuration folder redirected into the
    // test's folder so that writes to it can be seen. The program's path is a string literal
    // joined in at compile time, and the single quotes keep folder names with spaces together.
    const std::string command = "XDG_CONFIG_HOME='" + config.string() + "' '" CUSTOMERS_PROGRAM "' --headless '" +
                                pages.string() + "' --data '" + data.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(fs::exists(pages / "main.png"));
    // The folder was made beforehand for this check: is_empty throws on a path that does not
    // exist.
    EXPECT_TRUE(fs::is_empty(config / "velmora"));
    // The settings must turn up beside the data, which shows they were written and not merely left
    // out.
    EXPECT_TRUE(fs::exists(data / "settings" / "velmora" / "velmora-customers.ini"));
}

} // namespace
} // namespace velmora
