// The pack's tree view: nodes with check boxes and radio groups, a
// multi-selection list, link nodes, hints for texts too wide to show, a
// delayed change event, and the node stream that keeps a tree in form files,
// streams and files.
//
// The hierarchy lives in the "SysTreeView32" window: a node owns one item
// of it (ItemId) and the item carries the node in its lParam. Nodes exist
// only while the view has a window; re-creating the window keeps every node
// whole through an in-memory copy. The node stream is a fixed little-endian
// format; reading one never trusts a size or a count before checking it
// against what the stream still holds, and never restores a pointer.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/wincontrol.h"
#include "platform/controls/controlcanvas.h"
#include "platform/controls/controlpublish.h"
#include "platform/controls/edit.h"
#include "platform/controls/hintwindow.h"
#include "platform/windows/timercomponent.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/variant.h"
#include "platform/windowclasses/commctrl.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace velmora {

VELMORA_ENUM(TkxTreeViewCheckboxType, kxtvctNone, kxtvctCheckbox, kxtvctRadioGroup);
VELMORA_ENUM(TkxNodeState, kxnsCut, kxnsDropHilited, kxnsFocused, kxnsSelected, kxnsExpanded);
// Unlike TkxAddMode, these modes carry the child relation as well, so one destination node and a
// mode fix the new place completely: kxnaAdd and kxnaAddChild with the same node name two
// different levels.
VELMORA_ENUM(TkxNodeAttachMode, kxnaAdd, kxnaAddFirst, kxnaAddChild, kxnaAddChildFirst, kxnaInsert, kxnaInsertAfter);
VELMORA_ENUM(TkxAddMode, kxtaAddFirst, kxtaAdd, kxtaInsert);
// Selects which of a node's texts FindNodeInfo searches; FindNode takes no such choice.
VELMORA_ENUM(TkxStoreData, sdStoreText, sdStoreData1, sdStoreData2);
VELMORA_ENUM(TkxItemChangeAction, icaAdd, icaDelete, icaText, icaImageIndex);

// These are members of a set, so they combine freely and SetOptions always receives the complete
// new set. To switch one option, take GetOptions, change that member and hand the whole set back.
VELMORA_ENUM(TkxTreeViewOption, kxtvoExpandOnDblClk, kxtvoExpandButtons3D, kxtvoFlatCheckBoxes, kxtvoHideSelection, kxtvoRowSelect, kxtvoShowButtons, kxtvoShowLines, kxtvoShowRoot, kxtvoHotTrack, kxtvoAutoURL, kxtvoToolTips, kxtvoEditText, kxtvo3StateCheckbox);
using TkxTreeViewOptions = TSet<TkxTreeViewOption>;
VELMORA_ENUM(TkxSortType, kxtstNone, kxtstData, kxtstText, kxtstBoth);
// A hit test answers with a set because several can hold at once: a point below and to the right
// of the client area is both kxhtBelow and kxhtToRight. Test for membership, not for equality with
// one value.
VELMORA_ENUM(TkxHitTest, kxhtAbove, kxhtBelow, kxhtNowhere, kxhtOnItem, kxhtOnButton, kxhtOnIcon, kxhtOnIndent, kxhtOnLabel, kxhtOnRight, kxhtOnStateIcon, kxhtToLeft, kxhtToRight);
using TkxHitTests = TSet<TkxHitTest>;
VELMORA_ENUM(TkxItemState, kxisSelected, kxisGrayed, kxisDisabled, kxisChecked, kxisFocused, kxisDefault, kxisHot, kxisMarked, kxisIndeterminate);
using TkxItemStates = TSet<TkxItemState>;

VELMORA_EXCEPTION(EkxTreeViewError, Exception);
// The attribute promises the compiler that control does not come back, so callers need no return
// after it. Every path through the function has to throw; returning would be undefined behaviour.
[[noreturn]] void kxTreeViewError(const String& Msg);

class TkxTreeNodes;
class TkxCustomTreeView;

// The node record of the stream; its packed layout is the format. Data is
// as wide as a pointer of the build (294 bytes with 4, 298 with 8), so the
// streams of 32- and 64-bit builds differ.
inline constexpr Integer kxNodeInfoSize = 290 + Integer(sizeof(void*));
// A plain byte array has no padding and an alignment of one, so the record's size in memory equals
// its size in the stream. Multi-byte fields have to be copied in and out by offset, because an
// offset need not be aligned for its type.
struct TkxNodeInfo {
    Byte Bytes[kxNodeInfoSize] = {};
};

// The node keeps its own texts, flags and image indexes, but has no parent, sibling or child
// pointers. Anything about its place in the tree goes through FItemId to the window, so those
// methods depend on a live item.
class TkxTreeNode : public TPersistent {
    VELMORA_CLASS(TkxTreeNode, TPersistent)
public:
    explicit TkxTreeNode(TkxTreeNodes* AOwner);
    ~TkxTreeNode() override;

