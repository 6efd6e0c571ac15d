// Device contexts: their table, state, selected objects, mapping and clipping.
#include "platform/graphics/canvastrace.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rectlist.h"
#include "platform/graphics/region.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace velmora {

using namespace gdi;

namespace {

// Maps handle numbers to DC objects. The pointers are raw: an entry lives from NewDC until
// DeleteDC, which erases it and deletes the object. As a handle is only a key, a stale one finds
// nothing instead of freed memory.
struct TDCTable {
    std::unordered_map<std::uintptr_t, TDC*> DCs;
    // Handles of DCs step by 4 from a base of their own and are never reused.
    std::uintptr_t Next = 0x40000000;
};

TDCTable& DCTable() {
    static TDCTable table;
    return table;
}

Integer& ScreenPPI() {
    static Integer ppi = 96;
    return ppi;
}

Integer& ScreenBits() {
    static Integer bits = 32;
    return bits;
}

TSize& ScreenSizeRef() {
    static TSize size{1920, 1080};
    return size;
}

// Returned by reference so that setter and readers share one pointer; null means no global trace.
TCanvasTrace*& GlobalTrace() {
    static TCanvasTrace* trace = nullptr;
    return trace;
}

// The common start of every kind of DC: registers it and selects the stock objects. The first
// handle is 0x40000000, the next 0x40000004. The caller fills in surface, size and clip, and for a
// memory DC the bitmap.
TDC* NewDC(TDCKind kind) {
    auto* dc = new TDC;
    dc->Kind = kind;
    auto& t = DCTable();
    std::uintptr_t id = t.Next;
    t.Next += 4;
    t.DCs.emplace(id, dc);
    dc->Handle = reinterpret_cast<HDC>(id);
    TDCState& s = dc->St;
    s.Pen = StockPen(BLACK_PEN);
    s.Brush = StockBrush(WHITE_BRUSH);
    s.Font = StockFont(SYSTEM_FONT);
    s.Palette = StockPalette();
    // The stock objects are counted like others, so that DropStateRefs in DeleteDC finds a
    // reference to drop for each slot.
    AddSelection(s.Pen);
    AddSelection(s.Brush);
    AddSelection(s.Font);
    AddSelection(s.Palette);
    return dc;
}

// Every copy of a state holds its own references, one per object slot. SaveDC calls this for the
// copy it pushes; DropStateRefs must undo it exactly once.
void AddStateRefs(TDCState& s) {
    AddSelection(s.Pen);
    AddSelection(s.Brush);
    AddSelection(s.Font);
    AddSelection(s.Bitmap);
    AddSelection(s.Palette);
}

void DropStateRefs(TDCState& s) {
    DropSelection(s.Pen);
    DropSelection(s.Brush);
    DropSelection(s.Font);
    DropSelection(s.Bitmap);
    DropSelection(s.Palette);
}

// Looks at the saved states too: a bitmap that a later RestoreDC can bring back still belongs to
// this DC, so its SelectedInto must stay.
bool RefersTo(const TDC& dc, const TBitmapObject* bm) {
    if (dc.St.Bitmap == bm) return true;
    for (const auto& s : dc.Saved)
        if (s.Bitmap == bm) return true;
    return false;
}

// A memory DC addresses the whole of its bitmap.
void FitAreaToBitmap(TDC& dc) {
    // Reads the bitmap's surface directly, not through TDC::Surface, so a stock bitmap still gives
    // the DC its size although it takes no drawing.
    TSurface* s = dc.St.Bitmap ? dc.St.Bitmap->Surface.get() : nullptr;
    dc.Origin = {0, 0};
    dc.Size = s ? TSize{s->Width(), s->Height()} : TSize{};
    dc.SystemClip = {0, 0, dc.Size.cx, dc.Size.cy};
    // The cached clip was cut to the old size and the Cairo context is bound to the old surface,
    // so both must go when the bitmap or its surface changes.
    dc.ClipChanged();
    dc.DropCairo();
}

// Classifies what is really visible, after the area and system clip are applied, not just the clip
// the caller set.
Integer RegionKind(TDC& dc) {
    const auto& rects = dc.ClipRects();
    if (rects.empty()) return NULLREGION;
    return rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Computes a * b / c on magnitudes and puts the sign back, so halves round away from zero on both
// sides: 5 * 1 / 2 is (5 + 1) / 2 = 3, and -5 gives -3. A zero divisor gives 0.
Integer MulDivRound(Int64 a, Int64 b, Int64 c) {
    if (c == 0) return 0;
    Int64 n = a * b;
    bool neg = (n < 0) != (c < 0);
    Int64 an = n < 0 ? -n : n, ac = c < 0 ? -c : c;
    Int64 q = (an + ac / 2) / ac;
    return Integer(neg ? -q : q);
}

// In MM_ISOTROPIC the viewport extent shrinks so both axes scale alike.
void AdjustIsotropic(TDCState& s) {
    // With window 100 x 100 and viewport 200 x 100, sx is 2 and sy is 1, so the viewport width
    // becomes 100. Signs are kept, so a flipped axis stays flipped. The result replaces the stored
    // extent: a later change of the window extent starts from the shrunken one.
    if (s.MapMode != MM_ISOTROPIC || s.WindowExt.cx == 0 || s.WindowExt.cy == 0) return;
    double sx = std::fabs(double(s.ViewportExt.cx) / s.WindowExt.cx);
    double sy = std::fabs(double(s.ViewportExt.cy) / s.WindowExt.cy);
    if (sx > sy) {
        Integer cx = Integer(std::lround(sy * std::abs(s.WindowExt.cx)));
        s.ViewportExt.cx = s.ViewportExt.cx < 0 ? -cx : cx;
    } else if (sy > sx) {
        Integer cy = Integer(std::lround(sx * std::abs(s.WindowExt.cy)));
        s.ViewportExt.cy = s.ViewportExt.cy < 0 ? -cy : cy;
    }
}

// Only these two modes use the extents; in MM_TEXT the mapping is a plain offset.
bool ScaledMode(const TDCState& s) { return s.MapMode == MM_ISOTROPIC || s.MapMode == MM_ANISOTROPIC; }

} // namespace

namespace gdi {

// The gate for every handle that comes in: null, deleted and unknown handles all give nullptr, and
// the handle itself is never dereferenced.
TDC* FindDC(HDC h) {
    if (!h) return nullptr;
    auto& t = DCTable();
    auto it = t.DCs.find(reinterpret_cast<std::uintptr_t>(h));
    return it == t.DCs.end() ? nullptr : it->second;
}

// The body runs before the members are destroyed, so the Cairo context is gone before an
// OwnedSurface it may draw on.
TDC::~TDC() { DropCairo(); }

// A memory DC draws on its selected bitmap, the others on SurfaceRef: the caller's surface for
// CreateSurfaceDC, the DC's own 1 x 1 surface for a screen DC.
TSurface* TDC::Surface() const {
    // The shared 1 x 1 bitmap of a fresh memory DC takes no drawing.
    if (Kind == dkMemory) return St.Bitmap && !St.Bitmap->IsStock() ? St.Bitmap->Surface.get() : nullptr;
    return SurfaceRef;
}

// The visible rectangles in device coordinates, counted from the DC's own top left corner. They
// are cached, so code that changes the size, SystemClip or St.Clip must call ClipChanged, or
// drawing keeps using the old clip.
const std::vector<TRect>& TDC::ClipRects() {
    if (!FClipValid) {
        TRect base = RectIntersection({0, 0, Width(), Height()}, SystemClip);
        // The surface bounds are moved into DC coordinates: with Origin (10, 5) a 100 x 80 surface
        // covers -10, -5, 90, 75. A device DC has no surface and keeps its whole area; another DC
        // without one shows nothing.
        if (TSurface* s = Surface())
            base = RectIntersection(base, {-Origin.X, -Origin.Y, s->Width() - Origin.X, s->Height() - Origin.Y});
        else if (Kind != dkDevice)
            base = {};
        FClip.clear();
        if (!base.IsEmpty()) {
            // HasClip with an empty list hides everything, while no HasClip means no limit beyond
            // the base. The flag is needed to tell the two apart.
            if (St.HasClip) {
                for (const TRect& r : St.Clip) {
                    TRect i = RectIntersection(base, r);
                    if (!i.IsEmpty()) FClip.push_back(i);
                }
            } else {
                FClip.push_back(base);
            }
        }
        FClipValid = true;
    }
    return FClip;
}

TRect TDC::ClipBounds() { return RectListBounds(ClipRects()); }

// A DIB section's bytes may have been written since the last call: the
// surface catches up before every use, and the bytes after every change.
TPixelView TDC::View() {
    TSurface* s = Surface();
    if (s && St.Bitmap) SyncDib(St.Bitmap);
    return s ? s->PixelView() : TPixelView{};
}

// To be called after pixels were written through View or Cairo; without a surface it does nothing.
void TDC::Changed() {
    if (TSurface* s = Surface()) {
        s->Changed();
        if (St.Bitmap) SyncDib(St.Bitmap);
    }
}

// Creates the context on first use and keeps it, so Cairo settings left on it are still there at
// the next call. The DC owns it: callers must not destroy it. Without a surface the result is
// nullptr.
TNativeContext* TDC::Cairo() {
    TSurface* s = Surface();
    if (!s) return nullptr;
    if (St.Bitmap) SyncDib(St.Bitmap);
    // A Cairo context is tied to the surface it was created for, so a DC whose surface has changed
    // needs a new one.
    if (FCairo && FCairoSurface != s) DropCairo();
    if (!FCairo) {
        FCairo = cairo_create(s->Native());
        FCairoSurface = s;
    }
    return FCairo;
}

// Clears both fields, so a second call is harmless; DeleteDC calls it and the destructor does so
// again.
void TDC::DropCairo() {
    if (FCairo) cairo_destroy(FCairo);
    FCairo = nullptr;
    FCairoSurface = nullptr;
}

// SelectedInto may name a DC that holds the bitmap only in a saved state. Its area then follows
// another bitmap and must stay; RestoreDC refits it when the bitmap comes back.
void BitmapSurfaceReplaced(TBitmapObject* bitmap) {
    if (bitmap && bitmap->SelectedInto && bitmap->SelectedInto->St.Bitmap == bitmap)
        FitAreaToBitmap(*bitmap->SelectedInto);
}

// ---- coordinates

double ScaleX(const TDC& dc) {
    // Device units per logical unit, 1 outside the scaled modes. Window 100 and viewport 200 give
    // 2, and a right-to-left layout turns that into -2.
    const TDCState& s = dc.St;
    double v = ScaledMode(s) && s.WindowExt.cx ? double(s.ViewportExt.cx) / s.WindowExt.cx : 1.0;
    return (s.Layout & LAYOUT_RTL) ? -v : v;
}

double ScaleY(const TDC& dc) {
    const TDCState& s = dc.St;
    return ScaledMode(s) && s.WindowExt.cy ? double(s.ViewportExt.cy) / s.WindowExt.cy : 1.0;
}

// One flipped axis mirrors the picture; two flipped axes only turn it by 180 degrees, so they
// cancel out here.
bool Mirrored(const TDC& dc) { return (ScaleX(dc) < 0) != (ScaleY(dc) < 0); }

TPoint ToDeviceNoLayout(const TDC& dc, TPoint p) {
    const TDCState& s = dc.St;
    if (!ScaledMode(s)) return {p.X - s.WindowOrg.X + s.ViewportOrg.X, p.Y - s.WindowOrg.Y + s.ViewportOrg.Y};
    // Widened to Int64 before subtracting, so that far apart values do not overflow. Example:
    // window origin 10 and extent 100, viewport origin 5 and extent 200: x = 30 gives 20 * 200 /
    // 100 + 5 = 45.
    return {MulDivRound(Int64(p.X) - s.WindowOrg.X, s.ViewportExt.cx, s.WindowExt.cx) + s.ViewportOrg.X,
            MulDivRound(Int64(p.Y) - s.WindowOrg.Y, s.ViewportExt.cy, s.WindowExt.cy) + s.ViewportOrg.Y};
}

TPoint ToDevice(const TDC& dc, TPoint p) {
    TPoint d = ToDeviceNoLayout(dc, p);
    // A point names a pixel, so the mirror maps 0 to the last column, Width() - 1: at width 100, x
    // = 10 becomes 89.
    if (dc.St.Layout & LAYOUT_RTL) d.X = dc.Width() - 1 - d.X;
    return d;
}

TRect ToDeviceRect(const TDC& dc, const TRect& r) {
    TPoint a = ToDeviceNoLayout(dc, {r.Left, r.Top});
    TPoint b = ToDeviceNoLayout(dc, {r.Right, r.Bottom});
    // Negative extents can swap the edges, so they are put in order again.
    TRect d{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
    // Edges are mirrored without the -1 of ToDevice because the right edge is exclusive: at width
    // 100 the span 10..20 covers pixels 10 to 19, which become 80 to 89, so the span 80..90.
    if (dc.St.Layout & LAYOUT_RTL) d = {dc.Width() - d.Right, d.Top, dc.Width() - d.Left, d.Bottom};
    return d;
}

namespace {

// Undoes ToDeviceNoLayout by swapping the extents: with the same numbers, 45 gives 40 * 100 / 200
// + 10 = 30. Where several logical units share a pixel, rounding keeps the round trip from being
// exact.
TPoint FromDeviceNoLayout(const TDC& dc, TPoint d) {
    const TDCState& s = dc.St;
    if (!ScaledMode(s)) return {d.X - s.ViewportOrg.X + s.WindowOrg.X, d.Y - s.ViewportOrg.Y + s.WindowOrg.Y};
    return {MulDivRound(Int64(d.X) - s.ViewportOrg.X, s.WindowExt.cx, s.ViewportExt.cx) + s.WindowOrg.X,
            MulDivRound(Int64(d.Y) - s.ViewportOrg.Y, s.WindowExt.cy, s.ViewportExt.cy) + s.WindowOrg.Y};
}

} // namespace

TPoint ToLogical(const TDC& dc, TPoint d) {
    // The mirror was applied last in ToDevice, so it is taken off first; it is its own inverse, 89
    // going back to 10.
    if (dc.St.Layout & LAYOUT_RTL) d.X = dc.Width() - 1 - d.X;
    return FromDeviceNoLayout(dc, d);
}

TRect ToLogicalRect(const TDC& dc, const TRect& dr) {
    TRect d = dr;
    if (dc.St.Layout & LAYOUT_RTL) d = {dc.Width() - dr.Right, dr.Top, dc.Width() - dr.Left, dr.Bottom};
    TPoint a = FromDeviceNoLayout(dc, {d.Left, d.Top});
    TPoint b = FromDeviceNoLayout(dc, {d.Right, d.Bottom});
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Uses the horizontal scale alone and drops its sign, since a width has no direction. A small
// width can round to 0: 1 at scale 0.25 does.
Integer LogicalToDeviceWidth(const TDC& dc, Integer w) {
    return Integer(std::lround(std::fabs(w * ScaleX(dc))));
}

// A trace set on the DC wins over the global one.
TCanvasTrace* ActiveTrace(TDC& dc) { return dc.Trace ? dc.Trace : GlobalTrace(); }

} // namespace gdi

// ---- screen

Integer GetScreenLogPixels() { return ScreenPPI(); }
// Zero and negative values fall back to 96, as the resolution serves as a divisor in
// GetDeviceCaps.
void SetScreenLogPixels(Integer ppi) { ScreenPPI() = ppi > 0 ? ppi : 96; }
TSize GetScreenSize() { return ScreenSizeRef(); }

Integer GetScreenBitsPerPixel() { return ScreenBits(); }

// The depth feeds BITSPIXEL and NUMCOLORS in GetDeviceCaps; a refused value raises and leaves the
// old depth in place.
void SetScreenBitsPerPixel(Integer bits) {
    switch (bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: ScreenBits() = bits; return;
    default: throw EInvalidGraphicOperation(Format(SInvalidColorDepth, {bits}));
    }
}
void SetScreenSize(TSize size) { ScreenSizeRef() = size; }

// Only the pointer is kept, so the trace must stay alive until another one or null is set.
void SetGlobalCanvasTrace(TCanvasTrace* trace) { GlobalTrace() = trace; }
TCanvasTrace* GetGlobalCanvasTrace() { return GlobalTrace(); }

void SetDCTrace(HDC dc, TCanvasTrace* trace) {
    if (TDC* d = FindDC(dc)) d->Trace = trace;
}

TCanvasTrace* GetDCTrace(HDC dc) {
    TDC* d = FindDC(dc);
    return d ? d->Trace : nullptr;
}

// ---- device contexts

HDC CreateSurfaceDC(TSurface* surface, const TRect& area, const TRect& clip) {
    // The surface is borrowed and must outlive the DC. The area gives origin and size: 10, 20,
    // 110, 70 means origin (10, 20) and size 100 x 50. clip counts from that origin, not from the
    // surface's corner, and a negative size becomes empty.
    if (!surface) return nullptr;
    TDC* dc = NewDC(dkSurface);
    dc->SurfaceRef = surface;
    dc->Origin = area.TopLeft();
    dc->Size = {std::max(area.Width(), 0), std::max(area.Height(), 0)};
    dc->SystemClip = clip;
    return dc->Handle;
}

// This clip lies outside the saved state, so neither RestoreDC nor SelectClipRgn can lift it;
// ClipRects always cuts the caller's clip with it.
void SetDCSystemClip(HDC h, const TRect& clip) {
    if (TDC* dc = FindDC(h)) {
        dc->SystemClip = clip;
        dc->ClipChanged();
    }
}

TSurface* GetDCSurface(HDC h) {
    TDC* dc = FindDC(h);
    return dc ? dc->Surface() : nullptr;
}

HDC CreateCompatibleDC(HDC h) {
    TDC* ref = FindDC(h);
    // Null is allowed and means no reference DC; a handle that is given but unknown is an error.
    if (h && !ref) return nullptr;
    TDC* dc = NewDC(dkMemory);
    if (ref) {
        dc->DpiX = ref->DpiX;
        dc->DpiY = ref->DpiY;
    }
    // NewDC leaves the bitmap slot to its caller, so the stock bitmap is put in and counted here,
    // and the area then follows it.
    dc->St.Bitmap = StockBitmap();
    AddSelection(dc->St.Bitmap);
    FitAreaToBitmap(*dc);
    return dc->Handle;
}

BOOL DeleteDC(HDC h) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    // Erased first, so that the handle no longer resolves during the teardown.
    DCTable().DCs.erase(reinterpret_cast<std::uintptr_t>(h));
    SyncDib(dc->St.Bitmap);
    // Bitmaps in saved states may also point back at this DC. A pointer left behind would name a
    // deleted object, and SelectObject would refuse the bitmap everywhere else.
    std::vector<TBitmapObject*> bitmaps;
    bitmaps.push_back(dc->St.Bitmap);
    for (auto& s : dc->Saved) bitmaps.push_back(s.Bitmap);
    for (TBitmapObject* bm : bitmaps)
        if (bm && bm->SelectedInto == dc) bm->SelectedInto = nullptr;
    // The context goes while the bitmap it draws on is still held.
    dc->DropCairo();
    DropStateRefs(dc->St);
    // Each saved state counted its own references in SaveDC, so each gives them back.
    for (auto& s : dc->Saved) DropStateRefs(s);
    delete dc;
    return 1;
}

HDC GetDC(HWND wnd) {
    // The provider is asked first; false asks for the plain DC, while GetWindowDC passes true.
    if (TWindowDCProvider* p = GetWindowDCProvider())
        if (HDC dc = p->GetWindowDC(wnd, false)) return dc;
    if (wnd) return nullptr;
    // Without a provider only the null window gets a DC. Its surface is a single pixel, enough for
    // queries: GetDeviceCaps reports the size from GetScreenSize for this kind.
    TDC* dc = NewDC(dkScreen);
    dc->OwnedSurface = std::make_unique<TSurface>(1, 1);
    dc->SurfaceRef = dc->OwnedSurface.get();
    dc->Size = {1, 1};
    dc->SystemClip = {0, 0, 1, 1};
    return dc->Handle;
}

namespace {

// Empty until SetPrinterDCFactory is called, so CreateDC and CreateIC test it before use and give
// nullptr without it.
TPrinterDCFactory& PrinterDCFactory() {
    static TPrinterDCFactory factory;
    return factory;
}

// Two empty names also mean the display; an empty driver with a device name goes to the printer
// factory.
bool IsDisplay(const String& Driver, const String& Device) {
    return SameText(Driver, u"DISPLAY") || (Driver.empty() && Device.empty());
}

} // namespace

void SetPrinterDCFactory(TPrinterDCFactory Factory) { PrinterDCFactory() = std::move(Factory); }

// The device is borrowed: the DC keeps the pointer and asks it again in Escape and GetDeviceCaps,
// so it must outlive the DC. Resolution is raised to at least 1 because the millimetre sizes
// divide by it, and a negative printable size becomes empty.
HDC CreateDeviceDC(TDrawingDevice* Device) {
    if (!Device) return nullptr;
    const TDeviceCaps caps = Device->GetCaps();
    TDC* dc = NewDC(dkDevice);
    dc->Device = Device;
    dc->DpiX = std::max(caps.DpiX, 1);
    dc->DpiY = std::max(caps.DpiY, 1);
    dc->Size = {std::max(caps.Printable.cx, 0), std::max(caps.Printable.cy, 0)};
    dc->SystemClip = {0, 0, dc->Size.cx, dc->Size.cy};
    return dc->Handle;
}

TDrawingDevice* GetDCDevice(HDC h) {
    TDC* dc = FindDC(h);
    return dc ? dc->Device : nullptr;
}

// Answers two page queries, and only for a DC whose device is a printer. out must point to a
// TPoint; anything else asked gives 0.
Integer Escape(HDC h, Integer escape, Integer, const void*, void* out) {
    TDC* dc = FindDC(h);
    if (!dc || !dc->Device || !out) return 0;
    const TDeviceCaps caps = dc->Device->GetCaps();
    if (!caps.Printer) return 0;
    switch (escape) {
    case GETPHYSPAGESIZE: *static_cast<TPoint*>(out) = {caps.Physical.cx, caps.Physical.cy}; return 1;
    case GETPRINTINGOFFSET: *static_cast<TPoint*>(out) = caps.Offset; return 1;
    default: return 0;
    }
}

HDC CreateDC(const String& Driver, const String& Device, const String&, const void* InitData) {
    // The last argument tells the factory whether a full DC (false) or, from CreateIC, an
    // information context (true) is wanted.
    if (!IsDisplay(Driver, Device)) return PrinterDCFactory() ? PrinterDCFactory()(Driver, Device, InitData, false) : nullptr;
    TDC* dc = NewDC(dkScreen);
    dc->OwnedSurface = std::make_unique<TSurface>(1, 1);
    dc->SurfaceRef = dc->OwnedSurface.get();
    dc->Size = {1, 1};
    dc->SystemClip = {0, 0, 1, 1};
    return dc->Handle;
}

HDC CreateIC(const String& Driver, const String& Device, const String& Output, const void* InitData) {
    if (!IsDisplay(Driver, Device)) return PrinterDCFactory() ? PrinterDCFactory()(Driver, Device, InitData, true) : nullptr;
    return CreateDC(Driver, Device, Output, InitData);
}

HDC GetWindowDC(HWND wnd) {
    if (TWindowDCProvider* p = GetWindowDCProvider())
        if (HDC dc = p->GetWindowDC(wnd, true)) return dc;
    // GetDC asks the provider once more, now for the plain DC, before it makes a screen DC.
    return wnd ? nullptr : GetDC(nullptr);
}

// What the provider does not take back is deleted only if it is a screen DC. Memory, surface and
// device DCs give 0 here and stay alive until DeleteDC.
Integer ReleaseDC(HWND wnd, HDC h) {
    if (TWindowDCProvider* p = GetWindowDCProvider())
        if (p->ReleaseWindowDC(wnd, h)) return 1;
    TDC* dc = FindDC(h);
    if (!dc || dc->Kind != dkScreen) return 0;
    return DeleteDC(h);
}

Integer GetDeviceCaps(HDC h, Integer index) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    bool screen = dc->Kind == dkScreen;
    if (dc->Device) {
        const TDeviceCaps c = dc->Device->GetCaps();
        switch (index) {
        case TECHNOLOGY: return c.Printer ? DT_RASPRINTER : DT_RASDISPLAY;
        case LOGPIXELSX: return dc->DpiX;
        case LOGPIXELSY: return dc->DpiY;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case HORZRES: return dc->Width();
        case VERTRES: return dc->Height();
        // Pixels to millimetres: 25.4 / dpi written in integers as 254 / (dpi * 10). 4800 pixels
        // at 600 dpi give 1219200 / 6000 = 203.2, so 203.
        case HORZSIZE: return MulDivRound(dc->Width(), 254, Int64(dc->DpiX) * 10);
        case VERTSIZE: return MulDivRound(dc->Height(), 254, Int64(dc->DpiY) * 10);
        case PHYSICALWIDTH: return c.Printer ? c.Physical.cx : 0;
        case PHYSICALHEIGHT: return c.Printer ? c.Physical.cy : 0;
        case PHYSICALOFFSETX: return c.Printer ? c.Offset.X : 0;
        case PHYSICALOFFSETY: return c.Printer ? c.Offset.Y : 0;
        case RASTERCAPS: return 0;
        default: return 0;
        }
    }
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    // A zero DpiX means the DC has no resolution of its own and follows the screen's, including
    // later changes.
    case LOGPIXELSX: return dc->DpiX ? dc->DpiX : GetScreenLogPixels();
    case LOGPIXELSY: return dc->DpiY ? dc->DpiY : GetScreenLogPixels();
    case BITSPIXEL: return dc->Mono() ? 1 : ScreenBits();
    case PLANES: return 1;
    // Up to 8 bits the count is a power of two, 256 at 8 bits; deeper modes answer -1.
    case NUMCOLORS: return dc->Mono() ? 2 : ScreenBits() <= 8 ? 1 << ScreenBits() : -1;
    case HORZRES: return screen ? GetScreenSize().cx : dc->Width();
    case VERTRES: return screen ? GetScreenSize().cy : dc->Height();
    // A screen DC measures the whole screen, not its one pixel surface: 1920 pixels at 96 dpi are
    // 1920 * 254 / 960 = 508 mm.
    case HORZSIZE: return MulDivRound(screen ? GetScreenSize().cx : dc->Width(), 254, Int64(GetScreenLogPixels()) * 10);
    case VERTSIZE: return MulDivRound(screen ? GetScreenSize().cy : dc->Height(), 254, Int64(GetScreenLogPixels()) * 10);
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800; // blits, bitmaps over 64K, stretch blits
    default: return 0;
    }
}

