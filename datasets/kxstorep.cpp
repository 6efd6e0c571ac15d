/*
 * Adds lookup fields, picture checks and a record filter to a stored procedure's answer, mostly by
 * handing its own lists and filter state to helpers that the table class uses as well. SetOnFilter
 * keeps the handler and offers InstallCallback to the shared helper; the engine then enters
 * through FilterCallback, which leads back to the handler. DoAfterOpen installs the callback for a
 * handler assigned while the procedure was closed. The callback, kxFilterField and the fetch and
 * event overrides share one filter state, which must outlive the open cursor.
 */
#include "datasets/kxstorep.h"

#include "datasets/kxbdecommon.h"
#include "datasets/kxdatasets_internal.h"
#include "datasets/kxfilter.h"
#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/casing.h"

namespace velmora {

VELMORA_PUBLISHED(TkxStoredProc) {
    using Self = TkxStoredProc;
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
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
}

TkxStoredProc::TkxStoredProc(TComponent* AOwner)
    : TStoredProc(AOwner), FLists(std::make_unique<TkxSettingsLists>()), FFilter(std::make_unique<TkxFilterState>()) {}

TkxStoredProc::~TkxStoredProc() {
    // Raised before the close, so that code reading the filter state during the close can tell the
    // object is going away. Leaving the close to the base destructor would be too late: FFilter is
    // gone by then.
    FFilter->Destroying = true;
    // Close while the filter state still exists: the engine may call back.
    SetActive(false);
}

TStrings* TkxStoredProc::GetControlType() const { return FLists->ControlType.get(); }
// The lines go into the list already held, so a pointer obtained from GetControlType stays valid
// after a write.
void TkxStoredProc::SetControlType(TStrings* Value) { FLists->ControlType->Assign(Value); }
TStrings* TkxStoredProc::GetLookupFields() const { return FLists->LookupFields.get(); }
void TkxStoredProc::SetLookupFields(TStrings* Value) { FLists->LookupFields->Assign(Value); }
TStrings* TkxStoredProc::GetLookupLinks() const { return FLists->LookupLinks.get(); }
void TkxStoredProc::SetLookupLinks(TStrings* Value) { FLists->LookupLinks->Assign(Value); }
TStrings* TkxStoredProc::GetPictureMasks() const { return FLists->PictureMasks.get(); }
void TkxStoredProc::SetPictureMasks(TStrings* Value) { FLists->PictureMasks->Assign(Value); }
TkxOnFilterOptions TkxStoredProc::GetOnFilterOptions() const { return FFilter->Options; }
void TkxStoredProc::SetOnFilterOptions(TkxOnFilterOptions Value) {
    kxApplyFilterOptions(this, *FFilter, Value, bool(FOnFilter));
}

Word TkxStoredProc::FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    // ClientData is the object that InstallCallback passed as this, so the callback must not stay
    // installed after the object is gone.
    auto* self = reinterpret_cast<TkxStoredProc*>(ClientData);
    TkxFilterCallbackHooks hooks;
    // Fire stays empty without a handler, while OnEscape below tests its event only when it is
    // called.
    if (self->FOnFilter) hooks.Fire = [self](Boolean& accept) { self->FOnFilter(self, accept); };
    hooks.OnEscape = [self] { if (self->OnFilterEscape) self->OnFilterEscape(self); };
    // Only the handler is asked: no enabled test, hourglass or Escape test.
    return kxRunFilterCallback(self, *self->FFilter, RecBuf, false, hooks);
}

Boolean TkxStoredProc::InstallCallback() {
    // Without a handler a null function is passed, which takes the filter off; the filter handle
    // is kept in the shared state.
    return kxSetFilterFunction(FOnFilter ? &TkxStoredProc::FilterCallback : nullptr, this, FFilter->CallbackFilter);
}

void TkxStoredProc::SetOnFilter(const TkxStoredProcFilterEvent& Value) {
    // Stored first, because InstallCallback reads FOnFilter to choose between the callback and
    // null.
    FOnFilter = Value;
    kxChangeOnFilter(this, *FFilter, bool(FOnFilter), [this] { return InstallCallback(); },
                     SLiveQueryRefusesFilter);
}

TParam* TkxStoredProc::kxFilterField(const String& AFieldName) {
    return kxReadFilterField(this, *FFilter, AFieldName, [this](const String& n) { return kxFilterField(n); });
}

Boolean TkxStoredProc::IsValidField(const String& name) { return kxDataSetIsValidField(this, name); }
void TkxStoredProc::RemoveObsoleteLinks() {
    kxDataSetRemoveObsolete(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->ControlType.get());
}
void TkxStoredProc::FreeLookupTables() { FLists->FreeLookupTables(); }

TObject* TkxStoredProc::GetVariableObject(const String& VariableName, const Variant&) {
    return FLists->VariableObject(VariableName);
}

// Record numbers are not offered as positions while a handler may be hiding records.
Boolean TkxStoredProc::IsSequenced() const { return FOnFilter ? false : TStoredProc::IsSequenced(); }

void TkxStoredProc::DoAfterOpen() {
    TStoredProc::DoAfterOpen();
    if (FOnFilter) InstallCallback();
}

void TkxStoredProc::DoBeforePost() {
    // The base step runs first, so values changed by a BeforePost handler are checked too.
    TStoredProc::DoBeforePost();
    if (FValidateWithMask) kxValidatePictureFields(this, OnInvalidValue);
}

void TkxStoredProc::DoOnCalcFields() {
    // Stale entries go before the lookups are calculated from the same lists; the base step comes
    // last, so an OnCalcFields handler finds the lookup values filled in.
    RemoveObsoleteLinks();
    kxDataSetDoOnCalcFields(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->LookupTables.get());
    TStoredProc::DoOnCalcFields();
}

Integer TkxStoredProc::GetNextRecords() {
    const Integer n = TStoredProc::GetNextRecords();
    // Reset only after the fetch, which may itself have run the filter callback.
    kxResetFilterCursor(*FFilter);
    return n;
}

void TkxStoredProc::DataEvent(TDataEvent Event, NativeInt Info) {
    TStoredProc::DataEvent(Event, Info);
    kxResetFilterCursor(*FFilter);
}

} // namespace velmora
