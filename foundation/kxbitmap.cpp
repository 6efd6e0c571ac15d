/*
 * Holds a picture as a 24-bit top-down DIB section that can be reached two ways: as rows of
 * blue-green-red pixels through Pixels, and as a GDI surface through FCanvas. The loaders follow
 * one path: CleanUp, set the size, InitHeader, NewSection, fill the bits, then Initialize, which
 * builds the row pointers and the memory DC and reports the change. Drawing picks a plain, masked
 * or stretched copy, and on screens of 8 bits or fewer it selects a palette around it. The pixel
 * effects rewrite the bits in place and send no change notice, so the caller has to trigger any
 * repaint. The original pixel format, colour table and Patch flags are kept beside the bits, so
 * that saving to a TBitmap can restore them.
 */
#include "foundation/kxbitmap.h"

#include "platform/graphics/dc.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

// The largest image the pack makes: the platform's own limit on sections.
static constexpr Int64 MaxPixels = Int64(1) << 26;

// ColorToRGB resolves system colours first, so the result is a concrete colour that can be
// compared with stored pixels. The members are filled blue first, the order in which a 24-bit DIB
// keeps them.
TkxColor kxGetColor(TColor Color) {
    COLORREF c = ColorToRGB(Color);
    return TkxColor{GetBValue(c), GetGValue(c), GetRValue(c)};
}

TColor kxGetStdColor(const TkxColor& Color) { return TColor(RGB(Color.r, Color.g, Color.b)); }

TkxColor kxRGB(Byte R, Byte G, Byte B) { return TkxColor{B, G, R}; }

// Saturates instead of wrapping: 300 gives 255 and -5 gives 0, where a bare Byte cast would give
// 44 and 251.
Byte kxIntToByte(Integer Value) { return Byte(Value > 255 ? 255 : Value < 0 ? 0 : Value); }

// Expects Min <= Max. The effects use it to clamp neighbour coordinates, so a column of 12 in a
// 10-pixel row, with limits 0 and 9, becomes 9.
Integer kxTrimInt(Integer Value, Integer Min, Integer Max) {
    if (Value > Max) return Max;
    if (Value < Min) return Min;
    return Value;
}

