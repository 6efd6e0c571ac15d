// The tree view control: window styles, the control's notifications, mouse
// and keys, check boxes, multi-selection, link nodes, hints and re-creating
// the window without losing a node.
#include "buttons/kxtreeview.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/classes/publishing.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/dragdrop.h"
#include "platform/controls/forms.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/focus.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/screen.h"
#include "platform/windows/shell.h"

#include <algorithm>

namespace velmora {

// Each property is registered with its getter and setter, so a value that arrives by name has the
// setter's side effects on the view, such as clearing state images.
VELMORA_PUBLISHED(TkxTVMultiSelectAttributes) {
    using T = TkxTVMultiSelectAttributes;
    r.Property(u"AutoUnselect", &T::GetAutoUnselect, &T::SetAutoUnselect).Default(true);
    r.Property(u"Enabled", &T::GetEnabled, &T::SetEnabled).Default(false);
    r.Property(u"MultiSelectLevel", &T::GetMultiSelectLevel, &T::SetMultiSelectLevel).Default(0);
    r.Property(u"MultiSelectCheckbox", &T::GetMultiSelectCheckbox, &T::SetMultiSelectCheckbox).Default(true);
}

VELMORA_PUBLISHED(TkxCustomTreeView) {}

VELMORA_PUBLISHED(TkxTreeView) {
    using T = TkxTreeView;
    controlpublish::Common(r);
    controlpublish::Color(r, false);
    controlpublish::Windowed(r, true);
    controlpublish::BiDi(r);
    controlpublish::Ctl3D(r);
    controlpublish::Drag(r);
    controlpublish::DockEvents(r);
    controlpublish::Touch(r);
    r.Property(u"AutoExpand", &T::GetAutoExpand, &T::SetAutoExpand).Default(false);
    r.Property(u"BorderStyle", &T::GetBorderStyle, &T::SetBorderStyle).Default(bsSingle);
    r.Property(u"ChangeDelay", &T::GetChangeDelay, &T::SetChangeDelay).Default(0);
    r.Property(u"LineColor", &T::GetLineColor, &T::SetLineColor).Type(TypeInfoColor()).Default(clBtnShadow);
    r.Property(u"InactiveFocusColor", &T::GetInactiveFocusColor, &T::SetInactiveFocusColor)
        .Type(TypeInfoColor())
        .Default(clBtnFace);
    r.Property(u"DisableThemes", &T::GetDisableThemes, &T::SetDisableThemes).Default(false);
    r.Property(u"Images", &T::GetImages, &T::SetImages);
    r.Property(u"Indent", &T::GetIndent, &T::SetIndent);
    r.Property(u"MultiSelectAttributes", &T::GetMultiSelectAttributes, &T::SetMultiSelectAttributes);
    // This default repeats the set the constructor assigns to FOptions, as LineColor and
    // InactiveFocusColor repeat theirs. A change to the one needs the same change to the other, or
    // a fresh control no longer matches its published default.
    r.Property(u"Options", &T::GetOptions, &T::SetOptions)
        .Default(TkxTreeViewOptions{kxtvoExpandOnDblClk, kxtvoHideSelection, kxtvoShowButtons, kxtvoShowLines,
                                    kxtvoShowRoot, kxtvoToolTips});
    r.Property(u"Items", &T::GetItems, &T::SetItems);
    r.Property(u"UsePaintBuffering", &T::GetUsePaintBuffering, &T::SetUsePaintBuffering).Default(false);
    r.Property(u"ReadOnly", &T::GetReadOnly, &T::SetReadOnly).Default(false);
    r.Property(u"RightClickSelects", &T::GetRightClickSelects, &T::SetRightClickSelects).Default(false);
    r.Property(u"SortType", &T::GetSortType, &T::SetSortType).Default(kxtstNone);
    r.Property(u"StateImages", &T::GetStateImages, &T::SetStateImages);
    r.Property(u"StreamExpandedNode", &T::GetStreamExpandedNode, &T::SetStreamExpandedNode).Default(false);
    r.Event(u"OnChange", &T::OnChange);
    r.Event(u"OnChanging", &T::OnChanging);
    r.Event(u"OnCollapsing", &T::OnCollapsing);
    r.Event(u"OnCollapsed", &T::OnCollapsed);
    r.Event(u"OnCompare", &T::OnCompare);
    r.Event(u"OnDeletion", &T::OnDeletion);
    r.Event(u"OnEdited", &T::OnEdited);
    r.Event(u"OnEditing", &T::OnEditing);
    r.Event(u"OnExpanding", &T::OnExpanding);
    r.Event(u"OnExpanded", &T::OnExpanded);
    r.Event(u"OnGetImageIndex", &T::OnGetImageIndex);
    r.Event(u"OnGetSelectedIndex", &T::OnGetSelectedIndex);
    r.Event(u"OnToggleCheckbox", &T::OnToggleCheckbox);
    r.Event(u"OnCalcNodeAttributes", &T::OnCalcNodeAttributes);
    r.Event(u"OnDrawText", &T::OnDrawText);
}

// CN_NOTIFY carries the tree control's own notifications, sent back to it by its parent. WM_NOTIFY
// carries those of windows below the view, here the tool tip's request for text. The two handlers
// are therefore not interchangeable.
VELMORA_MESSAGES(TkxCustomTreeView) {
    m.On(CN_NOTIFY, &TkxCustomTreeView::CNNotify);
    m.On(WM_NOTIFY, &TkxCustomTreeView::WMNotify);
    m.On(WM_PAINT, &TkxCustomTreeView::WMPaint);
    m.On(WM_ERASEBKGND, &TkxCustomTreeView::WMEraseBkgnd);
    m.On(WM_LBUTTONDOWN, &TkxCustomTreeView::WMLButtonDown);
    m.On(CM_COLORCHANGED, &TkxCustomTreeView::CMColorChanged);
    m.On(CM_CTL3DCHANGED, &TkxCustomTreeView::CMCtl3DChanged);
    m.On(CM_FONTCHANGED, &TkxCustomTreeView::CMFontChanged);
    m.On(CM_EXIT, &TkxCustomTreeView::CMExit);
    m.On(CM_DRAG, &TkxCustomTreeView::CMDrag);
}

// ---- multi-selection attributes

TkxTVMultiSelectAttributes::TkxTVMultiSelectAttributes(TkxCustomTreeView* Owner) : TreeView(Owner) {
    // The setters use TreeView without a null test, so a missing owner is refused here once.
    if (!Owner) throw EInvalidOperation(u"The multi-selection attributes need a tree view");
}

// The values go through the setters so that the view follows them. SetMultiSelectLevel has no test
// for an equal value, so assigning calls UnselectAll on the target view even when both objects
// already agree.
void TkxTVMultiSelectAttributes::Assign(TPersistent* Source) {
    if (auto* a = dynamic_cast<TkxTVMultiSelectAttributes*>(Source)) {
        SetEnabled(a->FEnabled);
        SetMultiSelectCheckbox(a->FMultiSelectCheckbox);
        SetMultiSelectLevel(a->FMultiSelectLevel);
        return;
    }
    TPersistent::Assign(Source);
}

void TkxTVMultiSelectAttributes::SetEnabled(Boolean Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    // On switching off, nodes of a multi-select level that carry state index 1 go back to -1.
    // Nodes with a check box type of their own keep their state, since their box does not depend
    // on multi-selection. Without a window the walk is skipped.
    if (!Value && TreeView->HandleAllocated()) {
        for (TkxTreeNode* n = TreeView->FTreeNodes->GetFirstNode(); n; n = n->GetNext())
            if (TreeView->IsValidMultiSelectLevel(n->GetLevel()) && n->FStateIndex == 1 &&
                n->FCheckboxType == kxtvctNone)
                n->SetStateIndex(-1);
    }
    TreeView->Invalidate();
}

void TkxTVMultiSelectAttributes::SetMultiSelectCheckbox(Boolean Value) {
    if (Value == FMultiSelectCheckbox) return;
    // The field has to change before ClearStateImageIndexes runs, because that method reads it.
    // With boxes now off and level 0 it clears the nodes of level 0; with the old value it would
    // clear the other levels instead.
    FMultiSelectCheckbox = Value;
    if (!Value) TreeView->ClearStateImageIndexes();
    TreeView->Invalidate();
}

// A level of -1 admits nodes of every level, see IsValidMultiSelectLevel. From 0 up the state
// images are gone through again: with boxes on and level 1, nodes of levels 0 and 2 lose theirs
// and those of level 1 keep them. The multi-selection is dropped first, as its nodes may lie on a
// level that no longer counts.
void TkxTVMultiSelectAttributes::SetMultiSelectLevel(Integer Value) {
    FMultiSelectLevel = Value;
    TreeView->UnselectAll();
    if (Value >= 0) TreeView->ClearStateImageIndexes();
    TreeView->Invalidate();
}

// ---- construction

namespace {

// The empty state image list all views share: it makes the control keep
// the room the view paints check boxes in.
TCustomImageList* GSharedStateImages = nullptr;
// Counts the living views. The constructor that raises it from 0 creates the shared list, and the
// destructor that brings it back to 0 deletes it.
Integer SharedStateImagesUsers = 0;

// The scaled size has a floor of 16 pixels. CreateWnd applies it to the shared list each time a
// window is made, replacing the size set when the list was created.
Integer SharedStateSize() { return std::max(16, kxAdjustPixels(16, 96)); }

} // namespace

TCustomImageList* TkxCustomTreeView::SharedStateImages() { return GSharedStateImages; }

// What has to outlive the window for one node. The entries are written depth first, so a Parent
// index is smaller than the entry's own index. Roots A and C with B below A give A(-1), B(0),
// C(-1).
struct TkxCustomTreeView::TSavedNode {
    TkxTreeNode* Node;
    Integer Parent; // index into the saved list, -1 for a root node
    Boolean Expanded;
    Boolean HasChildren;
    Boolean Cut;
};

TkxCustomTreeView::TkxCustomTreeView(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle.Exclude(csCaptureMouse);
    FControlStyle.Include(csDisplayDragImage);
    FControlStyle.Include(csReflector);
    SetBounds(GetLeft(), GetTop(), 121, 97);
    SetTabStop(true);
    SetParentColor(false);
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
    FTreeNodes = std::make_unique<TkxTreeNodes>(this);
    FOptions = {kxtvoExpandOnDblClk, kxtvoHideSelection, kxtvoShowButtons, kxtvoShowLines, kxtvoShowRoot,
                kxtvoToolTips};
    FChangeTimer = std::make_unique<TTimer>(nullptr);
    // The timer stays off until a selection change arrives with FChangeDelay above 0; CNNotify
    // then sets the interval and starts it.
    FChangeTimer->SetEnabled(false);
    FChangeTimer->SetInterval(0);
    FChangeTimer->OnTimer = [this](TObject*) { ChangeTimerFire(); };
    FImageChangeLink = std::make_unique<TChangeLink>();
    // A change inside an image list can leave it with another handle, so the lists are handed to
    // the control again.
    FImageChangeLink->OnChange = [this](TObject*) { ApplyImageLists(); };
    FStateChangeLink = std::make_unique<TChangeLink>();
    FStateChangeLink->OnChange = [this](TObject*) { ApplyImageLists(); };
    FMultiSelectAttributes = std::make_unique<TkxTVMultiSelectAttributes>(this);
    FBorderWidth = GetSystemMetrics(SM_CXBORDER);
    FLineColor = clBtnShadow;
    FInactiveFocusColor = clBtnFace;
    // Patch is a variant array with one Boolean element. CNNotify sets it to true when a label
    // edit starts, and EditorMoved sets it back to false at the editor's first sizing.
    Patch = VarArrayCreate({0, 0}, varVariant);
    Patch.PutElement({0}, Variant(false));
    // Wraps EditWndProc as a plain window procedure that SubclassEditor can install. The
    // destructor frees it last, after ReleaseEditor has taken it off the editor.
    FEditInstance = MakeObjectInstance([this](TMessage& m) { EditWndProc(m); });
    if (SharedStateImagesUsers++ == 0) {
        GSharedStateImages = new TImageList(nullptr);
        GSharedStateImages->SetWidth(kxAdjustPixels(16, 96));
        GSharedStateImages->SetHeight(kxAdjustPixels(16, 96));
    }
}

// The order matters. The editor gets its old window procedure back before FEditInstance is freed,
// and the timers go before the nodes so that no tick can reach a node that is gone. FChangeTimer
// is null from then on, which StopChangeTimer allows for.
TkxCustomTreeView::~TkxCustomTreeView() {
    ReleaseEditor();
    FreeHintWindow();
    HintTimer.reset();
    FChangeTimer.reset();
    if (FSaved) {
        // nodes kept for a window that never came back
        for (auto& s : *FSaved) {
            // The item belonged to the old window, so the handle means nothing now. FDeleting
            // marks the node as already on its way out before its destructor runs.
            s.Node->FItemId = nullptr;
            s.Node->FDeleting = true;
        }
        // The list moves to a local first, so FSaved is empty while the nodes are deleted.
        // CNNotify reads a set FSaved as an order to keep nodes.
        std::unique_ptr<std::vector<TSavedNode>> saved = std::move(FSaved);
        for (auto& s : *saved) delete s.Node;
    }
    FTreeNodes.reset();
    // The list holds plain pointers to nodes and owns none of them, so clearing it frees nothing.
    FMultiSelectList.clear();
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
    if (--SharedStateImagesUsers == 0) {
        delete GSharedStateImages;
        GSharedStateImages = nullptr;
    }
    FreeObjectInstance(FEditInstance);
}

TkxTreeNode* TkxCustomTreeView::CreateNode() {
    // the node goes again when the event handler raises
    std::unique_ptr<TkxTreeNode> node(FNodeClass.Create(FTreeNodes.get()));
    if (OnItemChange) OnItemChange(this, node.get(), icaAdd, Variant());
    // The raw pointer passes ownership to the caller.
    return node.release();
}

// ---- window

void TkxCustomTreeView::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, u"SysTreeView32");
    DWORD style = TVS_NOTOOLTIPS | TVS_CHECKBOXES;
    if (FOptions.Contains(kxtvoShowLines)) style |= TVS_HASLINES;
    if (FOptions.Contains(kxtvoShowRoot)) style |= TVS_LINESATROOT;
    if (FOptions.Contains(kxtvoShowButtons)) style |= TVS_HASBUTTONS;
    if (FOptions.Contains(kxtvoEditText) && !FReadOnly) style |= TVS_EDITLABELS;
    if (!FOptions.Contains(kxtvoHideSelection)) style |= TVS_SHOWSELALWAYS;
    if (FOptions.Contains(kxtvoHotTrack)) style |= TVS_TRACKSELECT;
    if (FOptions.Contains(kxtvoRowSelect)) style |= TVS_FULLROWSELECT;
    if (FAutoExpand) style |= TVS_SINGLEEXPAND;
    // With this style the control sends no TVN_BEGINDRAG, so FDragged stays false and a press
    // cannot become a drag by itself.
    if (GetDragMode() == dmManual) style |= TVS_DISABLEDRAGDROP;
    Params.Style |= style;
    if (FBorderStyle == bsSingle) AddSingleBorder(Params);
    // Without these class styles a resize does not repaint the whole client area, which would
    // flicker.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

