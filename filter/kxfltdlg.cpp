/*
 * Turns search criteria held by a component into a filter on the dataset behind its data source.
 * ExecuteDialog is the centre: it can show a window obtained from a registered factory, copies the
 * criteria edited there into FieldInfo, then either installs a local filter event or hands over to
 * a rewritten query. ApplyFilter takes the same path with the window suppressed. Criteria and
 * field descriptions sit as raw pointers in untyped lists which the dialog frees itself, and a
 * data link calls back when the dataset closes so that criteria can be dropped. The free functions
 * split a typed value into operator and operands.
 */
#include "filter/kxfltdlg.h"

#include "filter/kxfltdum.h"
#include "foundation/kxcommon.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/screen.h"

#include <utility>

namespace velmora {

namespace {

// The factory lives in a function-local static, so it is constructed on first use and may be set
// even from another unit's static initialiser. Until one is set it is empty, which ExecuteDialog
// tests before calling it.
TkxFilterWindowFactory& WindowFactory() {
    static TkxFilterWindowFactory factory;
    return factory;
}

TkxFilterDialogViewProc& ViewProc() {
    static TkxFilterDialogViewProc proc;
    return proc;
}

void ShowBox(const String& Text, TMsgDlgType Type) { MessageDlg(Text, Type, {mbOK}, 0); }

// TList stores untyped pointers and does not delete what they point to, so each record is deleted
// through its real type before the list is emptied. Use this only on lists of TkxFieldInfo; the
// database field records have their own twin below, because deleting through the wrong type is
// undefined.
void FreeFieldInfos(TList* List) {
    for (Integer i = 0; i < List->GetCount(); ++i) delete static_cast<TkxFieldInfo*>(List->Get(i));
    List->Clear();
}

void FreeDBFieldInfos(TList* List) {
    for (Integer i = 0; i < List->GetCount(); ++i) delete static_cast<TkxDBFieldInfo*>(List->Get(i));
    List->Clear();
}

// Restores the screen cursor it found when it goes.
class TCursorKeeper {
public:
    // Screen may be null, both here and in the destructor, so the saved value falls back to
    // crDefault and nothing is restored when there is no screen object.
    TCursorKeeper() : FSaved(Screen ? Screen->GetCursor() : crDefault) {}
    ~TCursorKeeper() {
        if (Screen) Screen->SetCursor(FSaved);
    }
    void HourGlass() {
        if (Screen) Screen->SetCursor(crHourGlass);
    }

private:
    SmallInt FSaved;
};

// Sets a flag for its lifetime, also when an exception passes.
class TFlagScope {
public:
    // The former value is remembered instead of assuming false, so nested scopes on one flag leave
    // it set until the outermost one ends.
    explicit TFlagScope(Boolean& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TFlagScope() { FFlag = FOld; }

private:
    Boolean& FFlag;
    Boolean FOld;
};

void RepaintOwnerForm(TComponent* Dialog) {
    if (TCustomForm* form = kxGetOwnerForm(Dialog->GetOwner())) form->Update();
}

} // namespace

// ---- hooks of the windows above this folder

void kxSetFilterWindowFactory(TkxFilterWindowFactory Factory) { WindowFactory() = std::move(Factory); }
const TkxFilterWindowFactory& kxGetFilterWindowFactory() { return WindowFactory(); }
void kxSetFilterDialogViewProc(TkxFilterDialogViewProc Proc) { ViewProc() = std::move(Proc); }

void kxFilterCopyList(TDataSet* DataSet, TList* FromList, TList* ToList) {
    // Copying a list onto itself must stop here: the next step frees the target's records, which
    // would then be the source's as well.
    if (!FromList || !ToList || FromList == ToList) return;
    FreeFieldInfos(ToList);
    for (Integer i = 0; i < FromList->GetCount(); ++i) {
        auto* from = static_cast<TkxFieldInfo*>(FromList->Get(i));
        // This writes to the source record too: a criterion without a label takes its field name
        // as label, and the lookup below depends on having one.
        if (from->DisplayLabel.empty()) from->DisplayLabel = from->FieldName;
        // The copy stays owned by the unique_ptr while the assignments and the title lookup run,
        // so an exception there does not leak it. Ownership passes to ToList at the end.
        auto copy = std::make_unique<TkxFieldInfo>();
        copy->DisplayLabel = from->DisplayLabel;
        copy->MatchType = from->MatchType;
        copy->FilterValue = from->FilterValue;
        copy->MinValue = from->MinValue;
        copy->MaxValue = from->MaxValue;
        copy->CaseSensitive = from->CaseSensitive;
        copy->NonMatching = from->NonMatching;
        copy->Tag = from->Tag;
        copy->FieldName = kxGetFieldNameFromTitle(DataSet, copy->DisplayLabel);
        // A label of the application's own (SelectedFields) does not lead
        // back to the field: the name the criterion had stays.
        if (copy->FieldName.empty()) copy->FieldName = from->FieldName;
        ToList->Add(copy.release());
    }
}

// ---- tokens

String kxGetFilterOperator(const String& Value, TkxFieldOperators* Operators, Boolean& IsOr, Boolean& IsAnd) {
    // Both flags are cleared before the first return, so a caller can rely on them even when there
    // are no operators or none is found. At most one of them comes back true, for whichever
    // operator word appears first.
    IsOr = false;
    IsAnd = false;
    if (!Operators) return String();
    const String& orWord = Operators->GetOrChar();
    const String& andWord = Operators->GetAndChar();
    String delims;
    // Only a one-character operator can act as a delimiter inside kxGetWord. A longer one, such as
    // a word, has to be recognised by comparing whole words in the loop.
    if (Length(orWord) == 1) delims += orWord;
    if (Length(andWord) == 1) delims += andWord;
    const TkxGetWordOptions options{kxgwSkipLeadingBlanks, kxgwQuotesAsWords, kxgwStripQuotes};
    Integer pos = 1;
    Integer words = 0;
    while (pos >= 1 && pos <= Length(Value)) {
        const Integer before = pos;
        const String word = kxGetWord(Value, pos, options, delims);
        // A call that does not advance the position ends the scan; without this test the loop
        // could run forever on the same spot.
        if (pos <= before) break;
        if (word.empty()) continue;
        // Empty words were skipped before the count, so this concerns real words. With "or" as the
        // operator, the words "or", "b" yield no operator, while "a", "or", "b" yield "or" at the
        // second word.
        if (++words < 2) continue; // an operator word in the first place is a value
        if (kxEqualStr(word, orWord)) {
            IsOr = true;
            return orWord;
        }
        if (kxEqualStr(word, andWord)) {
            IsAnd = true;
            return andWord;
        }
    }
    return String();
}

String kxGetFilterToken(const String& Value, const String& OpStr, Integer& Pos) {
    // A position below 1 is the end mark that an earlier call left behind, so a further call
    // returns an empty token.
    if (Pos < 1) return String();
    const Boolean oneChar = Length(OpStr) == 1;
    // These options and delimiters mirror kxGetFilterOperator only for a one-character operator.
    // For a longer or empty operator the quote options are left out, so quotes are not handled
    // here in that case.
    const TkxGetWordOptions options = oneChar
                                          ? TkxGetWordOptions{kxgwSkipLeadingBlanks, kxgwQuotesAsWords, kxgwStripQuotes}
                                          : TkxGetWordOptions{kxgwSkipLeadingBlanks};
    const String delims = oneChar ? OpStr : String();
    String token;
    Boolean collected = false;
    while (Pos >= 1 && Pos <= Length(Value)) {
        const Integer before = Pos;
        const String word = kxGetWord(Value, Pos, options, delims);
        if (Pos <= before) break;
        if (word.empty()) continue;
        if (!OpStr.empty() && kxEqualStr(word, OpStr)) {
            // An operator met before any other word is returned as the token itself, in line with
            // the rule that an operator in first place is a value. After collected words it merely
            // ends the token and is consumed, since Pos has already moved past it.
            if (!collected) token = word;
            break;
        }
        // Words are rejoined with a single space. If kxGetWord yields "New", "York", "or",
        // "Boston" and the operator is "or", the first call returns "New York" and the next one,
        // from the advanced Pos, returns "Boston".
        if (collected) token += u' ';
        token += word;
        collected = true;
    }
    // Running off the end turns Pos into -1, so a caller can loop until it sees a value below 1.
    // This also happens when the operator was the last word, in which case no empty operand
    // follows.
    if (Pos < 1 || Pos > Length(Value)) Pos = -1;
    return token;
}

String kxPadUpperRange(Integer Size, const String& Value, Char PadChar) {
    // Size 5 with "ab" and the pad character z gives "abzzz". A value already as long as Size is
    // returned uncut, and a pad character of 0 switches padding off.
    if (Size > Length(Value) && PadChar != 0) return Value + StringOfChar(PadChar, Size - Length(Value));
    return Value;
}

// ---- operators, rounding, property options, SQL tables

VELMORA_PUBLISHED(TkxFieldOperators) {
    using Self = TkxFieldOperators;
    r.Property(u"OrChar", &Self::GetOrChar, &Self::SetOrChar);
    r.Property(u"AndChar", &Self::GetAndChar, &Self::SetAndChar);
    r.Property(u"NullChar", &Self::GetNullChar, &Self::SetNullChar);
}

// The fields are copied directly and not through the setters, so a copy raises no warning about
// equal operators while only some of them have been replaced. A source of another class is left to
// the base class.
void TkxFieldOperators::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxFieldOperators*>(Source)) {
        FOrChar = s->FOrChar;
        FAndChar = s->FAndChar;
        FNullChar = s->FNullChar;
        return;
    }
    TPersistent::Assign(Source);
}

