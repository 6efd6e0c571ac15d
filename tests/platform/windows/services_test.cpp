/*
 * Checks beeps, shell launches, the caret and dialogs through records that can be read back, where
 * a desktop would make a sound, start a program or open a box. Tests make the ordinary calls, such
 * as MessageBeep, ShellExecute or MessageBox, and then look at what was noted. Dialogs pass
 * through the installed dialog service, which is the scripted one unless a test installs another.
 * The shell opener and the dialog service are global, so a test that replaces one sets it back
 * with nullptr before it ends.
 */
#include "platform/windows/caret.h"
#include "platform/windows/services.h"
#include "platform/windows/shell.h"

#include "platform/rtl/clock.h"
#include "tests/support/windowtest.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::WindowTest;

class ServicesTest : public WindowTest {};

TEST_F(ServicesTest, BeepsAreCountedWithTheirKind) {
    EXPECT_EQ(BeepCount(), 0);
    MessageBeep(MB_ICONEXCLAMATION);
    Clock::Advance(5);
    Beep();
    ASSERT_EQ(BeepCount(), 2);
    EXPECT_EQ(BeepsHeard()[0].Kind, MB_ICONEXCLAMATION);
    // Beep takes no kind and is noted as MB_OK. Its time is 5 because the test clock starts at 0
    // and moved 5 ms between the two beeps.
    EXPECT_EQ(BeepsHeard()[1].Kind, MB_OK);
    EXPECT_EQ(BeepsHeard()[1].Time, 5u);
}

TEST_F(ServicesTest, ShellOpensAreRecordedNotMade) {
    HINSTANCE r = ShellExecute(nullptr, u"open", u"https://example.org/", u"", u"", 1);
    // The result is a number in the shape of a handle: above 32 means success, and error codes
    // such as SE_ERR_FNF lie at or below it, hence the cast.
    EXPECT_GT(reinterpret_cast<std::intptr_t>(r), 32);
    ASSERT_EQ(ShellExecutesRecorded().size(), 1u);
    EXPECT_EQ(ShellExecutesRecorded()[0].File, u"https://example.org/");
    EXPECT_EQ(ShellExecutesRecorded()[0].Operation, u"open");
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"open", u"", u"", u"", 1)), SE_ERR_FNF);
    // a presenter's opener may refuse
    SetShellOpener([](const TShellExecuteRecord& rq) { return rq.File.rfind(u"https:", 0) == 0; });
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecute(nullptr, u"open", u"C:\\x.exe", u"", u"", 1)),
              SE_ERR_ACCESSDENIED);
    SetShellOpener(nullptr);
    // Three launches were tried but two are recorded, so one of the failed ones leaves no record.
    EXPECT_EQ(ShellExecutesRecorded().size(), 2u);
}

TEST_F(ServicesTest, TheCaretHidesAndShowsByCount) {
    HWND a = Make("a", WS_POPUP, Bounds(0, 0, 10, 10));
    HWND b = Make("b", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_FALSE(ShowCaret(a)) << "no caret yet";
    ASSERT_TRUE(CreateCaret(a, nullptr, 0, 14));
    EXPECT_EQ(GetCaretInfo().Rect, Rect(0, 0, 1, 14)) << "width 0: the border width";
    EXPECT_FALSE(GetCaretInfo().Visible) << "a new caret is hidden";
    EXPECT_FALSE(ShowCaret(b)) << "not the owner";
    ShowCaret(a);
    EXPECT_TRUE(GetCaretInfo().Visible);
    HideCaret(a);
    // Null stands for the current caret without naming its owner. The hide count is now 2; the
    // next ShowCaret brings it to 1, still hidden, and the one after that to 0, visible.
    HideCaret(nullptr);
    ShowCaret(a);
    EXPECT_FALSE(GetCaretInfo().Visible) << "hidden twice, shown once";
    ShowCaret(a);
    EXPECT_TRUE(GetCaretInfo().Visible);
    SetCaretPos(4, 5);
    TPoint p;
    EXPECT_TRUE(GetCaretPos(p));
    EXPECT_EQ(p, Point(4, 5));
    EXPECT_EQ(GetCaretBlinkTime(), 530u);
    // the owner's destruction takes the caret along
    DestroyWindow(a);
    EXPECT_EQ(GetCaretInfo().Owner, nullptr);
    EXPECT_FALSE(GetCaretPos(p));
    EXPECT_FALSE(DestroyCaret());
}

TEST_F(ServicesTest, ScriptedDialogsAnswerInOrderAndRecordTheQuestions) {
    // The answers are queued before any question is asked: the message box uses up IDNO, the first
    // input query takes the text and the second gets the cancel.
    ScriptedDialogs().Answer(IDNO);
    ScriptedDialogs().AnswerInput(u"Smith");
    ScriptedDialogs().CancelInput();
    EXPECT_EQ(ScriptedDialogs().PendingAnswers(), 3);
    EXPECT_EQ(MessageBox(nullptr, u"Post the changes?", u"Velmora", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    TDialogRequest query;
    query.Kind = dkInputQuery;
    query.Caption = u"Search";
    query.Prompts = {u"Name", u"City"};
    query.Values = {u"", u"Berlin"};
    TDialogAnswer a = GetDialogService()->Ask(query);
    EXPECT_EQ(a.Result, IDOK);
    // One value was scripted for two prompts, so it fills Name, and City keeps Berlin.
    EXPECT_EQ(a.Values, (std::vector<String>{u"Smith", u"Berlin"})) << "unanswered values keep what was shown";
    a = GetDialogService()->Ask(query);
    EXPECT_EQ(a.Result, IDCANCEL);
    ASSERT_EQ(ScriptedDialogs().Asked().size(), 3u);
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Text, u"Post the changes?");
    EXPECT_EQ(ScriptedDialogs().Asked()[0].Flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(ScriptedDialogs().Unanswered(), 0);
}

TEST_F(ServicesTest, AnUnexpectedQuestionGetsTheDefaultButtonAndIsCounted) {
    struct TCase {
        UINT flags;
        Integer expected;
    };
    const TCase cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    // No answer is queued, so the flags decide: MB_DEFBUTTON2 on a Yes/No box picks the second
    // button, IDNO, and without such a flag the first button wins.
    for (const TCase& c : cases) EXPECT_EQ(MessageBox(nullptr, u"?", u"", c.flags), c.expected) << c.flags;
    TDialogRequest dlg;
    dlg.Kind = dkMessageDlg;
    dlg.Buttons = mbYesNoCancel;
    dlg.DefaultButton = mbNo;
    EXPECT_EQ(GetDialogService()->Ask(dlg).Result, IDNO);
    // Six message boxes from the table and one message dialog make seven.
    EXPECT_EQ(ScriptedDialogs().Unanswered(), 7);
}

TEST_F(ServicesTest, APresenterMayInstallItsOwnService) {
    struct TAlwaysYes : TDialogService {
        TDialogAnswer Ask(const TDialogRequest&) override { return {IDYES, {}}; }
    } yes;
    SetDialogService(&yes);
    // The default-button flag would give IDNO from the scripted service, so IDYES shows that the
    // installed one was asked.
    EXPECT_EQ(MessageBox(nullptr, u"?", u"", MB_YESNO | MB_DEFBUTTON2), IDYES);
    // The installed service is a local object, so it has to be uninstalled before the test
    // returns.
    SetDialogService(nullptr);
    EXPECT_EQ(GetDialogService(), &ScriptedDialogs());
}

} // namespace
} // namespace velmora