    // navigation, answered by the control
    TkxTreeNode* GetFirstChild() const;
    TkxTreeNode* GetLastChild() const;
    TkxTreeNode* GetNextSibling() const;
    TkxTreeNode* GetPrevSibling() const;
    TkxTreeNode* GetNext() const;
    TkxTreeNode* GetPrev() const;
    TkxTreeNode* GetNextVisible() const;
    TkxTreeNode* GetPrevVisible() const;
    TkxTreeNode* GetNextChild(TkxTreeNode* Value) const;
    TkxTreeNode* GetPrevChild(TkxTreeNode* Value) const;
    TkxTreeNode* GetItem(Integer Index) const;
    void SetItem(Integer Index, TkxTreeNode* Value);
    // Pairs with GetItem, which goes from an index to a child. No index is stored in the node, so
    // adding, moving or sorting siblings can change the answer; do not hold on to it across such a
    // change.
    Integer IndexOf(TkxTreeNode* Value) const;
    // Worth asking before a move: a node cannot be placed beneath one of its own descendants, as
    // its subtree would then hang from itself.
    Boolean HasAsParent(TkxTreeNode* Value) const;
    TkxTreeNode* GetParent() const;
    Integer GetLevel() const;
    Integer GetIndex() const;
    // Counts over the whole tree, where GetIndex counts among siblings. For a root with two
    // children followed by a second root, the second root has index 1 among siblings but absolute
    // index 3. GetNodeFromIndex goes the other way.
    Integer GetAbsoluteIndex() const;
    Integer GetCount() const;

    void Expand(Boolean Recurse);
    void Collapse(Boolean Recurse);
    void MakeVisible();
    Boolean EditText();
    void EndEdit(Boolean Cancel);
    TRect DisplayRect(Boolean TextOnly) const;
    Boolean AlphaSort();
    // SortProc follows the contract of TVM_SORTCHILDRENCB: its first two arguments are the lParam
    // values of two items, which here are TkxTreeNode pointers, and the third is Data. A negative
    // result puts the first node ahead of the second.
    Boolean CustomSort(PFNTVCOMPARE SortProc, LPARAM Data);
    void Delete();
    void DeleteChildren();
    void Assign(TPersistent* Source) override;
    // The tree-view control has no message that moves an item, so a move has to insert new items
    // and delete the old ones. The node object lives on while its FItemId changes; an HTREEITEM
    // saved before the move is stale afterwards.
    virtual void MoveTo(TkxTreeNode* Destination, TkxNodeAttachMode Mode);
    virtual void Invalidate();
    // Virtual so that a descendant can report a record of another size. The base answer is the
    // packed size for this build, 294 or 298 bytes.
    virtual Integer GetSizeOfNodeInfo() const { return kxNodeInfoSize; }
    virtual void ReadData(TStream* Stream, TkxNodeInfo* Info);
    virtual void WriteData(TStream* Stream, TkxNodeInfo* Info);
    virtual String GetSortText() const;
    // Gives an unsigned value, whereas GetStateIndexValue and GetStateIndexProp return the raw
    // FStateIndex, which is signed and starts at -1.
    UINT GetStateIndex() const;
    Boolean IsRadioGroup() const { return FCheckboxType == kxtvctRadioGroup; }

    // properties
    Boolean GetCut() const { return GetState(kxnsCut); }
    void SetCut(Boolean Value) { SetState(kxnsCut, Value); }
    Boolean GetFocused() const { return GetState(kxnsFocused); }
    void SetFocused(Boolean Value) { SetState(kxnsFocused, Value); }
    Boolean GetDropTarget() const;
    void SetDropTarget(Boolean Value);
    Boolean GetSelected() const;
    void SetSelected(Boolean Value);
    // The expanded state has no field in the node: it is asked for through GetState each time, so
    // it cannot drift from what the window shows. Cut and focused work the same way.
    Boolean GetExpanded() const { return GetState(kxnsExpanded); }
    void SetExpanded(Boolean Value);
    Boolean GetHasChildren() const;
    void SetHasChildren(Boolean Value);
    // An untyped pointer for the program's own use. The node cannot know what it points to, so
    // whoever sets it has to know its type and end its life, for instance when OnDeletion reports
    // the node.
    void* GetData() const { return FData; }
    void SetData(void* Value);
    Boolean GetDeleting() const { return FDeleting; }
    HWND GetHandle() const;
    Integer GetImageIndex() const { return FImageIndex; }
    void SetImageIndex(Integer Value);
    Integer GetSelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(Integer Value);
    Integer GetOverlayIndex() const { return FOverlayIndex; }
    void SetOverlayIndex(Integer Value);
    Integer GetStateIndexValue() const { return FStateIndex; }
    Integer GetStateIndexProp() const { return FStateIndex; }
    void SetStateIndex(Integer Value);
    const String& GetText() const { return FText; }
    void SetText(const String& Value);
    const String& GetStringData() const { return FStringData; }
    // Only stores the text. Nothing is repainted and no event is raised, in contrast to what a
    // caller may expect from a change to the visible text.
    void SetStringData(const String& Value) { FStringData = Value; }
    const String& GetStringData2() const { return FStringData2; }
    void SetStringData2(const String& Value) { FStringData2 = Value; }
    Boolean GetChecked() const { return FChecked; }
    void SetChecked(Boolean Value);
    Boolean GetGrayed() const { return FGrayed; }
    void SetGrayed(Boolean Value);
    TkxTreeViewCheckboxType GetCheckboxType() const { return FCheckboxType; }
    void SetCheckboxType(TkxTreeViewCheckboxType Value);
    // The flag has a counterpart in the view's FMultiSelectList. Change it through
    // SetMultiSelected or the view's MultiSelectNode, since writing the field alone leaves the
    // list as it was.
    Boolean GetMultiSelected() const { return FMultiSelected; }
    void SetMultiSelected(Boolean Value);
    Boolean GetIsVisible() const;
    HTREEITEM GetItemId() const { return FItemId; }
    // The collection that made the node (its Owner).
    TkxTreeNodes* GetNodesOwner() const { return FOwner; }
    TkxCustomTreeView* GetTreeView() const;

