// Placing aligned and anchored children.
#include "platform/controls/forms.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/controls/panels.h"
#include "tests/support/controlstest.h"
#include "tests/support/formtext.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

// One child of a test case: how it is aligned and where it stands beforehand. Bars on the same
// edge are ordered by their starting position, so Start matters even where the size is replaced.
struct TChild {
    TAlign Align;
    TRect Start;
    bool WithMargins = false;
    TAnchors Anchors{akLeft, akTop};
};

// A container with its children and the places they must end up in. Expected follows the order of
// Children, not the order in which they are placed.
struct TAlignCase {
    const char* Name;
    std::vector<TChild> Children;
    TRect Padding;           // left, top, right, bottom
    TSize Resize;            // the container's new client size (0: unchanged)
    std::vector<TRect> Expected;
};

// The container: a windowed control whose client area is its whole size.
class AlignTest : public ControlsTest {
protected:
    // The box is 300 by 200 inside a larger form, and the expected rectangles are reckoned from
    // that size.
    void SetUp() override {
        ControlsTest::SetUp();
        Form = ShowForm(Bounds(0, 0, 600, 500));
        Box = new TWinControl(Form);
        Box->SetBounds(0, 0, 300, 200);
        Box->SetParent(Form);
    }
    void TearDown() override {
        // Frees the box and the controls left on it too, and has to come before the base class's
        // own clean-up.
        delete Form;
        ControlsTest::TearDown();
    }
    TForm* Form = nullptr;
    TWinControl* Box = nullptr;
};

TEST_F(AlignTest, AlignmentsAndAnchorsPlaceChildren) {
    // In the case with all five alignments, the bars take 20 and 10 of the height and leave 170.
    // The sides then take 40 and 30 of the width and leave 230 for the client. That the client is
    // listed first makes no difference.
    const TAlignCase cases[] = {
        {"top bars stack in the order of their tops",
         {{alTop, Bounds(0, 50, 10, 20)}, {alTop, Bounds(0, 10, 10, 30)}},
         {},
         {},
         {Bounds(0, 30, 300, 20), Bounds(0, 0, 300, 30)}},
        {"bottom bars from the bottom up",
         {{alBottom, Bounds(0, 150, 10, 20)}, {alBottom, Bounds(0, 100, 10, 25)}},
         {},
         {},
         {Bounds(0, 180, 300, 20), Bounds(0, 155, 300, 25)}},
        {"sides take what the bars leave, the client the rest",
         {{alClient, Bounds(0, 0, 1, 1)},
          {alLeft, Bounds(0, 0, 40, 5)},
          {alTop, Bounds(0, 0, 5, 20)},
          {alRight, Bounds(0, 0, 30, 5)},
          {alBottom, Bounds(0, 0, 5, 10)}},
         {},
         {},
         {Bounds(40, 20, 230, 170), Bounds(0, 20, 40, 170), Bounds(0, 0, 300, 20), Bounds(270, 20, 30, 170),
          Bounds(0, 190, 300, 10)}},
        {"padding keeps the edges free",
         {{alTop, Bounds(0, 0, 5, 20)}, {alClient, Bounds(0, 0, 5, 5)}},
         Rect(5, 6, 7, 8),
         {},
         {Bounds(5, 6, 288, 20), Bounds(5, 26, 288, 166)}},
        {"margins take their room around the aligned control",
         {{alTop, Bounds(0, 0, 5, 20), true}, {alLeft, Bounds(0, 0, 40, 5), true}},
         {},
         {},
         {Bounds(3, 3, 294, 20), Bounds(3, 29, 40, 168)}},
        {"the aligned controls follow a resize",
         {{alTop, Bounds(0, 0, 5, 20)}, {alClient, Bounds(0, 0, 5, 5)}},
         {},
         {400, 250},
         {Bounds(0, 0, 400, 20), Bounds(0, 20, 400, 230)}},
        {"a bar of negative height is given none, as its window would be",
         {{alTop, Bounds(0, 0, 5, -42)}, {alTop, Bounds(0, 10, 5, 20)}, {alBottom, Bounds(0, 150, 5, -7)},
          {alBottom, Bounds(0, 100, 5, 15)}},
         {},
         {},
         {Bounds(0, 0, 300, 0), Bounds(0, 0, 300, 20), Bounds(0, 200, 300, 0), Bounds(0, 185, 300, 15)}},
        {"a side of negative width is given none",
         {{alLeft, Bounds(0, 0, -30, 5)}, {alLeft, Bounds(10, 0, 40, 5)}, {alRight, Bounds(250, 0, -5, 5)},
          {alClient, Bounds(0, 0, 5, 5)}},
         {},
         {},
         {Bounds(0, 0, 0, 200), Bounds(0, 0, 40, 200), Bounds(300, 0, 0, 200), Bounds(40, 0, 260, 200)}},
        {"with the client area used up, what stretches across it gets no size",
         {{alTop, Bounds(0, 0, 50, 20)}, {alClient, Bounds(0, 0, 5, 5)}, {alLeft, Bounds(0, 0, 10, 5)}},
         Rect(200, 0, 200, 0),
         {},
         {Bounds(200, 0, 0, 20), Bounds(210, 20, 0, 180), Bounds(200, 20, 10, 180)}},
        {"anchors keep the distances to their edges",
         {{alNone, Bounds(250, 150, 40, 30), false, {akRight, akBottom}},
          {alNone, Bounds(10, 10, 280, 20), false, {akLeft, akTop, akRight}},
          {alNone, Bounds(130, 90, 40, 20), false, {}},
          {alNone, Bounds(10, 100, 30, 30), false, {akLeft, akTop}}},
         {},
         {400, 300},
         {Bounds(350, 250, 40, 30), Bounds(10, 10, 380, 20), Bounds(180, 140, 40, 20), Bounds(10, 100, 30, 30)}},
    };
    for (const TAlignCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // An earlier case may have resized the box, so each one starts again from the same size.
        Box->SetBounds(0, 0, 300, 200);
        // Padding can exceed the box: 200 on the left and on the right of a width of 300 leaves
        // nothing, so the client gets width 0. A left bar still keeps its own 10, which moves the
        // client's left edge to 210.
        Box->GetPadding()->SetBounds(c.Padding.Left, c.Padding.Top, c.Padding.Right, c.Padding.Bottom);
        std::vector<TControl*> made;
        // The children take their places together, from where they start.
        Box->DisableAlign();
        for (const TChild& child : c.Children) {
            auto* g = new TGraphicControl(Form);
            g->SetBoundsRect(child.Start);
            // The margin is 3 on each side: a top bar becomes 300 - 6 = 294 wide. A left bar below
            // it starts at 3 + 20 + 3 + 3 = 29 and is 200 - 29 - 3 = 168 high.
            g->SetAlignWithMargins(child.WithMargins);
            g->SetParent(Box);
            g->SetAnchors(child.Anchors);
            g->SetAlign(child.Align);
            made.push_back(g);
        }
        Box->EnableAlign();
        // Growing by 100 each way shows the anchors: right and bottom move a child from 250 to
        // 350, left and right together stretch 280 to 380, and a child without anchors moves by
        // half, from 130 to 180.
        if (c.Resize.cx) Box->SetBounds(0, 0, c.Resize.cx, c.Resize.cy);
        for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(made[i]->GetBoundsRect(), c.Expected[i]) << "child " << i;
        // Removes the children so that they do not take room in the next case, which uses the same
        // box.
        for (TControl* m : made) delete m;
    }
}

