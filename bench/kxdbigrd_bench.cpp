// The grid engine bound to a client dataset: moving the dataset one record
// and one page with the grid following (rows, scroll bar, notifications),
// the repaint it asks for not run, at 1,000 and 1,000,000 records. The
// grid keeps only the visible rows, so the cost must not grow with the count.
#include "grid/kxdbigrd.h"

#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/windows/queue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velmora;

void Pump() {
    TMsg msg;
    for (int i = 0; i < 10000 && PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE); ++i) Application->HandleMessage();
}

struct TGridForm {
    std::unique_ptr<TForm> Form;
    TClientDataSet* DataSet;
    TkxCustomDBGrid* Grid;
    explicit TGridForm(Integer Count) : Form(std::make_unique<TForm>(nullptr)) {
        Form->SetPosition(poDesigned);
        Form->SetBounds(0, 0, 1020, 760);
        Form->Show();
        DataSet = new TClientDataSet(Form.get());
        DataSet->GetFieldDefs()->Add(u"ID", ftInteger);
        DataSet->GetFieldDefs()->Add(u"Name", ftString, 20);
        DataSet->CreateDataSet();
        TField* id = DataSet->FieldByName(u"ID");
        TField* name = DataSet->FieldByName(u"Name");
        for (Integer i = 1; i <= Count; ++i) {
            DataSet->Append();
            id->SetAsInteger(i);
            name->SetAsString(u"n" + IntToStr(i));
            DataSet->Post();
        }
        auto* source = new TDataSource(Form.get());
        source->SetDataSet(DataSet);
        Grid = new TkxCustomDBGrid(Form.get());
        Grid->SetBounds(0, 0, 1000, 700);
        Grid->SetParent(Form.get());
        Grid->OnRowChanged = [](TObject*) {};
        Grid->SetDataSource(source);
        DataSet->SetRecNo(Count / 2);
        Pump();
    }
};

void BM_GridFollowsOneRecord(benchmark::State& state) {
    TGridForm f(Integer(state.range(0)));
    bool down = true;
    for (auto _ : state) {
        f.DataSet->MoveBy(down ? 1 : -1);
        down = !down;
    }
    state.counters["rows"] = double(f.Grid->GetDataLink()->GetBufferCount());
}
BENCHMARK(BM_GridFollowsOneRecord)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_GridFollowsOnePage(benchmark::State& state) {
    TGridForm f(Integer(state.range(0)));
    const Integer page = f.Grid->GetDataLink()->GetBufferCount();
    bool down = true;
    for (auto _ : state) {
        f.DataSet->MoveBy(down ? page : -page);
        down = !down;
    }
    state.counters["rows"] = double(page);
}
BENCHMARK(BM_GridFollowsOnePage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
