#include "foundation/kxpict.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <chrono>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxPictTest : public VelmoraTest {};

const char* ResultName(TkxPicResult r) {
    static const char* names[] = {"prComplete", "prIncomplete",  "prEmpty",       "prError",
                                  "prSyntax",   "prAmbiguous",   "prIncompNoFill"};
    return names[r];
}

struct MatchCase {
    const char16_t* pic;
    const char16_t* input;
    bool autoFill;
    TkxPicResult expected;
    const char16_t* text; // the text Picture hands back
};

void CheckCases(std::initializer_list<MatchCase> cases) {
    for (const MatchCase& c : cases) {
        SCOPED_TRACE("picture \"" + StringToUtf8(c.pic) + "\" text \"" + StringToUtf8(c.input) + "\"" +
                     (c.autoFill ? " auto-fill" : ""));
        TkxPictureValidator v(c.pic, c.autoFill);
        EXPECT_FALSE(v.isSyntaxError());
        String s = c.input;
        const TkxPicResult r = v.Picture(s, c.autoFill);
        EXPECT_STREQ(ResultName(r), ResultName(c.expected));
        EXPECT_EQ(StringToUtf8(s), StringToUtf8(c.text));
    }
}

TEST_F(KxPictTest, PhoneNumbersAndDates) {
    CheckCases({
        {u"(###) ###-####", u"", true, prEmpty, u""},
        {u"(###) ###-####", u"(555) 123-4567", false, prComplete, u"(555) 123-4567"},
        {u"(###) ###-####", u"(555", false, prIncomplete, u"(555"},
        {u"(###) ###-####", u"(555", true, prIncomplete, u"(555) "},
        {u"(###) ###-####", u"5", false, prError, u"5"},
        {u"(###) ###-####", u" ", true, prIncomplete, u"("},
        {u"(###) ###-####", u"(555) 123-45678", false, prError, u"(555) 123-45678"},
        {u"(###) ###-####", u"(555) 123 4567", false, prError, u"(555) 123 4567"},
        {u"[+1 ](###) ###-####", u"(555) 123-4567", false, prComplete, u"(555) 123-4567"},
        {u"[+1 ](###) ###-####", u"+1 (555) 123-4567", false, prComplete, u"+1 (555) 123-4567"},
        {u"[+1 ](###) ###-####", u"+", true, prIncomplete, u"+1 "},
        {u"###-####", u"123", false, prIncomplete, u"123"},
        {u"###-####", u"123", true, prIncomplete, u"123-"},
        {u"###-####", u"1234", false, prError, u"1234"},
        {u"###-####", u"123 ", false, prIncomplete, u"123-"},
        {u"###-####", u"123-4567", false, prComplete, u"123-4567"},
        {u"##/##/####", u"12", true, prIncomplete, u"12/"},
        {u"##/##/####", u"12/3", true, prIncomplete, u"12/3"},
        {u"##/##/####", u"12/31/1999", false, prComplete, u"12/31/1999"},
        {u"##/##/####", u"1231", false, prError, u"1231"},
        {u"##:##[:##]", u"10:30", false, prComplete, u"10:30"},
        {u"##:##[:##]", u"10:30:1", false, prIncomplete, u"10:30:1"},
    });
}

TEST_F(KxPictTest, CaseRewriting) {
    CheckCases({
        {u"&&&", u"abc", false, prComplete, u"ABC"},
        {u"~~", u"AB", false, prComplete, u"ab"},
        {u"!!!", u"a1b", false, prComplete, u"A1B"},
        {u"@@", u"a1", false, prComplete, u"a1"},
        {u"&*~", u"mCDONALD", false, prComplete, u"Mcdonald"},
        {u"&", u"\u00e9", false, prComplete, u"\u00c9"}, // locale-aware, not ASCII only
        {u"&", u"1", false, prError, u"1"},
        {u"?", u"1", false, prError, u"1"},
        {u"~", u"5", false, prError, u"5"},
        {u"?", u"\u00e9", false, prComplete, u"\u00e9"},
        {u"?", u"\u0081", false, prComplete, u"\u0081"}, // above 128 counts as a letter
        {u"?", u"\u0080", false, prError, u"\u0080"},    // 128 itself does not
        // Literals accept either case and write the picture's case back.
        {u"ABC", u"abc", false, prComplete, u"ABC"},
        {u"x#", u"X5", false, prComplete, u"x5"},
        // A space typed last stands for the literal expected there.
        {u"ab", u"A ", false, prComplete, u"ab"},
        // Characters matched before a failure keep their rewritten form.
        {u"&&#", u"abc", false, prError, u"ABc"},
    });
}

