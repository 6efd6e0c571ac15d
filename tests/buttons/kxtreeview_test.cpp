/*
 * Drives a tree view through window messages and simulated input and checks its node stream, node
 * operations, window re-creation, selection, dragging, label editing, links and hints. The fixture
 * puts a fresh view on a form for each test; Saved and Load turn the tree into bytes and back, and
 * several tests compare those bytes to show that nothing changed. Entry and Stream build the same
 * format by hand, with sizes and counts that may contradict the content. Timed behaviour is
 * stepped with Clock::Advance, and Pump handles queued messages before results are read.
 */
#include "buttons/kxtreeview.h"

#include "foundation/kxintl.h"
#include "platform/windows/sysmetrics.h"

#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/edit.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/paint.h"
#include "platform/windows/shell.h"
#include "tests/support/controlstest.h"
#include "tests/support/input.h"
#include "tests/support/tempfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A form with one tree view on it, the tree 200 by 150 pixels.
class KxTreeViewTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        // The form must exist before the view, which takes it as owner and parent. Tree and Nodes
        // are plain pointers and end with the form in TearDown.
        Form.reset(ShowForm(Bounds(100, 100, 320, 240)));
        Tree = new TkxTreeView(Form.get());
        Tree->SetBoundsRect(Bounds(10, 10, 200, 150));
        Tree->SetParent(Form.get());
        Nodes = Tree->GetItems();
    }
    void TearDown() override {
        Form.reset();
        test::ControlsTest::TearDown();
    }

    // Writes into a fresh memory stream, so the result starts at byte 0 and holds this one save.
    // Comparing two results compares the saved state of the whole tree, not just its texts.
    TBytes Saved() {
        TBytesStream s;
        Tree->SaveToStream(&s);
        return s.GetBytes();
    }
    // Exceptions from the reader pass through to the caller, which the tests of damaged streams
    // rely on.
    void Load(const TBytes& bytes) {
        TBytesStream s(bytes);
        Tree->LoadFromStream(&s);
    }
    // A client point of the node's row where the hit test has Part.
    TPoint PointOn(TkxTreeNode* Node, TkxHitTest Part) {
        const TRect row = Node->DisplayRect(false);
        const Integer y = row.Top + row.Height() / 2;
        // Walks the middle line of the row from the left and returns the first point whose hit
        // test reports Part. The node must be visible, and a result depends on the current layout,
        // so take it again after scrolling, expanding or changing images.
        for (Integer x = 0; x < row.Right; ++x)
            if (Tree->GetHitTestInfoAt(x, y).Contains(Part)) return TPoint{x, y};
        // ADD_FAILURE marks the test as failed but does not stop it, so a point at the row's left
        // edge is still returned.
        ADD_FAILURE() << "no such part in the row";
        return TPoint{0, y};
    }
    void ClickOn(TkxTreeNode* Node, TkxHitTest Part, TShiftState Shift = {}) {
        // The point is in client coordinates of the view's window. Pump then lets messages posted
        // by the click take effect before the caller checks anything.
        test::Click(Tree->GetHandle(), PointOn(Node, Part), ssLeft, Shift);
        Pump();
    }
    // Texts come in the order of the multi-selection list, so the tests that compare them also fix
    // that order.
    std::vector<String> MultiSelected() {
        std::vector<String> texts;
        for (Integer i = 0; i < Tree->GetMultiSelectListCount(); ++i)
            texts.push_back(Tree->GetMultiSelectList(i)->GetText());
        return texts;
    }

    std::unique_ptr<TForm> Form;
    TkxTreeView* Tree = nullptr;
    TkxTreeNodes* Nodes = nullptr;
};

// Reads four bytes, lowest first; at + 3 must lie within b. The shifts work on the unsigned
// Cardinal, so a top byte of 0x80 or more is well defined, and FF FF FF FF comes out as -1.
Integer Le32(const TBytes& b, size_t at) {
    return Integer(Cardinal(b[at]) | Cardinal(b[at + 1]) << 8 | Cardinal(b[at + 2]) << 16 | Cardinal(b[at + 3]) << 24);
}

// Appends to the end of b, lowest byte first: 258 becomes 02 01 00 00 and -1 becomes four FF
// bytes.
void PutLe32(TBytes& b, Integer v) {
    for (int i = 0; i < 4; ++i) b.push_back(Byte(Cardinal(v) >> (8 * i)));
}

// The record of this build: Data is as wide as a pointer.
constexpr size_t DataWidth = sizeof(void*);
// The part of a record before its text. The 12 bytes are three 32-bit numbers, two string sizes
// and the child count, and the final byte is the text length. With 8-byte pointers this is 43,
// with 4-byte pointers 39.
constexpr size_t Fixed = 22 + DataWidth + 12 + 1;

// One node entry as the stream holds it.
constexpr Integer Auto = INT32_MIN;

// Builds one node: a 32-bit record size, the fixed part, the text, then the bytes of s1. With
// size1 and recordSize left at Auto the stored sizes match the content; any other value is written
// as given, so a test can make a size lie. The text must be at most 255 bytes, because its length
// is stored in one byte.
TBytes Entry(const std::string& text, Integer count, const std::string& s1 = "", Integer size1 = Auto,
             Integer recordSize = Auto) {
    TBytes rec(Fixed, 0);
    PutLe32(rec, 0); // placeholder, trimmed below
    rec.resize(Fixed);
    // Overwrites four bytes inside the fixed part in place, unlike PutLe32, which would lengthen
    // the record.
    auto put = [&](size_t at, Integer v) {
        for (int i = 0; i < 4; ++i) rec[at + size_t(i)] = Byte(Cardinal(v) >> (8 * i));
    };
    // State and overlay index are -1, the values a newly added node is saved with.
    put(8, -1);
    put(12, -1);
    // The stored size normally equals the length of s1. The number after it, the size of the
    // second string, is 0, so no second string follows.
    put(22 + DataWidth, size1 != Auto ? size1 : Integer(s1.size()));
    put(26 + DataWidth, 0);
    put(30 + DataWidth, count);
    rec[Fixed - 1] = Byte(text.size());
    rec.insert(rec.end(), text.begin(), text.end());
    TBytes out;
    // The size counts the record alone, without its own four bytes and without s1, which follows
    // the record.
    PutLe32(out, recordSize != Auto ? recordSize : Integer(rec.size()));
    out.insert(out.end(), rec.begin(), rec.end());
    out.insert(out.end(), s1.begin(), s1.end());
    return out;
}

