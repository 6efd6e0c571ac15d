/*
 * Keeps a tree view and a data inspector's item collections in step while the user edits either
 * the structure or the selection. Each node points at its item through ObjItem, and a command
 * changes both the node and the item, then renews the texts of the affected level. Selection runs
 * from the tree to the designer: a plain selection change reports one item through TreeViewChange,
 * while Shift and Ctrl clicks are handled in TObjTreeView::MouseDown, which reports the marked
 * ones. ExecuteInspectorEditor must set the window's Designer and Inspector and fill the tree
 * before the commands have anything to work on. The destructor detaches the window from the
 * inspector again.
 */
#include "design/kxinspectorprop.h"

#include "design/kxdsgnlayout_internal.h"
#include "design/kxprpfld.h"
#include "platform/classes/stringlist.h"
#include "platform/controls/buttons.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/panels.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/windows/application.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "recordview/kxdatainspector.h"

#include <algorithm>
#include <vector>

namespace velmora {

// Set by ExecuteInspectorEditor and cleared by the window's own destructor, so deleting the window
// by another route leaves no stale pointer here.
TInspectorPropEdit* InspectorPropEdit = nullptr;

namespace {

using design::Place;

// A null node gives null, as does a node of another class, so callers can pass GetSelected() or
// GetParent() unchecked.
TObjTreeNode* ObjNode(TkxTreeNode* Node) { return dynamic_cast<TObjTreeNode*>(Node); }
TkxInspectorItem* ItemOf(TkxTreeNode* Node) {
    TObjTreeNode* n = ObjNode(Node);
    return n ? n->ObjItem : nullptr;
}

// GetKeyState sets the high bit while a key is down, which makes the signed result negative.
bool KeyHeld(Word Key) { return GetKeyState(Key) < 0; }

// The node's place among its siblings, counted from the tree itself.
Integer Position(TkxTreeNode* Node) {
    // The first sibling gives 0, so after a node has moved the result can go straight into the
    // item's SetIndex.
    Integer n = 0;
    for (TkxTreeNode* s = Node->GetPrevSibling(); s; s = s->GetPrevSibling()) ++n;
    return n;
}

// Null when the tree sits on some other form; callers test for it.
TInspectorPropEdit* EditorOf(TControl* Control) {
    return dynamic_cast<TInspectorPropEdit*>(GetParentForm(Control, false));
}

// The item and all items below it.
void CollectSubtree(TkxInspectorItem* Item, std::vector<TPersistent*>& Out) {
    // DeleteButtonClick needs these addresses before the item is deleted, because afterwards the
    // sub-items can no longer be walked.
    Out.push_back(Item);
    for (Integer i = 0; i < Item->GetItems()->GetCount(); ++i) CollectSubtree(Item->GetItems()->GetItems(i), Out);
}

TSpeedButton* PlaceButton(TPanel* Panel, TComponent* Owner, const Char* Name, const String& Caption, Integer Top) {
    auto* b = Place<TSpeedButton>(Panel, Owner, Name, 9, Top, 80, 25);
    b->SetCaption(Caption);
    return b;
}

} // namespace

// ---------------------------------------------------------------- nodes and tree

void TObjTreeNode::InvalidateNode() { GetTreeView()->InvalidateNode(this); }

TObjTreeView::TObjTreeView(TComponent* AOwner) : TkxCustomTreeView(AOwner) {
    // The code that adds nodes casts them to TObjTreeNode and uses the result without a null test,
    // so the node class must stay this one or a descendant.
    FNodeClass = TkxTreeNodeClass::Of<TObjTreeNode>();
}

TkxTreeNode* TObjTreeView::CreateNode() { return TkxCustomTreeView::CreateNode(); }

// Leaves MultiSelectActive as it is; a caller ending a multiple selection resets that flag itself,
// as TreeViewChange does.
void TObjTreeView::ClearMarks() {
    for (TkxTreeNode* n = GetItems()->GetFirstNode(); n; n = n->GetNext())
        if (TObjTreeNode* o = ObjNode(n); o && o->MultiSelected) {
            o->MultiSelected = false;
            o->InvalidateNode();
        }
}

void TObjTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TkxCustomTreeView::MouseDown(Button, Shift, X, Y);
    TObjTreeNode* node = ObjNode(GetNodeAt(X, Y));
    if (!node) return;
    // The second press of a double click must not toggle or extend the marks again.
    if (Shift.Contains(ssDouble) && Button == mbLeft) return;
    const TkxHitTests hit = GetHitTestInfoAt(X, Y);
    if (!hit.Contains(kxhtOnItem) && !hit.Contains(kxhtOnLabel) && !hit.Contains(kxhtOnRight)) return;
    const bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    TObjTreeNode* last = ObjNode(LastSelectedNode);
    const bool sameParent = last && last->GetParent() == node->GetParent();
    if (!ctrl) {
        // Without Ctrl the old marks go. A Shift click may keep the mark of the last clicked node,
        // but only if the new node shares its parent; across different parents the marks are
        // cleared and no range is made.
        const bool keepLast = shift && (!last || sameParent);
        for (TkxTreeNode* n = GetItems()->GetFirstNode(); n; n = n->GetNext())
            if (TObjTreeNode* o = ObjNode(n); o && o->MultiSelected && !(keepLast && o == last)) {
                o->MultiSelected = false;
                o->InvalidateNode();
            }
    }
    if (shift && sameParent) {
        // The range can run either way. With the last click at index 4 and a Shift click at index
        // 2, a is 2 and b is 4, so siblings 2, 3 and 4 are marked.
        const Integer a = std::min(last->GetIndex(), node->GetIndex());
        const Integer b = std::max(last->GetIndex(), node->GetIndex());
        Integer marked = 0;
        TkxTreeNode* first = node->GetParent() ? node->GetParent()->GetFirstChild() : GetItems()->GetFirstNode();
        for (TkxTreeNode* s = first; s; s = s->GetNextSibling())
            if (s->GetIndex() >= a && s->GetIndex() <= b) {
                ObjNode(s)->MultiSelected = true;
                ObjNode(s)->InvalidateNode();
                ++marked;
            }
        // A Shift click on the last clicked node itself marks one node, which does not count as a
        // multiple selection.
        MultiSelectActive = marked > 1;
        SetSelected(node);
    }
    if (ctrl && !shift) {
        MultiSelectActive = true;
        bool anyMarked = false;
        for (TkxTreeNode* n = GetItems()->GetFirstNode(); n && !anyMarked; n = n->GetNext())
            anyMarked = ObjNode(n) && ObjNode(n)->MultiSelected;
        // The first Ctrl click also takes in the node chosen before it: after a plain click on one
        // node, a Ctrl click on a second leaves both marked.
        if (!anyMarked && last) last->MultiSelected = true;
        node->MultiSelected = !node->MultiSelected;
        node->InvalidateNode();
        SetSelected(node);
    }
    // A Shift click leaves the anchor where it was, so the next Shift click measures its range
    // from the same node.
    if (!shift) LastSelectedNode = node;
    TInspectorPropEdit* editor = EditorOf(this);
    if (MultiSelectActive && editor && editor->Designer) {
        std::vector<TPersistent*> items;
        for (TkxTreeNode* n = GetItems()->GetFirstNode(); n; n = n->GetNext())
            if (ObjNode(n) && ObjNode(n)->MultiSelected && ObjNode(n)->ObjItem) items.push_back(ObjNode(n)->ObjItem);
        // Items are passed in tree order, not click order. With no marked item left, the designer
        // keeps the selection it has.
        if (!items.empty()) editor->Designer->SetSelections(items);
    }
}

