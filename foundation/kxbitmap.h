// TkxBitmap: a graphic that always keeps its picture as a 24-bit top-down
// DIB section with a table of row pointers, so the pack reads and changes
// pixels directly (Pixels[y][x]). It draws opaquely, transparently through
// a colour key, stretched (plainly or bilinear) and tiled; it can park its
// pixels in plain memory (Sleep / Wake); it remembers the pixel format and
// colour table it was loaded from so that saving writes that format back;
// and it has a set of in-place pixel effects, which do not notify: the
// caller repaints or calls Changed. Registered TkxChangeLink objects hear
// every Changed in registration order; the bitmap never frees them.
#pragma once

#include "foundation/kxchangelink.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/dib.h"
#include "platform/graphics/palette.h"
#include "platform/rtl/variant.h"

#include <memory>
#include <vector>

namespace velmora {

#pragma pack(push, 1)
// One pixel in the byte order of a 24-bit DIB.
struct TkxColor {
    Byte b;
    Byte g;
    Byte r;
    bool operator==(const TkxColor& o) const { return b == o.b && g == o.g && r == o.r; }
};
#pragma pack(pop)
static_assert(sizeof(TkxColor) == 3);

using PkxColor = TkxColor*;
using PkxLine = TkxColor*;                // one pixel row
using TkxPLines = std::vector<PkxLine>;   // the row table
using PkxPLines = TkxPLines*;

// The pixel of a colour after resolving system colours.
TkxColor kxGetColor(TColor Color);
// The plain RGB colour of a pixel.
TColor kxGetStdColor(const TkxColor& Color);
TkxColor kxRGB(Byte R, Byte G, Byte B);
Byte kxIntToByte(Integer Value);
Integer kxTrimInt(Integer Value, Integer Min, Integer Max);

class TkxBitmap : public TGraphic {
    VELMORA_CLASS(TkxBitmap, TGraphic)
public:
    TkxBitmap();
    ~TkxBitmap() override;

    void Assign(TPersistent* Source) override;

