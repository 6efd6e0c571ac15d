// The published grid's multi-selection: the sorted bookmark list under
// random operations, its edge cases, ranges above and below the anchor,
// vetoes, refresh after an outside delete, and the gestures that select.
#include "dbgrid/kxdbgrid.h"

#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Compares the grid's list of selected bookmarks with the record IDs expected after calls, vetoes,
// errors, an export and real input. SetUp joins a form, a source, a grid with multi-selection on
// and a dataset of twenty numbered records. Tests move the dataset with At, act on the current
// record through the grid, then read the list back as IDs with ListedIDs. Grid, helpers and event
// handlers share the one dataset cursor, so the last move decides which record a call such as
// SelectRecord works on and what CurrentID tells a handler.
class KxDBGridSelectTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Source = new TDataSource(Form.get());
        Grid = new TkxDBGrid(Form.get());
        Grid->SetControlInfoInDataset(false);
        Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgMultiSelect});
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetParent(Form.get());
        DS = test::BuildNumbered(Form.get(), 20);
        Source->SetDataSet(DS);
        Grid->SetDataSource(Source);
        Pump();
        Grid->SetFocus();
        Pump();
    }
    // The IDs of the list's entries, in list order.
    std::vector<Integer> ListedIDs() {
        std::vector<Integer> ids;
        // Reading the list moves the dataset from bookmark to bookmark. The position is put back
        // at the end, because tests check CurrentID after calling this.
        const TBookmark here = DS->GetBookmark();
        for (Integer i = 0; i < Grid->GetBookmarks()->Count(); ++i) {
            DS->GotoBookmark(Grid->GetBookmarks()->Items(i));
            ids.push_back(DS->FieldByName(u"ID")->GetAsInteger());
        }
        DS->GotoBookmark(here);
        return ids;
    }
    // The move is as important as the returned bookmark: callers rely on the record being current
    // afterwards. Locate's answer is not looked at, so the ID must exist.
    TBookmark At(Integer ID) {
        DS->Locate(u"ID", ID, {});
        return DS->GetBookmark();
    }
    Integer CurrentID() { return DS->FieldByName(u"ID")->GetAsInteger(); }
    // Leaves the last ID given as the current record.
    void SelectIDs(std::initializer_list<Integer> IDs) {
        for (Integer id : IDs) {
            At(id);
            Grid->SelectRecord();
        }
    }
    // The form is passed as owner to the components below, so the raw pointers hold only while the
    // form lives.
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TkxDBGrid* Grid = nullptr;
    TClientDataSet* DS = nullptr;
};

TEST_F(KxDBGridSelectTest, RandomOperationsKeepTheListSortedAndUnique) {
    // The fixed seed makes a failing step number repeatable.
    std::mt19937 random(59);
    // The model: a set is sorted and free of duplicates, which is what the bookmark list has to
    // match after every step.
    std::set<Integer> expected;
    Integer events = 0;
    Grid->OnMultiSelectRecord = [&](TkxDBGrid*, Boolean, Boolean&) { ++events; };
    for (int step = 0; step < 300; ++step) {
        const Integer id = Integer(random() % 20) + 1;
        At(id);
        const int op = int(random() % 3);
        const bool was = expected.count(id) > 0;
        const Integer before = events;
        if (op == 0) {
            Grid->SelectRecord();
            expected.insert(id);
            // The event reports changes, not calls: selecting a record that is already selected
            // raises nothing. Unselecting below follows the same rule.
            EXPECT_EQ(events - before, was ? 0 : 1);
        } else if (op == 1) {
            Grid->UnselectRecord();
            expected.erase(id);
            EXPECT_EQ(events - before, was ? 1 : 0);
        } else {
            EXPECT_EQ(Grid->IsSelectedRecord(), was);
            EXPECT_EQ(Grid->IsSelected(), was);
        }
        const std::vector<Integer> ids = ListedIDs();
        // An assertion rather than an expectation, because once list and model differ the later
        // steps say nothing new.
        ASSERT_EQ(std::vector<Integer>(expected.begin(), expected.end()), ids) << "step " << step;
    }
    TkxBookmarkList* list = Grid->GetBookmarks();
    // Uses the list's own comparison. Strictly less than zero rules out equal neighbours as well
    // as wrong order.
    for (Integer i = 0; i + 1 < list->Count(); ++i) EXPECT_LT(list->Compare(list->Items(i), list->Items(i + 1)), 0);
}

