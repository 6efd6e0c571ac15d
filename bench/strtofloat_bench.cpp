// Throughput of reading and writing floating-point text: StrToFloat over a mix
// of typical field texts, FloatToStr and FormatFloat over typical values.
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/numconv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

using namespace velmora;

// Eight base values scaled by 1 to 64, so the texts vary in length and exponent; i = 9 gives
// 1234.5678 * 10, or 12345.678. They are written with the caller's settings, so reading them back
// must use the same ones for the separators to match.
std::vector<String> SampleTexts(const TFormatSettings& fs) {
    std::vector<String> texts;
    const double values[] = {0.5, 1234.5678, -98765.4321, 3.14159265358979, 1e-7, 6.02214076e23, 42, -0.001};
    for (int i = 0; i < 64; ++i)
        texts.push_back(FloatToStr(values[i % 8] * (1 + i), fs));
    return texts;
}

// Signs alternate and divisors run from 1 to 5, which gives fractions of varied length: i = 3
// yields -(3703.7034 + 0.125) / 4 = -925.9571. The 0.125 keeps the first value from being zero.
std::vector<double> SampleValues() {
    std::vector<double> v;
    for (int i = 0; i < 64; ++i)
        v.push_back((i % 2 ? -1 : 1) * (i * 1234.5678 + 0.125) / (i % 5 + 1));
    return v;
}

void BM_StrToFloat(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::EnglishUS();
    const std::vector<String> texts = SampleTexts(fs);
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index without a division and works because there are exactly 64
        // texts, a power of two; resizing the sample means changing the mask as well.
        benchmark::DoNotOptimize(StrToFloat(texts[i++ & 63], fs));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToFloat);

// Texts longer than fifteen characters: full-precision values, long
// fractions, padded field texts, the largest double as written.
void BM_StrToFloatLong(benchmark::State& state) {
    const TFormatSettings fs = TFormatSettings::EnglishUS();
    // Eight entries to match the mask of 7 below. The point is the decimal separator here, hence
    // the explicit US settings.
    const String texts[] = {u"12345.678901234567", u"-0.000123456789012345", u"3.141592653589793238",
                            u"1.7976931348623157E308", u"   98765.43210987654   ", u"6.0221407600000000E23",
                            u"-2.2250738585072014E-308", u"100000000000000000000.5"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(StrToFloat(texts[i++ & 7], fs));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrToFloatLong);

// The same long texts through the C library's reader, from a narrowed copy
// made once: the peer of the conversion itself.
void BM_PeerStrtodLong(benchmark::State& state) {
    // In the same order as the wide texts, but the fifth has no padding, so strtod spends no time
    // skipping blanks.
    const char* texts[] = {"12345.678901234567", "-0.000123456789012345", "3.141592653589793238",
                           "1.7976931348623157E308", "98765.43210987654", "6.0221407600000000E23",
                           "-2.2250738585072014E-308", "100000000000000000000.5"};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtod(texts[i++ & 7], nullptr));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerStrtodLong);

void BM_TryStrToFloatRejects(benchmark::State& state) {
    // Four ways to fail: trailing letters, nothing at all, a second point and a currency sign.
    // Failure comes back as the return value, so no exception handling is timed.
    const String bad[] = {u"12abc", u"", u"1.2.3", u"$5"};
    size_t i = 0;
    Extended v;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TryStrToFloat(bad[i++ & 3], v));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TryStrToFloatRejects);

void BM_FloatToStr(benchmark::State& state) {
    const std::vector<double> values = SampleValues();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloatToStr(values[i++ & 63]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloatToStr);

void BM_FormatFloat(benchmark::State& state) {
    const std::vector<double> values = SampleValues();
    // The sections apply to positive, negative and zero values in turn. The samples alternate in
    // sign, so calls switch between the first two: -925.9571 takes the second and comes out in
    // parentheses as (925.96). No sample is zero.
    const String format = u"#,##0.00;(#,##0.00);\"zero\"";
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatFloat(format, values[i++ & 63]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFloat);

} // namespace

BENCHMARK_MAIN();
