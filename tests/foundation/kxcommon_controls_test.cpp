/*
 * Exercises the kxcommon helpers for painting, parent and owner lookups, input, ControlType lists,
 * rich text and version checks. Painting helpers draw on a fresh white bitmap and are judged by
 * its pixels or by the canvas calls a trace records; input helpers are judged by the keyboard
 * table and the messages left in the queue. Small classes declared here give the helpers class
 * names to recognise and published ControlType lists to read. Order matters inside several tests:
 * a trace starts after the canvas is set up, the common-controls version is read before it is
 * changed, and the rich text reader and stream from one call are passed on to the next.
 */
#include "foundation/kxcommon.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/controls/customframe.h"
#include "platform/controls/panels.h"
#include "platform/data/clientdataset.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text.h"
#include "platform/richtext/richedit.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/streams.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Parents of the pack's hosts and of a plain grid, known here only by their
// class names, as the helpers know them.
namespace standin {
using velmora::TCustomGrid;
// Derives straight from TCustomGrid with no pack class in between, so it must count as a grid but
// not as a pack grid.
class TStringGrid : public TCustomGrid {
    VELMORA_CLASS(TStringGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
};
class TkxCustomDBGrid : public TCustomGrid {
    VELMORA_CLASS(TkxCustomDBGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
};
// Has TkxCustomDBGrid and TCustomGrid as ancestors, so the parent tests must see it both as a grid
// and as a pack grid.
class TkxDBGrid : public TkxCustomDBGrid {
    VELMORA_CLASS(TkxDBGrid, TkxCustomDBGrid)
public:
    using TkxCustomDBGrid::TkxCustomDBGrid;
};
// Descends from TCustomControl and not from a grid, so the inspector tests must accept it while
// the grid tests refuse it.
class TkxDataInspector : public TCustomControl {
    VELMORA_CLASS(TkxDataInspector, TCustomControl)
public:
    using TCustomControl::TCustomControl;
};
} // namespace standin

// A dataset publishing its ControlType list, as the pack's datasets do.
class TTypedDataSet : public TClientDataSet {
    VELMORA_CLASS_PUBLISHED(TTypedDataSet, TClientDataSet)
public:
    using TClientDataSet::TClientDataSet;
    // Returns a borrowed pointer; the dataset keeps ownership, and the list dies with it.
    TStrings* GetControlType() const { return FControlType.get(); }

private:
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
};

// Publishing under this exact name lets code that knows only the base dataset class reach the list
// through its type information.
VELMORA_PUBLISHED(TTypedDataSet) { r.Property(u"ControlType", &TTypedDataSet::GetControlType); }

// A control with its own ControlType list and the switch that sends the
// helpers to the dataset's list instead.
class TTypedControl : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTypedControl, TComponent)
public:
    using TComponent::TComponent;
    TStrings* GetControlType() const { return FControlType.get(); }
    // Starts false, which makes the helpers read the control's own list. It is a public member so
    // that a test can flip it directly.
    Boolean FControlInfoInDataSet = false;

private:
    std::unique_ptr<TStringList> FControlType = std::make_unique<TStringList>();
};

VELMORA_PUBLISHED(TTypedControl) {
    r.Property(u"ControlType", &TTypedControl::GetControlType);
    r.Property(u"ControlInfoInDataSet", &TTypedControl::FControlInfoInDataSet);
}

class ControlHelpersTest : public test::ControlsTest {
protected:
    // A white bitmap of the size with a canvas to draw on.
    static std::unique_ptr<TBitmap> WhiteBitmap(Integer W, Integer H) {
        // The brush colour must be set before FillRect, which paints with the current brush. The
        // uniform background lets tests count whatever a helper has drawn, and the brush is still
        // white when the caller gets the bitmap.
        auto bmp = std::make_unique<TBitmap>();
        bmp->SetSize(W, H);
        bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
        bmp->GetCanvas()->FillRect(Rect(0, 0, W, H));
        return bmp;
    }
};

// ---- paint-copy and parent tests

