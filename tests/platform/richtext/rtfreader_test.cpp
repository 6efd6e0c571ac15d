/*
 * Checks the RTF reader and writer, and their plain-text counterparts, by comparing the document
 * model they build with expected text. Bytes from a fixture or a literal go through TRtfReader
 * into a TRichDocument, which Dump turns into a string. Most tests then pass the model through
 * WriteRtf and read the result again: the second model must equal the first, and writing it once
 * more must give the same bytes. Tables of cases drive the loops, so a new fixture in kFixtures is
 * also read in chunks, round-tripped and damaged at random. The last test hands the written RTF to
 * the external program unrtf, so that the reader and writer cannot merely agree with each other.
 */
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include "tests/platform/richtext/richdump.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace velmora {
namespace {

using test::Dump;

// Opened in binary mode so that line breaks, bytes above 0x7F and raw picture data arrive
// unchanged. A missing file fails the test under its name but does not stop it: the caller goes on
// with an empty string.
std::string Fixture(const std::string& name) {
    std::ifstream f(test::TestDataPath("fixtures/" + name), std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Reads S handing the reader Chunk bytes at a time.
TRichDocument ReadInChunks(const std::string& s, std::size_t chunk, Boolean* error = nullptr) {
    // The reader fills d through the reference it is given, so d is declared first and outlives
    // it. Chunk must not be zero, or the loop below would never advance.
    TRichDocument d;
    TRtfReader r(d, TRichCharFormat());
    for (std::size_t i = 0; i < s.size(); i += chunk)
        r.Feed(reinterpret_cast<const Byte*>(s.data()) + i, std::min(chunk, s.size() - i));
    // Finish comes after the last Feed and before the error is asked for: input that stops inside
    // a group can be told from input still on its way only once no more bytes will come. An empty
    // string goes straight here without a Feed.
    r.Finish();
    if (error) *error = r.GetError();
    return d;
}

// One row of a fixture table. The rows are shared by several tests, so a changed model or error
// flag has to hold for whole reads and chunked reads alike.
struct TFixtureCase {
    const char* File;
    Boolean Error;
    // The text Dump gives. Each paragraph is a line opening with its format in brackets, followed
    // by its runs as (text|format), where properties left at their defaults are omitted. Tab stops
    // are in hexadecimal: tab=2D0 is 720 twips. Embedded objects show as \o in the text and get a
    // line of their own at the end, led by their text position: in a\ob\oc\od they sit at 1, 3 and
    // 5, hence #1, #3 and #5.
    const char* Model;
};

// Each fixture, the model it reads into and whether the reader calls it
// broken.
const TFixtureCase kFixtures[] = {
    {"charformat.rtf", false,
     "[](Hello |pitch=32)(bold|b pitch=32)(italic|i pitch=32)(under|u pitch=32)( |pitch=32)(gone|s pitch=32)"
     "(x|pitch=32)\n"
     "[](red|face=Times New Roman size=240 cf=FF0000 pitch=18)( auto |face=Times New Roman size=240 pitch=18)"
     "(hl|face=Times New Roman size=240 bg=0000FF pitch=18)( |face=Times New Roman size=240 pitch=18)"
     "(cb|face=Times New Roman size=240 bg=FF0000 pitch=18)(safe|face=Times New Roman size=240 prot pitch=18)\n"
     "[](plain|pitch=32)"},
    {"paraformat.rtf", false,
     "[al=3](centre)\n"
     "[al=2 si=360 ri=360 of=360](right)\n"
     "[al=4 sb=120 sa=240 ls=1/0](justify)\n"
     "[ls=2/0](double)\n"
     "[ls=3/300](least)\n"
     "[ls=4/300](exact)\n"
     "[ls=5/50](rule5)\n"
     "[tab=2D0 tab=20005A0 tab=11000870 tab=3000B40](tabs\\ta)\n"
     "[](last)"},
    {"numbering.rtf", false,
     "[si=360 of=360 num=1/0/0/360](bullet)\n"
     "[si=360 of=360 num=2/1/512/360]( one)\n"
     "[num=3/2/256/0]( letter)\n"
     "[num=6/3/0/0]( roman)\n"
     "[num=4/1/768/0]( plain)\n"
     "[](none)"},
    {"codepages.rtf", false, "[](АБ )(αβ|face=Greek cs=161)(é€|face=West)(あ|face=Jp cs=128)(g|face=Αβ cs=161)( raw:А)"},
    {"unicode.rtf", false, "[](Ж\uF0B7€ twoézeroλd 😀 日skippedx™ end)"},
    {"pictures.rtf", false,
     "[](a\\ob\\oc\\od)\n"
     "#1 pict\\dibitmap0\\picw2\\pich2\\picwgoal30\\pichgoal30 data=0a0b0c0d\n"
     "#3 pict\\pngblip data=89504e47\n"
     "#5 pict\\wbitmap0 data=7b7d5c"},
    {"insertbitmap.rtf", false, "[](\\o)\n#0 pict\\dibitmap data=28000000"},
    {"objects.rtf", false,
     "[](x\\oy)\n[]\n"
     "#1 raw={\\object\\objemb{\\*\\objclass Paint.Picture}\\objw10\\objh10{\\*\\objdata 01\\}02}"
     "{\\result{\\pict\\wmetafile8 00}}}"},
    {"groups.rtf", false, "[](a)(b|b)(c|b i)(d|b)(ef)(link|link=http://x.test)(g)\n[]"},
    {"symbols.rtf", false, "[](a\\tb\\vc\u00A0d\u00ADe\u2011f—–‘’“”•{}\\ g)\n[](h)"},
    {"oddvalues.rtf", false, "[](a|face=Courier)(bcd-e)"},
    // broken: what was read stays
    {"unbalanced.rtf", true, "[](abc)(def|b)"},
    {"trailing.rtf", false, "[](a)"},
    {"noheader.rtf", true, "[](plain text, not RTF)"},
};

class RtfReaderTest : public test::VelmoraTest {};

TEST_F(RtfReaderTest, FixturesReadIntoTheirModels) {
    for (const TFixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.File);
        Boolean error = false;
        const TRichDocument d = TRtfReader::Read(Fixture(c.File), TRichCharFormat(), &error);
        EXPECT_EQ(error, c.Error);
        // Compared for broken fixtures too, because an error does not empty the document:
        // noheader.rtf is reported as broken and still yields its text.
        EXPECT_EQ(Dump(d), c.Model);
    }
}

// Goes through the broken fixtures as well: the part of the model that was kept has to be written
// as well-formed RTF, so no error is accepted on the second read whatever the first one reported.
TEST_F(RtfReaderTest, FixturesSurviveWritingAndReadingBack) {
    for (const TFixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.File);
        const TRichDocument d = TRtfReader::Read(Fixture(c.File), TRichCharFormat());
        const std::string rtf = WriteRtf(d);
        // Starts as the wrong answer, so a read that left the flag untouched would fail the check
        // below.
        Boolean error = true;
        const TRichDocument back = TRtfReader::Read(rtf, TRichCharFormat(), &error);
        EXPECT_FALSE(error) << rtf;
        EXPECT_TRUE(back.SameContent(d)) << Dump(back) << "\n--- from\n" << rtf;
        // the writer's own output is its fixed point
        EXPECT_EQ(WriteRtf(back), rtf);
    }
}

// A chunk of one byte puts a boundary between any two bytes, so control words, hex escapes and
// binary data are all cut in the middle. The reader must carry its state across Feed calls; the
// other sizes move the cuts to different places.
TEST_F(RtfReaderTest, ChunksOfAnySizeReadAsTheWhole) {
    for (const TFixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.File);
        const std::string s = Fixture(c.File);
        const TRichDocument whole = TRtfReader::Read(s, TRichCharFormat());
        for (std::size_t chunk : {1u, 2u, 3u, 5u, 7u, 64u}) {
            SCOPED_TRACE(chunk);
            Boolean error = false;
            const TRichDocument d = ReadInChunks(s, chunk, &error);
            EXPECT_EQ(error, c.Error);
            // The whole read serves as the reference instead of c.Model, so a failure here points
            // at chunking even when the expected model itself is out of date.
            EXPECT_EQ(Dump(d), Dump(whole));
        }
    }
}

