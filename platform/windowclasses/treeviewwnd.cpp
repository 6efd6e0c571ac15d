/*
 * Runs the "SysTreeView32" control: a window's messages find its TTree by handle and go through
 * one dispatcher to the functions that change, measure or report items. Items are owned by the
 * tree's Items map and joined by raw parent, child and sibling pointers; the shown ones are also
 * listed in Rows, rebuilt lazily when RowsDirty is set. Rows share one height, so row numbers and
 * pixels convert by plain arithmetic. Notifications run the parent's code, which may delete items
 * or destroy the window, so functions keep an item's id across such a call, look it up again and
 * test Dead before going on.
 */
#include "platform/windowclasses/treeviewwnd.h"

#include "platform/windowclasses/ncpaint.h"
#include "platform/windowclasses/treeviewwnd_internal.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/timers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace velmora {

namespace treeview {

namespace {

// Item ids are unique in the process, so a handle of one tree never finds
// an item of another and a freed item's handle never comes back.
std::uintptr_t gNextId = 0;

} // namespace

// The DC goes first because Geometry may have left the bold font selected in it, and GDI won't
// delete a font that is in use. Font itself belongs to whoever set it.
TTree::~TTree() {
    if (MeasureDC) DeleteDC(MeasureDC);
    if (BoldFont) DeleteObject(BoldFont);
}

TRect ClientRect(const TTree& t) {
    TRect c;
    GetClientRect(t.Wnd, c);
    return c;
}

TCustomImageList* ImageListOf(HIMAGELIST h) { return h ? TCustomImageList::FromHandle(h) : nullptr; }

TSize ImageSize(HIMAGELIST h) {
    TCustomImageList* list = ImageListOf(h);
    return list ? TSize{list->GetWidth(), list->GetHeight()} : TSize{0, 0};
}

// An explicit height wins outright. Otherwise the tallest of the font plus 3 and the two image
// lists counts, rounded up to even unless the style forbids it: a 16 pixel font gives 19, then 20.
// The result is at least 1, and other functions divide by it.
Integer ItemHeight(const TTree& t) {
    if (t.ExplicitHeight > 0) return t.ExplicitHeight;
    Integer h = t.FontHeight + 3;
    h = std::max(h, ImageSize(t.Normal).cy);
    h = std::max(h, ImageSize(t.StateList).cy);
    if (!t.Has(TVS_NONEVENHEIGHT)) h += h & 1;
    return std::max(1, h);
}

// Counts whole rows: 110 pixels at 20 a row give 5. A very low window gives 0, so code that needs
// a page size raises it to 1.
Integer VisibleRows(const TTree& t) { return std::max(0, ClientRect(t).Height() / ItemHeight(t)); }

// The parent may destroy the window while it handles the notification; Dead records that for the
// callers further up the stack. A dead tree answers 0, which reads like consent, so callers test
// Dead as well as the result.
LRESULT Notify(TTree& t, UINT code, TNMHdr& hdr) {
    if (t.Dead) return 0;
    const LRESULT r = NotifyParent(t.Wnd, code, hdr);
    if (!IsWindow(t.Wnd)) t.Dead = true;
    return r;
}

// Caret, focus and drop target are kept in the tree rather than in the item, so their bits are
// merged in here. Code that reports or compares a state uses this instead of item.State.
UINT ItemState(const TTree& t, const TItem& item) {
    UINT s = item.State;
    if (&item == t.Caret) {
        s |= TVIS_SELECTED;
        if (t.Focused) s |= TVIS_FOCUSED;
    }
    if (&item == t.Drop || (item.State & TVIS_DROPHILITED)) s |= TVIS_DROPHILITED;
    return s;
}

// A null item leaves the cleared structure with a zero mask, which is how a selection change
// reports that there is no old or no new item.
void FillItem(const TTree& t, const TItem* item, TTVItem& out) {
    out = TTVItem{};
    if (!item) return;
    out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    out.hItem = item->Handle();
    out.state = ItemState(t, *item);
    out.stateMask = 0xFFFF;
    out.lParam = item->Param;
}

namespace {

// Asks the parent for the call-back parts in Mask; the answer lands in
// Out (text in Buffer). False when the item or the window went meanwhile.
bool AskDispInfo(TTree& t, TItem& item, UINT mask, TTVItem& out, Char* buffer, Integer size) {
    TNMTVDispInfo di;
    di.item.mask = mask;
    di.item.hItem = item.Handle();
    di.item.state = ItemState(t, item);
    di.item.stateMask = 0xFFFF;
    di.item.lParam = item.Param;
    di.item.pszText = buffer;
    di.item.cchTextMax = size;
    // A parent that ignores the request then leaves an empty string instead of stack garbage.
    if (buffer && size > 0) buffer[0] = 0;
    // The id is copied because item may be freed during the call; the reference must not be used
    // again until Find has confirmed it.
    const std::uintptr_t id = item.Id;
    Notify(t, TVN_GETDISPINFO, di.hdr);
    if (t.Dead || !t.Find(reinterpret_cast<HTREEITEM>(id))) return false;
    out = di.item;
    // With TVIF_DI_SETITEM the answer replaces the call-back marker in the item, so the parent
    // isn't asked again. A text still set to LPSTR_TEXTCALLBACK is no answer and isn't stored.
    if (di.item.mask & TVIF_DI_SETITEM) {
        // the parent answers once for good
        if ((mask & TVIF_TEXT) && di.item.pszText && di.item.pszText != LPSTR_TEXTCALLBACK) {
            item.Text = di.item.pszText == buffer ? String(buffer) : String(di.item.pszText);
            item.TextCallback = false;
        }
        if (mask & TVIF_IMAGE) item.Image = di.item.iImage;
        if (mask & TVIF_SELECTEDIMAGE) item.SelImage = di.item.iSelectedImage;
        if (mask & TVIF_CHILDREN) item.Children = di.item.cChildren;
    }
    return true;
}

} // namespace

// An empty result can mean an empty label, no answer, or an item deleted by the handler, so a
// caller that goes on using the item looks it up again.
String DisplayText(TTree& t, TItem& item) {
    if (!item.TextCallback) return item.Text;
    Char buffer[LabelMax];
    TTVItem out;
    if (!AskDispInfo(t, item, TVIF_TEXT, out, buffer, LabelMax)) return String();
    if (!out.pszText || out.pszText == LPSTR_TEXTCALLBACK) return String();
    if (out.pszText == buffer) {
        // The parent may have filled the buffer to the brim without a terminator.
        buffer[LabelMax - 1] = 0;
        return String(buffer);
    }
    return String(out.pszText);
}

// Gives -1, meaning no image, when the item or window went during the call-back.
Integer DisplayImage(TTree& t, TItem& item, bool selected) {
    const Integer index = selected ? item.SelImage : item.Image;
    if (index != I_IMAGECALLBACK) return index;
    TTVItem out;
    const UINT mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    if (!AskDispInfo(t, item, mask, out, nullptr, 0)) return -1;
    return selected ? out.iSelectedImage : out.iImage;
}

// An item inserted with an explicit count of 0 still answers true once it has real children. A
// call-back count asks the parent, so the item may be gone on return; Expand tests for that.
bool HasChildren(TTree& t, TItem& item) {
    if (item.Children == ChildrenAuto) return item.First != nullptr;
    if (item.Children != I_CHILDRENCALLBACK) return item.Children != 0 || item.First != nullptr;
    TTVItem out;
    if (!AskDispInfo(t, item, TVIF_CHILDREN, out, nullptr, 0)) return false;
    return out.cChildren != 0;
}

// Lists the shown items in depth-first order without recursion. With A open over A1 and A2,
// followed by B, the rows are A, A1, A2, B as 0 to 3. Items inside closed branches keep Row at -1,
// which other functions test before they use it.
void EnsureRows(TTree& t) {
    if (!t.RowsDirty) return;
    // Touches the items of the old list, so none of them may have been freed; FreeItem empties the
    // list for that reason.
    for (TItem* i : t.Rows) i->Row = -1;
    t.Rows.clear();
    for (TItem* it = t.FirstRoot; it;) {
        it->Row = Integer(t.Rows.size());
        t.Rows.push_back(it);
        if (it->Expanded() && it->First) {
            it = it->First;
            continue;
        }
        while (it && !it->Next) it = it->Parent;
        if (it) it = it->Next;
    }
    t.RowsDirty = false;
    const Integer maxTop = std::max(0, Integer(t.Rows.size()) - VisibleRows(t));
    // Fewer rows or a taller window can leave Top past the end. With 30 rows and 10 visible it may
    // be 20 at most.
    t.Top = std::clamp(t.Top, 0, maxTop);
}

// Lays the parts out from left to right. At level 1 with root lines, an indent of 19 and two 16
// pixel images, the button cell is 19 to 38, the state image ends at 54, the image at 70, and the
// text starts at 72 after one pixel of gap for each image.
TItemGeometry Geometry(TTree& t, TItem& item) {
    EnsureRows(t);
    TItemGeometry g;
    const Integer h = ItemHeight(t);
    const Integer y = (item.Row - t.Top) * h;
    g.Row = TRect{0, y, ClientRect(t).Width(), y + h};
    // Without root lines the top level moves one indent to the left: its cell runs from -Indent to
    // 0, off the window, and its content starts at 0.
    const Integer cellLeft = (item.Level + (t.RootLines() ? 0 : -1)) * t.Indent;
    g.Cell = TRect{cellLeft, y, cellLeft + t.Indent, y + h};
    g.Button = t.Has(TVS_HASBUTTONS) && (item.Level > 0 || t.RootLines()) && HasChildren(t, item);
    Integer x = g.Cell.Right;
    Integer gap = 0;
    // a list freed while the tree still names it counts as none
    const bool states = ImageListOf(t.StateList) != nullptr, images = ImageListOf(t.Normal) != nullptr;
    // Check boxes need no image list: with the style set and no state list given, a 16 pixel cell
    // is reserved.
    if (item.StateImage() > 0 && (states || (t.Has(TVS_CHECKBOXES) && !t.StateList))) {
        const Integer w = states ? ImageSize(t.StateList).cx : 16;
        g.State = TRect{x, y, x + w, y + h};
        x += w;
        ++gap;
    }
    if (images) {
        const Integer w = ImageSize(t.Normal).cx;
        g.Image = TRect{x, y, x + w, y + h};
        x += w;
        ++gap;
    }
    x += gap;
    // Bold labels are wider, so the text is measured in the font it is drawn with. If no bold font
    // could be made, the normal one serves.
    SelectObject(t.MeasureDC, (item.State & TVIS_BOLD) && t.BoldFont ? t.BoldFont : t.Font);
    TSize extent{0, 0};
    g.Label = DisplayText(t, item);
    GetTextExtentPoint32(t.MeasureDC, g.Label.c_str(), Integer(g.Label.size()), &extent);
    g.Text = TRect{x, y, x + extent.cx + 4, y + h};
    return g;
}

using TTreePtr = std::shared_ptr<TTree>;

std::map<HWND, TTreePtr>& Trees() {
    static std::map<HWND, TTreePtr> trees;
    return trees;
}

TTreePtr FindTree(HWND h) {
    auto it = Trees().find(h);
    return it == Trees().end() ? nullptr : it->second;
}

TItem* FromParam(const TTree& t, LPARAM lp) { return t.Find(reinterpret_cast<HTREEITEM>(lp)); }

void InvalidateAll(TTree& t) {
    if (t.Redraw && !t.Dead) InvalidateRect(t.Wnd, nullptr, TRUE);
}

// Accepts null and does nothing for items inside closed branches, so callers needn't test either.
void InvalidateItem(TTree& t, TItem* item) {
    if (!item || !t.Redraw || t.Dead) return;
    EnsureRows(t);
    if (item->Row < 0) return;
    const Integer h = ItemHeight(t);
    const TRect r{0, (item->Row - t.Top) * h, ClientRect(t).Width(), (item->Row - t.Top + 1) * h};
    InvalidateRect(t.Wnd, &r, TRUE);
}

void UpdateScrollBar(TTree& t) {
    if (t.Has(TVS_NOSCROLL)) return;
    EnsureRows(t);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range is inclusive. With 30 rows and 10 visible, nMax is 29 and nPage 10, so the thumb
    // stops at 20, the same limit SetTop uses.
    si.nMax = std::max(0, Integer(t.Rows.size()) - 1);
    si.nPage = UINT(std::max(1, VisibleRows(t)));
    si.nPos = t.Top;
    // the same range again would repaint the frame for nothing
    const std::array<Integer, 3> now{si.nMax, Integer(si.nPage), si.nPos};
    if (now == t.ScrollShown) return;
    // Stored before the call: should showing or hiding the bar resize the client area, the nested
    // WM_SIZE finds the same values and stops at the test above.
    t.ScrollShown = now;
    SetScrollInfo(t.Wnd, SB_VERT, si, TRUE);
}

// Clamps its argument, so callers may pass Top - 1 at the first row or a number past the end. It
// doesn't touch the scroll bar; the scrolling messages call UpdateScrollBar after it, and WM_PAINT
// does so too.
void SetTop(TTree& t, Integer top) {
    EnsureRows(t);
    const Integer maxTop = std::max(0, Integer(t.Rows.size()) - VisibleRows(t));
    top = std::clamp(top, 0, maxTop);
    if (top == t.Top) return;
    t.Top = top;
    InvalidateAll(t);
}

// Only marks the rows, so a run of inserts costs one rebuild when something next reads them.
void RowsChanged(TTree& t) {
    t.RowsDirty = true;
    InvalidateAll(t);
}

// Strict: an item isn't its own ancestor, and a null item has none.
bool IsAncestor(const TItem* ancestor, const TItem* item) {
    for (const TItem* p = item ? item->Parent : nullptr; p; p = p->Parent)
        if (p == ancestor) return true;
    return false;
}

// ---- selection and expansion

void EnsureVisible(TTree& t, TItem* item) {
    if (!item) return;
    const std::uintptr_t id = item->Id;
    // the ancestors from the root down
    std::vector<std::uintptr_t> chain;
    // Ids rather than pointers, because opening one ancestor may run a handler that deletes
    // another.
    for (TItem* p = item->Parent; p; p = p->Parent) chain.push_back(p->Id);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        TItem* p = t.Find(reinterpret_cast<HTREEITEM>(*it));
        if (!p) return;
        if (!p->Expanded()) Expand(t, p, TVE_EXPAND, false);
        if (t.Dead) return;
        // a branch the parent keeps closed keeps the item hidden
        if (TItem* q = t.Find(reinterpret_cast<HTREEITEM>(*it)); !q || !q->Expanded()) return;
    }
    item = t.Find(reinterpret_cast<HTREEITEM>(id));
    if (!item) return;
    EnsureRows(t);
    if (item->Row < 0) return;
    // Scrolls as little as possible. An item above the window becomes the first row; one below
    // becomes the last: row 25 with a page of 10 gives Top 16.
    const Integer page = std::max(1, VisibleRows(t));
    if (item->Row < t.Top) SetTop(t, item->Row);
    else if (item->Row >= t.Top + page) SetTop(t, item->Row - page + 1);
}

