// What the picker draws, read from the canvas trace: its own text when the
// edit control is not the one typed into, the grid's highlight, copies
// painted into grid cells.
#include "datetime/kxdbdatetimepicker.h"

#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/controls/edit.h"
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/data/field.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/color.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/datasetbuilder.h"

#include <memory>

namespace velmora {
namespace {

TDateTime D(Word Y, Word M, Word Day) { return EncodeDate(Y, M, Day); }

using TCalcCellColorsEvent = std::function<void(TObject* Sender, TField* Field, TGridDrawState State,
                                                Boolean Highlight, TFont* AFont, TBrush* ABrush)>;

// A grid by the pack grid's class name that publishes its cell-colour
// event and paints copies of a hosted control into its cells.
class TkxDBGrid : public TCustomGrid {
    VELMORA_CLASS_PUBLISHED(TkxDBGrid, TCustomGrid)
public:
    using TCustomGrid::TCustomGrid;
    TCalcCellColorsEvent OnCalcCellColors;

    // Paints Control the way a grid paints a cell. The colour is set on the DC first, then
    // csPaintCopy is raised around a WM_PAINT that carries the DC in its wParam, so the control
    // draws there instead of beginning its own paint. The state must come off again afterwards, or
    // later ordinary paints would still count as copies.
    void PaintCopy(TWinControl* Control, COLORREF TextColor) {
        HDC dc = GetDC(Control->GetHandle());
        SetTextColor(dc, TextColor);
        Control->SetControlState(Control->GetControlState() + TControlState{csPaintCopy});
        Control->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
        Control->SetControlState(Control->GetControlState() - TControlState{csPaintCopy});
        ReleaseDC(Control->GetHandle(), dc);
    }
};

// The grid class sits in this file's unnamed namespace, so the picker's code cannot name its type.
// Registration under the event's name is what lets a handler be found at run time.
VELMORA_PUBLISHED(TkxDBGrid) { r.Event(u"OnCalcCellColors", &TkxDBGrid::OnCalcCellColors); }

class PickerPaintTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 600, 300)));
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(10, 200, 100, 21);
        // One Date column with two records: the first holds 5 March 2023, the second is null. The
        // dataset starts on the first, and the copy test reaches the second with Next().
        Data = test::BuildDataSet(Form.get(), {{u"At:Date"}, {u"2023-03-05"}, {u"null"}});
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Data);
    }
    // The form goes before the base fixture is taken down. Other, Data and Source are plain
    // pointers to objects created with the form as owner, so they must not be used after this
    // reset.
    void TearDown() override {
        Form.reset();
        test::ControlsTest::TearDown();
    }
    // The form is the owner even when Parent is a grid; Parent only decides where the picker is
    // shown.
    TkxDBDateTimePicker* NewPicker(TWinControl* Parent) {
        auto* p = new TkxDBDateTimePicker(Form.get());
        p->SetParent(Parent);
        p->SetBounds(4, 4, 200, 21);
        return p;
    }
    // Paints the control now and answers the trace of that painting.
    void Paint(TWinControl* Control, test::TTraceScope& Scope) {
        // Clearing first leaves just this painting in the trace. An entry found earlier must be
        // looked up again after each call, as the tests do.
        Scope.Trace().Clear();
        // RDW_UPDATENOW has WM_PAINT handled before the call returns, so the trace can be read at
        // once, without pumping messages.
        RedrawWindow(Control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Measures on a scratch bitmap with the form's font. The result matches the picker's text only
    // while the picker draws in that same font; no test here gives it another.
    Integer Width(const String& Text) {
        TBitmap b;
        b.GetCanvas()->GetFont()->Assign(Form->GetFont());
        return b.GetCanvas()->TextWidth(Text);
    }

    std::unique_ptr<TForm> Form;
    TEdit* Other = nullptr;
    TClientDataSet* Data = nullptr;
    TDataSource* Source = nullptr;
};

TEST_F(PickerPaintTest, UnfocusedThePickerDrawsItsStoredText) {
    TkxDBDateTimePicker* p = NewPicker(Form.get());
    p->SetDisplayFormat(u"dd/mm/yyyy");
    p->SetDateTime(D(2023, 3, 5));
    test::TTraceScope scope;
    Paint(p, scope);
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"05/03/2023");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Color, ColorToRGB(clWindowText));
    // Disabled, in the grey of disabled text.
    p->SetEnabled(false);
    Paint(p, scope);
    text = test::FindTracedText(scope.Trace(), u"05/03/2023");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Color, ColorToRGB(clGrayText));
    // Focused, the edit control paints its own text, the highlighted token
    // in the selection's colours.
    p->SetEnabled(true);
    p->SetFocus();
    // Token positions count from 1, so 2 is the month of dd/mm/yyyy. HighlightToken selects it,
    // and the selected part then appears in the trace as a text of its own, "03".
    p->SetTokenPos(2);
    p->HighlightToken(p->GetDateTime());
    Paint(p, scope);
    const TCanvasTraceEntry* token = test::FindTracedText(scope.Trace(), u"03");
    ASSERT_TRUE(token);
    EXPECT_EQ(token->Color, ColorToRGB(clHighlightText));
    EXPECT_EQ(token->BkColor, ColorToRGB(clHighlight));
}

