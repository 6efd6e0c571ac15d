/*
 * Checks the paint, measuring, window, clipboard and menu helpers against hand-worked values or
 * against what the platform itself reports for the same input. The fixture supplies a white
 * off-screen bitmap and a trace of canvas calls: text, fills and themed elements are read back
 * from the trace, while dithering, dotted lines and the clipping of a tab are judged from the
 * pixels. The trace is cleared just before the call under test, since earlier drawing would
 * otherwise be counted too. Style and themed state outlive a single call, so the tests that switch
 * them put the system look back. The window tests validate their windows first, so an update
 * region found afterwards comes from the helper.
 */
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"

#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Gives each test its own bitmap canvas and trace scope on top of the base fixture's set-up. Tests
// set font, brush and pen themselves, and these settings carry over from one call to the next
// within a test.
class PaintHelpersTest : public test::ControlsTest {
protected:
    // The base fixture comes up before the trace scope and goes down after it, so the scope lives
    // entirely inside it. The white fill gives the pixel checks a known background to compare
    // with.
    void SetUp() override {
        test::ControlsTest::SetUp();
        FTrace = std::make_unique<test::TTraceScope>();
        FBitmap.SetSize(200, 100);
        Canvas()->GetBrush()->SetColor(clWhite);
        Canvas()->FillRect(Rect(0, 0, 200, 100));
    }
    TCanvas* Canvas() { return FBitmap.GetCanvas(); }
    TSurface& Surface() { return *FBitmap.GetSurface(); }

    // What kxWriteTextLinesT drew: the one text entry (null when none or
    // more than one) and the fills.
    std::vector<const TCanvasTraceEntry*> Write(const TRect& R, Integer DX, Integer DY, const String& Text,
                                                TAlignment Alignment, TkxWriteTextOptions Options) {
        // Clearing first limits the result to this one call. The returned pointers describe
        // entries of the current trace, so a test reads them before it calls Write again; the
        // fills of the same call stay available through Trace().
        Trace().Clear();
        kxWriteTextLinesT(Canvas(), R, DX, DY, Text, Alignment, Options);
        return test::TraceEntries(Trace(), ctText);
    }

    void TearDown() override {
        // The scope is ended by hand because members are destroyed only after TearDown, which
        // would be later than the base fixture's own tear-down.
        FTrace.reset();
        test::ControlsTest::TearDown();
    }

    TBitmap FBitmap;
    std::unique_ptr<test::TTraceScope> FTrace;
    TCanvasTrace& Trace() { return FTrace->Trace(); }
};

// Asks the active style for an element's text colour at the moment of the call, so it must run
// after the style under test is selected. The variable starts as clNone, and the tests read clNone
// as "the style gave no colour".
TColor EditTextColor(TThemedEdit Element) {
    TColor c = clNone;
    StyleServices()->GetElementColor(StyleServices()->GetElementDetails(Element), ecTextColor, c);
    return c;
}

// ---- the text writer

TEST_F(PaintHelpersTest, WriterPlacesTheTextByAlignmentAndOffsets) {
    Canvas()->GetFont()->SetColor(clNavy);
    const TRect cell = Rect(10, 20, 110, 40);
    const Integer tw = Canvas()->TextWidth(u"abc");
    auto left = Write(cell, 3, 2, u"abc", taLeftJustify, {});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->Rect.Left, 13);
    EXPECT_EQ(left[0]->Rect.Top, 22);
    EXPECT_EQ(left[0]->Color, ColorToRGB(clNavy));
    EXPECT_FALSE(left[0]->Opaque);
    auto right = Write(cell, 3, 2, u"abc", taRightJustify, {});
    ASSERT_EQ(right.size(), 1u);
    // Right alignment does not use DX: the text ends a fixed 2 pixels inside the right edge, 110 -
    // 2 = 108, and starts one text width before that.
    EXPECT_EQ(right[0]->Rect.Left, 10 + 100 - 2 - tw);
    // Centred: the text rectangle starts at the cell's edge below DX 4, 2
    // pixels in from 4 on; the platform's own centring of those rectangles
    // is the reference.
    auto centredIn = [&](TRect r) {
        Trace().Clear();
        DrawText(Canvas()->GetHandle(), u"abc", r, DT_CENTER | DT_NOPREFIX | DT_EXPANDTABS);
        return test::TraceEntries(Trace(), ctText)[0]->Rect;
    };
    // Both references start at 20 + DY = 22 and end at 39, one pixel above the cell's bottom.
    // Moving the left edge from 10 to 12 moves the middle from 60 to 61.
    const TRect atEdge = centredIn(Rect(10, 22, 110, 39));
    const TRect inside = centredIn(Rect(12, 22, 110, 39));
    // Guards the loops below: if both references were equal, they could not tell the two left
    // edges apart.
    EXPECT_NE(atEdge, inside);
    // 3 and 4 are the two sides of the threshold; 0 and 9 show that the distance from it does not
    // matter.
    for (Integer dx : {0, 3}) {
        auto centre = Write(cell, dx, 2, u"abc", taCenter, {});
        ASSERT_EQ(centre.size(), 1u);
        EXPECT_EQ(centre[0]->Rect, atEdge) << dx;
    }
    for (Integer dx : {4, 9}) {
        auto centre = Write(cell, dx, 2, u"abc", taCenter, {});
        ASSERT_EQ(centre.size(), 1u);
        EXPECT_EQ(centre[0]->Rect, inside) << dx;
    }
}

