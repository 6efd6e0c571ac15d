/*
 * Drives push buttons, bitmap buttons and speed buttons with queued mouse and key input on live
 * forms, then checks their events, states, window styles and pixels. Controls are created through
 * one helper that makes the parent their owner as well, so tests hold bare pointers and delete
 * only the form. Input that a test queues has no effect until messages are handled, so a Pump or a
 * modal loop comes between queuing and checking. The glyph tests need no form: they lay out and
 * draw on bitmaps in memory. The speed button tests add a shared form with one group of three
 * buttons.
 */
#include "platform/controls/buttons.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/graphics/resources.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/streams.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

// A control that takes the focus and is not a button.
class TField : public TWinControl {
    VELMORA_CLASS(TField, TWinControl)
public:
    explicit TField(TComponent* AOwner) : TWinControl(AOwner) { SetTabStop(true); }
};

class ButtonsTest : public LooksTest {
protected:
    // The parent also serves as owner, so the returned pointer must not be deleted and is valid
    // only while the parent lives.
    template <class T>
    T* Add(TWinControl* Parent, TRect Where, const String& Caption = String()) {
        auto* c = new T(Parent);
        c->SetBoundsRect(Where);
        // With no caption given, the control keeps whatever caption its constructor left.
        if (!Caption.empty()) c->SetCaption(Caption);
        // The parent is set last, so bounds and caption are already in place when the control
        // joins it.
        c->SetParent(Parent);
        return c;
    }
    // Queues a press and its release without handling them. Whatever loop reads messages next
    // delivers them, which lets a test queue a key from inside a running modal dialog.
    void QueueKey(Word Key) {
        QueueKeyInput(Key, true);
        QueueKeyInput(Key, false);
    }
};

TEST_F(ButtonsTest, AClickRunsOnClickAndSetsTheFormsModalResult) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* button = Add<TButton>(form.get(), Bounds(10, 10, 75, 25), u"&Go");
    button->SetModalResult(mrRetry);
    Integer clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    Pump();
    Click(button);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->Focused()) << "a press focuses the button";
    EXPECT_EQ(form->GetModalResult(), mrRetry);

    // Released outside: no click.
    const TPoint inside = button->ClientToScreen({10, 10});
    // The button is 75 by 25, so client point (200, 100) lies outside it on both axes.
    const TPoint outside = button->ClientToScreen({200, 100});
    // The press lands inside and only the release falls outside, so this shows that a press alone
    // does not count. The total stays at 1.
    QueueMouseInput(WM_LBUTTONDOWN, inside);
    QueueMouseInput(WM_MOUSEMOVE, outside);
    QueueMouseInput(WM_LBUTTONUP, outside);
    Pump();
    EXPECT_EQ(clicks, 1);

    // Space on the focused button, and its accelerator, click it too.
    PressKey(VK_SPACE);
    EXPECT_EQ(clicks, 2);
    // The letter comes from the ampersand in the caption "&Go".
    PressKey('G', {ssAlt});
    EXPECT_EQ(clicks, 3);
}

