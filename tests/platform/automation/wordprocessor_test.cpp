// The word-processor stand-in as the spell check and the printing path drive
// it: late-bound, with a temporary RTF file, Hunspell's dictionaries and the
// scripted corrector.
#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/spellingcorrector.h"
#include "platform/automation/wordprocessor.h"
#include "platform/printing/printers.h"
#include "platform/richtext/rtfreader.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/geometry.h"
#include "platform/windows/window.h"
#include "tests/support/tempfiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace velmora::test {
namespace {

// The text also holds a bold word, a number and a word with an apostrophe. None of them may count
// as an error, and the bold must survive a correction pass.
const std::string KnownErrors = // three misspellings: Teh, jumpd, recieve
    "{\\rtf1\\ansi\\deff0\\deflang1033{\\fonttbl{\\f0 Arial;}}\\f0 Teh quick {\\b brown} fox jumpd over the lazy "
    "dog.\\par We recieve 42 letters, don't we?\\par}";

class WordProcessorTest : public VelmoraTest {
protected:
    void TearDown() override {
        // The environment belongs to the whole process, so without this a later test would look
        // for dictionaries in this test's folder.
        unsetenv("DICPATH");
        VelmoraTest::TearDown();
    }
    // The temporary stream closes at the end of its statement, so the file is complete before its
    // path is returned. Binary mode keeps line ends as given, and writing a name again replaces
    // its contents.
    String Write(const std::string& Name, const std::string& Bytes) {
        std::ofstream(Folder.File(Name), std::ios::binary) << Bytes;
        return S(Folder.File(Name));
    }
    // A file that can't be opened reads as an empty string, so a comparison fails on the contents,
    // not with an exception.
    static std::string Read(const String& File) {
        std::ifstream In(StringToUtf8(File), std::ios::binary);
        std::stringstream Ss;
        Ss << In.rdbuf();
        return Ss.str();
    }
    // Paragraph ends come back as \r, which the expected texts therefore carry.
    static String TextOf(const std::string& Rtf) { return TRtfReader::Read(Rtf, TRichCharFormat()).GetText(); }
    // Reading the count can raise, for instance when the language has no dictionary, so it is also
    // used inside CodeOf.
    static Integer SpellingCount(const OleVariant& Doc) {
        return Doc.Get(u"SpellingErrors").Get(u"Count").AsVariant().AsInteger();
    }
    // The stand-in's top-level windows, by title.
    static std::vector<String> WordWindows() {
        std::vector<String> Titles;
        EnumWindows(
            [&](HWND H, LPARAM) {
                if (GetClassName(H).starts_with(WordProcessorWindowClass))
                    Titles.push_back(GetWindowTextString(H));
                // TRUE keeps the enumeration going; FALSE would stop it at the first window.
                return TRUE;
            },
            0);
        return Titles;
    }
    // Documents.Open with the arguments the spell check passes.
    static OleVariant OpenAsSpellCheck(const OleVariant& App, const String& File) {
        return App.Get(u"Documents").Call(u"Open", {File, false, false, false, String(), String(), false, String(),
                                                    String(), 0, false, true});
    }
    // S_OK stands for a call that raised nothing. Exceptions outside the EOleSysError family pass
    // through and fail the test.
    static HRESULT CodeOf(const std::function<void()>& Call) {
        try {
            Call();
        } catch (const EOleSysError& E) {
            return E.ErrorCode;
        }
        return S_OK;
    }

    TTempFolder Folder{"velmora-wp"};
};

TEST_F(WordProcessorTest, CountsTheMisspellingsHunspellFinds) {
    struct Case {
        const char* Label;
        std::string Bytes;
        Integer Errors;
    };
    const Case Cases[] = {
        {"known misspellings in RTF", KnownErrors, 3},
        {"a clean RTF text", "{\\rtf1\\ansi The quick brown fox.\\par}", 0},
        {"an empty document", "{\\rtf1\\ansi}", 0},
        {"plain UTF-8 text", "Colour is written color in Amerika.\r\n", 2},
        {"numbers and words holding digits are not words", "{\\rtf1 Call 555 or abc123 now\\par}", 0},
        {"a letter from a unicode escape stays inside its word", "{\\rtf1\\ansi qwx\\u233?zzq\\par}", 1},
    };
    // One instance serves all rows, and each document is closed before the next row writes
    // count.rtf again.
    OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        OleVariant Doc = OpenAsSpellCheck(App, Write("count.rtf", C.Bytes));
        EXPECT_EQ(SpellingCount(Doc), C.Errors);
        EXPECT_EQ(Doc.Get(u"GrammaticalErrors").Get(u"Count").AsVariant().AsInteger(), 0);
        Doc.Call(u"Close", {0, 1, false});
    }
    App.Call(u"Quit", {0, 1, false});
}

