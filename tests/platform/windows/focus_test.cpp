/*
 * Pins down how keyboard focus, window activation and mouse capture move between windows, and in
 * which order the windows are told. The fixture builds a form with two edits and puts the focus in
 * the first, and the tests then change the focus, disable or destroy windows or switch forms.
 * Trace compares the messages of the listed kinds in the order they arrived, across all windows.
 * Handlers installed with On step into a change halfway, which shows what state the system is in
 * at that moment.
 */
#include "platform/windows/focus.h"

#include "platform/rtl/exceptions.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class FocusTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 300, 200));
        FEdit1 = Make("edit1", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 20), FForm);
        FEdit2 = Make("edit2", WS_CHILD | WS_VISIBLE, Bounds(10, 40, 100, 20), FForm);
        SetFocus(FEdit1);
        // Cleared last, so that creation and the first focus change do not appear in the traces of
        // the tests.
        ClearLog();
    }
    HWND FForm = nullptr, FEdit1 = nullptr, FEdit2 = nullptr;
};

TEST_F(FocusTest, KillFocusComesBeforeSetFocus) {
    // Starts as a non-null marker, so that a handler that never ran cannot be mistaken for
    // GetFocus returning null.
    HWND seenDuringKill = reinterpret_cast<HWND>(1);
    On(FEdit1, WM_KILLFOCUS, [&](HWND, UINT, WPARAM wp, LPARAM, bool&) {
        EXPECT_EQ(reinterpret_cast<HWND>(wp), FEdit2) << "told who gets it";
        seenDuringKill = GetFocus();
        return LRESULT(0);
    });
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(FEdit2), FEdit1);
    EXPECT_EQ(Trace({WM_KILLFOCUS, WM_SETFOCUS}), (Strings{"edit1:WM_KILLFOCUS", "edit2:WM_SETFOCUS"}));
    EXPECT_EQ(seenDuringKill, FEdit1) << "the focus moves after WM_KILLFOCUS";
    ASSERT_EQ(Count(FEdit2, WM_SETFOCUS), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(Logged(FEdit2, WM_SETFOCUS)[0].WParam), FEdit1);
    EXPECT_EQ(GetFocus(), FEdit2);
    ClearLog();
    SetFocus(FEdit2);
    EXPECT_TRUE(FLog.empty()) << "no messages when it already has the focus";
}

TEST_F(FocusTest, AFocusChangeRefusedByAnExceptionStaysPut) {
    On(FEdit1, WM_KILLFOCUS, [](HWND, UINT, WPARAM, LPARAM, bool&) -> LRESULT {
        // The exception passes out through SetFocus. Since the focus moves only after WM_KILLFOCUS
        // returns, FEdit1 still has it and FEdit2 never hears of the attempt.
        throw EInvalidOperation(u"refused");
    });
    EXPECT_THROW(SetFocus(FEdit2), EInvalidOperation);
    EXPECT_EQ(GetFocus(), FEdit1);
    EXPECT_EQ(Count(FEdit2, WM_SETFOCUS), 0u);
}

TEST_F(FocusTest, AKillFocusHandlerThatMovesTheFocusWins) {
    HWND edit3 = Make("edit3", WS_CHILD | WS_VISIBLE, Bounds(10, 70, 100, 20), FForm);
    bool once = false;
    On(FEdit1, WM_KILLFOCUS, [&](HWND, UINT, WPARAM, LPARAM, bool&) {
        // FEdit1 still holds the focus while its handler runs, so the nested SetFocus sends it
        // WM_KILLFOCUS again. Without the flag the handler would call itself without end.
        if (!once) {
            once = true;
            SetFocus(edit3);
        }
        return LRESULT(0);
    });
    // When the handler returns, the outer call finds that the focus has gone to edit3 and gives up
    // its own move.
    SetFocus(FEdit2);
    EXPECT_EQ(GetFocus(), edit3);
    EXPECT_EQ(Count(FEdit2, WM_SETFOCUS), 0u);
}

