/*
 * Reads typed dates, times and numbers into values, and maps a caret in date-time text to the part
 * under it and a part to its selection. Small scanners share a 1-based Pos, skip blanks and move
 * Pos past what they match, so a time scan goes on where the date scan stopped and a whole-text
 * check compares Pos with the length. Scanned fields end in kxDoEncodeDate and kxDoEncodeTime,
 * which check the ranges. The caret and selection routines use the date scan to find where the
 * time starts, then step over separators with strGetToken.
 */
#include "foundation/kxsystem.h"

#include "foundation/kxstr.h"
#include "platform/controls/edit.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"

namespace velmora {

namespace {

inline Boolean IsDigitChar(Char C) { return C >= u'0' && C <= u'9'; }

Boolean IsLeapYear_(Integer Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }

const TDayTable& GetDayTable(Integer Year) { return MonthDays[IsLeapYear_(Year) ? 1 : 0]; }

Integer CurrentYear() {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    return y;
}

void ScanBlanks(const String& S, Integer& Pos) {
    while (Pos <= Length(S) && S[Pos - 1] == u' ') ++Pos;
}

// A number of up to four digits (more while it stays below 1000, so leading
// zeros do not count), or a month's three-letter short name.
Boolean ScanNumber(const String& S, Integer& Pos, Integer& N) {
    ScanBlanks(S, Pos);
    const Integer len = Length(S);
    N = 0;
    const Integer start = Pos;
    // N is tested before a digit is added, so the largest result is 999 * 10 + 9 = 9999: "12345"
    // yields 1234 and leaves Pos on the 5, while "0007" yields 7.
    while (Pos <= len && IsDigitChar(S[Pos - 1]) && N < 1000) {
        N = N * 10 + (S[Pos - 1] - u'0');
        ++Pos;
    }
    if (Pos > start) return true;
    if (Pos + 2 > len) return false;
    const String typed = AnsiUpperCase(Copy(S, Pos, 3));
    for (Integer m = 1; m <= 12; ++m) {
        const String& name = FormatSettings.ShortMonthNames[m - 1];
        if (Length(name) == 3 && AnsiUpperCase(name) == typed) {
            N = m;
            Pos += 3;
            return true;
        }
    }
    return false;
}

Boolean ScanString(const String& S, Integer& Pos, const String& T) {
    // An empty text would match at any place: in a locale without designators ScanTime would take
    // "3:00 PM" for a morning time before it came to "PM".
    if (T.empty()) return false;
    ScanBlanks(S, Pos);
    const String next = Copy(S, Pos, Length(T));
    if (Length(next) != Length(T) || !AnsiSameText(next, T)) return false;
    Pos += Length(T);
    return true;
}

Boolean ScanChar(const String& S, Integer& Pos, Char C) {
    ScanBlanks(S, Pos);
    if (Pos > Length(S) || S[Pos - 1] != C) return false;
    ++Pos;
    return true;
}

Boolean ScanDateEpoch(const String& S, Integer& Pos, TDateTime& Value, Integer Epoch) {
    const TkxDateOrder order = kxGetDateOrder(FormatSettings.ShortDateFormat);
    const Char sep = FormatSettings.DateSeparator;
    Integer n1, n2, n3;
    if (!ScanNumber(S, Pos, n1) || !ScanChar(S, Pos, sep) || !ScanNumber(S, Pos, n2)) return false;
    Integer year, month, day;
    // The third number is optional, but once its separator is there it must follow. "3/4" in
    // month-day order with a slash separator is March 4 of the current year.
    if (ScanChar(S, Pos, sep)) {
        if (!ScanNumber(S, Pos, n3)) return false;
        switch (order) {
        case doMDY: year = n3; month = n1; day = n2; break;
        case doDMY: year = n3; month = n2; day = n1; break;
        default: year = n1; month = n2; day = n3; break;
        }
        // With Epoch 1950 the century base is 1900: 50 becomes 1950 and stays, 49 becomes 1949,
        // lies before the epoch and moves on to 2049.
        if (year <= 99) {
            year += (Epoch / 100) * 100;
            if (year < Epoch) year += 100;
        }
    } else {
        year = CurrentYear();
        if (order == doDMY) {
            day = n1;
            month = n2;
        } else {
            month = n1;
            day = n2;
        }
    }
    // Leaves Pos on the first character of a time that follows; the caret and selection routines
    // take it as the start of the time.
    ScanBlanks(S, Pos);
    // An epoch far outside the calendar can push the year out of range.
    if (year < 1 || year > 9999) return false;
    return kxDoEncodeDate(Word(year), Word(month), Word(day), Value);
}

Boolean ScanDate(const String& S, Integer& Pos, TDateTime& Value) {
    return ScanDateEpoch(S, Pos, Value, kxDefaultEpoch);
}

Boolean ScanTime(const String& S, Integer& Pos, TDateTime& Value) {
    const Char sep = FormatSettings.TimeSeparator;
    Integer hour, minute, second = 0;
    if (!ScanNumber(S, Pos, hour) || !ScanChar(S, Pos, sep) || !ScanNumber(S, Pos, minute)) return false;
    if (ScanChar(S, Pos, sep) && !ScanNumber(S, Pos, second)) return false;
    Integer base = -1;
    // The locale's designator is tried before the plain one. With neither, base stays -1 and the
    // hour is read on the 24-hour clock.
    if (ScanString(S, Pos, FormatSettings.TimeAMString) || ScanString(S, Pos, u"AM")) base = 0;
    else if (ScanString(S, Pos, FormatSettings.TimePMString) || ScanString(S, Pos, u"PM")) base = 12;
    if (base >= 0) {
        // On the 12-hour clock 12 counts as 0 before base is added: 12 AM is 0, 12 PM is 12, 3 PM
        // is 15. A 0 or 13 with a designator is refused.
        if (hour < 1 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += base;
    }
    ScanBlanks(S, Pos);
    return kxDoEncodeTime(Word(hour), Word(minute), Word(second), 0, Value);
}

// A date and a time of day as one value: before 1899-12-30 the time counts
// away from zero, as the platform's date-times do.
TDateTime Combine(TDateTime D, TDateTime T) { return D < 0 ? D - T : D + T; }

} // namespace

Boolean kxScanDate(const String& S, TDateTime& Value) {
    Integer pos = 1;
    return ScanDate(S, pos, Value);
}

Boolean kxScanDateEpoch(const String& S, TDateTime& Value, Integer Epoch) {
    Integer pos = 1;
    return ScanDateEpoch(S, pos, Value, Epoch);
}

Boolean kxStrToDate(const String& S) {
    Integer pos = 1;
    TDateTime d;
    return ScanDate(S, pos, d) && pos > Length(S);
}

Boolean kxStrToTime(const String& S) {
    Integer pos = 1;
    TDateTime t;
    return ScanTime(S, pos, t) && pos > Length(S);
}

Boolean kxStrToDateTime(const String& S) {
    Integer pos = 1;
    TDateTime d, t;
    return ScanDate(S, pos, d) && ScanTime(S, pos, t) && pos > Length(S);
}

TDateTime kxStrToDateVal(const String& S) {
    Integer pos = 1;
    TDateTime d;
    return ScanDate(S, pos, d) ? d : 0;
}

TDateTime kxStrToTimeVal(const String& S) {
    Integer pos = 1;
    TDateTime t;
    return ScanTime(S, pos, t) && pos > Length(S) ? t : 0;
}

TDateTime kxStrToDateTimeVal(const String& S) {
    Integer pos = 1;
    TDateTime d, t;
    if (ScanDate(S, pos, d) && ScanTime(S, pos, t) && pos > Length(S)) return Combine(d, t);
    return 0;
}

Boolean kxStrToInt(const String& S) {
    const Integer len = Length(S);
    for (Integer k = 1; k <= len; ++k) {
        const Char c = S[k - 1];
        if (IsDigitChar(c)) continue;
        if (k == 1 && c == u'-' && len > 1) continue;
        return false;
    }
    return true;
}

Boolean kxStrToFloat(const String& S) {
    if (S.empty()) return true;
    Extended v;
    return TryStrToFloat(S, v);
}

// Rebuilds a plain number in n and hands it to TryStrToFloat; currency signs, thousand separators
// and closing parentheses drop out. With a period as decimal separator, "-$1,234.50" and
// "(1,234.50)" both become "-1234.50".
Boolean kxStrToFloat2(const String& S, Extended& Value, const String& DisplayFormat) {
    Value = 0;
    if (S.empty()) return true;
    const Char dec = FormatSettings.DecimalSeparator;
    const Integer len = Length(S);
    auto startsNumber = [dec](Char c) { return IsDigitChar(c) || c == u'(' || c == dec; };
    Integer start = 1;
    while (start <= len && !(S[start - 1] == u'-' || startsNumber(S[start - 1]))) ++start;
    const Boolean negative = start <= len && S[start - 1] == u'-';
    if (negative) {
        ++start;
        while (start <= len && !startsNumber(S[start - 1])) ++start;
    }
    String n;
    for (Integer k = start; k <= len; ++k) {
        const Char c = S[k - 1];
        if (IsDigitChar(c) || c == dec) {
            n += c;
        } else if (c == u'(') {
            n += u'-';
        } else if ((c == u'E' || c == u'e') && k < len) {
            // k is 1-based, so S[k] is the character after c, and k < len keeps it inside the
            // text. The E of "5 EUR" is dropped because a U follows; "1E-3" keeps both the E and
            // the sign.
            const Char next = S[k];
            if (next == u' ' || IsDigitChar(next) || next == u'-' || next == u'+') {
                n += c;
                if (next == u'-' || next == u'+') {
                    n += next;
                    ++k;
                }
            }
        }
    }
    if (negative) n = u"-" + n;
    Extended v;
    if (!TryStrToFloat(n, v)) return false;
    // With the format "0.00;0.00-" the text "5.00-" has been read as 5. That formats to "5.00",
    // which differs, while -5 gives the text itself, so the sign is turned. A format that shows
    // both signs alike leaves the value positive.
    Value = v;
    // Negative renderings without a leading minus (a trailing minus, a credit
    // marker) show only through the display format's negative section.
    if (Value > 0 && !DisplayFormat.empty() && FormatFloat(DisplayFormat, Value) != S &&
        FormatFloat(DisplayFormat, -Value) == S)
        Value = -Value;
    return true;
}

Boolean kxDoEncodeDate(Word Year, Word Month, Word Day, TDateTime& Value) {
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12) return false;
    const TDayTable& days = GetDayTable(Year);
    if (Day < 1 || Day > days[Month]) return false;
    Integer dayOfYear = Day;
    for (Integer m = 1; m < Month; ++m) dayOfYear += days[m];
    const Integer y = Year - 1;
    // Counts the days of the full years before, leap days included, less an offset that makes
    // 1899-12-30 day 0: y = 1898 gives 692770 + 474 - 18 + 4 = 693230, and day 364 brings it to
    // 693594.
    Value = TDateTime(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - 693594);
    return true;
}

Boolean kxDoEncodeTime(Word Hour, Word Minute, Word Second, Word Millisecond, TDateTime& Value) {
    if (Hour >= 24 || Minute >= 60 || Second >= 60 || Millisecond >= 1000) return false;
    const Int64 ms = (Int64(Hour) * 60 + Minute) * 60000 + Int64(Second) * 1000 + Millisecond;
    // The result is a fraction of a day: 6:00 is 21600000 ms, which gives 0.25.
    Value = TDateTime(ms) / 86400000.0;
    return true;
}

// The first d, m or y in the format decides, in either case: "yyyy-mm-dd" gives doYMD. A format
// with none of them, even an empty one, counts as month first.
TkxDateOrder kxGetDateOrder(const String& Format) {
    for (Char c : Format) {
        switch (c) {
        case u'D': case u'd': return doDMY;
        case u'M': case u'm': return doMDY;
        case u'Y': case u'y': return doYMD;
        default: break;
        }
    }
    return doMDY;
}

// The year matters in February: after 28 comes 1 in 2023 but 29 in 2024.
Integer kxNextDay(Word Year, Word Month, Word Day) {
    if (Month < 1 || Month > 12) return Day;
    return Day >= GetDayTable(Year)[Month] ? 1 : Day + 1;
}

Integer kxPriorDay(Word Year, Word Month, Word Day) {
    if (Month < 1 || Month > 12) return Day;
    return Day <= 1 ? GetDayTable(Year)[Month] : Day - 1;
}

namespace {

// The part of a time text starting at Start under a caret with P characters
// before it.
TkxDateTimeSelection TimePartAt(Integer P, const String& S, Integer Start) {
    const String sep(1, FormatSettings.TimeSeparator);
    Integer k = 0;
    Integer a = 100; // where the seconds' separator stands
    Integer cur = Start;
    Boolean last = false; // the caret's part is the last of the text
    for (;;) {
        // Works on a copy, so cur still marks the start of the caret's part when the loop breaks.
        Integer next = cur;
        const String token = strGetToken(S, sep, next);
        if (token.empty() || next == -1) {
            last = true;
            break;
        }
        // q is the separator's own position, and the caret is before it while P < q. In "10:30:45
        // PM" the separators are at 3 and 6: P = 2 is still the hour, P = 3 the minutes.
        const Integer q = next - 1;
        if (P < q) break;
        if (k == 1) a = q;
        cur = q + 1;
        ++k;
    }
    if (k == 0) return kxdsHour;
    if (last && k <= 2) {
        // The designator follows the digits of the last part, be that the
        // seconds or (without seconds) the minutes, of one digit or two.
        Integer d = cur;
        while (d <= Length(S) && IsDigitChar(S[d - 1])) ++d;
        // d is the first position after the digits: in "10:30 PM" it is 6, so P = 5, right behind
        // the 30, is still the minutes and P = 6 the designator.
        if (d <= Length(S) && P >= d) return kxdsAMPM;
    }
    if (k == 1) return kxdsMinute;
    if (k == 2 && P > a + 2) return kxdsAMPM; // beyond the two second digits
    return kxdsSecond;
}

} // namespace

TkxDateTimeSelection kxGetDateTimeCursorPosition(Integer P, const String& S, Boolean TimeOnly) {
    Integer timeStart = 1;
    Boolean inTime = TimeOnly;
    if (!TimeOnly) {
        Integer pos = 1;
        TDateTime d;
        if (ScanDate(S, pos, d)) {
            // In "1/2/2020 10:30" the scan skips the blank and pos is 10; P = 9, right before the
            // time, counts as the time because a blank is on its left. In "1/2/2020" alone pos is
            // 9, and P = 8 stays in the year.
            const Boolean blankLeft = P >= 1 && P <= Length(S) && S[P - 1] == u' ';
            if (P >= pos || (P + 1 == pos && blankLeft)) {
                inTime = true;
                timeStart = pos;
            }
        }
    }
    if (inTime) return TimePartAt(P, S, timeStart);

    const String sep(1, FormatSettings.DateSeparator);
    Integer k = 0;
    Integer cur = 1;
    for (;;) {
        Integer next = cur;
        const String token = strGetToken(S, sep, next);
        if (token.empty() || next == -1) break;
        if (P < next - 1) break;
        ++k;
        cur = next;
    }
    const TkxDateOrder order = kxGetDateOrder(FormatSettings.ShortDateFormat);
    static const TkxDateTimeSelection parts[3][3] = {
        {kxdsMonth, kxdsDay, kxdsYear}, // doMDY
        {kxdsDay, kxdsMonth, kxdsYear}, // doDMY
        {kxdsYear, kxdsMonth, kxdsDay}, // doYMD
    };
    return k <= 2 ? parts[order][k] : kxdsDay;
}

TkxDateTimeSelection kxGetTimeCursorPosition(Integer P, const String& S) {
    if (P < 1) return kxdsHour;
    return TimePartAt(P, S, 1);
}

void kxGetDateTimeSelection(TkxDateTimeSelection Part, const String& Text, Boolean TimeOnly, Integer& SelStart,
                            Integer& SelLength) {
    const Integer len = Length(Text);
    Integer first = 1; // where the walk over the parts begins
    String sep;
    Integer field;
    if (Part == kxdsDay || Part == kxdsMonth || Part == kxdsYear) {
        // Rows follow the order of TkxDateOrder and columns the first three values of
        // TkxDateTimeSelection, so a change to either enumeration must be made here too. Each
        // entry is the part's zero-based place in the date.
        static const Integer fields[3][3] = {
            // day, month, year for doMDY, doDMY, doYMD
            {1, 0, 2},
            {0, 1, 2},
            {2, 1, 0},
        };
        const TkxDateOrder order = kxGetDateOrder(FormatSettings.ShortDateFormat);
        field = fields[order][Part];
        sep = String(1, FormatSettings.DateSeparator);
    } else {
        if (!TimeOnly) {
            Integer pos = 1;
            TDateTime d;
            if (!ScanDate(Text, pos, d)) {
                SelStart = 0;
                SelLength = 0;
                return;
            }
            first = pos;
        }
        field = Part == kxdsHour ? 0 : Part == kxdsMinute ? 1 : 2;
        sep = String(1, FormatSettings.TimeSeparator);
    }

    // Walk to the field's token; a designator belongs to the last part there is.
    Integer start = first;
    Integer cur = first;
    String token;
    Boolean found = false;
    for (Integer i = 0; i <= field; ++i) {
        // strGetToken sets cur to -1 after the last part. Stopping here keeps start and token on
        // that part, which a designator after the minutes needs.
        if (cur < 1) break;
        start = cur;
        token = strGetToken(Text, sep, cur);
        found = i == field;
    }
    if (!found && Part != kxdsAMPM) {
        SelStart = len;
        SelLength = 0;
        return;
    }
    if (Part == kxdsAMPM) {
        // The designator: what follows the part's digits and blanks.
        Integer k = 0;
        while (k < Length(token) && IsDigitChar(token[k])) ++k;
        while (k < Length(token) && token[k] == u' ') ++k;
        // In "10:30 PM" the last token is "30 PM" at 4; two digits and a blank move start to 7, so
        // the selection begins at 6 and covers "PM".
        start += k;
        token = Copy(token, k + 1, 255);
    } else {
        // The year's token runs on into the time and the seconds' into the designator: "2020
        // 10:30" is cut to "2020".
        const size_t blank = token.find(u' ');
        if (blank != String::npos) token.erase(blank);
    }
    SelStart = start - 1;
    SelLength = Length(token);
}

void kxSetDateTimeCursorSelection(TkxDateTimeSelection Part, TCustomEdit* Edit, Boolean TimeOnly) {
    if (!Edit) throw EArgumentException(u"kxSetDateTimeCursorSelection needs an edit");
    Integer start = 0, length = 0;
    kxGetDateTimeSelection(Part, Edit->GetText(), TimeOnly, start, length);
    Edit->SetSelStart(start);
    Edit->SetSelLength(length);
}

String kxShortDateFormat() { return FormatSettings.ShortDateFormat; }
String kxLongDateFormat() { return FormatSettings.LongDateFormat; }
String kxShortTimeFormat() { return FormatSettings.ShortTimeFormat; }
String kxLongTimeFormat() { return FormatSettings.LongTimeFormat; }
Char kxDateSeparator() { return FormatSettings.DateSeparator; }
Char kxTimeSeparator() { return FormatSettings.TimeSeparator; }
String kxDecimalSeparator() { return String(1, FormatSettings.DecimalSeparator); }
String kxThousandSeparator() { return String(1, FormatSettings.ThousandSeparator); }
String kxTimeAMString() { return FormatSettings.TimeAMString; }
String kxTimePMString() { return FormatSettings.TimePMString; }
String kxCurrencyString() { return FormatSettings.CurrencyString; }

namespace {

template <size_t N>
const String& NameAt(const std::array<String, N>& names, Integer I) {
    if (I < 1 || I > Integer(N)) throw ERangeError(SRangeError);
    return names[size_t(I - 1)];
}

} // namespace

String kxShortMonthNames(Integer I) { return NameAt(FormatSettings.ShortMonthNames, I); }
String kxLongMonthNames(Integer I) { return NameAt(FormatSettings.LongMonthNames, I); }
String kxShortDayNames(Integer I) { return NameAt(FormatSettings.ShortDayNames, I); }
String kxLongDayNames(Integer I) { return NameAt(FormatSettings.LongDayNames, I); }

} // namespace velmora
