/*
 * Turns the QBE lines and their parameters into an engine cursor and opens the dataset over it.
 * OpenCursor runs the text first, by way of CreateHandle, RunText and PerformQuery, keeps the
 * cursor, and then has the base class open on it, so one open runs the query once. Parameters are
 * substituted at that moment, so a later SetParam shows only after the dataset is opened again.
 * The OnFilter handler works through an engine callback that is installed again after each open
 * and shares one filter state with the options and the resets after fetches and data events.
 */
#include "datasets/kxqbe.h"

#include "datasets/kxbdecommon.h"
#include "datasets/kxdatasets_internal.h"
#include "datasets/kxfilter.h"
#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/controls/controltypes.h"
#include "platform/controls/dialogs.h"
#include "platform/rtl/casing.h"
#include "platform/windows/screen.h"

namespace velmora {

// Controls look up the settings lists by these names, so renaming an entry breaks them without any
// compile error.
VELMORA_PUBLISHED(TkxQBE) {
    using Self = TkxQBE;
    r.Property(u"ControlType", &Self::GetControlType, &Self::SetControlType);
    r.Property(u"LookupFields", &Self::GetLookupFields, &Self::SetLookupFields);
    r.Property(u"LookupLinks", &Self::GetLookupLinks, &Self::SetLookupLinks);
    r.Property(u"QBE", &Self::GetQBE, &Self::SetQBE);
    r.Property(u"AnswerTable", &Self::GetAnswerTable, &Self::SetAnswerTable);
    r.Property(u"AuxiliaryTables", &Self::GetAuxiliaryTables, &Self::SetAuxiliaryTables);
    r.Property(u"BlankAsZero", &Self::GetBlankAsZero, &Self::SetBlankAsZero);
    r.Property(u"PictureMasks", &Self::GetPictureMasks, &Self::SetPictureMasks);
    r.Property(u"OnFilter", &Self::GetOnFilter, &Self::SetOnFilter);
    r.Event(u"OnFilterEscape", &Self::OnFilterEscape);
    r.Property(u"OnFilterOptions", &Self::GetOnFilterOptions, &Self::SetOnFilterOptions)
        .Default(TkxOnFilterOptions{ofoEnabled, ofoShowHourGlass});
    r.Event(u"OnInvalidValue", &Self::OnInvalidValue);
    r.Event(u"OnError", &Self::OnError);
    r.Method(u"GetVariableObject", &Self::GetVariableObject);
}

namespace {

// Decides how far a name that matches no parameter reaches. Only ASCII letters count, so such a
// name ends at an accented letter.
Boolean IsNameChar(Char c) {
    return c == u'#' || c == u'_' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// Leaves the value alone unless part of it would be read as syntax. A single dot is not special,
// so 12.5 stays as it is, while 1..5 and a value with a comma come back in quotes. An empty value
// stays empty, without quotes.
String kxQBEQuoteValue(const String& Value) {
    // Commas separate conditions, operators and parentheses build them, an
    // underscore starts an example element, ".." and "@" are wildcards,
    // "!" and "~" have their own meaning, quotes and backslashes delimit
    // and escape strings; blanks at either end would be lost.
    static const String special = u",()\"\\~@!<>=_";
    Boolean quote = Value.find(u"..") != String::npos;
    for (Char c : Value)
        if (special.find(c) != String::npos) quote = true;
    if (!Value.empty() && (Value.front() == u' ' || Value.back() == u' ')) quote = true;
    if (!quote) return Value;
    String out = u"\"";
    for (Char c : Value) {
        // Within quotes the quote and the backslash take a backslash in front: 3" pipe becomes
        // "3\" pipe".
        if (c == u'"' || c == u'\\') out += u'\\';
        out += c;
    }
    return out + u"\"";
}

// Names and Values are parallel lists: the index of a matching name picks its value. Result is
// cleared before the others are read, so it must be a list of its own. Each input line gives
// exactly one output line.
void kxQBESubstituteParams(TStrings* Lines, TStrings* Names, TStrings* Values, TStrings* Result) {
    Result->Clear();
    std::vector<String> names;
    for (Integer i = 0; i < Names->GetCount(); ++i) names.push_back(LowerCase(Names->Get(i)));
    for (Integer l = 0; l < Lines->GetCount(); ++l) {
        const String line = Lines->Get(l);
        // Positions in the lowered copy are used as positions in the line itself, so both must
        // have the same length.
        const String lower = LowerCase(line);
        String out;
        size_t i = 0;
        while (i < line.size()) {
            if (line[i] != u'~') {
                out += line[i++];
                continue;
            }
            // The longest name wins; equal names: the one added last.
            Integer best = -1;
            size_t bestLen = 0;
            for (Integer k = Integer(names.size()) - 1; k >= 0; --k) {
                const String& n = names[size_t(k)];
                // No word boundary is needed after the name. With cust and custno defined, ~CustNo
                // takes custno; with cust alone it becomes the value of cust followed by No. The
                // strict comparison keeps the first hit of the backward loop among equal names,
                // and an empty name can never match.
                if (n.size() > bestLen && lower.compare(i + 1, n.size(), n) == 0) {
                    best = k;
                    bestLen = n.size();
                }
            }
            if (best >= 0) {
                out += kxQBEQuoteValue(Values->Get(best));
                // Continues behind the name in the source line; the inserted value is already in
                // the output and is not scanned.
                i += 1 + bestLen;
            } else {
                size_t j = i + 1;
                while (j < line.size() && IsNameChar(line[j])) ++j;
                out += u' ';
                i = j;
            }
        }
        Result->Add(out);
    }
}

TkxQBE::TkxQBE(TComponent* AOwner)
    : TDBDataSet(AOwner), FLists(std::make_unique<TkxSettingsLists>()), FFilter(std::make_unique<TkxFilterState>()),
      FQBE(std::make_unique<TStringList>()), FParamNames(std::make_unique<TStringList>()),
      FParamValues(std::make_unique<TStringList>()) {}

TkxQBE::~TkxQBE() {
    FFilter->Destroying = true;
    // Closes here, while the members still exist, because the filter callback reads the filter
    // state and the handler.
    SetActive(false);
    if (FKeptHandle) DbiCloseCursor(FKeptHandle);
}

TStrings* TkxQBE::GetControlType() const { return FLists->ControlType.get(); }
void TkxQBE::SetControlType(TStrings* Value) { FLists->ControlType->Assign(Value); }
TStrings* TkxQBE::GetLookupFields() const { return FLists->LookupFields.get(); }
void TkxQBE::SetLookupFields(TStrings* Value) { FLists->LookupFields->Assign(Value); }
TStrings* TkxQBE::GetLookupLinks() const { return FLists->LookupLinks.get(); }
void TkxQBE::SetLookupLinks(TStrings* Value) { FLists->LookupLinks->Assign(Value); }
TStrings* TkxQBE::GetPictureMasks() const { return FLists->PictureMasks.get(); }
void TkxQBE::SetPictureMasks(TStrings* Value) { FLists->PictureMasks->Assign(Value); }
TkxOnFilterOptions TkxQBE::GetOnFilterOptions() const { return FFilter->Options; }
void TkxQBE::SetOnFilterOptions(TkxOnFilterOptions Value) {
    kxApplyFilterOptions(this, *FFilter, Value, bool(FOnFilter));
}

void TkxQBE::SetQBE(TStrings* Value) {
    FQBE->Assign(Value);
    if (GetActive()) {
        Close();
        Open();
    }
}

// Names match without regard to case and a known name is overwritten in place. Adding to both
// lists together keeps them parallel, which the substitution relies on.
void TkxQBE::SetParam(const String& paramName, const String& paramValue) {
    for (Integer i = 0; i < FParamNames->GetCount(); ++i)
        if (SameText(FParamNames->Get(i), paramName)) {
            FParamValues->Put(i, paramValue);
            return;
        }
    FParamNames->Add(paramName);
    FParamValues->Add(paramValue);
}

// An unknown name gives an empty string, the same as a parameter whose value is empty.
String TkxQBE::GetParam(const String& paramName) const {
    for (Integer i = 0; i < FParamNames->GetCount(); ++i)
        if (SameText(FParamNames->Get(i), paramName)) return FParamValues->Get(i);
    return String();
}

void TkxQBE::ClearParams() {
    FParamNames->Clear();
    FParamValues->Clear();
}

// Reports failure in two ways: trouble with allocating, setting up or freeing the statement
// raises, while a refused prepare or execute goes to OnError and comes back as the code. The
// handle stays as the caller set it if execution is never reached.
Word TkxQBE::PerformQuery(hDBICur& handle) {
    TStringList text;
    kxQBESubstituteParams(FQBE.get(), FParamNames.get(), FParamValues.get(), &text);
    auto query = kxGetQueryText(&text, false);
    hDBIStmt stmt = nullptr;
    Check(DbiQAlloc(GetDBHandle(), qrylangQBE, stmt));
    DBIResult code = DBIERR_NONE;
    try {
        Check(DbiSetProp(stmt, stmtAUXTBLS, FAuxiliaryTables ? 1 : 0));
        if (FBlankAsZero) Check(DbiSetProp(stmt, stmtBLANKS, 1));
        code = DbiQPrepare(stmt, query.get());
        if (code == DBIERR_NONE) {
            if (Screen) Screen->SetCursor(crHourGlass);
            code = DbiQExec(stmt, handle);
        }
    } catch (...) {
        // The statement is freed on this path too, since the normal release below is skipped when
        // an exception passes through.
        DbiQFree(stmt);
        if (Screen) Screen->SetCursor(crDefault);
        throw;
    }
    if (Screen) Screen->SetCursor(crDefault);
    Check(DbiQFree(stmt));
    if (code != DBIERR_NONE && OnError) OnError(this, Integer(code));
    return Word(code);
}

// Runs the text and tells apart its three outcomes: an exception for a refused text, after OnError
// has fired, a null handle with FNoAnswer set for a text without an answer, or an open cursor.
hDBICur TkxQBE::RunText() {
    FNoAnswer = false;
    hDBICur handle = nullptr;
    const Word code = PerformQuery(handle);
    // A text the engine refuses is an error the caller hears of, with the
    // engine's code and text, not a dataset that quietly fails to open.
    Check(code);
    if (!handle) {
        FNoAnswer = true;
        return nullptr;
    }
    // The answer is saved from the new cursor before the dataset opens on it.
    if (!FAnswerTable.empty()) kxSaveAnswerTable(this, handle, FAnswerTable);
    return handle;
}

// Has two callers: OpenCursor, which wants the query run, and the base class during its own open,
// which must receive the cursor already made. The exchange hands that cursor over and clears the
// field, so it has one owner. An empty list or an empty first line is left to the base class.
hDBICur TkxQBE::CreateHandle() {
    if (FUseKeptHandle) return std::exchange(FKeptHandle, nullptr);
    FNoAnswer = false;
    if (FQBE->GetCount() == 0 || FQBE->Get(0).empty()) return TDBDataSet::CreateHandle();
    return RunText();
}

void TkxQBE::OpenCursor(Boolean InfoQuery) {
    // The database must be open first, because PerformQuery allocates its statement on the
    // database handle.
    OpenDatabase();
    FKeptHandle = CreateHandle();
    // An updating text answers nothing: there is no cursor to open.
    if (FNoAnswer) return;
    // While this is set, the base class's call to CreateHandle takes the kept cursor instead of
    // running the query a second time. It must be cleared on every way out, or the next open would
    // not run the text.
    FUseKeptHandle = true;
    try {
        TDBDataSet::OpenCursor(InfoQuery);
    } catch (...) {
        FUseKeptHandle = false;
        if (FKeptHandle) DbiCloseCursor(FKeptHandle);
        throw;
    }
    FUseKeptHandle = false;
}

// The engine calls this with the dataset as client data, hence a static function that casts it
// back. The fire hook is set only when a handler is assigned.
Word TkxQBE::FilterCallback(NativeInt ClientData, TRecordBuffer RecBuf, Integer) {
    auto* self = reinterpret_cast<TkxQBE*>(ClientData);
    TkxFilterCallbackHooks hooks;
    if (self->FOnFilter) hooks.Fire = [self](Boolean& accept) { self->FOnFilter(self, accept); };
    hooks.OnEscape = [self] { if (self->OnFilterEscape) self->OnFilterEscape(self); };
    return kxRunFilterCallback(self, *self->FFilter, RecBuf, true, hooks);
}

Boolean TkxQBE::InstallCallback() {
    return kxSetFilterFunction(FOnFilter ? &TkxQBE::FilterCallback : nullptr, this, FFilter->CallbackFilter);
}

// The handler is stored first, because InstallCallback looks at it to choose between installing
// and removing the callback.
void TkxQBE::SetOnFilter(const TkxQBEFilterEvent& Value) {
    FOnFilter = Value;
    kxChangeOnFilter(this, *FFilter, bool(FOnFilter), [this] { return InstallCallback(); },
                     u"Local Filtering is not supported on this QBE.");
}

TParam* TkxQBE::kxFilterField(const String& AFieldName) {
    return kxReadFilterField(this, *FFilter, AFieldName, [this](const String& n) { return kxFilterField(n); });
}

Boolean TkxQBE::SaveAnswerTable(const String& tableName) { return kxSaveAnswerTable(this, GetHandle(), tableName); }
Boolean TkxQBE::IsValidField(const String& name) { return kxDataSetIsValidField(this, name); }
void TkxQBE::RemoveObsoleteLinks() {
    kxDataSetRemoveObsolete(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->ControlType.get());
}
void TkxQBE::FreeLookupTables() { FLists->FreeLookupTables(); }

TObject* TkxQBE::GetVariableObject(const String& VariableName, const Variant&) {
    return FLists->VariableObject(VariableName);
}

// With a handler assigned, record numbers would also count records the handler rejects, so they
// are not offered as positions.
Boolean TkxQBE::IsSequenced() const { return FOnFilter ? false : TDBDataSet::IsSequenced(); }

void TkxQBE::DoAfterOpen() {
    TDBDataSet::DoAfterOpen();
    // An engine filter belongs to its cursor, so a new cursor needs the callback installed again.
    if (FOnFilter) InstallCallback();
}

// Obsolete links go first, so the lookup step works on the cleaned lists. The base class comes
// last, so the OnCalcFields handler finds the lookup values filled in.
void TkxQBE::DoOnCalcFields() {
    RemoveObsoleteLinks();
    kxDataSetDoOnCalcFields(this, FLists->LookupFields.get(), FLists->LookupLinks.get(), FLists->LookupTables.get());
    TDBDataSet::DoOnCalcFields();
}

Integer TkxQBE::GetNextRecords() {
    const Integer n = TDBDataSet::GetNextRecords();
    // Fetching is where the filter callback runs, so the reset follows the base call.
    kxResetFilterCursor(*FFilter);
    return n;
}

void TkxQBE::DataEvent(TDataEvent Event, NativeInt Info) {
    TDBDataSet::DataEvent(Event, Info);
    kxResetFilterCursor(*FFilter);
}

} // namespace velmora
