#include "platform/rtl/casing.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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
};

// Outside LocaleSetting so that a comparison reads it without the guard of
// a function's static.
constinit std::atomic<unsigned> gLocaleGeneration{1};

LocaleSetting& Locale() {
    static LocaleSetting setting;
    return setting;
}

// Plain text: ASCII letters and digits only. Where a collator orders these
// one by one (no contraction or expansion involves them, each letter equals
// its other case at the primary level, no two others do), it compares two
// plain texts by the primary places of their characters first, then, when
// it tells case apart, by the first difference in case, lower first: what
// the collator itself would answer, found without asking it. Whether a
// collator qualifies is asked of the collator when it opens.
struct PlainOrder {
    bool valid = false;
    bool canonical = false; // the places are 0-9 then a-z, as PlainPrefixKey counts them
    std::array<Byte, 128> rank{}; // 0: not plain; else the primary place
};

// The place PlainPrefixKey gives a plain character: 1-10 digits, 11-36 letters.
Byte CanonicalPlace(Char c) {
    if (c >= u'0' && c <= u'9') return Byte(c - u'0' + 1);
    if (c >= u'a' && c <= u'z') return Byte(c - u'a' + 11);
    if (c >= u'A' && c <= u'Z') return Byte(c - u'A' + 11);
    return 0;
}

bool IsPlain(Char c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Printable ASCII, space to tilde: what most stored texts are made of.
bool IsPrintable(Char c) { return c >= 0x20 && c < 0x7F; }

// A collator's contractions and expansions, read once when it opens: asking
// ICU for them builds the whole set each time, the slowest part of opening a
// collator, and the shortcut checks below need them several times over. They
// come from the locale's tailoring, not from the strength or case attributes,
// so the collators of one locale share one reading.
struct TailoringItem {
    bool failed = false;     // ICU could not give the item (a string too long for us)
    UChar32 start = 0, end = 0; // a range of single characters, when text is empty
    std::u16string text;     // a string the collator maps as one
};

struct TailoringSets {
    bool failed = true;
    std::vector<TailoringItem> contractions, expansions;
};

void ReadItems(const USet* set, std::vector<TailoringItem>& items) {
    const int32_t count = uset_getItemCount(set);
    items.reserve(std::size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        TailoringItem item;
        UChar buffer[64];
        UErrorCode e = U_ZERO_ERROR;
        const int32_t length = uset_getItem(set, i, &item.start, &item.end, buffer, 64, &e);
        if (U_FAILURE(e))
            item.failed = true;
        else if (length > 0)
            item.text.assign(reinterpret_cast<const Char*>(buffer), std::size_t(length));
        items.push_back(std::move(item));
    }
}

TailoringSets ReadTailoring(const UCollator* c) {
    TailoringSets sets;
    if (!c) return sets;
    UErrorCode err = U_ZERO_ERROR;
    USet* contractions = uset_openEmpty();
    USet* expansions = uset_openEmpty();
    ucol_getContractionsAndExpansions(c, contractions, expansions, 1, &err);
    sets.failed = U_FAILURE(err);
    if (!sets.failed) {
        ReadItems(contractions, sets.contractions);
        ReadItems(expansions, sets.expansions);
    }
    uset_close(contractions);
    uset_close(expansions);
    return sets;
}

// Whether ICU maps a string of Member characters through a contraction, or
// a Member character through an expansion: then a shortcut over those
// characters is off.
bool ContractionsTouch(const TailoringSets& sets, bool (*Member)(Char)) {
    if (sets.failed) return true;
    for (const std::vector<TailoringItem>* items : {&sets.contractions, &sets.expansions}) {
        for (const TailoringItem& item : *items) {
            if (item.failed) return true;
            if (!item.text.empty()) {
                bool members = true;
                for (Char ch : item.text) members = members && ch < 128 && Member(ch);
                if (members) return true;
            } else {
                for (UChar32 ch = item.start; ch <= item.end && ch < 128; ++ch)
                    if (Member(Char(ch))) return true;
            }
        }
    }
    return false;
}

PlainOrder PlainOrderOf(const UCollator* collator, const TailoringSets& sets) {
    PlainOrder order;
    // A Danish "aa" is a contraction of plain text: then the shortcut is off.
    if (!collator || ContractionsTouch(sets, IsPlain)) return order;
    UErrorCode err = U_ZERO_ERROR;
    UCollator* primary = ucol_clone(collator, &err);
    if (U_FAILURE(err) || !primary) return order;
    ucol_setStrength(primary, UCOL_PRIMARY);
    std::vector<Char> chars;
    for (Char c = 0; c < 128; ++c)
        if (IsPlain(c)) chars.push_back(c);
    auto compare = [primary](Char x, Char y) { return ucol_strcoll(primary, &x, 1, &y, 1); };
    std::stable_sort(chars.begin(), chars.end(), [&](Char x, Char y) { return compare(x, y) == UCOL_LESS; });
    Byte place = 0;
    bool ok = true;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || compare(chars[i - 1], chars[i]) != UCOL_EQUAL) ++place;
        order.rank[chars[i]] = place;
    }
    for (Char c = u'a'; c <= u'z' && ok; ++c) ok = order.rank[c] == order.rank[Char(c - 32)];
    // Nothing but a letter and its other case may share a place.
    ok = ok && place == 10 + 26;
    ucol_close(primary);
    order.valid = ok;
    order.canonical = ok;
    for (Char c = 0; c < 128 && order.canonical; ++c) order.canonical = order.rank[c] == CanonicalPlace(c);
    return order;
}

