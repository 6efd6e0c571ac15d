/*
 * Converts component data between its binary form and an indented text form, one recursive
 * converter for each direction. Going to text, a reader walks the binary records while the text
 * gathers in one string, which is written out at the end. Going to binary, a tokenizer holding one
 * current token feeds a recursive parser that writes each part through the writer as it is
 * recognised. The two converters mirror each other in the order of prefix, class, name, property
 * list and child list, so a change to one side's form needs its match on the other. Both count
 * nesting against the same limit and raise an error beyond it.
 */
#include "platform/classes/objtext.h"

#include "platform/classes/filer.h"
#include "platform/classes/msgfmt.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace velmora {

namespace {

// Objects and values count together: a property value of the outermost object is at level 2. The
// limit bounds recursion that the input controls, since the converters call themselves once per
// nested level.
constexpr Integer kMaxDepth = 200;

// ---- number text

// The shortest text that reads back as v (in v's own width), with a capital E
// and never as a bare integer.
template <class T> std::string ShortestText(T v) {
    // Without a precision argument to_chars gives the shortest digits that round-trip, and 64
    // characters is ample room for that.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    for (char& c : s)
        if (c == 'e') c = 'E';
    // The tokenizer takes plain digits for an integer, so 80 must become 80.0 to come back as a
    // float. 1e+30 already has its exponent as a mark and stays 1E+30.
    if (s.find('.') == std::string::npos && s.find('E') == std::string::npos) s += ".0";
    return s;
}

// These words are what the text parser looks for: NAN and INF arrive there as identifiers, and
// -INF as a minus sign followed by one.
std::string FloatText(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    return ShortestText(v);
}

// Keeps the value in float width: 0.1f gives 0.1, while widened to double it would give
// 0.10000000149011612. The caller's s suffix turns the special words into NANs and INFs.
std::string SingleText(float v) {
    if (std::isnan(v) || std::isinf(v)) return FloatText(v);
    return ShortestText(v);
}

// The value counts ten-thousandths: 125000 splits into 12 and 5000 and becomes 12.5, and -5
// becomes -0.0005. One decimal is kept even when it is zero.
std::string CurrencyText(Int64 scaled) {
    bool neg = scaled < 0;
    // The magnitude is taken unsigned because the lowest Int64 has no positive counterpart.
    UInt64 u = neg ? UInt64(0) - UInt64(scaled) : UInt64(scaled);
    std::string whole = std::to_string(u / 10000);
    std::string frac = std::to_string(u % 10000);
    // Restores the leading zeros that to_string drops; without them 5 ten-thousandths would read
    // as .5 and not .0005.
    frac.insert(0, 4 - frac.size(), '0');
    while (frac.size() > 1 && frac.back() == '0') frac.pop_back();
    return (neg ? "-" : "") + whole + "." + frac;
}

// ---- binary to text

class TBinaryToText {
public:
    TBinaryToText(TStream* input, TStream* output) : FReader(input), FOutput(output) {}

    // The signature must be consumed first, as the object record follows it. Output is written
    // only after the whole object converted, so damaged input raises before Output receives
    // anything.
    void Run() {
        FReader.ReadSignature();
        ConvertObject(0);
        Flush();
    }

private:
    void Put(const std::string& s) { FText += s; }
    void NewLine(Integer indent) {
        FText += '\n';
        FText.append(static_cast<size_t>(indent), ' ');
    }
    void Flush() { FOutput->WriteBuffer(FText.data(), static_cast<Int64>(FText.size())); }
    // Yields UTF-8, so a name with characters beyond ASCII goes out as is and not as #nnn codes.
    // The tokenizer accepts such characters in identifiers.
    static std::string Ascii(const String& s) { return StringToUtf8(s); }

    // Scope guard on the shared counter: it goes up on entry and comes down on every way out,
    // including an early return from ConvertValue.
    struct Depth {
        Integer& D;
        explicit Depth(Integer& d) : D(d) {
            if (++D > kMaxDepth) throw EReadError(SInvalidImage);
        }
        ~Depth() { --D; }
    };

