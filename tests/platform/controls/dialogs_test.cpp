/*
 * Runs the message and input dialog functions against a scripted service that answers in place of
 * a user and records each request. Answers are queued before the call and used in order; with none
 * queued, a message dialog returns its default button and an input query counts as cancelled. The
 * tests compare both the returned values and the recorded requests. Impossible requests, such as a
 * dialog that could not be closed, must throw.
 */
#include "platform/controls/dialogs.h"

#include "platform/controls/controltypes.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/application.h"
#include "tests/support/controlstest.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

class DialogsTest : public ControlsTest {
protected:
    // A reference to the shared script, so the counts below rely on its record being empty when a
    // test starts.
    TScriptedDialogs& Script = ScriptedDialogs();
};

TEST_F(DialogsTest, MessageDialogsAnswerTheirDefaultButtonUnscripted) {
    struct TCase {
        TMsgDlgButtons Buttons;
        Integer Expected;
    };
    // Without an explicit default the button set decides: OK or Yes where present, Retry before
    // Abort, and Abort before Ignore. Help is passed over in favour of Close.
    const TCase cases[] = {
        {{mbOK}, mrOk},
        {mbOKCancel, mrOk},
        {mbYesNoCancel, mrYes},
        {mbAbortRetryIgnore, mrRetry},
        {{mbAbort, mbIgnore}, mrAbort},
        {{mbClose, mbHelp}, mrClose},
    };
    for (const TCase& c : cases) EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, c.Buttons, 0), c.Expected);
    EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, mbYesNo, 0, mbNo), mrNo);
    // The default button must be one of the buttons.
    EXPECT_EQ(MessageDlg(u"Sure?", mtConfirmation, mbYesNo, 0, mbOK), mrYes);
    const auto& asked = Script.Asked();
    ASSERT_EQ(asked.size(), std::size(cases) + 2);
    EXPECT_EQ(asked[0].Kind, dkMessageDlg);
    EXPECT_EQ(asked[0].Caption, u"Confirm");
    EXPECT_EQ(asked[0].Text, u"Sure?");
    // The first call after the loop has the index equal to the number of cases, here 6.
    EXPECT_EQ(asked[std::size(cases)].DefaultButton, mbNo);
    EXPECT_EQ(Script.Unanswered(), Integer(asked.size()));
    EXPECT_THROW(MessageDlg(u"No way out", mtError, {}, 0), EInvalidOperation);
    // Help does not end a dialog, so Help alone is as hopeless as no buttons at all.
    EXPECT_THROW(MessageDlg(u"No way out", mtError, {mbHelp}, 0), EInvalidOperation);
}

TEST_F(DialogsTest, ScriptedAnswersComeInOrderAndMustBeButtonsOfTheDialog) {
    Script.Answer(mrNo);
    Script.Answer(mrCancel);
    EXPECT_EQ(MessageDlg(u"Post the record?", mtConfirmation, mbYesNoCancel, 0), mrNo);
    EXPECT_EQ(MessageDlg(u"Discard?", mtWarning, mbOKCancel, 0), mrCancel);
    Application->SetTitle(u"Velmora");
    // Both answers are used up by now; the message box falls back to OK and takes its caption from
    // the application title.
    ShowMessage(u"Done");
    ASSERT_EQ(Script.Asked().size(), 3u);
    EXPECT_EQ(Script.Asked()[1].Caption, u"Warning");
    EXPECT_EQ(Script.Asked()[2].Caption, u"Velmora");
    EXPECT_EQ(Script.Asked()[2].Buttons, TMsgDlgButtons{mbOK});
    // An answer the dialog has no button for is a mistake in the script.
    Script.Answer(mrYes);
    EXPECT_THROW(MessageDlg(u"Delete?", mtWarning, mbOKCancel, 0), EInvalidOperation);
}

TEST_F(DialogsTest, InputQueriesGiveTheTypedValuesOnlyOnOk) {
    Script.AnswerInput(u"42");
    String value = u"7";
    EXPECT_TRUE(InputQuery(u"Go to", u"Record number", value));
    EXPECT_EQ(value, u"42");
    EXPECT_EQ(Script.Asked().back().Kind, dkInputQuery);
    // The record keeps the value offered to the user, 7, not the 42 that replaced it.
    EXPECT_EQ(Script.Asked().back().Values, std::vector<String>{u"7"});
    EXPECT_EQ(Script.Asked().back().Text, u"Record number");

    Script.CancelInput();
    EXPECT_FALSE(InputQuery(u"Go to", u"Record number", value));
    // The variable is passed by reference and must be left untouched on cancel.
    EXPECT_EQ(value, u"42");
    // Unscripted, an input is cancelled.
    EXPECT_FALSE(InputQuery(u"Go to", u"Record number", value));

    // InputBox has no success flag: on cancel it hands back the default it was given.
    EXPECT_EQ(InputBox(u"Year", u"Year", u"2026"), u"2026");
    EXPECT_EQ(Script.Asked().back().Kind, dkInputBox);
    Script.AnswerInput(u"1999");
    EXPECT_EQ(InputBox(u"Year", u"Year", u"2026"), u"1999");

    std::vector<String> values{u"a", u"b"};
    Script.AnswerInputs({u"x", u"y"});
    EXPECT_TRUE(InputQuery(u"Two", std::vector<String>{u"First", u"Second"}, values));
    EXPECT_EQ(values, (std::vector<String>{u"x", u"y"}));
    std::vector<String> tooFew{u"a"};
    // Each prompt needs a value of its own, and one value for two prompts is refused.
    EXPECT_THROW(InputQuery(u"Two", std::vector<String>{u"First", u"Second"}, tooFew), EInvalidOperation);
    EXPECT_THROW(InputQuery(u"None", std::vector<String>{}, tooFew), EInvalidOperation);
}

} // namespace
} // namespace velmora
