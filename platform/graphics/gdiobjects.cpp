/*
 * Creates, looks up, describes and deletes the pens, brushes, fonts and bitmaps behind the
 * platform's GDI calls. Creation functions check or adjust their arguments, build a record on the
 * heap and hand back its handle; later calls turn that handle into a typed record through the Find
 * functions. Stock and system-colour objects are built on first use and then shared. Selection
 * counts tie DeleteObject to DropSelection: an object still selected is only marked, and the last
 * drop frees it.
 */
#include "platform/graphics/gdiinternal.h"

#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <cstring>

namespace velmora {

using namespace gdi;

namespace gdi {

// Any depth but 1 is kept as 32, so a bitmap asked for with 16 bits per pixel reports 32
// afterwards.
TBitmapObject::TBitmapObject(Integer width, Integer height, Integer bitsPerPixel)
    : TSelectable(gokBitmap), Surface(std::make_unique<TSurface>(width, height)),
      BitsPerPixel(bitsPerPixel == 1 ? 1 : 32) {}

void AddSelection(TSelectable* obj) {
    if (obj) ++obj->SelectCount;
}

void DropSelection(TSelectable* obj) {
    if (!obj) return;
    // The object may be gone after this, so the caller must not touch obj again. Setting the count
    // back to zero keeps an extra drop from leaving it at -1, where the next selection would bring
    // it to 0 and DeleteObject would free an object in use.
    if (--obj->SelectCount <= 0) {
        obj->SelectCount = 0;
        if (obj->DeletePending) DeleteGdiObject(obj->Handle());
    }
}

// A live handle of another kind gives null too, and that check is what makes the static cast
// inside FindAs valid.
TPenObject* FindPen(HGDIOBJ h) { return TGdiObject::FindAs<TPenObject>(h, gokPen); }
TBrushObject* FindBrush(HGDIOBJ h) { return TGdiObject::FindAs<TBrushObject>(h, gokBrush); }
TFontObject* FindFont(HGDIOBJ h) { return TGdiObject::FindAs<TFontObject>(h, gokFont); }
TBitmapObject* FindBitmap(HGDIOBJ h) { return TGdiObject::FindAs<TBitmapObject>(h, gokBitmap); }

namespace {

template <class T>
T* MakeStock(T* obj) {
    // The flag makes DeleteObject report success without freeing and DeleteGdiObject refuse, so
    // the static pointers to stock objects stay valid.
    obj->SetStock(true);
    return obj;
}

TPenObject* NewPen(UINT style, Integer width, COLORREF color) {
    auto* p = new TPenObject;
    p->Style = style;
    p->Width = width;
    p->Color = color & 0xFFFFFF;
    return p;
}

TBrushObject* NewSolidBrush(COLORREF color) {
    auto* b = new TBrushObject;
    b->Style = BS_SOLID;
    b->Color = color & 0xFFFFFF;
    return b;
}

TFontObject* NewFont(const Char* face, Integer height, Integer weight) {
    auto* f = new TFontObject;
    f->Log.lfHeight = height;
    f->Log.lfWeight = weight;
    SetFaceName(f->Log, face);
    return f;
}

} // namespace

TPenObject* StockPen(Integer index) {
    // The array is filled once, on the first call. The switch below picks slots by position, so a
    // pen added or moved here needs its case changed too.
    static TPenObject* pens[] = {
        MakeStock(NewPen(PS_SOLID, 1, 0xFFFFFF)),
        MakeStock(NewPen(PS_SOLID, 1, 0)),
        MakeStock(NewPen(PS_NULL, 1, 0)),
        [] {
            auto* p = MakeStock(NewPen(PS_SOLID, 1, 0));
            p->DCPen = true;
            return p;
        }(),
    };
    switch (index) {
    case WHITE_PEN: return pens[0];
    case BLACK_PEN: return pens[1];
    case NULL_PEN: return pens[2];
    case DC_PEN: return pens[3];
    default: return nullptr;
    }
}

TBrushObject* StockBrush(Integer index) {
    // The first six entries stand in the order of the stock indices WHITE_BRUSH (0) to NULL_BRUSH
    // (5), because the index is used directly as the subscript. DC_BRUSH lies outside that run and
    // is mapped to slot 6 by hand.
    static TBrushObject* brushes[] = {
        MakeStock(NewSolidBrush(RGB(255, 255, 255))),
        MakeStock(NewSolidBrush(RGB(192, 192, 192))),
        MakeStock(NewSolidBrush(RGB(128, 128, 128))),
        MakeStock(NewSolidBrush(RGB(64, 64, 64))),
        MakeStock(NewSolidBrush(RGB(0, 0, 0))),
        [] {
            auto* b = MakeStock(new TBrushObject);
            b->Style = BS_NULL;
            return b;
        }(),
        [] {
            auto* b = MakeStock(NewSolidBrush(RGB(255, 255, 255)));
            b->DCBrush = true;
            return b;
        }(),
    };
    if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return brushes[index];
    if (index == DC_BRUSH) return brushes[6];
    return nullptr;
}

TFontObject* StockFont(Integer index) {
    static TFontObject* system = MakeStock(NewFont(u"System", 16, FW_BOLD));
    static TFontObject* fixed = MakeStock(NewFont(u"Courier", 13, FW_NORMAL));
    static TFontObject* ansiVar = MakeStock(NewFont(u"MS Sans Serif", 13, FW_NORMAL));
    static TFontObject* gui = MakeStock(NewFont(u"MS Shell Dlg", -11, FW_NORMAL));
    switch (index) {
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return system;
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return fixed;
    case ANSI_VAR_FONT: return ansiVar;
    case DEFAULT_GUI_FONT: return gui;
    default: return nullptr;
    }
}

TBitmapObject* StockBitmap() {
    static TBitmapObject* bitmap = MakeStock(new TBitmapObject(1, 1, 1));
    return bitmap;
}

TBrushObject* ResolveBrushArg(HBRUSH brush) {
    auto v = reinterpret_cast<std::uintptr_t>(brush);
    // Small values are system colours plus one: 6 gives colour index 5. Handles are numbered from
    // 0x10000, so a real brush handle does not fall into this range. Zero skips the branch and
    // finds nothing.
    if (v >= 1 && v <= std::uintptr_t(SysColorCount))
        return FindBrush(ToGdiObj(GetSysColorBrush(Integer(v) - 1)));
    return FindBrush(ToGdiObj(brush));
}

} // namespace gdi

void SetFaceName(LOGFONT& lf, const String& name) {
    // Clearing the whole array first both ends the name and wipes what a longer earlier name left
    // behind. At most LF_FACESIZE - 1 characters are copied, so the last element stays zero.
    std::fill(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), Char(0));
    std::size_t n = std::min<std::size_t>(name.size(), LF_FACESIZE - 1);
    std::copy_n(name.begin(), n, lf.lfFaceName);
}

