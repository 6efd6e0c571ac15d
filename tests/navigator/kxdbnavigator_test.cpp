/*
 * Runs the database navigator against a real form, a 50-record client dataset and simulated time,
 * input and message answers, then checks the shared glyph list by itself. One fixture builds a
 * form with a dataset, a data source and a navigator, and paints once, because the tests work on
 * the buttons that exist after that first paint. Tests then click buttons or change the dataset
 * and read the outcome from the record number, dataset state, button state or layout. Dialog
 * buttons are tried with small dialog classes that take over the registered names for the length
 * of one test. The glyph list is shared by the whole program, so both fixtures free it before and
 * after a test to keep one test's images out of the next.
 */
#include "navigator/kxdbnavigator.h"

#include "foundation/kxdialog.h"
#include "foundation/kxintl.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/publishing.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/data/dataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/input.h"

#include <memory>
#include <vector>

namespace velmora {
// Their own namespace keeps them apart from the pack's classes of the same
// names (the real locate dialog is in the library too).
namespace standin {

// Stand-ins of the pack's dialogs, registered under their names: each
// counts its Execute calls and publishes what the navigator sets by name.
class TStandInDialog : public TkxCustomDialog {
    VELMORA_CLASS_PUBLISHED(TStandInDialog, TkxCustomDialog)
public:
    using TkxCustomDialog::TkxCustomDialog;
    // Returns at once with nothing shown, so a click on a dialog button runs through without input
    // and the test reads the count afterwards.
    Boolean Execute() override {
        ++Executed;
        return true;
    }
    // The search table wins over the data source, so one base class serves both kinds of dialog.
    // With neither set the result is null, which is the case where a button holding the dialog is
    // expected to be disabled.
    TDataSet* GetPrimaryDataSet() override {
        if (FSearchTable) return FSearchTable;
        return FDataSource ? FDataSource->GetDataSet() : nullptr;
    }
    TDataSource* GetDataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* Value) { FDataSource = Value; }
    TDataSet* GetSearchTable() const { return FSearchTable; }
    void SetSearchTable(TDataSet* Value) { FSearchTable = Value; }
    Integer Executed = 0;

private:
    // Plain references that the setters only store. Nothing here owns or frees them, and no button
    // is told when they change.
    TDataSource* FDataSource = nullptr;
    TDataSet* FSearchTable = nullptr;
};
// The base publishes nothing itself. Each class made by the macro below publishes just the one
// property that its dialog is set through.
VELMORA_PUBLISHED(TStandInDialog) {}

// Prop is used twice: joined to u"" it gives the published name, and pasted after Get and Set it
// picks the accessors. DataSource becomes u"DataSource", GetDataSource and SetDataSource, so Prop
// must match an accessor pair that the base already has.
#define VELMORA_STAND_IN(Name, Prop)                                                                              \
    class Name : public TStandInDialog {                                                                          \
        VELMORA_CLASS_PUBLISHED(Name, TStandInDialog)                                                             \
    public:                                                                                                       \
        using TStandInDialog::TStandInDialog;                                                                     \
    };                                                                                                            \
    VELMORA_PUBLISHED(Name) { r.Property(u"" #Prop, &Name::Get##Prop, &Name::Set##Prop); }
// The class names must equal the registered names, since the dialogs are looked up by name. The
// search dialog differs from the other three in taking the dataset directly through SearchTable
// instead of a data source.
VELMORA_STAND_IN(TkxFilterDialog, DataSource)
VELMORA_STAND_IN(TkxLocateDialog, DataSource)
VELMORA_STAND_IN(TkxRecordViewDialog, DataSource)
VELMORA_STAND_IN(TkxSearchDialog, SearchTable)

} // namespace standin

namespace {

class NavigatorTest : public test::VelmoraTest {
protected:
    // Source and Nav are owned by Form and need no delete. The data source is connected before the
    // form is shown, and the repaint comes last: no code here adds the default buttons, so without
    // that paint Button() would find none.
    void SetUp() override {
        test::VelmoraTest::SetUp();
        kxNavFreeGlyphList();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 600, 200);
        Data = test::BuildNumbered(Form.get(), 50);
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Data);
        Nav = new TkxDBNavigator(Form.get());
        Nav->SetName(u"Nav1");
        Nav->SetParent(Form.get());
        Nav->SetDataSource(Source);
        Form->Show();
        Nav->Repaint();
    }
    // The form goes first so that the navigator and its buttons are gone before the glyph list is
    // freed. Resetting is harmless when a test has already emptied Form.
    void TearDown() override {
        Form.reset();
        kxNavFreeGlyphList();
        test::VelmoraTest::TearDown();
    }
    // Searches in index order and returns the first match, or null if there is none. When a test
    // adds a second button of a style, it has to keep the pointer from Add, as this would find the
    // earlier one.
    TkxNavButton* Button(TkxNavButtonStyle Style, TkxDBNavigator* N = nullptr) {
        N = N ? N : Nav;
        for (Integer i = 0; i < N->GetButtons()->GetCount(); ++i)
            if (N->GetButtons()->GetItems(i)->GetStyle() == Style) return N->GetButtons()->GetItems(i);
        return nullptr;
    }
    std::vector<TkxNavButtonStyle> Styles() {
        std::vector<TkxNavButtonStyle> out;
        for (Integer i = 0; i < Nav->GetButtons()->GetCount(); ++i)
            out.push_back(Nav->GetButtons()->GetItems(i)->GetStyle());
        return out;
    }
    // Halfway across but only 5 pixels below the top edge. Button positions are relative to the
    // navigator, so its handle is used to turn the point into screen coordinates.
    TPoint Centre(TkxNavButton* B) {
        return test::ScreenPoint(Nav->GetHandle(), TPoint{B->GetLeft() + B->GetWidth() / 2, B->GetTop() + 5});
    }
    // Dereferences the search result unchecked, so the style must be present in Nav.
    Boolean Enabled(TkxNavButtonStyle Style) { return Button(Style)->GetEnabled(); }

    // Owns the components the raw pointers below refer to. Once it is reset, those pointers must
    // not be used.
    std::unique_ptr<TForm> Form;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
    TkxDBNavigator* Nav = nullptr;
};

// With the default settings the navigator fits itself to its buttons: one button high and 14 wide,
// the fourth button starting at three button widths. Valid indices are 0 to 13, so 14 throws.
TEST_F(NavigatorTest, FirstPaintMakesTheFourteenDefaultButtonsAndSizesTheNavigator) {
    EXPECT_EQ(Styles(), (std::vector<TkxNavButtonStyle>{nbsFirst, nbsPriorPage, nbsPrior, nbsNext, nbsNextPage,
                                                        nbsLast, nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel,
                                                        nbsRefresh, nbsSaveBookmark, nbsRestoreBookmark}));
    TkxNavButton* first = Nav->GetButtons()->GetItems(0);
    EXPECT_EQ(first->GetOwner(), Form.get());
    EXPECT_EQ(Nav->GetHeight(), first->GetHeight());
    EXPECT_EQ(Nav->GetWidth(), 14 * first->GetWidth());
    EXPECT_EQ(Nav->GetButtons()->GetItems(3)->GetLeft(), 3 * first->GetWidth());
    EXPECT_EQ(first->GetHint(), u"Move to first record");
    EXPECT_THROW(Nav->GetButtons()->GetItems(14), EInvalidOperation);
    // Owned by the form, so it is freed with it even though the navigator refuses to be its
    // parent. The count afterwards shows that the refusal left the button list unchanged.
    auto* foreign = new TButton(Form.get());
    EXPECT_THROW(foreign->SetParent(Nav), EInvalidOperation);
    EXPECT_EQ(Nav->GetButtons()->GetCount(), 14);
}

TEST_F(NavigatorTest, ClicksMoveAndEditTheDataSet) {
    // Expected positions when starting from record 20. The page buttons move by the default
    // distance of 10, giving 10 and 30, while refresh stays where it is.
    struct Case {
        TkxNavButtonStyle Style;
        Integer RecNo;
    } cases[] = {{nbsFirst, 1},      {nbsPrior, 19},     {nbsNext, 21}, {nbsLast, 50},
                 {nbsPriorPage, 10}, {nbsNextPage, 30}, {nbsRefresh, 20}};
    for (const Case& c : cases) {
        // Goes back to 20 for each case, so that a result doesn't depend on the click before it.
        Data->SetRecNo(20);
        Button(c.Style)->Click();
        EXPECT_EQ(Data->GetRecNo(), c.RecNo) << kxNavStyleName(c.Style).size();
    }
    Nav->SetMoveBy(-3); // the distance is the magnitude
    // With MoveBy at -3 the next-page button still moves forward, from 20 to 23.
    Data->SetRecNo(20);
    Button(nbsNextPage)->Click();
    EXPECT_EQ(Data->GetRecNo(), 23);
    Button(nbsEdit)->Click();
    EXPECT_EQ(Data->GetState(), dsEdit);
    Data->FieldByName(u"Name")->SetAsString(u"changed");
    Button(nbsPost)->Click();
    EXPECT_EQ(Data->GetState(), dsBrowse);
    EXPECT_EQ(Data->FieldByName(u"Name")->GetAsString(), u"changed");
    // Cancelling drops the unposted record, so the count is still 50.
    Button(nbsInsert)->Click();
    EXPECT_EQ(Data->GetState(), dsInsert);
    Button(nbsCancel)->Click();
    EXPECT_EQ(Data->GetRecordCount(), 50);
}

// Having noConfirmDelete in the options turns the question on; with an empty set the record goes
// at once. The count runs from 50 to 49 without a question, stays at 49 on mrCancel, and reaches
// 48 on mrOk.
TEST_F(NavigatorTest, DeleteAsksOnlyWithTheConfirmOption) {
    Nav->SetOptions({});
    Button(nbsDelete)->Click();
    EXPECT_EQ(Data->GetRecordCount(), 49);
    EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    Nav->SetOptions({noConfirmDelete});
    // The answer has to be in place before the click, because the question is asked and answered
    // inside Click.
    ScriptedDialogs().Answer(mrCancel);
    Button(nbsDelete)->Click();
    EXPECT_EQ(Data->GetRecordCount(), 49);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Delete record?");
    ScriptedDialogs().Answer(mrOk);
    Button(nbsDelete)->Click();
    EXPECT_EQ(Data->GetRecordCount(), 48);
}

// The first repeat comes 500 ms after the press and later ones 100 ms apart. From record 1,
// nothing has happened at 499 ms, record 2 is reached at 500, and three more steps lead to 5.
TEST_F(NavigatorTest, HoldingARepeatButtonRepeatsOnTheClock) {
    TkxNavButton* next = Button(nbsNext);
    test::MouseDown(Centre(next));
    EXPECT_TRUE(next->GetRepeating());
    Clock::Advance(499);
    // Advancing the clock only makes the timer due; the pending input must be processed before the
    // button acts on it.
    test::ProcessInput();
    EXPECT_EQ(Data->GetRecNo(), 1);
    Clock::Advance(1);
    test::ProcessInput();
    EXPECT_EQ(Data->GetRecNo(), 2);
    for (Integer i = 0; i < 3; ++i) {
        Clock::Advance(100);
        test::ProcessInput();
    }
    EXPECT_EQ(Data->GetRecNo(), 5);
    test::MouseUp(Centre(next)); // the release clicks once more
    EXPECT_FALSE(next->GetRepeating());
    EXPECT_EQ(Data->GetRecNo(), 6);
    // A full second passes without a move, which shows that the release really ended the timer.
    Clock::Advance(1000);
    test::ProcessInput();
    EXPECT_EQ(Data->GetRecNo(), 6);

    // Insert does not repeat.
    TkxNavButton* insert = Button(nbsInsert);
    test::MouseDown(Centre(insert));
    EXPECT_FALSE(insert->GetRepeating());
    test::MouseUp(Centre(insert));
    EXPECT_EQ(Data->GetState(), dsInsert);
    // Leaves the insert state so that the next part starts from a browsing dataset.
    Data->Cancel();

    // A click that fails stops the timer and passes the error on.
    TkxNavButton* last = Button(nbsLast);
    // Starts the timer directly instead of through a mouse press, so that the failing click can be
    // a plain call whose exception reaches EXPECT_THROW.
    last->CreateTimer();
    ASSERT_TRUE(last->GetRepeating());
    Data->BeforeScroll = [](TDataSet*) { throw EDatabaseError(u"no"); };
    EXPECT_THROW(last->Click(), EDatabaseError);
    EXPECT_FALSE(last->GetRepeating());
    // Removed again because the handler would make later scrolls throw as well.
    Data->BeforeScroll = nullptr;
}

TEST_F(NavigatorTest, ButtonsAreEnabledByTheDataSetsState) {
    using S = TkxNavButtonStyle;
    // Results come back in the order of the list passed in, so the expected vectors below are read
    // position by position against moving and editing.
    auto enabled = [&](std::initializer_list<S> Styles) {
        std::vector<bool> out;
        for (S s : Styles) out.push_back(Enabled(s));
        return out;
    };
    // The three backward styles come first and the three forward ones last. At the first record
    // this reads as three false then three true, and at the last record the other way round.
    const auto moving = {nbsFirst, nbsPrior, nbsPriorPage, nbsNext, nbsLast, nbsNextPage};
    const auto editing = {nbsInsert, nbsDelete, nbsEdit, nbsPost, nbsCancel, nbsRefresh};
    Data->First();
    EXPECT_EQ(enabled(moving), (std::vector<bool>{false, false, false, true, true, true}));
    EXPECT_EQ(enabled(editing), (std::vector<bool>{true, true, true, false, false, true}));
    Data->Last();
    EXPECT_EQ(enabled(moving), (std::vector<bool>{true, true, true, false, false, false}));
    // Editing swaps three buttons: Edit goes off while Post and Cancel come on. Insert, Delete and
    // Refresh stay available.
    Data->Edit();
    EXPECT_EQ(enabled(editing), (std::vector<bool>{true, true, false, true, true, true}));
    Data->Cancel();
    // Bookmarks: RestoreBookmark waits for a saved one, which closing drops.
    EXPECT_TRUE(Enabled(nbsSaveBookmark));
    EXPECT_FALSE(Enabled(nbsRestoreBookmark));
    Data->SetRecNo(5);
    Button(nbsSaveBookmark)->Click();
    EXPECT_TRUE(Enabled(nbsRestoreBookmark));
    Data->SetRecNo(30);
    Button(nbsRestoreBookmark)->Click();
    EXPECT_EQ(Data->GetRecNo(), 5);
    // The records are saved before closing, so that the same dataset can be opened again from the
    // stream to show that the bookmark did not survive.
    TMemoryStream packet;
    Data->SaveToStream(&packet);
    Data->Close();
    for (S s : {nbsFirst, nbsNext, nbsInsert, nbsSaveBookmark, nbsRestoreBookmark}) EXPECT_FALSE(Enabled(s));
    // Writing left the position at the end, so it must go back to the start before loading.
    packet.SetPosition(0);
    Data->LoadFromStream(&packet);
    ASSERT_TRUE(Data->GetActive());
    EXPECT_TRUE(Enabled(nbsSaveBookmark));
    EXPECT_FALSE(Enabled(nbsRestoreBookmark));
    // A read-only dataset offers no editing; a disabled navigator nothing.
    Data->SetReadOnly(true);
    // All six go off, Refresh among them.
    EXPECT_EQ(enabled(editing), (std::vector<bool>(6, false)));
    Data->SetReadOnly(false);
    Nav->SetEnabled(false);
    EXPECT_FALSE(Enabled(nbsLast));
    Nav->SetEnabled(true);
    EXPECT_TRUE(Enabled(nbsLast));
    // A handler that disables its button wins over every state.
    Button(nbsLast)->OnUpdateState = [](TkxDBNavigator*, TkxNavButton* B, TkxUpdateCause) { B->SetEnabled(false); };
    // Moving to the first record would normally enable the Last button. It also causes the state
    // update in which the handler gets its say.
    Data->First();
    EXPECT_FALSE(Enabled(nbsLast));
    // Without a data source every button is disabled, and a click says why.
    Nav->SetDataSource(nullptr);
    EXPECT_FALSE(Enabled(nbsFirst));
    EXPECT_THROW(Button(nbsFirst)->Click(), EInvalidOperation);
}

TEST_F(NavigatorTest, DialogButtonsFindOrCreateTheirDialogByClassName) {
    using namespace standin;
    // The pack's own classes of these names give way to the stand-ins.
    std::vector<TPersistentClass> real;
    // The classes are collected before any is unregistered, since they can't be found by name
    // afterwards, and the list is needed to put them back at the end. Names with no registered
    // class are skipped.
    for (const Char* name : {u"TkxFilterDialog", u"TkxLocateDialog", u"TkxRecordViewDialog", u"TkxSearchDialog"})
        if (TPersistentClass c = GetClass(name)) real.push_back(c);
    for (TPersistentClass c : real) UnRegisterClass(c);
    RegisterClasses({TkxFilterDialog::StaticClass(), TkxLocateDialog::StaticClass(),
                     TkxRecordViewDialog::StaticClass(), TkxSearchDialog::StaticClass()});
    Nav->GetButtons()->AddVelmoraDialogs();
    // A second navigator on the same data source shows which dialogs are shared between navigators
    // and which are made separately.
    auto* other = new TkxDBNavigator(Form.get());
    other->SetParent(Form.get());
    other->SetTop(100);
    other->SetDataSource(Source);
    other->GetButtons()->AddVelmoraDialogs();
    std::vector<TkxCustomDialog*> created;
    // Set on the first navigator's locate button only, so the list must end up with that one
    // dialog and not the second navigator's.
    Button(nbsLocateDialog)->OnAfterCreateDialog = [&](TkxCustomDialog* D) { created.push_back(D); };
    for (TkxNavButtonStyle s : {nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog}) {
        Button(s)->Click();
        Button(s, other)->Click();
    }
    auto* filter = dynamic_cast<TkxFilterDialog*>(Button(nbsFilterDialog)->GetDialogProp());
    ASSERT_NE(filter, nullptr);
    // One filter dialog for the dataset, owned by it; the others per navigator.
    EXPECT_EQ(filter->GetOwner(), Data);
    EXPECT_EQ(Button(nbsFilterDialog, other)->GetDialogProp(), filter);
    // Two clicks, one from each navigator, reached the same dialog. The search dialog further down
    // counts just one, as each navigator has its own.
    EXPECT_EQ(filter->Executed, 2);
    auto* locate = dynamic_cast<TkxLocateDialog*>(Button(nbsLocateDialog)->GetDialogProp());
    ASSERT_NE(locate, nullptr);
    EXPECT_EQ(locate->GetOwner(), Nav);
    EXPECT_EQ(locate->GetDataSource(), Source);
    EXPECT_NE(Button(nbsLocateDialog, other)->GetDialogProp(), locate);
    EXPECT_EQ(created, (std::vector<TkxCustomDialog*>{locate}));
    auto* search = dynamic_cast<TkxSearchDialog*>(Button(nbsSearchDialog)->GetDialogProp());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->GetSearchTable(), Data);
    EXPECT_EQ(search->Executed, 1);
    // A dialog given to a button sets its style by its class name.
    auto* mine = new TkxRecordViewDialog(Form.get());
    TkxNavButton* custom = Nav->GetButtons()->Add(nbsCustom, nullptr);
    custom->SetDialog(mine);
    EXPECT_EQ(custom->GetStyle(), nbsRecordViewDialog);
    EXPECT_FALSE(custom->GetEnabled()); // the dialog has no dataset
    mine->SetDataSource(Source);
    // Setting the data source on the dialog only stores a pointer and the button isn't notified,
    // so its state has to be recomputed by hand.
    custom->UpdateState(usOther);
    EXPECT_TRUE(custom->GetEnabled());
    // Deleted ahead of its owner, the form, to check that the button drops its reference instead
    // of keeping a dangling one.
    delete mine;
    EXPECT_EQ(custom->GetDialogProp(), nullptr);
    // Destroys the navigators, the dataset and the dialogs they own before the dialog classes are
    // unregistered and the earlier ones return.
    Form.reset();
    UnRegisterClasses({TkxFilterDialog::StaticClass(), TkxLocateDialog::StaticClass(),
                       TkxRecordViewDialog::StaticClass(), TkxSearchDialog::StaticClass()});
    for (TPersistentClass c : real) RegisterClass(c);
}