// The same for all of printable ASCII. Besides what the plain order asks,
// every printable character must weigh at the primary level (no ignorable
// spaces or punctuation) and digits must compare one by one (no numeric
// collation). Valid lets whole printable texts be compared by the places;
// Prefixes (no contraction even starts with a printable character) lets the
// places of a text's first characters stand for the text.
// A contraction may begin with a printable character and go on with others
// (root's "l" and a middle dot): a summary stops before such a starter when
// the contraction could reach past its end.
struct PrintableOrder {
    PlainOrder order;
    bool prefixes = false;
    std::array<bool, 128> starter{};
    int reach = 0; // the longest such contraction, less one
};

// The printable starters of contractions and how far the longest reaches;
// false when that cannot be told.
bool PrintableStarters(const TailoringSets& sets, PrintableOrder& order) {
    if (sets.failed) return false;
    for (const TailoringItem& item : sets.contractions) {
        if (item.failed) return false;
        if (!item.text.empty() && item.text[0] < 128 && IsPrintable(item.text[0])) {
            order.starter[item.text[0]] = true;
            order.reach = std::max(order.reach, int(item.text.size()) - 1);
        }
    }
    return true;
}

PrintableOrder PrintableOrderOf(const UCollator* collator, const TailoringSets& sets) {
    PrintableOrder result;
    if (!collator || ContractionsTouch(sets, IsPrintable)) return result;
    UErrorCode err = U_ZERO_ERROR;
    if (ucol_getAttribute(collator, UCOL_ALTERNATE_HANDLING, &err) != UCOL_NON_IGNORABLE ||
        ucol_getAttribute(collator, UCOL_NUMERIC_COLLATION, &err) != UCOL_OFF ||
        ucol_getAttribute(collator, UCOL_CASE_LEVEL, &err) != UCOL_OFF || U_FAILURE(err))
        return result;
    UCollator* primary = ucol_clone(collator, &err);
    if (U_FAILURE(err) || !primary) return result;
    ucol_setStrength(primary, UCOL_PRIMARY);
    std::vector<Char> chars;
    for (Char c = 0; c < 128; ++c)
        if (IsPrintable(c)) chars.push_back(c);
    auto compare = [primary](Char x, Char y) { return ucol_strcoll(primary, &x, 1, &y, 1); };
    bool ok = true;
    for (Char c : chars) ok = ok && ucol_strcoll(primary, &c, 1, nullptr, 0) == UCOL_GREATER;
    std::stable_sort(chars.begin(), chars.end(), [&](Char x, Char y) { return compare(x, y) == UCOL_LESS; });
    Byte place = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || compare(chars[i - 1], chars[i]) != UCOL_EQUAL) ++place;
        result.order.rank[chars[i]] = place;
    }
    for (Char c = u'a'; c <= u'z' && ok; ++c) ok = result.order.rank[c] == result.order.rank[Char(c - 32)];
    // Nothing but a letter and its other case may share a place.
    ok = ok && place == 95 - 26;
    ucol_close(primary);
    result.order.valid = ok;
    result.prefixes = ok && PrintableStarters(sets, result) && result.reach < CollationPrefixChars;
    return result;
}

