/*
 * Drives the panel, group box and scroll box, with some label, bevel and image checks, on a real
 * shown form, and compares layout, pixels, traced text and scroll positions with expected numbers.
 * The fixture shows a new form for each test, and its helper builds controls owned by that form; a
 * derived fixture adds a scroll box with one child in view and one far outside. Tests change
 * properties or send input, usually pump messages so that layout and painting catch up, and then
 * measure. Most expected values come from the current font or system metrics, so they hold
 * whatever those are. The closing tests repeat the painting under each available look.
 */
#include "platform/controls/panels.h"

#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/controls/bevel.h"
#include "platform/controls/edit.h"
#include "platform/controls/image.h"
#include "platform/controls/label.h"
#include "platform/controls/listbox.h"
#include "platform/controls/paintbox.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"
#include "tests/support/formtext.h"
#include "tests/support/input.h"

#include <memory>
#include <utility>
#include <vector>

namespace velmora {
namespace {

class PanelsTest : public test::LooksTest {
protected:
    // The base set-up runs first, then the form is shown. The form must exist before Add is
    // called, since Add passes it as the owner of each new control.
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(50, 50, 500, 400)));
    }
    // The form becomes the owner even when Parent is another control, so the returned pointer is
    // borrowed and tests need not free it. The bounds are set before the parent, so the control
    // joins its parent already in place.
    template <class T> T* Add(TWinControl* Parent, TRect Where) {
        auto* c = new T(Form.get());
        c->SetBoundsRect(Where);
        c->SetParent(Parent);
        return c;
    }
    COLORREF PixelOf(TControl* Control, TPoint Local) { return test::PixelOf(Form.get(), Control, Local); }
    // Measures on a separate bitmap carrying a copy of the control's font. One pixel is enough, as
    // measuring text does not depend on the bitmap's size. The result reflects the font at the
    // time of the call, so a test that changes the font has to call again.
    static Integer DigitHeight(TControl* Control) {
        TBitmap b(1, 1);
        b.GetCanvas()->GetFont()->Assign(Control->GetFont());
        return b.GetCanvas()->TextHeight(u"0");
    }
    // A member of the derived fixture, so the form and what it owns are destroyed before the base
    // fixture is.
    std::unique_ptr<TForm> Form;
};

// ---- group box

TEST_F(PanelsTest, GroupBoxClientAreaLiesBelowTheCaptionInsideTheFrame) {
    auto* box = Add<TGroupBox>(Form.get(), Bounds(10, 10, 200, 120));
    box->SetCaption(u"Group");
    auto* inner = Add<TPanel>(box, Bounds(0, 0, 10, 10));
    // A client-aligned child takes up the whole client area, so its bounds reveal that area in the
    // box's coordinates.
    inner->SetAlign(alClient);
    Pump();
    const Integer h = DigitHeight(box);
    // Two pixels go to the frame at the left, right and bottom, giving 2, 200 - 2 and 120 - 2; the
    // top loses the caption's line height plus 2.
    EXPECT_EQ(inner->GetBoundsRect(), (TRect{2, h + 2, 198, 118}));

    // A larger font moves the children down.
    box->GetFont()->SetSize(box->GetFont()->GetSize() * 2);
    Pump();
    EXPECT_EQ(inner->GetTop(), DigitHeight(box) + 2);
    EXPECT_GT(inner->GetTop(), h + 2);
}

TEST_F(PanelsTest, GroupBoxAcceleratorFocusesItsFirstChild) {
    auto* outside = Add<TEdit>(Form.get(), Bounds(300, 10, 100, 21));
    auto* box = Add<TGroupBox>(Form.get(), Bounds(10, 10, 200, 120));
    box->SetCaption(u"&Group");
    auto* skipped = Add<TEdit>(box, Bounds(8, 20, 100, 21));
    // Created first but without a tab stop, so it is passed over as long as a sibling with one can
    // take the focus.
    skipped->SetTabStop(false);
    auto* second = Add<TEdit>(box, Bounds(8, 50, 100, 21));
    auto* third = Add<TEdit>(box, Bounds(8, 80, 100, 21));
    third->SetTabOrder(0); // first in the box's tab order
    Pump();
    outside->SetFocus();
    // The accelerator has to follow tab order and not creation order: the third edit was made last
    // but moved to position 0, so it wins over the second.
    PressKey('G', {ssAlt});
    EXPECT_TRUE(third->Focused());

    // Without a tab stop inside, a control that is none takes the focus.
    outside->SetFocus();
    // Both edits with a tab stop are ruled out in different ways, one disabled and one hidden,
    // which leaves just the edit without a tab stop.
    second->SetEnabled(false);
    third->SetVisible(false);
    PressKey('G', {ssAlt});
    EXPECT_TRUE(skipped->Focused());

    // Disabled, or without a child to focus, the accelerator does nothing.
    outside->SetFocus();
    box->SetEnabled(false);
    PressKey('G', {ssAlt});
    EXPECT_TRUE(outside->Focused());
    box->SetEnabled(true);
    // Now none of the three children can take the focus: one is hidden and two are disabled. The
    // box itself is enabled again, so this case differs from the one before.
    skipped->SetEnabled(false);
    PressKey('G', {ssAlt});
    EXPECT_TRUE(outside->Focused());
}

