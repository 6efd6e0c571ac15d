/*
 * Drives a rich edit control purely by window messages and checks its replies, its text and
 * formats, and what its parent is told. The fixture puts one control on a form and records the
 * notifications arriving there, while two stream callbacks carry bytes between strings and the
 * control. Most tests load text by a stream or WM_SETTEXT, select a range, send the message under
 * test and read the result back. Positions count a paragraph end as one character, whereas
 * WM_GETTEXT hands it out as CR LF, so offsets into the reported text and into the control differ
 * after the first paragraph.
 */
#include "platform/richtext/richeditwnd.h"

#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/richole_hooks.h"
#include "platform/richtext/richdoc.h"
#include "platform/richtext/rtfreader.h"
#include "platform/rtl/casing.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/styles.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/mathutils.h"
#include "platform/graphics/dc.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/globalmem.h"
#include "platform/windows/shell.h"
#include "tests/platform/richtext/richdump.h"
#include "tests/support/windowtest.h"
#include "tests/support/input.h"
#include "tests/support/canvastrace.h"
#include "platform/windows/caret.h"
#include "platform/windows/scrollbars.h"
#include "platform/windows/focus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <set>

namespace velmora {
namespace {

using test::WindowTest;
using namespace test;

// The callback's side of a stream: bytes to hand out in blocks of Chunk, or
// the bytes received; Fail makes the N-th call answer an error.
struct TStreamData {
    std::string Bytes;
    std::size_t Pos = 0;
    LONG Chunk = 4096;
    // Counts the failing call too, because the callbacks increment it while comparing it with
    // FailAt.
    Integer Calls = 0;
    // Zero-based: 0 fails the first call and 1 the second. The default -1 never matches, since
    // Calls starts at 0 and only grows.
    Integer FailAt = -1;
};

// Hands out the smallest of what the control asks for, what Chunk allows and what is left. Pos
// never passes the end, so the subtraction cannot wrap, and once everything is read n is 0, which
// tells the control that the stream is over.
DWORD ReadCallback(DWORD_PTR cookie, Byte* buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<TStreamData*>(cookie);
    // A non-zero answer is the stream's error. The tests expect to find this 77 unchanged in
    // dwError; neither the buffer nor the count is touched on this path.
    if (s->Calls++ == s->FailAt) return 77;
    const std::size_t n = std::min<std::size_t>({std::size_t(cb), std::size_t(s->Chunk), s->Bytes.size() - s->Pos});
    std::memcpy(buf, s->Bytes.data() + s->Pos, n);
    s->Pos += n;
    *pcb = LONG(n);
    return 0;
}

// Takes every block whole, so the control never has to offer the rest again. The error differs
// from ReadCallback's 77, which shows in dwError which direction failed.
DWORD WriteCallback(DWORD_PTR cookie, Byte* buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<TStreamData*>(cookie);
    // Leaves before appending, so a failure on the first call keeps Bytes empty.
    if (s->Calls++ == s->FailAt) return 78;
    s->Bytes.append(reinterpret_cast<const char*>(buf), std::size_t(cb));
    *pcb = cb;
    return 0;
}

// Gives each test a fresh form and control. The helpers address FRich unless they are given
// another window, and the recorded lists grow through a test, so the tests compare sizes or
// remember an earlier one.
class RichEditWndTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        FForm = Make("form", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 500, 400));
        // Installed before the control exists, so nothing the control sends can be missed. The
        // structures are copied because lp points to the sender's data, which is only good while
        // the message is being handled.
        On(FForm, WM_NOTIFY, [this](HWND, UINT, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
            const auto* h = reinterpret_cast<const TNMHdr*>(lp);
            // The returned value is the verdict on the edit: 1 refuses it and 0 lets it through.
            // FRefuse is read at each request, so a test can change its mind between two edits.
            if (h->code == EN_PROTECTED) {
                FProtected.push_back(*reinterpret_cast<const TENProtected*>(lp));
                handled = true;
                return FRefuse ? 1 : 0;
            }
            if (h->code == EN_SELCHANGE) FSelChanges.push_back(*reinterpret_cast<const TSelChange*>(lp));
            return 0;
        });
        FRich = MakeRich(u"RICHEDIT50W");
    }
    // Every control gets the same id, 7, so WM_COMMAND messages can only be told apart by the
    // window handle. The check is an EXPECT because a function that returns a value cannot use
    // ASSERT.
    HWND MakeRich(const String& cls, DWORD style = ES_MULTILINE) {
        HWND h = CreateWindowEx(0, cls, u"", WS_CHILD | WS_VISIBLE | style, 10, 10, 300, 200, FForm, 7, nullptr,
                                nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    LRESULT Send(UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(FRich, msg, wp, lp); }
    // Chosen for pointer arguments, including string literals, which decay to a pointer. Plain
    // numbers go to the overload above.
    template <class T>
    LRESULT Send(UINT msg, WPARAM wp, T* p) {
        return SendMessage(FRich, msg, wp, reinterpret_cast<LPARAM>(p));
    }
    // Passing es lets the caller read dwError afterwards; without it the error is dropped and only
    // the character count comes back.
    LRESULT StreamIn(const std::string& bytes, WPARAM format, TEditStream* es = nullptr, LONG chunk = 4096,
                     HWND to = nullptr) {
        // Starts from a clean source each time, which also resets FailAt to -1. A test that wants
        // a failing read therefore has to fill FIn and send the message itself.
        FIn = TStreamData();
        FIn.Bytes = bytes;
        FIn.Chunk = chunk;
        TEditStream local;
        TEditStream& s = es ? *es : local;
        s.dwCookie = reinterpret_cast<DWORD_PTR>(&FIn);
        s.pfnCallback = &ReadCallback;
        return SendMessage(to ? to : FRich, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&s));
    }
    // The cookie may point to a local because SendMessage returns only when the whole stream has
    // been written. An error is not passed on; the caller would just see fewer bytes.
    std::string StreamOut(WPARAM format, HWND from = nullptr) {
        TStreamData out;
        TEditStream s;
        s.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
        s.pfnCallback = &WriteCallback;
        SendMessage(from ? from : FRich, EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&s));
        return out.Bytes;
    }
    // Reads at most 4095 characters plus the terminator, so longer text would come back cut.
    // Paragraph ends appear as CR LF: "a" and "b" in two paragraphs give four characters here but
    // take three positions in the control.
    String Text(HWND h = nullptr) {
        Char buf[4096];
        const LRESULT n = SendMessage(h ? h : FRich, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf));
        return String(buf, std::size_t(n));
    }
    // A range of 0 to -1 selects everything, and ends past the text are pulled back to it.
    void Select(LONG a, LONG b) {
        TCharRange r{a, b};
        Send(EM_EXSETSEL, 0, &r);
    }
    // An effect bit means something only where its mask bit is set: the control clears the mask
    // bit of whatever differs within the selection. Tests that need a uniform range therefore
    // check dwMask as well as dwEffects.
    TCharFormat2 CharFormat(WPARAM which = SCF_SELECTION) {
        TCharFormat2 cf;
        Send(EM_GETCHARFORMAT, which, &cf);
        return cf;
    }
    // The mask names the effects to change and effects gives their new state, so a bit in the mask
    // but not in effects is switched off. False means the control refused, for instance over
    // protected text.
    Boolean SetEffect(DWORD mask, DWORD effects, WPARAM which = SCF_SELECTION) {
        TCharFormat2 cf;
        cf.dwMask = mask;
        cf.dwEffects = effects;
        return Send(EM_SETCHARFORMAT, which, &cf) != 0;
    }
    // Returns all codes since the test began, in the order they arrived, so the tests can check
    // the sequence as well as the presence of notifications.
    std::vector<Word> Commands() {
        std::vector<Word> codes;
        for (const test::TLogged& l : Logged(FForm, WM_COMMAND))
            if (reinterpret_cast<HWND>(l.LParam) == FRich) codes.push_back(HIWORD(l.WParam));
        return codes;
    }

    HWND FForm = nullptr, FRich = nullptr;
    // Source of the latest StreamIn; its address is the cookie the read callback gets.
    TStreamData FIn;
    std::vector<TENProtected> FProtected;
    std::vector<TSelChange> FSelChanges;
    Boolean FRefuse = false;
};

// Positions used by the tests: "Hello " is 0 to 6, "bold" 6 to 10, " world" 10 to 16, the first
// mark 16, "second" 17 to 23, the second mark 28 and "last" 29 to 33. The third paragraph has no
// \pard, so it keeps the second one's indent.
const char kSample[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\qc\\plain\\f0\\fs20 Hello {\\b bold} world\\par\\pard\\li720 {\\f1\\cf1 second} line\\par last}";

TEST_F(RichEditWndTest, OneImplementationBehindThreeClassNames) {
    for (const char16_t* cls : {u"RICHEDIT", u"RICHEDIT20W", u"RichEdit20W", u"RICHEDIT50W"}) {
        SCOPED_TRACE(test::Utf8(cls));
        HWND h = MakeRich(cls);
        // Compared in upper case because two of the names differ only in case and may share one
        // registration, in which case the spelling reported need not be the one asked for.
        EXPECT_EQ(AnsiUpperCase(GetClassName(h)), AnsiUpperCase(cls));
        SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"a\r\nb"));
        EXPECT_EQ(Text(h), u"a\r\nb");
        EXPECT_EQ(SendMessage(h, EM_GETLINECOUNT, 0, 0), 2);
        DestroyWindow(h);
    }
}

TEST_F(RichEditWndTest, StreamInRtfInChunksAndOutAgain) {
    TEditStream es;
    // Blocks of 3 bytes split control words such as \rtf1 between calls, so the reader has to
    // carry its state over. The result counts positions, 33 here, with each paragraph mark as one.
    EXPECT_EQ(StreamIn(kSample, SF_RTF, &es, 3), LRESULT(std::strlen("Hello bold world\rsecond line\rlast")));
    EXPECT_EQ(es.dwError, 0u);
    EXPECT_EQ(Text(), u"Hello bold world\r\nsecond line\r\nlast");
    // A whole load is a new starting point: it neither marks the text as modified nor leaves a
    // step to undo.
    EXPECT_FALSE(Send(EM_GETMODIFY));
    EXPECT_FALSE(Send(EM_CANUNDO));
    Select(6, 10);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_BOLD);
    TParaFormat2 pf;
    Send(EM_GETPARAFORMAT, 0, &pf);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
    // what goes out reads back into the same model
    const std::string rtf = StreamOut(SF_RTF);
    // Both RTF texts go through the same reader and the documents are compared, not the bytes,
    // since the writer is free to phrase the same content differently from kSample.
    const TRichDocument a = TRtfReader::Read(kSample, TRichCharFormat());
    const TRichDocument b = TRtfReader::Read(rtf, TRichCharFormat());
    EXPECT_TRUE(a.SameContent(b)) << test::Dump(b) << "\n" << rtf;
    EXPECT_EQ(StreamOut(SF_TEXT), "Hello bold world\r\nsecond line\r\nlast");
    // Two bytes for each of the 35 characters, CR LF counting as two, make 70.
    EXPECT_EQ(StreamOut(SF_TEXT | SF_UNICODE).size(), 2 * std::strlen("Hello bold world\r\nsecond line\r\nlast"));
}

