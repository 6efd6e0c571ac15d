/*
 * Implements the shared behaviour of graphics and a bitmap whose picture lives in a GDI handle.
 * The handle, pixel format, handle type and colour table describe one picture together: a format
 * change sets the fields first, then NewImage builds a handle from them and carries the old pixels
 * over. Pixels are reached through the canvas's memory DC, the surface's 32-bit view or raw scan
 * lines, and ApplyScanLines must run before other access so that pending scan line writes are
 * seen. Loading and saving go through TRasterImage and the BMP codec.
 */
#include "platform/graphics/bitmap.h"

#include "platform/classes/filer.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/palette.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velmora {

// ---- TGraphic

void TGraphic::SetSize(Integer AWidth, Integer AHeight) {
    SetWidth(AWidth);
    SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    Changed(this);
}

// Setting true acts as a change and fires OnChange; setting false only clears the flag.
void TGraphic::SetModified(bool Value) {
    if (Value) Changed(this);
    else FModified = false;
}

void TGraphic::Changed(TObject*) {
    FModified = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName) {
    TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&f);
}

void TGraphic::SaveToFile(const String& FileName) {
    TFileStream f(FileName, fmCreate);
    SaveToStream(&f);
}

// The picture is streamed as a binary property named Data, which an empty graphic leaves out.
void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !GetEmpty());
}

// A position past the end makes the difference negative; it is raised to 0 and the result is
// empty.
TBytes ReadRestOfStream(TStream* Stream) {
    Int64 n = Stream->GetSize() - Stream->GetPosition();
    TBytes data(std::size_t(std::max<Int64>(n, 0)));
    if (!data.empty()) Stream->ReadBuffer(data.data(), Int64(data.size()));
    return data;
}

// ---- the bitmap's canvas: a memory DC holding the bitmap

class TBitmapCanvas : public TCanvas {
    VELMORA_CLASS(TBitmapCanvas, TCanvas)
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // The bitmap's handle changed: the DC holds the new one.
    void Reselect() {
        // Without a DC there is nothing to update; CreateHandle selects the current bitmap when a
        // DC is first needed.
        if (!FDC) return;
        // When the bitmap has no handle the stock bitmap takes its place, so the old handle is no
        // longer selected and its owner can delete it.
        HBITMAP h = FBitmap->FHandle ? FBitmap->FHandle : gdi::StockBitmap()->HandleAs<HBITMAP>();
        SelectObject(FDC, h);
    }

    void FreeContext() {
        if (!FDC) return;
        HDC dc = FDC;
        // The canvas lets go of the DC before it is deleted, so it is not left holding a dead
        // handle.
        SetHandle(nullptr);
        FDC = nullptr;
        DeleteDC(dc);
    }

protected:
    void CreateHandle() override {
        FBitmap->ApplyScanLines();
        FDC = CreateCompatibleDC(nullptr);
        if (FBitmap->FHandle) SelectObject(FDC, FBitmap->FHandle);
        SetHandle(FDC);
    }

    // Runs before the canvas is used for drawing, so bytes written through scan lines reach the
    // surface first.
    void RequiredState(TCanvasState req) override {
        FBitmap->ApplyScanLines();
        TCanvas::RequiredState(req);
    }

    // Drawing on the canvas counts as a change of the bitmap, so it sets the modified flag and
    // fires OnChange.
    void Changed() override {
        TCanvas::Changed();
        FBitmap->Changed(this);
    }

private:
    TBitmap* FBitmap;
    HDC FDC = nullptr;
};

// ---- pixel formats

namespace {

// Bits a pixel takes in storage, so pf15bit counts as 16. The default covers pf32bit, pfDevice and
// pfCustom.
Integer BitsOf(TPixelFormat f) {
    switch (f) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit:
    case pf16bit: return 16;
    case pf24bit: return 24;
    default: return 32;
    }
}

bool Indexed(TPixelFormat f) { return f == pf1bit || f == pf4bit || f == pf8bit; }

