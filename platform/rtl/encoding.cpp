/*
 * Converts between UTF-16 strings and bytes in single-byte code pages, UTF-7, UTF-8 and both byte
 * orders of UTF-16. The public GetBytes and GetString forms check ranges and then call the
 * virtual-style pair Encode and Decode, which append to the output they are given. Characters or
 * bytes that a code page cannot express become a question mark, and UTF-7 and UTF-16 decoding put
 * U+FFFD for bad input instead of raising. The standard encodings are shared static objects, told
 * apart from those made by GetEncoding by their address. The ANSI code page is the one piece of
 * state here that changes while the program runs.
 */
#include "platform/rtl/encoding.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

// The standard instances: constant-initialised, so they exist before any
// other static needs them and hold nothing that must be freed.
constinit TMBCSEncoding gWindows1252{1252};
constinit TMBCSEncoding gLatin1{28591};
constinit TMBCSEncoding gAscii{20127};
constinit TUTF7Encoding gUtf7;
constinit TUTF8Encoding gUtf8{true};
// UTF-8 like gUtf8, but with an empty preamble, so text written through the default encoding gets
// no mark from GetPreamble.
constinit TUTF8Encoding gDefault{false};
constinit TUnicodeEncoding gUnicode;
constinit TBigEndianUnicodeEncoding gBigEndianUnicode;
// Restricted to 1252, 28591 and 20127 by SetDefaultAnsiCodePage, which ANSI relies on when it
// treats any other value as 1252.
constinit Integer gAnsiCodePage = 1252;

constexpr Char kQuestion = u'?';
constexpr Char kReplacement = 0xFFFD;

// Code page 1252 differs from Latin-1 only in 0x80..0x9F. The five bytes the
// code page leaves undefined map to the C1 controls of the same value, so
// every byte survives a round trip.
constexpr Char kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool IsHighSurrogate(Char c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(Char c) { return c >= 0xDC00 && c <= 0xDFFF; }

void CheckRange(size_t length, Integer index, Integer count, const Char* indexText) {
    // An index equal to the length is allowed and goes with a count of 0. This test must come
    // first: it keeps the unsigned subtraction below from wrapping. With length 5 and index 3, a
    // count of 3 exceeds the 2 left and raises.
    if (index < 0 || size_t(index) > length) throw EEncodingError(Format(indexText, {index}));
    if (count < 0 || length - size_t(index) < size_t(count))
        throw EEncodingError(Format(SInvalidCharCount, {count}));
}

bool StartsWith(const TBytes& buffer, const TBytes& prefix) {
    // An empty prefix is no match, so an encoding without a preamble cannot be detected from the
    // content of a buffer.
    return !prefix.empty() && buffer.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), buffer.begin());
}

// ---- UTF-7 helpers
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters that UTF-7 may write as themselves. The plus sign is left out because it opens a
// base64 run, and Encode handles it separately.
bool Utf7Direct(Char c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return true;
    switch (c) {
    case u'\'': case u'(': case u')': case u',': case u'-': case u'.': case u'/': case u':': case u'?':
    case u' ': case u'\t': case u'\r': case u'\n':
        return true;
    default:
        return false;
    }
}

// The inverse of kBase64, so the two must agree. The result -1 marks the end of a run in Decode.
int Base64Value(Byte b) {
    if (b >= 'A' && b <= 'Z') return b - 'A';
    if (b >= 'a' && b <= 'z') return b - 'a' + 26;
    if (b >= '0' && b <= '9') return b - '0' + 52;
    if (b == '+') return 62;
    if (b == '/') return 63;
    return -1;
}

} // namespace

// ---- TEncoding

TBytes TEncoding::GetBytes(const String& S) const {
    TBytes out;
    Encode(S, out);
    return out;
}

TBytes TEncoding::GetBytes(const String& S, Integer CharIndex, Integer CharCount) const {
    CheckRange(S.size(), CharIndex, CharCount, SCharIndexOutOfBounds);
    TBytes out;
    // The view avoids copying the slice. A slice that cuts a surrogate pair passes a lone half to
    // Encode.
    Encode(std::u16string_view(S).substr(size_t(CharIndex), size_t(CharCount)), out);
    return out;
}

// The count comes from a full conversion whose result is thrown away, so calling this before
// GetBytes does the work twice.
Integer TEncoding::GetByteCount(const String& S) const { return Integer(GetBytes(S).size()); }

String TEncoding::GetString(const TBytes& Bytes) const { return GetString(Bytes.data(), Bytes.size()); }

