// FormatDateTime and the routines built on it.
//
// A format is compiled once into a list of steps (literal text, a number of
// so many digits, a name, a separator, the am/pm marker) with the locale's
// nested formats (c, ddddd, dddddd, t, tt) expanded in place, and kept in a
// small per-thread cache keyed by the format's text. The compiled steps read
// the names and separators from the settings at every call; a nested format
// that was expanded is remembered with its text, so changing the settings'
// formats compiles the format again.
#include "platform/rtl/datetime.h"
#include "platform/rtl/datetime_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

using Fmt = std::u16string_view;

Char AsciiUpper(Char c) {
    return c >= u'a' && c <= u'z' ? Char(c - 32) : c;
}

bool StartsWithText(Fmt s, size_t at, Fmt word) {
    if (s.size() - at < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (AsciiUpper(s[at + k]) != word[k]) return false;
    return true;
}

// The length of the am/pm marker at `at` ("am/pm", "a/p" or "ampm"), or 0.
size_t AmPmMarkerAt(Fmt s, size_t at) {
    if (StartsWithText(s, at, u"AM/PM")) return 5;
    if (StartsWithText(s, at, u"A/P")) return 3;
    if (StartsWithText(s, at, u"AMPM")) return 4;
    return 0;
}

// Quoted text runs to the matching quote, or to the end when unterminated.
size_t QuoteEnd(Fmt s, size_t open) {
    size_t close = s.find(s[open], open + 1);
    return close == Fmt::npos ? s.size() : close;
}

// Hours show on the 12-hour clock when the format holds an am/pm marker
// outside quoted text.
bool UsesTwelveHourClock(Fmt s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\'' || s[i] == u'"')
            i = QuoteEnd(s, i);
        else if ((s[i] == u'a' || s[i] == u'A') && AmPmMarkerAt(s, i) != 0)
            return true;
    }
    return false;
}

enum class TStepKind : std::uint8_t {
    Literal,      // Pool[A, A + B)
    DateSeparator,
    TimeSeparator,
    Number,       // Field, at least Digits digits
    // What the steps of numbers become once compiled, for the run to write
    // them without dividing: a group as two digits, a group as one or two,
    // the year as four, the milliseconds as three.
    GroupPair,
    GroupShort,
    Year4,
    MSec3,
    ShortDayName,
    LongDayName,
    ShortMonthName,
    LongMonthName,
    AmPmLiteral,  // am: Pool[A, A + B), pm: Pool[C, C + B)
    AmPmSettings, // the settings' TimeAMString / TimePMString
    SkipUnlessTime // the next A steps only when the value has a time
};

enum class TField : std::uint8_t { Day, Month, Year, Year2, Hour, Hour12, Min, Sec, MSec };

struct TStep {
    TStepKind Kind;
    TField Field = TField::Day;
    std::uint8_t Digits = 1;
    TDigitsOf Group = TDigitsOf::Day; // of GroupPair and GroupShort
    std::uint32_t A = 0, B = 0, C = 0;
};

// The parts written into a template: two digits at At (a fixed-width
// number is one or two such pairs and, for milliseconds, one more digit),
// a separator at At, or the am or pm text (Pool at Am or Pm, Width long).
struct TDigitsPatch {
    std::uint32_t At;
    TDigitsOf Of;
};
struct TSeparatorPatch {
    std::uint32_t At;
    bool Time;
};
struct TAmPmPatch {
    std::uint32_t At, Am, Pm, Width;
};

// The settings' formats a compiled format expanded, with the text each had.
enum TNested : std::uint8_t { nsShortDate, nsLongDate, nsShortTime, nsLongTime, nsCount };