// ---- objects

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    TDC* dc = FindDC(h);
    if (!dc) return nullptr;
    TDCState& s = dc->St;
    // Shared by pen, brush and font. The new object is counted before the old one is dropped, so
    // selecting the current object again never lets its count fall in between; the old handle is
    // read before the drop for the same reason.
    auto swap = [](auto*& slot, auto* next) -> HGDIOBJ {
        auto* old = slot;
        HGDIOBJ oldHandle = old ? old->Handle() : nullptr;
        slot = next;
        AddSelection(next);
        DropSelection(old);
        return oldHandle;
    };
    if (TPenObject* p = FindPen(obj)) return swap(s.Pen, p);
    if (TBrushObject* b = FindBrush(obj)) return swap(s.Brush, b);
    if (TFontObject* f = FindFont(obj)) return swap(s.Font, f);
    // A region is not held: its rectangles become the clip. The result is the region kind cast to
    // a handle, so it must not be selected back like the other results.
    if (TRegion* r = TRegion::FromHandle(FromGdiObj<HRGN>(obj))) {
        Integer kind = SelectClipRgn(h, r->GetHandle());
        return reinterpret_cast<HGDIOBJ>(std::uintptr_t(kind));
    }
    if (TBitmapObject* bm = FindBitmap(obj)) {
        if (dc->Kind != dkMemory) return nullptr;
        // A bitmap belongs to one DC at a time, as two would draw on the same surface. Stock
        // bitmaps are shared and exempt, and so never get a SelectedInto.
        if (bm->SelectedInto && bm->SelectedInto != dc && !bm->IsStock()) return nullptr;
        TBitmapObject* old = s.Bitmap;
        HGDIOBJ oldHandle = old ? old->Handle() : nullptr;
        SyncDib(old);
        SyncDib(bm);
        s.Bitmap = bm;
        if (!bm->IsStock()) bm->SelectedInto = dc;
        AddSelection(bm);
        // The old bitmap is set free for other DCs only if no saved state still refers to it;
        // otherwise RestoreDC could bring back a bitmap that another DC has taken.
        if (old && old != bm && !RefersTo(*dc, old) && old->SelectedInto == dc) old->SelectedInto = nullptr;
        DropSelection(old);
        FitAreaToBitmap(*dc);
        return oldHandle;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    TDC* dc = FindDC(h);
    if (!dc) return nullptr;
    switch (type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return dc->St.Pen ? dc->St.Pen->Handle() : nullptr;
    case OBJ_BRUSH: return dc->St.Brush ? dc->St.Brush->Handle() : nullptr;
    case OBJ_FONT: return dc->St.Font ? dc->St.Font->Handle() : nullptr;
    case OBJ_BITMAP: return dc->St.Bitmap ? dc->St.Bitmap->Handle() : nullptr;
    case OBJ_PAL: return dc->St.Palette ? dc->St.Palette->Handle() : nullptr;
    default: return nullptr;
    }
}

