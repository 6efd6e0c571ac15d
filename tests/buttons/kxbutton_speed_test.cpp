/*
 * Checks the speed button, the tool bar that hosts its tool buttons, and the glyph code below
 * them. A glyph holds a strip of images and builds the one for a state on demand, in a list shared
 * by glyphs of the same size; the lists live in a cache that goes when it is empty. The tests draw
 * small squares of known colours and then look for those colours, in the list or on the painted
 * form. Colours depend on the look, so the fixtures apply the first look before each test.
 */
#include "buttons/kxbutton.h"
#include "buttons/kxtoolbar.h"

#include "platform/classes/classregistry.h"
#include "platform/controls/actions.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/forms.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/clock.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

using kxbutton::TButtonGlyph;
using kxbutton::TGlyphList;
using test::LooksTest;

// A strip of square images on olive (the strip's transparent colour), each
// with a 6 x 6 square of its own colour in the middle.
std::unique_ptr<TBitmap> Strip(const std::vector<TColor>& Colours, Integer Size = 16) {
    auto strip = std::make_unique<TBitmap>(Size * Integer(Colours.size()), Size);
    TCanvas* c = strip->GetCanvas();
    c->GetBrush()->SetColor(clOlive);
    c->FillRect(Rect(0, 0, strip->GetWidth(), Size));
    Integer i = 0;
    for (TColor colour : Colours) {
        c->GetBrush()->SetColor(colour);
        // Centres the square: for 16 the margin is 5 and the square covers 5 to 10, for 32 the
        // margin is 13.
        const Integer m = (Size - 6) / 2;
        c->FillRect(Bounds(i++ * Size + m, m, 6, 6));
    }
    return strip;
}

// The state image of a glyph as the list holds it, on fuchsia.
std::unique_ptr<TBitmap> StateImage(TButtonGlyph& Glyph, TButtonState State) {
    // The image is built first, since a glyph has no list until one of its images exists.
    const Integer index = Glyph.CreateButtonGlyph(State);
    TGlyphList* list = Glyph.GetGlyphList();
    auto image = std::make_unique<TBitmap>(list->GetWidth(), list->GetHeight());
    // No strip uses fuchsia, so a pixel that is still fuchsia afterwards was masked out.
    image->GetCanvas()->GetBrush()->SetColor(clFuchsia);
    image->GetCanvas()->FillRect(Rect(0, 0, image->GetWidth(), image->GetHeight()));
    list->GetBitmap(index, image.get());
    return image;
}

COLORREF Pixel(TBitmap& B, Integer X, Integer Y) { return ColorToRGB(B.GetCanvas()->GetPixel(X, Y)); }
// The colour as the current look shows it. Expected system colours go through here, while the
// fixed colours of a strip are compared directly.
COLORREF Rgb(TColor C) { return ColorToRGB(LookColor(C)); }

class KxButtonGlyphTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // Embossed images use the look's button colours, so the look is fixed before any image is
        // built.
        test::AllLooks()[0].Apply();
    }
};

// A strip whose width is a whole number of squares sets the count: 64 / 16 gives 4. Five squares
// are too many and give 1, and a width of 50 is no multiple of 16 and leaves the count at 3.
TEST_F(KxButtonGlyphTest, AStripSetsNumGlyphsByItsShape) {
    struct {
        Integer Width, Height;
        TNumGlyphs Before, After;
    } cases[] = {
        {64, 16, 1, 4}, {32, 16, 1, 2}, {16, 16, 3, 1},
        {80, 16, 2, 1}, // five images is more than a strip holds
        {50, 16, 3, 3}, // not a whole number of squares
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        TButtonGlyph glyph;
        // Set to something else first, so that the row shows whether the strip changed it.
        glyph.SetNumGlyphs(c.Before);
        TBitmap strip(c.Width, c.Height);
        glyph.SetGlyph(&strip);
        EXPECT_EQ(glyph.GetNumGlyphs(), c.After);
    }
    TButtonGlyph glyph;
    // The strip is a temporary and is gone after this statement, yet an image is still built from
    // the glyph at the end of the test.
    glyph.SetGlyph(Strip({clRed, clLime}).get());
    for (TNumGlyphs bad : {0, -3}) {
        // Counts below one are ignored, and the 2 taken from the strip stays.
        glyph.SetNumGlyphs(bad);
        EXPECT_EQ(glyph.GetNumGlyphs(), 2) << bad;
    }
    EXPECT_GE(glyph.CreateButtonGlyph(bsDisabled), 0);
}

