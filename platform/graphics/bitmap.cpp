#include "platform/graphics/bitmap.h"

#include "platform/classes/filer.h"
#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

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

void TGraphic::DefineProperties(TFiler* Filer) {
    Filer->DefineBinaryProperty(
        u"Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, !GetEmpty());
}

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
        if (!FDC) return;
        HBITMAP h = FBitmap->FHandle ? FBitmap->FHandle : gdi::StockBitmap()->HandleAs<HBITMAP>();
        SelectObject(FDC, h);
    }

    void FreeContext() {
        if (!FDC) return;
        HDC dc = FDC;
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

    void RequiredState(TCanvasState req) override {
        FBitmap->ApplyScanLines();
        FBitmap->FScanValid = false;
        TCanvas::RequiredState(req);
    }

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

bool Is32(TPixelFormat f) { return BitsOf(f) == 32; }

// The fixed palettes of the indexed formats: the 16 classic colours, and for
// 8 bits those, a 6 x 6 x 6 cube and 24 grays.
const std::vector<std::uint32_t>& Palette(TPixelFormat f) {
    static const std::vector<std::uint32_t> mono{0x000000, 0xFFFFFF};
    static const std::vector<std::uint32_t> vga{0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    static const std::vector<std::uint32_t> full = [] {
        std::vector<std::uint32_t> p = vga;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b) p.push_back(std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 | std::uint32_t(b * 51));
        for (int i = 0; i < 24; ++i) {
            std::uint32_t v = std::uint32_t(8 + i * 10);
            p.push_back(v << 16 | v << 8 | v);
        }
        return p;
    }();
    return f == pf1bit ? mono : f == pf4bit ? vga : full;
}

// Palette entries are 0xRRGGBB as pixels are.
Byte NearestIndex(const std::vector<std::uint32_t>& pal, std::uint32_t px,
                  std::unordered_map<std::uint32_t, Byte>& cache) {
    px &= 0xFFFFFF;
    auto it = cache.find(px);
    if (it != cache.end()) return it->second;
    Integer r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
    Integer best = 0, bestD = 1 << 30;
    for (std::size_t i = 0; i < pal.size(); ++i) {
        Integer dr = r - Integer((pal[i] >> 16) & 0xFF), dg = g - Integer((pal[i] >> 8) & 0xFF),
                db = b - Integer(pal[i] & 0xFF);
        Integer d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = Integer(i);
        }
    }
    cache.emplace(px, Byte(best));
    return Byte(best);
}

std::uint32_t Expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
std::uint32_t Expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }

std::uint32_t To555(std::uint32_t px) {
    return ((px >> 19) & 0x1F) << 10 | ((px >> 11) & 0x1F) << 5 | ((px >> 3) & 0x1F);
}
std::uint32_t From555(std::uint32_t v) {
    return 0xFF000000u | Expand5((v >> 10) & 0x1F) << 16 | Expand5((v >> 5) & 0x1F) << 8 | Expand5(v & 0x1F);
}
std::uint32_t To565(std::uint32_t px) {
    return ((px >> 19) & 0x1F) << 11 | ((px >> 10) & 0x3F) << 5 | ((px >> 3) & 0x1F);
}
std::uint32_t From565(std::uint32_t v) {
    return 0xFF000000u | Expand5((v >> 11) & 0x1F) << 16 | Expand6((v >> 5) & 0x3F) << 8 | Expand5(v & 0x1F);
}

// Packs a row of pixels into the format's layout, and back.
void PackRow(TPixelFormat f, const std::vector<std::uint32_t>& pal, const std::uint32_t* px, Integer w, Byte* out,
             std::unordered_map<std::uint32_t, Byte>& cache) {
    switch (f) {
    case pf1bit:
        for (Integer x = 0; x < w; ++x)
            if (NearestIndex(pal, px[x], cache)) out[x >> 3] |= Byte(0x80 >> (x & 7));
            else out[x >> 3] &= Byte(~(0x80 >> (x & 7)));
        break;
    case pf4bit:
        for (Integer x = 0; x < w; ++x) {
            Byte i = NearestIndex(pal, px[x], cache);
            out[x >> 1] = (x & 1) ? Byte((out[x >> 1] & 0xF0) | i) : Byte((out[x >> 1] & 0x0F) | (i << 4));
        }
        break;
    case pf8bit:
        for (Integer x = 0; x < w; ++x) out[x] = NearestIndex(pal, px[x], cache);
        break;
    case pf15bit:
    case pf16bit:
        for (Integer x = 0; x < w; ++x) {
            std::uint32_t v = f == pf15bit ? To555(px[x]) : To565(px[x]);
            out[2 * x] = Byte(v & 0xFF);
            out[2 * x + 1] = Byte(v >> 8);
        }
        break;
    default: // pf24bit
        for (Integer x = 0; x < w; ++x) {
            out[3 * x] = Byte(px[x] & 0xFF);
            out[3 * x + 1] = Byte((px[x] >> 8) & 0xFF);
            out[3 * x + 2] = Byte((px[x] >> 16) & 0xFF);
        }
        break;
    }
}

