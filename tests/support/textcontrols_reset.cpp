// Forgets the state the edit, list box and combo box window classes keep per window, so
// windows a test left behind do not carry over.
#include "platform/windowclasses/combownd.h"
#include "platform/windowclasses/editwnd.h"
#include "platform/windowclasses/listboxwnd.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] { 
        velmora::ResetEditWindows();
        velmora::ResetListBoxWindows();
        velmora::ResetComboBoxWindows();
    });
    return true;
}();

} // namespace
