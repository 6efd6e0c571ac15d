// The data inspector's full frame: 1,000 items (ten groups of a hundred
// fields' worth of rows, the groups expanded) over ten records side by side,
// on a 1280 x 800 window; beside it, in the same run, the grid engine's
// full frame of the same window over the same ten-field records. The
// inspector paints only the rows that show, so the item count may not cost
// more than the rows on screen do.
#include "grid/kxdbigrd.h"
#include "recordview/kxdatainspector.h"

#include "platform/controls/forms.h"
#include "platform/data/clientdataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"
#include "platform/windows/application.h"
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

constexpr Integer Width = 1280;
constexpr Integer Height = 800;

// Ten fields (texts, numbers, dates) over Count records, on the middle one.
struct TRecords {
    std::unique_ptr<TForm> Form;
    TClientDataSet* DataSet;
    TDataSource* Source;
    explicit TRecords(Integer Count) : Form(std::make_unique<TForm>(nullptr)) {
        Form->SetPosition(poDesigned);
        Form->SetBounds(0, 0, Width + 20, Height + 40);
        Form->Show();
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
        TFields* f = DataSet->GetFields();
        for (Integer i = 1; i <= Count; ++i) {
            DataSet->Append();
            f->GetFields(0)->SetAsInteger(i);
            f->GetFields(1)->SetAsString(names[i % 6]);
            f->GetFields(2)->SetAsString(u"Leeds");
            f->GetFields(3)->SetAsDateTime(EncodeDate(1950 + i % 50, 1 + i % 12, 1 + i % 28));
            f->GetFields(4)->SetAsInteger(i % 97);
            f->GetFields(5)->SetAsFloat((i % 1000) / 7.0);
            f->GetFields(6)->SetAsString(u"person" + IntToStr(i) + u"@example.org");
            f->GetFields(7)->SetAsDateTime(EncodeDate(2000 + i % 25, 1 + i % 12, 1 + i % 28));
            f->GetFields(8)->SetAsFloat((i % 30) / 100.0);
            f->GetFields(9)->SetAsString(u"a longer note that the cell cuts off, record " + IntToStr(i));
            DataSet->Post();
        }
        Source = new TDataSource(Form.get());
        Source->SetDataSet(DataSet);
    }
    void Repaint(TWinControl* Control) {
        RedrawWindow(Control->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Pump();
    }
};

void BM_InspectorFullFrame(benchmark::State& state) {
    TRecords r(100);
    auto* inspector = new TkxDataInspector(r.Form.get());
    inspector->SetBounds(0, 0, Width, Height);
    inspector->SetParent(r.Form.get());
    inspector->SetDataColumns(10);
    const Integer items = Integer(state.range(0));
    // Groups of a hundred, each bound item showing one of the ten fields.
    TkxInspectorCollection* top = inspector->GetItems();
    top->BeginUpdate();
    for (Integer g = 0; g * 100 < items; ++g) {
        TkxInspectorItem* group = top->Add();
        group->SetCaption(u"Group " + IntToStr(g + 1));
        group->SetExpanded(true);
        for (Integer i = 1; i < 100 && g * 100 + i < items; ++i) {
            TkxInspectorItem* item = group->GetItems()->Add();
            item->SetCaption(r.DataSet->GetFields()->GetFields(i % 10)->GetFieldName() + u" " + IntToStr(i));
            item->SetDataField(r.DataSet->GetFields()->GetFields(i % 10)->GetFieldName());
        }
    }
    top->EndUpdate();
    inspector->SetDataSource(r.Source);
    r.DataSet->SetRecNo(50);
    Pump();
    r.Repaint(inspector); // fonts and layout warm, as from the second frame on
    for (auto _ : state) r.Repaint(inspector);
    state.counters["items"] = double(inspector->GetActiveRows());
    state.counters["records"] = double(inspector->GetRecordDataLink()->GetRecordCount());
}
BENCHMARK(BM_InspectorFullFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GridFullFrameSameWindow(benchmark::State& state) {
    TRecords r(Integer(state.range(0)));
    auto* grid = new TkxCustomDBGrid(r.Form.get());
    grid->SetBounds(0, 0, Width, Height);
    grid->SetParent(r.Form.get());
    grid->OnRowChanged = [](TObject*) {};
    grid->SetDataSource(r.Source);
    r.DataSet->SetRecNo(r.DataSet->GetRecordCount() / 2);
    Pump();
    r.Repaint(grid);
    for (auto _ : state) r.Repaint(grid);
    state.counters["rows"] = double(grid->GetDataLink()->GetBufferCount());
}
BENCHMARK(BM_GridFullFrameSameWindow)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
