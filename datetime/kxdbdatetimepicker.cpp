/*
 * Works out how a date and time edit box shows its value and which part of the text is being
 * edited. The format comes from the picker, its field or a default; ExpandFormatMacros spells out
 * its short forms, and WalkFormat goes through the result token by token, rebuilding the shown
 * text. The token methods turn a token number into a selection by that walk, so it has to show
 * what FormatDateTime shows for the same value. A bound field decides the kind of value, and
 * FUnboundDataType does so without one. Month, year, hour and bound rules support the editing.
 */
#include "datetime/kxdbdatetimepicker.h"
#include "platform/classes/publishing.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controlpublish.h"
#include "platform/data/datalink.h"
#include "platform/data/dbcommon.h"
#include "platform/data/field.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/caret.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// The day is the whole part and the time the fraction, both cut toward zero: -1.25 splits into -1
// and -0.25.
TDateTime WholeDay(TDateTime Value) { return std::trunc(Value); }
TDateTime Frac(TDateTime Value) { return Value - std::trunc(Value); }

// Just the letters A to Z are folded; any other character passes unchanged, which is enough for
// format letters.
Char Lower(Char C) { return C >= u'A' && C <= u'Z' ? Char(C + 32) : C; }
Char Upper(Char C) { return C >= u'a' && C <= u'z' ? Char(C - 32) : C; }

// The end (0-based, the closing quote's index) of the quoted text opened at
// Open; an unterminated quote runs to the end, as FormatDateTime reads it.
std::size_t QuoteEnd(const String& S, std::size_t Open) {
    const std::size_t close = S.find(S[Open], Open + 1);
    return close == String::npos ? S.size() : close;
}

Boolean IsQuote(Char C) { return C == u'\'' || C == u'"'; }

// Every Old in S replaced by New, from the left; with SkipQuoted the quoted
// literal text is copied as it stands (a "c" or "t" there is shown, not
// expanded).
String ReplaceText(const String& S, const String& Old, const String& New, Boolean SkipQuoted) {
    String out;
    std::size_t i = 0;
    while (i < S.size()) {
        if (SkipQuoted && IsQuote(S[i])) {
            const std::size_t end = QuoteEnd(S, i);
            // With an unterminated quote, end is the size of the text, so the count is clamped;
            // the step past end below then finishes the loop.
            out.append(S, i, std::min(end + 1, S.size()) - i);
            i = end + 1;
            continue;
        }
        // An empty Old is never matched, since it would advance by nothing and loop forever. What
        // has been inserted is not searched again in the same pass.
        if (!Old.empty() && S.compare(i, Old.size(), Old) == 0) {
            out += New;
            i += Old.size();
        } else {
            out += S[i];
            ++i;
        }
    }
    return out;
}

String ReplaceOutsideQuotes(const String& S, const String& Old, const String& New) {
    return ReplaceText(S, Old, New, true);
}

String ExpandFormatMacros(const String& Fmt) {
    // The longer forms must go first: were "ddddd" replaced before "dddddd", six letters would
    // turn into a short date and a stray d, and "t" before "tt" would give two short times. Each
    // pass also reads what the earlier ones inserted.
    String s = ReplaceOutsideQuotes(Fmt, u"c", kxShortDateFormat() + u" " + kxLongTimeFormat());
    s = ReplaceOutsideQuotes(s, u"dddddd", kxLongDateFormat());
    s = ReplaceOutsideQuotes(s, u"ddddd", kxShortDateFormat());
    s = ReplaceOutsideQuotes(s, u"tt", kxLongTimeFormat());
    return ReplaceOutsideQuotes(s, u"t", kxShortTimeFormat());
}

// The letters c and t are absent because ExpandFormatMacros has replaced them before the format is
// walked.
Boolean IsTokenLetter(Char C) {
    switch (Lower(C)) {
    case u'd':
    case u'm':
    case u'y':
    case u'h':
    case u'n':
    case u's':
    case u'a': return true;
    default: return false;
    }
}

String TwoDigits(Integer Value) {
    String s = IntToStr(Value);
    return s.size() < 2 ? u"0" + s : s;
}

String Digits(Integer Value, Boolean Doubled) { return Doubled ? TwoDigits(Value) : IntToStr(Value); }

String PadYear(Integer Year) {
    String s = IntToStr(Year);
    while (s.size() < 4) s = u"0" + s;
    return s;
}

