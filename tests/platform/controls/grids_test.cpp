/*
 * Tests the base grid through TTestGrid, a subclass that overrides the grid's hooks, logs calls as
 * text and opens some protected members. The fixture places a grid without border or scroll bars
 * on a form, which gives a client area of 200 by 100 pixels; with default columns of 64, rows of
 * 24 and lines of 1 the expected positions can be worked out by hand. Tests act through methods,
 * keys, mouse input and a test clock, then compare rectangles, states, pixels or the log. The log
 * grows until Events compares and empties it, so a test clears it before the step it wants to
 * check.
 */
#include "platform/controls/grids.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/publishing.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/windows/scrollbars.h"
#include "platform/rtl/clock.h"
#include "platform/windows/services.h"
#include "platform/windows/shell.h"
#include "platform/windows/timers.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/input.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A grid that keeps cell texts, records its notifications in order and may
// keep a footer strip out of its client area.
class TTestGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TTestGrid, TCustomGrid)
public:
    explicit TTestGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}

    TRect GetClientRect() override {
        TRect r = TCustomGrid::GetClientRect();
        // Footer pixels are taken off the bottom, so a footer of 30 turns a bottom of 100 into 70.
        // The maximum keeps a footer taller than the grid from giving a negative height.
        r.Bottom = std::max(r.Top, r.Bottom - Footer);
        return r;
    }

    // A plain field: changing it does not tell the grid, and the next calculation that asks for
    // the client area picks it up.
    Integer Footer = 0;
    // Keyed by column first and row second, in the same order as the arguments of the cell
    // methods.
    std::map<std::pair<Integer, Integer>, String> Texts;
    std::vector<std::string> Events;
    bool DrawTexts = true;
    bool RefuseDigits = false;
    // Makes SetEditText throw, which stands for a cell that can't take the editor's text.
    bool RefuseWriteBack = false;
    // Keeps the drawing order and any repeats, while States keeps just the latest state of a cell.
    // Neither is emptied by a repaint, so tests clear this list first.
    std::vector<TGridCoord> Drawn;
    std::map<std::pair<Integer, Integer>, TGridDrawState> States;
    String Mask;
    // Used as the editor's MaxLength, where 0 means no limit.
    Integer Limit = 0;

    using TCustomGrid::CalcSizingState;
    using TCustomGrid::FGridState;
    using TCustomGrid::TimedScroll;

protected:
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override {
        // The cell is recorded before the early returns, so cells without text are counted as
        // well.
        Drawn.push_back({ACol, ARow});
        States[{ACol, ARow}] = AState;
        if (!DrawTexts) return;
        // Uses find and not the index operator, which would add an empty text for each cell that
        // is painted.
        auto it = Texts.find({ACol, ARow});
        if (it == Texts.end()) return;
        // A clear brush draws the characters without a background of their own, so whatever fill
        // the cell already has stays visible.
        GetCanvas()->GetBrush()->SetStyle(bsClear);
        GetCanvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, it->second);
        (void)AState;
    }
    bool SelectCell(Integer ACol, Integer ARow) override {
        // Logged before the base class is asked, so a cell that is then refused still leaves an
        // entry.
        Events.push_back("SelectCell " + std::to_string(ACol) + "," + std::to_string(ARow));
        return TCustomGrid::SelectCell(ACol, ARow);
    }
    void TopLeftChanged() override {
        Events.push_back("TopLeftChanged " + std::to_string(GetLeftCol()) + "," + std::to_string(GetTopRow()));
        TCustomGrid::TopLeftChanged();
    }
    void ColWidthsChanged() override {
        Events.push_back("ColWidthsChanged");
        TCustomGrid::ColWidthsChanged();
    }
    void ColumnMoved(Integer FromIndex, Integer ToIndex) override {
        Events.push_back("ColumnMoved " + std::to_string(FromIndex) + "," + std::to_string(ToIndex));
        TCustomGrid::ColumnMoved(FromIndex, ToIndex);
    }
    void Click() override {
        Events.push_back("Click");
        TCustomGrid::Click();
    }
    String GetEditText(Integer ACol, Integer ARow) override {
        Events.push_back("GetEditText " + std::to_string(ACol) + "," + std::to_string(ARow));
        // The index operator adds an empty text for a cell that has none, so a new cell starts the
        // editor empty.
        return Texts[{ACol, ARow}];
    }
    void SetEditText(Integer ACol, Integer ARow, const String& Value) override {
        // Thrown before the log and the text are touched, so a refused write leaves both as they
        // were.
        if (RefuseWriteBack) throw EInvalidOperation(u"refused");
        Events.push_back("SetEditText " + std::to_string(ACol) + "," + std::to_string(ARow) + " " +
                         StringToUtf8(Value));
        Texts[{ACol, ARow}] = Value;
    }
    String GetEditMask(Integer, Integer) override { return Mask; }
    Integer GetEditLimit() override { return Limit; }
    bool CanEditAcceptKey(Char Key) override { return !(RefuseDigits && Key >= u'0' && Key <= u'9'); }
};

// Publishes the grid's members for this class, which the streaming test needs to write and read
// properties such as ColCount and Options.
VELMORA_PUBLISHED(TTestGrid) { PublishGridMembers(r); }

class GridTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // The fixture owns the form and the form owns the grid, so resetting or destroying the
        // form also frees the grid; Grid is just a borrowed pointer.
        Form.reset(ShowForm(Bounds(100, 100, 500, 400)));
        Grid = new TTestGrid(Form.get());
        // Without a border and scroll bars the client area equals the bounds, 200 by 100, on which
        // the numbers in the tests depend.
        Grid->SetBorderStyle(bsNone);
        Grid->SetScrollBars(ssNone);
        Grid->SetBounds(10, 10, 200, 100);
        Grid->SetParent(Form.get());
        Pump();
    }
    // A point of the grid's client area on the screen.
    TPoint At(Integer X, Integer Y) { return Grid->ClientToScreen({X, Y}); }
    void Events(const std::vector<std::string>& Expected) {
        EXPECT_EQ(Grid->Events, Expected);
        // Emptied after the comparison, so the next call sees just what happened since this one.
        Grid->Events.clear();
    }
    std::unique_ptr<TForm> Form;
    TTestGrid* Grid = nullptr;
};

// ---- geometry

TEST_F(GridTest, ANewGridIsFiveByFiveWithOneFixedColumnAndRow) {
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetRowCount(), 5);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetRow(), 1);
    EXPECT_EQ(Grid->GetLeftCol(), 1);
    EXPECT_EQ(Grid->GetTopRow(), 1);
    EXPECT_EQ(Grid->GetGridLineWidth(), 1);
    EXPECT_EQ(Grid->GetOptions(), TCustomGrid::DefaultGridOptions());
}

