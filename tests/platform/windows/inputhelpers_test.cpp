// The tests' input helpers take the path real input takes.
#include "tests/support/input.h"

#include "platform/rtl/clock.h"
#include "platform/windows/hooks.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

// Sets up a focused child whose client origin is at screen (110, 110), from the form's (100, 100)
// plus (10, 10). Expected drag coordinates below are counted from there.
class InputHelpersTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 300, 200));
        FEdit = Make("edit", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 200, 30), FForm);
        SetFocus(FEdit);
        test::ProcessInput();
        ClearLog();
    }
    // Joins the characters logged for the edit window in the order of arrival, so that typed text
    // can be compared with what was received.
    String Typed() {
        String s;
        for (auto& l : Logged(FEdit, WM_CHAR)) s += Char(l.WParam);
        return s;
    }
    HWND FForm = nullptr, FEdit = nullptr;
};

TEST_F(InputHelpersTest, TypedTextArrivesAsCharactersThroughTheHooks) {
    Integer hooked = 0;
    HHOOK hook = SetWindowsHookEx(WH_KEYBOARD, [&](Integer code, WPARAM vk, LPARAM data) -> LRESULT {
        if (!(data & KF_UP)) ++hooked;
        return CallNextHookEx(nullptr, code, vk, data);
    }, nullptr, 0);
    test::TypeText(u"Hi, Zoë! \x01");
    EXPECT_EQ(Typed(), u"Hi, Zoë! \x01");
    // the hook saw every key: H (with Shift) i , space Z (with Shift) o ! (with Shift) space Ctrl+A; ë has no key
    EXPECT_EQ(hooked, 14);
    UnhookWindowsHookEx(hook);
}

TEST_F(InputHelpersTest, KeysWithShiftStates) {
    test::KeyPress(VK_TAB, {ssShift});
    test::KeyPress('S', {ssCtrl});
    // The shift keys are pressed as keys of their own, so the four presses are Shift, Tab, Ctrl
    // and S.
    EXPECT_EQ(Trace({WM_KEYDOWN}), (Strings{"edit:WM_KEYDOWN", "edit:WM_KEYDOWN", "edit:WM_KEYDOWN", "edit:WM_KEYDOWN"}));
    // Ctrl with a letter gives the letter's place in the alphabet, and S is the 19th.
    EXPECT_EQ(Char(Logged(FEdit, WM_CHAR).back().WParam), Char(19)) << "Ctrl+S";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "released again";
    test::KeyDown(VK_MENU);
    test::KeyPress(VK_F4);
    test::KeyUp(VK_MENU);
    // The two system presses are Alt itself and F4.
    EXPECT_EQ(Count(FEdit, WM_SYSKEYDOWN), 2u);
}

TEST_F(InputHelpersTest, ClicksDoubleClicksWheelAndDrags) {
    test::Click(FEdit, {5, 5});
    ASSERT_EQ(Count(FEdit, WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(LParamToPoint(Logged(FEdit, WM_LBUTTONDOWN)[0].LParam), Point(5, 5));
    test::Click(FEdit, {5, 5}, ssRight, {ssCtrl});
    ASSERT_EQ(Count(FEdit, WM_RBUTTONDOWN), 1u);
    EXPECT_EQ(Logged(FEdit, WM_RBUTTONDOWN)[0].WParam, MK_RBUTTON | MK_CONTROL);
    // Moving the clock on keeps the clicks above from pairing with the first press of the double
    // click.
    Clock::Advance(1000);
    ClearLog();
    test::DoubleClick(FEdit, {7, 7});
    EXPECT_EQ(Trace({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONUP}),
              (Strings{"edit:WM_LBUTTONDOWN", "edit:WM_LBUTTONUP", "edit:WM_LBUTTONDBLCLK", "edit:WM_LBUTTONUP"}));
    // No window is named for the wheel; it reaches the edit window because that has the focus.
    test::Wheel(-WHEEL_DELTA);
    EXPECT_EQ(Count(FEdit, WM_MOUSEWHEEL), 1u);
    // a drag with the capture taken on the press keeps going outside the window
    On(FEdit, WM_LBUTTONDOWN, [](HWND h, UINT, WPARAM, LPARAM, bool&) {
        SetCapture(h);
        return LRESULT(0);
    });
    On(FEdit, WM_LBUTTONUP, [](HWND, UINT, WPARAM, LPARAM, bool&) {
        ReleaseCapture();
        return LRESULT(0);
    });
    Clock::Advance(1000);
    ClearLog();
    test::DragTo(test::ScreenPoint(FEdit, {10, 10}), {600, 500}, 3);
    auto moves = Logged(FEdit, WM_MOUSEMOVE);
    // The drag was asked for in 3 steps and gives one move more than that.
    ASSERT_EQ(moves.size(), 4u);
    // The last point comes to (490, 390) in a window of 200 by 30, which it can receive only
    // because of the capture taken on the press.
    EXPECT_EQ(LParamToPoint(moves.back().LParam), Point(600 - 110, 500 - 110));
    EXPECT_EQ(Count(FEdit, WM_LBUTTONUP), 1u);
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
} // namespace velmora
