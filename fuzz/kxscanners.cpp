// The pack's token, word and date scanners under fuzzed settings. Input: a
// byte of options, the text, a zero byte, a delimiter, a zero byte, the
// settings. Token loops end and agree with each other; what reads as a date
// or a number is a value the calendar and the conversions hold.
#include "fuzz/fuzz.h"

#include "foundation/kxstr.h"
#include "foundation/kxsystem.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/datetime.h"

#include <cmath>

using namespace velmora;
using fuzz::Utf8;

namespace {

// The global settings the scanners read, restored after each input.
struct TSettingsScope {
    explicit TSettingsScope(const TFormatSettings& Use) : Saved(FormatSettings) { FormatSettings = Use; }
    ~TSettingsScope() { FormatSettings = Saved; }
    TFormatSettings Saved;
};

void CheckDate(TDateTime Value, const std::string& What) {
    Word y, m, d;
    VELMORA_FUZZ_CHECK(std::isfinite(Value), What);
    VELMORA_FUZZ_CHECK(!fuzz::Refused<EConvertError>([&] { DecodeDate(Value, y, m, d); }, "DecodeDate"), What);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 4096) return 0;
    fuzz::TFuzzInput in(Data, Size);
    const Byte options = in.TakeByte();
    const String text = in.TakeString();
    const String delim = in.TakeString();
    TSettingsScope scope(in.TakeSettings());
    const std::string what = Utf8(text) + " / " + Utf8(delim);

    if (!delim.empty()) {
        // strGetToken walks the pieces kxGetToken numbers.
        Integer pos = 1, n = 0;
        while (pos > 0) {
            const Integer before = pos;
            const String token = strGetToken(text, delim, pos);
            VELMORA_FUZZ_CHECK(pos == -1 || pos > before, what);
            if (delim.size() == 1) VELMORA_FUZZ_CHECK(kxGetToken(text, delim, n) == token, what);
            VELMORA_FUZZ_CHECK(++n <= Integer(text.size()) + 2, what);
        }
        // kxFindToken finds each piece strBreakApart makes (the empty text
        // has no tokens to find, but breaks apart into one empty piece, and
        // the token routines count a delimiter that overlaps itself at every
        // place it starts, strBreakApart only after the last one).
        bool overlaps = false;
        for (std::size_t k = 1; k < delim.size() && !overlaps; ++k)
            overlaps = delim.compare(0, delim.size() - k, delim, k, delim.size() - k) == 0;
        TStringList pieces;
        strBreakApart(text, delim, &pieces);
        for (Integer k = 0; k < pieces.GetCount() && !text.empty() && !overlaps; ++k) {
            const Integer found = kxFindToken(text, delim, pieces.Get(k));
            VELMORA_FUZZ_CHECK(found >= 0 && found <= k && pieces.Get(found) == pieces.Get(k), what);
        }
    }

    TkxGetWordOptions wordOptions;
    for (Integer bit = 0; bit < 4; ++bit)
        if (options & (1 << bit)) wordOptions.Include(TkxGetWordOption(bit));
    for (Integer pos = 1, words = 0; pos >= 1 && pos <= Integer(text.size()); ++words) {
        const Integer before = pos;
        kxGetWord(text, pos, wordOptions, delim);
        VELMORA_FUZZ_CHECK(pos > before || pos < 1, what);
        VELMORA_FUZZ_CHECK(words <= Integer(text.size()), what);
    }

    TDateTime value = 0;
    if (kxScanDate(text, value)) CheckDate(value, what);
    if (kxScanDateEpoch(text, value, 1900 + (options >> 4) * 10)) CheckDate(value, what);
    if (kxStrToDate(text)) CheckDate(kxStrToDateVal(text), what);
    if (kxStrToDateTime(text)) CheckDate(kxStrToDateTimeVal(text), what);
    if (kxStrToTime(text)) CheckDate(kxStrToTimeVal(text), what);
    Extended number = 0;
    if (kxStrToFloat2(text, number, delim)) VELMORA_FUZZ_CHECK(!std::isnan(number), what);
    kxStrToFloat(text);
    kxStrToInt(text);
    return 0;
}
