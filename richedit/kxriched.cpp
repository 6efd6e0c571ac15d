#include "richedit/kxriched.h"

#include "platform/classes/publishing.h"
#include "platform/windows/messages.h"

namespace velmora {

VELMORA_PUBLISHED(TkxCustomRichEdit) {}

Double TkxCustomRichEdit::GetZoomFactor() {
    if (HandleAllocated()) {
        DWORD numerator = 0, denominator = 0;
        Perform(EM_GETZOOM, WPARAM(&numerator), LPARAM(&denominator));
        FZoomMultiplier = numerator != 0 && denominator != 0 ? Double(numerator) / denominator : 1;
    }
    return FZoomMultiplier;
}

VELMORA_PUBLISHED(TkxRulerPanel) {}

Double TkxRulerPanel::TrackIconZoomFactor() { return RichEdit ? RichEdit->GetZoomFactor() : 1.0; }

void TkxRulerPanel::Notification(TComponent* AComponent, TOperation Operation) {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == RichEdit) RichEdit = nullptr;
}

} // namespace velmora
