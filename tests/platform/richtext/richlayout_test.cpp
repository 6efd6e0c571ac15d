/*
 * Checks TRichLayout, which breaks a TRichDocument into lines and maps between character positions
 * and points. Each test loads text into the fixture's document, builds a layout over it, sets a
 * width or zoom and compares the answers with values counted by hand, a small reference wrap or a
 * second layout. Layouts stay attached to the document, so the later tests edit it and query the
 * same layout again. The random tests use fixed seeds, so a failing round comes back on the next
 * run.
 */
#include "platform/richtext/richlayout.h"

#include "platform/richtext/richedit_messages.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using test::WindowTest;

class RichLayoutTest : public WindowTest {
protected:
    // A fixed-pitch face makes the expected breaks a matter of counting.
    static TRichCharFormat Mono() {
        TRichCharFormat f;
        f.Face = u"Courier New";
        return f;
    }
    // Replaces the whole document, so one test can call it many times. Mono has to be static
    // because the default argument calls it without an object.
    void Load(const String& text, const TRichParaFormat& para = TRichParaFormat(),
              const TRichCharFormat& fmt = Mono()) {
        FDoc.Load(TRichFragment::FromText(text, fmt, para));
    }
    // Measures one character as the distance between positions 0 and 1, so the document must
    // already hold at least one character. With "x" loaded, position 1 is the end of the text. The
    // result holds for other text only in the same fixed-pitch format.
    Integer CharWidth() {
        TRichLayout l(FDoc);
        return l.PosFromChar(1).X - l.PosFromChar(0).X;
    }
    std::vector<Integer> Starts(TRichLayout& l) {
        std::vector<Integer> v;
        for (Integer i = 0; i < l.LineCount(); ++i) v.push_back(l.Line(i).Start);
        return v;
    }
    // googletest builds a new fixture for each test, so no text or undo steps carry over. Layouts
    // declared in a test body keep using this document and are destroyed before it.
    TRichDocument FDoc;
};

TEST_F(RichLayoutTest, BreaksAtWordsLikeAPlainGreedyWrap) {
    std::mt19937 rng(7);
    // Four of the twelve entries are blanks, so about a third of the text is blank and runs of
    // several blanks turn up often.
    const String alphabet = u"abcdefgh    ";
    Load(u"x");
    const Integer cw = CharWidth();
    ASSERT_GT(cw, 0);
    for (int round = 0; round < 60; ++round) {
        String text;
        const int len = 1 + int(rng() % 120);
        for (int i = 0; i < len; ++i) text += alphabet[rng() % alphabet.size()];
        if (round % 3 == 0) text[rng() % text.size()] = u'\r';
        const Integer perLine = 3 + Integer(rng() % 20);
        SCOPED_TRACE(::testing::Message() << "round " << round << " per line " << perLine);
        Load(text);
        TRichLayout l(FDoc);
        l.SetWidth(perLine * cw);
        // the reference counts blanks as free; the layout must agree on
        // every line's start
        std::vector<Integer> want{0};
        {
            // Works out the expected starts by counting characters. With perLine 3 and "ab  cd",
            // the blanks at 2 and 3 never overflow; c at 4 would be the fifth column, so the line
            // ends after the last blank and the next starts at 4.
            Integer pos = 0;
            const Integer n = Integer(text.size());
            while (pos < n) {
                Integer k = pos, used = 0, lastBlank = -1, end = -1;
                for (; k < n; ++k) {
                    const Char c = text[std::size_t(k)];
                    if (c == u'\r') {
                        end = k + 1;
                        break;
                    }
                    if (c == u' ') {
                        lastBlank = k;
                        used = k - pos + 1;
                        continue;
                    }
                    if (k - pos + 1 > perLine && k > pos) {
                        // A word longer than the line has no blank to break at and is cut where it
                        // overflows: "abcde" with perLine 3 breaks at 3.
                        end = lastBlank >= 0 ? lastBlank + 1 : k;
                        break;
                    }
                    used = k - pos + 1;
                }
                (void)used;
                // The text ran out without a break, so the last line is already in the list. A
                // text ending in a paragraph mark does not stop here: "a\r" gives 0 and 2, the
                // second being an empty last line.
                if (end < 0) break;
                pos = end;
                want.push_back(pos);
            }
        }
        EXPECT_EQ(Starts(l), want) << std::string(text.begin(), text.end());
    }
}

