/*
 * Queues key and mouse events and turns them into window messages when they are taken. Queueing a
 * key or mouse event updates the asynchronous key state at once and appends an event with a rising
 * Seq. PeekInput walks the queue: Resolve picks target and message from the focus, capture and
 * windows of that moment, the filter and the hooks follow, and on removal ApplySyncState and
 * CommitMouse carry out the side effects. Hooks and window procedures can run in between, so
 * events are erased by Seq and windows are checked again.
 */
#include "platform/windows/input.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/hooks.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/window_internal.h"

#include <cstdlib>
#include <deque>

namespace velmora {

using namespace wnd_detail;

namespace {

struct TInputEvent {
    // Identifies the event for EraseEvent, since positions in the deque can shift while hooks or
    // window procedures run.
    UInt64 Seq = 0;
    bool IsKey = false;
    UINT Kind = 0;       // WM_KEYDOWN/UP or WM_SYSKEYDOWN/UP; the mouse message
    Word Vk = 0;
    Char Packet = 0;
    LPARAM KeyData = 0;
    TPoint Pt;           // screen
    SmallInt Wheel = 0;
    WPARAM MouseKeys = 0; // MK_ flags as the event left them
    DWORD Time = 0;
};

struct TLastClick {
    HWND Wnd = nullptr;
    UINT Down = 0; // the button-down message of the client or non-client kind
    DWORD Time = 0;
    TPoint Pt;
    bool WasDouble = false;
};

struct TInputState {
    std::deque<TInputEvent> Events;
    UInt64 NextSeq = 1;
    TLastClick LastClick;
};

TInputState& State() {
    static TInputState s;
    return s;
}

// What an event becomes when it is taken now.
struct TResolved {
    TMsg Msg;
    LRESULT Hit = HTCLIENT;
    bool Captured = false;
    bool Double = false;
    bool ButtonDown = false;
};

bool IsButtonDown(UINT m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }
bool IsWheel(UINT m) { return m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL; }
bool IsAltKey(Word vk) { return vk == VK_MENU || vk == VK_LMENU || vk == VK_RMENU; }

WPARAM CurrentMouseKeys() {
    WPARAM k = 0;
    if (AsyncDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (AsyncDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (AsyncDown(VK_MBUTTON)) k |= MK_MBUTTON;
    if (AsyncDown(VK_SHIFT)) k |= MK_SHIFT;
    if (AsyncDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

Word ButtonVk(UINT m) {
    switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
    }
}

bool ResolveKey(const TInputEvent& ev, TResolved& r) {
    HWND target = GetFocus();
    UINT kind = ev.Kind;
    LPARAM data = ev.KeyData;
    if (!IsWindow(target)) {
        // No focus: keys go to the active window as system keys.
        target = GetActiveWindow();
        if (!IsWindow(target)) return false;
        if (kind == WM_KEYDOWN) kind = WM_SYSKEYDOWN;
        if (kind == WM_KEYUP) kind = WM_SYSKEYUP;
        data &= ~KF_ALTDOWN;
    }
    r.Msg.hwnd = target;
    r.Msg.message = kind;
    r.Msg.wParam = ev.Vk == VK_PACKET ? MAKEWPARAM(VK_PACKET, Word(ev.Packet)) : WPARAM(ev.Vk);
    r.Msg.lParam = data;
    r.Msg.time = ev.Time;
    GetCursorPos(r.Msg.pt);
    return true;
}

bool IsDoubleClick(const TLastClick& last, HWND h, UINT down, const TInputEvent& ev) {
    // A double click ends the series: clicks 1 and 2 make a double, click 3 finds WasDouble set
    // and counts as a new first click, and click 4 may double again.
    if (last.WasDouble || last.Wnd != h || last.Down != down) return false;
    // The unsigned difference survives the wrap of the tick counter: from 0xFFFFFFF0 to 0x10 it is
    // 0x20, that is 32 ms.
    if (DWORD(ev.Time - last.Time) > GetDoubleClickTime()) return false;
    // The metrics give the whole width and height of the area, so half applies each way: a width
    // of 4 allows 2 pixels to either side.
    return std::abs(ev.Pt.X - last.Pt.X) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
           std::abs(ev.Pt.Y - last.Pt.Y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

bool ResolveMouse(const TInputEvent& ev, TResolved& r) {
    r.Msg.time = ev.Time;
    r.Msg.pt = ev.Pt;
    // Wheel messages follow the focus, not the cursor, and keep screen coordinates; the delta goes
    // into the high word of wParam.
    if (IsWheel(ev.Kind)) {
        HWND target = GetFocus();
        if (!IsWindow(target)) target = GetActiveWindow();
        if (!IsWindow(target)) return false;
        r.Msg.hwnd = target;
        r.Msg.message = ev.Kind;
        r.Msg.wParam = MAKEWPARAM(Word(ev.MouseKeys), Word(ev.Wheel));
        r.Msg.lParam = PointToLParam(ev.Pt);
        return true;
    }
    // A window holding the capture gets client messages wherever the cursor is, with no hit test
    // and no check that it is enabled.
    HWND target = GetCapture();
    LRESULT hit = HTCLIENT;
    if (IsWindow(target)) {
        r.Captured = true;
    } else {
        target = MouseTarget(ev.Pt, hit);
        if (!target || target == GetDesktopWindow()) return false;
        // Input to a disabled window (one under a modal form) is dropped.
        if (!IsEffectivelyEnabled(target)) return false;
    }
    r.Hit = hit;
    r.ButtonDown = IsButtonDown(ev.Kind);
    r.Msg.hwnd = target;
    if (hit == HTCLIENT) {
        TPoint p = ev.Pt;
        ScreenToClient(target, p);
        r.Msg.message = ev.Kind;
        r.Msg.wParam = ev.MouseKeys;
        r.Msg.lParam = PointToLParam(p);
    } else {
        // Non-client messages lie a fixed distance below the client ones: 0x200 - 0xA0 is 0x160,
        // so WM_LBUTTONDOWN 0x201 becomes WM_NCLBUTTONDOWN 0xA1.
        r.Msg.message = ev.Kind - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        r.Msg.wParam = WPARAM(hit);
        r.Msg.lParam = PointToLParam(ev.Pt);
    }
    if (r.ButtonDown) {
        TWindowRec* w = Find(target);
        // Non-client double clicks need no class style; in the client area the class must ask for
        // them with CS_DBLCLKS.
        const bool wantsDouble = hit != HTCLIENT || (w && (w->ClassStyle & CS_DBLCLKS));
        if (wantsDouble && IsDoubleClick(State().LastClick, target, r.Msg.message, ev)) {
            r.Double = true;
            r.Msg.message += 2; // ...BUTTONDOWN -> ...BUTTONDBLCLK
        }
    }
    return true;
}

bool Resolve(const TInputEvent& ev, TResolved& r) { return ev.IsKey ? ResolveKey(ev, r) : ResolveMouse(ev, r); }

// Brings the key state behind GetKeyState up to this event. PeekInput calls it for dropped and
// swallowed events too, or a key released in one of them would still read as down.
void ApplySyncState(const TInputEvent& ev) {
    if (ev.IsKey) {
        ApplySyncKey(ev.Vk, ev.Kind == WM_KEYDOWN || ev.Kind == WM_SYSKEYDOWN);
        return;
    }
    const Word vk = ButtonVk(ev.Kind);
    if (vk) ApplySyncKey(vk, IsButtonDown(ev.Kind));
}

void EraseEvent(UInt64 seq) {
    auto& q = State().Events;
    for (auto it = q.begin(); it != q.end(); ++it)
        if (it->Seq == seq) {
            q.erase(it);
            return;
        }
}

// The system's side of taking a mouse message: activation on a click, the
// cursor shape, leave tracking and double-click bookkeeping. False when the
// message is eaten or its window went meanwhile.
bool CommitMouse(const TInputEvent& ev, TResolved& r) {
    const HWND target = r.Msg.hwnd;
    if (!IsWheel(ev.Kind)) {
        LRESULT underHit = HTNOWHERE;
        // Under capture the target need not be the window below the cursor, so that one is looked
        // up separately for hover tracking.
        HWND under = r.Captured ? MouseTarget(ev.Pt, underHit) : target;
        if (!r.Captured) underHit = r.Hit;
        MouseOver(under, underHit != HTCLIENT);
    }
    if (r.ButtonDown) {
        TLastClick& last = State().LastClick;
        if (r.Double) {
            last.WasDouble = true;
        } else {
            // This branch stores the plain down message, since IsDoubleClick compares before a
            // second click is raised to its double-click form.
            last = TLastClick{target, r.Msg.message, ev.Time, ev.Pt, false};
        }
        if (!r.Captured) {
            const HWND top = TopLevelOf(target);
            TWindowRec* tw = Find(top);
            if (top && top != GetActiveWindow() && tw && !(tw->ExStyle & WS_EX_NOACTIVATE)) {
                // The clicked window is asked before anything is activated. Both EAT answers drop
                // the click, but with MA_ACTIVATEANDEAT the activation has been done by then.
                const LRESULT ma =
                    Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(Word(r.Hit), Word(ev.Kind)));
                if ((ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT) && IsWindow(top)) SetActiveWindowFrom(top, WA_CLICKACTIVE);
                if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
                if (!IsWindow(target)) return false;
            }
        }
    }
    if (!r.Captured && !IsWheel(ev.Kind)) {
        Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(Word(r.Hit), Word(ev.Kind)));
        if (!IsWindow(target)) return false;
    }
    return true;
}

} // namespace

namespace wnd_detail {

bool HasInput() { return !State().Events.empty(); }

bool PeekInput(HWND filter, UINT minMsg, UINT maxMsg, bool remove, TMsg& out) {
    // The index is moved by hand: it stays when the event at it is dropped, steps past events left
    // in the queue, and returns to 0 after calls that may have changed the queue.
    for (size_t i = 0; i < State().Events.size();) {
        const TInputEvent ev = State().Events[i];
        if (!ev.IsKey && ScrollTrackerActive() && !IsWheel(ev.Kind)) {
            // A scroll bar being dragged takes the mouse.
            if (!remove) {
                ++i;
                continue;
            }
            EraseEvent(ev.Seq);
            ApplySyncState(ev);
            ScrollTrackerMouse(ev.Kind, ev.Pt);
            i = 0;
            continue;
        }
        TResolved r;
        if (!Resolve(ev, r)) {
            // Nothing can take it: it is dropped, as the keys go up or down all the same.
            // The mouse has left whatever window tracked it.
            EraseEvent(ev.Seq);
            ApplySyncState(ev);
            if (!ev.IsKey) MouseOver(nullptr, false);
            continue;
        }
        if (!MatchesFilter(r.Msg.hwnd, r.Msg.message, filter, minMsg, maxMsg)) {
            ++i;
            continue;
        }
        // Taken out before the hooks run, so a hook that reads the queue itself does not meet this
        // event again. On a peek it stays unless a hook swallows it.
        if (remove) EraseEvent(ev.Seq);
        const Integer code = remove ? HC_ACTION : HC_NOREMOVE;
        const bool swallowed = ev.IsKey ? KeyboardHooksSwallow(code, r.Msg.wParam, r.Msg.lParam)
                                        : MouseHooksSwallow(code, r.Msg.message, ev.Pt, r.Msg.hwnd, r.Hit);
        if (swallowed) {
            if (!remove) EraseEvent(ev.Seq);
            ApplySyncState(ev);
            // What the hook posted comes before the input that follows, as
            // the keys it may read are still in the state of this event.
            if (HasPosted()) return false;
            i = 0;
            continue;
        }
        if (!remove) {
            out = r.Msg;
            return true;
        }
        ApplySyncState(ev);
        // A hook may have destroyed the target. Then, or when CommitMouse answers false, the event
        // is already gone and the search starts over.
        if (!IsWindow(r.Msg.hwnd) || (!ev.IsKey && !CommitMouse(ev, r))) {
            i = 0;
            continue;
        }
        out = r.Msg;
        return true;
    }
    return false;
}

void InputWindowDestroyed(HWND h) {
    MouseTrackingWindowDestroyed(h);
    if (State().LastClick.Wnd == h) State().LastClick = TLastClick{};
}

void ResetInput() { State() = TInputState{}; }

} // namespace wnd_detail

void QueueKeyInput(Word vk, bool down) {
    if (vk == 0 || vk > 0xFE) throw EArgumentException(SInvalidInputKey);
    // Must be read before ApplyAsyncKey overwrites it; a press of a key already down is an
    // auto-repeat.
    const bool wasDown = AsyncDown(vk);
    ApplyAsyncKey(vk, down);
    bool extended = false;
    const Byte scan = ScanCodeOf(vk, extended);
    const bool alt = IsAltKey(vk) ? down : AsyncDown(VK_MENU);
    // The state already includes this event. Alt then A gives WM_SYSKEYDOWN with the Alt flag,
    // Ctrl+Alt+A gives WM_KEYDOWN without it, and F10 alone is a system key without it.
    const bool sys = IsAltKey(vk) || vk == VK_F10 || (AsyncDown(VK_MENU) && !AsyncDown(VK_CONTROL));
    TInputEvent ev;
    ev.Seq = State().NextSeq++;
    ev.IsKey = true;
    ev.Vk = vk;
    ev.Kind = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    LPARAM data = 1 | (LPARAM(scan) << 16);
    if (extended) data |= KF_EXTENDED;
    if (sys && alt) data |= KF_ALTDOWN;
    // The flag says the key was down before: true of each release, and of a press when it repeats.
    if (down ? wasDown : true) data |= KF_REPEAT;
    if (!down) data |= KF_UP;
    // Going through a signed 32-bit LONG makes bit 31 the sign, which then fills the upper half of
    // a 64-bit LPARAM.
    ev.KeyData = LPARAM(LONG(Cardinal(data)));
    ev.Time = GetTickCount();
    State().Events.push_back(ev);
}

void QueueCharInput(Char ch) {
    for (bool down : {true, false}) {
        TInputEvent ev;
        ev.Seq = State().NextSeq++;
        ev.IsKey = true;
        ev.Vk = VK_PACKET;
        ev.Packet = ch;
        ev.Kind = down ? WM_KEYDOWN : WM_KEYUP;
        ev.KeyData = LPARAM(LONG(Cardinal(1 | (down ? 0 : (KF_REPEAT | KF_UP)))));
        ev.Time = GetTickCount();
        State().Events.push_back(ev);
    }
}

void QueueMouseInput(UINT msg, TPoint screen, SmallInt wheelDelta) {
    switch (msg) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL: break;
    default: throw EArgumentException(SInvalidInputMouse);
    }
    SetCursorPosition(screen);
    // Applied before CurrentMouseKeys is read, so WM_LBUTTONDOWN carries MK_LBUTTON and
    // WM_LBUTTONUP does not.
    if (const Word vk = ButtonVk(msg)) ApplyAsyncKey(vk, IsButtonDown(msg));
    TInputEvent ev;
    ev.Seq = State().NextSeq++;
    ev.Kind = msg;
    ev.Pt = screen;
    ev.Wheel = IsWheel(msg) ? wheelDelta : 0;
    ev.MouseKeys = CurrentMouseKeys();
    ev.Time = GetTickCount();
    State().Events.push_back(ev);
}

} // namespace velmora
