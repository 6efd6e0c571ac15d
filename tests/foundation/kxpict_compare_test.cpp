// The compiled picture engine against the plain one it replaced
// (kxpict_reference.h), on many generated pictures and texts: the same
// answer, the same text handed back, and the same validity, with and
// without auto-fill, for a validator used once and for one used again.
#include "foundation/kxpict.h"
#include "platform/rtl/unicode.h"
#include "tests/foundation/kxpict_reference.h"
#include "tests/support/fixture.h"

#include <algorithm>
#include <random>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxPictCompareTest : public VelmoraTest {};

// Characters texts are made of: digits, letters of both cases (the literal
// letters of the pictures among them), a space, the usual separators, and a
// few letters beyond ASCII whose case conversion is not one to one.
const String kTextChars = u"0123456789aAbBxXyY -/:().;#\u00e9\u00c9\u00df\u01c5\u0131\u0080\u0081";

class TGenerator {
public:
    explicit TGenerator(unsigned Seed) : FRandom(Seed) {}

    Integer Below(Integer N) { return Integer(FRandom() % unsigned(N)); }
    Char TextChar() { return kTextChars[size_t(Below(Integer(kTextChars.size())))]; }

    // A well-formed picture: elements, groups with alternatives, repetitions
    // with and without count, escapes.
    String Structured(Integer Depth) {
        String s;
        const Integer elements = 1 + Below(5);
        for (Integer e = 0; e < elements; ++e) s += Element(Depth);
        return s;
    }

    // A long picture of single-character elements with optional groups of
    // them, as phone numbers, dates and codes are written.
    String Flat() {
        static const String singles = u"#####??&&~~!@--//  ::aAx()";
        String s;
        const Integer n = 6 + Below(20);
        for (Integer k = 0; k < n; ++k) {
            if (Below(8) == 0) {
                s += u'[';
                for (Integer g = Below(12); g >= 0; --g) s += singles[size_t(Below(Integer(singles.size())))];
                s += u']';
            } else if (Below(12) == 0) {
                s += String(u";") + u"#*[]{},;a"[Below(9)];
            } else {
                s += singles[size_t(Below(Integer(singles.size())))];
            }
        }
        return s;
    }

    // Any characters the language gives a meaning, in any order: unbalanced
    // and out-of-order brackets, stray commas, repetitions of anything.
    String Soup() {
        static const String chars = u"#?&~!@*[]{},;a-x 3";
        String s;
        const Integer n = 1 + Below(12);
        for (Integer k = 0; k < n; ++k) s += chars[size_t(Below(Integer(chars.size())))];
        return s;
    }

    // Counted repetitions of groups whose alternatives rewrite a character
    // and then fail, or match nothing, so that a round may consume nothing
    // yet rewrite the text on the way (and put it back, or not). Letters
    // beyond ASCII compare by case, so a rewritten one can change which
    // alternative matches next.
    String Rewriting(Integer Depth) {
        static const String singles = u"&&~~!?#xY\u00e9\u00c9\u00e9\u00c9 ";
        const Integer pick = Below(Depth > 0 ? 9 : 4);
        if (pick < 4) return String(1, singles[size_t(Below(Integer(singles.size())))]);
        if (pick < 7) {
            String count = Below(4) == 0 ? String() : String(1, Char(u'1' + Below(5)));
            return u"*" + count + Rewriting(Depth - 1);
        }
        String s;
        for (Integer a = 1 + Below(4); a > 0; --a) {
            if (!s.empty() || Below(4) == 0) s += u',';
            for (Integer e = Below(4); e > 0; --e) s += Rewriting(Depth - 1);
        }
        return pick == 7 ? u"{" + s + u"}" : u"[" + s + u"]";
    }

    String RewritingText() {
        static const String chars = u"aAxXyY1 \u00e9\u00c9\u00e9\u00c9\u00df\u0131";
        String s;
        for (Integer n = Below(6); n > 0; --n) s += chars[size_t(Below(Integer(chars.size())))];
        return s;
    }

    // A text the picture would mostly take: one alternative of each group,
    // an optional group taken or not, a repetition a few times; then cut
    // short or changed at one place, or, now and then, random characters.
    String TextFor(const String& Pic) {
        String s;
        if (Below(6) == 0) {
            const Integer n = Below(8);
            for (Integer k = 0; k < n; ++k) s += TextChar();
            return s;
        }
        Sample(Pic, 0, Pic.size(), s);
        if (!s.empty() && Below(3) == 0) s.resize(size_t(Below(Integer(s.size())) + 1));
        if (!s.empty() && Below(5) == 0) s[size_t(Below(Integer(s.size())))] = TextChar();
        if (!s.empty() && Below(6) == 0) s.back() = u' ';
        if (Below(8) == 0) s += TextChar();
        return s;
    }

