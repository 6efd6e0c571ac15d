/*
 * Converts between BMP or DIB bytes and TRasterImage, whose pixels are 32-bit values with alpha in
 * the top byte, then red, green and blue. Reading goes through a bounds-checked reader: the header
 * is parsed first, because the depth, masks and colour count it yields decide where the colour
 * table and the pixels lie; then either the run-length decoder or the plain row loop fills the
 * image. Writing takes the opposite path: depth, then colour table, then a buffer of the exact
 * final size, filled bottom row first. The image's BitDepth and Palette link the two directions,
 * so a palette picture that is read and saved again can keep its depth and table. Bad input raises
 * EInvalidGraphic before an image is returned.
 */
#include "platform/graphics/bmpcodec.h"

#include "platform/graphics/gdiinternal.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace velmora {

namespace {

[[noreturn]] void Invalid() { throw EInvalidGraphic(SInvalidBitmap); }

// Bounds-checked little-endian reads from the whole buffer.
class TReader {
public:
    // Keeps only the pointer, so the buffer must outlive the reader.
    TReader(const Byte* data, std::size_t size) : FData(data), FSize(size) {}
    std::size_t Size() const { return FSize; }
    // Tests `at` first so that FSize - at cannot wrap, and never forms at + count, which could.
    // With 10 bytes, at 8 and count 2 pass, while count 3 raises.
    void Need(UInt64 at, UInt64 count) const {
        if (at > FSize || count > FSize - at) Invalid();
    }
    Byte U8(std::size_t at) const {
        Need(at, 1);
        return FData[at];
    }
    std::uint16_t U16(std::size_t at) const {
        Need(at, 2);
        return std::uint16_t(FData[at] | FData[at + 1] << 8);
    }
    std::uint32_t U32(std::size_t at) const {
        Need(at, 4);
        return std::uint32_t(FData[at]) | std::uint32_t(FData[at + 1]) << 8 | std::uint32_t(FData[at + 2]) << 16 |
               std::uint32_t(FData[at + 3]) << 24;
    }
    Integer I32(std::size_t at) const { return Integer(U32(at)); }
    const Byte* Ptr(std::size_t at, std::size_t count) const {
        Need(at, count);
        return FData + at;
    }

private:
    const Byte* FData;
    std::size_t FSize;
};

using gdi::TChannel;

// The defaults matter for the 12-byte core header, which has no compression, colour count or mask
// fields: it stays uncompressed, bottom-up and without masks.
struct TDibHeader {
    std::uint32_t HeaderSize = 0;
    Integer Width = 0, Height = 0;
    bool TopDown = false;
    Integer BitCount = 0;
    std::uint32_t Compression = BI_RGB;
    std::uint32_t ColorsUsed = 0;
    bool Core = false;
    std::uint32_t RedMask = 0, GreenMask = 0, BlueMask = 0, AlphaMask = 0;
    bool HasMasks = false;
};

// Reads the header at `at`; answers the offset just after the header and
// any masks that follow it.
std::size_t ReadHeader(const TReader& r, std::size_t at, TDibHeader& h) {
    h.HeaderSize = r.U32(at);
    // The core header has 16-bit unsigned sizes, so its height can't be negative and its rows run
    // bottom-up.
    if (h.HeaderSize == 12) {
        h.Core = true;
        h.Width = r.U16(at + 4);
        h.Height = r.U16(at + 6);
        if (r.U16(at + 8) != 1) Invalid();
        h.BitCount = r.U16(at + 10);
        if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 24) Invalid();
        return at + 12;
    }
    if (h.HeaderSize < 40 || h.HeaderSize > 124) Invalid();
    // Checks the whole declared header, not just the fields read below, because the returned
    // offset skips all of it.
    r.Need(at, h.HeaderSize);
    h.Width = r.I32(at + 4);
    Integer height = r.I32(at + 8);
    if (r.U16(at + 12) != 1) Invalid();
    h.BitCount = r.U16(at + 14);
    h.Compression = r.U32(at + 16);
    h.ColorsUsed = r.U32(at + 32);
    // The lowest 32-bit integer has no positive counterpart, so it must be refused before the
    // negation below.
    if (height == INT32_MIN) Invalid();
    // A negative height marks rows stored from the top; the sign moves into TopDown and Height
    // stays non-negative from here on.
    h.TopDown = height < 0;
    h.Height = height < 0 ? -height : height;
    std::size_t end = at + h.HeaderSize;
    if (h.Compression == BI_BITFIELDS) {
        if (h.BitCount != 16 && h.BitCount != 32) Invalid();
        // Masks live in the larger headers, or follow a plain info header.
        std::size_t masks = h.HeaderSize >= 52 ? at + 40 : end;
        // For a 40-byte header at offset 14 the masks start at 54 and the returned offset becomes
        // 66; for headers of 52 bytes or more they lie inside the header, so the offset is not
        // moved.
        h.RedMask = r.U32(masks);
        h.GreenMask = r.U32(masks + 4);
        h.BlueMask = r.U32(masks + 8);
        // The alpha mask is the fourth one, 12 bytes after red. Shorter headers leave it zero,
        // which the pixel loop takes as opaque.
        if (h.HeaderSize >= 56) h.AlphaMask = r.U32(at + 52);
        if (h.HeaderSize < 52) end += 12;
        h.HasMasks = true;
    } else if (h.Compression == BI_RLE8) {
        if (h.BitCount != 8 || h.TopDown) Invalid();
    } else if (h.Compression == BI_RLE4) {
        if (h.BitCount != 4 || h.TopDown) Invalid();
    } else if (h.Compression != BI_RGB) {
        Invalid(); // embedded JPEG or PNG, or unknown
    }
    // BI_RGB has no depth test of its own above, so this is the check that keeps other depths out
    // of the pixel loop, whose default case assumes 16 or 32 bits.
    if (h.BitCount != 1 && h.BitCount != 4 && h.BitCount != 8 && h.BitCount != 16 && h.BitCount != 24 && h.BitCount != 32)
        Invalid();
    return end;
}

