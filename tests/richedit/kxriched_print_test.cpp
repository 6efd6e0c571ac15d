// The rich edit's printing: jobs to PDF read back with poppler-utils (pages,
// header and footer texts, margins, page ranges, the job's title) and the
// page log, the print events' faults and the text area from the margins.
#include "richedit/kxriched.h"

#include "platform/controls/forms.h"
#include "platform/printing/printers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/mathutils.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "tests/support/controlstest.h"
#include "tests/support/tempfiles.h"

#include <cstdio>
#include <regex>
#include <sstream>

namespace velmora {
namespace {

// Collects what a shell command writes to standard output. The exit status is dropped, and a pipe
// that cannot be opened gives an empty string, so callers notice a failure by not finding what
// they look for.
std::string Run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Answers -1 when pdfinfo's output has no page count, for instance because the PDF is missing, so
// a failed job can't be taken for one with 0 pages. The path stands in single quotes for the shell
// and must not contain one itself.
Integer PdfPages(const std::string& file) {
    std::smatch m;
    const std::string out = Run("pdfinfo '" + file + "' 2>&1");
    return std::regex_search(out, m, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(m[1]) : -1;
}

std::string PdfTitle(const std::string& file) {
    std::smatch m;
    const std::string out = Run("pdfinfo '" + file + "' 2>&1");
    return std::regex_search(out, m, std::regex("Title:\\s+([^\\n]*)")) ? std::string(m[1]) : std::string();
}

// The non-blank lines of one page, blanks trimmed.
std::vector<std::string> PageLines(const std::string& file, Integer page) {
    const std::string n = std::to_string(page);
    // The same number for -f and -l picks out a single page, -layout keeps texts that share a line
    // together, and the lone dash sends the text to standard output.
    std::istringstream in(Run("pdftotext -layout -f " + n + " -l " + n + " '" + file + "' - 2>/dev/null"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // pdftotext ends a page with a form feed. Skipping it here keeps it from counting as a
        // line or sticking to the front of one.
        const auto b = l.find_first_not_of(" \f");
        if (b != std::string::npos) lines.push_back(l.substr(b, l.find_last_not_of(' ') - b + 1));
    }
    return lines;
}

// Looks for a part of a line, so "Note 1" is also found in "Note 10 of the customer".
bool HasLine(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& l : lines)
        if (l.find(what) != std::string::npos) return true;
    return false;
}

// The first text drawn on a logged page that starts with Prefix.
const TCanvasTraceEntry* DrawnText(const TPrintedPage& page, const String& Prefix) {
    // rfind from position 0 can match at the very start only, which makes it a starts-with test.
    // The pointer leads into the page's own entries, so it has to be used before the page log is
    // cleared.
    for (const TCanvasTraceEntry& e : page.Drawn.Entries)
        if (e.Kind == ctText && e.Text.rfind(Prefix, 0) == 0) return &e;
    return nullptr;
}

class KxRichEditPrintTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        // The positions expected further down are those of this printer: 600 pixels per inch on
        // letter paper.
        Printer()->SetPrinterIndex(1);
        form = ShowForm(Bounds(0, 0, 500, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(0, 0, 400, 300);
        edit->HandleNeeded();
        edit->SetPrintJobName(u"Customer notes");
    }
    void TearDown() override {
        // The form owns the edit and frees it too; both go before the base class tears down what
        // they run on.
        delete form;
        test::ControlsTest::TearDown();
    }
    // Numbers the lines from 1, so that a text found in the PDF tells which part of the notes a
    // page holds.
    void Fill(Integer Lines) {
        String text;
        for (Integer i = 1; i <= Lines; ++i) text += u"Note " + IntToStr(i) + u" of the customer\r\n";
        edit->SetText(text);
    }
    // Prints to a file of its own and answers its path.
    std::string PrintTo(const std::string& Name) {
        const std::string file = folder.File(Name);
        // The file name must be set before Print starts the job. A name used again, as in the
        // loops below, gives the same path again.
        Printer()->SetFileName(S(file));
        edit->Print(edit->GetPrintJobName());
        return file;
    }
    // Header and footer events that write the page number.
    void NumberPages() {
        // Sets the centre text alone, so a left text given through the header's properties still
        // prints beside it. The page numbers pile up in headerPages from job to job; a test that
        // prints twice has to clear them in between.
        edit->OnPrintHeader = [this](TkxCustomRichEdit*, TRect, Integer Page, String&, String& Center, String&,
                                     Boolean&) {
            Center = u"Notes page " + IntToStr(Page);
            headerPages.push_back(Page);
        };
        edit->OnPrintFooter = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String&, String& Right, Boolean&) {
            Right = u"Footer " + IntToStr(Page);
        };
    }
    test::TTempFolder folder{"velmora-richprint"};
    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
    std::vector<Integer> headerPages;
};

TEST_F(KxRichEditPrintTest, PrintsEveryPageWithHeaderFooterAndTheJobName) {
    Fill(150);
    edit->GetPrintHeader()->SetLeftText(u"Velmora Customers");
    edit->GetPrintHeader()->SetLineSeparator(true);
    NumberPages();
    const std::string file = PrintTo("all.pdf");
    ASSERT_TRUE(FileExists(S(file)));
    EXPECT_GE(edit->TotalPages, 3);
    EXPECT_EQ(PdfPages(file), edit->TotalPages);
    EXPECT_EQ(PdfTitle(file), "Customer notes");
    std::vector<Integer> expected;
    for (Integer page = 1; page <= edit->TotalPages; ++page) {
        SCOPED_TRACE(page);
        expected.push_back(page);
        const std::vector<std::string> lines = PageLines(file, page);
        EXPECT_TRUE(HasLine(lines, "Velmora Customers"));
        EXPECT_TRUE(HasLine(lines, "Notes page " + std::to_string(page)));
        EXPECT_TRUE(HasLine(lines, "Footer " + std::to_string(page)));
    }
    // Equal lists mean that the header event ran once for each page, in ascending order.
    EXPECT_EQ(headerPages, expected);
    // the last page ends with the last note, every note is printed once
    EXPECT_TRUE(HasLine(PageLines(file, edit->TotalPages), "Note 150 of the customer"));
    // the separator: one line under each header
    const TPrinterPageLog& log = Printer()->GetPageLog();
    ASSERT_EQ(Integer(log.Pages.size()), edit->TotalPages);
    for (const TPrintedPage& page : log.Pages) {
        Integer lines = 0;
        // The comparison adds 1 for a line and 0 for any other entry.
        for (const TCanvasTraceEntry& e : page.Drawn.Entries) lines += e.Kind == ctLine;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(KxRichEditPrintTest, MarginsPlaceTheTextInInchesAndCentimetres) {
    Fill(3);
    // The centimetre case takes 2.537 cm as one inch: a top margin of 5.074 / 2.537 = 2 inches
    // gives 2 * 600 = 1200 pixels.
    struct TCase {
        TkxMeasurementUnits Units;
        Double Left, Top;
        Integer X, Y; // printer pixels at 600 per inch
    } cases[] = {
        {muInches, 1, 1, 600, 600},
        {muInches, 1.5, 0.75, 900, 450},
        {muCentimeters, 2.537, 5.074, 600, 1200},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Left);
        edit->SetMeasurementUnits(c.Units);
        edit->GetPrintMargins()->SetLeft(c.Left);
        edit->GetPrintMargins()->SetTop(c.Top);
        // One inch in either unit, so the right edge checked below is the same for all cases.
        edit->GetPrintMargins()->SetRight(c.Units == muInches ? 1 : 2.537);
        // Without this the log would still hold the previous case's page, and both the page count
        // and Pages[0] would be wrong.
        Printer()->GetPageLog().Clear();
        PrintTo("margins.pdf");
        ASSERT_EQ(Printer()->GetPageLog().Pages.size(), 1u);
        const TCanvasTraceEntry* first = DrawnText(Printer()->GetPageLog().Pages[0], u"Note 1");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->DeviceRect.Left, c.X);
        EXPECT_EQ(first->DeviceRect.Top, c.Y);
        const TRect r = edit->GetPrinterRect();
        // The printer rectangle is in twips, 1440 to the inch: 900 pixels become 900 * 1440 / 600
        // = 2160.
        EXPECT_EQ(r.Left, MulDiv(c.X, 1440, 600));
        EXPECT_EQ(r.Top, MulDiv(c.Y, 1440, 600));
        // 8.5 inches of paper are 12240 twips; less the right margin of 1440 that leaves 10800.
        EXPECT_EQ(r.Right, 8500 * 1440 / 1000 - 1440);
    }
    // a page rectangle (printer pixels) decides instead of the margins
    edit->SetPageRect(Rect(300, 1200, 4800, 6000));
    Printer()->GetPageLog().Clear();
    PrintTo("pagerect.pdf");
    const TCanvasTraceEntry* first = DrawnText(Printer()->GetPageLog().Pages[0], u"Note 1");
    ASSERT_NE(first, nullptr);
    // The margins left over from the last case would put the text at 600, so 300 can only come
    // from the page rectangle.
    EXPECT_EQ(first->DeviceRect.Left, 300);
    EXPECT_EQ(first->DeviceRect.Top, 1200);
}

TEST_F(KxRichEditPrintTest, PageRangeEndsWithItsLastPage) {
    Fill(400);
    NumberPages();
    // Printed before any range is set; its pages are what the sheets of each range are compared
    // with.
    const std::string whole = PrintTo("whole.pdf");
    ASSERT_GE(edit->TotalPages, 6);
    const struct {
        Integer First, Last;
        std::vector<Integer> Pages;
    } cases[] = {{3, 4, {3, 4}}, {5, 0, {}}, {0, 2, {1, 2}}, {6, 6, {6}}};
    // Patch 8 holds the first page and Patch 9 the last. A 0 leaves that end open: 0..2 prints
    // pages 1 and 2, and 5..0 runs from page 5 to the end, which the empty list stands for.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.First << ".." << c.Last);
        std::vector<Integer> pages = c.Pages;
        if (pages.empty())
            for (Integer p = c.First; p <= edit->TotalPages; ++p) pages.push_back(p);
        headerPages.clear();
        edit->Patch.PutElement({8}, Variant(c.First));
        edit->Patch.PutElement({9}, Variant(c.Last));
        const std::string file = PrintTo("range.pdf");
        // The event gets the page's number in the whole text, not the number of the sheet: 3..4
        // reports 3 and 4.
        EXPECT_EQ(headerPages, pages);
        // one sheet per page of the range, no blank one after it
        EXPECT_EQ(PdfPages(file), Integer(pages.size()));
        // Sheet i + 1 of the range must read like page pages[i] of the whole job; for 3..4, sheet
        // 1 is compared with page 3.
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(PageLines(file, Integer(i + 1)), PageLines(whole, pages[i]));
        // The range holds for one job. Print sets both ends back to 0, so each round has to set
        // them anew.
        EXPECT_EQ(edit->PatchInt(8), 0);
        EXPECT_EQ(edit->PatchInt(9), 0);
    }
}

TEST_F(KxRichEditPrintTest, SilentAbortSkipsAHeaderPageOrAFooterOnly) {
    Fill(170);
    edit->GetPrintFooter()->SetCenterText(u"Confidential");
    edit->OnPrintHeader = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String& Center, String&, Boolean&) {
        // Abort raises the silent exception. In the header event it drops the whole page, in the
        // footer event below just the footer, including its fixed centre text.
        if (Page == 2) Abort();
        Center = u"Header " + IntToStr(Page);
    };
    edit->OnPrintFooter = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String&, String&, Boolean&) {
        if (Page == 3) Abort();
    };
    const std::string file = PrintTo("abort.pdf");
    ASSERT_GE(edit->TotalPages, 3);
    // TotalPages still counts the skipped page 2, so the file has one sheet less.
    ASSERT_EQ(PdfPages(file), edit->TotalPages - 1);
    EXPECT_TRUE(HasLine(PageLines(file, 1), "Header 1"));
    EXPECT_TRUE(HasLine(PageLines(file, 1), "Confidential"));
    // page 3 on the second sheet, with its header and text but no footer
    const std::vector<std::string> third = PageLines(file, 2);
    EXPECT_TRUE(HasLine(third, "Header 3"));
    EXPECT_FALSE(HasLine(third, "Confidential"));
    // The header takes up one line, so more than ten lines show that the notes themselves were
    // printed.
    EXPECT_GT(third.size(), 10u);
}

