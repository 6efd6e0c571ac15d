// The compiled date-time formatter against the plain one it replaced: the
// same text for generated formats, values and settings, the cache seeing
// changed settings, and formats too long to cache.
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/platform/rtl/datetime_format_reference.h"
#include "tests/support/fixture.h"

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace velmora {
namespace {

class CompiledDateTimeFormat : public test::VelmoraTest {};

// Pieces formats are made of: every specifier, its neighbours in case, the
// am/pm markers, quotes (also unterminated), separators and plain letters.
const Char* const kPieces[] = {
    u"d",  u"dd",  u"ddd",  u"dddd", u"ddddd", u"dddddd", u"D",    u"m",     u"mm",   u"mmm",  u"mmmm",
    u"M",  u"MM",  u"y",    u"yy",   u"yyyy",  u"Y",      u"e",    u"ee",    u"g",    u"gg",   u"h",
    u"hh", u"H",   u"n",    u"nn",   u"s",     u"ss",     u"z",    u"zzz",   u"t",    u"tt",   u"c",
    u"C",  u"am/pm", u"AM/PM", u"a/p", u"A/P", u"ampm",   u"AMPM", u"a",     u"A",    u"/",    u":",
    u"-",  u" ",   u".",    u",",    u"'",     u"\"",     u"'lit'", u"\"q\"", u"x",    u"Q",    u"é",
    u"w",  u"hh:mm", u"h:m", u"mm:ss"};

TFormatSettings Odd() {
    TFormatSettings s = TFormatSettings::EnglishUS();
    s.DateSeparator = u'-';
    s.TimeSeparator = u'.';
    s.ShortDateFormat = u"yyyy/mm/dd 'at' c"; // names a format that names it again
    s.LongDateFormat = u"dddddd dddd";
    s.ShortTimeFormat = u"hh 'Uhr'";
    s.LongTimeFormat = u"tt ampm 'x'";
    s.TimeAMString = u"vorm.";
    s.TimePMString = u"";
    return s;
}

TEST_F(CompiledDateTimeFormat, GivesThePlainFormattersTextForGeneratedFormats) {
    const TFormatSettings settings[] = {TFormatSettings::EnglishUS(), TFormatSettings::German(), Odd()};
    std::mt19937 random(20261227);
    std::uniform_int_distribution<int> piece(0, int(std::size(kPieces)) - 1);
    std::uniform_int_distribution<int> length(0, 8);
    std::uniform_real_distribution<double> day(-693593.0, 2958465.0);
    const TDateTime fixed[] = {0.0, 45000.5, 45000.0, -1.25, 2958465.999, 1.0 / 86400000.0, 36526.999999};
    int compared = 0;
    for (int f = 0; f < 3000; ++f) {
        String format;
        for (int n = length(random); n > 0; --n) format += kPieces[piece(random)];
        for (const TFormatSettings& s : settings) {
            for (int v = 0; v < 6; ++v) {
                const TDateTime value = v < 3 ? fixed[(f + v) % std::size(fixed)] : day(random);
                SCOPED_TRACE(testing::Message() << "format \"" << StringToUtf8(format) << "\" value " << value);
                ASSERT_EQ(FormatDateTime(format, value, s), reference::FormatDateTime(format, value, s));
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 3000 * 3 * 6);
}

TEST_F(CompiledDateTimeFormat, EveryPartOfTheCalendarMatchesDecodeDate) {
    const TFormatSettings s = TFormatSettings::EnglishUS();
    const String format = u"yyyy-mm-dd ddd";
    for (Int64 day = -693593; day <= 2958465; day += (day < -693000 || day > 2958000) ? 1 : 13) {
        const TDateTime value = TDateTime(day) + (day < 0 ? -0.25 : 0.75);
        ASSERT_EQ(FormatDateTime(format, value, s), reference::FormatDateTime(format, value, s)) << day;
    }
}

// The formatter splits the day in closed form; DecodeDateFully walks the
// months. Every day of the calendar, with its weekday, must agree.
TEST_F(CompiledDateTimeFormat, EveryDayOfTheCalendarSplitsAsDecodeDateFully) {
    const TFormatSettings s = TFormatSettings::EnglishUS();
    const String format = u"yyyymmdd ddd";
    Int64 checked = 0;
    for (Int64 day = -693593; day <= 2958465; ++day) {
        const TDateTime value = TDateTime(day);
        Word y, m, d, dow;
        DecodeDateFully(value, y, m, d, dow);
        const String text = FormatDateTime(format, value, s);
        ASSERT_EQ(text.size(), 12u) << day;
        const unsigned ymd = unsigned(text[0] - u'0') * 10000000 + unsigned(text[1] - u'0') * 1000000 +
                             unsigned(text[2] - u'0') * 100000 + unsigned(text[3] - u'0') * 10000 +
                             unsigned(text[4] - u'0') * 1000 + unsigned(text[5] - u'0') * 100 +
                             unsigned(text[6] - u'0') * 10 + unsigned(text[7] - u'0');
        ASSERT_EQ(ymd, unsigned(y) * 10000 + unsigned(m) * 100 + d) << day;
        ASSERT_EQ(text.substr(9), s.ShortDayNames[dow - 1]) << day;
        ++checked;
    }
    EXPECT_EQ(checked, 2958465 + 693593 + 1);
}

TEST_F(CompiledDateTimeFormat, ChangedSettingsFormatsAreSeenByACachedFormat) {
    TFormatSettings s = TFormatSettings::EnglishUS();
    const TDateTime value = EncodeDate(2026, 12, 27) + EncodeTime(18, 5, 0, 0);
    EXPECT_EQ(FormatDateTime(u"ddddd", value, s), u"12/27/2026");
    s.ShortDateFormat = u"dd.mm.yyyy";
    EXPECT_EQ(FormatDateTime(u"ddddd", value, s), u"27.12.2026");
    s.DateSeparator = u'-';
    s.ShortDateFormat = u"yyyy/mm/dd";
    EXPECT_EQ(FormatDateTime(u"ddddd", value, s), u"2026-12-27");
    s.LongMonthNames[11] = u"Dezember";
    EXPECT_EQ(FormatDateTime(u"mmmm", value, s), u"Dezember");
    EXPECT_EQ(FormatDateTime(u"c", EncodeDate(2026, 12, 27), s), u"2026-12-27"); // no time part
    // A fixed-width format keeps the separators it was first made with;
    // other settings' separators must still reach the text, and back.
    TFormatSettings t = TFormatSettings::EnglishUS();
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn:ss.zzz", value, t), u"2026/12/27 18:05:00.000");
    t.DateSeparator = u'.';
    t.TimeSeparator = u'h';
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn:ss.zzz", value, t), u"2026.12.27 18h05h00.000");
    EXPECT_EQ(FormatDateTime(u"yyyy/mm/dd hh:nn:ss.zzz", value, TFormatSettings::EnglishUS()),
              u"2026/12/27 18:05:00.000");
}

TEST_F(CompiledDateTimeFormat, LongFormatsAndInvalidValues) {
    String format;
    for (int i = 0; i < 300; ++i) format += u"yyyy'-'";
    const TFormatSettings s = TFormatSettings::EnglishUS();
    EXPECT_EQ(FormatDateTime(format, 45000.0, s), reference::FormatDateTime(format, 45000.0, s));
    // Kept in the cache, but its text is longer than the room most texts
    // are written in.
    String names;
    for (int i = 0; i < 12; ++i) names += u"mmmm dddd, ";
    for (const TDateTime value : {45000.25, 45123.75}) {
        EXPECT_GT(reference::FormatDateTime(names, value, s).size(), 128u);
        EXPECT_EQ(FormatDateTime(names, value, s), reference::FormatDateTime(names, value, s));
        EXPECT_EQ(FormatDateTime(names, value, s), reference::FormatDateTime(names, value, s)); // from the cache
    }
    EXPECT_THROW(FormatDateTime(u"'text only'", 1e300, s), EConvertError);
    EXPECT_THROW(FormatDateTime(u"yyyy", std::nan(""), s), EConvertError);
}

// Each thread keeps its own compiled formats: threads with different
// settings formatting the same format texts at once must each get the text
// of their own settings.
TEST_F(CompiledDateTimeFormat, ThreadsFormatWithTheirOwnSettingsAtOnce) {
    const TFormatSettings settings[] = {TFormatSettings::EnglishUS(), TFormatSettings::German(), Odd(),
                                        TFormatSettings::Invariant()};
    const String formats[] = {u"yyyy/mm/dd hh:nn:ss", u"c", u"ddddd t", u"dddd, d. mmmm yyyy", u"hh:nn am/pm"};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (const TFormatSettings& s : settings)
        threads.emplace_back([&s, &formats, &wrong] {
            for (int i = 0; i < 2000; ++i) {
                const TDateTime value = 45000.0 + i * 0.7391;
                for (const String& format : formats)
                    if (FormatDateTime(format, value, s) != reference::FormatDateTime(format, value, s)) ++wrong;
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// An object whose destructor formats, destroyed when its thread ends after
// that thread's cache of formats is gone.
struct TFormatsWhenDestroyed {
    String* Text = nullptr;
    ~TFormatsWhenDestroyed() {
        if (Text) *Text = FormatDateTime(u"yyyy-mm-dd hh:nn", 45000.5, TFormatSettings::EnglishUS());
    }
};

TEST_F(CompiledDateTimeFormat, FormatsFromAThreadsLastDestructors) {
    String last, first;
    std::thread([&] {
        // Made before the thread's first format, so destroyed after its cache.
        thread_local TFormatsWhenDestroyed late;
        late.Text = &last;
        first = FormatDateTime(u"yyyy-mm-dd hh:nn", 45000.5, TFormatSettings::EnglishUS());
    }).join();
    EXPECT_EQ(first, u"2023-03-15 12:00");
    EXPECT_EQ(last, first);
}

} // namespace
} // namespace velmora
