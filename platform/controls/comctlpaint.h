// Helpers the common controls (tool bar, page control, header control)
// share: measuring a caption in a control's font before any painting, and
// the colour a caption takes in the current look.
#pragma once

#include "platform/graphics/drawtools.h"
#include "platform/graphics/styles.h"

namespace velmora {

// The extent of Text on one line in Font (the height of a line for an
// empty text), measured on the screen.
TSize MeasureCaption(TFont* Font, const String& Text);
// The caption colour: the style's font colour in the custom style, else
// the control's own font colour.
TColor CaptionColor(TFont* Font, TStyleFont StyleFont);

} // namespace velmora