TEST_F(RichEditWndTest, StreamInFallsBackAndReportsErrors) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        WPARAM Format;
        // Zero-based number of the callback call that fails, or -1 for none.
        Integer FailAt;
        String Text;
        // Either the callback's own code or the reader's ERROR_INVALID_RTF. Bad RTF reports an
        // error and still keeps the text read so far, whereas a failed callback leaves the old
        // text.
        DWORD Error;
    };
    // The 5000 byte case is longer than one 4096 byte block, so a second call is certain and fails
    // after data has already arrived; none of it may show. The strings with embedded zeros state
    // their length, as the constructor would otherwise stop at the first zero.
    const TCase cases[] = {
        {"text as RTF is read as text", "just text\r\nmore", SF_RTF, -1, u"just text\r\nmore", 0},
        {"unbalanced RTF keeps its text", "{\\rtf1 abc{\\b def", SF_RTF, -1, u"abcdef", ERROR_INVALID_RTF},
        {"plain text", "{\\rtf1 not read as RTF}", SF_TEXT, -1, u"{\\rtf1 not read as RTF}", 0},
        {"unicode text", std::string("a\0\xe9\0", 4), SF_TEXT | SF_UNICODE, -1, u"a\u00E9", 0},
        {"the callback fails at once", "{\\rtf1 abc}", SF_RTF, 0, u"old", 77},
        {"the callback fails later", std::string(5000, 'x'), SF_TEXT, 1, u"old", 77},
        {"RTF in 16-bit units", std::string("{\0\\\0r\0t\0f\0" "1\0 \0{\0\\\0b\0 \0\xe9\0}\0\x16\x04}\0", 30),
         SF_RTF, -1, u"\u00E9\u0416", 0},
        {"empty input", "", SF_RTF, -1, u"", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Known text before each case shows whether the load replaced it or left it alone.
        SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"old"));
        TEditStream es;
        FIn = TStreamData();
        FIn.Bytes = c.Bytes;
        FIn.FailAt = c.FailAt;
        es.dwCookie = reinterpret_cast<DWORD_PTR>(&FIn);
        es.pfnCallback = &ReadCallback;
        // Sent directly because StreamIn would reset FIn and with it FailAt.
        Send(EM_STREAMIN, c.Format, &es);
        EXPECT_EQ(Text(), c.Text);
        EXPECT_EQ(es.dwError, c.Error);
    }
}

TEST_F(RichEditWndTest, SelectionsStreamInAndOut) {
    StreamIn(kSample, SF_RTF);
    Select(6, 23); // "bold world\rsecond"
    const std::string part = StreamOut(SF_RTF | SFF_SELECTION);
    EXPECT_EQ(StreamOut(SF_TEXT | SFF_SELECTION), "bold world\r\nsecond");
    HWND other = MakeRich(u"RICHEDIT20W");
    SendMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"[]"));
    TCharRange r{1, 1};
    SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    // Counts only what was streamed: 4 for "bold", 1 blank, 5 for "world", 1 mark and 6 for
    // "second" make 17. Put at position 1, it ends at 18.
    EXPECT_EQ(StreamIn(part, SF_RTF | SFF_SELECTION, nullptr, 4096, other), 17);
    EXPECT_EQ(Text(other), u"[bold world\r\nsecond]");
    // the streamed text is selected, keeps its formats and can be undone
    SendMessage(other, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.cpMin, 1);
    EXPECT_EQ(r.cpMax, 18);
    r = {1, 5};
    SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    TCharFormat2 cf;
    SendMessage(other, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    // The whole stream is one undo step, so a single undo leaves just the brackets.
    EXPECT_TRUE(SendMessage(other, EM_UNDO, 0, 0));
    EXPECT_EQ(Text(other), u"[]");
}

// RTF streamed over a selection starts from the format typing there would
// take, until it says \plain or sets the effect; a whole load starts from
// the default format. Text that names no format and is put
// over bold text is bold text, and reads so.
TEST_F(RichEditWndTest, RtfOverASelectionStartsFromItsFormat) {
    // In "bold plain" the bold run is 0 to 4, the blank is 4 and "plain" is 5 to 10. The caret at
    // 4 is the interesting edge: it sits between two formats and takes that of the character
    // before it.
    const struct {
        const char* Name;
        const char* Rtf;
        WPARAM Format;
        LONG SelMin, SelMax; // where it goes, over "bold plain"
        Boolean Bold;
    } cases[] = {
        {"over bold text", "{\\rtf1\\ansi new}", SF_RTF | SFF_SELECTION, 0, 10, true},
        {"at the end of bold text", "{\\rtf1\\ansi new}", SF_RTF | SFF_SELECTION, 4, 4, true},
        {"over plain text", "{\\rtf1\\ansi new}", SF_RTF | SFF_SELECTION, 5, 10, false},
        {"saying \\plain", "{\\rtf1\\ansi\\plain new}", SF_RTF | SFF_SELECTION, 0, 10, false},
        {"saying \\b0", "{\\rtf1\\ansi\\b0 new}", SF_RTF | SFF_SELECTION, 0, 10, false},
        {"a whole load", "{\\rtf1\\ansi new}", SF_RTF, 0, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        StreamIn("{\\rtf1\\ansi {\\b bold} plain}", SF_RTF);
        Select(c.SelMin, c.SelMax);
        // Only "new" counts, three characters. An ASSERT, because the selection below would
        // otherwise cover the wrong text.
        ASSERT_EQ(StreamIn(c.Rtf, c.Format), 3);
        // A streamed selection lands where the selection began, a whole load at the start of the
        // text.
        const LONG at = c.Format & SFF_SELECTION ? c.SelMin : 0;
        Select(at, at + 3);
        const TCharFormat2 cf = CharFormat();
        // Demands that all three characters agree; without it the effect bit below could belong to
        // a mixed range.
        EXPECT_EQ(cf.dwMask & CFM_BOLD, CFM_BOLD);
        EXPECT_EQ((cf.dwEffects & CFE_BOLD) != 0, c.Bold);
    }
}

// The control holds "one", mark, "two", \v, "soft", mark, so its lines start at 0, 4, 8 and 13,
// and the last one is empty. The soft break ends a line but not a paragraph.
TEST_F(RichEditWndTest, LinesEndAtCRAndTheLastEmptyLineCounts) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one\r\ntwo\vsoft\r\n"));
    // WM_GETTEXTLENGTH counts CR LF as two: 3 + 2 + 3 + 1 + 4 + 2 = 15, though the last position
    // is 13.
    EXPECT_EQ(Send(WM_GETTEXTLENGTH), 15);
    EXPECT_EQ(Send(EM_GETLINECOUNT), 4);
    EXPECT_EQ(Send(EM_LINEINDEX, 1), 4);
    EXPECT_EQ(Send(EM_LINEINDEX, 2), 8);
    EXPECT_EQ(Send(EM_LINEINDEX, 3), 13);
    EXPECT_EQ(Send(EM_LINEINDEX, 4), -1);
    // The argument is a character position, not a line number: 5 lies in "two", whose length
    // leaves out the break.
    EXPECT_EQ(Send(EM_LINELENGTH, 5), 3);
    EXPECT_EQ(Send(EM_LINELENGTH, 13), 0);
    EXPECT_EQ(Send(EM_LINEFROMCHAR, 9), 2);
    // EM_GETLINE takes the buffer's capacity from its first word and then writes the text over it,
    // so the capacity is stored again before the next line is read. No terminator is relied on;
    // the strings are built from the returned length.
    Char buf[16] = {};
    *reinterpret_cast<Word*>(buf) = 15;
    // Unlike EM_LINELENGTH, the line's text includes its paragraph mark, hence 4 for "one".
    EXPECT_EQ(Send(EM_GETLINE, 0, buf), 4);
    EXPECT_EQ(String(buf, 4), u"one\r");
    *reinterpret_cast<Word*>(buf) = 2;
    EXPECT_EQ(Send(EM_GETLINE, 1, buf), 2);
    EXPECT_EQ(String(buf, 2), u"tw");
    *reinterpret_cast<Word*>(buf) = 15;
    EXPECT_EQ(Send(EM_GETLINE, 3, buf), 0);
    // A line that does not exist answers 0, the same as an empty one.
    EXPECT_EQ(Send(EM_GETLINE, 9, buf), 0);
}

TEST_F(RichEditWndTest, SelectionMessagesAndTheirNotification) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"hello world"));
    Send(EM_SETEVENTMASK, 0, ENM_SELCHANGE);
    Select(0, 5);
    TCharRange r;
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMin, 0);
    EXPECT_EQ(r.cpMax, 5);
    Char buf[32];
    EXPECT_EQ(Send(EM_GETSELTEXT, 0, buf), 5);
    EXPECT_EQ(String(buf), u"hello");
    // An end of -1 means the end of the text, here 11.
    Send(EM_SETSEL, 0, -1);
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMax, 11);
    // A start of -1 drops the selection and leaves the caret at its end.
    Send(EM_SETSEL, WPARAM(-1), 0);
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMin, 11);
    EXPECT_EQ(r.cpMax, 11);
    Select(3, 100);
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMax, 11);
    // One notification for each of the four changes so far; reading the selection sends none.
    ASSERT_EQ(FSelChanges.size(), 4u);
    EXPECT_EQ(FSelChanges[0].chrg.cpMax, 5);
    // More than one character selected adds SEL_MULTICHAR to SEL_TEXT.
    EXPECT_EQ(FSelChanges[0].seltyp, SEL_TEXT | SEL_MULTICHAR);
    EXPECT_EQ(FSelChanges[2].seltyp, SEL_EMPTY);
    Select(3, 100); // no change, no notification
    EXPECT_EQ(FSelChanges.size(), 4u);
    // In a text range, too, -1 stands for the end of the text: 6 to 11 gives the five letters of
    // "world".
    TTextRange tr;
    tr.chrg = {6, -1};
    tr.lpstrText = buf;
    EXPECT_EQ(Send(EM_GETTEXTRANGE, 0, &tr), 5);
    EXPECT_EQ(String(buf), u"world");
}

TEST_F(RichEditWndTest, ReplaceSelectionUndoRedoAndModified) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc"));
    EXPECT_FALSE(Send(EM_GETMODIFY));
    Select(1, 2);
    Send(EM_REPLACESEL, TRUE, u"XY");
    EXPECT_EQ(Text(), u"aXYc");
    EXPECT_TRUE(Send(EM_GETMODIFY));
    Select(0, 4);
    // Formatting is an undo step of its own, so the first undo below removes the bold and the
    // second the replacement.
    SetEffect(CFM_BOLD, CFE_BOLD);
    EXPECT_TRUE(Send(EM_CANUNDO));
    EXPECT_TRUE(Send(EM_UNDO));
    // Selected anew because undo may move the selection, and the format query answers for whatever
    // is selected.
    Select(0, 4);
    EXPECT_FALSE(CharFormat().dwEffects & CFE_BOLD);
    EXPECT_EQ(Text(), u"aXYc");
    EXPECT_TRUE(Send(EM_UNDO));
    EXPECT_EQ(Text(), u"abc");
    EXPECT_TRUE(Send(EM_CANREDO));
    EXPECT_TRUE(Send(EM_REDO));
    EXPECT_TRUE(Send(EM_REDO));
    Select(0, 4);
    // Bold has to return on all four characters, which only the mask bit can show.
    EXPECT_EQ(CharFormat().dwMask & CFM_BOLD, CFM_BOLD);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_BOLD);
    EXPECT_FALSE(Send(EM_CANREDO));
    Send(EM_SETMODIFY, FALSE);
    EXPECT_FALSE(Send(EM_GETMODIFY));
    // a replacement that cannot be undone leaves nothing to undo
    Send(EM_REPLACESEL, FALSE, u"z");
    EXPECT_FALSE(Send(EM_CANUNDO));
}

TEST_F(RichEditWndTest, TextLengthCountsAsAsked) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab\r\n\u00E9\u0416"));
    struct TCase {
        DWORD Flags;
        UINT CodePage;
        LRESULT Length;
    };
    // The text is five positions: a, b, mark, é and Ж. With CR LF it is 6, in UTF-16 it is 5 * 2 =
    // 10 bytes, and in UTF-8 it is 3 + 2 + 2 = 7. Code page 1252 has no Ж, which still takes one
    // byte, so with CR LF that makes 6.
    for (const TCase& c : {TCase{GTL_DEFAULT, 1200, 5}, TCase{GTL_USECRLF, 1200, 6},
                           TCase{GTL_NUMBYTES, 1200, 10}, TCase{GTL_NUMBYTES | GTL_USECRLF, 1252, 6},
                           TCase{GTL_NUMBYTES, 65001, 7}, TCase{GTL_NUMCHARS | GTL_PRECISE, 1200, 5}}) {
        SCOPED_TRACE(testing::Message() << c.Flags << "/" << c.CodePage);
        TGetTextLengthEx g{c.Flags, c.CodePage};
        EXPECT_EQ(SendMessage(FRich, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&g), 0), c.Length);
    }
}

