// A tree-view window's input: keys (navigation, expansion, check boxes,
// type-ahead), the mouse (buttons, check boxes, selection, the drag start,
// the delayed label edit of a second click) and label editing in an "EDIT"
// child whose keys the tree reads first.
#include "platform/windowclasses/treeviewwnd_internal.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/imagelist.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timers.h"

#include <algorithm>
#include <map>

namespace velmora::treeview {

namespace {

// The tree that owns a label editor, by the editor's window.
std::map<HWND, HWND>& Editors() {
    // Keyed by editor because EditorProc receives just the editor's handle and has to find its
    // tree from it. BeginEdit adds the entry and each way of ending the edit erases it.
    static std::map<HWND, HWND> editors;
    return editors;
}

} // namespace

// This drops the map entries alone and destroys no window. An editor that still exists is then
// without an owner, and EditorProc hands its messages to DefWindowProc.
void ForgetEditors() { Editors().clear(); }

// ---- label editing

LRESULT EditorProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// The editor exists (hidden) while the parent hears TVN_BEGINLABELEDIT, so
// that it can take it through TVM_GETEDITCONTROL; a refusal destroys it.
HWND BeginEdit(TTree& t, TItem* item) {
    if (!item || t.Dead) return nullptr;
    // Ending a running edit sends TVN_ENDLABELEDIT, and the handler may delete the new item. So
    // Alive tests the bare pointer before item->Id is read from it.
    if (t.Edit) EndEdit(t, false);
    if (t.Dead || !t.Alive(item)) return nullptr;
    // From here the item is held by id and not by pointer: the calls below can run the parent's
    // code, which may delete the item or destroy the tree. After each of them t.Dead is tested and
    // Find turns the id back into a pointer, or null if the item went.
    const std::uintptr_t id = item->Id;
    EnsureVisible(t, item);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return nullptr;
    String text = DisplayText(t, *item);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return nullptr;
    // Painting sends NM_CUSTOMDRAW to the parent, so the item is looked up once more before its
    // geometry is read.
    UpdateWindow(t.Wnd);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return nullptr;
    const TItemGeometry g = Geometry(t, *item);
    // Made over the label; sized to its text once the parent lets it open.
    HWND edit = CreateWindowEx(0, u"EDIT", text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | ES_LEFT, g.Text.Left,
                               g.Text.Top, g.Text.Width(), g.Text.Height(), t.Wnd, 0, nullptr, nullptr);
    if (!edit) return nullptr;
    SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(t.Font), 0);
    SendMessage(edit, EM_LIMITTEXT, WPARAM(LabelMax - 1), 0);
    // Selects the whole label, so the first character typed replaces it.
    SendMessage(edit, EM_SETSEL, 0, -1);
    t.Edit = edit;
    t.EditItem = item;
    // Puts EditorProc in front of the EDIT's own procedure. The old one is kept in t.EditProc,
    // because EditorProc passes on whatever it doesn't handle itself.
    t.EditProc = reinterpret_cast<TFNWndProc>(SetWindowLongPtr(edit, GWLP_WNDPROC, LONG_PTR(WndProcPointer(&EditorProc))));
    Editors()[edit] = t.Wnd;

    TNMTVDispInfo di;
    FillItem(t, item, di.item);
    di.item.mask |= TVIF_TEXT;
    di.item.pszText = text.data();
    // The capacity counts the terminating null: a label of 5 characters gives 6.
    di.item.cchTextMax = Integer(text.size()) + 1;
    const LRESULT refused = Notify(t, TVN_BEGINLABELEDIT, di.hdr);
    item = t.Dead ? nullptr : t.Find(reinterpret_cast<HTREEITEM>(id));
    // The edit goes on if the tree and item are still there, the parent answered zero and t.Edit
    // is still this editor. A handler that ended the edit, or started another, has changed t.Edit,
    // and that newer state must be left alone.
    if (t.Dead || refused || !item || t.Edit != edit) {
        if (!t.Dead && t.Edit == edit) {
            // Cleared before DestroyWindow, so that a focus loss during the destruction finds no
            // current edit and sends no TVN_ENDLABELEDIT for one the parent refused.
            t.Edit = nullptr;
            t.EditItem = nullptr;
        }
        Editors().erase(edit);
        if (IsWindow(edit)) DestroyWindow(edit);
        return nullptr;
    }
    SizeEditor(t);
    if (t.Dead || t.Edit != edit) return nullptr;
    // Shown before it takes the focus, and both after the parent's consent; until here the user
    // has seen nothing of the editor.
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    return edit;
}

