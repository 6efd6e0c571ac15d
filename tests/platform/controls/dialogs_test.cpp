#include "platform/controls/dialogs.h"

#include "platform/controls/controltypes.h"
#include "platform/rtl/exceptions.h"
#include "platform/windows/shell.h"
#include "tests/support/controlstest.h"

#include <vector>

namespace velmora {
namespace {

using test::ControlsTest;

class DialogsTest : public ControlsTest {};

TEST_F(DialogsTest, MessageDialogsAnswerTheirDefaultButtonHeadless) {
    SetDialogService(nullptr);
    struct TCase {
        TMsgDlgButtons Buttons;
        Integer Expected;
    };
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
    const auto& seen = HeadlessDialogService().Requests();
    ASSERT_EQ(seen.size(), std::size(cases) + 1);
    EXPECT_EQ(seen[0].Caption, u"Confirm");
    EXPECT_EQ(seen[0].Text, u"Sure?");
    EXPECT_EQ(seen.back().DefaultButton, mbNo);
    EXPECT_THROW(MessageDlg(u"No way out", mtError, {}, 0), EInvalidOperation);
    EXPECT_THROW(MessageDlg(u"No way out", mtError, {mbHelp}, 0), EInvalidOperation);
}

TEST_F(DialogsTest, TheResponderAnswersInOrderAndMustPickAButtonThere) {
    Responder.Answer(mrNo);
    Responder.Answer(mrCancel);
    EXPECT_EQ(MessageDlg(u"Post the record?", mtConfirmation, mbYesNoCancel, 0), mrNo);
    EXPECT_EQ(MessageDlg(u"Discard?", mtWarning, mbOKCancel, 0), mrCancel);
    ShowMessage(u"Done"); // beyond the script: the default
    ASSERT_EQ(Responder.Requests().size(), 3u);
    EXPECT_EQ(Responder.Requests()[1].Caption, u"Warning");
    EXPECT_EQ(Responder.Requests()[2].Buttons, TMsgDlgButtons{mbOK});
    // An answer the dialog has no button for is a mistake in the script.
    Responder.Answer(mrYes);
    EXPECT_THROW(MessageDlg(u"Delete?", mtWarning, mbOKCancel, 0), EInvalidOperation);
}

TEST_F(DialogsTest, InputQueriesGiveTheTypedValuesOnlyOnOk) {
    Responder.Answer(mrOk, {u"42"});
    String value = u"7";
    EXPECT_TRUE(InputQuery(u"Go to", u"Record number", value));
    EXPECT_EQ(value, u"42");
    EXPECT_EQ(Responder.Requests().back().Values, std::vector<String>{u"7"});

    Responder.Answer(mrCancel, {u"99"});
    EXPECT_FALSE(InputQuery(u"Go to", u"Record number", value));
    EXPECT_EQ(value, u"42");

    Responder.Answer(mrCancel);
    EXPECT_EQ(InputBox(u"Year", u"Year", u"2026"), u"2026");
    Responder.Answer(mrOk, {u"1999"});
    EXPECT_EQ(InputBox(u"Year", u"Year", u"2026"), u"1999");

    std::vector<String> values{u"a", u"b"};
    Responder.Answer(mrOk, {u"x", u"y"});
    EXPECT_TRUE(InputQuery(u"Two", std::vector<String>{u"First", u"Second"}, values));
    EXPECT_EQ(values, (std::vector<String>{u"x", u"y"}));
    std::vector<String> tooFew{u"a"};
    EXPECT_THROW(InputQuery(u"Two", std::vector<String>{u"First", u"Second"}, tooFew), EInvalidOperation);
    EXPECT_THROW(InputQuery(u"None", std::vector<String>{}, tooFew), EInvalidOperation);
}

TEST_F(DialogsTest, MessageBoxesAnswerByTheirKindAndDefaultButton) {
    struct TCase {
        UINT Type;
        Integer Expected;
    };
    const TCase cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_OKCANCEL | MB_DEFBUTTON3, IDOK}, // no third button: the first
    };
    for (const TCase& c : cases) EXPECT_EQ(MessageBox(nullptr, u"Text", u"Caption", c.Type), c.Expected) << c.Type;
    Responder.Answer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, u"Text", u"Caption", MB_YESNO), IDNO);
    EXPECT_EQ(Responder.Requests().back().Flags, MB_YESNO);
    Responder.Answer(IDCANCEL);
    EXPECT_THROW(MessageBox(nullptr, u"Text", u"Caption", MB_YESNO), EInvalidOperation);
}

} // namespace
} // namespace velmora
