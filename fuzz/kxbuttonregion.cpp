// The shaped button's region: what a form file stores of it and what a face
// bitmap cuts. A stored record is read directly and as the RegionData of a
// form file: both refuse it with EReadError and keep the region held before,
// or both take it; a region taken covers every rectangle stored, is the one
// the button then creates, and writes the record it read. A face bitmap cuts
// a region of exactly its pixels off the key colour, which the form file
// keeps through a write and a read.
#include "fuzz/fuzz.h"
#include "fuzz/kxbuttonregion.h"

#include "foundation/kxbitmap.h"
#include "foundation/kxcommon.h"
#include "platform/classes/filer.h"
#include "platform/classes/objtext.h"
#include "platform/graphics/region.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <cstring>
#include <memory>

using namespace velmora;
using fuzz::TStoringBitBtn;

namespace {

// The region the button holds before a read: a refused read must leave it.
const TBytes& HeldRecord() {
    static const TBytes record = [] {
        const TBytes data = RegionToBytes(TRegionShape(Rect(2, 3, 9, 7)));
        TBytes out(4);
        const DWORD n = DWORD(data.size());
        std::memcpy(out.data(), &n, 4);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }();
    return record;
}

std::unique_ptr<TStoringBitBtn> HoldingButton() {
    auto button = std::make_unique<TStoringBitBtn>(nullptr);
    TBytesStream held(HeldRecord());
    button->ReadRegionData(&held);
    return button;
}

TBytes Written(TkxCustomBitBtn* Button) {
    TBytesStream out{TBytes()};
    Button->WriteRegionData(&out);
    TBytes bytes = out.GetBytes();
    bytes.resize(std::size_t(out.GetSize()));
    return bytes;
}

TBytes RegionBytes(HRGN Rgn) {
    TBytes bytes(GetRegionData(Rgn, 0, nullptr));
    GetRegionData(Rgn, DWORD(bytes.size()), bytes.data());
    return bytes;
}

// The region data the button would apply, as bytes (empty for none).
TBytes Applied(TkxCustomBitBtn* Button, Boolean Down) {
    HRGN rgn = Button->CreateRegion(false, Down);
    if (!rgn) return {};
    const TBytes bytes = RegionBytes(rgn);
    DeleteObject(rgn);
    return bytes;
}

std::string Hex(const std::uint8_t* Data, std::size_t Size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(Size * 2);
    for (std::size_t i = 0; i < Size; ++i) {
        out.push_back(digits[Data[i] >> 4]);
        out.push_back(digits[Data[i] & 15]);
    }
    return out;
}

// Reads the record as a form file brings it, into a button holding a region.
std::unique_ptr<TStoringBitBtn> ReadThroughForm(const std::uint8_t* Data, std::size_t Size, bool& Refused) {
    const String text = Utf8ToString("object Shaped: TStoringBitBtn\n  RegionData = {" + Hex(Data, Size) + "}\nend\n");
    TBytesStream in(ObjectTextToBinary(text));
    auto button = HoldingButton();
    Refused = fuzz::Refused<EReadError>([&] { ReadComponent(&in, button.get()); }, "ReadComponent");
    return button;
}

void StoredRecord(const std::uint8_t* Data, std::size_t Size) {
    auto direct = HoldingButton();
    TBytesStream in(TBytes(Data, Data + Size));
    const bool refused = fuzz::Refused<EReadError>([&] { direct->ReadRegionData(&in); }, "ReadRegionData");
    bool formRefused = false;
    auto viaForm = ReadThroughForm(Data, Size, formRefused);
    VELMORA_FUZZ_CHECK(refused == formRefused, "a record read directly and from a form file are judged differently");
    if (refused) {
        VELMORA_FUZZ_CHECK(Written(direct.get()) == HeldRecord(), "a refused record changed the region held");
        VELMORA_FUZZ_CHECK(Written(viaForm.get()) == HeldRecord(), "a refused form file changed the region held");
        return;
    }
    // The record is its byte count and that many bytes; what follows is
    // not the button's.
    DWORD count = 0;
    std::memcpy(&count, Data, 4);
    VELMORA_FUZZ_CHECK(in.GetPosition() == Int64(4) + count, "the read took other than its record");
    const TBytes record(Data, Data + 4 + count);
    VELMORA_FUZZ_CHECK(Written(direct.get()) == record, "the record writes differently from what it read");
    VELMORA_FUZZ_CHECK(Written(viaForm.get()) == record, "the form file's record writes differently");
    const TBytes applied = Applied(direct.get(), false);
    VELMORA_FUZZ_CHECK((count == 0) == applied.empty(), "a stored region creates no region, or none creates one");
    VELMORA_FUZZ_CHECK(Applied(viaForm.get(), false) == applied, "the form file's region differs");
    if (count == 0) return;
    // Every stored rectangle lies in the region, and the region in their bounds.
    RGNDATAHEADER h;
    std::memcpy(&h, Data + 4, sizeof h);
    HRGN rgn = direct->CreateRegion(false, false);
    TRect bounds;
    for (DWORD i = 0; i < h.nCount; ++i) {
        TRect r;
        std::memcpy(&r, Data + 4 + h.dwSize + i * 16, 16);
        if (r.IsEmpty()) continue;
        VELMORA_FUZZ_CHECK(PtInRegion(rgn, r.Left, r.Top) && PtInRegion(rgn, r.Right - 1, r.Bottom - 1),
                           "a stored rectangle is not in the region");
        bounds = bounds.IsEmpty() ? r
                                  : Rect(std::min(bounds.Left, r.Left), std::min(bounds.Top, r.Top),
                                         std::max(bounds.Right, r.Right), std::max(bounds.Bottom, r.Bottom));
    }
    TRect box;
    GetRgnBox(rgn, &box);
    VELMORA_FUZZ_CHECK(box.IsEmpty() || (box.Left >= bounds.Left && box.Top >= bounds.Top &&
                                         box.Right <= bounds.Right && box.Bottom <= bounds.Bottom),
                       "the region reaches past its rectangles");
    DeleteObject(rgn);
}

void FaceBitmap(fuzz::TFuzzInput& In) {
    const Integer w = In.TakeInt(1, fuzz::MaxFaceSide), h = In.TakeInt(1, fuzz::MaxFaceSide);
    const Byte keyPick = In.TakeByte();
    const Boolean down = (keyPick & 8) != 0;
    TkxColor palette[4];
    for (TkxColor& c : palette) c = {In.TakeByte(), In.TakeByte(), In.TakeByte()};
    TkxBitmap face;
    face.SetSize(w, h);
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) face.Pixels[y][x] = palette[In.TakeByte() % 4];
    const Integer pick = (keyPick & 7) % 5;
    const TColor key = pick == 0 ? TColor(-1) : kxGetStdColor(palette[pick - 1]);
    const TkxColor keyPixel = pick == 0 ? face.Pixels[0][0] : palette[pick - 1];
    HRGN rgn = kxRegionFromBitmap(&face, key);
    // The region's own bytes, read once: asking the handle pixel by pixel
    // costs more than the cut.
    TRegionShape shape;
    if (rgn) {
        const TBytes bytes = RegionBytes(rgn);
        shape = RegionFromBytes(bytes.data(), bytes.size());
    }
    bool any = false;
    for (Integer y = 0; y < h; ++y)
        for (Integer x = 0; x < w; ++x) {
            const bool inside = !(face.Pixels[y][x] == keyPixel);
            any = any || inside;
            VELMORA_FUZZ_CHECK(inside == shape.Contains(x, y), "the region differs from the face's pixels");
        }
    VELMORA_FUZZ_CHECK(any == (rgn != nullptr), "a face of key colour only has a region, or one with pixels none");
    if (!rgn) return;
    TRect box;
    GetRgnBox(rgn, &box);
    VELMORA_FUZZ_CHECK(box.Left >= 0 && box.Top >= 0 && box.Right <= w && box.Bottom <= h,
                       "the region reaches past the face");
    // The region kept in a form file reads back the same.
    auto storing = std::make_unique<TStoringBitBtn>(nullptr);
    storing->SaveRegion(rgn, down);
    TBytesStream stream{TBytes()};
    WriteComponent(&stream, storing.get());
    stream.SetPosition(0);
    auto copy = std::make_unique<TStoringBitBtn>(nullptr);
    try {
        ReadComponent(&stream, copy.get());
    } catch (const std::exception& e) {
        fuzz::Fail("a written region does not read back", e.what());
    }
    const TkxRegionData& kept = down ? copy->GetDownRegionData() : copy->GetRegionData();
    const TkxRegionData& saved = down ? storing->GetDownRegionData() : storing->GetRegionData();
    VELMORA_FUZZ_CHECK(kept.rgnData == saved.rgnData, "the form file's region data differs");
    VELMORA_FUZZ_CHECK(!(down ? copy->GetRegionData() : copy->GetDownRegionData()).HasData(),
                       "the other face gained a region");
    HRGN read = copy->CreateRegion(false, down);
    VELMORA_FUZZ_CHECK(read && EqualRgn(read, rgn), "the region read back differs");
    DeleteObject(read);
    DeleteObject(rgn);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size == 0 || Size > 1 << 16) return 0;
    if ((Data[0] & 1) == fuzz::RecordInput) {
        StoredRecord(Data + 1, Size - 1);
    } else {
        fuzz::TFuzzInput in(Data + 1, Size - 1);
        FaceBitmap(in);
    }
    return 0;
}