struct TCompiledFormat {
    std::vector<TStep> Steps;
    String Pool;
    std::array<String, nsCount> NestedText;
    std::uint8_t NestedUsed = 0; // bits of TNested
    // The same, in the order first met, for the check at every call.
    std::array<TNested, nsCount> NestedList{};
    std::uint8_t NestedCount = 0;
    // The steps that read names or the settings' am/pm strings, whose
    // lengths are known only when the format runs.
    std::vector<std::uint32_t> NameSteps;
    // The longest text the other steps can make.
    size_t MaxLength = 0;
    // A format whose every part has one width (yyyy, mm, dd, hh, nn, ss,
    // zzz, separators, literal text, am/pm as written) makes text of one
    // length: its template with the parts written into their places.
    bool FixedWidth = false;
    String Template;
    std::vector<TDigitsPatch> Pairs, Digits;
    std::vector<TAmPmPatch> AmPms;
    // The template holds the separators of the settings it was made with;
    // only other settings' separators are written in at the call.
    std::vector<TSeparatorPatch> Separators;
    Char TemplateDateSeparator = 0, TemplateTimeSeparator = 0;
};

// In the order of TNested.
constexpr String TFormatSettings::*kNestedFormats[] = {&TFormatSettings::ShortDateFormat, &TFormatSettings::LongDateFormat,
                                                        &TFormatSettings::ShortTimeFormat, &TFormatSettings::LongTimeFormat};

const String& NestedOf(const TFormatSettings& s, TNested n) {
    return s.*kNestedFormats[n];
}

// Compiles a format as the formatter of old read it: the same tokens, the
// same rule for minutes after hours, nested formats two levels deep at most
// (so a locale format that names itself cannot loop).
class TFormatCompiler {
public:
    TFormatCompiler(const TFormatSettings& settings, TCompiledFormat& out) : FSettings(settings), FOut(out) {}