// Either order of the two colours counts. A 1-bit picture in other colours is not treated as
// monochrome.
bool BlackAndWhite(const std::vector<std::uint32_t>& table) {
    return table.size() == 2 && ((table[0] == 0 && table[1] == 0xFFFFFF) || (table[0] == 0xFFFFFF && table[1] == 0));
}

// The pixel format of a DIB section's layout.
TPixelFormat FormatOf(const DIBSECTION& ds) {
    switch (ds.dsBm.bmBitsPixel) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16:
        // A 16-bit section without masks is 5-5-5 by definition. With masks, green tells the two
        // apart: 0x03E0 is five bits wide, 0x07E0 six.
        if (ds.dsBmih.biCompression == BI_RGB || ds.dsBitfields[1] == 0x03E0) return pf15bit;
        return ds.dsBitfields[0] == 0xF800 && ds.dsBitfields[1] == 0x07E0 && ds.dsBitfields[2] == 0x001F ? pf16bit
                                                                                                        : pfCustom;
    case 24: return pf24bit;
    default:
        if (ds.dsBmih.biCompression == BI_RGB ||
            (ds.dsBitfields[0] == 0xFF0000 && ds.dsBitfields[1] == 0xFF00 && ds.dsBitfields[2] == 0xFF))
            return pf32bit;
        return pfCustom;
    }
}

// The colour table of a section (as many entries as it was made with):
// GetDIBits fills the header with the section's own format, then, asked
// again in that format, the table.
std::vector<std::uint32_t> ColorTableOf(HBITMAP section, const DIBSECTION& ds) {
    std::vector<std::uint32_t> table;
    // Sections above 8 bits have no colour table, so the result is empty.
    if (ds.dsBm.bmBitsPixel > 8) return table;
    std::vector<Byte> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    bmi->bmiHeader = BITMAPINFOHEADER{};
    HDC dc = CreateCompatibleDC(nullptr);
    if (GetDIBits(dc, section, 0, 0, nullptr, bmi, DIB_RGB_COLORS) &&
        GetDIBits(dc, section, 0, 0, nullptr, bmi, DIB_RGB_COLORS)) {
        // A biClrUsed of 0 means the full table: 16 entries at 4 bits, 256 at 8.
        std::size_t used = ds.dsBmih.biClrUsed ? ds.dsBmih.biClrUsed : std::size_t(1) << ds.dsBm.bmBitsPixel;
        const Byte* q = info.data() + sizeof(BITMAPINFOHEADER);
        // Entries are stored blue, green, red. The bytes 10 20 30 (hex) become 0x302010, the
        // 0xRRGGBB form used for FPalette.
        for (std::size_t i = 0; i < used && i < 256; ++i, q += 4)
            table.push_back(std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0]);
    }
    DeleteDC(dc);
    return table;
}

// Two DIB sections whose bytes mean the same pixels.
bool SameSectionLayout(HBITMAP a, HBITMAP b) {
    // Also rejects a null handle, which NewImage passes when there is no old picture.
    if (!IsDIBSection(a) || !IsDIBSection(b)) return false;
    DIBSECTION x, y;
    GetObject(ToGdiObj(a), sizeof(x), &x);
    GetObject(ToGdiObj(b), sizeof(y), &y);
    return x.dsBm.bmWidth == y.dsBm.bmWidth && x.dsBm.bmHeight == y.dsBm.bmHeight &&
           x.dsBm.bmBitsPixel == y.dsBm.bmBitsPixel && x.dsBmih.biCompression == y.dsBmih.biCompression &&
           std::equal(std::begin(x.dsBitfields), std::end(x.dsBitfields), std::begin(y.dsBitfields)) &&
           (x.dsBmih.biHeight < 0) == (y.dsBmih.biHeight < 0);
}

// The largest width or height that SetSize and SetImage accept.
constexpr Integer MaxBitmapSide = 32767;

} // namespace

// ---- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
    // The canvas goes first: its DC has the bitmap selected, and GDI does not delete a selected
    // bitmap.
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
    DropPalette();
}

