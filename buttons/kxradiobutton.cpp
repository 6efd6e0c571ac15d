#include "buttons/kxradiobutton.h"

#include "platform/classes/publishing.h"
#include "platform/controls/wincontrol.h"

namespace velmora {

// ---- TkxWinButtonIndents

TkxWinButtonIndents::TkxWinButtonIndents(TComponent* Owner) : FWinControl(dynamic_cast<TWinControl*>(Owner)) {}

void TkxWinButtonIndents::Changed() {
    if (FWinControl) Repaint(FWinControl);
}

void TkxWinButtonIndents::SetButtonX(Integer Value) {
    FIndentBX = Value;
    Changed();
}

void TkxWinButtonIndents::SetButtonY(Integer Value) {
    FIndentBY = Value;
    Changed();
}

void TkxWinButtonIndents::SetTextX(Integer Value) {
    FIndentTX = Value;
    Changed();
}

void TkxWinButtonIndents::SetTextY(Integer Value) {
    FIndentTY = Value;
    Changed();
}

void TkxWinButtonIndents::Assign(TPersistent* Source) {
    if (auto* other = dynamic_cast<TkxWinButtonIndents*>(Source)) {
        SetButtonX(other->FIndentBX);
        SetButtonY(other->FIndentBY);
        SetTextX(other->FIndentTX);
        SetTextY(other->FIndentTY);
        return;
    }
    inherited::Assign(Source);
}

void TkxWinButtonIndents::Repaint(TWinControl* Control) {
    if (Control) Control->Invalidate();
}

VELMORA_PUBLISHED(TkxWinButtonIndents) {
    r.Property(u"ButtonX", &TkxWinButtonIndents::GetButtonX, &TkxWinButtonIndents::SetButtonX).Default(0);
    r.Property(u"ButtonY", &TkxWinButtonIndents::GetButtonY, &TkxWinButtonIndents::SetButtonY).Default(0);
    r.Property(u"TextX", &TkxWinButtonIndents::GetTextX, &TkxWinButtonIndents::SetTextX).Default(0);
    r.Property(u"TextY", &TkxWinButtonIndents::GetTextY, &TkxWinButtonIndents::SetTextY).Default(0);
}

} // namespace velmora