TEST_F(RtfReaderTest, LooksLikeRtfNeedsTheHeaderAtTheStart) {
    // The length comes from strlen, so the terminator is not counted and the shortest accepted
    // header is exactly the five bytes of {\rtf.
    auto sniff = [](const char* s) { return TRtfReader::LooksLikeRtf(reinterpret_cast<const Byte*>(s), std::strlen(s)); };
    EXPECT_TRUE(sniff("{\\rtf1 x}"));
    EXPECT_TRUE(sniff("{\\rtf"));
    EXPECT_FALSE(sniff("{\\rt"));
    // Sniffing is stricter than reading: a blank before the brace is refused here, while Read
    // accepts line breaks and a blank ahead of the document group, as the next test shows.
    EXPECT_FALSE(sniff(" {\\rtf1}"));
    EXPECT_FALSE(sniff("{\\RTF1}"));
    EXPECT_FALSE(sniff(""));
}

TEST_F(RtfReaderTest, TheDocumentGroupOpensWithRtf) {
    struct TCase {
        const char* Rtf;
        Boolean Error;
        const char16_t* Text;
    };
    // The word \rtf has to come first in the group. When something else does, the error is set but
    // the content stays: {a\rtf1 b} is broken and still reads as "ab", and an object in its place
    // still leaves its U+FFFC in the text. Empty input counts as broken too.
    for (const TCase& c : {TCase{"{\\rtf1 a}", false, u"a"}, TCase{"{\\rtf a}", false, u"a"},
                           TCase{"\r\n {\\rtf1 a}", false, u"a"}, TCase{"{\\ansi a}", true, u"a"},
                           TCase{"{a\\rtf1 b}", true, u"ab"}, TCase{"{}", true, u""},
                           TCase{"{\\object x}", true, u"\uFFFC"}, TCase{"", true, u""}}) {
        SCOPED_TRACE(c.Rtf);
        // Seeded with the opposite of the expected value, so the check works in both directions
        // only if Read really sets the flag.
        Boolean error = !c.Error;
        EXPECT_EQ(TRtfReader::Read(c.Rtf, TRichCharFormat(), &error).GetText(), c.Text);
        EXPECT_EQ(error, c.Error);
    }
}

