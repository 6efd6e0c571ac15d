/*
 * Keeps one shared record of the focused, active and capturing windows and sends the messages that
 * go with a change. SetFocus activates the target's top-level window first, through
 * SetActiveWindowFrom, and the default answer to WM_ACTIVATE calls SetFocus in turn, so the two
 * re-enter each other. Any message can destroy windows or move the focus again, which is why
 * handles are checked again after sends. FocusBeforeDestroy has to run while the windows of the
 * subtree still exist, since it sends them their last messages.
 */
#include "platform/windows/focus.h"

#include "platform/windows/geometry.h"
#include "platform/windows/queue.h"
#include "platform/windows/window_internal.h"

namespace velmora {

using namespace wnd_detail;

namespace {

// The handles are not cleared when a window dies, so readers pass them through Live, which turns a
// dead one into null.
struct TFocusState {
    HWND Focus = nullptr;
    HWND Active = nullptr;
    HWND Capture = nullptr;
};

TFocusState& State() {
    static TFocusState s;
    return s;
}

HWND Live(HWND h) { return IsWindow(h) ? h : nullptr; }

void SendActivateApp(bool active) {
    for (HWND h : TopLevelWindows())
        if (IsWindow(h)) Send(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, LPARAM(GetCurrentThreadId()));
}

// The window that takes the activation when `leaving` goes: its owner, else
// the topmost other visible and enabled top-level window.
HWND NextToActivate(HWND leaving) {
    TWindowRec* w = Find(leaving);
    // The leaving window's own subtree is ruled out too, as it goes away or is hidden together
    // with it.
    auto usable = [&](HWND h) {
        TWindowRec* x = Find(h);
        return x && !x->Destroying && h != leaving && !IsInSubtree(leaving, h) && (x->Style & WS_VISIBLE) &&
               !(x->Style & WS_DISABLED) && !(x->ExStyle & WS_EX_NOACTIVATE);
    };
    if (w && w->Owner && usable(w->Owner)) return w->Owner;
    for (HWND h : TopLevelWindows()) {
        TWindowRec* x = Find(h);
        // usable runs first and fails for a missing record, so x is not null when its owner is
        // read. Windows owned by the leaving one and tool windows are passed over here.
        if (usable(h) && x->Owner != leaving && !(x->ExStyle & WS_EX_TOOLWINDOW)) return h;
    }
    return nullptr;
}

} // namespace

namespace wnd_detail {

// Tells the old window first, then records the new one, raises it and tells it. Nothing is sent
// when the active window stays the same. A null h leaves no window active.
void SetActiveWindowFrom(HWND h, Word how) {
    TFocusState& s = State();
    HWND top = h ? TopLevelOf(h) : nullptr;
    HWND old = Live(s.Active);
    if (top == old) return;
    // The application changes state only when there was no active window before or there is none
    // afterwards.
    const bool appChange = !old || !top;
    if (old) {
        Send(old, WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(top));
        if (IsWindow(old))
            Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, Word(IsIconic(old))), reinterpret_cast<LPARAM>(top));
    }
    top = Live(top);
    // Must be set before the activation messages: the default WM_ACTIVATE calls SetFocus, which
    // would start another activation if it still found the old window here.
    s.Active = top;
    if (!top) {
        if (appChange) SendActivateApp(false);
        if (Live(s.Focus)) SetFocus(nullptr);
        return;
    }
    // SWP_NOACTIVATE keeps SetWindowPos from calling back into this function.
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (appChange) SendActivateApp(true);
    if (IsWindow(top)) Send(top, WM_NCACTIVATE, TRUE, reinterpret_cast<LPARAM>(old));
    if (IsWindow(top))
        Send(top, WM_ACTIVATE, MAKEWPARAM(how, Word(IsIconic(top))), reinterpret_cast<LPARAM>(Live(old)));
    // The focus belongs to the active window or one of its children.
    HWND f = Live(s.Focus);
    // If a handler has activated another window meanwhile, the focus is that window's business and
    // is left alone.
    if (f && s.Active == top && !IsInSubtree(top, f)) SetFocus(nullptr);
}

