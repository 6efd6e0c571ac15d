// Tests' view of what was drawn: canvas traces, pixel probes and PNG
// snapshots of surfaces.
#pragma once

#include "platform/graphics/canvastrace.h"
#include "platform/graphics/surface.h"

#include <string>
#include <vector>

namespace velmora {
class TBitmap;
}

namespace velmora::test {

// Installs a fresh global trace for its lifetime: every DC without a trace
// of its own records into it.
class TTraceScope {
public:
    TTraceScope();
    ~TTraceScope();
    TTraceScope(const TTraceScope&) = delete;
    TTraceScope& operator=(const TTraceScope&) = delete;
    TCanvasTrace& Trace() { return FTrace; }

private:
    TCanvasTrace FTrace;
    TCanvasTrace* FPrevious;
};

std::vector<const TCanvasTraceEntry*> TraceEntries(const TCanvasTrace& trace, TCanvasTraceKind kind);
// The first text entry showing exactly this text; null when none.
const TCanvasTraceEntry* FindTracedText(const TCanvasTrace& trace, const String& text);
// The texts drawn, in order.
std::vector<String> TracedTexts(const TCanvasTrace& trace);

// The colour of a surface pixel (0x00BBGGRR).
COLORREF PixelAt(TSurface& surface, Integer x, Integer y);
// The rectangle's rows as text: '#' where the pixel has the colour, '.'
// elsewhere; exact-pixel expectations read well this way.
std::vector<std::string> PixelMap(TSurface& surface, const TRect& rect, COLORREF color);
Integer CountPixels(TSurface& surface, const TRect& rect, COLORREF color);
// Whether every pixel of the rectangle has the colour.
bool AllPixels(TSurface& surface, const TRect& rect, COLORREF color);

// Writes a PNG of the surface under $VELMORA_SNAPSHOT_DIR (nothing when the
// variable is not set) and answers the path written.
std::string SaveSnapshot(TSurface& surface, const std::string& name);
std::string SaveSnapshot(TBitmap& bitmap, const std::string& name);

} // namespace velmora::test
