// A group box that can let its parent show through.
//
// While transparent (never at design time, never directly inside a grid)
// its window carries WS_EX_TRANSPARENT, it erases nothing and paints only
// its frame and caption, plus its bevels and border; invalidating it
// invalidates the parent's pixels beneath first. The extended style takes
// effect when the window is next made.
#pragma once

#include "platform/controls/panels.h"

namespace velmora {

class TkxCustomTransparentGroupBox : public TCustomGroupBox {
    VELMORA_CLASS_PUBLISHED(TkxCustomTransparentGroupBox, TCustomGroupBox)
    VELMORA_MESSAGE_MAP(TkxCustomTransparentGroupBox)
public:
    explicit TkxCustomTransparentGroupBox(TComponent* AOwner);

    Boolean GetTransparent() const { return FTransparent; }
    void SetTransparentProp(Boolean Value) { SetTransparent(Value); }
    // Sets or clears WS_CLIPCHILDREN on the parent's window.
    void ClipChildren(Boolean Value);
    void Invalidate() override;
    virtual Boolean IsTransparent();

protected:
    virtual void SetTransparent(Boolean Value);
    void Paint() override;
    void CreateParams(TCreateParams& Params) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void WMEraseBkgnd(TWMEraseBkgnd& Message);
    void WMMove(TMessage& Message);

    // The three frames of a transparent container inside R.
    void PaintTransparentFrames(TRect R);

private:
    Boolean FTransparent = false;
};

} // namespace velmora
