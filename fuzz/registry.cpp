// The registry store's file: the input is the file's bytes. A file the
// store cannot read raises ERegistryException on every use and is left as
// it was; a file it reads is written back (as after any change) and reads
// again to the same keys and values, spelled the same.
#include "fuzz/fuzz.h"

#include "platform/rtl/registrystore.h"
#include "platform/rtl/unicode.h"

#include <fstream>
#include <iterator>

using namespace velmora;

namespace {

void Describe(const regdetail::TRegKey& Key, std::string& Out) {
    Out += "[" + fuzz::Utf8(Key.Name) + "]\n";
    for (const auto& v : Key.Values) {
        Out += fuzz::Utf8(v.Name) + "=" + std::to_string(int(v.Kind)) + ":";
        for (Byte b : v.Data) Out += std::to_string(b) + ",";
        Out += "\n";
    }
    for (const auto& [fold, sub] : Key.SubKeys) Describe(*sub, Out);
}

// The whole store, or nothing when it refuses the file.
bool Snapshot(std::string& Out) {
    Out.clear();
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG}) {
        regdetail::TRegKey* key = nullptr;
        if (fuzz::Refused<ERegistryException>([&] { key = TRegistryStore::Root(root); }, "Root")) return false;
        VELMORA_FUZZ_CHECK(key != nullptr, "no root key");
        Describe(*key, Out);
    }
    return true;
}

std::string ReadAll(const std::string& File) {
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    fuzz::Setup();
    if (Size > 1 << 16) return 0;
    const std::string file = fuzz::WorkFolder() + "/registry.txt";
    const std::string bytes(reinterpret_cast<const char*>(Data), Size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    TRegistryStore::UseMemory();
    TRegistryStore::UseFile(Utf8ToString(file));
    std::string first;
    if (!Snapshot(first)) {
        VELMORA_FUZZ_CHECK(fuzz::Refused<ERegistryException>([] { TRegistryStore::Flush(); }, "Flush") ||
                               ReadAll(file) == bytes,
                           "a refused file was changed");
        VELMORA_FUZZ_CHECK(ReadAll(file) == bytes, "a refused file was changed");
        TRegistryStore::UseMemory();
        return 0;
    }
    TRegistryStore::Changed();
    TRegistryStore::Flush();
    TRegistryStore::UseMemory();
    TRegistryStore::UseFile(Utf8ToString(file));
    std::string second;
    VELMORA_FUZZ_CHECK(Snapshot(second), "the store refused the file it wrote:\n" + ReadAll(file));
    VELMORA_FUZZ_CHECK(first == second, "read:\n" + first + "\nread back:\n" + second);
    TRegistryStore::UseMemory();
    return 0;
}
