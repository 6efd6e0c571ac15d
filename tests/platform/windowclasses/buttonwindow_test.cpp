/*
 * Drives ButtonWindowProc the way a user and a dialog would and checks what the button shows and
 * what it tells its parent. Each test starts with an active popup form that logs its messages;
 * Button adds children to it, and Notifications reads the WM_COMMAND codes back from that log.
 * Queued mouse and key input takes effect only once Pump has run, while SendMessage and SetFocus
 * act at once. The log keeps growing within a test, so ClearLog separates its phases.
 */
#include "platform/windowclasses/buttonwindow.h"

#include "platform/graphics/color.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "tests/support/canvastrace.h"
#include "tests/support/windowtest.h"

namespace velmora {
namespace {

using test::WindowTest;

// Button windows of a class whose procedure is the button behaviour, inside a
// logging parent.
class ButtonWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        TWndClass wc;
        wc.lpfnWndProc = WndProcPointer(&ButtonWindowProc);
        // Without CS_DBLCLKS a second quick press arrives as a plain WM_LBUTTONDOWN, and the radio
        // button test would never see BN_DOUBLECLICKED.
        wc.style = CS_DBLCLKS;
        wc.lpszClassName = u"TestButton";
        RegisterClass(wc);
        // A plain popup has no border, so child coordinates are offset from the screen by exactly
        // 100: a button at (10, 10) sized 75 by 25 covers screen x 110 to 185 and y 110 to 135.
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 300, 200));
        SetActiveWindow(FForm);
        Pump();
    }
    // For a child window the menu argument is its control id, which comes back in the low word of
    // the WM_COMMAND wParam.
    HWND Button(DWORD style, TRect bounds, const String& text = u"Button", Integer id = 7) {
        HWND h = CreateWindowEx(0, u"TestButton", text, WS_CHILD | WS_VISIBLE | style, bounds.Left, bounds.Top,
                                bounds.Width(), bounds.Height(), FForm, id, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // BN_ codes the form was told, in order.
    std::vector<Word> Notifications() const {
        // Codes from all buttons on the form are collected together; a test that needs the sender
        // has to look at the logged LParam.
        std::vector<Word> codes;
        for (const test::TLogged& l : Logged(FForm, WM_COMMAND)) codes.push_back(HIWORD(l.WParam));
        return codes;
    }
    void ClickAt(TPoint screen) {
        QueueMouseInput(WM_LBUTTONDOWN, screen);
        QueueMouseInput(WM_LBUTTONUP, screen);
        Pump();
    }
    HWND FForm = nullptr;
};

TEST_F(ButtonWindowTest, PressAndReleaseInsideClicksOnce) {
    HWND b = Button(BS_PUSHBUTTON, Bounds(10, 10, 75, 25));
    QueueMouseInput(WM_LBUTTONDOWN, TPoint{120, 120});
    Pump();
    EXPECT_TRUE(GetButtonWindowState(b).Pushed);
    EXPECT_EQ(GetFocus(), b) << "a press focuses the button";
    EXPECT_TRUE(SendMessage(b, BM_GETSTATE, 0, 0) & BST_PUSHED);
    // Dragged out the button shows up, back in it shows pushed again.
    QueueMouseInput(WM_MOUSEMOVE, TPoint{250, 250});
    // (250, 250) is outside the button, yet the move still reaches it because the press captured
    // the mouse. GetCapture is checked at the end to show that the release gives the capture back.
    Pump();
    EXPECT_FALSE(GetButtonWindowState(b).Pushed);
    QueueMouseInput(WM_MOUSEMOVE, TPoint{121, 121});
    QueueMouseInput(WM_LBUTTONUP, TPoint{121, 121});
    Pump();
    EXPECT_EQ(Notifications(), (std::vector<Word>{BN_CLICKED}));
    ASSERT_EQ(Logged(FForm, WM_COMMAND).size(), 1u);
    EXPECT_EQ(LOWORD(Logged(FForm, WM_COMMAND)[0].WParam), 7);
    EXPECT_EQ(Logged(FForm, WM_COMMAND)[0].LParam, reinterpret_cast<LPARAM>(b));
    EXPECT_FALSE(GetButtonWindowState(b).Pushed);
    EXPECT_EQ(GetCapture(), nullptr);

    // Released outside: no click.
    ClearLog();
    QueueMouseInput(WM_LBUTTONDOWN, TPoint{120, 120});
    QueueMouseInput(WM_MOUSEMOVE, TPoint{250, 250});
    QueueMouseInput(WM_LBUTTONUP, TPoint{250, 250});
    Pump();
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ButtonWindowTest, SpaceClicksOnRelease) {
    HWND b = Button(BS_PUSHBUTTON, Bounds(10, 10, 75, 25));
    SetFocus(b);
    QueueKeyInput(VK_SPACE, true);
    QueueKeyInput(VK_SPACE, true); // repeats do nothing more
    Pump();
    EXPECT_TRUE(GetButtonWindowState(b).Pushed);
    EXPECT_TRUE(Notifications().empty());
    QueueKeyInput(VK_SPACE, false);
    Pump();
    EXPECT_EQ(Notifications(), (std::vector<Word>{BN_CLICKED}));
    // Losing the focus while space is down cancels the press.
    ClearLog();
    // Notifications covers both buttons, so the final check also proves that this one stays
    // silent: it gets the key release without having seen the press.
    HWND other = Button(BS_PUSHBUTTON, Bounds(100, 10, 75, 25), u"Other", 8);
    QueueKeyInput(VK_SPACE, true);
    Pump();
    // SetFocus works immediately, so b has lost the focus before the queued release is handled.
    SetFocus(other);
    QueueKeyInput(VK_SPACE, false);
    Pump();
    EXPECT_FALSE(GetButtonWindowState(b).Pushed);
    EXPECT_TRUE(Notifications().empty());
}

TEST_F(ButtonWindowTest, AutomaticCheckKindsCycleTheirState) {
    struct Case {
        DWORD Style;
        std::vector<WPARAM> After; // the check state after each of three clicks
    };
    const Case cases[] = {
        {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}}, // the parent decides
    };
    for (const Case& c : cases) {
        HWND b = Button(c.Style, Bounds(10, 40, 120, 20));
        for (WPARAM expected : c.After) {
            // BM_CLICK runs the whole click before it returns, so the check state can be read
            // without pumping.
            SendMessage(b, BM_CLICK, 0, 0);
            EXPECT_EQ(WPARAM(SendMessage(b, BM_GETCHECK, 0, 0)), expected) << c.Style;
        }
        DestroyWindow(b);
    }
    // Three kinds times three clicks gives nine. The log is not cleared in between, so each click
    // must have notified its parent once, including those that left BS_CHECKBOX unchanged.
    EXPECT_EQ(Notifications().size(), 9u);
}

