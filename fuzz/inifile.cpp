// Ini files: the input is the file's bytes. Whatever reads must copy into a
// new file entry by entry and read back exactly as written, or the write
// raises EIniFileException and leaves the new file as it was.
#include "fuzz/fuzz.h"

#include "platform/classes/inifiles.h"
#include "platform/classes/stringlist.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/unicode.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <tuple>
#include <vector>

using namespace velmora;
using fuzz::Utf8;

namespace {

String Lines(TMemIniFile& Ini) {
    TStringList lines;
    Ini.GetStrings(&lines);
    return lines.GetText();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    const std::string source = fuzz::WorkFolder() + "/source.ini", copy = fuzz::WorkFolder() + "/copy.ini";
    {
        std::ofstream out(source, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
    }
    std::remove(copy.c_str());
    TMemIniFile read(Utf8ToString(source));
    TMemIniFile written(Utf8ToString(copy));
    // Takes only the writes that were not refused: a refused write must
    // leave the new file as this one (compared only then, the files being
    // large enough for a copy per entry to cost more than the reading).
    TMemIniFile taken(Utf8ToString(copy));
    std::vector<std::tuple<String, String, String>> kept;
    TStringList sections, keys;
    read.ReadSections(&sections);
    for (Integer s = 0; s < sections.GetCount(); ++s) {
        const String section = sections.Get(s);
        read.ReadSection(section, &keys);
        for (Integer k = 0; k < keys.GetCount(); ++k) {
            const String key = keys.Get(k);
            const String value = read.ReadString(section, key, String());
            if (fuzz::Refused<EIniFileException>([&] { written.WriteString(section, key, value); }, "WriteString")) {
                VELMORA_FUZZ_CHECK(Lines(written) == Lines(taken), Utf8(section + u"/" + key));
            } else {
                taken.WriteString(section, key, value);
                kept.emplace_back(section, key, value);
            }
        }
    }
    written.UpdateFile();
    // Names compare without case: of entries that differ only in case, the
    // last one written is the one kept.
    std::map<std::pair<String, String>, String> expected;
    for (const auto& [section, key, value] : kept)
        expected[{AnsiUpperCase(section), AnsiUpperCase(key)}] = value;
    TMemIniFile back(Utf8ToString(copy));
    TIniFile profile(Utf8ToString(copy));
    // The file-reading ini parses the whole file for every read: it reads
    // the first entry, the middle one and the last, which keeps each
    // input's cost linear in the file (over many inputs, every kind of
    // entry comes first, middle or last).
    const std::size_t middle = kept.size() / 2;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const auto& [section, key, value] = kept[i];
        const String& want = expected[{AnsiUpperCase(section), AnsiUpperCase(key)}];
        const String got = back.ReadString(section, key, u"\xFFFF missing");
        VELMORA_FUZZ_CHECK(got == want, Utf8(section + u"/" + key + u": '" + want + u"' read back as '" + got + u"'"));
        if (i == 0 || i == middle || i + 1 == kept.size())
            VELMORA_FUZZ_CHECK(profile.ReadString(section, key, u"\xFFFF missing") == want, Utf8(section + u"/" + key));
    }
    return 0;
}
