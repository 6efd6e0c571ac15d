/*
 * Turns integers, floating-point numbers, currency values and Booleans into text and reads them
 * back, with the separators and currency layout taken from a TFormatSettings. Printing of floats
 * and currency goes through TDecimal: a value becomes decimal digits and an exponent, RoundAt
 * shortens it, and the text builders lay it out. Reading of floats and currency starts with
 * ScanFloat, which checks the syntax and rewrites the text for the parsers behind it. The Try
 * functions answer false on bad text, the Def functions give the default, and the plain StrTo
 * functions raise EConvertError. Overloads without settings pass FormatSettings on.
 */
#include "platform/rtl/numconv.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// ---------------------------------------------------------------- helpers

String Ascii(std::string_view s) {
    // Each byte is widened by itself, which is right for ASCII only; callers pass digits,
    // hexadecimal letters and a minus sign.
    return String(s.begin(), s.end());
}

// Puts arg in place of the first %s alone. The search ends before arg goes in, so a %s inside the
// user's text is never expanded; a pattern without one comes back unchanged.
String ConvertMessage(const Char* pattern, const String& arg) {
    String msg = pattern;
    size_t p = msg.find(u"%s");
    if (p != String::npos) msg.replace(p, 2, arg);
    return msg;
}

[[noreturn]] void RaiseConvert(const Char* pattern, const String& arg) {
    throw EConvertError(ConvertMessage(pattern, arg));
}

// ---------------------------------------------------------------- integers

// The platform's integer reader. Range is the unsigned magnitude limit for
// hexadecimal text; decimal text is checked against [MinValue, MaxValue].
template <typename T> bool ParseInteger(const String& s, T& value) {
    using U = std::make_unsigned_t<T>;
    size_t i = 0, n = s.size();
    // Only leading blanks are skipped. A trailing blank reaches the digit loop and fails there, so
    // " 42" reads as 42 and "42 " is refused.
    while (i < n && s[i] == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
    bool hex = false;
    // The sign comes before the prefix, and a bare x works like $: "$1F", "x1F" and "0x1F" all
    // give 31.
    if (i < n && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    // Empty text, a lone sign and a prefix without digits such as "0x" all end here.
    if (i >= n) return false;
    U magnitude = 0;
    const U maxU = std::numeric_limits<U>::max();
    for (; i < n; ++i) {
        Char c = s[i];
        unsigned d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        unsigned base = hex ? 16 : 10;
        // Tested before multiplying, since unsigned arithmetic would wrap silently. In 32 bits,
        // "4294967296" arrives with magnitude 429496729 and d = 6; (4294967295 - 6) / 10 is
        // 429496728, so the text is refused.
        if (magnitude > (maxU - d) / base) return false;
        magnitude = magnitude * base + d;
    }
    if (hex) {
        // Hexadecimal text is a bit pattern: it wraps into the signed type.
        U bits = negative ? U(0) - magnitude : magnitude;
        // For a 32-bit type "$FFFFFFFF" gives -1, and so does "-$1"; the signed range check below
        // applies to decimal text only.
        value = static_cast<T>(bits);
        return true;
    }
    const U maxPos = static_cast<U>(std::numeric_limits<T>::max());
    if (negative) {
        // The negative range reaches one further than the positive one. Its last value is assigned
        // directly, because its magnitude does not fit T and could not be negated there:
        // -2147483648 in 32 bits.
        if (magnitude > maxPos + 1) return false;
        value = magnitude == maxPos + 1 ? std::numeric_limits<T>::min() : -static_cast<T>(magnitude);
    } else {
        if (magnitude > maxPos) return false;
        value = static_cast<T>(magnitude);
    }
    return true;
}

template <typename T> String ToDecimal(T v) {
    // The longest 64-bit result, a minus sign and 19 digits, takes 20 characters. to_chars writes
    // no terminator, so the length comes from r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return Ascii(std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

String ToHex(UInt64 bits, Integer digits) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s;
    // The loop body runs before the test so that zero still yields one digit, "0". Digits come
    // lowest first and are therefore inserted at the front.
    do {
        s.insert(s.begin(), kHex[bits & 15]);
        bits >>= 4;
    } while (bits);
    if (digits > 32) digits = 32;
    // Padding only lengthens: 0x1234 with digits = 2 stays "1234", and a zero or negative digits
    // changes nothing.
    if (static_cast<Integer>(s.size()) < digits) s.insert(0, static_cast<size_t>(digits) - s.size(), '0');
    return Ascii(s);
}

// ---------------------------------------------------------------- decimals

// A number as decimal digits: |value| = 0.Digits * 10^Exponent. Digits holds
// no leading or trailing zeros; empty Digits is zero.
struct TDecimal {
    // Can stay set after rounding has emptied Digits, so code that prints a sign must check IsZero
    // as well, or it would show "-0".
    bool Negative = false;
    std::string Digits;
    // Where positive, this is the number of integer digits: 1234.5 is Digits "12345" with Exponent
    // 4. Zeros after the point make it negative: 0.05 is "5" with Exponent -1.
    int Exponent = 0;
    bool IsZero() const { return Digits.empty(); }
};

// Restores the rule that Digits has no trailing zeros, and gives zero the one exponent 0. Leading
// zeros are not handled here; whoever fills Digits must leave them out.
void TrimTrailingZeros(TDecimal& d) {
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty()) d.Exponent = 0;
}

// Keeps the first Keep digits, rounding half away from zero (or half to even).
void RoundAt(TDecimal& d, int keep, bool halfEven = false) {
    if (keep >= static_cast<int>(d.Digits.size())) return;
    // The first digit lies more than one place below the last one kept, so nothing can round up.
    // 0.004 to one decimal has keep = -2 + 1 = -1 and becomes zero. keep = 0 goes on, because 0.06
    // must still become 0.1.
    if (keep < 0) {
        d.Digits.clear();
        d.Exponent = 0;
        return;
    }
    const char next = d.Digits[static_cast<size_t>(keep)];
    bool up = next > '5';
    if (next == '5') {
        // With no trailing zeros in Digits, a five is an exact half just when it is the last
        // digit. With keep = 0 the digit before it counts as an even zero, so half to even rounds
        // down.
        const bool exactHalf = static_cast<int>(d.Digits.size()) == keep + 1;
        const bool prevOdd = keep > 0 && ((d.Digits[static_cast<size_t>(keep - 1)] - '0') & 1);
        up = !halfEven || !exactHalf || prevOdd;
    }
    d.Digits.resize(static_cast<size_t>(keep));
    if (up) {
        // A nine that takes the carry becomes a trailing zero and is dropped. If all go, the carry
        // makes a new leading digit: 9.99 to two digits goes from "999", Exponent 1, to "1",
        // Exponent 2, which is 10.
        while (!d.Digits.empty() && d.Digits.back() == '9')
            d.Digits.pop_back();
        if (d.Digits.empty()) {
            d.Digits = "1";
            ++d.Exponent;
        } else {
            ++d.Digits.back();
        }
    }
    // Cutting can expose zeros: "1002" cut to three digits is "100" and must be stored as "1".
    TrimTrailingZeros(d);
}

// The shortest digits that read back as Value, rounded to Precision digits.
// Rounding the shortest form (not the exact binary value) makes 1.005 round
// to 1.01 as it reads, not to 1.00 as its binary neighbour would.
TDecimal FloatToDecimal(double v, int precision) {
    TDecimal d;
    // Negative zero leaves here too, without its sign. The value must be finite, since infinity
    // and NaN have no digits or exponent to pick apart below; callers test IsSpecial first.
    if (v == 0) return d;
    d.Negative = std::signbit(v);
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
    std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') d.Digits.push_back(text[i]);
    int exp10 = 0;
    // from_chars takes a minus sign but no plus sign, so a plus is stepped over.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exp10);
    // Scientific form has one digit before the point, TDecimal has none. 1234.5 arrives as
    // "1.2345e+03" and becomes "12345" with Exponent 4.
    d.Exponent = exp10 + 1;
    TrimTrailingZeros(d);
    RoundAt(d, precision);
    return d;
}

TDecimal CurrencyToDecimal(Currency c) {
    TDecimal d;
    if (c.Value == 0) return d;
    d.Negative = c.Value < 0;
    // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude has no
    // signed counterpart.
    UInt64 mag = d.Negative ? UInt64(0) - static_cast<UInt64>(c.Value) : static_cast<UInt64>(c.Value);
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, mag);
    d.Digits.assign(buf, r.ptr);
    // Value counts ten-thousandths, so the point stands four digits from the right. 12.5 is stored
    // as 125000: six digits give Exponent 2, and trimming leaves "125".
    d.Exponent = static_cast<int>(d.Digits.size()) - 4;
    TrimTrailingZeros(d);
    return d;
}

