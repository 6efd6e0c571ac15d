// The keyboard: virtual-key codes, the key state tables, the bits of a key
// message's key data, the shift state of the class library and shortcuts.
// The layout is US English.
#pragma once

#include "platform/windows/messages.h"

namespace velmora {

// ---- virtual keys
inline constexpr Word VK_LBUTTON = 0x01;
inline constexpr Word VK_RBUTTON = 0x02;
inline constexpr Word VK_CANCEL = 0x03;
inline constexpr Word VK_MBUTTON = 0x04;
inline constexpr Word VK_XBUTTON1 = 0x05;
inline constexpr Word VK_XBUTTON2 = 0x06;
inline constexpr Word VK_BACK = 0x08;
inline constexpr Word VK_TAB = 0x09;
inline constexpr Word VK_CLEAR = 0x0C;
inline constexpr Word VK_RETURN = 0x0D;
inline constexpr Word VK_SHIFT = 0x10;
inline constexpr Word VK_CONTROL = 0x11;
inline constexpr Word VK_MENU = 0x12;
inline constexpr Word VK_PAUSE = 0x13;
inline constexpr Word VK_CAPITAL = 0x14;
inline constexpr Word VK_KANA = 0x15;
inline constexpr Word VK_ESCAPE = 0x1B;
inline constexpr Word VK_CONVERT = 0x1C;
inline constexpr Word VK_NONCONVERT = 0x1D;
inline constexpr Word VK_SPACE = 0x20;
inline constexpr Word VK_PRIOR = 0x21;
inline constexpr Word VK_NEXT = 0x22;
inline constexpr Word VK_END = 0x23;
inline constexpr Word VK_HOME = 0x24;
inline constexpr Word VK_LEFT = 0x25;
inline constexpr Word VK_UP = 0x26;
inline constexpr Word VK_RIGHT = 0x27;
inline constexpr Word VK_DOWN = 0x28;
inline constexpr Word VK_SELECT = 0x29;
inline constexpr Word VK_PRINT = 0x2A;
inline constexpr Word VK_EXECUTE = 0x2B;
inline constexpr Word VK_SNAPSHOT = 0x2C;
inline constexpr Word VK_INSERT = 0x2D;
inline constexpr Word VK_DELETE = 0x2E;
inline constexpr Word VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
inline constexpr Word VK_LWIN = 0x5B;
inline constexpr Word VK_RWIN = 0x5C;
inline constexpr Word VK_APPS = 0x5D;
inline constexpr Word VK_SLEEP = 0x5F;
inline constexpr Word VK_NUMPAD0 = 0x60;
inline constexpr Word VK_NUMPAD1 = 0x61;
inline constexpr Word VK_NUMPAD2 = 0x62;
inline constexpr Word VK_NUMPAD3 = 0x63;
inline constexpr Word VK_NUMPAD4 = 0x64;
inline constexpr Word VK_NUMPAD5 = 0x65;
inline constexpr Word VK_NUMPAD6 = 0x66;
inline constexpr Word VK_NUMPAD7 = 0x67;
inline constexpr Word VK_NUMPAD8 = 0x68;
inline constexpr Word VK_NUMPAD9 = 0x69;
inline constexpr Word VK_MULTIPLY = 0x6A;
inline constexpr Word VK_ADD = 0x6B;
inline constexpr Word VK_SEPARATOR = 0x6C;
inline constexpr Word VK_SUBTRACT = 0x6D;
inline constexpr Word VK_DECIMAL = 0x6E;
inline constexpr Word VK_DIVIDE = 0x6F;
inline constexpr Word VK_F1 = 0x70;
inline constexpr Word VK_F2 = 0x71;
inline constexpr Word VK_F3 = 0x72;
inline constexpr Word VK_F4 = 0x73;
inline constexpr Word VK_F5 = 0x74;
inline constexpr Word VK_F6 = 0x75;
inline constexpr Word VK_F7 = 0x76;
inline constexpr Word VK_F8 = 0x77;
inline constexpr Word VK_F9 = 0x78;
inline constexpr Word VK_F10 = 0x79;
inline constexpr Word VK_F11 = 0x7A;
inline constexpr Word VK_F12 = 0x7B;
inline constexpr Word VK_F13 = 0x7C;
inline constexpr Word VK_F14 = 0x7D;
inline constexpr Word VK_F15 = 0x7E;
inline constexpr Word VK_F16 = 0x7F;
inline constexpr Word VK_F17 = 0x80;
inline constexpr Word VK_F18 = 0x81;
inline constexpr Word VK_F19 = 0x82;
inline constexpr Word VK_F20 = 0x83;
inline constexpr Word VK_F21 = 0x84;
inline constexpr Word VK_F22 = 0x85;
inline constexpr Word VK_F23 = 0x86;
inline constexpr Word VK_F24 = 0x87;
inline constexpr Word VK_NUMLOCK = 0x90;
inline constexpr Word VK_SCROLL = 0x91;
inline constexpr Word VK_LSHIFT = 0xA0;
inline constexpr Word VK_RSHIFT = 0xA1;
inline constexpr Word VK_LCONTROL = 0xA2;
inline constexpr Word VK_RCONTROL = 0xA3;
inline constexpr Word VK_LMENU = 0xA4;
inline constexpr Word VK_RMENU = 0xA5;
inline constexpr Word VK_BROWSER_BACK = 0xA6;
inline constexpr Word VK_BROWSER_FORWARD = 0xA7;
inline constexpr Word VK_VOLUME_MUTE = 0xAD;
inline constexpr Word VK_VOLUME_DOWN = 0xAE;
inline constexpr Word VK_VOLUME_UP = 0xAF;
inline constexpr Word VK_OEM_1 = 0xBA;      // ;:
inline constexpr Word VK_OEM_PLUS = 0xBB;   // =+
inline constexpr Word VK_OEM_COMMA = 0xBC;  // ,<
inline constexpr Word VK_OEM_MINUS = 0xBD;  // -_
inline constexpr Word VK_OEM_PERIOD = 0xBE; // .>
inline constexpr Word VK_OEM_2 = 0xBF;      // /?
inline constexpr Word VK_OEM_3 = 0xC0;      // `~
inline constexpr Word VK_OEM_4 = 0xDB;      // [{
inline constexpr Word VK_OEM_5 = 0xDC;      // \|
inline constexpr Word VK_OEM_6 = 0xDD;      // ]}
inline constexpr Word VK_OEM_7 = 0xDE;      // '"
inline constexpr Word VK_OEM_8 = 0xDF;
inline constexpr Word VK_OEM_102 = 0xE2;
inline constexpr Word VK_PROCESSKEY = 0xE5;
inline constexpr Word VK_PACKET = 0xE7; // a character without a key: in the high word of wParam
inline constexpr Word VK_ATTN = 0xF6;
inline constexpr Word VK_NONAME = 0xFC;
inline constexpr Word VK_OEM_CLEAR = 0xFE;

// ---- key data (lParam of key messages)
inline constexpr LPARAM KF_REPEATMASK = 0x0000FFFF;  // repeat count
inline constexpr LPARAM KF_SCANCODEMASK = 0x00FF0000; // scan code
inline constexpr LPARAM KF_EXTENDED = 0x01000000;     // extended key (arrows, Insert, right Ctrl ...)
inline constexpr LPARAM KF_ALTDOWN = 0x20000000;      // context code: Alt held
inline constexpr LPARAM KF_REPEAT = 0x40000000;       // previous state: the key was down
inline constexpr LPARAM KF_UP = 0x80000000;           // transition: the key goes up
inline constexpr LONG AltMask = 0x20000000;

// ---- key state
// Negative while the key is down (as of the key message last taken from the
// queue); bit 0 is the toggle (Caps Lock ...).
SHORT GetKeyState(Integer vk);
// As the keys are now: 0x8000 set while down.
SHORT GetAsyncKeyState(Integer vk);
// 256 bytes: 0x80 down, 0x01 toggled.
BOOL GetKeyboardState(Byte* keyState);
// Replaces what GetKeyState answers.
BOOL SetKeyboardState(const Byte* keyState);

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
inline constexpr UINT MAPVK_VSC_TO_VK_EX = 3;
UINT MapVirtualKey(UINT code, UINT mapType);
// The key that types a character: the virtual key in the low byte, the
// shift state in the high byte (1 Shift, 2 Ctrl, 4 Alt); -1 when none does.
SHORT VkKeyScan(Char ch);
// The character a key types with a keyboard state (0 when none).
Char KeyToChar(Word vk, const Byte* keyState);

// ---- shift state of the class library
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand, ssHorizontal };
using TShiftState = TSet<TShiftStateItem>;

// Shift and Ctrl from GetKeyState, Alt from the key data's context bit.
TShiftState KeyDataToShiftState(LONG keyData);
// From the MK_ flags of a mouse message; Alt from GetKeyState.
TShiftState KeysToShiftState(Word keys);
TShiftState KeyboardStateToShiftState(const Byte* keyState);
TShiftState KeyboardStateToShiftState(); // the current GetKeyState table

// ---- shortcuts: a key in the low byte and the shift keys as high bits
using TShortCut = Word;
inline constexpr TShortCut scCommand = 0x1000;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(Word key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift);

} // namespace velmora