TEST_F(NavigatorTest, LayoutWrapsAndSharesTheArea) {
    Nav->GetButtons()->Clear();
    // Autosizing is off while the area is set, so that it stays 100 by 30 and isn't fitted to the
    // buttons being added.
    Nav->SetAutosizeStyle(asNone);
    Nav->SetBounds(0, 0, 100, 30);
    for (Integer i = 0; i < 7; ++i) Nav->GetButtons()->Add(nbsCustom, nullptr);
    Nav->SetAutosizeStyle(asSizeNavButtons);
    std::vector<Integer> widths;
    for (Integer i = 0; i < 7; ++i) widths.push_back(Nav->GetButtons()->GetItems(i)->GetWidth());
    // 100 divided by 7 is 14 with 2 left over, and the first two buttons take one extra pixel
    // each. The last therefore starts at 2 * 15 + 4 * 14 = 86.
    EXPECT_EQ(widths, (std::vector<Integer>{15, 15, 14, 14, 14, 14, 14}));
    EXPECT_EQ(Nav->GetButtons()->GetItems(6)->GetLeft(), 86);
    // A line break starts a second row: each row half the height, its
    // buttons sharing the width.
    Nav->GetButtons()->GetItems(4)->SetLineBreak(true);
    TkxNavButton* fifth = Nav->GetButtons()->GetItems(4);
    EXPECT_EQ(fifth->GetLeft(), 0);
    EXPECT_EQ(fifth->GetTop(), 15);
    EXPECT_EQ(fifth->GetWidth(), 34);
    EXPECT_EQ(Nav->GetButtons()->GetItems(0)->GetWidth(), 25);
    // Vertical: columns.
    Nav->SetAutosizeStyle(asNone);
    Nav->GetButtons()->GetItems(4)->SetLineBreak(false);
    for (Integer i = 0; i < 7; ++i) Nav->GetButtons()->GetItems(i)->SetBounds(0, 0, 20, 20);
    // A height of 50 holds two buttons of 20. The third would end at 60, so it starts a new column
    // at left 20, top 0.
    Nav->SetBounds(0, 0, 100, 50);
    Nav->SetLayout(nlVertical);
    EXPECT_EQ(Nav->GetButtons()->GetItems(1)->GetTop(), 20);
    EXPECT_EQ(Nav->GetButtons()->GetItems(2)->GetLeft(), 20);
    EXPECT_EQ(Nav->GetButtons()->GetItems(2)->GetTop(), 0);
}

