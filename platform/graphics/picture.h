// TPicture: holds any graphic (bitmap, PNG, JPEG, icon), picks the kind by a
// file's extension or a stream's first bytes, and keeps it in form files.
#pragma once

#include "platform/graphics/graphicformats.h"

#include <memory>

namespace velmora {

class TPicture : public TPersistent {
    VELMORA_CLASS(TPicture, TPersistent)
public:
    TPicture();
    ~TPicture() override;

    // A picture, a graphic (copied) or null (empties the picture).
    void Assign(TPersistent* Source) override;

    TGraphic* GetGraphic() const { return FGraphic.get(); }
    // Takes a copy of Value (null empties the picture).
    void SetGraphic(TGraphic* Value);
    // The graphic as a bitmap: a picture holding another kind (or none)
    // starts over with an empty bitmap, as the platform does.
    TBitmap* GetBitmap();
    void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
    TIcon* GetIcon();
    void SetIcon(TIcon* Value) { SetGraphic(Value); }
    Integer GetWidth() const { return FGraphic ? FGraphic->GetWidth() : 0; }
    Integer GetHeight() const { return FGraphic ? FGraphic->GetHeight() : 0; }

    // By extension: .bmp/.dib, .png, .jpg/.jpeg/.jpe/.jfif, .ico. Another
    // extension raises EInvalidGraphic; so does a malformed file, and the
    // picture stays as it was.
    void LoadFromFile(const String& FileName);
    void SaveToFile(const String& FileName);
    // By the first bytes of the data (BMP, PNG, JPEG, icon).
    void LoadFromStream(TStream* Stream);
    void SaveToStream(TStream* Stream);

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent* Dest) override;
    // Form files keep "Data": the graphic's class name as a short string,
    // then the graphic's own data.
    void DefineProperties(TFiler* Filer) override;

private:
    void Take(std::unique_ptr<TGraphic> graphic);
    void Changed(TObject* Sender);
    std::unique_ptr<TGraphic> FGraphic;
};

} // namespace velmora