namespace {

// The screen DC for format queries, released on every path.
struct TScreenDC {
    HDC dc = GetDC(nullptr);
    ~TScreenDC() { ReleaseDC(nullptr, dc); }
};

// A 15-bit format counts as 16 because that is the space it takes per pixel. Formats not listed,
// pfCustom among them, count as 32.
Integer BitsOfFormat(TPixelFormat f) {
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

// Reverses BitsOfFormat except for 15-bit formats, which come back as pf16bit. Unlisted depths
// give pf32bit.
TPixelFormat FormatOfBits(Integer bits) {
    switch (bits) {
    case 1: return pf1bit;
    case 4: return pf4bit;
    case 8: return pf8bit;
    case 16: return pf16bit;
    case 24: return pf24bit;
    default: return pf32bit;
    }
}

// Runs the three channels through one table. It stops at the image width, so the padding bytes at
// the end of a row are not touched. The caller must have flushed GDI before.
void ApplyTable(TkxBitmap& bmp, const Byte table[256]) {
    for (Integer y = 0; y < bmp.GetHeight(); ++y) {
        PkxLine line = bmp.Pixels[y];
        for (Integer x = 0; x < bmp.GetWidth(); ++x) {
            line[x].b = table[line[x].b];
            line[x].g = table[line[x].g];
            line[x].r = table[line[x].r];
        }
    }
}

// Integer division truncating toward zero, as the effects are written.
inline Integer Div(Integer a, Integer b) { return a / b; }

} // namespace

// Patch holds two flags: element 0 says that Colors holds a colour table, element 1 that the
// screen had fewer bits per pixel than the source bitmap. The canvas made here lives as long as
// the object; loading and cleaning up only change its handle.
TkxBitmap::TkxBitmap() : FCanvas(std::make_unique<TCanvas>()) {
    Patch = VarArrayCreate({0, 1}, varVariant);
    Patch.PutElement({0}, false);
    Patch.PutElement({1}, false);
    InitHeader();
}

// The links are dropped before anything is released, so no listener can be called with a
// half-destroyed bitmap.
TkxBitmap::~TkxBitmap() {
    FChangeLinks.clear();
    FreeMemoryImage();
    CleanUp();
}

// Reads FWidth and FHeight, so they must be set first. The negative height makes the section
// top-down, which is why Pixels[0] is the top row and rows lie in memory in reading order.
void TkxBitmap::InitHeader() {
    bmInfo = BITMAPINFO{};
    BITMAPINFOHEADER& h = bmInfo.bmiHeader;
    h.biSize = 40;
    h.biWidth = FWidth;
    h.biHeight = -FHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
}

// Returns false with FHandle null when the section can't be made. The loaders then clean up and
// return, leaving an empty bitmap rather than raising an exception.
bool TkxBitmap::NewSection() {
    void* bits = nullptr;
    TScreenDC screen;
    FHandle = CreateDIBSection(screen.dc, &bmInfo, DIB_RGB_COLORS, &bits, nullptr, 0);
    FBits = static_cast<Byte*>(bits);
    return FHandle != nullptr;
}

// Releases the GDI objects and sets the size to zero, but keeps the pixel format, colour table,
// transparency settings and the image stored by Sleep. It sends no change notice itself, and may
// be called on a bitmap that is already empty.
void TkxBitmap::CleanUp() {
    if (FCanvas) FCanvas->SetHandle(nullptr);
    if (FDC) {
        // GDI does not delete a bitmap that is selected into a DC, so the old one goes back in
        // before the DC and then the section are deleted.
        if (FOldBitmap) SelectObject(FDC, FOldBitmap);
        DeleteDC(FDC);
    }
    FDC = nullptr;
    FOldBitmap = nullptr;
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
    // The row pointers lead into the section just deleted, and the mask was made from its pixels,
    // so neither may outlive it.
    Pixels.clear();
    FMaskBitmap.reset();
    FWidth = FHeight = FSize = FRowInc = FGap = 0;
    FBits = nullptr;
}

void TkxBitmap::Clear() { CleanUp(); }

// Expects FWidth, FHeight, FHandle and FBits to be set. Changed comes last, so that listeners meet
// a bitmap whose rows, DC and canvas are ready.
void TkxBitmap::Initialize() {
    // DIB rows end on a 4-byte boundary, and for 3-byte pixels the padding equals the width modulo
    // 4: a width of 5 gives 15 + 1 = 16 bytes, a width of 3 gives 9 + 3 = 12.
    FGap = FWidth % 4;
    FRowInc = FWidth * 3 + FGap;
    FSize = FRowInc * FHeight;
    if (!FHandle) {
        CleanUp();
        return;
    }
    Pixels.resize(FHeight);
    for (Integer y = 0; y < FHeight; ++y) Pixels[y] = reinterpret_cast<PkxLine>(FBits + std::ptrdiff_t(y) * FRowInc);
    TScreenDC screen;
    FDC = CreateCompatibleDC(screen.dc);
    FOldBitmap = SelectObject(FDC, FHandle);
    FCanvas->SetHandle(FDC);
    Changed(this);
}

// The old picture is gone even when the new size is refused. A zero or negative side just leaves
// the bitmap empty, without a notice.
void TkxBitmap::LoadBlank(Integer AWidth, Integer AHeight) {
    CleanUp();
    if (AWidth <= 0 || AHeight <= 0) return;
    // The product is taken in 64 bits so that it can't overflow before the test. 8192 x 8192 is
    // exactly the limit and passes; 8193 x 8192 raises.
    if (Int64(AWidth) * AHeight > MaxPixels || AWidth > 32767 || AHeight > 32767)
        throw EInvalidGraphic(u"Bitmap size too large");
    FWidth = AWidth;
    FHeight = AHeight;
    InitHeader();
    if (!NewSection()) {
        CleanUp();
        return;
    }
    // Filled before Initialize, so the first change notice sees a white image.
    std::memset(FBits, 0xFF, std::size_t((FWidth * 3 + FWidth % 4)) * FHeight);
    Initialize();
}

// Unlike Resize, a new size discards the picture and leaves a white one. The same size keeps the
// pixels.
void TkxBitmap::SetSizeInternal(Integer AWidth, Integer AHeight) {
    if (AWidth != FWidth || AHeight != FHeight) LoadBlank(AWidth, AHeight);
}

// The picture is copied first because LoadBlank frees the section it lives in; the copy is then
// stretched over the new one.
void TkxBitmap::Resize(Integer AWidth, Integer AHeight) {
    if (AWidth == FWidth && AHeight == FHeight) return;
    TkxBitmap copy;
    copy.Assign(this);
    LoadBlank(AWidth, AHeight);
    if (!GetEmpty() && !copy.GetEmpty()) FCanvas->StretchDraw(Rect(0, 0, AWidth, AHeight), &copy);
}

// GetDIBits converts whatever depth the source has to the 24-bit layout set by InitHeader. The
// source's own format and palette are recorded afterwards, for SaveToBitmap and PaletteNeeded. A
// null or empty source leaves this bitmap empty.
void TkxBitmap::LoadFromBitmap(TBitmap* Bitmap) {
    CleanUp();
    if (!Bitmap || Bitmap->GetEmpty()) return;
    FWidth = Bitmap->GetWidth();
    FHeight = Bitmap->GetHeight();
    InitHeader();
    if (!NewSection()) {
        CleanUp();
        return;
    }
    TScreenDC screen;
    GetDIBits(screen.dc, Bitmap->GetHandle(), 0, UINT(FHeight), FBits, &bmInfo, DIB_RGB_COLORS);
    InitHeader(); // GetDIBits filled in biSizeImage
    Initialize();

    TPixelFormat source = Bitmap->GetPixelFormat();
    Integer sourceBits = BitsOfFormat(source);
    Integer screenBits = GetDeviceCaps(screen.dc, BITSPIXEL) * GetDeviceCaps(screen.dc, PLANES);
    // For example, a 24-bit source on a 16-bit screen sets the flag, which lets PaletteNeeded fall
    // back to a halftone palette.
    Patch.PutElement({1}, screenBits < sourceBits);
    // A custom format can't be asked of another bitmap later, so it is replaced by a standard one:
    // BitsOfFormat gives 32 for it, hence pf32bit.
    FPixelFormat = source == pfCustom ? FormatOfBits(sourceBits) : source;
    bool hasTable = source == pf1bit || source == pf4bit || source == pf8bit;
    Patch.PutElement({0}, hasTable);
    if (hasTable) {
        // A palette may have fewer than 256 entries. Clearing first keeps colours of an earlier
        // image out of the rest: with 16 entries, 16 to 255 stay black.
        for (RGBQUAD& q : Colors) q = RGBQUAD{};
        if (HPALETTE pal = Bitmap->GetPalette()) {
            PALETTEENTRY entries[256];
            UINT n = GetPaletteEntries(pal, 0, 256, entries);
            for (UINT i = 0; i < n && i < 256; ++i) {
                Colors[i].rgbRed = entries[i].peRed;
                Colors[i].rgbGreen = entries[i].peGreen;
                Colors[i].rgbBlue = entries[i].peBlue;
            }
        }
    }
}

// The image is painted onto a temporary bitmap of its own size, which then takes the normal path
// through LoadFromBitmap. JPEG must not be null.
void TkxBitmap::LoadFromJPEG(TGraphic* JPEG) {
    TBitmap bmp;
    bmp.SetSize(JPEG->GetWidth(), JPEG->GetHeight());
    bmp.GetCanvas()->Draw(0, 0, JPEG);
    LoadFromBitmap(&bmp);
}

void TkxBitmap::LoadFromGraphic(TGraphic* Graphic) {
    TBitmap bmp;
    bmp.Assign(Graphic);
    LoadFromBitmap(&bmp);
}

// ABits must have the section's own layout: 24-bit blue-first rows, top row first, each padded to
// 4 bytes. This is the form in which Sleep stores the image.
void TkxBitmap::LoadFromMemory(const void* ABits, Integer ASize, TSize Dimensions) {
    CleanUp();
    if (Dimensions.cx <= 0 || Dimensions.cy <= 0) return;
    // Same row length as in Initialize, but in 64 bits so that the size check can't overflow. A 5
    // x 2 image needs (15 + 1) * 2 = 32 bytes; a shorter buffer raises instead of being read past
    // its end.
    Int64 rowInc = Int64(Dimensions.cx) * 3 + Dimensions.cx % 4;
    if (Int64(Dimensions.cx) * Dimensions.cy > MaxPixels || ASize < rowInc * Dimensions.cy || !ABits)
        throw EInvalidGraphic(u"Bitmap data too short for its size");
    FWidth = Dimensions.cx;
    FHeight = Dimensions.cy;
    InitHeader();
    if (!NewSection()) {
        CleanUp();
        return;
    }
    std::memcpy(FBits, ABits, std::size_t(rowInc * FHeight));
    Initialize();
}

void TkxBitmap::LoadFromStream(TStream* Stream) {
    TBitmap bmp;
    bmp.LoadFromStream(Stream);
    LoadFromBitmap(&bmp);
}

// Goes through a TBitmap, so the stream gets the platform's bitmap format, in the remembered pixel
// format rather than in 24 bits.
void TkxBitmap::SaveToStream(TStream* Stream) {
    TBitmap bmp;
    SaveToBitmap(&bmp);
    bmp.SaveToStream(Stream);
}

void TkxBitmap::LoadFromClipboardFormat(Word, THandle, HPALETTE) {}
void TkxBitmap::SaveToClipboardFormat(Word&, THandle&, HPALETTE&) {}

void TkxBitmap::SaveToBitmap(TBitmap* Bitmap) {
    Bitmap->SetPixelFormat(FPixelFormat);
    Bitmap->SetSize(FWidth, FHeight);
    if (FPixelFormat == pf1bit || FPixelFormat == pf4bit || FPixelFormat == pf8bit) {
        std::vector<Byte> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (Integer i = 0; i < 256; ++i) {
            lp->palPalEntry[i].peRed = Colors[i].rgbRed;
            lp->palPalEntry[i].peGreen = Colors[i].rgbGreen;
            lp->palPalEntry[i].peBlue = Colors[i].rgbBlue;
            lp->palPalEntry[i].peFlags = 0;
        }
        // The palette is set before the picture is drawn, so that GDI matches the 24-bit pixels to
        // these colours when it reduces them.
        if (PatchEntry(0)) Bitmap->SetPalette(CreatePalette(lp));
    }
    if (GetEmpty()) return;
    // Makes Draw copy the pixels as they are. Without it a transparent bitmap would be drawn
    // through its mask, and the key-coloured pixels would be missing from the saved picture. It is
    // reset on an exception too, or later draws would ignore transparency.
    Assigning = true;
    try {
        Bitmap->GetCanvas()->Draw(0, 0, this);
    } catch (...) {
        Assigning = false;
        throw;
    }
    Assigning = false;
}

// The order of the tests matters. A filled TBitmap is loaded directly, and null or an empty
// TBitmap empties this one and reports it. Another TkxBitmap is a TGraphic too, so it must be
// passed to the base class before the last line, which renders other graphics through a temporary
// TBitmap.
void TkxBitmap::Assign(TPersistent* Source) {
    if (auto* bmp = dynamic_cast<TBitmap*>(Source); bmp && !bmp->GetEmpty()) {
        FPixelFormat = bmp->GetPixelFormat();
        LoadFromBitmap(bmp);
        SetTransparent(bmp->GetTransparent());
        return;
    }
    if (!Source || dynamic_cast<TBitmap*>(Source)) {
        CleanUp();
        Changed(this);
        return;
    }
    if (dynamic_cast<TkxBitmap*>(Source) || !dynamic_cast<TGraphic*>(Source)) {
        TGraphic::Assign(Source);
        return;
    }
    LoadFromGraphic(static_cast<TGraphic*>(Source));
}

void TkxBitmap::AssignTo(TPersistent* Dest) {
    if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
        bmp->SetPixelFormat(FPixelFormat);
        SaveToBitmap(bmp);
        bmp->SetTransparent(GetTransparent());
        // With clNone no colour was chosen, so the target keeps its own choice.
        if (FTransparentColor != clNone) bmp->SetTransparentColor(FTransparentColor);
        return;
    }
    if (auto* kx = dynamic_cast<TkxBitmap*>(Dest)) {
        if (GetEmpty()) {
            kx->CleanUp();
        } else {
            Boolean ignore = kx->FIgnoreChange;
            // LoadBlank reports a change while the target is still white. Notices are held back
            // until pixels and settings are copied, so listeners hear one change with the finished
            // picture. The previous value is put back, not false, in case the caller had already
            // silenced the target.
            kx->FIgnoreChange = true;
            try {
                kx->FRespectPalette = FRespectPalette;
                kx->FUseHalftonePalette = FUseHalftonePalette;
                kx->LoadBlank(FWidth, FHeight);
                // Both sections have the same size and therefore the same row length, so padding
                // and pixels can be copied as one block. FBits is null if the target's section
                // could not be made.
                if (kx->FBits) std::memcpy(kx->FBits, FBits, std::size_t(FSize));
                kx->SetTransparent(GetTransparent());
                kx->FSmoothStretching = FSmoothStretching;
                kx->FTransparentColor = FTransparentColor;
                kx->FPixelFormat = FPixelFormat;
                std::memcpy(kx->Colors, Colors, sizeof(Colors));
                kx->Patch.PutElement({0}, PatchEntry(0));
                kx->Patch.PutElement({1}, PatchEntry(1));
            } catch (...) {
                kx->FIgnoreChange = ignore;
                throw;
            }
            kx->FIgnoreChange = ignore;
        }
        kx->Changed(kx);
        return;
    }
    TGraphic::AssignTo(Dest);
}

