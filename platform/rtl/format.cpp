#include "platform/rtl/format.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/variant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmora {

namespace {

// Widths and precisions beyond this are taken for a broken format rather than
// a request for megabytes of padding.
constexpr Int64 kMaxWidth = 1 << 20;
constexpr int kMaxFixedDecimals = 18;
constexpr int kMaxSignificant = 15;

// A decimal number: 0.Digits x 10^Exponent. Digits has no leading or
// trailing zeros; empty means zero.
struct TDecimal {
    bool Negative = false;
    std::string Digits;
    int Exponent = 0;
};

void StripTrailingZeros(std::string& s) {
    while (!s.empty() && s.back() == '0')
        s.pop_back();
}

// Eighteen significant digits of the binary value: enough that rounding to 15
// digits or to 18 decimals sees the value, not an artefact of the conversion.
TDecimal FromDouble(double d) {
    TDecimal r;
    r.Negative = std::signbit(d);
    if (d == 0) return r;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(d));
    r.Digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p != 'e')
        r.Digits.push_back(*p++);
    r.Exponent = std::atoi(p + 1) + 1;
    StripTrailingZeros(r.Digits);
    return r;
}

// Currency is exact: its scaled integer is the digit string.
TDecimal FromCurrency(Int64 scaled) {
    TDecimal r;
    r.Negative = scaled < 0;
    UInt64 a = r.Negative ? UInt64(0) - UInt64(scaled) : UInt64(scaled);
    if (a == 0) return r;
    r.Digits = std::to_string(a);
    r.Exponent = static_cast<int>(r.Digits.size()) - 4;
    StripTrailingZeros(r.Digits);
    return r;
}

// Keeps `keep` significant digits, a half rounding away from zero.
void RoundTo(TDecimal& d, int keep) {
    if (keep >= static_cast<int>(d.Digits.size())) return;
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9')
            d.Digits[i--] = '0';
        if (i < 0) {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        } else {
            ++d.Digits[i];
        }
    }
    StripTrailingZeros(d.Digits);
}

bool ShowsMinus(const TDecimal& d) {
    return d.Negative && !d.Digits.empty();
}

char DigitAt(const TDecimal& d, int pos) {
    return pos >= 0 && pos < static_cast<int>(d.Digits.size()) ? d.Digits[pos] : '0';
}

// The digits of an already rounded value with `decimals` places, unsigned.
String FixedDigits(const TDecimal& d, int decimals, Char decimalSep, Char thousandSep) {
    String intPart;
    if (d.Digits.empty() || d.Exponent <= 0) {
        intPart = u"0";
    } else {
        for (int k = 0; k < d.Exponent; ++k)
            intPart.push_back(static_cast<Char>(DigitAt(d, k)));
    }
    String out;
    if (thousandSep != 0) {
        size_t n = intPart.size();
        for (size_t k = 0; k < n; ++k) {
            if (k > 0 && (n - k) % 3 == 0) out.push_back(thousandSep);
            out.push_back(intPart[k]);
        }
    } else {
        out = intPart;
    }
    if (decimals > 0) {
        out.push_back(decimalSep);
        for (int k = 0; k < decimals; ++k)
            out.push_back(static_cast<Char>(DigitAt(d, d.Exponent + k)));
    }
    return out;
}

String Ascii(const std::string& s) {
    return String(s.begin(), s.end());
}

String ExponentText(int e, bool alwaysSign, size_t minDigits) {
    String out;
    if (e < 0)
        out.push_back(u'-');
    else if (alwaysSign)
        out.push_back(u'+');
    String digits = Ascii(std::to_string(e < 0 ? -e : e));
    if (digits.size() < minDigits) out.append(minDigits - digits.size(), u'0');
    return out + digits;
}

// "d.ddd" with `count` digits in all.
String Mantissa(const TDecimal& d, int count, Char decimalSep) {
    String out(1, static_cast<Char>(DigitAt(d, 0)));
    if (count > 1) {
        out.push_back(decimalSep);
        for (int k = 1; k < count; ++k)
            out.push_back(static_cast<Char>(DigitAt(d, k)));
    }
    return out;
}

