// TGraphic, the base of pictures that draw on a canvas, and TBitmap: a
// raster image behind an HBITMAP with a canvas, pixel formats and scan lines.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/rtl/exceptions.h"

#include <memory>
#include <vector>

namespace velmora {

class TSurface;
class TStream;
struct TRasterImage;


class TGraphic : public TPersistent {
    VELMORA_CLASS(TGraphic, TPersistent)
public:
    virtual bool GetEmpty() const = 0;
    virtual Integer GetWidth() const = 0;
    virtual Integer GetHeight() const = 0;
    virtual void SetWidth(Integer Value) = 0;
    virtual void SetHeight(Integer Value) = 0;
    virtual void SetSize(Integer AWidth, Integer AHeight);
    bool GetTransparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value);
    bool GetModified() const { return FModified; }
    void SetModified(bool Value);

    // The graphic's file format, from the stream's position to its end.
    // Malformed data raises EInvalidGraphic and leaves the graphic as it was.
    virtual void LoadFromStream(TStream* Stream) = 0;
    virtual void SaveToStream(TStream* Stream) = 0;
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);

    TNotifyEvent OnChange;

protected:
    friend class TCanvas;
    friend class TPicture;
    friend class TRasterGraphic;
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect) = 0;
    // Form files keep a graphic as its binary "Data".
    void DefineProperties(TFiler* Filer) override;
    virtual void ReadData(TStream* Stream) { LoadFromStream(Stream); }
    virtual void WriteData(TStream* Stream) { SaveToStream(Stream); }
    // Marks the graphic modified and fires OnChange.
    virtual void Changed(TObject* Sender);

    bool FTransparent = false;
    bool FModified = false;
};

// The bytes of a stream from its position to its end.
TBytes ReadRestOfStream(TStream* Stream);

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmap : public TGraphic {
    VELMORA_CLASS(TBitmap, TGraphic)
public:
    TBitmap();
    TBitmap(Integer AWidth, Integer AHeight);
    ~TBitmap() override;

    void Assign(TPersistent* Source) override;

    bool GetEmpty() const override { return FWidth == 0 || FHeight == 0; }
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override { SetSize(Value, FHeight); }
    void SetHeight(Integer Value) override { SetSize(FWidth, Value); }
    // Keeps the picture at the top-left corner; new parts are white. Raises
    // EInvalidGraphic for a negative or huge size.
    void SetSize(Integer AWidth, Integer AHeight) override;

    TCanvas* GetCanvas();
    // Null while the bitmap is empty.
    HBITMAP GetHandle();
    // Takes over the bitmap handle (null empties the bitmap).
    void SetHandle(HBITMAP Value);
    // Gives the handle away; the bitmap is empty afterwards.
    HBITMAP ReleaseHandle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // bmDIB: the handle is a DIB section (every format but pfDevice, and
    // pf1bit unless made a device bitmap); bmDDB: a device bitmap (pfDevice,
    // or a monochrome pf1bit). Setting bmDDB turns a colour format into
    // pfDevice, setting bmDIB turns pfDevice into pf32bit.
    TBitmapHandleType GetHandleType() const { return FHandleType; }
    void SetHandleType(TBitmapHandleType Value);

    // pfDevice keeps 32-bit device pixels; every other format is a top-down
    // DIB section of that depth (pf15bit 5-5-5, pf16bit 5-6-5), which decides
    // what colours the picture holds and the layout of ScanLine rows.
    // Changing the format converts the picture (palette depths take the
    // nearest colour of the standard table) and drops the palette.
    TPixelFormat GetPixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat Value);
    // pf1bit with black and white colours.
    bool GetMonochrome() const;
    // True turns the pixels of the canvas's brush colour (white unless
    // changed) white and every other pixel black; False maps black to the
    // canvas's font colour and white to its brush colour.
    void SetMonochrome(bool Value);
    // The row's pixels in the format's layout (top row first; palette
    // depths: colour-table indexes, the leftmost pixel in the high bits;
    // pf24bit: blue, green, red bytes; pf32bit and pfDevice: blue, green,
    // red, alpha; rows padded to 4 bytes). Writes show on the next drawing or
    // read, and drawing shows in rows asked for afterwards. Raises
    // EInvalidGraphicOperation for a row out of range.
    void* GetScanLine(Integer Row);

    // The colour table of a palette format as a logical palette, made on
    // first use and owned by the bitmap; null for other formats unless one
    // was set. Setting hands the palette to the bitmap; for a palette format
    // its entries (as many as the depth holds) become the colour table: the
    // pixels keep their indexes and show the new colours.
    HPALETTE GetPalette();
    void SetPalette(HPALETTE Value);
    // Gives the palette away; the bitmap makes a new one when asked again.
    HPALETTE ReleasePalette();

    void SetTransparent(bool Value) override;
    // tmAuto: the bottom-left pixel's colour; tmFixed: the colour set.
    TColor GetTransparentColor();
    void SetTransparentColor(TColor Value);
    TTransparentMode GetTransparentMode() const { return FTransparentMode; }
    void SetTransparentMode(TTransparentMode Value);

    // The named bitmap resource (resources.h) at its own scale. There is one
    // module, so Instance is not looked at. Raises EResNotFound.
    void LoadFromResourceName(HINSTANCE Instance, const String& ResName);

    // The platform frees device resources here; the picture stays.
    void Dormant() {}
    void FreeImage() {}

    // The pixels, with scan-line writes applied; null while empty.
    TSurface* GetSurface();

    // BMP files (any depth the reader knows); saved in the pixel format's
    // depth (15 and 16 bits as 24, the device format as 24).
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // The picture as an image, and back (alpha as stored, palette kept).
    TRasterImage ToImage();
    void SetImage(const TRasterImage& Image);

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void Changed(TObject* Sender) override;
    // The form-file data is the BMP file behind its 32-bit size.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;

private:
    friend class TBitmapCanvas;
    void NewImage(Integer w, Integer h, HBITMAP keep);
    HBITMAP MakeHandle(Integer w, Integer h);
    void ApplyScanLines();
    void FreeContext();
    void DropPalette();
    const std::vector<std::uint32_t>& ColorTable() const;

    HBITMAP FHandle = nullptr;
    Integer FWidth = 0;
    Integer FHeight = 0;
    TPixelFormat FPixelFormat = pfDevice;
    TBitmapHandleType FHandleType = bmDDB;
    TColor FTransparentColor = clDefault;
    TTransparentMode FTransparentMode = tmAuto;
    std::unique_ptr<TCanvas> FCanvas;
    // pfDevice scan lines were handed out: the surface is told before its
    // next use.
    bool FScanDirty = false;
    // The colour table of a palette format (read from a file or set); the
    // format's standard table when empty.
    std::vector<std::uint32_t> FPalette;
    HPALETTE FPaletteHandle = nullptr;
};

} // namespace velmora
