/*
 * Keeps palettes as handle-based objects whose entries serve as colour tables. The creation
 * functions fill a new object from a LOGPALETTE or a built-in table and hand out its handle; the
 * other calls look that handle up again. Colours travel as 0xRRGGBB integers in the tables and the
 * nearest search, and as PALETTEENTRY records in the objects. The stock palette and the standard
 * tables are built once, on first use, and shared from then on.
 */
#include "platform/graphics/palette.h"

#include "platform/graphics/gdiinternal.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace velmora {

using namespace gdi;

namespace {

constexpr std::uint32_t ClassicColors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

PALETTEENTRY EntryOf(std::uint32_t rgb) {
    return {Byte(rgb >> 16), Byte(rgb >> 8), Byte(rgb), 0};
}

std::uint32_t RgbOf(const PALETTEENTRY& e) {
    return std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
}

TPaletteObject* NewPalette(const std::vector<std::uint32_t>& colors) {
    auto* p = new TPaletteObject;
    for (std::uint32_t c : colors) p->Entries.push_back(EntryOf(c));
    return p;
}

} // namespace

namespace gdi {

TPaletteObject* FindPalette(HGDIOBJ h) { return TGdiObject::FindAs<TPaletteObject>(h, gokPalette); }

TPaletteObject* StockPalette() {
    // The eight dark classic colours, four pale ones, the eight bright ones.
    static TPaletteObject* palette = [] {
        TPaletteObject* p = NewPalette({0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                        0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                                        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF});
        // One object serves every caller; the stock mark is what makes SetPaletteEntries refuse to
        // change it.
        p->SetStock(true);
        return p;
    }();
    return palette;
}

const std::vector<std::uint32_t>& StandardColorTable(Integer bits) {
    static const std::vector<std::uint32_t> mono{0x000000, 0xFFFFFF};
    static const std::vector<std::uint32_t> classic(std::begin(ClassicColors), std::end(ClassicColors));
    static const std::vector<std::uint32_t> halftone = [] {
        std::vector<std::uint32_t> p = classic;
        // Steps of 51 span 0 to 255 exactly, and (r, g, b) lands at index 16 + 36r + 6g + b: pure
        // red (5, 0, 0) is entry 196, though a nearest search stops at its twin, entry 9.
        for (std::uint32_t r = 0; r < 6; ++r)
            for (std::uint32_t g = 0; g < 6; ++g)
                for (std::uint32_t b = 0; b < 6; ++b) p.push_back((r * 51) << 16 | (g * 51) << 8 | (b * 51));
        // Greys 8, 18 and so on up to 238 bring the table to 16 + 216 + 24 = 256.
        for (std::uint32_t i = 0; i < 24; ++i) {
            std::uint32_t v = 8 + i * 10;
            p.push_back(v << 16 | v << 8 | v);
        }
        return p;
    }();
    return bits <= 1 ? mono : bits <= 4 ? classic : halftone;
}

Integer NearestColorIndex(const std::uint32_t* colors, std::size_t count, std::uint32_t rgb) {
    Integer r = Integer((rgb >> 16) & 0xFF), g = Integer((rgb >> 8) & 0xFF), b = Integer(rgb & 0xFF);
    // The largest possible distance is 3 * 255 * 255 = 195075, so the first entry always beats the
    // start value; an empty table answers 0.
    Integer best = 0, bestDistance = 1 << 30;
    for (std::size_t i = 0; i < count; ++i) {
        Integer dr = r - Integer((colors[i] >> 16) & 0xFF), dg = g - Integer((colors[i] >> 8) & 0xFF),
                db = b - Integer(colors[i] & 0xFF);
        Integer d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = Integer(i);
            if (d == 0) break;
        }
    }
    return best;
}

} // namespace gdi

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
    // The entries run on past the declared one-element array, in the
    // caller's memory.
    auto* p = new TPaletteObject;
    p->Entries.resize(palette->palNumEntries);
    // A raw copy keeps the caller's peFlags; the caller's block must really hold palNumEntries
    // records.
    std::memcpy(p->Entries.data(), reinterpret_cast<const Byte*>(palette) + offsetof(LOGPALETTE, palPalEntry),
                p->Entries.size() * sizeof(PALETTEENTRY));
    return p->HandleAs<HPALETTE>();
}

HPALETTE CreateHalftonePalette(HDC dc) {
    if (!FindDC(dc)) return nullptr;
    return NewPalette(StandardColorTable(8))->HandleAs<HPALETTE>();
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    TDC* d = FindDC(dc);
    TPaletteObject* p = FindPalette(ToGdiObj(palette));
    if (!d || !p) return nullptr;
    TPaletteObject* old = d->St.Palette;
    d->St.Palette = p;
    // The new palette is counted before the old one is dropped, so reselecting the current palette
    // never leaves it unheld in between. The old handle is read first because the drop may free
    // its object.
    AddSelection(p);
    HPALETTE oldHandle = old ? old->HandleAs<HPALETTE>() : nullptr;
    DropSelection(old);
    return oldHandle;
}

UINT RealizePalette(HDC dc) { return FindDC(dc) ? 0 : GDI_ERROR; }

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    TPaletteObject* p = FindPalette(ToGdiObj(palette));
    if (!p) return 0;
    UINT size = UINT(p->Entries.size());
    // Answered before start is checked, so a size query works with any start.
    if (!entries) return size;
    if (start >= size) return 0;
    // start is below size here, so the subtraction can't wrap: 20 entries asked from 250 of 256
    // give 6.
    UINT n = std::min(count, size - start);
    std::copy_n(p->Entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    TPaletteObject* p = FindPalette(ToGdiObj(palette));
    if (!p || !entries || p->IsStock()) return 0;
    UINT size = UINT(p->Entries.size());
    if (start >= size) return 0;
    UINT n = std::min(count, size - start);
    std::copy_n(entries, n, p->Entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    TPaletteObject* p = FindPalette(ToGdiObj(palette));
    if (!p) return CLR_INVALID;
    std::vector<std::uint32_t> colors;
    colors.reserve(p->Entries.size());
    for (const PALETTEENTRY& e : p->Entries) colors.push_back(RgbOf(e));
    // COLORREF keeps red in the low byte, so red and blue swap: 0x0000FF becomes 0xFF0000, entry
    // 13 of the stock palette.
    std::uint32_t rgb = (color & 0xFF) << 16 | (color & 0xFF00) | ((color >> 16) & 0xFF);
    return UINT(NearestColorIndex(colors.data(), colors.size(), rgb));
}

} // namespace velmora
