// The criteria as an expression: the dataset's Filter text and the WHERE
// condition of its SQL. Both are built from what users typed, so every
// value goes through one of two doors: text (and dates, and every range
// bound that is not a number) as a single-quoted literal with its inner
// quotes doubled, or a number or Boolean written anew from the value it
// parses to. A value that does not parse for its field's type raises the
// platform's conversion error before the dataset is touched.
#include "filter/kxfltdlg.h"

#include "filter/kxfltdlg_internal.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <cmath>
#include <initializer_list>

namespace velmora {

using kxfltdlg::QuotedLiteral;

namespace {

// A linear search is enough here, as the longest list in this file has fourteen-odd types; a type
// not listed gives False, which both builders take as "use the next branch".
Boolean TypeIn(TFieldType Type, std::initializer_list<TFieldType> Types) {
    for (TFieldType t : Types)
        if (t == Type) return true;
    return false;
}

Boolean IsIntegerType(TFieldType Type) { return TypeIn(Type, {ftSmallint, ftInteger, ftWord, ftAutoInc, ftLargeint}); }

// The shortest text of the value that reads back to it, with "." whatever
// the locale.
String FloatLiteral(Extended Value) {
    // The invariant settings are used for writing and for reading back, so a decimal comma of the
    // locale can't end up in the expression, where it would split the number in two.
    const TFormatSettings invariant = TFormatSettings::Invariant();
    // Fifteen digits come first because they keep 0.1 as "0.1". Seventeen digits are taken when
    // reading the short text back gives another value, so that no precision is lost in the
    // comparison.
    String text = FloatToStrF(Value, ffGeneral, 15, 0, invariant);
    Extended back = 0;
    if (!TryStrToFloat(text, back, invariant) || back != Value) text = FloatToStrF(Value, ffGeneral, 17, 0, invariant);
    return text;
}

// A number or Boolean of a field of that type, written from the value the
// text parses to. A Boolean typed as a whole number keeps that form (some
// databases know no TRUE); any other is TRUE or FALSE.
String NumberLiteral(TFieldType Type, const String& Text) {
    // Blanks around the number would not hurt the expression, but the parsers below get the bare
    // text. Nothing of the typed text itself is returned: "007" for an integer field comes out as
    // "7".
    const String t = Trim(Text);
    if (Type == ftBoolean) {
        Int64 whole = 0;
        // The whole-number form is tried first, so "1" stays "1" and "0" stays "0". What remains
        // goes to StrToBool, which raises the conversion error for a text it doesn't know.
        if (TryStrToInt64(t, whole)) return IntToStr(whole);
        return StrToBool(t) ? u"TRUE" : u"FALSE";
    }
    // An integer field doesn't accept a fraction: "1.5" raises here instead of being rounded to a
    // value the user did not ask for.
    if (IsIntegerType(Type)) return IntToStr(StrToInt64(t));
    // Reading follows the locale while writing does not: with a comma as decimal separator, "1,5"
    // is parsed as one and a half and written as "1.5".
    return FloatLiteral(StrToFloat(t));
}

// Going through Integer gives plain digits without leading zeros, so the date and time parts below
// have no fixed width.
String Num(Word Value) { return IntToStr(Integer(Value)); }

// Day, month and year of the date part in the order of the mode.
String DatePart(TkxQueryFormatDateMode Mode, TDateTime Value) {
    // 5 March 2024 gives "5/3/2024", "2024/3/5" or "3/5/2024", depending on the mode. The
    // month-first form stands after the switch, so it also serves as the result for a mode the
    // switch doesn't name.
    Word y = 0, m = 0, d = 0;
    DecodeDate(Value, y, m, d);
    switch (Mode) {
    case qfdDayMonthYear: return Num(d) + u"/" + Num(m) + u"/" + Num(y);
    case qfdYearMonthDay: return Num(y) + u"/" + Num(m) + u"/" + Num(d);
    case qfdMonthDayYear: break;
    }
    return Num(m) + u"/" + Num(d) + u"/" + Num(y);
}

String TimePart(TDateTime Value) {
    // Milliseconds are decoded because DecodeTime returns them, then dropped: 09:05:07.250 becomes
    // "9:5:7".
    Word h = 0, n = 0, s = 0, ms = 0;
    DecodeTime(Value, h, n, s, ms);
    return Num(h) + u":" + Num(n) + u":" + Num(s);
}

// The enum is local to this file, so QueryFormatValue takes it as an Integer and casts it back. A
// new kind needs a case there and in DateKindOf.
enum class TDateKind { Date, Time, DateTime };

// Which literal a field type takes; False for the other types.
Boolean DateKindOf(TFieldType Type, TDateKind& Kind) {
    // Kind is left as it was for a type that is no date or time, so callers give it a value
    // beforehand and look at it only after a True result.
    if (Type == ftDate) Kind = TDateKind::Date;
    else if (Type == ftTime) Kind = TDateKind::Time;
    else if (Type == ftDateTime || Type == ftTimeStamp) Kind = TDateKind::DateTime;
    else return false;
    return true;
}

// The first line a criterion writes gets no " and"; a non-matching value
// criterion gets "  not" there and "  and not" after another line.
void AddCriterionLines(TStrings* Lines, const std::vector<String>& Own, Boolean NonMatching, Boolean& Written) {
    // A criterion that produced no lines must leave Written alone; otherwise the next one would
    // start with an " and" that has nothing before it.
    if (Own.empty()) return;
    // The "not" stands on a line before the criterion's own lines and relies on the value criteria
    // being wrapped in one pair of parentheses, so that it negates the whole group and not just
    // its first test.
    if (NonMatching) Lines->Add(Written ? u"  and not" : u"  not");
    else if (Written) Lines->Add(u" and");
    for (const String& line : Own) Lines->Add(line);
    Written = true;
}

// Both builders handle these three and the range; a criterion with another match type adds nothing
// to the expression.
Boolean IsValueMatch(TkxFilterMatchType Match) {
    return Match == fdMatchStart || Match == fdMatchAny || Match == fdMatchExact;
}

// The tokens of a value, each stripped of blanks and TABs.
std::vector<String> ValueTokens(const String& Value, const String& Op) {
    std::vector<String> tokens;
    // The position is 1-based and moved on by kxGetFilterToken, which sets it to -1 after the last
    // token. As the body runs before the test, even an empty value gives one token, and callers
    // can count on a list that is not empty.
    Integer pos = 1;
    // The guard ends the loop should the position not reach -1. A value of n characters gets at
    // most n + 2 rounds, which is enough even if each character were a token of its own.
    Integer guard = Length(Value) + 2;
    do {
        String token = kxGetFilterToken(Value, Op, pos);
        strStripWhiteSpace(token);
        tokens.push_back(token);
    } while (pos != -1 && --guard > 0);
    return tokens;
}

Boolean HasAnyChar(const String& S, const String& Chars) {
    for (Char c : S)
        if (strCharMatch(c, Chars)) return true;
    return false;
}

// "%" and "_" of a LIKE pattern, and the escape character itself, marked
// with "!" so that they match themselves under " escape '!'".
String EscapeSQLLike(const String& S) {
    // "50%_a!" becomes "50!%!_a!!". The escape character has to be doubled as well, or a typed "!"
    // would swallow the meaning of the character after it. Call this before the pattern's own "%"
    // is added, since that one must stay a wildcard.
    String out;
    for (Char c : S) {
        if (c == u'!' || c == u'%' || c == u'_') out += u'!';
        out += c;
    }
    return out;
}

void ShowBox(const String& Text) { MessageDlg(Text, mtWarning, {mbOK}, 0); }

} // namespace

// ---- date and time literals

String TkxFilterDialog::QueryFormatValue(Integer Kind, const String& Value, TFieldType FieldType,
                                         const String& FieldName) {
    // An empty value returns before the parser and the event, so an open range bound stays empty
    // and raises no conversion error.
    if (Value.empty()) return String();
    const TDateKind kind = TDateKind(Kind);
    TDateTime scanned = 0;
    String text;
    switch (kind) {
    case TDateKind::Date:
        // A date field is parsed with the date and time parser too, so a value typed with a time
        // is accepted; DatePart then leaves the time out.
        scanned = StrToDateTime(Value);
        text = DatePart(FQueryFormatDateMode, scanned);
        break;
    case TDateKind::DateTime:
        scanned = StrToDateTime(Value);
        text = DatePart(FQueryFormatDateMode, scanned) + u" " + TimePart(scanned);
        break;
    case TDateKind::Time:
        scanned = StrToTime(Value);
        text = TimePart(scanned);
        break;
    }
    // The handler runs after the default text is ready and gets the parsed value beside it; what
    // text holds afterwards is the result. It must not add quotes, as the builders put the result
    // through QuotedLiteral.
    if (OnEncodeDateTime) OnEncodeDateTime(scanned, FieldType, FieldName, text);
    return text;
}

// This and the two methods after it return bare text without quotes. Code that puts the result
// into an expression has to quote it, as the builders do.
String TkxFilterDialog::QueryFormatDate(const String& Value, TFieldType FieldType, const String& FieldName) {
    return QueryFormatValue(Integer(TDateKind::Date), Value, FieldType, FieldName);
}

String TkxFilterDialog::QueryFormatDateTime(const String& Value, TFieldType FieldType, const String& FieldName) {
    return QueryFormatValue(Integer(TDateKind::DateTime), Value, FieldType, FieldName);
}

String TkxFilterDialog::QueryFormatTime(const String& Value, TFieldType FieldType, const String& FieldName) {
    return QueryFormatValue(Integer(TDateKind::Time), Value, FieldType, FieldName);
}

// ---- the filter text

Boolean TkxFilterDialog::BuildFilterText(TStrings* Lines) {
    // Each criterion collects its lines in own first and hands them to AddCriterionLines, which
    // joins them to the earlier ones. A dataset is a precondition, checked by ApplyRemoteFilter.
    // False means that the user has already seen a message; a value that doesn't parse leaves by
    // exception, with Lines possibly half filled.
    TDataSet* ds = GetPrimaryDataSet();
    TkxFilterPropertyOptions* po = FFilterPropertyOptions.get();
    const Boolean like = po->GetUseLikeOperator();
    // Without LIKE the "*" is the platform's own sign for a partial comparison with "=", so it is
    // fixed; the configurable character applies to LIKE patterns.
    const String wildcard = like ? po->GetLikeWildcardChar() : String(u"*");
    // What a LIKE pattern of the platform's filters reads as a wildcard.
    const String likeWildcards = u"%_" + po->GetLikeWildcardChar();
    Boolean written = false;
    for (Integer i = 0; i < FieldInfo->GetCount(); ++i) {
        auto* c = static_cast<TkxFieldInfo*>(FieldInfo->Get(i));
        const Boolean value = IsValueMatch(c->MatchType);
        if (!value && c->MatchType != fdMatchRange) continue;
        // The stored name wins, then the field found by its title, and finally the label itself,
        // in case it is the field name.
        String name = c->FieldName.empty() ? kxGetFieldNameFromTitle(ds, c->DisplayLabel) : c->FieldName;
        if (name.empty()) name = c->DisplayLabel;
        TField* f = ds->FindField(name);
        if (!f) {
            ShowBox(u"Field Name not found in referenced tables. \r" + name);
            return false;
        }
        // These fields can't be used in the dataset's filter expression, so their criteria are
        // passed over and do not stop the build.
        if (f->IsBlob() || f->GetLookup() || f->GetCalculated()) continue;
        const TFieldType type = f->GetDataType();
        String ref = po->GetUseBracketsAroundFields() ? u"[" + f->GetFieldName() + u"]" : f->GetFieldName();
        TkxDBFieldInfo* entry = GetDBInfoForField(f->GetFieldName());
        // The logical name is what the OnEncodeDateTime handler is given; the expression itself
        // uses the dataset's field name.
        const String logical = entry ? entry->LogicalFieldName : f->GetFieldName();
        TDateKind dateKind = TDateKind::Date;
        const Boolean isDate = DateKindOf(type, dateKind);
        const Boolean isNumber =
            TypeIn(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftAutoInc, ftLargeint, ftSingle});
        std::vector<String> own;

        if (value) {
            Boolean isOr = false, isAnd = false;
            // This is a working copy: the upper-casing and the cutting of tokens further down must
            // not change the criterion the user will see again.
            String text = c->FilterValue;
            const String op = kxGetFilterOperator(text, FFieldOperators.get(), isOr, isAnd);
            if (like && po->GetLikeSupportsUpperKeyword() && !c->CaseSensitive &&
                !TypeIn(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftDate, ftTime,
                               ftDateTime, ftAutoInc, ftLargeint, ftTimeStamp, ftFMTBcd, ftSingle})) {
                // Both sides have to change together: "smi" becomes "SMI" and is compared with the
                // upper-cased field. Doing just one of them would make the test miss mixed-case
                // data.
                ref = GetEffectiveSQLUpperString() + u"(" + ref + u")";
                text = AnsiUpperCase(text);
            }
            String tests;
            for (String t : ValueTokens(text, op)) {
                String test;
                // The null word is checked before the type branches, because a number or date
                // parser would raise on it.
                if (kxEqualStr(t, FFieldOperators->GetNullChar())) {
                    test = ref + u" is NULL";
                } else if (isNumber) {
                    // The handler comes before NumberLiteral, so the text it leaves is parsed in
                    // its turn and has to be a valid number for the field's type.
                    if (OnEncodeValue) OnEncodeValue(type, ref, t);
                    test = ref + u"=" + NumberLiteral(type, t);
                } else if (isDate) {
                    if (OnEncodeValue) OnEncodeValue(type, ref, t);
                    const String lit = QueryFormatValue(Integer(dateKind), t, type, logical);
                    test = (dateKind == TDateKind::Date ? String() : String(u"   ")) + ref + u"=" + QuotedLiteral(lit);
                } else {
                    // The field's size bounds what the user typed, never the
                    // wildcards or the quoting added to it.
                    if (kxIsClass(f, u"TStringField") && f->GetSize() > 0 && Length(t) > f->GetSize())
                        t = Copy(t, 1, f->GetSize());
                    // A LIKE pattern of the platform's filters has no escape:
                    // a start with a typed wildcard becomes the partial
                    // comparison, which reads the text literally.
                    const Boolean literalStart =
                        like && c->MatchType == fdMatchStart && HasAnyChar(t, likeWildcards);
                    // The wildcard is added after the cut to the field's size, or the cut could
                    // remove it. With "%" as wildcard, "50" becomes "50%" for LIKE, while "50%"
                    // becomes "50%*" for the partial comparison with "=".
                    if (c->MatchType == fdMatchStart) t += literalStart ? String(u"*") : wildcard;
                    else if (c->MatchType == fdMatchAny) t = wildcard + t + wildcard;
                    if (OnEncodeValue) OnEncodeValue(type, ref, t);
                    // For an exact "A*" the result is (F>='A*' and F<='A*'), which holds for that
                    // very text and doesn't use the "=" that would read the star as a wildcard.
                    if (c->MatchType == fdMatchExact) {
                        // A trailing "*" would make "=" a partial comparison.
                        if (!t.empty() && t.back() == u'*')
                            test = u"(" + ref + u">=" + QuotedLiteral(t) + u" and " + ref + u"<=" + QuotedLiteral(t) +
                                   u")";
                        else test = ref + u"=" + QuotedLiteral(t);
                    } else if (like && !literalStart) {
                        test = ref + u" like " + QuotedLiteral(t);
                    } else if (c->MatchType == fdMatchStart) {
                        test = ref + u"=" + QuotedLiteral(t);
                    }
                    // Anywhere without LIKE has no form: the token is dropped.
                }
                // A dropped token must be skipped before the joining word is added, or the group
                // would contain an "or" or "and" without a test after it.
                if (test.empty()) continue;
                // One word joins the whole list: two tokens give "F=1 or F=2" when isOr is set and
                // "F=1 and F=2" otherwise, including the case of a single token, where it isn't
                // used.
                if (!tests.empty()) tests += isOr ? u" or " : u" and ";
                tests += test;
            }
            // If all tokens were dropped, own stays empty and the criterion leaves no trace, not
            // even its "not".
            if (!tests.empty()) own.push_back(u"(" + tests + u")");
        } else {
            String low, high;
            Boolean quoted = true;
            if (TypeIn(type, {ftString, ftFixedChar, ftWideString})) {
                low = c->MinValue;
                // The upper bound is padded up to the field's size, so that longer texts which
                // begin with it can still count as inside the range. The lower bound needs no such
                // help, as a longer text sorts after its own beginning.
                high = PadUpperRange(f->GetSize(), c->MaxValue);
            } else if (isDate) {
                low = QueryFormatValue(Integer(dateKind), c->MinValue, type, logical);
                high = QueryFormatValue(Integer(dateKind), c->MaxValue, type, logical);
            } else if (TypeIn(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftAutoInc,
                                     ftLargeint, ftFMTBcd, ftSingle})) {
                low = c->MinValue;
                high = c->MaxValue;
                // Number bounds are written by NumberLiteral instead of being quoted, which is why
                // a text that is no number raises here and can't enter the expression.
                quoted = false;
            } else {
                continue;
            }
            if (OnEncodeValue) {
                // The handler sees both bounds, an empty one included, so it has to cope with
                // empty text.
                OnEncodeValue(type, ref, low);
                OnEncodeValue(type, ref, high);
            }
            auto bound = [&](const String& v) { return quoted ? QuotedLiteral(v) : NumberLiteral(type, v); };
            // The stored bound decides whether a side is written, not the encoded text: a handler
            // that fills in an empty bound doesn't close an open range. With 5 and 10 the lines
            // are "(F >= 5)", " and" and "(F <= 10)".
            if (!c->MinValue.empty()) own.push_back(u"(" + ref + u" >= " + bound(low) + u")");
            if (!c->MaxValue.empty()) {
                if (!c->MinValue.empty()) own.push_back(u" and");
                own.push_back(u"(" + ref + u" <= " + bound(high) + u")");
            }
        }
        // NonMatching counts for value criteria alone; a range is written as it stands whatever
        // the flag says.
        AddCriterionLines(Lines, own, value && c->NonMatching, written);
    }
    return true;
}

