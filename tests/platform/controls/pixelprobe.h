// The colour a form shows at a point of one of its controls.
#pragma once

#include "platform/controls/forms.h"
#include "platform/windows/geometry.h"
#include "platform/windows/paint.h"
#include "tests/support/canvastrace.h"

namespace velmora::test {

inline COLORREF PixelOf(TForm* Form, TControl* Control, TPoint Local) {
    TSurface* surface = GetWindowSurface(Form->GetHandle());
    if (!surface) return COLORREF(-1);
    TRect formRect;
    GetWindowRect(Form->GetHandle(), formRect);
    const TPoint p = Control->ClientToScreen(Local);
    return PixelAt(*surface, p.X - formRect.Left, p.Y - formRect.Top);
}

} // namespace velmora::test