void ActivateNextAfter(HWND leaving) {
    if (Live(State().Active) != leaving) return;
    SetActiveWindowFrom(NextToActivate(leaving), WA_ACTIVE);
}

void FocusBeforeDestroy(HWND root) {
    TFocusState& s = State();
    if (HWND c = Live(s.Capture); c && IsInSubtree(root, c)) {
        // Cleared before the message, so a handler that asks GetCapture already gets null.
        s.Capture = nullptr;
        Send(c, WM_CAPTURECHANGED, 0, 0);
    }
    if (HWND a = Live(s.Active); a && IsInSubtree(root, a)) ActivateNextAfter(a);
    // Read only now, because passing on the activation may have moved the focus out of the
    // subtree.
    if (HWND f = Live(s.Focus); f && IsInSubtree(root, f)) {
        s.Focus = nullptr;
        Send(f, WM_KILLFOCUS, 0, 0);
    }
}

void ResetFocus() { State() = TFocusState{}; }

} // namespace wnd_detail

HWND SetFocus(HWND hWnd) {
    TFocusState& s = State();
    const HWND prev = Live(s.Focus);
    if (!hWnd) {
        if (prev) {
            Send(prev, WM_KILLFOCUS, 0, 0);
            // The handler may have set a new focus, which is then kept.
            if (s.Focus == prev) s.Focus = nullptr;
        }
        s.Focus = Live(s.Focus);
        return prev;
    }
    TWindowRec* w = Find(hWnd);
    if (!w || w->IsDesktop || w->Destroying || !IsEffectivelyEnabled(hWnd)) return nullptr;
    if (hWnd == prev) return prev;
    const HWND top = TopLevelOf(hWnd);
    if (top != Live(s.Active)) {
        SetActiveWindowFrom(top, WA_ACTIVE);
        if (!IsWindow(hWnd)) return prev;
        // The activation may already have put the focus on this window, and a second WM_SETFOCUS
        // would be wrong.
        if (Live(s.Focus) == hWnd) return prev;
    }
    const HWND old = Live(s.Focus);
    if (old) {
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
        if (Live(s.Focus) != old) return prev; // the handler moved the focus itself
    }
    // The WM_KILLFOCUS handler may have destroyed or disabled the new window, in which case no
    // window keeps the focus.
    if (!IsWindow(hWnd) || !IsEffectivelyEnabled(hWnd)) {
        s.Focus = nullptr;
        return prev;
    }
    s.Focus = hWnd;
    Send(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Live(old)), 0);
    return prev;
}

HWND GetFocus() { return Live(State().Focus); }

HWND SetActiveWindow(HWND hWnd) {
    const HWND prev = Live(State().Active);
    if (hWnd && !IsWindow(hWnd)) return nullptr;
    SetActiveWindowFrom(hWnd, WA_ACTIVE);
    return prev;
}

HWND GetActiveWindow() { return Live(State().Active); }
HWND GetForegroundWindow() { return GetActiveWindow(); }

BOOL SetForegroundWindow(HWND hWnd) {
    if (!IsWindow(hWnd)) return FALSE;
    SetActiveWindow(hWnd);
    return TRUE;
}

HWND SetCapture(HWND hWnd) {
    TFocusState& s = State();
    const HWND old = Live(s.Capture);
    if (!hWnd) {
        ReleaseCapture();
        return old;
    }
    if (!IsWindow(hWnd)) return old;
    s.Capture = hWnd;
    // The new capture is already recorded, so the handler sees it through GetCapture. Capturing
    // again for the same window sends nothing.
    if (old && old != hWnd) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture() {
    TFocusState& s = State();
    const HWND old = Live(s.Capture);
    s.Capture = nullptr;
    if (old) Send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return Live(State().Capture); }

} // namespace velmora
