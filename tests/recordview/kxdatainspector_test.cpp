// The inspector grid: rows for the visible and expanded items, columns for
// the records of the link's buffer, the layout from the caption width and
// the fields, and the horizontal bar over the records.
#include "recordview/kxdatainspector.h"

#include "foundation/kxpaintoptions.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/screen.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"
#include "platform/rtl/clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmora {
namespace {

// Checks the inspector's grid without looking at its pixels: which items get rows, how records map
// to columns, and how sizes, the horizontal bar and hints behave. Tests add items, then call
// ApplySettings or Bind so that the grid is laid out from them, and read the result through Rows,
// the size getters or window messages. Pump runs between an action and its check, since repaints
// and scrolling arrive as messages. The hint fixture further down builds on this one and adds two
// prepared rows and a simulated pointer.
class DataInspectorTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 420, 320)));
        Source = new TDataSource(Form.get());
        Inspector = new TkxDataInspector(Form.get());
        Inspector->SetBounds(10, 10, 360, 260);
        Inspector->SetParent(Form.get());
        Pump();
    }
    void TearDown() override {
        Form.reset();
        ControlsTest::TearDown();
    }
    // Each value ends in its row number, Name3 and City3 belonging to ID 3, and the cursor is left
    // on the first row.
    TClientDataSet* People(Integer Count = 5) {
        TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"}});
        for (Integer i = 1; i <= Count; ++i)
            test::AppendRows(ds, {{IntToStr(i), u"Name" + IntToStr(i), u"City" + IntToStr(i)}});
        ds->First();
        return ds;
    }
    // The inspector is attached to a source that already has its data set, so any items a test
    // wants to supply itself must be added before this call.
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Inspector->SetDataSource(Source);
        Pump();
    }
    // Takes the collection as a parameter, so the same helper adds top-level items and children of
    // another item.
    TkxInspectorItem* Add(TkxInspectorCollection* C, const String& Caption) {
        TkxInspectorItem* item = C->Add();
        item->SetCaption(Caption);
        return item;
    }
    // The captions of the rows, in order.
    std::string Rows() {
        // Joins the captions with single spaces. A row that has no item, such as the indicator
        // row, shows as "-", so an enabled indicator row over A and B gives "- A B".
        std::string out;
        for (Integer r = 0; r < Inspector->GetRowCount(); ++r) {
            TkxInspectorItem* item = Inspector->GetItemByRow(r);
            if (!out.empty()) out += " ";
            out += item ? StringToUtf8(item->GetCaption()) : "-";
        }
        return out;
    }
    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    // The form owns the inspector, so this pointer is not valid after Form is reset.
    TkxDataInspector* Inspector = nullptr;
};

TEST_F(DataInspectorTest, TheInspectorStartsWithItsConstructionValues) {
    EXPECT_EQ(Inspector->GetDataColumns(), 1);
    EXPECT_EQ(Inspector->GetCaptionWidth(), 100);
    EXPECT_EQ(Inspector->GetCaptionIndent(), 12);
    EXPECT_EQ(Inspector->GetCaptionColor(), clBtnFace);
    EXPECT_EQ(Inspector->GetColor(), clBtnFace);
    // Compared as a whole set, so an option added to the defaults fails here just as a missing one
    // does.
    EXPECT_EQ(Inspector->GetOptions(), (TkxDataInspectorOptions{ovColumnResize, ovRowResize, ovEnterToTab,
                                                                ovHighlightActiveRow, ovCenterCaptionVert}));
    EXPECT_EQ(Inspector->GetLineStyleCaption(), ovDark3DLine);
    EXPECT_EQ(Inspector->GetScrollBars(), ssVertical);
    // One caption column plus one data column. The caption column does not count as a fixed
    // column.
    EXPECT_EQ(Inspector->GetColCount(), 2);
    EXPECT_EQ(Inspector->GetFixedCols(), 0);
    EXPECT_FALSE(Inspector->GetIndicatorRow()->GetEnabled());
    EXPECT_EQ(Inspector->Patch.size(), 2u);
    EXPECT_EQ(Inspector->GetPaintOptions()->Column1Color, clBtnFace);
}