    // The caller has already ended the previous line; this method writes its own indentation and
    // leaves the text right after the word end, with no line break.
    void ConvertObject(Integer indent) {
        Depth guard(FDepth);
        TFilerFlags flags;
        Integer childPos;
        FReader.ReadPrefix(flags, childPos);
        String className = FReader.ReadStr();
        // The record stores the class before the name, while the text shows the name first; both
        // must be read before either is written.
        String name = FReader.ReadStr();
        FText.append(static_cast<size_t>(indent), ' ');
        Put(flags.Contains(ffInherited) ? "inherited " : flags.Contains(ffInline) ? "inline " : "object ");
        // An unnamed component has an empty name here and is written without the colon, as in:
        // object TSampleShape.
        if (!name.empty()) Put(Ascii(name) + ": ");
        Put(Ascii(className));
        if (flags.Contains(ffChildPos)) Put(" [" + std::to_string(childPos) + "]");
        // Two lists follow the header, properties and then children, and each has its own end
        // marker that must be consumed before going on.
        while (!FReader.EndOfList()) {
            NewLine(indent + 2);
            Put(Ascii(FReader.ReadStr()) + " = ");
            ConvertValue(indent + 2);
        }
        FReader.ReadListEnd();
        while (!FReader.EndOfList()) {
            // A bare line feed, not NewLine, because the nested ConvertObject call indents itself.
            Put("\n");
            ConvertObject(indent + 2);
        }
        FReader.ReadListEnd();
        NewLine(indent);
        Put("end");
    }

    void ConvertString(const String& s, Integer indent) {
        if (s.empty()) {
            Put("''");
            return;
        }
        // Counted in source characters, not in written ones. A string of 100 is split into pieces
        // of 64 and 36 joined by +, and starts on a line of its own.
        constexpr size_t kLineLength = 64;
        if (s.size() > kLineLength) NewLine(indent + 2);
        for (size_t start = 0; start < s.size(); start += kLineLength) {
            if (start > 0) {
                Put(" +");
                NewLine(indent + 2);
            }
            // Tracks whether a quote is open. It's followed by a carriage return comes out as
            // 'It''s'#13: the quote closes before a code and opens again at the next printable
            // character.
            bool quoted = false;
            for (size_t i = start; i < s.size() && i < start + kLineLength; ++i) {
                Char c = s[i];
                if (c >= 32 && c < 127) {
                    if (!quoted) Put("'");
                    quoted = true;
                    if (c == u'\'') Put("'");
                    FText += static_cast<char>(c);
                } else {
                    if (quoted) Put("'");
                    quoted = false;
                    FText += '#';
                    // One code per 16-bit unit, so a character outside the basic plane becomes two
                    // codes, which the tokenizer puts back as the same two units.
                    FText += std::to_string(static_cast<unsigned>(c));
                }
            }
            if (quoted) Put("'");
        }
    }

    // The indent is that of the line the value starts on; nested lines go two deeper. The value's
    // text ends without a line break, so closing brackets sit directly behind the last element.
    void ConvertValue(Integer indent) {
        Depth guard(FDepth);
        // NextValue looks at the type marker without consuming it. The list, set and collection
        // cases take it with ReadValue, while the other cases leave it to the typed read call.
        switch (FReader.NextValue()) {
        case vaList:
            FReader.ReadValue();
            Put("(");
            while (!FReader.EndOfList()) {
                NewLine(indent + 2);
                ConvertValue(indent + 2);
            }
            FReader.ReadListEnd();
            Put(")");
            return;
        case vaInt8:
        case vaInt16:
        case vaInt32:
        case vaInt64: Put(std::to_string(FReader.ReadInteger())); return;
        case vaExtended:
        case vaDouble: Put(FloatText(FReader.ReadFloat())); return;
        // The suffixes s, c and d keep the number's type in the text; the tokenizer hands them
        // back through FloatType.
        case vaSingle: Put(SingleText(FReader.ReadSingle()) + "s"); return;
        case vaCurrency: Put(CurrencyText(FReader.ReadCurrency().Value) + "c"); return;
        case vaDate: Put(FloatText(FReader.ReadDate()) + "d"); return;
        case vaString:
        case vaLString:
        case vaWString:
        case vaUTF8String: ConvertString(FReader.ReadString(), indent); return;
        case vaIdent:
        case vaFalse:
        case vaTrue:
        case vaNil:
        case vaNull: Put(Ascii(FReader.ReadIdent())); return;
        case vaBinary: {
            TBytes data = FReader.ReadBinary();
            Put("{");
            static const char hex[] = "0123456789ABCDEF";
            for (size_t i = 0; i < data.size(); ++i) {
                // Breaks before bytes 0, 32, 64 and so on, giving 64 hex digits a line. Empty data
                // never enters the loop and is written as {}.
                if (i % 32 == 0) NewLine(indent + 2);
                FText += hex[data[i] >> 4];
                FText += hex[data[i] & 15];
            }
            Put("}");
            return;
        }
        case vaSet: {
            FReader.ReadValue();
            Put("[");
            bool first = true;
            // A set has no count: its names run until an empty string, which this loop consumes as
            // the terminator.
            for (String m = FReader.ReadStr(); !m.empty(); m = FReader.ReadStr()) {
                if (!first) Put(", ");
                first = false;
                Put(Ascii(m));
            }
            Put("]");
            return;
        }
        case vaCollection: {
            FReader.ReadValue();
            Put("<");
            while (!FReader.EndOfList()) {
                NewLine(indent + 2);
                Put("item");
                // An item may carry an integer in front of its property list. It has to be read
                // before ReadListBegin, and is shown in brackets after the word item.
                TValueType v = FReader.NextValue();
                if (v == vaInt8 || v == vaInt16 || v == vaInt32)
                    Put(" [" + std::to_string(FReader.ReadInteger()) + "]");
                FReader.ReadListBegin();
                while (!FReader.EndOfList()) {
                    NewLine(indent + 4);
                    Put(Ascii(FReader.ReadStr()) + " = ");
                    ConvertValue(indent + 4);
                }
                FReader.ReadListEnd();
                NewLine(indent + 2);
                Put("end");
            }
            FReader.ReadListEnd();
            Put(">");
            return;
        }
        default: throw EReadError(SInvalidImage);
        }
    }

