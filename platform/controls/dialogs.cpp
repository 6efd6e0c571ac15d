/*
 * Turns the message-dialog and input-query calls into a TDialogRequest, hands it to the current
 * dialog service and checks or copies back what comes out. The two MessageDlg forms meet in the
 * one that takes a default button, and ShowMessage goes through them; the input functions meet in
 * Query. Bad arguments raise EInvalidOperation before the service is asked, so no dialog appears
 * for them.
 */
#include "platform/controls/dialogs.h"

#include "platform/controls/controltypes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/focus.h"

namespace velmora {

namespace {

const Char* TypeCaption(TMsgDlgType DlgType) {
    switch (DlgType) {
    case mtWarning: return SMsgDlgWarning;
    case mtError: return SMsgDlgError;
    case mtInformation: return SMsgDlgInformation;
    case mtConfirmation: return SMsgDlgConfirm;
    default: return nullptr;
    }
}

} // namespace

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
    return MessageDlg(Msg, DlgType, Buttons, HelpCtx, Buttons.Contains(mbOK) ? mbOK : mbYes);
}

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                   TMsgDlgBtn DefaultButton) {
    const TMsgDlgButtons choices = Buttons - TMsgDlgButtons{mbHelp};
    if (choices.Empty()) throw EInvalidOperation(SMsgDlgNoButtons);
    // A default that is not among the buttons is replaced, which also covers the mbYes the shorter
    // overload passes when there is no OK. The loop runs from the weakest choice to the strongest
    // and the last match wins: for Abort, Retry and Ignore, mbYes is missing and mbRetry is taken.
    if (!choices.Contains(DefaultButton)) {
        DefaultButton = *choices.begin();
        for (TMsgDlgBtn b : {mbRetry, mbYes, mbOK})
            if (choices.Contains(b)) DefaultButton = b;
    }
    TDialogRequest r;
    r.Kind = dkMessageDlg;
    r.Owner = GetActiveWindow();
    const Char* caption = TypeCaption(DlgType);
    r.Caption = caption ? String(caption) : Application->GetTitle();
    r.Text = Msg;
    r.DlgType = DlgType;
    // The full set goes out, Help included, though Help can be neither the default nor the answer.
    r.Buttons = Buttons;
    r.DefaultButton = DefaultButton;
    r.HelpContext = HelpCtx;
    const Integer answer = GetDialogService()->Ask(r).Result;
    for (TMsgDlgBtn b : choices)
        if (ModalResultOf(b) == answer) return answer;
    throw EInvalidOperation(SDialogAnswerInvalid);
}

void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, {mbOK}, 0); }

namespace {

bool Query(TDialogKind Kind, const String& ACaption, const std::vector<String>& APrompts,
           std::vector<String>& AValues) {
    if (APrompts.empty()) throw EInvalidOperation(SPromptArrayEmpty);
    if (AValues.size() < APrompts.size()) throw EInvalidOperation(SPromptArrayTooShort);
    TDialogRequest r;
    r.Kind = Kind;
    r.Owner = GetActiveWindow();
    r.Caption = ACaption;
    r.Text = APrompts.front();
    r.Prompts = APrompts;
    // Only as many values as there are prompts are sent: with two prompts and three values the
    // third is left out and keeps its content.
    r.Values.assign(AValues.begin(), AValues.begin() + std::ptrdiff_t(APrompts.size()));
    const TDialogAnswer a = GetDialogService()->Ask(r);
    if (a.Result != mrOk) return false;
    for (size_t i = 0; i < APrompts.size() && i < a.Values.size(); ++i) AValues[i] = a.Values[i];
    return true;
}

} // namespace

bool InputQuery(const String& ACaption, const std::vector<String>& APrompts, std::vector<String>& AValues) {
    return Query(dkInputQuery, ACaption, APrompts, AValues);
}

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
    std::vector<String> values{Value};
    if (!Query(dkInputQuery, ACaption, {APrompt}, values)) return false;
    Value = values.front();
    return true;
}

String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
    std::vector<String> values{ADefault};
    return Query(dkInputBox, ACaption, {APrompt}, values) ? values.front() : ADefault;
}

} // namespace velmora
