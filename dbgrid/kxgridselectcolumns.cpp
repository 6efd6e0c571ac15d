/*
 * Offers the dataset fields that a grid does not show as a tree with check boxes, and turns the
 * ticks into a list of field names. AddField filters and files the fields, so the tree's FGrid
 * must be set before it is called. The form lays out its buttons and records a click on OK in
 * OKBtnpressed. kxCheckedSelectColumns then reads the names from the tree. The code here does not
 * alter the grid's columns; that is left to the caller.
 */
#include "dbgrid/kxgridselectcolumns.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "grid/kxdbigrd.h"
#include "platform/controls/buttons.h"
#include "platform/controls/checklistbox.h"
#include "platform/classes/publishing.h"
#include "platform/rtl/casing.h"

namespace velmora {

VELMORA_PUBLISHED(TkxSelectColumnsTreeView) {}

namespace {

// Null for a missing grid, which lets AddField return quietly when FGrid has not been set.
TDataSet* GridDataSet(TkxCustomDBGrid* Grid) { return Grid ? Grid->GetDataLink()->GetDataSet() : nullptr; }

// A column that exists but is hidden counts as not shown, and so does one without a field name;
// such fields can still be offered.
Boolean ColumnShown(TkxCustomDBGrid* Grid, const String& FieldName) {
    TkxColumn* column = Grid->ColumnByName(FieldName);
    return column && !column->GetFieldName().empty() && column->GetVisible();
}

// The cast is unchecked. It holds because CreateNode and FNodeClass both produce this node class,
// so a change to either must keep to it.
TkxSelectColumnsTreeNode* AsColumnNode(TkxTreeNode* Node) { return static_cast<TkxSelectColumnsTreeNode*>(Node); }

} // namespace

// ---- the tree

TkxSelectColumnsTreeView::TkxSelectColumnsTreeView(TComponent* AOwner) : TkxTreeView(AOwner) {
    FNodeClass = TkxTreeNodeClass::Of<TkxSelectColumnsTreeNode>();
}

TkxTreeNode* TkxSelectColumnsTreeView::CreateNode() {
    // the node goes again when the event handler raises
    std::unique_ptr<TkxTreeNode> node(new TkxSelectColumnsTreeNode(GetItems()));
    // The handler sees a node whose field name and category flag are still unset; AddFieldNode and
    // AddCategory fill them in afterwards.
    if (OnItemChange) OnItemChange(this, node.get(), icaAdd, Variant());
    return node.release();
}

TkxSelectColumnsTreeNode* TkxSelectColumnsTreeView::FindCategory(const String& Text) const {
    // The category test keeps a top-level field whose text happens to equal the heading from being
    // taken for it.
    for (TkxTreeNode* n = GetItems()->GetFirstNode(); n; n = n->GetNextSibling())
        if (AsColumnNode(n)->GetIsCategory() && SameText(n->GetText(), Text)) return AsColumnNode(n);
    return nullptr;
}

TkxSelectColumnsTreeNode* TkxSelectColumnsTreeView::AddFieldNode(TkxSelectColumnsTreeNode* Category,
                                                                 const String& Text, const String& FieldName) {
    TkxTreeNode* made = Category ? GetItems()->AddChild(Category, Text) : GetItems()->Add(nullptr, Text);
    auto* node = AsColumnNode(made);
    node->SetFieldName(FieldName);
    node->SetCheckboxType(kxtvctCheckbox);
    return node;
}

TkxSelectColumnsTreeNode* TkxSelectColumnsTreeView::AddCategory(const String& Text) {
    auto* node = AsColumnNode(GetItems()->Add(nullptr, Text));
    node->SetIsCategory(true);
    node->SetCheckboxType(kxtvctCheckbox);
    node->SetStateIndex(-1);
    return node;
}

void TkxSelectColumnsTreeView::AddField(const String& NodeGroups, const String& FieldName) {
    // Decides first whether the field may be added, then finds or makes the category. A field that
    // the grid shows or that stands ungrouped at the top level is not added.
    TDataSet* ds = GridDataSet(FGrid);
    if (!ds) return;
    String text = FGrid->ColumnByName(FieldName)->GetDisplayLabel();
    if (text.empty()) text = ds->FieldByName(FieldName)->GetDisplayLabel();

    Boolean listed = false;
    for (TkxTreeNode* n = GetItems()->GetFirstNode(); n && !listed; n = n->GetNextSibling())
        listed = !AsColumnNode(n)->GetIsCategory() && SameText(AsColumnNode(n)->GetFieldName(), FieldName);
    const Boolean add = !listed && !ColumnShown(FGrid, FieldName);

    if (NodeGroups.empty()) {
        if (add) AddFieldNode(nullptr, text, FieldName);
        return;
    }
    TkxSelectColumnsTreeNode* category = FindCategory(NodeGroups);
    const Boolean made = !category;
    if (made) category = AddCategory(NodeGroups);
    // A heading made for this call goes away again when its field is not added, so no empty
    // category is left behind. A category that existed before is kept.
    if (add)
        AddFieldNode(category, text, FieldName);
    else if (made)
        category->Delete();
    // The constructor leaves kxtvoShowRoot out. A call with a category turns it on, while a tree
    // filled with ungrouped fields alone stays without it.
    TkxTreeViewOptions options = GetOptions();
    options.Include(kxtvoShowRoot);
    SetOptions(options);
}

std::vector<String> kxCheckedSelectColumns(TkxSelectColumnsTreeView* TreeView) {
    // Walks the top level and goes down one level under checked categories. With field A and
    // category Money ticked, and Price and Tax under Money, the result is A, Price, Tax when the
    // tree has them in that order. An unchecked category is passed over together with its
    // children, ticked or not.
    std::vector<String> names;
    for (TkxTreeNode* n = TreeView->GetItems()->GetFirstNode(); n; n = n->GetNextSibling()) {
        if (!n->GetChecked()) continue;
        if (!AsColumnNode(n)->GetIsCategory()) {
            names.push_back(AsColumnNode(n)->GetFieldName());
            continue;
        }
        // A checked category stands for everything under it.
        for (TkxTreeNode* c = n->GetFirstChild(); c; c = c->GetNextSibling())
            if (!AsColumnNode(c)->GetIsCategory()) names.push_back(AsColumnNode(c)->GetFieldName());
    }
    return names;
}

// ---- the form

TkxGridSelectColumnsForm::TkxGridSelectColumnsForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"kxGridSelectColumnsForm");
    SetCaption(u"Add Selected Columns");
    SetClientWidth(246);
    SetClientHeight(281);
    GetFont()->SetName(u"Segoe UI");
    GetFont()->SetHeight(-12);
    OnResize = [this](TObject* Sender) { FormResize(Sender); };
    OnShow = [this](TObject* Sender) { FormShow(Sender); };
    const TAnchors all{akLeft, akTop, akRight, akBottom};

    // This list lies beneath the tree and serves as a measure: its bottom edge, 4 + 237 = 241, is
    // also the tree's, and FormResize puts the buttons below it. Its anchors make it grow with the
    // form, so the buttons move along.
    CheckListBox1 = new TCheckListBox(this);
    CheckListBox1->SetName(u"CheckListBox1");
    CheckListBox1->SetParent(this);
    CheckListBox1->SetBounds(3, 4, 22, 237);
    CheckListBox1->SetItemHeight(15);
    CheckListBox1->SetAnchors(all);

    TreeView1 = new TkxSelectColumnsTreeView(this);
    TreeView1->SetName(u"TreeView1");
    TreeView1->SetParent(this);
    TreeView1->SetBounds(0, 0, 245, 241);
    TreeView1->SetIndent(19);
    TreeView1->SetOptions(TkxTreeViewOptions{kxtvoExpandOnDblClk, kxtvoHideSelection, kxtvoShowButtons,
                                             kxtvoShowLines, kxtvoToolTips});
    TreeView1->SetSortType(kxtstText);
    TreeView1->SetAnchors(all);
    AfterConstruction();

    OKBtn = kxCreateCommonButton(this, bkOK);
    OKBtn->SetTabOrder(1);
    OKBtn->OnClick = [this](TObject* Sender) { OKBtnClick(Sender); };
    CancelBtn = kxCreateCommonButton(this, bkCancel);
    CancelBtn->SetTabOrder(2);
    FormResize(this);
}

