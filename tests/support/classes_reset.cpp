// Resets the object model's global state between tests: the class registry
// returns to what the units registered at start-up, and references left
// waiting for other forms are dropped.
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = [] {
    AddGlobalReset([] {
        static const detail::TClassRegistryState* baseline = detail::SaveClassRegistry();
        detail::RestoreClassRegistry(baseline);
        detail::ClearPendingFixups();
    });
    return true;
}();

} // namespace
} // namespace velmora::test
