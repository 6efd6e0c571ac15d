// The standard dialog functions: message dialogs, message boxes and input
// queries. Each goes through the dialog service (dialogservice.h), which
// shows it (a presenter), answers it with its default button (headless) or
// with what a test scripted.
#pragma once

#include "platform/controls/dialogservice.h"

#include <vector>

namespace velmora {

// Answers the modal result of the button chosen (mrYes, mrOk ...). The
// caption is the dialog type's ("Warning", "Error", "Information",
// "Confirm"); the default button is OK, else Yes, else Retry, unless given.
// No buttons at all raise EInvalidOperation.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                   TMsgDlgBtn DefaultButton);
// An information message with an OK button.
void ShowMessage(const String& Msg);
// The value typed, or ADefault when the query is cancelled.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
// True when OK was chosen; Value then holds what was typed (unchanged on
// cancel).
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// One value per prompt; EInvalidOperation when the counts differ or there
// are none.
bool InputQuery(const String& ACaption, const std::vector<String>& APrompts, std::vector<String>& AValues);
// The system's message box: IDOK, IDCANCEL, IDYES ... for the MB_ kind.
Integer MessageBox(HWND hWnd, const String& Text, const String& Caption, UINT Type);

} // namespace velmora
