/*
 * Checks the editor window for a data inspector's nested items, where a tree shows the items and
 * changes go to them at once. The fixture puts an inspector with the items A(A1,A2),B,C on a shown
 * form, since some tests click at positions in the tree and hold keys down. Shape writes the items
 * as text and Tree writes the nodes in a like form, so that both can be compared with an expected
 * nesting after a step. The window is held in the global InspectorPropEdit and is freed with the
 * inspector.
 */
#include "design/kxinspectorprop.h"

#include "design/kxinspectorprpedt.h"
#include "design/kxprpedt.h"
#include "design/kxprpfld.h"
#include "platform/controls/buttons.h"
#include "platform/data/datalink.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/services.h"
#include "recordview/kxdatainspector.h"
#include "tests/design/designfixtures.h"
#include "tests/design/designtest.h"

#include <memory>
#include <vector>

namespace velmora {
namespace {

// Inspector items as "caption" or "caption(children)" with "+" for expanded.
class InspectorItemsEditorTest : public test::DesignTest {
protected:
    void SetUp() override {
        test::DesignTest::SetUp();
        Root.reset(ShowForm(Bounds(50, 50, 500, 400)));
        Root->SetName(u"Form1");
        Designer = std::make_unique<TFormDesigner>(Root.get());
        Inspector = new TkxDataInspector(Root.get());
        Inspector->SetName(u"Inspector1");
        Inspector->SetParent(Root.get());
        TkxInspectorItem* a = Add(Inspector->GetItems(), u"A");
        Add(a->GetItems(), u"A1");
        Add(a->GetItems(), u"A2");
        // Expanded, so that opening the editor has an expansion to carry over to its tree.
        a->SetExpanded(true);
        Add(Inspector->GetItems(), u"B");
        Add(Inspector->GetItems(), u"C");
    }
    void TearDown() override {
        // A test that stopped early may have left Shift or Ctrl down, and the held key could then
        // disturb the next test.
        for (Word k : {VK_SHIFT, VK_CONTROL}) QueueKeyInput(k, false);
        Pump();
        delete Inspector; // frees an open editor
        Designer.reset();
        Root.reset();
        test::DesignTest::TearDown();
    }
    static TkxInspectorItem* Add(TkxInspectorCollection* C, const String& Caption) {
        TkxInspectorItem* i = C->Add();
        i->SetCaption(Caption);
        return i;
    }
    TInspectorPropEdit* Open() {
        TkxObjectViewComponentEditor editor(Inspector, Designer.get());
        editor.Edit();
        return InspectorPropEdit;
    }
    // The items as a nested text: "A(A1,A2),B,C".
    static String Shape(TkxInspectorCollection* C) {
        String s;
        for (Integer i = 0; i < C->GetCount(); ++i) {
            if (i) s += u",";
            s += C->GetItems(i)->GetCaption();
            if (C->GetItems(i)->GetItems()->GetCount()) s += u"(" + Shape(C->GetItems(i)->GetItems()) + u")";
        }
        return s;
    }
    // The tree the same way, by node text.
    static String TreeShape(TkxTreeNode* First) {
        // Node texts carry the index, so the result differs from Shape in its numbers: 0 - B,1 - C
        // against B,C.
        String s;
        for (TkxTreeNode* n = First; n; n = n->GetNextSibling()) {
            if (n != First) s += u",";
            s += n->GetText();
            if (n->GetFirstChild()) s += u"(" + TreeShape(n->GetFirstChild()) + u")";
        }
        return s;
    }
    String Tree(TInspectorPropEdit* F) { return TreeShape(F->TreeView->GetItems()->GetFirstNode()); }
    TkxTreeNode* Node(TInspectorPropEdit* F, const String& Caption) {
        // GetNext goes through the whole tree, down into children as well. The item's caption is
        // compared, since the node's text has the index in front. With equal captions the first
        // one wins, and callers must pass a caption that exists, as they use the result unchecked.
        for (TkxTreeNode* n = F->TreeView->GetItems()->GetFirstNode(); n; n = n->GetNext())
            if (static_cast<TObjTreeNode*>(n)->ObjItem->GetCaption() == Caption) return n;
        return nullptr;
    }
    void ClickNode(TInspectorPropEdit* F, const String& Caption, TShiftState Held = {}) {
        // The key goes down before the click and up after it, so the tree sees it held while it
        // handles the mouse.
        if (Held.Contains(ssShift)) QueueKeyInput(VK_SHIFT, true);
        if (Held.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, true);
        // This is the rectangle of the text alone, so a point 3 pixels in from its left and
        // halfway down hits the caption and not the expand button.
        const TRect r = Node(F, Caption)->DisplayRect(true);
        Click(F->TreeView, Point(r.Left + 3, (r.Top + r.Bottom) / 2));
        if (Held.Contains(ssShift)) QueueKeyInput(VK_SHIFT, false);
        if (Held.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, false);
        Pump();
    }
    std::vector<String> SelectedCaptions() const {
        std::vector<TPersistent*> v;
        Designer->GetSelections(v);
        std::vector<String> out;
        // Selected objects that are not inspector items are passed over, so an empty result does
        // not prove that nothing is selected.
        for (TPersistent* p : v)
            if (auto* i = dynamic_cast<TkxInspectorItem*>(p)) out.push_back(i->GetCaption());
        return out;
    }
    std::unique_ptr<TForm> Root;
    std::unique_ptr<TFormDesigner> Designer;
    TkxDataInspector* Inspector = nullptr;
};

TEST_F(InspectorItemsEditorTest, OpensOnTheSameNestingAndExpansion) {
    const Integer before = Designer->GetModifiedCount();
    TInspectorPropEdit* f = Open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetCaption(), u"Edit Inspector Items");
    EXPECT_TRUE(f->GetVisible());
    EXPECT_GT(Designer->GetModifiedCount(), before);
    EXPECT_EQ(Tree(f), u"0 - A(0 - A1,1 - A2),1 - B,2 - C");
    EXPECT_TRUE(Node(f, u"A")->GetExpanded());
    EXPECT_EQ(static_cast<TObjTreeNode*>(Node(f, u"B"))->Caption, u"B");
    // a second opening replaces the window
    TInspectorPropEdit* again = Open();
    // The old pointer f is not used again, since the second opening replaced its window.
    EXPECT_EQ(InspectorPropEdit, again);
    EXPECT_EQ(Tree(again), u"0 - A(0 - A1,1 - A2),1 - B,2 - C");
}

TEST_F(InspectorItemsEditorTest, ItemsPropertyEditorOpensItOnAnInspectorOnly) {
    TkxInspectorCollectionEditor editor(Designer.get(), 1);
    editor.SetPropEntry(0, Inspector, FindPropInfo(Inspector, u"Items"));
    EXPECT_EQ(editor.GetValue(), u"<Items>");
    EXPECT_EQ(editor.GetAttributes(), TPropertyAttributes{paDialog});
    editor.Edit();
    ASSERT_NE(InspectorPropEdit, nullptr);
    EXPECT_EQ(InspectorPropEdit->Inspector, Inspector);
    TkxInspectorCollectionEditor onItem(Designer.get(), 1);
    TkxInspectorItem* a = Inspector->GetItems()->GetItems(0);
    // The same property on an item instead of the inspector is read-only and offers no dialog.
    onItem.SetPropEntry(0, a, FindPropInfo(a, u"Items"));
    EXPECT_EQ(onItem.GetAttributes(), TPropertyAttributes{paReadOnly});
}

TEST_F(InspectorItemsEditorTest, NewItemsGoToTheSelectedLevel) {
    TInspectorPropEdit* f = Open();
    f->NewItemButton->Click(); // nothing selected: top level
    EXPECT_EQ(Inspector->GetItems()->GetCount(), 4);
    f->TreeView->SetSelected(Node(f, u"A1"));
    // A new item goes beside the selected node: with A1 selected it joins A's children, 2 to 3.
    f->NewItemButton->Click();
    EXPECT_EQ(Inspector->GetItems()->GetItems(0)->GetItems()->GetCount(), 3);
    f->TreeView->SetSelected(Node(f, u"B"));
    // A sub-item goes below the selected node instead, so B gets its first child, and that child
    // becomes the selected node.
    f->NewSubItemButton->Click();
    TkxInspectorItem* b = Inspector->GetItems()->GetItems(1);
    ASSERT_EQ(b->GetItems()->GetCount(), 1);
    EXPECT_EQ(b->GetItems()->GetItems(0)->ParentItem, b);
    EXPECT_EQ(static_cast<TObjTreeNode*>(f->TreeView->GetSelected())->ObjItem, b->GetItems()->GetItems(0));
    EXPECT_EQ(Tree(f), u"0 - A(0 - A1,1 - A2,2 - <InspectorItem>),1 - B(0 - <InspectorItem>),2 - C,3 - <InspectorItem>");
}

TEST_F(InspectorItemsEditorTest, DeleteFreesTheSubtree) {
    TInspectorPropEdit* f = Open();
    f->TreeView->SetSelected(Node(f, u"A"));
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"A"}));
    f->DeleteButton->Click();
    // A1 and A2 go with their parent, and the nodes left are renumbered from 0.
    EXPECT_EQ(Shape(Inspector->GetItems()), u"B,C");
    EXPECT_EQ(Tree(f), u"0 - B,1 - C");
    // Which item is selected after a delete is left open; it just must not be the freed one.
    for (const String& c : SelectedCaptions()) EXPECT_NE(c, u"A");
    // nothing selected: nothing goes
    f->TreeView->SetSelected(nullptr);
    f->DeleteButton->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"B,C");
}

