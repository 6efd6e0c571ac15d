// The grid's painting: what a frame draws (through the canvas trace), how it
// looks (PNG snapshots in each look) and the shared text writer and images.
#include "grid/kxdbigrd.h"

#include "foundation/kxintl.h"
#include "foundation/kxpaintoptions.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/region.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/canvastrace.h"
#include "tests/support/datasetbuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The using declarations make the base constructors and AlternatingEven public here, so a test can
// build the grid directly and set the flag by plain assignment.
class TPaintGrid : public TkxCustomDBGrid {
public:
    using TkxCustomDBGrid::TkxCustomDBGrid;
    using TkxCustomDBGrid::AlternatingEven;
};

// ColorToRGB turns system colours such as clBtnFace into real RGB values. Trace entries and
// surface pixels hold plain COLORREFs, so an expected TColor has to go through here before it is
// compared with either.
COLORREF Rgb(TColor C) { return COLORREF(ColorToRGB(C)); }

// Holds one shown form with a data source and a grid on it. A test usually calls Bind, changes the
// grid, then calls Paint and checks the returned trace, or reads pixels through At. Grid
// coordinates given to CellRect count the indicator as column 0 and the title as row 0, so with
// titles on, record n of the sample data (from 1) is grid row n.
class KxDBGridPaintTest : public test::LooksTest {
public:
    void SetUp() override {
        LooksTest::SetUp();
        // The first look goes on before the form is created, so the window and the grid take their
        // colours from it from the start and a test does not depend on whichever look was used
        // before.
        test::AllLooks()[0].Apply();
        Form.reset(ShowForm(Bounds(50, 50, 520, 300)));
        // The form owns both the source and the grid; the fixture keeps only raw pointers to them.
        // A test that deletes Grid has to clear or replace the pointer itself.
        Source = new TDataSource(Form.get());
        Grid = new TPaintGrid(Form.get());
        Grid->SetBounds(10, 10, 480, 240);
        Grid->SetParent(Form.get());
        Pump();
    }
    void TearDown() override {
        // The form, with the grid and the source it owns, goes before the base class tears down,
        // so no window of this test is left when the look's own cleanup runs. Grid and Source must
        // not be used after this point.
        Form.reset();
        LooksTest::TearDown();
    }
    void Bind(TDataSet* DataSet) {
        // The dataset is set on the source before the grid is attached, so the grid meets a source
        // that already has its fields. Pump then lets messages posted by the binding arrive before
        // the test measures any cell.
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
    }
    // Five records whose City values form runs: Leeds in records 1 and 2, York in 3 and 4, Bath in
    // 5. The grouping tests rely on that order, and the counting tests on Leeds and York appearing
    // twice and the names once.
    TClientDataSet* People() {
        return test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"City:String(20)"},
                                               {u"1", u"Smith", u"Leeds"},
                                               {u"2", u"Jones", u"Leeds"},
                                               {u"3", u"Brown", u"York"},
                                               {u"4", u"Green", u"York"},
                                               {u"5", u"White", u"Bath"}});
    }
    // Repaints the grid through its window and answers what was drawn.
    TCanvasTrace& Paint() {
        Scope.reset(); // the old scope goes first, or it would uninstall the new one
        Scope = std::make_unique<test::TTraceScope>();
        // The invalidation covers the whole client area and RDW_UPDATENOW sends the paint inside
        // the call, so the trace holds a full frame, not just the parts that happened to be out of
        // date.
        RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        // The trace belongs to Scope, and the next Paint destroys it. Entries and references taken
        // from one frame must be finished with, or their values copied, before another frame is
        // painted.
        return Scope->Trace();
    }
    // X and Y count from the grid's own origin, as CellRect's results do; PixelOf is given the
    // form and the grid to find the matching place on the form's surface. It reads what is already
    // painted and does not repaint.
    COLORREF At(Integer X, Integer Y) { return test::PixelOf(Form.get(), Grid, TPoint{X, Y}); }
    std::string Snapshot(const std::string& Name) {
        // Invalidates the frame and the child windows too, because the picture is of the whole
        // form. There is no RDW_UPDATENOW, so the painting happens in Pump, which has to run
        // before the surface is saved.
        RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
        return test::SaveSnapshot(*GetWindowSurface(Form->GetHandle()), Name);
    }

    // The texts drawn, in order.
    static std::vector<std::string> Texts(const TCanvasTrace& T) {
        std::vector<std::string> out;
        for (const String& s : test::TracedTexts(T)) out.push_back(StringToUtf8(s));
        return out;
    }
    // Lines drawn in a colour; horizontal ones at Y when Y >= 0.
    static std::vector<const TCanvasTraceEntry*> Lines(const TCanvasTrace& T, TColor C, Integer Y = -1) {
        std::vector<const TCanvasTraceEntry*> out;
        for (const TCanvasTraceEntry* e : test::TraceEntries(T, ctLine)) {
            if (e->Color != Rgb(C)) continue;
            // With Y given, only an entry of exactly two points that both lie at Y counts. A
            // slanted line, a vertical one or a longer polyline that merely touches Y is left out.
            // The default of -1 turns the test off.
            if (Y >= 0 && !(e->Points.size() == 2 && e->Points[0].Y == Y && e->Points[1].Y == Y)) continue;
            out.push_back(e);
        }
        return out;
    }
    static Integer Fills(const TCanvasTrace& T, TColor C) {
        Integer n = 0;
        // Counts fill operations, not painted area: one large fill adds 1, and a fill later
        // painted over still counts.
        for (const TCanvasTraceEntry* e : test::TraceEntries(T, ctFillRect)) n += e->Color == Rgb(C) ? 1 : 0;
        return n;
    }
    // The grid's pixels as the window shows them.
    std::vector<COLORREF> GridPixels() {
        std::vector<COLORREF> out;
        // Goes row by row and stops 4 pixels short of the outer width and height. For the 480 by
        // 240 grid of SetUp that gives 476 * 236 = 112336 entries. Two results can be compared
        // index by index only while the grid keeps its size.
        for (Integer y = 0; y < Grid->GetHeight() - 4; ++y)
            for (Integer x = 0; x < Grid->GetWidth() - 4; ++x) out.push_back(At(x, y));
        return out;
    }
    // A zoomed copy of the form for looking at single pixels.
    void ZoomedSnapshot(const std::string& Name, Integer Factor = 3) {
        // Snapshot also repaints the form, so the surface read below is up to date; the plain
        // picture is saved besides the zoomed one.
        Snapshot(Name);
        TSurface* surface = GetWindowSurface(Form->GetHandle());
        TBitmap zoom;
        zoom.SetSize(Form->GetWidth() * Factor, Form->GetHeight() * Factor);
        for (Integer y = 0; y < Form->GetHeight(); ++y)
            for (Integer x = 0; x < Form->GetWidth(); ++x) {
                zoom.GetCanvas()->GetBrush()->SetColor(TColor(test::PixelAt(*surface, x, y)));
                // Each source pixel becomes a square of Factor by Factor. With 3, the pixel at
                // (10, 20) fills the square from (30, 60) up to, not including, (33, 63).
                zoom.GetCanvas()->FillRect(Bounds(x * Factor, y * Factor, Factor, Factor));
            }
        test::SaveSnapshot(zoom, Name + "_zoom");
    }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TPaintGrid* Grid = nullptr;
    std::unique_ptr<test::TTraceScope> Scope;
};

// ---- the shared images and the text writer

