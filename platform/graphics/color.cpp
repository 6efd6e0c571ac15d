/*
 * Holds one process-wide table of system colours and turns TColor values into plain colours, names
 * and text and back. ColorToRGB sends negative values to that table through GetSysColor and passes
 * the rest on; SetSysColors and ResetSysColors change what it finds. ColorToString and
 * StringToColor both try the name table first and fall back to a number. The same two name lookups
 * are registered with the type information of TColor, so the names are defined in one place.
 */
#include "platform/graphics/color.h"

#include "platform/classes/typinfo.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <array>

namespace velmora {

namespace {

// The default look of the system colours.
constexpr std::array<COLORREF, SysColorCount> DefaultSysColors = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 0, 0),       // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // application work space
    RGB(0, 120, 215),   // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // gray text
    RGB(0, 0, 0),       // button text
    RGB(0, 0, 0),       // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3D dark shadow
    RGB(227, 227, 227), // 3D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(0, 0, 0),       // (unused index 25)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(0, 120, 215),   // menu highlight
    RGB(240, 240, 240), // menu bar
};

// A local static, so the table is ready even if it is first asked for during static
// initialisation. It is a copy, which leaves DefaultSysColors intact for ResetSysColors.
std::array<COLORREF, SysColorCount>& SysColors() {
    static std::array<COLORREF, SysColorCount> colors = DefaultSysColors;
    return colors;
}

// Each value and each name has one row, so a lookup has one answer in either direction. The
// header's clLtGray and clDkGray repeat the values of clSilver and clGray and have no row.
struct TColorName {
    TColor Value;
    const Char* Name;
};

// Table order is the order GetColorValues reports.
constexpr TColorName ColorNames[] = {
    {clBlack, u"clBlack"},
    {clMaroon, u"clMaroon"},
    {clGreen, u"clGreen"},
    {clOlive, u"clOlive"},
    {clNavy, u"clNavy"},
    {clPurple, u"clPurple"},
    {clTeal, u"clTeal"},
    {clGray, u"clGray"},
    {clSilver, u"clSilver"},
    {clRed, u"clRed"},
    {clLime, u"clLime"},
    {clYellow, u"clYellow"},
    {clBlue, u"clBlue"},
    {clFuchsia, u"clFuchsia"},
    {clAqua, u"clAqua"},
    {clWhite, u"clWhite"},
    {clMoneyGreen, u"clMoneyGreen"},
    {clSkyBlue, u"clSkyBlue"},
    {clCream, u"clCream"},
    {clMedGray, u"clMedGray"},
    {clActiveBorder, u"clActiveBorder"},
    {clActiveCaption, u"clActiveCaption"},
    {clAppWorkSpace, u"clAppWorkSpace"},
    {clBackground, u"clBackground"},
    {clBtnFace, u"clBtnFace"},
    {clBtnHighlight, u"clBtnHighlight"},
    {clBtnShadow, u"clBtnShadow"},
    {clBtnText, u"clBtnText"},
    {clCaptionText, u"clCaptionText"},
    {clDefault, u"clDefault"},
    {clGradientActiveCaption, u"clGradientActiveCaption"},
    {clGradientInactiveCaption, u"clGradientInactiveCaption"},
    {clGrayText, u"clGrayText"},
    {clHighlight, u"clHighlight"},
    {clHighlightText, u"clHighlightText"},
    {clHotLight, u"clHotLight"},
    {clInactiveBorder, u"clInactiveBorder"},
    {clInactiveCaption, u"clInactiveCaption"},
    {clInactiveCaptionText, u"clInactiveCaptionText"},
    {clInfoBk, u"clInfoBk"},
    {clInfoText, u"clInfoText"},
    {clMenu, u"clMenu"},
    {clMenuBar, u"clMenuBar"},
    {clMenuHighlight, u"clMenuHighlight"},
    {clMenuText, u"clMenuText"},
    {clNone, u"clNone"},
    {clScrollBar, u"clScrollBar"},
    {cl3DDkShadow, u"cl3DDkShadow"},
    {cl3DLight, u"cl3DLight"},
    {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"},
    {clWindowText, u"clWindowText"},
};

// Fills from the right, four bits per step, over a string of zeros: 0xFF with 8 digits gives
// "000000FF". Bits that do not fit into the digits are dropped.
String HexDigits(std::uint32_t v, int digits) {
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    String s(digits, u'0');
    for (int i = digits - 1; i >= 0; --i, v >>= 4) s[i] = hex[v & 0xF];
    return s;
}

// Puts the rejected text in place of the first "%s"; a message without that mark comes back
// unchanged.
String QuoteInvalidInteger(const String& s) {
    String msg = SInvalidInteger;
    auto p = msg.find(u"%s");
    if (p != String::npos) msg.replace(p, 2, s);
    return msg;
}

// Integer text as the platform reads it: optional sign, decimal or "$"/"0x"
// hexadecimal; hexadecimal values may use all 32 bits.
bool TryParseColorInteger(const String& s, TColor& out) {
    // Only leading spaces are skipped; a trailing one fails as a non-digit. On failure out keeps
    // its value.
    size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) neg = s[i++] == u'-';
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, a lone sign or a bare "$" or "0x" has no digits and is no number.
    if (i >= s.size()) return false;
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        Char c = s[i];
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        v = v * (hex ? 16 : 10) + d;
        // Checked after each digit, so v stays far below the 64-bit limit however long the text
        // is. Decimal may reach 0x80000000 here because -2147483648 needs it.
        if (v > (hex ? 0xFFFFFFFFull : 0x80000000ull)) return false;
    }
    // Without a minus sign 2147483648 is out of range for decimal text.
    if (!hex && !neg && v > 0x7FFFFFFFull) return false;
    std::uint32_t bits = std::uint32_t(v);
    // Negated as unsigned, which wraps without overflow: "-16777201" gives 0x00FFFFF1, then
    // 0xFF00000F, which is clBtnFace.
    if (neg) bits = 0u - bits;
    out = TColor(bits);
    return true;
}

} // namespace