    bool GetEmpty() const override { return FHandle == nullptr; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override { SetSizeInternal(Value, FHeight); }
    void SetHeight(Integer Value) override { SetSizeInternal(FWidth, Value); }
    void SetSize(Integer AWidth, Integer AHeight) override { SetSizeInternal(AWidth, AHeight); }

    // ---- loading and saving
    virtual void Clear();
    virtual void FreeMemoryImage();
    // A white image of that size; a zero side leaves the image empty (and
    // sends no change notice). Sizes the platform cannot hold raise
    // EInvalidGraphic.
    virtual void LoadBlank(Integer AWidth, Integer AHeight);
    virtual void LoadFromBitmap(TBitmap* Bitmap);
    virtual void LoadFromJPEG(TGraphic* JPEG);
    virtual void LoadFromGraphic(TGraphic* Graphic);
    // 24-bit top-down rows of Dimensions in the header's layout. ASize must
    // hold them: a shorter buffer raises EInvalidGraphic.
    virtual void LoadFromMemory(const void* ABits, Integer ASize, TSize Dimensions);
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    virtual void LoadFromClipboardFormat(Word AFormat, THandle AData, HPALETTE APalette);
    virtual void SaveToClipboardFormat(Word& AFormat, THandle& AData, HPALETTE& APalette);
    virtual void SaveToBitmap(TBitmap* Bitmap);
    virtual void SetSizeInternal(Integer AWidth, Integer AHeight);
    // Keeps the picture, scaled into the new size.
    virtual void Resize(Integer AWidth, Integer AHeight);
    virtual void Sleep();
    virtual void Wake();

    // ---- drawing
    virtual void SmoothStretchDraw(TCanvas* ACanvas, const TRect& Rect);
    virtual void StretchDraw(TCanvas* ACanvas, const TRect& Rect);
    virtual void TileDraw(TCanvas* ACanvas, const TRect& Rect);
    virtual void TransparentDraw(TCanvas* ACanvas, const TRect& Rect);

    // ---- pixel effects
    virtual void Blur(Integer Amount);
    virtual void Contrast(Integer Amount);
    virtual void Emboss();
    virtual void Flip(Boolean Horizontal);
    virtual void GaussianBlur(Integer Amount);
    virtual void Grayscale();
    virtual void Invert();
    virtual void Brightness(Integer Amount);
    virtual void Mask(TColor MaskColor);
    virtual void ChangeColor(TColor OldColor, TColor NewColor);
    virtual void ColorTint(Integer ra, Integer ga, Integer ba);
    virtual void Colorize(Integer ra, Integer ga, Integer ba);
    virtual void Rotate(TPoint Center, Double Angle);
    virtual void Saturation(Integer Amount);
    virtual void Sharpen(Integer Amount);
    virtual void Sponge(Integer Amount);
    virtual void Wave(Integer XDiv, Integer YDiv, Integer RatioVal, Boolean Wrap);

    // ---- change links
    virtual void RegisterChanges(TkxChangeLink* ChangeLink);
    virtual void UnRegisterChanges(TkxChangeLink* ChangeLink);

    // The monochrome mask of the colour key (key pixels black, the others
    // white), made on first use and kept until the next CleanUp.
    TBitmap* GetMaskBitmap();
    // A new copy of the row table.
    TkxPLines CopyPixels() const;
    void Fill(TColor Color);
    // Blends another image into this one; images of different sizes need
    // Stretch (EInvalidOperation otherwise).
    void AlphaBlend(TkxBitmap* Bitmap, Integer Alpha, Boolean Stretch);
    void InitHeader();

    // ---- properties
    Boolean GetSmoothStretching() const { return FSmoothStretching; }
    void SetSmoothStretching(Boolean Value) { FSmoothStretching = Value; }
    TColor GetTransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(TColor Value) { FTransparentColor = Value; }
    Integer GetSize() const { return FSize; }
    Byte* GetBits() const { return FBits; }
    HBITMAP GetHandle() const { return FHandle; }
    TCanvas* GetCanvas() const { return FCanvas.get(); }
    Boolean GetRespectPalette() const { return FRespectPalette; }
    void SetRespectPalette(Boolean Value) { FRespectPalette = Value; }
    Boolean GetUseHalftonePalette() const { return FUseHalftonePalette; }
    void SetUseHalftonePalette(Boolean Value) { FUseHalftonePalette = Value; }
    Boolean GetIgnoreChange() const { return FIgnoreChange; }
    void SetIgnoreChange(Boolean Value) { FIgnoreChange = Value; }
    Boolean GetSleeping() const { return FMemorySize > 0 && !FMemoryImage.empty(); }
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    // Bytes from one row to the next (a multiple of 4).
    Integer GetRowInc() const { return FRowInc; }

    void Changed(TObject* Sender) override;

    // 0: the last loaded bitmap had a colour table; 1: the screen has fewer
    // colour bits than it.
    Variant Patch;
    TkxPLines Pixels;
    RGBQUAD Colors[256] = {};

protected:
    void AssignTo(TPersistent* Dest) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

    virtual void RestoreBitmapPalette(TCanvas* ACanvas, HPALETTE OldPalette);
    virtual void SelectBitmapPalette(TCanvas* ACanvas, HPALETTE& OldPalette);
    virtual void CleanUp();
    virtual void Initialize();
    virtual void NotifyChanges();
    virtual HPALETTE PaletteNeeded();

    Boolean Assigning = false;
    Boolean SkipPalette = false;

private:
    // A new top-down 24-bit section of the header's size; false when the
    // platform cannot make one.
    bool NewSection();
    bool PatchEntry(Integer i) const { return Patch[i].AsBoolean(); }

    Boolean FSmoothStretching = false;
    TColor FTransparentColor = clNone;
    Integer FWidth = 0;
    Integer FHeight = 0;
    Integer FGap = 0;
    std::unique_ptr<TBitmap> FMaskBitmap;
    Integer FRowInc = 0;
    Integer FSize = 0;
    Byte* FBits = nullptr;
    HBITMAP FHandle = nullptr;
    HDC FDC = nullptr;
    HBITMAP FOldBitmap = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
    std::vector<Byte> FMemoryImage;
    Integer FMemorySize = 0;
    TSize FMemoryDim;
    TPixelFormat FPixelFormat = pf24bit;
    HPALETTE FPalette = nullptr;
    Boolean FRespectPalette = false;
    Boolean FUseHalftonePalette = false;
    Boolean FIgnoreChange = false;
    std::vector<TkxChangeLink*> FChangeLinks;
    BITMAPINFO bmInfo;
};

} // namespace velmora
