/*
 * Tests TRichDocument on its own, with no control around it. Most tests make a few edits by
 * character position and compare the text, or the form that Dump gives, with results worked out by
 * hand; a paragraph mark takes one position. The last two tests make random edits to the document
 * and to a plain model side by side and compare them as they go. Each edit must reach both in the
 * same step, since later ranges are drawn from the model's length.
 */
#include "platform/richtext/richdoc.h"

#include "platform/richtext/richedit_messages.h"
#include "tests/platform/richtext/richdump.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace velmora {
namespace {

using test::Dump;

class RichDocTest : public test::VelmoraTest {};

TRichCharFormat Bold() {
    TRichCharFormat f;
    f.Effects |= CFE_BOLD;
    return f;
}

TRichParaFormat Centred() {
    TRichParaFormat p;
    p.Alignment = PFA_CENTER;
    return p;
}

TEST_F(RichDocTest, ParagraphsEndWithCRAndTheLastHasNone) {
    TRichDocument d;
    EXPECT_EQ(d.ParagraphCount(), 1);
    // CRLF and a lone LF each become one CR, so the seven units given are stored as six. The final
    // CR opens a fourth, empty paragraph that starts and ends at 6.
    d.ReplaceText(0, 0, u"a\r\nb\nc\r");
    EXPECT_EQ(d.GetText(), u"a\rb\rc\r");
    ASSERT_EQ(d.ParagraphCount(), 4);
    EXPECT_EQ(d.ParagraphStart(3), 6);
    EXPECT_EQ(d.ParagraphEnd(3), 6);
    // The end leaves out the mark: a is at 0 and its mark at 1. Position 1 still belongs to
    // paragraph 0, and paragraph 1 begins at 2.
    EXPECT_EQ(d.ParagraphEnd(0), 1);
    EXPECT_EQ(d.ParagraphOf(1), 0);
    EXPECT_EQ(d.ParagraphOf(2), 1);
    EXPECT_EQ(d.ParagraphOf(6), 3);
}

TEST_F(RichDocTest, AParagraphFormatBelongsToItsMark) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"one\rtwo\rthree");
    d.SetParaFormat(4, 4, PFM_ALIGNMENT, Centred());
    EXPECT_EQ(Dump(d), "[](one)\n[al=3](two)\n[](three)");
    // deleting the first mark joins under the second paragraph's format
    d.ReplaceText(2, 5, u"");
    // Range 2..5 held e, the mark at 3 and t. The mark at 7 was kept, and its centring now covers
    // the joined paragraph.
    EXPECT_EQ(Dump(d), "[al=3](onwo)\n[](three)");
    // a new mark typed inside a paragraph copies its format to both halves
    d.ReplaceText(2, 2, u"\r");
    EXPECT_EQ(Dump(d), "[al=3](on)\n[al=3](wo)\n[](three)");
    // a range ending just after a mark does not reach the next paragraph
    d.SetParaFormat(0, 3, PFM_ALIGNMENT, TRichParaFormat());
    EXPECT_EQ(Dump(d), "[](on)\n[al=3](wo)\n[](three)");
}

TEST_F(RichDocTest, CharFormatsAgreeOnlyWhereTheRangeDoes) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"plain bold");
    d.SetCharFormat(6, 10, CFM_BOLD, Bold());
    TRichCharFormat red;
    // While CFE_AUTOCOLOR is set the colour is not in use, so the bit has to go for the red to
    // count.
    red.Effects &= ~CFE_AUTOCOLOR;
    red.Color = RGB(255, 0, 0);
    d.SetCharFormat(0, 8, CFM_COLOR, red);
    EXPECT_EQ(Dump(d), "[](plain |cf=FF0000)(bo|b cf=FF0000)(ld|b)");
    TRichCharFormat f;
    // The returned mask holds the attributes that are the same across the range. 4..8 crosses the
    // start of bold at 6 and loses CFM_BOLD; 6..10 crosses the end of red at 8 and loses
    // CFM_COLOR.
    EXPECT_EQ(d.GetCharFormat(0, 5, CFM_ALL2, f), CFM_ALL2);
    EXPECT_EQ(d.GetCharFormat(4, 8, CFM_ALL2, f), CFM_ALL2 & ~CFM_BOLD);
    EXPECT_EQ(d.GetCharFormat(6, 10, CFM_ALL2, f), CFM_ALL2 & ~CFM_COLOR);
    EXPECT_TRUE(f.Effects & CFE_BOLD);
    // an empty range answers the format typing would take: the one before
    EXPECT_EQ(d.GetCharFormat(7, 7, CFM_ALL2, f), CFM_ALL2);
    EXPECT_TRUE(f.Effects & CFE_BOLD);
    EXPECT_FALSE(f.Effects & CFE_AUTOCOLOR);
    // Takes the format of the d at 9, bold without red, so the last run grows and no fourth one
    // appears.
    d.ReplaceText(10, 10, u"!");
    EXPECT_EQ(Dump(d), "[](plain |cf=FF0000)(bo|b cf=FF0000)(ld!|b)");
}

