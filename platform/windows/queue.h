// The thread's message queue: posting, peeking and getting, translating and
// dispatching, the quit message, and the wait for input.
//
// A message is taken in this order of kinds: posted messages (in order), then
// input (keys and mouse, hooks first), then the quit request, then WM_PAINT
// for a window with something to paint (never removed: it comes back until
// the window is validated), then WM_TIMER for a due timer. Under the virtual
// clock of the tests, timers fire as the clock advances (see timers.h).
#pragma once

#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

// Appends to the queue; false for an invalid window. A null window posts a
// thread message; HWND_BROADCAST posts to every top-level window.
BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT Msg, WPARAM wParam, LPARAM lParam);
DWORD GetCurrentThreadId();
// Asks the loop to end: WM_QUIT (wParam = exitCode) comes once nothing is posted.
void PostQuitMessage(Integer exitCode);

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002;

// hWnd null: any message of the thread; HWND(-1): thread messages only;
// otherwise that window's. minMsg = maxMsg = 0: every message, otherwise the
// inclusive range (WM_QUIT passes any range).
BOOL PeekMessage(TMsg& msg, HWND hWnd, UINT minMsg, UINT maxMsg, UINT removeMsg);
// Answers false for WM_QUIT, -1 when the queue is empty and nothing can
// arrive (no presenter to wait on and no timer of the real clock pending),
// otherwise true.
BOOL GetMessage(TMsg& msg, HWND hWnd, UINT minMsg, UINT maxMsg);
// Waits until input may have arrived; false at once when nothing can arrive.
BOOL WaitMessage();
// Calls the window procedure of msg.hwnd (a WM_TIMER with a timer procedure
// calls that instead). Answers the procedure's result.
LRESULT DispatchMessage(const TMsg& msg);
// WM_KEYDOWN / WM_SYSKEYDOWN of a key that types a character posts WM_CHAR /
// WM_SYSCHAR (from the keyboard state of the message). True when it did.
BOOL TranslateMessage(const TMsg& msg);

DWORD GetMessageTime();
DWORD GetMessagePos(); // screen position of the last message taken: x low word, y high word
// True when input (keys or mouse) waits in the queue.
BOOL GetInputState();

// The presenter that can wait for real input installs this: wait at most
// timeoutMs (UINT64_MAX: no limit), queue what arrived, answer whether
// anything may have. Without it a headless run never blocks.
using TMessageWaiter = std::function<bool(UInt64 timeoutMs)>;
void SetMessageWaiter(TMessageWaiter waiter);
// Whether one is installed: a user at real windows can answer what the
// program shows.
bool HasMessageWaiter();

} // namespace velmora
