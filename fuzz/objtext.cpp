// Text form files: the input is the text. Text that does not convert raises
// EParserError; converted text goes back to text and converts again to the
// same binary form.
#include "fuzz/fuzz.h"

#include "platform/classes/objtext.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    const String text = fuzz::Text(Data, Size);
    TBytes binary;
    if (fuzz::Refused<EParserError>([&] { binary = ObjectTextToBinary(text); }, "ObjectTextToBinary")) return 0;
    String back;
    try {
        back = ObjectBinaryToText(binary);
    } catch (const std::exception& e) {
        fuzz::Fail("the converted form does not convert back", e.what());
    }
    TBytes again;
    VELMORA_FUZZ_CHECK(!fuzz::Refused<EParserError>([&] { again = ObjectTextToBinary(back); }, "ObjectTextToBinary"),
                       "the text written does not convert:\n" + fuzz::Utf8(back));
    VELMORA_FUZZ_CHECK(again == binary, "text written:\n" + fuzz::Utf8(back));
    return 0;
}
