/*
 * Draws through a TCanvas and checks the result in the pixels, the trace entries and the GDI state
 * behind it. The fixture gives the tests a small bitmap and its canvas; drawing goes in through
 * the canvas and is read back straight from the bitmap's surface, so the two paths check each
 * other. Several tests mix canvas calls with calls on the canvas's handle, which works because
 * taking the handle puts the current pen, brush and font into the DC. The last tests leave the
 * canvas aside and check fonts, pens and brushes by the records their handles report.
 */
#include "platform/graphics/canvas.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/canvastrace.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::CountPixels;
using Map = std::vector<std::string>;

// Bitmap owns the picture and C only borrows its canvas, so C must not be used once Bitmap is
// replaced or reset. The tests share no picture: SetUp makes a new bitmap for each one.
class CanvasTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        // A new bitmap starts out white. The TextRect check and the disabled-look blit below count
        // on that and do not fill the background first.
        Bitmap = std::make_unique<TBitmap>(60, 40);
        C = Bitmap->GetCanvas();
    }
    TSurface& Pixels() { return *Bitmap->GetSurface(); }
    // One string per row of r, with '#' where the pixel has the colour and '.' elsewhere; indexes
    // count from r's corner, not the bitmap's. ColorToRGB comes first because pixels hold plain
    // RGB while c may be a system colour.
    Map MapOf(const TRect& r, TColor c) { return test::PixelMap(Pixels(), r, ColorToRGB(c)); }

    std::unique_ptr<TBitmap> Bitmap;
    TCanvas* C = nullptr;
};

TEST_F(CanvasTest, ACanvasWithoutAHandleRefusesToDraw) {
    TCanvas plain;
    try {
        plain.FillRect({0, 0, 1, 1});
        // Reached only if no exception came. FAIL ends the test here, so a missing exception
        // cannot pass unnoticed.
        FAIL() << "drew without a handle";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), u"Canvas does not allow drawing");
    }
    // The refused call must not have made a handle as a side effect.
    EXPECT_FALSE(plain.HandleAllocated());
}

