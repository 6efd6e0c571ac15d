// Files and folders tests write: every name is unique to the test process
// (several test binaries, and several checkouts, share one temporary
// folder), and everything goes when the test or the process ends.
#pragma once

#include "platform/rtl/types.h"
#include "tests/support/fixture.h"

#include <memory>
#include <string>

namespace velmora::test {

// A new, empty folder under the system's temporary folder, named
// <Prefix>-XXXXXX; removed with everything in it when the object goes.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& Prefix = "velmora");
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& GetPath() const { return FPath; }
    // The path of a file named Name in the folder.
    std::string File(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

// The path of a file named Name in a folder of this test process (removed
// when the process ends).
std::string TempFilePath(const std::string& Name);

// A test with a folder of its own that is also the configuration home
// (XDG_CONFIG_HOME) while it runs; the global reset afterwards puts the
// process's scratch configuration folder back.
class ConfigFolderTest : public VelmoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A file in the test's folder.
    String Path(const std::string& Name) const;
    // A file's bytes, as they are on disk.
    static std::string ReadBytes(const String& File);
    static void WriteBytes(const String& File, const std::string& Bytes);
    static void WriteBytes(const String& File, const TBytes& Bytes);

    std::string FFolder;

private:
    std::unique_ptr<TTempFolder> FTemp;
};

} // namespace velmora::test