TEST_F(AlignTest, AWindowedControlNeverHoldsANegativeSize) {
    // With a window and without one yet, as its window has or will have.
    auto* windowed = new TWinControl(Form);
    auto* unparented = new TWinControl(Form);
    windowed->SetParent(Box);
    // Gives this control its window right away; the other has no parent and stays without one.
    windowed->HandleNeeded();
    for (TWinControl* c : {windowed, unparented}) {
        c->SetBounds(1, 2, -5, -7);
        EXPECT_EQ(c->GetBoundsRect(), Bounds(1, 2, 0, 0));
        // Width and height are limited separately: the valid 30 stays while the -7 becomes 0.
        c->SetBounds(1, 2, 30, -7);
        EXPECT_EQ(c->GetBoundsRect(), Bounds(1, 2, 30, 0));
    }
    // A graphic control has no window to hold it to that.
    auto* graphic = new TGraphicControl(Form);
    graphic->SetBounds(1, 2, -5, -7);
    // Controls of this kind can carry a negative height into alignment, which is why the table
    // above has such bars.
    EXPECT_EQ(graphic->GetHeight(), -7);
}

TEST_F(AlignTest, BarsReadAtTheSamePlaceKeepTheOrderTheyWereWrittenIn) {
    // A collapsed bar (no height) written above another: both stand at 0.
    const String text = uR"(object Form1: TForm
  ClientHeight = 161
  ClientWidth = 304
  object Collapsed: TPanel
    Left = 0
    Top = 0
    Width = 304
    Height = 0
    Align = alTop
  end
  object Bar: TPanel
    Left = 0
    Top = 0
    Width = 304
    Height = 41
    Align = alTop
  end
end)";
    // The unique pointer is handed in to hold the component that was read, so the typed pointer
    // below is not deleted here.
    std::unique_ptr<TComponent> read;
    auto* form = test::ReadFormTextAs<TForm>(text, read);
    ASSERT_NE(form, nullptr);
    form->HandleNeeded();
    auto* collapsed = test::FindComponentAs<TPanel>(form, u"Collapsed");
    auto* bar = test::FindComponentAs<TPanel>(form, u"Bar");
    ASSERT_TRUE(collapsed && bar);
    // Both bars have Top 0, so their tops cannot decide; the order in the text does.
    EXPECT_EQ(collapsed->GetBoundsRect(), Bounds(0, 0, 304, 0));
    EXPECT_EQ(bar->GetBoundsRect(), Bounds(0, 0, 304, 41));
    // Opened, the collapsed bar is still the first.
    collapsed->SetHeight(30);
    EXPECT_EQ(collapsed->GetBoundsRect(), Bounds(0, 0, 304, 30));
    EXPECT_EQ(bar->GetBoundsRect(), Bounds(0, 30, 304, 41));
    // A bar moved onto another's place still goes before it.
    bar->SetTop(0);
    EXPECT_EQ(bar->GetBoundsRect(), Bounds(0, 0, 304, 41));
    EXPECT_EQ(collapsed->GetBoundsRect(), Bounds(0, 41, 304, 30));
}

