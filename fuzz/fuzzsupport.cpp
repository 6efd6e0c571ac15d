/*
 * Prepares the process for a fuzz target and turns raw input bytes into typed values. Setup fixes
 * the environment and makes the work folder before it runs unit initialisation, so WorkFolder is
 * empty until Setup has run. TFuzzInput moves one position forward through the input, and each
 * Take call starts where the last one stopped. The order of calls is therefore part of the input
 * format, and changing it gives a saved input another meaning.
 */
#include "fuzz/fuzz.h"

#include "platform/classes/unitinit.h"
#include "platform/graphics/rasterimage.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/unicode.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace velmora::fuzz {

namespace {
std::string gWorkFolder;
}

void Setup() {
    static const bool done = [] {
        std::setlocale(LC_ALL, "C");
        ::setenv("FONTCONFIG_FILE", VELMORA_SOURCE_DIR "/platform/graphics/fonts.conf", 0);
        // In memory where the system has such a folder: the file targets
        // write and sync a file for every input, and a disk's sync costs
        // more than the parsing.
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                ? std::filesystem::path("/dev/shm")
                : std::filesystem::temp_directory_path();
        // mkdtemp replaces the X's in place, so after the call pattern holds the folder's real
        // name.
        std::string pattern = (base / "velmora-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) Fail("mkdtemp", pattern);
        gWorkFolder = pattern;
        ::setenv("XDG_CONFIG_HOME", gWorkFolder.c_str(), 1);
        // Runs on a normal exit only: abort skips atexit handlers, so a run ended by Fail leaves
        // its folder behind.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(gWorkFolder, ec);
        });
        RunUnitInitialization();
        Clock::UseVirtual(46377.0 + 10.0 / 24.0, 0);
        // Well above what small inputs can describe honestly, well below
        // what would exhaust the fuzzer's memory limit.
        SetMaxImagePixels(Int64(1) << 22);
        return true;
    }();
    (void)done;
}

const std::string& WorkFolder() { return gWorkFolder; }

void Fail(const char* What, const std::string& Detail) {
    std::fprintf(stderr, "\n*** fuzz property broken: %s\n%s\n", What, Detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Takes only as many bytes as the span needs, and none when the range holds a single value. For
// 0..300 the span is 301, so two bytes are read: 0x01 0x2C gives 300, and 0x01 0x2D wraps to 0.
// The 64-bit arithmetic keeps the full Integer range from overflowing.
Integer TFuzzInput::TakeInt(Integer Low, Integer High) {
    if (High <= Low) return Low;
    const std::uint64_t span = std::uint64_t(Int64(High) - Low) + 1;
    std::uint64_t v = 0;
    for (std::uint64_t reach = 1; reach < span; reach <<= 8) v = (v << 8) | TakeByte();
    return Integer(Int64(Low) + Int64(v % span));
}

// Low byte first; any 16-bit value can come out, a lone surrogate included.
Char TFuzzInput::TakeChar() {
    const Byte lo = TakeByte();
    return Char(lo | (TakeByte() << 8));
}

std::string TFuzzInput::TakeBytes() {
    std::string out;
    while (FPos < FSize && FData[FPos] != 0) out.push_back(char(FData[FPos++]));
    if (FPos < FSize) ++FPos;
    return out;
}

String TFuzzInput::TakeString() { return Utf8ToString(TakeBytes()); }

std::string TFuzzInput::TakeRest() {
    // FPos never passes FSize, so the length cannot wrap below zero.
    std::string out(reinterpret_cast<const char*>(FData + FPos), FSize - FPos);
    FPos = FSize;
    return out;
}

TFormatSettings TFuzzInput::TakeSettings() {
    // The first byte picks a locale to start from and which parts change;
    // zero keeps US English untouched.
    const Byte pick = TakeByte();
    TFormatSettings fs = pick & 1 ? TFormatSettings::German() : TFormatSettings::EnglishUS();
    if (pick & 2) {
        const Char separators[] = {u'.', u',', u' ', u'\'', u'/', u'-', u':', 0xA0, 0x66B, u';'};
        fs.DecimalSeparator = separators[TakeByte() % std::size(separators)];
        fs.ThousandSeparator = separators[TakeByte() % std::size(separators)];
    }
    if (pick & 4) {
        fs.DateSeparator = TakeChar();
        fs.TimeSeparator = TakeChar();
    }
    if (pick & 8) {
        fs.ShortDateFormat = TakeString();
        fs.LongDateFormat = TakeString();
        fs.ShortTimeFormat = TakeString();
        fs.LongTimeFormat = TakeString();
    }
    if (pick & 16) {
        fs.TimeAMString = TakeString();
        fs.TimePMString = TakeString();
        fs.CurrencyString = TakeString();
        fs.CurrencyFormat = Byte(TakeByte() % 4);
        fs.NegCurrFormat = Byte(TakeByte() % 16);
        fs.CurrencyDecimals = Byte(TakeByte() % 20);
    }
    if (pick & 32) {
        // The right side of an assignment is evaluated first, so the name's text precedes its
        // index byte in the input.
        fs.ShortMonthNames[TakeByte() % 12] = TakeString();
        fs.LongDayNames[TakeByte() % 7] = TakeString();
    }
    if (pick & 64) fs.TwoDigitYearCenturyWindow = Word(TakeByte());
    return fs;
}

std::string Utf8(const String& S) { return StringToUtf8(S); }

// The explicit size keeps zero bytes in the text, where TakeString would stop at the first.
String Text(const std::uint8_t* Data, std::size_t Size) {
    return Utf8ToString(std::string_view(reinterpret_cast<const char*>(Data), Size));
}

} // namespace velmora::fuzz