String CurrencyText(const String& amount, bool negative, const TFormatSettings& fs) {
    const String& cs = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1:
            return amount + cs;
        case 2:
            return cs + u" " + amount;
        case 3:
            return amount + u" " + cs;
        default:
            return cs + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 1:
        return u"-" + cs + amount;
    case 2:
        return cs + u"-" + amount;
    case 3:
        return cs + amount + u"-";
    case 4:
        return u"(" + amount + cs + u")";
    case 5:
        return u"-" + amount + cs;
    case 6:
        return amount + u"-" + cs;
    case 7:
        return amount + cs + u"-";
    case 8:
        return u"-" + amount + u" " + cs;
    case 9:
        return u"-" + cs + u" " + amount;
    case 10:
        return amount + u" " + cs + u"-";
    case 11:
        return cs + u" " + amount + u"-";
    case 12:
        return cs + u" -" + amount;
    case 13:
        return amount + u"- " + cs;
    case 14:
        return u"(" + cs + u" " + amount + u")";
    case 15:
        return u"(" + amount + u" " + cs + u")";
    default:
        return u"(" + cs + amount + u")";
    }
}

class TFormatter {
public:
    TFormatter(const String& fmt, TOpenArray args, const TFormatSettings& fs)
        : FFmt(fmt), FArgs(args), FFs(fs) {}

    String Run() {
        const size_t n = FFmt.size();
        while (FPos < n) {
            Char c = FFmt[FPos++];
            if (c != u'%') {
                FOut.push_back(c);
                continue;
            }
            if (FPos >= n) InvalidFormat();
            if (FFmt[FPos] == u'%') {
                FOut.push_back(u'%');
                ++FPos;
                continue;
            }
            Specifier();
        }
        return std::move(FOut);
    }

private:
    [[noreturn]] void InvalidFormat() const { throw EConvertError(Format(SInvalidFormat, {FFmt}, FFs)); }
    [[noreturn]] void ArgumentMissing() const { throw EConvertError(Format(SArgumentMissing, {FFmt}, FFs)); }

    bool AtDigit() const { return FPos < FFmt.size() && FFmt[FPos] >= u'0' && FFmt[FPos] <= u'9'; }
    bool At(Char c) const { return FPos < FFmt.size() && FFmt[FPos] == c; }

    Int64 Digits() {
        Int64 v = 0;
        while (AtDigit()) {
            v = v * 10 + (FFmt[FPos++] - u'0');
            if (v > kMaxWidth) InvalidFormat();
        }
        return v;
    }

    const TVarRec& NextArg() {
        if (FArg >= FArgs.size()) ArgumentMissing();
        return FArgs[FArg++];
    }

    // The value of a `*`.
    Int64 StarArg() {
        const TVarRec& a = NextArg();
        Int64 v = 0;
        if (a.VType() == vtInteger)
            v = a.VInteger();
        else if (a.VType() == vtInt64)
            v = a.VInt64();
        else
            InvalidFormat();
        if (v > kMaxWidth || v < -kMaxWidth) InvalidFormat();
        return v;
    }

    void Specifier() {
        // [index:]
        size_t save = FPos;
        if (AtDigit()) {
            Int64 index = Digits();
            if (At(u':')) {
                ++FPos;
                FArg = static_cast<size_t>(index);
            } else {
                FPos = save;
            }
        } else if (At(u'*') && FPos + 1 < FFmt.size() && FFmt[FPos + 1] == u':') {
            ++FPos;
            Int64 index = StarArg();
            if (index < 0) InvalidFormat();
            ++FPos;
            FArg = static_cast<size_t>(index);
        }
        bool left = false;
        if (At(u'-')) {
            left = true;
            ++FPos;
        }
        Int64 width = 0;
        if (AtDigit()) {
            width = Digits();
        } else if (At(u'*')) {
            ++FPos;
            width = StarArg();
            if (width < 0) width = -width;
        }
        Int64 prec = -1;
        if (At(u'.')) {
            ++FPos;
            if (AtDigit()) {
                prec = Digits();
            } else if (At(u'*')) {
                ++FPos;
                prec = StarArg();
                if (prec < 0) prec = -1;
            } else {
                prec = 0;
            }
        }
        if (FPos >= FFmt.size()) InvalidFormat();
        Char type = FFmt[FPos++];
        if (type >= u'a' && type <= u'z') type = static_cast<Char>(type - u'a' + u'A');
        String text = Convert(type, static_cast<int>(prec));
        if (static_cast<Int64>(text.size()) < width) {
            String pad(static_cast<size_t>(width) - text.size(), u' ');
            text = left ? text + pad : pad + text;
        }
        FOut += text;
    }

    String Convert(Char type, int prec) {
        switch (type) {
        case u'D':
            return Integral(prec, false);
        case u'U':
            return Integral(prec, true);
        case u'X':
            return Hex(prec);
        case u'S':
            return Text(prec);
        case u'P':
            return PointerText();
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M':
            return Float(type, prec);
        default:
            InvalidFormat();
        }
    }

    static String ZeroPad(String digits, int prec) {
        if (prec > static_cast<int>(digits.size())) digits.insert(0, prec - digits.size(), u'0');
        return digits;
    }

