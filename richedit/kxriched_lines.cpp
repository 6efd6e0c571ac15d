// The rich edit's lines and its stream loader: the paragraphs are read and
// written whole, and streams of RTF or of text in any common encoding come
// in through a loader that knows one from the other and makes every line
// end a CR LF, wherever the blocks it is read in happen to split it.
#include "richedit/kxriched.h"

#include "platform/classes/publishing.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/messages.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

LRESULT Send(TkxCustomRichEdit* Edit, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) {
    return SendMessage(Edit->GetHandle(), Msg, wp, lp);
}

Integer HardLineCount(TkxCustomRichEdit* Edit) { return Integer(Send(Edit, EM_GETHARDLINECOUNT)); }

Integer HardLineStart(TkxCustomRichEdit* Edit, Integer Line) {
    return Integer(Send(Edit, EM_HARDLINEINDEX, WPARAM(Line)));
}

Integer HardLineLength(TkxCustomRichEdit* Edit, Integer Start) {
    return Integer(Send(Edit, EM_HARDLINELENGTH, WPARAM(Start)));
}

void ReplaceRange(TkxCustomRichEdit* Edit, Integer From, Integer To, const String& S) {
    Send(Edit, EM_SETSEL, WPARAM(From), LPARAM(To));
    Send(Edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(S.c_str()));
}

// ---- the stream loader's pieces

constexpr std::size_t kReadBlock = 4096;

