// kxFindMatch over 1,000,000 records: an exact search on an indexed field
// (the dataset's own Locate on its index) against the record-by-record scan
// of an unindexed field, which visits every record before the match.
#include "foundation/kxlocate.h"

#include "platform/data/clientdataset.h"
#include "platform/data/fielddefs.h"
#include "platform/rtl/format.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

using namespace velmora;

constexpr int kRecords = 1000000;

// ID 1..Count indexed; Code is "c" + a permutation of the IDs, not indexed.
TClientDataSet* People() {
    static std::unique_ptr<TClientDataSet> ds;
    if (!ds) {
        ds = std::make_unique<TClientDataSet>(nullptr);
        ds->GetFieldDefs()->Add(u"ID", ftInteger);
        ds->GetFieldDefs()->Add(u"Code", ftString, 12);
        ds->CreateDataSet();
        ds->DisableControls();
        for (int i = 1; i <= kRecords; ++i) {
            ds->Append();
            ds->FieldByName(u"ID")->SetAsInteger(i);
            ds->FieldByName(u"Code")->SetAsString(Utf8ToString("c" + std::to_string((i * 7919LL) % kRecords)));
            ds->Post();
        }
        ds->EnableControls();
        ds->SetIndexFieldNames(u"ID");
    }
    return ds.get();
}

void BM_FindMatchIndexed(benchmark::State& state) {
    TClientDataSet* ds = People();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, kRecords);
    int found = 0;
    for (auto _ : state)
        found += kxFindMatch(true, ds, u"ID", Utf8ToString(std::to_string(pick(rng))), mtExactMatch, false, true);
    benchmark::DoNotOptimize(found);
    state.counters["found"] = found;
}
BENCHMARK(BM_FindMatchIndexed)->Unit(benchmark::kMicrosecond);

// The scan, to a match half-way through the table on average.
void BM_FindMatchScan(benchmark::State& state) {
    TClientDataSet* ds = People();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(1, kRecords - 1);
    int found = 0;
    for (auto _ : state)
        found += kxFindMatch(true, ds, u"Code", Utf8ToString("c" + std::to_string(pick(rng))), mtExactMatch, false,
                             false);
    benchmark::DoNotOptimize(found);
    state.counters["found"] = found;
}
BENCHMARK(BM_FindMatchScan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