// Saves the whole of St; origin, size, system clip and trace are not part of it. The result is the
// new depth, which RestoreDC accepts as a positive number.
Integer SaveDC(HDC h) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    dc->Saved.push_back(dc->St);
    AddStateRefs(dc->Saved.back());
    return Integer(dc->Saved.size());
}

BOOL RestoreDC(HDC h, Integer savedDC) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    Integer depth = Integer(dc->Saved.size());
    // Negative numbers count back from the newest save: at depth 3, -1 gives 3 and -3 gives 1.
    // Both 0 and -4 fall outside 1..3 and are refused with nothing changed.
    Integer target = savedDC < 0 ? depth + savedDC + 1 : savedDC; // the save to go back to
    if (target < 1 || target > depth) return 0;
    TBitmapObject* before = dc->St.Bitmap;
    SyncDib(before);
    // Saves newer than the target are thrown away together with their references.
    while (Integer(dc->Saved.size()) > target) {
        DropStateRefs(dc->Saved.back());
        dc->Saved.pop_back();
    }
    DropStateRefs(dc->St);
    // The saved state's references move along with it, so nothing is counted again; only those of
    // the state being replaced are dropped.
    dc->St = std::move(dc->Saved.back());
    dc->Saved.pop_back();
    if (before && before != dc->St.Bitmap && !RefersTo(*dc, before) && before->SelectedInto == dc)
        before->SelectedInto = nullptr;
    // Only a memory DC takes its area from the bitmap; the others keep the size they were created
    // with.
    if (dc->Kind == dkMemory) FitAreaToBitmap(*dc);
    dc->ClipChanged();
    return 1;
}