void TkxFieldOperators::Store(String& Field, const String& Value) {
    String v = Value;
    strStripWhiteSpace(v);
    // Compared after stripping, so setting the same word again, or the same word with blanks
    // around it, does not repeat the warning below.
    if (v == Field) return;
    Field = v;
    // The new value is already stored at this point: a clash is reported but not refused, and the
    // clashing operators stay in force. All three pairs are tested because any of the fields may
    // be the one just changed.
    if (kxEqualStr(FOrChar, FAndChar) || kxEqualStr(FOrChar, FNullChar) || kxEqualStr(FAndChar, FNullChar))
        ShowBox(u"Operators do not have a unique value.", mtWarning);
}

void TkxFieldOperators::SetOrChar(const String& Value) { Store(FOrChar, Value); }
void TkxFieldOperators::SetAndChar(const String& Value) { Store(FAndChar, Value); }
void TkxFieldOperators::SetNullChar(const String& Value) { Store(FNullChar, Value); }

VELMORA_PUBLISHED(TkxFilterDialogRounding) {
    using Self = TkxFilterDialogRounding;
    r.Property(u"Epsilon", &Self::GetEpsilon, &Self::SetEpsilon);
    r.Property(u"RoundingMethod", &Self::GetRoundingMethod, &Self::SetRoundingMethod).NoDefault();
}