TEST_F(KxDBGridPaintTest, SharedImageListsLiveFromTheFirstGridToTheLast) {
    ASSERT_NE(kxGetIndicators(), nullptr);
    auto* second = new TPaintGrid(Form.get());
    TImageList* indicators = kxGetIndicators();
    delete Grid;
    // The form no longer has this grid, so the pointer is cleared at once; only the second grid
    // now keeps the lists.
    Grid = nullptr;
    EXPECT_EQ(kxGetIndicators(), indicators) << "a grid is still alive";
    EXPECT_NE(kxGetDragImages(), nullptr);
    ASSERT_NE(kxGetDefaultTitleImages(), nullptr);
    delete second;
    EXPECT_EQ(kxGetIndicators(), nullptr);
    EXPECT_EQ(kxGetDragImages(), nullptr);
    Grid = new TPaintGrid(Form.get());
    ASSERT_NE(kxGetIndicators(), nullptr);
    EXPECT_EQ(kxGetIndicators()->GetCount(), 5);
    EXPECT_EQ(kxGetDragImages()->GetCount(), 2);
    TImageList* titles = kxGetDefaultTitleImages();
    EXPECT_EQ(titles->GetCount(), 6);
    EXPECT_EQ(titles->GetWidth(), 16);
    EXPECT_EQ(titles->GetHeight(), 16);
}

// The expected indicator stays 6 by 11 at 96, 120 and 144 and doubles to 12 by 22 at 192, while
// the drag images grow at each step. With the high resolution setting off, both keep their 96
// sizes even at 192.
TEST_F(KxDBGridPaintTest, ImageSizesFollowTheScreensScaling) {
    struct TCase {
        Integer PPI;
        bool HiRes;
        TSize Indicator, Drag;
    } cases[] = {
        {96, true, {6, 11}, {13, 14}},  {120, true, {6, 11}, {17, 17}}, {144, true, {6, 11}, {20, 21}},
        {192, true, {12, 22}, {26, 28}}, {192, false, {6, 11}, {13, 14}},
    };
    // The fixture's grid would keep the lists made at the starting scaling alive through the loop,
    // and the cases would then measure those. It has to go first.
    delete Grid;
    Grid = nullptr;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PPI);
        Screen->SetPixelsPerInch(c.PPI);
        kxInternational->GetHiResSettings()->SetEnabled(c.HiRes);
        // Without an owner the grid belongs to the unique_ptr and dies at the end of the pass,
        // taking the shared lists with it. The next case therefore gets lists made for its own
        // scaling.
        std::unique_ptr<TPaintGrid> g(new TPaintGrid(nullptr));
        EXPECT_EQ(kxGetIndicators()->GetWidth(), c.Indicator.cx);
        EXPECT_EQ(kxGetIndicators()->GetHeight(), c.Indicator.cy);
        EXPECT_EQ(kxGetDragImages()->GetWidth(), c.Drag.cx);
        EXPECT_EQ(kxGetDragImages()->GetHeight(), c.Drag.cy);
    }
    // Screen is global and outlives this test, so its scaling is put back for the tests that
    // follow.
    Screen->SetPixelsPerInch(96);
    Grid = new TPaintGrid(Form.get());
}

// Calls the text writer straight on a bitmap's canvas, so no form, grid or dataset is involved.
// Each case states the least number of text entries, whether the last ends in dots and whether the
// cell is filled first.
TEST(KxWriteTextLines, WritesAlignedClippedAndWrappedText) {
    TBitmap bmp;
    bmp.SetSize(200, 60);
    TCanvas* c = bmp.GetCanvas();
    c->GetFont()->SetName(u"Tahoma");
    c->GetFont()->SetHeight(-11);
    const String longText = u"a rather long text that cannot fit into the cell at all";
    const TRect cell = Rect(10, 5, 90, 55);
    struct TCase {
        const char* Name;
        String Text;
        TAlignment Alignment;
        TkxWriteTextOptions Options;
        bool RightToLeft;
        std::size_t Lines;      // text entries
        bool EndsWithEllipsis;  // the last one
        bool Filled;            // the cell filled with the brush first
    } cases[] = {
        {"ellipsis never wraps", longText, taLeftJustify, {wtoEllipsis, wtoWordWrap, wtoTransparent}, false, 1, true,
         false},
        {"word wrap breaks lines", longText, taLeftJustify, {wtoWordWrap, wtoTransparent}, false, 3, false, false},
        {"CR breaks lines", u"one\rtwo", taLeftJustify, {wtoTransparent}, false, 2, false, false},
        {"opaque fills first", u"x", taRightJustify, {}, false, 1, false, true},
        {"right on right-to-left", u"right", taRightJustify, {wtoTransparent}, true, 1, false, false},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.Name);
        HDC dc = c->GetHandle();
        if (k.RightToLeft) {
            // The mapping mode comes first, because GDI ignores the extent calls while the mode is
            // MM_TEXT. Origin 200 with extents -200 and 200 gives device x = 200 - logical x, so
            // the cell from 10 to 90 lands between 190 and 110. The vertical extents are equal and
            // leave y as it is.
            SetMapMode(dc, MM_ANISOTROPIC);
            SetWindowOrgEx(dc, 200, 0, nullptr);
            SetWindowExtEx(dc, -200, 60, nullptr);
            SetViewportExtEx(dc, 200, 60, nullptr);
        }
        // Opened after the mapping is set and once per case, so the trace holds only what this one
        // call draws.
        test::TTraceScope scope;
        // The opaque case fills the cell with the canvas brush, so a yellow fill in the trace
        // tells it apart from the transparent cases.
        c->GetBrush()->SetColor(clYellow);
        kxWriteTextLines(c, cell, 2, 2, k.Text, k.Alignment, k.Options);
        const auto texts = test::TraceEntries(scope.Trace(), ctText);
        // A wrapped text may break into more lines than the case lists, depending on the font, so
        // the count is a lower bound. For single line cases the check below makes it exact: one
        // entry more would mean that an unwanted break happened.
        EXPECT_GE(texts.size(), k.Lines);
        if (k.Lines == 1) {
            EXPECT_EQ(texts.size(), 1u);
        }
        if (!texts.empty()) {
            const String& last = texts.back()->Text;
            // The size test comes first so that substr does not start before the text. It also
            // means that dots alone do not count as a shortened text; something must stand before
            // them.
            EXPECT_EQ(last.size() > 3 && last.substr(last.size() - 3) == u"...", k.EndsWithEllipsis) << StringToUtf8(last);
        }
        EXPECT_EQ(KxDBGridPaintTest::Fills(scope.Trace(), clYellow) > 0, k.Filled);
        if (k.RightToLeft) {
            // Mirrored: logical right alignment lands on the device's left.
            ASSERT_EQ(texts.size(), 1u);
            const TRect d = texts[0]->DeviceRect;
            // A mirrored rectangle can have Left greater than Right, so the smaller one is its
            // left side on the device. The cell's logical right edge 90 maps to 200 - 90 = 110,
            // and the text must begin less than 10 pixels beyond that, below 120.
            EXPECT_LT(std::min(d.Left, d.Right), 200 - cell.Right + 10) << d.Left << " " << d.Right;
            // The canvas is shared by the cases. MM_TEXT drops the scaling but still honours the
            // window origin, so the origin has to be put back to 0 separately or later output
            // would be shifted by 200.
            SetMapMode(dc, MM_TEXT);
            SetWindowOrgEx(dc, 0, 0, nullptr);
        }
    }
}

// ---- frames

