// A text converter for plain text: a library of the published converter
// interface (platform/windows/textconverters.h) that another program loads
// by the path its registration names. It reads a text file in the encoding
// its byte-order mark names (UTF-8, UTF-16 little- or big-endian), else as
// UTF-8 when the bytes are valid UTF-8, else in code page 1252, and gives
// the rich edit RTF; it writes the rich edit's text back as UTF-8 with a
// byte-order mark. A NUL character is not text: the import stops there with
// "invalid data", after delivering what came before it.
//
// Built in three forms for the tests: the converter itself, one that lacks
// its import entry point (TEXTCONV_NO_IMPORT) and one whose initialisation
// fails (TEXTCONV_FAIL_INIT). TextConvGetTrace lets a test see the calls.
#include "platform/richtext/rtftotext.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/textconverters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

using namespace velmora;

namespace {

// What a test can see of the calls made.
struct TTextConvTrace {
    std::int32_t Inits = 0;
    std::int32_t Uninits = 0;
    std::int32_t Pieces = 0;        // RtfOut calls of the last import
    std::int32_t Percents[64] = {}; // the first of their percentages
    std::int32_t Reads = 0;         // RtfIn calls of the last export
};

TTextConvTrace Trace;

// The zero-terminated ANSI text of a handle.
String TextOf(HGLOBAL h) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (!p) return String();
    const std::size_t size = GlobalSize(h);
    const std::size_t length = strnlen(p, size);
    String s = TEncoding::ANSI()->GetString(reinterpret_cast<const Byte*>(p), length);
    GlobalUnlock(h);
    return s;
}

// The file's bytes; False when it cannot be opened (Code -1) or read (-2).
bool ReadFile(const String& Name, std::string& Bytes, FCE& Code) {
    std::FILE* f = std::fopen(StringToUtf8(Name).c_str(), "rb");
    if (!f) {
        Code = fceOpenInFileErr;
        return false;
    }
    char chunk[8192];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        Bytes.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        Code = fceReadErr;
        return false;
    }
    return true;
}

bool StartsWith(const std::string& S, const char* Mark, std::size_t Length) {
    return S.size() >= Length && std::memcmp(S.data(), Mark, Length) == 0;
}

// The text of the file's bytes, in the encoding they are in.
String Decode(const std::string& Bytes) {
    auto bytesFrom = [&](std::size_t Skip) {
        return TBytes(Bytes.begin() + std::ptrdiff_t(Skip), Bytes.end());
    };
    if (StartsWith(Bytes, "\xEF\xBB\xBF", 3)) return Utf8ToString(std::string_view(Bytes).substr(3));
    if (StartsWith(Bytes, "\xFF\xFE", 2)) return TEncoding::Unicode()->GetString(bytesFrom(2));
    if (StartsWith(Bytes, "\xFE\xFF", 2)) return TEncoding::BigEndianUnicode()->GetString(bytesFrom(2));
    String utf8 = Utf8ToString(Bytes);
    if (StringToUtf8(utf8) == Bytes) return utf8;
    return TEncoding::ANSI()->GetString(bytesFrom(0));
}

// RTF of the text up to its first NUL (Stopped then True).
[[maybe_unused]] std::string RtfOf(const String& Text, bool& Stopped) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fnil Liberation Sans;}}\\f0\\fs20 ";
    TEncoding* ansi = TEncoding::ANSI();
    Stopped = false;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        if (c == 0) {
            Stopped = true;
            return rtf;
        }
        if (c == u'\r') {
            if (i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
            rtf += "\\par\n";
        } else if (c == u'\n') {
            rtf += "\\par\n";
        } else if (c == u'\t') {
            rtf += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            rtf += '\\';
            rtf += char(c);
        } else if (c >= 0x20 && c < 0x80) {
            rtf += char(c);
        } else if (c < 0x20) {
            // Other controls are not text a document shows.
        } else {
            TBytes b = ansi->GetBytes(String(1, c));
            if (b.size() == 1 && b[0] != '?' && ansi->GetString(b) == String(1, c)) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\'%02x", b[0]);
                rtf += hex;
            } else {
                rtf += "\\u" + std::to_string(std::int16_t(c)) + "?";
            }
        }
    }
    rtf += "}";
    return rtf;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) std::int32_t InitConverter32(HWND, const char16_t*) {
    ++Trace.Inits;
#ifdef TEXTCONV_FAIL_INIT
    return 0;
#else
    return 1;
#endif
}

