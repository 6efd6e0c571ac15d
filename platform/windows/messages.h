// Window messages: TMessage, the message identifiers with the platform's
// numeric values, the packing helpers and the typed message records.
//
// A typed record (TWMKey, TWMMouse, ...) is a view over a TMessage: it reads
// and writes the TMessage it was made from, so a handler declared with the
// typed record sets `Message.Result` on the message the sender sees.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/rtl/types.h"

#include <functional>

namespace velmora {

// Forward declarations are enough because the records below only hand out pointers to these types.
// Since the pointers pass through an integer parameter, the sender must store a pointer of exactly
// the type the accessor casts back to.
class TControl;
class TWinControl;
struct THintInfo;

// Guarded: some C libraries define these as macros of the same values.
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif
#ifndef TRUE
// Test a BOOL against FALSE or for non-zero rather than for equality with TRUE, as it is an
// integer type and can hold other non-zero values.
inline constexpr BOOL TRUE = 1;
#endif

using LONG = std::int32_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using ATOM = Word;
using SHORT = std::int16_t;

// ---- packing helpers
constexpr Word LOWORD(std::uintptr_t v) { return Word(v & 0xFFFF); }
// Takes bits 16 to 31 only; on a 64-bit platform anything above them is ignored, so a pointer
// cannot be rebuilt from LOWORD and HIWORD.
constexpr Word HIWORD(std::uintptr_t v) { return Word((v >> 16) & 0xFFFF); }
constexpr Byte LOBYTE(std::uintptr_t v) { return Byte(v & 0xFF); }
// Gives bits 8 to 15, for instance the shift state in a VkKeyScan answer: 0x131 has high byte 1
// and low byte 0x31.
constexpr Byte HIBYTE(std::uintptr_t v) { return Byte((v >> 8) & 0xFF); }
// The words are widened to Cardinal before the shift; a Word would otherwise be promoted to int,
// where 0x8000 << 16 does not fit. With a high word of 0x8000 or more the LONG is negative.
constexpr LONG MAKELONG(Word lo, Word hi) { return LONG(Cardinal(lo) | (Cardinal(hi) << 16)); }
// Built without the step through LONG that MAKELPARAM takes, so a high word with its top bit set,
// such as a negative wheel delta, is not sign-extended on the way.
constexpr WPARAM MAKEWPARAM(Word lo, Word hi) { return WPARAM(Cardinal(lo) | (Cardinal(hi) << 16)); }
// Goes through LONG, so a set bit 31 can be extended into the upper half of a wider LPARAM. The
// word helpers read only the low 32 bits and are not affected.
constexpr LPARAM MAKELPARAM(Word lo, Word hi) { return LPARAM(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(Word lo, Word hi) { return LRESULT(MAKELONG(lo, hi)); }
// Signed coordinates packed in an LPARAM (mouse messages).
constexpr Integer GET_X_LPARAM(LPARAM lp) { return Integer(SmallInt(LOWORD(std::uintptr_t(lp)))); }
// The narrowing to SmallInt restores the sign, which a plain HIWORD would lose: 0xFFF60014 holds x
// 20 and y -10. Positions left of or above the origin depend on this.
constexpr Integer GET_Y_LPARAM(LPARAM lp) { return Integer(SmallInt(HIWORD(std::uintptr_t(lp)))); }
// Signed for the same reason: a high word of 0xFF88 is -120, one step in the negative direction.
constexpr SmallInt GET_WHEEL_DELTA_WPARAM(WPARAM wp) { return SmallInt(HIWORD(wp)); }
constexpr Word GET_KEYSTATE_WPARAM(WPARAM wp) { return LOWORD(wp); }

// A point in the 16-bit form that fits into a message parameter; TPoint is the wider form used for
// arithmetic.
struct TSmallPoint {
    SmallInt x = 0;
    SmallInt y = 0;
    constexpr bool operator==(const TSmallPoint&) const = default;
};
// Coordinates outside -32768..32767 wrap when narrowed: 40000 becomes -25536.
constexpr TSmallPoint PointToSmallPoint(TPoint p) { return {SmallInt(p.X), SmallInt(p.Y)}; }
constexpr TPoint SmallPointToPoint(TSmallPoint p) { return {p.x, p.y}; }
// Each coordinate is narrowed to SmallInt and then to Word, so that the sign bits of x do not
// spill into the half that holds y. The point (-1, 5) packs as 0x0005FFFF.
constexpr LPARAM PointToLParam(TPoint p) { return MAKELPARAM(Word(SmallInt(p.X)), Word(SmallInt(p.Y))); }
// Undoes PointToLParam for coordinates within 16 bits: 0x0005FFFF gives (-1, 5) again.
constexpr TPoint LParamToPoint(LPARAM lp) { return {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

// ---- the message record and the message-method type
struct TMessage {
    // Typed records expose this field by reference, so a handler that changes it there changes it
    // here.
    UINT Msg = 0;
    // What the two parameters mean depends on Msg; the typed records further down hold the casts
    // and the unpacking for each message.
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Starts at 0, so a message that no handler answers returns 0 to the sender. Where 0 is a real
    // code, as with HTNOWHERE, the two cases look the same.
    LRESULT Result = 0;

    // The word accessors return copies; to change half of a parameter, the whole value has to be
    // packed again and assigned.
    Word WParamLo() const { return LOWORD(WParam); }
    Word WParamHi() const { return HIWORD(WParam); }
    // LParam is converted to an unsigned integer first, so that the mask and shift in the helpers
    // work on plain bits even when the value is negative.
    Word LParamLo() const { return LOWORD(std::uintptr_t(LParam)); }
    Word LParamHi() const { return HIWORD(std::uintptr_t(LParam)); }
    Word ResultLo() const { return LOWORD(std::uintptr_t(Result)); }
    Word ResultHi() const { return HIWORD(std::uintptr_t(Result)); }
};

// A window procedure in the form of an object's method.
using TWndMethod = std::function<void(TMessage& Message)>;

// A queued message, as GetMessage/PeekMessage answer it.
struct TMsg {
    // TMessage has no such field: once a message is in that form, its receiver must know the
    // window by other means.
    HWND hwnd = nullptr;
    UINT message = 0;
    // For a key message the low word is the virtual key. With VK_PACKET the high word holds the
    // character, so TranslateMessage takes the two halves apart.
    WPARAM wParam = 0;
    // TranslateMessage passes this on unchanged to the character message it posts.
    LPARAM lParam = 0;
    DWORD time = 0;
    TPoint pt;
};
using MSG = TMsg;

// ---- window messages
inline constexpr UINT WM_NULL = 0x0000;
// The identifiers are the platform's own numbers, so they are fixed and must not be renumbered,
// even where the list has gaps or is out of order.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_QUERYOPEN = 0x0013;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CTLCOLOR = 0x0019;
inline constexpr UINT WM_WININICHANGE = 0x001A;
// Two names for one value: a switch may use only one of them as a case label.
inline constexpr UINT WM_SETTINGCHANGE = WM_WININICHANGE;
inline constexpr UINT WM_DEVMODECHANGE = 0x001B;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_FONTCHANGE = 0x001D;
inline constexpr UINT WM_TIMECHANGE = 0x001E;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_CHILDACTIVATE = 0x0022;
inline constexpr UINT WM_QUEUESYNC = 0x0023;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_PAINTICON = 0x0026;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_SPOOLERSTATUS = 0x002A;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT WM_MEASUREITEM = 0x002C;
inline constexpr UINT WM_DELETEITEM = 0x002D;
inline constexpr UINT WM_VKEYTOITEM = 0x002E;
inline constexpr UINT WM_CHARTOITEM = 0x002F;
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_SETHOTKEY = 0x0032;
inline constexpr UINT WM_GETHOTKEY = 0x0033;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_COMPAREITEM = 0x0039;
inline constexpr UINT WM_GETOBJECT = 0x003D;
inline constexpr UINT WM_COMPACTING = 0x0041;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_POWER = 0x0048;
inline constexpr UINT WM_COPYDATA = 0x004A;
inline constexpr UINT WM_CANCELJOURNAL = 0x004B;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
inline constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
inline constexpr UINT WM_TCARD = 0x0052;
inline constexpr UINT WM_HELP = 0x0053;
// Stands out of numeric order: 0x0119 belongs between WM_INITMENUPOPUP and WM_MENUSELECT.
inline constexpr UINT WM_GESTURE = 0x0119;
inline constexpr UINT WM_USERCHANGED = 0x0054;
inline constexpr UINT WM_NOTIFYFORMAT = 0x0055;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_STYLECHANGING = 0x007C;
inline constexpr UINT WM_STYLECHANGED = 0x007D;
inline constexpr UINT WM_DISPLAYCHANGE = 0x007E;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_NCCALCSIZE = 0x0083;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_NCACTIVATE = 0x0086;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// From here to WM_NCMBUTTONDBLCLK the ids run parallel to WM_MOUSEMOVE up to WM_MBUTTONDBLCLK,
// each 0x160 lower: 0x00A1 matches 0x0201.
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_NCLBUTTONUP = 0x00A2;
inline constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
inline constexpr UINT WM_NCRBUTTONDOWN = 0x00A4;
inline constexpr UINT WM_NCRBUTTONUP = 0x00A5;
inline constexpr UINT WM_NCRBUTTONDBLCLK = 0x00A6;
inline constexpr UINT WM_NCMBUTTONDOWN = 0x00A7;
inline constexpr UINT WM_NCMBUTTONUP = 0x00A8;
inline constexpr UINT WM_NCMBUTTONDBLCLK = 0x00A9;
// The lower bound for a range test over keyboard messages, inclusive. It has the same value as
// WM_KEYDOWN, so both cannot be cases of one switch.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
// The system variants lie 4 above the plain ones: WM_KEYDOWN 0x0100 and WM_SYSKEYDOWN 0x0104,
// WM_CHAR 0x0102 and WM_SYSCHAR 0x0106. TranslateMessage answers each kind of key-down with the
// character message of the same kind.
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_UNICHAR = 0x0109;
// The inclusive upper bound, equal to WM_UNICHAR. The WM_IME_ composition messages lie above it
// and need a test of their own.
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr UINT WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr UINT WM_IME_COMPOSITION = 0x010F;
// An inclusive bound that shares its value with WM_IME_COMPOSITION.
inline constexpr UINT WM_IME_KEYLAST = 0x010F;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MENUSELECT = 0x011F;
inline constexpr UINT WM_MENUCHAR = 0x0120;
inline constexpr UINT WM_ENTERIDLE = 0x0121;
inline constexpr UINT WM_CHANGEUISTATE = 0x0127;
inline constexpr UINT WM_UPDATEUISTATE = 0x0128;
inline constexpr UINT WM_QUERYUISTATE = 0x0129;
// The WM_CTLCOLOR family is contiguous from 0x0132 to 0x0138; the older WM_CTLCOLOR, 0x0019, lies
// outside that run.
inline constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
inline constexpr UINT WM_CTLCOLOREDIT = 0x0133;
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_CTLCOLORDLG = 0x0136;
inline constexpr UINT WM_CTLCOLORSCROLLBAR = 0x0137;
inline constexpr UINT WM_CTLCOLORSTATIC = 0x0138;
// WM_MOUSEFIRST and WM_MOUSELAST enclose the client-area mouse messages including both wheels. The
// non-client ones and the hover and leave messages fall outside.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
// Falls within the mouse range, but carries a screen position where the button and move messages
// carry a client one; TWMMouseWheel is the matching record.
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
// Equal to WM_MOUSEHWHEEL, so a range test has to include the bound to catch the horizontal wheel.
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_PARENTNOTIFY = 0x0210;
inline constexpr UINT WM_ENTERMENULOOP = 0x0211;
inline constexpr UINT WM_EXITMENULOOP = 0x0212;
inline constexpr UINT WM_NEXTMENU = 0x0213;
inline constexpr UINT WM_SIZING = 0x0214;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOVING = 0x0216;
inline constexpr UINT WM_POWERBROADCAST = 0x0218;
inline constexpr UINT WM_DEVICECHANGE = 0x0219;
inline constexpr UINT WM_MDICREATE = 0x0220;
inline constexpr UINT WM_MDIDESTROY = 0x0221;
inline constexpr UINT WM_MDIACTIVATE = 0x0222;
inline constexpr UINT WM_ENTERSIZEMOVE = 0x0231;
inline constexpr UINT WM_EXITSIZEMOVE = 0x0232;
inline constexpr UINT WM_DROPFILES = 0x0233;
inline constexpr UINT WM_IME_SETCONTEXT = 0x0281;
inline constexpr UINT WM_IME_NOTIFY = 0x0282;
inline constexpr UINT WM_IME_CONTROL = 0x0283;
inline constexpr UINT WM_IME_CHAR = 0x0286;
inline constexpr UINT WM_NCMOUSEHOVER = 0x02A0;
inline constexpr UINT WM_MOUSEHOVER = 0x02A1;
inline constexpr UINT WM_NCMOUSELEAVE = 0x02A2;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_DPICHANGED = 0x02E0;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_RENDERFORMAT = 0x0305;
inline constexpr UINT WM_RENDERALLFORMATS = 0x0306;
inline constexpr UINT WM_DESTROYCLIPBOARD = 0x0307;
inline constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
inline constexpr UINT WM_PAINTCLIPBOARD = 0x0309;
inline constexpr UINT WM_VSCROLLCLIPBOARD = 0x030A;
inline constexpr UINT WM_SIZECLIPBOARD = 0x030B;
inline constexpr UINT WM_ASKCBFORMATNAME = 0x030C;
inline constexpr UINT WM_CHANGECBCHAIN = 0x030D;
inline constexpr UINT WM_HSCROLLCLIPBOARD = 0x030E;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_HOTKEY = 0x0312;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_APPCOMMAND = 0x0319;
inline constexpr UINT WM_THEMECHANGED = 0x031A;
inline constexpr UINT WM_CLIPBOARDUPDATE = 0x031D;
// From here up to WM_APP a number has a meaning only for the window class that defines it; the
// rich edit messages below are built on this base.
inline constexpr UINT WM_USER = 0x0400;
// Ids from here on are above the WM_USER block. CM_BASE, CN_BASE and the registered messages all
// lie higher still, so an application's own WM_APP + n has to stay below 0xB000.
inline constexpr UINT WM_APP = 0x8000;

// ---- edit control messages
inline constexpr UINT EM_GETSEL = 0x00B0;
// Edit control ids have fixed numbers in the system range below WM_USER, unlike the rich edit
// extensions, which are offsets from WM_USER.
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_GETRECT = 0x00B2;
inline constexpr UINT EM_SETRECT = 0x00B3;
inline constexpr UINT EM_SETRECTNP = 0x00B4;
inline constexpr UINT EM_SCROLL = 0x00B5;
inline constexpr UINT EM_LINESCROLL = 0x00B6;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr UINT EM_GETMODIFY = 0x00B8;
inline constexpr UINT EM_SETMODIFY = 0x00B9;
inline constexpr UINT EM_GETLINECOUNT = 0x00BA;
inline constexpr UINT EM_LINEINDEX = 0x00BB;
inline constexpr UINT EM_SETHANDLE = 0x00BC;
inline constexpr UINT EM_GETHANDLE = 0x00BD;
inline constexpr UINT EM_GETTHUMB = 0x00BE;
inline constexpr UINT EM_LINELENGTH = 0x00C1;
inline constexpr UINT EM_REPLACESEL = 0x00C2;
inline constexpr UINT EM_GETLINE = 0x00C4;
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
// An alias, not a second message; a handler for either name receives both.
inline constexpr UINT EM_SETLIMITTEXT = EM_LIMITTEXT;
inline constexpr UINT EM_CANUNDO = 0x00C6;
inline constexpr UINT EM_UNDO = 0x00C7;
inline constexpr UINT EM_FMTLINES = 0x00C8;
inline constexpr UINT EM_LINEFROMCHAR = 0x00C9;
inline constexpr UINT EM_SETTABSTOPS = 0x00CB;
inline constexpr UINT EM_SETPASSWORDCHAR = 0x00CC;
inline constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
inline constexpr UINT EM_GETFIRSTVISIBLELINE = 0x00CE;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr UINT EM_SETWORDBREAKPROC = 0x00D0;
inline constexpr UINT EM_GETWORDBREAKPROC = 0x00D1;
inline constexpr UINT EM_GETPASSWORDCHAR = 0x00D2;
inline constexpr UINT EM_SETMARGINS = 0x00D3;
inline constexpr UINT EM_GETMARGINS = 0x00D4;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_POSFROMCHAR = 0x00D6;
inline constexpr UINT EM_CHARFROMPOS = 0x00D7;
inline constexpr UINT EM_SETIMESTATUS = 0x00D8;
inline constexpr UINT EM_GETIMESTATUS = 0x00D9;
inline constexpr UINT ECM_FIRST = 0x1500;
// Cue banners have a block of their own based on ECM_FIRST, which makes this 0x1501, far from the
// other edit messages.
inline constexpr UINT EM_SETCUEBANNER = ECM_FIRST + 1;
inline constexpr UINT EM_GETCUEBANNER = ECM_FIRST + 2;
// margins of EM_SETMARGINS
inline constexpr UINT EC_LEFTMARGIN = 0x0001;
inline constexpr UINT EC_RIGHTMARGIN = 0x0002;
// All sixteen bits are set, including those of both margin flags, so compare with the whole value
// before testing single bits.
inline constexpr UINT EC_USEFONTINFO = 0xFFFF;

// ---- rich edit messages (WM_USER based)
inline constexpr UINT EM_CANPASTE = WM_USER + 50;
// These ids are offsets from WM_USER, here 0x0433. Another window class may use the same number
// for something else, so send them only to a rich edit control.
inline constexpr UINT EM_DISPLAYBAND = WM_USER + 51;
inline constexpr UINT EM_EXGETSEL = WM_USER + 52;
inline constexpr UINT EM_EXLIMITTEXT = WM_USER + 53;
inline constexpr UINT EM_EXLINEFROMCHAR = WM_USER + 54;
inline constexpr UINT EM_EXSETSEL = WM_USER + 55;
inline constexpr UINT EM_FINDTEXT = WM_USER + 56;
inline constexpr UINT EM_FORMATRANGE = WM_USER + 57;
inline constexpr UINT EM_GETCHARFORMAT = WM_USER + 58;
inline constexpr UINT EM_GETEVENTMASK = WM_USER + 59;
inline constexpr UINT EM_GETOLEINTERFACE = WM_USER + 60;
inline constexpr UINT EM_GETPARAFORMAT = WM_USER + 61;
inline constexpr UINT EM_GETSELTEXT = WM_USER + 62;
inline constexpr UINT EM_HIDESELECTION = WM_USER + 63;
inline constexpr UINT EM_PASTESPECIAL = WM_USER + 64;
inline constexpr UINT EM_REQUESTRESIZE = WM_USER + 65;
inline constexpr UINT EM_SELECTIONTYPE = WM_USER + 66;
inline constexpr UINT EM_SETBKGNDCOLOR = WM_USER + 67;
inline constexpr UINT EM_SETCHARFORMAT = WM_USER + 68;
inline constexpr UINT EM_SETEVENTMASK = WM_USER + 69;
inline constexpr UINT EM_SETOLECALLBACK = WM_USER + 70;
inline constexpr UINT EM_SETPARAFORMAT = WM_USER + 71;
inline constexpr UINT EM_SETTARGETDEVICE = WM_USER + 72;
inline constexpr UINT EM_STREAMIN = WM_USER + 73;
inline constexpr UINT EM_STREAMOUT = WM_USER + 74;
inline constexpr UINT EM_GETTEXTRANGE = WM_USER + 75;
inline constexpr UINT EM_FINDWORDBREAK = WM_USER + 76;
inline constexpr UINT EM_SETOPTIONS = WM_USER + 77;
inline constexpr UINT EM_GETOPTIONS = WM_USER + 78;
inline constexpr UINT EM_FINDTEXTEX = WM_USER + 79;
inline constexpr UINT EM_GETWORDBREAKPROCEX = WM_USER + 80;
inline constexpr UINT EM_SETWORDBREAKPROCEX = WM_USER + 81;
inline constexpr UINT EM_SETUNDOLIMIT = WM_USER + 82;
// The offsets jump from 82 to 84 here; take each number from its own line and do not count on from
// the previous one.
inline constexpr UINT EM_REDO = WM_USER + 84;
inline constexpr UINT EM_CANREDO = WM_USER + 85;
inline constexpr UINT EM_GETUNDONAME = WM_USER + 86;
inline constexpr UINT EM_GETREDONAME = WM_USER + 87;
inline constexpr UINT EM_STOPGROUPTYPING = WM_USER + 88;
inline constexpr UINT EM_SETTEXTMODE = WM_USER + 89;
inline constexpr UINT EM_GETTEXTMODE = WM_USER + 90;
inline constexpr UINT EM_AUTOURLDETECT = WM_USER + 91;
inline constexpr UINT EM_GETAUTOURLDETECT = WM_USER + 92;
inline constexpr UINT EM_SETPALETTE = WM_USER + 93;
inline constexpr UINT EM_GETTEXTEX = WM_USER + 94;
inline constexpr UINT EM_GETTEXTLENGTHEX = WM_USER + 95;
inline constexpr UINT EM_SHOWSCROLLBAR = WM_USER + 96;
inline constexpr UINT EM_SETTEXTEX = WM_USER + 97;
// A second group with much higher offsets: 0x0400 + 221 is 0x04DD.
inline constexpr UINT EM_GETSCROLLPOS = WM_USER + 221;
inline constexpr UINT EM_SETSCROLLPOS = WM_USER + 222;
inline constexpr UINT EM_GETZOOM = WM_USER + 224;
inline constexpr UINT EM_SETZOOM = WM_USER + 225;

// ---- list box messages
inline constexpr UINT LB_ADDSTRING = 0x0180;
// List box and combo box have similar operations under separate ids: inserting a string is 0x0181
// here and 0x014A for a combo box. One cannot stand in for the other.
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_SELITEMRANGEEX = 0x0183;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETSEL = 0x0187;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_DIR = 0x018D;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;
inline constexpr UINT LB_GETSELITEMS = 0x0191;
inline constexpr UINT LB_SETTABSTOPS = 0x0192;
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;
inline constexpr UINT LB_SETCOLUMNWIDTH = 0x0195;
inline constexpr UINT LB_ADDFILE = 0x0196;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_SELITEMRANGE = 0x019B;
inline constexpr UINT LB_SETANCHORINDEX = 0x019C;
inline constexpr UINT LB_GETANCHORINDEX = 0x019D;
inline constexpr UINT LB_SETCARETINDEX = 0x019E;
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr UINT LB_SETLOCALE = 0x01A5;
inline constexpr UINT LB_GETLOCALE = 0x01A6;
inline constexpr UINT LB_SETCOUNT = 0x01A7;
inline constexpr UINT LB_INITSTORAGE = 0x01A8;
inline constexpr UINT LB_ITEMFROMPOINT = 0x01A9;
inline constexpr Integer LB_OKAY = 0;
// Negative so that it cannot be taken for an index or a count. Test for it before using a result,
// since 0 is both LB_OKAY and the first index.
inline constexpr Integer LB_ERR = -1;
inline constexpr Integer LB_ERRSPACE = -2;

// ---- combo box messages
inline constexpr UINT CB_GETEDITSEL = 0x0140;
// The combo box has its own text limit message; EM_LIMITTEXT has a different number.
inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_DIR = 0x0145;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDCONTROLRECT = 0x0152;
inline constexpr UINT CB_SETITEMHEIGHT = 0x0153;
inline constexpr UINT CB_GETITEMHEIGHT = 0x0154;
inline constexpr UINT CB_SETEXTENDEDUI = 0x0155;
inline constexpr UINT CB_GETEXTENDEDUI = 0x0156;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_SETLOCALE = 0x0159;
inline constexpr UINT CB_GETLOCALE = 0x015A;
inline constexpr UINT CB_GETTOPINDEX = 0x015B;
inline constexpr UINT CB_SETTOPINDEX = 0x015C;
inline constexpr UINT CB_GETHORIZONTALEXTENT = 0x015D;
inline constexpr UINT CB_SETHORIZONTALEXTENT = 0x015E;
inline constexpr UINT CB_GETDROPPEDWIDTH = 0x015F;
inline constexpr UINT CB_SETDROPPEDWIDTH = 0x0160;
inline constexpr UINT CB_INITSTORAGE = 0x0161;
inline constexpr UINT CB_GETCOMBOBOXINFO = 0x0164;
inline constexpr Integer CB_OKAY = 0;
// The same value as LB_ERR, so code shared by both kinds of control can test for -1.
inline constexpr Integer CB_ERR = -1;
inline constexpr Integer CB_ERRSPACE = -2;

// ---- button messages and check states
inline constexpr UINT BM_GETCHECK = 0x00F0;
// Carries one of the BST_ check values below, which are typed as WPARAM to be passed without a
// cast.
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BM_GETIMAGE = 0x00F6;
inline constexpr UINT BM_SETIMAGE = 0x00F7;
inline constexpr UINT BM_SETDONTCLICK = 0x00F8;
inline constexpr WPARAM BST_UNCHECKED = 0x0000;
inline constexpr WPARAM BST_CHECKED = 0x0001;
// Unchecked, checked and indeterminate are the values 0, 1 and 2 of one field, so mask with 3 and
// compare; they are not independent flags.
inline constexpr WPARAM BST_INDETERMINATE = 0x0002;
// This and BST_FOCUS are single bits above the check value: 0x0005 means checked and pushed.
inline constexpr WPARAM BST_PUSHED = 0x0004;
inline constexpr WPARAM BST_FOCUS = 0x0008;

// ---- notification codes carried by WM_COMMAND
inline constexpr Word BN_CLICKED = 0;
// Codes are unique only within one kind of control: 5 is BN_DOUBLECLICKED, LBN_KILLFOCUS and
// CBN_EDITCHANGE. A WM_COMMAND handler has to know the sending control before it interprets the
// code.
inline constexpr Word BN_PAINT = 1;
inline constexpr Word BN_HILITE = 2;
inline constexpr Word BN_UNHILITE = 3;
inline constexpr Word BN_DISABLE = 4;
inline constexpr Word BN_DOUBLECLICKED = 5;
// Another name for BN_DOUBLECLICKED; only one of the two can be a case label in a switch.
inline constexpr Word BN_DBLCLK = BN_DOUBLECLICKED;
inline constexpr Word BN_SETFOCUS = 6;
inline constexpr Word BN_KILLFOCUS = 7;
// Edit codes start at 0x0100 and so do not collide with the small button, list box and combo box
// codes.
inline constexpr Word EN_SETFOCUS = 0x0100;
inline constexpr Word EN_KILLFOCUS = 0x0200;
inline constexpr Word EN_CHANGE = 0x0300;
inline constexpr Word EN_UPDATE = 0x0400;
inline constexpr Word EN_ERRSPACE = 0x0500;
inline constexpr Word EN_MAXTEXT = 0x0501;
inline constexpr Word EN_HSCROLL = 0x0601;
inline constexpr Word EN_VSCROLL = 0x0602;
// Stored as a Word because the code travels in the high word of WParam: -2 becomes 0xFFFE. Compare
// it with a Word, as a comparison with the integer -2 would fail.
inline constexpr Word LBN_ERRSPACE = Word(-2);
inline constexpr Word LBN_SELCHANGE = 1;
inline constexpr Word LBN_DBLCLK = 2;
inline constexpr Word LBN_SELCANCEL = 3;
inline constexpr Word LBN_SETFOCUS = 4;
inline constexpr Word LBN_KILLFOCUS = 5;
// 0xFFFF as a Word, one more than the list box code for the same kind of failure.
inline constexpr Word CBN_ERRSPACE = Word(-1);
inline constexpr Word CBN_SELCHANGE = 1;
inline constexpr Word CBN_DBLCLK = 2;
// The focus codes differ between the lists: 4 is LBN_SETFOCUS but CBN_KILLFOCUS, so a mix-up
// reverses the meaning.
inline constexpr Word CBN_SETFOCUS = 3;
inline constexpr Word CBN_KILLFOCUS = 4;
inline constexpr Word CBN_EDITCHANGE = 5;
inline constexpr Word CBN_EDITUPDATE = 6;
inline constexpr Word CBN_DROPDOWN = 7;
inline constexpr Word CBN_CLOSEUP = 8;
inline constexpr Word CBN_SELENDOK = 9;
inline constexpr Word CBN_SELENDCANCEL = 10;

// ---- the control messages of the class library (CM_BASE + n), as a table
inline constexpr UINT CM_BASE = 0xB000;
// The offsets have to stay below 0x0C00, where CN_BASE begins. The last one used here is 82, or
// 0xB052.
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
// Read through TCMDialogKey, another name for TWMKey, so the key is in CharCode and the Alt bit in
// KeyData.
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
// Its record, TCMHitTest, gives a client position, while TWMNCHitTest gives a screen position.
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
// Enter and leave use one record type, which carries the control in LParam.
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
inline constexpr UINT CM_DOCKCLIENT = CM_BASE + 56;
inline constexpr UINT CM_UNDOCKCLIENT = CM_BASE + 57;
inline constexpr UINT CM_FLOAT = CM_BASE + 58;
inline constexpr UINT CM_BORDERCHANGED = CM_BASE + 59;
inline constexpr UINT CM_BIDIMODECHANGED = CM_BASE + 60;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
inline constexpr UINT CM_ALLCHILDRENFLIPPED = CM_BASE + 62;
inline constexpr UINT CM_ACTIONUPDATE = CM_BASE + 63;
inline constexpr UINT CM_ACTIONEXECUTE = CM_BASE + 64;
inline constexpr UINT CM_HINTSHOWPAUSE = CM_BASE + 65;
inline constexpr UINT CM_DOCKNOTIFICATION = CM_BASE + 66;
// Unlike WM_MOUSEWHEEL, the low word of WParam holds shift state bits and not MK_ flags; see
// TCMMouseWheel.
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr UINT CM_ISSHORTCUT = CM_BASE + 68;
// Offset 69 is skipped, so from here on an entry's position in the list is not its offset.
inline constexpr UINT CM_INVALIDATEDOCKHOST = CM_BASE + 70;
inline constexpr UINT CM_SETACTIVECONTROL = CM_BASE + 71;
inline constexpr UINT CM_POPUPHWNDDESTROY = CM_BASE + 72;
inline constexpr UINT CM_CREATEPOPUP = CM_BASE + 73;
inline constexpr UINT CM_DESTROYHANDLE = CM_BASE + 74;
inline constexpr UINT CM_MOUSEACTIVATE = CM_BASE + 75;
inline constexpr UINT CM_CONTROLLISTCHANGING = CM_BASE + 76;
inline constexpr UINT CM_BUFFEREDPRINTCLIENT = CM_BASE + 77;
inline constexpr UINT CM_UNTHEMECONTROL = CM_BASE + 78;
inline constexpr UINT CM_DOUBLEBUFFEREDCHANGED = CM_BASE + 79;
inline constexpr UINT CM_PARENTDOUBLEBUFFEREDCHANGED = CM_BASE + 80;
inline constexpr UINT CM_STYLECHANGED = CM_BASE + 81;
// LParam: the TGestureEventInfo of a gesture, in the control's client coordinates.
inline constexpr UINT CM_GESTURE = CM_BASE + 82;

// ---- notifications reflected from a parent to its child control
inline constexpr UINT CN_BASE = 0xBC00;
// Adding the base keeps the link to the source message: CN_COMMAND is 0xBC00 + 0x0111 = 0xBD11,
// and subtracting CN_BASE gives WM_COMMAND back. The parameters can then be read with the same
// typed record.
inline constexpr UINT CN_CHARTOITEM = CN_BASE + WM_CHARTOITEM;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_COMPAREITEM = CN_BASE + WM_COMPAREITEM;
inline constexpr UINT CN_CTLCOLORBTN = CN_BASE + WM_CTLCOLORBTN;
inline constexpr UINT CN_CTLCOLORDLG = CN_BASE + WM_CTLCOLORDLG;
inline constexpr UINT CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT;
inline constexpr UINT CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX;
inline constexpr UINT CN_CTLCOLORMSGBOX = CN_BASE + WM_CTLCOLORMSGBOX;
inline constexpr UINT CN_CTLCOLORSCROLLBAR = CN_BASE + WM_CTLCOLORSCROLLBAR;
inline constexpr UINT CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC;
inline constexpr UINT CN_DELETEITEM = CN_BASE + WM_DELETEITEM;
inline constexpr UINT CN_DRAWITEM = CN_BASE + WM_DRAWITEM;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM;
// The highest id of this group, 0xBC00 + 0x0210 = 0xBE10, still below the registered messages at
// 0xC000.
inline constexpr UINT CN_PARENTNOTIFY = CN_BASE + WM_PARENTNOTIFY;
inline constexpr UINT CN_VKEYTOITEM = CN_BASE + WM_VKEYTOITEM;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;
// Key messages have reflected forms too, so a control can tell a key offered in advance from the
// WM_KEYDOWN itself by the id alone.
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;

// ---- registered messages: 0xC000..0xFFFF, one id per name (case-insensitive)
// for the life of the process. An empty name answers 0.
UINT RegisterWindowMessage(const String& name);

// ---- codes carried by messages
// WM_ACTIVATE
inline constexpr Word WA_INACTIVE = 0;
// Both activation codes are non-zero, so code that needs only active or inactive can test the low
// word against WA_INACTIVE.
inline constexpr Word WA_ACTIVE = 1;
inline constexpr Word WA_CLICKACTIVE = 2;
// WM_MOUSEACTIVATE results
inline constexpr LRESULT MA_ACTIVATE = 1;
// The results begin at 1, so a Result left at 0 is none of these codes.
inline constexpr LRESULT MA_ACTIVATEANDEAT = 2;
inline constexpr LRESULT MA_NOACTIVATE = 3;
inline constexpr LRESULT MA_NOACTIVATEANDEAT = 4;
// WM_SIZE
inline constexpr WPARAM SIZE_RESTORED = 0;
// Typed like WParam, where the code travels; the new size is packed separately in LParam, as
// TWMSize shows.
inline constexpr WPARAM SIZE_MINIMIZED = 1;
inline constexpr WPARAM SIZE_MAXIMIZED = 2;
inline constexpr WPARAM SIZE_MAXSHOW = 3;
inline constexpr WPARAM SIZE_MAXHIDE = 4;
// WM_NCHITTEST and WM_SETCURSOR hit codes
inline constexpr LRESULT HTERROR = -2;
// The negative codes need a signed read. When a hit code is carried in 16 bits, -1 is 0xFFFF and
// has to go through SmallInt to compare equal.
inline constexpr LRESULT HTTRANSPARENT = -1;
// Also the value of a Result that no handler has set.
inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTGROWBOX = 4;
// An alias of HTGROWBOX with the value 4, not a code for the sizing borders, which are 10 to 17.
inline constexpr LRESULT HTSIZE = HTGROWBOX;
inline constexpr LRESULT HTMENU = 5;
inline constexpr LRESULT HTHSCROLL = 6;
inline constexpr LRESULT HTVSCROLL = 7;
inline constexpr LRESULT HTMINBUTTON = 8;
inline constexpr LRESULT HTMAXBUTTON = 9;
// The eight sizing edges and corners are contiguous from here to HTBOTTOMRIGHT, so a range test of
// 10..17 finds them all; HTBORDER, 18, is outside.
inline constexpr LRESULT HTLEFT = 10;
inline constexpr LRESULT HTRIGHT = 11;
inline constexpr LRESULT HTTOP = 12;
inline constexpr LRESULT HTTOPLEFT = 13;
inline constexpr LRESULT HTTOPRIGHT = 14;
inline constexpr LRESULT HTBOTTOM = 15;
inline constexpr LRESULT HTBOTTOMLEFT = 16;
inline constexpr LRESULT HTBOTTOMRIGHT = 17;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;
inline constexpr LRESULT HTHELP = 21;
// key and button flags in mouse messages
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// Single bits that are combined with OR: 0x0005 is the left button with Shift. KeysToShiftState
// turns them into a shift state and adds Alt, which has no bit here.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
// The extra buttons have no item in TShiftStateItem, so KeysToShiftState drops them.
inline constexpr WPARAM MK_XBUTTON1 = 0x0020;
inline constexpr WPARAM MK_XBUTTON2 = 0x0040;
// One wheel step. Deltas are signed multiples or fractions of it, so add up small ones instead of
// dividing each alone: 40 / 120 is 0 in integers.
inline constexpr SmallInt WHEEL_DELTA = 120;
// WM_GETDLGCODE results
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
// The dialog codes are bits that a control combines in one Result; 0x0003 asks for the arrows and
// Tab.
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so the two requests cannot be told apart in the answer.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;
// WM_SYSCOMMAND
inline constexpr WPARAM SC_SIZE = 0xF000;
// The low four bits of the SC_ values are zero. A received command may have them set, so compare
// only after masking with 0xFFF0, as TWMSysCommand::CmdType does.
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_CONTEXTHELP = 0xF180;
// WM_SHOWWINDOW status
inline constexpr LPARAM SW_PARENTCLOSING = 1;
// Zero is not among these codes, so a Status of 0 names none of the listed causes.
inline constexpr LPARAM SW_OTHERZOOM = 2;
inline constexpr LPARAM SW_PARENTOPENING = 3;
inline constexpr LPARAM SW_OTHERUNZOOM = 4;
// WM_PRINT flags
inline constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;
// Flags for LParam, combined with OR and read back through TWMPrint::Flags.
inline constexpr LPARAM PRF_NONCLIENT = 0x0002;
inline constexpr LPARAM PRF_CLIENT = 0x0004;
inline constexpr LPARAM PRF_ERASEBKGND = 0x0008;
inline constexpr LPARAM PRF_CHILDREN = 0x0010;
inline constexpr LPARAM PRF_OWNED = 0x0020;
// WM_NOTIFYFORMAT
inline constexpr LRESULT NFR_ANSI = 1;
inline constexpr LRESULT NFR_UNICODE = 2;

// ---- structures carried by messages
struct TCreateStruct {
    // An untyped pointer from whoever creates the window; the record does not own it, and the
    // receiver must know its real type.
    Pointer lpCreateParams = nullptr;
    HINSTANCE hInstance = nullptr;
    HMENU hMenu = nullptr;
    HWND hwndParent = nullptr;
    // The four integers are declared in the order cy, cx, y, x, so assign them by name; positional
    // initialisation in the usual order would swap them.
    Integer cy = 0;
    Integer cx = 0;
    Integer y = 0;
    Integer x = 0;
    LONG style = 0;
    // This and the class name are borrowed character pointers, null by default. Copy the text if
    // it is needed after the message.
    const Char* lpszName = nullptr;
    const Char* lpszClass = nullptr;
    DWORD dwExStyle = 0;
};
using CREATESTRUCT = TCreateStruct;

// WM_HELP's LParam: the window the help was asked in and the mouse position.
inline constexpr Integer HELPINFO_WINDOW = 1;
struct THelpInfo {
    // Filled with the structure's own size by default, so a freshly created value needs no
    // separate step for it.
    UINT cbSize = sizeof(THelpInfo);
    Integer iContextType = HELPINFO_WINDOW;
    Integer iCtrlId = 0;
    // Holds a window when iContextType is HELPINFO_WINDOW, the default.
    HWND hItemHandle = nullptr;
    DWORD_PTR dwContextId = 0;
    TPoint MousePos;
};

// Passed by pointer in LParam. The handler works on the sender's own structure, so a change made
// there needs no Result to be seen.
struct TWindowPos {
    HWND hwnd = nullptr;
    // A window handle used as the place in the stacking order, not the window being moved.
    HWND hwndInsertAfter = nullptr;
    Integer x = 0;
    Integer y = 0;
    Integer cx = 0;
    Integer cy = 0;
    UINT flags = 0;
};
using WINDOWPOS = TWindowPos;

// WM_GETMINMAXINFO's LParam: the window layer fills in the defaults, the
// window may change them; a top-level window is kept within the tracking
// sizes.
struct TMinMaxInfo {
    // Keeps its place in the layout; the sizes a handler may change are in the fields after it.
    TPoint ptReserved;
    TPoint ptMaxSize;
    TPoint ptMaxPosition;
    // The smallest size for tracking. A handler that changes it should keep it no larger than
    // ptMaxTrackSize, or no size satisfies both.
    TPoint ptMinTrackSize;
    TPoint ptMaxTrackSize;
};
using MINMAXINFO = TMinMaxInfo;

// Reached through TWMNCCalcSize. The rectangles are stored in place, while the window position is
// a pointer to a separate structure.
struct TNCCalcSizeParams {
    // First in the structure, so the first rectangle starts at the very address that LParam
    // carries.
    TRect rgrc[3];
    TWindowPos* lppos = nullptr;
};
using NCCALCSIZE_PARAMS = TNCCalcSizeParams;

// Both style words travel together, so a handler can find the changed bits with styleOld ^
// styleNew.
struct TStyleStruct {
    DWORD styleOld = 0;
    DWORD styleNew = 0;
};
using STYLESTRUCT = TStyleStruct;

// The common head of WM_NOTIFY structures. Check code, and the sender where codes may overlap,
// before casting the pointer to a larger structure that begins with it.
struct TNMHdr {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};
using NMHDR = TNMHdr;

// The ODT_ values are a plain enumeration compared for equality, while the ODA_ and ODS_ values
// that follow are bits to be tested with a mask.
inline constexpr UINT ODT_MENU = 1;
inline constexpr UINT ODT_LISTBOX = 2;
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODT_STATIC = 5;
// Action bits for itemAction: they say why drawing is requested, while the state to draw is in
// itemState.
inline constexpr UINT ODA_DRAWENTIRE = 1;
inline constexpr UINT ODA_SELECT = 2;
inline constexpr UINT ODA_FOCUS = 4;
// State bits for itemState can occur together: 0x0011 is selected with the focus.
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_CHECKED = 0x0008;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_DEFAULT = 0x0020;
// Out of numeric order; its bit, 0x1000, lies apart from the other states.
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
inline constexpr UINT ODS_HOTLIGHT = 0x0040;
inline constexpr UINT ODS_NOACCEL = 0x0100;
inline constexpr UINT ODS_NOFOCUSRECT = 0x0200;

// Passed by pointer in LParam of WM_DRAWITEM. The handler draws into the context named here and
// must not keep the pointer or the context afterwards.
struct TDrawItemStruct {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    // Holds ODS_ bits, so test with a mask; equality fails as soon as a second state is set.
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    TRect rcItem;
    // Wide enough for a pointer, so an item can refer to an object; the structure neither owns nor
    // frees it.
    std::uintptr_t itemData = 0;
};
using DRAWITEMSTRUCT = TDrawItemStruct;

// Used in both directions: the sender identifies the item, and the handler writes itemWidth and
// itemHeight through the pointer. The size fields start at 0.
struct TMeasureItemStruct {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemWidth = 0;
    UINT itemHeight = 0;
    std::uintptr_t itemData = 0;
};
using MEASUREITEMSTRUCT = TMeasureItemStruct;

// ---- typed message records: views over a TMessage
class TMessageRecord {
public:
    // Binds to the caller's message without copying it, so the TMessage must outlive the record.
    // The reference members allow copies, which view the same message, but rule out assignment.
    explicit TMessageRecord(TMessage& m) : Msg(m.Msg), Result(m.Result), FMessage(m) {}
    UINT& Msg;
    LRESULT& Result;
    // A const record still gives a writable message, since const covers the reference and not its
    // target. This suits passing the message on to a handler that takes a plain TMessage.
    TMessage& Message() const { return FMessage; }

protected:
    // Returns a reference, so derived setters write straight into the sender's message. It is
    // protected: outside code goes through the named accessors or Message().
    WPARAM& WP() const { return FMessage.WParam; }
    LPARAM& LP() const { return FMessage.LParam; }
    TMessage& FMessage;
};

// For messages whose parameters are not interpreted. The aliases below are one and the same type,
// so functions cannot be overloaded on them; only Msg tells a cut from a copy.
struct TWMNoParams : TMessageRecord {
    using TMessageRecord::TMessageRecord;
};
using TWMCancelMode = TWMNoParams;
using TWMDestroy = TWMNoParams;
using TWMNCDestroy = TWMNoParams;
using TWMClose = TWMNoParams;
using TWMCut = TWMNoParams;
using TWMCopy = TWMNoParams;
using TWMPaste = TWMNoParams;
using TWMClear = TWMNoParams;
using TWMUndo = TWMNoParams;
using TWMGetFont = TWMNoParams;
using TWMMouseLeave = TWMNoParams;
using TWMQueryEndSession = TWMNoParams;
using TCMEnter = TWMNoParams;
using TCMExit = TWMNoParams;
using TCMTextChanged = TWMNoParams;
using TCMFontChanged = TWMNoParams;
using TCMColorChanged = TWMNoParams;
using TCMEnabledChanged = TWMNoParams;
using TCMVisibleChanged = TWMNoParams;
using TCMShowingChanged = TWMNoParams;
using TCMRecreateWnd = TWMNoParams;

struct TWMPaint : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The context is borrowed from the sender. It can be null when WParam is 0, so a paint handler
    // has to allow for having none supplied.
    HDC DC() const { return reinterpret_cast<HDC>(WP()); }
    // Stores the context in the underlying message, where every later reader of the same message
    // finds it. Nothing is released or restored here.
    void SetDC(HDC dc) { WP() = reinterpret_cast<WPARAM>(dc); }
};
using TWMEraseBkgnd = TWMPaint;
using TWMPrintClient = TWMPaint;

// Inherits the context accessors from TWMPaint and adds the flags, since WM_PRINT uses LParam too.
struct TWMPrint : TWMPaint {
    using TWMPaint::TWMPaint;
    // A combination of PRF_ bits.
    LPARAM Flags() const { return LP(); }
};

struct TWMNCPaint : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // 1 for the whole frame, otherwise the region to paint.
    HRGN RGN() const { return reinterpret_cast<HRGN>(WP()); }
};

struct TWMKey : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Takes the low word only, so for VK_PACKET it gives the key code and not the character, which
    // sits in the high word.
    Word CharCode() const { return LOWORD(WP()); }
    // Replaces all of WParam, high word included. Since the sender's message is changed, setting 0
    // hides the key from whoever handles it next.
    void SetCharCode(Word v) { WP() = v; }
    // The KF_ bits as 32 bits. KF_UP is bit 31, so the value is negative on a key release. This is
    // the form KeyDataToShiftState expects for reading Alt.
    LONG KeyData() const { return LONG(LP()); }
};
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMChar = TWMKey;
using TWMSysKeyDown = TWMKey;
using TWMSysKeyUp = TWMKey;
using TWMSysChar = TWMKey;
using TCMDialogKey = TWMKey;
using TCMDialogChar = TWMKey;
using TCMWantSpecialKey = TWMKey;
using TCMChildKey = TWMKey;

// Client-area mouse messages: keys in WParam, client position in LParam.
struct TWMMouse : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The full WParam with its MK_ bits; narrow it to a Word for KeysToShiftState.
    WPARAM Keys() const { return WP(); }
    // Signed, because a captured mouse can be left of or above the client area: 0xFFFF in the low
    // word is -1.
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    TSmallPoint Pos() const { return {XPos(), YPos()}; }
    // The same position as Pos but in the wider point type, which suits arithmetic that could
    // leave the 16-bit range.
    TPoint Point() const { return {XPos(), YPos()}; }
};
using TWMMouseMove = TWMMouse;
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMRButtonDblClk = TWMMouse;
using TWMMButtonDown = TWMMouse;
using TWMMButtonUp = TWMMouse;
using TWMMButtonDblClk = TWMMouse;
using TWMMouseHover = TWMMouse;

// Wheel: keys and delta in WParam, screen position in LParam.
struct TWMMouseWheel : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Only the low word holds keys here; the high word is the delta, so WParam must not be tested
    // whole as in TWMMouse.
    Word Keys() const { return LOWORD(WP()); }
    // Signed: 120 and -120 are one step in opposite directions.
    SmallInt WheelDelta() const { return GET_WHEEL_DELTA_WPARAM(WP()); }
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    // In screen coordinates, so convert it before comparing with a TWMMouse position, which is in
    // client coordinates.
    TPoint Point() const { return {XPos(), YPos()}; }
};

