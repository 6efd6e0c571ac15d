// Format: the platform's printf. A specifier is
//     %[index:][-][width][.precision]type
// index, width and precision are digits or `*` (taken from the next argument,
// which must be an integer); `-` left-justifies within the width; %% is a
// percent sign. Types, in either case:
//   d  integer; the precision is the minimum number of digits (zero-padded)
//   u  integer read as unsigned; x  hexadecimal (upper case), precision as d
//   s  string, character or variant; the precision is the maximum length
//   f  fixed; n  fixed with thousand separators; m  currency (the settings'
//      CurrencyString, CurrencyFormat/NegCurrFormat); the precision is the
//      number of decimals (default 2, CurrencyDecimals for m); a value with
//      more than 17 integer digits takes the general form
//   e  scientific "1.23450000000000E+003": precision = mantissa digits
//      (default and maximum 15), signed exponent of at least 3 digits
//   g  general: fixed unless the exponent is too large or below -4 ("1E15",
//      "1E-5"); precision = significant digits (default and maximum 15)
//   p  pointer, as hexadecimal digits
// Floats take Extended and Currency arguments and read as FloatToStrF and
// CurrToStrF show them: halves round away from zero on the value as it reads
// (1.005 gives 1.01); Currency keeps all its digits.
// An unknown type, a lone %, or an argument of the wrong kind raises
// EConvertError (SInvalidFormat); a specifier past the end of the arguments
// raises EConvertError (SArgumentMissing). Unused arguments are ignored.
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"
#include "platform/rtl/varrec.h"

namespace velmora {

// Separators and currency from the global FormatSettings.
String Format(const String& fmt, TOpenArray args);
String Format(const String& fmt, TOpenArray args, const TFormatSettings& settings);
void FmtStr(String& result, const String& fmt, TOpenArray args);

} // namespace velmora
