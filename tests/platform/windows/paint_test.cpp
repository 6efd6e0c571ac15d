/*
 * Exercises the painting model: how update regions grow, shrink and move, when WM_PAINT and its
 * companion messages are sent, and where the pixels end up. A typical test invalidates part of a
 * window, lets Pump deliver the messages, then compares the logged order through Trace or the
 * remaining region through Update. Pumping also validates, so tests pump and clear the log before
 * the step they measure. The later tests read pixels back, through a device context or straight
 * from the window surface.
 */
#include "platform/windows/paint.h"

#include "platform/windows/caret.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/region.h"
#include "platform/graphics/styles.h"
#include "platform/windows/scrollbars.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmora {
namespace {

using test::WindowTest;
using Strings = std::vector<std::string>;

// Fixture with one visible 200 by 100 popup at the screen origin. With that placement and no
// frame, its client, window and screen coordinates coincide, which keeps the expected rectangles
// below simple.
class PaintTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FTop = Make("top", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 200, 100));
        // A newly shown window owes a paint. Pumping settles it and ClearLog forgets its messages,
        // so a test starts with an empty update region and an empty log.
        Pump();
        ClearLog();
    }
    // Bounding box of the pending area. FALSE asks for no background erase, so looking at the
    // region does not disturb it.
    TRect Update(HWND h) {
        TRect r;
        GetUpdateRect(h, &r, FALSE);
        return r;
    }
    // The update region's pixels, through a region object.
    TRegionShape UpdateShape(HWND h) {
        // GetUpdateRgn fills an existing region and does not create one, hence the empty region
        // made first. The shape is copied into s before the handle is deleted, so the result
        // outlives it.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        GetUpdateRgn(h, rgn, FALSE);
        TRegionShape s = TRegion::FromHandle(rgn)->Shape;
        DeleteObject(rgn);
        return s;
    }
    HWND FTop = nullptr;
};

TEST_F(PaintTest, InvalidatedRectanglesAccumulateAndValidate) {
    EXPECT_FALSE(GetUpdateRect(FTop, nullptr, FALSE));
    const TRect a = Rect(10, 10, 30, 20), b = Rect(50, 40, 60, 90);
    InvalidateRect(FTop, &a, FALSE);
    InvalidateRect(FTop, &b, FALSE);
    // The box spans both rectangles: left and top come from a, right and bottom from b. The gap
    // between them is inside the box but not inside the region, which the next check shows.
    EXPECT_EQ(Update(FTop), Rect(10, 10, 60, 90));
    EXPECT_EQ(UpdateShape(FTop), TRegionShape::FromRects({a, b})) << "the region holds both rectangles, not their bounds";
    // a region invalidates its own pixels only
    ValidateRect(FTop, nullptr);
    HRGN round = CreateEllipticRgn(0, 0, 40, 40);
    InvalidateRgn(FTop, round, FALSE);
    EXPECT_EQ(UpdateShape(FTop), TRegionShape::Ellipse(Rect(0, 0, 40, 40)));
    ValidateRgn(FTop, round);
    EXPECT_FALSE(GetUpdateRect(FTop, nullptr, FALSE));
    DeleteObject(round);
    InvalidateRect(FTop, &a, FALSE);
    InvalidateRect(FTop, &b, FALSE);
    // validating a part leaves the rest
    ValidateRect(FTop, &a);
    EXPECT_EQ(Update(FTop), b);
    // out of the client area is cut off
    const TRect outside = Rect(190, 90, 400, 400);
    InvalidateRect(FTop, &outside, FALSE);
    // The new rectangle is cut to (190, 90, 200, 100) by the 200 by 100 client area. Joined with
    // b, which is still pending, it gives this box.
    EXPECT_EQ(Update(FTop), Rect(50, 40, 200, 100));
    ValidateRect(FTop, nullptr);
    EXPECT_FALSE(GetUpdateRect(FTop, nullptr, FALSE));
    TMsg m;
    // WM_PAINT is derived from the update region and not stored in the queue, so an empty region
    // means there is nothing to find.
    EXPECT_FALSE(PeekMessage(m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(PaintTest, AnotherLookRepaintsEveryWindowWithItsChildren) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(10, 10, 50, 30), FTop);
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, Bounds(300, 0, 100, 100));
    Pump();
    // The rows run in order and build on each other: each one starts from the style and theme
    // state the previous row left. The repeated rows expect no repaint only because the value is
    // already set, so reordering them changes the expected results.
    const struct {
        const char* Change;
        std::function<void()> Apply;
        bool Repaints;
    } cases[] = {
        {"a custom style", [] { TStyleManager::SetStyle(u"Velmora Slate"); }, true},
        {"the same style again", [] { TStyleManager::SetStyle(u"Velmora Slate"); }, false},
        {"back to the system style", [] { TStyleManager::SetStyle(TStyleManager::SystemStyle()); }, true},
        {"themes on", [] { SetAppThemed(true); }, true},
        {"themes on again", [] { SetAppThemed(true); }, false},
    };
    for (const auto& c : cases) {
        c.Apply();
        // One change must reach top-level windows and a child alike, so all three are checked
        // against the same flag.
        for (HWND h : {FTop, child, other})
            EXPECT_EQ(GetUpdateRect(h, nullptr, FALSE) != FALSE, c.Repaints) << c.Change;
        // Paints what the change invalidated. Without this the following "again" row would still
        // find the old update region and look like a repaint.
        Pump();
    }
}