    Integer ReadDataSize = 0;
    Variant Patch;

protected:
    Boolean GetState(TkxNodeState S) const;
    void SetState(TkxNodeState S, Boolean Value);

private:
    friend class TkxTreeNodes;
    friend class TkxCustomTreeView;
    friend class TkxTVMultiSelectAttributes;
    void ExpandItem(Boolean Expand, Boolean Recurse);
    void DoExpandOne(Boolean Expand);
    // After is an item handle, not a node, so the control's special positions TVI_FIRST and
    // TVI_LAST can be passed where there is no sibling to follow. While the old item is being
    // deleted, its notification must not be taken for the end of the node itself.
    void InternalMove(TkxTreeNode* ParentNode, HTREEITEM After);
    void SortLevel();

    Boolean FMultiSelected = false;
    TkxTreeViewCheckboxType FCheckboxType = kxtvctNone;
    Boolean FChecked = false;
    // Has no initial value here, so the constructor must set it. It is a plain back pointer: the
    // node does not own its collection.
    TkxTreeNodes* FOwner;
    String FText;
    String FStringData;
    String FStringData2;
    void* FData = nullptr;
    // Nil until the node has an item. A handle belongs to one window and dies with it, so it must
    // not be carried over when the window is re-created.
    HTREEITEM FItemId = nullptr;
    // Zero is a real index, the first picture of the list, so a fresh node already refers to an
    // image. The overlay and state indexes start at -1, which is no position in a list.
    Integer FImageIndex = 0;
    Integer FSelectedIndex = 0;
    Integer FOverlayIndex = -1;
    Integer FStateIndex = -1;
    Boolean FDeleting = false;
    Boolean FInTree = false;
    Boolean FGrayed = false;
};
// A class reference of a node class: its class info and its virtual
// constructor, which makes a node of exactly that class for a collection.
// The view keeps one and makes every node it adds, inserts or reads with it,
// so a descendant's nodes are of the descendant's own node class.
class TkxTreeNodeClass {
public:
    using TCreate = TkxTreeNode* (*)(TkxTreeNodes* AOwner);
    // Makes the nil class reference: both pointers are null, it tests false, ClassName gives an
    // empty string, and Create raises.
    TkxTreeNodeClass() = default;
    template <class T>
    static TkxTreeNodeClass Of() {
        // Checks at compile time what the lambda below needs: an abstract class, a class outside
        // the node hierarchy, or one without a constructor taking the collection is refused with
        // this message instead of an error deep inside the template.
        static_assert(std::is_base_of_v<TkxTreeNode, T> && !std::is_abstract_v<T> &&
                          std::is_constructible_v<T, TkxTreeNodes*>,
                      "a node class derives from TkxTreeNode and is made with its collection");
        // The lambda captures nothing, so it converts to the plain function pointer TCreate. T is
        // fixed when the template is instantiated, which is why the reference stays two pointers
        // wide and can be copied freely.
        return TkxTreeNodeClass(T::StaticClass(), [](TkxTreeNodes* AOwner) -> TkxTreeNode* { return new T(AOwner); });
    }
    TClass ClassInfo() const { return FClass; }
    // The test keeps a nil reference from being dereferenced, so the name can be asked for without
    // checking first.
    String ClassName() const { return FClass ? FClass->ClassName() : String(); }
    // The virtual constructor. EInvalidOperation for a nil class reference.
    TkxTreeNode* Create(TkxTreeNodes* AOwner) const;
    explicit operator bool() const { return FCreate != nullptr; }
    // Comparing the class is enough, as Of derives the create function from that same class. Two
    // nil references compare equal.
    friend bool operator==(const TkxTreeNodeClass& A, const TkxTreeNodeClass& B) { return A.FClass == B.FClass; }

private:
    // Private, so outside code has to go through Of and cannot pair a class with a function that
    // makes nodes of another.
    TkxTreeNodeClass(TClass Class, TCreate Create) : FClass(Class), FCreate(Create) {}
    TClass FClass = nullptr;
    TCreate FCreate = nullptr;
};