// Naming a style that has no button yet adds one, here at index 14 behind the defaults. Buttons
// left out of the set are hidden but stay in the list, so visible index 1 is Next although its
// item index is 3.
TEST_F(NavigatorTest, VisibleButtonsAddsAtTheStylesPlace) {
    Nav->SetVisibleButtons({nbsFirst, nbsNext, nbsFilterDialog});
    EXPECT_EQ(Button(nbsFilterDialog)->GetIndex(), 14);
    EXPECT_EQ(Nav->GetButtons()->GetVisibleCount(), 3);
    EXPECT_EQ(Nav->GetButtons()->GetVisibleButton(1)->GetStyle(), nbsNext);
    EXPECT_THROW(Nav->GetButtons()->GetVisibleButton(3), EInvalidOperation);
    // The set read back lacks nbsFilterDialog, even though that button is one of the three counted
    // as visible and takes up width.
    EXPECT_EQ(Nav->GetVisibleButtons(), (TkxNavButtonStyles{nbsFirst, nbsNext}));
    EXPECT_EQ(Nav->GetWidth(), 3 * Button(nbsFirst)->GetWidth());
}

TEST_F(NavigatorTest, HintsAndNamesFollowTheNavigator) {
    // Set before the button is added, because the number is written into the hint at that point.
    // The later change to 5 finds finished text and leaves it alone.
    Nav->SetMoveBy(25);
    TkxNavButton* page = Nav->GetButtons()->Add(nbsPriorPage, nullptr);
    EXPECT_EQ(page->GetHint(), u"Move backward 25 records");
    Nav->SetMoveBy(5);
    EXPECT_EQ(page->GetHint(), u"Move backward 25 records"); // no placeholder left
    EXPECT_EQ(page->GetTop(), Button(nbsFirst)->GetHeight()); // past the first row: the navigator grew
    Button(nbsFirst)->SetName(u"Nav1First");
    Button(nbsLast)->SetName(u"Other");
    // Renaming replaces the old navigator name where a button's name begins with it, so Nav1First
    // becomes Nav2First while Other is untouched.
    Nav->SetName(u"Nav2");
    EXPECT_EQ(Button(nbsFirst)->GetName(), u"Nav2First");
    EXPECT_EQ(Button(nbsLast)->GetName(), u"Other");
}

