/*
 * Records what each window still has to paint and turns it into WM_NCPAINT, WM_ERASEBKGND and
 * WM_PAINT. Invalidation adds clipped areas to a window's Update region and passes them down to
 * children in their own coordinates; BeginPaint takes the region out and hands its bounds to the
 * painter. PaintSerial goes up with each validation, which is how a paint procedure that did
 * nothing is told apart. Sent messages can destroy windows, so records are looked up again by
 * handle afterwards.
 */
#include "platform/windows/paint.h"

#include "platform/classes/unitinit.h"
#include "platform/graphics/styles.h"
#include "platform/windows/caret.h"
#include "platform/windows/geometry.h"
#include "platform/windows/regionbridge.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/windowdc.h"

namespace velmora {

using namespace wnd_detail;

namespace {

TRect ClientBox(const TWindowRec& w) { return Rect(0, 0, w.Client.Width(), w.Client.Height()); }

// `area` is in the parent's client coordinates: the part over h's frame
// marks the frame, the part over its client area is invalidated, and so on
// down through all of h's children.
void ExposeWindowArea(HWND h, const TRectSet& areaInParent, bool erase) {
    TWindowRec* w = Find(h);
    if (!w || !(w->Style & WS_VISIBLE)) return;
    TRectSet x = areaInParent;
    x.Intersect(w->Rect);
    if (x.IsEmpty()) return;
    // With Rect (10,10)-(110,60), a client area of (12,30)-(108,58) in the parent and an exposed
    // (0,0)-(50,40), the clipped area is (10,10)-(50,40): it touches the frame, and its client
    // part (12,30)-(50,40) becomes (0,0)-(38,10).
    const TRect clientInParent = ClientRectInParent(*w);
    TRectSet frame = x;
    frame.Subtract(clientInParent);
    if (!frame.IsEmpty() && HasNonClient(*w)) w->NcPaint = true;
    x.Intersect(clientInParent);
    x.Offset(-clientInParent.Left, -clientInParent.Top);
    if (!x.IsEmpty()) InvalidateClient(h, &x, erase, TChildPaint::All);
}

// Takes area, or everything when it is null, out of the update region. Only the null form also
// drops InternalPaint; NcPaint is left alone in both.
void ValidateArea(HWND h, const TRectSet* area, TChildPaint children) {
    TWindowRec* w = Find(h);
    if (!w) return;
    if (area) {
        w->Update.Subtract(*area);
    } else {
        w->Update.Clear();
        w->InternalPaint = false;
    }
    if (w->Update.IsEmpty()) {
        w->Erase = false;
        w->MustErase = false;
    }
    // Goes up even when the region did not change, so GuardPaintDispatch sees that the procedure
    // validated.
    ++w->PaintSerial;
    const bool down = children == TChildPaint::All ||
                      (children == TChildPaint::ByStyle && !(w->Style & WS_CLIPCHILDREN));
    if (!down) return;
    for (HWND c : std::vector<HWND>(w->Children)) {
        TWindowRec* cw = Find(c);
        if (!cw) continue;
        if (!area) {
            ValidateArea(c, nullptr, children);
            continue;
        }
        TRectSet mine = *area;
        const TRect cr = ClientRectInParent(*cw);
        mine.Intersect(cr);
        mine.Offset(-cr.Left, -cr.Top);
        if (!mine.IsEmpty()) ValidateArea(c, &mine, children);
    }
}

void SendErase(HWND h) {
    TWindowRec* w = Find(h);
    if (!w || !w->Erase) return;
    // Cleared before sending, so that an erase asked for by the handler itself is not lost.
    w->Erase = false;
    const TRect bounds = w->Update.Bounds();
    HDC dc = AcquireWindowDC(h, false, &bounds);
    const LRESULT r = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseWindowDC(dc);
    // A zero answer means the background was not erased; MustErase keeps that for BeginPaint to
    // report in fErase.
    if (TWindowRec* x = Find(h)) x->MustErase = r == 0;
}

void SendNcPaint(HWND h) {
    TWindowRec* w = Find(h);
    if (!w || !w->NcPaint) return;
    w->NcPaint = false;
    if (HasNonClient(*w)) Send(h, WM_NCPAINT, 1, 0);
}

// Paints the window before its children. WM_PAINT handlers may destroy windows or change the child
// list, hence the new lookup and the copied list.
void PaintNow(HWND h, TChildPaint children) {
    TWindowRec* w = Find(h);
    if (!w) return;
    if (NeedsPaint(*w)) {
        const Cardinal serial = w->PaintSerial;
        Send(h, WM_PAINT);
        GuardPaintDispatch(h, serial);
    }
    w = Find(h);
    if (!w) return;
    const bool down = children == TChildPaint::All ||
                      (children == TChildPaint::ByStyle && !(w->Style & WS_CLIPCHILDREN));
    if (!down) return;
    for (HWND c : std::vector<HWND>(w->Children)) PaintNow(c, children);
}

// With both rect and rgn the area is their union; whole is true only when both are null. Fails for
// an unreadable region or an unknown window.
bool AreaOf(HWND h, const TRect* rect, HRGN rgn, TRectSet& area, bool& whole) {
    whole = !rect && !rgn;
    if (rect) area.Add(*rect);
    if (rgn) {
        TRectSet r;
        if (!RegionToRects(rgn, r)) return false;
        area.Add(r);
    }
    return Find(h) != nullptr;
}

} // namespace

namespace wnd_detail {

// Client is relative to the window's corner: a 200x100 window has no frame when Client is
// (0,0)-(200,100), and has one when it is (4,24)-(196,96).
bool HasNonClient(const TWindowRec& w) { return w.Client != Rect(0, 0, w.Rect.Width(), w.Rect.Height()); }

void InvalidateClient(HWND h, const TRectSet* area, bool erase, TChildPaint children) {
    TWindowRec* w = Find(h);
    if (!w || w->IsDesktop || !IsWindowVisible(h)) return;
    TRectSet a = area ? *area : TRectSet(ClientBox(*w));
    a.Intersect(ClientBox(*w));
    if (a.IsEmpty()) return;
    w->Update.Add(a);
    if (erase) w->Erase = true;
    // ByStyle is passed on as it is, so each level decides by its own WS_CLIPCHILDREN; All ignores
    // the style.
    const bool down = children == TChildPaint::All ||
                      (children == TChildPaint::ByStyle && !(w->Style & WS_CLIPCHILDREN));
    if (!down) return;
    for (HWND c : std::vector<HWND>(w->Children)) {
        TWindowRec* cw = Find(c);
        if (!cw || !(cw->Style & WS_VISIBLE)) continue;
        if (children == TChildPaint::All) {
            ExposeWindowArea(c, a, erase);
            continue;
        }
        TRectSet piece = a;
        piece.Intersect(cw->Rect);
        if (piece.IsEmpty()) continue;
        TRectSet frame = piece;
        const TRect cr = ClientRectInParent(*cw);
        frame.Subtract(cr);
        if (!frame.IsEmpty() && HasNonClient(*cw)) cw->NcPaint = true;
        piece.Intersect(cr);
        piece.Offset(-cr.Left, -cr.Top);
        if (!piece.IsEmpty()) InvalidateClient(c, &piece, erase, children);
    }
}

// Marks frames and whole client areas through the tree. InvalidateClient gets None because the
// loop below reaches the children itself, including parts that lie outside this client area.
void InvalidateWhole(HWND h, bool erase) {
    TWindowRec* w = Find(h);
    if (!w || !IsWindowVisible(h)) return;
    if (HasNonClient(*w)) w->NcPaint = true;
    InvalidateClient(h, nullptr, erase, TChildPaint::None);
    for (HWND c : std::vector<HWND>(w->Children)) InvalidateWhole(c, erase);
}

void ExposeInParent(HWND parent, const TRect& rectInParentClient) {
    TWindowRec* p = Find(parent);
    if (!p || rectInParentClient.IsEmpty()) return;
    const TRectSet area(rectInParentClient);
    if (!p->IsDesktop) {
        InvalidateClient(parent, &area, true, TChildPaint::All);
        return;
    }
    for (HWND t : TopLevelWindows()) ExposeWindowArea(t, area, true);
}

bool NeedsPaint(const TWindowRec& w) {
    if (w.IsDesktop) return false;
    // A pending frame alone is enough for WM_PAINT, since BeginPaint sends WM_NCPAINT.
    const bool pending = !w.Update.IsEmpty() || w.InternalPaint || (w.NcPaint && HasNonClient(w));
    return pending && IsWindowVisible(w.Handle);
}

HWND FindWindowToPaint(HWND filter) {
    if (filter) {
        TWindowRec* w = Find(filter);
        return w && NeedsPaint(*w) ? filter : nullptr;
    }
    for (HWND h : AllWindowsPreOrder()) {
        TWindowRec* w = Find(h);
        if (w && NeedsPaint(*w)) return h;
    }
    return nullptr;
}

void GuardPaintDispatch(HWND h, Cardinal serialBefore) {
    // A procedure that neither painted nor validated would get WM_PAINT for
    // ever; its window counts as painted.
    TWindowRec* w = Find(h);
    // A changed serial means the procedure painted or validated; whatever is still pending is then
    // left for the next WM_PAINT.
    if (!w || w->PaintSerial != serialBefore || !NeedsPaint(*w)) return;
    w->Update.Clear();
    w->Erase = w->MustErase = w->NcPaint = w->InternalPaint = false;
    ++w->PaintSerial;
}

} // namespace wnd_detail

BOOL InvalidateRect(HWND hWnd, const TRect* rect, BOOL erase) {
    if (!hWnd) {
        for (HWND t : TopLevelWindows()) InvalidateWhole(t, erase != 0);
        return TRUE;
    }
    if (!Find(hWnd)) return FALSE;
    if (rect) {
        const TRectSet area(*rect);
        InvalidateClient(hWnd, &area, erase != 0);
    } else {
        InvalidateClient(hWnd, nullptr, erase != 0);
    }
    return TRUE;
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL erase) {
    if (!Find(hWnd)) return FALSE;
    if (!hRgn) return InvalidateRect(hWnd, nullptr, erase);
    TRectSet area;
    if (!RegionToRects(hRgn, area)) return FALSE;
    InvalidateClient(hWnd, &area, erase != 0);
    return TRUE;
}

BOOL ValidateRect(HWND hWnd, const TRect* rect) {
    if (!Find(hWnd)) return FALSE;
    if (rect) {
        const TRectSet area(*rect);
        ValidateArea(hWnd, &area, TChildPaint::None);
    } else {
        ValidateArea(hWnd, nullptr, TChildPaint::None);
    }
    return TRUE;
}

BOOL ValidateRgn(HWND hWnd, HRGN hRgn) {
    if (!Find(hWnd)) return FALSE;
    if (!hRgn) return ValidateRect(hWnd, nullptr);
    TRectSet area;
    if (!RegionToRects(hRgn, area)) return FALSE;
    ValidateArea(hWnd, &area, TChildPaint::None);
    return TRUE;
}

BOOL GetUpdateRect(HWND hWnd, TRect* rect, BOOL erase) {
    TWindowRec* w = Find(hWnd);
    if (!w) {
        if (rect) *rect = TRect{};
        return FALSE;
    }
    // Taken before the erase is sent, so what the handler does cannot change the answer.
    const TRect bounds = w->Update.Bounds();
    if (rect) *rect = bounds;
    if (bounds.IsEmpty()) return FALSE;
    if (erase) SendErase(hWnd);
    return TRUE;
}

Integer GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL erase) {
    TWindowRec* w = Find(hWnd);
    if (!w || !IsLiveRegion(hRgn)) return ERROR;
    const TRectSet update = w->Update;
    SetRegionRects(hRgn, update);
    if (erase && !update.IsEmpty()) SendErase(hWnd);
    return RegionKind(update);
}