// Remembers one node together with its absolute index. CacheIndex means something only while
// CacheNode is set; a nil CacheNode marks the pair as empty whatever the index says.
struct TkxNodeCache {
    TkxTreeNode* CacheNode = nullptr;
    Integer CacheIndex = 0;
};

class TkxTreeNodes : public TPersistent {
    VELMORA_CLASS(TkxTreeNodes, TPersistent)
public:
    explicit TkxTreeNodes(TkxCustomTreeView* AOwner);
    ~TkxTreeNodes() override;

    TkxTreeNode* Add(TkxTreeNode* Node, const String& S);
    TkxTreeNode* AddObject(TkxTreeNode* Node, const String& S, void* Ptr);
    TkxTreeNode* AddFirst(TkxTreeNode* Node, const String& S);
    TkxTreeNode* AddObjectFirst(TkxTreeNode* Node, const String& S, void* Ptr);
    TkxTreeNode* AddChild(TkxTreeNode* Node, const String& S);
    TkxTreeNode* AddChildObject(TkxTreeNode* Node, const String& S, void* Ptr);
    TkxTreeNode* AddChildFirst(TkxTreeNode* Node, const String& S);
    TkxTreeNode* AddChildObjectFirst(TkxTreeNode* Node, const String& S, void* Ptr);
    TkxTreeNode* Insert(TkxTreeNode* Node, const String& S);
    TkxTreeNode* InsertObject(TkxTreeNode* Node, const String& S, void* Ptr);
    void Delete(TkxTreeNode* Node);
    void Clear();
    // Calls nest through FUpdateCount, so each needs its own EndUpdate, also when an exception
    // leaves the block. After two BeginUpdate calls and one EndUpdate, one update is still open.
    void BeginUpdate();
    void EndUpdate();
    void Assign(TPersistent* Source) override;
    TkxTreeNode* GetFirstNode() const;
    // Goes from item to node by way of the item's lParam, the reverse of a node's GetItemId.
    TkxTreeNode* GetNode(HTREEITEM ItemId) const;
    // Not const, unlike the other lookups, because it may refresh FNodeCache on the way.
    TkxTreeNode* GetNodeFromIndex(Integer Index);
    TkxTreeNode* GetItem(Integer Index) { return GetNodeFromIndex(Index); }
    TkxTreeNode* FindNode(const String& SearchText, Boolean VisibleOnly) const;
    TkxTreeNode* FindNodeInfo(const String& SearchText, Boolean VisibleOnly, TkxStoreData StoreDataUsing) const;
    void ReadData(TStream* Stream);
    void WriteData(TStream* Stream);
    // Needed whenever positions can shift. If the node at index 5 is cached and another is
    // inserted ahead of it, it now stands at 6 and the cached pair would answer wrongly; the same
    // holds after a delete, move or sort. Leaving CacheIndex alone is fine, since a nil node
    // already voids it.
    void ClearCache() { FNodeCache.CacheNode = nullptr; }
    Integer GetCount() const;
    HWND GetHandle() const;
    // The view that owns the collection (its Owner).
    TkxCustomTreeView* GetView() const { return FOwner; }
    Integer GetUpdateCount() const { return FUpdateCount; }

    Boolean InDestroy = false;

protected:
    // The hook by which the nodes get into a form file: they are not published properties, so the
    // collection has to offer them to the filer itself.
    void DefineProperties(TFiler* Filer) override;

private:
    friend class TkxTreeNode;
    friend class TkxCustomTreeView;
    // After has a nil default so that calls whose AddMode alone settles the position can leave it
    // out.
    TkxTreeNode* InternalAddObject(TkxTreeNode* Node, const String& S, void* Ptr, TkxAddMode AddMode,
                                   HTREEITEM After = nullptr);
    HTREEITEM AddItem(HTREEITEM Parent, HTREEITEM After, TkxTreeNode* Node);
    void Repaint(TkxTreeNode* Node);
    void ReadStreamBytes(TStream* Stream);

    TkxCustomTreeView* FOwner;
    Integer FUpdateCount = 0;
    TkxNodeCache FNodeCache;
    // Nesting depth and remaining-byte bound of the read in progress.
    Integer FReadDepth = 0;
};

using TkxTVChangedEvent = std::function<void(TObject* Sender, TkxTreeNode* Node)>;
using TkxTVChangingEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, Boolean& AllowChange)>;
using TkxTVEditingEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, Boolean& AllowEdit)>;
using TkxTVEditedEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, String& S)>;
using TkxTVExpandingEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, Boolean& AllowExpansion)>;
using TkxTVCollapsingEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, Boolean& AllowCollapse)>;
using TkxTVExpandedEvent = std::function<void(TObject* Sender, TkxTreeNode* Node)>;
using TkxTVCompareEvent =
    std::function<void(TObject* Sender, TkxTreeNode* Node1, TkxTreeNode* Node2, Integer Data, Integer& Compare)>;
using TkxTreeMouseEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, TMouseButton Button,
                                             TShiftState Shift, Integer X, Integer Y)>;
using TkxTreeMouseMoveEvent =
    std::function<void(TObject* Sender, TkxTreeNode* Node, TShiftState Shift, Integer X, Integer Y)>;
using TkxToggleCheckboxEvent = std::function<void(TObject* Sender, TkxTreeNode* Node)>;
using TkxCalcNodeAttributesEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, TkxItemStates State)>;
using TkxTVDrawTextEvent = std::function<void(TObject* Sender, TkxTreeNode* Node, TRect ARect,
                                              TkxItemStates AItemState, Boolean& DefaultDrawing)>;
using TkxItemChangeEvent =
    std::function<void(TObject* Sender, TkxTreeNode* Node, TkxItemChangeAction Action, const Variant& NewValue)>;

class TkxTVMultiSelectAttributes : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxTVMultiSelectAttributes, TPersistent)
public:
    explicit TkxTVMultiSelectAttributes(TkxCustomTreeView* Owner);
    void Assign(TPersistent* Source) override;
    Boolean GetAutoUnselect() const { return FAutoUnselect; }
    void SetAutoUnselect(Boolean Value) { FAutoUnselect = Value; }
    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    Integer GetMultiSelectLevel() const { return FMultiSelectLevel; }
    void SetMultiSelectLevel(Integer Value);
    Boolean GetMultiSelectCheckbox() const { return FMultiSelectCheckbox; }
    void SetMultiSelectCheckbox(Boolean Value);
    // The view holds this object in a unique_ptr, so the back pointer is not an owner and must not
    // be deleted here. It has no initial value, so the constructor has to set it.
    TkxCustomTreeView* TreeView;

private:
    Boolean FAutoUnselect = true;
    Boolean FEnabled = false;
    Integer FMultiSelectLevel = 0;
    Boolean FMultiSelectCheckbox = true;
};

// The hint that shows a node's whole text.
class TkxTreeHintWindow : public THintWindow {
    VELMORA_CLASS(TkxTreeHintWindow, THintWindow)
public:
    using THintWindow::THintWindow;
    // Not owned. The hint has to be freed, or pointed at another node, before this node goes,
    // because painting may come at any time while the window is up.
    TkxTreeNode* Node = nullptr;

protected:
    void Paint() override;
};

class TkxCustomTreeView : public TWinControl {
    VELMORA_CLASS_PUBLISHED(TkxCustomTreeView, TWinControl)
    VELMORA_MESSAGE_MAP(TkxCustomTreeView)
public:
    explicit TkxCustomTreeView(TComponent* AOwner);
    ~TkxCustomTreeView() override;

    void AlphaSort();
    void CustomSort(PFNTVCOMPARE SortProc, LPARAM Data);
    void FullExpand();
    void FullCollapse();
    TkxHitTests GetHitTestInfoAt(Integer X, Integer Y);
    TkxTreeNode* GetNodeAt(Integer X, Integer Y);
    Boolean IsEditing();
    void LoadFromFile(const String& FileName);
    void LoadFromStream(TStream* Stream);
    void SaveToFile(const String& FileName);
    void SaveToStream(TStream* Stream);
    void ResetStateImages();
    TkxTreeNode* GetFirstSibling(TkxTreeNode* Node);
    void InvalidateNode(TkxTreeNode* Node);
    void InvalidateNoErase();
    Boolean MultiSelectCheckboxNeeded(TkxTreeNode* Node);
    Boolean CheckboxNeeded(TkxTreeNode* Node);
    Boolean UseStateImages(TkxTreeNode* Node);
    // Passing nil means there is no node to keep, so the whole multi-selection is dropped.
    void UnselectAll() { UnselectAllNodes(nullptr); }
    void UnselectAllNodes(TkxTreeNode* Keep);
    Boolean IsValidMultiSelectLevel(Integer Level) const;

