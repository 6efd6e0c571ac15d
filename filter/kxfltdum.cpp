/*
 * Decides in memory, record by record, whether a dataset's current record meets the dialog's
 * criteria. OnFilterEvent is the way in: it notes the dataset, lets the dialog's own handler speak
 * first and then joins the results of CheckFilterField with "and". CheckFilterField reads the
 * field through GetFilterField and compares it with the tokens of a value or the bounds of a
 * range. GetFilterField hands out one shared parameter unless the dataset supplies its own, so a
 * value has to be taken from it before the next read. Typed values that don't parse raise the
 * platform's conversion error in the middle of filtering.
 */
#include "filter/kxfltdum.h"

#include "filter/kxfltdlg.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/typinfo.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/params.h"
#include "platform/richtext/richedit.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Several field types share a kind because they are read and parsed the same way; None marks types
// without a usable order, and a range on them accepts the record.
enum class TRangeKind { Text, Integer32, Integer64, Float, Date, Time, DateTime, None };

// The ordered types a range compares, and how. Fixed-length texts,
// 8-bit, unsigned and 64-bit integers and extended floats are ordered as
// much as their neighbours; a range on them compares their values.
TRangeKind RangeKindOf(TFieldType T) {
    switch (T) {
    case ftString:
    case ftWideString:
    case ftFixedChar:
    case ftFixedWideChar:
        return TRangeKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return TRangeKind::Integer32;
    case ftShortint:
    case ftByte:
    case ftLongWord:
    case ftLargeint:
        return TRangeKind::Integer64;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
    case ftExtended:
        return TRangeKind::Float;
    case ftDate:
        return TRangeKind::Date;
    case ftTime:
        return TRangeKind::Time;
    case ftDateTime:
    case ftTimeStamp:
        return TRangeKind::DateTime;
    default:
        return TRangeKind::None;
    }
}

// Each of the locale's short month names, January first, replaced by its
// number at its first occurrence (ignoring case), when the short date
// format writes month names.
void MonthNamesToNumbers(String& S) {
    // Looking for "mmm" also finds "mmmm". With a purely numeric date format the text is left
    // alone.
    if (Pos(u"mmm", LowerCase(FormatSettings.ShortDateFormat)) == 0) return;
    for (Integer m = 0; m < 12; ++m) {
        const String& name = FormatSettings.ShortMonthNames[size_t(m)];
        if (name.empty()) continue;
        // Both sides are upper-cased just for the search, and the change is made in S itself:
        // "15-mar-2024" becomes "15-3-2024", which the date parser can read.
        const Integer p = Pos(AnsiUpperCase(name), AnsiUpperCase(S));
        if (p == 0) continue;
        Delete(S, p, Length(name));
        Insert(IntToStr(m + 1), S, p);
    }
}

Boolean IsBlank(const String& S) { return Trim(S).empty(); }

// Whether an exact token equals the field's text, as a value of its type
// where the texts differ ("1.50" is 1.5 in a float field, not in a text).
Boolean SameFilterValue(const String& T, const String& E, TFieldType DataType, const String& NullWord) {
    // Equal texts need no parsing, which also keeps values that wouldn't parse from raising when
    // they match literally.
    if (T == E) return true;
    if (DataType == ftString) return false;
    // When just one side is blank they differ, and the blank one must not reach a parser, which
    // would raise on it.
    if (IsBlank(T) != IsBlank(E)) return false;
    // IsNullValue has already accepted the null word for an empty field. Here the field has a
    // value, so the answer is False, and the word is kept away from the parsers.
    if (SameText(T, NullWord)) return false;
    switch (DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
        return StrToInt(T) == StrToInt(E);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle:
        return StrToFloat(T) == StrToFloat(E);
    case ftDate: {
        String t = T, e = E;
        // The month names are replaced in copies, since both texts arrive by constant reference.
        MonthNamesToNumbers(t);
        MonthNamesToNumbers(e);
        return StrToDate(t) == StrToDate(e);
    }
    case ftTime:
        return StrToTime(T) == StrToTime(E);
    case ftDateTime:
    case ftTimeStamp: {
        String t = T, e = E;
        MonthNamesToNumbers(t);
        MonthNamesToNumbers(e);
        return StrToDateTime(t) == StrToDateTime(e);
    }
    default:
        // Types without a case here are equal when their texts are, and that was tested at the
        // top.
        return false;
    }
}

Boolean IsLookupField(TDataSet* DataSet, TField* Field) {
    // A true lookup field is known by its kind. A calculated field counts as well if it stands
    // first in one of the dataset's lookup lines, where the parts are separated by semicolons.
    if (Field->GetFieldKind() == fkLookup) return true;
    if (Field->GetFieldKind() != fkCalculated) return false;
    TStrings* lines = kxGetLookupFields(DataSet);
    if (!lines) return false;
    for (Integer i = 0; i < lines->GetCount(); ++i)
        if (kxEqualStr(kxGetToken(lines->Get(i), u";", 0), Field->GetFieldName())) return true;
    return false;
}

} // namespace