// The spell check's whole sequence: its calls in its order, the corrector's
// answers edit the document, the file comes back corrected in RTF, and the
// window is there exactly while the instance works.
TEST_F(WordProcessorTest, TheProofingPassWritesTheCorrectionsBackIntoTheRtf) {
    String File = Write("_KX1A2B.tmp", KnownErrors);
    TScriptedSpellingCorrector& Corrector = ScriptedSpellingCorrector();
    // Answers are used up in order, one for each question: "Teh" becomes "The", "jumpd" is left
    // alone and "recieve" becomes "receive". This is why "jumpd" is still in the saved text.
    Corrector.Add({saChange, u"The"});
    Corrector.Add({saIgnore, String()});
    Corrector.Add({saChange, u"receive"});
    std::vector<std::vector<String>> SeenWindows;
    // The callback runs in the middle of CheckSpelling, the one moment at which the test can look
    // at the windows during a pass.
    Corrector.OnQuestion = [&](const TSpellingQuestion&) { SeenWindows.push_back(WordWindows()); };

    EXPECT_TRUE(WordWindows().empty());
    OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
    App.Set(u"WindowState", 2);
    OleVariant Doc = OpenAsSpellCheck(App, File);
    App.Set(u"Visible", false);
    // The three scripted answers fit just this many questions, so another count ends the test
    // here.
    ASSERT_EQ(SpellingCount(App.Get(u"ActiveDocument")), 3);
    App.Get(u"ActiveDocument").Call(u"CheckSpelling");
    App.Get(u"ActiveDocument").Call(u"Save");
    App.Get(u"ActiveDocument").Call(u"Close", {0, 1, false});
    // App and Doc still hold their references when the windows are checked next, so Quit itself
    // must close the window.
    App.Call(u"Quit", {0, 1, false});
    EXPECT_TRUE(WordWindows().empty());

    const auto& Q = Corrector.Questions();
    ASSERT_EQ(Q.size(), 3u);
    EXPECT_EQ(Q[0].Word, u"Teh");
    EXPECT_EQ(Q[0].Position, 0);
    EXPECT_EQ(Q[0].DocumentName, u"_KX1A2B.tmp");
    EXPECT_NE(std::find(Q[0].Suggestions.begin(), Q[0].Suggestions.end(), u"The"), Q[0].Suggestions.end());
    EXPECT_EQ(Q[1].Word, u"jumpd");
    EXPECT_EQ(Q[2].Word, u"recieve");
    // Visible was set to false before the pass, yet the window must exist under this title at each
    // question.
    for (const auto& W : SeenWindows)
        EXPECT_EQ(W, std::vector<String>{u"_KX1A2B.tmp - Microsoft Word"});

    std::string Saved = Read(File);
    EXPECT_EQ(TextOf(Saved), u"The quick brown fox jumpd over the lazy dog.\rWe receive 42 letters, don't we?\r");
    // Formats outside the changed words stay.
    TRichDocument Back = TRtfReader::Read(Saved, TRichCharFormat());
    // "The quick b" is 11 characters long, so offset 11 is the "r" of "brown", inside the bold
    // run. Offset 0 lies in the replaced "The", which must not have turned bold.
    EXPECT_TRUE(Back.CharFormatAt(Integer(String(u"The quick b").size())).Effects & 1); // CFE_BOLD
    EXPECT_FALSE(Back.CharFormatAt(0).Effects & 1);
}

