#include "platform/rtl/casing.h"

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace velmora {

namespace {

Char AsciiUpper(Char c) { return (c >= u'a' && c <= u'z') ? Char(c - 32) : c; }
Char AsciiLower(Char c) { return (c >= u'A' && c <= u'Z') ? Char(c + 32) : c; }

template <typename Fn>
String ConvertCase(const String& s, Fn fn) {
    if (s.empty()) return s;
    String out(s.size() + 8, u'\0');
    UErrorCode err = U_ZERO_ERROR;
    int32_t n = fn(out.data(), static_cast<int32_t>(out.size()), s.data(), static_cast<int32_t>(s.size()), "", &err);
    if (err == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(n), u'\0');
        err = U_ZERO_ERROR;
        n = fn(out.data(), n, s.data(), static_cast<int32_t>(s.size()), "", &err);
    }
    if (U_FAILURE(err)) return s;
    out.resize(static_cast<size_t>(n));
    return out;
}

struct CollatorDeleter {
    void operator()(UCollator* c) const { ucol_close(c); }
};

// The locale is global; each thread keeps its own collators (ICU collators
// are not thread-safe) and reopens them when the locale generation moves on,
// so a comparison takes no lock.
struct LocaleSetting {
    std::mutex lock;
    std::string id = "en_US";
    std::atomic<unsigned> generation{1};
};

LocaleSetting& Locale() {
    static LocaleSetting setting;
    return setting;
}

struct Collators {
    unsigned generation = 0;
    std::unique_ptr<UCollator, CollatorDeleter> caseSensitive;
    std::unique_ptr<UCollator, CollatorDeleter> caseInsensitive;
};

UCollator* Open(const std::string& locale, bool caseSensitive) {
    UErrorCode err = U_ZERO_ERROR;
    UCollator* c = ucol_open(locale.c_str(), &err);
    if (U_FAILURE(err) || !c) {
        err = U_ZERO_ERROR;
        c = ucol_open("", &err);
    }
    if (!c) return nullptr;
    if (caseSensitive) {
        ucol_setStrength(c, UCOL_TERTIARY);
        ucol_setAttribute(c, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &err);
    } else {
        ucol_setStrength(c, UCOL_SECONDARY);
    }
    return c;
}

UCollator* CollatorFor(bool caseSensitive) {
    thread_local Collators mine;
    LocaleSetting& setting = Locale();
    unsigned gen = setting.generation.load(std::memory_order_acquire);
    if (mine.generation != gen) {
        std::string id;
        {
            std::lock_guard<std::mutex> guard(setting.lock);
            id = setting.id;
        }
        mine.caseSensitive.reset(Open(id, true));
        mine.caseInsensitive.reset(Open(id, false));
        mine.generation = gen;
    }
    return caseSensitive ? mine.caseSensitive.get() : mine.caseInsensitive.get();
}

Integer Collate(const String& a, const String& b, bool caseSensitive) {
    UCollator* c = CollatorFor(caseSensitive);
    if (!c) {
        int r = a.compare(b);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    UCollationResult r =
        ucol_strcoll(c, a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()));
    if (r == UCOL_EQUAL && caseSensitive) {
        // Canonically equal but different code units: keep a total order.
        int d = a.compare(b);
        return d < 0 ? -1 : (d > 0 ? 1 : 0);
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

} // namespace

String UpperCase(const String& s) {
    String r = s;
    for (Char& c : r) c = AsciiUpper(c);
    return r;
}

String LowerCase(const String& s) {
    String r = s;
    for (Char& c : r) c = AsciiLower(c);
    return r;
}

Char UpCase(Char c) { return AsciiUpper(c); }

Integer CompareStr(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return Integer(a[i]) - Integer(b[i]);
    return Integer(a.size()) - Integer(b.size());
}

Integer CompareText(const String& a, const String& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        Char x = AsciiUpper(a[i]), y = AsciiUpper(b[i]);
        if (x != y) return Integer(x) - Integer(y);
    }
    return Integer(a.size()) - Integer(b.size());
}

Boolean SameStr(const String& a, const String& b) { return a == b; }
Boolean SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }

String AnsiUpperCase(const String& s) { return ConvertCase(s, u_strToUpper); }
String AnsiLowerCase(const String& s) { return ConvertCase(s, u_strToLower); }

Integer AnsiCompareStr(const String& a, const String& b) { return Collate(a, b, true); }

// Texts that differ only in case (or in characters the locale ignores)
// compare equal, as the platform's case-insensitive collation.
Integer AnsiCompareText(const String& a, const String& b) { return Collate(a, b, false); }

Boolean AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }
Boolean AnsiSameStr(const String& a, const String& b) { return a == b; }

Char AnsiUpperChar(Char c) {
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    UChar32 u = u_toupper(c);
    return u <= 0xFFFF ? Char(u) : c;
}

Char AnsiLowerChar(Char c) {
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    UChar32 u = u_tolower(c);
    return u <= 0xFFFF ? Char(u) : c;
}

Boolean IsUnicodeLetter(Char c) { return u_isalpha(c); }

Boolean IsUnicodeLetterOrDigit(Char c) { return u_isalnum(c); }

void SetCollationLocale(const std::string& localeId) {
    LocaleSetting& setting = Locale();
    {
        std::lock_guard<std::mutex> guard(setting.lock);
        if (setting.id == localeId) return;
        setting.id = localeId;
    }
    setting.generation.fetch_add(1, std::memory_order_acq_rel);
}

std::string GetCollationLocale() {
    LocaleSetting& setting = Locale();
    std::lock_guard<std::mutex> guard(setting.lock);
    return setting.id;
}

} // namespace velmora
