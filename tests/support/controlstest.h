// A fixture for control tests: input at controls (through the path real
// input takes: the input queue, hooks, the application's loop with its CN_
// key reflection), a pump that works as the program's loop, and a responder
// that acts on modal forms as they show. Dialog answers are scripted on the
// window layer's ScriptedDialogs().
#pragma once

#include "platform/controls/forms.h"
#include "tests/support/fixture.h"

#include <deque>
#include <functional>

namespace velmora::test {

// Acts on the modal forms as they show, in order; a form beyond the script
// is left to its own loop.
class TModalResponder {
public:
    void OnModalForm(std::function<void(TCustomForm* Form)> Action) { FActions.push_back(std::move(Action)); }
    void FormShown(TCustomForm* Form);

private:
    std::deque<std::function<void(TCustomForm*)>> FActions;
};

class ControlsTest : public VelmoraTest {
protected:
    void SetUp() override;

    // Handles queued messages until none is left, as the program's loop:
    // what a handler raises goes to Application->HandleException. Fails
    // after a thousand messages (one that keeps coming back).
    void Pump();
    // A left click at a point of the control (its centre by default),
    // handled at once.
    void Click(TControl* Control);
    void Click(TControl* Control, TPoint Local);
    void DoubleClick(TControl* Control);
    // A key pressed and released (with Shift, Ctrl or Alt held when asked).
    void PressKey(Word Key, TShiftState Shift = {});
    // Characters typed.
    void TypeText(const String& Text);
    // The same input queued for a message loop to come (a modal form's).
    void QueueClick(TControl* Control);
    void QueueText(const String& Text);
    // A visible form of the given size, shown and active.
    TForm* ShowForm(TRect FormBounds = Bounds(100, 100, 400, 300));

    TModalResponder Responder;
};

} // namespace velmora::test