// Makes the window and, when DestroyWnd left a saved list, gives each kept node a new item in it.
// Items come first, then expansion, then the top node and the selection, since the later steps
// need items that exist.
void TkxCustomTreeView::CreateWnd() {
    FStateChanging = false;
    TWinControl::CreateWnd();
    const HWND H = GetHandle();
    // The control keeps its own colours and does not take them from the platform's properties, so
    // each new window has to be told. CMColorChanged relies on this when it re-creates the window.
    SendMessage(H, TVM_SETBKCOLOR, 0, LPARAM(ColorToRGB(GetColor())));
    SendMessage(H, TVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(GetFont()->GetColor())));
    if (FSaved) {
        // Taking the list out of FSaved ends the state in which CNNotify keeps nodes whose items
        // are deleted.
        std::unique_ptr<std::vector<TSavedNode>> saved = std::move(FSaved);
        // Selecting a node while restoring is not a change by the user. FSkipChange silences the
        // changing and change events meanwhile, and the earlier value returns on both the normal
        // and the failing path.
        const Boolean skip = FSkipChange;
        FSkipChange = true;
        try {
            for (auto& s : *saved) {
                // The parent's entry comes earlier in the list, so its FItemId is already the new
                // one. TVI_LAST then keeps siblings in their saved order.
                TkxTreeNode* parent = s.Parent >= 0 ? (*saved)[size_t(s.Parent)].Node : nullptr;
                s.Node->FItemId = FTreeNodes->AddItem(parent ? parent->FItemId : TVI_ROOT, TVI_LAST, s.Node);
                // the item's own state: overlay, state image and cut
                const Integer state = s.Node->FStateIndex;
                // The field is moved off the saved index before the setter runs and gets the saved
                // value back afterwards, so the node ends with the index it had. A kxtvctCheckbox
                // node whose index is neither 1 nor -1 skips the setter.
                s.Node->FStateIndex = -2;
                if (s.Node->FCheckboxType == kxtvctCheckbox && state != 1 && state != -1) s.Node->FStateIndex = state;
                else s.Node->SetStateIndex(state);
                s.Node->FStateIndex = state;
                s.Node->SetOverlayIndex(s.Node->FOverlayIndex);
                s.Node->SetCut(s.Cut);
                // A node may claim children without having any yet. Its expand button would be
                // lost if the flag were not carried over.
                if (s.HasChildren) s.Node->SetHasChildren(true);
            }
            // Expansion needs a second pass, because an item without child items cannot be
            // expanded and a parent is added before its children.
            for (auto& s : *saved)
                if (s.Expanded) SendMessage(H, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(s.Node->FItemId));
            // Index 0 is the first node, where a new window starts anyway, so it needs no
            // scrolling.
            if (FSaveTopIndex > 0 && FSaveTopIndex < Integer(saved->size()))
                SetTopItem((*saved)[size_t(FSaveTopIndex)].Node);
            // DestroyWnd stores -1 when no node was selected, and 0 is a real choice here, so the
            // test differs from the one for the top node.
            if (FSaveSelIndex >= 0 && FSaveSelIndex < Integer(saved->size()))
                (*saved)[size_t(FSaveSelIndex)].Node->SetSelected(true);
        } catch (...) {
            FSkipChange = skip;
            throw;
        }
        FSkipChange = skip;
        FSaveTopIndex = 0;
        FSaveSelIndex = 0;
    }
    // -1 means that no indent was stored, and the control keeps its own default.
    if (FSaveIndent != -1) SetIndent(FSaveIndent);
    // The size is set before ApplyImageLists fetches the handle, so that the control gets the list
    // in its current size.
    SharedStateImages()->SetWidth(SharedStateSize());
    SharedStateImages()->SetHeight(SharedStateSize());
    ApplyImageLists();
    if (!FOptions.Contains(kxtvoHideSelection)) SetStyle(TVS_SHOWSELALWAYS, true);
}

// Records the tree before the window goes. Destroying the window makes the control report each
// item as deleted, and CNNotify leaves the nodes alone as long as FSaved is set. FSaved therefore
// has to be filled before the inherited call.
void TkxCustomTreeView::DestroyWnd() {
    FStateChanging = true;
    if (HandleAllocated() && FTreeNodes->GetCount() > 0) {
        auto saved = std::make_unique<std::vector<TSavedNode>>();
        // An explicit stack replaces recursion, so the depth of the tree does not load the call
        // stack. Each entry pairs a node with the saved index of its parent.
        std::vector<std::pair<TkxTreeNode*, Integer>> stack;
        // Both getters ask the control, so they have to run while the window still exists.
        TkxTreeNode* top = GetTopItem();
        TkxTreeNode* sel = GetSelected();
        FSaveTopIndex = 0;
        FSaveSelIndex = -1;
        // depth first, each node after its parent
        std::vector<TkxTreeNode*> roots;
        for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNextSibling()) roots.push_back(n);
        // Pushing in reverse makes the first sibling pop first. With roots A and C and B below A,
        // the stack holds C, A; A pops as index 0 and pushes B with parent 0, B pops as index 1,
        // then C as index 2 with parent -1.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, -1);
        while (!stack.empty()) {
            auto [node, parent] = stack.back();
            stack.pop_back();
            const Integer index = Integer(saved->size());
            if (node == top) FSaveTopIndex = index;
            if (node == sel) FSaveSelIndex = index;
            saved->push_back({node, parent, node->GetExpanded(), node->GetHasChildren(), node->GetCut()});
            std::vector<TkxTreeNode*> kids;
            for (TkxTreeNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) kids.push_back(c);
            for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.emplace_back(*k, index);
        }
        FSaved = std::move(saved);
    }
    // When there is no window to ask, the indent stored earlier stays.
    FSaveIndent = HandleAllocated() ? GetIndent() : FSaveIndent;
    TWinControl::DestroyWnd();
}

