/*
 * Keeps window rectangles, client areas, stacking and visibility, and finds the window under a
 * point. A window's Rect is relative to its parent's client area and its Client to its own corner,
 * so screen positions come from adding up the chain of parents. Moves, resizes and most show
 * commands end in SetWindowPos, which asks the window, restacks, recomputes the client area,
 * invalidates what changed, passes activation to the focus code and reports the result. Handlers
 * run in between and may destroy the window, so records are looked up again after such calls.
 */
#include "platform/windows/geometry.h"

#include "platform/windows/focus.h"
#include "platform/windows/regionbridge.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window_internal.h"

#include <algorithm>

namespace velmora {

using namespace wnd_detail;

namespace {

TPoint Add(TPoint a, TPoint b) { return {a.X + b.X, a.Y + b.Y}; }
TPoint Sub(TPoint a, TPoint b) { return {a.X - b.X, a.Y - b.Y}; }

// The frame thickness a window's styles give it.
TSize FrameSize(const TWindowRec& w) {
    // The sizing frame comes first because it outranks the thinner frames when several style bits
    // are set. The padding widens both directions: a frame of 4 with padding 4 takes 8 on each
    // side.
    if (w.Style & WS_THICKFRAME) {
        const Integer pad = GetSystemMetrics(SM_CXPADDEDBORDER);
        return {GetSystemMetrics(SM_CXFRAME) + pad, GetSystemMetrics(SM_CYFRAME) + pad};
    }
    if ((w.Style & WS_DLGFRAME) || (w.ExStyle & WS_EX_DLGMODALFRAME))
        return {GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME)};
    if (w.Style & WS_BORDER) return {GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
    return {0, 0};
}

// WS_CAPTION is made of two bits, one of them WS_BORDER, so both must be set. A plain nonzero test
// would give a caption to a window that has just a border.
bool HasCaption(const TWindowRec& w) { return (w.Style & WS_CAPTION) == WS_CAPTION; }

Integer CaptionHeight(const TWindowRec& w) {
    if (!HasCaption(w)) return 0;
    return GetSystemMetrics((w.ExStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Is a point (the parent's client coordinates) inside the window's shape?
bool PointInWindow(const TWindowRec& w, TPoint p) {
    if (!w.Rect.Contains(p)) return false;
    if (!w.Region) return true;
    // The region is relative to the window's corner, so the point is shifted first. Point (130,
    // 60) in a window at (100, 50) is tested as (30, 10).
    return RegionContains(w.Region, Sub(p, w.Rect.TopLeft()));
}

TRect ClientOnScreen(HWND h) {
    TWindowRec* w = Find(h);
    if (!w) return TRect{};
    const TPoint o = ClientOriginOnScreen(h);
    return {o.X, o.Y, o.X + w->Client.Width(), o.Y + w->Client.Height()};
}

// All windows owned by h (directly or through owned windows), in z-order.
std::vector<HWND> OwnedWindows(HWND h) {
    std::vector<HWND> out;
    for (HWND t : TopLevelWindows()) {
        // Climbs the owner chain of each top-level window. If A owns B and B owns C, both B and C
        // are found for A, and the break adds a window just once.
        for (TWindowRec* x = Find(t); x && x->Owner; x = Find(x->Owner))
            if (x->Owner == h) {
                out.push_back(t);
                break;
            }
    }
    return out;
}

// Moves h within its parent's child list, whose front is the top of the stack. For a top-level
// window the special handles also set or clear WS_EX_TOPMOST, while for a child the two topmost
// handles simply mean the top.
void Restack(HWND h, HWND after) {
    TWindowRec* w = Find(h);
    TWindowRec* p = w ? Find(w->Parent) : nullptr;
    if (!p) return;
    const bool top = p->IsDesktop;
    if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        if (!top) after = HWND_TOP;
        else if (after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
        else w->ExStyle &= ~WS_EX_TOPMOST;
    }
    if (after == HWND_BOTTOM && top) w->ExStyle &= ~WS_EX_TOPMOST;
    if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        TWindowRec* a = Find(after);
        // Only a sibling can serve as the mark. Anything else, h itself included, leaves the order
        // as it was.
        if (!a || a->Parent != w->Parent || after == h) return;
        RemoveChild(*p, h);
        auto& v = p->Children;
        // The position is searched after h is removed, since the removal shifts the list. One past
        // the mark puts h directly below it.
        v.insert(std::find(v.begin(), v.end(), after) + 1, h);
        return;
    }
    RemoveChild(*p, h);
    InsertChild(*p, h, after != HWND_BOTTOM);
    if (top && after != HWND_BOTTOM) {
        // Owned windows stay above their owner.
        auto& v = p->Children;
        // The owned windows come in z-order and each goes right before h, so they keep their order
        // among themselves: [h, A, B] becomes [A, h, B] and then [A, B, h].
        for (HWND o : OwnedWindows(h)) {
            TWindowRec* ow = Find(o);
            // An owned window moves along only if it shares h's topmost state, so topmost and
            // ordinary windows do not get mixed.
            if (!ow || (ow->ExStyle & WS_EX_TOPMOST) != (w->ExStyle & WS_EX_TOPMOST)) continue;
            v.erase(std::remove(v.begin(), v.end(), o), v.end());
            v.insert(std::find(v.begin(), v.end(), h), o);
        }
    }
}

// Goes down from h to the deepest window at the point and answers it with its hit code. It stops
// at h when the point is not in h's client area or no child claims it.
std::pair<HWND, LRESULT> Descend(HWND h, LRESULT hitOfH, TPoint screen) {
    TWindowRec* w = Find(h);
    if (!w || hitOfH != HTCLIENT || !ClientOnScreen(h).Contains(screen)) return {h, hitOfH};
    const TPoint inClient = Sub(screen, ClientOriginOnScreen(h));
    // Works on a copy, because a WM_NCHITTEST handler may create, destroy or restack children
    // during the loop.
    for (HWND c : std::vector<HWND>(w->Children)) {
        TWindowRec* cw = Find(c);
        if (!cw || !(cw->Style & WS_VISIBLE) || !PointInWindow(*cw, inClient)) continue;
        if (cw->Style & WS_DISABLED) return {h, hitOfH}; // a disabled child gives way to its parent
        const LRESULT hit = Send(c, WM_NCHITTEST, 0, PointToLParam(screen));
        // A transparent child lets the search go on with the siblings below it.
        if (hit == HTTRANSPARENT) continue;
        if (!IsWindow(c)) return {h, hitOfH};
        // The child's own code goes along, so a hit on its border or scroll bar ends the search
        // there.
        return Descend(c, hit, screen);
    }
    return {h, hitOfH};
}

std::pair<HWND, LRESULT> FindAt(TPoint screen) {
    for (HWND t : TopLevelWindows()) {
        TWindowRec* w = Find(t);
        // Top-level rectangles can be compared with the screen point directly, because the
        // desktop's client origin is (0, 0). Disabled windows are not skipped at this level.
        if (!w || !(w->Style & WS_VISIBLE) || !PointInWindow(*w, screen)) continue;
        const LRESULT hit = Send(t, WM_NCHITTEST, 0, PointToLParam(screen));
        if (hit == HTTRANSPARENT || !IsWindow(t)) continue;
        return Descend(t, hit, screen);
    }
    return {nullptr, HTNOWHERE};
}

// Sends WM_SHOWWINDOW and shows; answers false when the window went.
bool ShowVia(HWND h, bool activate) {
    TWindowRec* w = Find(h);
    if (!w) return false;
    if (!(w->Style & WS_VISIBLE)) {
        // Sent just when the window is still hidden, so showing a visible window again does not
        // announce it twice.
        Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!Find(h)) return false;
    }
    const bool top = IsTopLevel(*Find(h));
    UINT flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
    // Only a top-level window shown with activation is raised and activated. In the other cases
    // both the order and the active window stay as they are.
    if (!activate || !top) flags |= SWP_NOACTIVATE;
    if (!top || !activate) flags |= SWP_NOZORDER;
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, flags);
    return Find(h) != nullptr;
}

void Place(HWND h, const TRect& r, bool activate) {
    // SWP_FRAMECHANGED has the client area computed again even if the size is the same, since the
    // changed style bits can alter the frame.
    SetWindowPos(h, HWND_TOP, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_NOZORDER | SWP_FRAMECHANGED | (activate ? 0 : SWP_NOACTIVATE));
}

// The window, and a child's parent, must exist, which is why ShowWindow calls this only after
// ShowVia answered true.
TRect MaximizedRect(HWND h) {
    TWindowRec* w = Find(h);
    if (!IsTopLevel(*w)) {
        TWindowRec* p = Find(w->Parent);
        return Rect(0, 0, p->Client.Width(), p->Client.Height());
    }
    TMonitorInfo mi;
    GetMonitorInfo(MonitorFromWindow(h, MONITOR_DEFAULTTONEAREST), mi);
    TRect r = mi.rcWork;
    const TSize f = (w->Style & WS_THICKFRAME) ? FrameSize(*w) : TSize{0, 0};
    // The sizing frame is pushed outside the work area so that the content fills it. A work area
    // of (0, 0, 1920, 1040) and a frame of 8 give (-8, -8, 1928, 1048).
    return {r.Left - f.cx, r.Top - f.cy, r.Right + f.cx, r.Bottom + f.cy};
}

} // namespace

namespace wnd_detail {

TRect ClientRectInParent(const TWindowRec& w) {
    return OffsetRectBy(w.Client, w.Rect.Left, w.Rect.Top);
}

// Takes away the frame, the caption, the inner edge and the scroll bars in turn and answers
// relative to the window's corner. With a frame of 8, a caption of 23 and no edge or bars, a 300
// by 200 window leaves (8, 31, 292, 192).
TRect DefaultClientRect(const TWindowRec& w, const TRect& windowRect) {
    TRect r = Rect(0, 0, windowRect.Width(), windowRect.Height());
    const TSize f = FrameSize(w);
    r = {r.Left + f.cx, r.Top + f.cy, r.Right - f.cx, r.Bottom - f.cy};
    r.Top += CaptionHeight(w);
    if (w.ExStyle & WS_EX_CLIENTEDGE) {
        const Integer ex = GetSystemMetrics(SM_CXEDGE), ey = GetSystemMetrics(SM_CYEDGE);
        r = {r.Left + ex, r.Top + ey, r.Right - ex, r.Bottom - ey};
    } else if (w.ExStyle & WS_EX_STATICEDGE) {
        const Integer bx = GetSystemMetrics(SM_CXBORDER), by = GetSystemMetrics(SM_CYBORDER);
        r = {r.Left + bx, r.Top + by, r.Right - bx, r.Bottom - by};
    }
    if (w.Style & WS_VSCROLL) {
        if (w.ExStyle & WS_EX_LEFTSCROLLBAR)
            r.Left += GetSystemMetrics(SM_CXVSCROLL);
        else
            r.Right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    if (w.Style & WS_HSCROLL) r.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    // A window smaller than its own decorations gets an empty client area instead of one with a
    // negative size.
    r.Right = std::max(r.Right, r.Left);
    r.Bottom = std::max(r.Bottom, r.Top);
    return r;
}

// The bars lie just outside the client area, in the space DefaultClientRect took away for them.
// The small square where both bars would meet belongs to neither.
TRect ScrollBarRectInWindow(const TWindowRec& w, bool vertical) {
    const TRect c = w.Client;
    if (vertical) {
        const Integer cx = GetSystemMetrics(SM_CXVSCROLL);
        if (w.ExStyle & WS_EX_LEFTSCROLLBAR) return {c.Left - cx, c.Top, c.Left, c.Bottom};
        return {c.Right, c.Top, c.Right + cx, c.Bottom};
    }
    return {c.Left, c.Bottom, c.Right, c.Bottom + GetSystemMetrics(SM_CYHSCROLL)};
}

// Asks a top-level window for its limits through WM_GETMINMAXINFO and caps the size. Other windows
// keep the size they ask for. The handler may destroy the window, so callers must look it up
// again.
TSize LimitedWindowSize(HWND h, TSize size) {
    TWindowRec* w = Find(h);
    if (!w || !IsTopLevel(*w)) return size;
    const TSize f = FrameSize(*w);
    TMinMaxInfo info;
    info.ptMaxSize = {GetSystemMetrics(SM_CXMAXIMIZED), GetSystemMetrics(SM_CYMAXIMIZED)};
    info.ptMaxPosition = {-f.cx, -f.cy};
    info.ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info.ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    Send(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // Only the upper bound is kept: hidden helper windows and popups live
    // at sizes below any minimum tracking size.
    return {std::min(size.cx, info.ptMaxTrackSize.X), std::min(size.cy, info.ptMaxTrackSize.Y)};
}

// Lets the window choose its client area through WM_NCCALCSIZE and stores the result in Client.
// Rect must already hold the new position, because it is what the window is offered.
void RecalcClient(HWND h) {
    TWindowRec* w = Find(h);
    if (!w || w->IsDesktop) return;
    TNCCalcSizeParams p;
    p.rgrc[0] = w->Rect;
    p.rgrc[1] = w->Rect;
    p.rgrc[2] = ClientRectInParent(*w);
    Send(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    w = Find(h);
    if (!w) return;
    // The answer comes back in the parent's coordinates, while Client is kept relative to the
    // window's corner. A handler that leaves it untouched makes the whole window client area.
    TRect c = OffsetRectBy(p.rgrc[0], -w->Rect.Left, -w->Rect.Top);
    // Left and Top are settled first because they are the lower bounds for the other two. In a
    // window 100 wide, an answer of 120 to 90 becomes 100 to 100, an empty area rather than an
    // inverted one.
    c.Left = std::clamp(c.Left, 0, w->Rect.Width());
    c.Top = std::clamp(c.Top, 0, w->Rect.Height());
    c.Right = std::clamp(c.Right, c.Left, w->Rect.Width());
    c.Bottom = std::clamp(c.Bottom, c.Top, w->Rect.Height());
    w->Client = c;
}

// Adds up the corners along the parents until the desktop, which counts as (0, 0). A parent origin
// of (100, 100), a window at (20, 30) and a client corner of (2, 2) give (122, 132). An unknown
// handle also gives (0, 0).
TPoint ClientOriginOnScreen(HWND h) {
    TWindowRec* w = Find(h);
    if (!w || w->IsDesktop) return {0, 0};
    return Add(ClientOriginOnScreen(w->Parent), Add(w->Rect.TopLeft(), w->Client.TopLeft()));
}

TRect WindowRectOnScreen(HWND h) {
    TWindowRec* w = Find(h);
    if (!w) return TRect{};
    if (w->IsDesktop) return w->Rect;
    const TPoint o = ClientOriginOnScreen(w->Parent);
    return OffsetRectBy(w->Rect, o.X, o.Y);
}

LRESULT DefaultHitTest(HWND h, TPoint screen) {
    TWindowRec* w = Find(h);
    if (!w) return HTNOWHERE;
    const TRect wr = WindowRectOnScreen(h);
    if (!wr.Contains(screen)) return HTNOWHERE;
    const TPoint p = Sub(screen, wr.TopLeft());
    if (w->Region && !RegionContains(w->Region, p)) return HTNOWHERE;
    // The client area and the scroll bars are tested before the frame, so what follows deals just
    // with the decorations around them.
    if (w->Client.Contains(p)) return HTCLIENT;
    if ((w->Style & WS_VSCROLL) && ScrollBarRectInWindow(*w, true).Contains(p)) return HTVSCROLL;
    if ((w->Style & WS_HSCROLL) && ScrollBarRectInWindow(*w, false).Contains(p)) return HTHSCROLL;
    const TSize f = FrameSize(*w);
    const Integer width = wr.Width(), height = wr.Height();
    if (HasCaption(*w)) {
        const TRect cap{f.cx, f.cy, width - f.cx, f.cy + CaptionHeight(*w)};
        if (cap.Contains(p)) {
            // The close button is the last SM_CXSIZE pixels of the caption. With the caption
            // ending at 292 and a button 36 wide, it starts at 256.
            if ((w->Style & WS_SYSMENU) && p.X >= cap.Right - GetSystemMetrics(SM_CXSIZE)) return HTCLOSE;
            return HTCAPTION;
        }
    }
    if (w->Style & WS_THICKFRAME) {
        // A corner reaches along the edges past the frame's thickness, which makes it easier to
        // grab: a frame of 8 and an SM_CXSIZE of 36 give 26 pixels.
        const Integer corner = f.cx + GetSystemMetrics(SM_CXSIZE) / 2;
        const bool left = p.X < f.cx, right = p.X >= width - f.cx, topE = p.Y < f.cy, bottom = p.Y >= height - f.cy;
        const bool nearLeft = p.X < corner, nearRight = p.X >= width - corner;
        const bool nearTop = p.Y < corner, nearBottom = p.Y >= height - corner;
        // Corners are tested before the sides, since a corner pixel also lies on a side and would
        // be reported as that.
        if ((topE && nearLeft) || (left && nearTop)) return HTTOPLEFT;
        if ((topE && nearRight) || (right && nearTop)) return HTTOPRIGHT;
        if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
        if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (topE) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    // What is left in a window with a frame or inner edge counts as border, which does not resize.
    if (f.cx || f.cy || (w->ExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE))) return HTBORDER;
    return HTNOWHERE;
}

HWND MouseTarget(TPoint screen, LRESULT& hit) {
    auto [h, code] = FindAt(screen);
    hit = code;
    return h;
}

} // namespace wnd_detail

BOOL GetWindowRect(HWND hWnd, TRect& rect) {
    if (!Find(hWnd)) return FALSE;
    rect = WindowRectOnScreen(hWnd);
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, TRect& rect) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    rect = Rect(0, 0, w->Client.Width(), w->Client.Height());
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, TPoint& point) {
    if (!Find(hWnd)) return FALSE;
    point = Add(point, ClientOriginOnScreen(hWnd));
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, TPoint& point) {
    if (!Find(hWnd)) return FALSE;
    point = Sub(point, ClientOriginOnScreen(hWnd));
    return TRUE;
}

// A null window stands for the screen. From an origin of (100, 50) to one of (30, 20) the offset
// is (70, 30), so (5, 5) becomes (75, 35). The answer packs the offset in two 16-bit halves; 0
// means either a bad handle or no offset.
Integer MapWindowPoints(HWND hWndFrom, HWND hWndTo, TPoint* points, UINT count) {
    if ((hWndFrom && !Find(hWndFrom)) || (hWndTo && !Find(hWndTo))) return 0;
    const TPoint from = hWndFrom ? ClientOriginOnScreen(hWndFrom) : TPoint{0, 0};
    const TPoint to = hWndTo ? ClientOriginOnScreen(hWndTo) : TPoint{0, 0};
    const TPoint d = Sub(from, to);
    for (UINT i = 0; points && i < count; ++i) points[i] = Add(points[i], d);
    return MAKELONG(Word(SmallInt(d.X)), Word(SmallInt(d.Y)));
}

// Both corners move by the same offset, so the size is kept. With a bad handle the rectangle stays
// as it was.
Integer MapWindowRect(HWND hWndFrom, HWND hWndTo, TRect& rect) {
    TPoint pts[2] = {rect.TopLeft(), rect.BottomRight()};
    const Integer r = MapWindowPoints(hWndFrom, hWndTo, pts, 2);
    rect = {pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
    return r;
}

// Answers FALSE only if the window is missing, is the desktop or goes away before anything was
// changed. Once the new rectangle is stored, losing the window still answers TRUE.
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, Integer x, Integer y, Integer cx, Integer cy, UINT flags) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return FALSE;
    TWindowPos wp{hWnd, hWndInsertAfter, x, y, cx, cy, flags};
    // Values the flags tell it to ignore are replaced by the current ones, so the
    // WM_WINDOWPOSCHANGING handler sees real numbers instead of the caller's zeros.
    if (flags & SWP_NOMOVE) {
        wp.x = w->Rect.Left;
        wp.y = w->Rect.Top;
    }
    if (flags & SWP_NOSIZE) {
        wp.cx = w->Rect.Width();
        wp.cy = w->Rect.Height();
    }
    if (!(flags & SWP_NOSENDCHANGING)) {
        Send(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
        if (!(w = Find(hWnd))) return FALSE;
    }
    // The handler may have edited the flags as well as the numbers, so the rest goes by its
    // version.
    flags = wp.flags;
    if (!(flags & SWP_NOSIZE)) {
        const TSize size = LimitedWindowSize(hWnd, {wp.cx, wp.cy});
        if (!(w = Find(hWnd))) return FALSE;
        wp.cx = size.cx;
        wp.cy = size.cy;
    }
    // The old state is taken before anything changes, as the repainting and activation below
    // depend on the difference.
    const bool wasShown = IsWindowVisible(hWnd);
    const TRect oldRect = w->Rect;
    const TRect oldClient = w->Client;
    TRect newRect = oldRect;
    if (!(flags & SWP_NOMOVE)) newRect = OffsetRectBy(newRect, wp.x - oldRect.Left, wp.y - oldRect.Top);
    if (!(flags & SWP_NOSIZE)) {
        // The size is applied from the moved corner, and a negative one becomes 0.
        newRect.Right = newRect.Left + std::max(wp.cx, 0);
        newRect.Bottom = newRect.Top + std::max(wp.cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) Restack(hWnd, wp.hwndInsertAfter);
    const bool sized = newRect.Width() != oldRect.Width() || newRect.Height() != oldRect.Height();
    // Must come before RecalcClient, which offers this rectangle to the window.
    w->Rect = newRect;
    if (sized || (flags & SWP_FRAMECHANGED)) {
        RecalcClient(hWnd);
        if (!(w = Find(hWnd))) return TRUE;
    }
    if ((flags & SWP_SHOWWINDOW) && !(w->Style & WS_VISIBLE)) {
        w->Style |= WS_VISIBLE;
        // Without this, a later WM_SETREDRAW could bring back a window that had been hidden again
        // in the meantime.
        w->RedrawOff = false;
    }
    if ((flags & SWP_HIDEWINDOW) && (w->Style & WS_VISIBLE)) w->Style &= ~WS_VISIBLE;
    const bool isShown = IsWindowVisible(hWnd);
    const bool clientSized = w->Client.Width() != oldClient.Width() || w->Client.Height() != oldClient.Height();

    if (!(flags & SWP_NOREDRAW)) {
        if (wasShown && (!isShown || newRect != oldRect)) {
            TRectSet exposed(oldRect);
            // The parent repaints just the part no longer covered. Moving a 100 by 100 window from
            // x 0 to x 20 uncovers a strip 20 wide at its old left side. A hidden window uncovers
            // its whole old rectangle.
            if (isShown) exposed.Subtract(newRect);
            for (const TRect& r : exposed.Rects()) ExposeInParent(w->Parent, r);
            if (!(w = Find(hWnd))) return TRUE;
        }
        if (isShown) {
            const bool redrawAll = !wasShown || (flags & (SWP_NOCOPYBITS | SWP_FRAMECHANGED)) ||
                                   ((w->ClassStyle & CS_HREDRAW) && newRect.Width() != oldRect.Width()) ||
                                   ((w->ClassStyle & CS_VREDRAW) && newRect.Height() != oldRect.Height());
            if (redrawAll) {
                InvalidateWhole(hWnd, true);
            } else if (sized) {
                // When the window grows, only the new part of the client area is invalidated: from
                // 100 by 100 to 120 by 100 that is the 20 pixels at the right. Shrinking adds
                // nothing, but the frame is painted again.
                TRectSet grown(Rect(0, 0, w->Client.Width(), w->Client.Height()));
                grown.Subtract(Rect(0, 0, oldClient.Width(), oldClient.Height()));
                if (!grown.IsEmpty()) InvalidateClient(hWnd, &grown, true);
                w->NcPaint = true;
            }
        }
    }
    if (!(w = Find(hWnd))) return TRUE;
    if (isShown && !(flags & SWP_NOACTIVATE) && IsTopLevel(*w)) {
        SetActiveWindowFrom(hWnd, WA_ACTIVE);
        if (!(w = Find(hWnd))) return TRUE;
    }
    if (wasShown && !isShown && IsTopLevel(*w)) {
        // Does nothing unless this window was the active one.
        ActivateNextAfter(hWnd);
        if (!(w = Find(hWnd))) return TRUE;
    }
    // Reports what really happened, read from the window again, not what was asked for.
    TWindowPos done{hWnd, wp.hwndInsertAfter, w->Rect.Left, w->Rect.Top, w->Rect.Width(), w->Rect.Height(), flags};
    // The move and size flags are rewritten from the actual change, because the default
    // WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE by them. A client area that changed inside an
    // unchanged window counts as well.
    if (w->Rect.TopLeft() == oldRect.TopLeft() && w->Client.TopLeft() == oldClient.TopLeft()) done.flags |= SWP_NOMOVE;
    else done.flags &= ~SWP_NOMOVE;
    if (!sized && !clientSized) done.flags |= SWP_NOSIZE;
    else done.flags &= ~SWP_NOSIZE;
    Send(hWnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return TRUE;
}

BOOL MoveWindow(HWND hWnd, Integer x, Integer y, Integer width, Integer height, BOOL repaint) {
    return SetWindowPos(hWnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND hWnd) { return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Answers whether the window was visible before, not whether the command worked.
BOOL ShowWindow(HWND hWnd, Integer cmdShow) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return FALSE;
    const BOOL wasVisible = (w->Style & WS_VISIBLE) ? TRUE : FALSE;
    const bool minimized = (w->Style & WS_MINIMIZE) != 0;
    const bool maximized = (w->Style & WS_MAXIMIZE) != 0;
    switch (cmdShow) {
    case SW_HIDE:
        if (!wasVisible) return FALSE;
        Send(hWnd, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return wasVisible;
    case SW_SHOWMAXIMIZED:
        if (!maximized) {
            // A minimized window already has its normal rectangle saved, and its current one is
            // the parked position, which must not overwrite it.
            if (!minimized) w->NormalRect = w->Rect;
            w->Style = (w->Style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            if (!ShowVia(hWnd, true)) return wasVisible;
            Place(hWnd, MaximizedRect(hWnd), true);
            return wasVisible;
        }
        ShowVia(hWnd, true);
        return wasVisible;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        if (!minimized) {
            if (!maximized) w->NormalRect = w->Rect;
            w->Style = (w->Style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            if (!ShowVia(hWnd, cmdShow == SW_SHOWMINIMIZED)) return wasVisible;
            // Parks the minimized window far off to the upper left, out of sight, although it
            // keeps WS_VISIBLE.
            Place(hWnd, Bounds(-32000, -32000, 160, 28), false);
            // SW_SHOWMINIMIZED keeps the window active, while the other minimize commands pass the
            // activation on.
            if (cmdShow != SW_SHOWMINIMIZED) ActivateNextAfter(hWnd);
            return wasVisible;
        }
        ShowVia(hWnd, false);
        return wasVisible;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
    case SW_SHOWNOACTIVATE: {
        const bool activate = cmdShow != SW_SHOWNOACTIVATE;
        if (minimized || maximized) {
            w->Style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            // Copied before ShowVia, whose messages may change or remove the record.
            const TRect normal = w->NormalRect;
            if (!ShowVia(hWnd, activate)) return wasVisible;
            Place(hWnd, normal, activate);
            return wasVisible;
        }
        ShowVia(hWnd, activate);
        return wasVisible;
    }
    case SW_SHOW:
        ShowVia(hWnd, true);
        return wasVisible;
    case SW_SHOWNA:
        ShowVia(hWnd, false);
        return wasVisible;
    default:
        return wasVisible;
    }
}

// A window counts as visible only if its parents up to the desktop are visible too, so a child
// with WS_VISIBLE in a hidden form answers FALSE.
BOOL IsWindowVisible(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    for (; w && !w->IsDesktop; w = Find(w->Parent))
        if (!(w->Style & WS_VISIBLE)) return FALSE;
    return TRUE;
}

BOOL IsIconic(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    return w && (w->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    return w && (w->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND hWnd, TWindowPlacement& placement) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    const bool minmax = (w->Style & (WS_MINIMIZE | WS_MAXIMIZE)) != 0;
    placement.flags = 0;
    // Minimized and maximized are reported even for a hidden window; SW_HIDE is left for a hidden
    // one in its normal state.
    placement.showCmd = (w->Style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                        : (w->Style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                        : (w->Style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                                   : SW_HIDE;
    placement.ptMinPosition = {-1, -1};
    placement.ptMaxPosition = {-1, -1};
    placement.rcNormalPosition = minmax ? w->NormalRect : w->Rect;
    return TRUE;
}

BOOL SetWindowPlacement(HWND hWnd, const TWindowPlacement& placement) {
    TWindowRec* w = Find(hWnd);
    if (!w) return FALSE;
    w->NormalRect = placement.rcNormalPosition;
    // A minimized or maximized window is not moved now. The saved rectangle takes effect when
    // ShowWindow restores it.
    if (!(w->Style & (WS_MINIMIZE | WS_MAXIMIZE))) {
        const TRect r = placement.rcNormalPosition;
        SetWindowPos(hWnd, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hWnd, Integer(placement.showCmd));
    return TRUE;
}

// Answers whether the window was disabled before, so 0 can simply mean it was enabled.
BOOL EnableWindow(HWND hWnd, BOOL enable) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop) return FALSE;
    const BOOL wasDisabled = (w->Style & WS_DISABLED) ? TRUE : FALSE;
    // True when the window is already in the wanted state, and then no messages are sent.
    if ((enable != 0) == !wasDisabled) return wasDisabled;
    if (!enable) {
        // Lets the window end scrolling and give up the capture while it is still enabled.
        Send(hWnd, WM_CANCELMODE);
        if (!(w = Find(hWnd))) return wasDisabled;
        w->Style |= WS_DISABLED;
        // A disabled window, or a child of one, must not keep the keyboard.
        if (HWND f = GetFocus(); f && IsInSubtree(hWnd, f)) SetFocus(nullptr);
        if (!(w = Find(hWnd))) return wasDisabled;
    } else {
        w->Style &= ~WS_DISABLED;
    }
    Send(hWnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hWnd) {
    TWindowRec* w = Find(hWnd);
    return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

// The window takes over the region and frees it when another one replaces it, so the caller must
// not free it after success. A null region gives the window its plain rectangle back.
Integer SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL redraw) {
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop || (hRgn && !IsLiveRegion(hRgn))) return 0;
    if (w->Region && w->Region != hRgn) FreeRegion(w->Region);
    w->Region = hRgn;
    if (redraw && IsWindowVisible(hWnd)) {
        // The parent is invalidated as well, because a smaller shape uncovers parts of it.
        ExposeInParent(w->Parent, w->Rect);
        InvalidateWhole(hWnd, true);
    }
    return 1;
}

Integer GetWindowRgn(HWND hWnd, HRGN hRgn) {
    TWindowRec* w = Find(hWnd);
    if (!w || !w->Region) return ERROR;
    TRectSet rects;
    // Copies the shape into the caller's region; the window keeps its own handle.
    if (!RegionToRects(w->Region, rects) || !SetRegionRects(hRgn, rects)) return ERROR;
    return RegionKind(rects);
}

HWND WindowFromPoint(TPoint point) { return FindAt(point).first; }

// Looks at direct children only, takes the point in the parent's client coordinates and sends no
// messages. Outside the client area it answers null, and where no child matches, the parent
// itself.
HWND ChildWindowFromPointEx(HWND hWndParent, TPoint point, UINT flags) {
    TWindowRec* p = Find(hWndParent);
    if (!p) return nullptr;
    if (!Rect(0, 0, p->Client.Width(), p->Client.Height()).Contains(point)) return nullptr;
    for (HWND c : p->Children) {
        TWindowRec* cw = Find(c);
        if (!cw) continue;
        if ((flags & CWP_SKIPINVISIBLE) && !(cw->Style & WS_VISIBLE)) continue;
        if ((flags & CWP_SKIPDISABLED) && (cw->Style & WS_DISABLED)) continue;
        if ((flags & CWP_SKIPTRANSPARENT) && (cw->ExStyle & WS_EX_TRANSPARENT)) continue;
        if (PointInWindow(*cw, point)) return c;
    }
    return hWndParent;
}

} // namespace velmora