// The editor as wide as its text and a margin (at least 48 pixels), up to
// the client's right edge; it grows as the text does.
void SizeEditor(TTree& t) {
    const HWND edit = t.Edit;
    if (!edit || !IsWindow(edit)) return;
    TRect r;
    GetWindowRect(edit, r);
    TPoint topLeft = r.TopLeft();
    // The window rectangle is in screen coordinates, while the room to the right is measured in
    // the tree's client area.
    ScreenToClient(t.Wnd, topLeft);
    const String text = GetWindowTextString(edit);
    SelectObject(t.MeasureDC, t.Font);
    TSize extent{0, 0};
    GetTextExtentPoint32(t.MeasureDC, text.c_str(), Integer(text.size()), &extent);
    // With the editor's left edge at 250 in a client 300 wide, a text 100 wide asks for 116 but
    // gets the 50 that are left. With the edge at 280 just 20 are left, and the minimum of 48 wins
    // even though it passes the client's edge.
    const Integer width =
        std::min(std::max(extent.cx + 16, 48), std::max(48, ClientRect(t).Width() - topLeft.X));
    if (width == r.Width()) return;
    SetWindowPos(edit, nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void EndEdit(TTree& t, bool cancel) {
    // Hiding or destroying the editor can take its focus away, and WM_KILLFOCUS calls back into
    // here through EditorProc. Ending stops that second run, which would notify the parent twice.
    if (!t.Edit || t.Ending) return;
    t.Ending = true;
    const HWND edit = t.Edit;
    TItem* item = t.EditItem;
    // Read before the parent is told, since its handler may destroy the tree and the editor with
    // it.
    const String text = GetWindowTextString(edit);
    ShowWindow(edit, SW_HIDE);
    // The item may have been deleted during the edit. Then nobody is notified and just the editor
    // is cleaned up.
    if (item && t.Alive(item)) {
        const std::uintptr_t id = item->Id;
        TNMTVDispInfo di;
        FillItem(t, item, di.item);
        di.item.mask |= TVIF_TEXT;
        String buffer = text;
        // A cancelled edit is reported too, with a null text. The parent gets a copy in buffer, so
        // what it writes there doesn't reach the text stored in the item below.
        di.item.pszText = cancel ? nullptr : buffer.data();
        di.item.cchTextMax = cancel ? 0 : Integer(buffer.size()) + 1;
        const LRESULT accept = Notify(t, TVN_ENDLABELEDIT, di.hdr);
        item = t.Dead ? nullptr : t.Find(reinterpret_cast<HTREEITEM>(id));
        // The new label is kept if the parent answers nonzero and the edit wasn't cancelled.
        if (item && accept && !cancel) {
            // An item with a call-back text stores no label of its own, so the parent is asked to
            // keep the new one through TVN_SETDISPINFO.
            if (item->TextCallback) {
                TNMTVDispInfo set;
                FillItem(t, item, set.item);
                set.item.mask |= TVIF_TEXT;
                set.item.pszText = buffer.data();
                set.item.cchTextMax = Integer(buffer.size()) + 1;
                Notify(t, TVN_SETDISPINFO, set.hdr);
            } else {
                item->Text = text;
                t.RowsDirty = true;
            }
        }
    }
    if (!t.Dead) {
        // The tree's edit state is reset before DestroyWindow, so that messages sent during the
        // destruction find no edit in progress.
        t.Edit = nullptr;
        t.EditItem = nullptr;
        t.Ending = false;
        Editors().erase(edit);
        // Asked before the window goes. The tree takes the focus back if the editor had it; if the
        // user moved it to another window, it stays there.
        const bool hadFocus = GetFocus() == edit;
        DestroyWindow(edit);
        if (hadFocus && IsWindow(t.Wnd)) SetFocus(t.Wnd);
        InvalidateAll(t);
    } else {
        Editors().erase(edit);
        if (IsWindow(edit)) DestroyWindow(edit);
    }
}

LRESULT EditorProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    auto owner = Editors().find(hWnd);
    const HWND treeWnd = owner == Editors().end() ? nullptr : owner->second;
    // The shared pointer keeps the TTree object in memory until this procedure returns, even if a
    // handler called from EndEdit destroys the tree window.
    std::shared_ptr<TTree> t = treeWnd ? FindTree(treeWnd) : nullptr;
    // Fetched before the switch, because EndEdit may change the edit state. A window that isn't
    // its tree's current editor gets DefWindowProc.
    const TFNWndProc old = t && t->Edit == hWnd ? t->EditProc : WndProcPointer(&DefWindowProc);
    if (t && t->Edit == hWnd) {
        switch (Msg) {
        // Asks the dialog manager for every key. Otherwise, in a dialog, Return and Escape would
        // go to the default and cancel buttons and not end the edit.
        case WM_GETDLGCODE: return CallWindowProc(old, hWnd, Msg, wParam, lParam) | DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN || wParam == VK_ESCAPE) {
                EndEdit(*t, wParam == VK_ESCAPE);
                return 0;
            }
            break;
        case WM_CHAR:
            // The character messages of Return and Escape (0x1B) are dropped, so the EDIT doesn't
            // treat them as input.
            if (wParam == u'\r' || wParam == 0x1B) return 0;
            break;
        case WM_KILLFOCUS: {
            // The EDIT handles its focus loss first, because EndEdit destroys the window. Leaving
            // the editor accepts the text, as Return does.
            const LRESULT r = CallWindowProc(old, hWnd, Msg, wParam, lParam);
            EndEdit(*t, false);
            return r;
        }
        default: break;
        }
    }
    return CallWindowProc(old, hWnd, Msg, wParam, lParam);
}

