/*
 * Checks a tool bar and its buttons: the rows they are laid out in, their clicks, groups and
 * menus, the images and captions they show, and loading them from a form text. The main fixture
 * shows a form with one empty bar, which tests fill through Add before they read bounds, events or
 * pixels. A second fixture starts without any window, where the bar has to hold its buttons until
 * it can place them. The expected positions build on a default button of 23 by 22 with 2 pixels
 * above the first row.
 */
#include "platform/controls/toolbar.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/menus.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/windows/input.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/formtext.h"
#include "tests/support/menuscript.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

// Form owns Bar and the buttons made by Add, so the tests delete a button only to see how the bar
// takes it.
class ToolBarTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 400, 200)));
        Bar = new TToolBar(Form.get());
        Bar->SetParent(Form.get());
        Pump();
    }
    TToolButton* Add(TToolButtonStyle Style = tbsButton, const String& Caption = String()) {
        auto* b = new TToolButton(Form.get());
        b->SetStyle(Style);
        if (!Caption.empty()) b->SetCaption(Caption);
        // The parent is set last, so the bar meets a button that already has its style and
        // caption.
        b->SetParent(Bar);
        return b;
    }
    // Image 0 is all blue and image 1 all green. The mask colour occurs in neither, so no pixel is
    // transparent. The caller owns the list and a bar only refers to it.
    std::unique_ptr<TImageList> Images() {
        auto images = std::make_unique<TImageList>(nullptr);
        for (TColor c : {clBlue, clGreen}) {
            TBitmap glyph(16, 16);
            glyph.GetCanvas()->GetBrush()->SetColor(c);
            glyph.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
            images->AddMasked(&glyph, clFuchsia);
        }
        return images;
    }
    std::unique_ptr<TForm> Form;
    TToolBar* Bar = nullptr;
};

TEST_F(ToolBarTest, ButtonsGoInARowAndWrapOntoMoreRows) {
    EXPECT_EQ(Bar->GetAlign(), alTop);
    TToolButton* a = Add();
    TToolButton* sep = Add(tbsSeparator);
    TToolButton* b = Add();
    TToolButton* drop = Add(tbsDropDown);
    ASSERT_EQ(Bar->GetButtonCount(), 4);
    EXPECT_EQ(Bar->GetButtons(2), b);
    EXPECT_EQ(drop->GetIndex(), 3);
    EXPECT_THROW(Bar->GetButtons(4), EListError);
    // No pump is needed before reading: the bar arranges its buttons as they come. The third
    // starts at 23 + 8 = 31, after the first button and the separator.
    EXPECT_EQ(a->GetBoundsRect(), Bounds(0, 2, 23, 22));
    EXPECT_EQ(sep->GetBoundsRect(), Bounds(23, 2, 8, 22)) << "a separator keeps its own width";
    EXPECT_EQ(b->GetBoundsRect(), Bounds(31, 2, 23, 22));
    EXPECT_GT(drop->GetWidth(), 23) << "room for the arrow";
    EXPECT_EQ(Bar->GetRowCount(), 1);

    // A button asking to wrap ends its row.
    a->SetWrap(true);
    // The second row starts one button height below the first, at 2 + 22.
    EXPECT_EQ(sep->GetTop(), 24);
    EXPECT_EQ(sep->GetLeft(), 0);
    EXPECT_EQ(Bar->GetRowCount(), 2);
    a->SetWrap(false);

    // A bar too narrow for its buttons wraps them; a separator at the start
    // of a row takes no room.
    Bar->SetAlign(alNone);
    // The first button and the separator end at 31, and 31 + 23 = 54 is more than 50, so the next
    // button starts a row. The drop-down button finds no room beside it and goes to a third one,
    // at 2 + 2 * 22 = 46.
    Bar->SetWidth(50);
    EXPECT_EQ(b->GetBoundsRect(), Bounds(0, 24, 23, 22)) << "the separator went to the first row's end";
    EXPECT_EQ(drop->GetTop(), 46);
    EXPECT_EQ(Bar->GetRowCount(), 3);
    // The width has not changed, so the buttons now run past the bar's edge instead of wrapping.
    Bar->SetWrapable(false);
    EXPECT_EQ(Bar->GetRowCount(), 1);
    EXPECT_EQ(drop->GetTop(), 2);
    // A bar that sizes itself takes its rows' height.
    Bar->SetWrapable(true);
    Bar->SetAutoSize(true);
    // Three rows of 22 with 2 pixels above and 2 below make 70.
    EXPECT_EQ(Bar->GetHeight(), 2 + 3 * 22 + 2);
    Bar->SetAutoSize(false);

    // Hidden buttons leave no gap; the sizes and the indent apply to all.
    Bar->SetWrapable(true);
    Bar->SetWidth(300);
    sep->SetVisible(false);
    EXPECT_EQ(b->GetLeft(), 23);
    Bar->SetButtonWidth(30);
    Bar->SetIndent(5);
    // The indent of 5 and the first button's new width of 30 put this one at 35.
    EXPECT_EQ(b->GetBoundsRect(), Bounds(35, 2, 30, 22));
    EXPECT_THROW(Bar->SetButtonWidth(0), EInvalidOperation);
    EXPECT_THROW(Bar->SetButtonHeight(-1), EInvalidOperation);
    // A freed button leaves the bar.
    delete a;
    // The hidden separator still counts as a button, though it takes no room.
    EXPECT_EQ(Bar->GetButtonCount(), 3);
    EXPECT_EQ(b->GetLeft(), 5);
}

