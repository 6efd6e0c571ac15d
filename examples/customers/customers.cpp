// The sample application: customers and their orders on the pack's
// components.
//
//   customers [--data DIR]                     a real window on $DISPLAY
//   customers --headless OUT [--data DIR]      no display: the scripted run,
//                                              a PNG of each page into OUT
//   customers --screenshot OUT [--data DIR]    the same on $DISPLAY, then ends
//
// DIR is the folder of the user's copy of the data (default: the user's data
// folder); the shipped files are copied there on first use. With --sqlite
// the data is kept in DIR/customers.db instead, built from the shipped files
// on first use, and read through the database engine with the same forms.
// A scripted run keeps its settings in DIR/settings, not the user's.
#include "examples/customers/customerdata.h"
#include "examples/customers/demoscript.h"
#include "examples/customers/mainform.h"

#include "platform/classes/unitinit.h"
#include "platform/graphics/frames.h"
#include "platform/host/headless.h"
#include "platform/host/x11.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/registrystore.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/application.h"
#include "platform/windows/queue.h"
#include "platform/windows/timers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

using namespace velmora;

namespace {

int Usage() {
    std::fprintf(stderr, "usage: customers [--headless OUT | --screenshot OUT] [--data DIR] [--sqlite]\n");
    return 2;
}

String PicturePath(const String& Folder, const char* Name) { return Folder + u"/" + Utf8ToString(Name); }

// The pages are compressed and written while the script goes on.
void RunHeadless(TMainForm* Form, const String& Out, TSnapshotWriter& pages) {
    Form->Show();
    PumpMessages();
    pages.Add(Form->GetHandle(), PicturePath(Out, "main.png"));
    for (const TDemoStep& step : DemoSteps()) {
        step.Act(Form);
        PumpMessages();
        if (step.Snapshot) pages.Add(Form->GetHandle(), PicturePath(Out, step.Snapshot));
    }
}

// On a display the steps run on a timer, so the display shows each one.
void RunOnDisplay(TMainForm* Form, const String& Out) {
    RunX11([&] {
        Form->Show();
        Application->SetMainForm(Form);
        if (Out.empty()) {
            Application->Run();
            return;
        }
        std::size_t next = 0;
        bool snapshotDue = true;
        const char* pending = "main.png";
        const UINT_PTR timer = SetTimer(nullptr, 0, 300, [&](HWND, UINT, UINT_PTR, DWORD) {
            if (snapshotDue && pending) SnapshotX11Screen(PicturePath(Out, pending));
            pending = nullptr;
            if (next < DemoSteps().size()) {
                const TDemoStep& step = DemoSteps()[next++];
                step.Act(Form);
                pending = step.Snapshot;
                return;
            }
            PostQuitMessage(0);
        });
        TMsg m;
        while (GetMessage(m, nullptr, 0, 0) > 0) {
            TranslateMessage(m);
            DispatchMessage(m);
        }
        KillTimer(nullptr, timer);
    });
}

} // namespace

int main(int argc, char** argv) {
    std::string mode, out, data;
    TCustomerStore store = csPackets;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--headless" || arg == "--screenshot") && i + 1 < argc && mode.empty()) {
            mode = arg;
            out = argv[++i];
        } else if (arg == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (arg == "--sqlite") {
            store = csSQLite;
        } else {
            return Usage();
        }
    }
    try {
        // The units start as a program's do (classes registered, style
        // hooks and bitmap resources in place) and finish after everything
        // made here is gone.
        struct TUnits {
            TUnits() { RunUnitInitialization(); }
            ~TUnits() {
                try {
                    RunUnitFinalization();
                } catch (const Exception& e) {
                    std::fprintf(stderr, "customers: %s\n", e.what());
                }
            }
        } units;
        // The notes' text converter, registered as an installer would; a
        // scripted run leaves the user's registry alone.
        // A store that cannot be written costs the notes their converter,
        // not the program its start.
        if (!out.empty()) TRegistryStore::UseMemory();
        try {
            RegisterNotesConverter();
            TRegistryStore::Flush();
        } catch (const Exception& e) {
            std::fprintf(stderr, "customers: the notes' converter is not registered: %s\n", e.what());
        }
        const String userFolder = data.empty() ? UserDataFolder() : Utf8ToString(data);
        // Its settings too (the customer list's column layout): kept beside
        // the run's data, so the user's own neither change the pages nor
        // get overwritten by the script's.
        if (!out.empty()) ::setenv("XDG_CONFIG_HOME", (StringToUtf8(userFolder) + "/settings").c_str(), 1);
        if (!out.empty()) std::filesystem::create_directories(out);
        const String outFolder = Utf8ToString(out);
        TComponent owner(nullptr);
        auto* customerData = new TCustomerData(&owner, ShippedDataFolder(), userFolder, store);
        auto form = std::make_unique<TMainForm>(nullptr, customerData);
        TSnapshotWriter pages;
        if (mode == "--headless") RunHeadless(form.get(), outFolder, pages);
        else RunOnDisplay(form.get(), outFolder);
        // Closing the form saves the data, while the last pages are written.
        form.reset();
        pages.Finish();
        if (mode == "--headless")
            std::printf("Pages written to %s; data saved in %s\n", out.c_str(), StringToUtf8(userFolder).c_str());
        else if (!out.empty())
            std::printf("Screens written to %s\n", out.c_str());
        // The scroll bars' shared pattern bitmaps live until the last window
        // is gone; freed here so a leak check at exit sees nothing left.
        FreePatternBitmaps();
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "customers: %s\n", e.what());
        return 1;
    }
}
