/*
 * Holds a 32-bit pixel image in a cairo surface, gives direct access to its pixels and saves all
 * or part of it as an opaque PNG. Saving clips the area to a view of the surface's own memory,
 * encodes that view and then writes the file. Code that writes through a view must call Changed
 * afterwards. A process-wide window DC provider pointer is also kept here.
 */
#include "platform/graphics/surface.h"

#include "platform/graphics/pngcodec.h"
#include "platform/rtl/streams.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// The leaf library's own limit on image surfaces.
constexpr Integer MaxSurfaceSide = 32767;

TWindowDCProvider*& Provider() {
    static TWindowDCProvider* provider = nullptr;
    return provider;
}

// Replaces the first %s only; a text without one comes back unchanged.
String Substitute1(const String& fmt, const String& a) {
    String out = fmt;
    auto p = out.find(u"%s");
    if (p != String::npos) out.replace(p, 2, a);
    return out;
}

} // namespace

TSurface::TSurface(Integer width, Integer height) : FWidth(width), FHeight(height) {
    if (width < 0 || height < 0 || width > MaxSurfaceSide || height > MaxSurfaceSide)
        throw EInvalidOperation(SInvalidImageSize);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // The destructor does not run when a constructor throws, so the failed surface is released
        // here.
        cairo_surface_destroy(s);
        throw EOutOfResources(SOutOfResources);
    }
    FNative = s;
    unsigned char* data = cairo_image_surface_get_data(s);
    // Setting each byte to 0xFF makes every pixel white.
    if (data) std::memset(data, 0xFF, std::size_t(cairo_image_surface_get_stride(s)) * std::size_t(height));
    cairo_surface_mark_dirty(s);
}

TSurface::~TSurface() { cairo_surface_destroy(FNative); }

TPixelView TSurface::PixelView() {
    cairo_surface_t* s = FNative;
    // Finishes cairo's pending drawing before the memory is touched directly.
    cairo_surface_flush(s);
    TPixelView v;
    v.Data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    v.Width = FWidth;
    v.Height = FHeight;
    v.StrideBytes = cairo_image_surface_get_stride(s);
    return v;
}

void TSurface::Changed() { cairo_surface_mark_dirty(FNative); }

void TSurface::SaveToPNG(const String& fileName) { SaveToPNG(fileName, Rect(0, 0, FWidth, FHeight)); }

void TSurface::SaveToPNG(const String& fileName, const TRect& area) {
    if (FWidth <= 0 || FHeight <= 0) throw EFCreateError(Substitute1(SCannotWriteImage, fileName));
    SaveOpaquePNG(PartView(area), fileName);
}

// Clips to the surface: on one of 100 by 80, the area -10, 20, 50, 200 becomes 0, 20, 50, 80.
TPixelView TSurface::PartView(const TRect& area) {
    TRect part = area;
    part.Left = std::max(part.Left, 0);
    part.Top = std::max(part.Top, 0);
    part.Right = std::min(part.Right, FWidth);
    part.Bottom = std::min(part.Bottom, FHeight);
    if (part.IsEmpty()) return TPixelView{nullptr, 0, 0, 0};
    TPixelView view = PixelView();
    // The stride stays that of the whole surface, so stepping a row still works.
    view.Data = view.Row(part.Top) + part.Left;
    view.Width = part.Width();
    view.Height = part.Height();
    return view;
}

void SaveOpaquePNG(const TPixelView& view, const String& fileName) {
    // Written opaque, at the writer's fast setting, since snapshots are many
    // and short-lived.
    std::uint32_t white = 0xFFFFFFFFu;
    // An empty view is written as one white pixel.
    const TBytes bytes = WriteOpaquePng(view.Width > 0 && view.Height > 0 ? view : TPixelView{&white, 1, 1, 4});
    try {
        TFileStream file(fileName, fmCreate);
        file.WriteBuffer(bytes.data(), Integer(bytes.size()));
    } catch (const Exception&) {
        throw EFCreateError(Substitute1(SCannotWriteImage, fileName));
    }
}

void SetWindowDCProvider(TWindowDCProvider* provider) { Provider() = provider; }

TWindowDCProvider* GetWindowDCProvider() { return Provider(); }

} // namespace velmora
