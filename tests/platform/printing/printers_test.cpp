/*
 * Drives the printer from job to finished PDF and checks the result from outside, with pdfinfo and
 * pdftotext, as well as through the printer's own page log. Jobs follow one order: choose the
 * printer, file, paper and title, then BeginDoc, drawing with NewPage between pages, and EndDoc or
 * Abort. The tests share the printer that Printer() returns, and the fixture points its output at
 * a temporary folder. Device contexts and the page setup call are covered at the end.
 */
#include "platform/printing/pagesetup.h"
#include "platform/printing/printers.h"

#include "platform/graphics/device.h"
#include "platform/graphics/text.h"
#include "platform/richtext/richedit_messages.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/window.h"
#include "tests/support/tempfiles.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

namespace velmora {
namespace {

using test::WindowTest;

// What an outside program says about a file.
std::string Run(const std::string& command) {
    // Output is gathered until the program closes its end. A command that can't be started gives
    // an empty string, which the callers treat as nothing found.
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

struct TPdfInfo {
    // Stays -1 when no page count was found, so a missing or unreadable file can't pass for one
    // without pages.
    Integer Pages = -1;
    double Width = 0, Height = 0;
};

// Error output is merged in, but only the two expected lines are matched, so an error message
// leaves the defaults in place.
TPdfInfo PdfInfo(const std::string& file) {
    TPdfInfo info;
    const std::string out = Run("pdfinfo '" + file + "' 2>&1");
    std::smatch m;
    if (std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)"))) info.Pages = std::stoi(m[1]);
    if (std::regex_search(out, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))) {
        info.Width = std::stod(m[1]);
        info.Height = std::stod(m[2]);
    }
    return info;
}

// The non-blank lines of one page as pdftotext lays them out.
std::vector<std::string> PageLines(const std::string& file, Integer page) {
    // First and last page are the same number, which limits the output to that page. A missing
    // file yields no lines, and the comparisons then fail.
    const std::string n = std::to_string(page);
    std::istringstream in(Run("pdftotext -layout -f " + n + " -l " + n + " '" + file + "' - 2>/dev/null"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // Leading blanks come from the layout mode and the page margin. pdftotext ends a page with
        // a form feed, which would otherwise count as a line.
        const auto b = l.find_first_not_of(" \f");
        if (b != std::string::npos) lines.push_back(l.substr(b));
    }
    return lines;
}

class PrinterTest : public WindowTest {
protected:
    // The folder member already exists when SetUp runs, and each test has its own fixture object,
    // so file names can't clash between tests.
    void SetUp() override {
        WindowTest::SetUp();
        Printer()->SetOutputFolder(S(FFolder.GetPath()));
    }
    test::TTempFolder FFolder{"velmora-print"};
};

// ---- rich text through EM_FORMATRANGE onto the printer's pages

struct TPaperCase {
    short Paper;
    TPrinterOrientation Orientation;
    // At 72 points to the inch Letter is 8.5 * 72 = 612 by 11 * 72 = 792. A4 has no whole number
    // of points, hence the tolerance of half a point in the checks.
    double Width, Height; // points
};

TEST_F(PrinterTest, RichTextPagesPrintToPdfOnEveryPaper) {
    HWND form = Make("form", WS_POPUP | WS_VISIBLE, TRect{0, 0, 500, 400});
    HWND rich = CreateWindowEx(0, u"RICHEDIT50W", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 400, 300, form, 1,
                               nullptr, nullptr);
    ASSERT_NE(rich, nullptr);
    String text;
    // Numbered lines let the test recognise a line that was lost, repeated or moved at a page
    // break.
    for (Integer i = 1; i <= 140; ++i) text += u"Line " + IntToStr(i) + u" of the printed document\r";
    SendMessage(rich, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // the text's paragraphs end in CR alone, as the control keeps them
    const Integer length = Integer(text.size());

    const TPaperCase cases[] = {
        {DMPAPER_LETTER, poPortrait, 612, 792},
        {DMPAPER_LETTER, poLandscape, 792, 612},
        {DMPAPER_A4, poPortrait, 595.3, 841.9},
        {DMPAPER_A4, poLandscape, 841.9, 595.3},
    };
    for (const TPaperCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "paper " << c.Paper << (c.Orientation == poLandscape ? " landscape" : ""));
        TPrinter* p = Printer();
        // Printer 1 writes to the file named by SetFileName, unlike the default printer, which
        // forms a name from the title.
        p->SetPrinterIndex(1);
        // Paper and orientation go into the name, so the four cases write four different files.
        const std::string file = FFolder.File("paper" + std::to_string(c.Paper) + std::to_string(c.Orientation) + ".pdf");
        p->SetFileName(S(file));
        // Paper and orientation have to be set before BeginDoc; while a job is printing, both
        // calls raise.
        p->GetDeviceMode().dmPaperSize = c.Paper;
        p->SetOrientation(c.Orientation);
        p->SetTitle(u"Rich text");
        // Emptied for each paper, so that the single job and the page count checked below belong
        // to this case alone.
        p->GetPageLog().Clear();
        p->BeginDoc();
        // Resolution and page size are read after the paper is set, because the layout rectangles
        // are derived from them.
        HDC dc = p->GetHandle();
        const Integer dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        TFormatRange fr;
        fr.hdc = fr.hdcTarget = dc;
        // an inch of margin all round, in twips
        fr.rcPage = {0, 0, MulDiv(p->GetPageWidth(), 1440, dpiX), MulDiv(p->GetPageHeight(), 1440, dpiY)};
        fr.rc = {1440, 1440, fr.rcPage.Right - 1440, fr.rcPage.Bottom - 1440};
        fr.chrg = {0, -1};
        std::vector<std::pair<Integer, Integer>> ranges;
        // Each call prints from cpMin as much as fits on the page and returns where the next page
        // starts. NewPage comes before each page but the first, so no blank page follows the last
        // and the number of ranges equals the number of pages.
        while (fr.chrg.cpMin < length) {
            if (!ranges.empty()) p->NewPage();
            const Integer next = Integer(SendMessage(rich, EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr)));
            // A result that doesn't advance would repeat the same page forever; the limit of 100
            // pages stops a loop that advances too slowly.
            ASSERT_GT(next, fr.chrg.cpMin);
            ASSERT_LT(ranges.size(), 100u);
            ranges.push_back({fr.chrg.cpMin, next});
            fr.chrg.cpMin = next;
        }
        // Ends the series by letting the control drop its cached layout before the job is closed.
        SendMessage(rich, EM_FORMATRANGE, 0, 0);
        p->EndDoc();
        ASSERT_TRUE(FileExists(S(file)));
        // The file is written under a name ending in .part, which must be gone once the job has
        // ended.
        EXPECT_FALSE(FileExists(S(file + ".part")));
        // At least three pages, so there is a page with a break both before and after it.
        EXPECT_GT(ranges.size(), 2u);

        const TPdfInfo info = PdfInfo(file);
        EXPECT_EQ(info.Pages, Integer(ranges.size()));
        EXPECT_NEAR(info.Width, c.Width, 0.5);
        EXPECT_NEAR(info.Height, c.Height, 0.5);
        // each page starts with its first line and ends with its last, in order
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1);
            const std::vector<std::string> lines = PageLines(file, Integer(i + 1));
            const String first = text.substr(std::size_t(ranges[i].first), 60);
            const std::string firstLine = StringToUtf8(first.substr(0, first.find(u'\r')));
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.front(), firstLine);
            // Zero means no line read on this page yet; the document counts from 1. Continuity
            // across the break follows from the first line, which was compared with the start of
            // the range.
            Integer number = 0;
            for (const std::string& l : lines) {
                std::smatch m;
                // The whole line has to match, so wrapped text or a wrongly mapped glyph fails
                // here.
                ASSERT_TRUE(std::regex_match(l, m, std::regex("Line (\\d+) of the printed document"))) << l;
                const Integer n = std::stoi(m[1]);
                if (number) {
                    EXPECT_EQ(n, number + 1);
                }
                number = n;
            }
        }
        // the page log saw the same pages, ended, at the paper's size
        const TPrinterPageLog& log = p->GetPageLog();
        ASSERT_EQ(log.Pages.size(), ranges.size());
        for (const TPrintedPage& page : log.Pages) {
            EXPECT_TRUE(page.Ended);
            // Pixels to points: at 600 dots per inch, 5100 pixels give 5100 * 72 / 600 = 612.
            EXPECT_NEAR(page.Size.cx * 72.0 / page.Resolution, c.Width, 0.5);
            EXPECT_GT(page.Drawn.Count(), 0u);
        }
        ASSERT_EQ(log.Jobs.size(), 1u);
        EXPECT_EQ(log.Jobs[0].FileName, S(file));
    }
}

