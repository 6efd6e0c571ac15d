// Resets the style services between tests: the system style in its classic
// look is active, the style hooks and named bitmaps are those the units
// registered at start-up, and no shared pattern bitmap is left.
#include "platform/graphics/frames.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = [] {
    AddGlobalReset([] {
        static const auto hooks = styles::SaveStyleHooks();
        static const auto bitmaps = resources::SaveBitmapResources();
        styles::RestoreStyleHooks(hooks);
        resources::RestoreBitmapResources(bitmaps);
        SetAppThemed(false);
        TStyleManager::SetStyle(TStyleManager::SystemStyle());
        // the shared pattern bitmaps hold device contexts: none may outlive
        // the test that made them
        FreePatternBitmaps();
    });
    return true;
}();

} // namespace
} // namespace velmora::test