void UnpackRow(TPixelFormat f, const std::vector<std::uint32_t>& pal, const Byte* in, Integer w, std::uint32_t* px) {
    // An index past a short colour table reads as its last entry.
    auto entry = [&](unsigned i) { return 0xFF000000u | pal[std::min<std::size_t>(i, pal.size() - 1)]; };
    switch (f) {
    case pf1bit:
        for (Integer x = 0; x < w; ++x) px[x] = entry((in[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case pf4bit:
        for (Integer x = 0; x < w; ++x) px[x] = entry((x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4));
        break;
    case pf8bit:
        for (Integer x = 0; x < w; ++x) px[x] = entry(in[x]);
        break;
    case pf15bit:
    case pf16bit:
        for (Integer x = 0; x < w; ++x) {
            std::uint32_t v = std::uint32_t(in[2 * x]) | (std::uint32_t(in[2 * x + 1]) << 8);
            px[x] = f == pf15bit ? From555(v) : From565(v);
        }
        break;
    default:
        for (Integer x = 0; x < w; ++x)
            px[x] = 0xFF000000u | std::uint32_t(in[3 * x + 2]) << 16 | std::uint32_t(in[3 * x + 1]) << 8 | in[3 * x];
        break;
    }
}

// A bitmap's own colour table when it has one that fits the format.
const std::vector<std::uint32_t>& PaletteFor(TPixelFormat f, const std::vector<std::uint32_t>& own) {
    if (!own.empty() && own.size() <= (std::size_t(1) << BitsOf(f))) return own;
    return Palette(f);
}

constexpr Integer MaxBitmapSide = 32767;

} // namespace

// ---- TBitmap

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
    FCanvas.reset();
    if (FHandle) DeleteObject(FHandle);
}

Integer TBitmap::RowBytes() const { return (FWidth * BitsOf(FPixelFormat) + 31) / 32 * 4; }

void TBitmap::ReadScanLines() {
    TSurface* s = GetBitmapSurface(FHandle);
    if (!s) return;
    Integer rb = RowBytes();
    FScan.assign(std::size_t(rb) * std::size_t(FHeight), 0);
    TPixelView v = s->PixelView();
    std::unordered_map<std::uint32_t, Byte> cache;
    const auto& pal = PaletteFor(FPixelFormat, FPalette);
    for (Integer y = 0; y < FHeight; ++y)
        PackRow(FPixelFormat, pal, v.Row(y), FWidth, FScan.data() + std::size_t(y) * rb, cache);
    FScanValid = true;
}

void TBitmap::ApplyScanLines() {
    if (!FScanDirty) return;
    FScanDirty = false;
    FScanValid = false;
    TSurface* s = GetBitmapSurface(FHandle);
    if (!s || Is32(FPixelFormat)) {
        if (s) s->Changed();
        return;
    }
    Integer rb = RowBytes();
    TPixelView v = s->PixelView();
    const auto& pal = PaletteFor(FPixelFormat, FPalette);
    for (Integer y = 0; y < FHeight; ++y) UnpackRow(FPixelFormat, pal, FScan.data() + std::size_t(y) * rb, FWidth, v.Row(y));
    s->Changed();
}

void* TBitmap::GetScanLine(Integer Row) {
    if (Row < 0 || Row >= FHeight || FWidth == 0) throw EInvalidGraphicOperation(SScanLine);
    if (Is32(FPixelFormat)) {
        TSurface* s = GetBitmapSurface(FHandle);
        FScanDirty = true; // the surface is told of the writes before its next use
        return s->PixelView().Row(Row);
    }
    if (!FScanValid) ReadScanLines();
    FScanDirty = true;
    return FScan.data() + std::size_t(Row) * std::size_t(RowBytes());
}

TSurface* TBitmap::GetSurface() {
    ApplyScanLines();
    FScanValid = false;
    return GetBitmapSurface(FHandle);
}

HBITMAP TBitmap::GetHandle() {
    ApplyScanLines();
    FScanValid = false;
    return FHandle;
}

TCanvas* TBitmap::GetCanvas() {
    if (!FCanvas) FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::FreeContext() {
    if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas.get())->Reselect();
}

// Replaces the handle by a new one of w x h in the current depth, with the
// old picture (from keep) at the top-left corner.
void TBitmap::NewImage(Integer w, Integer h, HBITMAP keep) {
    HBITMAP next = nullptr;
    if (w > 0 && h > 0) {
        next = CreateBitmap(w, h, 1, FPixelFormat == pf1bit ? 1 : 32, nullptr);
        if (!next) throw EOutOfResources(SOutOfResources);
        if (TSurface* old = GetBitmapSurface(keep)) {
            TPixelView from = old->PixelView(), to = GetBitmapSurface(next)->PixelView();
            Integer cw = std::min(w, from.Width), ch = std::min(h, from.Height);
            for (Integer y = 0; y < ch; ++y) std::memcpy(to.Row(y), from.Row(y), std::size_t(cw) * 4);
            GetBitmapSurface(next)->Changed();
        }
    }
    HBITMAP old = FHandle;
    FHandle = next;
    FWidth = next ? w : 0;
    FHeight = next ? h : 0;
    FScanValid = false;
    FScanDirty = false;
    FreeContext();
    if (old) DeleteObject(old);
}

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
    if (AWidth < 0 || AHeight < 0 || AWidth > MaxBitmapSide || AHeight > MaxBitmapSide)
        throw EInvalidGraphic(SInvalidImageSize);
    if (AWidth == FWidth && AHeight == FHeight) return;
    ApplyScanLines();
    NewImage(AWidth, AHeight, FHandle);
    Changed(this);
}

