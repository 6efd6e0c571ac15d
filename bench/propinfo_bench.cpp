// A by-name property read costs a hash lookup: the same for a small class as
// for a deep class with hundreds of properties, unlike a scan of the list.
#include "platform/classes/component.h"
#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/casing.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

class TSmall : public TComponent {
    VELMORA_CLASS_PUBLISHED(TSmall, TComponent)
public:
    using TComponent::TComponent;
    Integer FValue = 1;
};

VELMORA_PUBLISHED(TSmall) {
    r.Property(u"Value", &TSmall::FValue);
    r.Property(u"Other", &TSmall::FValue);
}

// Names kept alive for the registrations below.
const std::vector<String>& Names(int level) {
    static std::vector<std::vector<String>> all = [] {
        std::vector<std::vector<String>> n(8);
        for (int l = 0; l < 8; ++l)
            for (int i = 0; i < 40; ++i) n[l].push_back(u"Level" + String(1, Char(u'0' + l)) + u"Prop" +
                                                          String(1, Char(u'A' + i / 26)) +
                                                          String(1, Char(u'a' + i % 26)));
        return n;
    }();
    return all[static_cast<size_t>(level)];
}

// Eight levels of forty properties each: 320 properties on the last class.
#define DEEP_LEVEL(Self, Parent, Level)                                                                \
    class Self : public Parent {                                                                       \
        VELMORA_CLASS_PUBLISHED(Self, Parent)                                                          \
    public:                                                                                            \
        using Parent::Parent;                                                                          \
    };                                                                                                 \
    VELMORA_PUBLISHED(Self) {                                                                          \
        for (const String& n : Names(Level)) r.Property(n.c_str(), &Self::FValue);                    \
    }

class TLevelBase : public TComponent {
    VELMORA_CLASS(TLevelBase, TComponent)
public:
    using TComponent::TComponent;
    Integer FValue = 1;
};

DEEP_LEVEL(TLevel0, TLevelBase, 0)
DEEP_LEVEL(TLevel1, TLevel0, 1)
DEEP_LEVEL(TLevel2, TLevel1, 2)
DEEP_LEVEL(TLevel3, TLevel2, 3)
DEEP_LEVEL(TLevel4, TLevel3, 4)
DEEP_LEVEL(TLevel5, TLevel4, 5)
DEEP_LEVEL(TLevel6, TLevel5, 6)
DEEP_LEVEL(TLevel7, TLevel6, 7)

// The property looked up: the class's first, so that a scan up from the most
// derived class meets it only after the others.
void BM_ReadSmallClass(benchmark::State& state) {
    TSmall obj(nullptr);
    String name = u"value";
    for (auto _ : state) benchmark::DoNotOptimize(GetOrdProp(&obj, name));
}
BENCHMARK(BM_ReadSmallClass);

void BM_ReadDeepClass(benchmark::State& state) {
    TLevel7 obj(nullptr);
    String name = u"level0propaa";
    for (auto _ : state) benchmark::DoNotOptimize(GetOrdProp(&obj, name));
}
BENCHMARK(BM_ReadDeepClass);

void BM_LookupAbsentDeepClass(benchmark::State& state) {
    TLevel7 obj(nullptr);
    String name = u"NoSuchProperty";
    for (auto _ : state) benchmark::DoNotOptimize(GetPropInfo(&obj, name));
}
BENCHMARK(BM_LookupAbsentDeepClass);

// For comparison: what a scan of every property of the chain would cost.
void BM_ScanDeepClass(benchmark::State& state) {
    TLevel7 obj(nullptr);
    String name = u"level0propaa";
    TPropList list = GetPropList(&obj);
    for (auto _ : state) {
        PPropInfo found = nullptr;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (SameText((*it)->Name, name)) {
                found = *it;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
    state.counters["properties"] = static_cast<double>(list.size());
}
BENCHMARK(BM_ScanDeepClass);

} // namespace
} // namespace velmora

BENCHMARK_MAIN();
