// The registration of the engine design package (dvelmorawindataset280):
// the pack's engine datasets on the "Velmora Access" palette page, which the
// main design package fills as well.
#pragma once

namespace velmora::velmorabde {

inline constexpr char16_t PackageName[] = u"dvelmorawindataset280";

// Called by the IDE inside the package's registration.
void Register();

} // namespace velmora::velmorabde