TEST_F(ControlHelpersTest, ParentTestsFollowTheParentsClassAndThePaintCopyState) {
    // Controls created with the form as owner are freed along with it, so the raw pointers below
    // need no delete.
    std::unique_ptr<TForm> owner(ShowForm());
    TForm* form = owner.get();
    struct Case {
        const char* Name;
        TWinControl* Parent;
        bool Grid, KxGrid, Inspector;
    };
    auto* plain = new TPanel(form);
    auto* stringGrid = new standin::TStringGrid(form);
    auto* kxGrid = new standin::TkxDBGrid(form);
    auto* inspector = new standin::TkxDataInspector(form);
    // The casts give the braced list a single element type; without them the loop's range could
    // not be deduced from four unrelated pointer types.
    for (TWinControl* p : {static_cast<TWinControl*>(plain), static_cast<TWinControl*>(stringGrid),
                           static_cast<TWinControl*>(kxGrid), static_cast<TWinControl*>(inspector)})
        p->SetParent(form);
    const std::vector<Case> cases = {
        {"no parent", nullptr, false, false, false},
        {"panel", plain, false, false, false},
        {"string grid", stringGrid, true, false, false},
        {"pack grid", kxGrid, true, true, false},
        {"data inspector", inspector, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each row gets its own edit with no owner, held by the unique_ptr alone, so no state
        // carries over from one parent to the next.
        auto edit = std::make_unique<TEdit>(nullptr);
        edit->SetParent(c.Parent);
        for (bool copying : {false, true}) {
            SCOPED_TRACE(copying ? "painted as a copy" : "outside a paint pass");
            // The state is copied, changed in one flag and written back, which keeps the edit's
            // other state flags as they were.
            TControlState state = edit->GetControlState();
            if (copying) state.Include(csPaintCopy);
            else state.Exclude(csPaintCopy);
            edit->SetControlState(state);
            EXPECT_EQ(kxInPaintCopyState(edit->GetControlState()), copying);
            EXPECT_EQ(IsInGrid(edit.get()), c.Grid);
            // The paint variants need both conditions: the right parent and csPaintCopy. For the
            // string grid this is false in the first pass and true in the second, while IsInGrid
            // stays true in both.
            EXPECT_EQ(IsInGridPaint(edit.get()), c.Grid && copying);
            EXPECT_EQ(IsInkxGridPaint(edit.get()), c.KxGrid && copying);
            EXPECT_EQ(IsInkxObjectView(edit.get()), c.Inspector);
            EXPECT_EQ(IsInkxObjectViewPaint(edit.get()), c.Inspector && copying);
        }
        // Takes the edit off its parent before the unique_ptr destroys it, as the parent lives on
        // until the form goes.
        edit->SetParent(nullptr);
    }
    EXPECT_FALSE(IsInGrid(nullptr));
}

// ---- combo button faces

TEST_F(ControlHelpersTest, EllipsisDotsTakeAnEighthOfTheWidthAndMoveWhenPressed) {
    const COLORREF black = ColorToRGB(clBlack);
    struct Case {
        const char* Name;
        TRect R;
        TButtonState State;
        TControlState ControlState;
        // Side is the edge length of one dot: a width of 16 gives 16 / 8 = 2, and a width of 7
        // still gives 1. In the formula below, D is 1 when pressed and 0 otherwise, and divisions
        // drop the remainder. The offset rectangle gives X = 10 + 0 + 16 / 2 - 1 = 17 and Y = 4 +
        // 0 + 17 / 2 - 1 = 11.
        Integer Side, X, Y; // the middle square
    };
    // X = Left + D + (Right - Left) / 2 - 1, Y = Top + D + (Bottom + 1 - Top) / 2 - 1.
    const std::vector<Case> cases = {
        {"16 wide", Rect(0, 0, 16, 16), bsUp, {}, 2, 7, 7},
        {"7 wide", Rect(0, 0, 7, 7), bsUp, {}, 1, 2, 3},
        {"pressed", Rect(0, 0, 16, 16), bsDown, {}, 2, 8, 8},
        {"pressed in a paint copy moves too", Rect(0, 0, 16, 16), bsDown, {csPaintCopy}, 2, 8, 8},
        {"offset rectangle", Rect(10, 4, 26, 20), bsUp, {}, 2, 17, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bmp = WhiteBitmap(32, 32);
        kxDrawEllipsis(bmp->GetCanvas(), c.R, c.State, true, true, true, c.ControlState);
        TSurface& s = *bmp->GetSurface();
        // Edge and fill are switched off in this call, so black must cover exactly three squares,
        // 3 * 2 * 2 = 12 pixels at 16 wide. The count rules out stray pixels, and the loop below
        // then pins down where the squares are.
        EXPECT_EQ(test::CountPixels(s, Rect(0, 0, 32, 32), black), 3 * c.Side * c.Side);
        // Dots start two sides apart, which leaves a gap of one side. At 16 wide the left edges
        // are 7 - 4 = 3, 7 and 11.
        for (Integer dx : {-2 * c.Side, 0, 2 * c.Side})
            EXPECT_TRUE(test::AllPixels(s, Rect(c.X + dx, c.Y, c.X + dx + c.Side, c.Y + c.Side), black));
    }
}

TEST_F(ControlHelpersTest, EllipsisEdgeIsFlatOnlyWhilePressedOutsideAPaintCopy) {
    // Reduces a drawing to a map of white and other pixels, so two looks can be compared as a
    // whole without naming edge colours.
    auto draw = [&](TButtonState state, TControlState controlState, bool noEdge, bool transparent) {
        auto bmp = WhiteBitmap(20, 20);
        kxDrawEllipsis(bmp->GetCanvas(), Rect(0, 0, 20, 20), state, true, noEdge, transparent, controlState);
        return test::PixelMap(*bmp->GetSurface(), Rect(0, 0, 20, 20), ColorToRGB(clWhite));
    };
    const auto up = draw(bsUp, {}, false, false);
    const auto pressed = draw(bsDown, {}, false, false);
    const auto pressedCopy = draw(bsDown, {csPaintCopy}, false, false);
    const auto bare = draw(bsUp, {}, true, true);
    // Up and pressed could differ through the moved dots alone. The two pressed drawings both move
    // their dots by the same step, so the next inequality has to come from something other than
    // the dots.
    EXPECT_NE(up, pressed);
    EXPECT_NE(pressed, pressedCopy); // a copy shows the raised edge (dots still move)
    // Without edge and fill only the dots are drawn.
    Integer nonWhite = 0;
    // In this map a '.' marks a pixel that is not white. At 20 wide a dot's side is 20 / 8 = 2,
    // hence the 12 pixels expected below.
    for (const std::string& row : bare)
        for (char ch : row) nonWhite += ch == '.';
    EXPECT_EQ(nonWhite, 3 * 2 * 2);
    // The filled face covers the middle; the transparent one leaves it.
    auto face = [&](bool transparent) {
        auto bmp = WhiteBitmap(20, 20);
        kxDrawEllipsis(bmp->GetCanvas(), Rect(0, 0, 20, 20), bsUp, true, false, transparent, {});
        // Pixel (4, 4) lies inside the edge and clear of the dots, which sit on rows 9 and 10 at
        // this size, so it shows only whether the face was filled.
        return test::PixelAt(*bmp->GetSurface(), 4, 4);
    };
    EXPECT_EQ(face(true), ColorToRGB(clWhite));
    EXPECT_EQ(face(false), ColorToRGB(clBtnFace));
}

TEST_F(ControlHelpersTest, GlyphCopiesTheBitmapsPixelsOfTheRectangle) {
    TBitmap glyph;
    glyph.SetSize(20, 20);
    glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 20, 20));
    // Blue fills just the rectangle that will be drawn, with red all around it. A copy that
    // started from the glyph's top left corner, or took too much, would bring red pixels along.
    glyph.GetCanvas()->GetBrush()->SetColor(clBlue);
    glyph.GetCanvas()->FillRect(Rect(4, 4, 10, 10));
    auto bmp = WhiteBitmap(20, 20);
    kxDrawGlyph(&glyph, bmp->GetCanvas(), Rect(4, 4, 10, 10), bsUp, true, true, true, {});
    EXPECT_TRUE(test::AllPixels(*bmp->GetSurface(), Rect(4, 4, 10, 10), ColorToRGB(clBlue)));
    // The copied area is 6 by 6, so 36 of the 400 pixels change and the others must still be
    // white.
    EXPECT_EQ(test::CountPixels(*bmp->GetSurface(), Rect(0, 0, 20, 20), ColorToRGB(clWhite)), 400 - 36);
}

