// The window records behind HWND handles and the calls the units of the
// window layer make on one another. Internal to platform/windows.
#pragma once

#include "platform/windows/messages.h"
#include "platform/windows/rectset.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <map>
#include <vector>

namespace velmora::wnd_detail {

struct TScrollBarState {
    Integer Min = 0;
    Integer Max = 100;
    UINT Page = 0;
    Integer Pos = 0;
    Integer TrackPos = 0;
    UINT DisabledArrows = 0; // ESB_DISABLE_* bits
};

struct TWindowRec {
    HWND Handle = nullptr;
    bool IsDesktop = false;
    bool Destroying = false;

    // copied from the class at creation
    String ClassName;
    UINT ClassStyle = 0;
    HCURSOR ClassCursor = nullptr;
    HBRUSH ClassBackground = nullptr;
    TFNWndProc WndProc = nullptr;

    String Text;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    LONG_PTR Id = 0;
    LONG_PTR UserData = 0;
    HINSTANCE Instance = nullptr;

    HWND Parent = nullptr;       // the desktop for top-level windows
    HWND Owner = nullptr;        // top-level windows only
    std::vector<HWND> Children;  // z-order, top first

    TRect Rect;       // window rectangle, parent's client coordinates
    TRect Client;     // client rectangle, window coordinates
    TRect NormalRect; // the rectangle a minimised or maximised window restores to

    TRectSet Update;  // client coordinates
    bool Erase = false;     // WM_ERASEBKGND is due
    bool MustErase = false; // WM_ERASEBKGND ran and did not erase: BeginPaint answers fErase
    bool NcPaint = false;
    bool InternalPaint = false;
    bool RedrawOff = false; // WM_SETREDRAW(FALSE) took WS_VISIBLE away
    Cardinal PaintSerial = 0; // bumped by every validation

