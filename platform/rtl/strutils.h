// The platform's string routines on String (UTF-16). Positions are 1-based
// and counts are in UTF-16 code units, as the platform's; routines clamp
// out-of-range positions instead of throwing. Casing lives in casing.h.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

inline Integer Length(const String& s) {
    return static_cast<Integer>(s.size());
}

// Position of the first occurrence of sub in s, 0 when absent or sub is empty.
Integer Pos(const String& sub, const String& s);
// As Pos, starting the search at Offset; 0 when Offset is outside 1..Length(s).
Integer PosEx(const String& sub, const String& s, Integer Offset = 1);
// The platform's Ansi form: the same ordinal search on UTF-16 text.
Integer AnsiPos(const String& sub, const String& s);

// Count characters from Index. Index < 1 counts from 1; a count beyond the
// end is cut; Index beyond the end or Count <= 0 gives the empty string.
String Copy(const String& s, Integer Index, Integer Count);
// Copy to the end of s.
String Copy(const String& s, Integer Index);
// Removes Count characters from Index; nothing when Index is outside
// 1..Length(s) or Count <= 0.
void Delete(String& s, Integer Index, Integer Count);
// Inserts sub before position Index: below 1 at the start, beyond the end appended.
void Insert(const String& sub, String& s, Integer Index);

// Remove leading and/or trailing characters <= space (blanks and controls).
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

String StringOfChar(Char c, Integer Count);

enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag>;
// Replaces the first (or with rfReplaceAll every) occurrence of OldPattern,
// scanning left to right without rescanning replaced text. rfIgnoreCase
// compares with Unicode simple case folding. An empty OldPattern changes nothing.
String StringReplace(const String& s, const String& OldPattern, const String& NewPattern,
                     TReplaceFlags Flags = {});

// s in Quote characters, with every Quote inside doubled.
String AnsiQuotedStr(const String& s, Char Quote);
String QuotedStr(const String& s);
// The inverse of AnsiQuotedStr: when s starts with Quote, the text up to the
// closing Quote with doubled quotes collapsed. Text that does not start with
// Quote, or that starts with it but never closes it, comes back unchanged.
String AnsiDequotedStr(const String& s, Char Quote);
// Reads a quoted string starting at the 1-based position Index of s, as
// AnsiDequotedStr does, and moves Index past the closing quote (to the end of
// s when unterminated). Empty, leaving Index alone, when s[Index] is not Quote.
String AnsiExtractQuotedStr(const String& s, Integer& Index, Char Quote);

// Position of the last character of s that is one of Delimiters; 0 when none.
Integer LastDelimiter(const String& Delimiters, const String& s);
// Whether s[Index] is one of Delimiters (False for an Index outside s).
Boolean IsDelimiter(const String& Delimiters, const String& s, Integer Index);

// Prefix, suffix and containment tests; the Text forms ignore case (Unicode
// simple case folding), the Str forms are ordinal. An empty SubText matches.
Boolean StartsText(const String& SubText, const String& Text);
Boolean EndsText(const String& SubText, const String& Text);
Boolean ContainsText(const String& Text, const String& SubText);
Boolean StartsStr(const String& SubText, const String& Text);
Boolean EndsStr(const String& SubText, const String& Text);
Boolean ContainsStr(const String& Text, const String& SubText);

enum TTextLineBreakStyle { tlbsLF, tlbsCRLF };
// Every line break (CR, LF, CR LF or LF CR) becomes the style's break.
String AdjustLineBreaks(const String& s, TTextLineBreakStyle Style = tlbsCRLF);

} // namespace velmora
