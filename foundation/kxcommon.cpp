/*
 * Small helpers for pixel scaling, key and SQL token tests, and a few system queries. Both scaling
 * overloads go through the same enabled check, and the code that reads kxInternational falls back
 * to a fixed default while it is null. The token reader keeps its place in the caller's Pos, so
 * repeated calls walk along a string.
 */
#include "foundation/kxcommon.h"

#include "foundation/kxintl.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"

#include <cmath>
#include <limits>

namespace velmora {

Integer kxmin(Integer A, Integer B) { return A < B ? A : B; }

Integer kxmax(Integer A, Integer B) { return A > B ? A : B; }

namespace {

Boolean HiResEnabled() { return !kxInternational || kxInternational->GetHiResSettings()->GetEnabled(); }

// Integer arithmetic as the platform's 32-bit integers do it: a product
// that does not fit wraps around instead of being undefined.
Integer WrapMul(Integer A, Integer B) { return static_cast<Integer>(static_cast<Cardinal>(A) * static_cast<Cardinal>(B)); }

Integer CheckedInteger(Double Value) {
    // Must precede the cast, which is undefined for NaN, infinities and values outside the range.
    if (!std::isfinite(Value) || Value < std::numeric_limits<Integer>::min() ||
        Value > std::numeric_limits<Integer>::max())
        throw ERangeError(SRangeError);
    return static_cast<Integer>(Value);
}

} // namespace

Integer kxAdjustPixels(Integer Value, Integer BasePPI) {
    if (!HiResEnabled()) return Value;
    // Each division truncates: 15 at BasePPI 120 on a 144 screen gives 18, then 27, where the real
    // overload gives 28.
    const Integer designed = WrapMul(Value, BasePPI) / 96;
    return WrapMul(designed, Screen->GetPixelsPerInch()) / 96;
}

Integer kxAdjustPixels(Double Value, Integer BasePPI) {
    if (!HiResEnabled()) return CheckedInteger(std::nearbyint(Value));
    return CheckedInteger(std::trunc(Screen->GetPixelsPerInch() * (BasePPI * Value / 96) / 96));
}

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
        // Pos is 1-based, so used as a 0-based index it already points just past the opening
        // quote.
        const size_t close = S.find(first, size_t(Pos));
        if (close == String::npos) return String();
        String word = S.substr(size_t(Pos - 1), close - size_t(Pos - 1) + 1);
        // One step converts close to 1-based, the other passes the quote: 'ab' at 1 has close 3
        // and leaves Pos at 5.
        Pos = Integer(close) + 2;
        return word;
    }
    Integer stop = Pos;
    while (stop <= len && IsSQLWordChar(S[stop - 1])) ++stop;
    const Integer start = Pos;
    // Taking one character here, lower-case letters included, keeps Pos advancing, so a caller's
    // loop cannot stall.
    if (stop == start) {
        // A character outside the token set is a token of its own.
        Pos = start + 1;
        return String(1, S[start - 1]);
    }
    Pos = stop;
    return Copy(S, start, stop - start);
}

Boolean kxValidFilterableFieldType(TFieldType FieldType) {
    return FieldType != ftBytes && FieldType != ftVarBytes && FieldType != ftBlob && FieldType != ftGraphic;
}

void kxGetWorkingRect(TRect& R) { SystemParametersInfo(SPI_GETWORKAREA, 0, &R, 0); }

Integer kxFilterMemoSize() { return kxInternational ? kxInternational->GetFilterMemoSize() : 65536; }

void kxALinkHelp(HWND, const String&) {}

void kxHelp(HWND, const String&) {}

void kxDebug(const String& Msg) { MessageDlg(Msg, mtInformation, TMsgDlgButtons{mbOK}, 0); }

} // namespace velmora
