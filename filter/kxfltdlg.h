// The filter dialog component: a non-visual component that keeps a list of
// search criteria, at most one per field, for the dataset of its DataSource
// and applies them in one of three ways: as the dataset's record filter
// event (the record test of kxfltdum.h, narrowed first by an index range
// on the pack's table), as the dataset's Filter text, or as a WHERE
// condition written into the dataset's SQL text.
//
// Execute shows the filter window, which lives in a folder above this one
// and reaches this component through the factory its unit installs
// (kxSetFilterWindowFactory); ApplyFilter applies the criteria code has put
// into FieldInfo without any window. The component's own checks show a
// modal box and raise nothing; what the dataset raises passes on.
#pragma once

#include "foundation/kxdialog.h"
#include "platform/classes/collection.h"
#include "platform/classes/persistent.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/data/datalink.h"
#include "platform/rtl/list.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <memory>
#include <vector>

namespace velmora {

class TkxDummyForm;
class TkxFilterDialog;
class TkxFilterDlg;

VELMORA_ENUM(TkxFilterDialogOption, fdCaseSensitive, fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary,
             fdShowFieldOrder, fdShowValueRangeTab, fdShowNonMatching, fdHidePartialAnywhere,
             fdDisableDateTimePicker, fdSizeable, fdTabsAtTop, fdUseDatePickerForExactMatch);
using TkxFilterDialogOptions = TSet<TkxFilterDialogOption>;

VELMORA_ENUM(TkxFilterDialogSort, fdSortByFieldNo, fdSortByFieldName);
VELMORA_ENUM(TkxFilterMethod, fdByFilter, fdByQueryModify);
VELMORA_ENUM(TkxFilterMatchType, fdMatchStart, fdMatchAny, fdMatchExact, fdMatchEnd, fdMatchRange, fdMatchKeyword,
             fdMatchNone);

// The match type the window proposes for a field without a criterion. Its
// members share their names (and ordinals) with the first three match
// types, so they are scoped: TkxDefaultMatchType::fdMatchStart.
enum class TkxDefaultMatchType { fdMatchStart, fdMatchAny, fdMatchExact };
inline PTypeInfo VelmoraEnumInfo(TkxDefaultMatchType*) {
    static const PTypeInfo info =
        detail::EnumTypeInfo(u"TkxDefaultMatchType", u"fdMatchStart, fdMatchAny, fdMatchExact", 3);
    return info;
}

VELMORA_ENUM(TkxDefaultFilterBy, fdSmartFilter, fdFilterByRange, fdFilterByValue);
VELMORA_ENUM(TkxFilterFieldsFetchType, fmUseTTable, fmUseSQL, fmUseTFields);
VELMORA_ENUM(TkxFilterOptimization, fdNone, fdUseAllIndexes, fdUseActiveIndex);
VELMORA_ENUM(TkxQueryFormatDateMode, qfdMonthDayYear, qfdDayMonthYear, qfdYearMonthDay);
VELMORA_ENUM(TkxFilterDialogRoundingMethod, fdrmFixed, fdrmRelative);
VELMORA_ENUM(TkxDatasetFilterType, fdUseOnFilter, fdUseFilterProp, fdUseBothFilterTypes);
VELMORA_ENUM(TkxOnFilterPropertyOption, fdClearWhenNoCriteria, fdClearWhenCloseDataSet);
using TkxOnFilterPropertyOptions = TSet<TkxOnFilterPropertyOption>;

using TkxFilterDialogSummaryEvent = std::function<void(TObject* Sender, TList* AFieldInfo, Boolean& DoDefault)>;
using TkxOnInitFilterDlgEvent = std::function<void(TkxFilterDlg* Dialog)>;
using TkxOnExecuteSQLEvent = std::function<void(TkxFilterDlg* Dialog, TDataSet* Query)>;
using TkxOnEncodeValueEvent = std::function<void(TFieldType AFieldType, const String& AFieldName, String& AUserValue)>;
using TkxOnEncodeDateTimeEvent = std::function<void(TDateTime ADateTime, TFieldType AFieldType,
                                                    const String& AFieldName, String& FormattedDateStr)>;
using TkxOnSelectFilterField =
    std::function<void(TObject* Sender, const String& FieldName, String& PictureMask, TStrings* ComboList)>;
using TkxOnInitTempDataSetEvent = std::function<void(TObject* Sender, TDataSet* OrigDataSet, TDataSet* TempDataSet)>;
using TkxOnAcceptFilterRecord =
    std::function<void(TObject* Sender, TDataSet* DataSet, Boolean& Accept, Boolean& DefaultFiltering)>;

// One criterion. Criteria are looked up by their label, without regard to
// case and with every "~" read as a blank; FieldName is found from the
// label when it is empty.
class TkxFieldInfo : public TObject {
    VELMORA_CLASS(TkxFieldInfo, TObject)
public:
    String FieldName;
    String DisplayLabel;
    TkxFilterMatchType MatchType = fdMatchStart;
    // The value of the first four match types; several tokens may be joined
    // by one operator word ("smith or jones").
    String FilterValue;
    // The bounds of a range; an empty bound is open.
    String MinValue;
    String MaxValue;
    Boolean CaseSensitive = false;
    // Pass the records that do not match (not applied to ranges).
    Boolean NonMatching = false;
    // The application's; Tag is copied with the criterion, the others are
    // neither copied nor read.
    Integer Tag = 0;
    String TagString;
    TDateTime FilterDateValue = 0;
    String MinDateValue;
    String MaxDateValue;
};

// One searchable field: the name criteria use, the column SQL writes, the
// table that qualifies it there (empty for none), type, label and size.
class TkxDBFieldInfo : public TObject {
    VELMORA_CLASS(TkxDBFieldInfo, TObject)
public:
    String LogicalFieldName;
    String PhysicalFieldName;
    String TableName;
    TFieldType FieldType = ftUnknown;
    String DisplayLabel;
    Integer Size = 0;
};

// The words that join tokens in a value and the word for an empty field.
// A written word loses its leading and trailing blanks and TABs; two words
// equal without regard to case are warned of (the value stays).
class TkxFieldOperators : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxFieldOperators, TPersistent)
public:
    TkxFieldOperators() = default;
    void Assign(TPersistent* Source) override;

    const String& GetOrChar() const { return FOrChar; }
    void SetOrChar(const String& Value);
    const String& GetAndChar() const { return FAndChar; }
    void SetAndChar(const String& Value);
    const String& GetNullChar() const { return FNullChar; }
    void SetNullChar(const String& Value);