TEST_F(ButtonWindowTest, SetCheckFollowsTheKind) {
    HWND two = Button(BS_CHECKBOX, Bounds(10, 10, 100, 20));
    // A button with two states takes the third state as checked instead of ignoring it, while a
    // push button further down has no check state and stays at 0.
    SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)) << "two states only";
    HWND three = Button(BS_3STATE, Bounds(10, 40, 100, 20));
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), LRESULT(BST_INDETERMINATE));
    HWND push = Button(BS_PUSHBUTTON, Bounds(10, 70, 100, 20));
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    // Changing the style turns the button into the default one, and the dialog code must follow,
    // since a dialog uses it to find which button Enter presses.
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
}

TEST_F(ButtonWindowTest, AutomaticRadioButtonsUncheckTheirGroupOnly) {
    // Groups run in z-order (GW_HWNDNEXT) from a WS_GROUP window to the next;
    // a new window goes on top, so these are made last first: A, B | C.
    HWND c = Button(BS_AUTORADIOBUTTON | WS_GROUP, Bounds(10, 50, 100, 20), u"C", 3);
    // Without WS_GROUP, B belongs to the group that A opens.
    HWND b = Button(BS_AUTORADIOBUTTON, Bounds(10, 30, 100, 20), u"B", 2);
    HWND a = Button(BS_AUTORADIOBUTTON | WS_GROUP, Bounds(10, 10, 100, 20), u"A", 1);
    // The rest of the test is meaningless unless B directly follows A, so a wrong z-order stops it
    // here.
    ASSERT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(c, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP) << "a checked radio button is a tab stop";
    // The click checks B and walks only its own group: A loses both its check and its tab stop,
    // while C, behind the next WS_GROUP, keeps its check.
    SendMessage(b, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), LRESULT(BST_UNCHECKED));
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED));
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), LRESULT(BST_CHECKED)) << "another group";
    EXPECT_FALSE(GetWindowLong(a, GWL_STYLE) & WS_TABSTOP);
}

