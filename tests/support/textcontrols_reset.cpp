// Forgets the state the edit, list box and combo box window classes keep per window, so
// windows a test left behind do not carry over.
#include "platform/controls/combownd.h"
#include "platform/controls/editwnd.h"
#include "platform/controls/listboxwnd.h"
#include "platform/controls/monthcalwnd.h"
#include "platform/controls/treeviewwnd.h"
#include "tests/support/fixture.h"

namespace {

const bool gRegistered = [] {
    velmora::test::AddGlobalReset([] { 
        velmora::ResetEditWindows();
        velmora::ResetListBoxWindows();
        velmora::ResetComboBoxWindows();
        velmora::ResetTreeViewWindows();
        velmora::ResetMonthCalWindows();
    });
    return true;
}();

} // namespace
