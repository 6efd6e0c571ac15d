// Reading dates and times from text in the locale's order and separators.
#include "platform/rtl/datetime.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

namespace {

// Two numbers without a year read as day and month under doDMY, and as month and day under both
// doMDY and doYMD.
enum TDateOrder { doMDY, doDMY, doYMD };

// Letters outside a to z pass through unchanged, so ScanWord compares accented or non-Latin
// letters exactly.
Char AsciiUpper(Char c) {
    return c >= u'a' && c <= u'z' ? Char(c - 32) : c;
}

// The order of the numbers in a date is the order of the first day, month or
// year specifier in the short date format (outside quoted text).
TDateOrder GetDateOrder(const String& format) {
    // The first specifier decides alone: "yyyy-mm-dd" gives doYMD without looking at the rest. A
    // format with no such letter falls through to doMDY.
    for (size_t i = 0; i < format.size(); ++i) {
        Char c = format[i];
        if (c == u'\'' || c == u'"') {
            // Jumping to the closing quote keeps a letter of literal text, such as the d in 'den'
            // dd, from being taken as a specifier. An unclosed quote ends the search, since the
            // rest is all literal.
            size_t close = format.find(c, i + 1);
            if (close == String::npos) break;
            i = close;
            continue;
        }
        switch (AsciiUpper(c)) {
        case u'D':
            return doDMY;
        case u'M':
            return doMDY;
        case u'Y':
            return doYMD;
        default:
            break;
        }
    }
    return doMDY;
}

// A cursor over the text that the scan methods move forward. A failed scan may leave the cursor
// part way, so a caller that wants another reading calls Restart first. Text and settings are held
// by reference and must outlive the scanner. Success means a date or time was read at the cursor,
// not that the text ended there; callers test AtEnd for that.
class TDateTimeScanner {
public:
    TDateTimeScanner(const String& s, const TFormatSettings& settings) : FText(s), FSettings(settings) {}

    bool AtEnd() const { return FPos >= FText.size(); }
    void Restart() { FPos = 0; }
    bool ScanDate(TDateTime& date);
    bool ScanTime(TDateTime& time);

private:
    void ScanBlanks() {
        while (FPos < FText.size() && FText[FPos] == u' ')
            ++FPos;
    }
    // Blanks, then the character; a blank separator is any run of blanks.
    bool ScanChar(Char c) {
        size_t start = FPos;
        ScanBlanks();
        // With a blank as separator the blanks just skipped are the separator, so at least one
        // must have been there.
        if (c == u' ') return FPos > start;
        if (FPos < FText.size() && FText[FPos] == c) {
            ++FPos;
            return true;
        }
        // The skipped blanks are given back too, so a failed try leaves the cursor where it was
        // and another character can be tried.
        FPos = start;
        return false;
    }
    // Blanks, then a run of digits worth at most 9999.
    bool ScanNumber(Integer& value, Integer& digits) {
        ScanBlanks();
        size_t start = FPos;
        Integer v = 0;
        while (FPos < FText.size() && FText[FPos] >= u'0' && FText[FPos] <= u'9') {
            // Accumulation stops once the value passes 9999, so a long run of digits cannot
            // overflow: 12345678 stays at 12345 and is refused below. The cursor still passes the
            // whole run.
            if (v <= 9999) v = v * 10 + (FText[FPos] - u'0');
            ++FPos;
        }
        // Leading zeros count as digits, which lets ScanDate tell the year 0024 from the two-digit
        // 24.
        digits = static_cast<Integer>(FPos - start);
        value = v;
        return digits > 0 && v <= 9999;
    }
    // Blanks, then the word, letters compared without case.
    bool ScanWord(const String& word) {
        ScanBlanks();
        // An empty word would match anywhere, so a locale without a marker text must fail here.
        // The cursor stays within the text, so the subtraction cannot wrap.
        if (word.empty() || FText.size() - FPos < word.size()) return false;
        for (size_t k = 0; k < word.size(); ++k)
            if (AsciiUpper(FText[FPos + k]) != AsciiUpper(word[k])) return false;
        FPos += word.size();
        return true;
    }
    // -1 for an AM marker, 1 for PM, 0 for none.
    int ScanAmPm() {
        // The locale's own marker is tried before the plain English one, which is accepted in any
        // locale.
        if (ScanWord(FSettings.TimeAMString) || ScanWord(u"AM")) return -1;
        if (ScanWord(FSettings.TimePMString) || ScanWord(u"PM")) return 1;
        return 0;
    }
    Integer CurrentYear() const {
        Word y, m, d;
        DecodeDate(Now(), y, m, d);
        return y;
    }

