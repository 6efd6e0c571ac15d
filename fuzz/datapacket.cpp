// The client dataset's data packet: the input is the packet. A packet that
// does not read raises EDatabaseError and leaves the dataset closed; one that
// reads is written and read again to the same packet.
#include "fuzz/fuzz.h"

#include "platform/data/clientdataset.h"

#include <memory>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    const std::string packet(reinterpret_cast<const char*>(Data), Size);
    std::unique_ptr<TClientDataSet> first(new TClientDataSet(nullptr));
    if (fuzz::Refused<EDatabaseError>([&] { first->LoadFromString(packet, u"fuzz.xml"); }, "LoadFromString")) {
        VELMORA_FUZZ_CHECK(!first->GetActive(), "a refused packet left the dataset open");
        return 0;
    }
    const std::string written = first->SaveToString();
    std::unique_ptr<TClientDataSet> second(new TClientDataSet(nullptr));
    VELMORA_FUZZ_CHECK(!fuzz::Refused<EDatabaseError>([&] { second->LoadFromString(written, u"again.xml"); },
                                                      "LoadFromString"),
                       "the written packet does not read:\n" + written);
    VELMORA_FUZZ_CHECK(second->GetRecordCount() == first->GetRecordCount(), written);
    const std::string again = second->SaveToString();
    VELMORA_FUZZ_CHECK(again == written, "written:\n" + written + "\nwritten again:\n" + again);
    return 0;
}