// A table may hold fewer colours than the depth can index, so an index past its end gives opaque
// black instead of an error.
std::uint32_t PaletteColour(const std::vector<std::uint32_t>& palette, std::uint32_t index) {
    return index < palette.size() ? palette[index] : 0xFF000000u;
}

// Works through byte pairs: a non-zero count repeats a value, a zero count introduces an escape.
// It ends at the end-of-bitmap code or once y passes the top row; data that runs out earlier
// raises through the reader.
void DecodeRle(const TReader& r, std::size_t at, const TDibHeader& h, const std::vector<std::uint32_t>& palette,
               TRasterImage& img) {
    const bool four = h.Compression == BI_RLE4;
    // Pixels that a delta jumps over or a short line leaves out are never written, so they show
    // colour 0.
    std::fill(img.Pixels.begin(), img.Pixels.end(), PaletteColour(palette, 0));
    Integer x = 0, y = 0; // y counts rows from the bottom
    auto put = [&](std::uint32_t index) {
        // Pixels outside the image are dropped but x still advances, so an overlong run neither
        // wraps into the next row nor writes outside the buffer.
        if (x < img.Width && y < img.Height) img.At(x, img.Height - 1 - y) = PaletteColour(palette, index);
        ++x;
    };
    std::size_t p = at;
    for (;;) {
        Byte count = r.U8(p), value = r.U8(p + 1);
        p += 2;
        if (count > 0) {
            // In the 4-bit form one byte holds two alternating pixels, high nibble first: count 5
            // with value 0x12 gives 1, 2, 1, 2, 1.
            for (Integer i = 0; i < count; ++i) put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta
            x += r.U8(p);
            y += r.U8(p + 1);
            p += 2;
        } else { // absolute run, padded to a 16-bit boundary
            // Five 4-bit pixels take 3 bytes and one of padding, so p moves by 4; three take 2
            // bytes and need none.
            std::size_t bytes = four ? (std::size_t(value) + 1) / 2 : value;
            const Byte* run = r.Ptr(p, bytes);
            for (Integer i = 0; i < value; ++i) put(four ? ((i % 2 == 0) ? run[i / 2] >> 4 : run[i / 2] & 0x0F) : run[i]);
            p += bytes + (bytes & 1);
        }
        if (y >= img.Height) return; // nothing more can land
    }
}