TEST_F(GridTest, GeometryTable) {
    struct TAxis {
        // Expected values for one axis. In the first case a column takes 64 + 1 = 65 pixels, so
        // the fixed column ends at 65 and columns 1 and 2 end at 195; column 3 is cut at 200,
        // which makes 2 the last full one. Rows take 25, so four of them fill the 100 pixels
        // exactly and row 3 still counts as full. The boundary of the full cells includes the line
        // after the last one.
        Integer Line, FixedBoundary, GridBoundary, GridExtent, LastFull, FullVisBoundary;
    };
    struct TCellCase {
        Integer Col, Row;
        TRect Rect; // empty: not visible
    };
    struct TPointCase {
        // Client coordinates and the cell expected there. A point outside the cells shown, such as
        // one in the footer strip, gives -1,-1.
        Integer X, Y;
        TGridCoord Cell;
    };
    struct TCase {
        const char* Name;
        // Changes the grid after it has been reset to the defaults, so a case lists just its
        // differences.
        std::function<void(TTestGrid*)> Setup;
        TAxis Horz, Vert;
        Integer VisibleCols, VisibleRows;
        std::vector<TCellCase> Cells;
        std::vector<TPointCase> Points;
    };
    // 200 x 100 client, columns 64 and rows 24 wide unless a case says
    // otherwise.
    const TCase cases[] = {
        {"defaults, line width 1",
         [](TTestGrid*) {},
         {1, 65, 200, 200, 2, 195},
         {1, 25, 100, 100, 3, 100},
         2,
         3,
         {{0, 0, {0, 0, 64, 24}},
          {1, 1, {65, 25, 129, 49}},
          {2, 3, {130, 75, 194, 99}},
          {3, 1, {195, 25, 200, 49}}, // partly visible last column: its visible part
          {4, 1, {}},
          {1, 4, {}}},
         {{0, 0, {0, 0}},
          {64, 10, {0, 0}}, // the line after a cell belongs to it
          {65, 25, {1, 1}},
          {199, 99, {3, 3}},
          {200, 50, {-1, -1}},
          {-1, 50, {-1, -1}}}},
        {"line width 0",
         [](TTestGrid* g) { g->SetGridLineWidth(0); },
         {0, 64, 200, 200, 2, 192},
         {0, 24, 100, 100, 3, 96},
         2,
         3,
         {{1, 1, {64, 24, 128, 48}}, {3, 4, {192, 96, 200, 100}}},
         {{64, 24, {1, 1}}, {63, 23, {0, 0}}, {199, 99, {3, 4}}}},
        {"line width 2",
         [](TTestGrid* g) { g->SetGridLineWidth(2); },
         {2, 66, 200, 200, 2, 198},
         {2, 26, 100, 100, 2, 78},
         2,
         2,
         {{1, 1, {66, 26, 130, 50}}, {2, 2, {132, 52, 196, 76}}, {1, 3, {66, 78, 130, 100}}},
         {{65, 25, {0, 0}}, {66, 26, {1, 1}}, {197, 77, {2, 2}}, {198, 78, {3, 3}}}},
        {"no vertical lines",
         [](TTestGrid* g) { g->SetOptions({goFixedHorzLine, goHorzLine}); },
         {0, 64, 200, 200, 2, 192},
         {1, 25, 100, 100, 3, 100},
         2,
         3,
         {{1, 1, {64, 25, 128, 49}}},
         {{128, 30, {2, 1}}}},
        {"only the fixed lines keep the line width",
         [](TTestGrid* g) { g->SetOptions({goFixedVertLine}); },
         {1, 65, 200, 200, 2, 195},
         {0, 24, 100, 100, 3, 96},
         2,
         3,
         {{1, 1, {65, 24, 129, 48}}},
         {}},
        {"only the scrolling lines",
         [](TTestGrid* g) { g->SetOptions({goVertLine, goHorzLine}); },
         {1, 65, 200, 200, 2, 195},
         {1, 25, 100, 100, 3, 100},
         2,
         3,
         {{2, 2, {130, 50, 194, 74}}},
         {}},
        {"client area shrunk by a footer",
         [](TTestGrid* g) { g->Footer = 30; },
         {1, 65, 200, 200, 2, 195},
         {1, 25, 70, 70, 1, 50},
         2,
         1,
         {{1, 2, {65, 50, 129, 70}}, {1, 3, {}}},
         {{70, 69, {1, 2}}, {70, 70, {-1, -1}}}},
        {"scrolled to the third column and row",
         [](TTestGrid* g) {
             // With column 2 and row 2 first, they start right after the fixed cells at 65 and 25.
             // Column 3 then ends at 195 and row 4 at 100, while row 0 and column 0 stay where
             // they are and column 1 has no rectangle.
             g->SetLeftCol(2);
             g->SetTopRow(2);
         },
         {1, 65, 200, 200, 3, 195},
         {1, 25, 100, 100, 4, 100},
         2,
         3,
         {{1, 1, {}}, {0, 2, {0, 25, 64, 49}}, {2, 0, {65, 0, 129, 24}}, {3, 4, {130, 75, 194, 99}}},
         {{70, 30, {2, 2}}, {10, 30, {0, 2}}}},
        {"no fixed cells, own widths",
         [](TTestGrid* g) {
             // The fixed counts go to 0 before LeftCol and TopRow do, because the first scrolling
             // cell can't lie within the fixed ones.
             g->SetFixedCols(0);
             g->SetFixedRows(0);
             // Column 0 ends at 100 + 1 = 101 and column 1 would need 151 more, so just one column
             // is full. The rows end at 25, 36, 61 and 86, as row 1 is 10 high; row 4 is cut at
             // 100, which leaves four full rows.
             g->SetColWidths(0, 100);
             g->SetColWidths(1, 150);
             g->SetRowHeights(1, 10);
             g->SetLeftCol(0);
             g->SetTopRow(0);
         },
         {1, 0, 200, 200, 0, 101},
         {1, 0, 100, 100, 3, 86},
         1,
         4,
         {{0, 0, {0, 0, 100, 24}}, {1, 1, {101, 25, 200, 35}}, {0, 3, {0, 61, 100, 85}}},
         {{100, 24, {0, 0}}, {101, 25, {1, 1}}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one grid, so the footer, the fixed cells, the options and the scroll
        // position of an earlier case have to be undone first.
        Grid->Footer = 0;
        Grid->SetFixedCols(1);
        Grid->SetFixedRows(1);
        Grid->SetGridLineWidth(1);
        Grid->SetOptions(TCustomGrid::DefaultGridOptions());
        Grid->SetDefaultColWidth(64);
        Grid->SetDefaultRowHeight(24);
        Grid->SetLeftCol(1);
        Grid->SetTopRow(1);
        c.Setup(Grid);
        TGridDrawInfo info;
        Grid->CalcDrawInfo(info);
        auto check = [](const TGridAxisDrawInfo& a, const TAxis& e, const char* axis) {
            SCOPED_TRACE(axis);
            EXPECT_EQ(a.EffectiveLineWidth, e.Line);
            EXPECT_EQ(a.FixedBoundary, e.FixedBoundary);
            EXPECT_EQ(a.GridBoundary, e.GridBoundary);
            EXPECT_EQ(a.GridExtent, e.GridExtent);
            EXPECT_EQ(a.LastFullVisibleCell, e.LastFull);
            EXPECT_EQ(a.FullVisBoundary, e.FullVisBoundary);
        };
        check(info.Horz, c.Horz, "columns");
        check(info.Vert, c.Vert, "rows");
        EXPECT_EQ(info.Horz.FixedCellCount, Grid->GetFixedCols());
        EXPECT_EQ(info.Horz.FirstGridCell, Grid->GetLeftCol());
        EXPECT_EQ(info.Vert.GridCellCount, Grid->GetRowCount());
        // The extent in the draw info must agree with the width the grid reports for the same
        // column.
        EXPECT_EQ(info.Horz.GetExtent(1), Grid->GetColWidths(1));
        EXPECT_EQ(Grid->GetVisibleColCount(), c.VisibleCols);
        EXPECT_EQ(Grid->GetVisibleRowCount(), c.VisibleRows);
        for (const TCellCase& cell : c.Cells)
            EXPECT_EQ(Grid->CellRect(cell.Col, cell.Row), cell.Rect) << cell.Col << "," << cell.Row;
        for (const TPointCase& p : c.Points)
            EXPECT_EQ(Grid->MouseCoord(p.X, p.Y), p.Cell) << p.X << "," << p.Y;
    }
}

TEST_F(GridTest, BoxRectCoversTheVisiblePartOfARange) {
    // The last column and row are part of the range, but the line after them is not: column 2 ends
    // at 130 + 64 = 194 and row 1 at 25 + 24 = 49.
    EXPECT_EQ(Grid->BoxRect(0, 0, 2, 1), (TRect{0, 0, 194, 49}));
    EXPECT_EQ(Grid->BoxRect(2, 1, 4, 4), (TRect{130, 25, 200, 100})) << "cut at the client's edge";
    // Column 3 moves to 65 and columns 1 and 2 are scrolled out, so a range over just those two
    // gives an empty rectangle.
    Grid->SetLeftCol(3);
    EXPECT_EQ(Grid->BoxRect(1, 1, 3, 1), (TRect{65, 25, 129, 49})) << "only what did not scroll away";
    EXPECT_EQ(Grid->BoxRect(1, 1, 2, 1), TRect{});
}

TEST_F(GridTest, CountsAndIndexesAreChecked) {
    // At least one column has to scroll, so five fixed columns out of five are refused. Indexes
    // run from 0 to 4, which is why 5 is refused further down.
    EXPECT_THROW(Grid->SetFixedCols(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetFixedRows(-1), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetColCount(0), EInvalidGridOperation);
    EXPECT_THROW(Grid->GetColWidths(5), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetRowHeights(-1, 3), EInvalidGridOperation);
    EXPECT_THROW(Grid->MoveColRow(5, 1, true, true), EInvalidGridOperation);
    EXPECT_THROW(Grid->MoveColumn(1, 9), EInvalidGridOperation);
    EXPECT_THROW(Grid->SetSelection({1, 1, 7, 2}), EInvalidGridOperation);
    // Fewer columns than fixed ones keep one scrolling column, and the
    // current cell stays inside.
    Grid->SetCol(4);
    // Columns 3 and 4 still scroll, so the current column 4 stays valid. Cutting the grid to two
    // columns afterwards forces the fixed count and the current column down to 1.
    Grid->SetFixedCols(3);
    EXPECT_EQ(Grid->GetCol(), 4);
    Grid->SetColCount(2);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Grid->GetCol(), 1);
    EXPECT_EQ(Grid->GetLeftCol(), 1);
    // Own widths are kept for the columns that stay; a new column has the default.
    Grid->SetColWidths(1, 30);
    Grid->SetColCount(3);
    EXPECT_EQ(Grid->GetColWidths(1), 30);
    EXPECT_EQ(Grid->GetColWidths(2), 64);
    Grid->SetDefaultRowHeight(18);
    EXPECT_EQ(Grid->GetRowHeights(3), 18);
}

// ---- movement and scrolling

TEST_F(GridTest, KeysMoveTheCurrentCell) {
    Grid->SetColCount(8);
    Grid->SetRowCount(30);
    Grid->SetFocus();
    struct TCase {
        Word Key;
        TShiftState Shift;
        TGridCoord From, To;
        Integer TopRow;
    };
    // Three scrolling rows fit, so Page Down goes from row 1 to row 4 and puts it on top, and
    // Ctrl+End ends with row 27 on top to show 27, 28 and 29. With Ctrl, the page keys go to the
    // last or first row in view without scrolling. Home stops at column 1, since column 0 is
    // fixed.
    const TCase cases[] = {
        {VK_DOWN, {}, {1, 1}, {1, 2}, 1},
        {VK_UP, {}, {1, 1}, {1, 1}, 1},
        {VK_RIGHT, {}, {1, 1}, {2, 1}, 1},
        {VK_LEFT, {}, {1, 1}, {1, 1}, 1},
        {VK_NEXT, {}, {1, 1}, {1, 4}, 4},
        {VK_NEXT, {ssCtrl}, {1, 1}, {1, 3}, 1},
        {VK_PRIOR, {ssCtrl}, {1, 3}, {1, 1}, 1},
        {VK_END, {}, {2, 2}, {7, 2}, 1},
        {VK_HOME, {}, {5, 2}, {1, 2}, 1},
        {VK_END, {ssCtrl}, {2, 2}, {7, 29}, 27},
        {VK_HOME, {ssCtrl}, {5, 20}, {1, 1}, 1},
        {VK_DOWN, {}, {1, 29}, {1, 29}, 27},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.Key << " from " << c.From.X << "," << c.From.Y);
        // Scrolling back first gives each case the same start; the move then scrolls as far as its
        // starting cell needs, for example to 27 for row 29.
        Grid->SetTopRow(1);
        Grid->MoveColRow(c.From.X, c.From.Y, true, true);
        PressKey(c.Key, c.Shift);
        EXPECT_EQ((TGridCoord{Grid->GetCol(), Grid->GetRow()}), c.To);
        EXPECT_EQ(Grid->GetTopRow(), c.TopRow);
        // After the key the selection is the current cell alone.
        EXPECT_EQ(Grid->GetSelection(), (TGridRect{c.To.X, c.To.Y, c.To.X, c.To.Y}));
    }
}

TEST_F(GridTest, AMoveAsksSelectCellThenScrollsThenClicks) {
    Grid->SetRowCount(10);
    Grid->SetFocus();
    // Row 3 is the last row in full view, so the step to row 4 has to scroll by one.
    Grid->MoveColRow(1, 3, true, true);
    Grid->Events.clear();
    PressKey(VK_DOWN);
    // The order matters to subclasses: the cell is approved first, then the view scrolls, and
    // Click comes when the move is done.
    Events({"SelectCell 1,4", "TopLeftChanged 1,2", "Click"});
    // A refused cell stays where it was, and nothing follows.
    Grid->OnSelectCell = [](TObject*, Integer, Integer ARow, bool& CanSelect) { CanSelect = ARow != 5; };
    PressKey(VK_DOWN);
    Events({"SelectCell 1,5"});
    EXPECT_EQ(Grid->GetRow(), 4);
}

TEST_F(GridTest, ShiftExtendsTheSelectionFromTheAnchor) {
    Grid->SetFocus();
    PressKey(VK_DOWN, {ssShift});
    PressKey(VK_RIGHT, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 2}));
    EXPECT_EQ(Grid->GetAnchor(), (TGridCoord{1, 1}));
    // A plain key moves from the current cell at 2,2, not from the anchor, and shrinks the
    // selection to the new cell.
    PressKey(VK_DOWN);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 3, 2, 3}));
    // Without range selection Shift only moves.
    Grid->SetOptions(Grid->GetOptions() - TGridOptions{goRangeSelect});
    PressKey(VK_UP, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{2, 2, 2, 2}));
    // Whole rows with row selection; Left and Right scroll instead.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSelect});
    // The selection spans the scrolling columns 1 to 4 and leaves out the fixed column.
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 2, 4, 2}));
    PressKey(VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Grid->GetLeftCol(), 2);
}