TEST_F(KxDBGridSelectTest, FindAnswersThePlaceOfAnItemAndListIndicesAreChecked) {
    TkxBookmarkList* list = Grid->GetBookmarks();
    Integer index = -1;
    EXPECT_FALSE(list->Find(At(5), index));
    // On a miss, index is the place where the item would go: 0 in an empty list, and 1 for record
    // 5 once record 3 is listed.
    EXPECT_EQ(index, 0);
    SelectIDs({3});
    EXPECT_FALSE(list->Find(At(5), index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(list->Find(At(3), index));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list->IndexOf(At(5)), -1);
    // The list holds one item here, so 1 is already past the end, and 3 lies beyond the last place
    // an item could be inserted.
    EXPECT_THROW(list->Items(1), EListError);
    EXPECT_THROW(list->DeleteItem(-1), EListError);
    EXPECT_THROW(list->InsertItem(3, At(2)), EListError);
    // While editing the current record counts as not selected.
    At(3);
    DS->Edit();
    EXPECT_FALSE(Grid->IsSelectedRecord());
    DS->Cancel();
    // Cancel alone brings the answer back, with no new selection: the bookmark stayed in the list
    // during the edit.
    EXPECT_TRUE(Grid->IsSelectedRecord());
    // Without an active link there is no current row to ask of.
    Source->SetDataSet(nullptr);
    EXPECT_THROW(list->CurrentRow(), EDatabaseError);
}

TEST_F(KxDBGridSelectTest, RangesAboveAndBelowTheAnchorSelectTheSameRecords) {
    struct TCase {
        const char* Name;
        Integer Clicked, Anchor;
    };
    const TCase cases[] = {{"clicked below the anchor", 12, 5}, {"clicked above the anchor", 5, 12}};
    std::vector<std::vector<Integer>> results;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->UnselectAll();
        // Record 8 lies inside the range 5 to 12 and 15 outside it, so the range has to cope with
        // a record already selected and leave the other alone.
        SelectIDs({8, 15});
        std::vector<std::string> log;
        TBookmark start, end;
        // Attached after SelectIDs, so that the log holds the events of the range call and not
        // those of the preparation.
        Grid->OnMultiSelectRecord = [&](TkxDBGrid*, Boolean Selecting, Boolean&) {
            log.push_back((Selecting ? "+" : "-") + std::to_string(CurrentID()));
        };
        Grid->OnMultiSelectRecordRange = [&](TkxDBGrid*, const TBookmark& S, const TBookmark& E) {
            start = S;
            end = E;
        };
        const TBookmark anchor = At(c.Anchor);
        // Fetched last, so the dataset stands on the clicked record when the range is selected.
        const TBookmark clicked = At(c.Clicked);
        Grid->SelectRecordRange(clicked, anchor);
        // The handler writes to a log that lives for one pass. Left attached, it would be called
        // by the next pass's SelectIDs after that log is gone.
        Grid->OnMultiSelectRecord = nullptr;
        results.push_back(ListedIDs());
        // The range event reports the anchor first.
        EXPECT_EQ(DS->CompareBookmarks(start, anchor), 0);
        EXPECT_EQ(DS->CompareBookmarks(end, clicked), 0);
        // Unselecting inside the range comes first (its removal path does
        // not move the dataset), then every record of the range in order.
        ASSERT_EQ(log.size(), 9u);
        // One removal, for record 8, and eight additions make the nine entries. Just the sign is
        // checked here, since CurrentID need not be 8 at that moment.
        EXPECT_EQ(log[0][0], '-');
        // Entry 1 is "+5" and entry 8 is "+12", in ascending order whichever end was clicked.
        for (size_t i = 1; i < log.size(); ++i) EXPECT_EQ(log[i], "+" + std::to_string(4 + i));
        EXPECT_FALSE(DS->ControlsDisabled());
    }
    const std::vector<Integer> range = {5, 6, 7, 8, 9, 10, 11, 12, 15};
    EXPECT_EQ(results[0], range);
    EXPECT_EQ(results[1], range);
}