// Whether Bytes from At is valid UTF-8 (overlong forms and surrogates refused).
Boolean IsValidUtf8(const std::vector<Byte>& Bytes, std::size_t At) {
    std::size_t i = At;
    const std::size_t n = Bytes.size();
    while (i < n) {
        const Byte b = Bytes[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t more = 0;
        std::uint32_t cp = 0;
        if ((b & 0xE0) == 0xC0) more = 1, cp = b & 0x1F;
        else if ((b & 0xF0) == 0xE0) more = 2, cp = b & 0x0F;
        else if ((b & 0xF8) == 0xF0) more = 3, cp = b & 0x07;
        else return false;
        // the sequence needs its continuation bytes i + 1 .. i + more
        if (i + more >= n) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const Byte c = Bytes[i + k];
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

Boolean StartsWith(const std::vector<Byte>& Bytes, std::size_t At, const char* Text, std::size_t Length) {
    if (Bytes.size() < At + Length) return false;
    for (std::size_t i = 0; i < Length; ++i)
        if (Bytes[At + i] != Byte(Text[i])) return false;
    return true;
}

// What a stream holds, read from its first bytes.
struct TSourceText {
    Boolean Rtf = false;
    // the bytes the control reads as RTF (byte-order marks of 8-bit RTF
    // dropped, 16-bit RTF little-endian after its mark)
    std::vector<Byte> RtfBytes;
};

// The text of Bytes: by its byte-order mark, else UTF-8 when it is valid
// UTF-8, else in the ANSI code page.
String DecodeText(const std::vector<Byte>& Bytes) {
    const TBytes all(Bytes.begin(), Bytes.end());
    TEncoding* encoding = nullptr;
    Integer mark = 0;
    if (StartsWith(Bytes, 0, "\xEF\xBB\xBF", 3)) encoding = TEncoding::UTF8(), mark = 3;
    else if (StartsWith(Bytes, 0, "\xFF\xFE", 2)) encoding = TEncoding::Unicode(), mark = 2;
    else if (StartsWith(Bytes, 0, "\xFE\xFF", 2)) encoding = TEncoding::BigEndianUnicode(), mark = 2;
    else encoding = IsValidUtf8(Bytes, 0) ? TEncoding::UTF8() : TEncoding::ANSI();
    return encoding->GetString(all, mark, Integer(all.size()) - mark);
}

TSourceText ReadSource(const std::vector<Byte>& Bytes) {
    TSourceText s;
    if (StartsWith(Bytes, 0, "\xEF\xBB\xBF{\\rtf", 8)) {
        s.Rtf = true;
        s.RtfBytes.assign(Bytes.begin() + 3, Bytes.end());
    } else if (StartsWith(Bytes, 0, "{\\rtf", 5)) {
        s.Rtf = true;
        s.RtfBytes = Bytes;
    } else if (StartsWith(Bytes, 0, "\xFF\xFE{\0\\\0r\0t\0f\0", 12)) {
        s.Rtf = true;
        s.RtfBytes = Bytes;
    } else if (StartsWith(Bytes, 0, "\xFE\xFF\0{\0\\\0r\0t\0f", 12)) {
        // the control reads 16-bit RTF little-endian
        s.Rtf = true;
        s.RtfBytes = Bytes;
        for (std::size_t i = 0; i + 1 < s.RtfBytes.size(); i += 2) std::swap(s.RtfBytes[i], s.RtfBytes[i + 1]);
    }
    return s;
}

// Hands text to the control in the blocks it asks for, each line end made a
// CR LF. A CR that ends one block and the LF that starts the next are one
// line end: the CR's CR LF is written at once and the LF is then skipped.
struct TTextFeed {
    const String* Text = nullptr;
    std::size_t At = 0;
    Boolean AfterCR = false;

    LONG Next(Byte* Buffer, LONG Size) {
        // each unit read may become two: read at most a quarter of the bytes' worth
        const std::size_t room = std::size_t(std::max<LONG>(Size, 0)) / (2 * sizeof(Char));
        std::vector<Char> out;
        out.reserve(room * 2);
        const std::size_t end = std::min(Text->size(), At + room);
        for (; At < end; ++At) {
            const Char c = (*Text)[At];
            if (c == u'\n') {
                // the LF of a CR LF whose CR LF is written already
                if (!AfterCR) {
                    out.push_back(u'\r');
                    out.push_back(u'\n');
                }
                AfterCR = false;
            } else if (c == u'\r') {
                out.push_back(u'\r');
                out.push_back(u'\n');
                AfterCR = true;
            } else {
                out.push_back(c);
                AfterCR = false;
            }
        }
        std::memcpy(Buffer, out.data(), out.size() * sizeof(Char));
        return LONG(out.size() * sizeof(Char));
    }
};

struct TBytesFeed {
    const std::vector<Byte>* Bytes = nullptr;
    std::size_t At = 0;

    LONG Next(Byte* Buffer, LONG Size) {
        const std::size_t take = std::min(Bytes->size() - At, std::size_t(std::max<LONG>(Size, 0)));
        std::memcpy(Buffer, Bytes->data() + At, take);
        At += take;
        return LONG(take);
    }
};

template <class Feed>
DWORD FeedCallback(DWORD_PTR Cookie, Byte* Buffer, LONG Size, LONG* Done) {
    try {
        *Done = reinterpret_cast<Feed*>(Cookie)->Next(Buffer, Size);
        return 0;
    } catch (...) {
        *Done = 0;
        return 1;
    }
}

// Streams Feed into the control; answers the control's error (0: none).
template <class Feed>
DWORD StreamFeed(TkxCustomRichEdit* Edit, Feed& Source, UINT Format) {
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&Source);
    es.pfnCallback = &FeedCallback<Feed>;
    Send(Edit, EM_STREAMIN, Format, reinterpret_cast<LPARAM>(&es));
    return es.dwError;
}

} // namespace

// ---- TkxRichEditStrings

TkxRichEditStrings::~TkxRichEditStrings() = default;

Boolean TkxRichEditStrings::UsePlatformLines() const { return RichEdit->PatchOn(12) || RichEdit->GetPlainText(); }

Integer TkxRichEditStrings::GetCount() const { return RichEdit->ILines()->GetCount(); }

String TkxRichEditStrings::Get(Integer Index) const {
    // The platform's line list reads the whole paragraph, however long.
    return RichEdit->ILines()->Get(Index);
}

void TkxRichEditStrings::Put(Integer Index, const String& S) {
    if (Index < 0 || Index >= GetCount()) return;
    const Integer start = HardLineStart(RichEdit, Index);
    ReplaceRange(RichEdit, start, start + HardLineLength(RichEdit, start), AdjustLineBreaks(S, tlbsCRLF));
}

void TkxRichEditStrings::Insert(Integer Index, const String& S) {
    if (Index < 0) return;
    const String line = AdjustLineBreaks(S, tlbsCRLF);
    if (Index < HardLineCount(RichEdit)) {
        const Integer at = HardLineStart(RichEdit, Index);
        ReplaceRange(RichEdit, at, at, line + u"\r\n");
        return;
    }
    // after the last line: only a line that exists and holds text takes one
    if (Index - 1 >= HardLineCount(RichEdit)) return;
    const Integer start = HardLineStart(RichEdit, Index - 1);
    const Integer length = HardLineLength(RichEdit, start);
    if (length <= 0) return;
    ReplaceRange(RichEdit, start + length, start + length, u"\r\n" + line);
}

void TkxRichEditStrings::Delete(Integer Index) { RichEdit->ILines()->Delete(Index); }

void TkxRichEditStrings::Clear() { RichEdit->ILines()->Clear(); }

void TkxRichEditStrings::AddStrings(TStrings* Strings) {
    if (!Strings || Strings->GetCount() == 0) return;
    TNotifyEvent selectionChange = std::move(RichEdit->OnSelectionChange);
    RichEdit->OnSelectionChange = nullptr;
    try {
        // The lines go in at once where Add would put them one by one: at
        // the start of an empty last line, each with its break, or after a
        // last line that has text, each after a break.
        const Integer count = GetCount();
        const Boolean afterText = count >= HardLineCount(RichEdit);
        String block;
        for (Integer i = 0; i < Strings->GetCount(); ++i) {
            const String line = AdjustLineBreaks(Strings->Get(i), tlbsCRLF);
            block += afterText ? u"\r\n" + line : line + u"\r\n";
        }
        Integer at = 0;
        if (afterText) {
            const Integer start = HardLineStart(RichEdit, count - 1);
            at = start + HardLineLength(RichEdit, start);
        } else {
            at = HardLineStart(RichEdit, count);
        }
        ReplaceRange(RichEdit, at, at, block);
    } catch (...) {
        RichEdit->OnSelectionChange = std::move(selectionChange);
        throw;
    }
    RichEdit->OnSelectionChange = std::move(selectionChange);
}

void TkxRichEditStrings::SetUpdateState(Boolean Updating) {
    if (!RichEdit->GetShowing() || !RichEdit->HandleAllocated()) return;
    Send(RichEdit, WM_SETREDRAW, Updating ? 0 : 1);
    if (!Updating) {
        RichEdit->Refresh();
        RichEdit->Perform(CM_TEXTCHANGED, 0, 0);
    }
}

void TkxRichEditStrings::SetTextStr(const String& Value) {
    // What the base class makes line by line, each line ended by a break,
    // set in one go; the change is not announced.
    String text = AdjustLineBreaks(Value, tlbsCRLF);
    if (!text.empty() && !text.ends_with(u"\r\n")) text += u"\r\n";
    const LPARAM mask = Send(RichEdit, EM_GETEVENTMASK);
    Send(RichEdit, EM_SETEVENTMASK, 0, mask & ~LPARAM(ENM_CHANGE));
    try {
        // inserted as the text it is, even where it reads like RTF
        RichEdit->ILines()->Clear();
        if (!text.empty()) ReplaceRange(RichEdit, 0, 0, text);
    } catch (...) {
        Send(RichEdit, EM_SETEVENTMASK, 0, mask);
        throw;
    }
    Send(RichEdit, EM_SETEVENTMASK, 0, mask);
}

void TkxRichEditStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
    if (UsePlatformLines()) {
        RichEdit->ILines()->LoadFromFile(FileName, Encoding);
        return;
    }
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&file, Encoding);
}

void TkxRichEditStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
    if (UsePlatformLines()) {
        RichEdit->ILines()->LoadFromStream(Stream, Encoding);
        return;
    }
    RichEdit->LoadPacketsFromStream(Stream, false, 0);
}

void TkxRichEditStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
    TFileStream file(FileName, fmCreate);
    SaveToStream(&file, Encoding);
}

void TkxRichEditStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
    if (RichEdit->GetSaveFormat() == kxrsfPlainTextUnicode) RichEdit->ILines()->SaveToStream(Stream, TEncoding::Unicode());
    else RichEdit->ILines()->SaveToStream(Stream, Encoding);
}

// ---- the stream loader

void TkxCustomRichEdit::LoadPacketsFromStream(TStream* Stream, Boolean SelectionOnly, Integer NumPackets) {
    (void)NumPackets;
    if (!Stream) throw EInvalidOperation(u"The rich edit has no stream to load");
    TClass conversionClass = GetDefaultConverter();
    const std::unique_ptr<TConversion> conversion(static_cast<TConversion*>(conversionClass->CreateDefault()));
    // The rest of the stream, through the conversion, in blocks.
    std::vector<Byte> bytes;
    Byte block[kReadBlock];
    try {
        for (;;) {
            const Integer n = conversion->ConvertReadStream(Stream, block, Integer(sizeof(block)));
            if (n <= 0) break;
            if (n > Integer(sizeof(block))) throw EReadError(u"The conversion read more than it was asked");
            bytes.insert(bytes.end(), block, block + n);
        }
    } catch (const Exception& e) {
        // a stream that cannot be read is a load that failed
        throw EOutOfResources(u"The rich edit could not load the stream: " + e.Message());
    }
    const UINT selection = SelectionOnly ? SFF_SELECTION : 0;
    const TSourceText source = ReadSource(bytes);
    if (source.Rtf && !GetPlainText()) {
        TBytesFeed feed{&source.RtfBytes, 0};
        const DWORD error = StreamFeed(this, feed, SF_RTF | selection);
        if (error == 0 || SelectionOnly) {
            if (error != 0) throw EOutOfResources(u"The rich edit could not load the stream");
            return;
        }
        // RTF the control cannot read comes in as the text it is
    }
    const String text = DecodeText(bytes);
    TTextFeed feed{&text, 0, false};
    if (StreamFeed(this, feed, SF_TEXT | SF_UNICODE | selection) != 0)
        throw EOutOfResources(u"The rich edit could not load the stream");
}

} // namespace velmora