// The brush starts as bsClear to prove that the writer makes it solid before filling. That change
// stays on the canvas afterwards, so callers that need a clear brush must set it again. The fill
// uses the brush's colour and covers the whole cell, without the text offsets.
TEST_F(PaintHelpersTest, WriterFillsTheCellUnlessTransparent) {
    Canvas()->GetBrush()->SetColor(clYellow);
    Canvas()->GetBrush()->SetStyle(bsClear);
    const TRect cell = Rect(10, 20, 110, 40);
    Write(cell, 2, 2, u"x", taLeftJustify, {});
    auto fills = test::TraceEntries(Trace(), ctFillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->Rect, cell);
    EXPECT_EQ(fills[0]->Color, ColorToRGB(clYellow));
    EXPECT_EQ(Canvas()->GetBrush()->GetStyle(), bsSolid);
    Write(cell, 2, 2, u"x", taLeftJustify, {wtoTransparent});
    EXPECT_TRUE(test::TraceEntries(Trace(), ctFillRect).empty());
}

// Cell heights are multiples of the measured line height, so whether a cell counts as one line or
// several does not depend on the font installed.
TEST_F(PaintHelpersTest, WriterFlagsFromOptions) {
    const Integer lineHeight = Canvas()->TextHeight(u"Ag");
    const String longText = u"many words that cannot fit in the narrow cell";
    struct Case {
        const char* Name;
        TRect Cell;
        String Text;
        TkxWriteTextOptions Options;
        // Number of text entries expected. The value 4 is special: the loop below then accepts two
        // or more, because where the words break depends on the font.
        size_t Lines;
        String First; // the first line as shown ("" = not checked)
    };
    const std::vector<Case> cases = {
        {"no wrap without the option", Rect(0, 0, 80, 4 * lineHeight), longText, {}, 1, u""},
        {"wraps in a tall cell", Rect(0, 0, 80, 4 * lineHeight), longText, {wtoWordWrap}, 4, u""},
        {"a one-line cell never wraps", Rect(0, 0, 80, lineHeight + 4), longText, {wtoWordWrap}, 1, u""},
        {"ellipsis wins over wrap", Rect(0, 0, 80, 4 * lineHeight), longText, {wtoWordWrap, wtoEllipsis}, 1, u""},
        {"prefix shown by default", Rect(0, 0, 150, 20), u"&Save", {}, 1, u"&Save"},
        {"ampersand underlines", Rect(0, 0, 150, 20), u"&Save", {wtoAmpersandToUnderline}, 1, u"Save"},
        {"tabs expand", Rect(0, 0, 150, 20), u"a\tb", {}, 1, u""},
    };
    // Wrapping needs both the option and a cell taller than about one line, and wtoEllipsis
    // cancels it. Without wtoAmpersandToUnderline an ampersand is ordinary text, so "&Save" is
    // shown in full; with it the recorded text is "Save".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto texts = Write(c.Cell, 2, 0, c.Text, taLeftJustify, c.Options);
        if (c.Lines == 4) {
            EXPECT_GE(texts.size(), 2u);
        } else {
            EXPECT_EQ(texts.size(), c.Lines);
        }
        // The emptiness check keeps a failed count above from turning into an access to a missing
        // entry.
        if (!c.First.empty() && !texts.empty()) {
            EXPECT_EQ(texts[0]->Text, c.First);
        }
    }
    auto ellipsis = Write(Rect(0, 0, 60, 20), 2, 0, longText, taLeftJustify, {wtoEllipsis});
    ASSERT_EQ(ellipsis.size(), 1u);
    // The trace holds the text as shown, so a shortened string differs from the input and its own
    // width can be measured against the 60 pixel cell.
    EXPECT_NE(ellipsis[0]->Text, longText);
    EXPECT_LT(Canvas()->TextWidth(ellipsis[0]->Text), 60);
    // Centred vertically: a single line in the middle of the cell.
    auto middle = Write(Rect(0, 0, 150, 60), 2, 0, u"mid", taLeftJustify, {wtoCenterVert});
    ASSERT_EQ(middle.size(), 1u);
    EXPECT_GT(middle[0]->Rect.Top, 10);
}

TEST_F(PaintHelpersTest, WriterTakesTheCustomStylesElementColours) {
    Canvas()->GetFont()->SetColor(clRed);
    // The style is selected before the table is built, because the expected colours are looked up
    // while the table is filled. The red font is what must show through when the style is not
    // used.
    TStyleManager::SetStyle(u"Velmora Slate");
    struct Case {
        const char* Name;
        TkxWriteTextOptions Options;
        TColor Color;
    };
    TColor title = clNone;
    StyleServices()->GetElementColor(StyleServices()->GetElementDetails(tgFixedCellNormal), ecTextColor, title);
    const std::vector<Case> cases = {
        {"normal text", {}, EditTextColor(teEditTextNormal)},
        {"disabled text", {wtoDisabledText}, EditTextColor(teEditTextDisabled)},
        {"title", {wtoIsTitle}, title},
        {"themes off", {wtoDisableThemes}, clRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // An element without a colour would make the comparison below meaningless, so the custom
        // style has to define each of them.
        ASSERT_NE(c.Color, clNone);
        auto texts = Write(Rect(0, 0, 150, 20), 2, 0, u"styled", taLeftJustify, c.Options);
        ASSERT_EQ(texts.size(), 1u);
        // An element colour may be a system colour that the style maps to its own, so the expected
        // value goes through the style's GetSystemColor before it becomes RGB.
        EXPECT_EQ(texts[0]->Color, ColorToRGB(StyleServices()->GetSystemColor(c.Color)));
    }
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    // Under the system style even the title option leaves the font's own colour in use.
    auto plain = Write(Rect(0, 0, 150, 20), 2, 0, u"plain", taLeftJustify, {wtoIsTitle});
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->Color, ColorToRGB(clRed));
}