TEST_F(GridTest, TabWalksTheTabStopColumnsWithGoTabs) {
    Grid->SetFocus();
    PressKey(VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 1) << "without goTabs Tab is not the grid's";
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goTabs});
    // Column 2 is taken out of the tab order, so the walk goes 3, 4, then to column 1 of the next
    // row and on to 3.
    Grid->SetTabStops(2, false);
    std::vector<TGridCoord> seen;
    for (Integer i = 0; i < 4; ++i) {
        PressKey(VK_TAB);
        seen.push_back({Grid->GetCol(), Grid->GetRow()});
    }
    EXPECT_EQ(seen, (std::vector<TGridCoord>{{3, 1}, {4, 1}, {1, 2}, {3, 2}}));
    // Going back from column 3 skips column 2 as well and lands on column 1 of the same row.
    PressKey(VK_TAB, {ssShift});
    EXPECT_EQ((TGridCoord{Grid->GetCol(), Grid->GetRow()}), (TGridCoord{1, 2}));
    EXPECT_EQ(Screen->GetActiveControl(), Grid);
}

TEST_F(GridTest, LeftColAndTopRowClampAndDriveTheScrollBars) {
    Grid->SetScrollBars(ssBoth);
    Grid->SetRowCount(100);
    Pump();
    // A row far past the end is limited instead of raising. The scroll bars take up room, so the
    // expected top row is checked through the visible row count and not as a fixed number.
    Grid->SetTopRow(500);
    const Integer last = Grid->GetTopRow();
    EXPECT_EQ(last + Grid->GetVisibleRowCount() - 1, 99) << "the last row ends the view";
    Integer lo = 0, hi = 0;
    GetScrollRange(Grid->GetHandle(), SB_VERT, lo, hi);
    // Scroll positions count from the first scrolling row: position 0 stands for row 1, so the
    // largest position is one less than the largest top row.
    EXPECT_EQ(hi, last - 1);
    EXPECT_EQ(GetScrollPos(Grid->GetHandle(), SB_VERT), last - 1);
    Grid->SetTopRow(-3);
    EXPECT_EQ(Grid->GetTopRow(), 1);
    // The bar's messages scroll by rows and pages.
    Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(Grid->GetTopRow(), 2);
    Grid->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
    // A page is as many rows as are fully visible, counted from row 2, where the line step left
    // the view.
    EXPECT_EQ(Grid->GetTopRow(), 2 + Grid->GetVisibleRowCount());
    Grid->Perform(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(Grid->GetTopRow(), 1);
    Grid->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
    EXPECT_EQ(Grid->GetLeftCol(), 2);
    // A grid made wide enough for every column scrolls back to show them.
    Grid->SetWidth(400);
    Pump();
    EXPECT_EQ(Grid->GetLeftCol(), 1);
    Grid->SetWidth(200);
    Pump();
    // The wheel moves the current row.
    Grid->SetFocus();
    test::MouseMove(At(100, 50));
    // A negative delta turns the wheel towards the user, which here moves the current row down by
    // one.
    test::Wheel(-WHEEL_DELTA);
    test::ProcessInput();
    EXPECT_EQ(Grid->GetRow(), 2);
}

TEST_F(GridTest, ScrollingMovesPixelsToWhatAFullRepaintDraws) {
    Grid->SetColCount(12);
    Grid->SetRowCount(30);
    // An odd width and height make the distance to scroll depend on which cells go by, so a fixed
    // step per cell would show up as wrong pixels.
    Grid->SetColWidths(3, 40);
    Grid->SetRowHeights(4, 11);
    for (Integer c = 0; c < 12; ++c)
        for (Integer r = 0; r < 30; ++r) Grid->Texts[{c, r}] = IntToStr(c * 100 + r);
    Grid->SetFocus();
    Grid->SetSelection({2, 2, 3, 5});
    Pump();
    // The pixels are read from the form's surface, on which the grid is a child, so its
    // coordinates have to be translated first.
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    auto pixels = [&] {
        std::vector<COLORREF> v;
        for (Integer y = 0; y < 100; ++y)
            for (Integer x = 0; x < 200; ++x) {
                const TPoint p = test::SurfacePoint(Grid, {x, y});
                v.push_back(test::PixelAt(*surface, p.X, p.Y));
            }
        return v;
    };
    // The steps scroll down, right and up by a few cells and then jump to row 20, so both short
    // moves and a jump past the view are tried.
    const std::pair<Integer, Integer> steps[] = {{1, 3}, {4, 3}, {4, 1}, {3, 20}};
    for (auto [left, top] : steps) {
        SCOPED_TRACE(testing::Message() << "to " << left << "," << top);
        Grid->SetLeftCol(left);
        Grid->SetTopRow(top);
        Pump();
        // The picture after scrolling is taken before the grid is invalidated; the full repaint
        // that follows is the reference it must equal.
        const std::vector<COLORREF> scrolled = pixels();
        Grid->InvalidateGrid();
        Pump();
        EXPECT_TRUE(scrolled == pixels());
    }
    // Moving the current cell repaints the old and the new selection,
    // focus frame and all.
    Grid->SetLeftCol(1);
    Grid->SetTopRow(1);
    Grid->MoveColRow(1, 1, true, true);
    Pump();
    for (Word key : {VK_DOWN, VK_RIGHT, VK_UP}) {
        SCOPED_TRACE(testing::Message() << "key " << key);
        // Shift first grows the selection and the plain key then shrinks it, so cells that gain
        // and cells that lose the highlight both have to be repainted.
        PressKey(key, {ssShift});
        PressKey(key);
        Pump();
        const std::vector<COLORREF> moved = pixels();
        Grid->InvalidateGrid();
        Pump();
        EXPECT_TRUE(moved == pixels());
    }
}

TEST_F(GridTest, ATallGridThumbPositionReachesPastSixteenBits) {
    Grid->SetScrollBars(ssVertical);
    Grid->SetRowCount(1000000);
    Pump();
    TScrollInfo si;
    // Sets the position alone and leaves the range and page that the grid gave its bar.
    si.fMask = SIF_POS;
    si.nPos = 700000;
    SetScrollInfo(Grid->GetHandle(), SB_VERT, si, FALSE);
    // The message has room for 16 bits, so it carries 700000 - 10 * 65536 = 44640. The grid has to
    // read the full position from the bar; position 700000 is row 700001, as counting starts at
    // row 1.
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Word(700000 & 0xFFFF)), 0);
    EXPECT_EQ(Grid->GetTopRow(), 700001);
}