// Does nothing without a window. The callers keep their value in a field as well, and CreateParams
// derives the same style from it later.
void TkxCustomTreeView::SetStyle(DWORD Bits, Boolean On) {
    if (!HandleAllocated()) return;
    const HWND H = GetHandle();
    DWORD style = DWORD(GetWindowLong(H, GWL_STYLE));
    style = On ? (style | Bits) : (style & ~Bits);
    SetWindowLong(H, GWL_STYLE, LONG(style));
}

void TkxCustomTreeView::SetOptions(TkxTreeViewOptions Value) {
    if (!HandleAllocated()) {
        FOptions = Value;
        return;
    }
    if (Value == FOptions) return;
    // The two differences together are the options that changed either way. Going from {ShowLines,
    // ShowRoot} to {ShowRoot, HotTrack} gives {ShowLines, HotTrack}, and the styles of the other
    // options are not touched.
    const TkxTreeViewOptions changed = (Value - FOptions) + (FOptions - Value);
    if (changed.Contains(kxtvoRowSelect)) SetStyle(TVS_FULLROWSELECT, Value.Contains(kxtvoRowSelect));
    if (changed.Contains(kxtvoShowRoot)) SetStyle(TVS_LINESATROOT, Value.Contains(kxtvoShowRoot));
    if (changed.Contains(kxtvoShowLines)) SetStyle(TVS_HASLINES, Value.Contains(kxtvoShowLines));
    if (changed.Contains(kxtvoShowButtons)) SetStyle(TVS_HASBUTTONS, Value.Contains(kxtvoShowButtons));
    if (changed.Contains(kxtvoHideSelection)) SetStyle(TVS_SHOWSELALWAYS, !Value.Contains(kxtvoHideSelection));
    if (changed.Contains(kxtvoHotTrack)) SetStyle(TVS_TRACKSELECT, Value.Contains(kxtvoHotTrack));
    if (changed.Contains(kxtvoEditText)) SetStyle(TVS_EDITLABELS, Value.Contains(kxtvoEditText) && !FReadOnly);
    FOptions = Value;
    // Options without a window style, such as kxtvoAutoURL, are read from FOptions when they are
    // needed; the repaint covers those that affect the picture.
    Invalidate();
}

void TkxCustomTreeView::SetDragMode(TDragMode Value) {
    // The comparison needs the old mode, so it comes before the inherited setter. WMLButtonDown
    // calls that inherited setter directly when it must switch the mode without touching this
    // style.
    if (Value != GetDragMode()) SetStyle(TVS_DISABLEDRAGDROP, Value == dmManual);
    TWinControl::SetDragMode(Value);
}

void TkxCustomTreeView::SetReadOnly(Boolean Value) {
    FReadOnly = Value;
    // Labels are editable when kxtvoEditText is set and the view is not read-only, the same rule
    // as in CreateParams and SetOptions. Without the option the style is off already.
    if (FOptions.Contains(kxtvoEditText)) SetStyle(TVS_EDITLABELS, !Value);
}

void TkxCustomTreeView::SetAutoExpand(Boolean Value) {
    FAutoExpand = Value;
    SetStyle(TVS_SINGLEEXPAND, Value);
}

void TkxCustomTreeView::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    // The border is fixed when the window is created. The nodes survive through DestroyWnd and
    // CreateWnd.
    RecreateWnd();
}

void TkxCustomTreeView::SetLineColor(TColor Value) {
    FLineColor = Value;
    Invalidate();
}

void TkxCustomTreeView::SetInactiveFocusColor(TColor Value) {
    FInactiveFocusColor = Value;
    Invalidate();
}

void TkxCustomTreeView::SetDisableThemes(Boolean Value) {
    FDisableThemes = Value;
    Invalidate();
}

void TkxCustomTreeView::CMColorChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The new window gets the background colour from CreateWnd.
    RecreateWnd();
}

void TkxCustomTreeView::CMCtl3DChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (FBorderStyle == bsSingle) RecreateWnd();
}

void TkxCustomTreeView::CMFontChanged(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    if (HandleAllocated()) SendMessage(GetHandle(), TVM_SETTEXTCOLOR, 0, LPARAM(ColorToRGB(GetFont()->GetColor())));
}

void TkxCustomTreeView::CMExit(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The condition holds when the tree has exactly one root node. That node is painted again
    // after the focus has left.
    if (TkxTreeNode* first = FTreeNodes->GetFirstNode(); first && !first->GetNextSibling()) InvalidateNode(first);
}

// A drag started on a node shows the control's picture of it, unless the
// start-drag handler put a drag object of its own in place.
void TkxCustomTreeView::DoStartDrag(TDragObject*& DragObject) {
    TWinControl::DoStartDrag(DragObject);
    TkxTreeNode* node = FDragNode;
    if (!node) {
        TPoint c;
        GetCursorPos(c);
        c = ScreenToClient(c);
        node = GetNodeAt(c.X, c.Y);
    }
    FLastDropTarget = nullptr;
    FDragNode = nullptr;
    if (!node || !HandleAllocated()) return;
    const auto image = reinterpret_cast<HIMAGELIST>(
        SendMessage(GetHandle(), TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(node->FItemId)));
    if (!image) return;
    if (!DragObject) {
        // The list is created at the first drag and reused, its content being replaced each time.
        if (!FDragImage) {
            FDragImage = std::make_unique<TDragImageList>(nullptr);
            FDragImage->SetWidth(32);
            FDragImage->SetHeight(32);
        }
        if (TCustomImageList* made = TCustomImageList::FromHandle(image)) {
            FDragImage->Assign(made);
            FDragImage->SetDragImage(0, 2, 2);
        }
    }
    // The control hands over an image list the caller has to destroy. This runs also when a
    // handler supplied its own drag object and the picture was not used.
    ImageList_Destroy(image);
}

void TkxCustomTreeView::DoEndDrag(TObject* Target, Integer X, Integer Y) {
    TWinControl::DoEndDrag(Target, X, Y);
    FLastDropTarget = nullptr;
}

TDragImageList* TkxCustomTreeView::GetDragImages() {
    // An empty list counts as no picture.
    return FDragImage && FDragImage->GetCount() > 0 ? FDragImage.get() : nullptr;
}

// A drag over the view highlights the node under the mouse as the drop
// target; leaving keeps it as the last drop target, which a drop or the end
// of the drag forgets.
void TkxCustomTreeView::CMDrag(TMessage& Message) {
    // The drag handlers run inside the inherited call and may destroy the view, so the guard is
    // asked before any member is used again.
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !HandleAllocated()) return;
    const auto* rec = reinterpret_cast<const TDragRec*>(Message.LParam);
    // The drag image is hidden while the highlight changes under it, so no
    // trace of the old highlight stays in the picture it saved.
    TDragObject* source = rec ? rec->Source : nullptr;
    auto hide = [&] {
        if (source) source->HideDragImage();
    };
    auto show = [&] {
        if (source) source->ShowDragImage();
    };
    switch (TDragMessage(Message.WParam)) {
    case dmDragLeave:
        hide();
        // The node has to be read before the highlight is removed, because GetDropTarget asks the
        // control for the highlighted item.
        FLastDropTarget = GetDropTarget();
        SendMessage(GetHandle(), TVM_SELECTITEM, TVGN_DROPHILITE, 0);
        show();
        break;
    case dmDragEnter:
    case dmDragMove: {
        const TPoint p = ScreenToClient(rec->Pos);
        TkxTreeNode* node = GetNodeAt(p.X, p.Y);
        // After a leave, GetDropTarget still answers with the remembered node although nothing is
        // highlighted. When the mouse comes back to that same node, the plain comparison would
        // skip it; this flag lets the highlight be set again.
        const Boolean remembered = node == FLastDropTarget;
        if (node == GetDropTarget() && !remembered) break;
        // The remembered node is forgotten before the new one is set, so that GetDropTarget
        // reports what the control highlights.
        FLastDropTarget = nullptr;
        hide();
        SetDropTarget(node);
        show();
        break;
    }
    case dmDragDrop:
    case dmDragCancel: FLastDropTarget = nullptr; break;
    default: break;
    }
}

void TkxCustomTreeView::SetItems(TkxTreeNodes* Value) { FTreeNodes->Assign(Value); }

// Without a window the answer is the stored indent, or 19 when none was set. With one, the
// control's pixels are scaled back to 96 dots per inch if high resolution support is on: 29 pixels
// at 144 give 29 * 96 / 144 = 19.
Integer TkxCustomTreeView::GetIndent() {
    if (!HandleAllocated()) return FSaveIndent == -1 ? 19 : FSaveIndent;
    Integer v = Integer(SendMessage(GetHandle(), TVM_GETINDENT, 0, 0));
    const Integer ppi = Screen->GetPixelsPerInch();
    if (ppi > 96 && kxInternational->GetHiResSettings()->GetEnabled()) v = v * 96 / ppi;
    return v;
}

void TkxCustomTreeView::SetIndent(Integer Value) {
    if (Screen->GetPixelsPerInch() > 96) Value = kxAdjustPixels(Value, 96);
    if (!HandleAllocated()) {
        FSaveIndent = Value;
        return;
    }
    // The comparison uses the control's raw pixels and not GetIndent, which may scale them back.
    // An equal value is not sent, so the control need not lay out again.
    if (Value != Integer(SendMessage(GetHandle(), TVM_GETINDENT, 0, 0)))
        SendMessage(GetHandle(), TVM_SETINDENT, WPARAM(Value), 0);
}

Integer TkxCustomTreeView::GetItemHeight() {
    return HandleAllocated() ? Integer(SendMessage(GetHandle(), TVM_GETITEMHEIGHT, 0, 0)) : 0;
}