    // A picture of single-character elements as phone numbers, dates and
    // codes are written, with optional groups after it: one to three in a
    // row at its end (an extension, seconds), now and then one between
    // required parts, or groups nested in one another.
    String OptionalTails() {
        String s = Singles(4 + Below(10));
        if (Below(4) == 0) s += u"[" + Singles(Below(4)) + u"]" + Singles(1 + Below(4));
        if (Below(3) == 0) {
            s += Nest(2 + Below(3));
        } else {
            for (Integer g = 1 + Below(3); g > 0; --g) s += u"[" + Singles(Below(5)) + u"]";
        }
        if (Below(5) == 0) s += Singles(1 + Below(3));
        return s;
    }

    // A text of such a picture in the form the picture writes back (digits,
    // capitals, small letters, literals in the picture's case), each
    // optional group taken or left out; then, half the time, cut short,
    // lengthened, or changed at one place.
    String TypedTextFor(const String& Pic) {
        String s;
        Typed(Pic, 0, Pic.size(), s);
        switch (Below(12)) {
        case 0: if (!s.empty()) s.resize(size_t(Below(Integer(s.size())))); break;
        case 1: if (!s.empty()) s.pop_back(); break;
        case 2: s += TextChar(); break;
        case 3: if (!s.empty()) s[size_t(Below(Integer(s.size())))] = TextChar(); break;
        case 4: if (!s.empty()) s[size_t(Below(Integer(s.size())))] ^= 0x20; break;
        case 5: if (!s.empty()) s.back() = u' '; break;
        default: break;
        }
        return s;
    }

private:
    // Optional groups inside one another, each with elements before and
    // now and then after the group it holds.
    String Nest(Integer Depth) {
        String s = u"[" + Singles(Below(4));
        if (Depth > 1) s += Nest(Depth - 1);
        if (Below(3) == 0) s += Singles(1 + Below(2));
        if (Below(4) == 0) s += u"[" + Singles(1 + Below(3)) + u"]";
        return s + u"]";
    }

    String Singles(Integer N) {
        static const String singles = u"####??&&~~!@--//  ::x()";
        String s;
        for (Integer k = 0; k < N; ++k) {
            if (Below(16) == 0) s += u';';
            s += singles[size_t(Below(Integer(singles.size())))];
        }
        return s;
    }

    void Typed(const String& Pic, size_t From, size_t To, String& Out) {
        static const String anyBelowSmall = u"0A9Z-/ (:";
        for (size_t k = From; k < To; ++k) {
            switch (Pic[k]) {
            case u'#': Out += Char(u'0' + Below(10)); break;
            case u'?': case u'&': Out += Char(u'A' + Below(26)); break;
            case u'~': Out += Char(u'a' + Below(26)); break;
            case u'!': Out += anyBelowSmall[size_t(Below(Integer(anyBelowSmall.size())))]; break;
            case u'@': Out += TextChar(); break;
            case u';': if (++k < To) Out += Pic[k]; break;
            case u'[': {
                const size_t e = ElementEnd(Pic, k, To);
                if (Below(3) != 0) Typed(Pic, k + 1, e - 1, Out);
                k = e - 1;
                break;
            }
            default: Out += Pic[k]; break;
            }
        }
    }

    // Where the element at K ends (brackets matched by kind, escapes
    // skipped; an unmatched closing character is one element).
    static size_t ElementEnd(const String& Pic, size_t K, size_t End) {
        if (K >= End) return End;
        switch (Pic[K]) {
        case u';': return std::min(K + 2, End);
        case u'*': {
            size_t k = K + 1;
            while (k < End && Pic[k] >= u'0' && Pic[k] <= u'9') ++k;
            return ElementEnd(Pic, k, End);
        }
        case u'[': case u'{': {
            Integer depth = 0;
            for (size_t k = K; k < End; ++k) {
                if (Pic[k] == u';') { ++k; continue; }
                if (Pic[k] == u'[' || Pic[k] == u'{') ++depth;
                if ((Pic[k] == u']' || Pic[k] == u'}') && --depth == 0) return k + 1;
            }
            return End;
        }
        default: return K + 1;
        }
    }

