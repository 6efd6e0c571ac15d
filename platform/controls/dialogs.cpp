#include "platform/controls/dialogs.h"

#include "platform/controls/controltypes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/shell.h"

namespace velmora {

namespace {

const Char* TypeCaption(TMsgDlgType DlgType) {
    switch (DlgType) {
    case mtWarning: return SMsgDlgWarning;
    case mtError: return SMsgDlgError;
    case mtInformation: return SMsgDlgInformation;
    case mtConfirmation: return SMsgDlgConfirm;
    default: return u"";
    }
}

Integer Ask(TDialogRequest& Request) {
    const Integer answer = GetDialogService()->Answer(Request);
    if (!IsValidAnswer(Request, answer)) throw EInvalidOperation(SDialogAnswerInvalid);
    return answer;
}

} // namespace

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
    TMsgDlgBtn def = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
    return MessageDlg(Msg, DlgType, Buttons, HelpCtx, def);
}

Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                   TMsgDlgBtn DefaultButton) {
    if (Buttons.Empty() || Buttons == TMsgDlgButtons{mbHelp}) throw EInvalidOperation(SMsgDlgNoButtons);
    TDialogRequest r;
    r.Kind = dkMessageDlg;
    r.Caption = TypeCaption(DlgType);
    r.Text = Msg;
    r.DlgType = DlgType;
    r.Buttons = Buttons;
    if (!Buttons.Contains(DefaultButton) || DefaultButton == mbHelp)
        DefaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : *Buttons.begin();
    if (DefaultButton == mbHelp)
        for (TMsgDlgBtn b : Buttons)
            if (b != mbHelp) {
                DefaultButton = b;
                break;
            }
    r.DefaultButton = DefaultButton;
    r.HelpCtx = HelpCtx;
    return Ask(r);
}

void ShowMessage(const String& Msg) { MessageDlg(Msg, mtCustom, {mbOK}, 0); }

bool InputQuery(const String& ACaption, const std::vector<String>& APrompts, std::vector<String>& AValues) {
    if (APrompts.empty()) throw EInvalidOperation(SPromptArrayEmpty);
    if (AValues.size() < APrompts.size()) throw EInvalidOperation(SPromptArrayTooShort);
    TDialogRequest r;
    r.Kind = dkInputQuery;
    r.Caption = ACaption;
    r.Prompts = APrompts;
    r.Values = AValues;
    if (Ask(r) != mrOk) return false;
    if (r.Values.size() != AValues.size()) throw EInvalidOperation(SDialogAnswerInvalid);
    AValues = r.Values;
    return true;
}

bool InputQuery(const String& ACaption, const String& APrompt, String& Value) {
    std::vector<String> values{Value};
    if (!InputQuery(ACaption, std::vector<String>{APrompt}, values)) return false;
    Value = values.front();
    return true;
}

String InputBox(const String& ACaption, const String& APrompt, const String& ADefault) {
    String value = ADefault;
    return InputQuery(ACaption, APrompt, value) ? value : ADefault;
}

Integer MessageBox(HWND, const String& Text, const String& Caption, UINT Type) {
    TDialogRequest r;
    r.Kind = dkMessageBox;
    r.Caption = Caption;
    r.Text = Text;
    r.Flags = Type;
    return Ask(r);
}

} // namespace velmora