// FIgnoreChange silences both the platform's own change event and the registered links.
void TkxBitmap::Changed(TObject* Sender) {
    if (FIgnoreChange) return;
    TGraphic::Changed(Sender);
    NotifyChanges();
}

void TkxBitmap::NotifyChanges() {
    // A link may unregister itself while it hears the change.
    std::vector<TkxChangeLink*> links = FChangeLinks;
    for (TkxChangeLink* link : links) {
        // The loop walks a copy, so a link that an earlier link unregistered is still in it and
        // may be destroyed by now. Only links still in the live list are called. One registered
        // during the loop waits for the next change.
        if (std::find(FChangeLinks.begin(), FChangeLinks.end(), link) == FChangeLinks.end()) continue;
        link->SetSender(this);
        link->Change();
    }
}

// The link is not owned and must be unregistered before it is destroyed. Registering it twice
// makes it hear each change twice.
void TkxBitmap::RegisterChanges(TkxChangeLink* ChangeLink) { FChangeLinks.push_back(ChangeLink); }

// Removes one registration, the first found; an unknown link is ignored.
void TkxBitmap::UnRegisterChanges(TkxChangeLink* ChangeLink) {
    auto it = std::find(FChangeLinks.begin(), FChangeLinks.end(), ChangeLink);
    if (it != FChangeLinks.end()) FChangeLinks.erase(it);
}

