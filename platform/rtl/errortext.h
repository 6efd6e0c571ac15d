// Fills the %d and %s slots of the resource texts that the containers,
// streams and encodings raise, without depending on the Format unit.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

// Replaces the first %d of `text` by `value` in decimal.
String FormatErrorInt(const Char* text, Int64 value);
// Replaces the %s slots of `text`, in order, by `first` and `second`.
String FormatErrorStr(const Char* text, const String& first, const String& second = String());

} // namespace velmora
