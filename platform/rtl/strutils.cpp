/*
 * Implements 1-based string routines on top of the 0-based UTF-16 std::u16string. Positions are
 * checked or clamped while still signed and then lowered by one for the library call, and results
 * are raised by one, which leaves 0 free to mean "not found". The case-insensitive routines share
 * SameFolded, which compares equal-length runs unit by unit, while the ordinal ones use the
 * string's own find and compare. ExtractQuoted is the common reader behind both unquoting
 * routines. Nothing is shared between calls.
 */
#include "platform/rtl/strutils.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace velmora {

namespace {

// Simple (one code unit to one code unit) case folding, so that positions in
// the folded text are positions in the original.
Char Fold(Char c) {
    // ASCII is folded by hand, which spares the ICU call for the commonest text.
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c;
    // Half of a surrogate pair is no character by itself, so it stays as it is; letters beyond
    // U+FFFF therefore match only exactly.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
    // A fold that needs two code units would shift later positions, so the original unit is kept
    // instead.
    return f <= 0xFFFF ? Char(f) : c;
}

// Reads n units from both pointers, so callers must check lengths first. Raw equality is tried
// before folding because most units of a match are identical.
bool SameFolded(const Char* a, const Char* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i] && Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Char is unsigned, so the test covers 0 to 32: NUL, tab and line breaks count as blank, but a
// no-break space (U+00A0) does not.
bool IsBlank(Char c) {
    return c <= u' ';
}

} // namespace

Integer Pos(const String& sub, const String& s) {
    return PosEx(sub, s, 1);
}

Integer PosEx(const String& sub, const String& s, Integer Offset) {
    // The range test must precede the cast, since Offset - 1 would turn into a huge size_t for an
    // Offset of 0.
    if (sub.empty() || Offset < 1 || Offset > Length(s)) return 0;
    size_t p = s.find(sub, static_cast<size_t>(Offset - 1));
    return p == String::npos ? 0 : static_cast<Integer>(p) + 1;
}

Integer AnsiPos(const String& sub, const String& s) {
    return Pos(sub, s);
}

String Copy(const String& s, Integer Index, Integer Count) {
    // Raising Index does not shorten Count: Copy("abc", -1, 2) gives "ab".
    if (Index < 1) Index = 1;
    if (Count <= 0 || Index > Length(s)) return String();
    return s.substr(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

String Copy(const String& s, Integer Index) {
    return Copy(s, Index, Length(s));
}

void Delete(String& s, Integer Index, Integer Count) {
    // Unlike Copy and Insert, an Index below 1 is not clamped here; the string stays untouched.
    if (Index < 1 || Index > Length(s) || Count <= 0) return;
    s.erase(static_cast<size_t>(Index - 1), static_cast<size_t>(Count));
}

void Insert(const String& sub, String& s, Integer Index) {
    if (Index < 1) Index = 1;
    if (Index > Length(s)) Index = Length(s) + 1;
    s.insert(static_cast<size_t>(Index - 1), sub);
}

String Trim(const String& s) {
    size_t b = 0, e = s.size();
    // On text that is all blanks b runs up to e, the second loop stops at once and the result is
    // empty.
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

String TrimLeft(const String& s) {
    size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return s.substr(b);
}

String TrimRight(const String& s) {
    size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1]))
        --e;
    return s.substr(0, e);
}

String StringOfChar(Char c, Integer Count) {
    return Count > 0 ? String(static_cast<size_t>(Count), c) : String();
}

String StringReplace(const String& s, const String& OldPattern, const String& NewPattern,
                     TReplaceFlags Flags) {
    // An empty pattern would hit at every position with n = 0, so i would never advance and the
    // loop would not end.
    if (OldPattern.empty()) return s;
    const bool all = Flags.Contains(rfReplaceAll);
    const bool ignoreCase = Flags.Contains(rfIgnoreCase);
    const size_t n = OldPattern.size();
    String out;
    out.reserve(s.size());
    size_t i = 0;
    // Written as a sum because s.size() - n would wrap around when the pattern is longer than the
    // text.
    while (i + n <= s.size()) {
        bool hit =
            ignoreCase ? SameFolded(s.data() + i, OldPattern.data(), n) : s.compare(i, n, OldPattern) == 0;
        if (hit) {
            out += NewPattern;
            i += n;
            if (!all) break;
        } else {
            out.push_back(s[i]);
            ++i;
        }
    }
    // Adds what the loop left: the rest after a single replacement, or a tail shorter than the
    // pattern. i is at most s.size() here, so append accepts it.
    out.append(s, i, String::npos);
    return out;
}