// Each row builds its own dialog and sends it one key. In the third row Enter yields mrCancel
// although OK is the default button, because the focused button comes first.
TEST_F(ButtonsTest, EnterAndEscapeAnswerAModalForm) {
    struct Case {
        Word Key;
        bool FocusOnCancel;
        TModalResult Expected;
    };
    const Case cases[] = {
        {VK_RETURN, false, mrOk},      // the default button
        {VK_ESCAPE, false, mrCancel},  // the cancel button
        {VK_RETURN, true, mrCancel},   // the focused button takes Enter
    };
    for (const Case& c : cases) {
        std::unique_ptr<TForm> dialog(new TForm(nullptr));
        dialog->SetPosition(poDesigned);
        dialog->SetBounds(200, 150, 300, 160);
        auto* field = Add<TField>(dialog.get(), Bounds(10, 10, 120, 22));
        auto* ok = Add<TButton>(dialog.get(), Bounds(10, 100, 75, 25), u"OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        auto* cancel = Add<TButton>(dialog.get(), Bounds(100, 100, 75, 25), u"Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        // The cast gives both branches one type. TButton* and TField* are unrelated pointers, and
        // the conditional would not compile without it.
        dialog->SetActiveControl(c.FocusOnCancel ? static_cast<TWinControl*>(cancel) : field);
        bool okActive = false;
        // ShowModal blocks until the dialog has its answer, so the key must be queued from a
        // callback that runs while the dialog is up. The active state is read here too, before the
        // key ends the dialog.
        Responder.OnModalForm([&](TCustomForm*) {
            okActive = ok->GetActive();
            QueueKey(c.Key);
        });
        EXPECT_EQ(dialog->ShowModal(), c.Expected) << c.Key;
        // The first two rows expect true, as the focus is on the field. The third expects false.
        EXPECT_EQ(okActive, !c.FocusOnCancel) << "Enter clicks the default button unless a button has the focus";
    }
}

TEST_F(ButtonsTest, DefaultButtonLooksDefaultWhileTheFocusIsElsewhere) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* field = Add<TField>(form.get(), Bounds(10, 10, 120, 22));
    auto* ok = Add<TButton>(form.get(), Bounds(10, 100, 75, 25), u"OK");
    auto* other = Add<TButton>(form.get(), Bounds(100, 100, 75, 25), u"Other");
    ok->SetDefault(true);
    field->SetFocus();
    Pump();
    // The style value also carries general window flags. The mask leaves only the button type, so
    // it can be compared for equality.
    auto kind = [](TButton* b) { return DWORD(GetWindowLong(b->GetHandle(), GWL_STYLE)) & BS_TYPEMASK; };
    EXPECT_EQ(kind(ok), BS_DEFPUSHBUTTON);
    other->SetFocus();
    Pump();
    // SetDefault is not called again: moving the focus to another button is enough to take the
    // default look from OK and give it to that button.
    EXPECT_EQ(kind(ok), BS_PUSHBUTTON);
    EXPECT_EQ(kind(other), BS_DEFPUSHBUTTON);
    EXPECT_TRUE(other->GetActive());
    EXPECT_FALSE(ok->GetActive());
}

TEST_F(ButtonsTest, BitBtnKindsAndWhenTheyTurnCustom) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* b = Add<TBitBtn>(form.get(), Bounds(10, 10, 90, 30));
    b->SetKind(bkOK);
    EXPECT_EQ(b->GetKind(), bkOK);
    EXPECT_TRUE(b->GetDefault());
    EXPECT_FALSE(b->GetCancel());
    EXPECT_EQ(b->GetModalResult(), mrOk);
    EXPECT_EQ(b->GetCaption(), u"OK");
    EXPECT_EQ(b->GetNumGlyphs(), 2);
    // Two images in a strip 36 pixels wide make each image 18 wide.
    EXPECT_EQ(b->GetGlyph()->GetWidth(), 36);
    EXPECT_FALSE(b->GlyphStored()) << "the kind brings its glyph back";

    // One changed property is enough to end the kind, and from then on the glyph counts as the
    // button's own and has to be stored.
    b->SetModalResult(mrNone);
    EXPECT_EQ(b->GetKind(), bkCustom) << "a changed modal result ends the kind";
    EXPECT_TRUE(b->GlyphStored());

    struct Case {
        TBitBtnKind Kind;
        const Char* Caption;
        TModalResult Result;
        bool Default, Cancel;
    };
    const Case cases[] = {
        {bkCancel, u"Cancel", mrCancel, false, true}, {bkYes, u"&Yes", mrYes, true, false},
        {bkNo, u"&No", mrNo, false, true},            {bkAll, u"&All", mrAll, false, false},
        {bkIgnore, u"&Ignore", mrIgnore, false, false},
    };
    // One button goes through all the rows, so each SetKind must also undo the one before. From
    // bkCancel to bkYes, Default turns on and Cancel turns off; bkAll then has to clear both.
    for (const Case& c : cases) {
        b->SetKind(c.Kind);
        EXPECT_EQ(b->GetCaption(), String(c.Caption));
        EXPECT_EQ(b->GetModalResult(), c.Result);
        EXPECT_EQ(b->GetDefault(), c.Default);
        EXPECT_EQ(b->GetCancel(), c.Cancel);
    }
    TBitmap own(16, 16);
    b->SetGlyph(&own);
    EXPECT_EQ(b->GetKind(), bkCustom) << "an own glyph ends the kind";

    // bkClose closes its form.
    auto* close = Add<TBitBtn>(form.get(), Bounds(10, 50, 90, 30));
    close->SetKind(bkClose);
    Pump();
    Click(close);
    // Closing hides the form but does not delete it: it is still read here, and the unique_ptr
    // frees it afterwards.
    EXPECT_FALSE(form->GetVisible());
}

