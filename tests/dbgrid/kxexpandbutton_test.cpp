// The expand button: a detail grid opened inside the parent grid's current
// row (row height, row offset, placement, right to left), nested details,
// the collapse a record change brings, the delayed expansion, and the rows
// given back when a handler raises during a collapse.
#include "dbgrid/kxexpandbutton.h"

#include "dbgrid/kxdbgrid.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/scrollbars.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velmora {
namespace {

// Exposes the answers the button gives its check-box base.
class TProbeExpandButton : public TkxExpandButton {
public:
    using TkxExpandButton::TkxExpandButton;
    using TkxExpandButton::GetAlignment;
    using TkxExpandButton::GetDrawFlags;
    using TkxExpandButton::GetExtraIndentX;
    using TkxExpandButton::GetImageList;
    using TkxExpandButton::HideExpand;
    using TkxExpandButton::FillBackground;
};

// Build is separate from SetUp so that a test can change what Build picks up: the locale, the
// customers dataset or additional grids. The components are constructed with Form as their owner,
// and the raw pointers here are plain references to them. A test that deletes one of them has to
// clear its pointer.
class KxExpandButtonTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 420)));
        Customers = test::BuildNumbered(Form.get(), 30);
        CustomerSource = new TDataSource(Form.get());
        CustomerSource->SetDataSet(Customers);
        Orders = test::BuildNumbered(Form.get(), 4);
        OrderSource = new TDataSource(Form.get());
        OrderSource->SetDataSet(Orders);
    }
    TkxDBGrid* MakeGrid(TWinControl* Parent, const String& Name, TRect R) {
        auto* grid = new TkxDBGrid(Form.get());
        grid->SetName(Name);
        grid->SetControlInfoInDataset(false);
        grid->SetBounds(R.Left, R.Top, R.Width(), R.Height());
        grid->SetParent(Parent);
        return grid;
    }
    // A parent grid of customers whose ID column holds an expand button
    // opening an orders grid.
    void Build() {
        // Order matters here. The detail exists before SetGrid hands it to the button, and the
        // button has its name before the parent grid's control type refers to it.
        Detail = MakeGrid(Form.get(), u"OrdersGrid", Bounds(300, 300, 200, 100));
        Detail->SetDataSource(OrderSource);
        Button = new TProbeExpandButton(Form.get());
        Button->SetName(u"Expand1");
        Button->SetParent(Form.get());
        Button->SetGrid(Detail);
        Parent = MakeGrid(Form.get(), u"CustomersGrid", Bounds(10, 10, 560, 300));
        // The last part of the entry is the button's name, so it must match the SetName call
        // above. The first part is the field whose column gets the button.
        Parent->GetControlType()->Add(u"ID;CustomEdit;Expand1");
        Parent->SetDataSource(CustomerSource);
        Pump();
        // Focus and a paint leave the button as the grid's current custom edit, sitting in the ID
        // cell of the first record. The tests start from that state.
        Parent->SetFocus();
        Paint(Parent);
    }
    // Update paints at once instead of waiting for a paint message, and Pump then runs whatever
    // the painting left in the queue. Tests call this after moving the record so that the button
    // sits on the new current row before they measure it.
    void Paint(TkxDBGrid* Grid) {
        Grid->Invalidate();
        Grid->Update();
        Pump();
    }
    // The distance from the top of one data row to the top of the next. Row lines take one pixel
    // more, so a default height of 20 gives 21 with lines and 20 without.
    Integer Step() const {
        return Parent->GetOptions().Contains(dgRowLines) ? Parent->GetDefaultRowHeight() + 1
                                                         : Parent->GetDefaultRowHeight();
    }
    std::unique_ptr<TForm> Form;
    TClientDataSet* Customers = nullptr;
    TClientDataSet* Orders = nullptr;
    TDataSource* CustomerSource = nullptr;
    TDataSource* OrderSource = nullptr;
    TkxDBGrid* Parent = nullptr;
    TkxDBGrid* Detail = nullptr;
    TProbeExpandButton* Button = nullptr;
};