// The class library's wheel message: shift state bits in the low word of
// WParam, delta in the high word, screen position in LParam.
struct TCMMouseWheel : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // These are already shift state bits; passing them to KeysToShiftState, which expects MK_
    // flags, would give the wrong keys.
    Word ShiftState() const { return LOWORD(WP()); }
    SmallInt WheelDelta() const { return GET_WHEEL_DELTA_WPARAM(WP()); }
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    TPoint Point() const { return {XPos(), YPos()}; }
};

// The answer is one of the HT codes, written to Result. Leaving it at 0 answers HTNOWHERE.
struct TWMNCHitTest : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    TPoint Point() const { return {XPos(), YPos()}; } // screen coordinates
};

// Non-client mouse messages: hit code in WParam, screen position in LParam.
struct TWMNCHitMessage : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Converts the full WParam, so HTERROR and HTTRANSPARENT come out right only if the sender
    // stored them sign-extended.
    LRESULT HitTest() const { return LRESULT(WP()); }
    SmallInt XCursor() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YCursor() const { return SmallInt(GET_Y_LPARAM(LP())); }
    // A screen position; the hit code already says which part of the window it lies in.
    TPoint Point() const { return {XCursor(), YCursor()}; }
};
using TWMNCLButtonDown = TWMNCHitMessage;
using TWMNCLButtonUp = TWMNCHitMessage;
using TWMNCLButtonDblClk = TWMNCHitMessage;
using TWMNCMouseMove = TWMNCHitMessage;