enum class TTokenClass { Date, Time, Literal };

// One step of the walk over an expanded format: the token (or literal
// text) and what it shows for a value.
struct TScanned {
    TTokenClass Class = TTokenClass::Literal;
    String Token; // the format token; empty for literal text
    String Shown; // what FormatDateTime shows for it
};

// Walks Fmt (expanded) one token or literal character at a time, calling
// Visit for each; Visit answers false to stop the walk.
template <class F>
void WalkFormat(const String& Fmt, TDateTime Value, F&& Visit) {
    Word year, month, day, hour, minute, second, msec;
    DecodeDateTime(Value, year, month, day, hour, minute, second, msec);
    // Looked up over the whole format, because an AM/PM marker changes how the hour shows even
    // when the marker comes later.
    const Boolean ampm = TkxDBCustomDateTimePicker::isAMPM(Fmt);
    Integer pos = 1; // 1-based, as the token scanner counts
    const Integer n = Integer(Fmt.size());
    while (pos <= n) {
        const Char c = Fmt[std::size_t(pos - 1)];
        TScanned t;
        if (IsQuote(c)) {
            // Quoted text shows without its quotes and holds no tokens.
            const std::size_t end = QuoteEnd(Fmt, std::size_t(pos - 1));
            t.Shown = Fmt.substr(std::size_t(pos), end - std::size_t(pos));
            // The index end counts from 0 and pos from 1, so the character after the closing quote
            // is at end + 2. In 'at' h the closing quote has index 3 and the walk goes on at
            // position 5, the blank.
            pos = Integer(end) + 2;
            if (!Visit(t)) return;
            continue;
        }
        if (!IsTokenLetter(c)) {
            t.Shown = String(1, c);
            ++pos;
            if (!Visit(t)) return;
            continue;
        }
        // GetCompleteToken moves last on to the token's final character, and pos continues behind
        // it once the token has been visited.
        Integer last = pos;
        TkxDBCustomDateTimePicker::GetCompleteToken(Lower(c), Fmt, t.Token, last);
        const String& tok = t.Token;
        switch (Upper(c)) {
        case u'D':
            t.Class = TTokenClass::Date;
            if (tok == u"d" || tok == u"dd")
                t.Shown = Digits(day, tok.size() == 2);
            else if (tok == u"ddd")
                t.Shown = kxShortDayNames(DayOfWeek(Value));
            else
                t.Shown = kxLongDayNames(DayOfWeek(Value));
            break;
        case u'M':
            // An m that follows an hour comes back from GetCompleteToken as n, so it is handled as
            // minutes although the format letter is m.
            if (tok == u"n" || tok == u"nn") {
                t.Class = TTokenClass::Time;
                t.Shown = Digits(minute, tok.size() == 2);
            } else {
                t.Class = TTokenClass::Date;
                if (tok.size() <= 2)
                    t.Shown = Digits(month, tok.size() == 2);
                else if (tok.size() == 3)
                    t.Shown = kxShortMonthNames(month);
                else
                    t.Shown = kxLongMonthNames(month);
            }
            break;
        case u'N':
            t.Class = TTokenClass::Time;
            t.Shown = Digits(minute, tok.size() >= 2);
            break;
        case u'S':
            t.Class = TTokenClass::Time;
            t.Shown = Digits(second, tok.size() >= 2);
            break;
        case u'H': {
            t.Class = TTokenClass::Time;
            Integer h = hour;
            // On a 12-hour clock 0 shows as 12 and 13 as 1, while 12 stays 12.
            if (ampm) {
                if (h == 0)
                    h = 12;
                else if (h > 12)
                    h -= 12;
            }
            t.Shown = Digits(h, tok.size() >= 2);
            break;
        }
        case u'Y':
            t.Class = TTokenClass::Date;
            // The year 2007 shows as 07 for one or two letters and as 2007 for three or more.
            t.Shown = tok.size() <= 2 ? TwoDigits(year % 100) : PadYear(year);
            break;
        default: { // A
            t.Class = TTokenClass::Time;
            const Boolean pm = hour >= 12;
            // The token's length tells its form. For a/p and am/pm the letters are cut from the
            // format itself, which keeps their case: AM/PM at 15:00 gives PM. The four-letter ampm
            // uses the locale's texts, and a lone a shows as itself.
            if (tok.size() == 3)
                t.Shown = String(1, pm ? tok[2] : tok[0]);
            else if (tok.size() == 5)
                t.Shown = pm ? tok.substr(3, 2) : tok.substr(0, 2);
            else if (tok.size() == 4)
                t.Shown = pm ? kxTimePMString() : kxTimeAMString();
            else
                t.Shown = tok;
            break;
        }
        }
        pos = last + 1;
        if (!Visit(t)) return;
    }
}

} // namespace

