// Tree nodes, the node collection and the node stream.
#include "buttons/kxtreeview.h"

#include "platform/classes/filer.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/paint.h"

#include <algorithm>
#include <cstring>

namespace velmora {

void kxTreeViewError(const String& Msg) { throw EkxTreeViewError(Msg); }

namespace {

inline constexpr Char SInsertError[] = u"Unable to insert an item";

// The record's layout: Data is as wide as a pointer of the build, and every
// later field moves with it.
constexpr Integer DataSize = Integer(sizeof(void*));
// On a 64-bit build DataSize is 8, which puts the two string sizes at 30 and 34, the child count
// at 38, the text length at 42 and the text at 43. On a 32-bit build these fields start four bytes
// earlier. Bytes 19 to 21 belong to no field and are written as zeros.
constexpr Integer OffImage = 0, OffSelected = 4, OffState = 8, OffOverlay = 12, OffCheckType = 16,
                  OffChecked = 17, OffExpanded = 18, OffData = 22;
constexpr Integer OffSize1 = OffData + DataSize, OffSize2 = OffSize1 + 4, OffCount = OffSize2 + 4,
                  OffTextLen = OffCount + 4, OffText = OffTextLen + 1;
// Bytes of a record up to and with the text length byte.
constexpr Integer FixedSize = OffText;
// The text length is a single byte, so 255 bytes of text is the limit: 43 + 255 = 298 bytes on a
// 64-bit build, 294 on a 32-bit one.
constexpr Integer RecordSize = OffText + 255;
static_assert(RecordSize == kxNodeInfoSize, "the record buffer holds the longest record");
// Deeper trees than this are refused when read: the reader recurses per level.
constexpr Integer MaxNestingLevel = 256;

// Stores the low byte first by shifting, so the record does not depend on the machine's byte
// order. The unsigned copy makes the shifts well defined for negative values: -1 becomes four
// bytes of 255.
void Put32(Byte* p, Integer v) {
    const auto u = static_cast<Cardinal>(v);
    for (int i = 0; i < 4; ++i) p[i] = Byte(u >> (8 * i));
}
Integer Get32(const Byte* p) {
    Cardinal u = 0;
    for (int i = 0; i < 4; ++i) u |= Cardinal(p[i]) << (8 * i);
    return static_cast<Integer>(u);
}

TBytes AnsiBytes(const String& S) { return TEncoding::ANSI()->GetBytes(S); }

// The text ends at the first zero byte, or after n bytes when there is none.
String FromAnsi(const Byte* p, size_t n) {
    const Byte* end = static_cast<const Byte*>(std::memchr(p, 0, n));
    if (end) n = size_t(end - p);
    return TEncoding::ANSI()->GetString(p, n);
}

// Bytes left between the stream's position and its end. The readers hold sizes and counts against
// this before they allocate memory or create nodes.
Int64 Remaining(TStream* Stream) { return Stream->GetSize() - Stream->GetPosition(); }

[[noreturn]] void ReadError() { throw EReadError(SReadError); }

} // namespace

// ---- TkxTreeNodeClass

TkxTreeNode* TkxTreeNodeClass::Create(TkxTreeNodes* AOwner) const {
    // Without a creation function there is nothing to call, so this fails with a clear message.
    if (!FCreate) throw EInvalidOperation(u"The tree view has no node class to make its nodes with");
    return FCreate(AOwner);
}

// ---- TkxTreeNode

TkxTreeNode::TkxTreeNode(TkxTreeNodes* AOwner) : FOwner(AOwner) {}

// Clears the view's pointers to this node before the control's item goes, since the deletion makes
// the view run code that could still follow them. A new node pointer added to the view needs a
// line here as well.
TkxTreeNode::~TkxTreeNode() {
    FOwner->ClearCache();
    // From here on Delete does nothing for this node, so a nested request during the item's
    // deletion cannot free it twice, and SetData no longer starts a sort.
    FDeleting = true;
    TkxCustomTreeView* view = GetTreeView();
    if (view->LastMouseMoveNode == this) view->LastMouseMoveNode = nullptr;
    // The selection list holds plain node pointers, so the node must leave it before its memory is
    // gone.
    if (FMultiSelected) {
        if (view->LastSelectedNode == this) view->LastSelectedNode = nullptr;
        auto& list = view->FMultiSelectList;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (view->LastSelectedNode == this) view->LastSelectedNode = nullptr;
    if (view->FLastDropTarget == this) view->FLastDropTarget = nullptr;
    if (view->FDragNode == this) view->FDragNode = nullptr;
    if (view->FRightClickNode == this) view->FRightClickNode = nullptr;
    if (view->FChangeNode == this) view->FChangeNode = nullptr;
    if (view->ClickedNode == this) view->ClickedNode = nullptr;
    if (view->MouseNode == this) view->MouseNode = nullptr;
    if (view->EditNode == this) view->EditNode = nullptr;
    if (view->BeforeMouseDownNode == this) view->BeforeMouseDownNode = nullptr;
    if (view->LastHintNode == this) view->LastHintNode = nullptr;
    if (FItemId && view->HandleAllocated()) {
        TkxTreeNode* parent = GetParent();
        // A count of 1 means this node is the parent's last child, so the parent loses its expand
        // button. A parent that is itself being deleted is left alone.
        if (parent && !parent->FDeleting && parent->GetCount() <= 1) {
            ExpandItem(false, false);
            parent->SetHasChildren(false);
        }
        const HTREEITEM id = FItemId;
        SendMessage(view->GetHandle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(id));
    }
    FData = nullptr;
}

TkxCustomTreeView* TkxTreeNode::GetTreeView() const { return FOwner->GetView(); }

HWND TkxTreeNode::GetHandle() const { return FOwner->GetHandle(); }

namespace {

// Without a window the answer is a null item, which GetNode turns into a null node, so the
// navigation methods can be called before the window exists.
HTREEITEM NextItem(HWND H, WPARAM Code, HTREEITEM Item) {
    if (!H) return nullptr;
    return reinterpret_cast<HTREEITEM>(SendMessage(H, TVM_GETNEXTITEM, Code, reinterpret_cast<LPARAM>(Item)));
}

} // namespace

// Nodes hold no links to one another. The control owns the tree's structure, and each step asks it
// for the neighbouring item and then for the node stored with that item, so a step costs messages.
TkxTreeNode* TkxTreeNode::GetFirstChild() const { return FOwner->GetNode(NextItem(GetHandle(), TVGN_CHILD, FItemId)); }

// Walks the whole child list, so the cost grows with the number of children.
TkxTreeNode* TkxTreeNode::GetLastChild() const {
    TkxTreeNode* node = GetFirstChild();
    if (!node) return nullptr;
    while (TkxTreeNode* next = node->GetNextSibling()) node = next;
    return node;
}

TkxTreeNode* TkxTreeNode::GetNextSibling() const { return FOwner->GetNode(NextItem(GetHandle(), TVGN_NEXT, FItemId)); }
TkxTreeNode* TkxTreeNode::GetPrevSibling() const {
    return FOwner->GetNode(NextItem(GetHandle(), TVGN_PREVIOUS, FItemId));
}
TkxTreeNode* TkxTreeNode::GetParent() const { return FOwner->GetNode(NextItem(GetHandle(), TVGN_PARENT, FItemId)); }

// Steps through the tree in display order, collapsed branches included: first child, else next
// sibling, else the next sibling of the nearest ancestor that has one. With A holding B and D, and
// B holding C, the order is A, B, C, D, and from C the climb through B finds D.
TkxTreeNode* TkxTreeNode::GetNext() const {
    if (TkxTreeNode* child = GetFirstChild()) return child;
    const TkxTreeNode* node = this;
    while (node) {
        if (TkxTreeNode* next = node->GetNextSibling()) return next;
        node = node->GetParent();
    }
    return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or the parent when
// there is no previous sibling.
TkxTreeNode* TkxTreeNode::GetPrev() const {
    TkxTreeNode* node = GetPrevSibling();
    if (!node) return GetParent();
    while (TkxTreeNode* last = node->GetLastChild()) node = last;
    return node;
}

TkxTreeNode* TkxTreeNode::GetNextVisible() const {
    if (!GetIsVisible()) return nullptr;
    return FOwner->GetNode(NextItem(GetHandle(), TVGN_NEXTVISIBLE, FItemId));
}

TkxTreeNode* TkxTreeNode::GetPrevVisible() const {
    return FOwner->GetNode(NextItem(GetHandle(), TVGN_PREVIOUSVISIBLE, FItemId));
}

TkxTreeNode* TkxTreeNode::GetNextChild(TkxTreeNode* Value) const { return Value ? Value->GetNextSibling() : nullptr; }
TkxTreeNode* TkxTreeNode::GetPrevChild(TkxTreeNode* Value) const { return Value ? Value->GetPrevSibling() : nullptr; }

// Finds the child by walking siblings from the first one. A negative index skips the loop and ends
// in the same exception as an index past the end, so the result is not null.
TkxTreeNode* TkxTreeNode::GetItem(Integer Index) const {
    TkxTreeNode* node = GetFirstChild();
    while (node && Index > 0) {
        node = node->GetNextSibling();
        --Index;
    }
    if (!node || Index < 0) throw ETreeViewError(SListIndexError);
    return node;
}

void TkxTreeNode::SetItem(Integer Index, TkxTreeNode* Value) { GetItem(Index)->Assign(Value); }

// Returns -1 when Value is null or not a direct child; deeper descendants are not searched.
Integer TkxTreeNode::IndexOf(TkxTreeNode* Value) const {
    Integer i = 0;
    for (TkxTreeNode* node = GetFirstChild(); node; node = node->GetNextSibling(), ++i)
        if (node == Value) return i;
    return -1;
}

// Null stands for the invisible root above the top nodes, so it counts as an ancestor of every
// node. A node is not its own ancestor.
Boolean TkxTreeNode::HasAsParent(TkxTreeNode* Value) const {
    if (!Value) return true;
    for (TkxTreeNode* p = GetParent(); p; p = p->GetParent())
        if (p == Value) return true;
    return false;
}

Integer TkxTreeNode::GetLevel() const {
    Integer level = 0;
    for (TkxTreeNode* p = GetParent(); p; p = p->GetParent()) ++level;
    return level;
}

Integer TkxTreeNode::GetIndex() const {
    Integer i = 0;
    for (TkxTreeNode* node = GetPrevSibling(); node; node = node->GetPrevSibling()) ++i;
    return i;
}

// The starting value of -1 lets the node count itself: the first node of the tree gives 0. Without
// a cache hit the walk goes back to the start of the tree, so calling this for many nodes is slow.
Integer TkxTreeNode::GetAbsoluteIndex() const {
    if (FOwner->FNodeCache.CacheNode == this) return FOwner->FNodeCache.CacheIndex;
    Integer i = -1;
    for (const TkxTreeNode* node = this; node; node = node->GetPrev()) ++i;
    return i;
}

Integer TkxTreeNode::GetCount() const {
    Integer n = 0;
    for (TkxTreeNode* node = GetFirstChild(); node; node = node->GetNextSibling()) ++n;
    return n;
}

// Reads the flag from the control, so a node without a window or an item answers false for all
// states.
Boolean TkxTreeNode::GetState(TkxNodeState S) const {
    const HWND H = GetHandle();
    if (!H || !FItemId) return false;
    const UINT state = UINT(SendMessage(H, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(FItemId), 0xFFFF));
    switch (S) {
    case kxnsCut: return (state & TVIS_CUT) != 0;
    case kxnsDropHilited: return (state & TVIS_DROPHILITED) != 0;
    case kxnsFocused: return (state & TVIS_FOCUSED) != 0;
    case kxnsSelected: return (state & TVIS_SELECTED) != 0;
    case kxnsExpanded: return (state & TVIS_EXPANDED) != 0;
    }
    return false;
}

void TkxTreeNode::SetState(TkxNodeState S, Boolean Value) {
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    UINT bit = 0;
    switch (S) {
    case kxnsCut: bit = TVIS_CUT; break;
    case kxnsDropHilited: bit = TVIS_DROPHILITED; break;
    case kxnsFocused: bit = TVIS_FOCUSED; break;
    case kxnsSelected: bit = TVIS_SELECTED; break;
    case kxnsExpanded: bit = TVIS_EXPANDED; break;
    }
    TTVItem item;
    item.mask = TVIF_STATE;
    item.hItem = FItemId;
    // The mask limits the change to the one flag, leaving the item's other state bits, overlay and
    // state image as they are.
    item.stateMask = bit;
    item.state = Value ? bit : 0;
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

UINT TkxTreeNode::GetStateIndex() const {
    const HWND H = GetHandle();
    if (!H || !FItemId) return 0;
    return UINT(SendMessage(H, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(FItemId), 0xFFFF));
}

// Selected here means being the control's caret item, of which there is at most one. The
// multi-selection is tracked apart, in FMultiSelected.
Boolean TkxTreeNode::GetSelected() const {
    const HWND H = GetHandle();
    return H && FItemId && NextItem(H, TVGN_CARET, nullptr) == FItemId;
}

// Passing false clears the caret just when it is on this node, so deselecting one node does not
// take the selection from another.
void TkxTreeNode::SetSelected(Boolean Value) {
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    if (Value)
        SendMessage(H, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(FItemId));
    else if (GetSelected())
        SendMessage(H, TVM_SELECTITEM, TVGN_CARET, 0);
}

Boolean TkxTreeNode::GetDropTarget() const {
    const HWND H = GetHandle();
    return H && FItemId && NextItem(H, TVGN_DROPHILITE, nullptr) == FItemId;
}

// Works like SetSelected, on the drop highlight in place of the caret.
void TkxTreeNode::SetDropTarget(Boolean Value) {
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    if (Value)
        SendMessage(H, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(FItemId));
    else if (GetDropTarget())
        SendMessage(H, TVM_SELECTITEM, TVGN_DROPHILITE, 0);
}

// Reads the item's children flag, which SetHasChildren writes, and does not count child items. A
// node can therefore show an expand button before it has children.
Boolean TkxTreeNode::GetHasChildren() const {
    const HWND H = GetHandle();
    if (!H || !FItemId) return false;
    TTVItem item;
    item.mask = TVIF_CHILDREN;
    item.hItem = FItemId;
    if (!SendMessage(H, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return false;
    return item.cChildren > 0;
}

void TkxTreeNode::SetHasChildren(Boolean Value) {
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    TTVItem item;
    item.mask = TVIF_CHILDREN;
    item.hItem = FItemId;
    item.cChildren = Value ? 1 : 0;
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TkxTreeNode::SetExpanded(Boolean Value) {
    if (Value)
        Expand(false);
    else
        Collapse(false);
}

// Asks for the item's rectangle and uses just the success of the call; an item under a collapsed
// parent has none.
Boolean TkxTreeNode::GetIsVisible() const {
    const HWND H = GetHandle();
    if (!H || !FItemId) return false;
    TRect r;
    std::memcpy(static_cast<void*>(&r), &FItemId, sizeof FItemId); // the message reads the item from the rectangle
    return SendMessage(H, TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)) != 0;
}

// Sorts the siblings of this node. Top nodes have no parent node to sort through, so the view
// sorts them.
void TkxTreeNode::SortLevel() {
    TkxCustomTreeView* view = GetTreeView();
    if (TkxTreeNode* parent = GetParent())
        parent->AlphaSort();
    else
        view->CustomSort(nullptr, 0);
}

void TkxTreeNode::SetText(const String& Value) {
    TkxCustomTreeView* view = GetTreeView();
    // The handler is told before the field changes: it gets the new text as a parameter and still
    // finds the old one in the node. An empty text is passed as an empty Variant.
    if (view->OnItemChange) view->OnItemChange(view, this, icaText, Value.empty() ? Variant() : Variant(Value));
    FText = Value;
    const HWND H = GetHandle();
    if (H && FItemId) {
        TTVItem item;
        item.mask = TVIF_TEXT;
        item.hItem = FItemId;
        // The control keeps no copy of the text but asks for it when it draws. Setting the
        // callback value again makes it drop what it has measured and repaint.
        item.pszText = LPSTR_TEXTCALLBACK;
        SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
        // A node that is still being built has no item yet, so the text set by InternalAddObject
        // starts no sort.
        if ((view->FSortType == kxtstText || view->FSortType == kxtstBoth) && FInTree) SortLevel();
    }
}

void TkxTreeNode::SetData(void* Value) {
    FData = Value;
    TkxCustomTreeView* view = GetTreeView();
    // Order by data has a meaning just through OnCompare, so without a handler nothing is sorted.
    if ((view->FSortType == kxtstData || view->FSortType == kxtstBoth) && view->OnCompare && !FDeleting &&
        FInTree && FItemId && view->HandleAllocated())
        SortLevel();
}

// Raises OnItemChange before the change, as SetText does; the selected, overlay and state setters
// raise no event. The field is stored even without an item, and the control asks for it later
// through the callback value.
void TkxTreeNode::SetImageIndex(Integer Value) {
    TkxCustomTreeView* view = GetTreeView();
    if (view->OnItemChange) view->OnItemChange(view, this, icaImageIndex, Variant(Value));
    FImageIndex = Value;
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    TTVItem item;
    item.mask = TVIF_IMAGE;
    item.hItem = FItemId;
    item.iImage = I_IMAGECALLBACK;
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TkxTreeNode::SetSelectedIndex(Integer Value) {
    FSelectedIndex = Value;
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    TTVItem item;
    item.mask = TVIF_SELECTEDIMAGE;
    item.hItem = FItemId;
    item.iSelectedImage = I_IMAGECALLBACK;
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// An index of -1 becomes slot 0, which means no overlay; index 0 becomes slot 1. The field keeps
// the value as passed, and just the slot sent to the control is limited.
void TkxTreeNode::SetOverlayIndex(Integer Value) {
    FOverlayIndex = Value;
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    TTVItem item;
    item.mask = TVIF_STATE;
    item.hItem = FItemId;
    item.stateMask = TVIS_OVERLAYMASK;
    // Overlay slots are 1..15: indices beyond them take the last (clamped
    // before the +1, which must not overflow for a stored MaxInt).
    item.state = INDEXTOOVERLAYMASK(UINT(std::clamp(Value, -1, 14) + 1));
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TkxTreeNode::SetStateIndex(Integer Value) {
    // State image 0 means none to the control, so 0 is stored as -1 and the two spellings compare
    // equal later.
    if (Value == 0) Value = -1;
    // A plain check box node accepts no state image but 1, or -1 for none; other values are
    // dropped without an error.
    if (FCheckboxType == kxtvctCheckbox && Value != -1 && Value != 1) return;
    FStateIndex = Value;
    const HWND H = GetHandle();
    if (!H || !FItemId) return;
    TTVItem item;
    item.mask = TVIF_STATE;
    item.hItem = FItemId;
    item.stateMask = TVIS_STATEIMAGEMASK;
    // The state image number has four bits in the item's state, hence the limit of 15. A value of
    // 1 is sent as 0x1000, and -1 as 0, which removes the image.
    item.state = INDEXTOSTATEIMAGEMASK(Value >= 1 ? UINT(std::min(Value, 15)) : 0u);
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

// The type is stored first because SetStateIndex tests it. State image 1 reserves the room for the
// box; no type at all removes it.
void TkxTreeNode::SetCheckboxType(TkxTreeViewCheckboxType Value) {
    if (Value == FCheckboxType) return;
    FCheckboxType = Value;
    SetStateIndex(Value == kxtvctNone ? -1 : 1);
}

// An unchanged value returns at once, so the toggle notification at the end is raised for real
// changes, also those made from code.
void TkxTreeNode::SetChecked(Boolean Value) {
    if (Value == FChecked) return;
    FChecked = Value;
    TkxCustomTreeView* view = GetTreeView();
    // Checking one node of a radio group clears its siblings; unchecking it leaves them alone. The
    // top nodes form a group of their own, reached through the first node since they have no
    // parent.
    if (IsRadioGroup() && Value) {
        TkxTreeNode* parent = GetParent();
        TkxTreeNode* sibling = parent ? parent->GetFirstChild() : FOwner->GetFirstNode();
        for (; sibling; sibling = sibling->GetNextSibling()) {
            if (sibling == this || !sibling->FChecked) continue;
            // Written straight to the field: going through SetChecked would raise a toggle
            // notification for each sibling as well.
            sibling->FChecked = false;
            sibling->Invalidate();
        }
    } else if (!IsRadioGroup() && view->MultiSelectCheckboxNeeded(this)) {
        SetMultiSelected(Value);
    }
    Invalidate();
    view->DoToggleCheckbox(this);
}

void TkxTreeNode::SetGrayed(Boolean Value) {
    if (Value == FGrayed) return;
    FGrayed = Value;
    // A radio group is grayed or enabled as a whole, so the value is copied to the siblings, again
    // without going through their setters.
    if (IsRadioGroup()) {
        TkxTreeNode* parent = GetParent();
        TkxTreeNode* sibling = parent ? parent->GetFirstChild() : FOwner->GetFirstNode();
        for (; sibling; sibling = sibling->GetNextSibling()) {
            if (sibling == this) continue;
            sibling->FGrayed = Value;
            sibling->Invalidate();
        }
    }
    Invalidate();
}

void TkxTreeNode::SetMultiSelected(Boolean Value) {
    if (Value != FMultiSelected) GetTreeView()->MultiSelectNode(this, Value, true);
}

void TkxTreeNode::Invalidate() { GetTreeView()->InvalidateNode(this); }

// Asks the view for permission, tells it of the change and then sends the message to the control.
// A node whose children flag is off is skipped, so callers that add children must set the flag
// before expanding.
void TkxTreeNode::DoExpandOne(Boolean Expand) {
    TkxCustomTreeView* view = GetTreeView();
    const HWND H = GetHandle();
    if (!H || !FItemId || !GetHasChildren()) return;
    // The earlier value is put back, not false: a handler may expand another node while this call
    // runs, and the flag has to stay on until the outer call is done.
    const Boolean saved = view->FManualNotify;
    view->FManualNotify = true;
    try {
        if (Expand) {
            if (view->CanExpand(this)) {
                view->Expand(this);
                SendMessage(H, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItemId));
            }
        } else if (view->CanCollapse(this)) {
            view->Collapse(this);
            SendMessage(H, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItemId));
        }
    } catch (...) {
        view->FManualNotify = saved;
        throw;
    }
    view->FManualNotify = saved;
}

void TkxTreeNode::ExpandItem(Boolean Expand, Boolean Recurse) {
    if (!Recurse) {
        DoExpandOne(Expand);
        return;
    }
    DoExpandOne(Expand);
    // Visits the descendants in tree order and stops at the first node outside the branch. The
    // next node is looked up after the current one was expanded, so children added by an expand
    // handler are reached too.
    for (TkxTreeNode* node = GetNext(); node && node->HasAsParent(this); node = node->GetNext())
        node->DoExpandOne(Expand);
}

void TkxTreeNode::Expand(Boolean Recurse) { ExpandItem(true, Recurse); }
void TkxTreeNode::Collapse(Boolean Recurse) { ExpandItem(false, Recurse); }

void TkxTreeNode::MakeVisible() {
    if (const HWND H = GetHandle(); H && FItemId)
        SendMessage(H, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FItemId));
}

Boolean TkxTreeNode::EditText() {
    const HWND H = GetHandle();
    return H && FItemId && SendMessage(H, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(FItemId)) != 0;
}

// Ends the label edit of the whole control, whichever node is being edited.
void TkxTreeNode::EndEdit(Boolean Cancel) {
    if (const HWND H = GetHandle()) SendMessage(H, TVM_ENDEDITLABELNOW, Cancel ? 1 : 0, 0);
}

TRect TkxTreeNode::DisplayRect(Boolean TextOnly) const {
    TRect r;
    const HWND H = GetHandle();
    if (!H || !FItemId) return r;
    std::memcpy(static_cast<void*>(&r), &FItemId, sizeof FItemId); // the message reads the item from the rectangle
    if (!SendMessage(H, TVM_GETITEMRECT, TextOnly ? 1 : 0, reinterpret_cast<LPARAM>(&r))) return TRect();
    TkxCustomTreeView* view = GetTreeView();
    // With image index -2 the text rectangle is widened to the left by the image width and one
    // pixel: 17 pixels for images 16 wide.
    if (TextOnly && FImageIndex == -2 && view->FImages) r.Left -= view->FImages->GetWidth() + 1;
    return r;
}

namespace {

// The control hands over the lParam of both items, which AddItem set to the node pointers. An item
// whose lParam was cleared must not be sorted, since both pointers are used unchecked. Nodes count
// as equal unless Compare changes the result.
Integer DefaultTreeViewSort(LPARAM Node1, LPARAM Node2, LPARAM Data) {
    auto* a = reinterpret_cast<TkxTreeNode*>(Node1);
    auto* b = reinterpret_cast<TkxTreeNode*>(Node2);
    Integer result = 0;
    a->GetTreeView()->Compare(a, b, Integer(Data), result);
    return result;
}

} // namespace

Boolean TkxTreeNode::AlphaSort() { return CustomSort(nullptr, 0); }

// Sorts the direct children of this node. The order changes, so the cached index is dropped first;
// a null SortProc selects the view's own comparison.
Boolean TkxTreeNode::CustomSort(PFNTVCOMPARE SortProc, LPARAM Data) {
    FOwner->ClearCache();
    const HWND H = GetHandle();
    if (!H || !FItemId) return false;
    TTVSortCB sort;
    sort.hParent = FItemId;
    sort.lpfnCompare = SortProc ? SortProc : &DefaultTreeViewSort;
    sort.lParam = Data;
    return SendMessage(H, TVM_SORTCHILDRENCB, 0, reinterpret_cast<LPARAM>(&sort)) != 0;
}

void TkxTreeNode::Delete() {
    if (!FDeleting) delete this;
}

void TkxTreeNode::DeleteChildren() {
    FOwner->ClearCache();
    const HWND H = GetHandle();
    if (H && FItemId) {
        // Deleting the child items tells the view, which frees their nodes.
        while (HTREEITEM child = NextItem(H, TVGN_CHILD, FItemId)) {
            const LRESULT ok = SendMessage(H, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
            // A refused deletion would return the same child again without end, so the loop stops
            // there.
            if (!ok) break;
        }
        SendMessage(H, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItemId));
    }
    SetHasChildren(false);
}

void TkxTreeNode::Assign(TPersistent* Source) {
    auto* node = dynamic_cast<TkxTreeNode*>(Source);
    if (!node) {
        TPersistent::Assign(Source);
        return;
    }
    // Read everything first: assigning a node to itself re-applies it.
    const String text = node->FText, data1 = node->FStringData, data2 = node->FStringData2;
    const Boolean focused = node->GetFocused(), drop = node->GetDropTarget(), cut = node->GetCut(),
                  children = node->GetHasChildren(), checked = node->FChecked;
    SetText(text);
    SetData(node->FData);
    // Changing the type resets the state image to 1 or -1, so it has to come before SetStateIndex,
    // which puts the source's value in place.
    SetCheckboxType(node->FCheckboxType);
    FStringData = data1;
    FStringData2 = data2;
    SetImageIndex(node->FImageIndex);
    SetSelectedIndex(node->FSelectedIndex);
    SetStateIndex(node->FStateIndex);
    SetOverlayIndex(node->FOverlayIndex);
    SetFocused(focused);
    SetDropTarget(drop);
    SetCut(cut);
    SetHasChildren(children);
    SetChecked(checked);
}

// The control cannot move an item, so a new item is made for the same node object, the children
// are moved over one by one and the old item is deleted. Pointers to the nodes stay valid; their
// item handles change.
void TkxTreeNode::InternalMove(TkxTreeNode* ParentNode, HTREEITEM After) {
    FOwner->ClearCache();
    // Read from the old item now, because the Assign below already reads from the new one, where
    // these states are not set.
    const Boolean children = GetHasChildren(), selected = GetSelected();
    const HWND H = GetHandle();
    // The last child is leaving, so the old parent is collapsed and loses its expand button. For
    // the children moved further down this does not apply: their old parent item is already
    // detached and gives no node.
    if (TkxTreeNode* parent = GetParent(); parent && parent->GetCount() == 1) {
        parent->ExpandItem(false, false);
        parent->SetHasChildren(false);
    }
    const HTREEITEM oldItem = FItemId;
    // Detach: the old item's deletion must not reach this node.
    TTVItem detach;
    detach.mask = TVIF_PARAM;
    detach.hItem = oldItem;
    detach.lParam = 0;
    SendMessage(H, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&detach));
    const HTREEITEM newItem = FOwner->AddItem(ParentNode ? ParentNode->FItemId : TVI_ROOT, After, this);
    // Must be set before the children move, as they attach themselves to this node's current item.
    FItemId = newItem;
    // the children follow, last first, each becoming the first child
    std::vector<TkxTreeNode*> kids;
    // Collected beforehand because moving a child changes the sibling chain that is being walked.
    for (HTREEITEM c = NextItem(H, TVGN_CHILD, oldItem); c; c = NextItem(H, TVGN_NEXT, c))
        if (TkxTreeNode* k = FOwner->GetNode(c)) kids.push_back(k);
    // Children A, B, C are inserted as C, then B, then A, each at the front, and so end up as A,
    // B, C again.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) (*it)->InternalMove(this, TVI_FIRST);
    // The old item has to go before Assign, whose SetText may sort the level: the sort would
    // otherwise meet an item with no node behind it.
    SendMessage(H, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(oldItem));
    FItemId = newItem;
    // Assigning the node to itself sends its stored fields to the new item, including overlay and
    // state image, which the insertion did not set.
    Assign(this);
    SetHasChildren(children);
    SetSelected(selected);
}

// Both selection events are taken off the view while the item is deleted and selected again, and
// put back on the normal and the failing path alike. Setting them to null is needed since a
// moved-from handler need not be empty.
void TkxTreeNode::MoveTo(TkxTreeNode* Destination, TkxNodeAttachMode Mode) {
    TkxCustomTreeView* view = GetTreeView();
    auto changing = std::move(view->OnChanging);
    auto change = std::move(view->OnChange);
    view->OnChanging = nullptr;
    view->OnChange = nullptr;
    try {
        // A node cannot become its own descendant, so such a move is left undone without an error.
        // The same goes for the two insert modes without a Destination, which is followed in the
        // switch.
        const bool ontoDescendant = Destination && (Destination == this || Destination->HasAsParent(this));
        if (!ontoDescendant && !((Mode == kxnaInsert || Mode == kxnaInsertAfter) && !Destination)) {
            TkxTreeNode* newParent = nullptr;
            if (Mode == kxnaAddChild || Mode == kxnaAddChildFirst)
                newParent = Destination;
            else if (Destination)
                newParent = Destination->GetParent();
            bool move = true;
            HTREEITEM after = TVI_LAST;
            switch (Mode) {
            case kxnaInsert: {
                TkxTreeNode* prev = Destination->GetPrevSibling();
                // Already directly in front of Destination, so there is nothing to move, and this
                // node's own item, about to be deleted, is not used as the insertion point.
                if (prev == this)
                    move = false;
                else
                    after = prev ? prev->FItemId : TVI_FIRST;
                break;
            }
            case kxnaAddFirst:
            case kxnaAddChildFirst: after = TVI_FIRST; break;
            case kxnaInsertAfter: after = Destination->GetNextSibling() ? Destination->FItemId : TVI_LAST; break;
            case kxnaAdd:
            case kxnaAddChild: after = TVI_LAST; break;
            }
            if (move) {
                InternalMove(newParent, after);
                if (TkxTreeNode* parent = GetParent()) {
                    // The flag comes first: expanding is skipped for a node whose children flag is
                    // off.
                    parent->SetHasChildren(true);
                    parent->Expand(false);
                }
            }
        }
    } catch (...) {
        view->OnChanging = std::move(changing);
        view->OnChange = std::move(change);
        Invalidate();
        throw;
    }
    view->OnChanging = std::move(changing);
    view->OnChange = std::move(change);
    Invalidate();
}

String TkxTreeNode::GetSortText() const { return FText; }

// ---- node stream: one node

void TkxTreeNode::WriteData(TStream* Stream, TkxNodeInfo* Info) {
    Byte* rec = Info->Bytes;
    std::memset(rec, 0, sizeof(Info->Bytes));
    TBytes text = AnsiBytes(FText);
    // The length field is one byte, so the text is cut to 255 bytes. The two extra strings have
    // full 32-bit sizes and are written whole after the record.
    if (text.size() > 255) text.resize(255);
    const Integer L = Integer(text.size());
    const TBytes s1 = AnsiBytes(FStringData), s2 = AnsiBytes(FStringData2);
    Put32(rec + OffImage, FImageIndex);
    Put32(rec + OffSelected, FSelectedIndex);
    Put32(rec + OffState, FStateIndex);
    Put32(rec + OffOverlay, FOverlayIndex);
    rec[OffCheckType] = Byte(FCheckboxType);
    // Bit 0 is checked and bit 1 is grayed, so a node that is both stores 3.
    rec[OffChecked] = Byte((FChecked ? 1 : 0) + (FGrayed ? 2 : 0));
    rec[OffExpanded] = GetExpanded() ? 1 : 0;
    const auto data = reinterpret_cast<std::uintptr_t>(FData);
    for (Integer i = 0; i < DataSize; ++i) rec[OffData + i] = Byte(data >> (8 * i));
    Put32(rec + OffSize1, Integer(s1.size()));
    Put32(rec + OffSize2, Integer(s2.size()));
    const Integer count = GetCount();
    Put32(rec + OffCount, count);
    rec[OffTextLen] = Byte(L);
    if (L) std::memcpy(rec + OffText, text.data(), size_t(L));
    // Just the used part of the text is written: "abc" on a 64-bit build makes a record of 43 + 3
    // = 46 bytes.
    const Integer S = L + FixedSize;
    Stream->WriteBufferData(S);
    Stream->WriteBuffer(rec, S);
    if (!s1.empty()) Stream->WriteBuffer(s1.data(), Int64(s1.size()));
    if (!s2.empty()) Stream->WriteBuffer(s2.data(), Int64(s2.size()));
    for (TkxTreeNode* child = GetFirstChild(); child; child = child->GetNextSibling()) child->WriteData(Stream, Info);
}

// Fills an existing node from the stream, then adds and reads its children recursively. Input that
// does not fit the stream ends in EReadError, which leaves the nodes read so far in the tree.
void TkxTreeNode::ReadData(TStream* Stream, TkxNodeInfo* Info) {
    FOwner->ClearCache();
    Byte* rec = Info->Bytes;
    Integer S = 0;
    Stream->ReadBufferData(S);
    ReadDataSize = S;
    // A record is at least its fixed part; no size is trusted beyond what
    // the stream still holds.
    if (S < FixedSize || S > Remaining(Stream)) ReadError();
    const Integer n = std::min(S, RecordSize);
    Stream->ReadBuffer(rec, n);
    // Bytes of a longer record than ours are skipped where they stand.
    if (S > n) Stream->Seek(S - n, soCurrent);
    auto readString = [&](Integer size) -> String {
        if (size <= 0) return String();
        // Checked before the buffer is allocated, so a damaged size does not lead to a huge
        // allocation.
        if (size > Remaining(Stream)) ReadError();
        TBytes bytes(static_cast<size_t>(size));
        Stream->ReadBuffer(bytes.data(), size);
        return FromAnsi(bytes.data(), bytes.size());
    };
    FStringData = readString(Get32(rec + OffSize1));
    FStringData2 = readString(Get32(rec + OffSize2));
    const Integer L = rec[OffTextLen];
    SetText(FromAnsi(rec + OffText, size_t(L)));
    SetImageIndex(Get32(rec + OffImage));
    SetSelectedIndex(Get32(rec + OffSelected));
    SetStateIndex(Get32(rec + OffState));
    SetOverlayIndex(Get32(rec + OffOverlay));
    // The stored Data is an address of the process that wrote the stream:
    // it is read past and never put back.
    SetCheckboxType(rec[OffCheckType] <= kxtvctRadioGroup ? TkxTreeViewCheckboxType(rec[OffCheckType]) : kxtvctNone);
    SetChecked((rec[OffChecked] & 1) != 0);
    SetGrayed((rec[OffChecked] & 2) != 0);
    // Both values are copied out before the loop because the children read their records into the
    // same buffer.
    const Boolean expanded = rec[OffExpanded] != 0;
    const Integer count = Get32(rec + OffCount);
    // every child entry takes at least its size and its fixed record
    if (count < 0 || Int64(count) * (4 + FixedSize) > Remaining(Stream)) ReadError();
    // Top nodes are read at depth 0 and each level adds one, so a node at level 256 may still be
    // read but may not have children.
    if (count > 0 && FOwner->FReadDepth >= MaxNestingLevel) ReadError();
    ++FOwner->FReadDepth;
    try {
        for (Integer i = 0; i < count; ++i) FOwner->AddChild(this, String())->ReadData(Stream, Info);
    } catch (...) {
        // The depth is lowered on failure too, so it matches the nesting again while the exception
        // passes up through the levels.
        --FOwner->FReadDepth;
        throw;
    }
    --FOwner->FReadDepth;
    // Expanding comes last, when the children exist and have set the children flag; before that it
    // would have no effect.
    if (GetTreeView()->FStreamExpandedNode) SetExpanded(expanded);
}

// ---- TkxTreeNodes

TkxTreeNodes::TkxTreeNodes(TkxCustomTreeView* AOwner) : FOwner(AOwner) {}

TkxTreeNodes::~TkxTreeNodes() {
    // Set before Clear, which then balances the update count by hand and does not call back into a
    // view that is going away.
    InDestroy = true;
    Clear();
}

// Answers null in place of creating the window, so the queries can run on a view that has none
// yet.
HWND TkxTreeNodes::GetHandle() const { return FOwner->HandleAllocated() ? FOwner->GetHandle() : nullptr; }

Integer TkxTreeNodes::GetCount() const {
    const HWND H = GetHandle();
    return H ? Integer(SendMessage(H, TVM_GETCOUNT, 0, 0)) : 0;
}

// The link from the control back to the objects: the node pointer is the item's lParam. An item
// detached by InternalMove has 0 there and gives null.
TkxTreeNode* TkxTreeNodes::GetNode(HTREEITEM ItemId) const {
    const HWND H = GetHandle();
    if (!H || !ItemId) return nullptr;
    TTVItem item;
    item.mask = TVIF_PARAM;
    item.hItem = ItemId;
    if (!SendMessage(H, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<TkxTreeNode*>(item.lParam);
}

TkxTreeNode* TkxTreeNodes::GetFirstNode() const { return GetNode(NextItem(GetHandle(), TVGN_ROOT, nullptr)); }

// Inserts an item that carries the node pointer, with callback values for text and images so the
// control asks the view for them. The cached index is dropped because later nodes shift. A refused
// insertion raises an exception, so callers get a valid item.
HTREEITEM TkxTreeNodes::AddItem(HTREEITEM Parent, HTREEITEM After, TkxTreeNode* Node) {
    Node->FInTree = true;
    TTVInsertStruct is;
    is.hParent = Parent;
    is.hInsertAfter = After;
    is.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    is.item.pszText = LPSTR_TEXTCALLBACK;
    is.item.iImage = I_IMAGECALLBACK;
    is.item.iSelectedImage = I_IMAGECALLBACK;
    is.item.lParam = reinterpret_cast<LPARAM>(Node);
    ClearCache();
    FOwner->StopChangeTimer();
    const auto item =
        reinterpret_cast<HTREEITEM>(SendMessage(FOwner->GetHandle(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&is)));
    if (!item) throw EOutOfResources(SInsertError);
    return item;
}

void TkxTreeNodes::Repaint(TkxTreeNode* Node) {
    if (FUpdateCount > 0 || !Node) return;
    while (Node && !Node->GetIsVisible()) Node = Node->GetParent();
    if (!Node) return;
    const TRect r = Node->DisplayRect(false);
    if (!r.IsEmpty()) InvalidateRect(GetHandle(), &r, TRUE);
}

// The shared end of the adding methods. Node is the new node's parent here, null for a top node,
// and After counts just in insert mode.
TkxTreeNode* TkxTreeNodes::InternalAddObject(TkxTreeNode* Node, const String& S, void* Ptr, TkxAddMode AddMode,
                                             HTREEITEM After) {
    TkxTreeNode* result = FOwner->CreateNode();
    try {
        // Data and text are in place before the item exists, so the view can answer the control's
        // questions as soon as it is inserted, and neither setter starts a sort.
        result->SetData(Ptr);
        result->SetText(S);
        const HTREEITEM parent = Node ? Node->FItemId : TVI_ROOT;
        const HTREEITEM after = AddMode == kxtaAddFirst ? TVI_FIRST : AddMode == kxtaAdd ? TVI_LAST : After;
        result->FItemId = AddItem(parent, after, result);
        if (Node) {
            Node->SetHasChildren(true);
            Repaint(Node);
        }
        if (!FOwner->MultiSelectCheckboxNeeded(result)) result->SetStateIndex(-1);
    } catch (...) {
        result->FItemId = result->FItemId; // the item, if any, goes with the node
        delete result;
        throw;
    }
    return result;
}

TkxTreeNode* TkxTreeNodes::Add(TkxTreeNode* Node, const String& S) { return AddObject(Node, S, nullptr); }
// Node is a sibling here, not the parent: the new node goes to the end of Node's level, or of the
// top level when Node is null. The child variants below pass Node on as the parent.
TkxTreeNode* TkxTreeNodes::AddObject(TkxTreeNode* Node, const String& S, void* Ptr) {
    return InternalAddObject(Node ? Node->GetParent() : nullptr, S, Ptr, kxtaAdd);
}
TkxTreeNode* TkxTreeNodes::AddFirst(TkxTreeNode* Node, const String& S) { return AddObjectFirst(Node, S, nullptr); }
TkxTreeNode* TkxTreeNodes::AddObjectFirst(TkxTreeNode* Node, const String& S, void* Ptr) {
    return InternalAddObject(Node ? Node->GetParent() : nullptr, S, Ptr, kxtaAddFirst);
}
TkxTreeNode* TkxTreeNodes::AddChild(TkxTreeNode* Node, const String& S) { return AddChildObject(Node, S, nullptr); }
TkxTreeNode* TkxTreeNodes::AddChildObject(TkxTreeNode* Node, const String& S, void* Ptr) {
    return InternalAddObject(Node, S, Ptr, kxtaAdd);
}
TkxTreeNode* TkxTreeNodes::AddChildFirst(TkxTreeNode* Node, const String& S) {
    return AddChildObjectFirst(Node, S, nullptr);
}
TkxTreeNode* TkxTreeNodes::AddChildObjectFirst(TkxTreeNode* Node, const String& S, void* Ptr) {
    return InternalAddObject(Node, S, Ptr, kxtaAddFirst);
}
TkxTreeNode* TkxTreeNodes::Insert(TkxTreeNode* Node, const String& S) { return InsertObject(Node, S, nullptr); }

// The control inserts behind an item, so going in front of Node means going behind its previous
// sibling, or to the front of the level when there is none. A null Node appends a top node.
TkxTreeNode* TkxTreeNodes::InsertObject(TkxTreeNode* Node, const String& S, void* Ptr) {
    if (!Node) return InternalAddObject(nullptr, S, Ptr, kxtaAdd);
    TkxTreeNode* prev = Node->GetPrevSibling();
    if (!prev) return InternalAddObject(Node->GetParent(), S, Ptr, kxtaAddFirst);
    return InternalAddObject(Node->GetParent(), S, Ptr, kxtaInsert, prev->FItemId);
}

void TkxTreeNodes::Delete(TkxTreeNode* Node) {
    if (!Node) return;
    if (!Node->FItemId) FOwner->Delete(Node);
    Node->Delete();
}

void TkxTreeNodes::Clear() {
    ClearCache();
    const HWND H = GetHandle();
    if (H && GetCount() > 0) {
        const Boolean skip = FOwner->FSkipChange;
        // Keeps the view from treating the loss of the selection and the deletions below as
        // changes made by the user; the earlier value is put back afterwards.
        FOwner->FSkipChange = true;
        BeginUpdate();
        try {
            SendMessage(H, TVM_SELECTITEM, TVGN_CARET, 0);
            std::vector<HTREEITEM> items;
            // Item handles are collected, not node pointers, since the nodes are freed while their
            // items are deleted.
            for (TkxTreeNode* node = GetFirstNode(); node; node = node->GetNext()) items.push_back(node->FItemId);
            // Going backwards deletes children before their parents. For A with child B, followed
            // by C, the order is C, B, A; starting with A would take B along and leave a dead
            // handle in the list.
            for (auto it = items.rbegin(); it != items.rend(); ++it)
                SendMessage(H, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(*it));
        } catch (...) {
            FOwner->FSkipChange = skip;
            if (!InDestroy) EndUpdate();
            throw;
        }
        FOwner->FSkipChange = skip;
        if (!InDestroy) EndUpdate();
        else --FUpdateCount;
    }
}

void TkxTreeNodes::BeginUpdate() {
    // Calls nest: the first one stops the control's drawing, and the matching last EndUpdate turns
    // it on again.
    if (FUpdateCount++ == 0)
        if (const HWND H = GetHandle()) SendMessage(H, WM_SETREDRAW, FALSE, 0);
}

void TkxTreeNodes::EndUpdate() {
    // A call without a matching BeginUpdate is ignored, so the count does not drop below zero.
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0)
        if (const HWND H = GetHandle()) {
            SendMessage(H, WM_SETREDRAW, TRUE, 0);
            // Turning drawing on does not repaint what changed meanwhile, so the view is
            // invalidated.
            FOwner->Invalidate();
        }
}

TkxTreeNode* TkxTreeNodes::GetNodeFromIndex(Integer Index) {
    if (Index < 0) throw ETreeViewError(SInvalidIndex);
    TkxTreeNode* node = nullptr;
    // The last node found is remembered, which makes a loop over consecutive indexes cheap. With 7
    // cached, asking for 8 is one step forward and 6 one step back, while 10 walks from the first
    // node. Code that changes the tree must call ClearCache, or the cached pair points to the
    // wrong node.
    if (!FNodeCache.CacheNode || std::abs(FNodeCache.CacheIndex - Index) > 1) {
        node = GetFirstNode();
        for (Integer i = Index; node && i > 0; --i) node = node->GetNext();
    } else if (FNodeCache.CacheIndex == Index) {
        node = FNodeCache.CacheNode;
    } else if (FNodeCache.CacheIndex > Index) {
        node = FNodeCache.CacheNode->GetPrev();
    } else {
        node = FNodeCache.CacheNode->GetNext();
    }
    // The cache is written after this test, so a failed lookup leaves the earlier entry in place.
    if (!node) throw ETreeViewError(SInvalidIndex);
    FNodeCache.CacheNode = node;
    FNodeCache.CacheIndex = Index;
    return node;
}

// Compares whole strings without regard to case and returns the first match in tree order, or
// null. With VisibleOnly the walk skips nodes under collapsed parents.
TkxTreeNode* TkxTreeNodes::FindNodeInfo(const String& SearchText, Boolean VisibleOnly,
                                        TkxStoreData StoreDataUsing) const {
    const String wanted = UpperCase(SearchText);
    for (TkxTreeNode* node = GetFirstNode(); node; node = VisibleOnly ? node->GetNextVisible() : node->GetNext()) {
        const String& s = StoreDataUsing == sdStoreText    ? node->FText
                          : StoreDataUsing == sdStoreData1 ? node->FStringData
                                                           : node->FStringData2;
        if (UpperCase(s) == wanted) return node;
    }
    return nullptr;
}

TkxTreeNode* TkxTreeNodes::FindNode(const String& SearchText, Boolean VisibleOnly) const {
    return FindNodeInfo(SearchText, VisibleOnly, sdStoreText);
}

void TkxTreeNodes::WriteData(TStream* Stream) {
    FOwner->FStreamVersion = 1;
    TkxNodeInfo info;
    Integer count = 0;
    // Counts the top nodes alone; each of them writes its own descendants, and one record buffer
    // serves the whole tree.
    for (TkxTreeNode* node = GetFirstNode(); node; node = node->GetNextSibling()) ++count;
    Stream->WriteBufferData(count);
    for (TkxTreeNode* node = GetFirstNode(); node; node = node->GetNextSibling()) node->WriteData(Stream, &info);
}

// Replaces the present nodes. The nodes are cleared before the count is checked, so a damaged
// stream leaves the tree empty or partly filled.
void TkxTreeNodes::ReadData(TStream* Stream) {
    TkxNodeInfo info;
    Clear();
    Integer count = 0;
    Stream->ReadBufferData(count);
    if (count < 0 || Int64(count) * (4 + FixedSize) > Remaining(Stream)) ReadError();
    // Starts the nesting check from zero for each stream.
    FReadDepth = 0;
    for (Integer i = 0; i < count; ++i) Add(nullptr, String())->ReadData(Stream, &info);
    FOwner->FStreamVersion = 1;
}

void TkxTreeNodes::ReadStreamBytes(TStream* Stream) { ReadData(Stream); }

void TkxTreeNodes::DefineProperties(TFiler* Filer) {
    TPersistent::DefineProperties(Filer);
    Filer->DefineProperty(
        u"StreamVersion", [this](TReader* Reader) { FOwner->FStreamVersion = Integer(Reader->ReadInteger()); },
        [this](TWriter* Writer) {
            FOwner->FStreamVersion = 1;
            Writer->WriteInteger(1);
        },
        true);
    // The nodes are stored as one binary block in the format of WriteData, so a change to the
    // record layout also affects stored forms.
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* Stream) { ReadStreamBytes(Stream); }, [this](TStream* Stream) { WriteData(Stream); },
        true);
}

void TkxTreeNodes::Assign(TPersistent* Source) {
    auto* nodes = dynamic_cast<TkxTreeNodes*>(Source);
    if (!nodes) {
        TPersistent::Assign(Source);
        return;
    }
    ClearCache();
    FOwner->FStreamVersion = 1;
    Clear();
    // The copy goes through the node stream, so it carries what a record holds: the Data pointers
    // are not taken over, unlike when a single node is assigned.
    TMemoryStream stream;
    nodes->WriteData(&stream);
    stream.SetPosition(0);
    ReadData(&stream);
    if (TkxTreeNode* first = GetFirstNode()) {
        first->SetSelected(true);
        FOwner->Invalidate();
    }
}

} // namespace velmora