TEST_F(ToolBarTest, ClicksCheckAndGroupButtons) {
    TToolButton* plain = Add();
    TToolButton* bold = Add(tbsCheck);
    Add(tbsSeparator);
    TToolButton* left = Add(tbsCheck);
    TToolButton* centre = Add(tbsCheck);
    TToolButton* right = Add(tbsCheck);
    // The buttons form a group by standing next to each other with Grouped set; bold lies beyond
    // the separator and is not grouped.
    for (TToolButton* b : {left, centre, right}) b->SetGrouped(true);
    std::vector<TToolButton*> clicked;
    for (Integer i = 0; i < Bar->GetButtonCount(); ++i) {
        TToolButton* b = Bar->GetButtons(i);
        // The button is captured by value, as the variable ends with each turn of the loop, while
        // all handlers share one list.
        b->OnClick = [&clicked, b](TObject*) { clicked.push_back(b); };
    }
    Pump();

    Click(plain);
    EXPECT_FALSE(plain->GetDown());
    Click(bold);
    EXPECT_TRUE(bold->GetDown());
    Click(bold);
    EXPECT_FALSE(bold->GetDown()) << "an ungrouped check button goes up again";

    struct TCase {
        TToolButton* Clicked;
        bool Left, Centre, Right;
    };
    // The clicks build on each other: a row expects the state that the rows before it left behind.
    const TCase cases[] = {
        {left, true, false, false},
        {centre, false, true, false}, // the group's other button goes up
        {centre, false, true, false}, // the down button stays down
        {right, false, false, true},
    };
    for (const TCase& c : cases) {
        Click(c.Clicked);
        EXPECT_EQ(left->GetDown(), c.Left);
        EXPECT_EQ(centre->GetDown(), c.Centre);
        EXPECT_EQ(right->GetDown(), c.Right);
    }
    EXPECT_FALSE(bold->GetDown()) << "the separator ends the group";
    // A button outside the group goes down without releasing the one that is down inside it.
    bold->SetDown(true);
    EXPECT_TRUE(right->GetDown());

    // With AllowAllUp the down button goes up on a click.
    right->SetAllowAllUp(true);
    Click(right);
    EXPECT_FALSE(right->GetDown());
    // Down from code releases the group too.
    left->SetDown(true);
    centre->SetDown(true);
    EXPECT_FALSE(left->GetDown());
    // Each click is reported, also the one on a button that stays down. The changes made by
    // SetDown are not in the list.
    EXPECT_EQ(clicked, (std::vector<TToolButton*>{plain, bold, bold, left, centre, centre, right, right}));

    // Released outside the button: no click; a disabled button takes none.
    const TPoint inside = plain->ClientToScreen({5, 5});
    QueueMouseInput(WM_LBUTTONDOWN, inside);
    // y = 60 is below a button 22 high, so the mouse is outside when it is released.
    QueueMouseInput(WM_MOUSEMOVE, plain->ClientToScreen({5, 60}));
    QueueMouseInput(WM_LBUTTONUP, plain->ClientToScreen({5, 60}));
    Pump();
    plain->SetEnabled(false);
    Click(plain);
    // Still the eight clicks listed above: neither the release outside nor the disabled button
    // added one.
    EXPECT_EQ(clicked.size(), 8u);
}

