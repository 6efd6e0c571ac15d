// TTouchManager: a control's touch settings, which gestures it takes and how
// a pan behaves. The settings are kept and streamed; a gesture reaches the
// control as WM_GESTURE (screen coordinates) or CM_GESTURE (client ones),
// which is how tests deliver one.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/controls/controltypes.h"

namespace velmora {

class TTouchManager : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TTouchManager, TPersistent)
public:
    explicit TTouchManager(TControl* Control);

    void Assign(TPersistent* Source) override;

    TInteractiveGestures GetInteractiveGestures() const { return FInteractiveGestures; }
    void SetInteractiveGestures(TInteractiveGestures Value) { FInteractiveGestures = Value; }
    TInteractiveGestureOptions GetInteractiveGestureOptions() const { return FInteractiveGestureOptions; }
    void SetInteractiveGestureOptions(TInteractiveGestureOptions Value) { FInteractiveGestureOptions = Value; }
    TControl* GetControl() const { return FControl; }

    static constexpr TInteractiveGestures DefaultInteractiveGestures{igPan, igPressAndTap};
    static constexpr TInteractiveGestureOptions DefaultInteractiveGestureOptions{
        igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia, igoPanGutter,
        igoParentPassthrough};

protected:
    TPersistent* GetOwner() const override;

private:
    TControl* FControl;
    TInteractiveGestures FInteractiveGestures = DefaultInteractiveGestures;
    TInteractiveGestureOptions FInteractiveGestureOptions = DefaultInteractiveGestureOptions;
};

} // namespace velmora
