/*
 * Checks the shared helper functions for character filtering, pixel scaling, filter settings, the
 * debug box and SQL word reading. The tests with many inputs walk tables of inputs and expected
 * results, and SCOPED_TRACE names the failing row. Scaling depends on two pieces of shared state,
 * the system DPI and the enabled flag held by the global kxInternational, so each row sets both
 * before it calls kxAdjustPixels.
 */
#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/services.h"
#include "platform/windows/sysmetrics.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

#include <cmath>

namespace velmora {
namespace {

using test::VelmoraTest;

class KxCommonTest : public VelmoraTest {};

TEST_F(KxCommonTest, ValidCharacters) {
    // Both sides of each boundary are tried: 46 passes between the refused '-' (45) and '/' (47),
    // 'o' (0x6F) passes while 'p' (0x70) fails, and 0x91 fails while 0x92 passes.
    for (Char c : {Char(8), Char(32), Char(46), Char(0x30), u'9', u'A', u'Z', u'a', u'o', Char(0x6F), Char(0x92),
                   Char(0xE9), Char(0x4E2D)})
        EXPECT_TRUE(kxIsValidChar(c)) << int(c);
    for (Char c : {Char(0), Char(9), Char(13), Char(27), u'-', u'/', u'p', u'z', Char(0x7F), Char(0x91)})
        EXPECT_FALSE(kxIsValidChar(c)) << int(c);
}

// The value goes to 96 dpi first and then to the system DPI, with a truncation at each step. With
// the setting off the second step is skipped, so 13 stays 13 at 144 dpi.
TEST_F(KxCommonTest, PixelScaling) {
    struct Case {
        Integer dpi;
        bool enabled;
        Integer value, basePPI, scaled;
    };
    const Case cases[] = {
        {144, true, 13, 96, 19},   // 13 × 96 div 96 = 13; 13 × 144 div 96 = 19
        {144, false, 13, 96, 13},
        {96, true, 13, 120, 16},   // a size taken from a 120-dpi form
        {120, true, 13, 120, 20},  // 16 × 120 div 96, truncated twice
        {120, true, -13, 96, -16}, // truncation toward zero
        {192, true, 0, 96, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.value));
        SetSystemDpi(c.dpi);
        kxInternational->GetHiResSettings()->SetEnabled(c.enabled);
        EXPECT_EQ(kxAdjustPixels(c.value, c.basePPI), c.scaled);
    }
    // The arithmetic is the platform's 32-bit one: a product beyond it
    // wraps (50000000 × 96000 becomes -1773436928) instead of being undefined.
    SetSystemDpi(96);
    kxInternational->GetHiResSettings()->SetEnabled(true);
    // The wrapped product div 96 gives -18473301. The second step at 96 dpi multiplies and divides
    // by 96 again, which fits in 32 bits and changes nothing.
    EXPECT_EQ(kxAdjustPixels(Integer(50000000), 96000), -18473301);
}

// The floating-point overload keeps the fraction until the end. It truncates when scaling is
// enabled but rounds when it is disabled.
TEST_F(KxCommonTest, RealPixelScaling) {
    struct Case {
        Integer dpi;
        bool enabled;
        Double value;
        Integer scaled;
    };
    const Case cases[] = {
        {144, true, 13.0, 19},  // 144 × 13 / 96 = 19.5, truncated
        {144, true, 13.9, 20},  // 20.85
        {96, true, 2.99, 2},
        {144, false, 13.5, 14}, // rounded, halves to even
        {144, false, 12.5, 12},
        {144, false, 12.6, 13},
        {96, true, -2.5, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " " + std::to_string(c.value));
        SetSystemDpi(c.dpi);
        kxInternational->GetHiResSettings()->SetEnabled(c.enabled);
        EXPECT_EQ(kxAdjustPixels(c.value, 96), c.scaled);
    }
    // A result that does not fit an Integer raises here, where the integer overload wraps. The NaN
    // case repeats the check with scaling off, so the rounding path is covered too.
    EXPECT_THROW(kxAdjustPixels(1e12, 96), ERangeError);
    kxInternational->GetHiResSettings()->SetEnabled(false);
    EXPECT_THROW(kxAdjustPixels(std::nan(""), 96), ERangeError);
}

TEST_F(KxCommonTest, GlobalSettingsAndSystemAnswers) {
    EXPECT_EQ(kxFilterMemoSize(), 65536);
    kxInternational->SetFilterMemoSize(4096);
    EXPECT_EQ(kxFilterMemoSize(), 4096);

    for (TFieldType t : {ftBytes, ftVarBytes, ftBlob, ftGraphic}) EXPECT_FALSE(kxValidFilterableFieldType(t)) << t;
    for (TFieldType t : {ftString, ftInteger, ftMemo, ftWideMemo, ftDateTime, ftUnknown})
        EXPECT_TRUE(kxValidFilterableFieldType(t)) << t;

    TRect r;
    kxGetWorkingRect(r);
    EXPECT_EQ(r, DefaultMonitor().WorkArea);
    // The work area starts at y = 30 while the monitor starts at 0, so returning the full monitor
    // bounds would fail.
    SetMonitors({{TRect{0, 0, 800, 600}, TRect{0, 30, 800, 600}}});
    kxGetWorkingRect(r);
    EXPECT_EQ(r, (TRect{0, 30, 800, 600}));
}

TEST_F(KxCommonTest, DebugShowsAnInformationBoxWithOneButton) {
    // The reply is queued before kxDebug asks for it.
    ScriptedDialogs().Answer(IDOK);
    kxDebug(u"value = 5");
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
    const TDialogRequest& asked = ScriptedDialogs().Asked()[0];
    EXPECT_EQ(asked.Kind, dkMessageDlg);
    EXPECT_EQ(asked.Text, u"value = 5");
    EXPECT_EQ(asked.DlgType, mtInformation);
    EXPECT_EQ(asked.Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(ScriptedDialogs().Unanswered(), 0);
}

// Positions count from 1 and Pos is left just after the word. In the T1.NAME_2$ row two blanks are
// skipped, the word starts at 3 and has 10 characters, so Pos becomes 13.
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
