/*
 * Adds settings lists, calculated lookup fields, a record filter and mask checks to the platform's
 * SQL query. The query itself is run by the base class; the overrides step in around opening,
 * posting, calculating and fetching, and pass most of the work to helpers shared with the other
 * datasets. The handler in FOnFilter decides whether the engine callback is installed, and the
 * filter state is shared by the callback, the options and the resets after fetches and data
 * events. Index questions are answered from the live table behind the query.
 */
#include "datasets/kxquery.h"

#include "datasets/kxbdecommon.h"
#include "datasets/kxdatasets_internal.h"
#include "datasets/kxfilter.h"
#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/controls/dialogs.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"

namespace velmora {

// The methods are registered as well as the properties, so callers can reach them by name without
// knowing this class.
VELMORA_PUBLISHED(TkxQuery) {
    using Self = TkxQuery;
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"LookupFields", &Self::GetLookupFields, &Self::SetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks, &Self::SetLookupLinks);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"ValidateWithMask", &Self::GetValidateWithMask, &Self::SetValidateWithMask);
    r.Property(u"OnFilter", &Self::GetOnFilter, &Self::SetOnFilter);
    r.Event(u"OnFilterEscape", &Self::OnFilterEscape);
    r.Property(u"OnFilterOptions", &Self::GetOnFilterOptions, &Self::SetOnFilterOptions)
        .Default(TkxOnFilterOptions{ofoEnabled, ofoShowHourGlass});
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Property(u"AnswerTable", &Self::GetAnswerTable, &Self::SetAnswerTable).Public();
    r.Method(u"IsValidIndexField", &Self::IsValidIndexField);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
    r.Method(u"GetVariable", &Self::GetVariable);
    r.Method(u"kxFilterField", &Self::kxFilterField);
}

TkxQuery::TkxQuery(TComponent* AOwner)
    : TQuery(AOwner), FLists(std::make_unique<TkxSettingsLists>()), FFilter(std::make_unique<TkxFilterState>()) {}

TkxQuery::~TkxQuery() {
    // Set before closing, so filter code that runs during the close can see that the dataset is
    // going away.
    FFilter->Destroying = true;
    // Close while the filter state still exists: the engine may call back.
    SetActive(false);
}

TStrings* TkxQuery::GetControlType() const { return FLists->ControlType.get(); }
void TkxQuery::SetControlType(TStrings* Value) { FLists->ControlType->Assign(Value); }
TStrings* TkxQuery::GetLookupFields() const { return FLists->LookupFields.get(); }
void TkxQuery::SetLookupFields(TStrings* Value) { FLists->LookupFields->Assign(Value); }
TStrings* TkxQuery::GetLookupLinks() const { return FLists->LookupLinks.get(); }
void TkxQuery::SetLookupLinks(TStrings* Value) { FLists->LookupLinks->Assign(Value); }
TStrings* TkxQuery::GetPictureMasks() const { return FLists->PictureMasks.get(); }
void TkxQuery::SetPictureMasks(TStrings* Value) { FLists->PictureMasks->Assign(Value); }
TkxOnFilterOptions TkxQuery::GetOnFilterOptions() const { return FFilter->Options; }
void TkxQuery::SetOnFilterOptions(TkxOnFilterOptions Value) {
    kxApplyFilterOptions(this, *FFilter, Value, bool(FOnFilter));
}

// Runs inside the engine's record fetch, once for a record to be tested. The client data is the
// dataset that InstallCallback passed along, and the shared helper turns the handler's answer into
// the engine's result.
Word TkxQuery::FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    auto* self = reinterpret_cast<TkxQuery*>(ClientData);
    TkxFilterCallbackHooks hooks;
    if (self->FOnFilter) hooks.Fire = [self](Boolean& accept) { self->FOnFilter(self, accept); };
    hooks.OnEscape = [self] { if (self->OnFilterEscape) self->OnFilterEscape(self); };
    return kxRunFilterCallback(self, *self->FFilter, RecBuf, true, hooks);
}

// Also serves as the removal: without a handler it passes a nil callback, which only drops the old
// one.
Boolean TkxQuery::InstallCallback() {
    return kxSetFilterFunction(FOnFilter ? &TkxQuery::FilterCallback : nullptr, this, FFilter->CallbackFilter);
}

void TkxQuery::SetOnFilter(const TkxQueryFilterEvent& Value) {
    // Must precede the call below, which comes back to InstallCallback and finds the new handler
    // there.
    FOnFilter = Value;
    kxChangeOnFilter(this, *FFilter, bool(FOnFilter), [this] { return InstallCallback(); },
                     SLiveQueryRefusesFilter);
}