TEST_F(PanelsTest, GroupBoxDrawsItsCaptionInTheFrameGap) {
    auto* box = Add<TGroupBox>(Form.get(), Bounds(10, 10, 200, 120));
    box->SetCaption(u"&Options");
    test::TTraceScope scope;
    box->Repaint();
    // The search is for the text without its ampersand, because the accelerator mark is not drawn
    // as a character.
    const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"Options");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->DeviceRect.Left, 8);
    EXPECT_EQ(text->DeviceRect.Top, 0);
    // The etched frame: shadow outside, highlight inside; none behind the text.
    const Integer top = DigitHeight(box) / 2 - 1;
    EXPECT_EQ(PixelOf(box, {4, top}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(box, {4, top + 1}), ColorToRGB(clBtnHighlight));
    // The text starts at x = 8, so face colour at x = 7 shows that the gap opens at least one
    // pixel before the first letter.
    EXPECT_EQ(PixelOf(box, {7, top}), ColorToRGB(clBtnFace));
    // The box is 200 wide, so the two-pixel frame fills the last two columns, 198 and 199. Row 60
    // is halfway down, away from the corners.
    EXPECT_EQ(PixelOf(box, {198, 60}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(box, {199, 60}), ColorToRGB(clBtnHighlight));
}

// ---- panel

TEST_F(PanelsTest, PanelClientAreaLosesItsBevelsAndBorder) {
    struct Case {
        TBevelCut Outer, Inner;
        Integer BevelWidth, BorderWidth;
        Integer Inset;
    };
    // The inset is the bevel width for each cut other than bvNone, plus the border width. Lowered
    // and raised at width 3 give 3 + 3 = 6; one cut of 2 with a border of 4 gives 6 as well;
    // bvSpace draws no edge but still takes its room, so 2 + 2 + 5 = 9.
    const Case cases[] = {
        {bvNone, bvNone, 1, 0, 0},      {bvRaised, bvNone, 1, 0, 1},  {bvRaised, bvLowered, 1, 0, 2},
        {bvLowered, bvRaised, 3, 0, 6}, {bvNone, bvLowered, 2, 4, 6}, {bvSpace, bvSpace, 2, 5, 9},
    };
    for (const Case& c : cases) {
        auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 200, 100));
        panel->SetBevelOuter(c.Outer);
        panel->SetBevelInner(c.Inner);
        panel->SetBevelWidth(c.BevelWidth);
        panel->SetBorderWidth(c.BorderWidth);
        auto* child = Add<TPanel>(panel, Bounds(0, 0, 10, 10));
        child->SetAlign(alClient);
        Pump();
        EXPECT_EQ(panel->BevelSize(), c.Inset);
        EXPECT_EQ(child->GetBoundsRect(), (TRect{c.Inset, c.Inset, 200 - c.Inset, 100 - c.Inset}))
            << c.Outer << " " << c.Inner << " " << c.BevelWidth << " " << c.BorderWidth;
        // Removed at once, since the next case puts its own panel at the same place on the form.
        delete panel;
    }

    // A single border takes the window's client edge too, and a change of
    // bevel moves the children at once.
    auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 200, 100));
    auto* child = Add<TPanel>(panel, Bounds(0, 0, 10, 10));
    child->SetAlign(alClient);
    panel->SetBorderStyle(bsSingle);
    Pump();
    // The client edge lies outside the client area, so it shrinks the client rectangle on both
    // sides, while the bevel is drawn inside and moves only the child. With an edge of 2 the
    // client area is 196 by 96 and the child spans 1 to 195 and 1 to 95.
    const Integer edge = GetSystemMetrics(SM_CXEDGE);
    EXPECT_EQ(panel->GetClientRect(), (TRect{0, 0, 200 - 2 * edge, 100 - 2 * edge}));
    EXPECT_EQ(child->GetBoundsRect(), (TRect{1, 1, 200 - 2 * edge - 1, 100 - 2 * edge - 1}));
    panel->SetBevelInner(bvLowered);
    // Checked without pumping first, so the realignment has to happen inside the setter and not
    // through a later message.
    EXPECT_EQ(child->GetLeft(), 2);
    // A panel accepts only some of the border styles; a refused one must leave the earlier style
    // in force.
    EXPECT_THROW(panel->SetBorderStyle(bsDialog), EInvalidOperation);
    EXPECT_EQ(panel->GetBorderStyle(), bsSingle);
}