TEST_F(KxPictTest, OptionalGroupsAndAlternatives) {
    CheckCases({
        {u"#[#]", u"1", false, prComplete, u"1"},
        {u"#[#]", u"12", false, prComplete, u"12"},
        {u"#[#]", u"123", false, prError, u"123"},
        {u"###[-###]", u"123", false, prComplete, u"123"},
        {u"###[-###]", u"123-", false, prIncomplete, u"123-"},
        {u"###[-###]", u"123-456", false, prComplete, u"123-456"},
        {u"[#-]#", u"1", true, prIncomplete, u"1-"},
        {u"{Y,N}", u"y", false, prComplete, u"Y"},
        {u"{Y,N}", u"x", false, prError, u"x"},
        {u"{#[#],&&}", u"ab", false, prComplete, u"AB"},
        {u"{#[#],&&}", u"7", false, prComplete, u"7"},
        // The first alternative that matches wins: no backtracking into it.
        {u"{Mr,Mrs}", u"mrs", false, prError, u"Mrs"},
        {u"{Mrs,Mr}", u"mr", false, prComplete, u"Mr"},
        {u"{Mrs,Mr}", u"m", true, prComplete, u"Mrs"},
        // An earlier alternative that went further decides an incomplete answer.
        {u"{##-##,#}", u"12", false, prIncomplete, u"12"},
        {u"{##-##,#}", u"12", true, prIncomplete, u"12-"},
        // Trailing optional parts: an optional group, a repetition without
        // count, a brace group with an optional (here empty) alternative.
        {u"##[:##]", u"12", false, prComplete, u"12"},
        {u"#*#", u"1", false, prComplete, u"1"},
        {u"##{,-##}", u"12", false, prComplete, u"12"},
        {u"#{-#,}", u"1", false, prComplete, u"1"},
        {u"#{[x]}", u"1", false, prComplete, u"1"},
        // A brace group whose only alternative still needs a digit after an
        // optional part is not optional: the text is not complete yet.
        {u"##{[x]#}", u"12", false, prIncomplete, u"12"},
        {u"##{[x]#,-}", u"12", false, prIncomplete, u"12"},
        // After an open repetition nothing may be filled in: more digits may come.
        {u"*#-", u"12", true, prIncomplete, u"12"},
        {u"#-#", u"1", true, prIncomplete, u"1-"},
        // Groups inside groups: a text may stop before any group after which
        // nothing else is needed, at any depth, and nowhere else.
        {u"#####[-####[-##]]", u"12345", false, prComplete, u"12345"},
        {u"#####[-####[-##]]", u"12345-6789", false, prComplete, u"12345-6789"},
        {u"#####[-####[-##]]", u"12345-6789", true, prComplete, u"12345-6789"},
        {u"#####[-####[-##]]", u"12345-6789-12", false, prComplete, u"12345-6789-12"},
        {u"#####[-####[-##]]", u"12345-6789-1", true, prIncomplete, u"12345-6789-1"},
        {u"#####[-####[-##]]", u"12345-678a", false, prError, u"12345-678a"},
        {u"#####[-####[-##]#]", u"12345-6789", false, prIncomplete, u"12345-6789"},
        {u"#####[-####[-##]#]", u"12345-6789-", true, prIncomplete, u"12345-6789-"},
        {u"#####[-####[-##]]#", u"12345-6789", false, prIncomplete, u"12345-6789"},
    });
}

