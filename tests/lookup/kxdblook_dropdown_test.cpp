// The lookup combo's drop-down and close-up against a customers table:
// the list's height and place, the shared mouse hook, typed texts that are
// not in the list, and the lookup values a pick writes.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/forms.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/services.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <memory>
#include <string>

namespace velmora {
namespace {

// Fixture with a shown form, a table of four customers, and a single order that refers to customer
// 2. Tests build combos over the customers with Combo(), and the expected heights come from
// Expected(), so each test states just the rows and options it cares about.
class LookupDropDownTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 500, 300)));
        Customers = test::BuildDataSet(Form.get(), {{u"CustNo:Integer", u"Name:String(20)", u"City:String(10)",
                                                     u"Region:String(2)"},
                                                    {u"1", u"Adams", u"Oslo", u"NO"},
                                                    {u"2", u"Smith", u"Rome", u"IT"},
                                                    {u"3", u"Jones", u"Lima", u"PE"},
                                                    {u"4", u"Smyth", u"Oslo", u"NO"}});
        // The order's City and Name match customer 2, so a later pick of another customer shows
        // exactly which of the order's fields were overwritten.
        Orders = test::BuildDataSet(Form.get(), {{u"OrderNo:Integer", u"CustNo:Integer", u"City:String(10)",
                                                  u"Name:String(20)"},
                                                 {u"100", u"2", u"Rome", u"Smith"}});
        OrderSrc = new TDataSource(Form.get());
        OrderSrc->SetDataSet(Orders);
    }
    // The form goes first because the datasets, the data source and the combos were created with
    // it as owner; the base class is torn down once they are gone.
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    // Builds a combo that shows Name but looks up by LookupField: with CustNo, the value 2 appears
    // as the text Smith. The Selected entry holds field, width in characters and title, separated
    // by tabs. Bound ties the combo to the order's CustNo; otherwise its value lives in the combo
    // alone. LookupField may list several fields separated by semicolons.
    TkxDBLookupCombo* Combo(const String& LookupField, bool Bound, TRect R = Bounds(10, 10, 200, 25)) {
        auto* c = new TkxDBLookupCombo(Form.get());
        c->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        c->SetParent(Form.get());
        c->GetSelected()->Add(u"Name\t20\tName");
        c->SetLookupTable(Customers);
        c->SetLookupField(LookupField);
        if (Bound) {
            c->SetDataSource(OrderSrc);
            c->SetDataField(u"CustNo");
        }
        // Lets pending messages run, so the combo is settled before a test measures or drops it.
        Pump();
        return c;
    }
    // Works out the list's height from the grid's own row height, so no font size is built into
    // the tests. With row lines each row is one pixel taller, and the border adds 2 pixels, or 5
    // with titles in normal mode and 3 in hi-res mode. For 5 rows with titles and lines in normal
    // mode this gives (title lines + 5) * (h + 1) + 5.
    static Integer Expected(TkxDBLookupCombo* C, Boolean HiRes, Integer Rows) {
        TkxPopupGrid* g = C->GetGrid();
        const Integer r = C->GetOptions().Contains(loRowLines) ? 1 : 0;
        const Integer t = C->GetOptions().Contains(loTitles) ? 1 : 0;
        const Integer h = g->GetDefaultRowHeight();
        // In hi-res mode the title row's actual height is used, where normal mode counts title
        // lines as ordinary rows.
        if (HiRes) return t ? g->GetRowHeights(0) + (h + r) * Rows + 3 : (h + r) * Rows + 2;
        return (t * g->GetTitleLines() + Rows) * (h + r) + 2 + 3 * t;
    }
    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
    TDataSource* OrderSrc = nullptr;
};

// ---- the list's height and width

