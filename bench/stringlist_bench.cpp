// TStringList at scale: sorted inserts and lookups on up to a million
// entries, n log n. Besides the time (whose per-item cost also grows as the
// list outgrows the caches), the counter "cmp/nlgn" gives the comparisons made
// divided by n log2 n: flat across sizes when the work is n log n.
#include "platform/classes/stringlist.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using velmora::Integer;
using velmora::String;
using velmora::TStringList;

// Counts the comparisons the list makes.
class TCountingList : public TStringList {
public:
    mutable std::uint64_t Compares = 0;

protected:
    Integer CompareStrings(const String& S1, const String& S2) const override {
        ++Compares;
        return TStringList::CompareStrings(S1, S2);
    }
};

void ReportCompares(benchmark::State& state, std::uint64_t compares, std::int64_t operations) {
    double n = double(state.range(0));
    state.counters["cmp/nlgn"] = double(compares) / (double(operations) / n * n * std::log2(n));
}

// Distinct keys in a scrambled order, the same on every run.
std::vector<String> Keys(std::size_t n) {
    std::vector<String> keys;
    keys.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        std::uint64_t x = (i + 1) * 0x9E3779B97F4A7C15ull;
        x ^= x >> 31;
        String k = u"key";
        for (int d = 0; d < 10; ++d, x /= 26) k += char16_t(u'a' + x % 26);
        k += char16_t(u'A' + i % 26);
        k += char16_t(u'A' + (i / 26) % 26);
        k += char16_t(u'A' + (i / 676) % 26);
        k += char16_t(u'A' + (i / 17576) % 26);
        k += char16_t(u'A' + (i / 456976) % 26);
        keys.push_back(std::move(k));
    }
    return keys;
}

void BM_SortedAdd(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    std::uint64_t compares = 0;
    for (auto _ : state) {
        TCountingList list;
        list.SetSorted(true);
        for (const String& k : keys) list.Add(k);
        benchmark::DoNotOptimize(list.GetCount());
        compares += list.Compares;
    }
    ReportCompares(state, compares, state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedAdd)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

// n lookups in a sorted list of n entries.
void BM_SortedIndexOf(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    TCountingList list;
    list.SetSorted(true);
    for (const String& k : keys) list.Add(k);
    list.Compares = 0;
    for (auto _ : state) {
        long found = 0;
        for (const String& k : keys) found += list.IndexOf(k) >= 0;
        benchmark::DoNotOptimize(found);
    }
    ReportCompares(state, list.Compares, state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortedIndexOf)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);

} // namespace

BENCHMARK_MAIN();