String AnsiQuotedStr(const String& s, Char Quote) {
    String out;
    out.reserve(s.size() + 2);
    out.push_back(Quote);
    for (Char c : s) {
        out.push_back(c);
        // Doubling lets a reader tell an inner quote from the closing one: a'b becomes 'a''b'.
        if (c == Quote) out.push_back(Quote);
    }
    out.push_back(Quote);
    return out;
}

String QuotedStr(const String& s) {
    return AnsiQuotedStr(s, u'\'');
}

namespace {

// Reads the quoted text whose opening quote is at 0-based position i;
// Closed tells whether a closing quote was found. Answers the position past
// the closing quote (or the end of s).
size_t ExtractQuoted(const String& s, size_t i, Char Quote, String& out, bool& Closed) {
    Closed = false;
    ++i; // past the opening quote
    while (i < s.size()) {
        if (s[i] == Quote) {
            // Two quotes in a row stand for one literal quote; a single one, or one at the very
            // end of s, closes the text.
            if (i + 1 < s.size() && s[i + 1] == Quote) {
                out.push_back(Quote);
                i += 2;
                continue;
            }
            Closed = true;
            return i + 1;
        }
        out.push_back(s[i++]);
    }
    return i;
}

} // namespace

String AnsiExtractQuotedStr(const String& s, Integer& Index, Char Quote) {
    if (Index < 1 || Index > Length(s) || s[static_cast<size_t>(Index - 1)] != Quote) return String();
    String out;
    bool closed;
    // The 0-based result needs the extra 1 to become a position again. For 'ab',c read from Index
    // 1, ExtractQuoted returns 4 and Index becomes 5, the comma.
    Index = static_cast<Integer>(ExtractQuoted(s, static_cast<size_t>(Index - 1), Quote, out, closed)) + 1;
    return out;
}

String AnsiDequotedStr(const String& s, Char Quote) {
    if (s.empty() || s.front() != Quote) return s;
    String out;
    bool closed;
    ExtractQuoted(s, 0, Quote, out, closed);
    // Unterminated text comes back as it was rather than losing its quote;
    // text after the closing quote is dropped, as the platform does.
    return closed ? out : s;
}

Integer LastDelimiter(const String& Delimiters, const String& s) {
    // i runs one ahead of the unit it tests, so it is already the 1-based answer and the unsigned
    // counter can stop at 0.
    for (size_t i = s.size(); i > 0; --i)
        if (Delimiters.find(s[i - 1]) != String::npos) return static_cast<Integer>(i);
    return 0;
}

Boolean IsDelimiter(const String& Delimiters, const String& s, Integer Index) {
    if (Index < 1 || Index > Length(s)) return false;
    return Delimiters.find(s[static_cast<size_t>(Index - 1)]) != String::npos;
}

Boolean StartsText(const String& SubText, const String& Text) {
    return SubText.size() <= Text.size() && SameFolded(Text.data(), SubText.data(), SubText.size());
}

Boolean EndsText(const String& SubText, const String& Text) {
    // The length test has to come first, as the subtraction below would wrap for a longer SubText.
    return SubText.size() <= Text.size() &&
           SameFolded(Text.data() + (Text.size() - SubText.size()), SubText.data(), SubText.size());
}

Boolean ContainsText(const String& Text, const String& SubText) {
    if (SubText.empty()) return true;
    for (size_t i = 0; i + SubText.size() <= Text.size(); ++i)
        if (SameFolded(Text.data() + i, SubText.data(), SubText.size())) return true;
    return false;
}

Boolean StartsStr(const String& SubText, const String& Text) {
    return SubText.size() <= Text.size() && Text.compare(0, SubText.size(), SubText) == 0;
}

Boolean EndsStr(const String& SubText, const String& Text) {
    return SubText.size() <= Text.size() &&
           Text.compare(Text.size() - SubText.size(), SubText.size(), SubText) == 0;
}

Boolean ContainsStr(const String& Text, const String& SubText) {
    return Text.find(SubText) != String::npos;
}

String AdjustLineBreaks(const String& s, TTextLineBreakStyle Style) {
    const String brk = Style == tlbsCRLF ? String(u"\r\n") : String(u"\n");
    String out;
    out.reserve(s.size() + s.size() / 16);
    for (size_t i = 0; i < s.size(); ++i) {
        Char c = s[i];
        if (c == u'\r' || c == u'\n') {
            // A CR LF or LF CR pair is one break.
            Char other = c == u'\r' ? u'\n' : u'\r';
            // Only the opposite character is absorbed, so CR LF LF gives two breaks and LF LF also
            // gives two.
            if (i + 1 < s.size() && s[i + 1] == other) ++i;
            out += brk;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace velmora
