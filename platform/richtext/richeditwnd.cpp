/*
 * Runs the rich edit control: one TRichEditWnd state per window handle sits in a map, made at
 * WM_NCCREATE and dropped at WM_NCDESTROY. RichEditWndProc finds the state and passes the message
 * to Handle, whose cases read or edit the document through the helpers above it. Edits of the text
 * end in Changed, which drops cached lines and layout, detects links again, repaints and tells the
 * parent, then ends in SelectionMoved. A notification runs the parent's code, which may destroy
 * the window, so e.Dead has to be tested before going on after one. Streamed, pasted and dropped
 * RTF is read into a separate TRichDocument before the live one is touched.
 */
#include "platform/richtext/richeditwnd.h"
#include "platform/richtext/richeditwnd_internal.h"

#include "platform/richtext/richdoc.h"
#include "platform/richtext/richole_hooks.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/richlayout.h"
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/text.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/mathutils.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/paint.h"
#include "platform/windows/caret.h"
#include "platform/windows/scrollbars.h"
#include "platform/graphics/styles.h"
#include "platform/windows/shell.h"
#include "platform/windows/timers.h"
#include "platform/windowclasses/ncpaint.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <type_traits>

namespace velmora {

namespace richedit_detail {

// The text limit a new window starts with; EM_LIMITTEXT and EM_EXLIMITTEXT replace it.
constexpr Integer kDefaultLimit = 32767;
// The limit that EM_LIMITTEXT sets for 0 and EM_EXLIMITTEXT for 0 or less, in place of no limit at
// all.
constexpr Integer kExLimitDefault = 64000;
// Also the size of StreamIn's buffer, so a callback asked for this many bytes has room for all of
// them.
constexpr LONG kStreamBlock = 4096;

using TRichPtr = std::shared_ptr<TRichEditWnd>;

// A static inside the function is built on first use, so no order of initialisation between source
// files matters. The entries are shared pointers because WM_NCDESTROY can erase one while an outer
// message of the same window is still running on that state.
std::map<HWND, TRichPtr>& Windows() {
    static std::map<HWND, TRichPtr> windows;
    return windows;
}

TRichPtr Find(HWND h) {
    auto it = Windows().find(h);
    return it == Windows().end() ? nullptr : it->second;
}

// ---- notifications

void Command(TRichEditWnd& e, Word code) {
    // The control's id goes in the low word and the code in the high word. The parent may destroy
    // the control while it handles this, so the handle is checked afterwards and e.Dead set;
    // callers must test it before they touch the window again.
    const HWND parent = GetParent(e.Wnd);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(Word(GetDlgCtrlID(e.Wnd)), code), reinterpret_cast<LPARAM>(e.Wnd));
    if (!IsWindow(e.Wnd)) e.Dead = true;
}

// Fills in the header and answers what the parent answered, or 0 without a parent. lParam points
// at the header alone, so nmhdr has to stay the first member of a notification structure for the
// parent to cast back to the whole.
LRESULT Notify(TRichEditWnd& e, TNMHdr& hdr, UINT code) {
    const HWND parent = GetParent(e.Wnd);
    if (!parent) return 0;
    hdr.hwndFrom = e.Wnd;
    hdr.idFrom = UINT_PTR(GetDlgCtrlID(e.Wnd));
    hdr.code = code;
    const LRESULT r = SendMessage(parent, WM_NOTIFY, WPARAM(hdr.idFrom), reinterpret_cast<LPARAM>(&hdr));
    if (!IsWindow(e.Wnd)) e.Dead = true;
    return r;
}

// An object takes one position in the text, so the characters proper are the length less the
// objects. Five positions with two objects among them give chars 3 and objects 2, and so all four
// bits: text, multichar, object and multiobject.
Word SelectionType(const TRichEditWnd& e) {
    const Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    if (a == b) return SEL_EMPTY;
    const Integer objects = e.Doc.ObjectsIn(a, b);
    const Integer chars = (b - a) - objects;
    Word t = 0;
    if (chars > 0) t |= SEL_TEXT;
    if (chars > 1) t |= SEL_MULTICHAR;
    if (objects > 0) t |= SEL_OBJECT;
    if (objects > 1) t |= SEL_MULTIOBJECT;
    return t;
}

// Compares the selection with the one last reported, so it can be called after anything that might
// have moved it, and EN_SELCHANGE goes out only for a real change. The caret is placed even when
// nothing moved, since the text around it may have been laid out anew.
void SelectionMoved(TRichEditWnd& e) {
    PlaceCaret(e);
    const Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    if (a == e.LastSelMin && b == e.LastSelMax) return;
    // A highlight has to be drawn or removed only if the old or the new selection covers
    // something; a bare caret going from one place to another needs no repaint.
    if (a != b || e.LastSelMin != e.LastSelMax) InvalidateRect(e.Wnd, nullptr, FALSE);
    // Stored before the parent is told, so that a message the parent sends back from its handler
    // does not report the same change a second time.
    e.LastSelMin = a;
    e.LastSelMax = b;
    // A format chosen at the caret waits for typing at that very place; moving away or selecting
    // something gives it up.
    if (e.HasInsertFormat && !(a == b && a == e.InsertAt)) e.HasInsertFormat = false;
    if (!(e.EventMask & ENM_SELCHANGE)) return;
    TSelChange sc;
    sc.chrg = {a, b};
    sc.seltyp = SelectionType(e);
    Notify(e, sc.nmhdr, EN_SELCHANGE);
}

// ---- links

constexpr std::u16string_view kSchemes[] = {u"http:",   u"https:", u"ftp:",  u"file:",   u"mailto:",
                                            u"news:",   u"nntp:",  u"telnet:", u"gopher:", u"wais:",
                                            u"prospero:", u"notes:", u"www."};

// Compares unit by unit after simple case folding, so u"HTTP:" matches u"http:" while the lengths
// stay in step.
Boolean StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (u_foldCase(s[i], U_FOLD_CASE_DEFAULT) != u_foldCase(prefix[i], U_FOLD_CASE_DEFAULT)) return false;
    return true;
}

// Blanks and control characters, the breaks, the object placeholder, quotes and brackets of this
// set and the no-break space end a link. DetectUrlsIn asks the same question of the character
// before a link, so these are also what a link may follow.
Boolean EndsLink(Char c) {
    return c <= u' ' || c == u'\r' || c == RichLineBreakChar || c == RichObjectChar ||
           std::u16string_view(u"<>\"{}|\\^`").find(c) != std::u16string_view::npos || c == 0x00A0;
}

// The links of one paragraph's text V, which starts at Base (no link runs
// across a paragraph mark).
void DetectUrlsIn(std::u16string_view v, Integer base, std::vector<TCharRange>& out) {
    std::size_t i = 0;
    while (i < v.size()) {
        // links start at a word's start
        if (i > 0 && !EndsLink(v[i - 1]) && v[i - 1] != u'(') {
            // Inside a word nothing can start, so that "xhttp:" is not taken for a link; an
            // opening parenthesis is let through although it does not end a link.
            ++i;
            continue;
        }
        // every scheme starts with one of these letters
        const Char first = v[i] < 0x80 ? Char(v[i] | 0x20) : 0;
        // A quick way past most characters before the schemes are compared. OR with 0x20 makes an
        // ASCII capital small, and anything beyond ASCII becomes 0, which is not in the list. A
        // scheme added to kSchemes with a new first letter needs that letter here too, or it is
        // never found.
        if (std::u16string_view(u"fghmnptw").find(first) == std::u16string_view::npos) {
            ++i;
            continue;
        }
        Boolean hit = false;
        for (std::u16string_view s : kSchemes)
            if (StartsWithNoCase(v.substr(i), s) && i + s.size() < v.size() && !EndsLink(v[i + s.size()])) {
                hit = true;
                break;
            }
        if (!hit) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < v.size() && !EndsLink(v[j])) ++j;
        while (j > i && std::u16string_view(u".,;:!?)'").find(v[j - 1]) != std::u16string_view::npos) --j;
        out.push_back({LONG(base + Integer(i)), LONG(base + Integer(j))});
        // The scan goes on behind the link, so ranges come out in ascending order and never
        // overlap, which ApplyUrlLinks relies on when it adds them up. A scheme starts with a
        // letter, so j is past i and the loop moves on.
        i = j;
    }
}

// Read a paragraph at a time, so that the text is never gathered whole.
void DetectUrls(TRichEditWnd& e) {
    // Cleared first, so switching detection off also removes the links found before.
    e.Urls.clear();
    if (!e.AutoUrl) return;
    for (Integer p = 0; p < e.Doc.ParagraphCount(); ++p) {
        const Integer start = e.Doc.ParagraphStart(p);
        // The view's indexes count from the paragraph's start, which is therefore passed along to
        // turn them into positions in the document.
        DetectUrlsIn(e.Doc.TextWindow(start, e.Doc.ParagraphEnd(p)).View, start, e.Urls);
    }
}

// ---- lines

void BuildLines(TRichEditWnd& e) {
    // The list is kept until Changed marks it invalid, so several line messages in a row cost one
    // pass over the text.
    if (e.LinesValid) return;
    // The first line starts at 0 even in an empty text, so the list is never empty and there is
    // always at least one line.
    e.Lines.assign(1, 0);
    // a paragraph at a time (the text is not gathered): its line breaks,
    // then the line after its mark
    for (Integer p = 0; p < e.Doc.ParagraphCount(); ++p) {
        const Integer start = e.Doc.ParagraphStart(p);
        const TTextWindow w = e.Doc.TextWindow(start, e.Doc.ParagraphEnd(p));
        // A line starts right after its break. With "ab", a line break, "c", a paragraph mark and
        // "d", the break at 2 gives a line at 3 and the next paragraph one at 5, so Lines becomes
        // 0, 3, 5.
        for (std::size_t i = 0; i < w.View.size(); ++i)
            if (w.View[i] == RichLineBreakChar) e.Lines.push_back(start + Integer(i) + 1);
        if (p + 1 < e.Doc.ParagraphCount()) e.Lines.push_back(e.Doc.ParagraphStart(p + 1));
    }
    e.LinesValid = true;
}

Integer LineOf(TRichEditWnd& e, Integer pos) {
    BuildLines(e);
    auto it = std::upper_bound(e.Lines.begin(), e.Lines.end(), pos);
    return Integer(it - e.Lines.begin()) - 1;
}

