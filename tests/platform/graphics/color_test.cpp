/*
 * Checks how TColor values become RGB and how they are written as text and read back. A colour is
 * either plain blue-green-red, a system colour that is looked up in a table which can change at
 * run time, or one of two markers. The text tests run both ways, so writer and reader must agree
 * on names and on the hexadecimal form.
 */
#include "platform/graphics/color.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"

namespace velmora {
namespace {

using test::VelmoraTest;

class ColorTest : public VelmoraTest {};

TEST_F(ColorTest, PlainColoursAreBlueGreenRedAndSystemColoursIndexTheTable) {
    // Red sits in the lowest byte, so 0x12, 0x34, 0x56 reads backwards in the number.
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(GetRValue(clRed), 255);
    EXPECT_EQ(GetBValue(clBlue), 255);
    EXPECT_EQ(GetGValue(clLime), 255);
    // The high byte 0xFF marks a system colour and the low byte is its index, here 15.
    EXPECT_EQ(clBtnFace, TColor(0xFF00000F));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
    // Plain colours and the two markers pass through unchanged.
    EXPECT_EQ(ColorToRGB(clFuchsia), COLORREF(clFuchsia));
    EXPECT_EQ(ColorToRGB(clNone), COLORREF(clNone));
    EXPECT_EQ(ColorToRGB(clDefault), COLORREF(clDefault));
    // One step outside the table at either end gives 0 rather than a read past it.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(SysColorCount), 0u);
}

TEST_F(ColorTest, SystemColoursCanBeChangedAndTheResetPutsThemBack) {
    COLORREF before = GetSysColor(COLOR_HIGHLIGHT);
    Integer index = COLOR_HIGHLIGHT;
    COLORREF pink = RGB(255, 0, 128);
    ASSERT_TRUE(SetSysColors(1, &index, &pink));
    EXPECT_EQ(ColorToRGB(clHighlight), pink);
    Integer bad = 99;
    // An index outside the table makes the call fail.
    EXPECT_FALSE(SetSysColors(1, &bad, &pink));
    test::ResetGlobals();
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), before);
}

TEST_F(ColorTest, ColoursConvertToAndFromText) {
    struct Case {
        TColor Color;
        const Char* Text;
    } cases[] = {
        {clRed, u"clRed"},
        {clBtnFace, u"clBtnFace"},
        {clNone, u"clNone"},
        {clDefault, u"clDefault"},
        {TColor(0x00123456), u"$00123456"},
        {TColor(0x02FF00AA), u"$02FF00AA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorToString(c.Color), c.Text);
        EXPECT_EQ(StringToColor(c.Text), c.Color);
    }
    EXPECT_EQ(StringToColor(u"CLWHITE"), clWhite);
    EXPECT_EQ(StringToColor(u"255"), clRed);
    // As 32 unsigned bits this is 0xFF00000F, the value of clBtnFace.
    EXPECT_EQ(StringToColor(u"-16777201"), clBtnFace);
    EXPECT_EQ(StringToColor(u"0x0000FF00"), clLime);
}

TEST_F(ColorTest, TextThatIsNoColourRaisesTheIntegerError) {
    // Empty, an unknown name, a prefix without digits, trailing letters, 33 bits, and one more
    // than the largest signed 32-bit number.
    for (const Char* bad : {u"", u"clPurpleish", u"$", u"12abc", u"$1FFFFFFFF", u"2147483648"}) {
        try {
            StringToColor(bad);
            ADD_FAILURE() << "no error for " << StringToUtf8(bad);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + String(bad) + u"' is not a valid integer value");
        }
    }
}

TEST_F(ColorTest, ColourNamesAreListedInTableOrder) {
    std::vector<String> names;
    GetColorValues([&](const String& n) { names.push_back(n); });
    // Fatal when empty, because front() needs an element.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), u"clBlack");
    TColor c;
    for (const String& n : names) EXPECT_TRUE(IdentToColor(n, c)) << StringToUtf8(n);
}

} // namespace
} // namespace velmora
