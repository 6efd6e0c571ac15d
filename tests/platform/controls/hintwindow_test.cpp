// The hint window: its size for a text, its place on the screen, the kind of
// window it is, the messages that take it down, and its look.
#include "platform/controls/hintwindow.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/windows/focus.h"
#include "platform/windows/screen.h"
#include "platform/windows/window.h"
#include "tests/platform/controls/looks.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

// What the frame and the margins add on both sides of the text. Expected sizes are the measured
// text plus these.
constexpr Integer MarginW = 2 * (THintWindow::HintBorder + THintWindow::HintMarginX);
constexpr Integer MarginH = 2 * (THintWindow::HintBorder + THintWindow::HintMarginY);

// Expected sizes come from a separate bitmap canvas that carries the hint's font, so CalcHintRect
// is compared with an independent measurement. The hint window has no owner and belongs to the
// fixture.
class HintWindowTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Hint = std::make_unique<THintWindow>(nullptr);
        // This copies the font as it is now. A test that changes the hint's canvas font later has
        // to change this one too.
        Measure.GetCanvas()->GetFont()->Assign(Hint->GetFont());
    }
    void TearDown() override {
        // The hint window goes before the base class tears down what it set up.
        Hint.reset();
        LooksTest::TearDown();
    }
    Integer TextWidth(const String& S) { return Measure.GetCanvas()->TextWidth(S); }
    Integer LineHeight() { return Measure.GetCanvas()->TextHeight(u"Ag"); }

    std::unique_ptr<THintWindow> Hint;
    TBitmap Measure;
};

TEST_F(HintWindowTest, StartsInTheSystemHintColours) {
    EXPECT_EQ(Hint->GetColor(), clInfoBk);
    EXPECT_EQ(Hint->GetFont()->GetColor(), clInfoText);
    EXPECT_EQ(Hint->GetFont()->GetName(), Screen->GetHintFont()->GetName());
    EXPECT_EQ(Hint->GetCanvas()->GetFont()->GetColor(), clInfoText);
    EXPECT_EQ(HintWindowClass, THintWindow::StaticClass());
    // Checked last, so that reading the fonts and the canvas above is also shown to create no
    // window.
    EXPECT_FALSE(Hint->HandleAllocated()) << "measuring and making need no window";
}

TEST_F(HintWindowTest, CalcHintRectWrapsWordsWithinTheWidth) {
    const String text = u"Saves the document under another name";
    // Room enough: one line, as wide as the text.
    TRect r = Hint->CalcHintRect(1000, text, nullptr);
    EXPECT_EQ(r.TopLeft(), (TPoint{0, 0}));
    EXPECT_EQ(r.Width(), TextWidth(text) + MarginW);
    EXPECT_EQ(r.Height(), LineHeight() + MarginH);
    // Narrow: each line at most the width, the words on several lines.
    const Integer max = TextWidth(u"Saves the doc");
    r = Hint->CalcHintRect(max, text, nullptr);
    // The limit applies to the text alone; border and margins come on top of it.
    EXPECT_LE(r.Width(), max + MarginW);
    // The widest line must hold at least the longest unbroken word checked here, so wrapping may
    // not split "document".
    EXPECT_GE(r.Width(), TextWidth(u"document") + MarginW);
    // Without its margins the height must be a whole number of lines. The text is nearly three
    // times as long as the limit, so at least three are needed.
    EXPECT_EQ((r.Height() - MarginH) % LineHeight(), 0);
    EXPECT_GE((r.Height() - MarginH) / LineHeight(), 3);
    // A word longer than the width is not cut: the hint grows to it.
    r = Hint->CalcHintRect(TextWidth(u"Sa"), u"Saves", nullptr);
    EXPECT_EQ(r.Width(), TextWidth(u"Saves") + MarginW);
    // Line breaks of the text are kept; an empty text is the frame only.
    r = Hint->CalcHintRect(1000, u"one\ntwo", nullptr);
    EXPECT_EQ(r.Height(), 2 * LineHeight() + MarginH);
    // An empty text counts as no line at all, so not even one line height is added.
    EXPECT_EQ(Hint->CalcHintRect(1000, u"", nullptr), Rect(0, 0, MarginW, MarginH));
    // No width at all: no wrapping.
    r = Hint->CalcHintRect(0, text, nullptr);
    EXPECT_EQ(r.Height(), LineHeight() + MarginH);
}

