// The rich edit and the word processor: printing through its command
// object (the PDF read back), the base spell check's event, and the monitor
// that moves the word processor's window off screen on the platform clock.
#include "richedit/kxriched.h"

#include "foundation/kxintl.h"
#include "platform/automation/comobj.h"
#include "platform/automation/wordprocessor.h"
#include "platform/controls/forms.h"
#include "platform/printing/printers.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"
#include "platform/windows/services.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"
#include "tests/support/tempfiles.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>

namespace velmora {
namespace {

// The print test looks for this sentence in the PDF's text, so a change here needs the same change
// to the string expected there.
const String kLetterRtf = u"{\\rtf1\\ansi Dear customer, your order has shipped.\\par}";

// The text pdftotext reads from a printed file, its spaces as one.
std::string PdfText(const String& File) {
    // The "-" makes pdftotext write to standard output, which the pipe reads to its end. Its
    // errors are thrown away: if the tool or the file is missing, the result is an empty string
    // and the caller's search for the text fails.
    std::string out;
    const std::string command = "pdftotext '" + StringToUtf8(File) + "' - 2>/dev/null";
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    // The PDF breaks lines where the page layout does, so a sentence can come back split. Runs of
    // spaces, line ends and form feeds become one space: "your order\n\nhas" reads "your order
    // has". Leading blanks are dropped because flat is still empty then; one trailing space can
    // remain.
    std::string flat;
    for (char c : out) {
        const bool space = c == ' ' || c == '\n' || c == '\f';
        if (!space) flat += c;
        else if (!flat.empty() && flat.back() != ' ') flat += ' ';
    }
    return flat;
}

// Skipping names that begin with a dot leaves out "." and "..". A folder that cannot be opened
// counts as 0, so the check still holds after a test has removed the temporary folder itself.
Integer FilesIn(const String& Folder) {
    Integer n = 0;
    if (DIR* d = opendir(StringToUtf8(Folder).c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

// The word processor's top-level windows.
std::vector<HWND> WordWindows() {
    std::vector<HWND> found;
    // EnumWindows reports hidden windows too, so an empty result means that no word processor
    // window is left at all, not just that none can be seen. Returning TRUE keeps the enumeration
    // going.
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (GetClassName(h) == WordProcessorWindowClass) found.push_back(h);
            return TRUE;
        },
        0);
    return found;
}

// Gives the tests a form with a rich edit holding kLetterRtf, a folder for printed files, and the
// path of the temporary folder, so that a test can check that nothing was left behind.
class KxRichEditWordTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        edit = new TkxDBRichEdit(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 300, 150);
        edit->HandleNeeded();
        edit->SetRtfText(kLetterRtf);
        Printer()->SetOutputFolder(S(Printed.GetPath()));
        // the private temporary folder the rich edit's files go to
        String probe;
        // The folder's name is learnt by asking for a file in it: "/tmp/abc/x.tmp" gives
        // "/tmp/abc/", the + 1 keeping the slash. The probe is then deleted, because the tests
        // expect the folder to hold no files.
        ASSERT_TRUE(kxGetUniqueFileName(probe));
        TempFolder = probe.substr(0, probe.rfind(u'/') + 1);
        DeleteFile(probe);
        // Tests count the entries in Asked(), so they have to start from an empty list.
        ScriptedDialogs().Clear();
    }
    void TearDown() override {
        // The form owns the edit, so deleting the form frees it as well. A test may also delete
        // the edit earlier.
        delete form;
        test::ControlsTest::TearDown();
    }
    // A temporary file the word processor has open, as the spell check
    // leaves it: its window hidden.
    String OpenInWord(OleVariant& App) {
        // The file has to hold the text before Open is called, so the save comes first. App goes
        // back to the caller, who ends the session with Quit and then deletes the returned file.
        String name;
        EXPECT_TRUE(kxGetUniqueFileName(name));
        edit->ILines()->SaveToFile(name);
        App = OleVariant(CreateOleObject(WordProcessorApplicationProgID));
        App.Get(u"Documents").Call(u"Open", {name});
        App.Set(u"Visible", false);
        return name;
    }
    static TRect RectOf(HWND h) {
        TRect r;
        GetWindowRect(h, r);
        return r;
    }

