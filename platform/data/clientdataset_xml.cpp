// The client dataset's data packet: an XML document in UTF-8.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <DATAPACKET Version="1">
//     <METADATA>
//       <FIELDS>
//         <FIELD Name="ID" Type="ftInteger" Size="0" Precision="0" Required="true" ReadOnly="false"/>
//         ...                       one per field definition, in order
//       </FIELDS>
//       <INDEXES>                   optional
//         <INDEX Name="ByName" Fields="Name;City" DescFields="" CaseInsFields="" Options="ixUnique,ixDescending"/>
//       </INDEXES>
//     </METADATA>
//     <ROWDATA>                     optional; the records in their natural order
//       <ROW f0="1" f1="Smith"/>    the value of field i in attribute "f" + i;
//     </ROWDATA>                    a missing attribute is a null value
//   </DATAPACKET>
//
// Types are the names of the field-type enumeration. Values:
//   integers          decimal
//   floats            the shortest decimal form that reads back exactly
//                     ("inf", "-inf", "nan" for the special values)
//   ftBCD             decimal with up to four decimals
//   ftBoolean         true or false
//   dates and times   yyyy-mm-ddThh:nn:ss.zzz, or the day number (as a float)
//                     when that form would not read back exactly
//   texts             the text; characters below U+0020, lone surrogates and
//                     & < > " are written as references (&#xA; &amp; ...)
//   bytes and blobs   base64; nested datasets hold their own packet
// Attributes may come in any order; comments and blanks between elements are
// allowed. Anything else (unknown elements or attributes, a missing FIELDS,
// an unknown type, a value that does not read as its field's type or does
// not fit it (an integer beyond the type's range, a text or ftBytes value
// longer than the field's size, a date outside years 1 to 9999), bad
// nesting, a truncated document) raises EDatabaseError naming the source,
// the line and the problem (for a value, the field and the row), and loads
// nothing of the packet.
#include "platform/data/clientdataset.h"

#include "platform/data/clientdatapacket.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/unicode.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace velmora {


namespace {

// ---------------------------------------------------------------- writing

// ASCII goes to the packet as it is; a run of characters beyond it is
// written as UTF-8 in one piece (a surrogate pair stays within its run).
void AppendEscaped(std::string& Out, const String& S) {
    // The largest size_t, which no position in S can reach, so it marks that no run beyond ASCII
    // is waiting to be written.
    constexpr size_t None = size_t(-1);
    size_t run = None;
    // Writes the waiting run [run, end) as UTF-8 and forgets it; without one it does nothing. It
    // must come before anything else is appended, or the output would lose the order of S.
    auto flush = [&](size_t end) {
        if (run == None) return;
        Out += StringToUtf8(std::u16string_view(S).substr(run, end - run));
        run = None;
    };
    for (size_t i = 0; i < S.size(); ++i) {
        // A run of ASCII that needs no reference, narrowed in one piece.
        size_t plain = i;
        // The double quote stops the scan because the writer puts its values in double quotes. An
        // apostrophe can therefore stay as it is.
        while (plain < S.size() && S[plain] >= 0x20 && S[plain] < 0x80 && S[plain] != u'&' && S[plain] != u'<' &&
               S[plain] != u'>' && S[plain] != u'"')
            ++plain;
        if (plain > i) {
            flush(i);
            const size_t at = Out.size();
            Out.resize(at + (plain - i));
            for (size_t k = i; k < plain; ++k) Out[at + (k - i)] = char(S[k]);
            // The loop's own ++i then lands on the first character the scan refused.
            i = plain - 1;
            continue;
        }
        // A surrogate is tested against its neighbour: a high one needs a low one after it, a low
        // one a high one before it. A proper pair passes both tests and joins the run; a lone half
        // has no UTF-8 form and becomes a reference.
        Char c = S[i];
        const char* ent = nullptr;
        Boolean ref = false;
        if (c == u'&') ent = "&amp;";
        else if (c == u'<') ent = "&lt;";
        else if (c == u'>') ent = "&gt;";
        else if (c == u'"') ent = "&quot;";
        else if (c < 0x20) ref = true;
        else if (c >= 0xD800 && c <= 0xDBFF) ref = !(i + 1 < S.size() && S[i + 1] >= 0xDC00 && S[i + 1] <= 0xDFFF);
        else if (c >= 0xDC00 && c <= 0xDFFF) ref = !(i > 0 && S[i - 1] >= 0xD800 && S[i - 1] <= 0xDBFF);
        if (!ent && !ref) { // beyond ASCII
            // Just the start is noted. Characters that follow extend the run until ASCII, a
            // reference or the end of S flushes it.
            if (run == None) run = i;
            continue;
        }
        flush(i);
        if (ent) {
            Out += ent;
        } else {
            char buf[16];
            // Hexadecimal without leading zeros: a lone U+D800 becomes &#xd800; which TXmlReader
            // turns back into the same code unit.
            auto r = std::to_chars(buf, buf + sizeof(buf), static_cast<unsigned>(c), 16);
            Out += "&#x";
            Out.append(buf, r.ptr);
            Out += ';';
        }
    }
    // A text that ends beyond ASCII still has its last run waiting here.
    flush(S.size());
}


// A character's position is its value as a base64 digit. Base64Digits is built from this same
// text, so writing and reading cannot disagree.
constexpr char Base64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Appends B as base64 with padding and no line breaks. An empty B adds nothing, which leaves an
// empty attribute value, distinct from the missing attribute of a null.
void AppendBase64(std::string& Out, const TBytes& B) {
    // The text's length is known: written in place, four characters for
    // every three bytes begun.
    size_t at = Out.size();
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    Out.resize(at + (B.size() + 2) / 3 * 4);
    char* p = Out.data() + at;
    size_t i = 0;
    for (; i + 2 < B.size(); i += 3) {
        // Three bytes side by side make 24 bits, taken out again as four digits of 6 bits from the
        // top.
        unsigned v = (B[i] << 16) | (B[i + 1] << 8) | B[i + 2];
        *p++ = Base64Chars[(v >> 18) & 63];
        *p++ = Base64Chars[(v >> 12) & 63];
        *p++ = Base64Chars[(v >> 6) & 63];
        *p++ = Base64Chars[v & 63];
    }
    // One or two bytes are left. One byte gives two digits and "==", two give three digits and
    // "=". The single byte 0x4D makes v = 0x4D0000, digits 19 and 16, so "TQ==".
    if (i < B.size()) {
        unsigned v = B[i] << 16;
        if (i + 1 < B.size()) v |= B[i + 1] << 8;
        *p++ = Base64Chars[(v >> 18) & 63];
        *p++ = Base64Chars[(v >> 12) & 63];
        *p++ = i + 1 < B.size() ? Base64Chars[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
}

// The special values are spelled here by hand, because ParseDouble compares with exactly these
// texts before it tries a number.
void AppendDouble(std::string& Out, Double D) {
    if (std::isnan(D)) {
        Out += "nan";
        return;
    }
    if (std::isinf(D)) {
        Out += D < 0 ? "-inf" : "inf";
        return;
    }
    char buf[64];
    // Without a format or precision, to_chars picks the shortest text that reads back to the same
    // Double, and it ignores the locale, so the decimal sign is a point.
    auto r = std::to_chars(buf, buf + sizeof(buf), D);
    Out.append(buf, r.ptr);
}

// Used for sizes, column numbers and integer values alike. The longest Int64 takes 20 characters,
// so the buffer cannot run out.
void AppendInt(std::string& Out, Int64 V) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf), V);
    Out.append(buf, r.ptr);
}