TEST_F(ButtonsTest, BitBtnDrawsItselfWhenItsParentAsks) {
    std::unique_ptr<TForm> form(ShowForm());
    auto* b = Add<TBitBtn>(form.get(), Bounds(10, 10, 90, 30));
    b->SetKind(bkCancel);
    // Tracing has to begin before Pump, because the painting to be recorded happens while the
    // messages are handled.
    test::TTraceScope trace;
    Pump();
    EXPECT_NE(test::FindTracedText(trace.Trace(), u"Cancel"), nullptr);
    // With BS_OWNERDRAW, Windows asks the parent window to have the button drawn, which is how the
    // caption reaches the trace.
    EXPECT_EQ(DWORD(GetWindowLong(b->GetHandle(), GWL_STYLE)) & BS_TYPEMASK, BS_OWNERDRAW);
}

// The count follows from width divided by height when that is a whole number from 1 to 4: 64 / 16
// = 4 and 32 / 16 = 2. For 80 / 16 = 5 the strip is taken as one image.
TEST_F(ButtonsTest, GlyphStripsSetTheirImageCount) {
    struct Case {
        Integer Width, Height;
        TNumGlyphs Expected;
    };
    const Case cases[] = {{64, 16, 4}, {32, 16, 2}, {50, 16, 2}, {80, 16, 1}}; // 50 wide: unchanged
    // The glyph lives across all rows, so their order matters: 50 is no multiple of 16, and the 2
    // expected there is left over from the row before. Starting at 3 makes the first row a real
    // change.
    TButtonGlyph glyph;
    glyph.SetNumGlyphs(3);
    for (const Case& c : cases) {
        TBitmap strip(c.Width, c.Height);
        glyph.SetGlyph(&strip);
        EXPECT_EQ(glyph.GetNumGlyphs(), c.Expected) << c.Width << " x " << c.Height;
    }
    // Values outside 1 to 4 are clamped to the nearer end: 9 becomes 4 and 0 becomes 1.
    glyph.SetNumGlyphs(9);
    EXPECT_EQ(glyph.GetNumGlyphs(), 4);
    glyph.SetNumGlyphs(0);
    EXPECT_EQ(glyph.GetNumGlyphs(), 1);
}

