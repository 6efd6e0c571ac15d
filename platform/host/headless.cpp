/*
 * Records what a screen would show and turns window surfaces into pictures. The presenter
 * callbacks just update the record, while the snapshot functions read order, bounds and surfaces
 * from the window calls instead. ComposeScreen paints the visible top-level windows over the
 * desktop colour, and SnapshotScreen saves the result. SnapshotWindow and TSnapshotWriter::Add
 * share WindowPixels to find one window's pixels; Add queues the writing, and Finish collects the
 * outcome.
 */
#include "platform/host/headless.h"

#include "platform/graphics/color.h"
#include "platform/graphics/rasterimage.h"
#include "platform/host/rectmath.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/format.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <exception>

namespace velmora {

using namespace host_detail;

namespace {

// Copies `from` (the pixels of the rectangle `fromRect` in screen
// coordinates) onto `to`, whose top-left pixel is screen point `toOrigin`.
void CopyPixels(TPixelView from, const TRect& fromRect, TPixelView to, TPoint toOrigin) {
    // Clipped to the target first, so a window partly or wholly off the screen writes nothing
    // outside it.
    const TRect onTo = IntersectRects(OffsetRectBy(fromRect, -toOrigin.X, -toOrigin.Y), Rect(0, 0, to.Width, to.Height));
    if (onTo.IsEmpty()) return;
    const Integer dx = fromRect.Left - toOrigin.X, dy = fromRect.Top - toOrigin.Y;
    for (Integer y = onTo.Top; y < onTo.Bottom; ++y) {
        const Integer sy = y - dy;
        if (sy < 0 || sy >= from.Height) continue;
        // Clips the columns to the source as well. A source 100 wide at x -20 on a target starting
        // at 0 has dx -20: left is 0, right is at most 80, and source columns 20 to 99 are copied.
        const Integer left = std::max(onTo.Left, dx), right = std::min(onTo.Right, dx + from.Width);
        if (left >= right) continue;
        std::copy(from.Row(sy) + (left - dx), from.Row(sy) + (right - dx), to.Row(y) + left);
    }
}

} // namespace

// ---- the record

void THeadlessPresenter::WindowShown(const TPresentedWindow& window) {
    FShown[window.Handle] = window;
    // A newly shown window goes on top; one already listed keeps its place, so a repeated call
    // refreshes the data without restacking or duplicating it.
    if (std::find(FOrder.begin(), FOrder.end(), window.Handle) == FOrder.end()) FOrder.insert(FOrder.begin(), window.Handle);
}

void THeadlessPresenter::WindowHidden(HWND window) {
    FShown.erase(window);
    FOrder.erase(std::remove(FOrder.begin(), FOrder.end(), window), FOrder.end());
}

// Replaces the stored data but leaves FOrder alone; stacking changes come through
// WindowsRestacked.
void THeadlessPresenter::WindowMoved(const TPresentedWindow& window) { FShown[window.Handle] = window; }

void THeadlessPresenter::WindowResized(const TPresentedWindow& window) { FShown[window.Handle] = window; }

void THeadlessPresenter::TitleChanged(const TPresentedWindow& window) { FShown[window.Handle] = window; }

void THeadlessPresenter::WindowsRestacked(const std::vector<HWND>& topFirst) { FOrder = topFirst; }

void THeadlessPresenter::SurfaceChanged(HWND window, const TRect& area) { FDrawn.emplace_back(window, area); }

void THeadlessPresenter::CursorChanged(HCURSOR cursor) { FCursor = cursor; }

void THeadlessPresenter::CaptureChanged(HWND capture) { FCapture = capture; }

void THeadlessPresenter::Quit() { Clear(); }

const TPresentedWindow* THeadlessPresenter::FindShown(HWND window) const {
    auto it = FShown.find(window);
    return it == FShown.end() ? nullptr : &it->second;
}

std::vector<std::pair<HWND, TRect>> THeadlessPresenter::TakeDrawnAreas() {
    std::vector<std::pair<HWND, TRect>> out;
    // The swap empties FDrawn as it hands the list over, so each area is reported once.
    out.swap(FDrawn);
    return out;
}

void THeadlessPresenter::Clear() {
    FShown.clear();
    FOrder.clear();
    FDrawn.clear();
    FCursor = nullptr;
    FCapture = nullptr;
}

THeadlessPresenter& HeadlessPresenter() {
    static THeadlessPresenter p;
    return p;
}

// ---- snapshots

std::unique_ptr<TSurface> ComposeScreen() {
    PresentChanges();
    TRect desktop;
    GetWindowRect(GetDesktopWindow(), desktop);
    // At least 1 by 1, even when the desktop has no size.
    auto screen = std::make_unique<TSurface>(std::max(desktop.Width(), 1), std::max(desktop.Height(), 1));
    TPixelView to = screen->PixelView();
    const std::uint32_t background = ColorRefToPixel(GetSysColor(COLOR_DESKTOP));
    for (Integer y = 0; y < to.Height; ++y) std::fill_n(to.Row(y), to.Width, background);
    std::vector<HWND> order;
    EnumWindows(
        [&order](HWND h, LPARAM) {
            if (IsWindowVisible(h) && !IsIconic(h)) order.push_back(h);
            return TRUE;
        },
        0);
    // EnumWindows lists the topmost window first; walking backwards lets upper windows overwrite
    // the lower ones.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        TSurface* surface = GetWindowSurface(*it);
        TRect bounds;
        if (!surface || !GetWindowRect(*it, bounds)) continue;
        // The rectangle takes its position from the window but its size from the surface, so it
        // describes exactly the pixels there are to copy.
        CopyPixels(surface->PixelView(), Bounds(bounds.Left, bounds.Top, surface->Width(), surface->Height()), to,
                   desktop.TopLeft());
    }
    screen->Changed();
    return screen;
}