TEST_F(KxDBGridPaintTest, FramesDrawCellsTextsAndLinesByTheOptions) {
    Bind(People());
    struct TCase {
        const char* Name;
        std::function<void(TPaintGrid*)> Arrange;
        std::vector<std::string> FirstTexts;
        Integer DataLines;   // silver lines: per-cell bottoms and the vertical data lines
        Integer ShadowLines; // 3D lines
    } cases[] = {
        {"default", [](TPaintGrid*) {}, {"ID", "Name", "City", "1", "Smith", "Leeds", "2"}, -1, 0},
        {"no titles", [](TPaintGrid* g) { g->SetOptions(g->GetOptions() - TkxDBGridOptions{dgTitles}); },
         {"1", "Smith", "Leeds"}, -1, 0},
        // one data line stays: the top of the area below the last record
        {"no lines", [](TPaintGrid* g) { g->SetOptions(g->GetOptions() - TkxDBGridOptions{dgRowLines, dgColLines}); },
         {"ID", "Name"}, 1, 0},
        {"3D lines", [](TPaintGrid* g) { g->SetLineStyle(gls3D); }, {"ID"}, 0, -1},
        {"dynamic on a coloured grid", [](TPaintGrid* g) { g->SetColor(clCream); }, {"ID"}, 0, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPaintGrid* g = Grid;
        // Kept so that the end of the pass can undo Arrange. Options, line style and colour are
        // all put back, or a case such as the one without titles would carry over into the next.
        const TkxDBGridOptions options = g->GetOptions();
        c.Arrange(g);
        TCanvasTrace& t = Paint();
        const auto texts = Texts(t);
        ASSERT_GE(texts.size(), c.FirstTexts.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + std::ptrdiff_t(c.FirstTexts.size())),
                  c.FirstTexts);
        // The texts are counted over the whole frame: a second Smith would mean that a cell was
        // drawn twice.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "Smith"), 1);
        const Integer silver = Integer(Lines(t, clSilver).size()), shadow = Integer(Lines(t, clBtnShadow).size());
        // -1: many lines (per cell), else exactly that many
        EXPECT_TRUE(c.DataLines < 0 ? silver > 5 : silver == c.DataLines) << silver;
        EXPECT_TRUE(c.ShadowLines < 0 ? shadow > 5 : shadow == c.ShadowLines) << shadow;
        // every data text lies in its cell
        const TCanvasTraceEntry* smith = test::FindTracedText(t, u"Smith");
        ASSERT_NE(smith, nullptr);
        // Without titles the first record moves up to grid row 0, so the row asked for depends on
        // dgTitles. Column 2 is Name because the indicator takes column 0.
        const TRect cell = g->CellRect(2, g->GetOptions().Contains(dgTitles) ? 1 : 0);
        EXPECT_GE(smith->Rect.Left, cell.Left);
        EXPECT_LE(smith->Rect.Left, cell.Left + 4);
        EXPECT_GE(smith->Rect.Top, cell.Top);
        g->SetOptions(options);
        g->SetLineStyle(glsDynamic);
        g->SetColor(clWindow);
    }
}

TEST_F(KxDBGridPaintTest, HideAllLinesLeavesOnlyTheCellsOwnRowLines) {
    Bind(People());
    Grid->SetHideAllLines(true);
    TCanvasTrace& t = Paint();
    // the per-cell row lines stay horizontal; no vertical data line is drawn
    for (const TCanvasTraceEntry* e : Lines(t, clSilver)) {
        // A hard stop, since the next check reads the second point.
        ASSERT_EQ(e->Points.size(), 2u);
        EXPECT_EQ(e->Points[0].Y, e->Points[1].Y);
    }
    EXPECT_TRUE(Lines(t, clBlack).empty());
    EXPECT_FALSE(Lines(t, clSilver).empty());
}

// First one focused cell: the ID of record 1 is drawn highlighted with a focus rectangle while
// Smith beside it stays plain. With dgRowSelect the highlight covers the whole row and the focus
// rectangle is gone.
TEST_F(KxDBGridPaintTest, TheFocusedCurrentCellIsHighlightedAndFramed) {
    Bind(People());
    Grid->SetFocus();
    Pump();
    TCanvasTrace& t = Paint();
    const TCanvasTraceEntry* one = test::FindTracedText(t, u"1");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Color, Rgb(clHighlightText));
    EXPECT_GT(Fills(t, clHighlight), 0);
    EXPECT_FALSE(test::TraceEntries(t, ctFocusRect).empty());
    const TCanvasTraceEntry* smith = test::FindTracedText(t, u"Smith");
    EXPECT_EQ(smith->Color, Rgb(clWindowText));

    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgRowSelect});
    // This frame replaces the first one, so t, one and smith must not be used from here on.
    TCanvasTrace& rows = Paint();
    EXPECT_EQ(test::FindTracedText(rows, u"Smith")->Color, Rgb(clHighlightText));
    EXPECT_TRUE(test::TraceEntries(rows, ctFocusRect).empty());
    // the highlighted row of a white grid keeps its single silver line
    const Integer below = Grid->CellRect(2, 1).Bottom;
    EXPECT_FALSE(Lines(rows, clSilver, below).empty());
    EXPECT_TRUE(Lines(rows, clBtnShadow, below).empty());
}

TEST_F(KxDBGridPaintTest, ColourEventsAndAlternatingRowsPaintTheCells) {
    Bind(People());
    Grid->GetPaintOptions()->SetAlternatingRowColor(clCream);
    std::vector<std::string> heard;
    Grid->OnCalcCellColors = [&](TObject*, TField* f, TGridDrawState, Boolean, TFont* font, TBrush* brush) {
        // York stands in two records, so changing brush and font here must give exactly two aqua
        // fills and two maroon texts further down.
        if (f->GetFieldName() == u"City" && f->GetAsString() == u"York") {
            brush->SetColor(clAqua);
            font->SetColor(clMaroon);
        }
    };
    TCanvasTrace& t = Paint();
    // the odd data rows (2 and 4) alternate: one fill per cell
    EXPECT_GE(Fills(t, clCream), 6);
    EXPECT_EQ(Fills(t, clAqua), 2);
    Integer maroon = 0;
    for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctText)) maroon += e->Color == Rgb(clMaroon) ? 1 : 0;
    EXPECT_EQ(maroon, 2);

    // Turns the choice of rows round: counted from 0, rows 0, 2 and 4 are coloured now. Paint
    // invalidates the whole grid, so the next frame shows it without any further call.
    Grid->AlternatingEven = true;
    TCanvasTrace& even = Paint();
    EXPECT_GE(Fills(even, clCream), 9) << "rows 1, 3 and 5 now";
}

// The veto takes the Name texts out of the data rows only, since titles come with DataRow -1.
// DataCol counts from 0 without the indicator, so the order check watches the City cell of the
// first record.
TEST_F(KxDBGridPaintTest, BeforeAndAfterDrawEventsSeeEveryCellAndCanVetoParts) {
    Bind(People());
    std::vector<std::string> order;
    Grid->OnBeforeDrawCell = [&](TkxCustomDBGrid*, TkxCustomDrawGridCellInfo* info) {
        // Field is tested before it is used, because this event is not limited to cells that show
        // a field.
        if (info->DataRow >= 0 && info->Field && info->Field->GetFieldName() == u"Name")
            info->DefaultDrawContents = false;
        if (info->DataRow == 0 && info->DataCol == 2) order.push_back("before");
    };
    Integer titleAfter = 0;
    Grid->OnAfterDrawCell = [&](TkxCustomDBGrid*, TkxCustomDrawGridCellInfo* info) {
        if (info->DataRow == 0 && info->DataCol == 2) order.push_back("after");
        if (info->DataRow == -1 && info->DataCol == 1) ++titleAfter;
    };
    Grid->OnDrawDataCell = [&](TObject*, const TRect&, TField* f, TGridDrawState) {
        // Raised for each City cell, including the one whose order is recorded. The after event
        // must still follow for it and the last City text must still appear, so the grid has to
        // contain this exception within the cell.
        if (f->GetFieldName() == u"City") throw EInvalidOperation(u"handler fails");
    };
    TCanvasTrace& t = Paint();
    const auto texts = Texts(t);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Smith"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bath"), 1) << "a failing handler stops nothing";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Name"), 1) << "the title still shows";
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after"}));
    EXPECT_EQ(titleAfter, 1) << "once per title cell too";
}

