/*
 * Lets tests record and inspect drawing. A scope object puts its own trace into the global slot
 * and later restores the former one; the entry and text helpers scan such a trace in recorded
 * order. The pixel helpers all read through PixelAt, so map, count and whole-rectangle check agree
 * on colours and on points outside the surface. A reset registered at start-up returns the shared
 * screen settings and the trace slot to fixed values.
 */
#include "tests/support/canvastrace.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/dc.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <cstdlib>

namespace velmora::test {

namespace {

// Graphics state that tests may change: system colours, the screen's
// resolution and size, the global trace.
const bool Registered = [] {
    AddGlobalReset([] {
        ResetSysColors();
        SetScreenLogPixels(96);
        SetScreenSize({1920, 1080});
        SetScreenBitsPerPixel(32);
        SetGlobalCanvasTrace(nullptr);
    });
    return true;
}();

} // namespace

TTraceScope::TTraceScope() : FPrevious(GetGlobalCanvasTrace()) {
    (void)Registered;
    SetGlobalCanvasTrace(&FTrace);
}

// Scopes must end in the reverse order of their creation, because each puts back the pointer it
// found when it began.
TTraceScope::~TTraceScope() { SetGlobalCanvasTrace(FPrevious); }

// The pointers lead into trace.Entries, so they hold only while the trace lives and its entries
// stay in place.
std::vector<const TCanvasTraceEntry*> TraceEntries(const TCanvasTrace& trace, TCanvasTraceKind kind) {
    std::vector<const TCanvasTraceEntry*> out;
    for (const auto& e : trace.Entries)
        if (e.Kind == kind) out.push_back(&e);
    return out;
}

const TCanvasTraceEntry* FindTracedText(const TCanvasTrace& trace, const String& text) {
    for (const auto& e : trace.Entries)
        if (e.Kind == ctText && e.Text == text) return &e;
    return nullptr;
}

std::vector<String> TracedTexts(const TCanvasTrace& trace) {
    std::vector<String> out;
    for (const auto& e : trace.Entries)
        if (e.Kind == ctText) out.push_back(e.Text);
    return out;
}

COLORREF PixelAt(TSurface& surface, Integer x, Integer y) {
    TPixelView v = surface.PixelView();
    // CLR_INVALID has bits set above the low 24, so it cannot equal a masked colour: outside
    // points map to '.' and are not counted.
    if (!v.Contains(x, y)) return CLR_INVALID;
    return PixelToColorRef(v.Row(y)[x]);
}

std::vector<std::string> PixelMap(TSurface& surface, const TRect& rect, COLORREF color) {
    std::vector<std::string> rows;
    for (Integer y = rect.Top; y < rect.Bottom; ++y) {
        std::string row;
        for (Integer x = rect.Left; x < rect.Right; ++x) row += PixelAt(surface, x, y) == (color & 0xFFFFFF) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

Integer CountPixels(TSurface& surface, const TRect& rect, COLORREF color) {
    Integer n = 0;
    for (Integer y = rect.Top; y < rect.Bottom; ++y)
        for (Integer x = rect.Left; x < rect.Right; ++x)
            if (PixelAt(surface, x, y) == (color & 0xFFFFFF)) ++n;
    return n;
}

// An empty rectangle passes, as 0 equals 0; a 3 by 2 one needs 6 matches, so one reaching past the
// surface fails.
bool AllPixels(TSurface& surface, const TRect& rect, COLORREF color) {
    return CountPixels(surface, rect, color) == rect.Width() * rect.Height();
}

std::string SaveSnapshot(TSurface& surface, const std::string& name) {
    const char* dir = std::getenv("VELMORA_SNAPSHOT_DIR");
    if (!dir || !*dir) return {};
    std::string path = std::string(dir) + "/" + name + ".png";
    surface.SaveToPNG(Utf8ToString(path));
    return path;
}

} // namespace velmora::test

namespace velmora::test {

std::string SaveSnapshot(TBitmap& bitmap, const std::string& name) {
    TSurface* s = bitmap.GetSurface();
    return s ? SaveSnapshot(*s, name) : std::string();
}

} // namespace velmora::test
