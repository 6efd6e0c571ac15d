// Conversions between the platform's UTF-16 strings and UTF-8 at the edges
// (files, X11, the leaf libraries). Malformed input becomes U+FFFD, never a crash.
#pragma once

#include "platform/rtl/types.h"

#include <string_view>

namespace velmora {

String Utf8ToString(std::string_view utf8);
std::string StringToUtf8(std::u16string_view s);

// A surrogate without its other half: text no UTF-8 (or other Unicode) form
// can carry, so whatever stores text that must read back refuses it.
bool HasUnpairedSurrogate(std::u16string_view s);

// Shorthand for tests and messages: u8/ASCII literal to String.
inline String S(std::string_view utf8) { return Utf8ToString(utf8); }

} // namespace velmora