TEST_F(FocusTest, DisabledAndDestroyedWindowsTakeNoFocus) {
    EnableWindow(FEdit2, FALSE);
    // A null result here means refusal; the focus stays where it was.
    EXPECT_EQ(SetFocus(FEdit2), nullptr);
    EXPECT_EQ(GetFocus(), FEdit1);
    // disabling the focused window takes the focus away
    ClearLog();
    EnableWindow(FEdit1, FALSE);
    // The focus is gone before WM_ENABLE arrives, and it goes to no other window.
    EXPECT_EQ(Trace({WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}),
              (Strings{"edit1:WM_CANCELMODE", "edit1:WM_KILLFOCUS", "edit1:WM_ENABLE"}));
    EXPECT_EQ(GetFocus(), nullptr);
    // Enabled and focused again so that destroying the window has a focus to take away.
    EnableWindow(FEdit1, TRUE);
    SetFocus(FEdit1);
    ClearLog();
    DestroyWindow(FEdit1);
    EXPECT_EQ(Trace({WM_KILLFOCUS, WM_DESTROY}), (Strings{"edit1:WM_KILLFOCUS", "edit1:WM_DESTROY"}));
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(FocusTest, FocusInAnotherFormActivatesIt) {
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, Bounds(400, 0, 100, 100));
    HWND otherEdit = Make("otherEdit", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 50, 20), other);
    // Making another visible form can change the active window, so these two calls restore the
    // starting point: FForm active with the focus in edit1.
    SetActiveWindow(FForm);
    SetFocus(FEdit1);
    ClearLog();
    SetFocus(otherEdit);
    // The form being left is told first. Activation then gives the focus to the new form itself,
    // so other gains it and loses it again before otherEdit receives it.
    EXPECT_EQ(Trace({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}),
              (Strings{"form:WM_NCACTIVATE", "form:WM_ACTIVATE", "other:WM_NCACTIVATE", "other:WM_ACTIVATE",
                       "edit1:WM_KILLFOCUS", "other:WM_SETFOCUS", "other:WM_KILLFOCUS", "otherEdit:WM_SETFOCUS"}));
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(GetFocus(), otherEdit);
    EXPECT_EQ(GetTopWindow(nullptr), other);
}

TEST_F(FocusTest, ActivationOrderAndTheApplicationSwitch) {
    SetActiveWindow(nullptr);
    EXPECT_EQ(GetFocus(), nullptr) << "nothing active: nothing focused";
    ClearLog();
    SetActiveWindow(FForm);
    // WM_ACTIVATEAPP comes first because no window of the application was active before. The focus
    // goes to the form, not back to the edit that had it earlier.
    EXPECT_EQ(Trace({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
              (Strings{"form:WM_ACTIVATEAPP", "form:WM_NCACTIVATE", "form:WM_ACTIVATE", "form:WM_SETFOCUS"}));
    ASSERT_EQ(Count(FForm, WM_ACTIVATE), 1u);
    // The low word tells how the window was activated: WA_ACTIVE means by some means other than a
    // mouse click.
    EXPECT_EQ(LOWORD(Logged(FForm, WM_ACTIVATE)[0].WParam), WA_ACTIVE);
}

TEST_F(FocusTest, DestroyingTheActiveWindowActivatesItsOwner) {
    // For a popup the last argument names the owner, not a parent, and the owner is what becomes
    // active when the dialog goes.
    HWND dialog = Make("dialog", WS_POPUP | WS_VISIBLE, Bounds(50, 50, 100, 100), FForm);
    HWND button = Make("button", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 50, 20), dialog);
    SetFocus(button);
    EXPECT_EQ(GetActiveWindow(), dialog);
    ClearLog();
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), FForm);
    EXPECT_EQ(GetFocus(), FForm);
    // The focus leaves while the button still exists; after that the parent gets WM_DESTROY before
    // its child.
    EXPECT_EQ(Trace({WM_KILLFOCUS, WM_DESTROY}),
              (Strings{"button:WM_KILLFOCUS", "dialog:WM_DESTROY", "button:WM_DESTROY"}));
}

TEST_F(FocusTest, CaptureTellsTheWindowLosingIt) {
    EXPECT_EQ(SetCapture(FEdit1), nullptr);
    EXPECT_EQ(GetCapture(), FEdit1);
    EXPECT_EQ(SetCapture(FEdit2), FEdit1);
    ASSERT_EQ(Count(FEdit1, WM_CAPTURECHANGED), 1u);
    // LParam names the window gaining the capture.
    EXPECT_EQ(reinterpret_cast<HWND>(Logged(FEdit1, WM_CAPTURECHANGED)[0].LParam), FEdit2);
    // WM_CANCELMODE's default lets go of the capture
    SendMessage(FEdit2, WM_CANCELMODE);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Count(FEdit2, WM_CAPTURECHANGED), 1u);
    // a destroyed window cannot keep it
    SetCapture(FEdit1);
    DestroyWindow(FEdit1);
    EXPECT_EQ(GetCapture(), nullptr);
    // The handle is no longer a window, so the call returns null and captures nothing.
    EXPECT_EQ(SetCapture(FEdit1), nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
} // namespace velmora
