// Number, currency and date text under fuzzed settings. Input: the text, a
// zero byte, the settings (TFuzzInput::TakeSettings), then optionally eight
// bytes of a double. Refused text raises EConvertError only (and the Try
// forms answer False); what FloatToStr, IntToStr and CurrToStr write reads
// back; a date read is one the calendar holds.
#include "fuzz/fuzz.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/numconv.h"

#include <cmath>
#include <cstring>

using namespace velmora;
using fuzz::Utf8;

namespace {

// Checks the conversions against each other instead of against known answers: for one text under
// one set of settings, the raising and Try forms must agree, and an accepted number must survive
// being written and read again. Floats come from the text and from raw bytes, and both take the
// same round trip. That trip compares the two written texts, not the values, because writing may
// round v.
void CheckFloatReadsBack(double v, const TFormatSettings& fs) {
    if (!std::isfinite(v)) return;
    const String text = FloatToStr(v, fs);
    Extended back = 0;
    VELMORA_FUZZ_CHECK(TryStrToFloat(text, back, fs), Utf8(text));
    VELMORA_FUZZ_CHECK(FloatToStr(back, fs) == text, Utf8(text) + " -> " + Utf8(FloatToStr(back, fs)));
}

// A digit, plus, exponent letter or space as separator makes a written number ambiguous: with 5 as
// separator, 1.5 would come out as 155.
bool SaneDecimal(const TFormatSettings& fs) {
    const Char d = fs.DecimalSeparator;
    return !(d >= u'0' && d <= u'9') && d != u'+' && d != u'e' && d != u'E' && d != u' ';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    fuzz::TFuzzInput in(Data, Size);
    const String text = in.TakeString();
    const TFormatSettings fs = in.TakeSettings();

    Extended f = 0;
    const bool isFloat = TryStrToFloat(text, f, fs);
    VELMORA_FUZZ_CHECK(fuzz::Refused<EConvertError>([&] { StrToFloat(text, fs); }, "StrToFloat") == !isFloat,
                       Utf8(text));
    if (isFloat && SaneDecimal(fs)) CheckFloatReadsBack(f, fs);
    if (SaneDecimal(fs)) {
        const std::string raw = in.TakeRest();
        if (raw.size() >= sizeof(double)) {
            double v;
            std::memcpy(&v, raw.data(), sizeof v);
            CheckFloatReadsBack(v, fs);
        }
    }

    Int64 i = 0;
    if (TryStrToInt64(text, i)) VELMORA_FUZZ_CHECK(StrToInt64(IntToStr(i)) == i, Utf8(text));
    else VELMORA_FUZZ_CHECK(fuzz::Refused<EConvertError>([&] { StrToInt64(text); }, "StrToInt64"), Utf8(text));

    Currency c;
    // Parsing runs under whatever separator the settings hold; just the round trip needs a sane
    // one. It compares the stored Value, so a rounding difference fails here.
    if (TryStrToCurr(text, c, fs) && SaneDecimal(fs)) {
        Currency back;
        VELMORA_FUZZ_CHECK(TryStrToCurr(CurrToStr(c, fs), back, fs) && back.Value == c.Value, Utf8(text));
    }

    // The unary plus turns each lambda into a plain function pointer, which gives the list the
    // single element type it needs.
    for (auto read : {+[](const String& s, TDateTime& v, const TFormatSettings& f) { return TryStrToDate(s, v, f); },
                      +[](const String& s, TDateTime& v, const TFormatSettings& f) { return TryStrToTime(s, v, f); },
                      +[](const String& s, TDateTime& v, const TFormatSettings& f) {
                          return TryStrToDateTime(s, v, f);
                      }}) {
        TDateTime d = 0;
        if (!read(text, d, fs)) continue;
        VELMORA_FUZZ_CHECK(std::isfinite(d), Utf8(text));
        Word y, m, day;
        VELMORA_FUZZ_CHECK(!fuzz::Refused<EConvertError>([&] { DecodeDate(d, y, m, day); }, "DecodeDate"),
                           Utf8(text));
    }
    return 0;
}
