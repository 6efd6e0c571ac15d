// The pack's dialog classes that the navigator's dialog buttons find by
// class name. The navigator sits below the dialogs in the layer map, so the
// classes are registered here, where they are seen: the filter dialog of
// filter/ (the locate dialog registers itself in its own unit).
#include "filter/kxfltdlg.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/unitinit.h"

namespace velmora {

VELMORA_INITIALIZATION(kxdlgreg, 8121) { RegisterClasses({TkxFilterDialog::StaticClass()}); }

} // namespace velmora
