/*
 * Keeps the font, pen and brush descriptions and turns each into a GDI handle only when one is
 * asked for. GetHandle builds the handle from the fields and caches it; a setter that alters
 * something the handle depends on goes through the class's own Changed, which deletes the cached
 * handle and then fires OnChange, so the next GetHandle builds a new one. Font colour and pen mode
 * lie outside the handle and only notify. SetHandle works the other way, reading the fields back
 * from a given handle and then holding that handle as its own. The registrations near the top
 * publish the same getters and setters as named properties.
 */
#include "platform/graphics/drawtools.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"

namespace velmora {

VELMORA_ENUM_NAMES(TFontPitch, fpDefault, fpVariable, fpFixed)
VELMORA_ENUM_NAMES(TFontQuality, fqDefault, fqDraft, fqProof, fqNonAntialiased, fqAntialiased, fqClearType,
                   fqClearTypeNatural)
VELMORA_ENUM_NAMES(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle,
                   psAlternate)
VELMORA_ENUM_NAMES(TPenMode, pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot,
                   pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)
VELMORA_ENUM_NAMES(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross,
                   bsDiagCross)

// Height is what form files keep; Size follows from it.
VELMORA_PUBLISHED(TFont) {
    r.Property(u"Charset", &TFont::GetCharset, &TFont::SetCharset).Default(TFontCharset(1));
    // Matches the colour the TFont constructor sets; change the two together.
    r.Property(u"Color", &TFont::GetColor, &TFont::SetColor).Type(TypeInfoColor()).Default(clWindowText);
    // The constructor derives the starting height from the screen's pixels per inch, so no single
    // constant could stand as the default.
    r.Property(u"Height", &TFont::GetHeight, &TFont::SetHeight).NoDefault();
    r.Property(u"Name", &TFont::GetName, &TFont::SetName);
    r.Property(u"Orientation", &TFont::GetOrientation, &TFont::SetOrientation).Default(0);
    r.Property(u"Pitch", &TFont::GetPitch, &TFont::SetPitch).Default(fpDefault);
    r.Property(u"Size", &TFont::GetSize, &TFont::SetSize).Stored(false);
    r.Property(u"Style", &TFont::GetStyle, &TFont::SetStyle).Default(TFontStyles{});
    r.Property(u"Quality", &TFont::GetQuality, &TFont::SetQuality).Default(fqDefault);
}

VELMORA_PUBLISHED(TPen) {
    r.Property(u"Color", &TPen::GetColor, &TPen::SetColor).Type(TypeInfoColor()).Default(clBlack);
    r.Property(u"Mode", &TPen::GetMode, &TPen::SetMode).Default(pmCopy);
    r.Property(u"Style", &TPen::GetStyle, &TPen::SetStyle).Default(psSolid);
    r.Property(u"Width", &TPen::GetWidth, &TPen::SetWidth).Default(1);
}

VELMORA_PUBLISHED(TBrush) {
    r.Property(u"Color", &TBrush::GetColor, &TBrush::SetColor).Type(TypeInfoColor()).Default(clWhite);
    r.Property(u"Style", &TBrush::GetStyle, &TBrush::SetStyle).Default(bsSolid);
}

namespace {

// a * b / c rounded half away from zero, as the platform's MulDiv.
Integer MulDivRound(Integer a, Integer b, Integer c) {
    if (c == 0) return -1;
    // The product is formed in 64 bits, so two large 32-bit factors cannot overflow before the
    // division.
    Int64 n = Int64(a) * b;
    bool neg = (n < 0) != (c < 0);
    Int64 an = n < 0 ? -n : n, ac = c < 0 ? -Int64(c) : c;
    // Works on magnitudes: adding half the divisor before the truncating division rounds halves
    // up, and the sign goes back on afterwards. For 8 * 96 / 72 this is (768 + 36) / 72 = 11.
    Int64 q = (an + ac / 2) / ac;
    return Integer(neg ? -q : q);
}

} // namespace

void TGraphicsObject::Changed() {
    if (OnChange) OnChange(this);
}

// ---- TFont

TFont::TFont() : FName(u"Tahoma"), FPixelsPerInch(GetScreenLogPixels()), FColor(clWindowText) {
    // A negative height measures the characters without internal leading, which is what a point
    // size means. Eight points at 96 pixels per inch give -11.
    FHeight = -MulDivRound(8, FPixelsPerInch, 72);
}

TFont::~TFont() { FreeHandle(); }

void TFont::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    // Null marks the handle as not built, which is what makes GetHandle create one again; a stale
    // value here would be handed out or deleted twice.
    FHandle = nullptr;
}

