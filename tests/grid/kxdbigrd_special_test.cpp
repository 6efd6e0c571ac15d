// The grid's special cells (check boxes, pictures from BLOB fields, image
// indexes, copies of in-cell controls), its cell hints and hot links under
// the mouse, and column dragging fed through the message queue as the
// window presenter feeds it.
#include "grid/kxdbigrd.h"

#include "foundation/kxintl.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/customcontrol.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/timercomponent.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Makes visible what the grid decides while it paints or drags: the state of each check box, the
// answer to whether a record is selected, and whether a drag picture exists. The inherited drawing
// still runs, so pixels and traces stay those of the real grid.
class TSpecialGrid : public TkxCustomDBGrid {
public:
    // CreatePatch runs after the base constructor and only on request; the test that sets patch 11
    // needs a grid built this way.
    explicit TSpecialGrid(TComponent* AOwner, bool Published = false) : TkxCustomDBGrid(AOwner) {
        if (Published) CreatePatch();
    }
    // The state each check box was drawn with, by (column, row).
    std::map<std::pair<Integer, Integer>, bool> Boxes;
    // A later paint overwrites the state of an earlier one and nothing clears the map, so a
    // missing key means that no check box was ever drawn in that cell.
    void DrawCheckBox(const TRect& Rect, Integer ACol, Integer ARow, Boolean Checked) override {
        Boxes[{ACol, ARow}] = Checked;
        TkxCustomDBGrid::DrawCheckBox(Rect, ACol, ARow, Checked);
    }
    // The multi-selection: the records whose ID is listed.
    std::set<Integer> SelectedIDs;
    // Takes the place of the grid's own selection. It reads ID from the data set's active record,
    // so the answer depends on the record the data set stands on at the time of the call. A data
    // set without an ID field has nothing selected.
    Boolean IsSelected() override {
        TField* id = GetDataLink()->GetDataSet()->FindField(u"ID");
        return id && SelectedIDs.count(id->GetAsInteger()) > 0;
    }
    // The bitmap doubles as the drag state here: a null pointer counts as not dragging, which is
    // how the tests also check that the picture is freed.
    bool Dragging() const { return CaptureTitleBitmap != nullptr; }
    using TkxCustomDBGrid::LayoutChanged;
};

// Records the paint messages it gets and whether it was painting a copy.
class TPaintProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<bool> CopyFlags;
    void WndProc(TMessage& Message) override {
        // A non-zero WParam carries the device context of someone who wants a copy. Ordinary
        // paints arrive with zero and go to the base class, so the live control's own painting
        // adds nothing to CopyFlags.
        if (Message.Msg == WM_PAINT && Message.WParam) {
            CopyFlags.push_back(GetControlState().Contains(csPaintCopy));
            // A mark at the copy's origin.
            HDC dc = reinterpret_cast<HDC>(Message.WParam);
            // The canvas borrows the sender's device context and is detached from it before it
            // goes out of scope, so the context stays the sender's.
            TCanvas c;
            c.SetHandle(dc);
            c.GetBrush()->SetColor(clRed);
            c.FillRect(TRect{0, 0, 4, 4});
            c.SetHandle(nullptr);
            Message.Result = 0;
            return;
        }
        TCustomControl::WndProc(Message);
    }
};

// Feeds a grid's own message loop one step each time its queue runs dry,
// as a user at a real display would; a step queues input or acts.
class TScriptedInput {
public:
    // The waiter captures this, so the object has to stay where it was built for as long as the
    // waiter is installed; the destructor takes it out. Steps run inside whichever message loop is
    // waiting at that moment.
    explicit TScriptedInput(std::vector<std::function<void()>> Steps) : FSteps(std::move(Steps)) {
        SetMessageWaiter([this](UInt64 Timeout) {
            // A zero timeout is a mere poll and must not use up a step. Once the steps run out the
            // answer is also false, which tells the loop that no more input will come.
            if (Timeout == 0 || FNext >= FSteps.size()) return false;
            // FNext has already moved on when the step runs, so a step that pumps messages itself
            // would go on with the next step and not repeat its own.
            FSteps[FNext++]();
            return true;
        });
    }
    ~TScriptedInput() { SetMessageWaiter(nullptr); }
    std::size_t Done() const { return FNext; }

private:
    std::vector<std::function<void()>> FSteps;
    std::size_t FNext = 0;
};

TPoint Plus(TPoint A, TPoint B) { return TPoint{A.X + B.X, A.Y + B.Y}; }

// The point is captured by value in screen coordinates, so it is fixed when the step is made and
// does not follow a grid that scrolls or reorders its columns during the drag.
std::function<void()> MoveTo(TPoint Screen) { return [=] { QueueMouseInput(WM_MOUSEMOVE, Screen); }; }
std::function<void()> Release(TPoint Screen) { return [=] { QueueMouseInput(WM_LBUTTONUP, Screen); }; }

// The two colours let a test tell which part of the picture ended up in the cell. With an odd
// width the right half gets the extra column, as W / 2 rounds down.
TBytes BitmapBytes(Integer W, Integer H, TColor Left, TColor Right) {
    TBitmap b;
    b.SetSize(W, H);
    b.GetCanvas()->GetBrush()->SetColor(Left);
    b.GetCanvas()->FillRect(TRect{0, 0, W / 2, H});
    b.GetCanvas()->GetBrush()->SetColor(Right);
    b.GetCanvas()->FillRect(TRect{W / 2, 0, W, H});
    TBytesStream s;
    b.SaveToStream(&s);
    // The stream's buffer may be longer than what was written, so only the first GetSize() bytes
    // are taken.
    return TBytes(s.GetBytes().begin(), s.GetBytes().begin() + s.GetSize());
}

// The 8-byte header a graphic field puts before its picture.
TBytes WithHeader(const TBytes& Picture) {
    const std::uint32_t n = std::uint32_t(Picture.size());
    // The length goes in with its low byte first: a picture of 300 bytes gives 1, 0, 0, 1, 44, 1,
    // 0, 0, since 300 is 1 * 256 + 44.
    TBytes out{1, 0, 0, 1, Byte(n), Byte(n >> 8), Byte(n >> 16), Byte(n >> 24)};
    out.insert(out.end(), Picture.begin(), Picture.end());
    return out;
}

