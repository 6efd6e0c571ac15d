/*
 * Drives a search edit from keystroke to found record and paints its framed face. KeyUp restarts a
 * timer; its tick calls FindValue when the text differs from LastValue, and FindValue picks a
 * search by the dataset's class, its index and the case setting, then reports the outcome and may
 * complete the text from the record. The window half keeps FFocused and the frame's
 * CreateTransparent in step: CMEnter and CMExit change them, and the window creation and paint
 * code read them to choose between the native edit and a face drawn here.
 */
#include "edits/kxkeycb.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/rtl/casing.h"
#include "platform/windows/messages.h"
#include "platform/windows/paint.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "platform/windows/timercomponent.h"
#include "platform/windows/window.h"

#include <vector>

namespace velmora {

// Each Default repeats the starting value its field has in the class declaration, such as true for
// PictureMaskAutoFill. Change the two together, or the published default no longer describes a new
// control.
VELMORA_PUBLISHED(TkxIncrementalSearch) {
    using Self = TkxIncrementalSearch;
    PublishEditMembers(r);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
    r.Property(u"Controller", &Self::GetController, &Self::SetController);
    r.Property(u"Frame", &Self::GetFrame, &Self::SetFrame);
    r.Property(u"DisableThemes", &Self::GetDisableThemes, &Self::SetDisableThemes).Default(false);
    r.Property(u"DataSource", &Self::GetDataSource, &Self::SetDataSource);
    r.Property(u"SearchField", &Self::GetSearchField, &Self::SetSearchField);
    r.Property(u"ShowMatchText", &Self::GetShowMatchText, &Self::SetShowMatchText).Default(false);
    r.Property(u"PictureMask", &Self::GetPictureMask, &Self::SetPictureMask);
    r.Property(u"PictureMaskAutoFill", &Self::GetPictureMaskAutoFill, &Self::SetPictureMaskAutoFill).Default(true);
    r.Property(u"PictureMaskFromField", &Self::GetPictureMaskFromField, &Self::SetPictureMaskFromField)
        .Default(false);
    r.Property(u"SearchDelay", &Self::GetSearchDelay, &Self::SetSearchDelay).Default(0);
    r.Property(u"CaseSensitivity", &Self::GetCaseSensitivity, &Self::SetCaseSensitivity).Default(kxcsAutoDetect);
    r.Event(u"OnAfterSearch", &Self::OnAfterSearch);
    r.Event(u"OnPerformCustomSearch", &Self::OnPerformCustomSearch);
}

VELMORA_MESSAGES(TkxIncrementalSearch) {
    m.On(CM_ENTER, &TkxIncrementalSearch::CMEnter);
    m.On(CM_EXIT, &TkxIncrementalSearch::CMExit);
    m.On(CN_KEYDOWN, &TkxIncrementalSearch::CNKeyDown);
    m.On(WM_PAINT, &TkxIncrementalSearch::WMPaint);
    m.On(WM_ERASEBKGND, &TkxIncrementalSearch::WMEraseBkgnd);
    m.On(WM_SETFONT, &TkxIncrementalSearch::WMSetFont);
}

TkxIncrementalSearch::TkxIncrementalSearch(TComponent* AOwner)
    : TCustomEdit(AOwner), FDataLink(std::make_unique<TDataLink>()), FFrame(std::make_unique<TkxEditFrame>(this)) {
    // The timer is owned by the edit as a component, so the destructor does not delete it. It
    // starts disabled, and KeyUp is what arms it.
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](TObject* Sender) { OnEditTimerEvent(Sender); };
}

TkxIncrementalSearch::~TkxIncrementalSearch() {
    if (FController) kxUpdateController(FController, nullptr, this);
}

// The controller's frame settings are copied into FFrame, which stays owned by this control. The
// window is remade because CreateParams reads the frame; before a handle exists there is nothing
// to remake. Setting nil keeps the settings copied last.
void TkxIncrementalSearch::SetController(TkxController* Value) {
    if (Value == FController) return;
    kxUpdateController(FController, Value, this);
    if (FController) {
        FFrame->Assign(FController->GetFrame());
        if (HandleAllocated()) RecreateWnd();
    }
}

