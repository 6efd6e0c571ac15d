// The spell-check package: a data-aware rich edit whose text the word
// processor's stand-in checks with Hunspell and the scripted corrector, the
// corrections coming back into the control, and every way a check fails.
#include "spellcheck/kxrichedspellxp.h"

#include "foundation/kxintl.h"
#include "platform/automation/comobj.h"
#include "platform/automation/oleerrors.h"
#include "platform/automation/spellingcorrector.h"
#include "platform/automation/wordprocessor.h"
#include "platform/classes/classregistry.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/design/designreg.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/iofaults.h"
#include "platform/rtl/unicode.h"
#include "platform/windows/geometry.h"
#include "platform/windows/services.h"
#include "platform/windows/window.h"
#include "tests/support/controlstest.h"

#include <cstdlib>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace velmora {
namespace {

// Three misspellings: Teh, jumpd, recieve.
const String kKnownErrors = u"{\\rtf1\\ansi\\deff0\\deflang1033{\\fonttbl{\\f0 Arial;}}\\f0 Teh quick {\\b brown} fox "
                            u"jumpd over the lazy dog.\\par We recieve letters.\\par}";

// Counts the entries whose names do not start with a dot, subfolders included. A folder that
// cannot be opened counts as 0, so a folder already removed passes as empty.
Integer FilesIn(const String& Folder) {
    Integer n = 0;
    if (DIR* d = opendir(StringToUtf8(Folder).c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') ++n;
        closedir(d);
    }
    return n;
}

unsigned ModeOf(const String& Path) {
    // The zeroed struct makes a failed stat return mode 0, which matches neither of the modes the
    // test expects.
    struct stat st {};
    stat(StringToUtf8(Path).c_str(), &st);
    return st.st_mode & 0777;
}

std::vector<HWND> WordWindows() {
    std::vector<HWND> found;
    EnumWindows(
        [&](HWND h, LPARAM) {
            if (GetClassName(h) == WordProcessorWindowClass) found.push_back(h);
            // TRUE keeps the enumeration going, so a second window of the class would be found as
            // well.
            return TRUE;
        },
        0);
    return found;
}

// Holds the spell-checking edit and the state each check is measured against: the temporary
// folder, the number of change events and the number of components the edit owned at the start.
// Load sets the text, the test runs the check, and ExpectNothingLeft compares what remains.
class KxRichEditSpellTest : public test::ControlsTest {
protected:
    void SetUp() override {
        test::ControlsTest::SetUp();
        form = ShowForm(Bounds(100, 100, 500, 400));
        edit = new TkxDBRichEditMSWord(form);
        edit->SetParent(form);
        edit->SetBounds(10, 10, 300, 150);
        edit->HandleNeeded();
        edit->OnChange = [this](TObject*) { ++Changes; };
        String probe;
        // The folder is learned from a probe file: the path is cut just after its last slash, so
        // /a/b/x gives /a/b/. The probe is then deleted, because FilesIn would count it.
        ASSERT_TRUE(kxGetUniqueFileName(probe));
        TempFolder = probe.substr(0, probe.rfind(u'/') + 1);
        DeleteFile(probe);
        ScriptedDialogs().Clear();
        // Taken once the edit is fully set up, so a later difference comes from the check.
        OwnedBefore = edit->GetComponentCount();
    }
    void TearDown() override {
        delete form;
        test::ControlsTest::TearDown();
    }
    void Load(const String& Rtf) {
        edit->SetRtfText(Rtf);
        // Loading may raise change events itself; the reset leaves Changes counting just what the
        // check does.
        Changes = 0;
    }
    // The dialogs shown, by text.
    static std::vector<String> Messages() {
        std::vector<String> texts;
        for (const TDialogRequest& r : ScriptedDialogs().Asked()) texts.push_back(r.Text);
        return texts;
    }
    // What every check leaves, however it ended.
    void ExpectNothingLeft() {
        EXPECT_TRUE(WordWindows().empty());
        EXPECT_EQ(FilesIn(TempFolder), 0);
        // An expired reference means that nobody holds the monitor thread's object any more.
        EXPECT_TRUE(edit->MSWordThread.expired());
        EXPECT_EQ(edit->GetComponentCount(), OwnedBefore); // the application object is freed
    }

    TForm* form = nullptr;
    TkxDBRichEditMSWord* edit = nullptr;
    String TempFolder;
    Integer Changes = 0;
    Integer OwnedBefore = 0;
};

// A server that says it is the word processor's application but answers
// none of its members.
class TMuteServer : public TAutoDispatch {
public:
    TMuteServer() : TAutoDispatch(u"Mute") {}
};

TEST_F(KxRichEditSpellTest, TheCorrectionsComeBackIntoTheControl) {
    Load(kKnownErrors);
    TScriptedSpellingCorrector& corrector = ScriptedSpellingCorrector();
    // The answers are used up in the order of the questions: Teh is changed, jumpd is ignored and
    // recieve is changed.
    corrector.Add({saChange, u"The"});
    corrector.Add({saIgnore, String()});
    corrector.Add({saChange, u"receive"});
    // while the spelling dialog runs, the monitor finds the word
    // processor's window on its next look and moves it off screen
    std::vector<TRect> seen;
    unsigned fileMode = 0, folderMode = 0;
    // Runs inside the check, at each question. The window and the temporary file have to be looked
    // at here, since both are gone when the check returns.
    corrector.OnQuestion = [&](const TSpellingQuestion& Q) {
        if (Q.Word == u"Teh") {
            // The clock has to move before the window is measured below, or the monitor would not
            // yet have had its look. Doing it at the first question covers the later ones too.
            Clock::Advance(500);
            // the text's copy is the owner's alone, in a folder of its own
            fileMode = ModeOf(TempFolder + Q.DocumentName);
            folderMode = ModeOf(TempFolder);
        }
        std::vector<HWND> windows = WordWindows();
        // The code below reads the first window, so an empty list has to stop the handler here.
        ASSERT_EQ(windows.size(), 1u);
        TRect r;
        GetWindowRect(windows[0], r);
        seen.push_back(r);
        EXPECT_TRUE(IsWindowVisible(windows[0]));
    };

    EXPECT_TRUE(edit->MSWordSpellChecker());
    // The ignored jumpd stays as it was, and each \par comes back as a line break.
    EXPECT_EQ(edit->GetText(), u"The quick brown fox jumpd over the lazy dog.\r\nWe receive letters.\r\n");
    EXPECT_GT(Changes, 0);
    // formats outside the changed words stay
    edit->SetSelStart(10);
    // The ten characters of "The quick " come before the bold word, so start 10 and length 5
    // select "brown". The correction of Teh has the same length and does not shift it.
    edit->SetSelLength(5);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
    EXPECT_EQ(fileMode, 0600u);
    EXPECT_EQ(folderMode, 0700u);
    ASSERT_EQ(seen.size(), 3u);
    // The window is moved, not hidden: it sat at -500, -500 with a size of 100 by 100 while
    // IsWindowVisible still held.
    for (const TRect& r : seen) EXPECT_EQ(r, Bounds(-500, -500, 100, 100));
    // Searching backwards from position 0 can match just at the start, so this tests the name's
    // prefix.
    EXPECT_EQ(corrector.Questions()[0].DocumentName.rfind(u"_KX", 0), 0u);
    EXPECT_TRUE(Messages().empty()); // no completion message after a check that found errors
    ExpectNothingLeft();
}

TEST_F(KxRichEditSpellTest, AFaultlessTextIsLeftAloneWithTheCompletionMessage) {
    const String complete = kxInternational->GetUserMessages()->GetRichEditSpellCheckComplete();
    // The first round uses the message as set up, the second an empty one, which must suppress the
    // dialog altogether.
    for (const String& text : {complete, String()}) {
        SCOPED_TRACE(StringToUtf8(text));
        ScriptedDialogs().Clear();
        kxInternational->GetUserMessages()->SetRichEditSpellCheckComplete(text);
        Load(u"{\\rtf1\\ansi The quick brown fox.\\par}");
        // False does not mean failure here: it also stands for a check that found nothing to
        // correct.
        EXPECT_FALSE(edit->MSWordSpellChecker());
        EXPECT_EQ(edit->GetText(), u"The quick brown fox.\r\n");
        EXPECT_EQ(Changes, 0); // not reloaded
        EXPECT_EQ(Messages(), text.empty() ? std::vector<String>{} : std::vector<String>{complete});
        if (!text.empty()) {
            EXPECT_EQ(ScriptedDialogs().Asked()[0].DlgType, mtInformation);
        }
        EXPECT_TRUE(ScriptedSpellingCorrector().Questions().empty());
        ExpectNothingLeft();
    }
}

// The check ends early: no completion message, the control's text as it
// was, nothing left behind.
TEST_F(KxRichEditSpellTest, AFailedCheckLeavesTheTextAndSaysWhatFailed) {
    const String notFound = kxInternational->GetUserMessages()->GetRichEditMSWordNotFound();
    // Declared ahead of the table because its lambdas arm the fault by reference. Filling the
    // optional starts the write fault and resetting it ends the fault.
    std::optional<TWriteFaultScope> faults;
    // Each case names its fault in Arrange, which runs after the text is loaded and before the
    // check. Messages and Raises tell the two kinds of failure apart: those reported in a dialog,
    // where the check returns false, and those whose exception reaches the caller.
    struct Case {
        const char* Label;
        String Rtf;
        std::function<void()> Arrange;
        std::vector<String> Messages; // shown by the check
        bool Raises;                  // the word processor's exception passes on
    } cases[] = {
        {"no word processor", kKnownErrors, [] { UnregisterComClass(CLSID_WordProcessorApplication); }, {notFound},
         false},
        {"no temporary file", kKnownErrors,
         [] {
             // The existing temporary folder has to go first, so that a new one is needed and
             // TMPDIR is consulted. Under /proc no folder can be made.
             kxRemoveTemporaryFolder();
             setenv("TMPDIR", "/proc", 1);
         },
         {u"Fail to create temporary file."}, false},
        {"the proofing pass fails after a change",
         kKnownErrors,
         [] {
             // One correction is already in the document when the second question throws, so the
             // case shows that a half-corrected text does not reach the control.
             ScriptedSpellingCorrector().Add({saChange, u"The"});
             ScriptedSpellingCorrector().OnQuestion = [](const TSpellingQuestion& Q) {
                 if (Q.Word == u"jumpd") throw Exception(u"The spelling dialog closed unexpectedly");
             };
         },
         {}, true},
        {"the corrected document cannot be saved",
         kKnownErrors,
         [&] {
             ScriptedSpellingCorrector().Add({saChange, u"The"});
             // Cancelling at the second word ends the questions with one change made, which leaves
             // a corrected document to save.
             ScriptedSpellingCorrector().Add({saCancel, String()});
             // the next write, the save, fails
             ScriptedSpellingCorrector().OnQuestion = [&](const TSpellingQuestion& Q) {
                 if (Q.Word == u"jumpd") faults.emplace(TWriteFaults{1, -1});
             };
         },
         {}, true},
        {"the text cannot be written", kKnownErrors, [&] { faults.emplace(TWriteFaults{1, -1}); }, {}, true},
        {"a server that fails once connected", kKnownErrors,
         [] {
             // The mute server takes the place of the word processor under the same class id, so
             // connecting works and the failure comes with the first member used.
             RegisterComClass({CLSID_WordProcessorApplication, WordProcessorApplicationProgID, u"Mute", u"Mute",
                               [] { return TComPtr<IUnknown>(static_cast<IDispatch*>(new TMuteServer)); }});
         },
         {}, true},
    };
    const char* oldTmp = std::getenv("TMPDIR");
    // The value is copied because a later setenv may invalidate the pointer getenv returned. After
    // this oldTmp just tells whether the variable was set at all.
    const std::string keepTmp = oldTmp ? oldTmp : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ScriptedDialogs().Clear();
        // Drops the answers and the question handler of the case before, which would otherwise act
        // on this one.
        ResetSpellingCorrector();
        Load(c.Rtf);
        const String before = edit->GetText();
        // Has to follow Load: a write fault or a missing folder should meet the check, not the
        // preparation.
        c.Arrange();
        bool raised = false;
        try {
            EXPECT_FALSE(edit->MSWordSpellChecker());
        } catch (const Exception& E) {
            raised = true;
            EXPECT_FALSE(E.Message().empty());
        }
        // The cleanup stands after the try block so that it runs whether the check returned or
        // threw. The fault, the variable and the class registrations are all put back before the
        // next case loads its text.
        faults.reset();
        if (oldTmp) setenv("TMPDIR", keepTmp.c_str(), 1);
        else unsetenv("TMPDIR");
        ResetComClasses();
        EXPECT_EQ(raised, c.Raises);
        EXPECT_EQ(Messages(), c.Messages);
        EXPECT_EQ(edit->GetText(), before);
        EXPECT_EQ(Changes, 0);
        ExpectNothingLeft();
    }
}

TEST_F(KxRichEditSpellTest, TheApplicationObjectConnectsToANewInstanceOnly) {
    TkxWordApplication word(nullptr);
    word.SetConnectKind(ckNewInstance);
    word.Connect();
    EXPECT_TRUE(word.ValidServer);
    // Connecting starts an instance with its own window, and Disconnect below closes it again.
    EXPECT_EQ(WordWindows().size(), 1u);
    word.Disconnect();
    EXPECT_TRUE(WordWindows().empty());

    // no server: a silent abort
    UnregisterComClass(CLSID_WordProcessorApplication);
    EXPECT_THROW(word.Connect(), EAbort);
    EXPECT_FALSE(word.ValidServer);
    // the other kinds are the wrapper's: no running instance to attach to
    ResetComClasses();
    // The class is registered again, but the earlier instance was disconnected, so there is
    // nothing running to attach to and this kind does not start one.
    word.SetConnectKind(ckRunningInstance);
    EXPECT_THROW(word.Connect(), EOleSysError);
    EXPECT_FALSE(word.ValidServer);
    // The same situation succeeds with this kind, because it falls back to a new instance.
    word.SetConnectKind(ckRunningOrNew);
    word.Connect();
    EXPECT_TRUE(word.ValidServer);
}

TEST_F(KxRichEditSpellTest, ThePopupMenuOffersTheSpellCheckAndTheDesignerThePalette) {
    edit->SetPopupOptions(edit->GetPopupOptions() + TkxRichEditPopupOptions{rpoPopupMSWordSpellCheck});
    // The popup handler is called directly, without opening a menu; it sets which items are
    // visible.
    edit->PopupMenuPopup(edit->DefaultPopupMenu);
    EXPECT_TRUE(edit->PopupSpellCheck->GetVisible());
    // the plain data-aware rich edit has no spell check of its own
    auto* plain = new TkxDBRichEdit(form);
    plain->SetParent(form);
    // Both edits get the same options, so the difference in the menu can come just from the class.
    plain->SetPopupOptions(edit->GetPopupOptions());
    plain->PopupMenuPopup(plain->DefaultPopupMenu);
    EXPECT_FALSE(plain->PopupSpellCheck->GetVisible());

    BeginPackage(u"velmorawinwordxp280", u"Velmora spell check");
    // Registration is done between BeginPackage and EndPackage, as a design package would do it.
    kxrichedspellxp::Register();
    EndPackage();
    const std::vector<TClass> page = GetPaletteClasses(u"Velmora Controls");
    EXPECT_NE(std::find(page.begin(), page.end(), TkxDBRichEditMSWord::StaticClass()), page.end());
    // Besides its place on the palette page, the class must also be found by its name.
    EXPECT_EQ(FindClass(u"TkxDBRichEditMSWord"), TkxDBRichEditMSWord::StaticClass());
}

} // namespace
} // namespace velmora