String TEncoding::GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const {
    CheckRange(Bytes.size(), ByteIndex, ByteCount, SByteIndexOutOfBounds);
    return GetString(Bytes.data() + ByteIndex, size_t(ByteCount));
}

String TEncoding::GetString(const Byte* Bytes, size_t ByteCount) const {
    String out;
    // An empty input skips Decode, so a null pointer with a count of 0 is not read.
    if (ByteCount) Decode(Bytes, ByteCount, out);
    return out;
}

Integer TEncoding::GetCharCount(const TBytes& Bytes) const { return Integer(GetString(Bytes).size()); }

Integer TEncoding::GetCharCount(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const {
    return Integer(GetString(Bytes, ByteIndex, ByteCount).size());
}

// The object is chosen at each call. A pointer obtained earlier keeps its code page after the
// default changes.
TEncoding* TEncoding::ANSI() {
    switch (gAnsiCodePage) {
    case 28591: return &gLatin1;
    case 20127: return &gAscii;
    default: return &gWindows1252;
    }
}

TEncoding* TEncoding::ASCII() { return &gAscii; }
TEncoding* TEncoding::UTF7() { return &gUtf7; }
TEncoding* TEncoding::UTF8() { return &gUtf8; }
TEncoding* TEncoding::Unicode() { return &gUnicode; }
TEncoding* TEncoding::BigEndianUnicode() { return &gBigEndianUnicode; }
TEncoding* TEncoding::Default() { return &gDefault; }

// Bytes are valid when decoding and encoding them again gives the same bytes; a malformed sequence
// that decodes to a replacement comes back different. The sizes are compared first so that the
// comparison stays inside Data.
Boolean IsValidUtf8(const Byte* Data, size_t Count) {
    TEncoding* utf8 = TEncoding::UTF8();
    const TBytes back = utf8->GetBytes(utf8->GetString(Data, Count));
    return back.size() == Count && std::equal(back.begin(), back.end(), Data);
}

void TEncoding::SetDefaultAnsiCodePage(Integer CodePage) {
    // Checked before the assignment, so a refused page leaves the current one in force.
    if (CodePage != 1252 && CodePage != 28591 && CodePage != 20127)
        throw EEncodingError(Format(SUnsupportedCodePage, {CodePage}));
    gAnsiCodePage = CodePage;
}

Integer TEncoding::GetDefaultAnsiCodePage() { return gAnsiCodePage; }

// Unlike the accessors above, this allocates a new object that the caller has to delete, even for
// a code page that has a standard instance.
TEncoding* TEncoding::GetEncoding(Integer CodePage) {
    switch (CodePage) {
    case 65000: return new TUTF7Encoding();
    case 65001: return new TUTF8Encoding();
    case 1200: return new TUnicodeEncoding();
    case 1201: return new TBigEndianUnicodeEncoding();
    default: return new TMBCSEncoding(CodePage); // raises for unknown pages
    }
}

Boolean TEncoding::IsStandardEncoding(const TEncoding* AEncoding) {
    // Compares addresses, not code pages: an object from GetEncoding(1252) is not standard. Code
    // that frees encodings can use this to spare the shared ones. Null gives false.
    return AEncoding && (AEncoding == &gWindows1252 || AEncoding == &gLatin1 || AEncoding == &gAscii ||
                         AEncoding == &gUtf7 || AEncoding == &gUtf8 || AEncoding == &gDefault ||
                         AEncoding == &gUnicode || AEncoding == &gBigEndianUnicode);
}

Integer TEncoding::GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding) {
    return GetBufferEncoding(Buffer, AEncoding, Default());
}

Integer TEncoding::GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding, TEncoding* ADefaultEncoding) {
    // AEncoding is both input and output: it must be null to ask for detection, so an
    // uninitialised pointer may not be passed. The result is the number of preamble bytes to skip
    // before decoding.
    if (!AEncoding) {
        for (TEncoding* candidate : {UTF8(), Unicode(), BigEndianUnicode()}) {
            TBytes preamble = candidate->GetPreamble();
            if (StartsWith(Buffer, preamble)) {
                AEncoding = candidate;
                return Integer(preamble.size());
            }
        }
        AEncoding = ADefaultEncoding ? ADefaultEncoding : Default();
        return 0;
    }
    // A given encoding is kept even when the buffer starts with the mark of another one; the
    // result is then 0.
    TBytes preamble = AEncoding->GetPreamble();
    // UTF-8 written without a mark still recognises one when it is there.
    if (preamble.empty() && AEncoding->GetCodePage() == 65001) preamble = gUtf8.GetPreamble();
    return StartsWith(Buffer, preamble) ? Integer(preamble.size()) : 0;
}

