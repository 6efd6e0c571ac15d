/*
 * Checks what TkxButton puts on screen. A new white form is made for a test, Add places buttons on
 * it, and the test sets their properties before showing the form. The result is then read back in
 * one of several ways: as a count of colours per look, as pixels of the window's surface or of an
 * off-screen bitmap, or as the entries of a canvas trace. Reading from the surface is only sound
 * after the message queue has been pumped, because painting happens there.
 */
#include "buttons/kxbutton.h"

#include "platform/controls/forms.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

class KxButtonPaintTest : public LooksTest {
protected:
    // The base set-up runs first and the form is made on top of it; TearDown undoes the two in the
    // opposite order.
    void SetUp() override {
        LooksTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 560, 200);
        form->SetColor(clWhite);
    }
    void TearDown() override {
        // The form owns its buttons, so this frees those that a test has not deleted itself, while
        // the base fixture is still set up.
        form.reset();
        LooksTest::TearDown();
    }
    TkxButton* Add(TkxButtonShape shape, Integer left, Integer top, const String& caption) {
        auto* b = new TkxButton(form.get());
        b->SetParent(form.get());
        b->SetBounds(left, top, 50, 40);
        b->SetShape(shape);
        b->SetCaption(caption);
        // Three lines that describe a triangle. They are set whatever the shape is, so that a loop
        // over the shapes can include the custom one, which takes its outline from this list.
        b->GetPointList()->SetText(u"0, 0\r\nWIDTH, HEIGHT / 2\r\n0, HEIGHT");
        return b;
    }
    std::unique_ptr<TForm> form;
};

TEST_F(KxButtonPaintTest, EveryShapeInEveryLook) {
    std::vector<TkxButton*> buttons;
    // Buttons are 50 wide and placed 55 apart, which leaves a gap of 5 in which the form shows.
    for (Integer s = kxbsRoundRect; s <= kxbsSystemStyle; ++s)
        buttons.push_back(Add(TkxButtonShape(s), 5 + s * 55, 10, u"&" + IntToStr(s)));
    buttons[1]->SetDown(true);
    buttons[2]->SetEnabled(false);
    buttons[3]->SetGroupIndex(1);
    buttons[3]->SetDown(true); // dithered
    buttons[4]->SetFlat(true);
    buttons[5]->SetShadeStyle(kxbsFlat);
    form->Show();
    const auto colours = SnapshotInEveryLook(form.get(), "kxbutton_shapes");
    // A blank or nearly blank picture has very few colours, so more than four in each look shows
    // that the buttons were really drawn. The index names the look that failed.
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_GT(colours[i], 4u) << i;
    // Outside its ellipse the button's window is cut away: the form shows.
    test::AllLooks()[0].Apply();
    // The snapshots went through the looks, so the window still holds another look's picture. The
    // whole window and its children are made invalid and Pump lets them paint before the surface
    // is read.
    RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    Pump();
    TSurface* surface = GetWindowSurface(form->GetHandle());
    ASSERT_NE(surface, nullptr);
    // The button's own top left corner, converted to the coordinates of the form's surface.
    const TPoint corner = test::SurfacePoint(buttons[1], {0, 0});
    EXPECT_EQ(test::PixelAt(*surface, corner.X, corner.Y), ColorToRGB(clWhite));
}

TEST_F(KxButtonPaintTest, CaptionEffectsInEveryLook) {
    TkxButton* a = Add(kxbsRoundRect, 10, 10, u"Shadow");
    a->SetBounds(10, 10, 120, 60);
    a->GetTextOptions()->GetShadow()->SetEnabled(true);
    a->GetTextOptions()->GetShadow()->SetXOffset(2);
    a->GetTextOptions()->GetShadow()->SetYOffset(2);
    TkxButton* b = Add(kxbsRect, 140, 10, u"Extrude");
    b->SetBounds(140, 10, 120, 60);
    b->GetTextOptions()->GetExtrudeEffects()->SetEnabled(true);
    b->GetTextOptions()->GetExtrudeEffects()->SetDepth(3);
    b->GetTextOptions()->GetExtrudeEffects()->SetNearColor(clRed);
    TkxButton* c = Add(kxbsEllipse, 270, 10, u"Raised");
    c->SetBounds(270, 10, 120, 60);
    c->GetTextOptions()->SetStyle(pqlsRaised);
    TkxButton* d = Add(kxbsRect, 400, 10, u"Up");
    d->SetBounds(400, 10, 60, 120);
    // The rotated caption gets a button of 60 by 120, taller than wide, so that the text has room
    // along its turned direction.
    d->GetTextOptions()->SetRotation(90);
    d->GetTextOptions()->SetStyle(pqlsOutline);
    form->Show();
    const auto colours = SnapshotInEveryLook(form.get(), "kxbutton_captions");
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_GT(colours[i], 4u) << i;
}

