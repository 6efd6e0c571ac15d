// Raster surfaces and the device contexts that draw on them. A surface is a
// block of 32-bit pixels (windows, memory bitmaps); the windows layer owns a
// surface per top-level window and asks for device contexts on parts of it.
#pragma once

#include "platform/graphics/pixels.h"
#include "platform/rtl/handles.h"

// The leaf library's raster objects, as typed opaque handles: the graphics
// layer's headers pass them around, only its .cpp files (which include the
// library) see inside them.
struct _cairo_surface;
struct _cairo;

namespace velmora {

using TNativeSurface = ::_cairo_surface; // cairo_surface_t
using TNativeContext = ::_cairo;         // cairo_t

class TSurface {
public:
    // Pixels start white. Raises EInvalidOperation for a negative or huge
    // size and EOutOfResources when the memory cannot be had.
    TSurface(Integer width, Integer height);
    ~TSurface();
    TSurface(const TSurface&) = delete;
    TSurface& operator=(const TSurface&) = delete;

    Integer Width() const { return FWidth; }
    Integer Height() const { return FHeight; }

    // The pixels, with any pending drawing finished first. Whoever writes
    // through the view calls Changed() afterwards.
    TPixelView PixelView();
    void Changed();

    // Writes the surface as a PNG file; raises EFCreateError on failure.
    void SaveToPNG(const String& fileName);
    // Writes the part Area of it (clipped to the surface; a part outside it
    // is one white pixel) the same way.
    void SaveToPNG(const String& fileName, const TRect& area);
    // The pixels of Area, clipped to the surface (empty outside it), with
    // any pending drawing finished first.
    TPixelView PartView(const TRect& area);

    // The leaf library's surface object, for the graphics layer's own files.
    TNativeSurface* Native() const { return FNative; }

private:
    Integer FWidth;
    Integer FHeight;
    TNativeSurface* FNative = nullptr;
};

// Pixels whose top bytes are undefined (a surface's, or a copy of them) as
// an opaque PNG file at the snapshot setting; an empty view is one white
// pixel. Raises EFCreateError when the file cannot be written.
void SaveOpaquePNG(const TPixelView& view, const String& fileName);

// A device context on a surface. Area is the part of the surface the DC
// addresses: device point (0, 0) is Area's top-left corner, right-to-left
// layout mirrors within Area's width, and nothing is drawn outside Area.
// Clip, in the DC's device coordinates, limits drawing further (the visible
// part of a window, the rectangle being painted). Freed with DeleteDC (or
// ReleaseDC by the provider that handed it out). The surface must outlive it.
HDC CreateSurfaceDC(TSurface* surface, const TRect& area, const TRect& clip);
// Replaces the clip given at creation (device coordinates of the DC).
void SetDCSystemClip(HDC dc, const TRect& clip);
// The surface a DC draws on (a memory DC: its selected bitmap's surface).
TSurface* GetDCSurface(HDC dc);

// How GetDC, GetWindowDC and ReleaseDC reach windows: the windows layer
// installs a provider that answers a DC for a window (usually one made by
// CreateSurfaceDC over the window's surface) and takes it back.
class TWindowDCProvider {
public:
    virtual ~TWindowDCProvider() = default;
    // A DC for the client area (Whole False) or the whole window; null for an
    // unknown window. Wnd null asks for the screen: answering null there lets
    // the graphics layer make its own screen-compatible DC.
    virtual HDC GetWindowDC(HWND wnd, bool whole) = 0;
    // Takes back a DC handed out for Wnd; answers false when it was not one.
    virtual bool ReleaseWindowDC(HWND wnd, HDC dc) = 0;
};

// Installs the provider (null removes it); the caller keeps ownership.
void SetWindowDCProvider(TWindowDCProvider* provider);
TWindowDCProvider* GetWindowDCProvider();

} // namespace velmora