// ---- unit routines

namespace kxdbdatetimepicker {

TDateTime IncMonth(TDateTime Date, Integer Months) {
    Word y, m, d;
    DecodeDate(Date, y, m, d);
    // Division cuts toward zero, so the remainder lies between -11 and 11 and one correction of
    // the month is enough. March 2024 less 5 months gives month -2, corrected to October 2023.
    Integer year = y + Months / 12;
    Integer month = m + Months % 12;
    if (month > 12) {
        ++year;
        month -= 12;
    } else if (month < 1) {
        --year;
        month += 12;
    }
    // A step beyond the year 9999 leaves the month as it was, whereas one before the year 1 raises
    // an error.
    if (year > 9999) {
        year = y;
        month = m;
    }
    if (year < 1) throw EConvertError(SDateEncodeError);
    // The day is capped at the length of the new month: 31 January 2024 plus one month is 29
    // February.
    const Integer day = std::min<Integer>(d, DaysThisMonth(month, year));
    const TDateTime whole = EncodeDate(Word(year), Word(month), Word(day));
    // The time of day keeps its sense on either side of the epoch.
    const TDateTime time = std::fabs(Frac(Date));
    // Before the epoch the fraction counts away from zero: -40.25 is 06:00 on day -40, so 06:00 on
    // day -9 must be written as -9.25.
    return whole >= 0 ? whole + time : whole - time;
}

} // namespace kxdbdatetimepicker

// Places a two-digit year in the hundred years that begin at Epoch. With an Epoch of 1950, 50
// becomes 1950, while 49 lies below it and becomes 2049.
Integer Get4DigitFrom2DigitYear(Integer Year, Integer /*Month*/, Integer /*Day*/, Integer Epoch) {
    Integer result = (Epoch / 100) * 100 + Year;
    if (Year < Epoch % 100) result += 100;
    return result;
}

// The times are cut off, so two moments on one day count as equal in either order.
Boolean LessThanOrEqual(TDateTime D1, TDateTime D2) { return WholeDay(D1) <= WholeDay(D2); }

void getcurmillenium(Integer& Century, Integer& Year) {
    Word y, m, d;
    DecodeDate(Date(), y, m, d);
    // Today's year is split into its hundreds and the rest: 2024 gives 20 and 24.
    Century = y / 100;
    Year = y % 100;
}

// Unlike ReplaceOutsideQuotes this also replaces within quoted text.
String ReplaceStrWithStr(const String& S, const String& Old, const String& New) {
    return ReplaceText(S, Old, New, false);
}

Integer kxGetGridOptions(TControl* Control) {
    TWinControl* parent = Control ? Control->GetParent() : nullptr;
    // The grid is recognised by its class name and read through its published property, so its
    // type is not needed here. Anything else gives 0, meaning no options, and the mask keeps the
    // low 16 bits.
    if (!parent || !kxIsClass(parent, u"TkxDBGrid") || !GetPropInfo(parent, u"Options")) return 0;
    return Integer(GetOrdProp(parent, u"Options") & 0xFFFF);
}

Boolean ParentGridFocused(TkxDBCustomDateTimePicker* Picker) {
    if (!Picker || !Picker->GetField()) return false;
    TWinControl* parent = Picker->GetParent();
    return parent && kxIsClass(parent, u"TkxDBGrid") && parent->Focused();
}

String kxGetDisplayFormat(TComponent* Field) {
    // Read by property name, so any component that publishes a DisplayFormat will do; one without
    // it answers as if its format were empty.
    if (!Field || !GetPropInfo(Field, u"DisplayFormat")) return String();
    return GetStrProp(Field, u"DisplayFormat");
}

