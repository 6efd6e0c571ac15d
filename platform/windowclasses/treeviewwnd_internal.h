// What a tree-view window keeps, shared by its procedure and its painting.
// Private to platform/windowclasses.
#pragma once

#include "platform/windowclasses/commctrl.h"
#include "platform/windows/window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace velmora {
class TCustomImageList;
}

namespace velmora::treeview {

// An item's children flag when nobody set one: the button shows while the
// item has child items.
inline constexpr Integer ChildrenAuto = -2;
// The buffer a call-back text is asked into (the platform's label limit).
inline constexpr Integer LabelMax = 260;

struct TItem {
    std::uintptr_t Id = 0;
    TItem* Parent = nullptr;
    TItem* First = nullptr;
    TItem* Last = nullptr;
    TItem* Next = nullptr;
    TItem* Prev = nullptr;
    String Text;
    bool TextCallback = false;
    Integer Image = 0;
    Integer SelImage = 0;
    UINT State = 0; // TVIS_ bits the item carries itself (not the caret's)
    LPARAM Param = 0;
    Integer Children = ChildrenAuto;
    Integer Level = 0;
    Integer Row = -1; // index into the visible rows, -1 while hidden
    bool Deleting = false;

    HTREEITEM Handle() const { return reinterpret_cast<HTREEITEM>(Id); }
    bool Expanded() const { return (State & TVIS_EXPANDED) != 0; }
    UINT StateImage() const { return (State & TVIS_STATEIMAGEMASK) >> 12; }
};

// Where the parts of a shown item lie, client coordinates.
struct TItemGeometry {
    TRect Row;    // the whole row
    TRect Cell;   // the indent cell that holds the item's button
    TRect State;  // empty without a state image
    TRect Image;  // empty without a normal image list
    TRect Text;   // the label: text width plus 2 on each side
    String Label; // as shown (a call-back text asked once)
    bool Button = false;
};

struct TTree {
    HWND Wnd = nullptr;
    bool Dead = false;
    std::unordered_map<std::uintptr_t, std::unique_ptr<TItem>> Items;
    TItem* FirstRoot = nullptr;
    TItem* LastRoot = nullptr;
    TItem* Caret = nullptr;
    TItem* Drop = nullptr;
    TItem* Hot = nullptr;
    TItem* EditItem = nullptr;
    std::vector<TItem*> Rows;
    bool RowsDirty = true;
    Integer Top = 0;
    Integer Indent = 19;
    Integer ExplicitHeight = 0; // TVM_SETITEMHEIGHT, 0 for the font's
    Integer FontHeight = 16;
    HFONT Font = nullptr;
    HFONT BoldFont = nullptr;
    HDC MeasureDC = nullptr;
    HIMAGELIST Normal = nullptr;
    HIMAGELIST StateList = nullptr;
    COLORREF Back = 0xFFFFFFFFu;   // CLR_NONE: the window colour
    COLORREF TextColor = 0xFFFFFFFFu;
    COLORREF LineColor = 0xFF000000u; // CLR_DEFAULT: the grey-text colour
    UINT ScrollTime = 100;
    bool Focused = false;
    bool Redraw = true;
    // Label editing.
    HWND Edit = nullptr;
    TFNWndProc EditProc = nullptr;
    bool Ending = false;
    TItem* PendingEdit = nullptr; // a click on the selected label waits for the double-click time
    std::array<Integer, 3> ScrollShown{-1, -1, -1}; // range, page and position last given to the bar
    // The tool tip that shows a label cut off by the right edge whole.
    HWND Tip = nullptr;
    bool OwnTip = false;
    TItem* TipItem = nullptr;
    String TipText;
    // Type-ahead.
    String Search;
    Cardinal SearchTime = 0;

    ~TTree();

    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    bool Has(DWORD style) const { return (Style() & style) != 0; }
    bool RootLines() const { return Has(TVS_LINESATROOT); }

    TItem* Find(HTREEITEM h) const {
        auto it = Items.find(reinterpret_cast<std::uintptr_t>(h));
        return it == Items.end() ? nullptr : it->second.get();
    }
    bool Alive(const TItem* item) const { return item && Find(item->Handle()) == item; }
};

// ---- shared by the procedure and the painting (treeviewwnd.cpp)
Integer ItemHeight(const TTree& t);
Integer VisibleRows(const TTree& t); // whole rows that fit the client area
void EnsureRows(TTree& t);
TItemGeometry Geometry(TTree& t, TItem& item);
// The item's label, asking the parent for a call-back text.
String DisplayText(TTree& t, TItem& item);
// The item's image index (selected: its selected image), asking the parent
// for call-backs.
Integer DisplayImage(TTree& t, TItem& item, bool selected);
bool HasChildren(TTree& t, TItem& item);
// The state bits reported for the item: its own plus the caret's and the
// drop target's.
UINT ItemState(const TTree& t, const TItem& item);
// Sends WM_NOTIFY to the parent; marks the tree dead when a handler
// destroyed the window.
LRESULT Notify(TTree& t, UINT code, TNMHdr& hdr);
TRect ClientRect(const TTree& t);
// The image list behind a handle (null for none or a list already freed).
TCustomImageList* ImageListOf(HIMAGELIST h);
TSize ImageSize(HIMAGELIST h);

// The tree of a window (null for none) and the state of every tree.
std::shared_ptr<TTree> FindTree(HWND h);
// The notification view of an item: handle, state and param.
void FillItem(const TTree& t, const TItem* item, TTVItem& out);
void InvalidateAll(TTree& t);
void InvalidateItem(TTree& t, TItem* item);
void SetTop(TTree& t, Integer top);
bool IsAncestor(const TItem* ancestor, const TItem* item);
// Expands the ancestors and scrolls so that the item shows.
void EnsureVisible(TTree& t, TItem* item);
// Makes Item (or nothing) the caret, telling the parent; false when the
// parent refused (Force ignores the refusal) or the tree went meanwhile.
bool SelectCaret(TTree& t, TItem* item, UINT action, bool force = false);
// TVM_EXPAND's actions; ByUser always tells the parent.
bool Expand(TTree& t, TItem* item, WPARAM how, bool byUser);
// TVHT_ flags of a client point, and the item of its row.
UINT HitTest(TTree& t, TPoint p, TItem** hit);

// ---- treeviewwnd_input.cpp
inline constexpr UINT_PTR EditTimer = 1; // a second click on the selected label
inline constexpr Cardinal SearchTimeout = 1000; // type-ahead keeps its prefix this long
HWND BeginEdit(TTree& t, TItem* item);
void EndEdit(TTree& t, bool cancel);
void SizeEditor(TTree& t);
void ForgetEditors();
void ToggleCheck(TTree& t, TItem* item);
// Tool tips: made with the window unless TVS_NOTOOLTIPS; TrackTip shows the
// label under the mouse when the client's right edge cuts it off.
HWND NeedTip(TTree& t);
void TrackTip(TTree& t, TPoint p);
void HideTip(TTree& t);
// The answer of the window itself to its tool tip's text request.
LRESULT AnswerTip(TTree& t, TNMTTDispInfo& info);
void SetHot(TTree& t, TItem* item);
void KeyDown(TTree& t, Word vk);
void CharTyped(TTree& t, Char ch);
void ButtonDown(TTree& t, TPoint p);
void DoubleClick(TTree& t, TPoint p);
void RightButtonDown(TTree& t, TPoint p);

// ---- treeviewwnd_paint.cpp
void Paint(TTree& t, HDC dc);
HIMAGELIST CreateDragImage(TTree& t, TItem& item);

} // namespace velmora::treeview