// Three cells are compared over a red picture. The Name cell in row 2 keeps the red because its
// background is turned off, the City cell beside it is filled with cream as an alternating row,
// and the City cell in row 1 stays red as a plain row.
TEST_F(KxDBGridPaintTest, ACellWithoutItsBackgroundKeepsWhatTheBeforePaintHandlerDrew) {
    Bind(People());
    Grid->OnBeforePaint = [this](TObject*) {
        Grid->GetCanvas()->GetBrush()->SetColor(clRed);
        Grid->GetCanvas()->FillRect(Grid->GetClientRect());
    };
    Grid->OnBeforeDrawCell = [](TkxCustomDBGrid*, TkxCustomDrawGridCellInfo* info) {
        if (info->DataRow >= 0 && info->DataCol == 1) info->DefaultDrawBackground = false;
    };
    // plain fills leave the handler's picture anyway; alternating rows do not
    Grid->GetPaintOptions()->SetAlternatingRowColor(clCream);
    Paint();
    const TRect name = Grid->CellRect(2, 2), city = Grid->CellRect(3, 2), plain = Grid->CellRect(3, 1);
    // The spot is 3 pixels in from the top right corner of the cell, away from the left-aligned
    // text and from the lines at the edges.
    EXPECT_EQ(At(name.Right - 3, name.Top + 3), Rgb(clRed));
    EXPECT_EQ(At(city.Right - 3, city.Top + 3), Rgb(clCream));
    EXPECT_EQ(At(plain.Right - 3, plain.Top + 3), Rgb(clRed));
}

// Painting the rows needs the data link to move between records. A handler that raises in the
// middle of the frame must not leave the link on the row being drawn, nor leave the grid in the
// state it uses for the search part of a title.
TEST_F(KxDBGridPaintTest, AHandlerThatRaisesLeavesTheActiveRecordAndTheSearchRowAsTheyWere) {
    TClientDataSet* ds = People();
    Bind(ds);
    // Makes record 3 current, while the handler raises at DataRow 3, which is record 4. A link
    // left where the exception struck would therefore differ from the value saved below.
    ds->MoveBy(2);
    Pump();
    const Integer active = Grid->GetDataLink()->GetActiveRecord();
    Grid->OnBeforeDrawCell = [](TkxCustomDBGrid*, TkxCustomDrawGridCellInfo* info) {
        if (info->DataRow == 3) throw EInvalidOperation(u"handler fails");
    };
    // RedrawWindow is called directly because RDW_UPDATENOW paints inside the call, so the
    // exception comes out right here. Unlike one from OnDrawDataCell, an exception from
    // OnBeforeDrawCell leaves the frame.
    EXPECT_THROW(RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW), EInvalidOperation);
    EXPECT_EQ(Grid->GetDataLink()->GetActiveRecord(), active);
    EXPECT_EQ(ds->FieldByName(u"ID")->GetAsInteger(), 3);
    // the search part of a title raising leaves the next frame's titles intact
    Grid->SetShowSearchRow(true);
    Grid->SetRowHeights(0, Grid->GetRowHeights(0) * 2);
    Grid->OnBeforeDrawCell = [this](TkxCustomDBGrid*, TkxCustomDrawGridCellInfo* info) {
        // A title cell is announced in parts, and the top of the rectangle tells them apart: the
        // title part starts near 0, the search part lower down. With a title row 60 high, for
        // example, only a part starting below 20 raises.
        if (info->DataRow == -1 && info->Rect.Top > Grid->GetRowHeights(0) / 3) throw EInvalidOperation(u"search");
    };
    EXPECT_THROW(RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW), EInvalidOperation);
    // The handler must be off before the next Paint, which would otherwise raise again.
    Grid->OnBeforeDrawCell = nullptr;
    Grid->GetColumn(1)->SetSearchValue(u"Sm");
    TCanvasTrace& t = Paint();
    EXPECT_NE(test::FindTracedText(t, u"Name"), nullptr) << "a title, not drawn as a search cell";
    EXPECT_NE(test::FindTracedText(t, u"Sm"), nullptr);
}

// With the cities in runs of two, two and one, a value is written once per run and a red separator
// follows rows 2, 4 and 5. Row 1 has none, as its neighbour below is Leeds too.
TEST_F(KxDBGridPaintTest, GroupingShowsEachValueOnceWithSeparatorsUnderTheRuns) {
    Bind(People());
    Grid->SetGroupFieldName(u"City");
    Grid->GetLineColors()->SetGroupingColor(clRed);
    TCanvasTrace& t = Paint();
    const auto texts = Texts(t);
    for (const char* city : {"Leeds", "York", "Bath"}) EXPECT_EQ(std::count(texts.begin(), texts.end(), city), 1) << city;
    // a separator across every column under rows 2, 4 and 5
    for (Integer row : {2, 4, 5}) {
        const Integer y = Grid->CellRect(1, row).Bottom;
        EXPECT_EQ(Lines(t, clRed, y).size(), 4u) << row;
    }
    EXPECT_TRUE(Lines(t, clRed, Grid->CellRect(1, 1).Bottom).empty());
}

TEST_F(KxDBGridPaintTest, LeavingAHighlightedGroupedRowRepaintsTheLineAboveIt) {
    Bind(People());
    Grid->SetGroupFieldName(u"City");
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgRowSelect});
    TDataSet* ds = Source->GetDataSet();
    ds->Next();
    // Paints the window completely, which empties its update region. What pendingAt finds after
    // the next move is then caused by that move alone.
    Paint();
    // Asks whether a point of the Name column is waiting to be repainted. GetUpdateRgn copies into
    // an existing region, hence the empty one made first, and it must be deleted again. There may
    // be no Pump between the move and this call, since painting would empty the update region.
    auto pendingAt = [this](Integer Y) {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(Grid->GetHandle(), rgn, FALSE);
        const bool pending = PtInRegion(rgn, Grid->CellRect(2, 1).Left + 4, Y);
        DeleteObject(rgn);
        return pending;
    };
    const TRect left = Grid->CellRect(2, 2), above = Grid->CellRect(2, 1);
    ds->Next(); // within the rows shown: the grid does not scroll
    // The record moves from row 2 to row 3. Just above row 2 lies the line that belongs to the
    // group's upper row, and it must be repainted with the row left, while the middle of row 1 may
    // stay untouched.
    EXPECT_TRUE(pendingAt(left.Top - 1));
    EXPECT_FALSE(pendingAt((above.Top + above.Bottom) / 2));
    Grid->SetGroupFieldName(String());
    Paint();
    ds->Next();
    // Without grouping the same move, now leaving row 3, must not touch the strip above that row.
    EXPECT_FALSE(pendingAt(Grid->CellRect(2, 3).Top - 1));
}

// Bind is not called, so the source has no dataset and the grid no link to it. Even with the
// footer option on, no text may appear, only the fixed areas in the button colour and the rest in
// the window colour.
TEST_F(KxDBGridPaintTest, NoDatasetShowsTitleColouredFixedAreasAndNoFooterCells) {
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowFooter});
    TCanvasTrace& t = Paint();
    EXPECT_TRUE(test::TraceEntries(t, ctText).empty());
    EXPECT_GT(Fills(t, clBtnFace), 0);
    EXPECT_GT(Fills(t, clWindow), 0);
}

