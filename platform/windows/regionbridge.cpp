/*
 * Looks up the object behind a region handle and copies its shape out or in, so later changes to a
 * window's rectangle set do not reach the region. A handle without an object contains no point.
 */
#include "platform/windows/regionbridge.h"

namespace velmora::wnd_detail {

bool RegionContains(HRGN rgn, TPoint p) {
    TRegion* r = TRegion::FromHandle(rgn);
    return r && r->Shape.Contains(p.X, p.Y);
}

bool RegionToRects(HRGN rgn, TRectSet& out) {
    TRegion* r = TRegion::FromHandle(rgn);
    // The caller's set keeps its former contents in this case.
    if (!r) return false;
    out = TRectSet(r->Shape);
    return true;
}

bool SetRegionRects(HRGN rgn, const TRectSet& rects) {
    TRegion* r = TRegion::FromHandle(rgn);
    if (!r) return false;
    r->Shape = rects.Shape();
    return true;
}

Integer RegionKind(const TRectSet& rects) { return rects.Shape().Complexity(); }

bool IsLiveRegion(HRGN rgn) { return TRegion::FromHandle(rgn) != nullptr; }

void FreeRegion(HRGN rgn) { DeleteRegion(rgn); }

} // namespace velmora::wnd_detail