// Base of the fixtures below: a form with a data source and a grid that has no data yet. A test
// builds a data set, passes it to Bind, sets the control types and then looks at a paint trace, at
// pixels or at the grid's state. The form is the owner of the components, so they go when it does.
class KxDBGridSpecialTest : public test::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 640, 400)));
        Source = new TDataSource(Form.get());
        Make(false);
    }
    // Undoes SetUp in reverse: the trace ends first, then the form goes with the components it
    // owns, and the base class cleans up last.
    void TearDown() override {
        Scope.reset();
        Form.reset();
        ControlsTest::TearDown();
    }
    // Replaces the grid; on the first call Grid is null and the delete does nothing. The new grid
    // has neither data source nor options of the old one, so a test that calls this again has to
    // repeat Bind and its option changes.
    void Make(bool Published) {
        delete Grid;
        Grid = new TSpecialGrid(Form.get(), Published);
        Grid->SetBounds(10, 10, 560, 300);
        Grid->SetParent(Form.get());
        Pump();
    }
    void Bind(TDataSet* DataSet) {
        Source->SetDataSet(DataSet);
        Grid->SetDataSource(Source);
        Pump();
    }
    // Replaces the whole list, so columns not named in Lines lose their control type. A line reads
    // field;type;parameters, for example Pic;Bitmap;Fit Height;Source Copy.
    void SetControlTypes(const String& Lines) {
        Grid->GetControlType()->SetText(Lines);
        Grid->LayoutChanged();
        Pump();
    }
    // Repaints the whole grid under a fresh trace. The returned reference belongs to Scope, so the
    // next call of Paint ends its life; read everything from one trace before painting again.
    TCanvasTrace& Paint() {
        // The old scope has to be gone before the new one is made, because make_unique would
        // otherwise build the second while the first still exists.
        Scope.reset();
        Scope = std::make_unique<test::TTraceScope>();
        RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        return Scope->Trace();
    }
    COLORREF At(TPoint P) { return test::PixelOf(Form.get(), Grid, P); }
    // In the grid's client coordinates, as CellRect gives them. Input that goes through
    // QueueMouseInput needs ScreenAt around it.
    TPoint Centre(Integer ACol, Integer ARow) {
        const TRect r = Grid->CellRect(ACol, ARow);
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    TPoint ScreenAt(TPoint Client) { return Grid->ClientToScreen(Client); }
    // The blits whose destination is R, with their raster operations.
    static std::vector<DWORD> BlitsAt(const TCanvasTrace& T, const TRect& R) {
        // Repeated blits are kept, so a comparison with a vector of one element also proves that
        // the cell was drawn just once.
        std::vector<DWORD> out;
        for (const TCanvasTraceEntry* e : test::TraceEntries(T, ctBlt))
            if (e->Rect == R) out.push_back(e->Rop);
        return out;
    }
    // Counts blits that lie wholly within R, edges included. Tests use it to show that a cell got
    // no picture at all, where no exact destination could be named.
    static Integer BlitsInside(const TCanvasTrace& T, const TRect& R, DWORD Rop) {
        Integer n = 0;
        for (const TCanvasTraceEntry* e : test::TraceEntries(T, ctBlt))
            n += e->Rop == Rop && e->Rect.Left >= R.Left && e->Rect.Right <= R.Right && e->Rect.Top >= R.Top &&
                 e->Rect.Bottom <= R.Bottom;
        return n;
    }
    std::vector<String> ColumnOrder() {
        std::vector<String> out;
        // Column 0 is the indicator and has no field, so the list starts at 1.
        for (Integer c = 1; c < Grid->GetColCount(); ++c) out.push_back(Grid->FieldName(c));
        return out;
    }

    std::unique_ptr<TForm> Form;
    TDataSource* Source = nullptr;
    TSpecialGrid* Grid = nullptr;
    std::unique_ptr<test::TTraceScope> Scope;
};

// ---- check boxes

TEST_F(KxDBGridSpecialTest, CheckBoxesShowTheirValuesByTheColumnsRules) {
    auto* ds = new TClientDataSet(Form.get());
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Add(u"S", ftString, 5);
    ds->GetFieldDefs()->Add(u"B", ftBoolean);
    ds->GetFieldDefs()->Add(u"B2", ftBoolean);
    // The stored fields are created by hand and before Selected, which gives the calculated field
    // the last place, column 5.
    for (const char16_t* name : {u"ID", u"S", u"B", u"B2"}) ds->GetFieldDefs()->Find(name)->CreateField(ds);
    // Nothing computes a value for this field: its check boxes must come from the grid's
    // multi-selection, not from the field.
    auto* selected = new TStringField(ds);
    selected->SetFieldName(u"Selected");
    selected->SetSize(1);
    selected->SetFieldKind(fkCalculated);
    selected->SetDataSet(ds);
    ds->CreateDataSet();
    test::AppendRows(ds, {{u"1", u"y", u"True", u"True"},
                          {u"2", u"Y", u"False", u"False"},
                          {u"3", u"no", u"null", u"False"},
                          {u"4", u"", u"True", u"True"}});
    ds->First();
    Grid->SelectedIDs = {2, 3};
    // The third part is the checked value and the fourth the unchecked one. B2 has them swapped,
    // so True in record 1 draws an empty box and False in record 2 a checked one. In column S both
    // y and Y are checked, while no and the empty text are not.
    Grid->GetControlType()->SetText(
        u"S;CheckBox;Y;N\r\nB;CheckBox;True;False\r\nB2;CheckBox;False;True\r\nSelected;CheckBox;T;F");
    Bind(ds);
    Paint();
    // Columns: ID 1, S 2, B 3, B2 4, Selected 5; rows 1..4.
    const struct {
        Integer Row;
        bool S, B, B2, Selected;
    } expected[] = {{1, true, true, false, false},
                    {2, true, false, true, true},
                    {3, false, false, true, true},
                    {4, false, true, false, false}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Row);
        EXPECT_EQ(Grid->Boxes.at({2, e.Row}), e.S) << "text compared with Y regardless of case";
        EXPECT_EQ(Grid->Boxes.at({3, e.Row}), e.B) << "Boolean value";
        EXPECT_EQ(Grid->Boxes.at({4, e.Row}), e.B2) << "Boolean value inverted by a checked value False";
        EXPECT_EQ(Grid->Boxes.at({5, e.Row}), e.Selected) << "multi-selection state";
    }
    // The ID column has no control type, so its cells must never reach DrawCheckBox.
    EXPECT_EQ(Grid->Boxes.count({1, 1}), 0u);
}

