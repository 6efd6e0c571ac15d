// Inside the runtime library: a date-time value taken apart in one pass,
// for the formatter, which needs every part of it at once.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

struct TDateTimeParts {
    Word Year = 0, Month = 0, Day = 0, DayOfWeek = 0; // DayOfWeek 1 = Sunday
    Word Hour = 0, Min = 0, Sec = 0, MSec = 0;
    bool HasTime() const { return Hour != 0 || Min != 0 || Sec != 0 || MSec != 0; }
};

// The parts DecodeDateFully and DecodeTime answer, from one split of the
// value; raises EConvertError as they do for a value outside the calendar.
void DecodeDateTimeParts(TDateTime Value, TDateTimeParts& Parts);

} // namespace velmora