    // Appends a text for one alternative of Pic[From, To).
    void Sample(const String& Pic, size_t From, size_t To, String& Out) {
        std::vector<std::pair<size_t, size_t>> alternatives;
        size_t start = From;
        for (size_t k = From; k < To; k = ElementEnd(Pic, k, To))
            if (Pic[k] == u',') {
                alternatives.emplace_back(start, k);
                start = k + 1;
            }
        alternatives.emplace_back(start, To);
        const auto [from, to] = alternatives[size_t(Below(Integer(alternatives.size())))];
        for (size_t k = from; k < to;) {
            const size_t e = ElementEnd(Pic, k, to);
            Item(Pic, k, e, Out);
            k = e;
        }
    }

    void Item(const String& Pic, size_t K, size_t E, String& Out) {
        switch (Pic[K]) {
        case u'#': Out += Char(u'0' + Below(10)); break;
        case u'?': case u'&': case u'~': Out += u"aBxY\u00e9\u00df"[Below(6)]; break;
        case u'!': case u'@': Out += TextChar(); break;
        case u';': if (K + 1 < E) Out += Pic[K + 1]; break;
        case u'*': {
            size_t k = K + 1;
            Integer n = 0;
            while (k < E && Pic[k] >= u'0' && Pic[k] <= u'9') n = n * 10 + (Pic[k++] - u'0');
            if (k == K + 1) n = Below(4);
            for (Integer r = 0; r < n && r < 6; ++r) Item(Pic, k, E, Out);
            break;
        }
        case u'[':
            if (Below(2) == 0) break;
            [[fallthrough]];
        case u'{':
            if (E - K >= 2 && (Pic[E - 1] == u']' || Pic[E - 1] == u'}')) Sample(Pic, K + 1, E - 1, Out);
            break;
        case u']': case u'}': case u',': break;
        default: Out += Below(5) == 0 ? Char(Pic[K] ^ 0x20) : Pic[K]; break;
        }
    }

    String Element(Integer Depth) {
        static const String singles = u"#####??&&~~!@--//  ::aAx()";
        const Integer pick = Below(Depth > 0 ? 14 : 10);
        if (pick < 8) return String(1, singles[size_t(Below(Integer(singles.size())))]);
        if (pick == 8) return String(u";") + u"#*[]{},;a"[Below(9)];
        if (pick == 9) return String(u"#");
        if (pick == 10) return u"[" + Alternatives(Depth - 1) + u"]";
        if (pick == 11) return u"{" + Alternatives(Depth - 1) + u"}";
        String count;
        if (Below(2) == 0) count = String(1, Char(u'1' + Below(3)));
        return u"*" + count + Element(Depth - 1);
    }

    String Alternatives(Integer Depth) {
        String s = Below(8) == 0 ? String() : Structured(Depth);
        while (Below(3) == 0) s += u"," + (Below(6) == 0 ? String() : Structured(Depth));
        return s;
    }

    std::mt19937 FRandom;
};

const char* ResultName(TkxPicResult r) {
    static const char* names[] = {"prComplete", "prIncomplete", "prEmpty",      "prError",
                                  "prSyntax",   "prAmbiguous",  "prIncompNoFill"};
    return names[r];
}

// One comparison: a fresh pair of engines, then the same pair again on the
// same text (a reused validator answers the same).
void Compare(TkxPictureValidator& Fast, reference::TPictureReference& Plain, const String& Text, bool Fill,
             Integer& Failures) {
    String a = Text, b = Text;
    const TkxPicResult ra = Fast.Picture(a, Fill);
    const TkxPicResult rb = Plain.Picture(b, Fill);
    String c = Text, d = Text;
    const bool va = Fast.IsValidInput(c, !Fill), vb = Plain.IsValidInput(d, !Fill);
    const bool valid = Fast.IsValid(Text), plainValid = Plain.IsValid(Text);
    if (ra != rb || a != b || va != vb || c != d || valid != plainValid) {
        if (++Failures <= 20)
            ADD_FAILURE() << "picture \"" << StringToUtf8(Fast.Pic) << "\" text \"" << StringToUtf8(Text) << "\""
                          << (Fill ? " auto-fill" : "") << ": " << ResultName(ra) << " \"" << StringToUtf8(a)
                          << "\", plain " << ResultName(rb) << " \"" << StringToUtf8(b) << "\"" << " valid " << valid
                          << "/" << plainValid << " input " << va << "/" << vb;
    }
}