TEST_F(KxDBGridSpecialTest, XStyleCheckBoxesDrawSixStrokesOnlyWhenChecked) {
    kxInternational->SetCheckBoxInGridStyle(cbStyleXmark);
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"S:String(3)"}, {u"1", u"Y"}, {u"2", u"N"}}));
    SetControlTypes(u"S;CheckBox;Y;N");
    const TCanvasTrace& t = Paint();
    // Counts black two-point lines that start strictly inside the cell and end strictly between
    // its top and bottom. Lines that run along the cell's edges are left out, so grid lines are
    // not taken for strokes of the X.
    auto strokesIn = [&](const TRect& R) {
        Integer n = 0;
        for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctLine))
            if (e->Color == COLORREF(ColorToRGB(clBlack)) && e->Points.size() == 2 && e->Points[0].X > R.Left &&
                e->Points[0].X < R.Right && e->Points[0].Y > R.Top && e->Points[0].Y < R.Bottom &&
                e->Points[1].Y > R.Top && e->Points[1].Y < R.Bottom)
                ++n;
        return n;
    };
    EXPECT_EQ(strokesIn(Grid->CellRect(2, 1)), 6);
    EXPECT_EQ(strokesIn(Grid->CellRect(2, 2)), 0);
    EXPECT_EQ(test::FindTracedText(t, u"Y"), nullptr) << "a check-box cell writes no text";
}

// ---- pictures

class KxDBGridPictureTest : public KxDBGridSpecialTest {
protected:
    // Records: 1 a picture, 2 the same behind a graphic header, 3 bytes
    // that are no picture, 4 a header over a cut-off picture, 5 nothing.
    void SetUp() override {
        KxDBGridSpecialTest::SetUp();
        // The records start with empty pictures; the bytes are written through Edit and Post
        // below, as the builder takes only text.
        DS = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Pic:Blob"},
                                             {u"1", u""}, {u"2", u""}, {u"3", u""}, {u"4", u""}, {u"5", u""}});
        const TBytes picture = BitmapBytes(PicW, PicH, clRed, clBlue);
        // A bitmap file starts with a 14-byte file header followed by the info header, so 20 bytes
        // break off inside the latter. WithHeader then records a length of 20, which agrees with
        // the cut bytes: only the picture itself is incomplete.
        const TBytes cut(picture.begin(), picture.begin() + 20);
        const TBytes values[] = {picture, WithHeader(picture), TBytes{'h', 'e', 'l', 'l', 'o', 0, 1, 2, 3, 4},
                                 WithHeader(cut)};
        DS->First();
        // Four values for five records: the fifth is reached by the last Next but not written, so
        // its field stays empty.
        for (const TBytes& v : values) {
            DS->Edit();
            DS->FieldByName(u"Pic")->SetAsBytes(v);
            DS->Post();
            DS->Next();
        }
        DS->First();
        // Makes the column wide enough for the size-mode test, which asserts a cell wider than
        // twice its height.
        DS->FieldByName(u"Pic")->SetDisplayWidth(12);
        Bind(DS);
        // Counts exceptions that escape to the application. Painting must deal with unreadable
        // pictures itself, so the tests expect Errors to stay 0.
        Application->OnException = [this](TObject*, Exception*) { ++Errors; };
    }
    void TearDown() override {
        // The handler captures this fixture and has to be gone before the form is torn down.
        Application->OnException = nullptr;
        KxDBGridSpecialTest::TearDown();
    }
    TClientDataSet* DS = nullptr;
    Integer Errors = 0;
    // Twice as wide as high; the rectangles expected for Fit Height and Fit Width rest on this
    // ratio.
    static constexpr Integer PicW = 8, PicH = 4;
};

TEST_F(KxDBGridPictureTest, EachSizeModePlacesThePictureInTheCell) {
    // The control type is set before the cell is measured, so the rectangles below start from the
    // layout that a picture column has.
    const TRect cell = [&] {
        SetControlTypes(u"Pic;Bitmap;Stretch To Fit;Source Copy");
        return Grid->CellRect(2, 1);
    }();
    const Integer L = cell.Left, T = cell.Top, W = cell.Width(), H = cell.Height();
    ASSERT_GT(W, 2 * H) << "the cell is wider than twice its height";
    // The pictures start one pixel right of the cell's left edge except when stretched. For a cell
    // 90 wide and 20 high, Fit Height gives a blit 39 wide and 19 high; Fit Width would need about
    // 45 pixels of height, so it is cut to 19 high and 89 wide.
    const struct {
        const char16_t* Mode;
        TRect Destination;
    } cases[] = {
        {u"Original Size", TRect{L + 1, T + 1, L + PicW + 1, T + PicH + 1}},
        {u"Stretch To Fit", cell},
        // Twice as wide as high: the height of the cell and twice that wide.
        {u"Fit Height", TRect{L + 1, T, L + 2 * H, T + H - 1}},
        // Half as high as wide: more than the cell's height, so its upper part.
        {u"Fit Width", TRect{L + 1, T, L + W, T + H - 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Mode));
        SetControlTypes(String(u"Pic;Bitmap;") + c.Mode + u";Source Copy");
        const TCanvasTrace& t = Paint();
        for (Integer row : {1, 2}) {
            SCOPED_TRACE(row);
            // The table holds for row 1, where the shift is zero; row 2 gets the same rectangle
            // moved down by the distance between the two rows. The stretched case uses the row's
            // own cell.
            TRect d = c.Destination;
            d.Top += Grid->CellRect(2, row).Top - T;
            d.Bottom += Grid->CellRect(2, row).Top - T;
            if (c.Destination == cell) d = Grid->CellRect(2, row);
            EXPECT_EQ(BlitsAt(t, d), std::vector<DWORD>{SRCCOPY}) << "with and without the graphic header";
        }
    }
    // A size name the grid does not know draws nothing, unlike an unknown copy mode, which falls
    // back to a plain copy.
    SetControlTypes(u"Pic;Bitmap;Any Other Size;Source Copy");
    EXPECT_EQ(BlitsInside(Paint(), Grid->CellRect(2, 1), SRCCOPY), 0);
    EXPECT_EQ(Errors, 0);
}