TEST_F(KxExpandButtonTest, ExpandGrowsTheCurrentRowAndCollapseGivesItBack) {
    Build();
    // The button started out as a child of the form. Becoming the current custom edit moved it
    // into the parent grid, and the positions compared below rely on both sharing the grid's
    // client coordinates.
    ASSERT_EQ(Parent->GetCurrentCustomEdit(), Button);
    ASSERT_EQ(Button->GetParent(), Parent);
    const Integer drh = Parent->GetDefaultRowHeight();
    const Integer detailHeight0 = Detail->GetHeight();
    // Taken before expanding, because the row grows afterwards and its rectangle would no longer
    // describe the plain cell.
    const TRect cell = Parent->CellRect(Parent->GetCol(), Parent->GetRow());
    std::vector<String> heard;
    Button->OnBeforeExpand = [&](TObject*) { heard.push_back(u"before expand"); };
    Button->OnAfterExpand = [&](TObject*) { heard.push_back(u"after expand"); };
    Button->OnBeforeCollapse = [&](TObject*) { heard.push_back(u"before collapse"); };
    Button->OnAfterCollapse = [&](TObject*) { heard.push_back(u"after collapse"); };

    Button->SetExpanded(true);
    EXPECT_TRUE(Button->GetExpanded());
    EXPECT_TRUE(Parent->IsDropDownGridShowing());
    EXPECT_EQ(Detail->GetParent(), Parent);
    EXPECT_TRUE(Detail->GetVisible());
    EXPECT_FALSE(Button->GetVisible());
    // The first data row has room below it, so nothing shifts and the expanded row is the row the
    // record already had.
    EXPECT_EQ(Parent->GetRowOffset(), 0);
    EXPECT_EQ(Button->GetExpandedGridRow(), 1);
    EXPECT_EQ(Parent->GetRow(), 1);
    // The row holds its normal line plus the detail, overlapping by one pixel: a default height of
    // 20 and a detail of 100 give 119. The detail's height is read after the expansion, since
    // opening may change it; GetOriginalHeight keeps the earlier one.
    EXPECT_EQ(Parent->GetRowHeights(1), drh + Detail->GetHeight() - 1);
    EXPECT_EQ(Button->GetOriginalHeight(), detailHeight0);
    // Under the button, 11 pixels in.
    EXPECT_EQ(Detail->GetTop(), cell.Top + Button->GetHeight());
    EXPECT_EQ(Detail->GetLeft(), cell.Left + 11);
    EXPECT_EQ(Parent->DropDownGridBounds(), Detail->GetBoundsRect());

    Button->SetExpanded(false);
    EXPECT_FALSE(Button->GetExpanded());
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_FALSE(Parent->IsDropDownGridShowing());
    EXPECT_EQ(Parent->GetRowHeights(1), drh);
    EXPECT_EQ(Parent->GetRowOffset(), 0);
    // Comparing the whole list checks the order and also that no event fires twice.
    EXPECT_EQ(heard, (std::vector<String>{u"before expand", u"after expand", u"before collapse", u"after collapse"}));
}