void TObjTreeView::CalcNodeAttributes(TkxTreeNode* Node, TkxItemStates State) {
    // The colours are set before the inherited step. The TreeView comparison fails once
    // BeforeDestruction has nulled that field, which keeps a late paint out of
    // TreeViewCustomDrawItem, where the field is used unchecked.
    if (TInspectorPropEdit* editor = EditorOf(this); editor && editor->TreeView == this) editor->TreeViewCustomDrawItem(this, Node, State);
    TkxCustomTreeView::CalcNodeAttributes(Node, State);
}

// ---------------------------------------------------------------- the window

TInspectorPropEdit::TInspectorPropEdit(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"InspectorPropEdit");
    SetCaption(u"Edit Inspector Items");
    SetPosition(poScreenCenter);
    SetClientWidth(355);
    SetClientHeight(326);

    Panel2 = Place<TPanel>(this, this, u"Panel2", 260, 0, 95, 326);
    Panel2->SetAlign(alRight);
    Panel2->SetBevelOuter(bvNone);
    NewItemButton = PlaceButton(Panel2, this, u"NewItemButton", u"&New Item", 17);
    NewItemButton->OnClick = [this](TObject* Sender) { NewItemButtonClick(Sender); };
    NewSubItemButton = PlaceButton(Panel2, this, u"NewSubItemButton", u"N&ew Subitem", 42);
    NewSubItemButton->OnClick = [this](TObject* Sender) { NewSubitemButtonClick(Sender); };
    DeleteButton = PlaceButton(Panel2, this, u"DeleteButton", u"&Delete", 67);
    DeleteButton->OnClick = [this](TObject* Sender) { DeleteButtonClick(Sender); };
    MoveUpButton = PlaceButton(Panel2, this, u"MoveUpButton", u"Move &Up", 108);
    // MoveButtonClick tells the two buttons apart by Tag and subtracts it from the item's index,
    // so the values 1 and -1 are part of the arithmetic.
    MoveUpButton->SetTag(1);
    MoveUpButton->OnClick = [this](TObject* Sender) { MoveButtonClick(Sender); };
    MoveDownButton = PlaceButton(Panel2, this, u"MoveDownButton", u"Move Do&wn", 133);
    MoveDownButton->SetTag(-1);
    MoveDownButton->OnClick = [this](TObject* Sender) { MoveButtonClick(Sender); };
    Button5 = Place<TButton>(Panel2, this, u"Button5", 9, 175, 78, 25);
    Button5->SetCaption(u"Add &Fields");
    Button5->OnClick = [this](TObject* Sender) { Button5Click(Sender); };
    // Creates the tree, which AddChildrenToTree uses without a null test.
    FormCreate(this);
    AfterConstruction();
}