void TkxFilterDialogRounding::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxFilterDialogRounding*>(Source)) {
        FEpsilon = s->FEpsilon;
        FRoundingMethod = s->FRoundingMethod;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxFilterPropertyOptions) {
    using Self = TkxFilterPropertyOptions;
    r.Property(u"DatasetFilterType", &Self::GetDatasetFilterType, &Self::SetDatasetFilterType)
        .Default(fdUseOnFilter);
    r.Property(u"UseLikeOperator", &Self::GetUseLikeOperator, &Self::SetUseLikeOperator).NoDefault();
    r.Property(u"LikeWildcardChar", &Self::GetLikeWildcardChar, &Self::SetLikeWildcardChar);
    r.Property(u"LikeSupportsUpperKeyword", &Self::GetLikeSupportsUpperKeyword, &Self::SetLikeSupportsUpperKeyword)
        .NoDefault();
    r.Property(u"UseBracketsAroundFields", &Self::GetUseBracketsAroundFields, &Self::SetUseBracketsAroundFields)
        .Default(true);
    r.Property(u"TimeStampAsValue", &Self::GetTimeStampAsValue, &Self::SetTimeStampAsValue).NoDefault();
}

void TkxFilterPropertyOptions::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxFilterPropertyOptions*>(Source)) {
        FDatasetFilterType = s->FDatasetFilterType;
        FUseLikeOperator = s->FUseLikeOperator;
        FLikeWildcardChar = s->FLikeWildcardChar;
        FLikeSupportsUpperKeyword = s->FLikeSupportsUpperKeyword;
        FUseBracketsAroundFields = s->FUseBracketsAroundFields;
        FTimeStampAsValue = s->FTimeStampAsValue;
        return;
    }
    TPersistent::Assign(Source);
}

VELMORA_PUBLISHED(TkxSQLTablesCollectionItem) {
    using Self = TkxSQLTablesCollectionItem;
    r.Property(u"TableName", &Self::GetTableName, &Self::SetTableName);
    r.Property(u"TableAliasName", &Self::GetTableAliasName, &Self::SetTableAliasName);
}

void TkxSQLTablesCollectionItem::Assign(TPersistent* Source) {
    if (auto* s = dynamic_cast<TkxSQLTablesCollectionItem*>(Source)) {
        FTableName = s->FTableName;
        FTableAliasName = s->FTableAliasName;
        return;
    }
    TCollectionItem::Assign(Source);
}

