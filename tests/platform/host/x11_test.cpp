// The X11 presenter against a real display. These tests open windows, so
// they run only when VELMORA_X11_TESTS is set (with DISPLAY naming a display,
// for instance under xvfb-run -s "-screen 0 1280x800x24"). Only the refusal
// without a display runs always: it opens nothing.
#include "platform/host/x11.h"

#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/pngcodec.h"
#include "platform/host/presenter.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/timers.h"
#include "tests/support/tempfiles.h"
#include "tests/support/windowtest.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {
namespace {

// Sets or removes an environment variable for the life of the object.
class TEnvironment {
public:
    // The old value is copied because the pointer from getenv may not survive the setenv below. A
    // null value removes the variable. The name is kept as a bare pointer, so it has to outlive
    // the object, as a string literal does.
    TEnvironment(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is removed again rather than left empty, since an empty
    // value still counts as set.
    ~TEnvironment() {
        if (FOld)
            setenv(FName, FOld->c_str(), 1);
        else
            unsetenv(FName);
    }

private:
    const char* FName;
    std::optional<std::string> FOld;
};

class X11RefusalTest : public WindowTest {};

// Covers two ways to fail: no display named at all, and a named display that can't be opened. Both
// must raise EDisplayError before the callback runs, which the shared flag ran proves at the end.
TEST_F(X11RefusalTest, WithoutADisplayNothingIsInstalledAndTheErrorSaysWhy) {
    bool ran = false;
    {
        // The inner block puts DISPLAY back before the second case, which passes its display name
        // explicitly.
        TEnvironment noDisplay("DISPLAY", nullptr);
        try {
            RunX11([&] { ran = true; });
            ADD_FAILURE() << "RunX11 ran without a display";
        } catch (const EDisplayError& e) {
            EXPECT_EQ(e.Message(), SNoDisplay);
        }
    }
    try {
        RunX11([&] { ran = true; }, u"/nonexistent/velmora-display:0");
        ADD_FAILURE() << "RunX11 opened a display that is not there";
    } catch (const EDisplayError& e) {
        EXPECT_EQ(e.Message(), Format(SCannotOpenDisplay, {String(u"/nonexistent/velmora-display:0")}));
    }
    EXPECT_FALSE(ran);
    EXPECT_FALSE(X11Running());
    // No waiter was left behind: an empty queue still ends a headless loop.
    TMsg m;
    // GetMessage answers -1 on an empty queue when nothing is installed to wait for more. A waiter
    // left over from a failed start would block here instead.
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), -1);
}

// ---- against a display

class X11Test : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // GTEST_SKIP in SetUp keeps the test body from running, so no window is opened without the
        // variable.
        if (!std::getenv("VELMORA_X11_TESTS")) GTEST_SKIP() << "VELMORA_X11_TESTS is not set";
    }

    // Runs the steps 150 ms apart on the real clock inside RunX11, then ends.
    void RunSteps(std::vector<std::function<void()>> steps) {
        RunX11([&] {
            std::size_t next = 0;
            // One step runs per tick, so the display has the time between ticks to show what the
            // previous step did. The quit is posted in the tick that runs the last step: four
            // steps end the loop after about 600 ms.
            const UINT_PTR timer = SetTimer(nullptr, 0, 150, [&](HWND, UINT, UINT_PTR, DWORD) {
                // The index moves on before the step runs, so a step that pumps messages itself
                // can't be entered a second time.
                if (next < steps.size()) steps[next++]();
                if (next >= steps.size()) PostQuitMessage(0);
            });
            TMsg m;
            // Only a positive result goes on, so both WM_QUIT (0) and an empty queue (-1) end the
            // loop.
            while (GetMessage(m, nullptr, 0, 0) > 0) {
                TranslateMessage(m);
                DispatchMessage(m);
            }
            KillTimer(nullptr, timer);
        });
    }
};

void FillClient(HWND h, TColor color) {
    TRect r;
    GetClientRect(h, r);
    HDC dc = GetDC(h);
    HBRUSH brush = CreateSolidBrush(COLORREF(color));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ReleaseDC(h, dc);
}