private:
    void Store(String& Field, const String& Value);

    String FOrChar = u"or";
    String FAndChar = u"and";
    String FNullChar = u"null";
};

// Numeric ranges are widened by Epsilon at both ends; RoundingMethod is
// kept for the application and not consulted.
class TkxFilterDialogRounding : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxFilterDialogRounding, TPersistent)
public:
    TkxFilterDialogRounding() = default;
    void Assign(TPersistent* Source) override;

    Double GetEpsilon() const { return FEpsilon; }
    void SetEpsilon(Double Value) { FEpsilon = Value; }
    TkxFilterDialogRoundingMethod GetRoundingMethod() const { return FRoundingMethod; }
    void SetRoundingMethod(TkxFilterDialogRoundingMethod Value) { FRoundingMethod = Value; }

private:
    Double FEpsilon = 0.0001;
    TkxFilterDialogRoundingMethod FRoundingMethod = fdrmFixed;
};

// How criteria are applied with fdByFilter and how the filter text is
// written.
class TkxFilterPropertyOptions : public TPersistent {
    VELMORA_CLASS_PUBLISHED(TkxFilterPropertyOptions, TPersistent)
public:
    TkxFilterPropertyOptions() = default;
    void Assign(TPersistent* Source) override;

    TkxDatasetFilterType GetDatasetFilterType() const { return FDatasetFilterType; }
    void SetDatasetFilterType(TkxDatasetFilterType Value) { FDatasetFilterType = Value; }
    Boolean GetUseLikeOperator() const { return FUseLikeOperator; }
    void SetUseLikeOperator(Boolean Value) { FUseLikeOperator = Value; }
    const String& GetLikeWildcardChar() const { return FLikeWildcardChar; }
    void SetLikeWildcardChar(const String& Value) { FLikeWildcardChar = Value; }
    Boolean GetLikeSupportsUpperKeyword() const { return FLikeSupportsUpperKeyword; }
    void SetLikeSupportsUpperKeyword(Boolean Value) { FLikeSupportsUpperKeyword = Value; }
    Boolean GetUseBracketsAroundFields() const { return FUseBracketsAroundFields; }
    void SetUseBracketsAroundFields(Boolean Value) { FUseBracketsAroundFields = Value; }
    Boolean GetTimeStampAsValue() const { return FTimeStampAsValue; }
    void SetTimeStampAsValue(Boolean Value) { FTimeStampAsValue = Value; }

private:
    TkxDatasetFilterType FDatasetFilterType = fdUseOnFilter;
    Boolean FUseLikeOperator = false;
    String FLikeWildcardChar = u"%";
    Boolean FLikeSupportsUpperKeyword = false;
    Boolean FUseBracketsAroundFields = true;
    Boolean FTimeStampAsValue = false;
};

