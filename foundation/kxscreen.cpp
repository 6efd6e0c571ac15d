#include "foundation/kxscreen.h"

#include "platform/graphics/dc.h"

namespace velmora {

// The screen device's LOGPIXELSY, which follows the system's resolution.
Integer kxScreenPixelsPerInch() { return GetScreenLogPixels(); }

namespace {
// The system's own style: one for the process.
const char SystemStyle = 0;
} // namespace

const void* kxActiveStyle() { return &SystemStyle; }

Boolean kxCustomStyleActive() { return false; }

TkxStyleColors kxActiveStyleColors() {
    // The system style gives the check-box element no text colour (black is
    // used then) and fills it as a window.
    return TkxStyleColors{clBtnFace, clWindowText, clGrayText, clBlack, clWindow};
}

} // namespace velmora