    String Integral(int prec, bool asUnsigned) {
        const TVarRec& a = NextArg();
        Int64 v = 0;
        if (a.VType() == vtInteger) {
            v = a.VInteger();
            if (asUnsigned) v = static_cast<Cardinal>(v);
        } else if (a.VType() == vtInt64) {
            v = a.VInt64();
            if (asUnsigned) return ZeroPad(Ascii(std::to_string(static_cast<UInt64>(v))), prec);
        } else {
            InvalidFormat();
        }
        UInt64 mag = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v);
        String digits = ZeroPad(Ascii(std::to_string(mag)), prec);
        return v < 0 ? u"-" + digits : digits;
    }

    static String HexDigits(UInt64 v) {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        return Ascii(buf);
    }

    String Hex(int prec) {
        const TVarRec& a = NextArg();
        if (a.VType() == vtInteger) return ZeroPad(HexDigits(static_cast<Cardinal>(a.VInteger())), prec);
        if (a.VType() == vtInt64) return ZeroPad(HexDigits(static_cast<UInt64>(a.VInt64())), prec);
        InvalidFormat();
    }

    String PointerText() {
        const TVarRec& a = NextArg();
        if (a.VType() != vtPointer) InvalidFormat();
        return ZeroPad(HexDigits(reinterpret_cast<UInt64>(a.VPointer())), int(sizeof(void*) * 2));
    }

    String Text(int prec) {
        const TVarRec& a = NextArg();
        String s;
        switch (a.VType()) {
        case vtString:
        case vtUnicodeString:
            s = a.VString();
            break;
        case vtChar:
            s = String(1, static_cast<Char>(static_cast<unsigned char>(a.VChar())));
            break;
        case vtWideChar:
            s = String(1, a.VWideChar());
            break;
        case vtVariant:
            s = VarToStr(a.VVariant());
            break;
        default:
            InvalidFormat();
        }
        if (prec >= 0 && static_cast<size_t>(prec) < s.size()) s.resize(prec);
        return s;
    }

    String Float(Char type, int prec) {
        const TVarRec& a = NextArg();
        TDecimal d;
        if (a.VType() == vtExtended) {
            double v = a.VExtended();
            if (std::isnan(v)) return u"NAN";
            if (std::isinf(v)) return v < 0 ? u"-INF" : u"INF";
            d = FromDouble(v);
        } else if (a.VType() == vtCurrency) {
            d = FromCurrency(a.VCurrency().Value);
        } else {
            InvalidFormat();
        }
        Char sep = FFs.DecimalSeparator;
        switch (type) {
        case u'E': {
            int digits = prec < 0 ? kMaxSignificant : std::clamp(prec, 1, kMaxSignificant);
            RoundTo(d, digits);
            String m = Mantissa(d, digits, sep) + u"E" +
                       ExponentText(d.Digits.empty() ? 0 : d.Exponent - 1, true, 3);
            return ShowsMinus(d) ? u"-" + m : m;
        }
        case u'G': {
            int digits = prec < 0 ? kMaxSignificant : std::clamp(prec, 1, kMaxSignificant);
            RoundTo(d, digits);
            if (d.Digits.empty()) return u"0";
            String body;
            if (d.Exponent > digits || d.Exponent < -4) {
                body = Mantissa(d, static_cast<int>(d.Digits.size()), sep) + u"E" +
                       ExponentText(d.Exponent - 1, false, 1);
            } else {
                int decimals = std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent);
                body = FixedDigits(d, decimals, sep, 0);
            }
            return ShowsMinus(d) ? u"-" + body : body;
        }
        default:
            break;
        }
        int decimals = prec >= 0 ? prec : type == u'M' ? FFs.CurrencyDecimals : 2;
        decimals = std::min(decimals, kMaxFixedDecimals);
        RoundTo(d, d.Exponent + decimals);
        Char thousands = type == u'F' ? Char(0) : FFs.ThousandSeparator;
        String body = FixedDigits(d, decimals, sep, thousands);
        if (type == u'M') return CurrencyText(body, ShowsMinus(d), FFs);
        return ShowsMinus(d) ? u"-" + body : body;
    }

    const String& FFmt;
    TOpenArray FArgs;
    const TFormatSettings& FFs;
    size_t FPos = 0;
    size_t FArg = 0;
    String FOut;
};

} // namespace

String Format(const String& fmt, TOpenArray args, const TFormatSettings& settings) {
    return TFormatter(fmt, args, settings).Run();
}

String Format(const String& fmt, TOpenArray args) {
    return Format(fmt, args, FormatSettings);
}

void FmtStr(String& result, const String& fmt, TOpenArray args) {
    result = Format(fmt, args);
}

} // namespace velmora