struct TWMSetCursor : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The window under the cursor, which need not be the one that receives the message.
    HWND CursorWnd() const { return reinterpret_cast<HWND>(WP()); }
    // The low word read as signed, so that HTERROR, packed as 0xFFFE, becomes -2 again.
    SmallInt HitTest() const { return SmallInt(LOWORD(std::uintptr_t(LP()))); }
    // The mouse message that led to this one. The listed mouse ids are well below 0x10000, so a
    // word holds them.
    Word MouseMsg() const { return HIWORD(std::uintptr_t(LP())); }
};

// Packs LParam as TWMSetCursor does, hit code low and mouse message high, but WParam names the
// top-level window. The answer is an MA_ code.
struct TWMMouseActivate : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    HWND TopLevel() const { return reinterpret_cast<HWND>(WP()); }
    SmallInt HitTestCode() const { return SmallInt(LOWORD(std::uintptr_t(LP()))); }
    Word MouseMsg() const { return HIWORD(std::uintptr_t(LP())); }
};

struct TWMSize : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // One of the SIZE_ codes; SIZE_MINIMIZED has to be told apart before the width and height are
    // used for a layout.
    WPARAM SizeType() const { return WP(); }
    // Unsigned, unlike the positions: a size of 40000 is read correctly, while 65536 and above
    // cannot be represented.
    Word Width() const { return LOWORD(std::uintptr_t(LP())); }
    Word Height() const { return HIWORD(std::uintptr_t(LP())); }
};

