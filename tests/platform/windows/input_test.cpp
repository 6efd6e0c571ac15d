/*
 * Checks how queued keyboard and mouse input becomes window messages. Input waits until Pump takes
 * it: keys go to the focused window or else to the active one, and mouse messages go to the
 * capturing window or else to the one under the cursor. The tests then read targets, order and
 * parameters from the log. Many expected numbers rest on the fixture's geometry, a form at (100,
 * 100) holding a panel at screen (150, 150) whose border puts its client origin at (151, 151).
 * Clock time is moved by hand, so double clicks do not depend on how fast the tests run.
 */
#include "platform/windows/input.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/hooks.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/mouse.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/region.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class InputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // a form at (100, 100) with a bordered panel inside
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 400, 300));
        FPanel = Make("panel", WS_CHILD | WS_VISIBLE | WS_BORDER, Bounds(50, 50, 100, 80), FForm);
        Pump();
        ClearLog();
    }
    // Queues a press and its release at a screen point, without pumping. It relies on a button's
    // up message being numbered one above its down message, as with WM_LBUTTONDOWN 0x201 and
    // WM_LBUTTONUP 0x202, so down must be a down message.
    void Click(TPoint p, UINT down = WM_LBUTTONDOWN) {
        QueueMouseInput(down, p);
        QueueMouseInput(down + 1, p);
    }
    HWND FForm = nullptr, FPanel = nullptr;
};

TEST_F(InputTest, KeysGoToTheFocusedWindowWithTheirKeyData) {
    SetFocus(FPanel);
    QueueKeyInput(VK_LEFT, true);
    QueueKeyInput(VK_LEFT, true); // auto-repeat
    QueueKeyInput(VK_LEFT, false);
    Pump();
    auto downs = Logged(FPanel, WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].WParam, WPARAM(VK_LEFT));
    EXPECT_EQ(downs[0].LParam & KF_REPEATMASK, 1);
    // Bits 16 to 23 of the key data hold the scan code. The left arrow shares 0x4B with the 4 on
    // the numeric pad, and the extended flag checked next tells the two apart.
    EXPECT_EQ((downs[0].LParam >> 16) & 0xFF, 0x4B) << "scan code";
    EXPECT_TRUE(downs[0].LParam & KF_EXTENDED);
    EXPECT_FALSE(downs[0].LParam & KF_REPEAT);
    EXPECT_TRUE(downs[1].LParam & KF_REPEAT) << "the key was already down";
    auto ups = Logged(FPanel, WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_TRUE(ups[0].LParam & KF_UP);
    // The repeat bit gives the state before the message, and a key being released was down.
    EXPECT_TRUE(ups[0].LParam & KF_REPEAT);
}

TEST_F(InputTest, AltMakesSystemKeysAndNoFocusSendsThemToTheActiveWindow) {
    SetFocus(FPanel);
    QueueKeyInput(VK_MENU, true);
    QueueKeyInput('F', true);
    QueueKeyInput('F', false);
    QueueKeyInput(VK_MENU, false);
    Pump();
    // Alt and F make the two system presses, and F also makes the character. WM_KEYDOWN and
    // WM_CHAR are in the filter to show that the plain kinds do not come along.
    EXPECT_EQ(Trace({WM_KEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR}),
              (Strings{"panel:WM_SYSKEYDOWN", "panel:WM_SYSKEYDOWN", "panel:WM_SYSCHAR"}));
    ASSERT_EQ(Count(FPanel, WM_SYSCHAR), 1u);
    EXPECT_EQ(Char(Logged(FPanel, WM_SYSCHAR)[0].WParam), u'f');
    EXPECT_TRUE(KeyDataToShiftState(LONG(Logged(FPanel, WM_SYSCHAR)[0].LParam)).Contains(ssAlt));
    ClearLog();
    SetFocus(nullptr);
    // Alt was released above, so it is the missing focus that makes G a system key here.
    QueueKeyInput('G', true);
    Pump();
    EXPECT_EQ(Trace({WM_KEYDOWN, WM_SYSKEYDOWN}), (Strings{"form:WM_SYSKEYDOWN"}));
    // nothing active: the key is dropped, its state still changes
    SetActiveWindow(nullptr);
    QueueKeyInput('H', true);
    Pump();
    EXPECT_LT(GetKeyState('H'), 0);
}