    TReader FReader;
    TStream* FOutput;
    // The complete text so far; nothing reaches FOutput before Flush.
    std::string FText;
    Integer FDepth = 0;
};

// ---- text to binary

enum TToken { toEOF, toSymbol, toString, toInteger, toFloat, toChar };

// Tokenizer with one current token. Callers inspect it, then call NextToken to move on; the checks
// do not advance. TokenInt, TokenFloat and FloatType have meaning only while the current token is
// of the matching kind, since other tokens leave the old values in place.
class TTextParser {
public:
    // Loads the first token, so the parser can inspect it at once; a malformed first token
    // therefore raises during construction.
    explicit TTextParser(String text) : FText(std::move(text)) { NextToken(); }

    TToken Token() const { return FToken; }
    const String& TokenString() const { return FTokenString; }
    // Returns zero for other kinds of token, so callers can compare punctuation directly: the
    // string ':' in quotes is not mistaken for a colon.
    Char TokenChar() const { return FToken == toChar ? FTokenString[0] : u'\0'; }
    Int64 TokenInt() const { return FInt; }
    double TokenFloat() const { return FFloat; }
    Char FloatType() const { return FFloatType; }
    bool IsSymbol(const Char* word) const { return FToken == toSymbol && SameText(FTokenString, word); }

    // Reports the line where the current token started. For hex data that is the line of the
    // opening brace, even if the bad digit stands further down.
    [[noreturn]] void Error(const String& message) const { ErrorOnLine(message, FTokenLine); }
    [[noreturn]] void ErrorOnLine(const String& message, Integer line) const {
        throw EParserError(detail::FormatMsg(SParseError, {message, detail::IntText(line)}));
    }
    Integer TokenLine() const { return FTokenLine; }
    // Error does not return, which is why the cases need no break.
    void CheckToken(TToken t) const {
        if (FToken == t) return;
        switch (t) {
        case toSymbol: Error(SIdentifierExpected);
        case toString: Error(SStringExpected);
        case toInteger:
        case toFloat: Error(SNumberExpected);
        default: Error(SInvalidPropertyValue);
        }
    }
    void CheckChar(Char c) const {
        if (FToken != toChar || FTokenString[0] != c) Error(detail::FormatMsg(SCharExpected, {String(1, c)}));
    }

    void NextToken() {
        SkipBlanks();
        // Taken after the blanks are skipped, so the line is that of the token itself and not of
        // the end of the previous one.
        FTokenLine = FLine;
        // Integer tokens do not set the text, so it must not keep that of the token before.
        FTokenString.clear();
        if (FPos >= FText.size()) {
            FToken = toEOF;
            return;
        }
        Char c = FText[FPos];
        if (IsIdentStart(c)) {
            size_t b = FPos;
            while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
            FTokenString = FText.substr(b, FPos - b);
            FToken = toSymbol;
            return;
        }
        if (c == u'\'' || c == u'#') {
            ReadStringToken();
            return;
        }
        // A sign belongs to the number only if a digit or $ follows directly. Otherwise it becomes
        // a character token, which is how -INF and the + between string pieces reach the parser.
        if ((c >= u'0' && c <= u'9') || c == u'$' ||
            ((c == u'-' || c == u'+') && FPos + 1 < FText.size() &&
             ((FText[FPos + 1] >= u'0' && FText[FPos + 1] <= u'9') || FText[FPos + 1] == u'$'))) {
            ReadNumber();
            return;
        }
        // Whatever is left becomes a one-character token, unknown characters included; rejecting
        // them is up to the parser's checks.
        FTokenString = String(1, c);
        ++FPos;
        FToken = toChar;
    }

