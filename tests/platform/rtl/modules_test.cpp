#include "platform/rtl/modules.h"

#include "platform/rtl/unicode.h"
#include "tests/support/fixture.h"
#include "tests/support/tempfiles.h"

#include <fstream>

namespace velmora {
namespace {

class ModulesTest : public test::VelmoraTest {};

TEST_F(ModulesTest, OnlyAFullPathIsEverLoaded) {
    // Each of these names the system would find by searching (the math
    // library is on every library path); the loader searches nothing.
    for (const Char* name : {u"libm.so.6", u"./libm.so.6", u"lib/libm.so.6", u""}) {
        EXPECT_EQ(LoadLibrary(name), nullptr);
        EXPECT_NE(GetModuleError().find(u"not a full path"), String::npos);
    }
}

TEST_F(ModulesTest, AFileThatIsNoLibraryFailsWithTheSystemsReason) {
    test::TTempFolder folder("modules");
    const std::string file = folder.File("not-a-library.so");
    std::ofstream(file) << "plain text";
    struct Case {
        String path;
    } cases[] = {{Utf8ToString(file)}, {Utf8ToString(folder.File("missing.so"))}};
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLibrary(c.path), nullptr);
        EXPECT_NE(GetModuleError().find(Utf8ToString(folder.GetPath())), String::npos)
            << StringToUtf8(GetModuleError());
    }
    EXPECT_EQ(GetProcAddress(nullptr, u"InitConverter32"), nullptr);
    EXPECT_EQ(FreeLibrary(nullptr), 0);
}

} // namespace
} // namespace velmora