TEST_F(DataInspectorTest, RowsListVisibleItemsAndDescendOnlyIntoExpandedOnes) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
    TkxInspectorItem* a1 = Add(a->GetItems(), u"A1");
    Add(a1->GetItems(), u"A1a");
    Add(a->GetItems(), u"A2");
    TkxInspectorItem* b = Add(Inspector->GetItems(), u"B");
    Add(Inspector->GetItems(), u"C");
    Inspector->ApplySettings();
    // The steps build on each other: every Change acts on the state the previous one left, so
    // their order matters.
    const struct {
        const char* Name;
        std::function<void()> Change;
        const char* Rows;
    } cases[] = {
        {"all collapsed", [] {}, "A B C"},
        {"A expanded", [&] { a->SetExpanded(true); }, "A A1 A2 B C"},
        {"A1 expanded too", [&] { a1->SetExpanded(true); }, "A A1 A1a A2 B C"},
        {"B hidden", [&] { b->SetVisible(false); }, "A A1 A1a A2 C"},
        {"A collapsed keeps A1 expanded", [&] { a->SetExpanded(false); }, "A C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Change();
        // Rows is read straight after the change, without another ApplySettings, so expanding or
        // hiding an item must update the rows by itself.
        EXPECT_EQ(Rows(), c.Rows);
        EXPECT_EQ(Inspector->GetActiveRows(), Inspector->GetRowCount());
    }
    EXPECT_EQ(Inspector->GetRowByItem(a1), -1); // under a collapsed parent
    EXPECT_EQ(Inspector->GetRowByItem(b), -1);  // invisible
    // C is item 2 of the collection but sits in row 1, because A is collapsed to a single row and
    // B is hidden.
    EXPECT_EQ(Inspector->GetRowByItem(Inspector->GetItems()->GetItems(2)), 1);
}

TEST_F(DataInspectorTest, ActivatingAHiddenChildExpandsItsParents) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
    TkxInspectorItem* a1 = Add(a->GetItems(), u"A1");
    TkxInspectorItem* a1a = Add(a1->GetItems(), u"A1a");
    Add(Inspector->GetItems(), u"B");
    Inspector->ApplySettings();
    // Both ancestors are collapsed, so the item has no row yet. Activating it must open A and A1
    // first, which puts A in row 0, A1 in row 1 and A1a in row 2.
    Inspector->SetActiveItem(a1a);
    EXPECT_TRUE(a->GetExpanded());
    EXPECT_TRUE(a1->GetExpanded());
    EXPECT_EQ(Inspector->GetActiveItem(), a1a);
    EXPECT_EQ(Inspector->GetRow(), 2);
    // The item's level rectangle is its caption cell, column 0 of its row.
    EXPECT_EQ(Inspector->LevelRect(a1a), Inspector->CellRect(0, 2));
}

TEST_F(DataInspectorTest, TheIndicatorRowShiftsTheItemRowsByOne) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
    Add(Inspector->GetItems(), u"B");
    Inspector->GetIndicatorRow()->SetEnabled(true);
    // DataRow turns an item position into a grid row: with the indicator row in row 0, the first
    // item is in row 1.
    EXPECT_EQ(Inspector->DataRow(0), 1);
    EXPECT_EQ(Inspector->GetRowByItem(a), 1);
    EXPECT_EQ(Rows(), "- A B");
    EXPECT_EQ(Inspector->GetFixedRows(), 1);
    Inspector->GetIndicatorRow()->SetHeight(30);
    EXPECT_EQ(Inspector->GetRowHeights(0), 30);
}

TEST_F(DataInspectorTest, LookupsFindItemsIgnoringCaseIncludingCollapsedOnes) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"Address");
    TkxInspectorItem* city = Add(a->GetItems(), u"City");
    // The field name, caption and tag are each looked up below in a different case from the one
    // stored.
    city->SetDataField(u"CITY");
    city->SetTagString(u"loc");
    // Address is collapsed and City has no row, yet the lookup finds it, so it searches the items
    // and not the rows.
    EXPECT_EQ(Inspector->GetItemByCaption(u"city"), city);
    EXPECT_EQ(Inspector->GetItemByFieldName(u"City"), city);
    EXPECT_EQ(Inspector->GetItemByTagString(u"LOC"), city);
    EXPECT_EQ(Inspector->GetItemByCaption(u"none"), nullptr);
    std::vector<String> seen;
    // With true, the child under the collapsed Address is passed over and only Address is visited.
    Inspector->IterateItems([&](TkxInspectorItem* I, Pointer, Boolean&) { seen.push_back(I->GetCaption()); }, true,
                            nullptr);
    EXPECT_EQ(seen, (std::vector<String>{u"Address"}));
    seen.clear();
    Inspector->IterateItems(
        [&](TkxInspectorItem* I, Pointer, Boolean& Continue) {
            seen.push_back(I->GetCaption());
            // Clearing Continue ends the walk after the current item, so the callback runs once
            // and City is not reached.
            Continue = false;
        },
        false, nullptr);
    EXPECT_EQ(seen, (std::vector<String>{u"Address"}));
}