void TFont::Changed() {
    // The old handle goes before the notification, so a listener that calls GetHandle gets one
    // built from the new fields.
    FreeHandle();
    inherited::Changed();
}

void TFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TFont*>(Source)) {
        if (f == this) return;
        FName = f->FName;
        FHeight = f->FHeight;
        // Copied along with the height, since GetSize needs both to report the same point size as
        // the source.
        FPixelsPerInch = f->FPixelsPerInch;
        FStyle = f->FStyle;
        FColor = f->FColor;
        FOrientation = f->FOrientation;
        FPitch = f->FPitch;
        FCharset = f->FCharset;
        FQuality = f->FQuality;
        // The fields are written directly and announced once, so OnChange fires a single time. The
        // source's handle is not shared: this font builds its own on the next GetHandle.
        Changed();
        return;
    }
    inherited::Assign(Source);
}

HFONT TFont::GetHandle() {
    if (!FHandle) {
        LOGFONT lf;
        lf.lfHeight = FHeight;
        lf.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = FStyle.Contains(fsItalic);
        lf.lfUnderline = FStyle.Contains(fsUnderline);
        lf.lfStrikeOut = FStyle.Contains(fsStrikeOut);
        lf.lfEscapement = lf.lfOrientation = FOrientation;
        lf.lfCharSet = FCharset;
        lf.lfOutPrecision = OUT_TT_PRECIS;
        // Indexed by TFontQuality, so the entries must stay in the order of that enumeration.
        static constexpr Byte qualities[] = {DEFAULT_QUALITY,        DRAFT_QUALITY,     PROOF_QUALITY,
                                             NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY, CLEARTYPE_QUALITY,
                                             CLEARTYPE_NATURAL_QUALITY};
        lf.lfQuality = qualities[FQuality];
        lf.lfPitchAndFamily = FPitch == fpFixed ? FIXED_PITCH : FPitch == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
        SetFaceName(lf, FName);
        FHandle = CreateFontIndirect(lf);
    }
    return FHandle;
}

void TFont::SetHandle(HFONT value) {
    LOGFONT lf;
    // The fields are taken over only when the whole record was filled in. Otherwise they keep
    // their values, and a null handle simply leads the next GetHandle to build one from them.
    if (value && GetObject(ToGdiObj(value), sizeof(lf), &lf) == Integer(sizeof(lf))) {
        FName = GetFaceName(lf);
        FHeight = lf.lfHeight;
        FStyle = {};
        // Weights collapse to bold or not: a semibold 600 reads back as not bold, since FW_BOLD is
        // 700.
        if (lf.lfWeight >= FW_BOLD) FStyle.Include(fsBold);
        if (lf.lfItalic) FStyle.Include(fsItalic);
        if (lf.lfUnderline) FStyle.Include(fsUnderline);
        if (lf.lfStrikeOut) FStyle.Include(fsStrikeOut);
        FOrientation = lf.lfEscapement;
        FCharset = lf.lfCharSet;
        // The low two bits hold the pitch; the bits above them hold the font family and are
        // dropped.
        Byte pitch = lf.lfPitchAndFamily & 0x03;
        FPitch = pitch == FIXED_PITCH ? fpFixed : pitch == VARIABLE_PITCH ? fpVariable : fpDefault;
    }
    Changed();
    // Stored after Changed, which would otherwise delete the new handle along with the old. From
    // here on the font owns it, and the next FreeHandle deletes it.
    FHandle = value;
}

