/*
 * Checks a list box whose rows each carry a check state, an enabled flag and a header flag. The
 * fixture fills a list with four rows and logs both of its events as text, so tests can compare
 * which events ran, for which row and in what order. Keys and clicks test what a user can toggle,
 * while direct calls test what a program can set. Further tests make sure that the row data
 * follows its row through edits, sorting and changes of window.
 */
#include "platform/controls/checklistbox.h"

#include "platform/classes/typinfo.h"
#include "platform/rtl/clock.h"
#include "platform/windows/focus.h"
#include "platform/windows/paint.h"
#include "tests/platform/controls/looks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::LooksTest;

class CheckListBoxTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // The form is a plain pointer that TearDown deletes. It owns the list, so the list goes
        // with it and must not be deleted separately.
        FForm = ShowForm(Bounds(100, 100, 400, 300));
        FList = new TCheckListBox(FForm);
        FList->SetParent(FForm);
        FList->SetBounds(10, 10, 180, 120);
        for (auto s : {u"Name", u"City", u"Phone", u"Email"})
            FList->GetItems()->Add(s);
        // Both handlers write to the same log, with the selected row as the number, so "check:1"
        // means that row 1 was toggled.
        FList->OnClickCheck = [this](TObject*) {
            FLog.push_back("check:" + std::to_string(FList->GetItemIndex()));
        };
        FList->OnClick = [this](TObject*) {
            FLog.push_back("click:" + std::to_string(FList->GetItemIndex()));
        };
    }
    void TearDown() override {
        delete FForm;
        LooksTest::TearDown();
    }

    // Copies the states of all rows in order, so that a whole list can be compared at once.
    std::vector<TCheckBoxState> States() {
        std::vector<TCheckBoxState> s;
        for (Integer i = 0; i < FList->GetCount(); ++i)
            s.push_back(FList->GetState(i));
        return s;
    }

    // Gives the middle of a row's height at a chosen x in client coordinates. In these tests x = 6
    // hits the check box when reading left to right, and x = 120 hits the text.
    TPoint RowPoint(Integer Row, Integer X) {
        const TRect r = FList->ItemRect(Row);
        return {X, r.Top + r.Height() / 2};
    }

    TForm* FForm = nullptr;
    TCheckListBox* FList = nullptr;
    std::vector<std::string> FLog;
};

using TStates = std::vector<TCheckBoxState>;
using TLog = std::vector<std::string>;

TEST_F(CheckListBoxTest, SpaceTogglesTheFocusedRow) {
    FList->SetFocus();
    // Selecting by program logs no click; the full log compared below holds only check entries.
    FList->SetItemIndex(1);
    PressKey(VK_SPACE);
    EXPECT_TRUE(FList->GetChecked(1));
    PressKey(VK_SPACE);
    EXPECT_FALSE(FList->GetChecked(1));
    // with AllowGrayed the cycle passes the grayed state
    FList->SetAllowGrayed(true);
    TStates seen;
    for (int i = 0; i < 3; ++i) {
        PressKey(VK_SPACE);
        seen.push_back(FList->GetState(1));
    }
    EXPECT_EQ(seen, (TStates{cbGrayed, cbChecked, cbUnchecked}));
    // Five presses make five entries: two from the plain toggle and three from the cycle with the
    // grayed state.
    EXPECT_EQ(FLog, (TLog{"check:1", "check:1", "check:1", "check:1", "check:1"}));
    // the space selects no row beginning with a blank
    EXPECT_EQ(FList->GetItemIndex(), 1);
}

TEST_F(CheckListBoxTest, AClickOnTheBoxTogglesAndOnTheTextSelectsOnly) {
    Click(FList, RowPoint(2, 120));
    EXPECT_EQ(FList->GetItemIndex(), 2);
    EXPECT_FALSE(FList->GetChecked(2));
    EXPECT_EQ(FLog, (TLog{"click:2"}));
    FLog.clear();
    Clock::Advance(1000); // not a double click
    Click(FList, RowPoint(3, 6));
    EXPECT_EQ(FList->GetItemIndex(), 3);
    EXPECT_TRUE(FList->GetChecked(3));
    // The order counts: the row is selected first, so OnClickCheck already sees the new ItemIndex.
    EXPECT_EQ(FLog, (TLog{"click:3", "check:3"}));
}