// Name has no footer value, yet the handler is still asked for it, so the list of names holds
// three fields. City has a value, but the handler turns its default drawing off; that leaves the
// text of the ID column as the last one in the frame.
TEST_F(KxDBGridPaintTest, FooterCellsShowTheirValuesAndSkipEmptyOnes) {
    Bind(People());
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowFooter});
    Grid->GetColumn(0)->SetFooterValue(u"5 people");
    Grid->GetColumn(2)->SetFooterValue(u"3 cities");
    std::vector<std::string> asked;
    Grid->OnDrawFooterCell = [&](TObject*, TCanvas*, const TRect&, TField* f, const String& text, Boolean& dd) {
        asked.push_back(StringToUtf8(f->GetFieldName()));
        if (text == u"3 cities") dd = false;
    };
    TCanvasTrace& t = Paint();
    const auto texts = Texts(t);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "5 people") << "footer last";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "3 cities"), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"ID", "Name", "City"}));
}

TEST_F(KxDBGridPaintTest, TitleImagesComeFromTheEventAndTheSharedGlyphs) {
    Bind(People());
    Grid->OnCalcTitleImage = [](TObject*, TField* f, TkxTitleImageAttributes& a) {
        if (f->GetFieldName() == u"Name") a.ImageIndex = 1;
        if (f->GetFieldName() == u"City") {
            a.ImageIndex = 5;
            a.Alignment = taLeftJustify;
        }
    };
    TCanvasTrace& t = Paint();
    const TRect name = Grid->CellRect(2, 0), city = Grid->CellRect(3, 0);
    Integer inName = 0, inCity = 0;
    for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctBlt)) {
        // Without a set alignment the image stands at the right, 3 pixels from the edge, so a 16
        // wide glyph starts at Right - 19. The City image is aligned left and starts at Left + 3.
        // Both width and position are compared, so other images in the frame do not count.
        if (e->Rect.Width() == 16 && e->Rect.Left == name.Right - 16 - 3) ++inName;
        if (e->Rect.Width() == 16 && e->Rect.Left == city.Left + 3) ++inCity;
    }
    EXPECT_EQ(inName, 1);
    EXPECT_EQ(inCity, 1);
    // the left image pushes the title's text right of it
    EXPECT_GE(test::FindTracedText(t, u"City")->Rect.Left, city.Left + 3 + 16);
}

TEST_F(KxDBGridPaintTest, TitleImagesAreFoundByName) {
    Bind(People());
    auto* collection = new TImageCollection(Form.get());
    collection->Add(u"star", TRasterImage(16, 16, 0xFFFF0000u));
    auto* list = new TVirtualImageList(Form.get());
    list->SetImageCollection(collection);
    // The list takes its picture from the collection by this name, so the collection must be
    // filled and assigned first.
    list->Add(u"star");
    Grid->SetTitleImageList(list);
    Grid->OnCalcTitleImage = [](TObject*, TField* f, TkxTitleImageAttributes& a) {
        // Only the name is given; the index is left alone, so the image drawn has to be found
        // through the name.
        if (f->GetFieldName() == u"Name") a.ImageName = u"star";
    };
    TCanvasTrace& t = Paint();
    const TRect name = Grid->CellRect(2, 0);
    Integer inName = 0;
    for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctBlt))
        if (e->Rect.Width() == 16 && e->Rect.Left == name.Right - 16 - 3) ++inName;
    EXPECT_EQ(inName, 1);
}

// The frame of the first paint style is the yardstick. A full repaint in the bitmap style, a
// repaint of one cell and a copy drawn through PaintTo must all match it, so footers, titles and
// alternating rows are composed alike on each path.
TEST_F(KxDBGridPaintTest, BothBufferingModesGiveTheSamePixels) {
    Bind(People());
    Grid->GetPaintOptions()->SetAlternatingRowColor(clCream);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowFooter});
    Grid->GetColumn(1)->SetFooterValue(u"total");
    Paint();
    const std::vector<COLORREF> alternate = GridPixels();
    kxInternational->SetGridPaintStyle(gpsBitmapCanvas);
    Paint();
    EXPECT_TRUE(GridPixels() == alternate);
    // a partial repaint composes the same picture
    Grid->InvalidateCell(2, 2);
    Pump();
    EXPECT_TRUE(GridPixels() == alternate);
    // and a copy painted elsewhere as well
    TBitmap copy;
    copy.SetSize(Grid->GetWidth(), Grid->GetHeight());
    Grid->PaintTo(copy.GetCanvas()->GetHandle(), 0, 0);
    const TRect client = Grid->GetClientRect();
    Integer differ = 0;
    // Compares every third pixel in both directions within the client area. The copy was painted
    // at (0, 0), so the same x and y serve for both pictures.
    for (Integer y = 0; y < client.Bottom; y += 3)
        for (Integer x = 0; x < client.Right; x += 3)
            differ += ColorToRGB(copy.GetCanvas()->GetPixel(x, y)) != At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
}

TEST_F(KxDBGridPaintTest, TitlesBreakAtTildesAndTheSearchRowShowsItsValues) {
    TClientDataSet* ds = People();
    // Set before Bind, so the label is already in place when the grid takes its titles from the
    // fields.
    ds->FieldByName(u"Name")->SetDisplayLabel(u"Family~name");
    Bind(ds);
    Grid->SetTitleLines(2);
    TCanvasTrace& t = Paint();
    const TCanvasTraceEntry* family = test::FindTracedText(t, u"Family");
    const TCanvasTraceEntry* name = test::FindTracedText(t, u"name");
    ASSERT_NE(family, nullptr);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(name->Rect.Top, family->Rect.Top);
    // the two lines sit in the middle of the title
    const TRect title = Grid->CellRect(2, 0);
    // Compares the free space above the first line with that below the second. If the two lines
    // stand 5 pixels from the top and 7 from the bottom, the difference is -2 and passes; more
    // than 4 either way fails.
    EXPECT_NEAR((family->Rect.Top - title.Top) - (title.Bottom - name->Rect.Bottom), 0, 4);

    Grid->SetTitleLines(1);
    Grid->SetShowSearchRow(true);
    // room for the search part under the title
    Grid->SetRowHeights(0, Grid->GetRowHeights(0) * 2);
    Grid->GetColumn(2)->SetSearchValue(u"Lee");
    TCanvasTrace& search = Paint();
    const TCanvasTraceEntry* lee = test::FindTracedText(search, u"Lee");
    const TCanvasTraceEntry* city = test::FindTracedText(search, u"City");
    ASSERT_NE(lee, nullptr);
    ASSERT_NE(city, nullptr);
    // The search text has to start below the title text, with an overlap of less than 2 pixels
    // allowed because text rectangles may be taller than the letters.
    EXPECT_GT(lee->Rect.Top, city->Rect.Bottom - 2) << "under the title";
    EXPECT_LT(lee->Rect.Bottom, Grid->CellRect(3, 0).Bottom + 2);
}

TEST_F(KxDBGridPaintTest, ThePadColumnFollowsThePadStyleAndTheGlobalOverride) {
    Bind(People());
    const TRect last = Grid->CellRect(3, 2);
    // A point 20 pixels right of the last column at half the height of row 2, so it lies in the
    // empty area beside a data row. That is why pcsPadHeader, which pads only the title, is
    // expected to show the window colour here.
    const Integer x = last.Right + 20, y = (last.Top + last.Bottom) / 2;
    struct TCase {
        TkxPadColumnStyle Style;
        TkxGlobalGridPadColumnStyle Global;
        TColor Expected;
    } cases[] = {
        {pcsPadHeaderAndData, UseGridSettings, clBtnFace},
        {pcsPlain, UseGridSettings, clWindow},
        {pcsPadHeader, UseGridSettings, clWindow},
        {pcsPlain, PadAll, clBtnFace},
        {pcsPadHeaderAndData, PadNone, clWindow},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Style) * 10 + int(c.Global));
        Grid->SetPadColumnStyle(c.Style);
        // The global style wins over the grid's own: PadAll pads a grid set to pcsPlain and
        // PadNone clears one set to pad everything. Only UseGridSettings lets the grid's value
        // through.
        kxInternational->GetCompatibilty()->SetGlobalGridPadColumnStyle(c.Global);
        Paint();
        EXPECT_EQ(At(x, y), Rgb(c.Expected));
    }
}

