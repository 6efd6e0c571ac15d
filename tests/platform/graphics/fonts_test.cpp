#include "platform/graphics/fonts.h"
#include "platform/rtl/unicode.h"

#include "tests/support/fixture.h"

namespace velmora {
namespace {

// Caret positions straight from a face (the underlines of drawn text use
// them in right-to-left reading too).
class FontsTest : public test::VelmoraTest {
protected:
    gdi::TFontFace* Face() {
        LOGFONT lf;
        SetFaceName(lf, u"MS Sans Serif");
        lf.lfHeight = -11;
        return gdi::GetFontFace(lf, 1.0);
    }
};

TEST_F(FontsTest, CaretsOfARightToLeftWordRunFromItsRightEnd) {
    gdi::TFontFace* face = Face();
    const String word = u"\u05E9\u05DC\u05D5\u05DD";
    const Integer w = gdi::FaceTextWidth(face, word, true);
    std::vector<Integer> pos = gdi::FaceCaretPositions(face, word, true);
    ASSERT_EQ(pos.size(), word.size() + 1);
    EXPECT_EQ(pos[0], w);
    for (std::size_t i = 1; i < word.size(); ++i)
        EXPECT_EQ(pos[i], pos[i - 1] - gdi::FaceTextWidth(face, word.substr(i - 1, 1), true)) << i;
    EXPECT_EQ(pos.back(), w);
    // In a left-to-right line the word's carets are kept from going back:
    // each stands at the word's right end.
    std::vector<Integer> ltr = gdi::FaceCaretPositions(face, word, false);
    EXPECT_EQ(ltr, std::vector<Integer>(word.size() + 1, gdi::FaceTextWidth(face, word, false)));
}

// A long right-to-left line gives for every copy of a word what the word
// gives alone, shifted by the copies to its right.
TEST_F(FontsTest, CaretsOfALongRightToLeftLineRepeatThoseOfItsWords) {
    gdi::TFontFace* face = Face();
    const String block = u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD ";
    const std::size_t copies = 6000;
    String line;
    for (std::size_t j = 0; j < copies; ++j)
        line += block;
    const Integer bw = gdi::FaceTextWidth(face, block, true);
    const Integer lw = gdi::FaceTextWidth(face, line, true);
    EXPECT_EQ(lw, bw * Integer(copies));
    std::vector<Integer> one = gdi::FaceCaretPositions(face, block, true);
    std::vector<Integer> all = gdi::FaceCaretPositions(face, line, true);
    ASSERT_EQ(all.size(), line.size() + 1);
    for (std::size_t j = 0; j < copies; j += 997)
        for (std::size_t i = 0; i < block.size(); ++i)
            EXPECT_EQ(all[j * block.size() + i], lw - Integer(j) * bw - (bw - one[i])) << j << " " << i;
    EXPECT_EQ(all.back(), lw);
}

// Plain texts are shaped without a layout; their carets and widths must be
// what a layout gives, kerning, ligatures and accents included, in every
// style and size.
TEST_F(FontsTest, PlainTextsMeasureAsTheirLayoutsDo) {
    struct FaceCase {
        const char16_t* Family;
        Integer Height;
        Integer Weight;
        Byte Italic;
    };
    const FaceCase faces[] = {{u"Arial", -13, FW_NORMAL, 0},         {u"Arial", -83, FW_NORMAL, 0},
                              {u"Arial", -17, FW_BOLD, 1},           {u"Times New Roman", -16, FW_NORMAL, 0},
                              {u"Times New Roman", -120, FW_BOLD, 0}, {u"Courier New", -12, FW_NORMAL, 0},
                              {u"MS Sans Serif", -11, FW_NORMAL, 0}};
    const char16_t* texts[] = {u"AVATAR Wally Toy LT Yo. P, F. To VA",
                               u"office affluent fjord flat ffi",
                               u"\u00C7a d\u00E9j\u00E0 vu, na\u00EFve \u00DFtra\u00DFe \u00A0\u00BF?",
                               u"\u02B0\u02C6\u02DC spacing letters \u0127\u0142\u01C6",
                               u"Paragraph 12: the document with a header and footer pages.",
                               u"  lead and trail  ",
                               u"1234567890 (+-*/) [x] {y} <z> \"q\" 'r' ~`!@#$%^&_=|\\;:",
                               u"W"};
    for (const FaceCase& f : faces) {
        LOGFONT lf;
        SetFaceName(lf, f.Family);
        lf.lfHeight = f.Height;
        lf.lfWeight = f.Weight;
        lf.lfItalic = f.Italic;
        gdi::TFontFace* face = gdi::GetFontFace(lf, 1.0);
        for (const char16_t* t : texts) {
            const String text = t;
            const std::vector<Integer> plain = gdi::FaceCaretPositions(face, text);
            EXPECT_EQ(plain, gdi::FaceLayoutCaretPositions(face, text)) << StringToUtf8(text) << " " << f.Height;
            EXPECT_EQ(gdi::FaceTextWidth(face, text), plain.back());
        }
    }
}

} // namespace
} // namespace velmora
