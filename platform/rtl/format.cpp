/*
 * Expands a format string against an open array of typed arguments. The formatter walks the string
 * once, copying plain text and handing each % to a parser that reads index, alignment, width and
 * precision in that fixed order, then converts one argument by its type letter and pads the
 * result. Two cursors are shared by all steps, one into the format and one into the arguments, so
 * the order in which the parts are read decides which argument each takes. A malformed specifier,
 * a wrong argument type or a missing argument raises EConvertError.
 */
#include "platform/rtl/format.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/variant.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// Widths and precisions beyond this are taken for a broken format rather than
// a request for megabytes of padding.
constexpr Int64 kMaxWidth = 1 << 20;
// Significant digits of %e and %g: the default and the most a double shows.
constexpr int kMaxSignificant = 15;
// %f, %n and %m show doubles with up to this many significant digits; a value
// with more integer digits takes the general form, as the platform's.
constexpr int kFixedPrecision = 17;

// Widens byte by byte, which is right only for ASCII such as the digits of std::to_string.
String Ascii(const std::string& s) {
    return String(s.begin(), s.end());
}

class TFormatter {
public:
    // The format and settings are held by reference, so both must outlive the formatter.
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
            // A lone % at the very end has no type letter and is an error, not text.
            if (FPos >= n) InvalidFormat();
            if (FFmt[FPos] == u'%') {
                FOut.push_back(u'%');
                ++FPos;
                continue;
            }
            Specifier();
        }
        // The result is moved out, so a formatter can run only once.
        return std::move(FOut);
    }

private:
    // The error text goes through Format itself, so this resource and the next must be valid
    // formats needing no more than one argument; otherwise raising the error would recurse without
    // end.
    [[noreturn]] void InvalidFormat() const { throw EConvertError(Format(SInvalidFormat, {FFmt}, FFs)); }
    [[noreturn]] void ArgumentMissing() const { throw EConvertError(Format(SArgumentMissing, {FFmt}, FFs)); }

    bool AtDigit() const { return FPos < FFmt.size() && FFmt[FPos] >= u'0' && FFmt[FPos] <= u'9'; }
    bool At(Char c) const { return FPos < FFmt.size() && FFmt[FPos] == c; }

    Int64 Digits() {
        Int64 v = 0;
        while (AtDigit()) {
            v = v * 10 + (FFmt[FPos++] - u'0');
            // Checking after every digit keeps v far from overflow however long the digit run is.
            // Indexes, widths and precisions all pass through here, so each is limited to 1048576.
            if (v > kMaxWidth) InvalidFormat();
        }
        return v;
    }

    const TVarRec& NextArg() {
        // An explicit index is not checked where it is read; one past the last argument is caught
        // here. Surplus arguments are simply left unused.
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
        // Leading digits may be an index or a width, and only a following colon tells. In "%1:5d"
        // the 1 selects the second argument and 5 is the width; in "%5d" no colon follows, so the
        // position goes back and the 5 is read again as the width.
        if (AtDigit()) {
            Int64 index = Digits();
            if (At(u':')) {
                ++FPos;
                // The cursor stays moved: after "%0:d" a plain "%d" takes argument 1.
                FArg = static_cast<size_t>(index);
            } else {
                FPos = save;
            }
        } else if (At(u'*') && FPos + 1 < FFmt.size() && FFmt[FPos + 1] == u':') {
            ++FPos;
            Int64 index = StarArg();
            if (index < 0) InvalidFormat();
            // Skips the colon that was seen before the star's argument was taken.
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
        // -1 means no precision was given, which differs from 0: "%.s" cuts the text to nothing,
        // while "%s" shows it whole.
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
        // Width is a minimum; longer text is never cut.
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
        // The size is cast to int because an unsigned comparison would turn a precision of -1 into
        // a huge number.
        if (prec > static_cast<int>(digits.size())) digits.insert(0, prec - digits.size(), u'0');
        return digits;
    }

    String Integral(int prec, bool asUnsigned) {
        const TVarRec& a = NextArg();
        Int64 v = 0;
        if (a.VType() == vtInteger) {
            v = a.VInteger();
            // Without the cast to Cardinal a negative Integer would stay negative and %u would
            // print a minus sign.
            if (asUnsigned) v = static_cast<Cardinal>(v);
        } else if (a.VType() == vtInt64) {
            v = a.VInt64();
            if (asUnsigned) return ZeroPad(Ascii(std::to_string(static_cast<UInt64>(v))), prec);
        } else {
            InvalidFormat();
        }
        // Negating in unsigned arithmetic also works for the lowest Int64, whose magnitude does
        // not fit in Int64.
        UInt64 mag = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v);
        // Zeros are added before the sign, so the precision counts digits only: -42 with "%.5d"
        // gives -00042.
        String digits = ZeroPad(Ascii(std::to_string(mag)), prec);
        return v < 0 ? u"-" + digits : digits;
    }

    String Hex(int prec) {
        const TVarRec& a = NextArg();
        if (a.VType() == vtInteger) return IntToHex(a.VInteger(), prec);
        if (a.VType() == vtInt64) return IntToHex(a.VInt64(), prec);
        InvalidFormat();
    }

    String PointerText() {
        const TVarRec& a = NextArg();
        if (a.VType() != vtPointer) InvalidFormat();
        return IntToHex(static_cast<Int64>(reinterpret_cast<NativeInt>(a.VPointer())),
                        int(sizeof(void*) * 2));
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
            // Going through unsigned char stops sign extension: byte E9 becomes U+00E9, not
            // U+FFE9.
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
        // For text the precision is a maximum length: "%.3s" turns "abcdef" into "abc".
        if (prec >= 0 && static_cast<size_t>(prec) < s.size()) s.resize(prec);
        return s;
    }

    String Float(Char type, int prec) {
        const TVarRec& a = NextArg();
        const bool isCurrency = a.VType() == vtCurrency;
        if (!isCurrency && a.VType() != vtExtended) InvalidFormat();
        const double v = isCurrency ? CurrToFloat(a.VCurrency()) : a.VExtended();
        if (type == u'E' || type == u'G') {
            // For %e and %g the precision means significant digits, forced into 1 to 15; for the
            // other types it means decimals.
            int digits = prec < 0 ? kMaxSignificant : std::clamp(prec, 1, kMaxSignificant);
            return type == u'E' ? FloatToStrF(v, ffExponent, digits, 3, FFs)
                                : FloatToStrF(v, ffGeneral, digits, 0, FFs);
        }
        TFloatFormat f = type == u'F' ? ffFixed : type == u'N' ? ffNumber : ffCurrency;
        int decimals = prec >= 0 ? prec : type == u'M' ? FFs.CurrencyDecimals : 2;
        // Currency keeps all its digits.
        if (isCurrency) return CurrToStrF(a.VCurrency(), f, decimals, FFs);
        return FloatToStrF(v, f, kFixedPrecision, decimals, FFs);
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
    // The text is complete before the assignment, so `fmt` may be the same string as `result`, and
    // an error leaves `result` unchanged.
    result = Format(fmt, args);
}

} // namespace velmora
