// Windows: class registration, creation and destruction, window procedures
// and subclassing, relations (parent, owner, children), window longs, texts
// and properties.
//
// An HWND is an opaque id, never a pointer: a handle that outlives its window
// stays invalid (IsWindow answers false) and every call on it is a harmless
// no-op that answers 0 or false.
//
// A window procedure (TFNWndProc) is either a plain function (a WNDPROC) or
// an object instance made by MakeObjectInstance from a TWndMethod; both go in
// a class's lpfnWndProc and in GWL_WNDPROC, and CallWindowProc calls either.
#pragma once

#include "platform/windows/messages.h"
#include "platform/windows/stylebits.h"

#include <functional>
#include <vector>

namespace velmora {

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TFNWndProc = Pointer;

inline TFNWndProc WndProcPointer(WNDPROC fn) { return reinterpret_cast<TFNWndProc>(fn); }

// The default behaviour of every window message.
LRESULT DefWindowProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// Calls `proc` (a plain function or an object instance) with the message.
LRESULT CallWindowProc(TFNWndProc proc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// An object instance: a window procedure that calls `method` with a
// TMessage and answers its Result. It stays callable until freed; freeing it
// while it runs is safe (the call in progress finishes).
TFNWndProc MakeObjectInstance(TWndMethod method);
void FreeObjectInstance(TFNWndProc instance);

// ---- window classes
struct TWndClass {
    UINT style = 0;
    TFNWndProc lpfnWndProc = nullptr;
    Integer cbClsExtra = 0;
    Integer cbWndExtra = 0;
    HINSTANCE hInstance = nullptr;
    HICON hIcon = nullptr;
    HCURSOR hCursor = nullptr;
    HBRUSH hbrBackground = nullptr;
    String lpszMenuName;
    String lpszClassName;
};
using WNDCLASS = TWndClass;

// Registers a class (names are case-insensitive). Answers the class atom, or
// 0 when the name is empty, already registered or has no procedure.
ATOM RegisterClass(const TWndClass& wc);
BOOL UnregisterClass(const String& className, HINSTANCE hInstance);
// The system classes ("BUTTON", "EDIT", "STATIC", "LISTBOX", "COMBOBOX",
// "SCROLLBAR", common-control classes, ...) are always registered.
BOOL GetClassInfo(HINSTANCE hInstance, const String& className, TWndClass& wc);
// Gives a system class its procedure (the controls library supplies those of
// "EDIT", "LISTBOX", ...); until then a system class has DefWindowProc. The
// procedure stays the class's across the layer's reset.
void SetSystemClassProc(const String& className, TFNWndProc proc);
String GetClassName(HWND hWnd);

inline constexpr Integer GCL_STYLE = -26;
inline constexpr Integer GCLP_HCURSOR = -12;
inline constexpr Integer GCLP_HBRBACKGROUND = -10;
inline constexpr Integer GCLP_WNDPROC = -24;
// Class values as copied into the window at creation: a change applies to
// that window only.
LONG_PTR GetClassLongPtr(HWND hWnd, Integer index);
LONG_PTR SetClassLongPtr(HWND hWnd, Integer index, LONG_PTR value);

// ---- creation and destruction
inline constexpr Integer CW_USEDEFAULT = Integer(0x80000000);
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(-3);

// Creates a window: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
// WM_PARENTNOTIFY to the parent and, with WS_VISIBLE, the showing messages.
// `menuOrId` is the child id for WS_CHILD windows. Answers null when the class
// is unknown, a WS_CHILD window has no parent, or WM_NCCREATE answers false or
// WM_CREATE -1. Top-level windows (no WS_CHILD) are children of the desktop
// and `hWndParent` becomes their owner.
HWND CreateWindowEx(DWORD dwExStyle, const String& className, const String& windowName, DWORD dwStyle,
                    Integer x, Integer y, Integer nWidth, Integer nHeight, HWND hWndParent, LONG_PTR menuOrId,
                    HINSTANCE hInstance, Pointer lpParam);
inline HWND CreateWindow(const String& className, const String& windowName, DWORD dwStyle, Integer x, Integer y,
                         Integer nWidth, Integer nHeight, HWND hWndParent, LONG_PTR menuOrId, HINSTANCE hInstance,
                         Pointer lpParam) {
    return CreateWindowEx(0, className, windowName, dwStyle, x, y, nWidth, nHeight, hWndParent, menuOrId, hInstance,
                          lpParam);
}
// Destroys the window, its owned windows and its children: the focus,
// capture and activation leave it first, then WM_DESTROY (parent before
// children) and WM_NCDESTROY (children before parent). Safe from inside the
// window's own procedure; a second call during destruction does nothing.
BOOL DestroyWindow(HWND hWnd);
BOOL IsWindow(HWND hWnd);

// A hidden utility window whose procedure is `method` (timers, clipboard).
HWND AllocateHWnd(TWndMethod method);
void DeallocateHWnd(HWND hWnd);

// ---- relations
HWND GetDesktopWindow();
// A child's parent; for a top-level window its owner (possibly null).
HWND GetParent(HWND hWnd);
// Moves a window under a new parent (null: the desktop). Answers the old
// parent, or null when the new parent is the window itself or inside it.
HWND SetParent(HWND hWndChild, HWND hWndNewParent);
BOOL IsChild(HWND hWndParent, HWND hWnd);

inline constexpr UINT GA_PARENT = 1;
inline constexpr UINT GA_ROOT = 2;
inline constexpr UINT GA_ROOTOWNER = 3;
HWND GetAncestor(HWND hWnd, UINT flags);

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;
inline constexpr UINT GW_ENABLEDPOPUP = 6;
// Siblings in z-order, top first.
HWND GetWindow(HWND hWnd, UINT cmd);
HWND GetTopWindow(HWND hWnd);
inline HWND GetNextWindow(HWND hWnd, UINT cmd) { return GetWindow(hWnd, cmd); }

using TWndEnumProc = std::function<BOOL(HWND hWnd, LPARAM lParam)>;
// Top-level windows in z-order; the enumeration stops when the callback
// answers false. Windows created or destroyed meanwhile are handled safely.
BOOL EnumWindows(const TWndEnumProc& proc, LPARAM lParam);
// All descendants, depth first in z-order.
BOOL EnumChildWindows(HWND hWndParent, const TWndEnumProc& proc, LPARAM lParam);
// A top-level window by class name and/or caption (empty: any).
HWND FindWindow(const String& className, const String& windowName);

// ---- window longs
inline constexpr Integer GWL_WNDPROC = -4;
inline constexpr Integer GWL_HINSTANCE = -6;
inline constexpr Integer GWL_HWNDPARENT = -8;
inline constexpr Integer GWL_ID = -12;
inline constexpr Integer GWL_STYLE = -16;
inline constexpr Integer GWL_EXSTYLE = -20;
inline constexpr Integer GWL_USERDATA = -21;
inline constexpr Integer GWLP_WNDPROC = GWL_WNDPROC;
inline constexpr Integer GWLP_HINSTANCE = GWL_HINSTANCE;
inline constexpr Integer GWLP_HWNDPARENT = GWL_HWNDPARENT;
inline constexpr Integer GWLP_ID = GWL_ID;
inline constexpr Integer GWLP_USERDATA = GWL_USERDATA;

// GWL_STYLE/GWL_EXSTYLE changes send WM_STYLECHANGING/WM_STYLECHANGED; the
// frame follows at SetWindowPos(SWP_FRAMECHANGED). GWL_WNDPROC answers the
// previous procedure (subclassing); GWL_HWNDPARENT sets a top-level
// window's owner. An unknown index answers 0.
LONG_PTR GetWindowLongPtr(HWND hWnd, Integer index);
LONG_PTR SetWindowLongPtr(HWND hWnd, Integer index, LONG_PTR value);
inline LONG GetWindowLong(HWND hWnd, Integer index) { return LONG(GetWindowLongPtr(hWnd, index)); }
inline LONG SetWindowLong(HWND hWnd, Integer index, LONG value) {
    return LONG(SetWindowLongPtr(hWnd, index, value));
}
Integer GetDlgCtrlID(HWND hWnd);
HWND GetDlgItem(HWND hDlg, Integer id);

// ---- text (through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH)
BOOL SetWindowText(HWND hWnd, const String& text);
// Copies at most maxCount-1 characters and a terminating zero into buffer.
Integer GetWindowText(HWND hWnd, Char* buffer, Integer maxCount);
Integer GetWindowTextLength(HWND hWnd);
String GetWindowTextString(HWND hWnd);

// ---- window properties (names are case-insensitive)
BOOL SetProp(HWND hWnd, const String& name, THandle data);
THandle GetProp(HWND hWnd, const String& name);
THandle RemoveProp(HWND hWnd, const String& name);

// ---- sending messages straight to a window's procedure
// Calls the window procedure now (after the WH_CALLWNDPROC hooks) and
// answers its result; 0 for an invalid window. HWND_BROADCAST sends to every
// top-level window.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(0xFFFF);
LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hWnd, UINT Msg) { return SendMessage(hWnd, Msg, 0, 0); }

} // namespace velmora