void TkxCustomTreeView::SetItemHeight(Integer Value) {
    if (HandleAllocated()) SendMessage(GetHandle(), TVM_SETITEMHEIGHT, WPARAM(Value), 0);
}

Integer TkxCustomTreeView::GetScrollTime() {
    return HandleAllocated() ? Integer(SendMessage(GetHandle(), TVM_GETSCROLLTIME, 0, 0)) : 0;
}

void TkxCustomTreeView::SetScrollTime(Integer Value) {
    if (HandleAllocated()) SendMessage(GetHandle(), TVM_SETSCROLLTIME, WPARAM(Value), 0);
}

// The indent in real pixels, unlike GetIndent, so it can be added to mouse and rectangle positions
// as MouseDown does.
Integer TkxCustomTreeView::PixelIndent() {
    return HandleAllocated() ? Integer(SendMessage(GetHandle(), TVM_GETINDENT, 0, 0)) : 19;
}

// ---- images

void TkxCustomTreeView::ApplyImageLists() {
    if (!HandleAllocated()) return;
    const HWND H = GetHandle();
    SendMessage(H, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(FImages ? FImages->GetHandle() : nullptr));
    TCustomImageList* state = FStateImages ? FStateImages : SharedStateImages();
    SendMessage(H, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(state->GetHandle()));
}

// The old list is told to stop reporting before the pointer is replaced. FreeNotification makes
// the platform announce the new list's destruction, which Notification turns into
// SetImages(nullptr).
void TkxCustomTreeView::SetImages(TCustomImageList* Value) {
    if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
    FImages = Value;
    if (FImages) {
        FImages->RegisterChanges(FImageChangeLink.get());
        FImages->FreeNotification(this);
    }
    ApplyImageLists();
    ResetStateImages();
}

void TkxCustomTreeView::SetStateImages(TCustomImageList* Value) {
    const Boolean hadOne = FStateImages != nullptr;
    if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
    FStateImages = Value;
    if (FStateImages) {
        FStateImages->RegisterChanges(FStateChangeLink.get());
        FStateImages->FreeNotification(this);
    }
    ApplyImageLists();
    // Taking the last custom state list away re-creates the window, which sets up the nodes' state
    // images afresh. Replacing one list by another needs only the call above.
    if (!Value && hadOne && HandleAllocated()) RecreateWnd();
}

void TkxCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    // Two separate tests, because one list may serve as both. The setters still unregister from
    // the list, which works because the notice comes before the list is gone.
    if (AComponent == FImages) SetImages(nullptr);
    if (AComponent == FStateImages) SetStateImages(nullptr);
}

void TkxCustomTreeView::ResetStateImages() {
    if (!FImages || !HandleAllocated()) return;
    for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) {
        // The state image number sits in bits 12 to 15 of an item's state: 0x2000 gives 2, and 0
        // means no state image. A negative FStateIndex therefore counts as 0 in the comparison.
        const Integer shown = Integer((n->GetStateIndex() & TVIS_STATEIMAGEMASK) >> 12);
        const Integer wanted = n->FStateIndex >= 1 ? n->FStateIndex : 0;
        if (shown != wanted) {
            const Integer s = n->FStateIndex;
            // The field is moved off its value first, so that the setter starts from a node
            // without a state image and applies the index anew.
            n->FStateIndex = -1;
            n->SetStateIndex(s);
        }
    }
}

// ---- selection, sorting, navigation