struct TWMMove : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Signed, since a window may lie left of or above its origin: 0xFFF6 is -10.
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
};

struct TWMScroll : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    SmallInt ScrollCode() const { return SmallInt(LOWORD(WP())); }
    // Only 16 bits wide, so positions beyond 32767 do not survive the message; for longer ranges
    // the position has to be read from the scroll bar itself.
    SmallInt Pos() const { return SmallInt(HIWORD(WP())); }
    // Null when LParam is 0, which is how the window's own scroll bars are told from a scroll bar
    // control.
    HWND ScrollBar() const { return reinterpret_cast<HWND>(LP()); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

struct TWMSetFocus : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The window losing (for WM_SETFOCUS) or receiving (WM_KILLFOCUS) the focus.
    HWND FocusedWnd() const { return reinterpret_cast<HWND>(WP()); }
};
using TWMKillFocus = TWMSetFocus;

// Packs two facts in WParam, the WA_ code low and the minimised flag high, so testing WParam whole
// would take a minimised, inactive window for an active one.
struct TWMActivate : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    Word Active() const { return LOWORD(WP()); }
    // Any non-zero high word counts, not only 1.
    bool Minimized() const { return HIWORD(WP()) != 0; }
    HWND ActiveWindow() const { return reinterpret_cast<HWND>(LP()); }
};