bool IsSpecial(double v) {
    return std::isnan(v) || std::isinf(v);
}

// These words ignore the format settings, and ScanFloat refuses them because they hold no digits,
// so this text does not read back as a number.
String SpecialText(double v) {
    if (std::isnan(v)) return u"NAN";
    return v < 0 ? u"-INF" : u"INF";
}

void AppendDigits(String& out, std::string_view digits) {
    for (char c : digits)
        out.push_back(static_cast<Char>(c));
}

// Zero counts as positive, so alwaysSign gives it a plus. Exponent 5 with alwaysSign and minDigits
// 2 is written "+05"; padding stops at four digits, but a longer exponent is never cut.
void AppendExponent(String& out, int exponent, bool alwaysSign, int minDigits) {
    if (exponent < 0)
        out.push_back(u'-');
    else if (alwaysSign)
        out.push_back(u'+');
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (minDigits > 4) minDigits = 4;
    if (static_cast<int>(e.size()) < minDigits) e.insert(0, static_cast<size_t>(minDigits) - e.size(), '0');
    AppendDigits(out, e);
}

// Digits of the integer part of d (empty for |d| < 1).
std::string IntegerDigits(const TDecimal& d) {
    if (d.Exponent <= 0) return std::string();
    std::string s = d.Digits.substr(0, static_cast<size_t>(d.Exponent));
    // Puts back zeros that trimming removed: "12" with Exponent 4 gives "1200".
    s.resize(static_cast<size_t>(d.Exponent), '0');
    return s;
}

// The first Count digits after the decimal point, zero-padded.
std::string FractionDigits(const TDecimal& d, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        // A negative index stands for a zero between the point and the first stored digit. For
        // 0.05, "5" with Exponent -1, two decimals look at -1 and 0 and give "05".
        int idx = d.Exponent + i; // index into Digits of the (i+1)th decimal
        s.push_back(idx >= 0 && idx < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(idx)]
                                                                        : '0');
    }
    return s;
}

