// DIB sections and the DIB transfer calls. One format object reads and
// writes the pixels of every DIB layout; sections keep their bytes and the
// surface level with a three-way comparison against shadow copies.
#include "platform/graphics/dib.h"

#include "platform/graphics/gdiinternal.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/rectlist.h"
#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace velmora {

using namespace gdi;

namespace {

// Longest side ParseInfo accepts. SetDIBitsToDevice also cuts its unsigned extents to this before
// turning them into signed ones.
constexpr Integer MaxDibSide = 32767;

// Tells whether the set bits form one unbroken run. Shifted down to bit 0, a run plus one shares
// no bit with itself: 0x07E0 becomes 0x3F, and 0x3F & 0x40 is 0. 0x0500 becomes 5, and 5 & 6 is 4,
// so it is refused. An empty mask is refused too, which is why ParseInfo tests alpha apart.
bool Contiguous(std::uint32_t mask) {
    if (!mask) return false;
    std::uint32_t m = mask >> std::countr_zero(mask);
    return (m & (m + 1)) == 0;
}

// What a caller hands in with a BITMAPINFO, read and checked.
enum TParseMode {
    pmIn,  // pixels come from the caller: colour table and masks are read
    pmOut, // pixels go to the caller: only the layout matters
};

// The layout of one DIB and the conversions between its raw values and surface pixels. ParseInfo
// fills it; Get and Put move raw values in a row of bytes, ToPixel and FromPixel translate them,
// and neither pair checks x against Width.
class TDibFormat {
public:
    Integer Width = 0;
    Integer Height = 0; // rows, always positive
    bool TopDown = false;
    Integer BitCount = 0;
    DWORD Compression = BI_RGB;
    std::uint32_t Masks[3] = {0, 0, 0}; // red, green, blue (16 and 32 bits)
    std::uint32_t AlphaMask = 0;
    std::vector<std::uint32_t> Colors; // 0xRRGGBB, palette depths
    // The pixels of a monochrome bitmap are black or white, whatever their
    // table's order.
    bool MonoSurface = false;

    std::size_t Stride() const { return std::size_t(DibRowBytes(Width, BitCount)); }
    std::size_t ImageBytes() const { return Stride() * std::size_t(Height); }
    // Where top-down row y is stored.
    std::size_t RowOffset(Integer y) const { return std::size_t(TopDown ? y : Height - 1 - y) * Stride(); }
    // Bytes of a row that hold pixels (the rest is padding).
    std::size_t PixelBytes() const { return (std::size_t(Width) * std::size_t(BitCount) + 7) / 8; }

    // 32-bit pixels stored as blue, green, red and a fourth byte: copied as
    // they are, alpha included.
    bool Direct32() const {
        return BitCount == 32 && (Compression == BI_RGB || (Masks[0] == 0xFF0000 && Masks[1] == 0xFF00 && Masks[2] == 0xFF));
    }

    // Masks and the channel converters built from them must change together: ToPixel and FromPixel
    // work through the channels, while SameLayout and the reported headers use Masks.
    void SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a = 0) {
        Masks[0] = r;
        Masks[1] = g;
        Masks[2] = b;
        AlphaMask = a;
        FR = TChannel(r);
        FG = TChannel(g);
        FB = TChannel(b);
        FA = TChannel(a);
    }

    // True when raw values can be copied from one format to the other. Row order and colour tables
    // are not compared, so a caller that copies palette indexes has to settle the table itself, as
    // GetDIBits and SetDIBits do.
    bool SameLayout(const TDibFormat& o) const {
        if (BitCount != o.BitCount) return false;
        if (BitCount == 16) return Masks[0] == o.Masks[0] && Masks[1] == o.Masks[1] && Masks[2] == o.Masks[2];
        if (BitCount == 32)
            return Direct32() == o.Direct32() &&
                   (Direct32() || (Masks[0] == o.Masks[0] && Masks[1] == o.Masks[1] && Masks[2] == o.Masks[2] &&
                                   AlphaMask == o.AlphaMask));
        // The remaining depths have a single arrangement of bits each.
        return true;
    }

    // The raw value of pixel x of a row, and its replacement.
    std::uint32_t Get(const Byte* row, Integer x) const {
        switch (BitCount) {
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 7 - 2 = 5.
        // With 4 bits, even pixels likewise sit in the high half.
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        case 8: return row[x];
        case 16: return std::uint32_t(row[2 * x]) | std::uint32_t(row[2 * x + 1]) << 8;
        case 24:
            return std::uint32_t(row[3 * x]) | std::uint32_t(row[3 * x + 1]) << 8 | std::uint32_t(row[3 * x + 2]) << 16;
        default: {
            const Byte* p = row + 4 * std::size_t(x);
            return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        }
        }
    }