TEST_F(KxDBGridPictureTest, FitHeightOnAWidePictureInANarrowCellShowsItsLeftPart) {
    DS->Edit();
    // At 100 times as wide as high, the picture scaled to a cell height H is 100 * H wide and its
    // red half alone 50 * H, more than the cell. Red at both ends of the cell therefore means the
    // left part is shown unsqueezed; a picture squeezed into the cell would end in blue.
    DS->FieldByName(u"Pic")->SetAsBytes(BitmapBytes(400, 4, clRed, clBlue));
    DS->Post();
    SetControlTypes(u"Pic;Bitmap;Fit Height;Source Copy");
    Paint();
    const TRect cell = Grid->CellRect(2, 1);
    EXPECT_EQ(At(TPoint{cell.Left + 3, (cell.Top + cell.Bottom) / 2}), COLORREF(ColorToRGB(clRed)));
    EXPECT_EQ(At(TPoint{cell.Right - 3, (cell.Top + cell.Bottom) / 2}), COLORREF(ColorToRGB(clRed)));
}

TEST_F(KxDBGridPictureTest, EveryCopyModeIsTheRasterOperationItNames) {
    // The last entry is a name the grid does not know and stands for the fallback to SRCCOPY.
    const std::pair<const char16_t*, DWORD> modes[] = {
        {u"Source Copy", SRCCOPY},         {u"Source Paint", SRCPAINT},      {u"Source And", SRCAND},
        {u"Source Invert", SRCINVERT},     {u"Source Erase", SRCERASE},      {u"Not Source Copy", NOTSRCCOPY},
        {u"Not Source Erase", NOTSRCERASE}, {u"Merge Paint", MERGEPAINT},     {u"Something Else", SRCCOPY}};
    for (const auto& [name, rop] : modes) {
        SCOPED_TRACE(StringToUtf8(name));
        SetControlTypes(String(u"Pic;Bitmap;Stretch To Fit;") + name);
        EXPECT_EQ(BlitsAt(Paint(), Grid->CellRect(2, 1)), std::vector<DWORD>{rop});
        // A copy mode left behind would change how later pictures on the same canvas are combined
        // with what lies under them.
        EXPECT_EQ(Grid->GetCanvas()->GetCopyMode(), cmSrcCopy) << "the canvas's copy mode is restored";
    }
}

TEST_F(KxDBGridPictureTest, ABlobThatIsNoPictureOrACutOffOnePaintsAnEmptyCell) {
    SetControlTypes(u"Pic;Bitmap;Stretch To Fit;Source Copy");
    const TCanvasTrace& t = Paint();
    // Row 3 holds bytes that are no picture, row 4 a header with a cut-off bitmap and row 5 an
    // empty field; all three must end as a cell without a blit.
    for (Integer row : {3, 4, 5}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(BlitsInside(t, Grid->CellRect(2, row), SRCCOPY), 0);
    }
    EXPECT_EQ(Errors, 0) << "painting raised nothing";
    EXPECT_NE(test::FindTracedText(t, u"5"), nullptr) << "the other cells were painted";
}

TEST_F(KxDBGridSpecialTest, ACellTextThatCannotBeReadPaintsAnEmptyCell) {
    TClientDataSet* ds = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)"}, {u"1", u"Ann"}, {u"2", u"Bob"}});
    // The event throws for one record only, so the test can tell an emptied cell from a paint that
    // broke off.
    ds->FieldByName(u"Name")->OnGetText = [](TField* F, String& Text, Boolean) {
        if (F->GetAsString() == u"Bob") throw EConvertError(u"unreadable");
        Text = F->GetAsString();
    };
    Bind(ds);
    Integer errors = 0;
    // Installed after Bind, so only exceptions from this paint count. It captures a local variable
    // and is removed before the test returns.
    Application->OnException = [&](TObject*, Exception*) { ++errors; };
    const TCanvasTrace& t = Paint();
    Application->OnException = nullptr;
    EXPECT_EQ(errors, 0);
    EXPECT_NE(test::FindTracedText(t, u"Ann"), nullptr);
    // The ID in Bob's own row is still written: the failure costs one cell and not the row.
    EXPECT_NE(test::FindTracedText(t, u"2"), nullptr);
}

// ---- image indexes

TEST_F(KxDBGridSpecialTest, ImageIndexesPickTheImageOfTheTruncatedValue) {
    std::unique_ptr<TImageList> images(TImageList::CreateSize(16, 16));
    // The order of the colours gives the indexes: red 0, lime 1, blue 2, yellow 3.
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    for (TColor c : colours) {
        TBitmap b;
        b.SetSize(16, 16);
        b.GetCanvas()->GetBrush()->SetColor(c);
        b.GetCanvas()->FillRect(TRect{0, 0, 16, 16});
        images->Add(&b, nullptr);
    }
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Img:Float", u"N:Integer"},
                                         {u"1", u"2.9", u"1"},
                                         {u"2", u"null", u"null"},
                                         {u"3", u"-1", u"-3"},
                                         {u"4", u"0.2", u"3"}}));
    Grid->SetImageList(images.get());
    SetControlTypes(u"Img;ImageIndex;\r\nN;ImageIndex;Shrink To Fit");
    Paint();
    const COLORREF background = COLORREF(ColorToRGB(Grid->GetColor()));
    // 2.9 is cut to 2 and shows blue, where rounding would ask for yellow; 0.2 becomes 0 and shows
    // red. Null and negative values leave the background, so null is not taken for index 0.
    const struct {
        Integer Row;
        COLORREF Img, N;
    } expected[] = {{1, COLORREF(ColorToRGB(clBlue)), COLORREF(ColorToRGB(clLime))},
                    {2, background, background},
                    {3, background, background},
                    {4, COLORREF(ColorToRGB(clRed)), COLORREF(ColorToRGB(clYellow))}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.Row);
        EXPECT_EQ(At(Centre(2, e.Row)), e.Img);
        EXPECT_EQ(At(Centre(3, e.Row)), e.N);
    }
    // The list is freed at the end of this function while the grid lives on until TearDown, so the
    // grid has to let go of it first.
    Grid->SetImageList(nullptr);
}

// ---- copies of in-cell controls

class KxDBGridControlCopyTest : public KxDBGridSpecialTest {
protected:
    void SetUp() override {
        KxDBGridSpecialTest::SetUp();
        // The probe is hidden and sits on the form, so what appears in the grid can only be a
        // copy. The control type refers to it by its component name, which is why it is named
        // before SetControlTypes runs.
        Probe = new TPaintProbe(Form.get());
        Probe->SetName(u"Probe");
        Probe->SetVisible(false);
        Probe->SetParent(Form.get());
        Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)"}, {u"1", u"Ann"}, {u"2", u"Bob"},
                                             {u"3", u"Cid"}}));
        SetControlTypes(u"Name;CustomEdit;Probe;T");
        // Setting the control types already pumps paints; forgetting their flags lets each test
        // count from zero.
        Probe->CopyFlags.clear();
    }
    TPaintProbe* Probe = nullptr;
};

