/*
 * Keeps the range, page and position of scroll bars, works out where their parts lie on the
 * screen, turns mouse presses and drags into scroll messages, and scrolls window contents. The
 * setters correct the state after each change and then show, hide or repaint the bar. Hit testing,
 * dragging and GetScrollBarInfo share one geometry calculation, so they agree on where the thumb
 * is. A press on a window's own bar fills the single tracker, mouse moves and the button release
 * are read against it, and release or destruction of the window clears it. The messages go out
 * synchronously and may run program code, so state is stored before they are sent.
 */
#include "platform/windows/scrollbars.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"

#include "platform/windows/geometry.h"
#include "platform/windows/regionbridge.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window_internal.h"

#include <algorithm>

namespace velmora {

using namespace wnd_detail;

namespace {

// Null for anything that is not one single bar, SB_BOTH included. After Geometry has succeeded for
// the same window and bar, the result may be used unchecked.
TScrollBarState* Bar(TWindowRec& w, Integer bar) {
    switch (bar) {
    case SB_HORZ: return &w.HScroll;
    case SB_VERT: return &w.VScroll;
    case SB_CTL: return &w.CtlScroll;
    default: return nullptr;
    }
}

// The highest position at which a full page still fits: 0..100 with page 10 stops at 91, while
// page 0 or 1 allows all of 100. It is never below Min, even for a reversed range.
Integer MaxPos(const TScrollBarState& s) {
    const Integer m = s.Max - std::max<Integer>(Integer(s.Page) - 1, 0);
    return std::max(m, s.Min);
}

// The page is cut first because MaxPos depends on it. With 0..9 and page 20, the page becomes 10,
// MaxPos 0, and the position is forced to 0. A reversed range leaves page 0 and position Min. The
// count is taken in 64 bits since a full 32-bit range would overflow.
void Clamp(TScrollBarState& s) {
    const Int64 range = s.Max >= s.Min ? Int64(s.Max) - s.Min + 1 : 0;
    if (Int64(s.Page) > range) s.Page = UINT(range);
    s.Pos = std::clamp(s.Pos, s.Min, MaxPos(s));
}

bool Scrollable(const TScrollBarState& s) { return MaxPos(s) > s.Min; }

DWORD StyleBit(Integer bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

void FrameChanged(HWND h) {
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Shows or hides a window's own bar; answers whether the style changed.
bool ShowBar(HWND h, Integer bar, bool show) {
    TWindowRec* w = Find(h);
    if (!w) return false;
    const DWORD bit = StyleBit(bar);
    const bool shown = (w->Style & bit) != 0;
    if (shown == show) return false;
    if (show)
        w->Style |= bit;
    else
        w->Style &= ~bit;
    // The frame is recalculated from the style, so the bit is changed first. Window code may run
    // in this call; w is not used after it.
    FrameChanged(h);
    return true;
}

void RedrawFrame(HWND h) {
    TWindowRec* w = Find(h);
    // Only marks the frame as needing paint; nothing is drawn here.
    if (w && HasNonClient(*w) && IsWindowVisible(h)) w->NcPaint = true;
}

// The geometry of a bar along its axis.
struct TBarGeometry {
    TRect Screen;      // the whole bar
    bool Vertical = true;
    Integer Length = 0;
    Integer Arrow = 0;
    Integer ThumbTop = 0;    // from the bar's start; 0/0 when no thumb
    Integer ThumbBottom = 0;
    bool Visible = true;
};

// False means no such window or bar. True with ThumbTop and ThumbBottom both 0 means a bar without
// a thumb, which callers test by ThumbBottom == 0, so g must be passed in fresh.
bool Geometry(HWND h, Integer bar, TBarGeometry& g) {
    TWindowRec* w = Find(h);
    if (!w) return false;
    TScrollBarState* s = Bar(*w, bar);
    if (!s) return false;
    if (bar == SB_CTL) {
        TRect r;
        GetClientRect(h, r);
        MapWindowRect(h, nullptr, r);
        g.Screen = r;
        g.Vertical = (w->Style & SBS_VERT) != 0;
        g.Visible = IsWindowVisible(h) != 0;
    } else {
        g.Vertical = bar == SB_VERT;
        TRect r = ScrollBarRectInWindow(*w, g.Vertical);
        const TRect wr = WindowRectOnScreen(h);
        g.Screen = OffsetRectBy(r, wr.Left, wr.Top);
        g.Visible = (w->Style & StyleBit(bar)) != 0;
    }
    g.Length = g.Vertical ? g.Screen.Height() : g.Screen.Width();
    g.Arrow = GetSystemMetrics(g.Vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    // On a bar too short for two full arrows, the arrows share the length and leave practically no
    // track.
    if (2 * g.Arrow > g.Length) g.Arrow = g.Length / 2;
    const Integer track = g.Length - 2 * g.Arrow;
    const Int64 range = s->Max >= s->Min ? Int64(s->Max) - s->Min + 1 : 0;
    const Integer minThumb = GetSystemMetrics(g.Vertical ? SM_CYVTHUMB : SM_CXHTHUMB) / 2;
    // The thumb takes the page's share of the track: page 25 of the range 0..99 on a track of 100
    // pixels gives 25. Without a page it has the system's standard size. Half of that size is the
    // lower limit below.
    Integer thumb = s->Page && range ? Integer(Int64(s->Page) * track / range)
                                     : GetSystemMetrics(g.Vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    thumb = std::max(thumb, minThumb);
    if (thumb > track || !Scrollable(*s) || s->DisabledArrows == ESB_DISABLE_BOTH) return true;
    const Int64 span = Int64(MaxPos(*s)) - s->Min;
    // The position's share of the span is applied to the room the thumb can move in. With arrow
    // 16, track 100, thumb 25, range 0..99, page 25 and position 30, the span is 75 and the room
    // 75, so the thumb covers 46 up to but not including 71.
    g.ThumbTop = g.Arrow + Integer(span > 0 ? (Int64(s->Pos) - s->Min) * (track - thumb) / span : 0);
    g.ThumbBottom = g.ThumbTop + thumb;
    return true;
}

// The press in progress. There is one for all windows, so only one bar is tracked at a time. The
// Part numbers double as indexes into rgstate in GetScrollBarInfo and must stay in step with it.
struct TTracker {
    bool Active = false;
    HWND Wnd = nullptr;
    Integer BarKind = SB_VERT;
    Integer Part = 0; // 1 first arrow, 2 first page, 3 thumb, 4 second page, 5 second arrow
    Integer Grab = 0; // the press's offset from the thumb's start
};

TTracker& Tracker() {
    static TTracker t;
    return t;
}

UINT ScrollMessage(Integer bar) { return bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL; }

Integer AxisOffset(const TBarGeometry& g, TPoint screen) {
    return g.Vertical ? screen.Y - g.Screen.Top : screen.X - g.Screen.Left;
}

} // namespace

namespace wnd_detail {

bool ScrollTrackerActive() { return Tracker().Active; }

// Finds the part from the offset along the bar, arrows first. With length 132, arrows of 16 and a
// thumb at 46..71, offset 20 pages up, 50 takes the thumb with a grab of 4, and 120 is the second
// arrow. A disabled arrow or a bar without a thumb starts no tracking.
LRESULT ScrollBarHitTestDown(HWND h, LRESULT hit, TPoint screen) {
    const Integer bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
    TBarGeometry g;
    TWindowRec* w = Find(h);
    if (!w || !Geometry(h, bar, g)) return 0;
    const TScrollBarState& s = *Bar(*w, bar);
    const Integer at = AxisOffset(g, screen);
    Integer part = 0;
    Word code = 0;
    if (at < g.Arrow) {
        part = 1;
        code = SB_LINEUP;
        if (s.DisabledArrows & ESB_DISABLE_UP) return 0;
    } else if (at >= g.Length - g.Arrow) {
        part = 5;
        code = SB_LINEDOWN;
        if (s.DisabledArrows & ESB_DISABLE_DOWN) return 0;
    } else if (g.ThumbBottom == 0) {
        return 0; // nothing to scroll
    } else if (at < g.ThumbTop) {
        part = 2;
        code = SB_PAGEUP;
    } else if (at >= g.ThumbBottom) {
        part = 4;
        code = SB_PAGEDOWN;
    } else {
        part = 3;
    }
    TTracker& t = Tracker();
    // Set before the message is sent, so code run by it already finds the bar pressed and can end
    // the tracking.
    t = TTracker{true, h, bar, part, at - g.ThumbTop};
    if (part == 3) {
        // Taking the thumb sends nothing yet. Starting from the current position means that a
        // release without a move reports that same position.
        Bar(*w, bar)->TrackPos = s.Pos;
        return 0;
    }
    Send(h, ScrollMessage(bar), MAKEWPARAM(code, 0), 0);
    return 0;
}

void ScrollTrackerMouse(UINT msg, TPoint screen) {
    TTracker& t = Tracker();
    TWindowRec* w = Find(t.Wnd);
    // The window may have gone since the press; the tracker is then simply dropped.
    if (!w) {
        t = TTracker{};
        return;
    }
    const UINT scrollMsg = ScrollMessage(t.BarKind);
    if (msg == WM_MOUSEMOVE && t.Part == 3) {
        TBarGeometry g;
        if (!Geometry(t.Wnd, t.BarKind, g) || g.ThumbBottom == 0) return;
        TScrollBarState& s = *Bar(*w, t.BarKind);
        const Integer thumb = g.ThumbBottom - g.ThumbTop;
        const Integer track = g.Length - 2 * g.Arrow;
        // Subtracting the grab keeps the same point of the thumb under the mouse; the clamp keeps
        // the whole thumb between the arrows.
        const Integer top = std::clamp(AxisOffset(g, screen) - t.Grab, g.Arrow, g.Arrow + track - thumb);
        const Int64 span = Int64(MaxPos(s)) - s.Min;
        const Integer room = track - thumb;
        // The reverse of the calculation in Geometry. Adding half the room rounds to the nearest
        // position: 11 pixels into a room of 80 with span 200 is 27.5 and gives 28.
        const Integer pos = s.Min + Integer(room > 0 ? (Int64(top - g.Arrow) * span + room / 2) / room : 0);
        if (pos == s.TrackPos) return;
        // Stored before sending, because the message carries only the low 16 bits: 70000 arrives
        // as 4464. During the drag a handler can read the full value with SIF_TRACKPOS.
        s.TrackPos = pos;
        Send(t.Wnd, scrollMsg, MAKEWPARAM(SB_THUMBTRACK, Word(pos)), 0);
        return;
    }
    if (msg == WM_LBUTTONUP) {
        // Everything needed is copied out and the tracker cleared before any message goes out, so
        // a handler can start a new tracking without having it wiped here. The first message may
        // also destroy the window, hence the check before the second.
        const HWND h = t.Wnd;
        const Integer part = t.Part;
        const Integer pos = Bar(*w, t.BarKind)->TrackPos;
        t = TTracker{};
        if (part == 3) Send(h, scrollMsg, MAKEWPARAM(SB_THUMBPOSITION, Word(pos)), 0);
        if (IsWindow(h)) Send(h, scrollMsg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
    }
}

void EndScrollTracking(HWND h) {
    if (Tracker().Active && Tracker().Wnd == h) Tracker() = TTracker{};
}

void ScrollWindowDestroyed(HWND h) { EndScrollTracking(h); }

void ResetScrollTracking() { Tracker() = TTracker{}; }

} // namespace wnd_detail

// Applies the fields named in the mask and corrects them together afterwards, so a new range and a
// position inside it can come in one call. The answer is the corrected position: 95 in 0..100 with
// page 10 returns 91.
Integer SetScrollInfo(HWND hWnd, Integer bar, const TScrollInfo& info, BOOL redraw) {
    TWindowRec* w = Find(hWnd);
    if (!w) return 0;
    TScrollBarState* s = Bar(*w, bar);
    if (!s) return 0;
    if (info.fMask & SIF_RANGE) {
        s->Min = info.nMin;
        s->Max = info.nMax;
    }
    if (info.fMask & SIF_PAGE) s->Page = info.nPage;
    if (info.fMask & SIF_POS) s->Pos = info.nPos;
    Clamp(*s);
    // Read now because ShowBar may run window code; neither s nor w is used after that call.
    const Integer pos = s->Pos;
    // Only a new range or page can change whether there is anything to scroll. A control is left
    // out, as its bar is a window and not a style bit.
    if (bar != SB_CTL && (info.fMask & (SIF_RANGE | SIF_PAGE))) {
        const bool scrollable = Scrollable(*s);
        if (info.fMask & SIF_DISABLENOSCROLL) {
            // With this flag a bar that has nothing to scroll stays visible but disabled, instead
            // of being hidden.
            s->DisabledArrows = scrollable ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
            ShowBar(hWnd, bar, true);
        } else {
            ShowBar(hWnd, bar, scrollable);
        }
    }
    if (redraw) {
        if (bar == SB_CTL)
            InvalidateClient(hWnd, nullptr, true);
        else
            RedrawFrame(hWnd);
    }
    return pos;
}

BOOL GetScrollInfo(HWND hWnd, Integer bar, TScrollInfo& info) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    TScrollBarState* s = Bar(*w, bar);
    // A mask that asks for no value at all counts as failure. Fields not asked for keep the
    // caller's contents.
    if (!s || !(info.fMask & SIF_ALL)) return FALSE;
    if (info.fMask & SIF_RANGE) {
        info.nMin = s->Min;
        info.nMax = s->Max;
    }
    if (info.fMask & SIF_PAGE) info.nPage = s->Page;
    if (info.fMask & SIF_POS) info.nPos = s->Pos;
    if (info.fMask & SIF_TRACKPOS) {
        const TTracker& t = Tracker();
        // TrackPos is meaningful only while this very thumb is dragged; at other times the plain
        // position is reported.
        const bool dragging = t.Active && t.Wnd == hWnd && t.BarKind == bar && t.Part == 3;
        info.nTrackPos = dragging ? s->TrackPos : s->Pos;
    }
    return TRUE;
}

Integer SetScrollPos(HWND hWnd, Integer bar, Integer pos, BOOL redraw) {
    const Integer old = GetScrollPos(hWnd, bar);
    TScrollInfo si;
    si.fMask = SIF_POS;
    si.nPos = pos;
    SetScrollInfo(hWnd, bar, si, redraw);
    return old;
}

Integer GetScrollPos(HWND hWnd, Integer bar) {
    TScrollInfo si;
    si.fMask = SIF_POS;
    return GetScrollInfo(hWnd, bar, si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, Integer bar, Integer minPos, Integer maxPos, BOOL redraw) {
    // Checked here because SetScrollInfo answers a position, where 0 may be success or failure.
    if (!Find(hWnd)) return FALSE;
    TScrollInfo si;
    si.fMask = SIF_RANGE;
    si.nMin = minPos;
    si.nMax = maxPos;
    SetScrollInfo(hWnd, bar, si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hWnd, Integer bar, Integer& minPos, Integer& maxPos) {
    TScrollInfo si;
    si.fMask = SIF_RANGE;
    if (!GetScrollInfo(hWnd, bar, si)) return FALSE;
    minPos = si.nMin;
    maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, Integer bar, BOOL show) {
    if (!Find(hWnd)) return FALSE;
    // A scroll bar control is itself the bar, so its window is shown or hidden.
    if (bar == SB_CTL) return ShowWindow(hWnd, show ? SW_SHOW : SW_HIDE), TRUE;
    if (bar == SB_HORZ || bar == SB_BOTH) ShowBar(hWnd, SB_HORZ, show != 0);
    if (bar == SB_VERT || bar == SB_BOTH) ShowBar(hWnd, SB_VERT, show != 0);
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT bar, UINT arrows) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    bool changed = false;
    auto apply = [&](Integer b) {
        TScrollBarState* s = Bar(*w, b);
        // The new flags replace the old ones as a whole. FALSE therefore also means that the bar
        // already was in the requested state.
        if (s && s->DisabledArrows != arrows) {
            s->DisabledArrows = arrows;
            changed = true;
        }
    };
    if (bar == UINT(SB_BOTH)) {
        apply(SB_HORZ);
        apply(SB_VERT);
    } else {
        apply(Integer(bar));
    }
    if (changed) RedrawFrame(hWnd);
    return changed ? TRUE : FALSE;
}

BOOL GetScrollBarInfo(HWND hWnd, LONG idObject, TScrollBarInfo& info) {
    const Integer bar = idObject == OBJID_VSCROLL ? SB_VERT : idObject == OBJID_HSCROLL ? SB_HORZ
                        : idObject == OBJID_CLIENT ? SB_CTL : -1;
    TWindowRec* w = Find(hWnd);
    TBarGeometry g;
    if (!w || bar < 0 || !Geometry(hWnd, bar, g)) return FALSE;
    const TScrollBarState& s = *Bar(*w, bar);
    info.rcScrollBar = g.Screen;
    info.dxyLineButton = g.Arrow;
    info.xyThumbTop = g.ThumbTop;
    info.xyThumbBottom = g.ThumbBottom;
    // Entry 0 describes the whole bar, 1 and 5 the arrows, 2 and 4 the page areas, and 3 the
    // thumb.
    for (DWORD& st : info.rgstate) st = 0;
    if (!g.Visible) info.rgstate[0] |= STATE_SYSTEM_INVISIBLE;
    if (s.DisabledArrows == ESB_DISABLE_BOTH) info.rgstate[0] |= STATE_SYSTEM_UNAVAILABLE;
    if (s.DisabledArrows & ESB_DISABLE_UP) info.rgstate[1] |= STATE_SYSTEM_UNAVAILABLE;
    if (s.DisabledArrows & ESB_DISABLE_DOWN) info.rgstate[5] |= STATE_SYSTEM_UNAVAILABLE;
    if (g.ThumbBottom == 0) info.rgstate[3] |= STATE_SYSTEM_INVISIBLE;
    const TTracker& t = Tracker();
    if (t.Active && t.Wnd == hWnd && t.BarKind == bar) info.rgstate[t.Part] |= STATE_SYSTEM_PRESSED;
    return TRUE;
}

Integer ScrollWindowEx(HWND hWnd, Integer dx, Integer dy, const TRect* prcScroll, const TRect* prcClip,
                       HRGN hrgnUpdate, TRect* prcUpdate, UINT flags) {
    TWindowRec* w = Find(hWnd);
    if (!w) return ERROR;
    const TRect client = Rect(0, 0, w->Client.Width(), w->Client.Height());
    const TRect scroll = prcScroll ? IntersectRects(*prcScroll, client) : client;
    const TRect clip = prcClip ? IntersectRects(*prcClip, client) : client;
    // The painted pixels move; the part of the scroll rectangle they leave
    // is uncovered.
    TRect source = IntersectRects(OffsetRectBy(IntersectRects(OffsetRectBy(scroll, dx, dy), clip), -dx, -dy), scroll);
    if (!source.IsEmpty() && (dx != 0 || dy != 0) && IsWindowVisible(hWnd)) {
        if (HDC dc = GetDC(hWnd)) {
            // One blit within the window's surface: it moves the rows in the
            // order that reads each before it is overwritten.
            BitBlt(dc, source.Left + dx, source.Top + dy, source.Width(), source.Height(), dc, source.Left, source.Top,
                   SRCCOPY);
            ReleaseDC(hWnd, dc);
        }
    }
    TRectSet uncovered(IntersectRects(scroll, clip));
    // What the shifted rectangle still covers has valid pixels; the rest of the scrolled area
    // within the clip must be painted anew.
    uncovered.Subtract(OffsetRectBy(scroll, dx, dy));
    // What was waiting to be painted moves with the pixels.
    TRectSet moving = w->Update;
    // The pending part is taken as a copy before it is removed from the window, then shifted and
    // cut to the clip: rows 50..59 waiting for paint become 40..49 when dy is -10.
    moving.Intersect(scroll);
    w->Update.Subtract(scroll);
    moving.Offset(dx, dy);
    moving.Intersect(clip);
    w->Update.Add(moving);
    if (flags & SW_SCROLLCHILDREN) {
        // Loops over a copy of the list and looks each child up again, because moving a child may
        // run code that changes or destroys windows.
        for (HWND c : std::vector<HWND>(w->Children)) {
            TWindowRec* cw = Find(c);
            if (!cw) continue;
            // Without a scroll rectangle all children move, even those outside the visible client
            // area; with one, only those that touch it.
            if (prcScroll && IntersectRects(cw->Rect, scroll).IsEmpty()) continue;
            SetWindowPos(c, nullptr, cw->Rect.Left + dx, cw->Rect.Top + dy, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
    }
    if ((flags & SW_INVALIDATE) && !uncovered.IsEmpty())
        InvalidateClient(hWnd, &uncovered, (flags & SW_ERASE) != 0, TChildPaint::None);
    // The uncovered area is reported whether or not the flags asked for it to be invalidated.
    if (hrgnUpdate) SetRegionRects(hrgnUpdate, uncovered);
    if (prcUpdate) *prcUpdate = uncovered.Bounds();
    return RegionKind(uncovered);
}

BOOL ScrollWindow(HWND hWnd, Integer dx, Integer dy, const TRect* rect, const TRect* clipRect) {
    if (!Find(hWnd)) return FALSE;
    UINT flags = SW_INVALIDATE | SW_ERASE;
    // Children move along only when the whole client area is scrolled; with a rectangle given they
    // stay where they are.
    if (!rect) flags |= SW_SCROLLCHILDREN;
    ScrollWindowEx(hWnd, dx, dy, rect, clipRect, nullptr, nullptr, flags);
    return TRUE;
}

} // namespace velmora