// Reads the indicator cell of row 1 pixel by pixel in browse, edit and insert state. The three
// pictures must differ pairwise, and after both cancels the first must come back exactly.
TEST_F(KxDBGridPaintTest, TheIndicatorShowsTheDatasetsState) {
    TClientDataSet* ds = People();
    Bind(ds);
    const TRect cell = Grid->CellRect(0, 1);
    auto picture = [&] {
        Paint();
        std::vector<COLORREF> p;
        for (Integer y = cell.Top; y < cell.Bottom; ++y)
            for (Integer x = cell.Left; x < cell.Right; ++x) p.push_back(At(x, y));
        return p;
    };
    const auto browse = picture();
    ds->Edit();
    Pump();
    const auto edit = picture();
    ds->Cancel();
    // The first record is current, so the new one is inserted in its place and the indicator stays
    // in row 1, where the cell was measured.
    ds->Insert();
    Pump();
    const auto insert = picture();
    ds->Cancel();
    Pump();
    EXPECT_NE(browse, edit);
    EXPECT_NE(edit, insert);
    EXPECT_NE(browse, insert);
    EXPECT_EQ(picture(), browse);
    // a coloured indicator takes the colour for the glyph's own pixels
    Grid->SetIndicatorIconColor(clRed);
    // Called for its repaint only; the pixels it returns are not needed.
    picture();
    EXPECT_GT(test::CountPixels(*GetWindowSurface(Form->GetHandle()),
                                Rect(test::SurfacePoint(Grid, {cell.Left, cell.Top}).X,
                                     test::SurfacePoint(Grid, {cell.Left, cell.Top}).Y,
                                     test::SurfacePoint(Grid, {cell.Right, cell.Bottom}).X,
                                     test::SurfacePoint(Grid, {cell.Right, cell.Bottom}).Y),
                                Rgb(clRed)),
              5);
}

// Two calls of BeginUpdate need two of EndUpdate. The window counts as not visible until the outer
// one ends, and only then does the grid ask for a repaint.
TEST_F(KxDBGridPaintTest, UpdatesNestAndRedrawOnlyAtTheOutermostEnd) {
    Bind(People());
    Grid->BeginUpdate();
    Grid->BeginUpdate();
    EXPECT_FALSE(IsWindowVisible(Grid->GetHandle()));
    Grid->EndUpdate(true);
    EXPECT_FALSE(IsWindowVisible(Grid->GetHandle()));
    Grid->EndUpdate(true);
    EXPECT_TRUE(IsWindowVisible(Grid->GetHandle()));
    TRect update;
    // Tested before any Pump, while the repaint asked for by the outermost EndUpdate is still
    // waiting.
    EXPECT_TRUE(GetUpdateRect(Grid->GetHandle(), &update, false));
    // One end too many must leave the count at zero. Were it to drop below, the next BeginUpdate
    // would only bring it back to zero and no longer stop the redrawing.
    Grid->EndUpdate(true); // not below nothing
    EXPECT_TRUE(IsWindowVisible(Grid->GetHandle()));
}

TEST_F(KxDBGridPaintTest, RightToLeftGridsAreDrawnMirrored) {
    Bind(People());
    const TCanvasTraceEntry* ltr = test::FindTracedText(Paint(), u"Smith");
    ASSERT_NE(ltr, nullptr);
    // Copied as a number, because the second Paint below destroys the trace that ltr points into.
    const Integer ltrLeft = ltr->DeviceRect.Left;
    SetMiddleEastLocale(true);
    Grid->SetBiDiMode(bdRightToLeft);
    TCanvasTrace& t = Paint();
    const TCanvasTraceEntry* rtl = test::FindTracedText(t, u"Smith");
    ASSERT_NE(rtl, nullptr);
    const Integer width = Grid->GetClientRect().Right;
    // On a mirrored device context Left may be the larger side, so the smaller of the two is
    // taken. The Name text, near the left in the normal layout, must now lie wholly in the right
    // half.
    EXPECT_GT(std::min(rtl->DeviceRect.Left, rtl->DeviceRect.Right), width / 2) << ltrLeft;
    Snapshot("kxdbigrd_rtl");
    // The locale setting is global, so it is switched back for the tests that follow.
    SetMiddleEastLocale(false);
}

TEST_F(KxDBGridPaintTest, AGroupedTitleShowsOneHeaderAcrossItsColumns) {
    Grid->SetUseTFields(false);
    // The parts of a line are separated by tabs: field, width, label, a flag and the group title.
    // ID leaves the last part empty and stands alone; Name and City share Person and so get one
    // header above both.
    Grid->GetSelected()->SetText(u"ID\t5\tID\tF\t\r\nName\t14\tName\tF\tPerson\r\nCity\t14\tCity\tF\tPerson");
    Bind(People());
    // The title row is doubled so that the group header and the child titles have room one above
    // the other.
    Grid->SetRowHeights(0, Grid->GetRowHeights(0) * 2);
    TCanvasTrace& t = Paint();
    const TRect name = Grid->CellRect(2, 0), city = Grid->CellRect(3, 0);
    const TCanvasTraceEntry* person = test::FindTracedText(t, u"Person");
    ASSERT_NE(person, nullptr);
    // centred across both columns, above the child titles
    const Integer centre = (person->Rect.Left + person->Rect.Right) / 2;
    EXPECT_NEAR(centre, (name.Left + city.Right) / 2, 3);
    EXPECT_LT(person->Rect.Bottom, test::FindTracedText(t, u"Name")->Rect.Top + 2);
    // no dark line down between the two columns through the header
    const Integer middle = name.Top + (name.Bottom - name.Top) / 2;
    for (const TCanvasTraceEntry* e : Lines(t, clBlack)) {
        // Looks only at vertical lines on the border between Name and City. Other lines are passed
        // over, and one on that border may begin no higher than half the title row, where the
        // child titles start.
        if (e->Points.size() != 2 || e->Points[0].X != e->Points[1].X || e->Points[0].X != name.Right) continue;
        EXPECT_GE(std::min(e->Points[0].Y, e->Points[1].Y), middle) << "a line through the header";
    }
    ZoomedSnapshot("kxdbigrd_grouped_titles");
}

TEST_F(KxDBGridPaintTest, AboveNinetySixDotsPerInchTheGlyphsAreDrawnAsShapes) {
    Bind(People());
    Grid->OnCalcTitleImage = [](TObject*, TField* f, TkxTitleImageAttributes& a) {
        a.ImageIndex = f->GetFieldName() == u"ID" ? 1 : f->GetFieldName() == u"Name" ? 4 : 0;
    };
    const auto polygons = [](const TCanvasTrace& T) { return test::TraceEntries(T, ctPolygon).size(); };
    // At 96 dots per inch the glyphs come from image lists, so no polygon may be drawn. The count
    // is taken at once, before the next Paint replaces this trace.
    EXPECT_EQ(polygons(Paint()), 0u) << "images at 96 dots per inch";
    Screen->SetPixelsPerInch(144);
    TCanvasTrace& t = Paint();
    // the arrow indicator, and per title a triangle or an arrow head
    EXPECT_GE(polygons(t), 4u);
    EXPECT_FALSE(test::TraceEntries(t, ctEllipse).empty()) << "the filter mark";
    ZoomedSnapshot("kxdbigrd_glyphs_144");
    // Put back only after the zoomed picture, which paints the form again and must still see the
    // higher scaling.
    Screen->SetPixelsPerInch(96);
}

// ---- faults mended