TEST_F(RichEditWndTest, FindTextDownUpCaseAndWholeWords) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"The cat scattered cats; CAT_2 cat."));
    struct TCase {
        const char* Name;
        DWORD Flags;
        // For a downward search Min is where it begins. Upwards Min is also where it begins, so it
        // is normally the larger number, and Max is where it stops.
        LONG Min, Max;
        const char16_t* What;
        LONG Found;
    };
    // "cat" occurs at 4, 9 (in "scattered"), 18 (in "cats"), 24 (as "CAT" in "CAT_2") and 30. A
    // match has to lie wholly inside the range: searching 5 to 11 misses the one at 9 because it
    // ends at 12, and going up from 20 misses "cats", which ends at 22.
    const TCase cases[] = {
        {"down", FR_DOWN, 0, -1, u"cat", 4},
        {"down from inside", FR_DOWN, 5, -1, u"cat", 9},
        {"down within a range", FR_DOWN, 5, 11, u"cat", -1},
        {"whole word skips scattered and cats", FR_DOWN | FR_WHOLEWORD, 5, -1, u"cat", 30},
        {"underscore joins a word", FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE, 0, -1, u"CAT", -1},
        {"match case", FR_DOWN | FR_MATCHCASE, 0, -1, u"CAT", 24},
        {"any case", FR_DOWN, 20, -1, u"CAT", 24},
        {"up from the end", 0, -1, 0, u"cat", 30},
        {"up from a position", 0, 24, 0, u"cat", 18},
        {"up must end before cpMin", 0, 20, 0, u"cats", -1},
        {"up stops at cpMax", 0, 17, 8, u"cat", 9},
        {"up whole word", FR_WHOLEWORD, 29, 0, u"cat", 4},
        {"up over a range in reading order", 0, 8, 22, u"cat", 18},
        {"empty pattern", FR_DOWN, 0, -1, u"", -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFindTextEx ft;
        ft.chrg = {c.Min, c.Max};
        ft.lpstrText = c.What;
        EXPECT_EQ(Send(EM_FINDTEXTEX, c.Flags, &ft), c.Found);
        EXPECT_EQ(ft.chrgText.cpMin, c.Found);
        // A failed search sets both ends to -1; a match reports its start and its start plus the
        // pattern's length.
        EXPECT_EQ(ft.chrgText.cpMax, c.Found < 0 ? -1 : c.Found + LONG(std::char_traits<char16_t>::length(c.What)));
        // EM_FINDTEXT must find the same place; it merely has no room to report the range.
        TFindText plain;
        plain.chrg = ft.chrg;
        plain.lpstrText = c.What;
        EXPECT_EQ(Send(EM_FINDTEXT, c.Flags, &plain), c.Found);
    }
}

TEST_F(RichEditWndTest, CharFormatOfSelectionDefaultAndWord) {
    StreamIn(kSample, SF_RTF);
    // a mixed selection: what differs leaves the mask
    Select(0, 10);
    // "Hello " is not bold and "bold" is, so only the bold bit leaves the mask; the face and the
    // size are common to both.
    TCharFormat2 cf = CharFormat();
    EXPECT_EQ(cf.dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(cf.dwMask & CFM_FACE, CFM_FACE);
    EXPECT_EQ(String(cf.szFaceName), u"Arial");
    // \fs20 is in half points, so 10 points, which is 200 twips.
    EXPECT_EQ(cf.yHeight, 200);
    // Reaches into the third paragraph and so takes in the red Courier New "second", which makes
    // face and colour mixed as well.
    Select(0, 30);
    cf = CharFormat();
    EXPECT_EQ(cf.dwMask & (CFM_FACE | CFM_COLOR | CFM_BOLD), 0u);
    // the basic structure gets the basic mask only
    TCharFormat basic;
    EXPECT_EQ(DWORD(Send(EM_GETCHARFORMAT, SCF_SELECTION, &basic)) & CFM_BACKCOLOR, 0u);
    TCharFormat bad;
    // The control tells the two structures apart by cbSize. A size that fits neither is refused by
    // both messages.
    bad.cbSize = 12;
    EXPECT_EQ(Send(EM_GETCHARFORMAT, SCF_SELECTION, &bad), 0);
    EXPECT_FALSE(Send(EM_SETCHARFORMAT, SCF_SELECTION, &bad));
    // a face, size and colour on the selection
    TCharFormat2 set;
    set.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BACKCOLOR;
    // Fifteen letters and the terminator.
    std::char_traits<char16_t>::copy(set.szFaceName, u"Times New Roman", 16);
    set.yHeight = 280;
    set.crTextColor = RGB(0, 128, 0);
    set.crBackColor = RGB(255, 255, 0);
    Select(0, 5);
    EXPECT_TRUE(Send(EM_SETCHARFORMAT, SCF_SELECTION, &set));
    cf = CharFormat();
    EXPECT_EQ(cf.dwMask & CFM_ALL2, CFM_ALL2);
    EXPECT_EQ(String(cf.szFaceName), u"Times New Roman");
    EXPECT_EQ(cf.yHeight, 280);
    EXPECT_EQ(cf.crTextColor, RGB(0, 128, 0));
    // Giving a colour with CFM_COLOR while CFE_AUTOCOLOR is not among the effects turns the
    // automatic colour off.
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(cf.crBackColor, RGB(255, 255, 0));
    // the word around the caret
    Select(14, 14);
    // With SCF_WORD an empty selection stands for the word it touches: the caret at 14 is in
    // "world", 11 to 16, and the blank at 10 stays as it was.
    EXPECT_TRUE(SetEffect(CFM_ITALIC, CFE_ITALIC, SCF_SELECTION | SCF_WORD));
    Select(11, 16);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_ITALIC);
    EXPECT_EQ(CharFormat().dwMask & CFM_ITALIC, CFM_ITALIC);
    Select(10, 11);
    EXPECT_FALSE(CharFormat().dwEffects & CFE_ITALIC);
    // an empty selection keeps a format for what is typed there
    Select(16, 16);
    // Nothing is selected, so no text changes; the format waits at the caret and the "!" inserted
    // next takes it.
    SetEffect(CFM_UNDERLINE, CFE_UNDERLINE);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_UNDERLINE);
    Send(EM_REPLACESEL, TRUE, u"!");
    Select(16, 17);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_UNDERLINE);
    // the default format
    set.dwMask = CFM_SIZE;
    set.yHeight = 360;
    // The structure still holds the face and colours from above. Only the narrowed mask keeps them
    // from becoming the default.
    Send(EM_SETCHARFORMAT, SCF_DEFAULT, &set);
    EXPECT_EQ(CharFormat(SCF_DEFAULT).yHeight, 360);
    // everything, also when there is no text yet
    HWND empty = MakeRich(u"RICHEDIT");
    TCharFormat2 bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    // With no characters to format, the setting has to be remembered for the text that arrives
    // later.
    EXPECT_TRUE(SendMessage(empty, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bold)));
    SendMessage(empty, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x"));
    TCharRange all{0, -1};
    SendMessage(empty, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    SendMessage(empty, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_TRUE(SetEffect(CFM_STRIKEOUT, CFE_STRIKEOUT, SCF_ALL));
    Select(0, -1);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_STRIKEOUT);
    EXPECT_EQ(CharFormat().dwMask & CFM_STRIKEOUT, CFM_STRIKEOUT);
    // text loaded whole takes the default format
    StreamIn("plain\r\ntext", SF_TEXT);
    // The strikeout set on the old characters is gone with them, while the default size of 360
    // twips applies to the loaded text.
    Select(0, -1);
    EXPECT_EQ(CharFormat().yHeight, 360);
    EXPECT_FALSE(CharFormat().dwEffects & CFE_STRIKEOUT);
}

TEST_F(RichEditWndTest, ParaFormatMasksAcrossParagraphs) {
    StreamIn(kSample, SF_RTF);
    Select(0, 25); // the first two paragraphs
    TParaFormat2 pf;
    EXPECT_NE(Send(EM_GETPARAFORMAT, 0, &pf), 0);
    // One paragraph is centred without an indent and the other is left-aligned at 720 twips, so
    // both attributes are mixed and leave the mask.
    EXPECT_EQ(pf.dwMask & (PFM_ALIGNMENT | PFM_STARTINDENT), 0u);
    EXPECT_EQ(pf.dwMask & PFM_RIGHTINDENT, PFM_RIGHTINDENT);
    TParaFormat2 set;
    set.dwMask = PFM_ALIGNMENT | PFM_TABSTOPS | PFM_SPACEBEFORE | PFM_LINESPACING | PFM_NUMBERING |
                 PFM_NUMBERINGSTART | PFM_NUMBERINGSTYLE;
    set.wAlignment = PFA_JUSTIFY;
    // More stops than the structure can hold: the control keeps the first 32, the last of them at
    // 360 * 32 = 11520 twips.
    set.cTabCount = 40;
    for (Integer i = 0; i < MAX_TAB_STOPS; ++i) set.rgxTabs[i] = 360 * (i + 1);
    set.dySpaceBefore = 120;
    set.bLineSpacingRule = 4;
    set.dyLineSpacing = 300;
    set.wNumbering = PFN_UCROMAN;
    set.wNumberingStart = 4;
    set.wNumberingStyle = PFNS_PERIOD;
    EXPECT_TRUE(Send(EM_SETPARAFORMAT, 0, &set));
    TParaFormat2 got;
    Send(EM_GETPARAFORMAT, 0, &got);
    // After the set both paragraphs agree, so each attribute that was set is in the mask again.
    EXPECT_EQ(got.dwMask & set.dwMask, set.dwMask);
    EXPECT_EQ(got.wAlignment, PFA_JUSTIFY);
    EXPECT_EQ(got.cTabCount, 32);
    EXPECT_EQ(got.rgxTabs[31], 360 * 32);
    EXPECT_EQ(got.bLineSpacingRule, 4);
    EXPECT_EQ(got.wNumberingStart, 4);
    // the last paragraph was not selected
    Select(31, 31);
    // Position 31 is inside "last". A caret is enough, as paragraph formats apply to the paragraph
    // it stands in.
    Send(EM_GETPARAFORMAT, 0, &got);
    EXPECT_EQ(got.wAlignment, PFA_LEFT);
    // the basic structure sets and gets only its members
    TParaFormat basic;
    // The short structure has no member for the space before a paragraph, so that bit must be
    // ignored on the way in and be absent on the way out.
    basic.dwMask = PFM_ALIGNMENT | PFM_SPACEBEFORE;
    basic.wAlignment = PFA_RIGHT;
    EXPECT_TRUE(Send(EM_SETPARAFORMAT, 0, &basic));
    Send(EM_GETPARAFORMAT, 0, &basic);
    EXPECT_EQ(basic.wAlignment, PFA_RIGHT);
    EXPECT_EQ(basic.dwMask & PFM_SPACEBEFORE, 0u);
    // undo takes the paragraph format back
    EXPECT_TRUE(Send(EM_UNDO));
    // Alignment was the only thing the short structure really changed, so one undo brings back
    // left.
    Send(EM_GETPARAFORMAT, 0, &got);
    EXPECT_EQ(got.wAlignment, PFA_LEFT);
}

TEST_F(RichEditWndTest, SelectionTypeCountsObjects) {
    StreamIn("{\\rtf1 a{\\pict\\dibitmap0 00}b{\\pict 01}{\\object x}c}", SF_RTF);
    EXPECT_EQ(Text(), u"a\uFFFCb\uFFFC\uFFFCc");
    struct TCase {
        LONG Min, Max;
        Word Type;
    };
    // Each picture or object takes one position, shown as U+FFFC: here 1, 3 and 4, with letters at
    // 0, 2 and 5. A range of objects alone has no SEL_TEXT, and two or more of them add
    // SEL_MULTIOBJECT.
    for (const TCase& c : {TCase{0, 0, SEL_EMPTY}, TCase{0, 1, SEL_TEXT}, TCase{1, 2, SEL_OBJECT},
                           TCase{0, 3, SEL_TEXT | SEL_MULTICHAR | SEL_OBJECT},
                           TCase{3, 5, SEL_OBJECT | SEL_MULTIOBJECT}}) {
        Select(c.Min, c.Max);
        EXPECT_EQ(Send(EM_SELECTIONTYPE), c.Type) << c.Min << ".." << c.Max;
    }
}

TEST_F(RichEditWndTest, ObjectRunsAreReadAndReplacedByPosition) {
    // The objects sit at 1 and 3, the second inside a bold group. EM_GETOBJECTPOSITION takes an
    // object's index, while the two object run messages take a text position.
    StreamIn("{\\rtf1 a{\\pict\\dibitmap0 00}b{\\b {\\object x}}c}", SF_RTF);
    EXPECT_EQ(Send(EM_GETOBJECTCOUNT), 2);
    EXPECT_EQ(Send(EM_GETOBJECTPOSITION, 0), 1);
    EXPECT_EQ(Send(EM_GETOBJECTPOSITION, 1), 3);
    EXPECT_EQ(Send(EM_GETOBJECTPOSITION, 2), -1);
    // As an unsigned argument -1 is a huge index, and it has to fail like any other index past the
    // end.
    EXPECT_EQ(Send(EM_GETOBJECTPOSITION, WPARAM(-1)), -1);
    TRichObject run;
    EXPECT_FALSE(Send(EM_GETOBJECTRUN, 0, &run)); // a letter
    ASSERT_TRUE(Send(EM_GETOBJECTRUN, 3, &run));
    EXPECT_EQ(run.Kind, TRichObject::okOpaque);
    // replaced in place: the text, the selection and the format stay
    Select(0, 2);
    // Starts as a copy of the run, so just the raw RTF differs from what is there.
    TRichObject other = run;
    other.Raw = "{\\object y}";
    ASSERT_TRUE(Send(EM_SETOBJECTRUN, 3, &other));
    EXPECT_TRUE(Send(EM_GETOBJECTRUN, 3, &run));
    EXPECT_EQ(run.Raw, "{\\object y}");
    TCharRange sel;
    Send(EM_EXGETSEL, 0, &sel);
    EXPECT_EQ(sel.cpMin, 0);
    EXPECT_EQ(sel.cpMax, 2);
    Select(3, 4);
    EXPECT_TRUE(CharFormat().dwEffects & CFE_BOLD);
    EXPECT_FALSE(Send(EM_SETOBJECTRUN, 2, &other)); // no object there
    EXPECT_EQ(Text(), u"a\uFFFCb\uFFFCc");
}

TEST_F(RichEditWndTest, OleGoesThroughTheHooksAndWithoutThemThereIsNone) {
    // The hooks belong to no single window, so what is installed is kept here and put back at the
    // end.
    const TRichEditOleHooks installed = RichEditOleHooks();
    SetRichEditOleHooks({});
    // Any non-null value will do: it shows that the control clears the pointer itself when it has
    // no interface to give.
    Pointer out = this;
    EXPECT_EQ(Send(EM_GETOLEINTERFACE, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(Send(EM_SETOLECALLBACK, 0, 0), 0);
    // without a callback a right click asks for the window's context menu
    Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(Logged(FForm, WM_CONTEXTMENU).size(), 1u);
    // Without a hook to narrow it, the proposed effect stands and the dropped RTF is inserted.
    EXPECT_EQ(RichEditDrop(FRich, "{\\rtf1 dropped}", {1, 1}, 0, DROPEFFECT_COPY), DROPEFFECT_COPY);
    EXPECT_EQ(Text(), u"dropped");

    // a callback takes the menu request and narrows the drop
    std::vector<HWND> asked;
    TRichEditOleHooks hooks;
    // Answering true means that the menu was dealt with, so no further WM_CONTEXTMENU reaches the
    // form and its count stays at 1.
    hooks.ContextMenu = [&](HWND Wnd, Word, TCharRange) {
        asked.push_back(Wnd);
        return true;
    };
    // DROPEFFECT_NONE cancels the drop, which must leave the text untouched.
    hooks.DragDropEffect = [](HWND, Boolean, DWORD, DWORD) { return DROPEFFECT_NONE; };
    SetRichEditOleHooks(hooks);
    Send(WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(asked, std::vector<HWND>{FRich});
    EXPECT_EQ(Logged(FForm, WM_CONTEXTMENU).size(), 1u);
    EXPECT_EQ(RichEditDrop(FRich, "{\\rtf1 more}", {1, 1}, 0, DROPEFFECT_COPY), DROPEFFECT_NONE);
    EXPECT_EQ(Text(), u"dropped");
    // Reached even when a check fails, because EXPECT does not leave the function.
    SetRichEditOleHooks(installed);
}

// Read-only concerns the user's input: a typed character is refused with a beep, while
// EM_REPLACESEL still edits.
TEST_F(RichEditWndTest, ReadOnlyRefusesTypingButNotPrograms) {
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"ab"));
    EXPECT_TRUE(Send(EM_SETREADONLY, TRUE));
    EXPECT_TRUE(GetWindowLong(FRich, GWL_STYLE) & ES_READONLY);
    Select(2, 2);
    Send(WM_CHAR, u'x');
    EXPECT_EQ(Text(), u"ab");
    EXPECT_EQ(BeepsHeard().size(), 1u);
    Send(EM_REPLACESEL, TRUE, u"c");
    EXPECT_EQ(Text(), u"abc");
    Send(EM_SETREADONLY, FALSE);
    Send(WM_CHAR, u'd');
    Send(WM_CHAR, u'e');
    Send(WM_CHAR, u'\r');
    EXPECT_EQ(Text(), u"abcde\r\n");
    // Backspace removes the paragraph mark as one character, though it reads as CR LF.
    Send(WM_CHAR, 0x08);
    EXPECT_EQ(Text(), u"abcde");
    // Four keystrokes go back in two undos, so typing in a row is gathered into one step instead
    // of one for each key.
    Send(EM_UNDO);
    Send(EM_UNDO);
    EXPECT_EQ(Text(), u"abc");
}

TEST_F(RichEditWndTest, TheLimitCutsEditsAndLoads) {
    EXPECT_EQ(Send(EM_GETLIMITTEXT), 32767);
    // Zero does not mean "no text"; it selects a limit of 64000.
    Send(EM_EXLIMITTEXT, 0, 0);
    EXPECT_EQ(Send(EM_GETLIMITTEXT), 64000);
    Send(EM_EXLIMITTEXT, 0, 5);
    Send(EM_SETEVENTMASK, 0, ENM_CHANGE);
    Send(EM_REPLACESEL, TRUE, u"abcdefg");
    EXPECT_EQ(Text(), u"abcde");
    // The mask asks only for ENM_CHANGE, so EN_MAXTEXT is sent regardless of it, and it comes
    // before the change is announced.
    EXPECT_EQ(Commands(), (std::vector<Word>{EN_MAXTEXT, EN_CHANGE}));
    StreamIn("{\\rtf1 0123456789}", SF_RTF);
    EXPECT_EQ(Text(), u"01234");
}

TEST_F(RichEditWndTest, ChangeNotificationsFollowTheEventMask) {
    EXPECT_EQ(Send(EM_GETEVENTMASK), LRESULT(ENM_NONE));
    Send(EM_REPLACESEL, TRUE, u"a");
    EXPECT_TRUE(Commands().empty());
    // Setting the mask answers the one before, which lets a caller put it back later.
    EXPECT_EQ(Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE), LRESULT(ENM_NONE));
    EXPECT_EQ(Send(EM_GETEVENTMASK), LRESULT(ENM_CHANGE | ENM_UPDATE));
    Send(EM_REPLACESEL, TRUE, u"b");
    // Still only two codes: the insertion made before the mask was set announced nothing, then or
    // later.
    EXPECT_EQ(Commands(), (std::vector<Word>{EN_UPDATE, EN_CHANGE}));
}

// Each round destroys the control from inside one of its own notifications, first during
// EM_REPLACESEL and then during a stream. After sending any of them the control must find out
// whether it still exists before it touches its state again.
TEST_F(RichEditWndTest, AParentMayDestroyTheControlInANotification) {
    for (Word code : {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}) {
        SCOPED_TRACE(code);
        HWND h = MakeRich(u"RICHEDIT50W");
        SendMessage(h, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE | ENM_SELCHANGE);
        // Six characters against a limit of 3 make sure that EN_MAXTEXT is sent as well, so one
        // edit serves all three codes.
        SendMessage(h, EM_EXLIMITTEXT, 0, 3);
        On(FForm, WM_COMMAND, [h, code](HWND, UINT, WPARAM wp, LPARAM, bool&) -> LRESULT {
            if (HIWORD(wp) == code) DestroyWindow(h);
            return 0;
        });
        SendMessage(h, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"abcdef"));
        EXPECT_FALSE(IsWindow(h));
        HWND g = MakeRich(u"RICHEDIT50W");
        SendMessage(g, EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_UPDATE);
        SendMessage(g, EM_EXLIMITTEXT, 0, 3);
        On(FForm, WM_COMMAND, [g, code](HWND, UINT, WPARAM wp, LPARAM, bool&) -> LRESULT {
            if (HIWORD(wp) == code) DestroyWindow(g);
            return 0;
        });
        StreamIn("{\\rtf1 abcdef}", SF_RTF | SFF_SELECTION, nullptr, 4096, g);
        EXPECT_FALSE(IsWindow(g));
    }
    On(FForm, WM_COMMAND, nullptr);
}

