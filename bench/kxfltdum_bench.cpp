// The filter dialog's record test over 1,000,000 records of a client
// dataset with three criteria (a name starting with a letter, an integer
// range and a float range with rounding), against SQLite evaluating the same
// WHERE on the same rows in memory, in the same run. Both count the records
// kept; the counts must agree.
#include "filter/kxfltdlg.h"

#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

using namespace velmora;

// Three small functions derive each record's name, age and price from its number alone, so the
// dataset and the SQLite table hold the same rows without sharing storage. Each store is filled on
// first request, before the timed loop starts, and kept in a static for later calls. Changing a
// formula or the count changes both sides together, but the criteria are written twice, once in
// the dialog and once in the SQL, and have to be edited as a pair.
constexpr int kRecords = 1000000;
const char* const kNames[] = {"anna", "Bert", "arthur", "Cleo", "Amelie", "dora", "Axel", "eve"};

// Record 1000 gives "anna23": 1000 % 8 is 0 and 1000 % 977 is 23. Even numbers pick the four names
// starting with a or A, in mixed case, so half the rows pass only if case is ignored.
std::string NameOf(int i) { return std::string(kNames[i % 8]) + std::to_string(i % 977); }
// Only ten ages occur, 18 to 81 in steps of 7, as (i * 7) % 70 equals 7 * (i % 10). Age 60 is
// among them, so the range test has to include its upper end.
int AgeOf(int i) { return 18 + (i * 7) % 70; }
double PriceOf(int i) { return (i % 10000) / 10.0; }

// The caller borrows the dataset; the static pointer keeps ownership.
TClientDataSet* People() {
    static std::unique_ptr<TClientDataSet> ds;
    if (!ds) {
        ds = std::make_unique<TClientDataSet>(nullptr);
        ds->GetFieldDefs()->Add(u"ID", ftInteger);
        ds->GetFieldDefs()->Add(u"Name", ftString, 20);
        ds->GetFieldDefs()->Add(u"Age", ftInteger);
        ds->GetFieldDefs()->Add(u"Price", ftFloat);
        ds->CreateDataSet();
        ds->DisableControls();
        // Looked up once, so the loop does no search by name for each record.
        TField* id = ds->FieldByName(u"ID");
        TField* name = ds->FieldByName(u"Name");
        TField* age = ds->FieldByName(u"Age");
        TField* price = ds->FieldByName(u"Price");
        for (int i = 1; i <= kRecords; ++i) {
            ds->Append();
            id->SetAsInteger(i);
            name->SetAsString(Utf8ToString(NameOf(i)));
            age->SetAsInteger(AgeOf(i));
            price->SetAsFloat(PriceOf(i));
            ds->Post();
        }
        ds->EnableControls();
    }
    return ds.get();
}

// The database exists only while this connection is open, so callers must not close it.
sqlite3* PeopleDb() {
    static sqlite3* db = nullptr;
    if (!db) {
        sqlite3_open(":memory:", &db);
        sqlite3_exec(db, "CREATE TABLE People (ID INTEGER, Name VARCHAR(20), Age INTEGER, Price DOUBLE)", nullptr,
                     nullptr, nullptr);
        // One transaction spans all the inserts, sparing a commit per row.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO People VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
        for (int i = 1; i <= kRecords; ++i) {
            const std::string name = NameOf(i);
            sqlite3_bind_int(ins, 1, i);
            sqlite3_bind_text(ins, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(ins, 3, AgeOf(i));
            sqlite3_bind_double(ins, 4, PriceOf(i));
            sqlite3_step(ins);
            // A stepped statement has to be reset before its parameters can be bound again.
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    return db;
}

void BM_RecordTestThreeCriteria(benchmark::State& state) {
    TClientDataSet* ds = People();
    TDataSource source(nullptr);
    source.SetDataSet(ds);
    TkxFilterDialog dialog(nullptr);
    dialog.SetDataSource(&source);
    TkxFieldInfo* name = dialog.AddFieldInfo();
    name->FieldName = u"Name";
    name->MatchType = fdMatchStart;
    name->FilterValue = u"a";
    TkxFieldInfo* age = dialog.AddFieldInfo();
    age->FieldName = u"Age";
    age->MatchType = fdMatchRange;
    age->MinValue = u"30";
    age->MaxValue = u"60";
    TkxFieldInfo* price = dialog.AddFieldInfo();
    price->FieldName = u"Price";
    price->MatchType = fdMatchRange;
    price->MinValue = u"100.5";
    price->MaxValue = u"750";
    Integer kept = 0;
    for (auto _ : state) {
        dialog.ApplyFilter(); // refilters: the dataset asks the test for every record
        kept = ds->GetRecordCount();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
    // The dataset outlives the local dialog, so filtering is switched off and the handler cleared
    // before the dialog is destroyed.
    ds->SetFiltered(false);
    ds->SetOnFilterRecord(nullptr);
}
BENCHMARK(BM_RecordTestThreeCriteria)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SQLiteSameWhere(benchmark::State& state) {
    sqlite3* db = PeopleDb();
    sqlite3_stmt* q = nullptr;
    // The 0.0001 widens both price bounds to mirror the dialog's rounding. Each run of 10000
    // numbers keeps 1948 rows, so the count is 194800.
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM People WHERE upper(Name) LIKE 'A%' AND Age BETWEEN 30 AND 60 "
                       "AND Price + 0.0001 >= 100.5 AND Price - 0.0001 <= 750",
                       -1, &q, nullptr);
    long long kept = 0;
    for (auto _ : state) {
        // An aggregate without grouping yields exactly one row, so one step does the whole scan;
        // the count is read before the reset discards that row.
        sqlite3_step(q);
        kept = sqlite3_column_int64(q, 0);
        sqlite3_reset(q);
        benchmark::DoNotOptimize(kept);
    }
    sqlite3_finalize(q);
    state.counters["kept"] = double(kept);
    state.counters["records/s"] = benchmark::Counter(double(kRecords), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SQLiteSameWhere)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