TEST_F(PaintHelpersTest, ThemedTextAndColoursFollowTheStyle) {
    TColor color = clNone;
    // A false result also leaves the caller's variable as it was, so a default put there
    // beforehand survives.
    EXPECT_FALSE(kxGetThemedTextColor(color)); // classic look
    EXPECT_EQ(color, clNone);
    SetAppThemed(true);
    // With the themed look on, the answer depends on whether the current theme defines an edit
    // text colour; the expectation therefore follows the lookup instead of being fixed.
    EXPECT_EQ(kxGetThemedTextColor(color), EditTextColor(teEditTextNormal) != clNone);
    TStyleManager::SetStyle(u"Velmora Slate");
    ASSERT_TRUE(kxGetThemedTextColor(color));
    EXPECT_EQ(color, EditTextColor(teEditTextNormal));
    ASSERT_TRUE(kxGetThemedDisabledTextColor(color));
    EXPECT_EQ(color, EditTextColor(teEditTextDisabled));
    Canvas()->GetFont()->SetColor(clRed);
    TRect r = Rect(0, 0, 100, 20);
    Trace().Clear();
    // The style's disabled colour has to win over the red font set above. After the style and the
    // themed look are switched off, the title variant falls back to that red.
    kxDrawThemedText(Canvas(), u"t", r, teEditTextDisabled, DT_LEFT);
    auto texts = test::TraceEntries(Trace(), ctText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Color, ColorToRGB(StyleServices()->GetSystemColor(EditTextColor(teEditTextDisabled))));
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    SetAppThemed(false);
    Trace().Clear();
    kxDrawThemedTitleText(Canvas(), u"t", r, DT_LEFT);
    texts = test::TraceEntries(Trace(), ctText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->Color, ColorToRGB(clRed));
}

// ---- measuring and small text edits

TEST_F(PaintHelpersTest, MultiLineSizeAndLineHeight) {
    const Integer h = Canvas()->TextHeight(u"x");
    TSize size = kxMultiLineTextSize(Canvas(), u"a\r\nwider line\r\nb", 3, 0, 0);
    EXPECT_EQ(size.cx, Canvas()->TextWidth(u"wider line"));
    EXPECT_EQ(size.cy, 3 * h + 2 * 3);
    size = kxMultiLineTextSize(Canvas(), u"", 3, 0, 0);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
    size = kxMultiLineTextSize(Canvas(), u"one", 5, 0, 0);
    EXPECT_EQ(size.cy, h);
    // With a width each line is wrapped to it.
    const String words = u"several words to wrap";
    TRect r = Rect(0, 0, 40, 0);
    // DT_CALCRECT draws nothing and resizes r to the wrapped text, which makes the platform's own
    // wrapping at 40 pixels the reference.
    DrawTextEx(Canvas()->GetHandle(), words, r, DT_WORDBREAK | DT_CALCRECT);
    size = kxMultiLineTextSize(Canvas(), words + u"\r\nx", 0, 40, DT_WORDBREAK);
    // Only the first line wraps; the "x" after the break adds one plain line, and the spacing is 0
    // here.
    EXPECT_EQ(size.cy, r.Bottom - r.Top + h);
    EXPECT_EQ(size.cx, r.Right - r.Left);
    EXPECT_EQ(kxLineHeight(Canvas(), DT_WORDBREAK, 40, words), r.Bottom - r.Top);
    // Without DT_WORDBREAK the width of 40 is ignored and the height is that of one line.
    EXPECT_EQ(kxLineHeight(Canvas(), 0, 40, words), h);
}

TEST_F(PaintHelpersTest, AmpersandsAndTokens) {
    struct Strip {
        const char16_t* In;
        const char16_t* Out;
    };
    // A doubled ampersand becomes one literal ampersand and a single one is dropped. In "a&&&b"
    // the first two give "&" and the third goes, leaving "a&b".
    for (const Strip& c : {Strip{u"&File", u"File"}, Strip{u"&Save && Close", u"Save & Close"},
                           Strip{u"a&&&b", u"a&b"}, Strip{u"&&", u"&"}, Strip{u"plain", u"plain"}, Strip{u"", u""}})
        EXPECT_EQ(kxStripAmpersands(c.In), c.Out) << StringToUtf8(c.In);
    struct Count {
        const char16_t* Text;
        const char16_t* Delim;
        Integer N;
    };
    // Empty text has no tokens; otherwise the count is one more than the delimiter matches, and
    // empty tokens count, so "a;;b" gives 3. Matches may overlap: "aa" is found at positions 0 and
    // 1 of "aaa", which gives 2 + 1 = 3. A delimiter of several characters matches as a whole.
    for (const Count& c : {Count{u"", u";", 0}, Count{u"abc", u";", 1}, Count{u"a;;b", u";", 3},
                           Count{u"aaa", u"aa", 3}, Count{u"a\r\nb", u"\r\n", 2}})
        EXPECT_EQ(kxCountTokens(c.Text, c.Delim), c.N) << StringToUtf8(c.Text);
}