    // Hex digits up to the closing brace (the brace itself stays next).
    TBytes ReadHexBinary() {
        // Must be called while the opening brace is the current token: reading goes on at FPos,
        // just behind it, without tokenizing.
        TBytes out;
        // Holds the first digit of a pair, or -1 between pairs. Blanks and line breaks may fall
        // anywhere, even inside a pair: 0, A gives pending 0 and then the byte 10.
        int pending = -1;
        while (true) {
            if (FPos >= FText.size()) Error(SInvalidBinary);
            Char c = FText[FPos];
            if (c == u'}') break;
            ++FPos;
            // Line breaks in here bypass SkipBlanks, so they are counted here to keep later error
            // lines right.
            if (c == u'\n') ++FLine;
            if (c <= u' ') continue;
            int d = HexDigit(c);
            if (d < 0) Error(SInvalidBinary);
            if (pending < 0) {
                pending = d;
            } else {
                out.push_back(static_cast<Byte>(pending * 16 + d));
                pending = -1;
            }
        }
        // An odd number of digits leaves half a byte over and is refused.
        if (pending >= 0) Error(SInvalidBinary);
        return out;
    }

private:
    // Anything from 0x80 up counts as a letter, so names written as UTF-8 by the other direction
    // read back as identifiers.
    static bool IsIdentStart(Char c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80; }
    static bool IsIdentChar(Char c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9'); }
    static int HexDigit(Char c) {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    }

    // Space and all control characters below it are blanks. Line feeds alone advance the line
    // count, so CR LF counts once.
    void SkipBlanks() {
        while (FPos < FText.size()) {
            Char c = FText[FPos];
            if (c == u'\n') ++FLine;
            if (c > u' ') break;
            ++FPos;
        }
    }

    // Quoted runs and # codes that touch form a single token: 'It''s'#13#10'two' is one string. A
    // blank ends the token, and joining separate pieces with + is the parser's work.
    void ReadStringToken() {
        String s;
        while (FPos < FText.size()) {
            Char c = FText[FPos];
            if (c == u'\'') {
                ++FPos;
                while (true) {
                    // A quoted run has to close on its own line; line breaks inside a string are
                    // written as codes.
                    if (FPos >= FText.size() || FText[FPos] == u'\n' || FText[FPos] == u'\r') Error(SInvalidString);
                    if (FText[FPos] == u'\'') {
                        if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'') {
                            s += u'\'';
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    s += FText[FPos++];
                }
            } else if (c == u'#') {
                ++FPos;
                UInt64 code = 0;
                bool hex = FPos < FText.size() && FText[FPos] == u'$';
                if (hex) ++FPos;
                size_t b = FPos;
                while (FPos < FText.size() && (hex ? HexDigit(FText[FPos]) >= 0 : (FText[FPos] >= u'0' && FText[FPos] <= u'9'))) {
                    code = code * (hex ? 16 : 10) + static_cast<UInt64>(HexDigit(FText[FPos]));
                    // Checked after each digit, so code stays small enough that the next
                    // multiplication cannot overflow however many digits follow.
                    if (code > 0x10FFFF) Error(SInvalidString);
                    ++FPos;
                }
                if (FPos == b) Error(SInvalidString);
                if (code > 0xFFFF) {
                    // Codes beyond 16 bits become a surrogate pair: #$1F600 leaves 0xF600, whose
                    // upper bits give 0xD83D and lower ten bits 0xDE00.
                    code -= 0x10000;
                    s += static_cast<Char>(0xD800 + (code >> 10));
                    s += static_cast<Char>(0xDC00 + (code & 0x3FF));
                } else {
                    s += static_cast<Char>(code);
                }
            } else {
                break;
            }
        }
        FTokenString = s;
        FToken = toString;
    }

    // NextToken calls this only on a digit, a $, or a sign with one of these behind it, so the
    // character after the sign exists.
    void ReadNumber() {
        size_t b = FPos;
        bool neg = false;
        if (FText[FPos] == u'-' || FText[FPos] == u'+') neg = FText[FPos++] == u'-';
        if (FText[FPos] == u'$') {
            ++FPos;
            UInt64 v = 0;
            size_t digits = FPos;
            while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
                // If one of the top four bits is set, another digit would push it out. Sixteen
                // significant digits still fit, and $FFFFFFFFFFFFFFFF becomes -1 in the signed
                // result.
                if (v >> 60) Error(SNumberExpected);
                v = v * 16 + static_cast<UInt64>(HexDigit(FText[FPos++]));
            }
            if (FPos == digits) Error(SNumberExpected);
            FInt = neg ? static_cast<Int64>(UInt64(0) - v) : static_cast<Int64>(v);
            FToken = toInteger;
            return;
        }
        bool isFloat = false;
        // Scans as far as the characters form a number. A point is taken once and only before a
        // digit, so in 1.2.3 the scan stops at the second point.
        while (FPos < FText.size()) {
            Char c = FText[FPos];
            if (c >= u'0' && c <= u'9') {
                ++FPos;
            } else if (c == u'.' && !isFloat && FPos + 1 < FText.size() && FText[FPos + 1] >= u'0' && FText[FPos + 1] <= u'9') {
                isFloat = true;
                ++FPos;
            } else if ((c == u'e' || c == u'E') && FPos + 1 < FText.size()) {
                // Looks ahead before moving FPos: the e belongs to the number only if digits
                // follow, with or without a sign. In 5end the scan stops at 5 and leaves the word
                // end for the next token.
                size_t p = FPos + 1;
                if (FText[p] == u'+' || FText[p] == u'-') ++p;
                if (p >= FText.size() || FText[p] < u'0' || FText[p] > u'9') break;
                isFloat = true;
                FPos = p;
                while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') ++FPos;
                break;
            } else {
                break;
            }
        }
        std::string digits;
        for (size_t i = b; i < FPos; ++i) digits += static_cast<char>(FText[i]);
        // from_chars accepts a leading minus but not a plus.
        if (digits[0] == '+') digits.erase(0, 1);
        // Cleared for each decimal number; otherwise the suffix of an earlier one would carry
        // over.
        FFloatType = u'\0';
        if (FPos < FText.size()) {
            Char suffix = FText[FPos];
            if (suffix == u's' || suffix == u'S' || suffix == u'c' || suffix == u'C' || suffix == u'd' || suffix == u'D') {
                // Setting bit 0x20 lowers the letter, so the parser compares with s, c and d
                // alone. A suffix makes even whole digits a float token, as in 12c.
                FFloatType = static_cast<Char>(suffix | 0x20);
                ++FPos;
                isFloat = true;
            }
        }
        if (isFloat) {
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), FFloat);
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) Error(SNumberExpected);
            // Keeps the digits without their suffix, because currency is converted from this text
            // and not from the rounded double.
            FTokenString = Utf8ToString(digits);
            FToken = toFloat;
        } else {
            // The sign is parsed together with the digits, so the lowest Int64 is accepted, while
            // a value out of range is an error.
            auto r = std::from_chars(digits.data(), digits.data() + digits.size(), FInt);
            if (r.ec != std::errc() || r.ptr != digits.data() + digits.size()) Error(SNumberExpected);
            FToken = toInteger;
        }
    }

    String FText;
    // FPos is the next unread character and FLine its line. Both run ahead of FTokenLine, which
    // stays with the current token.
    size_t FPos = 0;
    Integer FLine = 1;
    Integer FTokenLine = 1;
    TToken FToken = toEOF;
    String FTokenString;
    Int64 FInt = 0;
    double FFloat = 0;
    Char FFloatType = u'\0';
};

