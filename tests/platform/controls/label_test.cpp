/*
 * Exercises a label on a real form: moving focus by Alt key, sizing to its text, wrapping, placing
 * text and painting. SetUp gives each test a yellow form and copies the form's font to a one-pixel
 * bitmap, so Measured can work out the expected sizes through DrawText without asking the label.
 * Painted text is checked from a canvas trace taken around Repaint, colours from pixels read after
 * Pump.
 */
#include "platform/controls/label.h"

#include "platform/controls/edit.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/text.h"
#include "platform/windows/focus.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"

#include <memory>

namespace velmora {
namespace {

class LabelTest : public test::LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 400, 300)));
        Form->SetColor(clYellow);
        Measure.GetCanvas()->GetFont()->Assign(Form->GetFont());
    }
    // The bounds are only a starting size while the label sizes itself: AutoSizeFitsTheText passes
    // 200 by 50 and expects the measured size back as soon as this returns.
    TLabel* AddLabel(TRect Where, const String& Caption) {
        auto* l = new TLabel(Form.get());
        l->SetBoundsRect(Where);
        l->SetCaption(Caption);
        l->SetParent(Form.get());
        return l;
    }
    TEdit* AddEdit(TRect Where) {
        auto* e = new TEdit(Form.get());
        e->SetBoundsRect(Where);
        e->SetParent(Form.get());
        return e;
    }
    // The text's size as DrawText measures it in the label's font.
    TSize Measured(const String& Text, Integer Width, UINT Flags) {
        // DT_CALCRECT draws nothing and writes the extent into r. For a single line the width of 0
        // simply grows; with DT_WORDBREAK the width is the limit at which lines break.
        TRect r{0, 0, Width, 0};
        DrawText(Measure.GetCanvas()->GetHandle(), Text, r, Flags | DT_CALCRECT);
        return TSize{r.Width(), r.Height()};
    }
    COLORREF PixelOf(TControl* Control, TPoint Local) { return test::PixelOf(Form.get(), Control, Local); }
    std::unique_ptr<TForm> Form;
    TBitmap Measure{1, 1};
};

TEST_F(LabelTest, AcceleratorFocusesTheFocusControl) {
    auto* first = AddEdit(Bounds(100, 10, 100, 21));
    auto* second = AddEdit(Bounds(100, 40, 100, 21));
    auto* label = AddLabel(Bounds(10, 43, 80, 17), u"&Name");
    label->SetFocusControl(second);
    Pump();
    // Focus starts on the first edit, so finding it on the second can only be the accelerator's
    // work.
    first->SetFocus();
    PressKey('N', {ssAlt});
    EXPECT_TRUE(second->Focused());

    struct Case {
        const char* What;
        std::function<void()> Break, Mend;
    };
    const Case cases[] = {
        {"accelerators not shown", [&] { label->SetShowAccelChar(false); },
         [&] { label->SetShowAccelChar(true); }},
        {"label disabled", [&] { label->SetEnabled(false); }, [&] { label->SetEnabled(true); }},
        {"focus control disabled", [&] { second->SetEnabled(false); }, [&] { second->SetEnabled(true); }},
        {"no focus control", [&] { label->SetFocusControl(nullptr); },
         [&] { label->SetFocusControl(second); }},
    };
    // Each round breaks one condition and mends it again, so the cases stay independent. The
    // checks are EXPECT, not ASSERT, so Mend still runs after a failure.
    for (const Case& c : cases) {
        first->SetFocus();
        c.Break();
        PressKey('N', {ssAlt});
        EXPECT_TRUE(first->Focused()) << c.What;
        c.Mend();
    }
    // Focus is still on first after the last case, so this press shows that the mended label works
    // again.
    PressKey('N', {ssAlt});
    EXPECT_TRUE(second->Focused());

    // A freed focus control is forgotten.
    first->SetFocus();
    // Focus has left second before it is deleted. Were the label to keep the pointer, the key
    // press below would reach a destroyed control.
    delete second;
    EXPECT_EQ(label->GetFocusControl(), nullptr);
    PressKey('N', {ssAlt});
    EXPECT_TRUE(first->Focused());
}

TEST_F(LabelTest, AutoSizeFitsTheText) {
    auto* label = AddLabel(Bounds(10, 10, 200, 50), u"&File name");
    const TSize line = Measured(u"File name", 0, DT_SINGLELINE);
    EXPECT_EQ(label->GetBoundsRect(), Bounds(10, 10, line.cx, line.cy));
    // Without accelerators the mark is text too.
    label->SetShowAccelChar(false);
    // DT_NOPREFIX makes DrawText count the ampersand as a character, as the label now must.
    EXPECT_EQ(label->GetWidth(), Measured(u"&File name", 0, DT_SINGLELINE | DT_NOPREFIX).cx);
    label->SetShowAccelChar(true);

    // An empty caption keeps one line's height.
    label->SetCaption(u"");
    EXPECT_EQ(label->GetHeight(), line.cy);
    EXPECT_GT(label->GetWidth(), 0);

    // Right-justified text keeps its right edge.
    label->SetCaption(u"Short");
    label->SetAlignment(taRightJustify);
    // Growth must go to the left from here on: with a right edge at 40, a caption 90 wide would
    // start at -50.
    const Integer right = label->GetBoundsRect().Right;
    label->SetCaption(u"A longer caption");
    EXPECT_EQ(label->GetBoundsRect().Right, right);
    EXPECT_EQ(label->GetWidth(), Measured(u"A longer caption", 0, DT_SINGLELINE).cx);

    // Without AutoSize the bounds stay.
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 30, 40);
    label->SetCaption(u"Much longer than thirty pixels");
    EXPECT_EQ(label->GetBoundsRect(), Bounds(10, 10, 30, 40));
}