// ---- colours and modes

COLORREF SetTextColor(HDC h, COLORREF c) {
    // The mask cuts the value to 24 bits, so system colours must go through ColorToRGB first:
    // clBtnFace, 0xFF00000F, would end up as 0x00000F. CLR_INVALID is the failure value because 0
    // is a real colour, black.
    return SetDCSetting(h, &TDCState::TextColor, c & 0xFFFFFF, true, CLR_INVALID);
}

COLORREF GetTextColor(HDC h) {
    return GetDCSetting(h, &TDCState::TextColor, CLR_INVALID);
}

COLORREF SetBkColor(HDC h, COLORREF c) {
    return SetDCSetting(h, &TDCState::BkColor, c & 0xFFFFFF, true, CLR_INVALID);
}

COLORREF GetBkColor(HDC h) {
    return GetDCSetting(h, &TDCState::BkColor, CLR_INVALID);
}

Integer SetBkMode(HDC h, Integer mode) {
    // Modes can use 0 as the failure value, since no valid mode is 0.
    return SetDCSetting(h, &TDCState::BkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}

Integer GetBkMode(HDC h) {
    return GetDCSetting(h, &TDCState::BkMode, 0);
}

Integer SetROP2(HDC h, Integer rop2) {
    // The range test relies on the R2_ codes being consecutive from R2_BLACK to R2_WHITE.
    return SetDCSetting(h, &TDCState::Rop2, rop2, rop2 >= R2_BLACK && rop2 <= R2_WHITE, 0);
}

Integer GetROP2(HDC h) {
    return GetDCSetting(h, &TDCState::Rop2, 0);
}

Integer SetPolyFillMode(HDC h, Integer mode) {
    return SetDCSetting(h, &TDCState::PolyFillMode, mode, mode == ALTERNATE || mode == WINDING, 0);
}

Integer GetPolyFillMode(HDC h) {
    return GetDCSetting(h, &TDCState::PolyFillMode, 0);
}

Integer SetStretchBltMode(HDC h, Integer mode) {
    return SetDCSetting(h, &TDCState::StretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}

Integer GetStretchBltMode(HDC h) {
    return GetDCSetting(h, &TDCState::StretchMode, 0);
}

Integer SetArcDirection(HDC h, Integer direction) {
    return SetDCSetting(h, &TDCState::ArcDirection, direction,
                        direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE, 0);
}

Integer GetArcDirection(HDC h) {
    return GetDCSetting(h, &TDCState::ArcDirection, 0);
}

COLORREF SetDCBrushColor(HDC h, COLORREF c) {
    return SetDCSetting(h, &TDCState::DCBrushColor, c & 0xFFFFFF, true, CLR_INVALID);
}

COLORREF SetDCPenColor(HDC h, COLORREF c) {
    return SetDCSetting(h, &TDCState::DCPenColor, c & 0xFFFFFF, true, CLR_INVALID);
}

BOOL SetBrushOrgEx(HDC h, Integer x, Integer y, TPoint* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    // old is optional here, whereas GetBrushOrgEx fails without a place to write to.
    if (old) *old = dc->St.BrushOrg;
    dc->St.BrushOrg = {x, y};
    return 1;
}

BOOL GetBrushOrgEx(HDC h, TPoint* org) {
    TDC* dc = FindDC(h);
    if (!dc || !org) return 0;
    *org = dc->St.BrushOrg;
    return 1;
}

// ---- mapping

Integer SetMapMode(HDC h, Integer mode) {
    TDC* dc = FindDC(h);
    if (!dc || (mode != MM_TEXT && mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC)) return 0;
    Integer old = dc->St.MapMode;
    dc->St.MapMode = mode;
    // Back in MM_TEXT the extents return to 1, so a later scaled mode starts at 1:1. The origins
    // are kept.
    if (mode == MM_TEXT) {
        dc->St.WindowExt = {1, 1};
        dc->St.ViewportExt = {1, 1};
    }
    // Extents set in MM_ANISOTROPIC may be uneven, so a switch to MM_ISOTROPIC evens them out at
    // once.
    AdjustIsotropic(dc->St);
    return old;
}

Integer GetMapMode(HDC h) {
    TDC* dc = FindDC(h);
    return dc ? dc->St.MapMode : 0;
}

namespace {

// The member pointer lets one body serve both origins. Unlike extents, origins count in every
// mapping mode.
BOOL SetPointField(HDC h, TPoint TDCState::*field, TPoint value, TPoint* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    if (old) *old = dc->St.*field;
    dc->St.*field = value;
    return 1;
}

BOOL GetPointField(HDC h, TPoint TDCState::*field, TPoint* out) {
    TDC* dc = FindDC(h);
    if (!dc || !out) return 0;
    *out = dc->St.*field;
    return 1;
}

BOOL SetExtField(HDC h, TSize TDCState::*field, Integer x, Integer y, TSize* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    if (old) *old = dc->St.*field;
    // Extents are fixed in MM_TEXT; zero extents are refused.
    if (!ScaledMode(dc->St)) return 1;
    // A zero extent would leave the mapping without a divisor. old has been filled by now even
    // though the call fails.
    if (x == 0 || y == 0) return 0;
    dc->St.*field = {x, y};
    AdjustIsotropic(dc->St);
    return 1;
}

BOOL GetExtField(HDC h, TSize TDCState::*field, TSize* out) {
    TDC* dc = FindDC(h);
    if (!dc || !out) return 0;
    *out = dc->St.*field;
    return 1;
}

} // namespace

BOOL SetWindowOrgEx(HDC h, Integer x, Integer y, TPoint* old) {
    return SetPointField(h, &TDCState::WindowOrg, {x, y}, old);
}
BOOL GetWindowOrgEx(HDC h, TPoint* org) { return GetPointField(h, &TDCState::WindowOrg, org); }
// Moves in logical units. The origin is subtracted in the mapping, so at positive scale a positive
// dx shifts drawing to the left.
BOOL OffsetWindowOrgEx(HDC h, Integer dx, Integer dy, TPoint* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    TPoint o = dc->St.WindowOrg;
    return SetWindowOrgEx(h, o.X + dx, o.Y + dy, old);
}
BOOL SetViewportOrgEx(HDC h, Integer x, Integer y, TPoint* old) {
    return SetPointField(h, &TDCState::ViewportOrg, {x, y}, old);
}
BOOL GetViewportOrgEx(HDC h, TPoint* org) { return GetPointField(h, &TDCState::ViewportOrg, org); }
// Moves in device units. This origin is added in the mapping, so a positive dx shifts drawing to
// the right unless the layout is right-to-left.
BOOL OffsetViewportOrgEx(HDC h, Integer dx, Integer dy, TPoint* old) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    TPoint o = dc->St.ViewportOrg;
    return SetViewportOrgEx(h, o.X + dx, o.Y + dy, old);
}
BOOL SetWindowExtEx(HDC h, Integer x, Integer y, TSize* old) {
    return SetExtField(h, &TDCState::WindowExt, x, y, old);
}
BOOL GetWindowExtEx(HDC h, TSize* ext) { return GetExtField(h, &TDCState::WindowExt, ext); }
BOOL SetViewportExtEx(HDC h, Integer x, Integer y, TSize* old) {
    return SetExtField(h, &TDCState::ViewportExt, x, y, old);
}
BOOL GetViewportExtEx(HDC h, TSize* ext) { return GetExtField(h, &TDCState::ViewportExt, ext); }

// Converts in place. A count of 0 succeeds even with a null array.
BOOL LPtoDP(HDC h, TPoint* points, Integer count) {
    TDC* dc = FindDC(h);
    if (!dc || count < 0 || (count > 0 && !points)) return 0;
    for (Integer i = 0; i < count; ++i) points[i] = ToDevice(*dc, points[i]);
    return 1;
}

BOOL DPtoLP(HDC h, TPoint* points, Integer count) {
    TDC* dc = FindDC(h);
    if (!dc || count < 0 || (count > 0 && !points)) return 0;
    for (Integer i = 0; i < count; ++i) points[i] = ToLogical(*dc, points[i]);
    return 1;
}

DWORD SetLayout(HDC h, DWORD layout) {
    // Other bits are masked off. The clip is kept in device coordinates, so a new layout does not
    // mirror it and the cached rectangles stay valid. Failure is all ones because 0 is a valid
    // layout.
    return SetDCSetting(h, &TDCState::Layout, layout & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED), true,
                        0xFFFFFFFF); // GDI_ERROR
}