// At design time a new button is named after the navigator and its style,
// with a number when the name is taken.
TEST_F(NavigatorTest, ButtonsAreNamedAtDesignTime) {
    Nav->GetButtons()->Clear();
    Form->SetDesigning(true);
    TkxNavButton* first = Nav->GetButtons()->Add(nbsFirst, nullptr);
    TkxNavButton* again = Nav->GetButtons()->Add(nbsFirst, nullptr);
    // A custom button gets Button as its suffix in place of a style name.
    TkxNavButton* custom = Nav->GetButtons()->Add(nbsCustom, nullptr);
    EXPECT_EQ(first->GetName(), u"Nav1First");
    EXPECT_EQ(again->GetName(), u"Nav1First1");
    EXPECT_EQ(custom->GetName(), u"Nav1Button");
    // At design time hidden buttons count too.
    again->SetVisibleProp(false);
    EXPECT_EQ(Nav->GetButtons()->GetVisibleCount(), 3);
    EXPECT_EQ(Nav->GetButtons()->GetItems(0)->GetDialog(Data), nullptr);
    Form->SetDesigning(false);
    EXPECT_EQ(Nav->GetButtons()->GetVisibleCount(), 2);
}

TEST_F(NavigatorTest, StoredButtonsStreamThroughFormFiles) {
    // The reader creates components from the class names in the stream, so the classes must be
    // registered before reading.
    RegisterClasses({TkxDBNavigator::StaticClass(), TkxNavButton::StaticClass(), TDataSource::StaticClass(),
                       TClientDataSet::StaticClass()});
    Form->SetName(u"Form1");
    // The navigator's link to its data source is restored through the component name, so the
    // source needs one.
    Source->SetName(u"Source1");
    Nav->GetButtons()->Clear();
    TkxNavButton* locate = Nav->GetButtons()->Add(nbsLocateDialog, nullptr);
    locate->SetName(u"Nav1Locate");
    locate->SetHint(u"Find it");
    TkxNavButton* next = Nav->GetButtons()->Add(nbsNext, nullptr);
    next->SetName(u"Nav1Next");
    next->SetLineBreak(true);
    next->SetIconColor(clRed);
    TkxNavButton* first = Nav->GetButtons()->Add(nbsFirst, nullptr);
    first->SetName(u"Nav1First");
    Nav->SetMoveBy(7);
    delete Data; // the form file keeps the navigator's side only
    // Form stays alive until TearDown, but this pointer would now dangle.
    Data = nullptr;
    TBytesStream s;
    WriteComponent(&s, Form.get());

    auto other = std::make_unique<TForm>(nullptr);
    s.SetPosition(0);
    ReadComponent(&s, other.get());
    auto* nav = dynamic_cast<TkxDBNavigator*>(other->FindComponent(u"Nav1"));
    ASSERT_NE(nav, nullptr);
    ASSERT_EQ(nav->GetButtons()->GetCount(), 3);
    EXPECT_EQ(nav->GetMoveBy(), 7);
    // Compared with the source found in the new form, which shows that the link was resolved there
    // and doesn't point back to the first form.
    EXPECT_EQ(nav->GetDataSource(), other->FindComponent(u"Source1"));
    TkxNavButton* b0 = nav->GetButtons()->GetItems(0);
    TkxNavButton* b1 = nav->GetButtons()->GetItems(1);
    EXPECT_EQ(b0->GetName(), u"Nav1Locate");
    EXPECT_EQ(b0->GetStyle(), nbsLocateDialog);
    EXPECT_EQ(b0->GetHint(), u"Find it");
    EXPECT_EQ(b0->GetOwner(), other.get());
    EXPECT_EQ(b1->GetStyle(), nbsNext);
    EXPECT_TRUE(b1->GetLineBreak());
    EXPECT_EQ(b1->GetIconColor(), clRed);
    EXPECT_EQ(nav->GetButtons()->GetItems(2)->GetStyle(), nbsFirst); // stored as nbsFirst all the same
    // The form that was read goes before its classes are unregistered.
    other.reset();
    UnRegisterClasses({TkxDBNavigator::StaticClass(), TkxNavButton::StaticClass(), TDataSource::StaticClass(),
                       TClientDataSet::StaticClass()});
}