Boolean TkxFilterDialog::ApplyRemoteFilter() {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return false;
    TStringList lines;
    // The text is built outside the try block, so a conversion error goes on to the caller with
    // the dataset, the cursor and the flag still unchanged.
    if (!BuildFilterText(&lines)) return false;

    String text;
    for (Integer i = 0; i < lines.GetCount(); ++i) text += u" " + lines.Get(i);
    const SmallInt saved = Screen ? Screen->GetCursor() : crDefault;
    // The old value is kept and put back on both ways out, because the flag may already be set by
    // a caller further up.
    Boolean oldSkip = SkipClearFieldInfo;
    SkipClearFieldInfo = true;
    try {
        if (Screen) Screen->SetCursor(crHourGlass);
        // Filtering is switched off while the text changes, so the dataset applies the new
        // expression once, when it is switched on again.
        ds->SetFiltered(false);
        ds->SetFilter(text);
        ds->SetFiltered(true);
        // With both filter types in use the records could also be filtered by an event; it is
        // cleared so that the expression alone decides. A published OnFilter property is
        // preferred, and OnFilterRecord is cleared where the dataset has none.
        if (FFilterPropertyOptions->GetDatasetFilterType() == fdUseBothFilterTypes) {
            if (PPropInfo onFilter = GetPropInfo(ds, u"OnFilter", TTypeKinds{tkMethod}))
                SetMethodProp(ds, onFilter, TMethod());
            else ds->SetOnFilterRecord(nullptr);
        }
        ds->Open();
    } catch (Exception&) {
        // The cursor is restored first, since a message box follows and should not appear under
        // the hourglass.
        if (Screen) Screen->SetCursor(saved);
        try {
            // Recovery leads to an open dataset without a filter, not to the filter that was set
            // before. A second failure is swallowed so that the user is told about the first one.
            ds->SetFiltered(false);
            ds->SetFilter(String());
            ds->Open();
        } catch (Exception&) {
        }
        SkipClearFieldInfo = oldSkip;
        String box = u"Unable to Execute Filter:\r";
        // The message shows the criteria line by line as they were built, whereas the dataset got
        // them joined by blanks.
        for (Integer i = 0; i < lines.GetCount(); ++i) box += lines.Get(i) + u"\r";
        ShowBox(box);
        return false;
    }
    SkipClearFieldInfo = oldSkip;
    if (Screen) Screen->SetCursor(saved);
    return true;
}

