// The printer on PDF pages: a drawing device (graphics/device.h) whose pages
// are a Cairo PDF surface written through the platform's file stream, so the
// I/O layer's faults reach it.
#include "platform/printing/printers.h"

#include "platform/graphics/device.h"
#include "platform/graphics/text.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/streams.h"
#include "platform/rtl/strutils.h"
#include "platform/rtl/unicode.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {

constexpr Integer kResolution = 600;
const char16_t* const kDefaultPrinter = u"Velmora PDF";
const char16_t* const kFilePrinter = u"Velmora PDF File";

struct TPaper {
    short Code;
    Integer Width, Height; // thousandths of an inch, portrait
};
// The only papers a printer accepts. Sizes are portrait; callers swap the sides for landscape.
constexpr TPaper kPapers[] = {
    {DMPAPER_LETTER, 8500, 11000}, {DMPAPER_LEGAL, 8500, 14000}, {DMPAPER_EXECUTIVE, 7250, 10500},
    {DMPAPER_A3, 11693, 16535},    {DMPAPER_A4, 8268, 11693},    {DMPAPER_A5, 5827, 8268},
};

// Clips to the rectangles unless what is drawn (Bounds) lies inside one of
// them: most drawing does, and a clip for each would weigh on every page.
void SetClip(cairo_t* cr, const std::vector<TRect>& clip, const TRect& bounds) {
    for (const TRect& r : clip)
        if (bounds.Left >= r.Left && bounds.Top >= r.Top && bounds.Right <= r.Right && bounds.Bottom <= r.Bottom)
            return;
    // cairo_clip takes the current path, so any leftover path is dropped first. The rectangles
    // together form one clip, and an empty list clips everything away. Callers wrap this in a save
    // and restore, since a Cairo clip can only shrink.
    cairo_new_path(cr);
    for (const TRect& r : clip) cairo_rectangle(cr, r.Left, r.Top, r.Width(), r.Height());
    cairo_clip(cr);
}

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Cairo is a C library, so no exception may pass through it. A failed write becomes a status that
// stays with the surface, where CloseJob finds it.
cairo_status_t WriteToStream(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<TStream*>(closure)->WriteBuffer(data, Int64(length));
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::exception&) {
        return CAIRO_STATUS_WRITE_ERROR;
    }
}

// A job's title as a file name: no folders, no control characters, nothing
// a shell or another program would read as a path.
String SafeFileName(const String& title) {
    // Forbidden characters turn into underscores, so "a/b: c" gives "a_b_ c". Leading dots go
    // after the trim, the length is held to 120, and a title with nothing left becomes "Document".
    String s;
    for (Char c : title) {
        if (c < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            s += u'_';
        else
            s += c;
    }
    s = Trim(s);
    while (!s.empty() && s.front() == u'.') s.erase(0, 1);
    if (s.size() > 120) s.resize(120);
    return s.empty() ? String(u"Document") : s;
}

String DocumentsFolder() {
    // The environment's documents folder wins when it is set and not empty; otherwise it is
    // Documents under the home folder, or under /tmp without one.
    if (const char* d = std::getenv("XDG_DOCUMENTS_DIR"); d && *d) return IncludeTrailingPathDelimiter(S(d));
    const char* home = std::getenv("HOME");
    return IncludeTrailingPathDelimiter(S(home && *home ? home : "/tmp")) + u"Documents/";
}

} // namespace

// For an unknown code the size is left untouched and false comes back, so the caller must supply
// its own fallback or raise.
bool PaperSizeOf(short PaperCode, TSize& Thousandths) {
    for (const TPaper& p : kPapers)
        if (p.Code == PaperCode) {
            Thousandths = {p.Width, p.Height};
            return true;
        }
    return false;
}

// ---- the device: caps from the current settings, pages on a PDF surface

class TPrinterDevice : public TDrawingDevice {
public:
    TDeviceCaps Caps;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Page = nullptr; // while a page is open
    std::unique_ptr<TStream> File;

