// Reading the dates, times and numbers users type, in the current locale's
// notation: a date in the order its short date format implies, two-digit
// years placed in the hundred years from an epoch year, month short names
// for numbers, AM/PM designators, and formatted numbers with currency signs,
// thousand separators and accounting parentheses. Also: which part of a
// date-time text lies under a caret, and the locale's formats and names.
//
// Every routine reads the global FormatSettings afresh and nothing raises
// for unreadable text: validators answer False, value readers 0. Positions
// are 1-based.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

enum TkxDateOrder { doMDY, doDMY, doYMD };
enum TkxDateTimeSelection { kxdsDay, kxdsMonth, kxdsYear, kxdsHour, kxdsMinute, kxdsSecond, kxdsAMPM };

class TCustomEdit;

// The epoch year of the routines that take none.
inline constexpr Integer kxDefaultEpoch = 1950;

// A date at the start of S (what follows it does not matter).
Boolean kxScanDate(const String& S, TDateTime& Value);
Boolean kxScanDateEpoch(const String& S, TDateTime& Value, Integer Epoch);
// S as a whole (only blanks may follow) is a date / a time / a date then a time.
Boolean kxStrToDate(const String& S);
Boolean kxStrToTime(const String& S);
Boolean kxStrToDateTime(const String& S);
// The values of the above; 0 when S is not one. kxStrToDateVal reads the
// date at the start of S and ignores the rest.
TDateTime kxStrToDateVal(const String& S);
TDateTime kxStrToTimeVal(const String& S);
TDateTime kxStrToDateTimeVal(const String& S);
// Decimal digits only, the first may be a minus sign in a longer text; the
// empty text is accepted. The range of the value is not checked.
Boolean kxStrToInt(const String& S);
// The empty text, or a text the locale's float conversion accepts.
Boolean kxStrToFloat(const String& S);
// Reads a formatted number (currency sign, thousand separators, parentheses
// for negatives, exponent); DisplayFormat recognises negative renderings
// without a leading minus. False, with Value 0, when nothing readable is left.
Boolean kxStrToFloat2(const String& S, Extended& Value, const String& DisplayFormat);
// False, leaving the value alone, outside years 1..9999 and the month's days
// / outside 0:00:00.000 .. 23:59:59.999.
Boolean kxDoEncodeDate(Word Year, Word Month, Word Day, TDateTime& Value);
Boolean kxDoEncodeTime(Word Hour, Word Minute, Word Second, Word Millisecond, TDateTime& Value);
TkxDateOrder kxGetDateOrder(const String& Format);
// The day after / before Day, wrapping inside its month. A month outside
// 1..12 has no days to step through: Day comes back unchanged.
Integer kxNextDay(Word Year, Word Month, Word Day);
Integer kxPriorDay(Word Year, Word Month, Word Day);
// The part of a date-time (or time) text under a caret with P characters
// before it.
TkxDateTimeSelection kxGetDateTimeCursorPosition(Integer P, const String& S, Boolean TimeOnly);
TkxDateTimeSelection kxGetTimeCursorPosition(Integer P, const String& S);
// Where one part of a date-time text lies, as an edit's selection: a 0-based
// start and a length. A part the text does not have selects nothing at the
// end of the text (or at its start when a time part has no date before it).
void kxGetDateTimeSelection(TkxDateTimeSelection Part, const String& Text, Boolean TimeOnly, Integer& SelStart,
                            Integer& SelLength);
// Selects that part of the edit's date-time text.
void kxSetDateTimeCursorSelection(TkxDateTimeSelection Part, TCustomEdit* Edit, Boolean TimeOnly);

// The locale's settings.
String kxShortDateFormat();
String kxLongDateFormat();
String kxShortTimeFormat();
String kxLongTimeFormat();
Char kxDateSeparator();
Char kxTimeSeparator();
String kxDecimalSeparator();
String kxThousandSeparator();
String kxTimeAMString();
String kxTimePMString();
String kxCurrencyString();
// Months 1..12, weekdays 1 (Sunday) .. 7; ERangeError outside.
String kxShortMonthNames(Integer I);
String kxLongMonthNames(Integer I);
String kxShortDayNames(Integer I);
String kxLongDayNames(Integer I);

} // namespace velmora