// The button has two parts. The arrow opens the menu without firing OnClick, and the rest fires
// OnClick without opening the menu.
TEST_F(ToolBarTest, TheArrowOfADropDownButtonOpensItsMenu) {
    TToolButton* drop = Add(tbsDropDown);
    auto* menu = new TPopupMenu(Form.get());
    Integer picked = 0;
    menu->GetItems()->Add(NewItem(u"&Recent", scNone, false, true, [&](TObject*) { ++picked; }));
    drop->SetDropdownMenu(menu);
    Integer clicks = 0;
    drop->OnClick = [&](TObject*) { ++clicks; };
    Pump();

    // The choice is laid down before the click, so it is there when the menu opens. It names the
    // item without the accelerator mark.
    test::ScriptPopupChoices({u"Recent"});
    const TRect arrow = drop->DropDownRect();
    Click(drop, {(arrow.Left + arrow.Right) / 2, arrow.Top + 5});
    test::PumpMessages();
    ASSERT_EQ(test::PopupsShown().size(), 1u);
    // The menu opens at the button's lower left corner, wherever the arrow was hit.
    EXPECT_EQ(test::PopupsShown()[0].Point, drop->ClientToScreen({0, drop->GetHeight()}));
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(clicks, 0);
    // The button's own part clicks.
    Click(drop, {4, 4});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(test::PopupsShown().size(), 1u);
    // The button forgets a menu that goes.
    delete menu;
    EXPECT_EQ(drop->GetDropdownMenu(), nullptr);
    // The same spot is clicked again: with no menu left, the count of popups stays at 1.
    Click(drop, {(arrow.Left + arrow.Right) / 2, arrow.Top + 5});
    EXPECT_EQ(test::PopupsShown().size(), 1u);
}

TEST_F(ToolBarTest, ButtonsShowTheBarsImagesAndCaptions) {
    auto images = Images();
    TToolButton* open = Add(tbsButton, u"Open");
    TToolButton* save = Add(tbsButton, u"Save everything");
    open->SetImageIndex(0);
    save->SetImageIndex(1);
    Bar->SetImages(images.get());
    Pump();
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    TRect window;
    GetWindowRect(Form->GetHandle(), window);
    // Takes a point of a control to the window's surface: first to the screen, then back by the
    // window's origin.
    auto pixel = [&](TControl* c, Integer x, Integer y) {
        const TPoint p = c->ClientToScreen({x, y});
        return test::PixelAt(*surface, p.X - window.Left, p.Y - window.Top);
    };
    Bar->Repaint();
    // The image is 16 by 16 and sits in the middle of the button, so the button's centre shows its
    // colour.
    EXPECT_EQ(pixel(open, open->GetWidth() / 2, open->GetHeight() / 2), ColorToRGB(clBlue));
    EXPECT_EQ(pixel(save, save->GetWidth() / 2, save->GetHeight() / 2), ColorToRGB(clGreen));

    // With captions every button is as wide as the widest caption needs.
    {
        test::TTraceScope trace;
        Bar->SetShowCaptions(true);
        Bar->Repaint();
        EXPECT_NE(test::FindTracedText(trace.Trace(), u"Save everything"), nullptr);
    }
    // The short caption's button is measured against the long text, which shows that the width is
    // shared.
    EXPECT_GT(open->GetWidth(), save->GetCanvas()->TextWidth(u"Save everything"));
    EXPECT_EQ(open->GetWidth(), save->GetWidth());
    // The caption stands below the image, so the height must exceed both together.
    EXPECT_GT(open->GetHeight(), 16 + open->GetCanvas()->TextHeight(u"Open"));

    // An image list that goes leaves the bar without images.
    images.reset();
    EXPECT_EQ(Bar->GetImages(), nullptr);
    // Painting after the list is gone must not reach for it.
    Bar->Repaint();
}