TEST_F(DataInspectorTest, AnInspectorWithoutItemsBuildsOnePerField) {
    TClientDataSet* ds = People();
    // Set before Bind, because the items are built from the fields while binding and take over the
    // label and the read-only flag.
    ds->FieldByName(u"City")->SetReadOnly(true);
    ds->FieldByName(u"Name")->SetDisplayLabel(u"Full name");
    Bind(ds);
    EXPECT_EQ(Rows(), "ID Full name City");
    // The display label becomes the caption only; the item stays bound by the field's real name.
    EXPECT_EQ(Inspector->GetItems()->GetItems(1)->GetDataField(), u"Name");
    EXPECT_TRUE(Inspector->GetItems()->GetItems(2)->GetReadOnly());
}

TEST_F(DataInspectorTest, ASingleItemAddedBeforeActivationSuppressesTheFieldItems) {
    // One item of its own is enough: the inspector keeps it and builds none for the three fields.
    Add(Inspector->GetItems(), u"Only")->SetDataField(u"Name");
    Bind(People());
    EXPECT_EQ(Rows(), "Only");
}

TEST_F(DataInspectorTest, DataColumnsShowRecordsAndTheRemainderGoesToTheCaptionColumn) {
    TClientDataSet* ds = People();
    Inspector->SetDataColumns(3);
    Bind(ds);
    const Integer client = Inspector->GetClientWidth();
    // What is left for the records after the 100 pixel caption column, less the width of a scroll
    // bar thumb when the grid could show more rows than it has.
    const Integer available = client - 100 - (Inspector->GetVisibleRowCount() > Inspector->GetRowCount()
                                                  ? GetSystemMetrics(SM_CXHTHUMB)
                                                  : 0);
    EXPECT_EQ(Inspector->GetColCount(), 4);
    EXPECT_EQ(Inspector->GetColWidths(1), available / 3);
    // The division's remainder goes to the captions. With a client width of 327 and no thumb
    // allowance, 227 is available, each record column gets 75, and the caption column gets 327 -
    // 225 = 102.
    EXPECT_EQ(Inspector->GetColWidths(0), client - 3 * (available / 3));
    EXPECT_EQ(Inspector->GetRecordDataLink()->GetBufferCount(), 3);
    // the current column follows the dataset's record in the buffer
    EXPECT_EQ(Inspector->GetCol(), Inspector->GetRecordDataLink()->GetActiveRecord() + 1);
    ds->Next();
    Pump();
    EXPECT_EQ(Inspector->GetCol(), Inspector->GetRecordDataLink()->GetActiveRecord() + 1);
    ds->Last();
    Pump();
    EXPECT_EQ(Inspector->GetCol(), Inspector->GetRecordDataLink()->GetActiveRecord() + 1);
    // Five records do not fit in three columns, so the buffer has scrolled and the last record
    // stands in the last column.
    EXPECT_EQ(Inspector->GetCol(), 3);
}

TEST_F(DataInspectorTest, CaptionWidthIsKeptInDesignUnits) {
    Screen->SetPixelsPerInch(144);
    // A new inspector is needed because the fixture's own was created at 96 dots per inch.
    auto* inspector = new TkxDataInspector(Form.get());
    inspector->SetBounds(0, 0, 360, 200);
    inspector->SetParent(Form.get());
    inspector->ApplySettings();
    EXPECT_EQ(inspector->GetCaptionWidth(), 100);
    // The property stays at 100 while the column is 100 * 144 / 96 = 150 pixels wide.
    EXPECT_EQ(inspector->GetColWidths(0), 150);
    // Back at 96 a design unit is one pixel, so the limits below can be compared directly with the
    // client width.
    Screen->SetPixelsPerInch(96);
    inspector->SetCaptionWidth(5); // clamped to at least 10
    EXPECT_EQ(inspector->GetCaptionWidth(), 10);
    inspector->SetCaptionWidth(100000); // at most the client width less 20
    EXPECT_EQ(inspector->GetCaptionWidth(), inspector->GetClientWidth() - 20);
}