// Asks with TVN_SELCHANGING, moves the caret, brings it into view, then reports TVN_SELCHANGED.
// The parent can refuse unless force is set, which deletion and collapsing use because the caret
// can't stay where it is. Selecting the current caret succeeds without notice.
bool SelectCaret(TTree& t, TItem* item, UINT action, bool force) {
    if (item == t.Caret) return true;
    const std::uintptr_t oldId = t.Caret ? t.Caret->Id : 0, newId = item ? item->Id : 0;
    TNMTreeView nm;
    nm.action = action;
    FillItem(t, t.Caret, nm.itemOld);
    FillItem(t, item, nm.itemNew);
    const LRESULT refused = Notify(t, TVN_SELCHANGING, nm.hdr);
    if (t.Dead) return false;
    if (refused && !force) return false;
    TItem* old = oldId ? t.Find(reinterpret_cast<HTREEITEM>(oldId)) : nullptr;
    item = newId ? t.Find(reinterpret_cast<HTREEITEM>(newId)) : nullptr;
    if (newId && !item) return false; // the handler deleted it
    // The old row is marked for repainting here because it loses its highlight; the new one is
    // marked further down, after scrolling has settled where it lies.
    InvalidateItem(t, old);
    if (old) old->State &= ~TVIS_SELECTED;
    t.Caret = item;
    if (item) {
        item->State |= TVIS_SELECTED;
        // one branch open at a time
        if (t.Has(TVS_SINGLEEXPAND) && action != TVC_UNKNOWN) {
            TNMTreeView single = nm;
            const LRESULT skip = Notify(t, TVN_SINGLEEXPAND, single.hdr);
            if (t.Dead) return false;
            old = oldId ? t.Find(reinterpret_cast<HTREEITEM>(oldId)) : nullptr;
            // The old branch stays open when it contains the new item, since closing it would hide
            // the new selection and drag the caret back out.
            if (!(skip & TVNRET_SKIPOLD) && old && old->Expanded() && !IsAncestor(old, t.Find(reinterpret_cast<HTREEITEM>(newId))))
                Expand(t, old, TVE_COLLAPSE, true);
            if (t.Dead) return false;
            item = t.Find(reinterpret_cast<HTREEITEM>(newId));
            if (!(skip & TVNRET_SKIPNEW) && item && !item->Expanded()) Expand(t, item, TVE_EXPAND, true);
            if (t.Dead) return false;
            item = t.Find(reinterpret_cast<HTREEITEM>(newId));
        }
        EnsureVisible(t, item);
        if (t.Dead) return false;
        item = t.Find(reinterpret_cast<HTREEITEM>(newId));
        InvalidateItem(t, item);
    }
    // The steps above may have run handlers that freed the old item; its pointer is checked and
    // the notice then goes out with an empty old item.
    FillItem(t, old && t.Alive(old) ? old : nullptr, nm.itemOld);
    FillItem(t, item, nm.itemNew);
    Notify(t, TVN_SELCHANGED, nm.hdr);
    return !t.Dead;
}

