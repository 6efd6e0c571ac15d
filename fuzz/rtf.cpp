// RTF text: the input is the file, fed to the streaming reader in pieces
// whose size the first byte picks (so tokens cut between chunks are fuzzed
// too). Broken RTF never stops the reader; what it made must survive the
// writer: the writer's RTF reads back, without an error, into the same model.
#include "fuzz/fuzz.h"

#include "platform/richtext/rtfreader.h"
#include "platform/richtext/rtfwriter.h"

#include <algorithm>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    TRichDocument d;
    {
        TRtfReader r(d, TRichCharFormat());
        const std::size_t chunk = Size ? 1 + Data[0] % 64 : 1;
        for (std::size_t i = 0; i < Size; i += chunk) r.Feed(Data + i, std::min(chunk, Size - i));
        r.Finish();
    }
    const std::string rtf = WriteRtf(d);
    Boolean error = true;
    const TRichDocument back = TRtfReader::Read(rtf, TRichCharFormat(), &error);
    VELMORA_FUZZ_CHECK(!error, "the writer's RTF reads with an error");
    VELMORA_FUZZ_CHECK(back.SameContent(d), "the writer's RTF reads into another model");
    return 0;
}
