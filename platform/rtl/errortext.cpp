/*
 * Fills message slots in one pass over the template, with any other percent sequence copied
 * through as it stands.
 */
#include "platform/rtl/errortext.h"

#include <string>

namespace velmora {

String FormatErrorInt(const Char* text, Int64 value) {
    String s = text;
    size_t at = s.find(u"%d");
    if (at == String::npos) return s;
    std::string digits = std::to_string(value);
    return s.substr(0, at) + String(digits.begin(), digits.end()) + s.substr(at + 2);
}

String FormatErrorStr(const Char* text, const String& first, const String& second) {
    String out;
    int slot = 0;
    for (const Char* p = text; *p; ++p) {
        if (p[0] == u'%' && p[1] == u's') {
            // Only the first slot takes `first`; a third slot would repeat `second`, and inserted
            // text is not rescanned.
            out += slot++ == 0 ? first : second;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace velmora