// The answer for two plain texts, or false when one is not plain.
bool ComparePlain(const PlainOrder& order, std::u16string_view a, std::u16string_view b, bool caseSensitive,
                  Integer& result) {
    for (Char c : a)
        if (c >= 128 || !order.rank[c]) return false;
    for (Char c : b)
        if (c >= 128 || !order.rank[c]) return false;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Byte x = order.rank[a[i]], y = order.rank[b[i]];
        if (x != y) {
            result = x < y ? -1 : 1;
            return true;
        }
    }
    if (a.size() != b.size()) {
        result = a.size() < b.size() ? -1 : 1;
        return true;
    }
    result = 0;
    if (caseSensitive)
        for (std::size_t i = 0; i < n; ++i)
            if (a[i] != b[i]) { // the same letter in another case: lower first
                result = a[i] > b[i] ? -1 : 1;
                break;
            }
    return true;
}

// Reading the orders asks ICU for every contraction and expansion of the
// locale (about ten milliseconds, 90 M instructions); a thread that
// compares a few texts asks the collator directly, and reads them once it
// has compared enough texts for them to pay, or when a caller asks for keys
// or summaries. ICU's own path for Latin text answers a comparison in about
// 200 instructions, little more than the shortcut: the reading pays only
// after some 400,000 comparisons. Reading after 32,768 costs a program that
// compares many texts at most a tenth of the reading more than reading at
// once, and spares one that compares a few thousand the whole reading.
constexpr unsigned ComparisonsBeforeOrders = 32768;

struct Collators {
    unsigned generation = 0;
    std::unique_ptr<UCollator, CollatorDeleter> caseSensitive;
    std::unique_ptr<UCollator, CollatorDeleter> caseInsensitive;
    // Not valid (so unused) until read.
    PlainOrder plainSensitive, plainInsensitive;
    PrintableOrder printableSensitive, printableInsensitive;
    bool ordersRead = false;
    unsigned comparisonsWithoutOrders = 0;
    ~Collators();
};

