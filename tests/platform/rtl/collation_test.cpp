// The comparison of plain texts (ASCII letters and digits) that skips the
// collator must answer what the collator answers, in every locale: those
// whose contractions touch plain letters (Danish "aa", Czech "ch") keep
// asking the collator.
#include "platform/rtl/casing.h"
#include "tests/support/fixture.h"

#include <unicode/ucol.h>

#include <random>
#include <string>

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

} // namespace
} // namespace velmora
