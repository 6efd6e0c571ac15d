// Presenters put the in-process window system on a screen. The window layer
// keeps every window's state and pixels; a presenter shows the visible
// top-level windows: the headless one (the default) keeps a record and
// composes PNG snapshots, the X11 one shows real windows.
//
// A presenter is told what changed in calls of the interface below. Paints
// are reported as they finish (a released device context: "flush these
// rectangles"); everything else is found by PresentChanges, which compares
// the window layer with what the presenter was last told. The real
// presenter calls it whenever the message loop is about to wait; snapshots
// call it first; anyone may call it.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

#include <vector>

namespace velmora {

// How a top-level window appears on a desktop with a window manager.
enum TFrameKind {
    fkFramed,     // the window manager draws the frame and caption; the client area is shown
    fkFrameless,  // managed without decorations; the whole window is shown (its own border)
    fkPopup,      // drop-downs, hints: placed by the program, above the others, never managed
};
// Captioned windows are framed; WS_POPUP windows without a caption that are
// tool or topmost windows are popups; the rest are frameless.
TFrameKind FrameKindOf(DWORD style, DWORD exStyle);

// A visible top-level window as the presenter is told about it.
struct TPresentedWindow {
    HWND Handle = nullptr;
    TRect Bounds;  // window rectangle, screen coordinates
    TRect Client;  // client rectangle, screen coordinates
    String Title;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    HWND Owner = nullptr;
    TFrameKind Kind = fkFramed;

    // The rectangle of the window shown on screen (screen coordinates):
    // the client area of a framed window, the whole window otherwise.
    TRect ShownRect() const { return Kind == fkFramed ? Client : Bounds; }
};

class TPresenter {
public:
    virtual ~TPresenter() = default;

    // A top-level window became visible (or the presenter was installed while it was).
    virtual void WindowShown(const TPresentedWindow& window) = 0;
    // It is hidden or destroyed: the handle may no longer be a window.
    virtual void WindowHidden(HWND window) = 0;
    virtual void WindowMoved(const TPresentedWindow& window) = 0;
    // The window or its client area changed size.
    virtual void WindowResized(const TPresentedWindow& window) = 0;
    virtual void TitleChanged(const TPresentedWindow& window) = 0;
    // The visible top-level windows in their new z-order, top first.
    virtual void WindowsRestacked(const std::vector<HWND>& topFirst) = 0;
    // Part of a window's surface (its window coordinates) was drawn on.
    virtual void SurfaceChanged(HWND window, const TRect& area) = 0;
    virtual void CursorChanged(HCURSOR cursor) = 0;
    // The window that captured the mouse (null: released).
    virtual void CaptureChanged(HWND capture) = 0;
    // The program's run ends: take everything off the screen.
    virtual void Quit() = 0;
};

// The current presenter; the headless one unless another was installed.
TPresenter& CurrentPresenter();
// Installs a presenter (null: back to the headless one); the caller keeps
// ownership. The new presenter is told every visible window at the next
// PresentChanges.
void SetPresenter(TPresenter* presenter);
// Tells the current presenter what changed since it was last told.
void PresentChanges();
// Forgets what the presenters were told and installs the headless one.
void ResetPresenters();

} // namespace velmora