void DeleteChildren(TTree& t, TItem* item);

// Returns true when the change went through. The parent can refuse it through TVN_ITEMEXPANDING,
// and an item without children can't be opened.
bool Expand(TTree& t, TItem* item, WPARAM how, bool byUser) {
    if (!item) return false;
    UINT op = UINT(how & TVE_ACTIONMASK);
    const bool reset = (how & TVE_COLLAPSERESET) != 0;
    if (op == TVE_TOGGLE) op = item->Expanded() ? TVE_COLLAPSE : TVE_EXPAND;
    const std::uintptr_t id = item->Id;
    // User actions are announced, and so is any change to an item not yet opened once. That first
    // notice is where a parent can fill a branch on demand; later TVM_EXPAND calls on the same
    // item are silent.
    const bool tell = byUser || !(item->State & TVIS_EXPANDEDONCE);
    TNMTreeView nm;
    if (op == TVE_EXPAND) {
        if (item->Expanded() || !HasChildren(t, *item)) return false;
        // HasChildren may have asked the parent, whose handler can delete the item.
        if (t.Dead || !t.Alive(item)) return false;
        if (tell) {
            nm.action = TVE_EXPAND;
            FillItem(t, item, nm.itemNew);
            const LRESULT refused = Notify(t, TVN_ITEMEXPANDING, nm.hdr);
            item = t.Find(reinterpret_cast<HTREEITEM>(id));
            if (t.Dead || !item || refused) return false;
        }
        item->State |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
        RowsChanged(t);
    } else if (op == TVE_COLLAPSE) {
        if (!item->Expanded() && !reset) return false;
        if (tell && item->Expanded()) {
            nm.action = UINT(how);
            FillItem(t, item, nm.itemNew);
            const LRESULT refused = Notify(t, TVN_ITEMEXPANDING, nm.hdr);
            item = t.Find(reinterpret_cast<HTREEITEM>(id));
            if (t.Dead || !item || refused) return false;
        }
        const bool was = item->Expanded();
        item->State &= ~TVIS_EXPANDED;
        // Forgetting the first opening makes the next one announce itself again, so the parent can
        // refill the children deleted below.
        if (reset) item->State &= ~TVIS_EXPANDEDONCE;
        RowsChanged(t);
        // the caret cannot stay hidden inside
        if (t.Caret && IsAncestor(item, t.Caret)) {
            // Done after the item is marked closed. EnsureVisible opens ancestors but not the item
            // itself, so moving the caret here doesn't reopen the branch.
            SelectCaret(t, item, TVC_UNKNOWN, true);
            item = t.Find(reinterpret_cast<HTREEITEM>(id));
            if (t.Dead || !item) return false;
        }
        if (reset) {
            DeleteChildren(t, item);
            item = t.Find(reinterpret_cast<HTREEITEM>(id));
            if (t.Dead || !item) return false;
        }
        // The item was already closed and the reset just removed its children, so there is no
        // collapse to report.
        if (!was) return true;
    } else {
        return false;
    }
    if (tell) {
        nm.action = op == TVE_EXPAND ? TVE_EXPAND : UINT(how);
        FillItem(t, item, nm.itemNew);
        Notify(t, TVN_ITEMEXPANDED, nm.hdr);
    }
    return !t.Dead;
}

// ---- inserting and deleting

