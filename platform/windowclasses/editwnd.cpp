/*
 * Implements the window procedure behind the system's EDIT class. EditWndProc finds a window's
 * state by its handle and passes the message to Handle, which turns keys, mouse input, clipboard
 * commands and EM_ messages into calls on the text model. Once the text, font, style or width
 * changes, Relayout has to run before scrolling, caret placement or painting, because these read
 * the drawn text and its lines from the state. Changed and Moved then scroll, redraw and place the
 * caret. The parent hears of changes through WM_COMMAND, and since its handler may destroy the
 * window, code that goes on after a notification checks Dead first.
 */
#include "platform/windowclasses/editwnd.h"

#include "platform/graphics/frames.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/graphics/text.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/windowclasses/edittext.h"
#include "platform/windowclasses/ncpaint.h"
#include "platform/windows/caret.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/shell.h"
#include "platform/windows/sysmetrics.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

namespace velmora {

namespace {

// One edit window's state. A message keeps its own reference, so a window
// destroyed by a notification's handler leaves the state whole until the
// message returns (Dead tells the rest of the message to stop).
struct TEditWnd {
    HWND Wnd = nullptr;
    // Set at WM_NCDESTROY, and also where IsWindow fails after a message to the parent. Once it is
    // set the handle must not be used again.
    Boolean Dead = false;
    TEditText Model;
    TEditLayout Layout;
    // Has one character for each character of the model's text, so a position in the model is
    // valid here too. Measuring and drawing use this string, editing uses the model.
    String Shown; // the text as drawn: password characters in a password edit
    HFONT Font = nullptr;
    // Owned by this state. The current font stays selected in it between messages, so a width can
    // be measured without a paint DC.
    HDC MeasureDC = nullptr;
    // Kept at 1 or more by TakeFontMetrics, because VisibleLines and CharFromPoint divide by it.
    Integer LineHeight = 16;
    Integer AveCharWidth = 7;
    Integer LeftMargin = 0;
    Integer RightMargin = 0;
    Boolean HasRect = false; // a formatting rectangle set by EM_SETRECT
    // In client coordinates. While HasRect is set it replaces the client area less margins, so the
    // margins have no effect on it.
    TRect Rect;
    // Pixels scrolled off to the left. It stays 0 with word wrap, where no line needs to pass the
    // right edge.
    Integer ScrollX = 0;
    // Index of the first display line in view. Wrapped lines count as lines of their own, and a
    // single-line edit keeps it at 0.
    Integer TopLine = 0;
    Char PasswordChar = 0;
    Boolean Modified = false;
    Boolean Focused = false;
    Boolean Tracking = false;
    // In client coordinates, with -1 for none. It lets the caret return to its old column after
    // passing through a shorter line.
    Integer GoalX = -1; // the x that up and down keep

    // Runs when the last reference goes, which can be after the map entry was erased, at the end
    // of a message that was still running.
    ~TEditWnd() {
        if (MeasureDC) DeleteDC(MeasureDC);
    }

    DWORD Style() const { return DWORD(GetWindowLong(Wnd, GWL_STYLE)); }
    Boolean MultiLine() const { return (Style() & ES_MULTILINE) != 0; }
    Boolean ReadOnly() const { return (Style() & ES_READONLY) != 0; }
    Boolean Password() const { return !MultiLine() && PasswordChar != 0; }
    // Word wrap is on unless the styles let the text run sideways, so wrapping and horizontal
    // scrolling exclude each other.
    Boolean Wraps() const { return MultiLine() && !(Style() & (ES_AUTOHSCROLL | WS_HSCROLL)); }
};

using TEditPtr = std::shared_ptr<TEditWnd>;

// A static inside the function is built on first use, so the map exists whatever the order in
// which the program's statics are initialised.
std::map<HWND, TEditPtr>& Edits() {
    static std::map<HWND, TEditPtr> edits;
    return edits;
}

// Hands out a shared reference, not a raw pointer; this is what keeps the state whole for the
// caller's message.
TEditPtr Find(HWND h) {
    auto it = Edits().find(h);
    return it == Edits().end() ? nullptr : it->second;
}

// ---- measuring and layout

Integer TextWidth(const TEditWnd& e, const Char* text, Integer count) {
    if (count <= 0) return 0;
    TSize size;
    GetTextExtentPoint32(e.MeasureDC, text, count, &size);
    return size.cx;
}

// The function holds a bare pointer to the state, so it must not outlive it. Here it is passed
// straight into layout calls and not kept.
TEditLayout::TWidth Width(const TEditWnd& e) {
    const TEditWnd* w = &e;
    return [w](const Char* text, Integer count) { return TextWidth(*w, text, count); };
}

// Selects the font into MeasureDC, so it must run before any layout that should use a new font.
// With no font set, the system font stands in.
void TakeFontMetrics(TEditWnd& e) {
    HFONT font = e.Font ? e.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT));
    SelectObject(e.MeasureDC, font);
    TEXTMETRIC tm;
    GetTextMetrics(e.MeasureDC, &tm);
    e.LineHeight = std::max(tm.tmHeight, 1);
    e.AveCharWidth = std::max(tm.tmAveCharWidth, 1);
}

// The margins a font asks for: a quarter of its average character, at
// least a pixel.
Integer FontMargin(const TEditWnd& e) { return std::max(1, (e.AveCharWidth + 2) / 4); }

// A client area 100 wide with margins of 2 gives 2 to 98, a width of 96. When the margins exceed
// the client area, the right edge is held at the left one, so the width is 0 and not negative.
TRect FormatRect(const TEditWnd& e) {
    if (e.HasRect) return e.Rect;
    TRect c;
    GetClientRect(e.Wnd, c);
    c.Left += e.LeftMargin;
    c.Right = std::max(c.Left, c.Right - e.RightMargin);
    return c;
}