TkxTreeNode* TkxCustomTreeView::GetSelected() {
    if (!HandleAllocated()) return nullptr;
    return FTreeNodes->GetNode(
        reinterpret_cast<HTREEITEM>(SendMessage(GetHandle(), TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TkxCustomTreeView::SetSelected(TkxTreeNode* Value) {
    if (Value)
        Value->SetSelected(true);
    else if (HandleAllocated())
        SendMessage(GetHandle(), TVM_SELECTITEM, TVGN_CARET, 0);
}

TkxTreeNode* TkxCustomTreeView::GetTopItem() {
    if (!HandleAllocated()) return nullptr;
    return FTreeNodes->GetNode(
        reinterpret_cast<HTREEITEM>(SendMessage(GetHandle(), TVM_GETNEXTITEM, TVGN_FIRSTVISIBLE, 0)));
}

void TkxCustomTreeView::SetTopItem(TkxTreeNode* Value) {
    if (Value && HandleAllocated())
        SendMessage(GetHandle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(Value->FItemId));
}

// Falls back to the node remembered at the last drag leave, so the result can be a node that is
// not highlighted at the moment. CMDrag allows for that.
TkxTreeNode* TkxCustomTreeView::GetDropTarget() {
    TkxTreeNode* node = nullptr;
    if (HandleAllocated())
        node = FTreeNodes->GetNode(
            reinterpret_cast<HTREEITEM>(SendMessage(GetHandle(), TVM_GETNEXTITEM, TVGN_DROPHILITE, 0)));
    return node ? node : FLastDropTarget;
}

void TkxCustomTreeView::SetDropTarget(TkxTreeNode* Value) {
    if (Value)
        Value->SetDropTarget(true);
    else if (HandleAllocated())
        SendMessage(GetHandle(), TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

TkxTreeNode* TkxCustomTreeView::GetFirstSibling(TkxTreeNode* Node) {
    if (!Node) return nullptr;
    TkxTreeNode* parent = Node->GetParent();
    return parent ? parent->GetFirstChild() : FTreeNodes->GetFirstNode();
}

TkxTreeNode* TkxCustomTreeView::GetMultiSelectList(Integer Index) const {
    // A bad index raises the list error; indexing the vector directly would be undefined.
    if (Index < 0 || Index >= Integer(FMultiSelectList.size())) throw EListError(SListIndexError);
    return FMultiSelectList[size_t(Index)];
}

namespace {

// The control calls back with the items' lParam values, which hold the node pointers. The call
// goes on to the view's Compare, so OnCompare also decides here; a result it leaves untouched
// counts as 0, equal.
Integer DefaultViewSort(LPARAM Node1, LPARAM Node2, LPARAM Data) {
    auto* a = reinterpret_cast<TkxTreeNode*>(Node1);
    auto* b = reinterpret_cast<TkxTreeNode*>(Node2);
    Integer result = 0;
    a->GetTreeView()->Compare(a, b, Integer(Data), result);
    return result;
}

} // namespace

// Sorts the root level and nothing below it. A null SortProc selects DefaultViewSort, and Data
// reaches the compare function unchanged. The node cache is cleared afterwards because the
// positions it was built from have moved.
void TkxCustomTreeView::CustomSort(PFNTVCOMPARE SortProc, LPARAM Data) {
    if (!HandleAllocated()) return;
    TTVSortCB sort;
    sort.hParent = TVI_ROOT;
    sort.lpfnCompare = SortProc ? SortProc : &DefaultViewSort;
    sort.lParam = Data;
    SendMessage(GetHandle(), TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort));
    FTreeNodes->ClearCache();
}

void TkxCustomTreeView::AlphaSort() {
    if (!HandleAllocated()) return;
    CustomSort(nullptr, 0);
    // CustomSort has ordered the roots; each node that has children then sorts its own.
    for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext())
        if (n->GetHasChildren()) n->AlphaSort();
}

void TkxCustomTreeView::SetSortType(TkxSortType Value) {
    if (Value == FSortType) return;
    FSortType = Value;
    // Sorting by data needs an OnCompare handler, because Compare without one looks at the text
    // alone.
    if (Value == kxtstText || Value == kxtstBoth || ((Value == kxtstData) && OnCompare)) AlphaSort();
}

void TkxCustomTreeView::Compare(TkxTreeNode* Node1, TkxTreeNode* Node2, Integer Data, Integer& Result) {
    if (OnCompare)
        OnCompare(this, Node1, Node2, Data, Result);
    else
        Result = AnsiCompareStr(Node1->GetText(), Node2->GetText());
}

void TkxCustomTreeView::FullExpand() {
    // The walk goes from root to root, as Expand(true) takes in the levels below.
    for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNextSibling()) n->Expand(true);
    ResetStateImages();
}

void TkxCustomTreeView::FullCollapse() {
    for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNextSibling()) n->Collapse(true);
}

void TkxCustomTreeView::Loaded() {
    TWinControl::Loaded();
    if (GetComponentState().Contains(csDesigning)) FullExpand();
}

// ---- streams and files

void TkxCustomTreeView::SaveToStream(TStream* Stream) { FTreeNodes->WriteData(Stream); }

void TkxCustomTreeView::LoadFromStream(TStream* Stream) {
    // Reading starts at the beginning of the stream wherever its position was, while SaveToStream
    // writes at the current position.
    Stream->SetPosition(0);
    FTreeNodes->ReadData(Stream);
}

void TkxCustomTreeView::SaveToFile(const String& FileName) {
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TkxCustomTreeView::LoadFromFile(const String& FileName) {
    // Others may read the file meanwhile but not write to it. The local stream closes the file
    // also when reading raises.
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// ---- hit tests

TkxTreeNode* TkxCustomTreeView::GetNodeAt(Integer X, Integer Y) {
    if (!HandleAllocated()) return nullptr;
    TTVHitTestInfo hi;
    hi.pt = Point(X, Y);
    const auto item = reinterpret_cast<HTREEITEM>(SendMessage(GetHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    return (hi.flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)) ? FTreeNodes->GetNode(item)
                                                                                                : nullptr;
}

TkxHitTests TkxCustomTreeView::GetHitTestInfoAt(Integer X, Integer Y) {
    TkxHitTests result;
    if (!HandleAllocated()) return result;
    TTVHitTestInfo hi;
    hi.pt = Point(X, Y);
    SendMessage(GetHandle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi));
    const UINT f = hi.flags;
    if (f & TVHT_ABOVE) result.Include(kxhtAbove);
    if (f & TVHT_BELOW) result.Include(kxhtBelow);
    if (f & TVHT_NOWHERE) result.Include(kxhtNowhere);
    if (f & TVHT_ONITEM) result.Include(kxhtOnItem);
    if (f & TVHT_ONITEMBUTTON) result.Include(kxhtOnButton);
    if (f & TVHT_ONITEMICON) result.Include(kxhtOnIcon);
    if (f & TVHT_ONITEMINDENT) result.Include(kxhtOnIndent);
    if (f & TVHT_ONITEMLABEL) result.Include(kxhtOnLabel);
    if (f & TVHT_ONITEMRIGHT) result.Include(kxhtOnRight);
    if (f & TVHT_ONITEMSTATEICON) result.Include(kxhtOnStateIcon);
    if (f & TVHT_TOLEFT) result.Include(kxhtToLeft);
    if (f & TVHT_TORIGHT) result.Include(kxhtToRight);
    // A node with image index -2 is painted without its image, so its text begins where the
    // control still sees an icon. A hit inside the text rectangle is therefore turned from icon
    // into label, which lets MouseDown treat it as a click on the text.
    if (result.Contains(kxhtOnItem) && FImages) {
        TkxTreeNode* node = FTreeNodes->GetNode(hi.hItem);
        if (node && node->FImageIndex == -2) {
            const TRect t = node->DisplayRect(true);
            if (X >= t.Left && X < t.Right && Y >= t.Top && Y < t.Bottom) {
                result.Exclude(kxhtOnIcon);
                result.Include(kxhtOnLabel);
            }
        }
    }
    return result;
}

Boolean TkxCustomTreeView::IsEditing() {
    if (!HandleAllocated()) return false;
    const auto edit = reinterpret_cast<HWND>(SendMessage(GetHandle(), TVM_GETEDITCONTROL, 0, 0));
    // The edit window can exist while hidden; only a visible one counts as editing.
    return edit && IsWindowVisible(edit);
}

// ---- overridable events

void TkxCustomTreeView::GetImageIndex(TkxTreeNode* Node) {
    if (OnGetImageIndex) OnGetImageIndex(this, Node);
}
void TkxCustomTreeView::GetSelectedIndex(TkxTreeNode* Node) {
    if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node);
}
void TkxCustomTreeView::DoDrawText(TkxCustomTreeView*, TkxTreeNode* Node, TRect ARect, TkxItemStates State,
                                   Boolean& DefaultDrawing) {
    // The flag is true before the event, so without a handler, or with one that leaves it alone,
    // the text is drawn as usual.
    DefaultDrawing = true;
    if (OnDrawText) OnDrawText(this, Node, ARect, State, DefaultDrawing);
}
void TkxCustomTreeView::CalcNodeAttributes(TkxTreeNode* Node, TkxItemStates State) {
    if (OnCalcNodeAttributes) OnCalcNodeAttributes(this, Node, State);
}
String TkxCustomTreeView::GetDisplayText(TkxTreeNode* Node) { return Node->GetText(); }
void TkxCustomTreeView::DoToggleCheckbox(TkxTreeNode* Node) {
    if (OnToggleCheckbox) OnToggleCheckbox(this, Node);
}

Boolean TkxCustomTreeView::CanEdit(TkxTreeNode* Node) {
    // Permission is the starting value, so a view without a handler allows the action. The other
    // Can methods follow the same pattern.
    Boolean allow = true;
    if (OnEditing) OnEditing(this, Node, allow);
    return allow;
}

Boolean TkxCustomTreeView::CanChange(TkxTreeNode* Node) {
    Boolean allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

namespace {

// Takes the selected node as the one being edited and tells whether it is Node itself or lies
// below it.
bool EditOpenOnBranch(TkxCustomTreeView* View, TkxTreeNode* Node) {
    if (!View->IsEditing()) return false;
    TkxTreeNode* sel = View->GetSelected();
    return sel && (sel == Node || sel->HasAsParent(Node));
}

} // namespace

Boolean TkxCustomTreeView::CanCollapse(TkxTreeNode* Node) {
    Boolean allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    // An open editor on the branch would lose its place. The collapse is refused and the edit
    // ended instead, so the user's next attempt can succeed.
    if (allow && EditOpenOnBranch(this, Node)) {
        allow = false;
        Node->EndEdit(false);
    }
    return allow;
}

Boolean TkxCustomTreeView::CanExpand(TkxTreeNode* Node) {
    Boolean allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    if (allow && EditOpenOnBranch(this, Node)) {
        allow = false;
        Node->EndEdit(false);
    }
    // While InLoading is set no node expands. The test comes last, so OnExpanding is still raised.
    if (InLoading) allow = false;
    return allow;
}

void TkxCustomTreeView::Change(TkxTreeNode* Node) {
    if (OnChange) OnChange(this, Node);
}
void TkxCustomTreeView::Collapse(TkxTreeNode* Node) {
    if (OnCollapsed) OnCollapsed(this, Node);
}
void TkxCustomTreeView::Expand(TkxTreeNode* Node) {
    if (OnExpanded) OnExpanded(this, Node);
}
// Tells the handlers while the node still exists and frees nothing itself. OnDeletion is raised
// before OnItemChange.
void TkxCustomTreeView::Delete(TkxTreeNode* Node) {
    if (OnDeletion) OnDeletion(this, Node);
    if (OnItemChange) OnItemChange(this, Node, icaDelete, Variant());
}

void TkxCustomTreeView::Edit(const TTVItem& Item) {
    TkxTreeNode* node = FTreeNodes->GetNode(Item.hItem);
    // A cancelled edit arrives with a null text, and LPSTR_TEXTCALLBACK is a marker that must not
    // be read as a string. In both cases the node keeps its text, but EditNode is still cleared
    // below.
    if (node && Item.pszText && Item.pszText != LPSTR_TEXTCALLBACK) {
        String s(Item.pszText);
        if (OnEdited) OnEdited(this, node, s);
        // The node gets what s holds after the handler has run, not the control's own buffer.
        node->SetText(s);
    }
    EditNode = nullptr;
}

void TkxCustomTreeView::StopChangeTimer() {
    // The destructor drops the timer before the nodes, and item deletions arriving after that
    // still come through here, so null has to be accepted.
    if (FChangeTimer) FChangeTimer->SetEnabled(false);
}

// Fires once per start. The pending node is taken out before Change runs, so a handler that
// selects another node can start a new delay without its entry being wiped.
void TkxCustomTreeView::ChangeTimerFire() {
    FChangeTimer->SetEnabled(false);
    TkxTreeNode* node = FChangeNode;
    FChangeNode = nullptr;
    Change(node);
}

// ---- notifications

void TkxCustomTreeView::CNNotify(TMessage& Message) {
    auto* hdr = reinterpret_cast<TNMHdr*>(Message.LParam);
    auto* tv = reinterpret_cast<TNMTreeView*>(Message.LParam);
    switch (hdr->code) {
    case TVN_ENDLABELEDIT: Edit(reinterpret_cast<TNMTVDispInfo*>(hdr)->item); break;
    case TVN_BEGINLABELEDIT: {
        TkxTreeNode* node = FTreeNodes->GetNode(reinterpret_cast<TNMTVDispInfo*>(hdr)->item.hItem);
        // No label edit starts while a press has turned into a drag, and CanEdit is not asked
        // then.
        if (FDragged || !CanEdit(node)) {
            Message.Result = 1;
        } else {
            // The edit window exists by now, so it can be subclassed before its first sizing. That
            // sizing ends up in EditorMoved, which reads EditNode and the flag set here.
            SubclassEditor(reinterpret_cast<HWND>(SendMessage(GetHandle(), TVM_GETEDITCONTROL, 0, 0)));
            EditNode = node;
            Patch.PutElement({0}, Variant(true));
        }
        break;
    }
    case TVN_DELETEITEM: {
        TkxTreeNode* node = reinterpret_cast<TkxTreeNode*>(tv->itemOld.lParam);
        // A delayed change may still point at the node that is going, so the pending event is
        // dropped.
        StopChangeTimer();
        if (!node) break;
        node->FItemId = nullptr;
        if (FSaved) break; // kept for the window that comes back
        // The window is going and the node was not being destroyed yet. The flag is set before the
        // delete, so a notice that comes back for this node takes the other branch and does not
        // delete it twice.
        if (FStateChanging && !node->FDeleting) {
            node->FDeleting = true;
            delete node;
        } else {
            // a node being destroyed hears its deletion too; it frees itself
            FTreeNodes->Delete(node);
        }
        break;
    }
    case TVN_BEGINDRAG:
        // This arrives while WMLButtonDown is inside the inherited handling. Once that returns,
        // FDragged tells it to start the drag.
        FDragged = true;
        FDragNode = FTreeNodes->GetNode(tv->itemNew.hItem);
        break;
    case TVN_ITEMEXPANDED:
        // While FManualNotify is set, this handler raises no expand or collapse event, and the
        // case below asks for no permission.
        if (!FManualNotify) {
            TkxTreeNode* node = FTreeNodes->GetNode(tv->itemNew.hItem);
            if (tv->action & TVE_EXPAND) Expand(node);
            else if (tv->action & TVE_COLLAPSE) Collapse(node);
        }
        break;
    case TVN_ITEMEXPANDING:
        if (!FManualNotify) {
            TkxTreeNode* node = FTreeNodes->GetNode(tv->itemNew.hItem);
            if (((tv->action & TVE_EXPAND) && !CanExpand(node)) || ((tv->action & TVE_COLLAPSE) && !CanCollapse(node)))
                Message.Result = 1;
        }
        break;
    case TVN_SETDISPINFO: {
        auto& item = reinterpret_cast<TNMTVDispInfo*>(hdr)->item;
        TkxTreeNode* node = FTreeNodes->GetNode(item.hItem);
        if (node && (item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACK)
            node->SetText(item.pszText);
        break;
    }
    case TVN_GETDISPINFO: {
        auto& item = reinterpret_cast<TNMTVDispInfo*>(hdr)->item;
        TkxTreeNode* node = FTreeNodes->GetNode(item.hItem);
        if (!node) break;
        if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACK && item.cchTextMax > 0) {
            // cchTextMax includes the closing zero, so a buffer of 260 takes at most 259
            // characters and a longer text is cut.
            const size_t n = std::min(node->FText.size(), size_t(item.cchTextMax - 1));
            std::copy_n(node->FText.data(), n, item.pszText);
            item.pszText[n] = 0;
        }
        if (item.mask & TVIF_IMAGE) {
            // The event may set the node's image index, so the field is read after the call. The
            // selected image below works the same way.
            GetImageIndex(node);
            item.iImage = node->FImageIndex;
        }
        if (item.mask & TVIF_SELECTEDIMAGE) {
            GetSelectedIndex(node);
            item.iSelectedImage = node->FSelectedIndex;
        }
        break;
    }
    case TVN_SELCHANGED:
        if (!FSkipChange) {
            TkxTreeNode* node = FTreeNodes->GetNode(tv->itemNew.hItem);
            // With a delay, each new selection restarts the timer and replaces the pending node.
            // Moving over A, B and C faster than the delay reports C alone; with a delay of 0 each
            // one is reported at once.
            if (FChangeDelay > 0) {
                FChangeTimer->SetEnabled(false);
                FChangeNode = node;
                FChangeTimer->SetInterval(Cardinal(FChangeDelay));
                FChangeTimer->SetEnabled(true);
            } else {
                Change(node);
            }
        }
        break;
    case TVN_SELCHANGING:
        if (!FSkipChange && !CanChange(FTreeNodes->GetNode(tv->itemNew.hItem))) Message.Result = 1;
        break;
    case NM_CUSTOMDRAW: Message.Result = CustomDraw(*reinterpret_cast<TNMTVCustomDraw*>(hdr)); break;
    case NM_RCLICK: {
        TPoint p;
        GetCursorPos(p);
        p = ScreenToClient(p);
        FRightClickNode = GetNodeAt(p.X, p.Y);
        if (FRightClickNode) {
            if (FRightClickSelects)
                FRightClickNode->SetSelected(true);
            else
                InvalidateNode(FRightClickNode);
        }
        InvalidateNoErase();
        // The control's right-click tracking takes the button's release for itself, so the view is
        // sent one. It comes after the selection is updated, so MouseUp handlers and context menus
        // see the right node.
        Perform(WM_RBUTTONUP, 0, PointToLParam(p));
        Message.Result = 1;
        break;
    }
    default: break;
    }
}

// ---- mouse

void TkxCustomTreeView::WndProc(TMessage& Message) {
    if (!GetComponentState().Contains(csDesigning) && Message.Msg == WM_LBUTTONDBLCLK &&
        !FOptions.Contains(kxtvoExpandOnDblClk)) {
        // the control never sees the double click: no expanding
        const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        TShiftState shift = KeysToShiftState(Word(Message.WParam));
        // MouseDown raises OnDblClick when it finds ssDouble, and the inherited handling that
        // would have added it is bypassed here.
        shift.Include(ssDouble);
        MouseDown(mbLeft, shift, p.X, p.Y);
        Message.Result = 0;
        return;
    }
    TWinControl::WndProc(Message);
}

void TkxCustomTreeView::WMLButtonDown(TMessage& Message) {
    const TPoint p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    TkxTreeNode* node = GetNodeAt(p.X, p.Y);
    const TkxHitTests hit = GetHitTestInfoAt(p.X, p.Y);
    // The selection is recorded before the control sees the press, because the press changes it.
    // MouseDown compares against it to tell a click on an already selected label from one that
    // just selects.
    BeforeMouseDownNode = GetSelected();
    ClickedNode = node;
    // A press on a 3-D button is handled completely by MouseLoop. The control does not see it, and
    // MouseDown does not run for it.
    if (FOptions.Contains(kxtvoExpandButtons3D) && hit.Contains(kxhtOnButton) && node) {
        MouseNode = node;
        MouseLoop(p.X, p.Y);
        MouseNode = nullptr;
        return;
    }
    if (!hit.Contains(kxhtOnButton)) InvalidateNoErase();
    // Both are cleared before the inherited call, during which TVN_BEGINDRAG may set them again.
    FDragged = false;
    FDragNode = nullptr;
    // In automatic drag mode the control itself tells whether the press
    // becomes a drag, so the platform's own start of automatic drags (in its
    // press handling) is stepped around while the control sees the press.
    const Boolean automatic = GetDragMode() == dmAutomatic && GetDragKind() == dkDrag &&
                              !GetComponentState().Contains(csDesigning);
    // the platform's handling: the control's own, then MouseDown
    TControlGuard alive(this);
    // The inherited setter is named on purpose. The view's own SetDragMode would add
    // TVS_DISABLEDRAGDROP for dmManual, and the control would then report no drag at all.
    if (automatic) TWinControl::SetDragMode(dmManual);
    try {
        VELMORA_INHERITED_MESSAGE(Message);
    } catch (...) {
        // The drag mode has to come back even when a handler raises, or the view would stay in
        // manual mode. A destroyed view must not be touched.
        if (alive) {
            if (automatic) TWinControl::SetDragMode(dmAutomatic);
            FDragNode = nullptr;
        }
        throw;
    }
    if (!alive) return;
    if (automatic) TWinControl::SetDragMode(dmAutomatic);
    FDragNode = nullptr;
    if (automatic) {
        SetFocus();
        // Taking the focus runs exit and enter handlers, which may destroy the view.
        if (!alive) return;
        if (FDragged) {
            // the node pressed is the one dragged: focused and selected first
            if (TkxTreeNode* pressed = GetNodeAt(p.X, p.Y)) {
                // The node is looked up again by position, since the handlers that ran in between
                // may have removed the one found at the start.
                pressed->SetFocused(true);
                pressed->SetSelected(true);
                if (alive) BeginDrag(false);
            }
            return;
        }
    }
    // The control's drag detection swallows the button's release; without a
    // drag the view hears it all the same, so MouseUp (and a link's click)
    // follows every press.
    if (!FDragged && !Dragging()) {
        // The release is reported where the mouse is now, not where it was pressed, so a link
        // opens only if the mouse is still over a node's item.
        TPoint c;
        GetCursorPos(c);
        Perform(WM_LBUTTONUP, 0, PointToLParam(ScreenToClient(c)));
    }
}

void TkxCustomTreeView::MouseLoop(Integer X, Integer Y) {
    // The 3-D expand button: pushed while the mouse holds it, acting on the
    // release over it; the loop takes the queue's messages itself.
    const HWND H = GetHandle();
    // True while the mouse is over the button of the very node that was pressed. Another node's
    // button does not count.
    auto onButton = [&](TPoint P) {
        return MouseNode && GetNodeAt(P.X, P.Y) == MouseNode && GetHitTestInfoAt(P.X, P.Y).Contains(kxhtOnButton);
    };
    Down = onButton(Point(X, Y));
    InvalidateNode(MouseNode);
    // With the capture set, moves and the release arrive even outside the window. Losing it to
    // another window ends the loop.
    SetCapture(H);
    TControlGuard alive(this);
    while (alive && GetCapture() == H) {
        TMsg m;
        if (!PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
            // Sleeps until something arrives, so holding the button does not keep the processor
            // busy.
            if (!WaitMessage()) break;
            continue;
        }
        if (m.message == WM_QUIT) {
            // The quit message has been taken from the queue here. Posting it again lets the
            // application's main loop see it too.
            PostQuitMessage(Integer(m.wParam));
            break;
        }
        if (m.message == WM_MOUSEMOVE) {
            // The message's point is in screen coordinates. Moves are used up here and not
            // dispatched, so MouseMove does not run while the button is held.
            Down = onButton(ScreenToClient(m.pt));
            InvalidateNode(MouseNode);
            continue;
        }
        if (m.message == WM_LBUTTONDOWN || m.message == WM_LBUTTONDBLCLK) continue;
        if (m.message == WM_LBUTTONUP) {
            // The button is drawn released before the node acts, since expanding runs handlers
            // that may take a while. A release away from the button changes nothing.
            Down = false;
            InvalidateNode(MouseNode);
            if (TkxTreeNode* node = MouseNode; node && onButton(ScreenToClient(m.pt))) {
                if (node->GetExpanded()) {
                    if (FAutoExpand) node->SetSelected(true);
                    node->Collapse(false);
                } else {
                    node->Expand(false);
                }
            }
            // The release still goes to the window, so MouseUp follows. Handlers may destroy the
            // view there, which is why the guard is asked before the capture is given up.
            DispatchMessage(m);
            if (alive && GetCapture() == H) ReleaseCapture();
            break;
        }
        TranslateMessage(m);
        DispatchMessage(m);
    }
    // Covers the exits that leave without a button release, such as the quit message.
    if (alive && GetCapture() == H) ReleaseCapture();
}

Boolean TkxCustomTreeView::IsValidMultiSelectLevel(Integer Level) const {
    const Integer l = FMultiSelectAttributes->GetMultiSelectLevel();
    // -1 admits every level. Otherwise the level has to match exactly: with 1 a node of level 1
    // passes, while nodes of levels 0 and 2 do not.
    return l == -1 || Level == l;
}

Boolean TkxCustomTreeView::MultiSelectCheckboxNeeded(TkxTreeNode* Node) {
    return Node && FMultiSelectAttributes->GetEnabled() && FMultiSelectAttributes->GetMultiSelectCheckbox() &&
           IsValidMultiSelectLevel(Node->GetLevel());
}

Boolean TkxCustomTreeView::CheckboxNeeded(TkxTreeNode* Node) {
    // A box comes either from multi-selection, which depends on the node's level, or from the
    // node's own check box type. Null gives false.
    return MultiSelectCheckboxNeeded(Node) || (Node && Node->FCheckboxType != kxtvctNone);
}

// Node must not be null here, unlike in the two tests above.
Boolean TkxCustomTreeView::UseStateImages(TkxTreeNode* Node) {
    if (MultiSelectCheckboxNeeded(Node)) return true;
    if (Node->FCheckboxType != kxtvctNone) return Node->FStateIndex > 0;
    // The control has four bits for a state image, so an index such as 16 or 32 comes out as 0, no
    // image. The index also has to exist in the custom list.
    return FStateImages && Node->FStateIndex > 0 && Node->FStateIndex % 16 != 0 &&
           Node->FStateIndex < FStateImages->GetCount();
}

// Adds a node to the multi-selection or takes it out, keeping the check mark, the flag and the
// list in step. Null and nodes on other levels are ignored.
void TkxCustomTreeView::MultiSelectNode(TkxTreeNode* Node, Boolean Select, Boolean Invalidate) {
    if (!Node || !IsValidMultiSelectLevel(Node->GetLevel())) return;
    if (FMultiSelectAttributes->GetMultiSelectCheckbox()) {
        // Checked follows the selection; its own setter comes back here
        if (Node->FChecked != Select) {
            // The field is written before DoToggleCheckbox, so a handler sees the new state, and a
            // call that comes back here with the same value finds nothing to do.
            Node->FChecked = Select;
            Node->Invalidate();
            DoToggleCheckbox(Node);
        }
    }
    // A node whose flag already has the wanted value is not entered in the list a second time.
    if (Node->FMultiSelected == Select) return;
    if (Select)
        FMultiSelectList.push_back(Node);
    else
        FMultiSelectList.erase(std::remove(FMultiSelectList.begin(), FMultiSelectList.end(), Node),
                               FMultiSelectList.end());
    Node->FMultiSelected = Select;
    if (Invalidate && IsVisible(Node, true)) InvalidateNode(Node);
}

Boolean TkxCustomTreeView::IsVisible(TkxTreeNode* Node, Boolean Flag) {
    const TRect r = Node->DisplayRect(true);
    const Integer limit = GetHeight() - 2 * FBorderWidth;
    // With Flag set a partly visible row counts; without it the row's bottom has to fit as well. A
    // height of 97 and a border of 1 give a limit of 95: a row from 90 to 106 passes with Flag and
    // fails without.
    return (Flag ? r.Top : r.Bottom) < limit && r.Bottom > 0;
}

// Drops the multi-selection except for Keep. It writes the fields directly, so OnToggleCheckbox is
// not raised for the boxes it clears. The loop walks a copy of the list, and the real one is
// rebuilt at the end.
void TkxCustomTreeView::UnselectAllNodes(TkxTreeNode* Keep) {
    const std::vector<TkxTreeNode*> list = FMultiSelectList;
    for (TkxTreeNode* n : list) {
        if (n == Keep) continue;
        n->FMultiSelected = false;
        if (FMultiSelectAttributes->GetMultiSelectCheckbox()) n->FChecked = false;
        if (IsVisible(n, true)) InvalidateNode(n);
    }
    FMultiSelectList.clear();
    if (Keep) FMultiSelectList.push_back(Keep);
}

void TkxCustomTreeView::ClearStateImageIndexes() {
    if (!HandleAllocated()) return;
    const Boolean withBox = FMultiSelectAttributes->GetMultiSelectCheckbox();
    const Integer level = FMultiSelectAttributes->GetMultiSelectLevel();
    for (TkxTreeNode* n = FTreeNodes->GetFirstNode(); n; n = n->GetNext()) {
        if (n->FCheckboxType != kxtvctNone) continue;
        const Integer l = n->GetLevel();
        // With boxes on, nodes off the multi-select level are cleared; with boxes off, those on it
        // are. For level 1 that means levels 0 and 2 in the first case and level 1 in the second.
        // With -1 it is no node with boxes on and each node with them off. Nodes with their own
        // box type were skipped above.
        const bool clear = withBox ? (level != -1 && l != level) : (level == -1 || l == level);
        if (!clear) continue;
        n->FChecked = false;
        n->SetStateIndex(-1);
    }
}

void TkxCustomTreeView::ClickCheckbox(TkxTreeNode* Node) {
    const Boolean designing = GetComponentState().Contains(csDesigning);
    // A radio node can be checked by a click but not unchecked, so clicking it again leaves it
    // checked.
    if (Node->IsRadioGroup()) {
        if (!designing) Node->SetGrayed(false);
        Node->SetChecked(true);
    } else if (FOptions.Contains(kxtvo3StateCheckbox) && Node->FChecked && !Node->FGrayed) {
        Node->SetGrayed(true);
    } else {
        Node->SetChecked(!Node->FChecked);
        if (!(designing && !FOptions.Contains(kxtvo3StateCheckbox))) Node->SetGrayed(false);
    }
}

void TkxCustomTreeView::MultiSelectClick(TkxTreeNode* Node, TShiftState Shift) {
    const Boolean autoUnselect = FMultiSelectAttributes->GetAutoUnselect();
    const Boolean ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    // The anchor is the last node pressed without Shift. MouseDown updates it after this call, so
    // several Shift clicks in a row span from the same node.
    TkxTreeNode* anchor = LastSelectedNode;
    const Boolean sameParent = anchor && anchor->GetParent() == Node->GetParent();
    // A plain click starts a new selection. With Shift inside the same parent the anchor is
    // spared, since the range below starts next to it.
    if (!ctrl && autoUnselect) {
        if (shift && sameParent)
            UnselectAllNodes(anchor);
        else if (IsValidMultiSelectLevel(Node->GetLevel()))
            UnselectAll();
    }
    if (!shift) {
        // With AutoUnselect off, a click without Ctrl leaves the multi-selection alone and moves
        // just the control's own selection.
        if (autoUnselect || ctrl) MultiSelectNode(Node, !Node->FMultiSelected, true);
        if (!Node->GetSelected()) Node->SetSelected(true);
    } else if (sameParent) {
        // A range runs among siblings. With the anchor at index 2 and a click at 5, nodes 3, 4 and
        // 5 are added; a click at 0 adds 0 and 1. With AutoUnselect off nothing has kept the
        // anchor, so it is added explicitly. If the parents differ, no range is made.
        if (Node->GetIndex() > anchor->GetIndex()) {
            if (!autoUnselect) MultiSelectNode(anchor, true, true);
            for (TkxTreeNode* n = anchor->GetNextSibling(); n; n = n->GetNextSibling()) {
                MultiSelectNode(n, true, true);
                if (n == Node) break;
            }
        } else {
            for (TkxTreeNode* n = Node; n && n != anchor; n = n->GetNextSibling()) MultiSelectNode(n, true, true);
            if (!autoUnselect) MultiSelectNode(anchor, true, true);
        }
        if (!Node->GetSelected()) Node->SetSelected(true);
    }
}

void TkxCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TWinControl::MouseDown(Button, Shift, X, Y);
    TkxTreeNode* node = GetNodeAt(X, Y);
    if (OnMouseDown) OnMouseDown(this, node, Button, Shift, X, Y);
    if (Shift.Contains(ssDouble) && OnDblClick) OnDblClick(this, node, Button, Shift, X, Y);
    // The events above are raised also for a press on empty space, with a null node. What follows
    // needs a node.
    if (!node) return;
    const TkxHitTests hit = GetHitTestInfoAt(X, Y);
    // The second press of a double click stops here, so it does not toggle a check box or the
    // multi-selection once more.
    if (Shift.Contains(ssDouble) && Button == mbLeft) return;
    if (Button == mbRight && !FRightClickSelects) return;
    // The node was selected before this press, so the click on its label may start an edit. The
    // hint would cover the editor and goes first. The control starts the edit itself on a real
    // label; a node painted without its image needs the explicit call, as the control sees an icon
    // there.
    if (node == BeforeMouseDownNode && hit.Contains(kxhtOnLabel) && FOptions.Contains(kxtvoEditText)) {
        FreeHintWindow();
        LastHintNode = nullptr;
        if (node->FImageIndex == -2 && FImages) node->EditText();
    }
    // ClickedNode is set by WMLButtonDown, so the box toggles if the node under the mouse is still
    // the one pressed. The return keeps a click on the box from also going through the selection
    // rules.
    if (node == ClickedNode && hit.Contains(kxhtOnStateIcon) && CheckboxNeeded(node) && !FReadOnly) {
        ClickCheckbox(node);
        return;
    }
    if (!FDragNode && FMultiSelectAttributes->GetEnabled()) {
        Boolean counts;
        if (IsRowSelect())
            counts = X >= LevelRect(node).Left + PixelIndent();
        else
            counts = hit.Contains(kxhtOnItem) || hit.Contains(kxhtOnLabel);
        if (counts) MultiSelectClick(node, Shift);
        if (!Shift.Contains(ssShift)) LastSelectedNode = node;
    }
}

namespace {

// Only addresses a browser or mail program opens, or a file that exists,
// are handed to the shell: a node's text must not run a program.
bool SafeLink(const String& S) {
    const String lower = AnsiLowerCase(S);
    for (const Char* scheme : {u"http://", u"https://", u"mailto:"})
        if (lower.rfind(scheme, 0) == 0 && lower.size() > std::char_traits<Char>::length(scheme)) return true;
    // Text with any other scheme ends here and is not looked up as a file name.
    if (lower.find(u"://") != String::npos) return false;
    return FileExists(S) && !DirectoryExists(S);
}

} // namespace

void TkxCustomTreeView::OpenLink(TkxTreeNode* Node) {
    // The address comes from FStringData, not from the text the node shows. One that SafeLink
    // refuses is dropped silently.
    if (!SafeLink(Node->FStringData)) return;
    const TCursor saved = Screen->GetCursor();
    Screen->SetCursor(crHourGlass);
    try {
        ShellExecute(GetHandle(), u"OPEN", Node->FStringData, String(), String(), SW_SHOWNORMAL);
    } catch (...) {
        Screen->SetCursor(saved);
        throw;
    }
    Screen->SetCursor(crDefault);
}

void TkxCustomTreeView::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    TWinControl::MouseUp(Button, Shift, X, Y);
    TkxTreeNode* node = GetNodeAt(X, Y);
    if (OnMouseUp) OnMouseUp(this, node, Button, Shift, X, Y);
    // Runs also for the release WMLButtonDown sends itself. The release point has to be on the
    // item, so pressing a link and moving off it opens nothing.
    if (FOptions.Contains(kxtvoAutoURL) && Button == mbLeft && node && !node->FStringData.empty() &&
        GetHitTestInfoAt(X, Y).Contains(kxhtOnItem))
        OpenLink(node);
}

void TkxCustomTreeView::MouseMove(TShiftState Shift, Integer X, Integer Y) {
    TWinControl::MouseMove(Shift, X, Y);
    TkxTreeNode* node = GetNodeAt(X, Y);
    if (OnMouseMove) OnMouseMove(this, node, Shift, X, Y);
    const TkxHitTests hit = GetHitTestInfoAt(X, Y);
    // With themes the look depends on what is under the mouse. Both the node entered and the one
    // left are repainted, and comparing with the last hit avoids a repaint for each pixel of
    // movement.
    if (kxUseThemes(this) && (node != LastMouseMoveNode || hit != LastMouseHitTest)) {
        if (node && node->FCheckboxType != kxtvctNone) InvalidateNode(node);
        InvalidateNode(LastMouseMoveNode);
        LastMouseMoveNode = node;
        LastMouseHitTest = hit;
    }
    if (FOptions.Contains(kxtvoAutoURL))
        SetCursor(node && hit.Contains(kxhtOnItem) && !node->FStringData.empty() ? crHandPoint : crDefault);
    if (!FOptions.Contains(kxtvoToolTips)) return;
    // hints for texts too wide to show
    if (!node || node == EditNode || node == LastHintNode) return;
    FreeHintWindow();
    HintTimer.reset();
    const TRect t = node->DisplayRect(true);
    TCanvas* canvas = FCanvas.get();
    // The measuring canvas has to use the view's font, or the width would not match the painted
    // text.
    canvas->GetFont()->Assign(GetFont());
    const Integer w = canvas->TextWidth(node->FText);
    // The text fits when it ends at least 4 pixels before the client edge. With the text at 20 and
    // a client width of 200, a width of 150 ends at 170 and needs no hint, while 180 ends at 200,
    // past 196, and gets one.
    if (t.Left + w <= GetClientWidth() - 4) {
        LastHintNode = nullptr;
        return;
    }
    HintTimer = std::make_unique<TTimer>(nullptr);
    HintTimer->SetInterval(250);
    HintTimer->OnTimer = [this](TObject*) { HintTimerTick(); };
    LastHintNode = node;
    CreateHintWindow(node);
    const Integer h = canvas->TextHeight(node->FText);
    const TPoint tl = ClientToScreen(Point(t.Left - 1, t.Top - 2));
    // The window is moved and enlarged by a few pixels so that its text lies over the node's own
    // text, with a margin around it.
    HintWindow->ActivateHint(Bounds(tl.X, tl.Y, w + 6, h + 2), node->FText);
}

void TkxCustomTreeView::CreateHintWindow(TkxTreeNode* Node) {
    // MouseMove frees the earlier hint before calling this, since the pointer stored below is
    // simply overwritten.
    auto* hint = new TkxTreeHintWindow(this);
    hint->Node = Node;
    hint->SetColor(clInfoBk);
    hint->GetCanvas()->GetBrush()->SetColor(clInfoBk);
    hint->GetCanvas()->GetFont()->Assign(GetFont());
    hint->GetCanvas()->GetFont()->SetColor(clInfoText);
    hint->GetCanvas()->GetPen()->SetColor(clBlack);
    HintWindow = hint;
}

void TkxCustomTreeView::FreeHintWindow() {
    HintTimerCount = 0;
    delete HintWindow;
    HintWindow = nullptr;
    // The timer is switched off and not destroyed, because HintTimerTick calls this from inside
    // the timer's own event.
    if (HintTimer) HintTimer->SetEnabled(false);
}

void TkxCustomTreeView::HintTimerTick() {
    if (!HintWindow) return;
    TPoint p;
    GetCursorPos(p);
    p = ScreenToClient(p);
    // No mouse moves arrive once the mouse is outside, so the timer has to notice it. Forgetting
    // the node lets its hint appear again when the mouse returns.
    if (!GetClientRect().Contains(p)) {
        FreeHintWindow();
        LastHintNode = nullptr;
        return;
    }
    // The seventeenth tick ends the hint, which at 250 milliseconds a tick is about 4.25 seconds.
    // LastHintNode stays set, so the hint does not return at once.
    if (++HintTimerCount > 16) FreeHintWindow();
}

// ---- keys

void TkxCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
    TWinControl::KeyDown(Key, Shift);
    // The inherited call has raised the key event, and a handler that set Key to 0 ends the
    // handling here.
    if (Key != VK_SPACE) return;
    TkxTreeNode* sel = GetSelected();
    if (!sel || IsEditing()) return;
    // Space works the check box unless plain multi-selection without boxes applies to this node's
    // level; there Ctrl+Space toggles the node instead. While a label is edited, the space belongs
    // to the text.
    if (!FMultiSelectAttributes->GetEnabled() || FMultiSelectAttributes->GetMultiSelectCheckbox() ||
        !IsValidMultiSelectLevel(sel->GetLevel())) {
        if (!FReadOnly) ClickCheckbox(sel);
        // Clearing the key keeps the control from handling the space itself after the box has been
        // switched.
        Key = 0;
    } else if (Shift.Contains(ssCtrl)) {
        MultiSelectNode(sel, !sel->FMultiSelected, true);
    }
}

void TkxCustomTreeView::KeyPress(Char& Key) { TWinControl::KeyPress(Key); }

// ---- the label editor

void TkxCustomTreeView::SubclassEditor(HWND Edit) {
    // One editor is tracked at a time, so an earlier one gets its procedure back before the fields
    // are overwritten.
    ReleaseEditor();
    if (!Edit || !IsWindow(Edit)) return;
    FEditHandle = Edit;
    FDefEditProc = reinterpret_cast<TFNWndProc>(
        SetWindowLongPtr(Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FEditInstance)));
}