// The order in a strip is up, disabled, down, latched. With three images down has its own, blue,
// while latched falls back to the first.
TEST_F(KxButtonGlyphTest, EachStateTakesItsImageOfTheStrip) {
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    struct {
        TNumGlyphs Images;
        TButtonState State;
        TColor Centre;
    } cases[] = {
        {4, bsUp, clRed}, {4, bsDisabled, clLime}, {4, bsDown, clBlue}, {4, bsExclusive, clYellow},
        // too few images: down and latched show the up image
        {2, bsDown, clRed}, {2, bsExclusive, clRed}, {3, bsExclusive, clRed}, {3, bsDown, clBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Images << " images, state " << c.State);
        auto strip = Strip(std::vector<TColor>(colours, colours + c.Images));
        TButtonGlyph glyph;
        glyph.SetGlyph(strip.get());
        ASSERT_EQ(glyph.GetNumGlyphs(), c.Images);
        auto image = StateImage(glyph, c.State);
        // The middle of the image lies inside the square, which covers 5 to 10.
        EXPECT_EQ(Pixel(*image, 8, 8), ColorToRGB(c.Centre));
        // the olive around it is masked out
        EXPECT_EQ(Pixel(*image, 0, 15), ColorToRGB(clFuchsia));
    }
    // Down with fewer than three images is the up image itself, built once.
    TButtonGlyph glyph;
    glyph.SetGlyph(Strip({clRed, clLime}).get());
    // Both states get the same index, so the fallback adds no second copy to the list.
    EXPECT_EQ(glyph.CreateButtonGlyph(bsDown), glyph.CreateButtonGlyph(bsUp));
    EXPECT_EQ(glyph.GetGlyphList()->GetCount(), 1);
}

TEST_F(KxButtonGlyphTest, ASingleImageIsEmbossedForTheDisabledState) {
    auto strip = Strip({clRed});
    TButtonGlyph glyph;
    glyph.SetGlyph(strip.get());
    auto image = StateImage(glyph, bsDisabled);
    // The square (5..10) in the shadow colour, its highlight one pixel
    // down and right; the olive background stays clear.
    EXPECT_EQ(Pixel(*image, 7, 7), Rgb(clBtnShadow));
    // The highlight is the same square moved by one, so it covers 6 to 11, and 11, 11 is a point
    // that the shadow square does not hide.
    EXPECT_EQ(Pixel(*image, 11, 11), Rgb(clBtnHighlight));
    EXPECT_EQ(Pixel(*image, 2, 2), ColorToRGB(clFuchsia));
    // The whole image is searched: the disabled picture may not keep one pixel of the original
    // colour.
    for (Integer y = 0; y < 16; ++y)
        for (Integer x = 0; x < 16; ++x) ASSERT_NE(Pixel(*image, x, y), ColorToRGB(clRed)) << x << "," << y;
}

TEST_F(KxButtonGlyphTest, AnOwnDisabledImageTakesTheButtonColours) {
    // The disabled image: a white square with a grey one inside it.
    auto strip = Strip({clRed, clWhite});
    strip->GetCanvas()->GetBrush()->SetColor(clGray);
    // The second image starts at x 16, so the grey square covers 7 and 8 within it, inside the
    // white square.
    strip->GetCanvas()->FillRect(Bounds(16 + 7, 7, 2, 2));
    TButtonGlyph glyph;
    glyph.SetGlyph(strip.get());
    ASSERT_EQ(glyph.GetNumGlyphs(), 2);
    auto image = StateImage(glyph, bsDisabled);
    // White becomes the highlight and grey the shadow, so a disabled image drawn in these colours
    // follows the look.
    EXPECT_EQ(Pixel(*image, 5, 5), Rgb(clBtnHighlight));
    EXPECT_EQ(Pixel(*image, 7, 7), Rgb(clBtnShadow));
    // olive became the face colour, and the face colour is the mask
    EXPECT_EQ(Pixel(*image, 1, 1), ColorToRGB(clFuchsia));
}