// ---- tool tips

HWND NeedTip(TTree& t) {
    // A tip window may have been destroyed from outside. Its handle is forgotten here, so that a
    // new one can be made below.
    if (t.Tip && !IsWindow(t.Tip)) {
        t.Tip = nullptr;
        t.OwnTip = false;
    }
    if (!t.Tip && !t.Has(TVS_NOTOOLTIPS)) {
        t.Tip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, TOOLTIPS_CLASS, u"", WS_POPUP | WS_BORDER, 0, 0, 0, 0,
                               t.Wnd, 0, nullptr, nullptr);
        // OwnTip is set for a window created here, which tells it apart from a tip that came from
        // elsewhere.
        t.OwnTip = t.Tip != nullptr;
    }
    return t.Tip;
}

void HideTip(TTree& t) {
    // With TipItem cleared, the next TrackTip over the same item counts as a new one and can show
    // the tip again.
    t.TipItem = nullptr;
    if (t.Tip && IsWindow(t.Tip) && IsWindowVisible(t.Tip)) ShowWindow(t.Tip, SW_HIDE);
}

void TrackTip(TTree& t, TPoint p) {
    TItem* item = nullptr;
    const UINT hit = HitTest(t, p, &item);
    if (t.Dead) return;
    if (!(hit & TVHT_ONITEMLABEL)) item = nullptr;
    // Mouse moves within one label end here, so the tip isn't rebuilt for each of them.
    if (item == t.TipItem) return;
    HideTip(t);
    if (!item || t.Has(TVS_NOTOOLTIPS) || t.Edit) return;
    const std::uintptr_t id = item->Id;
    const TItemGeometry g = Geometry(t, *item);
    if (t.Dead || !(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return;
    // A tip is for labels cut off at the client's right edge; one that fits needs none.
    if (g.Text.Right <= ClientRect(t).Right) return;
    const HWND tip = NeedTip(t);
    if (!tip) return;
    // Set before the request is sent, because AnswerTip takes the item from here.
    t.TipItem = item;
    // The tool's window answers first: the tree's owner may take the request.
    TNMTTDispInfo info;
    info.hdr.hwndFrom = tip;
    info.hdr.idFrom = reinterpret_cast<UINT_PTR>(t.Wnd);
    info.hdr.code = TTN_NEEDTEXT;
    info.uFlags = TTF_IDISHWND;
    info.lpszText = info.szText;
    SendMessage(t.Wnd, WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
    if (t.Dead || t.TipItem != t.Find(reinterpret_cast<HTREEITEM>(id)) || !IsWindow(tip)) return;
    const String text = info.lpszText ? String(info.lpszText) : String();
    if (text.empty()) return;
    SetWindowText(tip, text.c_str());
    SendMessage(tip, WM_SETFONT, reinterpret_cast<WPARAM>(t.Font), 0);
    SelectObject(t.MeasureDC, t.Font);
    TSize extent{0, 0};
    GetTextExtentPoint32(t.MeasureDC, text.c_str(), Integer(text.size()), &extent);
    // The tip is laid over the label itself, at its top left corner, and the size leaves a small
    // margin around the full text.
    TPoint at{g.Text.Left, g.Text.Top};
    ClientToScreen(t.Wnd, at);
    SetWindowPos(tip, HWND_TOP, at.X, at.Y, extent.cx + 6, std::max(g.Text.Height(), extent.cy + 2),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // A leave request is used up once it is delivered, so it is made anew with each tip shown.
    TTrackMouseEvent leave;
    leave.dwFlags = TME_LEAVE;
    leave.hwndTrack = t.Wnd;
    TrackMouseEvent(leave);
}

LRESULT AnswerTip(TTree& t, TNMTTDispInfo& info) {
    TItem* item = t.TipItem;
    if (!item || !t.Alive(item)) return 0;
    // Kept in the tree and not in a local, because the sender reads the text through info.lpszText
    // after this function has returned.
    t.TipText = DisplayText(t, *item);
    if (t.Dead) return 0;
    info.lpszText = t.TipText.data();
    return 0;
}

// ---- check boxes

void ToggleCheck(TTree& t, TItem* item) {
    if (!item || !t.Has(TVS_CHECKBOXES)) return;
    UINT index = item->StateImage();
    // State image 0 means that the item has no check box, so there is nothing to toggle.
    if (index == 0) return;
    Integer count = 2;
    // Image 0 of the state list isn't used, so a list of 3 images has states 1 and 2: 1 goes to 2,
    // and 2 goes back to 1. A longer list cycles through all its states, and without a list two
    // are assumed.
    if (TCustomImageList* list = ImageListOf(t.StateList)) count = std::max(1, list->GetCount() - 1);
    index = index + 1 > UINT(count) ? 1 : index + 1;
    item->State = (item->State & ~TVIS_STATEIMAGEMASK) | INDEXTOSTATEIMAGEMASK(index);
    InvalidateItem(t, item);
}

// ---- keys and mouse

void SetHot(TTree& t, TItem* item) {
    if (item == t.Hot) return;
    // Both items change their look: the old one loses the highlight and the new one gets it.
    // Either can be null.
    InvalidateItem(t, t.Hot);
    t.Hot = item;
    InvalidateItem(t, item);
}

void ExpandAll(TTree& t, TItem* item) {
    if (!item) return;
    const std::uintptr_t rootId = item->Id;
    // A stack of ids takes the place of recursion. Each Expand can notify the parent, which may
    // delete items still waiting; an id that Find no longer knows is skipped.
    std::vector<std::uintptr_t> pending{rootId};
    while (!pending.empty() && !t.Dead) {
        const std::uintptr_t id = pending.back();
        pending.pop_back();
        TItem* i = t.Find(reinterpret_cast<HTREEITEM>(id));
        if (!i) continue;
        if (!i->Expanded()) Expand(t, i, TVE_EXPAND, true);
        if (t.Dead) return;
        if (!(i = t.Find(reinterpret_cast<HTREEITEM>(id)))) continue;
        // The children are read after the expansion, since a parent may add them while it is being
        // told.
        std::vector<std::uintptr_t> kids;
        for (TItem* c = i->First; c; c = c->Next) kids.push_back(c->Id);
        // Pushed in reverse, so that the first child is popped first and its whole branch is done
        // before the second child's.
        pending.insert(pending.end(), kids.rbegin(), kids.rend());
    }
}

void KeyDown(TTree& t, Word vk) {
    TNMTVKeyDown kd;
    kd.wVKey = vk;
    // The parent hears of the key before anything else happens, even in an empty tree. The caret
    // and rows are read afterwards because the handler may change them.
    Notify(t, TVN_KEYDOWN, kd.hdr);
    if (t.Dead) return;
    EnsureRows(t);
    if (t.Rows.empty()) return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    TItem* caret = t.Caret;
    // -1 stands for no caret, or a caret without a row; the movement keys then go to the first
    // row.
    const Integer row = caret && caret->Row >= 0 ? caret->Row : -1;
    const Integer last = Integer(t.Rows.size()) - 1;
    // A page is one row less than what is visible, so that one row stays in view: with 10 visible
    // rows it moves by 9. It is at least 1, so that a very low window still moves.
    const Integer page = std::max(1, VisibleRows(t) - 1);
    auto select = [&](Integer r) {
        // Clamping lets the callers pass any row. With 20 rows, page down from row 15 asks for 24
        // and gets 19.
        r = std::clamp(r, 0, last);
        SelectCaret(t, t.Rows[std::size_t(r)], TVC_BYKEYBOARD);
    };
    if (ctrl && (vk == VK_UP || vk == VK_DOWN || vk == VK_PRIOR || vk == VK_NEXT || vk == VK_HOME || vk == VK_END)) {
        // Ctrl scrolls without moving the caret
        switch (vk) {
        case VK_UP: SetTop(t, t.Top - 1); break;
        case VK_DOWN: SetTop(t, t.Top + 1); break;
        case VK_PRIOR: SetTop(t, t.Top - page); break;
        case VK_NEXT: SetTop(t, t.Top + page); break;
        case VK_HOME: SetTop(t, 0); break;
        default: SetTop(t, last); break;
        }
        return;
    }
    switch (vk) {
    case VK_UP: select(row < 0 ? 0 : row - 1); break;
    case VK_DOWN: select(row < 0 ? 0 : row + 1); break;
    case VK_HOME: select(0); break;
    case VK_END: select(last); break;
    case VK_PRIOR: select(row < 0 ? 0 : row - page); break;
    case VK_NEXT: select(row < 0 ? 0 : row + page); break;
    case VK_LEFT:
        // Left first collapses an open item and, on the next press, goes to its parent. Right
        // mirrors this: it opens the item, then enters its first child.
        if (!caret) select(0);
        else if (caret->Expanded() && HasChildren(t, *caret)) Expand(t, caret, TVE_COLLAPSE, true);
        else if (caret->Parent) SelectCaret(t, caret->Parent, TVC_BYKEYBOARD);
        break;
    case VK_RIGHT:
        if (!caret) select(0);
        else if (!caret->Expanded() && HasChildren(t, *caret)) Expand(t, caret, TVE_EXPAND, true);
        else if (caret->Expanded() && caret->First) SelectCaret(t, caret->First, TVC_BYKEYBOARD);
        break;
    case VK_BACK:
        if (caret && caret->Parent) SelectCaret(t, caret->Parent, TVC_BYKEYBOARD);
        break;
    case VK_ADD:
        if (caret) Expand(t, caret, TVE_EXPAND, true);
        break;
    case VK_SUBTRACT:
        if (caret) Expand(t, caret, TVE_COLLAPSE, true);
        break;
    case VK_MULTIPLY:
        if (caret) ExpandAll(t, caret);
        break;
    case VK_SPACE:
        if (caret) ToggleCheck(t, caret);
        break;
    case VK_RETURN: {
        TNMHdr hdr;
        Notify(t, NM_RETURN, hdr);
        break;
    }
    default: break;
    }
}

// Type-ahead: characters typed within a second of each other make one
// prefix; the next shown item (the caret's own while the prefix grows)
// whose label starts with it, without case, becomes the caret.
void CharTyped(TTree& t, Char ch) {
    if (ch < u' ') return;
    EnsureRows(t);
    if (t.Rows.empty()) return;
    const Cardinal now = GetTickCount();
    // The subtraction of tick counts stays right when the counter wraps around to zero.
    const bool extend = !t.Search.empty() && now - t.SearchTime < SearchTimeout;
    t.SearchTime = now;
    // The same single character typed again doesn't grow the prefix. "a" then "a" searches for "a"
    // once more, from the row after the caret, and so steps through the items that begin with it.
    if (extend && !(t.Search.size() == 1 && t.Search[0] == ch)) t.Search += ch;
    else t.Search = String(1, ch);
    const Integer count = Integer(t.Rows.size());
    const Integer caretRow = t.Caret && t.Caret->Row >= 0 ? t.Caret->Row : -1;
    const Integer start = t.Search.size() > 1 ? std::max(caretRow, 0) : caretRow + 1;
    const String wanted = AnsiUpperCase(t.Search);
    for (Integer k = 0; k < count; ++k) {
        // The search wraps around. With 5 rows and the caret on row 2, a single character tries
        // rows 3, 4, 0, 1 and, last, the caret's own row 2.
        TItem* item = t.Rows[std::size_t((start + k) % count)];
        const String label = DisplayText(t, *item);
        if (t.Dead) return;
        EnsureRows(t);
        if (AnsiUpperCase(label.substr(0, wanted.size())) == wanted) {
            SelectCaret(t, item, TVC_BYKEYBOARD);
            return;
        }
    }
}

// Waits for the press to end or to become a drag, as the platform's drag
// detection does: the button-up is taken here. True for a drag.
bool DetectDrag(TTree& t, TPoint start, UINT upMsg) {
    const Integer dx = std::max(1, GetSystemMetrics(SM_CXDRAG)), dy = std::max(1, GetSystemMetrics(SM_CYDRAG));
    // The capture brings the moves and the button-up to the tree even when the pointer leaves its
    // window.
    SetCapture(t.Wnd);
    bool drag = false;
    for (;;) {
        TMsg m;
        if (!PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) {
            if (!WaitMessage()) break;
            continue;
        }
        if (m.message == upMsg) break;
        if (m.message == WM_MOUSEMOVE && m.hwnd == t.Wnd) {
            const TPoint p = LParamToPoint(m.lParam);
            // With a threshold of 4 and a press at X 100, a move to 103 is still a click and one
            // to 104 is a drag. Either axis is enough.
            if (std::abs(p.X - start.X) >= dx || std::abs(p.Y - start.Y) >= dy) {
                drag = true;
                break;
            }
            continue;
        }
        if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
        // Other mouse messages are swallowed while the button is held, so that they can't start a
        // second action within this one.
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
        if (m.message == WM_QUIT) {
            // The quit message was taken from the queue here. It is posted again so that the
            // application's own message loop sees it and ends.
            PostQuitMessage(Integer(m.wParam));
            break;
        }
        TranslateMessage(m);
        DispatchMessage(m);
        // A dispatched message may destroy the tree or move the capture elsewhere, and then the
        // wait is over. False is returned in that case too, so callers test t.Dead themselves.
        if (t.Dead || GetCapture() != t.Wnd) break;
    }
    if (!t.Dead && GetCapture() == t.Wnd) ReleaseCapture();
    return drag;
}

void BeginDrag(TTree& t, TItem* item, TPoint p, UINT code) {
    if (t.Has(TVS_DISABLEDRAGDROP)) return;
    TNMTreeView nm;
    FillItem(t, item, nm.itemNew);
    // The point is where the button went down, not where the pointer was when the drag was
    // recognised.
    nm.ptDrag = p;
    Notify(t, code, nm.hdr);
}

// A press takes the focus first; then what lies under it. False when the
// tree went meanwhile.
bool FocusAndHit(TTree& t, TPoint p, TItem*& item, UINT& hit) {
    // The focus change can end a label edit, whose notifications may delete items. The hit test
    // therefore comes after it, so that item is not stale.
    if (GetFocus() != t.Wnd) {
        SetFocus(t.Wnd);
        if (t.Dead) return false;
    }
    item = nullptr;
    hit = HitTest(t, p, &item);
    return !t.Dead;
}

void ButtonDown(TTree& t, TPoint p) {
    HideTip(t);
    // Noted before FocusAndHit gives the tree the focus: a click that merely brings the focus must
    // not open the label editor further down.
    const bool hadFocus = t.Focused;
    TItem* item;
    UINT hit;
    if (!FocusAndHit(t, p, item, hit)) return;
    // The expand button acts on the press itself, without waiting for the release and without
    // NM_CLICK.
    if (item && (hit & TVHT_ONITEMBUTTON)) {
        Expand(t, item, TVE_TOGGLE, true);
        return;
    }
    if (item && (hit & TVHT_ONITEMSTATEICON) && t.Has(TVS_CHECKBOXES)) {
        ToggleCheck(t, item);
        TNMHdr hdr;
        Notify(t, NM_CLICK, hdr);
        return;
    }
    const bool onItem = item && ((hit & TVHT_ONITEM) || (t.Has(TVS_FULLROWSELECT) && (hit & TVHT_ONITEMRIGHT)));
    if (!onItem) {
        // The release is awaited here as well, so NM_CLICK comes after it. A drag that starts on
        // empty space is not reported.
        if (DetectDrag(t, p, WM_LBUTTONUP) || t.Dead) return;
        TNMHdr hdr;
        Notify(t, NM_CLICK, hdr);
        return;
    }
    const std::uintptr_t id = item->Id;
    // Compared now, because the messages dispatched in DetectDrag and the NM_CLICK handler can
    // both move the caret.
    const bool wasCaret = item == t.Caret;
    if (DetectDrag(t, p, WM_LBUTTONUP)) {
        if (!t.Dead && (item = t.Find(reinterpret_cast<HTREEITEM>(id)))) BeginDrag(t, item, p, TVN_BEGINDRAG);
        return;
    }
    if (t.Dead) return;
    TNMHdr hdr;
    // A nonzero answer means the parent has dealt with the click, and the caret stays where it is.
    if (Notify(t, NM_CLICK, hdr) || t.Dead) return;
    if (!(item = t.Find(reinterpret_cast<HTREEITEM>(id)))) return;
    if (wasCaret && hadFocus && (hit & TVHT_ONITEMLABEL) && t.Has(TVS_EDITLABELS)) {
        // a second click on the selected label edits it unless a double click follows
        t.PendingEdit = item;
        SetTimer(t.Wnd, EditTimer, GetDoubleClickTime(), nullptr);
        return;
    }
    SelectCaret(t, item, TVC_BYMOUSE);
}

void DoubleClick(TTree& t, TPoint p) {
    // The first click of the pair may have started the timer for a label edit; the double click
    // takes its place.
    KillTimer(t.Wnd, EditTimer);
    t.PendingEdit = nullptr;
    TItem* item = nullptr;
    const UINT hit = HitTest(t, p, &item);
    if (t.Dead) return;
    if (item && (hit & TVHT_ONITEMBUTTON)) {
        Expand(t, item, TVE_TOGGLE, true);
        return;
    }
    // Id 0 stands for no item. A double click on empty space is still reported but expands
    // nothing.
    const std::uintptr_t id = item ? item->Id : 0;
    TNMHdr hdr;
    const LRESULT handled = Notify(t, NM_DBLCLK, hdr);
    if (t.Dead || handled || !id) return;
    item = t.Find(reinterpret_cast<HTREEITEM>(id));
    if (item && (hit & TVHT_ONITEM)) Expand(t, item, TVE_TOGGLE, true);
}

void RightButtonDown(TTree& t, TPoint p) {
    HideTip(t);
    TItem* item;
    UINT hit;
    if (!FocusAndHit(t, p, item, hit)) return;
    // Unlike the left button, the right one doesn't move the caret; the item is needed just for
    // the drag.
    const std::uintptr_t id = item ? item->Id : 0;
    if (DetectDrag(t, p, WM_RBUTTONUP)) {
        if (!t.Dead && id && (item = t.Find(reinterpret_cast<HTREEITEM>(id))) && (hit & TVHT_ONITEM))
            BeginDrag(t, item, p, TVN_BEGINRDRAG);
        return;
    }
    if (t.Dead) return;
    TNMHdr hdr;
    // A nonzero answer to NM_RCLICK suppresses WM_CONTEXTMENU, which would otherwise follow with
    // the press point in screen coordinates.
    if (Notify(t, NM_RCLICK, hdr) || t.Dead) return;
    TPoint screen = p;
    ClientToScreen(t.Wnd, screen);
    SendMessage(t.Wnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(t.Wnd), PointToLParam(screen));
}


} // namespace velmora::treeview
