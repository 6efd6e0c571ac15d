/*
 * Holds the conversion of RTF to plain text to its results in three forms: string to string, in
 * place in a caller's buffer, and through a reader that loads streams. The rules of the format are
 * checked in a table run through the string form. The buffer test adds the returned count, the
 * terminator and the limit on reads and writes, the stream test the choice between UTF-8 and code
 * page bytes.
 */
#include "platform/richtext/rtftotext.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "tests/support/fixture.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using test::VelmoraTest;

class RtfToTextTest : public VelmoraTest {};

struct Case {
    const char* Name;
    const char16_t* Rtf;
    String Text;
};

TEST_F(RtfToTextTest, ReadsTheDocumentBody) {
    const std::vector<Case> cases = {
        {"plain words", u"{\\rtf1\\ansi Hello world}", u"Hello world"},
        {"formatting words have no text", u"{\\rtf1 \\b bold\\b0  and \\i it\\i0}", u"bold and it"},
        {"paragraphs and lines", u"{\\rtf1 one\\par two\\line three}", u"one\r\ntwo\r\nthree"},
        {"sections and pages end lines", u"{\\rtf1 one\\sect two\\page three}", u"one\r\ntwo\r\nthree"},
        {"a page after a line's end adds none", u"{\\rtf1 one\\par\\page two\\line\\sect}", u"one\r\ntwo\r\n"},
        {"tab", u"{\\rtf1 a\\tab b}", u"a\tb"},
        {"source line breaks are no text", u"{\\rtf1 ab\r\ncd}", u"abcd"},
        {"escaped specials", u"{\\rtf1 \\{x\\}\\\\}", u"{x}\\"},
        {"a backslash before a line break is a paragraph", u"{\\rtf1 a\\\nb}", u"a\r\nb"},
        {"font, colour and style tables are skipped",
         u"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}Body}",
         u"Body"},
        {"ignorable destinations are skipped", u"{\\rtf1{\\*\\generator Writer 1.0;}{\\*\\unknown zz}text}", u"text"},
        {"groups keep text", u"{\\rtf1 a{\\b b}c}", u"abc"},
        {"hex bytes in code page 1252", u"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80}", u"caf\u00e9 \u20ac"},
        {"hex bytes in Latin-1", u"{\\rtf1\\ansicpg28591 \\'80}", u"\u0080"},
        {"an unknown code page reads as 1252", u"{\\rtf1\\ansicpg1251 \\'e9}", u"\u00e9"},
        {"\\u with one fallback", u"{\\rtf1 x\\u8364?y}", u"x\u20acy"},
        {"\\u with a negative value", u"{\\rtf1 \\u-4064?}", u"\uf020"},
        {"\\uc2 skips two fallback characters", u"{\\rtf1\\uc2 \\u233\\'65\\'65z}", u"\u00e9z"},
        {"\\uc0 skips nothing", u"{\\rtf1\\uc0 \\u233 e}", u"\u00e9e"},
        {"the fallback ends with its group", u"{\\rtf1\\uc3{\\u233 a}bc}", u"\u00e9bc"},
        {"a surrogate pair", u"{\\rtf1\\uc0 \\u-10179\\u-8704}", String(u"\xd83d\xde00")},
        {"binary data is skipped", u"{\\rtf1 a\\bin3 }{}b}", u"ab"},
        {"non-breaking space and hyphens", u"{\\rtf1 a\\~b\\-c\\_d}", u"a\u00a0bc\u2011d"},
        {"field instructions skipped, result kept",
         u"{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}", u"link"},
        {"text that is not RTF stays", u"just text {\\b}", u"just text {\\b}"},
        {"a surplus closing brace", u"{\\rtf1 a}}b", u"ab"},
        {"missing closing braces", u"{\\rtf1 a{\\b b", u"ab"},
        {"a broken hex escape is dropped", u"{\\rtf1 a\\'zb}", u"azb"},
        {"a trailing backslash", u"{\\rtf1 a\\", u"a"},
        {"a huge parameter", u"{\\rtf1 \\fs99999999999999999999 a}", u"a"},
        {"a negative \\bin", u"{\\rtf1 \\bin-5 a}", u"a"},
        {"a \\bin longer than the text", u"{\\rtf1 \\bin100 ab", u""},
    };
    for (const Case& c : cases) {
        // EXPECT_EQ lets the loop go on after a failure, so the trace is what tells which case
        // broke.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RtfToPlainText(c.Rtf), c.Text);
    }
}

// A reader that called itself for each group would nest 200001 calls here, and running out of
// stack would end the whole test program, not just fail this test.
TEST_F(RtfToTextTest, DeepNestingCostsNoStack) {
    String rtf = u"{\\rtf1 ";
    rtf.append(200000, u'{');
    rtf += u"deep";
    rtf.append(200000, u'}');
    rtf += u"}";
    EXPECT_EQ(RtfToPlainText(rtf), u"deep");
}