    void Compile(Fmt format, int depth) {
        const bool twelveHour = UsesTwelveHourClock(format);
        // The last specifier read, for the minutes-after-hours rule;
        // separators and literal text leave it.
        Char lastToken = 0;
        size_t i = 0;
        while (i < format.size()) {
            Char c = format[i];
            if (c == u'\'' || c == u'"') {
                size_t end = QuoteEnd(format, i);
                Literal(format.substr(i + 1, end - i - 1));
                i = end + 1;
                continue;
            }
            Char token = AsciiUpper(c);
            if (token < u'A' || token > u'Z') {
                if (c == u'/')
                    Add({TStepKind::DateSeparator});
                else if (c == u':')
                    Add({TStepKind::TimeSeparator});
                else
                    Literal(format.substr(i, 1));
                ++i;
                continue;
            }
            if (token == u'A') {
                size_t marker = AmPmMarkerAt(format, i);
                if (marker == 5 || marker == 3) {
                    // As written: "am"/"pm" or "a"/"p" of the format itself.
                    const size_t width = marker == 5 ? 2 : 1;
                    const std::uint32_t am = PoolAdd(format.substr(i, width));
                    const std::uint32_t pm = PoolAdd(format.substr(i + (marker == 5 ? 3 : 2), width));
                    TStep step{TStepKind::AmPmLiteral};
                    step.A = am;
                    step.B = std::uint32_t(width);
                    step.C = pm;
                    Add(step);
                } else if (marker == 4) {
                    Add({TStepKind::AmPmSettings});
                } else {
                    Literal(format.substr(i, 1));
                    ++i;
                    continue;
                }
                lastToken = token;
                i += marker;
                continue;
            }
            size_t count = 1;
            while (i + count < format.size() && AsciiUpper(format[i + count]) == token)
                ++count;
            if (token == u'M' && lastToken == u'H' && count <= 2) token = u'N';
            switch (token) {
            case u'C': {
                Nested(nsShortDate, depth);
                // The time part only for a value that has one.
                const size_t skip = FOut.Steps.size();
                TStep guard{TStepKind::SkipUnlessTime};
                Add(guard);
                Literal(u" ");
                Nested(nsLongTime, depth);
                FOut.Steps[skip].A = std::uint32_t(FOut.Steps.size() - skip - 1);
                FMayJoin = false; // text after the group is not part of it
                break;
            }
            case u'D':
                switch (count) {
                case 1: Number(TField::Day, 1); break;
                case 2: Number(TField::Day, 2); break;
                case 3: Add({TStepKind::ShortDayName}); break;
                case 4: Add({TStepKind::LongDayName}); break;
                case 5: Nested(nsShortDate, depth); break;
                default: Nested(nsLongDate, depth);
                }
                break;
            case u'M':
                switch (count) {
                case 1: Number(TField::Month, 1); break;
                case 2: Number(TField::Month, 2); break;
                case 3: Add({TStepKind::ShortMonthName}); break;
                default: Add({TStepKind::LongMonthName});
                }
                break;
            case u'Y':
                if (count <= 2)
                    Number(TField::Year2, 2);
                else
                    Number(TField::Year, 4);
                break;
            case u'E': // era year; the Gregorian era counts years as they are
                Number(TField::Year, count == 1 ? 1 : 2);
                break;
            case u'G': // era name: none outside era calendars
                break;
            case u'H':
                Number(twelveHour ? TField::Hour12 : TField::Hour, count == 1 ? 1 : 2);
                break;
            case u'N':
                Number(TField::Min, count == 1 ? 1 : 2);
                break;
            case u'S':
                Number(TField::Sec, count == 1 ? 1 : 2);
                break;
            case u'Z':
                Number(TField::MSec, count == 1 ? 1 : 3);
                break;
            case u'T':
                Nested(count == 1 ? nsShortTime : nsLongTime, depth);
                break;
            default: // a letter that is no specifier is literal text
                Literal(format.substr(i, count));
                i += count;
                continue;
            }
            lastToken = token;
            i += count;
        }
    }

private:
    void Add(TStep step) {
        switch (step.Kind) {
        case TStepKind::DateSeparator:
        case TStepKind::TimeSeparator: FOut.MaxLength += 1; break;
        case TStepKind::Number: FOut.MaxLength += std::max<size_t>(step.Digits, 5); break;
        case TStepKind::AmPmLiteral: FOut.MaxLength += step.B; break;
        case TStepKind::SkipUnlessTime: break;
        default: FOut.NameSteps.push_back(std::uint32_t(FOut.Steps.size()));
        }
        FOut.Steps.push_back(step);
    }
    std::uint32_t PoolAdd(Fmt text) {
        const std::uint32_t at = std::uint32_t(FOut.Pool.size());
        FOut.Pool.append(text);
        return at;
    }
    void Literal(Fmt text) {
        if (text.empty()) return;
        // Adjacent literal text joins into one step.
        FOut.MaxLength += text.size();
        if (FMayJoin && !FOut.Steps.empty() && FOut.Steps.back().Kind == TStepKind::Literal &&
            FOut.Steps.back().A + FOut.Steps.back().B == FOut.Pool.size()) {
            FOut.Pool.append(text);
            FOut.Steps.back().B += std::uint32_t(text.size());
            return;
        }
        TStep step{TStepKind::Literal};
        step.A = PoolAdd(text);
        step.B = std::uint32_t(text.size());
        FOut.Steps.push_back(step);
        FMayJoin = true;
    }
    void Number(TField field, unsigned digits) {
        TStep step{TStepKind::Number};
        step.Field = field;
        step.Digits = std::uint8_t(digits);
        Add(step);
    }
    void Nested(TNested which, int depth) {
        const String& text = NestedOf(FSettings, which);
        if (!(FOut.NestedUsed & (1u << which))) {
            FOut.NestedUsed |= std::uint8_t(1u << which);
            FOut.NestedList[FOut.NestedCount++] = which;
            FOut.NestedText[which] = text;
        }
        if (depth < 2) Compile(text, depth + 1);
    }

    const TFormatSettings& FSettings;
    TCompiledFormat& FOut;
    bool FMayJoin = true;
};

// The largest value of each field, in the order of TField.
constexpr unsigned kFieldMax[] = {31, 12, 9999, 99, 23, 12, 59, 59, 999};

