/*
 * Runs the record-filter callback of the engine datasets and reads field values for the handler it
 * calls. kxRunFilterCallback puts the record buffer under test into the shared TkxFilterState,
 * fires the handler and clears the buffer again; while it is set, kxReadFilterField takes physical
 * fields from that buffer instead of the active record. kxApplyFilterOptions replaces the options
 * in that state, and kxResetFilterCursor clears its hourglass flag.
 */
#include "datasets/kxdatasets_internal.h"

#include "foundation/kxcommon.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/casing.h"
#include "platform/windows/screen.h"
#include "platform/rtl/unicode.h"
#include "platform/data/field.h"
#include "datasets/kxbdecommon.h"

namespace velmora {

namespace {

// Types read through kxCallbackMemoRead; ftBlob is among them, so its bytes are handed over as
// text too.
Boolean IsMemoLike(TField* f) {
    const TFieldType t = f->GetDataType();
    return t == ftMemo || t == ftWideMemo || t == ftFmtMemo || t == ftBlob;
}

} // namespace

TParam* kxReadFilterField(TBDEDataSet* DataSet, TkxFilterState& State, const String& AFieldName,
                          const TkxFilterFieldMethod& Method) {
    TField* f = DataSet->FieldByName(AFieldName);
    const Integer size = kxFilterMemoSize();
    if (!State.FieldBuffer) State.FieldBuffer = std::make_unique<Byte[]>(size_t(size));
    std::fill_n(State.FieldBuffer.get(), 4, Byte(0));
    TParam* p = State.Param.get();
    TRecordBuffer rec = State.FilterBuffer;
    if (!rec && !kxisNonPhysicalField(f)) {
        // Outside a filter pass: the current record's value.
        p->SetDataType(f->GetDataType() == ftAutoInc ? ftInteger : f->GetDataType());
        if (f->GetIsNull()) p->Clear();
        else p->SetValue(f->GetAsVariant());
        return p;
    }
    if (IsMemoLike(f)) {
        const Integer n = kxCallbackMemoRead(DataSet, rec, State.FieldBuffer.get(), size, f);
        p->SetDataType(ftString);
        // The returned count, not the closing zero, ends the text, so zeros inside a memo do not
        // cut it.
        p->SetValue(Variant(Utf8ToString(std::string(reinterpret_cast<const char*>(State.FieldBuffer.get()), size_t(n)))));
        return p;
    }
    if (kxisNonPhysicalField(f)) {
        // p is filled only after this search, because Method may itself read fields through it.
        // The value then comes from the source field, not from rec.
        TField* source = kxDataSet_GetFilterLookupField(DataSet, f, Method);
        if (source) {
            p->SetDataType(source->GetDataType());
            if (source->GetIsNull()) p->Clear();
            else p->SetValue(source->GetAsVariant());
        } else {
            // Nothing to compare: a null, never the value the previous
            // field left behind.
            p->SetDataType(f->GetDataType());
            p->Clear();
        }
        return p;
    }
    // Read the value whole in its native form: strings are not cut short.
    Boolean blank = true;
    const TFieldType t = f->GetDataType();
    p->SetDataType(t == ftAutoInc ? ftInteger : t);
    Variant v;
    // GetAsVariant would answer for the active record, which need not be the one under test, so
    // the engine decodes rec instead. The blank flag comes back apart from x, since a 0 in x
    // cannot tell an empty field from a stored zero.
    switch (NativeKindOf(t)) {
    case TNativeKind::Int: { Int64 x = 0; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = Variant(x); break; }
    case TNativeKind::Float: { Double x = 0; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = Variant(x); break; }
    case TNativeKind::Curr: { Currency x{}; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = Variant(x); break; }
    case TNativeKind::Bool: { Boolean x = false; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = Variant(x); break; }
    case TNativeKind::DateTime: { TDateTime x = 0; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = VarFromDateTime(x); break; }
    case TNativeKind::Str: { String x; Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, &x, blank)); v = Variant(x); break; }
    default: { Check(DbiGetField(DataSet->GetHandle(), Word(f->GetFieldNo()), rec, nullptr, blank)); break; }
    }
    if (blank) p->Clear();
    else p->SetValue(v);
    return p;
}