TEST_F(LookupDropDownTest, TheListIsSizedForItsRowsTitlesAndLines) {
    // One set-up of the list and the row count it must end with. Rows differs from Count when zero
    // rows are asked for or when the list shrinks to its records.
    struct Case {
        Boolean HiRes;
        TkxDBLookupListOptions Options;
        Integer Count;  // DropDownCount
        Integer Rows;   // rows the list is high enough for
    };
    const Case cases[] = {
        {false, {loFixedDropDownHeight}, 8, 8},
        {false, {loFixedDropDownHeight, loTitles}, 8, 8},
        {false, {loFixedDropDownHeight, loTitles, loRowLines}, 5, 5},
        {true, {loFixedDropDownHeight}, 8, 8},
        {true, {loFixedDropDownHeight, loTitles, loRowLines}, 6, 6},
        // 0 rows asked: one row.
        {false, {loFixedDropDownHeight}, 0, 1},
        // Four records and eight rows asked: the list shrinks to the records.
        {false, {}, 8, 4},
        {true, {loTitles}, 8, 4},
        // Fewer rows asked than records: no shrinking.
        {false, {loRowLines}, 3, 3},
    };
    // The hi-res switch belongs to the global kxInternational, so its value is kept here and put
    // back after the loop.
    const Boolean hiRes = kxInternational->GetHiResSettings()->GetEnabled();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.HiRes << " count " << c.Count << " rows " << c.Rows);
        kxInternational->GetHiResSettings()->SetEnabled(c.HiRes);
        TkxDBLookupCombo* combo = Combo(u"CustNo", false);
        combo->SetOptions(c.Options);
        combo->SetDropDownCount(c.Count);
        combo->SetDropDownWidth(400);  // wide enough for every column: no horizontal scroll bar
        combo->DropDown();
        ASSERT_TRUE(combo->IsDroppedDown());
        EXPECT_EQ(combo->FItemCount, c.Rows);
        EXPECT_EQ(combo->GetGrid()->GetHeight(), Expected(combo, c.HiRes, c.Rows));
        // A count of 0 is treated as 1, so that case does not count as shrunk. Eight rows asked
        // with four records gives 4 < 8: every record is visible and the grid has no scroll bars.
        const Boolean shrunk = c.Rows < (c.Count == 0 ? 1 : c.Count);
        EXPECT_EQ(combo->GetGrid()->GetScrollBars() == TScrollStyle::ssNone, shrunk);
        combo->CloseUp(false);
        // Each case starts from a fresh combo, so no options or sizes carry over from the one
        // before.
        delete combo;
    }
    kxInternational->GetHiResSettings()->SetEnabled(hiRes);
}

TEST_F(LookupDropDownTest, TheListsWidthFollowsItsColumnsAlignmentAndAMinimum) {
    TkxDBLookupCombo* combo = Combo(u"CustNo", false);
    combo->SetOptions({loFixedDropDownHeight});
    const TPoint origin = combo->GetClientOrigin();
    const Integer button = combo->GetButtonHost()->GetWidth();
    // A requested width of 0 makes the list measure its columns; any other is taken as pixels,
    // subject to the minimum.
    struct Case {
        TAlignment Alignment;
        Integer DropDownWidth;
        Integer Width;  // -1: the columns' width and the button
    };
    const Case cases[] = {
        {taLeftJustify, 300, 300},
        {taLeftJustify, 50, 196},  // never narrower than the combo less 4
        {taRightJustify, 300, 300},
        {taLeftJustify, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Integer(c.Alignment) << " " << c.DropDownWidth);
        combo->SetDropDownAlignment(c.Alignment);
        combo->SetDropDownWidth(c.DropDownWidth);
        combo->DropDown();
        TkxPopupGrid* g = combo->GetGrid();
        // The combo is 200 wide, so 196 is the floor for a measured width as well as for a
        // requested one.
        const Integer width = c.Width < 0 ? std::max(196, combo->GetWidthForGrid(0) + button) : c.Width;
        EXPECT_EQ(g->GetWidth(), width);
        // Right alignment puts the list's right edge one pixel past the combo's: a 300 wide list
        // under the 200 wide combo starts at origin.X + 201 - 300, that is 99 pixels to the left
        // of it.
        if (c.Alignment == taRightJustify) EXPECT_EQ(g->GetLeft() + g->GetWidth(), origin.X + 1 + combo->GetWidth());
        else EXPECT_EQ(g->GetLeft(), origin.X);
        combo->CloseUp(false);
    }
    // The columns' width: a "0" per character of the column, plus the
    // thumb, and the title when titles show.
    const Integer plain = combo->GetWidthForGrid(0);
    EXPECT_GT(plain, 20 * combo->GetGrid()->GetCanvas()->TextWidth(u"0"));
    // The column shrinks to one character while its title stays long, so turning titles on can
    // widen the result only if the title is measured too.
    combo->GetSelected()->SetStrings(0, u"Name\t1\tA much longer title than the column");
    combo->SetUseTFields(false);
    const Integer narrow = combo->GetWidthForGrid(0);
    combo->SetOptions({loTitles});
    EXPECT_GT(combo->GetWidthForGrid(0), narrow);
    // With 1 as the argument the result is that pixel plus the thumb's width, although the title
    // is far wider; columns and titles are measured for 0.
    EXPECT_EQ(combo->GetWidthForGrid(1), GetSystemMetrics(SM_CXHTHUMB) + 1);
}