// Where the characters of the line [Start, End) stop: before its break.
Integer LineContentEnd(const TRichEditWnd& e, Integer start, Integer end) {
    // The test keeps CharAt off an empty line. A line that was wrapped, or the last one of the
    // text, ends without a break character and counts whole, so this serves laid-out lines as well
    // as hard ones.
    if (end <= start) return end;
    const Char last = e.Doc.CharAt(end - 1);
    return last == u'\r' || last == RichLineBreakChar ? end - 1 : end;
}

// The hard line's characters, without (Content) or with its break.
void LineBounds(TRichEditWnd& e, Integer line, Integer& start, Integer& content, Integer& end) {
    // The line must exist, as LineOf's answer does, for it is used as an index without a check. A
    // line ends where the next one starts, and the last one at the text's end.
    BuildLines(e);
    start = e.Lines[std::size_t(line)];
    end = std::size_t(line + 1) < e.Lines.size() ? e.Lines[std::size_t(line + 1)] : e.Doc.Length();
    content = LineContentEnd(e, start, end);
}

// ---- changes

void Changed(TRichEditWnd& e) {
    // The caches go first, so that a parent asking about lines from inside EN_UPDATE is answered
    // from the new text. EN_UPDATE comes before the repaint is asked for and EN_CHANGE after the
    // new layout; the selection comes last, because an edit usually moved it too. Each of the two
    // goes out only if its bit is in the event mask.
    e.LinesValid = false;
    e.PageLayout.reset();
    DetectUrls(e);
    if (e.EventMask & ENM_UPDATE) Command(e, EN_UPDATE);
    if (e.Dead) return;
    InvalidateRect(e.Wnd, nullptr, TRUE);
    Relaid(e);
    if (e.EventMask & ENM_CHANGE) Command(e, EN_CHANGE);
    if (e.Dead) return;
    SelectionMoved(e);
}

// The protected-text question goes to the parent.
Boolean AskProtected(TRichEditWnd& e, Integer start, Integer end) {
    // Answers true to let the change happen. Without ENM_PROTECTED nobody is asked and protected
    // text stays as it is; with it, a 0 from the parent permits, and a window destroyed during the
    // question refuses.
    if (!(e.EventMask & ENM_PROTECTED)) return false;
    TENProtected p;
    // The message being handled, as RichEditWndProc recorded it, so the parent can tell a
    // keystroke from a paste or a format change.
    p.msg = e.Msg;
    p.wParam = e.WParam;
    p.lParam = e.LParam;
    p.chrg = {start, end};
    const LRESULT refuse = Notify(e, p.nmhdr, EN_PROTECTED);
    return !e.Dead && refuse == 0;
}

// The format that new text takes at the selection's start: the one set at the caret while it still
// applies, otherwise the document's own for that place.
const TRichCharFormat& TypingFormat(const TRichEditWnd& e) {
    const Integer at = e.Doc.SelStart();
    if (e.HasInsertFormat && e.InsertAt == at && e.Doc.SelEnd() == at) return e.InsertFormat;
    return e.Doc.InsertFormatAt(at);
}

// Replaces the selection as a program or the user does; answers whether
// the text changed.
Boolean ReplaceSelection(TRichEditWnd& e, const TRichFragment& f, Boolean undoable) {
    // The core of typing, pasting and deleting. Replace reports through cut that the limit
    // shortened the text, and the parent hears EN_MAXTEXT of it even if nothing was inserted. The
    // answer can be true with e.Dead set, so a caller that goes on must test both.
    Boolean cut = false;
    const Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    const Boolean done = e.Doc.Replace(a, b, f, TRichDocument::esUser, &cut);
    // A change that cannot be undone empties the undo buffer, since older steps describe positions
    // in a text that is no longer there.
    if (done && !undoable) e.Doc.EmptyUndo();
    // The pending format is used up: ReplaceSelText has already put it into the fragment.
    e.HasInsertFormat = false;
    if (cut) {
        Command(e, EN_MAXTEXT);
        if (e.Dead) return done;
    }
    if (done) Changed(e);
    return done;
}

// The text takes the typing format and the format of the paragraph where the selection starts;
// both are read before the document changes.
Boolean ReplaceSelText(TRichEditWnd& e, const String& s, Boolean undoable, Boolean typing = false) {
    const Integer a = e.Doc.SelStart();
    const TRichFragment f =
        TRichFragment::FromText(s, TypingFormat(e), e.Doc.ParaFormat(e.Doc.ParagraphOf(a)));
    // Told to the document before the replacement, and left on after a typed character so that the
    // next one can join its undo step. Any other edit switches it off again, which ends the group.
    e.Doc.SetTyping(typing);
    const Boolean done = ReplaceSelection(e, f, undoable);
    if (!typing) e.Doc.SetTyping(false);
    return done;
}

// Cuts a load to the limit.
void KeepWithinLimit(TRichEditWnd& e) {
    // With a limit of 32767 and a loaded text of 40000, the part from 32767 on is removed. It is
    // replaced as part of the load and not as a user's edit, the selection goes to the start, and
    // the parent gets EN_MAXTEXT.
    if (e.Doc.Length() <= e.Doc.GetLimit()) return;
    e.Doc.Replace(e.Doc.GetLimit(), e.Doc.Length(), TRichFragment(), TRichDocument::esLoad);
    e.Doc.SetSel(0, 0);
    Command(e, EN_MAXTEXT);
}

// Takes over the contents of d, which the caller must not read afterwards. A format still waiting
// at the old caret has no meaning in the new text and is dropped.
void LoadDocument(TRichEditWnd& e, TRichDocument&& d) {
    e.Doc.Load(std::move(d));
    KeepWithinLimit(e);
    e.HasInsertFormat = false;
    Changed(e);
}

// Plain text is built up in a document of its own with the control's default character format and
// a fresh paragraph format, so nothing of the former text's formatting survives.
void LoadText(TRichEditWnd& e, const String& s) {
    TRichDocument d;
    d.SetDefaultFormat(e.Doc.GetDefaultFormat());
    const TRichFragment f = TRichFragment::FromText(s, e.Doc.GetDefaultFormat(), TRichParaFormat());
    d.Load(f);
    LoadDocument(e, std::move(d));
}

// ---- copying text out

String WithCRLF(const String& s) {
    // The document holds a single CR for a paragraph mark, where other programs expect CR LF. Line
    // breaks inside a paragraph pass unchanged. The reserve guesses one mark in sixteen characters
    // and only saves reallocations.
    String out;
    out.reserve(s.size() + s.size() / 16);
    for (Char c : s) {
        if (c == u'\r') out += u"\r\n";
        else out.push_back(c);
    }
    return out;
}

// The room includes the terminating zero: "abcdef" into a room of 5 copies four characters and the
// zero and answers 4. A null buffer or no room answers 0 and writes nothing.
LRESULT CopyOut(const String& s, Char* out, std::size_t room) {
    if (!out || room == 0) return 0;
    const std::size_t n = std::min(s.size(), room - 1);
    std::copy_n(s.data(), n, out);
    out[n] = 0;
    return LRESULT(n);
}

// ---- finding

Boolean IsWordChar(Char c) { return c == u'_' || u_isalnum(c); }

// Answers the first position of the match, or -1, with found set to -1 -1 beforehand so that every
// early return reports no match. An empty or null pattern finds nothing.
Integer FindText(const TRichEditWnd& e, DWORD flags, TCharRange range, const Char* what, TCharRange& found) {
    found = {-1, -1};
    if (!what) return -1;
    const String& t = e.Doc.GetText();
    const Integer len = e.Doc.Length();
    const std::u16string_view pat(what);
    const Integer n = Integer(pat.size());
    if (n == 0) return -1;
    const Boolean matchCase = flags & FR_MATCHCASE;
    auto same = [matchCase](Char a, Char b) {
        return a == b || (!matchCase && u_foldCase(a, U_FOLD_CASE_DEFAULT) == u_foldCase(b, U_FOLD_CASE_DEFAULT));
    };
    // Reads n characters from p without a bounds check; both loops below only pass positions where
    // the whole pattern fits into the text.
    auto matchAt = [&](Integer p) {
        for (Integer k = 0; k < n; ++k)
            if (!same(t[std::size_t(p + k)], pat[std::size_t(k)])) return false;
        // The neighbours are looked up in the whole text and not just in the range, so a range
        // that cuts a word in two does not make a whole word of the half.
        if (flags & FR_WHOLEWORD) {
            if (p > 0 && IsWordChar(t[std::size_t(p - 1)])) return false;
            if (p + n < len && IsWordChar(t[std::size_t(p + n)])) return false;
        }
        return true;
    };
    if (flags & FR_DOWN) {
        // The match has to lie entirely inside the range: with 0 to 5 and a pattern of three
        // characters the last start tried is 2.
        const Integer lo = std::clamp<Integer>(range.cpMin, 0, len);
        const Integer hi = range.cpMax < 0 ? len : std::clamp<Integer>(range.cpMax, 0, len);
        for (Integer p = lo; p + n <= hi; ++p)
            if (matchAt(p)) {
                found = {p, p + n};
                return p;
            }
        return -1;
    }
    // Upwards cpMin is where the search begins and cpMax where it stops. The range 10 to 2 with a
    // three-character pattern tries 7 first and 2 last, and so does 2 to 10 after the swap below.
    Integer hi = std::clamp<Integer>(range.cpMin < 0 ? len : range.cpMin, 0, len);
    Integer lo = range.cpMax < 0 ? 0 : std::clamp<Integer>(range.cpMax, 0, len);
    // a range given in reading order is searched from its end
    if (lo > hi) std::swap(lo, hi);
    for (Integer p = hi - n; p >= lo; --p)
        if (matchAt(p)) {
            found = {p, p + n};
            return p;
        }
    return -1;
}

// ---- formats through the structures

Boolean ValidCharFormat(const TCharFormat* cf) {
    // cbSize is how the caller says which of the two structures it passed. Any other size is
    // turned away here, so the functions below may cast to the longer one on the strength of
    // cbSize alone.
    return cf && (cf->cbSize == sizeof(TCharFormat) || cf->cbSize == sizeof(TCharFormat2));
}

Boolean ValidParaFormat(const TParaFormat* pf) {
    return pf && (pf->cbSize == sizeof(TParaFormat) || pf->cbSize == sizeof(TParaFormat2));
}