// ---- mouse

TEST_F(GridTest, ClickAndDragSelect) {
    // Column 2 covers 130 to 194 and row 1 covers 25 to 49, so the point lies in cell 2,1.
    test::Click(At(140, 30));
    EXPECT_EQ(Screen->GetActiveControl(), Grid);
    EXPECT_EQ((TGridCoord{Grid->GetCol(), Grid->GetRow()}), (TGridCoord{2, 1}));
    Clock::Advance(1000); // not a double click
    // Drags from cell 1,1 to cell 2,3, whose row starts at 75.
    test::DragTo(At(70, 30), At(140, 80), 3);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 3}));
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    // A click on a fixed cell changes nothing.
    Clock::Advance(1000);
    test::Click(At(10, 10));
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 3}));
    Clock::Advance(1000);
    test::Click(At(140, 80), ssLeft, {ssShift});
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 2, 3})) << "Shift keeps the anchor";
}

TEST_F(GridTest, SizingAColumnShowsAnXorLineAndAppliesOnRelease) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColSizing});
    TGridDrawInfo info;
    Grid->CalcDrawInfo(info);
    TGridState state = gsNormal;
    Integer index = -1, pos = 0, ofs = 0;
    // Within the margin around the line after column 1 (at 129), in the fixed row.
    for (Integer x : {126, 129, 131}) {
        // Column 1 starts at 65 and is 64 wide, so its line lies at 129. Points a few pixels to
        // either side still hit it, and the position returned is that of the line and not of the
        // pointer.
        Grid->CalcSizingState(x, 10, state, index, pos, ofs, info);
        EXPECT_EQ(state, gsColSizing) << x;
        EXPECT_EQ(index, 1) << x;
        EXPECT_EQ(pos, 129);
    }
    Grid->CalcSizingState(120, 10, state, index, pos, ofs, info);
    EXPECT_EQ(state, gsNormal);
    // The point is on the line, but 40 lies below the fixed row, which ends at 24.
    Grid->CalcSizingState(129, 40, state, index, pos, ofs, info);
    EXPECT_EQ(state, gsNormal) << "only the fixed rows size columns";
    // The pointer shows where a press would size.
    test::MouseMove(At(129, 10));
    test::ProcessInput();
    EXPECT_EQ(GetCursor(), Screen->GetCursors(crHSplit));
    test::MouseMove(At(100, 10));
    test::ProcessInput();
    EXPECT_NE(GetCursor(), Screen->GetCursors(crHSplit));

    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    auto column = [&](Integer x) {
        const TPoint p = test::SurfacePoint(Grid, {x, 30});
        return test::PixelAt(*surface, p.X, p.Y);
    };
    Pump();
    // The colour at x 150 inside column 2, taken before the drag as the background to compare
    // with.
    const COLORREF before = column(150);
    Grid->Events.clear();
    test::MouseDown(At(129, 10));
    test::MouseMove(At(150, 10));
    test::ProcessInput();
    EXPECT_EQ(Grid->GetGridState(), gsColSizing);
    EXPECT_EQ(Grid->GetColWidths(1), 64) << "the width waits for the release";
    bool lineShows = false;
    // Looks at the height of row 1 for any pixel that differs from the background, so the test
    // does not depend on how the line is drawn.
    for (Integer y = 26; y < 48 && !lineShows; ++y) {
        const TPoint p = test::SurfacePoint(Grid, {150, y});
        lineShows = test::PixelAt(*surface, p.X, p.Y) != before;
    }
    EXPECT_TRUE(lineShows) << "the sizing line crosses the cells";
    test::MouseUp(At(150, 10));
    test::ProcessInput();
    // The line moved from 129 to 150, so the width grows by 21, from 64 to 85.
    EXPECT_EQ(Grid->GetColWidths(1), 85);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
    // The drag itself must notify nobody; the one notification comes with the release.
    Events({"ColWidthsChanged"});
}