// ---- jobs, files and faults

TEST_F(PrinterTest, DefaultPrinterNamesFilesAfterTheTitleInsideItsFolder) {
    TPrinter* p = Printer();
    const String folder = IncludeTrailingPathDelimiter(S(FFolder.GetPath()));
    // The order of the rows matters, as files of earlier rows stay in the folder: the second
    // "Report" finds the first and takes " (2)". Slashes and the tab turn into "_", the dots at
    // the front are dropped, and an empty title falls back to "Document".
    struct TCase {
        String Title;
        String File;
    } cases[] = {
        {u"Report", u"Report.pdf"},
        {u"Report", u"Report (2).pdf"},
        {u"../../etc/passwd", u"_.._etc_passwd.pdf"},
        {u"", u"Document.pdf"},
        {u"a\tb/c", u"a_b_c.pdf"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Title));
        p->SetTitle(c.Title);
        p->BeginDoc();
        p->GetCanvas()->TextOut(100, 100, u"x");
        p->EndDoc();
        EXPECT_EQ(p->GetLastFileName(), folder + c.File);
        EXPECT_TRUE(FileExists(folder + c.File));
    }
}

// One finished file is the yardstick for all the failures that follow. After an abort, a failed
// write and a deleted printer it must still read "kept", with no .part file beside it, and only a
// job that completes may replace it.
TEST_F(PrinterTest, AbortAndFailedWritesLeaveNoFile) {
    TPrinter* p = Printer();
    p->SetPrinterIndex(1);
    const String file = S(FFolder.File("job.pdf"));
    p->SetFileName(file);
    // a file printed before stays whole through the failed jobs below
    p->BeginDoc();
    p->GetCanvas()->TextOut(100, 100, u"kept");
    p->EndDoc();
    const std::string kept = StringToUtf8(file);
    ASSERT_EQ(PageLines(kept, 1), std::vector<std::string>{"kept"});

    p->BeginDoc();
    p->GetCanvas()->TextOut(100, 100, u"never kept");
    // The abort comes with one page finished and a second open, so the log's last page is the one
    // that stayed unended.
    p->NewPage();
    EXPECT_TRUE(p->GetPrinting());
    p->Abort();
    EXPECT_FALSE(p->GetPrinting());
    EXPECT_TRUE(p->GetAborted());
    EXPECT_EQ(PageLines(kept, 1), std::vector<std::string>{"kept"});
    EXPECT_FALSE(FileExists(file + u".part"));
    EXPECT_TRUE(p->GetPageLog().Jobs.back().Aborted);
    EXPECT_FALSE(p->GetPageLog().Pages.back().Ended);

    // a write that fails while the file is finished
    p->BeginDoc();
    p->GetCanvas()->TextOut(100, 100, u"lost");
    {
        // The fault covers EndDoc alone and is lifted with the block, before the checks look at
        // the files.
        TWriteFaults faults;
        faults.FailWrite = 1;
        TWriteFaultScope scope(faults);
        EXPECT_THROW(p->EndDoc(), EPrinter);
    }
    // EndDoc raised, yet the job is over; the next BeginDoc depends on that.
    EXPECT_FALSE(p->GetPrinting());
    EXPECT_EQ(PageLines(kept, 1), std::vector<std::string>{"kept"});
    EXPECT_FALSE(FileExists(file + u".part"));

    // a job left printing goes with its printer, and its file with it
    p->BeginDoc();
    // SetPrinter(nullptr) takes the current printer out and hands it to the caller, who deletes it
    // in the middle of its job. From here p is invalid until it is assigned again.
    delete SetPrinter(nullptr);
    EXPECT_FALSE(FileExists(file + u".part"));
    EXPECT_EQ(PageLines(kept, 1), std::vector<std::string>{"kept"});

    // a later job replaces it
    p = Printer();
    // The new printer knows nothing of the old one's choices, so index and file name are given
    // again.
    p->SetPrinterIndex(1);
    p->SetFileName(file);
    p->BeginDoc();
    p->GetCanvas()->TextOut(100, 100, u"replaced");
    p->EndDoc();
    EXPECT_EQ(PageLines(kept, 1), std::vector<std::string>{"replaced"});
}

