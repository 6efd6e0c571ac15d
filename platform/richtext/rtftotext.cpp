/*
 * Turns RTF into plain text, for a string, a caller's buffer or a stream, and passes text that
 * does not begin as RTF through unchanged. One forward pass splits the input into braces, control
 * sequences and characters, while a stack of group states decides whether text is kept. Characters
 * given as \'hh are gathered as bytes and decoded together once something else must be written or
 * the state changes. The order of flushing, emitting and changing state therefore decides both the
 * order of the output and which group the text counts for.
 */
#include "platform/richtext/rtftotext.h"

#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

constexpr Integer DefaultCodePage = 1252;

// Destinations whose contents are not document text.
constexpr std::u16string_view SkippedDestinations[] = {
    u"fonttbl",   u"colortbl",   u"stylesheet", u"info",      u"pict",          u"object",
    u"objdata",   u"nonshppict", u"header",     u"headerl",   u"headerr",       u"headerf",
    u"footer",    u"footerl",    u"footerr",    u"footerf",   u"footnote",      u"fldinst",
    u"listtable", u"listoverridetable",         u"revtbl",    u"rsidtbl",       u"generator",
    u"xmlnstbl",  u"themedata",  u"colorschememapping",       u"datastore",     u"latentstyles",
    u"pgdsctbl",  u"filetbl",    u"userprops",  u"docvar",    u"template",      u"stylesheet",
};

struct TWordChar {
    std::u16string_view Word;
    Char Value;
};

// Control words that stand for one character.
constexpr TWordChar CharWords[] = {
    {u"tab", u'\t'},         {u"cell", u'\t'},        {u"emdash", 0x2014},   {u"endash", 0x2013},
    {u"bullet", 0x2022},     {u"lquote", 0x2018},     {u"rquote", 0x2019},   {u"ldblquote", 0x201C},
    {u"rdblquote", 0x201D},  {u"emspace", 0x2003},    {u"enspace", 0x2002},
};

// Control words that end a line.
constexpr std::u16string_view BreakWords[] = {u"par", u"line", u"row"};
// Control words that end the line they stand in; one that holds nothing yet
// is not ended again.
constexpr std::u16string_view PageWords[] = {u"sect", u"page"};

template <size_t N>
bool OneOf(const std::u16string_view (&Words)[N], std::u16string_view Word) {
    return std::find(std::begin(Words), std::end(Words), Word) != std::end(Words);
}