    // A node of the node class, made through its virtual constructor.
    virtual TkxTreeNode* CreateNode();
    // Manual drag mode also turns the control's own drag detection off.
    void SetDragMode(TDragMode Value) override;
    // The picture of the node being dragged, when the control made one.
    TDragImageList* GetDragImages() override;
    // Despite the name it returns nothing. OnGetImageIndex has no out parameter either, so a
    // handler gives its answer by setting the index on the node it receives.
    virtual void GetImageIndex(TkxTreeNode* Node);
    virtual void GetSelectedIndex(TkxTreeNode* Node);
    virtual void MultiSelectNode(TkxTreeNode* Node, Boolean Select, Boolean Invalidate);
    virtual Boolean IsVisible(TkxTreeNode* Node, Boolean Flag);
    // The rectangle and the state arrive as copies, so changing them has no effect on the caller.
    // DefaultDrawing is the one value that travels back.
    virtual void DoDrawText(TkxCustomTreeView* TreeView, TkxTreeNode* Node, TRect ARect, TkxItemStates State,
                            Boolean& DefaultDrawing);
    // The answer comes back through Result with the meaning a sort callback needs: negative places
    // Node1 first, zero treats the two as equal, positive places Node2 first.
    virtual void Compare(TkxTreeNode* Node1, TkxTreeNode* Node2, Integer Data, Integer& Result);
    virtual void CalcNodeAttributes(TkxTreeNode* Node, TkxItemStates State);
    virtual String GetDisplayText(TkxTreeNode* Node);
    virtual Boolean ProcessKeyPress(Word Key, TShiftState Shift) { (void)Key, (void)Shift; return false; }
    virtual Boolean IsRowSelect() { return FOptions.Contains(kxtvoRowSelect); }
    virtual void DoToggleCheckbox(TkxTreeNode* Node);
    virtual void FreeHintWindow();
    virtual void CreateHintWindow(TkxTreeNode* Node);

    virtual Boolean CanEdit(TkxTreeNode* Node);
    // True allows the change. The window's notifications run the other way: a nonzero answer to
    // TVN_SELCHANGING or TVN_ITEMEXPANDING forbids the action, so the result must be inverted
    // before it goes back to the control.
    virtual Boolean CanChange(TkxTreeNode* Node);
    virtual Boolean CanCollapse(TkxTreeNode* Node);
    virtual Boolean CanExpand(TkxTreeNode* Node);
    virtual void Change(TkxTreeNode* Node);
    virtual void Collapse(TkxTreeNode* Node);
    virtual void Delete(TkxTreeNode* Node);
    // The item comes from the end of a label edit. The control passes a null pszText when the user
    // cancelled, so that has to be tested before the text is read.
    virtual void Edit(const TTVItem& Item);
    virtual void Expand(TkxTreeNode* Node);