TEST_F(ButtonsTest, EachStateDrawsItsImageOfTheStrip) {
    // four images side by side: up red, disabled green, down blue, exclusive
    // yellow; the white bottom row is the transparent colour
    const TColor colours[] = {clRed, clLime, clBlue, clYellow};
    // Builds a strip of square images. Image i fills columns 16 * i to 16 * i + 15 and rows 0 to
    // 12, so rows 13 to 15 stay white in each image.
    auto strip = [&](Integer images) {
        auto bmp = std::make_unique<TBitmap>(16 * images, 16);
        bmp->GetCanvas()->GetBrush()->SetColor(clWhite);
        bmp->GetCanvas()->FillRect(Rect(0, 0, 16 * images, 16));
        for (Integer i = 0; i < images; ++i) {
            bmp->GetCanvas()->GetBrush()->SetColor(colours[i]);
            bmp->GetCanvas()->FillRect(Rect(16 * i, 0, 16 * i + 16, 13));
        }
        return bmp;
    };
    struct Case {
        Integer Images;
        TButtonState State;
        TColor Shown; // clNone: none of the images as they are
    };
    // Rows with fewer than four images check the fallback. A missing down or exclusive image is
    // replaced by the first, red one, while a missing disabled image is made from the first and so
    // matches none of the plain colours.
    const Case cases[] = {
        {4, bsUp, clRed},     {4, bsDisabled, clLime}, {4, bsDown, clBlue}, {4, bsExclusive, clYellow},
        {3, bsExclusive, clRed}, {2, bsDown, clRed},   {2, bsDisabled, clLime}, {1, bsDown, clRed},
        {1, bsDisabled, clNone},
    };
    for (const Case& c : cases) {
        TButtonGlyph glyph;
        auto bmp = strip(c.Images);
        glyph.SetGlyph(bmp.get());
        // The count is worked out from the strip's size, for example 48 / 16 = 3. If it were
        // wrong, the pixel checks below would mean nothing, so the test stops here.
        ASSERT_EQ(glyph.GetNumGlyphs(), c.Images);
        TBitmap face(40, 30);
        face.GetCanvas()->GetBrush()->SetColor(clGray);
        face.GetCanvas()->FillRect(Rect(0, 0, 40, 30));
        // With an empty caption the 16 by 16 image is centred in the 40 by 30 face, its corner at
        // ((40 - 16 + 1) / 2, (30 - 16 + 1) / 2) = (12, 7). The probe at (20, 12) hits row 5 of
        // the image, which is coloured.
        glyph.Draw(face.GetCanvas(), Rect(0, 0, 40, 30), {0, 0}, u"", blGlyphLeft, -1, 4, c.State, true, 0);
        // the glyph sits centred: its middle at (20, 13)
        const COLORREF at = test::PixelAt(*face.GetSurface(), 20, 12);
        if (c.Shown == clNone) {
            for (TColor colour : colours) EXPECT_NE(at, ColorToRGB(colour)) << c.Images << " " << c.State;
        } else {
            EXPECT_EQ(at, ColorToRGB(c.Shown)) << c.Images << " " << c.State;
        }
        // Row 7 + 14 = 21 of the face is row 14 of the image, which is white in the strip, so the
        // gray behind it must show through.
        EXPECT_EQ(test::PixelAt(*face.GetSurface(), 20, 7 + 14), ColorToRGB(clGray)) << "the transparent row";
    }
}

TEST_F(ButtonsTest, GlyphAndCaptionLayout) {
    TButtonGlyph glyph;
    TBitmap strip(16, 16);
    glyph.SetGlyph(&strip);
    TBitmap surface(200, 50);
    TCanvas* canvas = surface.GetCanvas();
    // The caption is measured on the same canvas that the layout uses, so the expected values hold
    // for whatever font is installed.
    const Integer tw = canvas->TextWidth(u"Caption"), th = canvas->TextHeight(u"Caption");
    const TRect client{0, 0, 100, 30};
    TPoint at;
    TRect text;
    // Centred: equal room left of the glyph and right of the caption.
    glyph.CalcButtonLayout(canvas, client, {0, 0}, u"Caption", blGlyphLeft, -1, 4, at, text, 0);
    // For a caption 40 pixels wide this gives (100 - 16 - 4 - 40 + 1) / 2 = 20, and the text
    // starts at 20 + 16 + 4 = 40. The added 1 rounds an odd remainder up.
    EXPECT_EQ(at.X, (100 - 16 - 4 - tw + 1) / 2);
    EXPECT_EQ(at.Y, (30 - 16 + 1) / 2);
    EXPECT_EQ(text.Left, at.X + 16 + 4);
    EXPECT_EQ(text.Top, (30 - th + 1) / 2);
    // A margin, the glyph on the right, an offset.
    glyph.CalcButtonLayout(canvas, client, {1, 1}, u"Caption", blGlyphRight, 5, 2, at, text, 0);
    // The margin counts from the right edge: 100 - 5 - 16 = 79, and the offset makes it 80. The
    // text then ends at 80 - 2 = 78, so it moves with the same offset.
    EXPECT_EQ(at.X, 100 - 5 - 16 + 1);
    EXPECT_EQ(text.Right, at.X - 2);
    // Equal gaps with a spacing of -1.
    glyph.CalcButtonLayout(canvas, client, {0, 0}, u"Caption", blGlyphTop, -1, -1, at, text, 0);
    // The free height is split into three gaps: above the glyph, between glyph and text, and below
    // the text. For a caption 11 pixels high, (30 - 16 - 11) / 3 = 1, so the glyph starts at 1 and
    // the text at 18.
    const Integer gap = (30 - 16 - th) / 3;
    EXPECT_EQ(at.Y, gap);
    EXPECT_EQ(text.Top, gap + 16 + gap);
    // No caption: no spacing.
    glyph.CalcButtonLayout(canvas, client, {0, 0}, u"", blGlyphLeft, -1, 4, at, text, 0);
    // This gives 42. If the spacing of 4 were still counted, the glyph would sit at 40.
    EXPECT_EQ(at.X, (100 - 16 + 1) / 2);
}