// Value counts ten-thousandths. For -12.5 it is -125000: the sign goes out first, then 125000 /
// 10000 = 12, then the remainder 5000 with its end zeros dropped, "-12.5".
void AppendCurrency(std::string& Out, Currency C) {
    Int64 v = C.Value;
    // The magnitude is taken in unsigned arithmetic, since negating the lowest Int64 as a signed
    // number would overflow.
    UInt64 a = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v);
    if (v < 0) Out += '-';
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof(buf), a / 10000);
    Out.append(buf, r.ptr);
    unsigned frac = static_cast<unsigned>(a % 10000);
    // A whole amount gets no decimal point at all.
    if (frac) {
        char f[5] = {char('0' + frac / 1000), char('0' + frac / 100 % 10), char('0' + frac / 10 % 10),
                     char('0' + frac % 10), 0};
        // Drops zeros from the end: 0500 becomes "05". As frac is not 0 here, some digit stops the
        // loop before n reaches 0.
        size_t n = 4;
        while (n > 0 && f[n - 1] == '0') --n;
        Out += '.';
        Out.append(f, n);
    }
}


// Appends D in calendar form and answers true, or answers false with Out untouched, so that the
// caller can append the day number in its place.
Boolean IsoDateTime(TDateTime D, std::string& Out) {
    // NaN, infinities and far-off values are turned away before any decoding.
    if (!std::isfinite(D) || D < -693593.0 || D > 2958466.0) return false;
    Word y, mo, d, h, mi, s, ms;
    try {
        DecodeDateTime(D, y, mo, d, h, mi, s, ms);
        TDateTime back;
        // The form holds whole milliseconds. A value with a finer fraction would come back
        // changed, so it is accepted only when encoding the parts gives exactly D again.
        if (!TryEncodeDateTime(y, mo, d, h, mi, s, ms, back) || back != D) return false;
    } catch (Exception&) {
        // A date that cannot be decoded is no error for the writer: it just takes the number form.
        return false;
    }
    // "yyyy-mm-ddThh:nn:ss.zzz": the calendar keeps every part within its
    // places (years 1 to 9999), so each is written as its fixed digits.
    char buf[23];
    // Fills Count places from the last digit back, which pads with zeros: put(20, 3, 7) writes
    // "007".
    auto put = [&buf](std::size_t At, std::size_t Count, unsigned Value) {
        for (std::size_t i = Count; i > 0; --i, Value /= 10) buf[At + i - 1] = char('0' + Value % 10);
    };
    put(0, 4, y);
    buf[4] = '-';
    put(5, 2, mo);
    buf[7] = '-';
    put(8, 2, d);
    buf[10] = 'T';
    put(11, 2, h);
    buf[13] = ':';
    put(14, 2, mi);
    buf[16] = ':';
    put(17, 2, s);
    buf[19] = '.';
    put(20, 3, ms);
    // All 23 characters belong to the text; the buffer has no terminator, so the length must be
    // given.
    Out.append(buf, sizeof(buf));
    return true;
}

// ---------------------------------------------------------------- reading

class TXmlReader {
public:
    // The packet is held by reference, and names and plain values are views into it, so Text must
    // outlive the reader and whatever views are still in use.
    TXmlReader(const std::string& Text, const String& Source) : FText(Text), FSource(Source) {}

    // An attribute as read: its value is a view of the packet itself, or of
    // Decoded when it held references (valid until the next StartTag).
    struct TAttr {
        std::string_view Name;
        // For a value with references this stays empty until PointAtDecoded runs at the end of the
        // tag.
        std::string_view Value;
        std::string Decoded;
        Boolean HasReferences = false;
    };

    // The line reported is the one FPos stands in at the call, so callers fail before they read
    // on. Being noreturn, it lets the code after a check rely on what was checked.
    [[noreturn]] void Fail(const String& What) const {
        DatabaseErrorFmt(SDataPacketMalformed, {FSource, IntToStr(FLine), What});
    }
    // The form for a value that does not suit its field: it names the value, field and row besides
    // the line. Row counts from 1 in the packet's order.
    [[noreturn]] void FailValue(std::string_view Value, const String& Field, Integer Row) const {
        DatabaseErrorFmt(SDataPacketValue, {FSource, IntToStr(FLine), Utf8ToString(Value), Field, IntToStr(Row)});
    }
    const String& Source() const { return FSource; }

    // Must run once before the first StartTag. A UTF-8 byte order mark counts as neither blank nor
    // markup, so StartTag would refuse it as text.
    void SkipProlog() {
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
        SkipMisc();
        if (Starts("<?xml")) {
            size_t e = FText.find("?>", FPos);
            if (e == std::string::npos) Fail(u"unterminated XML declaration");
            Advance(e + 2);
        }
    }

    // Blanks, comments and processing instructions between elements.
    void SkipMisc() {
        // Blanks and comments may alternate in any number, so it goes round until something else,
        // or the end of the text, stands at FPos.
        for (;;) {
            while (FPos < FText.size() && IsBlank(FText[FPos])) Step();
            if (Starts("<!--")) {
                // The search starts behind the opening four characters, so that the dashes of
                // "<!-->" are not taken for the closing ones too.
                size_t e = FText.find("-->", FPos + 4);
                if (e == std::string::npos) Fail(u"unterminated comment");
                Advance(e + 3);
            } else if (Starts("<?")) {
                size_t e = FText.find("?>", FPos);
                if (e == std::string::npos) Fail(u"unterminated processing instruction");
                Advance(e + 2);
            } else {
                return;
            }
        }
    }

    // Trailing blanks and comments do not count as content, so they are passed over first.
    Boolean AtEnd() {
        SkipMisc();
        return FPos >= FText.size();
    }

    // Whether the next thing is the end tag of Name (consumed then).
    Boolean EndTag(std::string_view Name) {
        // Blanks and comments before the tag stay consumed even when the answer is false; the
        // callers would skip them anyway.
        SkipMisc();
        // False means that a start tag, text or the end of data comes next, and the caller decides
        // what that means. An end tag with another name is bad nesting and raises.
        if (!Starts("</")) return false;
        size_t save = FPos;
        Integer line = FLine;
        Advance(FPos + 2);
        std::string_view n = ReadName();
        if (n != Name) {
            // Back to the start of the tag, so that the message gives the line the tag begins on.
            FPos = save;
            FLine = line;
            Fail(u"expected </" + Utf8ToString(Name) + u">");
        }
        SkipBlanks();
        Expect('>');
        return true;
    }