bool IsLetter(Char C) { return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z'); }
bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// Gives -1 for anything but a hex digit, which lets the caller tell a broken escape from the value
// 0.
Integer HexValue(Char C) {
    if (C >= u'0' && C <= u'9') return C - u'0';
    if (C >= u'a' && C <= u'f') return C - u'a' + 10;
    if (C >= u'A' && C <= u'F') return C - u'A' + 10;
    return -1;
}

struct TGroupState {
    bool Skip = false;
    Integer UnicodeSkip = 1; // \ucN: fallback characters after each \uN
};

// Good for one Read: the position is not rewound and the output is moved out at the end.
class TRtfPlainTextReader {
public:
    explicit TRtfPlainTextReader(std::u16string_view Rtf) : FIn(Rtf) {}

    String Read() {
        // The bottom entry stands for the text outside all braces and is never popped, so State()
        // has an entry to return even when the braces do not balance.
        FStack.push_back(TGroupState{});
        while (FPos < FIn.size()) {
            const Char c = FIn[FPos];
            if (c == u'{') {
                ++FPos;
                // Bytes gathered so far belong to the outer group, so they are written before the
                // new state goes on top.
                Flush();
                FPending = 0; // a group ends the fallback of a \uN
                FStack.push_back(FStack.back());
            } else if (c == u'}') {
                ++FPos;
                // Must come before the pop, because Flush emits under the state on top of the
                // stack.
                Flush();
                FPending = 0;
                // A surplus closing brace is ignored; the document group
                // stays.
                if (FStack.size() > 1) FStack.pop_back();
            } else if (c == u'\\') {
                ++FPos;
                ControlSequence();
            } else {
                // Source line breaks and zeros neither flush nor count as fallback, so a
                // multi-byte character whose \'hh escapes stand on two source lines is still
                // decoded whole.
                ++FPos;
                // Line breaks in the source are not text.
                if (c == u'\r' || c == u'\n' || c == 0) continue;
                Text(c);
            }
        }
        Flush();
        return std::move(FOut);
    }

private:
    TGroupState& State() { return FStack.back(); }

    // A character of text, unless it is a \uN fallback or in a skipped group.
    void Text(Char C) {
        if (ConsumedAsFallback()) return;
        Flush();
        Emit(C);
    }

    // The one gate into FOut: parsing goes on as usual inside a skipped group, and only the output
    // is withheld here.
    void Emit(Char C) {
        if (!State().Skip) FOut.push_back(C);
    }

    void EmitBreak() {
        Emit(u'\r');
        Emit(u'\n');
    }

    // Uses up one fallback unit if any is owed. A plain character, a \'hh escape or a control word
    // counts as one unit each.
    bool ConsumedAsFallback() {
        if (FPending <= 0) return false;
        --FPending;
        return true;
    }

    void ControlSequence() {
        if (FPos >= FIn.size()) return;
        const Char c = FIn[FPos];
        if (!IsLetter(c)) {
            ++FPos;
            ControlSymbol(c);
            return;
        }
        const size_t start = FPos;
        while (FPos < FIn.size() && IsLetter(FIn[FPos])) ++FPos;
        const std::u16string_view word = FIn.substr(start, FPos - start);
        bool hasParam = false;
        Int64 param = 0;
        bool negative = false;
        // A minus belongs to the number only when a digit follows; otherwise it is left in the
        // input and read as text.
        if (FPos + 1 < FIn.size() && FIn[FPos] == u'-' && IsDigit(FIn[FPos + 1])) {
            negative = true;
            ++FPos;
        }
        while (FPos < FIn.size() && IsDigit(FIn[FPos])) {
            hasParam = true;
            // Saturate: the value is only ever used within 32 bits.
            if (param < 100000000000LL) param = param * 10 + (FIn[FPos] - u'0');
            // Digits beyond the saturation point are still consumed, or they would turn up as
            // text.
            ++FPos;
        }
        if (negative) param = -param;
        // One space ends a control word and belongs to it; a second space is text.
        if (FPos < FIn.size() && FIn[FPos] == u' ') ++FPos;
        ControlWord(word, hasParam, param);
    }

    void ControlSymbol(Char C) {
        switch (C) {
        case u'\'': {
            Integer hi = FPos < FIn.size() ? HexValue(FIn[FPos]) : -1;
            Integer lo = FPos + 1 < FIn.size() ? HexValue(FIn[FPos + 1]) : -1;
            // Only the backslash and quote are gone by now, so the characters after them are read
            // as ordinary input.
            if (hi < 0 || lo < 0) return; // a broken escape is dropped
            FPos += 2;
            if (ConsumedAsFallback()) return;
            // For example \'e9 gives 14 * 16 + 9 = 233. The byte waits for Flush, since it may be
            // only half of a character.
            if (!State().Skip) FBytes.push_back(Byte(hi * 16 + lo));
            return;
        }
        case u'*':
            // An ignorable destination: nothing in it is text here.
            State().Skip = true;
            return;
        case u'\r':
        case u'\n':
            // A backslash before a source line break acts as \par. With CR LF the CR makes the
            // break here, and Read then drops the LF, so only one results.
            if (ConsumedAsFallback()) return;
            Flush();
            EmitBreak();
            return;
        case u'~':
            Text(0x00A0);
            return;
        case u'_':
            Text(0x2011);
            return;
        case u'-':
            ConsumedAsFallback();
            return; // an optional hyphen shows nothing
        default:
            // \\, \{, \} and any other symbol stand for themselves.
            Text(C);
            return;
        }
    }

    void ControlWord(std::u16string_view Word, bool HasParam, Int64 Param) {
        if (Word == u"bin") {
            // Binary data of Param characters follows; it is never text.
            Flush();
            // Tested ahead of the fallback check, because the data must be jumped over in any case
            // or its braces and backslashes would be parsed. A missing or negative count jumps
            // nothing, and one that is too large stops at the end of the input.
            const Int64 count = std::clamp<Int64>(Param, 0, Int64(FIn.size() - FPos));
            FPos += size_t(count);
            return;
        }
        if (Word == u"u" && HasParam) {
            Flush();
            const Char c = Char(static_cast<uint16_t>(Param & 0xFFFF));
            Emit(c);
            FPending = State().UnicodeSkip;
            return;
        }
        // Inside a fallback the word is used up without taking effect, whatever it is.
        if (ConsumedAsFallback()) return;
        if (Word == u"uc") {
            State().UnicodeSkip = Integer(std::clamp<Int64>(Param, 0, 16));
            return;
        }
        if (Word == u"ansicpg" && HasParam) {
            SetCodePage(Integer(std::clamp<Int64>(Param, 0, 65535)));
            return;
        }
        if (Word == u"ansi") {
            SetCodePage(DefaultCodePage);
            return;
        }
        if (OneOf(SkippedDestinations, Word)) {
            // Earlier bytes are still document text and would be lost if they were flushed after
            // Skip is set.
            Flush();
            State().Skip = true;
            return;
        }
        for (const TWordChar& w : CharWords)
            if (w.Word == Word) {
                Flush();
                Emit(w.Value);
                return;
            }
        if (OneOf(BreakWords, Word)) {
            Flush();
            EmitBreak();
        } else if (OneOf(PageWords, Word)) {
            Flush();
            if (!FOut.empty() && FOut.back() != u'\n') EmitBreak();
        }
        // Every other word formats and has no text.
    }

    void SetCodePage(Integer CodePage) {
        // Bytes gathered before the switch must be decoded in the code page they were written
        // under.
        Flush();
        try {
            FEncoding.reset(TEncoding::GetEncoding(CodePage));
        } catch (const EEncodingError&) {
            // A code page this platform does not carry reads as the default.
            FEncoding.reset(TEncoding::GetEncoding(DefaultCodePage));
        }
    }

    // Decodes the \'hh bytes gathered so far, so multi-byte sequences stay
    // together.
    void Flush() {
        if (FBytes.empty()) return;
        // Reached when \'hh bytes come before any word that sets a code page.
        if (!FEncoding) FEncoding.reset(TEncoding::GetEncoding(DefaultCodePage));
        const String s = FEncoding->GetString(FBytes.data(), FBytes.size());
        FBytes.clear();
        for (Char c : s) Emit(c);
    }

    // A view, not a copy: the caller's text must stay alive and unchanged until Read returns.
    std::u16string_view FIn;
    size_t FPos = 0;
    std::vector<TGroupState> FStack;
    std::vector<Byte> FBytes;
    std::unique_ptr<TEncoding> FEncoding;
    Integer FPending = 0; // fallback characters of the last \uN still to skip
    String FOut;
};

// Compares the first five characters exactly, so leading blanks or capitals make it plain text;
// shorter input simply fails to match.
bool IsRtf(std::u16string_view S) { return S.substr(0, 5) == u"{\\rtf"; }

String PlainText(std::u16string_view Rtf) {
    if (!IsRtf(Rtf)) return String(Rtf);
    return TRtfPlainTextReader(Rtf).Read();
}

} // namespace

