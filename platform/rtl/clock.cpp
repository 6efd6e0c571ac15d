/*
 * Serves one process-wide time source that runs either on the system clocks or on a hand-driven
 * virtual time. Tick counts and the date both branch on the same shared state, so they switch
 * together. UseVirtual must come before Advance, which otherwise does nothing.
 */
#include "platform/rtl/clock.h"

#include <chrono>
#include <ctime>
#include <limits>

namespace velmora {

namespace {

struct ClockState {
    bool isVirtual = false;
    UInt64 virtualMs = 0;
    TDateTime virtualStart = 0;
    UInt64 virtualStartMs = 0;
    Clock::Listener listener;
};

ClockState& State() {
    static ClockState s;
    return s;
}

constexpr double kMsPerDay = 86400000.0;

} // namespace

UInt64 Clock::Milliseconds() {
    ClockState& s = State();
    if (s.isVirtual) return s.virtualMs;
    using namespace std::chrono;
    return UInt64(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime Clock::NowValue() {
    ClockState& s = State();
    // Elapsed virtual time becomes a fraction of a day: 43200000 ms past the start adds 0.5.
    if (s.isVirtual) return s.virtualStart + double(s.virtualMs - s.virtualStartMs) / kMsPerDay;
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Days from 1899-12-30 to the local civil date, then the time of day.
    int y = local.tm_year + 1900, m = local.tm_mon + 1, d = local.tm_mday;
    // Days from civil (proleptic Gregorian), epoch 1970-01-01.
    y -= m <= 2;
    // Years here begin in March, so a leap day falls last. 1970-01-01 counts as year 1969: era 4,
    // yoe 369, doy 306, doe 135080, giving days1970 = 0 and day 25569.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    long days1970 = long(era) * 146097 + long(doe) - 719468;
    double day = double(days1970 + 25569);
    double frac = (local.tm_hour * 3600000.0 + local.tm_min * 60000.0 + local.tm_sec * 1000.0 + double(ms)) / kMsPerDay;
    return day + frac;
}

void Clock::UseVirtual(TDateTime start, UInt64 startMs) {
    ClockState& s = State();
    s.isVirtual = true;
    s.virtualStart = start;
    s.virtualMs = startMs;
    s.virtualStartMs = startMs;
}

void Clock::UseReal() { State().isVirtual = false; }

bool Clock::IsVirtual() { return State().isVirtual; }

void Clock::Advance(UInt64 ms) {
    ClockState& s = State();
    if (!s.isVirtual) return;
    const UInt64 target = s.virtualMs + ms;
    for (;;) {
        // From 100, Advance(50) with a timer due at 120 fires it at 120, then stops at 150.
        // FireDue must move NextDue past the target, or the loop goes on.
        UInt64 due = s.listener.NextDue ? s.listener.NextDue() : std::numeric_limits<UInt64>::max();
        if (due > target) break;
        // An overdue timer fires at the current time; the clock never steps back here.
        if (due > s.virtualMs) s.virtualMs = due;
        if (s.listener.FireDue) s.listener.FireDue(s.virtualMs);
    }
    s.virtualMs = target;
}

void Clock::SetListener(Listener l) { State().listener = std::move(l); }

Cardinal GetTickCount() { return Cardinal(Clock::Milliseconds()); }
UInt64 GetTickCount64() { return Clock::Milliseconds(); }

} // namespace velmora
