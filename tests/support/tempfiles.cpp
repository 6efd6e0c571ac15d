/*
 * Creates uniquely named folders for tests and deletes them with the object that owns them. Loose
 * files share one folder for the whole process, while each fixture run gets its own and exports it
 * as the configuration home. The byte helpers open files in binary mode, so content passes through
 * unaltered.
 */
#include "tests/support/tempfiles.h"

#include "platform/rtl/unicode.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velmora::test {

namespace fs = std::filesystem;

TTempFolder::TTempFolder(const std::string& Prefix) {
    // mkdtemp replaces the six X's in place, so the buffer must be writable and holds the real
    // path afterwards.
    std::string pattern = (fs::temp_directory_path() / (Prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {
        // Without it tests would write over each other's files.
        std::fprintf(stderr, "cannot create a temporary folder %s\n", pattern.c_str());
        std::abort();
    }
    FPath = pattern;
}

TTempFolder::~TTempFolder() {
    std::error_code ec;
    // A test may have taken away its own rights on the folder.
    fs::permissions(FPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(FPath, ec);
}

std::string TempFilePath(const std::string& Name) {
    // Made on the first call and kept until exit, so the same Name gives the same path throughout
    // the process.
    static const TTempFolder folder("velmora-files");
    return folder.File(Name);
}

void ConfigFolderTest::SetUp() {
    VelmoraTest::SetUp();
    FTemp = std::make_unique<TTempFolder>("velmora-home");
    FFolder = FTemp->GetPath();
    ::setenv("XDG_CONFIG_HOME", FFolder.c_str(), 1);
}

void ConfigFolderTest::TearDown() {
    FTemp.reset();
    VelmoraTest::TearDown();
}

String ConfigFolderTest::Path(const std::string& Name) const { return Utf8ToString(FFolder + "/" + Name); }

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ConfigFolderTest::ReadBytes(const String& File) {
    std::ifstream in(StringToUtf8(File), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void ConfigFolderTest::WriteBytes(const String& File, const std::string& Bytes) {
    std::ofstream out(StringToUtf8(File), std::ios::binary);
    out << Bytes;
}

void ConfigFolderTest::WriteBytes(const String& File, const TBytes& Bytes) {
    WriteBytes(File, std::string(Bytes.begin(), Bytes.end()));
}

} // namespace velmora::test
