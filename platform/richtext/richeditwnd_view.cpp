#include "platform/richtext/richeditwnd_internal.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/caret.h"
#include "platform/windows/geometry.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/scrollbars.h"

#include <algorithm>

namespace velmora::richedit_detail {

TRect FormatRect(TRichEditWnd& e) {
    if (e.HasFormatRect) return e.FormatRect;
    TRect r;
    GetClientRect(e.Wnd, r);
    r.Left = std::min(r.Left + 1, r.Right);
    return r;
}

TRichLayout& Layout(TRichEditWnd& e) {
    Integer width = 0;
    if (!e.HasTarget || e.TargetWidth == 0) {
        const TRect r = FormatRect(e);
        width = std::max(r.Right - r.Left, 1);
    } else if (e.TargetWidth > 1) {
        width = std::max(MulDiv(e.TargetWidth, e.Layout->GetDpi(), 1440), 1);
    }
    e.Layout->SetWidth(width);
    return *e.Layout;
}

TPoint PosFromChar(TRichEditWnd& e, Integer pos) {
    const TPoint p = Layout(e).PosFromChar(pos);
    const TRect r = FormatRect(e);
    return {r.Left + p.X - e.Scroll.X, r.Top + p.Y - e.Scroll.Y};
}

Integer CharFromPos(TRichEditWnd& e, TPoint p) {
    const TRect r = FormatRect(e);
    return Layout(e).CharFromPos({p.X - r.Left + e.Scroll.X, p.Y - r.Top + e.Scroll.Y});
}

namespace {
TColor SysColor(TColor c) { return TColor(ColorToRGB(StyleServices()->GetSystemColor(c))); }
} // namespace

Integer VisibleHeight(TRichEditWnd& e) {
    const TRect r = FormatRect(e);
    return std::max(r.Bottom - r.Top, 1);
}

Integer VisibleWidth(TRichEditWnd& e) {
    const TRect r = FormatRect(e);
    return std::max(r.Right - r.Left, 1);
}

// How far the lines reach across: lines that wrap within the view stay in
// it (blanks hanging past its edge included); others (no wrapping, or a
// target device's line wider than the view) leave room for the caret after
// the longest one's end.
Integer ScrollWidth(TRichEditWnd& e) {
    TRichLayout& l = Layout(e);
    const Integer view = VisibleWidth(e);
    if (l.GetWidth() > 0 && l.GetWidth() <= view) return std::min(l.ContentWidth(), view);
    return l.ContentWidth() + 1;
}

// Without ES_DISABLENOSCROLL a bar shows only while there is something to
// scroll; with it, it stays and is disabled instead.
void UpdateScrollBars(TRichEditWnd& e) {
    const DWORD style = e.Style();
    if (!e.Bars) return;
    TRichLayout& l = Layout(e);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((style & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
    if (e.Bars & WS_VSCROLL) {
        si.nMax = std::max(l.Height() - 1, 0);
        si.nPage = UINT(VisibleHeight(e));
        si.nPos = e.Scroll.Y;
        SetScrollInfo(e.Wnd, SB_VERT, si, TRUE);
    }
    if (e.Bars & WS_HSCROLL) {
        si.nMax = std::max(ScrollWidth(e) - 1, 0);
        si.nPage = UINT(VisibleWidth(e));
        si.nPos = e.Scroll.X;
        SetScrollInfo(e.Wnd, SB_HORZ, si, TRUE);
    }
}

// Keeps the position within the text (lines that do not wrap may run past
// the right edge); answers whether it moved.
Boolean SetScroll(TRichEditWnd& e, TPoint p) {
    TRichLayout& l = Layout(e);
    p.X = std::clamp(p.X, 0, std::max(ScrollWidth(e) - VisibleWidth(e), 0));
    p.Y = std::clamp(p.Y, 0, std::max(l.Height() - VisibleHeight(e), 0));
    if (p == e.Scroll) return false;
    e.Scroll = p;
    InvalidateRect(e.Wnd, nullptr, FALSE);
    UpdateScrollBars(e);
    PlaceCaret(e);
    return true;
}

Boolean SetScrollY(TRichEditWnd& e, Integer y) { return SetScroll(e, {e.Scroll.X, y}); }

// EN_REQUESTRESIZE: the formatting rectangle as high as the text.
void RequestResize(TRichEditWnd& e) {
    TReqResize rr;
    rr.rc = FormatRect(e);
    e.RequestedHeight = Layout(e).Height();
    rr.rc.Bottom = rr.rc.Top + e.RequestedHeight;
    Notify(e, rr.nmhdr, EN_REQUESTRESIZE);
}

// The lines moved (an edit, a new width or zoom): the position stays within
// the text, the bars follow and, when the text's height changed, the parent
// hears what height it needs.
void Relaid(TRichEditWnd& e) {
    // a text of many paragraphs will need the bar down: it shows before the
    // lines are laid out, so that they are laid out once, at the width they
    // keep (a paragraph is one line at least, and lines are not thinner
    // than this)
    constexpr Integer kThinnestLine = 8;
    if ((e.Bars & WS_VSCROLL) && !(e.Style() & WS_VSCROLL) &&
        Int64(e.Doc.ParagraphCount()) * kThinnestLine > VisibleHeight(e))
        ShowScrollBar(e.Wnd, SB_VERT, TRUE);
    if (e.Scroll != Point(0, 0)) SetScroll(e, e.Scroll);
    UpdateScrollBars(e);
    if ((e.EventMask & ENM_REQUESTRESIZE) && Layout(e).Height() != e.RequestedHeight) RequestResize(e);
}

// Where a scroll message's request (WM_VSCROLL or WM_HSCROLL's wParam) puts
// Pos, by lines, pages, to an end or to the thumb; false for a request that
// does not move.
Boolean ScrollBy(WPARAM request, Integer& pos, Integer line, Integer page, Integer end) {
    switch (LOWORD(request)) {
    case SB_LINEUP: pos -= line; return true;
    case SB_LINEDOWN: pos += line; return true;
    case SB_PAGEUP: pos -= page; return true;
    case SB_PAGEDOWN: pos += page; return true;
    case SB_TOP: pos = 0; return true;
    case SB_BOTTOM: pos = end; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = Integer(HIWORD(request)); return true;
    default: return false;
    }
}

// Scrolls the least that brings the caret's line into view, and across to
// the caret when its line runs past an edge.
void ScrollCaret(TRichEditWnd& e) {
    TRichLayout& l = Layout(e);
    const Integer caret = e.Doc.GetCaret();
    const TRichLayout::TLine line = l.Line(l.LineOf(caret));
    TPoint to = e.Scroll;
    if (line.Top < to.Y) to.Y = line.Top;
    else if (line.Top + line.Height > to.Y + VisibleHeight(e)) to.Y = line.Top + line.Height - VisibleHeight(e);
    const Integer x = l.PosFromChar(caret).X;
    if (x < to.X) to.X = x;
    else if (x >= to.X + VisibleWidth(e)) to.X = x - VisibleWidth(e) + 1;
    SetScroll(e, to);
}

void PlaceCaret(TRichEditWnd& e) {
    if (!e.Focused || e.Dead) return;
    TRichLayout& l = Layout(e);
    const Integer caret = e.Doc.GetCaret();
    const TRichLayout::TLine line = l.Line(l.LineOf(caret));
    CreateCaret(e.Wnd, nullptr, 1, std::max(line.Height, 1));
    const TPoint p = PosFromChar(e, caret);
    SetCaretPos(p.X, p.Y);
    ShowCaret(e.Wnd);
}

void PaintClient(TRichEditWnd& e, HDC dc) {
    TRect client;
    GetClientRect(e.Wnd, client);
    const COLORREF back = e.SysBack ? COLORREF(SysColor(clWindow)) : e.BackColor;
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &client, brush);
    DeleteObject(ToGdiObj(brush));
    TRichLayout& l = Layout(e);
    const TRect r = FormatRect(e);
    const Integer saved = SaveDC(dc);
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    TRichLayout::TPaintColors colors;
    // automatic text takes the window text colour that goes with the
    // ground: the style's over the style's window colour, the system's over
    // a colour the program set (light style text on a white page is unreadable)
    const TColor textColor = IsWindowEnabled(e.Wnd) ? clWindowText : clGrayText;
    colors.Text = COLORREF(e.SysBack ? SysColor(textColor) : TColor(ColorToRGB(textColor)));
    colors.Highlight = COLORREF(SysColor(clHighlight));
    colors.HighlightText = COLORREF(SysColor(clHighlightText));
    // the selection shows while focused, or always with ES_NOHIDESEL
    const Boolean showSel = !e.HideSel && (e.Focused || (e.Style() & ES_NOHIDESEL));
    const Integer first = l.CharFromPos({0, e.Scroll.Y});
    const Integer last = l.CharFromPos({0, e.Scroll.Y + VisibleHeight(e)});
    l.Paint(dc, {r.Left - e.Scroll.X, r.Top - e.Scroll.Y}, l.LineOf(first), l.LineOf(last), colors,
            showSel ? e.Doc.SelStart() : 0, showSel ? e.Doc.SelEnd() : 0);
    RestoreDC(dc, saved);
}

// Moves the caret by a key; Shift keeps the anchor.
void MoveByKey(TRichEditWnd& e, Word key) {
    TRichDocument& d = e.Doc;
    const Boolean shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    TRichLayout& l = Layout(e);
    const TRichChars t{d};
    Integer caret = d.GetCaret();
    const Integer len = d.Length();
    switch (key) {
    case VK_LEFT:
        if (!shift && d.SelStart() != d.SelEnd()) caret = d.SelStart();
        else if (ctrl) caret = WordLeft(e, caret);
        else caret = std::max(caret - 1, 0);
        break;
    case VK_RIGHT:
        if (!shift && d.SelStart() != d.SelEnd()) caret = d.SelEnd();
        else if (ctrl) caret = WordRight(e, caret);
        else caret = std::min(caret + 1, len);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        const TPoint p = l.PosFromChar(caret);
        const TRichLayout::TLine line = l.Line(l.LineOf(caret));
        Integer y = p.Y;
        if (key == VK_UP) y = line.Top - 1;
        else if (key == VK_DOWN) y = line.Top + line.Height;
        else if (key == VK_PRIOR) y = line.Top - VisibleHeight(e);
        else y = line.Top + VisibleHeight(e);
        caret = l.CharFromPos({p.X, std::clamp(y, 0, std::max(l.Height() - 1, 0))});
        break;
    }
    case VK_HOME:
        caret = ctrl ? 0 : l.Line(l.LineOf(caret)).Start;
        break;
    case VK_END: {
        if (ctrl) {
            caret = len;
            break;
        }
        const TRichLayout::TLine line = l.Line(l.LineOf(caret));
        caret = line.End;
        if (caret > line.Start && caret <= len && (t[std::size_t(caret - 1)] == u'\r' ||
                                                     t[std::size_t(caret - 1)] == RichLineBreakChar))
            --caret;
        else if (line.End < len) {
            // a wrapped line: its end shows at the next line's start; stay
            // before the trailing blank
            while (caret > line.Start && t[std::size_t(caret - 1)] == u' ') --caret;
        }
        break;
    }
    default: return;
    }
    d.SetSel(shift ? d.GetAnchor() : caret, caret);
    ScrollCaret(e);
    SelectionMoved(e);
}

// Ctrl+B, Ctrl+I and Ctrl+U switch their effect on the selection (or for
// what is typed next at an empty one).
void ToggleEffect(TRichEditWnd& e, DWORD effect) {
    TCharFormat2 cf;
    cf.cbSize = sizeof(cf);
    SendMessage(e.Wnd, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    const Boolean on = (cf.dwMask & effect) && (cf.dwEffects & effect);
    cf.dwMask = effect;
    cf.dwEffects = on ? 0 : effect;
    SendMessage(e.Wnd, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}

// Fits the range from chrg.cpMin into rc (twips) on the page's device:
// whole lines while they fit, at least one per page so that every call
// makes progress; renders them when asked. Answers the first character of
// the next page, which is where the next call starts (pages join without a
// gap or an overlap).
LRESULT FormatRange(TRichEditWnd& e, Boolean render, const TFormatRange* fr) {
    if (!fr) {
        e.PageLayout.reset();
        e.PageDc = nullptr;
        return 0;
    }
    HDC device = fr->hdcTarget ? fr->hdcTarget : fr->hdc;
    if (!device) return 0;
    const Integer dpiX = std::max(GetDeviceCaps(device, LOGPIXELSX), 1);
    const Integer dpiY = std::max(GetDeviceCaps(device, LOGPIXELSY), 1);
    const Integer width = std::max(MulDiv(fr->rc.Right - fr->rc.Left, dpiX, 1440), 1);
    if (!e.PageLayout || e.PageDc != device || e.PageWidth != width) {
        e.PageLayout = std::make_unique<TRichLayout>(e.Doc, device, false);
        e.PageLayout->SetWidth(width);
        e.PageDc = device;
        e.PageWidth = width;
    }
    TRichLayout& l = *e.PageLayout;
    const Integer len = e.Doc.Length();
    const Integer from = std::clamp<Integer>(fr->chrg.cpMin, 0, len);
    const Integer to = fr->chrg.cpMax < 0 ? len : std::clamp<Integer>(fr->chrg.cpMax, from, len);
    if (from >= to) return len > from ? from : len;
    const Integer height = std::max(MulDiv(fr->rc.Bottom - fr->rc.Top, dpiY, 1440), 1);
    const Integer first = l.LineOf(from);
    const Integer top = l.Line(first).Top;
    Integer last = first;
    while (last + 1 < l.LineCount()) {
        const TRichLayout::TLine next = l.Line(last + 1);
        if (next.Start >= to || next.Top + next.Height - top > height) break;
        ++last;
    }
    const Integer end = std::min(l.Line(last).End, to);
    if (render && fr->hdc) {
        const Integer x = MulDiv(fr->rc.Left, std::max(GetDeviceCaps(fr->hdc, LOGPIXELSX), 1), 1440);
        const Integer y = MulDiv(fr->rc.Top, std::max(GetDeviceCaps(fr->hdc, LOGPIXELSY), 1), 1440);
        const Integer saved = SaveDC(fr->hdc);
        IntersectClipRect(fr->hdc, x, y, x + width, y + height);
        TRichLayout::TPaintColors colors;
        colors.Text = 0;
        l.Paint(fr->hdc, {x, y - top}, first, last, colors);
        RestoreDC(fr->hdc, saved);
    }
    return end;
}

// The link holding the character at Pos: a detected link, or a run of
// text with the link effect.
Boolean LinkAt(TRichEditWnd& e, Integer pos, TCharRange& range) {
    if (pos < 0 || pos >= e.Doc.Length()) return false;
    for (const TCharRange& r : e.Urls)
        if (pos >= r.cpMin && pos < r.cpMax) {
            range = r;
            return true;
        }
    if (!(e.Doc.CharFormatAt(pos).Effects & CFE_LINK)) return false;
    Integer a = pos, b = pos + 1;
    while (a > 0 && (e.Doc.CharFormatAt(a - 1).Effects & CFE_LINK)) --a;
    while (b < e.Doc.Length() && (e.Doc.CharFormatAt(b).Effects & CFE_LINK)) ++b;
    range = {a, b};
    return true;
}

// A mouse message over a link goes to the parent first (EN_LINK); a
// non-zero answer keeps the control from handling it.
Boolean LinkNotification(TRichEditWnd& e, UINT msg, WPARAM wp, LPARAM lp) {
    if (!(e.EventMask & ENM_LINK)) return false;
    TPoint p;
    if (msg == WM_SETCURSOR) {
        GetCursorPos(p);
        ScreenToClient(e.Wnd, p);
    } else {
        p = LParamToPoint(lp);
    }
    const Integer pos = CharFromPos(e, p);
    TCharRange range;
    // the character under the point, not the gap after the line's end
    Integer at = pos;
    if (at > 0 && PosFromChar(e, at).X > p.X) --at;
    if (!LinkAt(e, at, range)) return false;
    TENLink l;
    l.msg = msg;
    l.wParam = wp;
    l.lParam = lp;
    l.chrg = range;
    return Notify(e, l.nmhdr, EN_LINK) != 0 || e.Dead;
}

} // namespace velmora::richedit_detail
