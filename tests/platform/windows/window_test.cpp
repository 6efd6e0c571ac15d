/*
 * Checks the life of windows: creation, destruction, classes, subclassing, parents and owners,
 * z-order, styles, text and properties. The fixture's window procedure logs the messages it gets
 * and lets a test hook a message on one window with On or on whichever window receives it with
 * OnAny. Make creates a named window, and Trace returns the logged messages of the kinds asked for
 * as "name:message", so the order can be compared as text. Tests often clear the log after the
 * setup so that only the messages of the step under test remain.
 */
#include "platform/windows/window.h"

#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class WindowLifeTest : public WindowTest {};

TEST_F(WindowLifeTest, CreationSendsTheMessagesInOrder) {
    HWND top = Make("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(10, 10, 300, 200));
    ClearLog();
    HWND h = CreateWindowEx(0, u"TestWnd", u"Hello", WS_CHILD | WS_VISIBLE, 5, 6, 50, 40, top, 7, nullptr, nullptr);
    // The window gets its name after its creation messages are already logged. That is early
    // enough, because Trace looks the names up when it is called.
    FNames[h] = "child";
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Trace({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY, WM_SHOWWINDOW,
                     WM_WINDOWPOSCHANGED}),
              (Strings{"child:WM_NCCREATE", "child:WM_NCCALCSIZE", "child:WM_CREATE", "child:WM_SIZE", "child:WM_MOVE",
                       "top:WM_PARENTNOTIFY", "child:WM_SHOWWINDOW", "child:WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetWindowTextString(h), u"Hello");
    EXPECT_EQ(GetDlgCtrlID(h), 7);
    EXPECT_EQ(GetDlgItem(top, 7), h);
    EXPECT_TRUE(IsWindowVisible(h));
}

TEST_F(WindowLifeTest, CreationFailsCleanly) {
    // unknown class, child without parent, creation refused by the procedure
    EXPECT_EQ(CreateWindowEx(0, u"NoSuchClass", u"", 0, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowEx(0, u"TestWnd", u"", WS_CHILD, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr), nullptr);
    // No handle exists yet to hook, so the refusal is set for whichever window is created.
    // Answering -1 to WM_CREATE makes CreateWindowEx give up and return null.
    OnAny(WM_CREATE, [](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        handled = true;
        return LRESULT(-1);
    });
    HWND h = CreateWindowEx(0, u"TestWnd", u"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(h, nullptr);
    // the refused window was destroyed: its WM_NCDESTROY came last
    ASSERT_FALSE(FLog.empty());
    EXPECT_EQ(FLog.back().Msg, UINT(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(FLog.back().Wnd));
}

TEST_F(WindowLifeTest, ClassNamesAreCaseInsensitiveAndRegisteredOnce) {
    TWndClass wc;
    wc.lpszClassName = u"testwnd";
    wc.lpfnWndProc = WndProcPointer(&DefWindowProc);
    EXPECT_EQ(RegisterClass(wc), 0) << "already registered under another case";
    TWndClass got;
    EXPECT_TRUE(GetClassInfo(nullptr, u"TESTWND", got));
    EXPECT_EQ(got.style, UINT(CS_DBLCLKS));
    EXPECT_TRUE(GetClassInfo(nullptr, u"Edit", got)) << "system classes are always there";
    HWND h = CreateWindowEx(0, u"edit", u"", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr, nullptr);
    // The answer is the name as registered, not the spelling used to create the window.
    EXPECT_EQ(GetClassName(h), u"EDIT");
    HWND plain = Make("plain", WS_POPUP, Bounds(0, 0, 5, 5), nullptr, 0, u"TestWndPlain");
    EXPECT_FALSE(UnregisterClass(u"TestWndPlain", nullptr)) << "a window still uses it";
    DestroyWindow(plain);
    EXPECT_TRUE(UnregisterClass(u"TestWndPlain", nullptr));
    EXPECT_FALSE(UnregisterClass(u"EDIT", nullptr)) << "system classes stay";
}

TEST_F(WindowLifeTest, DestroyGoesParentFirstThenChildrenFirst) {
    HWND top = Make("top", WS_POPUP, Bounds(0, 0, 100, 100));
    HWND a = Make("a", WS_CHILD, Bounds(0, 0, 10, 10), top);
    HWND a1 = Make("a1", WS_CHILD, Bounds(0, 0, 5, 5), a);
    HWND b = Make("b", WS_CHILD, Bounds(20, 0, 10, 10), top);
    ClearLog();
    EXPECT_TRUE(DestroyWindow(top));
    // children are listed top of the z-order first: b was created last
    EXPECT_EQ(Trace({WM_DESTROY, WM_NCDESTROY}),
              (Strings{"top:WM_DESTROY", "b:WM_DESTROY", "a:WM_DESTROY", "a1:WM_DESTROY", "b:WM_NCDESTROY",
                       "a1:WM_NCDESTROY", "a:WM_NCDESTROY", "top:WM_NCDESTROY"}));
    for (HWND h : {top, a, a1, b}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(WindowLifeTest, OwnedWindowsGoWithTheirOwner) {
    HWND owner = Make("owner", WS_POPUP, Bounds(0, 0, 100, 100));
    HWND owned = Make("owned", WS_POPUP, Bounds(0, 0, 10, 10), owner);
    // For a popup GetParent answers the owner, while GA_PARENT below gives the real parent, which
    // is the desktop.
    EXPECT_EQ(GetParent(owned), owner);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), owner);
    EXPECT_EQ(GetAncestor(owned, GA_PARENT), GetDesktopWindow());
    ClearLog();
    DestroyWindow(owner);
    // Unlike a child, an owned window gets its WM_DESTROY before its owner does.
    EXPECT_EQ(Trace({WM_DESTROY}), (Strings{"owned:WM_DESTROY", "owner:WM_DESTROY"}));
    EXPECT_FALSE(IsWindow(owned));
}

TEST_F(WindowLifeTest, AWindowDestroyedInsideItsOwnHandlerIsSafe) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 50, 50), top);
    On(child, WM_USER, [&](HWND h, UINT, WPARAM, LPARAM, bool& handled) {
        // The handler of the child is still running when its window goes; its result 5 must still
        // reach the sender.
        DestroyWindow(GetParent(h)); // takes this window with it
        EXPECT_FALSE(IsWindow(h));
        handled = true;
        return LRESULT(5);
    });
    // posted and sent messages to it afterwards are harmless
    PostMessage(child, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 5);
    Pump();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(Count(child, WM_USER + 1), 0u);
    // every call on the stale handles answers nothing and does nothing
    TRect r;
    EXPECT_FALSE(GetWindowRect(child, r));
    EXPECT_FALSE(DestroyWindow(child));
    EXPECT_FALSE(PostMessage(child, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(child, WM_USER, 0, 0), 0);
    EXPECT_EQ(SetFocus(child), nullptr);
    EXPECT_FALSE(SetWindowText(child, u"x"));
    EXPECT_EQ(GetWindowLong(child, GWL_STYLE), 0);
    EXPECT_FALSE(InvalidateRect(child, nullptr, TRUE));
}

TEST_F(WindowLifeTest, DestroyWindowDuringDestroyIsHarmless) {
    HWND top = Make("top", WS_POPUP, Bounds(0, 0, 100, 100));
    HWND child = Make("child", WS_CHILD, Bounds(0, 0, 10, 10), top);
    On(top, WM_DESTROY, [&](HWND h, UINT, WPARAM, LPARAM, bool&) {
        // The nested call reports success but starts no second round; each window must see its
        // destroy messages just once, as the counts below check.
        EXPECT_TRUE(DestroyWindow(h)); // already going
        EXPECT_TRUE(DestroyWindow(child)); // goes now, before its parent's turn
        return LRESULT(0);
    });
    DestroyWindow(top);
    EXPECT_FALSE(IsWindow(top));
    EXPECT_EQ(Count(child, WM_DESTROY), 1u);
    EXPECT_EQ(Count(child, WM_NCDESTROY), 1u);
    EXPECT_EQ(Count(top, WM_NCDESTROY), 1u);
}

TEST_F(WindowLifeTest, SubclassingChainsThroughTheOldProcedure) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    std::vector<std::string> calls;
    TFNWndProc old = nullptr;
    // The closure holds old by reference, because its value is known only when SetWindowLongPtr
    // below has swapped the procedures and returned the previous one.
    TFNWndProc inst = MakeObjectInstance([&](TMessage& m) {
        calls.push_back("new");
        if (m.Msg == WM_USER) {
            m.Result = CallWindowProc(old, h, m.Msg, m.WParam, m.LParam) + 100;
            return;
        }
        m.Result = CallWindowProc(old, h, m.Msg, m.WParam, m.LParam);
    });
    old = reinterpret_cast<TFNWndProc>(SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(inst)));
    EXPECT_EQ(old, WndProcPointer(&WindowTest::Proc));
    On(h, WM_USER, [&](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        calls.push_back("old");
        handled = true;
        return LRESULT(1);
    });
    // The old procedure answers 1 and the new one adds 100.
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 101);
    EXPECT_EQ(calls, (Strings{"new", "old"}));
    // unsubclass
    SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    FreeObjectInstance(inst);
    calls.clear();
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 1);
    EXPECT_EQ(calls, (Strings{"old"}));
}

