// Picture masks: a byte of options, the picture, a zero byte, the text. A
// malformed picture answers prSyntax and leaves the text alone; a validator
// answers a text the same however often and after whatever it checked, and
// IsValid agrees with a complete match.
#include "fuzz/fuzz.h"

#include "foundation/kxpict.h"

using namespace velmora;
using fuzz::Utf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 4096) return 0;
    fuzz::TFuzzInput in(Data, Size);
    const bool fill = in.TakeByte() & 1;
    const String pic = in.TakeString();
    const String text = in.TakeString();
    TkxPictureValidator v(pic, fill);
    String s = text;
    const TkxPicResult r = v.Picture(s, fill);
    const std::string what = Utf8(pic) + " / " + Utf8(text);
    if (v.isSyntaxError()) {
        VELMORA_FUZZ_CHECK(r == prSyntax && s == text, what);
        return 0;
    }
    VELMORA_FUZZ_CHECK(r == prComplete || r == prIncomplete || r == prEmpty || r == prError || r == prSyntax,
                       what + " answered " + std::to_string(int(r)));
    // A shape only matching can tell is malformed (a repetition of a comma
    // or a closing bracket) answers prSyntax too, and leaves the text alone.
    if (r == prSyntax) VELMORA_FUZZ_CHECK(s == text, what + " -> " + Utf8(s));
    // A validator keeps nothing from one call to the next: the same text
    // answers the same, also after another text was checked.
    String other = text + text;
    v.Picture(other, !fill);
    String again = text;
    VELMORA_FUZZ_CHECK(v.Picture(again, fill) == r && again == s, what + " -> " + Utf8(s) + " then " + Utf8(again));
    if (r == prComplete && !fill) VELMORA_FUZZ_CHECK(v.IsValid(text), what);
    return 0;
}
