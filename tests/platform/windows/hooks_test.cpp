/*
 * Checks that hook procedures run ahead of the window procedure and can change what reaches it.
 * The tests queue input or post and send messages, let Pump deliver what is queued, and compare
 * the calls recorded by hooks and handlers with the messages logged for the windows. Nonzero from
 * a keyboard or mouse hook swallows the event, while CallNextHookEx hands it to the next older
 * hook. Several hooks also remove themselves, destroy the target or post messages while they run,
 * which the chain has to survive.
 */
#include "platform/windows/hooks.h"

#include "platform/windows/keyboard.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class HookTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FWnd = Make("w", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 100));
        SetFocus(FWnd);
        Pump();
        // The messages of creation and focusing are dropped here, so that the counts in a test
        // cover its own input.
        ClearLog();
    }
    // Queues a press and a release without pumping, so that several keys can wait together. A
    // keyboard hook sees both halves, which is why the hooks below test KF_UP before they record a
    // press.
    void Key(Word vk) {
        QueueKeyInput(vk, true);
        QueueKeyInput(vk, false);
    }
    HWND FWnd = nullptr;
};

TEST_F(HookTest, AKeyboardHookSeesKeysFirstAndCanSwallowThem) {
    std::vector<std::string> order;
    On(FWnd, WM_KEYDOWN, [&](HWND, UINT, WPARAM wp, LPARAM, bool&) {
        order.push_back("window " + std::to_string(wp));
        return LRESULT(0);
    });
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        const bool up = (data & KF_UP) != 0;
        if (code == HC_ACTION && !up) order.push_back("hook " + std::to_string(vk));
        if (vk == VK_TAB) return 1; // swallowed: the window never sees Tab
        return CallNextHookEx(nullptr, code, vk, data);
    }, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Key('A');
    Key(VK_TAB);
    Key('B');
    Pump();
    // 'A' and 'B' are 65 and 66 and VK_TAB is 9, so the missing "window 9" is the swallowed key.
    EXPECT_EQ(order, (Strings{"hook 65", "window 65", "hook 9", "hook 66", "window 66"}));
    EXPECT_EQ(Count(FWnd, WM_CHAR), 2u) << "no WM_CHAR for the swallowed Tab";
    // a swallowed key still moved the key state
    EXPECT_GE(GetKeyState(VK_TAB), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A handle is good for one removal, and the second attempt has to report failure.
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    Key(VK_TAB);
    Pump();
    // A and B arrived earlier, and with the hook gone this Tab is the third key to reach the
    // window.
    EXPECT_EQ(Count(FWnd, WM_KEYDOWN), 3u);
}

TEST_F(HookTest, TheNewestHookRunsFirstAndPassesOn) {
    std::vector<std::string> order;
    auto make = [&](std::string name, bool passOn) {
        // name and passOn are captured by value because they are parameters of make and no longer
        // exist when the hook is called.
        return SetWindowsHookEx(WH_KEYBOARD, [&order, name, passOn](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
            if (data & KF_UP) return CallNextHookEx(nullptr, code, vk, data);
            order.push_back(name);
            // The older hooks run only through this call, so answering 0 directly leaves them out.
            return passOn ? CallNextHookEx(nullptr, code, vk, data) : 0;
        }, nullptr, 0);
    };
    make("old", true);
    make("middle", true);
    HHOOK newest = make("new", false);
    Key('X');
    Pump();
    EXPECT_EQ(order, (Strings{"new"})) << "a hook that does not pass on ends the chain";
    UnhookWindowsHookEx(newest);
    order.clear();
    Key('X');
    Pump();
    EXPECT_EQ(order, (Strings{"middle", "old"}));
}

