// Throughput of date-time formatting and parsing, the paths a grid column or
// a date edit takes for every cell and keystroke.
#include "platform/rtl/datetime.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

using namespace velmora;

// Spread over a few years so every call decodes a different day and time.
TDateTime ValueAt(int64_t i) {
    return 45000.0 + (i % 4096) * 0.3791;
}

void FormatWith(benchmark::State& state, const String& format) {
    int64_t i = 0;
    size_t chars = 0;
    for (auto _ : state) {
        String s = FormatDateTime(format, ValueAt(i++));
        chars += s.size();
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["chars/call"] = double(chars) / double(state.iterations());
}

void BM_FormatDateTime_c(benchmark::State& state) {
    FormatWith(state, u"c");
}
void BM_FormatDateTime_Iso(benchmark::State& state) {
    FormatWith(state, u"yyyy-mm-dd hh:nn:ss.zzz");
}
void BM_FormatDateTime_IsoSeconds(benchmark::State& state) {
    FormatWith(state, u"yyyy-mm-dd hh:nn:ss");
}
// The peer a C++ program would reach for: strftime of the same format into a
// buffer, from a time already split into its fields (as FormatDateTime splits).
void BM_Strftime_IsoSeconds(benchmark::State& state) {
    int64_t i = 0;
    size_t chars = 0;
    char buf[64];
    for (auto _ : state) {
        const TDateTime v = ValueAt(i++);
        Word y, mo, d, h, mi, s, ms;
        DecodeDateTime(v, y, mo, d, h, mi, s, ms);
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        chars += std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &t);
        benchmark::DoNotOptimize(buf);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["chars/call"] = double(chars) / double(state.iterations());
}
void BM_FormatDateTime_LongDate(benchmark::State& state) {
    FormatWith(state, u"dddddd");
}
void BM_FormatDateTime_Literals(benchmark::State& state) {
    FormatWith(state, u"'Week of' mmmm d, yyyy \"at\" h:mm am/pm");
}
BENCHMARK(BM_FormatDateTime_c);
BENCHMARK(BM_FormatDateTime_Iso);
BENCHMARK(BM_FormatDateTime_IsoSeconds);
BENCHMARK(BM_Strftime_IsoSeconds);
BENCHMARK(BM_FormatDateTime_LongDate);
BENCHMARK(BM_FormatDateTime_Literals);

void ParseEach(benchmark::State& state, const String& format, TDateTime (*parse)(const String&)) {
    std::vector<String> texts;
    for (int64_t i = 0; i < 4096; ++i)
        texts.push_back(FormatDateTime(format, ValueAt(i)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(texts[i++ % texts.size()]));
    state.SetItemsProcessed(state.iterations());
}

void BM_StrToDate(benchmark::State& state) {
    ParseEach(state, u"ddddd", StrToDate);
}
void BM_StrToDate_TwoDigitYear(benchmark::State& state) {
    ParseEach(state, u"m/d/yy", StrToDate);
}
void BM_StrToDateTime(benchmark::State& state) {
    ParseEach(state, u"c", StrToDateTime);
}
BENCHMARK(BM_StrToDate);
BENCHMARK(BM_StrToDate_TwoDigitYear);
BENCHMARK(BM_StrToDateTime);

} // namespace

BENCHMARK_MAIN();
