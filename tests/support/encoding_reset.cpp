// Resets the ANSI code page that tests may switch.
#include "tests/support/fixture.h"

#include "platform/rtl/encoding.h"

namespace velmora::test {

// Referenced by the tests that switch the code page, so that this file is
// linked into their binary (the support library is static).
bool EncodingResetRegistered = [] {
    AddGlobalReset([] { TEncoding::SetDefaultAnsiCodePage(1252); });
    return true;
}();

} // namespace velmora::test
