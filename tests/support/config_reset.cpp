// Keeps tests away from the user's real settings: before and after every test
// the registry is an empty store in memory, and the configuration folder
// (XDG_CONFIG_HOME) is an empty scratch folder of this test process, removed
// when the process ends. Tests that need their own folder set the variable
// themselves; the next reset puts the scratch folder back.
#include "tests/support/fixture.h"

#include "platform/rtl/registrystore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct TScratchFolder {
    std::string Path;

    TScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "velmora-config-XXXXXX").string();
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~TScratchFolder() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }

    void Empty() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Path, ec))
            fs::remove_all(entry.path(), ec);
    }
};

const bool registered = [] {
    AddGlobalReset([] {
        static const TScratchFolder scratch;
        if (scratch.Path.empty()) {
            // Without it tests would write into the real home folder.
            std::fprintf(stderr, "cannot create a scratch configuration folder\n");
            std::abort();
        }
        scratch.Empty();
        ::setenv("XDG_CONFIG_HOME", scratch.Path.c_str(), 1);
        TRegistryStore::UseMemory();
    });
    return true;
}();

} // namespace
} // namespace velmora::test