    // properties
    TkxTreeNodes* GetItems() const { return FTreeNodes.get(); }
    void SetItems(TkxTreeNodes* Value);
    TkxTreeViewOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxTreeViewOptions Value);
    Boolean GetAutoExpand() const { return FAutoExpand; }
    void SetAutoExpand(Boolean Value);
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    Integer GetChangeDelay() const { return FChangeDelay; }
    // Stores the value and leaves FChangeTimer alone, so a wait that is already running is not
    // restarted here.
    void SetChangeDelay(Integer Value) { FChangeDelay = Value; }
    TColor GetLineColor() const { return FLineColor; }
    void SetLineColor(TColor Value);
    TColor GetInactiveFocusColor() const { return FInactiveFocusColor; }
    void SetInactiveFocusColor(TColor Value);
    Boolean GetDisableThemes() const { return FDisableThemes; }
    void SetDisableThemes(Boolean Value);
    TCustomImageList* GetImages() const { return FImages; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* GetStateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* Value);
    Integer GetIndent();
    void SetIndent(Integer Value);
    TkxTVMultiSelectAttributes* GetMultiSelectAttributes() const { return FMultiSelectAttributes.get(); }
    // Copies the settings into the view's own object. The caller keeps Value and may free it
    // afterwards.
    void SetMultiSelectAttributes(TkxTVMultiSelectAttributes* Value) { FMultiSelectAttributes->Assign(Value); }
    Boolean GetUsePaintBuffering() const { return FUsePaintBuffering; }
    void SetUsePaintBuffering(Boolean Value) { FUsePaintBuffering = Value; }
    Boolean GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(Boolean Value);
    Boolean GetRightClickSelects() const { return FRightClickSelects; }
    void SetRightClickSelects(Boolean Value) { FRightClickSelects = Value; }
    TkxSortType GetSortType() const { return FSortType; }
    void SetSortType(TkxSortType Value);
    Boolean GetStreamExpandedNode() const { return FStreamExpandedNode; }
    void SetStreamExpandedNode(Boolean Value) { FStreamExpandedNode = Value; }
    Integer GetStreamVersion() const { return FStreamVersion; }
    TControlCanvas* GetCanvas() const { return FCanvas.get(); }
    TControlCanvas* GetPaintCanvas() const { return FCanvas.get(); }
    TkxTreeNode* GetSelected();
    void SetSelected(TkxTreeNode* Value);
    TkxTreeNode* GetTopItem();
    void SetTopItem(TkxTreeNode* Value);
    TkxTreeNode* GetDropTarget();
    void SetDropTarget(TkxTreeNode* Value);
    TkxTreeNode* GetRightClickNode() const { return FRightClickNode; }
    // The list shrinks as nodes are unselected, so a loop that unselects should run from the count
    // minus one down to 0. With three nodes, removing index 0 moves the old index 1 to 0, and an
    // upward loop would step over it.
    TkxTreeNode* GetMultiSelectList(Integer Index) const;
    Integer GetMultiSelectListCount() const { return Integer(FMultiSelectList.size()); }

    // The events are std::function members and may be empty. Calling an empty one throws
    // std::bad_function_call, so each has to be tested before it is raised.
    TkxTVChangedEvent OnChange;
    TkxTVChangingEvent OnChanging;
    TkxTVCollapsingEvent OnCollapsing;
    TkxTVExpandedEvent OnCollapsed;
    TkxTVCompareEvent OnCompare;
    TkxTreeMouseEvent OnDblClick;
    TkxTVExpandedEvent OnDeletion;
    TkxTVEditedEvent OnEdited;
    TkxTVEditingEvent OnEditing;
    TkxTVExpandingEvent OnExpanding;
    TkxTVExpandedEvent OnExpanded;
    TkxTVExpandedEvent OnGetImageIndex;
    TkxTVExpandedEvent OnGetSelectedIndex;
    TkxTreeMouseEvent OnMouseDown;
    TkxTreeMouseMoveEvent OnMouseMove;
    TkxTreeMouseEvent OnMouseUp;
    TkxToggleCheckboxEvent OnToggleCheckbox;
    TkxCalcNodeAttributesEvent OnCalcNodeAttributes;
    TkxTVDrawTextEvent OnDrawText;
    TkxItemChangeEvent OnItemChange;

    // public state the painting and descendants use
    TkxTreeNode* LastSelectedNode = nullptr;
    // This and the other node pointers of the view are plain pointers that keep nothing alive.
    // When a node is freed, each one that refers to it has to be cleared; a new field of this kind
    // needs the same treatment.
    TkxTreeNode* MouseNode = nullptr;
    TkxTreeNode* LastMouseMoveNode = nullptr;
    TkxHitTests LastMouseHitTest;
    TkxTreeNode* ClickedNode = nullptr;
    Boolean Down = false;
    TkxTreeNode* EditNode = nullptr;
    TkxTreeNode* BeforeMouseDownNode = nullptr;
    Boolean InLoading = false;
    Integer DisplayedItems = 0;
    // Declared as the base class, so the Node member of TkxTreeHintWindow can be reached only
    // after a cast. It is also a raw pointer, unlike HintTimer beside it; FreeHintWindow is the
    // call that ends it.
    THintWindow* HintWindow = nullptr;
    std::unique_ptr<TTimer> HintTimer;
    Integer HintTimerCount = 0;
    TkxTreeNode* LastHintNode = nullptr;
    Variant Patch;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // Parents, order and expansion can be read only while the window exists, so the copy into
    // FSaved has to be complete before the inherited method destroys it. CreateWnd works in the
    // opposite order: first the window, then the nodes.
    void DestroyWnd() override;
    void WndProc(TMessage& Message) override;
    void Loaded() override;
    // FImages and FStateImages belong to others. This is where the view learns that such a
    // component is being removed and has to let go of its pointer.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void KeyDown(Word& Key, TShiftState Shift) override;
    void KeyPress(Char& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
    void DoStartDrag(TDragObject*& DragObject) override;
    void DoEndDrag(TObject* Target, Integer X, Integer Y) override;

    virtual void BeginPainting();
    virtual void EndPainting() {}
    virtual void BeginItemPainting(TkxTreeNode* Node, TRect ARect, TkxItemStates State) {
        (void)Node, (void)ARect, (void)State;
    }
    virtual void EndItemPainting(TkxTreeNode* Node, TRect ARect, TkxItemStates State);
    virtual void PaintItem(TkxTreeNode* Node) { (void)Node; }
    virtual void MouseLoop(Integer X, Integer Y);
    // The control's row height and its auto-scroll time, as the control has them.
    Integer GetItemHeight();
    void SetItemHeight(Integer Value);
    Integer GetScrollTime();
    void SetScrollTime(Integer Value);

    // painting helpers
    void LoadCanvasDefaults(TkxTreeNode* Node, TkxItemStates State);
    TRect LevelRect(TkxTreeNode* Node);
    TRect ItemRect(TkxTreeNode* Node, Boolean TextOnly);
    TPoint GetCenterPoint(const TRect& R) const;
    Integer StartX(TkxTreeNode* Node, const TRect& LR);
    void PaintLines(TkxTreeNode* Node);
    void PaintButton(TkxTreeNode* Node, TPoint P, Integer Size);
    void PaintImage(TkxTreeNode* Node, TkxItemStates State);
    void DottedLine(TPoint P1, TPoint P2);

    // The control sends its notifications to its parent window, which reflects them back here.
    // WMNotify instead receives those sent to the view by its own child windows, such as a
    // tooltip.
    void CNNotify(TMessage& Message);
    void WMNotify(TMessage& Message);
    void WMPaint(TMessage& Message);
    void WMEraseBkgnd(TMessage& Message);
    void WMLButtonDown(TMessage& Message);
    void CMColorChanged(TMessage& Message);
    void CMCtl3DChanged(TMessage& Message);
    void CMFontChanged(TMessage& Message);
    void CMExit(TMessage& Message);
    void CMDrag(TMessage& Message);

    // The class of the nodes CreateNode makes; a descendant sets its own.
    TkxTreeNodeClass FNodeClass = TkxTreeNodeClass::Of<TkxTreeNode>();

private:
    friend class TkxTreeNode;
    friend class TkxTreeNodes;
    friend class TkxTVMultiSelectAttributes;
    // The result steers the rest of the drawing cycle: the control sends the item stages only if
    // the answer to the first stage, CDDS_PREPAINT, asks for them with CDRF_NOTIFYITEMDRAW.
    LRESULT CustomDraw(TNMTVCustomDraw& CD);
    void ClickCheckbox(TkxTreeNode* Node);
    void MultiSelectClick(TkxTreeNode* Node, TShiftState Shift);
    void ClearStateImageIndexes();
    void SetStyle(DWORD Bits, Boolean On);
    void ChangeTimerFire();
    void StopChangeTimer();
    void OpenLink(TkxTreeNode* Node);
    void HintTimerTick();
    Integer PixelIndent();
    void ApplyImageLists();
    static TCustomImageList* SharedStateImages();
    // The label editor, while the view's procedure sits in front of its own.
    void SubclassEditor(HWND Edit);
    // Has to put the editor's former procedure back while the editor still exists, and before the
    // instance that stands in front of it is freed; otherwise the next message would jump to freed
    // code.
    void ReleaseEditor();
    void EditWndProc(TMessage& Message);
    void EditorMoved(const TWindowPos& Pos);

    std::unique_ptr<TControlCanvas> FCanvas;
    // Members are destroyed in reverse order of declaration, so the multi-selection list, the
    // timers and the saved copy would go before the nodes. A node freed that late must not reach
    // for them, so the view's destructor has to release the nodes while those members still exist.
    std::unique_ptr<TkxTreeNodes> FTreeNodes;
    std::unique_ptr<TkxTVMultiSelectAttributes> FMultiSelectAttributes;
    std::vector<TkxTreeNode*> FMultiSelectList;
    TkxTreeViewOptions FOptions;
    Boolean FAutoExpand = false;
    TBorderStyle FBorderStyle = bsSingle;
    Integer FChangeDelay = 0;
    TColor FLineColor;
    TColor FInactiveFocusColor;
    Boolean FDisableThemes = false;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    std::unique_ptr<TChangeLink> FImageChangeLink;
    std::unique_ptr<TChangeLink> FStateChangeLink;
    Boolean FUsePaintBuffering = false;
    Boolean FReadOnly = false;
    Boolean FRightClickSelects = false;
    TkxSortType FSortType = kxtstNone;
    Boolean FStreamExpandedNode = false;
    Integer FStreamVersion = 0;
    Boolean FManualNotify = false;
    Boolean FStateChanging = false;
    Boolean FSkipChange = false;
    Boolean FSkipErase = false;
    Boolean FDragged = false;
    TkxTreeNode* FDragNode = nullptr;
    std::unique_ptr<TDragImageList> FDragImage;
    TkxTreeNode* FLastDropTarget = nullptr;
    TkxTreeNode* FRightClickNode = nullptr;
    Integer FBorderWidth = 1;
    Integer FPixelIndent = 19;
    // Nodes kept while the window is re-created: a lossless copy, with
    // pointers, texts of any length and every flag.
    struct TSavedNode;
    // TSavedNode is only declared here, so the view's constructor and destructor must be defined
    // where the struct is complete; the unique_ptr cannot delete the vector otherwise.
    std::unique_ptr<std::vector<TSavedNode>> FSaved;
    Integer FSaveTopIndex = 0;
    // Positions are saved as indexes because item handles do not survive the old window. -1 means
    // no node was selected, as 0 already names the first node.
    Integer FSaveSelIndex = -1;
    Integer FSaveIndent = -1;
    std::unique_ptr<TTimer> FChangeTimer;
    // The node whose change event is waiting for FChangeTimer. If it is deleted during the wait,
    // the timer must be stopped or this pointer cleared before the timer fires.
    TkxTreeNode* FChangeNode = nullptr;
    TFNWndProc FEditInstance = nullptr;
    // The procedure the editor had before subclassing. Messages that EditWndProc does not handle
    // itself have to be passed on to it, or the editor stops behaving like an edit control.
    TFNWndProc FDefEditProc = nullptr;
    HWND FEditHandle = nullptr;
};

// Adds no methods or state of its own: it inherits the constructor and behaviour of the custom
// view and gives them a separate published class.
class TkxTreeView : public TkxCustomTreeView {
    VELMORA_CLASS_PUBLISHED(TkxTreeView, TkxCustomTreeView)
public:
    using TkxCustomTreeView::TkxCustomTreeView;
    VELMORA_OWN_APPEARANCE_STORED
};

} // namespace velmora
