/*
 * Converts between UTF-8 and UTF-16 through single code points: each direction decodes and checks
 * one code point, then hands it to the matching Append helper. Input that does not decode yields
 * U+FFFD and decoding goes on, so neither direction reports an error. HasUnpairedSurrogate applies
 * the same pairing test as StringToUtf8, and callers can use it beforehand to learn whether that
 * conversion would lose anything.
 */
#include "platform/rtl/unicode.h"

namespace velmora {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Expects a valid code point, since surrogates and values past 0x10FFFF are not checked here.
// U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower ten bits 0x200 give
// DE00.
void AppendUtf16(String& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<Char>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<Char>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<Char>(0xDC00 + (cp & 0x3FF)));
    }
}

// The lead byte's high bits announce the length and each further byte carries six bits: U+20AC
// becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

String Utf8ToString(std::string_view in) {
    // A run of ASCII (most texts are all of it) is one char per byte,
    // written in place; decoding goes on from the first byte that is not.
    String out;
    out.reserve(in.size());
    out.resize(in.size());
    // Read as unsigned, because with a signed char bytes from 0x80 up would be negative and pass
    // the ASCII test.
    const auto* from = reinterpret_cast<const unsigned char*>(in.data());
    Char* to = out.data();
    const size_t n = in.size();
    size_t i = 0;
    while (i < n && from[i] < 0x80) {
        to[i] = Char(from[i]);
        ++i;
    }
    if (i == n) return out;
    // Drops the unwritten tail but keeps the ASCII prefix and the capacity, so the loop below can
    // append.
    out.resize(i);
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        size_t len;
        if (c < 0x80) { cp = c; len = 1; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
        else { out.push_back(kReplacement); ++i; continue; }
        // Only one byte is skipped, so the remainder is examined afresh: a final E2 82 gives two
        // U+FFFD.
        if (i + len > in.size()) { out.push_back(kReplacement); ++i; continue; }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(in[i + k]);
            if ((cc & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Reject overlong forms, surrogates and values past the Unicode range.
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and is refused as overlong.
        if (!ok || cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            // Moving on by a single byte keeps valid text after a broken lead byte: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        AppendUtf16(out, cp);
        i += len;
    }
    return out;
}

std::string StringToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // For D83D DE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement; // a lone surrogate
        }
        AppendUtf8(out, c);
    }
    return out;
}

// A high surrogate directly followed by a low one is skipped as a pair; any other surrogate,
// including a low one that comes first, answers true.
bool HasUnpairedSurrogate(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        Char c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

} // namespace velmora
