// The inspector's painting: what a frame draws (through the canvas trace)
// and how it looks (PNG snapshots in each look).
#include "recordview/kxdatainspector.h"

#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/datasetbuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Draws a data inspector on a form and checks the frame, both through the texts and lines a canvas
// trace records and through snapshots in every look. A test adds items, mostly binds a few records
// with Bind, then calls Paint, which forces a redraw under a new trace scope; Texts and Count turn
// that trace into the number of times a string was drawn. The form destroys the inspector with it.
// The trace Paint returns belongs to Scope, so it must be read before the next Paint replaces it.
class DataInspectorPaintTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // The look is chosen before the form is built, so the form and the inspector are created
        // under the same look in every test.
        test::AllLooks()[0].Apply();
        Form.reset(ShowForm(Bounds(50, 50, 460, 320)));
        Source = new TDataSource(Form.get());
        Inspector = new TkxDataInspector(Form.get());
        Inspector->SetBounds(10, 10, 420, 260);
        Inspector->SetParent(Form.get());
        Pump();
    }
    void TearDown() override {
        // The trace scope goes before the form, so nothing the form does while it is destroyed
        // falls inside it.
        Scope.reset();
        Form.reset();
        LooksTest::TearDown();
    }
    TClientDataSet* People(Integer Count) {
        TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(20)", u"Paid:String(1)"}});
        // IDs count from 1 and Paid alternates from Y: People(3) gives 1/Name1/Y, 2/Name2/N and
        // 3/Name3/Y. A Count of 0 leaves the set without rows.
        for (Integer i = 1; i <= Count; ++i)
            test::AppendRows(ds, {{IntToStr(i), u"Name" + IntToStr(i), i % 2 ? u"Y" : u"N"}});
        // Tests with one data column expect the values of row 1, so the cursor has to start there.
        ds->First();
        return ds;
    }
    // The source gets its data set first, so the inspector is attached to a source that already
    // has records. The Pump lets pending messages run before the test looks at the result.
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Inspector->SetDataSource(Source);
        Pump();
    }
    // Without a Field the item stays unbound, and the tests give such an item its text through
    // SetEditText.
    TkxInspectorItem* Add(TkxInspectorCollection* C, const String& Caption, const String& Field = String()) {
        TkxInspectorItem* item = C->Add();
        item->SetCaption(Caption);
        if (!Field.empty()) item->SetDataField(Field);
        return item;
    }
    TCanvasTrace& Paint() {
        // The old scope must end before the new one starts. The assignment alone would construct
        // the new scope while the old one was still alive, and the two would overlap.
        Scope.reset();
        Scope = std::make_unique<test::TTraceScope>();
        // The null rectangle and region invalidate the whole client area, and RDW_UPDATENOW paints
        // it before the call returns, inside the new scope.
        RedrawWindow(Inspector->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        return Scope->Trace();
    }
    // Converted to UTF-8 so that the tests can compare with plain literals and a failure prints
    // readable text.
    static std::vector<std::string> Texts(const TCanvasTrace& T) {
        std::vector<std::string> out;
        for (const String& s : test::TracedTexts(T)) out.push_back(StringToUtf8(s));
        return out;
    }
    // Whole strings are compared, so "A" does not count "A1", and "Name" does not count "Name1".
    static Integer Count(const std::vector<std::string>& Texts, const std::string& Text) {
        return Integer(std::count(Texts.begin(), Texts.end(), Text));
    }
    std::unique_ptr<TForm> Form;
    // Source and Inspector are plain pointers to objects created with the form as owner; they must
    // not be used once Form is reset.
    TDataSource* Source = nullptr;
    TkxDataInspector* Inspector = nullptr;
    // Null until the first Paint, so frames drawn during SetUp or Bind are not in a trace that a
    // test reads.
    std::unique_ptr<test::TTraceScope> Scope;
};