TRasterImage DecodeDib(const TReader& r, std::size_t headerAt, std::size_t bitsAt /* 0: right after the colour table */) {
    TDibHeader h;
    std::size_t at = ReadHeader(r, headerAt, h);
    // Must come before the image is allocated, since the sizes are straight from the input.
    if (h.Width <= 0 || h.Height <= 0 || !ImageSizeAllowed(h.Width, h.Height)) Invalid();

    // Colour table: RGBQUADs (RGBTRIPLEs for core headers).
    std::size_t entry = h.Core ? 3 : 4;
    // Held in 64 bits so that a 32-bit count times the entry size can't wrap before the bounds
    // check.
    UInt64 colours = h.ColorsUsed;
    if (h.BitCount <= 8) {
        // Zero stands for the full table of the depth, such as 16 entries for 4 bits.
        if (colours == 0) colours = UInt64(1) << h.BitCount;
        if (colours > 256) Invalid();
    }
    // Above 8 bits a table may still be declared; it is not read, but it counts towards where the
    // pixels begin when no offset was given.
    r.Need(at, colours * entry);
    std::vector<std::uint32_t> palette;
    if (h.BitCount <= 8)
        for (std::size_t i = 0; i < colours; ++i) {
            const Byte* q = r.Ptr(at + i * entry, 3);
            palette.push_back(0xFF000000u | std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0]);
        }
    if (bitsAt == 0) bitsAt = at + std::size_t(colours * entry);

    TRasterImage img(h.Width, h.Height);
    // WriteBmp falls back on this depth when called with depth 0, and its palette map reuses the
    // table stored below.
    img.BitDepth = h.BitCount;
    img.Palette = palette;
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
        DecodeRle(r, bitsAt, h, palette, img);
        return img;
    }

    // Rows are rounded up to 4 bytes: 3 pixels of 24 bits are 72 bits, so (72 + 31) / 32 = 3
    // words, or 12 bytes.
    const UInt64 stride = ((UInt64(h.Width) * UInt64(h.BitCount) + 31) / 32) * 4;
    r.Need(bitsAt, stride * UInt64(h.Height));

    TChannel red, green, blue, alpha;
    bool alphaFromBytes = false; // 32-bit BI_RGB: the fourth byte, when any is set
    if (h.HasMasks) {
        red = TChannel(h.RedMask);
        green = TChannel(h.GreenMask);
        blue = TChannel(h.BlueMask);
        alpha = TChannel(h.AlphaMask);
    } else if (h.BitCount == 16) {
        // Without masks, 16-bit pixels are 5-5-5 and the top bit is ignored.
        red = TChannel(0x7C00);
        green = TChannel(0x03E0);
        blue = TChannel(0x001F);
    } else if (h.BitCount == 32) {
        red = TChannel(0x00FF0000);
        green = TChannel(0x0000FF00);
        blue = TChannel(0x000000FF);
        alphaFromBytes = true;
    }
    bool anyAlpha = false;
    for (Integer fy = 0; fy < h.Height; ++fy) {
        const Byte* row = r.Ptr(bitsAt + std::size_t(stride) * std::size_t(fy), std::size_t(stride));
        // The first stored row is the bottom of the picture unless the header said top-down.
        std::uint32_t* out = &img.At(0, h.TopDown ? fy : h.Height - 1 - fy);
        for (Integer x = 0; x < h.Width; ++x) {
            std::uint32_t px;
            switch (h.BitCount) {
            // The leftmost pixel sits in the highest bits: x = 0 is bit 7 of its byte, x = 9 is
            // bit 6 of the second.
            case 1: px = PaletteColour(palette, (row[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: px = PaletteColour(palette, (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F); break;
            case 8: px = PaletteColour(palette, row[x]); break;
            case 24: px = 0xFF000000u | std::uint32_t(row[3 * x + 2]) << 16 | std::uint32_t(row[3 * x + 1]) << 8 | row[3 * x]; break;
            default: {
                std::uint32_t v = h.BitCount == 16 ? std::uint32_t(row[2 * x] | row[2 * x + 1] << 8)
                                                   : std::uint32_t(row[4 * x]) | std::uint32_t(row[4 * x + 1]) << 8 |
                                                         std::uint32_t(row[4 * x + 2]) << 16 | std::uint32_t(row[4 * x + 3]) << 24;
                // With masks, a missing alpha mask means opaque. Without them the raw fourth byte
                // is taken, and whether it really was alpha is only known after the last pixel.
                std::uint32_t a = alphaFromBytes ? v >> 24 : (alpha.Mask ? alpha.Get(v) : 0xFF);
                if (alphaFromBytes && a) anyAlpha = true;
                px = a << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
            }
            }
            out[x] = px;
        }
    }
    // A 32-bit BI_RGB image whose fourth bytes are all zero has no alpha:
    // it is opaque, not invisible.
    if (alphaFromBytes && !anyAlpha)
        for (std::uint32_t& px : img.Pixels) px |= 0xFF000000u;
    // Looks at the finished pixels rather than the header, so an image with an alpha channel that
    // is 0xFF throughout counts as having none.
    img.HasAlpha = std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t px) { return (px >> 24) != 0xFF; });
    return img;
}

} // namespace

