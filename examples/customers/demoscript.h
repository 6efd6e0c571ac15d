// The sample's scripted run: the input a user would give, synthesized
// through the window layer's input queue, so it takes the path real input
// takes. Used by the program without a display (and with --screenshot) and
// by its tests.
#pragma once

#include "examples/customers/mainform.h"

namespace velmora {

// Handles queued messages until none is left.
void PumpMessages();
// Queues a left click at the centre of a control.
void QueueClickAt(TControl* Control);
// Queues the key presses that type Text (characters no key types go as
// characters).
void QueueTyping(const String& Text);
void QueueKey(Word Key);

// What the scripted run does, step by step: each step queues input for the
// form and the caller lets it be handled (pumping headless, waiting for the
// display under X11) before the next. Snapshot(name) is called where a page
// is worth a picture.
struct TDemoStep {
    std::function<void(TMainForm* Form)> Act;
    const char* Snapshot; // null: no picture after this step
};
const std::vector<TDemoStep>& DemoSteps();
// The text the scripted run appends to the third customer's company.
extern const Char* const kDemoEditSuffix;
// What the scripted run types after the first order's items.
extern const Char* const kDemoOrderItemsTyped;

} // namespace velmora
