/*
 * Splits texts into tokens and words, strips, replaces and counts characters, and compares names
 * without regard to case. Cursors and positions passed between the token and word functions are
 * 1-based with 0 for "not found", while the string class's own find is 0-based, hence the shifts
 * by one. strGetToken and kxGetWord move the caller's Pos forward, so a text is read by calling
 * them repeatedly; the other functions keep no position between calls.
 */
#include "foundation/kxstr.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

namespace velmora {

namespace {

inline Char AsciiUpper(Char C) { return (C >= u'a' && C <= u'z') ? Char(C - 32) : C; }

// Position (1-based) of Sub in S at or after Start; 0 when absent. An empty
// Sub is never found.
Integer kxIndexOf(const String& Sub, const String& S, Integer Start) {
    // A Start just past the end answers 0, so callers may step on from a match at the last
    // character without a test of their own.
    if (Sub.empty() || Start < 1 || Start > Length(S)) return 0;
    const size_t at = S.find(Sub, size_t(Start - 1));
    return at == String::npos ? 0 : Integer(at + 1);
}

// Position of the (N+1)-th occurrence of Sub; occurrences may overlap.
Integer kxNthIndexOf(const String& Sub, const String& S, Integer N) {
    // A negative N answers 0, which kxGetToken relies on when it asks for the delimiter before
    // token 0.
    if (N < 0) return 0;
    Integer p = 0;
    for (Integer k = 0; k <= N; ++k) {
        p = kxIndexOf(Sub, S, p + 1);
        if (p == 0) return 0;
    }
    return p;
}

// Characters From to To-1, or From to the end when To is 0.
String kxSubstring(const String& S, Integer From, Integer To) {
    // The 0 that kxNthIndexOf answers for a missing delimiter arrives here as To, so the last
    // token runs to the end.
    return To == 0 ? Copy(S, From) : Copy(S, From, To - From);
}

Boolean IsBlankOrTab(Char C) { return C == u' ' || C == u'\t'; }

// Where the next call starts after a word that ran from Start to Stop - 1.
// A word of one character that is the stop character itself (a delimiter or
// blank at Start) moves one on; a scanned word stops at its stop character,
// so that character is read next and never lost.
Integer NextWordPos(Integer Start, Integer Stop) { return Stop == Start ? Stop + 1 : Stop; }

} // namespace

// One more than the delimiters found: "a,b,c" has 3 tokens. An empty text has none, and an empty
// Delim leaves the whole text as one.
Integer kxCountTokens(const String& S, const String& Delim) {
    if (S.empty()) return 0;
    Integer n = 1;
    for (Integer p = kxIndexOf(Delim, S, 1); p != 0; p = kxIndexOf(Delim, S, p + 1)) ++n;
    return n;
}


// Pos becomes -1 once the last token is taken. A delimiter at the very end still leaves an empty
// token: "a," gives "a" with Pos 3, then an empty string with Pos -1.
String strGetToken(const String& S, const String& Delim, Integer& Pos) {
    if (Pos <= 0) return String();
    const Integer len = Length(S);
    if (Pos > len) {
        Pos = -1;
        return String();
    }
    Integer found = 0; // 1-based position in S
    Integer delimLen = 1;
    if (Length(Delim) == 1) {
        const size_t at = S.find(Delim[0], size_t(Pos - 1));
        if (at != String::npos) found = Integer(at + 1);
    } else {
        // Whole words: the delimiter between single blanks, ASCII case ignored.
        const String padded = u" " + Delim + u" ";
        // With Delim "and", "x AND y" read from 1 matches at 2, gives "x" and moves Pos by the
        // padded length 5 to 7, at "y".
        delimLen = Length(padded);
        for (Integer k = Pos; k + delimLen - 1 <= len && found == 0; ++k) {
            Integer m = 0;
            while (m < delimLen && AsciiUpper(S[k - 1 + m]) == AsciiUpper(padded[m])) ++m;
            if (m == delimLen) found = k;
        }
    }
    if (found == 0) {
        String rest = Copy(S, Pos);
        Pos = -1;
        return rest;
    }
    String token = Copy(S, Pos, found - Pos);
    Pos = found + delimLen;
    return token;
}

String kxGetToken(const String& S, const String& Delim, Integer N) {
    if (N < 0 || N >= kxCountTokens(S, Delim)) return String();
    // For token 1 of "a,b,c" the delimiters before and after it are at 2 and 4, so b becomes 3 and
    // one character is copied.
    Integer b = kxNthIndexOf(Delim, S, N - 1);
    b = b != 0 ? b + Length(Delim) : 1;
    const Integer e = kxNthIndexOf(Delim, S, N);
    return kxSubstring(S, b, e);
}

Integer kxFindToken(const String& S, const String& Delim, const String& Token) {
    const Integer count = kxCountTokens(S, Delim);
    for (Integer n = 0; n < count; ++n)
        if (kxGetToken(S, Delim, n) == Token) return n;
    return -1;
}

void strBreakApart(const String& S, const String& Delim, TStrings* List) {
    if (!List) throw EArgumentException(u"strBreakApart needs a list");
    List->Clear();
    // An empty delimiter would match without moving from on, and the loop would never end.
    if (Delim.empty()) {
        List->Add(S);
        return;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = S.find(Delim, from);
        if (at == String::npos) {
            // Also reached with from at the end of S, so a trailing delimiter adds an empty last
            // item, and an empty S gives one empty item.
            List->Add(S.substr(from));
            return;
        }
        List->Add(S.substr(from, at - from));
        from = at + Delim.size();
    }
}

String kxGetWord(const String& S, Integer& Pos, TkxGetWordOptions Options, const String& DelimChars) {
    const Integer len = Length(S);
    if (Pos < 1 || Pos > len) return String();
    if (Options.Contains(kxgwSkipLeadingBlanks)) {
        while (Pos <= len && IsBlankOrTab(S[Pos - 1])) ++Pos;
        if (Pos > len) return String();
    }
    if (Options.Contains(kxgwQuotesAsWords) && S[Pos - 1] == u'"') {
        // Pos, 1-based, is also the 0-based index of the character after the opening quote, so the
        // search skips that quote.
        const size_t close = S.find(u'"', size_t(Pos));
        String word;
        if (close != String::npos) {
            word = S.substr(size_t(Pos - 1), close - size_t(Pos - 1) + 1);
            // One past the closing quote, 1-based: for "ab" in quotes at the start, close is 3 and
            // Pos becomes 5.
            Pos = Integer(close) + 2;
        } else {
            word = S.substr(size_t(Pos - 1));
            Pos = len + 1;
        }
        if (Options.Contains(kxgwStripQuotes) && !word.empty() && (word[0] == u'"' || word[0] == u'\'')) {
            word.erase(0, 1);
            if (!word.empty() && (word.back() == u'"' || word.back() == u'\'')) word.pop_back();
        }
        return word;
    }
    const Boolean spaces = Options.Contains(kxgwSpacesInWords);
    Integer stop = Pos;
    while (stop <= len) {
        const Char c = S[stop - 1];
        // Control characters, tab included, end a word either way; the option only lets blanks in.
        const Boolean accepted = spaces ? c >= 32 : c > 32;
        if (!accepted || strCharMatch(c, DelimChars)) break;
        ++stop;
    }
    const Integer start = Pos;
    // A character that cannot start a word is returned as a word itself, so each such call
    // advances: "a,b" with delimiter "," gives "a", "," and "b".
    String word = stop == start ? String(1, S[start - 1]) : Copy(S, start, stop - start);
    Pos = NextWordPos(start, stop);
    return word;
}

String strWhiteSpace() { return u" \t"; }

void strStripWhiteSpace(String& S) {
    strStripPreceding(S, strWhiteSpace());
    strStripTrailing(S, strWhiteSpace());
}

void strStripPreceding(String& S, const String& Chars) {
    size_t k = 0;
    while (k < S.size() && strCharMatch(S[k], Chars)) ++k;
    S.erase(0, k);
}

void strStripTrailing(String& S, const String& Chars) {
    size_t k = S.size();
    while (k > 0 && strCharMatch(S[k - 1], Chars)) --k;
    // k is the number of characters kept; it reaches 0 when all of them are in Chars.
    S.erase(k);
}

String strRemoveChar(const String& S, Char C) {
    String r;
    r.reserve(S.size());
    for (Char c : S)
        if (c != C) r += c;
    return r;
}

String strReplaceChar(const String& S, Char OldC, Char NewC) {
    String r = S;
    for (Char& c : r)
        if (c == OldC) c = NewC;
    return r;
}

String strReplaceCharWithStr(const String& S, Char C, const String& T) {
    String r;
    r.reserve(S.size());
    for (Char c : S) {
        if (c == C) r += T;
        else r += c;
    }
    return r;
}

String strReplace(const String& S, const String& Find, const String& Repl) {
    // An empty Find would match at the same place forever.
    if (Find.empty()) return S;
    String r;
    size_t from = 0;
    for (;;) {
        const size_t at = S.find(Find, from);
        if (at == String::npos) break;
        r.append(S, from, at - from);
        r += Repl;
        // The search goes on in S after the match, so inserted text is not searched again: "a" to
        // "aa" turns "aba" into "aabaa".
        from = at + Find.size();
    }
    r.append(S, from, String::npos);
    return r;
}

Integer strCount(const String& S, Char C) {
    Integer n = 0;
    for (Char c : S)
        if (c == C) ++n;
    return n;
}

// Splits at the first C, as strPreceding does: "a.b.c" at "." gives "b.c" here and "a" there.
String strTrailing(const String& S, Char C) {
    const size_t at = S.find(C);
    return at == String::npos ? String() : S.substr(at + 1);
}

String strPreceding(const String& S, Char C) {
    const size_t at = S.find(C);
    return at == String::npos ? String() : S.substr(0, at);
}

Boolean strCharMatch(Char C, const String& Chars) { return Chars.find(C) != String::npos; }

Boolean kxEqualStr(const String& A, const String& B) {
    // Two ASCII texts: Unicode upper case maps only their letters a-z, so
    // they compare letter by letter without making the upper-case copies
    // (class and field names, compared often).
    const auto ascii = [](const String& S) {
        for (Char c : S)
            if (c >= 0x80) return false;
        return true;
    };
    if (ascii(A) && ascii(B)) return SameText(A, B);
    return AnsiUpperCase(A) == AnsiUpperCase(B);
}

// The name ends at its first dot, so "dir/a.tar.gz" gives "a"; a name without a dot gives an empty
// string.
String kxExtractFileNameOnly(const String& Path) {
    const size_t sep = Path.find_last_of(u"\\/:");
    const String name = sep == String::npos ? Path : Path.substr(sep + 1);
    const size_t dot = name.find(u'.');
    return dot == String::npos ? String() : name.substr(0, dot);
}

} // namespace velmora