Word kxRunFilterCallback(TDataSet* DataSet, TkxFilterState& State, TRecordBuffer RecBuf, Boolean HonourOptions,
                         const TkxFilterCallbackHooks& Hooks) {
    // Answers 1, keep the record, when the handler must not run: during destruction, without a
    // handler, or when the handler itself causes another record to be tested. Without the last
    // test it would be entered again and FilterBuffer would change under it.
    if (State.Destroying || !Hooks.Fire || State.InFilterEvent) return 1;
    if (HonourOptions && !State.Options.Contains(ofoEnabled)) return 1;
    Boolean accept = true;
    State.InFilterEvent = true;
    State.FilterBuffer = RecBuf;
    try {
        Hooks.Fire(accept);
    } catch (...) {
        // Cleared before the exception goes on: a flag left set would accept every later record
        // untested.
        State.InFilterEvent = false;
        State.FilterBuffer = nullptr;
        throw;
    }
    State.InFilterEvent = false;
    State.FilterBuffer = nullptr;
    if (!HonourOptions) return accept ? 1 : 0;
    // The first skipped record shows the hourglass; the flag keeps later ones from setting it
    // again.
    if (State.Options.Contains(ofoShowHourGlass) && !accept && !State.ProcessingOnFilter) {
        if (Screen && Screen->GetCursor() != crHourGlass) Screen->SetCursor(crHourGlass);
        State.ProcessingOnFilter = true;
    }
    if (State.Options.Contains(ofoCancelOnEscape)) {
        // 32000 is a multiple of 100, so the wrap keeps the rhythm: calls 31900, 32000 (count 0)
        // and 32100 all test for Escape.
        if (++State.CallCount >= 32000) State.CallCount = 0;
        // The Escape test peeks the queue, so it runs only now and then;
        // it switches ofoEnabled off through the published setter itself.
        if (State.CallCount % 100 == 0 && kxProcessEscapeFilterEvent(DataSet) && Hooks.OnEscape) Hooks.OnEscape();
    }
    return accept ? 1 : 0;
}

void kxResetFilterCursor(TkxFilterState& State) {
    if (State.Options.Contains(ofoShowHourGlass) && State.ProcessingOnFilter && Screen &&
        Screen->GetCursor() != crArrow) {
        Screen->SetCursor(crArrow);
        State.ProcessingOnFilter = false;
    }
}

void TkxSettingsLists::FreeLookupTables() {
    // Deleting the tables leaves dangling pointers in the list, so Clear has to follow.
    for (Integer i = LookupTables->GetCount() - 1; i >= 0; --i) delete static_cast<TObject*>(LookupTables->Get(i));
    LookupTables->Clear();
}

TObject* TkxSettingsLists::VariableObject(const String& VariableName) const {
    return UpperCase(VariableName) == u"LOOKUPTABLES" ? LookupTables.get() : nullptr;
}

void kxChangeOnFilter(TBDEDataSet* DataSet, TkxFilterState& State, Boolean HasOnFilter,
                      const std::function<Boolean()>& InstallCallback, const String& Refused) {
    // A closed dataset's filter went with its cursor, so only the handle is forgotten; an open one
    // needs InstallCallback to take the filter off.
    if (!HasOnFilter) {
        if (DataSet->GetActive()) InstallCallback();
        else State.CallbackFilter = nullptr;
        return;
    }
    if (DataSet->GetActive() && !InstallCallback()) MessageDlg(Refused, mtWarning, TMsgDlgButtons{mbOK}, 0);
}

void kxApplyFilterOptions(TBDEDataSet* DataSet, TkxFilterState& State, TkxOnFilterOptions Value, Boolean HasOnFilter) {
    // Worked out before Options is replaced. The Resync below fetches the records again, and the
    // callback now accepts them because ofoEnabled is gone.
    const Boolean switchedOff = State.Options.Contains(ofoEnabled) && !Value.Contains(ofoEnabled);
    State.Options = Value;
    if (switchedOff && DataSet->GetActive() && HasOnFilter) {
        // Puts the engine's cursor on the active record, so that Resync fetches around it.
        DataSet->UpdateCursorPos();
        DataSet->Resync(TResyncMode());
    }
}

} // namespace velmora
