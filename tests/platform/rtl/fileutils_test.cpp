/*
 * Checks the helpers that split and change file names, place configuration files and make
 * temporary names. The name tests work on strings alone, while the configuration test changes
 * environment variables of the process and puts back the values it saved.
 */
#include "platform/rtl/fileutils.h"
#include "tests/support/fixture.h"

#include <cstdlib>

namespace velmora {
namespace {

class FileUtilsTest : public test::VelmoraTest {};

struct NameCase {
    const char16_t* name;
    const char16_t* path;
    const char16_t* file;
    const char16_t* ext;
};

TEST_F(FileUtilsTest, SplitsNamesLikeThePlatform) {
    // The path keeps its final slash, so path plus file gives the name back. The extension starts
    // at the last dot of the file part, so the dot in /a.b/ does not count.
    const NameCase cases[] = {
        {u"/a/b/c.txt", u"/a/b/", u"c.txt", u".txt"},
        {u"c.tar.gz", u"", u"c.tar.gz", u".gz"},
        {u"/a.b/c", u"/a.b/", u"c", u""},
        {u"/", u"/", u"", u""},
        {u"", u"", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path);
        EXPECT_EQ(ExtractFileName(c.name), c.file);
        EXPECT_EQ(ExtractFileExt(c.name), c.ext);
    }
    EXPECT_EQ(ChangeFileExt(u"/a/b.ini", u".bak"), u"/a/b.bak");
    EXPECT_EQ(ChangeFileExt(u"/a.d/b", u".ini"), u"/a.d/b.ini");
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/x"), u"/x/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/x/"), u"/x");
}

TEST_F(FileUtilsTest, BareConfigNamesGoToTheUserConfigFolder) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/velmora-cfg", 1);
    EXPECT_EQ(ResolveConfigFileName(u"grid.ini"), u"/tmp/velmora-cfg/velmora/grid.ini");
    EXPECT_EQ(ResolveConfigFileName(u"./grid.ini"), u"./grid.ini");
    // Without this variable the folder falls back to .config under HOME.
    unsetenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(UserConfigFolder(), u"/home/someone/.config/velmora/");
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
    // If it was unset at the start, the unsetenv above already restored that.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

TEST_F(FileUtilsTest, TempFileNamesCarryThePrefixAndAreFree) {
    String n = GetTempFileName(u"_KX");
    EXPECT_EQ(ExtractFileName(n).substr(0, 3), u"_KX");
    EXPECT_FALSE(FileExists(n));
}

} // namespace
} // namespace velmora
