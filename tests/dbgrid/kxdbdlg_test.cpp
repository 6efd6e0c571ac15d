// The lookup combo with a dialog button: what a confirmed or cancelled
// dialog writes and fires, and the refusals.
#include "dbgrid/kxdbdlg.h"

#include "datasets/kxtable.h"
#include "lookup/kxdblooklist.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/tempfiles.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Drives a lookup combo whose button opens a modal dialog, with a handler set through
// SetModalFormHandler playing the user. The fixture holds two in-memory tables: Customers supplies
// the records to look up, and the single order, whose CustNo is 2, receives the chosen key. Combo
// logs the drop-down and close-up events in Heard, while Answer's handler notes what the dialog
// showed before it moves the record and sets the result. The handler must be in place before
// DropDown is called, since it runs while the dialog is up.
class LookupComboDlgTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
        Customers = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Name:String(20)"},
                                                    {u"1", u"Adams"},
                                                    {u"2", u"Smith"},
                                                    {u"3", u"Jones"}});
        Orders = test::BuildDataSet(Form.get(), {{u"OrderNo:Integer", u"CustNo:Integer"}, {u"100", u"2"}});
        OrderSrc = new TDataSource(Form.get());
        OrderSrc->SetDataSet(Orders);
    }
    void TearDown() override {
        // Handlers capture the fixture or a test's locals, so none may stay installed once the
        // test is over.
        SetModalFormHandler(nullptr);
        Form.reset();
        test::ControlsTest::TearDown();
    }
    TkxDBLookupComboDlg* Combo() {
        auto* c = new TkxDBLookupComboDlg(Form.get());
        c->SetBounds(10, 10, 200, 25);
        c->SetParent(Form.get());
        c->SetLookupTable(Customers);
        c->SetLookupField(u"CustNo");
        c->SetDataSource(OrderSrc);
        c->SetDataField(u"CustNo");
        c->OnDropDown = [this](TObject*) { Heard.push_back(u"drop"); };
        c->OnCloseUp = [this](TObject*, TDataSet*, TDataSet*, Boolean Modified) {
            // The Modified flag goes into the log text, so one comparison of Heard checks both the
            // order of the events and the outcome.
            Heard.push_back(Modified ? u"close:true" : u"close:false");
        };
        Pump();
        return c;
    }
    // The dialog picks the customer CustNo and closes with Result.
    void Answer(Integer CustNo, TModalResult Result) {
        // CustNo and Result are captured by value because the handler runs after Answer has
        // returned.
        SetModalFormHandler([this, CustNo, Result](TCustomForm* F) {
            auto* d = dynamic_cast<TkxLookupDlg*>(F);
            // A failed ASSERT returns from this lambda only; the test itself goes on after
            // DropDown.
            ASSERT_NE(d, nullptr);
            // Read before the Locate below, so Shown is the record the dialog opened on and not
            // the one picked.
            Shown = d->ThisDataSet->FieldByName(u"CustNo")->GetAsInteger();
            Caption = d->GetCaption();
            SearchDelay = d->kxIncrementalSearch1->GetSearchDelay();
            d->ThisDataSet->Locate(u"CustNo", Variant(CustNo), {});
            d->SetModalResult(Result);
        });
    }

    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
    TDataSource* OrderSrc = nullptr;
    std::vector<String> Heard;
    Integer Shown = 0;
    String Caption;
    Integer SearchDelay = 0;
};

TEST_F(LookupComboDlgTest, AConfirmedDialogWritesTheFieldAndClosesUpModified) {
    TkxDBLookupComboDlg* c = Combo();
    EXPECT_EQ(c->GetButtonStyle(), cbsEllipsis);
    // The never-shown popup grid ignores data changes.
    EXPECT_TRUE(c->GetGrid()->IgnoreDataChanges);
    c->SetSearchDelay(777);
    // Starts from an empty list, so the single line counted at the end can only have been added
    // later.
    c->GetSelected()->Clear();
    Orders->Edit();
    Answer(3, mrOk);
    c->DropDown();
    EXPECT_EQ(Shown, 2); // opened on the field's value
    EXPECT_EQ(Caption, u"Lookup");
    EXPECT_EQ(SearchDelay, 777); // the dialog's search edit waits as the combo does
    EXPECT_EQ(Orders->FieldByName(u"CustNo")->GetAsInteger(), 3);
    EXPECT_EQ(Heard, (std::vector<String>{u"drop", u"close:true"}));
    // An empty Selected gained the lookup field's line, and keeps it.
    ASSERT_EQ(c->GetSelected()->GetCount(), 1);
    // Seven characters cover "CustNo" and its tab; the width and title behind them are left open.
    EXPECT_EQ(c->GetSelected()->GetStrings(0).substr(0, 7), u"CustNo\t");
}