Integer CompareLabels(const String& a, const String& b) { return AnsiCompareText(a, b); }

// Inserts behind after, or at the front when after is null. Between A and C the new item takes A
// as Prev and A's old Next, C, as Next; after->Next must be read before it is overwritten at the
// end.
void Link(TTree& t, TItem* item, TItem* parent, TItem* after) {
    TItem*& first = parent ? parent->First : t.FirstRoot;
    TItem*& last = parent ? parent->Last : t.LastRoot;
    item->Parent = parent;
    item->Prev = after;
    item->Next = after ? after->Next : first;
    if (item->Next) item->Next->Prev = item;
    else last = item;
    if (after) after->Next = item;
    else first = item;
}

// Parent is left set, and the item's own children stay attached to it.
void Unlink(TTree& t, TItem* item) {
    TItem*& first = item->Parent ? item->Parent->First : t.FirstRoot;
    TItem*& last = item->Parent ? item->Parent->Last : t.LastRoot;
    if (item->Prev) item->Prev->Next = item->Next;
    else first = item->Next;
    if (item->Next) item->Next->Prev = item->Prev;
    else last = item->Prev;
    item->Prev = item->Next = nullptr;
}

// A call-back text clears the stored one, and a null pointer gives an empty label.
void SetText(TItem& item, const Char* text) {
    if (text == LPSTR_TEXTCALLBACK) {
        item.TextCallback = true;
        item.Text.clear();
    } else {
        item.TextCallback = false;
        item.Text = text ? String(text) : String();
    }
}

// Changes the bits named in mask and keeps the rest: a mask of TVIS_EXPANDED leaves bold alone. No
// notification goes out. A change of either bit below marks the rows, which also makes SetItem
// repaint the whole window.
void ApplyState(TTree& t, TItem& item, UINT state, UINT mask) {
    mask &= 0xFFFF;
    const UINT before = item.State;
    item.State = (item.State & ~mask) | (state & mask);
    if ((before ^ item.State) & TVIS_EXPANDED) t.RowsDirty = true;
    if ((before ^ item.State) & TVIS_BOLD) t.RowsDirty = true;
}

