// Floating a control in a window of its own: ManualFloat puts it in a new
// floating dock host (of the control's FloatingDockSiteClass, a
// TCustomDockForm by default) placed at the screen rectangle asked for;
// ManualDock moves it into another windowed control. A host belongs to the
// control it was made for (it goes with it), hides rather than closes, and
// frees itself once the last control has left it. OnEndDock tells the
// control where it went. A control whose DragKind is dkDock is also docked
// by dragging (TDragDockObject, dragdrop.h): a drag of the control itself,
// or a press on the caption of the floating window it is alone in, ends
// docked in the DockSite under the cursor or floating at the drop point.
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
    void WMNCLButtonDown(TMessage& Message);
};

} // namespace velmora
