/*
 * Keeps one message queue and answers the Win32-style message calls from it. PeekMessage looks in
 * a fixed order: posted messages, input, quit, WM_PAINT, timers; it makes WM_QUIT and WM_PAINT on
 * the spot from pending state when nothing earlier matches. GetMessage repeats that look and waits
 * in between, through the presenter's waiter or by sleeping until the next timer. DispatchMessage
 * then hands the message to the window procedure.
 */
#include "platform/windows/queue.h"

#include "platform/rtl/clock.h"
#include "platform/windows/mouse.h"
#include "platform/windows/window_internal.h"

#include <chrono>
#include <deque>
#include <limits>
#include <thread>

namespace velmora {

using namespace wnd_detail;

namespace {

struct TQueueState {
    std::deque<TMsg> Posted;
    bool QuitPosted = false;
    Integer QuitCode = 0;
    DWORD LastTime = 0;
    TPoint LastPos;
    TMessageWaiter Waiter;
    bool Polling = false; // the waiter is being asked for input without waiting
};

TQueueState& State() {
    static TQueueState s;
    return s;
}

const HWND kThreadOnly = reinterpret_cast<HWND>(-1);

TMsg Stamp(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    TMsg m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    // Time and position are those of posting, not of taking; Taken later hands them to
    // GetMessageTime and GetMessagePos.
    m.time = GetTickCount();
    GetCursorPos(m.pt);
    return m;
}

void Taken(const TMsg& m) {
    State().LastTime = m.time;
    State().LastPos = m.pt;
}

bool PeekPosted(HWND filter, UINT minMsg, UINT maxMsg, bool remove, TMsg& out) {
    auto& q = State().Posted;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (!MatchesFilter(it->hwnd, it->message, filter, minMsg, maxMsg)) continue;
        out = *it;
        if (remove) q.erase(it);
        return true;
    }
    return false;
}

// Waits for something that may bring a message; false when nothing can.
bool WaitForInput() {
    TQueueState& s = State();
    const UInt64 due = NextTimerDue();
    const bool realTimers = !Clock::IsVirtual() && due != std::numeric_limits<UInt64>::max();
    if (s.Waiter) {
        UInt64 timeout = std::numeric_limits<UInt64>::max();
        if (realTimers) {
            const UInt64 now = Clock::Milliseconds();
            // Due at 1500 and now 1200 gives 300 ms; a timer already due gives 0, so the waiter is
            // asked not to wait.
            timeout = due > now ? due - now : 0;
        }
        // With a real timer set the answer is true even if the waiter brought nothing, because the
        // timer itself will bring a message.
        return s.Waiter(timeout) || realTimers;
    }
    if (!realTimers) return false;
    const UInt64 now = Clock::Milliseconds();
    if (due > now) std::this_thread::sleep_for(std::chrono::milliseconds(due - now));
    return true;
}

} // namespace

namespace wnd_detail {

bool HasPosted() { return !State().Posted.empty(); }

bool MatchesFilter(HWND msgWnd, UINT msg, HWND filter, UINT minMsg, UINT maxMsg) {
    if (filter == kThreadOnly) {
        if (msgWnd) return false;
    } else if (filter && msgWnd != filter) {
        return false;
    }
    if (minMsg == 0 && maxMsg == 0) return true;
    return msg >= minMsg && msg <= maxMsg;
}

void DeliverNow(TMsg msg) {
    GetMessageHooks(msg, PM_REMOVE);
    Taken(msg);
    DispatchMessage(msg);
}

// Removes what was posted to h, so no later look hands out one of those messages for the destroyed
// window.
void QueueWindowDestroyed(HWND h) {
    auto& q = State().Posted;
    for (auto it = q.begin(); it != q.end();) it = it->hwnd == h ? q.erase(it) : std::next(it);
}

void ResetQueue() {
    TQueueState& s = State();
    s.Posted.clear();
    s.QuitPosted = false;
    s.QuitCode = 0;
    s.LastTime = 0;
    s.LastPos = TPoint{};
}

} // namespace wnd_detail

BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (hWnd == HWND_BROADCAST) {
        for (HWND h : TopLevelWindows()) State().Posted.push_back(Stamp(h, Msg, wParam, lParam));
        return TRUE;
    }
    // A null window is allowed and gives a message with no window; an unknown handle is refused.
    if (hWnd && !Find(hWnd)) return FALSE;
    State().Posted.push_back(Stamp(hWnd, Msg, wParam, lParam));
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT Msg, WPARAM wParam, LPARAM lParam) {
    if (threadId != GetCurrentThreadId()) return FALSE;
    State().Posted.push_back(Stamp(nullptr, Msg, wParam, lParam));
    return TRUE;
}