// Answers the new handle, or 0 when the parent or the item to insert after can't be used. The item
// is held by a unique_ptr until it enters the map, so an early return frees it.
LRESULT Insert(TTree& t, const TTVInsertStruct* is) {
    if (!is) return 0;
    TItem* parent = nullptr;
    if (is->hParent && is->hParent != TVI_ROOT) {
        parent = t.Find(is->hParent);
        // DeleteSubtree empties a marked branch from the leaves up and relies on nothing new
        // appearing below it.
        if (!parent || parent->Deleting) return 0;
    }
    const TTVItem& in = is->item;
    auto owned = std::make_unique<TItem>();
    TItem* item = owned.get();
    // Counting starts at 1, which leaves 0 free to mean no item wherever ids are kept.
    item->Id = ++gNextId;
    item->Level = parent ? parent->Level + 1 : 0;
    if (in.mask & TVIF_TEXT) SetText(*item, in.pszText);
    if (in.mask & TVIF_IMAGE) item->Image = in.iImage;
    if (in.mask & TVIF_SELECTEDIMAGE) item->SelImage = in.iSelectedImage;
    if (in.mask & TVIF_PARAM) item->Param = in.lParam;
    if (in.mask & TVIF_CHILDREN) item->Children = in.cChildren;
    // The selected bit is masked out because the selection has to go through SelectCaret, which
    // keeps it on one item and tells the parent.
    if (in.mask & TVIF_STATE) ApplyState(t, *item, in.state, in.stateMask & ~TVIS_SELECTED);
    // check boxes start unchecked unless the caller chose a state image
    if (t.Has(TVS_CHECKBOXES) && !((in.mask & TVIF_STATE) && (in.stateMask & TVIS_STATEIMAGEMASK)))
        item->State = (item->State & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(1);

    TItem* first = parent ? parent->First : t.FirstRoot;
    TItem* last = parent ? parent->Last : t.LastRoot;
    TItem* after = nullptr;
    const HTREEITEM where = is->hInsertAfter;
    if (where == TVI_FIRST) {
        after = nullptr;
    } else if (where == TVI_LAST || where == nullptr || where == TVI_ROOT) {
        after = last;
    } else if (where == TVI_SORT) {
        after = nullptr;
        const String text = item->Text;
        // Stops at the first larger label, so it expects siblings that are sorted already. Equal
        // labels go after the existing ones: inserting b into a, b, c puts it behind the old b.
        // Call-back items compare as empty because their text isn't fetched here.
        for (TItem* s = first; s && CompareLabels(s->Text, text) <= 0; s = s->Next) after = s;
    } else {
        after = t.Find(where);
        // The item to insert after must be a child of the same parent; otherwise nothing is
        // inserted.
        if (!after || after->Parent != parent) return 0;
    }
    Link(t, item, parent, after);
    t.Items.emplace(item->Id, std::move(owned));
    // A parent declared childless has a child now, so its button follows the real list from here
    // on.
    if (parent && parent->Children == 0) parent->Children = ChildrenAuto;
    // only a shown branch changes what the window shows
    bool shown = true;
    for (TItem* p = parent; p; p = p->Parent)
        if (!p->Expanded()) {
            shown = false;
            break;
        }
    if (shown) RowsChanged(t);
    else if (parent && parent->Row >= 0 && !t.RowsDirty) InvalidateItem(t, parent); // its button may appear
    return reinterpret_cast<LRESULT>(item->Handle());
}

// Frees an item that has no children left: unlinked, forgotten by every
// reference the tree keeps.
void FreeItem(TTree& t, TItem* item) {
    Unlink(t, item);
    // These references are raw pointers and would dangle once the item is erased. They are cleared
    // without notifying the parent; DeleteItem moves the caret with notice beforehand.
    if (t.Caret == item) t.Caret = nullptr;
    if (t.Drop == item) t.Drop = nullptr;
    if (t.Hot == item) t.Hot = nullptr;
    if (t.PendingEdit == item) t.PendingEdit = nullptr;
    if (t.TipItem == item) HideTip(t);
    if (!t.Rows.empty()) {
        // the rows are built again before anyone reads them; dropped once,
        // they cost nothing for the next item freed
        for (TItem* r : t.Rows) r->Row = -1;
        t.Rows.clear();
        t.RowsDirty = true;
    }
    // This destroys the item, so it comes after the unlinking and clearing above.
    t.Items.erase(item->Id);
}

// Deletes Root and its descendants, each told to the parent (the children
// before their parent); handlers may delete or insert meanwhile.
void DeleteSubtree(TTree& t, TItem* root) {
    if (!root || root->Deleting) return;
    const std::uintptr_t rootId = root->Id;
    // mark first: nothing is inserted below and nothing is deleted twice
    for (TItem* it = root; it;) {
        it->Deleting = true;
        if (it->First) {
            it = it->First;
            continue;
        }
        while (it && it != root && !it->Next) it = it->Parent;
        if (!it || it == root) break;
        it = it->Next;
    }
    // An editor open inside the branch is cancelled while its item still exists.
    if (t.EditItem && (t.EditItem == root || IsAncestor(root, t.EditItem))) EndEdit(t, true);
    if (t.Dead) return;
    TItem* cur = t.Find(reinterpret_cast<HTREEITEM>(rootId));
    // Goes down to the first leaf, reports and frees it, then continues from its parent. For R
    // with children A and B, where A holds A1, the order is A1, A, B, R.
    while (cur && !t.Dead) {
        while (cur->First) cur = cur->First;
        const std::uintptr_t id = cur->Id;
        const std::uintptr_t parentId = cur == t.Find(reinterpret_cast<HTREEITEM>(rootId)) || !cur->Parent
                                            ? 0
                                            : cur->Parent->Id;
        TNMTreeView nm;
        FillItem(t, cur, nm.itemOld);
        nm.itemOld.mask = TVIF_HANDLE | TVIF_PARAM;
        Notify(t, TVN_DELETEITEM, nm.hdr);
        if (t.Dead) return;
        // Looked up again after the handler, and freed only if it has no children, since freeing a
        // parent first would leave them pointing at it.
        if (TItem* again = t.Find(reinterpret_cast<HTREEITEM>(id)); again && !again->First) FreeItem(t, again);
        if (id == rootId) return;
        cur = parentId ? t.Find(reinterpret_cast<HTREEITEM>(parentId)) : nullptr;
        if (!cur) cur = t.Find(reinterpret_cast<HTREEITEM>(rootId));
    }
}

void DeleteChildren(TTree& t, TItem* item) {
    const std::uintptr_t id = item->Id;
    while (!t.Dead) {
        item = t.Find(reinterpret_cast<HTREEITEM>(id));
        // A first child already marked belongs to a deletion further up the stack. DeleteSubtree
        // would return at once for it and this loop would never end.
        if (!item || !item->First || item->First->Deleting) return;
        DeleteSubtree(t, item->First);
    }
}

// The caret goes to the next sibling, else the previous one, else the parent. That happens while
// the item still exists, so the selection notices can name it as the old item.
bool DeleteItem(TTree& t, TItem* item) {
    if (!item || item->Deleting) return false;
    // the caret moves to a neighbour first
    if (t.Caret && (t.Caret == item || IsAncestor(item, t.Caret))) {
        TItem* next = item->Next ? item->Next : item->Prev ? item->Prev : item->Parent;
        const std::uintptr_t id = item->Id;
        SelectCaret(t, next, TVC_UNKNOWN, true);
        if (t.Dead) return false;
        item = t.Find(reinterpret_cast<HTREEITEM>(id));
        if (!item) return true;
        // A handler may have put the caret back inside the branch; it is dropped here before the
        // items go.
        if (t.Caret && (t.Caret == item || IsAncestor(item, t.Caret))) t.Caret = nullptr;
    }
    DeleteSubtree(t, item);
    if (!t.Dead) RowsChanged(t);
    return true;
}

// The caret is cleared without a selection notice. Root items already being deleted are skipped
// because an outer call finishes them; with nothing else left, the loop ends.
void DeleteAll(TTree& t) {
    if (t.Caret) t.Caret->State &= ~TVIS_SELECTED;
    t.Caret = nullptr;
    while (!t.Dead && t.FirstRoot) {
        TItem* r = t.FirstRoot;
        while (r && r->Deleting) r = r->Next;
        if (!r) break;
        DeleteSubtree(t, r);
    }
    if (t.Dead) return;
    t.Top = 0;
    RowsChanged(t);
}

// ---- items in and out

LRESULT GetItem(TTree& t, TTVItem* out) {
    if (!out) return FALSE;
    TItem* item = t.Find(out->hItem);
    if (!item) return FALSE;
    // Fetching a text, an image or a child count may call the parent, so the item is looked up
    // again after these steps and the request fails if it has gone.
    const std::uintptr_t id = item->Id;
    if (out->mask & TVIF_TEXT) {
        String text = DisplayText(t, *item);
        if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return FALSE;
        if (out->pszText && out->pszText != LPSTR_TEXTCALLBACK && out->cchTextMax > 0) {
            // Leaves room for the terminator: a buffer of 10 takes 9 characters of a longer label.
            const std::size_t n = std::min<std::size_t>(text.size(), std::size_t(out->cchTextMax - 1));
            std::copy_n(text.begin(), n, out->pszText);
            out->pszText[n] = 0;
        }
    }
    if (out->mask & TVIF_IMAGE) out->iImage = DisplayImage(t, *item, false);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return FALSE;
    if (out->mask & TVIF_SELECTEDIMAGE) out->iSelectedImage = DisplayImage(t, *item, true);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return FALSE;
    if (out->mask & TVIF_CHILDREN) {
        if (item->Children == I_CHILDRENCALLBACK) out->cChildren = HasChildren(t, *item) ? 1 : 0;
        else out->cChildren = item->Children == ChildrenAuto ? (item->First ? 1 : 0) : item->Children;
        if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return FALSE;
    }
    if (out->mask & TVIF_PARAM) out->lParam = item->Param;
    // A zero stateMask counts as a request for the low 16 state bits.
    if (out->mask & TVIF_STATE) out->state = ItemState(t, *item) & (out->stateMask ? out->stateMask : 0xFFFF);
    return TRUE;
}

LRESULT SetItem(TTree& t, const TTVItem* in) {
    if (!in) return FALSE;
    TItem* item = t.Find(in->hItem);
    if (!item) return FALSE;
    // Only what changes the row's look repaints it: a parent that sets an
    // item's state while it paints that item would otherwise paint forever.
    // Texts and images given as call-backs may answer anew, so they repaint.
    bool repaint = false;
    if (in->mask & TVIF_TEXT) {
        SetText(*item, in->pszText);
        t.RowsDirty = true;
    }
    if (in->mask & TVIF_IMAGE) {
        repaint |= item->Image != in->iImage || in->iImage == I_IMAGECALLBACK;
        item->Image = in->iImage;
    }
    if (in->mask & TVIF_SELECTEDIMAGE) {
        repaint |= item->SelImage != in->iSelectedImage || in->iSelectedImage == I_IMAGECALLBACK;
        item->SelImage = in->iSelectedImage;
    }
    if (in->mask & TVIF_PARAM) item->Param = in->lParam;
    if (in->mask & TVIF_CHILDREN) {
        repaint |= item->Children != in->cChildren || in->cChildren == I_CHILDRENCALLBACK;
        item->Children = in->cChildren;
    }
    if (in->mask & TVIF_STATE) {
        UINT mask = in->stateMask;
        const UINT before = ItemState(t, *item);
        // The tree's own drop target has to go too, or ItemState would add the highlight straight
        // back.
        if ((mask & TVIS_DROPHILITED) && t.Drop == item && !(in->state & TVIS_DROPHILITED)) t.Drop = nullptr;
        ApplyState(t, *item, in->state, mask);
        repaint |= ItemState(t, *item) != before;
    }
    if (t.RowsDirty) InvalidateAll(t);
    else if (repaint) InvalidateItem(t, item);
    return TRUE;
}

LRESULT NextItem(TTree& t, WPARAM code, LPARAM lp) {
    TItem* item = nullptr;
    const HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
    // An unknown or freed handle leaves this null, and the relative queries then answer 0.
    TItem* from = (h && h != TVI_ROOT) ? t.Find(h) : nullptr;
    auto answer = [](TItem* i) { return i ? reinterpret_cast<LRESULT>(i->Handle()) : LRESULT(0); };
    switch (code & 0xFF) {
    case TVGN_ROOT: return answer(t.FirstRoot);
    case TVGN_CARET: return answer(t.Caret);
    case TVGN_DROPHILITE: return answer(t.Drop);
    case TVGN_FIRSTVISIBLE:
        EnsureRows(t);
        // Top is a valid index here: both EnsureRows and SetTop clamp it, and the empty list is
        // handled first.
        return t.Rows.empty() ? 0 : answer(t.Rows[std::size_t(t.Top)]);
    case TVGN_LASTVISIBLE:
        EnsureRows(t);
        // This is the last row of the whole list, not the last one on screen; the visible queries
        // below also mean items in open branches, scrolled into view or not.
        return t.Rows.empty() ? 0 : answer(t.Rows.back());
    case TVGN_CHILD:
        if (!h || h == TVI_ROOT) return answer(t.FirstRoot);
        return from ? answer(from->First) : 0;
    case TVGN_NEXT: return from ? answer(from->Next) : 0;
    case TVGN_PREVIOUS: return from ? answer(from->Prev) : 0;
    case TVGN_PARENT: return from ? answer(from->Parent) : 0;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
        if (!from) return 0;
        EnsureRows(t);
        if (from->Row < 0) return 0;
        item = nullptr;
        if ((code & 0xFF) == TVGN_NEXTVISIBLE) {
            if (from->Row + 1 < Integer(t.Rows.size())) item = t.Rows[std::size_t(from->Row + 1)];
        } else if (from->Row > 0) {
            item = t.Rows[std::size_t(from->Row - 1)];
        }
        return answer(item);
    default: return 0;
    }
}

// The item handle sits in the first bytes of the rectangle on the way in.
LRESULT ItemRect(TTree& t, WPARAM textOnly, LPARAM lp) {
    auto* r = reinterpret_cast<TRect*>(lp);
    if (!r) return FALSE;
    HTREEITEM h;
    // Copied bytewise because the memory is declared as a rectangle. The handle has to be read
    // before the result overwrites it.
    std::memcpy(&h, r, sizeof(h));
    TItem* item = t.Find(h);
    if (!item) return FALSE;
    EnsureRows(t);
    if (item->Row < 0) return FALSE;
    const TItemGeometry g = Geometry(t, *item);
    if (t.Dead) return FALSE;
    *r = textOnly ? g.Text : g.Row;
    return TRUE;
}

// A point outside the client area gets direction flags, which can combine at a corner, and no
// item. Inside, the row comes from a division: Top 5, rows of 20 and y = 47 give row 5 + 2 = 7.
UINT HitTest(TTree& t, TPoint p, TItem** hit) {
    *hit = nullptr;
    const TRect c = ClientRect(t);
    UINT flags = 0;
    if (p.Y < c.Top) flags |= TVHT_ABOVE;
    if (p.Y >= c.Bottom) flags |= TVHT_BELOW;
    if (p.X < c.Left) flags |= TVHT_TOLEFT;
    if (p.X >= c.Right) flags |= TVHT_TORIGHT;
    if (flags) return flags;
    EnsureRows(t);
    const Integer row = t.Top + p.Y / ItemHeight(t);
    if (row >= Integer(t.Rows.size())) return TVHT_NOWHERE;
    TItem* item = t.Rows[std::size_t(row)];
    const TItemGeometry g = Geometry(t, *item);
    // Measuring may have called the parent, so the item is confirmed before it is handed out.
    if (t.Dead || !t.Alive(item)) return TVHT_NOWHERE;
    *hit = item;
    // Tested from left to right, so a comparison needs just the right edge of its part. Absent
    // images have empty rectangles and are passed over; the gap before the text counts as label.
    if (p.X < g.Cell.Left) return TVHT_ONITEMINDENT;
    if (p.X < g.Cell.Right) return g.Button ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
    if (!g.State.IsEmpty() && p.X < g.State.Right) return TVHT_ONITEMSTATEICON;
    if (!g.Image.IsEmpty() && p.X < g.Image.Right) return TVHT_ONITEMICON;
    if (p.X < g.Text.Right) return TVHT_ONITEMLABEL;
    return TVHT_ONITEMRIGHT;
}

// ---- sorting

bool SortChildren(TTree& t, TItem* parent, bool recurse, const TTVSortCB* cb) {
    std::vector<TItem*> kids;
    for (TItem* c = parent ? parent->First : t.FirstRoot; c; c = c->Next) kids.push_back(c);
    if (cb && cb->lpfnCompare) {
        std::stable_sort(kids.begin(), kids.end(), [&](TItem* a, TItem* b) {
            return cb->lpfnCompare(a->Param, b->Param, cb->lParam) < 0;
        });
    } else {
        // Labels are fetched once, before sorting. A fetch can call the parent, and a comparison
        // that changed its answer midway would break the sort.
        std::vector<std::pair<String, TItem*>> keyed;
        for (TItem* k : kids) keyed.emplace_back(DisplayText(t, *k), k);
        if (t.Dead) return false;
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return CompareLabels(a.first, b.first) < 0; });
        for (std::size_t i = 0; i < kids.size(); ++i) kids[i] = keyed[i].second;
        for (TItem* k : kids)
            if (!t.Alive(k)) return false; // a call-back deleted one
    }
    TItem*& first = parent ? parent->First : t.FirstRoot;
    TItem*& last = parent ? parent->Last : t.LastRoot;
    // The sibling chain is rebuilt from scratch in the new order. Both sorts are stable, so equal
    // items keep their order.
    first = last = nullptr;
    TItem* prev = nullptr;
    for (TItem* k : kids) {
        k->Prev = prev;
        k->Next = nullptr;
        if (prev) prev->Next = k;
        else first = k;
        prev = k;
    }
    last = prev;
    if (recurse)
        for (TItem* k : kids)
            if (k->First && !SortChildren(t, k, true, cb)) return false;
    return true;
}