TEST_F(LabelTest, WordWrapGrowsTheHeightWithinTheWidth) {
    const String text = u"alpha beta gamma delta epsilon";
    auto* label = AddLabel(Bounds(10, 10, 70, 17), text);
    EXPECT_EQ(label->GetHeight(), Measured(text, 0, DT_SINGLELINE).cy);
    // The label has already grown to the full line, where nothing would wrap. AutoSize goes off so
    // that 70 can be set as the wrapping width first.
    label->SetAutoSize(false);
    label->SetWidth(70);
    label->SetWordWrap(true);
    EXPECT_EQ(label->GetWidth(), 70) << "no AutoSize: nothing moves";
    label->SetAutoSize(true);
    const TSize wrapped = Measured(text, 70, DT_WORDBREAK);
    const Integer lineHeight = Measured(u"alpha", 0, DT_SINGLELINE).cy;
    EXPECT_EQ(label->GetHeight(), wrapped.cy);
    EXPECT_GE(label->GetHeight(), 3 * lineHeight);
    EXPECT_LE(label->GetWidth(), 70);
    EXPECT_EQ(label->GetWidth(), wrapped.cx);

    // A new caption wraps within the width the label has now.
    label->SetCaption(u"alpha beta");
    // The limit is wrapped.cx and no longer 70, because sizing has narrowed the label to its
    // longest line.
    EXPECT_EQ(label->GetHeight(), Measured(u"alpha beta", wrapped.cx, DT_WORDBREAK).cy);
}

TEST_F(LabelTest, TextSitsByAlignmentAndLayout) {
    auto* label = AddLabel(Bounds(10, 10, 200, 60), u"Text");
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 200, 60);
    const TSize size = Measured(u"Text", 0, DT_SINGLELINE);
    struct Case {
        TAlignment Alignment;
        TTextLayout Layout;
        // Offsets of the text inside the label; the label's own origin of 10 is added when
        // comparing. A text of 24 by 13 gives 176 and 47 at bottom right, 88 and 23 in the centre.
        Integer Left, Top;
    };
    const Case cases[] = {
        {taLeftJustify, tlTop, 0, 0},
        {taRightJustify, tlBottom, 200 - size.cx, 60 - size.cy},
        {taCenter, tlCenter, (200 - size.cx) / 2, (60 - size.cy) / 2},
    };
    for (const Case& c : cases) {
        label->SetAlignment(c.Alignment);
        label->SetLayout(c.Layout);
        test::TTraceScope scope;
        label->Repaint();
        const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"Text");
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->DeviceRect.Left, 10 + c.Left, 1) << c.Alignment;
        EXPECT_NEAR(text->DeviceRect.Top, 10 + c.Top, 1) << c.Layout;
    }
}

TEST_F(LabelTest, OpaqueFillsTransparentShowsTheParent) {
    // With no caption, no glyph can cover the probed point in the middle of the label.
    auto* label = AddLabel(Bounds(10, 10, 100, 30), u"");
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 100, 30);
    label->SetColor(clAqua);
    Pump();
    EXPECT_EQ(PixelOf(label, {50, 15}), ColorToRGB(clAqua));
    label->SetTransparent(true);
    EXPECT_TRUE(label->GetTransparent());
    Pump();
    EXPECT_EQ(PixelOf(label, {50, 15}), ColorToRGB(clYellow));
}

TEST_F(LabelTest, AcceleratorMarksAndEllipsis) {
    auto* label = AddLabel(Bounds(10, 10, 200, 20), u"&Save && close");
    test::TTraceScope scope;
    label->Repaint();
    EXPECT_NE(test::FindTracedText(scope.Trace(), u"Save & close"), nullptr);

    label->SetShowAccelChar(false);
    test::TTraceScope plain;
    label->Repaint();
    EXPECT_NE(test::FindTracedText(plain.Trace(), u"&Save && close"), nullptr);

    // Too narrow: shortened at the end.
    label->SetShowAccelChar(true);
    label->SetAutoSize(false);
    // Room for the first word and four pixels, so the whole caption cannot fit.
    label->SetWidth(Measured(u"Save", 0, DT_SINGLELINE).cx + 4);
    label->SetEllipsisPosition(epEndEllipsis);
    test::TTraceScope shortened;
    label->Repaint();
    const std::vector<String> texts = test::TracedTexts(shortened.Trace());
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].substr(texts[0].size() - 3), u"...");
    // The dots count too: the result must be shorter than the 12 characters of the full text.
    EXPECT_LT(texts[0].size(), String(u"Save & close").size());
}

} // namespace
} // namespace velmora