    const String& FText;
    const TFormatSettings& FSettings;
    size_t FPos = 0;
};

bool TDateTimeScanner::ScanDate(TDateTime& date) {
    const Char sep = FSettings.DateSeparator;
    Integer n1, n2, n3, len1, len2, len3;
    if (!ScanNumber(n1, len1) || !ScanChar(sep) || !ScanNumber(n2, len2)) return false;
    const TDateOrder order = GetDateOrder(FSettings.ShortDateFormat);
    Integer y, m, d;
    // Remembered because the attempt at a third number can consume the separator and digits before
    // it fails.
    size_t beforeThird = FPos;
    if (ScanChar(sep) && ScanNumber(n3, len3)) {
        Integer yearDigits = len3;
        y = n3;
        m = order == doDMY ? n2 : n1;
        d = order == doDMY ? n1 : n2;
        if (order == doYMD) {
            y = n1;
            yearDigits = len1;
            m = n2;
            d = n3;
        }
        // The count of digits decides, not the value. With a window of 50 in 2024 the base is
        // 1974: 80 becomes 1980, while 30 becomes 1930, lies before the base and moves on to 2030.
        if (yearDigits <= 2) {
            // Two-digit years fall in the window of years around the current
            // one; a window of 0 keeps them in the current century.
            const Integer window = FSettings.TwoDigitYearCenturyWindow;
            const Integer base = CurrentYear() - window;
            y += base / 100 * 100;
            if (window > 0 && y < base) y += 100;
        }
        ScanChar(sep); // a trailing separator is allowed
    } else {
        // A separator with no number after it: two numbers and a trailing
        // separator, in the current year.
        FPos = beforeThird;
        ScanChar(sep);
        y = CurrentYear();
        m = order == doDMY ? n2 : n1;
        d = order == doDMY ? n1 : n2;
    }
    // Trailing blanks are consumed so that AtEnd holds for a date followed by nothing else.
    ScanBlanks();
    // These limits come before the narrowing to Word. The day is tested here from below, and its
    // upper limit depends on the month and year handed to TryEncodeDate.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    return TryEncodeDate(static_cast<Word>(y), static_cast<Word>(m), static_cast<Word>(d), date);
}

bool TDateTimeScanner::ScanTime(TDateTime& time) {
    // The marker may stand before or after the time; the second look below happens when none was
    // found here.
    int ampm = ScanAmPm();
    Integer h, n = 0, s = 0, ms = 0, digits;
    if (!ScanNumber(h, digits)) return false;
    // Minutes, seconds and milliseconds are optional from the right and stay 0 when absent, so "5
    // PM" is 17:00. Once a separator has been read, a number must follow it.
    if (ScanChar(FSettings.TimeSeparator)) {
        if (!ScanNumber(n, digits)) return false;
        if (ScanChar(FSettings.TimeSeparator)) {
            if (!ScanNumber(s, digits)) return false;
            if (ScanChar(FSettings.DecimalSeparator) || ScanChar(u'.'))
                if (!ScanNumber(ms, digits)) return false;
        }
    }
    if (ampm == 0) ampm = ScanAmPm();
    if (ampm != 0) {
        // A marker implies the 12-hour clock, so 0 and 13 are refused. 12 AM becomes 0, 12 PM
        // stays 12 and 1 PM becomes 13.
        if (h == 0 || h > 12) return false;
        if (ampm < 0 && h == 12)
            h = 0;
        else if (ampm > 0 && h != 12)
            h += 12;
    }
    ScanBlanks();
    if (h >= HoursPerDay || n >= MinsPerHour || s >= SecsPerMin || ms >= MSecsPerSec) return false;
    return TryEncodeTime(static_cast<Word>(h), static_cast<Word>(n), static_cast<Word>(s),
                         static_cast<Word>(ms), time);
}

[[noreturn]] void RaiseConvertError(const Char* templ, const String& arg) {
    String msg = templ;
    // The template must contain %s, or replace throws std::out_of_range. The argument is inserted
    // once and not scanned again, so percent signs in the user's text appear as typed.
    msg.replace(msg.find(u"%s"), 2, arg);
    throw EConvertError(msg);
}

} // namespace

