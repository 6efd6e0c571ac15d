// Painting the controls share: the window classes' drawing helpers
// (stdpaint.h) and the styled colour answer of the controls that wrap an edit
// or list window.
#pragma once

#include "platform/windowclasses/stdpaint.h"
#include "platform/windows/messages.h"

namespace velmora {

class TWinControl;

// Answers the colour request (CN_CTLCOLOR...) of Control's edit or list
// window: the text in Control's font colour on Control's colour, both as the
// active style shows them; Control's brush takes the background and is the
// answer.
void AnswerStyledCtlColor(TWinControl* Control, TWMCtlColor& Message);

} // namespace velmora