TEST_F(PrinterTest, MisuseRaisesClearErrors) {
    TPrinter* p = Printer();
    // Outside a job NewPage and EndDoc raise, while Abort does nothing, so cleanup code may call
    // it without asking first.
    EXPECT_THROW(p->NewPage(), EPrinter);
    EXPECT_THROW(p->EndDoc(), EPrinter);
    EXPECT_NO_THROW(p->Abort());
    // The indexes in use are 0 and 1, so 2 is the first one past the end.
    EXPECT_THROW(p->SetPrinterIndex(2), EPrinter);
    EXPECT_THROW(p->SetPrinter(u"No such printer", u"", u"", nullptr), EPrinter);
    TDeviceMode bad;
    bad.dmPaperSize = 999;
    // The printer's name is right here, so the refusal comes from the paper size alone.
    EXPECT_THROW(p->SetPrinter(u"Velmora PDF", u"", u"", &bad), EPrinter);
    p->SetPrinterIndex(1);
    EXPECT_THROW(p->BeginDoc(), EPrinter); // no file named
    // SetFileName takes a name without complaint, and the next call simply replaces it. Whether
    // the file can be written shows only at BeginDoc.
    p->SetFileName(S(FFolder.File("no/such/../../x.pdf")));
    p->SetFileName(u"/proc/no-such-folder/x.pdf");
    EXPECT_THROW(p->BeginDoc(), EPrinter);
    // A failed start leaves no job behind, which lets the next file be printed normally.
    EXPECT_FALSE(p->GetPrinting());
    p->SetFileName(S(FFolder.File("ok.pdf")));
    p->BeginDoc();
    // The three refused calls leave the running job intact: EndDoc below still finishes it.
    EXPECT_THROW(p->BeginDoc(), EPrinter);
    EXPECT_THROW(p->SetOrientation(poLandscape), EPrinter);
    EXPECT_THROW(p->GetDeviceMode(), EPrinter);
    p->EndDoc();
}

