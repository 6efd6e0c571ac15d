// Resets the engine's global state between tests: sessions (and the
// databases they made), registered procedures and the scripted prompts.
#include "platform/dbengine/dbtables.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {
const bool registered = [] {
    AddGlobalReset([] { ResetSessions(); });
    return true;
}();
} // namespace
} // namespace velmora::test