// ---- backgrounds

TEST_F(PaintHelpersTest, StyledBackgroundsDrawTheirElementsAroundTheRectangle) {
    const TRect r = Rect(20, 20, 60, 40);
    // The rectangle grown by 3 on each side: 20 - 3 = 17, 60 + 3 = 63 and 40 + 3 = 43. The element
    // is drawn at this larger size.
    const TRect grown = Rect(17, 17, 63, 43);
    struct Case {
        const char* Name;
        std::function<void()> Draw;
        const char16_t* Element;
    };
    const std::vector<Case> cases = {
        {"pressed", [&] { kxFillEditThemeBackground(true, true, r, Canvas()); }, u"tbPushButtonPressed"},
        {"hot", [&] { kxFillEditThemeBackground(false, true, r, Canvas()); }, u"tbPushButtonHot"},
        {"normal", [&] { kxFillEditThemeBackground(false, false, r, Canvas()); }, u"tbPushButtonNormal"},
        {"combo", [&] { kxFillEditThemeBackgroundDefault(r, Canvas()); }, u"tcBackground"},
        {"tab", [&] { kxFillTabThemeBackgroundDefault(r, Canvas(), false); }, u"ttTabItemNormal"},
        {"selected tab", [&] { kxFillTabThemeBackgroundDefault(r, Canvas(), true); }, u"ttTabItemSelected"},
    };
    // The same element in every look; only its colours change.
    struct Look {
        const char* Name;
        std::function<void()> Select;
    };
    const std::vector<Look> looks = {
        {"classic", [] {}},
        {"themed", [] { SetAppThemed(true); }},
        {"custom style", [] { TStyleManager::SetStyle(u"Velmora Slate"); }},
    };
    // The looks build on each other: nothing switches the themed state off between them, so
    // classic has to come first and the custom style is tested on top of the themed look. Both are
    // undone after the loop.
    for (const Look& look : looks) {
        SCOPED_TRACE(look.Name);
        look.Select();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            Trace().Clear();
            c.Draw();
            auto elements = test::TraceEntries(Trace(), ctElement);
            ASSERT_EQ(elements.size(), 1u);
            EXPECT_EQ(elements[0]->Text, c.Element);
            EXPECT_EQ(elements[0]->Rect, grown);
        }
    }
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    SetAppThemed(false);
    // The tab stays inside the rectangle.
    Canvas()->GetBrush()->SetColor(clWhite);
    // The bitmap still carries the drawing of the loop, so it is painted white again before pixels
    // are compared.
    Canvas()->FillRect(Rect(0, 0, 200, 100));
    kxFillTabThemeBackgroundDefault(r, Canvas(), true);
    // Although the tab element is traced with the grown rectangle, the strips above row 20 and
    // below row 40 stay white, so its output is clipped to the rectangle passed in.
    EXPECT_TRUE(test::AllPixels(Surface(), Rect(0, 0, 200, 20), ColorToRGB(clWhite)));
    EXPECT_TRUE(test::AllPixels(Surface(), Rect(17, 40, 63, 43), ColorToRGB(clWhite)));
}

TEST_F(PaintHelpersTest, GridCellBackgroundsLeaveTheCanvasReadyForText) {
    TStyleManager::SetStyle(u"Velmora Slate");
    TCustomStyleServices* style = StyleServices();
    const TRect cell = Rect(5, 5, 55, 25);
    Trace().Clear();
    // The order matters here: the grid colour fills the cell first, then the selected-cell element
    // goes over it. The control may be null when a rectangle is given.
    kxPaintActiveGridCellBackgroundColor(nullptr, Canvas(), cell);
    auto fills = test::TraceEntries(Trace(), ctFillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0]->Rect, cell);
    EXPECT_EQ(fills[0]->Color, ColorToRGB(style->GetStyleColor(scGrid)));
    auto elements = test::TraceEntries(Trace(), ctElement);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->Text, u"tgCellSelected");
    TColor selectedText = clNone;
    // The helper is expected to leave the font in the element's text colour, or in clHighlightText
    // when the style has none. The clear brush it leaves lets text be drawn next without covering
    // the background.
    if (!style->GetElementColor(style->GetElementDetails(tgCellSelected), ecTextColor, selectedText) ||
        selectedText == clNone)
        selectedText = clHighlightText;
    EXPECT_EQ(Canvas()->GetFont()->GetColor(), selectedText);
    EXPECT_EQ(Canvas()->GetBrush()->GetStyle(), bsClear);

    Trace().Clear();
    kxPaintFixedGridCellBackgroundColor(nullptr, Canvas(), cell);
    elements = test::TraceEntries(Trace(), ctElement);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0]->Text, u"tgFixedCellNormal");

    // The normal cell: the element's fill colour, else the brush's.
    TColor fill = clNone;
    const bool styled = style->GetElementColor(style->GetElementDetails(tgCellNormal), ecFillColor, fill) &&
                        fill != clNone;
    // The active-cell helper left the brush clear. A solid lime brush makes the fallback
    // recognisable if the style has no fill colour for a normal cell.
    Canvas()->GetBrush()->SetStyle(bsSolid);
    Canvas()->GetBrush()->SetColor(clLime);
    Trace().Clear();
    kxPaintGridCellBackgroundColor(nullptr, Canvas(), cell);
    fills = test::TraceEntries(Trace(), ctFillRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->Color, ColorToRGB(styled ? fill : clLime));
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    Canvas()->GetBrush()->SetColor(clLime);
    Trace().Clear();
    kxPaintGridCellBackgroundColor(nullptr, Canvas(), cell);
    fills = test::TraceEntries(Trace(), ctFillRect);
    ASSERT_EQ(fills.size(), 1u);

    // Without a rectangle: the control's client area.
    std::unique_ptr<TForm> form(ShowForm());
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 0, 30, 12);
    Trace().Clear();
    // With the rectangle left out, the fill must cover the panel's client area, which starts at
    // 0,0 whatever the panel's position.
    kxPaintActiveGridCellBackgroundColor(panel, Canvas());
    fills = test::TraceEntries(Trace(), ctFillRect);
    ASSERT_FALSE(fills.empty());
    EXPECT_EQ(fills[0]->Rect, Rect(0, 0, 30, 12));
    kxPaintActiveGridCellBackgroundColor(panel, nullptr, cell); // no canvas: nothing
}