void AppendGrouped(String& out, const std::string& digits, bool grouped, Char separator) {
    for (size_t i = 0; i < digits.size(); ++i) {
        out.push_back(static_cast<Char>(digits[i]));
        size_t remaining = digits.size() - i - 1;
        // Groups are counted from the right, by the digits still to come: "1234567" gets a
        // separator with 6 and with 3 remaining. A zero separator turns grouping off, so no NUL
        // gets into the text.
        if (grouped && remaining > 0 && remaining % 3 == 0 && separator != 0) out.push_back(separator);
    }
}

// Scientific form "d.dddE[+|-]x" of an already rounded decimal; Digits pads
// the mantissa with zeros up to that many significant digits.
String ScientificText(const TDecimal& d, int padTo, bool alwaysSign, int expDigits,
                      const TFormatSettings& fs) {
    String out;
    if (d.Negative && !d.IsZero()) out.push_back(u'-');
    std::string digits = d.IsZero() ? std::string("0") : d.Digits;
    // Padding only; d must have been rounded beforehand, since extra digits are shown, not cut.
    if (static_cast<int>(digits.size()) < padTo) digits.resize(static_cast<size_t>(padTo), '0');
    out.push_back(static_cast<Char>(digits[0]));
    if (digits.size() > 1) {
        out.push_back(fs.DecimalSeparator);
        AppendDigits(out, std::string_view(digits).substr(1));
    }
    out.push_back(u'E');
    // The point moves from before the first digit to after it, hence one less: 1234.5 has Exponent
    // 4 and shows as 1.2345E3.
    AppendExponent(out, d.IsZero() ? 0 : d.Exponent - 1, alwaysSign, expDigits);
    return out;
}

String GeneralText(double v, int precision, int expDigits, const TFormatSettings& fs) {
    TDecimal d = FloatToDecimal(v, precision);
    if (d.IsZero()) return u"0";
    // Plain notation covers Exponent -3 up to precision. With precision 15, 0.0001 (Exponent -3)
    // stays plain while 0.00001 becomes 1E-5, and 1E14 is written out in full while 1E15 stays in
    // scientific form.
    if (d.Exponent > precision || d.Exponent < -3) return ScientificText(d, 0, false, expDigits, fs);
    String out;
    if (d.Negative) out.push_back(u'-');
    std::string ip = IntegerDigits(d);
    if (ip.empty())
        out.push_back(u'0');
    else
        AppendDigits(out, ip);
    // Counts the decimals actually present: "12345" with Exponent 4 has 1, "5" with Exponent -1
    // has 2. Zero or less means a whole number, which gets no point.
    int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
    if (decimals > 0) {
        out.push_back(fs.DecimalSeparator);
        AppendDigits(out, FractionDigits(d, decimals));
    }
    return out;
}

// Fixed-point digits "1234.50" (optionally grouped) of an already rounded
// decimal, without sign.
String FixedText(const TDecimal& d, int decimals, bool grouped, const TFormatSettings& fs) {
    String out;
    std::string ip = IntegerDigits(d);
    if (ip.empty()) ip = "0";
    AppendGrouped(out, ip, grouped, fs.ThousandSeparator);
    if (decimals > 0) {
        out.push_back(fs.DecimalSeparator);
        AppendDigits(out, FractionDigits(d, decimals));
    }
    return out;
}

// In the patterns S stands for the currency string, N for the number, and other characters are
// copied. The number must come without a sign, because the negative patterns bring their own minus
// or parentheses: pattern 0 turns "$" and "1.50" into "($1.50)".
String CurrencyText(const String& number, bool negative, const TFormatSettings& fs) {
    static const char16_t* const kPositive[] = {u"SN", u"NS", u"S N", u"N S"};
    static const char16_t* const kNegative[] = {u"(SN)", u"-SN",  u"S-N",   u"SN-",  u"(NS)", u"-NS",
                                                u"N-S",  u"NS-",  u"-N S",  u"-S N", u"N S-", u"S N-",
                                                u"S -N", u"N- S", u"(S N)", u"(N S)"};
    const char16_t* pattern = negative ? kNegative[fs.NegCurrFormat % 16] : kPositive[fs.CurrencyFormat % 4];
    String out;
    for (const char16_t* p = pattern; *p; ++p) {
        if (*p == u'S')
            out += fs.CurrencyString;
        else if (*p == u'N')
            out += number;
        else
            out.push_back(*p);
    }
    return out;
}

// Lays out a decimal already rounded to precision. It is taken by value because the fixed forms
// round it again. generalValue is the same number as a double, used where the text is built afresh
// by GeneralText.
String DecimalToStrF(TDecimal d, TFloatFormat format, int precision, int digits, const TFormatSettings& fs,
                     double generalValue) {
    switch (format) {
    case ffExponent: {
        if (digits < 0) digits = 0;
        return ScientificText(d, precision, true, digits, fs);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
        if (digits < 0) digits = 0;
        if (digits > 18) digits = 18;
        // More integer digits than precision would have to be filled with made-up zeros, so such
        // numbers take the general form.
        if (d.Exponent > precision) return GeneralText(generalValue, precision, 0, fs);
        // Integer digits plus decimals is how many digits to keep. 12.345 to two decimals keeps 2
        // + 2 = 4, and "12345" becomes "1235", shown as 12.35.
        RoundAt(d, d.Exponent + digits);
        String number = FixedText(d, digits, format != ffFixed, fs);
        // Decided after rounding, so -0.001 with two decimals shows as "0.00" without a minus.
        bool negative = d.Negative && !d.IsZero();
        if (format == ffCurrency) return CurrencyText(number, negative, fs);
        return negative ? u"-" + number : number;
    }
    case ffGeneral:
    default:
        return GeneralText(generalValue, precision, digits, fs);
    }
}

