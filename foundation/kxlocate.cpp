/*
 * Moves a dataset to a record whose field matches a text, trying the quickest way first.
 * kxFindMatch answers from a table index when the field leads it; otherwise it opens a
 * TSearchScope and tests the first record, asks Locate or steps through the records. The index
 * branch runs before that scope exists and therefore keeps its own bookmark, while the later
 * branches rely on the scope to go back after a miss. kxDataSetFindRecord sits on top and skips
 * the search when the current record already fits.
 */
#include "foundation/kxlocate.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxsystem.h"
#include "platform/controls/dialogs.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/richtext/richedit.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/variant.h"
#include "platform/windows/screen.h"

#include <memory>

namespace velmora {

namespace {

// Both sides of a comparison must pass through here with the same flag, or "Smith" would be
// compared with "SMITH" and miss.
String Prepared(const String& Value, Boolean CaseSensitive) { return CaseSensitive ? Value : AnsiUpperCase(Value); }

// T is already prepared; Value is upper-cased here unless CaseSensitive.
Boolean Match(const String& Value, const String& T, TkxLocateMatchType MatchType, Boolean CaseSensitive) {
    const String v = Prepared(Value, CaseSensitive);
    switch (MatchType) {
    // Equal length plus a hit at position 1 means equality. The empty test lets an empty T match
    // an empty value without asking Pos about it.
    case mtExactMatch: return v.size() == T.size() && (T.empty() || Pos(T, v) == 1);
    // An empty T matches nothing in the partial modes. With v "SMITHSON", T "SMITH" is found at 1
    // and passes here; T "SON" is found at 6 and passes only the test below.
    case mtPartialMatchStart: return !T.empty() && Pos(T, v) == 1;
    case mtPartialMatchAny: return !T.empty() && Pos(T, v) > 0;
    }
    return false;
}

Boolean IsMemo(TField* Field) { return Field->GetDataType() == ftMemo; }

// Chooses the fields whose exact search compares numbers. Integer types are not listed, so they
// are compared as text.
Boolean FloatingType(TField* Field) {
    switch (Field->GetDataType()) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
    case ftSingle: return true;
    default: return false;
    }
}

// The hidden rich edit that turns rich text into plain text, with its
// stream. It has no owner: the search needs no form to be active to compare
// rich text.
struct TPlainTextReader {
    // Both start null and are handed to RichEditTextToPlainText on each call; what they point to
    // at the end belongs to this struct, so it must not be copied.
    TCustomRichEdit* Reader = nullptr;
    TStream* Stream = nullptr;
    ~TPlainTextReader() {
        delete Reader;
        delete Stream;
    }
    String Text(const String& Rtf) { return RichEditTextToPlainText(nullptr, Rtf, Reader, Stream); }
};

// A null RichEdit means a plain memo, whose text is compared as stored.
Boolean MemoMatch(TField* Field, const String& T, TPlainTextReader* RichEdit, Boolean CaseSensitive,
                  TkxLocateMatchType MatchType) {
    const String text = RichEdit ? RichEdit->Text(Field->GetAsString()) : Field->GetAsString();
    return Match(text, T, MatchType, CaseSensitive);
}

// True when the current index has a definition and its first field exists in the dataset. For the
// fields "LastName;FirstName" only "LastName" is looked up.
Boolean ValidIndexField(TDataSet* DataSet) {
    TIndexDefs* defs = nullptr;
    if (!kxGetIndexDefs(DataSet, defs) || !defs) return false;
    const String name = AnsiUpperCase(kxGetIndexName(DataSet));
    for (Integer i = 0; i < defs->GetCount(); ++i) {
        TIndexDef* def = defs->GetItems(i);
        if (AnsiUpperCase(def->GetName()) != name) continue;
        const String fields = def->GetFields();
        const auto semicolon = fields.find(u';');
        return DataSet->FindField(semicolon == String::npos ? fields : fields.substr(0, semicolon)) != nullptr;
    }
    return false;
}

Boolean AsAnswer(const Variant& V) { return !VarIsNull(V) && !VarIsEmpty(V) && V.AsBoolean(); }

// The float comparison of an exact search: T must be a number and V not
// empty; the values are compared for exact equality.
Boolean FloatMatch(const String& V, const String& T) {
    // T is checked first because StrToFloat raises on text that is no number. As numbers, "1.50"
    // equals "1.5".
    if (!kxStrToFloat(T) || V.empty()) return false;
    Extended value = 0;
    return TryStrToFloat(V, value) && value == StrToFloat(T);
}

// What steps from the general search on hold, undone once whatever happens:
// disabled controls, the hourglass, the starting record, the rich-text reader.
class TSearchScope {
public:
    explicit TSearchScope(TDataSet* DataSet) : FDataSet(DataSet), FBookmark(DataSet->GetBookmark()) {
        if (Screen) Screen->SetCursor(crHourGlass);
    }
    // Destructors are noexcept by default, so the rethrow below would end the program without
    // noexcept(false).
    ~TSearchScope() noexcept(false) {
        try {
            // A match on the first record returns before controls are disabled; the flag keeps the
            // enable and disable calls paired.
            if (FDisabled) FDataSet->EnableControls();
            if (Screen) Screen->SetCursor(crDefault);
            if (!Found && !FBookmark.empty()) FDataSet->GotoBookmark(FBookmark);
        } catch (...) {
            // Restoring must not replace the error that is already passing.
            if (!std::uncaught_exceptions()) throw;
        }
        FDataSet->FreeBookmark(FBookmark);
    }
    TSearchScope(const TSearchScope&) = delete;
    TSearchScope& operator=(const TSearchScope&) = delete;