TEST_F(ToolBarTest, ADisabledButtonDrawsFromTheDisabledImages) {
    auto images = Images();
    auto disabled = std::make_unique<TImageList>(nullptr);
    TBitmap glyph(16, 16);
    glyph.GetCanvas()->GetBrush()->SetColor(clRed);
    glyph.GetCanvas()->FillRect(Rect(0, 0, 16, 16));
    // This list holds index 0 only, so the second button has no disabled picture of its own.
    disabled->AddMasked(&glyph, clFuchsia);
    TToolButton* open = Add();
    TToolButton* save = Add();
    open->SetImageIndex(0);
    save->SetImageIndex(1);
    Bar->SetImages(images.get());
    Bar->SetDisabledImages(disabled.get());
    open->SetEnabled(false);
    save->SetEnabled(false);
    Pump();
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    TRect window;
    GetWindowRect(Form->GetHandle(), window);
    auto centre = [&](TControl* c) {
        const TPoint p = c->ClientToScreen({c->GetWidth() / 2, c->GetHeight() / 2});
        return test::PixelAt(*surface, p.X - window.Left, p.Y - window.Top);
    };
    Bar->Repaint();
    // The first button's index exists in the disabled list, so the red picture is used as it is.
    EXPECT_EQ(centre(open), ColorToRGB(clRed));
    // no disabled picture of that index: the image dimmed
    EXPECT_NE(centre(save), ColorToRGB(clGreen));
    EXPECT_NE(centre(save), ColorToRGB(clRed));
    open->SetEnabled(true);
    Bar->Repaint();
    // Once enabled, the button goes back to the normal list although the disabled one is still
    // set.
    EXPECT_EQ(centre(open), ColorToRGB(clBlue));
    disabled.reset();
    EXPECT_EQ(Bar->GetDisabledImages(), nullptr);
}

