// The modal questions a program asks its user: message boxes, message
// dialogs, input boxes and input queries. They all go through one dialog
// service. A presenter with real windows installs its own; otherwise (and
// always in tests) the scripted service answers, from a queue of answers a
// test sets up beforehand, and records every question asked.
//
// The dialog functions of the class library (MessageDlg, InputBox, ...) are
// written on this service; MessageBox is the system's own entry.
#pragma once

#include "platform/windows/messages.h"
#include "platform/windows/shell.h"

#include <deque>
#include <vector>

namespace velmora {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNo{mbYes, mbNo};
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};
inline constexpr TMsgDlgButtons mbAbortIgnore{mbAbort, mbIgnore};

// The answer a button gives: IDYES, IDNO, IDOK ... (the modal results of
// the class library have the same numbers); mbAll, mbNoToAll and mbYesToAll
// answer 12, 13 and 14.
Integer ModalResultOf(TMsgDlgBtn button);

enum TDialogKind { dkMessageBox, dkMessageDlg, dkInputBox, dkInputQuery };

// A question, as the dialog service sees it.
struct TDialogRequest {
    TDialogKind Kind = dkMessageBox;
    HWND Owner = nullptr;
    String Caption;
    String Text;                 // the message, or the prompt of a one-value input
    UINT Flags = 0;              // message boxes: MB_ type, icon and default button
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons;      // message dialogs
    TMsgDlgBtn DefaultButton = mbOK;
    Integer HelpContext = 0;
    std::vector<String> Prompts; // input: one per value
    std::vector<String> Values;  // input: the values shown at first
};

// Result: IDOK, IDCANCEL, IDYES ... as a modal result; 0 for none.
struct TDialogAnswer {
    Integer Result = 0;
    std::vector<String> Values; // input: the values as left by the user
};

class TDialogService {
public:
    virtual ~TDialogService() = default;
    virtual TDialogAnswer Ask(const TDialogRequest& request) = 0;
};

// The service questions go to; null restores the scripted one. The caller
// keeps ownership of the service it installs.
void SetDialogService(TDialogService* service);
TDialogService* GetDialogService();

// The answer a dialog gives when its user just closes it or presses Enter:
// the default button of a message box (MB_DEFBUTTONn) or message dialog,
// IDCANCEL for inputs.
TDialogAnswer DefaultAnswer(const TDialogRequest& request);

// The system's message box: answers IDOK, IDCANCEL, IDYES ...
Integer MessageBox(HWND owner, const String& text, const String& caption, UINT type);

// The scripted service. Answers are taken in order, one per question of any
// kind; a question with no answer waiting gets DefaultAnswer and is counted
// as unanswered, so a test notices a question it did not expect.
class TScriptedDialogs : public TDialogService {
public:
    // The next question answers this result (IDYES, IDOK ...).
    void Answer(Integer result);
    // The next input answers these values with IDOK.
    void AnswerInput(const String& value);
    void AnswerInputs(const std::vector<String>& values);
    // The next input is cancelled.
    void CancelInput();

    const std::vector<TDialogRequest>& Asked() const { return FAsked; }
    Integer Unanswered() const { return FUnanswered; }
    Integer PendingAnswers() const { return Integer(FAnswers.size()); }
    void Clear();

    TDialogAnswer Ask(const TDialogRequest& request) override;

private:
    struct TScripted {
        Integer Result = 0;
        bool HasValues = false;
        std::vector<String> Values;
    };
    std::deque<TScripted> FAnswers;
    std::vector<TDialogRequest> FAsked;
    Integer FUnanswered = 0;
};

TScriptedDialogs& ScriptedDialogs();

} // namespace velmora