TEST_F(KxPictTest, Repetitions) {
    CheckCases({
        {u"*#", u"123", false, prComplete, u"123"},
        {u"*#", u"12a", false, prError, u"12a"},
        {u"*3#", u"12", false, prIncomplete, u"12"},
        {u"*3#", u"123", false, prComplete, u"123"},
        {u"*3#", u"1234", false, prError, u"1234"},
        {u"&*?", u"jOHN", false, prComplete, u"JOHN"},
        {u"*[&]", u"abc", false, prComplete, u"ABC"},
        {u"*2{#-}", u"1-2", false, prIncomplete, u"1-2"},
        {u"*2{#-}", u"1-2-", false, prComplete, u"1-2-"},
        {u"*2[#]", u"1", false, prComplete, u"1"},
        {u"*#.##", u"12.5", false, prIncomplete, u"12.5"},
        {u"*#.##", u"12.50", false, prComplete, u"12.50"},
    });
}

TEST_F(KxPictTest, EscapesAndAutoFill) {
    CheckCases({
        {u";#", u"#", false, prComplete, u"#"},
        {u";#", u"5", false, prError, u"5"},
        {u"##;*", u"12*", false, prComplete, u"12*"},
        {u"#;;", u"1;", false, prComplete, u"1;"}, // a trailing escaped semicolon
        {u"#;[#;]", u"1[2]", false, prComplete, u"1[2]"},
        // Auto-fill appends escaped literals without their escape and stops
        // at the first special character.
        {u"#;,#", u"1", true, prIncomplete, u"1,"},
        {u"#;;x#", u"1", true, prIncomplete, u"1;x"},
        {u"#ab[c]", u"1", true, prComplete, u"1ab"},
        // The filled-in text would fail (the repetition takes the digit
        // literal): the text comes back as typed, incomplete.
        {u"*#2a", u"1 ", true, prIncomplete, u"1 "},
        {u"#,2a", u" ", true, prIncomplete, u" "},
        // An empty text stays empty, also with auto-fill.
        {u"(###)", u"", true, prEmpty, u""},
        {u"#[#]", u"", true, prEmpty, u""},
    });
}

TEST_F(KxPictTest, SyntaxErrorsLeaveTheTextAlone) {
    const char16_t* bad[] = {u"", u"#;", u"#*", u"*", u"[#", u"{#", u"#]", u"[#]]", u"{{#}", u"#;[]", u"{;}", u";;*", u"#;;;"};
    for (const char16_t* pic : bad) {
        SCOPED_TRACE(StringToUtf8(pic));
        TkxPictureValidator v(pic, true);
        EXPECT_TRUE(v.isSyntaxError());
        EXPECT_EQ(v.Status, 1);
        String s = u"12 ab";
        EXPECT_EQ(v.Picture(s, true), prSyntax);
        EXPECT_EQ(s, u"12 ab");
        String e;
        EXPECT_EQ(v.Picture(e, true), prSyntax);
    }
    const char16_t* good[] = {u"#", u"##;*", u"#;[", u";;", u"#;;;;", u";{{#}", u"]#[", u"*5"};
    for (const char16_t* pic : good) {
        SCOPED_TRACE(StringToUtf8(pic));
        TkxPictureValidator v(pic, false);
        EXPECT_FALSE(v.isSyntaxError());
        EXPECT_EQ(v.Status, 0);
    }
}

TEST_F(KxPictTest, IsValidAndIsValidInput) {
    TkxPictureValidator fill(u"###-####", true);
    TkxPictureValidator plain(u"###-####", false);
    EXPECT_EQ(fill.Options, 5);
    EXPECT_EQ(plain.Options, 4);

    String s = u"123";
    EXPECT_TRUE(fill.IsValidInput(s, false));
    EXPECT_EQ(s, u"123-");
    s = u"123";
    EXPECT_TRUE(fill.IsValidInput(s, true)); // fill suppressed
    EXPECT_EQ(s, u"123");
    s = u"123";
    EXPECT_TRUE(plain.IsValidInput(s, false)); // the validator was made without auto-fill
    EXPECT_EQ(s, u"123");
    s = u"12a";
    EXPECT_FALSE(plain.IsValidInput(s, false));

    EXPECT_TRUE(plain.IsValid(u"123-4567"));
    EXPECT_TRUE(plain.IsValid(u""));
    EXPECT_FALSE(plain.IsValid(u"123"));
    EXPECT_FALSE(plain.IsValid(u"123-45678"));
    // IsValid never auto-fills, even for a validator that does.
    EXPECT_FALSE(fill.IsValid(u"123"));

    // An empty picture is a syntax error, but accepts everything.
    TkxPictureValidator none(u"", true);
    EXPECT_TRUE(none.isSyntaxError());
    String any = u"whatever";
    EXPECT_TRUE(none.IsValidInput(any, false));
    EXPECT_TRUE(none.IsValid(u"whatever"));
    EXPECT_EQ(any, u"whatever");
}

