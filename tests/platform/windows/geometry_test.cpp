/*
 * Tests where windows lie and how large they are: frames and client areas, coordinate mapping,
 * moving and sizing, visibility, size limits, hit testing, enabling and monitors. Most tests make
 * a window with known bounds, change it and compare rectangles, update regions or the logged
 * messages with numbers worked out from the frame metrics. Those numbers assume a fixed display of
 * 1920 by 1080 and fixed border, caption and scroll bar sizes, so changing a metric changes many
 * expectations at once. Handlers set with On apply to one existing window, while OnAny also
 * reaches windows during their creation.
 */
#include "platform/windows/geometry.h"

#include "platform/windows/sysmetrics.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

class GeometryTest : public WindowTest {};

TEST_F(GeometryTest, TheClientAreaIsTheWindowLessItsFrame) {
    // The expected rectangles follow from adding up the parts. For the sizing caption the frame
    // takes 4 + 4 = 8 on each side and the caption another 23 at the top, so the client runs from
    // (8, 31) to (200 - 8, 100 - 8) = (192, 92). With a plain caption the frame is 3, giving a top
    // of 3 + 23 = 26.
    struct TCase {
        const char* name;
        DWORD style;
        DWORD exStyle;
        TRect client; // in window coordinates, for a 200 x 100 window
    };
    // borders 1, edges 2, dialog frame 3, sizing frame 4 + 4 padding, caption 23, scroll bars 17
    const TCase cases[] = {
        {"plain", WS_CHILD, 0, Rect(0, 0, 200, 100)},
        {"border", WS_CHILD | WS_BORDER, 0, Rect(1, 1, 199, 99)},
        {"client edge", WS_CHILD, WS_EX_CLIENTEDGE, Rect(2, 2, 198, 98)},
        {"static edge", WS_CHILD, WS_EX_STATICEDGE, Rect(1, 1, 199, 99)},
        {"border and edge", WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, Rect(3, 3, 197, 97)},
        {"vertical bar", WS_CHILD | WS_VSCROLL, 0, Rect(0, 0, 183, 100)},
        {"both bars", WS_CHILD | WS_VSCROLL | WS_HSCROLL, 0, Rect(0, 0, 183, 83)},
        {"bar on the left", WS_CHILD | WS_VSCROLL, WS_EX_LEFTSCROLLBAR, Rect(17, 0, 200, 100)},
        {"dialog frame", WS_CHILD | WS_DLGFRAME, 0, Rect(3, 3, 197, 97)},
        {"caption", WS_CHILD | WS_CAPTION, 0, Rect(3, 26, 197, 97)},
        {"sizing caption", WS_CHILD | WS_CAPTION | WS_THICKFRAME, 0, Rect(8, 31, 192, 92)},
    };
    HWND parent = Make("parent", WS_POPUP, Bounds(0, 0, 500, 500));
    for (const TCase& c : cases) {
        HWND h = Make(c.name, c.style, Bounds(10, 20, 200, 100), parent, c.exStyle);
        TRect window, client;
        GetWindowRect(h, window);
        GetClientRect(h, client);
        // GetClientRect reports only a size, with its corner at (0, 0). The position is found by
        // mapping that corner to the screen and subtracting the window's own corner; for the plain
        // border this gives offset (1, 1) and size 198 by 98.
        TPoint origin{0, 0};
        ClientToScreen(h, origin);
        const TRect inWindow = Bounds(origin.X - window.Left, origin.Y - window.Top, client.Width(), client.Height());
        EXPECT_EQ(inWindow, c.client) << c.name;
        DestroyWindow(h);
    }
}

TEST_F(GeometryTest, AProcedureMayChooseItsOwnFrame) {
    HWND parent = Make("parent", WS_POPUP, Bounds(0, 0, 500, 500));
    // Installed for any window and before Make, because WM_NCCALCSIZE is sent during creation,
    // when the test has no handle yet.
    OnAny(WM_NCCALCSIZE, [](HWND, UINT, WPARAM, LPARAM lp, bool& handled) {
        auto* p = reinterpret_cast<TNCCalcSizeParams*>(lp);
        // The first rectangle arrives as the window's and leaves as the client's.
        p->rgrc[0].Left += 5;
        p->rgrc[0].Top += 6;
        // With handled set, the default frame is not added, so WS_BORDER takes nothing and the
        // client is 100 - 5 = 95 by 50 - 6 = 44.
        handled = true;
        return LRESULT(0);
    });
    HWND h = Make("custom", WS_CHILD | WS_BORDER, Bounds(0, 0, 100, 50), parent);
    TRect client;
    GetClientRect(h, client);
    EXPECT_EQ(client, Rect(0, 0, 95, 44));
}