TEST_F(ToolBarTest, ButtonsAreReadFromAFormFileInTheirOrder) {
    // The reader finds classes by name, and the buttons are separate objects inside the bar, so
    // both classes are needed.
    RegisterClasses({TToolBar::StaticClass(), TToolButton::StaticClass()});
    const String text = u"object Form1: TForm\n"
                        u"  object Toolbar: TToolBar\n"
                        u"    ButtonWidth = 25\n"
                        u"    object Bold: TToolButton\n"
                        u"      Left = 0\n"
                        u"      Style = tbsCheck\n"
                        u"    end\n"
                        u"    object Sep: TToolButton\n"
                        u"      Left = 25\n"
                        u"      Width = 20\n"
                        u"      Style = tbsSeparator\n"
                        u"    end\n"
                        u"    object Left1: TToolButton\n"
                        u"      Left = 45\n"
                        u"      Down = True\n"
                        u"      Grouped = True\n"
                        u"      ImageIndex = 3\n"
                        u"      Style = tbsCheck\n"
                        u"    end\n"
                        u"  end\n"
                        u"end\n";
    auto form = std::make_unique<TForm>(nullptr);
    test::ReadFormText(text, form.get());
    auto* bar = dynamic_cast<TToolBar*>(form->FindComponent(u"Toolbar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetButtonCount(), 3);
    EXPECT_EQ(bar->GetButtons(1)->GetName(), u"Sep");
    EXPECT_EQ(bar->GetButtons(1)->GetWidth(), 20) << "the stored width of a separator stays";
    TToolButton* left = bar->GetButtons(2);
    // The stored position agrees with the layout: 25 for the first button and 20 for the
    // separator.
    EXPECT_EQ(left->GetLeft(), 45);
    EXPECT_TRUE(left->GetDown());
    EXPECT_TRUE(left->GetGrouped());
    EXPECT_EQ(left->GetImageIndex(), 3);
    // The text gives this button no width, so it has the bar's ButtonWidth.
    EXPECT_EQ(left->GetWidth(), 25);
}

TEST_F(ToolBarTest, PaintsInEveryLook) {
    // The list goes before the form at the end of the test, which works because a bar drops a list
    // that is freed.
    auto images = Images();
    Bar->SetImages(images.get());
    Add()->SetImageIndex(0);
    TToolButton* down = Add(tbsCheck);
    down->SetImageIndex(1);
    down->SetDown(true);
    Add(tbsDivider);
    Add(tbsDropDown)->SetImageIndex(0);
    TToolButton* disabled = Add();
    disabled->SetImageIndex(1);
    disabled->SetEnabled(false);
    // A second bar with raised buttons, captions and its own height, so both kinds are in one
    // picture.
    auto* raised = new TToolBar(Form.get());
    raised->SetParent(Form.get());
    raised->SetFlat(false);
    raised->SetAutoSize(true);
    raised->SetShowCaptions(true);
    raised->SetImages(images.get());
    for (const Char* caption : {u"Cut", u"Copy", u"Paste"}) {
        auto* b = new TToolButton(Form.get());
        b->SetCaption(caption);
        b->SetImageIndex(0);
        b->SetParent(raised);
    }
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "toolbar")) EXPECT_GT(colours, 4u);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// A bar without a parent window has no handle to arrange with: it must wait
// for one, and nothing that frees it or its buttons may raise.
class UnparentedToolBarTest : public test::VelmoraTest {};

TEST_F(UnparentedToolBarTest, ReadsAndFreesWithoutAWindow) {
    // In the first text the bar itself is the root; in the second it sits in a data module, which
    // has no window to offer.
    struct Case {
        const char* name;
        const char16_t* text;
    } cases[] = {
        {"bar alone", u"object TToolBar object TToolButton\nend\nend"},
        {"bar in a data module", u"object M: TDataModule\n object T: TToolBar\n object B: TToolButton\n end\n end\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ReadComponent takes the binary form, so the text is converted first.
        TBytesStream in(ObjectTextToBinary(c.text));
        TComponent* root = nullptr;
        ASSERT_NO_THROW(root = ReadComponent(&in));
        // Frees the bar and its button along with the root, still without a window having been
        // made.
        delete root;
    }
}

TEST_F(UnparentedToolBarTest, ButtonsArePlacedOnceTheBarGetsAWindow) {
    auto* bar = new TToolBar(nullptr);
    // This button has no owner, so it is deleted by hand while the bar is its parent, and the bar
    // must let go of it: the count below is 2, not 3.
    auto* gone = new TToolButton(nullptr);
    ASSERT_NO_THROW(gone->SetParent(bar));
    ASSERT_NO_THROW(delete gone);
    // These two are owned by the bar and go with it.
    auto* a = new TToolButton(bar);
    auto* b = new TToolButton(bar);
    a->SetParent(bar);
    b->SetParent(bar);
    EXPECT_EQ(bar->GetButtonCount(), 2);

    std::unique_ptr<TForm> form(new TForm(nullptr));
    form->SetBounds(0, 0, 300, 100);
    bar->SetParent(form.get());
    // Showing the form gives the bar its window, and the buttons that waited are now placed side
    // by side, at 0 and 23.
    form->Show();
    EXPECT_EQ(a->GetBoundsRect(), Bounds(0, 2, 23, 22));
    EXPECT_EQ(b->GetBoundsRect(), Bounds(23, 2, 23, 22));
    bar->SetParent(nullptr); // keeps its window; freed by hand
    delete bar;
}

} // namespace
} // namespace velmora
