#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include "tests/platform/richtext/richdump.h"
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

namespace velmora {
namespace {

using test::Dump;

std::string Fixture(const std::string& name) {
    std::ifstream f(test::TestDataPath("fixtures/" + name), std::ios::binary);
    EXPECT_TRUE(f.good()) << name;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Reads S handing the reader Chunk bytes at a time.
TRichDocument ReadInChunks(const std::string& s, std::size_t chunk, Boolean* error = nullptr) {
    TRichDocument d;
    TRtfReader r(d, TRichCharFormat());
    for (std::size_t i = 0; i < s.size(); i += chunk)
        r.Feed(reinterpret_cast<const Byte*>(s.data()) + i, std::min(chunk, s.size() - i));
    r.Finish();
    if (error) *error = r.GetError();
    return d;
}

struct TFixtureCase {
    const char* File;
    Boolean Error;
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
    {"groups.rtf", false, "[](a)(b|b)(c|b i)(d|b)(ef)(link|link)(g)\n[]"},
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
        EXPECT_EQ(Dump(d), c.Model);
    }
}

TEST_F(RtfReaderTest, FixturesSurviveWritingAndReadingBack) {
    for (const TFixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.File);
        const TRichDocument d = TRtfReader::Read(Fixture(c.File), TRichCharFormat());
        const std::string rtf = WriteRtf(d);
        Boolean error = true;
        const TRichDocument back = TRtfReader::Read(rtf, TRichCharFormat(), &error);
        EXPECT_FALSE(error) << rtf;
        EXPECT_TRUE(back.SameContent(d)) << Dump(back) << "\n--- from\n" << rtf;
        // the writer's own output is its fixed point
        EXPECT_EQ(WriteRtf(back), rtf);
    }
}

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
            EXPECT_EQ(Dump(d), Dump(whole));
        }
    }
}

TEST_F(RtfReaderTest, LooksLikeRtfNeedsTheHeaderAtTheStart) {
    auto sniff = [](const char* s) { return TRtfReader::LooksLikeRtf(reinterpret_cast<const Byte*>(s), std::strlen(s)); };
    EXPECT_TRUE(sniff("{\\rtf1 x}"));
    EXPECT_TRUE(sniff("{\\rtf"));
    EXPECT_FALSE(sniff("{\\rt"));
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
    for (const TCase& c : {TCase{"{\\rtf1 a}", false, u"a"}, TCase{"{\\rtf a}", false, u"a"},
                           TCase{"\r\n {\\rtf1 a}", false, u"a"}, TCase{"{\\ansi a}", true, u"a"},
                           TCase{"{a\\rtf1 b}", true, u"ab"}, TCase{"{}", true, u""},
                           TCase{"{\\object x}", true, u"\uFFFC"}, TCase{"", true, u""}}) {
        SCOPED_TRACE(c.Rtf);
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
    EXPECT_EQ(d.CharFormatAt(0).Face, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    EXPECT_EQ(d.CharFormatAt(0).Size, 32760);
    const TRichParaFormat& p = d.ParaFormat(0);
    for (Integer v : {p.StartIndent, p.Offset, p.RightIndent, p.SpaceBefore, p.LineSpacing}) {
        EXPECT_LE(v, RichMaxTwips);
        EXPECT_GE(v, -RichMaxTwips);
    }
    const TRichDocument back = TRtfReader::Read(WriteRtf(d), TRichCharFormat());
    EXPECT_TRUE(back.SameContent(d)) << test::Dump(back) << "\n" << test::Dump(d);
}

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
    EXPECT_TRUE(d.CharFormatAt(1).Effects & CFE_BOLD);
    EXPECT_FALSE(d.CharFormatAt(5).Effects & CFE_BOLD);
}

TEST_F(RtfReaderTest, SkippedAndOpaqueGroupsStepOverBinaryData) {
    const std::string s = std::string("{\\rtf1 a{\\*\\skipme\\bin3 }}}}b{\\object\\objdata\\bin2 {{}cd}");
    Boolean error = true;
    const TRichDocument d = TRtfReader::Read(s, TRichCharFormat(), &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(d.GetText(), u"ab\uFFFCcd");
    ASSERT_NE(d.ObjectAt(2), nullptr);
    EXPECT_EQ(d.ObjectAt(2)->Raw, "{\\object\\objdata\\bin2 {{}");
    // cut inside the binary data, the object goes and the text before stays
    for (const char* rtf : {"{\\rtf1 a{\\object\\bin9 12", "{\\rtf1 a{\\object\\bin9"}) {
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
        for (std::size_t n = 0; n < s.size(); ++n) {
            Boolean error = false;
            const TRichDocument d = TRtfReader::Read(s.substr(0, n), TRichCharFormat(), &error);
            EXPECT_TRUE(error) << name << " " << n;
            EXPECT_LE(d.Length(), Integer(s.size()));
        }
    }
}

// Damaged fixtures: whatever the reader makes of them, the writer's RTF of
// it reads back into the same model.
TEST_F(RtfReaderTest, DamagedInputStillRoundTrips) {
    std::mt19937 rng(11);
    std::string alphabet = "{}\\'*0123456789abcdefuxbinpictobject -;\r\n\x80\xff";
    alphabet.push_back('\0');
    const std::size_t letters = alphabet.size();
    for (const TFixtureCase& c : kFixtures) {
        const std::string seed = Fixture(c.File);
        for (Integer round = 0; round < 150; ++round) {
            std::string s = seed;
            for (Integer k = Integer(rng() % 6); k >= 0 && !s.empty(); --k) {
                const std::size_t at = rng() % s.size();
                switch (rng() % 3) {
                case 0: s[at] = alphabet[rng() % letters]; break;
                case 1: s.insert(at, 1, alphabet[rng() % letters]); break;
                default: s.erase(at, 1 + rng() % 4); break;
                }
            }
            SCOPED_TRACE(s);
            const TRichDocument d = TRtfReader::Read(s, TRichCharFormat());
            const std::string rtf = WriteRtf(d);
            Boolean error = true;
            const TRichDocument back = TRtfReader::Read(rtf, TRichCharFormat(), &error);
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
    EXPECT_NE(rtf.find("a\\\\\\{\\}\\tab\\line\\'e9\\'80\\u1046?\\u-10179?\\u-8704?"), std::string::npos) << rtf;
    // a non-Western font's characters go as Unicode
    EXPECT_NE(rtf.find("\\u945?"), std::string::npos) << rtf;
    EXPECT_TRUE(TRtfReader::Read(rtf, TRichCharFormat()).SameContent(d));
}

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
        std::string Bytes;
        String Text;
    };
    const TCase cases[] = {
        {"ansi", false, "a\r\nb\rc\nd\xe9", u"a\rb\rc\rd\u00E9"},
        {"ansi trailing break", false, "a\r\n", u"a\r"},
        {"unicode", true, std::string("a\0\r\0\n\0\x16\x04", 8), u"a\r\u0416"},
        {"unicode bom", true, std::string("\xff\xfe" "b\0", 4), u"b"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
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
    auto sink = [&out](const Byte* p, std::size_t n) { out.append(reinterpret_cast<const char*>(p), n); };
    WritePlainText(d, 0, d.Length(), false, sink);
    EXPECT_EQ(out, "x\r\ny\r\nz?");
    out.clear();
    WritePlainText(d, 2, d.Length(), true, sink);
    EXPECT_EQ(out, std::string("y\0\r\0\n\0z\0\x16\x04", 10));
}

} // namespace
} // namespace velmora