    // The counterpart of Get. Below 8 bits several pixels share a byte, so the neighbours' bits
    // are read back and kept.
    void Put(Byte* row, Integer x, std::uint32_t v) const {
        switch (BitCount) {
        case 1: {
            Byte bit = Byte(0x80 >> (x & 7));
            row[x >> 3] = (v & 1) ? Byte(row[x >> 3] | bit) : Byte(row[x >> 3] & ~bit);
            break;
        }
        case 4:
            row[x >> 1] = (x & 1) ? Byte((row[x >> 1] & 0xF0) | (v & 0x0F)) : Byte((row[x >> 1] & 0x0F) | (v & 0x0F) << 4);
            break;
        case 8: row[x] = Byte(v); break;
        case 16:
            row[2 * x] = Byte(v);
            row[2 * x + 1] = Byte(v >> 8);
            break;
        case 24:
            row[3 * x] = Byte(v);
            row[3 * x + 1] = Byte(v >> 8);
            row[3 * x + 2] = Byte(v >> 16);
            break;
        default:
            for (int i = 0; i < 4; ++i) row[4 * std::size_t(x) + std::size_t(i)] = Byte(v >> (8 * i));
            break;
        }
    }

    // A raw value as a surface pixel (0xAARRGGBB).
    std::uint32_t ToPixel(std::uint32_t v) const {
        switch (BitCount) {
        case 1:
        case 4:
        // A table may be shorter than the depth allows (biClrUsed), so an index past its end shows
        // as opaque black instead of reading beyond the vector.
        case 8: return 0xFF000000u | (v < Colors.size() ? Colors[v] : 0);
        case 24: return 0xFF000000u | v;
        default:
            // Must come before the masks are applied: a direct value keeps its fourth byte even
            // when AlphaMask is 0, where the general path would make the pixel opaque.
            if (Direct32()) return v;
            return (AlphaMask ? FA.Get(v) : 0xFF) << 24 | FR.Get(v) << 16 | FG.Get(v) << 8 | FB.Get(v);
        }
    }

    // A surface pixel as a raw value: palette depths take the nearest entry
    // (cached by the caller's map).
    std::uint32_t FromPixel(std::uint32_t px, std::unordered_map<std::uint32_t, std::uint32_t>& cache) const {
        switch (BitCount) {
        case 1:
        case 4:
        case 8: {
            std::uint32_t rgb = px & 0xFFFFFF;
            // Anything but pure black counts as white here, before the search, so the result does
            // not depend on distances to the table's entries.
            if (MonoSurface) rgb = rgb ? 0xFFFFFF : 0;
            auto it = cache.find(rgb);
            if (it != cache.end()) return it->second;
            auto i = std::uint32_t(NearestColorIndex(Colors.data(), Colors.size(), rgb));
            cache.emplace(rgb, i);
            return i;
        }
        case 24: return px & 0xFFFFFF;
        default:
            if (Direct32()) return px;
            return FR.Put((px >> 16) & 0xFF) | FG.Put((px >> 8) & 0xFF) | FB.Put(px & 0xFF) |
                   (AlphaMask ? FA.Put(px >> 24) : 0);
        }
    }

private:
    TChannel FR, FG, FB, FA;
};

// The colour table's first byte in the caller's BITMAPINFO (it runs on past
// the declared one-element array).
const Byte* ColorTableOf(const BITMAPINFO* bmi) {
    return reinterpret_cast<const Byte*>(bmi) + bmi->bmiHeader.biSize;
}
Byte* ColorTableOf(BITMAPINFO* bmi) { return reinterpret_cast<Byte*>(bmi) + bmi->bmiHeader.biSize; }