TEST_F(GeometryTest, CoordinatesMapBetweenWindowsAndTheScreen) {
    HWND top = Make("top", WS_POPUP | WS_BORDER, Bounds(100, 50, 400, 300));
    HWND child = Make("child", WS_CHILD | WS_BORDER, Bounds(10, 20, 100, 100), top);
    TPoint p{0, 0};
    ClientToScreen(child, p);
    // Each sum adds the top window's corner, its border, the child's offset and the child's
    // border, which gives (112, 72).
    EXPECT_EQ(p, Point(100 + 1 + 10 + 1, 50 + 1 + 20 + 1));
    ScreenToClient(top, p);
    EXPECT_EQ(p, Point(11, 21));
    TPoint pts[2] = {{0, 0}, {5, 5}};
    // The result packs the offset applied to the points, x in the low word and y in the high word.
    // Each half is signed, hence the SmallInt casts below.
    const Integer d = MapWindowPoints(child, top, pts, 2);
    EXPECT_EQ(pts[1], Point(16, 26));
    EXPECT_EQ(SmallInt(LOWORD(d)), 11);
    EXPECT_EQ(SmallInt(HIWORD(d)), 21);
    TRect r = Rect(0, 0, 10, 10);
    // A null window stands for the screen.
    MapWindowRect(child, nullptr, r);
    EXPECT_EQ(r, Rect(112, 72, 122, 82));
    TRect wr;
    GetWindowRect(child, wr);
    // The border belongs to the window but not to its client area, so this corner lies one pixel
    // before the client origin at (112, 72).
    EXPECT_EQ(wr, Bounds(111, 71, 100, 100));
}

TEST_F(GeometryTest, SetWindowPosSendsSizeAndMoveForWhatChanged) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND h = Make("w", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100), top);
    ClearLog();
    // The zero width and height are ignored because of SWP_NOSIZE. WM_SIZE is in the filter below
    // to show that it is not sent.
    SetWindowPos(h, nullptr, 20, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(Trace({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}),
              (Strings{"w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_MOVE"}));
    ClearLog();
    MoveWindow(h, 20, 10, 150, 100, TRUE);
    EXPECT_EQ(Trace({WM_SIZE, WM_MOVE}), (Strings{"w:WM_SIZE"}));
    ASSERT_EQ(Count(h, WM_SIZE), 1u);
    // WM_SIZE carries the client size, which equals the window size here because the window has no
    // frame.
    EXPECT_EQ(Logged(h, WM_SIZE)[0].LParam, MAKELPARAM(150, 100));
    ClearLog();
    MoveWindow(h, 20, 10, 150, 100, TRUE);
    EXPECT_EQ(Trace({WM_SIZE, WM_MOVE}), Strings{}) << "nothing changed";
    // the handler of WM_WINDOWPOSCHANGING may change the position
    On(h, WM_WINDOWPOSCHANGING, [](HWND, UINT, WPARAM, LPARAM lp, bool&) {
        auto* wp = reinterpret_cast<TWindowPos*>(lp);
        // WM_WINDOWPOSCHANGING is sent before the change is applied, so the value written here is
        // the one used: the 500 asked for becomes 120.
        if (wp->cx > 120) wp->cx = 120;
        return LRESULT(0);
    });
    MoveWindow(h, 20, 10, 500, 100, TRUE);
    TRect r;
    GetWindowRect(h, r);
    EXPECT_EQ(r.Width(), 120);
}

TEST_F(GeometryTest, ResizingRepaintsTheGrownPartOrAllOfIt) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 400, 300));
    HWND h = Make("w", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 100, 100), top, 0, u"TestWndPlain");
    // The first paint must be over, or the initial update region would hide what the resize adds.
    Pump();
    MoveWindow(h, 0, 0, 150, 120, TRUE);
    TRect u;
    GetUpdateRect(h, &u, FALSE);
    // The new strips are x 100 to 150 over the full height and y 100 to 120 along the bottom.
    // Together they touch all four edges, so their bounds are the whole client area although the
    // old part stays valid.
    EXPECT_EQ(u, Rect(0, 0, 150, 120)) << "bounds of the two new strips";
    // Clears the update region so that the next check sees only the effect of the next move.
    ValidateRect(h, nullptr);
    MoveWindow(h, 0, 0, 140, 120, TRUE);
    EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "shrinking uncovers nothing of it";
    GetUpdateRect(top, &u, FALSE);
    EXPECT_EQ(u, Rect(140, 0, 150, 120)) << "but of its parent";
    // GCL_STYLE changes the window class, so other windows of the same class are affected as well.
    SetClassLongPtr(h, GCL_STYLE, CS_HREDRAW | CS_VREDRAW);
    ValidateRect(h, nullptr);
    // One more pixel of width would otherwise invalidate only the column from 140 to 141.
    MoveWindow(h, 0, 0, 141, 120, TRUE);
    GetUpdateRect(h, &u, FALSE);
    EXPECT_EQ(u, Rect(0, 0, 141, 120)) << "redraw styles repaint all";
}

