// The pack's toolbox of small shared helpers.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

namespace velmora {

Integer kxmin(Integer A, Integer B);
Integer kxmax(Integer A, Integer B);

// Whether a typed key starts a combo box's own handling: backspace, blank,
// period, codes 0x30 to 0x6F, and every code above 0x91.
Boolean kxIsValidChar(Char C);

// The next SQL token of S from Pos: a quoted string with its quotes, or a run
// of upper-case letters, digits, '$', '.' and '_' (at least one character).
// Blanks and TABs before it are skipped. An unterminated quote answers empty
// and leaves Pos on it.
String kxGetSQLWord(const String& S, Integer& Pos);

// Help hooks for applications; they do nothing.
void kxALinkHelp(HWND Wnd, const String& Keyword);
void kxHelp(HWND Wnd, const String& Keyword);

} // namespace velmora