String TkxSQLTablesCollectionItem::GetDisplayName() const {
    // The alias wins over the table name and is the only form that carries the index: item 2 with
    // alias "c" shows as "2 - c", whereas an item with just a table name shows that name alone.
    if (!FTableAliasName.empty()) return IntToStr(GetIndex()) + u" - " + FTableAliasName;
    if (!FTableName.empty()) return FTableName;
    return u"<Unassigned>";
}

TkxSQLTablesCollection::TkxSQLTablesCollection(TkxFilterDialog* AOwner)
    : TOwnedCollection(AOwner, TkxSQLTablesCollectionItem::StaticClass()) {}

void TkxFilterDataLink::ActiveChanged() {
    TDataLink::ActiveChanged();
    // FilterDialog is set after the link is constructed and cleared before the dialog goes, so a
    // change of state outside that span has to pass by quietly.
    if (FilterDialog) FilterDialog->LinkActive(GetActive());
}

// ---- the dialog

VELMORA_PUBLISHED(TkxFilterDialog) {
    using Self = TkxFilterDialog;
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Event(u"OnDialogSummary", &Self::OnDialogSummary);
    r.Property(u"Options", &Self::GetOptions, &Self::SetOptions)
        .Default(TkxFilterDialogOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                        fdShowValueRangeTab, fdSizeable});
    r.Property(u"SortBy", &Self::GetSortBy, &Self::SetSortBy).NoDefault();
    r.Property(u"Caption", &Self::GetCaption, &Self::SetCaption);
    r.Property(u"FilterMethod", &Self::GetFilterMethod, &Self::SetFilterMethod).NoDefault();
    r.Property(u"DefaultMatchType", &Self::GetDefaultMatchType, &Self::SetDefaultMatchType).NoDefault();
    r.Property(u"DefaultFilterBy", &Self::GetDefaultFilterBy, &Self::SetDefaultFilterBy).NoDefault();
    r.Property(u"DefaultField", &Self::GetDefaultField, &Self::SetDefaultField);
    r.Property(u"FieldsFetchMethod", &Self::GetFieldsFetchMethod, &Self::SetFieldsFetchMethod).Default(fmUseTTable);
    r.Property(u"FieldOperators", &Self::GetFieldOperators, &Self::SetFieldOperators);
    r.Property(u"Rounding", &Self::GetRounding, &Self::SetRounding);
    r.Property(u"FilterPropertyOptions", &Self::GetFilterPropertyOptions, &Self::SetFilterPropertyOptions);
    r.Property(u"OnFilterPropertyOptions", &Self::GetOnFilterPropertyOptions, &Self::SetOnFilterPropertyOptions)
        .Default(TkxOnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet});
    r.Property(u"SelectedFields", &Self::GetSelectedFields, &Self::SetSelectedFields);
    r.Property(u"FilterOptimization", &Self::GetFilterOptimization, &Self::SetFilterOptimization).NoDefault();
    r.Property(u"UpperRangePadChar", &Self::GetUpperRangePadChar, &Self::SetUpperRangePadChar).Default(Word(122));
    r.Property(u"DlgHeight", &Self::GetDlgHeight, &Self::SetDlgHeight).Default(300);
    r.Property(u"QueryFormatDateMode", &Self::GetQueryFormatDateMode, &Self::SetQueryFormatDateMode).NoDefault();
    r.Property(u"SQLTables", &Self::GetSQLTables, &Self::SetSQLTables);
    r.Property(u"SQLUpperString", &Self::GetSQLUpperString, &Self::SetSQLUpperString);
    r.Property(u"SQLPropertyName", &Self::GetSQLPropertyName, &Self::SetSQLPropertyName);
    r.Event(u"OnInitDialog", &Self::OnInitDialog);
    r.Event(u"OnExecuteSQL", &Self::OnExecuteSQL);
    r.Event(u"OnEncodeValue", &Self::OnEncodeValue);
    r.Event(u"OnEncodeDateTime", &Self::OnEncodeDateTime);
    r.Event(u"OnSelectField", &Self::OnSelectField);
    r.Event(u"OnInitTempDataSet", &Self::OnInitTempDataSet);
    r.Event(u"OnAcceptFilterRecord", &Self::OnAcceptFilterRecord);
}

