// TImage: a windowless control showing a picture: at its size from the
// top-left corner, centred, stretched to the control, or shrunk (and with
// Stretch grown) keeping its proportions. Its Canvas draws on the picture's
// bitmap (an image without a picture gets a bitmap of its size first).
#pragma once

#include "platform/controls/controlpublish.h"
#include "platform/controls/graphiccontrol.h"
#include "platform/graphics/picture.h"

#include <memory>

namespace velmora {

class TImage : public TGraphicControl {
    VELMORA_CLASS_PUBLISHED(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* AOwner);
    ~TImage() override;

    TPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(TPicture* Value) { FPicture->Assign(Value); }
    // The canvas of the picture's bitmap; EInvalidOperation when the picture
    // holds another kind of graphic.
    TCanvas* GetCanvas();
    bool GetCenter() const { return FCenter; }
    void SetCenter(bool Value);
    bool GetProportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool GetStretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool GetTransparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    // Where the picture is drawn, in the control's client coordinates.
    TRect DestRect();

protected:
    // AutoSize takes the picture's size.
    bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
    void Paint() override;

private:
    void PictureChanged(TObject* Sender);

    std::unique_ptr<TPicture> FPicture;
    bool FCenter = false;
    bool FProportional = false;
    bool FStretch = false;
    bool FTransparent = false;
    bool FDrawing = false;
};

} // namespace velmora