TEST_F(WordProcessorTest, TheCorrectorsAnswersAreKeptThroughThePass) {
    const std::string Rtf = "{\\rtf1\\ansi wrng and wrng, then mispel and mispel.\\par}";
    struct Case {
        const char* Label;
        std::vector<TSpellingAnswer> Answers;
        String Text;
        Integer Questions;
    };
    // In the second row one saIgnoreAll settles both "wrng", the first "mispel" is changed, and
    // the second is asked about and cancelled: 3 questions. In the last row the first question
    // finds no answer, which acts as a cancel, so 1 question is logged and the text stays.
    const Case Cases[] = {
        {"change all asks once", {{saChangeAll, u"wrong"}, {saIgnoreAll, String()}},
         u"wrong and wrong, then mispel and mispel.\r", 2},
        {"ignore all asks once", {{saIgnoreAll, String()}, {saChange, u"misspell"}, {saCancel, String()}},
         u"wrng and wrng, then misspell and mispel.\r", 3},
        {"cancel ends the pass", {{saChange, u"wrong"}, {saCancel, String()}},
         u"wrong and wrng, then mispel and mispel.\r", 2},
        {"an unscripted corrector changes nothing", {}, u"wrng and wrng, then mispel and mispel.\r", 1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        // The corrector is shared by all rows. Clear must drop the logged questions as well as
        // unused answers, or the count below would include those of earlier rows.
        ScriptedSpellingCorrector().Clear();
        for (const TSpellingAnswer& A : C.Answers)
            ScriptedSpellingCorrector().Add(A);
        OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
        OleVariant Doc = OpenAsSpellCheck(App, Write("pass.rtf", Rtf));
        Doc.Call(u"CheckSpelling");
        // The text is taken from the open document, as this test doesn't save the file.
        EXPECT_EQ(Doc.Get(u"Text").AsVariant().AsString(), C.Text);
        EXPECT_EQ(Integer(ScriptedSpellingCorrector().Questions().size()), C.Questions);
        // Every row with answers changes at least one word and so leaves the document unsaved. The
        // row without answers must leave it counted as saved.
        EXPECT_EQ(Doc.Get(u"Saved").AsVariant().AsBoolean(), C.Answers.empty());
        App.Call(u"Quit", {0});
    }
}

TEST_F(WordProcessorTest, TheDictionaryFollowsTheDocumentsLanguage) {
    // A small dictionary of our own for German, found through DICPATH.
    Write("de_DE.aff", "SET UTF-8\n");
    // The first line is the word count Hunspell expects. The affix file has no rules, so only
    // these exact forms are known and "schöne" in the first row is an error beside "Fehlr".
    Write("de_DE.dic", "3\nHallo\nWelt\nschön\n");
    // The folder has German files alone, so the English row also shows that dictionaries outside
    // DICPATH are still found.
    setenv("DICPATH", Folder.GetPath().c_str(), 1);
    OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
    struct Case {
        const char* Label;
        std::string Bytes;
        Integer Errors; // -1: no dictionary
    };
    // In the second row \langfe1041 must not be taken for the document's language; the \lang1031
    // inside the group decides. In the third, "Hallo" is the one word English doesn't know.
    const Case Cases[] = {
        {"German by \\deflang", "{\\rtf1\\ansi\\deflang1031 Hallo sch\\'f6ne Welt Fehlr\\par}", 2},
        {"German by the first \\lang", "{\\rtf1\\ansi\\langfe1041{\\lang1031 Hallo Welt}\\par}", 0},
        {"English by default", "{\\rtf1\\ansi Hallo world\\par}", 1},
        {"British English is not installed", "{\\rtf1\\ansi\\deflang2057 colour\\par}", -1},
        {"a language without a dictionary name", "{\\rtf1\\ansi\\deflang9999 word\\par}", -1},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        OleVariant Doc = OpenAsSpellCheck(App, Write("lang.rtf", C.Bytes));
        // The document has already opened at this point: a missing dictionary shows when the
        // spelling is first asked for, not in Open.
        if (C.Errors < 0) {
            EXPECT_EQ(CodeOf([&] { SpellingCount(Doc); }), WP_E_NODICTIONARY);
            EXPECT_EQ(CodeOf([&] { Doc.Call(u"CheckSpelling"); }), WP_E_NODICTIONARY);
        } else {
            EXPECT_EQ(SpellingCount(Doc), C.Errors);
        }
        Doc.Call(u"Close");
    }
}

TEST_F(WordProcessorTest, MisuseGivesTheStandInsExceptions) {
    String File = Write("doc.rtf", KnownErrors);
    OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
    OleVariant Docs = App.Get(u"Documents");
    struct Case {
        const char* Label;
        std::function<void()> Call;
        HRESULT Code;
    };
    // Both are declared ahead of the table because its lambdas fill them by reference, and
    // ReadOnly is used again after the loop.
    OleVariant ReadOnly, Closed;
    // The rows share one instance and depend on their order. The first needs that no document has
    // been opened yet, and the one that quits must be last, since it ends the instance for all
    // others.
    const Case Cases[] = {
        {"no document yet", [&] { App.Get(u"ActiveDocument"); }, WP_E_NODOCUMENT},
        {"a missing file", [&] { Docs.Call(u"Open", {S(Folder.File("none.rtf"))}); }, WP_E_FILENOTFOUND},
        {"a file that is neither RTF nor text", [&] { Docs.Call(u"Open", {Write("bin", "\xff\xfe\x00x")}); },
         WP_E_FILENOTFOUND},
        {"saving a read-only document",
         [&] {
             // The file goes by position and ReadOnly by name, so the arguments between them can
             // be left out. The assignment is done before Save raises, and the document stays open
             // until the instance quits.
             ReadOnly = Docs.Call(u"Open", {File}, {{u"ReadOnly", true}});
             ReadOnly.Call(u"Save");
         },
         WP_E_READONLY},
        {"a closed document",
         [&] {
             Closed = Docs.Call(u"Open", {File});
             Closed.Call(u"Close");
             Closed.Get(u"Name");
         },
         WP_E_CLOSED},
        {"a window state out of range", [&] { App.Set(u"WindowState", 5); }, E_INVALIDARG},
        {"an item out of range", [&] { Docs.Call(u"Item", {9}); }, WP_E_BADINDEX},
        {"the instance after quitting",
         [&] {
             App.Call(u"Quit");
             // Docs was fetched while the instance was running, so this shows that an object held
             // from before also answers as closed.
             Docs.Get(u"Count");
         },
         WP_E_CLOSED},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Label);
        EXPECT_EQ(CodeOf(C.Call), C.Code);
    }
    // This document was not closed by a call of its own; Quit closed it.
    EXPECT_EQ(CodeOf([&] { ReadOnly.Get(u"Name"); }), WP_E_CLOSED);
    // Nothing was written: the read-only document's file is as it was.
    EXPECT_EQ(Read(File), KnownErrors);
    EXPECT_TRUE(WordWindows().empty());
}