void SnapshotScreen(const String& fileName) { ComposeScreen()->SaveToPNG(fileName); }

namespace {

// The pixels of Window: its part of its top-level window's surface.
TPixelView WindowPixels(HWND window, const String& fileName) {
    if (!IsWindow(window) || window == GetDesktopWindow()) throw EInvalidOperation(SInvalidWindowHandle);
    const HWND top = GetAncestor(window, GA_ROOT);
    TSurface* surface = GetWindowSurface(top);
    if (surface->Width() <= 0 || surface->Height() <= 0) throw EFCreateError(Format(SCannotWriteImage, {fileName}));
    TRect topBounds, bounds;
    GetWindowRect(top, topBounds);
    GetWindowRect(window, bounds);
    // From screen to surface coordinates: with the top-level window at (100, 50) and a child at
    // (110, 80), the part starts at (10, 30).
    return surface->PartView(OffsetRectBy(bounds, -topBounds.Left, -topBounds.Top));
}

} // namespace

void SnapshotWindow(HWND window, const String& fileName) {
    // Written straight from the top-level window's surface: no copy of the part.
    SaveOpaquePNG(WindowPixels(window, fileName), fileName);
}

// Uses wait, not get, because get would rethrow a job's exception out of the destructor.
TSnapshotWriter::~TSnapshotWriter() {
    for (std::future<void>& job : FPending)
        if (job.valid()) job.wait();
}

void TSnapshotWriter::Add(HWND window, const String& fileName) {
    // The window goes on changing: its pixels are copied now.
    TRasterImage pixels = CopyToRasterImage(WindowPixels(window, fileName));
    // The job owns the image and its own copy of the name, so it needs neither the window nor the
    // caller's string. Errors from WindowPixels leave Add directly; those from writing stay in the
    // future until Finish.
    FPending.push_back(std::async(std::launch::async, [pixels = std::move(pixels), fileName]() mutable {
        SaveOpaquePNG(pixels.View(), fileName);
    }));
}

void TSnapshotWriter::Finish() {
    std::exception_ptr failure;
    for (std::future<void>& job : FPending) {
        try {
            job.get();
        } catch (...) {
            // Keeps the first failure in the order of the Add calls, not in time, and goes on so
            // that the remaining jobs are waited for too.
            if (!failure) failure = std::current_exception();
        }
    }
    // Cleared before rethrowing, so the writer can take new snapshots even after a failure.
    FPending.clear();
    if (failure) std::rethrow_exception(failure);
}


} // namespace velmora