// The sizes also decide where masks are read: from 52 bytes up the colour masks lie inside the
// header, from 56 the alpha mask does as well.
bool KnownHeaderSize(DWORD size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

// Copied bytewise because the address comes from the caller's memory and need not be aligned for a
// 32-bit read.
std::uint32_t ReadU32(const Byte* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Reads and checks a BITMAPINFO. In pmIn, the colour table (palette
// depths) and masks (BI_BITFIELDS) are read; a DIB_PAL_COLORS table is
// resolved through the DC's palette.
bool ParseInfo(const BITMAPINFO* bmi, UINT usage, TDC* dc, TParseMode mode, TDibFormat& f) {
    if (!bmi || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (!KnownHeaderSize(h.biSize) || h.biPlanes != 1) return false;
    // The lower bound on biHeight is checked before the sign is removed below, so the negation
    // cannot overflow. Zero sizes are refused, hence later code can count on at least one row and
    // one pixel.
    if (h.biWidth <= 0 || h.biWidth > MaxDibSide || h.biHeight == 0 || h.biHeight < -MaxDibSide ||
        h.biHeight > MaxDibSide)
        return false;
    f.Width = h.biWidth;
    f.TopDown = h.biHeight < 0;
    f.Height = f.TopDown ? -h.biHeight : h.biHeight;
    if (Int64(f.Width) * f.Height > GetMaxImagePixels()) return false;
    f.BitCount = h.biBitCount;
    if (f.BitCount != 1 && f.BitCount != 4 && f.BitCount != 8 && f.BitCount != 16 && f.BitCount != 24 &&
        f.BitCount != 32)
        return false;
    f.Compression = h.biCompression;
    if (f.Compression == BI_BITFIELDS) {
        if (f.BitCount != 16 && f.BitCount != 32) return false;
    } else if (f.Compression != BI_RGB) {
        return false;
    }
    // The check applies to each depth, even those without a table to resolve.
    if (usage == DIB_PAL_COLORS && !dc) return false;

    // Default layouts; BI_BITFIELDS on the way out asks for 5-6-5 and 8-8-8.
    if (f.BitCount == 16) {
        // For 16 bits the plain BI_RGB layout is 5-5-5, with the top bit unused.
        if (f.Compression == BI_BITFIELDS) f.SetMasks(0xF800, 0x07E0, 0x001F);
        else f.SetMasks(0x7C00, 0x03E0, 0x001F);
    } else if (f.BitCount == 32) {
        f.SetMasks(0xFF0000, 0xFF00, 0xFF);
    }
    if (mode == pmOut) return true;

    if (f.Compression == BI_BITFIELDS) {
        // The masks sit in the larger headers, or follow a 40-byte one.
        const Byte* at = h.biSize >= 52 ? reinterpret_cast<const Byte*>(bmi) + 40 : ColorTableOf(bmi);
        std::uint32_t r = ReadU32(at), g = ReadU32(at + 4), b = ReadU32(at + 8);
        // A shorter header has no alpha mask; 0 then makes the pixels opaque, unless the layout is
        // a direct one.
        std::uint32_t a = h.biSize >= 56 ? ReadU32(reinterpret_cast<const Byte*>(bmi) + 52) : 0;
        // Masks of a 16-bit DIB may not reach past the 16 bits that a pixel has.
        std::uint32_t limit = f.BitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (std::uint32_t m : {r, g, b})
            if (!Contiguous(m) || (m & ~limit)) return false;
        if (a && (!Contiguous(a) || (a & ~limit))) return false;
        // Channels may not share bits; otherwise storing one would alter another in FromPixel,
        // which simply ORs them together.
        if ((r & g) || (r & b) || (g & b) || ((r | g | b) & a)) return false;
        f.SetMasks(r, g, b, a);
    }
    if (f.BitCount <= 8) {
        DWORD most = DWORD(1) << f.BitCount;
        // A count of 0 stands for the full table, 16 entries at 4 bits. A larger count than the
        // depth can index is refused.
        DWORD count = h.biClrUsed ? h.biClrUsed : most;
        if (count > most) return false;
        const Byte* table = ColorTableOf(bmi);
        // The new entries start at 0, so a palette index that is out of range below leaves its
        // colour black.
        f.Colors.resize(count);
        if (usage == DIB_RGB_COLORS) {
            for (DWORD i = 0; i < count; ++i) {
                // Table entries are stored blue, green, red and an unused byte; Colors holds them
                // with red highest.
                const Byte* q = table + 4 * i;
                f.Colors[i] = std::uint32_t(q[2]) << 16 | std::uint32_t(q[1]) << 8 | q[0];
            }
        } else {
            // With DIB_PAL_COLORS the table holds 16-bit indexes into the DC's palette, two bytes
            // apart. They are resolved to colours now, so later changes to the palette do not
            // reach this format.
            TPaletteObject* pal = dc->St.Palette ? dc->St.Palette : StockPalette();
            for (DWORD i = 0; i < count; ++i) {
                Word index;
                std::memcpy(&index, table + 2 * i, 2);
                if (index < pal->Entries.size()) {
                    const PALETTEENTRY& e = pal->Entries[index];
                    f.Colors[i] = std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
                }
            }
        }
    }
    return true;
}

// The bytes a caller's rows take: false when biSizeImage says the buffer is
// smaller.
bool RowsFit(const BITMAPINFO* bmi, const TDibFormat& f, std::size_t rows) {
    DWORD given = bmi->bmiHeader.biSizeImage;
    return given == 0 || UInt64(given) >= UInt64(f.Stride()) * rows;
}

// Either order will do. Missing entries count as black, so a table with one white entry passes as
// well.
bool BlackAndWhite(const std::vector<std::uint32_t>& colors) {
    std::uint32_t a = colors.size() > 0 ? colors[0] : 0, b = colors.size() > 1 ? colors[1] : 0;
    return (a == 0 && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0);
}

// A colour as a monochrome bitmap holds it.
std::uint32_t MonoPixel(std::uint32_t px) {
    Integer sum = Integer((px >> 16) & 0xFF) + Integer((px >> 8) & 0xFF) + Integer(px & 0xFF);
    return sum >= 384 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Never destroyed: sections held by other statics may be freed after it
// would have been.
std::unordered_set<TBitmapObject*>& Sections() {
    static auto* sections = new std::unordered_set<TBitmapObject*>;
    return *sections;
}

} // namespace

namespace gdi {

// What makes a bitmap a section. Bits is the address handed to the program; it points into OwnBits
// or, when Shared, into the surface. The shadows record the last state in which bytes and surface
// agreed.
struct TDibData {
    TBitmapObject* Owner = nullptr;
    TDibFormat Format;
    BITMAPINFOHEADER Header;
    Byte* Bits = nullptr;
    // A top-down 32-bit section whose rows are laid out as its surface's
    // are is its surface's memory: nothing to bring level, no shadows.
    bool Shared = false;
    std::unique_ptr<Byte[]> OwnBits;
    // Laid out exactly as Bits, padding and row order included, so one RowOffset serves both.
    std::vector<Byte> BitsShadow;
    // Top-down rows of Width pixels without padding, which may differ from the surface's own
    // stride.
    std::vector<std::uint32_t> SurfaceShadow;

    Byte* Row(Integer y) { return Bits + Format.RowOffset(y); }
    // If creation fails before the bitmap is entered, Owner is still null and the erase finds
    // nothing.
    ~TDibData() { Sections().erase(Owner); }
};

// Defined here because deleting needs the complete type.
void TDibDataDelete::operator()(TDibData* data) const { delete data; }

} // namespace gdi

namespace {

// Shows the whole of the bytes on the surface and takes both as the new
// shadows.
void Reload(TBitmapObject& bm) {
    TDibData& d = *bm.Dib;
    const TDibFormat& f = d.Format;
    if (d.Shared) return;
    TPixelView v = bm.Surface->PixelView();
    for (Integer y = 0; y < f.Height; ++y) {
        const Byte* row = d.Row(y);
        std::uint32_t* out = v.Row(y);
        for (Integer x = 0; x < f.Width; ++x) out[x] = f.ToPixel(f.Get(row, x));
        std::memcpy(d.SurfaceShadow.data() + std::size_t(y) * std::size_t(f.Width), out, std::size_t(f.Width) * 4);
    }
    std::memcpy(d.BitsShadow.data(), d.Bits, f.ImageBytes());
    bm.Surface->Changed();
}

} // namespace

namespace gdi {

// Brings bytes and surface level, pixel by pixel. Whichever side differs from its shadow has
// changed and is copied to the other; where both have, the bytes win because they are tested
// first. Afterwards both shadows hold the common state.
void SyncDib(TBitmapObject* bm) {
    if (!bm || !bm->Dib) return;
    TDibData& d = *bm->Dib;
    if (d.Shared) {
        bm->Surface->Changed(); // the bytes may have been written
        return;
    }
    const TDibFormat& f = d.Format;
    TPixelView v = bm->Surface->PixelView();
    const std::size_t pixelBytes = f.PixelBytes(), width = std::size_t(f.Width);
    std::unordered_map<std::uint32_t, std::uint32_t> cache;
    bool surfaceChanged = false;
    for (Integer y = 0; y < f.Height; ++y) {
        Byte* row = d.Row(y);
        Byte* rowShadow = d.BitsShadow.data() + f.RowOffset(y);
        std::uint32_t* px = v.Row(y);
        std::uint32_t* pxShadow = d.SurfaceShadow.data() + std::size_t(y) * width;
        bool bitsDiffer = std::memcmp(row, rowShadow, pixelBytes) != 0;
        bool pixelsDiffer = std::memcmp(px, pxShadow, width * 4) != 0;
        // An untouched row costs two comparisons and no conversion.
        if (!bitsDiffer && !pixelsDiffer) continue;
        for (Integer x = 0; x < f.Width; ++x) {
            std::uint32_t raw = f.Get(row, x);
            if (bitsDiffer && raw != f.Get(rowShadow, x)) {
                px[x] = f.ToPixel(raw); // written through the bits
                surfaceChanged = true;
            } else if (pixelsDiffer && px[x] != pxShadow[x]) {
                // The format may hold less than the surface does, so the stored value is read back
                // and the surface takes that. In a 24-bit section 0x80123456 is stored as 0x123456
                // and returns as 0xFF123456. Left as it was, the pixel would show something the
                // bytes do not hold.
                raw = f.FromPixel(px[x], cache); // drawn through a DC
                f.Put(row, x, raw);
                std::uint32_t held = f.ToPixel(raw);
                if (held != px[x]) {
                    px[x] = held;
                    surfaceChanged = true;
                }
            }
        }
        // The whole row is copied, padding included, although the comparison stops at pixelBytes.
        std::memcpy(rowShadow, row, f.Stride());
        std::memcpy(pxShadow, px, width * 4);
    }
    // Reported just when this function itself wrote to the surface; pixels that merely moved to
    // the bytes leave it as it was.
    if (surfaceChanged) bm->Surface->Changed();
}

void SyncAllDibs() {
    for (TBitmapObject* bm : Sections()) SyncDib(bm);
}

// The bitmap must be a section. A null buffer asks for the size; a buffer too small for DIBSECTION
// gets the BITMAP part alone, and one smaller than that gets nothing and 0.
Integer GetDibObject(TBitmapObject* bm, Integer size, void* buffer) {
    TDibData& d = *bm->Dib;
    DIBSECTION ds;
    ds.dsBm.bmWidth = d.Format.Width;
    // The height is positive here even for a top-down section; the header in dsBmih keeps the
    // caller's sign.
    ds.dsBm.bmHeight = d.Format.Height;
    ds.dsBm.bmWidthBytes = Integer(d.Format.Stride());
    ds.dsBm.bmPlanes = 1;
    ds.dsBm.bmBitsPixel = Word(d.Format.BitCount);
    ds.dsBm.bmBits = d.Bits;
    ds.dsBmih = d.Header;
    if (d.Format.Compression == BI_BITFIELDS)
        for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = d.Format.Masks[i];
    if (!buffer) return Integer(sizeof(DIBSECTION));
    if (size >= Integer(sizeof(DIBSECTION))) {
        std::memcpy(buffer, &ds, sizeof(ds));
        return Integer(sizeof(DIBSECTION));
    }
    if (size >= Integer(sizeof(BITMAP))) {
        std::memcpy(buffer, &ds.dsBm, sizeof(BITMAP));
        return Integer(sizeof(BITMAP));
    }
    return 0;
}

} // namespace gdi

// ---- sections

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* bmi, UINT usage, void** bits, void* section, DWORD) {
    // Cleared first, so each failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    TDC* d = dc ? FindDC(dc) : nullptr;
    // A file mapping as the section's memory is not supported, so a non-null one fails.
    if ((dc && !d) || section) return nullptr;
    TDibFormat f;
    if (!ParseInfo(bmi, usage, d, pmIn, f)) return nullptr;
    // A 1-bit section counts as monochrome when its two colours are black and white; with other
    // colours it gets a 32-bit surface that can show them.
    if (f.BitCount == 1) f.MonoSurface = BlackAndWhite(f.Colors);

    std::unique_ptr<TDibData, TDibDataDelete> data(new TDibData);
    std::unique_ptr<TBitmapObject> bm;
    try {
        bm = std::make_unique<TBitmapObject>(f.Width, f.Height, f.MonoSurface ? 1 : 32);
        TPixelView v = bm->Surface->PixelView();
        // The memory can be shared when no conversion is needed at all: same row order, same pixel
        // layout, same stride. If one of them differs, the section gets separate bytes and
        // shadows.
        if (f.TopDown && f.Direct32() && std::size_t(v.StrideBytes) == f.Stride()) {
            data->Shared = true;
            data->Bits = reinterpret_cast<Byte*>(v.Data);
            std::memset(data->Bits, 0, f.ImageBytes());
            bm->Surface->Changed();
        } else {
            data->OwnBits.reset(new Byte[f.ImageBytes()]());
            data->Bits = data->OwnBits.get();
            data->BitsShadow.assign(f.ImageBytes(), 0);
            data->SurfaceShadow.resize(std::size_t(f.Width) * std::size_t(f.Height));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const Exception&) {
        return nullptr;
    }
    BITMAPINFOHEADER& h = data->Header;
    h = bmi->bmiHeader;
    // The stored header is reduced to its 40-byte form, with the image size computed rather than
    // taken from the caller.
    h.biSize = 40;
    h.biSizeImage = DWORD(f.ImageBytes());
    h.biClrUsed = DWORD(f.Colors.size());
    if (f.BitCount > 8) h.biClrUsed = 0;
    // The order matters: f is moved from in the next line, so the sizes above are read before it,
    // and Owner is set before the bitmap enters the set.
    data->Owner = bm.get();
    data->Format = std::move(f);
    bm->Dib = std::move(data);
    Sections().insert(bm.get());
    // The bytes are all zero, yet the surface still needs this: with a palette, index 0 may be a
    // colour other than black.
    Reload(*bm);
    if (bits) *bits = bm->Dib->Bits;
    return bm.release()->HandleAs<HBITMAP>();
}

bool IsDIBSection(HBITMAP bitmap) {
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    return bm && bm->Dib;
}

namespace {

// The color table calls work through a memory DC with a section selected into it; other DCs and
// plain bitmaps give null, and the calls then answer 0.
TDibData* SectionIn(HDC dc) {
    TDC* d = FindDC(dc);
    if (!d || d->Kind != dkMemory || !d->St.Bitmap || !d->St.Bitmap->Dib) return nullptr;
    return d->St.Bitmap->Dib.get();
}

} // namespace

UINT GetDIBColorTable(HDC dc, UINT start, UINT count, RGBQUAD* colors) {
    TDibData* d = SectionIn(dc);
    if (!d || !colors || d->Format.BitCount > 8 || start >= d->Format.Colors.size()) return 0;
    // start is known to lie inside the table, so the subtraction cannot wrap. From entry 10 of 16,
    // a request for 10 yields 6.
    UINT n = std::min<UINT>(count, UINT(d->Format.Colors.size()) - start);
    for (UINT i = 0; i < n; ++i) {
        std::uint32_t c = d->Format.Colors[start + i];
        colors[i] = {Byte(c), Byte(c >> 8), Byte(c >> 16), 0};
    }
    return n;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colors) {
    TDibData* d = SectionIn(dc);
    if (!d || !colors || d->Format.BitCount > 8 || start >= d->Format.Colors.size()) return 0;
    TBitmapObject* bm = d->Owner;
    SyncDib(bm); // drawing so far lands in the old colours
    UINT n = std::min<UINT>(count, UINT(d->Format.Colors.size()) - start);
    for (UINT i = 0; i < n; ++i)
        d->Format.Colors[start + i] =
            std::uint32_t(colors[i].rgbRed) << 16 | std::uint32_t(colors[i].rgbGreen) << 8 | colors[i].rgbBlue;
    // The new colours can make the section monochrome or end that, and the bitmap's depth has to
    // follow.
    if (d->Format.BitCount == 1) {
        d->Format.MonoSurface = BlackAndWhite(d->Format.Colors);
        bm->BitsPerPixel = d->Format.MonoSurface ? 1 : 32;
    }
    // The indexes in the bytes stay as they are; the surface is redrawn from them in the new
    // colours.
    Reload(*bm);
    return n;
}

// ---- transfers

namespace {

// The bitmap's own format as GetDIBits reports it.
void FillOwnHeader(TBitmapObject& bm, BITMAPINFOHEADER& h) {
    if (bm.Dib) {
        // The caller's biSize says how large its structure is, so it survives the copy of the
        // section's header.
        DWORD size = h.biSize;
        h = bm.Dib->Header;
        h.biSize = size;
        return;
    }
    h.biWidth = bm.Surface->Width();
    h.biHeight = bm.Surface->Height();
    h.biPlanes = 1;
    h.biBitCount = Word(bm.BitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = DWORD(DibRowBytes(h.biWidth, h.biBitCount)) * DWORD(h.biHeight);
    h.biXPelsPerMeter = h.biYPelsPerMeter = 0;
    h.biClrUsed = h.biClrImportant = 0;
}

// A 32-bit bitmap holding rows [top, top + count) of the caller's DIB
// (bits start at scan firstScan); rows are top-down.
HBITMAP PixelsOf(const TDibFormat& f, const Byte* bits, UINT firstScan, Integer top, Integer count) {
    HBITMAP h = CreateBitmap(f.Width, count, 1, 32, nullptr);
    TBitmapObject* bm = FindBitmap(ToGdiObj(h));
    if (!bm) return nullptr;
    TPixelView v = bm->Surface->PixelView();
    for (Integer j = 0; j < count; ++j) {
        Integer y = top + j;
        Integer scan = f.TopDown ? y : f.Height - 1 - y;
        const Byte* row = bits + std::size_t(scan - Integer(firstScan)) * f.Stride();
        std::uint32_t* out = v.Row(j);
        for (Integer x = 0; x < f.Width; ++x) out[x] = f.ToPixel(f.Get(row, x));
    }
    bm->Surface->Changed();
    return h;
}

} // namespace

Integer GetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT numScans, void* bits, BITMAPINFO* bmi, UINT usage) {
    TDC* d = FindDC(dc);
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    if (!d || !bm || !bmi || usage != DIB_RGB_COLORS || !KnownHeaderSize(bmi->bmiHeader.biSize)) return 0;
    // Both sides may be read below, the section's bytes when the layouts match and the surface
    // when not, so they have to agree first.
    SyncDib(bm);
    const Integer bmWidth = bm->Surface->Width(), bmHeight = bm->Surface->Height();
    // A depth of 0 is a query for the bitmap's own format: just the header is filled, no colour
    // table, and asking for pixels at the same time fails.
    if (bmi->bmiHeader.biBitCount == 0) {
        if (bits) return 0;
        FillOwnHeader(*bm, bmi->bmiHeader);
        return bmHeight;
    }
    TDibFormat f;
    if (!ParseInfo(bmi, usage, d, pmOut, f)) return 0;
    const TDibFormat* own = bm->Dib ? &bm->Dib->Format : nullptr;
    const bool raw = own && own->SameLayout(f);
    // With equal layouts the section's indexes are copied unchanged, so its own table must go with
    // them. Otherwise pixels are matched to the standard table.
    if (f.BitCount <= 8) f.Colors = raw ? own->Colors : StandardColorTable(f.BitCount);

    BITMAPINFOHEADER& h = bmi->bmiHeader;
    h.biSizeImage = DWORD(f.ImageBytes());
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    if (f.BitCount <= 8) {
        Byte* table = ColorTableOf(bmi);
        // The full table is written whatever biClrUsed said, so the caller's structure needs room
        // for it: 256 entries, 1024 bytes, at 8 bits.
        std::size_t entries = std::size_t(1) << f.BitCount;
        std::memset(table, 0, entries * 4);
        for (std::size_t i = 0; i < f.Colors.size() && i < entries; ++i) {
            RGBQUAD q{Byte(f.Colors[i]), Byte(f.Colors[i] >> 8), Byte(f.Colors[i] >> 16), 0};
            std::memcpy(table + 4 * i, &q, 4);
        }
    } else if (f.Compression == BI_BITFIELDS) {
        Byte* at = h.biSize >= 52 ? reinterpret_cast<Byte*>(bmi) + 40 : ColorTableOf(bmi);
        std::memcpy(at, f.Masks, 12);
    }
    if (!bits) return bmHeight;

    if (startScan >= UINT(f.Height)) return 0;
    const Integer n = Integer(std::min<UINT>(numScans, UINT(f.Height) - startScan));
    TPixelView v = bm->Surface->PixelView();
    std::unordered_map<std::uint32_t, std::uint32_t> cache;
    const Integer w = std::min(f.Width, bmWidth);
    for (Integer i = 0; i < n; ++i) {
        Integer scan = Integer(startScan) + i;
        Integer y = f.TopDown ? scan : f.Height - 1 - scan;
        // The buffer begins with startScan, not with scan 0.
        Byte* out = static_cast<Byte*>(bits) + std::size_t(i) * f.Stride();
        // Clearing the row first gives zeros for the padding and for whatever the DIB has beyond
        // the bitmap's right or bottom edge. Such rows still count in the result.
        std::memset(out, 0, f.Stride());
        if (y >= bmHeight) continue;
        const Byte* ownRow = raw ? bm->Dib->Row(y) : nullptr;
        const std::uint32_t* px = v.Row(y);
        for (Integer x = 0; x < w; ++x) f.Put(out, x, raw ? own->Get(ownRow, x) : f.FromPixel(px[x], cache));
    }
    return n;
}

Integer SetDIBits(HDC dc, HBITMAP bitmap, UINT startScan, UINT numScans, const void* bits, const BITMAPINFO* bmi,
                  UINT usage) {
    TDC* d = dc ? FindDC(dc) : nullptr;
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    if ((dc && !d) || !bm || bm->IsStock() || !bits) return 0;
    TDibFormat f;
    if (!ParseInfo(bmi, usage, d, pmIn, f)) return 0;
    if (startScan >= UINT(f.Height)) return 0;
    const Integer n = Integer(std::min<UINT>(numScans, UINT(f.Height) - startScan));
    if (!RowsFit(bmi, f, std::size_t(n))) return 0;
    // Pending changes are settled before new pixels arrive, so that the second SyncDib sees these
    // as the one difference from the shadows.
    SyncDib(bm);
    TDibFormat* own = bm->Dib ? &bm->Dib->Format : nullptr;
    // Indexes carry over only when they mean the same colours.
    const bool raw = own && own->SameLayout(f) && (f.BitCount > 8 || own->Colors == f.Colors);
    const bool mono = bm->BitsPerPixel == 1;
    TPixelView v = bm->Surface->PixelView();
    const Integer w = std::min(f.Width, v.Width);
    for (Integer i = 0; i < n; ++i) {
        Integer scan = Integer(startScan) + i;
        Integer y = f.TopDown ? scan : f.Height - 1 - scan;
        if (y >= v.Height) continue;
        const Byte* in = static_cast<const Byte*>(bits) + std::size_t(i) * f.Stride();
        // Raw values go into the section's bytes and the final SyncDib shows them on the surface.
        // In the other case the surface is written and the same call stores it in the bytes.
        if (raw) {
            Byte* ownRow = bm->Dib->Row(y);
            for (Integer x = 0; x < w; ++x) own->Put(ownRow, x, f.Get(in, x));
            continue;
        }
        std::uint32_t* out = v.Row(y);
        for (Integer x = 0; x < w; ++x) {
            std::uint32_t px = f.ToPixel(f.Get(in, x));
            out[x] = mono ? MonoPixel(px) : px;
        }
    }
    bm->Surface->Changed();
    SyncDib(bm);
    return n;
}

Integer StretchDIBits(HDC dc, Integer xDest, Integer yDest, Integer destWidth, Integer destHeight, Integer xSrc,
                      Integer ySrc, Integer srcWidth, Integer srcHeight, const void* bits, const BITMAPINFO* bmi,
                      UINT usage, DWORD rop) {
    TDC* d = FindDC(dc);
    TDibFormat f;
    if (!d || !bits || !ParseInfo(bmi, usage, d, pmIn, f) || !RowsFit(bmi, f, std::size_t(f.Height))) return 0;
    HBITMAP pixels = PixelsOf(f, static_cast<const Byte*>(bits), 0, 0, f.Height);
    if (!pixels) return 0;
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, pixels);
    // In a bottom-up DIB ySrc counts from the bottom: with 100 rows, ySrc 10 and srcHeight 20, the
    // block starts at row 100 - 10 - 20 = 70 from the top.
    Integer top = f.TopDown ? ySrc : f.Height - ySrc - srcHeight;
    BOOL ok = StretchBlt(dc, xDest, yDest, destWidth, destHeight, mem, xSrc, top, srcWidth, srcHeight, rop);
    // The DC goes first, so the temporary bitmap is no longer selected when it is deleted.
    DeleteDC(mem);
    DeleteObject(pixels);
    return ok ? f.Height : 0;
}

Integer SetDIBitsToDevice(HDC dc, Integer xDest, Integer yDest, DWORD width, DWORD height, Integer xSrc, Integer ySrc,
                          UINT startScan, UINT numLines, const void* bits, const BITMAPINFO* bmi, UINT usage) {
    TDC* d = FindDC(dc);
    TDibFormat f;
    if (!d || !bits || !ParseInfo(bmi, usage, d, pmIn, f)) return 0;
    if (startScan >= UINT(f.Height)) return 0;
    const Integer n = Integer(std::min<UINT>(numLines, UINT(f.Height) - startScan));
    if (!RowsFit(bmi, f, std::size_t(n))) return 0;
    // The rows the scans cover, top-down.
    Integer rowsTop = f.TopDown ? Integer(startScan) : f.Height - Integer(startScan) - n;
    Integer w = Integer(std::min<DWORD>(width, DWORD(MaxDibSide))), h = Integer(std::min<DWORD>(height, DWORD(MaxDibSide)));
    Integer srcTop = f.TopDown ? ySrc : f.Height - ySrc - h;
    // The rectangle asked for, in top-down rows of the whole DIB. It may reach outside the image
    // or the scans supplied, so the part drawn is its overlap with what bits holds.
    TRect wanted{xSrc, srcTop, xSrc + w, srcTop + h};
    TRect part = RectIntersection(wanted, {0, rowsTop, f.Width, rowsTop + n});
    // Nothing to draw is no failure: the scans count as handled, which lets a caller send an image
    // in bands.
    if (part.IsEmpty()) return n;
    HBITMAP pixels = PixelsOf(f, static_cast<const Byte*>(bits), startScan, rowsTop, n);
    if (!pixels) return 0;
    HDC mem = CreateCompatibleDC(dc);
    SelectObject(mem, pixels);
    // What was cut off at the left or top moves the destination by as much. If rows 4 to 7 are
    // wanted and the scans hold 5 to 7, drawing starts at yDest + 1 from row 0 of the temporary
    // bitmap.
    BOOL ok = BitBlt(dc, xDest + part.Left - wanted.Left, yDest + part.Top - wanted.Top, part.Width(), part.Height(),
                     mem, part.Left, part.Top - rowsTop, SRCCOPY);
    DeleteDC(mem);
    DeleteObject(pixels);
    return ok ? n : 0;
}

} // namespace velmora