TEST_F(KxPictTest, ValidatorIsReusable) {
    TkxPictureValidator v(u"&&-###", true);
    for (int round = 0; round < 3; ++round) {
        String a = u"ab";
        EXPECT_EQ(v.Picture(a, true), prIncomplete);
        EXPECT_EQ(a, u"AB-");
        String b = u"xy-123";
        EXPECT_EQ(v.Picture(b, false), prComplete);
        EXPECT_EQ(b, u"XY-123");
        String c = u"1";
        EXPECT_EQ(v.Picture(c, true), prError);
    }
}

// The picture is a public field: a character changed in place, wherever it
// stands, is seen by the next check, and so is the picture put back.
TEST_F(KxPictTest, PictureChangedInPlaceIsCompiledAgain) {
    const String phone = u"(###) ###-####[x###]";
    struct Change {
        size_t at;
        Char to;
        const char16_t* text;
        TkxPicResult expected;
    };
    const Change changes[] = {
        {2, u'?', u"(555) 123-4567", prError},
        {9, u'/', u"(555) 123-4567", prError},
        {16, u'?', u"(555) 123-4567x890", prError},
        {16, u'?', u"(555) 123-4567", prComplete},
        {19, u'}', u"(555) 123-4567", prSyntax},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(testing::Message() << "at " << c.at);
        TkxPictureValidator v(phone, false);
        String s = c.text;
        ASSERT_EQ(v.Picture(s, false), prComplete);
        v.Pic[c.at] = c.to;
        EXPECT_STREQ(ResultName(v.Picture(s, false)), ResultName(c.expected));
        EXPECT_EQ(s, c.text);
        v.Pic = phone;
        EXPECT_EQ(v.Picture(s, false), prComplete);
    }
}

String Nested(const String& open, const String& inner, const String& close, Integer n) {
    String s;
    for (Integer k = 0; k < n; ++k) s += open;
    s += inner;
    for (Integer k = 0; k < n; ++k) s += close;
    return s;
}

TEST_F(KxPictTest, NestingDepthIsLimited) {
    // The whole picture is one level, so 254 nested groups fit exactly.
    for (const auto& [open, close] : {std::pair{u"[", u"]"}, {u"{", u"}"}, {u"*[", u"]"}}) {
        const Integer fitting = String(open).size() == 1 ? kxMaxPictureLevels - 1 : (kxMaxPictureLevels - 1) / 2;
        TkxPictureValidator ok(Nested(open, u"#", close, fitting), false);
        EXPECT_FALSE(ok.isSyntaxError()) << StringToUtf8(open);
        String s = u"1";
        EXPECT_EQ(ok.Picture(s, false), prComplete) << StringToUtf8(open);
        s = u"x";
        EXPECT_EQ(ok.Picture(s, false), prError) << StringToUtf8(open);

        TkxPictureValidator deep(Nested(open, u"#", close, fitting + 1), false);
        EXPECT_TRUE(deep.isSyntaxError()) << StringToUtf8(open);
        s = u"1";
        EXPECT_EQ(deep.Picture(s, false), prSyntax);
        EXPECT_EQ(s, u"1");
    }
    TkxPictureValidator stars(String(kxMaxPictureLevels - 1, u'*') + u"#", false);
    EXPECT_FALSE(stars.isSyntaxError());
    String digits = u"12345";
    EXPECT_EQ(stars.Picture(digits, false), prComplete);
    TkxPictureValidator tooManyStars(String(kxMaxPictureLevels, u'*') + u"#", false);
    EXPECT_TRUE(tooManyStars.isSyntaxError());

    // Far deeper pictures are rejected, never overflow the stack.
    const Integer huge = 200000;
    const String hugePictures[] = {
        Nested(u"[", u"#", u"]", huge),
        Nested(u"{", u"#", u"}", huge),
        String(huge, u'*') + u"#",
        Nested(u"*{", u"#,", u"}", huge),
    };
    for (const String& pic : hugePictures) {
        TkxPictureValidator v(pic, true);
        EXPECT_TRUE(v.isSyntaxError());
        String s = u"1";
        EXPECT_EQ(v.Picture(s, true), prSyntax);
    }
    // Wide but shallow pictures are fine.
    String wide;
    for (int k = 0; k < 10000; ++k) wide += u"[#]";
    TkxPictureValidator w(wide, false);
    EXPECT_FALSE(w.isSyntaxError());
    String s(5000, u'7');
    EXPECT_EQ(w.Picture(s, false), prComplete);
}