// ---- small values

TEST_F(PaintHelpersTest, SmallValues) {
    EXPECT_EQ(kxRectWidth(Rect(3, 4, 10, 20)), 7);
    EXPECT_EQ(kxRectHeight(Rect(3, 4, 10, 20)), 16);
    EXPECT_EQ(kxSize(5, 6).cx, 5);
    EXPECT_EQ(kxSize(5, 6).cy, 6);
    EXPECT_EQ(kxlimit(-5, 0, 10), 0);
    EXPECT_EQ(kxlimit(15, 0, 10), 10);
    EXPECT_EQ(kxlimit(5, 0, 10), 5);
    // The value 5 is below the low limit 10, so it becomes 10; testing the high limit first would
    // have given 0.
    EXPECT_EQ(kxlimit(5, 10, 0), 10); // an upside-down range: Low first
    EXPECT_EQ(kxThisThat(true, 1, 2), 1);
    EXPECT_EQ(kxThisThat(false, 1, 2), 2);
    // Setting ors the mask in: 0x11 | 0x06 = 0x17. Clearing removes just the mask's bits: 0x17 &
    // ~0x03 = 0x14.
    UINT flags = 0x11;
    kxAdjustFlag(true, flags, 0x06);
    EXPECT_EQ(flags, 0x17u);
    kxAdjustFlag(false, flags, 0x03);
    EXPECT_EQ(flags, 0x14u);
    // Ctrl counts 2 and Shift and Alt make up the other 5. The mouse button and double-click
    // states in the set must not change the total of 7.
    EXPECT_EQ(kxGetEventShift({ssShift, ssCtrl, ssAlt, ssLeft, ssDouble}), 7);
    EXPECT_EQ(kxGetEventShift({ssCtrl}), 2);
    EXPECT_EQ(kxGetEventShift({}), 0);
    // The high byte starts at 9 so that the 0 expected below proves it was written. Colours are
    // laid out as blue, green, red from the top, hence 0x33 for blue and 0x99 for red.
    Byte high = 9, b = 0, g = 0, r = 0;
    kxColorToByteValues(TColor(0x00336699), high, b, g, r);
    EXPECT_EQ(high, 0);
    EXPECT_EQ(b, 0x33);
    EXPECT_EQ(g, 0x66);
    EXPECT_EQ(r, 0x99);
    kxColorToByteValues(clBtnFace, high, b, g, r);
    // A system colour is resolved to real RGB before it is split, so the parts put together again
    // equal ColorToRGB.
    EXPECT_EQ(TColor(r | (g << 8) | (b << 16)), ColorToRGB(clBtnFace));
    TPoint cursor{};
    GetCursorPos(cursor);
    EXPECT_EQ(kxGetCursorPos(), cursor);
}