// Lists are found by image size. The two 16 pixel glyphs share one and the 20 pixel glyph gets
// another, and a freed slot is used again before a list grows.
TEST_F(KxButtonGlyphTest, GlyphsOfOneSizeShareAListAndReuseItsSlots) {
    auto small = Strip({clRed});
    auto big = Strip({clBlue}, 20);
    auto a = std::make_unique<TButtonGlyph>();
    auto b = std::make_unique<TButtonGlyph>();
    auto c = std::make_unique<TButtonGlyph>();
    a->SetGlyph(small.get());
    b->SetGlyph(small.get());
    c->SetGlyph(big.get());
    // SetGlyph alone puts nothing in a list; an image takes its slot when its state is first asked
    // for.
    a->CreateButtonGlyph(bsUp);
    b->CreateButtonGlyph(bsUp);
    b->CreateButtonGlyph(bsDisabled);
    c->CreateButtonGlyph(bsUp);
    TGlyphList* list = a->GetGlyphList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(b->GetGlyphList(), list);
    EXPECT_NE(c->GetGlyphList(), list);
    // One image of the first glyph and two of the second; the third glyph's image is in the other
    // list.
    EXPECT_EQ(list->GetCount(), 3);

    // A glyph that goes frees its slots; the next glyph takes them again
    // without the list growing.
    b.reset();
    EXPECT_EQ(list->GetCount(), 1);
    auto d = std::make_unique<TButtonGlyph>();
    d->SetGlyph(small.get());
    d->CreateButtonGlyph(bsUp);
    d->CreateButtonGlyph(bsDisabled);
    EXPECT_EQ(d->GetGlyphList(), list);
    EXPECT_EQ(list->GetCount(), 3);
    // The base class counts the slots, including freed ones, while the glyph list's own count
    // covers those in use. Three here shows that the old slots were taken again.
    EXPECT_EQ(static_cast<TCustomImageList*>(list)->GetCount(), 3);

    // Changing a glyph gives its images back; the last glyph of a size
    // frees the list (the leak check holds every list to that).
    a->SetGlyph(big.get());
    // The old images are given back at once, but the glyph joins a new list only when its next
    // image is built.
    EXPECT_EQ(a->GetGlyphList(), nullptr);
    // Slot 0 of the 20 pixel list already holds the other glyph's image, so this one gets index 1.
    EXPECT_EQ(a->CreateButtonGlyph(bsUp), 1);
    EXPECT_EQ(a->GetGlyphList(), c->GetGlyphList());
    d.reset();
    a.reset();
    // One glyph with an image is left, and it keeps its list and the cache alive.
    EXPECT_TRUE(kxbutton::GlyphCacheAllocated());
    c.reset();
    EXPECT_FALSE(kxbutton::GlyphCacheAllocated());
}

TEST_F(KxButtonGlyphTest, TheCacheGoesWithAGlyphThatLeavesItEmptyAndComesBackForTheNextImage) {
    auto strip = Strip({clRed});
    auto kept = std::make_unique<TButtonGlyph>();
    // The glyph has its strip but no image yet, so the cache exists without any list in it.
    kept->SetGlyph(strip.get());
    EXPECT_TRUE(kxbutton::GlyphCacheAllocated());
    // No image built yet: the cache is empty when this one goes.
    std::make_unique<TButtonGlyph>().reset();
    // The cache is freed although another glyph is still alive; that glyph must not count on it
    // and gets a new one with its next image.
    EXPECT_FALSE(kxbutton::GlyphCacheAllocated());
    EXPECT_GE(kept->CreateButtonGlyph(bsUp), 0);
    EXPECT_TRUE(kxbutton::GlyphCacheAllocated());
    kept.reset();
    EXPECT_FALSE(kxbutton::GlyphCacheAllocated());
}

TEST_F(KxButtonGlyphTest, AnEmptyGlyphBuildsNothing) {
    TButtonGlyph glyph;
    EXPECT_EQ(glyph.CreateButtonGlyph(bsUp), -1);
    // A bitmap with a width but no height has no pixels and is treated like no bitmap, so the
    // index is -1.
    TBitmap wide(16, 0);
    glyph.SetGlyph(&wide);
    EXPECT_EQ(glyph.CreateButtonGlyph(bsDisabled), -1);
    EXPECT_EQ(glyph.GetGlyphList(), nullptr);
}

// ---- the speed button

class KxSpeedButtonTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        test::AllLooks()[0].Apply();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        form->SetColor(clWhite);
    }
    void TearDown() override {
        form.reset();
        LooksTest::TearDown();
    }
    // The button belongs to the form. It is 30 by 30 with its top at 10, numbers that the expected
    // positions in the tests build on.
    TkxGlyphSpeedButton* Add(Integer Left, Integer Group = 0) {
        auto* b = new TkxGlyphSpeedButton(form.get());
        b->SetBounds(Left, 10, 30, 30);
        b->SetGroupIndex(Group);
        b->SetParent(form.get());
        return b;
    }
    // Brings the window up to date and returns its live surface, not a copy. A test has to read
    // its pixels before it changes the button and paints again.
    TSurface& Painted() {
        if (!form->GetVisible()) form->Show();
        RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Pump();
        return *GetWindowSurface(form->GetHandle());
    }
    TRect OnSurface(TControl* C) {
        // The control's rectangle in surface coordinates, which differ from its position within
        // the form.
        const TPoint p = test::SurfacePoint(C, {0, 0});
        return Bounds(p.X, p.Y, C->GetWidth(), C->GetHeight());
    }
    // The bounding box of a colour's pixels within the control.
    TRect Where(TControl* C, TColor Colour) {
        TSurface& s = Painted();
        const TRect r = OnSurface(C);
        // The box starts inside out, so a colour that is not found leaves it untouched and its
        // width is -1 - 10000 = -10001. Tests compare with that number to say that a colour is
        // absent.
        TRect box{10000, 10000, -1, -1};
        for (Integer y = r.Top; y < r.Bottom; ++y)
            for (Integer x = r.Left; x < r.Right; ++x)
                if (test::PixelAt(s, x, y) == ColorToRGB(Colour))
                    box = TRect{std::min(box.Left, x - r.Left), std::min(box.Top, y - r.Top),
                                std::max(box.Right, x - r.Left + 1), std::max(box.Bottom, y - r.Top + 1)};
        return box;
    }
    std::unique_ptr<TForm> form;
};

// The larger glyphs take over at 144 and 192 pixels per inch; 143 and 191 still use the step
// below. A missing Glyph200 falls back to Glyph150 and then to Glyph. At 144 a Glyph200 without a
// Glyph150 is not used.
TEST_F(KxSpeedButtonTest, TheHiResGlyphIsChosenByPixelsPerInch) {
    TkxGlyphSpeedButton* b = Add(10);
    b->SetGlyph(Strip({clRed}).get());
    struct {
        Integer PPI;
        bool With150, With200;
        int Expected; // 0 Glyph, 150, 200
    } cases[] = {
        {96, true, true, 0},   {143, true, true, 0},  {144, true, true, 150}, {191, true, true, 150},
        {192, true, true, 200}, {192, true, false, 150}, {192, false, false, 0}, {144, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.PPI << " ppi, 150 " << c.With150 << ", 200 " << c.With200);
        Screen->SetPixelsPerInch(c.PPI);
        // Setting an empty bitmap takes away the glyph left by the row before, as the same button
        // serves each row.
        TBitmap empty;
        b->SetGlyph150(c.With150 ? Strip({clLime}, 24).get() : &empty);
        b->SetGlyph200(c.With200 ? Strip({clBlue}, 32).get() : &empty);
        TBitmap* expected = c.Expected == 200 ? b->GetGlyph200() : c.Expected == 150 ? b->GetGlyph150() : b->GetGlyph();
        EXPECT_EQ(b->GetEffectiveGlyph(), expected);
    }
}

TEST_F(KxSpeedButtonTest, AGlyphOnlyButtonShowsNoFrameAndMovesWhenLatched) {
    TkxGlyphSpeedButton* b = Add(10, 1);
    b->SetGlyph(Strip({clRed}).get());
    b->SetAllowAllUp(true);
    // The 16 pixel glyph is centred in 30, so it starts at (30 - 16) / 2 = 7, and its square 5
    // further on, at 12.
    EXPECT_EQ(Where(b, clRed), Bounds(12, 12, 6, 6));
    // nothing but the glyph: the rest is the form's white
    TSurface& up = Painted();
    // Of the button's 900 pixels 36 are red, and the other 864 must still be the form's white.
    EXPECT_EQ(test::CountPixels(up, OnSurface(b), ColorToRGB(clWhite)), 30 * 30 - 36);
    b->SetDown(true);
    EXPECT_EQ(b->GetState(), bsExclusive);
    // The latched face moves the glyph one pixel right and down.
    EXPECT_EQ(Where(b, clRed), Bounds(13, 13, 6, 6));
    TSurface& latched = Painted();
    // The latched background mixes the highlight and the face colour, so both must appear in
    // quantity.
    EXPECT_GT(test::CountPixels(latched, OnSurface(b), Rgb(clBtnHighlight)), 100);
    EXPECT_GT(test::CountPixels(latched, OnSurface(b), Rgb(clBtnFace)), 100);
}