void TakeFont(TTree& t, HFONT font) {
    // The font stays its sender's property; the bold copy made below is the tree's own. Null
    // selects the system font.
    t.Font = font ? font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT));
    if (t.BoldFont) DeleteObject(t.BoldFont);
    t.BoldFont = nullptr;
    LOGFONT lf;
    if (GetObject(ToGdiObj(t.Font), sizeof(lf), &lf) == Integer(sizeof(lf))) {
        lf.lfWeight = FW_BOLD;
        t.BoldFont = CreateFontIndirect(lf);
    }
    SelectObject(t.MeasureDC, t.Font);
    TEXTMETRIC tm;
    GetTextMetrics(t.MeasureDC, &tm);
    t.FontHeight = std::max(1, tm.tmHeight);
    // A new font can change the row height and with it how many rows fit, so Top has to be clamped
    // again.
    t.RowsDirty = true;
}

LRESULT SetImageList(TTree& t, WPARAM which, LPARAM lp) {
    HIMAGELIST& slot = which == TVSIL_STATE ? t.StateList : t.Normal;
    // The reference above falls to the normal list for an unknown kind too, so this test must come
    // before anything is stored. The lists stay the caller's, and the old handle is handed back.
    if (which != TVSIL_STATE && which != TVSIL_NORMAL) return 0;
    const HIMAGELIST old = slot;
    slot = reinterpret_cast<HIMAGELIST>(lp);
    RowsChanged(t);
    return reinterpret_cast<LRESULT>(old);
}