TEST_F(KxDBGridControlCopyTest, TheControlPaintsACopyOfItselfIntoEachRowsCell) {
    const TCanvasTrace& t = Paint();
    EXPECT_EQ(Probe->CopyFlags, (std::vector<bool>{true, true, true})) << "one copy a row, each in the copy state";
    EXPECT_FALSE(Probe->GetControlState().Contains(csPaintCopy)) << "the state is cleared afterwards";
    EXPECT_EQ(test::FindTracedText(t, u"Bob"), nullptr) << "the cell shows the control, not the text";
    // Each copy draws at its cell's origin, clipped to the cell.
    std::vector<TRect> marks;
    // The probe fills (0, 0, 4, 4) in its own coordinates. DeviceRect tells where that came out,
    // so it shows whether the grid moved the origin to the cell before asking for the copy.
    for (const TCanvasTraceEntry* e : test::TraceEntries(t, ctFillRect))
        if (e->Color == COLORREF(ColorToRGB(clRed))) marks.push_back(e->DeviceRect);
    ASSERT_EQ(marks.size(), 3u);
    for (Integer row = 1; row <= 3; ++row) {
        const TRect cell = Grid->CellRect(2, row);
        EXPECT_EQ(marks[row - 1], (TRect{cell.Left, cell.Top, cell.Left + 4, cell.Top + 4}));
    }
}

TEST_F(KxDBGridControlCopyTest, AHandlerCanKeepTheCopyOutOrAFailingDrawingEventSkipsIt) {
    std::vector<String> asked;
    // Asked once for each of the three rows, and with canShow false the probe gets no paint
    // message at all.
    Grid->OnCanShowCustomControl = [&](TObject*, TWinControl* Control, TField* Field, Boolean& canShow) {
        EXPECT_EQ(Control, Probe);
        asked.push_back(Field->GetFieldName());
        canShow = false;
    };
    Paint();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_TRUE(Probe->CopyFlags.empty());
    // The first handler is removed so that the second half depends on the throwing event alone.
    // That exception has to stay within the painting: the copy is skipped and the application
    // hears nothing.
    Grid->OnCanShowCustomControl = nullptr;
    Grid->OnDrawDataCell = [](TObject*, const TRect&, TField*, TGridDrawState) { throw EConvertError(u"drawing"); };
    Integer errors = 0;
    Application->OnException = [&](TObject*, Exception*) { ++errors; };
    Paint();
    Application->OnException = nullptr;
    EXPECT_TRUE(Probe->CopyFlags.empty());
    EXPECT_EQ(errors, 0);
}

TEST_F(KxDBGridControlCopyTest, TheLiveControlOnTheCurrentCellIsNotPaintedOver) {
    // Now the probe is the live in-cell control: a visible child of the grid, placed over cell (2,
    // 1), with the grid's current column moved there too. Rows 2 and 3 still get copies, hence two
    // flags.
    Probe->SetParent(Grid);
    Probe->SetBoundsRect(Grid->CellRect(2, 1));
    Probe->SetVisible(true);
    Grid->SetCol(2);
    Pump();
    Probe->CopyFlags.clear();
    Paint();
    EXPECT_EQ(Probe->CopyFlags, (std::vector<bool>{true, true})) << "the other rows show copies";
}

// ---- cell hints

class KxDBGridHintTest : public KxDBGridSpecialTest {
protected:
    void SetUp() override {
        KxDBGridSpecialTest::SetUp();
        DS = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(60)"},
                                             {u"1", u"Ann"},
                                             {u"123456789", u"a name far too long for its cell"},
                                             {u"3", u""}});
        // The narrow widths cut off the nine-digit ID and the long name in record 2, while Ann
        // fits and record 3 has an empty name. Each hint test picks its case from these rows.
        DS->FieldByName(u"ID")->SetDisplayWidth(4);
        DS->FieldByName(u"Name")->SetDisplayWidth(8);
        Bind(DS);
        Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowCellHint});
        Pump();
    }
    // Takes a cell, not a point. A hint is decided when the pointer enters a cell, so hovering
    // twice over one cell is not the same as coming back to it.
    void Hover(Integer ACol, Integer ARow) {
        test::MouseMove(Grid->GetHandle(), Centre(ACol, ARow));
        Pump();
    }
    // A window may exist without being shown, as when a handler takes over, so tests that mean no
    // hint at all check HintWindow for null.
    bool Showing() { return Grid->HintWindow && Grid->HintWindow->IsShowing(); }
    // Measures on a canvas of its own with the grid's font, so the result does not depend on what
    // the grid's canvas was last used for.
    Integer TextWidth(const String& S) {
        TBitmap b;
        b.GetCanvas()->GetFont()->Assign(Grid->GetFont());
        return b.GetCanvas()->TextWidth(S);
    }
    TClientDataSet* DS = nullptr;
};

