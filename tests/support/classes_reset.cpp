// Resets the object model's global state between tests: the class registry
// returns to what the units registered at start-up.
#include "platform/classes/classregistry.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = [] {
    AddGlobalReset([] {
        static const detail::TClassRegistryState* baseline = detail::SaveClassRegistry();
        detail::RestoreClassRegistry(baseline);
    });
    return true;
}();

} // namespace
} // namespace velmora::test
