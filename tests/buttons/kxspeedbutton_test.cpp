/*
 * Tests an image speed button by what it paints and how it answers the mouse. A recording subclass
 * notes the images passing through its paint hook, while captions are read from a canvas trace and
 * flat edges from pixels of the form's surface. The tests put a button on a shared form, set its
 * state by properties or simulated mouse input, force a repaint and compare the result. The form
 * has to be shown before screen points are taken or mouse input is sent to the button.
 */
#include "buttons/kxspeedbutton.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/actions.h"
#include "platform/controls/forms.h"
#include "platform/graphics/rasterimage.h"
#include "platform/windowclasses/stdpaint.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/canvastrace.h"
#include "tests/support/input.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using test::LooksTest;

// Notes every image the button paints: its index and whether it was dimmed.
class TRecordingButton : public TkxSpeedButton {
public:
    using TkxSpeedButton::TkxSpeedButton;
    // In paint order, and growing with each paint until a caller clears it. PaintedNow does so
    // before its own repaint.
    std::vector<std::pair<Integer, bool>> Painted;

protected:
    // Notes the call and then hands it on, so the button still paints for real and the tests that
    // look at pixels see true output.
    void PaintImage(const TRect& Rect, Integer Index, Boolean DrawDimmed) override {
        Painted.emplace_back(Index, DrawDimmed);
        TkxSpeedButton::PaintImage(Rect, Index, DrawDimmed);
    }
};

// The form owns the image lists, the collections and the buttons, so a test need not free what it
// adds.
class KxImageSpeedButtonTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        // Starts from the first look, so expected colours do not depend on a look applied earlier.
        test::AllLooks()[0].Apply();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 160);
        form->SetColor(clWhite);
        list = new TImageList(form.get());
        list->SetSize(16, 16);
        TBitmap image(16, 16);
        // The same blank bitmap 14 times, since the tests compare indices and not pictures.
        // Indices run from 0 to 13, just enough for a button at index 10 with four glyphs.
        for (Integer i = 0; i < 14; ++i) list->AddMasked(&image, clNone);
    }
    void TearDown() override {
        // Frees the form and what it owns before the base fixture is taken down.
        form.reset();
        LooksTest::TearDown();
    }
    // The form is both owner and parent. A test may still delete the button itself when it needs
    // the place for another one.
    TRecordingButton* Add(Integer Left, TCustomImageList* Images) {
        auto* b = new TRecordingButton(form.get());
        b->SetBounds(Left, 10, 40, 40);
        b->SetImageList(Images);
        b->SetParent(form.get());
        return b;
    }
    // The last image the button painted, after a repaint now.
    std::pair<Integer, bool> PaintedNow(TRecordingButton* B) {
        // A hidden form paints nothing, so it is shown on first need. That lets a test set up its
        // button before the window appears.
        if (!form->GetVisible()) form->Show();
        B->Painted.clear();
        B->Repaint();
        // An index of -1 means that the repaint painted no image at all.
        return B->Painted.empty() ? std::pair<Integer, bool>{-1, false} : B->Painted.back();
    }
    // Named images: Save, Save_Disabled and Open.
    TVirtualImageList* NamedList(bool WithDisabled) {
        auto* collection = new TImageCollection(form.get());
        collection->Add(u"Save", TRasterImage(16, 16, 0xFFFF0000u));
        if (WithDisabled) collection->Add(u"Save_Disabled", TRasterImage(16, 16, 0xFF808080u));
        collection->Add(u"Open", TRasterImage(16, 16, 0xFF0000FFu));
        auto* named = new TVirtualImageList(form.get());
        named->SetSize(16, 16);
        named->SetImageCollection(collection);
        // With AutoFill the list takes its images from the collection. The suffix case below also
        // relies on it to pick up an image added to the collection later.
        named->SetAutoFill(true);
        return named;
    }
    std::unique_ptr<TForm> form;
    TImageList* list = nullptr;
};

