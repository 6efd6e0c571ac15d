// The pack's rich edit and the ruler above it. TkxCustomRichEdit is the
// platform's rich edit with the pack's services on top; so far its zoom
// factor, read from the control and kept for when it has no window.
// TkxRulerPanel is the ruler panel that owns the indent markers
// (TkxTrackIcon) and tells them the zoom of the rich edit it serves.
#pragma once

#include "buttons/kxtrackicon.h"
#include "platform/controls/panels.h"
#include "platform/richtext/richedit.h"

namespace velmora {

class TkxCustomRichEdit : public TCustomRichEdit {
    VELMORA_CLASS_PUBLISHED(TkxCustomRichEdit, TCustomRichEdit)
public:
    explicit TkxCustomRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}

    // The control's zoom ratio while it has a window (1 for none or a ratio
    // with a zero term), kept; without a window the value kept last (1
    // until a zoom was read).
    Double GetZoomFactor();

private:
    Double FZoomMultiplier = 1;
};

class TkxRulerPanel : public TPanel, public IkxTrackIconRuler {
    VELMORA_CLASS_PUBLISHED(TkxRulerPanel, TPanel)
public:
    explicit TkxRulerPanel(TComponent* AOwner) : TPanel(AOwner) {}

    // The zoom of RichEdit, 1 without one.
    Double TrackIconZoomFactor() override;

    // The rich edit whose zoom and indents the ruler shows (may be null);
    // set by the owner, cleared when that rich edit goes.
    TkxCustomRichEdit* RichEdit = nullptr;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

} // namespace velmora