TEST_F(LookupComboDlgTest, ACancelledDialogChangesNothingAndClosesUpUnmodified) {
    TkxDBLookupComboDlg* c = Combo();
    Orders->Edit();
    // The handler moves to customer 1 before it cancels, so the order still holding 2 shows that
    // moving the lookup record alone writes nothing.
    Answer(1, mrCancel);
    c->DropDown();
    EXPECT_EQ(Orders->FieldByName(u"CustNo")->GetAsInteger(), 2);
    EXPECT_EQ(Heard, (std::vector<String>{u"drop", u"close:false"}));
}

TEST_F(LookupComboDlgTest, RefusalsOpenNoDialog) {
    Boolean opened = false;
    SetModalFormHandler([&](TCustomForm* F) {
        opened = true;
        F->SetModalResult(mrOk);
    });
    // Read-only: nothing at all.
    TkxDBLookupComboDlg* c = Combo();
    c->SetReadOnly(true);
    c->DropDown();
    EXPECT_TRUE(Heard.empty());
    // No active lookup table: the warning, and no close-up.
    c->SetReadOnly(false);
    Customers->Close();
    // Drops earlier messages, so the count of one below belongs to the next DropDown alone.
    ScriptedDialogs().Clear();
    c->DropDown();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"No lookup table specified!");
    // Heard was empty after the read-only attempt, so this one entry comes from the second
    // DropDown: the drop event fires even though no dialog opens.
    EXPECT_EQ(Heard, std::vector<String>{u"drop"});
    EXPECT_FALSE(opened);
}

TEST_F(LookupComboDlgTest, ThreeLookupFieldsPositionTheDialogByAllThree) {
    // Three customers share number 2 and differ by city and region; the
    // order names the one in Rome, VA.
    test::TTempFolder folder("velmora-lookupdlg-keys");
    const String file = Utf8ToString(folder.File("shop.db"));
    TDatabase* db = Session()->OpenDatabase(file);
    db->Execute(u"CREATE TABLE Customers (CustNo INTEGER, Name VARCHAR(20), City VARCHAR(10), Region VARCHAR(2))");
    // The index covers the same three columns, in the same order, as the lookup field list given
    // to the combo.
    db->Execute(u"CREATE INDEX ByKey ON Customers (CustNo, City, Region)");
    // Matching CustNo alone, or CustNo and City, could stop at Smith; only the region VA singles
    // out Smithers.
    db->Execute(u"INSERT INTO Customers VALUES (1,'Adams','Oslo','NO'), (2,'Smith','Rome','IT'), "
                u"(2,'Smithers','Rome','VA'), (2,'Smithson','Milan','IT')");
    auto* table = new TkxTable(Form.get());
    table->SetDatabaseName(file);
    table->SetTableName(u"Customers");
    table->SetIndexName(u"ByKey");
    table->Open();
    TClientDataSet* orders = test::BuildDataSet(
        Form.get(), {{u"OrderNo:Integer", u"CustNo:Integer", u"City:String(10)", u"Region:String(2)"},
                     {u"100", u"2", u"Rome", u"VA"}});
    auto* src = new TDataSource(Form.get());
    src->SetDataSet(orders);
    auto* c = new TkxDBLookupComboDlg(Form.get());
    c->SetBounds(10, 10, 200, 25);
    c->SetParent(Form.get());
    c->SetLookupTable(table);
    c->SetLookupField(u"CustNo;City;Region");
    c->GetSelected()->Add(u"Name\t20\tName");
    c->SetDataSource(src);
    // Only CustNo is the data field, yet the order's City and Region must take part as well for
    // Smithers to be found.
    c->SetDataField(u"CustNo");
    Pump();
    ASSERT_EQ(c->GetGrid()->lookupFieldCount, 3);
    // Puts the table on Adams first, so the dialog cannot show Smithers merely because the table
    // already stood there.
    table->First();
    String shown;
    SetModalFormHandler([&](TCustomForm* F) {
        auto* d = dynamic_cast<TkxLookupDlg*>(F);
        ASSERT_NE(d, nullptr);
        shown = d->ThisDataSet->FieldByName(u"Name")->GetAsString();
        d->SetModalResult(mrCancel);
    });
    c->DropDown();
    EXPECT_EQ(shown, u"Smithers");
}

} // namespace
} // namespace velmora
