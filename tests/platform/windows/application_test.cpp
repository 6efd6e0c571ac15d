/*
 * Checks the global Application object: its message loop, its exception reporting, its idle and
 * activation events and its settings. A typical test makes a window through the WindowTest
 * fixture, posts messages to it and lets ProcessMessages or Run deliver them. What the window
 * received is then read back through Trace and Count, while Application's own events write into
 * locals captured by reference. Message boxes go to ScriptedDialogs, which records what was asked
 * and supplies the answer, so nothing waits for a user.
 */
#include "platform/windows/application.h"

#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/services.h"
#include "platform/windows/timers.h"
#include "tests/support/input.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class ApplicationTest : public WindowTest {};

TEST_F(ApplicationTest, ProcessMessagesHandlesEverythingWaiting) {
    HWND h = Make("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_USER + 1, 0, 0);
    Application->ProcessMessages();
    // The window was visible before the posts, yet its paint comes last: WM_PAINT is produced only
    // once no posted messages are left.
    EXPECT_EQ(Trace({WM_USER, WM_USER + 1, WM_PAINT}), (Strings{"w:WM_USER", "w:WM_USER+1", "w:WM_PAINT"}));
    TMsg m;
    // PM_NOREMOVE only looks, and finding nothing shows that ProcessMessages emptied the queue,
    // paint included.
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(ApplicationTest, OnMessageAndFiltersSeeMessagesBeforeTheWindow) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 50, 50));
    std::vector<UINT> seen;
    Application->OnMessage = [&](TMsg& m, bool& handled) {
        seen.push_back(m.message);
        // Marking a message handled stops it before dispatch. WM_USER therefore appears in seen
        // but has a count of 0 at the window, while WM_USER + 1 reaches both.
        handled = m.message == WM_USER;
    };
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_USER + 1, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_USER, WM_USER + 1}));
    EXPECT_EQ(Count(h, WM_USER), 0u);
    EXPECT_EQ(Count(h, WM_USER + 1), 1u);
}

TEST_F(ApplicationTest, RunEndsOnTerminateAndReportsExceptions) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 50, 50));
    On(h, WM_USER, [](HWND, UINT, WPARAM, LPARAM, bool&) -> LRESULT { throw EConvertError(u"bad value"); });
    // Abort throws EAbort, which must end this handler without reaching OnException or the
    // exception count. That is why the totals below are 1 after two throws.
    On(h, WM_USER + 1, [](HWND, UINT, WPARAM, LPARAM, bool&) -> LRESULT { Abort(); });
    On(h, WM_USER + 2, [](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        // Terminate is called from inside a dispatched message, so Run has to finish this handler
        // before it can return.
        Application->Terminate();
        handled = true;
        return LRESULT(0);
    });
    std::vector<std::string> reported;
    Application->OnException = [&](TObject* sender, Exception* e) {
        EXPECT_EQ(sender, Application);
        reported.push_back(StringToUtf8(e->Message()));
    };
    PostMessage(h, WM_USER, 0, 0);
    PostMessage(h, WM_USER + 1, 0, 0);
    PostMessage(h, WM_USER + 2, 0, 0);
    PostMessage(h, WM_USER + 3, 0, 0); // after the quit request: still handled first
    Application->Run();
    EXPECT_TRUE(Application->GetTerminated());
    EXPECT_FALSE(Application->GetRunning());
    EXPECT_EQ(reported, (Strings{"bad value"})) << "EAbort is silent";
    EXPECT_EQ(Application->GetExceptionCount(), 1);
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EConvertError");
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"bad value");
    EXPECT_EQ(Count(h, WM_USER + 3), 1u);
}

TEST_F(ApplicationTest, WithoutOnExceptionTheMessageIsShown) {
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // HandleException is given no exception, only a sender, so it must be called inside the
        // catch block, where the thrown object is still the current one.
        Application->HandleException(nullptr);
    }
    EXPECT_EQ(Application->GetLastExceptionMessage(), u"disk full");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    const TDialogRequest& r = ScriptedDialogs().Asked()[0];
    // The box ends the text with a full stop, while GetLastExceptionMessage keeps it as thrown.
    EXPECT_EQ(r.Text, u"disk full.");
    EXPECT_EQ(r.Flags, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(r.Caption, Application->GetTitle());
    Application->ClearLastException();
    EXPECT_EQ(Application->GetExceptionCount(), 0);
}

TEST_F(ApplicationTest, AHeadlessRunEndsWhenNothingCanArrive) {
    Integer idles = 0;
    Application->OnIdle = [&](TObject*, bool& done) {
        ++idles;
        // Setting done tells the loop that no idle work remains. With no window, timer or message
        // to wait for, Run returns after this single call instead of blocking, and Terminated
        // stays false.
        done = true;
    };
    Application->Run();
    EXPECT_FALSE(Application->GetTerminated());
    EXPECT_EQ(idles, 1);
}

TEST_F(ApplicationTest, TheApplicationWindowFollowsActivation) {
    std::vector<std::string> events;
    Application->OnActivate = [&](TObject*) { events.push_back("activate"); };
    Application->OnDeactivate = [&](TObject*) { events.push_back("deactivate"); };
    HWND app = Application->GetHandle();
    EXPECT_TRUE(IsWindow(app));
    EXPECT_FALSE(IsWindowVisible(app));
    // The handle is created once and kept; a second call must not make another window.
    EXPECT_EQ(Application->GetHandle(), app);
    // Showing a form is enough to activate the application; no explicit call is made before
    // GetActive is checked.
    HWND form = Make("form", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
    EXPECT_TRUE(Application->GetActive());
    SetActiveWindow(nullptr);
    EXPECT_FALSE(Application->GetActive());
    EXPECT_EQ(events, (Strings{"activate", "deactivate"}));
    (void)form;
}

TEST_F(ApplicationTest, SettingsAndTheirDefaults) {
    EXPECT_TRUE(Application->GetShowHint());
    EXPECT_EQ(Application->GetHintPause(), 500);
    EXPECT_EQ(Application->GetHintHidePause(), 2500);
    EXPECT_NE(Application->GetExeName().find(u"platform_windows_tests"), String::npos);
    EXPECT_EQ(Application->GetTitle(), u"platform_windows_tests");
    Application->SetTitle(u"Velmora");
    EXPECT_EQ(Application->GetTitle(), u"Velmora");
    Integer hints = 0;
    Application->OnHint = [&](TObject*) { ++hints; };
    Application->SetHint(u"Saves the record");
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(Application->GetHint(), u"Saves the record");
    // The answer is queued before the call, because MessageBox returns it at once.
    ScriptedDialogs().Answer(IDYES);
    EXPECT_EQ(Application->MessageBox(u"Save?", u"", MB_YESNO), IDYES);
    EXPECT_EQ(ScriptedDialogs().Asked().back().Caption, u"Velmora");
}

} // namespace
} // namespace velmora
