/*
 * Pins down the order in which messages leave the queue and what happens when it is empty. Posted
 * messages come first, WM_QUIT after them, and WM_PAINT when nothing else waits. The tests either
 * take messages by hand with PeekMessage and GetMessage, or let Pump dispatch them to handlers
 * installed with On. Two tests install a message waiter, a callback the queue asks for input when
 * it has none, and must remove it again before they return. The last test feeds keyboard input and
 * checks the characters made from it.
 */
#include "platform/windows/queue.h"

#include "platform/windows/keyboard.h"
#include "platform/windows/timers.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class QueueTest : public WindowTest {};

TEST_F(QueueTest, APostedMessageRunsAfterTheCurrentHandler) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    std::vector<std::string> order;
    // The posted message has to wait until this handler has returned, while the sent one runs
    // nested inside it. That is why "sent" lands between the two handler entries although it was
    // requested after the post.
    On(h, WM_USER, [&](HWND w, UINT, WPARAM, LPARAM, bool& handled) {
        order.push_back("handler starts");
        PostMessage(w, WM_USER + 1, 0, 0);
        SendMessage(w, WM_USER + 2, 0, 0); // a sent message runs at once
        order.push_back("handler ends");
        handled = true;
        return LRESULT(0);
    });
    On(h, WM_USER + 1, [&](HWND, UINT, WPARAM, LPARAM, bool&) {
        order.push_back("posted");
        return LRESULT(0);
    });
    On(h, WM_USER + 2, [&](HWND, UINT, WPARAM, LPARAM, bool&) {
        order.push_back("sent");
        return LRESULT(0);
    });
    PostMessage(h, WM_USER, 0, 0);
    EXPECT_TRUE(order.empty()) << "posting runs nothing";
    Pump();
    EXPECT_EQ(order, (Strings{"handler starts", "sent", "handler ends", "posted"}));
}

TEST_F(QueueTest, PeekFiltersByWindowAndRange) {
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    // The wParam values 1, 2 and 3 serve as tags, so the checks below can tell which message was
    // taken.
    PostMessage(a, WM_USER, 1, 0);
    PostMessage(b, WM_USER + 5, 2, 0);
    PostMessage(nullptr, WM_USER + 9, 3, 0);
    TMsg m;
    // NOREMOVE leaves it there
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 1u);
    // a window filter skips the others
    ASSERT_TRUE(PeekMessage(m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    // a range filter
    EXPECT_FALSE(PeekMessage(m, nullptr, WM_USER + 1, WM_USER + 8, PM_REMOVE));
    // Both ends of the range are inclusive. Messages 1 and 3 are left at this point: WM_USER + 1
    // to WM_USER + 8 misses both, and raising the upper end by one lets in message 3.
    ASSERT_TRUE(PeekMessage(m, nullptr, WM_USER + 1, WM_USER + 9, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 3u);
    // thread messages only
    EXPECT_FALSE(PeekMessage(m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, a);
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, QuitComesAfterPostedMessagesAndEndsGetMessage) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    // Quit is requested before the other message is posted, yet it is delivered after it: it is
    // held back until the posted messages are gone.
    PostQuitMessage(3);
    PostMessage(h, WM_USER, 0, 0);
    TMsg m;
    // Compared with TRUE and not merely tested for non-zero, because GetMessage can also answer -1
    // for failure.
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_USER));
    // WM_QUIT passes any range filter
    EXPECT_EQ(GetMessage(m, nullptr, WM_USER, WM_USER), FALSE);
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    // a modal loop that sees it posts it again for the outer loop
    PostQuitMessage(Integer(m.wParam));
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(QueueTest, GetMessageFailsWhenNothingCanArrive) {
    TMsg m;
    // With no waiter, no timer and no posted message, waiting could never end, so the call reports
    // an error. -1 also keeps this apart from the 0 that means WM_QUIT.
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), -1) << "a headless queue never blocks";
    EXPECT_FALSE(WaitMessage());
}

TEST_F(QueueTest, PresenterWaiterIsAskedAndCanDeliver) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    Integer waits = 0;
    // Answering true tells the queue that something may have arrived, so GetMessage looks again
    // and finds the message posted here. One call is enough, which waits confirms.
    SetMessageWaiter([&](UInt64) {
        ++waits;
        PostMessage(h, WM_USER, 0, 0);
        return true;
    });
    TMsg m;
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, UINT(WM_USER));
    EXPECT_EQ(waits, 1);
    // The waiter refers to local variables of this test, so it must be gone before they are.
    SetMessageWaiter(nullptr);
}

TEST_F(QueueTest, PeekMessagePollsThePresenterWithoutWaiting) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    std::vector<UInt64> timeouts;
    bool deliver = false;
    SetMessageWaiter([&](UInt64 timeout) {
        timeouts.push_back(timeout);
        TMsg inner;
        // Peeking from inside the waiter re-enters the queue. If that asked the waiter again it
        // would recurse without end; exactly two recorded timeouts for two outer calls show that
        // it does not.
        PeekMessage(inner, nullptr, 0, 0, PM_NOREMOVE); // must not ask again
        if (deliver) PostMessage(h, WM_KEYDOWN, VK_ESCAPE, 0);
        return deliver;
    });
    TMsg m;
    EXPECT_FALSE(PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    deliver = true;
    EXPECT_TRUE(PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, WPARAM(VK_ESCAPE));
    // A timeout of 0 means poll and return at once. PeekMessage must never block, so it passes 0
    // whether or not input is delivered.
    EXPECT_EQ(timeouts, (std::vector<UInt64>{0, 0}));
    SetMessageWaiter(nullptr);
}

