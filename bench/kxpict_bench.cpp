// Throughput of the picture-mask engine on a 20-character phone-number
// picture with an optional extension: a complete text (with and without
// auto-fill), a text typed halfway (auto-filled), every keystroke of a
// number typed digit by digit with auto-fill, and a text that fails.
#include "foundation/kxpict.h"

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

void BM_PhoneCompleteAutoFill(benchmark::State& state) { Validate(state, u"(555) 123-4567x890", true); }
BENCHMARK(BM_PhoneCompleteAutoFill);

void BM_PhoneTypingAutoFill(benchmark::State& state) { Validate(state, u"(555", true); }
BENCHMARK(BM_PhoneTypingAutoFill);

// What an edit asks while a user types a number: the text so far plus the
// next key, auto-filled, once per keystroke (the literals after "(" come by
// themselves). One item is one keystroke.
void BM_PhoneKeystrokesAutoFill(benchmark::State& state) {
    TkxPictureValidator v(kPhone, true);
    const String keys = u"(5551234567x890";
    {
        String text;
        for (Char k : keys) {
            text += k;
            if (v.Picture(text, true) == prError) {
                state.SkipWithError("a keystroke was refused");
                return;
            }
        }
        if (text != u"(555) 123-4567x890") {
            state.SkipWithError("the typed text did not come out whole");
            return;
        }
    }
    for (auto _ : state) {
        String text;
        for (Char k : keys) {
            text += k;
            benchmark::DoNotOptimize(v.Picture(text, true));
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetItemsProcessed(state.iterations() * Int64(keys.size()));
}
BENCHMARK(BM_PhoneKeystrokesAutoFill);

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
