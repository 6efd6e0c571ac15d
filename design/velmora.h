// The registration of the main design package (dvelmorawin280): the pack's
// components on their palette pages, the component and property editors
// bound to them, the classes forms stream without a palette entry, the
// grid's title-menu property category, and a help command in the IDE's
// Help menu while the package is loaded.
//
// A host loads the package with LoadPackage (start-up, then Register inside
// the package's registration) and unloads it with UnloadPackage.
#pragma once

#include "platform/rtl/types.h"

namespace velmora {

class INTAServices;
class TObject;
class TMenuItem;

namespace velmorapkg {

inline constexpr Char PackageName[] = u"dvelmorawin280";
inline constexpr Char PackageDescription[] = u"Daskette Velmora Sydney VCL";

// Called by the IDE once the package is loaded.
void Register();

// Start-up: the help command under the IDE's "HelpThirdPartyMenuItem";
// nothing when the IDE offers no menu services.
void AddHelpMenuItem();
// Shut-down: the help command goes, the menu services are let go.
void RemoveHelpMenuItem();

// The help command's click: opens RootDir/help/velmora.chm when it exists.
struct MyHelpFile {
    static void VelmoraHelpClick(TObject* Sender);
};
// Opens an existing document with the shell's "open" verb.
void OpenHelpDocument(const String& FileName);

// What the package holds while loaded (null before start-up and after
// shut-down).
INTAServices* GetNTAServices();
TMenuItem* GetMyHelpMenuItem();

// The whole load and unload a host performs.
void LoadPackage();
void UnloadPackage();

} // namespace velmorapkg
} // namespace velmora