// Counts whole lines: a height of 50 with lines of 16 gives 3. The minimum of 1 keeps paging
// moving and lets ScrollToCaret show the caret's line in a very low window.
Integer VisibleLines(const TEditWnd& e) { return std::max(1, FormatRect(e).Height() / e.LineHeight); }

// Rebuilds the drawn text first and then the lines from it. The font metrics, margins, styles and
// formatting rectangle it depends on must be up to date beforehand.
void Relayout(TEditWnd& e) {
    e.Shown = e.Password() ? String(e.Model.GetText().size(), e.PasswordChar) : e.Model.GetText();
    e.Layout.Build(e.Shown, e.MultiLine(), e.Wraps(), FormatRect(e).Width(), Width(e));
}

Integer LineWidth(const TEditWnd& e, Integer line) {
    const TEditLayout::TLine& l = e.Layout.Line(line);
    return TextWidth(e, e.Shown.data() + l.Start, l.Length);
}

// The x of a line's start in client coordinates.
Integer LineX(const TEditWnd& e, Integer line) {
    const TRect r = FormatRect(e);
    const Integer width = LineWidth(e, line);
    const DWORD align = e.Style() & (ES_CENTER | ES_RIGHT);
    if (width < r.Width() && align != ES_LEFT) {
        if (align & ES_CENTER) return r.Left + (r.Width() - width) / 2;
        return r.Right - width - 1;
    }
    return r.Left - e.ScrollX;
}

// The point may lie outside the view: lines above TopLine get a y above the rectangle, and text
// scrolled off to the left gets a smaller x.
TPoint PosOfChar(const TEditWnd& e, Integer pos) {
    const Integer line = e.Layout.LineFromChar(pos);
    const TRect r = FormatRect(e);
    return {LineX(e, line) + e.Layout.XOfChar(e.Shown, pos, Width(e)),
            r.Top + (line - e.TopLine) * e.LineHeight};
}

Integer CharFromPoint(const TEditWnd& e, TPoint p) {
    const TRect r = FormatRect(e);
    Integer line = 0;
    if (e.MultiLine()) {
        const Integer dy = p.Y - r.Top;
        // A point above the rectangle is taken as the line before the first visible one. Plain
        // division would not do that, as -5 / 16 is 0. So dragging above the top scrolls up a line
        // with each mouse move.
        line = e.TopLine + (dy < 0 ? -1 : dy / e.LineHeight);
        line = std::clamp(line, 0, e.Layout.LineCount() - 1);
    }
    return e.Layout.CharAtX(e.Shown, line, p.X - LineX(e, line), Width(e));
}

// ---- scrolling

void UpdateScrollBars(TEditWnd& e) {
    const DWORD style = e.Style();
    if (style & WS_VSCROLL) {
        TScrollInfo si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // The range includes both ends, so with the page size the last thumb position is LineCount
        // - VisibleLines, the same bound ClampScroll uses: 20 lines with 6 visible stop at 14.
        // SIF_DISABLENOSCROLL greys the bar when everything fits instead of hiding it.
        si.nMax = e.Layout.LineCount() - 1;
        si.nPage = UINT(VisibleLines(e));
        si.nPos = e.TopLine;
        SetScrollInfo(e.Wnd, SB_VERT, si, TRUE);
    }
    if (style & WS_HSCROLL) {
        TScrollInfo si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        si.nMin = 0;
        // One pixel more than the last column of the widest line, which gives the same last
        // position as the caret's extra pixel in ClampScroll.
        si.nMax = e.Layout.MaxWidth(e.Shown, Width(e));
        si.nPage = UINT(std::max(FormatRect(e).Width(), 1));
        si.nPos = e.ScrollX;
        SetScrollInfo(e.Wnd, SB_HORZ, si, TRUE);
    }
}

// Callers may set TopLine and ScrollX past either end and rely on this to bring them back. It
// needs a current layout.
void ClampScroll(TEditWnd& e) {
    const Integer maxTop = std::max(0, e.Layout.LineCount() - VisibleLines(e));
    e.TopLine = std::clamp(e.TopLine, 0, e.MultiLine() ? maxTop : 0);
    if (e.Wraps()) {
        e.ScrollX = 0;
        return;
    }
    // The extra pixel keeps the caret visible after the last character: a widest line of 300 in a
    // width of 96 scrolls to at most 300 + 1 - 96 = 205.
    const Integer widest = e.MultiLine() ? e.Layout.MaxWidth(e.Shown, Width(e)) : LineWidth(e, 0);
    e.ScrollX = std::clamp(e.ScrollX, 0, std::max(0, widest + 1 - FormatRect(e).Width()));
}

void ScrollToCaret(TEditWnd& e) {
    const Integer caret = e.Model.GetCaret();
    const Integer line = e.Layout.LineFromChar(caret);
    if (e.MultiLine()) {
        const Integer visible = VisibleLines(e);
        if (line < e.TopLine) e.TopLine = line;
        if (line >= e.TopLine + visible) e.TopLine = line - visible + 1;
    }
    if (!e.Wraps()) {
        const Integer x = e.Layout.XOfChar(e.Shown, caret, Width(e));
        const Integer width = FormatRect(e).Width();
        if (x < e.ScrollX) e.ScrollX = x;
        if (x >= e.ScrollX + width) e.ScrollX = x - width + 1;
    }
    ClampScroll(e);
}

// ---- caret, notifications, redraw

void PlaceCaret(TEditWnd& e) {
    // The caret is shared by the windows of a thread, so moving it without the focus would move
    // another window's caret.
    if (!e.Focused) return;
    const TPoint p = PosOfChar(e, e.Model.GetCaret());
    const TRect r = FormatRect(e);
    // Held to the last pixel column of the rectangle, as a caret after a full line would otherwise
    // stand outside it.
    SetCaretPos(std::min(p.X, std::max(r.Left, r.Right - 1)), p.Y);
}

