// The date-time formatter as it was before formats were compiled: it reads
// the format character by character on every call. Kept as the plain
// reference the compiled formatter is checked against.
#pragma once

#include "platform/rtl/datetime.h"

#include <string_view>

namespace velmora::reference {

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

struct TParts {
    Word Year, Month, Day, DayOfWeek, Hour, Min, Sec, MSec;
    bool HasTime() const { return Hour != 0 || Min != 0 || Sec != 0 || MSec != 0; }
};

class TDateTimeFormatter {
public:
    TDateTimeFormatter(const TFormatSettings& settings, const TParts& parts)
        : FSettings(settings), FParts(parts) {}

    void Append(Fmt format, int depth);
    String& Result() { return FResult; }

private:
    // The formats named by c, ddddd, dddddd, t and tt expand two levels deep
    // at most, so a locale format that names itself cannot loop.
    void AppendNested(Fmt format, int depth) {
        if (depth < 2) Append(format, depth + 1);
    }
    void AppendNumber(unsigned value, unsigned digits) {
        Char buf[10];
        unsigned n = 0;
        do {
            buf[n++] = Char(u'0' + value % 10);
            value /= 10;
        } while (value != 0);
        for (; n < digits; --digits)
            FResult += u'0';
        while (n > 0)
            FResult += buf[--n];
    }
    void AppendAmPm(Fmt format, size_t at, size_t length);

    const TFormatSettings& FSettings;
    const TParts& FParts;
    String FResult;
};

void TDateTimeFormatter::AppendAmPm(Fmt format, size_t at, size_t length) {
    bool pm = FParts.Hour >= 12;
    switch (length) {
    case 5:
        FResult.append(format.substr(at + (pm ? 3 : 0), 2));
        break; // am/pm as written
    case 3:
        FResult += format[at + (pm ? 2 : 0)];
        break; // a/p as written
    default:
        FResult += pm ? FSettings.TimePMString : FSettings.TimeAMString; // ampm
    }
}

void TDateTimeFormatter::Append(Fmt format, int depth) {
    const bool twelveHour = UsesTwelveHourClock(format);
    // The last specifier read, for the minutes-after-hours rule; separators
    // and literal text (quoted or letters that are no specifier) leave it.
    Char lastToken = 0;
    size_t i = 0;
    while (i < format.size()) {
        Char c = format[i];
        if (c == u'\'' || c == u'"') {
            size_t end = QuoteEnd(format, i);
            FResult.append(format.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        Char token = AsciiUpper(c);
        if (token < u'A' || token > u'Z') {
            if (c == u'/')
                FResult += FSettings.DateSeparator;
            else if (c == u':')
                FResult += FSettings.TimeSeparator;
            else
                FResult += c;
            ++i;
            continue;
        }
        if (token == u'A') {
            size_t marker = AmPmMarkerAt(format, i);
            if (marker != 0) {
                AppendAmPm(format, i, marker);
                lastToken = token;
                i += marker;
            } else {
                FResult += c;
                ++i;
            }
            continue;
        }
        size_t count = 1;
        while (i + count < format.size() && AsciiUpper(format[i + count]) == token)
            ++count;
        if (token == u'M' && lastToken == u'H' && count <= 2) token = u'N';
        switch (token) {
        case u'C':
            AppendNested(FSettings.ShortDateFormat, depth);
            if (FParts.HasTime()) {
                FResult += u' ';
                AppendNested(FSettings.LongTimeFormat, depth);
            }
            break;
        case u'D':
            switch (count) {
            case 1:
                AppendNumber(FParts.Day, 1);
                break;
            case 2:
                AppendNumber(FParts.Day, 2);
                break;
            case 3:
                FResult += FSettings.ShortDayNames[FParts.DayOfWeek - 1];
                break;
            case 4:
                FResult += FSettings.LongDayNames[FParts.DayOfWeek - 1];
                break;
            case 5:
                AppendNested(FSettings.ShortDateFormat, depth);
                break;
            default:
                AppendNested(FSettings.LongDateFormat, depth);
            }
            break;
        case u'M':
            switch (count) {
            case 1:
                AppendNumber(FParts.Month, 1);
                break;
            case 2:
                AppendNumber(FParts.Month, 2);
                break;
            case 3:
                FResult += FSettings.ShortMonthNames[FParts.Month - 1];
                break;
            default:
                FResult += FSettings.LongMonthNames[FParts.Month - 1];
            }
            break;
        case u'Y':
            if (count <= 2)
                AppendNumber(FParts.Year % 100, 2);
            else
                AppendNumber(FParts.Year, 4);
            break;
        case u'E': // era year; the Gregorian era counts years as they are
            AppendNumber(FParts.Year, count == 1 ? 1 : 2);
            break;
        case u'G': // era name: none outside era calendars
            break;
        case u'H': {
            unsigned hour = FParts.Hour;
            if (twelveHour) {
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            AppendNumber(hour, count == 1 ? 1 : 2);
            break;
        }
        case u'N':
            AppendNumber(FParts.Min, count == 1 ? 1 : 2);
            break;
        case u'S':
            AppendNumber(FParts.Sec, count == 1 ? 1 : 2);
            break;
        case u'Z':
            AppendNumber(FParts.MSec, count == 1 ? 1 : 3);
            break;
        case u'T':
            AppendNested(count == 1 ? FSettings.ShortTimeFormat : FSettings.LongTimeFormat, depth);
            break;
        default: // a letter that is no specifier is literal text
            FResult.append(format.substr(i, count));
            i += count;
            continue;
        }
        lastToken = token;
        i += count;
    }
}

} // namespace


inline String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings) {
    TParts p;
    DecodeDateFully(DateTime, p.Year, p.Month, p.Day, p.DayOfWeek);
    DecodeTime(DateTime, p.Hour, p.Min, p.Sec, p.MSec);
    TDateTimeFormatter f(AFormatSettings, p);
    f.Result().reserve(32);
    f.Append(Format.empty() ? Fmt(u"c") : Fmt(Format), 0);
    return std::move(f.Result());
}

} // namespace velmora::reference