BOOL UpdateWindow(HWND hWnd) {
    if (!Find(hWnd)) return FALSE;
    PaintNow(hWnd, TChildPaint::None);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const TRect* rect, HRGN hRgn, UINT flags) {
    if (!hWnd) {
        for (HWND t : TopLevelWindows()) RedrawWindow(t, nullptr, nullptr, flags | RDW_ALLCHILDREN);
        return TRUE;
    }
    TRectSet area;
    bool whole = false;
    if (!AreaOf(hWnd, rect, hRgn, area, whole)) return FALSE;
    // RDW_ALLCHILDREN wins when RDW_NOCHILDREN is given too, as can happen in the call for all
    // windows above.
    const TChildPaint children = (flags & RDW_ALLCHILDREN)  ? TChildPaint::All
                                 : (flags & RDW_NOCHILDREN) ? TChildPaint::None
                                                            : TChildPaint::ByStyle;
    if (flags & RDW_INVALIDATE) {
        if (flags & RDW_FRAME) {
            // Frames are marked all the way down only for a whole-window request with all
            // children. Otherwise this marks just the window's own frame, and InvalidateClient
            // marks the child frames that the area touches.
            if (whole && children == TChildPaint::All)
                InvalidateWhole(hWnd, (flags & RDW_ERASE) != 0);
            else if (TWindowRec* w = Find(hWnd); w && HasNonClient(*w) && IsWindowVisible(hWnd))
                w->NcPaint = true;
        }
        InvalidateClient(hWnd, whole ? nullptr : &area, (flags & RDW_ERASE) != 0, children);
        if (flags & RDW_INTERNALPAINT)
            if (TWindowRec* w = Find(hWnd)) w->InternalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        ValidateArea(hWnd, whole ? nullptr : &area, children);
        if (TWindowRec* w = Find(hWnd)) {
            if (flags & RDW_NOERASE) w->Erase = false;
            if (flags & RDW_NOFRAME) w->NcPaint = false;
            if (flags & RDW_NOINTERNALPAINT) w->InternalPaint = false;
        }
    }
    // Runs last, so it works on what the invalidate and validate steps left. RDW_UPDATENOW wins
    // over RDW_ERASENOW, since painting erases through BeginPaint.
    if (flags & RDW_UPDATENOW) {
        PaintNow(hWnd, children);
    } else if (flags & RDW_ERASENOW) {
        SendNcPaint(hWnd);
        SendErase(hWnd);
    }
    return TRUE;
}