void TkxCustomTreeView::ReleaseEditor() {
    // The old procedure is put back only if the view's own is still the one installed. If other
    // code has subclassed the editor since, restoring would cut that code out of the chain.
    if (FEditHandle && IsWindow(FEditHandle) && FDefEditProc &&
        reinterpret_cast<TFNWndProc>(GetWindowLongPtr(FEditHandle, GWLP_WNDPROC)) == FEditInstance)
        SetWindowLongPtr(FEditHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FDefEditProc));
    FEditHandle = nullptr;
    FDefEditProc = nullptr;
}

// The editor hears keys after the view: what the view's key handling (and
// its events) takes does not reach the editor. Keys the message loop hands
// to a control first go to the view itself.
void TkxCustomTreeView::EditWndProc(TMessage& Message) {
    // Both are copied because a key handler can end the edit, and ReleaseEditor then clears the
    // fields while this message is still in progress.
    const HWND edit = FEditHandle;
    const TFNWndProc next = FDefEditProc;
    TControlGuard alive(this);
    try {
        switch (Message.Msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            TWMKey key(Message);
            // A true result means the key was taken and the editor must not see it. A view
            // destroyed by the handler must not be used any further.
            if (DoKeyDown(key) || !alive) return;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            TWMKey key(Message);
            if (DoKeyUp(key) || !alive) return;
            break;
        }
        case WM_CHAR: {
            TWMKey key(Message);
            if (DoKeyPress(key) || !alive) return;
            break;
        }
        case CN_KEYDOWN:
        case CN_CHAR:
        case CN_SYSKEYDOWN:
        case CN_SYSCHAR:
            WndProc(Message);
            return;
        default: break;
        }
        // The editor may have closed while the key was handled, and then there is no window left
        // to pass the message to.
        if (!next || !IsWindow(edit)) return;
        Message.Result = CallWindowProc(next, edit, Message.Msg, Message.WParam, Message.LParam);
        if (!alive) return;
        if (Message.Msg == WM_WINDOWPOSCHANGED && Message.LParam)
            EditorMoved(*reinterpret_cast<const TWindowPos*>(Message.LParam));
        else if (Message.Msg == WM_NCDESTROY && edit == FEditHandle) {
            // This is the last message a window gets, so the handle is forgotten. The comparison
            // spares a newer editor that may have been entered meanwhile.
            FEditHandle = nullptr;
            FDefEditProc = nullptr;
        }
    } catch (...) {
        // An exception must not leave a window procedure and run through the system's code that
        // called it, so it is reported here.
        if (alive) Application->HandleException(this);
    }
}