TEST_F(WindowLifeTest, AnObjectInstanceFreedDuringItsOwnCallFinishesTheCall) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    TFNWndProc inst = nullptr;
    std::string captured = "still here";
    // The instance is captured by reference since it is assigned only after the closure exists.
    // The string is captured by value, so it lives inside the closure and reading it after the
    // free shows whether the closure survived.
    inst = MakeObjectInstance([&h, &inst, captured](TMessage& m) {
        if (m.Msg != WM_USER) return;
        // The window stops using the instance before the instance is freed, so later messages go
        // to the default procedure.
        SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(WndProcPointer(&DefWindowProc)));
        FreeObjectInstance(inst);
        m.Result = LRESULT(captured.size()); // the closure is still alive
    });
    SetWindowLongPtr(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(inst));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), LRESULT(captured.size()));
    EXPECT_EQ(SendMessage(h, WM_USER, 0, 0), 0) << "the default procedure answers now";
}

TEST_F(WindowLifeTest, RelationsAndZOrder) {
    HWND top = Make("top", WS_POPUP, Bounds(0, 0, 100, 100));
    HWND a = Make("a", WS_CHILD, Bounds(0, 0, 10, 10), top);
    HWND b = Make("b", WS_CHILD, Bounds(0, 0, 10, 10), top);
    HWND c = Make("c", WS_CHILD, Bounds(0, 0, 10, 10), b);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_TRUE(IsChild(top, c));
    EXPECT_FALSE(IsChild(a, c));
    // The desktop does not count as an ancestor here, although top-level windows are its children.
    EXPECT_FALSE(IsChild(GetDesktopWindow(), top));
    EXPECT_EQ(GetAncestor(c, GA_ROOT), top);
    // newest on top
    EXPECT_EQ(GetWindow(top, GW_CHILD), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDPREV), b);
    EXPECT_EQ(GetWindow(a, GW_HWNDLAST), a);
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(top), a);
    // The second argument names the window to go behind, so a lands directly below b and b is on
    // top again.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(top), b);
    // reparenting: not into its own subtree; the old parent is answered
    EXPECT_EQ(SetParent(b, c), nullptr);
    EXPECT_EQ(SetParent(c, a), b);
    EXPECT_EQ(GetParent(c), a);
    // A null parent moves the window to the desktop, and the result is the parent it had before.
    EXPECT_EQ(SetParent(a, nullptr), top);
    EXPECT_EQ(GetAncestor(a, GA_PARENT), GetDesktopWindow());
    std::vector<HWND> seen;
    EnumChildWindows(a, [&](HWND h, LPARAM) {
        seen.push_back(h);
        return TRUE;
    }, 0);
    EXPECT_EQ(seen, (std::vector<HWND>{c}));
}

