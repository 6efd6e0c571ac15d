// The rich edit window on a large document (about 10 MB of RTF, 50,000
// paragraphs in a few formats, the alignment and indent changing from
// paragraph to paragraph): loading it and painting the first screen; typing
// a character in its middle with the repaint of the screen there, on the full
// document and on a tenth of it (the two must cost the same), and the same
// without the repaint; repainting an unchanged screen, taking turns with the
// grid's frame of cell texts (the peer: text drawn through the cached
// shaping path) so both see the same phases of the machine; and formatting
// the whole document into letter-size pages.
#include "platform/richtext/richedit_messages.h"
#include "platform/richtext/rtfwriter.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/gdiobjects.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace velmora;

std::string MakeRtf(Integer paragraphs) {
    TRichDocument d;
    TRichCharFormat plain;
    TRichCharFormat bold = plain;
    bold.Effects |= CFE_BOLD;
    TRichCharFormat big = plain;
    big.Size = 280;
    const TRichCharFormat* formats[] = {&plain, &bold, &plain, &big};
    const String words[] = {u"The quick brown fox jumps over the lazy dog, and then some more words ",
                            u"caf\u00E9 na\u00EFve r\u00E9sum\u00E9 with a tab\there and a number 12345 ",
                            u"and then some more ordinary words follow here for the line to wrap ",
                            u"mono spaced code() and the rest of the sentence goes on for a while "};
    TRichParaFormat para;
    for (Integer p = 0; p < paragraphs; ++p) {
        for (Integer w = 0; w < 3; ++w) {
            const String& s = words[(p + w) % 4];
            d.AppendText(s.data(), s.size(), *formats[(p * 3 + w) % 4]);
        }
        para.Alignment = Word(1 + p % 4);
        para.StartIndent = (p % 3) * 360;
        d.AppendParagraph(para, plain);
    }
    return WriteRtf(d);
}

const std::string& Rtf(Integer paragraphs) {
    static std::string full, tenth;
    std::string& s = paragraphs >= 50000 ? full : tenth;
    if (s.empty()) s = MakeRtf(paragraphs);
    return s;
}

struct TSource {
    const std::string* Bytes;
    std::size_t Pos = 0;
};

DWORD Read(DWORD_PTR cookie, Byte* buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<TSource*>(cookie);
    const std::size_t n = std::min(std::size_t(cb), s->Bytes->size() - s->Pos);
    std::memcpy(buf, s->Bytes->data() + s->Pos, n);
    s->Pos += n;
    *pcb = LONG(n);
    return 0;
}

HWND Open(const std::string& rtf) {
    HWND h = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_POPUP | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, 0, 0, 800,
                            600, nullptr, 0, nullptr, nullptr);
    SendMessage(h, EM_EXLIMITTEXT, 0, LPARAM(1 << 30));
    TSource src{&rtf};
    TEditStream es;
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = &Read;
    SendMessage(h, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    return h;
}

void Paint(HWND h, HDC dc) { SendMessage(h, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0); }

// A colour bitmap, as the window's surface is (one made compatible with a
// fresh memory DC would be monochrome, and every text would go through the
// monochrome conversion).
HDC Screen() {
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, CreateCompatibleBitmap(nullptr, 800, 600));
    return dc;
}