// Recursive parser that writes while it reads. Each Convert method expects the first token of its
// part to be current and leaves the token after that part current; a method that breaks this rule
// shifts all parsing behind it.
class TTextToBinary {
public:
    TTextToBinary(String text, TStream* output) : FParser(std::move(text)), FWriter(output) {}

    void Run() {
        FWriter.WriteSignature();
        ConvertObject();
    }

private:
    struct Depth {
        Integer& D;
        const TTextParser& P;
        // Same count as in the other direction, but raised through the parser so that the error
        // names a line.
        Depth(Integer& d, const TTextParser& p) : D(d), P(p) {
            if (++D > kMaxDepth) P.Error(SInvalidImage);
        }
        ~Depth() { --D; }
    };

    // Font.Name arrives as three tokens and is put together here, for property names and
    // identifier values alike. The growing name is checked before moving on, while its last part
    // is still the current token and gives the line.
    String DottedName() {
        FParser.CheckToken(toSymbol);
        String name = FParser.TokenString();
        CheckName(name);
        FParser.NextToken();
        while (FParser.TokenChar() == u'.') {
            FParser.NextToken();
            FParser.CheckToken(toSymbol);
            name += u"." + FParser.TokenString();
            CheckName(name);
            FParser.NextToken();
        }
        return name;
    }

