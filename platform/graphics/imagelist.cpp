/*
 * Stores equal-sized images as 32-bit pixels with a transparency flag per pixel, and draws them in
 * software onto pixel views, bitmaps and canvases. Incoming strips pass through Cut, which slices
 * them and settles mask, colour key and alpha. Drawing calls are reduced to style bits that reach
 * DrawEx, through DoDraw or from the handle functions; canvas drawing works on a copy of the
 * target. Changes to the images end in Change, which tells links and event. A collection keeps
 * pictures in several sizes, and virtual lists render theirs from it again when it or their size
 * changes.
 */
#include "platform/graphics/imagelist.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/color.h"
#include "platform/graphics/surface.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace velmora {

namespace {

constexpr std::uint32_t White = 0xFFFFFFFFu;
constexpr std::uint32_t Black = 0xFF000000u;
// ROP3 "DSPDxax": the pattern where the source is 1, the destination elsewhere.
constexpr DWORD ROP_DSPDxax = 0x00E20746;

std::uint32_t Rgb(std::uint32_t px) { return px & 0xFFFFFFu; }

// Mixes b into a by weight w of 256, channel by channel (alpha opaque).
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
    // The weight runs from 0 (all a) to 256 (all b), so the shift by 8 is the division: 100 and
    // 200 at w = 64 give (100 * 192 + 200 * 64) >> 8 = 125.
    std::uint32_t out = Black;
    for (int ch = 0; ch < 3; ++ch) {
        std::uint32_t x = (a >> (8 * ch)) & 0xFF, y = (b >> (8 * ch)) & 0xFF;
        out |= ((x * (256 - w) + y * w) >> 8) << (8 * ch);
    }
    return out;
}

// TColor (clNone, clDefault, system colours) as the COLORREF values
// ImageList_DrawEx takes.
std::uint32_t ListColor(TColor c) {
    if (c == clNone) return CLR_NONE;
    if (c == clDefault) return CLR_DEFAULT;
    return ColorToRGB(c);
}

TRect Intersect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    // Rectangles that do not meet would come out with negative extents; callers get the zero
    // rectangle instead.
    return r.IsEmpty() ? TRect{} : r;
}

// Image lists by handle. Handles are numbers never given out twice.
struct THandleTable {
    // Guards Lists and Next, not the image lists themselves.
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, TCustomImageList*> Lists;
    std::uintptr_t Next = 0x20000;
};
// Built on the first call, so a list constructed during static initialisation already finds its
// table.
THandleTable& Handles() {
    static THandleTable t;
    return t;
}

[[noreturn]] void IndexError() { throw EInvalidOperation(SImageIndexError); }

} // namespace

// ---------------------------------------------------------------- TChangeLink

TChangeLink::~TChangeLink() {
    // The list has to forget the link, or its next Change would call through a dead pointer.
    if (FSender) FSender->UnRegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange) OnChange(FSender);
}

// ---------------------------------------------------------------- TCustomImageList

VELMORA_PUBLISHED(TCustomImageList) {
    r.Property(u"AllocBy", &TCustomImageList::GetAllocBy, &TCustomImageList::SetAllocBy).Default(4);
    r.Property(u"BlendColor", &TCustomImageList::GetBlendColor, &TCustomImageList::SetBlendColor).Default(clNone);
    r.Property(u"BkColor", &TCustomImageList::GetBkColor, &TCustomImageList::SetBkColor).Default(clNone);
    r.Property(u"ColorDepth", &TCustomImageList::GetColorDepth, &TCustomImageList::SetColorDepth).Default(cdDeviceDependent);
    r.Property(u"DrawingStyle", &TCustomImageList::GetDrawingStyle, &TCustomImageList::SetDrawingStyle).Default(dsNormal);
    r.Property(u"Height", &TCustomImageList::GetHeight, &TCustomImageList::SetHeight).Default(16);
    r.Property(u"ImageType", &TCustomImageList::GetImageType, &TCustomImageList::SetImageType).Default(itImage);
    r.Property(u"Masked", &TCustomImageList::GetMasked, &TCustomImageList::SetMasked).Default(true);
    r.Property(u"ShareImages", &TCustomImageList::GetShareImages, &TCustomImageList::SetShareImages).Default(false);
    r.Property(u"Width", &TCustomImageList::GetWidth, &TCustomImageList::SetWidth).Default(16);
    r.Event(u"OnChange", &TCustomImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner), FBkColor(clNone), FBlendColor(clNone) {
    // -1 marks an overlay slot without an image; DrawEx tests for it before it draws.
    FOverlays.fill(-1);
    auto& t = Handles();
    std::lock_guard guard(t.Lock);
    // The handle is a counter value and not the object's address, so the handle of a deleted list
    // finds nothing, rather than a newer list that happens to sit at the same address.
    std::uintptr_t id = t.Next;
    t.Next += 4;
    t.Lists.emplace(id, this);
    FHandle = reinterpret_cast<HIMAGELIST>(id);
}

// Unregistering shortens FClients, which ends the loop, and clears the link's sender, so a link
// that outlives the list does not call back into it from its own destructor.
TCustomImageList::~TCustomImageList() {
    while (!FClients.empty()) UnRegisterChanges(FClients.back());
    auto& t = Handles();
    std::lock_guard guard(t.Lock);
    t.Lists.erase(reinterpret_cast<std::uintptr_t>(FHandle));
}

// Answers null for a handle that was not given out or whose list is gone. The lock ends with the
// lookup, so the caller has to see to it that the list is not deleted while the pointer is in use.
TCustomImageList* TCustomImageList::FromHandle(HIMAGELIST Handle) {
    auto& t = Handles();
    std::lock_guard guard(t.Lock);
    auto it = t.Lists.find(reinterpret_cast<std::uintptr_t>(Handle));
    return it == t.Lists.end() ? nullptr : it->second;
}

void TCustomImageList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= GetCount()) IndexError();
}