TkxFilterDialog::TkxFilterDialog(TComponent* AOwner)
    : TkxCustomDialog(AOwner), FieldInfo(std::make_unique<TList>()), SQLWhereClause(std::make_unique<TStringList>()),
      FDataLink(std::make_unique<TkxFilterDataLink>()), FOrigSQL(std::make_unique<TStringList>()),
      FFldList(std::make_unique<TList>()), FDependentComponents(std::make_unique<TList>()),
      FFieldOperators(std::make_unique<TkxFieldOperators>()), FRounding(std::make_unique<TkxFilterDialogRounding>()),
      FFilterPropertyOptions(std::make_unique<TkxFilterPropertyOptions>()),
      FSelectedFields(std::make_unique<TStringList>()), FSQLTables(std::make_unique<TkxSQLTablesCollection>(this)) {
    FDataLink->FilterDialog = this;
    // The dialog is passed as owner, so the form is freed with the dialog's components and must
    // not be deleted by hand. DlgComponent gives it the way back to the criteria.
    FFilterForm = new TkxDummyForm(this);
    FFilterForm->DlgComponent = this;
    // A shared cell holding the form's address. Filter events installed in a dataset keep their
    // own reference to the cell, so they can still look into it after the dialog is destroyed and
    // find the null put there.
    FFilterFormSlot = std::make_shared<TkxDummyForm*>(FFilterForm);
    // The size comes in bytes and is turned into a count of Char: with a two-byte Char, 1000 bytes
    // give 500 elements. The maximum ensures at least one element even if the configured size is
    // zero or negative.
    MemoBuffer.assign(size_t(std::max<Integer>(kxFilterMemoSize(), Integer(sizeof(Char))) / Integer(sizeof(Char))),
                      Char(0));
    // Bounds are inclusive, so this makes six elements, 0 to 5. Each is set to false so that a
    // reader finds a Boolean and not an empty variant.
    Patch = VarArrayCreate({0, 5}, varVariant);
    for (Integer i = 0; i <= 5; ++i) Patch.PutElement({i}, false);
}

TkxFilterDialog::~TkxFilterDialog() {
    // The link must not call back into a dialog that is going, nor an
    // installed filter event into its form.
    *FFilterFormSlot = nullptr;
    FDataLink->FilterDialog = nullptr;
    FDataLink->SetDataSource(nullptr);
    // Dependents are told while this object still exists, so that they can drop their pointer to
    // it. The cast is there to reach Notification, which is otherwise not callable from here.
    for (Integer i = 0; i < FDependentComponents->GetCount(); ++i)
        static_cast<TkxCheatCastNotify*>(static_cast<TComponent*>(FDependentComponents->Get(i)))
            ->Notification(this, opRemove);
    FDependentComponents->Clear();
    // The unique_ptr members would free only the lists themselves, so the records inside have to
    // be released here first.
    ClearFieldInfo();
    FreeDBFieldInfos(FFldList.get());
    // The record-filter form is one of this dialog's components, freed with
    // the others by the component's own destructor.
}

void TkxFilterDialog::ClearFieldInfo() { FreeFieldInfos(FieldInfo.get()); }

TDataSet* TkxFilterDialog::GetPrimaryDataSet() {
    TDataSource* source = GetDataSource();
    return source ? source->GetDataSet() : nullptr;
}

TDataSource* TkxFilterDialog::GetDataSource() const { return FDataLink ? FDataLink->GetDataSource() : nullptr; }

void TkxFilterDialog::SetDataSource(TDataSource* Value) {
    // The check looks at the dataset attached to the source at this moment. A TTable forces local
    // filtering, overriding whatever FilterMethod was set before.
    if (Value && Value->GetDataSet() && kxIsClass(Value->GetDataSet(), u"TTable")) FFilterMethod = fdByFilter;
    FDataLink->SetDataSource(Value);
}

void TkxFilterDialog::SetFilterMethod(TkxFilterMethod Value) {
    TDataSource* source = GetDataSource();
    TDataSet* ds = source ? source->GetDataSet() : nullptr;
    // With no source or dataset yet there is nothing to check against, so the value is taken as
    // given. Otherwise the dataset must be one of the named query classes or publish the SQL
    // property for both methods to be allowed.
    if (!source || !ds || kxIsClass(ds, u"TQuery") || GetPropInfo(ds, GetSQLPropertyname()) ||
        kxIsClass(ds, u"TSimpleDataSet")) {
        FFilterMethod = Value;
        return;
    }
    if (Value == fdByQueryModify) {
        ShowBox(u"Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset",
                mtWarning);
        // Returning here keeps the previous method; the refused value is not stored.
        return;
    }
    FFilterMethod = fdByFilter;
}