DWORD GetLayout(HDC h) {
    return GetDCSetting(h, &TDCState::Layout, 0xFFFFFFFF);
}

// ---- clipping

Integer IntersectClipRect(HDC h, Integer left, Integer top, Integer right, Integer bottom) {
    TDC* dc = FindDC(h);
    if (!dc) return RGN_ERROR;
    // The clip is stored in device coordinates, so later changes of origin, extent or mode leave
    // it where it is.
    TRect d = ToDeviceRect(*dc, {left, top, right, bottom});
    if (!dc->St.HasClip) {
        dc->St.HasClip = true;
        dc->St.Clip = {d};
    } else {
        dc->St.Clip = RectListIntersect(dc->St.Clip, d);
    }
    dc->ClipChanged();
    return RegionKind(*dc);
}

Integer ExcludeClipRect(HDC h, Integer left, Integer top, Integer right, Integer bottom) {
    TDC* dc = FindDC(h);
    if (!dc) return RGN_ERROR;
    TRect d = ToDeviceRect(*dc, {left, top, right, bottom});
    // Without a clip there is nothing to subtract from, so the whole area of the DC is the
    // starting point.
    if (!dc->St.HasClip) {
        dc->St.HasClip = true;
        dc->St.Clip = {TRect{0, 0, dc->Width(), dc->Height()}};
    }
    dc->St.Clip = RectListSubtract(dc->St.Clip, d);
    dc->ClipChanged();
    return RegionKind(*dc);
}