// ---- drawing

void TkxBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    HPALETTE old = nullptr;
    if (!SkipPalette) SelectBitmapPalette(ACanvas, old);
    try {
        // The size is tested first because the masked and plain copies work 1:1. Both stretching
        // methods deal with transparency themselves.
        if (Rect.Width() != FWidth || Rect.Height() != FHeight) {
            if (FSmoothStretching)
                SmoothStretchDraw(ACanvas, Rect);
            else
                StretchDraw(ACanvas, Rect);
        } else if (GetTransparent() && !Assigning) {
            TransparentDraw(ACanvas, Rect);
        } else {
            BitBlt(ACanvas->GetHandle(), Rect.Left, Rect.Top, FWidth, FHeight, FDC, 0, 0, SRCCOPY);
        }
    } catch (...) {
        if (!SkipPalette) RestoreBitmapPalette(ACanvas, old);
        throw;
    }
    if (!SkipPalette) RestoreBitmapPalette(ACanvas, old);
}

// Combines source and background with XOR on a work bitmap, so the target is written once and does
// not flicker. Rect should have the bitmap's size, since nothing is scaled here.
void TkxBitmap::TransparentDraw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    Integer w = Rect.Width(), h = Rect.Height();
    if (w <= 0 || h <= 0) return;
    TBitmap* mask = GetMaskBitmap();
    HDC dest = ACanvas->GetHandle();
    // When GDI expands a monochrome bitmap into a colour DC, 0 bits take the text colour and 1
    // bits the background colour. Black and white make the mask expand to exactly black and white.
    COLORREF oldBk = SetBkColor(dest, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(dest, RGB(0, 0, 0));
    TBitmap work;
    work.SetSize(w, h);
    HDC wdc = work.GetCanvas()->GetHandle();
    SetBkColor(wdc, RGB(255, 255, 255));
    SetTextColor(wdc, RGB(0, 0, 0));
    BitBlt(wdc, 0, 0, w, h, dest, Rect.Left, Rect.Top, SRCCOPY);
    BitBlt(wdc, 0, 0, w, h, FDC, 0, 0, SRCINVERT);
    // This raster operation keeps the destination where the mask is black and clears it where the
    // mask is white. With background D and source S, the work bitmap holds D xor S. An opaque
    // pixel becomes 0, and the next XOR makes it S; a key pixel stays D xor S, and the next XOR
    // makes it D again.
    BitBlt(wdc, 0, 0, w, h, mask->GetCanvas()->GetHandle(), 0, 0, 0x220326);
    BitBlt(wdc, 0, 0, w, h, FDC, 0, 0, SRCINVERT);
    BitBlt(dest, Rect.Left, Rect.Top, w, h, wdc, 0, 0, SRCCOPY);
    SetBkColor(dest, oldBk);
    SetTextColor(dest, oldText);
}

void TkxBitmap::StretchDraw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty() || Rect.Width() <= 0 || Rect.Height() <= 0) return;
    if (GetTransparent()) {
        TkxBitmap copy;
        copy.LoadBlank(Rect.Width(), Rect.Height());
        HDC cdc = copy.GetCanvas()->GetHandle();
        // COLORONCOLOR drops or repeats pixels without blending them. Key-coloured pixels
        // therefore keep their exact colour, which the mask of the copy needs.
        SetStretchBltMode(cdc, COLORONCOLOR);
        StretchBlt(cdc, 0, 0, Rect.Width(), Rect.Height(), FDC, 0, 0, FWidth, FHeight, SRCCOPY);
        copy.TransparentDraw(ACanvas, Rect);
        return;
    }
    HDC dest = ACanvas->GetHandle();
    Integer oldMode = SetStretchBltMode(dest, COLORONCOLOR);
    StretchBlt(dest, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), FDC, 0, 0, FWidth, FHeight, SRCCOPY);
    SetStretchBltMode(dest, oldMode);
}

// Scales with bilinear interpolation into a copy, which is then drawn 1:1.
void TkxBitmap::SmoothStretchDraw(TCanvas* ACanvas, const TRect& Rect) {
    Integer w = Rect.Width(), h = Rect.Height();
    if (w <= 0 || h <= 0 || GetEmpty()) return;
    TkxBitmap copy;
    copy.LoadBlank(w, h);
    if (w == FWidth && h == FHeight) {
        std::memcpy(copy.FBits, FBits, std::size_t(FSize));
    } else {
        // Source positions are fixed-point numbers with 15 fraction bits. From 3 to 4 columns the
        // step is (2 << 15) / 4 = 16384, half a pixel; column 3 lands on 49152, which is source
        // column 1 plus one half. Source sides up to 65536 fit into 32 bits.
        const Integer xstep = ((FWidth - 1) << 15) / w;
        const Integer ystep = ((FHeight - 1) << 15) / h;
        for (Integer j = 0; j < h; ++j) {
            Integer y = j * ystep;
            Integer y0 = y >> 15;
            Integer y1 = FHeight == 1 ? y0 : std::min(y0 + 1, FHeight - 1);
            Integer fy = y & 0x7FFF;
            PkxLine l0 = Pixels[y0], l1 = Pixels[y1];
            PkxLine out = copy.Pixels[j];
            for (Integer i = 0; i < w; ++i) {
                Integer x = i * xstep;
                Integer x0 = x >> 15;
                Integer x1 = FWidth == 1 ? x0 : std::min(x0 + 1, FWidth - 1);
                Integer fx = x & 0x7FFF;
                // a and b are the shares of the right-hand pixels in the upper and lower row. The
                // four weights in mix add up to 0x8000, so a flat area keeps its colour and the
                // result can't exceed 255.
                Integer a = (fx * (0x8000 - fy)) >> 15;
                Integer b = (fx * fy) >> 15;
                auto mix = [&](Byte p00, Byte p01, Byte p10, Byte p11) {
                    return Byte(((0x8000 - fy - a) * p00 + a * p01 + (fy - b) * p10 + b * p11) >> 15);
                };
                out[i].b = mix(l0[x0].b, l0[x1].b, l1[x0].b, l1[x1].b);
                out[i].g = mix(l0[x0].g, l0[x1].g, l1[x0].g, l1[x1].g);
                out[i].r = mix(l0[x0].r, l0[x1].r, l1[x0].r, l1[x1].r);
            }
        }
    }
    if (GetTransparent())
        copy.TransparentDraw(ACanvas, Rect);
    else
        ACanvas->Draw(Rect.Left, Rect.Top, &copy);
}

