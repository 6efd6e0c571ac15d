// The rich text engine on a large document: reading 10 MB of RTF written by
// our own writer (50,000 paragraphs of mixed formats) through the streaming
// reader, writing it back, and the plain-text reader and writer on the same
// text. Throughput is bytes of RTF (or text) per second; "model/file" is the
// memory the read model holds divided by the size of the file.
#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/richtext/richedit_messages.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace velmora;

// The word and format indices always come out equal, because 7 mod 6 is 1, so a given text always
// carries the same format. For p = 2, w = 3 both are 5 (5 % 6 and 17 % 6), which picks the code
// sample in Courier New italic. Changing the 7 or the length of either array changes this pairing
// and the number of format runs.
TRichDocument MakeDocument() {
    TRichDocument d;
    TRichCharFormat plain;
    TRichCharFormat bold = plain;
    bold.Effects |= CFE_BOLD;
    TRichCharFormat red = plain;
    // The automatic colour effect takes precedence over an explicit colour, so it has to be
    // cleared for the red to count.
    red.Effects &= ~CFE_AUTOCOLOR;
    red.Color = RGB(200, 0, 0);
    TRichCharFormat mono = plain;
    mono.Face = u"Courier New";
    mono.Size = 180;
    mono.Effects |= CFE_ITALIC;
    const TRichCharFormat* formats[] = {&plain, &bold, &plain, &red, &plain, &mono};
    const String words[] = {u"The quick brown fox jumps over the lazy dog, ",
                            u"caf\u00E9 na\u00EFve r\u00E9sum\u00E9 ",
                            u"and then some more ordinary words follow here ",
                            u"\u0416\u0443\u043A ",
                            u"with a tab\there and a number 12345 ",
                            u"mono spaced code() "};
    TRichParaFormat para;
    for (Integer p = 0; p < 50000; ++p) {
        for (Integer w = 0; w < 4; ++w) {
            const String& s = words[(p + w) % 6];
            d.AppendText(s.data(), s.size(), *formats[(p * 7 + w) % 6]);
        }
        // Alignment cycles through 1 to 4 and indent through 0, 360 and 720, so neighbouring
        // paragraphs differ in both and the pair repeats only after 12 paragraphs; p = 5 gets
        // alignment 2 and indent 720.
        para.Alignment = Word(1 + p % 4);
        para.StartIndent = (p % 3) * 360;
        d.AppendParagraph(para, plain);
    }
    return d;
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The benchmarks call it ahead of their timed loops, which keeps generation out of the figures.
const std::string& Rtf() {
    static const std::string rtf = WriteRtf(MakeDocument());
    return rtf;
}

// Derived by parsing the RTF and writing out its text, so both formats are measured on the same
// content. The writer hands over its output through the callback, which appends the pieces in
// order.
const std::string& PlainText() {
    static const std::string text = [] {
        const TRichDocument d = TRtfReader::Read(Rtf(), TRichCharFormat());
        std::string s;
        WritePlainText(d, 0, d.Length(), false,
                       [&s](const Byte* p, std::size_t n) { s.append(reinterpret_cast<const char*>(p), n); });
        return s;
    }();
    return text;
}

constexpr std::size_t kChunk = 65536;

// Serves both readers, since it needs only their Feed and Finish. Cuts fall at fixed byte offsets,
// wherever these land in the content, so a reader has to carry its state from one call to the
// next.
template <class Reader>
void Feed(Reader& r, const std::string& s) {
    // The last piece is whatever remains: 150,000 bytes go in as 65,536, 65,536 and 18,928. An
    // empty string skips the loop and goes straight to Finish.
    for (std::size_t i = 0; i < s.size(); i += kChunk)
        r.Feed(reinterpret_cast<const Byte*>(s.data()) + i, std::min(kChunk, s.size() - i));
    r.Finish();
}

void BM_ReadRtf(benchmark::State& state) {
    const std::string& rtf = Rtf();
    std::size_t memory = 0;
    for (auto _ : state) {
        // A new document every round, so the model always grows from empty; its destruction at the
        // end of the body is timed too.
        TRichDocument d;
        TRtfReader r(d, TRichCharFormat());
        Feed(r, rtf);
        memory = d.MemoryUsed();
        benchmark::DoNotOptimize(d.Length());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(rtf.size()));
    state.counters["file_MB"] = double(rtf.size()) / 1e6;
    state.counters["model/file"] = double(memory) / double(rtf.size());
}
BENCHMARK(BM_ReadRtf)->Unit(benchmark::kMillisecond);

void BM_WriteRtf(benchmark::State& state) {
    const TRichDocument d = TRtfReader::Read(Rtf(), TRichCharFormat());
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Reset every round so that it ends as the size of one output; the total below multiplies
        // it by the iterations.
        bytes = 0;
        // The callback only counts bytes, which keeps the cost of storing the output out of the
        // result.
        WriteRtf(d, 0, d.Length(), [&bytes](const Byte*, std::size_t n) { bytes += n; });
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(bytes));
}
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

void BM_ReadPlainText(benchmark::State& state) {
    const std::string& text = PlainText();
    std::size_t memory = 0;
    for (auto _ : state) {
        TRichDocument d;
        TPlainTextReader r(d, TRichCharFormat(), TRichParaFormat(), false);
        Feed(r, text);
        memory = d.MemoryUsed();
        benchmark::DoNotOptimize(d.Length());
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(text.size()));
    state.counters["file_MB"] = double(text.size()) / 1e6;
    state.counters["model/file"] = double(memory) / double(text.size());
}
BENCHMARK(BM_ReadPlainText)->Unit(benchmark::kMillisecond);

void BM_WritePlainText(benchmark::State& state) {
    // Filled once before timing, from plain text with one character and one paragraph format, so
    // it lacks the format mix that BM_WriteRtf has to write.
    TRichDocument d;
    TPlainTextReader r(d, TRichCharFormat(), TRichParaFormat(), false);
    Feed(r, PlainText());
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        WritePlainText(d, 0, d.Length(), false, [&bytes](const Byte*, std::size_t n) { bytes += n; });
    }
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(bytes));
}
BENCHMARK(BM_WritePlainText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