TEST_F(KxDBGridSelectTest, VetoesKeepARecordsStateOrCancelTheWholeChange) {
    // Record 7 refuses to be selected and record 2 refuses to be unselected.
    Grid->OnMultiSelectRecord = [&](TkxDBGrid*, Boolean Selecting, Boolean& Accept) {
        if (CurrentID() == 7 && Selecting) Accept = false;
        if (CurrentID() == 2 && !Selecting) Accept = false;
    };
    // Record 7 is refused here already, so the list holds just 2 before the range. The range 5 to
    // 9 then adds four records, again without 7.
    SelectIDs({2, 7});
    Grid->SelectRecordRange(At(9), At(5));
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{2, 5, 6, 8, 9}));
    At(2);
    Grid->UnselectRecord();
    EXPECT_TRUE(Grid->IsSelectedRecord());

    Integer allEvents = 0;
    bool allow = false;
    Grid->OnMultiSelectAllRecords = [&](TkxDBGrid*, Boolean, Boolean& Accept) {
        ++allEvents;
        Accept = allow;
    };
    Integer recordEvents = 0;
    Grid->OnMultiSelectRecord = [&](TkxDBGrid*, Boolean, Boolean&) { ++recordEvents; };
    // Both calls are refused while allow is false, so the five records stay selected.
    Grid->UnselectAll();
    Grid->SelectAll();
    EXPECT_EQ(ListedIDs().size(), 5u);
    allow = true;
    At(4);
    Grid->SelectAll();
    EXPECT_EQ(ListedIDs().size(), 20u);
    // SelectAll leaves the current record where it was.
    EXPECT_EQ(CurrentID(), 4);
    Grid->UnselectAll();
    EXPECT_EQ(Grid->GetBookmarks()->Count(), 0);
    // Two refused and two accepted calls: the event is raised in either case. The event for single
    // records stays silent throughout.
    EXPECT_EQ(allEvents, 4);
    EXPECT_EQ(recordEvents, 0);
}

TEST_F(KxDBGridSelectTest, RefreshDropsTheRecordsDeletedElsewhere) {
    SelectIDs({3, 6, 9});
    EXPECT_FALSE(Grid->GetBookmarks()->Refresh());
    At(6);
    DS->Delete();
    // Refresh answers whether it dropped anything, so a second call right after it answers false.
    EXPECT_TRUE(Grid->GetBookmarks()->Refresh());
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{3, 9}));
    EXPECT_FALSE(Grid->GetBookmarks()->Refresh());
    // Delete removes the selected records themselves.
    Grid->GetBookmarks()->Delete();
    // Twenty records less 6, deleted directly, and less 3 and 9, deleted through the list.
    EXPECT_EQ(DS->GetRecordCount(), 17);
    EXPECT_EQ(Grid->GetBookmarks()->Count(), 0);
}