TEST_F(PaintTest, BeginPaintErasesValidatesAndAnswersTheArea) {
    const TRect a = Rect(5, 5, 15, 15);
    InvalidateRect(FTop, &a, TRUE);
    std::vector<BOOL> erased;
    // The handler stays installed for both pumps below and appends one fErase value per paint, so
    // erased ends up recording the two runs in order.
    On(FTop, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM, bool& handled) {
        TPaintStruct ps;
        HDC dc = BeginPaint(h, ps);
        EXPECT_NE(dc, nullptr);
        EXPECT_EQ(WindowFromDC(dc), h);
        EXPECT_EQ(ps.rcPaint, a);
        erased.push_back(ps.fErase);
        // The area is taken out of the update region when painting begins, not when it ends. An
        // invalidation made during painting is therefore kept for a later WM_PAINT.
        EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE)) << "validated by BeginPaint";
        EndPaint(h, ps);
        EXPECT_EQ(WindowFromDC(dc), nullptr) << "released";
        handled = true;
        return LRESULT(0);
    });
    Pump();
    // WM_ERASEBKGND did not erase (the class has no brush): the painter must
    EXPECT_EQ(erased, (std::vector<BOOL>{TRUE}));
    // WM_ERASEBKGND is sent from inside BeginPaint, while WM_PAINT is already being handled, so
    // the log shows it second.
    EXPECT_EQ(Trace({WM_PAINT, WM_ERASEBKGND}), (Strings{"top:WM_PAINT", "top:WM_ERASEBKGND"}));
    // without the erase flag no WM_ERASEBKGND
    ClearLog();
    InvalidateRect(FTop, &a, FALSE);
    Pump();
    EXPECT_EQ(Trace({WM_PAINT, WM_ERASEBKGND}), (Strings{"top:WM_PAINT"}));
    EXPECT_EQ(erased, (std::vector<BOOL>{TRUE, FALSE}));
}

TEST_F(PaintTest, FramedWindowsGetTheirFramePaintedFirst) {
    HWND framed = Make("framed", WS_POPUP | WS_BORDER | WS_VISIBLE, Bounds(300, 0, 50, 50), nullptr, WS_EX_CLIENTEDGE);
    Pump();
    // The log notes a message on arrival. WM_PAINT comes first because the frame and background
    // messages are sent while it is being processed, yet the frame is still drawn before the
    // client content.
    EXPECT_EQ(Trace({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}),
              (Strings{"framed:WM_PAINT", "framed:WM_NCPAINT", "framed:WM_ERASEBKGND"}));
    ClearLog();
    // InvalidateRect with a null rectangle covers the whole client area but not the frame, so this
    // repaint needs no WM_NCPAINT.
    InvalidateRect(framed, nullptr, FALSE);
    Pump();
    EXPECT_EQ(Trace({WM_NCPAINT, WM_PAINT}), (Strings{"framed:WM_PAINT"})) << "the frame was not touched";
}

TEST_F(PaintTest, HiddenWindowsIgnoreInvalidation) {
    // Created without WS_VISIBLE, so there is nothing on screen that could go stale, and the
    // request is dropped and not saved for later.
    HWND hidden = Make("hidden", WS_CHILD, Bounds(0, 0, 50, 50), FTop);
    InvalidateRect(hidden, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(hidden, nullptr, FALSE));
    ShowWindow(hidden, SW_SHOWNA);
    EXPECT_EQ(Update(hidden), Rect(0, 0, 50, 50)) << "showing invalidates all of it";
    ValidateRect(hidden, nullptr);
    ShowWindow(hidden, SW_HIDE);
    // The child sits at the parent's origin, so the area it uncovers has the same numbers in the
    // parent's coordinates as in its own.
    EXPECT_EQ(Update(FTop), Rect(0, 0, 50, 50)) << "hiding exposes the parent";
}