TEST_F(KxSpeedButtonTest, AboveNinetySixPixelsPerInchTheGlyphIsScaled) {
    Screen->SetPixelsPerInch(192);
    TkxGlyphSpeedButton* withCaption = Add(10);
    withCaption->SetBounds(10, 10, 80, 50);
    withCaption->SetGlyph(Strip({clRed}).get());
    withCaption->SetCaption(u"Go");
    // With a caption the 96 dpi glyph is enlarged: 6 * 192 / 96 = 12.
    EXPECT_EQ(Where(withCaption, clRed).Width(), 12);
    // The glyph-only face takes Glyph200 at its own size.
    TkxGlyphSpeedButton* alone = Add(100);
    alone->SetBounds(100, 10, 50, 50);
    alone->SetGlyph(Strip({clRed}).get());
    alone->SetGlyph200(Strip({clBlue}, 32).get());
    EXPECT_EQ(Where(alone, clBlue).Width(), 6);
    // No red at all, so the base glyph was not drawn below the larger one.
    EXPECT_EQ(Where(alone, clRed).Width(), -10001);
}

TEST_F(KxSpeedButtonTest, AGlyphTooBigForTheButtonShrinksToHalf) {
    TkxGlyphSpeedButton* b = Add(10);
    b->SetBounds(10, 10, 20, 20);
    b->SetGlyph(Strip({clRed}, 32).get()); // a 6 x 6 square in 32 x 32
    // A glyph of 32 in a button of 20 is drawn at full size as long as shrinking is off.
    EXPECT_EQ(Where(b, clRed).Width(), 6);
    b->SetGlyphAutoShrink(true);
    const TRect half = Where(b, clRed);
    EXPECT_GE(half.Width(), 2); // 6 halved, as the sampling falls
    EXPECT_LE(half.Width(), 3);
}

TEST_F(KxSpeedButtonTest, AFlatButtonRaisesWhileTheMouseIsOverIt) {
    TkxGlyphSpeedButton* b = Add(10);
    b->SetFlat(true);
    b->SetCaption(u"F");
    form->Show();
    const COLORREF shadow = Rgb(clBtnShadow);
    // A flat button at rest has no frame, so the shadow colour does not appear; a raised frame
    // draws edges in it.
    EXPECT_EQ(test::CountPixels(Painted(), OnSurface(b), shadow), 0);
    test::MouseMove(b->ClientToScreen({15, 15}));
    EXPECT_TRUE(b->GetMouseInControl());
    EXPECT_GT(test::CountPixels(Painted(), OnSurface(b), shadow), 20);
    // Still over the form but well outside the 30 pixels of the button, so the button has to
    // notice that the mouse left.
    test::MouseMove(b->ClientToScreen({200, 150}));
    EXPECT_FALSE(b->GetMouseInControl());
    EXPECT_EQ(test::CountPixels(Painted(), OnSurface(b), shadow), 0);
}

TEST_F(KxSpeedButtonTest, ADisabledCaptionIsEmbossedInTheClassicLook) {
    TkxGlyphSpeedButton* b = Add(10);
    b->SetBounds(10, 10, 60, 30);
    b->SetCaption(u"Off");
    b->SetEnabled(false);
    // The first painting is done before the trace begins, so the texts found below come from a
    // single Repaint.
    form->Show();
    test::TTraceScope trace;
    b->Repaint();
    std::vector<COLORREF> colours;
    for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctText))
        if (e->Text == u"Off") colours.push_back(e->Color);
    // The caption is drawn twice. The count is asserted first, because the next lines read both
    // entries.
    ASSERT_EQ(colours.size(), 2u);
    // The highlight has to come first: the grey text is drawn over it and leaves just its edge
    // visible.
    EXPECT_EQ(colours[0], Rgb(clBtnHighlight));
    EXPECT_EQ(colours[1], Rgb(clGrayText));
}

TEST_F(KxSpeedButtonTest, AnActionsImageFillsAnEmptyGlyphThatIsThenNotStored) {
    TImageList* images = new TImageList(form.get());
    // Index 0 is red and index 1 blue, so the colour on the button tells which image the action
    // gave it.
    images->AddMasked(Strip({clRed}).get(), clOlive);
    images->AddMasked(Strip({clBlue}).get(), clOlive);
    auto* actions = new TActionList(form.get());
    actions->SetImages(images);
    auto* action = new TAction(form.get());
    action->SetActionList(actions);
    action->SetImageIndex(1);
    action->SetGroupIndex(3);
    TkxGlyphSpeedButton* b = Add(10);
    // An empty glyph with no action counts as stored; once the action has filled it, it does not,
    // since the action supplies the picture again.
    EXPECT_TRUE(b->GlyphStored());
    b->SetAction(action);
    EXPECT_EQ(b->GetGlyph()->GetWidth(), 16);
    EXPECT_EQ(b->GetGroupIndex(), 3);
    EXPECT_FALSE(b->GlyphStored());
    EXPECT_EQ(Where(b, clBlue).Width(), 6);
    // A grouped button that allows all up shows the action's Checked.
    b->SetAllowAllUp(true);
    action->SetChecked(true);
    EXPECT_TRUE(b->GetDown());
    action->SetChecked(false);
    EXPECT_FALSE(b->GetDown());
    action->SetGroupIndex(4);
    EXPECT_EQ(b->GetGroupIndex(), 4);
    // The action's next image replaces the glyph.
    action->SetImageIndex(0);
    EXPECT_EQ(Where(b, clRed).Width(), 6);
    EXPECT_EQ(Where(b, clBlue).Width(), -10001);
}