// ---- the shared glyph list

class NavigatorGlyphsTest : public test::VelmoraTest {
protected:
    // No form or navigator is needed here: the tests build the shared list directly.
    void SetUp() override {
        test::VelmoraTest::SetUp();
        kxNavFreeGlyphList();
    }
    void TearDown() override {
        kxNavFreeGlyphList();
        test::VelmoraTest::TearDown();
    }
    // Frees the old list first, then sets resolution and options, since the build depends on them.
    // The next call frees the returned list, so callers must not keep it across calls or delete
    // it.
    TCustomImageList* Build(Integer PPI, TkxHiResDefaultIconSize Size, Boolean Always = true) {
        kxNavFreeGlyphList();
        Screen->SetPixelsPerInch(PPI);
        kxInternational->GetHiResSettings()->SetNavDefaultIconSize(Size);
        kxInternational->GetHiResSettings()->SetNavAlwaysUseHiResStyleGlyphs(Always);
        kxNavBuildGlyphList();
        return kxNavGlyphList();
    }
};

TEST_F(NavigatorGlyphsTest, SizesByResolutionAndIconSize) {
    // Scale is a percentage of the 18-pixel base, rounded down: 125 gives 22.5, hence 22, and 150
    // gives 27. At 192 dpi, Medium and Small lower the scale from 200 to 125 and 100. With Always
    // off, style glyphs are still used at 120 dpi but not at 96 or 110.
    struct Case {
        Integer PPI;
        TkxHiResDefaultIconSize Size;
        Boolean Always;
        Boolean StyleGlyphs;
        Integer Scale, Pixels;
    } cases[] = {
        {96, Large, true, true, 100, 18},   {96, Large, false, false, 100, 18}, {110, Large, false, false, 100, 18},
        {120, Large, false, true, 125, 22}, {144, Large, true, true, 150, 27},  {192, Large, true, true, 200, 36},
        {192, Medium, true, true, 125, 22}, {192, Small, true, true, 100, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PPI << " dpi, size " << Integer(c.Size));
        TCustomImageList* list = Build(c.PPI, c.Size, c.Always);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(kxNavStyleGlyphs(), c.StyleGlyphs);
        EXPECT_EQ(kxNavGlyphScale(), c.Scale);
        EXPECT_EQ(list->GetWidth(), c.Pixels);
        EXPECT_EQ(list->GetHeight(), c.Pixels);
        EXPECT_EQ(list->GetCount(), 36);
    }
}