String RtfToPlainText(const String& Rtf) { return PlainText(Rtf); }

// Converts in place. Size counts Chars including room for the terminator, input ends at the first
// zero or at Size, and the result is the length without the terminator.
Integer RtfToPlainText(Char* Buffer, Integer Size) {
    if (!Buffer || Size <= 0) return 0;
    Integer length = 0;
    while (length < Size && Buffer[length] != 0) ++length;
    // The result is a string of its own, so the buffer it was read from can be overwritten below.
    const String text = PlainText(std::u16string_view(Buffer, size_t(length)));
    // Longer text is cut to leave room for the zero: with Size 4, an unterminated "abcd" comes
    // back as "abc" and the return value is 3.
    const Integer written = std::min<Integer>(Integer(text.size()), Size - 1);
    std::copy_n(text.data(), written, Buffer);
    Buffer[written] = 0;
    return written;
}

void TRtfTextReader::LoadFromStream(TStream* Stream) {
    if (!Stream) throw EArgumentException(u"No stream to read");
    // Reads from the current position, not from the start; a position at or past the end gives
    // empty text.
    const Int64 available = std::max<Int64>(0, Stream->GetSize() - Stream->GetPosition());
    TBytes bytes(static_cast<size_t>(available));
    if (available) Stream->ReadBuffer(bytes.data(), Integer(available));
    const TEncoding* encoding = IsValidUtf8(bytes.data(), bytes.size()) ? TEncoding::Default() : TEncoding::ANSI();
    // Assigned last, so an exception while reading or converting leaves the earlier text in place.
    FText = PlainText(encoding->GetString(bytes));
}

} // namespace velmora
