/*
 * Builds the locale records by starting from the member defaults in the header and overwriting
 * just the fields that differ, so changing a default there changes every locale here that does not
 * set that field.
 */
#include "platform/rtl/formatsettings.h"

namespace velmora {

TFormatSettings FormatSettings = TFormatSettings::EnglishUS();

// No assignments: the member defaults are the US locale.
TFormatSettings TFormatSettings::EnglishUS() { return TFormatSettings{}; }

TFormatSettings TFormatSettings::German() {
    TFormatSettings f;
    f.CurrencyFormat = 3;
    f.NegCurrFormat = 8;
    f.ThousandSeparator = u'.';
    f.DecimalSeparator = u',';
    f.DateSeparator = u'.';
    f.TimeSeparator = u':';
    f.ListSeparator = u';';
    f.CurrencyString = u"\u20AC";
    f.ShortDateFormat = u"dd.MM.yyyy";
    f.LongDateFormat = u"dddd, d. MMMM yyyy";
    f.TimeAMString = u"";
    f.TimePMString = u"";
    f.ShortTimeFormat = u"hh:mm";
    f.LongTimeFormat = u"hh:mm:ss";
    f.ShortMonthNames = {u"Jan", u"Feb", u"M\u00E4r", u"Apr", u"Mai", u"Jun",
                         u"Jul", u"Aug", u"Sep",      u"Okt", u"Nov", u"Dez"};
    f.LongMonthNames = {u"Januar", u"Februar", u"M\u00E4rz",  u"April",    u"Mai",      u"Juni",
                        u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
    f.ShortDayNames = {u"So", u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa"};
    f.LongDayNames = {u"Sonntag", u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag"};
    // Counted from Monday, while the day names start at Sunday: 0 here means Monday, whose name
    // sits at index 1.
    f.FirstDayOfWeek = 0;
    return f;
}

// Separators, currency and the English names stay at their defaults; only the date and time
// patterns are replaced.
TFormatSettings TFormatSettings::Invariant() {
    TFormatSettings f;
    f.ShortDateFormat = u"MM/dd/yyyy";
    f.LongDateFormat = u"dddd, dd MMMM yyyy";
    f.ShortTimeFormat = u"HH:mm";
    f.LongTimeFormat = u"HH:mm:ss";
    return f;
}

} // namespace velmora
