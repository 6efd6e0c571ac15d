// TStringList at scale: sorted inserts and lookups on up to a million
// entries, n log n. Besides the time (whose per-item cost also grows as the
// list outgrows the caches), the counter "cmp/nlgn" gives the comparisons made
// divided by n log2 n: flat across sizes when the work is n log n.
#include "platform/classes/stringlist.h"

#include <benchmark/benchmark.h>
#include <unicode/ucol.h>

#include <algorithm>

#include <cmath>
#include <cstdint>
#include <type_traits>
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

// Sorted inserts of n keys. The list itself times the real path; the
// counting descendant (its own CompareStrings, so every comparison goes
// through the virtual call) gives the comparisons made.
template <class List> void SortedAdd(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    for (auto _ : state) {
        List list;
        list.SetSorted(true);
        for (const String& k : keys) list.Add(k);
        benchmark::DoNotOptimize(list.GetCount());
        if constexpr (std::is_same_v<List, TCountingList>)
            ReportCompares(state, list.Compares, state.range(0));
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_SortedAdd(benchmark::State& state) { SortedAdd<TStringList>(state); }
void BM_SortedAddCounted(benchmark::State& state) { SortedAdd<TCountingList>(state); }
BENCHMARK(BM_SortedAdd)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortedAddCounted)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);

// n lookups in a sorted list of n entries.
template <class List> void SortedIndexOf(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    List list;
    list.SetSorted(true);
    for (const String& k : keys) list.Add(k);
    std::uint64_t before = 0;
    if constexpr (std::is_same_v<List, TCountingList>) before = list.Compares;
    for (auto _ : state) {
        long found = 0;
        for (const String& k : keys) found += list.IndexOf(k) >= 0;
        benchmark::DoNotOptimize(found);
    }
    if constexpr (std::is_same_v<List, TCountingList>)
        ReportCompares(state, list.Compares - before, state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_SortedIndexOf(benchmark::State& state) { SortedIndexOf<TStringList>(state); }
void BM_SortedIndexOfCounted(benchmark::State& state) { SortedIndexOf<TCountingList>(state); }
BENCHMARK(BM_SortedIndexOf)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortedIndexOfCounted)->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond);

// Sort of an unsorted list, and the peers a C++ program would reach for:
// std::sort of the same texts with the same ICU collation (the locale's,
// case-insensitive: secondary strength), and by code units.
void BM_Sort(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TStringList list;
        for (const String& k : keys) list.Add(k);
        state.ResumeTiming();
        list.Sort();
        benchmark::DoNotOptimize(list.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sort)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PeerStdSortIcu(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    UErrorCode err = U_ZERO_ERROR;
    UCollator* c = ucol_open("en_US", &err);
    ucol_setStrength(c, UCOL_SECONDARY);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<String> copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [c](const String& a, const String& b) {
            return ucol_strcoll(c, a.data(), int32_t(a.size()), b.data(), int32_t(b.size())) == UCOL_LESS;
        });
        benchmark::DoNotOptimize(copy.data());
    }
    ucol_close(c);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerStdSortIcu)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PeerStdSortCodeUnits(benchmark::State& state) {
    std::vector<String> keys = Keys(std::size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<String> copy = keys;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PeerStdSortCodeUnits)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
