// A grid frame: a 1920 x 1080 surface painted with 40 rows of 12 cells, each
// cell filled and given a text, and the grid lines between them, the way a
// grid paints through its canvas.
#include "platform/graphics/canvas.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/text.h"
#include "platform/rtl/unicode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace velmora;

// Times the repainting of one full frame into an in-memory surface. The cell texts are built once,
// row by row, and each frame reads them back by the same row-major index, so string building stays
// out of the measured time. The sizes multiply out to the surface exactly: 12 * 160 = 1920 and 40
// * 27 = 1080.
constexpr Integer Rows = 40, Cols = 12, RowHeight = 27, ColWidth = 160;

std::vector<String> CellTexts() {
    static const char* names[] = {"Anderson", "Baker", "Carter", "Dawson", "Ellis", "Fischer", "Garcia", "Hughes"};
    std::vector<String> texts;
    for (Integer r = 0; r < Rows; ++r)
        for (Integer c = 0; c < Cols; ++c) {
            std::string s;
            switch (c % 4) {
            case 0: s = std::to_string(10000 + r * Cols + c); break;
            case 1: s = std::string(names[(r + c) % 8]) + ", " + names[(r * 3 + c) % 8]; break;
            // The part after the point is not zero-padded: row 1, column 2 gives 217377 % 100000
            // and 3, so "17377.3".
            case 2: s = std::to_string((r * 7919 + c * 104729) % 100000) + "." + std::to_string((r + c) % 100); break;
            // The day runs from 10 to 27, so it has two digits in every row.
            default: s = "2026-12-" + std::to_string(10 + (r + c) % 18) + " a longer note that is cut off"; break;
            }
            texts.push_back(Utf8ToString(s));
        }
    return texts;
}

void PaintFrame(TCanvas& c, const std::vector<String>& texts) {
    c.GetFont()->SetName(u"Tahoma");
    c.GetFont()->SetHeight(-11);
    for (Integer r = 0; r < Rows; ++r) {
        for (Integer col = 0; col < Cols; ++col) {
            // One pixel less each way leaves room for the grid lines: cell 0 spans x 0 to 158, and
            // its line is drawn at x = 159.
            TRect cell = Bounds(col * ColWidth, r * RowHeight, ColWidth - 1, RowHeight - 1);
            c.GetBrush()->SetColor(r == 0 ? clBtnFace : (r % 2 ? clWindow : clCream));
            c.FillRect(cell);
            TRect text{cell.Left + 2, cell.Top, cell.Right - 2, cell.Bottom};
            String s = texts[std::size_t(r * Cols + col)];
            c.GetBrush()->SetStyle(bsClear);
            c.TextRect(text, s,
                       {tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis,
                        col % 4 == 2 ? tfRight : tfLeft});
        }
    }
    c.GetPen()->SetColor(clBtnShadow);
    // Counting from 1 through Rows puts the last line at y = 1079, the bottom pixel row of the
    // surface.
    for (Integer r = 1; r <= Rows; ++r) {
        c.MoveTo(0, r * RowHeight - 1);
        c.LineTo(Cols * ColWidth, r * RowHeight - 1);
    }
    for (Integer col = 1; col <= Cols; ++col) {
        c.MoveTo(col * ColWidth - 1, 0);
        c.LineTo(col * ColWidth - 1, Rows * RowHeight);
    }
}

void BM_GridFrame(benchmark::State& state) {
    TSurface surface(1920, 1080);
    HDC dc = CreateSurfaceDC(&surface, {0, 0, 1920, 1080}, {0, 0, 1920, 1080});
    TCanvas canvas;
    canvas.SetHandle(dc);
    std::vector<String> texts = CellTexts();
    PaintFrame(canvas, texts); // fonts and layouts warm, as from the second frame on
    for (auto _ : state) {
        PaintFrame(canvas, texts);
        benchmark::DoNotOptimize(surface.PixelView().Data);
    }
    // The canvas outlives the DC, so it lets go of the handle before DeleteDC destroys it.
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
