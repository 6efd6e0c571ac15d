// The inspector items editor ("Edit Inspector Items"): a modeless window
// that mirrors a data inspector's item tree as a tree view. Items and
// sub-items are added, deleted, moved up and down, dragged to another place
// or level, marked several at once for the object inspector, and items for
// dataset fields are added in one go. Every edit goes straight to the
// inspector's items; the window keeps no copy.
#pragma once

#include "buttons/kxtreeview.h"
#include "platform/controls/forms.h"
#include "platform/design/designintf.h"

namespace velmora {

class TButton;
class TPanel;
class TSpeedButton;
class TkxDataInspector;
class TkxInspectorCollection;
class TkxInspectorItem;

// A node standing for one item (which it does not own).
class TObjTreeNode : public TkxTreeNode {
    VELMORA_CLASS(TObjTreeNode, TkxTreeNode)
public:
    explicit TObjTreeNode(TkxTreeNodes* AOwner) : TkxTreeNode(AOwner) {}

    // The item's caption when the node was filled.
    String Caption;
    TkxInspectorItem* ObjItem = nullptr;
    // Marked for the object inspector's selection.
    Boolean MultiSelected = false;
    // Repaints the node's rectangle.
    void InvalidateNode();
};

// The item tree: Shift and Ctrl clicks mark nodes. LastSelectedNode (the
// node of the last click without Shift) is the view's own field, which a
// node clears when it goes.
class TObjTreeView : public TkxCustomTreeView {
    VELMORA_CLASS(TObjTreeView, TkxCustomTreeView)
public:
    explicit TObjTreeView(TComponent* AOwner);
    Boolean MultiSelectActive = false;
    TkxTreeNode* CreateNode() override;
    // Clears every mark.
    void ClearMarks();

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void CalcNodeAttributes(TkxTreeNode* Node, TkxItemStates State) override;
};

class TInspectorPropEdit : public TForm {
    VELMORA_CLASS(TInspectorPropEdit, TForm)
public:
    explicit TInspectorPropEdit(TComponent* AOwner);
    ~TInspectorPropEdit() override;

    TObjTreeView* TreeView = nullptr;
    IDesigner* Designer = nullptr;
    TkxDataInspector* Inspector = nullptr;

    TPanel* Panel2 = nullptr;
    TSpeedButton* NewItemButton = nullptr;
    TSpeedButton* NewSubItemButton = nullptr;
    TSpeedButton* DeleteButton = nullptr;
    TSpeedButton* MoveUpButton = nullptr;
    TSpeedButton* MoveDownButton = nullptr;
    TButton* Button5 = nullptr;

    void FormCreate(TObject* Sender);
    void NewItemButtonClick(TObject* Sender);
    void NewSubitemButtonClick(TObject* Sender);
    void DeleteButtonClick(TObject* Sender);
    // Both move buttons: Tag 1 moves up, -1 down.
    void MoveButtonClick(TObject* Sender);
    // Add Fields.
    void Button5Click(TObject* Sender);
    void TreeViewChange(TObject* Sender, TkxTreeNode* Node);
    void TreeViewMouseDown(TObject* Sender, TkxTreeNode* Node, TMouseButton Button, TShiftState Shift, Integer X,
                           Integer Y);
    void TreeViewDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void TreeViewDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    void TreeViewExpanded(TObject* Sender, TkxTreeNode* Node);
    void TreeViewCollapsed(TObject* Sender, TkxTreeNode* Node);
    // Marked nodes in the highlight colours; the selected node, unmarked
    // while several are marked, in the window colours.
    void TreeViewCustomDrawItem(TkxCustomTreeView* Sender, TkxTreeNode* Node, TkxItemStates State);
    // Parent nil: the top level.
    void AddChildrenToTree(TObjTreeNode* Parent, TkxInspectorCollection* Collection);
    void RefreshNodeText(TkxTreeNode* Node);

    // The inspector calls it when an item's caption changes.
    void Update() override;

protected:
    void BeforeDestruction() override;

private:
    void AddItemNode(TObjTreeNode* ParentNode, TkxInspectorCollection* Collection);
};

// The one open window; nil when none.
extern TInspectorPropEdit* InspectorPropEdit;

// Opens the editor on Inspector (closing another one); always True.
Boolean ExecuteInspectorEditor(IDesigner* Designer, TkxDataInspector* Inspector);
// Frees an open window (the design package unloading).
void kxFreeInspectorEditor();

} // namespace velmora
