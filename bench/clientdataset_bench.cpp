// The client dataset at scale: loading a data packet of records of six
// fields, paging a 40-row window (what a grid does per page; the cost must
// not grow with the record count), Locate on an indexed field, building an
// index, and appending and deleting records while two indexes are kept (and
// with no index but the natural order, for the cost around the index work).
// The index paths run beside SQLite on the same rows in memory, in the same
// run: CREATE INDEX, a prepared lookup by the indexed text, and INSERT and
// DELETE on a table with two indexes.
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace velmora;

const char* const Cities[] = {"Paris", "Rome", "Oslo", "Lisbon", "Vienna", "Prague", "Madrid", "Berlin"};

// The Name of record I of Count.
std::string NameOf(int I, int Count) {
    char name[32];
    std::snprintf(name, sizeof name, "Name %07d", int((Int64(I) * 7919) % Count));
    return name;
}

// A data packet of Count records: ID, Name, City, Amount, Born, Active.
std::string PacketFor(int Count) {
    const auto& cities = Cities;
    std::string p = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"1\">\n<METADATA>\n<FIELDS>\n"
                    "<FIELD Name=\"ID\" Type=\"ftInteger\"/>\n<FIELD Name=\"Name\" Type=\"ftString\" Size=\"20\"/>\n"
                    "<FIELD Name=\"City\" Type=\"ftString\" Size=\"20\"/>\n<FIELD Name=\"Amount\" Type=\"ftFloat\"/>\n"
                    "<FIELD Name=\"Born\" Type=\"ftDate\"/>\n<FIELD Name=\"Active\" Type=\"ftBoolean\"/>\n"
                    "</FIELDS>\n</METADATA>\n<ROWDATA>\n";
    p.reserve(p.size() + size_t(Count) * 110);
    char row[256];
    for (int i = 1; i <= Count; ++i) {
        int day = 1 + i % 28, month = 1 + i % 12, year = 1940 + i % 60;
        std::snprintf(row, sizeof(row),
                      "<ROW f0=\"%d\" f1=\"%s\" f2=\"%s\" f3=\"%d.%02d\" f4=\"%04d-%02d-%02dT00:00:00.000\" "
                      "f5=\"%s\"/>\n",
                      i, NameOf(i, Count).c_str(), cities[i % 8], i % 10000, i % 100, year, month, day,
                      i % 3 ? "true" : "false");
        p += row;
    }
    p += "</ROWDATA>\n</DATAPACKET>\n";
    return p;
}

String PacketFile(int Count) {
    auto path = std::filesystem::temp_directory_path() / ("velmora_cds2_" + std::to_string(Count) + ".xml");
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << PacketFor(Count);
    }
    return Utf8ToString(path.string());
}

// The dataset of Sets for Count records, loaded from the packet the first
// time it is asked for (Fresh says whether it was just loaded).
TClientDataSet* LoadedIn(std::map<int, std::unique_ptr<TClientDataSet>>& Sets, int Count, bool* Fresh = nullptr) {
    auto& ds = Sets[Count];
    if (Fresh) *Fresh = !ds;
    if (!ds) {
        ds = std::make_unique<TClientDataSet>(nullptr);
        ds->LoadFromFile(PacketFile(Count));
    }
    return ds.get();
}

// One loaded dataset per size, shared by the benchmarks that only read.
TClientDataSet* Loaded(int Count) {
    static std::map<int, std::unique_ptr<TClientDataSet>> sets;
    return LoadedIn(sets, Count);
}