TEST_F(RichEditWndTest, ProtectedTextAsksTheParentButNeverBlocksLoads) {
    StreamIn("{\\rtf1 open {\\protect locked} open}", SF_RTF);
    EXPECT_EQ(Text(), u"open locked open");
    // without ENM_PROTECTED nobody is asked and the edit is refused
    Select(5, 8);
    // "locked" is 5 to 11, so 5 to 8 lies wholly inside the protected run.
    Send(EM_REPLACESEL, TRUE, u"x");
    EXPECT_EQ(Text(), u"open locked open");
    EXPECT_TRUE(FProtected.empty());
    Send(EM_SETEVENTMASK, 0, ENM_PROTECTED);
    FRefuse = true;
    Send(EM_REPLACESEL, TRUE, u"x");
    EXPECT_EQ(Text(), u"open locked open");
    ASSERT_EQ(FProtected.size(), 1u);
    // The parent learns which message wants to change the text, along with the range concerned.
    EXPECT_EQ(FProtected[0].msg, EM_REPLACESEL);
    EXPECT_EQ(FProtected[0].chrg.cpMin, 5);
    EXPECT_EQ(FProtected[0].chrg.cpMax, 8);
    EXPECT_EQ(FProtected[0].nmhdr.hwndFrom, FRich);
    // formatting protected text asks as well
    EXPECT_FALSE(SetEffect(CFM_BOLD, CFE_BOLD));
    EXPECT_EQ(FProtected.size(), 2u);
    EXPECT_EQ(FProtected[1].msg, EM_SETCHARFORMAT);
    // outside the protected run nobody is asked
    Select(0, 4);
    Send(EM_REPLACESEL, TRUE, u"OPEN");
    EXPECT_EQ(FProtected.size(), 2u);
    // the parent allows it
    FRefuse = false;
    Select(5, 8);
    Send(EM_REPLACESEL, TRUE, u"x");
    // Three letters, "loc", gave way to the "x".
    EXPECT_EQ(Text(), u"OPEN xked open");
    // loads replace protected text without asking
    const std::size_t asked = FProtected.size();
    // From here on the parent would refuse everything, so loads that still go through, with no new
    // request, prove that it was not consulted.
    FRefuse = true;
    StreamIn("{\\rtf1 new}", SF_RTF);
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"set"));
    EXPECT_EQ(Text(), u"set");
    EXPECT_EQ(FProtected.size(), asked);
}