// The parent's handler runs before this returns and may change the text or destroy the window. The
// state itself outlives that, but a caller with more to do on the window must test Dead.
void Notify(TEditWnd& e, Word code) {
    const HWND parent = GetParent(e.Wnd);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(Word(GetDlgCtrlID(e.Wnd)), code), reinterpret_cast<LPARAM>(e.Wnd));
    if (!IsWindow(e.Wnd)) e.Dead = true;
}

// Expects layout and scroll position to be settled, since the scroll bars and the caret are taken
// from them.
void Redraw(TEditWnd& e) {
    InvalidateRect(e.Wnd, nullptr, TRUE);
    UpdateScrollBars(e);
    PlaceCaret(e);
}

// After the text changed: the caret in view, EN_UPDATE, the new look, EN_CHANGE.
void Changed(TEditWnd& e, Boolean byUser, Boolean scroll = true) {
    // Set before the notifications, so a handler that asks EM_GETMODIFY gets the new answer.
    // EN_UPDATE goes out before the window is invalidated and EN_CHANGE after it.
    if (byUser) e.Modified = true;
    e.GoalX = -1;
    Relayout(e);
    if (scroll) ScrollToCaret(e);
    else ClampScroll(e);
    Notify(e, EN_UPDATE);
    if (e.Dead) return;
    Redraw(e);
    Notify(e, EN_CHANGE);
}

// After the selection moved.
void Moved(TEditWnd& e) {
    ScrollToCaret(e);
    Redraw(e);
}

String ApplyCase(const TEditWnd& e, const String& s) {
    const DWORD style = e.Style();
    if (style & ES_UPPERCASE) return AnsiUpperCase(s);
    if (style & ES_LOWERCASE) return AnsiLowerCase(s);
    return s;
}

// Whether the text after an edit still fits where the styles want it to
// (no automatic scrolling means no text beyond the window).
Boolean Fits(const TEditWnd& e) {
    // Judges the current layout, so the edit must already be made and laid out. Widths must stay
    // below the rectangle's to leave the caret a pixel: in a width of 96, a single line of 95 fits
    // and one of 96 does not.
    const DWORD style = e.Style();
    if (!e.MultiLine()) return (style & ES_AUTOHSCROLL) || LineWidth(e, 0) < FormatRect(e).Width();
    if (!(style & (ES_AUTOVSCROLL | WS_VSCROLL)) && e.Layout.LineCount() > VisibleLines(e)) return false;
    if (!e.Wraps() && !(style & (ES_AUTOHSCROLL | WS_HSCROLL)) &&
        e.Layout.MaxWidth(e.Shown, Width(e)) >= FormatRect(e).Width())
        return false;
    return true;
}

// Replaces the selection as the user does: within the limit and the room,
// else the edit is refused with a beep and EN_MAXTEXT.
Boolean UserReplace(TEditWnd& e, const String& s, Boolean typing) {
    // A copy of the whole model, with selection and undo, so a refused edit leaves no trace.
    // Whether the text fits is known only after making the edit and laying it out.
    const TEditText before = e.Model;
    Boolean truncated = false;
    const Boolean changed = e.Model.ReplaceSel(s, true, typing, &truncated);
    if (changed) {
        Relayout(e);
        if (!Fits(e)) {
            e.Model = before;
            Relayout(e);
            MessageBeep(MB_OK);
            Notify(e, EN_MAXTEXT);
            return false;
        }
    }
    // A cut text is still inserted as far as it goes. With a limit of 5, adding "defg" after "abc"
    // gives "abcde", and the parent gets EN_MAXTEXT, then EN_UPDATE and EN_CHANGE. The beep is for
    // the case where nothing went in.
    if (truncated) {
        if (!changed) MessageBeep(MB_OK);
        Notify(e, EN_MAXTEXT);
        if (e.Dead) return false;
    }
    if (changed) Changed(e, true);
    return changed;
}

// ---- clipboard

void CopyToClipboard(TEditWnd& e) {
    // A password edit copies nothing, because the selection comes from the model and would put the
    // real characters on the clipboard.
    if (e.Password() || e.Model.SelLength() == 0) return;
    const String s = e.Model.SelText();
    if (!OpenClipboard(e.Wnd)) return;
    EmptyClipboard();
    // The format asks for movable memory and a closing zero, hence the extra character. Once
    // SetClipboardData has taken the block it belongs to the clipboard and must not be freed here.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (s.size() + 1) * sizeof(Char));
    if (auto* p = static_cast<Char*>(GlobalLock(mem))) {
        std::memcpy(p, s.data(), s.size() * sizeof(Char));
        p[s.size()] = 0;
        GlobalUnlock(mem);
        SetClipboardData(CF_UNICODETEXT, mem);
    }
    CloseClipboard();
}

String ClipboardText(HWND h) {
    String s;
    if (!OpenClipboard(h)) return s;
    if (HGLOBAL mem = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const Char*>(GlobalLock(mem))) {
            // The search for the closing zero stops at the block's size, in case the data has
            // none. The block stays the clipboard's, so the text is copied out before the
            // clipboard is closed.
            const std::size_t max = GlobalSize(mem) / sizeof(Char);
            std::size_t n = 0;
            while (n < max && p[n]) ++n;
            s.assign(p, n);
            GlobalUnlock(mem);
        }
    }
    CloseClipboard();
    return s;
}

void Paste(TEditWnd& e) {
    if (e.ReadOnly()) return;
    String s = ClipboardText(e.Wnd);
    if (e.MultiLine()) {
        // The layout breaks lines at CR LF, so line breaks of other kinds are converted before the
        // text goes in.
        s = AdjustLineBreaks(s, tlbsCRLF);
    } else {
        // a single line takes the text up to the first line break
        const std::size_t br = s.find_first_of(u"\r\n");
        if (br != String::npos) s.resize(br);
    }
    if (s.empty() && e.Model.SelLength() == 0) return;
    UserReplace(e, ApplyCase(e, s), false);
}