TEST_F(ControlHelpersTest, DropDownArrowLooksFollowStateEnabledAndPaintCopy) {
    // Collects every pixel row by row, so equal results mean the whole button looks the same,
    // arrow and face included.
    auto draw = [&](TButtonState state, bool enabled, TControlState controlState) {
        auto bmp = WhiteBitmap(17, 21);
        kxDrawDropDownArrow(bmp->GetCanvas(), Rect(0, 0, 17, 21), state, enabled, controlState);
        std::vector<COLORREF> pixels;
        for (Integer y = 0; y < 21; ++y)
            for (Integer x = 0; x < 17; ++x) pixels.push_back(test::PixelAt(*bmp->GetSurface(), x, y));
        return pixels;
    };
    const auto up = draw(bsUp, true, {});
    EXPECT_NE(draw(bsDown, true, {}), up);
    // A paint copy ignores the pressed state completely here, unlike the ellipsis button, whose
    // dots still move.
    EXPECT_EQ(draw(bsDown, true, {csPaintCopy}), up);
    EXPECT_EQ(draw(bsExclusive, true, {}), draw(bsDown, true, {}));
    EXPECT_NE(draw(bsUp, false, {}), up);
    EXPECT_EQ(draw(bsDown, false, {}), draw(bsUp, false, {})); // disabled wins
}