// The root count is written as given and is not checked against the entries. Entries follow in
// depth-first order, a node's children directly after it, so a chain of nested nodes is simply a
// list of entries with a count of 1 and a leaf at the end.
TBytes Stream(Integer roots, std::vector<TBytes> entries) {
    TBytes out;
    PutLe32(out, roots);
    for (auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

// A node class of a descendant view, with a field of its own.
class TFieldNode : public TkxTreeNode {
    VELMORA_CLASS(TFieldNode, TkxTreeNode)
public:
    using TkxTreeNode::TkxTreeNode;
    String FieldName;
};

// A descendant view whose nodes are field nodes; its window may keep the
// control's own tool tips.
class TFieldTree : public TkxTreeView {
public:
    // The node class is set in the constructor, before a node can be added, so that no node of the
    // plain class gets into the view.
    explicit TFieldTree(TComponent* AOwner) : TkxTreeView(AOwner) { FNodeClass = TkxTreeNodeClass::Of<TFieldNode>(); }
    // Lets a test swap the class later, including for an empty one from which no node can be made.
    void SetNodeClass(TkxTreeNodeClass Value) { FNodeClass = Value; }
    using TkxTreeView::GetItemHeight;
    using TkxTreeView::GetScrollTime;
    using TkxTreeView::SetItemHeight;
    using TkxTreeView::SetScrollTime;
    // Read when the window's parameters are made, so it has to be set before the view gets its
    // window.
    bool ControlToolTips = false;

protected:
    void CreateParams(TCreateParams& Params) override {
        TkxTreeView::CreateParams(Params);
        // The flag is cleared after the inherited call, which fills in Style; cleared earlier, the
        // bit would be set again.
        if (ControlToolTips) Params.Style &= ~TVS_NOTOOLTIPS;
    }
};

// ---- the node stream

TEST_F(KxTreeViewTest, AnEmptyTreeIsFourZeroBytesAndLoadsBackEmpty) {
    // An empty tree is saved as nothing but its root count of 0.
    EXPECT_EQ(Saved(), (TBytes{0, 0, 0, 0}));
    // A node is added first so that the load has something to remove: loading replaces the content
    // instead of adding to it.
    Nodes->Add(nullptr, u"gone");
    Load(TBytes{0, 0, 0, 0});
    EXPECT_EQ(Nodes->GetCount(), 0);
    EXPECT_EQ(Tree->GetStreamVersion(), 1);
}

TEST_F(KxTreeViewTest, ARootNodeIsItsCountSizeAndRecord) {
    Nodes->Add(nullptr, u"abc");
    const TBytes b = Saved();
    // The four parts are root count, record size, fixed part and text. With 8-byte pointers that
    // is 4 + 4 + 43 + 3 = 54 bytes, and the record size below is 46.
    ASSERT_EQ(b.size(), 4 + 4 + Fixed + 3);
    EXPECT_EQ(Le32(b, 0), 1);
    EXPECT_EQ(Le32(b, 4), Integer(Fixed + 3));
    EXPECT_EQ(Le32(b, 8), 0);      // ImageIndex
    EXPECT_EQ(Le32(b, 12), 0);     // SelectedIndex
    EXPECT_EQ(Le32(b, 16), -1);    // StateIndex
    EXPECT_EQ(Le32(b, 20), -1);    // OverlayIndex
    // The record starts at byte 8 after the two numbers, so the last byte of its fixed part is at
    // 8 + Fixed - 1, directly before the text.
    EXPECT_EQ(b[8 + Fixed - 1], 3); // text length
    EXPECT_EQ(std::string(b.end() - 3, b.end()), "abc");
}

TEST_F(KxTreeViewTest, ATreeReadsBackByteForByteThroughStreamsAndFiles) {
    TkxTreeNode* fruit = Nodes->Add(nullptr, u"Fruit");
    TkxTreeNode* apple = Nodes->AddChild(fruit, u"Äpfel");
    apple->SetStringData(u"https://example.org/apple");
    apple->SetStringData2(u"second");
    apple->SetCheckboxType(kxtvctCheckbox);
    apple->SetChecked(true);
    apple->SetGrayed(true);
    TkxTreeNode* pear = Nodes->AddChild(fruit, u"Pear");
    pear->SetImageIndex(3);
    pear->SetSelectedIndex(4);
    pear->SetOverlayIndex(1);
    Nodes->AddChild(pear, u"Conference")->SetCheckboxType(kxtvctRadioGroup);
    Nodes->Add(nullptr, u"Nuts");
    fruit->Expand(false);
    // Without this option the load would leave the fruit node collapsed, and the second save would
    // differ from the first.
    Tree->SetStreamExpandedNode(true);
    const TBytes first = Saved();

    Load(first);
    EXPECT_EQ(Saved(), first);
    // The lower-case spelling must find nothing: if it does find a node, the expression gives
    // nullptr and the assertion below fails. The search ignores case for plain letters, as the
    // lookup of BA in another test shows, but not for Ä.
    TkxTreeNode* a = Nodes->FindNode(u"äpfel", false) ? nullptr : Nodes->FindNode(u"Äpfel", false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetStringData(), u"https://example.org/apple");
    EXPECT_TRUE(a->GetChecked());
    EXPECT_TRUE(a->GetGrayed());
    EXPECT_EQ(a->GetLevel(), 1);

    test::TTempFolder dir;
    const String file = Utf8ToString(dir.File("tree.bin"));
    Tree->SaveToFile(file);
    // The tree is emptied so that the comparison below can only succeed with nodes read from the
    // file.
    Nodes->Clear();
    Tree->LoadFromFile(file);
    EXPECT_EQ(Saved(), first);
    EXPECT_THROW(Tree->LoadFromFile(Utf8ToString(dir.File("missing.bin"))), EFOpenError);
}

TEST_F(KxTreeViewTest, StreamEdgeCases) {
    // a text beyond 255 bytes is cut; string data ends at a zero character
    const String longText(300, u'x');
    TkxTreeNode* n = Nodes->Add(nullptr, longText);
    // The explicit length of 5 keeps the zero character and the letters after it in the string, so
    // it is the stream that cuts the value to ab.
    n->SetStringData(String(u"ab\0cd", 5));
    const TBytes b = Saved();
    // The text length is a single byte, so 255 is the most a record can hold: 43 + 255 = 298 with
    // 8-byte pointers.
    EXPECT_EQ(Le32(b, 4), Integer(Fixed + 255));
    Load(b);
    EXPECT_EQ(Nodes->GetFirstNode()->GetText(), String(255, u'x'));
    EXPECT_EQ(Nodes->GetFirstNode()->GetStringData(), u"ab");

    // loading starts at byte 0 whatever the position; saving at the position
    TBytesStream s;
    Tree->SaveToStream(&s);
    const Int64 size = s.GetSize();
    s.SetPosition(size);
    Tree->SaveToStream(&s);
    // The second save began at the end of the first and appended a full copy.
    EXPECT_EQ(s.GetSize(), 2 * size);
    // The position is in the middle of the first copy. Reading from there would not start at a
    // root count, so a correct load has to go back to byte 0. The second copy behind the first is
    // ignored, and one node results.
    s.SetPosition(size / 2);
    Nodes->Clear();
    Tree->LoadFromStream(&s);
    EXPECT_EQ(Nodes->GetCount(), 1);
}

TEST_F(KxTreeViewTest, OverlayIndicesBeyondTheSlotsTakeTheLastOne) {
    TImageList images(nullptr);
    images.SetWidth(16);
    images.SetHeight(16);
    TBitmap face(Integer(16), Integer(16));
    images.Add(&face, nullptr);
    Tree->SetImages(&images);
    // A stored overlay index is any 32-bit value; this one is the largest.
    TBytes stored = Stream(1, {Entry("a", 0)});
    // Byte 20 is the overlay index of the first record: 4 for the root count, 4 for the record
    // size and 12 within the record.
    for (int i = 0; i < 4; ++i) stored[20 + size_t(i)] = Byte(Cardinal(INT32_MAX) >> (8 * i));
    Load(stored);
    TkxTreeNode* n = Nodes->GetFirstNode();
    ASSERT_NE(n, nullptr);
    n->SetImageIndex(0);
    struct Case {
        // The expected slot is the index plus one, held between 0 and 15: -1 gives 0, 0 gives 1,
        // and 14 and 15 both give 15. The limit has to apply before the addition, since INT32_MAX
        // + 1 would overflow.
        Integer index;
        UINT slot;
    } cases[] = {{INT32_MAX, 15}, {-1, 0}, {0, 1}, {14, 15}, {15, 15}, {1000, 15}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        n->SetOverlayIndex(c.index);
        TTVItem item{};
        // The state is asked from the window itself, which shows the slot the control was given
        // and not the index the node remembers.
        item.mask = TVIF_STATE;
        item.hItem = n->GetItemId();
        item.stateMask = TVIS_OVERLAYMASK;
        SendMessage(Tree->GetHandle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        EXPECT_EQ(item.state & TVIS_OVERLAYMASK, INDEXTOOVERLAYMASK(c.slot)) << c.index;
        // Painting draws the image with the node's overlay.
        Tree->Repaint();
        // The limit applies to the slot passed to the control; the node still returns the index
        // exactly as set.
        EXPECT_EQ(n->GetOverlayIndex(), c.index);
    }
    // The stream keeps the index as it was set.
    n->SetOverlayIndex(INT32_MAX);
    Load(Saved());
    EXPECT_EQ(Nodes->GetFirstNode()->GetOverlayIndex(), INT32_MAX);
    // The image list is local to this test while the view lives on until TearDown, so the view
    // must let go of it first.
    Tree->SetImages(nullptr);
}

TEST_F(KxTreeViewTest, StoredDataIsNeverPutBackAsAPointer) {
    Integer value = 7;
    // A non-null pointer is needed here, as the check after loading would otherwise pass without
    // proving anything.
    Nodes->AddObject(nullptr, u"with data", &value);
    const TBytes b = Saved();
    Load(b);
    EXPECT_EQ(Nodes->GetFirstNode()->GetData(), nullptr);
}

TEST_F(KxTreeViewTest, ExpandedStateLoadsOnlyWhenAsked) {
    TkxTreeNode* parent = Nodes->Add(nullptr, u"parent");
    Nodes->AddChild(parent, u"child");
    parent->Expand(false);
    const TBytes b = Saved();
    // The expanded flag is in the bytes in both cases; the option decides whether loading acts on
    // it. The same bytes are therefore loaded twice, with the option off and then on.
    Load(b);
    EXPECT_FALSE(Nodes->GetFirstNode()->GetExpanded());
    Tree->SetStreamExpandedNode(true);
    Load(b);
    EXPECT_TRUE(Nodes->GetFirstNode()->GetExpanded());
}

TEST_F(KxTreeViewTest, LoadingCheckedNodesFiresTheirEventsAndKeepsOneRadioChecked) {
    for (const Char* t : {u"r1", u"r2"}) {
        TkxTreeNode* r = Nodes->Add(nullptr, t);
        r->SetCheckboxType(kxtvctRadioGroup);
    }
    Nodes->GetFirstNode()->SetChecked(true);
    // Both nodes are roots and so belong to one radio group: checking the second clears the first.
    Nodes->GetFirstNode()->GetNextSibling()->SetChecked(true);
    EXPECT_FALSE(Nodes->GetFirstNode()->GetChecked());
    // force both checked in the stream: the second one loaded wins
    TBytes b = Saved();
    // Byte 25 is the checked flag of r1: 4 bytes of root count, 4 of record size, then offset 17
    // in the record. The stream now claims two checked radio nodes in one group, a state the view
    // itself would not save.
    b[4 + 4 + 17] = 1;
    std::vector<String> toggled;
    // Set after the nodes were checked by hand, so the list holds just the events that come from
    // loading.
    Tree->OnToggleCheckbox = [&](TObject*, TkxTreeNode* n) { toggled.push_back(n->GetText()); };
    Load(b);
    // Both nodes report their check in stream order. r2 comes later and takes the check from r1,
    // without a third event for r1.
    EXPECT_EQ(toggled, (std::vector<String>{u"r1", u"r2"}));
    EXPECT_FALSE(Nodes->GetFirstNode()->GetChecked());
    EXPECT_TRUE(Nodes->GetFirstNode()->GetNextSibling()->GetChecked());
}

TEST_F(KxTreeViewTest, AHostileStreamIsRefusedBeforeAllocatingOrRecursing) {
    struct Case {
        const char* Name;
        TBytes Bytes;
    };
    // Each case breaks one number or cuts the data short. The large values matter because a reader
    // that believed them would reserve memory or loop before noticing that the stream has ended.
    std::vector<Case> cases = {
        {"truncated count", TBytes{1, 0}},
        {"negative root count", Stream(-1, {})},
        {"root count beyond the stream", Stream(0x7FFFFFFF, {Entry("a", 0)})},
        {"record size beyond the stream", Stream(1, {Entry("a", 0, "", Auto, 0x7FFFFFF0)})},
        {"record smaller than its fixed part", Stream(1, {Entry("a", 0, "", Auto, 3)})},
        {"negative record size", Stream(1, {Entry("a", 0, "", Auto, -5)})},
        {"string size beyond the stream", Stream(1, {Entry("a", 0, "xy", 0x40000000)})},
        {"child count beyond the stream", Stream(1, {Entry("a", 0x10000000)})},
        {"negative child count", Stream(1, {Entry("a", -2)})},
        {"stream ends in a child", Stream(1, {Entry("a", 1)})},
    };
    // nesting deeper than the reader allows, each level one child
    std::vector<TBytes> deep;
    // A chain of 300 nodes with one child each. Its sizes and counts are all correct, so depth is
    // the only ground for refusing it.
    for (int i = 0; i < 300; ++i) deep.push_back(Entry("d", 1));
    deep.push_back(Entry("leaf", 0));
    cases.push_back({"nesting too deep", Stream(1, deep)});
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, as the assertion line is the same for all
        // cases.
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(Load(c.Bytes), EReadError);
    }
    // the same shapes within bounds load
    std::vector<TBytes> fine;
    // A chain of 100 parents must still load, so the reader's depth limit lies somewhere between
    // this chain and the one refused above.
    for (int i = 0; i < 100; ++i) fine.push_back(Entry("d", 1));
    fine.push_back(Entry("leaf", 0));
    Load(Stream(1, fine));
    // 100 nested nodes and the leaf.
    EXPECT_EQ(Nodes->GetCount(), 101);
}

TEST_F(KxTreeViewTest, ItemsGoThroughFormFilesWithTheirStreamVersion) {
    // Reading a component creates it from the class name in the stream, which requires the class
    // to be registered. The registration is global and is taken back at the end of the test.
    RegisterClass(TkxTreeView::StaticClass());
    TkxTreeNode* root = Nodes->Add(nullptr, u"root");
    Nodes->AddChild(root, u"leaf")->SetStringData(u"mailto:someone@example.org");
    const TBytes expected = Saved();
    // The name is what FindComponent looks for in the second form after reading.
    Tree->SetName(u"Tree1");
    TBytesStream s;
    WriteComponent(&s, Form.get());
    EXPECT_EQ(Tree->GetStreamVersion(), 1);

    std::unique_ptr<TForm> other(ShowForm());
    // Writing left the position at the end of the stream, so it has to be rewound before reading.
    s.SetPosition(0);
    ReadComponent(&s, other.get());
    auto* read = dynamic_cast<TkxTreeView*>(other->FindComponent(u"Tree1"));
    // FindComponent may return null or another class; the dynamic cast turns both into null, and
    // the assertion stops the test before the pointer is used.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetStreamVersion(), 1);
    TBytesStream back;
    read->SaveToStream(&back);
    EXPECT_EQ(back.GetBytes(), expected);
    other.reset();
    UnRegisterClass(TkxTreeView::StaticClass());
}

// ---- nodes

TEST_F(KxTreeViewTest, NodesAddInsertAndNavigate) {
    TkxTreeNode* b = Nodes->Add(nullptr, u"b");
    // For AddFirst and Add the given node names the group of siblings to join, so a goes before b
    // and c after it. For AddChild and AddChildFirst it is the parent, and for Insert the sibling
    // to go in front of.
    TkxTreeNode* a = Nodes->AddFirst(b, u"a");
    TkxTreeNode* c = Nodes->Add(b, u"c");
    TkxTreeNode* bb = Nodes->AddChild(b, u"bb");
    TkxTreeNode* ba = Nodes->AddChildFirst(b, u"ba");
    TkxTreeNode* ab = Nodes->Insert(bb, u"b-");
    EXPECT_EQ(Nodes->GetFirstNode(), a);
    EXPECT_EQ(b->GetCount(), 3);
    EXPECT_EQ(b->GetItem(1), ab);
    EXPECT_EQ(b->IndexOf(bb), 2);
    EXPECT_EQ(ba->GetParent(), b);
    std::vector<String> order;
    for (Integer i = 0; i < Nodes->GetCount(); ++i) order.push_back(Nodes->GetItem(i)->GetText());
    // The overall index runs depth first: a 0, b 1, ba 2, b- 3, bb 4, c 5.
    EXPECT_EQ(order, (std::vector<String>{u"a", u"b", u"ba", u"b-", u"bb", u"c"}));
    EXPECT_EQ(bb->GetAbsoluteIndex(), 4);
    // The previous node in that order is the last descendant of the preceding sibling, so c leads
    // back to bb and not to b.
    EXPECT_EQ(c->GetPrev(), bb);
    EXPECT_TRUE(bb->HasAsParent(b));
    EXPECT_THROW(Nodes->GetItem(-1), ETreeViewError);
    // There are six nodes, which makes 6 the first index past the end.
    EXPECT_THROW(Nodes->GetItem(6), ETreeViewError);
    EXPECT_THROW(b->GetItem(3), ETreeViewError);
    EXPECT_EQ(Nodes->FindNode(u"BA", false), ba);
    EXPECT_EQ(bb->GetSortText(), u"bb");
}

TEST_F(KxTreeViewTest, StateIndexRulesAndCheckedRadioSiblings) {
    TkxTreeNode* box = Nodes->Add(nullptr, u"box");
    box->SetCheckboxType(kxtvctCheckbox);
    EXPECT_EQ(box->GetStateIndexProp(), 1);
    // A node with a check box derives its state index from the box, so the value set here has no
    // effect on it.
    box->SetStateIndex(5);
    EXPECT_EQ(box->GetStateIndexProp(), 1);
    TkxTreeNode* plain = Nodes->Add(nullptr, u"plain");
    // On a node without a check box, 0 is taken as no state image and reads back as -1.
    plain->SetStateIndex(0);
    EXPECT_EQ(plain->GetStateIndexProp(), -1);

    TkxTreeNode* p1 = Nodes->Add(nullptr, u"p1");
    TkxTreeNode* p2 = Nodes->Add(nullptr, u"p2");
    std::vector<TkxTreeNode*> radios;
    // p1 appears twice, so radios 0 and 1 share a parent while radio 2 is alone under p2.
    for (TkxTreeNode* p : {p1, p1, p2}) {
        radios.push_back(Nodes->AddChild(p, u"r"));
        radios.back()->SetCheckboxType(kxtvctRadioGroup);
    }
    radios[2]->SetChecked(true);
    radios[0]->SetChecked(true);
    radios[1]->SetChecked(true);
    EXPECT_FALSE(radios[0]->GetChecked());
    EXPECT_TRUE(radios[1]->GetChecked());
    EXPECT_TRUE(radios[2]->GetChecked()); // another parent's group
}

TEST_F(KxTreeViewTest, MovingKeepsOrderAndRefusesADescendant) {
    TkxTreeNode* a = Nodes->Add(nullptr, u"a");
    TkxTreeNode* a1 = Nodes->AddChild(a, u"a1");
    Nodes->AddChild(a, u"a2");
    TkxTreeNode* b = Nodes->Add(nullptr, u"b");
    const TBytes before = Saved();
    // Moving a node below its own child would cut the branch off from the tree. The call changes
    // nothing and throws nothing, which the unchanged bytes show.
    a->MoveTo(a1, kxnaAddChild);
    EXPECT_EQ(Saved(), before);
    a->MoveTo(b, kxnaInsert); // already before b
    EXPECT_EQ(Saved(), before);
    a->SetSelected(true);
    // The children have to travel with a in their old order, and the selection must survive the
    // move. The count of 4 shows that no copy was left behind.
    a->MoveTo(b, kxnaAddChild);
    EXPECT_EQ(a->GetParent(), b);
    EXPECT_EQ(a->GetItem(0)->GetText(), u"a1");
    EXPECT_EQ(a->GetItem(1)->GetText(), u"a2");
    EXPECT_TRUE(a->GetSelected());
    EXPECT_EQ(Nodes->GetCount(), 4);
}

TEST_F(KxTreeViewTest, DeletingFiresDeletionForTheNodeAndItsChildren) {
    TkxTreeNode* a = Nodes->Add(nullptr, u"a");
    Nodes->AddChild(a, u"a1");
    Nodes->Add(nullptr, u"b");
    std::vector<String> deleted;
    Tree->OnDeletion = [&](TObject*, TkxTreeNode* n) { deleted.push_back(n->GetText()); };
    a->Delete();
    EXPECT_EQ(Nodes->GetCount(), 1);
    // The number of events is checked but not whether parent or child reports first, so that order
    // is left open.
    EXPECT_EQ(deleted.size(), 2u);
    Nodes->Clear();
    EXPECT_EQ(deleted.back(), u"b");
}

TEST_F(KxTreeViewTest, AssigningItemsCopiesTheNodesAndSelectsTheFirst) {
    auto* other = new TkxTreeView(Form.get());
    other->SetParent(Form.get());
    TkxTreeNode* x = other->GetItems()->Add(nullptr, u"x");
    other->GetItems()->AddChild(x, u"y")->SetStringData(u"data");
    std::vector<TkxItemChangeAction> actions;
    Tree->OnItemChange = [&](TObject*, TkxTreeNode*, TkxItemChangeAction A, const Variant&) { actions.push_back(A); };
    Nodes->Add(nullptr, u"replaced");
    // Adding the node reported changes too; clearing them makes the first recorded action belong
    // to the assignment.
    actions.clear();
    // The nodes are copied, not taken over: the other view keeps its own, and the string data of
    // the child comes along.
    Tree->SetItems(other->GetItems());
    EXPECT_EQ(Nodes->GetCount(), 2);
    EXPECT_EQ(Tree->GetSelected(), Nodes->GetFirstNode());
    EXPECT_EQ(Nodes->GetFirstNode()->GetFirstChild()->GetStringData(), u"data");
    EXPECT_EQ(Tree->GetStreamVersion(), 1);
    // the old node goes, two come, each announced, texts and images set
    EXPECT_EQ(actions.front(), icaDelete);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), icaAdd), 2);
    // An object that is not a node collection cannot be assigned, and the attempt ends in an
    // exception.
    EXPECT_THROW(Nodes->Assign(Tree->GetMultiSelectAttributes()), EConvertError);
}