// The mask is narrowed to what the structure's size can carry, so a short structure can never set
// the background colour. All members are copied regardless; only those in the mask count.
TRichCharFormat FromStruct(const TCharFormat& cf, DWORD& mask) {
    TRichCharFormat f;
    const Boolean two = cf.cbSize == sizeof(TCharFormat2);
    mask = cf.dwMask & (two ? CFM_ALL2 : CFM_ALL);
    f.Effects = cf.dwEffects & (CFM_EFFECTS2);
    f.Size = cf.yHeight;
    f.Color = cf.crTextColor;
    f.Charset = cf.bCharSet;
    f.Pitch = cf.bPitchAndFamily;
    // The name is read up to its zero or to LF_FACESIZE - 1 characters, so a name filling the
    // whole array does not run past it.
    std::size_t n = 0;
    while (n < std::size_t(LF_FACESIZE - 1) && cf.szFaceName[n]) ++n;
    f.Face.assign(cf.szFaceName, n);
    // An empty name says nothing about the font, so its bit is dropped and the face in the text
    // stays.
    if (mask & CFM_FACE && f.Face.empty()) mask &= ~CFM_FACE;
    if (two) f.BackColor = static_cast<const TCharFormat2&>(cf).crBackColor;
    return f;
}

// The caller's cbSize decides how much is filled in and is left untouched. Zeroing the whole name
// first gives a shorter name its terminator and leaves nothing of the caller's old one behind.
void ToStruct(const TRichCharFormat& f, DWORD mask, TCharFormat& cf) {
    const Boolean two = cf.cbSize == sizeof(TCharFormat2);
    cf.dwMask = mask & (two ? CFM_ALL2 : CFM_ALL);
    cf.dwEffects = f.Effects & (two ? CFM_EFFECTS2 : CFM_EFFECTS);
    cf.yHeight = f.Size;
    cf.yOffset = 0;
    cf.crTextColor = f.Color;
    cf.bCharSet = f.Charset;
    cf.bPitchAndFamily = f.Pitch;
    std::fill(std::begin(cf.szFaceName), std::end(cf.szFaceName), Char(0));
    std::copy_n(f.Face.data(), std::min<std::size_t>(f.Face.size(), LF_FACESIZE - 1), cf.szFaceName);
    if (two) static_cast<TCharFormat2&>(cf).crBackColor = f.BackColor;
}

// The members a paragraph format and its structure share: Copy gets each
// pair (the model's member, the structure's) and decides the direction.
template <class TModel, class TStruct, class TCopy>
void ParaMembers(TModel& p, TStruct& pf, TCopy copy) {
    // One list of pairs serves both directions, so a member added here is both read and written.
    // All tab stops are copied, whatever the count says.
    copy(p.Numbering, pf.wNumbering);
    copy(p.StartIndent, pf.dxStartIndent);
    copy(p.RightIndent, pf.dxRightIndent);
    copy(p.Offset, pf.dxOffset);
    copy(p.Alignment, pf.wAlignment);
    copy(p.TabCount, pf.cTabCount);
    for (Integer i = 0; i < MAX_TAB_STOPS; ++i) copy(p.Tabs[i], pf.rgxTabs[i]);
    // The short structure ends here; touching the members below would reach past the caller's
    // memory.
    if (pf.cbSize != sizeof(TParaFormat2)) return;
    using TStruct2 = std::conditional_t<std::is_const_v<TStruct>, const TParaFormat2, TParaFormat2>;
    auto& p2 = static_cast<TStruct2&>(pf);
    copy(p.SpaceBefore, p2.dySpaceBefore);
    copy(p.SpaceAfter, p2.dySpaceAfter);
    copy(p.LineSpacing, p2.dyLineSpacing);
    copy(p.LineSpacingRule, p2.bLineSpacingRule);
    copy(p.NumberingStart, p2.wNumberingStart);
    copy(p.NumberingStyle, p2.wNumberingStyle);
    copy(p.NumberingTab, p2.wNumberingTab);
}

// PFM_OFFSETINDENT is accepted when setting although it is in neither of the PFM_ALL masks, so it
// has to be added by hand. The copy converts each structure member to the type of the model's.
TRichParaFormat FromStruct(const TParaFormat& pf, DWORD& mask) {
    TRichParaFormat p;
    const Boolean two = pf.cbSize == sizeof(TParaFormat2);
    mask = pf.dwMask & (two ? PFM_ALL2 | PFM_OFFSETINDENT : PFM_ALL | PFM_OFFSETINDENT);
    ParaMembers(p, pf, [](auto& model, const auto& member) {
        model = std::remove_reference_t<decltype(model)>(member);
    });
    return p;
}

// The same list run the other way, from the model to the structure. The masks here lack
// PFM_OFFSETINDENT, so a get never reports it.
void ToStruct(const TRichParaFormat& p, DWORD mask, TParaFormat& pf) {
    const Boolean two = pf.cbSize == sizeof(TParaFormat2);
    pf.dwMask = mask & (two ? PFM_ALL2 : PFM_ALL);
    ParaMembers(p, pf, [](const auto& model, auto& member) {
        member = std::remove_reference_t<decltype(member)>(model);
    });
}

// The link effect of automatically detected links over [a, b): all, none
// or mixed (the mask bit goes).
void ApplyUrlLinks(const TRichEditWnd& e, Integer a, Integer b, TRichCharFormat& f, DWORD& mask) {
    // Detected links are kept in e.Urls and not in the character formats, so their effect has to
    // be laid over what the document reports.
    if (!e.AutoUrl) return;
    // A bare caret is judged by the character after it, as a range of one.
    if (a == b) b = a + 1;
    Integer covered = 0;
    // Sums the overlap of each link with the range. Over 0 to 10 a link from 4 to 8 covers 4,
    // which is mixed, so the mask bit goes; a link from 0 to 12 is clipped to 10 and makes the
    // whole range a link.
    for (const TCharRange& r : e.Urls) covered += std::max(0, std::min<Integer>(b, r.cpMax) - std::max<Integer>(a, r.cpMin));
    if (covered == 0) return;
    if (covered >= b - a) f.Effects |= CFE_LINK;
    else mask &= ~CFM_LINK;
}

// Any value but SCF_DEFAULT reads the selection. The mask starts full, since one format answers
// for a default or a caret; only a real range lets the document clear the bits in which its
// characters differ. The answer is the mask that was written.
LRESULT GetCharFormat(TRichEditWnd& e, WPARAM which, TCharFormat* cf) {
    if (!ValidCharFormat(cf)) return 0;
    const DWORD all = cf->cbSize == sizeof(TCharFormat2) ? CFM_ALL2 : CFM_ALL;
    TRichCharFormat f;
    DWORD mask = all;
    if (which == SCF_DEFAULT) {
        f = e.Doc.GetDefaultFormat();
    } else if (e.Doc.SelStart() == e.Doc.SelEnd()) {
        f = TypingFormat(e);
        ApplyUrlLinks(e, e.Doc.SelStart(), e.Doc.SelStart(), f, mask);
    } else {
        mask = e.Doc.GetCharFormat(e.Doc.SelStart(), e.Doc.SelEnd(), all, f);
        ApplyUrlLinks(e, e.Doc.SelStart(), e.Doc.SelEnd(), f, mask);
    }
    ToStruct(f, mask, *cf);
    return LRESULT(cf->dwMask);
}

// The word around Pos: a run of word characters, or the blanks there.
void WordAt(const TRichEditWnd& e, Integer pos, Integer& a, Integer& b) {
    // Walks out from pos in both directions over letters, digits and underscores. With none on
    // either side a and b both stay at pos, and SetCharFormat then treats it as a bare caret. Pos
    // is a copy, so a caller may pass the same variable for pos and a.
    const TRichChars t{e.Doc};
    a = b = pos;
    while (a > 0 && IsWordChar(t[std::size_t(a - 1)])) --a;
    while (b < e.Doc.Length() && IsWordChar(t[std::size_t(b)])) ++b;
}

// The flags are tested in order: everything, then the default format, then the word or the
// selection. The mask picks which members of the new format are laid over the old one.
LRESULT SetCharFormat(TRichEditWnd& e, WPARAM which, const TCharFormat* cf) {
    if (!ValidCharFormat(cf)) return FALSE;
    DWORD mask = 0;
    const TRichCharFormat f = FromStruct(*cf, mask);
    if (which & SCF_ALL) {
        if (e.Doc.Length() == 0) {
            // no text: the format typing will take
            TRichCharFormat n = e.Doc.InsertFormatAt(0);
            ApplyCharFormat(n, mask, f);
            e.Doc.SetEmptyFormat(n);
            e.HasInsertFormat = false;
            return TRUE;
        }
        if (!e.Doc.SetCharFormat(0, e.Doc.Length(), mask, f)) return FALSE;
        Changed(e);
        return TRUE;
    }
    // SCF_DEFAULT is 0 and cannot be tested as a bit, so it is recognised by the absence of the
    // others. It sets what later loads start from.
    if (!(which & (SCF_SELECTION | SCF_WORD))) {
        TRichCharFormat d = e.Doc.GetDefaultFormat();
        ApplyCharFormat(d, mask, f);
        e.Doc.SetDefaultFormat(d);
        return TRUE;
    }
    Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    if (a == b && (which & SCF_WORD)) WordAt(e, a, a, b);
    // Nothing is covered, so the format is kept for the next text typed at this place. It builds
    // on TypingFormat, so bold followed by italic at the same caret gives both; SelectionMoved
    // drops it once the caret leaves.
    if (a == b) {
        TRichCharFormat n = TypingFormat(e);
        ApplyCharFormat(n, mask, f);
        e.InsertFormat = n;
        e.InsertAt = a;
        e.HasInsertFormat = true;
        return TRUE;
    }
    // A document that did not take the format answers FALSE, and then there is no Changed and no
    // notification.
    if (!e.Doc.SetCharFormat(a, b, mask, f)) return FALSE;
    Changed(e);
    return TRUE;
}

// The document narrows the mask to the members that all paragraphs touched by the selection share,
// and that mask is also the answer.
LRESULT GetParaFormat(TRichEditWnd& e, TParaFormat* pf) {
    if (!ValidParaFormat(pf)) return 0;
    const DWORD all = pf->cbSize == sizeof(TParaFormat2) ? PFM_ALL2 : PFM_ALL;
    TRichParaFormat p;
    const DWORD mask = e.Doc.GetParaFormat(e.Doc.SelStart(), e.Doc.SelEnd(), all, p);
    ToStruct(p, mask, *pf);
    return LRESULT(pf->dwMask);
}

// Works on the paragraphs of the selection, or the caret's paragraph, and notifies only if the
// document took the format.
LRESULT SetParaFormat(TRichEditWnd& e, const TParaFormat* pf) {
    if (!ValidParaFormat(pf)) return FALSE;
    DWORD mask = 0;
    const TRichParaFormat p = FromStruct(*pf, mask);
    if (!e.Doc.SetParaFormat(e.Doc.SelStart(), e.Doc.SelEnd(), mask, p)) return FALSE;
    Changed(e);
    return TRUE;
}