TEST_F(InspectorItemsEditorTest, MovesStopAtTheEnds) {
    TInspectorPropEdit* f = Open();
    f->TreeView->SetSelected(Node(f, u"A"));
    // A is first in its level, so the move does nothing; the last item C is tried the same way
    // below.
    f->MoveUpButton->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(A1,A2),B,C");
    f->MoveDownButton->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"B,A(A1,A2),C");
    EXPECT_EQ(Tree(f), u"0 - B,1 - A(0 - A1,1 - A2),2 - C");
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"A"}));
    f->TreeView->SetSelected(Node(f, u"C"));
    f->MoveDownButton->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"B,A(A1,A2),C");
    f->TreeView->SetSelected(Node(f, u"A2"));
    // A move stays within the item's own level: A2 passes A1 but does not leave A.
    f->MoveUpButton->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"B,A(A2,A1),C");
}

TEST_F(InspectorItemsEditorTest, CtrlClicksMarkSeveralItemsAndAPlainClickOne) {
    TInspectorPropEdit* f = Open();
    ClickNode(f, u"A");
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"A"}));
    // Ctrl adds to what is marked instead of replacing it, and the marked items together become
    // the designer's selection.
    ClickNode(f, u"B", TShiftState{ssCtrl});
    ClickNode(f, u"C", TShiftState{ssCtrl});
    EXPECT_TRUE(f->TreeView->MultiSelectActive);
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"A", u"B", u"C"}));
    ClickNode(f, u"B");
    EXPECT_FALSE(f->TreeView->MultiSelectActive);
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"B"}));
    // Shift to another level marks nothing beyond clearing
    ClickNode(f, u"A1", TShiftState{ssShift});
    // A1 lies below A while B is at the top level, so no run can be formed between them and B
    // stays the selection.
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"B"}));
    // Shift within the level marks the run
    ClickNode(f, u"A");
    ClickNode(f, u"C", TShiftState{ssShift});
    // The run covers one level: B between the two clicks is marked, while A's children are not,
    // although their nodes lie in between.
    EXPECT_EQ(SelectedCaptions(), (std::vector<String>{u"A", u"B", u"C"}));
    // Delete takes every marked item
    f->DeleteButton->Click();
    EXPECT_EQ(Inspector->GetItems()->GetCount(), 0);
}