TEST_F(KxExpandButtonTest, ExpandingOnTheLastVisibleRowShiftsTheDataRowsSoTheDetailFits) {
    Build();
    const Integer visible = Parent->GetVisibleRowCount();
    // Row 0 holds the titles, so moving visible - 1 records on from the first one ends on grid row
    // visible, the last row in view. The active record index is zero-based, which makes the
    // unshifted grid row active + 1.
    Customers->MoveBy(visible - 1);
    Paint(Parent);
    ASSERT_EQ(Parent->GetRow(), visible);
    const Integer active = Parent->GetDataLink()->GetActiveRecord();
    const TRect cell = Parent->CellRect(Parent->GetLeftCol(), Parent->GetRow());
    const Integer buttonTop = Button->GetTop();

    Button->SetExpanded(true);
    // How many pixels of the detail would fall below the client area if the row stayed where it
    // was. The cell was measured before expanding, and the 1 is the pixel by which detail and row
    // overlap.
    const Integer overflow = Detail->GetHeight() + cell.Bottom - Parent->GetClientHeight() - 1;
    ASSERT_GT(overflow, 0);
    // The division drops the remainder and the added 1 makes up for it, so an overflow of 50 with
    // a step of 21 shifts 50 / 21 + 1 = 3 rows. The cap at active keeps the expanded row at 1 or
    // below it on the screen, clear of the titles.
    const Integer shift = std::min(overflow / Step() + 1, active);
    EXPECT_EQ(Parent->GetRowOffset(), shift);
    EXPECT_EQ(Button->GetExpandedGridRow(), active + 1 - shift);
    EXPECT_EQ(Parent->GetRow(), active + 1 - shift);
    // The button travels with its record, so it moves up by whole row steps and the detail is then
    // placed against its new top.
    EXPECT_EQ(Button->GetTop(), buttonTop - shift * Step());
    EXPECT_EQ(Detail->GetTop(), Button->GetTop() + Button->GetHeight());
    EXPECT_LE(Detail->GetBoundsRect().Bottom, Parent->GetClientHeight());
    // The record stays the same; only the rows it shows in moved.
    EXPECT_EQ(Customers->FieldByName(u"ID")->GetAsInteger(), active + 1);

    Button->SetExpanded(false);
    EXPECT_EQ(Parent->GetRowOffset(), 0);
    EXPECT_EQ(Parent->GetRow(), active + 1);
    // The row that had grown is the shifted one, so that is the index to check, not the row the
    // record returns to.
    EXPECT_EQ(Parent->GetRowHeights(active + 1 - shift), Parent->GetDefaultRowHeight());
    EXPECT_EQ(Customers->FieldByName(u"ID")->GetAsInteger(), active + 1);
}

TEST_F(KxExpandButtonTest, RightToLeftPutsTheDetailLeftOfTheButton) {
    SetMiddleEastLocale(true);
    Build();
    Parent->SetBiDiMode(bdRightToLeft);
    // The indents are set before expanding because they take part in placing the detail.
    Button->GetGridIndents()->SetX(3);
    Button->GetGridIndents()->SetY(2);
    Paint(Parent);
    Button->SetExpanded(true);
    ASSERT_TRUE(Detail->GetVisible());
    // The detail's right edge is the anchor in this direction. It lies 11 pixels left of the
    // button, and a positive X indent still moves it to the right: -11 + 3 puts it 8 pixels left
    // of the button.
    EXPECT_EQ(Detail->GetLeft() + Detail->GetWidth(), Button->GetLeft() - 11 + 3);
    EXPECT_EQ(Detail->GetTop(), Button->GetTop() + Button->GetHeight() + 2);
    SetMiddleEastLocale(false);
}

