// Regions: the object behind HRGN and the platform's region routines.
//
// A region is a y-x banded list of rectangles: rectangles are grouped in
// bands of equal Top and Bottom, bands are sorted top to bottom and do not
// overlap, rectangles in a band are sorted by Left, do not touch, and two
// vertically adjacent bands with the same spans are merged into one. The
// representation is canonical, so two regions cover the same pixels exactly
// when their rectangle lists are equal.
//
// Pixel rule for the shapes (ellipses, round rectangles, polygons): a pixel
// (x, y) belongs to the shape when its centre (x + 0.5, y + 0.5) lies inside
// it. A point exactly on a left or top edge is inside, on a right or bottom
// edge outside, so a rectangle given as a polygon gives the same pixels as
// CreateRectRgn and shapes that share an edge never share a pixel.
//
// Coordinates are limited to +-2^27, as the platform's device space; a shape
// or offset beyond that fails instead of overflowing.
#pragma once

#include "platform/graphics/dc.h"
#include "platform/graphics/gdihandle.h"
#include "platform/graphics/pixels.h"

#include <vector>

namespace velmora {

// Region complexity results: NULLREGION, SIMPLEREGION, COMPLEXREGION and
// RGN_ERROR, and the polygon fill modes ALTERNATE and WINDING, are the
// device-context layer's (dc.h). ERROR is the platform's other name for
// RGN_ERROR.
inline constexpr Integer ERROR = RGN_ERROR;

// CombineRgn modes.
inline constexpr Integer RGN_AND = 1;
inline constexpr Integer RGN_OR = 2;
inline constexpr Integer RGN_XOR = 3;
inline constexpr Integer RGN_DIFF = 4;
inline constexpr Integer RGN_COPY = 5;

inline constexpr Integer MaxRegionCoord = 1 << 27;

// The pixels of a region as a value: banded rectangles (see above).
class TRegionShape {
public:
    TRegionShape() = default;
    explicit TRegionShape(const TRect& r); // empty when r is empty; r must be ordered

    // Any list of rectangles (overlapping, unsorted, empty ones): their union.
    static TRegionShape FromRects(const std::vector<TRect>& rects);

    static TRegionShape Ellipse(const TRect& box);
    static TRegionShape RoundRect(const TRect& box, Integer cornerWidth, Integer cornerHeight);
    // Polygons: one or more closed outlines (PolyPolygon); fill mode ALTERNATE or WINDING.
    static TRegionShape Polygon(const std::vector<TPoint>& points, const std::vector<Integer>& counts, Integer fillMode);

    const std::vector<TRect>& Rects() const { return FRects; }
    bool IsEmpty() const { return FRects.empty(); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    Integer Complexity() const;
    // The smallest rectangle holding the region; (0,0,0,0) when empty.
    TRect Bounds() const { return FBounds; }

    bool Contains(Integer x, Integer y) const;
    bool Intersects(const TRect& r) const;
    void Offset(Integer dx, Integer dy);

    // mode: RGN_AND, RGN_OR, RGN_XOR or RGN_DIFF (RGN_COPY answers a).
    static TRegionShape Combine(const TRegionShape& a, const TRegionShape& b, Integer mode);

    bool operator==(const TRegionShape& o) const { return FRects == o.FRects; }

private:
    void UpdateBounds();
    std::vector<TRect> FRects;
    TRect FBounds;
};

// The object behind an HRGN.
class TRegion : public TGdiObject {
public:
    TRegion() : TGdiObject(gokRegion) {}
    explicit TRegion(TRegionShape shape) : TGdiObject(gokRegion), Shape(std::move(shape)) {}
    HRGN GetHandle() const { return HandleAs<HRGN>(); }
    // Null for null, unknown or freed handles and for handles of other objects.
    static TRegion* FromHandle(HRGN h) { return FindAs<TRegion>(ToGdiObj(h), gokRegion); }

    TRegionShape Shape;
};

// ---- the platform's region routines. Handles that are not live regions give
// ERROR / null / FALSE, never a crash.

HRGN CreateRectRgn(Integer left, Integer top, Integer right, Integer bottom);
HRGN CreateRectRgnIndirect(const TRect& r);
HRGN CreateRoundRectRgn(Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height);
HRGN CreateEllipticRgn(Integer left, Integer top, Integer right, Integer bottom);
HRGN CreateEllipticRgnIndirect(const TRect& r);
HRGN CreatePolygonRgn(const TPoint* points, Integer count, Integer fillMode);
HRGN CreatePolyPolygonRgn(const TPoint* points, const Integer* counts, Integer polyCount, Integer fillMode);

// dest may be src1 or src2. src2 is not read for RGN_COPY.
Integer CombineRgn(HRGN dest, HRGN src1, HRGN src2, Integer mode);
Integer OffsetRgn(HRGN rgn, Integer dx, Integer dy);
BOOL PtInRegion(HRGN rgn, Integer x, Integer y);
BOOL RectInRegion(HRGN rgn, const TRect& r);
BOOL EqualRgn(HRGN a, HRGN b);
Integer GetRgnBox(HRGN rgn, TRect* box);
BOOL SetRectRgn(HRGN rgn, Integer left, Integer top, Integer right, Integer bottom);

// DeleteObject for regions: true when h was a live region (now freed).
bool DeleteRegion(HRGN h);
bool IsRegion(HGDIOBJ h);

// ---- RGNDATA: the byte layout regions are saved and restored in.
//   RGNDATAHEADER (32 bytes, little-endian DWORDs): dwSize = 32,
//   iType = RDH_RECTANGLES, nCount, nRgnSize (= nCount * 16), rcBound
//   (4 int32); then nCount RECTs of 4 int32 (left, top, right, bottom).
inline constexpr DWORD RDH_RECTANGLES = 1;
inline constexpr DWORD RgnDataHeaderSize = 32;

struct RGNDATAHEADER {
    DWORD dwSize;
    DWORD iType;
    DWORD nCount;
    DWORD nRgnSize;
    TRect rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);

// The region's bytes.
TBytes RegionToBytes(const TRegionShape& shape);
// Reads region bytes, checking every count and size against the buffer:
// a malformed buffer raises EInvalidGraphic. Rectangles that are not in
// bands (overlapping, unsorted) are accepted and normalised; empty ones are
// skipped; rcBound and nRgnSize are not trusted.
TRegionShape RegionFromBytes(const Byte* data, std::size_t size);

// Writes the region into buffer (size bytes). Answers the bytes needed when
// buffer is null; size when it was big enough; 0 when it was too small or
// the handle is not a region.
DWORD GetRegionData(HRGN rgn, DWORD size, void* buffer);
// A new region from RGNDATA bytes; null for malformed data. xform must be
// null (transformed region data is not supported).
HRGN ExtCreateRegion(const void* xform, DWORD size, const void* data);

// ---- regions from pixels
// The pixels whose RGB differs from `transparent`: each row's runs become
// rectangles. `transparent` is a plain RGB TColor (resolve system colours
// with ColorToRGB first); alpha is ignored.
TRegionShape RegionShapeFromMask(const TPixelView& pixels, TColor transparent);
HRGN CreateRegionFromMask(const TPixelView& pixels, TColor transparent);

} // namespace velmora
