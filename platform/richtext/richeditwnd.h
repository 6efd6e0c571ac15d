// The rich edit window classes "RICHEDIT", "RICHEDIT20W" and "RICHEDIT50W":
// one procedure for all three (the name a program creates stays the
// window's class name). Its state is a TRichDocument; the messages a program
// sends (EM_STREAMIN, EM_SETCHARFORMAT, EM_FINDTEXTEX ...) read and edit it.
//
// Conventions of this control:
// - Paragraphs end with a CR in the text; WM_GETTEXT and WM_GETTEXTLENGTH
//   give CR LF for each, EM_GETTEXTRANGE, EM_GETSELTEXT and EM_GETLINE the
//   CR alone. The EM_ line messages count the lines as laid out (a wrapped
//   paragraph is several); this platform's EM_GETHARDLINECOUNT,
//   EM_HARDLINEINDEX and EM_HARDLINELENGTH count hard lines (a CR or a
//   \line break ends one).
// - Lines wrap at the formatting rectangle (EM_SETRECT; by default the
//   client area less a one-pixel left margin) or, after EM_SETTARGETDEVICE,
//   at its line width in twips (0: the window again, 1: no wrapping).
// - Notifications go to the parent: EN_CHANGE, EN_UPDATE and EN_MAXTEXT as
//   WM_COMMAND (the first two only with ENM_CHANGE / ENM_UPDATE in the event
//   mask), EN_SELCHANGE, EN_PROTECTED, EN_LINK and EN_REQUESTRESIZE as
//   WM_NOTIFY.
// - Scroll bars: the ones the window is made with show while there is
//   something to scroll, or stay and are disabled with ES_DISABLENOSCROLL.
//   Lines that do not wrap scroll across (WM_HSCROLL, EM_SETSCROLLPOS); the
//   caret is scrolled into view after typing and moving.
// - EM_SETCHARFORMAT with SCF_DEFAULT sets the format an empty control and
//   text loaded as plain text take; text already there keeps its own. A format
//   set on an empty selection is kept for what is typed or inserted there
//   until the selection moves.
// - Protected text: an edit that would change it sends EN_PROTECTED and goes
//   ahead only when the parent answers 0; without ENM_PROTECTED in the mask
//   it is refused. Loads (WM_SETTEXT, EM_STREAMIN of the whole text) never
//   ask.
// - EM_STREAMIN with SF_RTF reads input that does not start with "{\rtf" as
//   text; RTF that comes in 16-bit little-endian units (each unit below
//   0x100 one byte, as a loader that widens bytes gives it) is read as RTF.
//   A callback that answers an error leaves the text as it was; broken RTF
//   is kept as far as it was read, with dwError ERROR_INVALID_RTF.
// - The text limit starts at 32767 characters; EM_EXLIMITTEXT 0 sets 64000.
//   Edits and loads are cut at it (EN_MAXTEXT).
// - Finding: FR_WHOLEWORD matches only where neither the character before
//   the match nor the one after it is a word character (a letter or digit
//   of any script, or '_'). Without FR_DOWN the search runs from cpMin back
//   to cpMax (-1: the start) and answers the match nearest cpMin that ends at
//   or before it; a range with cpMax above cpMin is searched from cpMax back.
// - Automatic link detection marks as links the words that begin with one of
//   the schemes "http:", "https:", "ftp:", "file:", "mailto:", "news:",
//   "nntp:", "telnet:", "gopher:", "wais:", "prospero:", "notes:" or with
//   "www." (case-insensitive); a link ends at a blank, a line end or a
//   character of <>"{}|\^`, and a final .,;:!?) is not part of it.
// - Mouse messages over a link (detected, or text with CFE_LINK) first go to
//   the parent as EN_LINK (with ENM_LINK); a non-zero answer keeps the
//   control from handling them.
#pragma once

#include "platform/windows/window.h"

namespace velmora {

LRESULT RichEditWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);

// Forgets the state of every rich edit window (the tests' reset drops
// windows without destroying them).
void ResetRichEditWindows();

// The clipboard format of RTF data ("Rich Text Format").
UINT RichTextClipboardFormat();

} // namespace velmora
