// Where the design dialogs open: each remembers its position and size in
// the current user's registry under its own name, and opens there again.
// A remembered place that would put the dialog off the primary screen is
// moved onto it.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

class TCustomForm;

// "Software\Daskette\VelmoraSydney": the design packages' key under the
// current user.
String DesignRegistryKey();
// Writes "PositionX", "PositionY", "Width" and "Height" as decimal texts
// under DesignRegistryKey\Designers\DialogName.
void kxSaveFormPosition(TCustomForm* Form, const String& DialogName);
// Reads them back: "-1" or a missing value keeps the form's own; Left and
// Top are at least 0, Width and Height at least 50; then the form is kept
// on the primary screen. A value that is no integer raises EConvertError
// (the values applied before it stay).
void kxRestoreFormPosition(TCustomForm* Form, const String& DialogName);

} // namespace velmora
