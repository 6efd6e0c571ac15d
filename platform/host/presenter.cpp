/*
 * Compares the visible top-level windows, the cursor and the mouse capture with what the presenter
 * was last told, and reports the differences through the TPresenter calls. PresentChanges gathers
 * the current state, Compare updates the remembered records and makes the window calls, and cursor
 * and capture follow. All of it shares one function-static state; SetPresenter empties its memory,
 * so a newly installed presenter hears everything again. Drawing bypasses the comparison: a
 * listener registered at static initialisation passes drawn areas straight to the current
 * presenter.
 */
#include "platform/host/presenter.h"

#include "platform/host/headless.h"
#include "platform/host/rectmath.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/stylebits.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <map>

namespace velmora {

using namespace host_detail;

namespace {

// What the current presenter was last told.
struct TTold {
    std::map<HWND, TPresentedWindow> Windows;
    std::vector<HWND> Order; // top first
    // A separate flag tells "not told yet" from "told null", so a new presenter hears the first
    // cursor and capture even when both are null.
    bool CursorKnown = false;
    HCURSOR Cursor = nullptr;
    bool CaptureKnown = false;
    HWND Capture = nullptr;
};

struct TPresenterState {
    TPresenter* Current = nullptr; // null: the headless one
    TTold Told;
    bool Presenting = false;
};

TPresenterState& State() {
    static TPresenterState s;
    return s;
}

TPresentedWindow Describe(HWND h) {
    TPresentedWindow w;
    w.Handle = h;
    GetWindowRect(h, w.Bounds);
    TRect c;
    GetClientRect(h, c);
    TPoint origin{0, 0};
    ClientToScreen(h, origin);
    w.Client = OffsetRectBy(c, origin.X, origin.Y);
    w.Title = GetWindowTextString(h);
    w.Style = DWORD(GetWindowLong(h, GWL_STYLE));
    w.ExStyle = DWORD(GetWindowLong(h, GWL_EXSTYLE));
    w.Owner = GetWindow(h, GW_OWNER);
    w.Kind = FrameKindOf(w.Style, w.ExStyle);
    return w;
}

// The top-level windows on screen, top first: visible and not minimised.
std::vector<HWND> OnScreen() {
    std::vector<HWND> out;
    EnumWindows(
        [&out](HWND h, LPARAM) {
            if (IsWindowVisible(h) && !IsIconic(h)) out.push_back(h);
            return TRUE;
        },
        0);
    return out;
}

bool SameSize(const TRect& a, const TRect& b) { return a.Width() == b.Width() && a.Height() == b.Height(); }

void Compare(TPresenter& p, TTold& told, const std::vector<HWND>& now) {
    for (auto it = told.Windows.begin(); it != told.Windows.end();) {
        if (std::find(now.begin(), now.end(), it->first) == now.end()) {
            const HWND gone = it->first;
            // The handle was copied first, as the key dies with the entry. Erasing before the call
            // leaves the map settled while the presenter runs.
            it = told.Windows.erase(it);
            p.WindowHidden(gone);
        } else {
            ++it;
        }
    }
    // Bottom first, so windows shown together appear in their z-order.
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        const TPresentedWindow w = Describe(*it);
        auto known = told.Windows.find(*it);
        // The X11 presenter fixes popup or managed when it creates a window, so a changed kind is
        // told as hidden and then shown again.
        if (known != told.Windows.end() && known->second.Kind != w.Kind) {
            told.Windows.erase(known);
            p.WindowHidden(*it);
            known = told.Windows.end();
        }
        if (known == told.Windows.end()) {
            told.Windows[*it] = w;
            p.WindowShown(w);
            continue;
        }
        const TPresentedWindow before = known->second;
        known->second = w;
        const bool moved = before.Bounds.TopLeft() != w.Bounds.TopLeft() || before.Client.TopLeft() != w.Client.TopLeft();
        const bool sized = !SameSize(before.Bounds, w.Bounds) || !SameSize(before.Client, w.Client);
        if (moved) p.WindowMoved(w);
        if (sized) p.WindowResized(w);
        if (before.Title != w.Title) p.TitleChanged(w);
    }
    if (now != told.Order) {
        told.Order = now;
        p.WindowsRestacked(now);
    }
}

const bool gListening = [] {
    SetSurfaceDrawnListener([](HWND top, const TRect& area) { CurrentPresenter().SurfaceChanged(top, area); });
    return true;
}();

} // namespace

TFrameKind FrameKindOf(DWORD style, DWORD exStyle) {
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a window
    // with a border alone is not framed.
    if ((style & WS_CAPTION) == WS_CAPTION) return fkFramed;
    if ((style & WS_POPUP) && (exStyle & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST))) return fkPopup;
    return fkFrameless;
}

TPresenter& CurrentPresenter() {
    TPresenter* p = State().Current;
    return p ? *p : HeadlessPresenter();
}

void SetPresenter(TPresenter* presenter) {
    TPresenterState& s = State();
    s.Current = presenter;
    s.Told = TTold{};
}

void PresentChanges() {
    TPresenterState& s = State();
    // A presenter call can lead back here, and a nested Compare would change Told.Windows under
    // the running loop's iterators. The nested call returns and leaves its changes for a later
    // one.
    if (s.Presenting) return;
    s.Presenting = true;
    struct TDone {
        ~TDone() { State().Presenting = false; }
    } done;
    TPresenter& p = CurrentPresenter();
    TTold& told = s.Told;
    Compare(p, told, OnScreen());
    const HCURSOR cursor = GetCursor();
    if (!told.CursorKnown || told.Cursor != cursor) {
        told.CursorKnown = true;
        told.Cursor = cursor;
        p.CursorChanged(cursor);
    }
    const HWND capture = GetCapture();
    if (!told.CaptureKnown || told.Capture != capture) {
        told.CaptureKnown = true;
        told.Capture = capture;
        p.CaptureChanged(capture);
    }
}

void ResetPresenters() {
    SetPresenter(nullptr);
    HeadlessPresenter().Clear();
}

} // namespace velmora
