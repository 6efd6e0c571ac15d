// The lookup dialog's form: its status line, its layout on the user's
// resize, where it centres, its first showing, double clicks on memo cells
// and the grid layout kept between runs.
#include "dbgrid/kxidlg.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/inifiles.h"
#include "platform/controls/buttons.h"
#include "platform/controls/headercontrol.h"
#include "platform/controls/label.h"
#include "platform/controls/statusbar.h"
#include "platform/data/clientdataset.h"
#include "platform/data/field.h"
#include "platform/dbengine/dbtables.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"
#include "tests/support/tempfiles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Drives the lookup dialog through its real form. A test builds a TkxLookupDialog with Dialog,
// hands OnForm a step and calls Execute; the step then runs on the form while it shows, copies
// what it sees into locals and leaves a modal result, set directly or by a key press. The
// expectations mostly follow once Execute has returned, and its answer shows which way the form
// closed. Datasets and dialogs belong to Owner and live until TearDown. The modal form handler,
// the style, the platform number and the main form outlive a single step, so each is put back
// after use.
class LookupFormTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Owner = std::make_unique<TComponent>(nullptr);
        Customers = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)", u"Note:Memo"},
                                                     {u"1", u"Adams", u"one"},
                                                     {u"2", u"Baker", u"two"},
                                                     {u"3", u"Clark", u"three"}});
        Folder = std::make_unique<test::TTempFolder>("velmora-lookupdlg");
    }
    // The order matters. The handler captures this and goes first, then Owner frees the dialogs
    // and the open engine table, and only then is the folder holding the table's file removed.
    void TearDown() override {
        SetModalFormHandler(nullptr);
        Owner.reset();
        Folder.reset();
        test::ControlsTest::TearDown();
    }
    // The dialog belongs to Owner, so tests don't delete it. Those made in a loop pile up until
    // TearDown.
    TkxLookupDialog* Dialog(TDataSet* Table) {
        auto* d = new TkxLookupDialog(Owner.get());
        d->SetLookupTable(Table);
        return d;
    }
    // Step runs on the lookup form as it shows; any other modal form (a
    // memo dialog) is cancelled and counted.
    void OnForm(std::function<void(TkxLookupDlg*)> Step) {
        // Step is captured by value because the handler outlives this call. It stays installed
        // after Execute until the next OnForm or TearDown, while the steps themselves refer to a
        // test's locals, so no modal form may open once those locals are gone.
        SetModalFormHandler([this, Step](TCustomForm* F) {
            if (auto* d = dynamic_cast<TkxLookupDlg*>(F)) {
                Step(d);
                return;
            }
            // Adds up over the whole test and is not reset by a new OnForm.
            ++OtherForms;
            F->SetModalResult(mrCancel);
        });
    }
    // The customers as the engine's table (class TTable), four records.
    TDataSet* EngineCustomers() {
        // The same path opens the database and names it for the table, which is how the table
        // finds the records just inserted.
        const String file = Utf8ToString(Folder->File("shop.db"));
        TDatabase* db = Session()->OpenDatabase(file);
        db->Execute(u"CREATE TABLE Customers (CustNo INTEGER PRIMARY KEY, Name VARCHAR(20))");
        db->Execute(u"INSERT INTO Customers VALUES (1,'Adams'), (2,'Smith'), (3,'Jones'), (4,'Smyth')");
        auto* t = new TTable(Owner.get());
        t->SetDatabaseName(file);
        t->SetTableName(u"Customers");
        t->Open();
        return t;
    }
    // Takes the midpoint of the cell's rectangle in the grid's own coordinates, which fits the
    // grid handle the click is sent to. A cell from 40 to 100 across gives 70.
    TPoint CellCentre(TkxDBGrid* Grid, Integer ACol, Integer ARow) {
        const TRect r = Grid->CellRect(ACol, ARow);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    std::unique_ptr<TComponent> Owner;
    std::unique_ptr<test::TTempFolder> Folder;
    // Freed by Owner; the pointer is only borrowed here.
    TClientDataSet* Customers = nullptr;
    Integer OtherForms = 0;
};