// A node painted without its image has its text where the image would be:
// the editor follows the text there. Otherwise the control's first sizing
// of a new editor ends the edit's start, and later sizes leave the view's
// picture as it is.
void TkxCustomTreeView::EditorMoved(const TWindowPos& Pos) {
    const HWND edit = FEditHandle;
    if (!edit || !HandleAllocated()) return;
    if (EditNode && EditNode->FImageIndex == -2 && FImages) {
        const TRect t = EditNode->DisplayRect(true);
        TRect r;
        GetWindowRect(edit, r);
        TPoint at = r.TopLeft();
        ::velmora::ScreenToClient(GetHandle(), at);
        const TPoint wanted{std::max(0, t.Left), t.Top};
        // Moving the window brings another WM_WINDOWPOSCHANGED, and with it this method. The
        // second time the position already matches, which ends the recursion.
        if (at != wanted)
            SetWindowPos(edit, nullptr, wanted.X, wanted.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Cancels the view's pending repaint, so moving the editor does not redraw the tree
        // beneath it.
        ValidateRect(GetHandle(), nullptr);
        return;
    }
    if (Pos.flags & SWP_NOSIZE) return;
    // The flag is true from TVN_BEGINLABELEDIT until the first sizing. That first one just clears
    // it and lets the view repaint; later ones cancel the repaint.
    if (VarIsArray(Patch) && Patch[0].AsBoolean())
        Patch.PutElement({0}, Variant(false));
    else
        ValidateRect(GetHandle(), nullptr);
}

// ---- tool tips

// A tool tip of the control asks for the text of the node under the mouse.
// Common controls before 4.71 and texts of 80 characters or more take it
// from the tool tip's own buffer, which holds 79 characters.
void TkxCustomTreeView::WMNotify(TMessage& Message) {
    auto* info = reinterpret_cast<TNMTTDispInfo*>(Message.LParam);
    if (info && info->hdr.code == TTN_NEEDTEXTW && (info->uFlags & TTF_IDISHWND) && HandleAllocated()) {
        TPoint p;
        GetCursorPos(p);
        p = ScreenToClient(p);
        TkxTreeNode* node = GetNodeAt(p.X, p.Y);
        if (node && !node->FText.empty() &&
            (kxGetComCtlVersion() < Cardinal(4 * 65536 + 71) || node->FText.size() >= 80)) {
            const size_t n = std::min<size_t>(node->FText.size(), 79);
            std::copy_n(node->FText.data(), n, info->szText);
            info->szText[n] = 0;
            info->lpszText = info->szText;
            // Raises the tip above other windows without moving, resizing or activating it.
            SetWindowPos(info->hdr.hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE);
            Message.Result = 1;
            return;
        }
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

// ---- invalidation

void TkxCustomTreeView::InvalidateNode(TkxTreeNode* Node) {
    if (!Node || !HandleAllocated()) return;
    const TRect r = Node->DisplayRect(false);
    if (r.IsEmpty()) return;
    InvalidateRect(GetHandle(), &r, FALSE);
}

void TkxCustomTreeView::InvalidateNoErase() {
    if (HandleAllocated()) InvalidateRect(GetHandle(), nullptr, FALSE);
}

} // namespace velmora
