// Image lists: a row of equally sized images with masks, drawn by index
// (TCustomImageList, TImageList), change links, the drag image list, and
// the virtual image list that renders named images of an image collection
// at the list's size.
//
// Images are kept as 32-bit pixels with a mask each (mask bit 1 = the pixel
// is transparent, as the platform's masks). Drawing works on pixel views;
// the canvas and device-context layers call DrawEx (the ImageList_DrawEx
// core) with their surface and clip.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/rop.h"

#include <array>
#include <memory>
#include <vector>

namespace velmora {

class TBitmap;
class TCanvas;

// ---- ImageList_DrawEx styles and colours (COLORREF values)
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_BLEND25 = 0x0002;
inline constexpr UINT ILD_FOCUS = ILD_BLEND25;
inline constexpr UINT ILD_BLEND50 = 0x0004;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;
inline constexpr UINT ILD_BLEND = ILD_BLEND50;
inline constexpr UINT ILD_MASK = 0x0010;
inline constexpr UINT ILD_IMAGE = 0x0020;
inline constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT IndexToOverlayMask(UINT i) { return i << 8; }

// rgbBk: CLR_NONE draws transparently, CLR_DEFAULT uses the list's BkColor.
// rgbFg (the blend colour): CLR_NONE blends with the destination,
// CLR_DEFAULT with the highlight colour.
inline constexpr std::uint32_t CLR_NONE = 0xFFFFFFFFu;
inline constexpr std::uint32_t CLR_DEFAULT = 0xFF000000u;

VELMORA_ENUM(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent);
VELMORA_ENUM(TImageType, itImage, itMask);
VELMORA_ENUM(TColorDepth, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit);

using TImageIndex = Integer;
using TOverlay = Byte; // 0 .. 14

class TCustomImageList;

// Tells its owner when the image list it is registered with changes.
class TChangeLink : public TObject {
    VELMORA_CLASS(TChangeLink, TObject)
public:
    TChangeLink() = default;
    ~TChangeLink() override; // unregisters from its sender
    TCustomImageList* GetSender() const { return FSender; }
    void SetSender(TCustomImageList* Value) { FSender = Value; }
    virtual void Change();

    TNotifyEvent OnChange;

private:
    TCustomImageList* FSender = nullptr;
};

class TCustomImageList : public TComponent {
    VELMORA_CLASS_PUBLISHED(TCustomImageList, TComponent)
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    // ---- images. Image views wider than Width hold several images side by
    // side (each Width wide); every one is added. Masks: white (any RGB bit
    // set) = transparent. Index errors raise EInvalidOperation (SImageIndexError).
    Integer Add(const TPixelView& Image, const TPixelView* Mask);
    // Pixels of MaskColor are transparent; clDefault takes the colour of the
    // image's bottom-left pixel, clNone makes every pixel opaque.
    Integer AddMasked(const TPixelView& Image, TColor MaskColor);
    void Insert(Integer Index, const TPixelView& Image, const TPixelView* Mask);
    void InsertMasked(Integer Index, const TPixelView& Image, TColor MaskColor);
    void Replace(Integer Index, const TPixelView& Image, const TPixelView* Mask);
    void ReplaceMasked(Integer Index, const TPixelView& NewImage, TColor MaskColor);
    void Delete(Integer Index);
    void Clear();
    void Move(Integer CurIndex, Integer NewIndex);
    // Makes image ImageIndex overlay number Overlay (0 .. 14); false when
    // either is out of range.
    bool Overlay(Integer ImageIndex, TOverlay Overlay);

    // ---- drawing. Invalid indexes draw nothing.
    void Draw(const TPixelView& Dest, Integer X, Integer Y, Integer Index, bool Enabled = true);
    void Draw(const TPixelView& Dest, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);
    void Draw(const TBltContext& Dest, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);
    void DrawOverlay(const TPixelView& Dest, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, bool Enabled = true);
    void DrawOverlay(const TBltContext& Dest, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay,
                     TDrawingStyle ADrawingStyle, TImageType AImageType, bool Enabled = true);
    // The ImageList_DrawEx core: image Index at (X, Y), DX x DY of it (0 for
    // the whole width or height), with COLORREF background and blend colours
    // and ILD_ styles. False for an invalid index.
    bool DrawEx(const TBltContext& Dest, Integer Index, Integer X, Integer Y, Integer DX, Integer DY, std::uint32_t RgbBk,
                std::uint32_t RgbFg, UINT Style) const;

    // The image drawn as Draw draws it onto Image (made Width x Height, and
    // cleared to black when its size differed). False for an invalid index.
    bool GetBitmap(Integer Index, TRasterImage& Image);
    // The stored pixels and the mask (white = transparent) of an image.
    bool GetImages(Integer Index, TRasterImage& Image, TRasterImage& Mask) const;