// A table of the dataset's SQL and its alias, for the SQL field list.
class TkxSQLTablesCollectionItem : public TCollectionItem {
    VELMORA_CLASS_PUBLISHED(TkxSQLTablesCollectionItem, TCollectionItem)
public:
    explicit TkxSQLTablesCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
    void Assign(TPersistent* Source) override;
    // The index, " - " and the alias, else the table name, else
    // "<Unassigned>".
    String GetDisplayName() const override;

    const String& GetTableName() const { return FTableName; }
    void SetTableName(const String& Value) { FTableName = Value; }
    const String& GetTableAliasName() const { return FTableAliasName; }
    void SetTableAliasName(const String& Value) { FTableAliasName = Value; }

private:
    String FTableName;
    String FTableAliasName;
};

class TkxSQLTablesCollection : public TOwnedCollection {
    VELMORA_CLASS(TkxSQLTablesCollection, TOwnedCollection)
public:
    explicit TkxSQLTablesCollection(TkxFilterDialog* AOwner);
    TkxSQLTablesCollectionItem* Add() { return static_cast<TkxSQLTablesCollectionItem*>(TCollection::Add()); }
    TkxSQLTablesCollectionItem* GetItem(Integer Index) const {
        return static_cast<TkxSQLTablesCollectionItem*>(GetItems(Index));
    }
};

// Tells its dialog when the dataset opens or closes.
class TkxFilterDataLink : public TDataLink {
public:
    TkxFilterDialog* FilterDialog = nullptr;

protected:
    void ActiveChanged() override;
};

// ---- the filter window, as Execute drives it
//
// The window lives above this folder. Its unit installs a factory that makes
// the window for a dialog: owned by the application, holding its own copy
// of the dialog's criteria (it calls the dialog's InitFields), with a
// sizeable border or a dialog border, the caption given and every field in
// its list. Execute shows it modally, reads whether its criteria changed and
// copies them back with kxFilterCopyList; the window is freed when Execute
// ends. Without a factory Execute raises EInvalidOperation.
class IkxFilterWindow {
public:
    virtual ~IkxFilterWindow() = default;
    // The form, for the dialog's Form member (may be null for a stand-in).
    virtual TkxFilterDlg* GetForm() = 0;
    // True when the window closed with OK.
    virtual Boolean ShowModal() = 0;
    virtual Boolean GetFilterChanged() = 0;
    // The window's criteria (TkxFieldInfo entries it owns).
    virtual TList* GetFieldInfo() = 0;
};
using TkxFilterWindowFactory =
    std::function<std::unique_ptr<IkxFilterWindow>(TkxFilterDialog* Dialog, Boolean Sizeable, const String& Caption)>;
void kxSetFilterWindowFactory(TkxFilterWindowFactory Factory);
const TkxFilterWindowFactory& kxGetFilterWindowFactory();

// The search summary window, also above this folder: it shows the criteria
// of AList for the dialog Component. Without one installed, the summary
// raises EInvalidOperation.
using TkxFilterDialogViewProc = std::function<void(TComponent* Component, TList* AList)>;
void kxSetFilterDialogViewProc(TkxFilterDialogViewProc Proc);

// Frees every entry of ToList and copies every criterion of FromList into
// it: label (a criterion without one takes its field name), match type,
// value, bounds, the two switches and Tag; the copy's FieldName is found
// from the label in DataSet, and is the criterion's own where the label
// names no field there.
void kxFilterCopyList(TDataSet* DataSet, TList* FromList, TList* ToList);

// ---- tokens of a value