TEST_F(KxDBGridHintTest, ACutOffTextShowsInAHintAtTheCellAndAFittingOneDoesNot) {
    Hover(2, 1);
    EXPECT_FALSE(Grid->HintWindow) << "the text fits";
    {
        // The trace begins before the hover, and the forced redraw makes certain that the hint's
        // text is painted while it is recorded.
        test::TTraceScope trace;
        Hover(2, 2);
        ASSERT_TRUE(Showing());
        RedrawWindow(Grid->HintWindow->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        const TCanvasTraceEntry* text = test::FindTracedText(trace.Trace(), u"a name far too long for its cell");
        ASSERT_NE(text, nullptr) << "the hint writes the whole text";
        EXPECT_EQ(text->Color, COLORREF(ColorToRGB(Screen->GetHintFont()->GetColor())));
    }
    EXPECT_EQ(Grid->HintWindow->GetCaption(), u"a name far too long for its cell");
    const TRect cell = Grid->CellRect(2, 2);
    const TPoint origin = Grid->ClientToScreen(TPoint{0, 0});
    const TRect hint = Grid->HintWindow->GetBoundsRect();
    // The hint lies over the cell and starts one pixel above it; its width comes from the text
    // plus 8 pixels and not from the cell.
    EXPECT_EQ(hint.Left, origin.X + cell.Left);
    EXPECT_EQ(hint.Top, origin.Y + cell.Top - 1);
    EXPECT_EQ(hint.Height(), cell.Height() - 2);
    EXPECT_EQ(hint.Width(), TextWidth(u"a name far too long for its cell") + 8);
    // A right-aligned field grows its hint to the left from the cell's edge.
    Hover(1, 2);
    ASSERT_TRUE(Showing());
    EXPECT_EQ(Grid->HintWindow->GetBoundsRect().Right, origin.X + Grid->CellRect(1, 2).Right);
    // Titles, the indicator and empty texts show none.
    for (TPoint c : {TPoint{2, 0}, TPoint{0, 2}, TPoint{2, 3}}) {
        Hover(c.X, c.Y);
        EXPECT_FALSE(Grid->HintWindow) << c.X << "," << c.Y;
    }
}

TEST_F(KxDBGridHintTest, AHintClosesAfterTheHidePauseOrWhenThePointerLeavesTheCell) {
    Hover(2, 2);
    ASSERT_TRUE(Showing());
    TkxGridHintWindow* first = Grid->HintWindow;
    test::MouseMove(Grid->GetHandle(), Plus(Centre(2, 2), TPoint{5, 1}));
    Pump();
    Clock::Advance(250);
    EXPECT_EQ(Grid->HintWindow, first) << "moves within the cell keep the hint";
    // Hide pause 2500 ms: at most 16 ticks of 250 ms, closed on the 17th.
    Clock::Advance(15 * 250);
    EXPECT_TRUE(Showing());
    Clock::Advance(250);
    EXPECT_FALSE(Grid->HintWindow);
    test::MouseMove(Grid->GetHandle(), Plus(Centre(2, 2), TPoint{1, 0}));
    Pump();
    EXPECT_FALSE(Grid->HintWindow) << "not again until another cell is entered";
    // Passing through another cell makes the pointer enter (2, 2) anew, which opens the hint that
    // the move inside the cell did not.
    Hover(2, 3);
    Hover(2, 2);
    ASSERT_TRUE(Showing());
    // The pointer leaves the grid: closed at the next tick, and the cell
    // shows it again when the pointer comes back.
    test::MouseMove(Form->ClientToScreen(TPoint{600, 380}));
    Pump();
    EXPECT_TRUE(Showing());
    Clock::Advance(250);
    EXPECT_FALSE(Grid->HintWindow);
    Hover(2, 2);
    EXPECT_TRUE(Showing());
}

TEST_F(KxDBGridHintTest, AHintAtTheScreensEdgeStaysOnTheScreen) {
    const TRect work = Screen->GetWorkAreaRect();
    // Leaves 200 pixels between the form's left edge and the end of the work area. The hint has to
    // move left and must not shrink, which is why its full width is checked as well.
    Form->SetLeft(work.Right - 200);
    Pump();
    Hover(2, 2);
    ASSERT_TRUE(Showing());
    const TRect hint = Grid->HintWindow->GetBoundsRect();
    EXPECT_LE(hint.Right, work.Right);
    EXPECT_EQ(hint.Width(), TextWidth(u"a name far too long for its cell") + 8);
}

TEST_F(KxDBGridHintTest, AHandlerCanTakeOverTheHint) {
    Integer called = 0;
    // Clearing DoDefault stops the grid from showing the window, not from creating it. The window
    // and the running timer are still there, so a handler can fill and show the window itself.
    Grid->OnCreateHintWindow = [&](TObject*, TkxGridHintWindow* Window, TField* Field, const TRect&, Boolean&,
                                   Integer&, Integer&, Boolean& DoDefault) {
        ++called;
        EXPECT_EQ(Field->GetFieldName(), u"Name");
        EXPECT_EQ(Window->Grid, Grid);
        DoDefault = false;
    };
    Hover(2, 2);
    EXPECT_EQ(called, 1);
    ASSERT_TRUE(Grid->HintWindow) << "the window exists";
    EXPECT_FALSE(Grid->HintWindow->IsShowing());
    EXPECT_TRUE(Grid->HintTimer && Grid->HintTimer->GetEnabled());
}

TEST_F(KxDBGridHintTest, ThePublishedGridCanShowFittingTextsToo) {
    // The new grid starts without data and without dgShowCellHint, so both are given again.
    Make(true);
    Bind(DS);
    Grid->SetOptions(Grid->GetOptions() + TkxDBGridOptions{dgShowCellHint});
    Hover(2, 1);
    EXPECT_FALSE(Grid->HintWindow);
    Grid->SetPatch(11, Variant(true));
    // The pointer has to leave cell (2, 1) before the second visit, as the changed patch matters
    // only when a cell is entered.
    Hover(2, 3);
    Hover(2, 1);
    EXPECT_TRUE(Showing());
}

// ---- hot links

TEST_F(KxDBGridSpecialTest, LinksAreHotUnderThePointerAndTheCursorComesBack) {
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Site:String(40)"},
                                         {u"1", u"http://one.example"},
                                         {u"2", u"http://two.example"}}));
    SetControlTypes(u"Site;URL-Link");
    // A cursor that is neither the default nor the hand makes the restoring visible. The pointer
    // goes from link to link before it leaves: had the grid saved its cursor again at the second
    // link, it would come back with the hand and not the cross.
    Grid->SetCursor(crCross);
    Grid->LayoutChanged();
    test::MouseMove(Grid->GetHandle(), Centre(2, 1));
    Pump();
    EXPECT_EQ(Grid->GetCursor(), crHandPoint);
    EXPECT_EQ(Grid->URLLinkActiveRow, 1);
    test::MouseMove(Grid->GetHandle(), Centre(2, 2));
    Pump();
    EXPECT_EQ(Grid->GetCursor(), crHandPoint);
    EXPECT_EQ(Grid->URLLinkActiveRow, 2);
    test::MouseMove(Grid->GetHandle(), Centre(1, 2));
    Pump();
    EXPECT_EQ(Grid->GetCursor(), crCross);
    EXPECT_EQ(Grid->URLLinkActiveRow, -1);
    EXPECT_FALSE(Grid->URLLinkActive);
}