TEST_F(RichLayoutTest, PositionsAndHitsRoundTrip) {
    TRichParaFormat centred;
    centred.Alignment = PFA_JUSTIFY;
    centred.StartIndent = 360;
    centred.Offset = -180;
    // The literal is split after \x000B because a hex escape takes in every hex digit that
    // follows, and the "a" of "again" would become part of it. The text also holds a tab and an
    // empty paragraph.
    Load(u"the quick brown fox jumps over\tthe lazy dog\rand\x000B" u"again, a longer word here\r\rend", centred);
    // Makes "quick" bold and gives it its own size, so character widths and heights vary within
    // one line.
    FDoc.SetCharFormat(4, 9, CFM_SIZE | CFM_BOLD, [] {
        TRichCharFormat f;
        f.Size = 400;
        f.Effects = CFE_BOLD;
        return f;
    }());
    for (Integer width : {0, 60, 97, 150, 400}) {
        SCOPED_TRACE(width);
        TRichLayout l(FDoc);
        l.SetWidth(width);
        // The end position is included, so the layout must also give the place after the last
        // character a point of its own that maps back to it.
        for (Integer pos = 0; pos <= FDoc.Length(); ++pos) {
            const TPoint p = l.PosFromChar(pos);
            EXPECT_EQ(l.CharFromPos(p), pos) << "pos " << pos;
            // a point inside the first half of the character's cell hits it too
            EXPECT_EQ(l.CharFromPos({p.X + 1, p.Y + 1}), pos) << "pos " << pos;
        }
        // lines cover the text without gaps, and stack without overlap
        Integer next = 0, y = -1;
        for (Integer i = 0; i < l.LineCount(); ++i) {
            const TRichLayout::TLine line = l.Line(i);
            EXPECT_EQ(line.Start, next);
            EXPECT_GT(line.Top, y);
            next = line.End;
            y = line.Top;
        }
        EXPECT_EQ(next, FDoc.Length());
    }
}

TEST_F(RichLayoutTest, IndentsAlignmentSpacingAndTabs) {
    Load(u"x");
    const Integer cw = CharWidth();
    const Integer width = 30 * cw;
    struct TCase {
        Word Alignment;
        Integer Start, Right;
    } cases[] = {{PFA_LEFT, 720, 0}, {PFA_RIGHT, 0, 360}, {PFA_CENTER, 0, 0}, {PFA_JUSTIFY, 360, 360}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Alignment);
        TRichParaFormat pf;
        pf.Alignment = c.Alignment;
        pf.StartIndent = c.Start;
        pf.RightIndent = c.Right;
        Load(u"aa bbbb cc dddd eeeeee ff gggggg hh iiii jj kkk", pf);
        TRichLayout l(FDoc);
        l.SetWidth(width);
        // The first line must not also be the last one, since a justified paragraph leaves its
        // last line unstretched and the right edge check would then fail.
        ASSERT_GE(l.LineCount(), 2);
        const Integer left = l.Px(c.Start), right = width - l.Px(c.Right);
        const TRichLayout::TLine first = l.Line(0);
        // the line's last character that is not a blank
        Integer last = first.End - 1;
        while (FDoc.GetText()[std::size_t(last)] == u' ') --last;
        // x1 is the right edge of the last visible character: its left edge plus one fixed-pitch
        // width. Blanks at the line's end are left out because they may hang past the margin.
        const Integer x0 = l.PosFromChar(first.Start).X, x1 = l.PosFromChar(last).X + cw;
        switch (c.Alignment) {
        case PFA_LEFT: EXPECT_EQ(x0, left); break;
        case PFA_RIGHT: EXPECT_EQ(x1, right); break;
        // An odd number of spare pixels cannot be halved evenly: 7 splits into 3 and 4, hence the
        // tolerance of one.
        case PFA_CENTER: EXPECT_LE(std::abs((x0 - left) - (right - x1)), 1); break;
        case PFA_JUSTIFY:
            EXPECT_EQ(x0, left);
            EXPECT_EQ(x1, right);
            // the last line is not stretched
            const TRichLayout::TLine end = l.Line(l.LineCount() - 1);
            EXPECT_EQ(l.PosFromChar(end.Start + 1).X - l.PosFromChar(end.Start).X, cw);
            break;
        }
    }
    // spacing: before and after the paragraph, double lines
    TRichParaFormat spaced;
    spaced.SpaceBefore = 240;
    spaced.SpaceAfter = 480;
    spaced.LineSpacingRule = 2;
    Load(u"one two three four five six\rseven", spaced);
    TRichLayout l(FDoc);
    l.SetWidth(10 * cw);
    // The top of the second paragraph in plain "a\rb" is the height of one single-spaced line. It
    // uses its own document because loading into FDoc would change the text under l.
    const Integer single = [&] {
        TRichDocument d;
        d.Load(TRichFragment::FromText(u"a\rb", Mono(), TRichParaFormat()));
        TRichLayout s(d);
        return s.PosFromChar(2).Y;
    }();
    EXPECT_EQ(l.Line(0).Top, l.Px(240));
    EXPECT_EQ(l.Line(1).Top - l.Line(0).Top, 2 * single);
    const Integer second = l.LineOf(FDoc.ParagraphStart(1));
    EXPECT_EQ(l.Line(second).Top, l.Line(second - 1).Top + 2 * single + l.Px(480) + l.Px(240));
    // tabs: to the set stops, then to the half-inch grid
    TRichParaFormat tabs;
    tabs.TabCount = 1;
    tabs.Tabs[0] = 1440;
    Load(u"a\tb\tc", tabs);
    TRichLayout t(FDoc);
    // The "b" goes to the set stop at 1440 and not to the nearer grid stop at 720. The "c" has no
    // set stop left and takes the next multiple of 720, which is 2160.
    EXPECT_EQ(t.PosFromChar(2).X, t.Px(1440));
    EXPECT_EQ(t.PosFromChar(4).X, t.Px(1440 + 720));
}