TEST_F(GridTest, RowsSizeFromTheFixedColumn) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowSizing});
    TGridDrawInfo info;
    Grid->CalcDrawInfo(info);
    TGridState state = gsNormal;
    Integer index = -1, pos = 0, ofs = 0;
    Grid->CalcSizingState(30, 50, state, index, pos, ofs, info);
    EXPECT_EQ(state, gsRowSizing);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(pos, 49);
    // The offset is the line minus the pointer, 49 - 50 = -1. It corrects a press that is not
    // exactly on the line.
    EXPECT_EQ(ofs, -1);
    Grid->CalcSizingState(100, 49, state, index, pos, ofs, info);
    EXPECT_EQ(state, gsNormal) << "only the fixed columns size rows";
    test::DragTo(At(30, 49), At(30, 60), 2);
    // The drag from 49 to 60 adds 11 to the height of 24. The row now ends at 25 + 35 = 60, which
    // is where the next drag has to start.
    EXPECT_EQ(Grid->GetRowHeights(1), 35);
    // Dragged above the row's top, the row shrinks to nothing, not below.
    Clock::Advance(1000);
    test::DragTo(At(30, 60), At(30, 5), 2);
    // The drag from 60 to 5 would give 35 - 55 = -20, which is held at 0.
    EXPECT_EQ(Grid->GetRowHeights(1), 0);
}