// Expects the 14-byte file header in front of the DIB. A pixel offset of 0 is passed on as "right
// after the colour table"; any other must leave room for the smallest info header, so 26 is the
// least.
TRasterImage ReadBmp(const Byte* data, std::size_t size) {
    if (!data) Invalid();
    TReader r(data, size);
    if (r.U8(0) != 'B' || r.U8(1) != 'M') Invalid();
    std::uint32_t offBits = r.U32(10);
    if (offBits != 0 && offBits < 14 + 12) Invalid();
    if (offBits > size) Invalid();
    return DecodeDib(r, 14, offBits);
}

// For a DIB without the file header: there is no stored pixel offset, so the pixels are taken to
// follow the colour table directly.
TRasterImage ReadDib(const Byte* data, std::size_t size) {
    if (!data) Invalid();
    return DecodeDib(TReader(data, size), 0, 0);
}

// ---------------------------------------------------------------- writing

namespace {

// Put16 and Put32 do no bounds check; the buffer must already have its full size.
void Put16(TBytes& b, std::size_t at, std::uint32_t v) {
    b[at] = Byte(v);
    b[at + 1] = Byte(v >> 8);
}
void Put32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = Byte(v >> (8 * i));
}

// The fallback tables hold exactly 2, 16 or 256 entries, the last as 216 cube colours in steps of
// 51 followed by 40 greys from 0 to 255.
std::vector<std::uint32_t> StandardPalette(Integer bits) {
    if (bits == 1) return {0xFF000000u, 0xFFFFFFFFu};
    if (bits == 4)
        return {0xFF000000u, 0xFF800000u, 0xFF008000u, 0xFF808000u, 0xFF000080u, 0xFF800080u, 0xFF008080u, 0xFFC0C0C0u,
                0xFF808080u, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFF00u, 0xFF0000FFu, 0xFFFF00FFu, 0xFF00FFFFu, 0xFFFFFFFFu};
    std::vector<std::uint32_t> p; // 6 x 6 x 6 colour cube and 40 greys
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(0xFF000000u | std::uint32_t(r * 51) << 16 | std::uint32_t(g * 51) << 8 | std::uint32_t(b * 51));
    for (int i = 0; i < 40; ++i) {
        std::uint32_t v = std::uint32_t(i * 255 / 39);
        p.push_back(0xFF000000u | v << 16 | v << 8 | v);
    }
    return p;
}

// Chooses the colour table for a palette depth and turns pixels into indexes. The image's own
// table wins if it fits, next the picture's distinct colours if they fit, and last the standard
// table. Alpha is ignored throughout.
class TPaletteMap {
public:
    TPaletteMap(const TRasterImage& img, Integer bits) {
        std::size_t limit = std::size_t(1) << bits;
        if (!img.Palette.empty() && img.Palette.size() <= limit) {
            FPalette = img.Palette;
        } else {
            for (std::uint32_t px : img.Pixels) {
                std::uint32_t rgb = px & 0xFFFFFFu;
                if (FIndex.count(rgb)) continue;
                // Reached only for a colour not seen before, so exactly `limit` distinct colours
                // still fit; one more empties the table and selects the standard one. It also
                // keeps the index within a Byte.
                if (FIndex.size() == limit) {
                    FPalette.clear();
                    break;
                }
                FIndex.emplace(rgb, Byte(FPalette.size()));
                FPalette.push_back(0xFF000000u | rgb);
            }
            if (FPalette.empty()) FPalette = StandardPalette(bits);
        }
        // Rebuilt because after giving up above it still maps colours to positions in the
        // discarded table. emplace keeps the first entry, so a colour listed twice gets its lower
        // index.
        FIndex.clear();
        for (std::size_t i = 0; i < FPalette.size(); ++i) FIndex.emplace(FPalette[i] & 0xFFFFFFu, Byte(i));
    }
    const std::vector<std::uint32_t>& Palette() const { return FPalette; }
    // Falls back to the smallest squared RGB distance, the lower index winning a tie. With only
    // black and white, 0x808080 is 3 * 128 * 128 = 49152 from black and 48387 from white, so it
    // becomes white.
    Byte IndexOf(std::uint32_t px) {
        std::uint32_t rgb = px & 0xFFFFFFu;
        auto it = FIndex.find(rgb);
        if (it != FIndex.end()) return it->second;
        Byte best = 0;
        Int64 bestDist = INT64_MAX;
        for (std::size_t i = 0; i < FPalette.size(); ++i) {
            Int64 d = 0;
            for (int ch = 0; ch < 3; ++ch) {
                Int64 a = (rgb >> (8 * ch)) & 0xFF, b = (FPalette[i] >> (8 * ch)) & 0xFF;
                d += (a - b) * (a - b);
            }
            if (d < bestDist) {
                bestDist = d;
                best = Byte(i);
            }
        }
        // Remembers the match, so the table is searched once per distinct colour rather than once
        // per pixel.
        FIndex.emplace(rgb, best);
        return best;
    }

private:
    std::vector<std::uint32_t> FPalette;
    std::unordered_map<std::uint32_t, Byte> FIndex;
};

} // namespace

