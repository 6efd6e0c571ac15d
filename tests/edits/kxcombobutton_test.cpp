/*
 * Checks a small combo button by feeding it mouse input, tracing what it paints and inspecting the
 * glyph object that supplies its picture. The fixture shows a form that owns the buttons; the
 * mouse helpers turn client points into screen input, and Painted forces one paint and returns its
 * trace entries of one kind. The glyph tests also build TkxComboButtonGlyph objects directly to
 * see image indexes and the shared image list. That list's cache is common to the glyphs of all
 * buttons, so the expected counts depend on which glyphs are alive at that point.
 */
#include "edits/kxcombobutton.h"
#include "buttons/kxbutton.h"
#include "platform/classes/publishing.h"

#include "platform/controls/actions.h"
#include "platform/controls/forms.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/paint.h"
#include "platform/windowclasses/stdpaint.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"
#include "tests/platform/controls/looks.h"

#include <memory>

namespace velmora {
namespace {

class ComboButtonTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        FForm.reset(ShowForm(Bounds(100, 100, 300, 200)));
    }
    // The form goes first, with its buttons. Style and theming are application-wide, so they are
    // put back for the tests that follow.
    void TearDown() override {
        FForm.reset();
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        SetAppThemed(false);
        test::ControlsTest::TearDown();
    }
    // The 24 by 22 size is built into the expected numbers of several tests, such as the centre
    // point, the dots and the cursor positions outside the button. Lefts of 10 and 40 keep two
    // buttons from overlapping.
    TkxComboButton* NewButton(Integer Left = 10) {
        auto* b = new TkxComboButton(FForm.get());
        b->SetParent(FForm.get());
        b->SetBounds(Left, 10, 24, 22);
        return b;
    }
    // What one paint of the button draws.
    std::vector<const TCanvasTraceEntry*> Painted(TkxComboButton* B, TCanvasTraceKind Kind, test::TTraceScope& T) {
        // Clearing first limits the result to this one paint. The returned pointers refer to
        // entries of the trace, so they must be used before the next call clears it.
        T.Trace().Clear();
        B->Invalidate();
        UpdateWindow(FForm->GetHandle());
        return test::TraceEntries(T.Trace(), Kind);
    }
    // The input is processed before returning, so a test can check the button's state on the next
    // line.
    void MouseDown(TControl* C, TPoint P) {
        test::MouseDown(C->ClientToScreen(P));
        test::ProcessInput();
    }
    void MouseMove(TControl* C, TPoint P) {
        test::MouseMove(C->ClientToScreen(P));
        test::ProcessInput();
    }
    void MouseUp(TControl* C, TPoint P) {
        test::MouseUp(C->ClientToScreen(P));
        test::ProcessInput();
    }
    std::unique_ptr<TForm> FForm;
};

// The strip is 16 high, so its width counts square images: 64 gives 4, and 80 would give 5, more
// than the maximum of 4, so it counts as 1. The cases share one button and their order matters: 50
// keeps the 2 left by the strip of 32.
TEST_F(ComboButtonTest, GlyphStripsSetTheImageCount) {
    struct Case {
        Integer Width;
        Integer Expected;
    } cases[] = {{64, 4}, {80, 1}, {32, 2}, {50, 2} /* not a multiple: keeps the count */};
    TkxComboButton* b = NewButton();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width);
        TBitmap strip;
        strip.SetSize(c.Width, 16);
        b->SetGlyph(&strip);
        EXPECT_EQ(b->GetNumGlyphs(), c.Expected);
    }
    // The count is 2 at this point, so 7 is cut down to 4. A count of 0 is not raised to 1 but
    // leaves the 4 in place.
    b->SetNumGlyphs(7);
    EXPECT_EQ(b->GetNumGlyphs(), 4);
    b->SetNumGlyphs(0);
    EXPECT_EQ(b->GetNumGlyphs(), 4);
}