TEST_F(RichDocTest, ParaFormatMaskCoversAllParagraphs) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"a\rb\rc");
    TRichParaFormat p;
    p.StartIndent = 720;
    p.TabCount = 40; // cut to 32
    for (Integer i = 0; i < 32; ++i) p.Tabs[i] = (i + 1) * 100;
    d.SetParaFormat(0, 3, PFM_STARTINDENT | PFM_TABSTOPS, p);
    TRichParaFormat got;
    EXPECT_EQ(d.GetParaFormat(0, 3, PFM_ALL2, got), PFM_ALL2);
    EXPECT_EQ(got.TabCount, 32);
    // The third paragraph has default indents and no tabs. Both PFM_STARTINDENT and
    // PFM_OFFSETINDENT drop out, since the two masks speak of the one StartIndent value.
    EXPECT_EQ(d.GetParaFormat(0, 5, PFM_ALL2, got), PFM_ALL2 & ~(PFM_STARTINDENT | PFM_OFFSETINDENT | PFM_TABSTOPS));
    // relative start indent
    p.StartIndent = -120;
    // With this mask the value is added to what is there: 720 - 120 = 600.
    d.SetParaFormat(0, 0, PFM_OFFSETINDENT, p);
    EXPECT_EQ(d.ParaFormat(0).StartIndent, 600);
    // spacing rules 5 with 30 twentieths is one and a half lines
    p.LineSpacingRule = 5;
    p.LineSpacing = 30;
    d.SetParaFormat(4, 4, PFM_LINESPACING, p);
    EXPECT_EQ(d.ParaFormat(2).LineSpacingRule, 1);
    EXPECT_EQ(d.ParaFormat(2).LineSpacing, 0);
}

TEST_F(RichDocTest, UndoAndRedoRestoreTextAndFormats) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"hello world");
    const std::string s0 = Dump(d);
    d.SetCharFormat(0, 5, CFM_BOLD, Bold());
    const std::string s1 = Dump(d);
    d.SetParaFormat(0, 0, PFM_ALIGNMENT, Centred());
    const std::string s2 = Dump(d);
    d.ReplaceText(5, 11, u"\rthere");
    const std::string s3 = Dump(d);
    // typed text takes the format of the character before it
    EXPECT_EQ(s3, "[al=3](hello|b)\n[al=3](there|b)");
    const std::string states[] = {s0, s1, s2, s3};
    for (Integer i = 3; i > 0; --i) {
        ASSERT_TRUE(d.Undo());
        EXPECT_EQ(Dump(d), states[i - 1]);
    }
    ASSERT_TRUE(d.Undo()); // the typing itself
    EXPECT_EQ(d.GetText(), u"");
    EXPECT_FALSE(d.CanUndo());
    for (Integer i = 0; i < 4; ++i) {
        ASSERT_TRUE(d.Redo());
        EXPECT_EQ(Dump(d), states[i]);
    }
    EXPECT_FALSE(d.CanRedo());
    // a new edit drops what could be redone
    d.Undo();
    // The undo just above leaves a step to redo; without it CanRedo would be false anyway and the
    // check would prove nothing.
    d.ReplaceText(0, 0, u"x");
    EXPECT_FALSE(d.CanRedo());
}

TEST_F(RichDocTest, TypingIsOneUndoStep) {
    TRichDocument d;
    d.SetTyping(true);
    for (Char c : String(u"abc")) d.ReplaceText(d.GetCaret(), d.GetCaret(), String(1, c));
    // Ends the group, so d becomes a step of its own and the first undo takes back d alone.
    d.SetTyping(false);
    d.ReplaceText(3, 3, u"d");
    d.Undo();
    EXPECT_EQ(d.GetText(), u"abc");
    d.Undo();
    EXPECT_EQ(d.GetText(), u"");
    // Three separate inserts under a limit of two push out the oldest step, so the 1 can no longer
    // be undone.
    d.SetUndoLimit(2);
    for (Char c : String(u"123")) d.ReplaceText(d.Length(), d.Length(), String(1, c));
    EXPECT_TRUE(d.Undo());
    EXPECT_TRUE(d.Undo());
    EXPECT_FALSE(d.Undo());
    EXPECT_EQ(d.GetText(), u"1");
}

