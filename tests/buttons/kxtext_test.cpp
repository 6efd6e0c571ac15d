/*
 * Tests a caption text object that draws on a memory bitmap, with no control around it. Three
 * callbacks stand in for the control: two count the requests to repaint and to adjust the size,
 * the third says whether it is enabled. Drawing tests attach a trace to the canvas, draw once and
 * check the recorded texts. Their order matters, because later layers cover earlier ones and the
 * text itself comes last.
 */
#include "buttons/kxtext.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/screen.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

#include <memory>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxTextTest : public VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        surface.SetSize(300, 200);
        font.SetName(u"Tahoma");
        font.SetHeight(-11);
        // The callbacks are, in order, repaint, adjust and enabled. The last reads the fixture's
        // field when called, so a test can switch the state without telling the text object.
        text = std::make_unique<TkxCaptionText>(
            MakeCallbacks([this] { ++invalidated; }, [this] { ++adjusted; }, [this] { return enabled; }),
            surface.GetCanvas(), &font);
    }
    // The trace is attached just for the one Draw, so measuring or drawing elsewhere leaves no
    // entries. The next call clears the trace, so results of an earlier call must not be used
    // after it.
    std::vector<const TCanvasTraceEntry*> DrawTraced(const TRect& r) {
        trace.Clear();
        surface.GetCanvas()->SetTrace(&trace);
        text->SetTextRect(r);
        text->Draw();
        surface.GetCanvas()->SetTrace(nullptr);
        return test::TraceEntries(trace, ctText);
    }
    TBitmap surface;
    TFont font;
    // Declared after the bitmap and the font, and so destroyed before them: it works with the
    // canvas of the one and a pointer to the other.
    std::unique_ptr<TkxCaptionText> text;
    TCanvasTrace trace;
    Integer invalidated = 0, adjusted = 0;
    bool enabled = true;
};

// A value just short of a whole number counts as that number: 2.99995 + 0.0001 passes 3 and gives
// 3. Negative values go down, not towards zero, so -2.3 gives -3.
TEST_F(KxTextTest, TruncationIsAFloorThatForgivesATenThousandth) {
    struct Case {
        Double x;
        Integer v;
    } cases[] = {{2.5, 2}, {2.99995, 3}, {-2.3, -3}, {3.0, 3}, {-16.5, -17}};
    for (auto [x, v] : cases) EXPECT_EQ(pqTrunc(x), v) << x;
}

TEST_F(KxTextTest, RotationIsStoredWithinOneTurn) {
    struct Case {
        // The remainder of a division by 360 is kept, and a negative input has 360 added. So 725
        // gives 5 and -90 gives 270, while -360 leaves 0 + 360 = 360. The stored range therefore
        // includes 360 itself.
        Integer in, stored;
    } cases[] = {{-90, 270}, {725, 5}, {-360, 360}, {360, 0}, {45, 45}};
    for (auto [in, stored] : cases) {
        const Integer before = adjusted;
        text->SetRotation(in);
        EXPECT_EQ(text->GetRotation(), stored) << in;
        EXPECT_EQ(adjusted, before + 1); // also when unchanged
    }
}

TEST_F(KxTextTest, SettersNotifyOnlyOnChange) {
    text->SetLineSpacing(5);
    // Setting 5 reports nothing, as the spacing already has that value.
    EXPECT_EQ(invalidated, 0);
    text->SetLineSpacing(7);
    EXPECT_EQ(invalidated, 1);
    EXPECT_EQ(adjusted, 1);
    text->GetShadow()->SetXOffset(3);
    // The offset changes the space the text needs, so it asks for an adjustment as well as a
    // repaint. The colour below asks for a repaint alone.
    EXPECT_EQ(adjusted, 2);
    text->GetShadow()->SetColor(clRed);
    EXPECT_EQ(adjusted, 2);
    // One each for the spacing, the offset and the colour.
    EXPECT_EQ(invalidated, 3);
    text->SetOptions({});
    // Without toShowAccel an ampersand is ordinary text and not the mark of an accelerator key.
    EXPECT_TRUE(text->GetFlags() & DT_NOPREFIX);
    text->SetOptions({toShowAccel, toShowEllipsis});
    EXPECT_FALSE(text->GetFlags() & DT_NOPREFIX);
    EXPECT_TRUE(text->GetFlags() & DT_END_ELLIPSIS);
}

