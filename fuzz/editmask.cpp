// Edit masks: the mask, a zero byte, a text, a zero byte, then edits (a
// byte each picking type, delete back, delete forward or paste, then
// positions and characters). The edit text always keeps the mask's length
// and its literals, and the caret stays within it.
#include "fuzz/fuzz.h"

#include "platform/controls/maskengine.h"

using namespace velmora;
using fuzz::Utf8;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 4096) return 0;
    fuzz::TFuzzInput in(Data, Size);
    const String mask = in.TakeString();
    const String text = in.TakeString();
    const TEditMask m(mask);
    const Integer len = m.Length();
    auto wellFormed = [&](const String& edit, const char* what) {
        VELMORA_FUZZ_CHECK(Integer(edit.size()) == len, Utf8(mask) + ": " + what + " " + Utf8(edit));
        for (Integer p = 0; p < len; ++p)
            if (m.IsLiteral(p))
                VELMORA_FUZZ_CHECK(edit[std::size_t(p)] == m.LiteralAt(p), Utf8(mask) + ": literal of " + what);
    };
    if (!m.IsMasked()) return 0;
    wellFormed(m.EmptyEditText(), "EmptyEditText");
    String edit = m.FormatText(text);
    wellFormed(edit, "FormatText");
    wellFormed(m.Normalize(text), "Normalize");
    // A Text formatted and extracted again is the same Text.
    const String extracted = m.ExtractText(edit);
    VELMORA_FUZZ_CHECK(m.ExtractText(m.FormatText(extracted)) == extracted, Utf8(mask) + " / " + Utf8(text));
    const Integer first = m.FirstInvalidPos(edit);
    VELMORA_FUZZ_CHECK(first >= -1 && first < len, Utf8(mask));
    for (int step = 0; step < 32 && !in.Empty(); ++step) {
        const Byte op = in.TakeByte();
        const Integer start = in.TakeInt(0, len);
        const Integer length = in.TakeInt(0, len - start);
        TEditMask::TEditResult res;
        switch (op % 4) {
        case 0: res = m.TypeChar(edit, start, length, in.TakeChar()); break;
        case 1: res = m.DeleteBack(edit, start, length); break;
        case 2: res = m.DeleteForward(edit, start, length); break;
        default: res = m.Paste(edit, start, length, in.TakeString()); break;
        }
        wellFormed(res.Text, "an edit");
        VELMORA_FUZZ_CHECK(res.Caret >= 0 && res.Caret <= len, Utf8(mask));
        edit = res.Text;
    }
    return 0;
}