COLORREF GetSysColor(Integer index) {
    if (index < 0 || index >= SysColorCount) return 0;
    return SysColors()[index];
}

bool SetSysColors(Integer count, const Integer* indexes, const COLORREF* colors) {
    if (count < 0 || (count > 0 && (!indexes || !colors))) return false;
    // All indexes are checked before the first write, so a refused call changes nothing.
    for (Integer i = 0; i < count; ++i)
        if (indexes[i] < 0 || indexes[i] >= SysColorCount) return false;
    // The mask keeps the high byte clear, so entries stay plain colours. If an index occurs twice,
    // the later colour wins.
    for (Integer i = 0; i < count; ++i) SysColors()[indexes[i]] = colors[i] & 0xFFFFFF;
    return true;
}

void ResetSysColors() { SysColors() = DefaultSysColors; }

COLORREF ColorToRGB(TColor color) {
    // The 0xFF high byte makes system colours negative, and the low byte is the index: clWindow is
    // 0xFF000005, so entry 5. clNone and clDefault have the top bit clear and are not looked up.
    if (color < 0) return GetSysColor(color & 0xFF);
    return COLORREF(color);
}

// Compares the value itself, not the resolved colour: clWindow gives "clWindow" even while the
// table shows it as white. ident is written only on a match.
bool ColorToIdent(TColor color, String& ident) {
    for (const auto& n : ColorNames)
        if (n.Value == color) {
            ident = n.Name;
            return true;
        }
    return false;
}

bool IdentToColor(const String& ident, TColor& color) {
    for (const auto& n : ColorNames)
        if (SameText(ident, n.Name)) {
            color = n.Value;
            return true;
        }
    return false;
}

String ColorToString(TColor color) {
    String ident;
    if (ColorToIdent(color, ident)) return ident;
    // The "$" form is one StringToColor reads back: 0x123456 becomes "$00123456".
    return u"$" + HexDigits(std::uint32_t(color), 8);
}

TColor StringToColor(const String& s) {
    TColor c = 0;
    if (IdentToColor(s, c)) return c;
    if (TryParseColorInteger(s, c)) return c;
    throw EConvertError(QuoteInvalidInteger(s));
}

void GetColorValues(const std::function<void(const String&)>& proc) {
    for (const auto& n : ColorNames) proc(n.Name);
}

const TTypeInfo* TypeInfoColor() {
    // The initialiser runs once, so the type is defined a single time and has its name converters
    // before a caller gets it.
    static const PTypeInfo info = [] {
        PTypeInfo t = DefineIntegerType(u"TColor");
        RegisterIntegerConsts(t, &IdentToColor, &ColorToIdent);
        return t;
    }();
    return info;
}

} // namespace velmora