void TkxBitmap::TileDraw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    HPALETTE old = nullptr;
    SelectBitmapPalette(ACanvas, old);
    // The palette is selected once around the whole loop, and this flag stops Draw from selecting
    // and restoring it for each tile. It must be reset on an exception as well, or later draws
    // would go without a palette.
    SkipPalette = true;
    try {
        for (Integer x = 0; x < Rect.Right; x += FWidth)
            for (Integer y = 0; y < Rect.Bottom; y += FHeight) ACanvas->Draw(x - Rect.Left, y - Rect.Top, this);
    } catch (...) {
        SkipPalette = false;
        RestoreBitmapPalette(ACanvas, old);
        throw;
    }
    SkipPalette = false;
    RestoreBitmapPalette(ACanvas, old);
}

// Builds the mask on first use and keeps it until CleanUp: black where the pixel has the key
// colour, white elsewhere. Without a chosen key colour the top-left pixel supplies it. The result
// stays owned by this bitmap, and is null for an empty one.
TBitmap* TkxBitmap::GetMaskBitmap() {
    if (FMaskBitmap || GetEmpty()) return FMaskBitmap.get();
    TColor key = FTransparentColor == clNone ? kxGetStdColor(Pixels[0][0]) : FTransparentColor;
    // Mask overwrites the pixels it works on, so it gets a copy.
    TkxBitmap copy;
    copy.Assign(this);
    copy.Mask(key);
    auto mask = std::make_unique<TBitmap>();
    mask->SetPixelFormat(pf24bit);
    mask->SetSize(FWidth, FHeight);
    for (Integer y = 0; y < FHeight; ++y)
        std::memcpy(mask->GetScanLine(y), copy.Pixels[y], std::size_t(FWidth) * 3);
    mask->SetMonochrome(true);
    FMaskBitmap = std::move(mask);
    return FMaskBitmap.get();
}

// Does nothing on screens deeper than 8 bits, which have no palette, or when neither palette
// option is set. The image's own palette takes precedence over the halftone one. FPalette is owned
// from here until RestoreBitmapPalette deletes it, so the two calls must be paired.
void TkxBitmap::SelectBitmapPalette(TCanvas* ACanvas, HPALETTE& OldPalette) {
    TScreenDC screen;
    if (GetDeviceCaps(screen.dc, BITSPIXEL) > 8 || (!FRespectPalette && !FUseHalftonePalette)) return;
    FPalette = FRespectPalette ? PaletteNeeded() : CreateHalftonePalette(screen.dc);
    if (!FPalette) return;
    OldPalette = SelectPalette(ACanvas->GetHandle(), FPalette, true);
    RealizePalette(ACanvas->GetHandle());
}

void TkxBitmap::RestoreBitmapPalette(TCanvas* ACanvas, HPALETTE OldPalette) {
    TScreenDC screen;
    // Repeats the conditions of SelectBitmapPalette, so that a palette is put back only where one
    // was selected.
    if (GetDeviceCaps(screen.dc, BITSPIXEL) > 8 || (!FRespectPalette && !FUseHalftonePalette)) return;
    if (!FPalette) return;
    // The old palette goes back in first, because a palette should not be deleted while a DC still
    // has it selected.
    SelectPalette(ACanvas->GetHandle(), OldPalette, true);
    DeleteObject(FPalette);
    FPalette = nullptr;
}

HPALETTE TkxBitmap::PaletteNeeded() {
    if (!FPalette && PatchEntry(0)) {
        std::vector<Byte> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        for (Integer i = 0; i < 256; ++i) {
            // The table's entries are blue-first; a palette entry is red-first.
            lp->palPalEntry[i].peRed = Colors[i].rgbRed;
            lp->palPalEntry[i].peGreen = Colors[i].rgbGreen;
            lp->palPalEntry[i].peBlue = Colors[i].rgbBlue;
            lp->palPalEntry[i].peFlags = 0;
        }
        return CreatePalette(lp);
    }
    if (PatchEntry(1)) {
        TScreenDC screen;
        return CreateHalftonePalette(screen.dc);
    }
    return FPalette;
}

// ---- other operations

void TkxBitmap::Fill(TColor Color) {
    if (GetEmpty()) return;
    FCanvas->GetBrush()->SetStyle(bsSolid);
    FCanvas->GetBrush()->SetColor(Color);
    FCanvas->FillRect(Rect(0, 0, FWidth, FHeight));
}

// Copies the row pointers, not the pixels. They lead into the live section and become invalid at
// the next CleanUp, which a load or a new size also runs.
TkxPLines TkxBitmap::CopyPixels() const { return Pixels; }

// Moves the picture into ordinary memory and gives its GDI handles back; Wake reverses it. The
// flush brings pending canvas drawing into the bits before they are copied.
void TkxBitmap::Sleep() {
    FreeMemoryImage();
    if (GetEmpty()) return;
    GdiFlush();
    FMemoryImage.assign(FBits, FBits + FSize);
    FMemorySize = FSize;
    // CleanUp sets FWidth and FHeight to zero, so the dimensions have to be stored beforehand.
    FMemoryDim = TSize{FWidth, FHeight};
    CleanUp();
}

