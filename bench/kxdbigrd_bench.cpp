// The grid engine bound to a client dataset: moving the dataset one record
// and one page with the grid following (rows, scroll bar, notifications),
// the repaint it asks for not run, at 1,000 and 1,000,000 records; and the
// painting: a full frame of a 1280 x 800 grid of ten text, number and date
// columns, and one row scrolled with its repaint. The grid keeps only the
// visible rows, so no cost may grow with the count.
#include "grid/kxdbigrd.h"

#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
#include "platform/rtl/datetime.h"
#include "platform/windows/paint.h"
#include "platform/windows/queue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velmora;

void Pump() {
    TMsg msg;
    for (int i = 0; i < 10000 && PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE); ++i) Application->HandleMessage();
}

std::unique_ptr<TForm> ShownForm(Integer Width, Integer Height) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetPosition(poDesigned);
    form->SetBounds(0, 0, Width, Height);
    form->Show();
    return form;
}

// A grid of Width x Height on Form showing DataSet, on its middle record.
TkxCustomDBGrid* BoundGrid(TForm* Form, TClientDataSet* DataSet, Integer Width, Integer Height) {
    auto* source = new TDataSource(Form);
    source->SetDataSet(DataSet);
    auto* grid = new TkxCustomDBGrid(Form);
    grid->SetBounds(0, 0, Width, Height);
    grid->SetParent(Form);
    grid->OnRowChanged = [](TObject*) {};
    grid->SetDataSource(source);
    DataSet->SetRecNo(DataSet->GetRecordCount() / 2);
    Pump();
    return grid;
}

struct TGridForm {
    std::unique_ptr<TForm> Form;
    TClientDataSet* DataSet;
    TkxCustomDBGrid* Grid;
    explicit TGridForm(Integer Count) : Form(ShownForm(1020, 760)) {
        DataSet = new TClientDataSet(Form.get());
        DataSet->GetFieldDefs()->Add(u"ID", ftInteger);
        DataSet->GetFieldDefs()->Add(u"Name", ftString, 20);
        DataSet->CreateDataSet();
        TField* id = DataSet->FieldByName(u"ID");
        TField* name = DataSet->FieldByName(u"Name");
        for (Integer i = 1; i <= Count; ++i) {
            DataSet->Append();
            id->SetAsInteger(i);
            String text = u"n";
            text.append(IntToStr(i));
            name->SetAsString(text);
            DataSet->Post();
        }
        Grid = BoundGrid(Form.get(), DataSet, 1000, 700);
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

// Ten columns: texts, integers, floats and dates.
struct TPaintForm {
    std::unique_ptr<TForm> Form;
    TClientDataSet* DataSet;
    TkxCustomDBGrid* Grid;
    explicit TPaintForm(Integer Count) : Form(ShownForm(1300, 840)) {
        DataSet = new TClientDataSet(Form.get());
        auto* defs = DataSet->GetFieldDefs();
        defs->Add(u"ID", ftInteger);
        defs->Add(u"Name", ftString, 30);
        defs->Add(u"City", ftString, 20);
        defs->Add(u"Born", ftDate);
        defs->Add(u"Orders", ftInteger);
        defs->Add(u"Balance", ftFloat);
        defs->Add(u"Email", ftString, 40);
        defs->Add(u"Joined", ftDateTime);
        defs->Add(u"Discount", ftFloat);
        defs->Add(u"Notes", ftString, 60);
        DataSet->CreateDataSet();
        static const char16_t* names[] = {u"Anderson", u"Baker", u"Carter", u"Dawson", u"Ellis", u"Fischer"};
        static const char16_t* cities[] = {u"Leeds", u"York", u"Bath", u"Derby", u"Hull"};
        TFields* f = DataSet->GetFields();
        for (Integer i = 1; i <= Count; ++i) {
            DataSet->Append();
            f->GetFields(0)->SetAsInteger(i);
            String name = names[i % 6];
            name.append(u", ").append(names[(i * 7) % 6]);
            f->GetFields(1)->SetAsString(name);
            f->GetFields(2)->SetAsString(cities[i % 5]);
            f->GetFields(3)->SetAsDateTime(EncodeDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
            f->GetFields(4)->SetAsInteger(i % 97);
            f->GetFields(5)->SetAsFloat((i % 100000) / 7.0);
            const String number = IntToStr(i);
            String email = u"person";
            email.append(number).append(u"@example.org");
            f->GetFields(6)->SetAsString(email);
            f->GetFields(7)->SetAsDateTime(EncodeDate(2000 + i % 25, 1 + i % 12, 1 + i % 28) + (i % 24) / 24.0);
            f->GetFields(8)->SetAsFloat((i % 30) / 100.0);
            String note = u"a longer note that the column cuts off, record ";
            note.append(number);
            f->GetFields(9)->SetAsString(note);
            DataSet->Post();
        }
        Grid = BoundGrid(Form.get(), DataSet, 1280, 800);
    }
    void Repaint() {
        RedrawWindow(Grid->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
    }
    // Paints what the grid itself invalidated (a scroll moves the pixels it
    // keeps and invalidates the row that comes in).
    void Update() {
        UpdateWindow(Grid->GetHandle());
        Pump();
    }
};

void BM_GridFullRepaint(benchmark::State& state) {
    TPaintForm f(Integer(state.range(0)));
    f.Repaint(); // fonts and layouts warm, as from the second frame on
    for (auto _ : state) f.Repaint();
    state.counters["rows"] = double(f.Grid->GetDataLink()->GetBufferCount());
}
BENCHMARK(BM_GridFullRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same frame in the device-context buffering mode (the other one,
// the bitmap canvas, is what a program without the texts-and-options
// object gets).
void BM_GridFullRepaintDeviceContext(benchmark::State& state) {
    TPaintForm f(Integer(state.range(0)));
    f.Grid->AlternatePaintBuffering = true;
    f.Repaint();
    for (auto _ : state) f.Repaint();
}
BENCHMARK(BM_GridFullRepaintDeviceContext)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_GridScrollOneRowAndRepaint(benchmark::State& state) {
    const Integer count = Integer(state.range(0));
    TPaintForm f(count);
    f.Repaint();
    // The current record on the window's last row: each next record
    // scrolls the grid by one row.
    const Integer page = f.Grid->GetDataLink()->GetBufferCount();
    auto toBottom = [&] {
        f.DataSet->SetRecNo(count / 4);
        f.DataSet->MoveBy(page);
        f.Repaint();
    };
    toBottom();
    for (auto _ : state) {
        if (f.DataSet->GetRecNo() >= count - 1) {
            state.PauseTiming();
            toBottom();
            state.ResumeTiming();
        }
        f.DataSet->Next();
        f.Update();
    }
}
BENCHMARK(BM_GridScrollOneRowAndRepaint)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