TEST_F(ComboButtonTest, DownStateWithTwoImagesShowsTheUpImage) {
    TkxComboButton* b = NewButton();
    TBitmap strip;
    strip.SetSize(32, 16);
    auto* canvas = strip.GetCanvas();
    canvas->GetBrush()->SetColor(clRed);
    // The first image is red and the second blue, so a pixel of the face tells which one was
    // drawn.
    canvas->FillRect(Rect(0, 0, 16, 16));
    canvas->GetBrush()->SetColor(clBlue);
    canvas->FillRect(Rect(16, 0, 32, 16));
    canvas->SetPixel(0, 15, clOlive); // the transparent colour
    canvas->SetPixel(16, 15, clOlive);
    b->SetGlyph(&strip);
    ASSERT_EQ(b->GetNumGlyphs(), 2);
    TkxComboButtonGlyph glyph(b);
    glyph.SetGlyph(&strip);
    // Two images hold none for the pressed state, so bsDown yields the same list index as bsUp;
    // with a count of 3 it gets its own.
    EXPECT_EQ(glyph.CreateButtonGlyph(bsDown), glyph.CreateButtonGlyph(bsUp));
    glyph.SetNumGlyphs(3);
    EXPECT_NE(glyph.CreateButtonGlyph(bsDown), glyph.CreateButtonGlyph(bsUp));

    // Pressed, the face shows the red (up) image.
    MouseDown(b, {5, 5});
    // Lets the pressed face be painted before its pixels are read from the window surface.
    Pump();
    TSurface* surface = GetWindowSurface(FForm->GetHandle());
    ASSERT_NE(surface, nullptr);
    // The middle of the 24 by 22 button lies well inside the 16 by 16 image, so a small shift of a
    // pressed face would not move it off the red.
    const TPoint centre = test::SurfacePoint(b, {12, 11});
    EXPECT_EQ(test::PixelAt(*surface, centre.X, centre.Y), ColorToRGB(clRed));
    MouseUp(b, {5, 5});
}

// A 16 by 16 strip on olive (its transparent colour) with a red square in
// the middle of each image.
std::unique_ptr<TBitmap> RedStrip(Integer Images) {
    auto strip = std::make_unique<TBitmap>(16 * Images, 16);
    TCanvas* c = strip->GetCanvas();
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, 16 * Images, 16));
    c->GetBrush()->SetColor(clRed);
    // The square covers 5 to 11 in both directions of its image: in the second image that is x
    // from 21 to 27. The corners stay olive, the bottom left one included.
    for (Integer i = 0; i < Images; ++i) c->FillRect(Bounds(16 * i + 5, 5, 6, 6));
    return strip;
}

// The combo buttons' glyphs of one size share one image list of their own
// cache, apart from the speed buttons'; the last glyph to go frees it.
TEST_F(ComboButtonTest, GlyphsOfOneSizeShareTheCombosOwnList) {
    auto strip = RedStrip(1);
    TkxComboButton* a = NewButton(10);
    TkxComboButton* b = NewButton(40);
    // Assigning a strip stores it without making list images; those are made when a state is first
    // asked for or painted, so the cache does not exist yet.
    a->SetGlyph(strip.get());
    b->SetGlyph(strip.get());
    EXPECT_FALSE(kxcombobutton::GlyphCacheAllocated()); // nothing built yet
    TkxComboButtonGlyph ga(a), gb(b);
    ga.SetGlyph(strip.get());
    gb.SetGlyph(strip.get());
    EXPECT_GE(ga.CreateButtonGlyph(bsUp), 0);
    EXPECT_GE(gb.CreateButtonGlyph(bsDisabled), 0);
    ASSERT_NE(ga.GetGlyphList(), nullptr);
    EXPECT_EQ(ga.GetGlyphList(), gb.GetGlyphList());
    // One image from ga for bsUp and one from gb for bsDisabled. The buttons a and b have not been
    // painted and add none.
    EXPECT_EQ(ga.GetGlyphList()->GetCount(), 2);
    EXPECT_TRUE(kxcombobutton::GlyphCacheAllocated());
    {
        // The speed button glyph uses an equal strip of the same size, so a cache keyed by size
        // alone and shared by both kinds would return the same list.
        kxbutton::TButtonGlyph speed;
        speed.SetGlyph(strip.get());
        speed.CreateButtonGlyph(bsUp);
        EXPECT_NE(speed.GetGlyphList(), ga.GetGlyphList());
    }
    // A new strip gives the images back; the slots are taken again.
    gb.SetGlyph(strip.get());
    EXPECT_EQ(gb.GetGlyphList(), nullptr);
    EXPECT_EQ(ga.GetGlyphList()->GetCount(), 1);
    gb.CreateButtonGlyph(bsUp);
    // Still 2 and not 3: the image built anew took the slot that gb had given back.
    EXPECT_EQ(static_cast<TCustomImageList*>(ga.GetGlyphList())->GetCount(), 2);
    delete a;
    delete b;
    EXPECT_TRUE(kxcombobutton::GlyphCacheAllocated()); // ga and gb still hold images
}

TEST_F(ComboButtonTest, TheCombosCacheGoesWithTheLastGlyph) {
    auto strip = RedStrip(1);
    {
        TkxComboButton* b = NewButton();
        b->SetGlyph(strip.get());
        // Painting is what makes the button's glyph build its image and with it the cache.
        b->Repaint();
        EXPECT_TRUE(kxcombobutton::GlyphCacheAllocated());
        // This button's glyph is the last one alive, so deleting it must free the cache as well.
        delete b;
    }
    EXPECT_FALSE(kxcombobutton::GlyphCacheAllocated());
}