// The operator word that joins the tokens of Value: OrChar or AndChar of
// Operators (the first found from the second word on, ignoring case), or
// empty. IsOr or IsAnd tells which.
String kxGetFilterOperator(const String& Value, TkxFieldOperators* Operators, Boolean& IsOr, Boolean& IsAnd);
// The next token of Value from the 1-based Pos, up to the operator word
// OpStr: its words joined by single blanks (a quoted text is one word,
// quotes stripped, when OpStr is one character). Pos becomes -1 once the
// end of Value is reached.
String kxGetFilterToken(const String& Value, const String& OpStr, Integer& Pos);
// Value followed by PadChar up to Size characters; Value itself when it is
// that long already or PadChar is character 0.
String kxPadUpperRange(Integer Size, const String& Value, Char PadChar);

class TkxFilterDialog : public TkxCustomDialog {
    VELMORA_CLASS_PUBLISHED(TkxFilterDialog, TkxCustomDialog)
public:
    explicit TkxFilterDialog(TComponent* AOwner);
    ~TkxFilterDialog() override;

    // ExecuteDialog(True, nil).
    Boolean Execute() override;
    // Shows the window unless ApplyFilter runs, then applies the criteria.
    // True when they were applied, or when the window closed with OK and
    // nothing needed applying; False when the window was cancelled, without
    // a data source or dataset, when a local filter meets a closed dataset,
    // when a criterion's field is not found (the dataset left as it was) or
    // when the dataset refuses the Filter text. A value that does not parse
    // for its field's type raises EConvertError before anything changes.
    Boolean ExecuteDialog(Boolean ExecuteQuery, TStrings* ReturnWhereClause);
    // Applies FieldInfo without the window.
    void ApplyFilter();
    // Frees the criteria; with fdByQueryModify puts back the SQL text saved
    // before the first rewrite. The dataset is neither reopened nor
    // refiltered.
    void ClearFilter();

    TDataSet* GetPrimaryDataSet() override;
    TDataSource* GetDataSource() const;
    void SetDataSource(TDataSource* Value);

    TkxFieldInfo* AddFieldInfo();
    TkxDBFieldInfo* AddDBFieldInfo();
    // The searchable field whose logical name equals the name (ignoring
    // case); nil when none.
    TkxDBFieldInfo* GetDBInfoForField(const String& AFilterFieldName);
    // The searchable fields InitFields made.
    TList* GetFieldList() const { return FFldList.get(); }
    String PadUpperRange(Integer Size, const String& Value);
    String GetEffectiveSQLUpperString();
    // The table's index beginning with the field (variable
    // "FieldsToIndexWithCase"), "?" when none fits; empty when unanswered.
    String FieldstoIndexWithCase(const String& FieldName, Boolean CaseSensitive);
    Boolean IsWideSql(TDataSet* DataSet, PPropInfo PropInfo);
    void ReplaceRemoteSQL(TStrings* Lines);
    void AddDependent(TComponent* Component);
    void RemoveDependent(TComponent* Component);