TEST_F(RtfReaderTest, OversizedValuesStayInRange) {
    // a face name is cut to 31 characters, then loses the blanks the cut left at its end
    const std::string rtf = "{\\rtf1{\\fonttbl{\\f0 ABCDEFGHIJKLMNOPQRSTUVWXYZ1234  XYZ;}}\\f0"
                            "\\li2147483647\\fi-2147483648\\ri-9999999999\\sb2147483647\\sl-2147483648"
                            "\\tx2147483647\\fs2147483647 a}";
    const TRichDocument d = TRtfReader::Read(rtf, TRichCharFormat());
    // The name is 26 letters and 4 digits, then two blanks and XYZ. The first 31 characters end in
    // one blank, and dropping that leaves the 30 expected here.
    EXPECT_EQ(d.CharFormatAt(0).Face, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    // \fs counts half points of ten twips each: 32760 is 3276 of them, the largest multiple of ten
    // below 32767, so the size also fits a signed 16-bit field.
    EXPECT_EQ(d.CharFormatAt(0).Size, 32760);
    const TRichParaFormat& p = d.ParaFormat(0);
    // The inputs sit at or beyond the ends of a 32-bit integer. -2147483648 has no positive
    // counterpart there, so a value negated or added to another before being brought into range
    // would overflow; the ten nines do not fit at all.
    for (Integer v : {p.StartIndent, p.Offset, p.RightIndent, p.SpaceBefore, p.LineSpacing}) {
        EXPECT_LE(v, RichMaxTwips);
        EXPECT_GE(v, -RichMaxTwips);
    }
    // The clamped values must be ones the writer can express and the reader takes back unchanged.
    // The tab stop, which the loop above leaves out, is covered by this comparison.
    const TRichDocument back = TRtfReader::Read(WriteRtf(d), TRichCharFormat());
    EXPECT_TRUE(back.SameContent(d)) << test::Dump(back) << "\n" << test::Dump(d);
}

// The 5000 groups go past the depth the reader accepts, which sets the error without ending the
// read. Closing braces have to stay matched to their opening ones even beyond that depth, or the
// text after them would get the wrong format or be lost.
TEST_F(RtfReaderTest, DeepNestingIsBrokenButKeepsItsText) {
    std::string s = "{\\rtf1 a";
    for (Integer i = 0; i < 5000; ++i) s += "{\\b ";
    s += "deep";
    for (Integer i = 0; i < 5000; ++i) s += "}";
    s += "z}";
    Boolean error = false;
    const TRichDocument d = TRtfReader::Read(s, TRichCharFormat(), &error);
    EXPECT_TRUE(error);
    EXPECT_EQ(d.GetText(), u"adeepz");
    // In "adeepz" index 1 is the first letter of "deep", inside the bold groups, and index 5 is
    // the z after they have all closed, where the format from before them must be back.
    EXPECT_TRUE(d.CharFormatAt(1).Effects & CFE_BOLD);
    EXPECT_FALSE(d.CharFormatAt(5).Effects & CFE_BOLD);
}

TEST_F(RtfReaderTest, SkippedAndOpaqueGroupsStepOverBinaryData) {
    // After \bin3 and its blank, three braces are data and the fourth closes the skipped group;
    // after \bin2 two opening braces are data and the next one closes the object. Counting data
    // bytes as braces would misplace the end of both groups and swallow or lose the text that
    // follows.
    const std::string s = std::string("{\\rtf1 a{\\*\\skipme\\bin3 }}}}b{\\object\\objdata\\bin2 {{}cd}");
    Boolean error = true;
    const TRichDocument d = TRtfReader::Read(s, TRichCharFormat(), &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(d.GetText(), u"ab\uFFFCcd");
    // The skipped group leaves nothing behind, so a is at 0, b at 1 and the object at 2.
    ASSERT_NE(d.ObjectAt(2), nullptr);
    EXPECT_EQ(d.ObjectAt(2)->Raw, "{\\object\\objdata\\bin2 {{}");
    // cut inside the binary data, the object goes and the text before stays
    for (const char* rtf : {"{\\rtf1 a{\\object\\bin9 12", "{\\rtf1 a{\\object\\bin9"}) {
        // The first string ends after two of its nine data bytes, the second before even the blank
        // that follows the number. In both the object is unfinished and must not be added half
        // read.
        SCOPED_TRACE(rtf);
        const TRichDocument cut = TRtfReader::Read(rtf, TRichCharFormat(), &error);
        EXPECT_TRUE(error);
        EXPECT_EQ(cut.GetText(), u"a");
    }
}

TEST_F(RtfReaderTest, AnOpaqueObjectKeepsItsFirstControlWordAsWritten) {
    // A parameter is read to ten digits; the group keeps all of them, so the
    // object writes back as it came and reads the same again.
    for (const char* group : {"{\\object00000000000}", "{\\object0000000000012 x}", "{\\object-0007}",
                              "{\\object99999999999}", "{\\object x}"}) {
        SCOPED_TRACE(group);
        Boolean error = true;
        const TRichDocument d = TRtfReader::Read(std::string("{\\rtf1 a") + group + "}", TRichCharFormat(), &error);
        EXPECT_FALSE(error);
        ASSERT_NE(d.ObjectAt(1), nullptr);
        // Compared byte for byte, because a word rebuilt from its parsed number would lose what
        // was written: \object-0007 would come back as \object-7.
        EXPECT_EQ(d.ObjectAt(1)->Raw, group);
        const TRichDocument back = TRtfReader::Read(WriteRtf(d), TRichCharFormat(), &error);
        EXPECT_FALSE(error);
        EXPECT_TRUE(back.SameContent(d));
    }
}

TEST_F(RtfReaderTest, CutInputEndsCleanly) {
    // every prefix of a fixture reads without a fault
    for (const char* name : {"objects.rtf", "pictures.rtf", "unicode.rtf"}) {
        const std::string s = Fixture(name);
        // n stops one short of the full size, so each prefix lacks at least the last byte. Since
        // all of them must be reported as broken, these fixtures have to end right at their
        // closing brace: a line break after it would make the longest prefix a complete document
        // and fail the test.
        for (std::size_t n = 0; n < s.size(); ++n) {
            Boolean error = false;
            const TRichDocument d = TRtfReader::Read(s.substr(0, n), TRichCharFormat(), &error);
            EXPECT_TRUE(error) << name << " " << n;
            // A document may not hold more positions than the fixture has bytes, which catches a
            // cut that makes the reader repeat or invent text.
            EXPECT_LE(d.Length(), Integer(s.size()));
        }
    }
}

// Damaged fixtures: whatever the reader makes of them, the writer's RTF of
// it reads back into the same model.
TEST_F(RtfReaderTest, DamagedInputStillRoundTrips) {
    // The seed is fixed and the sequence of mt19937 is set by the standard, so each run makes the
    // same damage and a failure can be repeated. One generator serves all fixtures, so a row added
    // to the table changes the damage done to the rows after it.
    std::mt19937 rng(11);
    std::string alphabet = "{}\\'*0123456789abcdefuxbinpictobject -;\r\n\x80\xff";
    // Added separately because building a string from a literal stops at the first zero byte.
    alphabet.push_back('\0');
    const std::size_t letters = alphabet.size();
    for (const TFixtureCase& c : kFixtures) {
        const std::string seed = Fixture(c.File);
        for (Integer round = 0; round < 150; ++round) {
            std::string s = seed;
            // rng() % 6 gives 0 to 5 and the loop runs down to 0 inclusive, so there are one to
            // six edits. The emptiness test keeps the modulo below from dividing by zero after an
            // erase has taken the last bytes.
            for (Integer k = Integer(rng() % 6); k >= 0 && !s.empty(); --k) {
                const std::size_t at = rng() % s.size();
                switch (rng() % 3) {
                case 0: s[at] = alphabet[rng() % letters]; break;
                case 1: s.insert(at, 1, alphabet[rng() % letters]); break;
                // Removes one to four bytes; near the end of the string erase takes just what is
                // there.
                default: s.erase(at, 1 + rng() % 4); break;
                }
            }
            SCOPED_TRACE(s);
            // The error flag is not asked for, because damage may or may not leave valid RTF. What
            // counts is that the resulting model, whatever it is, can be written.
            const TRichDocument d = TRtfReader::Read(s, TRichCharFormat());
            const std::string rtf = WriteRtf(d);
            Boolean error = true;
            const TRichDocument back = TRtfReader::Read(rtf, TRichCharFormat(), &error);
            // These are assertions, not expectations, so the test stops at the first bad input
            // instead of printing whole documents for each later round.
            ASSERT_FALSE(error) << rtf;
            ASSERT_TRUE(back.SameContent(d)) << test::Dump(d) << "\n---\n" << test::Dump(back) << "\n---\n" << rtf;
        }
    }
}

TEST_F(RtfReaderTest, WriterEscapesAndEncodes) {
    TRichDocument d;
    TRichCharFormat greek;
    greek.Face = u"Greek";
    greek.Charset = 161;
    const String text = u"a\\{}\t\u000B\u00E9\u20AC\u0416\U0001F600";
    d.AppendText(text.data(), text.size(), TRichCharFormat());
    d.AppendText(u"\u03B1", 1, greek);
    const std::string rtf = WriteRtf(d);
    // the fallback of a \\u is an escape: a plain '?' makes some readers
    // lose the character after it
    EXPECT_NE(rtf.find("a\\\\\\{\\}\\tab\\line\\'e9\\'80\\u1046\\'3f\\u-10179\\'3f\\u-8704\\'3f"), std::string::npos)
        << rtf;
    // a non-Western font's characters go as Unicode
    EXPECT_NE(rtf.find("\\u945\\'3f"), std::string::npos) << rtf;
    EXPECT_TRUE(TRtfReader::Read(rtf, TRichCharFormat()).SameContent(d));
}

// The range starts inside the first paragraph, where the bold run begins, and ends inside the
// second. The formats in force at the start must therefore be written out, though the text that
// came before is not.
TEST_F(RtfReaderTest, WritingARangeKeepsItsFormats) {
    const TRichDocument d = TRtfReader::Read(Fixture("charformat.rtf"), TRichCharFormat());
    // "bold" ... "red" across the first paragraph's end
    const Integer from = 6, to = Integer(d.GetText().find(u"red")) + 3;
    const TRichDocument part = TRtfReader::Read(WriteRtf(d, from, to), TRichCharFormat());
    EXPECT_EQ(part.GetText(), d.GetTextRange(from, to));
    EXPECT_EQ(Dump(part), "[](bold|b pitch=32)(italic|i pitch=32)(under|u pitch=32)( |pitch=32)(gone|s pitch=32)"
                          "(x|pitch=32)\n[](red|face=Times New Roman size=240 cf=FF0000 pitch=18)");
}

TEST_F(RtfReaderTest, PlainTextInAndOut) {
    struct TCase {
        const char* Name;
        Boolean Unicode;
        // A string and not a char pointer, because UTF-16 text contains zero bytes and the length
        // must be kept with it.
        std::string Bytes;
        String Text;
    };
    // CR LF, a lone CR and a lone LF each become one \r, and a break at the end survives. The
    // Unicode rows are little-endian, so 16 04 is U+0416, and a leading FF FE is dropped. The
    // literal before b is split because b is a hex digit and would otherwise be taken into the
    // \xfe escape.
    const TCase cases[] = {
        {"ansi", false, "a\r\nb\rc\nd\xe9", u"a\rb\rc\rd\u00E9"},
        {"ansi trailing break", false, "a\r\n", u"a\r"},
        {"unicode", true, std::string("a\0\r\0\n\0\x16\x04", 8), u"a\r\u0416"},
        {"unicode bom", true, std::string("\xff\xfe" "b\0", 4), u"b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One byte at a time separates CR from LF, which must still count as one break, and cuts
        // each UTF-16 unit in half; three bytes leave an odd byte over at the end of a chunk.
        for (std::size_t chunk : {1u, 3u, 100u}) {
            TRichDocument d;
            TPlainTextReader r(d, TRichCharFormat(), TRichParaFormat(), c.Unicode);
            for (std::size_t i = 0; i < c.Bytes.size(); i += chunk)
                r.Feed(reinterpret_cast<const Byte*>(c.Bytes.data()) + i, std::min(chunk, c.Bytes.size() - i));
            r.Finish();
            EXPECT_EQ(d.GetText(), c.Text) << chunk;
        }
    }
    TRichDocument d;
    const String t = u"x\ry\u000Bz\uFFFC\u0416";
    d.AppendText(t.data(), t.size(), TRichCharFormat());
    std::string out;
    // Appends instead of assigning, so the result is right however many pieces the writer
    // delivers.
    auto sink = [&out](const Byte* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); };
    WritePlainText(d, 0, d.Length(), false, sink);
    // The paragraph mark and the line break both come out as CR LF, the object character is left
    // out, and U+0416, which the ANSI form cannot hold, turns into a question mark.
    EXPECT_EQ(out, "x\r\ny\r\nz?");
    out.clear();
    WritePlainText(d, 2, d.Length(), true, sink);
    // Position 2 is the y after the first paragraph mark. The result is five units, y CR LF z and
    // U+0416, in ten bytes with the low byte first and no byte order mark in front.
    EXPECT_EQ(out, std::string("y\0\r\0\n\0z\0\x16\x04", 10));
}


// Reads Rtf, writes the model and reads that back: the second read must be
// the first, and the writer's output its own fixed point.
TRichDocument ReadWrittenBack(const std::string& rtf, std::string* written = nullptr) {
    // The first read does not ask for the error, so this also serves input that is itself broken;
    // only the writer's output has to read without one. The checks do not end the test, so a
    // document is returned even after a failure.
    const TRichDocument d = TRtfReader::Read(rtf, TRichCharFormat());
    const std::string out = WriteRtf(d);
    Boolean error = true;
    TRichDocument back = TRtfReader::Read(out, TRichCharFormat(), &error);
    EXPECT_FALSE(error) << out;
    EXPECT_TRUE(back.SameContent(d)) << Dump(d) << "\n---\n" << Dump(back) << "\n--- from\n" << out;
    EXPECT_EQ(WriteRtf(back), out);
    if (written) *written = out;
    return back;
}

struct TSnippetCase {
    const char* Name;
    const char* Rtf;
    const char* Model;
};

// What documents of other programs hold, read into the model and kept
// through writing and reading back.
TEST_F(RtfReaderTest, OtherProgramsSnippetsReadAndComeBack) {
    // Addresses are escaped three times over here. Eight backslashes in the literal are four in
    // the RTF, which stand for two in the field instruction and one in the address; five
    // backslashes and a quote end up as a plain quote. A model with a bare "link" is a link that
    // stores no address. In the row with repeated breaks, \page and \sect add nothing where \par
    // has just ended a paragraph, while a second \par does add an empty one.
    const TSnippetCase cases[] = {
        {"a link's result ending in a paragraph mark",
         "{\\rtf1\\pard See {\\field{\\*\\fldinst HYPERLINK \"http://x.com/\"}{\\fldrslt tail\\par}}Next paragraph.\\par}",
         "[](See )(tail|link=http://x.com/)\n[](Next paragraph.)\n[]"},
        {"a link's result going on past a paragraph mark",
         "{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"http://x/\"}}{\\fldrslt{a\\par b}}}c}",
         "[](a|link=http://x/)\n[](b|link=http://x/)(c)"},
        {"an address with an escaped quote and backslash",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://e.com/a\\\\\\\\b\\\\\"c\"}{\\fldrslt x}}}",
         "[](x|link=http://e.com/a\\b\"c)"},
        {"an address after a switch that takes an argument",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \\\\o \"tip\" http://e.com/}{\\fldrslt x}}}", "[](x|link=http://e.com/)"},
        {"an address that is the link's own text keeps none",
         "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://e.com/\"}{\\fldrslt http://e.com/}}}", "[](http://e.com/|link)"},
        {"a link without an address", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK}{\\fldrslt x}}}", "[](x|link)"},
        {"\\sect and \\page end paragraphs", "{\\rtf1 one\\sect two\\page three}", "[](one)\n[](two)\n[](three)"},
        {"a paragraph already ended is not ended again", "{\\rtf1 one\\par\\page\\par two\\par\\sect}",
         "[](one)\n[]\n[](two)\n[]"},
        {"\\mac text", "{\\rtf1\\mac caf\\'8e \\'a5}", "[](café •)"},
        {"\\pca text", "{\\rtf1\\pca caf\\'82 \\'9c}", "[](café £)"},
        {"\\pc text", "{\\rtf1\\pc caf\\'82 \\'e1}", "[](café ß)"},
        {"\\upr reads its Unicode form", "{\\rtf1 a{\\upr{\\b ansi}{\\*\\ud{\\b uni\\u1046?}}}b}", "[](a)(uniЖ|b)(b)"},
        {"spaces, joiners and direction marks",
         "{\\rtf1 a\\emspace b\\enspace c\\qmspace d\\zwj e\\zwnj f\\ltrmark g\\rtlmark h}",
         "[](a\u2003b\u2002c\u2005d\u200De\u200Cf\u200Eg\u200Fh)"},
        {"font names with ';', braces and backslashes",
         "{\\rtf1{\\fonttbl{\\f0 A\\'3bB\\{C\\}\\\\D;}{\\f1\\fnil  \\'20Lead;}{\\f2 Trail  ;}}\\f0 x\\f1 y\\f2 z}",
         "[](x|face=A;B{C}\\D)(y|face= Lead)(z|face=Trail)"},
    };
    for (const TSnippetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Dump(TRtfReader::Read(c.Rtf, TRichCharFormat())), c.Model);
        // The same model is expected after writing, so a row must hold nothing that the writer
        // cannot express.
        EXPECT_EQ(Dump(ReadWrittenBack(c.Rtf)), c.Model);
    }
}