struct TWMNCActivate : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The whole of WParam is the flag here; the split into words applies to TWMActivate only.
    bool Active() const { return WP() != 0; }
};

struct TWMActivateApp : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Concerns the application as a whole, where TWMNCActivate concerns a single window frame.
    bool Active() const { return WP() != 0; }
};

struct TWMCaptureChanged : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // In LParam, while the focus messages carry their window in WParam.
    HWND NewCapture() const { return reinterpret_cast<HWND>(LP()); }
};

struct TWMEnable : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    bool Enabled() const { return WP() != 0; }
};

struct TWMShowWindow : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Shown or hidden is decided here; Status only adds the reason.
    bool Show() const { return WP() != 0; }
    LPARAM Status() const { return LP(); }
};

struct TWMTimer : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Wide enough for a pointer, so an object's address can serve as the timer's id.
    UINT_PTR TimerID() const { return WP(); }
    // The callback as a plain number, 0 when there is none; it has to be cast to its function type
    // before use.
    LPARAM TimerProc() const { return LP(); }
};

struct TWMCommand : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Only 16 bits of the id arrive, so ids must fit in 0..0xFFFF to be told apart.
    Word ItemID() const { return LOWORD(WP()); }
    // Read it together with the control that sent it, as the BN_, LBN_ and CBN_ codes overlap.
    Word NotifyCode() const { return HIWORD(WP()); }
    // Null when LParam is 0, as for a command that comes from a menu and not from a control.
    HWND Ctl() const { return reinterpret_cast<HWND>(LP()); }
};

