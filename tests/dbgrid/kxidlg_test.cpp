// The lookup and search dialogs: their refusals, the shadow table's
// synchronisation before and after the form, the form's limits and keys.
#include "dbgrid/kxidlg.h"

#include "platform/controls/buttons.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// Checks what the lookup and search dialogs do around their form. Search and Shadow are separate
// datasets with the same rows, standing for two views of one table. A search dialog first moves
// the shadow to the table's record, shows the form on the shadow and, if confirmed with records
// left, moves the table to the shadow's record. Record hooks that synchronisation and logs its
// direction, so it must be attached before Execute. OnForm supplies the step that plays the user,
// and messages are read back from the scripted dialogs.
class LookupDialogTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Search = Customers();
        Shadow = Customers();
        Search->First();
    }
    // The handler goes first, as its step may refer to locals of a test that has ended. Owner then
    // frees the dialogs and both datasets.
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Owner.reset();
        test::ControlsTest::TearDown();
    }
    // Every call makes a new, open dataset with its own current record, so moving one never moves
    // another.
    TClientDataSet* Customers() {
        return test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)"},
                                                {u"1", u"Adams"},
                                                {u"2", u"Baker"},
                                                {u"3", u"Clark"}});
    }
    // Runs the dialog with Step done on the form as it shows.
    void OnForm(std::function<void(TkxLookupDlg*)> Step) {
        SetModalFormHandler([Step](TCustomForm* F) {
            auto* d = dynamic_cast<TkxLookupDlg*>(F);
            // Any other modal form fails the test here. The assertion leaves only this handler,
            // not the test, and Step is not run.
            ASSERT_NE(d, nullptr);
            Step(d);
        });
    }
    // Texts come in the order they were asked and add up until the scripted dialogs are cleared.
    std::vector<String> Messages() {
        std::vector<String> out;
        for (const TDialogRequest& r : ScriptedDialogs().Asked()) out.push_back(r.Text);
        return out;
    }
    // The synchronisation calls heard: "move<-base" by dataset name.
    void Record(TkxCustomLookupDialog* D) {
        D->FOnSyncDataSets = [this](TObject*, TDataSet* Move, TDataSet* Base) {
            // Logged before the possible throw, so a failed call is still recorded. Whatever is
            // not Shadow is written as search.
            Log.push_back(String(Move == Shadow ? u"shadow" : u"search") + u"<-" +
                          (Base == Shadow ? u"shadow" : u"search"));
            if (FailSync) throw EDatabaseError(u"cannot sync");
            // The rows are matched by ID, as the two datasets share no position.
            Move->Locate(u"ID", Base->FieldByName(u"ID")->GetAsVariant(), {});
        };
    }

    std::unique_ptr<TComponent> Owner;
    TClientDataSet* Search = nullptr;
    TClientDataSet* Shadow = nullptr;
    std::vector<String> Log;
    Boolean FailSync = false;
};

