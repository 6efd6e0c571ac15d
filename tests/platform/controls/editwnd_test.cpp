/*
 * Drives a plain EDIT window with messages and queued keyboard input, and checks its text,
 * selection, modify flag and undo. The fixture puts the edit on a popup form and gives it the
 * focus before anything is typed, because the key and character helpers queue their input and then
 * pump, and keyboard input goes to the focused window.
 */
#include "platform/controls/editwnd.h"

#include "platform/windows/focus.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class EditWndTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 400, 300));
        FEdit = CreateWindowEx(WS_EX_CLIENTEDGE, u"EDIT", u"hello world", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL,
                               10, 10, 200, 24, FForm, 1, nullptr, nullptr);
        SetFocus(FEdit);
        Pump();
    }
    void Key(Word vk) {
        QueueKeyInput(vk, true);
        QueueKeyInput(vk, false);
        Pump();
    }
    void Type(const String& s) {
        for (Char c : s) QueueCharInput(c);
        Pump();
    }
    HWND FForm = nullptr, FEdit = nullptr;
};

TEST_F(EditWndTest, Smoke) {
    EXPECT_EQ(GetWindowTextString(FEdit), u"hello world");
    SendMessage(FEdit, EM_SETSEL, 0, 5);
    Type(u"HELLO");
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world");
    Key(VK_END);
    Type(u"!");
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world!");
    EXPECT_TRUE(SendMessage(FEdit, EM_GETMODIFY));
    // One undo takes back the last typing, the "!", and leaves the earlier replacement of "hello"
    // by "HELLO" in place.
    SendMessage(FEdit, EM_UNDO);
    EXPECT_EQ(GetWindowTextString(FEdit), u"HELLO world");
}

} // namespace
} // namespace velmora