TEST_F(CanvasTest, DrawingUsesThePenAndBrushAsTheyAreAtEachCall) {
    C->GetBrush()->SetColor(clRed);
    C->GetPen()->SetColor(clBlue);
    C->Rectangle(1, 1, 6, 5);
    // Right and bottom are exclusive: (1, 1) - (6, 5) covers columns 1 to 5 and rows 1 to 4. The
    // map is one pixel larger on each side, so a line drawn too far would show.
    EXPECT_EQ(MapOf({0, 0, 7, 6}, clBlue), (Map{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
    // Row 2 crosses the inside, where the brush fills the columns 2 to 4 between the two pen
    // pixels.
    EXPECT_EQ(MapOf({0, 0, 7, 6}, clRed)[2], "..###..");
    // Changes reach the DC at the next drawing.
    C->GetPen()->SetColor(clLime);
    C->GetPen()->SetWidth(2);
    C->GetBrush()->SetStyle(bsClear);
    C->Rectangle(10, 1, 16, 7);
    // A 2-pixel frame centred on the outline: (9, 0) - (16, 7) less its
    // inside (11, 2) - (14, 5).
    EXPECT_EQ(CountPixels(Pixels(), {9, 0, 16, 7}, ColorToRGB(clLime)), 49 - 9);
    // The brush was red for the first rectangle; red here would mean that bsClear had not reached
    // the DC.
    EXPECT_EQ(CountPixels(Pixels(), {12, 3, 14, 5}, clRed), 0);
    EXPECT_EQ(C->GetBrush()->GetStyle(), bsClear);
    // A colour on a clear brush makes it solid again.
    C->GetBrush()->SetColor(clYellow);
    EXPECT_EQ(C->GetBrush()->GetStyle(), bsSolid);
    C->FillRect({20, 0, 22, 2});
    EXPECT_TRUE(test::AllPixels(Pixels(), {20, 0, 22, 2}, ColorToRGB(clYellow)));
}

TEST_F(CanvasTest, PenModesCombineWithThePicture) {
    C->GetBrush()->SetColor(clWhite);
    C->FillRect({0, 0, 60, 40});
    // White XOR white is 0, so the first line turns black; drawing it again gives 0 XOR white,
    // which is white. The line covers x 0 to 9, as its end point is left out.
    C->GetPen()->SetMode(pmXor);
    C->GetPen()->SetColor(clWhite);
    C->MoveTo(0, 3);
    C->LineTo(10, 3);
    EXPECT_TRUE(test::AllPixels(Pixels(), {0, 3, 10, 4}, 0));
    C->MoveTo(0, 3);
    C->LineTo(10, 3);
    EXPECT_TRUE(test::AllPixels(Pixels(), {0, 3, 10, 4}, ColorToRGB(clWhite)));
    // The position is the end point itself, although that pixel was not drawn.
    EXPECT_EQ(C->GetPenPos(), (TPoint{10, 3}));
    C->GetPen()->SetMode(pmNot);
    C->SetPixel(5, 5, clRed); // pixels ignore the pen mode
    EXPECT_EQ(C->GetPixel(5, 5), TColor(clRed));
    // The mode applies to the brush's fill too: all of white turns black.
    C->Rectangle(0, 10, 4, 14);
    // Frame and fill together are 4 x 4 = 16 pixels. pmNot inverts what is there, so neither the
    // pen's nor the brush's colour matters.
    EXPECT_EQ(CountPixels(Pixels(), {0, 10, 4, 14}, 0), 16);
}

TEST_F(CanvasTest, TextGoesThroughTheFontAndBrush) {
    C->GetFont()->SetName(u"Arial");
    C->GetFont()->SetHeight(-12);
    C->GetFont()->SetColor(clNavy);
    TSize s = C->TextExtent(u"Text");
    TSize g;
    // Measures on the DC itself. The sizes agree only if GetHandle has selected the canvas's font
    // into it.
    GetTextExtentPoint32(C->GetHandle(), u"Text", &g);
    EXPECT_EQ(s, g);
    EXPECT_EQ(C->TextWidth(u"Text"), s.cx);
    EXPECT_EQ(C->TextHeight(u"Text"), s.cy);

    // Recording starts after the measuring above, so the entry looked up below comes from TextOut.
    test::TTraceScope scope;
    C->GetBrush()->SetColor(clYellow);
    C->TextOut(2, 3, u"Text");
    // TextOut leaves the pen at the right end of the text, on the same y, so that a following text
    // can join on.
    EXPECT_EQ(C->GetPenPos(), (TPoint{2 + s.cx, 3}));
    const auto* e = test::FindTracedText(scope.Trace(), u"Text");
    // A fatal check, as the lines below read through e.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Color, ColorToRGB(clNavy));
    EXPECT_EQ(e->FontName, u"Arial");
    EXPECT_TRUE(e->Opaque);
    EXPECT_EQ(e->BkColor, ColorToRGB(clYellow));
    // The exact count depends on the glyph shapes; some background must remain between the
    // strokes.
    EXPECT_GT(CountPixels(Pixels(), {2, 3, 2 + s.cx, 3 + s.cy}, ColorToRGB(clYellow)), 0);

    // TextRect: opaque within the rectangle, nothing outside.
    C->GetBrush()->SetColor(clLime);
    // Six wide letters need far more than 10 pixels, so without clipping they would run on to the
    // right of x = 10.
    C->TextRect({0, 20, 10, 30}, 0, 20, u"WWWWWW");
    EXPECT_GT(CountPixels(Pixels(), {0, 20, 10, 30}, ColorToRGB(clLime)), 0);
    // Columns 10 to 59 of rows 20 to 29 still have the bitmap's first colour, so neither letters
    // nor background left the rectangle.
    EXPECT_EQ(CountPixels(Pixels(), {10, 20, 60, 30}, ColorToRGB(clWhite)), 50 * 10);

    // The format form measures like DrawText and can hand back the shortened text.
    String caption = u"A caption far too long";
    TRect r{0, 0, 40, 0};
    // With tfCalcRect the rectangle is an output: its width of 40 is the limit for breaking lines
    // and its bottom is worked out. d below starts from the same values, so equal results mean
    // equal measuring.
    C->TextRect(r, caption, {tfCalcRect, tfWordBreak});
    TRect d{0, 0, 40, 0};
    DrawText(C->GetHandle(), u"A caption far too long", d, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(r, d);
    TRect cell{0, 30, 40, 40};
    // tfModifyString writes the shortened text back into caption, so the original wording is gone
    // after this call.
    C->TextRect(cell, caption, {tfSingleLine, tfEndEllipsis, tfModifyString});
    EXPECT_EQ(caption.substr(caption.size() - 3), u"...");
    EXPECT_LE(C->TextWidth(caption), 40);
}

TEST_F(CanvasTest, TheClipRectAndMirroredMappingsShowThroughTheCanvas) {
    EXPECT_EQ(C->GetClipRect(), (TRect{0, 0, 60, 40}));
    IntersectClipRect(C->GetHandle(), 5, 5, 10, 10);
    EXPECT_EQ(C->GetClipRect(), (TRect{5, 5, 10, 10}));
    // A null region removes the clip. Left in place, it would cut off the red square drawn further
    // down.
    SelectClipRgn(C->GetHandle(), nullptr);
    EXPECT_EQ(C->GetCanvasOrientation(), coLeftToRight);
    HDC dc = C->GetHandle();
    SetMapMode(dc, MM_ANISOTROPIC);
    // Device x becomes (x - 60) * 60 / -60 = 60 - x, while y stays as it is. The fill from 0 to 5
    // therefore lands on columns 55 to 59.
    SetWindowOrgEx(dc, 60, 0, nullptr);
    SetWindowExtEx(dc, -60, 40, nullptr);
    SetViewportExtEx(dc, 60, 40, nullptr);
    EXPECT_EQ(C->GetCanvasOrientation(), coRightToLeft);
    C->GetBrush()->SetColor(clRed);
    C->FillRect({0, 0, 5, 5});
    EXPECT_TRUE(test::AllPixels(Pixels(), {55, 0, 60, 5}, ColorToRGB(clRed)));
    // Undoes the mirrored mapping first, so that the last check sees right-to-left from the layout
    // alone.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetLayout(dc, LAYOUT_RTL);
    EXPECT_EQ(C->GetCanvasOrientation(), coRightToLeft);
}

TEST_F(CanvasTest, PicturesDrawCopyAndStretch) {
    // A 4 x 4 picture with a 2 x 2 blue middle: 12 fuchsia pixels and 4 blue ones, the numbers the
    // checks below come back to.
    TBitmap glyph(4, 4);
    glyph.GetCanvas()->GetBrush()->SetColor(clFuchsia);
    glyph.GetCanvas()->FillRect({0, 0, 4, 4});
    glyph.GetCanvas()->GetBrush()->SetColor(clBlue);
    glyph.GetCanvas()->FillRect({1, 1, 3, 3});

    C->GetBrush()->SetColor(clWhite);
    C->FillRect({0, 0, 60, 40});
    C->Draw(0, 0, &glyph);
    EXPECT_EQ(CountPixels(Pixels(), {0, 0, 4, 4}, ColorToRGB(clFuchsia)), 12);

    // Transparent: the key colour (the bottom-left pixel) stays out.
    glyph.SetTransparent(true);
    C->Draw(10, 0, &glyph);
    EXPECT_EQ(MapOf({10, 0, 14, 4}, clBlue), (Map{"....", ".##.", ".##.", "...."}));
    // The 12 key pixels were skipped, so the white laid down before shows through.
    EXPECT_EQ(CountPixels(Pixels(), {10, 0, 14, 4}, ColorToRGB(clWhite)), 12);

    // Must be off again, or the stretched copy would leave out its fuchsia pixels as well.
    glyph.SetTransparent(false);
    // Twice the size: the blue from 1 to 3 becomes 22 to 26, which is 16 pixels, and 64 - 16 = 48
    // stay fuchsia.
    C->StretchDraw({20, 0, 28, 8}, &glyph);
    EXPECT_TRUE(test::AllPixels(Pixels(), {22, 2, 26, 6}, ColorToRGB(clBlue)));
    EXPECT_EQ(CountPixels(Pixels(), {20, 0, 28, 8}, ColorToRGB(clFuchsia)), 48);

    // CopyRect with the copy mode; BrushCopy puts the brush where the key is.
    C->CopyRect({30, 0, 34, 4}, glyph.GetCanvas(), {0, 0, 4, 4});
    EXPECT_EQ(CountPixels(Pixels(), {30, 0, 34, 4}, ColorToRGB(clBlue)), 4);
    C->SetCopyMode(cmNotSrcCopy);
    C->CopyRect({36, 0, 40, 4}, glyph.GetCanvas(), {0, 0, 4, 4});
    // Inverting 0xFF00FF gives 0x00FF00, so fuchsia arrives as lime.
    EXPECT_EQ(CountPixels(Pixels(), {36, 0, 40, 4}, ColorToRGB(clLime)), 12); // not fuchsia
    // The copy mode stays on the canvas until it is set again.
    C->SetCopyMode(cmSrcCopy);
    C->GetBrush()->SetColor(clRed);
    C->BrushCopy({42, 0, 46, 4}, &glyph, {0, 0, 4, 4}, clFuchsia);
    EXPECT_EQ(CountPixels(Pixels(), {42, 0, 46, 4}, ColorToRGB(clRed)), 12);
    EXPECT_EQ(CountPixels(Pixels(), {42, 0, 46, 4}, ColorToRGB(clBlue)), 4);
    // Onto itself: one colour of a bitmap replaced by another.
    TCanvas* g = glyph.GetCanvas();
    g->GetBrush()->SetColor(clYellow);
    // Source and target are the same pixels here; the blue ones must come through unchanged while
    // the key is swapped.
    g->BrushCopy({0, 0, 4, 4}, &glyph, {0, 0, 4, 4}, clFuchsia);
    EXPECT_EQ(CountPixels(*glyph.GetSurface(), {0, 0, 4, 4}, ColorToRGB(clYellow)), 12);
    EXPECT_EQ(CountPixels(*glyph.GetSurface(), {0, 0, 4, 4}, ColorToRGB(clBlue)), 4);
}

TEST_F(CanvasTest, TheHandleCarriesTheCanvasObjectsForDirectCalls) {
    C->GetBrush()->SetColor(clRed);
    C->GetFont()->SetColor(clBlue);
    C->GetPen()->SetColor(clLime);
    HDC dc = C->GetHandle();
    EXPECT_EQ(GetTextColor(dc), ColorToRGB(clBlue));
    // The DC's background colour comes from the brush, its text colour from the font.
    EXPECT_EQ(GetBkColor(dc), ColorToRGB(clRed));
    ::velmora::Rectangle(dc, 0, 0, 4, 4);
    EXPECT_EQ(C->GetPixel(0, 0), TColor(clLime));
    EXPECT_EQ(C->GetPixel(1, 1), TColor(clRed));
    // The pack's disabled look: a monochrome mask blitted with a brush
    // through 0xE20746: the brush where the source bits are 1 (white), the
    // picture where they are 0.
    TBitmap mask(4, 1);
    mask.GetCanvas()->SetPixel(1, 0, clBlack);
    // White pixels become 1 bits and the black one a 0 bit, so the mask reads 1, 0, 1, 1.
    mask.SetMonochrome(true);
    C->GetBrush()->SetColor(clBtnShadow);
    // Takes the handle again so that the new brush is in the DC. The two colours are set after
    // this because taking the handle brings in the font's and the brush's own; black and white
    // keep the mask's bits pure in the blit.
    dc = C->GetHandle();
    SetTextColor(dc, 0);
    SetBkColor(dc, 0xFFFFFF);
    BitBlt(dc, 10, 0, 4, 1, mask.GetCanvas()->GetHandle(), 0, 0, 0x00E20746);
    EXPECT_EQ(C->GetPixel(10, 0), TColor(ColorToRGB(clBtnShadow)));
    // The mask's 0 bit keeps the picture, which is still white at this place.
    EXPECT_EQ(C->GetPixel(11, 0), TColor(clWhite));
    EXPECT_EQ(C->GetPixel(12, 0), TColor(ColorToRGB(clBtnShadow)));
}

TEST_F(CanvasTest, ChangesAreAnnouncedAroundEachDrawing) {
    std::vector<std::string> events;
    C->OnChanging = [&](TObject*) { events.push_back("changing"); };
    C->OnChange = [&](TObject*) { events.push_back("change"); };
    C->FillRect({0, 0, 1, 1});
    C->TextWidth(u"measuring is no change");
    C->LineTo(3, 3);
    // Two drawings give two pairs; TextWidth between them adds nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change", "changing", "change"}));
    // Taking the handle counts as a change: the caller may draw on it.
    events.clear();
    C->GetHandle();
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "change"}));
}

TEST_F(CanvasTest, LockingNestsAndCounts) {
    C->Lock();
    C->Lock();
    EXPECT_EQ(C->GetLockCount(), 2);
    // The same thread already holds the lock, so TryLock succeeds and counts as a third one. That
    // is why three unlocks follow.
    EXPECT_TRUE(C->TryLock());
    C->Unlock();
    C->Unlock();
    C->Unlock();
    EXPECT_EQ(C->GetLockCount(), 0);
    C->Unlock(); // one unlock too many does nothing
    EXPECT_EQ(C->GetLockCount(), 0);
}

TEST_F(CanvasTest, ACanvasOnAWindowSurfaceDrawsThere) {
    TSurface window(30, 20);
    // The DC's origin is (10, 5) on the surface and its clip is given from that origin. A fill at
    // (0, 0) - (2, 2) must come out at (10, 5) - (12, 7).
    HDC dc = CreateSurfaceDC(&window, {10, 5, 30, 20}, {0, 0, 20, 15});
    TCanvas canvas;
    canvas.SetHandle(dc);
    TCanvasTrace trace;
    canvas.SetTrace(&trace);
    canvas.GetBrush()->SetColor(clRed);
    canvas.FillRect({0, 0, 2, 2});
    EXPECT_TRUE(test::AllPixels(window, {10, 5, 12, 7}, ColorToRGB(clRed)));
    // Fatal on a mismatch, since the next lines index the entries.
    ASSERT_EQ(trace.Count(), 1u);
    EXPECT_EQ(trace.Entries[0].Kind, ctFillRect);
    EXPECT_EQ(trace.Entries[0].Color, ColorToRGB(clRed));
    // The canvas lets go of the DC before it is deleted, so that it never holds a dead handle.
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
}

TEST_F(CanvasTest, FontSizeAndHeightFollowThePixelsPerInch) {
    TFont f;
    EXPECT_EQ(f.GetName(), u"Tahoma");
    // Height is -size * pixels per inch / 72, rounded. At 96 per inch 11 pixels are 8.25 points,
    // read as 8; 10 points are 13.33 pixels, read as 13; 16 pixels are 12 points exactly.
    EXPECT_EQ(f.GetHeight(), -11);
    EXPECT_EQ(f.GetSize(), 8);
    EXPECT_EQ(f.GetColor(), clWindowText);
    f.SetSize(10);
    EXPECT_EQ(f.GetHeight(), -13);
    f.SetHeight(-16);
    EXPECT_EQ(f.GetSize(), 12);
    f.SetPixelsPerInch(120);
    f.SetSize(9);
    // 9 * 120 / 72 = 15.
    EXPECT_EQ(f.GetHeight(), -15);
    SetScreenLogPixels(144);
    TFont hi;
    EXPECT_EQ(hi.GetPixelsPerInch(), 144);
    // A font made after the screen changed starts from its setting: 8 points are 8 * 144 / 72 = 16
    // pixels.
    EXPECT_EQ(hi.GetHeight(), -16);
}

TEST_F(CanvasTest, FontsPensAndBrushesAssignAndRemakeTheirHandles) {
    TFont a, b;
    Integer changes = 0;
    b.OnChange = [&](TObject*) { ++changes; };
    a.SetName(u"Courier New");
    a.SetStyle({fsBold, fsItalic});
    a.SetOrientation(450);
    a.SetColor(clRed);
    b.Assign(&a);
    // Name, style, orientation and colour arrive together and are announced once, not once per
    // property.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(b.GetName(), u"Courier New");
    EXPECT_EQ(b.GetStyle(), (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(b.GetColor(), clRed);
    LOGFONT lf;
    GetObject(ToGdiObj(b.GetHandle()), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, 1);
    // Tenths of a degree: 450 is text rising at 45 degrees.
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(GetFaceName(lf), u"Courier New");
    b.SetHeight(-20);
    // The handle is fetched again, because a changed property is carried by a remade font and not
    // by the one read before.
    GetObject(ToGdiObj(b.GetHandle()), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -20);

    TFont fromHandle;
    // The 1 is the underline argument, after weight and italic. The font must work its properties
    // out from the handle's record.
    fromHandle.SetHandle(CreateFont(-9, 0, 0, 0, FW_NORMAL, 0, 1, 0, 0, 0, 0, 0, 0, u"Verdana"));
    EXPECT_EQ(fromHandle.GetName(), u"Verdana");
    EXPECT_EQ(fromHandle.GetHeight(), -9);
    EXPECT_EQ(fromHandle.GetStyle(), (TFontStyles{fsUnderline}));

    TPen p, q;
    p.SetColor(clGreen);
    p.SetStyle(psDot);
    p.SetMode(pmXor);
    q.Assign(&p);
    EXPECT_EQ(q.GetStyle(), psDot);
    // A pen's mode is no part of its LOGPEN, so it can only be checked on the object.
    EXPECT_EQ(q.GetMode(), pmXor);
    LOGPEN lp;
    GetObject(ToGdiObj(q.GetHandle()), sizeof(lp), &lp);
    EXPECT_EQ(lp.lopnStyle, PS_DOT);
    EXPECT_EQ(lp.lopnColor, ColorToRGB(clGreen));

    TBrush br, bc;
    br.SetStyle(bsDiagCross);
    // Setting a colour keeps a hatch style; with bsClear it would have made the brush solid.
    br.SetColor(clBtnShadow);
    bc.Assign(&br);
    LOGBRUSH lb;
    GetObject(ToGdiObj(bc.GetHandle()), sizeof(lb), &lb);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbHatch, std::uintptr_t(HS_DIAGCROSS));
    EXPECT_EQ(lb.lbColor, ColorToRGB(clBtnShadow));
    // A pen is no source for a brush, and Assign says so by raising.
    EXPECT_THROW(br.Assign(&p), EConvertError);
}

} // namespace
} // namespace velmora