Boolean TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
    TDateTimeScanner scan(S, AFormatSettings);
    TDateTime date;
    // Text left over after the date is a failure. Value is assigned after both tests, so it keeps
    // its old content when the result is false.
    if (!scan.ScanDate(date) || !scan.AtEnd()) return false;
    Value = date;
    return true;
}

Boolean TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
    TDateTimeScanner scan(S, AFormatSettings);
    TDateTime time;
    if (!scan.ScanTime(time) || !scan.AtEnd()) return false;
    Value = time;
    return true;
}

Boolean TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
    TDateTimeScanner scan(S, AFormatSettings);
    TDateTime date = 0, time = 0;
    // The date is tried first, so text that reads as a valid date is not reconsidered as a time,
    // even where both use the same separator.
    if (!scan.ScanDate(date)) {
        // No date: the text may be a time alone.
        scan.Restart();
        date = 0;
        if (!scan.ScanTime(time) || !scan.AtEnd()) return false;
    } else if (!scan.AtEnd() && (!scan.ScanTime(time) || !scan.AtEnd())) {
        return false;
    }
    // The time is the absolute fraction of the value, so it must move away from zero on days
    // before day 0: day -1 at 06:00 is -1.25, not -0.75.
    Value = date >= 0 ? date + time : date - time;
    return true;
}

Boolean TryStrToDate(const String& S, TDateTime& Value) {
    // The global FormatSettings is passed at the time of the call, so a change to it affects later
    // conversions.
    return TryStrToDate(S, Value, FormatSettings);
}
Boolean TryStrToTime(const String& S, TDateTime& Value) {
    return TryStrToTime(S, Value, FormatSettings);
}
Boolean TryStrToDateTime(const String& S, TDateTime& Value) {
    return TryStrToDateTime(S, Value, FormatSettings);
}

TDateTime StrToDate(const String& S, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    // r is uninitialised until the conversion succeeds; the raise does not return, so the value is
    // not read after a failure.
    if (!TryStrToDate(S, r, AFormatSettings)) RaiseConvertError(SInvalidDate, S);
    return r;
}

TDateTime StrToTime(const String& S, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    if (!TryStrToTime(S, r, AFormatSettings)) RaiseConvertError(SInvalidTime, S);
    return r;
}

TDateTime StrToDateTime(const String& S, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    if (!TryStrToDateTime(S, r, AFormatSettings)) RaiseConvertError(SInvalidDateTime, S);
    return r;
}

TDateTime StrToDate(const String& S) {
    return StrToDate(S, FormatSettings);
}
TDateTime StrToTime(const String& S) {
    return StrToTime(S, FormatSettings);
}
TDateTime StrToDateTime(const String& S) {
    return StrToDateTime(S, FormatSettings);
}

TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    // The default is returned as given, without a check that it is a valid date.
    return TryStrToDate(S, r, AFormatSettings) ? r : Default;
}

TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    return TryStrToTime(S, r, AFormatSettings) ? r : Default;
}

TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
    TDateTime r;
    return TryStrToDateTime(S, r, AFormatSettings) ? r : Default;
}

TDateTime StrToDateDef(const String& S, TDateTime Default) {
    return StrToDateDef(S, Default, FormatSettings);
}
TDateTime StrToTimeDef(const String& S, TDateTime Default) {
    return StrToTimeDef(S, Default, FormatSettings);
}
TDateTime StrToDateTimeDef(const String& S, TDateTime Default) {
    return StrToDateTimeDef(S, Default, FormatSettings);
}

} // namespace velmora