void TkxBitmap::Wake() {
    if (FMemoryImage.empty()) return;
    // Image, size and dimensions are taken into locals because FreeMemoryImage resets them. The
    // store is thus empty before LoadFromMemory reports the change, and a listener calling Wake
    // again does nothing.
    std::vector<Byte> image = std::move(FMemoryImage);
    TSize dim = FMemoryDim;
    Integer size = FMemorySize;
    FreeMemoryImage();
    LoadFromMemory(image.data(), size, dim);
}

void TkxBitmap::FreeMemoryImage() {
    FMemoryImage.clear();
    FMemoryImage.shrink_to_fit();
    FMemorySize = 0;
    FMemoryDim = TSize{};
}

// Moves each pixel towards the one in Bitmap by Alpha / 256; 0 changes nothing and 256 replaces
// it. Different sizes raise unless Stretch is set. A transparent blend image leaves the target
// alone where its pixels equal its top-left one.
void TkxBitmap::AlphaBlend(TkxBitmap* Bitmap, Integer Alpha, Boolean Stretch) {
    if (!Bitmap || GetEmpty() || Bitmap->GetEmpty()) return;
    std::unique_ptr<TkxBitmap> stretched;
    TkxBitmap* blend = Bitmap;
    if (Bitmap->FWidth != FWidth || Bitmap->FHeight != FHeight) {
        if (!Stretch)
            throw EInvalidOperation(u"In Alpha Blend, Blend Bitmap must be same dimensions as Current Bitmap");
        stretched = std::make_unique<TkxBitmap>();
        stretched->LoadBlank(FWidth, FHeight);
        stretched->SetTransparent(Bitmap->GetTransparent());
        bool wasTransparent = Bitmap->GetTransparent();
        // Transparency is switched off while stretching, so that key-coloured pixels are copied
        // too. Otherwise they would stay white in the stretched image, and its top-left pixel
        // could not serve as the key.
        Bitmap->FTransparent = false;
        try {
            // The whole target: a last row and column left out would stay white.
            stretched->FCanvas->StretchDraw(Rect(0, 0, FWidth, FHeight), Bitmap);
        } catch (...) {
            Bitmap->FTransparent = wasTransparent;
            throw;
        }
        Bitmap->FTransparent = wasTransparent;
        GdiFlush();
        blend = stretched.get();
    }
    GdiFlush();
    bool keyed = blend->GetTransparent();
    TkxColor key = blend->Pixels[0][0];
    auto mix = [Alpha](Byte p, Byte q) {
        Integer d = Alpha * (Integer(q) - Integer(p));
        // Divides by 256 rounding down for negative values too. With Alpha 128, going from 200 to
        // 100 gives d = -12800, f = -50 and a result of 150. For Alpha from 0 to 256 the result
        // lies between p and q; beyond that the mask lets it wrap.
        Integer f = d >= 0 ? d / 256 : -((-d + 255) / 256);
        return Byte((Integer(p) + f) & 0xFF);
    };
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine dst = Pixels[y];
        PkxLine src = blend->Pixels[y];
        for (Integer x = 0; x < FWidth; ++x) {
            if (keyed && src[x] == key) continue;
            dst[x].b = mix(dst[x].b, src[x].b);
            dst[x].g = mix(dst[x].g, src[x].g);
            dst[x].r = mix(dst[x].r, src[x].r);
        }
    }
}

// ---- pixel effects. Drawing on the canvas shows in the bits only after a
// flush, so each effect flushes before it reads.

void TkxBitmap::Brightness(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    Byte table[256];
    // A positive Amount covers Amount / 256 of the way to 255, others that share of the way to 0.
    // For a value of 100, 128 adds (128 * 155) >> 8 = 77 and gives 177; -128 subtracts 50 and
    // gives 50.
    for (Integer i = 0; i < 256; ++i)
        table[i] = Amount > 0 ? kxIntToByte(i + ((Amount * (255 - i)) >> 8))
                              : kxIntToByte(i - ((i * std::abs(Amount)) >> 8));
    ApplyTable(*this, table);
}

void TkxBitmap::Contrast(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    Byte table[256];
    // Pushes values away from the middle in proportion to their distance from 128. With Amount 64,
    // 100 becomes 100 - 7 = 93 and 160 becomes 160 + 8 = 168. A negative Amount pulls them towards
    // the middle.
    for (Integer i = 0; i < 256; ++i)
        table[i] = i < 127 ? kxIntToByte(i - Div(std::abs(128 - i) * Amount, 256))
                           : kxIntToByte(i + Div(std::abs(128 - i) * Amount, 256));
    ApplyTable(*this, table);
}

// Scales each channel's distance from the pixel's grey by Amount / 256: 0 gives grey, 256 leaves
// the pixel unchanged, more strengthens the colour until it clamps. With Amount 128, blue 30,
// green 60 and red 90 have grey 60 and become 45, 60 and 75.
void TkxBitmap::Saturation(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    Byte div3[256];
    Integer gray[256], scaled[256];
    for (Integer i = 0; i < 256; ++i) {
        div3[i] = Byte(i / 3);
        gray[i] = (Amount * i) >> 8;
        scaled[i] = (Amount * i) >> 8;
    }
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine line = Pixels[y];
        for (Integer x = 0; x < FWidth; ++x) {
            Integer g = div3[line[x].b] + div3[line[x].g] + div3[line[x].r];
            Integer gs = g <= 255 ? gray[g] : (Amount * g) >> 8;
            line[x].b = kxIntToByte(g + scaled[line[x].b] - gs);
            line[x].g = kxIntToByte(g + scaled[line[x].g] - gs);
            line[x].r = kxIntToByte(g + scaled[line[x].r] - gs);
        }
    }
}

void TkxBitmap::Grayscale() {
    if (GetEmpty()) return;
    GdiFlush();
    Byte div3[256];
    // Dividing each channel before adding keeps the sum within a byte, at most 3 * 85 = 255. The
    // price is a little rounding: three channels of 100 give 99.
    for (Integer i = 0; i < 256; ++i) div3[i] = Byte(i / 3);
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine line = Pixels[y];
        for (Integer x = 0; x < FWidth; ++x) {
            Byte g = Byte(div3[line[x].b] + div3[line[x].g] + div3[line[x].r]);
            line[x] = TkxColor{g, g, g};
        }
    }
}

