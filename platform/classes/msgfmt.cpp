/*
 * Builds message texts: FormatMsg fills slots from left to right, dropping a slot that has no
 * argument left, and IntText supplies number arguments as text.
 */
#include "platform/classes/msgfmt.h"

namespace velmora::detail {

String FormatMsg(const Char* fmt, std::initializer_list<String> args) {
    String out;
    auto next = args.begin();
    for (const Char* p = fmt; *p; ++p) {
        if (p[0] == u'%' && (p[1] == u's' || p[1] == u'd')) {
            if (next != args.end()) out += *next++;
            ++p;
        } else if (p[0] == u'%' && p[1] == u'%') {
            out += u'%';
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

String IntText(Int64 v) {
    String out;
    // Negating in unsigned arithmetic gives the lowest Int64 a magnitude too.
    UInt64 u = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v);
    do {
        out.insert(out.begin(), Char(u'0' + u % 10));
        u /= 10;
    } while (u);
    if (v < 0) out.insert(out.begin(), u'-');
    return out;
}

} // namespace velmora::detail