TEST_F(RichLayoutTest, ZoomScalesTheLines) {
    Load(u"zoom me");
    TRichLayout l(FDoc);
    const Integer plain = l.PosFromChar(7).X;
    l.SetZoom(2, 1);
    // Position 7 is the end of the text, so X is its full width. The tolerance allows one pixel of
    // rounding for each of the seven characters.
    EXPECT_NEAR(l.PosFromChar(7).X, 2 * plain, 7);
    // A zoom of 0 over 0 means no zoom, so the first width must come back exactly.
    l.SetZoom(0, 0);
    EXPECT_EQ(l.PosFromChar(7).X, plain);
}

// A layout kept across edits, with its lines measured before each one (so
// their kept advances would show if they outlived a change), against a
// layout made afresh after it, on random documents and edits of every kind:
// text, character formats (fonts, sizes, effects), paragraph formats,
// width and zoom.
TEST_F(RichLayoutTest, AKeptLayoutAnswersAsAFreshOneAfterEveryChange) {
    std::mt19937 rng(11);
    const String words[] = {u"the ", u"quick ", u"Brown ", u"AVATAR ", u"fox\t", u"jumps ", u"over ", u"a\r",
                            u"lazy ", u"dog. ", u"To ", u"Wave ", u"\x000B", u"office ", u"caf\u00E9 "};
    // Turns everything a layout reports into plain integers, one row per line and a last row of
    // totals, so two layouts compare with a single equality. Asking for Positions also makes the
    // layout measure each line.
    auto snapshot = [](TRichLayout& l) {
        std::vector<std::vector<Integer>> out;
        for (Integer i = 0; i < l.LineCount(); ++i) {
            const TRichLayout::TLine line = l.Line(i);
            std::vector<Integer> v{line.Start, line.End, line.Top, line.Height, line.Ascent, line.Left};
            for (Integer x : l.Positions(i)) v.push_back(x);
            out.push_back(v);
        }
        out.push_back({l.Height(), l.ContentWidth()});
        return out;
    };
    for (int round = 0; round < 12; ++round) {
        String text;
        // The bound is drawn again on every pass, so a text has between 60 and 139 words and the
        // loop uses extra random numbers. Moving the draw out would change every later round.
        for (int w = 0; w < 60 + int(rng() % 80); ++w) text += words[rng() % std::size(words)];
        TRichCharFormat plain;
        Load(text, TRichParaFormat(), plain);
        TRichLayout kept(FDoc);
        Integer width = 80 + Integer(rng() % 400);
        kept.SetWidth(width);
        DWORD zoomNum = 1, zoomDen = 1;
        for (int step = 0; step < 14; ++step) {
            // measure every line, then change something
            snapshot(kept);
            const Integer len = FDoc.Length();
            // The modulus is len + 1, so a can be the end of the text and an empty document does
            // not divide by zero. b is clamped to the length and may equal a, which makes an empty
            // range.
            const Integer a = Integer(rng() % std::uint32_t(len + 1)), b = std::min(len, a + Integer(rng() % 40));
            const int kind = int(rng() % 7);
            SCOPED_TRACE(::testing::Message() << "round " << round << " step " << step << " kind " << kind);
            switch (kind) {
            case 0: FDoc.ReplaceText(a, a, words[rng() % std::size(words)]); break;
            case 1: FDoc.ReplaceText(a, b, u""); break;
            case 2: {
                TRichCharFormat f;
                f.Face = rng() % 2 ? u"Courier New" : u"Times New Roman";
                f.Size = 160 + Integer(rng() % 200);
                f.Effects = rng() % 2 ? CFE_BOLD : CFE_ITALIC;
                // The mask names both bold and italic while the format sets one of them, so the
                // other is cleared over the range.
                FDoc.SetCharFormat(a, b, CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC, f);
                break;
            }
            case 3: {
                TRichParaFormat pf;
                pf.Alignment = Word(1 + rng() % 4);
                pf.StartIndent = Integer(rng() % 3) * 360;
                pf.TabCount = 1;
                pf.Tabs[0] = 500 + Integer(rng() % 2000);
                FDoc.SetParaFormat(a, b, PFM_ALIGNMENT | PFM_STARTINDENT | PFM_TABSTOPS, pf);
                break;
            }
            case 4:
                width = 60 + Integer(rng() % 500);
                kept.SetWidth(width);
                break;
            case 5:
                zoomNum = 1 + DWORD(rng() % 3);
                zoomDen = 1 + DWORD(rng() % 2);
                kept.SetZoom(zoomNum, zoomDen);
                break;
            default:
                // Undo takes back document edits only. Width and zoom belong to the layout, which
                // is why the test tracks them itself for the fresh one.
                if (FDoc.CanUndo()) FDoc.Undo();
                break;
            }
            TRichDocument copy(FDoc);
            TRichLayout fresh(copy);
            fresh.SetWidth(width);
            fresh.SetZoom(zoomNum, zoomDen);
            // Stops at the first difference, because later steps build on this state and the trace
            // then names the change that caused it.
            ASSERT_EQ(snapshot(kept), snapshot(fresh));
        }
    }
}