// ---- placement

TEST_F(LookupDropDownTest, NearTheWorkAreasBottomTheListDropsAbove) {
    TRect work;
    kxGetWorkingRect(work);
    TkxDBLookupCombo* combo = Combo(u"CustNo", false);
    combo->SetOptions({loFixedDropDownHeight});
    combo->SetDropDownWidth(300);
    // Room below: the list hangs under the combo, overlapping its last line.
    combo->DropDown();
    // The list's position is in screen coordinates, so it is compared with the combo's client
    // origin rather than with its place on the form.
    TPoint origin = combo->GetClientOrigin();
    EXPECT_EQ(combo->GetGrid()->GetTop(), origin.Y + combo->GetHeight() - 1);
    combo->CloseUp(false);
    // Near the work area's bottom: above, its last line on the combo's first.
    Form->SetTop(work.Bottom - 80);
    // The move has to be processed before the drop, and the origin is read again afterwards
    // because the combo moved with its form.
    Pump();
    combo->DropDown();
    origin = combo->GetClientOrigin();
    const Integer height = combo->GetGrid()->GetHeight();
    // For a list 100 high the top is origin.Y - 99, which puts its last line exactly on origin.Y.
    EXPECT_EQ(combo->GetGrid()->GetTop(), origin.Y - height + 1);
    combo->CloseUp(false);
    // No room above either: below again.
    combo->SetDropDownCount(200);
    // The form fills the work area's height with the combo 120 pixels above its bottom, so 200
    // fixed rows fit neither below nor above.
    Form->SetTop(work.Top);
    Form->SetHeight(work.Height());
    combo->SetTop(work.Height() - 120);
    Pump();
    combo->DropDown();
    origin = combo->GetClientOrigin();
    // Checks the premise first: a list placed above would begin off the top of the screen. Without
    // this, the next check would not prove the fallback.
    ASSERT_LT(origin.Y - combo->GetGrid()->GetHeight() + 1, 0);
    EXPECT_EQ(combo->GetGrid()->GetTop(), origin.Y + combo->GetHeight() - 1);
    combo->CloseUp(false);
}

TEST_F(LookupDropDownTest, ANarrowComboOrOneWithoutTableNeverDrops) {
    TkxDBLookupCombo* combo = Combo(u"CustNo", false, Bounds(10, 10, 20, 25));
    // The two counters tell how far a refused drop-down gets: OnBeforeDropDown has already run,
    // while OnDropDown is not reached.
    Integer before = 0, dropped = 0;
    combo->OnBeforeDropDown = [&](TObject*) { ++before; };
    combo->OnDropDown = [&](TObject*) { ++dropped; };
    combo->GetDropDownGridOptions()->SetColor(clYellow);
    combo->DropDown();
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(combo->GetGrid()->GetColor(), clYellow);  // the options are still applied
    EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
    auto* bare = new TkxDBLookupCombo(Form.get());
    bare->SetBounds(10, 60, 200, 25);
    bare->SetParent(Form.get());
    // The answer is queued before the call, since the warning is raised inside DropDown and needs
    // its reply there.
    ScriptedDialogs().Answer(IDOK);
    bare->DropDown();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"No lookup table specified!");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtWarning);
    EXPECT_FALSE(bare->IsDroppedDown());
}

