// A compiled expression filter over 1,000,000 rows, beside SQLite evaluating
// the same WHERE in the same run: the filter text compiled to the engine's
// expression, installed on a table's cursor and interpreted per row while
// the dataset reads every record it keeps; and SQLite's own statement with
// the condition, stepping the rows it keeps and reading the same fields.
#include "datasets/kxfilter.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using namespace velmora;

constexpr int Rows = 1000000;

// The condition, as the pack's filter text and as SQL.
const char16_t* const FilterText = u"Age > 40 AND (Name = \"Name 0000007\" OR Amount < 100000)";
const char* const Where = "Age > 40 AND (Name = 'Name 0000007' OR Amount < 100000)";

const std::string& DbFile() {
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "velmora-kxfilter-bench").string();
        std::filesystem::create_directories(dir);
        std::string f = dir + "/bench.db";
        std::filesystem::remove(f);
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        sqlite3_exec(db,
                     "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(30), Age INTEGER, Amount DOUBLE); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
        char name[32];
        for (long long i = 1; i <= Rows; ++i) {
            std::snprintf(name, sizeof name, "Name %07lld", (i * 7919) % Rows);
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_text(ins, 2, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 3, (i * 48271) % 90);
            sqlite3_bind_double(ins, 4, static_cast<double>(i) * 0.25);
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

void BM_CompiledFilterScan(benchmark::State& state) {
    TTable t(nullptr);
    t.SetDatabaseName(Utf8ToString(DbFile()));
    t.SetTableName(u"T");
    t.Open();
    hDBIFilter f = nullptr;
    if (!kxSetFilter(FilterText, &t, f, false)) state.SkipWithError("the filter did not compile");
    TField* id = t.FieldByName(u"ID");
    TField* age = t.FieldByName(u"Age");
    Int64 kept = 0;
    for (auto _ : state) {
        Int64 sum = 0;
        kept = 0;
        for (t.First(); !t.Eof(); t.Next()) {
            sum += id->GetAsInteger() + age->GetAsInteger();
            ++kept;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_CompiledFilterScan)->Unit(benchmark::kMillisecond);

void BM_SqliteWhereScan(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open(DbFile().c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, (std::string("SELECT ID, Age FROM T WHERE ") + Where).c_str(), -1, &s, nullptr);
    Int64 kept = 0;
    for (auto _ : state) {
        Int64 sum = 0;
        kept = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 1);
            ++kept;
        }
        sqlite3_reset(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_SqliteWhereScan)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