TEST_F(PanelsTest, PanelBevelsShowTheirCutAndTheFaceItsColour) {
    auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 100, 60));
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBorderWidth(2);
    panel->SetColor(clYellow);
    Pump();
    // Outer raised: light top-left, dark bottom-right; then the border in
    // the face colour; then the inner lowered ring.
    EXPECT_EQ(PixelOf(panel, {0, 30}), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelOf(panel, {99, 30}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(panel, {1, 30}), ColorToRGB(clYellow));
    EXPECT_EQ(PixelOf(panel, {3, 30}), ColorToRGB(clBtnShadow));
    EXPECT_EQ(PixelOf(panel, {96, 30}), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(PixelOf(panel, {50, 30}), ColorToRGB(clYellow));
}

TEST_F(PanelsTest, WithoutFullRepaintAResizeRepaintsTheFrameOnly) {
    auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 100, 60));
    panel->SetBevelOuter(bvLowered);
    panel->SetBevelWidth(2);
    struct Case {
        bool FullRepaint;
        const char16_t* Caption;
        bool InsideRepainted;
    };
    // The last case has full repaint off but a caption. The default caption is centred, so a new
    // width shifts it and the inside must be repainted after all.
    const Case cases[] = {{true, u"", true}, {false, u"", false}, {false, u"Moves", true}};
    Integer width = 100;
    for (const Case& c : cases) {
        panel->SetFullRepaint(c.FullRepaint);
        panel->SetCaption(c.Caption);
        // Clears what the property changes left to paint, so the update region read below comes
        // from the resize alone.
        Pump();
        width += 10;
        panel->SetWidth(width);
        // GetUpdateRgn fills an existing region, so an empty one is made first. It must be read
        // before the next Pump, because painting validates the window and empties the update
        // region.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(panel->GetHandle(), rgn, FALSE);
        EXPECT_EQ(PtInRegion(rgn, 30, 30) != FALSE, c.InsideRepainted)
            << c.FullRepaint << " " << String(c.Caption).size();
        // The right bevel now lies at the new width, for example column 109 once 100 has grown to
        // 110.
        EXPECT_TRUE(PtInRegion(rgn, width - 1, 30)) << "the right edge's bevel";
        // The height stays 60, so a bevel of 2 covers rows 58 and 59. The longer bottom edge has
        // to be redrawn although it did not move.
        EXPECT_TRUE(PtInRegion(rgn, 30, 58)) << "the bottom edge's bevel";
        DeleteObject(ToGdiObj(rgn));
        Pump();
    }
}

TEST_F(PanelsTest, PanelCaptionFollowsBothAlignments) {
    auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 200, 80));
    panel->SetCaption(u"Caption");
    Pump();
    TBitmap measure(1, 1);
    measure.GetCanvas()->GetFont()->Assign(panel->GetFont());
    // The width measured with the panel's own font is what the traced rectangle is compared with;
    // one pixel of difference is allowed.
    const Integer w = measure.GetCanvas()->TextWidth(u"Caption");
    for (TAlignment horizontal : {taLeftJustify, taRightJustify, taCenter}) {
        for (TVerticalAlignment vertical : {taAlignTop, taAlignBottom, taVerticalCenter}) {
            panel->SetAlignment(horizontal);
            panel->SetVerticalAlignment(vertical);
            // Declared inside the loop, so each of the nine combinations looks for the caption in
            // a trace of its own.
            test::TTraceScope scope;
            panel->Repaint();
            const TCanvasTraceEntry* text = test::FindTracedText(scope.Trace(), u"Caption");
            ASSERT_NE(text, nullptr);
            const TRect r = text->DeviceRect;
            EXPECT_NEAR(r.Width(), w, 1);
            // Inside the raised bevel of one pixel.
            switch (horizontal) {
            case taLeftJustify:
                EXPECT_EQ(r.Left, 1);
                break;
            case taRightJustify:
                EXPECT_EQ(r.Right, 199);
                break;
            case taCenter:
                EXPECT_NEAR(r.Left + r.Width() / 2, 100, 1);
                break;
            }
            switch (vertical) {
            case taAlignTop:
                EXPECT_EQ(r.Top, 1);
                break;
            case taAlignBottom:
                EXPECT_EQ(r.Bottom, 79);
                break;
            case taVerticalCenter:
                EXPECT_NEAR(r.Top + r.Height() / 2, 40, 1);
                break;
            }
        }
    }
    // No caption shown: no text drawn.
    panel->SetShowCaption(false);
    test::TTraceScope scope;
    panel->Repaint();
    EXPECT_EQ(test::FindTracedText(scope.Trace(), u"Caption"), nullptr);
}

// ---- scroll box

class ScrollBoxTest : public PanelsTest {
protected:
    // The base set-up has to come first, as Add needs the form. The border is taken off so that
    // the box's full 200 by 150 is left for client area and bars. The far edit ends at 300 + 80 =
    // 380 and 400 + 21 = 421, the content size that later tests count on.
    void SetUp() override {
        PanelsTest::SetUp();
        Box = Add<TScrollBox>(Form.get(), Bounds(10, 10, 200, 150));
        Box->SetBorderStyle(bsNone);
        Near = Add<TEdit>(Box, Bounds(10, 10, 80, 21));
        Far = Add<TEdit>(Box, Bounds(300, 400, 80, 21));
        Pump();
    }
    // Packs the code into the low word and the position into the high word, as Windows does for a
    // window's own bars; the zero last argument means that no separate scroll bar control sent it.
    // SendMessage returns after the box has handled the message, so results can be checked
    // straight away.
    void Scroll(UINT Msg, Word Code, Word Pos = 0) {
        SendMessage(Box->GetHandle(), Msg, MAKEWPARAM(Code, Pos), 0);
    }
    TScrollBox* Box = nullptr;
    TEdit* Near = nullptr;
    TEdit* Far = nullptr;
};