TBytes TEncoding::Convert(const TEncoding* Source, const TEncoding* Destination, const TBytes& Bytes) {
    // The text passes through a UTF-16 string, so whatever the destination lacks is lost: the euro
    // sign from code page 1252 becomes a question mark in ASCII. Neither encoding may be null.
    return Destination->GetBytes(Source->GetString(Bytes));
}

TBytes TEncoding::Convert(const TEncoding* Source, const TEncoding* Destination, const TBytes& Bytes,
                          Integer StartIndex, Integer Count) {
    return Destination->GetBytes(Source->GetString(Bytes, StartIndex, Count));
}

// ---- single-byte code pages

void TMBCSEncoding::RaiseUnsupportedCodePage(Integer CodePage) {
    throw EEncodingError(Format(SUnsupportedCodePage, {CodePage}));
}

String TMBCSEncoding::GetEncodingName() const {
    switch (FCodePage) {
    case 1252: return u"Western European (Windows)";
    case 28591: return u"Western European (ISO)";
    default: return u"US-ASCII";
    }
}

void TMBCSEncoding::Encode(std::u16string_view Chars, TBytes& Out) const {
    Out.reserve(Out.size() + Chars.size());
    const Char limit = FCodePage == 20127 ? 0x80 : 0x100;
    for (size_t i = 0; i < Chars.size(); ++i) {
        Char c = Chars[i];
        // In this range the code page assigns its bytes to other characters. Writing U+0080 as
        // byte 0x80 would read back as the euro sign, so it becomes a question mark.
        if (FCodePage == 1252 && c >= 0x80 && c < 0xA0) {
            // Only the five undefined bytes keep their C1 value.
            bool undefined = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
            Out.push_back(undefined ? Byte(c) : Byte(kQuestion));
        } else if (c < limit) {
            Out.push_back(Byte(c));
        } else if (FCodePage == 1252 && c > 0xFF && !IsHighSurrogate(c) && !IsLowSurrogate(c)) {
            // The position in the table gives the byte: U+2122 is at index 25 and becomes 0x99.
            // Surrogates are kept out of this branch so that the pair test below sees them.
            const Char* hit = std::find(std::begin(kWindows1252High), std::end(kWindows1252High), c);
            Out.push_back(hit != std::end(kWindows1252High) ? Byte(0x80 + (hit - kWindows1252High)) : Byte(kQuestion));
        } else {
            // A surrogate pair is one character and becomes one '?'.
            if (IsHighSurrogate(c) && i + 1 < Chars.size() && IsLowSurrogate(Chars[i + 1])) ++i;
            Out.push_back(Byte(kQuestion));
        }
    }
}

void TMBCSEncoding::Decode(const Byte* Bytes, size_t Count, String& Out) const {
    Out.reserve(Out.size() + Count);
    for (size_t i = 0; i < Count; ++i) {
        Byte b = Bytes[i];
        if (b < 0x80) Out.push_back(Char(b));
        else if (FCodePage == 20127) Out.push_back(kQuestion);
        else if (FCodePage == 1252 && b < 0xA0) Out.push_back(kWindows1252High[b - 0x80]);
        else Out.push_back(Char(b));
    }
}

// ---- UTF-7

void TUTF7Encoding::Encode(std::u16string_view Chars, TBytes& Out) const {
    size_t i = 0;
    while (i < Chars.size()) {
        Char c = Chars[i];
        if (c == u'+') {
            Out.push_back('+');
            Out.push_back('-');
            ++i;
        } else if (Utf7Direct(c)) {
            Out.push_back(Byte(c));
            ++i;
        } else {
            // A run of characters in modified base64 over their UTF-16 units,
            // always closed by '-' so that the next character stays literal.
            Out.push_back('+');
            UInt64 bits = 0;
            int nbits = 0;
            // A plus sign also ends the run, and the outer loop then writes it as "+-".
            while (i < Chars.size() && !Utf7Direct(Chars[i]) && Chars[i] != u'+') {
                // Each UTF-16 unit adds 16 bits and full groups of 6 leave from the top. U+20AC
                // gives 8, 10 and four bits left over, 1100, which are padded to 48 below: the
                // output is "+IKw-". Surrogates go through as two ordinary units.
                bits = (bits << 16) | Chars[i++];
                nbits += 16;
                while (nbits >= 6) {
                    nbits -= 6;
                    Out.push_back(Byte(kBase64[(bits >> nbits) & 63]));
                }
                // Drops the bits already written, so fewer than 6 remain between units and the
                // accumulator cannot overflow.
                bits &= (UInt64(1) << nbits) - 1;
            }
            if (nbits > 0) Out.push_back(Byte(kBase64[(bits << (6 - nbits)) & 63]));
            Out.push_back('-');
        }
    }
}