TEST_F(DataInspectorPaintTest, SharedIndicatorImagesLiveFromTheFirstInspectorToTheLast) {
    ASSERT_NE(kxInspectorIndicators(), nullptr);
    // Taken as a baseline instead of a fixed number; the test only relies on one more inspector
    // adding one user and its deletion removing it again.
    const Integer users = kxInspectorIndicatorUsers();
    EXPECT_EQ(kxInspectorIndicators()->GetCount(), 3);
    EXPECT_EQ(kxInspectorIndicators()->GetWidth(), 11);
    auto* second = new TkxDataInspector(Form.get());
    EXPECT_EQ(kxInspectorIndicatorUsers(), users + 1);
    delete second;
    EXPECT_EQ(kxInspectorIndicatorUsers(), users);
    // Destroying the form destroys the fixture's inspector, the last user, and the shared image
    // list must go with it. TearDown later resets an already empty Form, which does nothing.
    Form.reset();
    Inspector = nullptr;
    EXPECT_EQ(kxInspectorIndicators(), nullptr);
}

TEST_F(DataInspectorPaintTest, CaptionsAndValuesOfTheRecordArePainted) {
    Add(Inspector->GetItems(), u"Number", u"ID");
    Add(Inspector->GetItems(), u"Name", u"Name");
    // Two items read the current record and this one has no field, so bound and unbound values are
    // checked in the same frame. With one data column only record 1 shows, hence "1" and "Name1"
    // exactly once.
    TkxInspectorItem* own = Add(Inspector->GetItems(), u"Note");
    own->SetEditText(u"own text");
    Bind(People(3));
    const auto texts = Texts(Paint());
    for (const char* t : {"Number", "Name", "Note", "1", "Name1", "own text"}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(Count(texts, t), 1);
    }
}

TEST_F(DataInspectorPaintTest, MappedPickListsAndThePaintTextEvent) {
    TkxInspectorItem* mapped = Add(Inspector->GetItems(), u"Colour");
    mapped->GetPickList()->SetMapList(true);
    // Each line holds the shown text, a tab and the stored value, so the stored "G" is painted as
    // "Green".
    mapped->GetPickList()->GetItems()->SetText(u"Red\tR\r\nGreen\tG\r\n");
    mapped->SetEditText(u"G");
    TkxInspectorItem* unknown = Add(Inspector->GetItems(), u"Other");
    unknown->GetPickList()->SetMapList(true);
    unknown->GetPickList()->GetItems()->SetText(u"Red\tR\r\n");
    unknown->SetEditText(u"X"); // no entry: an empty cell
    TkxInspectorItem* plain = Add(Inspector->GetItems(), u"Plain");
    plain->SetEditText(u"before");
    // The handler would change every item's text in the same way, so the counts below show for
    // which items its result is used.
    Inspector->OnCalcDataPaintText = [](TkxDataInspector*, TkxInspectorItem* Item, String& Text) {
        Text = Item->GetCaption() + u"!";
    };
    Inspector->ApplySettings();
    const auto texts = Texts(Paint());
    EXPECT_EQ(Count(texts, "Green"), 1);      // a pick-list item ignores the event
    EXPECT_EQ(Count(texts, "Plain!"), 1);     // a plain item shows the event's text
    EXPECT_EQ(Count(texts, "before"), 0);
    EXPECT_EQ(Count(texts, "X"), 0);
    // A value with no entry does not turn the item into a plain one: its cell stays empty and does
    // not take the event's "Other!".
    EXPECT_EQ(Count(texts, "Other!"), 0);
}

TEST_F(DataInspectorPaintTest, WithTwoRecordsBufferedTheThirdColumnIsEmptyBackground) {
    Add(Inspector->GetItems(), u"Name", u"Name");
    // One column more than there are records: columns 1 and 2 show Name1 and Name2, and column 3
    // has no record to draw. Each name counted once shows that no record is repeated to fill it.
    Inspector->SetDataColumns(3);
    Bind(People(2));
    const auto texts = Texts(Paint());
    EXPECT_EQ(Count(texts, "Name1"), 1);
    EXPECT_EQ(Count(texts, "Name2"), 1);
    EXPECT_EQ(Inspector->GetRecordDataLink()->GetRecordCount(), 2);
    // the link's record is back where the paint found it
    EXPECT_EQ(Inspector->GetRecordDataLink()->GetActiveRecord(), 0);
}

