// Reading a glyph's pixels without telling its owner: reaching a bitmap's
// canvas counts as a change, and a button that hears of its own glyph being
// read would mark it changed, invalidate itself and paint without end. The
// holder itself is the foundation's, shared with the combo buttons.
#pragma once

#include "foundation/kxglyphcache.h"

namespace velmora::kxbutton {

using TQuietBitmap = TkxQuietBitmap;

} // namespace velmora::kxbutton