HDC BeginPaint(HWND hWnd, TPaintStruct& ps) {
    ps = TPaintStruct{};
    TWindowRec* w = Find(hWnd);
    if (!w) return nullptr;
    // EndPaint shows the caret only if this hid it, which keeps hides and shows in pairs.
    ps.fRestore = HideCaret(hWnd);
    SendNcPaint(hWnd);
    if (!(w = Find(hWnd))) return nullptr;
    // The pending state is copied and cleared before WM_ERASEBKGND goes out, so anything the erase
    // handler or the painter invalidates stays for the next WM_PAINT.
    const TRectSet update = w->Update;
    const bool erase = w->Erase;
    // If an earlier SendErase got 0, Erase is already false and MustErase true: no second
    // WM_ERASEBKGND is sent and the painter is told to erase.
    ps.fErase = w->MustErase ? TRUE : FALSE;
    w->Update.Clear();
    w->Erase = w->MustErase = w->InternalPaint = false;
    ++w->PaintSerial;
    // Areas (0,0)-(10,10) and (50,50)-(60,60) give (0,0)-(60,60), so the painter may also draw the
    // gap between them.
    ps.rcPaint = update.Bounds();
    ps.hdc = AcquireWindowDC(hWnd, false, &ps.rcPaint);
    if (erase) {
        const LRESULT r = Send(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps.hdc), 0);
        ps.fErase = r == 0 ? TRUE : FALSE;
    }
    return ps.hdc;
}