TEST_F(ScrollBoxTest, RangesFollowTheChildrenAndBarsShowWhenNeeded) {
    TControlScrollBar* h = Box->GetHorzScrollBar();
    TControlScrollBar* v = Box->GetVertScrollBar();
    // The ranges are the right and bottom ends of the farthest child, 380 and 421, and not the
    // distance left to scroll.
    EXPECT_EQ(h->GetRange(), 380);
    EXPECT_EQ(v->GetRange(), 421);
    EXPECT_TRUE(h->IsScrollBarVisible());
    EXPECT_TRUE(v->IsScrollBarVisible());
    const TRect client = Box->GetClientRect();
    // Each bar takes its room from the other direction: the vertical one narrows the client area
    // and the horizontal one lowers it.
    EXPECT_EQ(client.Width(), 200 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.Height(), 150 - GetSystemMetrics(SM_CYHSCROLL));
    TScrollInfo info;
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Box->GetHandle(), SB_VERT, info));
    // The system's range runs from 0 to nMax inclusive, so a content height of 421 is stored as
    // 420. With the page set to the client height, the last position is then 421 minus that
    // height.
    EXPECT_EQ(info.nMax, 420);
    EXPECT_EQ(info.nPage, UINT(client.Height()));

    // Everything fits once the far child goes: the bars go too.
    Far->SetVisible(false);
    // The near edit ends at 90 and 31, well inside 200 by 150, so neither bar is needed once the
    // ranges are worked out again.
    Box->Realign();
    EXPECT_FALSE(h->IsScrollBarVisible());
    EXPECT_FALSE(v->IsScrollBarVisible());
    EXPECT_EQ(Box->GetClientRect(), (TRect{0, 0, 200, 150}));

    // A range set by the program ends the automatic one.
    v->SetRange(1000);
    // Setting the range by hand has to switch AutoScroll off, or the next alignment would replace
    // 1000 with the children's extent.
    EXPECT_FALSE(Box->GetAutoScroll());
    EXPECT_TRUE(v->IsScrollBarVisible());
    EXPECT_THROW(v->SetRange(-1), ERangeError);
    EXPECT_EQ(v->GetRange(), 1000);
}

TEST_F(ScrollBoxTest, ScrollMessagesMoveTheChildren) {
    TControlScrollBar* v = Box->GetVertScrollBar();
    const Integer page = Box->GetClientHeight();
    // The last position is the one that brings the content's bottom edge to the client area's
    // bottom edge.
    const Integer highest = 421 - page;
    struct Step {
        Word Code;
        Word Pos;
        Integer Position;
    };
    // The steps build on one another, each starting where the one before stopped. A line is 8 and
    // a page is the client height. Going past either end stays at that end: a line down at the
    // bottom and a line up at the top change nothing.
    const Step steps[] = {
        {SB_LINEDOWN, 0, 8},        {SB_LINEDOWN, 0, 16},      {SB_LINEUP, 0, 8}, {SB_PAGEDOWN, 0, 8 + page},
        {SB_BOTTOM, 0, highest},    {SB_LINEDOWN, 0, highest}, {SB_TOP, 0, 0},    {SB_LINEUP, 0, 0},
        {SB_THUMBTRACK, 50, 0}, // no tracking
        {SB_THUMBPOSITION, 50, 50}, {SB_ENDSCROLL, 0, 50},
    };
    for (const Step& s : steps) {
        Scroll(WM_VSCROLL, s.Code, s.Pos);
        EXPECT_EQ(v->GetPosition(), s.Position) << s.Code;
        // Scrolling moves the children themselves, so their own coordinates change: at position 16
        // the near edit is at 10 - 16 = -6 and the far one at 384.
        EXPECT_EQ(Near->GetTop(), 10 - s.Position) << s.Code;
        EXPECT_EQ(Far->GetTop(), 400 - s.Position) << s.Code;
        EXPECT_EQ(GetScrollPos(Box->GetHandle(), SB_VERT), s.Position) << s.Code;
    }
    v->SetTracking(true);
    // With tracking on, the same message that was ignored above now moves the content while the
    // thumb is being dragged: 400 - 70 = 330.
    Scroll(WM_VSCROLL, SB_THUMBTRACK, 70);
    EXPECT_EQ(Far->GetTop(), 330);

    // Horizontal likewise, with its own increment; the range stays the
    // content's while scrolled.
    Box->GetHorzScrollBar()->SetIncrement(25);
    Scroll(WM_HSCROLL, SB_LINERIGHT);
    EXPECT_EQ(Far->GetLeft(), 275);
    // The far edit now ends at 275 + 80 = 355. The range must add the scrolled 25 back to stay at
    // 380, or it would shrink with each scroll.
    EXPECT_EQ(Box->GetHorzScrollBar()->GetRange(), 380);
    EXPECT_EQ(Box->GetVertScrollBar()->GetRange(), 421);
    // The window's own scrolled pixels: the far edit shows where it now is.
    TRect r;
    GetWindowRect(Far->GetHandle(), r);
    EXPECT_EQ(r.TopLeft(), Box->ClientToScreen({275, 330}));
}