Integer kxGetDataType(TComponent* Field) {
    // A real field answers directly; another component is asked for its published DataType, and 0
    // is the answer when it has none.
    if (auto* f = dynamic_cast<TField*>(Field)) return Integer(f->GetDataType());
    if (!Field || !GetPropInfo(Field, u"DataType")) return 0;
    return Integer(GetOrdProp(Field, u"DataType"));
}

// ---- interval and calendar options

void TkxDTInterval::Assign(TPersistent* Source) {
    if (auto* source = dynamic_cast<TkxDTInterval*>(Source)) {
        FMinutesInterval = source->FMinutesInterval;
        FRoundMinutes = source->FRoundMinutes;
        return;
    }
    TPersistent::Assign(Source);
}

TkxCalendarOptions::TkxCalendarOptions(TkxDBCustomDateTimePicker* AOwner)
    : FColors(std::make_unique<TkxDateTimeColors>(AOwner)), FFont(std::make_unique<TFont>()),
      FPopupYearOptions(std::make_unique<TkxPopupYearOptions>(AOwner)) {}

TkxCalendarOptions::~TkxCalendarOptions() = default;

// ---- picker: kind of value

namespace {

Boolean IsDateTimeType(Integer T) { return T == ftDateTime || T == ftTimeStamp; }

} // namespace

Boolean TkxDBCustomDateTimePicker::isDateTimeField() {
    // A field in place decides alone; the unbound type is read just when there is none. The three
    // tests that follow keep the same order.
    if (TField* f = GetField()) return IsDateTimeType(kxGetDataType(f));
    return FUnboundDataType == kxDTEdtDateTime;
}

Boolean TkxDBCustomDateTimePicker::isDateField() {
    if (TField* f = GetField()) return kxGetDataType(f) == ftDate;
    return FUnboundDataType == kxDTEdtDate;
}

Boolean TkxDBCustomDateTimePicker::isTimeOnlyField() {
    if (TField* f = GetField()) {
        const Integer t = kxGetDataType(f);
        // A date-time field counts as time-only when its format shows no date part, as with hh:nn.
        // The format is asked for with its default, so an unformatted date-time field does not
        // count.
        return t == ftTime || (IsDateTimeType(t) && !DateTokenInString(GetEffectiveDisplayFormat(true)));
    }
    return FUnboundDataType == kxDTEdtTime;
}

Boolean TkxDBCustomDateTimePicker::IsDateOnlyField() {
    if (TField* f = GetField()) {
        const Integer t = kxGetDataType(f);
        // The mirror case: a date-time field shown as dd/mm/yyyy is edited as a plain date.
        return t == ftDate || (IsDateTimeType(t) && !TimeTokenInString(GetEffectiveDisplayFormat(true)));
    }
    return FUnboundDataType == kxDTEdtDate;
}

// Quoted text is shown, not read: an "a" in it makes no AM/PM clock.
Boolean TkxDBCustomDateTimePicker::isAMPM(const String& Fmt) {
    for (std::size_t i = 0; i < Fmt.size(); ++i) {
        if (IsQuote(Fmt[i]))
            i = QuoteEnd(Fmt, i);
        else if (Fmt[i] == u'a' || Fmt[i] == u'A')
            return true;
    }
    return false;
}

// True when the text follows the general "c" format, either named or because no format is set.
// GetMaxVisibleToken and TimeShowing need to know, since FormatDateTime leaves the time out of "c"
// at midnight and the text is then shorter than the expanded format.
Boolean TkxDBCustomDateTimePicker::IscFormat() {
    if (TField* f = GetField())
        return (isDateTimeField() && GetEffectiveDisplayFormat(false).empty()) || kxGetDisplayFormat(f) == u"c";
    return isDateTimeField() && (FDisplayFormat == u"c" || (FDisplayFormat.empty() && FDateFormat == dfShort));
}

Boolean TkxDBCustomDateTimePicker::TimeShowing() {
    if (!IscFormat()) return true;
    const String fmt = GetFormatStr();
    Integer start = 0, len = 0;
    String token;
    const String upToLast = GetDatetimeToken(FDateTime, GetMaxTokens(fmt), start, len, token);
    // The walk includes the time even at midnight, so an edit text shorter than the walk up to the
    // last token means that the time is not on show.
    return GetText().size() >= upToLast.size();
}

// ---- format