// At least one digit must remain to print, and 17 significant digits are enough to tell any two
// doubles apart.
int ClampPrecision(Integer p) {
    return p < 1 ? 1 : (p > 17 ? 17 : p);
}

// ---------------------------------------------------------------- FormatFloat

struct TSectionSpec {
    // Counts '0' and '#' alike. RenderSection compares it with the number of integer digits to
    // decide which digit each placeholder shows.
    int IntPlaceholders = 0;
    int MinIntDigits = 0; // integer digits from the first '0' on
    // Also counts both kinds; it sets how many decimals survive rounding.
    int FracPlaceholders = 0;
    int MinFracDigits = 0; // decimals up to the last '0'
    // Set by a comma anywhere in the section outside quotes; its position does not matter.
    bool Thousands = false;
    bool Scientific = false;
};

// Walks a section, calling Fn for each element: kind is '0' (a digit
// placeholder of either kind), '.', 'E' (the exponent, with its sign and
// digit count), 'L' (literal text) or ',' (a thousands mark).
template <typename Fn> void WalkSection(std::u16string_view sec, Fn fn) {
    bool afterPoint = false, seenExp = false;
    for (size_t i = 0; i < sec.size(); ++i) {
        Char c = sec[i];
        if (c == u'"' || c == u'\'') {
            size_t close = sec.find(c, i + 1);
            // An unclosed quote runs to the end of the section. The callback gets the text without
            // its quotes.
            if (close == std::u16string_view::npos) close = sec.size();
            fn('L', sec.substr(i + 1, close - i - 1), afterPoint, c);
            i = close;
        } else if (c == u'0' || c == u'#') {
            // Digit placeholders after the exponent are dropped, as the exponent already has its
            // own digit count.
            if (!seenExp) fn('0', sec.substr(i, 1), afterPoint, c);
        } else if (c == u'.') {
            // Only the first point is reported; later ones vanish from the output.
            if (!afterPoint && !seenExp) fn('.', sec.substr(i, 1), false, c);
            afterPoint = true;
        } else if (c == u',') {
            fn(',', sec.substr(i, 1), afterPoint, c);
        } else if ((c == u'E' || c == u'e') && !seenExp && i + 1 < sec.size() &&
                   (sec[i + 1] == u'+' || sec[i + 1] == u'-')) {
            size_t j = i + 2;
            while (j < sec.size() && sec[j] == u'0')
                ++j;
            seenExp = true;
            fn('E', sec.substr(i, j - i), afterPoint, c);
            // Steps back one because the loop's own increment follows.
            i = j - 1;
        } else {
            fn('L', sec.substr(i, 1), afterPoint, c);
        }
    }
}

// Counts what RenderSection needs to know before it emits anything. Both use WalkSection, so their
// placeholder counts agree. "#,##0.0#" gives 4 integer placeholders with a minimum of 1 (the first
// '0' is the fourth), 2 decimals with a minimum of 1, and Thousands.
TSectionSpec AnalyseSection(std::u16string_view sec) {
    TSectionSpec s;
    int firstZero = -1;
    WalkSection(sec, [&](char kind, std::u16string_view, bool afterPoint, Char c) {
        if (kind == '0') {
            if (!afterPoint) {
                if (c == u'0' && firstZero < 0) firstZero = s.IntPlaceholders;
                ++s.IntPlaceholders;
            } else {
                ++s.FracPlaceholders;
                if (c == u'0') s.MinFracDigits = s.FracPlaceholders;
            }
        } else if (kind == ',') {
            s.Thousands = true;
        } else if (kind == 'E') {
            s.Scientific = true;
        }
    });
    s.MinIntDigits = firstZero < 0 ? 0 : s.IntPlaceholders - firstZero;
    return s;
}

// Rounds the digits of |Value| as the section shows them.
TDecimal RoundForSection(TDecimal d, const TSectionSpec& spec) {
    // The sign is left to FormatFloat, which knows whether the chosen section shows its own.
    d.Negative = false;
    if (spec.Scientific) {
        // Scientific sections fix the count of significant digits, the others the count of
        // decimals. At least one digit is kept even without placeholders.
        int significant = spec.IntPlaceholders + spec.FracPlaceholders;
        RoundAt(d, significant < 1 ? 1 : significant);
    } else {
        RoundAt(d, d.Exponent + spec.FracPlaceholders);
    }
    return d;
}

