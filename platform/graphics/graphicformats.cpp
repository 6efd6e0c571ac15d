/*
 * Keeps a decoded picture as a bitmap plus a flag for its alpha, and turns PNG, JPEG and icon
 * bytes into that form and, except for JPEG, back again. Loading reads the stream, decodes it to a
 * TRasterImage and hands that to SetFromImage, which stores pixels and flag and announces the
 * change; saving goes the other way through Image(). The pixels stay in straight alpha, and Draw
 * multiplies them out in a temporary copy. The icon code picks one image out of an icon file's
 * directory and writes files that hold a single 32-bit image.
 */
#include "platform/graphics/graphicformats.h"

#include "platform/graphics/bmpcodec.h"
#include "platform/graphics/jpegcodec.h"
#include "platform/graphics/pngcodec.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/rop.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// ---- TRasterGraphic

TRasterGraphic::TRasterGraphic() : FImage(std::make_unique<TBitmap>()) {}

TRasterGraphic::~TRasterGraphic() = default;

void TRasterGraphic::SetFromImage(const TRasterImage& Image) {
    FImage->SetImage(Image);
    // Set together with the pixels and before Changed, because Draw and Image() choose the opaque
    // or the blended path by this flag.
    FHasAlpha = Image.HasAlpha;
    Changed(this);
}

TRasterImage TRasterGraphic::Image() const {
    TRasterImage img = FImage->ToImage();
    if (FHasAlpha) {
        // The alpha is the picture's own: ToImage only keeps it for 32 bits.
        TPixelView v = FImage->GetSurface()->PixelView();
        for (Integer y = 0; y < img.Height; ++y)
            std::memcpy(&img.Pixels[std::size_t(y) * img.Width], v.Row(y), std::size_t(img.Width) * 4);
        img.HasAlpha = true;
        img.BitDepth = 32;
    }
    return img;
}

void TRasterGraphic::SetWidth(Integer Value) {
    FImage->SetWidth(Value);
    Changed(this);
}

void TRasterGraphic::SetHeight(Integer Value) {
    FImage->SetHeight(Value);
    Changed(this);
}

void TRasterGraphic::Assign(TPersistent* Source) {
    if (auto* r = dynamic_cast<TRasterGraphic*>(Source)) {
        if (r == this) return;
        FImage->Assign(r->FImage.get());
        FHasAlpha = r->FHasAlpha;
        Changed(this);
        return;
    }
    if (auto* b = dynamic_cast<TBitmap*>(Source)) {
        FImage->Assign(b);
        // A plain bitmap counts as opaque whatever its top bytes hold, so Draw will not blend it.
        FHasAlpha = false;
        Changed(this);
        return;
    }
    TGraphic::Assign(Source);
}