String TkxDBCustomDateTimePicker::GetEffectiveDisplayFormat(Boolean WithDefault) {
    // The picker's own format comes first, then the field's, then a default for the kind of value.
    // With WithDefault off an empty answer tells the caller that no format has been set.
    if (!FDisplayFormat.empty()) return FDisplayFormat;
    TField* f = GetField();
    if (f) {
        const String fieldFormat = kxGetDisplayFormat(f);
        if (!fieldFormat.empty()) return fieldFormat;
    }
    if (!WithDefault) return String();
    const Integer type = f ? kxGetDataType(f) : 0;
    const Boolean timeKind = f ? type == ftTime : FUnboundDataType == kxDTEdtTime;
    const Boolean dateKind = f ? type == ftDate : FUnboundDataType == kxDTEdtDate;
    if (timeKind) return FDateFormat == dfLong ? kxLongTimeFormat() : kxShortTimeFormat();
    if (dateKind) return FDateFormat == dfLong ? kxLongDateFormat() : kxShortDateFormat();
    return FDateFormat == dfLong ? kxLongDateFormat() + u" " + kxLongTimeFormat() : String(u"c");
}

String TkxDBCustomDateTimePicker::GetFormatStr() { return ExpandFormatMacros(GetEffectiveDisplayFormat(true)); }

Boolean TkxDBCustomDateTimePicker::DateTokenInString(const String& Fmt) {
    // An empty format counts as holding a date, and TimeTokenInString treats it as holding a time,
    // so neither can narrow a date-time field by itself.
    if (Fmt.empty()) return true;
    Boolean found = false;
    // The token classes do not depend on the value, so 0 will do; the walk stops at the first date
    // token.
    WalkFormat(ExpandFormatMacros(Fmt), 0, [&](const TScanned& T) {
        if (T.Class == TTokenClass::Date) found = true;
        return !found;
    });
    return found;
}

Boolean TkxDBCustomDateTimePicker::TimeTokenInString(const String& Fmt) {
    if (Fmt.empty()) return true;
    for (std::size_t i = 0; i < Fmt.size(); ++i) {
        if (IsQuote(Fmt[i])) {
            i = QuoteEnd(Fmt, i);
            continue;
        }
        // This reads the format unexpanded, so the short forms t and c count as times themselves.
        // An m is passed over, as it may just as well be a month.
        switch (Upper(Fmt[i])) {
        case u'H':
        case u'N':
        case u'S':
        case u'T':
        case u'C': return true;
        default: break;
        }
    }
    return false;
}

// ---- tokens

void TkxDBCustomDateTimePicker::GetCompleteToken(Char Letter, const String& Fmt, String& Token, Integer& Pos) {
    // Pos counts from 1, comes in on the token's first character and leaves on its last. Letter is
    // expected in lower case, and so is the token returned, except for AM/PM markers, which are
    // copied as written.
    const Integer n = Integer(Fmt.size());
    const auto at = [&](Integer P) { return P >= 1 && P <= n ? Fmt[std::size_t(P - 1)] : Char(0); };
    const Integer first = Pos;
    if (Letter != u'a') {
        Token = String(1, Letter);
        while (Lower(at(Pos + 1)) == Lower(Letter) && Pos < n) {
            Token += Letter;
            ++Pos;
        }
        // One or two m that begin two places after an h, with one separator between, mean minutes:
        // in hh:mm the m starts at position 4 and position 2 holds an h, so the token becomes nn.
        // In mm/dd it stays a month.
        if (Letter == u'm' && Token.size() <= 2 && first >= 3 && Lower(at(first - 2)) == u'h')
            Token = String(Token.size(), u'n');
        return;
    }
    const auto lowerAt = [&](Integer P) { return Lower(at(P)); };
    if (lowerAt(Pos + 1) == u'/' && lowerAt(Pos + 2) == u'p') {
        Token = Fmt.substr(std::size_t(Pos - 1), 3);
        Pos += 2;
    } else if (lowerAt(Pos + 1) == u'm' && lowerAt(Pos + 2) == u'/' && lowerAt(Pos + 3) == u'p' &&
               lowerAt(Pos + 4) == u'm') {
        Token = Fmt.substr(std::size_t(Pos - 1), 5);
        Pos += 4;
    } else if (lowerAt(Pos + 1) == u'm' && lowerAt(Pos + 2) == u'p' && lowerAt(Pos + 3) == u'm') {
        Token = Fmt.substr(std::size_t(Pos - 1), 4);
        Pos += 3;
    } else {
        // A lone a is a token of one character, so Pos stays where it is.
        Token = u"a";
    }
}