TEST_F(PaintTest, ChildrenShareTheInvalidationUnlessClipped) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(20, 20, 40, 40), FTop);
    Pump();
    const TRect r = Rect(0, 0, 30, 30);
    InvalidateRect(FTop, &r, FALSE);
    // The child covers 20 to 60 in the parent and the invalid area ends at 30, so they overlap
    // from 20 to 30. Subtracting the child's origin gives 0 to 10.
    EXPECT_EQ(Update(child), Rect(0, 0, 10, 10)) << "in the child's own coordinates";
    ValidateRect(FTop, nullptr);
    // Parent and child hold separate update regions. The child's must be empty here, or the check
    // after the style change would see the old one.
    ValidateRect(child, nullptr);
    SetWindowLong(FTop, GWL_STYLE, GetWindowLong(FTop, GWL_STYLE) | WS_CLIPCHILDREN);
    InvalidateRect(FTop, &r, FALSE);
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    // parents paint before their children
    InvalidateRect(child, nullptr, FALSE);
    ClearLog();
    Pump();
    EXPECT_EQ(Trace({WM_PAINT}), (Strings{"top:WM_PAINT", "child:WM_PAINT"}));
}

TEST_F(PaintTest, UpdateWindowAndRedrawWindowPaintNow) {
    Make("child", WS_CHILD | WS_VISIBLE, Bounds(20, 20, 40, 40), FTop);
    Pump();
    ClearLog();
    // Success does not mean that something was painted: with an empty region the call answers TRUE
    // and sends no message.
    EXPECT_TRUE(UpdateWindow(FTop));
    EXPECT_TRUE(FLog.empty()) << "nothing to paint";
    InvalidateRect(FTop, nullptr, FALSE);
    UpdateWindow(FTop);
    EXPECT_EQ(Trace({WM_PAINT}), (Strings{"top:WM_PAINT"})) << "the child waits for the queue";
    ClearLog();
    // RDW_UPDATENOW paints before the call returns, and RDW_ALLCHILDREN extends that to the child,
    // which the UpdateWindow call above left waiting. No Pump is needed before the log is read.
    RedrawWindow(FTop, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(Trace({WM_PAINT, WM_ERASEBKGND}),
              (Strings{"top:WM_PAINT", "top:WM_ERASEBKGND", "child:WM_PAINT", "child:WM_ERASEBKGND"}));
    RedrawWindow(FTop, nullptr, nullptr, RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_NOCHILDREN);
    // An internal paint request is kept apart from the update region. RDW_VALIDATE clears the
    // region and RDW_NOINTERNALPAINT the request; if either were left, PeekMessage would still
    // report a WM_PAINT.
    RedrawWindow(FTop, nullptr, nullptr, RDW_VALIDATE | RDW_NOINTERNALPAINT);
    TMsg m;
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(PaintTest, SetRedrawOffStopsPaintingUntilOn) {
    // Switching redraw off makes the window count as not visible, so invalidation is ignored just
    // as for a hidden window. Changes made meanwhile are not remembered: a caller has to
    // invalidate again after switching it back on.
    SendMessage(FTop, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(FTop));
    InvalidateRect(FTop, nullptr, TRUE);
    EXPECT_FALSE(GetUpdateRect(FTop, nullptr, FALSE));
    SendMessage(FTop, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(IsWindowVisible(FTop));
    TMsg m;
    EXPECT_FALSE(PeekMessage(m, nullptr, 0, 0, PM_NOREMOVE)) << "turning redraw on paints nothing by itself";
}

TEST_F(PaintTest, ScrollingMovesTheUpdateRegionAndUncoversTheRest) {
    const TRect pending = Rect(10, 50, 20, 60);
    InvalidateRect(FTop, &pending, FALSE);
    TRect uncovered;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // Moving up by 20 carries the pending rows 50 to 60 to 30 to 40 and uncovers the bottom strip
    // from 80 to 100. With flags of 0 that strip is only reported, through rgn and uncovered, and
    // is not added to the update region.
    const Integer kind = ScrollWindowEx(FTop, 0, -20, nullptr, nullptr, rgn, &uncovered, 0);
    EXPECT_EQ(kind, SIMPLEREGION);
    EXPECT_EQ(uncovered, Rect(0, 80, 200, 100));
    EXPECT_EQ(Update(FTop), Rect(10, 30, 20, 40)) << "without SW_INVALIDATE only the pending part moved";
    ValidateRect(FTop, nullptr);
    // Moving right by 15 uncovers the columns 0 to 15, and SW_INVALIDATE makes them the new update
    // region.
    ScrollWindowEx(FTop, 15, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    EXPECT_EQ(Update(FTop), Rect(0, 0, 15, 100));
    TRect box;
    // The second scroll was given no region, so rgn still describes the strip uncovered by the
    // first.
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box, uncovered);
    DeleteObject(rgn);
}

TEST_F(PaintTest, ScrollingMovesThePaintedPixels) {
    Pump();
    HDC dc = GetDC(FTop);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const TRect band = Rect(0, 40, 200, 50);
    FillRect(dc, &band, red);
    ReleaseDC(FTop, dc);
    // Up by 20 inside the rows from 20 down: the band moves, the pixels
    // above the scrolled part stay.
    const TRect rows = Rect(0, 20, 200, 100);
    // The red band at rows 40 to 50 lands on 20 to 30, just inside the clip. Hence rows 25 and 29
    // are red, and 30 is the first white row below it.
    ScrollWindowEx(FTop, 0, -20, &rows, &rows, nullptr, nullptr, 0);
    dc = GetDC(FTop);
    EXPECT_EQ(GetPixel(dc, 5, 25), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 29), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 30), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 5, 45), RGB(255, 255, 255)) << "where the band was";
    // What would move above the scroll rectangle is clipped: the rows
    // there keep their pixels.
    ScrollWindowEx(FTop, 0, -10, &rows, &rows, nullptr, nullptr, 0);
    EXPECT_EQ(GetPixel(dc, 5, 15), RGB(255, 255, 255)) << "the band's lower half stays out";
    EXPECT_EQ(GetPixel(dc, 5, 20), RGB(255, 255, 255)) << "the rows below it moved up";
    ReleaseDC(FTop, dc);
    DeleteObject(red);
}