TEST_F(KxSpeedButtonTest, AGroupKeepsOneButtonDown) {
    TkxGlyphSpeedButton* a = Add(10, 1);
    TkxGlyphSpeedButton* b = Add(50, 1);
    TkxGlyphSpeedButton* c = Add(90, 1);
    for (auto* x : {a, b, c}) x->SetCaption(u"G");
    form->Show();
    Integer clicks = 0;
    a->OnClick = [&](TObject*) { ++clicks; };
    Click(a);
    EXPECT_TRUE(a->GetDown());
    EXPECT_EQ(a->GetState(), bsExclusive);
    // without AllowAllUp a click on the down button leaves it down
    Clock::Advance(1000);
    Click(a);
    EXPECT_TRUE(a->GetDown());
    // The click that leaves the button down still fires OnClick.
    EXPECT_EQ(clicks, 2);
    Click(b);
    EXPECT_FALSE(a->GetDown());
    // Pressing one button of the group lets the others up, and their state goes back from latched
    // to up.
    EXPECT_EQ(a->GetState(), bsUp);
    EXPECT_TRUE(b->GetDown());
    EXPECT_FALSE(c->GetDown());
    // AllowAllUp goes to the whole group
    b->SetAllowAllUp(true);
    // Set on one button and read on another: the group shares the setting.
    EXPECT_TRUE(c->GetAllowAllUp());
    Clock::Advance(1000);
    Click(b);
    EXPECT_FALSE(b->GetDown());
    // a button without a group is never down
    TkxGlyphSpeedButton* lone = Add(130);
    lone->SetDown(true);
    EXPECT_FALSE(lone->GetDown());
}

TEST_F(KxSpeedButtonTest, APressDraggedOutDoesNotClick) {
    TkxGlyphSpeedButton* b = Add(10);
    b->SetCaption(u"P");
    form->Show();
    Integer clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    // The button is 30 wide, so x 60 is clearly outside, at the same height.
    const TPoint inside = b->ClientToScreen({15, 15}), outside = b->ClientToScreen({60, 15});
    test::MouseDown(inside);
    EXPECT_EQ(b->GetState(), bsDown);
    test::MouseMove(outside);
    // The button keeps following the mouse while it is held, also outside its edges. The state
    // goes up and down with the position, and only a release inside would count as a click.
    EXPECT_EQ(b->GetState(), bsUp);
    test::MouseMove(inside);
    EXPECT_EQ(b->GetState(), bsDown);
    test::MouseMove(outside);
    test::MouseUp(outside);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->GetState(), bsUp);
}

TEST_F(KxSpeedButtonTest, PropertiesKeepTheirRanges) {
    TkxGlyphSpeedButton* b = Add(10);
    EXPECT_EQ(b->GetWidth(), 30);
    b->SetMargin(-5);
    // Margins below -1 become -1.
    EXPECT_EQ(b->GetMargin(), -1);
    b->SetNumGlyphs(7);
    // A count above the limit is cut to 4, not ignored.
    EXPECT_EQ(b->GetNumGlyphs(), 4);
    EXPECT_TRUE(b->GetTransparent());
    EXPECT_EQ(b->GetSpacing(), 4);
    EXPECT_EQ(b->GetImageIndex(), -1);
    b->SetTransparent(false);
    // A button that is not transparent fills its whole area, so its parent need not paint behind
    // it.
    EXPECT_TRUE(b->GetControlStyle().Contains(csOpaque));
}