void TBitmap::SetHandle(HBITMAP Value) {
    if (Value == FHandle) return;
    if (Value && !GetBitmapSurface(Value)) throw EInvalidGraphic(SInvalidImageSize);
    HBITMAP old = FHandle;
    FHandle = Value;
    TSize size = GetBitmapSize(Value);
    FWidth = Value ? size.cx : 0;
    FHeight = Value ? size.cy : 0;
    if (GetBitmapBitsPerPixel(Value) == 1) FPixelFormat = pf1bit;
    else if (FPixelFormat == pf1bit) FPixelFormat = pfDevice;
    FScanValid = false;
    FScanDirty = false;
    FreeContext();
    if (old) DeleteObject(old);
    Changed(this);
}

HBITMAP TBitmap::ReleaseHandle() {
    ApplyScanLines();
    HBITMAP h = FHandle;
    FHandle = nullptr;
    FWidth = FHeight = 0;
    FScanValid = false;
    FreeContext();
    return h;
}

void TBitmap::SetHandleType(TBitmapHandleType Value) {
    if (Value == FHandleType) return;
    FHandleType = Value;
    // A device-dependent bitmap has the device's format (monochrome stays so).
    if (Value == bmDDB && FPixelFormat != pf1bit) SetPixelFormat(pfDevice);
}

void TBitmap::Quantize(TPixelFormat format) {
    TSurface* s = GetBitmapSurface(FHandle);
    if (!s || Is32(format) || format == pf24bit) return;
    TPixelView v = s->PixelView();
    std::vector<Byte> row(std::size_t((FWidth * BitsOf(format) + 31) / 32 * 4));
    std::unordered_map<std::uint32_t, Byte> cache;
    for (Integer y = 0; y < FHeight; ++y) {
        PackRow(format, Palette(format), v.Row(y), FWidth, row.data(), cache);
        UnpackRow(format, Palette(format), row.data(), FWidth, v.Row(y));
    }
    s->Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FPixelFormat) return;
    ApplyScanLines();
    bool depthChanges = (Value == pf1bit) != (FPixelFormat == pf1bit);
    FPalette.clear();
    Quantize(Value);
    FPixelFormat = Value;
    FScanValid = false;
    if (depthChanges && FHandle) NewImage(FWidth, FHeight, FHandle);
    Changed(this);
}