    // Reads a start tag; answers false at an end tag or the end of text.
    Boolean StartTag(std::string_view& Name, std::vector<TAttr>& Attrs, Boolean& Empty) {
        // The loops over child elements end when this answers false; it leaves the end tag unread.
        // Each such loop must be followed by EndTag, which tells a proper close from a truncated
        // packet.
        SkipMisc();
        if (FPos >= FText.size()) return false;
        if (Starts("</")) return false;
        if (FText[FPos] != '<') Fail(u"text is not allowed here");
        Step();
        Name = ReadName();
        if (Name.empty()) Fail(u"element name expected");
        // The vector is reused from tag to tag, so from here on the previous tag's attributes, and
        // views of their decoded texts, are gone.
        Attrs.clear();
        for (;;) {
            SkipBlanks();
            if (FPos >= FText.size()) Fail(u"unexpected end of data in <" + Utf8ToString(Name) + u">");
            // An element closed by "/>" has no end tag. Callers must look at Empty before they ask
            // for content or EndTag.
            if (FText[FPos] == '/') {
                Step();
                Expect('>');
                Empty = true;
                PointAtDecoded(Attrs);
                return true;
            }
            if (FText[FPos] == '>') {
                Step();
                Empty = false;
                PointAtDecoded(Attrs);
                return true;
            }
            // ReadName stops at once on a character that no name may hold, so stray text in a tag
            // shows up as an empty name.
            std::string_view an = ReadName();
            if (an.empty()) Fail(u"attribute name expected in <" + Utf8ToString(Name) + u">");
            for (const TAttr& a : Attrs)
                if (a.Name == an) Fail(u"duplicate attribute '" + Utf8ToString(an) + u"'");
            SkipBlanks();
            Expect('=');
            SkipBlanks();
            if (FPos >= FText.size() || (FText[FPos] != '"' && FText[FPos] != '\''))
                Fail(u"quoted value expected for '" + Utf8ToString(an) + u"'");
            // Either quote opens a value, and the same one must close it; the other kind may then
            // stand inside as text.
            char q = FText[FPos];
            Step();
            // This reference holds until the next emplace_back, which may move the elements;
            // ReadValue finishes with it before that.
            TAttr& a = Attrs.emplace_back();
            a.Name = an;
            ReadValue(q, a);
        }
    }

    // Skips the content of an element whose start tag was just read.
    void ExpectEmptyContent(std::string_view Name) {
        // Blanks and comments between the two tags are allowed. What is left is either a packet
        // cut short or real content, and the two get different messages.
        if (!EndTag(Name)) {
            if (FPos >= FText.size()) Fail(u"missing </" + Utf8ToString(Name) + u">");
            Fail(u"unexpected content in <" + Utf8ToString(Name) + u">");
        }
    }

private:
    static Boolean IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Bytes from 0x80 up are taken whole, so names with UTF-8 letters pass. The checks on known
    // names refuse them later with a clearer message.
    static Boolean IsNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
    }
    // compare raises if FPos lies beyond the text, but FPos stops at its size, where the compare
    // simply answers false.
    Boolean Starts(const char* S) const { return FText.compare(FPos, std::strlen(S), S) == 0; }
    // Needs FPos < FText.size(). Code that moves FPos without it must account for line breaks
    // itself, or the lines in the messages go wrong.
    void Step() {
        if (FText[FPos] == '\n') ++FLine;
        ++FPos;
    }
    // Goes character by character so that line breaks in skipped comments are counted, and stops
    // at the end of the text.
    void Advance(size_t To) {
        while (FPos < To && FPos < FText.size()) Step();
    }
    void SkipBlanks() {
        while (FPos < FText.size() && IsBlank(FText[FPos])) Step();
    }
    void Expect(char c) {
        if (FPos >= FText.size() || FText[FPos] != c) Fail(u"expected '" + String(1, Char(c)) + u"'");
        Step();
    }
    // May return an empty view, which the callers check. FPos can move without Step because a line
    // break is not a name character.
    std::string_view ReadName() {
        size_t s = FPos;
        while (FPos < FText.size() && IsNameChar(FText[FPos])) ++FPos;
        return std::string_view(FText).substr(s, FPos - s);
    }
    // The values with references point at their decoded text once the tag
    // is whole (the vector no longer moves its elements then).
    static void PointAtDecoded(std::vector<TAttr>& Attrs) {
        for (TAttr& a : Attrs)
            if (a.HasReferences) a.Value = a.Decoded;
    }
    // Most values are plain text: they stay where they are in the packet.
    // A value with references is decoded into A.Decoded.
    void ReadValue(char Quote, TAttr& A) {
        // The first pass looks for the closing quote over local copies and copies no text. If it
        // meets a reference, '<' or the end of data, the slower loop below takes over from that
        // place.
        const size_t start = FPos;
        const char* text = FText.data();
        const size_t size = FText.size();
        size_t p = FPos;
        Integer lines = 0;
        while (p < size) {
            const char c = text[p];
            if (c == Quote || c == '<' || c == '&') break;
            // Adds 1 for a line break and 0 otherwise; FLine gets the sum after the loop.
            lines += c == '\n';
            ++p;
        }
        FLine += lines;
        FPos = p;
        if (p < size && text[p] == Quote) {
            A.Value = std::string_view(FText).substr(start, p - start);
            Step();
            return;
        }
        A.HasReferences = true;
        std::string& Out = A.Decoded;
        // What was already passed is plain text and starts the decoded value; the loop goes on at
        // FPos.
        Out.assign(text + start, p - start);
        for (;;) {
            if (FPos >= FText.size()) Fail(u"unterminated attribute value");
            char c = FText[FPos];
            if (c == Quote) {
                Step();
                return;
            }
            if (c == '<') Fail(u"'<' in attribute value");
            if (c == '&') {
                // At most 11 characters may stand between '&' and ';'. The longest code point in
                // hexadecimal, &#x10FFFF; needs 8. Without the limit a bare '&' would pair with
                // some far-off ';'.
                size_t e = FText.find(';', FPos);
                if (e == std::string::npos || e - FPos > 12) Fail(u"bad character reference");
                std::string_view ent = std::string_view(FText).substr(FPos + 1, e - FPos - 1);
                if (ent == "lt") Out += '<';
                else if (ent == "gt") Out += '>';
                else if (ent == "amp") Out += '&';
                else if (ent == "quot") Out += '"';
                else if (ent == "apos") Out += '\'';
                else if (!ent.empty() && ent[0] == '#') {
                    // Reads decimal, or hexadecimal after an x: &#65; and &#x41; both give 65. The
                    // number must take up the whole reference, so "&#;" and "&#12z;" are refused.
                    unsigned v = 0;
                    std::from_chars_result r{};
                    if (ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X'))
                        r = std::from_chars(ent.data() + 2, ent.data() + ent.size(), v, 16);
                    else
                        r = std::from_chars(ent.data() + 1, ent.data() + ent.size(), v, 10);
                    if (r.ec != std::errc() || r.ptr != ent.data() + ent.size() || v > 0x10FFFF)
                        Fail(u"bad character reference");
                    // Code units outside the UTF-8 range (lone surrogates) are
                    // carried with a private marker and restored later.
                    AppendCodePoint(Out, v);
                } else {
                    Fail(u"unknown entity '&" + Utf8ToString(ent) + u";'");
                }
                // No Step is needed: a reference that was accepted contains no line break.
                FPos = e + 1;
                continue;
            }
            // Line breaks and tabs written plainly in a value are kept as they are, and Step
            // counts the line.
            Out += c;
            Step();
        }
    }
    // Appends v, at most 0x10FFFF, as one to four bytes of UTF-8. A surrogate has no valid UTF-8
    // form and takes the marker form that DecodeText undoes.
    static void AppendCodePoint(std::string& Out, unsigned v) {
        if (v >= 0xD800 && v <= 0xDFFF) {
            // Marker byte 0xFF (never in UTF-8), then four hex digits.
            char buf[8];
            // Five bytes and the terminator, so 8 is enough: U+D800 becomes 0xFF followed by
            // "D800". The fixed four digits are what lets DecodeText know where the marker ends.
            std::snprintf(buf, sizeof(buf), "\xFF%04X", v);
            Out += buf;
            return;
        }
        if (v < 0x80) {
            Out += char(v);
        } else if (v < 0x800) {
            // Two bytes hold 5 and 6 bits: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
            // The longer forms add 6 bits for each further byte.
            Out += char(0xC0 | (v >> 6));
            Out += char(0x80 | (v & 63));
        } else if (v < 0x10000) {
            Out += char(0xE0 | (v >> 12));
            Out += char(0x80 | ((v >> 6) & 63));
            Out += char(0x80 | (v & 63));
        } else {
            Out += char(0xF0 | (v >> 18));
            Out += char(0x80 | ((v >> 12) & 63));
            Out += char(0x80 | ((v >> 6) & 63));
            Out += char(0x80 | (v & 63));
        }
    }

    const std::string& FText;
    String FSource;
    // The next byte to read, from 0 to the size of the text.
    size_t FPos = 0;
    // The line FPos stands in, counted from 1; used for messages alone.
    Integer FLine = 1;
};