TEST_F(GeometryTest, VisibilityNeedsEveryAncestor) {
    HWND top = Make("top", WS_POPUP, Bounds(0, 0, 100, 100));
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(0, 0, 10, 10), top);
    // The child's own style bit stays set throughout; IsWindowVisible also looks at the parents.
    // Showing or hiding top thus changes the answer for the child without sending it either of the
    // messages traced below.
    EXPECT_TRUE(GetWindowLong(child, GWL_STYLE) & WS_VISIBLE);
    EXPECT_FALSE(IsWindowVisible(child));
    EXPECT_FALSE(ShowWindow(top, SW_SHOW)) << "answers the previous state";
    EXPECT_TRUE(IsWindowVisible(child));
    ClearLog();
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_EQ(Trace({WM_SHOWWINDOW, WM_WINDOWPOSCHANGED}), (Strings{"top:WM_SHOWWINDOW", "top:WM_WINDOWPOSCHANGED"}));
    EXPECT_FALSE(IsWindowVisible(child));
}

TEST_F(GeometryTest, MaximizeMinimizeAndRestore) {
    HWND h = Make("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 200));
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    TRect r;
    GetWindowRect(h, r);
    // The work area is 1920 by 1040, and the sizing frame of 8 hangs over on every side: 0 - 8,
    // 1920 + 8 and 1040 + 8.
    EXPECT_EQ(r, Rect(-8, -8, 1928, 1048)) << "the work area, frame outside";
    ASSERT_FALSE(Logged(h, WM_SIZE).empty());
    EXPECT_EQ(Logged(h, WM_SIZE).back().WParam, SIZE_MAXIMIZED);
    TWindowPlacement wp;
    GetWindowPlacement(h, wp);
    EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
    // The normal position is remembered while the window is maximized, and SW_RESTORE goes back to
    // it.
    EXPECT_EQ(wp.rcNormalPosition, Bounds(100, 100, 300, 200));
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    GetWindowRect(h, r);
    EXPECT_EQ(r, Bounds(100, 100, 300, 200));
    EXPECT_EQ(Logged(h, WM_SIZE).back().WParam, SIZE_RESTORED);
}

TEST_F(GeometryTest, ATopLevelWindowStaysWithinItsMaximumTrackingSize) {
    const Integer mx = GetSystemMetrics(SM_CXMAXTRACK), my = GetSystemMetrics(SM_CYMAXTRACK);
    // The limit lies beyond the whole virtual screen, so ordinary windows, even maximized ones, do
    // not meet it.
    ASSERT_GT(mx, GetSystemMetrics(SM_CXVIRTUALSCREEN));
    struct TCase {
        const char* name;
        TSize asked;
        TSize kept;
    };
    // Width and height are limited separately: 320000000 by 200 becomes mx by 200.
    const TCase cases[] = {
        {"normal", {640, 480}, {640, 480}},
        {"at the limit", {mx, my}, {mx, my}},
        {"beyond it", {mx + 1, my + 1}, {mx, my}},
        {"huge width", {320000000, 200}, {mx, 200}},
        {"huge height", {200, 1 << 30}, {200, my}},
    };
    for (const TCase& c : cases) {
        // Both styles are tried because the limit holds for top-level windows with or without a
        // sizing frame.
        for (DWORD style : {DWORD(WS_OVERLAPPEDWINDOW), DWORD(WS_POPUP)}) {
            SCOPED_TRACE(std::string(c.name) + (style == WS_POPUP ? ", popup" : ", overlapped"));
            // when the window is made
            HWND made = Make("made", style | WS_VISIBLE, Bounds(10, 20, c.asked.cx, c.asked.cy));
            TRect r;
            GetWindowRect(made, r);
            EXPECT_EQ(r, Bounds(10, 20, c.kept.cx, c.kept.cy));
            // and when it is sized later; what the window is told is what it got
            HWND sized = Make("sized", style | WS_VISIBLE, Bounds(10, 20, 100, 100));
            TSize told;
            // The handler leaves handled alone and only notes the size, so the test can tell
            // whether the window was told the limited size or the one asked for.
            On(sized, WM_WINDOWPOSCHANGED, [&](HWND, UINT, WPARAM, LPARAM lp, bool&) {
                const auto* wp = reinterpret_cast<const TWindowPos*>(lp);
                told = {wp->cx, wp->cy};
                return LRESULT(0);
            });
            ClearLog();
            MoveWindow(sized, 30, 40, c.asked.cx, c.asked.cy, TRUE);
            GetWindowRect(sized, r);
            EXPECT_EQ(r, Bounds(30, 40, c.kept.cx, c.kept.cy));
            EXPECT_EQ(told, c.kept);
            // The limits are asked for after the change has been announced, and just once per
            // move.
            EXPECT_EQ(Trace({WM_WINDOWPOSCHANGING, WM_GETMINMAXINFO}),
                      (Strings{"sized:WM_WINDOWPOSCHANGING", "sized:WM_GETMINMAXINFO"}));
            // both paint without raising
            for (HWND h : {made, sized}) {
                InvalidateRect(h, nullptr, TRUE);
                EXPECT_NO_THROW(Pump());
                HDC dc = GetWindowDC(h);
                ASSERT_NE(dc, nullptr);
                // The blit uses the size asked for, not the size kept, so it can reach far outside
                // the window and has to be clipped without an exception.
                EXPECT_NO_THROW(PatBlt(dc, 0, 0, c.asked.cx, c.asked.cy, WHITENESS));
                ReleaseDC(h, dc);
                DestroyWindow(h);
            }
        }
    }
}

TEST_F(GeometryTest, TheWindowMayNarrowItsTrackingSizeButChildrenAreNotLimited) {
    OnAny(WM_GETMINMAXINFO, [](HWND, UINT, WPARAM, LPARAM lp, bool& handled) {
        auto* info = reinterpret_cast<TMinMaxInfo*>(lp);
        // The structure arrives filled with the system limits, and the handler may replace them.
        EXPECT_EQ(info->ptMaxTrackSize, Point(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)));
        info->ptMaxTrackSize = {500, 400};
        handled = true;
        return LRESULT(0);
    });
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 800, 300));
    TRect r;
    GetWindowRect(top, r);
    // Only the width is over the handler's limit of 500 by 400, so 800 by 300 becomes 500 by 300.
    EXPECT_EQ(r, Bounds(0, 0, 500, 300));
    const TSize huge{320000000, 5000};
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(10, 10, huge.cx, huge.cy), top);
    GetWindowRect(child, r);
    EXPECT_EQ(r, Bounds(10, 10, huge.cx, huge.cy)) << "made larger than the screen";
    MoveWindow(child, 0, 0, huge.cx + 1, huge.cy + 1, TRUE);
    GetWindowRect(child, r);
    EXPECT_EQ(r, Bounds(0, 0, huge.cx + 1, huge.cy + 1)) << "and sized so";
    // A count of 0 shows why the child keeps its size: it is never asked for limits, although the
    // OnAny handler would have answered.
    EXPECT_EQ(Count(child, WM_GETMINMAXINFO), 0u);
    EXPECT_NO_THROW(Pump());
    HDC dc = GetDC(child);
    ASSERT_NE(dc, nullptr);
    EXPECT_NO_THROW(PatBlt(dc, 0, 0, huge.cx, huge.cy, BLACKNESS));
    ReleaseDC(child, dc);
}