TEST_F(ControlHelpersTest, FocusRectangleOutlinesInHighlightAndRestoresTheCanvas) {
    auto bmp = WhiteBitmap(30, 20);
    TCanvas* canvas = bmp->GetCanvas();
    // Brush style, pen colour and text colour are given values that differ from what the outline
    // needs, so a helper that failed to put one back would be noticed at the end.
    canvas->GetBrush()->SetStyle(bsSolid);
    canvas->GetPen()->SetColor(clGreen);
    SetTextColor(canvas->GetHandle(), ColorToRGB(clMaroon));
    // Tracing begins only after the setup, so the entries counted below come from the helper's own
    // calls.
    test::TTraceScope scope;
    kxDrawFocusRect(canvas, Rect(2, 2, 28, 18));
    auto rects = test::TraceEntries(scope.Trace(), ctRectangle);
    // Has to stop the test on a wrong count, because the lines that follow index the first entry.
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->Rect, Rect(2, 2, 28, 18));
    EXPECT_EQ(rects[0]->PenColor, ColorToRGB(clHighlight));
    // A null brush keeps Rectangle from filling the inside, so the cell's content under the
    // outline survives.
    EXPECT_EQ(rects[0]->BrushStyle, UINT(BS_NULL));
    auto focus = test::TraceEntries(scope.Trace(), ctFocusRect);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0]->Rect, Rect(2, 2, 28, 18));
    EXPECT_EQ(canvas->GetBrush()->GetStyle(), bsSolid);
    EXPECT_EQ(canvas->GetPen()->GetColor(), clGreen);
    // Text colour belongs to the device context and not to the pen or brush, so it is read back
    // through the handle.
    EXPECT_EQ(GetTextColor(canvas->GetHandle()), ColorToRGB(clMaroon));
}

TEST_F(ControlHelpersTest, SingleLineTestAddsBordersAndThreeToTheLineHeight) {
    auto bmp = WhiteBitmap(10, 10);
    HDC dc = bmp->GetCanvas()->GetHandle();
    TRect probe = Rect(0, 0, 100, 0);
    // With DT_CALCRECT nothing is drawn; the return value is the text height in the font currently
    // selected into the context.
    const Integer line = DrawText(dc, u" ", 1, &probe, DT_CALCRECT);
    // The limit itself still counts as a single line. If the line were 13 high and a border 1, the
    // limit would be 13 + 2 + 3 = 18, and a height of 19 would already be multi-line.
    const Integer limit = line + 2 * GetSystemMetrics(SM_CYBORDER) + 3;
    EXPECT_TRUE(kxIsSingleLineEdit(dc, Rect(0, 0, 100, limit), 0));
    EXPECT_FALSE(kxIsSingleLineEdit(dc, Rect(0, 0, 100, limit + 1), 0));
}

// ---- keyboard and mouse