TEST_F(RtfReaderTest, LinksAreWrittenSoOtherReadersFollowThem) {
    std::string rtf;
    ReadWrittenBack("{\\rtf1\\pard See {\\field{\\*\\fldinst HYPERLINK \"http://x.com/a\\\\\\\\b\\\\\"c\"}"
                    "{\\fldrslt tail\\par}}Next paragraph.\\par}",
                    &rtf);
    // the address as read, escaped for the field and for RTF; the
    // instruction outside a group of its own; the paragraph mark after the
    // field, not in one of its own
    EXPECT_NE(rtf.find("{\\field{\\*\\fldinst HYPERLINK \"http://x.com/a\\\\\\\\b\\\\\"c\"}{\\fldrslt{\\plain\\f0\\fs20 tail}}}"
                       "\\par"),
              std::string::npos)
        << rtf;
    // A link must not be written with an empty address.
    EXPECT_EQ(rtf.find("HYPERLINK \"\""), std::string::npos) << rtf;
    // a link set without an address goes to its text, and reads back so
    TRichDocument d;
    TRichCharFormat link;
    // Sets the effect but leaves the Link member empty, which is how a link whose address is its
    // own text is represented.
    link.Effects |= CFE_LINK;
    d.AppendText(u"http://a/", 9, link);
    d.AppendParagraph(TRichParaFormat(), link); // a mark with the link effect goes outside the field
    d.AppendText(u"http://b/", 9, link);
    const std::string out = WriteRtf(d);
    // Nothing precedes this field, so the plain format has to be written after it, ahead of \par.
    // In the document above, "See " had already set that format and the end of the field's group
    // brought it back.
    EXPECT_NE(out.find("HYPERLINK \"http://a/\"}{\\fldrslt{\\plain\\f0\\fs20 http://a/}}}\\plain\\f0\\fs20\\par"),
              std::string::npos)
        << out;
    const TRichDocument back = TRtfReader::Read(out, TRichCharFormat());
    // The mark came back without the link effect, so this model differs from d, and the dump is
    // checked instead of SameContent.
    EXPECT_EQ(Dump(back), "[](http://a/|link)\n[](http://b/|link)");
    // the mark that lost its link effect is written as the one read back is
    EXPECT_EQ(WriteRtf(back), out);
}

