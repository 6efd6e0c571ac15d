// The engine datasets beside SQLite's own prepared statements, in the same
// run, on a file of 1,000,000 rows (ID, Code, Name, Amount): a scan reading
// every field, an indexed FindKey, and appending 100,000 rows in one
// transaction. Each pair names the raw figure it is measured against.
#include "platform/data/datalink.h"
#include "platform/dbengine/dbtables.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace velmora;

// The fill, Keys() and the items-processed figures of both scans share this count, so a key drawn
// from 1 to Rows belongs to a row that was inserted.
constexpr int Rows = 1000000;

// The static's initializer builds the file once per process, on the first call. The library may
// call a benchmark function several times while it settles the iteration count, and those calls
// must not rebuild a million rows. Callers reach it in their setup, before the timed loop.
const std::string& DbFile() {
    static const std::string file = [] {
        std::string dir = (std::filesystem::temp_directory_path() / "velmora-dbengine-bench").string();
        std::filesystem::create_directories(dir);
        std::string f = dir + "/bench.db";
        // A file left by an earlier run would make CREATE TABLE fail and the inserts collide on
        // ID.
        std::filesystem::remove(f);
        sqlite3* db = nullptr;
        sqlite3_open(f.c_str(), &db);
        // T is the table the scans and lookups read. A and R have the same columns, so the append
        // through TTable (A) and the raw one (R) write alike without sharing rows. The negative
        // cache_size counts KiB, about 200 MB, and holds for this connection only. The closing
        // BEGIN puts the whole fill into one transaction.
        sqlite3_exec(db,
                     "PRAGMA cache_size=-200000; CREATE TABLE T (ID INTEGER PRIMARY KEY, Code INTEGER NOT NULL, "
                     "Name VARCHAR(30), Amount DOUBLE); CREATE TABLE A (ID INTEGER PRIMARY KEY, Code INTEGER, "
                     "Name VARCHAR(30), Amount DOUBLE); CREATE TABLE R (ID INTEGER PRIMARY KEY, Code INTEGER, "
                     "Name VARCHAR(30), Amount DOUBLE); BEGIN",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
        char name[32];
        for (Int64 i = 1; i <= Rows; ++i) {
            // 7919 shares no factor with 1,000,000, so each row gets a different name, scattered
            // against the ID order: row 1 is "Name 0007919" and row 127 is "Name 0005713" (1005713
            // less 1000000).
            std::snprintf(name, sizeof name, "Name %07lld", static_cast<long long>((i * 7919) % Rows));
            sqlite3_bind_int64(ins, 1, i);
            // The modulus is prime and larger than Rows, so no two rows get the same Code, which
            // the unique index created below depends on. Row 1 gets 48271, and row 44489 is the
            // first to wrap, to 44872. The product passes 32 bits, hence the Int64 counter. Keys()
            // repeats this formula and must change with it.
            sqlite3_bind_int64(ins, 2, (i * 48271) % 2147483647);
            sqlite3_bind_text(ins, 3, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, static_cast<double>(i) * 0.25);
            sqlite3_step(ins);
            // A statement that has been stepped must be reset before its parameters can be bound
            // again.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        // Built with a rollback journal; browsed in WAL mode, as the engine
        // opens its files.
        sqlite3_exec(db, "COMMIT; CREATE UNIQUE INDEX ByCode ON T (Code); PRAGMA journal_mode=WAL", nullptr, nullptr,
                     nullptr);
        // WAL mode is recorded in the file itself, so connections opened later start in it.
        sqlite3_close(db);
        return f;
    }();
    return file;
}

// Gives each caller a connection of its own, which the caller closes after finalizing its
// statements; sqlite3_close refuses while one is still open.
sqlite3* RawDb() {
    sqlite3* db = nullptr;
    sqlite3_open(DbFile().c_str(), &db);
    return db;
}

// ---- scan: every field of every row

void BM_RawScan(benchmark::State& state) {
    sqlite3* db = RawDb();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Code, Name, Amount FROM T", -1, &s, nullptr);
    for (auto _ : state) {
        Int64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            sum += sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 1);
            // Asking for UTF-16 makes SQLite convert its stored UTF-8, so that conversion is part
            // of the raw figure.
            const void* t = sqlite3_column_text16(s, 2);
            // The length is read after the text16 call, so it describes the converted text. It
            // counts bytes: a 12-character name adds 24, plus 1 for the non-null pointer.
            // BM_TableScan adds size() instead, so the two sums are not meant to agree.
            sum += sqlite3_column_bytes16(s, 2) + (t != nullptr);
            sum += static_cast<Int64>(sqlite3_column_double(s, 3));
        }
        sqlite3_reset(s);
        // Keeps the compiler from dropping the column reads whose only result is this sum.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond);

void BM_TableScan(benchmark::State& state) {
    TTable t(nullptr);
    t.SetDatabaseName(S(DbFile()));
    t.SetTableName(u"T");
    t.Open();
    // The fields are looked up once, outside the loop, so the scan times reading values and not
    // searching for names.
    TField* id = t.FieldByName(u"ID");
    TField* code = t.FieldByName(u"Code");
    TField* name = t.FieldByName(u"Name");
    TField* amount = t.FieldByName(u"Amount");
    for (auto _ : state) {
        Int64 sum = 0;
        for (t.First(); !t.GetEof(); t.Next()) {
            sum += id->GetAsInteger() + code->GetAsInteger();
            sum += static_cast<Int64>(name->GetAsString().size());
            sum += static_cast<Int64>(amount->GetAsFloat());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}
BENCHMARK(BM_TableScan)->Unit(benchmark::kMillisecond);

// ---- indexed lookup of random keys

std::vector<Int64> Keys() {
    // The fixed seed gives each lookup benchmark the same 4096 keys in the same order, so their
    // times compare like with like.
    std::mt19937 rnd(11);
    std::vector<Int64> k(4096);
    // Draws a row's ID, then applies the fill's formula to get that row's Code: ID 2 gives 96542.
    // Every key therefore exists, though one may occur twice.
    for (Int64& v : k) v = (Int64(1 + rnd() % Rows) * 48271) % 2147483647;
    return k;
}

void BM_RawLookup(benchmark::State& state) {
    sqlite3* db = RawDb();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Code, Name, Amount FROM T WHERE Code = ?", -1, &s, nullptr);
    std::vector<Int64> keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        // The mask works because the key count is a power of two: after index 4095, 4096 & 4095 is
        // 0 and the keys start over.
        sqlite3_bind_int64(s, 1, keys[i++ & 4095]);
        // Code is unique, so one step yields the only possible row.
        if (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
            benchmark::DoNotOptimize(sqlite3_column_text16(s, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(s, 3));
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_RawLookup);

void BM_TableFindKey(benchmark::State& state) {
    TTable t(nullptr);
    t.SetDatabaseName(S(DbFile()));
    t.SetTableName(u"T");
    // The keys are Code values, so the table has to be ordered by ByCode and not by its primary
    // key.
    t.SetIndexName(u"ByCode");
    t.Open();
    TField* id = t.FieldByName(u"ID");
    TField* name = t.FieldByName(u"Name");
    TField* amount = t.FieldByName(u"Amount");
    std::vector<Int64> keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        if (!t.FindKey({Variant(keys[i++ & 4095])})) state.SkipWithError("key not found");
        benchmark::DoNotOptimize(id->GetAsInteger());
        benchmark::DoNotOptimize(name->GetAsString());
        benchmark::DoNotOptimize(amount->GetAsFloat());
    }
}
BENCHMARK(BM_TableFindKey);

// A prepared, parameterised query opened for one key at a time, as a
// program looks up one record: set the parameter, open, read, close.
void BM_QueryByKey(benchmark::State& state) {
    TQuery q(nullptr);
    q.SetDatabaseName(S(DbFile()));
    q.GetSQL()->SetText(u"SELECT ID, Code, Name, Amount FROM T WHERE Code = :Code");
    // The type is set before Prepare and matches the Int64 keys.
    q.GetParams()->ParamByName(u"Code")->SetDataType(ftLargeint);
    q.Prepare();
    std::vector<Int64> keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        q.GetParams()->ParamByName(u"Code")->SetValue(Variant(keys[i++ & 4095]));
        q.Open();
        if (q.GetEof()) state.SkipWithError("key not found");
        // Unlike BM_TableFindKey, the fields are looked up by name after each Open, so that search
        // is part of the time.
        benchmark::DoNotOptimize(q.FieldByName(u"ID")->GetAsInteger());
        benchmark::DoNotOptimize(q.FieldByName(u"Name")->GetAsString());
        benchmark::DoNotOptimize(q.FieldByName(u"Amount")->GetAsFloat());
        q.Close();
    }
}
BENCHMARK(BM_QueryByKey);

// The same with a grid's window of 20 records around the key.
void BM_TableFindKeyWindow(benchmark::State& state) {
    TTable t(nullptr);
    t.SetDatabaseName(S(DbFile()));
    t.SetTableName(u"T");
    t.SetIndexName(u"ByCode");
    t.Open();
    TDataSource src(nullptr);
    src.SetDataSet(&t);
    TDataLink link;
    link.SetDataSource(&src);
    // With the link attached and asking for 20 records, each FindKey also pays for the window and
    // not just for the one record.
    link.SetBufferCount(20);
    std::vector<Int64> keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        if (!t.FindKey({Variant(keys[i++ & 4095])})) state.SkipWithError("key not found");
        benchmark::DoNotOptimize(t.FieldByName(u"Name")->GetAsString());
    }
    // Detaches the link while the source and table still exist.
    link.SetDataSource(nullptr);
}
BENCHMARK(BM_TableFindKeyWindow);

// ---- appending 100,000 rows in one transaction

constexpr int Appended = 100000;

// The values are made before the clock runs, for both sides alike.
const std::vector<std::string>& AppendNames() {
    // Made once and shared by both append sides. The names run in order from "Name 0000001", so
    // the name of row i is at index i - 1.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        char name[32];
        for (int i = 1; i <= Appended; ++i) {
            std::snprintf(name, sizeof name, "Name %07d", i);
            v.push_back(name);
        }
        return v;
    }();
    return names;
}

// One run of each side: BEGIN, the appended rows, COMMIT.
void RawAppendRows(sqlite3* db, sqlite3_stmt* s, const std::vector<std::string>& names) {
    // One explicit transaction; without it each insert would commit by itself. The table must be
    // empty on entry, since IDs 1 to Appended are used on every run.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 1; i <= Appended; ++i) {
        const std::string& name = names[static_cast<size_t>(i - 1)];
        sqlite3_bind_int64(s, 1, i);
        sqlite3_bind_int64(s, 2, i * 3);
        sqlite3_bind_text(s, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(s, 4, i * 0.5);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Holds table A open with its fields looked up and the names already converted to String, so that
// AppendRows times only the appending.
struct TAppendTable {
    TTable T{nullptr};
    TField* Id = nullptr;
    TField* Code = nullptr;
    TField* Name = nullptr;
    TField* Amount = nullptr;
    std::vector<String> Names;
    TAppendTable() {
        T.SetDatabaseName(S(DbFile()));
        T.SetTableName(u"A");
        T.Open();
        Id = T.FieldByName(u"ID");
        Code = T.FieldByName(u"Code");
        Name = T.FieldByName(u"Name");
        Amount = T.FieldByName(u"Amount");
        for (const std::string& n : AppendNames()) Names.push_back(S(n));
    }
    // Writes the same values as RawAppendRows, row 1 being 1, 3, "Name 0000001" and 0.5, and
    // likewise needs an empty table. The transaction is taken from the table's own database, so it
    // covers these posts.
    void AppendRows() {
        TDatabase* db = T.GetDatabase();
        db->StartTransaction();
        for (int i = 1; i <= Appended; ++i) {
            T.Append();
            Id->SetAsInteger(i);
            Code->SetAsInteger(i * 3);
            Name->SetAsString(Names[static_cast<size_t>(i - 1)]);
            Amount->SetAsFloat(i * 0.5);
            T.Post();
        }
        db->Commit();
    }
};

void BM_RawAppend(benchmark::State& state) {
    sqlite3* db = RawDb();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO R (ID, Code, Name, Amount) VALUES (?, ?, ?, ?)", -1, &s, nullptr);
    const std::vector<std::string>& names = AppendNames();
    for (auto _ : state) {
        state.PauseTiming(); // emptying the table is not what is measured
        sqlite3_exec(db, "DELETE FROM R", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        RawAppendRows(db, s, names);
    }
    state.SetItemsProcessed(state.iterations() * Appended);
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_RawAppend)->Unit(benchmark::kMillisecond);

void BM_TableAppend(benchmark::State& state) {
    TAppendTable a;
    for (auto _ : state) {
        state.PauseTiming();
        a.T.EmptyTable();
        state.ResumeTiming();
        a.AppendRows();
    }
    state.SetItemsProcessed(state.iterations() * Appended);
}
BENCHMARK(BM_TableAppend)->Unit(benchmark::kMillisecond);

// Counts only the CPU time of the calling thread, so time spent waiting or given to other
// processes is left out. 2 s and 500,000,000 ns give 2500.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Both sides in turns inside one loop, so that they see the same minutes of
// a busy machine: each iteration appends the rows raw, then through the
// table, and the counters give each side's thread CPU time per run and
// their ratio.
void BM_AppendPair(benchmark::State& state) {
    sqlite3* db = RawDb();
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO R (ID, Code, Name, Amount) VALUES (?, ?, ?, ?)", -1, &s, nullptr);
    const std::vector<std::string>& names = AppendNames();
    TAppendTable a;
    double raw = 0, table = 0;
    // Each side starts from an empty log: the commit that finds the log
    // full copies it into the file, which would otherwise fall to whichever
    // side comes second.
    auto checkpoint = [db] { sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr); };
    // The clock is not paused here, so the benchmark's own time also includes emptying and
    // checkpointing. The counters, taken between t0 and t1 and between t2 and t3, are the figures
    // to compare.
    for (auto _ : state) {
        sqlite3_exec(db, "DELETE FROM R", nullptr, nullptr, nullptr);
        checkpoint();
        double t0 = ThreadCpuMs();
        RawAppendRows(db, s, names);
        double t1 = ThreadCpuMs();
        a.T.EmptyTable();
        // Runs after the emptying, which writes to the log itself. The log belongs to the file and
        // not to a connection, so the raw connection can clear what the table's connection wrote.
        checkpoint();
        double t2 = ThreadCpuMs();
        a.AppendRows();
        double t3 = ThreadCpuMs();
        raw += t1 - t0;
        table += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["raw_ms"] = raw / n;
    state.counters["table_ms"] = table / n;
    // Table time over raw time: 1.5 means the table used half as much CPU again. A raw time of
    // zero gives 0 in place of a division by zero.
    state.counters["ratio"] = raw > 0 ? table / raw : 0;
    sqlite3_finalize(s);
    sqlite3_close(db);
}
BENCHMARK(BM_AppendPair)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
