// The locale settings every conversion reads: separators, date and time
// formats, currency, month and day names, the two-digit year window.
#pragma once

#include "platform/rtl/types.h"

#include <array>

namespace velmora {

struct TFormatSettings {
    Byte CurrencyFormat = 0;    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    Byte NegCurrFormat = 0;     // 0 "($1)" ... 15, as the platform numbers them
    Char ThousandSeparator = u',';
    Char DecimalSeparator = u'.';
    Byte CurrencyDecimals = 2;
    Char DateSeparator = u'/';
    Char TimeSeparator = u':';
    Char ListSeparator = u',';
    String CurrencyString = u"$";
    String ShortDateFormat = u"M/d/yyyy";
    String LongDateFormat = u"dddd, MMMM d, yyyy";
    String TimeAMString = u"AM";
    String TimePMString = u"PM";
    String ShortTimeFormat = u"h:mm AMPM";
    String LongTimeFormat = u"h:mm:ss AMPM";
    std::array<String, 12> ShortMonthNames{u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                           u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    std::array<String, 12> LongMonthNames{u"January", u"February", u"March",     u"April",
                                          u"May",     u"June",     u"July",      u"August",
                                          u"September", u"October", u"November", u"December"};
    // Index 0 is Sunday, as the platform's name tables.
    std::array<String, 7> ShortDayNames{u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    std::array<String, 7> LongDayNames{u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                       u"Thursday", u"Friday", u"Saturday"};
    // 0 = Monday ... 6 = Sunday, as the locale reports it.
    Byte FirstDayOfWeek = 6;
    // Two-digit years fall within this many years before and after the
    // current year; 0 reads them in the current century.
    Word TwoDigitYearCenturyWindow = 50;

    // English (United States), the default locale.
    static TFormatSettings EnglishUS();
    // German (Germany): d.M.yyyy, 24-hour times, comma decimals.
    static TFormatSettings German();
    // Settings that do not vary by locale ("C"), for stored formats.
    static TFormatSettings Invariant();
};

// The global settings every conversion without an explicit settings argument
// reads. Tests switch locales by assigning to it.
extern TFormatSettings FormatSettings;

} // namespace velmora