// Adds a shown form with three speed buttons in group 1, at x = 10, 40 and 70. Form owns the
// buttons, so Group holds plain pointers that are valid as long as Form is.
class SpeedButtonsTest : public ButtonsTest {
protected:
    void SetUp() override {
        ButtonsTest::SetUp();
        Form.reset(ShowForm());
        for (Integer i = 0; i < 3; ++i) {
            Group[i] = Add<TSpeedButton>(Form.get(), Bounds(10 + 30 * i, 10, 25, 25));
            Group[i]->SetGroupIndex(1);
        }
        Pump();
    }
    void ClickAt(TSpeedButton* b) {
        Clock::Advance(1000); // single clicks, not double ones
        Click(b);
    }
    std::unique_ptr<TForm> Form;
    TSpeedButton* Group[3] = {};
};

TEST_F(SpeedButtonsTest, ADownButtonShowsTheCheckeredFace) {
    Group[1]->SetDown(true);
    Form->Repaint();
    Pump();
    auto at = [this](TSpeedButton* b, Integer x, Integer y) { return test::PixelOf(Form.get(), b, TPoint{x, y}); };
    // neighbouring pixels of the down face alternate between face and highlight
    const COLORREF face = ColorToRGB(clBtnFace), light = ColorToRGB(clBtnHighlight);
    // Looks at one pixel, its right neighbour and its lower neighbour. Either phase of the pattern
    // is accepted, but the two neighbours must match, which tells a checkerboard from stripes.
    const COLORREF a = at(Group[1], 8, 8), b = at(Group[1], 9, 8), c = at(Group[1], 8, 9);
    EXPECT_TRUE((a == face && b == light) || (a == light && b == face));
    EXPECT_EQ(b, c);
    // an up button's face is plain
    EXPECT_EQ(at(Group[0], 8, 8), at(Group[0], 9, 8));
}

TEST_F(SpeedButtonsTest, AGroupKeepsOneButtonDown) {
    ClickAt(Group[0]);
    EXPECT_TRUE(Group[0]->GetDown());
    ClickAt(Group[1]);
    EXPECT_FALSE(Group[0]->GetDown()) << "pressing another releases the first";
    EXPECT_TRUE(Group[1]->GetDown());
    // The handler is attached only now, so the count covers the one click below: OnClick runs even
    // when the down state does not change.
    Integer clicks = 0;
    Group[1]->OnClick = [&](TObject*) { ++clicks; };
    ClickAt(Group[1]);
    EXPECT_TRUE(Group[1]->GetDown()) << "without AllowAllUp a down button stays down";
    EXPECT_EQ(clicks, 1);

    // AllowAllUp set on one button goes to the whole group.
    Group[2]->SetAllowAllUp(true);
    EXPECT_TRUE(Group[0]->GetAllowAllUp());
    // The same click on a button that is already down now raises it, leaving the whole group up.
    ClickAt(Group[1]);
    EXPECT_FALSE(Group[1]->GetDown());
    for (TSpeedButton* b : Group) EXPECT_FALSE(b->GetDown());

    // Down by program releases the others as well.
    Group[2]->SetDown(true);
    Group[0]->SetDown(true);
    EXPECT_FALSE(Group[2]->GetDown());
    EXPECT_EQ(Group[2]->GetState(), bsUp);
    // A latched button reports bsExclusive. The bsDown state belongs to a button that the mouse is
    // holding.
    EXPECT_EQ(Group[0]->GetState(), bsExclusive);
}