TEST_F(GridTest, ScalingScalesTheExtents) {
    Grid->SetColWidths(2, 30);
    Grid->SetRowHeights(1, 10);
    // Twice the usual 96 pixels per inch, so sizes double: defaults and the cells' own sizes
    // alike, such as 30 to 60 and 10 to 20.
    Grid->ScaleForPPI(192);
    EXPECT_EQ(Grid->GetDefaultColWidth(), 128);
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 48);
    EXPECT_EQ(Grid->GetColWidths(2), 60);
    EXPECT_EQ(Grid->GetRowHeights(1), 20);
    EXPECT_EQ(Grid->GetRowHeights(2), 48);
}

TEST_F(GridTest, DraggingAFixedTitleMovesTheColumn) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goColMoving});
    Grid->SetColWidths(1, 40);
    Grid->SetTabStops(1, false);
    Grid->SetCol(1);
    Grid->Events.clear();
    // With column 1 at 40 wide, columns 2 and 3 start at 106 and 171. The drag therefore goes from
    // the title of column 1 to that of column 3.
    test::DragTo(At(80, 10), At(180, 10), 3);
    // Although a width changes place, the move is reported as ColumnMoved alone and not as a
    // change of widths.
    Events({"ColumnMoved 1,3"});
    EXPECT_EQ(Grid->GetColWidths(3), 40) << "the width travels with the column";
    EXPECT_FALSE(Grid->GetTabStops(3));
    EXPECT_TRUE(Grid->GetTabStops(1));
    EXPECT_EQ(Grid->GetCol(), 3) << "so does the current cell";
    // Moving back by code must undo the drag, including the place of the current cell.
    Grid->MoveColumn(3, 1);
    EXPECT_EQ(Grid->GetColWidths(1), 40);
    EXPECT_EQ(Grid->GetCol(), 1);

    // Rows move from the fixed column the same way.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRowMoving});
    Grid->SetRowHeights(1, 14);
    std::vector<std::pair<Integer, Integer>> moved;
    Grid->OnRowMoved = [&](TObject*, Integer From, Integer To) { moved.push_back({From, To}); };
    Clock::Advance(1000);
    // With row 1 at 14 high, rows 2 and 3 start at 40 and 65, so the drag runs from row 1 to row
    // 3.
    test::DragTo(At(10, 30), At(10, 70), 3);
    EXPECT_EQ(moved, (std::vector<std::pair<Integer, Integer>>{{1, 3}}));
    EXPECT_EQ(Grid->GetRowHeights(3), 14);
    EXPECT_EQ(Grid->GetRow(), 3);
}

TEST_F(GridTest, SelectingPastTheEdgeScrollsOnTheTimer) {
    Grid->SetRowCount(20);
    Grid->SetColCount(10);
    test::MouseDown(At(70, 30));
    test::MouseMove(At(100, 130)); // below the grid
    test::ProcessInput();
    // Leaving the grid does not scroll by itself; the first step waits for the timer.
    EXPECT_EQ(Grid->GetTopRow(), 1);
    Grid->Events.clear();
    // One timer tick at 60 milliseconds scrolls one row, so rows 2 to 4 are in view and the
    // selection reaches row 4. The 120 below are two more ticks, which bring row 6 into view.
    Clock::Advance(60);
    Pump();
    EXPECT_EQ(Grid->GetTopRow(), 2);
    EXPECT_EQ(Grid->GetRow(), 4) << "the selection reaches the row that came into view";
    Clock::Advance(120);
    Pump();
    EXPECT_EQ(Grid->GetTopRow(), 4);
    EXPECT_EQ(Grid->GetSelection(), (TGridRect{1, 1, 1, 6}));
    test::MouseMove(At(250, 50)); // right of the grid
    test::ProcessInput();
    Clock::Advance(60);
    Pump();
    EXPECT_EQ(Grid->GetLeftCol(), 2);
    test::MouseUp(At(250, 50));
    test::ProcessInput();
    // Long enough for five more ticks, so a timer still running would be noticed.
    Clock::Advance(300);
    Pump();
    EXPECT_EQ(Grid->GetLeftCol(), 2) << "the timer stops with the release";
    EXPECT_EQ(Grid->GetTopRow(), 4);

    // A descendant may enter the selecting state and start the timer on
    // its own; the base's timer handling scrolls and its release stops it.
    Grid->FGridState = gsSelecting;
    // The capture sends mouse messages to the grid while the pointer is outside it, including the
    // release that has to stop the timer.
    Grid->SetMouseCapture(true);
    SetTimer(Grid->GetHandle(), 1, 60);
    test::MouseMove(At(100, 130));
    test::ProcessInput();
    Clock::Advance(60);
    Pump();
    EXPECT_EQ(Grid->GetTopRow(), 5);
    test::MouseUp(At(100, 130));
    test::ProcessInput();
    Clock::Advance(300);
    Pump();
    EXPECT_EQ(Grid->GetTopRow(), 5);
    EXPECT_EQ(Grid->GetGridState(), gsNormal);
}

// ---- editor

TEST_F(GridTest, EnterTogglesTheEditorWhichFeedsTheCell) {
    // Without goEditing the grid would not open an editor for Enter.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
    Grid->Texts[{1, 1}] = u"abc";
    Grid->SetFocus();
    Grid->Events.clear();
    PressKey(VK_RETURN);
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(editor->GetVisible());
    EXPECT_EQ(editor->GetOwner(), Grid);
    EXPECT_EQ(editor->GetText(), u"abc");
    EXPECT_EQ(editor->GetBoundsRect(), Grid->CellRect(1, 1));
    EXPECT_EQ(Screen->GetActiveControl(), editor);
    // Opening the editor reads the cell's text once.
    Events({"GetEditText 1,1"});
    TypeText(u"d");
    // Typing is written to the cell at once, not when the editor closes.
    Events({"SetEditText 1,1 abcd"});
    PressKey(VK_RETURN);
    EXPECT_FALSE(Grid->GetEditorMode());
    EXPECT_FALSE(editor->GetVisible());
    EXPECT_EQ(Screen->GetActiveControl(), Grid);
    EXPECT_EQ((Grid->Texts[{1, 1}]), u"abcd");
    // Closing writes the text once more, even though the cell already has it.
    Events({"SetEditText 1,1 abcd"});
    // Escape takes the change back.
    PressKey(VK_RETURN);
    TypeText(u"xy");
    // The typed letters have already reached the cell by now, so Escape has to write back the text
    // the editor was opened with.
    PressKey(VK_ESCAPE);
    EXPECT_FALSE(editor->GetVisible());
    EXPECT_EQ((Grid->Texts[{1, 1}]), u"abcd");
}

TEST_F(GridTest, KeysAtTheEditorsEdgesReachTheGrid) {
    Grid->Texts[{1, 1}] = u"ab";
    Grid->Texts[{2, 1}] = u"cd";
    Grid->Texts[{2, 2}] = u"ef";
    // With goAlwaysShowEditor the editor appears as soon as the grid has the focus, without Enter.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing, goAlwaysShowEditor});
    Grid->SetFocus();
    Pump();
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->GetVisible());
    EXPECT_EQ(editor->GetSelStart(), 2) << "the caret at the end";
    PressKey(VK_LEFT);
    EXPECT_EQ(Grid->GetCol(), 1) << "inside the text Left moves the caret";
    EXPECT_EQ(editor->GetSelStart(), 1);
    // The first Right takes the caret from 1 back to the end at 2; the second finds it there and
    // goes to the grid.
    PressKey(VK_RIGHT);
    PressKey(VK_RIGHT);
    EXPECT_EQ(Grid->GetCol(), 2) << "at the end Right leaves the cell";
    EXPECT_EQ(editor->GetText(), u"cd");
    EXPECT_EQ(editor->GetBoundsRect(), Grid->CellRect(2, 1));
    PressKey(VK_DOWN);
    EXPECT_EQ(Grid->GetRow(), 2);
    EXPECT_TRUE(editor->GetVisible()) << "the editor follows the current cell";
    // The caret is at the end of "ef", so the first Home stays within the text and the second one
    // reaches the grid.
    PressKey(VK_HOME);
    EXPECT_EQ(Grid->GetCol(), 2) << "Home first takes the caret to the start";
    PressKey(VK_HOME);
    EXPECT_EQ(Grid->GetCol(), 1);
    // With goTabs, Tab in the editor walks the cells.
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goTabs});
    PressKey(VK_TAB);
    EXPECT_EQ(Grid->GetCol(), 2);
    EXPECT_EQ(Screen->GetActiveControl(), editor);
    // Keys the grid refuses beep and are not typed.
    Grid->RefuseDigits = true;
    const Integer beeps = BeepCount();
    // The x is accepted and the 7 refused, so one letter is added and one beep is heard.
    TypeText(u"x7");
    EXPECT_EQ(editor->GetText(), u"efx");
    EXPECT_EQ(BeepCount(), beeps + 1);
}

TEST_F(GridTest, ARefusedTextKeepsTheEditorAndTheCell) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
    Grid->SetFocus();
    PressKey(VK_RETURN);
    TypeText(u"new");
    // Set after typing, because each typed letter is itself written to the cell and would already
    // throw.
    Grid->RefuseWriteBack = true;
    EXPECT_THROW(Grid->SetEditorMode(false), EInvalidOperation);
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    EXPECT_TRUE(Grid->GetEditorMode());
    EXPECT_TRUE(editor->GetVisible());
    EXPECT_EQ(editor->GetText(), u"new");
    // Changing the row has to store the edited text first. The failed write ends the move before
    // the current cell has changed, so no text is lost.
    EXPECT_THROW(Grid->SetRow(2), EInvalidOperation);
    EXPECT_EQ(Grid->GetRow(), 1) << "the current cell stays with the text it could not take";
    Grid->RefuseWriteBack = false;
    // Now that the write succeeds, the same move stores "new", and the editor closes because
    // goAlwaysShowEditor is not set.
    Grid->SetRow(2);
    EXPECT_EQ((Grid->Texts[{1, 1}]), u"new");
    EXPECT_FALSE(editor->GetVisible());
}

TEST_F(GridTest, TheEditorHidesWhenItsCellScrollsAway) {
    Grid->SetRowCount(20);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing, goAlwaysShowEditor});
    Grid->SetFocus();
    Pump();
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    // Cell 1,1 leaves the view but stays the current cell, so the editor is hidden and can return
    // once row 1 is visible again.
    Grid->SetTopRow(5);
    EXPECT_FALSE(editor->GetVisible());
    Grid->SetTopRow(1);
    EXPECT_TRUE(editor->GetVisible());
    // Freeing the editor leaves the grid without one, not with a dangling one.
    delete editor;
    EXPECT_EQ(Grid->GetInplaceEditor(), nullptr);
    // Asks for the editor to be set up again, and the grid makes a new one in place of the deleted
    // one.
    Grid->InvalidateEditor();
    EXPECT_NE(Grid->GetInplaceEditor(), nullptr);
}

TEST_F(GridTest, TheEditorTakesTheCellsMaskAndLimit) {
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goEditing});
    // Two required digits, with literals kept in the text and an underscore for each blank.
    Grid->Mask = u"00;1;_";
    Grid->SetFocus();
    PressKey(VK_RETURN);
    TInplaceEdit* editor = Grid->GetInplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->IsMasked());
    EXPECT_EQ(editor->GetSelStart(), 2) << "the caret after the blanks";
    // Without Home the caret would be behind both blanks, and the 4 would have no place to go.
    PressKey(VK_HOME);
    const Integer beeps = BeepCount();
    TypeText(u"4x");
    EXPECT_EQ(BeepCount(), beeps + 1) << "the mask refuses a letter";
    EXPECT_EQ(editor->GetEditText(), u"4_");
    PressKey(VK_ESCAPE);
    EXPECT_EQ((Grid->Texts[{1, 1}]), u"") << "the cell's own text comes back, not the mask's blanks";
    Grid->Mask.clear();
    Grid->Limit = 3;
    PressKey(VK_RETURN);
    EXPECT_FALSE(editor->IsMasked());
    EXPECT_EQ(editor->GetMaxLength(), 3);
    TypeText(u"abcd");
    // The fourth letter goes beyond the limit of 3 and is dropped.
    EXPECT_EQ(editor->GetText(), u"abc");
    // The editor writes in the grid's font.
    Grid->GetFont()->SetSize(15);
    EXPECT_EQ(editor->GetFont()->GetSize(), 15);
}

