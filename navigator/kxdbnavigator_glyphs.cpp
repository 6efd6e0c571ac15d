// The navigator's shared glyph list. The glyphs are drawn here, on an
// 18-unit design grid scaled to the list's size: classic glyphs in black
// (enabled) and an embossed grey (disabled) at 18 pixels, or style glyphs
// in grey levels at 18, 22, 27 or 36 pixels, recoloured to the active
// style's icon and disabled ramps. The key colour of the background is the
// bottom-left pixel, which no glyph covers.
#include "navigator/kxdbnavigator.h"

#include "foundation/kxcommon.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/screen.h"

#include <cmath>
#include <memory>

namespace velmora {

namespace {

// StyleGlyphs and Scale describe the list built last. They are replaced together with it, so
// callers can rely on the three agreeing.
struct TGlyphList {
    std::unique_ptr<TImageList> List;
    Boolean StyleGlyphs = false;
    Integer Scale = 100;
};

TGlyphList& Glyphs() {
    static TGlyphList glyphs;
    return glyphs;
}

// Used both to fill the background and as the mask in AddMasked; the two must be the same or the
// background would show as a solid square.
const TColor kKey = clFuchsia;

// Draws one style's shape on an 18-unit grid scaled to Size pixels.
class TGlyphPainter {
public:
    TGlyphPainter(TCanvas* Canvas, Integer Size, TColor Color) : C(Canvas), S(Size), Color(Color) {}