void TInspectorPropEdit::FormCreate(TObject*) {
    // The form owns the tree and frees it with its other components, so no explicit delete is
    // needed.
    TreeView = new TObjTreeView(this);
    TreeView->SetName(u"TreeView");
    TreeView->SetParent(this);
    TreeView->SetAlign(alClient);
    TkxTreeViewOptions options = TreeView->GetOptions();
    options.Exclude(kxtvoShowLines);
    options.Exclude(kxtvoHideSelection);
    options.Exclude(kxtvoEditText);
    TreeView->SetOptions(options);
    TreeView->SetIndent(19);
    // Captions are not edited in place here; node texts come from the items.
    TreeView->SetReadOnly(true);
    TreeView->SetTabOrder(1);
    TreeView->SetDragMode(dmAutomatic);
    TreeView->OnDragDrop = [this](TObject* Sender, TObject* Source, Integer X, Integer Y) {
        TreeViewDragDrop(Sender, Source, X, Y);
    };
    TreeView->OnDragOver = [this](TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State,
                                  bool& Accept) { TreeViewDragOver(Sender, Source, X, Y, State, Accept); };
    TreeView->OnMouseDown = [this](TObject* Sender, TkxTreeNode* Node, TMouseButton Button, TShiftState Shift,
                                   Integer X, Integer Y) { TreeViewMouseDown(Sender, Node, Button, Shift, X, Y); };
    TreeView->OnChange = [this](TObject* Sender, TkxTreeNode* Node) { TreeViewChange(Sender, Node); };
    TreeView->OnCollapsed = [this](TObject* Sender, TkxTreeNode* Node) { TreeViewCollapsed(Sender, Node); };
    TreeView->OnExpanded = [this](TObject* Sender, TkxTreeNode* Node) { TreeViewExpanded(Sender, Node); };
}

void TInspectorPropEdit::BeforeDestruction() {
    // The tree's nodes go with the window: their going is no edit.
    if (TreeView) {
        TreeView->OnChange = nullptr;
        TreeView->OnCollapsed = nullptr;
        TreeView->OnExpanded = nullptr;
        // The form still owns the tree. The null tells Update and CalcNodeAttributes that the
        // nodes are no longer to be used.
        TreeView = nullptr;
    }
    TForm::BeforeDestruction();
}