TEST_F(RtfToTextTest, BufferFormNeverWritesPastItsSize) {
    const String rtf = u"{\\rtf1 Hello\\par World}";
    // Size = the RTF text's length: room enough for the whole plain text.
    {
        std::vector<Char> buf(rtf.begin(), rtf.end());
        buf.push_back(0);
        // 5 + 2 + 5 characters: \par turns into CR and LF, and the terminator is not counted.
        EXPECT_EQ(RtfToPlainText(buf.data(), Integer(rtf.size())), 12);
        EXPECT_EQ(String(buf.data()), u"Hello\r\nWorld");
    }
    // Only Size characters are read, and at most Size - 1 written before the
    // terminator.
    {
        String rtfText = u"{\\rtf1 abcdefgh}";
        std::vector<Char> buf(rtfText.begin(), rtfText.end());
        buf.push_back(0);
        buf.push_back(u'#'); // the caller's buffer ends before this guard
        EXPECT_EQ(RtfToPlainText(buf.data(), 5), 0); // "{\rtf": RTF with no text
        EXPECT_EQ(buf[0], 0);
        // The call above wrote its result over the RTF, so the text is laid down again.
        buf.assign(rtfText.begin(), rtfText.end());
        buf.push_back(0);
        EXPECT_EQ(RtfToPlainText(buf.data(), Integer(rtfText.size())), 8);
        EXPECT_EQ(String(buf.data()), u"abcdefgh");
    }
    {
        String text = u"plain text";
        std::vector<Char> buf(text.begin(), text.end());
        buf.push_back(u'#');
        // Not terminated within Size: at most Size - 1 characters come back.
        EXPECT_EQ(RtfToPlainText(buf.data(), 5), 4);
        EXPECT_EQ(String(buf.data(), 4), u"plai");
        EXPECT_EQ(buf[4], 0);
        // Index 5 is the first place past Size and still holds the space of "plain text".
        EXPECT_EQ(buf[5], u' ');
    }
    Char one[2] = {u'x', u'#'};
    EXPECT_EQ(RtfToPlainText(one, 1), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(one[1], u'#');
    EXPECT_EQ(RtfToPlainText(one, 0), 0);
    EXPECT_EQ(one[1], u'#');
    EXPECT_EQ(RtfToPlainText(nullptr, 10), 0);
}

TEST_F(RtfToTextTest, ReaderLoadsStreamsInUtf8OrAnsi) {
    TRtfTextReader reader(nullptr);
    TStringStream utf8(u"{\\rtf1 caf\u00e9}", TEncoding::Default());
    reader.LoadFromStream(&utf8);
    EXPECT_EQ(reader.GetText(), u"caf\u00e9");

    // In UTF-8 E9 opens a three-byte form, but the closing brace after it is no continuation byte,
    // so the stream is read as code page text.
    TBytes ansi = {'{', '\\', 'r', 't', 'f', '1', ' ', 'c', 'a', 'f', 0xE9, '}'};
    TBytesStream bytes(ansi);
    reader.LoadFromStream(&bytes);
    EXPECT_EQ(reader.GetText(), u"caf\u00e9");

    // bytes that only a lax check takes for UTF-8 (a surrogate, an overlong
    // form, a value past U+10FFFF) are code page text: "\xED\xA0\x80" is
    // "í", a no-break space and "€", not one broken character
    const struct {
        std::string Bytes;
        String Text;
    } ansiCases[] = {{"\xED\xA0\x80", u"\u00ED\u00A0\u20AC"},
                     {"\xC0\xAF", u"\u00C0\u00AF"},
                     {"\xF4\x90\x80\x80", u"\u00F4\u0090\u20AC\u20AC"},
                     {"\xE9t\xE9", u"\u00E9t\u00E9"}};
    for (const auto& c : ansiCases) {
        SCOPED_TRACE(c.Bytes);
        // These texts name no code page, and the expected characters are those of 1252, where 80
        // is the euro sign. F4 90 80 80 would decode to 0x110000, one past the last code point, so
        // its four bytes become four characters.
        const std::string rtf = "{\\rtf1 " + c.Bytes + "}";
        TBytesStream in(TBytes(rtf.begin(), rtf.end()));
        reader.LoadFromStream(&in);
        EXPECT_EQ(reader.GetText(), c.Text);
    }

    // A missing stream raises an error, unlike the null buffer above, which just gives 0.
    EXPECT_THROW(reader.LoadFromStream(nullptr), EArgumentException);
}

} // namespace
} // namespace velmora