// The parameter is created without a collection, so the unique pointer is its sole owner and frees
// it with the form.
TkxDummyForm::TkxDummyForm(TComponent* AOwner)
    : TForm(AOwner), FFilterParam(std::make_unique<TParam>(static_cast<TCollection*>(nullptr))) {}

TkxDummyForm::~TkxDummyForm() {
    // The hidden rich edit is this form's component and child: the form
    // frees it with its other controls, before this destructor runs.
    delete MemoryStream;
    MemoryStream = nullptr;
}

Boolean TkxDummyForm::IsNullValue(const String& Token, const String& Value, const String& NullStr) {
    // An empty text stands for null here, so the null word also selects records whose text is
    // empty but not null.
    return Value.empty() && SameText(Token, NullStr);
}

void TkxDummyForm::OnFilterEvent(TDataSet* ADataSet, Boolean& Accept) {
    auto* dialog = dynamic_cast<TkxFilterDialog*>(DlgComponent);
    DataSet = ADataSet;
    Accept = true;
    if (!dialog) return;
    Boolean defaultFiltering = true;
    // The handler can reject the record or clear defaultFiltering to make its own answer final; in
    // both cases the criteria are not looked at.
    dialog->DoAcceptFilterRecord(ADataSet, Accept, defaultFiltering);
    if (!Accept || !defaultFiltering) return;
    TList* criteria = dialog->FieldInfo.get();
    // The loop ends at the first criterion that fails, as they are joined with "and".
    for (Integer i = 0; i < criteria->GetCount() && Accept; ++i) {
        auto* info = static_cast<TkxFieldInfo*>(criteria->Get(i));
        // The name found by title is stored in the criterion, so the search is not repeated for
        // the following records.
        if (info->FieldName.empty()) info->FieldName = kxGetFieldNameFromTitle(ADataSet, info->DisplayLabel);
        Accept = CheckFilterField(i);
        // The inversion takes place here, so CheckFilterField reports the plain match. Ranges are
        // left out, as they are in the filter text and the SQL.
        if (info->NonMatching && info->MatchType != fdMatchRange) Accept = !Accept;
    }
}

void TkxDummyForm::TestClass() {
    const TClass cls = DataSet ? DataSet->ClassType() : nullptr;
    // This runs for each field read, so the look-ups by name are done once per dataset class and
    // repeated when a dataset of another class comes in.
    if (cls == FTestedClass) return;
    FTestedClass = cls;
    FFilterFieldMethod = DataSet ? MethodAddress(DataSet, u"kxFilterField") : nullptr;
    FOwnValuesOnly = kxIsClass(DataSet, u"TCustomADODataSet") || kxIsClass(DataSet, u"TIBCustomDataSet");
    FIsBDEDataSet = kxIsClass(DataSet, u"TBDEDataSet");
}

TParam* TkxDummyForm::GetFilterField(const String& AFieldName) {
    if (!DataSet) DatabaseErrorFmt(SFieldNotFound, {AFieldName});
    TestClass();
    // A dataset with a kxFilterField method supplies the value itself; otherwise it is read from
    // the field below.
    if (FFilterFieldMethod) {
        auto* param = dynamic_cast<TParam*>(InvokeMethodObject(DataSet, FFilterFieldMethod, {AFieldName}));
        if (!param) DatabaseErrorFmt(SFieldNotFound, {AFieldName});
        return param;
    }
    TField* field = DataSet->FindField(AFieldName);
    if (!field) DatabaseErrorFmt(SFieldNotFound, {AFieldName});
    if (!FOwnValuesOnly && IsLookupField(DataSet, field)) {
        // The reader calls this method again for the fields the lookup needs and so may overwrite
        // the shared parameter. That does no harm, because the looked-up value is assigned after
        // it has finished.
        TkxFilterFieldMethod reader = [this](const String& Name) { return GetFilterField(Name); };
        if (TField* looked = kxDataSet_GetFilterLookupField(DataSet, field, reader))
            FFilterParam->AssignFieldValue(looked, looked->GetValue());
        else
            FFilterParam->Clear();
    } else {
        FFilterParam->AssignFieldValue(field, field->GetValue());
    }
    // The pointer stays valid, but its content lasts until the next call.
    return FFilterParam.get();
}

