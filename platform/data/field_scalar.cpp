// The string, number, Boolean and date fields: their value conversions,
// display and edit texts, and checks.
#include "platform/data/field.h"

#include "platform/data/dataset.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace velmora {

// ---------------------------------------------------------------- strings

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
    SetDataType(ftString);
    FSize = 20;
}

// Trailing spaces are dropped only when FFixedChar and FTransliterate are both set. Then "ab   "
// reads as "ab", and a value made of nothing but spaces reads as an empty text. Otherwise the
// padding is kept. The typed getters below convert the result of this method, so they see the same
// trimming.
String TStringField::GetAsString() const {
    String s;
    ReadStr(s);
    if (FFixedChar && FTransliterate)
        while (!s.empty() && s.back() == u' ') s.pop_back();
    return s;
}

void TStringField::SetAsString(const String& Value) {
    // An empty text is no value, as the platform's string fields keep it.
    if (Value.empty()) {
        Clear();
        return;
    }
    // A text longer than FSize is cut without an error: at the constructor's size of 20, a
    // 25-character text keeps its first 20 characters. A size of zero or less switches the limit
    // off.
    if (FSize > 0 && static_cast<Integer>(Value.size()) > FSize)
        WriteStr(Value.substr(0, FSize));
    else
        WriteStr(Value);
}

// The typed accessors from here on store nothing of their own kind. Setters turn the value into
// text for SetAsString, so 42 is held as "42", and getters parse that text again on each call. A
// stored text that is no number therefore fails at reading, not at writing.
Integer TStringField::GetAsInteger() const { return StrToInt(GetAsString()); }
void TStringField::SetAsInteger(Integer Value) { SetAsString(IntToStr(Value)); }
Int64 TStringField::GetAsLargeInt() const { return StrToInt64(GetAsString()); }
void TStringField::SetAsLargeInt(Int64 Value) { SetAsString(IntToStr(Value)); }
Double TStringField::GetAsFloat() const { return StrToFloat(GetAsString()); }
void TStringField::SetAsFloat(Double Value) { SetAsString(FloatToStr(Value)); }
Currency TStringField::GetAsCurrency() const { return StrToCurr(GetAsString()); }
void TStringField::SetAsCurrency(Currency Value) { SetAsString(CurrToStr(Value)); }

// Only the first letter counts, so "True", "yes" and even "Tuesday" are true, while "1" and an
// empty text are false. Unlike the numeric getters, this one raises no error for a text it does
// not recognise.
Boolean TStringField::GetAsBoolean() const {
    String s = GetAsString();
    return !s.empty() && (s[0] == u'T' || s[0] == u't' || s[0] == u'Y' || s[0] == u'y');
}
// These words are literals and not resource texts. The true word has to begin with a letter that
// GetAsBoolean accepts, or a stored true would read back as false.
void TStringField::SetAsBoolean(Boolean Value) { SetAsString(Value ? u"True" : u"False"); }
TDateTime TStringField::GetAsDateTime() const { return StrToDateTime(GetAsString()); }
void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }

// The first read serves only to tell null from a value. The text itself comes from GetAsString, so
// that the variant has the same trimming as the string.
Variant TStringField::GetAsVariant() const {
    String s;
    if (!ReadStr(s)) return Null();
    return Variant(GetAsString());
}

void TStringField::FormatText(String& Text, Boolean /*DisplayText*/) const { Text = GetAsString(); }

TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
    // The base constructor has already run and left a size of 20, at which SetAsString would cut
    // longer texts. The size set here replaces it.
    SetDataType(ftGuid);
    FSize = 38;
}

// ---------------------------------------------------------------- numbers

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { FAlignment = taRightJustify; }

void TNumericField::SetDisplayFormat(const String& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value) {
    FEditFormat = Value;
    PropertyChanged(false);
}

Boolean TNumericField::IsValidChar(Char C) const {
    return (C >= u'0' && C <= u'9') || C == u'+' || C == u'-';
}

TIntegerField::TIntegerField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftInteger); }