Integer OffsetClipRgn(HDC h, Integer dx, Integer dy) {
    TDC* dc = FindDC(h);
    if (!dc) return RGN_ERROR;
    if (dc->St.HasClip) {
        // The distance is logical and is scaled with its sign: dx = 10 at scale 2 in a
        // right-to-left layout moves the clip by -20 pixels.
        Integer ddx = Integer(std::lround(dx * ScaleX(*dc)));
        Integer ddy = Integer(std::lround(dy * ScaleY(*dc)));
        for (TRect& r : dc->St.Clip) r = RectOffset(r, ddx, ddy);
        dc->ClipChanged();
    }
    return RegionKind(*dc);
}

Integer SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

// The region is taken as device coordinates, with no mapping applied. The mode test relies on the
// codes running from RGN_AND to RGN_COPY.
Integer ExtSelectClipRgn(HDC h, HRGN rgn, Integer mode) {
    TDC* dc = FindDC(h);
    if (!dc || mode < RGN_AND || mode > RGN_COPY) return RGN_ERROR;
    TRegion* r = TRegion::FromHandle(rgn);
    if (!r) {
        // Only "copy nothing" goes without a region: the clip is removed.
        if (rgn || mode != RGN_COPY) return RGN_ERROR;
        dc->St.HasClip = false;
        dc->St.Clip.clear();
        dc->ClipChanged();
        return RegionKind(*dc);
    }
    // For combining, a missing clip counts as the whole DC area.
    TRegionShape current = dc->St.HasClip ? TRegionShape::FromRects(dc->St.Clip)
                                          : TRegionShape(TRect{0, 0, dc->Width(), dc->Height()});
    TRegionShape next = mode == RGN_COPY ? r->Shape : TRegionShape::Combine(current, r->Shape, mode);
    // Set even if the result has no rectangles: an empty clip hides everything, it does not lift
    // the clip.
    dc->St.HasClip = true;
    dc->St.Clip = next.Rects();
    dc->ClipChanged();
    return RegionKind(*dc);
}

