/*
 * Registers the engine datasets' package alone, checks which classes it puts on the Velmora Access
 * page and in what order, then unloads it and checks that the page is empty.
 */
#include "design/velmorabde.h"

#include "platform/design/designreg.h"
#include "tests/design/designtest.h"

#include <vector>

namespace velmora {
namespace {

class EngineDesignPackageTest : public test::DesignTest {
protected:
    void TearDown() override {
        // Runs even if a test ends before its own UnloadPackage, so no registration reaches the
        // next one.
        ResetDesignRegistry();
        test::DesignTest::TearDown();
    }
};

TEST_F(EngineDesignPackageTest, PutsTheEngineDataSetsOnTheAccessPageInOrder) {
    BeginPackage(velmorabde::PackageName, u"Velmora engine datasets");
    velmorabde::Register();
    EndPackage();
    std::vector<String> names;
    for (TClass c : GetPaletteClasses(u"Velmora Access")) names.push_back(c->ClassName());
    EXPECT_EQ(names, (std::vector<String>{u"TkxTable", u"TkxQuery", u"TkxStoredProc", u"TkxQBE"}));
    UnloadPackage(velmorabde::PackageName);
    EXPECT_TRUE(GetPaletteClasses(u"Velmora Access").empty());
}

} // namespace
} // namespace velmora