void BM_OpenAndFirstPaint(benchmark::State& state) {
    const std::string& rtf = Rtf(50000);
    HDC dc = Screen();
    for (auto _ : state) {
        HWND h = Open(rtf);
        Paint(h, dc);
        state.PauseTiming();
        DestroyWindow(h);
        state.ResumeTiming();
    }
    DeleteDC(dc);
    state.SetBytesProcessed(Int64(state.iterations()) * Int64(rtf.size()));
    state.counters["MB"] = double(rtf.size()) / 1e6;
}
BENCHMARK(BM_OpenAndFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeInTheMiddle(benchmark::State& state) {
    HWND h = Open(Rtf(Integer(state.range(0))));
    HDC dc = Screen();
    const LONG middle = LONG(SendMessage(h, WM_GETTEXTLENGTH, 0, 0) / 2);
    TCharRange r{middle, middle};
    SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    Paint(h, dc);
    for (auto _ : state) {
        SendMessage(h, WM_CHAR, 'x', 0);
        Paint(h, dc);
        // and out again, untimed, so that every round types into the same
        // paragraph (one growing by a character a round would make the
        // longer run's rounds dearer)
        state.PauseTiming();
        SendMessage(h, WM_CHAR, VK_BACK, 0);
        Paint(h, dc);
        state.ResumeTiming();
    }
    DeleteDC(dc);
    DestroyWindow(h);
}
BENCHMARK(BM_TypeInTheMiddle)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The same typing without the repaint: the document model and the layout
// alone, which must not depend on the document's length either.
void BM_TypeWithoutPaint(benchmark::State& state) {
    HWND h = Open(Rtf(Integer(state.range(0))));
    const LONG middle = LONG(SendMessage(h, WM_GETTEXTLENGTH, 0, 0) / 2);
    TCharRange r{middle, middle};
    SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    for (auto _ : state) {
        SendMessage(h, WM_CHAR, 'x', 0);
        state.PauseTiming();
        SendMessage(h, WM_CHAR, VK_BACK, 0);
        state.ResumeTiming();
    }
    DestroyWindow(h);
}
BENCHMARK(BM_TypeWithoutPaint)->Arg(5000)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The grid's frame: 40 rows of 12 cells on 1920 x 1080, each cell filled and
// given its text, as the grid paints them.
struct TGridFrame {
    static constexpr Integer Rows = 40, Cols = 12, RowHeight = 27, ColWidth = 160;
    TSurface Surface{1920, 1080};
    HDC Dc = CreateSurfaceDC(&Surface, {0, 0, 1920, 1080}, {0, 0, 1920, 1080});
    TCanvas Canvas;
    std::vector<String> Texts;
    Int64 Chars = 0;

    TGridFrame() {
        Canvas.SetHandle(Dc);
        static const char* names[] = {"Anderson", "Baker", "Carter", "Dawson", "Ellis", "Fischer", "Garcia", "Hughes"};
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c) {
                std::string s;
                switch (c % 4) {
                case 0: s = std::to_string(10000 + r * Cols + c); break;
                case 1: s = std::string(names[(r + c) % 8]) + ", " + names[(r * 3 + c) % 8]; break;
                case 2: s = std::to_string((r * 7919 + c * 104729) % 100000) + "." + std::to_string((r + c) % 100); break;
                default: s = "2026-12-" + std::to_string(10 + (r + c) % 18) + " a longer note"; break;
                }
                Texts.push_back(Utf8ToString(s));
                Chars += Int64(Texts.back().size());
            }
    }
    ~TGridFrame() {
        Canvas.SetHandle(nullptr);
        DeleteDC(Dc);
    }
    void Paint() {
        Canvas.GetFont()->SetName(u"Tahoma");
        Canvas.GetFont()->SetHeight(-11);
        for (Integer r = 0; r < Rows; ++r)
            for (Integer col = 0; col < Cols; ++col) {
                TRect cell = Bounds(col * ColWidth, r * RowHeight, ColWidth - 1, RowHeight - 1);
                Canvas.GetBrush()->SetColor(r == 0 ? clBtnFace : (r % 2 ? clWindow : clCream));
                Canvas.FillRect(cell);
                TRect text{cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom};
                Canvas.GetBrush()->SetStyle(bsClear);
                Canvas.TextRect(text, Texts[std::size_t(r * Cols + col)],
                                {tfSingleLine, tfVerticalCenter, tfNoPrefix, col % 4 == 2 ? tfRight : tfLeft});
            }
        benchmark::DoNotOptimize(Surface.PixelView().Data);
    }
};

// Repainting the screen at the document's middle, nothing changed, and the
// grid's frame, one after the other in every round; "ratio" is the rich
// edit's time over the grid's, "us/char" the time per character painted.
void BM_PaintUnchangedPage(benchmark::State& state) {
    HWND h = Open(Rtf(50000));
    HDC dc = Screen();
    const LONG middle = LONG(SendMessage(h, WM_GETTEXTLENGTH, 0, 0) / 2);
    TCharRange r{middle, middle};
    SendMessage(h, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    SendMessage(h, EM_SCROLLCARET, 0, 0);
    Paint(h, dc);
    TPoint topLeft{0, 0}, bottomRight{799, 599};
    const LONG first = LONG(SendMessage(h, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&topLeft)));
    const LONG last = LONG(SendMessage(h, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottomRight)));
    TGridFrame grid;
    grid.Paint(); // fonts and layouts warm, as from the second frame on
    using Clock = std::chrono::steady_clock;
    double rich = 0, peer = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        Paint(h, dc);
        const auto t1 = Clock::now();
        grid.Paint();
        const auto t2 = Clock::now();
        rich += std::chrono::duration<double, std::milli>(t1 - t0).count();
        peer += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["rich_ms"] = rich / n;
    state.counters["grid_ms"] = peer / n;
    state.counters["ratio"] = rich / peer;
    state.counters["rich_us/char"] = rich * 1000 / n / double(std::max<LONG>(last - first, 1));
    state.counters["grid_us/char"] = peer * 1000 / n / double(grid.Chars);
    DeleteDC(dc);
    DestroyWindow(h);
}
BENCHMARK(BM_PaintUnchangedPage)->Unit(benchmark::kMillisecond);

void BM_FormatIntoPages(benchmark::State& state) {
    HWND h = Open(Rtf(50000));
    HDC dc = CreateCompatibleDC(nullptr);
    const LONG len = LONG(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
    Integer pages = 0;
    for (auto _ : state) {
        TFormatRange fr;
        fr.hdc = fr.hdcTarget = dc;
        fr.rcPage = {0, 0, 12240, 15840};
        fr.rc = {1440, 1440, 12240 - 1440, 15840 - 1440};
        fr.chrg = {0, -1};
        pages = 0;
        while (fr.chrg.cpMin < len) {
            const LONG next = LONG(SendMessage(h, EM_FORMATRANGE, 0, reinterpret_cast<LPARAM>(&fr)));
            if (next <= fr.chrg.cpMin) break;
            fr.chrg.cpMin = next;
            ++pages;
        }
        SendMessage(h, EM_FORMATRANGE, 0, 0);
    }
    state.counters["pages"] = pages;
    DeleteDC(dc);
    DestroyWindow(h);
}
BENCHMARK(BM_FormatIntoPages)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