// Gives -1 for a bad handle, 0 for no clip and 1 after filling the caller's existing region. It
// reports only the clip set by callers, without the system clip or the surface bounds.
Integer GetClipRgn(HDC h, HRGN rgn) {
    TDC* dc = FindDC(h);
    TRegion* r = TRegion::FromHandle(rgn);
    if (!dc || !r) return -1;
    if (!dc->St.HasClip) return 0;
    r->Shape = TRegionShape::FromRects(dc->St.Clip);
    return 1;
}

Integer GetClipBox(HDC h, TRect* rect) {
    TDC* dc = FindDC(h);
    if (!dc || !rect) return RGN_ERROR;
    // An empty clip gives a zero rectangle; mapping it would add the origins and yield a stray
    // position.
    TRect b = dc->ClipBounds();
    *rect = b.IsEmpty() ? TRect{} : ToLogicalRect(*dc, b);
    return RegionKind(*dc);
}

BOOL RectVisible(HDC h, const TRect* rect) {
    TDC* dc = FindDC(h);
    if (!dc || !rect) return 0;
    TRect d = ToDeviceRect(*dc, *rect);
    // Tests the single rectangles, not their bounds, so a rectangle lying in a gap of a complex
    // clip counts as hidden.
    for (const TRect& c : dc->ClipRects())
        if (!RectIntersection(c, d).IsEmpty()) return 1;
    return 0;
}

BOOL PtVisible(HDC h, Integer x, Integer y) {
    TDC* dc = FindDC(h);
    if (!dc) return 0;
    TPoint d = ToDevice(*dc, {x, y});
    for (const TRect& c : dc->ClipRects())
        if (c.Contains(d)) return 1;
    return 0;
}

BOOL GdiFlush() {
    // For code that reads the bytes of a DIB section directly after drawing through a DC.
    SyncAllDibs();
    return 1;
}

} // namespace velmora
