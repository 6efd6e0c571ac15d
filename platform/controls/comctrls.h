// What the class library gives the date and time common controls besides
// their windows: the short or long default date format of a date-time
// control. The texts with which a date outside a control's bounds is
// refused are SDateTimeMax and SDateTimeMin (platform/rtl/resstrings.h).
#pragma once

#include "platform/classes/typinfo.h"

namespace velmora {

VELMORA_ENUM(TDTDateFormat, dfShort, dfLong);

} // namespace velmora
