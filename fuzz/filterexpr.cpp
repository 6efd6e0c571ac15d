// Filter expressions: the first byte picks the filter options, the rest is
// the text. Malformed text raises EDatabaseError when parsed, an unknown
// field or a literal that does not fit its field when bound; a bound
// expression evaluates on every record without raising.
#include "fuzz/fuzz.h"

#include "platform/data/clientdataset.h"
#include "platform/data/filterexpr.h"
#include "platform/rtl/datetime.h"

#include <memory>

using namespace velmora;

namespace {

TClientDataSet* Sample() {
    static TClientDataSet* ds = [] {
        auto* d = new TClientDataSet(nullptr);
        d->GetFieldDefs()->Add(u"Name", ftString, 20);
        d->GetFieldDefs()->Add(u"Qty", ftInteger);
        d->GetFieldDefs()->Add(u"Price", ftFloat);
        d->GetFieldDefs()->Add(u"Day", ftDate);
        d->GetFieldDefs()->Add(u"Ok", ftBoolean);
        d->GetFieldDefs()->Add(u"Last Name", ftWideString, 30);
        d->GetFieldDefs()->Add(u"Cost", ftCurrency);
        d->CreateDataSet();
        d->AppendRecord({u"Smith", 3, 1.5, EncodeDate(2024, 2, 29), true, u"O'Neil", 2.25});
        d->AppendRecord({u"smith%_", -7, -0.0, EncodeDate(1899, 12, 30), false, u"", 0.0});
        d->AppendRecord({Variant(), Variant(), Variant(), Variant(), Variant(), Variant(), Variant()});
        return d;
    }();
    return ds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size < 1 || Size > 4096) return 0;
    fuzz::TFuzzInput in(Data, Size);
    TFilterOptions options;
    const Byte pick = in.TakeByte();
    if (pick & 1) options.Include(foCaseInsensitive);
    if (pick & 2) options.Include(foNoPartialCompare);
    const String text = in.TakeString();
    std::unique_ptr<TFilterExpression> expr;
    if (fuzz::Refused<EDatabaseError>([&] { expr = std::make_unique<TFilterExpression>(text); }, "parse")) return 0;
    TClientDataSet* ds = Sample();
    if (fuzz::Refused<EDatabaseError>([&] { expr->Bind(ds); }, "Bind")) return 0;
    for (ds->First(); !ds->GetEof(); ds->Next()) {
        try {
            expr->Evaluate(options);
        } catch (const std::exception& e) {
            fuzz::Fail("Evaluate raised", fuzz::Utf8(text) + ": " + e.what());
        }
    }
    return 0;
}