const std::vector<std::uint32_t>& TBitmap::ColorTable() const {
    // The bitmap's own palette counts only when it fits the format. A 256-entry palette on a
    // pf4bit bitmap is passed over for the standard 4-bit table.
    if (!FPalette.empty() && FPalette.size() <= (std::size_t(1) << BitsOf(FPixelFormat))) return FPalette;
    return gdi::StandardColorTable(BitsOf(FPixelFormat));
}

void TBitmap::DropPalette() {
    if (FPaletteHandle) DeleteObject(FPaletteHandle);
    FPaletteHandle = nullptr;
}

// GetScanLine sets the flag when it hands out a pointer into a device bitmap's surface, since
// later writes through it go unnoticed. Here the surface is told once and the flag cleared; a
// caller that writes more must ask for the row again.
void TBitmap::ApplyScanLines() {
    if (!FScanDirty) return;
    FScanDirty = false;
    if (TSurface* s = GetBitmapSurface(FHandle)) s->Changed();
}

void* TBitmap::GetScanLine(Integer Row) {
    if (Row < 0 || Row >= FHeight || FWidth == 0) throw EInvalidGraphicOperation(SScanLine);
    if (FPixelFormat == pfDevice) {
        TSurface* s = GetBitmapSurface(FHandle);
        FScanDirty = true; // the surface is told of the writes before its next use
        return s->PixelView().Row(Row);
    }
    // Scan lines are a section's bytes; a monochrome device bitmap becomes one.
    if (!IsDIBSection(FHandle)) SetHandleType(bmDIB);
    GetBitmapSurface(FHandle); // drawing so far lands in the bytes
    DIBSECTION ds;
    GetObject(ToGdiObj(FHandle), sizeof(ds), &ds);
    // A negative height means rows are stored top-down. In a bottom-up section of height 10, row 0
    // is stored row 9.
    Integer stored = ds.dsBmih.biHeight < 0 ? Row : FHeight - 1 - Row;
    return static_cast<Byte*>(ds.dsBm.bmBits) + std::ptrdiff_t(stored) * ds.dsBm.bmWidthBytes;
}

TSurface* TBitmap::GetSurface() {
    ApplyScanLines();
    return GetBitmapSurface(FHandle);
}

HBITMAP TBitmap::GetHandle() {
    ApplyScanLines();
    return FHandle;
}

// Made on first request and kept for the bitmap's life; its DC is made only when drawing needs
// one.
TCanvas* TBitmap::GetCanvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

// Keeps the DC and moves it to the current FHandle, so callers set FHandle first and delete the
// old bitmap afterwards.
void TBitmap::FreeContext() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Reselect();
}

// A handle of w x h for the format: a 32-bit device bitmap for pfDevice, a
// monochrome one for pf1bit held as a device bitmap, a top-down DIB section
// with the colour table otherwise.
HBITMAP TBitmap::MakeHandle(Integer w, Integer h) {
    if (FPixelFormat == pfDevice) return CreateBitmap(w, h, 1, 32, nullptr);
    if (FPixelFormat == pf1bit && FHandleType == bmDDB) return CreateBitmap(w, h, 1, 1, nullptr);
    std::vector<Byte> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
    BITMAPINFOHEADER& hdr = bmi->bmiHeader;
    hdr = BITMAPINFOHEADER{};
    hdr.biWidth = w;
    // A negative height asks for a top-down section, so row 0 comes first in memory.
    hdr.biHeight = -h;
    hdr.biBitCount = Word(BitsOf(FPixelFormat));
    Byte* table = info.data() + sizeof(BITMAPINFOHEADER);
    if (FPixelFormat == pf16bit) {
        hdr.biCompression = BI_BITFIELDS;
        // With BI_BITFIELDS the red, green and blue masks stand right after the header, where a
        // colour table would otherwise be.
        const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
        std::memcpy(table, masks, sizeof(masks));
    } else if (Indexed(FPixelFormat)) {
        const auto& colors = ColorTable();
        hdr.biClrUsed = DWORD(colors.size());
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // RGBQUAD starts with blue, the low byte of a 0xRRGGBB colour.
            RGBQUAD q{Byte(colors[i]), Byte(colors[i] >> 8), Byte(colors[i] >> 16), 0};
            std::memcpy(table + 4 * i, &q, 4);
        }
    }
    return CreateDIBSection(nullptr, bmi, DIB_RGB_COLORS, nullptr, nullptr, 0);
}