TEST_F(InspectorItemsEditorTest, DroppedItemsFollowTheirNodes) {
    TInspectorPropEdit* f = Open();
    // Drops the selected node on the caption of Target. With Shift the item becomes a child of
    // Target; without it, the item takes the place before Target.
    auto dropOn = [&](const String& Target, bool Shift) {
        if (Shift) QueueKeyInput(VK_SHIFT, true);
        // The key press must be handled before the drop, since the drop handler is called directly
        // and not through the message queue.
        Pump();
        const TRect r = Node(f, Target)->DisplayRect(true);
        f->TreeViewDragDrop(f->TreeView, f->TreeView, r.Left + 3, (r.Top + r.Bottom) / 2);
        if (Shift) QueueKeyInput(VK_SHIFT, false);
        Pump();
    };
    f->TreeView->SetSelected(Node(f, u"C"));
    dropOn(u"B", true);
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(A1,A2),B(C)");
    EXPECT_EQ(Inspector->GetItems()->GetItems(1)->GetItems()->GetItems(0)->ParentItem,
              Inspector->GetItems()->GetItems(1));
    f->TreeView->SetSelected(Node(f, u"B"));
    dropOn(u"A1", false);
    // B is put in front of A1 and brings its child C along; A1 and A2 move down by one.
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(B(C),A1,A2)");
    EXPECT_EQ(Tree(f), u"0 - A(0 - B(0 - C),1 - A1,2 - A2)");
    // onto its own sub-item: nothing
    Node(f, u"B")->SetExpanded(true);
    // An item dropped into its own subtree would be cut off from the rest of the tree, so that
    // drop must change nothing.
    f->TreeView->SetSelected(Node(f, u"B"));
    dropOn(u"C", true);
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(B(C),A1,A2)");
    // on empty space: the end of the drop target's level, the item with it
    f->TreeView->SetSelected(Node(f, u"C"));
    f->TreeView->SetDropTarget(Node(f, u"A1"));
    f->TreeViewDragDrop(f->TreeView, f->TreeView, 2, f->TreeView->GetClientHeight() - 2);
    // The point near the lower edge lies below the nodes, so the level comes from the drop target
    // A1: C leaves B and goes to the end of A's children.
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(B,A1,A2,C)");
    EXPECT_EQ(Tree(f), u"0 - A(0 - B,1 - A1,2 - A2,3 - C)");
    // The drop clears the target, which is why the next one has none to go by.
    EXPECT_EQ(f->TreeView->GetDropTarget(), nullptr);
    // with no drop target: the top level
    f->TreeView->SetSelected(Node(f, u"A2"));
    f->TreeViewDragDrop(f->TreeView, f->TreeView, 2, f->TreeView->GetClientHeight() - 2);
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(B,A1,C),A2");
    // A top-level item has no parent item, so the old link to A must be gone.
    EXPECT_EQ(Inspector->GetItems()->GetItems(1)->ParentItem, nullptr);
}