// Without themes the image list draws the glyph: over the face colour, or
// letting the background through when the button is transparent or
// latched; a disabled caption is embossed.
TEST_F(ComboButtonTest, ClassicGlyphAndCaption) {
    auto strip = RedStrip(1);
    TkxComboButtonGlyph glyph(NewButton());
    glyph.SetGlyph(strip.get());
    // FaceShows tells what appears where the glyph is transparent: the button face colour, or the
    // blue already on the canvas. The latched state lets the blue through although Transparent is
    // False.
    struct Case {
        Boolean Transparent;
        TButtonState State;
        Boolean FaceShows;
    } cases[] = {{false, bsUp, true}, {true, bsUp, false}, {false, bsExclusive, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Transparent << " " << c.State);
        TBitmap face(24, 22);
        face.GetCanvas()->GetBrush()->SetColor(clBlue);
        face.GetCanvas()->FillRect(Rect(0, 0, 24, 22));
        TRect text;
        // Margin -1 centres the picture: (24 - 16) / 2 = 4 across and (22 - 16) / 2 = 3 down. The
        // square's own offset of 5 then puts it at (9, 8).
        glyph.Draw(face.GetCanvas(), Rect(0, 0, 24, 22), text, String(), blGlyphLeft, -1, 4, c.State,
                   c.Transparent, 0, TPoint{0, 0});
        // The glyph is centred: (4, 3) to (20, 19); its square at (9, 8).
        EXPECT_EQ(ColorToRGB(face.GetCanvas()->GetPixel(11, 10)), ColorToRGB(clRed));
        // (5, 4) is the glyph's own pixel (1, 1), which is olive and therefore transparent.
        EXPECT_EQ(ColorToRGB(face.GetCanvas()->GetPixel(5, 4)),
                  c.FaceShows ? ColorToRGB(LookColor(clBtnFace)) : ColorToRGB(clBlue));
    }

    test::TTraceScope trace;
    TBitmap face(60, 22);
    TRect text;
    // Without a strip only the caption is drawn, so the trace holds just its texts.
    glyph.SetGlyph(nullptr);
    glyph.Draw(face.GetCanvas(), Rect(0, 0, 60, 22), text, u"Go", blGlyphLeft, -1, 4, bsDisabled, true, 0,
               TPoint{1, 1});
    const auto texts = test::TraceEntries(trace.Trace(), ctText);
    // An embossed caption is drawn twice: first the highlight, one pixel to the right and down,
    // then the shadow colour over it at the proper place. The order of the entries matters.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Color, ColorToRGB(LookColor(clBtnHighlight)));
    EXPECT_EQ(texts[1]->Color, ColorToRGB(LookColor(clBtnShadow)));
    EXPECT_EQ(texts[0]->Rect.Left, texts[1]->Rect.Left + 1);
    EXPECT_EQ(texts[0]->Rect.Top, texts[1]->Rect.Top + 1);
}

TEST_F(ComboButtonTest, DownOnlyInAGroupAndGroupsRaiseTheOthers) {
    TkxComboButton* a = NewButton(10);
    TkxComboButton* b = NewButton(40);
    a->SetDown(true);
    EXPECT_FALSE(a->GetDown()); // ungrouped
    a->SetGroupIndex(1);
    b->SetGroupIndex(1);
    Click(a);
    EXPECT_TRUE(a->GetDown());
    Click(b);
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(a->GetDown());
    Click(b); // AllowAllUp False: stays down
    EXPECT_TRUE(b->GetDown());
    // Set on a but tested on b: the group shares the setting, so the next click may raise the
    // button that is down.
    a->SetAllowAllUp(true); // shared by the group
    Click(b);
    EXPECT_FALSE(b->GetDown());

    // -1 stands for centring and is the lowest margin; -2 leaves it at -1.
    a->SetMargin(-2);
    EXPECT_EQ(a->GetMargin(), -1);
    a->SetMargin(3);
    EXPECT_EQ(a->GetMargin(), 3);
}

TEST_F(ComboButtonTest, ClicksOnlyOnAReleaseInside) {
    TkxComboButton* b = NewButton();
    int clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    MouseDown(b, {5, 5});
    EXPECT_EQ(b->GetState(), bsDown);
    // x = 60 is outside the 24 wide button. While the mouse button is held the face follows the
    // cursor and rises, and the release out there does not count as a click.
    MouseMove(b, {60, 5});
    EXPECT_EQ(b->GetState(), bsUp);
    MouseUp(b, {60, 5});
    EXPECT_EQ(clicks, 0);
    Click(b);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->GetState(), bsUp);
    b->SetEnabled(false);
    Click(b);
    EXPECT_EQ(clicks, 1);
}