void TFont::SetName(const TFontName& value) {
    if (value.empty() || value == FName) return;
    FName = value;
    Changed();
}

void TFont::SetHeight(Integer value) {
    if (value == FHeight) return;
    FHeight = value;
    Changed();
}

// Inverse of SetSize: a height of -11 at 96 pixels per inch gives 792 / 96, rounded to 8. A
// positive height comes out as a negative size.
Integer TFont::GetSize() const { return -MulDivRound(FHeight, 72, FPixelsPerInch); }

void TFont::SetSize(Integer value) { SetHeight(-MulDivRound(value, FPixelsPerInch, 72)); }

void TFont::SetPixelsPerInch(Integer value) {
    // Only the conversion between Size and Height changes; the height and the handle stay. A
    // height of -11 reads as size 8 at 96 but as size 4 at 192, so set this before SetSize when a
    // point size is wanted.
    if (value > 0) FPixelsPerInch = value;
}

void TFont::SetStyle(TFontStyles value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TFont::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    // The colour is not part of the handle.
    inherited::Changed();
}

void TFont::SetOrientation(Integer value) {
    if (value == FOrientation) return;
    FOrientation = value;
    Changed();
}

void TFont::SetPitch(TFontPitch value) {
    if (value == FPitch) return;
    FPitch = value;
    Changed();
}

void TFont::SetCharset(TFontCharset value) {
    if (value == FCharset) return;
    FCharset = value;
    Changed();
}

void TFont::SetQuality(TFontQuality value) {
    if (value == FQuality) return;
    FQuality = value;
    Changed();
}

// ---- TPen

Integer PenModeToRop2(TPenMode mode) {
    // Indexed by TPenMode, so the order must follow that enumeration: pmCopy, the fifth mode,
    // picks R2_COPYPEN.
    static constexpr Integer rops[] = {R2_BLACK,       R2_WHITE,      R2_NOP,        R2_NOT,
                                       R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                       R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,   R2_NOTMERGEPEN,
                                       R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,     R2_NOTXORPEN};
    return rops[mode];
}

TPen::TPen() : FColor(clBlack) {}

TPen::~TPen() { FreeHandle(); }

void TPen::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TPen::Changed() {
    FreeHandle();
    inherited::Changed();
}

void TPen::Assign(TPersistent* Source) {
    if (auto* p = dynamic_cast<TPen*>(Source)) {
        if (p == this) return;
        FColor = p->FColor;
        FWidth = p->FWidth;
        FStyle = p->FStyle;
        FMode = p->FMode;
        Changed();
        return;
    }
    inherited::Assign(Source);
}

HPEN TPen::GetHandle() {
    if (!FHandle) {
        // A system colour is resolved to RGB when the handle is built, and the handle keeps that
        // value until it is rebuilt.
        COLORREF c = ColorToRGB(FColor);
        if (FStyle == psAlternate) {
            LOGBRUSH lb{BS_SOLID, c, 0};
            // Alternate pens exist only as cosmetic extended pens, whose width must be 1, so
            // FWidth has no effect on this style.
            FHandle = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, lb, 0, nullptr);
        } else if (FStyle == psUserStyle) {
            // No dash lengths are set through the pen: a user style draws solid.
            FHandle = CreatePen(PS_SOLID, FWidth, c);
        } else {
            // The cast relies on TPenStyle having the same numbers as the PS_ constants, for
            // instance psClear and PS_NULL both being 5.
            FHandle = CreatePen(Integer(FStyle), FWidth, c);
        }
    }
    return FHandle;
}

void TPen::SetHandle(HPEN value) {
    LOGPEN lp;
    if (value && GetObject(ToGdiObj(value), sizeof(lp), &lp) == Integer(sizeof(lp))) {
        FColor = TColor(lp.lopnColor);
        FWidth = lp.lopnWidth.X;
        UINT s = lp.lopnStyle & PS_STYLE_MASK;
        // The style numbers run up to PS_ALTERNATE without a gap, so one upper bound is enough
        // before the cast; anything beyond it becomes solid.
        FStyle = s <= PS_ALTERNATE ? TPenStyle(s) : psSolid;
    }
    Changed();
    FHandle = value;
}

