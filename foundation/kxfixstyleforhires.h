// Rescales an active custom style for screens above 120 pixels per inch. A
// custom style draws its title bar at the pixel sizes of its element objects
// and atlas, made for 96; TkxFixStyleForHiRes enlarges the style's clean
// copy (atlas and every element object, reached by name through the
// extended type information) by the screen's scale and rebuilds the live
// style from it. Each style is rescaled at most once per instance, so
// switching back to a style does not enlarge it twice.
//
// The hi-res settings' FixTitleBar setter makes the one instance of the
// process (TkxIntl::FixStyleForHiRes) while a custom style is active; the
// texts-and-options unit frees it when it finishes.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/controls/control.h"

#include <memory>

namespace velmora {

class TCustomStyleServices;

class TkxFixStyleForHiRes : public TControl {
    VELMORA_CLASS_PUBLISHED(TkxFixStyleForHiRes, TControl)
    VELMORA_MESSAGE_MAP(TkxFixStyleForHiRes)
public:
    // Rescales the active style at once.
    explicit TkxFixStyleForHiRes(TComponent* AOwner);
    ~TkxFixStyleForHiRes() override;

    Boolean GetRoundScalingFactor() const { return FRoundScalingFactor; }
    void SetRoundScalingFactor(Boolean Value) { FRoundScalingFactor = Value; }
    Boolean GetUseCustomScalingFactor() const { return FUseCustomScalingFactor; }
    void SetUseCustomScalingFactor(Boolean Value) { FUseCustomScalingFactor = Value; }
    Integer GetCustomPPI() const { return FCustomPPI; }
    void SetCustomPPI(Integer Value) { FCustomPPI = Value; }

    // Rescales Style once: nothing for a style already rescaled, for the
    // system style and for a target of 120 pixels per inch or less; a style
    // whose clean copy holds other than one bitmap is recorded only.
    void ScaleStyle(TCustomStyleServices* Style);
    // Has every form of the screen make its window again.
    void RecreateForms();

protected:
    void CMStyleChanged(TMessage& Message);

private:
    std::unique_ptr<TStringList> FScaledStyles;
    Boolean FRoundScalingFactor = true;
    Boolean FUseCustomScalingFactor = false;
    Integer FCustomPPI = 96;
};

} // namespace velmora