// Reads back what the display really shows, by way of a PNG file that is removed once its bytes
// are in memory. Pixels of windows from other layers than the one under test are therefore
// included.
TRasterImage ScreenNow() {
    const std::string file = test::TempFilePath("velmora_x11_screen.png");
    SnapshotX11Screen(Utf8ToString(file));
    TBytes data;
    String reason;
    EXPECT_TRUE(TryReadWholeFile(Utf8ToString(file), data, reason));
    std::filesystem::remove(file);
    return ReadPng(data.data(), data.size());
}

// Both helpers drop the top byte, so a pixel from the screen and a converted color compare by red,
// green and blue alone.
std::uint32_t RgbAt(const TRasterImage& img, TPoint p) { return img.At(p.X, p.Y) & 0xFFFFFF; }
std::uint32_t Rgb(TColor c) { return ColorRefToPixel(COLORREF(c)) & 0xFFFFFF; }

// The steps only collect pictures and positions, and the checks follow after the run. The
// variables they fill are declared outside because each step is a separate callback.
TEST_F(X11Test, WindowsShowTheirPixelsWhereTheWindowLayerHasThemAndTypingArrives) {
    HWND form = nullptr, popup = nullptr;
    String typed;
    TRasterImage first, moved, hidden;
    TPoint client;
    RunSteps({
        [&] {
            form = Make("form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(40, 30, 340, 230));
            popup = Make("popup", WS_POPUP | WS_BORDER | WS_VISIBLE, Rect(400, 300, 500, 350), nullptr,
                         WS_EX_TOOLWINDOW | WS_EX_TOPMOST);
            // Marking WM_CHAR as handled keeps the window's own processing out; the text then
            // holds just the characters that arrived.
            On(form, WM_CHAR, [&](HWND, UINT, WPARAM wp, LPARAM, bool& handled) {
                typed.push_back(Char(wp));
                handled = true;
                return LRESULT(0);
            });
            FillClient(form, clRed);
            FillClient(popup, clBlue);
            SetFocus(form);
            // Typing goes in after SetFocus, and the characters are received while the loop runs
            // between this step and the end.
            SendX11Typing(form, u"Hi there!");
        },
        [&] {
            first = ScreenNow();
            // The client origin is taken before the move, since the frame's thickness isn't known
            // here. The later checks work from this old origin.
            client = Point(0, 0);
            ClientToScreen(form, client);
            SetWindowPos(form, nullptr, 600, 400, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        },
        [&] {
            moved = ScreenNow();
            ShowWindow(popup, SW_HIDE);
        },
        [&] { hidden = ScreenNow(); },
    });
    EXPECT_EQ(typed, u"Hi there!");
    ASSERT_FALSE(first.IsEmpty());
    // Five pixels inside the client area keeps clear of the frame. The point (450, 325) below is
    // the middle of the popup, which spans 400 to 500 and 300 to 350.
    EXPECT_EQ(RgbAt(first, Point(client.X + 5, client.Y + 5)), Rgb(clRed));
    EXPECT_EQ(RgbAt(first, Point(450, 325)), Rgb(clBlue));
    // The window went from (40, 30) to (600, 400), so its client area shifted by 560 and 370. The
    // old spot must have lost the red, which shows a move and not a second copy.
    EXPECT_EQ(RgbAt(moved, Point(client.X + 600 - 40 + 5, client.Y + 400 - 30 + 5)), Rgb(clRed));
    EXPECT_NE(RgbAt(moved, Point(client.X + 5, client.Y + 5)), Rgb(clRed));
    EXPECT_NE(RgbAt(hidden, Point(450, 325)), Rgb(clBlue));
    EXPECT_FALSE(X11Running());
}

// A long operation that only peeks (watching for a key to stop it) must see
// what is typed on the display without ever waiting for a message.
TEST_F(X11Test, KeysTypedOnTheDisplayReachALoopThatOnlyPeeks) {
    bool seen = false;
    RunX11([&] {
        HWND form = Make("form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(40, 30, 340, 230));
        SetFocus(form);
        SendX11Typing(form, u"x");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        TMsg m;
        while (!seen && std::chrono::steady_clock::now() < until) {
            // The filter takes WM_KEYDOWN alone, so other messages stay queued. PeekMessage
            // returns at once either way, and the short sleep keeps the loop from spinning until
            // the five seconds are up.
            if (PeekMessage(m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE))
                seen = m.hwnd == form;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_TRUE(seen);
    EXPECT_FALSE(X11Running());
}

TEST_F(X11Test, TheRunEndsCleanlyWhenTheLoopRaisesAndCannotBeNested) {
    // The outer throw has to pass through RunX11 unchanged. The nested call is checked inside the
    // callback, where a run is already active, and its own exception is caught there by
    // EXPECT_THROW, so the outer run goes on.
    EXPECT_THROW(RunX11([this] {
                     Make("form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Rect(10, 10, 110, 110));
                     PresentChanges();
                     EXPECT_THROW(RunX11([] {}), EInvalidOperation);
                     throw EConvertError(u"raised in the loop");
                 }),
                 EConvertError);
    EXPECT_FALSE(X11Running());
    // Messages the window left behind are drained first; otherwise GetMessage would return one of
    // them and say nothing about the waiter.
    TMsg m;
    while (PeekMessage(m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(m);
    EXPECT_EQ(GetMessage(m, nullptr, 0, 0), -1) << "the waiter was left installed";
}

// Another program on the same display: a child process with its own
// connection copies text, and waits to see the text copied here.
TEST_F(X11Test, TextCopiedInOneProgramPastesInAnother) {
    // The fork comes before RunX11, so each process opens its own connection instead of sharing
    // one.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child reports through its exit code, as its test failures would not reach the
        // parent: 0 for the parent's text seen, 3 for a loop that ended without it, 4 for an
        // exception.
        int code = 3;
        try {
            RunX11([&] {
                Clipboard()->SetAsText(u"copied in the child");
                const DWORD start = GetTickCount();
                SetTimer(nullptr, 0, 100, [&](HWND, UINT, UINT_PTR, DWORD) {
                    if (Clipboard()->GetAsText() == u"copied in the parent") {
                        code = 0;
                        PostQuitMessage(0);
                    } else if (GetTickCount() - start > 8000) {
                        PostQuitMessage(0);
                    }
                });
                TMsg m;
                while (GetMessage(m, nullptr, 0, 0) > 0) DispatchMessage(m);
            });
        } catch (...) {
            code = 4;
        }
        // _exit leaves without running exit handlers or returning into the test runner, which
        // belongs to the parent process.
        _exit(code);
    }
    String pasted;
    int status = -1;
    RunX11([&] {
        const DWORD start = GetTickCount();
        SetTimer(nullptr, 0, 100, [&](HWND, UINT, UINT_PTR, DWORD) {
            // Once the child's text is in, the parent replaces it exactly once; the filled string
            // stops it from reading and copying again on later ticks.
            if (pasted.empty()) {
                const String now = Clipboard()->GetAsText();
                if (now == u"copied in the child") {
                    pasted = now;
                    Clipboard()->SetAsText(u"copied in the parent");
                }
            }
            // An X program serves its copied text itself, so the parent keeps its loop running
            // until the child has exited. WNOHANG makes the check return at once. The limit of 10
            // seconds outlasts the child's 8, so a child that gives up is still seen here.
            if (waitpid(child, &status, WNOHANG) == child || GetTickCount() - start > 10000) PostQuitMessage(0);
        });
        TMsg m;
        while (GetMessage(m, nullptr, 0, 0) > 0) DispatchMessage(m);
    });
    // A status still at -1 means the child wasn't collected in the loop, so it is waited for here
    // and leaves no zombie.
    if (status == -1) waitpid(child, &status, 0);
    EXPECT_EQ(pasted, u"copied in the child");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child did not see the parent's text";
}

} // namespace
} // namespace velmora::test
