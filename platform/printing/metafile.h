// Metafiles: drawing recorded against a device's resolution and page (a
// printer's, or the screen's) and played back onto any canvas, stretched
// into a rectangle. TMetafileCanvas records: the rich edit renders a
// preview page into it with the printer as reference, and the preview
// draws the page scaled. Played back at its own size onto a raster canvas a
// metafile gives the pixels drawing directly would have given. What a
// drawing device takes (graphics/device.h) is what a metafile keeps:
// rectangles, lines and text.
#pragma once

#include "platform/graphics/bitmap.h"
#include "platform/graphics/device.h"

#include <memory>
#include <vector>

namespace velmora {

class TMetafileCanvas;

class TMetafile : public TGraphic {
    VELMORA_CLASS(TMetafile, TGraphic)
public:
    TMetafile();
    ~TMetafile() override;

    bool GetEmpty() const override { return FRecords.empty(); }
    // The frame, in the reference device's pixels.
    Integer GetWidth() const override { return FWidth; }
    Integer GetHeight() const override { return FHeight; }
    void SetWidth(Integer Value) override;
    void SetHeight(Integer Value) override;
    // The frame in hundredths of a millimetre.
    Integer GetMMWidth() const;
    Integer GetMMHeight() const;
    Integer GetRecordCount() const { return Integer(FRecords.size()); }
    // Forgets the drawing (the frame stays).
    void Clear();
    // Plays the drawing onto DC with the frame stretched into Dest (DC's
    // logical coordinates); the DC's state is as it was afterwards.
    void Play(HDC DC, const TRect& Dest) const;

    // Metafiles are not kept in files or form data here: both raise
    // EInvalidGraphicOperation.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

private:
    friend class TMetafileRecorder;
    friend class TMetafileCanvas;
    enum TRecordKind { rkFill, rkLine, rkText };
    struct TRecord {
        TRecordKind Kind = rkFill;
        TRect Rect;
        COLORREF Color = 0;
        std::vector<TPoint> Points;
        TDevicePen Pen;
        TDeviceText Text;
        std::vector<TRect> Clip;
    };
    std::vector<TRecord> FRecords;
    Integer FWidth = 0;
    Integer FHeight = 0;
    Integer FDpiX = 96;
    Integer FDpiY = 96;
};

class TMetafileRecorder;

class TMetafileCanvas : public TCanvas {
    VELMORA_CLASS(TMetafileCanvas, TCanvas)
public:
    // Records into AMetafile (its drawing cleared, its frame the reference's
    // page) at the resolution of ReferenceDevice: a printer's DC, or null for
    // the screen (the frame then stays as the metafile had it, or the
    // screen's size). The metafile must outlive the canvas.
    TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice);
    ~TMetafileCanvas() override;

private:
    std::unique_ptr<TMetafileRecorder> FRecorder;
    HDC FDC = nullptr;
};

} // namespace velmora