// Counts the tokens that can be edited for this kind of value: a date field skips time tokens and
// a time field skips date tokens. The format must already be expanded, as GetFormatStr returns it.
Integer TkxDBCustomDateTimePicker::GetMaxTokens(const String& Fmt) {
    const Boolean dates = isDateTimeField() || isDateField();
    const Boolean times = isDateTimeField() || isTimeOnlyField();
    Integer count = 0;
    WalkFormat(Fmt, 0, [&](const TScanned& T) {
        if ((T.Class == TTokenClass::Date && dates) || (T.Class == TTokenClass::Time && times)) ++count;
        return true;
    });
    return count;
}

// Answers the text up to and including the editable token number Index, counted from 1, with its
// place in Start and Len. For 5 March 2024 in dd/mm/yyyy, Index 2 gives "05/03", Start 3, Len 2
// and the token mm. GetMaxVisibleToken and TimeShowing use the length of the result as the
// position where the token ends.
String TkxDBCustomDateTimePicker::GetDatetimeToken(TDateTime Value, Integer Index, Integer& Start, Integer& Len,
                                                   String& TokenFormat) {
    Start = 0;
    Len = 0;
    TokenFormat.clear();
    const Boolean dates = isDateTimeField() || isDateField();
    const Boolean times = isDateTimeField() || isTimeOnlyField();
    String text;
    Integer count = 0;
    Boolean reached = false;
    WalkFormat(GetFormatStr(), Value, [&](const TScanned& T) {
        const Integer before = Integer(text.size());
        text += T.Shown;
        if (T.Class == TTokenClass::Literal) return true;
        const Boolean counted = (T.Class == TTokenClass::Date && dates) || (T.Class == TTokenClass::Time && times);
        TokenFormat = counted || T.Class == TTokenClass::Date ? T.Token : String();
        Len = Integer(T.Shown.size());
        if (counted && ++count == Index) {
            Start = before;
            reached = true;
            return false;
        }
        return true;
    });
    // With no such token, Start is put at the end of the text with nothing selected, and the empty
    // result and token tell the caller so.
    if (!reached) {
        Start = Integer(text.size());
        Len = 0;
        TokenFormat.clear();
        return String();
    }
    return text;
}

Integer TkxDBCustomDateTimePicker::GetMaxVisibleToken() {
    const Integer max = GetMaxTokens(GetFormatStr());
    if (!IscFormat()) return max;
    const std::size_t shown = GetText().size();
    for (Integer i = 1; i <= max; ++i) {
        Integer start = 0, len = 0;
        String token;
        // The last visible token is the first whose end reaches the length of the edit text. With
        // "3/5/2024" showing and the time left out, the third token ends at 8 characters and 3 is
        // the answer.
        if (GetDatetimeToken(FDateTime, i, start, len, token).size() >= shown) return i;
    }
    return max;
}

void TkxDBCustomDateTimePicker::HighlightToken(TDateTime Value) {
    // A picker that cannot be edited has its whole text selected, since there is no token to
    // change, and while the calendar is down nothing is selected.
    if (!CanEdit()) {
        SelectAll();
    } else if (IsDroppedDown()) {
        SetSelStart(0);
        SetSelLength(0);
    } else {
        Integer start = 0, len = 0;
        String token;
        GetDatetimeToken(Value, FTokenPos, start, len, token);
        SetSelStart(start);
        SetSelLength(len);
    }
    if (HandleAllocated()) {
        // Windows adds up hide calls on the caret, so showing it before each hide keeps the count
        // from growing with every highlight.
        ShowCaret(GetHandle());
        HideCaret(GetHandle());
    }
}

// ---- text

String TkxDBCustomDateTimePicker::GetDateTimeDisplayText(TDateTime Value) {
    // Without a field, but with a data source or a field name set, the picker is meant to be bound
    // and has nothing to show yet, so the text is blank.
    if (!GetField() && (GetDataSource() || !GetDataField().empty())) return String();
    // Day 0 stands for no date: 0.5 shows as noon in a time-only picker and as blank in the
    // others.
    if (WholeDay(Value) != 0 || isTimeOnlyField()) {
        // With no format set and the long style chosen, a value at midnight shows its date without
        // a row of zeros behind it.
        if (GetEffectiveDisplayFormat(false).empty() && FDateFormat == dfLong && Frac(Value) == 0)
            return FormatDateTime(kxLongDateFormat(), Value);
        return FormatDateTime(GetEffectiveDisplayFormat(true), Value);
    }
    return String();
}