// The limits of the field type, FLo to FHi, apply unless FMinValue or FMaxValue is nonzero, in
// which case that pair replaces them. With 1 and 100, the value 101 is refused. With both at zero
// the pair counts as not set, so a range of exactly 0 to 0 cannot be asked for.
void TIntegerField::CheckRange(Int64 Value) const {
    Int64 lo = FLo, hi = FHi;
    if (FMinValue != FLo || FMaxValue != FHi) {
        if (FMinValue != 0 || FMaxValue != 0) {
            lo = FMinValue;
            hi = FMaxValue;
        }
    }
    if (Value < lo || Value > hi)
        DatabaseErrorFmt(SFieldRangeError, {IntToStr(Value), GetDisplayName(), IntToStr(lo), IntToStr(hi)});
}

Int64 TIntegerField::GetAsLargeInt() const {
    Int64 v;
    ReadInt(v);
    return v;
}

// The integer, floating-point and text setters end here, so the range check has to stay in front
// of the write to cover them.
void TIntegerField::SetAsLargeInt(Int64 Value) {
    CheckRange(Value);
    WriteInt(Value);
}

Integer TIntegerField::GetAsInteger() const { return static_cast<Integer>(GetAsLargeInt()); }
void TIntegerField::SetAsInteger(Integer Value) { SetAsLargeInt(Value); }
Double TIntegerField::GetAsFloat() const { return static_cast<Double>(GetAsLargeInt()); }

void TIntegerField::SetAsFloat(Double Value) {
    // NaN compares false with both bounds below and would slip through to the integer cast, so it
    // has to be refused first.
    if (!std::isfinite(Value)) DatabaseErrorFmt(SFieldValueError, {GetDisplayName()});
    // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes
    // 4.
    Double r = std::nearbyint(Value);
    // The bounds lie just inside the Int64 limit of about 9.22e18. They keep the cast below
    // defined, since converting a double that does not fit is undefined behaviour. The field's own
    // limits are checked afterwards by SetAsLargeInt.
    if (r < -9.2e18 || r > 9.2e18)
        DatabaseErrorFmt(SFieldRangeError, {FloatToStr(Value), GetDisplayName(), IntToStr(FLo), IntToStr(FHi)});
    SetAsLargeInt(static_cast<Int64>(r));
}

String TIntegerField::GetAsString() const {
    Int64 v;
    return ReadInt(v) ? IntToStr(v) : String();
}

void TIntegerField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    Int64 v;
    // The error is raised before anything is written, so a bad text leaves the stored value as it
    // was.
    if (!TryStrToInt64(Value, v)) throw EConvertError(DbFormat(SInvalidInteger, {Value}));
    SetAsLargeInt(v);
}

Variant TIntegerField::GetAsVariant() const {
    Int64 v;
    if (!ReadInt(v)) return Null();
    return Variant(static_cast<Integer>(v));
}

void TIntegerField::FormatText(String& Text, Boolean DisplayText) const {
    Int64 v;
    if (!ReadInt(v)) {
        Text.clear();
        return;
    }
    // The condition groups as (DisplayText or no edit format). Display text takes the display
    // format, and edit text takes the edit format but falls back to the display format when there
    // is none. If the chosen format is empty too, the plain digits are used.
    const String& fmt = DisplayText || GetEditFormat().empty() ? GetDisplayFormat() : GetEditFormat();
    Text = fmt.empty() ? IntToStr(v) : FormatFloat(fmt, static_cast<Extended>(v));
}

TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftSmallint);
    SetRange(-32768, 32767);
}

TShortintField::TShortintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftShortint);
    SetRange(-128, 127);
}

TByteField::TByteField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftByte);
    SetRange(0, 255);
}

TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftWord);
    SetRange(0, 65535);
}

TLongWordField::TLongWordField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftLongWord);
    SetRange(0, 4294967295LL);
}

TAutoIncField::TAutoIncField(TComponent* AOwner) : TIntegerField(AOwner) { SetDataType(ftAutoInc); }

TLargeintField::TLargeintField(TComponent* AOwner) : TIntegerField(AOwner) {
    SetDataType(ftLargeint);
    // This is the full span of Int64, so CheckRange refuses nothing here until a minimum or
    // maximum is set.
    SetRange(INT64_MIN, INT64_MAX);
}

