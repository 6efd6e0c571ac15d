// Puts the window layer back to its start state around every test.
#include "platform/windows/windowsreset.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] { velmora::ResetWindowLayer(); });
    return true;
}();

} // namespace