// Emits one section for a decimal that RoundForSection has already shortened. The digits are
// prepared in full first; the walk then hands them out placeholder by placeholder, with literals
// in between.
String RenderSection(std::u16string_view sec, const TSectionSpec& spec, const TDecimal& d,
                     const TFormatSettings& fs) {
    std::string intDigits, fracDigits;
    int exponent = 0;
    if (spec.Scientific) {
        intDigits = d.Digits.substr(0, static_cast<size_t>(spec.IntPlaceholders));
        intDigits.resize(static_cast<size_t>(spec.IntPlaceholders), '0');
        // Moving the exponent makes FractionDigits start right after the digits used by the
        // integer placeholders. 1234.5 under "0.00E+00" is rounded to "123" with Exponent 4: the
        // integer part is "1", the decimals "23", the exponent 4 - 1 = 3, giving 1.23E+03.
        TDecimal shifted = d;
        shifted.Exponent = spec.IntPlaceholders;
        fracDigits = FractionDigits(shifted, spec.FracPlaceholders);
        exponent = d.IsZero() ? 0 : d.Exponent - spec.IntPlaceholders;
    } else {
        intDigits = IntegerDigits(d);
        fracDigits = FractionDigits(d, spec.FracPlaceholders);
        if (static_cast<int>(intDigits.size()) < spec.MinIntDigits)
            intDigits.insert(0, static_cast<size_t>(spec.MinIntDigits) - intDigits.size(), '0');
    }
    // Decimals beyond the last '0' are optional, so their trailing zeros go; "0.0#" shows 1.5 as
    // "1.5" and 1 as "1.0".
    while (static_cast<int>(fracDigits.size()) > spec.MinFracDigits && fracDigits.back() == '0')
        fracDigits.pop_back();

    const bool grouped = spec.Thousands && !spec.Scientific;
    // How many digits exceed the placeholders; negative when there are fewer digits than
    // placeholders.
    const int over = static_cast<int>(intDigits.size()) - spec.IntPlaceholders;
    auto emitInt = [&](String& out, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i) {
            out.push_back(static_cast<Char>(intDigits[i]));
            // Counted over the whole integer part, so grouping stays right when the digits are
            // emitted in several pieces.
            size_t remaining = intDigits.size() - i - 1;
            if (grouped && remaining > 0 && remaining % 3 == 0 && fs.ThousandSeparator != 0)
                out.push_back(fs.ThousandSeparator);
        }
    };
    String out;
    int k = 0, f = 0;
    WalkSection(sec, [&](char kind, std::u16string_view text, bool afterPoint, Char) {
        switch (kind) {
        case '0':
            if (!afterPoint) {
                // Placeholders line up with the digits from the right, and the first one also
                // takes all surplus digits. 1234 under "0-00" has over = 1: the first emits "12",
                // the others "3" and "4", giving "12-34". With 5 under "##0", over is -2 and only
                // the last placeholder prints.
                int j = k + over;
                if (k == 0 && j >= 0)
                    emitInt(out, 0, static_cast<size_t>(j) + 1);
                else if (j >= 0)
                    emitInt(out, static_cast<size_t>(j), static_cast<size_t>(j) + 1);
                ++k;
            } else {
                if (f < static_cast<int>(fracDigits.size()))
                    out.push_back(static_cast<Char>(fracDigits[static_cast<size_t>(f)]));
                ++f;
            }
            break;
        case '.':
            // Without integer placeholders the integer digits stand before the point.
            if (spec.IntPlaceholders == 0) emitInt(out, 0, intDigits.size());
            // The point disappears with the last decimal: 5 under "0.##" is "5".
            if (!fracDigits.empty()) out.push_back(fs.DecimalSeparator);
            break;
        case 'E':
            out.push_back(text[0]);
            // The text holds the E, its sign and the zeros, so its length less two is the minimum
            // digit count. With "E-" a positive exponent shows no sign.
            AppendExponent(out, exponent, text[1] == u'+', static_cast<int>(text.size()) - 2);
            break;
        case 'L':
            out.append(text);
            break;
        default:
            break;
        }
    });
    return out;
}

// Splits Format into its (up to three) sections at semicolons outside quotes.
std::vector<std::u16string_view> SplitSections(const String& format) {
    std::vector<std::u16string_view> sections;
    // The returned views point into Format's own characters, so the string must outlive them.
    std::u16string_view f(format);
    size_t start = 0;
    Char quote = 0;
    // Stops once two sections are split off; what remains is the third, cut below at its first
    // unquoted semicolon.
    for (size_t i = 0; i < f.size() && sections.size() < 2; ++i) {
        Char c = f[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    std::u16string_view last = f.substr(start);
    if (sections.size() == 2) {
        // A fourth section, if any, is ignored.
        quote = 0;
        for (size_t i = 0; i < last.size(); ++i) {
            Char c = last[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u';') {
                last = last.substr(0, i);
                break;
            }
        }
    }
    // Added even when empty, so the result has at least one section and index 0 is valid for
    // FormatFloat.
    sections.push_back(last);
    return sections;
}

// ---------------------------------------------------------------- reading numbers

// The platform's float syntax. Writes the text in C syntax for from_chars
// into Out, which holds at least as many characters as S, and answers its
// length, or npos when S is no number.
size_t ScanFloat(const String& s, Char decimalSeparator, char* out) {
    size_t i = 0, n = s.size(), k = 0;
    while (i < n && s[i] == u' ')
        ++i;
    // Blanks are allowed on both sides here, unlike in integer text.
    while (n > i && s[n - 1] == u' ')
        --n;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        // A plus sign is checked but not copied, since from_chars does not accept one.
        if (s[i] == u'-') out[k++] = '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < n; ++i) {
        Char c = s[i];
        if (c >= u'0' && c <= u'9') {
            out[k++] = static_cast<char>(c);
            // A second separator ends the mantissa and then fails the final length test. "5" with
            // the separator before or after it is a number; the separator alone has no digits and
            // is not.
            digits = true;
        } else if (c == decimalSeparator && !point) {
            out[k++] = '.';
            point = true;
        } else {
            break;
        }
    }
    if (!digits) return std::string_view::npos;
    if (i < n && (s[i] == u'E' || s[i] == u'e')) {
        out[k++] = 'e';
        ++i;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) out[k++] = static_cast<char>(s[i++]);
        bool expDigits = false;
        for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
            out[k++] = static_cast<char>(s[i]);
            expDigits = true;
        }
        // An E must be followed by digits. Later readers rely on this when they look at the
        // character after 'e' without a bounds check.
        if (!expDigits) return std::string_view::npos;
    }
    // Anything left over, such as a letter or an inner blank, makes the whole text invalid.
    return i == n ? k : std::string_view::npos;
}

