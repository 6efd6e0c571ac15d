// Installs the filter dialog's window and search summary (the dialogs
// unit does so when it starts; a program or test that replaced them calls
// it to put them back).
#pragma once

namespace velmora {

void kxInstallFilterWindows();

} // namespace velmora