    ~TPrinterDevice() override { Close(); }

    // Finishing the surface writes the rest of the PDF through File, so the stream must still be
    // open then and is released last. The pointers are cleared, which lets the destructor call
    // this again after a job.
    void Close() {
        if (Page) cairo_destroy(Page);
        Page = nullptr;
        if (Surface) {
            cairo_surface_finish(Surface);
            cairo_surface_destroy(Surface);
        }
        Surface = nullptr;
        File.reset();
    }

    TDeviceCaps GetCaps() const override { return Caps; }

    void FillRect(const TRect& Rect, COLORREF Color, const std::vector<TRect>& Clip) override {
        if (!Page) return;
        cairo_save(Page);
        SetClip(Page, Clip, Rect);
        cairo_rectangle(Page, Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
        SetColor(Page, Color);
        cairo_fill(Page);
        cairo_restore(Page);
    }

    void Polyline(const std::vector<TPoint>& Points, const TDevicePen& Pen, const std::vector<TRect>& Clip) override {
        if (!Page || Points.size() < 2) return;
        cairo_save(Page);
        TRect bounds{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
        for (const TPoint& p : Points)
            bounds = {std::min(bounds.Left, p.X), std::min(bounds.Top, p.Y), std::max(bounds.Right, p.X),
                      std::max(bounds.Bottom, p.Y)};
        // The box of the points is widened by half the pen and one pixel more, so the stroke's own
        // thickness counts when SetClip decides whether a clip is needed. A pen 10 wide adds 6 on
        // each side.
        const Integer reach = Pen.Width / 2 + 1;
        SetClip(Page, Clip, {bounds.Left - reach, bounds.Top - reach, bounds.Right + reach, bounds.Bottom + reach});
        // Through the pixels' centres, as the raster lines go.
        cairo_move_to(Page, Points[0].X + 0.5, Points[0].Y + 0.5);
        for (std::size_t i = 1; i < Points.size(); ++i) cairo_line_to(Page, Points[i].X + 0.5, Points[i].Y + 0.5);
        cairo_set_line_width(Page, Pen.Width);
        cairo_set_line_cap(Page, CAIRO_LINE_CAP_SQUARE);
        double w = Pen.Width;
        // Dash lengths grow with the pen. The square caps add half a width to both ends of each
        // dash, so a dashed pen 4 wide is given 24 on and 8 off but shows as 28 on and 4 off.
        // Other styles draw solid.
        switch (Pen.Style) {
        case PS_DASH: {
            double d[] = {6 * w, 2 * w};
            cairo_set_dash(Page, d, 2, 0);
            break;
        }
        case PS_DOT: {
            double d[] = {w, 2 * w};
            cairo_set_dash(Page, d, 2, 0);
            break;
        }
        case PS_DASHDOT: {
            double d[] = {6 * w, 2 * w, w, 2 * w};
            cairo_set_dash(Page, d, 4, 0);
            break;
        }
        default: break;
        }
        SetColor(Page, Pen.Color);
        cairo_stroke(Page);
        cairo_restore(Page);
    }

    void Text(const TDeviceText& Run, const std::vector<TRect>& Clip) override {
        if (!Page) return;
        cairo_save(Page);
        SetClip(Page, Clip, Run.Bounds);
        DrawDeviceText(Page, Run);
        cairo_restore(Page);
    }

    // Opens the next page: printer pixels, the printable area's corner at
    // the device's origin.
    void OpenPage() {
        // A PDF surface measures in points, 72 to the inch, so at 600 dpi 600 pixels become 72
        // points. The translation follows the scale, which makes the offset count in printer
        // pixels.
        Page = cairo_create(Surface);
        cairo_scale(Page, 72.0 / Caps.DpiX, 72.0 / Caps.DpiY);
        cairo_translate(Page, Caps.Offset.X, Caps.Offset.Y);
    }

    void ClosePage() {
        if (!Page) return;
        // Showing the page emits it into the PDF. With Page then null, the drawing methods do
        // nothing until OpenPage runs again.
        cairo_show_page(Page);
        cairo_destroy(Page);
        Page = nullptr;
    }
};

// ---- the printer

TPrinter::TPrinter()
    : FPrinters(std::make_unique<TStringList>()), FDevice(std::make_unique<TPrinterDevice>()) {
    // The order matters: other methods test for index 0 and index 1 to tell these two apart.
    FPrinters->Add(kDefaultPrinter);
    FPrinters->Add(kFilePrinter);
    // FModes runs parallel to FPrinters, one settings record for each name. It must be filled
    // before RenewHandle, which reads the current one.
    for (Integer i = 0; i < FPrinters->GetCount(); ++i) {
        TDeviceMode m;
        m.dmDeviceName = FPrinters->Get(i);
        FModes.push_back(m);
    }
    FOutputFolder = DocumentsFolder();
    RenewHandle();
}

TPrinter::~TPrinter() {
    // A job still open is dropped, not finished. The canvas goes before the DC it draws on.
    if (FPrinting) CloseJob(false);
    FCanvas.reset();
    if (FHandle) DeleteDC(FHandle);
}

void TPrinter::CheckNotPrinting(const char16_t* What) const {
    if (FPrinting) throw EPrinter(Format(u"Cannot %s while printing", {String(What)}));
}

// The DC follows the settings: a new paper or orientation is a new device
// extent.
void TPrinter::RenewHandle() {
    const TDeviceMode& m = FModes[std::size_t(FPrinterIndex)];
    TSize paper;
    // GetDeviceMode hands out a writable record, so an unknown paper code can get this far; Letter
    // stands in for it.
    if (!PaperSizeOf(m.dmPaperSize, paper)) paper = {8500, 11000};
    if (m.dmOrientation == DMORIENT_LANDSCAPE) std::swap(paper.cx, paper.cy);
    TDeviceCaps& c = FDevice->Caps;
    c.DpiX = c.DpiY = kResolution;
    // Thousandths of an inch to pixels: A4's 8268 by 11693 becomes 4961 by 7016.
    c.Physical = {MulDiv(paper.cx, kResolution, 1000), MulDiv(paper.cy, kResolution, 1000)};
    c.Offset = {0, 0};
    c.Printable = c.Physical;
    c.Printer = true;
    // The new DC exists before the old one is deleted, and the canvas is moved over in between, so
    // it does not hold a deleted handle. Handles fetched earlier through GetHandle are no longer
    // valid after this.
    HDC fresh = CreateDeviceDC(FDevice.get());
    if (FCanvas) FCanvas->SetHandle(fresh);
    if (FHandle) DeleteDC(FHandle);
    FHandle = fresh;
}

void TPrinter::SetPrinterIndex(Integer Value) {
    CheckNotPrinting(u"change the printer");
    // -1 selects the first printer, the default one.
    if (Value == -1) Value = 0;
    if (Value < 0 || Value >= FPrinters->GetCount()) throw EPrinter(u"Printer selected is not valid");
    FPrinterIndex = Value;
    RenewHandle();
}

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, TDeviceMode& ADeviceMode) const {
    ADevice = FPrinters->Get(FPrinterIndex);
    ADriver = u"velmora-pdf";
    APort = FPrinterIndex == 0 ? FOutputFolder : FFileName;
    ADeviceMode = FModes[std::size_t(FPrinterIndex)];
}

void TPrinter::SetPrinter(const String& ADevice, const String&, const String&, const TDeviceMode* ADeviceMode) {
    CheckNotPrinting(u"change the printer");
    Integer i = FPrinters->IndexOf(ADevice);
    if (i < 0) throw EPrinter(Format(u"There is no printer named \"%s\"", {ADevice}));
    // The paper is checked before anything is stored, so a refused call leaves the printer and its
    // settings as they were. Only fields flagged in dmFields are taken over, and without a record
    // the printer keeps the settings it had.
    if (ADeviceMode) {
        TSize paper;
        if ((ADeviceMode->dmFields & DM_PAPERSIZE) && !PaperSizeOf(ADeviceMode->dmPaperSize, paper))
            throw EPrinter(Format(u"Paper size %d is not offered by %s", {Integer(ADeviceMode->dmPaperSize), ADevice}));
        TDeviceMode& m = FModes[std::size_t(i)];
        if (ADeviceMode->dmFields & DM_PAPERSIZE) m.dmPaperSize = ADeviceMode->dmPaperSize;
        if (ADeviceMode->dmFields & DM_ORIENTATION)
            m.dmOrientation = ADeviceMode->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        if (ADeviceMode->dmFields & DM_COPIES) m.dmCopies = std::max<short>(ADeviceMode->dmCopies, 1);
    }
    FPrinterIndex = i;
    RenewHandle();
}

// Hands out the live record. Changes made through it reach the DC and the page size only at the
// next RenewHandle, which BeginDoc calls at the latest.
TDeviceMode& TPrinter::GetDeviceMode() {
    CheckNotPrinting(u"change the settings");
    return FModes[std::size_t(FPrinterIndex)];
}

TPrinterOrientation TPrinter::GetOrientation() const {
    return FModes[std::size_t(FPrinterIndex)].dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
    CheckNotPrinting(u"change the orientation");
    FModes[std::size_t(FPrinterIndex)].dmOrientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    RenewHandle();
}

void TPrinter::SetCopies(Integer Value) {
    CheckNotPrinting(u"change the copies");
    // The upper limit also keeps the value within a short.
    FModes[std::size_t(FPrinterIndex)].dmCopies = short(std::clamp(Value, 1, 9999));
}

TStrings* TPrinter::GetFonts() {
    // The list is built on the first call and kept, so fonts installed later do not appear in it.
    if (!FFonts) {
        FFonts = std::make_unique<TStringList>();
        // Measuring once brings the graphics layer's font setup in first.
        TEXTMETRIC tm;
        GetTextMetrics(FHandle, &tm);
        // A map of its own, let go at once: the graphics layer's orderly
        // font shutdown at exit expects no other map to hold fontconfig.
        PangoFontMap* map = pango_cairo_font_map_new();
        PangoFontFamily** families = nullptr;
        int n = 0;
        pango_font_map_list_families(map, &families, &n);
        for (int i = 0; i < n; ++i) FFonts->Add(Utf8ToString(pango_font_family_get_name(families[i])));
        // Only the array is freed here. The families belong to the map, so their names are copied
        // into the list before the map is released.
        g_free(families);
        g_object_unref(map);
        // The platform's own names, which the graphics layer maps to these.
        for (const char16_t* alias : {u"Arial", u"Times New Roman", u"Courier New", u"MS Sans Serif", u"Segoe UI"})
            if (FFonts->IndexOf(alias) < 0) FFonts->Add(alias);
        FFonts->SetSorted(true);
    }
    return FFonts.get();
}

Integer TPrinter::GetPageWidth() const { return FDevice->Caps.Printable.cx; }
Integer TPrinter::GetPageHeight() const { return FDevice->Caps.Printable.cy; }
HDC TPrinter::GetHandle() { return FHandle; }
// Makes a separate DC at each call. The printer does not keep track of it, so deleting it is up to
// the caller.
HDC TPrinter::NewHandle() { return CreateDeviceDC(FDevice.get()); }

namespace {
// The printer's canvas: fonts sized at the printer's resolution.
class TPrinterCanvas : public TCanvas {
    VELMORA_CLASS(TPrinterCanvas, TCanvas)
public:
    explicit TPrinterCanvas(TPrinter* printer) : FPrinter(printer) {}

protected:
    void CreateHandle() override { SetHandle(FPrinter->GetHandle()); }

private:
    TPrinter* FPrinter;
};
} // namespace

TCanvas* TPrinter::GetCanvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TPrinterCanvas>(this);
        // Font sizes are worked out at the printer's resolution: ten points at 600 dpi is about 83
        // pixels.
        FCanvas->GetFont()->SetPixelsPerInch(kResolution);
        FCanvas->GetFont()->SetSize(10);
    }
    return FCanvas.get();
}

String TPrinter::TargetFile() const {
    // The file printer uses the name it was given, even if that file exists. The default printer
    // looks for a free name instead: "Report.pdf", then "Report (2).pdf", and so on.
    if (FPrinterIndex == 1) {
        if (FFileName.empty()) throw EPrinter(u"No file is named for the printer \"Velmora PDF File\"");
        return ExpandFileName(FFileName);
    }
    const String folder = IncludeTrailingPathDelimiter(FOutputFolder);
    const String base = SafeFileName(FTitle);
    String name = folder + base + u".pdf";
    for (Integer n = 2; FileExists(name); ++n) name = folder + base + u" (" + IntToStr(n) + u").pdf";
    return name;
}

void TPrinter::BeginDoc() {
    if (FPrinting) throw EPrinter(u"Printing in progress");
    // Picks up settings changed through GetDeviceMode since the last renewal.
    RenewHandle();
    const String target = TargetFile();
    const String folder = ExtractFileDir(target);
    if (!folder.empty() && !DirectoryExists(folder) && !ForceDirectories(folder))
        throw EPrinter(Format(u"Cannot make the folder %s", {folder}));
    // The job is written beside its target, in the same folder, so that CloseJob can put it in
    // place with a plain rename.
    const String temp = target + u".part";
    TPrinterDevice& d = *FDevice;
    try {
        d.File = std::make_unique<TFileStream>(temp, fmCreate);
    } catch (const Exception& e) {
        throw EPrinter(Format(u"Cannot print to %s: %s", {target, e.Message()}));
    }
    // The page size is in points: Letter's 5100 by 6600 pixels at 600 dpi gives 612 by 792.
    d.Surface = cairo_pdf_surface_create_for_stream(WriteToStream, d.File.get(), d.Caps.Physical.cx * 72.0 / d.Caps.DpiX,
                                                    d.Caps.Physical.cy * 72.0 / d.Caps.DpiY);
    if (cairo_surface_status(d.Surface) != CAIRO_STATUS_SUCCESS) {
        d.Close();
        DeleteFile(temp);
        throw EPrinter(Format(u"Cannot print to %s", {target}));
    }
    const std::string title = StringToUtf8(FTitle);
    cairo_pdf_surface_set_metadata(d.Surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(d.Surface, CAIRO_PDF_METADATA_CREATOR, "Velmora");
    // The job's state is set only after the steps above that can raise EPrinter, so a failed start
    // leaves the printer idle and adds nothing to the log.
    FTarget = target;
    FTempFile = temp;
    FPrinting = true;
    FAborted = false;
    FPageNumber = 1;
    TPrintedJob job;
    job.Title = FTitle;
    job.Printer = FPrinters->Get(FPrinterIndex);
    job.Copies = GetCopies();
    FLog.Jobs.push_back(job);
    d.OpenPage();
    TPrintedPage page;
    page.Number = 1;
    page.Size = d.Caps.Physical;
    page.Resolution = d.Caps.DpiY;
    FLog.Pages.push_back(std::move(page));
    // The trace writes straight into the log entry. Adding to the end of a deque does not move its
    // elements, so the pointer holds while later pages are added, but the log must not be cleared
    // during a job.
    SetDCTrace(FHandle, &FLog.Pages.back().Drawn);
}

void TPrinter::NewPage() {
    if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
    // The finished page is emitted and marked before the next one opens; the trace then moves to
    // the new entry.
    FDevice->ClosePage();
    FLog.Pages.back().Ended = true;
    ++FPageNumber;
    FDevice->OpenPage();
    TPrintedPage page;
    page.Number = FPageNumber;
    page.Size = FDevice->Caps.Physical;
    page.Resolution = FDevice->Caps.DpiY;
    FLog.Pages.push_back(std::move(page));
    SetDCTrace(FHandle, &FLog.Pages.back().Drawn);
}

// Keep: finish the file and put it in place; otherwise (or when writing
// failed) remove it.
void TPrinter::CloseJob(bool Keep) {
    TPrinterDevice& d = *FDevice;
    SetDCTrace(FHandle, nullptr);
    // Cleared before anything can fail, so the printer is ready for another job even when this one
    // ends in an exception.
    FPrinting = false;
    FPageNumber = 0;
    if (Keep) {
        d.ClosePage();
        FLog.Pages.back().Ended = true;
    }
    bool ok = true;
    // Still set only when the job is being dropped; the page is then destroyed without being
    // shown.
    if (d.Page) cairo_destroy(d.Page);
    d.Page = nullptr;
    // Finishing writes out what remains of the PDF, so the status is read after it and before the
    // surface is destroyed. Write errors from earlier pages show up here too.
    cairo_surface_finish(d.Surface);
    ok = cairo_surface_status(d.Surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(d.Surface);
    d.Surface = nullptr;
    try {
        d.File.reset();
    } catch (const std::exception&) {
        ok = false;
    }
    // The file printer replaces the file named for the job in one step: an
    // older file stays whole until the new one is complete.
    if (!Keep || !ok || std::rename(StringToUtf8(FTempFile).c_str(), StringToUtf8(FTarget).c_str()) != 0) {
        DeleteFile(FTempFile);
        if (Keep) throw EPrinter(Format(u"Cannot write the printed file %s", {FTarget}));
        return;
    }
    FLastFileName = FTarget;
    FLog.Jobs.back().FileName = FTarget;
    FLog.Jobs.back().Ended = true;
}

void TPrinter::EndDoc() {
    if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
    // CloseJob has already reset the printing state and removed the temporary file when it raises;
    // what remains is to mark the job aborted and pass the exception on.
    try {
        CloseJob(true);
    } catch (...) {
        FAborted = true;
        FLog.Jobs.back().Aborted = true;
        throw;
    }
}

void TPrinter::Abort() {
    // Without a job this does nothing, unlike EndDoc, which raises. A file already at the target
    // path is left alone, since only the temporary one is removed.
    if (!FPrinting) return;
    CloseJob(false);
    FAborted = true;
    FLog.Jobs.back().Aborted = true;
}

// ---- the global printer and printer DCs by name

namespace {

std::unique_ptr<TPrinter>& ThePrinter() {
    // The graphics layer's tables come first, so that they outlive a printer
    // still held at exit (statics go in the reverse order of their making).
    static const bool tables = DeleteDC(CreateCompatibleDC(nullptr)) != 0;
    (void)tables;
    static std::unique_ptr<TPrinter> p;
    return p;
}

// CreateDC and CreateIC of a printer's name: a DC of that printer's device
// at its current settings.
struct TPrinterDCs {
    TPrinterDCs() {
        // The device describes the selected printer only, so a known name that is not the current
        // one gets null as well.
        SetPrinterDCFactory([](const String&, const String& Device, const void*, bool) -> HDC {
            TPrinter* p = Printer();
            if (p->GetPrinters()->IndexOf(Device) < 0) return nullptr;
            String dev, drv, port;
            TDeviceMode mode;
            p->GetPrinter(dev, drv, port, mode);
            if (dev != Device) return nullptr;
            return p->NewHandle();
        });
    }
};
// Constructing this object registers the factory during static initialisation. The printer itself
// is made later, at the first call of Printer.
TPrinterDCs printerDCs;

} // namespace

TPrinter* Printer() {
    auto& p = ThePrinter();
    if (!p) p = std::make_unique<TPrinter>();
    return p.get();
}

// Takes ownership of NewPrinter and gives the previous printer to the caller, who must delete it.
// Passing null makes the next call of Printer create a fresh one.
TPrinter* SetPrinter(TPrinter* NewPrinter) {
    auto& p = ThePrinter();
    TPrinter* old = p.release();
    p.reset(NewPrinter);
    return old;
}

} // namespace velmora