void TkxIncrementalSearch::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomEdit::Notification(AComponent, Operation);
    // Forgetting a controller that is being destroyed keeps the destructor and SetController from
    // passing on a dangling pointer.
    if (Operation == opRemove && FController && AComponent == static_cast<TComponent*>(FController))
        FController = nullptr;
}

TDataSource* TkxIncrementalSearch::GetDataSource() const { return FDataLink->GetDataSource(); }
void TkxIncrementalSearch::SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
TDataSet* TkxIncrementalSearch::DataSet() const { return GetDataSource() ? GetDataSource()->GetDataSet() : nullptr; }

// With both the text and LastValue empty, a timer tick still pending sees no difference and starts
// no search.
void TkxIncrementalSearch::Clear() {
    TCustomEdit::Clear();
    LastValue.clear();
}

void TkxIncrementalSearch::PerformCustomSearch(const String& SearchField, const String& SearchValue,
                                               Boolean PerformLookup, Boolean& Found) {
    // Without a handler or a dataset Found keeps the value the caller gave it, which is false in
    // FindValue.
    if (OnPerformCustomSearch && DataSet())
        OnPerformCustomSearch(this, DataSet(), SearchField, SearchValue, PerformLookup, Found);
}

namespace {

// Virtual key codes that can change the text: Backspace, Space, Delete, the digits, letters and
// numeric pad up to its divide key, and the punctuation codes above Scroll Lock (0x91). Arrows,
// Home, End and the function keys fall outside, so moving the caret arms no timer.
Boolean IsSearchKey(Word Key) {
    return Key == 8 || Key == 32 || Key == 46 || (Key >= 0x30 && Key <= 0x6F) || Key > 0x91;
}

// A variable that comes back null or empty counts as False, so callers can ask without first
// checking that there is a value.
Boolean VariableFlag(TObject* DataSet, const String& Name) {
    const Variant v = kxGetVariable(DataSet, Name);
    return !VarIsNull(v) && !VarIsEmpty(v) && v.AsBoolean();
}

// The definition the dataset's IndexName names; nil when none.
TIndexDef* NamedIndex(TIndexDefs* Defs, TDataSet* DataSet) {
    if (!Defs) return nullptr;
    const String name = kxGetIndexName(DataSet);
    // An empty index name matches nothing, even a definition whose own name is empty. A dataset
    // that reports no index name therefore yields nil.
    for (Integer i = 0; i < Defs->GetCount(); ++i)
        if (Defs->GetItems(i)->GetName() == name && !name.empty()) return Defs->GetItems(i);
    return nullptr;
}

String FirstPart(const String& Names) {
    const size_t semicolon = Names.find(u';');
    return semicolon == String::npos ? Names : Names.substr(0, semicolon);
}

String FirstFieldName(TDataSet* DataSet) {
    return DataSet->GetFields()->GetCount() ? DataSet->GetFields()->GetFields(0)->GetFieldName() : String();
}

// Empty parts are kept so that positions still line up with field names: "a;;b" gives "a", "" and
// "b", and an empty string gives one empty part. The result has at least one element.
std::vector<String> Split(const String& S) {
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
        const size_t semicolon = S.find(u';', start);
        parts.push_back(S.substr(start, semicolon == String::npos ? String::npos : semicolon - start));
        if (semicolon == String::npos) return parts;
        start = semicolon + 1;
    }
}

// A string cut to its field's size, when the field has one.
String CutToField(TDataSet* DataSet, const String& Name, const String& Value) {
    TField* f = DataSet->FindField(Name);
    // Only string fields with a size are cut, since a longer text could not be the start of any
    // stored value. For a size of 5, "Johnson" becomes "Johns".
    if (f && f->GetDataType() == ftString && f->GetSize() > 0 && Integer(Value.size()) > f->GetSize())
        return Value.substr(0, size_t(f->GetSize()));
    return Value;
}

// Both choices allow a partial key, so "Sm" can find "Smith"; only the treatment of case differs.
TLocateOptions Options(Boolean CaseSensitive) {
    return CaseSensitive ? TLocateOptions{loPartialKey} : TLocateOptions{loCaseInsensitive, loPartialKey};
}