    TForm* form = nullptr;
    TkxDBRichEdit* edit = nullptr;
    test::TTempFolder Printed{"velmora-wordprint"};
    // Ends in a slash. Set in SetUp and passed to FilesIn after a print.
    String TempFolder;
};

// ---- printing

TEST_F(KxRichEditWordTest, PrintsTheTextAloneOrInsideATemplate) {
    const std::string templ = Printed.File("letterhead.rtf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the print opens the file.
    std::ofstream(templ) << "{\\rtf1\\ansi ACME Letterhead\\par}";
    struct Case {
        const char* Label;
        String Template;
        const char* Title;
        bool HasLetterhead;
    } cases[] = {
        {"no template: the text's own file", String(), "_KX", false},
        {"a template: opened, the text inserted", S(templ), "letterhead.rtf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        // The log keeps the jobs of the case before, and the check below expects exactly one.
        Printer()->GetPageLog().Clear();
        EXPECT_TRUE(edit->MSWordPrintDocument(c.Template));
        const TPrinterPageLog& log = Printer()->GetPageLog();
        ASSERT_EQ(log.Jobs.size(), 1u);
        // Title is a prefix: rfind with position 0 can match only at the start, so the result 0
        // means the job title begins with it. The rest of a temporary file's name differs from run
        // to run.
        EXPECT_EQ(StringToUtf8(log.Jobs[0].Title).rfind(c.Title, 0), 0u) << StringToUtf8(log.Jobs[0].Title);
        EXPECT_TRUE(log.Jobs[0].Ended);
        const std::string text = PdfText(log.Jobs[0].FileName);
        EXPECT_NE(text.find("Dear customer, your order has shipped."), std::string::npos) << text;
        // Checks both ways: the letterhead must be there with the template and must be absent
        // without it.
        EXPECT_EQ(text.find("ACME Letterhead") != std::string::npos, c.HasLetterhead) << text;
        // the word processor has gone, and the temporary file with it
        EXPECT_TRUE(WordWindows().empty());
        EXPECT_EQ(FilesIn(TempFolder), 0);
        EXPECT_TRUE(ScriptedDialogs().Asked().empty());
    }
    // the template itself is left as it was
    std::ifstream in(templ);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\\rtf1\\ansi ACME Letterhead\\par}");
}

TEST_F(KxRichEditWordTest, APrintThatDidNotHappenAnswersFalseAndSaysWhy) {
    const String notFound = kxInternational->GetUserMessages()->GetRichEditMSWordNotFound();
    struct Case {
        const char* Label;
        // Sets up the failure just before the print. The loop undoes it afterwards, so the cases
        // do not affect one another.
        std::function<void()> Arrange;
        String Template;
        String Message; // empty: the word processor's own reason
    } cases[] = {
        {"no word processor", [] { UnregisterComClass(CLSID_WordProcessorBasic); }, String(), notFound},
        {"no temporary file", [] { kxRemoveTemporaryFolder(); setenv("TMPDIR", "/proc", 1); }, String(),
         u"Fail to create temporary file."},
        {"a template that is not there", [] {}, u"/nonexistent/letterhead.rtf", String()},
        {"a printer that is busy", [] { Printer()->BeginDoc(); }, String(), String()},
    };
    const char* oldTmp = std::getenv("TMPDIR");
    // The value is copied because a later setenv may invalidate the pointer getenv returned. After
    // this, oldTmp serves only to tell whether the variable was set.
    const std::string keepTmp = oldTmp ? oldTmp : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ScriptedDialogs().Clear();
        // Cleared before Arrange, because the busy-printer case begins a job there that the check
        // on ended jobs has to cover.
        Printer()->GetPageLog().Clear();
        c.Arrange();
        EXPECT_FALSE(edit->MSWordPrintDocument(c.Template));
        // The environment, the printer and the COM classes are put back before the ASSERT below,
        // which leaves the test at once when it fails and would otherwise pass the broken state on
        // to later tests.
        if (oldTmp) setenv("TMPDIR", keepTmp.c_str(), 1);
        else unsetenv("TMPDIR");
        // Ends the job that the busy-printer case opened. An aborted job must not count as ended,
        // which the loop over the jobs relies on.
        if (Printer()->GetPrinting()) Printer()->Abort();
        // Brings back the class that the first case unregistered; the later cases need the word
        // processor to be there.
        ResetComClasses();
        ASSERT_EQ(ScriptedDialogs().Asked().size(), 1u);
        // The exact text is compared where the table gives one. For the other cases it is enough
        // that some reason was shown.
        if (!c.Message.empty()) EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, c.Message);
        else EXPECT_FALSE(ScriptedDialogs().Asked()[0].Text.empty());
        for (const auto& job : Printer()->GetPageLog().Jobs) EXPECT_FALSE(job.Ended);
        EXPECT_TRUE(WordWindows().empty());
        EXPECT_EQ(FilesIn(TempFolder), 0);
    }
}