void TUTF7Encoding::Decode(const Byte* Bytes, size_t Count, String& Out) const {
    size_t i = 0;
    while (i < Count) {
        Byte b = Bytes[i];
        if (b == '+') {
            ++i;
            // "+-" stands for a literal plus sign and must be recognised before the run loop,
            // which would take it as an empty run and lose the character.
            if (i < Count && Bytes[i] == '-') {
                Out.push_back(u'+');
                ++i;
                continue;
            }
            UInt64 bits = 0;
            int nbits = 0;
            int v;
            while (i < Count && (v = Base64Value(Bytes[i])) >= 0) {
                bits = (bits << 6) | UInt64(v);
                nbits += 6;
                // A unit is complete once 16 bits are there. "IKw" brings 18: the top 16 are
                // U+20AC and the last 2 are padding.
                if (nbits >= 16) {
                    nbits -= 16;
                    Out.push_back(Char((bits >> nbits) & 0xFFFF));
                }
                bits &= (UInt64(1) << nbits) - 1;
                ++i;
            }
            // The '-' that closes a run is absorbed; leftover padding bits are dropped.
            if (i < Count && Bytes[i] == '-') ++i;
        } else {
            // Outside a run UTF-7 consists of ASCII bytes, so a higher byte yields one replacement
            // character.
            Out.push_back(b < 0x80 ? Char(b) : kReplacement);
            ++i;
        }
    }
}

// ---- UTF-8

TBytes TUTF8Encoding::GetPreamble() const {
    // The flag affects this answer alone; Encode writes the same bytes with or without it.
    if (!FWithPreamble) return {};
    return {0xEF, 0xBB, 0xBF};
}

void TUTF8Encoding::Encode(std::u16string_view Chars, TBytes& Out) const {
    std::string utf8 = StringToUtf8(Chars);
    // Added at the end, as the other encoders do, so bytes already in Out, such as a preamble, are
    // kept.
    Out.insert(Out.end(), utf8.begin(), utf8.end());
}

void TUTF8Encoding::Decode(const Byte* Bytes, size_t Count, String& Out) const {
    Out += Utf8ToString(std::string_view(reinterpret_cast<const char*>(Bytes), Count));
}

// ---- UTF-16

void TUnicodeEncoding::Encode(std::u16string_view Chars, TBytes& Out) const {
    Out.reserve(Out.size() + Chars.size() * 2);
    for (Char c : Chars) {
        // Low byte first, by shifts and masks, so the result does not depend on the byte order of
        // the machine: U+20AC becomes AC 20.
        Out.push_back(Byte(c & 0xFF));
        Out.push_back(Byte(c >> 8));
    }
}

void TUnicodeEncoding::Decode(const Byte* Bytes, size_t Count, String& Out) const {
    Out.reserve(Out.size() + Count / 2 + 1);
    // The test on i + 1 stops before an odd last byte. Units are copied without checking surrogate
    // pairs.
    for (size_t i = 0; i + 1 < Count; i += 2) Out.push_back(Char(Bytes[i] | (Bytes[i + 1] << 8)));
    if (Count % 2) Out.push_back(kReplacement); // a dangling half character
}

void TBigEndianUnicodeEncoding::Encode(std::u16string_view Chars, TBytes& Out) const {
    Out.reserve(Out.size() + Chars.size() * 2);
    for (Char c : Chars) {
        // High byte first: U+20AC becomes 20 AC.
        Out.push_back(Byte(c >> 8));
        Out.push_back(Byte(c & 0xFF));
    }
}

void TBigEndianUnicodeEncoding::Decode(const Byte* Bytes, size_t Count, String& Out) const {
    Out.reserve(Out.size() + Count / 2 + 1);
    for (size_t i = 0; i + 1 < Count; i += 2) Out.push_back(Char((Bytes[i] << 8) | Bytes[i + 1]));
    // An odd last byte has no partner to form a unit, so it is reported as one replacement
    // character, as in the little-endian decoder.
    if (Count % 2) Out.push_back(kReplacement);
}

} // namespace velmora