TEST_F(KxDBGridPaintTest, RowsFromTwoHundredFiftySixOnKeepTheirGroupingLineFlags) {
    Form->SetBounds(0, 0, 400, 5000);
    Grid->GetFont()->SetHeight(-6);
    Grid->SetBounds(0, 0, 380, 4900);
    TClientDataSet* ds = test::BuildNumbered(Form.get(), 400);
    Bind(ds);
    // A hard stop, because the rows tested below, up to 299, must really be on the screen.
    ASSERT_GT(Grid->GetVisibleRowCount(), 300);
    Grid->SetGroupFieldName(u"Name");
    // groups of two: Name "g1", "g1", "g2", "g2", ...
    ds->First();
    for (Integer i = 0; i < 400; ++i) {
        ds->Edit();
        // The integer division gives neighbours the same name: records 0 and 1 get g0, 2 and 3 get
        // g1, and 280 and 281 get g140. Counted from 0, an even row thus begins a pair and an odd
        // one ends it.
        ds->FieldByName(u"Name")->SetAsString(u"g" + IntToStr(i / 2));
        ds->Post();
        ds->Next();
    }
    ds->First();
    Pump();
    Grid->GetLineColors()->SetGroupingColor(clRed);
    TCanvasTrace& t = Paint();
    // a separator under the second row of each pair, far down too
    for (Integer dataRow : {1, 281}) EXPECT_FALSE(Lines(t, clRed, Grid->CellRect(1, dataRow + 1).Bottom).empty());
    for (Integer dataRow : {0, 280}) EXPECT_TRUE(Lines(t, clRed, Grid->CellRect(1, dataRow + 1).Bottom).empty());
    TkxColumn* name = Grid->GetColumn(1);
    for (Integer row : {0, 255, 256, 280, 299}) {
        SCOPED_TRACE(row);
        // the first of a pair has no line below it, the second none above it
        EXPECT_EQ(name->RowFlags(row) & 1, row % 2 == 0 ? 1 : 0);
        EXPECT_EQ(name->RowFlags(row) & 2, row % 2 == 1 ? 2 : 0);
    }
}

// A descendant that takes over the slots a frame goes through.
class TSlotGrid : public TPaintGrid {
public:
    using TPaintGrid::TPaintGrid;
    TCustomImageList* Titles = nullptr;
    Integer DrawInfos = 0;
    std::set<std::string> Detected; // fields whose colours were asked
    void WriteTextLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                        TAlignment Alignment, TkxWriteTextOptions WriteOptions) override {
        TPaintGrid::WriteTextLines(ACanvas, ARect, DX, DY, u"<" + S + u">", Alignment, WriteOptions);
    }
    void WriteTitleLines(TCanvas* ACanvas, const TRect& ARect, Integer DX, Integer DY, const String& S,
                         TAlignment Alignment, TkxWriteTextOptions WriteOptions) override {
        TPaintGrid::WriteTitleLines(ACanvas, ARect, DX, DY, u"#" + S, Alignment, WriteOptions);
    }
    TCustomImageList* EffectiveTitleImageList() override {
        // Null means that no list was set, and the grid's own choice applies.
        return Titles ? Titles : TPaintGrid::EffectiveTitleImageList();
    }
    void DoCalcCellColorsDetect(TField* Field, TGridDrawState State, TBrush* ABrush, TFont* AFont,
                                Boolean Highlight) override {
        // The field may be null, so its name is taken only when there is one. The set keeps each
        // name once, however many cells ask.
        if (Field) Detected.insert(StringToUtf8(Field->GetFieldName()));
        TPaintGrid::DoCalcCellColorsDetect(Field, State, ABrush, AFont, Highlight);
    }
    void CalcDrawInfo(TGridDrawInfo& DrawInfo) override {
        ++DrawInfos;
        TPaintGrid::CalcDrawInfo(DrawInfo);
    }
};

TEST_F(KxDBGridPaintTest, AFrameGoesThroughTheSlotsADescendantOverrides) {
    // The fixture's grid makes way for the descendant, which gets the same bounds and parent. Grid
    // has to be set again before Bind and Paint, as both work through it; slots keeps the real
    // type for the added members.
    delete Grid;
    auto* slots = new TSlotGrid(Form.get());
    Grid = slots;
    Grid->SetBounds(10, 10, 480, 240);
    Grid->SetParent(Form.get());
    Bind(People());
    auto* titles = new TImageList(Form.get());
    titles->SetSize(24, 24);
    TBitmap glyph;
    glyph.SetSize(24, 24);
    titles->Add(&glyph, nullptr);
    slots->Titles = titles;
    Grid->OnCalcTitleImage = [](TObject*, TField* f, TkxTitleImageAttributes& a) {
        if (f->GetFieldName() == u"Name") a.ImageIndex = 0;
    };
    TCanvasTrace& t = Paint();
    const auto texts = Texts(t);
    auto has = [&](const char* s) { return std::find(texts.begin(), texts.end(), s) != texts.end(); };
    EXPECT_TRUE(has("<Smith>"));
    EXPECT_TRUE(has("<Bath>"));
    EXPECT_FALSE(has("Smith"));
    EXPECT_TRUE(has("#Name"));
    // Titles must go through the title writer alone. A text in angle brackets here would mean that
    // they also passed through the one for data cells.
    EXPECT_FALSE(has("<Name>"));
    EXPECT_EQ(slots->Detected, (std::set<std::string>{"ID", "Name", "City"}));
    EXPECT_GT(slots->DrawInfos, 0);
    // The title image comes from the descendant's list, at its size.
    const TRect name = Grid->CellRect(2, 0);
    Integer inName = 0;
    for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctBlt))
        if (e->Rect.Width() == 24 && e->Rect.Left == name.Right - 24 - 3) ++inName;
    EXPECT_EQ(inName, 1);
    // TitleImageRect takes the grid column, as CellRect does, and must report the size of the list
    // that the override returned.
    EXPECT_EQ(Grid->TitleImageRect(2).Width(), 24);
}

TEST_F(KxDBGridPaintTest, DefaultDrawDataCellWritesAFieldNoColumnShows) {
    TClientDataSet* ds = People();
    // Hidden before Bind, so the grid builds columns for ID and Name only and City remains a field
    // without a column.
    ds->FieldByName(u"City")->SetVisible(false);
    Bind(ds);
    ASSERT_EQ(Grid->GetFieldCount(), 2);
    bool raised = false;
    Grid->OnDrawDataCell = [&](TObject*, const TRect& r, TField* f, TGridDrawState s) {
        if (f->GetFieldName() != u"Name") return;
        // The grid lets a frame go on when this event raises, so a failure would otherwise pass
        // unseen. The flag carries it out of the handler to the check after Paint.
        try {
            Grid->DefaultDrawDataCell(r, ds->FieldByName(u"City"), s);
        } catch (...) {
            raised = true;
        }
    };
    TCanvasTrace& t = Paint();
    EXPECT_FALSE(raised);
    const auto texts = Texts(t);
    // The handler draws City once in the Name cell of each record, so both Leeds records and the
    // single Bath record must show up, read from the record being drawn.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Leeds"), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bath"), 1);
}

// ---- looks

TEST_F(KxDBGridPaintTest, LooksSnapshots) {
    Bind(People());
    Grid->SetTitleButtons(true);
    Grid->OnCalcTitleImage = [](TObject*, TField* f, TkxTitleImageAttributes& a) {
        a.ImageIndex = f->GetFieldName() == u"ID" ? 1 : f->GetFieldName() == u"Name" ? 2 : 5;
    };
    // a middle tone, readable under light and dark text
    Grid->GetPaintOptions()->SetAlternatingRowColor(TColor(0xC0A080));
    Grid->SetGroupFieldName(u"City");
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowFooter, dgFooter3DCells});
    Grid->GetColumn(0)->SetFooterValue(u"5");
    Grid->GetColumn(1)->SetFooterValue(u"people");
    const auto colours = SnapshotInEveryLook(Form.get(), "kxdbigrd_looks");
    for (std::size_t n : colours) EXPECT_GT(n, 4u);
}

