#include "platform/windows/caret.h"
#include "platform/windows/shell.h"

#include "platform/rtl/clock.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class ServicesTest : public WindowTest {};

TEST_F(ServicesTest, BeepsAreCountedWithTheirKind) {
    EXPECT_EQ(BeepCount(), 0);
    MessageBeep(MB_ICONEXCLAMATION);
    Clock::Advance(5);
    Beep();
    ASSERT_EQ(BeepCount(), 2);
    EXPECT_EQ(BeepsHeard()[0].Kind, MB_ICONEXCLAMATION);
    EXPECT_EQ(BeepsHeard()[1].Kind, MB_OK);
    EXPECT_EQ(BeepsHeard()[1].Time, 5u);
}

TEST_F(ServicesTest, ShellOpensAreRecordedNotMade) {
    HINSTANCE r = ShellExecute(nullptr, u"open", u"https://example.org/", u"", u"", 1);
    EXPECT_GT(reinterpret_cast<std::intptr_t>(r), 32);
    ASSERT_EQ(ShellExecutesRecorded().size(), 1u);
    EXPECT_EQ(ShellExecutesRecorded()[0].File, u"https://example.org/");
    EXPECT_EQ(ShellExecutesRecorded()[0].Operation, u"open");
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"open", u"", u"", u"", 1)), SE_ERR_FNF);
    // a presenter's opener may refuse
    SetShellOpener([](const TShellExecuteRecord& rq) { return rq.File.rfind(u"https:", 0) == 0; });
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"open", u"C:\\x.exe", u"", u"", 1)),
              SE_ERR_ACCESSDENIED);
    SetShellOpener(nullptr);
    EXPECT_EQ(ShellExecutesRecorded().size(), 2u);
}

TEST_F(ServicesTest, TheCaretHidesAndShowsByCount) {
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_FALSE(ShowCaret(a)) << "no caret yet";
    ASSERT_TRUE(CreateCaret(a, nullptr, 0, 14));
    EXPECT_EQ(GetCaretInfo().Rect, Rect(0, 0, 1, 14)) << "width 0: the border width";
    EXPECT_FALSE(GetCaretInfo().Visible) << "a new caret is hidden";
    EXPECT_FALSE(ShowCaret(b)) << "not the owner";
    ShowCaret(a);
    EXPECT_TRUE(GetCaretInfo().Visible);
    HideCaret(a);
    HideCaret(nullptr);
    ShowCaret(a);
    EXPECT_FALSE(GetCaretInfo().Visible) << "hidden twice, shown once";
    ShowCaret(a);
    EXPECT_TRUE(GetCaretInfo().Visible);
    SetCaretPos(4, 5);
    TPoint p;
    EXPECT_TRUE(GetCaretPos(p));
    EXPECT_EQ(p, Point(4, 5));
    EXPECT_EQ(GetCaretBlinkTime(), 530u);
    // the owner's destruction takes the caret along
    DestroyWindow(a);
    EXPECT_EQ(GetCaretInfo().Owner, nullptr);
    EXPECT_FALSE(GetCaretPos(p));
    EXPECT_FALSE(DestroyCaret());
}

} // namespace
} // namespace velmora
