// The records behind pens, brushes, fonts, bitmaps and device contexts, shared
// by the graphics layer's own .cpp files. Not for use outside platform/graphics.
#pragma once

#include "platform/graphics/dc.h"
#include "platform/graphics/device.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/surface.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace velmora::gdi {

// A colour channel given by a bit mask (DIB formats, BMP files), read and
// written as 8 bits.
struct TChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::uint32_t Max = 0;
    TChannel() = default;
    explicit TChannel(std::uint32_t mask) : Mask(mask) {
        if (!mask) return;
        Shift = std::countr_zero(mask);
        Max = mask >> Shift;
    }
    std::uint32_t Get(std::uint32_t v) const {
        if (!Mask) return 0;
        return std::uint32_t((UInt64((v & Mask) >> Shift) * 255 + Max / 2) / Max);
    }
    std::uint32_t Put(std::uint32_t c) const {
        if (!Mask) return 0;
        return std::uint32_t((UInt64(c) * Max + 127) / 255) << Shift;
    }
};

struct TDC;

// An object that device contexts select: DeleteObject on it is put off until
// no DC (or saved DC state) refers to it any more.
class TSelectable : public TGdiObject {
public:
    using TGdiObject::TGdiObject;
    Integer SelectCount = 0;
    bool DeletePending = false;
};

void AddSelection(TSelectable* obj);
void DropSelection(TSelectable* obj);

class TPenObject : public TSelectable {
public:
    TPenObject() : TSelectable(gokPen) {}
    UINT Style = PS_SOLID; // full style: type, cap, join and dash bits
    Integer Width = 1;
    COLORREF Color = 0;
    bool Extended = false; // made by ExtCreatePen
    bool DCPen = false;    // the stock DC_PEN: colour from the DC
    std::vector<DWORD> UserStyle;
    UINT Dash() const { return Style & PS_STYLE_MASK; }
};

class TBrushObject : public TSelectable {
public:
    TBrushObject() : TSelectable(gokBrush) {}
    UINT Style = BS_SOLID;
    COLORREF Color = 0;
    Integer Hatch = 0;
    Integer SysColor = -1; // a system-colour brush follows the table
    bool DCBrush = false;  // the stock DC_BRUSH: colour from the DC
    // Pattern brushes: a copy of the bitmap's pixels.
    Integer PatternWidth = 0;
    Integer PatternHeight = 0;
    bool PatternMono = false;
    std::vector<std::uint32_t> Pattern;
    HBITMAP PatternSource = nullptr; // for GetObject only
};

class TFontFace;

class TFontObject : public TSelectable {
public:
    TFontObject() : TSelectable(gokFont) {}
    LOGFONT Log;
    // The face last looked up for this font, and at which scale.
    TFontFace* Face = nullptr;
    double FaceScale = 0;
};

// The memory and format of a DIB section (dib.cpp). The bytes are the
// truth; the bitmap's surface shows them, and both are compared with the
// shadows (what each held when they were last brought level) to see which
// side changed which pixel.
struct TDibData;
struct TDibDataDelete {
    void operator()(TDibData* data) const;
};

class TBitmapObject : public TSelectable {
public:
    TBitmapObject(Integer width, Integer height, Integer bitsPerPixel);
    std::unique_ptr<TSurface> Surface;
    Integer BitsPerPixel = 32; // 1 (monochrome) or 32
    TDC* SelectedInto = nullptr;
    std::unique_ptr<TDibData, TDibDataDelete> Dib; // DIB sections only
};

// Brings a DIB section's bytes and surface level (nothing for other
// bitmaps); see dib.h for when it runs.
void SyncDib(TBitmapObject* bitmap);
// Brings every DIB section level (GdiFlush).
void SyncAllDibs();
// The bytes behind a section's GetObject: fills a BITMAP or DIBSECTION.
Integer GetDibObject(TBitmapObject* bitmap, Integer size, void* buffer);

class TPaletteObject : public TSelectable {
public:
    TPaletteObject() : TSelectable(gokPalette) {}
    std::vector<PALETTEENTRY> Entries;
};

TPaletteObject* FindPalette(HGDIOBJ h);
TPaletteObject* StockPalette(); // DEFAULT_PALETTE: the 20 static colours

// Colour tables as 0xRRGGBB values: the standard ones of 1, 4 and 8 bits
// (black and white; the 16 classic colours; the halftone palette), and the
// nearest entry of a table (smallest squared distance, lowest index first).
const std::vector<std::uint32_t>& StandardColorTable(Integer bits);
Integer NearestColorIndex(const std::uint32_t* colors, std::size_t count, std::uint32_t rgb);