TEST_F(DataInspectorPaintTest, CheckBoxItemsDrawACheckBoxInsteadOfTheirText) {
    TkxInspectorItem* paid = Add(Inspector->GetItems(), u"Paid", u"Paid");
    paid->GetPickList()->SetDisplayAsCheckbox(true);
    paid->GetPickList()->GetItems()->SetText(u"Y\r\nN\r\n");
    Bind(People(2));
    TCanvasTrace& trace = Paint();
    const auto texts = Texts(trace);
    EXPECT_EQ(Count(texts, "Y"), 0);
    // Column 1 is the first data column and row 0 the only item. The box stands at the left of the
    // cell because ovHorzCenterCheckboxes is not among the default options.
    const TRect cell = Inspector->CellRect(1, 0);
    const TRect box = Inspector->CheckboxRect(cell, paid);
    EXPECT_EQ(box.Left, cell.Left + 3);
    EXPECT_EQ(box.Width(), 17);
}

TEST_F(DataInspectorPaintTest, AtOneHundredFortyFourDotsPerInchTheCheckBoxIsEighteenPixels) {
    Screen->SetPixelsPerInch(144);
    TkxInspectorItem* item = Add(Inspector->GetItems(), u"Flag");
    // A made-up cell, 200 wide and 24 high with its centre at (200, 32), keeps the numbers below
    // independent of the grid's layout.
    const TRect cell{100, 20, 300, 44};
    const TRect box = Inspector->CheckboxRect(cell, item);
    EXPECT_EQ(box.Width(), 18);
    EXPECT_EQ(box.Height(), 18);
    // The left margin is 3 pixels at 96 dots per inch; times 144/96 that is 4.5, so rounding
    // either way passes.
    EXPECT_GE(box.Left - cell.Left, 4);
    EXPECT_LE(box.Left - cell.Left, 5);
    Inspector->SetOptions(Inspector->GetOptions() + TkxDataInspectorOptions{ovHorzCenterCheckboxes});
    const TRect centred = Inspector->CheckboxRect(cell, item);
    // Half of 18 is 9, so the box runs from 191 to 209 across and from 23 to 41 down.
    EXPECT_EQ(centred, (TRect{200 - 9, 32 - 9, 200 + 9, 32 + 9}));
    // Screen is shared by all tests, so the resolution must be put back. The checks above are
    // EXPECTs, which do not leave the test early, so this line is reached even when one fails.
    Screen->SetPixelsPerInch(96);
}

TEST_F(DataInspectorPaintTest, EventsSeeEveryCellAndCanTakeOverTheDrawing) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
    a->SetEditText(u"a text");
    // The child gives A an expand button, but A stays collapsed, so A1 has no row and must not
    // reach the handlers.
    Add(a->GetItems(), u"A1");
    Add(Inspector->GetItems(), u"B")->SetEditText(u"b text");
    Inspector->ApplySettings();
    std::vector<String> captions, data;
    Integer beforePaint = 0;
    Inspector->OnBeforePaint = [&](TkxDataInspector*) { ++beforePaint; };
    Inspector->OnDrawCaptionCell = [&](TkxDataInspector*, TkxInspectorItem* I, Boolean, TRect, TRect, Boolean& D) {
        captions.push_back(I->GetCaption());
        // False suppresses the built-in drawing of the cell. Captions refuse B and the data
        // handler below refuses A, so each row keeps just one of its two texts: "A" and "b text".
        D = I->GetCaption() != u"B";
    };
    Inspector->OnDrawDataCell = [&](TkxDataInspector*, TkxInspectorItem* I, Boolean, TRect, Boolean& D) {
        data.push_back(I->GetCaption());
        D = I->GetCaption() != u"A";
    };
    const auto texts = Texts(Paint());
    EXPECT_EQ(beforePaint, 1);
    // Each visible cell is reported once, from the top row down.
    EXPECT_EQ(captions, (std::vector<String>{u"A", u"B"}));
    EXPECT_EQ(data, (std::vector<String>{u"A", u"B"}));
    EXPECT_EQ(Count(texts, "A"), 1);
    EXPECT_EQ(Count(texts, "B"), 0);
    EXPECT_EQ(Count(texts, "a text"), 0);
    EXPECT_EQ(Count(texts, "b text"), 1);
    // the expand button's centre is stored for the mouse
    EXPECT_GT(a->ButtonPoint.X, 0);
}

