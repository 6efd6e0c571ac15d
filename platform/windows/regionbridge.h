// Where window regions and update regions meet region objects (HRGN). The
// window layer reaches a region's contents only through the functions below.
//
// Until the graphics layer's regions are available, HRGN values come from a
// small stand-in kept here: a list of rectangles (NewRegion). Only the bodies
// of these functions know it.
#pragma once

#include "platform/rtl/handles.h"
#include "platform/windows/rectset.h"

namespace velmora {

// The kinds of region GetWindowRgn, GetUpdateRgn and ScrollWindowEx answer.
inline constexpr Integer ERROR = 0;
inline constexpr Integer NULLREGION = 1;
inline constexpr Integer SIMPLEREGION = 2;
inline constexpr Integer COMPLEXREGION = 3;

namespace wnd_detail {

bool IsRegion(HRGN rgn);
// The one hit test of window regions: is the point (region coordinates) in it?
bool RegionContains(HRGN rgn, TPoint p);
// The region's pixels as rectangles; false for an invalid region.
bool RegionToRects(HRGN rgn, TRectSet& out);
// Replaces the region's contents; false for an invalid region.
bool SetRegionRects(HRGN rgn, const TRectSet& rects);
Integer RegionKind(const TRectSet& rects);
void FreeRegion(HRGN rgn);

// The stand-in's constructor (tests make window regions with it).
HRGN NewRegion(const TRectSet& rects);
void ResetRegions();

} // namespace wnd_detail
} // namespace velmora
