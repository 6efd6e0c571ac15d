#include "foundation/kxcommon.h"

#include "platform/rtl/strutils.h"

namespace velmora {

Integer kxmin(Integer A, Integer B) { return A < B ? A : B; }

Integer kxmax(Integer A, Integer B) { return A > B ? A : B; }

Boolean kxIsValidChar(Char C) {
    return C == 8 || C == 32 || C == 46 || (C >= 0x30 && C <= 0x6F) || C > 0x91;
}

namespace {

Boolean IsSQLWordChar(Char C) {
    return (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9') || C == u'$' || C == u'.' || C == u'_';
}

} // namespace

String kxGetSQLWord(const String& S, Integer& Pos) {
    const Integer len = Length(S);
    if (Pos < 1 || Pos > len) return String();
    while (Pos <= len && (S[Pos - 1] == u' ' || S[Pos - 1] == u'\t')) ++Pos;
    if (Pos > len) return String();
    const Char first = S[Pos - 1];
    if (first == u'"' || first == u'\'') {
        const size_t close = S.find(first, size_t(Pos));
        if (close == String::npos) return String();
        String word = S.substr(size_t(Pos - 1), close - size_t(Pos - 1) + 1);
        Pos = Integer(close) + 2;
        return word;
    }
    Integer stop = Pos;
    while (stop <= len && IsSQLWordChar(S[stop - 1])) ++stop;
    const Integer start = Pos;
    if (stop == start) {
        // A character outside the token set is a token of its own.
        Pos = start + 1;
        return String(1, S[start - 1]);
    }
    Pos = stop;
    return Copy(S, start, stop - start);
}

void kxALinkHelp(HWND, const String&) {}

void kxHelp(HWND, const String&) {}

} // namespace velmora