// The inherited version narrows to Integer. This one hands on the Int64, so that values beyond 32
// bits reach the variant whole.
Variant TLargeintField::GetAsVariant() const {
    Int64 v;
    if (!ReadInt(v)) return Null();
    return Variant(v);
}

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::SetCurrency(Boolean Value) {
    FCurrency = Value;
    PropertyChanged(false);
}

void TFloatField::SetPrecision(Integer Value) {
    // Out-of-range requests are clamped, not refused: 1 becomes 2 and 20 becomes 15. Fifteen is
    // the number of decimal digits a Double carries reliably.
    FPrecision = Value < 2 ? 2 : Value > 15 ? 15 : Value;
    PropertyChanged(false);
}

Double TFloatField::GetAsFloat() const {
    Double v;
    ReadFloat(v);
    return v;
}

// The limits take part only when at least one is nonzero, and both ends are allowed values.
// Currency and text input also arrive here, so they meet the same check.
void TFloatField::SetAsFloat(Double Value) {
    if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
        DatabaseErrorFmt(SFieldRangeError,
                         {FloatToStr(Value), GetDisplayName(), FloatToStr(FMinValue), FloatToStr(FMaxValue)});
    WriteFloat(Value);
}

// Rounds to the nearest whole number where a bare cast would cut the fraction off: 2.7 gives 3.
// Halves go to the even neighbour in the default rounding mode.
Integer TFloatField::GetAsInteger() const { return static_cast<Integer>(std::nearbyint(GetAsFloat())); }
Int64 TFloatField::GetAsLargeInt() const { return static_cast<Int64>(std::nearbyint(GetAsFloat())); }
Currency TFloatField::GetAsCurrency() const { return FloatToCurr(GetAsFloat()); }
void TFloatField::SetAsCurrency(Currency Value) { SetAsFloat(CurrToFloat(Value)); }

String TFloatField::GetAsString() const {
    Double v;
    return ReadFloat(v) ? FloatToStr(v) : String();
}

void TFloatField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    Extended v;
    if (!TryStrToFloat(Value, v)) throw EConvertError(DbFormat(SInvalidFloat, {Value}));
    SetAsFloat(v);
}

Variant TFloatField::GetAsVariant() const {
    Double v;
    if (!ReadFloat(v)) return Null();
    return Variant(v);
}

void TFloatField::FormatText(String& Text, Boolean DisplayText) const {
    Double v;
    if (!ReadFloat(v)) {
        Text.clear();
        return;
    }
    const String& fmt = DisplayText || GetEditFormat().empty() ? GetDisplayFormat() : GetEditFormat();
    // An explicit format wins over FCurrency. Without one, a currency field shows its currency
    // form for display but a plain fixed number for editing, with the same count of decimals, so
    // that no currency symbol stands in the text the user edits. Other fields use the general form
    // with FPrecision digits.
    if (!fmt.empty()) {
        Text = FormatFloat(fmt, v);
    } else if (FCurrency) {
        Text = DisplayText ? FloatToStrF(v, ffCurrency, FPrecision, FormatSettings.CurrencyDecimals)
                           : FloatToStrF(v, ffFixed, FPrecision, FormatSettings.CurrencyDecimals);
    } else {
        Text = FloatToStrF(v, ffGeneral, FPrecision, 0);
    }
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftCurrency);
    FCurrency = true;
}

TSingleField::TSingleField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftSingle);
    FPrecision = 7;
}

// The value is rounded to Single before the inherited range check and write, so the number checked
// is the number stored. For example, 0.1 is held as about 0.1000000015.
void TSingleField::SetAsFloat(Double Value) { TFloatField::SetAsFloat(static_cast<Single>(Value)); }

Variant TSingleField::GetAsVariant() const {
    Double v;
    if (!ReadFloat(v)) return Null();
    return Variant(static_cast<Single>(v));
}

TExtendedField::TExtendedField(TComponent* AOwner) : TFloatField(AOwner) { SetDataType(ftExtended); }

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
    SetDataType(ftBCD);
    FSize = 4;
}

void TBCDField::SetCurrency(Boolean Value) {
    FCurrency = Value;
    PropertyChanged(false);
}

Currency TBCDField::GetAsCurrency() const {
    Currency c;
    GetData(&c);
    return c;
}