TEST_F(ScrollBoxTest, TheBarsScrollUnderTheMouse) {
    TScrollBarInfo info;
    ASSERT_TRUE(GetScrollBarInfo(Box->GetHandle(), OBJID_VSCROLL, info));
    const TRect bar = info.rcScrollBar;
    const Integer arrow = info.dxyLineButton;
    // The middle of the lower arrow button, half a button up from the bar's end.
    const TPoint down{bar.Left + bar.Width() / 2, bar.Bottom - arrow / 2};
    test::Click(down);
    Pump();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 8);
    EXPECT_EQ(Far->GetTop(), 392);
    // Below the thumb: a page.
    ASSERT_TRUE(GetScrollBarInfo(Box->GetHandle(), OBJID_VSCROLL, info));
    test::Click(TPoint{down.X, bar.Top + info.xyThumbBottom + 2});
    Pump();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 8 + Box->GetClientHeight());
    // Dragging the thumb to the end, with tracking, follows it there.
    Box->GetVertScrollBar()->SetTracking(true);
    ASSERT_TRUE(GetScrollBarInfo(Box->GetHandle(), OBJID_VSCROLL, info));
    const TPoint thumb{down.X, bar.Top + (info.xyThumbTop + info.xyThumbBottom) / 2};
    // The drag ends 50 pixels below the bar, so the position has to stop at its highest value.
    // There the far edit's bottom meets the client area's bottom: 421 - (421 - height) = height.
    test::DragTo(thumb, TPoint{down.X, bar.Bottom + 50});
    Pump();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 421 - Box->GetClientHeight());
    EXPECT_EQ(Far->GetBoundsRect().Bottom, Box->GetClientHeight());
}

TEST_F(ScrollBoxTest, ScrollInViewBringsAChildWhole) {
    Box->ScrollInView(Far);
    const TRect client = Box->GetClientRect();
    EXPECT_EQ(Far->GetBoundsRect().Right, client.Right);
    EXPECT_EQ(Far->GetBoundsRect().Bottom, client.Bottom);
    Box->ScrollInView(Near);
    EXPECT_EQ(Near->GetBoundsRect().TopLeft(), (TPoint{0, 0})) << "scrolled just far enough back";
    // The near edit starts at 10, so scrolling back stops at position 10, as soon as its edge
    // shows, and does not go on to 0.
    EXPECT_EQ(Box->GetHorzScrollBar()->GetPosition(), 10);
    Box->ScrollInView(Near);
    EXPECT_EQ(Near->GetBoundsRect().TopLeft(), (TPoint{0, 0})) << "in view: nothing moves";

    // A control inside a child panel counts; one outside the box is refused.
    auto* panel = Add<TPanel>(Box, Bounds(0, 600, 100, 100));
    auto* deep = Add<TEdit>(panel, Bounds(5, 60, 50, 21));
    // The new panel reaches below the earlier content, so the box is realigned before it is asked
    // to scroll there.
    Box->Realign();
    Box->ScrollInView(deep);
    TRect deepRect;
    // The edit's own bounds are relative to the panel, not to the box, so the two bottoms are
    // compared in screen coordinates.
    GetWindowRect(deep->GetHandle(), deepRect);
    EXPECT_EQ(deepRect.Bottom, Box->ClientToScreen({0, client.Bottom}).Y);
    auto* stranger = Add<TEdit>(Form.get(), Bounds(300, 300, 50, 21));
    EXPECT_THROW(Box->ScrollInView(stranger), EInvalidOperation);
    // Null is accepted as nothing to show, unlike a control from outside the box.
    EXPECT_NO_THROW(Box->ScrollInView(nullptr));
}

TEST_F(ScrollBoxTest, ABarsMarginKeepsRoomAroundTheControlShown) {
    auto* middle = Add<TEdit>(Box, Bounds(200, 250, 80, 21));
    Box->GetHorzScrollBar()->SetMargin(6);
    Box->GetVertScrollBar()->SetMargin(6);
    Box->ScrollInView(middle);
    const TRect client = Box->GetClientRect();
    // The margin is kept on the side the control comes in from: right and bottom on the way there,
    // left and top on the way back. For the near edit the position becomes 10 - 6 = 4, which puts
    // it at 6.
    EXPECT_EQ(middle->GetBoundsRect().Right, client.Right - 6);
    EXPECT_EQ(middle->GetBoundsRect().Bottom, client.Bottom - 6);
    Box->ScrollInView(Near);
    EXPECT_EQ(Near->GetBoundsRect().TopLeft(), (TPoint{6, 6}));
}

TEST_F(ScrollBoxTest, TabbingToAHiddenChildScrollsItIntoView) {
    Near->SetFocus();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 0);
    // Focus alone must cause the scrolling; nothing here asks the box for it. The focus is
    // asserted first because the positions below mean nothing if the key went elsewhere.
    PressKey(VK_TAB);
    ASSERT_TRUE(Far->Focused());
    const TRect client = Box->GetClientRect();
    EXPECT_EQ(Far->GetBoundsRect().BottomRight(), client.BottomRight());
    PressKey(VK_TAB, {ssShift});
    ASSERT_TRUE(Near->Focused());
    EXPECT_EQ(Near->GetBoundsRect().TopLeft(), (TPoint{0, 0}));
}

TEST_F(ScrollBoxTest, WheelScrollsByTheIncrement) {
    // Both the focus and the pointer are put inside the box, so the wheel reaches it whichever of
    // the two decides where it goes.
    Near->SetFocus();
    test::MouseMove(Box->ClientToScreen({50, 50}));
    test::Wheel(-WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 8);
    // Turning towards the user is negative and scrolls down, one increment of 8 a notch: 8 + 2 * 8
    // = 24. Shift sends the same turn to the horizontal bar and leaves the vertical position at
    // 24.
    test::Wheel(-2 * WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 24);
    test::Wheel(WHEEL_DELTA, {ssShift});
    Pump();
    EXPECT_EQ(Box->GetHorzScrollBar()->GetPosition(), 0) << "clamped at the start";
    test::Wheel(-WHEEL_DELTA, {ssShift});
    Pump();
    EXPECT_EQ(Box->GetHorzScrollBar()->GetPosition(), 8);
    EXPECT_EQ(Box->GetVertScrollBar()->GetPosition(), 24);
}