TEST_F(AlignTest, ConstraintsLimitAnAlignedControlAndTheRestMovesUp) {
    auto* top = new TGraphicControl(Form);
    top->SetBounds(0, 0, 10, 40);
    // Caps the width that alTop would stretch to 300. The 180 left beside the bar are not offered
    // to the client, which begins below it at 40 with the full width.
    top->GetConstraints()->SetMaxWidth(120);
    top->SetParent(Box);
    top->SetAlign(alTop);
    auto* client = new TGraphicControl(Form);
    client->SetParent(Box);
    client->SetAlign(alClient);
    EXPECT_EQ(top->GetBoundsRect(), Bounds(0, 0, 120, 40));
    EXPECT_EQ(client->GetBoundsRect(), Bounds(0, 40, 300, 160));

    // A client control with a maximum gives the rest back.
    client->GetConstraints()->SetMaxHeight(100);
    EXPECT_EQ(client->GetBoundsRect(), Bounds(0, 40, 300, 100));
}

TEST_F(AlignTest, TurningABarToASideKeepsItsThickness) {
    auto* bar = new TGraphicControl(Form);
    bar->SetBounds(0, 0, 300, 25);
    bar->SetParent(Box);
    bar->SetAlign(alTop);
    // The thickness of 25 changes from height to width, and the height becomes the box's 200.
    // Keeping the old width of 300 would have filled the box.
    bar->SetAlign(alLeft);
    EXPECT_EQ(bar->GetBoundsRect(), Bounds(0, 0, 25, 200));
    // Anchors follow the alignment: a left bar is held at top and bottom too, and alNone returns
    // to left and top without moving the control.
    EXPECT_EQ(bar->GetAnchors(), (TAnchors{akLeft, akTop, akBottom}));
    bar->SetAlign(alNone);
    EXPECT_EQ(bar->GetAnchors(), (TAnchors{akLeft, akTop}));
    EXPECT_EQ(bar->GetBoundsRect(), Bounds(0, 0, 25, 200));
}

TEST_F(AlignTest, CustomAlignmentAsksTheContainer) {
    // The four integers are results: the control is placed where they stand when the handler
    // returns. ControlIndex counts from 0, so the lefts become 0 and 100.
    Box->OnAlignPosition = [](TWinControl*, TControl*, Integer& Left, Integer& Top, Integer& Width, Integer& Height,
                              TRect& AlignRect, const TAlignInfo& Info) {
        // Each custom control goes into a column of its own.
        Left = Info.ControlIndex * 100;
        Top = AlignRect.Top;
        Width = 90;
        Height = AlignRect.Height();
    };
    // Lets both controls be present before the handler is asked, so they are placed in one pass.
    Box->DisableAlign();
    auto* first = new TGraphicControl(Form);
    first->SetParent(Box);
    first->SetAlign(alCustom);
    auto* second = new TGraphicControl(Form);
    second->SetParent(Box);
    second->SetAlign(alCustom);
    Box->EnableAlign();
    EXPECT_EQ(first->GetBoundsRect(), Bounds(0, 0, 90, 200));
    EXPECT_EQ(second->GetBoundsRect(), Bounds(100, 0, 90, 200));
}

TEST_F(AlignTest, DisabledAlignmentWaitsUntilEnabled) {
    Box->DisableAlign();
    auto* client = new TGraphicControl(Form);
    client->SetBounds(1, 2, 3, 4);
    client->SetParent(Box);
    client->SetAlign(alClient);
    EXPECT_EQ(client->GetBoundsRect(), Bounds(1, 2, 3, 4));
    // The alignment asked for in the meantime is carried out here, without a further change to the
    // control or the box.
    Box->EnableAlign();
    EXPECT_EQ(client->GetBoundsRect(), Bounds(0, 0, 300, 200));
}

} // namespace
} // namespace velmora