TEST_F(DataInspectorTest, CellHeightsSizeTheRows) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
    Add(Inspector->GetItems(), u"B");
    Inspector->ApplySettings();
    // B has no height of its own, so its row gives the default height to compare with.
    const Integer standard = Inspector->GetRowHeights(1);
    a->SetCellHeight(40);
    EXPECT_EQ(Inspector->GetRowHeights(0), 40);
    // Zero means no height of its own, so the row returns to the default and does not vanish.
    a->SetCellHeight(0);
    EXPECT_EQ(Inspector->GetRowHeights(0), standard);
    Inspector->SetDefaultRowHeight(33);
    // B has not set a height, so it follows the new default.
    EXPECT_EQ(Inspector->GetRowHeights(1), 33);
}

TEST_F(DataInspectorTest, TheHorizontalBarFollowsTheRecords) {
    TClientDataSet* ds = People(20);
    Inspector->SetScrollBars(ssBoth);
    Inspector->SetDataColumns(2);
    Bind(ds);
    Inspector->SetFocus();
    Pump();
    TScrollInfo si;
    // GetScrollInfo fills only the members the mask asks for, so this must be set before the call.
    si.fMask = SIF_ALL;
    GetScrollInfo(Inspector->GetHandle(), SB_HORZ, si);
    EXPECT_EQ(si.nMin, 1);
    // The range is in record numbers from 1. Windows limits the position to nMax - nPage + 1, so
    // with a page of 2 a maximum of 21 lets the bar reach 20, the last record.
    EXPECT_EQ(si.nMax, 20 + 2 - 1);
    EXPECT_EQ(si.nPos, ds->GetRecNo());
    SendMessage(Inspector->GetHandle(), WM_HSCROLL, SB_BOTTOM, 0);
    Pump();
    EXPECT_TRUE(ds->GetEof());
    GetScrollInfo(Inspector->GetHandle(), SB_HORZ, si);
    EXPECT_EQ(si.nPos, 20);
    SendMessage(Inspector->GetHandle(), WM_HSCROLL, SB_TOP, 0);
    Pump();
    EXPECT_EQ(ds->GetRecNo(), 1);
    // The position travels in the high word of WPARAM. As the range starts at 1, position 7 is
    // record 7 without any conversion.
    SendMessage(Inspector->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    Pump();
    EXPECT_EQ(ds->GetRecNo(), 7);
    // A line step moves by one record, not by the two columns on show.
    SendMessage(Inspector->GetHandle(), WM_HSCROLL, SB_LINERIGHT, 0);
    Pump();
    EXPECT_EQ(ds->GetRecNo(), 8);
}

TEST_F(DataInspectorTest, ItemsThatComeAndGoAreRecountedAtTheNextPaint) {
    Add(Inspector->GetItems(), u"A");
    Inspector->ApplySettings();
    Inspector->GetItems()->BeginUpdate();
    Add(Inspector->GetItems(), u"B");
    Add(Inspector->GetItems(), u"C");
    Inspector->GetItems()->EndUpdate();
    // The changes were made inside an update block; the following paint is what brings the row
    // count up to date, so the test invalidates and pumps before reading the rows.
    Inspector->Invalidate();
    Pump();
    EXPECT_EQ(Rows(), "A B C");
    Inspector->GetItems()->Delete(0);
    Inspector->Invalidate();
    Pump();
    EXPECT_EQ(Rows(), "B C");
}

TEST_F(DataInspectorTest, TheSharedPickerIsMadeOnceAndCustomControlsAreReleasedByTheLink) {
    Integer made = 0;
    // The handler is set before anything is bound, so a picker made during Bind is counted as
    // well.
    Inspector->OnCreateDateTimePicker = [&](TkxDataInspector*, TkxDBCustomDateTimePicker* P) {
        ++made;
        EXPECT_NE(P, nullptr);
    };
    auto* edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    TkxInspectorItem* item = Add(Inspector->GetItems(), u"Name");
    item->SetDataField(u"Name");
    item->SetCustomControl(edit);
    TClientDataSet* ds = People();
    Bind(ds);
    // Switching the source off and on makes the link close and open again. The picker must survive
    // this, so the count below is still 1.
    Source->SetEnabled(false); // the link goes inactive and comes back
    Source->SetEnabled(true);
    Pump();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Inspector->GetDateTimePicker(), Inspector->GetDateTimePicker());
    // After the link has been inactive the edit is hidden, and the inspector no longer holds it as
    // its current control.
    EXPECT_FALSE(edit->GetVisible());
    EXPECT_EQ(Inspector->GetCurrentCustomEdit(), nullptr);
}