TEST_F(ScrollBoxTest, AlignedChildrenFillTheScrolledArea) {
    auto* top = Add<TPanel>(Box, Bounds(0, 0, 10, 30));
    top->SetAlign(alTop);
    Box->Realign();
    // Aligned across the content (the far child's extent), at its top.
    EXPECT_EQ(top->GetBoundsRect(), (TRect{0, 0, 380, 30}));
    Scroll(WM_VSCROLL, SB_LINEDOWN);
    // Realigning while scrolled must keep the offset; without it the panel would jump back to 0
    // while its siblings stay 8 higher.
    Box->Realign();
    EXPECT_EQ(top->GetTop(), -8);
    EXPECT_EQ(Far->GetTop(), 392);
}

TEST_F(ScrollBoxTest, WithoutAutoScrollNothingScrolls) {
    Box->SetAutoScroll(false);
    // The range drops to 0, so the line down below has nowhere to go and the far edit stays at
    // 400, out of reach.
    EXPECT_EQ(Box->GetVertScrollBar()->GetRange(), 0);
    EXPECT_FALSE(Box->GetVertScrollBar()->IsScrollBarVisible());
    Scroll(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(Far->GetTop(), 400);
    // A border of the box takes the client edge.
    Box->SetBorderStyle(bsSingle);
    const Integer edge = GetSystemMetrics(SM_CXEDGE);
    EXPECT_EQ(Box->GetClientRect(), (TRect{0, 0, 200 - 2 * edge, 150 - 2 * edge}));
}

// ---- bad values

TEST_F(PanelsTest, OutOfRangeValuesAreRefusedAndChangeNothing) {
    auto* panel = Add<TPanel>(Form.get(), Bounds(10, 10, 100, 50));
    auto* box = Add<TGroupBox>(Form.get(), Bounds(10, 70, 100, 50));
    auto* scroll = Add<TScrollBox>(Form.get(), Bounds(120, 10, 100, 50));
    auto* label = new TLabel(Form.get());
    label->SetParent(Form.get());
    // Pairs a setter call that must be refused with a check that the value is still what it was.
    // No case sets a valid value first, so the checks compare with defaults, such as a bevel width
    // of 1 or an increment of 8. The casts make values outside the enumerations.
    struct Case {
        const char* What;
        std::function<void()> Set;
        std::function<bool()> Unchanged;
    };
    const Case cases[] = {
        {"panel bevel width 0", [&] { panel->SetBevelWidth(0); },
         [&] { return panel->GetBevelWidth() == 1; }},
        {"panel border width -1", [&] { panel->SetBorderWidth(-1); },
         [&] { return panel->GetBorderWidth() == 0; }},
        {"panel bevel cut", [&] { panel->SetBevelOuter(TBevelCut(9)); },
         [&] { return panel->GetBevelOuter() == bvRaised; }},
        {"panel alignment", [&] { panel->SetAlignment(TAlignment(7)); },
         [&] { return panel->GetAlignment() == taCenter; }},
        {"panel vertical alignment", [&] { panel->SetVerticalAlignment(TVerticalAlignment(-1)); },
         [&] { return panel->GetVerticalAlignment() == taVerticalCenter; }},
        {"group box bevel width", [&] { box->SetBevelWidth(-3); }, [&] { return box->GetBevelWidth() == 1; }},
        {"group box border width", [&] { box->SetBorderWidth(-1); },
         [&] { return box->GetBorderWidth() == 0; }},
        {"scroll increment 0", [&] { scroll->GetVertScrollBar()->SetIncrement(0); },
         [&] { return scroll->GetVertScrollBar()->GetIncrement() == 8; }},
        {"scroll range", [&] { scroll->GetHorzScrollBar()->SetRange(-5); },
         [&] { return scroll->GetHorzScrollBar()->GetRange() == 0; }},
        {"label layout", [&] { label->SetLayout(TTextLayout(3)); },
         [&] { return label->GetLayout() == tlTop; }},
        {"label alignment", [&] { label->SetAlignment(TAlignment(3)); },
         [&] { return label->GetAlignment() == taLeftJustify; }},
        {"label ellipsis", [&] { label->SetEllipsisPosition(TEllipsisPosition(4)); },
         [&] { return label->GetEllipsisPosition() == epNone; }},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(c.Set(), ERangeError) << c.What;
        EXPECT_TRUE(c.Unchanged()) << c.What;
    }
    Pump(); // and everything still paints
}

// ---- form files

TEST_F(PanelsTest, ControlsReadFromAFormFile) {
    // The label names NameBox as its focus control before that object has been read, so the
    // reference can only be resolved later. The label gives no width and the panel no outer bevel,
    // which leaves those to autosizing and the default.
    const String text = uR"(object Panel1: TPanel
  Left = 8
  Top = 8
  Width = 300
  Height = 200
  BevelInner = bvLowered
  BorderWidth = 4
  Caption = ''
  object NameLabel: TLabel
    Left = 8
    Top = 12
    Caption = '&Name'
    FocusControl = NameBox
    Layout = tlCenter
  end
  object NameBox: TPanel
    Left = 60
    Top = 8
    Width = 100
    Height = 21
  end
  object Group: TGroupBox
    Left = 8
    Top = 40
    Width = 120
    Height = 60
    Caption = 'Group'
  end
  object ScrollBox1: TScrollBox
    Left = 140
    Top = 40
    Width = 150
    Height = 100
    AutoScroll = False
    BorderStyle = bsNone
    VertScrollBar.Increment = 10
    VertScrollBar.Tracking = True
    object PaintBox1: TPaintBox
      Left = 0
      Top = 0
      Width = 50
      Height = 50
      Color = clAqua
    end
  end
  object Bevel1: TBevel
    Left = 8
    Top = 150
    Width = 100
    Height = 2
    Shape = bsTopLine
    Style = bsRaised
  end
  object Image1: TImage
    Left = 200
    Top = 150
    Stretch = True
    Proportional = True
  end
end)";
    std::unique_ptr<TComponent> read;
    auto* panel = test::ReadFormTextAs<TPanel>(text, read);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetBevelInner(), bvLowered);
    EXPECT_EQ(panel->GetBorderWidth(), 4);
    // The default raised outer bevel of 1, the inner bevel of 1 and the border of 4 add up to 6.
    EXPECT_EQ(panel->BevelSize(), 6);
    auto* label = dynamic_cast<TLabel*>(panel->FindComponent(u"NameLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetFocusControl(), panel->FindComponent(u"NameBox"));
    EXPECT_EQ(label->GetLayout(), tlCenter);
    EXPECT_GT(label->GetWidth(), 0) << "sized to its caption once loaded";
    auto* scroll = dynamic_cast<TScrollBox*>(panel->FindComponent(u"ScrollBox1"));
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->GetAutoScroll());
    EXPECT_EQ(scroll->GetBorderStyle(), bsNone);
    EXPECT_EQ(scroll->GetVertScrollBar()->GetIncrement(), 10);
    EXPECT_TRUE(scroll->GetVertScrollBar()->GetTracking());
    // Found through the panel although it is nested in the scroll box: the outermost object owns
    // what is read, while the nesting in the text decides only the parent.
    auto* paintBox = dynamic_cast<TPaintBox*>(panel->FindComponent(u"PaintBox1"));
    ASSERT_NE(paintBox, nullptr);
    EXPECT_EQ(paintBox->GetParent(), scroll);
    EXPECT_EQ(paintBox->GetColor(), clAqua);
    auto* bevel = dynamic_cast<TBevel*>(panel->FindComponent(u"Bevel1"));
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(bevel->GetShape(), bsTopLine);
    EXPECT_EQ(bevel->GetStyle(), bsRaised);
    auto* image = dynamic_cast<TImage*>(panel->FindComponent(u"Image1"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->GetStretch() && image->GetProportional());
    EXPECT_EQ(dynamic_cast<TGroupBox*>(panel->FindComponent(u"Group"))->GetCaption(), u"Group");

    // Shown on a form, the label's accelerator reaches the control read with it.
    panel->SetParent(Form.get());
    Pump();
    PressKey('N', {ssAlt});
    EXPECT_TRUE(dynamic_cast<TPanel*>(panel->FindComponent(u"NameBox"))->Focused());
    // Takes the panel off the form before the local pointer that holds it goes out of scope, which
    // happens while the form still exists.
    panel->SetParent(nullptr);
}

// ---- the looks

TEST_F(PanelsTest, AScrollBoxFramesItselfAsAListBoxDoes) {
    // The same size, a sunken client edge and a vertical bar each: the
    // border and the arrow buttons show the same pixels in every look, and
    // the arrow the mouse holds down looks pressed in either.
    auto* list = Add<TListBox>(Form.get(), Bounds(10, 10, 120, 100));
    // Thirty rows do not fit in 100 pixels, so the list shows its vertical bar. The edit in the
    // scroll box ends at 321 but is only 60 wide, so the box gets a vertical bar and no horizontal
    // one.
    for (Integer i = 0; i < 30; ++i) list->GetItems()->Add(u"row");
    auto* box = Add<TScrollBox>(Form.get(), Bounds(150, 10, 120, 100));
    Add<TEdit>(box, Bounds(0, 300, 60, 21));
    Pump();
    TScrollBarInfo listBar, boxBar;
    ASSERT_TRUE(GetScrollBarInfo(list->GetHandle(), OBJID_VSCROLL, listBar));
    ASSERT_TRUE(GetScrollBarInfo(box->GetHandle(), OBJID_VSCROLL, boxBar));
    ASSERT_FALSE(listBar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    ASSERT_FALSE(boxBar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
    // The pixel lists are compared one by one, so both bars must have the same height; the button
    // size taken from the list then serves for both.
    ASSERT_EQ(listBar.rcScrollBar.Height(), boxBar.rcScrollBar.Height());
    const Integer arrow = listBar.dxyLineButton;
    // The pixels of a window's left border and of its bar's two arrows.
    const auto frame = [&](TWinControl* Control, const TScrollBarInfo& Bar) {
        TSurface* surface = GetWindowSurface(Form->GetHandle());
        TRect form, wr;
        GetWindowRect(Form->GetHandle(), form);
        GetWindowRect(Control->GetHandle(), wr);
        const auto at = [&](Integer X, Integer Y) { return test::PixelAt(*surface, X - form.Left, Y - form.Top); };
        std::vector<COLORREF> pixels;
        for (Integer y = wr.Top; y < wr.Bottom; y += 3)
            for (Integer x = wr.Left; x < wr.Left + 2; ++x) pixels.push_back(at(x, y));
        const TRect& r = Bar.rcScrollBar;
        for (Integer y = 0; y < arrow; ++y)
            for (Integer x = r.Left; x < r.Right; ++x) {
                pixels.push_back(at(x, r.Top + y));
                pixels.push_back(at(x, r.Bottom - arrow + y));
            }
        return pixels;
    };
    const auto redraw = [&] {
        // The border and the bars lie outside the client area, so RDW_FRAME is needed to have them
        // redrawn. The call only marks the windows; the Pump after it does the painting.
        RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
    };
    for (const test::TLookCase& look : test::AllLooks()) {
        look.Apply();
        redraw();
        // Checked here because the sampling lambda dereferences the surface, and a fatal assertion
        // cannot be used in a lambda that returns a value.
        ASSERT_NE(GetWindowSurface(Form->GetHandle()), nullptr);
        const std::vector<COLORREF> shown = frame(list, listBar);
        EXPECT_EQ(shown, frame(box, boxBar)) << look.Name;
        // either window's lower arrow held down
        const std::pair<TWinControl*, const TScrollBarInfo*> windows[] = {{list, &listBar}, {box, &boxBar}};
        for (const auto& [control, bar] : windows) {
            const TPoint down{bar->rcScrollBar.Left + bar->rcScrollBar.Width() / 2,
                              bar->rcScrollBar.Bottom - arrow / 2};
            test::MouseDown(down);
            Pump();
            // Redrawn while the button is still held, so the pressed state has to survive a full
            // repaint and not just appear at the click. Contents may scroll meanwhile, but they
            // are not among the samples.
            redraw();
            EXPECT_NE(frame(control, *bar), shown) << look.Name << ": the pressed arrow of "
                                                       << StringToUtf8(control->ClassName());
            // Released before the next window is tried and before the next look is applied, so no
            // press carries over into the later samples.
            test::MouseUp(down);
            Pump();
        }
    }
}

TEST_F(PanelsTest, ContainersPaintInEveryLook) {
    auto* box = Add<TGroupBox>(Form.get(), Bounds(10, 10, 200, 110));
    box->SetCaption(u"&Group box");
    auto* disabled = Add<TGroupBox>(Form.get(), Bounds(220, 10, 150, 60));
    disabled->SetCaption(u"Disabled");
    disabled->SetEnabled(false);
    auto* raised = Add<TPanel>(box, Bounds(8, 22, 180, 40));
    raised->SetCaption(u"Raised");
    raised->SetBevelInner(bvLowered);
    raised->SetBorderWidth(2);
    auto* lowered = Add<TPanel>(Form.get(), Bounds(10, 130, 200, 40));
    lowered->SetBevelOuter(bvLowered);
    lowered->SetCaption(u"Lowered, left");
    lowered->SetAlignment(taLeftJustify);
    auto* single = Add<TPanel>(Form.get(), Bounds(220, 130, 150, 40));
    single->SetBorderStyle(bsSingle);
    single->SetBevelOuter(bvNone);
    single->SetCaption(u"Single");
    single->SetEnabled(false);
    static constexpr TBevelShape shapes[] = {bsBox,        bsFrame,    bsTopLine,
                                             bsBottomLine, bsLeftLine, bsRightLine};
    // Six bevels stand 40 apart, from x = 10 to x = 210, one for each shape. The style alternates,
    // lowered for even positions and raised for odd ones.
    for (Integer i = 0; i < 6; ++i) {
        auto* b = new TBevel(Form.get());
        b->SetBounds(10 + 40 * i, 180, 30, 30);
        b->SetShape(shapes[i]);
        b->SetStyle(i % 2 ? bsRaised : bsLowered);
        b->SetParent(Form.get());
    }
    auto* label = new TLabel(Form.get());
    label->SetBounds(260, 180, 100, 17);
    label->SetCaption(u"&Label");
    label->SetParent(Form.get());
    auto* off = new TLabel(Form.get());
    off->SetBounds(260, 200, 100, 17);
    off->SetCaption(u"Disabled label");
    off->SetEnabled(false);
    off->SetParent(Form.get());
    auto* scroll = Add<TScrollBox>(Form.get(), Bounds(10, 220, 200, 100));
    // Ends at 171 in a box 100 high, so the snapshot includes a vertical scroll bar.
    Add<TEdit>(scroll, Bounds(10, 150, 80, 21));
    auto* image = new TImage(Form.get());
    image->SetBounds(220, 220, 60, 60);
    image->SetStretch(true);
    // The image has no picture assigned, so its canvas is painted directly, before the image gets
    // its parent.
    image->GetCanvas()->GetBrush()->SetColor(clRed);
    image->GetCanvas()->FillRect(TRect{0, 0, 60, 60});
    image->GetCanvas()->GetBrush()->SetColor(clNavy);
    image->GetCanvas()->Ellipse(10, 10, 50, 50);
    image->SetParent(Form.get());
    // The floor of 6 catches a blank or nearly blank picture; it does not compare against exact
    // pixels, which differ between looks.
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "panels"))
        EXPECT_GT(colours, 6u);
}

} // namespace
} // namespace velmora