TEST_F(KxDBGridSpecialTest, UnderThemesTheTitleUnderThePointerIsHotByItsPart) {
    test::AllLooks()[1].Apply(); // the themed system look
    ASSERT_TRUE(StyleServices()->GetEnabled());
    Grid->SetUseTFields(false);
    // Tabs separate field, width, title, a flag and the group header. Name and City share the
    // header Person, so their title cells have two bands, the header above and the column's own
    // title below.
    Grid->GetSelected()->SetText(u"ID\t5\tID\tF\t\r\nName\t8\tName\tF\tPerson\r\nCity\t8\tCity\tF\tPerson");
    Bind(test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)", u"City:String(10)"}, {u"1", u"Ann", u"Oslo"}}));
    Grid->LayoutChanged();
    Pump();
    const TRect title = Grid->CellRect(2, 0);
    auto hover = [&](TPoint P) {
        test::MouseMove(Grid->GetHandle(), P);
        Pump();
    };
    // Two pixels below the top is within the group header's band; two pixels above the bottom is
    // within the column's own title.
    hover(TPoint{title.Left + 5, title.Top + 2});
    EXPECT_TRUE(Grid->MouseOverGroupTitle) << "on the group header's band";
    EXPECT_FALSE(Grid->MouseOverGroupChild);
    hover(TPoint{title.Left + 5, title.Bottom - 2});
    EXPECT_FALSE(Grid->MouseOverGroupTitle);
    EXPECT_TRUE(Grid->MouseOverGroupChild) << "below it, on the column's own title";
    EXPECT_EQ(Grid->titleLastMouseX, 2);
    // With the left button held down on a cell the hot title stays.
    const TPoint cell = ScreenAt(Centre(1, 1));
    QueueMouseInput(WM_MOUSEMOVE, cell);
    QueueMouseInput(WM_LBUTTONDOWN, cell);
    Pump();
    // The value is read after the press, so the check compares the state before and after the move
    // over column 3. That it was not 3 already is asserted too, or an unchanged value would prove
    // nothing.
    const Integer before = Grid->titleLastMouseX;
    hover(Centre(3, 0));
    EXPECT_EQ(Grid->titleLastMouseX, before);
    EXPECT_NE(before, 3);
    // Releases the button again so that it does not stay down in the queue's input state after the
    // test.
    QueueMouseInput(WM_LBUTTONUP, ScreenAt(Centre(3, 0)));
    Pump();
}

// ---- column dragging

class KxDBGridDragTest : public KxDBGridSpecialTest {
protected:
    // No data is bound here: each test chooses between Bind for plain columns and Grouped for
    // columns under a common header. Title buttons are on, so a press that does not become a drag
    // is reported in Clicks.
    void SetUp() override {
        KxDBGridSpecialTest::SetUp();
        DS = test::BuildDataSet(Form.get(), {{u"ID:Integer", u"Name:String(10)", u"City:String(10)", u"Zip:String(5)"},
                                             {u"1", u"Ann", u"Oslo", u"0150"}});
        Grid->OnTitleButtonClick = [this](TObject*, const String& Name) { Clicks.push_back(Name); };
        Grid->SetTitleButtons(true);
    }
    void Grouped() {
        Grid->SetUseTFields(false);
        // Set before the data is bound and with the fields' own layout switched off, so the
        // columns come from this text: ID and Zip stand alone, Name and City form the group
        // Person.
        Grid->GetSelected()->SetText(u"ID\t5\tID\tF\t\r\nName\t8\tName\tF\tPerson\r\nCity\t8\tCity\tF\tPerson\r\n"
                                     u"Zip\t5\tZip\tF\t");
        Bind(DS);
        Grid->LayoutChanged();
        Pump();
    }
    // Presses at a client point and runs the steps while the grid's loop
    // waits for input.
    void Drag(TPoint From, std::vector<std::function<void()>> Steps) {
        Clock::Advance(1000); // a press, not the second of a double click
        // The script has to be in place before Pump: the grid starts its own loop while handling
        // the press, and that loop draws on the steps. When Pump returns the drag is over, and the
        // destructor removes the waiter.
        TScriptedInput script(std::move(Steps));
        QueueMouseInput(WM_MOUSEMOVE, ScreenAt(From));
        QueueMouseInput(WM_LBUTTONDOWN, ScreenAt(From));
        Pump();
    }
    // A drag from one client point to another in a few moves.
    void DragBetween(TPoint From, TPoint To) {
        std::vector<std::function<void()>> steps;
        // Each move covers another quarter of the way: from X 20 to 100 they are 40, 60, 80 and
        // 100. Multiplying before dividing keeps the rounding small, and the fourth move hits To
        // exactly.
        for (Integer i = 1; i <= 4; ++i)
            steps.push_back(MoveTo(ScreenAt(TPoint{From.X + (To.X - From.X) * i / 4, From.Y + (To.Y - From.Y) * i / 4})));
        steps.push_back(Release(ScreenAt(To)));
        Drag(From, std::move(steps));
    }
    // Three pixels inside the title's top edge, which in a grouped column is the group header's
    // band. Lower aims at the column's own title in the same way.
    TPoint Upper(Integer ACol) { return TPoint{Centre(ACol, 0).X, Grid->CellRect(ACol, 0).Top + 3}; }
    TPoint Lower(Integer ACol) { return TPoint{Centre(ACol, 0).X, Grid->CellRect(ACol, 0).Bottom - 3}; }
    TClientDataSet* DS = nullptr;
    std::vector<String> Clicks;
};

TEST_F(KxDBGridDragTest, AMoveWithinTheThresholdIsATitleClickAndBeyondItADrag) {
    Bind(DS);
    const TPoint p = Centre(2, 0);
    // Two pixels in both directions is still a click, three pixels in one direction is a drag. The
    // second gesture ends on the column it began on, so only the missing click tells the two
    // apart.
    Drag(p, {MoveTo(ScreenAt(Plus(p, TPoint{2, 2}))), Release(ScreenAt(Plus(p, TPoint{2, 2})))});
    EXPECT_EQ(Clicks, (std::vector<String>{u"Name"}));
    EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"ID", u"Name", u"City", u"Zip"}));
    Clicks.clear();
    Drag(p, {MoveTo(ScreenAt(Plus(p, TPoint{3, 0}))), Release(ScreenAt(Plus(p, TPoint{3, 0})))});
    EXPECT_TRUE(Clicks.empty()) << "a drag is no click";
    EXPECT_FALSE(Grid->Dragging()) << "the picture is freed";
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(KxDBGridDragTest, AColumnDropsOnTheColumnUnderThePointer) {
    Bind(DS);
    std::vector<std::pair<Integer, Integer>> moved;
    Grid->OnColumnMoved = [&](TObject*, Integer From, Integer To) { moved.push_back({From, To}); };
    DragBetween(Centre(1, 0), Centre(3, 0));
    EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"Name", u"City", u"ID", u"Zip"}));
    // The event counts columns without the indicator, from 0: grid columns 1 and 3 are reported as
    // 0 and 2.
    EXPECT_EQ(moved, (std::vector<std::pair<Integer, Integer>>{{0, 2}}));
    // Right of the last column, with every column in view: to the end.
    DragBetween(Centre(1, 0), TPoint{Grid->CellRect(4, 0).Right + 20, Centre(4, 0).Y});
    EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"City", u"ID", u"Zip", u"Name"}));
    // Onto the indicator: to the first scrolling column.
    DragBetween(Centre(4, 0), TPoint{3, Centre(0, 0).Y});
    EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"Name", u"City", u"ID", u"Zip"}));
    EXPECT_TRUE(Clicks.empty());
}