TInspectorPropEdit::~TInspectorPropEdit() {
    // The inspector holds this window as its designer and would otherwise keep a pointer to a
    // freed object.
    if (Inspector) Inspector->SetDesigner(nullptr);
    Inspector = nullptr;
    if (InspectorPropEdit == this) InspectorPropEdit = nullptr;
}

// ---------------------------------------------------------------- filling

void TInspectorPropEdit::AddChildrenToTree(TObjTreeNode* Parent, TkxInspectorCollection* Collection) {
    TreeView->HandleNeeded();
    for (Integer i = 0; i < Collection->GetCount(); ++i) {
        TkxInspectorItem* item = Collection->GetItems(i);
        auto* node = ObjNode(TreeView->GetItems()->AddChild(Parent, item->GetCaption()));
        // The shown text is the display name; the plain caption is kept separately in the node's
        // Caption.
        node->SetText(item->GetDisplayName());
        node->Caption = item->GetCaption();
        node->ObjItem = item;
        AddChildrenToTree(node, item->GetItems());
    }
    // The recursive calls pass a node and return here. Just the outermost call goes on, when all
    // nodes have their children and can be expanded as their items say.
    if (Parent) return;
    for (TkxTreeNode* n = TreeView->GetItems()->GetFirstNode(); n; n = n->GetNext())
        if (ItemOf(n) && ItemOf(n)->GetExpanded()) n->SetExpanded(true);
}

void TInspectorPropEdit::RefreshNodeText(TkxTreeNode* Node) {
    // Renews one level only: the direct children of Node, or the top level for null. Node itself
    // and deeper levels keep their texts.
    TkxTreeNode* child = Node ? Node->GetFirstChild() : TreeView->GetItems()->GetFirstNode();
    for (; child; child = child->GetNextSibling())
        if (TkxInspectorItem* item = ItemOf(child)) child->SetText(item->GetDisplayName());
}

// ---------------------------------------------------------------- commands

void TInspectorPropEdit::AddItemNode(TObjTreeNode* ParentNode, TkxInspectorCollection* Collection) {
    TkxInspectorItem* item = Collection->Add();
    auto* node = ObjNode(TreeView->GetItems()->AddChild(ParentNode, item->GetCaption()));
    // The item must be attached before SetSelected, because TreeViewChange reads ObjItem to tell
    // the designer what was selected.
    node->ObjItem = item;
    node->Caption = item->GetCaption();
    TreeView->SetSelected(node);
    // The new node was added with its caption; this replaces it with the display name and renews
    // its siblings as well.
    RefreshNodeText(ParentNode);
    if (Inspector) Inspector->Invalidate();
}

void TInspectorPropEdit::NewItemButtonClick(TObject*) {
    if (!Inspector) return;
    TkxTreeNode* selected = TreeView->GetSelected();
    // The new item becomes a sibling of the selected one, added at the end of that level. With
    // nothing selected, or a top-level node selected, it goes into the inspector's own collection.
    TObjTreeNode* parent = selected ? ObjNode(selected->GetParent()) : nullptr;
    TkxInspectorItem* parentItem = parent ? parent->ObjItem : nullptr;
    AddItemNode(parent, parentItem ? parentItem->GetItems() : Inspector->GetItems());
}

void TInspectorPropEdit::NewSubitemButtonClick(TObject*) {
    TObjTreeNode* selected = ObjNode(TreeView->GetSelected());
    if (!selected || !selected->ObjItem) return;
    AddItemNode(selected, selected->ObjItem->GetItems());
}

