// Floating a control in a window of its own: ManualFloat puts it in a new
// floating dock host (of the control's FloatingDockSiteClass, a
// TCustomDockForm by default) placed at the screen rectangle asked for;
// ManualDock moves it into another windowed control. A host belongs to the
// control it was made for (it goes with it), hides rather than closes, and
// frees itself once the last control has left it. OnEndDock tells the
// control where it went. Dragging to dock is not supported: DragKind
// dkDock only keeps the setting.
#pragma once

#include "platform/controls/forms.h"

namespace velmora {

class TCustomDockForm : public TCustomForm {
    VELMORA_CLASS(TCustomDockForm, TCustomForm)
    VELMORA_MESSAGE_MAP(TCustomDockForm)
public:
    explicit TCustomDockForm(TComponent* AOwner);

protected:
    void DoClose(TCloseAction& Action) override;
    void CMControlListChange(TMessage& Message);
};

} // namespace velmora