void BM_LoadFromFile(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    String file = PacketFile(count);
    size_t bytes = std::filesystem::file_size(StringToUtf8(file));
    size_t memory = 0;
    for (auto _ : state) {
        TClientDataSet ds(nullptr);
        ds.LoadFromFile(file);
        memory = ds.GetMemoryUsed();
        benchmark::DoNotOptimize(ds.GetRecordCount());
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["file MB"] = double(bytes) / 1e6;
    state.counters["bytes/record"] = double(memory) / count;
}
BENCHMARK(BM_LoadFromFile)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A grid's page down: move by the 40 visible rows and read what they show.
void BM_ScrollPage(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TClientDataSet* ds = Loaded(count);
    TDataSource src(nullptr);
    src.SetDataSet(ds);
    TDataLink link;
    link.SetDataSource(&src);
    link.SetBufferCount(40);
    TField* name = ds->FieldByName(u"Name");
    TField* amount = ds->FieldByName(u"Amount");
    ds->First();
    size_t chars = 0;
    for (auto _ : state) {
        if (ds->MoveBy(40) < 40) {
            state.PauseTiming();
            ds->First();
            state.ResumeTiming();
        }
        Integer active = link.GetActiveRecord();
        for (Integer r = 0; r < link.GetRecordCount(); ++r) {
            link.SetActiveRecord(r);
            chars += name->GetDisplayText().size() + amount->GetDisplayText().size();
        }
        link.SetActiveRecord(active);
    }
    benchmark::DoNotOptimize(chars);
    state.SetItemsProcessed(state.iterations() * 40);
    link.SetDataSource(nullptr);
}
BENCHMARK(BM_ScrollPage)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_LocateIndexed(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TClientDataSet* ds = Loaded(count);
    ds->SetIndexFieldNames(u"ID");
    std::mt19937 rng(7);
    std::uniform_int_distribution<Integer> pick(1, count);
    Integer found = 0;
    for (auto _ : state) found += ds->Locate(u"ID", pick(rng), {}) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
    ds->SetIndexFieldNames(u"");
}
BENCHMARK(BM_LocateIndexed)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Building the index itself, for scale: 1M integers sorted once.
void BM_BuildIndex(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TClientDataSet* ds = Loaded(count);
    for (auto _ : state) {
        ds->SetIndexFieldNames(u"ID");
        state.PauseTiming();
        ds->SetIndexFieldNames(u"");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildIndex)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- a text index, beside SQLite

// The same records as the packet, in an in-memory SQLite table.
sqlite3* SqliteFor(int Count) {
    static std::map<int, sqlite3*> dbs;
    sqlite3*& db = dbs[Count];
    if (db) return db;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE T (ID INTEGER PRIMARY KEY, Name VARCHAR(20), City VARCHAR(20), Amount DOUBLE, "
                 "Born DOUBLE, Active INTEGER); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    for (int i = 1; i <= Count; ++i) {
        std::string name = NameOf(i, Count);
        sqlite3_bind_int64(ins, 1, i);
        sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, Cities[i % 8], -1, SQLITE_STATIC);
        sqlite3_bind_double(ins, 4, (i % 10000) + (i % 100) / 100.0);
        sqlite3_bind_double(ins, 5, 15000.0 + i % 20000);
        sqlite3_bind_int(ins, 6, i % 3 ? 1 : 0);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

void BM_BuildTextIndex(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TClientDataSet* ds = Loaded(count);
    for (auto _ : state) {
        ds->SetIndexFieldNames(u"Name");
        state.PauseTiming();
        ds->SetIndexFieldNames(u"");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTextIndex)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SqliteCreateIndex(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    sqlite3* db = SqliteFor(count);
    for (auto _ : state) {
        sqlite3_exec(db, "CREATE INDEX ByName ON T (Name)", nullptr, nullptr, nullptr);
        state.PauseTiming();
        sqlite3_exec(db, "DROP INDEX ByName", nullptr, nullptr, nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteCreateIndex)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<Variant> NameKeys(int Count) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, Count);
    std::vector<Variant> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back(Variant(Utf8ToString(NameOf(pick(rng), Count))));
    return keys;
}

void BM_LocateText(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    TClientDataSet* ds = Loaded(count);
    ds->SetIndexFieldNames(u"Name");
    std::vector<Variant> keys = NameKeys(count);
    size_t i = 0;
    Integer found = 0;
    for (auto _ : state) found += ds->Locate(u"Name", keys[i++ & 4095], {}) ? 1 : 0;
    if (found != Integer(state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations());
    ds->SetIndexFieldNames(u"");
}
BENCHMARK(BM_LocateText)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_SqliteLookupText(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    sqlite3* db = SqliteFor(count);
    sqlite3_exec(db, "CREATE INDEX ByName ON T (Name)", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Name, City, Amount, Born, Active FROM T WHERE Name = ?", -1, &s, nullptr);
    std::vector<std::string> keys;
    for (const Variant& v : NameKeys(count)) keys.push_back(StringToUtf8(v.AsString()));
    size_t i = 0;
    Integer found = 0;
    for (auto _ : state) {
        const std::string& k = keys[i++ & 4095];
        sqlite3_bind_text(s, 1, k.data(), int(k.size()), SQLITE_STATIC);
        if (sqlite3_step(s) == SQLITE_ROW) {
            ++found;
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 0));
            benchmark::DoNotOptimize(sqlite3_column_text16(s, 1));
            benchmark::DoNotOptimize(sqlite3_column_text16(s, 2));
            benchmark::DoNotOptimize(sqlite3_column_double(s, 3));
        }
        sqlite3_reset(s);
    }
    if (found != Integer(state.iterations())) state.SkipWithError("a key was not found");
    state.SetItemsProcessed(state.iterations());
    sqlite3_finalize(s);
    sqlite3_exec(db, "DROP INDEX ByName", nullptr, nullptr, nullptr);
}
BENCHMARK(BM_SqliteLookupText)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// ---- appending and deleting with two indexes kept (Name, and City)

// A dataset of its own per size (these benchmarks change it), ordered by
// Name with a City index kept beside.
TClientDataSet* Changing(int Count) {
    static std::map<int, std::unique_ptr<TClientDataSet>> sets;
    bool fresh = false;
    TClientDataSet* ds = LoadedIn(sets, Count, &fresh);
    if (fresh) {
        ds->AddIndex(u"ByCity", u"City", {});
        ds->AddIndex(u"ByName", u"Name", {});
        ds->SetIndexName(u"ByName");
    }
    return ds;
}

constexpr int Changes = 20000;

// The sizes the append and delete benchmarks run at, each a fixed number of
// changes (each repetition goes on from the records the last one left).
void ChangeSizes(benchmark::internal::Benchmark* B) {
    B->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(Changes);
}


// Appends records with random names (each an existing one and "a").
void AppendRecords(benchmark::State& state, TClientDataSet* ds, int count) {
    TField* id = ds->FieldByName(u"ID");
    TField* name = ds->FieldByName(u"Name");
    TField* city = ds->FieldByName(u"City");
    std::mt19937 rng(3);
    int n = 0;
    for (auto _ : state) {
        ds->Append();
        id->SetAsInteger(count + ++n);
        name->SetAsString(Utf8ToString(NameOf(Integer(rng() % count), count)) + u"a");
        city->SetAsString(Utf8ToString(Cities[n % 8]));
        ds->Post();
    }
    state.SetItemsProcessed(state.iterations());
}

// Deletes records from random places.
void DeleteRecords(benchmark::State& state, TClientDataSet* ds) {
    std::mt19937 rng(5);
    for (auto _ : state) {
        ds->SetRecNo(Integer(1 + rng() % ds->GetRecordCount()));
        ds->Delete();
    }
    state.SetItemsProcessed(state.iterations());
}

// The move to a random record that each delete below starts with, alone:
// what of a delete's cost is the read of a random place in a large order.
void BM_SeekTwoIndexes(benchmark::State& state) {
    TClientDataSet* ds = Changing(static_cast<int>(state.range(0)));
    std::mt19937 rng(5);
    for (auto _ : state) ds->SetRecNo(Integer(1 + rng() % ds->GetRecordCount()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeekTwoIndexes)->Apply(ChangeSizes);

void BM_AppendTwoIndexes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AppendRecords(state, Changing(count), count);
}
BENCHMARK(BM_AppendTwoIndexes)->Apply(ChangeSizes);

// Deletes the appended records again, from random places.
void BM_DeleteTwoIndexes(benchmark::State& state) {
    DeleteRecords(state, Changing(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DeleteTwoIndexes)->Apply(ChangeSizes);

// The same append and delete with no index but the natural order: what a
// record costs around the index work (events, buffers, the record store).
TClientDataSet* ChangingNatural(int Count) {
    static std::map<int, std::unique_ptr<TClientDataSet>> sets;
    return LoadedIn(sets, Count);
}

void BM_AppendNaturalOrder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    AppendRecords(state, ChangingNatural(count), count);
}
BENCHMARK(BM_AppendNaturalOrder)->Apply(ChangeSizes);

void BM_DeleteNaturalOrder(benchmark::State& state) {
    DeleteRecords(state, ChangingNatural(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DeleteNaturalOrder)->Apply(ChangeSizes);

// SQLite: the same table with indexes on Name and City.
sqlite3* SqliteChanging(int Count) {
    static std::map<int, sqlite3*> dbs;
    if (sqlite3* db = dbs[Count]) return db;
    // A copy of its own, as the dataset above.
    sqlite3* src = SqliteFor(Count);
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_backup* b = sqlite3_backup_init(db, "main", src, "main");
    sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    sqlite3_exec(db, "CREATE INDEX ByCity ON T (City); CREATE INDEX ByName ON T (Name); BEGIN", nullptr, nullptr,
                 nullptr);
    dbs[Count] = db;
    return db;
}

// The rows each size's insert benchmark added (ids go on from them).
std::map<int, int>& SqliteAdded() {
    static std::map<int, int> added;
    return added;
}

void BM_SqliteInsertTwoIndexes(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    sqlite3* db = SqliteChanging(count);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr);
    std::mt19937 rng(3);
    // Ids go on from the last repetition's: an id used again would fail the
    // insert and time nothing.
    int& n = SqliteAdded()[count];
    for (auto _ : state) {
        std::string name = NameOf(Integer(rng() % count), count) + "a";
        sqlite3_bind_int64(ins, 1, count + ++n);
        sqlite3_bind_text(ins, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, Cities[n % 8], -1, SQLITE_STATIC);
        sqlite3_bind_null(ins, 4);
        sqlite3_bind_null(ins, 5);
        sqlite3_bind_null(ins, 6);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteInsertTwoIndexes)->Apply(ChangeSizes);

void BM_SqliteDeleteTwoIndexes(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    sqlite3* db = SqliteChanging(count);
    sqlite3_stmt* del = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM T WHERE ID = ?", -1, &del, nullptr);
    // Random rows, each once: the loaded ones and those the inserts added.
    // Each repetition goes on where the last stopped (a row deleted again
    // would time nothing).
    static std::map<int, std::vector<int>> lists;
    static std::map<int, size_t> deleted;
    std::vector<int>& ids = lists[count];
    if (ids.empty()) {
        ids.resize(size_t(count) + size_t(SqliteAdded()[count]));
        for (size_t k = 0; k < ids.size(); ++k) ids[k] = int(k) + 1;
        std::shuffle(ids.begin(), ids.end(), std::mt19937(5));
    }
    size_t& k = deleted[count];
    for (auto _ : state) {
        if (k == ids.size()) {
            state.SkipWithError("no rows left to delete");
            break;
        }
        sqlite3_bind_int64(del, 1, ids[k++]);
        sqlite3_step(del);
        sqlite3_reset(del);
    }
    sqlite3_finalize(del);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteDeleteTwoIndexes)->Apply(ChangeSizes);

} // namespace

BENCHMARK_MAIN();