TEST_F(CheckListBoxTest, RightToLeftTheBoxIsOnTheRight) {
    SetMiddleEastLocale(true);
    FList->SetBiDiMode(bdRightToLeft);
    // Six pixels in from the right edge mirrors the x = 6 used for the box when reading left to
    // right. The click at 6 now lands on the side of the text.
    const Integer right = FList->GetClientWidth() - 6;
    Click(FList, RowPoint(1, 6));
    EXPECT_FALSE(FList->GetChecked(1));
    Clock::Advance(1000);
    Click(FList, RowPoint(1, right));
    EXPECT_TRUE(FList->GetChecked(1));
}

TEST_F(CheckListBoxTest, DisabledAndHeaderRowsDoNotToggle) {
    FList->SetItemEnabled(0, false);
    FList->SetHeader(2, true);
    FList->SetFocus();
    // Row 0 is disabled and row 2 is a header; each is tried with both the space key and a click
    // on the box.
    for (Integer row : {0, 2}) {
        FList->SetItemIndex(row);
        PressKey(VK_SPACE);
        Clock::Advance(1000);
        Click(FList, RowPoint(row, 6));
    }
    EXPECT_EQ(States(), (TStates{cbUnchecked, cbUnchecked, cbUnchecked, cbUnchecked}));
    // The clicks may still log a selection, so only entries that begin with "check" are ruled out.
    EXPECT_TRUE(std::none_of(FLog.begin(), FLog.end(),
                             [](const std::string& s) { return s.rfind("check", 0) == 0; }));
    // a program still sets them
    FList->SetChecked(0, true);
    EXPECT_TRUE(FList->GetChecked(0));
    FList->CheckAll(cbChecked, true, false);
    // Row 0 was already checked by the call above. CheckAll adds rows 1 and 3 and leaves the
    // header row unchecked.
    EXPECT_EQ(States(), (TStates{cbChecked, cbChecked, cbUnchecked, cbChecked}));
}

TEST_F(CheckListBoxTest, StatesMoveWithTheirRowsAndOutliveTheWindow) {
    TStrings* items = FList->GetItems();
    // Only the address of this object matters: it shows whether a row's object travels with its
    // state.
    TObject marker;
    FList->SetChecked(0, true);   // Name
    FList->SetState(2, cbGrayed); // Phone
    items->PutObject(2, &marker);
    FList->SetItemEnabled(3, false); // Email
    items->Exchange(0, 1);           // City Name Phone Email
    EXPECT_EQ(States(), (TStates{cbUnchecked, cbChecked, cbGrayed, cbUnchecked}));
    // Takes Phone from index 2 to the front and pushes the two rows before it down by one.
    items->Move(2, 0); // Phone City Name Email
    EXPECT_EQ(items->Get(0), u"Phone");
    EXPECT_EQ(FList->GetState(0), cbGrayed);
    EXPECT_EQ(items->GetObject(0), &marker);
    items->Put(2, u"Full name"); // the row keeps its state
    EXPECT_TRUE(FList->GetChecked(2));
    // Phone is selected at row 0, so that the sort has to carry the selection to another index.
    FList->SetItemIndex(0);
    // The sorted order is City, Email, Full name, Phone. The checks below look for Email's
    // disabled flag at 1, the check mark at 2, and the grayed state with its object at 3.
    FList->SetSorted(true); // a new window, the rows sorted
    EXPECT_EQ(FList->GetItemIndex(), 3) << "the selection stays on Phone";
    EXPECT_EQ(items->Get(0), u"City");
    EXPECT_EQ(items->Get(1), u"Email");
    EXPECT_FALSE(FList->GetItemEnabled(1));
    EXPECT_TRUE(FList->GetChecked(2));
    EXPECT_EQ(FList->GetState(3), cbGrayed);
    EXPECT_EQ(items->GetObject(3), &marker);
    items->Delete(0);
    // With City gone, the other three rows move up by one and bring their states along.
    EXPECT_EQ(States(), (TStates{cbUnchecked, cbChecked, cbGrayed}));
    // a new row starts unchecked and enabled
    items->AddObject(u"Zip", nullptr);
    EXPECT_EQ(FList->GetState(3), cbUnchecked);
    EXPECT_TRUE(FList->GetItemEnabled(3));
    items->Clear();
    EXPECT_EQ(FList->GetCount(), 0);
}