// ---- re-creating the window

TEST_F(KxTreeViewTest, RecreatingTheWindowKeepsEveryNodeWhole) {
    Integer value = 1;
    // At 401 characters this is far beyond the 255 bytes a saved record can hold, so the text
    // would come back cut if re-creation went through that format.
    const String longText = String(400, u'€') + u"\u4E2D";
    // The data pointer is another value the stream does not bring back, but re-creating the window
    // within the same view must keep it.
    TkxTreeNode* a = Nodes->AddObject(nullptr, longText, &value);
    TkxTreeNode* a1 = Nodes->AddChild(a, u"a1");
    a1->SetCheckboxType(kxtvctCheckbox);
    a1->SetGrayed(true);
    Nodes->Add(nullptr, u"b");
    Tree->GetMultiSelectAttributes()->SetEnabled(true);
    Tree->GetMultiSelectAttributes()->SetMultiSelectLevel(-1);
    a->SetMultiSelected(true);
    a->Expand(false);
    a1->SetSelected(true);
    std::vector<String> deleted;
    // Losing the window is not the same as deleting nodes, so no deletion may be reported although
    // the control's items go away.
    Tree->OnDeletion = [&](TObject*, TkxTreeNode* n) { deleted.push_back(n->GetText()); };

    Tree->SetBorderStyle(bsNone);
    Tree->SetColor(clYellow);
    // Makes sure a window exists again after the two changes before the nodes are looked at.
    Tree->HandleNeeded();
    EXPECT_TRUE(deleted.empty());
    // The nodes are fetched from the view again, so the checks do not depend on the earlier
    // pointers still being valid.
    TkxTreeNode* first = Nodes->GetFirstNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetText(), longText);
    EXPECT_EQ(first->GetData(), &value);
    EXPECT_TRUE(first->GetMultiSelected());
    EXPECT_TRUE(first->GetExpanded());
    EXPECT_EQ(Tree->GetMultiSelectListCount(), 1);
    TkxTreeNode* child = first->GetFirstChild();
    EXPECT_TRUE(child->GetGrayed());
    EXPECT_TRUE(child->GetSelected());
    EXPECT_EQ(Nodes->GetCount(), 3);
}

