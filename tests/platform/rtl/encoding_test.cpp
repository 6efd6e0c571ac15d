/*
 * Checks TEncoding by comparing exact bytes and exact text in both directions. The tests mostly
 * walk tables of cases: a row supplies text or bytes, the call runs, and the result is compared
 * with the row, the Raw helpers turning literals into TBytes. Shared instances come from accessors
 * such as TEncoding::UTF8() and are not freed here, while what GetEncoding and Clone return goes
 * into a unique_ptr. The ANSI code page is state of the class, so a test that sets it affects what
 * TEncoding::ANSI() does afterwards.
 */
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <functional>
#include <memory>
#include <string_view>

namespace velmora {
namespace {

using test::VelmoraTest;

// Takes the length from the view, so a row built with an explicit count keeps its NUL bytes. A
// plain literal goes to the array template below instead, which matches without a conversion.
TBytes Raw(std::string_view s) { return TBytes(s.begin(), s.end()); }
// A literal's bytes, embedded NULs included.
template <size_t N>
TBytes Raw(const char (&s)[N]) {
    // N includes the terminating NUL, which is left out: Raw("a\0b") has N = 4 and gives three
    // bytes.
    return TBytes(s, s + N - 1);
}

class EncodingTest : public VelmoraTest {};

struct CodecCase {
    const char* name;
    // A function rather than a pointer to an encoding, so the instance is fetched when the row
    // runs.
    TEncoding* (*encoding)();
    String text;
    // Serves as the expected output of GetBytes and as the input of GetString. Rows containing NUL
    // need the explicit length, since a view made from a bare literal stops at the first NUL.
    std::string_view bytes;
    String decoded; // what the bytes read back as (text, when it survives)
};

TEST_F(EncodingTest, EachEncodingWritesAndReadsItsBytes) {
    // In the unmappable row the emoji is two UTF-16 units but yields one question mark. In the
    // UTF-7 base64 row, U+263A is the bits 001001 100011 1010, padded with two zeros to 9, 35 and
    // 40, which are J, j and o. The exclamation mark is written as a run too (+ACE-), while the
    // plus sign has the short form +-.
    const CodecCase cases[] = {
        {"ANSI 1252", TEncoding::ANSI, u"a\u00E4\u20AC\u201C", "a\xE4\x80\x93", u"a\u00E4\u20AC\u201C"},
        {"ANSI unmappable", TEncoding::ANSI, u"\u0101|\U0001F600|\u0080", "?|?|?", u"?|?|?"},
        {"ASCII", TEncoding::ASCII, u"a\u00E4", "a?", u"a?"},
        {"UTF-8", TEncoding::UTF8, u"a\u00E4\u20AC\U0001F600", "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80",
         u"a\u00E4\u20AC\U0001F600"},
        {"UTF-16 LE", TEncoding::Unicode, u"a\u20AC", std::string_view("a\0\xAC\x20", 4), u"a\u20AC"},
        {"UTF-16 BE", TEncoding::BigEndianUnicode, u"a\u20AC", std::string_view("\0a\x20\xAC", 4), u"a\u20AC"},
        {"UTF-7 direct", TEncoding::UTF7, u"Hi (1,2)/x.y:z?", "Hi (1,2)/x.y:z?", u"Hi (1,2)/x.y:z?"},
        {"UTF-7 base64", TEncoding::UTF7, u"Hi Mom -\u263A-!", "Hi Mom -+Jjo--+ACE-", u"Hi Mom -\u263A-!"},
        {"UTF-7 plus", TEncoding::UTF7, u"1+1", "1+-1", u"1+1"},
        {"UTF-7 run", TEncoding::UTF7, u"\u65E5\u672C\u8A9E", "+ZeVnLIqe-", u"\u65E5\u672C\u8A9E"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TEncoding* e = c.encoding();
        EXPECT_EQ(e->GetBytes(c.text), Raw(c.bytes));
        // The counts must agree with the real conversions, as callers may size buffers by them.
        // GetCharCount counts UTF-16 units, so the emoji in the UTF-8 row adds two.
        EXPECT_EQ(e->GetByteCount(c.text), Integer(c.bytes.size()));
        EXPECT_EQ(e->GetString(Raw(c.bytes)), c.decoded);
        EXPECT_EQ(e->GetCharCount(Raw(c.bytes)), Integer(c.decoded.size()));
    }
}

TEST_F(EncodingTest, EveryByteOfTheSingleByteCodePagesSurvivesARoundTrip) {
    for (Integer cp : {1252, 28591}) {
        std::unique_ptr<TEncoding> e(TEncoding::GetEncoding(cp));
        TBytes all(256);
        // The counter is an int because a Byte would wrap from 255 to 0 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) all[size_t(b)] = Byte(b);
        String text = e->GetString(all);
        // One UTF-16 unit per byte. Together with the comparison below, this shows that no two
        // bytes share a character.
        ASSERT_EQ(text.size(), 256u) << cp;
        EXPECT_EQ(e->GetBytes(text), all) << cp;
    }
    // Latin-1 keeps 0x80 as the C1 control; 1252 reads it as the euro sign.
    EXPECT_EQ(std::unique_ptr<TEncoding>(TEncoding::GetEncoding(28591))->GetString(Raw("\x80")), u"\u0080");
    // Windows-1252 assigns no character to 0x81. It decodes to the control U+0081 instead of a
    // replacement character, which is what lets the round trip above succeed.
    EXPECT_EQ(TEncoding::ANSI()->GetString(Raw("\x80\x81")), u"\u20AC\u0081");
}

TEST_F(EncodingTest, UTF7ReadsWhatOtherWritersProduce) {
    // These inputs are only decoded, because GetBytes would spell some of them differently. In
    // +AGE the letters stand for 0, 6 and 4, making 18 bits: the first 16 are 0x0061, the letter
    // a, and the last two are dropped.
    struct {
        std::string_view bytes;
        String text;
    } cases[] = {
        {"A+ImIDkQ.", u"A\u2262\u0391."}, // run closed by a non-base64 character
        {"+AGE", u"a"},                   // run to the end, padding bits dropped
        {"+-+-", u"++"},
        {"a\xE9z", u"a\uFFFDz"}, // an 8-bit byte is not UTF-7
    };
    for (const auto& c : cases) EXPECT_EQ(TEncoding::UTF7()->GetString(Raw(c.bytes)), c.text) << c.bytes;
}

TEST_F(EncodingTest, MalformedInputDecodesToReplacementCharacters) {
    // The cut-off sequence gives one replacement character for each of its two bytes, not one for
    // the whole.
    EXPECT_EQ(TEncoding::UTF8()->GetString(Raw("ab\xE2\x82")), u"ab\uFFFD\uFFFD");
    EXPECT_EQ(TEncoding::UTF8()->GetString(Raw("\xFF")), u"\uFFFD");
    // Three bytes make one full UTF-16 unit and leave one byte over, which becomes a single
    // replacement character.
    EXPECT_EQ(TEncoding::Unicode()->GetString(Raw("a\0b")), u"a\uFFFD");
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(Raw("\0a\0")), u"a\uFFFD");
    // A lone surrogate cannot be written in UTF-8.
    EXPECT_EQ(TEncoding::UTF8()->GetBytes(String(1, Char(0xDC00))), Raw("\xEF\xBF\xBD"));
}

TEST_F(EncodingTest, ValidUtf8IsWhatDecodesAndEncodesBackUnchanged) {
    // Some rejected rows would give a number if their bits were simply joined: ED A0 80 gives the
    // surrogate U+D800, C0 AF and E0 80 AF both give 0x2F, the slash, and F4 90 80 80 gives
    // 0x110000, one past the last character.
    const struct {
        const char* Name;
        std::string Bytes;
        Boolean Valid;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "abc", true},
        {"two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last character", "\xF4\x8F\xBF\xBF", true},
        {"a surrogate", "\xED\xA0\x80", false},
        {"an overlong form", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "a\xE2\x82", false},
        {"a lone continuation byte", "\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsValidUtf8(reinterpret_cast<const Byte*>(c.Bytes.data()), c.Bytes.size()), c.Valid);
    }
}

TEST_F(EncodingTest, RangesOutsideTheInputRaise) {
    TBytes three = Raw("abc");
    EXPECT_EQ(TEncoding::ASCII()->GetString(three, 1, 2), u"bc");
    EXPECT_EQ(TEncoding::ASCII()->GetBytes(u"abc", 1, 1), Raw("b"));
    // The start is checked by itself: -1 with count 1 ends at 0, inside the input, and 4 with
    // count 0 reads nothing, yet both raise. Starting at 2 with count 2 passes the start check but
    // runs one byte beyond the three, so the count is reported.
    struct {
        std::function<void()> call;
        String message;
    } cases[] = {
        {[&] { TEncoding::ASCII()->GetString(three, 4, 0); }, u"Start index out of bounds (4)"},
        {[&] { TEncoding::ASCII()->GetString(three, -1, 1); }, u"Start index out of bounds (-1)"},
        {[&] { TEncoding::ASCII()->GetString(three, 2, 2); }, u"Invalid count (2)"},
        {[&] { TEncoding::ASCII()->GetBytes(u"abc", 0, 10); }, u"Invalid count (10)"},
        {[&] { TEncoding::ASCII()->GetBytes(u"abc", 9, 0); }, u"Character index out of bounds (9)"},
        {[&] { TEncoding::Convert(TEncoding::UTF8(), TEncoding::Unicode(), three, 1, 5); }, u"Invalid count (5)"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << testing::PrintToString(c.message);
        } catch (const EEncodingError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST_F(EncodingTest, PreamblesAndDetection) {
    EXPECT_EQ(TEncoding::UTF8()->GetPreamble(), Raw("\xEF\xBB\xBF"));
    EXPECT_EQ(TEncoding::Unicode()->GetPreamble(), Raw("\xFF\xFE"));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetPreamble(), Raw("\xFE\xFF"));
    EXPECT_TRUE(TEncoding::ANSI()->GetPreamble().empty());
    EXPECT_TRUE(TEncoding::Default()->GetPreamble().empty());
    // Default has the code page of UTF-8 but, unlike UTF8(), an empty preamble.
    EXPECT_EQ(TEncoding::Default()->GetCodePage(), 65001);

    // A null given encoding asks for detection, and a non-null one is kept. The result is the
    // number of mark bytes to skip. The last row shows that Default skips a UTF-8 mark in the
    // input although its own preamble is empty.
    struct {
        std::string_view bytes;
        TEncoding* given;
        TEncoding* found;
        Integer length;
    } cases[] = {
        {"\xEF\xBB\xBFx", nullptr, TEncoding::UTF8(), 3},
        {std::string_view("\xFF\xFEx\0", 4), nullptr, TEncoding::Unicode(), 2},
        {std::string_view("\xFE\xFF\0x", 4), nullptr, TEncoding::BigEndianUnicode(), 2},
        {"plain", nullptr, TEncoding::Default(), 0},
        {"\xEF\xBB", nullptr, TEncoding::Default(), 0}, // a cut-off mark is no mark
        {"", nullptr, TEncoding::Default(), 0},
        {std::string_view("\xFF\xFEx\0", 4), TEncoding::Unicode(), TEncoding::Unicode(), 2},
        {std::string_view("\xFF\xFEx\0", 4), TEncoding::UTF8(), TEncoding::UTF8(), 0}, // a given one is kept
        {"\xEF\xBB\xBFx", TEncoding::Default(), TEncoding::Default(), 3},
    };
    for (const auto& c : cases) {
        // A local copy, because the call writes the encoding it found back through this argument.
        TEncoding* e = c.given;
        EXPECT_EQ(TEncoding::GetBufferEncoding(Raw(c.bytes), e), c.length) << c.bytes;
        EXPECT_EQ(e, c.found) << c.bytes;
    }
    TEncoding* e = nullptr;
    // The third argument is the encoding chosen when there is no mark to go by.
    EXPECT_EQ(TEncoding::GetBufferEncoding(Raw("x"), e, TEncoding::ANSI()), 0);
    EXPECT_EQ(e, TEncoding::ANSI());
}

TEST_F(EncodingTest, AnsiCodePageIsSettable) {
    // Needs the default of 1252 in place when the test starts.
    EXPECT_EQ(TEncoding::GetDefaultAnsiCodePage(), 1252);
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(u"\u20AC"), Raw("\x80"));
    TEncoding::SetDefaultAnsiCodePage(28591);
    // ANSI() is called again after the change rather than kept in a variable from before it.
    EXPECT_EQ(TEncoding::ANSI()->GetCodePage(), 28591);
    EXPECT_EQ(TEncoding::ANSI()->GetBytes(u"\u20AC\u00E4"), Raw("?\xE4"));
    try {
        TEncoding::SetDefaultAnsiCodePage(932);
        ADD_FAILURE();
    } catch (const EEncodingError& e) {
        EXPECT_EQ(e.Message(), u"Code page 932 is not supported");
    }
    // The refused code page must leave the earlier setting in force.
    EXPECT_EQ(TEncoding::GetDefaultAnsiCodePage(), 28591);
}

TEST_F(EncodingTest, MadeEncodingsBelongToTheCallerAndStandardOnesToTheClass) {
    for (TEncoding* standard : {TEncoding::ANSI(), TEncoding::ASCII(), TEncoding::UTF7(), TEncoding::UTF8(),
                                TEncoding::Unicode(), TEncoding::BigEndianUnicode(), TEncoding::Default()})
        EXPECT_TRUE(TEncoding::IsStandardEncoding(standard)) << StringToUtf8(standard->GetEncodingName());
    for (Integer cp : {1252, 28591, 20127, 65000, 65001, 1200, 1201}) {
        // Several of these code pages also have a standard instance, yet GetEncoding makes a
        // separate object that the caller must delete.
        std::unique_ptr<TEncoding> made(TEncoding::GetEncoding(cp));
        std::unique_ptr<TEncoding> clone(made->Clone());
        EXPECT_EQ(made->GetCodePage(), cp);
        EXPECT_EQ(clone->GetCodePage(), cp);
        // Ownership is judged by the object, not by its code page: a made 65001 encoding is not
        // the standard UTF-8 one.
        EXPECT_FALSE(TEncoding::IsStandardEncoding(made.get()));
        EXPECT_EQ(clone->GetBytes(u"x\u00E4"), made->GetBytes(u"x\u00E4"));
    }
    EXPECT_THROW(TEncoding::GetEncoding(932), EEncodingError);
    EXPECT_FALSE(TEncoding::IsStandardEncoding(nullptr));
}

TEST_F(EncodingTest, ConvertRewritesBytesBetweenEncodings) {
    EXPECT_EQ(TEncoding::Convert(TEncoding::UTF8(), TEncoding::Unicode(), Raw("\xC3\xA4")), Raw("\xE4\0"));
    // The euro sign exists in 1252 as 0x80. The second character, U+263A, does not and becomes a
    // question mark.
    EXPECT_EQ(TEncoding::Convert(TEncoding::UTF8(), TEncoding::ANSI(), Raw("\xE2\x82\xAC\xE2\x98\xBA")),
              Raw("\x80?"));
    // Index and count are in source bytes, so 2, 2 skips the two x bytes and reads one UTF-16
    // unit.
    EXPECT_EQ(TEncoding::Convert(TEncoding::Unicode(), TEncoding::UTF8(), Raw("xxa\0"), 2, 2), Raw("a"));
}

} // namespace
} // namespace velmora
