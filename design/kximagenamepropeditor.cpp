#include "design/kximagenamepropeditor.h"

#include "buttons/kxbutton.h"
#include "navigator/kxdbnavigator.h"
#include "platform/graphics/imagelist.h"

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

} // namespace velmora