    HRGN Region = nullptr;
    TScrollBarState HScroll, VScroll, CtlScroll;
    std::map<String, THandle> Props; // upper-cased names
};

// ---- records
TWindowRec* Find(HWND h); // null when not a live window
HWND DesktopHandle();
bool IsTopLevel(const TWindowRec& w); // a child of the desktop
HWND TopLevelOf(HWND h);               // the top-level ancestor (itself when top-level)
bool IsInSubtree(HWND root, HWND h);   // h is root or one of its descendants
std::vector<HWND> TopLevelWindows();   // z-order, top first
// Every window, parents before children, top-level windows in z-order.
std::vector<HWND> AllWindowsPreOrder();
LRESULT Send(HWND h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);

// ---- the desktop follows the monitors
void UpdateDesktopRect();
TRect VirtualScreenRect();

// ---- geometry
TPoint ClientOriginOnScreen(HWND h);
TRect WindowRectOnScreen(HWND h);
TRect ClientRectInParent(const TWindowRec& w);
// The client rectangle (window coordinates) the styles leave for a window rectangle.
TRect DefaultClientRect(const TWindowRec& w, const TRect& windowRect);
LRESULT DefaultHitTest(HWND h, TPoint screen);
TRect ScrollBarRectInWindow(const TWindowRec& w, bool vertical);
// The size a window may take: a top-level window stays within the tracking
// sizes WM_GETMINMAXINFO answers (by default the virtual screen and its
// frame), so no window needs a surface larger than the screen; children
// keep any size. Answers size unchanged when the window went meanwhile.
TSize LimitedWindowSize(HWND h, TSize size);
// A position and size held to the coordinate range windows keep to.
void KeepInCoordinateRange(Integer& x, Integer& y, Integer& cx, Integer& cy);
// Recomputes the client area through WM_NCCALCSIZE.
void RecalcClient(HWND h);
// The window under a screen point for mouse input, with the hit-test code.
HWND MouseTarget(TPoint screen, LRESULT& hit);
void InsertChild(TWindowRec& parent, HWND child, bool atTop);
void RemoveChild(TWindowRec& parent, HWND child);
bool IsEffectivelyEnabled(HWND h); // the window and its ancestors enabled

// ---- painting
enum class TChildPaint { ByStyle, All, None };
// area in client coordinates, null for the whole client area; ByStyle
// reaches the children unless the window has WS_CLIPCHILDREN.
void InvalidateClient(HWND h, const TRectSet* area, bool erase, TChildPaint children = TChildPaint::ByStyle);
void InvalidateWhole(HWND h, bool erase); // client, frame and all children
bool HasNonClient(const TWindowRec& w);
void ExposeInParent(HWND parent, const TRect& rectInParentClient);
bool NeedsPaint(const TWindowRec& w);
HWND FindWindowToPaint(HWND filter);
void GuardPaintDispatch(HWND h, Cardinal serialBefore);

// ---- per-unit bookkeeping when windows go
void FocusBeforeDestroy(HWND root); // focus, capture and activation leave the subtree
void TimersWindowDestroyed(HWND h);
void QueueWindowDestroyed(HWND h);
void CaretWindowDestroyed(HWND h);
void InputWindowDestroyed(HWND h);
void ScrollWindowDestroyed(HWND h);
void ClipboardWindowDestroyed(HWND h);

// ---- the shared atom table of registered messages and clipboard formats
Word RegisterAtom(const String& name); // 0xC000..0xFFFF, 0 when full or empty
String AtomName(Word atom);            // empty when not registered

// ---- hooks called by the queue and SendMessage
void CallWndProcHooks(HWND h, UINT msg, WPARAM wp, LPARAM lp);
void GetMessageHooks(TMsg& msg, UINT removeFlag);
bool KeyboardHooksSwallow(Integer code, WPARAM vk, LPARAM keyData);
bool MouseHooksSwallow(Integer code, UINT msg, TPoint pt, HWND target, LRESULT hit);

// ---- input and timers as seen by the queue
bool PeekInput(HWND filter, UINT minMsg, UINT maxMsg, bool remove, TMsg& out);
bool HasInput();
// Whether a posted message waits (a hook that swallowed a key may have posted).
bool HasPosted();
bool PeekTimer(HWND filter, UINT minMsg, UINT maxMsg, bool remove, TMsg& out);
UInt64 NextTimerDue();
bool DispatchTimer(const TMsg& msg); // calls a TIMERPROC; false when there is none
bool MatchesFilter(HWND msgWnd, UINT msg, HWND filter, UINT minMsg, UINT maxMsg);
void DeliverNow(TMsg msg); // WH_GETMESSAGE hooks, then DispatchMessage

// ---- the mouse unit's state seen by input routing
void SetCursorPosition(TPoint p);
void MouseOver(HWND under, bool nonClient); // ends leave tracking when the cursor left
void MouseTrackingWindowDestroyed(HWND h);
void SetActiveWindowFrom(HWND h, Word how); // WA_ACTIVE or WA_CLICKACTIVE
void ActivateNextAfter(HWND leaving);       // when the active window hides or goes

// ---- the keyboard unit's tables seen by input routing
void ApplyAsyncKey(Word vk, bool down);
void ApplySyncKey(Word vk, bool down);
bool AsyncDown(Word vk);
Byte ScanCodeOf(Word vk, bool& extended);

// ---- scroll-bar tracking takes the mouse while a bar is dragged
bool ScrollTrackerActive();
void ScrollTrackerMouse(UINT msg, TPoint screen);
LRESULT ScrollBarHitTestDown(HWND h, LRESULT hit, TPoint screen); // DefWindowProc of WM_NCLBUTTONDOWN
void EndScrollTracking(HWND h);                                 // DefWindowProc of WM_CANCELMODE

// ---- resets, in the order reset.cpp calls them
void ResetWindows();
void ResetQueue();
void ResetHooks();
void ResetTimers();
void ResetFocus();
void ResetKeyboard();
void ResetMouse();
void ResetInput();
void ResetCaret();
void ResetScrollTracking();
void ResetClipboard();
void ResetGlobalMemory();
void ResetShell();
void ResetSystemMetrics();
void ResetObjectInstances();
void ResetDialogs();

} // namespace velmora::wnd_detail