// An error while a range is walked reaches the caller, after the grid has
// its dataset's controls back; what was selected until then stays.
TEST_F(KxDBGridSelectTest, AnErrorDuringARangeIsRaisedOnceTheGridIsRestored) {
    for (const bool downwards : {true, false}) {
        SCOPED_TRACE(downwards ? "clicked below the anchor" : "clicked above the anchor");
        Grid->OnMultiSelectRecord = nullptr;
        Grid->UnselectAll();
        Grid->OnMultiSelectRecord = [&](TkxDBGrid*, Boolean Selecting, Boolean&) {
            if (Selecting && CurrentID() == 9) throw EDatabaseError(u"record 9 is locked");
        };
        const TBookmark anchor = At(downwards ? 5 : 12);
        const TBookmark clicked = At(downwards ? 12 : 5);
        EXPECT_THROW(Grid->SelectRecordRange(clicked, anchor), EDatabaseError);
        EXPECT_FALSE(DS->ControlsDisabled());
        // The same four records in both directions: the walk starts at the lower end, 5, and stops
        // at 9. Started from 12, it would have left 10 to 12 in the list.
        EXPECT_EQ(ListedIDs(), (std::vector<Integer>{5, 6, 7, 8}));
    }
}

// An export of the selection writes the selected records, and the grid's
// export event leaves fields out.
TEST_F(KxDBGridSelectTest, AnExportOfTheSelectionAsksTheGridsEvents) {
    SelectIDs({3, 5});
    TkxDBGrid* asked = nullptr;
    Grid->OnExportField = [&](TkxDBGrid* G, TField* Field, Boolean& Accept) {
        asked = G;
        if (Field->GetFieldName() == u"ID") Accept = false;
    };
    TkxExportOptions* options = Grid->GetExportOptions();
    options->SetOptions(options->GetOptions() + TkxExportSaveOptions{esoSaveSelectedOnly});
    options->SetEncoding(kxetUTF8);
    TBytesStream out{TBytes()};
    options->ExportToStream(&out);
    const TBytes& bytes = out.GetBytes();
    // The stream's buffer can be longer than what was written, so only GetSize bytes are taken.
    const std::string text(bytes.begin(), bytes.begin() + out.GetSize());
    EXPECT_EQ(asked, Grid);
    EXPECT_NE(text.find("n3"), std::string::npos);
    EXPECT_NE(text.find("n5"), std::string::npos);
    // Record 4 lies between the two selected ones, so its absence shows that the rows in between
    // are skipped.
    EXPECT_EQ(text.find("n4"), std::string::npos);
    EXPECT_EQ(text.find("\"ID\""), std::string::npos);
}

TEST_F(KxDBGridSelectTest, ClicksAndKeysSelect) {
    Grid->SetMultiSelectOptions({msoAutoUnselect, msoShiftSelect});
    auto clickRow = [&](Integer Row, TShiftState Shift) {
        // Column 1 is the first data column, and row 2 shows record 2 as long as the grid has not
        // scrolled.
        const TRect r = Grid->CellRect(1, Row);
        test::Click(Grid->GetHandle(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, ssLeft, Shift);
        // Moves time on so that two clicks on the same row are not taken for a double click.
        Clock::Advance(1000);
        Pump();
    };
    clickRow(2, {});
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{2}));
    clickRow(4, {});
    // A plain click drops the earlier selection, while Ctrl below adds or removes one record and
    // keeps the rest.
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{4}));
    clickRow(6, {ssCtrl});
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{4, 6}));
    clickRow(6, {ssCtrl});
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{4}));
    // Shift: the range from the last anchor to the clicked record.
    clickRow(2, {});
    clickRow(5, {ssShift});
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{2, 3, 4, 5}));
    EXPECT_EQ(CurrentID(), 5);

    // Space toggles the row in a row-select grid.
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgRowSelect});
    Pump();
    // Clears the list but leaves record 5 current, which is the one Space then toggles.
    Grid->UnselectAll();
    PressKey(VK_SPACE);
    EXPECT_EQ(ListedIDs(), (std::vector<Integer>{5}));
    PressKey(VK_SPACE);
    EXPECT_TRUE(ListedIDs().empty());
}

} // namespace
} // namespace velmora
