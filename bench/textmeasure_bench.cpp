// GetTextExtentExPoint on one long line of 1K, 10K and 70K characters: the
// partial extent of every character and how many fit in half the width. The
// text is words of Latin letters with accents (some as combining marks), a
// few emoji (surrogate pairs) and a Hebrew word, so the line has several
// runs. "Cached" measures a text whose layout is already shaped, as when a
// control measures the same caption again; "Fresh" changes the text each
// time so it is shaped anew. The counter "ns/char" stays flat across sizes
// when the work grows linearly.
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velmora;

String LongText(std::size_t n) {
    static const char16_t* words[] = {u"lorem",       u"caf\u00E9", u"ipsum",
                                      u"nai\u0308ve", u"dolor",     u"12.50",
                                      u"\U0001F600",  u"sit",       u"\u05E9\u05DC\u05D5\u05DD",
                                      u"amet",        u"office",    u"re\u0301sume\u0301"};
    String s;
    for (std::size_t i = 0; s.size() < n; ++i) {
        s += words[(i * 7) % std::size(words)];
        s += u' ';
    }
    s.resize(n);
    if (n && s[n - 1] >= 0xD800 && s[n - 1] <= 0xDBFF) s[n - 1] = u'x'; // no half pair at the end
    return s;
}

class TMeasureDC {
public:
    TMeasureDC() : Surface(64, 64) {
        DC = CreateSurfaceDC(&Surface, {0, 0, 64, 64}, {0, 0, 64, 64});
        Font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
        SelectObject(DC, Font);
    }
    ~TMeasureDC() {
        SelectObject(DC, FromGdiObj<HFONT>(GetStockObject(SYSTEM_FONT)));
        DeleteDC(DC);
        DeleteObject(Font);
    }
    TSurface Surface;
    HDC DC = nullptr;
    HFONT Font = nullptr;
};

// Half the text's width: the fit count is then about half the characters.
Integer HalfWidth(HDC dc, const String& text) {
    TSize size;
    GetTextExtentPoint32(dc, text, &size);
    return size.cx / 2;
}

void Measure(HDC dc, const String& text, Integer maxExtent, std::vector<Integer>& dx) {
    TSize size;
    Integer fit = 0;
    GetTextExtentExPoint(dc, text.data(), Integer(text.size()), maxExtent, &fit, dx.data(), &size);
    benchmark::DoNotOptimize(fit);
    benchmark::DoNotOptimize(dx.data());
}

void SetPerChar(benchmark::State& state, std::size_t n) {
    state.counters["ns/char"] = benchmark::Counter(double(state.iterations()) * double(n),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ExtentExCached(benchmark::State& state) {
    TMeasureDC m;
    String text = LongText(std::size_t(state.range(0)));
    std::vector<Integer> dx(text.size());
    Integer half = HalfWidth(m.DC, text); // shapes the text before timing
    for (auto _ : state)
        Measure(m.DC, text, half, dx);
    SetPerChar(state, text.size());
}
BENCHMARK(BM_ExtentExCached)->Arg(1000)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

void BM_ExtentExFresh(benchmark::State& state) {
    TMeasureDC m;
    String text = LongText(std::size_t(state.range(0)));
    std::vector<Integer> dx(text.size());
    Integer half = HalfWidth(m.DC, text);
    static unsigned serial = 0; // across repetitions too, so no text comes round again
    for (auto _ : state) {
        // A text not shaped before: the serial number in its first letters.
        ++serial;
        for (std::size_t i = 0; i < 5; ++i)
            text[i] = Char(u'a' + (serial >> (4 * i)) % 16);
        Measure(m.DC, text, half, dx);
    }
    SetPerChar(state, text.size());
}
BENCHMARK(BM_ExtentExFresh)->Arg(1000)->Arg(10000)->Arg(70000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