// Typed or set text may hold half a surrogate pair: in a link, and so its
// address, or in a face name it comes back as it was; so does an address
// in a font of another code page.
TEST_F(RtfReaderTest, LinksAndFaceNamesComeBackWhateverTheyHold) {
    TRichDocument d;
    TRichCharFormat link;
    link.Effects |= CFE_LINK;
    const String half = String(u"a") + Char(0xD821) + u"b";
    d.AppendText(half.data(), half.size(), link);
    // The first run has no address, so the half pair reaches the field instruction through the
    // text; this one has an address of its own that holds it.
    link.Link = half + u"/x";
    d.AppendText(u" c", 2, link);
    TRichCharFormat face;
    face.Face = String(u"F") + Char(0xDC00);
    d.AppendText(u"d", 1, face);
    TRichCharFormat oem;
    oem.Face = u"Terminal";
    // 255 is the OEM character set, whose code pages give the e acute another byte than 1252 does.
    // The link has no address, so the writer takes it from the text, and both have to come back as
    // the same letter.
    oem.Charset = 255;
    oem.Effects |= CFE_LINK;
    d.AppendText(u"caf\u00E9", 4, oem);
    const TRichDocument back = ReadWrittenBack(WriteRtf(d));
    // ReadWrittenBack compares only models that have already been read, so a loss in the first
    // write would go unseen there. This compares with the document as it was built.
    EXPECT_TRUE(back.SameContent(d)) << Dump(back);
}

// Paragraph formats that differ only in what RTF has no words for (a
// numbering start without numbering, an alignment of none of the four) are
// written alike, and so once.
TEST_F(RtfReaderTest, ParagraphFormatsThatWriteAlikeAreWrittenOnce) {
    TRichDocument d;
    TRichParaFormat a, b;
    // No numbering kind is set, so this start number has no effect and is not written.
    a.NumberingStart = 5;
    b.Alignment = 0;
    d.AppendText(u"a", 1, TRichCharFormat());
    d.AppendParagraph(a, TRichCharFormat());
    d.AppendText(u"b", 1, TRichCharFormat());
    d.SetLastParaFormat(b);
    const std::string rtf = WriteRtf(d);
    // The search starts one past the first \pard, so it finds only a second one.
    EXPECT_EQ(rtf.find("\\pard", rtf.find("\\pard") + 1), std::string::npos) << rtf;
    // The result is not compared with d: the start of 5 and the alignment of 0 are lost on the
    // way, and just the written form has to be stable.
    ReadWrittenBack(rtf);
}