__attribute__((visibility("default"))) void UninitConverter() {
    ++Trace.Uninits;
}

__attribute__((visibility("default"))) FCE IsFormatCorrect32(HGLOBAL ghszFile, HGLOBAL) {
    std::string bytes;
    FCE code = fceNoErr;
    if (!ReadFile(TextOf(ghszFile), bytes, code)) return code;
    return Decode(bytes).find(Char(0)) == String::npos ? 1 : 0;
}

#ifndef TEXTCONV_NO_IMPORT
__attribute__((visibility("default"))) FCE ForeignToRtf32(HGLOBAL hFile, void*, HGLOBAL hBuffer, HGLOBAL, HGLOBAL,
                                                          PFN_RTFOUT OutFunction) {
    Trace.Pieces = 0;
    std::string bytes;
    FCE code = fceNoErr;
    if (!ReadFile(TextOf(hFile), bytes, code)) return code;
    bool stopped = false;
    const std::string rtf = RtfOf(Decode(bytes), stopped);
    const std::size_t room = GlobalSize(hBuffer);
    if (room == 0) return fceNoMemory;
    for (std::size_t done = 0; done < rtf.size();) {
        const std::size_t piece = std::min(room, rtf.size() - done);
        char* buffer = static_cast<char*>(GlobalLock(hBuffer));
        if (!buffer) return fceNoMemory;
        std::memcpy(buffer, rtf.data() + done, piece);
        GlobalUnlock(hBuffer);
        done += piece;
        const std::int32_t percent = std::int32_t(done * 100 / rtf.size());
        if (Trace.Pieces < 64) Trace.Percents[Trace.Pieces] = percent;
        ++Trace.Pieces;
        if (std::int32_t answer = OutFunction(std::int32_t(piece), percent)) return FCE(answer);
    }
    return stopped ? fceInvalidFile : fceNoErr;
}
#endif

__attribute__((visibility("default"))) FCE RtfToForeign32(HGLOBAL hFile, void*, HGLOBAL hBuffer, HGLOBAL,
                                                          PFN_RTFIN InFunction) {
    Trace.Reads = 0;
    std::string rtf;
    for (;;) {
        ++Trace.Reads;
        const std::int32_t n = InFunction(0, 0);
        if (n < 0) return FCE(n);
        if (n == 0) break;
        if (std::size_t(n) > GlobalSize(hBuffer)) return fceInvalidFile;
        const char* buffer = static_cast<const char*>(GlobalLock(hBuffer));
        if (!buffer) return fceNoMemory;
        rtf.append(buffer, std::size_t(n));
        GlobalUnlock(hBuffer);
    }
    const TBytes rtfBytes(rtf.begin(), rtf.end());
    const std::string text = "\xEF\xBB\xBF" + StringToUtf8(RtfToPlainText(TEncoding::ANSI()->GetString(rtfBytes)));
    std::FILE* f = std::fopen(StringToUtf8(TextOf(hFile)).c_str(), "wb");
    if (!f) return fceOpenOutFileErr;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    const bool closed = std::fclose(f) == 0;
    return written && closed ? fceNoErr : fceWriteErr;
}

__attribute__((visibility("default"))) std::int32_t CchFetchLpszError(std::int32_t fce, char* lpszError,
                                                                      std::int32_t cb) {
    // Only the code this converter gives for its own reason has a text here.
    if (fce != fceInvalidFile || !lpszError || cb <= 0) return 0;
    const char text[] = "The file holds a NUL character: it is not plain text";
    const std::size_t n = std::min(std::size_t(cb) - 1, sizeof text - 1);
    std::memcpy(lpszError, text, n);
    lpszError[n] = 0;
    return std::int32_t(n);
}

__attribute__((visibility("default"))) const TTextConvTrace* TextConvGetTrace() {
    return &Trace;
}

} // extern "C"
