// Throughput of the picture-mask engine on a 20-character phone-number
// picture with an optional extension: a complete text, a text typed halfway
// (auto-filled), and a text that fails.
#include "edits/kxpict.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

const String kPhone = u"(###) ###-####[x###]"; // 20 characters

void Validate(benchmark::State& state, const String& text, Boolean autoFill) {
    TkxPictureValidator v(kPhone, autoFill);
    for (auto _ : state) {
        String s = text;
        benchmark::DoNotOptimize(v.Picture(s, autoFill));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PhoneComplete(benchmark::State& state) { Validate(state, u"(555) 123-4567x890", false); }
BENCHMARK(BM_PhoneComplete);

void BM_PhoneCompleteNoExtension(benchmark::State& state) { Validate(state, u"(555) 123-4567", false); }
BENCHMARK(BM_PhoneCompleteNoExtension);

void BM_PhoneTypingAutoFill(benchmark::State& state) { Validate(state, u"(555", true); }
BENCHMARK(BM_PhoneTypingAutoFill);

void BM_PhoneError(benchmark::State& state) { Validate(state, u"(555) 12x", false); }
BENCHMARK(BM_PhoneError);

void BM_PhoneIsValid(benchmark::State& state) {
    TkxPictureValidator v(kPhone, false);
    const String text = u"(555) 123-4567";
    for (auto _ : state) benchmark::DoNotOptimize(v.IsValid(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhoneIsValid);

} // namespace

BENCHMARK_MAIN();
