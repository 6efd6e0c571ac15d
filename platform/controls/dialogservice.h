// The service behind the standard dialogs (MessageDlg, MessageBox,
// InputQuery) and modal forms. A presenter answers with real windows; a
// headless run answers each dialog with its default button; tests install a
// responder that scripts the answers and acts on modal forms as they show.
#pragma once

#include "platform/rtl/types.h"
#include "platform/windows/messages.h"

#include <vector>

namespace velmora {

class TCustomForm;

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;

inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

enum TDialogKind { dkMessageDlg, dkMessageBox, dkInputQuery };

// One dialog to answer.
struct TDialogRequest {
    TDialogKind Kind = dkMessageDlg;
    String Caption;
    // The message (MessageDlg, MessageBox).
    String Text;
    // MessageDlg: the kind, the buttons and the one Enter presses.
    TMsgDlgType DlgType = mtInformation;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = mbOK;
    Integer HelpCtx = 0;
    // MessageBox: the MB_ buttons, icon and default-button flags.
    UINT Flags = 0;
    // InputQuery: one prompt per value; the values shown, and typed.
    std::vector<String> Prompts;
    std::vector<String> Values;
};

// The modal result a message-dialog button gives (0 for mbHelp).
Integer ButtonModalResult(TMsgDlgBtn Button);
// The answer of the default button: the modal result of DefaultButton
// (MessageDlg), the IDxxx of the MB_DEFBUTTONn button (MessageBox), mrOk
// (InputQuery).
Integer DefaultAnswer(const TDialogRequest& Request);
// Whether Answer is one the request's buttons can give (mrOk or mrCancel
// for an input query).
bool IsValidAnswer(const TDialogRequest& Request, Integer Answer);

class TDialogService {
public:
    virtual ~TDialogService() = default;
    // Answers a dialog: a modal result (MessageDlg, InputQuery: mrOk or
    // mrCancel, with Request.Values holding what was typed) or an IDxxx
    // (MessageBox).
    virtual Integer Answer(TDialogRequest& Request) = 0;
    // A modal form has shown and its loop is about to run.
    virtual void ModalFormShown(TCustomForm* Form) { (void)Form; }
};

// The headless answers: every dialog gets its default button, and every
// request is kept.
class THeadlessDialogService : public TDialogService {
public:
    Integer Answer(TDialogRequest& Request) override;
    const std::vector<TDialogRequest>& Requests() const { return FRequests; }
    void Clear() { FRequests.clear(); }

private:
    std::vector<TDialogRequest> FRequests;
};

// The service in use (never null: the headless one when none is set).
TDialogService* GetDialogService();
// Null goes back to the headless service; the caller keeps ownership.
void SetDialogService(TDialogService* Service);
THeadlessDialogService& HeadlessDialogService();

} // namespace velmora
