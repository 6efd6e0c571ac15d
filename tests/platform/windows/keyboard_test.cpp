/*
 * Checks the functions that pack shortcuts, derive shift states and translate between characters,
 * virtual keys and scan codes. The tables and hand-built key states here need no queued input; the
 * toggle test alone goes through the queue and Pump.
 */
#include "platform/windows/keyboard.h"

#include "platform/windows/input.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class KeyboardTest : public WindowTest {};

TEST_F(KeyboardTest, ShortCutsPackKeyAndShiftKeys) {
    struct TCase {
        Word key;
        TShiftState shift;
        TShortCut expected;
    };
    const TCase cases[] = {
        {'S', {ssCtrl}, TShortCut('S' | scCtrl)},
        {VK_F2, {}, VK_F2},
        {VK_DELETE, {ssShift, ssCtrl}, TShortCut(VK_DELETE | scShift | scCtrl)},
        {'X', {ssAlt}, TShortCut('X' | scAlt)},
        {'A', {ssLeft}, 'A'}, // mouse buttons are no part of a shortcut
        {0x1FF, {ssCtrl}, scNone},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(ShortCut(c.key, c.shift), c.expected) << c.key;
        // The refused key, 0x1FF, lies above 255 and packs to scNone, so there is nothing to
        // unpack again.
        if (c.expected == scNone) continue;
        Word key = 0;
        TShiftState shift;
        ShortCutToKey(c.expected, key, shift);
        EXPECT_EQ(key, c.key);
        // ssLeft is not packed, so 'A' with the left button comes back with an empty shift state.
        EXPECT_EQ(shift, c.shift - TShiftState{ssLeft});
    }
}

TEST_F(KeyboardTest, ShiftStatesFromKeyDataAndMouseKeys) {
    EXPECT_EQ(KeyDataToShiftState(AltMask), (TShiftState{ssAlt}));
    EXPECT_EQ(KeysToShiftState(Word(MK_SHIFT | MK_LBUTTON | MK_MBUTTON)), (TShiftState{ssShift, ssLeft, ssMiddle}));
    Byte keys[256] = {};
    keys[VK_CONTROL] = 0x80;
    keys[VK_RBUTTON] = 0x80;
    SetKeyboardState(keys);
    // The key data is empty, so Ctrl has to come from the table written above. The right button is
    // down there too, but shows up only in the next call.
    EXPECT_EQ(KeyDataToShiftState(0), (TShiftState{ssCtrl}));
    EXPECT_EQ(KeyboardStateToShiftState(), (TShiftState{ssCtrl, ssRight}));
    // Ctrl is still down in the table but absent from the argument, so it must not appear.
    EXPECT_EQ(KeysToShiftState(0), TShiftState{});
}

TEST_F(KeyboardTest, KeysAndCharactersOfTheLayout) {
    struct TCase {
        Char ch;
        SHORT scan;
    };
    const TCase cases[] = {
        {u'a', 'A'}, {u'A', 0x100 | 'A'}, {u'7', '7'}, {u'&', 0x100 | '7'}, {u'/', VK_OEM_2},
        {u'"', 0x100 | VK_OEM_7}, {u'\r', VK_RETURN}, {u'\x01', 0x200 | 'A'}, {u'é', -1},
    };
    // The low byte is the key and the high byte the shift keys it needs, 1 for Shift and 2 for
    // Ctrl. A character without a key gives -1.
    for (const TCase& c : cases) EXPECT_EQ(VkKeyScan(c.ch), c.scan) << int(c.ch);
    EXPECT_EQ(MapVirtualKey('Q', MAPVK_VK_TO_VSC), 0x10u);
    EXPECT_EQ(MapVirtualKey(0x10, MAPVK_VSC_TO_VK), UINT('Q'));
    EXPECT_EQ(MapVirtualKey(0x2A, MAPVK_VSC_TO_VK), UINT(VK_SHIFT));
    // Scan code 0x2A is the left Shift. The plain mapping above drops the side and this one keeps
    // it.
    EXPECT_EQ(MapVirtualKey(0x2A, MAPVK_VSC_TO_VK_EX), UINT(VK_LSHIFT));
    EXPECT_EQ(MapVirtualKey(VK_OEM_COMMA, MAPVK_VK_TO_CHAR), UINT(u','));
    Byte keys[256] = {};
    // The low bit of an entry is the toggle state, while 0x80 means the key is held.
    keys[VK_NUMLOCK] = 0x01;
    EXPECT_EQ(KeyToChar(VK_NUMPAD5, keys), u'5');
    keys[VK_NUMLOCK] = 0;
    EXPECT_EQ(KeyToChar(VK_NUMPAD5, keys), 0);
    keys[VK_CONTROL] = keys[VK_MENU] = 0x80;
    EXPECT_EQ(KeyToChar('E', keys), 0) << "no AltGr characters";
}

TEST_F(KeyboardTest, ToggleKeysToggleOnEachPress) {
    for (int i = 0; i < 3; ++i) {
        QueueKeyInput(VK_CAPITAL, true);
        QueueKeyInput(VK_CAPITAL, false);
    }
    Pump();
    // Three presses are an odd number, so a lock that began off ends on. The low bit shows that,
    // and the sign checked next shows that the key is no longer held.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1);
    EXPECT_GE(GetKeyState(VK_CAPITAL), 0);
}

} // namespace
} // namespace velmora