bool HasOneWidth(const TStep& step) {
    switch (step.Kind) {
    case TStepKind::Literal:
    case TStepKind::DateSeparator:
    case TStepKind::TimeSeparator:
    case TStepKind::AmPmLiteral: return true;
    case TStepKind::Number: {
        unsigned widest = 1;
        for (unsigned m = kFieldMax[unsigned(step.Field)]; m >= 10; m /= 10) ++widest;
        return step.Digits == widest;
    }
    default: return false;
    }
}

// The group of a field below 100.
TDigitsOf GroupOf(TField field) {
    switch (field) {
    case TField::Day: return TDigitsOf::Day;
    case TField::Month: return TDigitsOf::Month;
    case TField::Year2: return TDigitsOf::YearOfCentury;
    case TField::Hour: return TDigitsOf::Hour;
    case TField::Hour12: return TDigitsOf::Hour12;
    case TField::Min: return TDigitsOf::Min;
    default: return TDigitsOf::Sec;
    }
}

// Turns the steps of numbers into the kinds that write digit pairs; what
// is left as Number (a year or milliseconds of fewer digits than they can
// have) is written digit by digit.
void LowerNumbers(TCompiledFormat& f) {
    for (TStep& step : f.Steps) {
        if (step.Kind != TStepKind::Number) continue;
        if (step.Field == TField::Year) {
            if (step.Digits == 4) step.Kind = TStepKind::Year4;
        } else if (step.Field == TField::MSec) {
            if (step.Digits == 3) step.Kind = TStepKind::MSec3;
        } else {
            step.Kind = step.Digits == 2 ? TStepKind::GroupPair : TStepKind::GroupShort;
            step.Group = GroupOf(step.Field);
        }
    }
}

// Makes the template of a format of one width, when it is one.
void BuildTemplate(TCompiledFormat& f, const TFormatSettings& s) {
    for (const TStep& step : f.Steps)
        if (!HasOneWidth(step)) return;
    f.TemplateDateSeparator = s.DateSeparator;
    f.TemplateTimeSeparator = s.TimeSeparator;
    for (const TStep& step : f.Steps) {
        const std::uint32_t at = std::uint32_t(f.Template.size());
        switch (step.Kind) {
        case TStepKind::Literal: f.Template.append(f.Pool, step.A, step.B); break;
        case TStepKind::AmPmLiteral:
            f.Template.append(step.B, u' ');
            f.AmPms.push_back({at, step.A, step.C, step.B});
            break;
        case TStepKind::Number:
            f.Template.append(step.Digits, u'0');
            switch (step.Field) {
            case TField::Year:
                f.Pairs.push_back({at, TDigitsOf::Century});
                f.Pairs.push_back({at + 2, TDigitsOf::YearOfCentury});
                break;
            case TField::MSec:
                f.Pairs.push_back({at, TDigitsOf::CentiSec});
                f.Digits.push_back({at + 2, TDigitsOf::MSecDigit});
                break;
            default: f.Pairs.push_back({at, GroupOf(step.Field)});
            }
            break;
        default: { // a separator
            const bool time = step.Kind == TStepKind::TimeSeparator;
            f.Template.append(1, time ? s.TimeSeparator : s.DateSeparator);
            f.Separators.push_back({at, time});
        }
        }
    }
    f.FixedWidth = true;
}

// "00" to "99", the two characters of each as they lie in memory, so a
// two-digit part is one load and one store.
constexpr std::array<std::uint32_t, 100> kDigitPairs = [] {
    std::array<std::uint32_t, 100> pairs{};
    for (unsigned v = 0; v < 100; ++v)
        pairs[v] = std::bit_cast<std::uint32_t>(std::array<Char, 2>{Char(u'0' + v / 10), Char(u'0' + v % 10)});
    return pairs;
}();

void PutPair(Char* at, unsigned v) {
    std::memcpy(at, &kDigitPairs[v], sizeof(std::uint32_t));
}

// Copies text of a few characters four at a time; answers the end.
Char* PutChars(Char* o, const Char* text, size_t n) {
    for (; n >= 4; n -= 4, o += 4, text += 4) std::memcpy(o, text, 4 * sizeof(Char));
    for (; n > 0; --n) *o++ = *text++;
    return o;
}