// The field a dBASE expression index searches: the first word of the
// upper-cased expression that names a field of the dataset.
String ExpressionField(TDataSet* DataSet, const String& Expression) {
    // For upper(LastName)+City the words tried are UPPER, which is passed over if no field has
    // that name, then LASTNAME, which FindField matches regardless of case. The result is the
    // field's own spelling, or empty when no word fits.
    const String text = UpperCase(Expression);
    Integer pos = 1;
    while (pos <= Integer(text.size())) {
        const Integer before = pos;
        const String word = kxGetWord(text, pos, TkxGetWordOptions{kxgwSkipLeadingBlanks}, u")(+-*/");
        if (!word.empty() && DataSet->FindField(word)) return DataSet->FindField(word)->GetFieldName();
        // Each round must advance by at least one character, or a separator at pos would keep the
        // loop from ending.
        if (pos <= before) pos = before + 1; // a separator: step over it
    }
    return String();
}

// The definition of an expression index on a dBASE table of the pack, by
// the table's IndexName; nil for any other table or index.
TIndexDef* DBaseExpressionIndex(TDataSet* DataSet, TIndexDefs* Defs) {
    if (!kxIsClass(DataSet, u"TkxTable") || !VariableFlag(DataSet, u"isDBaseTable")) return nullptr;
    TIndexDef* def = NamedIndex(Defs, DataSet);
    return def && def->GetOptions().Contains(ixExpression) ? def : nullptr;
}

// The cursor goes back to crDefault when the scope ends, so an early return or an exception during
// the search cannot leave the hourglass showing.
class THourGlass {
public:
    THourGlass() { if (Screen) Screen->SetCursor(crHourGlass); }
    ~THourGlass() { if (Screen) Screen->SetCursor(crDefault); }
};

} // namespace