// Turns an attribute's value into a String and puts back the surrogates that AppendCodePoint
// marked. Field names, index names and text values must go through here, as plain Utf8ToString
// does not know the marker.
String DecodeText(std::string_view V) {
    // Nearly every text has no marker and is converted in one call.
    if (V.find('\xFF') == std::string_view::npos) return Utf8ToString(V);
    String out;
    size_t run = 0;
    for (size_t i = 0; i < V.size(); ++i) {
        // A marker is five bytes long, so one that starts in the last four bytes cannot be whole
        // and is left in the text.
        if (V[i] != '\xFF' || i + 4 >= V.size() + 0) continue;
        // The stretch before the marker is converted as a piece; cutting here splits no character,
        // since 0xFF is not part of one.
        out += Utf8ToString(V.substr(run, i - run));
        unsigned v = 0;
        std::from_chars(V.data() + i + 1, V.data() + std::min(V.size(), i + 5), v, 16);
        // Appended as a single code unit. Two references that spell a high and a low surrogate
        // thus end up side by side as an ordinary pair.
        out += static_cast<Char>(v);
        // Together with the loop's ++i this passes the marker byte and its four digits.
        i += 4;
        run = i + 1;
    }
    // The rest after the last marker, empty when the text ends with one.
    out += Utf8ToString(V.substr(std::min(run, V.size())));
    return out;
}

// Each character's value as a base64 digit, -1 for none.
constexpr std::array<signed char, 256> Base64Digits = [] {
    std::array<signed char, 256> digits{};
    // '=' keeps -1 too: DecodeBase64 handles padding before it looks a character up.
    digits.fill(-1);
    for (int i = 0; i < 64; ++i) digits[static_cast<unsigned char>(Base64Chars[i])] = static_cast<signed char>(i);
    return digits;
}();

