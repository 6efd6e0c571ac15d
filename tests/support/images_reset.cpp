// Resets the image readers' pixel limit to its default between tests.
#include "platform/graphics/rasterimage.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = [] {
    AddGlobalReset([] { SetMaxImagePixels(0); });
    return true;
}();

} // namespace
} // namespace velmora::test
