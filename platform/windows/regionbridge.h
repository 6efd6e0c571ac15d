// Where window regions and update regions meet region objects (HRGN): the
// window layer reaches a region's contents only through these functions.
#pragma once

#include "platform/graphics/region.h"
#include "platform/windows/rectset.h"

namespace velmora::wnd_detail {

// The one hit test of window regions: is the point (region coordinates) in it?
bool RegionContains(HRGN rgn, TPoint p);
// The region's pixels; false for a handle that is not a live region.
bool RegionToRects(HRGN rgn, TRectSet& out);
// Replaces the region's contents; false for a handle that is not a live region.
bool SetRegionRects(HRGN rgn, const TRectSet& rects);
Integer RegionKind(const TRectSet& rects); // NULLREGION, SIMPLEREGION or COMPLEXREGION
bool IsLiveRegion(HRGN rgn);
// A window frees the region it was given when replaced or destroyed.
void FreeRegion(HRGN rgn);

} // namespace velmora::wnd_detail