void TCustomImageList::Change() {
    // Links first, then the list's own event, as the platform does.
    std::vector<TChangeLink*> clients = FClients;
    // The loop walks a copy, because a handler may register or unregister links, which would
    // invalidate iterators into FClients.
    for (TChangeLink* link : clients) link->Change();
    if (OnChange) OnChange(this);
}

void TCustomImageList::RegisterChanges(TChangeLink* Value) {
    if (!Value) return;
    // A link has one sender at a time, so it first leaves the list it followed before. Registering
    // twice with the same list adds no second entry, and so no second call per change.
    if (Value->GetSender() && Value->GetSender() != this) Value->GetSender()->UnRegisterChanges(Value);
    Value->SetSender(this);
    if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
}

void TCustomImageList::UnRegisterChanges(TChangeLink* Value) {
    // Null or a link of another list is not found and stays as it is, sender included.
    auto it = std::find(FClients.begin(), FClients.end(), Value);
    if (it == FClients.end()) return;
    FClients.erase(it);
    Value->SetSender(nullptr);
}

std::uint32_t TCustomImageList::ResolveMaskColor(const TPixelView& Image, TColor MaskColor, bool& useKey) const {
    // A separate flag is needed because the 0 returned without a key is also a valid key, black.
    useKey = MaskColor != clNone;
    if (!useKey) return 0;
    // clDefault takes the first pixel of the last row as the key; an image without pixels gives 0.
    if (MaskColor == clDefault) return Image.Height > 0 && Image.Width > 0 ? Rgb(Image.Row(Image.Height - 1)[0]) : 0;
    return Rgb(ColorRefToPixel(ColorToRGB(MaskColor)));
}

// Slices a strip into images of the list's size. Transparency comes from the colour key when
// useKey is set, otherwise from the mask, where a pixel that is not black means transparent. A
// second pass over the finished slices then settles the alpha.
std::vector<TCustomImageList::TImage> TCustomImageList::Cut(const TPixelView& Image, const TPixelView* Mask, bool useKey,
                                                            std::uint32_t keyRgb) const {
    if (!Image.Data || Image.Width <= 0 || Image.Height <= 0) throw EInvalidOperation(SInvalidImageSize);
    // The division drops an incomplete last image: 40 columns at width 16 give two images, and the
    // last 8 columns are ignored. A strip narrower than one image still gives one, padded with
    // transparent pixels.
    const Integer n = std::max(1, Image.Width / FWidth);
    const bool keepAlpha = FColorDepth == cd32Bit;
    std::vector<TImage> out(static_cast<std::size_t>(n));
    bool anyAlpha = false;
    for (Integer k = 0; k < n; ++k) {
        TImage& img = out[std::size_t(k)];
        img.Pixels.assign(std::size_t(FWidth) * std::size_t(FHeight), 0);
        img.Transparent.assign(img.Pixels.size(), 1); // padding beyond the source stays transparent
        for (Integer y = 0; y < std::min(FHeight, Image.Height); ++y) {
            const std::uint32_t* row = Image.Row(y);
            // Rows and columns that the mask does not reach count as opaque.
            const std::uint32_t* mrow = Mask && Mask->Data && y < Mask->Height ? Mask->Row(y) : nullptr;
            for (Integer x = 0; x < FWidth; ++x) {
                Integer sx = k * FWidth + x;
                if (sx >= Image.Width) break;
                std::uint32_t px = row[sx];
                bool t = false;
                if (useKey)
                    t = Rgb(px) == keyRgb;
                else if (mrow && sx < Mask->Width)
                    t = Rgb(mrow[sx]) != 0;
                std::size_t i = std::size_t(y) * std::size_t(FWidth) + std::size_t(x);
                // One pixel with alpha makes the alpha count for the whole strip, so an entirely
                // clear image next to a visible one stays clear instead of turning solid black.
                if (keepAlpha && (px >> 24)) anyAlpha = true;
                // A colour-keyed image keeps black under its mask, as the platform stores it.
                img.Pixels[i] = useKey && t ? Black : px;
                img.Transparent[i] = t;
            }
        }
    }
    // Without alpha information (all zero, or a list that ignores it) every
    // pixel is opaque colour.
    for (TImage& img : out)
        for (std::size_t i = 0; i < img.Pixels.size(); ++i) {
            // This has to wait until the whole strip is read, since anyAlpha may be set by its
            // last pixel. Where alpha counts, a pixel of alpha 0 is flagged as well, so mask
            // drawing and the disabled look follow the visible shape.
            std::uint32_t& px = img.Pixels[i];
            if (!keepAlpha || !anyAlpha)
                px |= Black;
            else if ((px >> 24) == 0 && !img.Transparent[i])
                img.Transparent[i] = 1;
        }
    return out;
}

void TCustomImageList::InsertImages(Integer Index, std::vector<TImage> images) {
    // An Index equal to the count appends.
    FImages.insert(FImages.begin() + Index, std::make_move_iterator(images.begin()), std::make_move_iterator(images.end()));
}

Integer TCustomImageList::Add(const TPixelView& Image, const TPixelView* Mask) {
    Integer first = GetCount();
    // Cut finishes before FImages is touched, so an unusable image raises with the list unchanged
    // and nobody notified. The result is the index of the first new image, even when the strip
    // added several.
    InsertImages(first, Cut(Image, Mask, false, 0));
    Change();
    return first;
}

