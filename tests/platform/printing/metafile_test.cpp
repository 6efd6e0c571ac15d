/*
 * Checks that drawing recorded in a metafile comes back the same when played, stretched, or used
 * as a printed page. Drawing goes through a TMetafileCanvas into a TMetafile, which is then drawn
 * on a bitmap and judged by pixels or by a trace of the text. In each test the recording canvas
 * lives in a block of its own that ends before the metafile is played.
 */
#include "platform/printing/metafile.h"
#include "platform/printing/printers.h"

#include "platform/graphics/text.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/mathutils.h"
#include "tests/support/canvastrace.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::WindowTest;

class MetafileTest : public WindowTest {};

// Draws the same picture on any canvas: fills, text in two fonts (one with
// its own advances, one clipped), lines with pens and a rectangle.
void Picture(TCanvas* c) {
    // Every setting is stated before it is used, since a fresh bitmap canvas and a fresh metafile
    // canvas both have to end up with the same picture.
    c->GetBrush()->SetColor(clYellow);
    c->FillRect(TRect{5, 5, 120, 40});
    c->GetFont()->SetName(u"Arial");
    c->GetFont()->SetSize(11);
    c->GetFont()->SetColor(clNavy);
    // A clear brush lets the text sit on the yellow fill without painting a background box.
    c->GetBrush()->SetStyle(bsClear);
    c->TextOut(10, 10, u"Played back");
    c->GetFont()->SetName(u"Times New Roman");
    c->GetFont()->SetStyle({fsBold});
    c->GetFont()->SetColor(clMaroon);
    // One advance of 9 pixels for each of the five characters, in place of the font's own widths.
    const Integer dx[] = {9, 9, 9, 9, 9};
    ExtTextOut(c->GetHandle(), 10, 50, 0, nullptr, u"wider", 5, dx);
    // The text starts at y 78 but the clip at 80, and it is longer than the 50 pixels allowed, so
    // it is cut at the top and on the right.
    const TRect clip{10, 80, 60, 95};
    ExtTextOut(c->GetHandle(), 10, 78, ETO_CLIPPED, &clip, u"clipped text runs on", 20, nullptr);
    c->GetPen()->SetColor(clRed);
    c->GetPen()->SetWidth(1);
    c->MoveTo(5, 110);
    c->LineTo(150, 130);
    c->GetPen()->SetWidth(3);
    c->GetPen()->SetColor(clGreen);
    c->MoveTo(150, 20);
    c->LineTo(150, 100);
    // The width goes back to 1 before the dotted style, as GDI draws dots only with pens one pixel
    // wide.
    c->GetPen()->SetWidth(1);
    c->GetPen()->SetStyle(psDot);
    c->MoveTo(5, 140);
    c->LineTo(150, 140);
    c->GetPen()->SetStyle(psSolid);
    c->GetPen()->SetColor(clBlack);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clAqua);
    c->Rectangle(100, 60, 140, 90);
    c->GetBrush()->SetColor(clBlue);
    c->FrameRect(TRect{2, 2, 158, 148});
}

// The white fill gives both sides of a comparison a known ground, so untouched pixels match too.
// The caller owns the bitmap.
std::unique_ptr<TBitmap> White(Integer w, Integer h) {
    auto b = std::make_unique<TBitmap>(w, h);
    b->GetCanvas()->GetBrush()->SetColor(clWhite);
    b->GetCanvas()->FillRect(TRect{0, 0, w, h});
    return b;
}

TEST_F(MetafileTest, PlaybackGivesThePixelsOfDrawingDirectly) {
    const Integer W = 160, H = 150;
    auto direct = White(W, H);
    Picture(direct->GetCanvas());

    TMetafile mf;
    mf.SetWidth(W);
    mf.SetHeight(H);
    {
        TMetafileCanvas mc(&mf, nullptr);
        Picture(&mc);
    }
    EXPECT_GT(mf.GetRecordCount(), 8);
    auto played = White(W, H);
    played->GetCanvas()->Draw(0, 0, &mf);
    // Differences are counted and checked once, so a broken playback gives one failure and not up
    // to 160 * 150 = 24000.
    Integer differ = 0;
    for (Integer y = 0; y < H; ++y)
        for (Integer x = 0; x < W; ++x)
            if (direct->GetCanvas()->GetPixel(x, y) != played->GetCanvas()->GetPixel(x, y)) ++differ;
    EXPECT_EQ(differ, 0);
}

