// Opening documents on the desktop: which shell requests the real presenter
// carries out, and the launcher that does. Everything else a program asks
// for is refused (ShellExecute answers SE_ERR_ACCESSDENIED).
#pragma once

#include "platform/windows/shell.h"

namespace velmora {

// An address the desktop may open: http://host..., https://host... or
// mailto:someone..., the scheme in any case, at most 2048 characters, with
// no white space or control characters (nor line separators, direction
// overrides or broken surrogate pairs, which could hide what is opened).
bool IsOpenableAddress(const String& address);

// Files the user picked (in a file dialog): the desktop may open these, by
// exactly the name remembered. Only absolute names are remembered.
void AddPickedFile(const String& fileName);
bool IsPickedFile(const String& fileName);
void ClearPickedFiles();

// An "open" (or the default operation) without parameters, of an openable
// address or a picked file.
bool IsShellOpenAllowed(const TShellExecuteRecord& request);

// The real presenter's shell opener: an allowed request goes to xdg-open,
// started with the address or file as its one argument (no shell between).
// Answers whether xdg-open could be started.
bool OpenOnDesktop(const TShellExecuteRecord& request);

} // namespace velmora