TEST_F(QueueTest, PaintComesOnlyWhenNothingElseIsWaiting) {
    HWND h = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
    Pump();
    ClearLog();
    // Invalidated before the message is posted, so the order checked below comes from priority and
    // not from arrival.
    InvalidateRect(h, nullptr, FALSE);
    PostMessage(h, WM_USER, 0, 0);
    Pump();
    EXPECT_EQ(Trace({WM_USER, WM_PAINT}), (Strings{"w:WM_USER", "w:WM_PAINT"}));
    // PM_REMOVE does not take WM_PAINT away: it comes back until validated
    InvalidateRect(h, nullptr, FALSE);
    TMsg m;
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_PAINT));
    ValidateRect(h, nullptr);
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, AProcedureThatIgnoresPaintDoesNotSpinTheLoop) {
    HWND h = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
    // The update region is still there when this handler returns, and with it the reason for
    // another WM_PAINT. Pump must still come to an end, after delivering a single one.
    On(h, WM_PAINT, [](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        handled = true; // neither BeginPaint nor ValidateRect
        return LRESULT(0);
    });
    InvalidateRect(h, nullptr, TRUE);
    Pump();
    EXPECT_EQ(Count(h, WM_PAINT), 1u);
}

TEST_F(QueueTest, MessagesOfADestroyedWindowAreDropped) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(nullptr, WM_USER + 1, 0, 0);
    // Removes the window's own pending message but leaves the one posted without a window, which
    // belongs to the thread.
    DestroyWindow(h);
    TMsg m;
    ASSERT_TRUE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, UINT(WM_USER + 1));
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_REMOVE));
    // A message fetched earlier can outlive its window. Dispatching it to the dead handle calls no
    // procedure and answers 0.
    EXPECT_EQ(DispatchMessage(TMsg{h, WM_USER, 0, 0, 0, {}}), 0);
}

TEST_F(QueueTest, BroadcastReachesEveryTopLevelWindow) {
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND c = Make("c", WS_CHILD, Bounds(0, 0, 5, 5), b);
    const UINT msg = RegisterWindowMessage(u"VelmoraQueueTestBroadcast");
    SendMessage(HWND_BROADCAST, msg, 0, 0);
    EXPECT_EQ(Count(a, msg), 1u);
    EXPECT_EQ(Count(b, msg), 1u);
    // A broadcast goes to top-level windows; c is a child of b and is passed over.
    EXPECT_EQ(Count(c, msg), 0u);
    PostMessage(HWND_BROADCAST, msg, 1, 0);
    Pump();
    EXPECT_EQ(Count(a, msg), 2u);
}

TEST_F(QueueTest, TranslateMessageTypesCharactersFromTheKeyState) {
    HWND h = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 10, 10));
    // Key messages go to the window with the focus, so without this none of the characters would
    // reach h.
    SetFocus(h);
    struct TCase {
        std::vector<Word> held;
        Word key;
        Char expected; // 0: no WM_CHAR
    };
    // Control with a letter gives the letter's place in the alphabet, so C gives 3. Arrow and
    // function keys produce no character, which the table writes as 0.
    const TCase cases[] = {
        {{}, 'A', u'a'},         {{VK_SHIFT}, 'A', u'A'},  {{}, '1', u'1'},          {{VK_SHIFT}, '1', u'!'},
        {{VK_CONTROL}, 'C', 3},  {{}, VK_RETURN, 13},      {{}, VK_BACK, 8},         {{}, VK_ESCAPE, 27},
        {{}, VK_LEFT, 0},        {{}, VK_F2, 0},           {{VK_SHIFT}, VK_OEM_2, u'?'}, {{}, VK_SPACE, u' '},
    };
    for (const TCase& c : cases) {
        ClearLog();
        // Modifiers go down before the key and up after it, so no case leaks its state into the
        // next. The releases are queued before Pump runs, so translation has to use the key state
        // that held at the key's place in the queue, not the final one.
        for (Word k : c.held) QueueKeyInput(k, true);
        QueueKeyInput(c.key, true);
        QueueKeyInput(c.key, false);
        for (Word k : c.held) QueueKeyInput(k, false);
        Pump();
        auto chars = Logged(h, WM_CHAR);
        if (c.expected == 0) {
            EXPECT_TRUE(chars.empty()) << c.key;
        } else {
            // Exactly one character per press and release: the key-up must not type a second one.
            // ASSERT stops here on a wrong count, before chars[0] is read.
            ASSERT_EQ(chars.size(), 1u) << c.key;
            EXPECT_EQ(Char(chars[0].WParam), c.expected) << c.key;
        }
    }
    // Caps Lock toggles letters
    QueueKeyInput(VK_CAPITAL, true);
    QueueKeyInput(VK_CAPITAL, false);
    ClearLog();
    QueueKeyInput('Q', true);
    Pump();
    ASSERT_EQ(Count(h, WM_CHAR), 1u);
    EXPECT_EQ(Char(Logged(h, WM_CHAR)[0].WParam), u'Q');
    // a character without a key
    ClearLog();
    // Text input that no key combination stands for arrives as WM_CHAR directly.
    QueueCharInput(u'€');
    Pump();
    ASSERT_EQ(Count(h, WM_CHAR), 1u);
    EXPECT_EQ(Char(Logged(h, WM_CHAR)[0].WParam), u'€');
}

} // namespace
} // namespace velmora
