// Forgets the state the rich edit window classes keep per window, so windows
// a test left behind do not carry over.
#include "platform/richtext/richeditwnd.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] { velmora::ResetRichEditWindows(); });
    return true;
}();

} // namespace
