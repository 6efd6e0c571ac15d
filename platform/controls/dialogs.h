// The standard dialog functions of the class library: message dialogs and
// input queries, written on the dialog service of the window layer
// (platform/windows/services.h: a presenter shows them, tests script the
// answers). MessageBox is the system's own, in the same header.
#pragma once

#include "platform/windows/services.h"

#include <vector>

namespace velmora {

// Answers the modal result of the button chosen (mrYes, mrOk ...). The
// caption is the dialog type's ("Warning", "Error", "Information",
// "Confirm"; the application's title for mtCustom); the default button is
// OK, else Yes, else Retry, else the first, unless given. No buttons (or only Help)
// raise EInvalidOperation, and so does an answer none of the buttons gives.
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx);
Integer MessageDlg(const String& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx,
                   TMsgDlgBtn DefaultButton);
// An OK box with the message, under the application's title.
void ShowMessage(const String& Msg);
// The value typed, or ADefault when the box is cancelled.
String InputBox(const String& ACaption, const String& APrompt, const String& ADefault);
// True when OK was chosen; Value then holds what was typed (unchanged on
// cancel).
bool InputQuery(const String& ACaption, const String& APrompt, String& Value);
// One value per prompt (EInvalidOperation for no prompts or fewer values).
bool InputQuery(const String& ACaption, const std::vector<String>& APrompts, std::vector<String>& AValues);

} // namespace velmora