TEST_F(WindowLifeTest, TopmostWindowsStayAboveOthers) {
    HWND normal = Make("normal", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND topmost = Make("topmost", WS_POPUP, Bounds(0, 0, 10, 10), nullptr, WS_EX_TOPMOST);
    HWND later = Make("later", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_EQ(GetTopWindow(nullptr), topmost);
    // The window made last goes to the top of the ordinary windows only, so it still lies below
    // the topmost one.
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), later);
    SetWindowPos(normal, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), normal);
    EXPECT_TRUE(GetWindowLong(normal, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SetWindowPos(normal, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(GetTopWindow(nullptr), topmost);
    // Losing the topmost state puts the window at the head of the ordinary ones, directly below
    // topmost and above later.
    EXPECT_EQ(GetWindow(topmost, GW_HWNDNEXT), normal);
}

TEST_F(WindowLifeTest, WindowLongsAndStyleMessages) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    On(h, WM_STYLECHANGING, [](HWND, UINT, WPARAM wp, LPARAM lp, bool&) {
        auto* ss = reinterpret_cast<TStyleStruct*>(lp);
        // The index is negative but travels in an unsigned WPARAM, so it is cut back to LONG
        // before the comparison.
        if (Integer(LONG(wp)) == GWL_STYLE) ss->styleNew |= WS_BORDER; // the handler may amend the style
        return LRESULT(0);
    });
    const LONG old = SetWindowLong(h, GWL_STYLE, LONG(WS_POPUP | WS_TABSTOP));
    // The result is the style before the change. The border added by the handler shows only in the
    // next read.
    EXPECT_EQ(DWORD(old), WS_POPUP);
    EXPECT_EQ(DWORD(GetWindowLong(h, GWL_STYLE)), WS_POPUP | WS_TABSTOP | WS_BORDER);
    EXPECT_EQ(Count(h, WM_STYLECHANGED), 1u);
    SetWindowLongPtr(h, GWL_USERDATA, 1234);
    SetWindowLongPtr(h, GWL_ID, 55);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_USERDATA), 1234);
    EXPECT_EQ(GetWindowLongPtr(h, GWL_ID), 55);
    EXPECT_EQ(GetWindowLongPtr(h, 12345), 0) << "unknown index";
}

