// Small pieces the check box and the radio button share: rectangle
// arithmetic, the screen's resolution and drawing one image of a list.
#pragma once

#include "foundation/kxcommon.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/imagelist.h"
#include "platform/windows/screen.h"

#include <utility>

namespace velmora::kxglyph {

inline Integer ScreenPPI() { return Screen->GetPixelsPerInch(); }

inline Boolean IsVirtualList(const TCustomImageList* List) { return List && kxIsClass(List, u"TVirtualImageList"); }

inline void InflateBy(TRect& R, Integer D) {
    R.Left -= D;
    R.Top -= D;
    R.Right += D;
    R.Bottom += D;
}

inline void OffsetBy(TRect& R, Integer DX, Integer DY) {
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
}

// Index of List into R: unscaled at R's top, centred across, for a virtual
// list, a factor of 1 or less or without auto-scaling; otherwise enlarged
// by Factor (nothing for an index beyond the list).
inline void DrawListImage(TCanvas* Canvas, const TRect& R, TCustomImageList* List, Integer Index, double Factor,
                          Boolean AutoScale) {
    if (IsVirtualList(List) || Factor <= 1 || !AutoScale) {
        List->Draw(Canvas, R.Left + (R.Right - R.Left - List->GetWidth()) / 2, R.Top, Index, true);
        return;
    }
    if (Index < List->GetCount()) kxDrawScaledImage2(Canvas, R, List, Index, Factor);
}

// Runs a control's inherited mouse enter or leave handling with its event
// held back, so the event fires once, from the control's own DoMouseEnter
// or DoMouseLeave.
template <class F>
void WithEventHeld(TNotifyEvent& Event, F&& Inherited) {
    TNotifyEvent held = std::move(Event);
    Event = nullptr;
    try {
        Inherited();
    } catch (...) {
        Event = std::move(held);
        throw;
    }
    Event = std::move(held);
}

// Fires a mouse enter or leave event; a handler's exception is swallowed
// and answers false, so the control leaves its own reaction out.
inline bool FireQuietly(const TNotifyEvent& Event, TObject* Sender) {
    try {
        if (Event) Event(Sender);
    } catch (...) {
        return false;
    }
    return true;
}

} // namespace velmora::kxglyph