TEST_F(RichEditWndTest, AutoUrlDetectMarksSchemesAndWww) {
    EXPECT_FALSE(Send(EM_GETAUTOURLDETECT));
    Send(EM_AUTOURLDETECT, TRUE);
    EXPECT_TRUE(Send(EM_GETAUTOURLDETECT));
    // links in later paragraphs, one at a paragraph's start
    const String text = u"line one\rwww.start.test\rsee http://a.test/x, (www.b.test) and MAILTO:c@d.test. nohttp:x ftp:";
    // The paragraphs are separated by a bare CR, one character each, so the offsets found in the
    // string below are also positions in the control.
    SendMessage(FRich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    struct TCase {
        const char16_t* Part;
        Boolean Link;
        // False when the range crosses the edge of a link, in which case the link bit leaves the
        // mask and its effect says nothing.
        Boolean Consistent;
    };
    // Punctuation after an address is not part of the link, a scheme has to begin the word
    // ("nohttp:x" is none), and a scheme with nothing after it does not count.
    const TCase cases[] = {{u"www.start.test", true, true},  {u"line one", false, true},
                           {u"http://a.test/x", true, true}, {u", ", false, true},      {u"www.b.test", true, true},
                           {u")", false, true},              {u"MAILTO:c@d.test", true, true}, {u". ", false, true},
                           {u"nohttp:x", false, true},       {u"ftp:", false, true},    {u"see http", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(test::Utf8(c.Part));
        const LONG at = LONG(text.find(c.Part));
        Select(at, at + LONG(std::char_traits<char16_t>::length(c.Part)));
        const TCharFormat2 cf = CharFormat();
        EXPECT_EQ((cf.dwMask & CFM_LINK) != 0, c.Consistent);
        if (c.Consistent) {
            EXPECT_EQ((cf.dwEffects & CFE_LINK) != 0, c.Link);
        }
    }
    // detected links are a view, not part of the text's formats
    Select(0, -1);
    EXPECT_EQ(StreamOut(SF_RTF).find("HYPERLINK"), std::string::npos);
}

TEST_F(RichEditWndTest, MouseOverALinkAsksTheParent) {
    std::vector<TENLink> links;
    LRESULT answer = 0;
    // The answer is captured by reference, so changing it later in the test changes how the parent
    // replies to the next click.
    On(FForm, WM_NOTIFY, [&](HWND, UINT, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
        if (reinterpret_cast<const TNMHdr*>(lp)->code != EN_LINK) return 0;
        links.push_back(*reinterpret_cast<const TENLink*>(lp));
        handled = true;
        return answer;
    });
    StreamIn("{\\rtf1 go {\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt{there}}} or\\par www.a.test}", SF_RTF);
    Send(EM_AUTOURLDETECT, TRUE);
    // Two pixels in from the character's top left corner, so the point is safely over that
    // character and not on its edge.
    auto pointAt = [this](LONG pos) {
        TPoint p;
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), LPARAM(pos));
        return PointToLParam({p.X + 2, p.Y + 2});
    };
    Send(WM_MOUSEMOVE, 0, pointAt(4));
    EXPECT_TRUE(links.empty()); // no ENM_LINK yet
    Send(EM_SETEVENTMASK, 0, ENM_LINK);
    Send(WM_MOUSEMOVE, 0, pointAt(4));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].msg, WM_MOUSEMOVE);
    EXPECT_EQ(links[0].chrg.cpMin, 3);
    EXPECT_EQ(links[0].chrg.cpMax, 8);
    // Position 1 is in "go", which is no link, so the count stays.
    Send(WM_MOUSEMOVE, 0, pointAt(1));
    EXPECT_EQ(links.size(), 1u);
    // a detected link on the second line
    Send(WM_LBUTTONUP, 0, pointAt(13));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[1].msg, WM_LBUTTONUP);
    EXPECT_EQ(links[1].chrg.cpMin, 12);
    EXPECT_EQ(links[1].chrg.cpMax, 22);
    // the parent's non-zero answer keeps the click from moving the caret
    answer = 1;
    Send(WM_LBUTTONDOWN, 0, pointAt(5));
    TCharRange r;
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMin, 0);
    answer = 0;
    Send(WM_LBUTTONDOWN, 0, pointAt(5));
    Send(EM_EXGETSEL, 0, &r);
    EXPECT_EQ(r.cpMin, 5);
    TPoint p;
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 14);
    // Position and point are inverse to each other, on the second line too.
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, &p), 14);
}

TEST_F(RichEditWndTest, ClipboardCarriesRichText) {
    StreamIn(kSample, SF_RTF);
    const UINT rtf = RichTextClipboardFormat();
    EXPECT_EQ(rtf, RegisterClipboardFormat(u"Rich Text Format"));
    // Nothing usable has been copied yet. A format of 0 asks whether anything on the clipboard
    // could be pasted.
    EXPECT_FALSE(Send(EM_CANPASTE, 0));
    Select(6, 10);
    Send(WM_COPY);
    EXPECT_TRUE(IsClipboardFormatAvailable(rtf));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(Send(EM_CANPASTE, 0));
    EXPECT_TRUE(Send(EM_CANPASTE, rtf));
    EXPECT_FALSE(Send(EM_CANPASTE, CF_BITMAP));
    HWND other = MakeRich(u"RICHEDIT20W");
    // The other control picks the rich format by itself, which is why the text arrives bold.
    SendMessage(other, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(other), u"bold");
    TCharRange all{0, -1};
    SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    TCharFormat2 cf;
    SendMessage(other, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    // the text format alone pastes plain text
    SendMessage(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    // Naming the text format forces the plain version although the rich one is on the clipboard as
    // well.
    SendMessage(other, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
    EXPECT_EQ(Text(other), u"bold");
    SendMessage(other, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
    SendMessage(other, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_FALSE(cf.dwEffects & CFE_BOLD);
    // cut takes the text away; a read-only control keeps it
    Send(WM_CUT);
    // The range 6 to 10 was still selected, so "bold" goes and the blanks on both sides of it
    // remain.
    EXPECT_EQ(Text(), u"Hello  world\r\nsecond line\r\nlast");
    Send(EM_SETREADONLY, TRUE);
    Select(0, 5);
    Send(WM_CUT);
    Send(WM_PASTE);
    EXPECT_EQ(Text(), u"Hello  world\r\nsecond line\r\nlast");
}

TEST_F(RichEditWndTest, ZoomBackgroundAndTypographyAreRecorded) {
    // Starts at values other than the expected zeros, to show that the control writes both.
    DWORD num = 9, den = 9;
    Send(EM_GETZOOM, reinterpret_cast<WPARAM>(&num), &den);
    EXPECT_EQ(num, 0u);
    EXPECT_EQ(den, 0u);
    struct TCase {
        DWORD Num, Den;
        Boolean Accepted;
    };
    // The ratio has to lie strictly between 1/64 and 64: 64/1 is refused, while 63999/1000 just
    // passes. 0/0 is accepted as no zoom at all, but a single zero is not.
    for (const TCase& c : {TCase{3, 2, true}, TCase{64, 1, false}, TCase{1, 64, false}, TCase{63999, 1000, true},
                           TCase{1, 0, false}, TCase{0, 5, false}, TCase{0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << c.Num << "/" << c.Den);
        EXPECT_EQ(Send(EM_SETZOOM, c.Num, LPARAM(c.Den)) != 0, c.Accepted);
        if (c.Accepted) {
            Send(EM_GETZOOM, reinterpret_cast<WPARAM>(&num), &den);
            EXPECT_EQ(num, c.Num);
            EXPECT_EQ(den, c.Den);
        }
    }
    // Each call answers the colour in use before it. A first argument of 1 goes back to the
    // system's colour and ignores the second.
    EXPECT_EQ(Send(EM_SETBKGNDCOLOR, 0, LPARAM(RGB(1, 2, 3))), LRESULT(0xFFFFFF));
    EXPECT_EQ(Send(EM_SETBKGNDCOLOR, 1, 0), LRESULT(RGB(1, 2, 3)));
    EXPECT_TRUE(Send(EM_SETTYPOGRAPHYOPTIONS, TO_ADVANCEDTYPOGRAPHY, TO_ADVANCEDTYPOGRAPHY));
    EXPECT_EQ(Send(EM_GETTYPOGRAPHYOPTIONS), LRESULT(TO_ADVANCEDTYPOGRAPHY));
}

// Random edits, formats, undos and streams through the messages: the text
// the window reports stays consistent, and its RTF is a fixed point of
// streaming it into another window and out again.
TEST_F(RichEditWndTest, RandomMessagesKeepTheControlConsistent) {
    // The fixed seed replays the same sequence, so a failing step number can be reached again.
    std::mt19937 rng(5);
    HWND copy = MakeRich(u"RICHEDIT50W");
    // Text() reads into 4096 units. Even if all 2000 characters were paragraph marks, they would
    // read as 4000, so the comparisons below never see cut text.
    Send(EM_EXLIMITTEXT, 0, 2000);
    Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE | ENM_PROTECTED);
    // Draws from 0 to n, both included, and answers 0 when n is not positive.
    auto pick = [&rng](Integer n) { return n > 0 ? Integer(rng() % std::uint32_t(n + 1)) : 0; };
    // Braces and backslash need escaping in RTF, U+FFFC looks like an object but is plain text
    // here, and the empty piece turns a replacement into a deletion.
    const char16_t* pieces[] = {u"word ", u"\r", u"\t", u"caf\u00E9", u"\u0416\u0436", u"\uFFFC", u"{\\}", u""};
    for (Integer step = 0; step < 800; ++step) {
        // Turns the reported length into positions by taking off one for each line end. Wrapped
        // lines have no CR LF to discount, so they only make the result smaller and the positions
        // drawn stay within the text.
        const Integer len = Integer(Send(WM_GETTEXTLENGTH)) - Integer(Send(EM_GETLINECOUNT)) + 1;
        const LONG a = pick(len), b = a + pick(len - a);
        Select(a, b);
        switch (rng() % 9) {
        case 0:
        case 1: Send(EM_REPLACESEL, rng() % 4 != 0, pieces[rng() % 8]); break;
        // The AND leaves just the bits of bold, italic and protected, matching the mask. Protected
        // runs make later edits ask the parent, whose answer case 7 changes at random.
        case 2: SetEffect(CFM_BOLD | CFM_ITALIC | CFM_PROTECTED, DWORD(rng() % 32) & 0x13); break;
        case 3: {
            TParaFormat2 pf;
            pf.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_NUMBERING | PFM_TABSTOPS;
            pf.wAlignment = Word(1 + rng() % 4);
            pf.dxStartIndent = LONG(rng() % 2000);
            pf.wNumbering = Word(rng() % 3);
            // Zero to two stops, and the two entries below cover the most that can be drawn.
            pf.cTabCount = SHORT(rng() % 3);
            pf.rgxTabs[0] = 720;
            pf.rgxTabs[1] = 1440;
            Send(EM_SETPARAFORMAT, 0, &pf);
            break;
        }
        case 4: Send(EM_UNDO); break;
        case 5: Send(EM_REDO); break;
        case 6: {
            const std::string part = StreamOut(SF_RTF | SFF_SELECTION);
            // Both ends are drawn independently, so the range may also come in reverse order.
            Select(pick(len), pick(len));
            StreamIn(part, SF_RTF | SFF_SELECTION);
            break;
        }
        case 7: FRefuse = rng() % 2 != 0; break;
        default: {
            TCharFormat2 cf;
            cf.dwMask = CFM_COLOR | CFM_SIZE;
            cf.crTextColor = RGB(rng() % 256, 0, 0);
            cf.yHeight = LONG(100 + rng() % 400);
            Send(EM_SETCHARFORMAT, rng() % 2 ? SCF_SELECTION : SCF_SELECTION | SCF_WORD, &cf);
            break;
        }
        }
        // The length is computed without fetching the text, so the two answers could drift apart;
        // they must agree after every step.
        ASSERT_EQ(Integer(Send(WM_GETTEXTLENGTH)), Integer(Text().size())) << step;
        // Streaming everything is costly, so it is done on every 25th step, 32 times in all. The
        // odd block size of 97 moves the cuts around in the RTF.
        if (step % 25 == 0) {
            const std::string rtf = StreamOut(SF_RTF);
            StreamIn(rtf, SF_RTF, nullptr, 97, copy);
            ASSERT_EQ(StreamOut(SF_RTF, copy), rtf) << step;
            ASSERT_EQ(Text(copy), Text()) << step;
        }
    }
}

TEST_F(RichEditWndTest, StreamOutStopsWhenTheCallbackFails) {
    StreamIn(kSample, SF_RTF);
    TStreamData out;
    out.FailAt = 0;
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&out);
    es.pfnCallback = &WriteCallback;
    // With the very first block refused, no characters count as written and the callback's code is
    // passed on in dwError.
    EXPECT_EQ(Send(EM_STREAMOUT, SF_RTF, &es), 0);
    EXPECT_EQ(es.dwError, 78u);
    EXPECT_TRUE(out.Bytes.empty());
}


TEST_F(RichEditWndTest, LinesWrapAtTheFormattingRectangleOrTheTargetWidth) {
    String words;
    // Forty times five characters make 200 positions, and the last word starts at 195.
    for (int i = 0; i < 40; ++i) words += u"word ";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(words.c_str()));
    auto at = [this](LONG pos) {
        TPoint p;
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), LPARAM(pos));
        return p;
    };
    // True when the position is on a line below the first, that is, when the text has wrapped
    // before it.
    auto lineStart = [&](LONG pos) { return at(pos).Y > at(0).Y; };
    // wrapped at the window: the last word is lines below the first
    EXPECT_GT(at(195).Y, at(0).Y);
    TRect r;
    Send(EM_GETRECT, 0, &r);
    const TPoint wrapped = at(195);
    // a narrower formatting rectangle wraps sooner
    TRect narrow = r;
    narrow.Right = narrow.Left + (r.Right - r.Left) / 2;
    Send(EM_SETRECT, 0, &narrow);
    TRect got;
    Send(EM_GETRECT, 0, &got);
    EXPECT_EQ(got, narrow);
    EXPECT_GT(at(195).Y, wrapped.Y);
    // A null rectangle restores the default one, so the last word returns to exactly the same
    // point.
    Send(EM_SETRECT, 0, LPARAM(0));
    EXPECT_EQ(at(195), wrapped);
    // a target width of three inches, whatever the window's width
    Send(EM_SETTARGETDEVICE, 0, LPARAM(3 * 1440));
    // With a target width set, the lines break at 3 inches, given in twips, and resizing the
    // window to 120 or 480 pixels must not move the word.
    const TPoint target = at(195);
    MoveWindow(FRich, 10, 10, 120, 200, TRUE);
    EXPECT_EQ(at(195), target);
    MoveWindow(FRich, 10, 10, 480, 200, TRUE);
    EXPECT_EQ(at(195), target);
    // 0 wraps at the window again, 1 never wraps
    Send(EM_SETTARGETDEVICE, 0, LPARAM(1));
    EXPECT_EQ(at(195).Y, at(0).Y);
    Send(EM_SETTARGETDEVICE, 0, LPARAM(0));
    EXPECT_TRUE(lineStart(195));
    // Runs up to and including 200, the place after the last character, and passes each line
    // start, where a point could easily be taken for the end of the line above.
    for (LONG pos = 0; pos <= 200; ++pos) {
        TPoint p = at(pos);
        EXPECT_EQ(Send(EM_CHARFROMPOS, 0, &p), pos);
    }
}


TEST_F(RichEditWndTest, MouseSelectsByClickDragDoubleClickAndShiftClick) {
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"alpha beta gamma\rdelta epsilon"));
    // One pixel to the right of the character's left edge, so the nearest caret place is before
    // that character.
    auto at = [this](LONG pos) {
        TPoint p;
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), LPARAM(pos));
        return TPoint{p.X + 1, p.Y + 2};
    };
    auto sel = [this] {
        TCharRange r;
        Send(EM_EXGETSEL, 0, &r);
        return std::pair<LONG, LONG>(r.cpMin, r.cpMax);
    };
    // Words start at 0, 6 and 11 in the first paragraph, whose mark is 16, and at 17 and 23 in the
    // second.
    Click(FRich, at(6));
    EXPECT_EQ(sel(), std::make_pair(LONG(6), LONG(6)));
    EXPECT_EQ(GetFocus(), FRich);
    // Shift keeps the anchor of the click before, so the range runs from 6 to 20 across the mark.
    Click(FRich, at(20), ssLeft, {ssShift});
    EXPECT_EQ(sel(), std::make_pair(LONG(6), LONG(20)));
    DragTo(ScreenPoint(FRich, at(2)), ScreenPoint(FRich, at(13)));
    EXPECT_EQ(sel(), std::make_pair(LONG(2), LONG(13)));
    // a drag upwards keeps the anchor where it started
    DragTo(ScreenPoint(FRich, at(19)), ScreenPoint(FRich, at(3)));
    EXPECT_EQ(sel(), std::make_pair(LONG(3), LONG(19)));
    // EM_GETSEL packs the end of the range into its high word.
    EXPECT_EQ(Send(EM_GETSEL) >> 16, 19); // the anchor is the end: caret at 3
    DoubleClick(FRich, at(8));
    EXPECT_EQ(sel(), std::make_pair(LONG(6), LONG(11))); // "beta" and its blank
    DoubleClick(FRich, at(25));
    // No blank follows the last word, so its range stops at the end of the text, 30.
    EXPECT_EQ(sel(), std::make_pair(LONG(23), LONG(30))); // the last word
}