    // Rounds to the nearest pixel: at size 22, grid value 4 gives 4.89 and becomes 5; at size 36
    // it is exactly 8.
    Integer U(Double v) const { return Integer(std::lround(v * S / 18.0)); }
    TPoint P(Double x, Double y) const { return TPoint{U(x), U(y)}; }
    void Poly(std::initializer_list<std::pair<Double, Double>> Points) {
        std::vector<TPoint> pts;
        for (auto [x, y] : Points) pts.push_back(P(x, y));
        Solid();
        C->Polygon(pts);
    }
    void Bar(Double x1, Double y1, Double x2, Double y2) {
        Solid();
        // FillRect leaves out the right and bottom edge, so a bar whose ends round to the same
        // pixel would vanish. The maximum keeps it one pixel thick.
        C->FillRect(TRect{U(x1), U(y1), std::max(U(x2), U(x1) + 1), std::max(U(y2), U(y1) + 1)});
    }
    void Ring(Double x1, Double y1, Double x2, Double y2) {
        C->GetBrush()->SetStyle(bsClear);
        C->GetPen()->SetColor(Color);
        C->GetPen()->SetWidth(std::max(1, U(1.6)));
        C->Ellipse(U(x1), U(y1), U(x2), U(y2));
        // Put back to 1, since Solid does not set the width and a polygon drawn next would get a
        // thick outline. At size 36 the ring's pen is 3 pixels wide.
        C->GetPen()->SetWidth(1);
    }
    void Shape(TkxNavButtonStyle Style) {
        switch (Style) {
        case nbsFirst: Bar(4, 4, 6, 14); Poly({{13, 4}, {13, 14}, {7, 9}}); break;
        case nbsPrior: Poly({{12, 4}, {12, 14}, {6, 9}}); break;
        case nbsNext: Poly({{6, 4}, {6, 14}, {12, 9}}); break;
        case nbsLast: Poly({{5, 4}, {5, 14}, {11, 9}}); Bar(12, 4, 14, 14); break;
        case nbsInsert: Bar(8, 4, 10, 14); Bar(4, 8, 14, 10); break;
        case nbsDelete: Bar(4, 8, 14, 10); break;
        case nbsEdit: Poly({{4, 12}, {14, 12}, {9, 6}}); break;
        case nbsPost: Poly({{3, 9}, {5, 7}, {8, 10}, {14, 4}, {16, 6}, {8, 14}}); break;
        case nbsCancel:
            Poly({{4, 6}, {6, 4}, {14, 12}, {12, 14}});
            Poly({{12, 4}, {14, 6}, {6, 14}, {4, 12}});
            break;
        case nbsRefresh: Ring(4, 4, 14, 14); Poly({{10, 2}, {15, 4}, {11, 8}}); break;
        case nbsPriorPage: Poly({{9, 4}, {9, 14}, {3, 9}}); Poly({{15, 4}, {15, 14}, {9, 9}}); break;
        case nbsNextPage: Poly({{3, 4}, {3, 14}, {9, 9}}); Poly({{9, 4}, {9, 14}, {15, 9}}); break;
        case nbsSaveBookmark: Poly({{5, 3}, {13, 3}, {13, 15}, {9, 11}, {5, 15}}); break;
        case nbsRestoreBookmark:
            Poly({{8, 3}, {15, 3}, {15, 15}, {11.5, 11}, {8, 15}});
            Poly({{6, 6}, {6, 12}, {2, 9}});
            break;
        case nbsFilterDialog: Poly({{3, 3}, {15, 3}, {10, 9}, {10, 15}, {8, 15}, {8, 9}}); break;
        case nbsRecordViewDialog:
            Bar(3, 3, 15, 5);
            Bar(3, 3, 5, 15);
            Bar(13, 3, 15, 15);
            Bar(3, 13, 15, 15);
            Bar(7, 7, 12, 8);
            Bar(7, 10, 12, 11);
            break;
        case nbsLocateDialog: Ring(3, 3, 11, 11); Poly({{9.5, 11}, {11, 9.5}, {15, 13.5}, {13.5, 15}}); break;
        case nbsSearchDialog:
            Ring(7, 3, 15, 11);
            Poly({{8.5, 9.5}, {10, 11}, {6, 15}, {4.5, 13.5}});
            Bar(2, 3, 6, 4);
            Bar(2, 6, 5, 7);
            break;
        case nbsCustom: break;
        }
    }

private:
    // Polygon uses both brush and pen, so both get the colour. The style is set as well, because
    // Ring leaves the brush clear.
    void Solid() {
        C->GetBrush()->SetStyle(bsSolid);
        C->GetBrush()->SetColor(Color);
        C->GetPen()->SetColor(Color);
    }
    TCanvas* C;
    Integer S;
    TColor Color;
};

// A bitmap of the list's size holding the glyph drawn in Color (with an
// embossed shadow in Shadow unless it is clNone) on the key colour.
std::unique_ptr<TBitmap> DrawGlyph(TkxNavButtonStyle Style, Integer Size, TColor Color, TColor Shadow) {
    auto bitmap = std::make_unique<TBitmap>(Size, Size);
    bitmap->SetPixelFormat(pf24bit);
    TCanvas* c = bitmap->GetCanvas();
    c->GetBrush()->SetColor(kKey);
    c->FillRect(TRect{0, 0, Size, Size});
    if (Shadow != clNone) {
        // Moving the window origin by -1 makes the drawing land one pixel right and down. The
        // shadow is drawn first, so the glyph covers all but its edge, and the origin is then
        // moved back.
        OffsetWindowOrgEx(c->GetHandle(), -1, -1, nullptr);
        TGlyphPainter(c, Size, Shadow).Shape(Style);
        OffsetWindowOrgEx(c->GetHandle(), 1, 1, nullptr);
    }
    TGlyphPainter(c, Size, Color).Shape(Style);
    return bitmap;
}

// Picks the scale from the screen density and the chosen icon size; smaller choices need a higher
// density for the same step and are then moved down the table. At 192 dpi r is 2: Medium reaches
// step 2, moved to index 1, giving 125; Small reaches step 1, moved to 0, giving 100; any other
// size gives 200.
Integer StyleScale() {
    const Double r = Screen->GetPixelsPerInch() / 96.0;
    const TkxHiResDefaultIconSize size = kxInternational->GetHiResSettings()->GetNavDefaultIconSize();
    const Double a = size == Small ? 1.5 : size == Medium ? 1.25 : 1.0;
    const Integer d = r >= 2 * a ? 3 : r >= 1.5 * a ? 2 : r >= 1.25 * a ? 1 : 0;
    const Integer index = size == Small ? std::max(0, d - 2) : size == Medium ? std::max(0, d - 1) : d;
    static const Integer scales[] = {100, 125, 150, 200};
    return scales[index];
}

} // namespace

// Null until kxNavBuildGlyphList has run and again after kxNavFreeGlyphList. The list stays owned
// here, so callers must not delete it or keep the pointer across a free.
TCustomImageList* kxNavGlyphList() { return Glyphs().List.get(); }
Boolean kxNavStyleGlyphs() { return Glyphs().StyleGlyphs; }
Integer kxNavGlyphScale() { return Glyphs().Scale; }

void kxNavFreeGlyphList() { Glyphs() = TGlyphList(); }

void kxNavBuildGlyphList() {
    TGlyphList& g = Glyphs();
    // An existing list is kept, so a changed density or icon setting takes effect only after
    // kxNavFreeGlyphList and a new build.
    if (g.List) return;
    // 114.24 is 1.19 times 96 dpi.
    g.StyleGlyphs = Screen->GetPixelsPerInch() >= 114.24 ||
                    kxInternational->GetHiResSettings()->GetNavAlwaysUseHiResStyleGlyphs();
    g.Scale = g.StyleGlyphs ? StyleScale() : 100;
    // Integer division: scale 125 gives 22 pixels and not 22.5, 150 gives 27 and 200 gives 36.
    const Integer size = g.Scale * 18 / 100;
    g.List.reset(TImageList::CreateSize(size, size));
    // The grey table must be filled before the first kxReplaceColors call below, which uses it as
    // the list of colours to replace.
    if (g.StyleGlyphs && TkxIntl::AllGray.size() < 256) TkxIntl::InitBitmapGrayScaleConverter();
    // Each style adds exactly two pictures, enabled then disabled, in enumeration order.
    // GetPaintImageIndex computes twice the style value from this, so no style may be skipped.
    for (Integer s = nbsFirst; s <= nbsSearchDialog; ++s) {
        const auto style = TkxNavButtonStyle(s);
        if (!g.StyleGlyphs) {
            g.List->AddMasked(DrawGlyph(style, size, clBlack, clNone).get(), kKey);
            g.List->AddMasked(DrawGlyph(style, size, clGray, clWhite).get(), kKey);
            continue;
        }
        // Drawn once in the grey of level $40, then mapped through each ramp.
        auto enabled = DrawGlyph(style, size, TColor(0x404040), clNone);
        TBitmap disabled;
        // Copied before the enabled ramp is applied, because kxReplaceColors changes the bitmap in
        // place and the greys would be gone.
        disabled.Assign(enabled.get());
        kxReplaceColors(enabled.get(), TkxIntl::AllGray, TkxIntl::AllIconColor, false);
        g.List->AddMasked(enabled.get(), kKey);
        kxReplaceColors(&disabled, TkxIntl::AllGray, TkxIntl::AllDisabled, false);
        g.List->AddMasked(&disabled, kKey);
    }
}

} // namespace velmora
