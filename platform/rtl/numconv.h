// Conversions between numbers and text, as the platform's: integers (decimal
// and hexadecimal), floating-point values (general, exponent, fixed, number
// and currency forms; FormatFloat patterns), currency and Booleans.
// Every routine has a form that reads the global FormatSettings and one that
// takes explicit settings. Conversions never depend on the C locale.
#pragma once

#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"

namespace velmora {

// ---- integers

String IntToStr(Integer Value);
String IntToStr(Int64 Value);
// Upper-case hexadecimal, at least Digits digits; a negative value shows its
// two's complement (8 digits for Integer, 16 for Int64).
String IntToHex(Integer Value, Integer Digits);
String IntToHex(Int64 Value, Integer Digits);

// Reads leading spaces, an optional sign, then decimal digits or hexadecimal
// ones after "$", "x" or "0x". Nothing may follow the digits. Hexadecimal
// text covers the unsigned range and wraps ("$FFFFFFFF" is -1); decimal text
// outside the type's range is an error. StrToInt raises EConvertError.
Integer StrToInt(const String& S);
Int64 StrToInt64(const String& S);
Integer StrToIntDef(const String& S, Integer Default);
Int64 StrToInt64Def(const String& S, Int64 Default);
Boolean TryStrToInt(const String& S, Integer& Value);
Boolean TryStrToInt64(const String& S, Int64& Value);

// ---- floating point

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// The shortest general form with up to 15 significant digits: "0.1",
// "1E15", "1.5E-5". NaN and infinities read "NAN", "INF", "-INF".
String FloatToStr(Extended Value);
String FloatToStr(Extended Value, const TFormatSettings& Settings);
// Precision: significant digits (1..17). Digits: for ffGeneral and ffExponent
// the minimum exponent digits (0..4); for ffFixed, ffNumber and ffCurrency
// the decimals (0..18). Values round half away from zero on the digits shown.
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits);
String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& Settings);

// Reads optional spaces, a sign, digits with at most one decimal separator
// (of the settings), an optional exponent "E[+|-]digits", optional spaces.
// StrToFloat raises EConvertError for anything else or for a value beyond
// the range of Double (a value too small to hold reads as 0).
Extended StrToFloat(const String& S);
Extended StrToFloat(const String& S, const TFormatSettings& Settings);
Extended StrToFloatDef(const String& S, Extended Default);
Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& Settings);
Boolean TryStrToFloat(const String& S, Extended& Value);
Boolean TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& Settings);

// Formats Value with a pattern of up to three sections "positive;negative;zero":
//   0  a digit, shown even when it is a leading or trailing zero
//   #  a digit, shown only when significant
//   .  the decimal separator (the first one places it); ,  thousand groups
//   E+ E- e+ e-  scientific notation, the zeros after it give the minimum
//      exponent digits; E+ always shows the exponent's sign, E- only a minus
//   'xx' "xx"  literal text; any other character is copied as it is.
// The negative section carries its own signs (a value shown with the first
// section gets a leading minus); the zero section is used when the value
// rounds to zero, and an empty section falls back on the first. A value that
// rounds to zero never shows a minus. An empty Format is FloatToStr's form.
String FormatFloat(const String& Format, Extended Value);
String FormatFloat(const String& Format, Extended Value, const TFormatSettings& Settings);

// ---- currency (fixed point, four decimals)

inline Extended CurrToFloat(Currency Value) {
    return static_cast<Extended>(Value.Value) / 10000.0;
}
// Rounds half to even on the fourth decimal; EConvertError beyond the range.
Currency FloatToCurr(Extended Value);
Boolean TryFloatToCurr(Extended Value, Currency& Result);
// Exact: up to four decimals, no exponent: "1234.5".
String CurrToStr(Currency Value);
String CurrToStr(Currency Value, const TFormatSettings& Settings);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits);
String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& Settings);
// The text of StrToFloat, read exactly into the fixed-point value.
Currency StrToCurr(const String& S);
Currency StrToCurr(const String& S, const TFormatSettings& Settings);
Currency StrToCurrDef(const String& S, Currency Default);
Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& Settings);
Boolean TryStrToCurr(const String& S, Currency& Value);
Boolean TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& Settings);

// ---- Booleans

// "-1" and "0", or "True" and "False" with UseBoolStrs.
String BoolToStr(Boolean B, Boolean UseBoolStrs = false);
// "True"/"False" in any case, or a number (zero is False).
Boolean StrToBool(const String& S);
Boolean StrToBoolDef(const String& S, Boolean Default);
Boolean TryStrToBool(const String& S, Boolean& Value);

} // namespace velmora