TEST_F(KxPictTest, DeeplyNestedRepetitionsAnswerAsTheirShallowFormInLittleTime) {
    // A repetition of a repetition repeats the same element: the deep
    // pictures mean what the shallow ones do. Checking them once took time
    // growing with the cube of the depth (a tenth of a second at 250 levels).
    const Integer depth = kxMaxPictureLevels - 1;
    const struct {
        String deep, shallow;
    } pictures[] = {
        {String(depth, u'*') + u"#x", u"*#x"},
        {String(depth, u'*') + u"&x", u"*&x"},
        {String(depth / 2, u'*') + u"{#,?}x", u"*{#,?}x"},
        {String(depth / 2, u'*') + u"[~]-", u"*[~]-"},
    };
    const char16_t* texts[] = {u"", u"x", u"1x", u"111x", u"11", u"1a1x", u"abcX", u"AB-", u"1111111111111111x"};
    const auto start = std::chrono::steady_clock::now();
    for (const auto& p : pictures) {
        TkxPictureValidator deep(p.deep, true), shallow(p.shallow, true);
        ASSERT_FALSE(deep.isSyntaxError());
        for (const char16_t* text : texts) {
            for (bool fill : {false, true}) {
                SCOPED_TRACE(StringToUtf8(p.shallow) + " \"" + StringToUtf8(text) + "\"" + (fill ? " fill" : ""));
                String a = text, b = text;
                EXPECT_STREQ(ResultName(deep.Picture(a, fill)), ResultName(shallow.Picture(b, fill)));
                EXPECT_EQ(StringToUtf8(a), StringToUtf8(b));
            }
        }
    }
    // The bound only has to tell the cubic cost (tens of seconds here, more
    // under the sanitizers) from the bounded one, on a machine that may be busy.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST_F(KxPictTest, ManyTrailingOptionalGroupsCompileInLittleTime) {
    // Every trailing optional group is a place a complete text may end; a
    // table of all of them would grow with the square of the picture.
    String pic = u"########";
    for (Integer k = 0; k < 20000; ++k) pic += u"[#]";
    const auto start = std::chrono::steady_clock::now();
    TkxPictureValidator v(pic, false);
    for (const Integer digits : {8, 9, 5000, 19999, 20008}) {
        String s(size_t(digits), u'7');
        EXPECT_EQ(v.Picture(s, false), prComplete) << digits;
    }
    String tooLong(20009, u'7');
    EXPECT_EQ(v.Picture(tooLong, false), prError);
    String letter = String(5000, u'7') + u"x";
    EXPECT_EQ(v.Picture(letter, false), prError);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(KxPictTest, RoundsThatRewriteAndPutBackAreNotRepeated) {
    // A round of a counted repetition that upper-cases a letter in one failed
    // alternative, lower-cases it in the next and then matches nothing
    // leaves the text as it was, and would repeat itself exactly. Taken for a
    // change, it made nested counts multiply: the deep picture below took 9
    // to the power of its depth rounds (never finishing at 100 levels), and
    // the shape fuzzing found (here with counts of 99999) about the square of
    // its counts: over 20 minutes; a few milliseconds now.
    String deep;
    for (Integer k = 0; k < 100; ++k) deep += u"*9";
    deep += u"{&#,~#,,x}??";
    const String found = u"z,{{s,*99999{*}{*}*}}z,{Y,{*99999*{z,{~Y,**&{*}}*}z,{@Y*}*}N,s}";
    const struct {
        String pic;
        const char16_t* input;
        TkxPicResult expected;
        const char16_t* text;
    } cases[] = {
        {deep, u"ab", prComplete, u"ab"},
        {deep, u"aB", prComplete, u"aB"},
        {deep, u"a", prIncomplete, u"a"},
        {found, u"a a", prError, u"A a"},
        {found, u"a ", prIncomplete, u"aY"},
        {found, u"aYa", prIncomplete, u"aYA"},
        // A round that consumed nothing but left the text changed is no
        // repeat: the second round matches the letter the first one wrote.
        {u"*2{\u00c9,&#,,}?", u"\u00e9a", prComplete, u"\u00c9a"},
        {u"*1{\u00c9,&#,,}?", u"\u00e9a", prError, u"\u00c9a"},
        // Here each round flips the case of a letter that only one case of
        // matches, so the rounds alternate between two texts: whole cycles
        // of them are left out (a round per count took minutes), and the
        // count's parity still decides the text.
        {u"*99999992{{[]*\u00e9~,,}*4{&},[]{}}{{}}", u"\u00e9\u00e91Y", prError, u"\u00e9\u00c91Y"},
        {u"*99999993{{[]*\u00e9~,,}*4{&},[]{}}{{}}", u"\u00e9\u00e91Y", prError, u"\u00e9\u00e91Y"},
    };
    for (const auto& c : cases) {
        for (bool fill : {false, true}) {
            SCOPED_TRACE(StringToUtf8(c.pic.substr(0, 40)) + " \"" + StringToUtf8(c.input) + "\"" +
                         (fill ? " fill" : ""));
            TkxPictureValidator v(c.pic, fill);
            ASSERT_FALSE(v.isSyntaxError());
            String s = c.input;
            EXPECT_STREQ(ResultName(v.Picture(s, fill)), ResultName(c.expected));
            EXPECT_EQ(StringToUtf8(s), StringToUtf8(c.text));
        }
    }
}

TEST_F(KxPictTest, LongTextsKeepFullPositions) {
    // Positions and counts beyond 16 bits neither wrap nor truncate.
    const Integer n = 70000;
    TkxPictureValidator counted(u"*70000#-#", true);
    String s(n, u'5');
    EXPECT_EQ(counted.Picture(s, true), prIncomplete);
    EXPECT_EQ(Integer(s.size()), n + 1); // the hyphen filled in at position 70001
    EXPECT_EQ(s.back(), u'-');
    s = String(n, u'5') + u" ";
    EXPECT_EQ(counted.Picture(s, false), prIncomplete);
    EXPECT_EQ(s[n], u'-');
    s = String(n, u'5') + u"-7";
    EXPECT_EQ(counted.Picture(s, false), prComplete);
    s = String(n - 1, u'5');
    EXPECT_EQ(counted.Picture(s, false), prIncomplete);
    s = String(n, u'5') + u"5";
    EXPECT_EQ(counted.Picture(s, false), prError);

    TkxPictureValidator open(u"*&", false);
    String letters(300000, u'a');
    EXPECT_EQ(open.Picture(letters, false), prComplete);
    EXPECT_EQ(letters, String(300000, u'A'));
    letters = String(300000, u'a') + u"1";
    EXPECT_EQ(open.Picture(letters, false), prError);

    // A huge count of an element that matches nothing ends at once.
    TkxPictureValidator many(u"*2000000000[x]", false);
    const auto start = std::chrono::steady_clock::now();
    String y = u"y";
    EXPECT_EQ(many.Picture(y, false), prError);
    String xs = u"xxx";
    EXPECT_EQ(many.Picture(xs, false), prComplete);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(KxPictTest, UnitRoutines) {
    EXPECT_TRUE(IsNumber(u'0'));
    EXPECT_TRUE(IsNumber(u'9'));
    EXPECT_FALSE(IsNumber(u'a'));
    EXPECT_TRUE(IsLetter(u'z'));
    EXPECT_FALSE(IsLetter(u'\u00e9'));
    EXPECT_TRUE(IsIntlLetter(u'\u00e9'));
    EXPECT_FALSE(IsIntlLetter(Char(128)));
    EXPECT_TRUE(IsIntlLetter(Char(129)));
    EXPECT_TRUE(IsComplete(prAmbiguous));
    EXPECT_FALSE(IsComplete(prIncomplete));
    EXPECT_TRUE(IsIncomplete(prIncompNoFill));
    EXPECT_FALSE(IsIncomplete(prEmpty));
}

} // namespace
} // namespace velmora