TEST_F(DataInspectorPaintTest, TheActiveItemIsAnnouncedOnceAfterItChanged) {
    Add(Inspector->GetItems(), u"A");
    TkxInspectorItem* b = Add(Inspector->GetItems(), u"B");
    Inspector->ApplySettings();
    std::vector<String> announced;
    Inspector->OnAfterSelectCell = [&](TkxDataInspector*, TkxInspectorItem* I) {
        announced.push_back(I ? I->GetCaption() : u"-");
    };
    Paint();
    // Nothing changed since the frame before, so this one must not announce A again.
    Paint();
    Inspector->SetActiveItem(b);
    Paint();
    EXPECT_EQ(announced, (std::vector<String>{u"A", u"B"}));
}

TEST_F(DataInspectorPaintTest, CustomControlsPaintTheirImageInEveryRecordColumn) {
    auto* edit = new TEdit(Form.get());
    edit->SetName(u"NameEdit");
    edit->SetParent(Form.get());
    TkxInspectorItem* item = Add(Inspector->GetItems(), u"Custom");
    item->SetEditText(u"edit text");
    // The edit starts as a child of the form; the checks after the paint expect the inspector to
    // have taken it over as its own child and kept it hidden.
    item->SetCustomControl(edit);
    std::vector<Boolean> asked;
    item->OnCanShowCustomControl = [&](TkxDataInspector*, TkxInspectorItem*, Boolean& CanShow) {
        asked.push_back(true);
        CanShow = true;
    };
    Inspector->SetDataColumns(2);
    Bind(People(2));
    const auto texts = Texts(Paint());
    // Only that the handler was asked is checked, not how often, as the number of calls is not
    // part of the contract here.
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(edit->GetParent(), Inspector);
    EXPECT_FALSE(edit->GetVisible());
    // drawn by the edit itself, into the cell of each record
    EXPECT_EQ(Count(texts, "edit text"), 2);
    item->OnCanShowCustomControl = [](TkxDataInspector*, TkxInspectorItem*, Boolean& CanShow) { CanShow = false; };
    // Once the control is refused, the string is gone from both cells.
    EXPECT_EQ(Count(Texts(Paint()), "edit text"), 0);
}

TEST_F(DataInspectorPaintTest, ExpandGlyphsAndRightToLeftFramesPaint) {
    TkxInspectorItem* a = Add(Inspector->GetItems(), u"Group");
    Add(a->GetItems(), u"Child")->SetEditText(u"child value");
    // One solid colour, so the pixel at the button's centre is red wherever inside the glyph it
    // falls. The collapse glyph is the one shown because the group is expanded.
    TBitmap glyph;
    glyph.SetSize(9, 9);
    glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 9, 9));
    Inspector->GetButtonOptions()->SetCollapseGlyph(&glyph);
    a->SetExpanded(true);
    Inspector->SetOptions(Inspector->GetOptions() + TkxDataInspectorOptions{ovShowTreeLines});
    auto texts = Texts(Paint());
    EXPECT_EQ(Count(texts, "child value"), 1);
    // Painting stores this point, so it is read after Paint. It is relative to the inspector, and
    // SurfacePoint converts it to the form's surface.
    const TPoint p = a->ButtonPoint;
    EXPECT_EQ(test::PixelAt(*GetWindowSurface(Form->GetHandle()), test::SurfacePoint(Inspector, p).X,
                            test::SurfacePoint(Inspector, p).Y),
              COLORREF(ColorToRGB(clRed)));
    Inspector->SetBiDiMode(bdRightToLeft);
    texts = Texts(Paint());
    EXPECT_EQ(Count(texts, "child value"), 1);
    EXPECT_EQ(Count(texts, "Child"), 1);
}