// ---- the mouse hook and the application's hints

TEST_F(LookupDropDownTest, AClickOutsideClosesTheListThroughTheHook) {
    TkxDBLookupCombo* combo = Combo(u"CustNo", false);
    auto* other = new TEdit(Form.get());
    other->SetBounds(10, 200, 100, 25);
    other->SetParent(Form.get());
    combo->SetFocus();
    // Hints must be on at the start, or finding them off while the list is open and on again
    // afterwards would mean nothing.
    ASSERT_TRUE(Application->GetShowHint());
    Integer closes = 0;
    combo->OnCloseUp = [&](TObject*, TDataSet*, TDataSet*, Boolean) { ++closes; };
    combo->DropDown();
    ASSERT_TRUE(combo->IsDroppedDown());
    EXPECT_TRUE(TkxDBCustomLookupCombo::MouseHookInstalled());
    EXPECT_FALSE(Application->GetShowHint());
    // A press on a window that never takes the activation: only the hook sees it.
    HWND foreign = CreateWindowEx(WS_EX_NOACTIVATE, u"STATIC", u"", WS_POPUP | WS_VISIBLE, 1000, 600, 100, 100,
                                  nullptr, 0, nullptr, nullptr);
    // The point lies inside the foreign window, which covers 1000 to 1100 by 600 to 700, and well
    // outside the form.
    test::MouseDown(TPoint{1050, 650});
    test::MouseUp(TPoint{1050, 650});
    Pump();
    DestroyWindow(foreign);
    EXPECT_FALSE(combo->IsDroppedDown());
    // The press and release together close the list once, not twice.
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
    EXPECT_TRUE(Application->GetShowHint());
}

TEST_F(LookupDropDownTest, DestroyingAnyComboRemovesTheSharedHook) {
    TkxDBLookupCombo* first = Combo(u"CustNo", false);
    TkxDBLookupCombo* second = Combo(u"CustNo", false, Bounds(10, 60, 200, 25));
    second->SetFocus();
    second->DropDown();
    ASSERT_TRUE(TkxDBCustomLookupCombo::MouseHookInstalled());
    // This combo never dropped down, yet destroying it takes away the hook that the other one's
    // open list installed.
    delete first;
    EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
    // The list stays open; its close-up still restores the hints.
    EXPECT_TRUE(second->IsDroppedDown());
    second->CloseUp(false);
    EXPECT_FALSE(second->IsDroppedDown());
    // The hints come back through the close-up itself and do not depend on the hook still being
    // there.
    EXPECT_TRUE(Application->GetShowHint());
    // Dropping down again installs a new hook; destroying its own combo takes it.
    second->DropDown();
    ASSERT_TRUE(TkxDBCustomLookupCombo::MouseHookInstalled());
    delete second;
    EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
}

// ---- typed texts that are not in the list

