/*
 * Runs a combo box as a window around a LISTBOX and, unless it is a drop-down list, an EDIT, and
 * turns most row messages into the list's own. ComboBoxWndProc finds the window's TComboWnd and
 * passes the message to Handle; ComboEditProc and ComboListProc sit in front of the two inner
 * windows and send keys, focus and clicks back to the combo. The rows live only in the list. Sel
 * is the combo's choice, while the list's current row is just a highlight that may differ until
 * CloseUp accepts it. A message sent to the parent may destroy the combo, so code that goes on
 * after Notify tests Dead first.
 */
#include "platform/windowclasses/combownd.h"

#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/windowclasses/listboxwnd.h"
#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <map>
#include <memory>

namespace velmora {

namespace {

// The ids only name the inner windows at creation; their messages are told apart by window handle.
constexpr Integer ListId = 1000;
constexpr Integer EditId = 1001;
constexpr Integer Edge = 2; // the sunken frame around the field

// One combo box window's state. A message keeps its own reference, so a
// window destroyed by a notification's handler leaves the state whole until
// the message returns (Dead tells the rest of the message to stop).
struct TComboWnd {
    HWND Wnd = nullptr;
    Boolean Dead = false;
    HWND Edit = nullptr;
    HWND List = nullptr;
    // The procedures the edit and the list had before the combo put its own in front; messages it
    // does not take go on to them.
    TFNWndProc EditProc = nullptr;
    TFNWndProc ListProc = nullptr;
    Integer Sel = -1;        // the chosen row
    Boolean Dropped = false; // the list shows
    Boolean Closing = false; // giving up the capture on purpose
    Boolean Pressed = false; // the button is held down
    Boolean Focused = false;
    Integer FieldHeight = 16; // the selection field's row
    // Kept at 1 or more wherever it is set, because DropDown divides by it.
    Integer ItemHeight = 16;  // the rows of the list
    Integer FontHeight = 16;
    // Not owned: nothing here deletes it. Null means the system font.
    HFONT Font = nullptr;
    // A memory DC that holds the current font for measuring. The state owns it, and the destructor
    // deletes it once the last reference is gone.
    HDC MeasureDC = nullptr;
    // The least width of the dropped list; 0 leaves it as wide as the combo.
    Integer DroppedWidth = 0;
    // The most rows a dropped list shows at once, and the page size while it is closed.
    Integer MinVisible = 30;
    Boolean UpdatingEdit = false; // the combo writes the edit's text itself