TEST_F(KxImageSpeedButtonTest, ConstructionDefaultsAndPublishing) {
    TRecordingButton* b = Add(10, list);
    b->SetBounds(10, 10, 25, 25);
    EXPECT_EQ(b->GetImageIndex(), -1);
    EXPECT_EQ(b->GetMargin(), -1);
    EXPECT_EQ(b->GetNumGlyphs(), 1);
    EXPECT_EQ(b->GetSpacing(), 4);
    EXPECT_FALSE(b->GetTransparent());
    EXPECT_FALSE(b->GetControlStyle().Contains(csDoubleClicks));
    EXPECT_EQ(b->GetDisabledTextColors()->GetHighlightColor(), clBtnHighlight);
    EXPECT_EQ(b->GetDisabledTextColors()->GetShadeColor(), clGray);
    EXPECT_TRUE(VarIsArray(b->Patch));
    // This is the upper bound of the first dimension, not a count of elements.
    EXPECT_EQ(VarArrayHighBound(b->Patch, 1), 1);
    EXPECT_NE(FindClass(u"TkxSpeedButton"), nullptr);
    // ImageList and Flat are public, not published
    PPropInfo flat = GetPropInfo(b, u"Flat");
    // Either answer passes: no property info at all, or info not marked as published.
    EXPECT_TRUE(flat == nullptr || !flat->Published);
    EXPECT_NE(GetPropInfo(b, u"DisabledTextColors"), nullptr);
    b->SetTransparent(true);
    // Without csOpaque the control no longer claims to fill its whole area, so what lies behind it
    // gets painted too.
    EXPECT_FALSE(b->GetControlStyle().Contains(csOpaque));
}

TEST_F(KxImageSpeedButtonTest, EachStatePaintsItsOwnIndex) {
    TRecordingButton* b = Add(10, list);
    // The index is that of the first glyph. Disabled, held and hot add 1, 2 and 3 to it, so four
    // glyphs reach 13, the last image in the list.
    b->SetImageIndex(10);
    form->Show();
    // Taken after Show, when the form has its place on the screen. The second point lies well
    // outside the 40 by 40 button.
    const TPoint centre = b->ClientToScreen({20, 20}), away = b->ClientToScreen({200, 100});
    // A state whose glyph is not provided falls back to the up image. With three glyphs, hot would
    // need 10 + 3, which is not there, so 10 is painted.
    struct {
        Integer NumGlyphs;
        Integer Up, Disabled, Held, Hot;
    } cases[] = {
        {4, 10, 11, 12, 13},
        {3, 10, 11, 12, 10},
        {2, 10, 11, 10, 10},
        {1, 10, 10, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.NumGlyphs << " glyphs");
        b->SetNumGlyphs(c.NumGlyphs);
        test::MouseMove(away);
        EXPECT_EQ(PaintedNow(b).first, c.Up);
        test::MouseMove(centre);
        // The hot and held checks mean nothing unless the button knows that the mouse is over it,
        // so the test stops here otherwise.
        ASSERT_TRUE(b->GetMouseInControl());
        EXPECT_EQ(PaintedNow(b).first, c.Hot);
        test::MouseDown(centre);
        // The mouse is still over the button, so held wins over hot: with four glyphs 12 is
        // painted, not 13.
        EXPECT_EQ(PaintedNow(b).first, c.Held);
        test::MouseUp(centre);
        // The press is over and the mouse gone before the button is disabled, so neither state can
        // mix into the disabled image.
        test::MouseMove(away);
        b->SetEnabled(false);
        EXPECT_EQ(PaintedNow(b).first, c.Disabled);
        b->SetEnabled(true);
    }
}

// The button holds the mouse from the press on: a release anywhere ends
// the press, and only a release over the button clicks it.
TEST_F(KxImageSpeedButtonTest, APressReleasedOutsideLeavesTheButtonUp) {
    TRecordingButton* b = Add(10, list);
    b->SetImageIndex(10);
    b->SetNumGlyphs(4);
    Integer clicks = 0;
    b->OnClick = [&](TObject*) { ++clicks; };
    form->Show();
    const TPoint centre = b->ClientToScreen({20, 20}), away = b->ClientToScreen({200, 100});
    test::MouseMove(centre);
    test::MouseDown(centre);
    // The held glyph, 10 + 2. The press has to show first, or its absence later would prove
    // nothing.
    EXPECT_EQ(PaintedNow(b).first, 12);
    test::MouseMove(away);
    test::MouseUp(away);
    EXPECT_FALSE(b->GetControlState().Contains(csLButtonDown));
    // Asks only that the held image is gone. Whether the button still counts as hot is settled by
    // the next mouse move.
    EXPECT_NE(PaintedNow(b).first, 12);
    // One pixel further gives a fresh move after the release, and with it the button is back at
    // its up image.
    test::MouseMove(TPoint{away.X + 1, away.Y + 1});
    EXPECT_EQ(PaintedNow(b).first, 10);
    EXPECT_EQ(clicks, 0);
    // A full press over the button afterwards gives exactly one click, so the abandoned press left
    // nothing behind.
    test::MouseMove(centre);
    test::MouseDown(centre);
    test::MouseUp(centre);
    EXPECT_EQ(clicks, 1);
}