// In percent mode a positive amount closes that share of each channel's distance to 255, and a
// negative one removes that share of the channel itself: 100 - 50 = 50, which is 0x32. White
// therefore cannot get lighter, nor black darker. Otherwise the amount is added to each channel
// and the result is clamped.
TEST_F(PaintHelpersTest, ModifiedColours) {
    struct Case {
        TColor Color;
        Integer Amount;
        bool Percent;
        TColor Expected;
    };
    const TColor grey100 = TColor(0x646464);
    const std::vector<Case> cases = {
        {clWhite, 20, true, clWhite},
        {grey100, -50, true, TColor(0x323232)},
        {grey100, 50, true, TColor(0x646464 + 0x4D4D4D)}, // 100 + 50 * 155 / 100 = 177
        {clBlack, -10, true, clBlack},
        {TColor(0x0A0B0C), -20, false, TColor(0)},      // clamped at 0
        {TColor(0xF0F0F0), 30, false, TColor(0xFFFFFF)}, // clamped at 255
        {TColor(0x102030), 5, false, TColor(0x152535)},
        {TColor(0x010203), -33, true, TColor(0x010203)}, // -33 * 3 / 100 truncates to 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(kxModifyColor(c.Color, c.Amount, c.Percent), c.Expected)
            << std::hex << c.Color << " " << std::dec << c.Amount;
    // An amount of 0 still turns a system colour into plain RGB.
    EXPECT_EQ(kxModifyColor(clBtnFace, 0, false), ColorToRGB(clBtnFace));
}

TEST_F(PaintHelpersTest, ButtonLayout) {
    struct Case {
        const char* Name;
        TButtonLayout Layout;
        TSize Text, Glyph;
        Integer Spacing;
        TPoint TextAt, GlyphAt;
    };
    // The centre of the layout. For "glyph left" half the total is 25, so the glyph starts at 50 -
    // 25 = 25 and the text at 25 + 16 + 4 = 45. Vertically the text moves up by 13 div 2 = 6 to
    // 34, but the glyph by (15 + 1) div 2 = 8 to 32. For "empty glyph" the glyph sits at 50 - 14 =
    // 36 and the negative spacing puts the text at 35.
    const TPoint c{50, 40};
    const std::vector<Case> cases = {
        // (S + G + T) div 2 = (4 + 16 + 30) / 2 = 25
        {"glyph left", blGlyphLeft, {30, 13}, {16, 15}, 4, {45, 34}, {25, 32}},
        {"glyph right", blGlyphRight, {30, 13}, {16, 15}, 4, {25, 34}, {59, 32}},
        // (S + G + 1 + T) div 2 = (4 + 15 + 1 + 13) / 2 = 16
        {"glyph top", blGlyphTop, {30, 13}, {16, 15}, 4, {35, 43}, {42, 24}},
        {"glyph bottom", blGlyphBottom, {30, 13}, {16, 15}, 4, {35, 24}, {42, 41}},
        // Empty glyph: spacing (4 - 6) div 2 = -1; (-1 + 0 + 30) div 2 = 14
        {"empty glyph", blGlyphLeft, {30, 13}, {0, 0}, 4, {35, 34}, {36, 40}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        TRect text, glyph;
        kxCalcButtonLayout(c, &text, &glyph, k.Text, k.Glyph, k.Layout, k.Spacing);
        EXPECT_EQ(text, Bounds(k.TextAt.X, k.TextAt.Y, k.Text.cx, k.Text.cy));
        EXPECT_EQ(glyph, Bounds(k.GlyphAt.X, k.GlyphAt.Y, k.Glyph.cx, k.Glyph.cy));
        // Either result may be unwanted, so null output pointers have to be accepted.
        kxCalcButtonLayout(c, nullptr, nullptr, k.Text, k.Glyph, k.Layout, k.Spacing);
    }
}

TEST_F(PaintHelpersTest, DitherBrushIsAOnePixelCheckerboard) {
    HBRUSH brush = kxGetDitherBrush();
    ASSERT_NE(brush, HBRUSH{});
    // A monochrome pattern brush takes its two colours from the device context at drawing time, so
    // they are set before the fill.
    SetTextColor(Canvas()->GetHandle(), ColorToRGB(clBlack));
    SetBkColor(Canvas()->GetHandle(), ColorToRGB(clWhite));
    TRect r = Rect(0, 0, 16, 16);
    FillRect(Canvas()->GetHandle(), &r, brush);
    // The caller owns the brush. FillRect never leaves it selected in the device context, so it
    // can be deleted straight away.
    DeleteObject(brush);
    // The first pixel is the reference, so the test fixes the alternation but not which of the two
    // colours comes first: pixels with an even x + y must match it.
    const COLORREF first = test::PixelAt(Surface(), 0, 0);
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 16; ++x)
            EXPECT_EQ(test::PixelAt(Surface(), x, y) == first, (x + y) % 2 == 0) << x << "," << y;
}

TEST_F(PaintHelpersTest, DottedLineSetsEveryOtherPixel) {
    Canvas()->GetPen()->SetColor(clBlack);
    const COLORREF black = ColorToRGB(clBlack);
    kxDottedLine(Canvas(), Point(10, 10), Point(20, 10));
    // The map starts at x = 8, so the marks fall on 10, 12 and so on up to 20: both end points are
    // set and the pixels outside stay white.
    EXPECT_EQ(test::PixelMap(Surface(), Rect(8, 10, 23, 11), black)[0], "..#.#.#.#.#.#..");
    // A shallow line keeps its row while the integer step is 0.
    kxDottedLine(Canvas(), Point(10, 30), Point(20, 33));
    // The step down is 3 / 10 = 0 in whole numbers, so the last dot is at 20,30 and not at the end
    // point 20,33.
    EXPECT_EQ(test::PixelMap(Surface(), Rect(8, 30, 23, 31), black)[0], "..#.#.#.#.#.#..");
    // Equal end points still set one pixel.
    kxDottedLine(Canvas(), Point(5, 50), Point(5, 50));
    EXPECT_EQ(test::PixelAt(Surface(), 5, 50), black);
    // A vertical line backwards.
    kxDottedLine(Canvas(), Point(100, 60), Point(100, 54));
    // The map gives one string per row, here one character each, so they are joined to read the
    // column from 54 down to 60. Dots at 60, 58, 56 and 54 show that both ends are set when
    // drawing upwards.
    const auto column = test::PixelMap(Surface(), Rect(100, 54, 101, 61), black);
    std::string col;
    for (const std::string& row : column) col += row;
    EXPECT_EQ(col, "#.#.#.#");
}

// ---- windows

TEST_F(PaintHelpersTest, ClippingVisibleChildrenAndParentInvalidation) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 200)));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 100, 60);
    auto* inner = new TPanel(form.get());
    inner->SetParent(panel);
    inner->SetBounds(5, 5, 20, 20);
    Pump();
    HWND wnd = panel->GetHandle();
    // The style bit is set by hand first, so that finding it gone below is the helper's doing.
    SetWindowLong(wnd, GWL_STYLE, GetWindowLong(wnd, GWL_STYLE) | LONG(WS_CLIPCHILDREN));
    kxDisableParentClipping(panel);
    EXPECT_EQ(GetWindowLong(wnd, GWL_STYLE) & LONG(WS_CLIPCHILDREN), 0);
    kxDisableParentClipping(nullptr);

    // The inner panel is visible but lies within the 60 pixel height, and so does not count. The
    // helper reports only a shown child placed beyond the client area, as at top 70; hiding that
    // child makes the answer false again.
    EXPECT_FALSE(kxHaveVisibleChild(panel));
    inner->SetTop(70); // below the client area, as a dropped-down list
    EXPECT_TRUE(kxHaveVisibleChild(panel));
    inner->SetVisible(false);
    EXPECT_FALSE(kxHaveVisibleChild(panel));
    EXPECT_FALSE(kxHaveVisibleChild(nullptr));

    // Emptying the form's update region first means that the rectangle read below comes only from
    // the helper. It equals the panel's bounds because those are already in the parent's client
    // coordinates.
    ValidateRect(form->GetHandle(), nullptr);
    kxParentInvalidate(panel, false);
    TRect update;
    ASSERT_TRUE(GetUpdateRect(form->GetHandle(), &update, FALSE));
    EXPECT_EQ(update, panel->GetBoundsRect());
    kxParentInvalidate(form.get(), false); // no parent: nothing
}