// Replaces the handle by a new one of w x h in the current format, with the
// old picture (from keep) at the top-left corner and new parts white. A
// section of the same layout and size keeps its bytes (palette indexes
// included); otherwise the colours go over as the new format holds them.
void TBitmap::NewImage(Integer w, Integer h, HBITMAP keep) {
    HBITMAP next = nullptr;
    // A size with a zero side gets no handle, and both FWidth and FHeight then become 0.
    if (w > 0 && h > 0) {
        next = MakeHandle(w, h);
        if (!next) throw EOutOfResources(SOutOfResources);
        // Raw bytes can be copied only between equal layouts. A bottom-up section taken over by
        // SetHandle differs from the top-down one made here, so it goes through the 32-bit pixels
        // instead.
        if (SameSectionLayout(keep, next)) {
            // Called for its effect: drawing still held in the surface reaches the section's bytes
            // before they are copied.
            GetBitmapSurface(keep);
            DIBSECTION from, to;
            GetObject(ToGdiObj(keep), sizeof(from), &from);
            GetObject(ToGdiObj(next), sizeof(to), &to);
            std::memcpy(to.dsBm.bmBits, from.dsBm.bmBits, std::size_t(to.dsBmih.biSizeImage));
        } else {
            TPixelView to = GetBitmapSurface(next)->PixelView();
            for (Integer y = 0; y < h; ++y) std::fill_n(to.Row(y), w, 0xFFFFFFFFu);
            if (TSurface* old = GetBitmapSurface(keep)) {
                TPixelView from = old->PixelView();
                // Only the overlap is copied. Growing from 10 x 10 to 20 x 5 copies 10 x 5 pixels
                // and leaves the right half white.
                Integer cw = std::min(w, from.Width), ch = std::min(h, from.Height);
                for (Integer y = 0; y < ch; ++y) std::memcpy(to.Row(y), from.Row(y), std::size_t(cw) * 4);
            }
            GetBitmapSurface(next)->Changed();
        }
        GetBitmapSurface(next); // the section and its surface level
    }
    // The old handle is deleted last, since keep is often the same handle and the canvas's DC may
    // still have it selected until FreeContext.
    HBITMAP old = FHandle;
    FHandle = next;
    FWidth = next ? w : 0;
    FHeight = next ? h : 0;
    FScanDirty = false;
    FreeContext();
    if (old) DeleteObject(old);
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    // The range is checked before anything changes, so a refused size leaves the picture as it
    // was.
    if (AWidth < 0 || AHeight < 0 || AWidth > MaxBitmapSide || AHeight > MaxBitmapSide)
        throw EInvalidGraphic(SInvalidImageSize);
    if (AWidth == FWidth && AHeight == FHeight) return;
    ApplyScanLines();
    NewImage(AWidth, AHeight, FHandle);
    Changed(this);
}

// Takes ownership of Value and deletes the previous handle. Format, handle type and colour table
// are read from the new bitmap; with a null Value the format and handle type stay as they were.
void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    // A handle without a surface is refused before the current picture is touched.
    if (Value && !GetBitmapSurface(Value)) throw EInvalidGraphic(SInvalidImageSize);
    HBITMAP old = FHandle;
    FHandle = Value;
    TSize size = GetBitmapSize(Value);
    FWidth = Value ? size.cx : 0;
    FHeight = Value ? size.cy : 0;
    FPalette.clear();
    if (IsDIBSection(Value)) {
        DIBSECTION ds;
        GetObject(ToGdiObj(Value), sizeof(ds), &ds);
        FPixelFormat = FormatOf(ds);
        FHandleType = bmDIB;
        FPalette = ColorTableOf(Value, ds);
    } else if (Value) {
        FPixelFormat = GetBitmapBitsPerPixel(Value) == 1 ? pf1bit : pfDevice;
        FHandleType = bmDDB;
    }
    DropPalette();
    FScanDirty = false;
    FreeContext();
    if (old) DeleteObject(old);
    Changed(this);
}