TEST_F(KxTreeViewTest, ReadOnlyAllowsNoLabelEditingAfterRecreation) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoEditText});
    Tree->SetReadOnly(true);
    // The node is selected from the start, so the single click made in secondClick already counts
    // as the one that opens the editor.
    Nodes->Add(nullptr, u"n")->SetSelected(true);
    Tree->SetBorderStyle(bsNone);
    Tree->SetFocus();
    // a second click on the selected label edits it, once the double-click time is past
    auto secondClick = [&] {
        ClickOn(Nodes->GetFirstNode(), kxhtOnLabel);
        // The editor opens with a delay, to leave time for a double click. The clock is moved 1000
        // ms past it and Pump handles the timer.
        Clock::Advance(1000);
        Pump();
        return Tree->IsEditing();
    };
    // The window was re-created after read-only was set, so the new one has to refuse editing as
    // well. Turning read-only off then works without another re-creation.
    EXPECT_FALSE(secondClick());
    Tree->SetReadOnly(false);
    EXPECT_TRUE(secondClick());
}

TEST_F(KxTreeViewTest, DefaultOptionsGiveTheWindowItsStyles) {
    const DWORD style = DWORD(GetWindowLong(Tree->GetHandle(), GWL_STYLE));
    // Comparing with the flag itself, not with non-zero, requires all its bits to be set.
    for (DWORD on : {TVS_HASLINES, TVS_LINESATROOT, TVS_HASBUTTONS, TVS_NOTOOLTIPS, TVS_CHECKBOXES})
        EXPECT_EQ(style & on, on) << on;
    for (DWORD off : {TVS_EDITLABELS, TVS_SHOWSELALWAYS, TVS_FULLROWSELECT, TVS_TRACKSELECT})
        EXPECT_EQ(style & off, 0u) << off;
}