struct TWMSysCommand : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Clears the low four bits so the result can be compared with the SC_ constants: 0xF012
    // becomes 0xF010, SC_MOVE.
    WPARAM CmdType() const { return WP() & 0xFFF0; }
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
};

struct TWMNotify : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    WPARAM IDCtrl() const { return WP(); }
    // Points to the common head only. Cast it to the larger structure once the code has identified
    // it, and use it only while the message is being handled.
    TNMHdr* NMHdr() const { return reinterpret_cast<TNMHdr*>(LP()); }
};

struct TWMDrawItem : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    WPARAM Ctl() const { return WP(); }
    // The sender's structure, valid for the duration of the message.
    TDrawItemStruct* DrawItemStruct() const { return reinterpret_cast<TDrawItemStruct*>(LP()); }
};

struct TWMMeasureItem : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    WPARAM IDCtl() const { return WP(); }
    // Write the measured size through this pointer; returning from the handler without doing so
    // leaves the sender's values in place.
    TMeasureItemStruct* MeasureItemStruct() const { return reinterpret_cast<TMeasureItemStruct*>(LP()); }
};

struct TWMWindowPosMsg : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The same accessor serves the changing and the changed message. Edits have an effect on the
    // move only while it is still pending, in the changing form.
    TWindowPos* WindowPos() const { return reinterpret_cast<TWindowPos*>(LP()); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;
using TWMWindowPosChanging = TWMWindowPosMsg;

struct TWMNCCalcSize : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Check this before using more than the first rectangle from CalcSize_Params, which casts
    // LParam the same way in both cases.
    bool CalcValidRects() const { return WP() != 0; }
    TNCCalcSizeParams* CalcSize_Params() const { return reinterpret_cast<TNCCalcSizeParams*>(LP()); }
};