// ---- the spell-check event of the base control

TEST_F(KxRichEditWordTest, TheBaseSpellCheckFiresItsEvent) {
    // With no handler assigned the call still answers true, so the result does not tell whether
    // anything was checked.
    EXPECT_TRUE(edit->MSWordSpellChecker());
    Integer fired = 0;
    edit->OnSpellCheck = [&](TObject* Sender) {
        EXPECT_EQ(Sender, edit);
        ++fired;
    };
    EXPECT_TRUE(edit->MSWordSpellChecker());
    EXPECT_EQ(fired, 1);
}

// ---- the monitor

TEST_F(KxRichEditWordTest, TheMonitorMovesTheWordProcessorsWindowOffScreen) {
    // a word-processor window of another file is left where it is
    OleVariant other = OleVariant(CreateOleObject(WordProcessorApplicationProgID));
    const std::string otherFile = Printed.File("other.rtf");
    std::ofstream(otherFile) << "{\\rtf1 Other\\par}";
    other.Get(u"Documents").Call(u"Open", {S(otherFile)});
    OleVariant app;
    const String name = OpenInWord(app);
    // The window's title is the bare file name followed by " - Microsoft Word", so this finds the
    // window of this file even though another one of the same class is open.
    HWND mine = FindWindow(WordProcessorWindowClass, ExtractFileName(name) + u" - Microsoft Word");
    ASSERT_NE(mine, nullptr);
    HWND theirs = FindWindow(WordProcessorWindowClass, u"other.rtf - Microsoft Word");
    // Taken before the monitor starts, to compare with the position after its tick.
    const TRect theirsBefore = RectOf(theirs);
    ASSERT_FALSE(IsWindowVisible(mine));

    edit->StartMSWordMonitoring(name);
    // MSWordThread is a weak reference: it does not keep the monitor alive, and expired() tells
    // whether the monitor still exists.
    ASSERT_FALSE(edit->MSWordThread.expired());
    // The platform clock moves only when the test advances it, so 499 and then 1 pin the first
    // look to exactly 500 ms.
    Clock::Advance(499);
    EXPECT_FALSE(IsWindowVisible(mine)); // nothing before the first 500 ms
    Clock::Advance(1);
    // Bounds takes left, top, width and height, so the rectangle runs from -500 to -400 both ways
    // and lies wholly above and to the left of the origin. That is why the window can be made
    // visible without being seen.
    EXPECT_EQ(RectOf(mine), Bounds(-500, -500, 100, 100));
    EXPECT_TRUE(IsWindowVisible(mine));
    EXPECT_EQ(GetForegroundWindow(), mine);
    EXPECT_EQ(RectOf(theirs), theirsBefore);
    // found: the monitor has ended and freed itself; a stop now does nothing
    EXPECT_TRUE(edit->MSWordThread.expired());
    edit->StopMSWordMonitoring();
    edit->StopMSWordMonitoring();
    app.Call(u"Quit", {0, 1, false});
    DeleteFile(name);
}

TEST_F(KxRichEditWordTest, TheMonitorEndsWhenItsFileIsGoneOrWhenAskedToStop) {
    String name;
    ASSERT_TRUE(kxGetUniqueFileName(name));
    // no word processor yet: the monitor waits, looking every 500 ms
    edit->StartMSWordMonitoring(name);
    // Covers the looks at 500, 1000 and 1500 ms. The file exists but no window shows it, so the
    // monitor goes on waiting.
    Clock::Advance(1500);
    ASSERT_FALSE(edit->MSWordThread.expired());
    DeleteFile(name);
    // The deletion is noticed at the next look, not at once: the clock stands at 1500, so 1999
    // still finds the monitor alive and 2000 ends it.
    Clock::Advance(499);
    EXPECT_FALSE(edit->MSWordThread.expired());
    Clock::Advance(1);
    EXPECT_TRUE(edit->MSWordThread.expired());

    // asked to stop: it ends at once, and a word-processor window that
    // comes later stays where it is
    OleVariant app;
    name = OpenInWord(app);
    HWND window = FindWindow(WordProcessorWindowClass, ExtractFileName(name) + u" - Microsoft Word");
    edit->StartMSWordMonitoring(name);
    edit->StopMSWordMonitoring();
    EXPECT_TRUE(edit->MSWordThread.expired());
    edit->StopMSWordMonitoring(); // twice
    // Long enough for two looks; a timer left running would have shown and moved the window by
    // now.
    Clock::Advance(1000);
    EXPECT_FALSE(IsWindowVisible(window));
    app.Call(u"Quit", {0, 1, false});
    DeleteFile(name);
}

