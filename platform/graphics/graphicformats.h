// The picture formats besides BMP: PNG and JPEG images (read for pictures in
// fields and files; PNG also written) and icons (.ico files, enough for
// glyphs). Each keeps its pixels in a bitmap and draws with its alpha.
#pragma once

#include "platform/graphics/bitmap.h"

namespace velmora {

// A graphic that is a raster image with straight alpha, drawn blended.
class TRasterGraphic : public TGraphic {
    VELMORA_CLASS(TRasterGraphic, TGraphic)
public:
    TRasterGraphic();
    ~TRasterGraphic() override;

    void Assign(TPersistent* Source) override;

    bool GetEmpty() const override { return FImage->GetEmpty(); }
    Integer GetWidth() const override { return FImage->GetWidth(); }
    Integer GetHeight() const override { return FImage->GetHeight(); }
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;

    // The pixels (32 bits, straight alpha in the top byte).
    TBitmap* GetBitmap() const { return FImage.get(); }
    // Whether some pixel is not fully opaque.
    bool GetHasAlpha() const { return FHasAlpha; }

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    void AssignTo(TPersistent* Dest) override;
    void SetFromImage(const TRasterImage& Image);
    TRasterImage Image() const;

    std::unique_ptr<TBitmap> FImage;
    bool FHasAlpha = false;
};

class TPngImage : public TRasterGraphic {
    VELMORA_CLASS(TPngImage, TRasterGraphic)
public:
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
};

// JPEG pictures are read only: saving one raises EInvalidGraphicOperation.
class TJPEGImage : public TRasterGraphic {
    VELMORA_CLASS(TJPEGImage, TRasterGraphic)
public:
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
};

// An icon: the largest image of an .ico file (PNG or DIB entries, the AND
// mask made transparent); saved as a one-image 32-bit icon file.
class TIcon : public TRasterGraphic {
    VELMORA_CLASS(TIcon, TRasterGraphic)
public:
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
};

// The largest image of .ico bytes, and a one-image 32-bit icon file.
TRasterImage ReadIcon(const Byte* data, std::size_t size);
TBytes WriteIcon(const TRasterImage& image);

} // namespace velmora