TEST_F(GridTest, AnEditorNeedsAGridOwner) {
    EXPECT_THROW(TInplaceEdit(Form.get()), EInvalidCast);
}

// ---- painting

TEST_F(GridTest, PaintsEveryVisibleCellThroughDrawCell) {
    Grid->SetColCount(10);
    Grid->SetRowCount(10);
    Grid->Drawn.clear();
    Grid->Repaint();
    // Columns 0..3 (the last in part) and rows 0..3 show.
    EXPECT_EQ(Grid->Drawn.size(), 4u * 4u);
    Grid->SetDefaultDrawing(false);
    Grid->Drawn.clear();
    Grid->Repaint();
    EXPECT_EQ(Grid->Drawn.size(), 4u * 4u) << "DrawCell also without the default drawing";
}

TEST_F(GridTest, InvalidatingACellRowOrColumnRepaintsJustThose) {
    // Paints what is still pending from the setup, so that later only the area a case invalidates
    // is drawn.
    Pump();
    struct TCase {
        const char* Name;
        std::function<void()> Invalidate;
        std::vector<TGridCoord> Drawn;
    };
    const TCase cases[] = {
        {"cell", [&] { Grid->InvalidateCell(2, 2); }, {{2, 2}}},
        {"row", [&] { Grid->InvalidateRow(1); }, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"column", [&] { Grid->InvalidateCol(3); }, {{3, 0}, {3, 1}, {3, 2}, {3, 3}}},
        {"a cell out of sight", [&] { Grid->InvalidateCell(4, 4); }, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->Drawn.clear();
        c.Invalidate();
        // Paints the invalid area at once. A cell out of sight invalidates nothing, so no cell is
        // drawn then.
        Grid->Update();
        EXPECT_EQ(Grid->Drawn, c.Drawn);
    }
}

TEST_F(GridTest, DrawStatesMarkFixedSelectedFocusedAndHotCells) {
    Grid->SetDrawingStyle(gdsThemed);
    Grid->SetFocus();
    Grid->SetSelection({1, 1, 2, 2});
    // Column 1 starts at 65 and the fixed row ends at 24, so the pointer is over the title of
    // column 1.
    test::MouseMove(At(70, 10)); // over the fixed cell (1, 0)
    test::ProcessInput();
    Grid->Repaint();
    struct TCase {
        Integer Col, Row;
        TGridDrawState State;
    };
    // Cell 2,2 is the current cell, as it ends the selection. Without goDrawFocusSelected it loses
    // gdSelected, while the rest of the range, such as cell 1,1, keeps it.
    const TCase cases[] = {
        {0, 0, {gdFixed}},
        {1, 0, {gdFixed, gdHotTrack}},
        {0, 1, {gdFixed}},
        {1, 1, {gdSelected}},
        {2, 2, {gdFocused}}, // the current cell shows as focused, not selected
        {3, 3, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ((Grid->States[{c.Col, c.Row}]), c.State) << c.Col << "," << c.Row;
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goDrawFocusSelected});
    Grid->Repaint();
    EXPECT_EQ((Grid->States[{2, 2}]), (TGridDrawState{gdSelected, gdFocused}));
    // The classic style tracks nothing.
    Grid->SetDrawingStyle(gdsClassic);
    test::MouseMove(At(140, 10));
    test::ProcessInput();
    Grid->Repaint();
    EXPECT_EQ((Grid->States[{2, 0}]), TGridDrawState{gdFixed});
}

TEST_F(GridTest, PaintsInTheThreeLooks) {
    Grid->SetBounds(10, 10, 330, 150);
    Grid->SetFixedCols(1);
    Grid->SetColCount(6);
    Grid->SetRowCount(8);
    Grid->SetOptions(Grid->GetOptions() + TGridOptions{goRangeSelect});
    for (Integer c = 0; c < 6; ++c)
        for (Integer r = 0; r < 8; ++r)
            Grid->Texts[{c, r}] = r == 0 ? u"Title " + IntToStr(c) : c == 0 ? IntToStr(r) : u"Cell";
    Grid->SetFocus();
    Grid->SetSelection({2, 2, 3, 3});
    const std::pair<TGridDrawingStyle, const char*> styles[] = {
        {gdsClassic, "grid_classic"}, {gdsThemed, "grid_themed"}, {gdsGradient, "grid_gradient"}};
    for (auto [style, name] : styles) {
        Grid->SetDrawingStyle(style);
        // A lower bound on the number of colours catches a blank or hardly drawn picture, but it
        // does not compare the pictures themselves.
        for (std::size_t colours : SnapshotInEveryLook(Form.get(), name)) EXPECT_GE(colours, 4u) << name;
    }
}

// ---- streaming

TEST_F(GridTest, PublishedMembersStreamButNotTheExtents) {
    RegisterClasses({TTestGrid::StaticClass()});
    Grid->SetName(u"Grid");
    // The values set here differ from the defaults, as a property equal to its default is not
    // written. RowCount stays at 5 for that reason and must be missing from the text.
    Grid->SetColCount(7);
    Grid->SetFixedRows(0);
    Grid->SetDefaultRowHeight(18);
    Grid->SetColWidths(2, 99);
    Grid->SetDrawingStyle(gdsGradient);
    Grid->SetOptions({goVertLine, goEditing});
    TBytesStream out;
    WriteComponent(&out, Grid);
    const String text = ObjectBinaryToText(out.GetBytes());
    for (const char16_t* expected : {u"ColCount = 7", u"FixedRows = 0", u"DefaultRowHeight = 18",
                                     u"DrawingStyle = gdsGradient", u"Options = [goVertLine, goEditing]"})
        EXPECT_NE(text.find(expected), String::npos) << StringToUtf8(expected) << "\n" << StringToUtf8(text);
    EXPECT_EQ(text.find(u"ColWidths"), String::npos);
    EXPECT_EQ(text.find(u"RowCount"), String::npos) << "defaults are left out";
    auto read = std::make_unique<TTestGrid>(nullptr);
    // Built from the written bytes, so reading starts at the beginning. The new grid has its own
    // defaults, so a width of 64 for column 2 proves that the 99 was not carried over.
    TBytesStream in(out.GetBytes());
    ReadComponent(&in, read.get());
    EXPECT_EQ(read->GetColCount(), 7);
    EXPECT_EQ(read->GetFixedRows(), 0);
    EXPECT_EQ(read->GetDefaultRowHeight(), 18);
    EXPECT_EQ(read->GetColWidths(2), 64) << "widths are not stored";
    EXPECT_EQ(read->GetOptions(), (TGridOptions{goVertLine, goEditing}));
}

} // namespace
} // namespace velmora