    void DisableControls() {
        FDataSet->DisableControls();
        FDisabled = true;
    }

    Boolean Found = false;
    std::unique_ptr<TPlainTextReader> RichEdit;

private:
    TDataSet* FDataSet;
    TBookmark FBookmark;
    Boolean FDisabled = false;
};

} // namespace

Boolean kxFindMatch(Boolean FromBeginning, TDataSet* DataSet, const String& SearchField, const String& SearchValue,
                    TkxLocateMatchType MatchType, Boolean CaseSensitive, Boolean UseLocateMethod) {
    DataSet->CheckBrowseMode();
    TField* field = DataSet->FindField(SearchField);
    if (!field) {
        MessageDlg(u"Field " + SearchField + u" not found.", mtWarning, TMsgDlgButtons{mbOK}, 0);
        return false;
    }
    // Brings the underlying cursor to the active record, so that the search starts from the record
    // the user sees.
    DataSet->UpdateCursorPos();
    const String T = Prepared(SearchValue, CaseSensitive);
    Boolean limitToNext = false;

    if (kxIsClass(DataSet, u"TkxTable") && !kxIsTableQuery(DataSet) && !IsMemo(field)) {
        TIndexDefs* defs = nullptr;
        if (kxGetIndexDefs(DataSet, defs) && defs) defs->Update();
        const Integer n = kxGetIndexFieldCount(DataSet);
        TField* f0 = n > 0 ? kxGetIndexFields(DataSet, 0) : nullptr;
        // The lookups pass a single key value, which is compared with the leading index field, so
        // the searched field must be that one.
        const Boolean isF0 = f0 && AnsiUpperCase(f0->GetFieldName()) == AnsiUpperCase(field->GetFieldName());
        const String current = Prepared(field->GetAsString(), CaseSensitive);
        const Boolean sameCase = kxDataSetIsCaseSensitiveIndex(DataSet) == CaseSensitive;
        // When the current record already equals T and the search goes on from it, a key lookup
        // could land on the same key again. That case falls through to the scan, which steps to
        // the next record.
        if (MatchType == mtExactMatch && n > 0 && ValidIndexField(DataSet) && isF0 &&
            (current != T || FromBeginning) && field->GetDataType() != ftBoolean &&
            (field->GetDataType() != ftString || sameCase)) {
            // A key the table does not hold leaves it where it was.
            const TBookmark start = DataSet->GetBookmark();
            const Boolean found = AsAnswer(kxGetVariableWithParams2(DataSet, u"FindKey", {T}, {}));
            if (!found) DataSet->GotoBookmark(start);
            return found;
        }
        if (MatchType == mtPartialMatchStart && n > 0 && ValidIndexField(DataSet) && isF0 &&
            field->GetDataType() == ftString && sameCase) {
            // In index order, values sharing a prefix lie together. If the current record matches,
            // either the next one does too or no later one will, so the scan may stop after one
            // step.
            limitToNext = true;
            if (!Match(f0->GetAsString(), T, MatchType, CaseSensitive) || FromBeginning) {
                // T sorts before the current value, so its matches lie behind: with T "BA" on a
                // record "CA", a forward search has nothing to find.
                if (!FromBeginning && CompareStr(T, Prepared(f0->GetAsString(), CaseSensitive)) < 0) return false;
                // The nearest key need not start with T: then the table
                // goes back to where the search began.
                const TBookmark start = DataSet->GetBookmark();
                kxGetVariableWithParams2(DataSet, u"FindNearest", {T}, {});
                const Boolean found = Match(f0->GetAsString(), T, MatchType, CaseSensitive);
                if (!found) DataSet->GotoBookmark(start);
                return found;
            }
        }
    }

    // Must precede First, since the bookmark it takes is the record to return to after a miss.
    TSearchScope scope(DataSet);
    auto applyMatch = [&] {
        DataSet->UpdateCursorPos();
        DataSet->Resync(TResyncMode{rmExact, rmCenter});
        scope.Found = true;
    };
    if (FromBeginning) DataSet->First();
    const Boolean memo = IsMemo(field);
    if (memo && kxIsRichEditField(field, true)) scope.RichEdit = std::make_unique<TPlainTextReader>();
    // An empty T is left to the text comparison, where it matches an empty field.
    const Boolean floatExact = FloatingType(field) && MatchType == mtExactMatch && !T.empty();

    // The loops below move before they compare, so the first record has to be tested here.
    if (FromBeginning) {
        Boolean matched;
        if (memo) matched = MemoMatch(field, T, scope.RichEdit.get(), CaseSensitive, MatchType);
        else if (floatExact) matched = kxStrToFloat(T) && !field->GetIsNull() && field->GetAsFloat() == StrToFloat(T);
        else matched = Match(field->GetAsString(), T, MatchType, CaseSensitive);
        if (matched) {
            applyMatch();
            return true;
        }
    }

    scope.DisableControls();
    if (memo) {
        while (!DataSet->GetEof()) {
            DataSet->Next();
            if (DataSet->GetEof()) break;
            if (MemoMatch(field, T, scope.RichEdit.get(), CaseSensitive, MatchType)) {
                applyMatch();
                break;
            }
        }
        return scope.Found;
    }

    const Boolean ado = kxIsClass(DataSet, u"TCustomADODataSet") && kxInternational &&
                        kxInternational->GetADO()->GetUseLocateWhenFindingValue();
    // Locate searches the whole dataset, so it serves only searches from the beginning. It gets
    // the unprepared SearchValue, with case and prefix handling passed as options, and its miss is
    // final: no scan follows.
    if (FromBeginning && (MatchType == mtExactMatch || MatchType == mtPartialMatchStart) &&
        !field->GetCalculated() && !field->GetLookup() && (ado || UseLocateMethod)) {
        TLocateOptions options;
        if (!CaseSensitive) options.Include(loCaseInsensitive);
        if (MatchType == mtPartialMatchStart) options.Include(loPartialKey);
        if (DataSet->Locate(SearchField, SearchValue, options)) applyMatch();
        return scope.Found;
    }

    // Answers false at the end without touching V, so the last record is not compared twice.
    auto nextValue = [&](String& V) {
        if (DataSet->GetEof()) return false;
        DataSet->Next();
        if (DataSet->GetEof()) return false;
        V = field->GetAsString();
        return true;
    };
    String V;
    while (nextValue(V)) {
        const Boolean matched = floatExact ? FloatMatch(V, T) : Match(V, T, MatchType, CaseSensitive);
        if (matched) {
            applyMatch();
            break;
        }
        if (limitToNext) break;
    }
    return scope.Found;
}

// The current record is accepted on full equality, whatever MatchType says. FieldByName raises on
// a missing field, before kxFindMatch could show its warning.
Boolean kxDataSetFindRecord(TDataSet* DataSet, const String& KeyValue, const String& LookupField,
                            TkxLocateMatchType MatchType, Boolean CaseSensitive) {
    const String current = DataSet->FieldByName(LookupField)->GetAsString();
    const Boolean alreadyFound =
        CaseSensitive ? current == KeyValue : LowerCase(current) == LowerCase(KeyValue);
    if (alreadyFound) return true;
    return kxFindMatch(true, DataSet, LookupField, KeyValue, MatchType, CaseSensitive, false);
}

} // namespace velmora