    // ---- the virtual slots
    virtual void FilterDialogView(TList* AFieldInfo);
    virtual String GetSQLPropertyname();
    virtual void DoInitDialog();
    virtual void LinkActive(Boolean Value);
    virtual void DoSelectField(const String& FieldName, String& PictureMask, TStrings* ComboList);
    virtual void DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet);
    virtual void DoAcceptFilterRecord(TDataSet* DataSet, Boolean& Accept, Boolean& DefaultFiltering);
    // The field list of the SQL path: the fields of the tables the SQL
    // reads, with the column and the table (or alias) SQL names them by.
    virtual void InitQueryFields();
    virtual void InitTableFields();
    // Merges WHERE lines into the SQL text: the existing condition in
    // brackets and the lines joined to it, or a new WHERE before the clause
    // that ends the select; parameter values survive the change.
    virtual void ReplaceWhereClause(TStrings* Lines);
    virtual TDataSet* GetCommandTextDataSet(TDataSet* DataSet);
    virtual void InitFields();

    // ---- published properties
    TkxFilterDialogOptions GetOptions() const { return FOptions; }
    void SetOptions(TkxFilterDialogOptions Value) { FOptions = Value; }
    TkxFilterDialogSort GetSortBy() const { return FSortBy; }
    void SetSortBy(TkxFilterDialogSort Value) { FSortBy = Value; }
    const String& GetCaption() const { return FCaption; }
    void SetCaption(const String& Value) { FCaption = Value; }
    TkxFilterMethod GetFilterMethod() const { return FFilterMethod; }
    void SetFilterMethod(TkxFilterMethod Value);
    TkxDefaultMatchType GetDefaultMatchType() const { return FDefaultMatchType; }
    void SetDefaultMatchType(TkxDefaultMatchType Value) { FDefaultMatchType = Value; }
    TkxDefaultFilterBy GetDefaultFilterBy() const { return FDefaultFilterBy; }
    void SetDefaultFilterBy(TkxDefaultFilterBy Value) { FDefaultFilterBy = Value; }
    const String& GetDefaultField() const { return FDefaultField; }
    void SetDefaultField(const String& Value) { FDefaultField = Value; }
    TkxFilterFieldsFetchType GetFieldsFetchMethod() const { return FFieldsFetchMethod; }
    void SetFieldsFetchMethod(TkxFilterFieldsFetchType Value) { FFieldsFetchMethod = Value; }
    TkxFieldOperators* GetFieldOperators() const { return FFieldOperators.get(); }
    void SetFieldOperators(TkxFieldOperators* Value) { FFieldOperators->Assign(Value); }
    TkxFilterDialogRounding* GetRounding() const { return FRounding.get(); }
    void SetRounding(TkxFilterDialogRounding* Value) { FRounding->Assign(Value); }
    TkxFilterPropertyOptions* GetFilterPropertyOptions() const { return FFilterPropertyOptions.get(); }
    void SetFilterPropertyOptions(TkxFilterPropertyOptions* Value) { FFilterPropertyOptions->Assign(Value); }
    TkxOnFilterPropertyOptions GetOnFilterPropertyOptions() const { return FOnFilterPropertyOptions; }
    void SetOnFilterPropertyOptions(TkxOnFilterPropertyOptions Value) { FOnFilterPropertyOptions = Value; }
    // Lines "field" or "field;label": the fields offered, in this order.
    TStrings* GetSelectedFields() const { return FSelectedFields.get(); }
    void SetSelectedFields(TStrings* Value) { FSelectedFields->Assign(Value); }
    TkxFilterOptimization GetFilterOptimization() const { return FFilterOptimization; }
    void SetFilterOptimization(TkxFilterOptimization Value) { FFilterOptimization = Value; }
    Word GetUpperRangePadChar() const { return FUpperRangePadChar; }
    void SetUpperRangePadChar(Word Value) { FUpperRangePadChar = Value; }
    Integer GetDlgHeight() const { return FDlgHeight; }
    // Values of 267 or less are ignored.
    void SetDlgHeight(Integer Value);
    TkxQueryFormatDateMode GetQueryFormatDateMode() const { return FQueryFormatDateMode; }
    void SetQueryFormatDateMode(TkxQueryFormatDateMode Value) { FQueryFormatDateMode = Value; }
    TkxSQLTablesCollection* GetSQLTables() const { return FSQLTables.get(); }
    void SetSQLTables(TkxSQLTablesCollection* Value) { FSQLTables->Assign(Value); }
    const String& GetSQLUpperString() const { return FSQLUpperString; }
    void SetSQLUpperString(const String& Value) { FSQLUpperString = Value; }
    const String& GetSQLPropertyName() const { return FSQLPropertyName; }
    void SetSQLPropertyName(const String& Value) { FSQLPropertyName = Value; }

    TkxFilterDialogSummaryEvent OnDialogSummary;
    TkxOnInitFilterDlgEvent OnInitDialog;
    TkxOnExecuteSQLEvent OnExecuteSQL;
    TkxOnEncodeValueEvent OnEncodeValue;
    TkxOnEncodeDateTimeEvent OnEncodeDateTime;
    TkxOnSelectFilterField OnSelectField;
    TkxOnInitTempDataSetEvent OnInitTempDataSet;
    TkxOnAcceptFilterRecord OnAcceptFilterRecord;

    // ---- public members
    // The criteria (TkxFieldInfo), owned.
    std::unique_ptr<TList> FieldInfo;
    // The window while Execute shows it, else nil.
    TkxFilterDlg* Form = nullptr;
    // Behaviour switches 0 to 5, all False after construction.
    Variant Patch;
    // kxFilterMemoSize bytes for the memo text the record test searches.
    std::vector<Char> MemoBuffer;
    // The lines of the last WHERE condition built.
    std::unique_ptr<TStringList> SQLWhereClause;
    Boolean FieldsInDblQuotes = false;
    // Set while the dialog itself closes and reopens the dataset, so that
    // the closing keeps the criteria.
    Boolean SkipClearFieldInfo = false;

    // The record-filter object whose OnFilterEvent is installed.
    TkxDummyForm* GetFilterForm() const { return FFilterForm; }
    // Whether an index range the dialog set is in force.
    Boolean GetRangeApplied() const { return FRangeApplied; }