// The printing path's calls on the command-per-method object.
TEST_F(WordProcessorTest, TheBasicObjectOpensATemplateAndInsertsTheText) {
    String Template = Write("letter.rtf", "{\\rtf1\\ansi Dear reader,\\par}");
    String Body = Write("_KX00FF.tmp", "{\\rtf1\\ansi Body text.\\par}");
    OleVariant Basic = CreateOleObject(WordProcessorBasicProgID);
    // The commands act on the object's current document, so the order of the calls decides what is
    // inserted into, printed and closed.
    Basic.Call(u"FileOpen", {Template});
    EXPECT_EQ(WordWindows(), std::vector<String>{u"letter.rtf - Microsoft Word"});
    Basic.Call(u"InsertFile", {Body});
    Basic.Call(u"StartOfDocument");
    Basic.Call(u"AppMinimize");
    // The folder has to be set before FilePrint, so that the job's output lands in the temporary
    // folder.
    Printer()->SetOutputFolder(S(Folder.GetPath()));
    Basic.Call(u"FilePrint", {0});
    const TPrinterPageLog& Log = Printer()->GetPageLog();
    ASSERT_EQ(Log.Jobs.size(), 1u);
    EXPECT_EQ(Log.Jobs[0].Title, u"letter.rtf");
    EXPECT_TRUE(Log.Jobs[0].Ended);
    EXPECT_TRUE(FileExists(Log.Jobs[0].FileName));
    // Each drawn text is followed by "|", so a phrase is found only if it was drawn in one piece,
    // not put together from neighbouring entries.
    String Printed;
    for (const TPrintedPage& Page : Log.Pages)
        for (const TCanvasTraceEntry& E : Page.Drawn.Entries)
            if (E.Kind == ctText)
                Printed += E.Text + u"|";
    EXPECT_NE(Printed.find(u"Body text."), String::npos) << StringToUtf8(Printed);
    EXPECT_NE(Printed.find(u"Dear reader,"), String::npos);
    // A printer that is busy refuses the job: the stand-in's exception, and
    // the document stays open.
    Printer()->BeginDoc();
    try {
        Basic.Call(u"FilePrint", {0});
        FAIL() << "a busy printer prints nothing";
    } catch (const EOleException& E) {
        // The exception is caught here and not through CodeOf because its Source is checked too,
        // and CodeOf passes on the code alone.
        EXPECT_EQ(E.ErrorCode, WP_E_PRINTFAILED);
        EXPECT_EQ(E.Source, WordProcessorName);
    }
    // Ends the test's own job, so the printer isn't left busy.
    Printer()->Abort();
    // This close succeeding shows that the refused print left the document open; the second one
    // finds nothing to close.
    Basic.Call(u"FileClose", {2});
    EXPECT_EQ(CodeOf([&] { Basic.Call(u"FileClose", {2}); }), WP_E_NODOCUMENT);
    Basic.Call(u"FileExit");
    EXPECT_TRUE(WordWindows().empty());
    EXPECT_EQ(Read(Template), "{\\rtf1\\ansi Dear reader,\\par}"); // closed without saving
}

TEST_F(WordProcessorTest, ReleasingTheLastReferenceEndsTheInstance) {
    {
        OleVariant App = CreateOleObject(WordProcessorApplicationProgID);
        // The returned document is dropped at once, so App holds the test's last reference. The
        // end of the block releases it, and the window must go without a call to Quit.
        OpenAsSpellCheck(App, Write("a.rtf", KnownErrors));
        App.Set(u"Visible", true);
        ASSERT_EQ(WordWindows().size(), 1u);
        EXPECT_TRUE(IsWindowVisible(FindWindow(WordProcessorWindowClass, String())));
    }
    EXPECT_TRUE(WordWindows().empty());
}

} // namespace
} // namespace velmora::test