String GetFaceName(const LOGFONT& lf) {
    std::size_t n = 0;
    while (n < std::size_t(LF_FACESIZE) && lf.lfFaceName[n]) ++n;
    return String(lf.lfFaceName, n);
}

HPEN CreatePen(Integer style, Integer width, COLORREF color) {
    UINT s = UINT(style);
    // The conversion to unsigned makes negative styles huge, so this one test turns them and every
    // style past PS_INSIDEFRAME into a solid pen. Negative widths become 0.
    if (s > PS_INSIDEFRAME) s = PS_SOLID;
    return NewPen(s, std::max(width, 0), color)->HandleAs<HPEN>();
}

HPEN CreatePenIndirect(const LOGPEN& lp) {
    return CreatePen(Integer(lp.lopnStyle), lp.lopnWidth.X, lp.lopnColor);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH& lb, DWORD styleCount, const DWORD* styles) {
    UINT dash = style & PS_STYLE_MASK;
    bool geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    if (dash > PS_ALTERNATE) return nullptr;
    if (!geometric && width != 1) return nullptr;          // cosmetic pens are one pixel wide
    if (geometric && dash == PS_ALTERNATE) return nullptr; // alternate is cosmetic only
    // A user style needs 1 to 16 lengths; with any other dash, a count or a pointer makes the call
    // fail.
    if (dash == PS_USERSTYLE) {
        if (styleCount == 0 || styleCount > 16 || !styles) return nullptr;
    } else if (styleCount != 0 || styles) {
        return nullptr;
    }
    // The width is stored as a signed Integer, so a larger value would not survive the cast below.
    if (width > 0x7FFFFFFF) return nullptr;
    TPenObject* p = NewPen(style, Integer(width), lb.lbStyle == BS_NULL ? 0 : lb.lbColor);
    // A null brush makes a pen of style PS_NULL. Only the dash bits are replaced, so type, cap and
    // join still read back through GetObject.
    if (lb.lbStyle == BS_NULL) p->Style = (style & ~PS_STYLE_MASK) | PS_NULL;
    p->Extended = true;
    if (dash == PS_USERSTYLE) p->UserStyle.assign(styles, styles + styleCount);
    return p->HandleAs<HPEN>();
}

