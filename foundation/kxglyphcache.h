// The state images of button glyphs, kept in image lists that every glyph
// of the same image size shares: a glyph strip of up to four images (up,
// disabled, down, latched) builds each state's image on first need into a
// slot of the list of its size and gives the slots back when it changes or
// goes. The speed buttons and the combo buttons keep one cache each; the
// cache of a unit exists from the first glyph that needs it until a glyph
// goes while it holds no list.
#pragma once

#include "platform/controls/buttons.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/imagelist.h"

#include <memory>
#include <vector>

namespace velmora {

// An image list of one image size whose slots are lent out: Delete only
// marks a slot free, and the next AddMasked reuses it without reallocating.
class TGlyphList : public TImageList {
    VELMORA_CLASS(TGlyphList, TImageList)
public:
    explicit TGlyphList(TComponent* AOwner) : TImageList(AOwner) {}
    static TGlyphList* CreateSize(Integer AWidth, Integer AHeight);

    // The first free slot, or a new empty image at the end; marked used.
    Integer AllocateIndex();
    // Image masked by MaskColor into a slot of its own; answers the slot.
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    // Frees a slot in use; its image stays for the next AddMasked.
    void Delete(Integer Index);
    // The slots in use (the images the list holds may be more).
    Integer GetCount() const { return FCount; }

private:
    std::vector<bool> Used;
    Integer FCount = 0;
};

// The lists of all glyphs of a unit, one per image size.
class TGlyphCache : public TObject {
    VELMORA_CLASS(TGlyphCache, TObject)
public:
    TGlyphCache() = default;
    ~TGlyphCache() override;
    // The list of that image size (the last made first), made when missing.
    TGlyphList* GetList(Integer AWidth, Integer AHeight);
    // Frees List when no slot of it is in use.
    void ReturnList(TGlyphList* List);
    Boolean Empty() const { return GlyphLists.empty(); }

private:
    std::vector<TGlyphList*> GlyphLists;
};

// Where a unit keeps its cache: a plain pointer, so that it needs no
// destructor at the program's end (the last glyph frees the cache).
struct TkxGlyphCacheHome {
    TGlyphCache* Cache = nullptr;

    TGlyphCache* Need() {
        if (!Cache) Cache = new TGlyphCache();
        return Cache;
    }
    Boolean Allocated() const { return Cache != nullptr; }
    void FreeWhenEmpty() {
        if (Cache && Cache->Empty()) {
            delete Cache;
            Cache = nullptr;
        }
    }
};

// Holds a bitmap's change event back while its pixels are read: reaching a
// canvas's handle counts as a change, and a glyph that hears of its own
// reading would rebuild and repaint without end.
class TkxQuietBitmap {
public:
    explicit TkxQuietBitmap(TBitmap* Bitmap) : FBitmap(Bitmap), FHeld(std::move(Bitmap->OnChange)) {
        Bitmap->OnChange = nullptr;
    }
    ~TkxQuietBitmap() { FBitmap->OnChange = std::move(FHeld); }
    TkxQuietBitmap(const TkxQuietBitmap&) = delete;
    TkxQuietBitmap& operator=(const TkxQuietBitmap&) = delete;

private:
    TBitmap* FBitmap;
    TNotifyEvent FHeld;
};

// A glyph strip whose state images live in its unit's cache. The buttons'
// glyph classes derive from it and add their own layout and drawing.
class TkxCachedGlyph : public TObject {
    VELMORA_CLASS(TkxCachedGlyph, TObject)
public:
    // Home: the cache of the glyph's unit; it outlives every glyph.
    explicit TkxCachedGlyph(TkxGlyphCacheHome& Home);
    // Gives the images back and frees the unit's cache when it is empty.
    ~TkxCachedGlyph() override;

    TBitmap* GetGlyph() const { return FOriginal.get(); }
    // Copies Value; a strip whose width is a whole multiple of its height
    // takes that many images (one when that is above four); any other strip
    // keeps the count.
    void SetGlyph(TBitmap* Value);
    TNumGlyphs GetNumGlyphs() const { return FNumGlyphs; }
    // Values below 1 are ignored.
    void SetNumGlyphs(TNumGlyphs Value);
    // The shared list holding this glyph's images, or null.
    TGlyphList* GetGlyphList() const { return FGlyphList; }
    // The image index of a state, built on first need (down with fewer than
    // three images is the up image); -1 without a glyph.
    Integer CreateButtonGlyph(TButtonState State);
    // Gives every built image back to the shared list, and the list back to
    // the cache.
    void Invalidate();
    // One image of the strip: its width divided by the count, and its
    // height; nothing without a strip.
    TSize ImageSize() const;

    TNotifyEvent OnChange;

protected:
    void GlyphChanged(TObject* Sender);
    TGlyphCache* NeedCache() { return FHome.Need(); }

    std::unique_ptr<TBitmap> FOriginal;
    TGlyphList* FGlyphList = nullptr;
    Integer FIndexs[4] = {-1, -1, -1, -1};
    TColor FTransparentColor = clOlive;
    TNumGlyphs FNumGlyphs = 1;

private:
    TkxGlyphCacheHome& FHome;
};

} // namespace velmora
