// The RTF-to-text reader: the input is an RTF text, read as the memo search
// hands it over (one character per byte) and as a stream of bytes. Nothing
// raises; the in-place form answers the whole form's text, cut to its
// buffer, and never writes past the buffer.
#include "fuzz/fuzz.h"

#include "platform/richtext/rtftotext.h"
#include "platform/rtl/streams.h"

#include <vector>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    String rtf(Data, Data + Size);
    const String text = RtfToPlainText(rtf);
    if (rtf.find(u'\0') == String::npos) {
        // the buffer holds the RTF and a guard past the size given
        for (const Integer size : {Integer(rtf.size()) + 1, Integer(rtf.size() / 2) + 1}) {
            std::vector<Char> buffer(rtf.begin(), rtf.end());
            buffer.resize(std::max<std::size_t>(buffer.size(), std::size_t(size)) + 1, u'\0');
            buffer[std::size_t(size)] = u'#';
            // the RTF read is what fits before the terminator
            const String read = RtfToPlainText(rtf.substr(0, std::size_t(size)));
            const Integer n = RtfToPlainText(buffer.data(), size);
            const String expected = read.substr(0, std::size_t(size - 1));
            VELMORA_FUZZ_CHECK(n == Integer(expected.size()), "the in-place form answers another length");
            VELMORA_FUZZ_CHECK(String(buffer.data(), std::size_t(n)) == expected, "the in-place form reads another text");
            VELMORA_FUZZ_CHECK(buffer[std::size_t(n)] == 0, "the in-place text is not terminated");
            VELMORA_FUZZ_CHECK(buffer[std::size_t(size)] == u'#', "the in-place form wrote past its size");
        }
    }
    TRtfTextReader reader(nullptr);
    TBytesStream stream(TBytes(Data, Data + Size));
    reader.LoadFromStream(&stream);
    (void)text;
    return 0;
}
