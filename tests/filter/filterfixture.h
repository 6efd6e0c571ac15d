// What the filter tests share: the people table, kept both as a client
// dataset and as a SQLite table of the engine; a stand-in of the filter
// window whose answer a test scripts; and a stand-in of the pack's table on
// the engine's TTable that answers the range variables by name.
#pragma once

#include "filter/kxfltdlg.h"
#include "filter/kxfltdum.h"
#include "foundation/kxcommon.h"
#include "platform/classes/publishing.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"
#include "tests/support/datasetbuilder.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora::filtertest {

// A window that shows nothing: it answers OK or Cancel as scripted and may
// change its copy of the criteria first.
class TScriptedWindow : public IkxFilterWindow {
public:
    TScriptedWindow(TkxFilterDialog* Dialog, Boolean Ok, Boolean Changed,
                    std::function<void(TList*)> Edit)
        : FOk(Ok), FChanged(Changed), FEdit(std::move(Edit)) {
        kxFilterCopyList(Dialog->GetPrimaryDataSet(), Dialog->FieldInfo.get(), &FList);
        Dialog->InitFields();
    }
    ~TScriptedWindow() override {
        TList empty;
        kxFilterCopyList(nullptr, &empty, &FList);
    }
    TkxFilterDlg* GetForm() override { return nullptr; }
    Boolean ShowModal() override {
        ++Shown;
        if (FEdit) FEdit(&FList);
        return FOk;
    }
    Boolean GetFilterChanged() override { return FChanged; }
    TList* GetFieldInfo() override { return &FList; }

    static inline Integer Shown = 0;

private:
    Boolean FOk;
    Boolean FChanged;
    std::function<void(TList*)> FEdit;
    TList FList;
};

// Installs a window factory for the test's lifetime; what the window is
// made with is recorded.
struct TWindowScript {
    Boolean Ok = true;
    Boolean Changed = true;
    std::function<void(TList*)> Edit;
    Boolean Sizeable = false;
    String Caption;
    TWindowScript() {
        TScriptedWindow::Shown = 0;
        kxSetFilterWindowFactory([this](TkxFilterDialog* Dialog, Boolean ASizeable, const String& ACaption) {
            Sizeable = ASizeable;
            Caption = ACaption;
            return std::unique_ptr<IkxFilterWindow>(new TScriptedWindow(Dialog, Ok, Changed, Edit));
        });
    }
    ~TWindowScript() { kxSetFilterWindowFactory(nullptr); }
};

inline TkxFieldInfo* AddCriterion(TkxFilterDialog* Dialog, const String& Field, TkxFilterMatchType Match,
                                  const String& Value, const String& Min = String(), const String& Max = String(),
                                  Boolean CaseSensitive = false, Boolean NonMatching = false) {
    TkxFieldInfo* info = Dialog->AddFieldInfo();
    info->FieldName = Field;
    info->DisplayLabel = Field;
    info->MatchType = Match;
    info->FilterValue = Value;
    info->MinValue = Min;
    info->MaxValue = Max;
    info->CaseSensitive = CaseSensitive;
    info->NonMatching = NonMatching;
    return info;
}

// The IDs of the records a dataset passes, in order.
inline std::vector<Integer> Ids(TDataSet* DataSet) {
    std::vector<Integer> ids;
    DataSet->First();
    while (!DataSet->GetEof()) {
        ids.push_back(DataSet->FieldByName(u"ID")->GetAsInteger());
        DataSet->Next();
    }
    DataSet->First();
    return ids;
}

// What a plain comparison passes: the value's tokens, joined by the
// operator word it holds, each compared whole or as a start.
inline std::vector<Integer> PlainMatches(const std::vector<String>& Names, const String& Value, Boolean Start) {
    TkxFieldOperators ops;
    Boolean isOr = false, isAnd = false;
    const String op = kxGetFilterOperator(Value, &ops, isOr, isAnd);
    std::vector<String> tokens;
    Integer pos = 1;
    do {
        String t = kxGetFilterToken(Value, op, pos);
        tokens.push_back(Trim(t));
    } while (pos != -1);
    std::vector<Integer> ids;
    for (size_t i = 0; i < Names.size(); ++i) {
        Integer hits = 0;
        for (const String& t : tokens)
            if (Start ? Names[i].compare(0, t.size(), t) == 0 : Names[i] == t) ++hits;
        if (isAnd ? hits == Integer(tokens.size()) : hits > 0) ids.push_back(Integer(i) + 1);
    }
    return ids;
}

inline const std::vector<String>& InjectionValues() {
    static const std::vector<String> values = {u"a' OR '1'='1", u"x'; DELETE FROM T; --",
                                               u"x'\") UNION SELECT 1 --", u"1);DELETE FROM T;--", u"'", u"''",
                                               u"[Name]", u"a' and '1'='1", u"%'--"};
    return values;
}