void TkxFilterDialog::SetDlgHeight(Integer Value) {
    // Smaller heights are ignored, not clamped: 267 leaves the old height in place and 268 is
    // accepted.
    if (Value > 267) FDlgHeight = Value;
}

// The list owns the new record, so the caller fills it in but must not delete it. The pointer
// becomes invalid once ClearFieldInfo or the next copy from the window runs.
TkxFieldInfo* TkxFilterDialog::AddFieldInfo() {
    auto* info = new TkxFieldInfo();
    FieldInfo->Add(info);
    return info;
}

TkxDBFieldInfo* TkxFilterDialog::AddDBFieldInfo() {
    auto* info = new TkxDBFieldInfo();
    FFldList->Add(info);
    return info;
}

// The first record with a matching logical name is returned, still owned by the list, or null if
// there is none. InitFields has to have filled the list beforehand.
TkxDBFieldInfo* TkxFilterDialog::GetDBInfoForField(const String& AFilterFieldName) {
    for (Integer i = 0; i < FFldList->GetCount(); ++i) {
        auto* info = static_cast<TkxDBFieldInfo*>(FFldList->Get(i));
        if (kxEqualStr(info->LogicalFieldName, AFilterFieldName)) return info;
    }
    return nullptr;
}

String TkxFilterDialog::PadUpperRange(Integer Size, const String& Value) {
    return kxPadUpperRange(Size, Value, Char(FUpperRangePadChar));
}

String TkxFilterDialog::GetEffectiveSQLUpperString() { return FSQLUpperString.empty() ? u"Upper" : FSQLUpperString; }

String TkxFilterDialog::FieldstoIndexWithCase(const String& FieldName, Boolean CaseSensitive) {
    const Variant answer =
        kxGetVariableWithParams(GetPrimaryDataSet(), u"FieldsToIndexWithCase", VarArrayOf({FieldName, CaseSensitive}));
    // A null or empty answer is turned into an empty string, so callers need not deal with
    // variants.
    return VarIsNull(answer) || VarIsEmpty(answer) ? String() : answer.AsString();
}

String TkxFilterDialog::GetSQLPropertyname() {
    // A name set by the application takes precedence over the choice by dataset class below.
    if (!FSQLPropertyName.empty()) return FSQLPropertyName;
    TDataSet* ds = GetPrimaryDataSet();
    if (kxIsClass(ds, u"TClientDataSet") || kxIsClass(ds, u"TADODataSet") || kxIsClass(ds, u"TSQLDataSet") ||
        kxIsClass(ds, u"TSimpleDataSet"))
        return u"CommandText";
    return u"SQL";
}

TDataSet* TkxFilterDialog::GetCommandTextDataSet(TDataSet* DataSet) {
    TDataSet* ds = DataSet ? DataSet : GetPrimaryDataSet();
    if (ds && kxIsClass(ds, u"TSimpleDataSet")) return kxGetDataSet(ds);
    return ds;
}

Boolean TkxFilterDialog::IsWideSql(TDataSet* DataSet, PPropInfo PropInfo) {
    // The order matters: the property pointer must be valid before its type is read, and the type
    // must be a class before the value is fetched as an object.
    if (!DataSet || !PropInfo || PropInfo->PropType->Kind != tkClass) return false;
    return kxIsClass(GetObjectProp(DataSet, PropInfo), u"TWideStringList");
}

void TkxFilterDialog::ReplaceRemoteSQL(TStrings* Lines) {
    kxSetSQLProp(GetCommandTextDataSet(nullptr), Lines, GetSQLPropertyname());
}

void TkxFilterDialog::AddDependent(TComponent* Component) {
    // The list does not own its entries, and adding one twice has no effect. A component that goes
    // before the dialog must call RemoveDependent, because the destructor calls into every entry
    // still listed.
    if (Component && FDependentComponents->IndexOf(Component) < 0) FDependentComponents->Add(Component);
}

void TkxFilterDialog::RemoveDependent(TComponent* Component) { FDependentComponents->Remove(Component); }

// ---- virtual slots

void TkxFilterDialog::FilterDialogView(TList* AFieldInfo) {
    // Starts false, so a handler that does not touch it replaces the built-in summary window. The
    // handler must set it to true for the window to follow; without a handler the window is always
    // used.
    Boolean doDefault = false;
    if (OnDialogSummary) OnDialogSummary(this, AFieldInfo, doDefault);
    if (OnDialogSummary && !doDefault) return;
    if (!ViewProc()) throw EInvalidOperation(u"The search summary window is not available");
    ViewProc()(this, AFieldInfo);
}

