/*
 * Draws windows through memory surfaces: one surface belongs to a top-level window and the windows
 * inside it share it. AcquireWindowDC fetches that surface, turns the window's area and its
 * visible part into top-level coordinates, and records the new DC in the Live map. ReleaseWindowDC
 * finds the record again, deletes the DC and reports the rectangle it could have touched to the
 * listener. Both maps and the listener sit in one static state, which a reset empties except for
 * the listener.
 */
#include "platform/windows/windowdc.h"

#include "platform/graphics/dc.h"
#include "platform/graphics/region.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "platform/windows/window_internal.h"

#include <algorithm>
#include <map>
#include <memory>

namespace velmora::wnd_detail {

namespace {

// The shared_ptr keeps an older surface alive for its DC when CurrentSurface has meanwhile put a
// resized one in the map.
struct TLiveDC {
    HWND Wnd = nullptr;
    std::shared_ptr<TSurface> Surface; // kept until the DC is released
    HWND Top = nullptr;
    TRect Reach; // what the DC can draw on, top-level window coordinates
};

struct TDCState {
    std::map<HWND, std::shared_ptr<TSurface>> Surfaces; // by top-level window
    std::map<HDC, TLiveDC> Live;
    TSurfaceDrawnListener DrawnListener; // installed once by the presenter layer, kept across resets
};

// Built on first call, so code that runs during static initialisation finds it ready.
TDCState& State() {
    static TDCState s;
    return s;
}

// The surface of a top-level window at the window's current size.
std::shared_ptr<TSurface> CurrentSurface(HWND top) {
    TRect wr;
    if (!GetWindowRect(top, wr)) return nullptr;
    // An empty window still gets a surface of 1 by 1.
    const Integer w = std::max(wr.Width(), 1), h = std::max(wr.Height(), 1);
    std::shared_ptr<TSurface>& s = State().Surfaces[top];
    if (s && s->Width() == w && s->Height() == h) return s;
    auto fresh = std::make_shared<TSurface>(w, h);
    if (s) {
        // Keep what was painted where it still fits.
        TPixelView from = s->PixelView(), to = fresh->PixelView();
        const Integer cw = std::min(from.Width, to.Width), ch = std::min(from.Height, to.Height);
        for (Integer y = 0; y < ch; ++y) std::copy_n(from.Row(y), cw, to.Row(y));
        fresh->Changed();
    }
    s = fresh;
    return s;
}

class TProvider : public TWindowDCProvider {
public:
    HDC GetWindowDC(HWND wnd, bool whole) override { return wnd ? AcquireWindowDC(wnd, whole, nullptr) : nullptr; }
    bool ReleaseWindowDC(HWND, HDC dc) override { return wnd_detail::ReleaseWindowDC(dc); }
};

TProvider& Provider() {
    static TProvider p;
    return p;
}

// Runs before main, so the graphics layer has its provider without an explicit setup call.
const bool gInstalled = [] {
    SetWindowDCProvider(&Provider());
    return true;
}();

} // namespace

HDC AcquireWindowDC(HWND h, bool whole, const TRect* clip) {
    TWindowRec* w = Find(h);
    if (!w) return nullptr;
    const HWND top = w->IsDesktop ? h : TopLevelOf(h);
    std::shared_ptr<TSurface> surface = CurrentSurface(top);
    if (!surface) return nullptr;
    // The area in the top-level window's coordinates.
    const TRect topRect = WindowRectOnScreen(top);
    const TRect wr = WindowRectOnScreen(h);
    TRect area = whole ? wr : OffsetRectBy(w->Client, wr.Left, wr.Top);
    area = OffsetRectBy(area, -topRect.Left, -topRect.Top);
    // What the ancestors' client areas let show.
    TRect visible = area;
    // Walks up to the desktop, cutting the area by each ancestor's client rectangle.
    for (TWindowRec* a = w->IsDesktop ? nullptr : Find(w->Parent); a && !a->IsDesktop; a = Find(a->Parent)) {
        const TRect ar = WindowRectOnScreen(a->Handle);
        const TRect ac = OffsetRectBy(OffsetRectBy(a->Client, ar.Left, ar.Top), -topRect.Left, -topRect.Top);
        visible = IntersectRects(visible, ac);
    }
    // From here the clip is in DC coordinates, where the area's top left corner is 0,0.
    TRect dcClip = OffsetRectBy(visible, -area.Left, -area.Top);
    if (clip) dcClip = IntersectRects(dcClip, *clip);
    HDC dc = CreateSurfaceDC(surface.get(), area, dcClip);
    if (!dc) return nullptr;
    // A window with a region draws only inside it (the region is in window
    // coordinates, the DC in those of its area).
    if (w->Region) {
        HRGN shape = CreateRectRgn(0, 0, 0, 0);
        if (CombineRgn(shape, w->Region, nullptr, RGN_COPY) != RGN_ERROR) {
            // For a whole-window DC this shift is 0; with a client area starting at 8,30 it is
            // -8,-30.
            OffsetRgn(shape, wr.Left - topRect.Left - area.Left, wr.Top - topRect.Top - area.Top);
            SelectClipRgn(dc, shape);
        }
        // SelectClipRgn works on a copy, so the temporary region is freed here.
        DeleteObject(shape);
    }
    const TRect reach = IntersectRects(OffsetRectBy(dcClip, area.Left, area.Top), area);
    State().Live[dc] = TLiveDC{h, surface, top, reach};
    return dc;
}

bool ReleaseWindowDC(HDC dc) {
    auto& live = State().Live;
    auto it = live.find(dc);
    if (it == live.end()) return false;
    // Top and Reach are copied out because the erase below destroys the record.
    const HWND top = it->second.Top;
    const TRect reach = it->second.Reach;
    DeleteDC(dc);
    live.erase(it);
    const TSurfaceDrawnListener listener = State().DrawnListener;
    if (listener && !reach.IsEmpty() && Find(top)) listener(top, reach);
    return true;
}

HWND WindowOfDC(HDC dc) {
    auto& live = State().Live;
    auto it = live.find(dc);
    return it == live.end() || !IsWindow(it->second.Wnd) ? nullptr : it->second.Wnd;
}

TSurface* SurfaceOf(HWND topLevel) {
    TWindowRec* w = Find(topLevel);
    if (!w || (!w->IsDesktop && !IsTopLevel(*w))) return nullptr;
    return CurrentSurface(topLevel).get();
}

// Only top-level handles are keys, so a child's handle erases nothing.
void DCWindowDestroyed(HWND h) { State().Surfaces.erase(h); }

void ResetDCs() {
    TDCState& s = State();
    for (auto& [dc, live] : s.Live) DeleteDC(dc);
    s.Live.clear();
    s.Surfaces.clear();
}

} // namespace velmora::wnd_detail

namespace velmora {

void SetSurfaceDrawnListener(TSurfaceDrawnListener listener) {
    wnd_detail::State().DrawnListener = std::move(listener);
}

} // namespace velmora