TEST_F(DataInspectorPaintTest, TheIndicatorRowShowsTheDatasetsState) {
    Add(Inspector->GetItems(), u"Name", u"Name");
    Inspector->GetIndicatorRow()->SetEnabled(true);
    Inspector->GetIndicatorRow()->SetCaption(u"Fields");
    TClientDataSet* ds = People(2);
    Bind(ds);
    std::vector<Integer> columns;
    // The handler leaves its Boolean alone, so the normal drawing goes on and "Fields" still
    // appears. It is called for column 0, the captions, and column 1, the single data column.
    Inspector->OnDrawIndicatorCell = [&](TkxDataInspector*, Integer ACol, TRect, Boolean&) { columns.push_back(ACol); };
    const auto texts = Texts(Paint());
    EXPECT_EQ(Count(texts, "Fields"), 1);
    EXPECT_EQ(columns, (std::vector<Integer>{0, 1}));
}

// ---- looks

TEST_F(DataInspectorPaintTest, LooksSnapshots) {
    TkxInspectorItem* person = Add(Inspector->GetItems(), u"Person");
    Add(person->GetItems(), u"Number", u"ID");
    Add(person->GetItems(), u"Name", u"Name");
    person->SetExpanded(true);
    TkxInspectorItem* paid = Add(Inspector->GetItems(), u"Paid", u"Paid");
    paid->GetPickList()->SetDisplayAsCheckbox(true);
    paid->GetPickList()->GetItems()->SetText(u"Y\r\nN\r\n");
    TkxInspectorItem* colour = Add(Inspector->GetItems(), u"Colour");
    colour->GetPickList()->SetMapList(true);
    colour->GetPickList()->GetItems()->SetText(u"Red\tR\r\nGreen\tG\r\n");
    colour->SetEditText(u"R");
    Inspector->SetOptions(Inspector->GetOptions() + TkxDataInspectorOptions{ovShowTreeLines, ovActiveRecord3DLines});
    Inspector->GetIndicatorRow()->SetEnabled(true);
    // Two columns over three records leave one record outside the buffer, so the horizontal bar
    // has something to scroll.
    Inspector->SetDataColumns(2);
    Inspector->SetScrollBars(ssBoth);
    Bind(People(3));
    const auto colours = SnapshotInEveryLook(Form.get(), "kxdatainspector_looks");
    // One value comes back for each of the three looks. The ASSERT stops the test if a look is
    // missing, before the values are compared.
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours) EXPECT_GT(n, 4u);
    // focused: the current row framed, the current record's cell highlighted
    Inspector->SetFocus();
    Pump();
    for (std::size_t n : SnapshotInEveryLook(Form.get(), "kxdatainspector_looks_focused")) EXPECT_GT(n, 4u);
}

TEST_F(DataInspectorPaintTest, EveryLineStyleDrawsAFrame) {
    Add(Inspector->GetItems(), u"Name", u"Name");
    Add(Inspector->GetItems(), u"Number", u"ID");
    Bind(People(2));
    // With the focus the in-place editor can appear over the current cell, and it draws the cell's
    // text a second time.
    Inspector->SetFocus();
    for (TkxDataInspectorLineStyle style : {ovNoLines, ovDottedLine, ovLight3DLine, ovDark3DLine, ovButtonLine}) {
        SCOPED_TRACE(int(style));
        Inspector->SetLineStyleCaption(style);
        Inspector->SetLineStyleData(style);
        TCanvasTrace& trace = Paint();
        // Holds for ovNoLines too: the frame still contains at least one line when both line
        // styles are off.
        EXPECT_FALSE(test::TraceEntries(trace, ctLine).empty());
        // Once in the frame, and once more by the in-place editor over it.
        const TInplaceEdit* editor = Inspector->GetInplaceEditor();
        EXPECT_EQ(Count(Texts(trace), "Name1"), editor && editor->GetVisible() ? 2 : 1);
    }
}

} // namespace
} // namespace velmora