TEST_F(HookTest, AHookMayRemoveItselfOrOthersWhileItRuns) {
    std::vector<std::string> order;
    // The handles are declared before the hooks because the procedures capture them by reference.
    // They hold their final values by the time Pump makes the first call.
    HHOOK first = nullptr, second = nullptr, third = nullptr;
    first = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (!(data & KF_UP)) order.push_back("first");
        return CallNextHookEx(first, code, vk, data);
    }, nullptr, 0);
    second = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (!(data & KF_UP)) order.push_back("second");
        return CallNextHookEx(second, code, vk, data);
    }, nullptr, 0);
    third = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (data & KF_UP) return CallNextHookEx(third, code, vk, data);
        order.push_back("third");
        // removes itself and the next one; the chain goes on to the first
        UnhookWindowsHookEx(third);
        UnhookWindowsHookEx(second);
        // third is no longer installed at this point, yet the call has to find its place in the
        // chain, skip the removed second and reach first.
        return CallNextHookEx(third, code, vk, data);
    }, nullptr, 0);
    Key('K');
    Pump();
    EXPECT_EQ(order, (Strings{"third", "first"}));
    order.clear();
    Key('K');
    Pump();
    EXPECT_EQ(order, (Strings{"first"}));
    // Both presses of K still reach the window, so changing the chain in the middle of a call must
    // not lose the key being handled.
    EXPECT_EQ(Count(FWnd, WM_KEYDOWN), 2u);
    UnhookWindowsHookEx(first);
}

TEST_F(HookTest, AHookThatDestroysTheTargetWindow) {
    HHOOK hook = nullptr;
    hook = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (vk == VK_ESCAPE && !(data & KF_UP)) {
            // The window goes while its key is still on the way. Neither this Escape nor the A
            // queued behind it may turn into a WM_KEYDOWN for it.
            DestroyWindow(FWnd);
            UnhookWindowsHookEx(hook);
        }
        return CallNextHookEx(nullptr, code, vk, data);
    }, nullptr, 0);
    Key(VK_ESCAPE);
    Key('A');
    Pump();
    EXPECT_FALSE(IsWindow(FWnd));
    EXPECT_EQ(Count(FWnd, WM_KEYDOWN), 0u);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(HookTest, AHookCanPostMessages) {
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (vk == VK_RETURN && !(data & KF_UP)) {
            PostMessage(FWnd, WM_USER, vk, 0);
            return 1;
        }
        return CallNextHookEx(nullptr, code, vk, data);
    }, nullptr, 0);
    Key(VK_RETURN);
    Pump();
    // WM_KEYDOWN is asked for as well, so its absence from the trace shows that the Return press
    // was swallowed.
    EXPECT_EQ(Trace({WM_KEYDOWN, WM_USER}), (Strings{"w:WM_USER"}));
    UnhookWindowsHookEx(hook);
}

TEST_F(HookTest, WhatASwallowingHookPostsComesBeforeTheInputAfterIt) {
    // A forwarded Shift+Tab must still see Shift held.
    std::vector<std::string> order;
    On(FWnd, WM_USER, [&](HWND, UINT, WPARAM, LPARAM, bool&) {
        order.push_back(GetKeyState(VK_SHIFT) < 0 ? "posted, shift down" : "posted, shift up");
        return LRESULT(0);
    });
    On(FWnd, WM_KEYUP, [&](HWND, UINT, WPARAM wp, LPARAM, bool&) {
        if (wp == VK_SHIFT) order.push_back("shift up");
        return LRESULT(0);
    });
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (vk == VK_TAB) {
            if (!(data & KF_UP)) PostMessage(FWnd, WM_USER, vk, 0);
            // Both halves of Tab are swallowed but the press alone posts, so one WM_USER arrives.
            return 1;
        }
        return CallNextHookEx(nullptr, code, vk, data);
    }, nullptr, 0);
    QueueKeyInput(VK_SHIFT, true);
    Key(VK_TAB);
    // This release is already waiting when the hook posts its message. If it were taken first, the
    // WM_USER handler would find Shift up and the order below would be reversed.
    QueueKeyInput(VK_SHIFT, false);
    Pump();
    EXPECT_EQ(order, (Strings{"posted, shift down", "shift up"}));
    UnhookWindowsHookEx(hook);
}