DWORD GetCurrentThreadId() {
    // Masked to 31 bits, with the lowest bit set so the id is never 0: a hash of 0x10 gives 0x11.
    return DWORD(std::hash<std::thread::id>{}(std::this_thread::get_id()) & 0x7FFFFFFF) | 1;
}

// Only sets a flag: PeekMessage reports WM_QUIT once no posted message or input matches. A second
// call replaces the exit code.
void PostQuitMessage(Integer exitCode) {
    State().QuitPosted = true;
    State().QuitCode = exitCode;
}

BOOL PeekMessage(TMsg& msg, HWND hWnd, UINT minMsg, UINT maxMsg, UINT removeMsg) {
    const bool remove = (removeMsg & PM_REMOVE) != 0;
    TQueueState& s = State();
    TMsg m;
    // Input that nothing takes may still post (the mouse leaving its window):
    // what it posted is seen at once.
    auto peekQueued = [&] {
        return PeekPosted(hWnd, minMsg, maxMsg, remove, m) || PeekInput(hWnd, minMsg, maxMsg, remove, m) ||
               PeekPosted(hWnd, minMsg, maxMsg, remove, m);
    };
    bool got = peekQueued();
    // A presenter's events (keys typed on a real display) reach the queue
    // only when it is asked: a loop that polls with PeekMessage, such as a
    // long operation watching for Escape, must see them without blocking.
    if (!got && s.Waiter && !s.Polling) {
        s.Polling = true;
        // Clears the flag on leaving the block, also when the waiter throws. While it is set, a
        // PeekMessage made by the waiter does not ask the waiter again.
        struct TPollEnd {
            bool& Flag;
            ~TPollEnd() { Flag = false; }
        } pollEnd{s.Polling};
        s.Waiter(0);
        got = peekQueued();
    }
    // The message range is not applied to WM_QUIT, but a filter for one window holds it back.
    if (!got && s.QuitPosted && (!hWnd || hWnd == kThreadOnly)) {
        m = Stamp(nullptr, WM_QUIT, WPARAM(s.QuitCode), 0);
        if (remove) s.QuitPosted = false;
        got = true;
    }
    if (!got && hWnd != kThreadOnly && MatchesFilter(nullptr, WM_PAINT, nullptr, minMsg, maxMsg)) {
        if (HWND p = FindWindowToPaint(hWnd)) {
            // Made anew on each look, even with PM_REMOVE, until the window validates or
            // GuardPaintDispatch clears its pending state.
            m = Stamp(p, WM_PAINT, 0, 0);
            got = true;
        }
    }
    if (!got) got = PeekTimer(hWnd, minMsg, maxMsg, remove, m);
    if (!got) return FALSE;
    GetMessageHooks(m, remove ? PM_REMOVE : PM_NOREMOVE);
    if (remove) Taken(m);
    msg = m;
    return TRUE;
}

// Answers 0 for WM_QUIT and -1 when nothing can bring a message, so a loop should test for more
// than 0.
BOOL GetMessage(TMsg& msg, HWND hWnd, UINT minMsg, UINT maxMsg) {
    for (;;) {
        if (PeekMessage(msg, hWnd, minMsg, maxMsg, PM_REMOVE)) return msg.message != WM_QUIT;
        if (!WaitForInput()) return -1;
    }
}

BOOL WaitMessage() {
    TMsg m;
    if (PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    return WaitForInput() ? TRUE : FALSE;
}

LRESULT DispatchMessage(const TMsg& msg) {
    if (DispatchTimer(msg)) return 0;
    TWindowRec* w = Find(msg.hwnd);
    if (!w) return 0;
    // Read before the call, because the procedure may destroy the window and its record;
    // afterwards only the handle is used.
    const Cardinal serial = w->PaintSerial;
    const LRESULT r = CallWindowProc(w->WndProc, msg.hwnd, msg.message, msg.wParam, msg.lParam);
    if (msg.message == WM_PAINT) GuardPaintDispatch(msg.hwnd, serial);
    return r;
}

DWORD GetMessageTime() { return State().LastTime; }

DWORD GetMessagePos() {
    const TPoint p = State().LastPos;
    // x goes in the low word and y in the high word, as signed 16-bit values: (-5, 20) gives
    // 0x0014FFFB.
    return DWORD(MAKELONG(Word(SmallInt(p.X)), Word(SmallInt(p.Y))));
}

BOOL GetInputState() { return HasInput() ? TRUE : FALSE; }

// An empty waiter turns the presenter off; WaitForInput then sleeps for real timers or reports
// that nothing can come.
void SetMessageWaiter(TMessageWaiter waiter) { State().Waiter = std::move(waiter); }

bool HasMessageWaiter() { return bool(State().Waiter); }

} // namespace velmora
