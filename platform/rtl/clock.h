// The one platform clock. GetTickCount, Now, Date, Time and the timers read it.
// Tests switch it to virtual time and advance it; due timers fire in order.
#pragma once

#include "platform/rtl/types.h"

#include <functional>

namespace velmora {

class Clock {
public:
    // Milliseconds since an arbitrary start; monotonic.
    static UInt64 Milliseconds();
    // The wall-clock date and time (days since 1899-12-30, local time).
    static TDateTime NowValue();

    // Virtual time: the clock stands still at `start` until advanced.
    static void UseVirtual(TDateTime start, UInt64 startMs = 0);
    static void UseReal();
    static bool IsVirtual();
    // Moves virtual time forward by ms, firing due timers (through the
    // listener) at each due moment in order, the clock reading that moment.
    static void Advance(UInt64 ms);

    // The timer service installs this: given the time now, answer the next
    // due time (or UINT64_MAX when none), and fire everything due at `now`.
    struct Listener {
        std::function<UInt64()> NextDue;
        std::function<void(UInt64 now)> FireDue;
    };
    static void SetListener(Listener l);
};

Cardinal GetTickCount();
UInt64 GetTickCount64();

} // namespace velmora