struct TWMStyleChanged : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Narrowed through LONG so that a negative index keeps its sign: 0xFFFFFFF0 becomes -16.
    Integer StyleType() const { return Integer(LONG(WP())); } // GWL_STYLE or GWL_EXSTYLE
    // Holds the old and the new value of the style word that StyleType names, not of both kinds at
    // once.
    TStyleStruct* StyleStruct() const { return reinterpret_cast<TStyleStruct*>(LP()); }
};
using TWMStyleChanging = TWMStyleChanged;

struct TWMGetDlgCode : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The key message being asked about, when there is one.
    TMsg* lpMsg() const { return reinterpret_cast<TMsg*>(LP()); }
};

struct TWMNextDlgCtl : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // A window handle or a direction, as Handle() decides; do not cast it before asking.
    WPARAM CtlFocus() const { return WP(); }
    // Tests only the low word of LParam, so bits above it do not count.
    bool Handle() const { return LOWORD(std::uintptr_t(LP())) != 0; }
};

struct TWMSetText : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Borrowed text; copy it if it is to outlive the message. It is null when LParam is 0.
    const Char* Text() const { return reinterpret_cast<const Char*>(LP()); }
};

struct TWMGetText : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The room at Text in characters, with the terminating zero included; a handler must not write
    // beyond it.
    WPARAM TextMax() const { return WP(); }
    Char* Text() const { return reinterpret_cast<Char*>(LP()); }
};
using TWMGetTextLength = TWMNoParams;