// Collects 6 bits per digit and gives out a byte as soon as 8 are there. "TQ==" brings 19 and 16:
// acc = 0x4D0 with 12 bits, so the byte is 0x4D and 4 bits are left over and dropped. On false,
// Out may hold the bytes read so far.
Boolean DecodeBase64(std::string_view V, TBytes& Out) {
    Out.clear();
    unsigned acc = 0;
    Integer bits = 0;
    size_t pad = 0;
    for (char c : V) {
        // Blanks are passed over, so base64 broken into lines reads as well.
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++pad;
            continue;
        }
        // Padding ends the data: a digit after '=' is refused.
        if (pad) return false;
        const int digit = Base64Digits[static_cast<unsigned char>(c)];
        if (digit < 0) return false;
        // Older bits are pushed out at the top of acc, which does no harm, as at most 14 low bits
        // are still of use.
        acc = (acc << 6) | static_cast<unsigned>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            Out.push_back(static_cast<Byte>((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

// The whole text must be the number: no blanks, no leading '+', nothing after it. A number beyond
// Int64 is refused too, by the error code.
Boolean ParseInt(std::string_view V, Int64& Out) {
    auto r = std::from_chars(V.data(), V.data() + V.size(), Out);
    return r.ec == std::errc() && r.ptr == V.data() + V.size() && !V.empty();
}

// The counterpart of AppendDouble, with the same spellings for the special values.
Boolean ParseDouble(std::string_view V, Double& Out) {
    if (V == "nan") {
        Out = std::nan("");
        return true;
    }
    if (V == "inf" || V == "-inf") {
        Out = V[0] == '-' ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    auto r = std::from_chars(V.data(), V.data() + V.size(), Out);
    // A number too large for a Double, such as 1e999, sets an error code and is refused instead of
    // becoming infinity.
    return r.ec == std::errc() && r.ptr == V.data() + V.size() && !V.empty();
}

// Reads sign, whole part and up to four decimals without going through a Double, so no amount is
// rounded. "-12.5" gives whole = 12 and frac = 5, filled up to 5000, so Value = -(12 * 10000 +
// 5000) = -125000.
Boolean ParseCurrency(std::string_view V, Currency& Out) {
    size_t i = 0;
    Boolean neg = false;
    if (i < V.size() && V[i] == '-') {
        neg = true;
        ++i;
    }
    UInt64 whole = 0;
    size_t digits = 0;
    for (; i < V.size() && V[i] >= '0' && V[i] <= '9'; ++i, ++digits) {
        if (whole > 922337203685477ULL) return false;
        whole = whole * 10 + (V[i] - '0');
    }
    // A digit is needed before the point: ".5" and a lone "-" are refused.
    if (!digits) return false;
    UInt64 frac = 0;
    Integer fd = 0;
    if (i < V.size() && V[i] == '.') {
        for (++i; i < V.size() && V[i] >= '0' && V[i] <= '9'; ++i) {
            // A fifth decimal cannot be kept in a Currency, so the value is refused, not rounded.
            if (fd == 4) return false;
            frac = frac * 10 + (V[i] - '0');
            ++fd;
        }
    }
    if (i != V.size()) return false;
    // Brings the decimals to ten-thousandths: "5" counts 5000, "05" counts 500.
    while (fd < 4) {
        frac *= 10;
        ++fd;
    }
    UInt64 v = whole * 10000 + frac;
    if (v > UInt64(INT64_MAX)) return false;
    Out.Value = neg ? -Int64(v) : Int64(v);
    return true;
}

// The digits at V[At..At+Count) as a number, or -1 when one is not a digit.
int FixedDigits(std::string_view V, std::size_t At, std::size_t Count) {
    // The caller must have checked that V reaches At + Count.
    int n = 0;
    for (std::size_t i = At; i < At + Count; ++i) {
        if (V[i] < '0' || V[i] > '9') return -1;
        n = n * 10 + (V[i] - '0');
    }
    return n;
}

// The form the writer uses, "yyyy-mm-dd" or "yyyy-mm-ddThh:nn:ss.zzz" with
// every place a digit, read directly; anything else goes through sscanf,
// which the direct reading answers as for these forms.
Boolean ParseWrittenDateTime(std::string_view V, TDateTime& Out, Boolean& Parsed) {
    // The answer says whether V has the written form; Parsed says whether it is a real date and
    // time. The caller has already checked the dashes at 4 and 7.
    if (V.size() != 10 && V.size() != 23) return false;
    if (V.size() == 23 && (V[10] != 'T' || V[13] != ':' || V[16] != ':' || V[19] != '.')) return false;
    const int y = FixedDigits(V, 0, 4), mo = FixedDigits(V, 5, 2), d = FixedDigits(V, 8, 2);
    int h = 0, mi = 0, s = 0, ms = 0;
    if (V.size() == 23) {
        h = FixedDigits(V, 11, 2);
        mi = FixedDigits(V, 14, 2);
        s = FixedDigits(V, 17, 2);
        ms = FixedDigits(V, 20, 3);
    }
    // Some place is not a digit, so this is not the written form, and the caller tries sscanf.
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0 || ms < 0) return false;
    // A date such as month 13 has the right form but no place in the calendar: the answer is true
    // with Parsed false, and no second reading is tried.
    Parsed = TryEncodeDateTime(Word(y), Word(mo), Word(d), Word(h), Word(mi), Word(s), Word(ms), Out);
    return true;
}

Boolean ParseDateTime(std::string_view V, TDateTime& Out) {
    // The time parts start at 0, so a date alone means midnight.
    unsigned y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
    // Tells a date from a day number: a float has a dash just at its front or after its exponent's
    // e, so not at both 4 and 7. The length is tested first, which keeps these places within V.
    if (V.size() >= 10 && V[4] == '-' && V[7] == '-') {
        Boolean parsed = false;
        if (ParseWrittenDateTime(V, Out, parsed)) return parsed;
        // sscanf needs a terminated string, and V is a view into the middle of the packet.
        const std::string text(V);
        Integer n = std::sscanf(text.c_str(), "%4u-%2u-%2uT%2u:%2u:%2u.%3u", &y, &mo, &d, &h, &mi, &s, &ms);
        // Either the date alone or every part of the time as well; a time cut off half-way gives a
        // count in between and is refused.
        if (n != 3 && n != 7) return false;
        // With a date alone nothing may follow the ten characters.
        if (n == 3 && V.size() != 10) return false;
        return TryEncodeDateTime(Word(y), Word(mo), Word(d), Word(h), Word(mi), Word(s), Word(ms), Out);
    }
    // The day number, which the writer uses when the calendar form would lose part of the value.
    return ParseDouble(V, Out);
}

// The spelling is exact: "True" and "1" are refused.
Boolean ParseBool(std::string_view V, Boolean& Out) {
    if (V == "true") Out = true;
    else if (V == "false") Out = false;
    else return false;
    return true;
}

// Whether an integer read from the packet fits its field's type.
Boolean IntFits(TFieldType Type, Int64 V) {
    // ParseInt already holds the value to Int64, so types without a case here need no further
    // test. For ftByte 255 passes and 256 does not.
    switch (Type) {
    case ftShortint: return V >= INT8_MIN && V <= INT8_MAX;
    case ftByte: return V >= 0 && V <= UINT8_MAX;
    case ftSmallint: return V >= INT16_MIN && V <= INT16_MAX;
    case ftWord: return V >= 0 && V <= UINT16_MAX;
    case ftInteger: case ftAutoInc: return V >= INT32_MIN && V <= INT32_MAX;
    case ftLongWord: return V >= 0 && V <= Int64(UINT32_MAX);
    default: return true;
    }
}

// A date and time the calendar holds (years 1 to 9999): anything else would
// load and then raise wherever the value is shown.
Boolean DateTimeFits(TDateTime V) {
    // ParseDateTime also accepts a day number, which may be nan, inf or far outside the calendar;
    // this check stops those.
    if (!std::isfinite(V)) return false;
    // Decoding serves as the test and the parts are thrown away. Exceptions other than a failed
    // conversion pass on to the caller.
    try {
        Word y, mo, d, h, mi, s, ms;
        DecodeDateTime(V, y, mo, d, h, mi, s, ms);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

// Null when the attribute is absent, which the callers take as the default or refuse. The pointer
// is good until the next StartTag refills the vector.
const TXmlReader::TAttr* FindAttr(const std::vector<TXmlReader::TAttr>& Attrs, std::string_view Name) {
    for (const auto& a : Attrs)
        if (a.Name == Name) return &a;
    return nullptr;
}

// Refuses attributes outside the list, comparing names exactly. Whether a needed one is missing is
// left to the caller. ROW does not use this, as its attribute names are numbers checked against
// the columns.
void CheckAttrs(const TXmlReader& R, std::string_view Element, const std::vector<TXmlReader::TAttr>& Attrs,
                std::initializer_list<std::string_view> Allowed) {
    for (const auto& a : Attrs) {
        Boolean ok = false;
        for (auto n : Allowed) ok = ok || a.Name == n;
        if (!ok) R.Fail(u"unknown attribute '" + Utf8ToString(a.Name) + u"' in <" + Utf8ToString(Element) + u">");
    }
}

} // namespace

// ---------------------------------------------------------------- TClientDataPacket

std::string TClientDataPacket::Write(TCustomClientDataSet& DataSet) {
    const TRecordStore& store = DataSet.FStore;
    TFieldDefs* defs = DataSet.GetFieldDefs();
    std::string out;
    // A rough guess to save most regrowing; the string grows further if the records need more.
    out.reserve(256 + size_t(store.LiveCount()) * 64);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"1\">\n<METADATA>\n<FIELDS>\n";
    // Field i of the packet is column i of the store, which is what the "f" + i attributes rely
    // on, so definitions beyond the store's columns are left out.
    for (Integer i = 0; i < defs->GetCount() && i < store.ColumnCount(); ++i) {
        TFieldDef* d = defs->GetItems(i);
        out += "<FIELD Name=\"";
        AppendEscaped(out, d->GetName());
        out += "\" Type=\"";
        out += StringToUtf8(FieldTypeName(d->GetDataType()));
        out += "\" Size=\"";
        AppendInt(out, d->GetSize());
        out += "\" Precision=\"";
        AppendInt(out, d->GetPrecision());
        out += d->GetRequired() ? "\" Required=\"true\"" : "\" Required=\"false\"";
        out += d->GetAttributes().Contains(faReadonly) ? " ReadOnly=\"true\"/>\n" : " ReadOnly=\"false\"/>\n";
    }
    out += "</FIELDS>\n";
    TIndexDefs* ix = DataSet.GetIndexDefs();
    if (ix->GetCount() > 0) {
        out += "<INDEXES>\n";
        for (Integer i = 0; i < ix->GetCount(); ++i) {
            TIndexDef* d = ix->GetItems(i);
            out += "<INDEX Name=\"";
            AppendEscaped(out, d->GetName());
            out += "\" Fields=\"";
            AppendEscaped(out, d->GetFields());
            out += "\" DescFields=\"";
            AppendEscaped(out, d->GetDescFields());
            out += "\" CaseInsFields=\"";
            AppendEscaped(out, d->GetCaseInsFields());
            out += "\" Options=\"";
            Boolean first = true;
            // The options go out under their enumeration names with commas between them; Read
            // splits the list and looks the names up again.
            for (TIndexOption o : d->GetOptions()) {
                if (!first) out += ',';
                first = false;
                out += StringToUtf8(GetEnumName(TypeInfo<TIndexOption>(), static_cast<Integer>(o)));
            }
            out += "\"/>\n";
        }
        out += "</INDEXES>\n";
    }
    out += "</METADATA>\n<ROWDATA>\n";
    // The packet holds no sequence numbers. The order of the rows carries the natural order, and
    // Read numbers them anew as they come.
    std::vector<TRecId> order = DataSet.NaturalOrder();
    // Each column's ' fN="', made once for all the rows.
    std::vector<std::string> opening;
    for (Integer c = 0; c < store.ColumnCount(); ++c) {
        opening.emplace_back(" f");
        AppendInt(opening.back(), c);
        opening.back() += "=\"";
    }
    // One slot serves all values: For gives the place in it for the column's kind, and Get fills
    // that place.
    TNativeSlot n;
    for (TRecId id : order) {
        out += "<ROW";
        for (Integer c = 0; c < store.ColumnCount(); ++c) {
            const auto& col = store.Column(c);
            void* p = n.For(col.Kind);
            // A null writes nothing. This must be settled before the attribute's opening goes out,
            // or an attribute without a value would be left behind.
            if (!p || !store.Get(id, c, p)) continue;
            out += opening[std::size_t(c)];
            switch (col.Kind) {
            case TNativeKind::Int:
                AppendInt(out, n.I);
                break;
            case TNativeKind::Float:
                AppendDouble(out, n.D);
                break;
            case TNativeKind::DateTime:
                // A refused value has added nothing to out, so the number can follow directly.
                if (!IsoDateTime(n.D, out)) AppendDouble(out, n.D);
                break;
            case TNativeKind::Curr:
                AppendCurrency(out, n.C);
                break;
            case TNativeKind::Bool:
                out += n.B ? "true" : "false";
                break;
            case TNativeKind::Str:
                AppendEscaped(out, n.S);
                break;
            case TNativeKind::Bytes:
                AppendBase64(out, n.Y);
                break;
            default: break;
            }
            out += '"';
        }
        out += "/>\n";
    }
    out += "</ROWDATA>\n</DATAPACKET>\n";
    return out;
}

// Reads the metadata into local lists first, then sets the definitions, lays out the store and
// adds the rows. A packet refused while its metadata is being parsed has not touched DataSet yet.
void TClientDataPacket::Read(TCustomClientDataSet& DataSet, const std::string& Packet, const String& SourceName) {
    TXmlReader r(Packet, SourceName);
    // name, attrs and empty are shared by every nesting level: after an inner loop they describe
    // the last inner tag. So the end tags below are asked for by literal name.
    std::string_view name;
    std::vector<TXmlReader::TAttr> attrs;
    Boolean empty = false;
    r.SkipProlog();
    if (!r.StartTag(name, attrs, empty) || name != "DATAPACKET") r.Fail(u"<DATAPACKET> expected");
    CheckAttrs(r, name, attrs, {"Version"});
    // The version may be missing; if given it must be one of these two.
    if (const auto* v = FindAttr(attrs, "Version"); v && v->Value != "1" && v->Value != "1.0")
        r.Fail(u"unsupported version '" + Utf8ToString(v->Value) + u"'");
    if (empty) r.Fail(u"<METADATA> expected");

    // Holds copies, not views, since the attributes are overwritten by the next tag.
    struct TFieldInfo {
        String Name;
        TFieldType Type;
        Integer Size, Precision;
        Boolean Required, ReadOnly;
    };
    std::vector<TFieldInfo> fields;
    struct TIndexInfo {
        String Name, Fields, Desc, CaseIns;
        TIndexOptions Options;
    };
    std::vector<TIndexInfo> indexes;

    if (!r.StartTag(name, attrs, empty) || name != "METADATA") r.Fail(u"<METADATA> expected");
    Boolean haveFields = false;
    if (!empty) {
        while (r.StartTag(name, attrs, empty)) {
            if (name == "FIELDS") {
                if (haveFields) r.Fail(u"second <FIELDS>");
                haveFields = true;
                // An empty <FIELDS/> passes here and is refused after the metadata, together with
                // a missing one.
                if (empty) continue;
                while (r.StartTag(name, attrs, empty)) {
                    if (name != "FIELD") r.Fail(u"unknown element <" + Utf8ToString(name) + u"> in <FIELDS>");
                    CheckAttrs(r, name, attrs, {"Name", "Type", "Size", "Precision", "Required", "ReadOnly"});
                    // The empty braces give an absent Size, Precision, Required or ReadOnly its
                    // default of 0 or false.
                    TFieldInfo fi{};
                    const auto* n = FindAttr(attrs, "Name");
                    if (!n || n->Value.empty()) r.Fail(u"field without a name");
                    fi.Name = DecodeText(n->Value);
                    // SameText ignores case, so "ID" and "Id" count as the same field.
                    for (const auto& f : fields)
                        if (SameText(f.Name, fi.Name)) r.Fail(u"duplicate field '" + fi.Name + u"'");
                    const auto* t = FindAttr(attrs, "Type");
                    if (!t) r.Fail(u"field '" + fi.Name + u"' without a type");
                    fi.Type = FieldTypeFromName(Utf8ToString(t->Value));
                    // A type may have a known name and still have no form the store can keep; both
                    // cases are refused here.
                    if (fi.Type == ftUnknown || NativeKindOf(fi.Type) == TNativeKind::None)
                        DatabaseErrorFmt(SDataPacketFieldType, {SourceName, Utf8ToString(t->Value)});
                    Int64 iv = 0;
                    if (const auto* s = FindAttr(attrs, "Size")) {
                        // The upper bound is 16777216, so the cast to Integer below loses nothing.
                        if (!ParseInt(s->Value, iv) || iv < 0 || iv > 1 << 24) r.Fail(u"bad size for '" + fi.Name + u"'");
                        fi.Size = static_cast<Integer>(iv);
                    }
                    if (const auto* s = FindAttr(attrs, "Precision")) {
                        if (!ParseInt(s->Value, iv) || iv < 0 || iv > 64)
                            r.Fail(u"bad precision for '" + fi.Name + u"'");
                        fi.Precision = static_cast<Integer>(iv);
                    }
                    if (const auto* s = FindAttr(attrs, "Required"); s && !ParseBool(s->Value, fi.Required))
                        r.Fail(u"bad Required for '" + fi.Name + u"'");
                    if (const auto* s = FindAttr(attrs, "ReadOnly"); s && !ParseBool(s->Value, fi.ReadOnly))
                        r.Fail(u"bad ReadOnly for '" + fi.Name + u"'");
                    fields.push_back(fi);
                    // Both <FIELD .../> and <FIELD ...></FIELD> are accepted.
                    if (!empty) r.ExpectEmptyContent("FIELD");
                }
                // StartTag stopped at an end tag or at the end of data. A wrong end tag raises
                // within EndTag, so false here means that the packet was cut short.
                if (!r.EndTag("FIELDS")) r.Fail(u"missing </FIELDS>");
            } else if (name == "INDEXES") {
                if (empty) continue;
                while (r.StartTag(name, attrs, empty)) {
                    if (name != "INDEX") r.Fail(u"unknown element <" + Utf8ToString(name) + u"> in <INDEXES>");
                    CheckAttrs(r, name, attrs, {"Name", "Fields", "DescFields", "CaseInsFields", "Options"});
                    TIndexInfo ii;
                    const auto* n = FindAttr(attrs, "Name");
                    const auto* f = FindAttr(attrs, "Fields");
                    if (!n || n->Value.empty() || !f || f->Value.empty()) r.Fail(u"index without a name or fields");
                    ii.Name = DecodeText(n->Value);
                    ii.Fields = DecodeText(f->Value);
                    if (const auto* a = FindAttr(attrs, "DescFields")) ii.Desc = DecodeText(a->Value);
                    if (const auto* a = FindAttr(attrs, "CaseInsFields")) ii.CaseIns = DecodeText(a->Value);
                    if (const auto* a = FindAttr(attrs, "Options")) {
                        String opts = Utf8ToString(a->Value);
                        size_t s = 0;
                        // For "ixUnique,ixDescending" the first turn takes 0 to 8 and goes on at
                        // 9, the second runs to the end. An empty list makes no turn and leaves no
                        // options set.
                        while (s < opts.size()) {
                            size_t e = opts.find(u',', s);
                            if (e == String::npos) e = opts.size();
                            String o = opts.substr(s, e - s);
                            Integer v = GetEnumValue(TypeInfo<TIndexOption>(), o);
                            if (v < 0) r.Fail(u"unknown index option '" + o + u"'");
                            ii.Options.Include(static_cast<TIndexOption>(v));
                            s = e + 1;
                        }
                    }
                    indexes.push_back(ii);
                    if (!empty) r.ExpectEmptyContent("INDEX");
                }
                if (!r.EndTag("INDEXES")) r.Fail(u"missing </INDEXES>");
            } else {
                r.Fail(u"unknown element <" + Utf8ToString(name) + u"> in <METADATA>");
            }
        }
        if (!r.EndTag("METADATA")) r.Fail(u"missing </METADATA>");
    }
    if (!haveFields || fields.empty()) r.Fail(u"<FIELDS> with at least one <FIELD> expected");

    // Definitions first, so the store is laid out for them.
    TFieldDefs* defs = DataSet.GetFieldDefs();
    // From here on DataSet itself is changed; up to this point only local lists were filled.
    defs->Clear();
    // A field without a size takes its type's usual one (a string 20
    // characters), and its values are held to that.
    std::vector<Integer> sizes;
    for (const auto& f : fields) {
        TFieldDef* d = defs->Add(f.Name, f.Type, f.Size, f.Required);
        // Read back after Add, because the definition may have put its type's usual size in place
        // of 0. sizes[c] goes with column c.
        sizes.push_back(d->GetSize());
        d->SetPrecision(f.Precision);
        // Added to the attributes already there, so that those set through Add are kept.
        if (f.ReadOnly) d->SetAttributes(d->GetAttributes() + TFieldAttributes{faReadonly});
    }
    TIndexDefs* ixdefs = DataSet.GetIndexDefs();
    ixdefs->Clear();
    for (const auto& i : indexes) {
        if (ixdefs->IndexOf(i.Name) >= 0) r.Fail(u"duplicate index '" + i.Name + u"'");
        TIndexDef* d = ixdefs->Add(i.Name, i.Fields, i.Options);
        d->SetDescFields(i.Desc);
        d->SetCaseInsFields(i.CaseIns);
    }
    // Needs the field definitions in place, as the columns are made from them. No row may be added
    // before it.
    DataSet.DefineStore();
    TRecordStore& store = DataSet.FStore;
    const Integer ncols = store.ColumnCount();
    // Runs fn, and on any exception lays the store out anew, to drop the rows read so far, before
    // passing the exception on.
    auto fail = [&](auto&& fn) {
        try {
            fn();
        } catch (...) {
            DataSet.DefineStore();
            throw;
        }
    };
    fail([&] {
        Boolean haveRows = false;
        while (r.StartTag(name, attrs, empty)) {
            if (name != "ROWDATA" || haveRows) r.Fail(u"unexpected element <" + Utf8ToString(name) + u">");
            haveRows = true;
            if (empty) continue;
            TNativeSlot n;
            // Counted for the messages, from 1.
            Integer row = 0;
            while (r.StartTag(name, attrs, empty)) {
                if (name != "ROW") r.Fail(u"unknown element <" + Utf8ToString(name) + u"> in <ROWDATA>");
                ++row;
                TRecId id = store.AddRow();
                // Each row added gets one entry in FSeq, in the same order. Steps of 1048576 leave
                // unused numbers between neighbouring rows.
                DataSet.FSeq.push_back(DataSet.FNextSeq += Int64(1) << 20);
                for (const auto& a : attrs) {
                    // Stays -1 when no number is read. For one beyond Int64, from_chars takes
                    // every digit but leaves col alone, so col < 0 refuses that as well.
                    Int64 col = -1;
                    if (a.Name.size() < 2 || a.Name[0] != 'f' ||
                        std::from_chars(a.Name.data() + 1, a.Name.data() + a.Name.size(), col).ptr !=
                            a.Name.data() + a.Name.size() ||
                        col < 0 || col >= ncols)
                        r.Fail(u"unknown attribute '" + Utf8ToString(a.Name) + u"' in <ROW>");
                    // Cannot lose anything: col lies between 0 and ncols - 1 here.
                    Integer c = static_cast<Integer>(col);
                    const auto& column = store.Column(c);
                    const Integer size = sizes[std::size_t(c)];
                    // A value that does not fit its field is refused, never
                    // wrapped or cut: the packet would not read back as written.
                    Boolean parsed = true;
                    // Each case parses into the member of n for its kind, the one handed to Set
                    // below. Other members may still hold values of earlier columns.
                    switch (column.Kind) {
                    case TNativeKind::Int:
                        parsed = ParseInt(a.Value, n.I) && IntFits(column.Type, n.I);
                        break;
                    case TNativeKind::Float:
                        parsed = ParseDouble(a.Value, n.D);
                        break;
                    case TNativeKind::DateTime:
                        parsed = ParseDateTime(a.Value, n.D) && DateTimeFits(n.D);
                        break;
                    case TNativeKind::Curr:
                        parsed = ParseCurrency(a.Value, n.C);
                        break;
                    case TNativeKind::Bool:
                        parsed = ParseBool(a.Value, n.B);
                        break;
                    case TNativeKind::Str:
                        n.S = DecodeText(a.Value);
                        // The length is counted in UTF-16 code units, after references are
                        // decoded; a size of 0 sets no limit.
                        parsed = size <= 0 || static_cast<Int64>(n.S.size()) <= size;
                        break;
                    case TNativeKind::Bytes:
                        // The size limits ftBytes and ftVarBytes; for other types of this kind,
                        // such as blobs, it is not checked.
                        parsed = DecodeBase64(a.Value, n.Y) &&
                                 (size <= 0 || (column.Type != ftBytes && column.Type != ftVarBytes) ||
                                  static_cast<Int64>(n.Y.size()) <= size);
                        break;
                    default:
                        // Goes on with the next attribute, not just out of the switch, so nothing
                        // is stored for a kind without a reader.
                        continue;
                    }
                    // fields[c] is the definition of column c, since the definitions were added in
                    // the packet's order.
                    if (!parsed) r.FailValue(a.Value, fields[c].Name, row);
                    store.Set(id, c, n.For(column.Kind));
                    // Keeps the largest number met so far, whatever order the rows come in.
                    if (column.Type == ftAutoInc)
                        DataSet.FAutoIncValue = std::max(DataSet.FAutoIncValue, n.I);
                }
                if (!empty) r.ExpectEmptyContent("ROW");
            }
            if (!r.EndTag("ROWDATA")) r.Fail(u"missing </ROWDATA>");
        }
        if (!r.EndTag("DATAPACKET")) r.Fail(u"missing </DATAPACKET>");
        // Blanks and comments may still follow the document; anything else makes the whole load
        // fail, even though every row was read.
        if (!r.AtEnd()) r.Fail(u"text after </DATAPACKET>");
    });
    // The number of rows was not known in advance, so the growth left spare room, which is given
    // back now.
    store.ShrinkToFit();
    DataSet.FSeq.shrink_to_fit();
}

// Gives DataSet the definitions and records of Source as writing and reading a packet would, but
// copies the records from store to store without making the text.
void TClientDataPacket::Copy(TCustomClientDataSet& DataSet, TCustomClientDataSet& Source) {
    const TRecordStore& from = Source.FStore;
    TFieldDefs* sourceDefs = Source.GetFieldDefs();
    TIndexDefs* sourceIndexes = Source.GetIndexDefs();
    // Definitions changed since the source opened, or indexes a packet would
    // refuse, go through a packet, which answers for them as it does.
    Boolean alike = sourceDefs->GetCount() == from.ColumnCount();
    // Stops at the first column whose type differs from its definition. The counts were compared
    // first, so GetItems(c) exists.
    for (Integer c = 0; alike && c < from.ColumnCount(); ++c)
        alike = sourceDefs->GetItems(c)->GetDataType() == from.Column(c).Type;
    // IndexOf finds the first index of a name, so a second one with the same name gets a lower
    // position than its own i. Read refuses such a packet.
    for (Integer i = 0; alike && i < sourceIndexes->GetCount(); ++i)
        alike = sourceIndexes->IndexOf(sourceIndexes->GetItems(i)->GetName()) == i;
    if (!alike) {
        // The written text is a temporary that lives until Read returns, which is as long as the
        // reader's views need it. "(data)" stands as the source in any message.
        Read(DataSet, Write(Source), u"(data)");
        return;
    }

    // What a packet carries of each definition, no more.
    TFieldDefs* defs = DataSet.GetFieldDefs();
    defs->Clear();
    for (Integer c = 0; c < sourceDefs->GetCount(); ++c) {
        const TFieldDef* s = sourceDefs->GetItems(c);
        TFieldDef* d = defs->Add(s->GetName(), s->GetDataType(), s->GetSize(), s->GetRequired());
        d->SetPrecision(s->GetPrecision());
        if (s->GetAttributes().Contains(faReadonly)) d->SetAttributes(d->GetAttributes() + TFieldAttributes{faReadonly});
    }
    TIndexDefs* indexes = DataSet.GetIndexDefs();
    indexes->Clear();
    for (Integer i = 0; i < sourceIndexes->GetCount(); ++i) {
        const TIndexDef* s = sourceIndexes->GetItems(i);
        TIndexDef* d = indexes->Add(s->GetName(), s->GetFields(), s->GetOptions());
        d->SetDescFields(s->GetDescFields());
        d->SetCaseInsFields(s->GetCaseInsFields());
    }
    DataSet.DefineStore();
    TRecordStore& store = DataSet.FStore;
    // Gathered once, so that the loop over the records reads back these columns alone.
    std::vector<Integer> autoIncs;
    for (Integer c = 0; c < store.ColumnCount(); ++c)
        if (store.Column(c).Type == ftAutoInc) autoIncs.push_back(c);
    try {
        for (TRecId id : Source.NaturalOrder()) {
            const TRecId to = store.AddCopy(from, id);
            // Numbered anew with the same step as in Read; the order is carried over, not the
            // source's numbers.
            DataSet.FSeq.push_back(DataSet.FNextSeq += Int64(1) << 20);
            for (Integer c : autoIncs) {
                Int64 v = 0;
                // Get answers false for a null, which leaves the highest number as it was.
                if (store.Get(to, c, &v)) DataSet.FAutoIncValue = std::max(DataSet.FAutoIncValue, v);
            }
        }
    } catch (...) {
        // As in Read, a failure half-way must not leave some of the records behind, so the store
        // is laid out anew before the exception goes on.
        DataSet.DefineStore();
        throw;
    }
    store.ShrinkToFit();
    DataSet.FSeq.shrink_to_fit();
}

} // namespace velmora
