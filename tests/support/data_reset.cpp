// Resets the data-access layer's global state between tests.
#include "platform/data/datalink.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {
const bool registered = [] {
    AddGlobalReset([] { SetFocusControlHandler(nullptr); });
    return true;
}();
} // namespace
} // namespace velmora::test
