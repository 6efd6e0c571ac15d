// A fixture for control tests: input synthesis through the path real input
// takes (the input queue, hooks, then the message loop with its CN_ key
// reflection), a pump, and a responder that scripts the standard dialogs
// and acts on modal forms as they show.
#pragma once

#include "platform/controls/dialogservice.h"
#include "platform/controls/forms.h"
#include "tests/support/fixture.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace velmora::test {

// Answers the dialogs from a script, in order; a dialog beyond the script
// gets its default button. Every request is kept.
class TScriptedResponder : public TDialogService {
public:
    // The next dialog is answered with Result (and, for an input query, the
    // values typed).
    void Answer(Integer Result, std::vector<String> Values = {});
    // Runs when the next modal form shows (then the default: nothing).
    void OnModalForm(std::function<void(TCustomForm* Form)> Action);

    Integer Answer(TDialogRequest& Request) override;
    void ModalFormShown(TCustomForm* Form) override;

    const std::vector<TDialogRequest>& Requests() const { return FRequests; }

private:
    struct TScripted {
        Integer Result;
        std::vector<String> Values;
    };
    std::deque<TScripted> FAnswers;
    std::deque<std::function<void(TCustomForm*)>> FFormActions;
    std::vector<TDialogRequest> FRequests;
};

class ControlsTest : public VelmoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Handles queued messages until none is left (fails after a thousand).
    void Pump();
    // A left click at a point of the control (its centre by default).
    void Click(TControl* Control);
    void Click(TControl* Control, TPoint Local);
    void DoubleClick(TControl* Control);
    // A key pressed and released (with Shift or Ctrl held when asked).
    void PressKey(Word Key, TShiftState Shift = {});
    // Characters typed.
    void TypeText(const String& Text);
    // A visible form of the given size, shown and active.
    TForm* ShowForm(TRect FormBounds = Bounds(100, 100, 400, 300));

    TScriptedResponder Responder;
};

} // namespace velmora::test