TEST_F(InspectorItemsEditorTest, CaptionTypedInTheObjectInspectorShowsAtOnce) {
    TInspectorPropEdit* f = Open();
    f->TreeView->SetSelected(Node(f, u"B"));
    // The caption is set on the item itself; the open tree has to follow without the test asking
    // for it.
    Inspector->GetItems()->GetItems(1)->SetCaption(u"Bee");
    EXPECT_EQ(f->TreeView->GetSelected()->GetText(), u"1 - Bee");
    EXPECT_EQ(static_cast<TObjTreeNode*>(f->TreeView->GetSelected())->Caption, u"Bee");
}

TEST_F(InspectorItemsEditorTest, AddFieldsNeedsADataSetAndACancelChangesNothing) {
    TInspectorPropEdit* f = Open();
    f->Button5->Click();
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"DataInspector does not reference a dataset.");
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(A1,A2),B,C");

    test::TkxTable* table = test::BuildTable(Root.get(), {u"Name:String", u"City:String"});
    table->FieldByName(u"City")->SetDisplayLabel(u"Town");
    auto* source = new TDataSource(Root.get());
    source->SetDataSet(table);
    Inspector->SetDataSource(source);
    // B now shows the field Name, which takes that field out of the picker's offer and leaves
    // City.
    Inspector->GetItems()->GetItems(1)->SetDataField(u"Name");
    Responder.OnModalForm([](TCustomForm* Form) {
        auto* picker = dynamic_cast<TkxSelectField*>(Form);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->ListBox1->GetItems()->GetCount(), 1); // Name is taken
        Form->SetModalResult(mrCancel);
    });
    f->Button5->Click();
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(A1,A2),B,C");
    EXPECT_EQ(Tree(f), u"0 - A(0 - A1,1 - A2),1 - B,2 - C");

    Responder.OnModalForm([](TCustomForm* Form) {
        auto* picker = dynamic_cast<TkxSelectField*>(Form);
        picker->ListBox1->SetSelected(0, true);
        Form->SetModalResult(mrOk);
    });
    f->Button5->Click();
    // The new item takes the field's display label Town as its caption, while DataField keeps the
    // field name City.
    EXPECT_EQ(Shape(Inspector->GetItems()), u"A(A1,A2),B,C,Town");
    EXPECT_EQ(Inspector->GetItems()->GetItems(3)->GetDataField(), u"City");
    EXPECT_EQ(Tree(f), u"0 - A(0 - A1,1 - A2),1 - B,2 - C,3 - Town");
}

TEST_F(InspectorItemsEditorTest, TheInspectorFreesItsEditor) {
    Open();
    delete Inspector;
    // TearDown deletes the inspector as well; with null that does nothing.
    Inspector = nullptr;
    EXPECT_EQ(InspectorPropEdit, nullptr);
}

} // namespace
} // namespace velmora