// Hands Read the number in S in C syntax, or answers false when S is no
// number. The narrowed text lives on the stack for any ordinary length; only
// a text longer than that buffer is narrowed into heap memory.
template <typename Fn> bool ReadScannedFloat(const String& s, Char decimalSeparator, Fn read) {
    char local[128];
    std::string large;
    char* out = local;
    // ScanFloat writes at most one character for each one it reads, so a buffer as long as s is
    // enough.
    if (s.size() > sizeof local) {
        large.resize(s.size());
        out = large.data();
    }
    const size_t n = ScanFloat(s, decimalSeparator, out);
    if (n == std::string_view::npos) return false;
    // The view points into this function's buffer, so read must not keep it after returning.
    return read(std::string_view(out, n));
}

// The power of ten of the leading digit of a C-syntax number, plus one.
long DecimalMagnitude(std::string_view ascii) {
    // Follows the same convention as TDecimal's Exponent: "123.4" gives 3 and "0.05" gives -1.
    long lead = 0;
    bool point = false, nonzero = false;
    size_t i = 0;
    for (; i < ascii.size() && ascii[i] != 'e'; ++i) {
        char c = ascii[i];
        if (c == '.')
            point = true;
        else if (c >= '0' && c <= '9') {
            if (c != '0') nonzero = true;
            if (!point && nonzero)
                ++lead;
            else if (point && !nonzero)
                --lead;
        }
    }
    // The cap in the loop below keeps a very long exponent from overflowing long, while leaving it
    // far outside the range of double.
    long exp10 = 0;
    if (i < ascii.size()) {
        ++i;
        bool neg = false;
        if (ascii[i] == '+' || ascii[i] == '-') neg = ascii[i++] == '-';
        for (; i < ascii.size(); ++i)
            exp10 = std::min(exp10 * 10 + (ascii[i] - '0'), 1000000L);
        if (neg) exp10 = -exp10;
    }
    return lead + exp10;
}

// Whether a C-syntax number beyond the range of double is no larger in
// magnitude than the largest double as FloatToStr shows it.
bool WithinShownMaximum(std::string_view ascii) {
    // Read into long double because the text has already failed to fit a double. If it does not
    // fit here either, the answer is false.
    long double v = 0;
    auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
    if (r.ec != std::errc()) return false;
    return std::fabs(v) <= 1.79769313486232e308L;
}

bool TextToFloat(const String& s, double& value, const TFormatSettings& fs) {
    return ReadScannedFloat(s, fs.DecimalSeparator, [&value](std::string_view ascii) {
        double v = 0;
        auto r = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
        // from_chars reports too large and too small with the same code; the magnitude tells them
        // apart. "1E400" gives 401, too large, and "1E-400" gives -399, too small.
        if (r.ec == std::errc::result_out_of_range) {
            if (DecimalMagnitude(ascii) > 0) {
                // FloatToStr shows the largest double with 15 digits, rounded up
                // past it: a text up to that rounding still means the largest
                // double, so what FloatToStr writes always reads back. Beyond
                // it, too large is an error.
                if (!WithinShownMaximum(ascii)) return false;
                value = ascii[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
                return true;
            }
            // Too small reads as zero.
            value = 0;
            return true;
        }
        // The whole text must have been used up. value is written only on success, so a failed
        // read leaves it as it was.
        if (r.ec != std::errc() || r.ptr != ascii.data() + ascii.size() || std::isinf(v)) return false;
        value = v;
        return true;
    });
}

// |d| scaled by 10^4, rounded half to even to an integer, as a currency value.
bool DecimalToCurr(TDecimal d, Currency& value) {
    // Exponent now counts the digits of the number in ten-thousandths, so rounding there rounds
    // the fourth decimal. 1.00015 keeps "10001", odd before an exact half, and goes up to 1.0002;
    // 1.00005 keeps "10000" and stays 1.0000.
    if (!d.IsZero()) d.Exponent += 4;
    RoundAt(d, d.Exponent, true);
    if (d.IsZero()) {
        value = Currency{};
        return true;
    }
    // The largest Int64 has 19 digits. Testing here also keeps a huge exponent from making resize
    // allocate a long string, and 19 digits always fit the unsigned magnitude.
    if (d.Exponent > 19) return false;
    std::string digits = d.Digits;
    digits.resize(static_cast<size_t>(d.Exponent), '0');
    UInt64 mag = 0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), mag).ec != std::errc()) return false;
    const UInt64 maxPos = static_cast<UInt64>(std::numeric_limits<Int64>::max());
    // A negative amount may be one unit larger; that lowest value is again assigned directly
    // instead of being negated.
    if (mag > maxPos + (d.Negative ? 1 : 0)) return false;
    value.Value = !d.Negative         ? static_cast<Int64>(mag)
                  : mag == maxPos + 1 ? std::numeric_limits<Int64>::min()
                                      : -static_cast<Int64>(mag);
    return true;
}