Integer TCustomImageList::AddMasked(const TPixelView& Image, TColor MaskColor) {
    bool useKey;
    std::uint32_t key = ResolveMaskColor(Image, MaskColor, useKey);
    Integer first = GetCount();
    InsertImages(first, Cut(Image, nullptr, useKey, key));
    Change();
    return first;
}

void TCustomImageList::Insert(Integer Index, const TPixelView& Image, const TPixelView* Mask) {
    // Unlike CheckIndex this admits the count itself, which inserts at the end.
    if (Index < 0 || Index > GetCount()) IndexError();
    InsertImages(Index, Cut(Image, Mask, false, 0));
    Change();
}

void TCustomImageList::InsertMasked(Integer Index, const TPixelView& Image, TColor MaskColor) {
    if (Index < 0 || Index > GetCount()) IndexError();
    bool useKey;
    std::uint32_t key = ResolveMaskColor(Image, MaskColor, useKey);
    InsertImages(Index, Cut(Image, nullptr, useKey, key));
    Change();
}

void TCustomImageList::Replace(Integer Index, const TPixelView& Image, const TPixelView* Mask) {
    CheckIndex(Index);
    // Cut would refuse such an image too, but with the message for a wrong size instead of the one
    // for replacing.
    if (!Image.Data || Image.Width <= 0 || Image.Height <= 0) throw EInvalidOperation(SReplaceImage);
    // The first slice is used and the others are dropped, so a wide strip still replaces a single
    // image.
    FImages[std::size_t(Index)] = std::move(Cut(Image, Mask, false, 0).front());
    Change();
}

void TCustomImageList::ReplaceMasked(Integer Index, const TPixelView& NewImage, TColor MaskColor) {
    CheckIndex(Index);
    if (!NewImage.Data || NewImage.Width <= 0 || NewImage.Height <= 0) throw EInvalidOperation(SReplaceImage);
    bool useKey;
    std::uint32_t key = ResolveMaskColor(NewImage, MaskColor, useKey);
    FImages[std::size_t(Index)] = std::move(Cut(NewImage, nullptr, useKey, key).front());
    Change();
}

void TCustomImageList::Delete(Integer Index) {
    CheckIndex(Index);
    FImages.erase(FImages.begin() + Index);
    Change();
}

void TCustomImageList::Clear() {
    FImages.clear();
    Change();
}

void TCustomImageList::Move(Integer CurIndex, Integer NewIndex) {
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (CurIndex == NewIndex) return;
    TImage img = std::move(FImages[std::size_t(CurIndex)]);
    // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C first
    // leaves B C, then gives B C A.
    FImages.erase(FImages.begin() + CurIndex);
    FImages.insert(FImages.begin() + NewIndex, std::move(img));
    Change();
}

bool TCustomImageList::Overlay(Integer ImageIndex, TOverlay Overlay) {
    // Answers false instead of raising. Overlay counts from 0 here, while the style bits carry it
    // plus one.
    if (ImageIndex < 0 || ImageIndex >= GetCount() || Overlay >= FOverlays.size()) return false;
    FOverlays[Overlay] = ImageIndex;
    return true;
}

void TCustomImageList::SetWidth(Integer Value) { SetSize(Value, FHeight); }
void TCustomImageList::SetHeight(Integer Value) { SetSize(FWidth, Value); }

void TCustomImageList::SetSize(Integer AWidth, Integer AHeight) {
    if (AWidth < 1 || AHeight < 1 || AWidth > MaxImageDimension || AHeight > MaxImageDimension)
        throw EInvalidOperation(SInvalidImageSize);
    if (AWidth == FWidth && AHeight == FHeight) return;
    FWidth = AWidth;
    FHeight = AHeight;
    // The stored pixels are laid out in rows of the old width, and DrawEx indexes them by FWidth,
    // so they cannot stay. Setting the present size returns earlier and keeps the images.
    FImages.clear();
    Change();
}

void TCustomImageList::SetBkColor(TColor Value) {
    if (Value == FBkColor) return;
    FBkColor = Value;
    Change();
}

void TCustomImageList::SetBlendColor(TColor Value) {
    if (Value == FBlendColor) return;
    FBlendColor = Value;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle Value) {
    if (Value == FDrawingStyle) return;
    FDrawingStyle = Value;
    Change();
}

void TCustomImageList::SetImageType(TImageType Value) {
    if (Value == FImageType) return;
    FImageType = Value;
    Change();
}

void TCustomImageList::SetMasked(bool Value) {
    if (Value == FMasked) return;
    FMasked = Value;
    Change();
}

void TCustomImageList::SetColorDepth(TColorDepth Value) {
    if (Value == FColorDepth) return;
    // Cut looks at the depth as images come in; those already stored keep their pixels.
    FColorDepth = Value;
    Change();
}

void TCustomImageList::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TCustomImageList*>(Source);
    if (!src) {
        TComponent::Assign(Source);
        return;
    }
    if (src == this) return;
    // The fields are copied directly, since going through SetSize would empty the list and each
    // setter would notify on its own. Handle, links and OnChange remain this list's own.
    FWidth = src->FWidth;
    FHeight = src->FHeight;
    FBkColor = src->FBkColor;
    FBlendColor = src->FBlendColor;
    FDrawingStyle = src->FDrawingStyle;
    FImageType = src->FImageType;
    FMasked = src->FMasked;
    FAllocBy = src->FAllocBy;
    FShareImages = src->FShareImages;
    FColorDepth = src->FColorDepth;
    FImages = src->FImages;
    FOverlays = src->FOverlays;
    Change();
}

// ---- drawing

