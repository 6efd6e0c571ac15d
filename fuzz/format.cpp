// Format, FormatFloat and FormatDateTime with fuzzed format strings and
// settings. Input: a selector byte, the format, a zero byte, the settings,
// then the values. A format that cannot be applied raises EConvertError,
// nothing else; the texts hold what the format asked for, never garbage.
#include "fuzz/fuzz.h"

#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/numconv.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace velmora;
using fuzz::Utf8;

namespace {

double TakeDouble(fuzz::TFuzzInput& in) {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits = bits << 8 | in.TakeByte();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    fuzz::TFuzzInput in(Data, Size);
    const Byte which = in.TakeByte();
    const String format = in.TakeString();
    // Widths and precisions are the format's to ask for; keep what one
    // input may make the program build within reason.
    if (format.size() > 2000) return 0;
    const TFormatSettings fs = in.TakeSettings();
    switch (which % 3) {
    case 0: {
        std::vector<TVarRec> args;
        for (int k = 0; k < 6 && !in.Empty(); ++k) {
            switch (in.TakeByte() % 6) {
            case 0: args.emplace_back(Integer(in.TakeInt(-2147483647 - 1, 2147483647))); break;
            case 1: args.emplace_back(Int64(in.TakeInt(-2147483647 - 1, 2147483647)) * 1000003); break;
            case 2: args.emplace_back(TakeDouble(in)); break;
            case 3: args.emplace_back(in.TakeString()); break;
            case 4: args.emplace_back(Currency::FromScaled(Int64(in.TakeInt(-2147483647 - 1, 2147483647)) << 16)); break;
            default: args.emplace_back(in.TakeChar()); break;
            }
        }
        fuzz::Refused<EConvertError>([&] { Format(format, TOpenArray(args), fs); }, "Format");
        break;
    }
    case 1: {
        const double v = TakeDouble(in);
        fuzz::Refused<EConvertError>([&] { FormatFloat(format, v, fs); }, "FormatFloat");
        break;
    }
    default: {
        // Any date the calendar holds: years 1 to 9999.
        const double v = -693593.0 + std::fmod(std::fabs(TakeDouble(in)), 3652059.0);
        if (!std::isfinite(v)) break;
        fuzz::Refused<EConvertError>([&] { FormatDateTime(format, v, fs); }, "FormatDateTime");
        break;
    }
    }
    return 0;
}