TEST_F(HookTest, AMouseHookSeesClicksFirstWithTheTargetWindow) {
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, Bounds(400, 400, 50, 50));
    std::vector<HWND> seen;
    HHOOK hook = SetWindowsHookEx(WH_MOUSE, [&](Integer code, WPARAM msg, LPARAM lp) -> LRESULT {
        const auto* mhs = reinterpret_cast<const TMouseHookStruct*>(lp);
        if (msg == WM_LBUTTONDOWN) {
            seen.push_back(mhs->hwnd);
            if (mhs->hwnd != FWnd) return 1; // a click outside: eaten
        }
        return CallNextHookEx(nullptr, code, msg, lp);
    }, nullptr, 0);
    // (410, 410) lies in the other window, which starts at (400, 400) and is 50 pixels wide and
    // high, and (110, 110) lies in FWnd.
    QueueMouseInput(WM_LBUTTONDOWN, {410, 410});
    QueueMouseInput(WM_LBUTTONUP, {410, 410});
    QueueMouseInput(WM_LBUTTONDOWN, {110, 110});
    Pump();
    EXPECT_EQ(seen, (std::vector<HWND>{other, FWnd}));
    EXPECT_EQ(Count(other, WM_LBUTTONDOWN), 0u);
    // The hook ate the press alone. The release is an event of its own and still arrives.
    EXPECT_EQ(Count(other, WM_LBUTTONUP), 1u);
    EXPECT_EQ(Count(FWnd, WM_LBUTTONDOWN), 1u);
    UnhookWindowsHookEx(hook);
}

TEST_F(HookTest, GetMessageAndCallWndProcHooks) {
    std::vector<UINT> got, sent;
    HHOOK gm = SetWindowsHookEx(WH_GETMESSAGE, [&](Integer code, WPARAM flag, LPARAM lp) -> LRESULT {
        auto* m = reinterpret_cast<TMsg*>(lp);
        // The flag tells a message being removed from one that is merely looked at. Recording just
        // the removals keeps a message that is peeked at first from being listed twice.
        if (flag == PM_REMOVE) got.push_back(m->message);
        // lp points at the message about to be delivered, so the 42 written here replaces the
        // posted 1, as the log shows below.
        if (m->message == WM_USER) m->wParam = 42; // it may change the message
        return CallNextHookEx(nullptr, code, flag, lp);
    }, nullptr, 0);
    HHOOK cw = SetWindowsHookEx(WH_CALLWNDPROC, [&](Integer code, WPARAM wp, LPARAM lp) -> LRESULT {
        sent.push_back(reinterpret_cast<const TCWPStruct*>(lp)->message);
        return CallNextHookEx(nullptr, code, wp, lp);
    }, nullptr, 0);
    // A posted message passes through the queue and so meets the first hook, while a sent one goes
    // to the window procedure directly and meets the second. The two lists must therefore not
    // share an entry.
    PostMessage(FWnd, WM_USER, 1, 0);
    Pump();
    SendMessage(FWnd, WM_USER + 1, 0, 0);
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER}));
    ASSERT_EQ(Count(FWnd, WM_USER), 1u);
    EXPECT_EQ(Logged(FWnd, WM_USER)[0].WParam, 42u);
    EXPECT_EQ(sent, (std::vector<UINT>{WM_USER + 1}));
    UnhookWindowsHookEx(gm);
    UnhookWindowsHookEx(cw);
}

TEST_F(HookTest, OnlyTheOfferedKindsInstall) {
    auto proc = [](Integer, WPARAM, LPARAM) -> LRESULT { return 0; };
    EXPECT_EQ(SetWindowsHookEx(WH_CBT, proc, nullptr, 0), nullptr);
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, nullptr, nullptr, 0), nullptr);
    // A thread number that is not the caller's is refused. The hooks above were installed with 0
    // or with the current thread's own number.
    EXPECT_EQ(SetWindowsHookEx(WH_KEYBOARD, proc, nullptr, GetCurrentThreadId() + 2), nullptr);
    EXPECT_EQ(CallNextHookEx(nullptr, 0, 0, 0), 0) << "outside a chain";
}

} // namespace
} // namespace velmora