namespace {

constexpr UINT StyleOf(TDrawingStyle s) {
    switch (s) {
    case dsFocus: return ILD_FOCUS;
    case dsSelected: return ILD_SELECTED;
    case dsTransparent: return ILD_TRANSPARENT;
    default: return ILD_NORMAL;
    }
}
constexpr UINT StyleOf(TImageType t) { return t == itMask ? ILD_MASK : 0; }

TBltContext ViewContext(const TPixelView& v) { return TBltContext(TRasterSurface{v, false}); }

} // namespace

void TCustomImageList::Draw(const TPixelView& Dest, Integer X, Integer Y, Integer Index, bool Enabled) {
    Draw(ViewContext(Dest), X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(const TPixelView& Dest, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    Draw(ViewContext(Dest), X, Y, Index, ADrawingStyle, AImageType, Enabled);
}

void TCustomImageList::Draw(const TBltContext& Dest, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    if (!HandleAllocated()) return;
    DoDraw(Index, Dest, X, Y, StyleOf(ADrawingStyle) | StyleOf(AImageType), Enabled);
}

void TCustomImageList::DrawOverlay(const TPixelView& Dest, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                                   bool Enabled) {
    DrawOverlay(ViewContext(Dest), X, Y, ImageIndex, Overlay, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::DrawOverlay(const TBltContext& Dest, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                                   TDrawingStyle ADrawingStyle, TImageType AImageType, bool Enabled) {
    if (!HandleAllocated() || Overlay >= FOverlays.size()) return;
    // The slot travels as Overlay + 1, so that 0 in the style bits can mean no overlay: slot 0 is
    // sent as 1, and DrawEx takes the 1 off again.
    DoDraw(ImageIndex, Dest, X, Y, StyleOf(ADrawingStyle) | StyleOf(AImageType) | IndexToOverlayMask(Overlay + 1u), Enabled);
}

void TCustomImageList::DoDraw(Integer Index, const TBltContext& Dest, Integer X, Integer Y, UINT Style, bool Enabled) {
    if (Index < 0 || Index >= GetCount()) return;
    if (Enabled) {
        // A DX and DY of 0 stand for the full image size.
        DrawEx(Dest, Index, X, Y, 0, 0, ListColor(FBkColor), ListColor(FBlendColor), Style);
        return;
    }
    // Disabled: the image's shape (its mask) embossed, in the highlight
    // colour one pixel down and right, and in the shadow colour on top.
    TRasterImage mask(FWidth, FHeight, White);
    TRasterSurface maskSurface{mask.View(), true};
    // ILD_MASK alone is passed, so the disabled look ignores the drawing style and the overlay
    // bits in Style. The result is white where the image is transparent and black where it shows.
    DrawEx(TBltContext(maskSurface), Index, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
    TBltContext c = Dest;
    c.TextColor = White; // mask 0 (opaque) -> all ones: the brush shows
    c.BkColor = Black;   // mask 1 (transparent) -> zero: the destination stays
    c.Brush = TRopBrush{};
    c.Brush.Color = ColorRefToPixel(ColorToRGB(clBtnHighlight));
    // The highlight must come first: the shadow then covers it except along the lower right edges.
    // At X = 10, Y = 20 the highlight starts at 11, 21 and the shadow at 10, 20.
    BitBltPixels(c, Bounds(X + 1, Y + 1, FWidth, FHeight), &maskSurface, {0, 0}, ROP_DSPDxax);
    c.Brush.Color = ColorRefToPixel(ColorToRGB(clBtnShadow));
    BitBltPixels(c, Bounds(X, Y, FWidth, FHeight), &maskSurface, {0, 0}, ROP_DSPDxax);
}

// Draws one image pixel by pixel, then its overlay by calling itself once more. Answers false for
// a bad index or a target without pixels; an image that is clipped away completely still counts as
// drawn.
bool TCustomImageList::DrawEx(const TBltContext& Dest, Integer Index, Integer X, Integer Y, Integer DX, Integer DY,
                              std::uint32_t RgbBk, std::uint32_t RgbFg, UINT Style) const {
    if (Index < 0 || Index >= GetCount() || !Dest.Dest.View.Data) return false;
    const TImage& img = FImages[std::size_t(Index)];
    // DX and DY can crop the image but not stretch it; 0, negative or larger values give its full
    // size.
    const Integer w = DX > 0 ? std::min(DX, FWidth) : FWidth, h = DY > 0 ? std::min(DY, FHeight) : FHeight;
    const TPixelView& view = Dest.Dest.View;
    // Clipping up front lets the loops below index row and image without a test per pixel.
    const TRect area = Intersect(Intersect(Bounds(X, Y, w, h), Dest.Clip), {0, 0, view.Width, view.Height});

    if (RgbBk == CLR_DEFAULT) RgbBk = ListColor(FBkColor);
    if (RgbBk == CLR_DEFAULT) RgbBk = CLR_NONE; // a list whose own colour is the default: nothing to fill with
    // With ILD_IMAGE, or in a list that is not masked, the flags are ignored. Alpha still counts,
    // as it is read from the pixel itself.
    const bool masked = FMasked && !(Style & ILD_IMAGE);
    const bool transparent = (Style & ILD_TRANSPARENT) || RgbBk == CLR_NONE;
    const std::uint32_t bkPixel = transparent ? 0 : ColorRefToPixel(RgbBk);
    // Weights for Mix, out of 256: a half or a quarter. The stronger blend wins when both bits are
    // set.
    const std::uint32_t blend = (Style & ILD_BLEND50) ? 128 : (Style & ILD_BLEND25) ? 64 : 0;
    const bool blendWithDest = RgbFg == CLR_NONE;
    const std::uint32_t fgPixel = blendWithDest ? 0 : ColorRefToPixel(RgbFg == CLR_DEFAULT ? ColorToRGB(clHighlight) : RgbFg);
    const bool monoDest = Dest.Dest.Monochrome;
    // A monochrome target knows two values: white for the context's background colour and black
    // for any other colour.
    auto toDest = [&](std::uint32_t px) { return monoDest ? (Rgb(px) == Rgb(Dest.BkColor) ? White : Black) : px; };

    if (!area.IsEmpty()) {
        for (Integer y = area.Top; y < area.Bottom; ++y) {
            std::uint32_t* row = view.Row(y);
            for (Integer x = area.Left; x < area.Right; ++x) {
                // Counted from the image's origin, not from the clipped area: with X = -3 the
                // first visible column is 0 and reads image column 3.
                std::size_t i = std::size_t(y - Y) * std::size_t(FWidth) + std::size_t(x - X);
                const bool t = masked && img.Transparent[i];
                if (Style & ILD_MASK) {
                    if (!(t && (Style & ILD_TRANSPARENT))) row[x] = t ? White : Black; // an overlay's mask adds its shape only
                    continue;
                }
                if (t) {
                    if (!transparent) row[x] = toDest(bkPixel);
                    continue;
                }
                // With a background colour the target's old pixel does not take part, not even
                // under half-transparent pixels.
                const std::uint32_t under = transparent ? row[x] : bkPixel;
                std::uint32_t px = img.Pixels[i], alpha = px >> 24;
                std::uint32_t colour = px | Black;
                if (blend) colour = Mix(colour, blendWithDest ? under : fgPixel, blend);
                // The tint is mixed in before the alpha, so a tinted pixel keeps its transparency.
                // alpha + (alpha >> 7) stretches the range towards Mix's 256: 64 stays 64, 200
                // becomes 201. Full alpha needs no mixing.
                if (alpha < 255) colour = Mix(under, colour, alpha + (alpha >> 7)); // straight alpha over what is under
                row[x] = toDest(colour);
            }
        }
    }
    // An overlay image goes on top, transparently, with the same blending.
    UINT overlay = (Style & ILD_OVERLAYMASK) >> 8;
    if (overlay >= 1 && overlay <= FOverlays.size()) {
        Integer o = FOverlays[overlay - 1];
        // The slot may hold -1 or an index past the present end, as removing images does not touch
        // the slots; no overlay is drawn then. The nested call has its overlay bits removed, so it
        // cannot recurse further.
        if (o >= 0 && o < GetCount())
            DrawEx(Dest, o, X, Y, DX, DY, CLR_NONE, RgbFg, (Style & ~ILD_OVERLAYMASK) | ILD_TRANSPARENT);
    }
    return true;
}

bool TCustomImageList::GetBitmap(Integer Index, TRasterImage& Image) {
    if (Index < 0 || Index >= GetCount()) return false;
    // An image that already has the right size keeps its pixels, and they show wherever the
    // drawing is transparent. Any other size is replaced by a new raster.
    if (Image.Width != FWidth || Image.Height != FHeight || Image.Pixels.size() != std::size_t(FWidth) * std::size_t(FHeight))
        Image = TRasterImage(FWidth, FHeight);
    Image.Palette.clear();
    Image.BitDepth = 32;
    Draw(Image.View(), 0, 0, Index);
    // The result is a picture drawn over a background, so its top bytes are not to be read as
    // alpha.
    Image.HasAlpha = false;
    return true;
}

// Hands out the stored pixels without drawing, so styles, background and overlays play no part.
// White in the mask means transparent, which is also how Cut reads a mask.
bool TCustomImageList::GetImages(Integer Index, TRasterImage& Image, TRasterImage& Mask) const {
    if (Index < 0 || Index >= GetCount()) return false;
    const TImage& img = FImages[std::size_t(Index)];
    Image = TRasterImage(FWidth, FHeight);
    Image.Pixels = img.Pixels;
    Image.HasAlpha = std::any_of(img.Pixels.begin(), img.Pixels.end(), [](std::uint32_t px) { return (px >> 24) != 0xFF; });
    Mask = TRasterImage(FWidth, FHeight);
    Mask.BitDepth = 1;
    for (std::size_t i = 0; i < img.Transparent.size(); ++i) Mask.Pixels[i] = img.Transparent[i] ? White : Black;
    return true;
}

// ---- on bitmaps and canvases

namespace {

TPixelView BitmapPixels(TBitmap* bitmap) {
    TSurface* s = bitmap && !bitmap->GetEmpty() ? bitmap->GetSurface() : nullptr;
    if (!s) throw EInvalidOperation(SInvalidImageSize);
    return s->PixelView();
}

// A missing or empty mask gives a view without data, where BitmapPixels would raise: the mask is
// optional, the image is not.
TPixelView MaskPixels(TBitmap* mask) { return mask && !mask->GetEmpty() ? BitmapPixels(mask) : TPixelView{}; }

// Runs paint on a copy of what the device context shows at (x, y, w, h) and
// puts the copy back, so the context's origin, mapping, layout and clip
// apply as to any other blit.
template <class Paint>
bool PaintThroughCopy(HDC dc, Integer x, Integer y, Integer w, Integer h, Paint&& paint) {
    if (!dc || w <= 0 || h <= 0) return false;
    TBitmap copy(w, h);
    HDC copyDC = copy.GetCanvas()->GetHandle();
    // The target's present pixels must be in the copy first, because transparent and blended
    // pixels build on them.
    if (!BitBlt(copyDC, 0, 0, w, h, dc, x, y, SRCCOPY)) return false;
    TSurface* surface = copy.GetSurface();
    paint(TBltContext(TRasterSurface{surface->PixelView(), false}));
    // The painting wrote directly to the pixels, so the surface is told before the copy is blitted
    // back.
    surface->Changed();
    return BitBlt(dc, x, y, w, h, copyDC, 0, 0, SRCCOPY);
}

} // namespace

Integer TCustomImageList::Add(TBitmap* Image, TBitmap* Mask) {
    TPixelView mask = MaskPixels(Mask);
    // Cut takes a null pointer to mean no mask.
    return Add(BitmapPixels(Image), mask.Data ? &mask : nullptr);
}

Integer TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor) { return AddMasked(BitmapPixels(Image), MaskColor); }

void TCustomImageList::Insert(Integer Index, TBitmap* Image, TBitmap* Mask) {
    TPixelView mask = MaskPixels(Mask);
    Insert(Index, BitmapPixels(Image), mask.Data ? &mask : nullptr);
}

void TCustomImageList::InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor) {
    InsertMasked(Index, BitmapPixels(Image), MaskColor);
}

void TCustomImageList::Replace(Integer Index, TBitmap* Image, TBitmap* Mask) {
    CheckIndex(Index);
    if (!Image || Image->GetEmpty()) throw EInvalidOperation(SReplaceImage);
    TPixelView mask = MaskPixels(Mask);
    Replace(Index, BitmapPixels(Image), mask.Data ? &mask : nullptr);
}

void TCustomImageList::ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor) {
    CheckIndex(Index);
    if (!NewImage || NewImage->GetEmpty()) throw EInvalidOperation(SReplaceImage);
    ReplaceMasked(Index, BitmapPixels(NewImage), MaskColor);
}

void TCustomImageList::DoDrawOn(TCanvas* Canvas, Integer X, Integer Y, Integer Index, UINT Style, bool Enabled) {
    // DoDraw tests the index as well, but by then the copy would have been made and one blit spent
    // on it.
    if (!Canvas || !HandleAllocated() || Index < 0 || Index >= GetCount()) return;
    // The disabled look reaches one pixel further right and down.
    Integer extra = Enabled ? 0 : 1;
    // Inside the copy the image sits at 0, 0, since the blits already apply X and Y. A disabled 16
    // x 16 image needs a copy of 17 x 17, or its highlight would be cut off.
    PaintThroughCopy(Canvas->GetHandle(), X, Y, FWidth + extra, FHeight + extra,
                     [&](const TBltContext& c) { DoDraw(Index, c, 0, 0, Style, Enabled); });
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
    Draw(Canvas, X, Y, Index, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle,
                            TImageType AImageType, bool Enabled) {
    DoDrawOn(Canvas, X, Y, Index, StyleOf(ADrawingStyle) | StyleOf(AImageType), Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, bool Enabled) {
    DrawOverlay(Canvas, X, Y, ImageIndex, Overlay, FDrawingStyle, FImageType, Enabled);
}

void TCustomImageList::DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                                   TDrawingStyle ADrawingStyle, TImageType AImageType, bool Enabled) {
    if (Overlay >= FOverlays.size()) return;
    DoDrawOn(Canvas, X, Y, ImageIndex, StyleOf(ADrawingStyle) | StyleOf(AImageType) | IndexToOverlayMask(Overlay + 1u), Enabled);
}

bool TCustomImageList::GetBitmap(Integer Index, TBitmap* Image) {
    if (!Image || Index < 0 || Index >= GetCount()) return false;
    Image->SetSize(FWidth, FHeight);
    Draw(Image->GetCanvas(), 0, 0, Index);
    return true;
}

BOOL ImageList_DrawEx(HIMAGELIST ImageList, Integer Index, HDC Dest, Integer X, Integer Y, Integer DX, Integer DY,
                      std::uint32_t RgbBk, std::uint32_t RgbFg, UINT Style) {
    TCustomImageList* list = TCustomImageList::FromHandle(ImageList);
    if (!list || Index < 0 || Index >= list->GetCount()) return false;
    // The same limits as in DrawEx, so the copy is exactly as large as the part that gets drawn.
    Integer w = DX > 0 ? std::min(DX, list->GetWidth()) : list->GetWidth();
    Integer h = DY > 0 ? std::min(DY, list->GetHeight()) : list->GetHeight();
    return PaintThroughCopy(Dest, X, Y, w, h,
                            [&](const TBltContext& c) { list->DrawEx(c, Index, 0, 0, DX, DY, RgbBk, RgbFg, Style); });
}

BOOL ImageList_Destroy(HIMAGELIST ImageList) {
    TCustomImageList* list = TCustomImageList::FromHandle(ImageList);
    if (!list) return false;
    // The handle stands for the list object itself, so pointers held to it elsewhere go stale
    // here. A second call with the same handle finds nothing and answers false.
    delete list;
    return true;
}

bool ImageListDrawPixels(HIMAGELIST ImageList, Integer Index, const TBltContext& Dest, Integer X, Integer Y, Integer DX,
                         Integer DY, std::uint32_t RgbBk, std::uint32_t RgbFg, UINT Style) {
    TCustomImageList* list = TCustomImageList::FromHandle(ImageList);
    // Draws in place on the caller's pixels, without the copy that ImageList_DrawEx makes.
    return list && list->DrawEx(Dest, Index, X, Y, DX, DY, RgbBk, RgbFg, Style);
}

// The list has no owner, so the caller must free it. SetSize raises for a size out of range; the
// list is freed here in that case, as the caller would not receive the pointer.
TImageList* TImageList::CreateSize(Integer AWidth, Integer AHeight) {
    auto* list = new TImageList(nullptr);
    try {
        list->SetSize(AWidth, AHeight);
    } catch (...) {
        delete list;
        throw;
    }
    return list;
}

// ---------------------------------------------------------------- TDragImageList

bool TDragImageList::SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY) {
    if (Index < 0 || Index >= GetCount()) return false;
    // Kept for BeginDrag. The drag methods record index, position, window and visibility; they
    // paint nothing themselves.
    FDragIndex = Index;
    FDragHotspot = {HotSpotX, HotSpotY};
    return true;
}

bool TDragImageList::BeginDrag(HWND Window, Integer X, Integer Y) {
    // Tested again because images may have been removed since SetDragImage.
    if (FDragIndex < 0 || FDragIndex >= GetCount()) return false;
    FDragging = true;
    FDragVisible = true;
    FDragWindow = Window;
    FDragPos = {X, Y};
    return true;
}

bool TDragImageList::DragMove(Integer X, Integer Y) {
    if (!FDragging) return false;
    // The position is followed while the image is hidden too, so it is up to date when the image
    // is shown again.
    FDragPos = {X, Y};
    return true;
}

bool TDragImageList::EndDrag() {
    if (!FDragging) return false;
    // The index and hot spot stay, so another BeginDrag works without a new SetDragImage.
    FDragging = false;
    FDragVisible = false;
    FDragWindow = nullptr;
    return true;
}

bool TDragImageList::DragLock(HWND Window, Integer XPos, Integer YPos) {
    if (!FDragging) return false;
    // Can move a running drag to another window. DragUnlock later hides the image but leaves the
    // drag running.
    FDragWindow = Window;
    FDragPos = {XPos, YPos};
    FDragVisible = true;
    return true;
}

void TDragImageList::DragUnlock() { FDragVisible = false; }
void TDragImageList::ShowDragImage() { FDragVisible = true; }
void TDragImageList::HideDragImage() { FDragVisible = false; }

// ---------------------------------------------------------------- TImageCollection

TImageCollection::TImageCollection(TComponent* AOwner) : TComponent(AOwner) {}

TImageCollection::~TImageCollection() {
    // Freed with `delete`, the lists heard of it already (Notification);
    // destroyed otherwise, they are told here.
    std::vector<TVirtualImageList*> lists = std::move(FLists);
    for (TVirtualImageList* list : lists) {
        // Cleared before the update, so the rendering no longer reaches into the dying collection.
        // A list with names of its own keeps them as blank images, while an auto-filled one
        // becomes empty.
        list->FImageCollection = nullptr;
        list->UpdateImageList();
    }
}

void TImageCollection::Change() {
    // Copied because an update runs the list's change handlers, and these may attach or detach
    // lists.
    std::vector<TVirtualImageList*> lists = FLists;
    for (TVirtualImageList* list : lists) list->UpdateImageList();
    if (OnChange) OnChange(this);
}

Integer TImageCollection::Add(const String& AName, const TRasterImage& Image) {
    if (Image.IsEmpty() || Image.Pixels.size() != std::size_t(Image.Width) * std::size_t(Image.Height))
        throw EInvalidOperation(SInvalidImageSize);
    // A name that is already there, compared without regard to case, gains another size instead of
    // becoming a second item.
    Integer index = GetIndexByName(AName);
    if (index < 0) {
        FItems.push_back({AName, {}});
        index = GetCount() - 1;
    }
    // Variants are kept in order of growing area, which the search in GetBitmap relies on. A new
    // one goes after those of equal area. Int64 keeps the product of the sides from overflowing.
    auto& variants = FItems[std::size_t(index)].Variants;
    auto at = std::find_if(variants.begin(), variants.end(), [&](const TRasterImage& v) {
        return Int64(v.Width) * v.Height > Int64(Image.Width) * Image.Height;
    });
    TRasterImage& v = *variants.insert(at, Image);
    // The alpha channel counts when it says anything: all zero means none.
    bool anySet = std::any_of(v.Pixels.begin(), v.Pixels.end(), [](std::uint32_t px) { return (px >> 24) != 0; });
    if (!anySet)
        for (std::uint32_t& px : v.Pixels) px |= Black;
    // Worked out from the stored pixels, so the flag the caller passed in does not matter.
    v.HasAlpha = std::any_of(v.Pixels.begin(), v.Pixels.end(), [](std::uint32_t px) { return (px >> 24) != 0xFF; });
    Change();
    return index;
}

void TImageCollection::Delete(Integer Index) {
    if (!IsIndexAvailable(Index)) throw EListError(Format(SListIndexError, {Index}));
    FItems.erase(FItems.begin() + Index);
    Change();
}

void TImageCollection::Clear() {
    FItems.clear();
    Change();
}

Integer TImageCollection::GetIndexByName(const String& AName) const {
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (AnsiSameText(FItems[i].Name, AName)) return Integer(i);
    return -1;
}

String TImageCollection::GetNameByIndex(Integer Index) const {
    if (!IsIndexAvailable(Index)) throw EListError(Format(SListIndexError, {Index}));
    return FItems[std::size_t(Index)].Name;
}

Integer TImageCollection::GetVariantCount(Integer Index) const {
    return IsIndexAvailable(Index) ? Integer(FItems[std::size_t(Index)].Variants.size()) : 0;
}

TRasterImage TImageCollection::GetBitmap(Integer Index, Integer AWidth, Integer AHeight) const {
    if (!IsIndexAvailable(Index)) throw EListError(Format(SListIndexError, {Index}));
    const auto& variants = FItems[std::size_t(Index)].Variants;
    // The largest variant is the fallback. Otherwise the first one that covers the request in both
    // directions wins: from squares of 16, 24 and 48, a request for 20 x 20 shrinks the 24 and one
    // for 64 x 64 enlarges the 48. back() needs at least one variant, which Add puts into the
    // items it creates.
    const TRasterImage* best = &variants.back();
    for (const TRasterImage& v : variants)
        if (v.Width >= AWidth && v.Height >= AHeight) {
            best = &v;
            break;
        }
    TRasterImage out(AWidth, AHeight, 0);
    TRasterImage& src = const_cast<TRasterImage&>(*best); // read only: the view needs a mutable pointer
    TRasterSurface source{src.View(), false};
    TBltContext c(TRasterSurface{out.View(), false});
    StretchBltPixels(c, 0, 0, AWidth, AHeight, &source, 0, 0, src.Width, src.Height, SRCCOPY, HALFTONE);
    out.HasAlpha = best->HasAlpha;
    return out;
}

// ---------------------------------------------------------------- TVirtualImageList

TVirtualImageList::TVirtualImageList(TComponent* AOwner) : TCustomImageList(AOwner) { SetColorDepth(cd32Bit); }

TVirtualImageList::~TVirtualImageList() {
    // A list that goes first must leave FLists, or the collection's next Change would call it.
    if (FImageCollection) {
        std::erase(FImageCollection->FLists, this);
        FImageCollection->RemoveFreeNotification(this);
    }
}

void TVirtualImageList::SetImageCollection(TImageCollection* Value) {
    if (Value == FImageCollection) return;
    if (FImageCollection) {
        std::erase(FImageCollection->FLists, this);
        FImageCollection->RemoveFreeNotification(this);
    }
    FImageCollection = Value;
    if (Value) {
        // Two ties are needed: FLists brings the collection's changes, and the free notification
        // brings word of its end. Both are undone together when the collection is exchanged.
        Value->FLists.push_back(this);
        Value->FreeNotification(this);
    }
    if (!GetComponentState().Contains(csDestroying)) UpdateImageList();
}

void TVirtualImageList::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomImageList::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImageCollection) {
        std::erase(FImageCollection->FLists, this);
        // Cleared before the update, so the images are rendered without the departing collection.
        FImageCollection = nullptr;
        if (!GetComponentState().Contains(csDestroying)) UpdateImageList();
    }
}

