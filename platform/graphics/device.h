// Devices that are not raster surfaces: a printer's page, a recording. A DC
// made on one (CreateDeviceDC) keeps the whole drawing state as every DC
// does, measures text at the device's resolution and traces what is drawn;
// what it draws reaches the device as primitives in device pixels, with
// mapping, colours, pens, fonts and clipping already resolved, so each
// device only renders them (onto PDF pages, into a record to play back).
// Rectangles, lines and text are what devices take; curves, polygons, blits
// and pixels fail on a device DC with the platform's failure result rather
// than vanish.
#pragma once

#include "platform/graphics/dc.h"
#include "platform/graphics/surface.h"

#include <functional>
#include <vector>

namespace velmora {

// GetDeviceCaps indexes of printers, and the escapes that answer the same.
enum : Integer {
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};
enum : Integer {
    GETPHYSPAGESIZE = 12,
    GETPRINTINGOFFSET = 13,
};

struct TDeviceCaps {
    Integer DpiX = 96;
    Integer DpiY = 96;
    TSize Printable; // HORZRES, VERTRES: what the DC addresses
    TSize Physical;  // the whole sheet
    TPoint Offset;   // the printable area's top left on the sheet
    bool Printer = true;
};

struct TDevicePen {
    UINT Style = PS_SOLID; // PS_SOLID, PS_DASH, PS_DOT, ...; PS_NULL never reaches a device
    Integer Width = 1;     // device pixels
    COLORREF Color = 0;
};

// One run of text on one baseline.
struct TDeviceText {
    LOGFONT Font;      // as selected, in the logical units of the DC
    double Scale = 1;  // device pixels per logical unit (the face's size)
    String Text;
    TPoint Origin;     // device pixels: the run's left end on its baseline
    double Angle = 0;  // radians, anticlockwise
    COLORREF Color = 0;
    std::vector<Integer> Advances; // device pixels per character; empty: the font's own
    Integer BreakExtra = 0;        // device pixels spread over BreakCount blanks
    Integer BreakCount = 0;
    bool Rtl = false;
    TRect Bounds;      // device pixels the run covers (at most)
};

class TDrawingDevice {
public:
    virtual ~TDrawingDevice() = default;
    virtual TDeviceCaps GetCaps() const = 0;
    // Clip: device rectangles outside which nothing shows (never empty:
    // wholly clipped drawing does not reach the device).
    virtual void FillRect(const TRect& Rect, COLORREF Color, const std::vector<TRect>& Clip) = 0;
    // Points are pixel positions; a line leaves out its last pixel, as the
    // platform's lines do.
    virtual void Polyline(const std::vector<TPoint>& Points, const TDevicePen& Pen,
                          const std::vector<TRect>& Clip) = 0;
    virtual void Text(const TDeviceText& Run, const std::vector<TRect>& Clip) = 0;
};

// A DC drawing on Device (which must outlive it); freed with DeleteDC.
HDC CreateDeviceDC(TDrawingDevice* Device);
// The device of a DC made by CreateDeviceDC (null for others).
TDrawingDevice* GetDCDevice(HDC dc);

// Draws a device's text run on the leaf library's drawing context, in the
// device's pixels, with the same faces and advances as a raster DC's text.
void DrawDeviceText(TNativeContext* Cairo, const TDeviceText& Run);

// GETPHYSPAGESIZE and GETPRINTINGOFFSET write a TPoint to Out; answers 1,
// or 0 for another escape, a DC that is no printer or no Out.
Integer Escape(HDC dc, Integer Escape, Integer InSize, const void* In, void* Out);

// CreateDC and CreateIC ask this for a driver other than the display (the
// printing layer installs it); null answers null, as before.
using TPrinterDCFactory =
    std::function<HDC(const String& Driver, const String& Device, const void* InitData, bool InfoOnly)>;
void SetPrinterDCFactory(TPrinterDCFactory Factory);

} // namespace velmora