// The index stays at its default of -1. Adding the disabled offset to it blindly would give -1 + 1
// = 0, a real image in the list, so the missing index must be noticed first.
TEST_F(KxImageSpeedButtonTest, NoIndexPaintsNoImageInAnyState) {
    TRecordingButton* b = Add(10, list);
    b->SetNumGlyphs(2);
    b->SetEnabled(false);
    EXPECT_EQ(PaintedNow(b).first, -1);
}

TEST_F(KxImageSpeedButtonTest, ADisabledNamedImageTakesItsDisabledVariantOrIsDimmed) {
    // The variant is used when the button is disabled, has at least two glyphs and the list knows
    // the name with the suffix. Failing one of the last two, a disabled button paints the plain
    // image dimmed.
    struct {
        bool WithDisabled;
        Integer NumGlyphs;
        bool Enabled;
        const Char* Expected;
        bool Dimmed;
    } cases[] = {
        {true, 2, false, u"Save_Disabled", false},
        {false, 2, false, u"Save", true},
        {true, 1, false, u"Save", true}, // one glyph: the list greys it
        {true, 2, true, u"Save", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.WithDisabled << " " << c.NumGlyphs << " " << c.Enabled);
        TVirtualImageList* named = NamedList(c.WithDisabled);
        TRecordingButton* b = Add(10, named);
        b->SetImageName(u"Save");
        b->SetNumGlyphs(c.NumGlyphs);
        b->SetEnabled(c.Enabled);
        const auto painted = PaintedNow(b);
        // Guards the name lookup below against the -1 that stands for no image.
        ASSERT_GE(painted.first, 0);
        EXPECT_EQ(named->GetNameByIndex(painted.first), c.Expected);
        EXPECT_EQ(painted.second, c.Dimmed);
        // The next row puts its button in the same place on the same form.
        delete b;
    }
    // The list's own suffix names the disabled image.
    TVirtualImageList* suffixed = NamedList(false);
    // This collection has no Save_Disabled, so the image can be found only through the suffix set
    // on the list.
    suffixed->GetImageCollection()->Add(u"Save-off", TRasterImage(16, 16, 0xFF808080u));
    suffixed->SetDisabledSuffix(u"-off");
    TRecordingButton* off = Add(10, suffixed);
    off->SetImageName(u"Save");
    off->SetNumGlyphs(2);
    off->SetEnabled(false);
    EXPECT_EQ(suffixed->GetNameByIndex(PaintedNow(off).first), u"Save-off");
    delete off;
    // A name the list does not know draws nothing.
    TRecordingButton* b = Add(10, NamedList(true));
    b->SetImageName(u"Print");
    EXPECT_EQ(PaintedNow(b).first, -1);
}

TEST_F(KxImageSpeedButtonTest, TheCaptionShowsOnlyWithShowText) {
    TRecordingButton* b = Add(10, list);
    b->SetBounds(10, 10, 60, 50);
    b->SetImageIndex(0);
    b->SetCaption(u"Save");
    form->Show();
    {
        // The inner block ends this trace before the second one starts, so the two repaints are
        // not mixed.
        test::TTraceScope trace;
        b->Repaint();
        EXPECT_EQ(test::FindTracedText(trace.Trace(), u"Save"), nullptr);
    }
    b->SetShowText(true);
    test::TTraceScope trace;
    b->Repaint();
    const TCanvasTraceEntry* text = test::FindTracedText(trace.Trace(), u"Save");
    ASSERT_NE(text, nullptr);
    // the caption sits below the middle (the image moves up to make room)
    EXPECT_GT((text->Rect.Top + text->Rect.Bottom) / 2, 25);
}