    ~TComboWnd() {
        if (MeasureDC) DeleteDC(MeasureDC);
    }

    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    // The kind is a number in two bits and not a pair of flags: CBS_DROPDOWNLIST (3) contains the
    // bits of both CBS_SIMPLE (1) and CBS_DROPDOWN (2).
    DWORD Kind() const { return Style() & 0x0003; }
    Boolean Simple() const { return Kind() == CBS_SIMPLE; }
    Boolean DropList() const { return Kind() == CBS_DROPDOWNLIST; }
    Boolean OwnerDraw() const { return (Style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
    Boolean Variable() const { return (Style() & CBS_OWNERDRAWVARIABLE) != 0; }
    // An owner-drawn combo without CBS_HASSTRINGS keeps only item data, so its rows have no text
    // to read or search.
    Boolean HasStrings() const { return !OwnerDraw() || (Style() & CBS_HASSTRINGS); }
};

using TComboPtr = std::shared_ptr<TComboWnd>;

// A static inside the function is built on first use, so the order in which files are initialised
// does not matter. The map holds one reference to each state.
std::map<HWND, TComboPtr>& Combos() {
    static std::map<HWND, TComboPtr> combos;
    return combos;
}

// Answers a reference of its own, which keeps the state alive even if the map entry is erased
// while the caller works.
TComboPtr Find(HWND h) {
    auto it = Combos().find(h);
    return it == Combos().end() ? nullptr : it->second;
}

// The combo a child window (its edit or list) belongs to.
TComboPtr OwnerOf(HWND child) {
    // Goes through all combos. An inner window is no longer found once its WM_NCDESTROY has
    // cleared the field here.
    for (auto& [h, c] : Combos())
        if (c->Edit == child || c->List == child) return c;
    return nullptr;
}

// Going through LONG keeps the low 32 bits with their sign, so both WPARAM(-1) and 0xFFFFFFFF give
// -1.
Integer Index(WPARAM wp) {
    return Integer(LONG(wp));
}

// Without a list the answer is negative, like the list's own errors, so callers need only one
// test.
LRESULT ToList(const TComboWnd& c, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return c.List ? SendMessage(c.List, msg, wp, lp) : LRESULT(CB_ERR);
}

// Is -1 when there is no list, so a range test against it refuses all rows.
Integer Count(const TComboWnd& c) {
    return Integer(ToList(c, LB_GETCOUNT));
}

String RowText(const TComboWnd& c, Integer i) {
    const LRESULT len = ToList(c, LB_GETTEXTLEN, WPARAM(i));
    if (len < 0 || !c.HasStrings()) return String();
    // One more character for the terminator, cut off again below: "Red" has length 3, is read into
    // 4 and resized to 3. A row that does not exist gives an empty text.
    String s(std::size_t(len) + 1, Char(0));
    const LRESULT n = ToList(c, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(std::max<LRESULT>(n, 0)));
    return s;
}

String EditText(const TComboWnd& c) {
    if (!c.Edit) return String();
    const LRESULT len = SendMessage(c.Edit, WM_GETTEXTLENGTH, 0, 0);
    // Sized as in RowText, with room for the terminator that WM_GETTEXT counts in its buffer size.
    String s(std::size_t(std::max<LRESULT>(len, 0)) + 1, Char(0));
    const LRESULT n = SendMessage(c.Edit, WM_GETTEXT, WPARAM(s.size()), reinterpret_cast<LPARAM>(s.data()));
    s.resize(std::size_t(std::max<LRESULT>(n, 0)));
    return s;
}

// The text as the style's case shows it.
String Cased(const TComboWnd& c, const String& s) {
    if (c.Style() & CBS_UPPERCASE) return AnsiUpperCase(s);
    if (c.Style() & CBS_LOWERCASE) return AnsiLowerCase(s);
    return s;
}

// Sends nothing once the window is gone, and records in Dead that a handler destroyed it. A caller
// with more to do must test Dead before it touches the window.
void Notify(TComboWnd& c, Word code) {
    const HWND parent = GetParent(c.Wnd);
    if (!parent || c.Dead) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(Word(GetDlgCtrlID(c.Wnd)), code),
                reinterpret_cast<LPARAM>(c.Wnd));
    if (!IsWindow(c.Wnd)) c.Dead = true;
}

// ---- geometry

TRect Client(const TComboWnd& c) {
    TRect r;
    GetClientRect(c.Wnd, r);
    return r;
}

Integer ButtonWidth() {
    return std::max(GetSystemMetrics(SM_CXVSCROLL), 12);
}

// The area of the field and the button: the client area of a drop-down
// combo, the top of a simple one.
TRect Frame(const TComboWnd& c) {
    TRect r = Client(c);
    // A field of 16 takes 16 + 2 * 2 + 2 = 22 pixels, the height FixedHeight gives the other
    // kinds. The rest of a simple combo belongs to its list.
    if (c.Simple()) r.Bottom = std::min(r.Bottom, r.Top + c.FieldHeight + 2 * Edge + 2);
    return r;
}

TRect ButtonRect(const TComboWnd& c) {
    if (c.Simple()) return TRect{};
    const TRect f = InflatedRect(Frame(c), -Edge, -Edge);
    // In a very narrow combo the button shrinks instead of reaching past the left edge.
    return TRect{std::max(f.Left, f.Right - ButtonWidth()), f.Top, f.Right, f.Bottom};
}

TRect FieldRect(const TComboWnd& c) {
    TRect f = InflatedRect(Frame(c), -Edge, -Edge);
    if (!c.Simple()) f.Right = ButtonRect(c).Left;
    return f;
}

void PlaceChildren(TComboWnd& c) {
    if (c.Edit) {
        const TRect e = InflatedRect(FieldRect(c), -1, -1);
        SetWindowPos(c.Edit, nullptr, e.Left, e.Top, std::max(0, e.Width()), std::max(0, e.Height()),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Only a simple combo's list lies inside the window. A drop-down list is placed by DropDown
    // each time it opens.
    if (c.Simple() && c.List) {
        const TRect client = Client(c);
        const Integer top = Frame(c).Bottom;
        SetWindowPos(c.List, nullptr, 0, top, client.Width(), std::max(0, client.Bottom - top),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

Integer RowHeight(const TComboWnd& c, Integer i) {
    const LRESULT h = ToList(c, LB_GETITEMHEIGHT, WPARAM(i));
    // Falls back to the common row height when the list cannot answer for this row.
    return h > 0 ? Integer(h) : c.ItemHeight;
}

// Where the list drops, in screen coordinates: below the combo, above it
// when there is no room below in the work area.
TRect DropRect(const TComboWnd& c) {
    TRect wr;
    GetWindowRect(c.Wnd, wr);
    // At least one row, at most MinVisible: 50 rows with a limit of 30 count as 30. Three rows of
    // 16 give a height of 2 + 48 = 50.
    const Integer rows = std::clamp(Count(c), 1, std::max(1, c.MinVisible));
    Integer height = 2; // the list's border
    if (Count(c) == 0)
        height += c.ItemHeight;
    else
        for (Integer i = 0; i < rows; ++i)
            height += RowHeight(c, i);
    const Integer width = std::max(c.DroppedWidth, wr.Width());
    TRect r{wr.Left, wr.Bottom, wr.Left + width, wr.Bottom + height};
    const TRect work = Screen ? Screen->GetWorkAreaRect() : TRect{};
    // The list goes above only if it fits there whole. With too little room on both sides it stays
    // below, and with no known work area too.
    if (!work.IsEmpty() && r.Bottom > work.Bottom && wr.Top - height >= work.Top)
        r = TRect{wr.Left, wr.Top - height, wr.Left + width, wr.Top};
    return r;
}

// ---- the field's text

// The edit shows the chosen row (selected whole while it has the focus).
void ShowChoice(TComboWnd& c) {
    if (c.Edit) {
        const String text = c.Sel >= 0 ? RowText(c, c.Sel) : String();
        // The edit reports the new text as a change; this flag makes WM_COMMAND ignore it.
        // Otherwise EditChanged would work out Sel again and the parent would hear of an edit the
        // user did not make.
        c.UpdatingEdit = true;
        SendMessage(c.Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        c.UpdatingEdit = false;
        if (!IsWindow(c.Wnd)) {
            c.Dead = true;
            return;
        }
        SendMessage(c.Edit, EM_SETSEL, 0, -1);
    }
    InvalidateRect(c.Wnd, nullptr, TRUE);
}

// Keeps the choice, the list's highlight and the field in step, in that order because ShowChoice
// reads Sel. A row out of range clears the choice. No notification is sent: UserChoose and CloseUp
// add it for choices made by the user.
void SetSel(TComboWnd& c, Integer i) {
    c.Sel = i >= 0 && i < Count(c) ? i : -1;
    ToList(c, LB_SETCURSEL, WPARAM(c.Sel));
    ShowChoice(c);
}

// ---- dropping down and closing

void ReleaseTheCapture(TComboWnd& c) {
    if (GetCapture() != c.Wnd) return;
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns. Closing tells that handler the
    // loss is intended and must not cancel the list.
    c.Closing = true;
    ReleaseCapture();
    c.Closing = false;
}

// Closes the list: Accept takes its highlighted row (CBN_SELENDOK and, when
// the choice changed, CBN_SELCHANGE), else the choice stays (CBN_SELENDCANCEL).
void CloseUp(TComboWnd& c, Boolean Accept) {
    if (!c.Dropped || c.Simple()) return;
    // Read before the notification, whose handler may move the highlight.
    const Integer highlight = Integer(ToList(c, LB_GETCURSEL));
    Notify(c, Accept ? CBN_SELENDOK : CBN_SELENDCANCEL);
    if (c.Dead) return;
    if (Accept && highlight >= 0 && highlight != c.Sel) {
        SetSel(c, highlight);
        if (c.Dead) return;
        Notify(c, CBN_SELCHANGE);
        if (c.Dead) return;
    } else {
        // Nothing new was taken, so the highlight goes back to the choice.
        ToList(c, LB_SETCURSEL, WPARAM(c.Sel));
    }
    if (!c.Dropped) return; // a handler closed it meanwhile
    // Cleared before the list is hidden and the capture released, so messages sent by those steps
    // find the list already closed.
    c.Dropped = false;
    c.Pressed = false;
    ShowWindow(c.List, SW_HIDE);
    ReleaseTheCapture(c);
    InvalidateRect(c.Wnd, nullptr, TRUE);
    Notify(c, CBN_CLOSEUP);
}

void DropDown(TComboWnd& c) {
    if (c.Dropped || c.Simple() || !c.List) return;
    // Sent before anything is measured, so a handler can still fill the rows and the list gets the
    // right height.
    Notify(c, CBN_DROPDOWN);
    // The handler may have destroyed the combo or opened the list itself.
    if (c.Dead || c.Dropped) return;
    // an edited text highlights the row it begins
    Integer highlight = c.Sel;
    if (c.Edit) {
        const String text = EditText(c);
        if (!text.empty()) {
            // Starting from -1 searches all rows from the first.
            const LRESULT i = ToList(c, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
            if (i >= 0) highlight = Integer(i);
        }
    }
    ToList(c, LB_SETCURSEL, WPARAM(highlight));
    const TRect r = DropRect(c);
    SetWindowPos(c.List, HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(), SWP_NOACTIVATE);
    // Puts the highlighted row last in view. A list 162 high with rows of 16 shows 10, so row 20
    // gives 20 - 10 + 1 = 11 as the top row; row 3 gives a negative number and therefore 0.
    if (highlight >= 0)
        ToList(c, LB_SETTOPINDEX, WPARAM(std::max(0, highlight - r.Height() / c.ItemHeight + 1)));
    // Shown without being activated, so the focus stays with the combo or its edit.
    ShowWindow(c.List, SW_SHOWNA);
    c.Dropped = true;
    // With the capture, clicks outside the list reach MouseDown, which closes it, and moves over
    // the list reach MouseMove.
    SetCapture(c.Wnd);
    InvalidateRect(c.Wnd, nullptr, TRUE);
}

// ---- the user's choice

// A move of the choice by the user while the list is closed.
void UserChoose(TComboWnd& c, Integer i) {
    if (i < 0 || i >= Count(c) || i == c.Sel) {
        // an edited text that no longer matches comes back to the row
        if (i == c.Sel && c.Edit && i >= 0 && EditText(c) != RowText(c, i)) ShowChoice(c);
        return;
    }
    // SetSel comes first, so a CBN_SELCHANGE handler already reads the new row.
    SetSel(c, i);
    if (c.Dead) return;
    Notify(c, CBN_SELCHANGE);
}

// A move of the list's highlight while it shows.
void Highlight(TComboWnd& c, Integer i) {
    // Sel stays as it is; only CloseUp turns a highlight into the choice. A row out of range is
    // ignored.
    if (i < 0 || i >= Count(c)) return;
    ToList(c, LB_SETCURSEL, WPARAM(i));
}

Integer PageRows(const TComboWnd& c) {
    TRect r;
    if (c.List) GetClientRect(c.List, r);
    // Visible rows count only while the list can be seen: a height of 160 with rows of 16 gives
    // 10. A closed list pages by MinVisible.
    const Integer rows = c.Dropped || c.Simple() ? r.Height() / std::max(1, c.ItemHeight) : c.MinVisible;
    return std::max(1, std::min(rows, c.MinVisible));
}

// Up, Down, Page Up, Page Down, Home and End. Answers whether it was one.
Boolean MoveKey(TComboWnd& c, Word vk) {
    const Integer n = Count(c);
    const Boolean list = c.Dropped;
    // An open list moves its highlight, a closed one the choice itself.
    const Integer from = list ? Integer(ToList(c, LB_GETCURSEL)) : c.Sel;
    Integer to;
    switch (vk) {
    case VK_UP:
        // With nothing chosen, both Up and Down begin at the first row.
        to = from < 0 ? 0 : from - 1;
        break;
    case VK_DOWN:
        to = from < 0 ? 0 : from + 1;
        break;
    case VK_PRIOR:
        // One row less than a page, so a row of the old page stays in view: with 10 rows to a
        // page, row 20 goes to 11 here and to 29 with Page Down.
        to = from - (PageRows(c) - 1);
        break;
    case VK_NEXT:
        to = std::max(from, 0) + PageRows(c) - 1;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    default:
        return false;
    }
    // The key counts as taken even when there is no row to move to.
    if (n == 0) return true;
    // in an editable combo Home and End belong to the edit
    if (c.Edit && (vk == VK_HOME || vk == VK_END)) return false;
    // Stops at the first and last rows instead of wrapping round.
    to = std::clamp(to, 0, n - 1);
    if (list)
        Highlight(c, to);
    else
        UserChoose(c, to);
    return true;
}

// The keys the combo takes before its edit (or its own field) does.
// Answers whether the key was taken.
Boolean ComboKey(TComboWnd& c, Word vk, Boolean alt) {
    switch (vk) {
    case VK_F4:
        // Alt+F4 is left alone, so it can still close the window.
        if (alt) return false;
        // A simple combo's list is always open, so F4 is taken and does nothing.
        if (c.Simple()) return true;
        if (c.Dropped)
            CloseUp(c, true);
        else
            DropDown(c);
        return true;
    case VK_UP:
    case VK_DOWN:
        if (alt && !c.Simple()) {
            if (c.Dropped)
                CloseUp(c, true);
            else
                DropDown(c);
            return true;
        }
        return MoveKey(c, vk);
    case VK_RETURN:
        // With the list closed, Enter and Escape are not the combo's. The same test guards both
        // keys.
        if (!c.Dropped) return false;
        CloseUp(c, true);
        return true;
    case VK_ESCAPE:
        if (!c.Dropped) return false;
        CloseUp(c, false);
        return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        return MoveKey(c, vk);
    default:
        return false;
    }
}

// A character in a drop-down list: the next row that begins with it.
void ComboChar(TComboWnd& c, Char ch) {
    // Control characters such as Backspace or Tab find no row.
    if (ch < u' ' || !c.HasStrings()) return;
    const Integer from = c.Dropped ? Integer(ToList(c, LB_GETCURSEL)) : c.Sel;
    const String prefix(1, ch);
    // The search begins after the given row and wraps round, so the same letter pressed again goes
    // on to the next match. With "Blue", "Black" and "Red", a "b" on row 0 goes to row 1, and
    // another goes back to row 0.
    const LRESULT i = ToList(c, LB_FINDSTRING, WPARAM(from), reinterpret_cast<LPARAM>(prefix.c_str()));
    if (i < 0) return;
    if (c.Dropped)
        Highlight(c, Integer(i));
    else
        UserChoose(c, Integer(i));
}

// The edit's text changed by the user: the row it names becomes the
// choice, and an open list highlights the first row it begins.
void EditChanged(TComboWnd& c) {
    const String text = EditText(c);
    // An empty text is not searched for and clears the choice.
    const LRESULT exact =
        text.empty() ? LRESULT(CB_ERR)
                     : ToList(c, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // Only a row with the whole text becomes the choice, and the edit is not written back, so the
    // caret stays where the user types. With rows "Red" and "Redwood", typing "Redw" gives Sel -1,
    // while an open list highlights row 1.
    c.Sel = exact >= 0 ? Integer(exact) : -1;
    if (c.Dropped || c.Simple()) {
        const LRESULT prefix =
            text.empty() ? LRESULT(CB_ERR)
                         : ToList(c, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        ToList(c, LB_SETCURSEL, WPARAM(prefix >= 0 ? prefix : -1));
        if (prefix >= 0 && c.Simple()) c.Sel = exact >= 0 ? Integer(exact) : -1;
    } else {
        ToList(c, LB_SETCURSEL, WPARAM(c.Sel));
    }
}

// ---- focus

void GotFocus(TComboWnd& c) {
    // Keeps CBN_SETFOCUS to one for each time the focus comes in, even if the focus is reported
    // again.
    if (c.Focused) return;
    c.Focused = true;
    if (c.Edit) SendMessage(c.Edit, EM_SETSEL, 0, -1);
    InvalidateRect(c.Wnd, nullptr, TRUE);
    Notify(c, CBN_SETFOCUS);
}

void LostFocus(TComboWnd& c, HWND to) {
    // A move between the combo, its edit and its list stays inside the control and is not
    // reported. With no receiving window the focus counts as lost.
    if (!c.Focused || (to && (to == c.Wnd || to == c.Edit || to == c.List))) return;
    c.Focused = false;
    // The list closes as a cancel, and its notifications come before CBN_KILLFOCUS.
    if (c.Dropped) CloseUp(c, false);
    if (c.Dead) return;
    if (c.Edit) SendMessage(c.Edit, EM_SETSEL, 0, 0);
    InvalidateRect(c.Wnd, nullptr, TRUE);
    Notify(c, CBN_KILLFOCUS);
}

// The focus belongs in the edit where there is one. SetFocus runs other windows' handlers, so Dead
// is brought up to date afterwards.
void TakeFocus(TComboWnd& c) {
    const HWND target = c.Edit ? c.Edit : c.Wnd;
    if (GetFocus() != target) SetFocus(target);
    if (!IsWindow(c.Wnd)) c.Dead = true;
}

// ---- mouse

TPoint ToScreen(const TComboWnd& c, TPoint p) {
    ClientToScreen(c.Wnd, p);
    return p;
}

// The row of the list under a screen point, -1 when none.
Integer ListRowAt(const TComboWnd& c, TPoint screen) {
    if (!c.List || !IsWindowVisible(c.List)) return -1;
    TPoint p = screen;
    ScreenToClient(c.List, p);
    TRect r;
    GetClientRect(c.List, r);
    if (!r.Contains(p)) return -1;
    const LRESULT hit = ToList(c, LB_ITEMFROMPOINT, 0, PointToLParam(p));
    // A nonzero high word means the point is not on a row, as in the blank space below the last
    // one; the low word is the row.
    if (HIWORD(std::uintptr_t(hit)) != 0) return -1;
    return Integer(LOWORD(std::uintptr_t(hit)));
}

// Tests the whole window with border and scroll bar. A click there counts as inside the list even
// though ListRowAt finds no row.
Boolean InList(const TComboWnd& c, TPoint screen) {
    if (!c.List || !IsWindowVisible(c.List)) return false;
    TRect r;
    GetWindowRect(c.List, r);
    return r.Contains(screen);
}

void MouseDown(TComboWnd& c, TPoint p) {
    // Mouse points come relative to the combo because it holds the capture; the list is a window
    // of its own, so the two meet in screen coordinates.
    const TPoint screen = ToScreen(c, p);
    if (c.Dropped) {
        if (InList(c, screen)) {
            const Integer row = ListRowAt(c, screen);
            // The press only highlights; MouseUp takes the row.
            if (row >= 0) Highlight(c, row);
            return;
        }
        // the button or the field again accepts as F4 does; elsewhere drops it
        CloseUp(c, Client(c).Contains(p));
        return;
    }
    TakeFocus(c);
    if (c.Dead) return;
    if (c.Simple()) return;
    // An editable combo opens only from its button, since the rest is for typing. A drop-down list
    // opens from anywhere in its client area.
    if (ButtonRect(c).Contains(p) || (c.DropList() && Client(c).Contains(p))) {
        c.Pressed = true;
        DropDown(c);
    }
}

void MouseMove(TComboWnd& c, TPoint p) {
    if (!c.Dropped) return;
    // Off the rows the last highlight stays.
    const Integer row = ListRowAt(c, ToScreen(c, p));
    if (row >= 0) Highlight(c, row);
}

void MouseUp(TComboWnd& c, TPoint p) {
    const Boolean wasPressed = c.Pressed;
    c.Pressed = false;
    if (wasPressed) {
        const TRect b = ButtonRect(c);
        InvalidateRect(c.Wnd, &b, TRUE);
    }
    if (!c.Dropped) return;
    const TPoint screen = ToScreen(c, p);
    if (InList(c, screen)) {
        const Integer row = ListRowAt(c, screen);
        // Pressing the button, dragging to a row and releasing chooses in one movement. A release
        // anywhere else leaves the list open, so a plain click on the button opens it and no more.
        if (row >= 0) {
            Highlight(c, row);
            CloseUp(c, true);
        }
    }
}

// ---- painting

TColor SysColor(TColor col) {
    // Takes the colour from the active style, then resolves it to the plain RGB value that the
    // drawing calls need.
    return TColor(ColorToRGB(StyleServices()->GetSystemColor(col)));
}

// Draws the field of a drop-down list: the chosen row (the parent draws it
// for owner-drawn combos), highlighted while the combo has the focus.
void PaintField(TComboWnd& c, HDC dc, const TRect& field, COLORREF text, COLORREF back, HBRUSH brush) {
    const Boolean enabled = IsWindowEnabled(c.Wnd);
    // While the list is open it shows the highlight, so the field does not.
    const Boolean focus = c.Focused && !c.Dropped;
    const TRect r = InflatedRect(field, -1, -1);
    if (c.OwnerDraw()) {
        TDrawItemStruct dis;
        dis.CtlType = ODT_COMBOBOX;
        dis.CtlID = UINT(GetDlgCtrlID(c.Wnd));
        // With nothing chosen the parent receives 0xFFFFFFFF as the row, and 0 as its data.
        dis.itemID = UINT(c.Sel);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState =
            ODS_COMBOBOXEDIT | (focus ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
        dis.hwndItem = c.Wnd;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = c.Sel >= 0 ? std::uintptr_t(ToList(c, LB_GETITEMDATA, WPARAM(c.Sel))) : 0;
        // The parent draws on this DC and may select other objects or colours; saving it keeps
        // them out of the painting that follows.
        const Integer saved = SaveDC(dc);
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        SendMessage(GetParent(c.Wnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        // The window, and its DC with it, may be gone now, so the DC is not restored.
        if (!IsWindow(c.Wnd)) {
            c.Dead = true;
            return;
        }
        RestoreDC(dc, saved);
        return;
    }
    FillRect(dc, &r, brush);
    COLORREF fore = enabled ? text : COLORREF(SysColor(clGrayText));
    if (focus) {
        HBRUSH hi = CreateSolidBrush(COLORREF(SysColor(clHighlight)));
        FillRect(dc, &r, hi);
        DeleteObject(hi);
        fore = COLORREF(SysColor(clHighlightText));
    }
    if (c.Sel >= 0) {
        SetTextColor(dc, fore);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, c.Font ? c.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
        TRect t = InflatedRect(r, -2, 0);
        DrawText(dc, RowText(c, c.Sel), t,
                 DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (focus) {
        SetTextColor(dc, COLORREF(SysColor(clWindowText)));
        SetBkColor(dc, COLORREF(SysColor(clWindow)));
        DrawFocusRect(dc, &r);
    }
}

void PaintButton(const TComboWnd& c, HDC dc, TControlLook look) {
    TRect b = ButtonRect(c);
    // The rectangle is empty for a simple combo, which has no button.
    if (b.IsEmpty()) return;
    const Boolean enabled = IsWindowEnabled(c.Wnd);
    const Boolean down = c.Pressed || c.Dropped;
    if (look != TControlLook::Classic) {
        TThemedComboBox part = tcDropDownButtonRightNormal;
        if (!enabled)
            part = tcDropDownButtonRightDisabled;
        else if (down)
            part = tcDropDownButtonRightPressed;
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(part), b);
        return;
    }
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (down) state |= DFCS_PUSHED | DFCS_FLAT;
    if (!enabled) state |= DFCS_INACTIVE;
    DrawFrameControl(dc, b, DFC_SCROLL, state);
}

void Paint(TComboWnd& c, HDC dc) {
    const TControlLook look = CurrentLook();
    const Boolean enabled = IsWindowEnabled(c.Wnd);
    // the field's colours from the parent, as a list's
    SetTextColor(dc, COLORREF(SysColor(clWindowText)));
    // Both defaults are set before the parent is asked, so whatever it leaves unchanged reads back
    // as the window colours below.
    SetBkColor(dc, COLORREF(SysColor(clWindow)));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(c.Wnd)) {
        // Asks as an edit or as a list box, depending on which of them the field looks like.
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, c.Edit ? WM_CTLCOLOREDIT : WM_CTLCOLORLISTBOX,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(c.Wnd)));
        if (!IsWindow(c.Wnd)) {
            c.Dead = true;
            return;
        }
    }
    HBRUSH own = nullptr;
    // Only a brush created here is deleted at the end; one from the parent stays the parent's.
    if (!brush) brush = own = CreateSolidBrush(COLORREF(SysColor(clWindow)));
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    const TRect client = Client(c);
    const TRect frame = Frame(c);
    if (c.Simple() && frame.Bottom < client.Bottom) {
        // between the field and the list
        const TRect below{client.Left, frame.Bottom, client.Right, client.Bottom};
        HBRUSH face = CreateSolidBrush(COLORREF(SysColor(clBtnFace)));
        FillRect(dc, &below, face);
        DeleteObject(face);
    }
    FillRect(dc, &frame, brush);
    if (look != TControlLook::Classic) {
        TThemedComboBox part = tcBorderNormal;
        if (!enabled)
            part = tcBorderDisabled;
        else if (c.Focused)
            part = tcBorderFocused;
        StyleServices()->DrawElement(dc, StyleServices()->GetElementDetails(part), frame);
        const TRect inner = InflatedRect(frame, -1, -1);
        const TRect field{inner.Left, inner.Top, c.Simple() ? inner.Right : ButtonRect(c).Left, inner.Bottom};
        // Covers the inside of the styled border with the field's brush, up to the button, and
        // leaves one pixel of border.
        FillRect(dc, &field, brush);
    } else {
        TRect f = frame;
        DrawEdge(dc, f, EDGE_SUNKEN, BF_RECT);
    }
    const TRect field = FieldRect(c);
    if (!c.Edit) PaintField(c, dc, field, text, back, brush);
    if (!c.Dead) PaintButton(c, dc, look);
    // Reached also when the owner-draw handler destroyed the window, so the brush is still freed.
    if (own) DeleteObject(own);
}

// ---- rows

LRESULT AddRow(TComboWnd& c, UINT msg, WPARAM wp, LPARAM lp) {
    String cased;
    if (c.HasStrings() && lp && (c.Style() & (CBS_UPPERCASE | CBS_LOWERCASE))) {
        // Rows are stored in the style's case, so searches and the field see the same text. The
        // string is declared outside this block because the list reads its buffer in the call
        // below.
        cased = Cased(c, String(reinterpret_cast<const Char*>(lp)));
        lp = reinterpret_cast<LPARAM>(cased.c_str());
    }
    const LRESULT i = ToList(c, msg, wp, lp);
    if (i < 0) return i == LB_ERRSPACE ? CB_ERRSPACE : CB_ERR;
    // A row added at or before the choice pushes it down: with Sel 2, a row landing at 1 makes it
    // 3, and one landing at 3 changes nothing. A sorted list decides the place itself, so its
    // answer is used.
    if (c.Sel >= Integer(i)) ++c.Sel;
    return i;
}

// The buffer's size is not known here: the caller must provide room for the row's text and its
// terminator, asking CB_GETLBTEXTLEN first.
LRESULT CopyRowText(const TComboWnd& c, Integer i, LPARAM lp) {
    if (i < 0 || i >= Count(c)) return CB_ERR;
    return ToList(c, LB_GETTEXT, WPARAM(i), lp);
}

// ---- creation

void TakeFontMetrics(TComboWnd& c) {
    // Text metrics describe the font selected in the DC, so the font goes in first.
    SelectObject(c.MeasureDC, c.Font ? c.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
    TEXTMETRIC tm;
    GetTextMetrics(c.MeasureDC, &tm);
    c.FontHeight = std::max(1, tm.tmHeight);
}

// The height of the field (item -1) or of the rows, asked of the parent.
Integer Measure(TComboWnd& c, Integer item, Integer fallback) {
    TMeasureItemStruct mis;
    mis.CtlType = ODT_COMBOBOX;
    mis.CtlID = UINT(GetDlgCtrlID(c.Wnd));
    mis.itemID = UINT(item);
    mis.itemWidth = UINT(Client(c).Width());
    // The fallback is filled in beforehand and stays when the parent does not answer. The result
    // is at least 1.
    mis.itemHeight = UINT(fallback);
    if (item >= 0) mis.itemData = std::uintptr_t(ToList(c, LB_GETITEMDATA, WPARAM(item)));
    if (HWND parent = GetParent(c.Wnd))
        SendMessage(parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    if (!IsWindow(c.Wnd)) c.Dead = true;
    return std::max(1, Integer(mis.itemHeight));
}

// A combo that is not simple is as high as its field; the height it was
// created with is forgotten.
Integer FixedHeight(const TComboWnd& c) {
    // For a field of 18 this is 18 + 4 + 2 = 24. It must agree with the height Frame gives a
    // simple combo's field.
    return c.FieldHeight + 2 * Edge + 2;
}

LRESULT ComboListProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
LRESULT ComboEditProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Runs inside WM_CREATE, where an answer of -1 makes the creation of the window fail.
LRESULT Create(TComboWnd& c) {
    const DWORD style = c.Style();
    // DropRect counts 2 pixels for the border asked for here.
    DWORD ls = LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER;
    if (!c.HasStrings()) ls &= ~DWORD(LBS_HASSTRINGS);
    if (style & CBS_SORT) ls |= LBS_SORT;
    if (style & CBS_OWNERDRAWFIXED) ls |= LBS_OWNERDRAWFIXED;
    if (style & CBS_OWNERDRAWVARIABLE) ls |= LBS_OWNERDRAWVARIABLE;
    if (style & CBS_DISABLENOSCROLL) ls |= LBS_DISABLENOSCROLL;
    // A simple combo's list is a child inside it. The others need a popup, which can reach beyond
    // the combo and its parent.
    if (c.Simple())
        c.List = CreateWindowEx(0, u"LISTBOX", u"", ls | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, c.Wnd, ListId,
                                nullptr, nullptr);
    else
        c.List = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, u"LISTBOX", u"", ls | WS_POPUP, 0, 0, 10,
                                10, c.Wnd, ListId, nullptr, nullptr);
    if (!c.List) return -1;
    SetListBoxOwner(c.List, c.Wnd);
    // Keeps the former procedure, to which ComboListProc passes on what it does not handle.
    c.ListProc = reinterpret_cast<TFNWndProc>(
        SetWindowLongPtr(c.List, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WndProcPointer(&ComboListProc))));
    if (!c.DropList()) {
        DWORD es = WS_CHILD | WS_VISIBLE | ES_LEFT;
        if (style & CBS_AUTOHSCROLL) es |= ES_AUTOHSCROLL;
        if (style & CBS_UPPERCASE) es |= ES_UPPERCASE;
        if (style & CBS_LOWERCASE) es |= ES_LOWERCASE;
        if (style & CBS_OEMCONVERT) es |= ES_OEMCONVERT;
        c.Edit = CreateWindowEx(0, u"EDIT", u"", es, 0, 0, 0, 0, c.Wnd, EditId, nullptr, nullptr);
        if (!c.Edit) return -1;
        c.EditProc = reinterpret_cast<TFNWndProc>(SetWindowLongPtr(
            c.Edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WndProcPointer(&ComboEditProc))));
    }
    if (c.OwnerDraw()) {
        // The parent is asked while the combo is still being created, so it must answer
        // WM_MEASUREITEM before it has the new window's handle from the call.
        c.FieldHeight = Measure(c, -1, c.FieldHeight);
        if (c.Dead) return -1;
        // Rows of variable height have no common height; the list asks for each, and Handle passes
        // the question on.
        if (!c.Variable()) {
            c.ItemHeight = Measure(c, 0, c.ItemHeight);
            if (c.Dead) return -1;
            ToList(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(c.ItemHeight), 0));
        }
    }
    if (!c.Simple()) {
        TRect wr;
        GetWindowRect(c.Wnd, wr);
        SetWindowPos(c.Wnd, nullptr, 0, 0, wr.Width(), FixedHeight(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Needed even after the resize above: a simple combo was not resized, and the others may have
    // had the right height already.
    PlaceChildren(c);
    return 0;
}

void SetFont(TComboWnd& c, HFONT font, Boolean redraw) {
    c.Font = font;
    TakeFontMetrics(c);
    // Owner-drawn heights come from the parent or from CB_SETITEMHEIGHT, so a new font leaves them
    // alone.
    if (!c.OwnerDraw()) {
        c.FieldHeight = c.FontHeight + 2;
        c.ItemHeight = c.FontHeight;
    }
    if (c.Edit) SendMessage(c.Edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (c.List) {
        SendMessage(c.List, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        // Set again after the font, so that the list keeps the height agreed for owner-drawn rows.
        if (c.OwnerDraw() && !c.Variable()) ToList(c, LB_SETITEMHEIGHT, 0, MAKELPARAM(Word(c.ItemHeight), 0));
    }
    if (!c.Simple()) {
        TRect wr;
        GetWindowRect(c.Wnd, wr);
        SetWindowPos(c.Wnd, nullptr, 0, 0, wr.Width(), FixedHeight(c),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    PlaceChildren(c);
    if (redraw) InvalidateRect(c.Wnd, nullptr, TRUE);
}

// ---- the procedure

LRESULT Handle(TComboWnd& c, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        return Create(c);
    case WM_DESTROY:
        if (c.Dropped) {
            // Cleared before the release, so no close notifications go out from a window being
            // destroyed.
            c.Dropped = false;
            ReleaseTheCapture(c);
        }
        // A popup is not a child, so it is destroyed here; a simple combo's list goes with its
        // parent.
        if (c.List && !c.Simple() && IsWindow(c.List)) DestroyWindow(c.List);
        c.List = nullptr;
        return 0;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<TWindowPos*>(lp);
        // Any other height asked for is replaced before it takes effect, so only the width of a
        // drop-down combo can be changed from outside.
        if (pos && !(pos->flags & SWP_NOSIZE) && !c.Simple()) pos->cy = FixedHeight(c);
        return DefWindowProc(c.Wnd, msg, wp, lp);
    }
    case WM_SIZE:
        PlaceChildren(c);
        InvalidateRect(c.Wnd, nullptr, TRUE);
        return 0;

    // ---- rows
    case CB_ADDSTRING:
        return AddRow(c, LB_ADDSTRING, 0, lp);
    case CB_INSERTSTRING:
        return AddRow(c, LB_INSERTSTRING, wp, lp);
    case CB_DELETESTRING: {
        const Integer i = Index(wp);
        if (i < 0 || i >= Count(c)) return CB_ERR;
        const LRESULT n = ToList(c, LB_DELETESTRING, wp);
        // Deleting the chosen row clears the choice but leaves the edit's text. Deleting an
        // earlier row moves the choice up by one: with Sel 5, deleting row 2 gives 4.
        if (c.Sel == i) {
            c.Sel = -1;
            if (!c.Edit) InvalidateRect(c.Wnd, nullptr, TRUE);
        } else if (c.Sel > i) {
            --c.Sel;
        }
        return n;
    }
    case CB_RESETCONTENT:
        ToList(c, LB_RESETCONTENT);
        c.Sel = -1;
        if (c.Edit) {
            // Keeps the edit's report of the change from reaching the parent as typing.
            c.UpdatingEdit = true;
            SendMessage(c.Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
            c.UpdatingEdit = false;
        }
        InvalidateRect(c.Wnd, nullptr, TRUE);
        return CB_OKAY;
    case CB_GETCOUNT:
        return Count(c);
    case CB_GETLBTEXT:
        return CopyRowText(c, Index(wp), lp);
    case CB_GETLBTEXTLEN: {
        const LRESULT n = ToList(c, LB_GETTEXTLEN, wp);
        return n < 0 ? LRESULT(CB_ERR) : n;
    }
    case CB_GETITEMDATA: {
        // Checked here because item data can be any value, -1 included, so the list's answer alone
        // would not show an error.
        if (Index(wp) < 0 || Index(wp) >= Count(c)) return CB_ERR;
        return ToList(c, LB_GETITEMDATA, wp);
    }
    case CB_SETITEMDATA:
        return ToList(c, LB_SETITEMDATA, wp, lp) < 0 ? LRESULT(CB_ERR) : LRESULT(CB_OKAY);
    case CB_INITSTORAGE:
        return ToList(c, LB_INITSTORAGE, wp, lp);
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: {
        const LRESULT i = ToList(c, msg == CB_FINDSTRING ? LB_FINDSTRING : LB_FINDSTRINGEXACT, wp, lp);
        return i < 0 ? LRESULT(CB_ERR) : i;
    }
    case CB_SELECTSTRING: {
        const LRESULT i = ToList(c, LB_FINDSTRING, wp, lp);
        if (i < 0) return CB_ERR;
        // Chosen by the program, so no CBN_SELCHANGE follows.
        SetSel(c, Integer(i));
        return i;
    }
    case CB_SETCURSEL: {
        const Integer i = Index(wp);
        // A row out of range, -1 included, clears the choice, and the answer is CB_ERR even when
        // that was the intention.
        SetSel(c, i);
        return i >= 0 && i < Count(c) ? LRESULT(i) : LRESULT(CB_ERR);
    }
    case CB_GETCURSEL:
        return c.Sel;
    case CB_GETTOPINDEX:
        return ToList(c, LB_GETTOPINDEX);
    case CB_SETTOPINDEX:
        return ToList(c, LB_SETTOPINDEX, wp) < 0 ? LRESULT(CB_ERR) : LRESULT(CB_OKAY);
    case CB_SETHORIZONTALEXTENT:
        ToList(c, LB_SETHORIZONTALEXTENT, wp);
        return 0;
    case CB_GETHORIZONTALEXTENT:
        return ToList(c, LB_GETHORIZONTALEXTENT);

    // ---- the list
    case CB_SHOWDROPDOWN:
        if (wp)
            DropDown(c);
        else
            CloseUp(c, false);
        return TRUE;
    case CB_GETDROPPEDSTATE:
        return c.Dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
        if (!lp) return CB_ERR;
        if (c.Simple())
            GetWindowRect(c.List, *reinterpret_cast<TRect*>(lp));
        else
            *reinterpret_cast<TRect*>(lp) = DropRect(c);
        return CB_OKAY;
    case CB_SETDROPPEDWIDTH:
        c.DroppedWidth = std::max(0, Index(wp));
        // Answers the width in effect: with 0 set and a client area 120 wide, 120.
        return std::max(c.DroppedWidth, Client(c).Width());
    case CB_GETDROPPEDWIDTH:
        return std::max(c.DroppedWidth, Client(c).Width());
    case CB_SETMINVISIBLE:
        if (Index(wp) <= 0) return FALSE;
        c.MinVisible = Index(wp);
        return TRUE;
    case CB_GETMINVISIBLE:
        return c.MinVisible;
    case CB_SETITEMHEIGHT: {
        // The height is in the low word and must be from 1 to 255. Row -1 stands for the field,
        // whose height also decides the height of a combo that is not simple.
        const Integer h = LOWORD(std::uintptr_t(lp));
        if (h <= 0 || h > 255) return CB_ERR;
        if (Index(wp) == -1) {
            c.FieldHeight = h;
            if (!c.Simple()) {
                TRect wr;
                GetWindowRect(c.Wnd, wr);
                SetWindowPos(c.Wnd, nullptr, 0, 0, wr.Width(), FixedHeight(c),
                             SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            PlaceChildren(c);
        } else {
            if (ToList(c, LB_SETITEMHEIGHT, wp, lp) < 0) return CB_ERR;
            // With variable rows the height belongs to one row only, so the common height stays.
            if (!c.Variable()) c.ItemHeight = h;
        }
        InvalidateRect(c.Wnd, nullptr, TRUE);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        if (Index(wp) == -1) return c.FieldHeight;
        return c.Variable() ? ToList(c, LB_GETITEMHEIGHT, wp) : LRESULT(c.ItemHeight);
    case CB_GETCOMBOBOXINFO: {
        auto* info = reinterpret_cast<TComboBoxInfo*>(lp);
        // The caller must fill in cbSize beforehand; another size is refused and nothing is
        // written.
        if (!info || info->cbSize != sizeof(TComboBoxInfo)) return FALSE;
        info->rcItem = FieldRect(c);
        info->rcButton = ButtonRect(c);
        info->stateButton = c.Simple()                 ? STATE_SYSTEM_INVISIBLE
                            : (c.Pressed || c.Dropped) ? STATE_SYSTEM_PRESSED
                                                       : 0;
        info->hwndCombo = c.Wnd;
        info->hwndItem = c.Edit;
        info->hwndList = c.List;
        return TRUE;
    }
    case CB_SETEXTENDEDUI:
        return CB_OKAY;
    case CB_GETEXTENDEDUI:
        return FALSE;

    // ---- the edit
    case CB_LIMITTEXT:
        if (!c.Edit) return FALSE;
        SendMessage(c.Edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL: {
        if (!c.Edit) return CB_ERR;
        DWORD start = 0, end = 0;
        SendMessage(c.Edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        if (auto* s = reinterpret_cast<DWORD*>(wp)) *s = start;
        if (auto* e = reinterpret_cast<DWORD*>(lp)) *e = end;
        // The answer holds only 16 bits for each position; larger ones are exact only through the
        // two pointers, either of which may be null.
        return MAKELRESULT(Word(start), Word(end));
    }
    case CB_SETEDITSEL: {
        if (!c.Edit) return CB_ERR;
        // Read as signed words so that -1 survives: 0 and 0xFFFF become 0 and -1, which selects
        // the whole text.
        const Integer start = SmallInt(LOWORD(std::uintptr_t(lp))),
                      end = SmallInt(HIWORD(std::uintptr_t(lp)));
        SendMessage(c.Edit, EM_SETSEL, WPARAM(LONG(start)), LPARAM(LONG(end)));
        return TRUE;
    }
    case WM_SETTEXT: {
        const String text = lp ? String(reinterpret_cast<const Char*>(lp)) : String();
        if (c.Edit) {
            c.UpdatingEdit = true;
            SendMessage(c.Edit, WM_SETTEXT, 0, lp);
            c.UpdatingEdit = false;
            if (!IsWindow(c.Wnd)) return TRUE;
            // The flag above held back the edit's own report, so the choice is brought up to date
            // here. The parent gets no CBN_EDITCHANGE for a text set by the program.
            EditChanged(c);
            return TRUE;
        }
        // a drop-down list shows only its rows: the row of that text
        const LRESULT i =
            text.empty() ? LRESULT(CB_ERR)
                         : ToList(c, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
        // A text that no row has arrives as -1 and clears the choice.
        SetSel(c, Integer(i));
        return i >= 0 || text.empty() ? TRUE : LRESULT(CB_ERR);
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        const String text = c.Edit ? EditText(c) : c.Sel >= 0 ? RowText(c, c.Sel) : String();
        if (msg == WM_GETTEXTLENGTH) return LRESULT(text.size());
        if (wp == 0 || !lp) return 0;
        // The size in wp includes the terminator: "Green" into 4 characters copies 3, writes "Gre"
        // with its terminator and answers 3.
        const std::size_t n = std::min(text.size(), std::size_t(wp) - 1);
        auto* out = reinterpret_cast<Char*>(lp);
        std::copy_n(text.data(), n, out);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_SETFONT:
        SetFont(c, reinterpret_cast<HFONT>(wp), LOWORD(std::uintptr_t(lp)) != 0);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(c.Font);

    // ---- notifications of the children
    case WM_COMMAND:
        // A drop-down list has no edit, and a null lp would equal its null handle, hence the
        // second test.
        if (reinterpret_cast<HWND>(lp) == c.Edit && c.Edit && !c.UpdatingEdit) {
            if (HIWORD(wp) == EN_CHANGE) {
                // Before the notification, so a handler that asks for CB_GETCURSEL gets the row
                // that matches the new text.
                EditChanged(c);
                Notify(c, CBN_EDITCHANGE);
            } else if (HIWORD(wp) == EN_UPDATE) {
                Notify(c, CBN_EDITUPDATE);
            }
        }
        return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
        // the parent colours the children as the combo
        if (HWND parent = GetParent(c.Wnd))
            return SendMessage(parent, msg, wp, reinterpret_cast<LPARAM>(c.Wnd));
        return 0;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<TDrawItemStruct*>(lp);
        if (!dis || dis->hwndItem != c.List) return 0;
        // A copy, so the list's own structure is unchanged; to the parent the row appears to come
        // from the combo.
        TDrawItemStruct mine = *dis;
        mine.CtlType = ODT_COMBOBOX;
        mine.CtlID = UINT(GetDlgCtrlID(c.Wnd));
        mine.hwndItem = c.Wnd;
        return SendMessage(GetParent(c.Wnd), WM_DRAWITEM, mine.CtlID, reinterpret_cast<LPARAM>(&mine));
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<TMeasureItemStruct*>(lp);
        if (!mis || mis->CtlType != ODT_LISTBOX) return 0; // from the list
        // Changed in place and not copied, because the height the parent writes must get back to
        // the list.
        mis->CtlType = ODT_COMBOBOX;
        mis->CtlID = UINT(GetDlgCtrlID(c.Wnd));
        return SendMessage(GetParent(c.Wnd), WM_MEASUREITEM, mis->CtlID, lp);
    }

    // ---- input
    case WM_GETDLGCODE:
        // While the list is open the combo wants all keys, so a dialog does not take Enter or
        // Escape before ComboKey can close the list.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.Dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS:
        if (c.Edit) {
            // The edit's own WM_SETFOCUS then leads to GotFocus, so it is not called here.
            SetFocus(c.Edit);
            return 0;
        }
        GotFocus(c);
        return 0;
    case WM_KILLFOCUS:
        if (!c.Edit) LostFocus(c, reinterpret_cast<HWND>(wp));
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ComboKey(c, Word(wp), msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0)) return 0;
        // System keys and F1 go on to the default procedure, which handles the menu keys and asks
        // for help; other keys end here.
        return msg == WM_SYSKEYDOWN || wp == VK_F1 ? DefWindowProc(c.Wnd, msg, wp, lp) : 0;
    case WM_CHAR:
        if (c.Edit) return SendMessage(c.Edit, msg, wp, lp);
        ComboChar(c, Char(wp));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        MouseDown(c, LParamToPoint(lp));
        return 0;
    case WM_MOUSEMOVE:
        MouseMove(c, LParamToPoint(lp));
        return 0;
    case WM_LBUTTONUP:
        MouseUp(c, LParamToPoint(lp));
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the capture, so the list closes as cancelled. The combo's own
        // release is told apart by Closing.
        if (c.Dropped && !c.Closing) CloseUp(c, false);
        return 0;
    case WM_CANCELMODE:
        if (c.Dropped) CloseUp(c, false);
        return 0;
    case WM_MOUSEWHEEL:
        if (!c.Simple()) {
            // Only the direction of the wheel counts: one row for each message, up for a positive
            // delta.
            MoveKey(c, GET_WHEEL_DELTA_WPARAM(wp) > 0 ? VK_UP : VK_DOWN);
            return 0;
        }
        return DefWindowProc(c.Wnd, msg, wp, lp);

    // ---- painting
    case WM_PAINT: {
        TPaintStruct ps;
        HDC dc = BeginPaint(c.Wnd, ps);
        Paint(c, dc);
        // A handler called during painting may have destroyed the window; there is then no paint
        // to end.
        if (!c.Dead) EndPaint(c.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(c, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_ENABLE:
        // The edit is a window of its own and would go on taking input if it were not disabled as
        // well.
        if (c.Edit) EnableWindow(c.Edit, wp != 0);
        if (!wp && c.Dropped) CloseUp(c, false);
        InvalidateRect(c.Wnd, nullptr, TRUE);
        return 0;
    case WM_STYLECHANGED:
        InvalidateRect(c.Wnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProc(c.Wnd, msg, wp, lp);
    }
}

// The edit field: the combo takes its drop-down and row keys first, and
// hears its focus.
LRESULT ComboEditProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // This reference keeps the state alive while the message runs, even if a handler destroys the
    // combo.
    TComboPtr c = OwnerOf(hWnd);
    if (!c || c->Edit != hWnd) return DefWindowProc(hWnd, Msg, wParam, lParam);
    const TFNWndProc next = c->EditProc;
    switch (Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key the combo takes does not reach the edit, so Up and Down change the row instead of
        // moving the caret.
        if (ComboKey(*c, Word(wParam), Msg == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0)) return 0;
        break;
    case WM_CHAR:
        // Enter and Escape closing the list type nothing
        if ((wParam == VK_RETURN || wParam == VK_ESCAPE)) return 0;
        break;
    case WM_GETDLGCODE:
        return CallWindowProc(next, hWnd, Msg, wParam, lParam) | DLGC_WANTARROWS |
               (c->Dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS: {
        // The edit handles the focus first, so the selection that GotFocus sets afterwards is not
        // undone. The window is tested again because that call may have destroyed the combo.
        const LRESULT r = CallWindowProc(next, hWnd, Msg, wParam, lParam);
        if (!c->Dead && IsWindow(c->Wnd)) GotFocus(*c);
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = CallWindowProc(next, hWnd, Msg, wParam, lParam);
        if (!c->Dead && IsWindow(c->Wnd)) LostFocus(*c, reinterpret_cast<HWND>(wParam));
        return r;
    }
    case WM_NCDESTROY:
        // From here on the combo works as if it had no edit; the message still goes to the former
        // procedure, which is why next was copied first.
        c->Edit = nullptr;
        break;
    default:
        break;
    }
    return CallWindowProc(next, hWnd, Msg, wParam, lParam);
}

// The list: its rows are chosen through the combo, which keeps the focus.
LRESULT ComboListProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TComboPtr c = OwnerOf(hWnd);
    if (!c || c->List != hWnd) return DefWindowProc(hWnd, Msg, wParam, lParam);
    const TFNWndProc next = c->ListProc;
    switch (Msg) {
    case WM_MOUSEACTIVATE:
        // A click on the popup must not activate it, or the combo would lose the focus and close
        // it.
        return MA_NOACTIVATE;
    case WM_SETFOCUS:
        TakeFocus(*c);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (c->Simple()) {
            // a click in a simple combo's list chooses at once
            TakeFocus(*c);
            if (c->Dead) return 0;
            // Asks the former procedure directly; the click's lParam is already in the list's
            // client coordinates, as this message needs.
            const LRESULT hit = CallWindowProc(next, hWnd, LB_ITEMFROMPOINT, 0, lParam);
            if (HIWORD(std::uintptr_t(hit)) == 0) UserChoose(*c, Integer(LOWORD(std::uintptr_t(hit))));
            if (Msg == WM_LBUTTONDBLCLK && !c->Dead) Notify(*c, CBN_DBLCLK);
        }
        // Not passed on, so the list does not begin a selection or a capture of its own. A dropped
        // list is served by the combo's capture instead.
        return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return 0;
    case WM_NCDESTROY:
        c->List = nullptr;
        break;
    default:
        break;
    }
    return CallWindowProc(next, hWnd, Msg, wParam, lParam);
}

} // namespace

LRESULT ComboBoxWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // WM_NCCREATE always starts a new state, so nothing is taken over from an earlier window with
    // the same handle.
    TComboPtr c = Msg == WM_NCCREATE ? nullptr : Find(hWnd);
    if (!c) {
        // Messages that come before the state exists, or after it has been removed, get the
        // default handling.
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        c = std::make_shared<TComboWnd>();
        c->Wnd = hWnd;
        c->MeasureDC = CreateCompatibleDC(nullptr);
        TakeFontMetrics(*c);
        c->FieldHeight = c->FontHeight + 2;
        c->ItemHeight = c->FontHeight;
        // the scroll bars are the list's: the combo has no non-client area
        const LONG style = GetWindowLong(hWnd, GWL_STYLE);
        // Create gives the list its own WS_VSCROLL, so the bar is not lost with the combo's bits.
        if (style & LONG(WS_VSCROLL | WS_HSCROLL))
            SetWindowLong(hWnd, GWL_STYLE, style & ~LONG(WS_VSCROLL | WS_HSCROLL));
        Combos()[hWnd] = c;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Messages still running for this window hold their own references and see Dead; the state
        // is freed when the last of them returns.
        c->Dead = true;
        Combos().erase(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (c->Dead) return 0;
    return Handle(*c, Msg, wParam, lParam);
}

// Answers false when the window refuses the message, as it does for a wrong cbSize.
BOOL GetComboBoxInfo(HWND hwndCombo, TComboBoxInfo* pcbi) {
    return SendMessage(hwndCombo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(pcbi)) != 0;
}

void ResetComboBoxWindows() {
    // Combo windows that still exist get only the default handling from now on. A state that a
    // running message holds lives until that message returns.
    Combos().clear();
}

namespace {
const bool gComboBoxClass = [] {
    // Runs while static objects are initialised, so that combo windows created later get this
    // procedure.
    SetSystemClassProc(u"COMBOBOX", WndProcPointer(&ComboBoxWndProc));
    return true;
}();
} // namespace

} // namespace velmora
