// The tree view's own painting, read back from the form's pixels.
#include "buttons/kxtreeview.h"

#include "platform/controls/edit.h"
#include "platform/graphics/color.h"
#include "tests/platform/controls/looks.h"
#include "tests/platform/controls/pixelprobe.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmora {
namespace {

// The view with its geometry in reach of the tests.
class TProbeTree : public TkxTreeView {
    VELMORA_CLASS(TProbeTree, TkxTreeView)
public:
    using TkxTreeView::TkxTreeView;
public:
    using TkxCustomTreeView::GetCenterPoint;
    using TkxCustomTreeView::LevelRect;
    using TkxCustomTreeView::StartX;
};

// The form is held by unique_ptr and the view by raw pointer: the view is created with the form as
// its owner, so Tree and Nodes must not be used once TearDown has reset the form. A test adds
// nodes, calls Repaint and then reads pixels with At, at points taken from LevelRect, StartX and
// DisplayRect.
class KxTreeViewPaintTest : public test::LooksTest {
protected:
    void SetUp() override {
        test::LooksTest::SetUp();
        test::AllLooks()[0].Apply(); // the classic look: boxes and frames, no themes
        Form.reset(ShowForm(Bounds(100, 100, 320, 240)));
        Tree = new TProbeTree(Form.get());
        Tree->SetBoundsRect(Bounds(10, 10, 240, 180));
        Tree->SetParent(Form.get());
        Nodes = Tree->GetItems();
    }
    void TearDown() override {
        // The form goes before the base fixture's TearDown, the reverse of SetUp, where the base
        // comes first.
        Form.reset();
        test::LooksTest::TearDown();
    }
    void Repaint() {
        // RDW_INVALIDATE without RDW_UPDATENOW only marks the windows as needing paint. The
        // painting comes when Pump handles the messages, so a pixel read before Pump could still
        // be the old one.
        RedrawWindow(Form->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        Pump();
    }
    COLORREF At(Integer X, Integer Y) { return test::PixelOf(Form.get(), Tree, TPoint{X, Y}); }
    COLORREF At(TPoint P) { return At(P.X, P.Y); }
    static COLORREF Rgb(TColor C) { return COLORREF(ColorToRGB(C)); }
    // Pixels of colour C in the rectangle.
    Integer Count(const TRect& R, COLORREF C) {
        // Right and Bottom are exclusive: TRect{x, top, x + 1, bottom} counts a single column of
        // pixels, and an empty rectangle gives 0.
        Integer n = 0;
        for (Integer y = R.Top; y < R.Bottom; ++y)
            for (Integer x = R.Left; x < R.Right; ++x) n += At(x, y) == C ? 1 : 0;
        return n;
    }

    std::unique_ptr<TForm> Form;
    TProbeTree* Tree = nullptr;
    TkxTreeNodes* Nodes = nullptr;
};

TEST_F(KxTreeViewPaintTest, TheOnlyRootGetsABoxWithASignAndLinesFromItsCentre) {
    TkxTreeNode* root = Nodes->Add(nullptr, u"root");
    Nodes->AddChild(root, u"child");
    Repaint();
    const TRect lr = Tree->LevelRect(root);
    const Integer x = Tree->StartX(root, lr);
    const Integer cy = Tree->GetCenterPoint(lr).Y;
    // Half the side of the box, never below 4: a level rectangle 16 pixels high gives max(8, 8) /
    // 2 = 4, one of 24 pixels gives 12 / 2 = 6. With half = 4, q is 2 and the plus sign's upright
    // is probed at cy - 2.
    const Integer half = std::max(lr.Height() / 2, 8) / 2;
    const Integer q = half / 2;
    // white box, framed in the button shadow, with a plus while collapsed
    EXPECT_EQ(At(x - half + 1, cy - half + 1), Rgb(clWhite));
    EXPECT_EQ(At(x - half, cy - half), Rgb(clBtnShadow));
    // The centre is black for a plus and for a minus alike, so only the next probe, above the
    // centre, tells the two signs apart.
    EXPECT_EQ(At(x, cy), Rgb(clBlack));
    EXPECT_EQ(At(x, cy - half + q), Rgb(clBlack));
    // nothing above the row's centre: the first root's line starts there
    const TRect row = root->DisplayRect(false);
    // The bottom edge cy - half is exclusive, which keeps the frame of the box itself out of the
    // count.
    EXPECT_EQ(Count(TRect{x, row.Top, x + 1, cy - half}, Rgb(clBtnShadow)), 0);
    // the horizontal line runs on to the icon area
    EXPECT_GT(Count(TRect{x + half + 1, cy, lr.Right, cy + 1}, Rgb(clBtnShadow)), 0);

    root->Expand(false);
    Repaint();
    EXPECT_EQ(At(x, cy), Rgb(clBlack));
    EXPECT_EQ(At(x, cy - half + q), Rgb(clWhite)); // a minus now
    // the child is the last one: its line ends above its row's bottom
    TkxTreeNode* child = root->GetFirstChild();
    const TRect crow = child->DisplayRect(false);
    const TRect clr = Tree->LevelRect(child);
    const Integer cx = Tree->StartX(child, clr);
    // For a row 16 pixels high this is Bottom - 7, that is row 9 counted from the top: the line
    // must show somewhere in rows 0 to 9 and nowhere in rows 10 to 15.
    const Integer end = crow.Bottom - (crow.Height() / 2 - 1);
    EXPECT_GT(Count(TRect{cx, crow.Top, cx + 1, end + 1}, Rgb(clBtnShadow)), 0);
    EXPECT_EQ(Count(TRect{cx, end + 1, cx + 1, crow.Bottom}, Rgb(clBtnShadow)), 0);
}

TEST_F(KxTreeViewPaintTest, WithoutShowRootRootsGetNoHorizontalLine) {
    Tree->SetOptions(Tree->GetOptions() - TkxTreeViewOptions{kxtvoShowRoot});
    TkxTreeNode* root = Nodes->Add(nullptr, u"root");
    Repaint();
    const TRect lr = Tree->LevelRect(root);
    // The count covers the whole level rectangle, so a vertical line or a box frame in the shadow
    // colour would fail it as well. The max with 0 keeps the probes inside the view if the
    // rectangle starts left of it.
    EXPECT_EQ(Count(TRect{std::max(0, lr.Left), lr.Top, lr.Right, lr.Bottom}, Rgb(clBtnShadow)), 0);
}

TEST_F(KxTreeViewPaintTest, SelectionColoursFollowFocusAndSettings) {
    Tree->SetOptions(Tree->GetOptions() - TkxTreeViewOptions{kxtvoHideSelection});
    TkxTreeNode* n = Nodes->Add(nullptr, u"selected");
    Nodes->Add(nullptr, u"other");
    n->SetSelected(true);
    // Another control has to hold the focus, so that the view paints its selection in the
    // unfocused colour.
    auto* elsewhere = new TEdit(Form.get());
    elsewhere->SetBoundsRect(Bounds(260, 10, 40, 20));
    elsewhere->SetParent(Form.get());
    elsewhere->SetFocus();
    Repaint();
    const TRect t = n->DisplayRect(true);
    const TPoint inside{t.Left + 1, t.Top + 2};
    EXPECT_EQ(At(inside), Rgb(clBtnFace)); // InactiveFocusColor
    // An inactive colour equal to the background would make the selection invisible; in that case
    // the view is expected to use a middle grey.
    Tree->SetInactiveFocusColor(Tree->GetColor());
    Repaint();
    EXPECT_EQ(At(inside), RGB(128, 128, 128));
    Tree->SetFocus();
    Repaint();
    EXPECT_EQ(At(TPoint{t.Left + 2, t.Top + 3}), Rgb(clHighlight));
}

TEST_F(KxTreeViewPaintTest, WithMultiSelectionOnlyListedNodesAreHighlighted) {
    Tree->GetMultiSelectAttributes()->SetEnabled(true);
    Tree->GetMultiSelectAttributes()->SetMultiSelectCheckbox(false);
    TkxTreeNode* a = Nodes->Add(nullptr, u"listed");
    TkxTreeNode* b = Nodes->Add(nullptr, u"selected only");
    a->SetMultiSelected(true);
    b->SetSelected(true);
    Tree->SetFocus();
    Repaint();
    const TRect ta = a->DisplayRect(true), tb = b->DisplayRect(true);
    EXPECT_EQ(At(ta.Left + 1, ta.Top + 2), Rgb(clHighlight));
    // The selected node that is not in the list must show no highlight pixel anywhere in its text
    // rectangle.
    EXPECT_EQ(Count(tb, Rgb(clHighlight)), 0);
}

TEST_F(KxTreeViewPaintTest, CheckBoxesLinksAndBoldTexts) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoAutoURL});
    TkxTreeNode* box = Nodes->Add(nullptr, u"box");
    box->SetCheckboxType(kxtvctCheckbox);
    TkxTreeNode* link = Nodes->Add(nullptr, u"link");
    link->SetStringData(u"https://example.org/");
    TkxTreeNode* bold = Nodes->Add(nullptr, u"bold");
    Tree->OnCalcNodeAttributes = [&](TObject*, TkxTreeNode* n, TkxItemStates) {
        if (n == bold) Tree->GetCanvas()->GetFont()->SetStyle(TFontStyles{fsBold});
    };
    Repaint();
    // the box sits in the state room left of the text
    const TRect lr = Tree->LevelRect(box);
    const TRect room{lr.Right + 1, lr.Top, box->DisplayRect(true).Left, lr.Bottom};
    // The check mark is detected by a change in the number of background pixels, so the test does
    // not depend on the mark's shape or colour.
    const Integer unchecked = Count(room, Rgb(clWindow));
    box->SetChecked(true);
    Repaint();
    EXPECT_NE(Count(room, Rgb(clWindow)), unchecked);
    // links are blue and underlined
    auto blueish = [&](TkxTreeNode* n) {
        const TRect t = n->DisplayRect(true);
        Integer count = 0;
        for (Integer y = t.Top; y < t.Bottom; ++y)
            for (Integer x = t.Left; x < t.Right; ++x) {
                const COLORREF c = At(x, y);
                // The limits accept nearly pure blue: RGB(0, 0, 255) counts, while white or a grey
                // such as RGB(240, 240, 240) fails on its red and green.
                count += GetBValue(c) >= 0xF0 && GetRValue(c) < 0x60 && GetGValue(c) < 0x60 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT(blueish(link), 10);
    EXPECT_EQ(blueish(box), 0);
    // a bold text is highlighted over its measured width plus 4
    bold->SetSelected(true);
    Tree->SetFocus();
    Repaint();
    const TRect tb = bold->DisplayRect(true);
    TCanvas* c = Tree->GetCanvas();
    // The canvas font is set up again from the view's font plus bold, so that TextWidth measures
    // with the font the handler gives the node.
    c->GetFont()->Assign(Tree->GetFont());
    c->GetFont()->SetStyle(TFontStyles{fsBold});
    const Integer w = c->TextWidth(u"bold");
    // With a measured width of 30 the highlight ends 34 pixels from the left: the probe at 32 is
    // inside it and the one at 36 is outside.
    EXPECT_EQ(At(tb.Left + w + 2, tb.Top + 3), Rgb(clHighlight));
    EXPECT_NE(At(tb.Left + w + 6, tb.Top + 3), Rgb(clHighlight));
}

TEST_F(KxTreeViewPaintTest, PaintsInEveryLook) {
    TkxTreeNode* fruit = Nodes->Add(nullptr, u"Fruit");
    TkxTreeNode* apple = Nodes->AddChild(fruit, u"Apple");
    apple->SetCheckboxType(kxtvctCheckbox);
    apple->SetChecked(true);
    TkxTreeNode* pear = Nodes->AddChild(fruit, u"Pear");
    pear->SetCheckboxType(kxtvctRadioGroup);
    Nodes->AddChild(pear, u"Conference");
    Nodes->Add(nullptr, u"Vegetables");
    Nodes->AddChild(Nodes->Add(nullptr, u"Nuts"), u"Walnut");
    Tree->FullExpand();
    pear->SetSelected(true);
    const std::vector<std::size_t> colours = SnapshotInEveryLook(Form.get(), "kxtreeview");
    // One figure is expected for each of three looks. The assertion stops the test here, since
    // with an empty vector the loop below would pass without checking anything.
    ASSERT_EQ(colours.size(), 3u);
    for (std::size_t n : colours) EXPECT_GT(n, 4u);
}

} // namespace
} // namespace velmora
