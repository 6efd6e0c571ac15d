// Rectangle arithmetic the presenters share. Internal to platform/host.
#pragma once

#include "platform/rtl/types.h"

#include <algorithm>

namespace velmora::host_detail {

inline TRect OffsetRectBy(const TRect& r, Integer dx, Integer dy) {
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

// Empty (all zero) when the rectangles do not meet.
inline TRect IntersectRects(const TRect& a, const TRect& b) {
    const TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                  std::min(a.Bottom, b.Bottom)};
    return r.IsEmpty() ? TRect{} : r;
}

// The bounding box; an empty rectangle adds nothing.
inline TRect UnionRects(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

} // namespace velmora::host_detail
