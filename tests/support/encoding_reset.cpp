// The ANSI code page returns to 1252 between tests.
#include "platform/rtl/encoding.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = (AddGlobalReset([] { TEncoding::SetDefaultAnsiCodePage(1252); }), true);

} // namespace
} // namespace velmora::test
