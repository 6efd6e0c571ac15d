/*
 * Implements the "LISTBOX" window class. ListBoxWndProc looks up a window's state in a map, which
 * gains an entry at WM_NCCREATE and loses it at WM_NCDESTROY, and passes the message to Handle.
 * Keys, characters and the mouse end in UserSelect, which sends LBN_SELCHANGE when the selection
 * really changed; the LB_ messages set the same fields directly and send no such notification.
 * Changes to rows, selection or scroll position end in Redraw, which brings the top row into
 * range, updates the bar and invalidates. A message sent to the listener may destroy the list, so
 * the senders test IsWindow afterwards and set Dead.
 */
#include "platform/windowclasses/listboxwnd.h"

#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/windowclasses/listitems.h"
#include "platform/windowclasses/ncpaint.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"

#include <algorithm>
#include <map>
#include <memory>

namespace velmora {

namespace {

// The state of one list. Sel, Caret and Anchor are row indexes with -1 for none. Sel counts only
// in a single-selection list; with multiple or extended selection each row carries its own
// Selected flag.
struct TListBoxWnd {
    HWND Wnd = nullptr;
    // Set once the window is gone. A function that sent a message out must test it before touching
    // the window again.
    Boolean Dead = false;
    TListItems Items;
    Integer Sel = -1;    // the selected row of a single-selection list
    Integer Caret = -1;  // the row with the focus rectangle
    Integer Anchor = -1; // where an extended selection starts
    // The first row shown. Code may push it out of range as long as Redraw follows, which clamps
    // it.
    Integer Top = 0;
    // The height of every row in pixels, except with LBS_OWNERDRAWVARIABLE, where it is only the
    // height proposed to the parent when a row is measured.
    Integer ItemHeight = 16;
    Integer FontHeight = 16;
    HFONT Font = nullptr;
    // Serves font metrics outside painting. Owned by this struct and deleted with it.
    HDC MeasureDC = nullptr;
    Boolean Focused = false;
    // True while a pressed button drags the selection; stays false in an LBS_MULTIPLESEL list.
    Boolean Tracking = false;
    Integer HorzExtent = 0;
    // Tab stops in dialog units (LB_SETTABSTOPS); one value: every stop
    // that far apart. Used with LBS_USETABSTOPS.
    Integer TabStop = 32;
    Integer ScrollX = 0;
    // Created with WS_VSCROLL: the bar comes and goes with the rows, and
    // hiding it takes the style away, so the wish is kept here.
    Boolean VScroll = false;
    HWND Owner = nullptr; // hears the notifications instead of the parent

    // Runs when the last shared pointer goes, which can be later than WM_NCDESTROY if an outer
    // call is still handling a message.
    ~TListBoxWnd() {
        if (MeasureDC) DeleteDC(MeasureDC);
    }

