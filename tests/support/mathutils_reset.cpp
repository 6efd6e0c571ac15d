// Every test starts from the same pseudo-random sequence.
#include "platform/rtl/mathutils.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = (AddGlobalReset([] { RandSeed = 0; }), true);

} // namespace
} // namespace velmora::test
