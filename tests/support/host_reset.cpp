// Puts the presenters back to the headless one, with an empty record and
// none of the hooks a real presenter installs, around every test.
#include "platform/host/presenter.h"
#include "platform/host/shellopen.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/queue.h"
#include "platform/windows/shell.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] {
        velmora::SetMessageWaiter(nullptr);
        velmora::SetShellOpener(nullptr);
        velmora::SetClipboardRefresh(nullptr);
        velmora::ResetPresenters();
        velmora::ClearPickedFiles();
    });
    return true;
}();

} // namespace