void TkxFilterDialog::DoInitDialog() {
    // Form is set only while ExecuteDialog has a window open and is null otherwise.
    if (OnInitDialog) OnInitDialog(Form);
}

void TkxFilterDialog::DoSelectField(const String& FieldName, String& PictureMask, TStrings* ComboList) {
    if (OnSelectField) OnSelectField(this, FieldName, PictureMask, ComboList);
}

void TkxFilterDialog::DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet) {
    if (OnInitTempDataSet) OnInitTempDataSet(this, OrigDataSet, TempDataSet);
}

void TkxFilterDialog::DoAcceptFilterRecord(TDataSet* DataSet, Boolean& Accept, Boolean& DefaultFiltering) {
    if (OnAcceptFilterRecord) OnAcceptFilterRecord(this, DataSet, Accept, DefaultFiltering);
}

void TkxFilterDialog::LinkActive(Boolean Value) {
    // Acts only on closing, and only if the option asks for it. SkipClearFieldInfo is raised while
    // InstallLocalFilter toggles the dataset's filter, so that a signal caused by the toggling
    // does not wipe the criteria being applied.
    if (Value || SkipClearFieldInfo || !FOnFilterPropertyOptions.Contains(fdClearWhenCloseDataSet)) return;
    TDataSet* ds = GetPrimaryDataSet();
    // This has to come before ClearFilter, which empties FieldInfo and would make the count test
    // fail.
    if (FieldInfo->GetCount() > 0 && kxIsClass(ds, u"TBDEDataSet") && FFilterMethod == fdByFilter)
        kxSetOnFilterEnabled(ds, false);
    if (FFilterMethod == fdByFilter) ClearFilter();
}

void TkxFilterDialog::InitFields() {
    if (FFilterMethod == fdByQueryModify) InitQueryFields();
    else InitTableFields();
}

void TkxFilterDialog::InitTableFields() {
    // The previous records go first, so repeated calls do not pile up duplicates, and the list
    // ends up empty when there is no dataset.
    FreeDBFieldInfos(FFldList.get());
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return;
    for (Integer i = 0; i < ds->GetFieldCount(); ++i) {
        TField* f = ds->GetFields()->GetFields(i);
        TkxDBFieldInfo* info = AddDBFieldInfo();
        info->LogicalFieldName = f->GetFieldName();
        info->PhysicalFieldName = f->GetFieldName();
        info->FieldType = f->GetDataType();
        info->DisplayLabel = f->GetDisplayLabel();
        info->Size = f->GetSize();
    }
}

// ---- applying the criteria

void TkxFilterDialog::ClearFilter() {
    ClearFieldInfo();
    // The criteria are gone in every case; the SQL is put back only if the query method is in use
    // and an original text was kept.
    if (!GetPrimaryDataSet() || FFilterMethod != fdByQueryModify || FOrigSQL->GetCount() == 0) return;
    ReplaceRemoteSQL(FOrigSQL.get());
    // Emptied after the restore, as an empty list means there is nothing to put back. A second
    // ClearFilter therefore leaves the SQL alone.
    FOrigSQL->Clear();
}

Boolean TkxFilterDialog::Execute() { return ExecuteDialog(true, nullptr); }

void TkxFilterDialog::ApplyFilter() {
    // ExecuteDialog reads this flag and skips the window, applying the criteria already in
    // FieldInfo. It is set back on both the normal and the exception path, since otherwise later
    // calls to Execute would show no window.
    FShowDialog = false;
    try {
        InitFields();
        Execute();
    } catch (...) {
        FShowDialog = true;
        throw;
    }
    FShowDialog = true;
}

