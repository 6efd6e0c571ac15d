// A record of what was drawn on a device context or canvas, at the level of
// the calls (text written where, rectangles filled with which colour, lines,
// shapes, elements), so tests can assert what a control painted without
// comparing images. A DC records into its own trace when it has one, else
// into the global trace when one is installed.
#pragma once

#include "platform/graphics/color.h"
#include "platform/rtl/handles.h"

#include <vector>

namespace velmora {

enum TCanvasTraceKind {
    ctText,      // TextOut, ExtTextOut and each line of DrawText
    ctFillRect,  // FillRect, and ExtTextOut's opaque rectangle
    ctFrameRect,
    ctInvertRect,
    ctFocusRect,
    ctLine,      // LineTo, Polyline, PolyPolyline (one entry per call or polyline)
    ctRectangle,
    ctRoundRect,
    ctEllipse,
    ctArc,
    ctPie,
    ctChord,
    ctPolygon,
    ctPixel,
    ctPatBlt,
    ctBlt,       // BitBlt, StretchBlt, TransparentBlt: Rect is the destination
    ctElement,   // a styled element drawn by the style services; Text names it
};

struct TCanvasTraceEntry {
    TCanvasTraceKind Kind = ctText;
    TRect Rect;       // logical: text box, filled rectangle, shape bounds, blit destination
    TRect DeviceRect; // the same in the DC's device coordinates
    std::vector<TPoint> Points; // lines and polygons, logical
    String Text;      // the text as shown (prefixes and ellipses applied); element names
    COLORREF Color = 0;   // text colour; brush colour of fills and shapes; pen colour of lines
    COLORREF BkColor = 0; // background colour of opaque text
    bool Opaque = false;  // text drawn on an opaque background
    bool Visible = true;  // false when clipping hid all of it
    // The font of text entries.
    String FontName;
    Integer FontHeight = 0;
    Integer FontWeight = 0;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikeOut = false;
    Integer FontEscapement = 0;
    // The pen and brush of lines and shapes (a shape without fill has
    // BrushStyle BS_NULL); the raster operation of blits, the ROP2 code of
    // pen drawing.
    COLORREF PenColor = 0;
    Integer PenWidth = 0;
    UINT PenStyle = 0;
    UINT BrushStyle = 0;
    DWORD Rop = 0;
};

class TCanvasTrace {
public:
    std::vector<TCanvasTraceEntry> Entries;
    void Add(TCanvasTraceEntry e) { Entries.push_back(std::move(e)); }
    void Clear() { Entries.clear(); }
    std::size_t Count() const { return Entries.size(); }
};

// The trace every DC without one of its own records into (null: none).
void SetGlobalCanvasTrace(TCanvasTrace* trace);
TCanvasTrace* GetGlobalCanvasTrace();

} // namespace velmora
