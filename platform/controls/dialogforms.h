// Our own simple forms for the common dialogs, shown when no common-dialog
// service is installed and a presenter with real windows can take the
// user's answer (a message waiter is installed, see queue.h). Each is a
// small form of labelled fields with OK and Cancel: file name and type for
// open and save, face, size and style for the font, the colour, copies and
// range for printing, the margins for page setup. Find and replace show a
// modeless form whose buttons are the dialog's Click... operations; it goes
// when the dialog's CloseDialog runs.
#pragma once

#include "platform/controls/commondialogs.h"

namespace velmora {

// Shows the form of Dialog's kind: true when the user accepted it (for find
// and replace: when the form shows). The dialog's properties fill the form
// and, on OK, take what the user left in it.
bool ShowCommonDialogForm(TCommonDialog* Dialog, HWND ParentWnd);
// Takes a find or replace dialog's form down (nothing when it has none).
void CloseCommonDialogForm(TCommonDialog* Dialog);

} // namespace velmora