    void ConvertObject() {
        Depth guard(FDepth, FParser);
        TFilerFlags flags;
        // The three opening words compare without regard to case; a plain object sets no flag.
        if (FParser.IsSymbol(u"inherited"))
            flags.Include(ffInherited);
        else if (FParser.IsSymbol(u"inline"))
            flags.Include(ffInline);
        else if (!FParser.IsSymbol(u"object"))
            FParser.Error(detail::FormatMsg(SCharExpected, {u"object"}));
        FParser.NextToken();
        FParser.CheckToken(toSymbol);
        String name;
        // The first identifier may be the name or the class. Only a following colon settles it:
        // then it was the name, and the class comes next.
        String className = FParser.TokenString();
        // Remembered because the token after the identifier may stand on a later line, and a name
        // that is too long should be reported where it is.
        const Integer classLine = FParser.TokenLine();
        FParser.NextToken();
        if (FParser.TokenChar() == u':') {
            CheckName(className, 255, classLine);
            FParser.NextToken();
            FParser.CheckToken(toSymbol);
            name = className;
            className = FParser.TokenString();
            CheckName(className, ClassNameLimit);
            FParser.NextToken();
        } else {
            CheckName(className, ClassNameLimit, classLine);
        }
        Integer childPos = 0;
        if (FParser.TokenChar() == u'[') {
            FParser.NextToken();
            FParser.CheckToken(toInteger);
            childPos = static_cast<Integer>(FParser.TokenInt());
            flags.Include(ffChildPos);
            FParser.NextToken();
            FParser.CheckChar(u']');
            FParser.NextToken();
        }
        // Written only now because the binary record begins with flags and position, while the
        // text gives the position last.
        FWriter.WritePrefix(flags, childPos);
        FWriter.WriteStr(className);
        FWriter.WriteStr(name);
        // Properties run until a child's opening word or end, which also means that these words
        // cannot start a property name.
        while (!FParser.IsSymbol(u"object") && !FParser.IsSymbol(u"inherited") && !FParser.IsSymbol(u"inline") &&
               !FParser.IsSymbol(u"end")) {
            if (FParser.Token() == toEOF) FParser.Error(detail::FormatMsg(SCharExpected, {u"end"}));
            ConvertProperty();
        }
        // This marker closes the property list and is needed even when the list is empty, as the
        // reading side expects two lists.
        FWriter.WriteListEnd();
        while (!FParser.IsSymbol(u"end")) {
            if (FParser.Token() == toEOF) FParser.Error(detail::FormatMsg(SCharExpected, {u"end"}));
            // Once the children have begun, a property is no longer accepted: ConvertObject raises
            // an error on its name.
            ConvertObject();
        }
        FWriter.WriteListEnd();
        FParser.NextToken();
    }

    // Names are short strings in the binary form: a longer one is bad text
    // (the writer would only fail to write it), reported on its line.
    static constexpr std::size_t ClassNameLimit = 0xEF;

    // A class name starts an object's record, whose first byte is a prefix
    // when it is 0xF0 or above: its length byte must stay below that.
    void CheckName(const String& Name, std::size_t Limit = 255) const { CheckName(Name, Limit, FParser.TokenLine()); }
    // The limit counts UTF-8 bytes, as stored, not characters: 100 characters of three bytes each
    // make 300 and exceed 255. The message quotes just the first 20 characters.
    void CheckName(const String& Name, std::size_t Limit, Integer Line) const {
        if (StringToUtf8(Name).size() > Limit)
            FParser.ErrorOnLine(detail::FormatMsg(SNameTooLong, {Name.substr(0, 20), detail::IntText(Integer(Limit))}),
                                Line);
    }

    // In binary the value follows the name directly; the equals sign exists only in the text.
    void ConvertProperty() {
        FWriter.WriteStr(DottedName());
        FParser.CheckChar(u'=');
        FParser.NextToken();
        ConvertValue();
    }