// A depth of 0 means the image's own, rounded up to one that can be written (16 becomes 24). An
// explicit depth must be 1, 4, 8, 24 or 32, otherwise EInvalidGraphicOperation is raised.
TBytes WriteBmp(const TRasterImage& image, Integer bitDepth) {
    if (image.IsEmpty() || image.Pixels.size() != std::size_t(image.Width) * std::size_t(image.Height))
        throw EInvalidGraphicOperation(SInvalidImageSize);
    Integer bits = bitDepth ? bitDepth : image.BitDepth;
    if (bitDepth == 0) bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : bits <= 24 ? 24 : 32;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) throw EInvalidGraphicOperation(SInvalidBitmap);

    std::unique_ptr<TPaletteMap> map;
    if (bits <= 8) map = std::make_unique<TPaletteMap>(image, bits);
    const std::size_t colours = map ? map->Palette().size() : 0;
    const std::size_t stride = ((std::size_t(image.Width) * std::size_t(bits) + 31) / 32) * 4;
    // A 3 x 2 picture at 24 bits has no table, so its pixels start at 54 and the file is 54 + 2 *
    // 12 = 78 bytes.
    const std::size_t offBits = 14 + 40 + colours * 4;
    const std::size_t total = offBits + stride * std::size_t(image.Height);
    // The zero fill is needed: the 1-bit and 4-bit cases below only OR bits in, and row padding is
    // never written.
    TBytes b(total, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, std::uint32_t(total));
    Put32(b, 10, std::uint32_t(offBits));
    Put32(b, 14, 40);
    Put32(b, 18, std::uint32_t(image.Width));
    Put32(b, 22, std::uint32_t(image.Height)); // bottom-up
    Put16(b, 26, 1);
    Put16(b, 28, std::uint32_t(bits));
    Put32(b, 30, BI_RGB);
    Put32(b, 34, std::uint32_t(stride * std::size_t(image.Height)));
    // The real count must be stored, as the table may be shorter than the depth allows and a 0
    // would be read as a full one.
    Put32(b, 46, std::uint32_t(colours));
    for (std::size_t i = 0; i < colours; ++i) Put32(b, 54 + 4 * i, map->Palette()[i] & 0xFFFFFFu);
    for (Integer y = 0; y < image.Height; ++y) {
        Byte* row = &b[offBits + stride * std::size_t(image.Height - 1 - y)];
        for (Integer x = 0; x < image.Width; ++x) {
            std::uint32_t px = image.At(x, y);
            switch (bits) {
            // Several pixels share a byte, so each is shifted to its place, leftmost highest,
            // mirroring the shifts in DecodeDib.
            case 1: row[x / 8] |= Byte(map->IndexOf(px) << (7 - x % 8)); break;
            case 4: row[x / 2] |= Byte(map->IndexOf(px) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = map->IndexOf(px); break;
            case 24:
                row[3 * x] = Byte(px);
                row[3 * x + 1] = Byte(px >> 8);
                row[3 * x + 2] = Byte(px >> 16);
                break;
            default:
                row[4 * x] = Byte(px);
                row[4 * x + 1] = Byte(px >> 8);
                row[4 * x + 2] = Byte(px >> 16);
                row[4 * x + 3] = Byte(px >> 24);
            }
        }
    }
    return b;
}

} // namespace velmora