void TInspectorPropEdit::DeleteButtonClick(TObject*) {
    if (!Inspector) return;
    std::vector<TPersistent*> freed;
    // The selection moves on as nodes go: the one selected now is meant.
    TkxTreeNode* selected = TreeView->GetSelected();
    // The last node passed over without being deleted. It comes before the current node in tree
    // order, so it cannot lie inside the subtree about to go.
    TkxTreeNode* kept = nullptr;
    TkxTreeNode* node = TreeView->GetItems()->GetFirstNode();
    while (node) {
        TObjTreeNode* o = ObjNode(node);
        if (o && (o->MultiSelected || node == selected)) {
            // The pointer is dropped before the node is freed, so it is not compared with later
            // nodes.
            if (node == selected) selected = nullptr;
            TkxInspectorItem* item = o->ObjItem;
            if (item) CollectSubtree(item, freed);
            node->Delete();
            delete item;
            // Deleting a node takes its children too, so the walk resumes from the last kept node.
            // With A, B holding B1, and C, deleting B leaves kept at A, and A's next node is C.
            node = kept ? kept->GetNext() : TreeView->GetItems()->GetFirstNode();
            continue;
        }
        kept = node;
        node = node->GetNext();
    }
    // The object inspector must not go on showing a freed item.
    if (Designer && !freed.empty()) {
        std::vector<TPersistent*> selection;
        Designer->GetSelections(selection);
        // The freed items are compared by address only and not dereferenced.
        std::erase_if(selection, [&](TPersistent* p) { return std::find(freed.begin(), freed.end(), p) != freed.end(); });
        Designer->SetSelections(selection);
    }
    TreeView->MultiSelectActive = false;
    RefreshNodeText(nullptr);
    Inspector->ApplySettings();
}

void TInspectorPropEdit::MoveButtonClick(TObject* Sender) {
    auto* button = dynamic_cast<TComponent*>(Sender);
    TObjTreeNode* node = ObjNode(TreeView->GetSelected());
    if (!button || !node || !node->ObjItem || !Inspector) return;
    const Integer tag = Integer(button->GetTag());
    if (tag == 1) {
        TkxTreeNode* prev = node->GetPrevSibling();
        if (!prev) return;
        // Inserting places the node before the given sibling, here the one above it.
        node->MoveTo(prev, kxnaInsert);
    } else {
        TkxTreeNode* next = node->GetNextSibling();
        if (!next) return;
        // Moving down means going in front of the sibling after next. If the next sibling is the
        // last, there is no such node and the moved one is added at the end of the level.
        if (TkxTreeNode* after = next->GetNextSibling()) node->MoveTo(after, kxnaInsert);
        else node->MoveTo(next, kxnaAdd);
    }
    TkxInspectorItem* item = node->ObjItem;
    if (Designer) Designer->SelectComponent(Inspector);
    // Up from index 2 gives 2 - 1 = 1, down gives 2 + 1 = 3, which matches the place the node has
    // just taken. Node and item order must agree, since later moves count from both.
    item->SetIndex(item->GetIndex() - tag);
    if (Designer) Designer->SelectComponent(item);
    RefreshNodeText(node->GetParent());
    Inspector->ApplySettings();
}