HBRUSH CreateSolidBrush(COLORREF color) { return NewSolidBrush(color)->HandleAs<HBRUSH>(); }

HBRUSH CreateHatchBrush(Integer hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
    auto* b = new TBrushObject;
    b->Style = BS_HATCHED;
    b->Hatch = hatch;
    b->Color = color & 0xFFFFFF;
    return b->HandleAs<HBRUSH>();
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    if (!bm || bm->Surface->Width() == 0 || bm->Surface->Height() == 0) return nullptr;
    // A DIB section may have been written through its memory, so its surface is brought level
    // before the pixels are read.
    SyncDib(bm);
    auto* b = new TBrushObject;
    b->Style = BS_PATTERN;
    // Kept only so GetObject can report it. The pixels are copied below, so the bitmap may be
    // changed or deleted while the brush lives on.
    b->PatternSource = bitmap;
    b->PatternMono = bm->BitsPerPixel == 1;
    TPixelView v = bm->Surface->PixelView();
    b->PatternWidth = v.Width;
    b->PatternHeight = v.Height;
    // Rows are packed with no gap, so pixel (x, y) lies at y * Width + x: in an 8-wide pattern,
    // (3, 2) is element 19.
    b->Pattern.resize(std::size_t(v.Width) * std::size_t(v.Height));
    for (Integer y = 0; y < v.Height; ++y)
        std::copy_n(v.Row(y), v.Width, b->Pattern.begin() + std::ptrdiff_t(y) * v.Width);
    return b->HandleAs<HBRUSH>();
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& lb) {
    switch (lb.lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb.lbColor);
    case BS_NULL: {
        auto* b = new TBrushObject;
        b->Style = BS_NULL;
        return b->HandleAs<HBRUSH>();
    }
    case BS_HATCHED: return CreateHatchBrush(Integer(lb.lbHatch), lb.lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb.lbHatch));
    default: return nullptr;
    }
}

HBRUSH GetSysColorBrush(Integer index) {
    static TBrushObject* brushes[SysColorCount] = {};
    if (index < 0 || index >= SysColorCount) return nullptr;
    // Each brush is made when first asked for, and repeated calls give the same handle. It holds
    // the index and not a colour, so GetObject reports the colour the system table has at that
    // moment.
    if (!brushes[index]) {
        brushes[index] = MakeStock(new TBrushObject);
        brushes[index]->SysColor = index;
    }
    return brushes[index]->HandleAs<HBRUSH>();
}

HFONT CreateFontIndirect(const LOGFONT& lf) {
    auto* f = new TFontObject;
    f->Log = lf;
    f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    return f->HandleAs<HFONT>();
}

HFONT CreateFont(Integer height, Integer width, Integer escapement, Integer orientation, Integer weight,
                 DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const String& faceName) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any non-zero flag is stored as 1; a plain cast to Byte would turn 0x100 into 0.
    lf.lfItalic = Byte(italic != 0);
    lf.lfUnderline = Byte(underline != 0);
    lf.lfStrikeOut = Byte(strikeOut != 0);
    lf.lfCharSet = Byte(charSet);
    lf.lfOutPrecision = Byte(outPrecision);
    lf.lfClipPrecision = Byte(clipPrecision);
    lf.lfQuality = Byte(quality);
    lf.lfPitchAndFamily = Byte(pitchAndFamily);
    SetFaceName(lf, faceName);
    return CreateFontIndirect(lf);
}