TEST_F(KxRichEditPrintTest, OtherEventErrorsAbortTheJobAndPassOn) {
    Fill(170);
    for (Boolean inHeader : {true, false}) {
        SCOPED_TRACE(inHeader);
        // Fails on page 2, when page 1 is already drawn and the job is well under way.
        auto fail = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String&, String&, Boolean&) {
            if (Page == 2) throw EConvertError(u"no page number");
        };
        // The explicit type is needed because a lambda and nullptr have no common type for the
        // conditional operator.
        edit->OnPrintHeader = inHeader ? TkxRTFDrawHeaderFooter(fail) : nullptr;
        edit->OnPrintFooter = inHeader ? nullptr : TkxRTFDrawHeaderFooter(fail);
        // A range is set so that the checks below can show it is cleared after a failed job as
        // well.
        edit->Patch.PutElement({8}, Variant(1));
        edit->Patch.PutElement({9}, Variant(3));
        const std::string file = folder.File("failed.pdf");
        Printer()->SetFileName(S(file));
        EXPECT_THROW(edit->Print(u"Failed"), EConvertError);
        EXPECT_FALSE(FileExists(S(file)));
        // Neither the finished file nor a partial one under the .part name may stay behind.
        EXPECT_FALSE(FileExists(S(file + ".part")));
        EXPECT_FALSE(Printer()->GetPrinting());
        EXPECT_TRUE(Printer()->GetPageLog().Jobs.back().Aborted);
        EXPECT_EQ(edit->PatchInt(8), 0);
        EXPECT_EQ(edit->PatchInt(9), 0);
    }
    // the printer is free for the next job
    edit->OnPrintFooter = nullptr;
    // The range was cleared by the failed job, so this one prints the whole text.
    EXPECT_EQ(PdfPages(PrintTo("after.pdf")), edit->TotalPages);
}