void TkxGridSelectColumnsForm::FormResize(TObject*) {
    // OnResize is connected before the buttons exist, so a resize during construction has to be
    // ignored. The constructor calls this again at its end.
    if (!OKBtn || !CancelBtn) return;
    const Integer gap = kxAdjustPixels(8, 96);
    const Integer top = CheckListBox1->GetTop() + CheckListBox1->GetHeight() + gap;
    CancelBtn->SetTop(top);
    // Placed from the right edge inwards. With a client width of 246, buttons 75 wide and a gap of
    // 8, Cancel stands at 163 and OK at 80.
    CancelBtn->SetLeft(GetClientWidth() - CancelBtn->GetWidth() - gap);
    OKBtn->SetTop(top);
    OKBtn->SetLeft(CancelBtn->GetLeft() - OKBtn->GetWidth() - gap);
    OKBtn->SetVisible(true);
    CancelBtn->SetVisible(true);
}

void TkxGridSelectColumnsForm::FormShow(TObject*) {
    const String caption = kxInternational->GetGridTitleMenu()->GetSelectColumnsDialogCaption();
    // An empty translated caption keeps the one set in the constructor.
    if (!caption.empty()) SetCaption(caption);
}

// Nothing here sets the flag back, so it tells of an OK at some time in the form's life. Cancel
// leaves it as it was.
void TkxGridSelectColumnsForm::OKBtnClick(TObject*) { OKBtnpressed = true; }

} // namespace velmora
