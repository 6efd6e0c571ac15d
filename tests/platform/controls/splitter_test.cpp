/*
 * Drives a splitter with mouse input and checks the size it gives the control beside it. The
 * fixture fills a form with a client panel; Panel then adds a control at a side, Split lays a
 * splitter against it and Drag pulls that splitter from its middle. The tests read the sizes back
 * and, for the line style, look at the window's surface while the button is still down.
 */
#include "platform/controls/splitter.h"

#include "platform/windows/input.h"
#include "tests/platform/controls/looks.h"
#include "tests/support/input.h"

#include <memory>

namespace velmora {
namespace {

using test::LooksTest;

// The form owns the panels and splitters, as it is passed to their constructors, so they go with
// it unless a test deletes them sooner.
class SplitterTest : public LooksTest {
protected:
    void SetUp() override {
        LooksTest::SetUp();
        Form.reset(ShowForm(Bounds(100, 100, 400, 300)));
        Client = Panel(alClient, Bounds(0, 0, 50, 50));
    }
    TWinControl* Panel(TAlign Align, TRect Where) {
        auto* p = new TWinControl(Form.get());
        p->SetBoundsRect(Where);
        p->SetAlign(Align);
        p->SetParent(Form.get());
        return p;
    }
    // A control aligned to a side with a splitter beside it.
    TSplitter* Split(TWinControl* Beside) {
        auto* s = new TSplitter(Form.get());
        s->SetAlign(Beside->GetAlign());
        // Aligning may have moved the control from the bounds given to Panel, so its present ones
        // are used.
        const TRect b = Beside->GetBoundsRect();
        // The splitter goes on the inner edge, between the control and the rest of the form: at x
        // = 100 for a left panel 100 wide, and 3 pixels before the left edge of a right one. Only
        // the thickness of 3 matters, as alignment stretches the length of 10.
        switch (Beside->GetAlign()) {
        case alLeft: s->SetBounds(b.Right, 0, 3, 10); break;
        case alRight: s->SetBounds(b.Left - 3, 0, 3, 10); break;
        case alTop: s->SetBounds(0, b.Bottom, 10, 3); break;
        default: s->SetBounds(0, b.Top - 3, 10, 3); break;
        }
        s->SetParent(Form.get());
        Pump();
        return s;
    }
    // Drags the splitter by (DX, DY) from its middle.
    void Drag(TSplitter* S, Integer DX, Integer DY, Integer Steps = 3) {
        // Both ends are fixed on the screen before the drag starts, so a splitter that moves along
        // with the mouse does not shift the target. In one 3 wide the press falls at x = 1.
        const TPoint from = S->ClientToScreen({S->GetWidth() / 2, S->GetHeight() / 2});
        test::DragTo(from, {from.X + DX, from.Y + DY}, Steps);
    }
    std::unique_ptr<TForm> Form;
    TWinControl* Client = nullptr;
};

TEST_F(SplitterTest, DraggingResizesTheControlItIsAlignedNextTo) {
    struct TCase {
        TAlign Align;
        TRect Bounds;
        Integer DX, DY;
        Integer Expected;
    };
    // Right and bottom controls grow against the direction of the drag: 80 wide and pulled by -50
    // gives 130, 60 high and pulled by -20 gives 80.
    const TCase cases[] = {
        {alLeft, Bounds(0, 0, 100, 10), 40, 0, 140},
        {alLeft, Bounds(0, 0, 100, 10), -30, 0, 70},
        {alRight, Bounds(300, 0, 80, 10), -50, 0, 130},
        {alTop, Bounds(0, 0, 10, 60), 0, 25, 85},
        {alBottom, Bounds(0, 200, 10, 60), 0, -20, 80},
    };
    for (const TCase& c : cases) {
        TWinControl* side = Panel(c.Align, c.Bounds);
        TSplitter* splitter = Split(side);
        EXPECT_EQ(splitter->FindResizeControl(), side) << c.Align;
        EXPECT_EQ(splitter->GetCursor(), c.Align == alLeft || c.Align == alRight ? crHSplit : crVSplit);
        Integer moved = 0;
        splitter->OnMoved = [&](TObject*) { ++moved; };
        Drag(splitter, c.DX, c.DY);
        const Integer size = c.Align == alLeft || c.Align == alRight ? side->GetWidth() : side->GetHeight();
        EXPECT_EQ(size, c.Expected) << c.Align;
        EXPECT_EQ(moved, 1) << "the line style resizes once, on release";
        EXPECT_FALSE(splitter->GetSizing());
        // The splitter stays beside the control it resized.
        EXPECT_EQ(splitter->FindResizeControl(), side) << c.Align;
        // The pair must go before the next case, or it would still take room at its side; the
        // first two cases both use the left. The handler goes with the splitter, before the
        // counter it refers to.
        delete splitter;
        delete side;
    }
}

TEST_F(SplitterTest, MinSizeHoldsForTheControlAndForWhatIsLeft) {
    TWinControl* left = Panel(alLeft, Bounds(0, 0, 100, 10));
    TSplitter* splitter = Split(left);
    splitter->SetMinSize(40);
    // 100 - 90 would leave 10, so the minimum of 40 decides.
    Drag(splitter, -90, 0);
    EXPECT_EQ(left->GetWidth(), 40);
    // What is left beside the aligned controls keeps MinSize too.
    TWinControl* right = Panel(alRight, Bounds(300, 0, 60, 10));
    // 500 is more than the form is wide, so the limit comes from the other end: the client panel
    // is squeezed to 40 and the left one gets what remains.
    Drag(splitter, 500, 0);
    EXPECT_EQ(left->GetWidth(), Form->GetClientWidth() - right->GetWidth() - splitter->GetWidth() - 40);
    EXPECT_EQ(Client->GetWidth(), 40);
    splitter->SetMinSize(0);
    EXPECT_EQ(splitter->GetMinSize(), 1);
}

TEST_F(SplitterTest, ResizeStylesAndOnCanResize) {
    TWinControl* left = Panel(alLeft, Bounds(0, 0, 100, 10));
    TSplitter* splitter = Split(left);
    std::vector<Integer> moves;
    splitter->OnMoved = [&](TObject*) { moves.push_back(left->GetWidth()); };

    // rsUpdate resizes as the mouse moves.
    splitter->SetResizeStyle(rsUpdate);
    Drag(splitter, 30, 0, 3);
    // Three steps of 10 pixels each resize at once, and the release adds no fourth move.
    EXPECT_EQ(moves, (std::vector<Integer>{110, 120, 130}));
    moves.clear();

    // rsPattern shows a line while dragging (drawn and erased again by
    // inverting) and resizes on release.
    splitter->SetResizeStyle(rsPattern);
    // The drag is done by hand here, because the surface has to be read between the press and the
    // release.
    const TPoint from = splitter->ClientToScreen({1, 5});
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    ASSERT_NE(surface, nullptr);
    TRect window;
    GetWindowRect(Form->GetHandle(), window);
    // A column of the line 20 pixels right of the splitter, as the window's
    // surface holds it.
    const TPoint line = splitter->ClientToScreen({21, 0});
    // Moved by 20, a line as wide as the splitter covers the offsets 20 to 22, so 21 is its
    // middle.
    const TRect column = Bounds(line.X - window.Left, line.Y - window.Top, 1, splitter->GetHeight());
    const COLORREF face = test::PixelAt(*surface, column.Left, column.Top);
    test::MouseDown(from);
    test::MouseMove({from.X + 20, from.Y});
    test::ProcessInput();
    EXPECT_TRUE(splitter->GetSizing());
    EXPECT_EQ(left->GetWidth(), 130);
    // A pattern need not change each pixel, so more than a third of the column is enough.
    EXPECT_GT(column.Height() - test::CountPixels(*surface, column, face), column.Height() / 3) << "the line shows";
    test::MouseMove({from.X + 10, from.Y});
    test::ProcessInput();
    EXPECT_TRUE(test::AllPixels(*surface, column, face)) << "the line moved on and left nothing behind";
    test::MouseUp({from.X + 10, from.Y});
    test::ProcessInput();
    EXPECT_EQ(left->GetWidth(), 140);
    EXPECT_EQ(moves, (std::vector<Integer>{140}));
    moves.clear();

    // OnCanResize sees each proposed size and may change or refuse it.
    std::vector<Integer> proposed;
    // The proposed size is judged before it is rounded: 140 + 35 = 175 is refused, while 140 + 25
    // = 165 passes and is cut to 160.
    splitter->OnCanResize = [&](TObject* Sender, Integer& NewSize, bool& Accept) {
        EXPECT_EQ(Sender, splitter);
        proposed.push_back(NewSize);
        if (NewSize > 170) Accept = false;
        NewSize = NewSize / 10 * 10;
    };
    Drag(splitter, 35, 0, 1);
    EXPECT_EQ(proposed, (std::vector<Integer>{175}));
    EXPECT_EQ(left->GetWidth(), 140) << "refused";
    EXPECT_TRUE(moves.empty());
    Drag(splitter, 25, 0, 1);
    EXPECT_EQ(left->GetWidth(), 160) << "changed by the handler";

    // rsNone: no line, the size on release.
    splitter->OnCanResize = nullptr;
    splitter->SetResizeStyle(rsNone);
    Drag(splitter, -60, 0);
    EXPECT_EQ(left->GetWidth(), 100);
}

TEST_F(SplitterTest, WithoutAControlBesideItADragDoesNothing) {
    auto* splitter = new TSplitter(Form.get());
    splitter->SetParent(Form.get());
    // With no side to look towards there is no control to resize, so the press must not start
    // sizing.
    splitter->SetAlign(alNone);
    splitter->SetBounds(200, 50, 3, 50);
    Pump();
    EXPECT_EQ(splitter->FindResizeControl(), nullptr);
    Drag(splitter, 30, 0);
    EXPECT_FALSE(splitter->GetSizing());
    EXPECT_EQ(Client->GetWidth(), Form->GetClientWidth());
}

TEST_F(SplitterTest, PaintsInEveryLook) {
    TWinControl* left = Panel(alLeft, Bounds(0, 0, 100, 10));
    TSplitter* splitter = Split(left);
    splitter->SetWidth(6);
    // The bound asks only that something was painted in each look.
    for (std::size_t colours : SnapshotInEveryLook(Form.get(), "splitter")) EXPECT_GE(colours, 1u);
}

} // namespace
} // namespace velmora
