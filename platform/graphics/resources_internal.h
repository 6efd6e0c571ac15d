// The platform's built-in bitmap resources. Internal to the graphics layer.
#pragma once

#include "platform/graphics/resources.h"

namespace velmora::resources {

struct TStandardGlyph {
    const Char* Name;
    TBitmapResourceGenerator Generator;
};

// The button glyphs (BBOK ...), in the order of the button kinds.
const std::vector<TStandardGlyph>& StandardGlyphs();

} // namespace velmora::resources
