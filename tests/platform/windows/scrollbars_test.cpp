/*
 * Tests the scroll bar state kept for a window: range, page and position, the visibility of the
 * bar, and the geometry of its thumb. Values set through SetScrollInfo and its shorter relatives
 * are limited to the range, stored, and read back with the matching getters. Showing or hiding a
 * bar changes the window's style and client size, so those are checked along with the numbers. A
 * bar that is a control of its own, addressed with SB_CTL, has state separate from the window's
 * standard bars.
 */
#include "platform/windows/scrollbars.h"

#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class ScrollBarTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FTop = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 300));
        // 117 is 100 plus the 17 pixels of a scroll bar, so the client width falls to a round 100
        // once the vertical bar appears.
        FList = Make("list", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 117, 117), FTop);
    }
    TScrollInfo Info(Integer bar = SB_VERT) {
        TScrollInfo si;
        // The mask chooses which fields are filled in. It has to be set before the call, and a
        // mask of 0 makes GetScrollInfo fail, as a later check shows.
        si.fMask = SIF_ALL;
        GetScrollInfo(FList, bar, si);
        return si;
    }
    HWND FTop = nullptr, FList = nullptr;
};

TEST_F(ScrollBarTest, PageAndPositionStayInTheRange) {
    struct TCase {
        const char* name;
        Integer min, max;
        UINT page;
        Integer pos;
        UINT expectPage;
        Integer expectPos;
    };
    // The page is limited to max - min + 1 and the position to max - page + 1 when there is a
    // page. For 0 to 99 with page 10 the last position is 90, so 95 becomes 90. For 0 to 9 a page
    // of 50 shrinks to 10, which leaves 0 as the sole position.
    const TCase cases[] = {
        {"inside", 0, 99, 10, 50, 10, 50},
        {"past the last page", 0, 99, 10, 95, 10, 90},
        {"below the minimum", 10, 20, 0, 3, 0, 10},
        {"no page: up to max", 0, 99, 0, 99, 0, 99},
        {"page wider than the range", 0, 9, 50, 5, 10, 0},
        {"negative range", -50, 50, 1, -60, 1, -50},
    };
    for (const TCase& c : cases) {
        TScrollInfo si;
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMin = c.min;
        si.nMax = c.max;
        si.nPage = c.page;
        si.nPos = c.pos;
        EXPECT_EQ(SetScrollInfo(FList, SB_VERT, si, TRUE), c.expectPos) << c.name;
        TScrollInfo got = Info();
        EXPECT_EQ(got.nPage, c.expectPage) << c.name;
        EXPECT_EQ(got.nPos, c.expectPos) << c.name;
        EXPECT_EQ(got.nTrackPos, c.expectPos) << c.name;
    }
    // The rows above share one bar, so this relies on the last of them having left the range at
    // -50 to 50 and the position at -50.
    EXPECT_EQ(SetScrollPos(FList, SB_VERT, 20, TRUE), -50) << "answers the old position";
    EXPECT_EQ(GetScrollPos(FList, SB_VERT), 20);
    Integer lo = 0, hi = 0;
    EXPECT_TRUE(GetScrollRange(FList, SB_VERT, lo, hi));
    EXPECT_EQ(lo, -50);
    EXPECT_EQ(hi, 50);
    TScrollInfo none;
    none.fMask = 0;
    EXPECT_FALSE(GetScrollInfo(FList, SB_VERT, none));
    EXPECT_EQ(SetScrollInfo(nullptr, SB_VERT, none, TRUE), 0);
}