TEST_F(KxDBGridDragTest, GroupsMoveWholeAndGroupedColumnsStayInTheirGroup) {
    Grouped();
    // The cases build on one another: each starts from the order the previous one left. After the
    // first, Person stands in columns 3 and 4, so the second takes hold of its header at Upper(3).
    // The last two show a plain column never splitting the group: dropped on its second or first
    // member, it goes before or after both.
    const struct {
        const char* Name;
        // Functions and not points, because the titles move with every drag and a position is
        // right only when its case runs.
        std::function<TPoint()> From, To;
        std::vector<String> Order;
    } cases[] = {
        {"a group by its header lands after the column it is dropped on", [&] { return Upper(2); },
         [&] { return Centre(4, 0); }, {u"ID", u"Zip", u"Name", u"City"}},
        {"and back before it", [&] { return Upper(3); }, [&] { return Centre(2, 0); },
         {u"ID", u"Name", u"City", u"Zip"}},
        {"a grouped column cannot leave its group", [&] { return Lower(2); }, [&] { return Centre(1, 0); },
         {u"ID", u"Name", u"City", u"Zip"}},
        {"nor go to an ungrouped column on the other side", [&] { return Lower(3); }, [&] { return Centre(4, 0); },
         {u"ID", u"Name", u"City", u"Zip"}},
        {"but moves within it", [&] { return Lower(3); }, [&] { return Lower(2); }, {u"ID", u"City", u"Name", u"Zip"}},
        {"a plain column dropped inside a group moving left lands before it", [&] { return Centre(4, 0); },
         [&] { return Lower(3); }, {u"ID", u"Zip", u"City", u"Name"}},
        {"and moving right after it", [&] { return Centre(1, 0); }, [&] { return Lower(3); },
         {u"Zip", u"City", u"Name", u"ID"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DragBetween(c.From(), c.To());
        EXPECT_EQ(ColumnOrder(), c.Order);
    }
}

TEST_F(KxDBGridDragTest, LosingTheCaptureEndsTheDragWithoutAMove) {
    Bind(DS);
    const TPoint p = Centre(1, 0);
    TScriptedInput* seen = nullptr;
    (void)seen;
    Drag(p, {MoveTo(ScreenAt(Plus(p, TPoint{20, 0}))), MoveTo(ScreenAt(Centre(3, 0))),
             [&] {
                 EXPECT_TRUE(Grid->Dragging());
                 // Takes the capture away from the grid in mid-drag, as another window would. The
                 // posted WM_NULL does nothing itself but gives the waiting loop a message, so
                 // that it wakes and can see the loss.
                 SetCapture(Form->GetHandle());
                 PostMessage(Form->GetHandle(), WM_NULL, 0, 0);
             },
             Release(ScreenAt(Centre(3, 0)))});
    // The form took the capture in the script and gives it back here; Pump then works off what is
    // still queued.
    ReleaseCapture();
    Pump();
    EXPECT_FALSE(Grid->Dragging()) << "the picture is freed";
    EXPECT_EQ(ColumnOrder(), (std::vector<String>{u"ID", u"Name", u"City", u"Zip"}));
    EXPECT_TRUE(Clicks.empty());
}

TEST_F(KxDBGridDragTest, HeldNearTheRightEdgeTheGridScrollsOneColumnATick) {
    DS = test::BuildNumbered(Form.get(), 3);
    TClientDataSet* wide = test::BuildDataSet(
        Form.get(), {{u"A:String(20)", u"B:String(20)", u"C:String(20)", u"D:String(20)", u"E:String(20)",
                      u"F:String(20)", u"G:String(20)"},
                     {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}});
    Grid->SetBounds(10, 10, 300, 200);
    Bind(wide);
    // With all seven columns in view there would be nothing to scroll and the rest of the test
    // would mean nothing.
    ASSERT_LT(Grid->GetVisibleColCount(), 7);
    const Integer edge = Grid->GetClientWidth() - 3;
    std::vector<Integer> leftCols;
    // The first move goes past the threshold and starts the drag; the second brings the pointer to
    // three pixels from the right edge, where it stays.
    std::vector<std::function<void()>> steps = {MoveTo(ScreenAt(Plus(Centre(1, 0), TPoint{10, 0}))),
                                                MoveTo(ScreenAt(TPoint{edge, Centre(1, 0).Y}))};
    for (Integer i = 0; i < 8; ++i)
        steps.push_back([&] {
            // The clock moves on and the left column is read after it, so each entry is the state
            // after one more tick. WM_NULL lets the grid's loop turn once more and then ask for
            // the next step.
            Clock::Advance(100);
            leftCols.push_back(Grid->GetLeftCol());
            PostMessage(Grid->GetHandle(), WM_NULL, 0, 0);
        });
    steps.push_back(Release(ScreenAt(TPoint{edge, Centre(1, 0).Y})));
    Drag(Centre(1, 0), std::move(steps));
    ASSERT_EQ(leftCols.size(), 8u);
    EXPECT_EQ(leftCols[0], 2);
    EXPECT_EQ(leftCols[1], 3);
    // Column count includes the indicator, so it is 8 here: with two columns in view the scrolling
    // would stop at left column 6. Eight ticks are more than enough, and the equal last value
    // shows that neither the spare ticks nor the drop scrolled any further.
    EXPECT_EQ(Grid->GetLeftCol() + Grid->GetVisibleColCount(), Grid->GetColCount()) << "until the last is in view";
    EXPECT_EQ(leftCols.back(), Grid->GetLeftCol());
}

} // namespace
} // namespace velmora