TEST_F(KxTreeViewTest, IndentScalesAbove96DpiAndSurvivesRecreation) {
    kxInternational->GetHiResSettings()->SetEnabled(true);
    SetSystemDpi(144);
    // At 144 dpi the factor is 1.5: 19 becomes 28.5 and is cut to 28, and reading back gives 28 /
    // 1.5 = 18.67, cut to 18. The value 12 becomes exactly 18.
    Tree->SetIndent(19);
    EXPECT_EQ(SendMessage(Tree->GetHandle(), TVM_GETINDENT, 0, 0), 28);
    EXPECT_EQ(Tree->GetIndent(), 18);
    Tree->SetIndent(12);
    EXPECT_EQ(SendMessage(Tree->GetHandle(), TVM_GETINDENT, 0, 0), 18);
    Tree->SetBorderStyle(bsNone);
    Tree->HandleNeeded();
    // The new window must get the scaled value once: 18 again, neither the unscaled 12 nor 27 from
    // scaling twice.
    EXPECT_EQ(SendMessage(Tree->GetHandle(), TVM_GETINDENT, 0, 0), 18);
    // The dpi is a global setting and is put back for the tests that follow.
    SetSystemDpi(96);
}

TEST_F(KxTreeViewTest, DroppingTheStateImagesKeepsNodesSelectionAndTopItem) {
    TImageList states(nullptr);
    states.SetWidth(16);
    states.SetHeight(16);
    Tree->SetStateImages(&states);
    // Thirty rows are more than a view 150 pixels high can show, so it can scroll and node 10 can
    // become the top item.
    for (int i = 0; i < 30; ++i) Nodes->Add(nullptr, Utf8ToString("node " + std::to_string(i)));
    TkxTreeNode* top = Nodes->GetItem(10);
    Tree->SetTopItem(top);
    Nodes->GetItem(12)->SetSelected(true);
    // The list is detached while it is still alive, as it is local to the test and ends before the
    // view does.
    Tree->SetStateImages(nullptr);
    Tree->HandleNeeded();
    EXPECT_EQ(Nodes->GetCount(), 30);
    // Compared by pointer, so the same node object must still be there, not just one with the same
    // text.
    EXPECT_EQ(Tree->GetTopItem(), top);
    EXPECT_EQ(Tree->GetSelected()->GetText(), u"node 12");
}

// ---- input

TEST_F(KxTreeViewTest, CheckBoxesCycleWithClicksAndTheSpaceBar) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvo3StateCheckbox});
    TkxTreeNode* n = Nodes->Add(nullptr, u"three states");
    n->SetCheckboxType(kxtvctCheckbox);
    // Checked and grayed together, in that order. The cycle is (false, false), (true, false),
    // (true, true) and back to (false, false).
    auto state = [&] { return std::make_pair(n->GetChecked(), n->GetGrayed()); };
    ClickOn(n, kxhtOnStateIcon);
    EXPECT_EQ(state(), std::make_pair(true, false));
    ClickOn(n, kxhtOnStateIcon);
    EXPECT_EQ(state(), std::make_pair(true, true));
    ClickOn(n, kxhtOnStateIcon);
    EXPECT_EQ(state(), std::make_pair(false, false));
    n->SetSelected(true);
    // The space bar goes to the focused window and acts on the selected node, so both have to be
    // set up first.
    Tree->SetFocus();
    PressKey(VK_SPACE);
    EXPECT_EQ(state(), std::make_pair(true, false));
    Tree->SetReadOnly(true);
    // Read-only blocks the key: the state stays at (true, false) instead of going on to grayed.
    PressKey(VK_SPACE);
    EXPECT_EQ(state(), std::make_pair(true, false));
}

TEST_F(KxTreeViewTest, ARadioNodeStaysCheckedWhenClickedAgain) {
    TkxTreeNode* r1 = Nodes->Add(nullptr, u"one");
    TkxTreeNode* r2 = Nodes->Add(nullptr, u"two");
    r1->SetCheckboxType(kxtvctRadioGroup);
    r2->SetCheckboxType(kxtvctRadioGroup);
    ClickOn(r1, kxhtOnStateIcon);
    ClickOn(r2, kxhtOnStateIcon);
    // The second click on a checked radio node must not clear it, which would leave the group with
    // no choice.
    ClickOn(r2, kxhtOnStateIcon);
    EXPECT_FALSE(r1->GetChecked());
    EXPECT_TRUE(r2->GetChecked());
}

TEST_F(KxTreeViewTest, MultiSelectionWithShiftAndCtrl) {
    Tree->GetMultiSelectAttributes()->SetEnabled(true);
    Tree->GetMultiSelectAttributes()->SetMultiSelectCheckbox(false);
    TkxTreeNode* a = Nodes->Add(nullptr, u"A");
    TkxTreeNode* b = Nodes->Add(nullptr, u"B");
    TkxTreeNode* c = Nodes->Add(nullptr, u"C");
    TkxTreeNode* child = Nodes->AddChild(a, u"child");
    ClickOn(a, kxhtOnLabel);
    // Shift takes the range from the last clicked node, A, to C, so B is listed without being
    // clicked.
    ClickOn(c, kxhtOnLabel, TShiftState{ssShift});
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"A", u"B", u"C"}));
    // A plain click empties the list and starts a new one with the clicked node.
    ClickOn(b, kxhtOnLabel);
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"B"}));
    ClickOn(c, kxhtOnLabel, TShiftState{ssCtrl});
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"B", u"C"}));
    // level 0 only: a child changes the selection, not the list
    a->Expand(false);
    ClickOn(child, kxhtOnLabel);
    EXPECT_TRUE(child->GetSelected());
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"B", u"C"}));

    // From here on plain clicks neither clear the list nor add to it; Ctrl and Shift are needed
    // for that.
    Tree->GetMultiSelectAttributes()->SetAutoUnselect(false);
    Tree->UnselectAll();
    ClickOn(a, kxhtOnLabel);
    EXPECT_EQ(MultiSelected(), (std::vector<String>{}));
    ClickOn(b, kxhtOnLabel, TShiftState{ssCtrl});
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"B"}));
    // A second Ctrl click takes B out again. The plain click on A that follows lists nothing, but
    // it marks where the Shift range to C begins.
    ClickOn(b, kxhtOnLabel, TShiftState{ssCtrl});
    ClickOn(a, kxhtOnLabel);
    ClickOn(c, kxhtOnLabel, TShiftState{ssShift});
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"A", u"B", u"C"}));
}