// Writes a number of at least `digits` digits at `o`; answers the end.
Char* PutNumber(Char* o, unsigned value, unsigned digits) {
    if (value < 100 && digits <= 2) {
        if (value >= 10 || digits == 2) *o++ = Char(u'0' + value / 10);
        *o++ = Char(u'0' + value % 10);
        return o;
    }
    if (value < 10000 && digits == 4) { // years
        o[0] = Char(u'0' + value / 1000);
        o[1] = Char(u'0' + value / 100 % 10);
        o[2] = Char(u'0' + value / 10 % 10);
        o[3] = Char(u'0' + value % 10);
        return o + 4;
    }
    Char buf[16];
    unsigned n = 0;
    do {
        buf[15 - n++] = Char(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n < digits && n < 16) buf[15 - n++] = u'0';
    for (unsigned k = 16 - n; k < 16; ++k) *o++ = buf[k];
    return o;
}

const String& NameOf(const TStep& step, const TDateTimeParts& p, const TFormatSettings& s) {
    switch (step.Kind) {
    case TStepKind::ShortDayName: return s.ShortDayNames[p.DayOfWeek() - 1];
    case TStepKind::LongDayName: return s.LongDayNames[p.DayOfWeek() - 1];
    case TStepKind::ShortMonthName: return s.ShortMonthNames[p.Month() - 1];
    case TStepKind::LongMonthName: return s.LongMonthNames[p.Month() - 1];
    default: return p.Hour() >= 12 ? s.TimePMString : s.TimeAMString;
    }
}

// Runs the steps into o, which has room for the longest text they can
// make; answers the end.
Char* WriteSteps(const TCompiledFormat& f, const TDateTimeParts& p, const TFormatSettings& s, Char* o) {
    const std::uint32_t* groups = p.Groups.data();
    const TStep* step = f.Steps.data();
    const TStep* end = step + f.Steps.size();
    for (; step < end; ++step) {
        switch (step->Kind) {
        case TStepKind::Literal: {
            const Char* text = f.Pool.data() + step->A;
            if (step->B == 1)
                *o++ = *text;
            else
                o = PutChars(o, text, step->B);
            break;
        }
        case TStepKind::DateSeparator: *o++ = s.DateSeparator; break;
        case TStepKind::TimeSeparator: *o++ = s.TimeSeparator; break;
        case TStepKind::GroupPair:
            PutPair(o, groups[unsigned(step->Group)]);
            o += 2;
            break;
        case TStepKind::GroupShort: {
            const unsigned v = groups[unsigned(step->Group)];
            if (v < 10) {
                *o++ = Char(u'0' + v);
            } else {
                PutPair(o, v);
                o += 2;
            }
            break;
        }
        case TStepKind::Year4:
            PutPair(o, p.Group(TDigitsOf::Century));
            PutPair(o + 2, p.Group(TDigitsOf::YearOfCentury));
            o += 4;
            break;
        case TStepKind::MSec3:
            PutPair(o, p.Group(TDigitsOf::CentiSec));
            o[2] = Char(u'0' + p.Group(TDigitsOf::MSecDigit));
            o += 3;
            break;
        case TStepKind::Number: {
            unsigned value;
            switch (step->Field) {
            case TField::Year: value = p.Year(); break;
            case TField::MSec: value = p.MSec(); break;
            default: value = groups[unsigned(GroupOf(step->Field))];
            }
            o = PutNumber(o, value, step->Digits);
            break;
        }
        case TStepKind::AmPmLiteral:
            o = PutChars(o, f.Pool.data() + (p.Hour() >= 12 ? step->C : step->A), step->B);
            break;
        case TStepKind::SkipUnlessTime:
            if (!p.HasTime()) step += step->A;
            break;
        default: { // a name
            const String& name = NameOf(*step, p, s);
            o = PutChars(o, name.data(), name.size());
        }
        }
    }
    return o;
}

// The steps write into room for the longest text they can make: the fixed
// parts' longest plus this value's names. Most texts fit on the stack and
// are copied once into a string of their exact length.
[[gnu::noinline]] String RunDirect(const TCompiledFormat& f, const TDateTimeParts& p, const TFormatSettings& s) {
    size_t longest = f.MaxLength;
    for (std::uint32_t n : f.NameSteps) longest += NameOf(f.Steps[n], p, s).size();
    constexpr size_t kOnStack = 128;
    if (longest <= kOnStack) {
        Char text[kOnStack];
        return String(text, WriteSteps(f, p, s, text));
    }
    String out(longest, u'\0');
    out.resize(size_t(WriteSteps(f, p, s, out.data()) - out.data()));
    return out;
}

// Inlined into the hit path, which then calls nothing of ours.
[[gnu::always_inline]] inline String RunTemplate(const TCompiledFormat& f, const TDateTimeParts& p,
                                                 const TFormatSettings& s) {
    String out(f.Template);
    Char* o = out.data();
    const std::uint32_t* values = p.Groups.data();
    // Two pairs a turn: a date and time is mostly pairs.
    const TDigitsPatch* pair = f.Pairs.data();
    const TDigitsPatch* pairsEnd = pair + f.Pairs.size();
    for (; pairsEnd - pair >= 2; pair += 2) {
        PutPair(o + pair[0].At, values[unsigned(pair[0].Of)]);
        PutPair(o + pair[1].At, values[unsigned(pair[1].Of)]);
    }
    if (pair != pairsEnd) PutPair(o + pair->At, values[unsigned(pair->Of)]);
    for (const TDigitsPatch& patch : f.Digits) o[patch.At] = Char(u'0' + values[unsigned(patch.Of)]);
    if (s.DateSeparator != f.TemplateDateSeparator || s.TimeSeparator != f.TemplateTimeSeparator) [[unlikely]]
        for (const TSeparatorPatch& patch : f.Separators)
            o[patch.At] = patch.Time ? s.TimeSeparator : s.DateSeparator;
    for (const TAmPmPatch& patch : f.AmPms) {
        const Char* text = f.Pool.data() + (p.Hour() >= 12 ? patch.Pm : patch.Am);
        std::memcpy(o + patch.At, text, patch.Width * sizeof(Char));
    }
    return out;
}

[[gnu::always_inline]] inline String Run(const TCompiledFormat& f, const TDateTimeParts& p, const TFormatSettings& s) {
    return f.FixedWidth ? RunTemplate(f, p, s) : RunDirect(f, p, s);
}

// Formats longer than this are compiled for the call and not kept.
constexpr size_t kCachedFormatLength = 256;
constexpr size_t kCacheSlots = 32;

struct TCacheSlot {
    bool Used = false;
    String Format;
    TCompiledFormat Compiled;
};

struct TFormatCache {
    std::array<TCacheSlot, kCacheSlots> Slots;
    // The slot of the last hit, tried before the format's own: a column
    // or a loop formats with one format many times over. At first a slot
    // with no text, which no format matches (an empty one reads "c").
    const TCacheSlot* Last = &Slots[0];
};

// Each thread has a cache of its own, made at its first format and freed
// when the thread ends. The thread reaches it through a plain pointer in
// its static TLS block, one load instead of a call into the dynamic linker
// per format; only the object that frees it needs the thread-exit
// machinery, and it is touched once, when the cache is made.
[[gnu::tls_model("initial-exec")]] thread_local TFormatCache* tFormatCache = nullptr;
// Set once the cache is freed: a format from a later thread-exit
// destructor is compiled for the call and not kept.
[[gnu::tls_model("initial-exec")]] thread_local bool tFormatCacheGone = false;

struct TFormatCacheOwner {
    TFormatCache* Cache = nullptr;
    ~TFormatCacheOwner() {
        delete Cache;
        tFormatCache = nullptr;
        tFormatCacheGone = true;
    }
};

TFormatCache* MakeThreadFormatCache() {
    if (tFormatCacheGone) return nullptr;
    thread_local TFormatCacheOwner owner;
    owner.Cache = new TFormatCache();
    tFormatCache = owner.Cache;
    return owner.Cache;
}

// A slot from the length and a few characters: cheap, and a collision
// only costs a compile (the whole text is compared before use).
[[gnu::always_inline]] inline size_t SlotOf(Fmt format) {
    const size_t n = format.size();
    if (n == 0) return 0;
    const std::uint32_t h = std::uint32_t(n) * 2654435761u ^ format[0] * 40503u ^ format[n / 2] * 9973u ^
                            format[n - 1] * 31u;
    return (h ^ (h >> 15)) % kCacheSlots;
}

bool SameText(const String& cached, Fmt format) {
    return cached.size() == format.size() &&
           std::memcmp(cached.data(), format.data(), format.size() * sizeof(Char)) == 0;
}

[[gnu::always_inline]] inline bool StillValid(const TCompiledFormat& f, const TFormatSettings& s) {
    for (unsigned k = 0; k < f.NestedCount; ++k) {
        const TNested n = f.NestedList[k];
        if (!SameText(f.NestedText[n], NestedOf(s, n))) return false;
    }
    return true;
}

// The rare path, kept out of the caller so the common one (a hit) stays a
// few instructions: makes the thread's cache, compiles the format into its
// slot, or for a format too long to keep, compiles it for this call only.
[[gnu::noinline]] String FormatMissed(Fmt format, const TDateTimeParts& parts, const TFormatSettings& settings) {
    TFormatCache* cache = tFormatCache ? tFormatCache : MakeThreadFormatCache();
    if (cache == nullptr || format.size() > kCachedFormatLength) {
        TCompiledFormat compiled;
        TFormatCompiler(settings, compiled).Compile(format, 0);
        LowerNumbers(compiled);
        return RunDirect(compiled, parts, settings);
    }
    TCacheSlot& slot = cache->Slots[SlotOf(format)];
    slot.Used = false;
    slot.Format.assign(format);
    slot.Compiled = TCompiledFormat();
    TFormatCompiler(settings, slot.Compiled).Compile(format, 0);
    BuildTemplate(slot.Compiled, settings);
    LowerNumbers(slot.Compiled);
    slot.Used = true;
    return Run(slot.Compiled, parts, settings);
}

[[gnu::always_inline]] inline String FormatWith(const String& Format, TDateTime DateTime,
                                                 const TFormatSettings& settings) {
    const Fmt format = Format.empty() ? Fmt(u"c") : Fmt(Format);
    // Even a format with no date part refuses a value outside the calendar.
    TDateTimeParts parts;
    DecodeDateTimeParts(DateTime, parts);
    if (TFormatCache* cache = tFormatCache; cache != nullptr && format.size() <= kCachedFormatLength) [[likely]] {
        const TCacheSlot* slot = cache->Last;
        if (!SameText(slot->Format, format)) {
            slot = &cache->Slots[SlotOf(format)];
            if (!SameText(slot->Format, format)) return FormatMissed(format, parts, settings);
            cache->Last = slot;
        }
        if (slot->Used && StillValid(slot->Compiled, settings)) [[likely]]
            return Run(slot->Compiled, parts, settings);
    }
    return FormatMissed(format, parts, settings);
}

} // namespace

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings) {
    return FormatWith(Format, DateTime, AFormatSettings);
}

String FormatDateTime(const String& Format, TDateTime DateTime) {
    return FormatWith(Format, DateTime, FormatSettings);
}

String DateToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings) {
    return FormatDateTime(u"ddddd", DateTime, AFormatSettings);
}

String DateToStr(TDateTime DateTime) {
    return DateToStr(DateTime, FormatSettings);
}

String TimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings) {
    return FormatDateTime(u"tt", DateTime, AFormatSettings);
}

String TimeToStr(TDateTime DateTime) {
    return TimeToStr(DateTime, FormatSettings);
}

String DateTimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings) {
    return FormatDateTime(u"c", DateTime, AFormatSettings);
}

String DateTimeToStr(TDateTime DateTime) {
    return DateTimeToStr(DateTime, FormatSettings);
}

} // namespace velmora