private:
    void ClearFieldInfo();
    // False when the filter text could not be built or applied.
    Boolean InstallLocalFilter();
    void SetTableRange(TDataSet* DataSet);
    // Sets the range of one criterion on the table's index field; False
    // when the criterion gives none.
    Boolean SetCriterionRange(TDataSet* DataSet, TkxFieldInfo* Info, TField* IndexField);
    String RangeEnd(TField* IndexField, const String& Value);
    // The criteria as the dataset's Filter text; False (and the dataset
    // left as it was, or unfiltered when it refused the text) when they
    // were not applied.
    Boolean ApplyRemoteFilter();
    // The criteria as a WHERE condition merged into the SQL text; False,
    // with nothing changed, when a criterion's field is not in the list.
    Boolean ExecQueryByNewQuery(Boolean ExecuteQuery, TStrings* ReturnWhereClause);
    // The lines of each builder; False when a field is not found.
    Boolean BuildFilterText(TStrings* Lines);
    Boolean BuildSQLWhere(TStrings* Lines);
    // Date, date-time and time literals of what the user typed, numbers
    // without leading zeros in the order QueryFormatDateMode asks (the time
    // H:N:S); empty for an empty value; OnEncodeDateTime may reword them.
    // A text that does not scan raises the platform's conversion error.
    String QueryFormatDate(const String& Value, TFieldType FieldType, const String& FieldName);
    String QueryFormatDateTime(const String& Value, TFieldType FieldType, const String& FieldName);
    String QueryFormatTime(const String& Value, TFieldType FieldType, const String& FieldName);
    String QueryFormatValue(Integer Kind, const String& Value, TFieldType FieldType, const String& FieldName);

    std::unique_ptr<TkxFilterDataLink> FDataLink;
    TkxDummyForm* FFilterForm = nullptr; // owned (as a component of the dialog)
    // What the installed filter events reach; emptied when the dialog goes.
    std::shared_ptr<TkxDummyForm*> FFilterFormSlot;
    std::unique_ptr<TStringList> FOrigSQL;
    std::unique_ptr<TList> FFldList;
    Boolean FShowDialog = true;
    std::unique_ptr<TList> FDependentComponents;
    Boolean FRangeApplied = false;

    TkxFilterDialogOptions FOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                    fdShowValueRangeTab, fdSizeable};
    TkxFilterDialogSort FSortBy = fdSortByFieldNo;
    String FCaption = u"Filter";
    TkxFilterMethod FFilterMethod = fdByFilter;
    TkxDefaultMatchType FDefaultMatchType = TkxDefaultMatchType::fdMatchStart;
    TkxDefaultFilterBy FDefaultFilterBy = fdSmartFilter;
    String FDefaultField;
    TkxFilterFieldsFetchType FFieldsFetchMethod = fmUseTTable;
    std::unique_ptr<TkxFieldOperators> FFieldOperators;
    std::unique_ptr<TkxFilterDialogRounding> FRounding;
    std::unique_ptr<TkxFilterPropertyOptions> FFilterPropertyOptions;
    TkxOnFilterPropertyOptions FOnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet};
    std::unique_ptr<TStringList> FSelectedFields;
    TkxFilterOptimization FFilterOptimization = fdNone;
    Word FUpperRangePadChar = 122;
    Integer FDlgHeight = 300;
    TkxQueryFormatDateMode FQueryFormatDateMode = qfdMonthDayYear;
    std::unique_ptr<TkxSQLTablesCollection> FSQLTables;
    String FSQLUpperString;
    String FSQLPropertyName;
};

} // namespace velmora