TEST_F(SpeedButtonsTest, ButtonsWithoutAGroupNeverLatch) {
    auto* plain = Add<TSpeedButton>(Form.get(), Bounds(10, 50, 25, 25));
    // This button was given no group index, so the request to stay down has no effect.
    plain->SetDown(true);
    EXPECT_FALSE(plain->GetDown());
    Integer clicks = 0;
    plain->OnClick = [&](TObject*) { ++clicks; };
    // Pressed, dragged out (up), back in (down), released inside: one click.
    const TPoint in = plain->ClientToScreen({5, 5}), out = plain->ClientToScreen({100, 100});
    QueueMouseInput(WM_MOUSEMOVE, in);
    QueueMouseInput(WM_LBUTTONDOWN, in);
    // Each stage is pumped separately, because the state in between can be seen only before the
    // next move is handled.
    Pump();
    EXPECT_EQ(plain->GetState(), bsDown);
    QueueMouseInput(WM_MOUSEMOVE, out);
    Pump();
    EXPECT_EQ(plain->GetState(), bsUp);
    QueueMouseInput(WM_MOUSEMOVE, in);
    QueueMouseInput(WM_LBUTTONUP, in);
    Pump();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(plain->GetState(), bsUp);
    EXPECT_FALSE(plain->GetDown());
}

// Pressing a button in group 1 must not release one in group 2, even though both have the same
// parent.
TEST_F(SpeedButtonsTest, AButtonOfAnotherGroupIsLeftAlone) {
    auto* other = Add<TSpeedButton>(Form.get(), Bounds(10, 50, 25, 25));
    other->SetGroupIndex(2);
    other->SetDown(true);
    Group[0]->SetDown(true);
    EXPECT_TRUE(other->GetDown());
}

TEST_F(ButtonsTest, ButtonsPaintInEveryLook) {
    std::unique_ptr<TForm> form(ShowForm(Bounds(50, 50, 420, 200)));
    Add<TButton>(form.get(), Bounds(10, 10, 90, 25), u"&Button");
    auto* def = Add<TButton>(form.get(), Bounds(110, 10, 90, 25), u"Default");
    def->SetDefault(true);
    auto* off = Add<TButton>(form.get(), Bounds(210, 10, 90, 25), u"Disabled");
    off->SetEnabled(false);
    Add<TBitBtn>(form.get(), Bounds(10, 50, 90, 30))->SetKind(bkOK);
    Add<TBitBtn>(form.get(), Bounds(110, 50, 90, 30))->SetKind(bkCancel);
    auto* help = Add<TBitBtn>(form.get(), Bounds(210, 50, 90, 40));
    help->SetKind(bkHelp);
    help->SetLayout(blGlyphTop);
    auto* disabledBit = Add<TBitBtn>(form.get(), Bounds(310, 50, 90, 30));
    disabledBit->SetKind(bkYes);
    disabledBit->SetEnabled(false);
    TSpeedButton* speeds[4];
    for (Integer i = 0; i < 4; ++i) {
        // The captions run from Sp0 to Sp3.
        speeds[i] = Add<TSpeedButton>(form.get(), Bounds(10 + 60 * i, 110, 55, 25), u"Sp" + String(1, Char(u'0' + i)));
        // A group is needed for SetDown below to latch.
        speeds[i]->SetGroupIndex(1);
    }
    speeds[1]->SetDown(true);
    speeds[2]->SetFlat(true);
    speeds[3]->SetEnabled(false);
    auto glyph = LoadBitmapResource(u"BBRETRY");
    speeds[0]->SetGlyph(glyph.get());
    // One value comes back for each look. Requiring more than four colours catches a form that was
    // left blank or nearly so; it does not check what the buttons look like.
    for (std::size_t colours : SnapshotInEveryLook(form.get(), "buttons")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora
