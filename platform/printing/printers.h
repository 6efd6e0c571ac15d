// The printer: the platform's global Printer() and the jobs it prints. The
// printers offered write PDF files: "Velmora PDF" (the default) into a folder
// the application chooses, by the job's title; "Velmora PDF File" into the
// file named for the job (SetFileName), so a program can print to a chosen
// file. A job's pages are drawn on the printer's canvas in printer pixels
// (600 per inch, no unprintable margins); the file appears only when the job
// ends (it is written under a temporary name and renamed), so an aborted or
// failed job leaves no partial file. Every page begun and ended, its size
// and what was drawn on it go to the page log (pagelog.h), which tests read.
#pragma once

#include "platform/classes/stringlist.h"
#include "platform/graphics/canvas.h"
#include "platform/printing/pagelog.h"
#include "platform/rtl/exceptions.h"

#include <memory>

namespace velmora {

VELMORA_EXCEPTION(EPrinter, Exception);

// Paper sizes (the device mode's dmPaperSize codes).
enum : short {
    DMPAPER_LETTER = 1,
    DMPAPER_LEGAL = 5,
    DMPAPER_EXECUTIVE = 7,
    DMPAPER_A3 = 8,
    DMPAPER_A4 = 9,
    DMPAPER_A5 = 11,
};
// The members of a device mode that are set.
enum : DWORD {
    DM_ORIENTATION = 0x00000001,
    DM_PAPERSIZE = 0x00000002,
    DM_COPIES = 0x00000100,
};
enum : short {
    DMORIENT_PORTRAIT = 1,
    DMORIENT_LANDSCAPE = 2,
};

// A printer's settings for the next job.
struct TDeviceMode {
    String dmDeviceName;
    DWORD dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    short dmOrientation = DMORIENT_PORTRAIT;
    short dmPaperSize = DMPAPER_LETTER;
    short dmCopies = 1;
};

// The paper's size in thousandths of an inch, portrait; false for a code no
// printer here offers.
bool PaperSizeOf(short PaperCode, TSize& Thousandths);

enum TPrinterOrientation { poPortrait, poLandscape };

class TPrinterDevice;

class TPrinter : public TObject {
    VELMORA_CLASS(TPrinter, TObject)
public:
    TPrinter();
    ~TPrinter() override;

    // ---- the printers
    TStrings* GetPrinters() const { return FPrinters.get(); }
    // -1 selects the default printer; others out of range raise EPrinter.
    Integer GetPrinterIndex() const { return FPrinterIndex; }
    void SetPrinterIndex(Integer Value);
    // The current printer's names and a copy of its settings.
    void GetPrinter(String& ADevice, String& ADriver, String& APort, TDeviceMode& ADeviceMode) const;
    // Makes the printer of that device name current, with the settings
    // given (null: its own); an unknown name raises EPrinter.
    void SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                    const TDeviceMode* ADeviceMode);
    // The current printer's settings: changes count from the next job (and
    // for the page sizes answered, at once). Not while printing.
    TDeviceMode& GetDeviceMode();
    TPrinterOrientation GetOrientation() const;
    void SetOrientation(TPrinterOrientation Value);
    Integer GetCopies() const { return FModes[std::size_t(FPrinterIndex)].dmCopies; }
    void SetCopies(Integer Value);
    // The faces the printer offers.
    TStrings* GetFonts();

    // ---- the page, in printer pixels
    Integer GetPageWidth() const;
    Integer GetPageHeight() const;
    Integer GetPageNumber() const { return FPageNumber; }
    // A DC of the current printer: measures at its resolution always, draws
    // onto the job's page while one prints.
    HDC GetHandle();
    // A DC of its own on the current printer (CreateDC of the printer's
    // name answers one), freed with DeleteDC before the printer goes.
    HDC NewHandle();
    TCanvas* GetCanvas();

    // ---- jobs
    String GetTitle() const { return FTitle; }
    void SetTitle(const String& Value) { FTitle = Value; }
    bool GetPrinting() const { return FPrinting; }
    bool GetAborted() const { return FAborted; }
    // Starts a job on page 1; raises EPrinter when a job prints, the paper
    // is unknown, or the file cannot be made.
    void BeginDoc();
    void NewPage();
    // Ends the job and puts its file in place; a write failure raises
    // EPrinter and leaves no file.
    void EndDoc();
    // Drops the job and its file.
    void Abort();

    // ---- where the files go
    // The default printer's folder (the user's documents folder until set).
    String GetOutputFolder() const { return FOutputFolder; }
    void SetOutputFolder(const String& Value) { FOutputFolder = Value; }
    // The file printer's file for the next job.
    String GetFileName() const { return FFileName; }
    void SetFileName(const String& Value) { FFileName = Value; }
    // The file the last job ended wrote.
    String GetLastFileName() const { return FLastFileName; }

    TPrinterPageLog& GetPageLog() { return FLog; }

private:
    void CheckNotPrinting(const char16_t* What) const;
    void RenewHandle();
    String TargetFile() const;
    void CloseJob(bool Keep);

    std::unique_ptr<TStringList> FPrinters;
    std::vector<TDeviceMode> FModes;
    Integer FPrinterIndex = 0;
    std::unique_ptr<TStringList> FFonts;
    std::unique_ptr<TPrinterDevice> FDevice;
    HDC FHandle = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
    String FTitle;
    bool FPrinting = false;
    bool FAborted = false;
    Integer FPageNumber = 0;
    String FOutputFolder;
    String FFileName;
    String FLastFileName;
    String FTarget;
    String FTempFile;
    TPrinterPageLog FLog;
};

// The application's printer, made on first use.
TPrinter* Printer();
// Replaces it (null: a new one on next use); answers the previous one, which
// the caller then owns.
TPrinter* SetPrinter(TPrinter* NewPrinter);

} // namespace velmora