TEST_F(ComboButtonTest, FacesInEachLook) {
    test::TTraceScope trace;
    TkxComboButton* b = NewButton();
    // Classic: the push-button frame, no element.
    EXPECT_TRUE(Painted(b, ctElement, trace).empty());

    SetAppThemed(true);
    b->SetEllipsis(true);
    auto elements = Painted(b, ctElement, trace);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0]->Text, u"tbPushButtonNormal");
    // Three black dots of an eighth of the width, centred on one row.
    std::vector<TRect> dots;
    // Reads the same paint as the elements above, as the trace has not been cleared since. Black
    // fills are picked out because the paint may fill other rectangles too.
    for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctFillRect))
        if (e->Color == ColorToRGB(clBlack)) dots.push_back(e->Rect);
    ASSERT_EQ(dots.size(), 3u);
    // The side is 24 / 8 = 3 and the middle dot starts at (11, 10). The others start 6 pixels to
    // either side, at 5 and 17, which leaves gaps of 3.
    const Integer side = 24 / 8;
    const Integer x = 24 / 2 - 1, y = 22 / 2 - 1;
    EXPECT_EQ(dots[0], Bounds(x - 2 * side, y, side, side));
    EXPECT_EQ(dots[1], Bounds(x, y, side, side));
    EXPECT_EQ(dots[2], Bounds(x + 2 * side, y, side, side));

    b->SetEllipsis(false);
    elements = Painted(b, ctElement, trace);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0]->Text, u"tcDropDownButtonNormal");
    MouseDown(b, {5, 5});
    elements = Painted(b, ctElement, trace);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0]->Text, u"tcDropDownButtonPressed");
    // The button is released before it is disabled, so the pressed state does not carry over into
    // the next face.
    MouseUp(b, {5, 5});
    b->SetEnabled(false);
    elements = Painted(b, ctElement, trace);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0]->Text, u"tcDropDownButtonDisabled");
    b->SetEnabled(true);

    TStyleManager::SetStyle(u"Velmora Slate");
    elements = Painted(b, ctElement, trace);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0]->Text, u"tcDropDownButtonNormal");
}

TEST_F(ComboButtonTest, AnActionsImageFillsAnEmptyGlyphOverFuchsia) {
    auto* images = new TImageList(FForm.get());
    images->SetWidth(8);
    images->SetHeight(8);
    TBitmap img;
    // Lime fills just the inner square from 2 to 6, leaving a border; the pixel (4, 4) checked
    // below lies inside it.
    img.SetSize(8, 8);
    img.GetCanvas()->GetBrush()->SetColor(clLime);
    img.GetCanvas()->FillRect(Rect(2, 2, 6, 6));
    images->Add(&img, nullptr);
    auto* list = new TActionList(FForm.get());
    list->SetImages(images);
    auto* action = new TAction(FForm.get());
    action->SetActionList(list);
    action->SetImageIndex(0);
    TkxComboButton* b = NewButton();
    // Image list, action list and image index are in place before this call, because assigning the
    // action is the moment the empty glyph takes its picture.
    b->SetAction(action);
    ASSERT_FALSE(b->GetGlyph()->GetEmpty());
    EXPECT_EQ(b->GetGlyph()->GetWidth(), 8);
    EXPECT_EQ(ColorToRGB(b->GetGlyph()->GetCanvas()->GetPixel(4, 4)), ColorToRGB(clLime));
}

TEST_F(ComboButtonTest, PublishesItsDefaults) {
    TkxComboButton* b = NewButton();
    // Reads through the published property information by name, as streaming does, so a property
    // that is no longer published fails here. Booleans come back as 0 or 1.
    EXPECT_EQ(GetOrdProp(b, u"Spacing"), 4);
    EXPECT_EQ(GetOrdProp(b, u"Margin"), -1);
    EXPECT_EQ(GetOrdProp(b, u"Transparent"), 1);
    EXPECT_EQ(GetOrdProp(b, u"VisibleInGridRows"), 0);
    EXPECT_EQ(GetOrdProp(b, u"ParentBiDiMode"), 1);
    for (const char16_t* name : {u"Action", u"BiDiMode", u"ParentBiDiMode", u"PopupMenu", u"OnDblClick"})
        EXPECT_NE(GetPropInfo(b, name), nullptr) << StringToUtf8(name);
    EXPECT_EQ(b->GetWidth(), 24);
}

} // namespace
} // namespace velmora