TEST_F(RichLayoutTest, AnEditLaysOutOnlyTheParagraphsItTouched) {
    String text;
    for (int i = 0; i < 50000; ++i) text += u"a paragraph of some words\r";
    Load(text);
    TRichLayout l(FDoc);
    l.SetWidth(120);
    const Integer lines = l.LineCount();
    const Int64 first = l.ParagraphsLaidOut();
    // The text ends in a paragraph mark, so an empty paragraph follows the 50000 written ones. The
    // counter is a running total, and later checks compare against this value.
    EXPECT_EQ(first, 50001);
    const Integer middle = FDoc.ParagraphStart(25000) + 5;
    FDoc.ReplaceText(middle, middle, u"x");
    // The line query comes before the counter check so that the layout has caught up with the
    // edit. The same order is kept after each edit below.
    EXPECT_EQ(l.LineCount(), lines);
    EXPECT_EQ(l.ParagraphsLaidOut(), first + 1);
    // a new paragraph mark: the one paragraph becomes two
    FDoc.ReplaceText(middle, middle, u"\r");
    EXPECT_EQ(l.LineOf(middle + 1), l.LineOf(middle) + 1);
    EXPECT_EQ(l.ParagraphsLaidOut(), first + 3);
    // a paragraph format
    TRichParaFormat pf;
    pf.Alignment = PFA_RIGHT;
    FDoc.SetParaFormat(middle, middle, PFM_ALIGNMENT, pf);
    // The result is dropped; the call is there to bring the layout up to date before the counter
    // is read. The empty range at middle formats the one paragraph around it.
    l.LineCount();
    EXPECT_EQ(l.ParagraphsLaidOut(), first + 4);
    // undo of everything, then a reload: the lines follow
    while (FDoc.Undo()) {
    }
    EXPECT_EQ(l.LineCount(), lines);
    Load(u"short");
    EXPECT_EQ(l.LineCount(), 1);
}

} // namespace
} // namespace velmora