TEST_F(KxDBGridPaintTest, GroupingAndBackgroundSnapshots) {
    Bind(People());
    Grid->SetGroupFieldName(u"City");
    ZoomedSnapshot("kxdbigrd_grouping");
    Grid->SetGroupFieldName(String());
    TBitmap tile;
    tile.SetSize(24, 24);
    // Builds a chequered tile of squares 6 pixels wide. At (0, 0) the sum is 0 and the pixel
    // white, at (6, 0) it is 1 and tinted, at (6, 6) it is 2 and white again.
    for (Integer y = 0; y < 24; ++y)
        for (Integer x = 0; x < 24; ++x)
            tile.GetCanvas()->SetPixel(x, y, ((x / 6 + y / 6) % 2) ? TColor(0xE0F0FF) : TColor(0xFFFFFF));
    Grid->GetPaintOptions()->GetBackgroundBitmap()->SetGraphic(&tile);
    Grid->GetPaintOptions()->SetBackgroundOptions({coFillDataCells});
    Snapshot("kxdbigrd_background");
    // the picture shows through the data cells
    const TRect cell = Grid->CellRect(2, 3);
    std::set<COLORREF> seen;
    for (Integer x = cell.Left; x < cell.Right; ++x) seen.insert(At(x, cell.Bottom - 2));
    EXPECT_TRUE(seen.count(COLORREF(0xE0F0FF)));
    // taking the picture away shows plain cells again
    TPicture none;
    Grid->GetPaintOptions()->SetBackgroundBitmap(&none);
    Paint();
    // The tile repeats every 12 pixels, and steps of 7 do not fall in with that, so the samples
    // would soon hit a tinted square if the picture were still drawn.
    for (Integer x = cell.Left; x < cell.Right; x += 7) EXPECT_NE(At(x, cell.Bottom - 2), COLORREF(0xE0F0FF));
}

TEST_F(KxDBGridPaintTest, ABackgroundPictureFollowsTheGridsSizeAndTitleColour) {
    Bind(People());
    // Left half red, right half blue, stretched over the whole grid.
    TBitmap halves;
    halves.SetSize(2, 2);
    for (Integer y = 0; y < 2; ++y) {
        halves.GetCanvas()->SetPixel(0, y, clRed);
        halves.GetCanvas()->SetPixel(1, y, clBlue);
    }
    TkxGridPaintOptions* options = Grid->GetPaintOptions();
    options->SetBackgroundDrawStyle(bdsStretch);
    options->GetBackgroundBitmap()->SetGraphic(&halves);
    options->SetBackgroundOptions({coFillDataCells, coBlendFixedRow});
    Paint();
    const Integer w = Grid->GetWidth();
    // With a width of 480 the halves meet at 240 and x is 270, in the blue part. At 600 they meet
    // at 300, so the same x lies in the red part. A picture still stretched to the old size would
    // show blue there.
    const Integer x = w / 2 + 30; // right of the middle, left of the middle once 120 wider
    const TRect cell = Grid->CellRect(2, 2);
    auto around = [&](Integer X) {
        std::set<COLORREF> seen;
        for (Integer i = X - 3; i <= X + 3; ++i) seen.insert(At(i, cell.Bottom - 2));
        return seen;
    };
    // The point and its neighbours must lie within the columns, since only data cells are filled
    // with the picture here.
    ASSERT_LT(x + 3, Grid->CellRect(Grid->GetColCount() - 1, 2).Right);
    EXPECT_TRUE(around(x).count(Rgb(clBlue)));
    Grid->SetWidth(w + 120);
    Pump();
    Paint();
    EXPECT_TRUE(around(x).count(Rgb(clRed)));
    EXPECT_FALSE(around(x).count(Rgb(clBlue)));
    // The blended title row is tinted by the title colour.
    auto titlePixel = [&] {
        const TRect t = Grid->CellRect(2, 0);
        return At(t.Right - 4, t.Top + 3); // red of the picture's left half
    };
    const COLORREF plain = titlePixel();
    Grid->SetTitleColor(clBlue);
    Grid->SetTitleAlignment(taCenter); // a relayout
    Paint();
    const COLORREF blue = titlePixel();
    // The red part must fall by more than 16, so a rounding difference is not taken for tinting.
    // If it was 200 before, it has to be below 184 under the blue title colour.
    EXPECT_LT(Integer(GetRValue(blue)) + 16, Integer(GetRValue(plain))) << std::hex << plain << " " << blue;
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// Following the dataset one record down past the last row moves the rows
// already painted and repaints only what they uncover: the window then
// shows what a full repaint shows.
TEST_F(KxDBGridPaintTest, FastRecordScrollingMovesThePaintedRows) {
    Bind(test::BuildNumbered(Form.get(), 60));
    Grid->SetFocus();
    Pump();
    TDataSet* ds = Source->GetDataSet();
    // Goes to the last row shown and lets the grid paint, so the single step that follows is the
    // one that scrolls.
    ds->MoveBy(Grid->GetVisibleRowCount() - 1);
    Pump();
    ds->Next();
    // The uncovered row and the rows the indicator left and reached (with
    // the first, under the titles), not the rows between.
    auto pendingAt = [this](Integer Row) {
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(Grid->GetHandle(), rgn, FALSE);
        const TRect cell = Grid->CellRect(1, Row);
        const bool pending = PtInRegion(rgn, cell.Left + 2, (cell.Top + cell.Bottom) / 2);
        DeleteObject(rgn);
        return pending;
    };
    // Asked before Pump, while the update region still shows what the step left to be painted. Row
    // 3 was only moved, so it must not be waiting; the row now current must be.
    EXPECT_FALSE(pendingAt(3));
    EXPECT_TRUE(pendingAt(Grid->GetRow()));
    Pump();
    // The picture made of moved rows and repainted strips is kept, then compared with one painted
    // in full.
    const std::vector<COLORREF> scrolled = GridPixels();
    RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump();
    EXPECT_EQ(scrolled, GridPixels());
    // Without the fast path the whole data area repaints.
    Grid->GetPaintOptions()->SetFastRecordScrolling(false);
    ds->Next();
    EXPECT_TRUE(pendingAt(3));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

TEST_F(KxDBGridPaintTest, TheIndicatorButtonShowsInTheCornerCell) {
    Bind(People());
    auto* button = new TkxIButton(Form.get());
    button->SetCaption(u"ab");
    button->SetParent(Grid);
    Grid->SetIndicatorButton(button);
    // Read while the button is attached but not yet sized, so it is the row height the expected
    // values start from.
    const Integer title = Grid->GetRowHeights(0);
    button->SetBounds(7, 3, 20, title + 10);
    EXPECT_EQ(button->GetLeft(), 0);
    EXPECT_EQ(button->GetTop(), 0);
    EXPECT_EQ(Grid->GetColWidths(0), 19);
    // The title row grows to the button; the titles' text is centred on it.
    EXPECT_EQ(Grid->GetRowHeights(0), title + 10 - 1);
    // The button is 10 higher than the old title row; half of that, 5, moves the text to the
    // middle, and 2 more are its usual distance from the top.
    EXPECT_EQ(Grid->GetTitleTextOffset(), 5 + 2);
    TCanvasTrace& t = Paint();
    const TCanvasTraceEntry* caption = test::FindTracedText(t, u"ab");
    ASSERT_NE(caption, nullptr);
    EXPECT_LT(caption->Rect.Left, Grid->GetColWidths(0) + 1);
}

} // namespace
} // namespace velmora
