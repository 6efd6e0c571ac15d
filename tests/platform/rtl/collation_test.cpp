// The comparison of plain texts (ASCII letters and digits) that skips the
// collator must answer what the collator answers, in every locale: those
// whose contractions touch plain letters (Danish "aa", Czech "ch") keep
// asking the collator. The same holds for printable ASCII, and for the
// summaries of texts' first characters that searches keep.
#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velmora {
namespace {

class PlainCollation : public test::VelmoraTest {};

int IcuCompare(const char* locale, const String& a, const String& b, bool caseSensitive) {
    UErrorCode err = U_ZERO_ERROR;
    UCollator* c = ucol_open(locale, &err);
    if (caseSensitive) {
        ucol_setStrength(c, UCOL_TERTIARY);
        ucol_setAttribute(c, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &err);
    } else {
        ucol_setStrength(c, UCOL_SECONDARY);
    }
    int r = ucol_strcoll(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
    ucol_close(c);
    if (r == UCOL_EQUAL && caseSensitive) r = a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
    return r;
}

TEST_F(PlainCollation, AnswersAsTheCollatorInEveryLocale) {
    std::mt19937 random(27);
    const char16_t alphabet[] = u"aAbBcChHsSzZ019lLyYiIkKoOuUwWvV";
    std::uniform_int_distribution<int> letter(0, int(std::size(alphabet)) - 2), length(0, 6);
    for (const char* locale : {"en_US", "de_DE", "sv_SE", "da_DK", "cs_CZ", "lt_LT", "es_ES", "fi_FI", "tr_TR"}) {
        SetCollationLocale(locale);
        // The orders are read now, not after the thread's first few thousand
        // comparisons, so every comparison below takes the shortcut where it can.
        CollationOrdersPlainKeys(false);
        for (int n = 0; n < 1500; ++n) {
            String a, b;
            for (int k = length(random); k > 0; --k) a += alphabet[letter(random)];
            b = a;
            // Often a near neighbour: the same text with one change.
            if (n % 3 == 0 || b.empty())
                for (int k = length(random); k > 0; --k) b += alphabet[letter(random)];
            else
                b[std::size_t(n) % b.size()] = alphabet[letter(random)];
            SCOPED_TRACE(std::string(locale) + " \"" + std::string(a.begin(), a.end()) + "\" \"" +
                         std::string(b.begin(), b.end()) + "\"");
            ASSERT_EQ(AnsiCompareText(a, b), IcuCompare(locale, a, b, false));
            ASSERT_EQ(AnsiCompareStr(a, b), IcuCompare(locale, a, b, true));
        }
    }
}

// What two summaries decide, as CollationPrefixOf describes it: -1, 0, 1,
// or 2 for nothing.
int Decided(const TCollationPrefix& a, const TCollationPrefix& b, bool caseSensitive) {
    for (int i = 0; i < CollationPrefixChars; ++i) {
        auto place = [i](const TCollationPrefix& p) {
            return int(((i < 9 ? p.High : p.Low) >> (56 - 7 * (i % 9))) & 127);
        };
        if (place(a) != place(b)) return i < std::min(a.Length, b.Length) ? (place(a) < place(b) ? -1 : 1) : 2;
    }
    if (!a.Complete || !b.Complete) return 2;
    if (!caseSensitive) return 0;
    for (int i = 0; i < CollationPrefixChars; ++i) {
        bool ua = (a.Upper >> i) & 1, ub = (b.Upper >> i) & 1;
        if (ua != ub) return ua ? 1 : -1;
    }
    return 0;
}

TEST_F(PlainCollation, PrintableTextsAndTheirSummariesAnswerAsTheCollator) {
    std::mt19937 random(2027);
    // Printable pieces, a few beyond ASCII (accents precomposed and
    // combining, the middle dot of root's "l" contraction, a Danish "aa"),
    // and long shared prefixes to reach past what a summary covers.
    const std::vector<String> pieces = {u"a", u"A", u"b", u"Z", u"l", u"L", u" ", u"-", u"'", u".", u",",
                                        u"0", u"9", u"_", u"~", u"^", u"@", u"[", u"|", u"a", u"aa", u"ch",
                                        u"\u00B7", u"\u00E9", u"\u0301", u"\u00F8", u"ABCDEFGHIJKLMNOP"};
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1), length(0, 9);
    int decided = 0;
    for (const char* locale : {"en_US", "de_DE", "sv_SE", "da_DK", "cs_CZ", "ca_ES", "vi_VN", "th_TH", "fr_CA"}) {
        SetCollationLocale(locale);
        for (int n = 0; n < 1500; ++n) {
            String a;
            for (int k = length(random); k > 0; --k) a += pieces[piece(random)];
            String b = a;
            if (n % 3 == 0 || b.empty())
                for (int k = length(random); k > 0; --k) b += pieces[piece(random)];
            else
                b.insert(std::size_t(n) % (b.size() + 1), pieces[piece(random)]);
            SCOPED_TRACE(std::string(locale) + " \"" + StringToUtf8(a) + "\" \"" + StringToUtf8(b) + "\"");
            for (bool cs : {false, true}) {
                const int expected = IcuCompare(locale, a, b, cs);
                ASSERT_EQ(AnsiCollate(a, b, cs), expected) << "case " << cs;
                TCollationPrefix pa, pb;
                if (!CollationPrefixOf(a, cs, pa) || !CollationPrefixOf(b, cs, pb)) continue;
                const int d = Decided(pa, pb, cs);
                if (d == 2) continue;
                decided += std::string(locale) == "en_US";
                ASSERT_EQ(d, expected) << "summaries, case " << cs;
            }
        }
    }
    // The default locale does offer summaries.
    EXPECT_GT(decided, 1000);
    // A contraction that begins at the last place a summary covers and takes
    // in what follows (Vietnamese "a" and breve is a letter of its own).
    for (const char* locale : {"en_US", "vi_VN", "sv_SE", "ca_ES", "sk_SK"}) {
        SetCollationLocale(locale);
        const String lead = u"ABCDEFGHIJKLMNOPQ";
        for (Char starter : u"aAlLoOcCuU") {
            if (!starter) continue;
            for (const char16_t* mark : {u"\u0306", u"\u0302", u"\u00B7", u"\u0308", u"\u030C", u"h"}) {
                for (const char16_t* other : {u"b", u"z", u"zz", u"\u00B7", u"~", u"a", u"aa"}) {
                    // The other text differs at the starter's place, or after it.
                    const String a = lead + starter + mark + u"x",
                                 b = (other[0] == u'a' ? lead + starter : lead) + other;
                    SCOPED_TRACE(std::string(locale) + " \"" + StringToUtf8(a) + "\" \"" + StringToUtf8(b) + "\"");
                    for (bool cs : {false, true}) {
                        TCollationPrefix pa, pb;
                        if (!CollationPrefixOf(a, cs, pa) || !CollationPrefixOf(b, cs, pb)) continue;
                        const int d = Decided(pa, pb, cs);
                        if (d != 2) {
                            ASSERT_EQ(d, IcuCompare(locale, a, b, cs)) << "summaries, case " << cs;
                        }
                    }
                }
            }
        }
    }
}

// A thread's first comparisons ask the collator, later ones take the
// shortcut once the orders are read: the answers are the same before and
// after, for the same pairs, in a locale whose contractions touch plain
// letters and in one whose do not.
TEST_F(PlainCollation, AnswersBeforeAndAfterTheOrdersAreReadAgree) {
    std::mt19937 random(5);
    const std::vector<String> pieces = {u"a", u"A", u"b", u"Z", u"l", u"L", u" ", u"-", u"0", u"9",
                                        u"aa", u"ch", u"\u00B7", u"\u00E9", u"ABCDEFGHIJKLMNOP"};
    std::uniform_int_distribution<int> piece(0, int(pieces.size()) - 1), length(0, 5);
    std::vector<std::pair<String, String>> pairs;
    for (int n = 0; n < 600; ++n) {
        String a, b;
        for (int k = length(random); k > 0; --k) a += pieces[piece(random)];
        for (int k = length(random); k > 0; --k) b += pieces[piece(random)];
        pairs.emplace_back(a, b);
    }
    for (const char* locale : {"en_US", "da_DK"}) {
        std::vector<int> before, after;
        std::thread([&] {
            SetCollationLocale(locale);
            for (const auto& [a, b] : pairs) {
                before.push_back(AnsiCompareText(a, b));
                before.push_back(AnsiCompareStr(a, b));
            }
            CollationOrdersPlainKeys(true);
            for (const auto& [a, b] : pairs) {
                after.push_back(AnsiCompareText(a, b));
                after.push_back(AnsiCompareStr(a, b));
            }
        }).join();
        SCOPED_TRACE(locale);
        ASSERT_EQ(before.size(), pairs.size() * 2);
        EXPECT_EQ(before, after);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            EXPECT_EQ(before[2 * i], IcuCompare(locale, pairs[i].first, pairs[i].second, false));
            EXPECT_EQ(before[2 * i + 1], IcuCompare(locale, pairs[i].first, pairs[i].second, true));
        }
    }
}

// An object whose destructor compares texts, destroyed when its thread ends
// after that thread's collators are gone: a defined answer (by code units),
// not a read of freed collators.
struct TComparesWhenDestroyed {
    Integer* Result = nullptr;
    ~TComparesWhenDestroyed() {
        if (Result) *Result = AnsiCompareText(u"\u00e9cole", u"Ecrire");
    }
};

TEST_F(PlainCollation, ComparesFromAThreadsLastDestructors) {
    Integer last = 0, first = 0;
    std::thread([&] {
        // Made before the thread's first comparison, so destroyed after its collators.
        thread_local TComparesWhenDestroyed late;
        late.Result = &last;
        first = AnsiCompareText(u"\u00e9cole", u"Ecrire");
    }).join();
    EXPECT_LT(first, 0);
    EXPECT_NE(last, 0);
}

} // namespace
} // namespace velmora