    // Numbers, strings and identifiers are settled by the kind of token; the bracketed forms and
    // the negative infinities go on to the second switch by their character.
    void ConvertValue() {
        Depth guard(FDepth, FParser);
        switch (FParser.Token()) {
        case toInteger:
            FWriter.WriteInteger(FParser.TokenInt());
            FParser.NextToken();
            return;
        case toFloat: {
            double v = FParser.TokenFloat();
            switch (FParser.FloatType()) {
            case u's': FWriter.WriteSingle(ToSingle(v)); break;
            case u'c': FWriter.WriteCurrency(ParseCurrency(FParser.TokenString())); break;
            case u'd': FWriter.WriteDate(v); break;
            default: FWriter.WriteFloat(v); break;
            }
            FParser.NextToken();
            return;
        }
        case toString: {
            String s = FParser.TokenString();
            FParser.NextToken();
            // Pieces are joined before writing, so a long string that was split over several lines
            // is stored as one value again.
            while (FParser.TokenChar() == u'+') {
                FParser.NextToken();
                FParser.CheckToken(toString);
                s += FParser.TokenString();
                FParser.NextToken();
            }
            FWriter.WriteString(s);
            return;
        }
        case toSymbol: {
            String ident = DottedName();
            // A single that is not finite is written as INFs or NANs.
            if (SameText(ident, u"NAN"))
                FWriter.WriteFloat(std::numeric_limits<double>::quiet_NaN());
            else if (SameText(ident, u"INF"))
                FWriter.WriteFloat(HUGE_VAL);
            else if (SameText(ident, u"NANs"))
                FWriter.WriteSingle(std::numeric_limits<float>::quiet_NaN());
            else if (SameText(ident, u"INFs"))
                FWriter.WriteSingle(HUGE_VALF);
            else
                FWriter.WriteIdent(ident);
            return;
        }
        case toChar: break;
        default: FParser.Error(SInvalidPropertyValue);
        }
        switch (FParser.TokenChar()) {
        // A minus before a digit has already become part of a number token, so only the infinities
        // can follow here.
        case u'-':
            FParser.NextToken();
            if (FParser.IsSymbol(u"INFs"))
                FWriter.WriteSingle(-HUGE_VALF);
            else if (FParser.IsSymbol(u"INF"))
                FWriter.WriteFloat(-HUGE_VAL);
            else
                FParser.Error(SNumberExpected);
            FParser.NextToken();
            return;
        case u'[': {
            FParser.NextToken();
            FWriter.WriteValue(vaSet);
            if (FParser.TokenChar() != u']') {
                while (true) {
                    FParser.CheckToken(toSymbol);
                    CheckName(FParser.TokenString());
                    FWriter.WriteStr(FParser.TokenString());
                    FParser.NextToken();
                    // After a name comes a closing bracket or a comma, and after a comma another
                    // name is required, so [a, ] is an error.
                    if (FParser.TokenChar() == u']') break;
                    FParser.CheckChar(u',');
                    FParser.NextToken();
                }
            }
            // The empty name ends the set; for [] it directly follows the type marker.
            FWriter.WriteStr(String());
            FParser.NextToken();
            return;
        }
        case u'(':
            FParser.NextToken();
            FWriter.WriteListBegin();
            while (FParser.TokenChar() != u')') {
                // Without this test, text that ends inside the list would be reported as an
                // invalid value and not as a missing bracket.
                if (FParser.Token() == toEOF) FParser.Error(detail::FormatMsg(SCharExpected, {u")"}));
                ConvertValue();
            }
            FWriter.WriteListEnd();
            FParser.NextToken();
            return;
        case u'{': {
            // Has to come before NextToken, which would split the digits into numbers and
            // identifiers: 0A0B would start with the integer 0.
            TBytes data = FParser.ReadHexBinary();
            FParser.NextToken(); // the closing brace
            FParser.CheckChar(u'}');
            FWriter.WriteBinary(data.data(), static_cast<Integer>(data.size()));
            FParser.NextToken();
            return;
        }
        case u'<':
            FParser.NextToken();
            FWriter.WriteValue(vaCollection);
            while (FParser.TokenChar() != u'>') {
                // Also catches the end of the text, which is not the word item, so this loop needs
                // no test of its own for it.
                if (!FParser.IsSymbol(u"item")) FParser.Error(detail::FormatMsg(SCharExpected, {u"item"}));
                FParser.NextToken();
                // The optional integer goes in front of the item's property list, where the other
                // direction looks for it.
                if (FParser.TokenChar() == u'[') {
                    FParser.NextToken();
                    FParser.CheckToken(toInteger);
                    FWriter.WriteInteger(FParser.TokenInt());
                    FParser.NextToken();
                    FParser.CheckChar(u']');
                    FParser.NextToken();
                }
                FWriter.WriteListBegin();
                while (!FParser.IsSymbol(u"end")) {
                    if (FParser.Token() == toEOF) FParser.Error(detail::FormatMsg(SCharExpected, {u"end"}));
                    ConvertProperty();
                }
                FWriter.WriteListEnd();
                FParser.NextToken();
            }
            FWriter.WriteListEnd();
            FParser.NextToken();
            return;
        default: FParser.Error(SInvalidPropertyValue);
        }
    }