TEST_F(KxSpeedButtonTest, AnImageOfTheListReplacesGlyphAndCaption) {
    TImageList* list = new TImageList(form.get());
    list->SetSize(16, 16);
    auto blue = Strip({clBlue});
    list->AddMasked(blue.get(), clOlive);
    TkxGlyphSpeedButton* b = Add(10);
    b->SetGlyph(Strip({clRed}).get());
    b->SetCaption(u"Text");
    b->SetImages(list);
    b->SetImageIndex(0);
    EXPECT_EQ(Where(b, clBlue).Width(), 6);
    // The glyph is still set but not drawn while an image of the list is shown.
    EXPECT_EQ(Where(b, clRed).Width(), -10001);
    test::TTraceScope trace;
    b->Repaint();
    EXPECT_EQ(test::FindTracedText(trace.Trace(), u"Text"), nullptr);
    // the list going away leaves the glyph
    delete list;
    // The button is told when the list is destroyed and drops its pointer; keeping it would leave
    // the next paint with a freed list.
    EXPECT_EQ(b->GetOwnImages(), nullptr);
    EXPECT_EQ(Where(b, clRed).Width(), 6);
}

// ---- the tool bar

TEST_F(KxSpeedButtonTest, AToolButtonPaintsFromItsBarsImages) {
    TImageList* barList = new TImageList(form.get());
    barList->AddMasked(Strip({clBlue}).get(), clOlive);
    TImageList* ownList = new TImageList(form.get());
    ownList->AddMasked(Strip({clLime}).get(), clOlive);
    auto* bar = new TkxToolBar(form.get());
    bar->SetBounds(0, 0, 400, 30);
    bar->SetParent(form.get());
    // The caption starts empty instead of taking the component's name.
    EXPECT_EQ(bar->GetCaption(), u"");
    auto* button = new TkxToolButton(form.get());
    button->SetParent(bar);
    button->SetImages(ownList);
    button->SetImageIndex(0);
    EXPECT_TRUE(button->GetFlat());
    EXPECT_EQ(button->GetAlign(), alLeft);
    // The own list is set already, so a null here shows that the button does not fall back to it
    // inside a bar.
    EXPECT_EQ(button->GetImages(), nullptr); // the bar has none yet
    bar->SetImages(barList);
    EXPECT_EQ(button->GetImages(), barList);
    EXPECT_EQ(Where(button, clBlue).Width(), 6);
    EXPECT_EQ(Where(button, clLime).Width(), -10001);
    button->SetParent(form.get());
    EXPECT_EQ(button->GetImages(), ownList);
}

TEST_F(KxSpeedButtonTest, ASeparatorDrawsAGreyLineAndStaysDisabled) {
    auto* bar = new TkxToolBar(form.get());
    bar->SetBounds(0, 0, 400, 30);
    bar->SetParent(form.get());
    auto* sep = new TkxToolButton(form.get());
    sep->SetParent(bar);
    sep->SetWidth(8);
    sep->SetCaption(u"-");
    sep->SetStyle(kxtoolbar::tbsSeparator);
    EXPECT_FALSE(sep->IsClickButton());
    // Where paints the form before it looks, so the check of Enabled below runs after the
    // separator has been drawn.
    const TRect line = Where(sep, clGray);
    EXPECT_FALSE(sep->GetEnabled());
    // The line starts at half of what is left after two pixels: a client width of 8 gives (8 - 2)
    // / 2 = 3.
    EXPECT_EQ(line.Left, (sep->GetClientWidth() - 2) / 2);
    EXPECT_EQ(line.Width(), 1);
    // without an image list the line spans a small image's height
    EXPECT_EQ(line.Height(), 16);
}

TEST_F(KxSpeedButtonTest, ToolBarsAndButtonsAreReadFromFormText) {
    // Reading a form finds classes by name, so the class has to be registered.
    EXPECT_NE(FindClass(u"TkxGlyphSpeedButton"), nullptr);
    EXPECT_NE(GetPropInfo(TkxGlyphSpeedButton::StaticClass(), u"Glyph150"), nullptr);
    // The tool button does not publish the larger glyphs, so form text cannot set them on it.
    EXPECT_EQ(GetPropInfo(TkxToolButton::StaticClass(), u"Glyph150"), nullptr);
    auto root = std::make_unique<TForm>(nullptr);
    // GroupIndex stands before Down in the text: a button without a group cannot be down, so the
    // group must be known first.
    test::ReadFormText(u"object Form1: TForm\n"
                       u"  object Bar: TkxToolBar\n"
                       u"    object Sep: TkxToolButton\n"
                       u"      Style = tbsSeparator\n"
                       u"    end\n"
                       u"    object Latch: TkxToolButton\n"
                       u"      GroupIndex = 2\n"
                       u"      Down = True\n"
                       u"      Flat = False\n"
                       u"    end\n"
                       u"  end\n"
                       u"  object Go: TkxGlyphSpeedButton\n"
                       u"    Margin = 3\n"
                       u"    NumGlyphs = 2\n"
                       u"  end\n"
                       u"end\n",
                       root.get());
    auto* sep = test::FindComponentAs<TkxToolButton>(root.get(), u"Sep");
    auto* latch = test::FindComponentAs<TkxToolButton>(root.get(), u"Latch");
    auto* go = test::FindComponentAs<TkxGlyphSpeedButton>(root.get(), u"Go");
    // The three lookups are asserted together before any of them is used, since a name that was
    // not read gives null.
    ASSERT_TRUE(sep && latch && go);
    EXPECT_EQ(sep->GetStyle(), kxtoolbar::tbsSeparator);
    // The parent comes from the nesting of the objects in the text.
    EXPECT_NE(dynamic_cast<TkxToolBar*>(sep->GetParent()), nullptr);
    EXPECT_TRUE(latch->GetDown());
    EXPECT_FALSE(latch->GetFlat());
    EXPECT_EQ(go->GetMargin(), 3);
    EXPECT_EQ(go->GetNumGlyphs(), 2);
}

