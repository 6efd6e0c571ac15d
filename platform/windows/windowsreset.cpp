/*
 * Calls the units' resets in one fixed order: tracking, hooks, timers and queued messages end
 * before the windows go, and the device contexts, Application and Screen are put back after them.
 */
#include "platform/windows/windowsreset.h"

#include "platform/windows/application.h"
#include "platform/windows/screen.h"

#include "platform/windows/window_internal.h"
#include "platform/windows/windowdc.h"

namespace velmora {

void ResetWindowLayer() {
    using namespace wnd_detail;
    ResetScrollTracking();
    ResetHooks();
    ResetTimers();
    ResetQueue();
    ResetInput();
    ResetFocus();
    ResetCaret();
    ResetClipboard();
    ResetWindows();
    ResetObjectInstances();
    ResetKeyboard();
    ResetMouse();
    ResetGlobalMemory();
    ResetShell();
    ResetDialogs();
    ResetSystemMetrics();
    ResetDCs();
    Application->Reset();
    Screen->Reset();
}

} // namespace velmora
