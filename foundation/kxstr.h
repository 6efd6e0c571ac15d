// The string toolbox: token and word scanners that read every settings list,
// key list and SQL fragment of the pack, and small in-place and copying
// string edits. Positions are 1-based; comparisons are case-sensitive unless
// a routine says otherwise.
#pragma once

#include "foundation/kxtypes.h"
#include "platform/rtl/types.h"

namespace velmora {

class TStrings;

// The next token of S from Pos up to Delim. A one-character Delim is found
// as it is; any other Delim is searched as " Delim " ignoring ASCII case, so
// "or" and "and" match as whole words. Pos moves past the delimiter, or
// becomes -1 when no delimiter followed (the last token). A Pos of 0 or less
// answers empty and stays; a Pos beyond the end answers empty and becomes -1.
String strGetToken(const String& S, const String& Delim, Integer& Pos);
// The zero-based N-th piece of S split by Delim; empty when there is none.
String kxGetToken(const String& S, const String& Delim, Integer N);
// 0 for an empty S, else one more than the number of places Delim starts
// at (overlapping ones too).
Integer kxCountTokens(const String& S, const String& Delim);
// Index of the first piece of S equal to Token; -1 when none is.
Integer kxFindToken(const String& S, const String& Delim, const String& Token);
// Clears List and adds the pieces of S split by Delim (empty pieces too).
void strBreakApart(const String& S, const String& Delim, TStrings* List);
// The next word of S from Pos (see the options); a delimiter character or a
// blank at Pos comes back as a one-character word.
String kxGetWord(const String& S, Integer& Pos, TkxGetWordOptions Options, const String& DelimChars);

// Blank and TAB.
String strWhiteSpace();
void strStripWhiteSpace(String& S);
void strStripPreceding(String& S, const String& Chars);
void strStripTrailing(String& S, const String& Chars);
String strRemoveChar(const String& S, Char C);
String strReplaceChar(const String& S, Char OldC, Char NewC);
// Every C replaced by T; T may itself contain C.
String strReplaceCharWithStr(const String& S, Char C, const String& T);
// Every non-overlapping Find, left to right; an empty Find changes nothing.
String strReplace(const String& S, const String& Find, const String& Repl);
Integer strCount(const String& S, Char C);
// The text after / before the first C; empty when C does not occur.
String strTrailing(const String& S, Char C);
String strPreceding(const String& S, Char C);
Boolean strCharMatch(Char C, const String& Chars);
// Equal after locale-aware (full Unicode) upper-casing.
Boolean kxEqualStr(const String& A, const String& B);
// The file name of Path up to its first period; empty when it has none.
String kxExtractFileNameOnly(const String& Path);

} // namespace velmora