// The pack's table as the filter sees it by name, on an engine table: the
// index and range variables, answered through TTable's own keys and ranges.
// Every range call is logged ("SetRange(a|b)").
class TkxTable : public TTable {
    VELMORA_CLASS_PUBLISHED(TkxTable, TTable)
public:
    explicit TkxTable(TComponent* AOwner) : TTable(AOwner) {}

    Variant GetVariable(const String& Name) {
        const String n = UpperCase(Name);
        if (n == u"INDEXFIELDCOUNT") return GetIndexFieldCount();
        if (n == u"INDEXFIELDNAME") return GetIndexFieldCount() > 0 ? GetIndexFields(0)->GetFieldName() : String();
        return Variant();
    }
    Variant GetVariableWithParams(const String& Name, const Variant& Params) {
        if (UpperCase(Name) != u"FIELDSTOINDEXWITHCASE") return Variant();
        const String field = Params.GetElement({0}).AsString();
        const Boolean cs = Params.GetElement({1}).AsBoolean();
        UpdateIndexDefs();
        for (Integer i = 0; i < GetIndexDefs()->GetCount(); ++i) {
            TIndexDef* d = GetIndexDefs()->GetItems(i);
            const Boolean ci = d->GetOptions().Contains(ixCaseInsensitive);
            if (SameText(SplitFieldNames(d->GetFields()).front(), field) && ci != cs) return d->GetName();
        }
        return String(u"?");
    }
    Variant GetVariableWithParams2(const String& Name, TOpenArray Start, TOpenArray End) {
        const String n = UpperCase(Name);
        std::vector<Variant> s, e;
        for (const TVarRec& v : Start) s.push_back(v.VString());
        for (const TVarRec& v : End) e.push_back(v.VString());
        if (n == u"SETRANGE") {
            Log.push_back(u"SetRange(" + s[0].AsString() + u"|" + e[0].AsString() + u")");
            SetRange(s, e);
        } else if (n == u"KXSETRANGESTART") {
            Log.push_back(u"kxSetRangeStart(" + s[0].AsString() + u")");
            SetRangeStart();
            GetIndexFields(0)->SetAsString(s[0].AsString());
            ApplyRange();
        }
        return Variant();
    }
    TObject* GetVariableObject(const String& Name, const Variant& Param) {
        if (UpperCase(Name) == u"INDEXFIELDS") return GetIndexFields(Param.AsInteger());
        return nullptr;
    }
    void SetVariable(const String& Name, const Variant& Value) {
        const String n = UpperCase(Name);
        Log.push_back(Name);
        if (n == u"INDEXNAME") SetIndexName(Value.AsString());
        else if (n == u"SETRANGESTART") SetRangeStart();
        else if (n == u"SETRANGEEND") SetRangeEnd();
        else if (n == u"APPLYRANGE") ApplyRange();
        else if (n == u"FASTCANCELRANGE") CancelRange();
    }
    std::vector<String> Log;
};

inline void TkxTable::VelmoraDefinePublished(const ::velmora::TClassInfo& ci) {
    ::velmora::TPublishedBuilder<TkxTable> builder(ci);
    VelmoraPublished(builder);
}
inline void TkxTable::VelmoraPublished(::velmora::TPublishedBuilder<TkxTable>& r) {
    r.Method(u"GetVariable", &TkxTable::GetVariable);
    r.Method(u"GetVariableWithParams", &TkxTable::GetVariableWithParams);
    r.Method(u"GetVariableWithParams2", &TkxTable::GetVariableWithParams2);
    r.Method(u"GetVariableObject", &TkxTable::GetVariableObject);
    r.Method(u"SetVariable", &TkxTable::SetVariable);
}

// A folder for the SQLite files, the engine sessions emptied afterwards.
class FilterTest : public test::VelmoraTest {
protected:
    void SetUp() override {
        VelmoraTest::SetUp();
        FFolder = std::make_unique<test::TTempFolder>("velmora-filter");
        FOwner = std::make_unique<TComponent>(nullptr);
        kxSetFilterWindowFactory(nullptr);
        kxSetFilterDialogViewProc(nullptr);
    }
    void TearDown() override {
        FOwner.reset();
        ResetSessions();
        FFolder.reset();
        kxSetFilterWindowFactory(nullptr);
        kxSetFilterDialogViewProc(nullptr);
        VelmoraTest::TearDown();
    }
    String File() const { return Utf8ToString((std::filesystem::path(FFolder->GetPath()) / "filter.db").string()); }
    Integer Sql(const String& Text) { return Session()->OpenDatabase(File())->Execute(Text); }

    TkxFilterDialog* Dialog(TDataSet* DataSet) {
        auto* source = new TDataSource(FOwner.get());
        source->SetDataSet(DataSet);
        auto* dialog = new TkxFilterDialog(FOwner.get());
        dialog->SetDataSource(source);
        return dialog;
    }

    std::unique_ptr<test::TTempFolder> FFolder;
    std::unique_ptr<TComponent> FOwner;
};

} // namespace velmora::filtertest
