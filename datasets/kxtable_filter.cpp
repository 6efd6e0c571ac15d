// The table's filters: its filter lines, compiled into one engine filter,
// and its OnFilter handler, which the engine calls for every record it
// fetches through a record-filter callback.
#include "datasets/kxtable.h"

#include "datasets/kxdatasets_internal.h"
#include "datasets/kxfilter.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

namespace velmora {

namespace {

const Char* const kFailToSetFilter = u"Fail to set filter";

String WithoutTrailingBlanks(const String& Line) {
    size_t n = Line.size();
    while (n > 0 && (Line[n - 1] == u' ' || Line[n - 1] == u'\t')) --n;
    return Line.substr(0, n);
}

} // namespace

// The first line that is not blank is taken as it stands and each later one is put in parentheses
// and joined with AND: the lines A=1, an empty one and B=2 OR C=3 give A=1 AND (B=2 OR C=3). With
// no usable line the result is empty, which PrepareCursor and IsSequenced read as no filter text.
String TkxTable::FilterString() const {
    String text;
    for (Integer i = 0; i < FkxFilter->GetCount(); ++i) {
        const String line = WithoutTrailingBlanks(FkxFilter->Get(i));
        if (line.empty()) continue;
        text += text.empty() ? line : u" AND (" + line + u")";
    }
    return text;
}

Boolean TkxTable::FilterActivate() {
    const Boolean installed = kxSetFilter(FilterString(), this, FCompiledFilter, FIsOpen);
    if (FOnFilter) InstallCallback();
    return installed;
}

void TkxTable::PrepareCursor() {
    TTable::PrepareCursor();
    if (FilterString().empty() && !FOnFilter) return;
    // FIsOpen is raised just while FilterActivate runs, which hands it on to kxSetFilter. It is
    // lowered on both ways out, so an exception cannot leave it raised.
    FIsOpen = true;
    Boolean installed = false;
    try {
        installed = FilterActivate();
    } catch (...) {
        FIsOpen = false;
        throw;
    }
    FIsOpen = false;
    // Opening without the filter would show the very records it was meant
    // to hide: the open fails instead, and the table stays closed.
    if (!installed) throw EDatabaseError(kFailToSetFilter);
}

void TkxTable::SetkxFilter(TStrings* Value) {
    if (Value) FkxFilter->Assign(Value);
    else FkxFilter->Clear();
    // On a closed table the lines are just stored, and PrepareCursor compiles them at the next
    // open. On an open table a refused filter gives a warning and the new lines are kept.
    if (GetActive() && !kxSetFilter(FilterString(), this, FCompiledFilter, false))
        MessageDlg(kFailToSetFilter, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

Boolean TkxTable::setFilter(const String& Text) {
    if (!kxSetFilter(Text, this, FCompiledFilter, false)) {
        MessageDlg(kFailToSetFilter, mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // The lines are replaced after the text has been accepted, so a refused text leaves the former
    // lines in place.
    FkxFilter->Clear();
    FkxFilter->Add(Text);
    return true;
}

// ---- the record filter

Word TkxTable::FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    // ClientData is the table pointer that InstallCallback registered, so the table must live as
    // long as the registration does.
    auto* self = reinterpret_cast<TkxTable*>(ClientData);
    TkxFilterCallbackHooks hooks;
    if (self->FOnFilter) hooks.Fire = [self](Boolean& accept) { self->FOnFilter(self, accept); };
    hooks.OnEscape = [self] {
        if (self->OnFilterEscape) self->OnFilterEscape(self);
    };
    return kxRunFilterCallback(self, *self->FFilter, RecBuf, true, hooks);
}

Boolean TkxTable::InstallCallback() {
    return kxSetFilterFunction(FOnFilter ? &TkxTable::FilterCallback : nullptr, this, FFilter->CallbackFilter);
}

void TkxTable::SetOnFilter(const TkxTableFilterEvent& Value) {
    // Stored before the call below, because InstallCallback reads FOnFilter to choose between the
    // callback and null.
    FOnFilter = Value;
    kxChangeOnFilter(this, *FFilter, bool(FOnFilter), [this] { return InstallCallback(); }, kFailToSetFilter);
}

TkxOnFilterOptions TkxTable::GetOnFilterOptions() const { return FFilter->Options; }

void TkxTable::SetOnFilterOptions(TkxOnFilterOptions Value) {
    kxApplyFilterOptions(this, *FFilter, Value, bool(FOnFilter));
}

TParam* TkxTable::kxFilterField(const String& AFieldName) {
    return kxReadFilterField(this, *FFilter, AFieldName, [this](const String& n) { return kxFilterField(n); });
}

Boolean TkxTable::IsSequenced() const {
    const Boolean sequenced = TTable::IsSequenced();
    // Either kind of filter makes the table unsequenced, even where the base class says it is
    // sequenced.
    if (sequenced && (FOnFilter || !FilterString().empty())) return false;
    return sequenced;
}

Integer TkxTable::GetNextRecords() {
    const Integer n = TTable::GetNextRecords();
    kxResetFilterCursor(*FFilter);
    return n;
}

void TkxTable::DataEvent(TDataEvent Event, NativeInt Info) {
    TTable::DataEvent(Event, Info);
    kxResetFilterCursor(*FFilter);
}

} // namespace velmora