TEST_F(ControlHelpersTest, PlayedKeystrokeIsPostedAndTheKeyboardStateRestored) {
    std::unique_ptr<TForm> form(ShowForm());
    HWND wnd = form->GetHandle();
    std::array<Byte, 256> before{};
    // The high bit marks a key as down. Control is held before the call, so a helper that merely
    // released it afterwards, rather than restoring the saved table, would fail the comparison.
    before[VK_CONTROL] = 0x80;
    SetKeyboardState(before.data());
    kxPlayKeystroke(wnd, VK_HOME, VK_CONTROL);
    std::array<Byte, 256> after{};
    GetKeyboardState(after.data());
    EXPECT_EQ(after, before);
    TMsg msg;
    // Removing each message as it is read makes the next peek return the following one, which
    // proves that key down was posted ahead of key up.
    ASSERT_TRUE(PeekMessage(msg, wnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYDOWN);
    EXPECT_EQ(msg.wParam, WPARAM(VK_HOME));
    // The low word of lParam is the repeat count, so 1 stands for a single press.
    EXPECT_EQ(msg.lParam, LPARAM(1));
    ASSERT_TRUE(PeekMessage(msg, wnd, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_KEYUP);
    EXPECT_EQ(msg.wParam, WPARAM(VK_HOME));
}

TEST_F(ControlHelpersTest, ClearAltCharReleasesOnlyTheAltKey) {
    std::array<Byte, 256> state{};
    state[VK_MENU] = 0x80;
    // Shift is held as well, to show that the rest of the table is written back unchanged.
    state[VK_SHIFT] = 0x80;
    SetKeyboardState(state.data());
    kxClearAltChar();
    GetKeyboardState(state.data());
    EXPECT_EQ(state[VK_MENU], 0);
    EXPECT_EQ(state[VK_SHIFT], 0x80);
}

TEST_F(ControlHelpersTest, FixMouseDownPostsButtonUpToTheControlStillPressed) {
    std::unique_ptr<TForm> owner(ShowForm());
    TForm* form = owner.get();
    auto* first = new TEdit(form);
    first->SetParent(form);
    auto* second = new TEdit(form);
    second->SetParent(form);
    second->SetTop(40);
    auto press = [](TControl* c, bool down) {
        TControlState s = c->GetControlState();
        if (down) s.Include(csLButtonDown);
        else s.Exclude(csLButtonDown);
        c->SetControlState(s);
    };
    // A null window in the filter accepts a button-up for any window of this thread, so the result
    // tells which control received it. Null means that none was waiting.
    auto takeButtonUp = [&]() -> HWND {
        TMsg msg;
        if (!PeekMessage(msg, nullptr, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) return nullptr;
        return msg.hwnd;
    };
    Pump();
    kxFixMouseDown();
    EXPECT_EQ(takeButtonUp(), nullptr);
    // Pressing the second edit rather than the first shows that the search goes on past a control
    // that is not pressed.
    press(second, true);
    kxFixMouseDown();
    EXPECT_EQ(takeButtonUp(), second->GetHandle());
    // The test never clears the second edit's flag itself, yet this call must yield one message
    // for the form and nothing after it.
    press(form, true);
    kxFixMouseDown();
    EXPECT_EQ(takeButtonUp(), form->GetHandle());
    EXPECT_EQ(takeButtonUp(), nullptr);
    EXPECT_FALSE(kxMemAvail(1));
}

// ---- owners, lists and fields

TEST_F(ControlHelpersTest, OwnerLookupsStopAtTheFirstFormOrFrame) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* frame = new TFrame(form.get());
    // Owned by the frame, which the form owns, so the walk goes edit, frame, form. No parents are
    // set: these lookups follow ownership only.
    auto* inFrame = new TEdit(frame);
    auto* onForm = new TEdit(form.get());
    EXPECT_EQ(kxGetOwnerForm(inFrame), form.get());
    EXPECT_EQ(kxGetOwnerFrameOrForm(inFrame), frame);
    EXPECT_EQ(kxGetOwnerFrameOrForm(onForm), form.get());
    // The search begins with the component passed in, so a form is its own answer.
    EXPECT_EQ(kxGetOwnerForm(form.get()), form.get());
    TComponent lonely(nullptr);
    EXPECT_EQ(kxGetOwnerForm(&lonely), nullptr);
    EXPECT_EQ(kxGetOwnerFrameOrForm(nullptr), nullptr);
}

TEST_F(ControlHelpersTest, ListIndexAndTitleLookupsIgnoreCase) {
    TStringList list;
    EXPECT_EQ(kxGetListIndex(&list, u"a"), -1);
    EXPECT_EQ(kxGetListIndex(nullptr, u"a"), -1);
    list.Add(u"Alpha");
    list.Add(u"Beta");
    list.Add(u"beta");
    // Entries 1 and 2 both match when case is ignored; the lowest index is returned.
    EXPECT_EQ(kxGetListIndex(&list, u"BETA"), 1);
    EXPECT_EQ(kxGetListIndex(&list, u"Gamma"), -1);

    std::unique_ptr<TClientDataSet> ds(test::BuildDataSet(nullptr, {{u"First", u"LastName"}, {u"a", u"b"}}));
    // One label has a space and the other a tilde, because the lookup must treat the two as equal
    // whichever side the tilde is on. The title Last~Name finds the label Last Name, and First
    // Name finds First~Name.
    ds->FieldByName(u"LastName")->SetDisplayLabel(u"Last Name");
    ds->FieldByName(u"First")->SetDisplayLabel(u"First~Name");
    EXPECT_EQ(kxGetFieldNameFromTitle(ds.get(), u"Last~Name"), u"LastName");
    EXPECT_EQ(kxGetFieldNameFromTitle(ds.get(), u"last name"), u"LastName");
    EXPECT_EQ(kxGetFieldNameFromTitle(ds.get(), u"First Name"), u"First");
    EXPECT_EQ(kxGetFieldNameFromTitle(ds.get(), u"Nobody"), u"");
    // A field without a label goes by its name.
    ds->FieldByName(u"First")->SetDisplayLabel(u"");
    EXPECT_EQ(kxGetFieldNameFromTitle(ds.get(), u"first"), u"First");
    EXPECT_EQ(kxGetFieldNameFromTitle(nullptr, u"x"), u"");

    for (const char16_t* kind : {u"CustomEdit", u"lookupcombo", u"COMBO", u"RichEdit"})
        EXPECT_TRUE(isKXEditControl(kind));
    // Plain Edit is refused although two accepted kinds end in it, so matching a part of a known
    // kind is not enough.
    for (const char16_t* kind : {u"CheckBox", u"", u"Edit"}) EXPECT_FALSE(isKXEditControl(kind));
}

TEST_F(ControlHelpersTest, CustomEditCellFindsTheWindowedControlTheLineNames) {
    auto form = std::make_unique<TForm>(nullptr);
    auto* memoEdit = new TEdit(form.get());
    memoEdit->SetName(u"MemoEdit1");
    // A plain component with a findable name, used to show that a name match alone does not
    // suffice: the result must be a windowed control.
    auto* label = new TComponent(form.get());
    label->SetName(u"Label1");
    auto* owner = new TTypedControl(form.get());
    auto* ds = new TTypedDataSet(form.get());
    // Field definitions must be in place before CreateDataSet, which builds the fields that
    // FieldByName then finds.
    ds->GetFieldDefs()->Add(u"Notes", ftString, 20);
    ds->CreateDataSet();
    TField* notes = ds->FieldByName(u"Notes");
    struct Case {
        const char* Name;
        // Each line reads field;kind;control name. In the case with three lines, the CheckBox line
        // is passed over as no edit kind, Notes;Combo is then taken as the deciding line, and
        // since it names no control the search fails without reaching the third.
        std::vector<String> Lines;
        bool Found;
    };
    const std::vector<Case> cases = {
        {"named control", {u"Notes;CustomEdit;MemoEdit1"}, true},
        {"field name in another case", {u"NOTES;combo;MemoEdit1"}, true},
        {"no control name", {u"Notes;CustomEdit"}, false},
        {"not windowed", {u"Notes;RichEdit;Label1"}, false},
        {"unknown name", {u"Notes;CustomEdit;Missing"}, false},
        {"not an edit kind", {u"Notes;CheckBox;MemoEdit1"}, false},
        {"the first edit line decides", {u"Notes;CheckBox;x", u"Notes;Combo", u"Notes;Combo;MemoEdit1"}, false},
        {"other field", {u"Other;CustomEdit;MemoEdit1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        owner->GetControlType()->Clear();
        for (const String& line : c.Lines) owner->GetControlType()->Add(line);
        // Reset for each case, so a pointer left by an earlier success cannot hide a failed
        // lookup.
        TWinControl* found = nullptr;
        EXPECT_EQ(kxIsCustomEditCell(owner, form.get(), notes, found), c.Found);
        EXPECT_EQ(found, c.Found ? memoEdit : nullptr);
    }
    // With ControlInfoInDataSet the dataset's list is read.
    owner->GetControlType()->Clear();
    // The control's own list has just been emptied, so a match from here on can come only from the
    // dataset.
    owner->FControlInfoInDataSet = true;
    ds->GetControlType()->Add(u"Notes;CustomEdit;MemoEdit1");
    TWinControl* found = nullptr;
    EXPECT_TRUE(kxIsCustomEditCell(owner, form.get(), notes, found));
    EXPECT_FALSE(kxIsCustomEditCell(owner, nullptr, notes, found));
    EXPECT_FALSE(kxIsCustomEditCell(owner, form.get(), nullptr, found));
}

TEST_F(ControlHelpersTest, RichEditFieldByDeclarationOrContent) {
    auto* ds = new TTypedDataSet(nullptr);
    std::unique_ptr<TTypedDataSet> owner(ds);
    ds->GetFieldDefs()->Add(u"Memo", ftMemo);
    ds->GetFieldDefs()->Add(u"Wide", ftWideMemo);
    ds->GetFieldDefs()->Add(u"Plain", ftMemo);
    ds->GetFieldDefs()->Add(u"Name", ftString, 20);
    ds->CreateDataSet();
    // Append puts the dataset into an editing state, which the field assignments need; Post then
    // stores the record.
    ds->Append();
    ds->FieldByName(u"Memo")->SetAsString(u"{\\rtf1 hi}");
    ds->FieldByName(u"Wide")->SetAsString(u"{\\rtf1 h\u00e9}");
    // Four characters, one short of the {\rtf that opens the other values.
    ds->FieldByName(u"Plain")->SetAsString(u"{\\rt");
    ds->FieldByName(u"Name")->SetAsString(u"{\\rtf1}");
    ds->Post();
    TField* memo = ds->FieldByName(u"Memo");
    // The second argument switches on the look at the content. Without it only a ControlType
    // declaration counts, and the list is still empty here.
    EXPECT_FALSE(kxIsRichEditField(memo, false));
    EXPECT_TRUE(kxIsRichEditField(memo, true));
    EXPECT_TRUE(kxIsRichEditField(ds->FieldByName(u"Wide"), true));
    EXPECT_FALSE(kxIsRichEditField(ds->FieldByName(u"Plain"), true)); // short value: blanks after it
    EXPECT_FALSE(kxIsRichEditField(ds->FieldByName(u"Name"), true)); // not a blob
    EXPECT_FALSE(kxIsRichEditField(nullptr, true));
    ds->GetControlType()->Add(u"Plain;RichEdit");
    EXPECT_TRUE(kxIsRichEditField(ds->FieldByName(u"Plain"), false));
    // The matching line has to go first, or it would still make the field count as rich text.
    ds->GetControlType()->Clear();
    ds->GetControlType()->Add(u"plain;RichEdit"); // the prefix test keeps case
    EXPECT_FALSE(kxIsRichEditField(ds->FieldByName(u"Plain"), false));
}

TEST_F(ControlHelpersTest, RichTextToPlainTextReusesTheCallersReaderAndStream) {
    auto parent = std::make_unique<TForm>(nullptr);
    // Both start as null and are passed by reference: the first call creates the objects and
    // stores them here, and later calls must find and keep them.
    TCustomRichEdit* reader = nullptr;
    TStream* stream = nullptr;
    EXPECT_EQ(RichEditTextToPlainText(parent.get(), u"{\\rtf1 one\\par two}", reader, stream), u"one\r\ntwo");
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(stream, nullptr);
    // The pack's rich edit reads it, hidden on the parent.
    EXPECT_TRUE(kxIsClass(reader, u"TkxDBRichEdit"));
    EXPECT_FALSE(reader->GetVisible());
    EXPECT_EQ(reader->GetParent(), parent.get());
    TCustomRichEdit* firstReader = reader;
    TStream* firstStream = stream;
    // An unchanged count after the next call shows that no second reader was added to the form.
    const Integer components = parent->GetComponentCount();
    EXPECT_EQ(RichEditTextToPlainText(parent.get(), u"{\\rtf1 x}", reader, stream), u"x");
    EXPECT_EQ(reader, firstReader);
    EXPECT_EQ(stream, firstStream);
    EXPECT_EQ(parent->GetComponentCount(), components);
    EXPECT_EQ(reader->GetOwner(), parent.get());

    // The buffer form reads the whole RTF text and writes back at most Size
    // characters, the terminator included; Size becomes the plain length.
    String rtf = u"{\\rtf1 caf\\'e9 au lait}";
    std::vector<Char> buf(rtf.begin(), rtf.end());
    buf.push_back(0);
    // A guard character past the terminator, checked afterwards to show that nothing was written
    // beyond the text's own space.
    buf.push_back(u'#');
    Integer size = Integer(rtf.size());
    RichEditTextToPlainText(parent.get(), buf.data(), size, reader, stream);
    EXPECT_EQ(String(buf.data()), u"caf\u00e9 au lait");
    EXPECT_EQ(size, 12);
    EXPECT_EQ(buf.back(), u'#');
    // A buffer smaller than the RTF still gets the start of the plain text.
    std::vector<Char> small(rtf.begin(), rtf.end());
    // With a size of 5 the argument cannot say where the RTF ends, so the terminator must be there
    // to mark it.
    small.push_back(0);
    size = 5;
    RichEditTextToPlainText(parent.get(), small.data(), size, reader, stream);
    EXPECT_EQ(String(small.data()), u"caf\u00e9");
    EXPECT_EQ(size, 4);
    EXPECT_EQ(small[5], rtf[5]);
    // Text without any RTF markup passes through the same way: size 4 holds 012 and the
    // terminator, and the digit at index 4 is untouched.
    String plain = u"0123456789";
    std::vector<Char> digits(plain.begin(), plain.end());
    digits.push_back(0);
    size = 4;
    RichEditTextToPlainText(parent.get(), digits.data(), size, reader, stream);
    EXPECT_EQ(String(digits.data()), u"012");
    EXPECT_EQ(digits[4], u'4');
    EXPECT_EQ(reader, firstReader);
    delete stream; // the caller owns the stream; the reader goes with its parent
}

// ---- system versions

TEST_F(ControlHelpersTest, VersionTests) {
    SetOSVersion(10, 0, 19045);
    EXPECT_TRUE(IsVista());
    // This read has to come before the module version is changed below, because the value it
    // returns is the one kept for later calls.
    const Cardinal comctl = kxGetComCtlVersion();
    EXPECT_EQ(comctl, GetFileVersion(u"comctl32.dll"));
    EXPECT_TRUE(IsVistaComCtrlVersion());
    // Read once: a later change is not seen.
    SetModuleVersion(u"comctl32.dll", 5, 81);
    EXPECT_EQ(kxGetComCtlVersion(), comctl);
    SetOSVersion(5, 1, 2600);
    EXPECT_FALSE(IsVista());
    // The common-controls version held is still the earlier one, so this result turns false
    // because of the system version alone.
    EXPECT_FALSE(IsVistaComCtrlVersion());
    SetOSVersion(6, 0, 6000);
    EXPECT_TRUE(IsVista());

    // No version resource reads as updated; otherwise release 5 and build
    // 104 or later.
    EXPECT_TRUE(UpdatedVCL4Version());
    // Unlike the common-controls version, this one is looked up again on each call, so every
    // change below takes effect. Build 104 is the lowest that passes in release 5.
    SetModuleVersion(u"vcldb40.bpl", 4, 0, 5, 104);
    EXPECT_TRUE(UpdatedVCL4Version());
    SetModuleVersion(u"vcldb40.bpl", 4, 0, 5, 103);
    EXPECT_FALSE(UpdatedVCL4Version());
    // A higher build does not make up for an older release: 200 is above 104, but release 4 still
    // fails.
    SetModuleVersion(u"vcldb40.bpl", 4, 0, 4, 200);
    EXPECT_FALSE(UpdatedVCL4Version());
}

} // namespace
} // namespace velmora