TEST_F(LookupDialogTest, RefusalsWarnAndAnswerFalse) {
    const String distinctBut = u"Your SearchTable and ShadowSearchTable must reference two distinct TDataSet "
                               u"objects, but each must reference the same physical table.";
    struct Case {
        const char* Name;
        // A factory, so each dialog is made inside the loop, after the messages of the case before
        // have been cleared.
        std::function<TkxCustomLookupDialog*()> Make;
        String Text;
    } cases[] = {
        {"lookup without table", [&] { return new TkxLookupDialog(Owner.get()); }, u"You must define a lookupTable."},
        {"lookup inactive",
         [&] {
             auto* d = new TkxLookupDialog(Owner.get());
             TClientDataSet* closed = Customers();
             closed->Close();
             d->SetLookupTable(closed);
             return d;
         },
         u"Search Table is not active."},
        {"search without tables", [&] { return new TkxSearchDialog(Owner.get()); }, u"You must define a searchTable."},
        {"one object for both",
         [&] {
             auto* d = new TkxSearchDialog(Owner.get());
             d->SetSyncTable(Search);
             d->SetLookupTable(Search);
             return d;
         },
         distinctBut},
        {"inactive shadow",
         [&] {
             auto* d = new TkxSearchDialog(Owner.get());
             d->SetSyncTable(Search);
             TClientDataSet* closed = Customers();
             closed->Close();
             d->SetLookupTable(closed);
             return d;
         },
         u"Search Table is not active."},
    };
    // Shared by all the cases and never reset: it turns true if any refusal lets the form open.
    Boolean opened = false;
    OnForm([&](TkxLookupDlg* d) {
        opened = true;
        d->SetModalResult(mrOk);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScriptedDialogs().Clear();
        TkxCustomLookupDialog* d = c.Make();
        EXPECT_FALSE(d->Execute());
        // Compares the whole list, so a refusal must give exactly one message, not just the right
        // one among several.
        EXPECT_EQ(Messages(), std::vector<String>{c.Text});
        EXPECT_FALSE(opened);
    }
}

TEST_F(LookupDialogTest, SearchSynchronisesTheShadowBeforeAndTheTableAfter) {
    auto* d = new TkxSearchDialog(Owner.get());
    d->SetSyncTable(Search);
    d->SetLookupTable(Shadow);
    Record(d);
    // Only the table moves. The form can show record 2 only if the shadow was brought to it before
    // opening.
    Search->Next(); // on Baker
    Integer shownOn = 0;
    OnForm([&](TkxLookupDlg* f) {
        shownOn = f->ThisDataSet->FieldByName(u"ID")->GetAsInteger();
        // Moves the shadow to Clark, ID 3, which the confirmed dialog must pass on to the table.
        f->ThisDataSet->Last();
        f->SetModalResult(mrOk);
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(shownOn, 2);
    EXPECT_EQ(Log, (std::vector<String>{u"shadow<-search", u"search<-shadow"}));
    EXPECT_EQ(Search->FieldByName(u"ID")->GetAsInteger(), 3);
    // Cancelled: the table stays.
    Log.clear();
    // This time the shadow goes to Adams and the form is cancelled. The table has to stay on 3,
    // and the log holds only the call made before the form.
    OnForm([](TkxLookupDlg* f) {
        f->ThisDataSet->First();
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(Log, std::vector<String>{u"shadow<-search"});
    EXPECT_EQ(Search->FieldByName(u"ID")->GetAsInteger(), 3);
}

TEST_F(LookupDialogTest, AnEmptyShadowLeavesTheTableAndStillConfirms) {
    auto* d = new TkxSearchDialog(Owner.get());
    d->SetSyncTable(Search);
    d->SetLookupTable(Shadow);
    Record(d);
    // Starts the table on Clark, ID 3, so a wrong move to another record would show at the end.
    Search->Last();
    OnForm([](TkxLookupDlg* f) {
        while (!f->ThisDataSet->IsEmpty()) f->ThisDataSet->Delete();
        f->SetModalResult(mrOk);
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(Log, std::vector<String>{u"shadow<-search"});
    EXPECT_EQ(Search->FieldByName(u"ID")->GetAsInteger(), 3);
}

// The hook throws before the form opens. Execute must not pass the exception on: it reaches
// Application, and the form shows all the same.
TEST_F(LookupDialogTest, AFailedSynchronisationIsReportedAndTheDialogStillOpens) {
    auto* d = new TkxSearchDialog(Owner.get());
    d->SetSyncTable(Search);
    d->SetLookupTable(Shadow);
    Record(d);
    FailSync = true;
    // Removes any earlier message, so the one checked below must come from this run.
    Application->ClearLastException();
    Boolean opened = false;
    OnForm([&](TkxLookupDlg* f) {
        opened = true;
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(opened);
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"cannot sync");
}

TEST_F(LookupDialogTest, LimitsOnAFixedScreen) {
    // MaxHeight 209 stands for 372; 0 means the screen less 200, and a
    // MaxWidth of 0 the screen less 40.
    struct Case {
        // Limits within the screen are kept as given, and larger ones are cut to the screen. On a
        // screen of 1920 by 1080, asking for 100000 each way gives 1880 by 1080, while 0 each way
        // gives 1880 by 880.
        Integer MaxWidth, MaxHeight, WantWidth, WantHeight;
    } cases[] = {
        {0, 209, Screen->GetWidth() - 40, 372},
        {0, 0, Screen->GetWidth() - 40, Screen->GetHeight() - 200},
        {300, 360, 300, 360},
        {100000, 100000, Screen->GetWidth() - 40, Screen->GetHeight()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MaxHeight);
        auto* d = new TkxLookupDialog(Owner.get());
        d->SetLookupTable(Search);
        d->SetMaxWidth(c.MaxWidth);
        d->SetMaxHeight(c.MaxHeight);
        // No limit can be -1, so the checks fail if the init handler is never called.
        Integer width = -1, height = -1;
        d->FOnInitDialog = [&](TkxLookupDlg* f) {
            width = f->MaxWidth;
            height = f->MaxHeight;
        };
        OnForm([](TkxLookupDlg* f) { f->SetModalResult(mrCancel); });
        EXPECT_FALSE(d->Execute());
        EXPECT_EQ(width, c.WantWidth);
        EXPECT_EQ(height, c.WantHeight);
    }
}

TEST_F(LookupDialogTest, KeysCloseFromTheFormButNotFromTheOpenOrderList) {
    auto* d = new TkxLookupDialog(Owner.get());
    d->SetLookupTable(Search);
    TModalResult enterInList = mrNone, escapeInEdit = mrNone;
    Boolean refused = false, listClosed = false;
    OnForm([&](TkxLookupDlg* f) {
        f->kxKeyCombo1->SetFocus();
        f->kxKeyCombo1->SetDroppedDown(true);
        // With the list open, Enter belongs to the list: it closes the list and leaves the form
        // without a result.
        PressKey(VK_RETURN);
        enterInList = f->GetModalResult();
        // The list closed and the search edit has the focus again.
        listClosed = !f->kxKeyCombo1->IsDroppedDown() && f->kxIncrementalSearch1->Focused();
        // A dialog whose list is open refuses to close.
        f->kxKeyCombo1->SetDroppedDown(true);
        Boolean canClose = true;
        // The query is called directly, so the refusal can be seen without trying to close the
        // form. The answer comes back through canClose.
        f->OnCloseQuery(f, canClose);
        refused = !canClose;
        // The list has to be closed and the focus back in the edit before Escape, so that the key
        // cancels the form.
        f->kxKeyCombo1->SetDroppedDown(false);
        f->kxIncrementalSearch1->SetFocus();
        PressKey(VK_ESCAPE);
        escapeInEdit = f->GetModalResult();
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(enterInList, mrNone);
    EXPECT_EQ(escapeInEdit, mrCancel);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(refused);
}

TEST_F(LookupDialogTest, TheBaseHasNoPrimaryDataSet) {
    // Has no owner and lives on the stack, since the base class is only asked for the dataset it
    // cannot name.
    TkxCustomLookupDialog base(nullptr);
    EXPECT_THROW(base.GetPrimaryDataSet(), EInvalidOperation);
    auto* d = new TkxSearchDialog(Owner.get());
    d->SetSyncTable(Search);
    EXPECT_EQ(d->GetPrimaryDataSet(), Search);
    EXPECT_EQ(d->GetCaption(), u"Search");
    // Deleting the table takes it out of Owner, so it is not freed again in TearDown. The dialog
    // must notice too and drop its pointer, which the last check reads.
    delete Search;
    Search = nullptr;
    EXPECT_EQ(d->GetSyncTable(), nullptr);
}

} // namespace
} // namespace velmora