// The integer, floating-point and text setters of this class all convert to Currency and pass
// through here.
void TBCDField::SetAsCurrency(Currency Value) { SetData(&Value); }
Double TBCDField::GetAsFloat() const { return CurrToFloat(GetAsCurrency()); }
void TBCDField::SetAsFloat(Double Value) { SetAsCurrency(FloatToCurr(Value)); }
Integer TBCDField::GetAsInteger() const { return static_cast<Integer>(std::nearbyint(GetAsFloat())); }
// Currency counts in ten-thousandths, so 12 is stored as 120000. Widening to Int64 before the
// multiplication is needed, since any value above 214748 would overflow 32 bits. This path is
// exact and avoids floating point.
void TBCDField::SetAsInteger(Integer Value) { SetAsCurrency(Currency::FromScaled(Int64(Value) * 10000)); }
Int64 TBCDField::GetAsLargeInt() const { return static_cast<Int64>(std::nearbyint(GetAsFloat())); }
void TBCDField::SetAsLargeInt(Int64 Value) { SetAsFloat(static_cast<Double>(Value)); }

String TBCDField::GetAsString() const {
    Currency c;
    return GetData(&c) ? CurrToStr(c) : String();
}

void TBCDField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    Currency c;
    if (!TryStrToCurr(Value, c)) throw EConvertError(DbFormat(SInvalidCurrency, {Value}));
    SetAsCurrency(c);
}

Variant TBCDField::GetAsVariant() const {
    Currency c;
    if (!GetData(&c)) return Null();
    return Variant(c);
}

void TBCDField::FormatText(String& Text, Boolean DisplayText) const {
    Currency c;
    if (!GetData(&c)) {
        Text.clear();
        return;
    }
    const String& fmt = DisplayText || GetEditFormat().empty() ? GetDisplayFormat() : GetEditFormat();
    // Only an explicit format sends the amount through floating point. The other two branches
    // format the Currency itself. The currency form is limited to display, and edit text falls to
    // CurrToStr, whose output suits the parser in SetAsString.
    if (!fmt.empty())
        Text = FormatFloat(fmt, CurrToFloat(c));
    else if (FCurrency && DisplayText)
        Text = CurrToStrF(c, ffCurrency, FormatSettings.CurrencyDecimals);
    else
        Text = CurrToStr(c);
}

// Conversions, limits and texts come from the floating-point field, not from TBCDField, so values
// here are handled as Double.
TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TFloatField(AOwner) {
    SetDataType(ftFMTBcd);
    FSize = 8;
}

// ---------------------------------------------------------------- Boolean

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

// Splits the pair at the first semicolon, the true text first: "Yes;No" gives "Yes" and "No".
// Without a semicolon the whole text stands for true and false has an empty text. An empty setting
// brings back the resource texts.
void TBooleanField::SetDisplayValues(const String& Value) {
    FDisplayValues = Value;
    if (Value.empty()) {
        FTextTrue = STextTrue;
        FTextFalse = STextFalse;
    } else {
        auto p = Value.find(u';');
        if (p == String::npos) {
            FTextTrue = Value;
            FTextFalse.clear();
        } else {
            FTextTrue = Value.substr(0, p);
            FTextFalse = Value.substr(p + 1);
        }
    }
    // The format setters of the other fields pass false here. These texts also determine
    // GetDefaultWidth, so more than the shown value changes with them.
    PropertyChanged(true);
}

Integer TBooleanField::GetDefaultWidth() const {
    return static_cast<Integer>(std::max(FTextTrue.size(), FTextFalse.size()));
}

Boolean TBooleanField::GetAsBoolean() const {
    // Starting from false gives a field without a value a defined answer. Callers that must tell
    // null from false need GetAsVariant.
    Boolean b = false;
    GetData(&b);
    return b;
}

void TBooleanField::SetAsBoolean(Boolean Value) { SetData(&Value); }

Integer TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }

String TBooleanField::GetAsString() const {
    Boolean b;
    if (!GetData(&b)) return String();
    return b ? FTextTrue : FTextFalse;
}