TEST_F(HintWindowTest, MeasuresAndPaintsInTheCanvasFont) {
    // What an owner does for hints in its own font.
    Hint->GetCanvas()->GetFont()->SetSize(24);
    Measure.GetCanvas()->GetFont()->SetSize(24);
    const TRect r = Hint->CalcHintRect(1000, u"Big", nullptr);
    EXPECT_EQ(r.Width(), TextWidth(u"Big") + MarginW);
    EXPECT_EQ(r.Height(), LineHeight() + MarginH);
    // The trace has to be open before the hint is activated, or the painting would be missed.
    test::TTraceScope scope;
    Hint->ActivateHint(Bounds(10, 10, r.Width(), r.Height()), u"Big");
    Pump();
    const TCanvasTraceEntry* drawn = test::FindTracedText(scope.Trace(), u"Big");
    ASSERT_NE(drawn, nullptr);
    // The enlarged size was set on the canvas only, so this shows that painting keeps the canvas
    // font and does not go back to the control's own.
    EXPECT_EQ(drawn->FontHeight, Measure.GetCanvas()->GetFont()->GetHeight());
}

TEST_F(HintWindowTest, ActivateHintShowsATopmostPopupThatTakesNothing) {
    // The form is shown first to hold the activation, and it lies under the hint, so both the
    // active window and the pointer test below have something to find.
    TForm* form = ShowForm(Bounds(100, 100, 300, 200));
    Hint->ActivateHint(Bounds(150, 150, 80, 20), u"Save");
    Pump();
    const HWND h = Hint->GetHandle();
    EXPECT_TRUE(Hint->IsShowing());
    EXPECT_EQ(GetParent(h), nullptr);
    const DWORD style = DWORD(GetWindowLongPtr(h, GWL_STYLE));
    const DWORD ex = DWORD(GetWindowLongPtr(h, GWL_EXSTYLE));
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CHILD);
    // The mask keeps just these three bits, and all of them must be set; other extended styles do
    // not matter.
    EXPECT_EQ(ex & (WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
              WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    EXPECT_EQ(GetActiveWindow(), form->GetHandle());
    // The pointer goes through it to the form.
    EXPECT_EQ(WindowFromPoint({160, 160}), form->GetHandle());
    Char text[32] = {};
    GetWindowText(h, text, 32);
    EXPECT_EQ(String(text), u"Save");

    // Releasing the handle destroys the window but not the object, which the fixture still owns.
    Hint->ReleaseHandle();
    EXPECT_FALSE(Hint->HandleAllocated());
    EXPECT_FALSE(Hint->IsShowing());
    delete form;
}

TEST_F(HintWindowTest, ActivateHintKeepsTheHintInTheWorkArea) {
    const TRect work = Screen->GetWorkAreaRect();
    struct TCase {
        const char* Name;
        TRect Asked, Expected;
    };
    // A hint that sticks out is moved, not shrunk: asked for at Right - 10 with a width of 80, it
    // would end 70 past the edge, so it starts at Right - 80. When it is wider than the area both
    // edges cannot be kept, and the left one wins.
    const std::vector<TCase> cases{
        {"inside", Bounds(40, 50, 80, 20), Bounds(40, 50, 80, 20)},
        {"past the right", Bounds(work.Right - 10, 50, 80, 20), Bounds(work.Right - 80, 50, 80, 20)},
        {"past the bottom", Bounds(40, work.Bottom - 5, 80, 20), Bounds(40, work.Bottom - 20, 80, 20)},
        {"before the left and top", Bounds(work.Left - 30, work.Top - 7, 80, 20),
         Bounds(work.Left, work.Top, 80, 20)},
        // (a top-level window is never wider than the virtual screen and its frame)
        {"wider than the area", Bounds(10, 10, work.Width() + 10, 20),
         Bounds(work.Left, 10, work.Width() + 10, 20)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same hint window is used for all cases without being released, so a hint that
        // already shows must move to its new place as well.
        Hint->ActivateHint(c.Asked, u"Hint");
        TRect r;
        GetWindowRect(Hint->GetHandle(), r);
        EXPECT_EQ(r, c.Expected);
        // The control's own bounds must agree with the real window after the correction, not keep
        // the place asked for.
        EXPECT_EQ(Hint->GetBoundsRect(), c.Expected);
    }
}

TEST_F(HintWindowTest, KeysClicksAndActivationAreHintMessages) {
    struct TCase {
        UINT Msg;
        bool Hides;
    };
    const std::vector<TCase> cases{
        {WM_KEYDOWN, true},     {WM_SYSKEYDOWN, true}, {WM_CHAR, true},        {WM_LBUTTONDOWN, true},
        {WM_RBUTTONDOWN, true}, {WM_MOUSEWHEEL, true}, {WM_ACTIVATEAPP, true}, {WM_MOUSEMOVE, false},
        {WM_PAINT, false},      {WM_TIMER, false},
    };
    // While no hint shows, even a key or a click is not a hint message; the second loop puts the
    // same messages to a visible hint.
    for (const TCase& c : cases) {
        TMsg m;
        m.message = c.Msg;
        EXPECT_FALSE(Hint->IsHintMsg(m)) << "nothing shows: " << c.Msg;
    }
    Hint->ActivateHint(Bounds(10, 10, 50, 20), u"Hint");
    for (const TCase& c : cases) {
        TMsg m;
        // Only the message number is filled in, so the answer may not depend on a window or a
        // parameter.
        m.message = c.Msg;
        EXPECT_EQ(Hint->IsHintMsg(m), c.Hides) << c.Msg;
    }
}

TEST_F(HintWindowTest, PaintsInEveryLook) {
    const String text = u"Saves the document";
    TRect r = Hint->CalcHintRect(300, text, nullptr);
    r = Bounds(40, 40, r.Width(), r.Height());
    const Integer midY = r.Height() / 2;
    // One slot per look, filled in the order of AllLooks. The checks after the loop need the plain
    // system colours first and the custom style third, and there is room for three looks only.
    COLORREF backgrounds[3] = {};
    int i = 0;
    for (const test::TLookCase& look : test::AllLooks()) {
        SCOPED_TRACE(look.Name);
        look.Apply();
        test::TTraceScope scope;
        Hint->ActivateHint(r, text);
        Pump();
        TSurface* surface = GetWindowSurface(Hint->GetHandle());
        ASSERT_NE(surface, nullptr);
        test::SaveSnapshot(*surface, std::string("hintwindow_") + look.Name);
        const TCanvasTraceEntry* drawn = test::FindTracedText(scope.Trace(), text);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->Rect.Left, THintWindow::HintBorder + THintWindow::HintMarginX);
        EXPECT_EQ(drawn->Rect.Top, THintWindow::HintBorder + THintWindow::HintMarginY);
        TCustomStyleServices* style = StyleServices();
        // Without styles the text has the system hint colour. With them the style is asked, a
        // system style through its tooltip element and a custom one through its own hint element.
        TColor expectedText = clInfoText;
        if (style->GetEnabled()) {
            const TThemedElementDetails d = style->GetIsSystemStyle()
                                                ? style->GetElementDetails(tttStandardNormal)
                                                : style->GetElementDetails(thHintNormal);
            style->GetElementColor(d, ecTextColor, expectedText);
        }
        EXPECT_EQ(drawn->Color, ColorToRGB(expectedText));
        // Two pixels in, at half height, is past the frame line at x = 0 and shows the background.
        backgrounds[i++] = test::PixelAt(*surface, 2, midY);
        // The handle is dropped so that the next look starts with a fresh window.
        Hint->ReleaseHandle();
    }
    EXPECT_EQ(backgrounds[0], ColorToRGB(clInfoBk));
    EXPECT_NE(backgrounds[2], backgrounds[0]) << "the custom style paints its own hint";

    // A colour of the program's own wins over the system looks.
    Hint->SetColor(clYellow);
    for (const test::TLookCase& look : test::AllLooks()) {
        // The custom style paints its own hint, so the program's colour is not expected there.
        if (std::string(look.Name) == "custom") continue;
        SCOPED_TRACE(look.Name);
        look.Apply();
        Hint->ActivateHint(r, text);
        Pump();
        TSurface* surface = GetWindowSurface(Hint->GetHandle());
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(test::PixelAt(*surface, 2, midY), ColorToRGB(clYellow));
        EXPECT_EQ(test::PixelAt(*surface, 0, midY), ColorToRGB(clWindowFrame));
        Hint->ReleaseHandle();
    }
}

} // namespace
} // namespace velmora
