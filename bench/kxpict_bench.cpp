// Throughput of the picture-mask engine on a 20-character phone-number
// picture with an optional extension and a 21-character date-and-time
// picture with optional seconds: a complete text (with and without
// auto-fill, with and without the optional part), a text typed halfway
// (auto-filled), every keystroke of a number typed digit by digit with
// auto-fill, and a text that fails; and a complete postal code of a picture
// whose optional parts nest. The peer is the same pattern as a PCRE2-16 JIT
// full match of the same text, measured in the same run.
#include "foundation/kxpict.h"

#include <benchmark/benchmark.h>
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace {

using namespace velmora;

const String kPhone = u"(###) ###-####[x###]"; // 20 characters
const String kDate = u"##/##/#### ##:##[:##]"; // 21 characters
const String kPostal = u"#####[-####[-##]]";     // optional groups inside one another
const String kShortDate = u"#[#]/#[#]/##[##]";     // optional parts before required ones

// The text is put back before each check (into the same storage), so each
// check sees the text as typed.
void Validate(benchmark::State& state, const String& pic, const String& text, Boolean autoFill) {
    TkxPictureValidator v(pic, autoFill);
    String s = text;
    for (auto _ : state) {
        s.assign(text);
        benchmark::DoNotOptimize(v.Picture(s, autoFill));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

// A complete text in its rewritten form comes back as it was: it is checked
// again and again in place, as the peer matches its text.
void CheckComplete(benchmark::State& state, const String& pic, const String& text, Boolean autoFill) {
    TkxPictureValidator v(pic, autoFill);
    String s = text;
    if (v.Picture(s, autoFill) != prComplete || s != text) {
        state.SkipWithError("the text is not complete as it stands");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.Picture(s, autoFill));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PhoneComplete(benchmark::State& state) { CheckComplete(state, kPhone, u"(555) 123-4567x890", false); }
BENCHMARK(BM_PhoneComplete);

void BM_PhoneCompleteNoExtension(benchmark::State& state) { CheckComplete(state, kPhone, u"(555) 123-4567", false); }
BENCHMARK(BM_PhoneCompleteNoExtension);

void BM_PhoneCompleteAutoFill(benchmark::State& state) { CheckComplete(state, kPhone, u"(555) 123-4567x890", true); }
BENCHMARK(BM_PhoneCompleteAutoFill);

void BM_PhoneTypingAutoFill(benchmark::State& state) { Validate(state, kPhone, u"(555", true); }
BENCHMARK(BM_PhoneTypingAutoFill);

void BM_DateComplete(benchmark::State& state) { CheckComplete(state, kDate, u"12/31/1999 23:59:59", false); }
BENCHMARK(BM_DateComplete);

void BM_DateCompleteNoSeconds(benchmark::State& state) { CheckComplete(state, kDate, u"12/31/1999 23:59", false); }
BENCHMARK(BM_DateCompleteNoSeconds);

void BM_PostalCompleteNested(benchmark::State& state) { CheckComplete(state, kPostal, u"12345-6789", false); }
BENCHMARK(BM_PostalCompleteNested);

void BM_DateCompleteAutoFill(benchmark::State& state) { CheckComplete(state, kDate, u"12/31/1999 23:59:59", true); }
BENCHMARK(BM_DateCompleteAutoFill);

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

// A refused text the check leaves as it was is checked again in place, as
// the peer matches its text (putting it back before each check would charge
// the engine a copy the peer never makes).
void CheckRefused(benchmark::State& state, const String& pic, const String& text) {
    TkxPictureValidator v(pic, false);
    String s = text;
    if (v.Picture(s, false) != prError || s != text) {
        state.SkipWithError("the text is not refused as it stands");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(v.Picture(s, false));
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PhoneError(benchmark::State& state) { CheckRefused(state, kPhone, u"(555) 12x"); }
BENCHMARK(BM_PhoneError);

// A date whose day and month leave out their optional second digit: the
// text skips optional groups before the parts it needs.
void BM_ShortDateSkipsGroups(benchmark::State& state) { CheckComplete(state, kShortDate, u"1/5/2026", false); }
BENCHMARK(BM_ShortDateSkipsGroups);

void BM_ShortDateSkipsOneGroup(benchmark::State& state) { CheckComplete(state, kShortDate, u"12/5/2026", false); }
BENCHMARK(BM_ShortDateSkipsOneGroup);

void BM_ShortDateError(benchmark::State& state) { CheckRefused(state, kShortDate, u"1/5/2x26"); }
BENCHMARK(BM_ShortDateError);

void BM_PhoneIsValid(benchmark::State& state) {
    TkxPictureValidator v(kPhone, false);
    const String text = u"(555) 123-4567";
    for (auto _ : state) benchmark::DoNotOptimize(v.IsValid(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PhoneIsValid);

// The peer: the picture as a regular expression, JIT-compiled, matched
// against the whole text.
void Pcre2Full(benchmark::State& state, const char16_t* pattern, const String& text) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr);
    if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        state.SkipWithError("the pattern did not compile");
        if (code) pcre2_code_free(code);
        return;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    if (pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr) < 0)
        state.SkipWithError("the peer did not match");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr));
    state.SetItemsProcessed(state.iterations());
    pcre2_match_data_free(match);
    pcre2_code_free(code);
}

void BM_PeerPcre2JitPhone(benchmark::State& state) {
    Pcre2Full(state, u"\\(\\d{3}\\) \\d{3}-\\d{4}(?:x\\d{3})?", u"(555) 123-4567x890");
}
BENCHMARK(BM_PeerPcre2JitPhone);

void BM_PeerPcre2JitPhoneNoExtension(benchmark::State& state) {
    Pcre2Full(state, u"\\(\\d{3}\\) \\d{3}-\\d{4}(?:x\\d{3})?", u"(555) 123-4567");
}
BENCHMARK(BM_PeerPcre2JitPhoneNoExtension);

void BM_PeerPcre2JitDate(benchmark::State& state) {
    Pcre2Full(state, u"\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(?::\\d{2})?", u"12/31/1999 23:59:59");
}
BENCHMARK(BM_PeerPcre2JitDate);

void BM_PeerPcre2JitDateNoSeconds(benchmark::State& state) {
    Pcre2Full(state, u"\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}(?::\\d{2})?", u"12/31/1999 23:59");
}
BENCHMARK(BM_PeerPcre2JitDateNoSeconds);

void BM_PeerPcre2JitPostalNested(benchmark::State& state) {
    Pcre2Full(state, u"\\d{5}(?:-\\d{4}(?:-\\d{2})?)?", u"12345-6789");
}
BENCHMARK(BM_PeerPcre2JitPostalNested);

void BM_PeerPcre2JitShortDate(benchmark::State& state) {
    Pcre2Full(state, u"\\d\\d?/\\d\\d?/\\d{2}(?:\\d{2})?", u"1/5/2026");
}
BENCHMARK(BM_PeerPcre2JitShortDate);

void BM_PeerPcre2JitShortDateOneGroup(benchmark::State& state) {
    Pcre2Full(state, u"\\d\\d?/\\d\\d?/\\d{2}(?:\\d{2})?", u"12/5/2026");
}
BENCHMARK(BM_PeerPcre2JitShortDateOneGroup);

// The peers of the rejected texts: a full match that fails.
void Pcre2Fails(benchmark::State& state, const char16_t* pattern, const String& text) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_ANCHORED | PCRE2_ENDANCHORED, &error, &offset, nullptr);
    if (!code || pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) != 0) {
        state.SkipWithError("the pattern did not compile");
        if (code) pcre2_code_free(code);
        return;
    }
    pcre2_match_data* match = pcre2_match_data_create_from_pattern(code, nullptr);
    if (pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr) >= 0)
        state.SkipWithError("the peer matched");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            pcre2_jit_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, match, nullptr));
    state.SetItemsProcessed(state.iterations());
    pcre2_match_data_free(match);
    pcre2_code_free(code);
}

void BM_PeerPcre2JitPhoneError(benchmark::State& state) {
    Pcre2Fails(state, u"\\(\\d{3}\\) \\d{3}-\\d{4}(?:x\\d{3})?", u"(555) 12x");
}
BENCHMARK(BM_PeerPcre2JitPhoneError);

void BM_PeerPcre2JitShortDateError(benchmark::State& state) {
    Pcre2Fails(state, u"\\d\\d?/\\d\\d?/\\d{2}(?:\\d{2})?", u"1/5/2x26");
}
BENCHMARK(BM_PeerPcre2JitShortDateError);

} // namespace

BENCHMARK_MAIN();