// The check boxes that multi-selection gives its nodes are put in place as
// the items paint; putting them again must not ask for another paint.
TEST_F(KxTreeViewTest, MultiSelectionCheckBoxesPaintOnce) {
    Tree->GetMultiSelectAttributes()->SetEnabled(true);
    TkxTreeNode* a = Nodes->Add(nullptr, u"A");
    Nodes->Add(nullptr, u"B");
    Pump();
    TRect pending;
    // After Pump no part of the window may be waiting for paint. If setting the check boxes during
    // painting invalidated the items again, the view would keep repainting and this would not
    // hold.
    ASSERT_FALSE(GetUpdateRect(Tree->GetHandle(), &pending, FALSE));
    EXPECT_TRUE(Tree->UseStateImages(a));
    // With multi-selection the box is tied to the list: checking A also puts it in the list.
    ClickOn(a, kxhtOnStateIcon);
    EXPECT_TRUE(a->GetChecked());
    EXPECT_EQ(MultiSelected(), (std::vector<String>{u"A"}));
}

// ---- node class

TEST_F(KxTreeViewTest, ADescendantsNodesAreOfItsNodeClassHoweverMade) {
    auto* tree = new TFieldTree(Form.get());
    tree->SetParent(Form.get());
    tree->SetBoundsRect(Bounds(10, 10, 200, 150));
    Integer added = 0;
    tree->OnItemChange = [&](TObject*, TkxTreeNode* Node, TkxItemChangeAction Action, const Variant&) {
        if (Action == icaAdd) {
            ++added;
            // The class is checked inside the event, so the node must already have its final type
            // when it is announced.
            EXPECT_NE(dynamic_cast<TFieldNode*>(Node), nullptr);
        }
    };
    TkxTreeNodes* nodes = tree->GetItems();
    TkxTreeNode* a = nodes->Add(nullptr, u"a");
    nodes->AddFirst(a, u"first");
    nodes->AddChild(a, u"child");
    nodes->AddChildFirst(a, u"child first");
    nodes->Insert(a, u"before a");
    // One event for each of the five ways to add: Add, AddFirst, AddChild, AddChildFirst and
    // Insert.
    EXPECT_EQ(added, 5);
    // read from a stream and copied from another view: the same class
    TBytesStream saved;
    tree->SaveToStream(&saved);
    tree->LoadFromStream(&saved);
    // Loading replaces the five nodes by five new ones and announces them again, giving 10;
    // assigning the one node of the plain view makes 11.
    EXPECT_EQ(added, 10);
    Tree->GetItems()->Add(nullptr, u"from the plain view");
    nodes->Assign(Tree->GetItems());
    EXPECT_EQ(added, 11);
    for (TkxTreeNode* n = nodes->GetFirstNode(); n; n = n->GetNext()) EXPECT_EQ(n->ClassName(), u"TFieldNode");
    // the plain view's nodes stay plain
    EXPECT_EQ(Tree->GetItems()->GetFirstNode()->ClassName(), u"TkxTreeNode");
    EXPECT_EQ(TkxTreeNodeClass::Of<TFieldNode>().ClassName(), u"TFieldNode");
}

TEST_F(KxTreeViewTest, ANodeThatCannotBeMadeLeavesTheTreeAsItWas) {
    auto* tree = new TFieldTree(Form.get());
    tree->SetParent(Form.get());
    TkxTreeNodes* nodes = tree->GetItems();
    nodes->Add(nullptr, u"kept");
    // An empty class reference makes it impossible to create a node. It is replaced below, so that
    // the next failure comes from the event handler alone.
    tree->SetNodeClass(TkxTreeNodeClass());
    EXPECT_THROW(nodes->Add(nullptr, u"no class"), EInvalidOperation);
    tree->SetNodeClass(TkxTreeNodeClass::Of<TFieldNode>());
    // a handler that refuses the new node: the node goes, nothing is added
    tree->OnItemChange = [](TObject*, TkxTreeNode*, TkxItemChangeAction Action, const Variant&) {
        // Thrown while the new node is being announced, at a point where the view already has
        // something to undo.
        if (Action == icaAdd) throw EAbort(u"no more");
    };
    EXPECT_THROW(nodes->AddChild(nodes->GetFirstNode(), u"refused"), EAbort);
    // The count shows that the refused child was removed again and that its parent was not harmed.
    EXPECT_EQ(nodes->GetCount(), 1);
    EXPECT_EQ(nodes->GetFirstNode()->GetText(), u"kept");
}

TEST_F(KxTreeViewTest, ItemHeightAndScrollTimeAreTheControls) {
    auto* tree = new TFieldTree(Form.get());
    // Without a parent the view has no window to ask, and the height reads as 0.
    EXPECT_EQ(tree->GetItemHeight(), 0) << "no window yet";
    tree->SetParent(Form.get());
    // An even value, because the Windows tree control rounds odd heights down unless it has the
    // TVS_NONEVENHEIGHT style.
    tree->SetItemHeight(24);
    EXPECT_EQ(tree->GetItemHeight(), Integer(SendMessage(tree->GetHandle(), TVM_GETITEMHEIGHT, 0, 0)));
    EXPECT_EQ(tree->GetItemHeight(), 24);
    tree->SetScrollTime(300);
    EXPECT_EQ(tree->GetScrollTime(), 300);
}

// ---- drag mode, label editor, tool tips

TEST_F(KxTreeViewTest, DragModeTurnsTheControlsDragDetectionOnAndOff) {
    // Asks for the handle anew at each call, since re-creating the window below replaces it.
    auto style = [&] { return DWORD(GetWindowLong(Tree->GetHandle(), GWL_STYLE)); };
    EXPECT_TRUE(style() & TVS_DISABLEDRAGDROP);
    Tree->SetDragMode(dmAutomatic);
    EXPECT_FALSE(style() & TVS_DISABLEDRAGDROP);
    // The style must also be derived from the drag mode when a new window is made, not just when
    // the mode changes.
    Tree->RecreateWnd();
    Pump();
    EXPECT_FALSE(style() & TVS_DISABLEDRAGDROP);
    // Called through the base class, so the view's handling has to take effect even if the caller
    // knows it only as a TControl.
    static_cast<TControl*>(Tree)->SetDragMode(dmManual);
    EXPECT_TRUE(style() & TVS_DISABLEDRAGDROP);
}

// Records the drop target whenever the drag image is hidden or shown.
class TRecordingDrag : public TDragControlObject {
public:
    TRecordingDrag(TkxCustomTreeView* View) : TDragControlObject(View), FView(View) {}
    // Records the drop target at the moment of the call. Comparing neighbouring records then shows
    // whether the highlight changed between a hide and the show after it.
    void HideDragImage() override { Seen.push_back({true, Target()}); }
    void ShowDragImage() override { Seen.push_back({false, Target()}); }
    struct TSeen {
        bool Hidden;
        String Target;
    };
    std::vector<TSeen> Seen;

private:
    String Target() {
        TkxTreeNode* n = FView->GetDropTarget();
        return n ? n->GetText() : u"-";
    }
    TkxCustomTreeView* FView;
};