TEST_F(InputTest, KeyStateFollowsTheMessagesTaken) {
    SetFocus(FPanel);
    SHORT stateInHandler = 0;
    On(FPanel, WM_KEYDOWN, [&](HWND, UINT, WPARAM wp, LPARAM, bool&) {
        // The state is read while S is being handled, which is after the Shift press ahead of it
        // was taken from the queue.
        if (wp == 'S') stateInHandler = GetKeyState(VK_SHIFT);
        return LRESULT(0);
    });
    QueueKeyInput(VK_SHIFT, true);
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0) << "the physical state at once";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "the message state once taken";
    QueueKeyInput('S', true);
    Pump();
    EXPECT_LT(stateInHandler, 0);
    EXPECT_LT(GetKeyState(VK_LSHIFT), 0) << "Shift stands for the left key";
    Byte keys[256];
    GetKeyboardState(keys);
    EXPECT_TRUE(keys[VK_SHIFT] & 0x80);
    // This clears a copy. The state that GetKeyState reads changes when the table is written back
    // on the next line.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // Key code 0 is refused with an exception instead of being queued.
    EXPECT_THROW(QueueKeyInput(0, true), EArgumentException);
}

TEST_F(InputTest, MouseMessagesGoToTheWindowUnderTheCursor) {
    // form client at (100,100); panel at (150,150), its client 1 pixel inside the border
    QueueMouseInput(WM_MOUSEMOVE, {160, 170});
    Click({160, 170});
    Click({120, 110});
    Click({150, 150}); // on the panel's border: non-client
    Pump();
    auto downs = Logged(FPanel, WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    // The screen point (160, 170) less the panel's client origin (151, 151) gives (9, 19).
    EXPECT_EQ(LParamToPoint(downs[0].LParam), Point(9, 19)) << "client coordinates";
    EXPECT_EQ(downs[0].WParam, MK_LBUTTON);
    ASSERT_EQ(Count(FForm, WM_LBUTTONDOWN), 1u);
    // The form has no border, so (120, 110) less (100, 100) gives (20, 10).
    EXPECT_EQ(LParamToPoint(Logged(FForm, WM_LBUTTONDOWN)[0].LParam), Point(20, 10));
    auto nc = Logged(FPanel, WM_NCLBUTTONDOWN);
    ASSERT_EQ(nc.size(), 1u);
    // A non-client message carries the hit-test code in wParam, where the client message above
    // carries the buttons held.
    EXPECT_EQ(LRESULT(nc[0].WParam), HTBORDER);
    EXPECT_EQ(LParamToPoint(nc[0].LParam), Point(150, 150)) << "screen coordinates";
    // the cursor shape is asked for before each message
    EXPECT_EQ(Trace({WM_SETCURSOR, WM_MOUSEMOVE}).front(), "panel:WM_SETCURSOR");
    TPoint p;
    GetCursorPos(p);
    EXPECT_EQ(p, Point(150, 150));
}

TEST_F(InputTest, AnUntakenRightClickAsksForTheContextMenuAtTheCursor) {
    // the panel's client area starts one border pixel inside (150, 150)
    Click(Point(160, 170), WM_RBUTTONDOWN);
    Pump();
    auto onPanel = Logged(FPanel, WM_CONTEXTMENU);
    ASSERT_EQ(onPanel.size(), 1u);
    EXPECT_EQ(HWND(onPanel[0].WParam), FPanel);
    EXPECT_EQ(LParamToPoint(onPanel[0].LParam), Point(160, 170));
    // the child passes it on to its parent, as the default procedure does
    EXPECT_EQ(Count(FForm, WM_CONTEXTMENU), 1u);
}

TEST_F(InputTest, CaptureTakesAllMouseInput) {
    SetCapture(FPanel);
    QueueMouseInput(WM_MOUSEMOVE, {10, 20}); // far outside everything
    Click({120, 110});
    Pump();
    auto moves = Logged(FPanel, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // Coordinates stay relative to the capturing window and may be negative, here (-141, -131).
    EXPECT_EQ(LParamToPoint(moves[0].LParam), Point(10 - 151, 20 - 151));
    EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(Count(FPanel, WM_SETCURSOR), 0u) << "no cursor questions while captured";
}

TEST_F(InputTest, DoubleClicksByTimeAndDistance) {
    SetDoubleClickTime(300);
    // Describes a second click judged against a first one at (160, 170). pause is the clock
    // advance between the two, in the unit of the 300 set above, and second is where the later
    // click lands. A pause of exactly 300 still counts and 301 does not; 2 pixels off in both
    // directions still count, and 3 in one direction do not.
    struct TCase {
        const char* name;
        UInt64 pause;
        TPoint second;
        bool expectDouble;
    };
    const TCase cases[] = {
        {"quick, same place", 100, {160, 170}, true},
        {"at the time limit", 300, {160, 170}, true},
        {"too slow", 301, {160, 170}, false},
        {"within the distance", 0, {162, 172}, true},
        {"too far", 0, {163, 170}, false},
    };
    for (const TCase& c : cases) {
        ClearLog();
        Clock::Advance(1000); // forget the last click
        Click({160, 170});
        Pump();
        Clock::Advance(c.pause);
        Click(c.second);
        Pump();
        EXPECT_EQ(Count(FPanel, WM_LBUTTONDBLCLK), c.expectDouble ? 1u : 0u) << c.name;
        // The double click message replaces the second press instead of following it, so one
        // WM_LBUTTONDOWN remains for a double click and two for separate clicks.
        EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), c.expectDouble ? 1u : 2u) << c.name;
    }
    // a third quick click is a single one again; a class without CS_DBLCLKS never gets doubles
    ClearLog();
    Clock::Advance(1000);
    for (int i = 0; i < 3; ++i) Click({160, 170});
    Pump();
    EXPECT_EQ(Trace({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
              (Strings{"panel:WM_LBUTTONDOWN", "panel:WM_LBUTTONDBLCLK", "panel:WM_LBUTTONDOWN"}));
    HWND plain = Make("plain", WS_CHILD | WS_VISIBLE, Bounds(200, 0, 50, 50), FForm, 0, u"TestWndPlain");
    ClearLog();
    // The plain window starts at (300, 100) on the screen, so both clicks land 10 pixels inside
    // it.
    Click({310, 110});
    Click({310, 110});
    Pump();
    EXPECT_EQ(Count(plain, WM_LBUTTONDOWN), 2u);
    EXPECT_EQ(Count(plain, WM_LBUTTONDBLCLK), 0u);
}

TEST_F(InputTest, WheelGoesToTheFocusAndBubblesToTheParent) {
    SetFocus(FPanel);
    // (300, 300) is over the form but outside the panel, so a message logged for the panel shows
    // that the wheel follows the focus and not the cursor.
    QueueMouseInput(WM_MOUSEWHEEL, {300, 300}, -WHEEL_DELTA);
    Pump();
    auto panel = Logged(FPanel, WM_MOUSEWHEEL);
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(panel[0].WParam), -120);
    // Wheel messages carry screen coordinates, so nothing is subtracted here.
    EXPECT_EQ(LParamToPoint(panel[0].LParam), Point(300, 300));
    EXPECT_EQ(Count(FForm, WM_MOUSEWHEEL), 1u) << "the default passes it to the parent";
}

TEST_F(InputTest, AClickActivatesAnInactiveForm) {
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, Bounds(600, 100, 100, 100));
    // Creating a visible popup activated it, which leaves the form inactive for the click that
    // follows.
    EXPECT_EQ(GetActiveWindow(), other);
    ClearLog();
    Click({160, 170});
    Pump();
    EXPECT_EQ(GetActiveWindow(), FForm);
    // The clicked child is asked about activation first and passes the question to its parent. The
    // old window then hears that it loses activation before the form gains it, and the press comes
    // after that. The last two cursor messages belong to the release.
    EXPECT_EQ(Trace({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
              (Strings{"panel:WM_MOUSEACTIVATE", "form:WM_MOUSEACTIVATE", "other:WM_ACTIVATE", "form:WM_ACTIVATE",
                       "panel:WM_SETCURSOR", "form:WM_SETCURSOR", "panel:WM_LBUTTONDOWN", "panel:WM_SETCURSOR",
                       "form:WM_SETCURSOR"}));
    ASSERT_EQ(Count(FForm, WM_ACTIVATE), 1u);
    // The low word of wParam tells an activation by mouse click from one by other means.
    EXPECT_EQ(LOWORD(Logged(FForm, WM_ACTIVATE)[0].WParam), WA_CLICKACTIVE);
    // a window may take the activation and eat the click
    SetActiveWindow(other);
    // The question reaches the form through the clicked panel, so the form's answer decides the
    // fate of a click on its child.
    On(FForm, WM_MOUSEACTIVATE, [](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        handled = true;
        return MA_ACTIVATEANDEAT;
    });
    ClearLog();
    Click({160, 170});
    Pump();
    EXPECT_EQ(GetActiveWindow(), FForm);
    EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), 0u);
    // The release was queued separately and is not eaten with the press.
    EXPECT_EQ(Count(FPanel, WM_LBUTTONUP), 1u);
}