// Pixels of the Next glyph (index 4) and its disabled form, drawn on white:
// the triangle's centre is coloured, the corners stay transparent.
TEST_F(NavigatorGlyphsTest, GlyphsAreDrawnRecolouredAndTransparent) {
    for (Integer ppi : {96, 192}) {
        SCOPED_TRACE(ppi);
        TCustomImageList* list = Build(ppi, Large);
        const Integer n = list->GetWidth();
        for (Integer index : {4, 5}) {
            TBitmap b(n, n);
            b.GetCanvas()->GetBrush()->SetColor(clWhite);
            // The white background is what makes transparency visible: a corner the glyph leaves
            // alone must still be white after drawing.
            b.GetCanvas()->FillRect(TRect{0, 0, n, n});
            list->Draw(b.GetCanvas(), 0, 0, index);
            // Scales the point from the 18-pixel grid: x is 8 at size 18 and 16 at size 36, with y
            // at half the height.
            const TColor centre = b.GetCanvas()->GetPixel(n * 8 / 18, n / 2);
            // Both forms are checked at the same ramp position, so only the choice of colour table
            // separates the normal glyph from the disabled one.
            const TkxColorArray& ramp = index == 4 ? TkxIntl::AllIconColor : TkxIntl::AllDisabled;
            EXPECT_EQ(centre, ramp[0x40]);
            EXPECT_EQ(b.GetCanvas()->GetPixel(0, n - 1), clWhite);
            EXPECT_EQ(b.GetCanvas()->GetPixel(n - 1, 0), clWhite);
        }
    }
    // Classic glyphs: black, and grey when disabled.
    TCustomImageList* classic = Build(96, Large, false);
    TBitmap b(18, 18);
    b.GetCanvas()->GetBrush()->SetColor(clWhite);
    b.GetCanvas()->FillRect(TRect{0, 0, 18, 18});
    classic->Draw(b.GetCanvas(), 0, 0, 4);
    EXPECT_EQ(b.GetCanvas()->GetPixel(8, 9), clBlack);
    // Drawn over the black glyph without clearing, so the grey pixel also shows that the disabled
    // form covers this point itself.
    classic->Draw(b.GetCanvas(), 0, 0, 5);
    EXPECT_EQ(b.GetCanvas()->GetPixel(8, 9), clGray);
}

} // namespace
} // namespace velmora
