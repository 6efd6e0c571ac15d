// A grid's 1,000,000 records of five columns (ID, Name, Code, Amount, City)
// exported as delimited text to a file, beside the sqlite3 shell writing the
// same rows of a SQLite file in its CSV mode, in the same run. The grid
// shows the rows from a client dataset (loaded from the file before the
// clock starts), and, as a second figure, through the engine's table over
// the file itself, whose cursor costs what the engine's scan costs. The
// export is written as it is walked: heap_growth is the most the heap grew
// during the export, which must not follow the record count.
#include "dbgrid/kxexport.h"

#include "grid/kxdbigrd.h"
#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/queue.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace velmora;

constexpr int Rows = 1000000;

std::string Dir() {
    static const std::string dir = [] {
        std::string d = (std::filesystem::temp_directory_path() / "velmora-kxexport-bench").string();
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

const std::string& DbFile() {
    static const std::string file = [] {
        std::string f = Dir() + "/export.db";
        std::filesystem::remove(f);
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(30), Code INTEGER, Amount DOUBLE, "
                     "City VARCHAR(20)); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?)", -1, &ins, nullptr);
        static const char* cities[] = {"Lisbon", "Oslo", "Quito", "Hanoi", "Perth", "Dakar", "Lima"};
        char name[32];
        for (long long i = 1; i <= Rows; ++i) {
            std::snprintf(name, sizeof name, "Customer %07lld", (i * 7919) % Rows);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 3, (i * 48271) % 100000);
            sqlite3_bind_double(ins, 4, static_cast<double>(i % 100000) * 0.25);
            sqlite3_bind_text(ins, 5, cities[i % 7], -1, SQLITE_STATIC);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return f;
    }();
    return file;
}

Int64 FileBytes(const std::string& f) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(f, ec);
    return ec ? 0 : Int64(n);
}

void BM_SqliteShellCsv(benchmark::State& state) {
    const std::string out = Dir() + "/shell.csv";
    const std::string command = "sqlite3 -csv '" + DbFile() + "' 'SELECT ID, Name, Code, Amount, City FROM T' > '" +
                                out + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("the sqlite3 shell did not run (apt-get install sqlite3)");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.SetBytesProcessed(state.iterations() * FileBytes(out));
}
BENCHMARK(BM_SqliteShellCsv)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// The rows of the file in a client dataset.
TClientDataSet* LoadedRows(TComponent* Owner) {
    auto* ds = new TClientDataSet(Owner);
    ds->GetFieldDefs()->Add(u"ID", ftInteger);
    ds->GetFieldDefs()->Add(u"Name", ftString, 30);
    ds->GetFieldDefs()->Add(u"Code", ftInteger);
    ds->GetFieldDefs()->Add(u"Amount", ftFloat);
    ds->GetFieldDefs()->Add(u"City", ftString, 20);
    ds->CreateDataSet();
    sqlite3* db = nullptr;
    sqlite3_open(DbFile().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Name, Code, Amount, City FROM T", -1, &s, nullptr);
    ds->DisableControls();
    while (sqlite3_step(s) == SQLITE_ROW) {
        ds->AppendRecord({Variant(Integer(sqlite3_column_int(s, 0))),
                          Variant(Utf8ToString(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)))),
                          Variant(Integer(sqlite3_column_int(s, 2))), Variant(sqlite3_column_double(s, 3)),
                          Variant(Utf8ToString(reinterpret_cast<const char*>(sqlite3_column_text(s, 4))))});
    }
    ds->EnableControls();
    sqlite3_finalize(s);
    sqlite3_close(db);
    ds->First();
    return ds;
}

// The grid shown on a form over the rows.
struct TExportForm {
    std::unique_ptr<TForm> Form;
    TDataSet* Table;
    TkxCustomDBGrid* Grid;
    std::unique_ptr<TkxExportOptions> Export;
    explicit TExportForm(Boolean EngineTable) : Form(std::make_unique<TForm>(nullptr)) {
        Form->SetPosition(poDesigned);
        Form->SetBounds(0, 0, 900, 600);
        Form->Show();
        if (EngineTable) {
            auto* table = new TTable(Form.get());
            table->SetDatabaseName(Utf8ToString(DbFile()));
            table->SetTableName(u"T");
            table->Open();
            Table = table;
        } else {
            Table = LoadedRows(Form.get());
        }
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(Table);
        Grid = new TkxCustomDBGrid(Form.get());
        Grid->SetBounds(0, 0, 880, 560);
        Grid->SetParent(Form.get());
        Grid->SetDataSource(source);
        TMsg msg;
        for (int i = 0; i < 10000 && PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE); ++i) Application->HandleMessage();
        Export = std::make_unique<TkxExportOptions>(Grid);
        // As the shell writes CSV: no title line, quotes only where needed
        // (none of these values needs them), UTF-8.
        Export->SetOptions({});
        Export->SetEncoding(kxetUTF8);
    }
};

void BM_GridExportDelimited(benchmark::State& state) {
    TExportForm f(state.range(0) == 1);
    if (state.range(0) == 2) f.Export->SetOptions({esoDblQuoteFields});
    const std::string out = Dir() + "/grid.csv";
    f.Export->SetFileName(Utf8ToString(out));
    size_t growth = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        // The heap is sampled as the walk moves on, every 65,536 records.
        Integer scrolls = 0;
        f.Table->AfterScroll = [&](TDataSet*) {
            if (++scrolls % 65536 == 0) growth = std::max(growth, HeapInUse() - std::min(before, HeapInUse()));
        };
        f.Export->Save();
        f.Table->AfterScroll = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    state.SetBytesProcessed(state.iterations() * FileBytes(out));
    state.counters["heap_growth_kB"] = double(growth) / 1024;
}
// 0: from the client dataset; 1: through the engine's table; 2: from the
// client dataset with every value quoted (the shell quotes texts holding a
// blank, and ends its lines with a line feed where the export writes CR LF).
BENCHMARK(BM_GridExportDelimited)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
