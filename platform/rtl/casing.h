// Letter case and comparison of text. The plain forms (UpperCase, LowerCase,
// CompareText, CompareStr) work on ASCII letters only, as the platform's; the
// Ansi forms use Unicode casing and the locale's collation (ICU).
#pragma once

#include "platform/rtl/types.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace velmora {

String UpperCase(const String& s);
String LowerCase(const String& s);
Char UpCase(Char c);
// Ordinal comparisons, ASCII letters folded for the Text forms: <0, 0, >0.
Integer CompareStr(const String& a, const String& b);
Integer CompareText(const String& a, const String& b);
Boolean SameStr(const String& a, const String& b);
Boolean SameText(const String& a, const String& b);

String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
// Locale collation: case-sensitive (lower case sorts before upper case of the
// same letter) and case-insensitive.
Integer AnsiCompareStr(const String& a, const String& b);
Integer AnsiCompareText(const String& a, const String& b);

// A sort key for plain texts (ASCII letters and digits only): the places of
// the first eight characters in the order 0-9 then a-z (either case), and a
// marker; 0 for any other text. While CollationOrdersPlainKeys(caseSensitive)
// holds, two texts whose keys are different and not 0 compare, in
// AnsiCompareText or AnsiCompareStr, as their keys do: a sort or a search
// can skip the collator for them. Equal keys decide nothing.
UInt64 PlainPrefixKey(const String& s);
bool CollationOrdersPlainKeys(bool caseSensitive);

// AnsiCompareStr (caseSensitive) or AnsiCompareText of texts where they lie,
// without copying them.
Integer AnsiCollate(std::u16string_view a, std::u16string_view b, bool caseSensitive);

// A summary of a text's first characters that orders as the collation does,
// for searches that keep it beside each entry: the primary places of the
// first Length characters (at most 18), 7 bits each, in High then Low, 0
// past the end of a Complete text. For two texts with summaries: a
// difference at a place both summaries cover orders the texts as (High,
// Low) do; equal places with both texts Complete mean equal texts without
// case, and with case the lowest bit where Upper differs decides (the text
// with the upper-case letter there sorts after; no such bit: the same
// text). Anything else decides nothing.
struct TCollationPrefix {
    UInt64 High = 0, Low = 0;
    std::uint32_t Upper = 0; // bit i: character i is an upper-case letter
    int Length = 0;          // places covered: 18 for a Complete text
    bool Complete = false;   // the text has no characters past the 18
};
inline constexpr int CollationPrefixChars = 18;
// The first place where two summaries' places differ (CollationPrefixChars
// for none).
inline int CollationPrefixDifference(UInt64 HighA, UInt64 LowA, UInt64 HighB, UInt64 LowB) {
    if (HighA != HighB) return (std::countl_zero(HighA ^ HighB) - 1) / 7;
    if (LowA != LowB) return 9 + (std::countl_zero(LowA ^ LowB) - 1) / 7;
    return CollationPrefixChars;
}
// Reads the collation's orders on this thread first if it has not (see
// CollationOrdersRead).
bool CollationPrefixOf(std::u16string_view s, bool caseSensitive, TCollationPrefix& Prefix);
// Whether this thread has read the collation's orders, which keys and
// summaries stand on. Reading them costs as much as some hundred thousand
// comparisons; a thread reads them when it has compared enough texts for
// them to pay, or when a caller asks for keys or summaries. A caller with
// few texts to order asks this first and compares them instead.
bool CollationOrdersRead();
Boolean AnsiSameText(const String& a, const String& b);
Boolean AnsiSameStr(const String& a, const String& b);
Char AnsiUpperChar(Char c);
Char AnsiLowerChar(Char c);
// Unicode character classes, for what names may hold beyond ASCII.
Boolean IsUnicodeLetter(Char c);
Boolean IsUnicodeLetterOrDigit(Char c);

// The collation locale, an ICU locale id ("en_US", "de_DE"); default "en_US".
void SetCollationLocale(const std::string& localeId);
std::string GetCollationLocale();

} // namespace velmora