struct CollatorAndOrder {
    UCollator* collator;
    const PlainOrder* plain;
    const PrintableOrder* printable;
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

// This thread's collators, current for the locale generation: the slow path
// of CollatorFor.
__attribute__((noinline)) Collators* ReopenCollators(unsigned gen);

// The thread's collators once opened, read without the call a shared
// library's thread-local object otherwise costs (the library is loaded
// with the program, so its few bytes of thread storage are set aside then).
__attribute__((tls_model("initial-exec"))) thread_local Collators* tCollators = nullptr;
// Set when the thread's collators are gone (the thread is ending): what its
// last destructors compare goes by code units, as without a collator.
__attribute__((tls_model("initial-exec"))) thread_local bool tCollatorsGone = false;

Collators::~Collators() {
    tCollators = nullptr;
    tCollatorsGone = true;
}

Collators* ReopenCollators(unsigned gen) {
    if (tCollatorsGone) return nullptr;
    thread_local Collators mine;
    if (mine.generation != gen) {
        std::string id;
        {
            LocaleSetting& setting = Locale();
            std::lock_guard<std::mutex> guard(setting.lock);
            id = setting.id;
        }
        mine.caseSensitive.reset(Open(id, true));
        mine.caseInsensitive.reset(Open(id, false));
        mine.plainSensitive = mine.plainInsensitive = PlainOrder();
        mine.printableSensitive = mine.printableInsensitive = PrintableOrder();
        mine.ordersRead = false;
        mine.comparisonsWithoutOrders = 0;
        mine.generation = gen;
    }
    tCollators = &mine;
    return &mine;
}

__attribute__((noinline)) void ReadOrders(Collators& mine) {
    // Both collators come from the same locale: one reading of its tailoring serves both.
    const TailoringSets sets =
        ReadTailoring(mine.caseSensitive ? mine.caseSensitive.get() : mine.caseInsensitive.get());
    mine.plainSensitive = PlainOrderOf(mine.caseSensitive.get(), sets);
    mine.plainInsensitive = PlainOrderOf(mine.caseInsensitive.get(), sets);
    mine.printableSensitive = PrintableOrderOf(mine.caseSensitive.get(), sets);
    mine.printableInsensitive = PrintableOrderOf(mine.caseInsensitive.get(), sets);
    mine.ordersRead = true;
}

// NeedOrders: the caller uses the orders themselves (keys, summaries).
inline CollatorAndOrder CollatorFor(bool caseSensitive, bool NeedOrders = false) {
    const unsigned gen = gLocaleGeneration.load(std::memory_order_acquire);
    Collators* mine = tCollators;
    if (!mine || mine->generation != gen) mine = ReopenCollators(gen);
    if (mine && !mine->ordersRead && (NeedOrders || ++mine->comparisonsWithoutOrders > ComparisonsBeforeOrders))
        ReadOrders(*mine);
    if (!mine) {
        static const PlainOrder none;
        static const PrintableOrder noneP;
        return CollatorAndOrder{nullptr, &none, &noneP};
    }
    return caseSensitive
               ? CollatorAndOrder{mine->caseSensitive.get(), &mine->plainSensitive, &mine->printableSensitive}
               : CollatorAndOrder{mine->caseInsensitive.get(), &mine->plainInsensitive, &mine->printableInsensitive};
}

Integer Collate(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
    const CollatorAndOrder found = CollatorFor(caseSensitive);
    UCollator* c = found.collator;
    if (!c) {
        int r = a.compare(b);
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
    Integer plain = 0;
    if (found.printable->order.valid && ComparePlain(found.printable->order, a, b, caseSensitive, plain))
        return plain;
    if (found.plain->valid && ComparePlain(*found.plain, a, b, caseSensitive, plain)) return plain;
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

UInt64 PlainPrefixKey(const String& s) {
    UInt64 key = UInt64(1) << 63;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Byte place = s[i] < 128 ? CanonicalPlace(s[i]) : 0;
        if (place == 0) return 0;
        if (i < 8) key |= UInt64(place) << (57 - 6 * i);
    }
    return key;
}

bool CollationOrdersPlainKeys(bool caseSensitive) {
    const CollatorAndOrder found = CollatorFor(caseSensitive, true);
    return found.collator && found.plain->valid && found.plain->canonical;
}

Integer AnsiCollate(std::u16string_view a, std::u16string_view b, bool caseSensitive) {
    return Collate(a, b, caseSensitive);
}

bool CollationOrdersRead() {
    const Collators* mine = tCollators;
    return mine && mine->ordersRead && mine->generation == gLocaleGeneration.load(std::memory_order_acquire);
}

bool CollationPrefixOf(std::u16string_view s, bool caseSensitive, TCollationPrefix& Prefix) {
    const CollatorAndOrder found = CollatorFor(caseSensitive, true);
    if (!found.collator || !found.printable->prefixes) return false;
    const PrintableOrder& printable = *found.printable;
    const auto& rank = printable.order.rank;
    std::size_t n = std::min<std::size_t>(s.size(), CollationPrefixChars);
    // One pass: every character covered must have a place, 7 bits each from
    // the top, the first nine in High and the rest in Low.
    UInt64 high = 0, low = 0;
    std::uint32_t upper = 0;
    const std::size_t inHigh = std::min<std::size_t>(n, 9);
    for (std::size_t i = 0; i < inHigh; ++i) {
        const Char c = s[i];
        if (c >= 128 || !rank[c]) return false;
        high = high << 7 | rank[c];
        upper |= std::uint32_t(Char(c - u'A') < 26) << i;
    }
    for (std::size_t i = inHigh; i < n; ++i) {
        const Char c = s[i];
        if (c >= 128 || !rank[c]) return false;
        low = low << 7 | rank[c];
        upper |= std::uint32_t(Char(c - u'A') < 26) << i;
    }
    high <<= 7 * (9 - inHigh);
    low <<= 7 * (9 - (n - inHigh));
    const bool complete = s.size() <= std::size_t(CollationPrefixChars);
    // A contraction that starts near the end may take in what follows:
    // the summary then stops before it.
    if (!complete)
        for (std::size_t i = n - std::min<std::size_t>(n, std::size_t(printable.reach)); i < n; ++i)
            if (printable.starter[s[i]]) {
                n = i;
                high &= n >= 9 ? ~UInt64(0) : ~((UInt64(1) << (63 - 7 * n)) - 1);
                low &= n <= 9 ? 0 : ~((UInt64(1) << (63 - 7 * (n - 9))) - 1);
                upper &= (std::uint32_t(1) << n) - 1;
                break;
            }
    Prefix.High = high;
    Prefix.Low = low;
    Prefix.Upper = upper;
    Prefix.Length = complete ? CollationPrefixChars : int(n);
    Prefix.Complete = complete;
    return true;
}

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
    gLocaleGeneration.fetch_add(1, std::memory_order_acq_rel);
}

std::string GetCollationLocale() {
    LocaleSetting& setting = Locale();
    std::lock_guard<std::mutex> guard(setting.lock);
    return setting.id;
}

} // namespace velmora
