// Thread hooks: procedures that see messages before the windows do.
//
// WH_KEYBOARD sees each key message taken from the input queue (code
// HC_ACTION, or HC_NOREMOVE for a PM_NOREMOVE peek; wParam the virtual key,
// lParam the key data) and swallows it by answering non-zero. WH_MOUSE does
// the same for mouse messages (wParam the message, lParam a
// TMouseHookStruct*). WH_GETMESSAGE sees every message GetMessage or
// PeekMessage answers (wParam PM_REMOVE or PM_NOREMOVE, lParam the TMsg*,
// which it may change). WH_CALLWNDPROC sees every SendMessage before the
// window (lParam a TCWPStruct*).
//
// The most recently installed hook runs first and passes the message on with
// CallNextHookEx. A hook may remove itself or any other hook while it runs:
// a removed hook is not called again, and the chain in progress goes on.
#pragma once

#include "platform/windows/messages.h"

#include <functional>

namespace velmora {

inline constexpr Integer WH_MSGFILTER = -1;
inline constexpr Integer WH_JOURNALRECORD = 0;
inline constexpr Integer WH_JOURNALPLAYBACK = 1;
inline constexpr Integer WH_KEYBOARD = 2;
inline constexpr Integer WH_GETMESSAGE = 3;
inline constexpr Integer WH_CALLWNDPROC = 4;
inline constexpr Integer WH_CBT = 5;
inline constexpr Integer WH_SYSMSGFILTER = 6;
inline constexpr Integer WH_MOUSE = 7;
inline constexpr Integer WH_DEBUG = 9;
inline constexpr Integer WH_SHELL = 10;
inline constexpr Integer WH_FOREGROUNDIDLE = 11;
inline constexpr Integer WH_CALLWNDPROCRET = 12;
inline constexpr Integer WH_KEYBOARD_LL = 13;
inline constexpr Integer WH_MOUSE_LL = 14;

inline constexpr Integer HC_ACTION = 0;
inline constexpr Integer HC_GETNEXT = 1;
inline constexpr Integer HC_SKIP = 2;
inline constexpr Integer HC_NOREMOVE = 3;

struct TMouseHookStruct {
    TPoint pt; // screen
    HWND hwnd = nullptr;
    UINT wHitTestCode = 0;
    std::uintptr_t dwExtraInfo = 0;
};
using MOUSEHOOKSTRUCT = TMouseHookStruct;

struct TCWPStruct {
    LPARAM lParam = 0;
    WPARAM wParam = 0;
    UINT message = 0;
    HWND hwnd = nullptr;
};
using CWPSTRUCT = TCWPStruct;

using HOOKPROC = std::function<LRESULT(Integer code, WPARAM wParam, LPARAM lParam)>;

// Installs a hook for the current thread (threadId 0 or GetCurrentThreadId()).
// Answers null for a kind this system does not offer (anything but
// WH_KEYBOARD, WH_MOUSE, WH_GETMESSAGE, WH_CALLWNDPROC), an empty procedure
// or another thread.
HHOOK SetWindowsHookEx(Integer idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Calls the next hook of the chain in progress (the hook handle is not
// needed to find it); answers 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, Integer code, WPARAM wParam, LPARAM lParam);

} // namespace velmora