// A colour message: the new colour in, the previous one out.
LRESULT SwapColour(TTree& t, COLORREF& slot, LPARAM lp) {
    const COLORREF old = slot;
    slot = COLORREF(lp);
    InvalidateAll(t);
    // Going through LONG extends the sign, so a value of all ones comes back as -1 in a 64-bit
    // result too.
    return LRESULT(LONG(old));
}

// Called for a live tree other than at creation and final destruction. Handlers may kill the tree
// midway, so branches that go on after a notification test Dead first.
LRESULT Handle(TTree& t, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        UpdateScrollBar(t);
        NeedTip(t);
        return 0;
    case WM_DESTROY:
        if (t.OwnTip && t.Tip && IsWindow(t.Tip)) DestroyWindow(t.Tip);
        t.Tip = nullptr;
        t.TipItem = nullptr;
        if (t.Edit) EndEdit(t, true);
        // The window still exists here, so the parent gets its TVN_DELETEITEM notices and can free
        // what it hung on the items. Dead is set later, at WM_NCDESTROY.
        if (!t.Dead) DeleteAll(t);
        return 0;

    // ---- items
    case TVM_INSERTITEM: return Insert(t, reinterpret_cast<const TTVInsertStruct*>(lp));
    case TVM_DELETEITEM: {
        const HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
        if (!h || h == TVI_ROOT) {
            DeleteAll(t);
            return TRUE;
        }
        return DeleteItem(t, t.Find(h)) ? TRUE : FALSE;
    }
    case TVM_GETITEM: return GetItem(t, reinterpret_cast<TTVItem*>(lp));
    case TVM_SETITEM: return SetItem(t, reinterpret_cast<const TTVItem*>(lp));
    case TVM_GETITEMSTATE: {
        TItem* item = FromParam(t, LPARAM(wp));
        return item ? LRESULT(ItemState(t, *item) & UINT(lp)) : 0;
    }
    case TVM_GETCOUNT: return LRESULT(t.Items.size());
    case TVM_GETVISIBLECOUNT: return VisibleRows(t);
    case TVM_GETNEXTITEM: return NextItem(t, wp, lp);
    case TVM_EXPAND: {
        TItem* item = FromParam(t, lp);
        return item && Expand(t, item, wp, false) ? TRUE : FALSE;
    }
    case TVM_SELECTITEM: {
        TItem* item = lp ? FromParam(t, lp) : nullptr;
        // A zero handle means select nothing; a stale one is refused instead of clearing the
        // selection.
        if (lp && !item) return FALSE;
        switch (wp & 0xFF) {
        case TVGN_CARET: return SelectCaret(t, item, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_DROPHILITE:
            // The old target's row is marked before Drop changes and the new one after, so both
            // get repainted.
            InvalidateItem(t, t.Drop);
            t.Drop = item;
            InvalidateItem(t, item);
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!item) return FALSE;
            EnsureVisible(t, item);
            if (t.Dead || !t.Alive(item)) return FALSE;
            // SetTop clamps, so an item near the end doesn't reach the top: row 25 of 30 with 10
            // visible gives Top 20.
            SetTop(t, item->Row);
            return TRUE;
        default: return FALSE;
        }
    }
    case TVM_ENSUREVISIBLE: {
        TItem* item = FromParam(t, lp);
        if (!item) return FALSE;
        const Integer top = t.Top;
        EnsureVisible(t, item);
        return t.Top != top ? TRUE : FALSE;
    }
    case TVM_GETITEMRECT: return ItemRect(t, wp, lp);
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TTVHitTestInfo*>(lp);
        if (!info) return 0;
        TItem* item = nullptr;
        info->flags = HitTest(t, info->pt, &item);
        info->hItem = item ? item->Handle() : nullptr;
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_SORTCHILDREN:
    case TVM_SORTCHILDRENCB: {
        const TTVSortCB* cb = msg == TVM_SORTCHILDRENCB ? reinterpret_cast<const TTVSortCB*>(lp) : nullptr;
        if (msg == TVM_SORTCHILDRENCB && !cb) return FALSE;
        const HTREEITEM h = cb ? cb->hParent : reinterpret_cast<HTREEITEM>(lp);
        TItem* parent = nullptr;
        if (h && h != TVI_ROOT && !(parent = t.Find(h))) return FALSE;
        const bool ok = SortChildren(t, parent, wp != 0, cb);
        if (!t.Dead) RowsChanged(t);
        return ok ? TRUE : FALSE;
    }
    case TVM_CREATEDRAGIMAGE: {
        TItem* item = FromParam(t, lp);
        return item ? reinterpret_cast<LRESULT>(CreateDragImage(t, *item)) : 0;
    }

    // ---- label editing
    case TVM_EDITLABEL: return reinterpret_cast<LRESULT>(BeginEdit(t, FromParam(t, lp)));
    case TVM_ENDEDITLABELNOW:
        if (!t.Edit) return FALSE;
        EndEdit(t, wp != 0);
        return TRUE;
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(t.Edit);
    case TVM_GETISEARCHSTRING: {
        if (GetTickCount() - t.SearchTime >= SearchTimeout) t.Search.clear();
        // A null buffer asks for the length alone. Otherwise the caller must have room for the
        // string and its terminator.
        if (Char* out = reinterpret_cast<Char*>(lp)) {
            std::copy(t.Search.begin(), t.Search.end(), out);
            out[t.Search.size()] = 0;
        }
        return LRESULT(t.Search.size());
    }

    case WM_COMMAND:
        if (t.Edit && reinterpret_cast<HWND>(lp) == t.Edit && HIWORD(wp) == EN_CHANGE) SizeEditor(t);
        return 0;

    // ---- looks
    case TVM_GETINDENT: return t.Indent;
    case TVM_SETINDENT:
        t.Indent = std::max(0, Integer(LONG(wp)));
        RowsChanged(t);
        return TRUE;
    case TVM_GETITEMHEIGHT: return ItemHeight(t);
    case TVM_SETITEMHEIGHT: {
        const Integer old = ItemHeight(t);
        const Integer h = Integer(SmallInt(LOWORD(wp)));
        // Zero or a negative height returns to the computed one. Unless the style allows odd
        // heights, 21 becomes 20, and 1 becomes 2 rather than 0.
        t.ExplicitHeight = h <= 0 ? 0 : (t.Has(TVS_NONEVENHEIGHT) ? h : std::max(2, h & ~1));
        RowsChanged(t);
        UpdateScrollBar(t);
        return old;
    }
    case TVM_GETSCROLLTIME: return t.ScrollTime;
    case TVM_SETSCROLLTIME: {
        const UINT old = t.ScrollTime;
        t.ScrollTime = std::max<UINT>(100, UINT(wp));
        return old;
    }
    case TVM_GETBKCOLOR: return LRESULT(LONG(t.Back));
    case TVM_SETBKCOLOR: return SwapColour(t, t.Back, lp);
    case TVM_GETTEXTCOLOR: return LRESULT(LONG(t.TextColor));
    case TVM_SETTEXTCOLOR: return SwapColour(t, t.TextColor, lp);
    case TVM_GETLINECOLOR: return LRESULT(LONG(t.LineColor));
    case TVM_SETLINECOLOR: return SwapColour(t, t.LineColor, lp);
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wp == TVSIL_STATE ? t.StateList : wp == TVSIL_NORMAL ? t.Normal : nullptr);
    case TVM_SETIMAGELIST: return SetImageList(t, wp, lp);
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(NeedTip(t));
    case TVM_SETTOOLTIPS: {
        // the tool tip given stays its giver's; the one made here goes
        HideTip(t);
        const HWND old = t.Tip;
        t.Tip = reinterpret_cast<HWND>(wp);
        t.OwnTip = false;
        return reinterpret_cast<LRESULT>(old);
    }
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<TNMHdr*>(lp);
        if (hdr && t.Tip && hdr->hwndFrom == t.Tip && hdr->code == TTN_NEEDTEXT)
            return AnswerTip(t, *reinterpret_cast<TNMTTDispInfo*>(lp));
        return DefWindowProc(t.Wnd, msg, wp, lp);
    }
    case WM_MOUSELEAVE:
        HideTip(t);
        return DefWindowProc(t.Wnd, msg, wp, lp);
    case WM_SETFONT:
        TakeFont(t, reinterpret_cast<HFONT>(wp));
        if (LOWORD(std::uintptr_t(lp))) InvalidateAll(t);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(t.Font);
    case WM_SETREDRAW:
        t.Redraw = wp != 0;
        DefWindowProc(t.Wnd, msg, wp, lp);
        // InvalidateAll does nothing while Redraw is off, so turning it on has to catch up on the
        // bar and the whole window.
        if (t.Redraw) {
            UpdateScrollBar(t);
            InvalidateAll(t);
        }
        return 0;

    // ---- scrolling
    case WM_SIZE:
        // The rows are the same, but a taller window fits more of them; EnsureRows clamps Top only
        // when it rebuilds.
        t.RowsDirty = true;
        UpdateScrollBar(t);
        InvalidateAll(t);
        return 0;
    case WM_VSCROLL: {
        HideTip(t);
        EnsureRows(t);
        const Integer page = std::max(1, VisibleRows(t));
        switch (LOWORD(wp)) {
        case SB_LINEUP: SetTop(t, t.Top - 1); break;
        case SB_LINEDOWN: SetTop(t, t.Top + 1); break;
        case SB_PAGEUP: SetTop(t, t.Top - page); break;
        case SB_PAGEDOWN: SetTop(t, t.Top + page); break;
        case SB_TOP: SetTop(t, 0); break;
        case SB_BOTTOM: SetTop(t, Integer(t.Rows.size())); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(t, Integer(HIWORD(wp))); break;
        default: break;
        }
        UpdateScrollBar(t);
        return 0;
    }
    case WM_MOUSEWHEEL:
        HideTip(t);
        // One notch forward moves three rows up. The integer division drops partial notches, so a
        // delta of 60 doesn't scroll.
        SetTop(t, t.Top - (GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA) * 3);
        UpdateScrollBar(t);
        return 0;

    // ---- input
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        t.Focused = msg == WM_SETFOCUS;
        InvalidateItem(t, t.Caret);
        TNMHdr hdr;
        Notify(t, t.Focused ? NM_SETFOCUS : NM_KILLFOCUS, hdr);
        return 0;
    }
    case WM_KEYDOWN:
        KeyDown(t, Word(wp));
        return 0;
    case WM_CHAR:
        CharTyped(t, Char(wp));
        return 0;
    case WM_LBUTTONDOWN:
        ButtonDown(t, LParamToPoint(lp));
        return 0;
    case WM_LBUTTONDBLCLK:
        DoubleClick(t, LParamToPoint(lp));
        return 0;
    case WM_RBUTTONDOWN:
        RightButtonDown(t, LParamToPoint(lp));
        return 0;
    case WM_MOUSEMOVE:
        if (t.Has(TVS_TRACKSELECT)) {
            TItem* item = nullptr;
            const UINT hit = HitTest(t, LParamToPoint(lp), &item);
            if (!t.Dead) SetHot(t, (hit & TVHT_ONITEM) ? item : nullptr);
        }
        // A tip already up is still tracked after the style turns tips off.
        if (!t.Dead && (t.TipItem || !t.Has(TVS_NOTOOLTIPS))) TrackTip(t, LParamToPoint(lp));
        return 0;
    case WM_TIMER:
        if (wp == EditTimer) {
            // The timer is used once. The pending item is cleared before editing starts, and
            // editing begins only if that item is still the caret.
            KillTimer(t.Wnd, EditTimer);
            TItem* item = t.PendingEdit;
            t.PendingEdit = nullptr;
            if (item && t.Alive(item) && item == t.Caret) BeginEdit(t, item);
            return 0;
        }
        return DefWindowProc(t.Wnd, msg, wp, lp);

    // ---- painting
    case WM_PAINT: {
        // A DC passed in wParam is painted into directly, without BeginPaint and EndPaint.
        if (HDC dc = reinterpret_cast<HDC>(wp)) {
            Paint(t, dc);
            return 0;
        }
        TPaintStruct ps;
        HDC dc = BeginPaint(t.Wnd, ps);
        UpdateScrollBar(t);
        Paint(t, dc);
        // Painting may run parent code that destroys the window, and then there is nothing left to
        // end.
        if (!t.Dead) EndPaint(t.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(t, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCPAINT:
        // Default handling goes first, so that the control's own frame ends up on top.
        DefWindowProc(t.Wnd, msg, wp, lp);
        PaintControlNonClient(t.Wnd, false);
        return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
    case WM_SYSCOLORCHANGE:
        RowsChanged(t);
        return 0;
    default: return DefWindowProc(t.Wnd, msg, wp, lp);
    }
}

} // namespace treeview

using namespace treeview;

// WM_NCCREATE makes the tree and WM_NCDESTROY drops it; messages outside that span get default
// handling. The local shared pointer keeps the tree alive until this call returns, even if a
// nested message removes it from the map.
LRESULT TreeViewWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TTreePtr t = Msg == WM_NCCREATE ? nullptr : FindTree(hWnd);
    if (!t) {
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        t = std::make_shared<TTree>();
        t->Wnd = hWnd;
        t->MeasureDC = CreateCompatibleDC(nullptr);
        TakeFont(*t, nullptr);
        Trees()[hWnd] = t;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Set before the map entry goes, so calls still on the stack for this window see it and
        // stop.
        t->Dead = true;
        Trees().erase(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (t->Dead) return 0;
    return Handle(*t, Msg, wParam, lParam);
}

// Drops the trees without deletion notices to their parents.
void ResetTreeViewWindows() {
    Trees().clear();
    ForgetEditors();
}

namespace {
// Registers the procedure during static initialisation; the constant exists for that side effect.
const bool gTreeViewClass = [] {
    SetSystemClassProc(u"SysTreeView32", WndProcPointer(&TreeViewWndProc));
    return true;
}();
} // namespace

} // namespace velmora
