// What the foundation reads of the screen and of the active visual style:
// the screen's dots per inch, which style is active and the colours it gives
// the elements the pack derives its colour ramps from.
//
// Until the platform has a screen object and style services, the screen is
// the system's resolution and the active style is the system's own (not a
// custom style), whose colours are the system colours.
#pragma once

#include "platform/graphics/color.h"
#include "platform/rtl/types.h"

namespace velmora {

// Screen.PixelsPerInch.
Integer kxScreenPixelsPerInch();

// The active style, as an identity to compare; never null.
const void* kxActiveStyle();
// Whether a custom (non-system) style is active.
Boolean kxCustomStyleActive();

struct TkxStyleColors {
    TColor ButtonNormal;       // the normal button colour
    TColor WindowTextNormal;   // the normal window-text font colour
    TColor ButtonTextDisabled; // the disabled button-text font colour
    TColor CheckBoxText;       // text colour of the check-box element
    TColor CheckBoxFill;       // fill colour of the check-box element
};
TkxStyleColors kxActiveStyleColors();

} // namespace velmora
