/*
 * Keeps the timers in one ordered map keyed by window and id, and turns those that are due into
 * WM_TIMER messages. They leave by two paths: the clock's listener calls FireDue, which delivers
 * at once, while PeekTimer hands one message at a time to the caller that is polling. Both take
 * due timers from DueKeys and re-arm them from the current moment. A message for a timer with a
 * procedure carries a token, and DispatchTimer looks the procedure up again in the map.
 */
#include "platform/windows/timers.h"

#include "platform/rtl/clock.h"
#include "platform/windows/queue.h"
#include "platform/windows/window_internal.h"

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace velmora {

using namespace wnd_detail;

namespace {

struct TTimerRec {
    HWND Wnd = nullptr;
    UINT_PTR Id = 0;
    UINT Interval = 0;
    TIMERPROC Proc;
    UInt64 Due = 0;
    UInt64 Seq = 0; // order of setting, for timers due at the same moment
};

using TKey = std::pair<HWND, UINT_PTR>;

struct TTimerState {
    std::map<TKey, TTimerRec> Timers;
    UInt64 NextSeq = 1;
    // Pre-incremented by SetTimer, so the first generated thread timer id is 0x7FF1.
    UINT_PTR NextThreadId = 0x7FF0;
};

TTimerState& State() {
    static TTimerState s;
    return s;
}

// The timer procedure travels in a WM_TIMER's lParam as this token.
constexpr LPARAM kProcToken = 1;

TMsg TimerMessage(const TTimerRec& t, UInt64 now) {
    TMsg m;
    m.hwnd = t.Wnd;
    m.message = WM_TIMER;
    m.wParam = t.Id;
    m.lParam = t.Proc ? kProcToken : 0;
    // Keeps the low 32 bits, so the message time wraps after about 49.7 days of clock time.
    m.time = DWORD(now);
    return m;
}

// Answers keys and not pointers, because a handler may erase records while the caller is still
// going through the list.
std::vector<TKey> DueKeys(UInt64 now) {
    std::vector<const TTimerRec*> due;
    for (auto& [key, t] : State().Timers)
        if (t.Due <= now) due.push_back(&t);
    std::sort(due.begin(), due.end(), [](const TTimerRec* a, const TTimerRec* b) {
        return a->Due != b->Due ? a->Due < b->Due : a->Seq < b->Seq;
    });
    std::vector<TKey> keys;
    for (const TTimerRec* t : due) keys.emplace_back(t->Wnd, t->Id);
    return keys;
}

UInt64 NextDueTime() {
    // With no timers the maximum value stays, which means that nothing is due.
    UInt64 next = std::numeric_limits<UInt64>::max();
    for (auto& [key, t] : State().Timers) next = std::min(next, t.Due);
    return next;
}

// Fires every timer due at `now` (the virtual clock's moment).
void FireDue(UInt64 now) {
    for (const TKey& key : DueKeys(now)) {
        auto it = State().Timers.find(key);
        if (it == State().Timers.end() || it->second.Due > now) continue; // killed or set again meanwhile
        TTimerRec& t = it->second;
        // Re-arm before delivery, so that a handler's own SetTimer or KillTimer has the last word.
        // An interval of 100 fired at 250 is next due at 350.
        t.Due = now + t.Interval;
        TMsg m = TimerMessage(t, now);
        if (!t.Wnd && !t.Proc)
            PostThreadMessage(GetCurrentThreadId(), WM_TIMER, m.wParam, 0);
        else
            DeliverNow(m);
    }
}

struct TListenerInstaller {
    TListenerInstaller() {
        Clock::SetListener({[] { return NextDueTime(); }, [](UInt64 now) { FireDue(now); }});
    }
};
const TListenerInstaller gInstaller;

} // namespace

namespace wnd_detail {

UInt64 NextTimerDue() { return NextDueTime(); }

bool PeekTimer(HWND filter, UINT minMsg, UINT maxMsg, bool remove, TMsg& out) {
    const UInt64 now = Clock::Milliseconds();
    for (const TKey& key : DueKeys(now)) {
        TTimerRec& t = State().Timers[key];
        if (!MatchesFilter(t.Wnd, WM_TIMER, filter, minMsg, maxMsg)) continue;
        out = TimerMessage(t, now);
        // A peek without removal leaves the timer due, so the next call finds it again.
        if (remove) t.Due = now + t.Interval;
        return true;
    }
    return false;
}

bool DispatchTimer(const TMsg& msg) {
    // False leaves the message to the caller's normal dispatch.
    if (msg.message != WM_TIMER || msg.lParam != kProcToken) return false;
    auto it = State().Timers.find({msg.hwnd, msg.wParam});
    if (it == State().Timers.end() || !it->second.Proc) return true; // killed meanwhile: nothing to call
    TIMERPROC proc = it->second.Proc; // the procedure may kill its own timer
    proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
    return true;
}

void TimersWindowDestroyed(HWND h) {
    auto& timers = State().Timers;
    for (auto it = timers.begin(); it != timers.end();)
        it = it->first.first == h ? timers.erase(it) : std::next(it);
}

void ResetTimers() {
    TTimerState& s = State();
    s.Timers.clear();
    s.NextThreadId = 0x7FF0;
}

} // namespace wnd_detail

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc) {
    TTimerState& s = State();
    if (hWnd && !IsWindow(hWnd)) return 0;
    UINT_PTR id = idEvent;
    // An id that names no existing thread timer is ignored and a free one is generated.
    if (!hWnd && !s.Timers.count({nullptr, idEvent})) {
        do {
            id = ++s.NextThreadId;
        } while (s.Timers.count({nullptr, id}));
    }
    TTimerRec& t = s.Timers[{hWnd, id}];
    t.Wnd = hWnd;
    t.Id = id;
    t.Interval = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    t.Proc = std::move(proc);
    t.Due = Clock::Milliseconds() + t.Interval;
    t.Seq = s.NextSeq++;
    // The answer is 1 for a window timer with id 0, but its key keeps the 0.
    return hWnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent) { return State().Timers.erase({hWnd, idEvent}) ? TRUE : FALSE; }

} // namespace velmora