    // Read from the window at each use, so a changed style takes effect without a copy to keep in
    // step.
    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    // LBS_EXTENDEDSEL wins when both selection styles are set.
    Boolean Multiple() const { return (Style() & LBS_MULTIPLESEL) != 0 && !Extended(); }
    Boolean Extended() const { return (Style() & LBS_EXTENDEDSEL) != 0; }
    Boolean MultiSel() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    Boolean OwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    Boolean Variable() const { return (Style() & LBS_OWNERDRAWVARIABLE) != 0; }
    // An owner-drawn list without LBS_HASSTRINGS keeps just a data value per row. The lParam of
    // LB_ADDSTRING and the find messages is then that value, not a pointer to text.
    Boolean HasStrings() const { return !OwnerDraw() || (Style() & LBS_HASSTRINGS); }
    Integer Count() const { return Items.Count(); }
};

using TListBoxPtr = std::shared_ptr<TListBoxWnd>;

// A function-local static is built at its first use, so it does not depend on the order in which
// static objects are initialised.
std::map<HWND, TListBoxPtr>& ListBoxes() {
    static std::map<HWND, TListBoxPtr> boxes;
    return boxes;
}

// Returns a counted copy, so the caller keeps the state alive even if the map entry is erased
// meanwhile.
TListBoxPtr Find(HWND h) {
    auto it = ListBoxes().find(h);
    return it == ListBoxes().end() ? nullptr : it->second;
}

// Takes the low 32 bits as a signed number, so that a row passed as -1 arrives as -1 and not as a
// huge index.
Integer Index(WPARAM wp) { return Integer(LONG(wp)); }

// The window that hears the list's notifications and draws its rows.
HWND Listener(const TListBoxWnd& b) { return b.Owner && IsWindow(b.Owner) ? b.Owner : GetParent(b.Wnd); }

// ---- geometry

TRect Client(const TListBoxWnd& b) {
    TRect c;
    GetClientRect(b.Wnd, c);
    return c;
}

// A variable row counts as at least one pixel high, so sums over rows always advance.
Integer RowHeight(const TListBoxWnd& b, Integer i) {
    if (b.Variable() && b.Items.Valid(i)) return std::max(1, b.Items[i].Height);
    return b.ItemHeight;
}

// The top of a row in client coordinates.
Integer RowTop(const TListBoxWnd& b, Integer i) {
    // With Top 3 and rows 16 high, row 5 starts at 32 and row 1 at -32, above the window.
    if (!b.Variable()) return (i - b.Top) * b.ItemHeight;
    // Rows of differing height have to be added up, downwards from Top or, for a row above it,
    // upwards into negative values.
    Integer y = 0;
    if (i >= b.Top)
        for (Integer k = b.Top; k < i; ++k) y += RowHeight(b, k);
    else
        for (Integer k = i; k < b.Top; ++k) y -= RowHeight(b, k);
    return y;
}

// Spans the client width but is not cut to the client height: a row scrolled out of view has a
// rectangle outside the window.
TRect RowRect(const TListBoxWnd& b, Integer i) {
    const Integer top = RowTop(b, i);
    return {0, top, Client(b).Width(), top + RowHeight(b, i)};
}

// The rows that show whole from the top row on (at least one).
Integer PageRows(const TListBoxWnd& b) {
    const Integer height = Client(b).Height();
    // A client height of 100 with rows of 16 gives 6; the four pixels left over do not count.
    if (!b.Variable()) return std::max(1, height / std::max(1, b.ItemHeight));
    Integer rows = 0, y = 0;
    for (Integer i = b.Top; i < b.Count(); ++i) {
        y += RowHeight(b, i);
        // A row cut off by the lower edge ends the count.
        if (y > height) break;
        ++rows;
    }
    return std::max(1, rows);
}

// The greatest top row that still fills the window.
Integer MaxTop(const TListBoxWnd& b) {
    const Integer height = Client(b).Height();
    // Ten rows, of which 6 fit, give 4: rows 4 to 9 fill the window. When all rows fit the result
    // is 0.
    if (!b.Variable()) return std::max(0, b.Count() - std::max(1, height / std::max(1, b.ItemHeight)));
    // Walks back from the last row while the rows still fit. Heights 20, 30, 40 in a window of 75:
    // 40 fits, 70 fits, 90 does not, so the top is row 1.
    Integer y = 0, top = b.Count();
    while (top > 0 && y + RowHeight(b, top - 1) <= height) y += RowHeight(b, --top);
    // If not even the last row fits, it still becomes the top row rather than leaving the window
    // blank; an empty list gives 0.
    return std::min(top, std::max(0, b.Count() - 1));
}

// The row under a client y (possibly outside the rows).
Integer RowAt(const TListBoxWnd& b, Integer y) {
    // Above the window this gives Top - 1, which can be -1, and below the last row an index past
    // the end. Callers must check or clamp the result.
    if (!b.Variable()) return b.Top + (y >= 0 ? y / std::max(1, b.ItemHeight) : -1);
    Integer top = 0;
    for (Integer i = b.Top; i < b.Count(); ++i) {
        const Integer h = RowHeight(b, i);
        // A negative y passes this test at the first row already, and is answered with the row
        // before Top.
        if (y < top + h) return y < 0 ? b.Top - 1 : i;
        top += h;
    }
    return b.Count();
}

// Does nothing for a list created without WS_VSCROLL. Range and page are in rows: 10 rows with a
// page of 6 let the bar reach 9 - 6 + 1 = 4, the same as MaxTop.
void UpdateScrollBar(TListBoxWnd& b) {
    if (!b.VScroll) return;
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    if (b.Style() & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = std::max(0, b.Count() - 1);
    si.nPage = UINT(b.Count() == 0 ? 0 : PageRows(b));
    si.nPos = b.Top;
    SetScrollInfo(b.Wnd, SB_VERT, si, TRUE);
}

void Redraw(TListBoxWnd& b) {
    // Must come before the bar is updated, which reports Top as its position. Rows may have gone
    // or the window grown since Top was set.
    b.Top = std::clamp(b.Top, 0, MaxTop(b));
    UpdateScrollBar(b);
    InvalidateRect(b.Wnd, nullptr, TRUE);
}

// Moves Top no further than needed to show the row, and does not repaint: callers follow it with
// Redraw.
void EnsureVisible(TListBoxWnd& b, Integer i) {
    if (!b.Items.Valid(i)) return;
    if (i < b.Top) {
        b.Top = i;
    } else {
        // In a window 100 high with rows of 16 and Top 0, row 6 ends at 112, so Top becomes 1 and
        // the row ends at 96. Stopping at Top == i shows a row taller than the window from its
        // upper edge.
        const Integer height = Client(b).Height();
        while (b.Top < i && RowTop(b, i) + RowHeight(b, i) > height) ++b.Top;
    }
}

// Sends WM_COMMAND with the control's id in the low word and the code in the high word. The
// listener may destroy the list while handling it, so callers do this last or test Dead
// afterwards.
void Notify(TListBoxWnd& b, Word code) {
    const HWND parent = Listener(b);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(Word(GetDlgCtrlID(b.Wnd)), code), reinterpret_cast<LPARAM>(b.Wnd));
    if (!IsWindow(b.Wnd)) b.Dead = true;
}

// Asks the listener for the height of one row, in an LBS_OWNERDRAWVARIABLE list only. Can leave
// the list Dead.
void MeasureRow(TListBoxWnd& b, Integer i) {
    if (!b.Variable() || !b.Items.Valid(i)) return;
    TMeasureItemStruct mis;
    mis.CtlType = ODT_LISTBOX;
    mis.CtlID = UINT(GetDlgCtrlID(b.Wnd));
    mis.itemID = UINT(i);
    mis.itemWidth = UINT(Client(b).Width());
    mis.itemHeight = UINT(b.ItemHeight);
    mis.itemData = b.Items[i].Data;
    // The row gets a usable height before the question goes out, because the listener can send
    // messages back to the list while it answers.
    b.Items[i].Height = b.ItemHeight;
    if (HWND parent = Listener(b)) {
        SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        if (!IsWindow(b.Wnd)) {
            b.Dead = true;
            return;
        }
    }
    // The index is checked again, since the listener may have removed rows while it was asked.
    if (b.Items.Valid(i)) b.Items[i].Height = std::max(1, Integer(mis.itemHeight));
}

// FontHeight centres the text in its row and, unless the list is owner-drawn, becomes the row
// height. Without a font set, the system font is measured.
void TakeFontMetrics(TListBoxWnd& b) {
    SelectObject(b.MeasureDC, b.Font ? b.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
    TEXTMETRIC tm;
    GetTextMetrics(b.MeasureDC, &tm);
    b.FontHeight = std::max(1, tm.tmHeight);
}

// ---- rows

Integer AddRow(TListBoxWnd& b, Integer at, LPARAM lp, Boolean sorted) {
    // Returns the new row's index, or LB_ERR if it was not added. Sorting needs text, so a list
    // without strings inserts at the given place even when sorted is asked for.
    String text;
    std::uintptr_t data = 0;
    if (b.HasStrings()) text = lp ? String(reinterpret_cast<const Char*>(lp)) : String();
    else data = std::uintptr_t(lp);
    const Integer i = sorted && b.HasStrings() ? b.Items.AddSorted(text, data) : b.Items.Insert(at, text, data);
    if (i < 0) return LB_ERR;
    // the rows after it move down
    for (Integer* p : {&b.Sel, &b.Caret, &b.Anchor})
        if (*p >= i) ++*p;
    MeasureRow(b, i);
    // Measuring may have destroyed the window, which must then not be redrawn.
    if (!b.Dead) Redraw(b);
    return i;
}

// Returns the number of rows left, or LB_ERR for an index that is not a row.
Integer DeleteRow(TListBoxWnd& b, Integer i) {
    if (!b.Items.Delete(i)) return LB_ERR;
    for (Integer* p : {&b.Sel, &b.Caret, &b.Anchor}) {
        // Selection and anchor are lost with their row, but the caret passes to the row that moves
        // up into its place. Deleting row 4 of 5 with the caret on it gives min(4, 3) = 3;
        // deleting the only row gives -1.
        if (*p == i) *p = p == &b.Caret ? std::min(i, b.Count() - 1) : -1;
        else if (*p > i) --*p;
    }
    Redraw(b);
    return b.Count();
}

// ---- selection

Boolean Selected(const TListBoxWnd& b, Integer i) {
    if (!b.Items.Valid(i)) return false;
    // The one place that hides where the selection is kept: in the row's flag or in Sel.
    return b.MultiSel() ? b.Items[i].Selected : b.Sel == i;
}

// Selects exactly the rows from..to (either order) in a multiple-selection list.
void SelectRange(TListBoxWnd& b, Integer from, Integer to) {
    // Rows outside the range are cleared, so this replaces the earlier selection instead of adding
    // to it.
    const Integer lo = std::min(from, to), hi = std::max(from, to);
    for (Integer i = 0; i < b.Count(); ++i) b.Items[i].Selected = i >= lo && i <= hi;
}

// UserSelect compares two of these, taken before and after, to tell whether the selection changed.
std::vector<Boolean> Snapshot(const TListBoxWnd& b) {
    std::vector<Boolean> s;
    for (Integer i = 0; i < b.Count(); ++i) s.push_back(Selected(b, i));
    return s;
}

// A move of the caret by the user: keys and mouse. Toggle flips the row in
// a multiple-selection list; Extend selects from the anchor; Focus only
// moves the caret.
enum class TUserSel { Select, Extend, Toggle, Focus };

// Moves the caret to the row in every kind of list; what happens to the selection depends on the
// styles and on how. An index that is not a row is ignored.
void UserSelect(TListBoxWnd& b, Integer i, TUserSel how) {
    if (!b.Items.Valid(i)) return;
    const std::vector<Boolean> before = Snapshot(b);
    b.Caret = i;
    // A single-selection list ignores how: moving the caret always selects.
    if (!b.MultiSel()) {
        b.Sel = i;
        b.Anchor = i;
    } else if (b.Multiple()) {
        // Select flips the row just as Toggle does here; Extend and Focus leave the flags alone.
        if (how == TUserSel::Toggle || how == TUserSel::Select) b.Items[i].Selected = !b.Items[i].Selected;
    } else {
        switch (how) {
        case TUserSel::Select:
            SelectRange(b, i, i);
            b.Anchor = i;
            break;
        case TUserSel::Extend:
            // Without an anchor the range starts and ends at this row.
            if (b.Anchor < 0) b.Anchor = i;
            // The anchor stays put, so the range can grow and shrink: from anchor 2, extending to
            // row 5 selects 2 to 5, and then to row 3 selects 2 to 3.
            SelectRange(b, b.Anchor, i);
            break;
        case TUserSel::Toggle:
            b.Items[i].Selected = !b.Items[i].Selected;
            b.Anchor = i;
            break;
        case TUserSel::Focus:
            break;
        }
    }
    EnsureVisible(b, i);
    Redraw(b);
    // Comes last because the listener may destroy the window. Moving the caret alone does not
    // notify.
    if (Snapshot(b) != before && (b.Style() & LBS_NOTIFY)) Notify(b, LBN_SELCHANGE);
}

// ---- keys and mouse

void KeyDown(TListBoxWnd& b, Word vk) {
    // Past this point there is at least one row, which the clamp below relies on.
    if (b.Count() == 0) return;
    const Boolean shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const Integer c = b.Caret;
    const Integer page = PageRows(b);
    Integer to;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: to = c < 0 ? 0 : c - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = c < 0 ? 0 : c + 1; break;
    // One row less than a page, so that a row of the old page stays in view; at least one, so that
    // the key still moves in a tiny window.
    case VK_PRIOR: to = c - std::max(1, page - 1); break;
    case VK_NEXT: to = (c < 0 ? 0 : c) + std::max(1, page - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = b.Count() - 1; break;
    case VK_SPACE:
        // With no caret yet, the space bar acts on the first row.
        if (b.Multiple() || (b.Extended() && ctrl)) UserSelect(b, std::max(c, 0), TUserSel::Toggle);
        else if (b.Extended()) UserSelect(b, std::max(c, 0), TUserSel::Select);
        return;
    default: return;
    }
    // with nothing selected yet, the first arrow selects the caret's row
    if (!b.MultiSel() && b.Sel < 0 && (vk == VK_UP || vk == VK_DOWN || vk == VK_LEFT || vk == VK_RIGHT))
        to = std::max(c, 0);
    // Pressing Up on the first row or Down on the last lands on the same row.
    to = std::clamp(to, 0, b.Count() - 1);
    TUserSel how = TUserSel::Select;
    // In an LBS_MULTIPLESEL list the keys only move the caret and the space bar flips rows. In an
    // extended one Shift extends from the anchor and Ctrl moves the caret alone.
    if (b.Multiple()) how = TUserSel::Focus;
    else if (b.Extended()) how = shift ? TUserSel::Extend : ctrl ? TUserSel::Focus : TUserSel::Select;
    UserSelect(b, to, how);
}

// Characters below the space, such as Enter or Escape, are not searched for, and a list without
// strings has nothing to search.
void CharTyped(TListBoxWnd& b, Char ch) {
    if (ch < u' ' || !b.HasStrings()) return;
    // the next row starting with the character, from the caret on round
    const Integer i = b.Items.FindPrefix(b.Caret, String(1, ch));
    if (i >= 0) UserSelect(b, i, b.Multiple() ? TUserSel::Focus : TUserSel::Select);
}

void MouseDown(TListBoxWnd& b, TPoint p, WPARAM keys) {
    // Taking the focus comes first and notifies the listener, which may destroy the list, hence
    // the test after it.
    if (GetFocus() != b.Wnd) {
        SetFocus(b.Wnd);
        if (b.Dead || !IsWindow(b.Wnd)) return;
    }
    const Integer i = RowAt(b, p.Y);
    // A click below the last row gives the focus but leaves the selection as it is.
    if (!b.Items.Valid(i)) return;
    TUserSel how = TUserSel::Select;
    if (b.Multiple()) how = TUserSel::Toggle;
    else if (b.Extended()) how = (keys & MK_SHIFT) ? TUserSel::Extend : (keys & MK_CONTROL) ? TUserSel::Toggle
                                                                                           : TUserSel::Select;
    // No dragging in an LBS_MULTIPLESEL list, where each row passed over would be flipped.
    b.Tracking = !b.Multiple();
    // The capture keeps mouse moves coming once the pointer leaves the window.
    if (b.Tracking) SetCapture(b.Wnd);
    UserSelect(b, i, how);
}

void MouseMove(TListBoxWnd& b, TPoint p) {
    if (!b.Tracking || b.Count() == 0) return;
    Integer i = RowAt(b, p.Y);
    // beyond the window the list scrolls a row at a time
    i = std::clamp(i, 0, b.Count() - 1);
    // Nothing happens inside the row already reached. Otherwise the slightest move after a Ctrl
    // click would extend from that row to itself and clear all the others.
    if (i == b.Caret) return;
    UserSelect(b, i, b.Extended() ? TUserSel::Extend : TUserSel::Select);
}

// ---- painting

TColor SysColor(TColor c) { return TColor(ColorToRGB(StyleServices()->GetSystemColor(c))); }

// Draws the background and the rows from Top to the lower edge. The listener is asked for colours
// and a brush first; it can destroy the window here or in WM_DRAWITEM, and then Dead is set and
// drawing stops.
void Paint(TListBoxWnd& b, HDC dc) {
    const Boolean enabled = IsWindowEnabled(b.Wnd);
    SetTextColor(dc, COLORREF(SysColor(clWindowText)));
    SetBkColor(dc, COLORREF(SysColor(clWindow)));
    HBRUSH brush = nullptr;
    if (HWND parent = Listener(b)) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(b.Wnd)));
        if (!IsWindow(b.Wnd)) {
            b.Dead = true;
            return;
        }
    }
    // Holds only a brush created here, which has to be deleted. A brush returned by the listener
    // is not deleted.
    HBRUSH own = nullptr;
    if (!brush) {
        // Set again because the listener had the DC and may have changed the colours without
        // returning a brush.
        SetTextColor(dc, COLORREF(SysColor(clWindowText)));
        SetBkColor(dc, COLORREF(SysColor(clWindow)));
        brush = own = CreateSolidBrush(GetBkColor(dc));
    }
    if (!enabled) SetTextColor(dc, COLORREF(SysColor(clGrayText)));
    // Kept for all rows, since drawing a selected or owner-drawn row changes the colours in the
    // DC.
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    const TRect client = Client(b);
    FillRect(dc, &client, brush);
    SelectObject(dc, b.Font ? b.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
    const UINT ctlId = UINT(GetDlgCtrlID(b.Wnd));
    for (Integer i = b.Top; i < b.Count(); ++i) {
        const TRect r = RowRect(b, i);
        // The first row starting at or below the lower edge ends the loop, so a row partly in view
        // is still drawn.
        if (r.Top >= client.Bottom) break;
        const Boolean sel = Selected(b, i);
        const Boolean focus = b.Focused && i == b.Caret;
        if (b.OwnerDraw()) {
            TDrawItemStruct dis;
            dis.CtlType = ODT_LISTBOX;
            dis.CtlID = ctlId;
            dis.itemID = UINT(i);
            dis.itemAction = ODA_DRAWENTIRE;
            // Selection, focus and disabled state are only reported here; drawing them is left to
            // the listener.
            dis.itemState = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            dis.hwndItem = b.Wnd;
            dis.hDC = dc;
            dis.rcItem = r;
            dis.itemData = b.Items[i].Data;
            // Whatever fonts, colours or modes the listener selects are undone by RestoreDC, so
            // they do not leak into the next row.
            const Integer saved = SaveDC(dc);
            SetTextColor(dc, text);
            SetBkColor(dc, back);
            SendMessage(Listener(b), WM_DRAWITEM, ctlId, reinterpret_cast<LPARAM>(&dis));
            if (!IsWindow(b.Wnd)) {
                b.Dead = true;
                // Leaving early must still free the brush made above.
                if (own) DeleteObject(own);
                return;
            }
            RestoreDC(dc, saved);
            continue;
        }
        SetTextColor(dc, text);
        if (sel) {
            HBRUSH hi = CreateSolidBrush(COLORREF(SysColor(clHighlight)));
            FillRect(dc, &r, hi);
            DeleteObject(hi);
            // A disabled list keeps the gray text on its selected rows.
            SetTextColor(dc, enabled ? COLORREF(SysColor(clHighlightText)) : text);
        }
        SetBkMode(dc, TRANSPARENT);
        // A font 16 high in a row of 20 starts 2 pixels down. Text taller than its row starts at
        // the row's top instead of above it.
        const Integer y = r.Top + std::max(0, (r.Height() - b.FontHeight) / 2);
        if (b.Style() & LBS_USETABSTOPS) {
            // A dialog unit across is a quarter of the average character.
            TRect text{r.Left + 2 - b.ScrollX, y, r.Right, y + b.FontHeight};
            DRAWTEXTPARAMS params{};
            params.cbSize = sizeof(params);
            // The default of 32 dialog units makes a tab 8 characters wide.
            params.iTabLength = std::max<Integer>(1, b.TabStop / 4);
            DrawTextEx(dc, b.Items[i].Text, text, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP | DT_EXPANDTABS, &params);
        } else {
            TextOut(dc, r.Left + 2 - b.ScrollX, y, b.Items[i].Text);
        }
        if (focus) DrawFocusRect(dc, &r);
    }
    // An empty list with the focus shows it where the first row would be.
    if (b.Count() == 0 && b.Focused && !b.OwnerDraw()) {
        const TRect r{0, 0, client.Width(), b.ItemHeight};
        DrawFocusRect(dc, &r);
    }
    if (own) DeleteObject(own);
}

// ---- the procedure

LRESULT CopyRowText(const TListBoxWnd& b, Integer i, LPARAM lp) {
    // A null lp only asks for the length. Otherwise the caller's buffer must hold the text and its
    // terminating zero, which the returned length leaves out; there is no size to check against.
    if (!b.Items.Valid(i)) return LB_ERR;
    // Without strings the row's data value is copied instead, and its size in bytes returned.
    if (!b.HasStrings()) {
        if (lp) *reinterpret_cast<std::uintptr_t*>(lp) = b.Items[i].Data;
        return LRESULT(sizeof(std::uintptr_t));
    }
    const String& s = b.Items[i].Text;
    if (Char* out = reinterpret_cast<Char*>(lp)) {
        std::copy(s.begin(), s.end(), out);
        out[s.size()] = 0;
    }
    return LRESULT(s.size());
}

// Handles one message for a living list. The caller holds a shared pointer for the whole call, so
// b stays valid even if the window is destroyed in the middle.
LRESULT Handle(TListBoxWnd& b, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        b.VScroll = (b.Style() & WS_VSCROLL) != 0;
        // Rows of varying height are measured one at a time as they are added.
        if (b.OwnerDraw() && !b.Variable()) {
            // one height for every row, asked once
            TMeasureItemStruct mis;
            mis.CtlType = ODT_LISTBOX;
            mis.CtlID = UINT(GetDlgCtrlID(b.Wnd));
            mis.itemWidth = UINT(Client(b).Width());
            mis.itemHeight = UINT(b.ItemHeight);
            if (HWND parent = GetParent(b.Wnd)) SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
            // Answering WM_CREATE with -1 makes the creation fail.
            if (!IsWindow(b.Wnd)) return -1;
            b.ItemHeight = std::max(1, Integer(mis.itemHeight));
        }
        if (!(b.Style() & LBS_NOINTEGRALHEIGHT)) {
            TRect wr;
            GetWindowRect(b.Wnd, wr);
            // Asks for the size the window already has, so that WM_WINDOWPOSCHANGING can round the
            // height now that the row height is known.
            SetWindowPos(b.Wnd, nullptr, 0, 0, wr.Width(), wr.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        UpdateScrollBar(b);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<TWindowPos*>(lp);
        if (pos && !(pos->flags & SWP_NOSIZE) && !(b.Style() & LBS_NOINTEGRALHEIGHT) && !b.Variable()) {
            // a whole number of rows, never a part of one
            TRect wr;
            GetWindowRect(b.Wnd, wr);
            // Border and other non-client height, which must not count as room for rows. For a
            // height of 105, a frame of 4 and rows of 16, 101 / 16 gives 6 rows and a height of
            // 100.
            const Integer frame = wr.Height() - Client(b).Height();
            const Integer rows = std::max(1, (pos->cy - frame) / std::max(1, b.ItemHeight));
            pos->cy = rows * b.ItemHeight + frame;
        }
        return DefWindowProc(b.Wnd, msg, wp, lp);
    }

    // ---- rows
    case LB_ADDSTRING:
        // LBS_SORT matters only here; LB_INSERTSTRING puts the row where it is told.
        return AddRow(b, -1, lp, (b.Style() & LBS_SORT) != 0);
    case LB_INSERTSTRING:
        return AddRow(b, Index(wp), lp, false);
    case LB_DELETESTRING:
        return DeleteRow(b, Index(wp));
    case LB_RESETCONTENT:
        b.Items.Clear();
        // The indexes would otherwise point at rows that no longer exist.
        b.Sel = b.Caret = b.Anchor = -1;
        b.Top = 0;
        Redraw(b);
        return 0;
    case LB_GETCOUNT:
        return b.Count();
    case LB_GETTEXT:
        return CopyRowText(b, Index(wp), lp);
    case LB_GETTEXTLEN:
        if (!b.Items.Valid(Index(wp))) return LB_ERR;
        return b.HasStrings() ? LRESULT(b.Items[Index(wp)].Text.size()) : LRESULT(sizeof(std::uintptr_t));
    case LB_GETITEMDATA:
        return b.Items.Valid(Index(wp)) ? LRESULT(b.Items[Index(wp)].Data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!b.Items.Valid(Index(wp))) return LB_ERR;
        b.Items[Index(wp)].Data = std::uintptr_t(lp);
        return 0;
    case LB_INITSTORAGE:
        // Reserves nothing; it just answers the present count plus the rows announced.
        return b.Count() + Index(wp);
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING: {
        const Integer start = Index(wp);
        Integer i;
        // In a list without strings lParam is compared as a data value and must not be read as
        // text.
        if (!b.HasStrings()) i = b.Items.FindData(start, std::uintptr_t(lp));
        else if (msg == LB_FINDSTRINGEXACT)
            i = b.Items.FindExact(start, lp ? String(reinterpret_cast<const Char*>(lp)) : String());
        else i = b.Items.FindPrefix(start, lp ? String(reinterpret_cast<const Char*>(lp)) : String());
        if (i < 0) return LB_ERR;
        if (msg == LB_SELECTSTRING) {
            // Only a single-selection list can select by text. The other kinds answer LB_ERR even
            // when a row matches.
            if (b.MultiSel()) return LB_ERR;
            b.Sel = b.Caret = b.Anchor = i;
            EnsureVisible(b, i);
            Redraw(b);
        }
        return i;
    }

    // ---- selection
    case LB_SETCURSEL: {
        if (b.MultiSel()) return LB_ERR;
        const Integer i = Index(wp);
        // An index such as -1 clears the selection and still answers LB_ERR. The caret stays where
        // it was.
        if (!b.Items.Valid(i)) {
            b.Sel = -1;
            Redraw(b);
            return LB_ERR;
        }
        b.Sel = b.Caret = b.Anchor = i;
        EnsureVisible(b, i);
        Redraw(b);
        return i;
    }
    case LB_GETCURSEL:
        // With multiple selection there is no single selected row, so the caret's row is the
        // answer.
        if (b.MultiSel()) return b.Caret;
        return b.Sel;
    case LB_SETSEL: {
        if (!b.MultiSel()) return LB_ERR;
        const Integer i = Integer(LONG(lp));
        // Row -1 means all rows; caret and anchor then stay in place.
        if (i == -1) {
            for (Integer k = 0; k < b.Count(); ++k) b.Items[k].Selected = wp != 0;
        } else {
            if (!b.Items.Valid(i)) return LB_ERR;
            b.Items[i].Selected = wp != 0;
            if (wp) b.Caret = b.Anchor = i;
        }
        Redraw(b);
        return 0;
    }
    case LB_GETSEL:
        if (!b.Items.Valid(Index(wp))) return LB_ERR;
        return Selected(b, Index(wp)) ? 1 : 0;
    case LB_GETSELCOUNT:
        return b.MultiSel() ? b.Items.SelectedCount() : LB_ERR;
    case LB_GETSELITEMS: {
        if (!b.MultiSel()) return LB_ERR;
        auto* out = reinterpret_cast<Integer*>(lp);
        Integer n = 0;
        // wParam is the capacity of the caller's array in entries, so no more than that many are
        // written. With a null array the rows are only counted, up to the same limit.
        for (Integer i = 0; i < b.Count() && n < Index(wp); ++i)
            if (b.Items[i].Selected) {
                if (out) out[n] = i;
                ++n;
            }
        return n;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX: {
        if (!b.MultiSel()) return LB_ERR;
        Integer first, last;
        Boolean select;
        // Here both rows travel in the two words of lParam, which limits them to 65535, and wParam
        // tells whether to select.
        if (msg == LB_SELITEMRANGE) {
            select = wp != 0;
            first = LOWORD(std::uintptr_t(lp));
            last = HIWORD(std::uintptr_t(lp));
        } else {
            first = Index(wp);
            last = Integer(LONG(lp));
            // The order of the rows carries the choice: 2 to 5 selects them, 5 to 2 clears the
            // same rows.
            select = first <= last;
            if (!select) std::swap(first, last);
        }
        // Ends beyond the list are cut off and not treated as an error.
        for (Integer i = std::max(0, first); i <= last && i < b.Count(); ++i) b.Items[i].Selected = select;
        Redraw(b);
        return 0;
    }
    case LB_SETCARETINDEX:
        if (!b.Items.Valid(Index(wp))) return LB_ERR;
        b.Caret = Index(wp);
        // In a single-selection list the caret and the selected row move together.
        if (!b.MultiSel()) b.Sel = b.Caret;
        EnsureVisible(b, b.Caret);
        Redraw(b);
        return 0;
    case LB_GETCARETINDEX:
        return b.Caret;
    case LB_SETANCHORINDEX:
        if (!b.Items.Valid(Index(wp))) return LB_ERR;
        b.Anchor = Index(wp);
        return 0;
    case LB_GETANCHORINDEX:
        return b.Anchor;

    // ---- geometry
    case LB_SETTOPINDEX:
        // An empty list accepts any index, and Redraw then brings Top back to 0.
        if (b.Count() > 0 && !b.Items.Valid(Index(wp))) return LB_ERR;
        b.Top = Index(wp);
        Redraw(b);
        return 0;
    case LB_GETTOPINDEX:
        return b.Top;
    case LB_GETITEMRECT:
        // Row 0 of an empty list is allowed and gives the place the first row would take.
        if (!b.Items.Valid(Index(wp)) && !(Index(wp) == 0 && b.Count() == 0)) return LB_ERR;
        if (lp) *reinterpret_cast<TRect*>(lp) = RowRect(b, Index(wp));
        return 1;
    case LB_ITEMFROMPOINT: {
        const TPoint p = LParamToPoint(lp);
        const Boolean outside = !Client(b).Contains(p);
        const Integer i = b.Count() == 0 ? 0 : std::clamp(RowAt(b, p.Y), 0, b.Count() - 1);
        // The low word is the nearest row and the high word 1 if the point lies outside the client
        // area or below the last row. Row 0 of an empty list therefore comes with a 1.
        return MAKELRESULT(Word(i), Word(outside || RowAt(b, p.Y) >= b.Count() ? 1 : 0));
    }
    case LB_SETITEMHEIGHT: {
        const Integer h = LOWORD(std::uintptr_t(lp));
        if (h <= 0 || h > 255) return LB_ERR;
        // With variable heights only the given row changes; otherwise all rows do and wParam is
        // ignored.
        if (b.Variable()) {
            if (!b.Items.Valid(Index(wp))) return LB_ERR;
            b.Items[Index(wp)].Height = h;
        } else {
            b.ItemHeight = h;
        }
        Redraw(b);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        return b.Variable() && b.Items.Valid(Index(wp)) ? RowHeight(b, Index(wp)) : b.ItemHeight;
    case LB_SETHORIZONTALEXTENT:
        b.HorzExtent = Index(wp);
        return 0;
    case LB_GETHORIZONTALEXTENT:
        return b.HorzExtent;
    case LB_SETTABSTOPS:
        // No stops: every 32 dialog units; one: that spacing. Several stops
        // at their own places are not kept; the first gives the spacing.
        if (wp == 0) {
            b.TabStop = 32;
        } else if (lp) {
            const Integer first = *reinterpret_cast<const Integer*>(lp);
            if (first <= 0) return FALSE;
            b.TabStop = first;
        }
        Redraw(b);
        return TRUE;
    case WM_SETFONT:
        b.Font = reinterpret_cast<HFONT>(wp);
        TakeFontMetrics(b);
        // An owner-drawn list keeps the height its parent measured or a program set.
        if (!b.OwnerDraw()) b.ItemHeight = b.FontHeight;
        // The low word of lParam says whether to repaint at once. Without it the bar is still
        // updated, because the page depends on the row height.
        if (LOWORD(std::uintptr_t(lp))) Redraw(b);
        else UpdateScrollBar(b);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b.Font);
    case WM_SIZE:
        // Another height changes the page and the greatest top row, so Top may have to move.
        Redraw(b);
        return 0;
    case WM_VSCROLL: {
        const Integer page = PageRows(b);
        // The cases move Top without checking it, as Redraw clamps it afterwards.
        switch (LOWORD(wp)) {
        case SB_LINEUP: --b.Top; break;
        case SB_LINEDOWN: ++b.Top; break;
        case SB_PAGEUP: b.Top -= std::max(1, page - 1); break;
        case SB_PAGEDOWN: b.Top += std::max(1, page - 1); break;
        case SB_TOP: b.Top = 0; break;
        // One past the last row, which Redraw turns into the last full page.
        case SB_BOTTOM: b.Top = b.Count(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: b.Top = SmallInt(HIWORD(wp)); break;
        default: return 0;
        }
        Redraw(b);
        return 0;
    }
    case WM_MOUSEWHEEL:
        if (b.Count() > PageRows(b)) {
            // Three rows per wheel notch: turning up by one notch takes Top from 10 to 7.
            b.Top -= (GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA) * 3;
            Redraw(b);
            return 0;
        }
        return DefWindowProc(b.Wnd, msg, wp, lp);

    // ---- input
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys and characters to the list instead of using them to
        // move between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        b.Focused = true;
        // Gives the keys a starting row and the focus rectangle a place. The selection is not
        // changed.
        if (b.Caret < 0 && b.Count() > 0) b.Caret = b.MultiSel() ? 0 : std::max(b.Sel, 0);
        InvalidateRect(b.Wnd, nullptr, TRUE);
        Notify(b, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        b.Focused = false;
        b.Tracking = false;
        InvalidateRect(b.Wnd, nullptr, TRUE);
        Notify(b, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_F1) return DefWindowProc(b.Wnd, msg, wp, lp);
        KeyDown(b, Word(wp));
        return 0;
    case WM_CHAR:
        CharTyped(b, Char(wp));
        return 0;
    case WM_LBUTTONDOWN:
        MouseDown(b, LParamToPoint(lp), wp);
        return 0;
    case WM_MOUSEMOVE:
        if (wp & MK_LBUTTON) MouseMove(b, LParamToPoint(lp));
        return 0;
    case WM_LBUTTONUP:
        if (b.Tracking) {
            // Cleared before the capture is released, which itself brings WM_CAPTURECHANGED back
            // to this procedure.
            b.Tracking = false;
            if (GetCapture() == b.Wnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window has taken the mouse, so the drag ends without a button release.
        b.Tracking = false;
        return 0;
    case WM_LBUTTONDBLCLK:
        if (b.Items.Valid(RowAt(b, LParamToPoint(lp).Y)) && (b.Style() & LBS_NOTIFY)) Notify(b, LBN_DBLCLK);
        return 0;

    // ---- painting
    case WM_PAINT: {
        TPaintStruct ps;
        HDC dc = BeginPaint(b.Wnd, ps);
        Paint(b, dc);
        // When painting ended with the window destroyed, there is no window left to end it for.
        if (!b.Dead) EndPaint(b.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // Draws into the caller's DC, so there is no BeginPaint and EndPaint pair.
        Paint(b, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ERASEBKGND:
        // Claims the background as erased, because Paint fills the whole client area itself;
        // erasing first would flicker.
        return 1;
    case WM_NCPAINT:
        DefWindowProc(b.Wnd, msg, wp, lp);
        // Comes after the default drawing so that the control's own frame ends up on top.
        PaintControlNonClient(b.Wnd, false);
        return 0;
    case WM_ENABLE:
        InvalidateRect(b.Wnd, nullptr, TRUE);
        // The frame is not part of the client area invalidated above and needs its own request.
        RedrawWindow(b.Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return 0;
    case WM_STYLECHANGED:
        Redraw(b);
        return 0;
    default:
        return DefWindowProc(b.Wnd, msg, wp, lp);
    }
}

} // namespace

LRESULT ListBoxWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // At WM_NCCREATE a state left under the same handle is not looked up but replaced by a new
    // one.
    TListBoxPtr b = Msg == WM_NCCREATE ? nullptr : Find(hWnd);
    if (!b) {
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        b = std::make_shared<TListBoxWnd>();
        b->Wnd = hWnd;
        b->MeasureDC = CreateCompatibleDC(nullptr);
        TakeFontMetrics(*b);
        // Rows have a usable height before WM_CREATE or a measuring parent sets another.
        b->ItemHeight = b->FontHeight;
        ListBoxes()[hWnd] = b;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Tells calls further up the stack, which still hold this state, that the window is gone.
        b->Dead = true;
        ListBoxes().erase(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (b->Dead) return 0;
    return Handle(*b, Msg, wParam, lParam);
}

// Sends later notifications and drawing requests to Owner. A handle that is not a known list is
// ignored, and once Owner is no longer a window the parent hears them again.
void SetListBoxOwner(HWND List, HWND Owner) {
    if (TListBoxPtr b = Find(List)) b->Owner = Owner;
}

// Drops the states without destroying windows. A later message to such a window goes to
// DefWindowProc.
void ResetListBoxWindows() { ListBoxes().clear(); }

namespace {
// The constant exists for its initialiser, which registers the procedure for the class name during
// static initialisation.
const bool gListBoxClass = [] {
    SetSystemClassProc(u"LISTBOX", WndProcPointer(&ListBoxWndProc));
    return true;
}();
} // namespace

} // namespace velmora