TPenObject* FindPen(HGDIOBJ h);
TBrushObject* FindBrush(HGDIOBJ h);
TFontObject* FindFont(HGDIOBJ h);
TBitmapObject* FindBitmap(HGDIOBJ h);

TPenObject* StockPen(Integer index);
TBrushObject* StockBrush(Integer index);
TFontObject* StockFont(Integer index);
TBitmapObject* StockBitmap(); // the 1 x 1 monochrome bitmap of new memory DCs

// A brush argument as FillRect takes it: a handle, or a system colour + 1.
TBrushObject* ResolveBrushArg(HBRUSH brush);

// ---- device contexts

// dkDevice: a DC on a drawing device (device.h), which takes its drawing.
enum TDCKind { dkMemory, dkSurface, dkScreen, dkDevice };

struct TDCState {
    TPenObject* Pen = nullptr;
    TBrushObject* Brush = nullptr;
    TFontObject* Font = nullptr;
    TBitmapObject* Bitmap = nullptr; // memory DCs only
    TPaletteObject* Palette = nullptr;
    COLORREF TextColor = 0;
    COLORREF BkColor = 0xFFFFFF;
    Integer BkMode = OPAQUE;
    Integer Rop2 = R2_COPYPEN;
    Integer PolyFillMode = ALTERNATE;
    Integer StretchMode = BLACKONWHITE;
    Integer ArcDirection = AD_COUNTERCLOCKWISE;
    UINT TextAlign = 0;
    Integer MapMode = MM_TEXT;
    TPoint WindowOrg;
    TPoint ViewportOrg;
    TSize WindowExt{1, 1};
    TSize ViewportExt{1, 1};
    DWORD Layout = 0;
    TPoint Pos;      // current position, logical
    TPoint BrushOrg; // device
    COLORREF DCBrushColor = 0xFFFFFF;
    COLORREF DCPenColor = 0;
    Integer BreakExtra = 0;
    Integer BreakCount = 0;
    // Clipping set by the clip calls, in device coordinates; HasClip false
    // means none (only the system clip applies).
    bool HasClip = false;
    std::vector<TRect> Clip;
};

struct TDC {
    TDCKind Kind = dkMemory;
    TSurface* SurfaceRef = nullptr; // surface and screen DCs
    TPoint Origin;                  // surface pixel of device point (0, 0)
    TSize Size;                     // the device extent (right-to-left mirrors within it)
    TRect SystemClip;               // device coordinates
    TDCState St;
    std::vector<TDCState> Saved;
    TCanvasTrace* Trace = nullptr;
    HDC Handle = nullptr;
    // Where a styled (dashed) pen is in its pattern; lines drawn one after
    // the other continue it, MoveToEx starts it afresh.
    Integer LineStylePos = 0;
    std::unique_ptr<TSurface> OwnedSurface; // the screen DC's scratch surface
    TDrawingDevice* Device = nullptr;        // device DCs
    // The resolution a DC measures at: a device's, or one a memory DC
    // compatible with a device DC took from it; 0 is the screen's.
    Integer DpiX = 0;
    Integer DpiY = 0;

    // Effective clip (system clip, area, user clip), device coordinates.
    const std::vector<TRect>& ClipRects();
    void ClipChanged() { FClipValid = false; }
    TRect ClipBounds();

    TSurface* Surface() const;
    bool Mono() const { return Kind == dkMemory && St.Bitmap && St.Bitmap->BitsPerPixel == 1; }
    Integer Width() const { return Size.cx; }
    Integer Height() const { return Size.cy; }
    TPixelView View(); // the whole surface's pixels (flushed)
    void Changed();    // after writing through View

    // The leaf library's drawing context on the current surface (surface
    // coordinates: translate by Origin); null when there is no surface.
    TNativeContext* Cairo();
    void DropCairo();

    ~TDC();

private:
    std::vector<TRect> FClip;
    bool FClipValid = false;
    TNativeContext* FCairo = nullptr;
    TSurface* FCairoSurface = nullptr;
};

TDC* FindDC(HDC h);

// One setting of a DC's state, set and read through the handle. Set answers
// the value before, or Fail when the handle names no DC or Valid is false
// (the setting is then left as it was); Get answers Fail for no DC.
template <class T>
T SetDCSetting(HDC h, T TDCState::*Setting, std::type_identity_t<T> Value, bool Valid,
               std::type_identity_t<T> Fail) {
    TDC* dc = FindDC(h);
    if (!dc || !Valid) return Fail;
    T old = dc->St.*Setting;
    dc->St.*Setting = Value;
    return old;
}