TEST_F(KxRichEditWordTest, TheMonitorOutlivesTheControlThatStartedIt) {
    OleVariant app;
    const String name = OpenInWord(app);
    HWND window = FindWindow(WordProcessorWindowClass, ExtractFileName(name) + u" - Microsoft Word");
    edit->StartMSWordMonitoring(name);
    // A copy of the weak reference is taken because the member is destroyed with the control.
    std::weak_ptr<TMonitorThread> monitor = edit->MSWordThread;
    delete edit; // the monitor holds nothing of the control
    edit = nullptr;
    ASSERT_FALSE(monitor.expired());
    Clock::Advance(500);
    EXPECT_EQ(RectOf(window), Bounds(-500, -500, 100, 100));
    EXPECT_TRUE(monitor.expired());
    app.Call(u"Quit", {0, 1, false});
    DeleteFile(name);
}

TEST_F(KxRichEditWordTest, ASuspendedMonitorWaitsForItsStart) {
    String name;
    ASSERT_TRUE(kxGetUniqueFileName(name));
    // With its file already gone, the monitor is bound to end at its first look, which makes that
    // look observable.
    DeleteFile(name);
    std::shared_ptr<TMonitorThread> monitor = TMonitorThread::Create(true, name);
    std::weak_ptr<TMonitorThread> watch = monitor;
    // A running monitor would have ended at 500 ms because the file is missing. That this one has
    // not finished shows that its timer was not started.
    Clock::Advance(1000);
    EXPECT_FALSE(monitor->GetFinished());
    monitor->Start();
    monitor.reset(); // the running timer holds it
    ASSERT_FALSE(watch.expired());
    Clock::Advance(500); // its file is gone
    EXPECT_TRUE(watch.expired());
}

TEST_F(KxRichEditWordTest, Patch7KeepsTheMonitorOff) {
    OleVariant app;
    const String name = OpenInWord(app);
    HWND window = FindWindow(WordProcessorWindowClass, ExtractFileName(name) + u" - Microsoft Word");
    // Element 7 of Patch is the switch that turns monitoring off. It is read when monitoring is
    // started and again when it is stopped, not by the monitor itself.
    edit->Patch.PutElement({7}, Variant(true));
    edit->StartMSWordMonitoring(name);
    EXPECT_TRUE(edit->MSWordThread.expired());
    edit->StopMSWordMonitoring();
    Clock::Advance(1000);
    EXPECT_FALSE(IsWindowVisible(window));
    // a monitor already running is not stopped while the switch is on
    edit->Patch.PutElement({7}, Variant(false));
    edit->StartMSWordMonitoring(name);
    edit->Patch.PutElement({7}, Variant(true));
    edit->StopMSWordMonitoring();
    // The window moves at the first look, which shows that the stop above was ignored.
    Clock::Advance(500);
    EXPECT_EQ(RectOf(window), Bounds(-500, -500, 100, 100));
    app.Call(u"Quit", {0, 1, false});
    DeleteFile(name);
}

TEST_F(KxRichEditWordTest, CreateOleObjectAnswersTheSystemsCode) {
    TComPtr<IDispatch> obj;
    EXPECT_EQ(CreateOleObject(u"Word.Basic", obj), S_OK);
    EXPECT_TRUE(bool(obj));
    // obj still holds the object from the first call. A failed call has to empty it, so that a
    // caller cannot go on with the earlier server.
    EXPECT_EQ(CreateOleObject(u"No.Such.Server", obj), CO_E_CLASSSTRING);
    EXPECT_FALSE(bool(obj));
}

} // namespace
} // namespace velmora