void TkxIncrementalSearch::KeyUp(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyUp(Key, Shift);
    // Text equal to LastValue has already been searched. If the user types and then returns to
    // that text before the timer fires, the tick makes the same comparison and does nothing.
    if (GetText() == LastValue || !IsSearchKey(Key)) return;
    TDataSet* ds = DataSet();
    // With match text on, a search after a deletion would write the completion straight back: "Sm"
    // completed to "Smith" and cut by Backspace to "Sm" would become "Smith" again. These keys
    // therefore leave without arming the timer, and an emptied text on a narrowed table is handled
    // here through FastCancelRange.
    if (FShowMatchText && (Key == 8 || Key == 46)) {
        if (ds && kxIsClass(ds, u"TkxTable") && VariableFlag(ds, u"NarrowSearch") && GetText().empty())
            kxSetVariable(ds, u"FastCancelRange", true);
        return;
    }
    // Disabling now and enabling at the end restarts the count with each key, so the search waits
    // for a pause instead of running for every letter.
    FTimer->SetEnabled(false);
    if (!GetDataSource()) {
        MessageDlg(u"DataSource not defined - object " + GetName(), mtWarning, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (!ds) {
        MessageDlg(u"Dataset not defined for DataSource", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    if (FSearchDelay != 0) FTimer->SetInterval(Cardinal(FSearchDelay));
    else if (ds->GetActive() && !kxIsClass(ds, u"TClientDataSet") && kxIsClass(ds, u"TkxTable") &&
             !VariableFlag(ds, u"IsSQLBased"))
        FTimer->SetInterval(Cardinal(FTimerInterval / 2));
    FTimer->SetEnabled(true);
}

void TkxIncrementalSearch::OnEditTimerEvent(TObject*) {
    // A timer keeps ticking until it is disabled. Stopping it before the search makes it fire once
    // per pause and prevents another tick if a handler pumps messages.
    if (FTimer->GetEnabled()) FTimer->SetEnabled(false);
    if (GetText() != LastValue) {
        FindValue();
        // Read after FindValue, because a completed match changes the text. Saving the typed "Sm"
        // when the edit now holds "Smith" would make the next comparison see a change nobody
        // typed.
        LastValue = GetText();
    }
}

// The control's own mask takes precedence over the field's. Key is handed on by reference, so the
// mask routine can change or drop the character before the edit receives it.
void TkxIncrementalSearch::KeyPress(Char& Key) {
    TCustomEdit::KeyPress(Key);
    if (!FPictureMask.empty()) {
        kxApplyPictureMask(this, FPictureMask, FPictureMaskAutoFill, Key);
    } else if (FPictureMaskFromField) {
        const String field = FindSearchField();
        // An empty name also covers a missing or closed dataset, which is why DataSet() can be
        // used below without a test.
        if (field.empty()) return;
        String mask;
        Boolean autoFill = true, use = true;
        kxPictureByField(DataSet(), field, false, mask, autoFill, use);
        if (!mask.empty()) kxApplyPictureMask(this, mask, autoFill, Key);
    }
}

// Names the field whose picture mask applies. On a TTable the first field of the active index
// comes first, and SearchField counts only when there are no index fields. Elsewhere the order is
// SearchField, the first field of the named index, then the dataset's first field. The result is
// empty when the dataset is missing, closed or without fields.
String TkxIncrementalSearch::FindSearchField() const {
    TDataSet* ds = DataSet();
    if (!ds || !ds->GetActive()) return String();
    String name = FSearchField, fromIndex;
    TIndexDefs* defs = nullptr;
    kxGetIndexDefs(ds, defs);
    if (!kxIsClass(ds, u"TBDEDataSet") && defs)
        if (TIndexDef* def = NamedIndex(defs, ds)) fromIndex = FirstPart(def->GetFields());
    if (kxIsClass(ds, u"TTable")) {
        if (defs && !defs->GetCount() && !kxIsTableQuery(ds)) defs->Update();
        if (kxGetIndexFieldCount(ds) == 0) return !FSearchField.empty() ? FSearchField : FirstFieldName(ds);
        TField* f = kxGetIndexFields(ds, 0);
        return f ? f->GetFieldName() : String();
    }
    if (!name.empty()) return name;
    if (!fromIndex.empty()) return fromIndex;
    return FirstFieldName(ds);
}

// Works in three stages: settle case and field name from the index and the settings, run one
// search that sets found, then report and complete the text. The early returns skip the last
// stage, so OnAfterSearch does not fire for them.
void TkxIncrementalSearch::FindValue() {
    TDataSet* ds = DataSet();
    // A closed dataset is accepted only when the application searches for itself, since the
    // built-in searches all need open records.
    if (!ds || (!OnPerformCustomSearch && !ds->GetActive())) return;
    const String T = GetText();
    Boolean found = false;
    String name = FSearchField;
    TIndexDefs* defs = nullptr;
    kxGetIndexDefs(ds, defs);

    Boolean cs = false;
    const Boolean bde = kxIsClass(ds, u"TBDEDataSet");
    String fromIndex;
    if (!bde) {
        // Outside the TBDEDataSet family an empty text means the first record, and neither the
        // custom search nor OnAfterSearch is called. A TBDEDataSet descendant goes on to the
        // searches below with the empty text.
        if (T.empty()) {
            ds->First();
            return;
        }
        if (TIndexDef* def = NamedIndex(defs, ds)) {
            // Under automatic detection the index decides: unless it is marked ixCaseInsensitive,
            // cs becomes true. An explicit CaseSensitivity overrides this just below.
            cs = !def->GetOptions().Contains(ixCaseInsensitive);
            fromIndex = FirstPart(def->GetFields());
            if (name.empty()) name = fromIndex;
        }
    }
    if (FCaseSensitivity == kxcsCaseSensitive) cs = true;
    else if (FCaseSensitivity == kxcsCaseInsensitive) cs = false;
    // True only when the user of the control asked for kxcsCaseSensitive. A case-sensitive index
    // alone sets cs but not this, so the record searches that take chosenCase ignore case under
    // automatic detection.
    const Boolean chosenCase = FCaseSensitivity != kxcsAutoDetect && cs;

    if (OnPerformCustomSearch) {
        name = !FSearchField.empty() ? FSearchField : FirstFieldName(ds);
        PerformCustomSearch(name, CutToField(ds, name, T), false, found);
    } else if (kxIsClass(ds, u"TTable")) {
        const Boolean query = kxIsTableQuery(ds);
        if (!query && defs && !defs->GetCount()) defs->Update();
        const Integer indexCount = kxGetIndexFieldCount(ds);
        // Several fields are searched only once something follows the last semicolon. "Smith;" has
        // it at 5, and 5 + 1 < 6 fails; "Smith;J" gives 6 < 7 and goes to LocateSeveral, provided
        // SearchField lists several names too.
        const size_t lastSemicolon = T.rfind(u';');
        TIndexDef* expression = query ? nullptr : DBaseExpressionIndex(ds, defs);
        const String expressionField =
            !expression ? String() : !FSearchField.empty() ? FSearchField : ExpressionField(ds, expression->GetExpression());
        if (query && indexCount == 0) {
            name = !FSearchField.empty() ? FSearchField : FirstFieldName(ds);
            found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, chosenCase);
        } else if (!expressionField.empty()) {
            // The key of an expression index is set through its field: a
            // text the field cannot take ends the search at once.
            TField* field = ds->FindField(expressionField);
            if (!field || !kxFieldIsValidValue(field, T)) return;
            name = expressionField;
            // The order counts: in a table's key state a field write goes to the key buffer
            // instead of the record, and GotoNearest then moves by that key.
            kxSetVariable(ds, u"EditKey", Variant());
            field->SetText(T);
            kxSetVariable(ds, u"GotoNearest", Variant());
            // A nearest search lands on some record even without a match, so the field is compared
            // with the text afterwards: for "sm", landing on "Smith" is a match and landing on
            // "Snow" is not.
            found = UpperCase(field->GetText()).starts_with(UpperCase(T));
        } else if (FSearchField.find(u';') != String::npos && lastSemicolon != String::npos &&
                   lastSemicolon + 1 < T.size()) {
            found = LocateSeveral(ds, T, cs);
        } else {
            // k stays 0 when SearchField is empty or names no index field. With an index on Last
            // and First and SearchField First, k becomes 2 and the nearest search receives 1.
            Integer k = 0;
            for (Integer i = 0; i < indexCount && !FSearchField.empty(); ++i)
                if (TField* f = kxGetIndexFields(ds, i); f && SameText(f->GetFieldName(), FSearchField)) k = i + 1;
            TField* first = indexCount > 0 ? kxGetIndexFields(ds, 0) : nullptr;
            // The nearest-key search is used only under automatic case detection and for a field
            // of the index. An explicit case choice, or a field outside the index, takes the
            // record search below.
            if (indexCount > 0 && FCaseSensitivity == kxcsAutoDetect &&
                (k > 0 || FSearchField.empty() || (first && SameText(first->GetFieldName(), FSearchField)))) {
                // k counts index fields from 1; the nearest search from 0.
                found = kxTableFindNearest(ds, T, k > 0 ? k - 1 : 0);
            } else {
                name = !FSearchField.empty() ? FirstPart(FSearchField) : FirstFieldName(ds);
                found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, cs);
            }
        }
    } else {
        // The first name that is not empty wins: SearchField, the named index, the first of the
        // IndexFieldNames, then the dataset's first field.
        if (name.empty()) name = fromIndex;
        if (name.empty()) name = FirstPart(kxGetIndexFieldNames(ds));
        if (name.empty()) name = FirstFieldName(ds);
        TField* field = ds->FindField(name);
        const Boolean useLocate = kxInternational && kxInternational->GetUseLocateMethodForSearch();
        // A text the field cannot hold, such as letters for a number, is kept away from Locate.
        // found stays false, and OnAfterSearch still reports the failure.
        if (!field || !kxFieldIsValidLocateValue(field, T)) {
            // No value the field could hold: nothing is found.
        } else if (useLocate && kxIsClass(ds, u"TkxQuery")) {
            found = FindInQuery(ds, name, T);
        } else if (useLocate) {
            THourGlass busy;
            const TLocateOptions options =
                bde && FCaseSensitivity == kxcsAutoDetect ? TLocateOptions{loCaseInsensitive, loPartialKey} : Options(cs);
            found = ds->Locate(name, T, options);
        } else {
            found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, chosenCase);
        }
    }

    // Called for a hit and a miss alike, and before the completion below, so the handler still
    // sees the text as typed.
    if (OnAfterSearch) OnAfterSearch(this, found);
    if (FShowMatchText && found) {
        String text;
        // The name is still empty when a TTable was searched by nearest key without a SearchField;
        // the first index field is then what was matched.
        if (name.empty()) {
            if (TField* f = kxGetIndexFieldCount(ds) > 0 ? kxGetIndexFields(ds, 0) : nullptr) text = f->GetAsString();
        } else {
            // Several fields are joined in the form Split takes apart again: Last;First shows as
            // "Smith;John".
            const std::vector<String> names = Split(name);
            for (size_t i = 0; i < names.size(); ++i) {
                TField* f = ds->FindField(names[i]);
                text += (i ? u";" : u"") + (f ? f->GetText() : String());
            }
        }
        SetText(text);
        // Only the added part is selected, so the next typed letter replaces it. "Sm" completed to
        // "Smith" gives a start of 2 and a length of 5 - 2 = 3, which selects "ith".
        SetSelStart(Integer(T.size()));
        SetSelLength(Integer(text.size()) - Integer(T.size()));
    }
}

// A live query fed by a master is searched record by record; any other
// query lets its index test choose Locate's options, and whatever that test
// cannot answer (no such method, an error) goes to the record search.
Boolean TkxIncrementalSearch::FindInQuery(TDataSet* DataSet, const String& Name, const String& T) {
    if (VariableFlag(DataSet, u"IsLiveQuery") && VariableFlag(DataSet, u"IsParameterizedQuery"))
        return kxDataSetFindRecord(DataSet, T, Name, mtPartialMatchStart, false);
    THourGlass busy;
    // A missing method, a failing call and an error from Locate itself all end in the catch, and
    // control then falls to the record search at the end. The throw serves only to reach that same
    // exit.
    try {
        PMethodInfo test = MethodAddress(DataSet, u"IsValidIndexField");
        if (!test) throw Exception(u"no index test");
        // The index is asked first about a search that ignores case and only then about an exact
        // one; the options given to Locate must agree with the question that was answered True.
        if (InvokeMethod(DataSet, test, {Name, false}).AsBoolean())
            return DataSet->Locate(Name, T, TLocateOptions{loCaseInsensitive, loPartialKey});
        if (InvokeMethod(DataSet, test, {Name, true}).AsBoolean())
            return DataSet->Locate(Name, T, TLocateOptions{loPartialKey});
    } catch (const std::exception&) {
    }
    return kxDataSetFindRecord(DataSet, T, Name, mtPartialMatchStart, false);
}

// Locate needs one value per field name, so the array is sized by the names and not by the typed
// parts. With Last;First;City and "Smith;J" the values are "Smith", "J" and an empty string;
// surplus parts are dropped.
Boolean TkxIncrementalSearch::LocateSeveral(TDataSet* DataSet, const String& T, Boolean CaseSensitive) {
    const std::vector<String> names = Split(FSearchField);
    const std::vector<String> parts = Split(T);
    Variant values = VarArrayCreate({0, Integer(names.size()) - 1}, varVariant);
    for (size_t i = 0; i < names.size(); ++i)
        values.PutElement({Integer(i)}, CutToField(DataSet, names[i], i < parts.size() ? parts[i] : String()));
    return DataSet->Locate(FSearchField, values, Options(CaseSensitive));
}

// ---------------------------------------------------------------- frame and face

Boolean TkxIncrementalSearch::isTransparentEffective() {
    // Focus is not part of this test; callers for which it matters check FFocused as well.
    return FFrame->GetTransparent() && FFrame->GetEnabled() && !kxIsDesigning(this);
}

void TkxIncrementalSearch::CreateParams(TCreateParams& Params) {
    TCustomEdit::CreateParams(Params);
    // Only a multi-line edit takes a text rectangle of its own.
    if (GetBorderStyle() == bsNone) {
        Params.Style |= ES_MULTILINE;
        // The multi-line style is there for the text rectangle, not for more lines, so the styles
        // that let Enter break the line in a dialog and the text scroll downwards are removed.
        Params.Style &= ~(ES_WANTRETURN | ES_AUTOVSCROLL);
    }
    // The frame draws its own edge, and a window border would appear in addition to it.
    if (FFrame->GetEnabled()) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle &= ~WS_EX_CLIENTEDGE;
    }
    // CreateTransparent is false while the control has focus, so a window remade during editing
    // stays opaque.
    if (isTransparentEffective() && FFrame->CreateTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

void TkxIncrementalSearch::CreateWnd() {
    TCustomEdit::CreateWnd();
    // The height comes first because SetEditRect derives the rectangle from the client size. As
    // this runs for each new window, the rectangle also survives RecreateWnd.
    if (GetBorderStyle() == bsNone && GetAutoSize()) FFrame->AdjustHeight();
    SetEditRect();
    if (isTransparentEffective()) kxDisableParentClipping(GetParent());
}

void TkxIncrementalSearch::SetEditRect() {
    if (!FFrame->GetEnabled() || !HandleAllocated()) return;
    TRect loc;
    loc.Right = GetClientWidth() - 1;
    loc.Bottom = GetClientHeight() + 1;
    FFrame->GetEditRectForFrame(loc);
    // EM_SETRECTNP sets the rectangle without redrawing; a caller that needs a repaint must
    // invalidate the control itself.
    SendMessage(GetHandle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TkxIncrementalSearch::CMEnter(TCMEnter& Message) {
    // The inherited handler can run application code that frees this control, so no member may be
    // touched afterwards until the guard has been checked. The other guards in this class serve
    // the same purpose.
    TControlGuard alive(this);
    SetEditRect();
    FFocused = true;
    // When a mouse click brings the focus, the selection is left alone so that the click can place
    // the caret.
    if (GetAutoSelect() && !FControlState.Contains(csLButtonDown)) SelectAll();
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    if (isTransparentEffective()) {
        // The flag covers a later window creation, while the style change affects the window that
        // exists now. Remaking the window here is avoided; CMExit does that on the way out.
        FFrame->CreateTransparent = false;
        SetWindowLong(GetHandle(), GWL_EXSTYLE, GetWindowLong(GetHandle(), GWL_EXSTYLE) & ~LONG(WS_EX_TRANSPARENT));
        Invalidate();
    }
    if (FFrame->GetEnabled()) Invalidate();
}

void TkxIncrementalSearch::CMExit(TCMExit& Message) {
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive) return;
    FFocused = false;
    if (isTransparentEffective()) {
        // Must be set before RecreateWnd, because CreateParams reads it to give the new window its
        // transparent style.
        FFrame->CreateTransparent = true;
        RecreateWnd();
    }
    if (FFrame->GetEnabled()) {
        Invalidate();
        kxInvalidateTransparentArea(this, true, false);
    }
}

void TkxIncrementalSearch::WMSetFont(TMessage& Message) {
    // The inherited handler goes first, since an edit may reset its margins when it receives a
    // font.
    VELMORA_INHERITED_MESSAGE(Message);
    // The frame places the text itself: the window keeps no margins of its own.
    if (FFrame->GetEnabled() && NewStyleControls && HandleAllocated())
        SendMessage(GetHandle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

void TkxIncrementalSearch::CNKeyDown(TWMKeyDown& Message) {
    const Word key = Message.CharCode();
    // A multi-line edit wants Enter and Escape itself; its parent hears them
    // first so that a dialog's default and cancel buttons still answer.
    if (!FComponentState.Contains(csDesigning) && (key == VK_RETURN || key == VK_ESCAPE) && HandleAllocated() &&
        (GetWindowLong(GetHandle(), GWL_STYLE) & LONG(ES_MULTILINE)) && GetParent()) {
        TControlGuard alive(this);
        const TMessage& m = Message.Message();
        SendMessage(GetParent()->GetHandle(), m.Msg, m.WParam, m.LParam);
        if (!alive) return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxIncrementalSearch::WMEraseBkgnd(TWMEraseBkgnd& Message) {
    if (isTransparentEffective() && !FFocused) {
        // A nonzero result tells Windows the background is done, so what the parent painted stays
        // visible behind the text.
        Message.Result = 1;
        return;
    }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TkxIncrementalSearch::WMPaint(TWMPaint& Message) {
    // Without focus a framed control is drawn entirely here. With focus the native edit paints its
    // text, caret and selection first, and the frame's edge goes on top.
    if (FFrame->GetEnabled() && !FFocused) {
        PaintOwnFace(Message);
        return;
    }
    TControlGuard alive(this);
    VELMORA_INHERITED_MESSAGE(Message);
    if (!alive || !FFrame->GetEnabled()) return;
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    // The inherited paint has already completed its own paint cycle, so a plain GetDC is enough
    // for the edge. Only a DC obtained here is released; one that came with the message belongs to
    // the sender.
    const Boolean ownDC = Message.DC() == nullptr;
    HDC dc = ownDC ? GetDC(GetHandle()) : Message.DC();
    FCanvas->SetHandle(dc);
    kxDrawEdge(this, FFrame.get(), FCanvas.get(), FFocused);
    FCanvas->SetHandle(nullptr);
    if (ownDC) ReleaseDC(GetHandle(), dc);
}

void TkxIncrementalSearch::PaintOwnFace(TWMPaint& Message) {
    if (!FCanvas) {
        FCanvas = std::make_unique<TControlCanvas>();
        FCanvas->SetControl(this);
    }
    TPaintStruct ps;
    // BeginPaint also validates the update region, without which Windows would keep sending
    // WM_PAINT. It must be matched by EndPaint, and both are skipped when the caller supplied a
    // DC.
    const Boolean begun = Message.DC() == nullptr;
    HDC dc = begun ? BeginPaint(GetHandle(), ps) : Message.DC();
    TCanvas* canvas = FCanvas.get();
    canvas->SetHandle(dc);
    canvas->GetFont()->Assign(GetFont());
    if (!GetEnabled() && GetColor() != clInactiveCaption) canvas->GetFont()->SetColor(clInactiveCaption);
    canvas->GetBrush()->SetColor(GetColor());
    const TRect client = GetClientRect();
    const Boolean transparent = isTransparentEffective();
    // Only an opaque frame with a colour of its own is filled here. Otherwise the background left
    // by the erase step remains: the parent's picture when transparent.
    if (!transparent && FFrame->GetNonFocusColor() != clNone) {
        canvas->GetBrush()->SetColor(FFrame->GetNonFocusColor());
        canvas->FillRect(client);
    }
    // Starting offsets, which the frame may replace. textRect is inset by one pixel, so one is
    // subtracted again when drawing: an untouched 1 and 2 become 0 and 1.
    Integer x = 1, y = 2;
    FFrame->GetFrameTextPosition(x, y, FFocused);
    TRect textRect = client;
    textRect.Left += 1;
    textRect.Top += 1;
    textRect.Right -= 1;
    textRect.Bottom -= 1;
    // clNone means the frame sets no colour. A transparent frame without its special colour falls
    // back to NonFocusFontColor, and if that is unset too, the font colour chosen above stays.
    if (transparent && FFrame->GetNonFocusTransparentFontColor() != clNone)
        canvas->GetFont()->SetColor(FFrame->GetNonFocusTransparentFontColor());
    else if (FFrame->GetNonFocusFontColor() != clNone)
        canvas->GetFont()->SetColor(FFrame->GetNonFocusFontColor());
    String text = GetText();
    // The native edit is bypassed on this path, so the masking must be done here: each character
    // is replaced, and "abc" with * is drawn as "***".
    if (GetPasswordChar() != 0) text.assign(text.size(), GetPasswordChar());
    kxWriteTextLinesT(canvas, textRect, x - 1, y - 1, text, taLeftJustify, TkxWriteTextOptions{wtoTransparent});
    kxDrawEdge(this, FFrame.get(), canvas, FFocused);
    // The canvas outlives this call, so it must let go of the DC before the DC ceases to be valid.
    canvas->SetHandle(nullptr);
    if (begun) EndPaint(GetHandle(), ps);
}

} // namespace velmora
