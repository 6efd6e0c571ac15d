// The owner-drawn radio button and the indent settings that it, the check
// box and the radio group share.
//
// TkxWinButtonIndents moves the glyph (ButtonX, ButtonY) and the caption
// (TextX, TextY) of its control by pixels; every change repaints the
// control through the virtual Repaint, which a group overrides to lay its
// buttons out again.
#pragma once

#include "platform/classes/persistent.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/types.h"

namespace velmora {

class TComponent;
class TWinControl;

class TkxWinButtonIndents : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxWinButtonIndents, TPersistent)
public:
    // Owner is the control repainted on changes (when it is windowed).
    explicit TkxWinButtonIndents(TComponent* Owner);

    Integer GetButtonX() const { return FIndentBX; }
    void SetButtonX(Integer Value);
    Integer GetButtonY() const { return FIndentBY; }
    void SetButtonY(Integer Value);
    Integer GetTextX() const { return FIndentTX; }
    void SetTextX(Integer Value);
    Integer GetTextY() const { return FIndentTY; }
    void SetTextY(Integer Value);

    // From another indents object through the setters; anything else as
    // TPersistent assigns.
    void Assign(TPersistent* Source) override;

protected:
    // Invalidates the control (nothing for nil).
    virtual void Repaint(TWinControl* Control);

private:
    void Changed();

    TWinControl* FWinControl = nullptr;
    Integer FIndentBX = 0;
    Integer FIndentBY = 0;
    Integer FIndentTX = 0;
    Integer FIndentTY = 0;
};

VELMORA_ENUM(TkxTransparentRegion, kxtrBorder, kxtrText, kxtrIcon);
using TkxTransparentRegions = TSet<TkxTransparentRegion>;

} // namespace velmora