TEST_F(LookupDropDownTest, ATypedTextNotInTheListIsAcceptedOrRefusedByTheHandler) {
    for (const Boolean accept : {true, false}) {
        SCOPED_TRACE(accept);
        TkxDBLookupCombo* combo = Combo(u"CustNo", false);
        combo->SetValue(u"2");
        // The old text and value are what a refusal falls back to, so they are set to customer 2
        // before anything is typed.
        combo->OldDisplayValue = combo->GetText();
        combo->OldLookupValue = combo->GetLookupValue();
        ASSERT_EQ(combo->GetText(), u"Smith");
        String asked;
        Integer closes = 0;
        // The handler runs within CloseUp and sees the lookup table, the typed text and the
        // ProcessingNotInList flag while it is set; Accept carries its verdict back.
        combo->OnNotInList = [&](TObject*, TDataSet* Table, const String& Text, Boolean& Accept) {
            EXPECT_EQ(Table, Customers);
            EXPECT_TRUE(combo->ProcessingNotInList);
            asked = Text;
            Accept = accept;
        };
        combo->OnCloseUp = [&](TObject*, TDataSet*, TDataSet*, Boolean) { ++closes; };
        combo->DropDown();
        combo->SetText(u"Nobody");
        // These two assignments put the combo by hand into the state of a typed text without a
        // match, as SetText alone is not keyboard input.
        combo->TypedInText = u"Nobody";
        combo->InList = false;
        combo->CloseUp(true);
        EXPECT_EQ(asked, u"Nobody");
        EXPECT_FALSE(combo->IsDroppedDown());
        EXPECT_FALSE(combo->ProcessingNotInList);
        EXPECT_FALSE(TkxDBCustomLookupCombo::MouseHookInstalled());
        EXPECT_TRUE(Application->GetShowHint());
        if (accept) {
            EXPECT_EQ(combo->GetText(), u"Nobody");
            EXPECT_EQ(closes, 1);
        } else {
            // A refusal restores both the text and the value and does not fire OnCloseUp, though
            // the list, the hook and the hints are released just as on acceptance.
            EXPECT_EQ(combo->GetText(), u"Smith");
            EXPECT_EQ(combo->GetLookupValue(), u"2");
            EXPECT_EQ(closes, 0);
        }
        // The handlers hold references to this pass's locals, so the combo is destroyed before
        // those go out of scope.
        delete combo;
    }
}

// There is no OnNotInList handler here. With the clear key allowed, the unmatched text empties
// both text and value instead of bringing back Smith and 2.
TEST_F(LookupDropDownTest, AnUnboundComboWithTheClearKeyEndsEmptyOnATextNotInTheList) {
    TkxDBLookupCombo* combo = Combo(u"CustNo", false);
    combo->SetAllowClearKey(true);
    combo->SetValue(u"2");
    combo->DropDown();
    combo->SetText(u"Nobody");
    combo->InList = false;
    combo->CloseUp(true);
    EXPECT_EQ(combo->GetText(), u"");
    EXPECT_EQ(combo->GetLookupValue(), u"");
}

// ---- writing the chosen row

TEST_F(LookupDropDownTest, APickWritesTheLookupValuesIntoSameNamedFieldsOnly) {
    // CustNo goes to DataField, City and Name to the order's fields of
    // those names; Region has no field in the order and writes nothing.
    TkxDBLookupCombo* combo = Combo(u"CustNo;City;Region", true);
    // A dataset takes field values only in an edit state, so the order is opened for editing
    // before the pick writes to it.
    Orders->Edit();
    combo->DropDown();
    ASSERT_TRUE(combo->IsDroppedDown());
    // Moves the customers' current record to Smyth; the grid shares that table, so its data link's
    // active record gives the row to highlight next.
    ASSERT_TRUE(Customers->Locate(u"CustNo", 4, {}));
    // The user picks Smyth's row: the list takes it, the close-up commits.
    combo->GetGrid()->SetHiliteRow(combo->GetGrid()->GetDataLink()->GetActiveRecord());
    combo->GetGrid()->ListClick();
    combo->CloseUp(true);
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(Orders->FieldByName(u"CustNo")->GetAsString(), u"4");
    EXPECT_EQ(Orders->FieldByName(u"City")->GetAsString(), u"Oslo");
    EXPECT_EQ(Orders->FieldByName(u"Name")->GetAsString(), u"Smith");  // not a lookup field
    EXPECT_EQ(Orders->FieldByName(u"OrderNo")->GetAsString(), u"100");
    // The combo shows the picked customer's name even though the order's own Name field still says
    // Smith.
    EXPECT_EQ(combo->GetText(), u"Smyth");
    // Discarding leaves the record alone.
    combo->DropDown();
    // Moving the table to Adams while the list is open is not a pick: closing with false leaves
    // CustNo at 4.
    ASSERT_TRUE(Customers->Locate(u"CustNo", 1, {}));
    combo->CloseUp(false);
    EXPECT_EQ(Orders->FieldByName(u"CustNo")->GetAsString(), u"4");
}

} // namespace
} // namespace velmora