namespace {

TBitmapObject* NewBitmap(Integer width, Integer height, Integer bpp) {
    try {
        return new TBitmapObject(width, height, bpp);
    } catch (const Exception&) {
        return nullptr;
    }
}

std::uint32_t Pixel555(std::uint32_t v) {
    std::uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
    // Each 5-bit channel is widened to 8 by repeating its top three bits at the bottom, so 0 stays
    // 0, 16 becomes 132 and 31 becomes 255. The top byte is set to 0xFF.
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
}

} // namespace

HBITMAP CreateBitmap(Integer width, Integer height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width < 0 || height < 0 || planes != 1) return nullptr;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        return nullptr;
    // Palette-indexed rows mean nothing without a palette.
    if (bits && (bitsPerPixel == 4 || bitsPerPixel == 8)) return nullptr;
    // An empty size yields a 1 x 1 monochrome bitmap, not a failure. The pointer is cleared
    // because the caller's data describes no pixels.
    if (width == 0 || height == 0) {
        width = height = 1;
        bitsPerPixel = 1;
        bits = nullptr;
    }
    TBitmapObject* bm = NewBitmap(width, height, Integer(bitsPerPixel));
    if (!bm) return nullptr;
    if (bits) {
        const Byte* src = static_cast<const Byte*>(bits);
        // Rows in the source are padded to whole 16-bit words: 10 monochrome pixels take 2 bytes,
        // and 3 pixels of 24 bits take 10 rather than 9.
        std::size_t rowBytes = (std::size_t(width) * bitsPerPixel + 15) / 16 * 2;
        TPixelView v = bm->Surface->PixelView();
        for (Integer y = 0; y < height; ++y) {
            const Byte* row = src + rowBytes * std::size_t(y);
            std::uint32_t* out = v.Row(y);
            for (Integer x = 0; x < width; ++x) {
                switch (bitsPerPixel) {
                // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of byte 1.
                case 1: out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFFFFu : 0xFF000000u; break;
                case 16: out[x] = Pixel555(std::uint32_t(row[2 * x]) | (std::uint32_t(row[2 * x + 1]) << 8)); break;
                case 24:
                    out[x] = 0xFF000000u | (std::uint32_t(row[3 * x + 2]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) |
                             row[3 * x];
                    break;
                default:
                    out[x] = 0xFF000000u | (std::uint32_t(row[4 * x + 2]) << 16) | (std::uint32_t(row[4 * x + 1]) << 8) |
                             row[4 * x];
                    break;
                }
            }
        }
        bm->Surface->Changed();
    }
    return bm->HandleAs<HBITMAP>();
}

HBITMAP CreateCompatibleBitmap(HDC dc, Integer width, Integer height) {
    if (width < 0 || height < 0) return nullptr;
    // With no DC the bitmap has 32 bits; a memory DC gives a monochrome one while a 1-bit bitmap
    // is selected into it. A handle that names no DC fails.
    Integer bpp = 32;
    if (dc) {
        TDC* d = FindDC(dc);
        if (!d) return nullptr;
        if (d->Mono()) bpp = 1;
    }
    if (width == 0 || height == 0) return CreateBitmap(0, 0, 1, 1, nullptr);
    TBitmapObject* bm = NewBitmap(width, height, bpp);
    if (!bm) return nullptr;
    // New compatible bitmaps start black, as the platform's do.
    TPixelView v = bm->Surface->PixelView();
    for (Integer y = 0; y < v.Height; ++y) FillPixels(v.Row(y), v.Width, 0xFF000000u);
    bm->Surface->Changed();
    return bm->HandleAs<HBITMAP>();
}

