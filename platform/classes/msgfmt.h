// Message texts for the object model's errors: substitutes the %s and %d slots
// of a resource text in order. Kept free of the formatting unit so the object
// model sits below it.
#pragma once

#include "platform/rtl/types.h"

#include <initializer_list>

namespace velmora::detail {

String FormatMsg(const Char* fmt, std::initializer_list<String> args);
String IntText(Int64 v);

} // namespace velmora::detail