void TInspectorPropEdit::Button5Click(TObject*) {
    if (!Inspector) return;
    TDataSource* source = Inspector->GetDataSource();
    TDataSet* dataSet = source ? source->GetDataSet() : nullptr;
    if (!dataSet) {
        MessageDlg(u"DataInspector does not reference a dataset.", mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    TStringList current, chosen;
    Inspector->IterateItems(
        [&](TkxInspectorItem* Item, Pointer, Boolean&) {
            // Only items bound to the inspector's own data source count as present; a field of the
            // same name from another source does not.
            if (Item->GetEffectiveDataSource() == source && !Item->GetDataField().empty())
                current.Add(Item->GetDataField());
        },
        false, nullptr);
    // Leaving the dialog without confirming changes nothing, as items are created only after this
    // point.
    if (!kxDlgSelectFields(dataSet, &current, &chosen)) return;
    for (Integer i = 0; i < chosen.GetCount(); ++i) {
        const String name = chosen.GetStrings(i);
        // The new items go to the top level, whatever node is selected.
        TkxInspectorItem* item = Inspector->GetItems()->Add();
        TField* field = dataSet->FindField(name);
        // A name the dataset cannot resolve serves as its own caption.
        item->SetCaption(field ? field->GetDisplayLabel() : name);
        item->SetDataField(name);
        auto* node = ObjNode(TreeView->GetItems()->AddChild(nullptr, name));
        node->ObjItem = item;
        node->Caption = item->GetCaption();
    }
    RefreshNodeText(nullptr);
}

void TInspectorPropEdit::TreeViewExpanded(TObject*, TkxTreeNode* Node) {
    // The state is stored in the item, where AddChildrenToTree reads it the next time the editor
    // is opened.
    if (TkxInspectorItem* item = ItemOf(Node)) item->SetExpanded(true);
    if (Designer) Designer->Modified();
    if (Inspector) Inspector->ApplySettings();
}

void TInspectorPropEdit::TreeViewCollapsed(TObject*, TkxTreeNode* Node) {
    if (TkxInspectorItem* item = ItemOf(Node)) item->SetExpanded(false);
    if (Designer) Designer->Modified();
    if (Inspector) Inspector->ApplySettings();
}

// ---------------------------------------------------------------- selection

void TInspectorPropEdit::TreeViewChange(TObject*, TkxTreeNode* Node) {
    // With Shift or Ctrl held, TObjTreeView::MouseDown manages the marks and the designer's
    // selection. Its SetSelected calls can lead here, and clearing the marks now would undo its
    // work.
    if (KeyHeld(VK_SHIFT) || KeyHeld(VK_CONTROL)) return;
    TreeView->ClearMarks();
    TreeView->MultiSelectActive = false;
    if (Designer && ItemOf(Node)) Designer->SelectComponent(ItemOf(Node));
}

void TInspectorPropEdit::TreeViewMouseDown(TObject*, TkxTreeNode*, TMouseButton, TShiftState Shift, Integer,
                                           Integer) {
    TkxInspectorItem* item = ItemOf(TreeView->GetSelected());
    // An Alt press selects the control embedded in the item instead of the item itself.
    if (Shift.Contains(ssAlt) && Designer && item && item->GetCustomControl()) {
        if (Inspector) {
            const Integer row = Inspector->GetRowByItem(item);
            if (row != -1) {
                // Steps to a neighbouring row and back, so that setting the row is a real change
                // even if it was already current. Row 3 goes 2, 3; row 0 goes 1, 0; a single row
                // is just set. An item without a row gives -1 and is skipped.
                if (row > 0) Inspector->SetRow(row - 1);
                else if (Inspector->GetRowCount() > 1) Inspector->SetRow(row + 1);
                Inspector->SetRow(row);
            }
        }
        Designer->SelectComponent(item->GetCustomControl());
    }
    // Any other press may start a drag: the tree's window starts it itself
    // once the mouse moves past the drag threshold on a node.
}

void TInspectorPropEdit::TreeViewCustomDrawItem(TkxCustomTreeView* Sender, TkxTreeNode* Node, TkxItemStates) {
    TObjTreeNode* node = ObjNode(Node);
    if (!node) return;
    TCanvas* canvas = Sender->GetCanvas();
    if (node->MultiSelected) {
        canvas->GetBrush()->SetColor(clHighlight);
        canvas->GetFont()->SetColor(clHighlightText);
    } else if (TreeView->MultiSelectActive && Node == TreeView->GetSelected()) {
        // A Ctrl click can unmark a node yet leave it selected. Window colours keep it from
        // looking like part of the marked set.
        canvas->GetBrush()->SetColor(clWindow);
        canvas->GetFont()->SetColor(clWindowText);
    }
}

// ---------------------------------------------------------------- dragging

void TInspectorPropEdit::TreeViewDragOver(TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) {
    // Where a drop may land is decided in TreeViewDragDrop, not while dragging.
    Accept = true;
}

void TInspectorPropEdit::TreeViewDragDrop(TObject*, TObject*, Integer X, Integer Y) {
    // The node moved is the tree's selected one; the Source argument is not consulted.
    TObjTreeNode* dragged = ObjNode(TreeView->GetSelected());
    if (dragged && dragged->ObjItem && Inspector) {
        TkxInspectorItem* item = dragged->ObjItem;
        const TkxHitTests hit = TreeView->GetHitTestInfoAt(X, Y);
        const bool onNode = hit.Contains(kxhtOnItem) || hit.Contains(kxhtOnButton) || hit.Contains(kxhtOnIndent) ||
                            hit.Contains(kxhtOnLabel) || hit.Contains(kxhtOnRight);
        TObjTreeNode* target = ObjNode(TreeView->GetNodeAt(X, Y));
        bool moved = false;
        // Each path out of the block must reach EndUpdate, hence the catch that ends the update
        // and rethrows.
        TreeView->GetItems()->BeginUpdate();
        try {
            if (onNode && target) {
                // A node cannot go under itself or one of its own descendants, as that would cut
                // the branch off from the tree.
                const bool ontoItself = target == dragged || target->HasAsParent(dragged);
                if (ontoItself || !target->ObjItem) {
                } else if (KeyHeld(VK_SHIFT)) {
                    // Shift makes the dragged node a child of the target. The node moves first
                    // because Position reads the item's new index from the tree; the item then
                    // changes collection, and only then takes an index within it.
                    dragged->MoveTo(target, kxnaAddChild);
                    item->SetCollection(target->ObjItem->GetItems());
                    item->SetIndex(Position(dragged));
                    item->ParentItem = target->ObjItem;
                    moved = true;
                } else if (target->GetPrevSibling() != dragged) {
                    // Without Shift the node goes in front of the target, on the target's level.
                    // In A, B, C, dropping C on A gives C, A, B and index 0; dropping A on B
                    // changes nothing, as A already stands there.
                    dragged->MoveTo(target, kxnaInsert);
                    item->SetCollection(target->ObjItem->GetCollection());
                    item->SetIndex(Position(dragged));
                    item->ParentItem = target->ObjItem->ParentItem;
                    moved = true;
                }
            } else if (!onNode) {
                // The end of the drop target's level; the item follows its
                // node into that level's collection.
                TkxTreeNode* dropTarget = TreeView->GetDropTarget();
                if (!dropTarget || (dropTarget != dragged && !dropTarget->HasAsParent(dragged))) {
                    dragged->MoveTo(dropTarget, kxnaAdd);
                    TkxInspectorItem* parent = ItemOf(dragged->GetParent());
                    // No parent node means the top level, whose items live in the inspector's own
                    // collection.
                    item->SetCollection(parent ? parent->GetItems() : Inspector->GetItems());
                    item->SetIndex(Position(dragged));
                    item->ParentItem = parent;
                    moved = true;
                }
            }
        } catch (...) {
            TreeView->GetItems()->EndUpdate();
            throw;
        }
        TreeView->GetItems()->EndUpdate();
        if (moved) {
            // The parent is read after the move, so the level renewed is the one the node arrived
            // in.
            RefreshNodeText(dragged->GetParent());
            Inspector->ApplySettings();
        }
    }
    // The drop highlight and cursor are reset even when nothing was moved.
    TreeView->SetDropTarget(nullptr);
    Screen->SetCursor(crDefault);
}

void TInspectorPropEdit::Update() {
    TForm::Update();
    if (!TreeView) return;
    // Only the selected node is renewed, with both its text and its stored caption.
    TObjTreeNode* node = ObjNode(TreeView->GetSelected());
    if (!node || !node->ObjItem) return;
    node->SetText(node->ObjItem->GetDisplayName());
    node->Caption = node->ObjItem->GetCaption();
}

// ---------------------------------------------------------------- opening

Boolean ExecuteInspectorEditor(IDesigner* Designer, TkxDataInspector* Inspector) {
    // The old window must go before the new one is attached: its destructor sets its inspector's
    // designer to null, which would undo SetDesigner(form) if both windows served the same
    // inspector. Deleting null does nothing.
    delete InspectorPropEdit;
    auto* form = new TInspectorPropEdit(Application);
    InspectorPropEdit = form;
    form->Designer = Designer;
    form->Inspector = Inspector;
    // Without an inspector the window still opens, with an empty tree.
    if (Inspector) {
        Inspector->SetDesigner(form);
        form->AddChildrenToTree(nullptr, Inspector->GetItems());
    }
    form->Show();
    return true;
}

// The destructor clears the global pointer, so a second call finds null and does nothing.
void kxFreeInspectorEditor() { delete InspectorPropEdit; }

} // namespace velmora