TEST_F(ScrollBarTest, TheBarShowsWhenThereIsSomethingToScroll) {
    TRect client;
    GetClientRect(FList, client);
    EXPECT_EQ(client.Width(), 117);
    ClearLog();
    SetScrollRange(FList, SB_VERT, 0, 100, TRUE);
    EXPECT_TRUE(GetWindowLong(FList, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(FList, client);
    EXPECT_EQ(client.Width(), 100);
    ASSERT_EQ(Count(FList, WM_SIZE), 1u) << "the client area shrank";
    EXPECT_EQ(Logged(FList, WM_SIZE)[0].LParam, MAKELPARAM(100, 117));
    // a page covering everything hides it again
    TScrollInfo si;
    si.fMask = SIF_PAGE;
    // The range 0 to 100 holds 101 values, so this is the smallest page that leaves nothing to
    // scroll.
    si.nPage = 101;
    SetScrollInfo(FList, SB_VERT, si, TRUE);
    EXPECT_FALSE(GetWindowLong(FList, GWL_STYLE) & WS_VSCROLL);
    // unless asked to disable it instead
    si.fMask = SIF_PAGE | SIF_DISABLENOSCROLL;
    SetScrollInfo(FList, SB_VERT, si, TRUE);
    EXPECT_TRUE(GetWindowLong(FList, GWL_STYLE) & WS_VSCROLL);
    TScrollBarInfo sbi;
    ASSERT_TRUE(GetScrollBarInfo(FList, OBJID_VSCROLL, sbi));
    // Element 0 of rgstate describes the bar as a whole; the later elements describe its parts.
    EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_UNAVAILABLE);
    ShowScrollBar(FList, SB_VERT, FALSE);
    ASSERT_TRUE(GetScrollBarInfo(FList, OBJID_VSCROLL, sbi));
    EXPECT_TRUE(sbi.rgstate[0] & STATE_SYSTEM_INVISIBLE);
}

TEST_F(ScrollBarTest, BarGeometryFollowsPageAndPosition) {
    TScrollInfo si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = 99;
    si.nPage = 50;
    si.nPos = 25;
    SetScrollInfo(FList, SB_VERT, si, TRUE);
    TScrollBarInfo sbi;
    ASSERT_TRUE(GetScrollBarInfo(FList, OBJID_VSCROLL, sbi));
    // window at (10,10) on screen, bar along its right edge, 117 long: arrows 17, track 83
    EXPECT_EQ(sbi.rcScrollBar, Rect(10 + 100, 10, 10 + 117, 10 + 117));
    EXPECT_EQ(sbi.dxyLineButton, 17);
    // The track is 117 - 2 * 17 = 83 pixels. A page of 50 out of 100 values gives 41.5, rounded
    // down to 41.
    EXPECT_EQ(sbi.xyThumbBottom - sbi.xyThumbTop, 41) << "half the track for half the range";
    // The thumb can travel 83 - 41 = 42 pixels over the positions 0 to 50, so position 25 puts it
    // 21 pixels below the 17-pixel arrow.
    EXPECT_EQ(sbi.xyThumbTop, 17 + 21) << "position 25 of 50 over 42 pixels";
    EXPECT_TRUE(EnableScrollBar(FList, SB_VERT, ESB_DISABLE_UP));
    EXPECT_FALSE(EnableScrollBar(FList, SB_VERT, ESB_DISABLE_UP)) << "already so";
    GetScrollBarInfo(FList, OBJID_VSCROLL, sbi);
    // Element 1 is the upper arrow and element 5 the lower one, so just the requested arrow is
    // disabled.
    EXPECT_TRUE(sbi.rgstate[1] & STATE_SYSTEM_UNAVAILABLE);
    EXPECT_FALSE(sbi.rgstate[5] & STATE_SYSTEM_UNAVAILABLE);
}

TEST_F(ScrollBarTest, ControlScrollBarsKeepTheirOwnState) {
    HWND bar = Make("bar", WS_CHILD | WS_VISIBLE | SBS_VERT, Bounds(200, 0, 17, 100), FTop, 0, u"TestWnd");
    SetScrollRange(bar, SB_CTL, 0, 10, FALSE);
    SetScrollPos(bar, SB_CTL, 4, FALSE);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
    // The position 4 was stored for the control itself; the window's own vertical bar was never
    // set and still answers 0.
    EXPECT_EQ(GetScrollPos(bar, SB_VERT), 0);
    TScrollBarInfo sbi;
    ASSERT_TRUE(GetScrollBarInfo(bar, OBJID_CLIENT, sbi));
    EXPECT_EQ(sbi.rcScrollBar, Bounds(200, 0, 17, 100));
}

} // namespace
} // namespace velmora
