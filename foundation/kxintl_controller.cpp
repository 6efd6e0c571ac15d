// The controller: one frame and one set of button effects for every control
// that points at it.
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/wincontrol.h"
#include "platform/rtl/list.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

namespace velmora {

VELMORA_PUBLISHED(TkxController) {
    using Self = TkxController;
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"ButtonEffects", &Self::GetButtonEffects, &Self::SetButtonEffects);
    r.Property(u"ControlList", &Self::GetControlList);
}

TkxController::TkxController(TComponent* AOwner)
    : TComponent(AOwner), FFrame(std::make_unique<TkxEditFrame>(this)),
      FButtonEffects(std::make_unique<TkxButtonEffects>(this, nullptr)), FControlList(std::make_unique<TList>()) {}

TkxController::~TkxController() = default;

void TkxController::AddControl(TComponent* Control) { FControlList->Add(Control); }

void TkxController::RemoveControl(TComponent* Control) { FControlList->Remove(Control); }

void TkxController::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove || GetComponentState().Contains(csDestroying) || !FControlList) return;
    // Every occurrence goes: AddControl takes duplicates, and an entry left
    // behind would point at a freed control when ApplyFrame runs.
    for (Integer i = FControlList->GetCount() - 1; i >= 0; --i)
        if (FControlList->GetItems(i) == AComponent) FControlList->Delete(i);
}

void TkxController::ApplyFrame() {
    // Copying may make a control change the list (by leaving or joining):
    // walk it by index and take each entry afresh.
    for (Integer i = 0; i < FControlList->GetCount(); ++i) {
        auto* control = static_cast<TComponent*>(FControlList->GetItems(i));
        if (!control) continue;
        if (TkxEditFrame* frame = TkxEditFrame::Get(control)) frame->Assign(FFrame.get());
        // The record-view panel rebuilds its field controls with the new
        // frame; it is known here only by its class name.
        if (kxIsClass(control, u"TkxRecordViewPanel"))
            if (PMethodInfo m = MethodAddress(control, u"RecreateControls")) InvokeMethod(control, m, {});
        if (TkxButtonEffects* effects = TkxButtonEffects::Get(control)) effects->Assign(FButtonEffects.get());
        auto* windowed = dynamic_cast<TWinControl*>(control);
        if (windowed && windowed->HandleAllocated()) SendMessage(windowed->GetHandle(), CM_RECREATEWND, 0, 0);
    }
}

TList* kxGetControlList(TComponent* Component) {
    if (!Component) return nullptr;
    PPropInfo p = GetPropInfo(Component, u"ControlList", TTypeKinds{tkClass});
    return p ? dynamic_cast<TList*>(GetObjectProp(Component, p)) : nullptr;
}

void kxUpdateController(TkxController*& ControllerRef, TkxController* NewController, TComponent* Control) {
    if (NewController) NewController->FreeNotification(Control);
    if (NewController == ControllerRef) return;
    if (ControllerRef)
        if (TList* list = kxGetControlList(ControllerRef)) list->Remove(Control);
    ControllerRef = NewController;
    if (ControllerRef)
        if (TList* list = kxGetControlList(ControllerRef)) list->Add(Control);
}

} // namespace velmora