TEST_F(MetafileTest, PlaybackStretchesTheFrameIntoTheRectangle) {
    TMetafile mf;
    mf.SetWidth(100);
    mf.SetHeight(50);
    {
        TMetafileCanvas mc(&mf, nullptr);
        mc.GetBrush()->SetColor(clRed);
        mc.FillRect(TRect{50, 0, 100, 50});
    }
    auto target = White(220, 120);
    // The 100 by 50 frame goes into 200 by 100 pixels at (10, 10), a factor of 2. The red half
    // starts at 50, so at 10 + 50 * 2 = 110, and 109 is still white. Right and bottom edges are
    // exclusive: 209 and 109 are the last red pixels, 210 and 110 are white again.
    target->GetCanvas()->StretchDraw(TRect{10, 10, 210, 110}, &mf);
    TCanvas* c = target->GetCanvas();
    EXPECT_EQ(c->GetPixel(109, 60), clWhite);
    EXPECT_EQ(c->GetPixel(110, 10), clRed);
    EXPECT_EQ(c->GetPixel(209, 109), clRed);
    EXPECT_EQ(c->GetPixel(210, 60), clWhite);
    EXPECT_EQ(c->GetPixel(150, 110), clWhite);
    // an empty metafile draws nothing; metafiles are not streamed
    TMetafile empty;
    EXPECT_TRUE(empty.GetEmpty());
    // The pixel inside the earlier red area has to stay red, so the empty metafile doesn't even
    // erase.
    target->GetCanvas()->StretchDraw(TRect{0, 0, 220, 120}, &empty);
    EXPECT_EQ(c->GetPixel(150, 60), clRed);
    EXPECT_THROW(mf.SaveToStream(nullptr), EInvalidGraphicOperation);
    EXPECT_THROW(TMetafileCanvas(nullptr, nullptr), EInvalidGraphicOperation);
}

// The print preview's path: a page rendered by the rich edit into a
// metafile with the printer as reference, then drawn scaled.
TEST_F(MetafileTest, RichEditRendersAPrinterPageIntoAMetafile) {
    HWND form = Make("form", WS_POPUP | WS_VISIBLE, TRect{0, 0, 500, 400});
    HWND rich = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300, form, 1,
                               nullptr, nullptr);
    SendMessage(rich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Previewed page\rsecond line"));
    HDC printer = Printer()->GetHandle();
    TMetafile mf;
    Integer next = 0;
    {
        // With the printer as reference the canvas answers the printer's 600 dots per inch, so the
        // rich edit lays the text out as it would on paper.
        TMetafileCanvas mc(&mf, printer);
        EXPECT_EQ(GetDeviceCaps(mc.GetHandle(), LOGPIXELSY), 600);
        TFormatRange fr;
        fr.hdc = mc.GetHandle();
        fr.hdcTarget = printer;
        // In twips, 1440 to the inch: a page of 8.5 by 11 inches with a margin of one inch on each
        // side.
        fr.rcPage = {0, 0, 12240, 15840};
        fr.rc = {1440, 1440, 12240 - 1440, 15840 - 1440};
        fr.chrg = {0, -1};
        // The result is the index of the first character that didn't fit. Here all of them do: 14
        // for the first line, 1 for the CR and 11 for the second line make 26.
        next = Integer(SendMessage(rich, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr)));
        // A call without a range lets the control drop what it cached for the device, while that
        // device still exists.
        SendMessage(rich, EM_FORMATRANGE, 0, 0);
    }
    EXPECT_EQ(next, 26);
    EXPECT_EQ(mf.GetWidth(), Printer()->GetPageWidth());
    // The unit is a hundredth of a millimeter, so 600 pixels, one inch, give 2540.
    EXPECT_EQ(mf.GetMMWidth(), MulDiv(mf.GetWidth(), 2540, 600));
    // at a tenth of its size the text lands an inch in, scaled
    auto shown = White(mf.GetWidth() / 10, mf.GetHeight() / 10);
    // The trace starts after recording, so its entries come from the playback alone.
    test::TTraceScope scope;
    shown->GetCanvas()->StretchDraw(TRect{0, 0, mf.GetWidth() / 10, mf.GetHeight() / 10}, &mf);
    const auto texts = test::TraceEntries(scope.Trace(), ctText);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Text, u"Previewed page");
    // The one-inch margin is 600 printer pixels, and a tenth of that is 60.
    EXPECT_NEAR(texts[0]->Rect.Left, 60, 1);
    EXPECT_NEAR(texts[0]->Rect.Top, 60, 2);
    EXPECT_LT(texts[0]->Rect.Top, texts[1]->Rect.Top);
}

} // namespace
} // namespace velmora