// A pitch and family byte holds more than a font table writes: fonts that
// differ only there are written as one, which reads back as itself.
TEST_F(RtfReaderTest, FontsDifferingOnlyInUnwrittenPitchBitsAreOne) {
    TRichDocument d;
    TRichCharFormat a, b;
    // The low two bits hold the pitch and the high four the family. 0x2E without bits 2 and 3 is
    // 0x22, or 34 in the dumps, so both formats need the same font table entry.
    a.Pitch = 0x22;
    b.Pitch = 0x2E; // bits 2 and 3 are no part of RTF's pitch
    d.AppendText(u"a", 1, a);
    d.AppendText(u"b", 1, b);
    // so are two runs of one link
    a.Effects |= CFE_LINK;
    b.Effects |= CFE_LINK;
    d.AppendText(u"c", 1, a);
    d.AppendText(u"d", 1, b);
    const std::string rtf = WriteRtf(d);
    EXPECT_EQ(rtf.find("\\f1"), std::string::npos) << rtf;
    // Joined runs show in the output: a and b follow a single format, and the two link runs share
    // one field whose address is their combined text, "cd".
    EXPECT_NE(rtf.find("\\plain\\f0\\fs20 ab{\\field{\\*\\fldinst HYPERLINK \"cd\"}"), std::string::npos) << rtf;
    EXPECT_EQ(Dump(ReadWrittenBack(rtf)), "[](ab|pitch=34)(cd|link pitch=34)");
    EXPECT_EQ(WriteRtf(TRtfReader::Read(rtf, TRichCharFormat())), rtf);
}

TEST_F(RtfReaderTest, NumberingIsWrittenWithItsMarkerForReadersThatDoNotNumber) {
    TRichDocument d;
    // The format passed to AppendParagraph applies to the paragraph the mark ends, so the text has
    // to be added before it.
    auto para = [&d](const char16_t* text, Word kind, Word start, Word style) {
        TRichParaFormat p;
        p.Numbering = kind;
        p.NumberingStart = start;
        p.NumberingStyle = style;
        d.AppendText(text, std::char_traits<char16_t>::length(text), TRichCharFormat());
        d.AppendParagraph(p, TRichCharFormat());
    };
    // A number is not stored per paragraph but counted: "one" and "two" both carry the start 1,
    // and the second shows 2. because it continues the first. The Greek list starts at the
    // character 0x3B1, which is 945, so the next marker is 946, and a change of kind begins a new
    // count.
    para(u"dot", PFN_BULLET, 0, 0);
    para(u"one", PFN_ARABIC, 1, PFNS_PERIOD);
    para(u"two", PFN_ARABIC, 1, PFNS_PERIOD);
    para(u"alpha", PFN_CHARSEQUENCE, 0x3B1, PFNS_PARENS);
    para(u"beta", PFN_CHARSEQUENCE, 0x3B1, PFNS_PARENS);
    para(u"iv", PFN_UCROMAN, 4, PFNS_PAREN);
    std::string rtf;
    // ReadWrittenBack gets RTF that was already written once, so the comparison with d below is
    // what covers the first write.
    const TRichDocument back = ReadWrittenBack(WriteRtf(d), &rtf);
    EXPECT_TRUE(back.SameContent(d)) << Dump(back);
    // every numbered paragraph leads with its marker as text; the bullet is
    // U+2022 with 1252's byte for it, never the middle dot
    for (const char* marker : {"{\\pntext\\plain\\f0\\fs20\\u8226\\'95\\tab}\\plain\\f0\\fs20 dot", "{\\pntext\\plain\\f0\\fs20 1.\\tab}one",
                               "{\\pntext\\plain\\f0\\fs20 2.\\tab}two", "{\\pntext\\plain\\f0\\fs20 (\\u945\\'3f)\\tab}alpha",
                               "{\\pntext\\plain\\f0\\fs20 (\\u946\\'3f)\\tab}beta", "{\\pntext\\plain\\f0\\fs20 IV)\\tab}iv",
                               "{\\pntxtb\\u8226\\'95}", "\\pnchrseq\\pnstart945"}) {
        SCOPED_TRACE(marker);
        EXPECT_NE(rtf.find(marker), std::string::npos) << rtf;
    }
    // B7 is the middle dot in code page 1252.
    EXPECT_EQ(rtf.find("\\'b7"), std::string::npos) << rtf;
    EXPECT_EQ(back.ParaFormat(3).Numbering, PFN_CHARSEQUENCE);
    // Index 4 is "beta", the second of its list, so its marker is the character after the start
    // value, in parentheses.
    EXPECT_EQ(NumberingText(back, 4), u"(\u03B2)");

    // a style with bits beyond the four is written as its marker shows it
    TRichDocument odd;
    TRichParaFormat p;
    p.Numbering = PFN_LCROMAN;
    p.NumberingStart = 4;
    p.NumberingStyle = 0x0400;
    odd.AppendText(u"x", 1, TRichCharFormat());
    odd.SetLastParaFormat(p);
    const std::string written = WriteRtf(odd);
    const TRichDocument oddBack = TRtfReader::Read(written, TRichCharFormat());
    // The marker texts are compared, not the formats, because the odd style need not come back as
    // the number it was.
    EXPECT_EQ(NumberingText(oddBack, 0), NumberingText(odd, 0));
    EXPECT_EQ(WriteRtf(oddBack), written);
}