// ---- streaming

struct TStreamIn {
    TEditStream* Stream;
    Boolean Failed = false;

    // The next block from the callback; empty at the end or on failure.
    std::size_t Next(Byte* buf) {
        // Once a read has failed the callback is not called again, so the reading loops simply see
        // the end of the input.
        if (Failed || !Stream->pfnCallback) return 0;
        // Starts at 0, so a callback that reports no count ends the input.
        LONG got = 0;
        const DWORD r = Stream->pfnCallback(Stream->dwCookie, buf, kStreamBlock, &got);
        if (r != 0) {
            Stream->dwError = r;
            Failed = true;
            return 0;
        }
        // The reported count is held to the buffer's size: 9999 becomes 4096 and a negative count
        // becomes 0, the end of the input.
        return std::size_t(std::clamp<LONG>(got, 0, kStreamBlock));
    }
};

// RTF in 16-bit units to the reader's bytes: a unit below 0x100 is the
// byte it widens, any other a Unicode character of its own.
struct TWideRtf {
    TRtfReader& Reader;
    // The low byte of a unit whose high byte comes with the next block, or -1 when none is
    // waiting.
    Integer Odd = -1;
    std::string Out;

    void Feed(const Byte* p, std::size_t n) {
        Out.clear();
        std::size_t i = 0;
        // Joins a unit split between two blocks. After a block ending in 7B and one starting with
        // 00, the two give 0x007B, an opening brace, and the pairs then continue from index 1.
        if (Odd >= 0 && n > 0) {
            Unit(Char(Odd | (p[0] << 8)));
            Odd = -1;
            i = 1;
        }
        for (; i + 1 < n; i += 2) Unit(Char(p[i] | (p[i + 1] << 8)));
        if (i < n) Odd = p[i];
        Reader.Feed(reinterpret_cast<const Byte*>(Out.data()), Out.size());
    }
    void Unit(Char u) {
        if (u < 0x100) {
            Out.push_back(char(u));
            return;
        }
        Out += "{\\uc0\\u" + std::to_string(Integer(SmallInt(u))) + " }";
    }
};

// Reads everything into the separate document d and only then changes the control. Answers the
// number of characters read, and 0 when the callback failed or the selection could not be
// replaced.
LRESULT StreamIn(TRichEditWnd& e, WPARAM format, TEditStream* es) {
    if (!es) return 0;
    es->dwError = 0;
    TStreamIn in{es};
    const Boolean selection = format & SFF_SELECTION;
    const Boolean unicode = format & SF_UNICODE;
    Boolean rtf = (format & 3) == SF_RTF || (format & 3) == SF_RTFNOOBJS;
    // a whole load starts from the default format, a selection from its own
    const TRichCharFormat base = selection ? TypingFormat(e) : e.Doc.GetDefaultFormat();
    const TRichParaFormat para =
        selection ? e.Doc.ParaFormat(e.Doc.ParagraphOf(e.Doc.SelStart())) : TRichParaFormat();
    TRichDocument d;
    d.SetDefaultFormat(base);
    d.SetLastParaFormat(para);
    std::vector<Byte> buf(static_cast<std::size_t>(kStreamBlock));
    // the first bytes tell RTF from text: text that is not RTF is read as text
    std::string head;
    // Collects at least 12 bytes, enough for a two-byte mark and the five 16-bit units of the RTF
    // header, since a callback may hand over just a few bytes at a time. These bytes are fed to
    // the reader first, before the rest.
    std::size_t n = 0;
    while (head.size() < 12 && (n = in.Next(buf.data())) > 0) head.append(reinterpret_cast<char*>(buf.data()), n);
    // RTF may also come as 16-bit units (a loader that widens each byte)
    std::size_t skip = 0;
    if (head.compare(0, 2, "\xFF\xFE") == 0) skip = 2;
    // The length is given because the pattern contains zero bytes, at which a plain literal would
    // end.
    const Boolean wide = rtf && head.compare(skip, 10, std::string("{\0\\\0r\0t\0f\0", 10)) == 0;
    if (rtf && !wide && !TRtfReader::LooksLikeRtf(reinterpret_cast<const Byte*>(head.data()), head.size()))
        rtf = false;
    Boolean broken = false;
    if (rtf) {
        TRtfReader r(d, base);
        TWideRtf narrow{r, -1, {}};
        // Wide input goes through the narrowing step and its bytes reach the same reader, so the
        // loop below need not know which it has.
        auto feed = [&](const Byte* p, std::size_t count) {
            if (wide) narrow.Feed(p, count);
            else r.Feed(p, count);
        };
        // The two-byte mark is left out only for wide RTF; otherwise the head goes in from its
        // first byte.
        feed(reinterpret_cast<const Byte*>(head.data()) + (wide ? skip : 0), head.size() - (wide ? skip : 0));
        while ((n = in.Next(buf.data())) > 0) feed(buf.data(), n);
        r.Finish();
        broken = r.GetError();
    } else {
        TPlainTextReader r(d, base, para, unicode);
        r.Feed(reinterpret_cast<const Byte*>(head.data()), head.size());
        while ((n = in.Next(buf.data())) > 0) r.Feed(buf.data(), n);
        r.Finish();
    }
    // a read that failed is no document: the text stays as it was
    if (in.Failed) return 0;
    if (broken) es->dwError = ERROR_INVALID_RTF;
    // Taken now, because LoadDocument moves the contents out of d.
    const LRESULT read = d.Length();
    if (selection) {
        // Remembered before the replacement moves the selection; what was inserted is then
        // selected from here on.
        const Integer at = e.Doc.SelStart();
        if (!ReplaceSelection(e, d.Whole(), true)) return 0;
        e.Doc.SetSel(at, at + Integer(read));
        SelectionMoved(e);
    } else {
        LoadDocument(e, std::move(d));
    }
    return read;
}

// Writes the selection or the whole text and answers the bytes the callback accepted, also when it
// stopped halfway.
LRESULT StreamOut(TRichEditWnd& e, WPARAM format, TEditStream* es) {
    if (!es || !es->pfnCallback) return 0;
    es->dwError = 0;
    const Boolean selection = format & SFF_SELECTION;
    const Integer a = selection ? e.Doc.SelStart() : 0;
    const Integer b = selection ? e.Doc.SelEnd() : e.Doc.Length();
    LRESULT written = 0;
    Boolean failed = false;
    // the callback takes blocks of at most kStreamBlock bytes
    TRichSink sink = [&](const Byte* p, std::size_t count) {
        // The callback may take less than it was offered, and the rest is offered again. A run of
        // 10000 bytes goes out as 4096, 4096 and 1808 when each block is taken whole. After a
        // failure the writer may go on calling, but the loop no longer runs.
        while (count > 0 && !failed) {
            const LONG take = LONG(std::min<std::size_t>(count, std::size_t(kStreamBlock)));
            LONG done = 0;
            const DWORD r = es->pfnCallback(es->dwCookie, const_cast<Byte*>(p), take, &done);
            // An answer of 0 with nothing taken counts as a failure too, reported as -1; otherwise
            // the same bytes would be offered for ever.
            if (r != 0 || done <= 0) {
                es->dwError = r != 0 ? r : DWORD(-1);
                failed = true;
                return;
            }
            written += done;
            p += done;
            count -= std::size_t(std::min(done, take));
        }
    };
    if ((format & 3) == SF_RTF || (format & 3) == SF_RTFNOOBJS) WriteRtf(e.Doc, a, b, sink);
    else WritePlainText(e.Doc, a, b, (format & SF_UNICODE) != 0, sink);
    return written;
}

// ---- clipboard

void Copy(TRichEditWnd& e) {
    // Without a selection the clipboard keeps what it had. Otherwise the text is offered both as
    // plain Unicode and as RTF, so the receiving program can take the richest form it understands.
    const Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    if (a == b || !OpenClipboard(e.Wnd)) return;
    EmptyClipboard();
    const String text = WithCRLF(e.Doc.GetTextRange(a, b));
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(Char))) {
        if (auto* p = static_cast<Char*>(GlobalLock(mem))) {
            std::copy_n(text.data(), text.size(), p);
            p[text.size()] = 0;
            GlobalUnlock(mem);
            // From here the system owns the memory, so it is neither freed nor touched again.
            SetClipboardData(CF_UNICODETEXT, mem);
        }
    }
    const std::string rtf = WriteRtf(e.Doc, a, b);
    if (HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, rtf.size() + 1)) {
        if (auto* p = static_cast<char*>(GlobalLock(mem))) {
            std::memcpy(p, rtf.data(), rtf.size());
            p[rtf.size()] = 0;
            GlobalUnlock(mem);
            SetClipboardData(RichTextClipboardFormat(), mem);
        }
    }
    CloseClipboard();
}

Boolean PasteFormat(TRichEditWnd& e, UINT format) {
    // A read-only control, a clipboard that will not open or data that cannot be locked answer
    // false and leave the text alone. Changes are made only after the clipboard is closed, because
    // they notify the parent, whose code may want to open it.
    if (e.ReadOnly() || !OpenClipboard(e.Wnd)) return false;
    Boolean done = false;
    if (HGLOBAL mem = GetClipboardData(format)) {
        // The block can be larger than what was put into it, so the size is just an upper bound
        // and the data ends at the first zero.
        const std::size_t size = GlobalSize(mem);
        if (const auto* p = static_cast<const Byte*>(GlobalLock(mem))) {
            if (format == RichTextClipboardFormat()) {
                std::size_t n = 0;
                while (n < size && p[n]) ++n;
                TRichDocument d;
                d.SetDefaultFormat(TypingFormat(e));
                TRtfReader r(d, TypingFormat(e));
                r.Feed(p, n);
                r.Finish();
                // A copy, because the memory must not be read after it is unlocked, and the test
                // for real RTF comes later. Data that only claims to be RTF is pasted as ANSI
                // text.
                const std::string copy(reinterpret_cast<const char*>(p), n);
                GlobalUnlock(mem);
                CloseClipboard();
                if (!TRtfReader::LooksLikeRtf(reinterpret_cast<const Byte*>(copy.data()), copy.size()))
                    return ReplaceSelText(e, TEncoding::ANSI()->GetString(reinterpret_cast<const Byte*>(copy.data()),
                                                                          copy.size()),
                                          true);
                return ReplaceSelection(e, d.Whole(), true);
            }
            String s;
            if (format == CF_UNICODETEXT) {
                const auto* c = reinterpret_cast<const Char*>(p);
                // Counted in characters, so the size in bytes is divided first and an odd last
                // byte is never read.
                std::size_t n = 0;
                while (n < size / sizeof(Char) && c[n]) ++n;
                s.assign(c, n);
            } else {
                std::size_t n = 0;
                while (n < size && p[n]) ++n;
                s = TEncoding::ANSI()->GetString(p, n);
            }
            GlobalUnlock(mem);
            CloseClipboard();
            return ReplaceSelText(e, s, true);
        }
    }
    CloseClipboard();
    return done;
}