Boolean TkxDummyForm::CheckFilterField(Integer Index) {
    auto* dialog = dynamic_cast<TkxFilterDialog*>(DlgComponent);
    if (!dialog || !DataSet || Index < 0 || Index >= dialog->FieldInfo->GetCount()) return true;
    TestClass();
    auto* info = static_cast<TkxFieldInfo*>(dialog->FieldInfo->Get(Index));
    const TkxFilterMatchType match = info->MatchType;
    // Keywords and "none" select nothing: such a criterion passes.
    if (match == fdMatchKeyword || match == fdMatchNone) return true;

    TField* field = info->FieldName.empty() ? nullptr : DataSet->FindField(info->FieldName);
    // A stored name the dataset doesn't know gets a second chance through the label, and the
    // result replaces it.
    if (!field) {
        info->FieldName = kxGetFieldNameFromTitle(DataSet, info->DisplayLabel);
        field = info->FieldName.empty() ? nullptr : DataSet->FindField(info->FieldName);
    }
    // A criterion whose field is gone selects nothing either.
    if (!field) return true;

    const Boolean isRange = match == fdMatchRange;
    String value = info->FilterValue;
    Boolean isOr = false, isAnd = false;
    String opStr;
    if (!isRange) opStr = kxGetFilterOperator(value, dialog->GetFieldOperators(), isOr, isAnd);
    const String& nullWord = dialog->GetFieldOperators()->GetNullChar();
    // The starting value is the answer when no token decides: False for "or", where nothing
    // matched, and True for "and", where nothing failed.
    Boolean result = !isOr;

    // Applies one token's outcome; True when the test is decided.
    auto decide = [&](Boolean matched) {
        // With "or" the first match settles the test, with "and" the first miss; the remaining
        // tokens are then not read.
        if (isOr) {
            if (matched) result = true;
            return matched;
        }
        if (!matched) result = false;
        return !matched;
    };

    if (dynamic_cast<TBlobField*>(field)) {
        // Memo text is searched in the dialog's buffer; what does not fit
        // (the buffer's size less the terminator) is not searched.
        if (match != fdMatchStart && match != fdMatchAny && match != fdMatchExact) return true;
        const String text = FIsBDEDataSet ? GetFilterField(info->FieldName)->GetAsString() : field->GetAsString();
        std::vector<Char>& buffer = dialog->MemoBuffer;
        const Integer capacity = Integer(buffer.size());
        if (capacity <= 0) return true;
        // One place is kept for the terminator: a buffer of 1000 characters takes 999 of the text.
        const Integer copied = std::min<Integer>(Length(text), capacity - 1);
        std::copy_n(text.data(), copied, buffer.data());
        buffer[size_t(copied)] = 0;
        Integer length = copied;
        if (kxIsRichEditField(field, false)) {
            Integer size = capacity;
            // The conversion works inside the same buffer. Its size goes in as the capacity and is
            // read afterwards as the length of the plain text, clamped so that it stays within the
            // buffer.
            RichEditTextToPlainText(this, buffer.data(), size, TempRichEdit, MemoryStream);
            length = std::clamp<Integer>(size, 0, capacity - 1);
        }
        String memo(buffer.data(), size_t(length));
        if (!info->CaseSensitive) {
            memo = AnsiUpperCase(memo);
            value = AnsiUpperCase(value);
        }
        // IsNullValue just needs to know whether there is text, so a fixed non-empty word stands
        // in for the memo.
        const String presence = length > 0 ? String(u"not null") : String();
        Integer pos = 1;
        do {
            const String token = kxGetFilterToken(value, opStr, pos);
            const Boolean isNull = IsNullValue(token, presence, nullWord);
            Boolean matched = false;
            if (match == fdMatchStart) matched = isNull || Pos(token, memo) == 1;
            else if (match == fdMatchAny) matched = isNull || Pos(token, memo) > 0;
            else matched = isNull || (Length(token) == Length(memo) && Pos(token, memo) > 0);
            if (decide(matched)) break;
        } while (pos != -1);
        return result;
    }

    const TFieldType type = field->GetDataType();
    TParam* param = nullptr;
    String text;
    switch (type) {
    case ftDate:
        param = GetFilterField(info->FieldName);
        // The date is written in the locale's format, the form in which users type it, so that
        // start and partial matches compare like with like. Null becomes empty text, which the
        // null word can match.
        text = param->GetIsNull() ? String() : DateToStr(param->GetAsDateTime());
        break;
    case ftTime:
        param = GetFilterField(info->FieldName);
        text = param->GetIsNull() ? String() : TimeToStr(param->GetAsDateTime());
        break;
    case ftDateTime:
    case ftTimeStamp:
        param = GetFilterField(info->FieldName);
        text = param->GetIsNull() ? String() : DateTimeToStr(param->GetAsDateTime());
        break;
    case ftWideString:
        text = field->GetAsString();
        break;
    default:
        param = GetFilterField(info->FieldName);
        text = param->GetAsString();
        break;
    }
    // Field text and value are upper-cased together; range bounds get the same treatment further
    // down.
    if (!info->CaseSensitive) {
        text = AnsiUpperCase(text);
        value = AnsiUpperCase(value);
    }

    // Bounds are inclusive, and an empty one leaves its side open.
    if (isRange) {
        const String& low = info->MinValue;
        const String& high = info->MaxValue;
        switch (RangeKindOf(type)) {
        case TRangeKind::Text: {
            String lower = info->CaseSensitive ? low : AnsiUpperCase(low);
            String upper = info->CaseSensitive ? high : AnsiUpperCase(high);
            if (!lower.empty() && text < lower) return false;
            if (upper.empty()) return true;
            // Every text that starts with the upper bound is in the range,
            // whatever character follows it; padding alone would shut out
            // the characters above the pad character.
            if (dialog->GetUpperRangePadChar() != 0 && StartsStr(upper, text)) return true;
            // This comparison settles the texts that don't begin with the bound, and all of them
            // when no pad character is set.
            return text <= dialog->PadUpperRange(field->GetSize(), upper);
        }
        case TRangeKind::Integer32: {
            const Integer v = param ? param->GetAsInteger() : field->GetAsInteger();
            if (!low.empty() && v < StrToInt(low)) return false;
            return high.empty() || v <= StrToInt(high);
        }
        case TRangeKind::Integer64: {
            const Int64 v = param ? param->GetAsLargeInt() : field->GetAsLargeInt();
            if (!low.empty() && v < StrToInt64(low)) return false;
            return high.empty() || v <= StrToInt64(high);
        }
        case TRangeKind::Float: {
            const Double v = param ? param->GetAsFloat() : field->GetAsFloat();
            // The tolerance widens the range on both sides: with 0.005 and bounds of 10 and 20,
            // both 9.996 and 20.004 are accepted.
            const Double eps = dialog->GetRounding()->GetEpsilon();
            if (!low.empty() && !(v + eps >= Double(StrToFloat(low)))) return false;
            return high.empty() || v - eps <= Double(StrToFloat(high));
        }
        case TRangeKind::Date: {
            const TDateTime v = param ? param->GetAsDateTime() : field->GetAsDateTime();
            if (!low.empty() && v < StrToDate(low)) return false;
            return high.empty() || v <= StrToDate(high);
        }
        case TRangeKind::Time: {
            const TDateTime v = param ? param->GetAsDateTime() : field->GetAsDateTime();
            if (!low.empty() && v < StrToTime(low)) return false;
            return high.empty() || v <= StrToTime(high);
        }
        case TRangeKind::DateTime: {
            const TDateTime v = param ? param->GetAsDateTime() : field->GetAsDateTime();
            String lower = low, upper = high;
            MonthNamesToNumbers(lower);
            MonthNamesToNumbers(upper);
            if (!lower.empty() && v < StrToDateTime(lower)) return false;
            if (upper.empty()) return true;
            // An upper bound of 15 March without a time accepts everything before 16 March 0:00;
            // with "12:00" added, the limit is noon itself. If date and time use the same
            // separator, the text can't show whether a time was typed, so a bound at midnight is
            // taken as the whole day.
            const TDateTime h = StrToDateTime(upper);
            const Char dateSep = FormatSettings.DateSeparator;
            const Char timeSep = FormatSettings.TimeSeparator;
            // A bound written without a time stands for its whole day.
            const Boolean wholeDay = (dateSep != timeSep && upper.find(timeSep) == String::npos) ||
                                     (dateSep == timeSep && h == std::floor(h));
            return wholeDay ? v < h + 1 : v <= h;
        }
        case TRangeKind::None:
            return true;
        }
        return true;
    }

    // Tokens are taken one by one until decide settles the test or the position becomes -1; an
    // empty value is still tested once.
    Integer pos = 1;
    do {
        const String token = kxGetFilterToken(value, opStr, pos);
        const Boolean isNull = IsNullValue(token, text, nullWord);
        // A match type without a case below keeps this True and so doesn't restrict the record.
        Boolean matched = true;
        switch (match) {
        case fdMatchStart:
            matched = isNull || StartsStr(token, text);
            break;
        case fdMatchAny:
            matched = isNull || Pos(token, text) > 0;
            break;
        case fdMatchExact:
            // Texts that differ can still be the same value, which is why the exact match goes
            // through the field's type.
            matched = isNull || SameFilterValue(token, text, type, nullWord);
            break;
        case fdMatchEnd:
            matched = isNull || (Length(text) >= Length(token) && EndsStr(token, text));
            break;
        default:
            break;
        }
        if (decide(matched)) break;
    } while (pos != -1);
    return result;
}

} // namespace velmora