TEST_F(RichDocTest, ProtectedTextRefusesEditsButNotLoads) {
    TRichDocument d;
    d.ReplaceText(0, 0, u"abcdef");
    TRichCharFormat prot;
    prot.Effects |= CFE_PROTECTED;
    ASSERT_TRUE(d.SetCharFormat(2, 4, CFM_PROTECTED, prot)); // protecting needs no leave
    // Touches tells whether the edit meets c or d, the protected characters at 2..4. An empty
    // range counts when it lies strictly inside, as 3 does; at either edge, 2 or 4, text can be
    // typed.
    struct TCase {
        Integer Start, End;
        Boolean Touches;
    };
    for (const TCase& c : {TCase{0, 2, false}, TCase{1, 3, true}, TCase{3, 3, true}, TCase{2, 2, false},
                           TCase{4, 4, false}, TCase{4, 6, false}, TCase{0, 6, true}}) {
        SCOPED_TRACE(testing::Message() << c.Start << ".." << c.End);
        EXPECT_EQ(d.TouchesProtected(c.Start, c.End), c.Touches);
        EXPECT_EQ(d.ReplaceText(c.Start, c.End, u"x"), !c.Touches);
        // A refused edit records nothing, so an undo then would take back the step before it, the
        // protection itself.
        if (!c.Touches) d.Undo();
        EXPECT_EQ(d.GetText(), u"abcdef");
    }
    EXPECT_EQ(d.GetText(), u"abcdef");
    // formatting protected text asks too
    EXPECT_FALSE(d.SetCharFormat(0, 6, CFM_BOLD, Bold()));
    std::vector<std::pair<Integer, Integer>> asked;
    d.OnProtected = [&asked](Integer s, Integer e) {
        asked.push_back({s, e});
        return true;
    };
    EXPECT_TRUE(d.ReplaceText(3, 5, u"Z"));
    EXPECT_EQ(d.GetText(), u"abcZf");
    // One edit asks once, with the whole range 3..5 rather than the protected part 3..4.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(3, 5));
    d.OnProtected = nullptr;
    // The c still in the text is protected and no handler is set, yet a load replaces it. It also
    // clears the undo history and the modified flag.
    d.Load(TRichFragment::FromText(u"loaded", TRichCharFormat(), TRichParaFormat()));
    EXPECT_EQ(d.GetText(), u"loaded");
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(d.GetModified());
}