template <class T> T GetDCSetting(HDC h, T TDCState::*Setting, std::type_identity_t<T> Fail) {
    TDC* dc = FindDC(h);
    return dc ? dc->St.*Setting : Fail;
}
// The surface of a bitmap selected into the DC changed under it.
void BitmapSurfaceReplaced(TBitmapObject* bitmap);

// ---- coordinates

// Logical point to device point (layout applied).
TPoint ToDevice(const TDC& dc, TPoint p);
TPoint ToDeviceNoLayout(const TDC& dc, TPoint p);
// Logical rectangle to the normalised device rectangle it covers.
TRect ToDeviceRect(const TDC& dc, const TRect& r);
TRect ToLogicalRect(const TDC& dc, const TRect& deviceRect);
TPoint ToLogical(const TDC& dc, TPoint devicePoint);
// Device units per logical unit along each axis (sign: mirroring).
double ScaleX(const TDC& dc);
double ScaleY(const TDC& dc);
// True when the mapping turns the picture over (one axis mirrored).
bool Mirrored(const TDC& dc);
Integer LogicalToDeviceWidth(const TDC& dc, Integer w);

// ---- pixels

// A colour as a pixel of the DC's surface (monochrome DCs: black or white).
std::uint32_t ColorToPixelFor(const TDC& dc, COLORREF color);
std::uint32_t ApplyRop2(Integer rop2, std::uint32_t pen, std::uint32_t dst);

// Where the colour of each painted pixel comes from.
struct TPaintSource {
    bool Patterned = false;
    std::uint32_t Pixel = 0;
    // Patterns: pixels and, for hatches drawn transparently, which pixels
    // paint at all (1) and which leave the destination alone (0).
    const std::uint32_t* Pattern = nullptr;
    const Byte* PatternMask = nullptr;
    Integer PatternWidth = 0;
    Integer PatternHeight = 0;
    TPoint Origin;
    std::vector<std::uint32_t> Storage;
    std::vector<Byte> MaskStorage;
};

// The source for the DC's brush (or the given one); false for a null brush.
bool BrushSource(TDC& dc, TBrushObject* brush, TPaintSource& src);
void SolidSource(std::uint32_t pixel, TPaintSource& src);

// Paints with clipping. Spans are [x0, x1) on row y, device coordinates.
class TPainter {
public:
    explicit TPainter(TDC& dc);
    ~TPainter();
    TPainter(const TPainter&) = delete;
    TPainter& operator=(const TPainter&) = delete;

    void Span(Integer y, Integer x0, Integer x1, const TPaintSource& src, Integer rop2);
    void Rect(const TRect& r, const TPaintSource& src, Integer rop2);
    void Pixel(Integer x, Integer y, std::uint32_t pixel, Integer rop2);
    bool Visible(Integer x, Integer y) const;
    // Pixel access without clipping (callers check Visible).
    std::uint32_t& At(Integer x, Integer y) { return FView.Row(y + FOrigin.Y)[x + FOrigin.X]; }
    const std::vector<TRect>& Clip() const { return FClip; }
    TRect ClipBounds() const { return FBounds; }

private:
    // Paints pixels [a, b) of row y, already inside the clip.
    void Run(Integer y, Integer a, Integer b, const TPaintSource& src, Integer rop2);

    TDC& FDC;
    TPixelView FView;
    TPoint FOrigin;
    const std::vector<TRect>& FClip;
    TRect FBounds;
};

// ---- shapes drawn through masks

// A coverage mask over a device rectangle: one byte per pixel, non-zero =
// covered.
struct TMask {
    TRect Bounds;
    std::vector<Byte> Bits;
    Integer Stride() const { return Bounds.Width(); }
    Byte* Row(Integer y) { return Bits.data() + std::ptrdiff_t(y - Bounds.Top) * Stride(); }
    bool Get(Integer x, Integer y) const {
        return Bounds.Contains({x, y}) && Bits[std::size_t(y - Bounds.Top) * Bounds.Width() + (x - Bounds.Left)];
    }
};

void PaintMask(TPainter& p, TMask& m, const TPaintSource& src, Integer rop2);

// Where the DC's drawing is recorded: its own trace, else the global one;
// null when neither is set.
TCanvasTrace* ActiveTrace(TDC& dc);

} // namespace velmora::gdi
