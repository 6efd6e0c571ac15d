/*
 * Keeps two 256-entry key tables and answers state, mapping, character and shortcut queries for a
 * US layout. ApplySyncKey and ApplyAsyncKey feed the tables through ApplyKey, and the public state
 * calls read or replace them. TranslateMessage runs KeyToChar on the Sync table and posts the
 * resulting character, so Sync must already hold the key's modifiers when it is called. Scan codes
 * and punctuation come from static tables searched from the top, where entry order decides between
 * duplicates.
 */
#include "platform/windows/keyboard.h"

#include "platform/windows/queue.h"
#include "platform/windows/window_internal.h"

#include <array>
#include <cstring>

namespace velmora {

namespace {

// Each byte uses 0x80 for down and 0x01 for the toggle. The two tables are updated by separate
// calls, so they can disagree while key messages are still waiting.
struct TKeyboardState {
    std::array<Byte, 256> Sync{};
    std::array<Byte, 256> Async{};
};

TKeyboardState& State() {
    static TKeyboardState s;
    return s;
}

// Set-1 scan codes of the US layout; extended keys are marked.
struct TScan {
    Word Vk;
    Byte Scan;
    // Separates keys that share a scan code: 0x35 is VK_OEM_2 without the mark and VK_DIVIDE with
    // it.
    bool Extended;
};

// Order matters for lookups by scan code, which take the first match: 0x1D finds VK_CONTROL before
// VK_LCONTROL, and 0x4C finds VK_CLEAR before VK_NUMPAD5.
const TScan kScans[] = {
    {VK_ESCAPE, 0x01, false}, {'1', 0x02, false}, {'2', 0x03, false}, {'3', 0x04, false}, {'4', 0x05, false},
    {'5', 0x06, false}, {'6', 0x07, false}, {'7', 0x08, false}, {'8', 0x09, false}, {'9', 0x0A, false},
    {'0', 0x0B, false}, {VK_OEM_MINUS, 0x0C, false}, {VK_OEM_PLUS, 0x0D, false}, {VK_BACK, 0x0E, false},
    {VK_TAB, 0x0F, false}, {'Q', 0x10, false}, {'W', 0x11, false}, {'E', 0x12, false}, {'R', 0x13, false},
    {'T', 0x14, false}, {'Y', 0x15, false}, {'U', 0x16, false}, {'I', 0x17, false}, {'O', 0x18, false},
    {'P', 0x19, false}, {VK_OEM_4, 0x1A, false}, {VK_OEM_6, 0x1B, false}, {VK_RETURN, 0x1C, false},
    {VK_CONTROL, 0x1D, false}, {VK_LCONTROL, 0x1D, false}, {VK_RCONTROL, 0x1D, true}, {'A', 0x1E, false},
    {'S', 0x1F, false}, {'D', 0x20, false}, {'F', 0x21, false}, {'G', 0x22, false}, {'H', 0x23, false},
    {'J', 0x24, false}, {'K', 0x25, false}, {'L', 0x26, false}, {VK_OEM_1, 0x27, false}, {VK_OEM_7, 0x28, false},
    {VK_OEM_3, 0x29, false}, {VK_SHIFT, 0x2A, false}, {VK_LSHIFT, 0x2A, false}, {VK_OEM_5, 0x2B, false},
    {'Z', 0x2C, false}, {'X', 0x2D, false}, {'C', 0x2E, false}, {'V', 0x2F, false}, {'B', 0x30, false},
    {'N', 0x31, false}, {'M', 0x32, false}, {VK_OEM_COMMA, 0x33, false}, {VK_OEM_PERIOD, 0x34, false},
    {VK_OEM_2, 0x35, false}, {VK_DIVIDE, 0x35, true}, {VK_RSHIFT, 0x36, false}, {VK_MULTIPLY, 0x37, false},
    {VK_MENU, 0x38, false}, {VK_LMENU, 0x38, false}, {VK_RMENU, 0x38, true}, {VK_SPACE, 0x39, false},
    {VK_CAPITAL, 0x3A, false}, {VK_F1, 0x3B, false}, {VK_F2, 0x3C, false}, {VK_F3, 0x3D, false},
    {VK_F4, 0x3E, false}, {VK_F5, 0x3F, false}, {VK_F6, 0x40, false}, {VK_F7, 0x41, false}, {VK_F8, 0x42, false},
    {VK_F9, 0x43, false}, {VK_F10, 0x44, false}, {VK_NUMLOCK, 0x45, true}, {VK_SCROLL, 0x46, false},
    {VK_HOME, 0x47, true}, {VK_UP, 0x48, true}, {VK_PRIOR, 0x49, true}, {VK_SUBTRACT, 0x4A, false},
    {VK_LEFT, 0x4B, true}, {VK_CLEAR, 0x4C, false}, {VK_RIGHT, 0x4D, true}, {VK_ADD, 0x4E, false},
    {VK_END, 0x4F, true}, {VK_DOWN, 0x50, true}, {VK_NEXT, 0x51, true}, {VK_INSERT, 0x52, true},
    {VK_DELETE, 0x53, true}, {VK_NUMPAD7, 0x47, false}, {VK_NUMPAD8, 0x48, false}, {VK_NUMPAD9, 0x49, false},
    {VK_NUMPAD4, 0x4B, false}, {VK_NUMPAD5, 0x4C, false}, {VK_NUMPAD6, 0x4D, false}, {VK_NUMPAD1, 0x4F, false},
    {VK_NUMPAD2, 0x50, false}, {VK_NUMPAD3, 0x51, false}, {VK_NUMPAD0, 0x52, false}, {VK_DECIMAL, 0x53, false},
    {VK_OEM_102, 0x56, false}, {VK_F11, 0x57, false}, {VK_F12, 0x58, false}, {VK_LWIN, 0x5B, true},
    {VK_RWIN, 0x5C, true}, {VK_APPS, 0x5D, true},
};

// Linear search by virtual key; null means the key has no entry, and callers turn that into scan
// code 0.
const TScan* FindScan(Word vk) {
    for (const TScan& s : kScans)
        if (s.Vk == vk) return &s;
    return nullptr;
}

// Unshifted and shifted characters of the punctuation keys.
struct TPunct {
    Word Vk;
    Char Plain;
    Char Shifted;
};

// Letters are absent because the callers compute them arithmetically. Digits are listed since
// their shifted characters follow no formula.
const TPunct kPunct[] = {
    {'1', u'1', u'!'}, {'2', u'2', u'@'}, {'3', u'3', u'#'}, {'4', u'4', u'$'}, {'5', u'5', u'%'},
    {'6', u'6', u'^'}, {'7', u'7', u'&'}, {'8', u'8', u'*'}, {'9', u'9', u'('}, {'0', u'0', u')'},
    {VK_OEM_1, u';', u':'}, {VK_OEM_PLUS, u'=', u'+'}, {VK_OEM_COMMA, u',', u'<'}, {VK_OEM_MINUS, u'-', u'_'},
    {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'}, {VK_OEM_3, u'`', u'~'}, {VK_OEM_4, u'[', u'{'},
    {VK_OEM_5, u'\\', u'|'}, {VK_OEM_6, u']', u'}'}, {VK_OEM_7, u'\'', u'"'}, {VK_SPACE, u' ', u' '},
};

bool Down(const Byte* st, Word vk) { return (st[vk] & 0x80) != 0; }
bool Toggled(const Byte* st, Word vk) { return (st[vk] & 0x01) != 0; }

// The generic Shift, Ctrl and Alt entries follow their left and right keys.
void ApplyKey(std::array<Byte, 256>& st, Word vk, bool down) {
    auto set = [&](Word k, bool d) {
        if (d) {
            // Only the change from up to down flips the toggle, so auto-repeat leaves it alone.
            // From 0x00 a press gives 0x81, release 0x01, and the next press 0x80.
            if (!(st[k] & 0x80)) st[k] ^= 0x01; // toggles on each press
            st[k] |= 0x80;
        } else {
            // Clears the down bit and keeps the toggle, which has to survive the release for Caps
            // Lock and Num Lock.
            st[k] &= Byte(~0x80);
        }
    };
    set(vk, down);
    auto generic = [&](Word g, Word l, Word r) {
        // A press reported with the generic code is recorded on the left key as well.
        if (vk == g) {
            set(l, down);
        } else if (vk == l || vk == r) {
            // With both Shift keys held, releasing the left one leaves VK_SHIFT down, because the
            // right one still counts. The generic entry is touched only when the combined state
            // changes, so a second Shift does not flip its toggle.
            const bool any = (st[l] & 0x80) || (st[r] & 0x80);
            if (any != ((st[g] & 0x80) != 0)) set(g, any);
        }
    };
    generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    generic(VK_MENU, VK_LMENU, VK_RMENU);
}

} // namespace

namespace wnd_detail {

void ApplyAsyncKey(Word vk, bool down) { ApplyKey(State().Async, vk, down); }
void ApplySyncKey(Word vk, bool down) { ApplyKey(State().Sync, vk, down); }
bool AsyncDown(Word vk) { return Down(State().Async.data(), vk); }
// Always writes extended, with false for an unknown key, so the caller need not initialise it.
Byte ScanCodeOf(Word vk, bool& extended) {
    const TScan* s = FindScan(vk);
    extended = s && s->Extended;
    return s ? s->Scan : 0;
}

// Clears the toggles along with the down bits, in both tables.
void ResetKeyboard() { State() = TKeyboardState{}; }

} // namespace wnd_detail

SHORT GetKeyState(Integer vk) {
    if (vk < 0 || vk > 255) return 0;
    const Byte b = State().Sync[size_t(vk)];
    // Down gives 0xFF80, which is negative as a SHORT, so callers can test for less than zero;
    // down and toggled gives 0xFF81.
    return SHORT(((b & 0x80) ? 0xFF80 : 0) | (b & 0x01));
}

SHORT GetAsyncKeyState(Integer vk) {
    if (vk < 0 || vk > 255) return 0;
    return (State().Async[size_t(vk)] & 0x80) ? SHORT(0x8000) : SHORT(0);
}

BOOL GetKeyboardState(Byte* keyState) {
    if (!keyState) return FALSE;
    std::memcpy(keyState, State().Sync.data(), 256);
    return TRUE;
}

BOOL SetKeyboardState(const Byte* keyState) {
    if (!keyState) return FALSE;
    // Copies the bytes as they are. The generic entries are not derived from the left and right
    // ones, so the caller has to set VK_SHIFT itself as well as VK_LSHIFT.
    std::memcpy(State().Sync.data(), keyState, 256);
    return TRUE;
}

UINT MapVirtualKey(UINT code, UINT mapType) {
    switch (mapType) {
    case MAPVK_VK_TO_VSC: {
        // The extended mark is not part of the answer: VK_RCONTROL and VK_LCONTROL both give 0x1D.
        const TScan* s = FindScan(Word(code));
        return s ? s->Scan : 0;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX:
        // Extended entries are skipped, so 0x47 answers VK_NUMPAD7 and not VK_HOME.
        for (const TScan& s : kScans)
            if (s.Scan == code && !s.Extended) {
                if (mapType == MAPVK_VSC_TO_VK) {
                    // The plain mapping folds sides into the generic key: 0x36 finds VK_RSHIFT and
                    // answers VK_SHIFT.
                    if (s.Vk == VK_LSHIFT || s.Vk == VK_RSHIFT) return VK_SHIFT;
                    if (s.Vk == VK_LCONTROL) return VK_CONTROL;
                    if (s.Vk == VK_LMENU) return VK_MENU;
                } else {
                    // The EX mapping names the side. The generic entry stands first in the table,
                    // so 0x2A finds VK_SHIFT and is turned into VK_LSHIFT here.
                    if (s.Vk == VK_SHIFT) return VK_LSHIFT;
                    if (s.Vk == VK_CONTROL) return VK_LCONTROL;
                    if (s.Vk == VK_MENU) return VK_LMENU;
                }
                return s.Vk;
            }
        return 0;
    case MAPVK_VK_TO_CHAR: {
        if (code >= 'A' && code <= 'Z') return code;
        for (const TPunct& p : kPunct)
            if (p.Vk == code) return p.Plain;
        if (code >= VK_NUMPAD0 && code <= VK_NUMPAD9) return u'0' + (code - VK_NUMPAD0);
        if (code == VK_RETURN) return 13;
        if (code == VK_BACK) return 8;
        if (code == VK_TAB) return 9;
        if (code == VK_ESCAPE) return 27;
        return 0;
    }
    default: return 0;
    }
}

SHORT VkKeyScan(Char ch) {
    if (ch >= u'a' && ch <= u'z') return SHORT(ch - u'a' + 'A');
    if (ch >= u'A' && ch <= u'Z') return SHORT(0x100 | (ch - u'A' + 'A'));
    for (const TPunct& p : kPunct) {
        // Plain is tested before Shifted, so a space, which is in both columns, needs no Shift.
        // '!' gives 0x131.
        if (p.Plain == ch) return SHORT(p.Vk);
        if (p.Shifted == ch) return SHORT(0x100 | p.Vk);
    }
    switch (ch) {
    // These control characters have keys of their own and must be caught before the Ctrl+letter
    // range below, which would otherwise answer Ctrl+H for 8.
    case 8: return VK_BACK;
    case 9: return VK_TAB;
    case 13: return VK_RETURN;
    case 27: return VK_ESCAPE;
    case 10: return SHORT(0x200 | VK_RETURN);
    default: break;
    }
    // Maps 1..26 to Ctrl+A..Ctrl+Z: 3 gives 0x243, Ctrl+C.
    if (ch >= 1 && ch <= 26) return SHORT(0x200 | ('A' + ch - 1));
    return -1;
}

Char KeyToChar(Word vk, const Byte* st) {
    // Only the generic modifier entries are read; a table that sets just VK_LSHIFT types unshifted
    // characters.
    const bool shift = Down(st, VK_SHIFT);
    const bool ctrl = Down(st, VK_CONTROL);
    const bool alt = Down(st, VK_MENU);
    if (ctrl && alt) return 0; // no AltGr characters on this layout
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return Char(vk - 'A' + 1);
        // Shift and Caps Lock cancel each other, and Caps Lock affects letters only.
        const bool upper = shift != Toggled(st, VK_CAPITAL);
        return Char(upper ? vk : vk - 'A' + 'a');
    }
    switch (vk) {
    case VK_BACK: return ctrl ? 127 : 8;
    case VK_TAB: return ctrl ? 0 : 9;
    case VK_RETURN: return ctrl ? 10 : 13;
    case VK_ESCAPE: return 27;
    case VK_CANCEL: return ctrl ? 3 : 0;
    default: break;
    }
    // Past this block Ctrl is known to be up; a Ctrl combination without a control character types
    // nothing.
    if (ctrl) {
        if (vk == VK_OEM_4) return 27;
        if (vk == VK_OEM_5) return 28;
        if (vk == VK_OEM_6) return 29;
        if (vk == VK_SPACE) return u' ';
        return 0;
    }
    for (const TPunct& p : kPunct)
        if (p.Vk == vk) return shift ? p.Shifted : p.Plain;
    if (Toggled(st, VK_NUMLOCK) && vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Char(u'0' + (vk - VK_NUMPAD0));
    switch (vk) {
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DIVIDE: return u'/';
    case VK_DECIMAL: return Toggled(st, VK_NUMLOCK) ? u'.' : 0;
    default: return 0;
    }
}

BOOL TranslateMessage(const TMsg& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return FALSE;
    const Word vk = LOWORD(msg.wParam);
    Char ch = 0;
    if (vk == VK_PACKET)
        ch = Char(HIWORD(msg.wParam));
    else
        ch = KeyToChar(vk, State().Sync.data());
    // Ctrl+Alt combinations end here, since KeyToChar answers 0 for them.
    if (!ch) return FALSE;
    // Alt typing a character without Ctrl is a system character.
    const bool sys = msg.message == WM_SYSKEYDOWN;
    if (sys && vk != VK_PACKET) {
        std::array<Byte, 256> noAlt = State().Sync;
        noAlt[VK_MENU] = noAlt[VK_LMENU] = noAlt[VK_RMENU] = 0;
        ch = KeyToChar(vk, noAlt.data());
        if (!ch) return FALSE;
    }
    // The character is queued, not handled at once, and keeps the key message's lParam, so its Alt
    // context bit travels along.
    PostMessage(msg.hwnd, sys ? WM_SYSCHAR : WM_CHAR, ch, msg.lParam);
    return TRUE;
}

TShiftState KeyDataToShiftState(LONG keyData) {
    TShiftState s;
    if (GetKeyState(VK_SHIFT) < 0) s.Include(ssShift);
    if (GetKeyState(VK_CONTROL) < 0) s.Include(ssCtrl);
    if (keyData & AltMask) s.Include(ssAlt);
    return s;
}

TShiftState KeysToShiftState(Word keys) {
    TShiftState s;
    if (keys & MK_SHIFT) s.Include(ssShift);
    if (keys & MK_CONTROL) s.Include(ssCtrl);
    if (keys & MK_LBUTTON) s.Include(ssLeft);
    if (keys & MK_RBUTTON) s.Include(ssRight);
    if (keys & MK_MBUTTON) s.Include(ssMiddle);
    // The MK_ flags have no bit for Alt, so it comes from the Sync table.
    if (GetKeyState(VK_MENU) < 0) s.Include(ssAlt);
    return s;
}

TShiftState KeyboardStateToShiftState(const Byte* st) {
    TShiftState s;
    if (Down(st, VK_SHIFT)) s.Include(ssShift);
    if (Down(st, VK_CONTROL)) s.Include(ssCtrl);
    if (Down(st, VK_MENU)) s.Include(ssAlt);
    if (Down(st, VK_LBUTTON)) s.Include(ssLeft);
    if (Down(st, VK_RBUTTON)) s.Include(ssRight);
    if (Down(st, VK_MBUTTON)) s.Include(ssMiddle);
    return s;
}

TShiftState KeyboardStateToShiftState() { return KeyboardStateToShiftState(State().Sync.data()); }

TShortCut ShortCut(Word key, TShiftState shift) {
    // A key that does not fit the low byte would collide with the modifier bits, so no shortcut is
    // made.
    if (key & 0xFF00) return scNone;
    // Ctrl+S is 0x53 | 0x4000 = 0x4053. Mouse buttons and other items of the set are ignored.
    TShortCut r = key;
    if (shift.Contains(ssShift)) r |= scShift;
    if (shift.Contains(ssCtrl)) r |= scCtrl;
    if (shift.Contains(ssAlt)) r |= scAlt;
    if (shift.Contains(ssCommand)) r |= scCommand;
    return r;
}

// Reverses ShortCut: 0x4053 gives key 0x53 and ssCtrl. Both outputs are overwritten, so scNone
// yields key 0 and an empty set.
void ShortCutToKey(TShortCut shortCut, Word& key, TShiftState& shift) {
    key = shortCut & 0xFF;
    shift = TShiftState();
    if (shortCut & scShift) shift.Include(ssShift);
    if (shortCut & scCtrl) shift.Include(ssCtrl);
    if (shortCut & scAlt) shift.Include(ssAlt);
    if (shortCut & scCommand) shift.Include(ssCommand);
}

} // namespace velmora