// Word's lists: the list table's level gives the numbering as far as the
// model holds it; what it cannot hold keeps the marker text.
TEST_F(RtfReaderTest, WordListsBecomeNumberingOrKeepTheirMarkers) {
    // \ls picks an override, which names a list by its id, and \ilvl picks the level: \ls1 leads
    // to list 7. In \leveltext the first byte is a length and a byte such as \'00 stands for that
    // level's number, so \'02\'00. is a number with a period, style 512, and (\'01) is a number in
    // parentheses, style 256. \levelnfc gives the kind: 0 decimal, 1 upper roman, 4 lower letters,
    // 22 with a leading zero, 23 a bullet.
    const std::string tables =
        "{\\*\\listtable"
        "{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat2{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'01);}}\\listid7}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}}\\listid8}"
        "{\\list{\\listlevel\\levelnfc1\\levelstartat3{\\leveltext\\'02\\'00);}}\\listid9}"
        "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'05Step \\'00;}}\\listid10}"
        "{\\list{\\listlevel\\levelnfc22{\\leveltext\\'03\\'00\\'00.;}}\\listid11}}"
        "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}{\\listoverride\\listid8\\ls2}"
        "{\\listoverride\\listid9\\ls3}{\\listoverride\\listid10\\ls4}{\\listoverride\\listid11\\ls5}}";
    // The \listtext marker is dropped where the list becomes real numbering, or the number would
    // show twice, and kept as text where it does not. The marker may come before or after \ls, so
    // the choice cannot be made when it is read. \ls6 has no override, and list 8 has one level,
    // so \ilvl3 finds nothing.
    const TSnippetCase cases[] = {
        {"decimal", "{\\listtext\\pard\\plain 2.\\tab}\\ls1 item two\\par", "[num=2/2/512/0](item two)"},
        {"the marker after the list's word", "\\pard\\ls1{\\listtext\\pard\\plain 2.\\tab}item\\par",
         "[num=2/2/512/0](item)"},
        {"a second level", "{\\listtext (a)\\tab}\\pard\\ls1\\ilvl1 sub\\par", "[num=3/1/256/0](sub)"},
        {"a bullet", "{\\listtext\\pard\\plain\\f0 \\u-3913\\'b7\\tab}\\pard\\ls2 dot\\par", "[num=1/0/0/0](dot)"},
        {"roman with a parenthesis", "{\\listtext III)\\tab}\\pard\\ls3 three\\par", "[num=6/3/0/0](three)"},
        {"a number text the model has no form for", "{\\listtext Step 1\\tab}\\pard\\ls4 go\\par",
         "[](Step 1\\tgo)"},
        {"a number kind the model has no form for", "{\\listtext 01.\\tab}\\pard\\ls5 zero\\par", "[](01.\\tzero)"},
        {"an unknown list", "{\\listtext\\pard\\plain 9)\\tab}\\pard\\ls6 lost\\par", "[](9)\\tlost)"},
        {"a level the list lacks", "{\\listtext x.\\tab}\\pard\\ls2\\ilvl3 deep\\par", "[](x.\\tdeep)"},
        {"\\pard ends the list", "\\pard\\ls1 a\\par\\pard b\\par", "[num=2/2/512/0](a)\n[](b)"},
    };
    for (const TSnippetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The added \pard resets the paragraph left open at the end, so each model can close with
        // an empty unnumbered paragraph whatever list the row used.
        const std::string rtf = "{\\rtf1" + tables + c.Rtf + "\\pard}";
        const std::string model = std::string(c.Model) + "\n[]";
        EXPECT_EQ(Dump(TRtfReader::Read(rtf, TRichCharFormat())), model);
        EXPECT_EQ(Dump(ReadWrittenBack(rtf)), model);
    }
    // without the tables a list paragraph keeps at least its marker
    EXPECT_EQ(TRtfReader::Read("{\\rtf1{\\listtext\\pard\\plain 2.\\tab}\\ls1 item two\\par}", TRichCharFormat()).GetText(),
              u"2.\titem two\r");
}

// Documents in the forms other programs write: read, written and read
// again, they come back the same; the models show what was read.
const TFixtureCase kProducerFixtures[] = {
    {"producers/pandoc.rtf", false,
     "[al=3 sa=180](Field notes|face=Helvetica size=360 b pitch=32)\n"
     "[sa=180](Heading one|face=Helvetica size=320 b pitch=32)\n"
     "[sa=180](Text with |face=Helvetica pitch=32)(emphasis|face=Helvetica i pitch=32)(, |face=Helvetica pitch=32)"
     "(code|face=Courier pitch=48)( and a |face=Helvetica pitch=32)"
     "(link|face=Helvetica u link=http://example.com/x pitch=32)(.|face=Helvetica pitch=32)\n"
     "[of=360 tab=168](•\\tFirst item|face=Helvetica pitch=32)\n"
     "[of=360 sa=180 tab=168](•\\tSecond item|face=Helvetica pitch=32)\n"
     "[of=360 tab=168](1.\\tOne|face=Helvetica pitch=32)\n"
     "[of=360 sa=180 tab=168](2.\\tTwo|face=Helvetica pitch=32)\n"
     "[sa=180](Café naïve “quoted” — Жжук αβ 日本|face=Helvetica pitch=32)\n"
     "[sa=180](See |face=Helvetica pitch=32)(the list|face=Helvetica u link=http://example.com/a?q=1&r=\\2 pitch=32)\n"
     "[]"},
    {"producers/latex2rtf.rtf", false,
     "[sb=240 sa=60](1  Introduction|face=Times New Roman size=320 b pitch=18)\n"
     "[al=4](Accents: résumé, naïve, £ and € 10, “quoted”, a\u00A0b.|face=Times New Roman pitch=18)\n"
     "[al=4 si=300 of=-300](The archive is at |face=Times New Roman pitch=18)"
     "(CTAN|face=Times New Roman link=http://www.ctan.org/ pitch=18)(.|face=Times New Roman pitch=18)\n"
     "[sb=240 sa=60](2  Lists|face=Times New Roman size=320 b pitch=18)\n"
     "[al=4 si=300 of=200 num=1/0/0/200](First point|face=Times New Roman pitch=18)\n"
     "[al=4 si=300 of=200 num=1/0/0/200](Second point|face=Times New Roman pitch=18)\n"
     "[al=4 si=300 of=300 num=2/1/512/300](Step one|face=Times New Roman pitch=18)\n"
     "[al=4 si=300 of=300 num=2/1/512/300](Step two|face=Times New Roman pitch=18)\n"
     "[al=4 si=300 of=300 num=3/1/256/300](Option|face=Times New Roman pitch=18)\n"
     "[al=4](End.|face=Times New Roman pitch=18)\n"
     "[al=4]"},
    {"producers/enscript.rtf", false,
     "[](Listing: main.c|face=Courier b pitch=48)"
     "(\\vint main(void)\\v{\\v\\tputs(\"café \\ « done »\");\\v}\\v|face=Courier pitch=48)\n"
     "[](second page|face=Courier cf=FF0000 pitch=48)(\\vend\\v|face=Courier pitch=48)"},
    {"producers/word.rtf", false,
     "[sb=240 sa=60](Quarterly report|size=320 b pitch=34)\n"
     "[](Body with a |face=Times New Roman size=240 pitch=18)"
     "(report link|face=Times New Roman size=240 u link=http://example.org/report?a=1&b=2 cf=0000FF pitch=18)"
     "( here.|face=Times New Roman size=240 pitch=18)\n"
     "[si=360 of=360 num=1/0/0/0](first bullet|face=Times New Roman size=240 pitch=18)\n"
     "[si=360 of=360 num=1/0/0/0](second bullet|face=Times New Roman size=240 pitch=18)\n"
     "[si=1080 of=360 num=3/1/256/0](sub item|face=Times New Roman size=240 pitch=18)\n"
     "[si=360 of=360 num=2/3/512/0](third|face=Times New Roman size=240 pitch=18)\n"
     "[si=360 of=360 num=2/3/512/0](fourth|face=Times New Roman size=240 pitch=18)\n"
     "[si=360 of=360](01.\\tleading zero|face=Times New Roman size=240 pitch=18)\n"
     "[](Привет |face=Arial Cyr size=240 cs=204 pitch=34)(αετ|face=Times Greek size=240 cs=161 pitch=18)"
     "( Ж 日 end|face=Times New Roman size=240 pitch=18)\n"
     "[](€ after|face=Times New Roman size=240 pitch=18)\n"
     "[](Second page|face=Times New Roman size=240 pitch=18)\n"
     "[](Second section|face=Times New Roman size=240 pitch=18)\n"
     "[]"},
    {"producers/mac.rtf", false,
     "[](Café crème brûlée • “quoted”|face=Geneva size=240 pitch=32)\n"
     "[](odd font|face=A;B{C}\\D)( and spaced font|face= Spaced)\n"
     "[of=360 num=6/4/512/360](four|face=Geneva pitch=32)\n"
     "[of=360 num=6/4/512/360](five|face=Geneva pitch=32)\n"
     "[](a\u2003b\u2002c\u2005d\u200De\u200Cf\u200Eg\u200Fh|face=Geneva pitch=32)\n"
     "[]"},
    {"producers/pca.rtf", false,
     "[](Café ä ö ü ñ £|face=Courier pitch=48)\n[](one|face=Courier pitch=48)\n[](two|face=Courier pitch=48)\n"
     "[](three|face=Courier pitch=48)\n[]"},
};