// Builds 40 panels, each inside the one before. A walk that doubled its work at each level would
// need about 2 to the power of 39 visits and never finish in practice, so the depth itself tests
// the cost.
TEST_F(PaintHelpersTest, InvalidatingChildrenReachesEveryLevelOnce) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 200)));
    // A deep chain: walking the descendants again from each of them would
    // double the work with every level.
    TWinControl* parent = form.get();
    std::vector<TPanel*> chain;
    for (Integer i = 0; i < 40; ++i) {
        auto* p = new TPanel(form.get());
        p->SetParent(parent);
        p->SetBounds(0, 0, 200, 150);
        chain.push_back(p);
        parent = p;
    }
    Pump();
    // Clears what showing the form left pending, or the checks at the end would pass without the
    // helper.
    for (TPanel* p : chain) ValidateRect(p->GetHandle(), nullptr);
    kxInvalidateChildren(chain[0]->GetHandle());
    TRect update;
    // The loop includes the first panel, so the window passed in must be invalidated along with
    // its descendants.
    for (TPanel* p : chain) EXPECT_TRUE(GetUpdateRect(p->GetHandle(), &update, FALSE));
}

TEST_F(PaintHelpersTest, OverlappedWindowsAreInvalidated) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(100, 100, 300, 200)));
    auto* a = new TPanel(form.get());
    a->SetParent(form.get());
    a->SetBounds(0, 0, 50, 50);
    auto* b = new TPanel(form.get());
    b->SetParent(form.get());
    b->SetBounds(100, 0, 50, 50);
    auto* popup = new TPanel(form.get());
    popup->SetParent(form.get());
    // Covers 30 to 70 in both directions: it shares 30 to 50 with a, while b starts at 100 across
    // and is clear of it.
    popup->SetBounds(30, 30, 40, 40); // over a only
    Pump();
    for (TWinControl* c : {static_cast<TWinControl*>(a), static_cast<TWinControl*>(b)})
        ValidateRect(c->GetHandle(), nullptr);
    kxInvalidateOverlappedWindows(form->GetHandle(), popup->GetHandle());
    TRect update;
    EXPECT_TRUE(GetUpdateRect(a->GetHandle(), &update, FALSE));
    EXPECT_FALSE(GetUpdateRect(b->GetHandle(), &update, FALSE));
}

// ---- clipboard

// The header value of an "HTML Format" entry.
size_t HeaderOffset(const std::string& data, const std::string& name) {
    const size_t at = data.find(name + ":");
    if (at == std::string::npos) return std::string::npos;
    return std::stoul(data.substr(at + name.size() + 1, 10));
}