// ---- the printer's device context

TEST_F(PrinterTest, PrinterDeviceContextsAnswerThePaper) {
    TPrinter* p = Printer();
    p->GetDeviceMode().dmPaperSize = DMPAPER_A4;
    p->SetOrientation(poLandscape);
    HDC dc = p->GetHandle();
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    // A4 is given in thousandths of an inch and is turned for landscape: 11693 * 600 / 1000 =
    // 7015.8, which MulDiv rounds to 7016, and 8268 gives 4961.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), MulDiv(11693, 600, 1000));
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), MulDiv(8268, 600, 1000));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), p->GetPageWidth());
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    // The offset starts at -1 so that the expected (0, 0) shows the call wrote it. Zero means that
    // the printable area begins at the edge of the paper.
    TPoint size, offset{-1, -1};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(size, (TPoint{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)}));
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(offset, (TPoint{0, 0}));
    HDC screen = GetDC(nullptr);
    // The same escape on a screen context answers 0, since a screen has no physical page.
    EXPECT_EQ(Escape(screen, GETPHYSPAGESIZE, 0, nullptr, &size), 0);
    ReleaseDC(nullptr, screen);

    // CreateDC and CreateIC of the printer's name are real, at its resolution
    HDC named = CreateDC(u"WINSPOOL", u"Velmora PDF", u"", nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(GetDeviceCaps(named, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(named, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALWIDTH));
    // a memory DC made for it measures at its resolution too
    HDC memory = CreateCompatibleDC(named);
    EXPECT_EQ(GetDeviceCaps(memory, LOGPIXELSX), 600);
    DeleteDC(memory);
    DeleteDC(named);
    HDC info = CreateIC(u"WINSPOOL", u"Velmora PDF", u"", nullptr);
    EXPECT_NE(info, nullptr);
    DeleteDC(info);
    // A name that isn't the printer's gives a null handle instead of a context for some other
    // device.
    EXPECT_EQ(CreateDC(u"WINSPOOL", u"Another printer", u"", nullptr), nullptr);

    // fonts are measured in printer pixels
    TCanvas* c = p->GetCanvas();
    c->GetFont()->SetName(u"Arial");
    c->GetFont()->SetSize(12);
    // At 600 dots per inch 12 points are 12 * 600 / 72 = 100 pixels, and the line height is about
    // 1.15 times that, 115. The margin of 12 allows for different metrics.
    EXPECT_NEAR(c->TextHeight(u"H"), 12 * 600 / 72 * 1.15, 12);
    EXPECT_GE(p->GetFonts()->IndexOf(u"Arial"), 0);
    // what a device cannot take fails rather than vanish
    EXPECT_EQ(Ellipse(dc, 0, 0, 100, 100), 0);
    EXPECT_EQ(BitBlt(dc, 0, 0, 10, 10, dc, 0, 0, SRCCOPY), 0);
}

// Each page keeps its own list of drawing entries. MoveTo leaves none, so the first page counts
// two, the text and the line. The same job is then read back from the PDF, so the log and the file
// have to agree.
TEST_F(PrinterTest, PageLogKeepsWhatEachPageDrew) {
    TPrinter* p = Printer();
    p->SetTitle(u"Log");
    p->BeginDoc();
    TCanvas* c = p->GetCanvas();
    c->TextOut(600, 600, u"first page");
    c->GetPen()->SetWidth(6);
    c->MoveTo(600, 700);
    c->LineTo(3000, 700);
    p->NewPage();
    EXPECT_EQ(p->GetPageNumber(), 2);
    c->TextOut(600, 600, u"second page");
    p->EndDoc();
    const TPrinterPageLog& log = p->GetPageLog();
    ASSERT_EQ(log.Pages.size(), 2u);
    EXPECT_EQ(log.Pages[0].Number, 1);
    ASSERT_EQ(log.Pages[0].Drawn.Count(), 2u);
    EXPECT_EQ(log.Pages[0].Drawn.Entries[0].Text, u"first page");
    EXPECT_EQ(log.Pages[0].Drawn.Entries[1].Kind, ctLine);
    EXPECT_EQ(log.Pages[0].Drawn.Entries[1].PenWidth, 6);
    ASSERT_EQ(log.Pages[1].Drawn.Count(), 1u);
    EXPECT_EQ(log.Pages[1].Drawn.Entries[0].Text, u"second page");
    const std::string file = StringToUtf8(p->GetLastFileName());
    EXPECT_EQ(PdfInfo(file).Pages, 2);
    EXPECT_EQ(PageLines(file, 2), std::vector<std::string>{"second page"});
}

// ---- page setup

TEST_F(PrinterTest, PageSetupAnswersThroughTheResponder) {
    TPageSetupDlg dlg;
    dlg.Device = u"Velmora PDF";
    // The flags put margins and paper size in hundredths of a millimeter, so 1000 is a margin of
    // 10 mm, and they enable the hook.
    dlg.Flags = PSD_MARGINS | PSD_INHUNDREDTHSOFMILLIMETERS | PSD_ENABLEPAGESETUPHOOK;
    dlg.rtMargin = {1000, 1000, 1000, 1000};
    bool hooked = false;
    dlg.lpfnPageSetupHook = [&](HWND) { hooked = true; };
    // no responder: cancelled, nothing changed
    EXPECT_FALSE(PageSetupDlg(dlg));
    EXPECT_EQ(dlg.rtMargin.Left, 1000);

    // The responder plays the user at the dialog: it changes the record it is given and returns
    // true for OK or false for Cancel.
    SetPageSetupResponder([](TPageSetupDlg& d) {
        d.rtMargin.Left = 25;
        d.DevMode.dmPaperSize = DMPAPER_A4;
        d.DevMode.dmOrientation = DMORIENT_LANDSCAPE;
        return true;
    });
    EXPECT_TRUE(PageSetupDlg(dlg));
    EXPECT_TRUE(hooked);
    EXPECT_EQ(dlg.rtMargin.Left, 25);
    // Thousandths of an inch become hundredths of a millimeter by 254 / 100: 11693 gives 29700 and
    // 8268 gives 21001. The long side comes first because the answer was landscape.
    EXPECT_EQ(dlg.ptPaperSize, (TPoint{MulDiv(11693, 254, 100), MulDiv(8268, 254, 100)}));

    // a Cancel keeps the record; impossible answers raise and keep it too
    SetPageSetupResponder([](TPageSetupDlg& d) {
        // The change is made before the Cancel, so the 25 that remains shows that the caller's
        // record is only updated on acceptance.
        d.rtMargin.Left = 1;
        return false;
    });
    EXPECT_FALSE(PageSetupDlg(dlg));
    EXPECT_EQ(dlg.rtMargin.Left, 25);
    // Each entry spoils one field and then answers OK. The error has to come from checking the
    // answer, and the caller's margin and printer name must be as they were before the call.
    struct TBad {
        const char* Name;
        std::function<void(TPageSetupDlg&)> Change;
    } bad[] = {
        {"paper", [](TPageSetupDlg& d) { d.DevMode.dmPaperSize = 999; }},
        {"printer", [](TPageSetupDlg& d) { d.Device = u"gone"; }},
        {"margin", [](TPageSetupDlg& d) { d.rtMargin.Top = -1; }},
    };
    for (const TBad& b : bad) {
        SCOPED_TRACE(b.Name);
        SetPageSetupResponder([&](TPageSetupDlg& d) {
            b.Change(d);
            return true;
        });
        EXPECT_THROW(PageSetupDlg(dlg), EPrinter);
        EXPECT_EQ(dlg.rtMargin.Left, 25);
        EXPECT_EQ(dlg.Device, u"Velmora PDF");
    }
}

} // namespace
} // namespace velmora