TEST_F(RichDocTest, TheLimitCutsInsertedText) {
    TRichDocument d;
    d.SetLimit(5);
    Boolean cut = false;
    // The limit counts stored characters: the text is eight long once CRLF has become one CR, and
    // the first five stay.
    EXPECT_TRUE(d.ReplaceText(0, 0, u"abc\r\ndefg", TRichDocument::esUser, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(d.GetText(), u"abc\rd");
    EXPECT_EQ(d.ParagraphCount(), 2);
    EXPECT_FALSE(d.ReplaceText(5, 5, u"x", TRichDocument::esUser, &cut));
    EXPECT_TRUE(cut);
    // replacing keeps within it: two out, two in
    EXPECT_TRUE(d.ReplaceText(0, 2, u"XYZ", TRichDocument::esUser, &cut));
    EXPECT_TRUE(cut);
    EXPECT_EQ(d.GetText(), u"XYc\rd");
    // a surrogate pair is never split
    d.SetLimit(7);
    // The length is 5, so two units are free. The 1 takes one and the pair needs two, so the pair
    // is dropped whole and the length stops at 6.
    d.ReplaceText(5, 5, u"1\U0001F600");
    EXPECT_EQ(d.GetText(), u"XYc\rd1");
}

TEST_F(RichDocTest, ObjectsMoveWithTheirPlaceholders) {
    TRichDocument d;
    TRichObject pic;
    pic.Header = "\\dibitmap0";
    pic.Data = {1, 2, 3};
    d.AppendText(u"ab", 2, TRichCharFormat());
    d.AppendObject(pic, TRichCharFormat());
    d.AppendText(u"cd", 2, TRichCharFormat());
    ASSERT_NE(d.ObjectAt(2), nullptr);
    d.ReplaceText(0, 1, u"xyz");
    EXPECT_EQ(d.ObjectAt(2), nullptr);
    ASSERT_NE(d.ObjectAt(4), nullptr);
    EXPECT_EQ(d.ObjectAt(4)->Data, (std::vector<Byte>{1, 2, 3}));
    // 3..6 covers b, the placeholder and c. The object goes with its placeholder and has to return
    // with it on undo.
    d.ReplaceText(3, 6, u"");
    EXPECT_EQ(d.ObjectCount(), 0);
    d.Undo();
    ASSERT_NE(d.ObjectAt(4), nullptr);
    EXPECT_EQ(d.ObjectAt(4)->Header, "\\dibitmap0");
    // a placeholder typed as text is an empty object of its own
    d.ReplaceText(0, 0, u"\uFFFC");
    EXPECT_EQ(d.ObjectCount(), 2);
    // The typed placeholder is at 0 and has pushed the picture from 4 to 5, which the half-open
    // range 0..5 leaves out.
    EXPECT_EQ(d.ObjectsIn(0, 5), 1);
}

// The text's gap against a plain string: edits, single characters, ranges
// and windows read between them in any order, the whole text only now and
// then, so the gap moves about as typing and painting move it.
TEST_F(RichDocTest, TheGapNeverShowsInTheText) {
    std::mt19937 rng(11);
    TRichDocument d;
    String text;
    Integer edited = 0; // where the last edit ended: the gap is there
    for (Integer step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const Integer len = Integer(text.size());
        // The + 1 lets a be the end of the text and keeps the divisor from being zero when the
        // text is empty.
        Integer a = Integer(rng() % (len + 1));
        Integer b = a + Integer(rng() % std::min(len - a + 1, 8));
        if (rng() % 2) {
            // a range about the gap
            edited = std::min(edited, len);
            // Reaches up to five characters to either side of the last edit, held inside the text,
            // so that reads often span the gap.
            a = std::max(edited - Integer(rng() % 6), 0);
            b = std::min(edited + Integer(rng() % 6), len);
        }
        switch (rng() % 6) {
        case 0:
        case 1: {
            // typing and deleting near the last place, or anywhere
            String s;
            // Fifteen times in sixteen this gives up to two characters, otherwise up to 4999, so
            // small edits mix with large inserts.
            for (Integer k = Integer(rng() % (rng() % 16 ? 3 : 5000)); k > 0; --k)
                s.push_back(rng() % 9 ? Char(u'a' + rng() % 26) : u'\r');
            ASSERT_EQ(d.ReplaceText(a, b, s, TRichDocument::esLoad), !(s.empty() && a == b));
            text.replace(std::size_t(a), std::size_t(b - a), s);
            edited = a + Integer(s.size());
            break;
        }
        case 2:
            if (len) {
                ASSERT_EQ(d.CharAt(a % len), text[std::size_t(a % len)]);
            }
            break;
        case 3: {
            const TTextWindow w = d.TextWindow(a, b);
            ASSERT_EQ(String(w.View), text.substr(std::size_t(a), std::size_t(b - a)));
            if (b > a) {
                // The window is indexed by document position, not from its own start: w[b - 1] is
                // its last character.
                ASSERT_EQ(w[b - 1], text[std::size_t(b - 1)]);
            }
            break;
        }
        case 4:
            // Asks for 40 past b, which may lie beyond the end; the range must be cut off there
            // just as substr does.
            ASSERT_EQ(d.GetTextRange(a, b + 40), text.substr(std::size_t(a), std::size_t(b + 40 - a)));
            break;
        default:
            if (rng() % 20 == 0) {
                ASSERT_EQ(d.GetText(), text);
            }
            break;
        }
        ASSERT_EQ(d.Length(), Integer(text.size()));
    }
    EXPECT_EQ(d.GetText(), text);
    // a copy and a comparison see the text, not the gap
    d.ReplaceText(d.Length() / 2, d.Length() / 2, u"x", TRichDocument::esLoad);
    text.insert(text.size() / 2, u"x");
    TRichDocument copy(d);
    EXPECT_EQ(copy.GetText(), text);
    EXPECT_TRUE(copy.SameContent(d));
}

// The runs and paragraph tables against the plain model: a format per
// character, one per paragraph mark.
TEST_F(RichDocTest, EditsAgreeWithAPlainModel) {
    std::mt19937 rng(7);
    TRichDocument d;
    String text;
    std::vector<DWORD> effects; // per character
    auto check = [&](Integer step) {
        ASSERT_EQ(d.GetText(), text) << step;
        for (Integer i = 0; i < Integer(text.size()); ++i)
            ASSERT_EQ(d.CharFormatAt(i).Effects & 0xFF, effects[std::size_t(i)]) << step << " at " << i;
        Integer paras = 1;
        for (Integer i = 0; i < Integer(text.size()); ++i) {
            if (text[std::size_t(i)] == u'\r') {
                ASSERT_EQ(d.ParagraphStart(paras++), i + 1) << step;
            }
        }
        ASSERT_EQ(d.ParagraphCount(), paras) << step;
        // runs stay merged: one per change of format
        Integer runs = 1;
        // Adds one wherever neighbours differ: effects 1, 1, 2 give 2 runs, and empty text counts
        // as one. This equals RunCount because the test varies no attribute outside the low byte
        // of Effects.
        for (std::size_t i = 1; i < effects.size(); ++i) runs += effects[i] != effects[i - 1];
        ASSERT_EQ(d.RunCount(), runs) << step;
    };
    std::vector<std::pair<String, std::vector<DWORD>>> history{{text, effects}};
    // Above the 800 steps made here, so no step is dropped and undo can reach the empty text.
    d.SetUndoLimit(1000);
    for (Integer step = 0; step < 800; ++step) {
        const Integer len = Integer(text.size());
        const Integer a = len ? Integer(rng() % (len + 1)) : 0;
        const Integer b = a + (len - a ? Integer(rng() % (len - a + 1)) : 0);
        switch (rng() % 4) {
        case 3: {
            // typing a character in the format before it, or deleting one
            if (len && rng() % 2) {
                const Integer at = Integer(rng() % len);
                d.ReplaceText(at, at + 1, u"");
                text.erase(std::size_t(at), 1);
                effects.erase(effects.begin() + at);
                break;
            }
            // Asks the document for the format, so that the model records the same effects the
            // typed character gets.
            TRichCharFormat f = d.InsertFormatAt(a);
            const String s(1, rng() % 8 ? Char(u'a' + rng() % 26) : u'\r');
            d.Replace(a, a, TRichFragment::FromText(s, f, TRichParaFormat()));
            text.insert(std::size_t(a), s);
            effects.insert(effects.begin() + a, f.Effects & 0xFF);
            break;
        }
        case 0: {
            String s;
            for (Integer k = Integer(rng() % 5); k > 0; --k) s.push_back(rng() % 4 ? Char(u'a' + rng() % 26) : u'\r');
            if (s.empty() && a == b) continue;
            TRichCharFormat f;
            // Replaces the low byte with a mix of bold and italic, values 1 and 2, and keeps the
            // higher default bits such as the automatic colours.
            f.Effects = (f.Effects & ~0xFFu) | DWORD(rng() % 4);
            TRichFragment frag = TRichFragment::FromText(s, f, TRichParaFormat());
            d.Replace(a, b, frag);
            text.replace(std::size_t(a), std::size_t(b - a), s);
            effects.erase(effects.begin() + a, effects.begin() + b);
            effects.insert(effects.begin() + a, s.size(), f.Effects & 0xFF);
            break;
        }
        case 1: {
            if (a == b) continue;
            TRichCharFormat f;
            f.Effects = (f.Effects & ~0xFFu) | DWORD(rng() % 4);
            d.SetCharFormat(a, b, CFM_BOLD | CFM_ITALIC, f);
            for (Integer i = a; i < b; ++i)
                effects[std::size_t(i)] = (effects[std::size_t(i)] & ~3u) | (f.Effects & 3);
            break;
        }
        default:
            if (a == b) continue;
            d.ReplaceText(a, b, u"");
            text.erase(std::size_t(a), std::size_t(b - a));
            effects.erase(effects.begin() + a, effects.begin() + b);
            break;
        }
        check(step);
        history.push_back({text, effects});
    }
    // undo walks back through the states that were made, in order
    auto effectsOf = [&d]() {
        std::vector<DWORD> e;
        for (Integer i = 0; i < d.Length(); ++i) e.push_back(d.CharFormatAt(i).Effects & 0xFF);
        return e;
    };
    std::size_t at = history.size() - 1;
    // Neighbouring entries in history can be equal, so undo steps need not match them one to one.
    // at moves down until an entry matches and does not go back up, which is what proves the
    // order; a state that was not made runs it down to 0 and fails.
    while (d.CanUndo()) {
        d.Undo();
        const std::pair<String, std::vector<DWORD>> now{d.GetText(), effectsOf()};
        while (at > 0 && history[at] != now) --at;
        ASSERT_EQ(history[at], now);
    }
    EXPECT_EQ(d.GetText(), u"");
    while (d.CanRedo()) d.Redo();
    EXPECT_EQ(d.GetText(), text);
    EXPECT_EQ(effectsOf(), effects);
}

} // namespace
} // namespace velmora