TEST_F(InputTest, DisabledWindowsGetNoClicks) {
    EnableWindow(FPanel, FALSE);
    Click({160, 170});
    Pump();
    EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), 0u);
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 1u) << "a disabled child gives way to its parent";
    EnableWindow(FForm, FALSE); // as under a modal form
    ClearLog();
    Click({120, 110});
    Pump();
    // The form was made without a parent that could take the press in its place.
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 0u);
}

TEST_F(InputTest, MouseLeaveIsPostedOnceWhenTheCursorLeaves) {
    QueueMouseInput(WM_MOUSEMOVE, {160, 170});
    Pump();
    TTrackMouseEvent tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = FPanel;
    EXPECT_TRUE(TrackMouseEvent(tme));
    TTrackMouseEvent q;
    q.dwFlags = TME_QUERY;
    TrackMouseEvent(q);
    EXPECT_EQ(q.hwndTrack, FPanel);
    QueueMouseInput(WM_MOUSEMOVE, {165, 170});
    Pump();
    EXPECT_EQ(Count(FPanel, WM_MOUSELEAVE), 0u);
    QueueMouseInput(WM_MOUSEMOVE, {120, 110});
    // A second move outside the panel shows that the first leave used up the request, so the count
    // below stays at one.
    QueueMouseInput(WM_MOUSEMOVE, {125, 110});
    Pump();
    EXPECT_EQ(Count(FPanel, WM_MOUSELEAVE), 1u);
    // asking while the cursor is elsewhere reports the leave at once
    EXPECT_TRUE(TrackMouseEvent(tme));
    Pump();
    EXPECT_EQ(Count(FPanel, WM_MOUSELEAVE), 2u);
    tme.dwFlags = TME_HOVER;
    EXPECT_FALSE(TrackMouseEvent(tme));
}