// The caller becomes the owner of the handle. The bitmap is left empty but keeps its format and
// palette, and the DC no longer has the handle selected.
HBITMAP TBitmap::ReleaseHandle() {
    ApplyScanLines();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    FreeContext();
    return h;
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == FHandleType) return;
    // A device-dependent bitmap has the device's format (monochrome stays
    // so); the device's format as a section is 32 bits.
    if (FPixelFormat == pf1bit) {
        ApplyScanLines();
        FHandleType = Value;
        // MakeHandle reads FHandleType, so it had to be set before this call. The colour table is
        // kept, unlike in SetPixelFormat.
        if (FHandle) NewImage(FWidth, FHeight, FHandle);
        Changed(this);
        return;
    }
    SetPixelFormat(Value == bmDDB ? pfDevice : pf32bit);
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    ApplyScanLines();
    // The fields change before NewImage because MakeHandle builds from them; the old pixels are
    // still read from FHandle in its own format. Clearing the palette gives an indexed format the
    // standard colour table.
    FPixelFormat = Value;
    FHandleType = Value == pfDevice ? bmDDB : bmDIB;
    FPalette.clear();
    DropPalette();
    if (FHandle) NewImage(FWidth, FHeight, FHandle);
    Changed(this);
}

bool TBitmap::GetMonochrome() const { return FPixelFormat == pf1bit && BlackAndWhite(ColorTable()); }

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    ApplyScanLines();
    // As copies between colour and monochrome go through the canvas: going
    // monochrome, pixels of the brush colour turn white and all others
    // black; going back, black takes the font colour and white the brush's.
    COLORREF brush = ColorToRGB(FCanvas ? FCanvas->GetBrush()->GetColor() : clWhite);
    // Without a canvas the defaults of a new one are assumed, white and black, and none is created
    // just to ask.
    COLORREF font = ColorToRGB(FCanvas ? FCanvas->GetFont()->GetColor() : clBlack);
    if (TSurface* s = GetBitmapSurface(FHandle)) {
        TPixelView v = s->PixelView();
        std::uint32_t white = ColorRefToPixel(brush), black = ColorRefToPixel(font);
        for (Integer y = 0; y < FHeight; ++y)
            for (Integer x = 0; x < FWidth; ++x) {
                std::uint32_t& px = v.Row(y)[x];
                // With a white brush, grey 0x808080 differs from the brush and turns black. Going
                // back, any non-black pixel counts as white.
                if (Value) px = PixelToColorRef(px) == brush ? 0xFFFFFFFFu : 0xFF000000u;
                else px = (px & 0xFFFFFF) ? white : black;
            }
        s->Changed();
    }
    // The pixels were rewritten in the old handle above; the format changes only now, and NewImage
    // then carries them into the new one.
    FPixelFormat = Value ? pf1bit : pfDevice;
    if (!Value) FHandleType = bmDDB;
    FPalette.clear();
    DropPalette();
    if (FHandle) NewImage(FWidth, FHeight, FHandle);
    Changed(this);
}

