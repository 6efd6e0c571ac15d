/*
 * Lets the object inspector edit an image name by choosing it from the image list of the first
 * selected component, with the picture shown beside the name. Each drawing, measuring or listing
 * call asks GetImages for the list afresh, so nothing is cached between calls. Names and pictures
 * need a TVirtualImageList; for another kind of list NamedBitmap yields null. The value cell
 * scales the picture to fit, while the drop-down draws it at its own size.
 */
#include "design/kximagenamepropeditor.h"

#include "buttons/kxbutton.h"
#include "navigator/kxdbnavigator.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/rtl/mathutils.h"

#include <algorithm>

namespace velmora {

TPropertyAttributes TkxImageNameProperty::GetAttributes() { return TPropertyAttributes{paValueList, paMultiSelect}; }

TCustomImageList* TkxImageNameProperty::GetImages() {
    try {
        TPersistent* c = GetComponent(0);
        if (auto* button = dynamic_cast<TkxButton*>(c)) return button->GetImages();
        if (auto* navButton = dynamic_cast<TkxNavButton*>(c)) {
            TkxDBNavigator* navigator = navButton->GetNavigator();
            return navigator ? navigator->GetImageList() : nullptr;
        }
        // An exception while the list is being reached ends as null, which the callers treat as
        // having no images.
        if (auto* background = dynamic_cast<TkxNavigatorBackgroundOptions*>(c)) return background->GetImages();
    } catch (const Exception&) {
    }
    return nullptr;
}

void TkxImageNameProperty::GetValues(const TGetStrProc& Proc) {
    // Only a list that names its images can offer names.
    auto* images = dynamic_cast<TVirtualImageList*>(GetImages());
    if (!images) return;
    for (Integer i = 0; i < images->GetCount(); ++i) Proc(images->GetNameByIndex(i));
}

std::unique_ptr<TBitmap> TkxImageNameProperty::NamedBitmap(TCustomImageList* Images, const String& Name) {
    auto* named = dynamic_cast<TVirtualImageList*>(Images);
    // An unknown name and a list without names both give -1, so one test covers them.
    const Integer index = named ? named->GetIndexByName(Name) : -1;
    if (index < 0) return nullptr;
    auto bitmap = std::make_unique<TBitmap>();
    // The height test also protects the callers, which divide by the bitmap's height.
    if (!Images->GetBitmap(index, bitmap.get()) || bitmap->GetHeight() <= 0) return nullptr;
    return bitmap;
}

Integer TkxImageNameProperty::GetPropDrawImageWidth(const TRect& R) {
    TCustomImageList* images = GetImages();
    if (!images) return 0;
    std::unique_ptr<TBitmap> bitmap = NamedBitmap(images, GetValue());
    if (!bitmap) return 18;
    // The picture is fitted to the cell height less 2, then held within 18 to 32. In a cell 20
    // high, a 24x16 picture gives 18 * 24 / 16 = 27, while a 32x16 one gives 36 and is cut to 32.
    const Double scaled = Double(R.Height() - 2) * bitmap->GetWidth() / bitmap->GetHeight();
    return std::min<Integer>(32, std::max<Integer>(Integer(Round(scaled)), 18));
}

TRect TkxImageNameProperty::PropDrawValueRect(const TRect& ARect) {
    const Integer width = GetImages() ? GetPropDrawImageWidth(ARect) + 2 : 18;
    return Rect(ARect.Left, ARect.Top, ARect.Left + width, ARect.Bottom);
}

void TkxImageNameProperty::PropDrawName(TCanvas* ACanvas, const TRect& ARect, bool) {
    DefaultPropertyDrawName(this, ACanvas, ARect);
}

void TkxImageNameProperty::PropDrawValue(TCanvas* ACanvas, const TRect& ARect, bool) {
    TCustomImageList* images = GetImages();
    if (!images) return;
    if (images->GetCount() == 0) {
        DefaultPropertyDrawValue(this, ACanvas, ARect);
        return;
    }
    std::unique_ptr<TBitmap> bitmap = NamedBitmap(images, GetValue());
    if (!bitmap) return;
    const Double ratio = Double(bitmap->GetWidth()) / bitmap->GetHeight();
    const Integer imageWidth = GetPropDrawImageWidth(ARect);
    Integer x = ARect.Left, y = ARect.Top, w = imageWidth;
    // Width is fitted first. In a cell 20 high, a 32x16 picture gets w 32 and h 16, and moves down
    // by 2.
    Integer h = Integer(Round(w / ratio));
    if (h < ARect.Height()) {
        y += Integer(Round((ARect.Height() - h) / 2.0));
    } else {
        // Too tall at full width, so height leads. In a cell 22 high, a picture half as wide as
        // high gets h 20 and w 10, centred in 18 by moving 4 right.
        h = ARect.Height() - 2;
        w = Integer(Round(h * ratio));
        x += Integer(Round((imageWidth - w) / 2.0));
    }
    ACanvas->StretchDraw(Rect(x, y, x + w, y + h), bitmap.get());
}

void TkxImageNameProperty::ListMeasureWidth(const String&, TCanvas*, Integer& AWidth) {
    TCustomImageList* images = GetImages();
    // ListDrawValue uses 4 of these 8 pixels as the gap between picture and text.
    if (images && images->GetCount() > 0) AWidth += images->GetWidth() + 8;
}

void TkxImageNameProperty::ListMeasureHeight(const String&, TCanvas*, Integer& AHeight) {
    TCustomImageList* images = GetImages();
    if (images && images->GetCount() > 0) AHeight = std::max(AHeight, images->GetHeight() + 4);
}

void TkxImageNameProperty::ListDrawValue(const String& Value, TCanvas* ACanvas, const TRect& ARect, bool ASelected) {
    DefaultPropertyListDrawValue(String(), ACanvas, ARect, ASelected);
    TCustomImageList* images = GetImages();
    if (!images || images->GetCount() == 0) return;
    if (std::unique_ptr<TBitmap> bitmap = NamedBitmap(images, Value))
        ACanvas->Draw(ARect.Left, ARect.Top + (ARect.Height() - bitmap->GetHeight()) / 2, bitmap.get());
    // The text starts after the list's image width, not the bitmap's, so names line up even where
    // no picture is found.
    const Integer textTop = ARect.Top + (ARect.Height() - ACanvas->TextHeight(u"A")) / 2;
    ACanvas->TextOut(ARect.Left + images->GetWidth() + 4, textTop, Value);
}

} // namespace velmora