TEST_F(KxExpandButtonTest, ANestedDetailGrowsTheMiddleGridAndTheOuterRowAndGivesThemBack) {
    auto* items = test::BuildNumbered(Form.get(), 3);
    auto* itemSource = new TDataSource(Form.get());
    itemSource->SetDataSet(items);
    auto* inner = MakeGrid(Form.get(), u"ItemsGrid", Bounds(300, 300, 150, 80));
    inner->SetDataSource(itemSource);
    auto* innerButton = new TkxExpandButton(Form.get());
    innerButton->SetName(u"Expand2");
    innerButton->SetParent(Form.get());
    innerButton->SetGrid(inner);
    Build();
    Detail->GetControlType()->Add(u"ID;CustomEdit;Expand2");
    Detail->RefreshDisplay();
    Detail->SetHeight(160);
    // The height was just changed by hand, so the button has to take its original height afresh.
    // The later cap on growth depends on this value being 160.
    Button->ResetHeight();
    const Integer drh = Parent->GetDefaultRowHeight();

    Button->SetExpanded(true);
    ASSERT_TRUE(Detail->GetVisible());
    // A detail holding expand buttons keeps the height it had.
    EXPECT_EQ(Button->GetOriginalHeight(), 160);
    // Read after opening, because the middle grid may be shown smaller than its original 160. The
    // difference is the room it has to grow into when the inner detail opens.
    const Integer middleHeight = Detail->GetHeight();
    const Integer outerRow = Parent->GetRow();
    const Integer outerRowHeight = Parent->GetRowHeights(outerRow);
    // The middle grid needs its own paint before the inner button becomes its current custom edit,
    // just as the parent did in Build.
    Paint(Detail);
    ASSERT_EQ(Detail->GetCurrentCustomEdit(), innerButton);

    innerButton->SetExpanded(true);
    ASSERT_TRUE(inner->GetVisible());
    EXPECT_EQ(inner->GetParent(), Detail);
    // The middle grid grows by the inner detail's height but not past its original height. If it
    // showed at 90, an inner detail of 80 would ask for 170 and get 160.
    const Integer grown = std::min(Button->GetOriginalHeight(), middleHeight + inner->GetHeight());
    EXPECT_EQ(Detail->GetHeight(), grown);
    // The outer row follows the middle grid's new height by the same rule as a single detail:
    // detail height plus default row height, less the shared pixel.
    EXPECT_EQ(Parent->GetRowHeights(outerRow), grown + drh - 1);

    innerButton->SetExpanded(false);
    EXPECT_FALSE(inner->GetVisible());
    EXPECT_EQ(Detail->GetHeight(), middleHeight);
    EXPECT_EQ(Parent->GetRowHeights(outerRow), outerRowHeight);

    // Collapsing the outer one closes an open inner detail first.
    innerButton->SetExpanded(true);
    Button->SetExpanded(false);
    EXPECT_FALSE(innerButton->GetExpanded());
    EXPECT_FALSE(inner->GetVisible());
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_EQ(Parent->GetRowHeights(outerRow), drh);
}

TEST_F(KxExpandButtonTest, MovingToAnotherRecordCollapsesWithItsEvents) {
    Build();
    std::vector<String> heard;
    Button->OnBeforeCollapse = [&](TObject*) { heard.push_back(u"before collapse"); };
    Button->OnAfterCollapse = [&](TObject*) { heard.push_back(u"after collapse"); };
    Button->SetExpanded(true);
    // Remembered before the move, since the collapse ends the expanded state and the row to check
    // is the one that had grown.
    const Integer row = Button->GetExpandedGridRow();
    Customers->Next();
    Pump();
    EXPECT_EQ(heard, (std::vector<String>{u"before collapse", u"after collapse"}));
    EXPECT_FALSE(Button->GetExpanded());
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_EQ(Parent->GetRowHeights(row), Parent->GetDefaultRowHeight());
    EXPECT_EQ(Parent->GetRowOffset(), 0);
    // Editing the record does not collapse.
    Paint(Parent);
    Button->SetExpanded(true);
    // Edit changes the dataset's state but not its current record, so the detail has to survive
    // it.
    Customers->Edit();
    Pump();
    EXPECT_TRUE(Button->GetExpanded());
    // Takes the dataset back out of edit mode before the fixture is torn down.
    Customers->Cancel();
}