void TVirtualImageList::SetAutoFill(bool Value) {
    if (Value == FAutoFill) return;
    FAutoFill = Value;
    UpdateImageList();
}

std::vector<TVirtualImageList::TItem> TVirtualImageList::Items() const {
    // Names added by hand take precedence, and auto-fill works while there are none. Adding one
    // name to an auto-filled list therefore reduces it to that image, and deleting the last name
    // brings the whole collection back.
    if (!FItems.empty() || !FAutoFill || !FImageCollection) return FItems;
    std::vector<TItem> all;
    for (const auto& item : FImageCollection->FItems) all.push_back({item.Name, item.Name});
    return all;
}

Integer TVirtualImageList::Add(const String& CollectionName, const String& Name) {
    FItems.push_back({CollectionName, Name.empty() ? CollectionName : Name});
    UpdateImageList();
    return Integer(FItems.size()) - 1;
}

void TVirtualImageList::Delete(const String& Name) {
    Integer i = GetIndexByName(Name);
    // The name is looked up in Items(), which may be the auto-filled view. Those entries are not
    // in FItems, so the size test turns such a call into a no-op.
    if (i >= 0 && std::size_t(i) < FItems.size()) Delete(i);
}

void TVirtualImageList::Delete(Integer Index) {
    if (Index < 0 || std::size_t(Index) >= FItems.size()) IndexError();
    FItems.erase(FItems.begin() + Index);
    UpdateImageList();
}