TEST_F(KxButtonPaintTest, ThePaintDrawsTheCaptionCentred) {
    TkxButton* b = Add(kxbsRect, 10, 10, u"OK");
    b->SetBounds(10, 10, 80, 30);
    form->Show();
    TCanvasTrace trace;
    // Tracing starts after Show, so the trace holds the explicit Repaint and not the first
    // painting of the form.
    SetGlobalCanvasTrace(&trace);
    b->Repaint();
    // The trace is a local variable: the global pointer must be cleared before it goes out of
    // scope.
    SetGlobalCanvasTrace(nullptr);
    const TCanvasTraceEntry* text = test::FindTracedText(trace, u"OK");
    ASSERT_NE(text, nullptr);
    const Integer mid = (text->Rect.Left + text->Rect.Right) / 2;
    // The traced rectangle is relative to the button, so the middle of 80 pixels is 40 and the
    // button's left of 10 does not count. The tolerance of 3 leaves room for rounding.
    EXPECT_NEAR(mid, 40, 3);
}

// A strip of two glyphs: red (up) and gray (disabled).
void TwoStateGlyph(TkxButton* b) {
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    // Two images of 8 by 8 side by side. Each keeps a lime border one pixel wide around a 6 by 6
    // square, at x 1 to 6 and 9 to 14.
    strip.SetSize(16, 8);
    strip.GetCanvas()->GetBrush()->SetColor(clLime);
    strip.GetCanvas()->FillRect(Rect(0, 0, 16, 8));
    strip.GetCanvas()->GetBrush()->SetColor(clRed);
    strip.GetCanvas()->FillRect(Rect(1, 1, 7, 7));
    strip.GetCanvas()->GetBrush()->SetColor(clGray);
    strip.GetCanvas()->FillRect(Rect(9, 1, 15, 7));
    b->SetGlyph(&strip);
    b->SetNumGlyphs(2);
}

TEST_F(KxButtonPaintTest, ADisabledButtonShowsItsDisabledImageAtEveryResolution) {
    for (Integer ppi : {96, 192}) {
        Screen->SetPixelsPerInch(ppi);
        TkxButton* b = Add(kxbsRect, 10, 10, u"");
        b->SetBounds(10, 10, 60, 40);
        TwoStateGlyph(b);
        b->SetEnabled(false);
        TBitmap target;
        target.SetSize(60, 40);
        target.GetCanvas()->GetBrush()->SetColor(clWhite);
        target.GetCanvas()->FillRect(Rect(0, 0, 60, 40));
        // Drawn straight into a bitmap, so neither a visible form nor the message queue is
        // involved.
        b->Draw(target.GetCanvas());
        Integer red = 0, gray = 0;
        for (Integer y = 0; y < 40; ++y)
            for (Integer x = 0; x < 60; ++x) {
                const TColor p = target.GetCanvas()->GetPixel(x, y);
                // Exact matches are counted: one red pixel would mean that the image for the up
                // state was used.
                red += p == clRed;
                gray += p == clGray;
            }
        EXPECT_EQ(red, 0) << ppi;
        EXPECT_GT(gray, 0) << ppi;
        delete b;
    }
}

// Painting reads the glyph's pixels; that is no change of the glyph, so
// the button comes to rest and a kind's glyph stays the kind's.
TEST_F(KxButtonPaintTest, PaintingTheGlyphNeitherRepaintsNorModifiesIt) {
    for (Integer ppi : {96, 192}) {
        SCOPED_TRACE(ppi);
        Screen->SetPixelsPerInch(ppi);
        TkxButton* kind = Add(kxbsRect, 10, 10, u"");
        kind->SetKind(bkOK);
        TkxButton* own = Add(kxbsRect, 70, 10, u"Own");
        TwoStateGlyph(own);
        form->Show();
        Pump();
        for (TkxButton* b : {kind, own}) {
            TRect pending;
            // GetUpdateRect gives FALSE when nothing waits to be painted. A paint that invalidated
            // its own button would leave an area pending here after Pump.
            EXPECT_FALSE(GetUpdateRect(b->GetHandle(), &pending, FALSE));
        }
        EXPECT_FALSE(kind->GlyphStored());
        EXPECT_EQ(kind->GetKind(), bkOK);
        // Hidden so that the next pass, at the other resolution, shows and paints the form again
        // with new buttons.
        form->Hide();
        delete kind;
        delete own;
    }
}

TEST_F(KxButtonPaintTest, ShadeColorsFollowABaseColour) {
    TkxButton* b = Add(kxbsRect, 10, 10, u"");
    b->UpdateShadeColors(TColor(RGB(100, 100, 100)));
    // The shadow is half of the base colour and the black a quarter: 100 gives 50 and 25.
    EXPECT_EQ(b->GetShadeColors()->GetBtnShadow(), TColor(RGB(50, 50, 50)));
    EXPECT_EQ(b->GetShadeColors()->GetBtnBlack(), TColor(RGB(25, 25, 25)));
}

} // namespace
} // namespace velmora