void TkxBitmap::Invert() {
    if (GetEmpty()) return;
    GdiFlush();
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            TkxColor& p = Pixels[y][x];
            p = TkxColor{Byte(255 - p.b), Byte(255 - p.g), Byte(255 - p.r)};
        }
}

// Adds a signed amount to each channel and clamps the sum. The parameters come red first, while
// TkxColor is filled blue first.
void TkxBitmap::ColorTint(Integer ra, Integer ga, Integer ba) {
    if (GetEmpty()) return;
    GdiFlush();
    Byte tb[256], tg[256], tr[256];
    for (Integer i = 0; i < 256; ++i) {
        tb[i] = kxIntToByte(i + ba);
        tg[i] = kxIntToByte(i + ga);
        tr[i] = kxIntToByte(i + ra);
    }
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            TkxColor& p = Pixels[y][x];
            p = TkxColor{tb[p.b], tg[p.g], tr[p.r]};
        }
}

void TkxBitmap::Colorize(Integer ra, Integer ga, Integer ba) {
    if (GetEmpty()) return;
    GdiFlush();
    // Half of each amount, clamped to a byte, less 128 is the shift of that channel. 256 is
    // therefore neutral, and 100 gives 50 - 128 = -78, turning 200 into 122. Amounts of 510 and
    // above all give +127.
    Integer r2 = kxIntToByte(Integer(Trunc(ra * 0.5)));
    Integer g2 = kxIntToByte(Integer(Trunc(ga * 0.5)));
    Integer b2 = kxIntToByte(Integer(Trunc(ba * 0.5)));
    bool keyed = FTransparentColor != clNone;
    TkxColor key = kxGetColor(FTransparentColor);
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            TkxColor& p = Pixels[y][x];
            // Pixels of the transparent colour are left alone, so they still match the key
            // afterwards.
            if (keyed && p == key) continue;
            p = TkxColor{kxIntToByte(p.b + b2 - 128), kxIntToByte(p.g + g2 - 128), kxIntToByte(p.r + r2 - 128)};
        }
}

// Leaves black where the pixel equals MaskColor exactly and white elsewhere, the polarity that
// TransparentDraw expects from GetMaskBitmap.
void TkxBitmap::Mask(TColor MaskColor) {
    if (GetEmpty()) return;
    GdiFlush();
    TkxColor key = kxGetColor(MaskColor);
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            TkxColor& p = Pixels[y][x];
            p = p == key ? TkxColor{0, 0, 0} : TkxColor{255, 255, 255};
        }
}

void TkxBitmap::ChangeColor(TColor OldColor, TColor NewColor) {
    if (GetEmpty()) return;
    GdiFlush();
    TkxColor from = kxGetColor(OldColor), to = kxGetColor(NewColor);
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x)
            if (Pixels[y][x] == from) Pixels[y][x] = to;
}

void TkxBitmap::Flip(Boolean Horizontal) {
    if (GetEmpty()) return;
    GdiFlush();
    if (Horizontal) {
        for (Integer y = 0; y < FHeight; ++y) std::reverse(Pixels[y], Pixels[y] + FWidth);
    } else {
        std::vector<TkxColor> tmp(FWidth);
        // Swaps rows from the outside in, so only half the height is visited; with an odd height
        // the middle row stays where it is.
        for (Integer y = 0; y < FHeight / 2; ++y) {
            PkxLine a = Pixels[y], b = Pixels[FHeight - 1 - y];
            std::memcpy(tmp.data(), a, std::size_t(FWidth) * 3);
            std::memcpy(a, b, std::size_t(FWidth) * 3);
            std::memcpy(b, tmp.data(), std::size_t(FWidth) * 3);
        }
    }
}

// Replaces each pixel by the mean of the four pixels Amount away on its diagonals, clamped at the
// borders; its own value counts only where clamping leads back to it. The work is done in place,
// so pixels above already carry blurred values, and the scan order is part of the result.
void TkxBitmap::Blur(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine up = Pixels[kxTrimInt(y - Amount, 0, FHeight - 1)];
        PkxLine down = Pixels[kxTrimInt(y + Amount, 0, FHeight - 1)];
        PkxLine line = Pixels[y];
        for (Integer x = 0; x < FWidth; ++x) {
            Integer l = kxTrimInt(x - Amount, 0, FWidth - 1), r = kxTrimInt(x + Amount, 0, FWidth - 1);
            line[x].b = Byte((up[l].b + up[r].b + down[l].b + down[r].b) >> 2);
            line[x].g = Byte((up[l].g + up[r].g + down[l].g + down[r].g) >> 2);
            line[x].r = Byte((up[l].r + up[r].r + down[l].r + down[r].r) >> 2);
        }
    }
}

// Repeats Blur with shrinking distances: 3 runs Blur(3), Blur(2) and Blur(1). Zero or less does
// nothing.
void TkxBitmap::GaussianBlur(Integer Amount) {
    for (Integer i = Amount; i >= 1; --i) Blur(i);
}

// Amount is the distance to the eight neighbours, not the strength. Like Blur, it reads neighbours
// that the scan has already changed.
void TkxBitmap::Sharpen(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine rows[3] = {Pixels[kxTrimInt(y - Amount, 0, FHeight - 1)], Pixels[y],
                           Pixels[kxTrimInt(y + Amount, 0, FHeight - 1)]};
        for (Integer x = 0; x < FWidth; ++x) {
            Integer cols[3] = {kxTrimInt(x - Amount, 0, FWidth - 1), x, kxTrimInt(x + Amount, 0, FWidth - 1)};
            Integer sb = 0, sg = 0, sr = 0;
            for (Integer j = 0; j < 3; ++j)
                for (Integer i = 0; i < 3; ++i) {
                    if (i == 1 && j == 1) continue;
                    const TkxColor& n = rows[j][cols[i]];
                    sb += n.b;
                    sg += n.g;
                    sr += n.r;
                }
            TkxColor& c = rows[1][x];
            // Amounts to twice the pixel less the mean of its neighbours, so flat areas stay as
            // they are. A value of 100 among eight of 80 gives (25600 - 10240) / 128 = 120.
            // Overshoot at strong edges is clamped.
            c.b = kxIntToByte(Div(256 * c.b - 16 * sb, 128));
            c.g = kxIntToByte(Div(256 * c.g - 16 * sg, 128));
            c.r = kxIntToByte(Div(256 * c.r - 16 * sr, 128));
        }
    }
}