TEST_F(KxImageSpeedButtonTest, ADisabledCaptionIsEmbossedInItsTwoColours) {
    TRecordingButton* b = Add(10, list);
    b->SetBounds(10, 10, 60, 50);
    b->SetCaption(u"Off");
    b->SetShowText(true);
    // Both colours differ from the defaults, so the test fails if the button ignores its own
    // settings.
    b->GetDisabledTextColors()->SetHighlightColor(clYellow);
    b->GetDisabledTextColors()->SetShadeColor(clMaroon);
    b->SetEnabled(false);
    form->Show();
    test::TTraceScope trace;
    b->Repaint();
    std::vector<const TCanvasTraceEntry*> texts;
    for (const TCanvasTraceEntry* e : test::TraceEntries(trace.Trace(), ctText))
        if (e->Text == u"Off") texts.push_back(e);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->Color, ColorToRGB(clYellow));
    EXPECT_EQ(texts[1]->Color, ColorToRGB(clMaroon));
    // The highlight is drawn first and one pixel to the right. The shade then covers most of it,
    // leaving a bright rim.
    EXPECT_EQ(texts[0]->Rect.Left, texts[1]->Rect.Left + 1);
}

TEST_F(KxImageSpeedButtonTest, AFlatButtonShowsAnEdgeOnlyWithTheMouseOverIt) {
    TRecordingButton* b = Add(10, list);
    b->SetFlat(true);
    form->Show();
    // Counts shadow-coloured pixels within the button. It has neither image nor caption here, so
    // the edge is what gets counted.
    auto edges = [&] {
        // Erasing removes an edge left by the previous state. The call only marks the window for
        // painting, so Pump must run before the surface is read.
        RedrawWindow(form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        Pump();
        TSurface* s = GetWindowSurface(form->GetHandle());
        const TPoint p = test::SurfacePoint(b, {0, 0});
        return test::CountPixels(*s, Bounds(p.X, p.Y, 40, 40), ColorToRGB(LookColor(clBtnShadow)));
    };
    EXPECT_EQ(edges(), 0);
    test::MouseMove(b->ClientToScreen({20, 20}));
    EXPECT_GT(edges(), 0);
    test::MouseMove(b->ClientToScreen({200, 100}));
    EXPECT_EQ(edges(), 0);
}

TEST_F(KxImageSpeedButtonTest, AnActionOfTheSameListChoosesTheImage) {
    auto* actions = new TActionList(form.get());
    actions->SetImages(list);
    auto* action = new TAction(form.get());
    action->SetActionList(actions);
    action->SetImageIndex(5);
    TRecordingButton* b = Add(10, list);
    b->SetAction(action);
    EXPECT_EQ(b->GetImageIndex(), 5);
    // an action whose list is another leaves the index alone
    TImageList* other = new TImageList(form.get());
    // The index is followed only while the action list and the button use the same image list.
    // From here on they differ, so the 7 below does not arrive.
    actions->SetImages(other);
    action->SetImageIndex(7);
    EXPECT_EQ(b->GetImageIndex(), 5);
}

TEST_F(KxImageSpeedButtonTest, ImageSpeedButtonsInEveryLook) {
    form->SetColor(clBtnFace);
    TVirtualImageList* named = NamedList(true);
    const struct {
        const Char* Caption;
        bool Flat, Enabled, ShowText;
    } row[] = {
        {u"Save", false, true, true}, {u"Off", false, false, true}, {u"Flat", true, true, true},
        {u"", false, true, false},    {u"FlatOff", true, false, true},
    };
    Integer left = 8;
    TRecordingButton* hot = nullptr;
    for (const auto& r : row) {
        TRecordingButton* b = Add(left, named);
        // Just one row is both flat and enabled, so hot is set once and is not null when used
        // below.
        if (r.Flat && r.Enabled) hot = b;
        b->SetBounds(left, 10, 52, 52);
        b->SetImageName(u"Save");
        b->SetNumGlyphs(2);
        b->SetCaption(r.Caption);
        b->SetFlat(r.Flat);
        b->SetShowText(r.ShowText);
        b->SetEnabled(r.Enabled);
        // Buttons 52 wide at steps of 56 start at 8 and end at 284, within the form's width of
        // 300.
        left += 56;
    }
    form->Show();
    // The mouse over the flat one, so its hot face shows.
    test::MouseMove(hot->ClientToScreen({26, 26}));
    const auto colours = SnapshotInEveryLook(form.get(), "kxspeedbutton");
    // No reference picture is compared here. The floor only catches a look in which the row came
    // out nearly blank.
    for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_GT(colours[i], 6u) << i;
}

} // namespace
} // namespace velmora