BOOL EndPaint(HWND hWnd, const TPaintStruct& ps) {
    ReleaseWindowDC(ps.hdc);
    if (ps.fRestore) ShowCaret(hWnd);
    return TRUE;
}

HWND WindowFromDC(HDC dc) { return WindowOfDC(dc); }

TSurface* GetWindowSurface(HWND topLevel) { return SurfaceOf(topLevel); }

// Another style or theme setting changes how every window looks: all of
// them, frames and children included, are painted again.
VELMORA_INITIALIZATION(windows_paint, 150) {
    SetStyleChangedHandler([] {
        for (HWND h : TopLevelWindows())
            RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    });
    // The parent's background is what its own erase paints, moved to where
    // the window sits in it.
    SetParentBackgroundPainter([](HWND Window, HDC DC) {
        HWND parent = GetParent(Window);
        if (!parent) return false;
        TPoint origin{0, 0};
        MapWindowPoints(Window, parent, &origin, 1);
        // For a window whose client corner is at (20,30) in the parent, the parent's point (20,30)
        // now falls where (0,0) was on the DC, so the piece of background behind the window is
        // drawn.
        OffsetWindowOrgEx(DC, origin.X, origin.Y, nullptr);
        SendMessage(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
        return true;
    });
}

VELMORA_FINALIZATION(windows_paint) {
    // The hooks would otherwise still call into the window code after it is shut down.
    SetStyleChangedHandler(nullptr);
    SetParentBackgroundPainter(nullptr);
}

} // namespace velmora
