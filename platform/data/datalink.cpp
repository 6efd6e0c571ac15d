/*
 * Passes a dataset's state and events to the links that controls and detail datasets hang on. A
 * dataset event enters through the data source's DataEvent, goes to its links, and each link turns
 * it into an overridable call such as RecordChanged or LayoutChanged. State travels apart: the
 * source derives its own from the dataset and its enabled flag, and links read that to become
 * active or editing. Source and link point at each other, and AddDataLink and RemoveDataLink keep
 * both sides in step.
 */
#include "platform/data/datalink.h"

#include "platform/controls/control.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/resstrings.h"

#include <algorithm>

namespace velmora {

namespace {
// A function-local static is built on first use, so a handler can be installed during static
// initialisation elsewhere.
TFocusControlHandler& FocusHandler() {
    static TFocusControlHandler handler;
    return handler;
}
} // namespace

void SetFocusControlHandler(TFocusControlHandler Handler) { FocusHandler() = std::move(Handler); }

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
    Destroying();
    // Works on a copy because each SetDataSource(nullptr) erases its link from FDataLinks. The
    // links go first, so each turns inactive before the dataset is released.
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* l : links) l->SetDataSource(nullptr);
    SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* Value) {
    if (Value == FDataSet) return;
    // A dataset whose masters lead back to this source would follow itself.
    for (TDataSet* d = Value; d;) {
        // Follows dataset to master source to that source's dataset. If B takes its master from
        // this source, assigning B gives m == this at once. The walk comes before any change, so a
        // refused dataset leaves the current one attached.
        TDataSource* m = d->GetDataSource();
        if (m == this) DatabaseError(SCircularDataLink);
        d = m ? m->GetDataSet() : nullptr;
    }
    if (FDataSet) {
        FDataSet->RemoveDataSource(this);
        FDataSet->RemoveFreeNotification(this);
        // The links let go of the old dataset before they take up the new
        // one: they hear it close and the new one open, so that a control
        // bound to fields of the old one rebuilds, also when both are open
        // and the state stays the same.
        FDataSet = nullptr;
        NotifyState();
    }
    FDataSet = Value;
    if (Value) {
        Value->FreeNotification(this);
        Value->AddDataSource(this);
    }
    // Stays silent if the new dataset is null or closed, or this source is disabled: the state is
    // then dsInactive already.
    NotifyState();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

// Disabling makes an open dataset look closed to the links, since NotifyState then yields
// dsInactive. Enabling again activates them afresh.
void TDataSource::SetEnabled(Boolean Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    NotifyState();
}

void TDataSource::Edit() {
    if (FAutoEdit && FDataSet && FState == dsBrowse) FDataSet->Edit();
}

Boolean TDataSource::IsLinkedTo(TDataSet* DataSet) const {
    for (TDataLink* l : FDataLinks) {
        // A master link of DataSet on this source makes a loop.
        if (auto* m = dynamic_cast<TMasterDataLink*>(l))
            if (m->GetDetailDataSet() == DataSet) return true;
    }
    return false;
}

void TDataSource::AddDataLink(TDataLink* Link) {
    FDataLinks.push_back(Link);
    // The back pointer must be set before UpdateState, which reads the state through it; otherwise
    // the link would stay inactive.
    Link->FDataSource = this;
    if (FDataSet) FDataSet->UpdateBufferCount();
    Link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
    auto it = std::find(FDataLinks.begin(), FDataLinks.end(), Link);
    if (it != FDataLinks.end()) FDataLinks.erase(it);
    // Cleared before UpdateState so that the link sees no source and turns inactive, with
    // GetDataSet() already null in its ActiveChanged.
    Link->FDataSource = nullptr;
    Link->UpdateState();
    if (FDataSet && FDataSet->GetActive()) FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyState() {
    SetState(FDataSet && FEnabled ? FDataSet->GetState() : dsInactive);
}

void TDataSource::SetState(TDataSetState Value) {
    if (FState == Value) return;
    TDataSetState prior = FState;
    // Stored before the links are told, because their UpdateState reads it back through GetState.
    FState = Value;
    NotifyLinks(deUpdateState, 0);
    if (GetComponentState().Contains(csDestroying)) return;
    DoStateChange();
    // Leaving dsInactive also counts as a data change: dsInactive to dsBrowse raises both events,
    // dsBrowse to dsEdit only the state change.
    if (prior == dsInactive) DoDataChange(nullptr);
}

void TDataSource::NotifyLinks(TDataEvent Event, NativeInt Info) {
    // A link may leave the list while it is told (a control freed by its
    // handler): copy first.
    std::vector<TDataLink*> links = FDataLinks;
    for (TDataLink* l : links) {
        // Compares the pointer only, without following it, as the link may have been freed since
        // the copy was made.
        if (std::find(FDataLinks.begin(), FDataLinks.end(), l) == FDataLinks.end()) continue;
        // Info is the address of a field pointer here. The link that takes the focus sets that
        // pointer to null, which ends the round.
        if (Event == deFocusControl && *reinterpret_cast<TField**>(Info) == nullptr) break;
        l->DataEvent(Event, Info);
    }
}

void TDataSource::DataEvent(TDataEvent Event, NativeInt Info) {
    // Handled ahead of the inactive check below, since this is the event that brings the source
    // out of dsInactive.
    if (Event == deUpdateState) {
        NotifyState();
        return;
    }
    if (FState == dsInactive) return;
    NotifyLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        DoDataChange(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        DoDataChange(nullptr);
        break;
    case deUpdateRecord:
        DoUpdateData();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- TDataLink

TDataLink::TDataLink() = default;

// The derived part is already gone here, so ActiveChanged and EditingChanged run as the base
// versions and no derived override is reached.
TDataLink::~TDataLink() {
    if (FDataSource) FDataSource->RemoveDataLink(this);
}

// Moving between two open sources makes the link inactive and then active again, so whatever it
// resolved from the old dataset is dropped.
void TDataLink::SetDataSource(TDataSource* Value) {
    if (Value == FDataSource) return;
    if (FDataSource) FDataSource->RemoveDataLink(this);
    if (Value) Value->AddDataLink(this);
}

TDataSet* TDataLink::GetDataSet() const { return FDataSource ? FDataSource->GetDataSet() : nullptr; }

void TDataLink::SetReadOnly(Boolean Value) {
    if (Value == FReadOnly) return;
    FReadOnly = Value;
    UpdateState();
}

void TDataLink::UpdateState() {
    Boolean active = FDataSource && FDataSource->GetState() != dsInactive;
    // Activity comes before editing: a field link finds its field in ActiveChanged, and
    // EditingChanged then asks whether that field can be modified.
    SetActive(active);
    SetEditing(active && IsEditState(FDataSource->GetState()) && !FReadOnly);
}

void TDataLink::SetActive(Boolean Value) {
    if (Value == FActive) return;
    FActive = Value;
    if (Value) {
        FFirstRecord = 0;
        UpdateRange(0);
    } else {
        FFirstRecord = 0;
    }
    ActiveChanged();
}

void TDataLink::SetEditing(Boolean Value) {
    if (Value == FEditing) return;
    FEditing = Value;
    EditingChanged();
}

// Fits the link's slice of the dataset's window around the active record. With 5 rows, 10 records,
// active 7 and first 0, lo is 3, so first becomes 3 and the result is 3 + Shift. With 5 rows, 8
// records, active 7 and first 6, full is 3, so first drops to 3 and the result is Shift - 3.
Integer TDataLink::UpdateRange(Integer Shift) {
    TDataSet* ds = GetDataSet();
    if (!ds || !FActive || FDataSource->GetState() == dsSetKey) return 0;
    Integer old = FFirstRecord;
    Integer active = ds->FActiveRecord;
    Integer lo = std::max(0, active - FBufferCount + 1);
    // A slice running past the window's last record while records before it
    // go unshown is pulled back over them: a link that grew while the
    // dataset stood at its end (records came in before the current one)
    // would otherwise show fewer records than the window holds.
    Integer full = std::max(0, ds->FRecordCount - FBufferCount);
    // The upper bound is max(lo, active) because std::clamp needs ordered bounds, even if the
    // active index is negative.
    Integer first = std::clamp(std::min(FFirstRecord, full), lo, std::max(lo, active));
    FFirstRecord = first;
    return first - old + Shift;
}

Integer TDataLink::GetActiveRecord() const {
    TDataSet* ds = GetDataSet();
    if (!ds || !FActive || FDataSource->GetState() == dsSetKey) return 0;
    return ds->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(Integer Value) {
    TDataSet* ds = GetDataSet();
    if (!ds || !FActive || FDataSource->GetState() == dsSetKey) return;
    Integer index = Value + FFirstRecord;
    // The limit is the whole window, not this link's slice. max(1, ...) lets index 0 through when
    // there are no records.
    if (index < 0 || index >= std::max(1, ds->FRecordCount)) return;
    ds->SetActiveRecordIndex(index);
}

void TDataLink::SetBufferCount(Integer Value) {
    if (Value < 1) Value = 1;
    if (Value == FBufferCount) return;
    FBufferCount = Value;
    if (TDataSet* ds = GetDataSet(); ds && ds->GetActive()) {
        // The dataset adjusts first, since UpdateRange reads its record count and active record.
        ds->UpdateBufferCount();
        UpdateRange(0);
    }
}

Integer TDataLink::GetRecordCount() const {
    TDataSet* ds = GetDataSet();
    if (!ds || !FActive) return 0;
    if (FDataSource->GetState() == dsSetKey) return 1;
    // With 10 records, first 7 and 5 rows, 3 are left to show.
    return std::clamp(ds->FRecordCount - FFirstRecord, 0, FBufferCount);
}

Boolean TDataLink::GetBOF() const {
    TDataSet* ds = GetDataSet();
    return !ds || ds->GetBof();
}

Boolean TDataLink::GetEOF() const {
    TDataSet* ds = GetDataSet();
    return !ds || ds->GetEof();
}

Boolean TDataLink::Edit() {
    if (!FReadOnly && FDataSource) FDataSource->Edit();
    // Reports the state reached, not the request: FEditing turns true only once the dataset's new
    // state has come back through UpdateState.
    return FEditing;
}

void TDataLink::UpdateRecord() {
    if (FUpdating) return;
    // While set, DataEvent ignores field and record changes, so a value being written does not
    // make the control reload halfway. It is cleared on an exception too, or the link would stay
    // deaf.
    FUpdating = true;
    try {
        UpdateData();
    } catch (...) {
        FUpdating = false;
        throw;
    }
    FUpdating = false;
}

Integer TDataLink::MoveBy(Integer Distance) {
    TDataSet* ds = GetDataSet();
    return ds ? ds->MoveBy(Distance) : 0;
}

Boolean TDataLink::ExecuteAction(TBasicAction* /*Action*/) { return false; }
Boolean TDataLink::UpdateAction(TBasicAction* /*Action*/) { return false; }

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
    switch (Event) {
    case deUpdateState:
        UpdateState();
        break;
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
        break;
    case deDataSetChange:
        UpdateRange(0);
        DataSetChanged();
        break;
    case deDataSetScroll:
        // Info is the scroll distance; UpdateRange adds the slice's own move to it.
        DataSetScrolled(UpdateRange(static_cast<Integer>(Info)));
        break;
    case deLayoutChange:
        UpdateRange(0);
        LayoutChanged();
        break;
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TField**>(Info));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::SetFieldName(const String& Value) {
    if (Value == FFieldName) return;
    FFieldName = Value;
    UpdateField();
}

void TFieldDataLink::SetField(TField* Value) {
    if (Value == FField) return;
    FField = Value;
    // The base flag says the dataset is editing; this class's own FEditing also needs a field that
    // can be modified. FField is set first because GetCanModify reads it.
    SetFieldEditing(TDataLink::GetEditing() && GetCanModify());
    RecordChanged(nullptr);
}

void TFieldDataLink::UpdateField() {
    TField* f = nullptr;
    TDataSet* ds = GetDataSet();
    // The name is looked up only while active, so it may be set before the dataset opens;
    // ActiveChanged resolves it then.
    if (GetActive() && ds && !FFieldName.empty()) f = ds->FieldByName(FFieldName);
    SetField(f);
}

void TFieldDataLink::SetFieldEditing(Boolean Value) {
    if (Value == FEditing) return;
    FEditing = Value;
    FModified = false;
    if (OnEditingChange) OnEditingChange(this);
}

Boolean TFieldDataLink::GetCanModify() const { return !GetReadOnly() && FField && FField->GetCanModify(); }

Boolean TFieldDataLink::Edit() {
    if (GetCanModify()) TDataLink::Edit();
    return FEditing;
}

// Drops pending input: the control reloads and FModified is cleared.
void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { SetFieldEditing(TDataLink::GetEditing() && GetCanModify()); }

void TFieldDataLink::FocusControl(TField** Field) {
    if (!Field || !*Field || *Field != FField || !FControl) return;
    auto& handler = FocusHandler();
    // Nulling the caller's pointer marks the request as served, so later links are not asked.
    if (handler && handler(FControl)) *Field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
    // A null Field means the whole record changed and concerns every link.
    if (Field && Field != FField) return;
    if (OnDataChange) OnDataChange(this);
    // Cleared after the handler, so a modified flag set while the control is being filled does not
    // survive.
    FModified = false;
}

void TFieldDataLink::UpdateData() {
    if (!FModified) return;
    if (FField && OnUpdateData) OnUpdateData(this);
    // Not reached if the handler throws, so the input stays marked and the next update tries
    // again.
    FModified = false;
}

// ---------------------------------------------------------------- TMasterDataLink

TMasterDataLink::TMasterDataLink(TDataSet* ADataSet) : FDetail(ADataSet) {}

void TMasterDataLink::SetFieldNames(const String& Value) {
    if (Value == FFieldNames) return;
    FFieldNames = Value;
    ResolveFields();
}

void TMasterDataLink::ResolveFields() {
    FFields.clear();
    TDataSet* ds = GetDataSet();
    if (GetActive() && ds) FFields = ds->GetFieldList(FFieldNames);
}

void TMasterDataLink::ActiveChanged() {
    // Resolved before OnMasterChange so that its handler finds the current fields.
    ResolveFields();
    if (GetActive()) {
        if (OnMasterChange) OnMasterChange(this);
    } else if (OnMasterDisable) {
        OnMasterDisable(this);
    }
}

void TMasterDataLink::CheckBrowseMode() {
    // Passes the master's request to settle on to the detail dataset, if that is open.
    if (FDetail && FDetail->GetActive()) FDetail->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

void TMasterDataLink::RecordChanged(TField* Field) {
    if (!GetActive() || !OnMasterChange) return;
    // A change to a single field matters only if it is one of the linking fields; null stands for
    // the whole record and passes.
    if (Field && std::find(FFields.begin(), FFields.end(), Field) == FFields.end()) return;
    OnMasterChange(this);
}

bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField) {
    if (!AControl || !IsMiddleEastLocale() || AControl->GetBiDiMode() != bdRightToLeft) return false;
    // Numeric fields are excluded even in a right-to-left control. A null AField fails the cast
    // and so counts as non-numeric.
    return !dynamic_cast<TNumericField*>(AField);
}

} // namespace velmora