TEST_F(PickerPaintTest, ATimePickerNeverShowsItsButton) {
    TkxDBDateTimePicker* p = NewPicker(Form.get());
    p->SetUnboundDataType(kxDTEdtTime);
    // The property stays true although the button is hidden, so it is the kind of picker that
    // hides it. Visibility is read after a paint each time, once the picker has had the chance to
    // update its button.
    ASSERT_TRUE(p->GetShowButton());
    test::TTraceScope scope;
    Paint(p, scope);
    EXPECT_FALSE(p->GetButtonHost()->GetVisible());
    p->SetUnboundDataType(kxDTEdtDate);
    Paint(p, scope);
    EXPECT_TRUE(p->GetButtonHost()->GetVisible());
}

TEST_F(PickerPaintTest, ARightJustifiedFieldEndsLeftOfTheButton) {
    Data->FieldByName(u"At")->SetAlignment(taRightJustify);
    TkxDBDateTimePicker* p = NewPicker(Form.get());
    p->SetDataSource(Source);
    p->SetDataField(u"At");
    test::TTraceScope scope;
    Paint(p, scope);
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"3/5/2023");
    ASSERT_TRUE(text);
    // The text's right end is worked out from its left edge plus its measured width. It must fall
    // in the six pixels up to the button: with the button at 180, an end from 175 to 180 passes.
    const Integer end = text->Rect.Left + Width(u"3/5/2023");
    EXPECT_LE(end, p->GetButtonHost()->GetLeft());
    EXPECT_GT(end, p->GetButtonHost()->GetLeft() - 6);
}

TEST_F(PickerPaintTest, InAFocusedGridTheCurrentCellIsHighlighted) {
    auto* grid = new TkxDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(10, 40, 400, 120);
    TkxDBDateTimePicker* p = NewPicker(grid);
    p->SetDataSource(Source);
    p->SetDataField(u"At");
    // The focus goes to the grid and not to the picker, so the picker paints its own text and has
    // to show itself as the current cell: highlight colours and one focus rectangle.
    grid->SetFocus();
    test::TTraceScope scope;
    Paint(p, scope);
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"3/5/2023");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Color, ColorToRGB(clHighlightText));
    EXPECT_EQ(test::TraceEntries(scope.Trace(), ctFocusRect).size(), 1u);
    // The grid's colour event has the last word.
    TField* heard = nullptr;
    // The handler receives an empty draw state and a true Highlight, and the colours it sets
    // replace the highlight colours checked above. It captures locals by reference, so it must not
    // be called after the test body ends.
    grid->OnCalcCellColors = [&](TObject* Sender, TField* Field, TGridDrawState State, Boolean Highlight,
                                 TFont* Font, TBrush* Brush) {
        EXPECT_EQ(Sender, grid);
        EXPECT_TRUE(State.Empty());
        EXPECT_TRUE(Highlight);
        heard = Field;
        Font->SetColor(clRed);
        Brush->SetColor(clYellow);
    };
    Paint(p, scope);
    text = test::FindTracedText(scope.Trace(), u"3/5/2023");
    ASSERT_TRUE(text);
    EXPECT_EQ(heard, Data->FieldByName(u"At"));
    EXPECT_EQ(text->Color, ColorToRGB(clRed));
    EXPECT_EQ(text->BkColor, ColorToRGB(clYellow));
}

TEST_F(PickerPaintTest, ACopyInAGridCellShowsTheRecordsValue) {
    auto* grid = new TkxDBGrid(Form.get());
    grid->SetParent(Form.get());
    grid->SetBounds(10, 40, 400, 120);
    TkxDBDateTimePicker* p = NewPicker(grid);
    p->SetDataSource(Source);
    p->SetDataField(u"At");
    // Creates the window before the trace scope opens, so the copy is painted by a control that
    // already has its handle.
    p->HandleNeeded();
    test::TTraceScope scope;
    grid->PaintCopy(p, RGB(0, 0, 128));
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"3/5/2023");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Color, RGB(0, 0, 128)); // the cell's text colour
    // The copy leaves the background alone, so whatever the grid has filled the cell with stays
    // visible behind the text.
    EXPECT_FALSE(text->Opaque);
    // A record whose field is null shows nothing.
    Data->Next();
    // PaintCopy does not clear the trace as Paint does. Without this the first record's "3/5/2023"
    // would still be there and fail the loop below.
    scope.Trace().Clear();
    grid->PaintCopy(p, RGB(0, 0, 128));
    for (const String& shown : test::TracedTexts(scope.Trace())) EXPECT_EQ(shown, u"") << StringToUtf8(shown);
}

TEST_F(PickerPaintTest, TheMouseEnteringAndLeavingFiresTheEvents) {
    TkxDBDateTimePicker* p = NewPicker(Form.get());
    Integer entered = 0, left = 0;
    p->OnMouseEnter = [&](TObject*) { ++entered; };
    p->OnMouseLeave = [&](TObject*) { ++left; };
    p->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(p->GetMouseInControl());
    // Puts the cursor far outside the form, so that the real position agrees with the leave
    // message sent by hand.
    SetCursorPos(2000, 2000);
    p->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(p->GetMouseInControl());
    // An event that raises ends the operation: the flag stays.
    p->OnMouseEnter = [&](TObject*) { throw Exception(u"no"); };
    // The exception does not come out of Perform, or the test would stop here. The flag is still
    // false from the leave above, which shows that it is set only after the handler has returned.
    p->Perform(CM_MOUSEENTER, 0, 0);
    EXPECT_FALSE(p->GetMouseInControl());
}

} // namespace
} // namespace velmora