// ---- the SQL condition

Boolean TkxFilterDialog::BuildSQLWhere(TStrings* Lines) {
    // The lines form the condition alone, without the word WHERE. The scheme is that of
    // BuildFilterText, but the fields come from the dialog's field information instead of the
    // dataset, and wildcards can be escaped here.
    const String upperFn = GetEffectiveSQLUpperString();
    Boolean written = false;
    for (Integer i = 0; i < FieldInfo->GetCount(); ++i) {
        auto* c = static_cast<TkxFieldInfo*>(FieldInfo->Get(i));
        const Boolean value = IsValueMatch(c->MatchType);
        if (!value && c->MatchType != fdMatchRange) continue;
        String name = c->FieldName;
        if (name.empty()) {
            name = c->DisplayLabel;
            // Each selected field is a line with the field name first and the label second, parted
            // by semicolons: for "CustNo;Customer" the label "Customer" gives "CustNo". Without a
            // match the label itself is looked up.
            for (Integer k = 0; k < FSelectedFields->GetCount(); ++k) {
                const String line = FSelectedFields->Get(k);
                if (kxEqualStr(kxGetToken(line, u";", 1), c->DisplayLabel)) {
                    name = kxGetToken(line, u";", 0);
                    break;
                }
            }
        }
        TkxDBFieldInfo* info = GetDBInfoForField(name);
        if (!info) {
            ShowBox(u"TkxFilterDialog: Field not found (" + name + u")");
            return false;
        }
        const TFieldType type = info->FieldType;
        const String& phys = info->PhysicalFieldName;
        // A blank or hyphen in the name forces the quotes even when the option is off: "Order
        // Date" without them would be read as two words, and a hyphen as a minus.
        const String q = FieldsInDblQuotes || phys.find_first_of(u" -") != String::npos ? u"\"" : u"";
        String ref = q + phys + q;
        // A table name holding a point (a file name) is quoted, whatever
        // the case handling wraps around the reference.
        if (!info->TableName.empty())
            ref = (info->TableName.find(u'.') == String::npos ? info->TableName : u"\"" + info->TableName + u"\"") +
                  u"." + ref;
        TDateKind dateKind = TDateKind::Date;
        const Boolean isDate = DateKindOf(type, dateKind);
        const Boolean isNumber = TypeIn(type, {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftBCD, ftLargeint,
                                               ftSingle, ftBoolean, ftAutoInc});
        std::vector<String> own;

        if (value) {
            Boolean isOr = false, isAnd = false;
            String text = c->FilterValue;
            const String op = kxGetFilterOperator(text, FFieldOperators.get(), isOr, isAnd);
            if (!c->CaseSensitive &&
                !TypeIn(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
                               ftDateTime, ftAutoInc, ftLargeint, ftTimeStamp, ftFMTBcd, ftSingle})) {
                // The function is wrapped around the finished reference, with table and quotes
                // inside it, as in UPPER(Orders.Name). Numbers and dates are left out, since they
                // have no case.
                ref = upperFn + u"(" + ref + u")";
                text = AnsiUpperCase(text);
            }
            String tests;
            for (String t : ValueTokens(text, op)) {
                String test;
                if (kxEqualStr(t, FFieldOperators->GetNullChar())) {
                    test = ref + u" is NULL";
                } else if (isNumber || isDate) {
                    if (!c->CaseSensitive) t = AnsiUpperCase(t);
                    // For single values the handler is given the logical field name; for range
                    // bounds further down it gets the physical one. Handlers that look at the name
                    // depend on this.
                    if (OnEncodeValue) OnEncodeValue(type, info->LogicalFieldName, t);
                    if (isNumber) test = ref + u"=" + NumberLiteral(type, t);
                    else
                        test = (dateKind == TDateKind::Date ? String() : String(u"   ")) + ref + u"=" +
                               QuotedLiteral(QueryFormatValue(Integer(dateKind), t, type, info->LogicalFieldName));
                } else {
                    // Many databases refuse "=" on long text columns, so an exact match on them is
                    // written as LIKE without wildcards.
                    const Boolean memo = TypeIn(type, {ftBlob, ftMemo, ftOraBlob, ftOraClob, ftWideMemo});
                    const Boolean equal = c->MatchType == fdMatchExact && !memo;
                    // Wildcards the user typed match themselves.
                    const Boolean escape = !equal && HasAnyChar(t, u"%_");
                    // Escaping comes before the pattern's own "%": a start with "50%" becomes
                    // "50!%%", where the first percent sign is text and the second a wildcard. A
                    // value whose only special character is "!" isn't marked, because without the
                    // escape clause that character has no meaning.
                    if (escape) t = EscapeSQLLike(t);
                    if (c->MatchType == fdMatchStart) t += u"%";
                    else if (c->MatchType == fdMatchAny) t = u"%" + t + u"%";
                    if (!c->CaseSensitive) t = AnsiUpperCase(t);
                    if (OnEncodeValue) OnEncodeValue(type, info->LogicalFieldName, t);
                    if (equal) test = ref + u"=" + QuotedLiteral(t);
                    else test = ref + u" like " + QuotedLiteral(t) + (escape ? u" escape '!'" : u"");
                }
                if (!tests.empty()) tests += isOr ? u" or " : u" and ";
                tests += test;
            }
            // The group can't be empty: ValueTokens returns at least one token, and each branch
            // above writes a test for it.
            own.push_back(u"(" + tests + u")");
        } else if (type == ftTimeStamp && (Patch.GetElement({5}).AsBoolean() ||
                                           FFilterPropertyOptions->GetTimeStampAsValue())) {
            // The bound is written as a whole day number, so it needs no quotes: 1 March 2024
            // 18:00 is 45352.75 and gives 45352. Neither encode event is called on this path.
            auto day = [](const String& v) { return IntToStr(Int64(std::floor(StrToDateTime(v)))); };
            if (!c->MinValue.empty()) own.push_back(u"   " + ref + u" >= " + day(c->MinValue));
            if (!c->MaxValue.empty()) {
                if (!c->MinValue.empty()) own.push_back(u" and");
                own.push_back(u"   " + ref + u" <= " + day(c->MaxValue));
            }
        } else {
            String low, high;
            Boolean quoted = true;
            if (TypeIn(type, {ftString, ftFixedChar, ftWideString})) {
                low = c->MinValue;
                high = PadUpperRange(info->Size, c->MaxValue);
            } else if (isDate) {
                low = QueryFormatValue(Integer(dateKind), c->MinValue, type, info->LogicalFieldName);
                high = QueryFormatValue(Integer(dateKind), c->MaxValue, type, info->LogicalFieldName);
            } else if (TypeIn(type, {ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftAutoInc,
                                     ftLargeint, ftFMTBcd, ftSingle})) {
                low = c->MinValue;
                high = c->MaxValue;
                quoted = false;
            } else {
                // A type without a known literal form is passed over, and the criterion adds no
                // lines.
                continue;
            }
            if (OnEncodeValue) {
                OnEncodeValue(type, phys, low);
                OnEncodeValue(type, phys, high);
            }
            auto bound = [&](const String& v) { return quoted ? QuotedLiteral(v) : NumberLiteral(type, v); };
            if (!c->MinValue.empty()) own.push_back(u"   " + ref + u" >= " + bound(low));
            if (!c->MaxValue.empty()) {
                if (!c->MinValue.empty()) own.push_back(u" and");
                own.push_back(u"   " + ref + u" <= " + bound(high));
            }
        }
        AddCriterionLines(Lines, own, value && c->NonMatching, written);
    }
    return true;
}

