// The system's page-setup dialog: the caller fills a record (the printer's
// names and settings, margins, flags), the page-setup service shows it and
// the user's answers come back in the same record. Tests script the user
// with a responder; with none installed (and no user to ask) the dialog is
// cancelled, as the other common dialogs are.
#pragma once

#include "platform/printing/printers.h"

#include <functional>

namespace velmora {

enum : DWORD {
    PSD_DEFAULTMINMARGINS = 0x00000000,
    PSD_MINMARGINS = 0x00000001,
    PSD_MARGINS = 0x00000002,
    PSD_INTHOUSANDTHSOFINCHES = 0x00000004,
    PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008,
    PSD_DISABLEMARGINS = 0x00000010,
    PSD_DISABLEPRINTER = 0x00000020,
    PSD_DISABLEORIENTATION = 0x00000100,
    PSD_DISABLEPAPER = 0x00000200,
    PSD_ENABLEPAGESETUPHOOK = 0x00002000,
};

struct TPageSetupDlg {
    HWND hwndOwner = nullptr;
    DWORD Flags = 0;
    // The printer's names (the device names block) and settings; on OK the
    // printer and settings chosen.
    String Device;
    String Driver;
    String Port;
    TDeviceMode DevMode;
    // In the flags' unit (thousandths of an inch unless hundredths of a
    // millimetre are asked for); the paper's size is filled in on OK.
    TPoint ptPaperSize;
    TRect rtMinMargin;
    TRect rtMargin;
    // Called with the dialog's window when it is shown, with
    // PSD_ENABLEPAGESETUPHOOK.
    std::function<void(HWND Dialog)> lpfnPageSetupHook;
};

// Plays the user: changes the record as the user would, answers true for
// OK and false for Cancel.
using TPageSetupResponder = std::function<bool(TPageSetupDlg& Dlg)>;
// Installs the responder (null: none); answers the previous one.
TPageSetupResponder SetPageSetupResponder(TPageSetupResponder Responder);

// Shows the dialog. On OK the record holds the answers (the paper's size
// filled in from its code) and true comes back; a Cancel leaves the record
// as it was. An answer with a paper no printer offers, a printer that does
// not exist or negative margins raises EPrinter and leaves the record as it
// was.
bool PageSetupDlg(TPageSetupDlg& Dlg);

} // namespace velmora