TEST_F(RichEditWndTest, DraggingPastTheEdgeGoesOnScrolling) {
    String text;
    for (int i = 0; i < 80; ++i) text += u"line\r";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    auto scrollY = [this] {
        TPoint p;
        Send(EM_GETSCROLLPOS, 0, &p);
        return p.Y;
    };
    auto selEnd = [this] {
        TCharRange r;
        Send(EM_EXGETSEL, 0, &r);
        return r.cpMax;
    };
    TRect client;
    GetClientRect(FRich, client);
    TPoint press{5, 5};
    // The place under the press is the anchor; the final checks compare the selection with it.
    const LONG anchor = LONG(Send(EM_CHARFROMPOS, 0, &press));
    MouseDown(ScreenPoint(FRich, press));
    // The button is still down, so the move below the client area has to reach the control, and it
    // scrolls at once without waiting for a timer.
    MouseMove(ScreenPoint(FRich, {5, client.Bottom + 10}));
    const Integer first = scrollY();
    const LONG firstEnd = selEnd();
    EXPECT_GT(first, 0);
    // held there, the text scrolls on and the selection follows
    Clock::Advance(300);
    // No further mouse input is sent here; advancing the test clock alone must drive the scrolling
    // and extend the selection.
    EXPECT_GT(scrollY(), first);
    EXPECT_GT(selEnd(), firstEnd);
    // back inside, it stops
    MouseMove(ScreenPoint(FRich, {5, client.Bottom / 2}));
    const Integer inside = scrollY();
    Clock::Advance(300);
    EXPECT_EQ(scrollY(), inside);
    // and after the button is let go outside, too
    MouseMove(ScreenPoint(FRich, {5, -10}));
    MouseUp(ScreenPoint(FRich, {5, -10}));
    // Taken after the release, because the move above the window may itself have scrolled.
    const Integer released = scrollY();
    Clock::Advance(300);
    EXPECT_EQ(scrollY(), released);
    // the selection still runs from where the press was
    TCharRange r;
    Send(EM_EXGETSEL, 0, &r);
    // The text has scrolled so far down that even the place above the window's top comes after the
    // anchor, so the anchor is still the lower end.
    EXPECT_EQ(r.cpMin, anchor);
    EXPECT_GT(r.cpMax, anchor);
}

TEST_F(RichEditWndTest, KeysMoveTheCaretAndSwitchEffects) {
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abcdefg\rabcdefg hij klm"));
    SetFocus(FRich);
    auto sel = [this] {
        TCharRange r;
        Send(EM_EXGETSEL, 0, &r);
        return std::pair<LONG, LONG>(r.cpMin, r.cpMax);
    };
    Select(0, 0);
    // The steps build on one another, each starting from where the previous one left the caret.
    // Down from 7 keeps the column and lands at 8 + 7 = 15; Left with a selection goes to its
    // start, 8, without moving on; Ctrl+Right from 8 reaches "hij" at 16.
    struct TStep {
        Word Key;
        TShiftState Shift;
        LONG Min, Max;
    } steps[] = {
        {VK_RIGHT, {}, 1, 1},         {VK_END, {}, 7, 7},          {VK_DOWN, {}, 15, 15},
        {VK_HOME, {ssShift}, 8, 15},  {VK_LEFT, {}, 8, 8},         {VK_RIGHT, {ssCtrl}, 16, 16},
        {VK_LEFT, {ssCtrl}, 8, 8},    {VK_UP, {}, 0, 0},           {VK_END, {ssCtrl}, 23, 23},
        {VK_HOME, {ssCtrl, ssShift}, 0, 23},
    };
    for (const TStep& s : steps) {
        KeyPress(s.Key, s.Shift);
        EXPECT_EQ(sel(), std::make_pair(s.Min, s.Max)) << "key " << s.Key;
    }
    Select(0, 3);
    KeyPress('B', {ssCtrl});
    EXPECT_TRUE(CharFormat().dwEffects & CFE_BOLD);
    // The same key switches the effect off again, because the selection is already bold
    // throughout.
    KeyPress('B', {ssCtrl});
    EXPECT_FALSE(CharFormat().dwEffects & CFE_BOLD);
    KeyPress('I', {ssCtrl});
    KeyPress('U', {ssCtrl});
    EXPECT_EQ(CharFormat().dwEffects & (CFE_ITALIC | CFE_UNDERLINE), CFE_ITALIC | CFE_UNDERLINE);
    EXPECT_EQ(Text(), u"abcdefg\r\nabcdefg hij klm"); // Ctrl+I typed no tab
}

TEST_F(RichEditWndTest, PaintsTextSelectionLinksAndBackground) {
    StreamIn("{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}plain \\cf1 red\\cf0  "
             "{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt{link}}}\\par\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li720 item}",
             SF_RTF);
    // The entries are copied because the trace lasts only as long as the scope, that is, until the
    // lambda returns.
    auto paint = [this](std::vector<TCanvasTraceEntry>& texts, std::vector<TCanvasTraceEntry>& fills) {
        test::TTraceScope scope;
        RedrawWindow(FRich, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
        texts.clear();
        fills.clear();
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctText)) texts.push_back(*t);
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctFillRect)) fills.push_back(*t);
    };
    // The pointer leads into the vector given, so it is good only until the next paint refills
    // that vector. Callers assert that it is not null before following it.
    auto find = [](const std::vector<TCanvasTraceEntry>& v, const String& s) -> const TCanvasTraceEntry* {
        for (const TCanvasTraceEntry& e : v)
            if (e.Text == s) return &e;
        return nullptr;
    };
    std::vector<TCanvasTraceEntry> texts, fills;
    paint(texts, fills);
    ASSERT_NE(find(texts, u"plain "), nullptr);
    ASSERT_NE(find(texts, u"red"), nullptr);
    EXPECT_EQ(find(texts, u"red")->Color, RGB(200, 0, 0));
    ASSERT_NE(find(texts, u"link"), nullptr);
    // The link's colour comes from the control; the RTF names none for it.
    EXPECT_EQ(find(texts, u"link")->Color, RGB(0, 0, 255));
    ASSERT_NE(find(texts, u"\x2022"), nullptr); // the bullet, left of its text
    ASSERT_NE(find(texts, u"item"), nullptr);
    EXPECT_LT(find(texts, u"\x2022")->Rect.Left, find(texts, u"item")->Rect.Left);
    // the selection shows on the highlight only while focused
    Select(1, 4);
    paint(texts, fills);
    // Without focus the run is drawn in one piece. With focus the selected letters 1 to 4 are
    // split off and "lai" becomes a text of its own, which is what the checks look for.
    EXPECT_NE(find(texts, u"plain "), nullptr);
    EXPECT_EQ(find(texts, u"lai"), nullptr);
    SetFocus(FRich);
    paint(texts, fills);
    ASSERT_NE(find(texts, u"lai"), nullptr);
    EXPECT_EQ(find(texts, u"lai")->Color, COLORREF(ColorToRGB(clHighlightText)));
    Send(EM_HIDESELECTION, TRUE);
    paint(texts, fills);
    EXPECT_EQ(find(texts, u"lai"), nullptr);
    Send(EM_HIDESELECTION, FALSE);
    // the background colour fills the client area
    Send(EM_SETBKGNDCOLOR, 0, LPARAM(RGB(1, 2, 3)));
    paint(texts, fills);
    ASSERT_FALSE(fills.empty());
    // The first fill has to be the ground, as anything painted earlier would be covered by it.
    EXPECT_EQ(fills.front().Color, RGB(1, 2, 3));
    // the caret stands at the caret's position
    Select(6, 6);
    TPoint p;
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), 6);
    EXPECT_EQ(GetCaretInfo().Rect.Left, p.X);
    EXPECT_EQ(GetCaretInfo().Rect.Top, p.Y);
}