// The steps depend on their order: build the condition, close the dataset, bring back the SQL
// without conditions, insert the new one, then open. With ExecuteQuery off it stops before the
// insertion and just delivers the condition.
Boolean TkxFilterDialog::ExecQueryByNewQuery(Boolean ExecuteQuery, TStrings* ReturnWhereClause) {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return false;
    // The condition is built first: a field not found or a value that does
    // not parse leaves the dataset and its SQL as they were.
    TStringList where;
    if (!BuildSQLWhere(&where)) return false;

    kxfltdlg::TSQLLines sql(this);
    if (!Patch.GetElement({4}).AsBoolean()) {
        Boolean oldSkip = SkipClearFieldInfo;
        SkipClearFieldInfo = true;
        try {
            ds->Close();
        } catch (...) {
            // A failing Close must not leave the flag set, so it is put back before the exception
            // goes on.
            SkipClearFieldInfo = oldSkip;
            throw;
        }
        SkipClearFieldInfo = oldSkip;
    }
    if (sql.Lines) {
        // The first run keeps a copy of the dataset's SQL, and later runs start again from that
        // copy. Without this, each run would add its condition to the one before.
        if (FOrigSQL->GetCount() > 0) {
            sql.Lines->Assign(FOrigSQL.get());
            ReplaceRemoteSQL(sql.Lines);
        } else {
            FOrigSQL->Assign(sql.Lines);
        }
    }

    // The condition is kept and returned even when nothing is executed; by then the dataset may
    // already be closed.
    SQLWhereClause->Assign(&where);
    if (ReturnWhereClause) ReturnWhereClause->Assign(&where);
    if (!ExecuteQuery) return true;

    ReplaceWhereClause(&where);
    // The handler's turn comes after the condition is in place and before Open, so it sees the
    // final SQL and can still change it.
    if (OnExecuteSQL) OnExecuteSQL(Form, ds);
    Boolean oldSkip = SkipClearFieldInfo;
    SkipClearFieldInfo = true;
    try {
        ds->Open();
    } catch (Exception&) {
        SkipClearFieldInfo = oldSkip;
        // The SQL is fetched anew, so the message shows what was really sent, including changes
        // made by the handler.
        kxfltdlg::TSQLLines now(this);
        String box = u"Unable to Execute SQL:\r";
        if (now.Lines)
            for (Integer i = 0; i < now.Lines->GetCount(); ++i) box += now.Lines->Get(i) + u"\r";
        ShowBox(box);
        // Unlike ApplyRemoteFilter, which returns False, this passes the error on after the
        // message, so callers must expect an exception.
        throw;
    }
    SkipClearFieldInfo = oldSkip;
    return true;
}

} // namespace velmora
