// Puts the control framework back to its start state around every test.
#include "platform/controls/controlsreset.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] { velmora::ResetControlsLayer(); });
    return true;
}();

} // namespace