void Cut(TEditWnd& e) {
    // Password edits are left out because CopyToClipboard refuses them, and the text would be
    // deleted without a copy. Clear has no such test, as it copies nothing.
    if (e.ReadOnly() || e.Password() || e.Model.SelLength() == 0) return;
    CopyToClipboard(e);
    UserReplace(e, String(), false);
}

void Clear(TEditWnd& e) {
    if (e.ReadOnly() || e.Model.SelLength() == 0) return;
    UserReplace(e, String(), false);
}

Boolean Undo(TEditWnd& e) {
    // Read-only is tested first, so the model is not swapped when the undo is refused.
    if (e.ReadOnly() || !e.Model.Undo()) return false;
    Changed(e, true);
    return true;
}

// ---- keys

Boolean Down(Integer vk) { return GetKeyState(vk) < 0; }

// The end of a display line where the caret can stand on it.
Integer LineEnd(const TEditWnd& e, Integer line) {
    const TEditLayout::TLine& l = e.Layout.Line(line);
    Integer end = l.Start + l.Length;
    // The position at a wrapped line's end belongs to the next line, so a caret put there would
    // jump down. If a wrapped line holds positions 0 to 9 and the next starts at 10, End goes to
    // 9. The last line and lines with a break keep their true end.
    if (l.BreakLen == 0 && line < e.Layout.LineCount() - 1 && l.Length > 0) --end;
    return end;
}

void VerticalMove(TEditWnd& e, Integer lines, Boolean extend) {
    const Integer caret = e.Model.GetCaret();
    const Integer line = e.Layout.LineFromChar(caret);
    // The line's own start is added because centred and right-aligned lines start at different
    // places; the target line's start is taken off again below.
    if (e.GoalX < 0) e.GoalX = e.Layout.XOfChar(e.Shown, caret, Width(e)) + LineX(e, line);
    const Integer target = std::clamp(line + lines, 0, e.Layout.LineCount() - 1);
    Integer pos;
    // Moving up from the first line goes to the start of the text, and moving down from the last
    // one goes to its end.
    if (target == line && lines < 0) pos = e.Layout.Line(0).Start;
    else if (target == line && lines > 0) pos = e.Model.Length();
    else pos = e.Layout.CharAtX(e.Shown, target, e.GoalX - LineX(e, target), Width(e));
    const Integer goal = e.GoalX;
    e.Model.MoveTo(pos, extend);
    Moved(e);
    e.GoalX = goal;
}

