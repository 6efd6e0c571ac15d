/*
 * Checks that the message constants hold their fixed numbers, that registered message names map to
 * stable ids, and that the typed record classes decode a TMessage correctly. The record tests
 * build a raw TMessage, wrap it in a record such as TWMKey or TWMMouse, and read the packed fields
 * back through accessors. The key test also writes through the record and looks at the raw message
 * afterwards, so the wrapper has to work on the caller's message and not on a copy.
 */
#include "platform/windows/messages.h"

#include "tests/support/fixture.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class MessagesTest : public test::VelmoraTest {};

TEST_F(MessagesTest, IdentifiersHaveThePlatformsValues) {
    struct TCase {
        const char* name;
        UINT id;
        UINT value;
    };
    const TCase cases[] = {
        {"WM_PAINT", WM_PAINT, 0x000F},          {"WM_NCHITTEST", WM_NCHITTEST, 0x0084},
        {"WM_KEYDOWN", WM_KEYDOWN, 0x0100},      {"WM_MOUSEWHEEL", WM_MOUSEWHEEL, 0x020A},
        {"WM_USER", WM_USER, 0x0400},            {"WM_APP", WM_APP, 0x8000},
        {"EM_SETSEL", EM_SETSEL, 0x00B1},        {"EM_FORMATRANGE", EM_FORMATRANGE, 0x0439},
        {"LB_GETCURSEL", LB_GETCURSEL, 0x0188},  {"CB_SHOWDROPDOWN", CB_SHOWDROPDOWN, 0x014F},
        {"BM_SETCHECK", BM_SETCHECK, 0x00F1},    {"CM_ACTIVATE", CM_ACTIVATE, 0xB000},
        {"CM_CANCELMODE", CM_CANCELMODE, 0xB004}, {"CM_DIALOGKEY", CM_DIALOGKEY, 0xB005},
        {"CM_FOCUSCHANGED", CM_FOCUSCHANGED, 0xB007}, {"CM_ENABLEDCHANGED", CM_ENABLEDCHANGED, 0xB00C},
        {"CM_FONTCHANGED", CM_FONTCHANGED, 0xB00E}, {"CM_TEXTCHANGED", CM_TEXTCHANGED, 0xB012},
        {"CM_MOUSEENTER", CM_MOUSEENTER, 0xB013}, {"CM_MOUSELEAVE", CM_MOUSELEAVE, 0xB014},
        {"CM_SHOWINGCHANGED", CM_SHOWINGCHANGED, 0xB019}, {"CM_ENTER", CM_ENTER, 0xB01A},
        {"CM_EXIT", CM_EXIT, 0xB01B},            {"CM_DESIGNHITTEST", CM_DESIGNHITTEST, 0xB01C},
        {"CM_CONTROLLISTCHANGE", CM_CONTROLLISTCHANGE, 0xB02C}, {"CM_GETDATALINK", CM_GETDATALINK, 0xB02D},
        {"CM_HINTSHOW", CM_HINTSHOW, 0xB030},    {"CM_RECREATEWND", CM_RECREATEWND, 0xB033},
        {"CM_CONTROLCHANGE", CM_CONTROLCHANGE, 0xB036}, {"CM_MOUSEWHEEL", CM_MOUSEWHEEL, 0xB043},
        {"CN_KEYDOWN", CN_KEYDOWN, 0xBD00},      {"CN_COMMAND", CN_COMMAND, 0xBD11},
        {"CN_NOTIFY", CN_NOTIFY, 0xBC4E},        {"CN_DRAWITEM", CN_DRAWITEM, 0xBC2B},
    };
    // The message name is streamed into the failure text, because a mismatch would otherwise show
    // two bare numbers with no hint of which row failed.
    for (const TCase& c : cases) EXPECT_EQ(c.id, c.value) << c.name;
}

TEST_F(MessagesTest, RegisteredMessagesAreOneIdPerName) {
    const UINT a = RegisterWindowMessage(u"VLDATEPICKERDESTROYCALENDAR");
    const UINT b = RegisterWindowMessage(u"VLEXPANDBUTTONDROPDOWN");
    // Registered ids live in 0xC000 to 0xFFFF, above WM_APP, so they cannot collide with the
    // constants in the table test.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // The lookup ignores case: the lower-case spelling must give back the id already stored in a.
    // An empty name registers nothing and answers 0.
    EXPECT_EQ(RegisterWindowMessage(u"vldatepickerdestroycalendar"), a);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
}

TEST_F(MessagesTest, TypedRecordsReadAndWriteTheMessage) {
    TMessage m;
    m.Msg = WM_KEYDOWN;
    m.WParam = 'A';
    m.LParam = 0x20000001;
    TWMKey key(m);
    EXPECT_EQ(key.CharCode(), Word('A'));
    EXPECT_EQ(key.KeyData(), 0x20000001);
    key.SetCharCode(0); // a handler eating the key
    key.Result = 1;
    EXPECT_EQ(m.WParam, 0u);
    EXPECT_EQ(m.Result, 1);

    // -5 goes into the low word as 0xFFFB. XPos has to sign-extend it; read as unsigned it would
    // be 65531. Negative coordinates arise when the mouse is left of or above the client area.
    TMessage mm{WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Word(SmallInt(-5)), 300), 0};
    TWMMouse mouse(mm);
    EXPECT_EQ(mouse.XPos(), -5) << "signed coordinates";
    EXPECT_EQ(mouse.YPos(), 300);
    EXPECT_EQ(mouse.Keys(), MK_LBUTTON);

    TMessage ms{WM_VSCROLL, MAKEWPARAM(5, 40000), 0, 0};
    TWMScroll scroll(ms);
    EXPECT_EQ(scroll.ScrollCode(), 5);
    // 40000 does not fit a signed 16-bit value, where the same bits read as -25536. The cast to
    // Word compares the bits, whichever way Pos extends them.
    EXPECT_EQ(Word(scroll.Pos()), 40000);

    // The high word carries the signed wheel distance, here two notches of 120 backwards, and the
    // low word the key flags, so the accessors must split them without one leaking into the other.
    TMessage mw{WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, Word(SmallInt(-240))), MAKELPARAM(10, 20), 0};
    TWMMouseWheel wheel(mw);
    EXPECT_EQ(wheel.WheelDelta(), -240);
    EXPECT_EQ(wheel.Keys(), MK_CONTROL);
    EXPECT_EQ(wheel.Point(), Point(10, 20));

    TMessage sz{WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(640, 480), 0};
    EXPECT_EQ(TWMSize(sz).Width(), 640);
    EXPECT_EQ(TWMSize(sz).Height(), 480);

    TMessage cmd{WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), 0, 0};
    EXPECT_EQ(TWMCommand(cmd).ItemID(), 12);
    EXPECT_EQ(TWMCommand(cmd).NotifyCode(), BN_CLICKED);
}

} // namespace
} // namespace velmora