Boolean TkxFilterDialog::ExecuteDialog(Boolean ExecuteQuery, TStrings* ReturnWhereClause) {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return false;
    if (!ds->GetActive() && FFilterMethod == fdByFilter) {
        ShowBox(u"Dataset must be active to perform local filtering (FilterMethod=fdByFilter).", mtError);
        return false;
    }
    if (FFieldOperators->GetOrChar() == FFieldOperators->GetAndChar())
        ShowBox(u"And and Or Operators have the same value.", mtWarning);

    Form = nullptr;
    // Declared before the window, so it is destroyed after it and the cursor is restored last, on
    // every way out.
    TCursorKeeper cursor;
    cursor.HourGlass();
    std::unique_ptr<IkxFilterWindow> window;
    // Runs on each return and on exceptions. The window is destroyed first and Form cleared
    // afterwards, so Form does not keep pointing to a freed window once this method has ended.
    struct TFormReset {
        TkxFilterDialog* Dialog;
        std::unique_ptr<IkxFilterWindow>& Window;
        ~TFormReset() {
            Window.reset();
            Dialog->Form = nullptr;
        }
    } formReset{this, window};

    if (FShowDialog) {
        if (!WindowFactory()) throw EInvalidOperation(u"The filter window is not available");
        window = WindowFactory()(this, FOptions.Contains(fdSizeable), FCaption);
        if (!window) throw EInvalidOperation(u"The filter window is not available");
        Form = window->GetForm();
        // Leaving here on cancel, before the copy below, keeps the earlier criteria as they were.
        if (!window->ShowModal()) return false;
        // Nothing was edited and the filter is already on, so there is no need to apply it again;
        // the result still counts as success.
        if (!window->GetFilterChanged() && kxGetOnFilterOptions(ds).Contains(ofoEnabled)) return true;
        kxFilterCopyList(ds, window->GetFieldInfo(), FieldInfo.get());
    }

    RepaintOwnerForm(this);
    kxSetOnFilterEnabled(ds, true);
    // A dataset that is no TQuery and has no SQL property cannot take a rewritten query, so it
    // gets the local filter even if FilterMethod says otherwise. With ExecuteQuery false this
    // shortcut is passed over and the method alone decides.
    if (!kxIsClass(ds, u"TQuery") && ExecuteQuery && !GetPropInfo(GetCommandTextDataSet(nullptr), GetSQLPropertyname()))
        return InstallLocalFilter();
    if (FFilterMethod == fdByFilter) {
        RepaintOwnerForm(this);
        return InstallLocalFilter();
    }
    cursor.HourGlass();
    return ExecQueryByNewQuery(ExecuteQuery, ReturnWhereClause);
}

Boolean TkxFilterDialog::InstallLocalFilter() {
    TDataSet* ds = GetPrimaryDataSet();
    if (!ds) return false;
    const TkxDatasetFilterType type = FFilterPropertyOptions->GetDatasetFilterType();
    // The type selects the route: fdUseFilterProp uses the remote filter alone,
    // fdUseBothFilterTypes uses it and then the event, and any other value uses the event alone.
    // If the remote filter fails, the event already in the dataset is not touched.
    if (type == fdUseFilterProp || type == fdUseBothFilterTypes) {
        if (!ApplyRemoteFilter()) return false;
    }
    if (type == fdUseFilterProp) return true;

    if (!ds->GetActive()) ds->Open();
    // Some datasets publish their own OnFilter event, looked up here by name and method type; the
    // rest use the standard OnFilterRecord.
    PPropInfo onFilter = GetPropInfo(ds, u"OnFilter", TTypeKinds{tkMethod});
    // The old handler is removed before the range is set and before the exit for empty criteria,
    // so that exit leaves no stale handler behind.
    if (onFilter) SetMethodProp(ds, onFilter, TMethod());
    else ds->SetOnFilterRecord(nullptr);

    if (kxIsClass(ds, u"TkxTable")) SetTableRange(ds);

    // Without the option, an empty list does not stop here and the event is installed all the
    // same.
    if (FieldInfo->GetCount() == 0 && FOnFilterPropertyOptions.Contains(fdClearWhenNoCriteria)) {
        ds->SetFiltered(false);
        return true;
    }

    // The event may outlive the dialog in the dataset; once the dialog is
    // gone it passes every record instead of reaching a freed form.
    std::shared_ptr<TkxDummyForm*> form = FFilterFormSlot;
    // The cell is captured by value and not through this, which keeps it alive for as long as the
    // dataset holds the event.
    TFilterRecordEvent test = [form](TDataSet* DataSet, Boolean& Accept) {
        if (*form) (*form)->OnFilterEvent(DataSet, Accept);
        else Accept = true;
    };
    if (onFilter) SetMethodProp(ds, onFilter, TMethod::From(test));
    else ds->SetOnFilterRecord(test);

    if (!onFilter || kxIsClass(ds, u"TClientDataSet")) {
        // Switching Filtered off and on makes the dataset apply the new handler even if it was
        // filtered before. The flag stops LinkActive from clearing the criteria in between and is
        // restored even if switching throws.
        TFlagScope skip(SkipClearFieldInfo);
        ds->SetFiltered(false);
        ds->SetFiltered(true);
    }
    return true;
}

} // namespace velmora