void TkxBitmap::Emboss() {
    if (GetEmpty() || FWidth < 2 || FHeight < 2) return;
    GdiFlush();
    std::vector<TkxColor> lastRow(Pixels[FHeight - 1], Pixels[FHeight - 1] + FWidth);
    // Averages the pixel with the inverse of its neighbour, so equal colours give mid-grey 127,
    // and 200 beside 100 gives (200 + 155) >> 1 = 177. The sum is at most 510, so the result fits
    // a byte.
    auto apply = [](TkxColor& c, const TkxColor& n) {
        c.b = Byte((c.b + 255 - n.b) >> 1);
        c.g = Byte((c.g + 255 - n.g) >> 1);
        c.r = Byte((c.r + 255 - n.r) >> 1);
    };
    for (Integer y = 0; y < FHeight; ++y) {
        PkxLine line = Pixels[y];
        for (Integer x = 0; x < FWidth; ++x) {
            TkxColor n;
            if (y < FHeight - 2)
                n = Pixels[y + 1][std::min(x + 1, FWidth - 1)];
            else if (y == FHeight - 2)
                n = Pixels[FHeight - 1][1];
            else
                n = lastRow[1];
            apply(line[x], n);
        }
    }
}

void TkxBitmap::Sponge(Integer Amount) {
    if (GetEmpty()) return;
    GdiFlush();
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            // Picks a random reach below Amount, then an offset within it: with d = 4 the offset
            // runs from -3 to 4. Source pixels may already have been replaced, as the scan works
            // in place.
            Integer d = Random(Amount);
            Integer sx = kxTrimInt(d + x - Random(2 * d), 0, FWidth - 1);
            Integer sy = kxTrimInt(d + y - Random(2 * d), 0, FHeight - 1);
            Pixels[y][x] = Pixels[sy][sx];
        }
}

// Shifts each row sideways and each column up or down along sine curves. RatioVal is the height of
// the waves in pixels, and larger divisors make them longer. A zero divisor returns before it can
// be divided by.
void TkxBitmap::Wave(Integer XDiv, Integer YDiv, Integer RatioVal, Boolean Wrap) {
    if (XDiv == 0 || YDiv == 0 || GetEmpty()) return;
    GdiFlush();
    std::vector<Integer> s(FHeight), o(FWidth);
    for (Integer j = 0; j < FHeight; ++j) s[j] = Integer(Round(RatioVal * std::sin(Double(j) / YDiv)));
    for (Integer i = 0; i < FWidth; ++i) o[i] = Integer(Round(RatioVal * std::sin(Double(i) / XDiv)));
    auto wrap = [](Integer v, Integer n) {
        if (v < 0) return n - 1 - ((-v) % n);
        if (v >= n) return v % n;
        return v;
    };
    // Displaced pixels are read from the untouched image, so the output needs its own buffer.
    // Without Wrap, places whose source lies outside the image keep this white.
    std::vector<TkxColor> result(std::size_t(FWidth) * FHeight, TkxColor{255, 255, 255});
    for (Integer i = 0; i < FWidth; ++i) {
        Integer srcRow = Wrap ? wrap(o[i], FHeight) : 0;
        for (Integer j = 0; j < FHeight; ++j) {
            TkxColor& dst = result[std::size_t(j) * FWidth + i];
            if (Wrap) {
                Integer sx = wrap(i + s[j], FWidth);
                dst = Pixels[srcRow][sx];
                // Steps down the source column together with j and starts again at the top, so
                // wrap is needed only once per column.
                srcRow = srcRow + 1 >= FHeight ? 0 : srcRow + 1;
            } else {
                Integer sy = j + o[i], sx = i + s[j];
                if (sy >= 0 && sy < FHeight && sx >= 0 && sx < FWidth) dst = Pixels[sy][sx];
            }
        }
    }
    for (Integer j = 0; j < FHeight; ++j)
        std::memcpy(Pixels[j], &result[std::size_t(j) * FWidth], std::size_t(FWidth) * 3);
}

// Finds for each target pixel the source pixel it comes from, which leaves no holes. A positive
// Angle turns the picture clockwise. A negative centre coordinate stands for the middle of that
// axis, and uncovered corners take the colour of the top-left pixel.
void TkxBitmap::Rotate(TPoint Center, Double Angle) {
    if (GetEmpty()) return;
    GdiFlush();
    if (Center.X < 0) Center.X = FWidth / 2;
    if (Center.Y < 0) Center.Y = FHeight / 2;
    const Double theta = -Angle * M_PI / 180.0;
    const Double c = std::cos(theta), sn = std::sin(theta);
    std::vector<TkxColor> result(std::size_t(FWidth) * FHeight, Pixels[0][0]);
    for (Integer y = 0; y < FHeight; ++y)
        for (Integer x = 0; x < FWidth; ++x) {
            // Doubled coordinates plus one address pixel centres in whole numbers. At 90 degrees
            // the target one to the right of the centre has dx = 3, dy = 1, which rotate to 1 and
            // -3; less one and halved, that is source offset 0 across and 2 up.
            Integer dx = 2 * (x - Center.X) + 1, dy = 2 * (y - Center.Y) + 1;
            Integer sx = Center.X + Div(Integer(Round(dx * c - dy * sn)) - 1, 2);
            Integer sy = Center.Y + Div(Integer(Round(dx * sn + dy * c)) - 1, 2);
            if (sx >= 0 && sx < FWidth && sy >= 0 && sy < FHeight) result[std::size_t(y) * FWidth + x] = Pixels[sy][sx];
        }
    for (Integer j = 0; j < FHeight; ++j)
        std::memcpy(Pixels[j], &result[std::size_t(j) * FWidth], std::size_t(FWidth) * 3);
}

} // namespace velmora