void TBooleanField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    // Accepts any leading part of a text, without regard to case: with "Yes;No", the inputs "y",
    // "YE" and "yes" all match "Yes", but "yess" is too long. An empty text is ruled out, so a
    // field with only a true text cannot be set to false this way.
    auto prefixOf = [&](const String& Text) {
        return !Text.empty() && Value.size() <= Text.size() && AnsiCompareText(Value, Text.substr(0, Value.size())) == 0;
    };
    // False is tried first, which settles shared beginnings: with "On;Off", the input "o" stores
    // false.
    if (prefixOf(FTextFalse))
        SetAsBoolean(false);
    else if (prefixOf(FTextTrue))
        SetAsBoolean(true);
    else
        DatabaseErrorFmt(SInvalidBoolValue, {Value, GetDisplayName()});
}

Variant TBooleanField::GetAsVariant() const {
    Boolean b;
    if (!GetData(&b)) return Null();
    return Variant(b);
}

void TBooleanField::FormatText(String& Text, Boolean /*DisplayText*/) const { Text = GetAsString(); }

// ---------------------------------------------------------------- dates

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }

void TDateTimeField::SetDisplayFormat(const String& Value) {
    FDisplayFormat = Value;
    PropertyChanged(false);
}

// Refuses only control characters, because dates may hold separators, spaces and month names as
// well as digits.
Boolean TDateTimeField::IsValidChar(Char C) const { return C >= 32; }

TDateTime TDateTimeField::GetAsDateTime() const {
    TDateTime d = 0;
    GetData(&d);
    return d;
}

// The whole part of a date value counts days and the fraction is the time of day. For 45000.75 a
// date field stores 45000 and a time field 0.75. The fraction is made positive because it runs
// forward even in negative dates: -1.25 holds the time 0.25. Other types, such as ftTimeStamp,
// keep both parts.
void TDateTimeField::SetAsDateTime(TDateTime Value) {
    if (GetDataType() == ftDate)
        Value = std::trunc(Value);
    else if (GetDataType() == ftTime)
        Value = std::fabs(Value - std::trunc(Value));
    SetData(&Value);
}

String TDateTimeField::DefaultFormat() const { return u"c"; }

TDateTime TDateTimeField::ParseText(const String& Value) const {
    TDateTime d;
    if (!TryStrToDateTime(Value, d)) throw EConvertError(DbFormat(SInvalidDateTime, {Value}));
    return d;
}

// Asks for the edit text, which ignores FDisplayFormat. The string thus follows DefaultFormat, a
// form ParseText is meant to read back, however the field is displayed.
String TDateTimeField::GetAsString() const {
    String t;
    FormatText(t, false);
    return t;
}

void TDateTimeField::SetAsString(const String& Value) {
    if (Value.empty()) {
        Clear();
        return;
    }
    SetAsDateTime(ParseText(Value));
}

Variant TDateTimeField::GetAsVariant() const {
    TDateTime d;
    if (!GetData(&d)) return Null();
    return VarFromDateTime(d);
}

void TDateTimeField::FormatText(String& Text, Boolean DisplayText) const {
    TDateTime d;
    if (!GetData(&d)) {
        Text.clear();
        return;
    }
    String fmt = DisplayText && !FDisplayFormat.empty() ? FDisplayFormat : DefaultFormat();
    Text = FormatDateTime(fmt, d);
}

TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftDate); }
// The setting is read at each call, so a change to FormatSettings shows in the next text without
// touching the field.
String TDateField::DefaultFormat() const { return FormatSettings.ShortDateFormat; }
// Replaces the combined date and time parser of the base class, so that SetAsString reads the text
// as a date and reports a failure with the date message.
TDateTime TDateField::ParseText(const String& Value) const {
    TDateTime d;
    if (!TryStrToDate(Value, d)) throw EConvertError(DbFormat(SInvalidDate, {Value}));
    return d;
}

TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTime); }
String TTimeField::DefaultFormat() const { return FormatSettings.LongTimeFormat; }
TDateTime TTimeField::ParseText(const String& Value) const {
    TDateTime d;
    if (!TryStrToTime(Value, d)) throw EConvertError(DbFormat(SInvalidTime, {Value}));
    return d;
}

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TDateTimeField(AOwner) { SetDataType(ftTimeStamp); }

} // namespace velmora
