/*
 * Cuts button images out of a strip, builds a masked picture for a button state when it is first
 * asked for, and keeps it in an image list shared by glyphs of the same size. CreateButtonGlyph
 * gets its list from the cache and remembers the slot index per state. Invalidate hands the slots
 * back, and the cache deletes a list once no slot is in use. Freed slots are marked and reused,
 * not removed, so indexes held by other glyphs stay valid. A change to the strip or its image
 * count has to pass through Invalidate, or old pictures would go on being used.
 */
#include "foundation/kxglyphcache.h"

#include "platform/graphics/canvas.h"
#include "platform/windowclasses/stdpaint.h"

#include <algorithm>

namespace velmora {

namespace {

// The pixels of Image equal to one of the colours, as a mask.
std::vector<bool> ColourMask(TBitmap* Image, std::initializer_list<TColor> Colours) {
    const Integer w = Image->GetWidth(), h = Image->GetHeight();
    // One entry per pixel, row by row: in an image 16 wide, the pixel at x 3, y 2 is entry 2 * 16
    // + 3 = 35.
    std::vector<bool> mask(std::size_t(w * h));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            // Both sides are turned into plain RGB, so a system colour matches pixels of its
            // current value.
            const COLORREF c = ColorToRGB(Image->GetCanvas()->GetPixel(x, y));
            for (TColor k : Colours)
                if (c == ColorToRGB(k)) mask[std::size_t(y * w + x)] = true;
        }
    return mask;
}

// Where Mask is set (moved by DX, DY), Image takes Colour: the effect of a
// monochrome blit through a brush with the raster operation 0x00E20746.
void PaintThrough(TBitmap* Image, const std::vector<bool>& Mask, Integer DX, Integer DY, TColor Colour) {
    // Mask must come from an image of the same size, since it is indexed with this image's width.
    const Integer w = Image->GetWidth(), h = Image->GetHeight();
    const TColor rgb = TColor(ColorToRGB(LookColor(Colour)));
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            if (!Mask[std::size_t(y * w + x)]) continue;
            const Integer tx = x + DX, ty = y + DY;
            // Only the right and bottom limits are checked, so DX and DY must not be negative. At
            // width 16, a pixel at x 15 moved by 1 would land on 16 and is dropped.
            if (tx < w && ty < h) Image->GetCanvas()->SetPixel(tx, ty, rgb);
        }
}

} // namespace

// ---- TGlyphList

TGlyphList* TGlyphList::CreateSize(Integer AWidth, Integer AHeight) {
    // The caller owns the new list; the cache takes it over and deletes it in ReturnList or its
    // destructor.
    auto* list = new TGlyphList(nullptr);
    list->SetSize(AWidth, AHeight);
    return list;
}

// Takes the first freed slot and adds to the list only when there is none. The blank image merely
// holds the place until AddMasked replaces it.
Integer TGlyphList::AllocateIndex() {
    auto it = std::find(Used.begin(), Used.end(), false);
    Integer index = Integer(it - Used.begin());
    if (it == Used.end()) {
        TBitmap blank(GetWidth(), GetHeight());
        index = TCustomImageList::Add(&blank, nullptr);
        Used.resize(std::size_t(index) + 1, false);
    }
    Used[std::size_t(index)] = true;
    return index;
}

Integer TGlyphList::AddMasked(TBitmap* Image, TColor MaskColor) {
    const Integer index = AllocateIndex();
    ReplaceMasked(index, Image, MaskColor);
    ++FCount;
    return index;
}

void TGlyphList::Delete(Integer Index) {
    // Indexes out of range and slots already free are ignored, so FCount is not lowered twice for
    // one picture. The old picture stays in the list until the slot is reused.
    if (Index < 0 || std::size_t(Index) >= Used.size() || !Used[std::size_t(Index)]) return;
    --FCount;
    Used[std::size_t(Index)] = false;
}

// ---- TGlyphCache

TGlyphCache::~TGlyphCache() {
    for (TGlyphList* list : GlyphLists) delete list;
}

TGlyphList* TGlyphCache::GetList(Integer AWidth, Integer AHeight) {
    for (auto it = GlyphLists.rbegin(); it != GlyphLists.rend(); ++it)
        if ((*it)->GetWidth() == AWidth && (*it)->GetHeight() == AHeight) return *it;
    GlyphLists.push_back(TGlyphList::CreateSize(AWidth, AHeight));
    return GlyphLists.back();
}

void TGlyphCache::ReturnList(TGlyphList* List) {
    // A list still used by another glyph of the same size has a count above zero and is kept.
    if (!List || List->GetCount() != 0) return;
    GlyphLists.erase(std::remove(GlyphLists.begin(), GlyphLists.end(), List), GlyphLists.end());
    delete List;
}

// ---- TkxCachedGlyph

TkxCachedGlyph::TkxCachedGlyph(TkxGlyphCacheHome& Home) : FOriginal(std::make_unique<TBitmap>()), FHome(Home) {
    // The handler captures this object's address, so it must be removed before the object goes
    // away.
    FOriginal->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
}

TkxCachedGlyph::~TkxCachedGlyph() {
    // The order matters: the handler is cut off first, the slots are returned while the home's
    // cache can still take them, and only then is the home asked to free itself.
    FOriginal->OnChange = nullptr;
    Invalidate();
    FHome.FreeWhenEmpty();
}