TEST_F(LookupFormTest, TheStatusLineShowsTheTableAndFollowsTheRecord) {
    TkxLookupDialog* d = Dialog(EngineCustomers());
    d->SetOptions(d->GetOptions() + TkxDBLookupDlgOptions{opShowStatusBar});
    // Both start as the opposite of what is expected, so the checks fail if the step never runs.
    Boolean headerShown = false, barShown = true;
    String name, before, after;
    OnForm([&](TkxLookupDlg* f) {
        headerShown = f->StatusHeaderOld->GetVisible();
        barShown = f->StatusHeader->GetVisible();
        name = f->StatusHeaderOld->GetSections()->GetItems(0)->GetText();
        before = f->StatusHeaderOld->GetSections()->GetItems(1)->GetText();
        // Only the dataset is moved. The second section must follow from that alone, without a
        // call to refresh it.
        f->ThisDataSet->Next();
        after = f->StatusHeaderOld->GetSections()->GetItems(1)->GetText();
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_TRUE(headerShown);
    EXPECT_FALSE(barShown);
    EXPECT_EQ(name, u"Customers");
    EXPECT_EQ(before, u"Rec # 1 of 4");
    EXPECT_EQ(after, u"Rec # 2 of 4");

    // Under a custom style the status bar takes the line: the name in a
    // panel as wide as its text, the position in the rest.
    TStyleManager::SetStyle(u"Velmora Slate");
    String first, second;
    Integer firstWidth = 0, secondWidth = 0, barWidth = 0, textWidth = 0;
    OnForm([&](TkxLookupDlg* f) {
        headerShown = f->StatusHeaderOld->GetVisible();
        barShown = f->StatusHeader->GetVisible();
        f->ThisDataSet->Last();
        TStatusPanels* panels = f->StatusHeader->GetPanels();
        first = panels->GetItems(0)->GetText();
        second = panels->GetItems(1)->GetText();
        firstWidth = panels->GetItems(0)->GetWidth();
        secondWidth = panels->GetItems(1)->GetWidth();
        barWidth = f->StatusHeader->GetWidth();
        // Text is measured with the canvas font, so the canvas first takes the bar's own font.
        // Otherwise the width could be that of another font and the comparison below would mean
        // nothing.
        f->StatusHeader->GetCanvas()->GetFont()->Assign(f->StatusHeader->GetFont());
        textWidth = f->StatusHeader->GetCanvas()->TextWidth(u"Customers");
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    // The style is shared by the whole program, so it is put back at once to keep it from reaching
    // later tests.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    EXPECT_FALSE(headerShown);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(first, u" Customers");
    EXPECT_EQ(second, u"Rec # 4 of 4");
    // The width comes from the bare name plus 10, though the panel's text has a leading space. A
    // name 60 pixels wide gives a panel of 70, and in a bar of 400 the position gets the other
    // 330.
    EXPECT_EQ(firstWidth, textWidth + 10);
    EXPECT_EQ(firstWidth + secondWidth, barWidth);
}

// Customers is a client dataset, not a TTable. Even with opShowStatusBar on, neither the header
// nor the status bar may appear.
TEST_F(LookupFormTest, NoStatusLineForADatasetThatIsNoTable) {
    TkxLookupDialog* d = Dialog(Customers);
    d->SetOptions(d->GetOptions() + TkxDBLookupDlgOptions{opShowStatusBar});
    Boolean shown = true;
    OnForm([&](TkxLookupDlg* f) {
        shown = f->StatusHeaderOld->GetVisible() || f->StatusHeader->GetVisible();
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_FALSE(shown);
}

TEST_F(LookupFormTest, AResizeKeepsTheGroupedControlsSideBySideAndTheHiddenButtonsWorking) {
    TkxLookupDialog* d = Dialog(Customers);
    // Replaces the whole option set instead of adding to it. opShowOKCancel is left out, which is
    // what hides the buttons.
    d->SetOptions(TkxDBLookupDlgOptions{opShowSearchBy, opGroupControls});
    Integer okTop = 0, height = 0, editWidth = 0, comboLeft = 0, comboWidth = 0, labelLeft = 0, half = 0,
            editRight = 0;
    TModalResult enter = mrNone;
    OnForm([&](TkxLookupDlg* f) {
        f->SetWidth(f->GetWidth() + 120);
        f->SetHeight(f->GetHeight() + 40);
        // Read after the form has grown, since the button's place is checked against the new
        // height.
        height = f->GetHeight();
        okTop = f->OKBtn->GetTop();
        // The grid's width less the gap is split evenly between edit and combo. With a gap of 20
        // and a grid 420 wide, each gets 200 and the combo starts 220 from the edit's left.
        half = (f->kxDBGrid1->GetWidth() - kxAdjustPixels(20, 96)) / 2;
        editWidth = f->kxIncrementalSearch1->GetWidth();
        editRight = f->kxIncrementalSearch1->GetLeft() + editWidth;
        comboLeft = f->kxKeyCombo1->GetLeft();
        comboWidth = f->kxKeyCombo1->GetWidth();
        labelLeft = f->SortByLabel->GetLeft();
        // The key goes to the focused control, so the edit needs the focus first. No modal result
        // is set in this step: Enter alone has to close the form.
        f->kxIncrementalSearch1->SetFocus();
        PressKey(VK_RETURN);
        enter = f->GetModalResult();
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(enter, mrOk);
    // Hidden buttons are placed below the form instead of being taken away. With a height of 400
    // the OK button sits at 500, out of sight, and Enter still answers mrOk.
    EXPECT_EQ(okTop, height + 100);
    EXPECT_EQ(editWidth, half);
    EXPECT_EQ(comboWidth, half);
    EXPECT_EQ(comboLeft, editRight + kxAdjustPixels(20, 96));
    EXPECT_EQ(labelLeft, comboLeft);
}

TEST_F(LookupFormTest, ANarrowGroupedSearchEditTakesTheShortLabel) {
    TkxLookupDialog* d = Dialog(Customers);
    d->SetOptions(TkxDBLookupDlgOptions{opShowOKCancel, opShowSearchBy, opGroupControls});
    String caption;
    OnForm([&](TkxLookupDlg* f) {
        // One pixel narrower than the label is the smallest difference that must switch to the
        // short caption. ResizeControls is then called by hand to make the form choose again.
        f->kxIncrementalSearch1->SetWidth(f->SearchCharacterLabel->GetWidth() - 1);
        f->ResizeControls();
        caption = f->SearchCharacterLabel->GetCaption();
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    // Compared with the text from kxInternational, not a literal, so changed wording there does
    // not break the test.
    EXPECT_EQ(caption, kxInternational->GetSearchDialog()->GetSearchCharShortLabel());
}

TEST_F(LookupFormTest, ItCentresOnTheMonitorItsDefaultMonitorNames) {
    // A second monitor left of the primary one, and the active form on it.
    SetMonitors({{Rect(0, 0, 1920, 1080), Rect(0, 0, 1920, 1040)},
                 {Rect(-1280, 0, 0, 1024), Rect(-1280, 0, 0, 1024)}});
    std::unique_ptr<TForm> main(ShowForm(Bounds(100, 100, 300, 200)));
    Application->SetMainForm(main.get());
    std::unique_ptr<TForm> other(ShowForm(Bounds(-1000, 100, 300, 200)));
    // Makes the form on the left monitor the active one while the main form stays on the primary.
    // This is what sets dmActiveForm apart from dmMainForm in the cases below.
    other->SetFocus();
    Pump();
    struct Case {
        TDefaultMonitor Monitor;
        Integer MonitorLeft;
    } cases[] = {{dmActiveForm, -1280}, {dmMainForm, 0}, {dmPrimary, 0}, {dmDesktop, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Monitor);
        TkxLookupDialog* d = Dialog(Customers);
        // The init handler runs before the form is placed, so the monitor chosen here still
        // decides where it centres.
        d->FOnInitDialog = [&](TkxLookupDlg* f) { f->SetDefaultMonitor(c.Monitor); };
        Integer left = 0, width = 0;
        OnForm([&](TkxLookupDlg* f) {
            left = f->GetLeft();
            width = f->GetWidth();
            f->SetModalResult(mrCancel);
        });
        EXPECT_FALSE(d->Execute());
        EXPECT_EQ(left, (Screen->GetWidth() - width) / 2 + c.MonitorLeft);
    }
    // main is freed at the end of this test, so Application must let go of it first.
    Application->SetMainForm(nullptr);
}

TEST_F(LookupFormTest, TheFirstShowingMakesTheWindowAnewOnNTOnly) {
    struct Case {
        Integer Platform;
        Boolean NewWindow;
    } cases[] = {{Integer(VER_PLATFORM_WIN32_NT), true}, {Integer(VER_PLATFORM_WIN32_WINDOWS), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Platform);
        // A global that the form reads when it is first shown. It is set for each case and
        // returned to NT after the loop.
        Win32Platform = c.Platform;
        std::unique_ptr<TkxLookupDlg> f(new TkxLookupDlg(Application));
        // The form is made directly, without a dialog component, so the test has to supply its
        // dataset itself.
        f->ThisDataSet = Customers;
        Integer shows = 0;
        f->OnShow = [&](TObject*) { ++shows; };
        // Forces a window to exist before the showing. Without it there would be no earlier handle
        // to compare with.
        f->HandleNeeded();
        const HWND before = f->GetHandle();
        HWND shown = nullptr;
        OnForm([&](TkxLookupDlg* d) {
            shown = d->GetHandle();
            d->SetModalResult(mrCancel);
        });
        EXPECT_EQ(f->ShowModal(), mrCancel);
        // Making the window anew must not fire OnShow a second time.
        EXPECT_EQ(shows, 1);
        EXPECT_EQ(shown != before, c.NewWindow);
        EXPECT_EQ(f->FShowingChanged, c.NewWindow);
        // Customers outlives this form and serves the next case, so the form's data source lets go
        // of it before the form is freed.
        f->DataSource1->SetDataSet(nullptr);
    }
    Win32Platform = Integer(VER_PLATFORM_WIN32_NT);
}

TEST_F(LookupFormTest, ADoubleClickOnAMemoCellOpensTheMemoAndKeepsTheDialog) {
    TkxLookupDialog* d = Dialog(Customers);
    // Cells, not rows, so that the clicked cell becomes the current one.
    d->SetGridOptions(d->GetGridOptions() - TkxDBGridOptions{dgRowSelect});
    TModalResult onMemo = mrNone, onName = mrNone, onMemoNoDialog = mrNone;
    Integer memoForms = 0;
    OnForm([&](TkxLookupDlg* f) {
        TkxDBGrid* g = f->kxDBGrid1;
        // Returns the modal result the double click left and clears it, so that each click is
        // judged alone. The clock step and the pump let whatever the click set off run before the
        // result is read.
        const auto doubleClick = [&](Integer ACol) {
            test::DoubleClick(g->GetHandle(), CellCentre(g, ACol, 1));
            Clock::Advance(1000);
            Pump();
            const TModalResult r = f->GetModalResult();
            f->SetModalResult(mrNone);
            return r;
        };
        // Columns after the indicator: ID, Name, Note.
        onMemo = doubleClick(3);
        // Kept straight after the first click. With the total still 1 at the end, it proves that
        // the later clicks opened no memo form.
        memoForms = OtherForms;
        onName = doubleClick(2);
        // With the memo dialog disabled, a memo cell acts like any other and the double click
        // confirms.
        g->SetMemoAttributes(g->GetMemoAttributes() + TkxMemoAttributes{mDisableDialog});
        onMemoNoDialog = doubleClick(3);
        // The helper cleared the last result, so the form needs one of its own to close.
        f->SetModalResult(mrOk);
    });
    EXPECT_TRUE(d->Execute());
    EXPECT_EQ(onMemo, mrNone);
    EXPECT_EQ(memoForms, 1);
    EXPECT_EQ(onName, mrOk);
    EXPECT_EQ(onMemoNoDialog, mrOk);
    EXPECT_EQ(OtherForms, 1);
}

TEST_F(LookupFormTest, TheGridLayoutIsKeptOnceAHandlerSwitchesPersistenceOn) {
    TkxLookupDialog* d = Dialog(Customers);
    // The columns come from the Selected list below, not from the dataset's fields. An entry holds
    // field name, width, title and a flag, parted by tabs.
    d->SetUseTFields(false);
    d->GetSelected()->Add(u"ID\t5\tNo\tF");
    d->GetSelected()->Add(u"Name\t20\tCustomer\tF");
    const String file = Utf8ToString(Folder->File("layout.ini"));
    Boolean wasEnabled = true, unicode = true;
    String section, delimiter;
    // Runs on both Execute calls. The first time it records the defaults and finds no stored
    // layout; the second time the load brings back what the first run saved.
    d->FOnInitDialog = [&](TkxLookupDlg* f) {
        TkxIniAttributes* ini = f->kxDBGrid1->GetIniAttributes();
        wasEnabled = ini->GetEnabled();
        unicode = ini->GetUnicodeIniFile();
        section = ini->GetSectionName();
        delimiter = ini->GetDelimiter();
        ini->SetEnabled(true);
        ini->SetFileName(file);
        f->kxDBGrid1->LoadFromIniFile();
    };
    // The user widens and retitles the name column; the closing form keeps it.
    OnForm([](TkxLookupDlg* f) {
        TStrings* selected = f->kxDBGrid1->GetSelected();
        selected->Put(1, u"Name\t30\tClient\tF");
        // Changing the list does not alter the columns by itself; this applies it to the grid.
        f->kxDBGrid1->ApplySelected();
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_FALSE(wasEnabled);
    EXPECT_FALSE(unicode);
    EXPECT_EQ(section, u"kxLookupDlgkxDBGrid1");
    EXPECT_EQ(delimiter, u";;");
    TIniFile stored(file);
    // The section joins the form's and the grid's names, and the key is the field. The rest of the
    // entry follows with tabs turned into the delimiter: 30, Client and F become 30;;Client;;F.
    EXPECT_EQ(stored.ReadString(u"kxLookupDlgkxDBGrid1", u"Name", String()), u"30;;Client;;F");

    std::vector<String> shown;
    OnForm([&](TkxLookupDlg* f) {
        TStrings* selected = f->kxDBGrid1->GetSelected();
        for (Integer i = 0; i < selected->GetCount(); ++i) shown.push_back(selected->GetStrings(i));
        f->SetModalResult(mrCancel);
    });
    EXPECT_FALSE(d->Execute());
    EXPECT_EQ(shown, (std::vector<String>{u"ID\t5\tNo\tF", u"Name\t30\tClient\tF"}));
    // The component's own list is not touched.
    EXPECT_EQ(d->GetSelected()->GetStrings(1), u"Name\t20\tCustomer\tF");
}

// Tries both sources of columns, the Selected list and the dataset's fields, each with reordering
// on and off. The search field must become Name in all four cases; only the column order differs.
TEST_F(LookupFormTest, ANewSearchOrderBringsItsFieldToTheFrontUnlessReorderingIsOff) {
    struct Case {
        Boolean UseTFields, Reorder;
        std::vector<String> Columns;
    } cases[] = {
        {false, true, {u"Name", u"ID"}},
        {false, false, {u"ID", u"Name"}},
        {true, true, {u"Name", u"ID"}},
        {true, false, {u"ID", u"Name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.UseTFields << c.Reorder);
        // A fresh dataset for each case, so an order changed in one cannot carry over into the
        // next.
        TClientDataSet* ds = test::BuildDataSet(Owner.get(), {{u"ID:Integer", u"Name:String(20)"}, {u"1", u"Adams"}});
        TkxLookupDialog* d = Dialog(ds);
        d->SetUseTFields(c.UseTFields);
        if (!c.Reorder) d->SetOptions(d->GetOptions() + TkxDBLookupDlgOptions{opDisableReorderColumns});
        d->GetSelected()->Add(u"ID\t5\tID\tF");
        d->GetSelected()->Add(u"Name\t20\tName\tF");
        std::vector<String> columns;
        String searchField;
        OnForm([&](TkxLookupDlg* f) {
            TStrings* items = f->kxKeyCombo1->GetItems();
            f->kxKeyCombo1->SetItemIndex(items->IndexOf(u"Name"));
            // Setting the item index from code does not raise the combo's change event, so the
            // form's handler is called directly.
            f->KeyComboChange();
            searchField = f->kxIncrementalSearch1->GetSearchField();
            for (Integer col = 0; col < f->kxDBGrid1->GetFieldCount(); ++col)
                columns.push_back(f->kxDBGrid1->GetColField(col)->GetFieldName());
            f->SetModalResult(mrCancel);
        });
        EXPECT_FALSE(d->Execute());
        EXPECT_EQ(searchField, u"Name");
        EXPECT_EQ(columns, c.Columns);
    }
}

} // namespace
} // namespace velmora
