// What the transparent group box and panel paint of their own: the outer
// bevel, the border in the control's colour and the inner bevel, inside R.
#pragma once

#include "platform/controls/panels.h"
#include "platform/graphics/frames.h"

namespace velmora::kxclear {

inline void PaintFrames(TCanvas* Canvas, TRect R, TBevelCut Outer, TBevelCut Inner, Integer BevelWidth,
                        Integer BorderWidth, TColor Color) {
    TColor top, bottom;
    if (Outer != bvNone) {
        BevelColors(Outer, top, bottom);
        Frame3D(Canvas, R, top, bottom, BevelWidth);
    }
    Frame3D(Canvas, R, Color, Color, BorderWidth);
    if (Inner != bvNone) {
        BevelColors(Inner, top, bottom);
        Frame3D(Canvas, R, top, bottom, BevelWidth);
    }
}

// The parent's window when it has one, else nil.
inline HWND ParentWindow(TControl* Control) {
    TWinControl* parent = Control->GetParent();
    return parent && parent->HandleAllocated() ? parent->GetHandle() : nullptr;
}

} // namespace velmora::kxclear
