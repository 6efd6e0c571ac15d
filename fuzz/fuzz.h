// What the fuzz targets share. Each target (one .cpp beside this file, one
// parser) defines LLVMFuzzerTestOneInput and checks what a user relies on
// beyond "no crash": what is written reads back the same, and refused input
// raises the platform's own error and leaves nothing half-built. A broken
// property ends the program through Fail, which libFuzzer and the corpus
// replay both report as a finding.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace velmora::fuzz {

// Once per process: the C locale, unit initialisation, the project's font
// configuration, virtual time, a private configuration folder, and an image
// pixel limit that keeps a fuzzer's memory bounded.
void Setup();
// A folder of this process for files the targets write.
const std::string& WorkFolder();

// Reports a broken property (with what was fed) and aborts.
[[noreturn]] void Fail(const char* What, const std::string& Detail = std::string());
#define VELMORA_FUZZ_CHECK(Cond, Detail) \
    do { \
        if (!(Cond)) ::velmora::fuzz::Fail(#Cond, Detail); \
    } while (0)

// Reads the pieces of one input from its front; an exhausted input answers
// zeros and empty strings, so every input means something.
class TFuzzInput {
public:
    TFuzzInput(const std::uint8_t* Data, std::size_t Size) : FData(Data), FSize(Size) {}

    bool Empty() const { return FPos >= FSize; }
    Byte TakeByte() { return FPos < FSize ? FData[FPos++] : 0; }
    // A value in Low..High.
    Integer TakeInt(Integer Low, Integer High);
    Char TakeChar();
    // UTF-8 text up to a zero byte (consumed) or the end.
    String TakeString();
    // The bytes up to a zero byte (consumed) or the end.
    std::string TakeBytes();
    // All that is left.
    std::string TakeRest();
    // Settings made of the next bytes: separators, formats and names drawn
    // from small tables and from the input itself.
    TFormatSettings TakeSettings();

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
};

std::string Utf8(const String& S);
// The whole input as UTF-8 text (malformed bytes read as U+FFFD).
String Text(const std::uint8_t* Data, std::size_t Size);

// Runs Fn; an exception of the platform's kind E is a refusal (answers
// false), any other exception is a finding.
template <class E, class Fn>
bool Refused(Fn&& F, const char* Where) {
    try {
        F();
        return false;
    } catch (const E&) {
        return true;
    } catch (const std::exception& e) {
        Fail(Where, std::string("unexpected exception: ") + e.what());
    }
}

} // namespace velmora::fuzz