TEST_F(WindowLifeTest, TextAndProperties) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_TRUE(SetWindowText(h, u"Grüße"));
    EXPECT_EQ(GetWindowTextLength(h), 5);
    Char buf[4];
    // The size of 4 includes the terminating null, so three of the five characters fit.
    EXPECT_EQ(GetWindowText(h, buf, 4), 3);
    EXPECT_EQ(String(buf), u"Grü");
    EXPECT_EQ(GetWindowTextString(h), u"Grüße");
    EXPECT_TRUE(SetProp(h, u"ControlOfs", 77));
    // Property names are matched without regard to case.
    EXPECT_EQ(GetProp(h, u"CONTROLOFS"), THandle(77));
    EXPECT_EQ(RemoveProp(h, u"controlofs"), THandle(77));
    EXPECT_EQ(GetProp(h, u"ControlOfs"), THandle(0));
    EXPECT_EQ(FindWindow(u"testwnd", u""), h);
}

TEST_F(WindowLifeTest, UtilityWindowsCallTheirMethod) {
    Integer got = 0;
    // Stores the parameter of WM_USER and passes other messages to the default procedure. The
    // closure is given no window handle, so it passes null.
    HWND h = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_USER) got = Integer(m.WParam);
        else m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
    });
    ASSERT_TRUE(IsWindow(h));
    EXPECT_FALSE(IsWindowVisible(h));
    SendMessage(h, WM_USER, 9, 0);
    EXPECT_EQ(got, 9);
    DeallocateHWnd(h);
    EXPECT_FALSE(IsWindow(h));
}

} // namespace
} // namespace velmora
