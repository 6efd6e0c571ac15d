// The headless presenter: no screen, a record of what would be on one, and
// snapshots that compose the visible top-level windows as a screen would
// show them.
#pragma once

#include "platform/graphics/surface.h"
#include "platform/host/presenter.h"

#include <future>
#include <map>
#include <memory>
#include <vector>

namespace velmora {

class THeadlessPresenter : public TPresenter {
public:
    void WindowShown(const TPresentedWindow& window) override;
    void WindowHidden(HWND window) override;
    void WindowMoved(const TPresentedWindow& window) override;
    void WindowResized(const TPresentedWindow& window) override;
    void TitleChanged(const TPresentedWindow& window) override;
    void WindowsRestacked(const std::vector<HWND>& topFirst) override;
    void SurfaceChanged(HWND window, const TRect& area) override;
    void CursorChanged(HCURSOR cursor) override;
    void CaptureChanged(HWND capture) override;
    void Quit() override;

    // What is on screen as last told: the shown windows, top first.
    const std::vector<HWND>& GetShownWindows() const { return FOrder; }
    // Null when the window is not shown.
    const TPresentedWindow* FindShown(HWND window) const;
    // The areas drawn on since the last TakeDrawnAreas, per window, in order.
    std::vector<std::pair<HWND, TRect>> TakeDrawnAreas();
    HCURSOR GetCursor() const { return FCursor; }
    HWND GetCapture() const { return FCapture; }

    void Clear();

private:
    std::map<HWND, TPresentedWindow> FShown;
    std::vector<HWND> FOrder;
    std::vector<std::pair<HWND, TRect>> FDrawn;
    HCURSOR FCursor = nullptr;
    HWND FCapture = nullptr;
};

// The one headless presenter, current unless another is installed.
THeadlessPresenter& HeadlessPresenter();

// The screen as it would look: the desktop's size, its background colour,
// and every visible, not minimised top-level window's pixels at its screen
// position, lower windows first.
std::unique_ptr<TSurface> ComposeScreen();
// ComposeScreen as a PNG file.
void SnapshotScreen(const String& fileName);
// The pixels of one window (a child window: its part of its top-level
// window's surface) as a PNG file. Raises EInvalidOperation for an invalid
// window; EFCreateError when the file cannot be written.
void SnapshotWindow(HWND window, const String& fileName);

// Window snapshots taken now and written on threads of their own, so that a
// scripted run goes on while its pictures are compressed. Add checks the
// window and copies its pixels at once (as SnapshotWindow sees them); Finish
// waits for every file and raises the first failure (EFCreateError). The
// destructor waits too, and drops failures nobody asked for.
class TSnapshotWriter {
public:
    TSnapshotWriter() = default;
    TSnapshotWriter(const TSnapshotWriter&) = delete;
    TSnapshotWriter& operator=(const TSnapshotWriter&) = delete;
    ~TSnapshotWriter();

    void Add(HWND window, const String& fileName);
    void Finish();

private:
    std::vector<std::future<void>> FPending;
};

} // namespace velmora
