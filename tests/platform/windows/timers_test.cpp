/*
 * Checks SetTimer and KillTimer against a test clock that delivers each due timer while it
 * advances. The fixture makes one window whose WM_TIMER handler logs the timer id and the tick
 * count, and most tests compare that log with the expected firings. Other tests swap in a handler
 * that kills, changes or destroys while timers are firing, or give the timer a procedure of its
 * own.
 */
#include "platform/windows/timers.h"

#include "platform/rtl/clock.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class TimerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FWnd = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
        // Logs the tick count seen inside the handler, which shows whether the clock stands at the
        // due moment or already at the end of the step.
        On(FWnd, WM_TIMER, [this](HWND, UINT, WPARAM id, LPARAM, bool& handled) {
            FFired.push_back({UINT_PTR(id), GetTickCount()});
            handled = true;
            return LRESULT(0);
        });
    }
    struct TFire {
        UINT_PTR Id;
        Cardinal At;
        bool operator==(const TFire&) const = default;
    };
    HWND FWnd = nullptr;
    std::vector<TFire> FFired;
};

TEST_F(TimerTest, FiresAtItsDueTimesAndNotBefore) {
    EXPECT_EQ(SetTimer(FWnd, 1, 100), 1u);
    Clock::Advance(99);
    EXPECT_TRUE(FFired.empty());
    Clock::Advance(1);
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 100}}));
    // a long step fires every due moment, each reading its own time
    Clock::Advance(350);
    // The step goes from 100 to 450 and passes 200, 300 and 400. The clock then stands at 450,
    // with the next firing due at 500.
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 100}, {1, 200}, {1, 300}, {1, 400}}));
    EXPECT_EQ(GetTickCount(), 450u);
}

TEST_F(TimerTest, SeveralTimersFireInDueOrder) {
    SetTimer(FWnd, 1, 300);
    SetTimer(FWnd, 2, 200);
    SetTimer(FWnd, 3, 200); // same moment as 2: set later, fires later
    Clock::Advance(600);
    // At 600 all three timers are due together and fire in the order in which they were set.
    EXPECT_EQ(FFired, (std::vector<TFire>{{2, 200}, {3, 200}, {1, 300}, {2, 400}, {3, 400}, {1, 600}, {2, 600}, {3, 600}}));
}

TEST_F(TimerTest, SettingAgainRestartsAndKillingStops) {
    SetTimer(FWnd, 1, 100);
    Clock::Advance(60);
    SetTimer(FWnd, 1, 100); // restarts from now
    Clock::Advance(60);
    // The clock is at 120. The first setting would have fired at 100, but the restart at 60 moved
    // the due time to 160.
    EXPECT_TRUE(FFired.empty());
    Clock::Advance(40);
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 160}}));
    EXPECT_TRUE(KillTimer(FWnd, 1));
    // The timer is already gone, so a second kill reports failure.
    EXPECT_FALSE(KillTimer(FWnd, 1));
    Clock::Advance(1000);
    EXPECT_EQ(FFired.size(), 1u);
}

TEST_F(TimerTest, AHandlerMayKillOrChangeTimers) {
    SetTimer(FWnd, 1, 100);
    SetTimer(FWnd, 2, 100);
    // Takes the place of the handler from SetUp, so each firing is logged once.
    On(FWnd, WM_TIMER, [this](HWND h, UINT, WPARAM id, LPARAM, bool& handled) {
        FFired.push_back({UINT_PTR(id), GetTickCount()});
        if (id == 1) {
            KillTimer(h, 2);    // due at the same moment: does not fire
            SetTimer(h, 1, 50); // a new interval, counted from now
        }
        handled = true;
        return LRESULT(0);
    });
    Clock::Advance(200);
    // Timer 1 fires at 100 and then every 50 ms, at 150 and 200.
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 100}, {1, 150}, {1, 200}}));
}

TEST_F(TimerTest, AWindowDestroyedByItsTimerStopsAllItsTimers) {
    SetTimer(FWnd, 1, 100);
    SetTimer(FWnd, 2, 100);
    On(FWnd, WM_TIMER, [this](HWND h, UINT, WPARAM id, LPARAM, bool& handled) {
        FFired.push_back({UINT_PTR(id), GetTickCount()});
        // Timer 2 is due at this same moment, but it goes with the window and is never logged.
        DestroyWindow(h);
        handled = true;
        return LRESULT(0);
    });
    Clock::Advance(500);
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 100}}));
    EXPECT_EQ(SetTimer(FWnd, 1, 100), 0u) << "no timers on a destroyed window";
}

TEST_F(TimerTest, TimerProceduresAndThreadTimers) {
    std::vector<std::pair<UINT_PTR, DWORD>> calls;
    // Without a window the id passed in is not used; SetTimer picks one and returns it, and that
    // id is needed to kill the timer.
    const UINT_PTR a = SetTimer(nullptr, 0, 30, [&](HWND h, UINT msg, UINT_PTR id, DWORD time) {
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(msg, UINT(WM_TIMER));
        calls.push_back({id, time});
    });
    const UINT_PTR b = SetTimer(nullptr, 0, 20, [&](HWND, UINT, UINT_PTR id, DWORD time) {
        calls.push_back({id, time});
        KillTimer(nullptr, id); // one shot
    });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    // a window timer with a procedure calls it instead of the window
    SetTimer(FWnd, 7, 25, [&](HWND h, UINT, UINT_PTR id, DWORD time) {
        EXPECT_EQ(h, FWnd);
        calls.push_back({id, time});
        KillTimer(h, id);
    });
    Clock::Advance(60);
    // The 30 ms timer repeats at 60, while the other two kill themselves on their first call.
    EXPECT_EQ(calls, (std::vector<std::pair<UINT_PTR, DWORD>>{{b, 20}, {7, 25}, {a, 30}, {a, 60}}));
    EXPECT_TRUE(FFired.empty());
    // This timer still runs and its procedure refers to the local calls, so it must be stopped
    // before the test returns.
    KillTimer(nullptr, a);
}

TEST_F(TimerTest, IntervalsAreClamped) {
    SetTimer(FWnd, 1, 0); // the minimum, 10 ms
    Clock::Advance(25);
    // An interval of 0 is raised to 10, so 25 ms hold two firings.
    EXPECT_EQ(FFired, (std::vector<TFire>{{1, 10}, {1, 20}}));
}

} // namespace
} // namespace velmora