// ---- hints

class DataInspectorHintTest : public DataInspectorTest {
protected:
    // Prepares two rows: in row 0 both the caption and the value fit their cells, in row 1 both
    // are cut off. Both kinds of hint are enabled, since neither is among the default options.
    void SetUp() override {
        DataInspectorTest::SetUp();
        Inspector->SetOptions(Inspector->GetOptions() + TkxDataInspectorOptions{ovShowCellHints, ovShowCaptionHints});
        Add(Inspector->GetItems(), u"Short")->SetEditText(u"fits");
        Add(Inspector->GetItems(), u"A caption far too long for its column of captions")
            ->SetEditText(u"a value much too long to be shown whole in the data column of this inspector, cut off");
        Inspector->ApplySettings();
        Pump();
    }
    // Moves the pointer to the middle of the cell, well away from the column and row borders where
    // a resize could start.
    void Hover(Integer ACol, Integer ARow) {
        const TRect r = Inspector->CellRect(ACol, ARow);
        test::MouseMove(Inspector->GetHandle(), TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
        Pump();
    }
    // Searches the inspector's own components, where a hint window is listed while it exists. Null
    // therefore means that no hint window is left, not just that one is hidden.
    TkxInspectorHintWindow* Hint() {
        for (Integer i = 0; i < Inspector->GetComponentCount(); ++i)
            if (auto* h = dynamic_cast<TkxInspectorHintWindow*>(Inspector->GetComponents(i))) return h;
        return nullptr;
    }
};

TEST_F(DataInspectorHintTest, OnlyACutOffTextShowsAHint) {
    const struct {
        Integer Col, Row;
        const char16_t* Text; // empty: no hint
    } cases[] = {
        {1, 0, u""},
        {0, 0, u""},
        {1, 1, u"a value much too long to be shown whole in the data column of this inspector, cut off"},
        {0, 1, u"A caption far too long for its column of captions"},
    };
    // The cells are visited in one run without a reset. The last step goes from one cut-off cell
    // to another, so the hint must change to the new cell's text.
    for (const auto& c : cases) {
        // Column and row in one number: 10 is column 1, row 0, and 1 is column 0, row 1.
        SCOPED_TRACE(c.Col * 10 + c.Row);
        Hover(c.Col, c.Row);
        TkxInspectorHintWindow* hint = Hint();
        if (String(c.Text).empty()) {
            EXPECT_EQ(hint, nullptr);
        } else {
            // An ASSERT, because the next line dereferences the pointer.
            ASSERT_NE(hint, nullptr);
            EXPECT_EQ(hint->GetCaption(), String(c.Text));
        }
    }
}

TEST_F(DataInspectorHintTest, AHintGoesAfterSixteenTicksOrWhenThePointerLeaves) {
    Application->SetHintHidePause(1000); // shorter than 16 ticks of 250 ms
    Hover(1, 1);
    ASSERT_NE(Hint(), nullptr);
    // 4000 ms is exactly 16 ticks and four times the pause set above, so the hint outlives the
    // short pause. It goes with the 17th tick, at 4250 ms.
    Clock::Advance(250 * 16);
    Pump();
    EXPECT_NE(Hint(), nullptr) << "16 ticks are not yet more than 16";
    Clock::Advance(250);
    Pump();
    EXPECT_EQ(Hint(), nullptr);
    Hover(0, 0); // another cell, then back
    Hover(1, 1);
    ASSERT_NE(Hint(), nullptr);
    // Outside the client area. A single tick is then enough to remove the hint, long before its 16
    // ticks are over.
    test::MouseMove(Inspector->GetHandle(), TPoint{-20, -20});
    Clock::Advance(250);
    Pump();
    EXPECT_EQ(Hint(), nullptr);
}

TEST_F(DataInspectorHintTest, TheEventMayCancelTheHint) {
    // Only DoDefault is changed. Clearing it must leave no hint window behind, even over a cell
    // whose text is cut off.
    Inspector->OnCreateHintWindow = [](TObject*, TkxInspectorHintWindow*, TField*, TRect, Boolean&, Integer&,
                                       Integer&, Boolean& DoDefault) { DoDefault = false; };
    Hover(1, 1);
    EXPECT_EQ(Hint(), nullptr);
}

} // namespace
} // namespace velmora