// The first dump checks what the reader made of the document. The second expects the same model
// after a round trip, so nothing named in these models may be lost by the writer.
TEST_F(RtfReaderTest, OtherProgramsDocumentsComeBackTheSame) {
    for (const TFixtureCase& c : kProducerFixtures) {
        SCOPED_TRACE(c.File);
        Boolean error = true;
        const TRichDocument d = TRtfReader::Read(Fixture(c.File), TRichCharFormat(), &error);
        EXPECT_EQ(error, c.Error);
        EXPECT_EQ(Dump(d), c.Model);
        EXPECT_EQ(Dump(ReadWrittenBack(Fixture(c.File))), c.Model);
    }
}

// The text another reader should see in a document: each paragraph's
// marker and text, with every run of blanks, tabs and breaks as one blank
// (readers lay those out in their own ways).
String Squeezed(const String& s) {
    String out;
    for (Char c : s) {
        const Boolean blank = c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == RichLineBreakChar;
        if (blank) {
            // A blank is added only after something that is not one, which joins runs and also
            // drops blanks at the start. Object characters are skipped without ending a run, so a
            // blank on each side of an object still gives one.
            if (!out.empty() && out.back() != u' ') out.push_back(u' ');
        } else if (c != RichObjectChar) {
            out.push_back(c);
        }
    }
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

String TextOtherReadersShow(const TRichDocument& d) {
    String s;
    for (Integer p = 0; p < d.ParagraphCount(); ++p) {
        const String marker = NumberingText(d, p);
        // The writer puts a tab after a marker and here it is a blank; squeezing makes them equal.
        // A paragraph without numbering has an empty marker and must not gain a blank.
        if (!marker.empty()) s += marker + u" ";
        // The line break keeps the last word of a paragraph apart from the first of the next.
        s += d.GetTextRange(d.ParagraphStart(p), d.ParagraphEnd(p)) + u"\n";
    }
    return Squeezed(s);
}

// unrtf's text of an RTF file, through our own output description
// (fixtures/unrtf/plain.conf: characters as &#N;, breaks as new lines,
// everything else left out).
String UnrtfText(const std::string& rtf, const test::TTempFolder& folder) {
    // The name is fixed, so each call with the same folder overwrites the document of the call
    // before.
    const std::string file = folder.File("doc.rtf");
    {
        // The stream lives in a block of its own: leaving it closes the file, so the bytes are
        // written before unrtf opens it.
        std::ofstream out(file, std::ios::binary);
        out << rtf;
    }
    const std::string confDir = test::TestDataPath("fixtures/unrtf");
    // -P names the folder searched for output descriptions and -t plain picks plain.conf from it.
    // The quotes allow blanks in the paths, and the redirection keeps unrtf's messages out of the
    // test log.
    const std::string command = "unrtf -P '" + confDir + "' -t plain '" + file + "' 2>/dev/null";
    std::string raw;
    // If the pipe cannot be opened, raw stays empty and the caller's comparison fails.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) raw.append(buf, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    }
    String text;
    for (std::size_t i = 0; i < raw.size();) {
        // Comments that unrtf puts into its output are no part of the text. One that is never
        // closed takes the rest of the output with it.
        if (raw.compare(i, 4, "<!--") == 0) {
            const std::size_t end = raw.find("-->", i);
            i = end == std::string::npos ? raw.size() : end + 3;
        } else if (raw.compare(i, 2, "&#") == 0 && raw.find(';', i) != std::string::npos) {
            const std::size_t end = raw.find(';', i);
            // Skips the two characters of &# and stops before the semicolon: &#1046; gives 1046.
            const unsigned long cp = std::stoul(raw.substr(i + 2, end - i - 2));
            if (cp > 0xFFFF) {
                // Splits a character above U+FFFF into a surrogate pair, as the model holds it.
                // 0x1F600 less 0x10000 is 0xF600; its upper bits are 0x3D and its low ten bits
                // 0x200, which gives D83D and DE00.
                text.push_back(Char(0xD800 + ((cp - 0x10000) >> 10)));
                text.push_back(Char(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                text.push_back(Char(cp));
            }
            i = end + 1;
        } else {
            // The cast to Byte comes first because char may be signed: a byte of 0x80 or more
            // would otherwise turn into a unit near 0xFFFF.
            text.push_back(Char(Byte(raw[i++])));
        }
    }
    return Squeezed(text);
}

// The writer's RTF of the same documents read by unrtf: a writer change
// that other readers cannot follow shows here.
TEST_F(RtfReaderTest, AnotherReaderReadsTheWritersText) {
    // A missing unrtf fails the test instead of skipping it, so the check cannot drop out
    // unnoticed on a machine without the program.
    ASSERT_EQ(std::system("command -v unrtf >/dev/null 2>&1"), 0) << "unrtf is not installed (scripts/setup installs it)";
    const test::TTempFolder folder("rtf-unrtf");
    std::vector<std::string> files;
    for (const TFixtureCase& c : kProducerFixtures) files.push_back(c.File);
    // These add special symbols, numbering and several scripts, including a character outside the
    // 16-bit range, to the documents above.
    for (const char* f : {"symbols.rtf", "numbering.rtf", "codepages.rtf", "unicode.rtf"}) files.push_back(f);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const TRichDocument d = TRtfReader::Read(Fixture(file), TRichCharFormat());
        const std::string rtf = WriteRtf(d);
        // Both sides are converted to UTF-8 so that a failure prints readable text. The expected
        // side comes from the model and not from the fixture, so this tests the writer alone: a
        // mistake in reading would show on both sides.
        EXPECT_EQ(test::Utf8(UnrtfText(rtf, folder)), test::Utf8(TextOtherReadersShow(d))) << rtf;
    }
}

} // namespace
} // namespace velmora