void TkxCachedGlyph::Invalidate() {
    for (Integer& index : FIndexs) {
        if (index >= 0 && FGlyphList) FGlyphList->Delete(index);
        index = -1;
    }
    if (FHome.Cache) FHome.Cache->ReturnList(FGlyphList);
    // ReturnList may just have deleted the list, so the pointer must not be kept.
    FGlyphList = nullptr;
}

void TkxCachedGlyph::GlyphChanged(TObject* Sender) {
    if (Sender != FOriginal.get()) return;
    FTransparentColor = FOriginal->GetTransparentColor();
    Invalidate();
    if (OnChange) OnChange(this);
}

void TkxCachedGlyph::SetGlyph(TBitmap* Value) {
    Invalidate();
    FOriginal->Assign(Value);
    if (Value && Value->GetHeight() > 0) {
        FTransparentColor = Value->GetTransparentColor();
        const Integer w = Value->GetWidth(), h = Value->GetHeight();
        // A strip whose width is a multiple of its height is taken as square images: 64 by 16
        // gives 4. Five or more, as in 80 by 16, counts as one wide image, and 20 by 16 leaves the
        // count as it was.
        if (w % h == 0) {
            const Integer n = w / h;
            SetNumGlyphs(n < 5 ? n : 1);
        }
    }
}

void TkxCachedGlyph::SetNumGlyphs(TNumGlyphs Value) {
    // A strip has at least one image: a count below one (read from a form
    // file, say) would divide the strip by nothing or by a negative width.
    if (Value < 1 || Value == FNumGlyphs) return;
    // The cached pictures were cut with the old image width, so they are dropped before the count
    // changes.
    Invalidate();
    FNumGlyphs = Value;
    GlyphChanged(FOriginal.get());
}

TSize TkxCachedGlyph::ImageSize() const {
    if (FOriginal->GetEmpty()) return TSize{0, 0};
    return TSize{FOriginal->GetWidth() / FNumGlyphs, FOriginal->GetHeight()};
}

Integer TkxCachedGlyph::CreateButtonGlyph(TButtonState State) {
    // Without a third image there is no separate pressed picture, and the state shares the slot of
    // bsUp.
    if (State == bsDown && FNumGlyphs < 3) State = bsUp;
    if (FIndexs[State] >= 0) return FIndexs[State];
    if (FOriginal->GetWidth() == 0 || FOriginal->GetHeight() == 0) return -1;
    const Integer w = FOriginal->GetWidth() / FNumGlyphs, h = FOriginal->GetHeight();
    // A strip narrower than its image count leaves no whole pixel per image, so nothing is made.
    if (w <= 0) return -1;
    if (!FGlyphList) FGlyphList = NeedCache()->GetList(w, h);
    TkxQuietBitmap quiet(FOriginal.get());

    TBitmap image(w, h);
    TCanvas* canvas = image.GetCanvas();
    canvas->GetBrush()->SetColor(LookColor(clBtnFace));
    const TRect whole = Rect(0, 0, w, h);
    Integer index = -1;
    if (State != bsDisabled) {
        // A state beyond the end of the strip falls back to the first image. With three images 16
        // wide, state 2 is copied from x 32 and state 3 from x 0.
        const Integer n = Integer(State) < FNumGlyphs ? Integer(State) : 0;
        canvas->CopyRect(whole, FOriginal->GetCanvas(), Bounds(n * w, 0, w, h));
        index = FGlyphList->AddMasked(&image, FOriginal->GetTransparentMode() == tmFixed ? FTransparentColor
                                                                                       : clDefault);
    } else if (FNumGlyphs < 2) {
        // Embossed: the dark of the image once in the highlight colour one
        // pixel down and right, then in the shadow colour. White and the
        // transparent colour are the background (a two-colour image is its
        // black on white), so the image's own background does not come out
        // as a block.
        TBitmap source(w, h);
        source.GetCanvas()->CopyRect(whole, FOriginal->GetCanvas(), whole);
        std::vector<bool> dark = ColourMask(&source, {clWhite, FTransparentColor});
        dark.flip();
        canvas->FillRect(whole);
        // The highlight goes first so that the shadow covers it where they overlap, leaving only a
        // light rim at the lower right.
        PaintThrough(&image, dark, 1, 1, clBtnHighlight);
        PaintThrough(&image, dark, 0, 0, clBtnShadow);
        index = FGlyphList->AddMasked(&image, clDefault);
    } else {
        canvas->CopyRect(whole, FOriginal->GetCanvas(), Bounds(w, 0, w, h));
        // All three masks are taken before any painting, since a repainted pixel could otherwise
        // match a later colour and be changed twice.
        const std::vector<bool> white = ColourMask(&image, {clWhite});
        const std::vector<bool> grey = ColourMask(&image, {clGray});
        const std::vector<bool> clear = ColourMask(&image, {FTransparentColor});
        PaintThrough(&image, white, 0, 0, clBtnHighlight);
        PaintThrough(&image, grey, 0, 0, clBtnShadow);
        PaintThrough(&image, clear, 0, 0, clBtnFace);
        index = FGlyphList->AddMasked(&image, clDefault);
    }
    FIndexs[State] = index;
    FOriginal->Dormant();
    return index;
}

} // namespace velmora