TEST_F(RichEditWndTest, ScrollsByMessagesAndToTheCaret) {
    String text;
    for (int i = 0; i < 60; ++i) text += u"line\r";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    TPoint pos;
    Send(EM_GETSCROLLPOS, 0, &pos);
    EXPECT_EQ(pos, (TPoint{0, 0}));
    TPoint first;
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&first), 0);
    Send(WM_VSCROLL, SB_LINEDOWN);
    Send(EM_GETSCROLLPOS, 0, &pos);
    EXPECT_GT(pos.Y, 0);
    TPoint moved;
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&moved), 0);
    // Scrolling down by some pixels moves the first character up by as many, even out of the
    // window.
    EXPECT_EQ(moved.Y, first.Y - pos.Y);
    // clamped to the text
    TPoint far{0, 1 << 20};
    Send(EM_SETSCROLLPOS, 0, &far);
    Send(EM_GETSCROLLPOS, 0, &pos);
    // The request is far beyond 60 lines, so the control must have reduced it, but not to zero.
    EXPECT_LT(pos.Y, 1 << 20);
    EXPECT_GT(pos.Y, 0);
    Send(WM_VSCROLL, SB_TOP);
    Send(EM_GETSCROLLPOS, 0, &pos);
    EXPECT_EQ(pos.Y, 0);
    // the caret's line comes into view
    Select(290, 290);
    // Position 290 is the start of the 59th line, since each line takes five positions; selecting
    // it does not have to scroll, the message does.
    Send(EM_SCROLLCARET);
    TPoint caret;
    Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&caret), 290);
    TRect client;
    GetClientRect(FRich, client);
    EXPECT_GE(caret.Y, 0);
    EXPECT_LT(caret.Y, client.Bottom);
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, &caret), 290);
}


// A bar's state: hidden, shown disabled, or shown and enabled.
enum TBarState { bsHidden, bsDisabled, bsEnabled };
TBarState BarState(HWND h, LONG which) {
    TScrollBarInfo info;
    GetScrollBarInfo(h, which, info);
    // Tested first, so a bar that is both invisible and unavailable counts as hidden.
    if (info.rgstate[0] & STATE_SYSTEM_INVISIBLE) return bsHidden;
    return (info.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) ? bsDisabled : bsEnabled;
}

TEST_F(RichEditWndTest, ScrollBarsFollowTheTextOrStayDisabled) {
    const DWORD bars = ES_MULTILINE | WS_VSCROLL | WS_HSCROLL;
    HWND hiding = MakeRich(u"RICHEDIT50W", bars);
    HWND keeping = MakeRich(u"RICHEDIT50W", bars | ES_DISABLENOSCROLL);
    // Without wrapping a long line really is wider than the window; wrapped, it would ask for the
    // vertical bar instead.
    for (HWND h : {hiding, keeping}) SendMessage(h, EM_SETTARGETDEVICE, 0, 1); // no wrapping
    EXPECT_EQ(BarState(hiding, OBJID_VSCROLL), bsHidden);
    EXPECT_EQ(BarState(hiding, OBJID_HSCROLL), bsHidden);
    EXPECT_EQ(BarState(keeping, OBJID_VSCROLL), bsDisabled);
    EXPECT_EQ(BarState(keeping, OBJID_HSCROLL), bsDisabled);
    // a line longer than the window needs the bar across; many lines the one down
    String wide;
    for (int i = 0; i < 60; ++i) wide += u"wide ";
    for (HWND h : {hiding, keeping}) SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    for (HWND h : {hiding, keeping}) {
        EXPECT_EQ(BarState(h, OBJID_HSCROLL), bsEnabled);
        // Hidden in one control and disabled in the other, so the check only excludes enabled.
        EXPECT_NE(BarState(h, OBJID_VSCROLL), bsEnabled);
    }
    String tall;
    for (int i = 0; i < 60; ++i) tall += u"line\r";
    for (HWND h : {hiding, keeping}) SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tall.c_str()));
    for (HWND h : {hiding, keeping}) EXPECT_EQ(BarState(h, OBJID_VSCROLL), bsEnabled);
    // The new lines are short, so the horizontal bar has to go back to its idle state when the
    // text is replaced.
    EXPECT_EQ(BarState(hiding, OBJID_HSCROLL), bsHidden);
    EXPECT_EQ(BarState(keeping, OBJID_HSCROLL), bsDisabled);
    // emptied again: back as they started
    for (HWND h : {hiding, keeping}) SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u""));
    EXPECT_EQ(BarState(hiding, OBJID_VSCROLL), bsHidden);
    EXPECT_EQ(BarState(keeping, OBJID_VSCROLL), bsDisabled);
}

TEST_F(RichEditWndTest, ScrollsAcrossLinesThatDoNotWrap) {
    Send(EM_SETTARGETDEVICE, 0, LPARAM(1));
    String text;
    for (int i = 0; i < 40; ++i) text += u"word ";
    text += u"end\rshort";
    // The long line is 200 characters of words and then "end", with its mark at 203; "short" runs
    // from 204 to 209.
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const LONG endPos = 200; // "end"
    auto at = [this](LONG pos) {
        TPoint p;
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), LPARAM(pos));
        return p;
    };
    auto scroll = [this] {
        TPoint p;
        Send(EM_GETSCROLLPOS, 0, &p);
        return p;
    };
    TRect r;
    Send(EM_GETRECT, 0, &r);
    const TPoint start = at(endPos);
    ASSERT_GT(start.X, r.Right); // past the right edge
    // a line and a page to the right, then back to the left edge
    Send(WM_HSCROLL, SB_LINERIGHT);
    const Integer line = scroll().X;
    EXPECT_GT(line, 0);
    EXPECT_EQ(at(endPos).X, start.X - line);
    Send(WM_HSCROLL, SB_PAGERIGHT);
    // A page is the width of the formatting rectangle, added to the line already scrolled.
    EXPECT_EQ(scroll().X, line + (r.Right - r.Left));
    Send(WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(scroll().X, 0);
    // the right end shows the longest line's end, no further
    Send(WM_HSCROLL, SB_RIGHT);
    // The furthest scroll position, against which the clamped request below is compared.
    const Integer most = scroll().X;
    EXPECT_GT(at(endPos + 3).X, r.Left);
    EXPECT_LE(at(endPos + 3).X, r.Right);
    TPoint far{1 << 20, 0};
    Send(EM_SETSCROLLPOS, 0, &far);
    EXPECT_EQ(scroll(), (TPoint{most, 0}));
    // Negative positions are raised to zero.
    TPoint back{-5, -5};
    Send(EM_SETSCROLLPOS, 0, &back);
    EXPECT_EQ(scroll(), (TPoint{0, 0}));
    // the caret brings its place into view across and back
    Select(endPos, endPos);
    Send(EM_SCROLLCARET);
    EXPECT_GT(scroll().X, 0);
    EXPECT_GE(at(endPos).X, r.Left);
    EXPECT_LT(at(endPos).X, r.Right);
    TPoint p = at(endPos);
    EXPECT_EQ(Send(EM_CHARFROMPOS, 0, &p), endPos);
    // 209 - 5 = 204, at the left edge, so the view has to come all the way back.
    Select(LONG(text.size()) - 5, LONG(text.size()) - 5); // the short line's start
    Send(EM_SCROLLCARET);
    EXPECT_EQ(scroll().X, 0);
    // typing at a line's end keeps the caret in view
    SetFocus(FRich);
    Select(endPos + 3, endPos + 3);
    // The letters go in at 203 and leave the caret at 206, beyond what was visible before.
    TypeText(u"ing");
    EXPECT_LT(at(endPos + 6).X, r.Right);
    // a target line wider than the window scrolls across too
    Send(EM_SETTARGETDEVICE, 0, LPARAM(8 * 1440));
    // Eight inches is 11520 twips, more than the window's 300 pixels show.
    Send(WM_HSCROLL, SB_RIGHT);
    EXPECT_GT(scroll().X, 0);
    // wrapped again, nothing is wider than the window, not even blanks
    // typed past a full line's end
    Send(EM_SETTARGETDEVICE, 0, LPARAM(0));
    EXPECT_EQ(scroll().X, 0);
    Send(WM_HSCROLL, SB_RIGHT);
    EXPECT_EQ(scroll().X, 0);
    // Three letters were typed, so the end of the text is now three past the original size.
    Select(LONG(text.size()) + 3, LONG(text.size()) + 3);
    // Blanks at the end of a wrapped line are allowed to hang over; they must not count towards
    // the width.
    TypeText(String(80, u' '));
    EXPECT_EQ(scroll().X, 0);
}

TEST_F(RichEditWndTest, LineMessagesCountTheLinesAsLaidOut) {
    String words;
    for (int i = 0; i < 40; ++i) words += u"word ";
    words += u"\rtail";
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(words.c_str()));
    const Integer count = Integer(Send(EM_GETLINECOUNT));
    ASSERT_GT(count, 2); // the first paragraph wraps
    // Hard lines ignore the layout, so the wrapped paragraph counts once and "tail" once.
    EXPECT_EQ(Send(EM_GETHARDLINECOUNT), 2);
    // the lines are the layout's: each starts where EM_POSFROMCHAR puts a new line
    auto y = [this](LONG pos) {
        TPoint p;
        Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), LPARAM(pos));
        return p.Y;
    };
    // Where the next line has to start. It proves that the lines follow each other without gap or
    // overlap.
    Integer joined = 0;
    for (Integer line = 0; line < count; ++line) {
        SCOPED_TRACE(line);
        const LONG start = LONG(Send(EM_LINEINDEX, WPARAM(line)));
        const LONG length = LONG(Send(EM_LINELENGTH, WPARAM(start)));
        EXPECT_EQ(start, joined);
        if (start > 0) {
            // The character before a line's start must be higher up, which ties the message's idea
            // of a line to what is laid out.
            EXPECT_GT(y(start), y(start - 1));
        }
        EXPECT_EQ(Send(EM_LINEFROMCHAR, WPARAM(start)), line);
        // Asks for the line's last character as well as its first; the maximum keeps an empty line
        // from looking back into the one before.
        EXPECT_EQ(Send(EM_EXLINEFROMCHAR, 0, LPARAM(start + std::max(length - 1, 0))), line);
        Char buf[256] = {};
        *reinterpret_cast<Word*>(buf) = 255;
        const LONG got = LONG(Send(EM_GETLINE, WPARAM(line), buf));
        const String expected = words.substr(std::size_t(start), std::size_t(got));
        EXPECT_EQ(String(buf, std::size_t(got)), expected);
        // a wrapped line keeps its blank; a paragraph's last line gives its mark
        EXPECT_TRUE(got == length || (got == length + 1 && buf[length] == u'\r'));
        // Advances by what EM_GETLINE returned, as that includes the paragraph mark which the
        // length leaves out.
        joined = start + got;
    }
    // 40 * 5 characters, the mark and the four of "tail".
    EXPECT_EQ(joined, 205); // all characters once
    EXPECT_EQ(Send(EM_LINEINDEX, WPARAM(count)), -1);
    // the hard lines are the paragraphs
    EXPECT_EQ(Send(EM_HARDLINEINDEX, 1), 201);
    EXPECT_EQ(Send(EM_HARDLINELENGTH, 7), 200);
    EXPECT_EQ(Send(EM_HARDLINEINDEX, 2), -1);
    // a line break inside a paragraph ends a hard line too
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"a\u000Bbc\rd"));
    EXPECT_EQ(Send(EM_GETHARDLINECOUNT), 3);
    // The control holds a, \v, b, c, mark, d, so the hard lines start at 0, 2 and 5, and neither
    // kind of break counts in a length.
    EXPECT_EQ(Send(EM_HARDLINEINDEX, 1), 2);
    EXPECT_EQ(Send(EM_HARDLINEINDEX, 2), 5);
    EXPECT_EQ(Send(EM_HARDLINELENGTH, 0), 1);
    EXPECT_EQ(Send(EM_HARDLINELENGTH, 3), 2);
}

