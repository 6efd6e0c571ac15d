// A panel that can let its parent show through, or hand its painting to
// OnBeforePaint.
//
// While transparent (never at design time) its window carries
// WS_EX_TRANSPARENT, it erases nothing and paints only its bevels and
// border; invalidating it invalidates its bounds on the parent (erasing)
// and every child. The extended style takes effect when the window is next
// made.
#pragma once

#include "platform/controls/panels.h"

namespace velmora {

class TkxCustomTransparentPanel : public TCustomPanel {
    VELMORA_CLASS_PUBLISHED(TkxCustomTransparentPanel, TCustomPanel)
    VELMORA_MESSAGE_MAP(TkxCustomTransparentPanel)
public:
    explicit TkxCustomTransparentPanel(TComponent* AOwner);

    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparentProp(Boolean Value) { SetTransparent(Value); }
    void ClipChildren(Boolean Value);
    void Invalidate() override;
    virtual Boolean IsTransparent();
    using TCustomPanel::GetCanvas;

    // Fired with the panel at the start of its painting; while assigned it
    // paints the panel (then only the bevels and border are added).
    TNotifyEvent OnBeforePaint;

protected:
    virtual void SetTransparent(Boolean Value);
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMMove(TMessage& Message);

private:
    Boolean FTransparent = false;
};

class TpqTransparentPanel : public TkxCustomTransparentPanel {
    VELMORA_CLASS_PUBLISHED(TpqTransparentPanel, TkxCustomTransparentPanel)
public:
    explicit TpqTransparentPanel(TComponent* AOwner) : TkxCustomTransparentPanel(AOwner) {}
};

} // namespace velmora