TEST_F(KxTextTest, AShadowAlongTheExtrusionAddsNothing) {
    text->SetText(u"Caption");
    text->SetTextRect(Rect(0, 0, 300, 200));
    // The size without effects, against which the additions below are measured.
    const TSize plain = text->CalcTextSize(true);
    text->GetExtrudeEffects()->SetEnabled(true);
    text->GetExtrudeEffects()->SetDepth(4);
    text->GetShadow()->SetEnabled(true);
    text->GetShadow()->SetXOffset(10);
    text->GetShadow()->SetYOffset(10);
    // pqBottomRight steps by (-1, -1): a positive offset is dropped.
    text->GetExtrudeEffects()->SetOrientation(pqBottomRight);
    const TSize along = text->CalcTextSize(true);
    // Just the depth of 4 is added. The shadow's 10 would have shown as 14.
    EXPECT_EQ(along.cx, plain.cx + 4);
    EXPECT_EQ(along.cy, plain.cy + 4);
    text->GetExtrudeEffects()->SetOrientation(pqTopLeft);
    EXPECT_EQ(text->GetShadow()->EffectiveOffset(), (TPoint{10, 10}));
    const TSize against = text->CalcTextSize(true);
    // The shadow now counts: 4 for the depth and 10 for the offset.
    EXPECT_EQ(against.cx, plain.cx + 14);
    text->GetShadow()->SetXOffset(-10);
    // Each axis is judged on its own: -10 across is dropped while 10 down stays.
    EXPECT_EQ(text->GetShadow()->EffectiveOffset(), (TPoint{0, 10}));
}

TEST_F(KxTextTest, ScaledFontFollowsTheScreen) {
    Screen->SetPixelsPerInch(144);
    text->SetScaledFont(true);
    // -11 * 144 / 96 is -16.5, which rounded down gives -17.
    EXPECT_EQ(text->GetLogFont().lfHeight, -17);
    text->SetRotation(90);
    const LOGFONT lf = text->GetLogFont();
    // Escapement is in tenths of a degree, so 90 degrees are 900.
    EXPECT_EQ(lf.lfEscapement, 900);
    EXPECT_EQ(lf.lfOutPrecision, 7);
}

TEST_F(KxTextTest, StylesDrawTheirLayersInOrder) {
    text->SetText(u"Hi");
    text->SetAlignment(taLeftJustify);
    struct Case {
        TkxTextStyle style;
        std::vector<COLORREF> colours;
    } cases[] = {
        {pqlsDefault, {ColorToRGB(clBlack)}},
        {pqlsRaised, {ColorToRGB(clBtnHighlight), ColorToRGB(clBtnShadow), ColorToRGB(clBlack)}},
        {pqlsLowered, {ColorToRGB(clBtnShadow), ColorToRGB(clBtnHighlight), ColorToRGB(clBlack)}},
    };
    // Set after the text object was built, and still used: the font's colour is that of the last
    // layer in these three styles.
    font.SetColor(clBlack);
    for (auto& c : cases) {
        text->SetStyle(c.style);
        auto texts = DrawTraced(Rect(10, 10, 200, 100));
        ASSERT_EQ(texts.size(), c.colours.size()) << c.style;
        for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i]->Color, c.colours[i]) << c.style;
    }
    text->SetStyle(pqlsOutline);
    auto outline = DrawTraced(Rect(10, 10, 200, 100));
    // The eight neighbours of a pixel in a 3 by 3 square, then the centre. The first copy is one
    // pixel right and down.
    ASSERT_EQ(outline.size(), 9u); // eight displaced, then the text
    EXPECT_EQ(outline[0]->Rect.Left - outline[8]->Rect.Left, 1);
    EXPECT_EQ(outline[0]->Rect.Top - outline[8]->Rect.Top, 1);
}

TEST_F(KxTextTest, DisabledTextIsEmbossed) {
    enabled = false;
    text->SetText(u"Off");
    auto texts = DrawTraced(Rect(10, 10, 200, 100));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Color, ColorToRGB(clBtnHighlight));
    EXPECT_EQ(texts[1]->Color, ColorToRGB(clBtnShadow));
}