void TBitmap::SetMonochrome(bool Value) {
    if (Value == GetMonochrome()) return;
    ApplyScanLines();
    // As copies between colour and monochrome go through the canvas: going
    // monochrome, pixels of the brush colour turn white and all others
    // black; going back, black takes the font colour and white the brush's.
    COLORREF brush = ColorToRGB(FCanvas ? FCanvas->GetBrush()->GetColor() : clWhite);
    COLORREF font = ColorToRGB(FCanvas ? FCanvas->GetFont()->GetColor() : clBlack);
    if (TSurface* s = GetBitmapSurface(FHandle)) {
        TPixelView v = s->PixelView();
        std::uint32_t white = ColorRefToPixel(brush), black = ColorRefToPixel(font);
        for (Integer y = 0; y < FHeight; ++y)
            for (Integer x = 0; x < FWidth; ++x) {
                std::uint32_t& px = v.Row(y)[x];
                if (Value) px = PixelToColorRef(px) == brush ? 0xFFFFFFFFu : 0xFF000000u;
                else px = (px & 0xFFFFFF) ? white : black;
            }
        s->Changed();
    }
    FPixelFormat = Value ? pf1bit : pfDevice;
    FPalette.clear();
    FScanValid = false;
    if (FHandle) NewImage(FWidth, FHeight, FHandle);
    Changed(this);
}

void TBitmap::SetTransparent(bool Value) { TGraphic::SetTransparent(Value); }

TColor TBitmap::GetTransparentColor() {
    if (FTransparentMode == tmFixed && FTransparentColor != clDefault) return FTransparentColor;
    if (GetEmpty()) return clDefault;
    TSurface* s = GetSurface();
    return TColor(PixelToColorRef(s->PixelView().Row(FHeight - 1)[0]));
}

void TBitmap::SetTransparentColor(TColor Value) {
    if (Value == FTransparentColor) return;
    FTransparentColor = Value;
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

void TBitmap::Assign(TPersistent* Source) {
    if (!Source) {
        NewImage(0, 0, nullptr);
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        if (b == this) return;
        b->ApplyScanLines();
        FPixelFormat = b->FPixelFormat;
        FHandleType = b->FHandleType;
        FTransparent = b->FTransparent;
        FTransparentColor = b->FTransparentColor;
        FTransparentMode = b->FTransparentMode;
        FPalette = b->FPalette;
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
    img.HasAlpha = alpha && std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t p) { return (p >> 24) != 0xFF; });
    Integer bits = BitsOf(FPixelFormat);
    img.BitDepth = bits == 16 || FPixelFormat == pfDevice ? 24 : bits;
    if (bits <= 8) {
        for (std::uint32_t c : PaletteFor(FPixelFormat, FPalette)) img.Palette.push_back(0xFF000000u | c);
    }
    return img;
}

void TBitmap::SetImage(const TRasterImage& Image) {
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
    std::vector<std::uint32_t> palette;
    for (std::uint32_t c : Image.Palette) palette.push_back(c & 0xFFFFFF);
    // A monochrome bitmap holds black and white; two other colours keep
    // their colour in 32 bits.
    if (format == pf1bit) {
        bool blackWhite = palette.empty() || std::all_of(palette.begin(), palette.end(), [](std::uint32_t c) {
            return c == 0 || c == 0xFFFFFF;
        });
        if (!blackWhite) format = pfDevice;
    }
    ApplyScanLines();
    FPixelFormat = format;
    FPalette = format == pfDevice ? std::vector<std::uint32_t>{} : palette;
    NewImage(0, 0, nullptr);
    NewImage(Image.Width, Image.Height, nullptr);
    if (TSurface* s = GetBitmapSurface(FHandle)) {
        TPixelView v = s->PixelView();
        for (Integer y = 0; y < Image.Height; ++y)
            std::memcpy(v.Row(y), Image.Pixels.data() + std::size_t(y) * Image.Width, std::size_t(Image.Width) * 4);
        s->Changed();
    }
    Changed(this);
}

void TBitmap::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    SetImage(ReadBmp(data.data(), data.size()));
}

void TBitmap::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    TBytes bytes = WriteBmp(ToImage());
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TBitmap::ReadData(TStream* Stream) {
    std::int32_t size = 0;
    Stream->ReadBufferData(size);
    if (size < 0 || size > Stream->GetSize() - Stream->GetPosition()) throw EInvalidGraphic(SInvalidBitmap);
    TBytes data(static_cast<std::size_t>(size));
    if (size > 0) Stream->ReadBuffer(data.data(), size);
    SetImage(ReadBmp(data.data(), data.size()));
}

void TBitmap::WriteData(TStream* Stream) {
    TBytes bytes = GetEmpty() ? TBytes{} : WriteBmp(ToImage());
    std::int32_t size = std::int32_t(bytes.size());
    Stream->WriteBufferData(size);
    if (size > 0) Stream->WriteBuffer(bytes.data(), size);
}

} // namespace velmora
