// The lookup combo's searching: the index services it asks of the lookup
// table by name, the switch of the table's order to the field searched, the
// search by record (FindRecord), the index-preferring search (DoFindRecord)
// and the timer's search step.
#include "lookup/kxdblook.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/stringlist.h"
#include "platform/classes/typinfo.h"
#include "platform/controls/controltypes.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/screen.h"
#include "platform/windows/timercomponent.h"

namespace velmora {

namespace {

// A variable the dataset does not answer reads as Null or as unassigned.
Boolean NoAnswer(const Variant& V) { return VarIsNull(V) || VarIsEmpty(V); }

// A null field reads as an empty string, so callers can pass the result of FindField or
// IndexFields straight in without testing it first.
String FieldText(TField* F) { return F ? F->GetAsString() : String(); }

// The hourglass while a search runs; the previous cursor comes back however
// the search ends.
class THourGlass {
public:
    // Screen may be null, so the constructor and the destructor each test it; without a screen the
    // saved cursor is 0 and is not used.
    THourGlass() : FSaved(Screen ? Screen->GetCursor() : 0) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    ~THourGlass() {
        if (Screen) Screen->SetCursor(FSaved);
    }
    // A copy would put the saved cursor back a second time, when its own scope ended.
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    SmallInt FSaved;
};

// Both mtExactMatch and the case flag map to Locate options: a partial, case-insensitive search
// yields loPartialKey with loCaseInsensitive, and an exact, case-sensitive one yields the empty
// set.
TLocateOptions LocateOptions(TkxLocateMatchType MatchType, Boolean CaseInsensitive) {
    TLocateOptions o;
    if (MatchType != mtExactMatch) o.Include(loPartialKey);
    if (CaseInsensitive) o.Include(loCaseInsensitive);
    return o;
}

} // namespace

// ---- index services

TField* TkxDBCustomLookupCombo::IndexFields(Integer Index) {
    // The cast gives null when the table returns no object or one that is not a TField, so callers
    // test the result or read it through FieldText.
    return dynamic_cast<TField*>(kxGetVariableObject(GetLookupTable(), u"IndexFields", Index));
}

// Index is the position of the searched field within the current index, counted from 0. A table
// that does not answer counts as not found.
Boolean TkxDBCustomLookupCombo::kxFindNearest(const String& Value, Integer Index) {
    const Variant r = kxGetVariableWithParams(GetLookupTable(), u"kxFindNearest", VarArrayOf({Value, Index}));
    return !NoAnswer(r) && r.AsBoolean();
}

// The qualified name is needed because this member hides the namespace function of the same name.
Boolean TkxDBCustomLookupCombo::kxFindKey(const std::vector<String>& Values) {
    return ::velmora::kxFindKey(GetLookupTable(), Values);
}

Boolean TkxDBCustomLookupCombo::kxFindRecord(const String& KeyValue, const String& LookupField,
                                            TkxLocateMatchType MatchType, Boolean CaseSensitive) {
    return kxTableFindRecord(GetLookupTable(), KeyValue, LookupField, MatchType, CaseSensitive);
}

void TkxDBCustomLookupCombo::SetToIndexContainingField(const String& FieldName) {
    if (TDataSet* t = LTable()) kxSetToIndexContainingField(t, FieldName);
}

// False covers three cases alike: no table, a table without the method, and a method that answers
// false or nothing. UpdateSearchIndex ignores the result.
Boolean TkxDBCustomLookupCombo::SetToIndexContainingFields(TStrings* Fields) {
    TDataSet* t = LTable();
    if (!t) return false;
    PMethodInfo m = MethodAddress(t, u"setToIndexContainingFields");
    if (!m) return false;
    const Variant r = InvokeMethod(t, m, {static_cast<TObject*>(Fields)});
    return !NoAnswer(r) && r.AsBoolean();
}

// Gives the position of FSearchField among the fields of the current index, or -1 when it is not
// there, which sends callers to a record search. With index fields City and Name and FSearchField
// set to Name, the result is 1. An empty FSearchField means the leading field, 0, for any lookup
// that has an index. A missing IndexFieldCount counts as 0 and so ends in -1.
Integer TkxDBCustomLookupCombo::GetSearchIndex() {
    TDataSet* lookup = GetLookupTable();
    if (!kxHasIndex(lookup)) return -1;
    if (FSearchField.empty()) return 0;
    if (!kxIsClass(lookup, u"TkxTable")) return -1;
    const Variant count = kxGetVariable(lookup, u"IndexFieldCount");
    const Integer n = NoAnswer(count) ? 0 : count.AsInteger();
    for (Integer i = 0; i < n; ++i) {
        TField* f = IndexFields(i);
        if (f && kxEqualStr(f->GetFieldName(), FSearchField)) return i;
    }
    return -1;
}

// True only when every condition holds: a TkxTable with index definitions, on a dBASE table, with
// a search field set and a current index defined with ixExpression. Such an index is searched
// through the key buffer in OnEditTimerEvent instead of by field position.
Boolean TkxDBCustomLookupCombo::UseExprIndex() {
    TDataSet* lookup = GetLookupTable();
    TIndexDefs* defs = nullptr;
    if (!kxGetIndexDefs(lookup, defs) || !defs || !kxIsClass(lookup, u"TkxTable")) return false;
    const Variant dbase = kxGetVariable(lookup, u"isDBaseTable");
    if (NoAnswer(dbase) || !dbase.AsBoolean() || FSearchField.empty()) return false;
    const Variant name = kxGetVariable(lookup, u"IndexName");
    if (NoAnswer(name)) return false;
    // IndexOf gives a negative result for a name not in the definitions, so the range test must
    // come before GetItems.
    const Integer i = defs->IndexOf(name.AsString());
    return i >= 0 && defs->GetItems(i)->GetOptions().Contains(ixExpression);
}

// Decides which half of OnEditTimerEvent runs. Only a TkxTable with index definitions can avoid
// the sequential search, and then either because its index has at least one field and no
// OnPerformCustomSearch is assigned, or because UseExprIndex holds. Every other lookup is searched
// record by record.
Boolean TkxDBCustomLookupCombo::UseSeqSearch() {
    TDataSet* lookup = GetLookupTable();
    TIndexDefs* defs = nullptr;
    if (!kxGetIndexDefs(lookup, defs) || !defs) return true;
    if (kxIsClass(lookup, u"TkxTable") && defs->GetCount() > 0) {
        const Variant count = kxGetVariable(lookup, u"IndexFieldCount");
        const Boolean seq = (NoAnswer(count) || count.AsInteger() == 0) || bool(OnPerformCustomSearch);
        // An expression index is searched through the index.
        return seq && !UseExprIndex();
    }
    return true;
}

// Puts the lookup in the order of the lookup field, or of the displayed columns when ByDisplay is
// true. Under a master source the order change is followed by a search for the value read
// beforehand, so that the cursor returns to its record. Datasets that are neither a TTable nor a
// client cursor, and a TkxTable that kxIsTableQuery reports as a query, keep their order.
void TkxDBCustomLookupCombo::UpdateSearchIndex(Boolean ByDisplay) {
    TDataSet* lookup = GetLookupTable();
    if (!lookup) return;
    if (!kxIsClass(lookup, u"TTable") && !kxIsClientCursor(lookup)) return;
    const Boolean isTable = kxIsClass(lookup, u"TkxTable");
    if (isTable && kxIsTableQuery(lookup)) return;
    const String& lookupField = GetLookupField();
    if (!ByDisplay) {
        if (kxGetControlMasterSource(lookup)) {
            // The last named field; the cursor stays on its record.
            String last;
            // strGetToken moves pos past each token, and empty tokens do not replace the last one:
            // for "State;City" the loop ends with City.
            Integer pos = 1;
            while (pos > 0 && pos <= Integer(lookupField.size())) {
                const String t = strGetToken(lookupField, u";", pos);
                if (!t.empty()) last = t;
            }
            FSearchField = last;
            // The value has to be read before the index switch, since DoFindRecord uses it
            // afterwards to find the record again.
            const String kept = FieldText(lookup->FindField(FSearchField));
            if (isTable) SetToIndexContainingField(lookupField);
            DoFindRecord(kept, FSearchField, mtExactMatch);
        } else if (isTable) {
            SetToIndexContainingField(lookupField);
        } else {
            kxSetVariable(lookup, u"IndexFieldNames", lookupField);
        }
        return;
    }
    if (!FOrderByDisplay) return;
    TStrings* selected = GetSelected();
    String displayName;
    String kept;
    Boolean defaultLine = false;
    // With no columns chosen, a default line of name, width and label, parted by tabs, is added to
    // the selected list itself. If the field was found, the next call sees a filled list and takes
    // the other branch.
    if (selected->GetCount() == 0) {
        Integer pos = 1;
        displayName = strGetToken(lookupField, u";", pos);
        TField* f = IsKXCalculatedField() ? FGrid->FDisplayFld : lookup->FindField(displayName);
        if (f) {
            selected->Add(f->GetFieldName() + u"\t" + IntToStr(f->GetDisplayWidth()) + u"\t" + f->GetDisplayLabel());
            displayName = f->GetFieldName();
        }
        defaultLine = true;
    } else {
        const String line = selected->GetStrings(0);
        // The field name is the part before the first tab; a line without a tab is taken whole as
        // the name.
        const size_t tab = line.find(u'\t');
        displayName = tab == String::npos ? line : line.substr(0, tab);
        kept = FieldText(lookup->FindField(displayName));
    }
    // A TkxTable receives the whole column list. Other lookups are reordered by the first column
    // alone, and only without a master source.
    const Boolean master = kxGetControlMasterSource(lookup) != nullptr;
    if (isTable) SetToIndexContainingFields(selected);
    else if (!master) kxSetTableIndex(lookup, displayName);
    // No value was kept for a default line, so there is nothing to search for and FSearchField
    // stays as it was.
    if (master && !defaultLine) {
        FSearchField = displayName;
        DoFindRecord(kept, FSearchField, mtExactMatch);
    }
}

// ---- searches

void TkxDBCustomLookupCombo::PerformCustomSearch(const String& SearchField, const String& SearchValue,
                                                 Boolean PerformLookup, Boolean& Found) {
    // Without a handler Found keeps the value the caller gave it.
    if (OnPerformCustomSearch) OnPerformCustomSearch(this, GetLookupTable(), SearchField, SearchValue, PerformLookup, Found);
}

// Searches by record and tells whether one was found. A TkxTable without a custom handler uses its
// own search; otherwise the order is the current record, the custom handler, then Locate or
// kxDataSetFindRecord according to the dataset's kind. A call made while a custom handler is
// running returns false at once, which stops the handler from re-entering the search.
Boolean TkxDBCustomLookupCombo::FindRecord(const String& KeyValue, const String& LookupField,
                                           TkxLocateMatchType MatchType, Boolean CaseSensitive,
                                           Boolean PerformLookup) {
    if (InCustomSearch) return false;
    TDataSet* lookup = GetLookupTable();
    if (!lookup) return false;
    PMethodInfo isValidIndexField = MethodAddress(lookup, u"IsValidIndexField");
    const Boolean custom = bool(OnPerformCustomSearch);
    Boolean result = false;
    String key = KeyValue;
    if (kxIsClass(lookup, u"TkxTable") && !custom) {
        result = kxFindRecord(key, LookupField, MatchType, CaseSensitive);
    } else {
        // A list of several fields has no single TField, so f stays null and the tests of the
        // current value and the size are skipped.
        TField* f = LookupField.find(u';') == String::npos ? lookup->FindField(LookupField) : nullptr;
        // The cursor is already on a record with exactly this value, so only a repaint is needed.
        if (f && f->GetAsString() == key && LookupField.find(u';') == String::npos) {
            FGrid->Invalidate();
            return true;
        }
        // A key longer than the field could not match any stored value. With a field size of 5 and
        // the text "Seattle", the key "Seattle" is cut to "Seatt".
        if (f && f->GetDataType() == ftString && f->GetSize() > 0 && f->GetSize() < Integer(GetText().size()))
            key = key.substr(0, size_t(f->GetSize()));
        if (custom) {
            // An empty key is never passed to the handler.
            if (key.empty()) {
                FGrid->Invalidate();
                return false;
            }
            // Both flags must be cleared on every way out. If InCustomSearch stayed set after an
            // exception, each later FindRecord would return false.
            SkipDataChange = InCustomSearch = true;
            try {
                PerformCustomSearch(LookupField, key, PerformLookup, result);
            } catch (...) {
                SkipDataChange = InCustomSearch = false;
                throw;
            }
            SkipDataChange = InCustomSearch = false;
        } else if (key.empty() || !kxFieldIsValidLocateValue(f, key)) {
            FGrid->Invalidate();
            return false;
        } else if (!kxInternational->GetUseLocateMethodForSearch()) {
            result = kxDataSetFindRecord(lookup, key, LookupField, MatchType, CaseSensitive);
        } else if (f->GetCalculated() || f->GetLookup()) {
            // Calculated and lookup fields are not passed to Locate, and case is ignored for them
            // whatever the caller asked.
            result = kxDataSetFindRecord(lookup, key, LookupField, MatchType, false);
        } else {
            THourGlass hourglass;
            if (kxIsClass(lookup, u"TkxQuery") && kxGetVariable(lookup, u"IsLiveQuery").AsBoolean()) {
                // A live query with a data source is searched record by record, without trying its
                // indexes.
                if (kxGetDataSource(lookup)) {
                    result = kxDataSetFindRecord(lookup, key, LookupField, MatchType, CaseSensitive);
                } else {
                    // The query's index tests choose the options; anything
                    // they cannot answer goes to the record search.
                    try {
                        // Throwing here sends a query that lacks IsValidIndexField to the same
                        // fallback as a failing test or Locate.
                        if (!isValidIndexField) throw Exception(u"no index test");
                        const TLocateOptions ci = MatchType == mtExactMatch
                                                      ? TLocateOptions{loCaseInsensitive}
                                                      : TLocateOptions{loCaseInsensitive, loPartialKey};
                        const TLocateOptions cs =
                            MatchType == mtExactMatch ? TLocateOptions{} : TLocateOptions{loPartialKey};
                        // The index test is asked first with false and then with true, and its
                        // answer picks the case option. CaseSensitive counts only when neither
                        // test succeeds and the record search takes over.
                        if (InvokeMethod(lookup, isValidIndexField, {LookupField, false}).AsBoolean())
                            result = lookup->Locate(LookupField, key, ci);
                        else if (InvokeMethod(lookup, isValidIndexField, {LookupField, true}).AsBoolean())
                            result = lookup->Locate(LookupField, key, cs);
                        else result = kxDataSetFindRecord(lookup, key, LookupField, MatchType, CaseSensitive);
                    } catch (const std::exception&) {
                        result = kxDataSetFindRecord(lookup, key, LookupField, MatchType, CaseSensitive);
                    }
                }
            } else if (kxIsClass(lookup, u"TkxQuery")) {
                // For a query that is not live, MatchType alone decides about case: exact matches
                // respect it, partial ones ignore it.
                result = lookup->Locate(LookupField, key,
                                        MatchType == mtExactMatch ? TLocateOptions{}
                                                                  : TLocateOptions{loCaseInsensitive, loPartialKey});
            } else {
                result = lookup->Locate(LookupField, key, LocateOptions(MatchType, !CaseSensitive));
            }
        }
    }
    // A custom handler's answer stands as given. Other results are tested against the field's text
    // without regard to case, and the key may stand anywhere in it: "sea" is accepted for
    // "Seattle".
    if (!custom && result) {
        // A found record must hold the key, whatever the search took it for.
        if (AnsiUpperCase(FieldText(lookup->FindField(LookupField))).find(AnsiUpperCase(key)) == String::npos)
            result = false;
    }
    return result;
}

// Prefers the index over a search by record. Under a master source the index can serve only if
// LookupField comes directly after the fields the master occupies; without one, GetSearchIndex
// decides.
Boolean TkxDBCustomLookupCombo::DoFindRecord(const String& KeyValue, const String& LookupField,
                                             TkxLocateMatchType MatchType) {
    TDataSet* lookup = GetLookupTable();
    if (!lookup) return false;
    Boolean byFindRecord = false;
    Integer masters = 0;
    const Boolean master = HasMasterSource();
    if (master) {
        byFindRecord = true;
        const Variant fields = kxGetVariable(lookup, u"masterFields");
        if (!NoAnswer(fields)) {
            const String s = fields.AsString();
            // The master's fields are counted by their separators, and the count is also the
            // position of the first free index field. "CustNo;Year" gives 1 + 1 = 2, so
            // IndexFields(2) is compared with LookupField, and kxFindNearest later searches at
            // position 2.
            masters = Integer(std::count(s.begin(), s.end(), u';')) + 1;
            const Variant count = kxGetVariable(lookup, u"indexFieldCount");
            if (!NoAnswer(count) && masters < count.AsInteger()) {
                TField* next = IndexFields(masters);
                byFindRecord = !next || !kxEqualStr(next->GetFieldName(), LookupField);
            }
        }
    }
    // An exact search for the value already under the cursor ends without moving it. A partial
    // search always goes on.
    if (MatchType == mtExactMatch && kxEqualStr(KeyValue, FieldText(lookup->FindField(LookupField)))) return true;
    const Boolean cs = FSeqSearchOptions.Contains(ssoCaseSensitive);
    if (byFindRecord) return kxFindRecord(KeyValue, LookupField, MatchType, cs);
    if (master) return kxFindNearest(KeyValue, masters);
    const Integer i = GetSearchIndex();
    if (i < 0) return FindRecord(KeyValue, LookupField, MatchType, cs, false);
    return kxFindNearest(KeyValue, i);
}

// ---- the search step

void TkxDBCustomLookupCombo::PerformSearch() {
    // Clearing the last key forces the step to run even if the text has not changed since the last
    // search. Empty text still equals the cleared key, so the step then returns at once.
    FLastSearchKey.clear();
    OnEditTimerEvent(this);
}

// The flag is cleared only after DropDown returns, so code that runs during the drop still sees
// InAutoDropDown set.
void TkxDBCustomLookupCombo::AutoDropIfPending(Boolean AutoDrop) {
    if (AutoDrop && InAutoDropDown) {
        DropDown();
        InAutoDropDown = false;
    }
}

// Runs one search for the current text, then updates the grid's values and completes the text.
// SearchOnKeyUp and PerformSearch call it directly as well as the timer. It is one-shot: the timer
// is switched off first and StartSearchTimer arms it again.
void TkxDBCustomLookupCombo::OnEditTimerEvent(TObject*) {
    if (FTimer) FTimer->SetEnabled(false);
    TDataSet* lookup = GetLookupTable();
    // These returns come before the navigator is detached, so they need no reattach.
    if (GetText() == FLastSearchKey || !lookup) return;
    if (!lookup->GetActive() && !OnPerformCustomSearch) return;

    // The navigator follows the table's moves only when the user makes them.
    TFieldDataLink* nav = FGrid->FNavigatorLink.get();
    if (nav) nav->OnDataChange = nullptr;
    // Every exit from here on must call this, or the navigator would stop following the table. It
    // assigns a new handler that calls NavigatorDataChange and does not restore a saved one.
    auto reattach = [this, nav] {
        if (nav) nav->OnDataChange = [grid = FGrid](TObject* Sender) { grid->NavigatorDataChange(Sender); };
    };
    try {
        const Boolean dropped = IsDroppedDown();
        const String text = GetText();
        Boolean autoDrop = false;
        // A closed combo may still be in lookup-field order, so the display order is set before
        // UseSeqSearch examines the index.
        if (!dropped && !FAutoDropDown && FShowMatchText && FStyle == csDropDown && !text.empty()) {
            UpdateSearchIndex(true);
        } else if (!dropped && FAutoDropDown && !text.empty()) {
            UpdateSearchIndex(true);
            autoDrop = true;
        }
        TField* display = FGrid->FDisplayFld;
        if (UseSeqSearch()) {
            // A sequential search needs ssoEnabled or a custom handler, and a display field with a
            // name. Otherwise the step ends with FLastSearchKey unchanged.
            if ((!FSeqSearchOptions.Contains(ssoEnabled) && !OnPerformCustomSearch) || !display ||
                display->GetFieldName().empty()) {
                AutoDropIfPending(autoDrop);
                reattach();
                return;
            }
            const Boolean cs = FSeqSearchOptions.Contains(ssoCaseSensitive);
            if (dropped || InAutoDropDown || (CanEdit() && FShowMatchText)) {
                InList = FindRecord(GetValue(), display->GetFieldName(), mtPartialMatchStart, cs, false);
                // When the displayed field is also the value field, a miss clears the value. The
                // return keeps the current record's value, read further down, from replacing it.
                if (!InList && display == FGrid->FValueFld) {
                    FGrid->FValue.clear();
                    AutoDropIfPending(autoDrop);
                    reattach();
                    return;
                }
            } else {
                InList = FindRecord(GetValue(), display->GetFieldName(), mtExactMatch, cs, false);
            }
            TypedInText = GetText();
            FGrid->FDisplayValue = FieldText(display);
            // A found text shorter than the typed one cannot be a match for it: "Smith" does not
            // satisfy "Smithson".
            if (InList && FGrid->FDisplayValue.size() < GetText().size()) InList = false;
            // Together with the line above, this leaves InList true only when both texts have the
            // same length.
            if (PatchOn(1) && InList && GetText().size() < FGrid->FDisplayValue.size()) InList = false;
        } else {
            UpdateSearchIndex(true);
            const Boolean partialDrop = dropped || InAutoDropDown;
            const TkxLocateMatchType partial = partialDrop ? mtPartialMatchStart : mtExactMatch;
            const String displayName = display ? display->GetFieldName() : String();
            if (!UseExprIndex()) {
                const Integer i = GetSearchIndex();
                TField* first = IndexFields(0);
                // The index leads with a field other than the displayed one, so the search goes by
                // the display field, and only when sequential search is enabled.
                if (i == 0 && first != display) {
                    if (FSeqSearchOptions.Contains(ssoEnabled)) InList = DoFindRecord(text, displayName, partial);
                } else if (i < 0) {
                    InList = DoFindRecord(text, FSearchField, partial);
                } else {
                    // A partial search takes the nearest entry. An exact one at position 1 or 2
                    // needs values for the index fields ahead of it, and takes them from the
                    // current record: at position 2 the key is field 0, field 1, then the text.
                    if (partialDrop) InList = kxFindNearest(text, i);
                    else if (i == 1) InList = kxFindKey({FieldText(IndexFields(0)), text});
                    else if (i == 2) InList = kxFindKey({FieldText(IndexFields(0)), FieldText(IndexFields(1)), text});
                    else InList = kxFindKey({text});
                    TypedInText = text;
                    FGrid->FDisplayValue = FieldText(IndexFields(i));
                }
            } else {
                TField* sf = lookup->FindField(FSearchField);
                // Text the field cannot take must leave here, before it is assigned to the field.
                if (!kxFieldIsValidValue(sf, text)) {
                    reattach();
                    return;
                }
                // The order matters: EditKey opens the key buffer, the assignment fills it in
                // place of the record, and GoToNearest moves to the closest entry.
                kxSetVariable(lookup, u"EditKey", Variant());
                sf->SetAsString(text);
                kxSetVariable(lookup, u"GoToNearest", Variant());
                FGrid->FDisplayValue = sf->GetAsString();
                // GoToNearest lands on a record whether or not it matches, so the text must be
                // found at the very start of the field, ignoring case.
                InList = AnsiUpperCase(sf->GetAsString()).find(AnsiUpperCase(text)) == 0;
            }
        }
        // The current record's values.
        FGrid->FValue = FieldText(FGrid->FValueFld);
        if (FGrid->FValueFld2) FGrid->FValue2 = FieldText(FGrid->FValueFld2);
        if (FGrid->FValueFld3) FGrid->FValue3 = FieldText(FGrid->FValueFld3);
        if (!dropped) FGrid->FHiliteRow = -1;
        // Completion: the found display text, the untyped rest selected.
        if (FShowMatchText && InList && FLastSearchKey != u"~~~~") {
            // The caret is read before the text is replaced. With "Sea" typed and the caret at 3,
            // finding "Seattle" sets the full text and selects 4 characters from position 3, so
            // the next key typed replaces "ttle".
            const Integer start = GetSelStart();
            const String typed = start == 0 ? GetText() : GetText().substr(0, size_t(start));
            SetText(FieldText(display));
            SetModified(true);
            SetSelStart(Integer(typed.size()));
            SetSelLength(Integer(GetText().size()) - Integer(typed.size()));
            if (!dropped) FGrid->FHiliteRow = 0;
        }
        // This stores the text after completion, "Seattle" rather than "Sea", and later keystrokes
        // are compared with that.
        FLastSearchKey = GetText();
        AutoDropIfPending(autoDrop);
    } catch (...) {
        reattach();
        throw;
    }
    reattach();
}

// ---- what starts a search

Boolean TkxDBCustomLookupCombo::IsValidChar(Word Key) {
    // Codes 8 and 46 are VK_BACK and VK_DELETE, which SearchOnKeyUp handles as deletions. Codes
    // 112 to 145 start no search.
    return Key == 8 || Key == 32 || Key == 46 || (Key >= 48 && Key <= 111) || Key > 145;
}

Boolean TkxDBCustomLookupCombo::NarrowsSearch() {
    TDataSet* lookup = GetLookupTable();
    if (!kxIsClass(lookup, u"TkxTable") || kxIsTableQuery(lookup)) return false;
    const Variant narrow = kxGetVariable(lookup, u"NarrowSearch");
    return !NoAnswer(narrow) && narrow.AsBoolean();
}

// Works out what the text will be once Key has been applied, and arms the timer only if that calls
// for a search. With "Seattle" and 4 characters selected from position 3, a typed r gives "Sear"
// and a backspace gives "Sea".
void TkxDBCustomLookupCombo::StartSearchTimer(Char Key) {
    String text = GetText();
    const Integer start = GetSelStart();
    const Integer length = GetSelLength();
    if (Key == Char(VK_BACK)) {
        if (length > 0) text.erase(size_t(start), size_t(length));
        else if (start > 0) text.erase(size_t(start - 1), 1);
    } else if (Key > 31) {
        text.replace(size_t(start), size_t(length), 1, Key);
    }
    // After a search on a single character, any key counts as a change, even if the text comes out
    // the same.
    const Boolean changes = text != FLastSearchKey || FLastSearchKey.size() == 1;
    const Boolean backspace = Key == Char(VK_BACK) && GetOptions().Contains(loSearchOnBackspace);
    if (!(((changes && Key > 31) || backspace) && (IsDroppedDown() || (FShowMatchText && CanEdit())))) return;
    // When a backspace empties the text of a table that narrows its search, the range is cancelled
    // at once and no search is scheduled.
    if (FShowMatchText && GetOptions().Contains(loSearchOnBackspace) && Key == Char(VK_BACK) && text.empty() &&
        NarrowsSearch()) {
        kxSetVariable(GetLookupTable(), u"FastCancelRange", Variant());
        return;
    }
    if (!FTimer) return;
    if (FSearchDelay > 0) FTimer->SetInterval(Cardinal(FSearchDelay));
    // Switching the timer off and on restarts its interval, so quick typing keeps postponing the
    // search until there is a pause.
    FTimer->SetEnabled(false);
    FTimer->SetEnabled(true);
}

// Runs the search step at once, without the timer, for a closed combo that completes or drops down
// by itself. True means the key was swallowed, and Key is then 0.
Boolean TkxDBCustomLookupCombo::SearchOnKeyUp(Word& Key) {
    const String text = GetText();
    if ((text != FLastSearchKey || FLastSearchKey.size() == 1) && IsValidChar(Key)) {
        const Boolean deletion = Key == VK_BACK || Key == VK_DELETE;
        if (FShowMatchText && deletion && text.empty() && NarrowsSearch())
            kxSetVariable(GetLookupTable(), u"FastCancelRange", Variant());
        // A closed drop-down list that may not be cleared swallows the deletion and skips the
        // search.
        if (deletion && !IsDroppedDown() && FStyle == csDropDownList && !FAllowClearKey) {
            Key = 0;
            return true;
        }
        // Deletions are excluded only from the first case below; with FAutoDropDown set, a
        // deletion that leaves some text still searches.
        const Boolean closed = !IsDroppedDown() && !text.empty();
        if ((closed && !FAutoDropDown && FShowMatchText && FStyle == csDropDown && !deletion) ||
            (closed && FAutoDropDown)) {
            UpdateSearchIndex(true);
            // The flag makes the step accept partial matches while the list is closed, and tells
            // AutoDropIfPending to open it. It is cleared if the search throws, so that no later
            // step drops the list because of a failed one.
            InAutoDropDown = true;
            try {
                OnEditTimerEvent(this);
            } catch (...) {
                InAutoDropDown = false;
                throw;
            }
        }
    }
    return false;
}

} // namespace velmora