TEST_F(KxTextTest, ExtrusionLayersBlendFromFarToNear) {
    text->SetText(u"X");
    auto* e = text->GetExtrudeEffects();
    e->SetEnabled(true);
    e->SetDepth(4);
    e->SetFarColor(TColor(RGB(0, 0, 0)));
    e->SetNearColor(TColor(RGB(200, 100, 40)));
    auto texts = DrawTraced(Rect(10, 10, 200, 100));
    // A depth of 4 gives four layers, and the text follows as the fifth entry.
    ASSERT_EQ(texts.size(), 5u);
    // Layer i of 4 is i quarters of the way to the near colour. The farthest is thus already at
    // 200 / 4 = 50 in red, and the fourth is the near colour itself.
    EXPECT_EQ(texts[0]->Color, RGB(50, 25, 10));
    EXPECT_EQ(texts[3]->Color, RGB(200, 100, 40));
    // Each layer one step of pqBottomRight's vector (-1, -1) from the one
    // before: the depth shows below and right of the text.
    EXPECT_EQ(texts[1]->Rect.Left - texts[0]->Rect.Left, -1);
    EXPECT_EQ(texts[1]->Rect.Top - texts[0]->Rect.Top, -1);
    e->SetStriated(true);
    texts = DrawTraced(Rect(10, 10, 200, 100));
    // ((200 - 0) div 4 + 0) * i, a quarter on even layers, wrapping past 255.
    EXPECT_EQ(GetRValue(texts[0]->Color), 50);
    // Layers count from 1, so this is layer 2: 50 * 2 = 100, a quarter of which is 25. Layer 3
    // keeps its 150, and layer 4 has 200 / 4 = 50.
    EXPECT_EQ(GetRValue(texts[1]->Color), 25);
    EXPECT_EQ(GetRValue(texts[2]->Color), 150);
    EXPECT_EQ(GetRValue(texts[3]->Color), 50);
}

TEST_F(KxTextTest, LinesAdvanceByTheirHeightAndSpacing) {
    text->SetText(u"One\r\nTwo\r\nThree");
    text->SetLineSpacing(3);
    auto texts = DrawTraced(Rect(10, 10, 200, 150));
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->Text, u"One");
    EXPECT_EQ(texts[2]->Text, u"Three");
    const Integer step = texts[1]->Rect.Top - texts[0]->Rect.Top;
    EXPECT_EQ(texts[2]->Rect.Top - texts[1]->Rect.Top, step);
    EXPECT_EQ(step, surface.GetCanvas()->TextHeight(u"One") + 3);
}

TEST_F(KxTextTest, RotatedTextUsesARotatedFont) {
    text->SetText(u"Up");
    text->SetRotation(90);
    auto texts = DrawTraced(Rect(10, 10, 200, 150));
    ASSERT_FALSE(texts.empty());
    // The last entry is the text itself, whatever layers come before it.
    EXPECT_EQ(texts.back()->FontEscapement, 900);
}

TEST_F(KxTextTest, FullJustificationKeepsAWordWiderThanTheLine) {
    text->SetWordWrap(true);
    text->SetOptions({toShowAccel, toFullJustify});
    text->SetAlignment(taCenter);
    text->SetVAlignment(vaVCenter);
    TCanvas* c = surface.GetCanvas();
    // The width must be measured in the font the text will use, or the line breaks would fall
    // elsewhere.
    c->SetFont(&font);
    const Integer width = c->TextWidth(u"aa bb cc");
    text->SetText(u"aa bb cc dd Extraordinarily ee");
    // Two pixels more than the first three words need: they fit on one line, and "dd" has to go to
    // the next.
    auto texts = DrawTraced(Rect(0, 0, width + 2, 200));
    std::vector<String> lines;
    for (auto* t : texts) lines.push_back(t->Text);
    // The long word has a line of its own instead of being dropped.
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"Extraordinarily"), lines.end());
    EXPECT_EQ(lines.back(), u"ee"); // the last line, unjustified
    // A justified line is still recorded as one text with its words together.
    EXPECT_EQ(lines.front(), u"aa bb cc");
}

TEST_F(KxTextTest, AssignCopiesIntoAnotherTextAndRefusesOtherClasses) {
    text->SetText(u"Copy");
    text->SetRotation(30);
    text->GetShadow()->SetEnabled(true);
    TFont other;
    // This text has no repaint callback, so Assign must also work with nobody to notify.
    TkxCaptionText copy(MakeCallbacks(nullptr, [] {}, [] { return true; }), surface.GetCanvas(), &other);
    copy.Assign(text.get());
    EXPECT_EQ(copy.GetText(), u"Copy");
    EXPECT_EQ(copy.GetRotation(), 30);
    EXPECT_TRUE(copy.GetShadow()->GetEnabled());
    TkxDisabledColors colours(text.get());
    // A shadow is no source for disabled colours, so the assignment throws.
    EXPECT_THROW(colours.Assign(text->GetShadow()), EInvalidCast);
}

TEST_F(KxTextTest, DoubleBufferingFreesItsBitmap) {
    text->SetText(u"Buffered");
    text->SetDoubleBuffered(true);
    auto texts = DrawTraced(Rect(10, 10, 200, 100));
    EXPECT_TRUE(texts.empty()); // drawn on the off-screen copy
    // The text must be back on its own canvas after drawing, or it would go on using that of a
    // bitmap already freed.
    EXPECT_EQ(text->GetCanvas(), surface.GetCanvas());
}

} // namespace
} // namespace velmora