// The handle is made on first request, cached and owned by the bitmap until DropPalette or
// ReleasePalette. Formats without a colour table give null unless SetPalette stored one.
HPALETTE TBitmap::GetPalette() {
    if (!FPaletteHandle && Indexed(FPixelFormat)) {
        const auto& colors = ColorTable();
        std::vector<Byte> buffer(sizeof(LOGPALETTE) + colors.size() * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = Word(colors.size());
        Byte* entries = buffer.data() + offsetof(LOGPALETTE, palPalEntry);
        for (std::size_t i = 0; i < colors.size(); ++i) {
            // PALETTEENTRY starts with red, the opposite order to RGBQUAD, hence the reversed
            // shifts.
            PALETTEENTRY e{Byte(colors[i] >> 16), Byte(colors[i] >> 8), Byte(colors[i]), 0};
            std::memcpy(entries + i * sizeof(e), &e, sizeof(e));
        }
        FPaletteHandle = CreatePalette(lp);
    }
    return FPaletteHandle;
}

// The bitmap takes ownership of Value. Only indexed formats read its colours; others just hold the
// handle.
void TBitmap::SetPalette(HPALETTE Value) {
    if (Value == FPaletteHandle) return;
    DropPalette();
    FPaletteHandle = Value;
    if (Value && Indexed(FPixelFormat)) {
        std::size_t most = std::size_t(1) << BitsOf(FPixelFormat);
        // Asking for 0 entries returns the palette's size. It is cut to what the format can index,
        // so a 256-colour palette gives a pf4bit bitmap its first 16 colours.
        std::vector<PALETTEENTRY> entries(std::min<std::size_t>(GetPaletteEntries(Value, 0, 0, nullptr), most));
        GetPaletteEntries(Value, 0, UINT(entries.size()), entries.data());
        FPalette.clear();
        for (const PALETTEENTRY& e : entries)
            FPalette.push_back(std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue);
        if (FHandle) {
            // The pixels keep their indexes and show the new colours.
            ApplyScanLines();
            NewImage(FWidth, FHeight, FHandle);
        }
    }
    Changed(this);
}

// Hands the palette to the caller, who must delete it. The colour table stays, so a later
// GetPalette makes a new handle from it.
HPALETTE TBitmap::ReleasePalette() {
    HPALETTE h = GetPalette();
    FPaletteHandle = nullptr;
    return h;
}

void TBitmap::SetTransparent(bool Value) { TGraphic::SetTransparent(Value); }

TColor TBitmap::GetTransparentColor() {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (GetEmpty()) return clDefault;
    TSurface* s = GetSurface();
    // With no fixed colour, the pixel in the bottom-left corner decides.
    return TColor(PixelToColorRef(s->PixelView().Row(FHeight - 1)[0]));
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
    // Setting a colour also sets the mode: clDefault returns to automatic, any other colour fixes
    // it.
    FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
    Changed(this);
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
    if (Value == FTransparentMode) return;
    if (Value == tmAuto) FTransparentColor = clDefault;
    else FTransparentColor = GetTransparentColor();
    FTransparentMode = Value;
    Changed(this);
}

// Another bitmap is copied into a handle of this one's own, so the two stay independent. A null
// source empties the picture but keeps the format; other sources go to the base class.
void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage(0, 0, nullptr);
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        // Writes pending in the source have to reach its surface before the pixels are copied.
        b->ApplyScanLines();
        DropPalette();
        FPixelFormat = b->FPixelFormat;
        FHandleType = b->FHandleType;
        FTransparent = b->FTransparent;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FPalette = b->FPalette;
        // The format fields were copied first so that the new handle matches the source's, which
        // lets NewImage copy section bytes unchanged where the layouts agree.
        NewImage(b->FWidth, b->FHeight, b->FHandle);
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    ApplyScanLines();
    HDC dest = ACanvas->GetHandle();
    HDC src = GetCanvas()->GetHandle();
    // Pixels of the transparent colour are skipped. This path does not use the canvas's copy mode.
    if (FTransparent) {
        TransparentBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
                       ColorToRGB(GetTransparentColor()) & 0xFFFFFF);
        return;
    }
    if (GetMonochrome()) {
        // A monochrome picture keeps its black and white.
        COLORREF text = SetTextColor(dest, 0), back = SetBkColor(dest, 0xFFFFFF);
        StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
                   DWORD(ACanvas->GetCopyMode()));
        SetTextColor(dest, text);
        SetBkColor(dest, back);
        return;
    }
    StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), src, 0, 0, FWidth, FHeight,
               DWORD(ACanvas->GetCopyMode()));
}

void TBitmap::Changed(TObject* Sender) { TGraphic::Changed(Sender); }

// ---- files

