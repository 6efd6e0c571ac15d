#include "platform/windows/regionbridge.h"

#include <memory>
#include <unordered_map>

namespace velmora::wnd_detail {

namespace {

struct TStandInRegion {
    TRectSet Rects;
};

std::unordered_map<HRGN, std::unique_ptr<TStandInRegion>>& Regions() {
    static std::unordered_map<HRGN, std::unique_ptr<TStandInRegion>> regions;
    return regions;
}

TStandInRegion* FindRegion(HRGN rgn) {
    auto it = Regions().find(rgn);
    return it == Regions().end() ? nullptr : it->second.get();
}

} // namespace

bool IsRegion(HRGN rgn) { return FindRegion(rgn) != nullptr; }

bool RegionContains(HRGN rgn, TPoint p) {
    TStandInRegion* r = FindRegion(rgn);
    return r && r->Rects.Contains(p);
}

bool RegionToRects(HRGN rgn, TRectSet& out) {
    TStandInRegion* r = FindRegion(rgn);
    if (!r) return false;
    out = r->Rects;
    return true;
}

bool SetRegionRects(HRGN rgn, const TRectSet& rects) {
    TStandInRegion* r = FindRegion(rgn);
    if (!r) return false;
    r->Rects = rects;
    return true;
}

Integer RegionKind(const TRectSet& rects) {
    if (rects.IsEmpty()) return NULLREGION;
    return rects.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

void FreeRegion(HRGN rgn) { Regions().erase(rgn); }

HRGN NewRegion(const TRectSet& rects) {
    auto r = std::make_unique<TStandInRegion>();
    r->Rects = rects;
    HRGN h = reinterpret_cast<HRGN>(r.get());
    Regions()[h] = std::move(r);
    return h;
}

void ResetRegions() { Regions().clear(); }

} // namespace velmora::wnd_detail