Boolean CanPasteFormat(UINT format) {
    // Format 0 asks whether anything can be pasted at all; a particular format must be one that
    // PasteFormat can read as well as be on the clipboard.
    if (format == 0)
        return IsClipboardFormatAvailable(RichTextClipboardFormat()) || IsClipboardFormatAvailable(CF_UNICODETEXT) ||
               IsClipboardFormatAvailable(CF_TEXT);
    if (format != RichTextClipboardFormat() && format != CF_UNICODETEXT && format != CF_TEXT) return false;
    return IsClipboardFormatAvailable(format);
}

void Paste(TRichEditWnd& e) {
    // The richest format first, so that text copied with formatting keeps it.
    if (IsClipboardFormatAvailable(RichTextClipboardFormat())) PasteFormat(e, RichTextClipboardFormat());
    else if (IsClipboardFormatAvailable(CF_UNICODETEXT)) PasteFormat(e, CF_UNICODETEXT);
    else if (IsClipboardFormatAvailable(CF_TEXT)) PasteFormat(e, CF_TEXT);
}

// ---- selection messages

void SetSelection(TRichEditWnd& e, Integer start, Integer end) {
    // Follows the edit control's conventions: 0 and -1 select everything, a negative start drops
    // the selection and leaves the caret at its end, and 5 and -1 select from 5 to the end.
    const Integer len = e.Doc.Length();
    if (start < 0) {
        // no selection: the caret stays at the selection's end
        e.Doc.SetSel(e.Doc.SelEnd(), e.Doc.SelEnd());
    } else if (start == 0 && end < 0) {
        e.Doc.SetSel(0, len);
    } else {
        e.Doc.SetSel(start, end < 0 ? len : end);
    }
    SelectionMoved(e);
}

// ---- typing

// Where Ctrl+Left and Ctrl+Right go: the start of the word before Pos, and
// the start of the next word after Pos's.
Integer WordLeft(const TRichEditWnd& e, Integer pos) {
    // First back over what is not a word, then to the word's start: in "one two" position 4 goes
    // to 3 and then to 0. Only letters and digits count here, so an underscore separates words,
    // unlike in IsWordChar.
    const TRichChars t{e.Doc};
    auto word = [&](Integer k) { return u_isalnum(UChar32(t[std::size_t(k)])); };
    while (pos > 0 && !word(pos - 1)) --pos;
    while (pos > 0 && word(pos - 1)) --pos;
    return pos;
}

Integer WordRight(const TRichEditWnd& e, Integer pos) {
    // First to the end of the word at pos, then over the gap: in "one two" position 0 goes to 3
    // and then to 4.
    const TRichChars t{e.Doc};
    const Integer len = e.Doc.Length();
    auto word = [&](Integer k) { return u_isalnum(UChar32(t[std::size_t(k)])); };
    while (pos < len && word(pos)) ++pos;
    while (pos < len && !word(pos)) ++pos;
    return pos;
}

// Deletes the selection, or from the caret to To when there is none.
void DeleteTo(TRichEditWnd& e, Integer to) {
    if (e.ReadOnly()) {
        MessageBeep(MB_OK);
        return;
    }
    const Integer a = e.Doc.SelStart(), b = e.Doc.SelEnd();
    if (a == b) {
        // Backspace at the start of the text and Delete at its end arrive here with nothing to
        // remove.
        if (to == a) return;
        // Selecting the stretch first lets one replacement by empty text serve both cases, as a
        // single step to undo. To may lie on either side of the caret.
        e.Doc.SetSel(std::min(a, to), std::max(a, to));
    }
    ReplaceSelText(e, String(), true);
}

// A typed character: in overwrite mode it takes the place of the one after
// the caret, except a paragraph's end.
void TypeText(TRichEditWnd& e, const String& s) {
    const Integer a = e.Doc.SelStart();
    if (e.Overwrite && a == e.Doc.SelEnd() && a < e.Doc.Length() && s != u"\r") {
        const Char next = e.Doc.CharAt(a);
        if (next != u'\r') {
            // A character beyond 0xFFFF takes two units, and both have to go or half of it would
            // be left. For 0xD83D the masked value is 0xD800, the sign of a first half, so n is 2.
            const Integer n = (next & 0xFC00) == 0xD800 && a + 1 < e.Doc.Length() ? 2 : 1;
            e.Doc.SetSel(a, a + n);
        }
    }
    ReplaceSelText(e, s, true, true);
}