TEST_F(KxRichEditPrintTest, EmptyTextPrintsOnePageWithHeaderAndFooter) {
    edit->GetPrintHeader()->SetRightText(u"Top right");
    edit->GetPrintFooter()->SetLeftText(u"Bottom left");
    const std::string file = PrintTo("empty.pdf");
    EXPECT_EQ(edit->TotalPages, 1);
    EXPECT_EQ(PdfPages(file), 1);
    const std::vector<std::string> lines = PageLines(file, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Top right");
    EXPECT_EQ(lines[1], "Bottom left");
    // the header sits VertMargin below the top, the footer's text ends
    // VertMargin above the bottom (letter: 6600 pixels high)
    const TPrintedPage& page = Printer()->GetPageLog().Pages[0];
    const TCanvasTraceEntry* top = DrawnText(page, u"Top right");
    const TCanvasTraceEntry* bottom = DrawnText(page, u"Bottom left");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->DeviceRect.Top, 300);
    // The right text ends at the right margin: 8.5 inches are 5100 pixels, less 600 leaves 4500.
    EXPECT_EQ(top->DeviceRect.Right, 8500 * 600 / 1000 - 600);
    EXPECT_EQ(bottom->DeviceRect.Left, 600);
    EXPECT_EQ(bottom->DeviceRect.Bottom, 6600 - 300);
    // empty texts draw nothing
    Printer()->GetPageLog().Clear();
    edit->GetPrintHeader()->SetRightText(u"");
    edit->GetPrintFooter()->SetLeftText(u"");
    PrintTo("blank.pdf");
    // A text entry may still be logged, as long as its text is empty.
    for (const TCanvasTraceEntry& e : Printer()->GetPageLog().Pages[0].Drawn.Entries)
        EXPECT_TRUE(e.Kind != ctText || e.Text.empty()) << StringToUtf8(e.Text);
}

} // namespace
} // namespace velmora