TEST_F(GeometryTest, FindingTheWindowAtAPoint) {
    HWND top = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 300, 300));
    HWND a = Make("a", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 100, 100), top);
    HWND b = Make("b", WS_CHILD | WS_VISIBLE, Bounds(50, 50, 100, 100), top); // over a
    HWND hidden = Make("hidden", WS_CHILD, Bounds(200, 200, 50, 50), top);
    HWND disabled = Make("disabled", WS_CHILD | WS_VISIBLE | WS_DISABLED, Bounds(200, 10, 50, 50), top);
    // The point lies in both a (10 to 110) and b (50 to 150), so the order of the siblings
    // decides.
    EXPECT_EQ(WindowFromPoint({60, 60}), b) << "the topmost sibling";
    EXPECT_EQ(WindowFromPoint({20, 20}), a);
    EXPECT_EQ(WindowFromPoint({210, 210}), top) << "hidden windows are not there";
    EXPECT_EQ(WindowFromPoint({210, 20}), top) << "a disabled child gives way";
    EXPECT_EQ(WindowFromPoint({900, 900}), nullptr);
    // a window answering HTTRANSPARENT lets the point through to what is below
    On(b, WM_NCHITTEST, [](HWND, UINT, WPARAM, LPARAM, bool& handled) {
        handled = true;
        // The answer makes the search continue below b, where a also contains the point.
        return HTTRANSPARENT;
    });
    EXPECT_EQ(WindowFromPoint({60, 60}), a);
    // ChildWindowFromPointEx looks at the children only, with its skip flags
    EXPECT_EQ(ChildWindowFromPoint(top, {210, 210}), hidden);
    // When the point is inside the parent but no child qualifies, the parent itself is returned; a
    // point outside the parent, as in the last check, gives null.
    EXPECT_EQ(ChildWindowFromPointEx(top, {210, 210}, CWP_SKIPINVISIBLE), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, {210, 20}, CWP_SKIPDISABLED), top);
    EXPECT_EQ(ChildWindowFromPointEx(top, {210, 20}, CWP_ALL), disabled);
    EXPECT_EQ(ChildWindowFromPointEx(top, {400, 20}, CWP_ALL), nullptr);
}