TEST_F(KxPictCompareTest, GeneratedPicturesAnswerAsThePlainEngine) {
    TGenerator gen(20261227);
    Integer failures = 0, cases = 0;
    for (Integer p = 0; p < 30000 && failures < 20; ++p) {
        const String pic = p % 4 == 3 ? gen.Soup() : p % 4 == 2 ? gen.Flat() : gen.Structured(1 + gen.Below(3));
        const bool fill = gen.Below(2) == 0;
        TkxPictureValidator fast(pic, fill);
        reference::TPictureReference plain(pic, fill);
        ASSERT_EQ(fast.Status, plain.Status) << StringToUtf8(pic);
        for (Integer t = 0; t < 4; ++t) {
            const String text = gen.TextFor(pic);
            for (bool f : {false, true}) {
                Compare(fast, plain, text, f, failures);
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 200000);
}

TEST_F(KxPictCompareTest, RepetitionsOfRewritingAlternativesAnswerAsThePlainEngine) {
    TGenerator gen(28);
    Integer failures = 0;
    for (Integer p = 0; p < 6000 && failures < 20; ++p) {
        String pic;
        for (Integer e = 1 + gen.Below(3); e > 0; --e) pic += gen.Rewriting(1 + gen.Below(4));
        const bool fill = gen.Below(2) == 0;
        TkxPictureValidator fast(pic, fill);
        reference::TPictureReference plain(pic, fill);
        ASSERT_EQ(fast.Status, plain.Status) << StringToUtf8(pic);
        for (Integer t = 0; t < 6; ++t) {
            const String text = t % 2 ? gen.TextFor(pic) : gen.RewritingText();
            for (bool f : {false, true}) Compare(fast, plain, text, f, failures);
        }
    }
}

// Complete texts as typed whose optional groups at the end are left out
// (the common check of a phone number without its extension), and the
// shapes beside them: groups left out in the middle, nested groups, texts one
// character short or long or changed, with and without auto-fill; and each
// text again in the form the plain engine hands back.
TEST_F(KxPictCompareTest, TypedTextsOfPicturesWithOptionalTailsAnswerAsThePlainEngine) {
    TGenerator gen(27);
    Integer failures = 0, complete = 0, cases = 0;
    for (Integer p = 0; p < 8000 && failures < 20; ++p) {
        const String pic = gen.OptionalTails();
        const bool fill = gen.Below(2) == 0;
        TkxPictureValidator fast(pic, fill);
        reference::TPictureReference plain(pic, fill);
        ASSERT_EQ(fast.Status, plain.Status) << StringToUtf8(pic);
        for (Integer t = 0; t < 6; ++t) {
            const String text = gen.TypedTextFor(pic);
            for (bool f : {false, true}) {
                Compare(fast, plain, text, f, failures);
                String back = text;
                const TkxPicResult r = plain.Picture(back, f);
                complete += r == prComplete;
                if (back != text) Compare(fast, plain, back, f, failures);
                ++cases;
            }
        }
    }
    // Most texts must be complete, or the path under test is not reached.
    EXPECT_GT(complete, cases / 3);
}

// Every picture of up to five characters the language gives a meaning
// (brackets closed out of order, groups cut by commas, repetitions of
// closing characters), against a handful of short texts.
TEST_F(KxPictCompareTest, EveryShortPictureAnswersAsThePlainEngine) {
    const String chars = u"#a[]{},*;";
    const String texts[] = {u"1", u"a", u"1a", u"a1", u"11", u" ", u"1 ", u"A;"};
    Integer failures = 0;
    std::vector<Integer> digits;
    for (Integer length = 1; length <= 5 && failures < 20; ++length) {
        digits.assign(size_t(length), 0);
        for (;;) {
            String pic;
            for (Integer d : digits) pic += chars[size_t(d)];
            for (bool fill : {false, true}) {
                TkxPictureValidator fast(pic, fill);
                reference::TPictureReference plain(pic, fill);
                ASSERT_EQ(fast.Status, plain.Status) << StringToUtf8(pic);
                if (fast.isSyntaxError()) break;
                for (const String& text : texts) Compare(fast, plain, text, fill, failures);
            }
            size_t k = 0;
            while (k < digits.size() && ++digits[k] == Integer(chars.size())) digits[k++] = 0;
            if (k == digits.size()) break;
        }
    }
}

} // namespace
} // namespace velmora