TEST_F(InputTest, AClickInsideAWindowRegionHitsItAndOutsideMisses) {
    // an elliptic panel, 100 x 80 at (150, 150) on the screen
    SetWindowRgn(FPanel, CreateEllipticRgn(0, 0, 100, 80), TRUE);
    EXPECT_EQ(WindowFromPoint({150 + 50, 150 + 40}), FPanel) << "the middle";
    // The ellipse is centred at (50, 40) with half axes of 50 and 40. For the corner point (2, 2),
    // (48/50) squared plus (38/40) squared is about 1.82, and a value above 1 lies outside.
    EXPECT_EQ(WindowFromPoint({150 + 2, 150 + 2}), FForm) << "a cut-off corner shows the form";
    Click({150 + 50, 150 + 40});
    Click({150 + 2, 150 + 2});
    Pump();
    EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 1u);
    // the region belongs to the window now; GetWindowRgn copies it
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    // The call fills a region the caller already has, which is why copy is created empty
    // beforehand. The copy stays with the caller and is deleted below, unlike the region handed to
    // the window.
    EXPECT_EQ(GetWindowRgn(FPanel, copy), COMPLEXREGION);
    EXPECT_EQ(TRegion::FromHandle(copy)->Shape, TRegionShape::Ellipse(Rect(0, 0, 100, 80)));
    DeleteObject(copy);
    // A null region makes the whole rectangle count again, cut-off corners included.
    SetWindowRgn(FPanel, nullptr, FALSE);
    EXPECT_EQ(WindowFromPoint({150 + 2, 150 + 2}), FPanel);
}

TEST_F(InputTest, AWindowDestroyedInsideItsOwnInputHandler) {
    On(FPanel, WM_LBUTTONDOWN, [](HWND h, UINT, WPARAM, LPARAM, bool& handled) {
        DestroyWindow(h);
        handled = true;
        return LRESULT(0);
    });
    SetFocus(FPanel);
    // Focus and capture are tied to the panel before it is destroyed, and a leave request follows
    // further down. After the destruction the first two have to read as null.
    SetCapture(FPanel);
    TTrackMouseEvent tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = FPanel;
    QueueMouseInput(WM_MOUSEMOVE, {160, 170});
    Pump();
    TrackMouseEvent(tme);
    Click({160, 170});
    Click({160, 170}); // would be a double click on the gone window
    QueueKeyInput('A', true);
    QueueMouseInput(WM_MOUSEWHEEL, {160, 170}, WHEEL_DELTA);
    Pump();
    EXPECT_FALSE(IsWindow(FPanel));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    // The release waiting behind the first press finds the panel gone and must not be logged for
    // it.
    EXPECT_EQ(Count(FPanel, WM_LBUTTONUP), 0u);
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 1u) << "the second press lands on the form";
    // The second press has the time and place of a double click, but it lands on a different
    // window from the first.
    EXPECT_EQ(Count(FForm, WM_LBUTTONDBLCLK), 0u);
    EXPECT_EQ(Count(FForm, WM_SYSKEYDOWN), 1u) << "no focus: the active form";
}

