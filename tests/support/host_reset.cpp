// Puts the presenters back to the headless one, with an empty record, around
// every test.
#include "platform/host/presenter.h"
#include "platform/host/shellopen.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] {
        velmora::ResetPresenters();
        velmora::ClearPickedFiles();
    });
    return true;
}();

} // namespace
