/*
 * Records the messages that reach test windows and lets a test answer chosen ones. The static
 * window procedure finds the running fixture through Current, appends to its log, then tries a
 * handler before the default procedure. Names are kept apart from the log and joined to it only
 * when a trace is built. Set-up must therefore run before a window is made, and the pump drives
 * whatever was posted rather than sent.
 */
#include "tests/support/windowtest.h"

#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"

namespace velmora::test {

WindowTest* WindowTest::Current = nullptr;

namespace {

// Both classes share one procedure and differ only in CS_DBLCLKS: a second quick click reaches
// TestWnd as a double-click message, but TestWndPlain as another button-down.
void RegisterTestClasses() {
    TWndClass wc;
    wc.lpfnWndProc = WndProcPointer(&WindowTest::Proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = u"TestWnd";
    RegisterClass(wc);
    wc.style = 0;
    wc.lpszClassName = u"TestWndPlain";
    RegisterClass(wc);
}

} // namespace

void WindowTest::SetUp() {
    VelmoraTest::SetUp();
    Current = this;
    RegisterTestClasses();
}

// Current stays set through the base tear-down, so messages sent to windows meanwhile are still
// logged and handled.
void WindowTest::TearDown() {
    VelmoraTest::TearDown();
    Current = nullptr;
}

HWND WindowTest::Make(const std::string& name, DWORD style, TRect bounds, HWND parent, DWORD exStyle,
                      const String& cls) {
    // The name is known before the first message arrives.
    HWND h = CreateWindowEx(exStyle, cls, u"", style & ~WS_VISIBLE, bounds.Left, bounds.Top, bounds.Width(),
                            bounds.Height(), parent, 0, nullptr, nullptr);
    EXPECT_NE(h, nullptr) << name;
    // Traces look names up late, so messages logged during creation also appear under this name. A
    // handler for those messages has to come from OnAny, because On needs the handle.
    FNames[h] = name;
    // The window was created hidden, so showing it is a separate step after naming. A child is
    // shown with SW_SHOWNA, which does not activate it.
    if (style & WS_VISIBLE) ShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    return h;
}

// A second call for the same window and message replaces the first handler.
void WindowTest::On(HWND h, UINT msg, THandler handler) { FHandlers[{h, msg}] = std::move(handler); }

void WindowTest::OnAny(UINT msg, THandler handler) { FAnyHandlers[msg] = std::move(handler); }

LRESULT WindowTest::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WindowTest* t = Current;
    if (!t) return DefWindowProc(h, msg, wp, lp);
    // Logged before any handler runs, so messages sent from inside a handler or the default
    // procedure follow the one that caused them.
    t->FLog.push_back({h, msg, wp, lp});
    auto it = t->FHandlers.find({h, msg});
    THandler handler;
    // A handler for this window hides the OnAny one completely: if it leaves handled false, the
    // default procedure runs next, not the general handler.
    if (it != t->FHandlers.end())
        handler = it->second; // a copy: the handler may replace itself
    else if (auto a = t->FAnyHandlers.find(msg); a != t->FAnyHandlers.end())
        handler = a->second;
    if (handler) {
        bool handled = false;
        LRESULT r = handler(h, msg, wp, lp, handled);
        // The result counts only when handled is set; otherwise it is dropped and the default
        // procedure's answer is returned.
        if (handled) return r;
    }
    return DefWindowProc(h, msg, wp, lp);
}

std::string WindowTest::NameOf(HWND h) const {
    auto it = FNames.find(h);
    return it == FNames.end() ? "?" : it->second;
}

// The order of msgs does not matter, as the log decides the sequence: a window named "a" that got
// WM_SIZE and then WM_PAINT gives "a:WM_SIZE", "a:WM_PAINT".
std::vector<std::string> WindowTest::Trace(std::initializer_list<UINT> msgs) const {
    const std::set<UINT> want(msgs);
    std::vector<std::string> out;
    for (const TLogged& l : FLog)
        if (want.count(l.Msg)) out.push_back(NameOf(l.Wnd) + ":" + MessageName(l.Msg));
    return out;
}

std::vector<TLogged> WindowTest::Logged(HWND h, UINT msg) const {
    std::vector<TLogged> out;
    for (const TLogged& l : FLog)
        if (l.Wnd == h && l.Msg == msg) out.push_back(l);
    return out;
}

void WindowTest::Pump() {
    TMsg m;
    for (int i = 0; i < 1000; ++i) {
        // Only an empty queue or WM_QUIT ends the loop normally; messages posted while dispatching
        // are taken in the same call and count towards the limit.
        if (!PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) return;
        if (m.message == WM_QUIT) {
            PostQuitMessage(Integer(m.wParam)); // the test's own loop sees it again
            return;
        }
        TranslateMessage(m);
        DispatchMessage(m);
    }
    ADD_FAILURE() << "the queue never ran dry";
}

std::string MessageName(UINT msg) {
    static const std::map<UINT, std::string> names = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_PAINT, "WM_PAINT"},
        {WM_CLOSE, "WM_CLOSE"},
        {WM_ERASEBKGND, "WM_ERASEBKGND"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_ACTIVATEAPP, "WM_ACTIVATEAPP"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCHITTEST, "WM_NCHITTEST"},
        {WM_NCPAINT, "WM_NCPAINT"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
        {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
        {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
        {WM_NCLBUTTONDBLCLK, "WM_NCLBUTTONDBLCLK"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
        {WM_RBUTTONUP, "WM_RBUTTONUP"},
        {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_MOUSELEAVE, "WM_MOUSELEAVE"},
        {WM_USER, "WM_USER"},
        {WM_USER + 1, "WM_USER+1"},
        {WM_USER + 2, "WM_USER+2"},
    };
    auto it = names.find(msg);
    return it == names.end() ? "0x" + std::to_string(msg) : it->second;
}

} // namespace velmora::test
