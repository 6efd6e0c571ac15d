// The grid base: a full 1280 x 800 frame of 40 rows by 10 text columns
// painted through DrawCell, and moving TopRow by one row on grids of 100 and
// of 1,000,000 rows (the cost must not grow with the rows outside the view).
#include "platform/controls/forms.h"
#include "platform/controls/grids.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/queue.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace velmora;

constexpr Integer Rows = 40, Cols = 10;

class TTextGrid : public TCustomGrid {
public:
    explicit TTextGrid(TComponent* AOwner) : TCustomGrid(AOwner) {
        static const char16_t* names[] = {u"Anderson", u"Baker", u"Carter", u"Dawson", u"Ellis", u"Fischer"};
        for (Integer r = 0; r < Rows; ++r)
            for (Integer c = 0; c < Cols; ++c)
                Texts.push_back(r == 0 ? u"Column " + IntToStr(c)
                                : c % 2 ? String(names[(r + c) % 6]) + u", " + names[(r * 3 + c) % 6]
                                        : IntToStr(10000 + r * Cols + c));
    }
    std::vector<String> Texts;
    void PaintNow() { Repaint(); }

protected:
    void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState) override {
        const String& s = Texts[std::size_t((ARow % Rows) * Cols + ACol % Cols)];
        GetCanvas()->GetBrush()->SetStyle(bsClear);
        GetCanvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, s);
    }
};

void Pump() {
    TMsg msg;
    for (int i = 0; i < 10000 && PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE); ++i) Application->HandleMessage();
}

struct TGridForm {
    std::unique_ptr<TForm> Form;
    TTextGrid* Grid;
    explicit TGridForm(Integer RowCount) : Form(std::make_unique<TForm>(nullptr)) {
        Form->SetPosition(poDesigned);
        Form->SetBounds(0, 0, 1320, 860);
        Form->Show();
        Grid = new TTextGrid(Form.get());
        Grid->SetBorderStyle(bsNone);
        Grid->SetScrollBars(ssNone);
        Grid->SetFixedCols(0);
        Grid->SetColCount(Cols);
        Grid->SetRowCount(RowCount);
        Grid->SetDefaultColWidth(1280 / Cols - 1);
        Grid->SetDefaultRowHeight(800 / Rows - 1);
        Grid->SetBounds(0, 0, 1280, 800);
        Grid->SetParent(Form.get());
        Pump();
    }
};

void BM_GridFullFrame(benchmark::State& state) {
    TGridForm f(Rows);
    for (auto _ : state) f.Grid->PaintNow();
    state.counters["cells"] = double(Rows * Cols);
}
BENCHMARK(BM_GridFullFrame)->Unit(benchmark::kMillisecond);

// TopRow one row down (and back, so every step really scrolls), the frame
// it invalidates not painted: the scroll itself.
void BM_GridTopRowStep(benchmark::State& state) {
    TGridForm f(Integer(state.range(0)));
    f.Grid->SetTopRow(f.Grid->GetRowCount() / 2);
    const Integer base = f.Grid->GetTopRow();
    bool down = true;
    for (auto _ : state) {
        f.Grid->SetTopRow(down ? base + 1 : base);
        down = !down;
    }
}
BENCHMARK(BM_GridTopRowStep)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The same step followed by the repaint it asks for.
void BM_GridTopRowStepPainted(benchmark::State& state) {
    TGridForm f(Integer(state.range(0)));
    f.Grid->SetTopRow(f.Grid->GetRowCount() / 2);
    const Integer base = f.Grid->GetTopRow();
    bool down = true;
    for (auto _ : state) {
        f.Grid->SetTopRow(down ? base + 1 : base);
        f.Grid->Update();
        down = !down;
    }
}
BENCHMARK(BM_GridTopRowStepPainted)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