TEST_F(PaintHelpersTest, ClipboardGetsAnHtmlFragmentAndUnicodeText) {
    // The helper works on a clipboard its caller has opened and emptied; it is not expected to do
    // either itself.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    kxcopyToClipBoard(u"Caf\u00e9 \u20ac", u"<b>Caf\u00e9 \u20ac</b>");
    const UINT html = RegisterClipboardFormat(u"HTML Format");
    HGLOBAL block = GetClipboardData(html);
    ASSERT_NE(block, HGLOBAL{});
    // The string is copied up to the terminating zero before the block is unlocked, so its size
    // leaves the terminator out, and EndHTML must equal that size. The block belongs to the
    // clipboard and is only unlocked, never freed.
    const std::string data(static_cast<const char*>(GlobalLock(block)));
    GlobalUnlock(block);
    EXPECT_EQ(data.rfind("Version:", 0), 0u);
    const size_t startHtml = HeaderOffset(data, "StartHTML");
    const size_t endHtml = HeaderOffset(data, "EndHTML");
    const size_t startFragment = HeaderOffset(data, "StartFragment");
    const size_t endFragment = HeaderOffset(data, "EndFragment");
    EXPECT_EQ(data.substr(startHtml, 6), "<html>");
    EXPECT_EQ(endHtml, data.size());
    // The offsets count UTF-8 bytes, not characters. This fragment has 13 characters but 16 bytes,
    // since the accented letter takes 2 and the euro sign 3; counting characters would cut it
    // short.
    EXPECT_EQ(data.substr(startFragment, endFragment - startFragment), "<b>Caf\xC3\xA9 \xE2\x82\xAC</b>");
    // The fragment lies exactly between the markers: the 20 characters before it are the start
    // marker and the 18 after it the end marker.
    EXPECT_EQ(data.substr(startFragment - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(data.substr(endFragment, 18), "<!--EndFragment-->");
    HGLOBAL text = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(text, HGLOBAL{});
    EXPECT_EQ(String(static_cast<const Char*>(GlobalLock(text))), u"Caf\u00e9 \u20ac");
    GlobalUnlock(text);

    // Empty entries are skipped.
    EmptyClipboard();
    kxcopyToClipBoard(u"only text", u"");
    EXPECT_FALSE(IsClipboardFormatAvailable(html));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EmptyClipboard();
    kxcopyToClipBoard(u"", u"<i>x</i>");
    EXPECT_TRUE(IsClipboardFormatAvailable(html));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    CloseClipboard();
}

TEST_F(PaintHelpersTest, ClipboardClosedRefusesTheBlocksWithoutLeaking) {
    // Not opened by the caller: the clipboard refuses and the blocks are freed
    // (the leak check would see them otherwise).
    kxcopyToClipBoard(u"text", u"<p>html</p>");
    // This query needs no open clipboard. A successful SetClipboardData hands the block to the
    // system, but after a refusal it still belongs to the caller, which is why the helper has to
    // free it.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// ---- menus and design state

TEST_F(PaintHelpersTest, ClonedMenuCopiesTheTopLevelOnly) {
    // Owns the copied menu and its items, which are released with it. Its lifetime is independent
    // of the source menu.
    TComponent owner(nullptr);
    TPopupMenu source(nullptr);
    TImageList images(nullptr);
    source.SetImages(&images);
    auto* open = new TMenuItem(&source);
    open->SetCaption(u"&Open");
    open->SetImageIndex(3);
    open->SetTag(7);
    Integer clicks = 0;
    // Counts through a reference, so a click on the copied item shows whether the handler itself
    // was carried over.
    open->OnClick = [&](TObject*) { ++clicks; };
    auto* sub = new TMenuItem(&source);
    sub->SetCaption(u"Recent");
    sub->SetEnabled(false);
    auto* nested = new TMenuItem(&source);
    nested->SetCaption(u"file.txt");
    sub->Add(nested);
    source.GetItems()->Add(open);
    source.GetItems()->Add(sub);

    TPopupMenu* copy = kxCloneMenu(&source, &owner);
    EXPECT_EQ(copy->GetOwner(), &owner);
    // The image list is shared by pointer, not duplicated, so it has to outlive the use of both
    // menus.
    EXPECT_EQ(copy->GetImages(), &images);
    ASSERT_EQ(copy->GetItems()->GetCount(), 2);
    TMenuItem* first = copy->GetItems()->GetItems(0);
    EXPECT_NE(first, open);
    EXPECT_EQ(first->GetCaption(), u"&Open");
    EXPECT_EQ(first->GetImageIndex(), 3);
    EXPECT_EQ(first->GetTag(), 7);
    EXPECT_TRUE(first->GetEnabled());
    // The items are new objects with copied properties, and the copied handler raises the same
    // counter as the original would.
    first->OnClick(first);
    EXPECT_EQ(clicks, 1);
    TMenuItem* second = copy->GetItems()->GetItems(1);
    EXPECT_FALSE(second->GetEnabled());
    // The submenu entry is copied without its nested item. Its owner is the component passed in,
    // not the new menu.
    EXPECT_EQ(second->GetCount(), 0);
    EXPECT_EQ(second->GetOwner(), &owner);
}

TEST_F(PaintHelpersTest, DesignStateComesFromTheParentForm) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    auto* edit = new TPanel(&form);
    edit->SetParent(panel);
    EXPECT_FALSE(kxIsDesigning(edit));
    // The second argument keeps the flag from being passed on to the owned components, so the true
    // result for the inner panel has to come from looking up through its parents to the form.
    form.SetDesigning(true, false);
    EXPECT_TRUE(kxIsDesigning(edit));
    TPanel loose(nullptr);
    // A control without a parent form is judged by its own design state, and a null control counts
    // as not designing.
    EXPECT_FALSE(kxIsDesigning(&loose));
    loose.SetDesigning(true);
    EXPECT_TRUE(kxIsDesigning(&loose));
    EXPECT_FALSE(kxIsDesigning(nullptr));
    form.SetDesigning(false, false);
}

} // namespace
} // namespace velmora
