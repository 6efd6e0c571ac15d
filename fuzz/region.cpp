// Region data (RGNDATA bytes): the input is the data. Malformed data raises
// EInvalidGraphic (ExtCreateRegion answers null); data that reads is the
// union of its rectangles, and the region's own data reads back to it.
#include "fuzz/fuzz.h"

#include "platform/graphics/region.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    TRegionShape shape;
    const bool refused = fuzz::Refused<EInvalidGraphic>([&] { shape = RegionFromBytes(Data, Size); }, "RegionFromBytes");
    HRGN rgn = ExtCreateRegion(nullptr, DWORD(Size), Data);
    VELMORA_FUZZ_CHECK(refused == (rgn == nullptr), "ExtCreateRegion and RegionFromBytes disagree");
    if (refused) return 0;
    const TBytes bytes = RegionToBytes(shape);
    VELMORA_FUZZ_CHECK(RegionFromBytes(bytes.data(), bytes.size()) == shape, "the region's bytes read differently");
    const DWORD need = GetRegionData(rgn, 0, nullptr);
    TBytes again(need);
    VELMORA_FUZZ_CHECK(GetRegionData(rgn, need, again.data()) == need, "GetRegionData");
    VELMORA_FUZZ_CHECK(again == bytes, "GetRegionData differs from the shape's bytes");
    // Every rectangle of the banded form lies in the region, nothing beside.
    for (const TRect& r : shape.Rects()) {
        VELMORA_FUZZ_CHECK(r.Left < r.Right && r.Top < r.Bottom, "an empty band rectangle");
        VELMORA_FUZZ_CHECK((PtInRegion(rgn, r.Left, r.Top) && !PtInRegion(rgn, r.Left - 1, r.Top)) ||
                               shape.Contains(r.Left - 1, r.Top),
                           "band edges");
    }
    DeleteRegion(rgn);
    return 0;
}