TEST_F(InputTest, AMouseHookRemovedInsideItselfWhileTheTargetGoes) {
    HHOOK hook = nullptr;
    hook = SetWindowsHookEx(WH_MOUSE, [&](Integer code, WPARAM msg, LPARAM lp) -> LRESULT {
        if (msg == WM_LBUTTONDOWN) {
            UnhookWindowsHookEx(hook);
            DestroyWindow(reinterpret_cast<const TMouseHookStruct*>(lp)->hwnd);
        }
        // The hook is already off the chain when it passes the event on, and the window the event
        // was meant for no longer exists.
        return CallNextHookEx(hook, code, msg, lp);
    }, nullptr, 0);
    Click({160, 170});
    Click({160, 170});
    Pump();
    EXPECT_FALSE(IsWindow(FPanel));
    EXPECT_EQ(Count(FPanel, WM_LBUTTONDOWN), 0u);
    // The first press took the panel away and removed the hook, so the second one reaches the form
    // underneath.
    EXPECT_EQ(Count(FForm, WM_LBUTTONDOWN), 1u);
}

TEST_F(InputTest, ScrollBarDraggingSendsScrollCodes) {
    HWND list = Make("list", WS_CHILD | WS_VISIBLE | WS_VSCROLL, Bounds(200, 0, 100, 117), FForm);
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    si.nMax = 99;
    // With a page of 10, the highest position is 99 - 10 + 1 = 90, the upper end used for the drag
    // below.
    si.nPage = 10;
    SetScrollInfo(list, SB_VERT, si, TRUE);
    ClearLog();
    // the bar runs from (383,100) down 117 pixels: arrows of 17, a track of 83
    const Integer x = 100 + 200 + 83 + 8;
    // x comes to 391, about the middle of the 17 pixel wide bar.
    Click({x, 105});       // the up arrow
    Click({x, 100 + 110}); // the down arrow
    Click({x, 100 + 80});  // the page below the thumb
    Pump();
    std::vector<Word> codes;
    for (auto& l : Logged(list, WM_VSCROLL)) codes.push_back(LOWORD(l.WParam));
    // A press on the bar gives its action code and the release gives SB_ENDSCROLL. The test sets
    // no new position in answer to these codes, so the thumb is still at the top for the drag
    // below.
    EXPECT_EQ(codes, (std::vector<Word>{SB_LINEUP, SB_ENDSCROLL, SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
    // drag the thumb (at the top: 17..25) down by 37 pixels of the 75 it can travel
    ClearLog();
    // The press takes hold 3 pixels below the thumb's upper edge at 17. It is the distance moved
    // that counts, 57 - 20 = 37, not the point where the thumb was taken.
    QueueMouseInput(WM_LBUTTONDOWN, {x, 100 + 20});
    QueueMouseInput(WM_MOUSEMOVE, {x, 100 + 57});
    QueueMouseInput(WM_LBUTTONUP, {x, 100 + 57});
    Pump();
    codes.clear();
    std::vector<Word> positions;
    for (auto& l : Logged(list, WM_VSCROLL)) {
        codes.push_back(LOWORD(l.WParam));
        positions.push_back(HIWORD(l.WParam));
    }
    EXPECT_EQ(codes, (std::vector<Word>{SB_THUMBTRACK, SB_THUMBPOSITION, SB_ENDSCROLL}));
    // 37 * 90 / 75 is 44.4, which comes out as 44.
    EXPECT_EQ(positions[0], 44) << "37 of 75 pixels over positions 0..90";
    EXPECT_EQ(positions[1], 44);
    EXPECT_EQ(Count(list, WM_MOUSEMOVE), 0u) << "the bar took the mouse while dragging";
}

} // namespace
} // namespace velmora