void KeyDown(TEditWnd& e, Word vk) {
    const Boolean shift = Down(VK_SHIFT), ctrl = Down(VK_CONTROL);
    TEditText& m = e.Model;
    const Integer caret = m.GetCaret();
    switch (vk) {
    case VK_LEFT:
    case VK_RIGHT: {
        Integer to;
        // A plain arrow drops the selection and goes to its edge: with 3 to 7 selected, Left goes
        // to 3 and Right to 7, not one further.
        if (m.SelLength() > 0 && !shift && !ctrl) to = vk == VK_LEFT ? m.SelMin() : m.SelMax();
        else if (vk == VK_LEFT) to = ctrl ? m.WordLeft(caret) : m.CharLeft(caret);
        else to = ctrl ? m.WordRight(caret) : m.CharRight(caret);
        e.GoalX = -1;
        m.MoveTo(to, shift);
        Moved(e);
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (!e.MultiLine()) {
            // In a single line, up and down act as left and right. The inner call reads Shift and
            // Ctrl again, so extending and word moves work the same way.
            KeyDown(e, vk == VK_UP ? VK_LEFT : VK_RIGHT);
            break;
        }
        VerticalMove(e, vk == VK_UP ? -1 : 1, shift);
        break;
    case VK_PRIOR:
    case VK_NEXT:
        if (!e.MultiLine()) break;
        VerticalMove(e, (vk == VK_PRIOR ? -1 : 1) * VisibleLines(e), shift);
        break;
    case VK_HOME:
    case VK_END: {
        Integer to;
        // With Ctrl, or in a single line, Home and End take the whole text; otherwise they stay
        // within the display line, which may be part of a wrapped one.
        if (ctrl || !e.MultiLine()) {
            to = vk == VK_HOME ? 0 : m.Length();
        } else {
            const Integer line = e.Layout.LineFromChar(caret);
            to = vk == VK_HOME ? e.Layout.Line(line).Start : LineEnd(e, line);
        }
        e.GoalX = -1;
        m.MoveTo(to, shift);
        Moved(e);
        break;
    }
    case VK_DELETE:
        if (shift) {
            SendMessage(e.Wnd, WM_CUT, 0, 0);
        } else if (!e.ReadOnly()) {
            // A deletion adds no text, so it goes around the limit and room checks of UserReplace.
            if (m.DeleteForward(ctrl)) Changed(e, true);
        }
        break;
    case VK_INSERT:
        if (shift && !ctrl) SendMessage(e.Wnd, WM_PASTE, 0, 0);
        else if (ctrl && !shift) SendMessage(e.Wnd, WM_COPY, 0, 0);
        break;
    default:
        break;
    }
}

// Handles characters after keyboard translation, where Ctrl with a letter arrives as the letter's
// place in the alphabet: C is 3, V is 0x16.
void TypeChar(TEditWnd& e, Char ch) {
    switch (ch) {
    case 0x01: // Ctrl+A
        e.Model.SelectAll();
        Moved(e);
        return;
    // the clipboard keys send the window its own messages, so that a
    // subclass sees them as it sees a program's
    case 0x03: // Ctrl+C
        SendMessage(e.Wnd, WM_COPY, 0, 0);
        return;
    case 0x16: // Ctrl+V
        SendMessage(e.Wnd, WM_PASTE, 0, 0);
        return;
    case 0x18: // Ctrl+X
        SendMessage(e.Wnd, WM_CUT, 0, 0);
        return;
    case 0x1A: // Ctrl+Z
        SendMessage(e.Wnd, WM_UNDO, 0, 0);
        return;
    case 0x1B: // Escape
        return;
    case VK_BACK:
    case 0x7F: // Ctrl+Backspace
        if (e.ReadOnly()) {
            MessageBeep(MB_OK);
            return;
        }
        if (e.Model.DeleteBack(ch == 0x7F || Down(VK_CONTROL))) Changed(e, true);
        return;
    case u'\r':
    case u'\n':
        if (!e.MultiLine() || e.ReadOnly()) {
            MessageBeep(MB_OK);
            return;
        }
        // A line break is not marked as typing, so it does not merge with the typing before it
        // into one undo step. A tab is marked and does.
        UserReplace(e, u"\r\n", false);
        return;
    case u'\t':
        if (!e.MultiLine() || e.ReadOnly()) {
            MessageBeep(MB_OK);
            return;
        }
        UserReplace(e, u"\t", true);
        return;
    default:
        break;
    }
    // Control characters not handled above are dropped without a beep.
    if (ch < u' ') return;
    // The digit rule applies to typed characters; Paste does not test for it.
    if (e.ReadOnly() || ((e.Style() & ES_NUMBER) && !(ch >= u'0' && ch <= u'9'))) {
        MessageBeep(MB_OK);
        return;
    }
    UserReplace(e, ApplyCase(e, String(1, ch)), true);
}

// ---- painting

TColor SysColor(TColor c) { return TColor(ColorToRGB(StyleServices()->GetSystemColor(c))); }

void PaintClient(TEditWnd& e, HDC dc) {
    const Boolean enabled = IsWindowEnabled(e.Wnd);
    const Boolean staticLook = !enabled || e.ReadOnly();
    // The colours are set before the parent is asked, so its handler can keep them or replace them
    // in the DC.
    SetTextColor(dc, COLORREF(SysColor(clWindowText)));
    SetBkColor(dc, COLORREF(SysColor(staticLook ? clBtnFace : clWindow)));
    HBRUSH brush = nullptr;
    if (HWND parent = GetParent(e.Wnd)) {
        brush = reinterpret_cast<HBRUSH>(SendMessage(parent, staticLook ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(e.Wnd)));
        if (!IsWindow(e.Wnd)) {
            e.Dead = true;
            return;
        }
    }
    HBRUSH own = nullptr;
    // Without a brush from the parent the default colours are set again, because its handler may
    // have changed them in the DC.
    if (!brush) {
        SetTextColor(dc, COLORREF(SysColor(clWindowText)));
        SetBkColor(dc, COLORREF(SysColor(staticLook ? clBtnFace : clWindow)));
        own = CreateSolidBrush(GetBkColor(dc));
        brush = own;
    }
    // Grey for a disabled window is set after the parent's answer, so it overrides the text colour
    // the parent chose.
    if (!enabled) SetTextColor(dc, COLORREF(SysColor(clGrayText)));
    const COLORREF text = GetTextColor(dc);
    TRect client;
    GetClientRect(e.Wnd, client);
    FillRect(dc, &client, brush);
    // Only the brush made here is deleted; one returned by the parent remains the parent's.
    if (own) DeleteObject(own);

    // The DC may belong to a caller, so the font, clipping, background mode and colours changed
    // from here on are put back at the end.
    const Integer saved = SaveDC(dc);
    SelectObject(dc, e.Font ? e.Font : FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
    const TRect r = FormatRect(e);
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    // The text is drawn without its own background, so a patterned brush from the parent shows
    // through.
    SetBkMode(dc, TRANSPARENT);
    const Boolean showSel = e.Model.SelLength() > 0 && (e.Focused || (e.Style() & ES_NOHIDESEL));
    const Integer selMin = e.Model.SelMin(), selMax = e.Model.SelMax();
    const COLORREF hiBack = COLORREF(SysColor(clHighlight)), hiText = COLORREF(SysColor(clHighlightText));
    for (Integer i = e.TopLine; i < e.Layout.LineCount(); ++i) {
        const Integer y = r.Top + (i - e.TopLine) * e.LineHeight;
        if (y >= r.Bottom) break;
        const TEditLayout::TLine& l = e.Layout.Line(i);
        const Integer x0 = LineX(e, i);
        const Char* chars = e.Shown.data() + l.Start;
        auto xAt = [&](Integer count) { return TextWidth(e, chars, count); };
        SetTextColor(dc, text);
        if (l.Length > 0) TextOut(dc, x0, y, chars, l.Length);
        if (!showSel) continue;
        // the selected part of the line, on the highlight; a selected line
        // break shows as a small highlighted space
        const Integer a = std::clamp(selMin - l.Start, 0, l.Length);
        const Integer b = std::clamp(selMax - l.Start, 0, l.Length);
        // For a line starting at 10 with 5 characters, a selection of 12 to 20 gives a = 2 and b =
        // 5. As 20 lies past 15, the break counts as selected and the band grows by 7 / 2 + 1 = 4
        // pixels at an average character width of 7.
        const Boolean breakSelected = l.BreakLen > 0 && selMin <= l.Start + l.Length && selMax > l.Start + l.Length;
        if (a == b && !breakSelected) continue;
        TRect band{x0 + xAt(a), y, x0 + xAt(b), y + e.LineHeight};
        if (breakSelected) band.Right += e.AveCharWidth / 2 + 1;
        SetBkColor(dc, hiBack);
        SetTextColor(dc, hiText);
        // Draws over the line already painted. ETO_OPAQUE fills the band even in transparent mode,
        // and with only the break selected b - a is 0, so just the band appears.
        ExtTextOut(dc, x0 + xAt(a), y, ETO_OPAQUE | ETO_CLIPPED, &band, chars + a, UINT(b - a), nullptr);
    }
    RestoreDC(dc, saved);
}

// ---- scrolling messages

void Scroll(TEditWnd& e, Integer bar, Word code, Integer thumb) {
    if (bar == SB_VERT) {
        const Integer page = VisibleLines(e);
        switch (code) {
        case SB_LINEUP: --e.TopLine; break;
        case SB_LINEDOWN: ++e.TopLine; break;
        case SB_PAGEUP: e.TopLine -= page; break;
        case SB_PAGEDOWN: e.TopLine += page; break;
        case SB_TOP: e.TopLine = 0; break;
        // Deliberately past the end; ClampScroll below brings it back to the last full page.
        case SB_BOTTOM: e.TopLine = e.Layout.LineCount(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: e.TopLine = thumb; break;
        // Other codes, such as the end of a scroll, cause no redraw and no notification.
        default: return;
        }
    } else {
        const Integer page = std::max(FormatRect(e).Width(), 1);
        switch (code) {
        case SB_LINELEFT: e.ScrollX -= e.AveCharWidth; break;
        case SB_LINERIGHT: e.ScrollX += e.AveCharWidth; break;
        case SB_PAGELEFT: e.ScrollX -= page; break;
        case SB_PAGERIGHT: e.ScrollX += page; break;
        case SB_LEFT: e.ScrollX = 0; break;
        // Far beyond any usual width yet well below overflow; ClampScroll reduces it to the real
        // maximum.
        case SB_RIGHT: e.ScrollX = 1 << 28; break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: e.ScrollX = thumb; break;
        default: return;
        }
    }
    ClampScroll(e);
    Redraw(e);
    Notify(e, bar == SB_VERT ? EN_VSCROLL : EN_HSCROLL);
}

// ---- the procedure

LRESULT Handle(TEditWnd& e, UINT msg, WPARAM wp, LPARAM lp) {
    TEditText& m = e.Model;
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const TCreateStruct*>(lp);
        if (e.Style() & ES_PASSWORD) e.PasswordChar = u'*';
        // The first text goes straight to the model, so the parent gets no EN_UPDATE or EN_CHANGE
        // during creation.
        if (cs && cs->lpszName) m.SetText(ApplyCase(e, cs->lpszName));
        Relayout(e);
        UpdateScrollBars(e);
        return 0;
    }
    case WM_DESTROY:
        // Asks who owns the caret first, as another window may have created its own by now.
        if (e.Focused && GetCaretInfo().Owner == e.Wnd) DestroyCaret();
        return DefWindowProc(e.Wnd, msg, wp, lp);

    // ---- text
    case WM_SETTEXT: {
        m.SetText(ApplyCase(e, lp ? String(reinterpret_cast<const Char*>(lp)) : String()));
        // Cleared before Changed, so handlers of its notifications already see an unmodified edit.
        // The caret is at the start, so the view goes back there instead of being scrolled to it.
        e.Modified = false;
        e.ScrollX = 0;
        e.TopLine = 0;
        Changed(e, false, false);
        return TRUE;
    }
    case WM_GETTEXT: {
        Char* out = reinterpret_cast<Char*>(lp);
        if (!out || wp == 0) return 0;
        // The caller's count includes the closing zero: a count of 5 copies at most 4 characters.
        // A count of 0 was turned away above, as the subtraction would wrap around.
        const std::size_t n = std::min(m.GetText().size(), std::size_t(wp) - 1);
        std::copy_n(m.GetText().data(), n, out);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH:
        return m.Length();

    // ---- selection
    case EM_GETSEL: {
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(m.SelMin());
        if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(m.SelMax());
        // The pointers receive full 32-bit positions, but the result has 16 bits for each, so an
        // end past 65535 is answered with -1.
        if (m.SelMax() > 0xFFFF) return -1;
        return MAKELRESULT(Word(m.SelMin()), Word(m.SelMax()));
    }
    case EM_SETSEL: {
        const Integer start = Integer(LONG(wp)), end = Integer(LONG(lp));
        // A start of -1 drops the selection at the caret, and an end of -1 means the end of the
        // text, so 0 and -1 select everything.
        if (start < 0) m.SetSel(m.GetCaret(), m.GetCaret());
        else m.SetSel(start, end < 0 ? m.Length() : end);
        e.GoalX = -1;
        // A multi-line edit keeps its scroll position here; a program sends EM_SCROLLCARET to
        // bring the caret into view.
        if (!e.MultiLine()) ScrollToCaret(e);
        Redraw(e);
        return 0;
    }
    case EM_REPLACESEL: {
        String s = lp ? String(reinterpret_cast<const Char*>(lp)) : String();
        if (!e.MultiLine()) {
            const std::size_t br = s.find_first_of(u"\r\n");
            if (br != String::npos) s.resize(br);
        }
        Boolean truncated = false;
        // A program's replacement is held to the limit but not to the room in the window, and
        // works on a read-only edit too. wParam decides whether it can be undone.
        if (m.ReplaceSel(ApplyCase(e, s), wp != 0, false, &truncated)) Changed(e, true);
        if (truncated && !e.Dead) Notify(e, EN_MAXTEXT);
        return 0;
    }
    case EM_SCROLLCARET:
        ScrollToCaret(e);
        Redraw(e);
        return TRUE;

    // ---- state
    case EM_GETMODIFY:
        return e.Modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        e.Modified = wp != 0;
        return 0;
    case EM_LIMITTEXT:
        // Compared while still unsigned, because a larger value could turn negative in the cast
        // and be read as no limit.
        m.SetLimit(Integer(std::min<WPARAM>(wp, WPARAM(TEditText::MaxLimit))));
        return 0;
    case EM_GETLIMITTEXT:
        return m.GetLimit();
    case EM_SETREADONLY: {
        const DWORD style = e.Style();
        // The flag lives in the window style, where ReadOnly looks it up at each use, so there is
        // no copy to keep in step.
        SetWindowLong(e.Wnd, GWL_STYLE, LONG(wp ? style | ES_READONLY : style & ~ES_READONLY));
        Redraw(e);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        e.PasswordChar = Char(wp);
        const DWORD style = e.Style();
        SetWindowLong(e.Wnd, GWL_STYLE, LONG(e.PasswordChar ? style | ES_PASSWORD : style & ~ES_PASSWORD));
        // The drawn characters change, and their widths with them, so the lines are built again
        // even though the text is the same.
        Relayout(e);
        ClampScroll(e);
        Redraw(e);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return e.PasswordChar;
    case EM_CANUNDO:
        return m.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        return Undo(e) ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m.EmptyUndo();
        return 0;
    case WM_CUT:
        Cut(e);
        return 0;
    case WM_COPY:
        CopyToClipboard(e);
        return 0;
    case WM_PASTE:
        Paste(e);
        return 0;
    case WM_CLEAR:
        Clear(e);
        return 0;

    // ---- geometry
    case EM_SETMARGINS: {
        Integer left = LOWORD(std::uintptr_t(lp)), right = HIWORD(std::uintptr_t(lp));
        // EC_USEFONTINFO sets both margins from the font and ignores lParam: an average width of 7
        // gives (7 + 2) / 4 = 2 pixels each.
        if (wp == EC_USEFONTINFO) {
            left = right = FontMargin(e);
            wp = EC_LEFTMARGIN | EC_RIGHTMARGIN;
        }
        if (wp & EC_LEFTMARGIN) e.LeftMargin = left;
        if (wp & EC_RIGHTMARGIN) e.RightMargin = right;
        Relayout(e);
        ClampScroll(e);
        Redraw(e);
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELRESULT(Word(e.LeftMargin), Word(e.RightMargin));
    case EM_GETRECT:
        if (lp) *reinterpret_cast<TRect*>(lp) = FormatRect(e);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lp) {
            e.HasRect = true;
            e.Rect = *reinterpret_cast<const TRect*>(lp);
        } else {
            e.HasRect = false;
        }
        Relayout(e);
        ClampScroll(e);
        UpdateScrollBars(e);
        // EM_SETRECTNP does the same work but leaves the repainting to the program.
        if (msg == EM_SETRECT) InvalidateRect(e.Wnd, nullptr, TRUE);
        PlaceCaret(e);
        return 0;
    case WM_SIZE:
        // a new size resets the formatting rectangle
        e.HasRect = false;
        Relayout(e);
        ScrollToCaret(e);
        Redraw(e);
        return 0;
    case WM_SETFONT:
        e.Font = reinterpret_cast<HFONT>(wp);
        // The order matters: the margins come from the new metrics, and the layout needs both.
        TakeFontMetrics(e);
        e.LeftMargin = e.RightMargin = FontMargin(e);
        Relayout(e);
        ClampScroll(e);
        if (e.Focused) {
            // A caret keeps the height it was created with, so a new font needs a new caret.
            CreateCaret(e.Wnd, nullptr, 1, e.LineHeight);
            ShowCaret(e.Wnd);
        }
        if (LOWORD(std::uintptr_t(lp))) InvalidateRect(e.Wnd, nullptr, TRUE);
        UpdateScrollBars(e);
        PlaceCaret(e);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.Font);
    case WM_STYLECHANGED:
        // A style change can switch wrapping or the number of lines allowed, so the old layout may
        // no longer apply.
        Relayout(e);
        ClampScroll(e);
        Redraw(e);
        return 0;
    case WM_ENABLE:
        InvalidateRect(e.Wnd, nullptr, TRUE);
        RedrawWindow(e.Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return 0;

    // ---- lines
    case EM_GETLINECOUNT:
        return e.Layout.LineCount();
    case EM_LINEINDEX: {
        // -1 asks for the line with the caret. Lines here are display lines, so word wrap changes
        // their numbers.
        const Integer line = Integer(LONG(wp)) < 0 ? e.Layout.LineFromChar(m.GetCaret()) : Integer(wp);
        return line < e.Layout.LineCount() ? e.Layout.Line(line).Start : -1;
    }
    case EM_LINELENGTH: {
        const Integer pos = Integer(LONG(wp)) < 0 ? m.GetCaret() : Integer(wp);
        if (pos > m.Length()) return 0;
        return e.Layout.Line(e.Layout.LineFromChar(pos)).Length;
    }
    case EM_LINEFROMCHAR: {
        const Integer pos = Integer(LONG(wp)) < 0 ? m.SelMin() : Integer(wp);
        return e.Layout.LineFromChar(std::min(pos, m.Length()));
    }
    case EM_GETLINE: {
        const Integer line = Integer(wp);
        Char* out = reinterpret_cast<Char*>(lp);
        if (!out || line < 0 || line >= e.Layout.LineCount()) return 0;
        // The buffer's first word holds its capacity and must be read before the copy overwrites
        // it. No closing zero is written; the caller goes by the returned count.
        const Integer max = Integer(*reinterpret_cast<const Word*>(out));
        const TEditLayout::TLine& l = e.Layout.Line(line);
        const Integer n = std::min(max, l.Length);
        std::copy_n(m.GetText().data() + l.Start, n, out);
        return n;
    }
    case EM_GETFIRSTVISIBLELINE:
        // A single-line edit answers with its first visible character instead of a line.
        if (e.MultiLine()) return e.TopLine;
        return e.Layout.CharAtX(e.Shown, 0, e.ScrollX, Width(e));
    case EM_LINESCROLL:
        if (!e.MultiLine()) return FALSE;
        e.TopLine += Integer(LONG(lp));
        e.ScrollX += Integer(LONG(wp)) * e.AveCharWidth;
        ClampScroll(e);
        Redraw(e);
        return TRUE;
    case EM_SCROLL: {
        if (!e.MultiLine()) return 0;
        const Integer before = e.TopLine;
        Scroll(e, SB_VERT, Word(wp), 0);
        return MAKELRESULT(Word(SmallInt(e.TopLine - before)), TRUE);
    }
    case EM_POSFROMCHAR: {
        if (Integer(wp) > m.Length()) return -1;
        const TPoint p = PosOfChar(e, Integer(wp));
        return MAKELRESULT(Word(SmallInt(p.X)), Word(SmallInt(p.Y)));
    }
    case EM_CHARFROMPOS: {
        const Integer pos = CharFromPoint(e, LParamToPoint(lp));
        return MAKELRESULT(Word(pos), Word(e.Layout.LineFromChar(pos)));
    }
    case EM_SETTABSTOPS:
        return TRUE;
    case EM_FMTLINES:
        return FALSE;

    // ---- focus and input
    case WM_GETDLGCODE: {
        // DLGC_HASSETSEL lets a dialog select the text when the focus arrives by Tab. A multi-line
        // edit asks for every key, so that Enter and Tab reach it as text.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (e.MultiLine()) code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETFOCUS:
        // Set before PlaceCaret, which does nothing without the focus. The frame is redrawn too,
        // since WM_NCPAINT draws it according to this flag.
        e.Focused = true;
        CreateCaret(e.Wnd, nullptr, 1, e.LineHeight);
        PlaceCaret(e);
        ShowCaret(e.Wnd);
        InvalidateRect(e.Wnd, nullptr, TRUE);
        RedrawWindow(e.Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        Notify(e, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.Focused = false;
        e.Tracking = false;
        // The window gaining the focus may already have made its own caret, which must be left
        // alone.
        if (GetCaretInfo().Owner == e.Wnd) DestroyCaret();
        InvalidateRect(e.Wnd, nullptr, TRUE);
        RedrawWindow(e.Wnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        Notify(e, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        // F1 is no editing key: the default procedure turns it into help.
        if (wp == VK_F1) return DefWindowProc(e.Wnd, msg, wp, lp);
        KeyDown(e, Word(wp));
        return 0;
    case WM_CHAR:
        TypeChar(e, Char(wp));
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != e.Wnd) {
            SetFocus(e.Wnd);
            // Focus handlers run inside SetFocus and may destroy the window, so it is checked
            // before the click goes on.
            if (!IsWindow(e.Wnd) || e.Dead) return 0;
        }
        const Integer pos = CharFromPoint(e, LParamToPoint(lp));
        m.MoveTo(pos, (wp & MK_SHIFT) != 0);
        e.GoalX = -1;
        e.Tracking = true;
        // Capture keeps mouse moves coming when the pointer leaves the window, so a selection can
        // be dragged beyond its edges.
        SetCapture(e.Wnd);
        Moved(e);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        Integer start = 0, end = 0;
        m.WordAt(CharFromPoint(e, LParamToPoint(lp)), start, end);
        m.SetSel(start, end);
        Moved(e);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (e.Tracking && (wp & MK_LBUTTON)) {
            // Extends from the anchor set by the button press. Moved scrolls to the caret, so
            // dragging past an edge scrolls the text.
            m.MoveTo(CharFromPoint(e, LParamToPoint(lp)), true);
            Moved(e);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.Tracking) {
            e.Tracking = false;
            if (GetCapture() == e.Wnd) ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Capture can be taken away without a button release; the drag must end then too.
        e.Tracking = false;
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(e, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wp), SmallInt(HIWORD(wp)));
        return 0;
    case WM_MOUSEWHEEL:
        if (e.MultiLine() && e.Layout.LineCount() > VisibleLines(e)) {
            // A positive delta means up: 240 is 2 notches and moves 6 lines up. When all lines are
            // in view the message goes to the default procedure instead.
            const Integer notches = GET_WHEEL_DELTA_WPARAM(wp) / WHEEL_DELTA;
            e.TopLine -= notches * 3;
            ClampScroll(e);
            Redraw(e);
            return 0;
        }
        return DefWindowProc(e.Wnd, msg, wp, lp);

    // ---- painting
    case WM_PAINT: {
        // A control that holds child controls paints its window into the
        // DC it began itself and passes in wParam.
        if (wp) {
            PaintClient(e, reinterpret_cast<HDC>(wp));
            return 0;
        }
        TPaintStruct ps;
        HDC dc = BeginPaint(e.Wnd, ps);
        PaintClient(e, dc);
        // Asking the parent for colours during the paint may have destroyed the window, and then
        // there is none left to end the paint on.
        if (!e.Dead) EndPaint(e.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintClient(e, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint fills the whole client area
    case WM_NCPAINT:
        // The default drawing comes first, so the control's own frame ends up on top of it.
        DefWindowProc(e.Wnd, msg, wp, lp);
        PaintControlNonClient(e.Wnd, e.Focused);
        return 0;
    default:
        return DefWindowProc(e.Wnd, msg, wp, lp);
    }
}

} // namespace

LRESULT EditWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    // At WM_NCCREATE nothing is looked up, so a handle value used before gets fresh state.
    // Messages that arrive before it, or after the state was erased, go to the default procedure.
    TEditPtr e = Msg == WM_NCCREATE ? nullptr : Find(hWnd);
    if (!e) {
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        e = std::make_shared<TEditWnd>();
        e->Wnd = hWnd;
        e->MeasureDC = CreateCompatibleDC(nullptr);
        TakeFontMetrics(*e);
        Edits()[hWnd] = e;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Messages still running further up the call stack hold the same state, so this flag stops
        // them, while erasing the map entry drops just one reference.
        e->Dead = true;
        Edits().erase(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (e->Dead) return 0;
    return Handle(*e, Msg, wParam, lParam);
}

// Windows that still exist lose their state, and their later messages go to the default procedure.
void ResetEditWindows() { Edits().clear(); }

namespace {
// The constant exists for its initialiser, which registers the procedure for the EDIT class while
// the program's statics are set up, without any explicit call.
const bool gEditClass = [] {
    SetSystemClassProc(u"EDIT", WndProcPointer(&EditWndProc));
    return true;
}();
} // namespace

} // namespace velmora
