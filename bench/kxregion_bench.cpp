// Cutting a window region from a 256 x 256 button face: an ellipse on the
// key colour, as the shaped button renders it before every region change.
#include "foundation/kxbitmap.h"
#include "foundation/kxcommon.h"
#include "platform/graphics/region.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

void BM_RegionFromBitmap(benchmark::State& state) {
    TkxBitmap face;
    face.LoadBlank(256, 256);
    face.Fill(clRed);
    TCanvas* c = face.GetCanvas();
    c->GetBrush()->SetColor(clBtnFace);
    c->GetPen()->SetColor(clBtnFace);
    c->Ellipse(0, 0, 255, 255);
    for (auto _ : state) {
        HRGN rgn = kxRegionFromBitmap(&face, clRed);
        benchmark::DoNotOptimize(rgn);
        DeleteObject(rgn);
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_RegionFromBitmap)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