    // ---- the same with bitmaps and canvases. An empty
    // bitmap raises EInvalidOperation (SInvalidImageSize).
    Integer Add(TBitmap* Image, TBitmap* Mask);
    Integer AddMasked(TBitmap* Image, TColor MaskColor);
    void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
    void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
    void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
    void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
    // Drawn through the canvas's device context: its origin, layout and clip hold.
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
    void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
              bool Enabled = true);
    void DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, bool Enabled = true);
    void DrawOverlay(TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex, TOverlay Overlay, TDrawingStyle ADrawingStyle,
                     TImageType AImageType, bool Enabled = true);
    // Image made Width x Height (its picture kept where it overlaps), then the
    // image drawn on it as Draw draws it. False for an invalid index.
    bool GetBitmap(Integer Index, TBitmap* Image);

    void Assign(TPersistent* Source) override;
    void RegisterChanges(TChangeLink* Value);
    void UnRegisterChanges(TChangeLink* Value);

    HIMAGELIST GetHandle() const { return FHandle; }
    bool HandleAllocated() const { return FHandle != nullptr; }
    // The live list behind a handle, or null.
    static TCustomImageList* FromHandle(HIMAGELIST Handle);

    // ---- properties
    Integer GetCount() const { return Integer(FImages.size()); }
    Integer GetWidth() const { return FWidth; }
    // Changing the size empties the list. Sizes below 1 raise
    // EInvalidOperation (SInvalidImageSize).
    void SetWidth(Integer Value);
    Integer GetHeight() const { return FHeight; }
    void SetHeight(Integer Value);
    void SetSize(Integer AWidth, Integer AHeight);
    TColor GetBkColor() const { return FBkColor; }
    void SetBkColor(TColor Value);
    TColor GetBlendColor() const { return FBlendColor; }
    void SetBlendColor(TColor Value);
    TDrawingStyle GetDrawingStyle() const { return FDrawingStyle; }
    void SetDrawingStyle(TDrawingStyle Value);
    TImageType GetImageType() const { return FImageType; }
    void SetImageType(TImageType Value);
    bool GetMasked() const { return FMasked; }
    void SetMasked(bool Value);
    Integer GetAllocBy() const { return FAllocBy; }
    void SetAllocBy(Integer Value) { FAllocBy = Value; }
    bool GetShareImages() const { return FShareImages; }
    void SetShareImages(bool Value) { FShareImages = Value; }
    // cd32Bit lists keep each image's alpha channel and draw with it.
    TColorDepth GetColorDepth() const { return FColorDepth; }
    void SetColorDepth(TColorDepth Value);

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    virtual void DoDraw(Integer Index, const TBltContext& Dest, Integer X, Integer Y, UINT Style, bool Enabled);
    void CheckIndex(Integer Index) const;

    struct TImage {
        std::vector<std::uint32_t> Pixels; // Width x Height, top-down
        std::vector<Byte> Transparent;     // 1 where the mask is set
    };
    // The images of a strip, cut Width wide.
    std::vector<TImage> Cut(const TPixelView& Image, const TPixelView* Mask, bool useKey, std::uint32_t keyRgb) const;
    void InsertImages(Integer Index, std::vector<TImage> images);
    std::vector<TImage> FImages;

private:
    void DoDrawOn(TCanvas* Canvas, Integer X, Integer Y, Integer Index, UINT Style, bool Enabled);
    std::uint32_t ResolveMaskColor(const TPixelView& Image, TColor MaskColor, bool& useKey) const;

    HIMAGELIST FHandle = nullptr;
    Integer FWidth = 16;
    Integer FHeight = 16;
    TColor FBkColor;
    TColor FBlendColor;
    TDrawingStyle FDrawingStyle = dsNormal;
    TImageType FImageType = itImage;
    bool FMasked = true;
    Integer FAllocBy = 4;
    bool FShareImages = false;
    TColorDepth FColorDepth = cdDeviceDependent;
    std::array<Integer, 15> FOverlays;
    std::vector<TChangeLink*> FClients;
};

class TImageList : public TCustomImageList {
    VELMORA_CLASS(TImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;
    // An unowned list of the given image size.
    static TImageList* CreateSize(Integer AWidth, Integer AHeight);
};

// ---- drag images

class TDragImageList : public TCustomImageList {
    VELMORA_CLASS(TDragImageList, TCustomImageList)
public:
    using TCustomImageList::TCustomImageList;

    // The image dragged and the point of it that follows the cursor. False
    // for an invalid index.
    bool SetDragImage(Integer Index, Integer HotSpotX, Integer HotSpotY);
    TPoint GetHotSpot() const { return FDragHotspot; }
    Integer GetDragIndex() const { return FDragIndex; }

    // Starts dragging over Window with the cursor at (X, Y) (window
    // coordinates). False when no valid drag image is set.
    bool BeginDrag(HWND Window, Integer X, Integer Y);
    // False when not dragging.
    bool DragMove(Integer X, Integer Y);
    bool EndDrag();
    // Moves the drag image to another window (the presenter redraws it there).
    bool DragLock(HWND Window, Integer XPos, Integer YPos);
    void DragUnlock();
    void ShowDragImage();
    void HideDragImage();

