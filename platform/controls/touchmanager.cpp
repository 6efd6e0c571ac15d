/*
 * Publishes the two gesture sets of a control's touch settings, copies them between managers, and
 * maps gesture identifiers to set members.
 */
#include "platform/controls/touchmanager.h"

#include "platform/classes/publishing.h"
#include "platform/controls/control.h"

namespace velmora {

VELMORA_PUBLISHED(TTouchManager) {
    r.Property(u"InteractiveGestures", &TTouchManager::GetInteractiveGestures,
               &TTouchManager::SetInteractiveGestures)
        .Default(TTouchManager::DefaultInteractiveGestures);
    r.Property(u"InteractiveGestureOptions", &TTouchManager::GetInteractiveGestureOptions,
               &TTouchManager::SetInteractiveGestureOptions)
        .Default(TTouchManager::DefaultInteractiveGestureOptions);
}

TTouchManager::TTouchManager(TControl* Control) : FControl(Control) {}

// Copies the two sets and leaves FControl alone, so the target stays with its own control. A null
// source or one of another class goes to TPersistent::Assign.
void TTouchManager::Assign(TPersistent* Source) {
    if (auto* t = dynamic_cast<TTouchManager*>(Source)) {
        FInteractiveGestures = t->FInteractiveGestures;
        FInteractiveGestureOptions = t->FInteractiveGestureOptions;
        return;
    }
    TPersistent::Assign(Source);
}

TPersistent* TTouchManager::GetOwner() const { return FControl; }

// Gesture is written only when the result is true; for an unlisted ID the caller's variable keeps
// its old value.
bool GestureOfID(TGestureID ID, TInteractiveGesture& Gesture) {
    switch (ID) {
    case igiZoom: Gesture = igZoom; return true;
    case igiPan: Gesture = igPan; return true;
    case igiRotate: Gesture = igRotate; return true;
    case igiTwoFingerTap: Gesture = igTwoFingerTap; return true;
    case igiPressAndTap: Gesture = igPressAndTap; return true;
    default: return false;
    }
}

} // namespace velmora