TEST_F(RichEditWndTest, WordDeletionAndOverwrite) {
    SetFocus(FRich);
    struct TCase {
        const char16_t* Text;
        LONG Caret;
        Word Key;
        TShiftState Shift;
        const char16_t* After;
        LONG CaretAfter;
    } cases[] = {
        {u"one two three", 7, VK_BACK, {ssCtrl}, u"one  three", 4},
        {u"one two three", 8, VK_BACK, {ssCtrl}, u"one three", 4},
        {u"one two three", 4, VK_DELETE, {ssCtrl}, u"one three", 4},
        {u"one two three", 5, VK_DELETE, {ssCtrl}, u"one tthree", 5},
        {u"one two", 0, VK_BACK, {ssCtrl}, u"one two", 0},
        {u"one two", 7, VK_DELETE, {ssCtrl}, u"one two", 7},
        {u"one\rtwo", 4, VK_BACK, {ssCtrl}, u"two", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(test::Utf8(c.Text) + " at " + std::to_string(c.Caret));
        Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.Text));
        Select(c.Caret, c.Caret);
        KeyPress(c.Key, c.Shift);
        String expected;
        // The expected texts are written with one character for a mark, as the control stores
        // them, and widened here to the CR LF that Text() returns.
        for (const Char* q = c.After; *q; ++q) expected += *q == u'\r' ? String(u"\r\n") : String(1, *q);
        EXPECT_EQ(Text(), expected);
        TCharRange r;
        Send(EM_EXGETSEL, 0, &r);
        EXPECT_EQ(r.cpMin, c.CaretAfter);
        EXPECT_EQ(r.cpMax, c.CaretAfter);
    }
    // a selection goes whole, whatever the word
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one two three"));
    Select(2, 9);
    // Positions 2 to 9 hold "e two t", which leaves "on" and "hree".
    KeyPress(VK_BACK, {ssCtrl});
    EXPECT_EQ(Text(), u"onhree");
    // Insert switches to overwriting, which stops at a paragraph's end
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"abc\rdef"));
    Select(1, 1);
    KeyPress(VK_INSERT);
    // X and Y replace b and c. At the mark there is nothing left to replace, so Z and W are
    // inserted and the next paragraph stays whole.
    TypeText(u"XYZW");
    EXPECT_EQ(Text(), u"aXYZW\r\ndef");
    // one undo takes the whole overwriting back, one redo brings it again
    Send(EM_UNDO);
    EXPECT_EQ(Text(), u"abc\r\ndef");
    Send(EM_REDO);
    EXPECT_EQ(Text(), u"aXYZW\r\ndef");
    // Back to inserting, so the "12" typed below pushes "def" along instead of replacing it.
    KeyPress(VK_INSERT);
    Select(6, 6);
    TypeText(u"12");
    EXPECT_EQ(Text(), u"aXYZW\r\n12def");
    // undone as one typing
    Send(EM_UNDO);
    EXPECT_EQ(Text(), u"aXYZW\r\ndef");
    // the edit control's clipboard keys
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"cut me"));
    Select(0, 4);
    // Shift+Delete cuts, so "cut " is on the clipboard for the Shift+Insert that follows.
    KeyPress(VK_DELETE, {ssShift});
    EXPECT_EQ(Text(), u"me");
    Select(2, 2);
    KeyPress(VK_INSERT, {ssShift});
    EXPECT_EQ(Text(), u"mecut ");
    Select(0, 2);
    // Ctrl+Insert copies "me" and leaves the text as it is; pasting at 6 then adds it to the end.
    KeyPress(VK_INSERT, {ssCtrl});
    Select(6, 6);
    KeyPress(VK_INSERT, {ssShift});
    EXPECT_EQ(Text(), u"mecut me");
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"aXYZW\rdef"));
    // read-only refuses and beeps
    Send(EM_SETREADONLY, TRUE);
    Select(9, 9);
    KeyPress(VK_BACK, {ssCtrl});
    EXPECT_EQ(Text(), u"aXYZW\r\ndef");
}


TEST_F(RichEditWndTest, FormatsALongDocumentIntoPagesThatJoin) {
    String text;
    for (int i = 0; i < 300; ++i)
        text += u"Paragraph " + String(1, Char(u'a' + i % 26)) + u" with enough words to wrap across a line or two.\r";
    Send(EM_EXLIMITTEXT, 0, LPARAM(1 << 20));
    Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Each paragraph takes 60 positions, so len is 18000 while the message reports 18300.
    const LONG len = LONG(Send(WM_GETTEXTLENGTH)) - 300; // CR LF counted once each
    HDC dc = CreateCompatibleDC(nullptr);
    TFormatRange fr;
    fr.hdc = fr.hdcTarget = dc;
    // In twips, 1440 to the inch: a page of 8.5 by 11 inches with a margin of one inch on each
    // side.
    fr.rcPage = {0, 0, 12240, 15840};
    fr.rc = {1440, 1440, 12240 - 1440, 15840 - 1440};
    fr.chrg = {0, -1};
    std::vector<LONG> starts;
    // Each answer is the first position that did not fit and becomes the next page's start. The
    // page count and the progress check both stop the loop should the control keep answering the
    // same place.
    while (fr.chrg.cpMin < len && starts.size() < 1000) {
        starts.push_back(fr.chrg.cpMin);
        const LONG next = LONG(Send(EM_FORMATRANGE, 0, &fr));
        ASSERT_GT(next, fr.chrg.cpMin) << "no progress";
        fr.chrg.cpMin = next;
    }
    EXPECT_EQ(fr.chrg.cpMin, len);
    EXPECT_GT(starts.size(), 3u);
    // rendering a page answers what measuring it did, and draws only its text
    fr.chrg = {starts[1], -1};
    LONG measured = 0;
    {
        measured = LONG(Send(EM_FORMATRANGE, 0, &fr));
        // Opened after measuring, so the trace holds only what the rendering call draws.
        test::TTraceScope scope;
        EXPECT_EQ(Send(EM_FORMATRANGE, 1, &fr), measured);
        const std::vector<String> drawn = test::TracedTexts(scope.Trace());
        String all;
        for (const String& t : drawn) all += t;
        // Paragraph marks are not drawn, so they are taken out before the page's text is compared
        // with the joined pieces.
        String page = text.substr(std::size_t(starts[1]), std::size_t(measured - starts[1]));
        String visible;
        for (Char c : page)
            if (c != u'\r') visible += c;
        String shown;
        for (Char c : all)
            if (c != u'\r') shown += c;
        EXPECT_EQ(shown, visible);
        // nothing below the page's rectangle
        for (const TCanvasTraceEntry* t : test::TraceEntries(scope.Trace(), ctText))
            EXPECT_LT(t->DeviceRect.Top, MulDiv(15840 - 1440, GetDeviceCaps(dc, LOGPIXELSY), 1440));
    }
    // a range's end stops the page; a released layout is rebuilt
    fr.chrg = {0, 30};
    // The range ends long before the page is full, and the answer is that end.
    EXPECT_EQ(Send(EM_FORMATRANGE, 0, &fr), 30);
    // A null range releases the cached layout; the next call must come to the same page break
    // without it.
    EXPECT_EQ(Send(EM_FORMATRANGE, 0, LPARAM(0)), 0);
    fr.chrg = {starts[1], -1};
    EXPECT_EQ(Send(EM_FORMATRANGE, 0, &fr), measured);
    // an edit before the page moves it
    Select(0, 0);
    Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"x"));
    fr.chrg = {starts[1] + 1, -1};
    // The page starts in a later paragraph, so the inserted letter moves both of its ends by one
    // and changes nothing within it.
    EXPECT_EQ(Send(EM_FORMATRANGE, 0, &fr), measured + 1);
    DeleteDC(dc);
}


TEST_F(RichEditWndTest, FormattedTextInEveryLook) {
    StreamIn("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}"
             "\\qc\\b\\fs32 Centred title\\b0\\fs20\\par\\pard\\qj Justified text that runs long enough to wrap over "
             "more than one line in the window, with {\\i italics}, {\\ul underlines}, {\\cf1 colour} and "
             "{\\highlight2 a highlight}.\\par\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'B7}}\\fi-360\\li720 "
             "a bullet\\par{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}\\fi-360\\li720 "
             "numbered\\par numbered again\\par\\pard\\qr\\f1 right, fixed pitch}",
             SF_RTF);
    SetFocus(FRich);
    Select(20, 60);
    struct TLook {
        const char* Name;
        // Switches theming and style for the whole application, not just for this window, which is
        // why the test restores them at the end.
        std::function<void()> Apply;
    } looks[] = {
        {"system", [] { SetAppThemed(false); TStyleManager::SetStyle(TStyleManager::SystemStyle()); }},
        {"themed", [] { SetAppThemed(true); TStyleManager::SetStyle(TStyleManager::SystemStyle()); }},
        {"custom", [] { TStyleManager::SetStyle(u"Velmora Slate"); }},
    };
    std::set<COLORREF> backs;
    for (const TLook& look : looks) {
        look.Apply();
        TBitmap bmp;
        bmp.SetSize(300, 200);
        // Prints into a bitmap, so the picture does not depend on what covers the window on
        // screen.
        SendMessage(FRich, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.GetCanvas()->GetHandle()), 0);
        test::SaveSnapshot(bmp, std::string("richedit-formatted-") + look.Name);
        std::set<COLORREF> colours;
        // Every second pixel each way is enough: text, colour, highlight, selection and smoothing
        // should give well over eight colours, while a blank window would give one.
        for (Integer y = 0; y < 200; y += 2)
            for (Integer x = 0; x < 300; x += 2) colours.insert(COLORREF(bmp.GetCanvas()->GetPixel(x, y)));
        EXPECT_GT(colours.size(), 8u) << look.Name;
        // The bottom right corner is expected to be bare ground. The first two looks may share a
        // colour there, so two different ones among three are enough.
        backs.insert(COLORREF(bmp.GetCanvas()->GetPixel(299, 199)));
    }
    EXPECT_GE(backs.size(), 2u); // the custom style brings its own window colour
    SetAppThemed(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
}

// Automatic text goes with its ground: over a background the program set,
// the system's window text (dark on white), not the style's light text.
TEST_F(RichEditWndTest, AutomaticTextKeepsToTheGroundItIsOn) {
    StreamIn("{\\rtf1 WWWWWWWW}", SF_RTF);
    TStyleManager::SetStyle(u"Velmora Slate");
    // the darkest and the brightest pixel of the painted window (sum of R, G, B)
    auto extremes = [&] {
        TBitmap bmp;
        bmp.SetSize(120, 40);
        SendMessage(FRich, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(bmp.GetCanvas()->GetHandle()), 0);
        // Starts at the opposite extremes, 765 and 0, so the first pixel replaces both.
        Integer least = 255 * 3, most = 0;
        for (Integer y = 0; y < 40; ++y)
            for (Integer x = 0; x < 120; ++x) {
                const COLORREF c = COLORREF(bmp.GetCanvas()->GetPixel(x, y));
                const Integer v = GetRValue(c) + GetGValue(c) + GetBValue(c);
                least = std::min(least, v);
                most = std::max(most, v);
            }
        return std::pair<Integer, Integer>{least, most};
    };
    Send(EM_SETBKGNDCOLOR, 0, LPARAM(RGB(255, 255, 255)));
    EXPECT_LT(extremes().first, 3 * 100); // dark letters on the white page
    Send(EM_SETBKGNDCOLOR, 1, 0);         // the style's own ground, and its light text
    // On the style's dark ground the test wants both ends of the scale: a sum below 300 for the
    // ground and one above 540 for the light letters.
    const auto [least, most] = extremes();
    EXPECT_LT(least, 3 * 100);
    EXPECT_GT(most, 3 * 180);
    // The style is shared by the application, so it must not leak into the tests that follow.
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
}

} // namespace
} // namespace velmora