void TypeChar(TRichEditWnd& e, Char ch) {
    // The test covers every key below, so Ctrl+C in a read-only control beeps as well, while
    // WM_COPY still works.
    if (e.ReadOnly()) {
        MessageBeep(MB_OK);
        return;
    }
    switch (ch) {
    case 0x08: {
        const Integer a = e.Doc.SelStart();
        if (GetKeyState(VK_CONTROL) < 0) {
            DeleteTo(e, WordLeft(e, a));
            return;
        }
        // The unit before the caret being a second half (0xDC00 to 0xDFFF) means a pair, and both
        // units are removed. DeleteTo ignores the position when there is a selection.
        const Integer back = a > 1 && (e.Doc.CharAt(a - 1) & 0xFC00) == 0xDC00 ? 2 : 1;
        DeleteTo(e, std::max(a - back, 0));
        return;
    }
    case 0x7F: // Ctrl+Backspace
        DeleteTo(e, WordLeft(e, e.Doc.SelStart()));
        return;
    case 0x1A: // Ctrl+Z
        if (e.Doc.Undo()) Changed(e);
        return;
    case 0x19: // Ctrl+Y
        if (e.Doc.Redo()) Changed(e);
        return;
    // Sent as messages and not called directly, so a procedure placed in front of this one sees
    // them, and an EN_PROTECTED on the way names WM_PASTE or WM_CUT instead of WM_CHAR.
    case 0x03: SendMessage(e.Wnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessage(e.Wnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(e.Wnd, WM_CUT, 0, 0); return;
    case u'\r':
    case u'\n':
        // A single-line control without ES_WANTRETURN ignores Enter. Both CR and LF become the
        // document's paragraph mark.
        if (!(e.Style() & ES_MULTILINE) && !(e.Style() & ES_WANTRETURN)) return;
        // Goes past TypeText, so Enter inserts a paragraph even in overwrite mode.
        ReplaceSelText(e, u"\r", true, true);
        return;
    case u'\t':
        if (GetKeyState(VK_CONTROL) < 0) return; // Ctrl+I switches italics
        TypeText(e, u"\t");
        return;
    default:
        if (ch < u' ') return;
        TypeText(e, String(1, ch));
    }
}

// ---- selecting by dragging

// A drag selects from the anchor to the pointer; held above or below the
// text (or beside it), a timer goes on scrolling and selecting.
constexpr UINT_PTR kDragScrollTimer = 0x5243; // 'RC'
constexpr UINT kDragScrollEvery = 50; // ms

// Harmless when no timer runs, so every way a drag can end may call it.
void StopDragScroll(TRichEditWnd& e) {
    if (!e.DragScrolling) return;
    e.DragScrolling = false;
    KillTimer(e.Wnd, kDragScrollTimer);
}

// The anchor stays where the button went down and the caret follows the pointer; bringing the
// caret into view is what scrolls the text.
void DragTo(TRichEditWnd& e, TPoint p) {
    e.Doc.SetSel(e.Doc.GetAnchor(), CharFromPos(e, p));
    ScrollCaret(e);
    SelectionMoved(e);
    if (e.Dead) return;
    const TRect r = FormatRect(e);
    const Boolean outside = p.X < r.Left || p.X >= r.Right || p.Y < r.Top || p.Y >= r.Bottom;
    // The flag keeps further moves outside from setting the timer again. Each tick calls back here
    // with the pointer's place at that time, so the text scrolls without the mouse moving, until
    // the pointer is back inside.
    if (outside && !e.DragScrolling) {
        e.DragScrolling = true;
        SetTimer(e.Wnd, kDragScrollTimer, kDragScrollEvery);
    } else if (!outside) {
        StopDragScroll(e);
    }
}

// ---- objects

// The position of object Index, -1 past the last.
LRESULT ObjectPosition(const TRichEditWnd& e, Integer index) {
    // Counts through the text from its start. A placeholder character counts only if the document
    // has an object there; with objects at 3 and 8, index 1 answers 8.
    if (index < 0 || index >= e.Doc.ObjectCount()) return -1;
    const TRichChars t{e.Doc};
    for (Integer p = 0, seen = 0; p < e.Doc.Length(); ++p)
        if (t[std::size_t(p)] == RichObjectChar && e.Doc.ObjectAt(p) && seen++ == index) return p;
    return -1;
}

// ---- the procedure

LRESULT Handle(TRichEditWnd& e, UINT msg, WPARAM wp, LPARAM lp) {
    TRichDocument& d = e.Doc;
    switch (msg) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const TCreateStruct*>(lp);
        // The scroll bars asked for at creation are remembered before the first update of the
        // bars, and the window's caption becomes the first text.
        if (cs) e.Bars = cs->style & (WS_VSCROLL | WS_HSCROLL);
        if (cs && cs->lpszName && cs->lpszName[0]) LoadText(e, cs->lpszName);
        UpdateScrollBars(e);
        return 0;
    }

    // ---- text
    case WM_SETTEXT: {
        const String s = lp ? String(reinterpret_cast<const Char*>(lp)) : String();
        if (s.compare(0, 5, u"{\\rtf") == 0) {
            // RTF is a byte format, so each character below 0x100 becomes its byte and any other a
            // question mark. The reader then works as for a stream.
            std::string bytes(s.size(), '\0');
            for (std::size_t i = 0; i < s.size(); ++i) bytes[i] = char(s[i] < 0x100 ? s[i] : '?');
            TRichDocument doc;
            doc.SetDefaultFormat(d.GetDefaultFormat());
            TRtfReader r(doc, d.GetDefaultFormat());
            r.Feed(reinterpret_cast<const Byte*>(bytes.data()), bytes.size());
            r.Finish();
            LoadDocument(e, std::move(doc));
        } else {
            LoadText(e, s);
        }
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyOut(WithCRLF(d.GetText()), reinterpret_cast<Char*>(lp), std::size_t(wp));
    case WM_GETTEXTLENGTH:
        // Each paragraph mark counts twice, to agree with the CR LF that WM_GETTEXT hands out.
        // "a", a mark and "b" are 3 long in 2 paragraphs, so the answer is 4.
        return d.Length() + d.ParagraphCount() - 1;
    case EM_GETTEXTLENGTHEX: {
        const auto* g = reinterpret_cast<const TGetTextLengthEx*>(wp);
        const DWORD flags = g ? g->flags : GTL_DEFAULT;
        const UINT cp = g ? g->codepage : 1200;
        // The two flags ask for different units, so together they are an error.
        if ((flags & GTL_NUMCHARS) && (flags & GTL_NUMBYTES)) return LRESULT(LONG(0x80070057)); // E_INVALIDARG
        // characters are counted without reading the text
        const LRESULT chars = d.Length() + ((flags & GTL_USECRLF) ? d.ParagraphCount() - 1 : 0);
        if (!(flags & GTL_NUMBYTES)) return chars;
        if (cp == 1200 || cp == 1201) return chars * 2;
        // Only here is the text needed, because the number of bytes depends on the characters;
        // UTF-16 is simply two bytes for each unit.
        const String s = (flags & GTL_USECRLF) ? WithCRLF(d.GetText()) : d.GetText();
        if (cp == 65001) return TEncoding::UTF8()->GetByteCount(s);
        return TEncoding::ANSI()->GetByteCount(s);
    }
    case EM_GETTEXTRANGE: {
        auto* tr = reinterpret_cast<TTextRange*>(lp);
        if (!tr || !tr->lpstrText) return 0;
        const Integer a = std::clamp<Integer>(tr->chrg.cpMin, 0, d.Length());
        // The end is held at or above the start, so 5 to 2 gives an empty string and the answer 0.
        // A negative end means the end of the text.
        const Integer b = tr->chrg.cpMax < 0 ? d.Length() : std::clamp<Integer>(tr->chrg.cpMax, a, d.Length());
        const String s = d.GetTextRange(a, b);
        std::copy(s.begin(), s.end(), tr->lpstrText);
        tr->lpstrText[s.size()] = 0;
        return LRESULT(s.size());
    }
    case EM_GETSELTEXT: {
        auto* out = reinterpret_cast<Char*>(lp);
        if (!out) return 0;
        const String s = d.GetTextRange(d.SelStart(), d.SelEnd());
        // The message carries no size: the caller's buffer must hold the whole selection and a
        // zero.
        std::copy(s.begin(), s.end(), out);
        out[s.size()] = 0;
        return LRESULT(s.size());
    }
    case EM_REPLACESEL:
        ReplaceSelText(e, lp ? String(reinterpret_cast<const Char*>(lp)) : String(), wp != 0);
        return 0;

    // ---- selection
    case EM_EXGETSEL:
        if (auto* r = reinterpret_cast<TCharRange*>(lp)) *r = {d.SelStart(), d.SelEnd()};
        return 0;
    case EM_EXSETSEL:
        if (const auto* r = reinterpret_cast<const TCharRange*>(lp)) SetSelection(e, r->cpMin, r->cpMax);
        return d.SelEnd();
    case EM_GETSEL:
        if (wp) *reinterpret_cast<DWORD*>(wp) = DWORD(d.SelStart());
        if (lp) *reinterpret_cast<DWORD*>(lp) = DWORD(d.SelEnd());
        // Two 16-bit words cannot hold a position above 65535, so the answer is then -1 and only
        // the pointers give the real values.
        if (d.SelEnd() > 0xFFFF) return -1;
        return MAKELRESULT(Word(d.SelStart()), Word(d.SelEnd()));
    case EM_SETSEL:
        // Going through LONG gets a -1 back whether or not the caller extended it to the full
        // width of the parameter.
        SetSelection(e, Integer(LONG(wp)), Integer(LONG(lp)));
        return 0;
    case EM_SELECTIONTYPE:
        return SelectionType(e);
    case EM_HIDESELECTION:
        e.HideSel = wp != 0;
        InvalidateRect(e.Wnd, nullptr, FALSE);
        return 0;

    // ---- lines as laid out
    case EM_GETLINECOUNT:
        return Layout(e).LineCount();
    case EM_LINEINDEX: {
        TRichLayout& l = Layout(e);
        // A negative line means the one with the caret. A line past the last answers -1.
        const Integer line = Integer(LONG(wp)) < 0 ? l.LineOf(d.GetCaret()) : Integer(wp);
        return line < l.LineCount() ? l.Line(line).Start : -1;
    }
    case EM_LINELENGTH: {
        const Integer pos = Integer(LONG(wp)) < 0 ? d.GetCaret() : Integer(wp);
        if (pos > d.Length()) return 0;
        TRichLayout& l = Layout(e);
        // The parameter is a character position and not a line number. The answer leaves out the
        // break at the line's end.
        const TRichLayout::TLine line = l.Line(l.LineOf(pos));
        return LineContentEnd(e, line.Start, line.End) - line.Start;
    }
    case EM_LINEFROMCHAR:
        return Layout(e).LineOf(std::min(Integer(LONG(wp)) < 0 ? d.SelStart() : Integer(wp), d.Length()));
    case EM_EXLINEFROMCHAR:
        return Layout(e).LineOf(std::clamp<Integer>(Integer(LONG(lp)), 0, d.Length()));
    case EM_GETLINE: {
        Char* out = reinterpret_cast<Char*>(lp);
        TRichLayout& l = Layout(e);
        const Integer index = Integer(wp);
        if (!out || index < 0 || index >= l.LineCount()) return 0;
        // The first word of the buffer holds its size in characters and must be read before the
        // copy overwrites it. No terminating zero is added, so the caller has to go by the answer.
        const Integer room = Integer(*reinterpret_cast<const Word*>(out));
        const TRichLayout::TLine line = l.Line(index);
        const Integer n = std::min(room, line.End - line.Start);
        std::copy_n(d.TextWindow(line.Start, line.Start + n).View.data(), n, out);
        return n;
    }

    // ---- hard lines, for the class library's Lines
    case EM_GETHARDLINECOUNT:
        BuildLines(e);
        return LRESULT(e.Lines.size());
    case EM_HARDLINEINDEX: {
        BuildLines(e);
        const Integer line = Integer(LONG(wp));
        return line >= 0 && line < Integer(e.Lines.size()) ? e.Lines[std::size_t(line)] : -1;
    }
    case EM_HARDLINELENGTH: {
        const Integer pos = Integer(LONG(wp));
        // The position at the very end of the text is allowed; it belongs to the last line.
        if (pos < 0 || pos > d.Length()) return 0;
        Integer start = 0, content = 0, end = 0;
        LineBounds(e, LineOf(e, pos), start, content, end);
        return content - start;
    }

    // ---- formats
    case EM_GETCHARFORMAT:
        return GetCharFormat(e, wp, reinterpret_cast<TCharFormat*>(lp));
    case EM_SETCHARFORMAT:
        return SetCharFormat(e, wp, reinterpret_cast<const TCharFormat*>(lp));
    case EM_GETPARAFORMAT:
        return GetParaFormat(e, reinterpret_cast<TParaFormat*>(lp));
    case EM_SETPARAFORMAT:
        return SetParaFormat(e, reinterpret_cast<const TParaFormat*>(lp));

    // ---- finding
    case EM_FINDTEXT: {
        const auto* ft = reinterpret_cast<const TFindText*>(lp);
        if (!ft) return -1;
        TCharRange found;
        return FindText(e, DWORD(wp), ft->chrg, ft->lpstrText, found);
    }
    case EM_FINDTEXTEX: {
        auto* ft = reinterpret_cast<TFindTextEx*>(lp);
        if (!ft) return -1;
        return FindText(e, DWORD(wp), ft->chrg, ft->lpstrText, ft->chrgText);
    }

    // ---- undo
    case EM_CANUNDO:
        return d.CanUndo() ? TRUE : FALSE;
    case EM_CANREDO:
        return d.CanRedo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        if (!d.Undo()) return FALSE;
        // Undo and redo bring back a different text around the caret, so a format waiting there is
        // dropped.
        e.HasInsertFormat = false;
        Changed(e);
        return TRUE;
    case EM_REDO:
        if (!d.Redo()) return FALSE;
        e.HasInsertFormat = false;
        Changed(e);
        return TRUE;
    case EM_EMPTYUNDOBUFFER:
        d.EmptyUndo();
        return 0;
    case EM_STOPGROUPTYPING:
        d.SetTyping(false);
        return 0;
    case EM_SETUNDOLIMIT:
        // Held to the largest Integer, so that a huge value does not turn negative in the
        // conversion.
        d.SetUndoLimit(Integer(std::min<WPARAM>(wp, 0x7FFFFFFF)));
        return d.GetUndoLimit();

    // ---- state
    case EM_GETMODIFY:
        return d.GetModified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        d.SetModified(wp != 0);
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = e.Style();
        SetWindowLong(e.Wnd, GWL_STYLE, LONG(wp ? style | ES_READONLY : style & ~ES_READONLY));
        return TRUE;
    }
    case EM_EXLIMITTEXT:
        d.SetLimit(lp <= 0 ? kExLimitDefault : Integer(std::min<LPARAM>(lp, 0x7FFFFFFE)));
        return 0;
    case EM_LIMITTEXT:
        d.SetLimit(wp == 0 ? kExLimitDefault : Integer(std::min<WPARAM>(wp, 0x7FFFFFFE)));
        return 0;
    case EM_GETLIMITTEXT:
        return d.GetLimit();
    case EM_SETEVENTMASK: {
        // The former mask is the answer, so a caller can silence the control for a while and put
        // the mask back.
        const DWORD old = e.EventMask;
        e.EventMask = DWORD(lp);
        return LRESULT(old);
    }
    case EM_GETEVENTMASK:
        return LRESULT(e.EventMask);
    case EM_AUTOURLDETECT:
        e.AutoUrl = wp != 0;
        // Run at once in either direction: switching on finds the links already in the text, and
        // switching off clears the list.
        DetectUrls(e);
        return 0;
    case EM_GETAUTOURLDETECT:
        return e.AutoUrl ? TRUE : FALSE;
    case EM_GETZOOM:
        if (wp) *reinterpret_cast<DWORD*>(wp) = e.ZoomNum;
        if (lp) *reinterpret_cast<DWORD*>(lp) = e.ZoomDen;
        return TRUE;
    case EM_SETZOOM: {
        // 0 and 0 switch zooming off. Both ends of the allowed range are left out: 64 to 1 and 1
        // to 64 are refused while 63 to 1 is accepted. The products below are taken in 64 bits, so
        // large values do not overflow.
        const DWORD num = DWORD(wp), den = DWORD(lp);
        if (num == 0 && den == 0) {
            e.ZoomNum = e.ZoomDen = 0;
            e.Layout->SetZoom(0, 0);
            InvalidateRect(e.Wnd, nullptr, TRUE);
            Relaid(e);
            return TRUE;
        }
        // a ratio strictly between 1/64 and 64
        if (num == 0 || den == 0 || num >= 64ull * den || 64ull * num <= den) return FALSE;
        e.ZoomNum = num;
        e.ZoomDen = den;
        e.Layout->SetZoom(num, den);
        InvalidateRect(e.Wnd, nullptr, TRUE);
        Relaid(e);
        return TRUE;
    }
    case EM_SETBKGNDCOLOR: {
        const COLORREF old = e.SysBack ? COLORREF(0xFFFFFF) : e.BackColor;
        e.SysBack = wp != 0;
        e.BackColor = COLORREF(lp);
        InvalidateRect(e.Wnd, nullptr, TRUE);
        return LRESULT(old);
    }
    case EM_SETTYPOGRAPHYOPTIONS:
        // lParam chooses the bits that may change and wParam gives their values: from 1, with
        // wParam 2 and lParam 3, the result is 2.
        e.Typography = (e.Typography & ~DWORD(lp)) | (DWORD(wp) & DWORD(lp));
        return TRUE;
    case EM_GETTYPOGRAPHYOPTIONS:
        return LRESULT(e.Typography);
    case EM_SETOLECALLBACK:
        // Embedded objects are handled by whoever installed the hooks; without them the message
        // answers FALSE.
        if (!RichEditOleHooks().SetCallback) return FALSE;
        return RichEditOleHooks().SetCallback(e.Wnd, reinterpret_cast<IRichEditOleCallback*>(lp)) ? TRUE : FALSE;
    case EM_GETOLEINTERFACE: {
        auto** out = reinterpret_cast<IRichEditOle**>(lp);
        if (!out) return FALSE;
        *out = RichEditOleHooks().GetInterface ? RichEditOleHooks().GetInterface(e.Wnd) : nullptr;
        return *out ? TRUE : FALSE;
    }
    case EM_GETOBJECTCOUNT:
        return d.ObjectCount();
    case EM_GETOBJECTPOSITION:
        return ObjectPosition(e, Integer(LONG(wp)));
    case EM_GETOBJECTRUN: {
        const TRichObject* o = Integer(LONG(wp)) >= 0 ? d.ObjectAt(Integer(LONG(wp))) : nullptr;
        if (!o) return FALSE;
        if (lp) *reinterpret_cast<TRichObject*>(lp) = *o;
        return TRUE;
    }
    case EM_SETOBJECTRUN: {
        const Integer at = Integer(LONG(wp));
        const auto* o = reinterpret_cast<const TRichObject*>(lp);
        if (!o || at < 0 || !d.ObjectAt(at)) return FALSE;
        // The object is swapped by replacing its placeholder with a fragment of one character that
        // carries the new object and the old character format.
        TRichFragment f;
        f.Text = String(1, RichObjectChar);
        f.Runs.push_back({0, d.CharFormatAt(at)});
        f.Objects.push_back(*o);
        // Anchor and caret are saved one by one, so a selection made backwards stays so. The
        // length does not change, so both positions remain right.
        const Integer a = d.GetAnchor(), c = d.GetCaret();
        if (!d.Replace(at, at + 1, f)) return FALSE;
        d.SetSel(a, c);
        Changed(e);
        return TRUE;
    }

    // ---- streams
    case EM_STREAMIN:
        return StreamIn(e, wp, reinterpret_cast<TEditStream*>(lp));
    case EM_STREAMOUT:
        return StreamOut(e, wp, reinterpret_cast<TEditStream*>(lp));

    // ---- clipboard
    case WM_COPY:
        Copy(e);
        return 0;
    case WM_CUT:
        // Without a selection both the text and the clipboard stay as they are.
        if (e.ReadOnly() || d.SelStart() == d.SelEnd()) return 0;
        Copy(e);
        ReplaceSelText(e, String(), true);
        return 0;
    case WM_CLEAR:
        if (e.ReadOnly() || d.SelStart() == d.SelEnd()) return 0;
        ReplaceSelText(e, String(), true);
        return 0;
    case WM_PASTE:
        Paste(e);
        return 0;
    case EM_CANPASTE:
        return CanPasteFormat(UINT(wp)) ? TRUE : FALSE;
    case EM_PASTESPECIAL:
        if (CanPasteFormat(UINT(wp)) && wp != 0) PasteFormat(e, UINT(wp));
        else if (wp == 0) Paste(e);
        return 0;

    // ---- input
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrows, Tab, Enter and the other keys to the control and not
        // use them for moving around.
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_CHAR:
        TypeChar(e, Char(wp));
        if (!e.Dead) ScrollCaret(e);
        return 0;
    case WM_KEYDOWN:
        if (wp == VK_DELETE || wp == VK_INSERT) {
            const Boolean shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
            // Only used when nothing is selected, where it is the caret; otherwise DeleteTo
            // removes the selection. Delete with Shift cuts, with Ctrl it goes to the next word;
            // Insert with Shift pastes, with Ctrl copies and alone switches overwriting.
            const Integer a = d.SelEnd();
            if (wp == VK_DELETE && shift) SendMessage(e.Wnd, WM_CUT, 0, 0);
            else if (wp == VK_DELETE && ctrl) DeleteTo(e, WordRight(e, a));
            else if (wp == VK_DELETE) {
                // The first half of a pair after the caret takes its second half with it. At the
                // end of the text the minimum below gives the caret's own place, and DeleteTo does
                // nothing.
                const Boolean pair = a + 1 < d.Length() && (d.CharAt(a) & 0xFC00) == 0xD800;
                DeleteTo(e, std::min(a + (pair ? 2 : 1), d.Length()));
            } else if (shift && !ctrl) SendMessage(e.Wnd, WM_PASTE, 0, 0);
            else if (ctrl && !shift) SendMessage(e.Wnd, WM_COPY, 0, 0);
            else if (!ctrl && !shift) e.Overwrite = !e.Overwrite;
            if (!e.Dead) ScrollCaret(e);
        } else if (GetKeyState(VK_CONTROL) < 0 && (wp == 'B' || wp == 'I' || wp == 'U')) {
            if (!e.ReadOnly()) ToggleEffect(e, wp == 'B' ? CFE_BOLD : wp == 'I' ? CFE_ITALIC : CFE_UNDERLINE);
        } else if (GetKeyState(VK_CONTROL) < 0 && wp == 'A') {
            d.SetSel(0, d.Length());
            SelectionMoved(e);
        } else {
            MoveByKey(e, Word(wp));
        }
        return 0;
    case WM_SETFOCUS:
        e.Focused = true;
        PlaceCaret(e);
        InvalidateRect(e.Wnd, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        e.Focused = false;
        // Losing the focus ends a drag, including its timer, or the text would go on scrolling.
        e.Tracking = false;
        StopDragScroll(e);
        // The caret is shared between windows, so it is destroyed only if it is still this one's
        // and not already that of the window taking the focus.
        if (GetCaretInfo().Owner == e.Wnd) DestroyCaret();
        InvalidateRect(e.Wnd, nullptr, FALSE);
        return 0;
    case WM_PAINT: {
        TPaintStruct ps;
        HDC dc = BeginPaint(e.Wnd, ps);
        PaintClient(e, dc);
        EndPaint(e.Wnd, ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintClient(e, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_SIZE:
        SetScroll(e, e.Scroll);
        UpdateScrollBars(e);
        InvalidateRect(e.Wnd, nullptr, FALSE);
        return 0;
    case WM_VSCROLL: {
        TRichLayout& l = Layout(e);
        // One line of scrolling is the height of the line at the top of the view, as lines differ
        // in height; at least 1, so that scrolling always moves.
        const Integer lineH = std::max(l.Line(l.LineOf(l.CharFromPos({0, e.Scroll.Y}))).Height, 1);
        Integer y = e.Scroll.Y;
        if (ScrollBy(wp, y, lineH, VisibleHeight(e), l.Height())) SetScrollY(e, y);
        return 0;
    }
    case WM_HSCROLL: {
        // a line across is a tenth of the view
        Integer x = e.Scroll.X;
        if (ScrollBy(wp, x, std::max(VisibleWidth(e) / 10, 1), VisibleWidth(e), ScrollWidth(e)))
            SetScroll(e, {x, e.Scroll.Y});
        return 0;
    }
    case EM_GETSCROLLPOS:
        if (lp) *reinterpret_cast<TPoint*>(lp) = e.Scroll;
        return 1;
    case EM_SETSCROLLPOS:
        if (lp) SetScroll(e, *reinterpret_cast<const TPoint*>(lp));
        return 1;
    case EM_SCROLLCARET:
        ScrollCaret(e);
        return 0;
    case EM_REQUESTRESIZE:
        if (e.EventMask & ENM_REQUESTRESIZE) RequestResize(e);
        return 0;
    case EM_FORMATRANGE:
        return FormatRange(e, wp != 0, reinterpret_cast<const TFormatRange*>(lp));
    case WM_SETFONT:
        e.Font = reinterpret_cast<HFONT>(wp);
        if (LOWORD(std::uintptr_t(lp))) InvalidateRect(e.Wnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e.Font);
    case EM_POSFROMCHAR: {
        // The result goes into the point wParam refers to and the answer is 0 either way; a
        // position outside the text leaves the point unchanged.
        auto* pt = reinterpret_cast<TPoint*>(wp);
        if (!pt || Integer(lp) < 0 || Integer(lp) > d.Length()) return 0;
        *pt = PosFromChar(e, Integer(lp));
        return 0;
    }
    case EM_CHARFROMPOS:
        if (!lp) return 0;
        return CharFromPos(e, *reinterpret_cast<const TPoint*>(lp));
    case EM_GETRECT:
        if (lp) *reinterpret_cast<TRect*>(lp) = FormatRect(e);
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        // null puts back the default; wParam 1 gives the rectangle relative
        // to the one in force
        if (!lp) {
            e.HasFormatRect = false;
        } else {
            TRect r = *reinterpret_cast<const TRect*>(lp);
            if (wp == 1) {
                const TRect now = FormatRect(e);
                // Each edge is moved by its own amount: 5, 5, 105, 55 with 2, 2, -2, -2 becomes 7,
                // 7, 103, 53.
                r = {now.Left + r.Left, now.Top + r.Top, now.Right + r.Right, now.Bottom + r.Bottom};
            }
            // A rectangle turned inside out is made empty, so its width and height are never
            // negative.
            r.Right = std::max(r.Right, r.Left);
            r.Bottom = std::max(r.Bottom, r.Top);
            e.FormatRect = r;
            e.HasFormatRect = true;
        }
        // The only difference between the two messages: EM_SETRECTNP does not ask for a repaint
        // itself.
        if (msg == EM_SETRECT) InvalidateRect(e.Wnd, nullptr, TRUE);
        Relaid(e);
        return 0;
    case EM_SETTARGETDEVICE:
        // the line width in twips: 0 wraps at the window, 1 not at all
        if (Integer(lp) < 0) return FALSE;
        e.HasTarget = true;
        e.TargetWidth = Integer(lp);
        InvalidateRect(e.Wnd, nullptr, TRUE);
        Relaid(e);
        return TRUE;
    case WM_SETCURSOR:
        if (LinkNotification(e, msg, wp, lp)) return TRUE;
        return DefWindowProc(e.Wnd, msg, wp, lp);
    case WM_MOUSEMOVE:
        if (LinkNotification(e, msg, wp, lp) || e.Dead) return 0;
        if (e.Tracking && (wp & MK_LBUTTON)) DragTo(e, LParamToPoint(lp));
        return 0;
    case WM_TIMER:
        if (wp != kDragScrollTimer) return DefWindowProc(e.Wnd, msg, wp, lp);
        // A tick can still be in the queue after the drag has ended; it stops the timer and
        // selects nothing.
        if (!e.Tracking) {
            StopDragScroll(e);
            return 0;
        }
        {
            // the pointer held outside: the text goes on scrolling under it
            TPoint p;
            // The timer message carries no position, so the pointer is asked for and converted
            // from the screen to the client area.
            GetCursorPos(p);
            ScreenToClient(e.Wnd, p);
            DragTo(e, p);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e.Tracking) {
            e.Tracking = false;
            StopDragScroll(e);
            ReleaseCapture();
        }
        LinkNotification(e, msg, wp, lp);
        return 0;
    case WM_LBUTTONDBLCLK: {
        if (LinkNotification(e, msg, wp, lp) || e.Dead) return 0;
        // the word under the mouse, with the blanks after it
        const TRichChars t{d};
        const Integer len = d.Length();
        // A click just behind a word's last letter still means that word, so the character before
        // is tried too. In "ab cd" a click at 2 steps back to 1, grows to 0 and 2 and takes the
        // blank, selecting 0 to 3. The word test checks the bounds itself, so the loops stop at
        // both ends.
        Integer a = CharFromPos(e, LParamToPoint(lp)), b = a;
        auto word = [&](Integer k) { return k >= 0 && k < len && (u_isalnum(UChar32(t[std::size_t(k)])) || t[std::size_t(k)] == u'_'); };
        if (word(a) || word(a - 1)) {
            if (!word(a)) --a, --b;
            while (word(a - 1)) --a;
            while (word(b)) ++b;
            while (b < len && t[std::size_t(b)] == u' ') ++b;
        }
        d.SetSel(a, b);
        SelectionMoved(e);
        return 0;
    }
    case WM_RBUTTONDOWN:
        LinkNotification(e, msg, wp, lp);
        return 0;
    case WM_RBUTTONUP:
        if (LinkNotification(e, msg, wp, lp) || e.Dead) return 0;
        // a container callback takes the menu request; otherwise the
        // window asks for its context menu as any window does
        if (RichEditOleHooks().ContextMenu &&
            RichEditOleHooks().ContextMenu(e.Wnd, SelectionType(e), TCharRange{d.SelStart(), d.SelEnd()}))
            return 0;
        return DefWindowProc(e.Wnd, msg, wp, lp);
    case WM_LBUTTONDOWN: {
        if (LinkNotification(e, msg, wp, lp)) return 0;
        if (GetFocus() != e.Wnd) {
            // The focus moves before the selection is set, and the handlers it runs may destroy
            // the window.
            SetFocus(e.Wnd);
            if (e.Dead) return 0;
        }
        const Integer pos = CharFromPos(e, LParamToPoint(lp));
        // With Shift the old anchor stays and the selection is extended to the click; otherwise it
        // collapses there.
        d.SetSel((wp & MK_SHIFT) ? d.GetAnchor() : pos, pos);
        e.Tracking = true;
        // The capture keeps the mouse messages coming when the pointer leaves the window, which
        // dragging beyond the edge needs; the button's release gives it back.
        SetCapture(e.Wnd);
        SelectionMoved(e);
        return 0;
    }
    case WM_ERASEBKGND:
        // Says that the background is done, so the default erase never runs before WM_PAINT.
        return 1;
    case WM_NCPAINT:
        // the border and scroll bars in the look in force
        DefWindowProc(e.Wnd, msg, wp, lp);
        PaintControlNonClient(e.Wnd, e.Focused);
        return 0;
    default:
        return DefWindowProc(e.Wnd, msg, wp, lp);
    }
}

} // namespace richedit_detail

using namespace richedit_detail;

// The system gives the same number for the same name each time and to every program, so asking
// again is fine and other programs recognise the data.
UINT RichTextClipboardFormat() { return RegisterClipboardFormat(u"Rich Text Format"); }

// The local shared pointer keeps the state alive for the whole call, even if the window is
// destroyed in the middle of it.
LRESULT RichEditWndProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
    TRichPtr e = Msg == WM_NCCREATE ? nullptr : Find(hWnd);
    if (!e) {
        // Messages that come before creation, after destruction or after ResetRichEditWindows find
        // no state and get the default treatment.
        if (Msg != WM_NCCREATE) return DefWindowProc(hWnd, Msg, wParam, lParam);
        e = std::make_shared<TRichEditWnd>();
        e->Wnd = hWnd;
        e->Doc.SetLimit(kDefaultLimit);
        e->Layout = std::make_unique<TRichLayout>(e->Doc);
        // The document belongs to the state, so the plain pointer is good for as long as the
        // callback exists; a shared pointer here would make the state hold itself and never be
        // freed.
        e->Doc.OnProtected = [w = e.get()](Integer s, Integer t) { return AskProtected(*w, s, t); };
        Windows()[hWnd] = e;
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (Msg == WM_NCDESTROY) {
        // Marked before the entry goes, because outer calls may still hold the state and must see
        // that the window is gone.
        e->Dead = true;
        Windows().erase(hWnd);
        if (RichEditOleHooks().Destroyed) RichEditOleHooks().Destroyed(hWnd);
        return DefWindowProc(hWnd, Msg, wParam, lParam);
    }
    if (e->Dead) return 0;
    // the message in hand, for EN_PROTECTED; nested messages keep their own
    const UINT msg = e->Msg;
    const WPARAM wp = e->WParam;
    const LPARAM lp = e->LParam;
    e->Msg = Msg;
    e->WParam = wParam;
    e->LParam = lParam;
    const LRESULT r = Handle(*e, Msg, wParam, lParam);
    // Back to the outer message, which may still have a protected-text question to ask after a
    // nested one returns.
    e->Msg = msg;
    e->WParam = wp;
    e->LParam = lp;
    return r;
}

// Forgets the state of all windows at once, without calling the Destroyed hook.
void ResetRichEditWindows() { Windows().clear(); }

namespace {
TRichEditOleHooks& OleHooks() {
    static TRichEditOleHooks hooks;
    return hooks;
}
} // namespace

// Replaces the whole set of hooks, so a hook left empty in the new set is switched off.
void SetRichEditOleHooks(TRichEditOleHooks Hooks) { OleHooks() = std::move(Hooks); }
const TRichEditOleHooks& RichEditOleHooks() { return OleHooks(); }

// Drops RTF at a point of the client area and answers the effect carried out, or DROPEFFECT_NONE
// if the text did not change or the window went away meanwhile.
DWORD RichEditDrop(HWND Wnd, const std::string& Rtf, TPoint ClientPoint, DWORD KeyState, DWORD Allowed) {
    TRichPtr e = Find(Wnd);
    if (!e || e->Dead || e->ReadOnly()) return DROPEFFECT_NONE;
    // what the keys ask for, kept only when the source allows it
    DWORD effect = Allowed;
    if (RichEditOleHooks().DragDropEffect) effect = RichEditOleHooks().DragDropEffect(Wnd, false, KeyState, Allowed);
    // Leaves exactly one effect, a move before a copy before a link; copy and move together give a
    // move.
    if (effect & DROPEFFECT_MOVE) effect = DROPEFFECT_MOVE;
    else if (effect & DROPEFFECT_COPY) effect = DROPEFFECT_COPY;
    else if (effect & DROPEFFECT_LINK) effect = DROPEFFECT_LINK;
    else return DROPEFFECT_NONE;
    // The place and the format there are looked up before the document changes.
    const Integer at = CharFromPos(*e, ClientPoint);
    TRichDocument d;
    d.SetDefaultFormat(e->Doc.InsertFormatAt(at));
    TRtfReader r(d, e->Doc.InsertFormatAt(at));
    r.Feed(reinterpret_cast<const Byte*>(Rtf.data()), Rtf.size());
    r.Finish();
    // Collapsing the selection at the drop point makes this an insertion; the text selected before
    // stays.
    e->Doc.SetSel(at, at);
    const Integer length = d.Length();
    if (!ReplaceSelection(*e, d.Whole(), true) || e->Dead) return DROPEFFECT_NONE;
    e->Doc.SetSel(at, at + length);
    SelectionMoved(*e);
    return effect;
}

namespace {
// The variable exists only so that its initialiser runs at program start, which puts one procedure
// behind all three class names before a window can be created.
const bool gRichEditClasses = [] {
    for (const char16_t* name : {u"RICHEDIT", u"RICHEDIT20W", u"RICHEDIT50W"})
        SetSystemClassProc(name, WndProcPointer(&RichEditWndProc));
    return true;
}();
} // namespace

} // namespace velmora