    // Currency text keeps its exact four decimals.
    // The single nearest v: what lies half a step or more beyond the largest
    // single would round to infinity and is not a number this form holds.
    Single ToSingle(double v) {
        constexpr double rounding = 0x1.ffffffp127; // largest single + half its step
        if (std::fabs(v) >= rounding) FParser.Error(SNumberExpected);
        // 3.4028235E38, the shortest text of the largest single, is slightly above that single as
        // a double. Values in this narrow gap become the largest single, with their sign, so such
        // text reads back unchanged.
        if (std::fabs(v) > std::numeric_limits<Single>::max())
            return std::copysign(std::numeric_limits<Single>::max(), Single(v < 0 ? -1 : 1));
        return static_cast<Single>(v);
    }

    Currency ParseCurrency(const String& text) {
        std::string s = StringToUtf8(text);
        // The sign is taken off first and applied last; in -0.5 the whole part is 0 and could not
        // carry it.
        bool neg = !s.empty() && s[0] == '-';
        if (neg) s.erase(0, 1);
        if (s.find_first_of("eE") != std::string::npos) {
            // Exponent forms go through double and are rounded to the nearest ten-thousandth:
            // 1.25E1 gives 12.5 and then 125000. The bound keeps the result within Int64 before
            // the cast.
            double d = std::strtod(s.c_str(), nullptr) * 10000.0;
            if (!(d < 9.2e18)) FParser.Error(SNumberExpected);
            Int64 v = static_cast<Int64>(d + 0.5);
            return Currency::FromScaled(neg ? -v : v);
        }
        // Works on the digits themselves, so no binary rounding comes in: 12.5 splits into 12 and
        // 5, the 5 is padded to 5000, and the result is 125000. Decimals after the fourth are cut
        // off, not rounded.
        size_t dot = s.find('.');
        std::string whole = s.substr(0, dot);
        std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
        frac = frac.substr(0, 4);
        frac.append(4 - frac.size(), '0');
        Int64 w = 0, f = 0;
        std::from_chars(frac.data(), frac.data() + frac.size(), f);
        auto r = std::from_chars(whole.data(), whole.data() + whole.size(), w);
        if (r.ec != std::errc() || w > 922337203685477LL) FParser.Error(SNumberExpected);
        Int64 v = w * 10000 + f;
        return Currency::FromScaled(neg ? -v : v);
    }

    TTextParser FParser;
    TWriter FWriter;
    Integer FDepth = 0;
};

// Reads from the current position to the end; with nothing left the result is empty, and the
// parser then reports that object is expected.
String ReadAllText(TStream* Input) {
    Int64 size = Input->GetSize() - Input->GetPosition();
    std::string bytes(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (!bytes.empty()) Input->ReadBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
    // A byte order mark would decode to a character above 0x80, which counts as a letter and would
    // stick to the first word, so object would not be recognised.
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) bytes.erase(0, 3);
    return Utf8ToString(bytes);
}

} // namespace

void ObjectBinaryToText(TStream* Input, TStream* Output) {
    TBinaryToText converter(Input, Output);
    converter.Run();
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
    // The whole input is read and decoded before the first byte of output is written.
    TTextToBinary converter(ReadAllText(Input), Output);
    converter.Run();
}

String ObjectBinaryToText(const TBytes& Binary) {
    TBytesStream input(Binary);
    TBytesStream output;
    ObjectBinaryToText(&input, &output);
    const TBytes& text = output.GetBytes();
    // The view points into the stream's own bytes, so the text is decoded here while output still
    // exists.
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
}

TBytes ObjectTextToBinary(const String& Text) {
    TBytesStream output;
    // The text is already decoded, so it goes to the parser directly and not through ReadAllText.
    TTextToBinary converter(Text, &output);
    converter.Run();
    return output.GetBytes();
}

} // namespace velmora