// ---- painting in every look

TEST_F(KxSpeedButtonTest, SpeedButtonsAndAToolBarInEveryLook) {
    form->SetBounds(0, 0, 430, 190);
    form->SetColor(clBtnFace); // the style's own face, so captions in its colours show
    auto strip = Strip({clRed, clLime, clBlue, clYellow});
    auto single = Strip({clNavy});
    struct {
        const Char* Caption;
        TButtonLayout Layout;
        bool Flat, Enabled, Down;
        bool Four;
    } row[] = {
        {u"Up", blGlyphLeft, false, true, false, false},     {u"Off", blGlyphLeft, false, false, false, false},
        {u"Latch", blGlyphTop, false, true, true, true},     {u"Flat", blGlyphRight, true, true, false, false},
        {u"FlatDn", blGlyphBottom, true, true, true, false}, {u"Own", blGlyphLeft, false, false, false, true},
    };
    Integer left = 8;
    for (const auto& r : row) {
        auto* b = new TkxGlyphSpeedButton(form.get());
        b->SetBounds(left, 8, 62, 44);
        b->SetCaption(r.Caption);
        b->SetLayout(r.Layout);
        b->SetFlat(r.Flat);
        b->SetGlyph(r.Four ? strip.get() : single.get());
        // The left position makes the group number different for each button, so the two that are
        // down, in groups 145 and 281, do not let each other up.
        b->SetGroupIndex(r.Down ? 1 + left : 0);
        b->SetAllowAllUp(true);
        b->SetParent(form.get());
        // Down is set after the group and before Enabled, so that a state is in place when the
        // button is disabled.
        b->SetDown(r.Down);
        b->SetEnabled(r.Enabled);
        left += 68;
    }
    auto* glyphOnly = new TkxGlyphSpeedButton(form.get());
    glyphOnly->SetBounds(8, 60, 28, 28);
    glyphOnly->SetGlyph(single.get());
    glyphOnly->SetParent(form.get());
    TImageList* list = new TImageList(form.get());
    list->AddMasked(Strip({clRed}).get(), clOlive);
    list->AddMasked(Strip({clBlue}).get(), clOlive);
    auto* bar = new TkxToolBar(form.get());
    bar->SetBounds(0, 100, 420, 30);
    bar->SetImages(list);
    bar->SetParent(form.get());
    const struct {
        Integer Index;
        TkxToolButtonStyle Style;
    } tools[] = {{0, kxtoolbar::tbsButton}, {1, kxtoolbar::tbsButton}, {-1, kxtoolbar::tbsSeparator}, {0, kxtoolbar::tbsCheck}};
    Integer order = 0;
    for (const auto& t : tools) {
        auto* tb = new TkxToolButton(form.get());
        // Each button is given a left 30 less than the one before, beginning at 370; the separator
        // is narrower than the others, 8 instead of 26.
        tb->SetBounds(400 - 30 * ++order, 0, t.Style == kxtoolbar::tbsSeparator ? 8 : 26, 26);
        tb->SetCaption(t.Style == kxtoolbar::tbsSeparator ? u"|" : u"");
        tb->SetStyle(t.Style);
        tb->SetImageIndex(t.Index);
        tb->SetParent(bar);
        if (t.Style == kxtoolbar::tbsCheck) {
            // The check button needs a group to stay down.
            tb->SetGroupIndex(5);
            tb->SetDown(true);
        }
    }
    form->Show();
    const auto colours = SnapshotInEveryLook(form.get(), "kxbutton_speed");
    // The row uses several strip colours besides those of the frames, so the picture must hold
    // more than eight in each look; a look that painted little or nothing falls below that.
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_GT(colours[i], 8u) << i;
}

} // namespace
} // namespace velmora