TEST_F(GeometryTest, DefaultHitTestNamesTheParts) {
    HWND h = Make("w", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VSCROLL | WS_VISIBLE,
                  Bounds(100, 100, 300, 200));
    struct TCase {
        TPoint at;
        LRESULT hit;
    };
    // frame 8, caption 23 from y 108, client from (108, 131), bar from x 375
    const TCase cases[] = {
        {{200, 150}, HTCLIENT}, {{380, 150}, HTVSCROLL}, {{200, 115}, HTCAPTION}, {{380, 115}, HTCLOSE},
        {{102, 200}, HTLEFT},   {{397, 200}, HTRIGHT},   {{200, 102}, HTTOP},     {{200, 297}, HTBOTTOM},
        {{101, 101}, HTTOPLEFT}, {{398, 298}, HTBOTTOMRIGHT}, {{50, 50}, HTNOWHERE},
    };
    // WM_NCHITTEST takes screen coordinates packed in LParam. The window spans x 100 to 400, so
    // its right frame starts at 392 and the scroll bar at 392 - 17 = 375; x 380 is therefore the
    // bar at y 150 but the close button at y 115, inside the caption.
    for (const TCase& c : cases)
        EXPECT_EQ(SendMessage(h, WM_NCHITTEST, 0, PointToLParam(c.at)), c.hit) << c.at.X << "," << c.at.Y;
}

TEST_F(GeometryTest, EnablingSendsItsMessages) {
    HWND h = Make("w", WS_POPUP, Bounds(0, 0, 10, 10));
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // succeeded.
    EXPECT_FALSE(EnableWindow(h, FALSE)) << "it was enabled";
    EXPECT_TRUE(EnableWindow(h, FALSE)) << "it was disabled";
    EXPECT_FALSE(IsWindowEnabled(h));
    EXPECT_TRUE(EnableWindow(h, TRUE));
    // Three calls were made, but the second changed nothing and sent nothing. WM_CANCELMODE comes
    // only with disabling.
    EXPECT_EQ(Trace({WM_CANCELMODE, WM_ENABLE}), (Strings{"w:WM_CANCELMODE", "w:WM_ENABLE", "w:WM_ENABLE"}));
}

TEST_F(GeometryTest, PopupsOnTheDesktopAndMonitors) {
    HWND owner = Make("owner", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    HWND popup = Make("popup", WS_POPUP | WS_VISIBLE, Bounds(1800, 900, 300, 300), owner);
    EXPECT_EQ(GetAncestor(popup, GA_PARENT), GetDesktopWindow());
    // GetParent answers the owner for a popup, while GA_PARENT gives the real parent, the desktop.
    EXPECT_EQ(GetParent(popup), owner);
    TRect r;
    GetWindowRect(popup, r);
    // The popup reaches to (2100, 1200), past the edge of the monitor, and is neither moved nor
    // cut to fit.
    EXPECT_EQ(r, Bounds(1800, 900, 300, 300)) << "screen coordinates";
    TMonitorInfo mi;
    // Part of the popup is off the screen, but it still overlaps the primary monitor, so that is
    // the one found.
    ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(popup, MONITOR_DEFAULTTONEAREST), mi));
    EXPECT_EQ(mi.rcMonitor, Rect(0, 0, 1920, 1080));
    EXPECT_EQ(mi.dwFlags, MONITORINFOF_PRIMARY);
    GetWindowRect(GetDesktopWindow(), r);
    EXPECT_EQ(r, Rect(0, 0, 1920, 1080));
}

} // namespace
} // namespace velmora
