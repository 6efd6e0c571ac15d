#include "edits/kxkeycb.h"

#include "foundation/kxcommon.h"
#include "foundation/kxintl.h"
#include "foundation/kxstr.h"
#include "platform/classes/publishing.h"
#include "platform/controls/dialogs.h"
#include "platform/data/datalink.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/casing.h"
#include "platform/windows/screen.h"
#include "platform/windows/services.h"
#include "platform/windows/timercomponent.h"

#include <vector>

namespace velmora {

VELMORA_PUBLISHED(TkxIncrementalSearch) {
    using Self = TkxIncrementalSearch;
    PublishEditMembers(r);
    r.Property(u"Text", &Self::GetText, &Self::SetText);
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

TkxIncrementalSearch::TkxIncrementalSearch(TComponent* AOwner)
    : TCustomEdit(AOwner), FDataLink(std::make_unique<TDataLink>()) {
    FTimer = new TTimer(this);
    FTimer->SetEnabled(false);
    FTimer->SetInterval(200);
    FTimer->OnTimer = [this](TObject* Sender) { OnEditTimerEvent(Sender); };
}

TkxIncrementalSearch::~TkxIncrementalSearch() = default;

TDataSource* TkxIncrementalSearch::GetDataSource() const { return FDataLink->GetDataSource(); }
void TkxIncrementalSearch::SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
TDataSet* TkxIncrementalSearch::DataSet() const { return GetDataSource() ? GetDataSource()->GetDataSet() : nullptr; }

void TkxIncrementalSearch::Clear() {
    TCustomEdit::Clear();
    LastValue.clear();
}

void TkxIncrementalSearch::PerformCustomSearch(const String& SearchField, const String& SearchValue,
                                               Boolean PerformLookup, Boolean& Found) {
    if (OnPerformCustomSearch && DataSet())
        OnPerformCustomSearch(this, DataSet(), SearchField, SearchValue, PerformLookup, Found);
}

namespace {

Boolean IsSearchKey(Word Key) {
    return Key == 8 || Key == 32 || Key == 46 || (Key >= 0x30 && Key <= 0x6F) || Key > 0x91;
}

Boolean VariableFlag(TObject* DataSet, const String& Name) {
    const Variant v = kxGetVariable(DataSet, Name);
    return !VarIsNull(v) && !VarIsEmpty(v) && v.AsBoolean();
}

// The definition the dataset's IndexName names; nil when none.
TIndexDef* NamedIndex(TIndexDefs* Defs, TDataSet* DataSet) {
    if (!Defs) return nullptr;
    const String name = kxGetIndexName(DataSet);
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
    if (f && f->GetDataType() == ftString && f->GetSize() > 0 && Integer(Value.size()) > f->GetSize())
        return Value.substr(0, size_t(f->GetSize()));
    return Value;
}

TLocateOptions Options(Boolean CaseSensitive) {
    return CaseSensitive ? TLocateOptions{loPartialKey} : TLocateOptions{loCaseInsensitive, loPartialKey};
}

class THourGlass {
public:
    THourGlass() { if (Screen) Screen->SetCursor(crHourGlass); }
    ~THourGlass() { if (Screen) Screen->SetCursor(crDefault); }
};

} // namespace

void TkxIncrementalSearch::KeyUp(Word& Key, TShiftState Shift) {
    TCustomEdit::KeyUp(Key, Shift);
    if (GetText() == LastValue || !IsSearchKey(Key)) return;
    TDataSet* ds = DataSet();
    if (FShowMatchText && (Key == 8 || Key == 46)) {
        if (ds && kxIsClass(ds, u"TkxTable") && VariableFlag(ds, u"NarrowSearch") && GetText().empty())
            kxSetVariable(ds, u"FastCancelRange", true);
        return;
    }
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
    if (FTimer->GetEnabled()) FTimer->SetEnabled(false);
    if (GetText() != LastValue) {
        FindValue();
        LastValue = GetText();
    }
}

void TkxIncrementalSearch::KeyPress(Char& Key) {
    TCustomEdit::KeyPress(Key);
    if (!FPictureMask.empty()) {
        kxApplyPictureMask(this, FPictureMask, FPictureMaskAutoFill, Key);
    } else if (FPictureMaskFromField) {
        const String field = FindSearchField();
        if (field.empty()) return;
        String mask;
        Boolean autoFill = true, use = true;
        kxPictureByField(DataSet(), field, false, mask, autoFill, use);
        if (!mask.empty()) kxApplyPictureMask(this, mask, autoFill, Key);
    }
}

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

void TkxIncrementalSearch::FindValue() {
    TDataSet* ds = DataSet();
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
        if (T.empty()) {
            ds->First();
            return;
        }
        if (TIndexDef* def = NamedIndex(defs, ds)) {
            cs = !def->GetOptions().Contains(ixCaseInsensitive);
            fromIndex = FirstPart(def->GetFields());
            if (name.empty()) name = fromIndex;
        }
    }
    if (FCaseSensitivity == kxcsCaseSensitive) cs = true;
    else if (FCaseSensitivity == kxcsCaseInsensitive) cs = false;
    const Boolean chosenCase = FCaseSensitivity != kxcsAutoDetect && cs;

    if (OnPerformCustomSearch) {
        name = !FSearchField.empty() ? FSearchField : FirstFieldName(ds);
        PerformCustomSearch(name, CutToField(ds, name, T), false, found);
    } else if (kxIsClass(ds, u"TTable")) {
        const Boolean query = kxIsTableQuery(ds);
        if (!query && defs && !defs->GetCount()) defs->Update();
        const Integer indexCount = kxGetIndexFieldCount(ds);
        const size_t lastSemicolon = T.rfind(u';');
        if (query && indexCount == 0) {
            name = !FSearchField.empty() ? FSearchField : FirstFieldName(ds);
            found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, chosenCase);
        } else if (FSearchField.find(u';') != String::npos && lastSemicolon != String::npos &&
                   lastSemicolon + 1 < T.size()) {
            found = LocateSeveral(ds, T, cs);
        } else {
            Integer k = 0;
            for (Integer i = 0; i < indexCount && !FSearchField.empty(); ++i)
                if (TField* f = kxGetIndexFields(ds, i); f && SameText(f->GetFieldName(), FSearchField)) k = i + 1;
            TField* first = indexCount > 0 ? kxGetIndexFields(ds, 0) : nullptr;
            if (indexCount > 0 && FCaseSensitivity == kxcsAutoDetect &&
                (k > 0 || FSearchField.empty() || (first && SameText(first->GetFieldName(), FSearchField)))) {
                found = kxTableFindNearest(ds, T, k);
            } else {
                name = !FSearchField.empty() ? FirstPart(FSearchField) : FirstFieldName(ds);
                found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, cs);
            }
        }
    } else {
        if (name.empty()) name = fromIndex;
        if (name.empty()) name = FirstPart(kxGetIndexFieldNames(ds));
        if (name.empty()) name = FirstFieldName(ds);
        TField* field = ds->FindField(name);
        if (field && kxFieldIsValidLocateValue(field, T)) {
            if (kxInternational && kxInternational->GetUseLocateMethodForSearch()) {
                THourGlass busy;
                const TLocateOptions options =
                    bde && FCaseSensitivity == kxcsAutoDetect ? TLocateOptions{loCaseInsensitive, loPartialKey}
                                                              : Options(cs);
                found = ds->Locate(name, T, options);
            } else {
                found = kxDataSetFindRecord(ds, T, name, mtPartialMatchStart, chosenCase);
            }
        }
    }

    if (OnAfterSearch) OnAfterSearch(this, found);
    if (FShowMatchText && found) {
        String text;
        if (name.empty()) {
            if (TField* f = kxGetIndexFieldCount(ds) > 0 ? kxGetIndexFields(ds, 0) : nullptr) text = f->GetAsString();
        } else {
            const std::vector<String> names = Split(name);
            for (size_t i = 0; i < names.size(); ++i) {
                TField* f = ds->FindField(names[i]);
                text += (i ? u";" : u"") + (f ? f->GetText() : String());
            }
        }
        SetText(text);
        SetSelStart(Integer(T.size()));
        SetSelLength(Integer(text.size()) - Integer(T.size()));
    }
}

Boolean TkxIncrementalSearch::LocateSeveral(TDataSet* DataSet, const String& T, Boolean CaseSensitive) {
    const std::vector<String> names = Split(FSearchField);
    const std::vector<String> parts = Split(T);
    Variant values = VarArrayCreate({0, Integer(names.size()) - 1}, varVariant);
    for (size_t i = 0; i < names.size(); ++i)
        values.PutElement({Integer(i)}, CutToField(DataSet, names[i], i < parts.size() ? parts[i] : String()));
    return DataSet->Locate(FSearchField, values, Options(CaseSensitive));
}

} // namespace velmora
