// One search keystroke of a lookup combo on a 1,000,000-row lookup table of
// the engine, indexed on the name searched: the step the combo runs as a
// typed key comes up (the table moved to the first name starting with the
// text, the text completed). Beside it, in the same run, the engine's own
// indexed lookup of the same names (FindNearest on the same index), the
// floor the combo's search stands on.
#include "lookup/kxdblook.h"

#include "platform/classes/stringlist.h"
#include "platform/classes/unitinit.h"
#include "platform/controls/forms.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/queue.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace velmora;

constexpr int Rows = 1000000;

String S(const std::string& Text) { return Utf8ToString(Text); }

const std::string& DbFile() {
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "velmora-lookup-bench").string();
        std::filesystem::create_directories(dir);
        std::string f = dir + "/customers.db";
        std::filesystem::remove(f);
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE Customers (CustNo INTEGER PRIMARY KEY, Name VARCHAR(20)); BEGIN", nullptr,
                     nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO Customers VALUES (?, ?)", -1, &ins, nullptr);
        char name[32];
        for (long long i = 1; i <= Rows; ++i) {
            std::snprintf(name, sizeof name, "Name %07lld", (i * 7919) % Rows);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT; CREATE INDEX ByName ON Customers (Name); PRAGMA journal_mode=WAL", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
        return f;
    }();
    return file;
}

// Typed texts: a prefix of 100 existing names, different at every keystroke.
std::vector<String> Texts() {
    std::mt19937 rnd(7);
    std::vector<String> t(1024);
    char name[32];
    for (String& s : t) {
        std::snprintf(name, sizeof name, "Name 0%04u", unsigned(rnd() % 10000));
        s = S(name);
    }
    return t;
}

void Pump() {
    TMsg msg;
    for (int i = 0; i < 10000 && PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE); ++i) Application->HandleMessage();
}

TTable* OpenCustomers(TComponent* Owner) {
    auto* t = new TTable(Owner);
    t->SetDatabaseName(S(DbFile()));
    t->SetTableName(u"Customers");
    t->SetIndexName(u"ByName");
    t->Open();
    return t;
}

void BM_LookupComboKeystroke(benchmark::State& state) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);
    form->Show();
    TTable* table = OpenCustomers(form.get());
    auto* combo = new TkxDBLookupCombo(form.get());
    combo->SetBounds(10, 10, 200, 25);
    combo->SetParent(form.get());
    combo->GetSelected()->Add(u"Name\t20\tName");
    combo->SetLookupTable(table);
    combo->SetLookupField(u"CustNo");
    combo->SetShowMatchText(true);
    // Argument 1: a case-sensitive search, which the index can serve.
    if (state.range(0) == 1) combo->SetSeqSearchOptions({ssoEnabled, ssoCaseSensitive});
    combo->SetFocus();
    Pump();
    const std::vector<String> texts = Texts();
    size_t i = 0;
    Integer found = 0;
    for (auto _ : state) {
        combo->SetText(texts[i++ & 1023]);
        combo->SetSelStart(Integer(combo->GetText().size()));
        // What the key-up runs: a step from typing, forgetting the last key.
        combo->FLastSearchKey.clear();
        combo->InAutoDropDown = true;
        combo->OnEditTimerEvent(combo);
        combo->InAutoDropDown = false;
        found += combo->InList ? 1 : 0;
    }
    state.counters["found"] = double(found) / double(state.iterations());
    form.reset();
    ResetSessions();
}
BENCHMARK(BM_LookupComboKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_EngineFindNearest(benchmark::State& state) {
    TComponent owner(nullptr);
    TTable* table = OpenCustomers(&owner);
    TField* name = table->FieldByName(u"Name");
    const std::vector<String> texts = Texts();
    size_t i = 0;
    Integer found = 0;
    for (auto _ : state) {
        const String& text = texts[i++ & 1023];
        table->FindNearest({Variant(text)});
        found += name->GetAsString().starts_with(text) ? 1 : 0;
    }
    state.counters["found"] = double(found) / double(state.iterations());
    delete table;
    ResetSessions();
}
BENCHMARK(BM_EngineFindNearest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    RunUnitInitialization();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RunUnitFinalization();
    return 0;
}