void TVirtualImageList::Clear() {
    FItems.clear();
    UpdateImageList();
}

Integer TVirtualImageList::GetIndexByName(const String& Name) const {
    std::vector<TItem> items = Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (AnsiSameText(items[i].Name, Name)) return Integer(i);
    return -1;
}

String TVirtualImageList::GetNameByIndex(Integer Index) const {
    std::vector<TItem> items = Items();
    if (Index < 0 || std::size_t(Index) >= items.size()) throw EListError(Format(SListIndexError, {Index}));
    return items[std::size_t(Index)].Name;
}

void TVirtualImageList::UpdateImageList() {
    FUpdating = true;
    FImages.clear();
    const Integer w = GetWidth(), h = GetHeight();
    for (const TItem& item : Items()) {
        TImage img;
        img.Pixels.assign(std::size_t(w) * std::size_t(h), 0);
        img.Transparent.assign(img.Pixels.size(), 1);
        Integer index = FImageCollection ? FImageCollection->GetIndexByName(item.CollectionName) : -1;
        if (index >= 0) { // a missing name keeps its place, empty
            TRasterImage bmp = FImageCollection->GetBitmap(index, w, h);
            for (std::size_t i = 0; i < img.Pixels.size(); ++i) {
                std::uint32_t px = bmp.Pixels[i];
                // The alpha byte is stored unchanged for DrawEx to blend with; the flag marks
                // fully clear pixels, so mask drawing sees the shape too.
                img.Pixels[i] = px;
                img.Transparent[i] = (px >> 24) == 0;
            }
        }
        FImages.push_back(std::move(img));
    }
    // Recorded before anyone is notified: a handler that causes another Change would otherwise
    // find the sizes different and start rendering again.
    FRenderedWidth = w;
    FRenderedHeight = h;
    FUpdating = false;
    // Calls the base version by name, to notify directly without passing through this class's own
    // Change.
    TCustomImageList::Change();
}

void TVirtualImageList::Change() {
    // A new size empties the list: render the images again at that size.
    if (!FUpdating && (FRenderedWidth != GetWidth() || FRenderedHeight != GetHeight())) {
        // SetSize has already emptied FImages when it gets here. UpdateImageList ends by
        // notifying, so the return avoids telling the listeners twice.
        UpdateImageList();
        return;
    }
    TCustomImageList::Change();
}

} // namespace velmora
