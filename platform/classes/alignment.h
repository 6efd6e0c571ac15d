// How text sits across its box: the one alignment enumeration that controls
// (edits, labels, panels, headers) and data access (a field's Alignment)
// both publish.
#pragma once

#include "platform/classes/typinfo.h"

namespace velmora {

VELMORA_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter);

} // namespace velmora