String TkxDBCustomDateTimePicker::GetDateTimeStoredText(TDateTime Value) {
    TField* f = GetField();
    if (!f && (GetDataSource() || !GetDataField().empty())) return String();
    // A null field shows blank, except while the calendar is down, when the value being picked
    // must be visible.
    if (f && f->IsNull() && !IsDroppedDown()) return String();
    if (f || Value != 0) return GetDateTimeDisplayText(Value);
    // An unbound value of 0 is ambiguous, and FCleared settles it: blank after clearing, otherwise
    // whatever the display text gives for 0.
    return FCleared ? String() : GetDateTimeDisplayText(Value);
}

void TkxDBCustomDateTimePicker::RefreshText() {
    const Boolean unboundFree = !GetField() && !GetDataSource() && GetDataField().empty();
    // A modified picker shows its pending value directly, because GetDateTimeStoredText would
    // blank it for as long as the field is still null.
    if (GetModified())
        SetText(GetDateTimeDisplayText(FDateTime));
    else if (GetField() || (unboundFree && FDateTime != 0))
        SetText(GetDateTimeStoredText(FDateTime));
    else
        SetText(String());
    Invalidate();
}

// ---- bounds and date routines

TDateTime TkxDBCustomDateTimePicker::GetValidMinDate() {
    // A minimum on day 0 means that none is set. Day 0 is 30 December 1899, so the fallback is the
    // day after it, the first one that does not read as no date.
    return WholeDay(FMinDate) == 0 ? EncodeDate(1899, 12, 31) : FMinDate;
}

TDateTime TkxDBCustomDateTimePicker::GetValidMaxDate() {
    return WholeDay(FMaxDate) == 0 ? EncodeDate(9999, 12, 31) : FMaxDate;
}

void TkxDBCustomDateTimePicker::GetFirstLastDayOfWeek(Integer& FirstDay, Integer& LastDay) {
    const TkxCalDayOfWeek day = FCalendarAttributes->GetFirstDayOfWeek();
    if (day == kxdowLocaleDefault) {
        // The result counts from 1 for Sunday to 7 for Saturday. The locale counts from 0 for
        // Monday, which becomes 2, and its 6 for Sunday becomes 8 and is wrapped to 1.
        FirstDay = Integer(FormatSettings.FirstDayOfWeek % 7) + 2;
        if (FirstDay == 8) FirstDay = 1;
    } else {
        FirstDay = day == kxdowSunday ? 1 : Integer(day) + 2;
    }
    LastDay = FirstDay == 1 ? 7 : FirstDay - 1;
}

// On a 12-hour clock the new hour stays in the old hour's half of the day: with 15 before, 4
// becomes 16 and 12 stays 12; with 9 before, 12 becomes 0. Without an AM/PM marker the new hour is
// taken as it is.
Integer TkxDBCustomDateTimePicker::GetNewHour(Integer OldHour, Integer NewHour) {
    if (!isAMPM(GetFormatStr())) return NewHour;
    if (NewHour == 12 && OldHour < 12) return 0;
    if (OldHour > 11 && NewHour < 12) return NewHour + 12;
    return NewHour;
}

// Tells whether the first digit of a two-digit year can still lead to a date on or after the
// minimum. The digit is placed by FEpoch and the last year of its decade is tested: with an epoch
// of 1950, 4 stands for up to 2049 and 5 for up to 1959, so 5 is refused when the minimum lies in
// 1960. Without a minimum any digit will do.
Boolean TkxDBCustomDateTimePicker::isvalid2year(Integer Digit) {
    if (WholeDay(FMinDate) == 0) return true;
    const Integer century = Digit * 10 < FEpoch % 100 ? FEpoch / 100 + 1 : FEpoch / 100;
    const Integer year = century * 100 + Digit * 10 + 9;
    TDateTime last = 0;
    if (!TryEncodeDate(Word(year), 12, 31, last)) return false;
    return last >= WholeDay(FMinDate);
}

} // namespace velmora