TEST_F(CheckListBoxTest, BadIndexesRaise) {
    // With four rows the valid indexes are 0 to 3, so 4 is the first one past the end. Negative
    // indexes raise as well, for reading and for writing.
    EXPECT_THROW(FList->GetChecked(4), EListError);
    EXPECT_THROW(FList->SetChecked(-1, true), EListError);
    EXPECT_THROW(FList->SetState(9, cbGrayed), EListError);
    EXPECT_THROW(FList->GetItemEnabled(-2), EListError);
    EXPECT_THROW(FList->SetHeader(4, true), EListError);
}

TEST_F(CheckListBoxTest, WorksWithoutAWindow) {
    // There is neither an owner nor a parent here, so the rows and states have to be kept without
    // a window until SetParent below gives the list one.
    auto list = std::make_unique<TCheckListBox>(nullptr);
    list->GetItems()->Add(u"One");
    list->GetItems()->Add(u"Two");
    list->SetChecked(1, true);
    EXPECT_TRUE(list->GetChecked(1));
    list->SetParent(FForm);
    EXPECT_TRUE(list->GetChecked(1));
    EXPECT_FALSE(list->GetChecked(0));
    // Takes the list off the form before the unique_ptr deletes it, so the form no longer holds it
    // as a child.
    list->SetParent(nullptr);
}

TEST_F(CheckListBoxTest, RowsAreAtLeastAsHighAsTheBox) {
    // At this size the text alone would make a row lower than the box, so the box sets the
    // minimum. At size 20 the text decides.
    FList->GetFont()->SetSize(6);
    EXPECT_GE(FList->ItemRect(0).Height(), 15);
    FList->GetFont()->SetSize(20);
    EXPECT_GT(FList->ItemRect(0).Height(), 20);
    // an owner-drawn style keeps its own height, and OnDrawItem draws the text part
    FList->SetStyle(lbOwnerDrawFixed);
    FList->SetItemHeight(24);
    std::vector<TRect> rects;
    FList->OnDrawItem = [&](TWinControl*, Integer, const TRect& R, TOwnerDrawState) { rects.push_back(R); };
    InvalidateRect(FList->GetHandle(), nullptr, TRUE);
    // UpdateWindow paints at once instead of waiting for the message loop, so the rectangles are
    // there to be checked straight away.
    UpdateWindow(FList->GetHandle());
    // Four rows of 24 pixels take 96 of the list's 120, so all of them are visible and drawn. The
    // test stops here on a mismatch, as the next lines index into the vector.
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].Height(), 24);
    EXPECT_GT(rects[0].Left, 13); // right of the box
}

TEST_F(CheckListBoxTest, Published) {
    // Sets the property by name through its type information, with 1 standing for true, and the
    // getter must then show the change.
    SetOrdProp(FList, u"AllowGrayed", 1);
    EXPECT_TRUE(FList->GetAllowGrayed());
    EXPECT_NE(GetPropInfo(FList, u"OnClickCheck"), nullptr);
    EXPECT_NE(GetPropInfo(FList, u"ItemHeight"), nullptr);
    EXPECT_NE(GetPropInfo(FList, u"Items"), nullptr);
    EXPECT_TRUE(FList->InheritsFrom(TCustomListBox::StaticClass()));
}

TEST_F(CheckListBoxTest, PaintsInEveryLook) {
    FList->SetChecked(0, true);
    FList->SetState(1, cbGrayed);
    FList->SetItemEnabled(3, false);
    FList->SetItemIndex(0);
    // A second list shows a header row and a checked row beside the first one, which covers the
    // checked, grayed, disabled and selected rows.
    auto* headed = new TCheckListBox(FForm);
    headed->SetParent(FForm);
    headed->SetBounds(200, 10, 180, 120);
    for (auto s : {u"Columns", u"Total", u"Count"})
        headed->GetItems()->Add(s);
    headed->SetHeader(0, true);
    headed->SetChecked(2, true);
    FList->SetFocus();
    Pump();
    for (std::size_t colours : SnapshotInEveryLook(FForm, "checklistboxes"))
        EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