TEST_F(KxTreeViewTest, AnAutomaticDragSelectsThePressedNodeAndHidesItsImageAroundHighlights) {
    auto* edit = new TEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBounds(220, 10, 80, 20);
    TkxTreeNode* a = Nodes->Add(nullptr, u"a");
    Nodes->Add(nullptr, u"b");
    TkxTreeNode* c = Nodes->Add(nullptr, u"c");
    a->SetSelected(true);
    Pump();
    // Focus is in the edit and the selection on a, so the drag must itself bring both to the view
    // and to node c before OnStartDrag runs.
    edit->SetFocus();
    Tree->SetDragMode(dmAutomatic);
    TRecordingDrag drag(Tree);
    String selectedAtStart;
    bool focusedAtStart = false;
    Tree->OnStartDrag = [&](TObject*, TDragObject*& Object) {
        selectedAtStart = Tree->GetSelected() ? Tree->GetSelected()->GetText() : u"-";
        focusedAtStart = Tree->Focused();
        Object = &drag;
    };
    Tree->OnDragOver = [&](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = true; };
    test::DragTo(Tree->ClientToScreen(PointOn(c, kxhtOnLabel)), Tree->ClientToScreen(PointOn(a, kxhtOnLabel)), 8);
    Pump();
    EXPECT_EQ(selectedAtStart, u"c");
    EXPECT_TRUE(focusedAtStart);
    // the highlight changes only while the image is hidden
    Integer changes = 0;
    // Records with an unchanged target are skipped. Where the target differs, the earlier record
    // must be a hide and the later one a show: hide with "-", then show with "c", is a valid pair.
    for (size_t i = 1; i < drag.Seen.size(); ++i) {
        if (drag.Seen[i].Target == drag.Seen[i - 1].Target) continue;
        ++changes;
        EXPECT_TRUE(drag.Seen[i - 1].Hidden) << i;
        EXPECT_FALSE(drag.Seen[i].Hidden) << i;
    }
    // At least two changes are needed, or the loop above could pass without having checked
    // anything.
    EXPECT_GE(changes, 2); // onto c, then b, then a
    EXPECT_EQ(Tree->GetDropTarget(), nullptr);
    // a press that does not become a drag is a click, heard on its release
    Integer ups = 0;
    Tree->OnMouseUp = [&](TObject*, TkxTreeNode*, TMouseButton, TShiftState, Integer, Integer) { ++ups; };
    // The drag mode is still automatic here, so the press might start a drag. The release must
    // then be reported exactly once.
    ClickOn(a, kxhtOnLabel);
    EXPECT_EQ(ups, 1);
    EXPECT_TRUE(a->GetSelected());
}

TEST_F(KxTreeViewTest, TheLabelEditorHearsKeysAfterTheView) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoEditText});
    TkxTreeNode* n = Nodes->Add(nullptr, u"old");
    std::vector<Word> downs;
    Tree->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { downs.push_back(Key); };
    // The handler covers three cases: setting Key to 0 swallows the character, another value
    // replaces it, and an exception drops it.
    Tree->OnKeyPress = [&](TObject*, Char& Key) {
        if (Key == u'x') Key = 0;
        if (Key == u'u') Key = u'U';
        if (Key == u'!') throw EConvertError(u"no marks");
    };
    ASSERT_TRUE(n->EditText());
    // End puts the caret behind the text, and three backspaces then remove the three letters of
    // old.
    PressKey(VK_END);
    PressKey(VK_BACK, {});
    PressKey(VK_BACK);
    PressKey(VK_BACK);
    // Both x are swallowed, n passes, u becomes U and ! throws, which leaves nU in the editor.
    TypeText(u"xnu!x");
    // The exception ends up with the application object instead of breaking out of the message
    // loop, and the w typed next shows that the editor still works.
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"no marks");
    TypeText(u"w");
    EXPECT_EQ(GetWindowTextString(reinterpret_cast<HWND>(SendMessage(Tree->GetHandle(), TVM_GETEDITCONTROL, 0, 0))),
              u"nUw");
    // Keys pressed in the editor reach the view's own OnKeyDown too.
    EXPECT_NE(std::find(downs.begin(), downs.end(), Word(VK_END)), downs.end());
    PressKey(VK_RETURN);
    Pump();
    EXPECT_EQ(n->GetText(), u"nUw");
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_FALSE(Tree->Patch[0].AsBoolean());
}

TEST_F(KxTreeViewTest, TheEditorOfANodeWithoutItsImageSitsOnItsText) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoEditText});
    auto* images = new TImageList(Form.get());
    images->SetSize(16, 16);
    TBitmap image(16, 16);
    images->AddMasked(&image, clNone);
    Tree->SetImages(images);
    TkxTreeNode* plain = Nodes->Add(nullptr, u"with image");
    TkxTreeNode* bare = Nodes->Add(nullptr, u"without");
    // With -2 as its index the node shows no image and its text moves left into that space, while
    // the other node keeps its image.
    bare->SetImageIndex(-2);
    auto editorLeft = [&] {
        const HWND edit = reinterpret_cast<HWND>(SendMessage(Tree->GetHandle(), TVM_GETEDITCONTROL, 0, 0));
        TRect r;
        GetWindowRect(edit, r);
        // GetWindowRect gives screen coordinates; they are converted so that they can be compared
        // with DisplayRect, which uses the view's client area.
        return Tree->ScreenToClient(r.TopLeft());
    };
    ASSERT_TRUE(plain->EditText());
    EXPECT_EQ(editorLeft(), plain->DisplayRect(true).TopLeft());
    // The first editor has to be closed before the other node can be edited.
    plain->EndEdit(true);
    // the bare node's text starts where the image would be; a click on the
    // selected node's label opens its editor there
    bare->SetSelected(true);
    Tree->SetFocus();
    Pump();
    ClickOn(bare, kxhtOnLabel);
    ASSERT_TRUE(Tree->IsEditing());
    EXPECT_EQ(Tree->EditNode, bare);
    EXPECT_EQ(editorLeft(), bare->DisplayRect(true).TopLeft());
    PressKey(VK_END);
    TypeText(u" at all");
    // The editor is checked again after typing, since a longer text may make the control resize it
    // and must not move it back to the image position.
    EXPECT_EQ(editorLeft(), bare->DisplayRect(true).TopLeft());
    PressKey(VK_RETURN);
    Pump();
    EXPECT_EQ(bare->GetText(), u"without at all");
}

TEST_F(KxTreeViewTest, ToolTipsOfTheControlTakeLongTextsFromTheView) {
    auto* tree = new TFieldTree(Form.get());
    // Set before SetParent, because the flag is read when the window is made.
    tree->ControlToolTips = true;
    tree->SetParent(Form.get());
    tree->SetBoundsRect(Bounds(10, 10, 200, 150));
    // The view's own hints are turned off, so that any tip seen here comes from the control.
    tree->SetOptions(tree->GetOptions() - TkxTreeViewOptions{kxtvoToolTips});
    TkxTreeNodes* nodes = tree->GetItems();
    TkxTreeNode* shortNode = nodes->Add(nullptr, u"short");
    TkxTreeNode* wide = nodes->Add(nullptr, String(40, u'W'));
    // 82 characters, more than the 80-character buffer of a tool tip request can hold. With the
    // closing zero 79 remain, which is why the tip ends before bcd.
    TkxTreeNode* longNode = nodes->Add(nullptr, String(79, u'a') + u"bcd");
    Pump();
    const HWND tip = reinterpret_cast<HWND>(SendMessage(tree->GetHandle(), TVM_GETTOOLTIPS, 0, 0));
    ASSERT_NE(tip, nullptr);
    auto hover = [&](TkxTreeNode* Node) {
        const TRect t = Node->DisplayRect(true);
        // A point 4 pixels into the text at half its height, so the mouse is on the label and not
        // on a button or image.
        test::MouseMove(tree->GetHandle(), TPoint{t.Left + 4, (t.Top + t.Bottom) / 2});
        Pump();
    };
    hover(shortNode);
    EXPECT_FALSE(IsWindowVisible(tip));
    hover(wide); // the control answers a text below 80 characters itself
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), String(40, u'W'));
    hover(longNode); // the view gives 79 characters of a longer one
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(GetWindowTextString(tip), String(79, u'a'));
    // the view's own windows keep no tool tips of the control
    EXPECT_EQ(SendMessage(Tree->GetHandle(), TVM_GETTOOLTIPS, 0, 0), 0);
}