TParam* TkxQuery::kxFilterField(const String& AFieldName) {
    return kxReadFilterField(this, *FFilter, AFieldName, [this](const String& n) { return kxFilterField(n); });
}

Boolean TkxQuery::SaveAnswerTable(const String& tableName) { return kxSaveAnswerTable(this, GetHandle(), tableName); }
Boolean TkxQuery::SetLookupField(TField* Field) { return kxSetLookupField(this, Field); }
Boolean TkxQuery::IsValidField(const String& name) { return kxDataSetIsValidField(this, name); }
void TkxQuery::RemoveObsoleteLinks() {
    kxDataSetRemoveObsolete(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->ControlType.get());
}
void TkxQuery::FreeLookupTables() { FLists->FreeLookupTables(); }

// Tells whether an index of the live table starts with the given field. A closed query, one
// without a live table or an empty name gives False. The definitions are read through a temporary
// table that needs the query's own session and database to find the same table.
Boolean TkxQuery::IsValidIndexField(const String& FieldName, Boolean caseSensitive) {
    if (!GetActive() || GetLiveTableName().empty() || FieldName.empty()) return false;
    TTable base(nullptr);
    base.SetSessionName(GetSessionName());
    base.SetDatabaseName(GetDatabaseName());
    base.SetTableName(GetLiveTableName());
    base.UpdateIndexDefs();
    const String wanted = UpperCase(FieldName);
    TIndexDefs* defs = base.GetIndexDefs();
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* d = defs->GetItems(i);
        // An expression index does not sort by a plain field list. The second test skips indexes
        // of the wrong kind: with caseSensitive True those marked case-insensitive, with False
        // those not so marked.
        if (d->GetOptions().Contains(ixExpression) || d->GetOptions().Contains(ixCaseInsensitive) == caseSensitive)
            continue;
        const String fields = UpperCase(d->GetFields());
        // The name must be the whole first field: CITY matches CITY and CITY;NAME but not
        // CITYCODE, whose next character is no semicolon. Equality is tested first, so the
        // character after the prefix exists when it is read.
        if (fields == wanted || (fields.starts_with(wanted) && fields[wanted.size()] == u';')) return true;
    }
    return false;
}

// Answers by name, ignoring case; an unknown name gives an empty Variant.
Variant TkxQuery::GetVariable(const String& VariableName) {
    const String name = UpperCase(VariableName);
    // RequestLive is only a request, which the engine may answer with a read-only result, so the
    // open query must also be modifiable.
    if (name == u"ISLIVEQUERY") return GetRequestLive() && GetActive() && GetCanModify();
    // Means parameters fed from a data source; values set by code do not count.
    if (name == u"ISPARAMETERIZEDQUERY") return GetDataSource() != nullptr;
    return Variant();
}

TObject* TkxQuery::GetVariableObject(const String& VariableName, const Variant&) {
    return FLists->VariableObject(VariableName);
}

Boolean TkxQuery::IsSequenced() const { return FOnFilter ? false : TQuery::IsSequenced(); }

void TkxQuery::OpenCursor(Boolean InfoQuery) {
    TQuery::OpenCursor(InfoQuery);
    // Needs the cursor the base class has just opened, so it cannot come earlier.
    if (!FAnswerTable.empty()) kxSaveAnswerTable(this, GetHandle(), FAnswerTable);
}

void TkxQuery::DoAfterOpen() {
    TQuery::DoAfterOpen();
    // The new cursor carries no callback yet, even if the handler was assigned long before.
    if (FOnFilter) InstallCallback();
}

void TkxQuery::DoBeforePost() {
    // The BeforePost handler runs first, so the masks are checked against the values it leaves in
    // the record.
    TQuery::DoBeforePost();
    if (FValidateWithMask) kxValidatePictureFields(this, OnInvalidValue);
}

// Links are cleaned before they are followed, and the OnCalcFields handler runs last, so it can
// read or replace the lookup results.
void TkxQuery::DoOnCalcFields() {
    RemoveObsoleteLinks();
    kxDataSetDoOnCalcFields(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->LookupTables.get());
    TQuery::DoOnCalcFields();
}

Integer TkxQuery::GetNextRecords() {
    const Integer n = TQuery::GetNextRecords();
    kxResetFilterCursor(*FFilter);
    return n;
}

void TkxQuery::DataEvent(TDataEvent Event, NativeInt Info) {
    // The base class may fetch records while it handles the event, so the filter cursor is reset
    // afterwards.
    TQuery::DataEvent(Event, Info);
    kxResetFilterCursor(*FFilter);
}

} // namespace velmora