TSurface* GetBitmapSurface(HBITMAP bitmap) {
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    SyncDib(bm);
    return bm ? bm->Surface.get() : nullptr;
}

Integer GetBitmapBitsPerPixel(HBITMAP bitmap) {
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    return bm ? bm->BitsPerPixel : 0;
}

TSize GetBitmapSize(HBITMAP bitmap) {
    TBitmapObject* bm = FindBitmap(ToGdiObj(bitmap));
    return bm ? TSize{bm->Surface->Width(), bm->Surface->Height()} : TSize{};
}

HGDIOBJ GetStockObject(Integer index) {
    if (TPenObject* p = StockPen(index)) return p->Handle();
    if (TBrushObject* b = StockBrush(index)) return b->Handle();
    if (TFontObject* f = StockFont(index)) return f->Handle();
    if (index == DEFAULT_PALETTE) return StockPalette()->Handle();
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ obj) {
    TGdiObject* o = TGdiObject::Find(obj);
    if (!o) return 0;
    if (o->IsStock()) return 1;
    if (auto* s = dynamic_cast<TSelectable*>(o)) {
        if (s->SelectCount > 0) {
            s->DeletePending = true;
            return 1;
        }
    }
    return DeleteGdiObject(obj) ? 1 : 0;
}

Integer GetObject(HGDIOBJ obj, Integer size, void* buffer) {
    TGdiObject* o = TGdiObject::Find(obj);
    if (!o || size < 0) return 0;
    // Shared by the fixed-size records: a null buffer asks for the size needed, a buffer too small
    // gets nothing and 0, and a larger one has only the record's bytes written.
    auto put = [&](const auto& record) -> Integer {
        Integer need = Integer(sizeof(record));
        if (!buffer) return need;
        if (size < need) return 0;
        std::memcpy(buffer, &record, sizeof(record));
        return need;
    };
    if (auto* p = FindPen(obj)) {
        if (p->Extended) {
            EXTLOGPEN e;
            e.elpPenStyle = p->Style;
            e.elpWidth = DWORD(p->Width);
            e.elpColor = p->Color;
            e.elpNumEntries = DWORD(p->UserStyle.size());
            if (!p->UserStyle.empty()) e.elpStyleEntry[0] = p->UserStyle[0];
            return put(e);
        }
        LOGPEN lp;
        lp.lopnStyle = p->Style;
        lp.lopnWidth = {p->Width, 0};
        lp.lopnColor = p->Color;
        return put(lp);
    }
    if (auto* b = FindBrush(obj)) {
        LOGBRUSH lb;
        lb.lbStyle = b->Style;
        lb.lbColor = b->SysColor >= 0 ? GetSysColor(b->SysColor) : b->Color;
        lb.lbHatch = b->Style == BS_HATCHED   ? std::uintptr_t(b->Hatch)
                     : b->Style == BS_PATTERN ? reinterpret_cast<std::uintptr_t>(b->PatternSource)
                                              : 0;
        return put(lb);
    }
    if (auto* f = FindFont(obj)) return put(f->Log);
    // A palette answers with its entry count as one Word, not with the entries.
    if (auto* p = FindPalette(obj)) return put(Word(p->Entries.size()));
    if (auto* bm = FindBitmap(obj)) {
        if (bm->Dib) return GetDibObject(bm, size, buffer);
        BITMAP b;
        b.bmWidth = bm->Surface->Width();
        b.bmHeight = bm->Surface->Height();
        b.bmBitsPixel = Word(bm->BitsPerPixel);
        b.bmWidthBytes = (b.bmWidth * bm->BitsPerPixel + 15) / 16 * 2;
        return put(b);
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ obj) {
    TGdiObject* o = TGdiObject::Find(obj);
    if (!o) return 0;
    // Both sorts of pen share gokPen, so the Extended flag must be checked before the kind is
    // returned.
    if (auto* p = FindPen(obj); p && p->Extended) return OBJ_EXTPEN;
    return DWORD(o->Kind());
}

BOOL UnrealizeObject(HGDIOBJ obj) { return TGdiObject::Find(obj) ? 1 : 0; }

} // namespace velmora
