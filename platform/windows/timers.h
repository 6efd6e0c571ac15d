// Timers on the platform clock (platform/rtl/clock.h).
//
// A timer is due `elapse` ms after it was set and then every `elapse` ms;
// it fires as WM_TIMER to its window or as a call of its timer procedure.
// Under the virtual clock of the tests, Clock::Advance fires each due timer
// at its due moment, in due order (ties in the order the timers were set),
// the clock reading that moment. Under the real clock WM_TIMER comes from the
// queue when nothing else is waiting, once per due timer however late.
#pragma once

#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

using TIMERPROC = std::function<void(HWND hWnd, UINT msg, UINT_PTR idEvent, DWORD time)>;

inline constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
inline constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;

// With a window: the timer (hWnd, idEvent), replacing one of the same id;
// answers idEvent (1 when idEvent is 0), or 0 for an invalid window. Without
// a window: a new thread timer (or the one whose id is idEvent); answers its
// id. Intervals are clamped to USER_TIMER_MINIMUM..USER_TIMER_MAXIMUM.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapse, TIMERPROC proc = nullptr);
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);

} // namespace velmora
