// The client dataset at scale: loading a data packet of records of six
// fields, paging a 40-row window (what a grid does per page; the cost must
// not grow with the record count), and Locate on an indexed field.
#include "platform/data/clientdataset.h"
#include "platform/data/datalink.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

namespace {

using namespace velmora;

// A data packet of Count records: ID, Name, City, Amount, Born, Active.
std::string PacketFor(int Count) {
    static const char* cities[] = {"Paris", "Rome", "Oslo", "Lisbon", "Vienna", "Prague", "Madrid", "Berlin"};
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
                      "<ROW f0=\"%d\" f1=\"Name %07d\" f2=\"%s\" f3=\"%d.%02d\" f4=\"%04d-%02d-%02dT00:00:00.000\" "
                      "f5=\"%s\"/>\n",
                      i, (i * 7919) % Count, cities[i % 8], i % 10000, i % 100, year, month, day,
                      i % 3 ? "true" : "false");
        p += row;
    }
    p += "</ROWDATA>\n</DATAPACKET>\n";
    return p;
}

String PacketFile(int Count) {
    auto path = std::filesystem::temp_directory_path() / ("velmora_cds_" + std::to_string(Count) + ".xml");
    if (!std::filesystem::exists(path)) {
        std::ofstream out(path, std::ios::binary);
        out << PacketFor(Count);
    }
    return Utf8ToString(path.string());
}

// One loaded dataset per size, shared by the benchmarks that only read.
TClientDataSet* Loaded(int Count) {
    static std::map<int, std::unique_ptr<TClientDataSet>> sets;
    auto& ds = sets[Count];
    if (!ds) {
        ds = std::make_unique<TClientDataSet>(nullptr);
        ds->LoadFromFile(PacketFile(Count));
    }
    return ds.get();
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

} // namespace

BENCHMARK_MAIN();
