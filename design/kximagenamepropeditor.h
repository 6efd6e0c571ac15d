// ImageName of the pack's buttons, the navigator's buttons and its
// background: the names of the image list the component draws from, and
// the named image drawn beside the value and in the drop-down list.
#pragma once

#include "platform/design/designintf.h"

#include <memory>

namespace velmora {

class TBitmap;
class TCustomImageList;

class TkxImageNameProperty : public TStringProperty,
                             public ICustomPropertyDrawing80,
                             public ICustomPropertyListDrawing {
    VELMORA_CLASS(TkxImageNameProperty, TStringProperty)
public:
    using TStringProperty::TStringProperty;
    TPropertyAttributes GetAttributes() override;
    void GetValues(const TGetStrProc& Proc) override;
    // The image list of the first component; null when it has none or it
    // cannot be read.
    virtual TCustomImageList* GetImages();

    // The width the value's picture takes in a value cell of R's height:
    // 0 without an image list, else 18 up to 32 by the picture's shape.
    Integer GetPropDrawImageWidth(const TRect& R);

    // ICustomPropertyDrawing80
    TRect PropDrawNameRect(const TRect& ARect) override { return ARect; }
    TRect PropDrawValueRect(const TRect& ARect) override;
    void PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;
    void PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;

    // ICustomPropertyListDrawing
    void ListMeasureWidth(const String& Value, TCanvas* ACanvas, Integer& AWidth) override;
    void ListMeasureHeight(const String& Value, TCanvas* ACanvas, Integer& AHeight) override;
    void ListDrawValue(const String& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) override;

private:
    // The picture of the image named Name at the list's size; null when
    // the list has no such name.
    std::unique_ptr<TBitmap> NamedBitmap(TCustomImageList* Images, const String& Name);
};

} // namespace velmora