TEST_F(KxTreeViewTest, ChangeDelayReportsOnlyTheLastSelection) {
    Tree->SetChangeDelay(300);
    std::vector<String> changed;
    Tree->OnChange = [&](TObject*, TkxTreeNode* n) { changed.push_back(n ? n->GetText() : u"-"); };
    std::vector<TkxTreeNode*> n;
    for (const Char* t : {u"1", u"2", u"3"}) n.push_back(Nodes->Add(nullptr, t));
    for (TkxTreeNode* x : n) {
        x->SetSelected(true);
        // The selections come at 0, 100 and 200 ms and the clock then stands at 300. A delay that
        // was not restarted would have reported node 1 by now; restarted, it is due at 500.
        Clock::Advance(100);
    }
    EXPECT_TRUE(changed.empty());
    // Moves the clock to 600 ms, past the end of the last delay, so just the third node is
    // reported.
    Clock::Advance(300);
    EXPECT_EQ(changed, (std::vector<String>{u"3"}));
}

TEST_F(KxTreeViewTest, ExpandButtonsAndLabelEditingByInput) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoEditText});
    TkxTreeNode* parent = Nodes->Add(nullptr, u"parent");
    Nodes->AddChild(parent, u"child");
    std::vector<String> expanded;
    Tree->OnExpanded = [&](TObject*, TkxTreeNode* n) { expanded.push_back(n->GetText()); };
    ClickOn(parent, kxhtOnButton);
    EXPECT_TRUE(parent->GetExpanded());
    EXPECT_EQ(expanded, (std::vector<String>{u"parent"}));

    // The handler gets the new text by reference and can change it before it is stored, so renamed
    // becomes renamed!.
    Tree->OnEdited = [](TObject*, TkxTreeNode*, String& S) { S += u"!"; };
    ASSERT_TRUE(parent->EditText());
    EXPECT_TRUE(Tree->IsEditing());
    EXPECT_EQ(Tree->EditNode, parent);
    // The typed text replaces parent completely, as the result shows, so no characters have to be
    // deleted first.
    TypeText(u"renamed");
    PressKey(VK_RETURN);
    Pump();
    EXPECT_EQ(parent->GetText(), u"renamed!");
    EXPECT_EQ(Tree->EditNode, nullptr);
}

TEST_F(KxTreeViewTest, ThreeDimensionalButtonsActOnTheirRelease) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoExpandButtons3D});
    TkxTreeNode* parent = Nodes->Add(nullptr, u"parent");
    Nodes->AddChild(parent, u"child");
    ClickOn(parent, kxhtOnButton);
    EXPECT_TRUE(parent->GetExpanded());
    // The release must clear the pressed state, or a later mouse move could still be taken as
    // belonging to this button.
    EXPECT_FALSE(Tree->Down);
    EXPECT_EQ(Tree->MouseNode, nullptr);
    // released away from the button: nothing happens
    const TPoint on = PointOn(parent, kxhtOnButton);
    test::MouseDown(Tree->ClientToScreen(on));
    // The button stays pressed while the mouse moves 60 pixels to the right, away from it, so the
    // release comes where it must not toggle the node.
    test::MouseMove(Tree->ClientToScreen(TPoint{on.X + 60, on.Y}));
    test::MouseUp(Tree->ClientToScreen(TPoint{on.X + 60, on.Y}));
    Pump();
    EXPECT_TRUE(parent->GetExpanded());
    // A proper click afterwards collapses the node, which shows that the abandoned press left
    // nothing behind.
    ClickOn(parent, kxhtOnButton);
    EXPECT_FALSE(parent->GetExpanded());
}

TEST_F(KxTreeViewTest, DraggingOverTheViewHighlightsTheDropTarget) {
    TkxTreeNode* a = Nodes->Add(nullptr, u"a");
    TkxTreeNode* b = Nodes->Add(nullptr, u"b");
    Tree->SetDragMode(dmAutomatic);
    TkxTreeNode* seen = nullptr;
    bool pictured = false;
    Tree->OnDragOver = [&](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) {
        Accept = true;
        // Overwritten at each call, so after the drag it holds the target seen last, which must be
        // b.
        seen = Tree->GetDropTarget();
        pictured = Tree->GetDragImages() != nullptr;
    };
    bool dropped = false;
    Tree->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { dropped = true; };
    // The move is made in six steps, giving the drag time to start and OnDragOver several calls on
    // the way.
    test::DragTo(Tree->ClientToScreen(PointOn(a, kxhtOnLabel)), Tree->ClientToScreen(PointOn(b, kxhtOnLabel)), 6);
    Pump();
    EXPECT_TRUE(dropped);
    EXPECT_EQ(seen, b);
    EXPECT_TRUE(pictured); // the dragged node's picture follows the cursor
}

TEST_F(KxTreeViewTest, LinkNodesOpenOnlySafeAddresses) {
    Tree->SetOptions(Tree->GetOptions() + TkxTreeViewOptions{kxtvoAutoURL});
    test::TTempFolder dir;
    const String file = Utf8ToString(dir.File("notes.txt"));
    {
        // Creates an empty file and closes it at once, so that one path in the table exists and
        // the one to missing.txt does not.
        TFileStream f(file, fmCreate);
    }
    struct Case {
        String Link;
        bool Opens;
    };
    const std::vector<Case> cases = {
        {u"https://example.org/", true},
        {u"http://example.org/x", true},
        {u"mailto:someone@example.org", true},
        {file, true},
        {u"javascript:alert(1)", false},
        {u"file:///etc/passwd", false},
        {u"calc.exe", false},
        {Utf8ToString(dir.File("missing.txt")), false},
        {u"https://", false},
    };
    for (const Case& c : cases) {
        // Shows the length of the link if a check fails, for example 20 for the first case.
        SCOPED_TRACE(c.Link.size());
        Nodes->Clear();
        TkxTreeNode* n = Nodes->Add(nullptr, u"link");
        n->SetStringData(c.Link);
        // The record of shell calls grows over the whole test, so each case compares the count
        // before and after its own click.
        const size_t before = ShellExecutesRecorded().size();
        ClickOn(n, kxhtOnLabel);
        const size_t after = ShellExecutesRecorded().size();
        EXPECT_EQ(after - before, c.Opens ? 1u : 0u);
        // The last entry belongs to this case only if one was added; without that check back()
        // could read an older entry or an empty list.
        if (c.Opens && after > before) {
            EXPECT_EQ(ShellExecutesRecorded().back().File, c.Link);
            EXPECT_EQ(ShellExecutesRecorded().back().Operation, u"OPEN");
        }
    }
    // the hand cursor over a link's item, the default elsewhere
    TkxTreeNode* n = Nodes->GetFirstNode();
    test::MouseMove(Tree->GetHandle(), PointOn(n, kxhtOnLabel));
    Pump();
    EXPECT_EQ(Tree->GetCursor(), crHandPoint);
    // The view is 150 pixels high and has a single row at the top, so this point is over its empty
    // part.
    test::MouseMove(Tree->GetHandle(), TPoint{100, 140});
    Pump();
    EXPECT_EQ(Tree->GetCursor(), crDefault);
}

TEST_F(KxTreeViewTest, HintsShowForTooWideTextsAndCloseOnTheSeventeenthTick) {
    TkxTreeNode* fits = Nodes->Add(nullptr, u"short");
    TkxTreeNode* wide = Nodes->Add(nullptr, String(60, u'W'));
    test::MouseMove(Tree->GetHandle(), PointOn(fits, kxhtOnLabel));
    Pump();
    // The short text fits into the view, so no hint is made for it.
    EXPECT_EQ(Tree->HintWindow, nullptr);
    test::MouseMove(Tree->GetHandle(), PointOn(wide, kxhtOnLabel));
    Pump();
    ASSERT_NE(Tree->HintWindow, nullptr);
    EXPECT_EQ(Tree->LastHintNode, wide);
    // Sixteen ticks of 250 ms bring the clock to 4000 ms with the hint still open; the next one,
    // at 4250 ms, closes it.
    for (int i = 0; i < 16; ++i) Clock::Advance(250);
    EXPECT_NE(Tree->HintWindow, nullptr);
    Clock::Advance(250);
    EXPECT_EQ(Tree->HintWindow, nullptr);
    // The node stays remembered after its hint has closed, although HintWindow is null again.
    EXPECT_EQ(Tree->LastHintNode, wide);
}

} // namespace
} // namespace velmora
