// The pack's global state, put back around every test after the platform's
// (tests/support/resets.cpp): one list, bottom up through the pack's folders.
// A pack folder that gains global state adds its reset here.
//
// foundation: no style fixer, a fresh texts-and-options object,
// kxInternational with its default texts and options, ramps not yet built.
// buttons: the ruler markers' shared images not yet made (they follow the
// resolution and style of the test that makes them).
// richedit: no window hooks, no temporary folder.
#include "buttons/kxtrackicon.h"
#include "foundation/kxfixstyleforhires.h"
#include "foundation/kxintl.h"
#include "richedit/kxriched.h"
#include "platform/windows/application.h"
#include "tests/support/fixture.h"

namespace velmora::test {
namespace {

const bool registered = [] {
    AddGlobalReset([] {
        delete TkxIntl::FixStyleForHiRes;
        TkxIntl::FixStyleForHiRes = nullptr;
        delete kxInternational;
        kxInternational = new TkxIntl(Application);
        TkxIntl::LastActiveStyle = nullptr;
        if (TkxIntl::GridCheckControls) TkxIntl::GridCheckControls->Clear();
        TkxTrackIcon::FreeSharedImages();
        kxSetRichEditWindowHooks({});
        kxRemoveTemporaryFolder();
    });
    return true;
}();

} // namespace
} // namespace velmora::test