// Reads the float syntax exactly into a currency value (half to even on the
// fourth decimal).
bool TextToCurr(const String& s, Currency& value, const TFormatSettings& fs) {
    // The digits are taken straight from the text, not through a double, which could not hold all
    // 19 digits of a large amount.
    return ReadScannedFloat(s, fs.DecimalSeparator, [&value](std::string_view ascii) {
        TDecimal d;
        size_t i = 0;
        if (ascii[i] == '-') {
            d.Negative = true;
            ++i;
        }
        int intCount = 0;
        bool point = false;
        for (; i < ascii.size() && ascii[i] != 'e'; ++i) {
            char c = ascii[i];
            if (c == '.') {
                point = true;
                continue;
            }
            if (d.Digits.empty() && c == '0') {
                // For "0.0012" two zeros follow the point, so intCount is -2 with Digits "12",
                // which is 0.12 * 10^-2.
                if (point) --intCount; // a leading zero after the point shifts the exponent
                continue;
            }
            d.Digits.push_back(c);
            if (!point) ++intCount;
        }
        long exp10 = 0;
        if (i < ascii.size()) {
            ++i;
            bool negExp = false;
            if (ascii[i] == '+' || ascii[i] == '-') negExp = ascii[i++] == '-';
            for (; i < ascii.size(); ++i) {
                exp10 = exp10 * 10 + (ascii[i] - '0');
                if (exp10 > 100000) exp10 = 100000; // far beyond any currency value
            }
            if (negExp) exp10 = -exp10;
        }
        d.Exponent = static_cast<int>(intCount + exp10);
        // Also resets the exponent of a zero: "0E5" has no digits but would otherwise carry
        // Exponent 5.
        TrimTrailingZeros(d);
        return DecimalToCurr(d, value);
    });
}

} // namespace

// ---------------------------------------------------------------- integers

String IntToStr(Integer Value) {
    return ToDecimal(Value);
}
String IntToStr(Int64 Value) {
    return ToDecimal(Value);
}

String IntToHex(Integer Value, Integer Digits) {
    // Passing through Cardinal keeps the sign from spreading into the upper half of the 64 bits:
    // -1 shows as FFFFFFFF, not as sixteen Fs.
    return ToHex(static_cast<UInt64>(static_cast<Cardinal>(Value)), Digits);
}
String IntToHex(Int64 Value, Integer Digits) {
    return ToHex(static_cast<UInt64>(Value), Digits);
}

// Value is written only when the text is valid; on false it keeps what it held.
Boolean TryStrToInt(const String& S, Integer& Value) {
    return ParseInteger(S, Value);
}
Boolean TryStrToInt64(const String& S, Int64& Value) {
    return ParseInteger(S, Value);
}

Integer StrToInt(const String& S) {
    Integer v;
    // RaiseConvert does not return, so v is returned only after ParseInteger has set it. The other
    // raising readers follow the same pattern.
    if (!ParseInteger(S, v)) RaiseConvert(SInvalidInteger, S);
    return v;
}

Int64 StrToInt64(const String& S) {
    Int64 v;
    if (!ParseInteger(S, v)) RaiseConvert(SInvalidInteger, S);
    return v;
}

Integer StrToIntDef(const String& S, Integer Default) {
    Integer v;
    // v is read only after success; on failure it has no value at all.
    return ParseInteger(S, v) ? v : Default;
}

Int64 StrToInt64Def(const String& S, Int64 Default) {
    Int64 v;
    return ParseInteger(S, v) ? v : Default;
}

// ---------------------------------------------------------------- floats

String FloatToStr(Extended Value) {
    return FloatToStr(Value, FormatSettings);
}

String FloatToStr(Extended Value, const TFormatSettings& Settings) {
    if (IsSpecial(Value)) return SpecialText(Value);
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2 has the shortest form
    // 0.30000000000000004 and shows as 0.3.
    return GeneralText(Value, 15, 0, Settings);
}

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
    return FloatToStrF(Value, Format, Precision, Digits, FormatSettings);
}

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& Settings) {
    if (IsSpecial(Value)) return SpecialText(Value);
    int precision = ClampPrecision(Precision);
    // Value is passed beside its rounded decimal because the general form, and fixed forms too
    // large for precision, are built again from the double.
    return DecimalToStrF(FloatToDecimal(Value, precision), Format, precision, Digits, Settings, Value);
}

Boolean TryStrToFloat(const String& S, Extended& Value) {
    return TryStrToFloat(S, Value, FormatSettings);
}

Boolean TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& Settings) {
    double v;
    if (!TextToFloat(S, v, Settings)) return false;
    Value = v;
    return true;
}

Extended StrToFloat(const String& S) {
    return StrToFloat(S, FormatSettings);
}

Extended StrToFloat(const String& S, const TFormatSettings& Settings) {
    double v;
    if (!TextToFloat(S, v, Settings)) RaiseConvert(SInvalidFloat, S);
    return v;
}

Extended StrToFloatDef(const String& S, Extended Default) {
    return StrToFloatDef(S, Default, FormatSettings);
}

Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& Settings) {
    double v;
    return TextToFloat(S, v, Settings) ? v : Default;
}

String FormatFloat(const String& Format, Extended Value) {
    return FormatFloat(Format, Value, FormatSettings);
}

