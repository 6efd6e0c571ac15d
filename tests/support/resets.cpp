// The platform's global state, put back to its start before and after every
// test, in one list run bottom up through the layer map: the runtime, the
// configuration folder and registry, the object model, the styles, the
// window layer, the window classes, the controls, rich text, automation, data access,
// the database engine, the design host, the presenters. A unit that gains global state adds
// its reset here, at its layer; the order never depends on how the support
// files are linked.
#include "tests/support/fixture.h"

#include "platform/automation/comobj.h"
#include "platform/automation/oledialogs.h"
#include "platform/automation/richole.h"
#include "platform/automation/spellingcorrector.h"
#include "platform/classes/classregistry.h"
#include "platform/classes/filer.h"
#include "platform/controls/controlsreset.h"
#include "platform/data/datalink.h"
#include "platform/dbengine/dbtables.h"
#include "platform/design/designreg.h"
#include "platform/design/menuservices.h"
#include "platform/graphics/frames.h"
#include "platform/graphics/rasterimage.h"
#include "platform/graphics/resources.h"
#include "platform/graphics/styles.h"
#include "platform/host/presenter.h"
#include "platform/host/shellopen.h"
#include "platform/printing/pagesetup.h"
#include "platform/printing/printers.h"
#include "platform/richtext/richedit.h"
#include "platform/richtext/richeditwnd.h"
#include "platform/rtl/casing.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/encoding.h"
#include "platform/rtl/formatsettings.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/registrystore.h"
#include "platform/windowclasses/combownd.h"
#include "platform/windowclasses/editwnd.h"
#include "platform/windowclasses/listboxwnd.h"
#include "platform/windowclasses/monthcalwnd.h"
#include "platform/windowclasses/treeviewwnd.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/queue.h"
#include "platform/windows/shell.h"
#include "platform/windows/windowsreset.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Locale, clock, code page, random sequence and the I/O faults.
void ResetRuntime() {
    FormatSettings = TFormatSettings::EnglishUS();
    SetCollationLocale("en_US");
    // Tests run on virtual time: 2026-12-21 10:00, tick 0.
    Clock::UseVirtual(46377.0 + 10.0 / 24.0, 0);
    TEncoding::SetDefaultAnsiCodePage(1252);
    RandSeed = 0;
    SetWriteFaults({});
}

// The configuration folder (XDG_CONFIG_HOME) of this test process, removed
// when the process ends.
struct TScratchFolder {
    std::string Path;

    TScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "velmora-config-XXXXXX").string();
        if (::mkdtemp(pattern.data())) Path = pattern;
    }
    ~TScratchFolder() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }

    void Empty() const {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(Path, ec))
            fs::remove_all(entry.path(), ec);
    }
};

// Keeps tests away from the user's real settings: the registry is an empty
// store in memory, and the configuration folder an empty scratch folder.
// Tests that need their own folder use ConfigFolderTest (tempfiles.h); the
// next reset puts the scratch folder back.
void ResetConfiguration() {
    static const TScratchFolder scratch;
    if (scratch.Path.empty()) {
        // Without it tests would write into the real home folder.
        std::fprintf(stderr, "cannot create a scratch configuration folder\n");
        std::abort();
    }
    scratch.Empty();
    ::setenv("XDG_CONFIG_HOME", scratch.Path.c_str(), 1);
    TRegistryStore::UseMemory();
}

// The class registry returns to what the units registered at start-up, and
// references left waiting for other forms are dropped.
void ResetObjectModel() {
    static const detail::TClassRegistryState* baseline = detail::SaveClassRegistry();
    detail::RestoreClassRegistry(baseline);
    detail::ClearPendingFixups();
}

// The system style in its classic look is active, the style hooks and named
// bitmaps are those the units registered at start-up, the custom styles'
// engine sources are as made, and no shared pattern bitmap is left.
void ResetStyles() {
    static const auto hooks = styles::SaveStyleHooks();
    static const auto bitmaps = resources::SaveBitmapResources();
    styles::RestoreStyleHooks(hooks);
    styles::RestoreStyleSources();
    resources::RestoreBitmapResources(bitmaps);
    SetAppThemed(false);
    TStyleManager::SetStyle(TStyleManager::SystemStyle());
    // the shared pattern bitmaps hold device contexts: none may outlive the
    // test that made them
    FreePatternBitmaps();
}

// The image readers' pixel limit is the default.
void ResetImages() { SetMaxImagePixels(0); }

// The state the edit, list box, combo box, tree-view and month-calendar
// window classes keep per window, so windows a test left behind do not carry
// over.
void ResetWindowClasses() {
    ResetEditWindows();
    ResetListBoxWindows();
    ResetComboBoxWindows();
    ResetTreeViewWindows();
    ResetMonthCalWindows();
}

// The state the rich edit window classes keep per window.
void ResetRichText() {
    ResetRichEditWindows();
    ResetConversionFormats();
}

// The printer goes (a job still printing is dropped with its file), and so
// does the page-setup script.
void ResetPrinting() {
    delete SetPrinter(nullptr);
    SetPageSetupResponder(nullptr);
}

// The automation classes (back to the platform's own), the spelling
// corrector's and the OLE dialogs' scripts.
void ResetAutomation() {
    ResetComClasses();
    ResetSpellingCorrector();
    ResetOleDialogs();
    ResetRichEditOle();
}

void ResetDataAccess() { SetFocusControlHandler(nullptr); }

// The engine's sessions (and the databases they made), registered
// procedures and scripted prompts.
void ResetDatabaseEngine() { ResetSessions(); }

// The design host: no registrations and no IDE services object.
void ResetDesignHost() {
    ResetDesignRegistry();
    SetIDEServices(nullptr);
}

// The headless presenter, with an empty record and none of the hooks a real
// presenter installs.
void ResetHost() {
    SetMessageWaiter(nullptr);
    SetShellOpener(nullptr);
    SetClipboardRefresh(nullptr);
    velmora::ResetPresenters();
    ClearPickedFiles();
}

} // namespace

void ResetPlatform() {
    ResetRuntime();
    ResetConfiguration();
    ResetObjectModel();
    ResetStyles();
    ResetImages();
    ResetWindowLayer();
    ResetWindowClasses();
    ResetControlsLayer();
    ResetRichText();
    ResetPrinting();
    ResetAutomation();
    ResetDataAccess();
    ResetDatabaseEngine();
    ResetDesignHost();
    ResetHost();
}

} // namespace velmora::test