    bool GetDragging() const { return FDragging; }
    HWND GetDragWindow() const { return FDragWindow; }
    // Where the drag image's top-left corner is (cursor minus hot spot), in
    // the drag window's coordinates, and whether it is shown.
    TPoint GetDragImagePos() const { return {FDragPos.X - FDragHotspot.X, FDragPos.Y - FDragHotspot.Y}; }
    bool GetDragImageVisible() const { return FDragging && FDragVisible; }

private:
    Integer FDragIndex = -1;
    TPoint FDragHotspot;
    bool FDragging = false;
    bool FDragVisible = false;
    HWND FDragWindow = nullptr;
    TPoint FDragPos;
};

// ---- named images with scale variants

class TVirtualImageList;

// Named images, each with one or more source pictures of different sizes
// (scale variants); GetBitmap renders a name at any size from the best
// variant.
class TImageCollection : public TComponent {
    VELMORA_CLASS(TImageCollection, TComponent)
public:
    explicit TImageCollection(TComponent* AOwner);
    ~TImageCollection() override;

    // Adds a variant to the image named AName (created, at the end, when
    // new); answers the image's index. Names compare without regard to case.
    Integer Add(const String& AName, const TRasterImage& Image);
    void Delete(Integer Index);
    void Clear();
    Integer GetCount() const { return Integer(FItems.size()); }
    // -1 when there is no such name.
    Integer GetIndexByName(const String& AName) const;
    // Raises EListError for an invalid index.
    String GetNameByIndex(Integer Index) const;
    bool IsIndexAvailable(Integer Index) const { return Index >= 0 && Index < GetCount(); }
    Integer GetVariantCount(Integer Index) const;
    // The image at AWidth x AHeight: the smallest variant at least that big
    // (else the biggest), scaled (box filter when shrinking). Raises
    // EListError for an invalid index.
    TRasterImage GetBitmap(Integer Index, Integer AWidth, Integer AHeight) const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    friend class TVirtualImageList;
    struct TItem {
        String Name;
        std::vector<TRasterImage> Variants; // sorted by area
    };
    std::vector<TItem> FItems;
    std::vector<TVirtualImageList*> FLists; // lists showing this collection
};

// An image list whose images are named images of a collection, rendered at
// the list's Width and Height (again whenever size, names or the collection
// change). Images keep their alpha (the list's colour depth is 32 bits).
class TVirtualImageList : public TCustomImageList {
    VELMORA_CLASS(TVirtualImageList, TCustomImageList)
public:
    explicit TVirtualImageList(TComponent* AOwner);
    ~TVirtualImageList() override;

    TImageCollection* GetImageCollection() const { return FImageCollection; }
    void SetImageCollection(TImageCollection* Value);
    // Without items of its own, an auto-filled list shows every image of the
    // collection in the collection's order.
    bool GetAutoFill() const { return FAutoFill; }
    void SetAutoFill(bool Value);

    // Adds an item showing the collection image CollectionName under Name
    // (the collection name when Name is empty); answers its index.
    Integer Add(const String& CollectionName, const String& Name = String());
    void Delete(const String& Name);
    void Delete(Integer Index);
    void Clear();
    Integer GetIndexByName(const String& Name) const;
    // Raises EListError for an invalid index.
    String GetNameByIndex(Integer Index) const;
    bool IsImageNameAvailable(const String& Name) const { return GetIndexByName(Name) >= 0; }
    // What a name is followed by to name the disabled form of its image.
    String GetDisabledSuffix() const { return FDisabledSuffix; }
    void SetDisabledSuffix(const String& Value) { FDisabledSuffix = Value; }
    // Renders the images again (the collection or the size changed).
    void UpdateImageList();

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Change() override;

private:
    friend class TImageCollection;
    struct TItem {
        String CollectionName;
        String Name;
    };
    std::vector<TItem> Items() const;
    std::vector<TItem> FItems;
    TImageCollection* FImageCollection = nullptr;
    bool FAutoFill = false;
    String FDisabledSuffix = u"_Disabled";
    bool FUpdating = false;
    Integer FRenderedWidth = 0, FRenderedHeight = 0;
};

// The platform's ImageList_DrawEx on a device context: FALSE for a handle
// that is not a live image list, an invalid index or a bad device context.
BOOL ImageList_DrawEx(HIMAGELIST ImageList, Integer Index, HDC Dest, Integer X, Integer Y, Integer DX, Integer DY,
                      std::uint32_t RgbBk, std::uint32_t RgbFg, UINT Style);

// Frees the image list behind a handle (one a control made for the caller,
// such as a drag image); FALSE for a handle that is not a live list.
BOOL ImageList_Destroy(HIMAGELIST ImageList);

// The same on pixels: false for a handle that is not a live image list or
// an invalid index.
bool ImageListDrawPixels(HIMAGELIST ImageList, Integer Index, const TBltContext& Dest, Integer X, Integer Y, Integer DX,
                         Integer DY, std::uint32_t RgbBk, std::uint32_t RgbFg, UINT Style);

} // namespace velmora
