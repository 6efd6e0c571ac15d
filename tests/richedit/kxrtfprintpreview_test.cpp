// The print preview: its pages against the printed ones, its zoom steps,
// keys and range printing.
#include "richedit/kxrtfprintpreview.h"
#include "richedit/kxriched.h"

#include "buttons/kxtoolbar.h"

#include "edits/kxdbcomb.h"
#include "edits/kxdbspin.h"
#include "platform/controls/commondialogs.h"
#include "platform/controls/paintbox.h"
#include "platform/controls/panels.h"
#include "platform/graphics/bitmap.h"
#include "platform/printing/metafile.h"
#include "platform/printing/printers.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/fileutils.h"
#include "platform/windows/application.h"
#include "platform/rtl/numconv.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "tests/support/canvastrace.h"
#include "tests/support/controlstest.h"
#include "tests/support/dialogscript.h"
#include "tests/support/tempfiles.h"

#include <cmath>
#include <functional>

namespace velmora {
namespace {

// Keeps the order and drops the empty strings, so that blank text calls in a trace play no part
// when two pages are compared.
std::vector<String> NonEmpty(const std::vector<String>& Texts) {
    std::vector<String> v;
    for (const String& t : Texts)
        if (!t.empty()) v.push_back(t);
    return v;
}

// Holds one rich edit on a form, with fixed header and footer texts and a printer that writes to a
// file. Fill gives the edit its lines, Preview opens the preview and hands its window to a script,
// and ShownTexts reads back what the current page draws.
class KxRtfPreviewTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        Printer()->SetPrinterIndex(1);
        // The job's output goes into the test's own temporary folder, where the failing-footer
        // test can look for the file afterwards.
        Printer()->SetFileName(S(folder.File("preview.pdf")));
        form = ShowForm(Bounds(0, 0, 500, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(0, 0, 400, 300);
        edit->HandleNeeded();
        edit->GetPrintHeader()->SetLeftText(u"Velmora Customers");
        edit->GetPrintFooter()->SetRightText(u"Notes");
        // The event puts the page number in the centre, so each page carries a text that tells it
        // from the others. Tests that need another header replace this handler.
        edit->OnPrintHeader = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String& Center, String&, Boolean&) {
            Center = u"Page " + IntToStr(Page);
        };
    }
    void TearDown() override {
        // The edit was created with the form as its owner, so deleting the form frees it too;
        // neither pointer may be used after this.
        delete form;
        test::ControlsTest::TearDown();
    }
    // The number in each line makes the pages differ in text. 150 lines give the three pages the
    // range test relies on, while 3 lines stay on one page.
    void Fill(Integer Lines) {
        String text;
        for (Integer i = 1; i <= Lines; ++i) text += u"Note " + IntToStr(i) + u" of the customer\r\n";
        edit->SetText(text);
    }
    // Runs the preview with Script acting on its window.
    void Preview(std::function<void(TkxRtfPreviewForm*)> Script) {
        // The handler has to be in place before PrintPreview, because the modal form opens inside
        // that call. Script therefore runs while the caller's locals are still alive, and the
        // tests may capture them by reference. A failed ASSERT in Script leaves just Script, so
        // the modal result is still set and the preview closes.
        Responder.OnModalForm([Script](TCustomForm* f) {
            auto* p = dynamic_cast<TkxRtfPreviewForm*>(f);
            ASSERT_TRUE(p);
            Script(p);
            p->SetModalResult(mrCancel);
        });
        edit->PrintPreview();
    }
    // The texts of the page the preview shows.
    static std::vector<String> ShownTexts(TkxRtfPreviewForm* P) {
        // The scope must be open before the metafile plays, since the texts are taken from the
        // calls traced during Play. The 425 by 550 bitmap keeps the proportions of the 5100 by
        // 6600 page, one twelfth of each side.
        test::TTraceScope scope;
        TBitmap bitmap;
        bitmap.SetSize(425, 550);
        P->FMetafile->Play(bitmap.GetCanvas()->GetHandle(), Rect(0, 0, 425, 550));
        return NonEmpty(test::TracedTexts(scope.Trace()));
    }
    test::TTempFolder folder{"velmora-preview"};
    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
};

TEST_F(KxRtfPreviewTest, PagesShowWhatPrintingPrints) {
    Fill(150);
    std::vector<std::vector<String>> shown;
    Integer pages = 0;
    Preview([&](TkxRtfPreviewForm* p) {
        pages = p->NumPages;
        EXPECT_EQ(p->kxDBSpinEdit1->GetMaxValue(), pages);
        EXPECT_EQ(p->GetCaption(), u"Print Preview");
        for (Integer i = 1; i <= pages; ++i) {
            // Setting the spin edit's value is what turns the page, so it has to come before
            // ShownTexts reads the metafile.
            p->kxDBSpinEdit1->SetValue(i);
            shown.push_back(ShownTexts(p));
        }
    });
    ASSERT_GE(pages, 3);
    // The edit still holds the page count after the preview has closed.
    EXPECT_EQ(edit->TotalPages, pages);
    edit->Print(edit->GetPrintJobName());
    const TPrinterPageLog& log = Printer()->GetPageLog();
    // The loop below indexes the log by page, so a wrong count has to end the test here.
    ASSERT_EQ(Integer(log.Pages.size()), pages);
    for (Integer i = 0; i < pages; ++i) {
        SCOPED_TRACE(i + 1);
        const std::vector<String> printed = NonEmpty(test::TracedTexts(log.Pages[std::size_t(i)].Drawn));
        EXPECT_EQ(shown[std::size_t(i)], printed);
        EXPECT_EQ(printed.front(), u"Velmora Customers");
        // Unlike the left header text, this one comes from the event, so finding it shows that the
        // event ran with the right number for each printed page.
        EXPECT_NE(std::find(printed.begin(), printed.end(), u"Page " + IntToStr(i + 1)), printed.end());
    }
}

TEST_F(KxRtfPreviewTest, ShortAndEmptyTextsAndHeadersLeftOut) {
    Fill(3);
    edit->SetPrintPreviewCaption(u"Notes of the customer");
    Preview([](TkxRtfPreviewForm* p) {
        EXPECT_EQ(p->NumPages, 1);
        EXPECT_EQ(p->kxDBSpinEdit1->GetMaxValue(), 1);
        EXPECT_EQ(p->GetCaption(), u"Notes of the customer");
        // Page Down on the last page keeps it
        Word next = VK_NEXT;
        // The handler takes the key by reference and can change it, hence a variable and not the
        // constant.
        p->FormKeyDown(p, next, {});
        EXPECT_EQ(p->kxDBSpinEdit1->GetValue(), 1);
    });
    edit->SetText(u"");
    edit->OnPrintHeader = [](TkxCustomRichEdit*, TRect, Integer, String&, String&, String&, Boolean& DoDefault) {
        DoDefault = false;
    };
    Preview([](TkxRtfPreviewForm* p) {
        EXPECT_EQ(p->NumPages, 0);
        // one page with only the footer: the header's event left it out
        EXPECT_EQ(ShownTexts(p), (std::vector<String>{u"Notes"}));
    });
}

TEST_F(KxRtfPreviewTest, ZoomStepsSizeThePage) {
    Fill(3);
    const Integer s = Screen->GetPixelsPerInch();
    Preview([&](TkxRtfPreviewForm* p) {
        const Integer W = 5100, H = 6600; // letter at 600 dots per inch
        // At 96 pixels per inch the margin is trunc(9.6), which is 9.
        const Integer margin = Integer(std::trunc(0.1 * s));
        const struct {
            const Char* Value;
            Double Zoom;
        } factors[] = {{u"500", 5}, {u"200", 2}, {u"100", 1}, {u"75", 0.75}, {u"50", 0.5}};
        for (const auto& f : factors) {
            SCOPED_TRACE(StringToUtf8(f.Value));
            p->zoomCombo->SetValue(f.Value);
            p->zoomComboChange(p->zoomCombo);
            EXPECT_DOUBLE_EQ(p->FZoomFactor, f.Zoom);
            // The page is scaled from 600 dots per inch to the screen's, cut to whole pixels, and
            // 4 pixels are added. At 96 pixels per inch and 100 percent the width is 5100 * 96 /
            // 600 = 816, plus 4, so 820; at 75 percent it is 612 plus 4, so 616.
            EXPECT_EQ(p->PaintBox1->GetWidth(), Integer(std::trunc(W * s / 600.0 * f.Zoom)) + 4);
            EXPECT_EQ(p->PaintBox1->GetHeight(), Integer(std::trunc(H * s / 600.0 * f.Zoom)) + 4);
            EXPECT_EQ(p->PaintBox1->GetLeft(), margin);
        }
        p->zoomCombo->SetValue(u"FitWidth");
        p->zoomComboChange(p->zoomCombo);
        // The whole sum is truncated once, not term by term. With a margin of 9 and a thumb 17
        // pixels wide, 22.5 + 17 + 1 gives 40 pixels taken off the scroll box.
        const Integer fit = p->ScrollBox1->GetWidth() - Integer(std::trunc(margin * 2.5 + GetSystemMetrics(SM_CXHTHUMB) + 1));
        EXPECT_EQ(p->PaintBox1->GetWidth(), fit);
        // The height follows from the fitted width by the page's proportions, without the 4 pixels
        // of the fixed steps: a width of 510 would give 660.
        EXPECT_EQ(p->PaintBox1->GetHeight(), Integer(std::trunc(Double(H) * fit / W)));
        // whole page: a tall narrow window fits the width, a wide one the height
        p->zoomCombo->SetValue(u"WholePage");
        p->zoomComboChange(p->zoomCombo);
        // No further zoomComboChange call follows: once whole page is chosen, resizing the window
        // has to refit the page by itself.
        p->SetClientWidth(300);
        p->SetClientHeight(900);
        EXPECT_EQ(p->PaintBox1->GetWidth(), p->ScrollBox1->GetWidth() - 2 * margin);
        p->SetClientWidth(1200);
        p->SetClientHeight(500);
        EXPECT_EQ(p->PaintBox1->GetHeight(), p->ScrollBox1->GetHeight() - 2 * margin);
        // A width below the limit shows that the height was what decided the size.
        EXPECT_LT(p->PaintBox1->GetWidth(), p->ScrollBox1->GetWidth() - 2 * margin);
        // Up at the top scrolls to 1
        Word up = VK_UP;
        p->FormKeyDown(p, up, {});
        // A key of 0 means the handler used it up.
        EXPECT_EQ(up, 0);
        EXPECT_EQ(p->ScrollBox1->GetVertScrollBar()->GetPosition(), 1);
    });
}

TEST_F(KxRtfPreviewTest, PrintsAPageRangeAndResetsIt) {
    Fill(150);
    // -1 is neither a page nor the reset value, so a header event that does not run while printing
    // fails the checks below.
    Integer first = -1, last = -1;
    std::vector<Integer> printedPages;
    edit->OnPrintHeader = [&](TkxCustomRichEdit* e, TRect, Integer Page, String&, String&, String&, Boolean&) {
        // The event also runs when the preview draws its pages; those calls must not count as
        // printed ones.
        if (!Printer()->GetPrinting()) return;
        // While the job runs, these two slots hold the first and last page of the range; after it
        // both must read 0 again.
        first = e->PatchInt(8);
        last = e->PatchInt(9);
        printedPages.push_back(Page);
    };
    // The second range starts before the first one, so bounds left over from the first round would
    // show up in the second.
    for (const auto& [from, to] : {std::pair{2, 3}, std::pair{1, 2}}) {
        SCOPED_TRACE(testing::Message() << from << ".." << to);
        printedPages.clear();
        Printer()->GetPageLog().Clear();
        // The init captures copy the structured bindings into plain variables, which the inner
        // lambda can then capture by value.
        Preview([&, from = from, to = to](TkxRtfPreviewForm* p) {
            ASSERT_EQ(p->NumPages, 3);
            // The dialog's script must be waiting before the button's handler runs, because the
            // dialog opens inside that call.
            test::ScriptDialogOf<TPrintDialog>([from, to](TPrintDialog* d) {
                EXPECT_EQ(d->GetMaxPage(), 3);
                EXPECT_TRUE(d->GetCollate());
                d->SetFromPage(from);
                d->SetToPage(to);
                return true;
            });
            p->ToolButton2Click(p);
        });
        EXPECT_EQ(first, from);
        EXPECT_EQ(last, to);
        // Both ranges are two pages long, so the two ends are the full list of pages expected.
        EXPECT_EQ(printedPages, (std::vector<Integer>{from, to}));
        EXPECT_EQ(edit->PatchInt(8), 0);
        EXPECT_EQ(edit->PatchInt(9), 0);
        // two sheets, none blank after the range
        EXPECT_EQ(Printer()->GetPageLog().Pages.size(), 2u);
        EXPECT_TRUE(Printer()->GetPageLog().Jobs.back().Ended);
    }
}

TEST_F(KxRtfPreviewTest, AFailingFooterEventStopsTheJobAndReachesTheApplication) {
    Fill(150);
    edit->OnPrintFooter = [](TkxCustomRichEdit*, TRect, Integer Page, String&, String&, String&, Boolean&) {
        // Throwing on page 2, and just while printing, lets the preview open normally and the job
        // get past its first page before it fails.
        if (Printer()->GetPrinting() && Page == 2) throw EConvertError(u"no footer today");
    };
    // Clears what earlier code may have left, so the class checked below comes from this click.
    Application->ClearLastException();
    Preview([&](TkxRtfPreviewForm* p) {
        test::ScriptDialogOf<TPrintDialog>([](TPrintDialog*) { return true; });
        // the print button, clicked: the error reaches the message loop
        Click(p->ToolButton2);
    });
    EXPECT_EQ(Application->GetLastExceptionClass(), u"EConvertError");
    EXPECT_TRUE(Printer()->GetPageLog().Jobs.back().Aborted);
    EXPECT_FALSE(FileExists(S(folder.File("preview.pdf"))));
    // The range is reset even though an exception ended the printing.
    EXPECT_EQ(edit->PatchInt(8), 0);
    EXPECT_EQ(edit->PatchInt(9), 0);
}

TEST_F(KxRtfPreviewTest, MissingRichEditAndImpossibleSizesRaise) {
    EXPECT_THROW(TkxRtfPreviewForm::Preview(nullptr), EAssertionFailed);
    // The canvas is a real one, so in the calls that use it the bad size is the one thing that can
    // raise.
    TBitmap bitmap;
    bitmap.SetSize(10, 10);
    TMetafile graphic;
    EXPECT_THROW(TkxRtfPreviewForm::DrawScaled(nullptr, Rect(0, 0, 5, 5), &graphic, 1, 1), EAssertionFailed);
    EXPECT_THROW(TkxRtfPreviewForm::DrawScaled(bitmap.GetCanvas(), Rect(0, 0, 5, 5), &graphic, 0, 1),
                 EAssertionFailed);
    EXPECT_THROW(TkxRtfPreviewForm::DrawScaled(bitmap.GetCanvas(), Rect(0, 0, 5, 5), &graphic, 1, -1),
                 EAssertionFailed);
    // With valid sizes a missing graphic is accepted, unlike a missing canvas.
    EXPECT_NO_THROW(TkxRtfPreviewForm::DrawScaled(bitmap.GetCanvas(), Rect(0, 0, 5, 5), nullptr, 1, 1));
}

} // namespace
} // namespace velmora