void TPen::SetColor(TColor value) {
    if (value == FColor) return;
    FColor = value;
    Changed();
}

void TPen::SetWidth(Integer value) {
    // Negative widths are ignored, while 0 is accepted; GDI draws a zero-width pen one pixel wide.
    if (value < 0 || value == FWidth) return;
    FWidth = value;
    Changed();
}

void TPen::SetStyle(TPenStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Changed();
}

void TPen::SetMode(TPenMode value) {
    if (value == FMode) return;
    FMode = value;
    // The mode is the DC's ROP2 code, not part of the handle.
    inherited::Changed();
}

// ---- TBrush

TBrush::TBrush() : FColor(clWhite) {}

TBrush::~TBrush() { FreeHandle(); }

void TBrush::FreeHandle() {
    if (FHandle) DeleteObject(FHandle);
    FHandle = nullptr;
}

void TBrush::Changed() {
    FreeHandle();
    inherited::Changed();
}

void TBrush::Assign(TPersistent* Source) {
    if (auto* b = dynamic_cast<TBrush*>(Source)) {
        if (b == this) return;
        FColor = b->FColor;
        FStyle = b->FStyle;
        FBitmap = b->FBitmap;
        Changed();
        return;
    }
    inherited::Assign(Source);
}

HBRUSH TBrush::GetHandle() {
    if (!FHandle) {
        // A bitmap with content takes precedence over style and colour; an empty one falls through
        // to them.
        if (FBitmap && !FBitmap->GetEmpty()) {
            FHandle = CreatePatternBrush(FBitmap->GetHandle());
        } else {
            switch (FStyle) {
            case bsSolid: FHandle = CreateSolidBrush(ColorToRGB(FColor)); break;
            case bsClear: {
                LOGBRUSH lb{BS_NULL, 0, 0};
                FHandle = CreateBrushIndirect(lb);
                break;
            }
            // The styles from bsHorizontal on follow the order of the HS_ hatch constants, so the
            // distance from bsHorizontal is the hatch code: bsCross lies four further and gives
            // HS_CROSS, 4.
            default: FHandle = CreateHatchBrush(Integer(FStyle) - Integer(bsHorizontal), ColorToRGB(FColor)); break;
            }
        }
    }
    return FHandle;
}

void TBrush::SetHandle(HBRUSH value) {
    LOGBRUSH lb;
    if (value && GetObject(ToGdiObj(value), sizeof(lb), &lb) == Integer(sizeof(lb))) {
        FColor = TColor(lb.lbColor);
        // GetHandle prefers a bitmap to the style, so one left here would override the style read
        // below at the next rebuild.
        FBitmap = nullptr;
        if (lb.lbStyle == BS_NULL) FStyle = bsClear;
        else if (lb.lbStyle == BS_HATCHED) FStyle = TBrushStyle(Integer(bsHorizontal) + Integer(lb.lbHatch));
        else FStyle = bsSolid;
    }
    Changed();
    FHandle = value;
}

void TBrush::SetColor(TColor value) {
    // On a clear brush even the same colour counts as a change, because setting a colour also
    // turns the brush solid.
    if (value == FColor && FStyle != bsClear) return;
    FColor = value;
    if (FStyle == bsClear) FStyle = bsSolid;
    Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
    if (value == FStyle && !FBitmap) return;
    FStyle = value;
    // A bitmap would still win in GetHandle, so the brush could not become clear while holding
    // one. Other styles leave the bitmap in place.
    if (value == bsClear) FBitmap = nullptr;
    Changed();
}

void TBrush::SetBitmap(TBitmap* value) {
    // Compares which bitmap it is, not its pixels: passing the same one again keeps the cached
    // handle and sends no notification.
    if (value == FBitmap) return;
    FBitmap = value;
    Changed();
}

} // namespace velmora