TEST_F(ButtonWindowTest, RadioButtonClicksWhenTheKeyboardFocusArrives) {
    HWND a = Button(BS_RADIOBUTTON, Bounds(10, 10, 100, 20), u"A", 1);
    HWND b = Button(BS_RADIOBUTTON, Bounds(10, 30, 100, 20), u"B", 2);
    // A is checked before it gets the focus, so its arrival is silent. B is unchecked, so the
    // focus alone makes it send BN_CLICKED.
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SetFocus(a);
    EXPECT_TRUE(Notifications().empty()) << "a checked button does not click";
    SetFocus(b);
    ASSERT_EQ(Notifications(), (std::vector<Word>{BN_CLICKED}));
    EXPECT_EQ(Logged(FForm, WM_COMMAND)[0].LParam, reinterpret_cast<LPARAM>(b));
    // Double clicks on radio buttons are told as such.
    ClearLog();
    // y 135 is 35 inside the form, within B (30 to 50) and below A. B already has the focus, so no
    // extra click comes from the focus arriving; the second press gives BN_DOUBLECLICKED in place
    // of another BN_CLICKED.
    QueueMouseInput(WM_LBUTTONDOWN, TPoint{120, 135});
    QueueMouseInput(WM_LBUTTONUP, TPoint{120, 135});
    QueueMouseInput(WM_LBUTTONDOWN, TPoint{120, 135});
    QueueMouseInput(WM_LBUTTONUP, TPoint{120, 135});
    Pump();
    EXPECT_EQ(Notifications(), (std::vector<Word>{BN_CLICKED, BN_DOUBLECLICKED}));
}

TEST_F(ButtonWindowTest, OwnerDrawnButtonsAskTheirParentToDraw) {
    std::vector<UINT> states;
    On(FForm, WM_DRAWITEM, [&](HWND, UINT, WPARAM, LPARAM lp, bool& handled) {
        auto* dis = reinterpret_cast<TDrawItemStruct*>(lp);
        EXPECT_EQ(dis->CtlType, ODT_BUTTON);
        EXPECT_EQ(dis->rcItem, Rect(0, 0, 75, 25));
        // The structure belongs to the sender and is valid only during the message, so the state
        // is copied out.
        states.push_back(dis->itemState);
        handled = true;
        return LRESULT(1);
    });
    HWND b = Button(BS_OWNERDRAW, Bounds(10, 10, 75, 25));
    UpdateWindow(b);
    // Focus and pushed state change without a draw of their own; the next UpdateWindow paints once
    // with both flags. That is why exactly three draws are expected for the three UpdateWindow
    // calls.
    SetFocus(b);
    SendMessage(b, BM_SETSTATE, TRUE, 0);
    UpdateWindow(b);
    EnableWindow(b, FALSE);
    UpdateWindow(b);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0], 0u);
    EXPECT_EQ(states[1], UINT(ODS_SELECTED | ODS_FOCUS));
    EXPECT_TRUE(states[2] & ODS_DISABLED);
}

TEST_F(ButtonWindowTest, EveryKindPaints) {
    test::TTraceScope trace;
    const DWORD kinds[] = {BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_AUTO3STATE, BS_AUTORADIOBUTTON,
                           BS_GROUPBOX,   BS_AUTOCHECKBOX | BS_PUSHLIKE, BS_CHECKBOX | BS_LEFTTEXT};
    Integer y = 0;
    for (DWORD k : kinds) {
        HWND b = Button(k, Bounds(4, y, 140, 22), u"Caption");
        // Sent to each kind, also to those without a check state, so that the check boxes paint
        // their third or checked look.
        SendMessage(b, BM_SETCHECK, BST_INDETERMINATE, 0);
        // One pixel of space after a height of 22; the last of the eight buttons ends at 7 * 23 +
        // 22 = 183, inside the form's 200.
        y += 23;
        UpdateWindow(b);
    }
    // At least one text per kind, so a kind that paints no caption brings the count below eight
    // unless another draws more than one.
    EXPECT_GE(test::TracedTexts(trace.Trace()).size(), std::size(kinds));
}

} // namespace
} // namespace velmora
