// The X11 presenter's key translation: pure functions, no display needed.
// Key symbols are given by their X values.
#include "platform/host/x11.h"

#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

// Latin-1 symbols equal their character codes, and both cases of a letter give the code of the
// capital. Function keys run in sequence: F1 is 0xFFBE, so F12 is 0xFFBE + 11 = 0xFFC9. A shifted
// symbol names the key it sits on, as "!" names 1. Zero means that no key of the layout matches.
TEST(X11KeysTest, KeySymbolsNameTheLayoutsVirtualKeys) {
    const struct {
        Cardinal Sym;
        Word Vk;
        const char* Name;
    } cases[] = {
        {0x61, 'A', "a"},          {0x5A, 'Z', "Z"},          {0x37, '7', "7"},
        {0xFF0D, VK_RETURN, "Return"}, {0xFF1B, VK_ESCAPE, "Escape"}, {0xFF08, VK_BACK, "BackSpace"},
        {0xFF09, VK_TAB, "Tab"},   {0xFE20, VK_TAB, "ISO_Left_Tab"}, {0xFF51, VK_LEFT, "Left"},
        {0xFF52, VK_UP, "Up"},     {0xFF53, VK_RIGHT, "Right"}, {0xFF54, VK_DOWN, "Down"},
        {0xFF55, VK_PRIOR, "Prior"}, {0xFF56, VK_NEXT, "Next"}, {0xFF50, VK_HOME, "Home"},
        {0xFF57, VK_END, "End"},   {0xFF63, VK_INSERT, "Insert"}, {0xFFFF, VK_DELETE, "Delete"},
        {0xFFBE, VK_F1, "F1"},     {0xFFC9, VK_F12, "F12"},   {0xFFD5, VK_F24, "F24"},
        {0xFFE1, VK_SHIFT, "Shift_L"}, {0xFFE4, VK_CONTROL, "Control_R"}, {0xFFE9, VK_MENU, "Alt_L"},
        {0xFFE5, VK_CAPITAL, "Caps_Lock"}, {0xFF7F, VK_NUMLOCK, "Num_Lock"}, {0xFF67, VK_APPS, "Menu"},
        {0xFFB7, VK_NUMPAD7, "KP_7"}, {0xFF95, VK_HOME, "KP_Home"}, {0xFFAB, VK_ADD, "KP_Add"},
        {0xFF8D, VK_RETURN, "KP_Enter"}, {0x20, VK_SPACE, "space"}, {0x2C, VK_OEM_COMMA, "comma"},
        {0x3B, VK_OEM_1, "semicolon"}, {0x5B, VK_OEM_4, "bracketleft"}, {0x27, VK_OEM_7, "apostrophe"},
        {0x21, '1', "exclam"},     {0xE4, 0, "adiaeresis: no key of the layout"},
        {0xFE03, 0, "ISO_Level3_Shift: AltGr stays out of the key state"}, {0, 0, "NoSymbol"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeySymToVirtualKey(c.Sym), c.Vk) << c.Name;
}

// Base is the symbol the key has without modifiers, Sym the one it has with them, and Text what
// the press typed. When the key with its modifiers would type the same text, only Key is queued
// and Chars stays empty, or the character would arrive twice.
TEST(X11KeysTest, APressQueuesTheKeyAndOnlyTheCharactersTheKeyWouldNotType) {
    TX11KeyModifiers none, shift, ctrl, alt, caps, numLock, ctrlShift;
    shift.Shift = true;
    ctrl.Control = true;
    alt.Alt = true;
    caps.CapsLock = true;
    numLock.NumLock = true;
    ctrlShift.Control = ctrlShift.Shift = true;
    // Shift+1 typing "!" fits the layout, so key 1 is enough. Shift+7 typing "/" does not, because
    // "/" isn't the shifted 7 there; the key becomes 0 and the character travels by itself.
    // Control and Alt combinations are commands and queue no characters of their own. The keypad
    // separator is the one row with both a key and a character.
    const struct {
        const char* What;
        Cardinal Base, Sym;
        const char* Text;
        TX11KeyModifiers Mods;
        Word Key;
        const char* Chars;
    } cases[] = {
        {"a", 0x61, 0x61, "a", none, 'A', ""},
        {"Shift+a", 0x61, 0x41, "A", shift, 'A', ""},
        {"Caps Lock a", 0x61, 0x41, "A", caps, 'A', ""},
        {"Shift+1", 0x31, 0x21, "!", shift, '1', ""},
        {"space", 0x20, 0x20, " ", none, VK_SPACE, ""},
        {"Ctrl+c", 0x63, 0x63, "\x03", ctrl, 'C', ""},
        {"Return", 0xFF0D, 0xFF0D, "\r", none, VK_RETURN, ""},
        {"Left", 0xFF51, 0xFF51, "", none, VK_LEFT, ""},
        {"Alt+f is a command", 0x66, 0x66, "f", alt, 'F', ""},
        {"Ctrl+Shift+= is a command", 0x3D, 0x2B, "+", ctrlShift, VK_OEM_PLUS, ""},
        {"keypad 7 with Num Lock", 0xFF95, 0xFFB7, "7", numLock, VK_NUMPAD7, ""},
        {"keypad 7 without Num Lock", 0xFF95, 0xFF95, "", none, VK_HOME, ""},
        {"another layout's letter", 0xE4, 0xE4, "\xC3\xA4", none, 0, "\xC3\xA4"},
        {"another layout's Shift+7", 0x37, 0x2F, "/", shift, 0, "/"},
        {"AltGr+q", 0x71, 0x40, "@", none, 0, "@"},
        {"a dead key's result", 0x65, 0, "\xC3\xA9", none, 0, "\xC3\xA9"},
        {"a key that types nothing on the layout", 0xFFAC, 0xFFAC, ",", none, VK_SEPARATOR, ","},
        {"an input method's text", 0, 0, "\xF0\x9F\x98\x80", none, 0, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        // The texts are UTF-8 in the table and are converted on both sides, so the last row
        // compares a character beyond the 16-bit range.
        const TX11KeyPress p = TranslateX11KeyPress(c.Base, c.Sym, Utf8ToString(c.Text), c.Mods);
        EXPECT_EQ(p.Key, c.Key) << c.What;
        EXPECT_EQ(p.Chars, Utf8ToString(c.Chars)) << c.What;
    }
}

} // namespace
} // namespace velmora::test