String FormatFloat(const String& Format, Extended Value, const TFormatSettings& Settings) {
    if (IsSpecial(Value)) return SpecialText(Value);
    if (Format.empty()) return FloatToStr(Value, Settings);
    std::vector<std::u16string_view> sections = SplitSections(Format);
    const bool negative = Value < 0;
    // An empty or absent second section sends negative values to the first section, which then
    // gets a minus sign in front.
    size_t index = negative && sections.size() >= 2 && !sections[1].empty() ? 1 : 0;
    // With ";(0)" the first section is empty, so a positive value is shown as FloatToStr would
    // show it.
    if (sections[index].empty()) return FloatToStr(Value, Settings);

    TSectionSpec spec = AnalyseSection(sections[index]);
    const TDecimal digits = FloatToDecimal(Value, 15);
    if (!spec.Scientific && digits.Exponent > 18)
        return FloatToStrF(Value, ffGeneral, 15, 0, Settings); // beyond fixed-point reach
    // Rounding comes before the choice of the zero section, since what counts is how the value
    // shows: 0.004 under "0.00;;nil" gives "nil", and -0.004 under "0.00" gives "0.00".
    TDecimal d = RoundForSection(digits, spec);
    if (d.IsZero()) {
        // A value that shows as zero takes the zero section, else the first
        // section, and never a minus sign.
        index = sections.size() >= 3 && !sections[2].empty() ? 2 : 0;
        // The section may have changed, so it is analysed anew, and a fresh zero replaces the
        // rounded value.
        return RenderSection(sections[index], AnalyseSection(sections[index]), TDecimal{}, Settings);
    }
    String out = RenderSection(sections[index], spec, d, Settings);
    // Only the first section gets an automatic minus; the second must show negativity itself, for
    // example with parentheses.
    if (negative && index == 0) out.insert(out.begin(), u'-');
    return out;
}

// ---------------------------------------------------------------- currency

Boolean TryFloatToCurr(Extended Value, Currency& Result) {
    if (IsSpecial(Value)) return false;
    // The shortest form of a double needs at most 17 digits, so nothing is rounded before
    // DecimalToCurr rounds the fourth decimal once.
    return DecimalToCurr(FloatToDecimal(Value, 17), Result);
}

Currency FloatToCurr(Extended Value) {
    Currency c;
    if (!TryFloatToCurr(Value, c)) RaiseConvert(SInvalidCurrency, FloatToStr(Value));
    return c;
}

String CurrToStr(Currency Value) {
    return CurrToStr(Value, FormatSettings);
}

String CurrToStr(Currency Value, const TFormatSettings& Settings) {
    // The general form ignores Digits and shows just the decimals that are present, so the 0 has
    // no effect.
    return CurrToStrF(Value, ffGeneral, 0, Settings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
    return CurrToStrF(Value, Format, Digits, FormatSettings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings) {
    TDecimal d = CurrencyToDecimal(Value);
    // Built directly from the decimal, not through GeneralText, because a detour over a double
    // would lose digits of large amounts.
    if (Format == ffGeneral) {
        // Every currency value fits the fixed form: at most 15 integer digits.
        if (d.IsZero()) return u"0";
        String out = d.Negative ? u"-" : u"";
        std::string ip = IntegerDigits(d);
        if (ip.empty())
            out.push_back(u'0');
        else
            AppendDigits(out, ip);
        int decimals = static_cast<int>(d.Digits.size()) - d.Exponent;
        if (decimals > 0) {
            out.push_back(Settings.DecimalSeparator);
            AppendDigits(out, FractionDigits(d, decimals));
        }
        return out;
    }
    // With precision 19 and at most 15 integer digits, the fixed, number and currency forms never
    // fall back to the double and stay exact.
    return DecimalToStrF(d, Format, 19, Digits, Settings, CurrToFloat(Value));
}

Boolean TryStrToCurr(const String& S, Currency& Value) {
    return TryStrToCurr(S, Value, FormatSettings);
}

Boolean TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& Settings) {
    return TextToCurr(S, Value, Settings);
}

Currency StrToCurr(const String& S) {
    return StrToCurr(S, FormatSettings);
}

Currency StrToCurr(const String& S, const TFormatSettings& Settings) {
    Currency c;
    // A well-formed number outside the currency range raises the same error as malformed text.
    if (!TextToCurr(S, c, Settings)) RaiseConvert(SInvalidCurrency, S);
    return c;
}

Currency StrToCurrDef(const String& S, Currency Default) {
    return StrToCurrDef(S, Default, FormatSettings);
}

Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& Settings) {
    Currency c;
    return TextToCurr(S, c, Settings) ? c : Default;
}

// ---------------------------------------------------------------- Booleans

String BoolToStr(Boolean B, Boolean UseBoolStrs) {
    if (UseBoolStrs) return B ? u"True" : u"False";
    // True is written as -1, and TryStrToBool reads it back because any number other than zero
    // counts as true.
    return B ? u"-1" : u"0";
}

Boolean TryStrToBool(const String& S, Boolean& Value) {
    double v;
    // Numbers are tried first, with the decimal separator of FormatSettings: "2" and "-1" are
    // true, "0" is false, and so is "1E-400", which reads as zero.
    if (TextToFloat(S, v, FormatSettings)) {
        Value = v != 0;
        return true;
    }
    // S is compared as it stands; blanks around it are skipped by the numeric reading above but
    // not removed here.
    if (AnsiSameText(S, u"True")) {
        Value = true;
        return true;
    }
    if (AnsiSameText(S, u"False")) {
        Value = false;
        return true;
    }
    return false;
}

Boolean StrToBool(const String& S) {
    Boolean b;
    // Raises for text that is neither a number nor one of the two words; b is set in every other
    // case.
    if (!TryStrToBool(S, b)) RaiseConvert(SInvalidBoolean, S);
    return b;
}

Boolean StrToBoolDef(const String& S, Boolean Default) {
    Boolean b;
    return TryStrToBool(S, b) ? b : Default;
}

} // namespace velmora