TEST_F(PaintTest, ScrollWindowMovesTheChildren) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE, Bounds(20, 20, 40, 40), FTop);
    ScrollWindow(FTop, 5, 7, nullptr, nullptr);
    TRect r;
    GetWindowRect(child, r);
    // The child's origin moves by the scroll distance, from (20, 20) to (25, 27), and its size
    // stays. Screen coordinates match the parent's here because the parent is at the screen
    // origin.
    EXPECT_EQ(r, Bounds(25, 27, 40, 40));
    EXPECT_GE(Count(child, WM_MOVE), 1u);
}

TEST_F(PaintTest, PaintingDrawsOnTheTopLevelWindowsSurface) {
    HWND child = Make("child", WS_CHILD | WS_VISIBLE | WS_BORDER, Bounds(20, 20, 40, 40), FTop);
    Pump();
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    On(child, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM, bool& handled) {
        TPaintStruct ps;
        HDC dc = BeginPaint(h, ps);
        const TRect all = Rect(0, 0, 500, 500); // more than the client area: clipped to it
        FillRect(dc, &all, red);
        EndPaint(h, ps);
        handled = true;
        return LRESULT(0);
    });
    InvalidateRect(child, nullptr, FALSE);
    Pump();
    TPixelView px = GetWindowSurface(FTop)->PixelView();
    // Surface pixels have their own format, so they are converted before being compared with RGB
    // values. Coordinates are those of the top-level window: the child's 40 by 40 box at 20 has a
    // one-pixel border, which leaves 21 to 58 as client area.
    auto at = [&](Integer x, Integer y) { return PixelToColorRef(px.Row(y)[x]); };
    EXPECT_EQ(at(21, 21), RGB(255, 0, 0)) << "the child's client starts inside its border";
    EXPECT_EQ(at(58, 58), RGB(255, 0, 0));
    EXPECT_EQ(at(59, 59), RGB(255, 255, 255)) << "its border is not client area";
    EXPECT_EQ(at(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetWindowSurface(child), nullptr) << "children draw on their top-level window";
    // GetDC reaches the same pixels
    HDC dc = GetDC(child);
    EXPECT_EQ(WindowFromDC(dc), child);
    // The child's client point (0, 0) is the surface point (21, 21) checked above, so both routes
    // read the same pixel.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    DeleteObject(red);
}

TEST_F(PaintTest, PaintingHidesTheCaret) {
    CreateCaret(FTop, nullptr, 2, 12);
    // A new caret starts hidden. Without this call the caret would be invisible during painting
    // anyway and the check would prove nothing.
    ShowCaret(FTop);
    bool hiddenWhilePainting = false;
    On(FTop, WM_PAINT, [&](HWND h, UINT, WPARAM, LPARAM, bool& handled) {
        TPaintStruct ps;
        BeginPaint(h, ps);
        // Sampled between BeginPaint and EndPaint, the span in which drawing over a visible caret
        // would leave its image damaged. The check after Pump confirms that it comes back.
        hiddenWhilePainting = !GetCaretInfo().Visible;
        EndPaint(h, ps);
        handled = true;
        return LRESULT(0);
    });
    InvalidateRect(FTop, nullptr, FALSE);
    Pump();
    EXPECT_TRUE(hiddenWhilePainting);
    EXPECT_TRUE(GetCaretInfo().Visible);
}

} // namespace
} // namespace velmora