TRasterImage TBitmap::ToImage() {
    TRasterImage img;
    TSurface* s = GetSurface();
    if (!s) return img;
    img = CopyToRasterImage(s->PixelView());
    bool alpha = FPixelFormat == pf32bit;
    if (!alpha)
        for (auto& px : img.Pixels) px |= 0xFF000000u;
    // Only pf32bit keeps its alpha, and it is reported only when some pixel is not fully opaque.
    img.HasAlpha = alpha && std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; });
    Integer bits = BitsOf(FPixelFormat);
    // 15-bit, 16-bit and device bitmaps are labelled 24 bits, while the other formats keep their
    // own depth.
    img.BitDepth = bits == 16 || FPixelFormat == pfDevice ? 24 : bits;
    if (bits <= 8) {
        for (std::uint32_t c : ColorTable()) img.Palette.push_back(0xFF000000u | c);
    }
    return img;
}

void TBitmap::SetImage(const TRasterImage& Image) {
    // The pixel count must match the size exactly, since the rows are copied below without further
    // checks.
    if (Image.Width < 0 || Image.Height < 0 || Image.Width > MaxBitmapSide || Image.Height > MaxBitmapSide ||
        Image.Pixels.size() != std::size_t(Image.Width) * std::size_t(Image.Height))
        throw EInvalidGraphic(SInvalidImageSize);
    TPixelFormat format;
    switch (Image.BitDepth) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 15: format = pf15bit; break;
    case 16: format = pf15bit; break;
    case 24: format = pf24bit; break;
    default: format = pf32bit; break;
    }
    // Palette formats keep the image's colour table (a 1-bit one of other
    // colours than black and white draws in those colours).
    std::vector<std::uint32_t> palette;
    for (std::uint32_t c : Image.Palette) palette.push_back(c & 0xFFFFFF);
    ApplyScanLines();
    DropPalette();
    FPixelFormat = format;
    FHandleType = bmDIB;
    FPalette = Indexed(format) ? palette : std::vector<std::uint32_t>{};
    // The old picture is dropped first, so the second call starts from a blank white one in the
    // new format, with nothing carried over.
    NewImage(0, 0, nullptr);
    NewImage(Image.Width, Image.Height, nullptr);
    if (TSurface* s = GetBitmapSurface(FHandle)) {
        TPixelView v = s->PixelView();
        for (Integer y = 0; y < Image.Height; ++y)
            std::memcpy(v.Row(y), Image.Pixels.data() + std::size_t(y) * Image.Width, std::size_t(Image.Width) * 4);
        // The surface must hear of the copied pixels before the next call can turn them into the
        // section's format.
        s->Changed();
        GetBitmapSurface(FHandle); // into the section's format
    }
    Changed(this);
}

// Reads to the end of the stream, so nothing that follows the bitmap is left for the caller.
// ReadData uses a length prefix instead.
void TBitmap::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    SetImage(ReadBmp(data.data(), data.size()));
}

// An empty bitmap writes nothing at all, whereas WriteData still writes a length of 0.
void TBitmap::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    TBytes bytes = WriteBmp(ToImage());
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TBitmap::ReadData(TStream* Stream) {
    std::int32_t size = 0;
    Stream->ReadBufferData(size);
    // The length is checked against what is left in the stream before memory is allocated, so a
    // damaged length cannot ask for a huge buffer.
    if (size < 0 || size > Stream->GetSize() - Stream->GetPosition()) throw EInvalidGraphic(SInvalidBitmap);
    TBytes data(static_cast<std::size_t>(size));
    if (size > 0) Stream->ReadBuffer(data.data(), size);
    SetImage(ReadBmp(data.data(), data.size()));
}

// Writes a 32-bit byte count followed by the BMP bytes, the layout ReadData expects.
void TBitmap::WriteData(TStream* Stream) {
    TBytes bytes = GetEmpty() ? TBytes{} : WriteBmp(ToImage());
    std::int32_t size = std::int32_t(bytes.size());
    Stream->WriteBufferData(size);
    if (size > 0) Stream->WriteBuffer(bytes.data(), size);
}

} // namespace velmora
