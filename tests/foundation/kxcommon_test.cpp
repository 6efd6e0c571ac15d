#include "foundation/kxcommon.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class KxCommonTest : public VelmoraTest {};

TEST_F(KxCommonTest, ValidCharacters) {
    for (Char c : {Char(8), Char(32), Char(46), Char(0x30), u'9', u'A', u'Z', u'a', u'o', Char(0x6F), Char(0x92),
                   Char(0xE9), Char(0x4E2D)})
        EXPECT_TRUE(kxIsValidChar(c)) << int(c);
    for (Char c : {Char(0), Char(9), Char(13), Char(27), u'-', u'/', u'p', u'z', Char(0x7F), Char(0x91)})
        EXPECT_FALSE(kxIsValidChar(c)) << int(c);
}

TEST_F(KxCommonTest, SQLWords) {
    struct Case {
        const char16_t* s;
        Integer pos;
        const char16_t* word;
        Integer nextPos;
    };
    const Case cases[] = {
        {u"select", 1, u"s", 2}, // lower case is outside the token set
        {u"SELECT a", 1, u"SELECT", 7},
        {u"SELECT a", 7, u"a", 9},
        {u"  T1.NAME_2$ = 5", 1, u"T1.NAME_2$", 13},
        {u"'abc' x", 1, u"'abc'", 6},
        {u"\"A B\"", 1, u"\"A B\"", 6},
        {u"'abc", 1, u"", 1},       // unterminated: nothing, Pos on the quote
        {u"  'abc", 1, u"", 3},
        {u"'it\"s'", 1, u"'it\"s'", 7}, // only the same kind of quote closes
        {u"A(B)", 1, u"A", 2},       // a one-letter token keeps what follows
        {u"A(B)", 2, u"(", 3},
        {u"A", 2, u"", 2},
        {u"   ", 1, u"", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.s) + " @" + std::to_string(c.pos));
        Integer pos = c.pos;
        EXPECT_EQ(kxGetSQLWord(c.s, pos), c.word);
        EXPECT_EQ(pos, c.nextPos);
    }
}

} // namespace
} // namespace velmora