struct TWMSetFont : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The control borrows the font handle; nothing in the record transfers ownership. A null
    // handle has to be accepted.
    HFONT Font() const { return reinterpret_cast<HFONT>(WP()); }
    // Only the low word is the flag, so LParam is masked before the test.
    bool Redraw() const { return LOWORD(std::uintptr_t(LP())) != 0; }
};

struct TWMCreate : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The creation data belongs to the sender and lasts only for the message, so copy what is
    // needed later.
    TCreateStruct* CreateStruct() const { return reinterpret_cast<TCreateStruct*>(LP()); }
};
using TWMNCCreate = TWMCreate;

struct TWMContextMenu : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The window the menu was asked for, which may be a child of the one handling the message.
    HWND hWnd() const { return reinterpret_cast<HWND>(WP()); }
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    // An LParam of -1 gives (-1, -1), the platform's mark for a menu asked for by keyboard; choose
    // a place for the menu in that case and do not use it as a position.
    TPoint Pos() const { return {XPos(), YPos()}; }
};

struct TWMCtlColor : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Text and background colours are set on this context, which belongs to the child's painting
    // and must not be released here.
    HDC ChildDC() const { return reinterpret_cast<HDC>(WP()); }
    HWND ChildWnd() const { return reinterpret_cast<HWND>(LP()); }
};

struct TWMParentNotify : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Decides how LParam is read, so look at it before using the accessors below.
    Word Event() const { return LOWORD(WP()); }
    Word ChildID() const { return HIWORD(WP()); }
    // Overlaps with XPos and YPos: all three read the same LParam, as a window for creation and
    // destruction and as a position for a mouse press.
    HWND ChildWnd() const { return reinterpret_cast<HWND>(LP()); }
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
};

// Class-library messages that carry a control.
struct TCMCancelMode : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The control, if any, that the cancellation starts from. Compare pointers with it; it can be
    // null when LParam is 0.
    TControl* Sender() const { return reinterpret_cast<TControl*>(LP()); }
};

struct TCMFocusChanged : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Typed as TWinControl, since only windowed controls take the focus; the sender must store
    // that pointer type.
    TWinControl* Sender() const { return reinterpret_cast<TWinControl*>(LP()); }
};

struct TCMMouseEnterLeave : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Which of the two events it is comes from Msg, as both names stand for this one type.
    TControl* Control() const { return reinterpret_cast<TControl*>(LP()); }
};
using TCMMouseEnter = TCMMouseEnterLeave;
using TCMMouseLeave = TCMMouseEnterLeave;

struct TCMHitTest : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    SmallInt XPos() const { return SmallInt(GET_X_LPARAM(LP())); }
    SmallInt YPos() const { return SmallInt(GET_Y_LPARAM(LP())); }
    // Compare with control bounds only after bringing both to the same origin, as this point is
    // relative to the client area.
    TPoint Point() const { return {XPos(), YPos()}; } // client coordinates
};
using TCMDesignHitTest = TWMMouse;

struct TCMControlChange : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Here the control is in WParam, unlike the records above that take it from LParam, because
    // LParam holds the direction of the change.
    TControl* Control() const { return reinterpret_cast<TControl*>(WP()); }
    // True when the control is being added and false when it is being removed.
    bool Inserting() const { return LP() != 0; }
};
using TCMControlListChange = TCMControlChange;

struct TCMChanged : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // The child that changed, passed as a TControl pointer in LParam.
    TControl* Child() const { return reinterpret_cast<TControl*>(LP()); }
};

struct TCMHintShow : TMessageRecord {
    using TMessageRecord::TMessageRecord;
    // Points to the sender's hint data, so a handler adjusts the hint by writing through it; the
    // pointer is not to be kept.
    THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LP()); }
};

} // namespace velmora