TEST_F(KxExpandButtonTest, ResizingScrollingAndRemeasuringTheRowsCollapse) {
    Build();
    // Each case opens the detail afresh and then disturbs the parent grid's geometry in one way.
    // The narrow width of 150 leaves columns out of view, so that the left column has somewhere to
    // scroll to.
    struct TCase {
        const char* Name;
        Integer Width; // of the parent grid while the detail opens
        std::function<void(TkxDBGrid*)> Act;
    };
    const std::vector<TCase> cases = {
        {"a resize", 560, [](TkxDBGrid* g) { g->SetWidth(g->GetWidth() - 30); }},
        {"another left column", 150, [](TkxDBGrid* g) { g->SetLeftCol(g->GetLeftCol() + 1); }},
        {"rows measured again", 560, [](TkxDBGrid* g) { g->SetRowHeightPercent(g->GetRowHeightPercent() + 20); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The previous case changed the width or the scroll position, so both are set again.
        // Column 1 is the ID column, where the button lives, and it must be current for the button
        // to expand there.
        Parent->SetWidth(c.Width);
        Parent->SetLeftCol(Parent->GetFixedCols());
        Parent->SetCol(1);
        Paint(Parent);
        Button->SetExpanded(true);
        ASSERT_TRUE(Parent->IsDropDownGridShowing());
        const Integer left = Parent->GetLeftCol();
        c.Act(Parent);
        Pump();
        EXPECT_FALSE(Button->GetExpanded());
        EXPECT_FALSE(Detail->GetVisible());
        EXPECT_FALSE(Parent->IsDropDownGridShowing());
        // Guards the scrolling case: had the left column not moved, the collapse would say nothing
        // about scrolling.
        if (c.Width == 150) {
            EXPECT_NE(Parent->GetLeftCol(), left);
        }
    }
}

TEST_F(KxExpandButtonTest, ExpandAfterDelayWaitsForTheCurrentMessage) {
    Build();
    // Starts as true so that the check below fails if the handler does not run at all.
    Boolean expandedInHandler = true;
    Parent->OnCellChanged = [&](TObject*) {
        Button->ExpandAfterDelay();
        expandedInHandler = Button->GetExpanded();
    };
    // Right leaves the ID column and Left comes back to it, so the last OnCellChanged call asks
    // for the expansion while the button's cell is current again.
    PressKey(VK_RIGHT);
    PressKey(VK_LEFT);
    EXPECT_FALSE(expandedInHandler);
    // The handler is removed before the queue runs, so the delayed expansion cannot ask for
    // another one through it. The handler also refers to a local variable of this test.
    Parent->OnCellChanged = nullptr;
    Pump();
    EXPECT_TRUE(Button->GetExpanded());
    EXPECT_TRUE(Detail->GetVisible());
}

// A click on another row opens that row's detail when it hits the glyph
// the row shows; elsewhere in the cell it only moves there.
TEST_F(KxExpandButtonTest, AClickOnAnotherRowsGlyphExpandsThere) {
    Build();
    Pump();
    TRect glyph;
    // The rectangle is relative to the button, so the button's left edge is added below to get a
    // position in the grid. The button stands on row 1 at this point, but the horizontal position
    // holds for the other rows of the same column.
    Button->ComputeGlyphRect(glyph);
    auto rowMiddle = [&](Integer Row) {
        const TRect r = Parent->CellRect(Parent->GetCol(), Row);
        return (r.Top + r.Bottom) / 2;
    };
    const Integer glyphX = Button->GetLeft() + (glyph.Left + glyph.Right) / 2;
    const Integer offGlyphX = Button->GetLeft() + Button->GetWidth() - 3;
    // Makes sure the second position is a real miss: it has to lie more than 4 pixels to the right
    // of the glyph, yet still within the button's width.
    ASSERT_GT(offGlyphX - Button->GetLeft(), glyph.Right + 4);

    Click(Parent, TPoint{offGlyphX, rowMiddle(3)});
    Pump();
    EXPECT_EQ(Customers->FieldByName(u"ID")->GetAsInteger(), 3);
    EXPECT_FALSE(Button->GetExpanded());

    Click(Parent, TPoint{glyphX, rowMiddle(4)});
    Pump();
    EXPECT_EQ(Customers->FieldByName(u"ID")->GetAsInteger(), 4);
    EXPECT_TRUE(Button->GetExpanded());
    EXPECT_TRUE(Detail->GetVisible());
    EXPECT_EQ(Button->GetExpandedGridRow(), 4);
    // Back at -1, the value that stands for no requested row, so a later expansion is not steered
    // to row 4.
    EXPECT_EQ(Button->DesiredRow, -1);
}

TEST_F(KxExpandButtonTest, CtrlRightOpensTheDetailAndCtrlLeftInTheDetailClosesIt) {
    Build();
    PressKey(VK_RIGHT, {ssCtrl});
    Pump();
    EXPECT_TRUE(Button->GetExpanded());
    ASSERT_TRUE(Detail->GetVisible());
    // Opening by keyboard also moves the focus into the detail, so the next key press goes to the
    // detail grid and not to the parent.
    EXPECT_TRUE(Parent->IsDropDownGridFocused());
    PressKey(VK_LEFT, {ssCtrl});
    Pump();
    EXPECT_FALSE(Button->GetExpanded());
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_FALSE(Parent->IsDropDownGridFocused());
    EXPECT_EQ(Parent->GetRowHeights(1), Parent->GetDefaultRowHeight());
}

TEST_F(KxExpandButtonTest, AHandlerThatSetsTheStateItselfDecides) {
    Build();
    Integer afterExpand = 0;
    // Setting Checked from inside the before event changes the state while SetExpanded is still at
    // work. The detail must still open, and the count below shows that the after event comes
    // exactly once.
    Button->OnBeforeExpand = [&](TObject*) { Button->SetChecked(true); };
    Button->OnAfterExpand = [&](TObject*) { ++afterExpand; };
    Button->SetExpanded(true);
    EXPECT_TRUE(Button->GetExpanded());
    EXPECT_TRUE(Detail->GetVisible());
    EXPECT_EQ(afterExpand, 1);
}

// A collapse gives the rows back before a handler's error reaches the
// caller: the row height, the row offset and the current row.
TEST_F(KxExpandButtonTest, CollapseRestoresTheRowsWhenAHandlerRaises) {
    Build();
    const Integer visible = Parent->GetVisibleRowCount();
    // Opening on the last visible row forces a row offset, so the failing collapse has an offset
    // and a moved row to restore besides the row height.
    Customers->MoveBy(visible - 1);
    Paint(Parent);
    const Integer active = Parent->GetDataLink()->GetActiveRecord();
    Button->SetExpanded(true);
    ASSERT_GT(Parent->GetRowOffset(), 0);
    const Integer row = Button->GetExpandedGridRow();
    // Installed after expanding, so that the expansion itself goes through and the error comes
    // from the collapse.
    Button->OnClick = [](TObject*) { throw EInvalidOperation(u"click failed"); };
    EXPECT_THROW(Button->SetExpanded(false), EInvalidOperation);
    EXPECT_FALSE(Button->GetExpanded());
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_EQ(Parent->GetRowHeights(row), Parent->GetDefaultRowHeight());
    EXPECT_EQ(Parent->GetRowOffset(), 0);
    EXPECT_EQ(Parent->GetRow(), active + 1);
}

TEST_F(KxExpandButtonTest, CollapseChildGridSwallowsTheErrorButStillRestores) {
    Build();
    Button->SetExpanded(true);
    Button->OnClick = [](TObject*) { throw EInvalidOperation(u"click failed"); };
    // Unlike SetExpanded(false), this call keeps the handler's error to itself; an exception
    // leaving it would fail the test.
    Parent->CollapseChildGrid();
    EXPECT_FALSE(Detail->GetVisible());
    EXPECT_EQ(Parent->GetRowHeights(1), Parent->GetDefaultRowHeight());
}

// Fewer records than rows: the last record cannot move down to a row
// below the rows that hold records.
TEST_F(KxExpandButtonTest, ARecordThatCannotReachTheDesiredRowRaisesAndStaysCollapsed) {
    // Replaces the 30 records from SetUp before Build opens and paints the grids.
    Customers = test::BuildNumbered(Form.get(), 5);
    CustomerSource->SetDataSet(Customers);
    Build();
    Customers->Last();
    Paint(Parent);
    const Integer active = Parent->GetDataLink()->GetActiveRecord();
    // The requested row must be one the grid has room for, so that the missing records are the
    // reason for the failure. With 5 records active is 4, and the requested row is 7.
    ASSERT_GT(Parent->GetDataLink()->GetBufferCount(), active + 3);
    Button->DesiredRow = active + 3;
    try {
        Button->SetExpanded(true);
        FAIL() << "no EkxExpandError";
    } catch (const EkxExpandError& e) {
        // Searching backwards from position 0 makes this a test for how the message begins. The
        // amount is the current row less the requested one: 5 - 7 gives -2. The parts of the
        // message are separated by carriage returns without line feeds.
        EXPECT_EQ(e.Message().rfind(u"Shift Amount: " + IntToStr(active + 1 - (active + 3)) + u"\r", 0), 0u);
        EXPECT_NE(e.Message().find(u"\rOrigDesiredRow: " + IntToStr(active + 3) + u"\r"), String::npos);
        EXPECT_EQ(e.Message().find(u'\n'), String::npos);
    }
    // The request is dropped even though the expansion failed, so it cannot affect the next
    // attempt.
    EXPECT_EQ(Button->DesiredRow, -1);
    EXPECT_FALSE(Button->GetExpanded());
    EXPECT_FALSE(Detail->GetVisible());
}

// ---- what the button answers its check-box base

TEST_F(KxExpandButtonTest, TheGlyphHidesForEmptyValuesUnlessTheApplicationShowsIt) {
    // The first entry declares the field and the others are records. Zero and null both count as
    // empty, while 3 does not, which gives the expected answers in record order below.
    auto* counts = test::BuildDataSet(Form.get(), {{u"Orders:Integer"}, {u"0"}, {u"null"}, {u"3"}});
    auto* source = new TDataSource(Form.get());
    source->SetDataSet(counts);
    auto* detail = MakeGrid(Form.get(), u"Hidden", Bounds(0, 0, 50, 50));
    auto* button = new TProbeExpandButton(Form.get());
    button->SetParent(Form.get());
    button->SetDataSource(source);
    button->SetDataField(u"Orders");
    button->SetGrid(detail);
    // Handing a grid to the button is enough to hide it, before anything is expanded.
    EXPECT_FALSE(detail->GetVisible());
    EXPECT_FALSE(button->HideExpand());  // AutoHideExpand off
    button->SetAutoHideExpand(true);
    const Boolean expected[] = {true, true, false};
    for (Boolean hidden : expected) {
        SCOPED_TRACE(StringToUtf8(counts->FieldByName(u"Orders")->GetAsString()));
        EXPECT_EQ(button->HideExpand(), hidden);
        counts->Next();
    }
    // Tried on the record with 0, where the answer was to hide, so the handler's decision is seen
    // to win over the automatic one.
    button->OnCheckVisibleButton = [](TkxExpandButton*, TDataSet*, Boolean& show) { show = true; };
    counts->First();
    EXPECT_FALSE(button->HideExpand());

    EXPECT_EQ(button->GetExtraIndentX(), 2);
    EXPECT_EQ(button->GetDrawFlags(), 2048u);
    EXPECT_TRUE(button->FillBackground());
    // The button answers with the opposite side, so a button alignment of left is passed on as
    // right, and centred stays as it is.
    const std::pair<TAlignment, TAlignment> alignments[] = {
        {taLeftJustify, taRightJustify}, {taRightJustify, taLeftJustify}, {taCenter, taCenter}};
    for (auto [set, answer] : alignments) {
        button->SetButtonAlignment(set);
        EXPECT_EQ(button->GetAlignment(), answer);
    }
    // Without images of its own the button falls back to a built-in list of two 7 by 7 pictures;
    // assigning a list replaces it.
    TCustomImageList* builtIn = button->GetImageList();
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(builtIn->GetCount(), 2);
    EXPECT_EQ(builtIn->GetWidth(), 7);
    EXPECT_EQ(builtIn->GetHeight(), 7);
    auto* own = new TImageList(Form.get());
    button->SetImages(own);
    EXPECT_EQ(button->GetImageList(), own);
}

TEST_F(KxExpandButtonTest, ARemovedDetailIsForgotten) {
    Build();
    delete Detail;
    // Clears the fixture's pointer, which would otherwise refer to a destroyed grid.
    Detail = nullptr;
    EXPECT_EQ(Button->GetGrid(), nullptr);
    // With no grid left, expanding must neither raise nor make the parent believe a detail is
    // showing.
    EXPECT_NO_THROW(Button->SetExpanded(true));
    EXPECT_FALSE(Parent->IsDropDownGridShowing());
}

// With the data rows shifted up for a detail opened on the last rows, a
// move of the record places it on the line it is drawn on; the collapse
// that follows leaves every row of the grid showing a record.
TEST_F(KxExpandButtonTest, AMoveWhileTheDataRowsAreShiftedKeepsEveryRowFilled) {
    struct TCase {
        const char* Name;
        std::function<void(TkxDBGrid*)> Move;
        Integer Id;      // the record current afterwards
        Integer Row;     // the grid row it shows on
        Integer FirstId; // the record on the first data row
    };
    Build();
    const Integer visible = Parent->GetVisibleRowCount();
    // Moving down one line needs a record beyond those in view.
    ASSERT_LT(visible + 1, Customers->GetRecordCount());
    // In each case Id equals FirstId + Row - 1. With 10 visible rows the start is record 10 on row
    // 10: a line down gives record 11 on row 10 with record 2 on top, and a line up gives record 9
    // on row 9 with record 1 on top.
    const std::vector<TCase> cases = {
        {"scroll bar line down", [](TkxDBGrid* g) { g->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }, visible + 1,
         visible, 2},
        {"scroll bar line up", [](TkxDBGrid* g) { g->Perform(WM_VSCROLL, SB_LINEUP, 0); }, visible - 1,
         visible - 1, 1},
        {"the dataset's next record", [this](TkxDBGrid*) { Customers->Next(); }, visible + 1, visible, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Going to the first record before moving puts record 1 back on the first data row. A
        // previous case may have left the grid scrolled by one.
        Customers->First();
        Customers->MoveBy(visible - 1);
        Paint(Parent);
        ASSERT_EQ(Parent->GetRow(), visible);
        Button->SetExpanded(true);
        ASSERT_GT(Parent->GetRowOffset(), 0);

        c.Move(Parent);
        Pump();
        EXPECT_FALSE(Button->GetExpanded());
        EXPECT_EQ(Parent->GetRowOffset(), 0);
        EXPECT_EQ(Customers->FieldByName(u"ID")->GetAsInteger(), c.Id);
        EXPECT_EQ(Parent->GetRow(), c.Row);
        // The number of records the grid holds must be what it was before the detail opened; the
        // row count is one higher because of the title row.
        EXPECT_EQ(Parent->GetDataLink()->GetBufferCount(), visible);
        EXPECT_EQ(Parent->GetRowCount(), visible + 1);

        // The trace starts just before the repaint, so the texts found come from the collapsed
        // grid and not from earlier painting.
        test::TTraceScope scope;
        Paint(Parent);
        for (Integer row : {1, c.Row, visible}) {
            // The record expected on this row: with record 2 on top, row 10 must show record 11,
            // drawn as n11 in the second column.
            const Integer id = c.FirstId + row - 1;
            SCOPED_TRACE(id);
            const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"n" + IntToStr(id));
            // A missing text is reported and skipped, which avoids using a null entry and still
            // lets the remaining rows be checked.
            if (!text) {
                ADD_FAILURE() << "not drawn";
                continue;
            }
            const TRect cell = Parent->CellRect(2, row);
            // Finding the text is not enough, since it could be drawn on another line; its
            // rectangle has to lie within the height of the expected row.
            EXPECT_GE(text->Rect.Top, cell.Top);
            EXPECT_LE(text->Rect.Bottom, cell.Bottom);
        }
    }
}

} // namespace
} // namespace velmora