void TRasterGraphic::AssignTo(TPersistent* Dest) {
    if (auto* b = dynamic_cast<TBitmap*>(Dest)) {
        b->Assign(FImage.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TRasterGraphic::Draw(TCanvas* ACanvas, const TRect& Rect) {
    if (GetEmpty()) return;
    if (!FHasAlpha) {
        static_cast<TGraphic*>(FImage.get())->Draw(ACanvas, Rect);
        return;
    }
    // Blending wants premultiplied colours: a copy is made for each draw.
    TBitmap pre;
    pre.Assign(FImage.get());
    // FImage itself must keep straight alpha for Image() and for saving. A red of 200 at alpha 128
    // becomes about 100 in the copy.
    PremultiplyAlpha(pre.GetSurface()->PixelView());
    pre.GetSurface()->Changed();
    BLENDFUNCTION blend;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(ACanvas->GetHandle(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), pre.GetCanvas()->GetHandle(), 0,
               0, GetWidth(), GetHeight(), blend);
}

// ---- PNG and JPEG

void TPngImage::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    SetFromImage(ReadPng(data.data(), data.size()));
}

void TPngImage::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    TBytes bytes = WritePng(Image());
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

void TJPEGImage::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    SetFromImage(ReadJpeg(data.data(), data.size()));
}

void TJPEGImage::SaveToStream(TStream*) { throw EInvalidGraphicOperation(SJpegNotWritten); }

// ---- icons

namespace {

std::uint32_t U16(const Byte* p) { return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8; }
// Little-endian, read byte by byte, so the data needs no alignment: 01 02 03 04 gives 0x04030201.
// The caller checks the bounds.
std::uint32_t U32(const Byte* p) { return U16(p) | U16(p + 2) << 16; }
void Put16(TBytes& b, std::uint32_t v) {
    b.push_back(Byte(v));
    b.push_back(Byte(v >> 8));
}
void Put32(TBytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

[[noreturn]] void BadIcon() { throw EInvalidGraphic(SInvalidGraphicImage); }

// A DIB entry: header, colour table, the picture at twice its height (the
// picture itself, then the AND mask rows that make pixels transparent).
TRasterImage ReadIconDib(const Byte* data, std::size_t size) {
    if (size < 40) BadIcon();
    std::uint32_t headerSize = U32(data);
    if (headerSize < 40 || headerSize > size) BadIcon();
    auto width = std::int32_t(U32(data + 4)), height2 = std::int32_t(U32(data + 8));
    std::uint32_t bpp = U16(data + 14), compression = U32(data + 16), used = U32(data + 32);
    if (width <= 0 || height2 <= 0 || width > 4096 || height2 > 8192) BadIcon();
    Integer height = height2 / 2;
    TBytes copy(data, data + size);
    // A stored height of 64 means a picture of 32 rows and a mask of 32 rows. ReadDib gets a copy
    // of the header that states 32, so it decodes the colour rows alone.
    std::int32_t h = height;
    std::memcpy(copy.data() + 8, &h, 4); // the picture alone
    TRasterImage img = ReadDib(copy.data(), copy.size());
    std::size_t colours = bpp <= 8 ? (used ? used : (std::size_t(1) << bpp)) : 0;
    // A 40-byte header is followed by three 4-byte channel masks; longer headers hold the masks
    // inside.
    std::size_t masks = compression == BI_BITFIELDS && headerSize == 40 ? 12 : 0;
    std::size_t xorRow = (std::size_t(width) * bpp + 31) / 32 * 4;
    std::size_t andRow = (std::size_t(width) + 31) / 32 * 4;
    // For 16 x 16 at 4 bits with 16 colours: 40 + 64 + 0 + 8 * 16 = 232, and the 4-byte mask rows
    // end at 296.
    std::size_t andAt = headerSize + colours * 4 + masks + xorRow * std::size_t(height);
    // The mask is left out when the pixels bring their own alpha or the data ends before the last
    // mask row.
    if (!img.HasAlpha && andAt + andRow * std::size_t(height) <= size) {
        for (Integer y = 0; y < height; ++y) {
            const Byte* row = data + andAt + andRow * std::size_t(height - 1 - y); // bottom-up
            // The leftmost pixel is the highest bit of its byte: x = 10 tests 0x20 in byte 1.
            for (Integer x = 0; x < width; ++x)
                if (row[x >> 3] & (0x80 >> (x & 7))) {
                    img.At(x, y) &= 0x00FFFFFFu;
                    img.HasAlpha = true;
                }
        }
    }
    return img;
}

} // namespace

TRasterImage ReadIcon(const Byte* data, std::size_t size) {
    if (!data || size < 6 || U16(data) != 0 || (U16(data + 2) != 1 && U16(data + 2) != 2)) BadIcon();
    std::size_t count = U16(data + 4);
    if (count == 0 || 6 + 16 * count > size) BadIcon();
    std::size_t best = 0;
    std::uint32_t bestArea = 0, bestBits = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Byte* e = data + 6 + 16 * i;
        std::uint32_t w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256, bits = U16(e + 6);
        std::uint32_t bytes = U32(e + 8), at = U32(e + 12);
        // Testing the offset first keeps size - at from wrapping below zero. A bad entry rejects
        // the whole file, even if another entry would have been chosen.
        if (at > size || bytes > size - at || bytes == 0) BadIcon();
        // The largest area wins, then the greater depth; on a full tie the earlier entry stays.
        if (w * h > bestArea || (w * h == bestArea && bits > bestBits)) {
            best = i;
            bestArea = w * h;
            bestBits = bits;
        }
    }
    const Byte* e = data + 6 + 16 * best;
    const Byte* img = data + U32(e + 12);
    std::size_t len = U32(e + 8);
    if (DetectImageFormat(img, len) == ifPNG) return ReadPng(img, len);
    return ReadIconDib(img, len);
}

TBytes WriteIcon(const TRasterImage& image) {
    if (image.IsEmpty()) BadIcon();
    Integer w = image.Width, h = image.Height;
    std::size_t andRow = (std::size_t(w) + 31) / 32 * 4;
    // Header, 32-bit rows and mask rows: 16 x 16 takes 40 + 1024 + 64 = 1128 bytes. The directory
    // states this size before the data is written, so it has to match the rows below.
    std::size_t dibSize = 40 + std::size_t(w) * 4 * h + andRow * h;
    TBytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b.push_back(Byte(w >= 256 ? 0 : w));
    b.push_back(Byte(h >= 256 ? 0 : h));
    b.push_back(0);
    b.push_back(0);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, std::uint32_t(dibSize));
    Put32(b, 6 + 16);
    Put32(b, 40);
    Put32(b, std::uint32_t(w));
    Put32(b, std::uint32_t(h * 2));
    Put16(b, 1);
    Put16(b, 32);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (Integer y = h - 1; y >= 0; --y)
        for (Integer x = 0; x < w; ++x) {
            std::uint32_t px = image.At(x, y);
            // Without alpha the top byte may be zero, which a reader of 32-bit icons would take as
            // transparent.
            if (!image.HasAlpha) px |= 0xFF000000u;
            Put32(b, px); // blue, green, red, alpha
        }
    for (Integer y = h - 1; y >= 0; --y) {
        // The mask marks pixels of alpha 0; partly transparent ones stay unmarked and rely on the
        // alpha byte.
        TBytes row(andRow, 0);
        for (Integer x = 0; x < w; ++x)
            if (image.HasAlpha && (image.At(x, y) >> 24) == 0) row[std::size_t(x >> 3)] |= Byte(0x80 >> (x & 7));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

void TIcon::LoadFromStream(TStream* Stream) {
    TBytes data = ReadRestOfStream(Stream);
    SetFromImage(ReadIcon(data.data(), data.size()));
}

void TIcon::SaveToStream(TStream* Stream) {
    if (GetEmpty()) return;
    TRasterImage img = Image();
    img.Palette.clear();
    TBytes bytes = WriteIcon(img);
    Stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
}

} // namespace velmora
