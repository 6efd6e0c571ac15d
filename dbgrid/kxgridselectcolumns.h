// The column-selection dialog of the grid: the dataset's fields the grid
// does not show, in a tree with check boxes and optional categories, from
// which the checked ones are added next to a column. The title menu's "add
// columns" items open it; an application can fill the tree itself in
// OnInitSelectColumnsDialog (TkxSelectColumnsTreeView::AddField).
//
// Contract: the tree lists a field once at the top level and never one the
// grid already shows; a checked category adds every field under it; the
// grid's Selected changes only when the dialog closes with OK.
#pragma once

#include "buttons/kxtreeview.h"
#include "platform/controls/forms.h"

namespace velmora {

class TButton;
class TCheckListBox;
class TkxCustomDBGrid;

// A node of the tree: a field (FieldName) or a category heading.
class TkxSelectColumnsTreeNode : public TkxTreeNode {
    VELMORA_CLASS(TkxSelectColumnsTreeNode, TkxTreeNode)
public:
    using TkxTreeNode::TkxTreeNode;
    const String& GetFieldName() const { return FFieldName; }
    void SetFieldName(const String& Value) { FFieldName = Value; }
    Boolean GetIsCategory() const { return FIsCategory; }
    void SetIsCategory(Boolean Value) { FIsCategory = Value; }

private:
    String FFieldName;
    Boolean FIsCategory = false;
};

class TkxSelectColumnsTreeView : public TkxTreeView {
    VELMORA_CLASS_PUBLISHED(TkxSelectColumnsTreeView, TkxTreeView)
public:
    explicit TkxSelectColumnsTreeView(TComponent* AOwner);

    // Every node is a TkxSelectColumnsTreeNode.
    TkxTreeNode* CreateNode() override;
    // Adds a field the grid does not show and the tree does not list yet
    // at the top level: at the top level for an empty NodeGroups, else under
    // that category (made when missing). Nothing without the grid's
    // dataset; a name the dataset lacks raises its field-not-found error.
    void AddField(const String& NodeGroups, const String& FieldName);

    // The top-level category whose text is Text (any letter case), or nil.
    TkxSelectColumnsTreeNode* FindCategory(const String& Text) const;
    // Adds a field node (under Category when given) and answers it.
    TkxSelectColumnsTreeNode* AddFieldNode(TkxSelectColumnsTreeNode* Category, const String& Text,
                                           const String& FieldName);
    // Adds a category heading at the top level and answers it.
    TkxSelectColumnsTreeNode* AddCategory(const String& Text);

    // The grid whose fields the tree lists; not owned.
    TkxCustomDBGrid* FGrid = nullptr;
};

class TkxGridSelectColumnsForm : public TForm {
    VELMORA_CLASS(TkxGridSelectColumnsForm, TForm)
public:
    explicit TkxGridSelectColumnsForm(TComponent* AOwner);

    void FormResize(TObject* Sender);
    void FormShow(TObject* Sender);
    void OKBtnClick(TObject* Sender);

    // Under the tree; only the buttons' places are taken from it.
    TCheckListBox* CheckListBox1 = nullptr;
    TkxSelectColumnsTreeView* TreeView1 = nullptr;
    TButton* OKBtn = nullptr;
    TButton* CancelBtn = nullptr;
    Boolean OKBtnpressed = false;
    // The grid that owns the form.
    TkxCustomDBGrid* FGrid = nullptr;
};

// The field names to add, in the order they are inserted: the checked
// top-level fields, and every field under a checked category.
std::vector<String> kxCheckedSelectColumns(TkxSelectColumnsTreeView* TreeView);

} // namespace velmora
