/*
 * Turns test actions into queued mouse, key and character input and runs the application's message
 * handling over it. The acting methods queue their input and then call Pump, while the Queue
 * methods stop after queueing so that a later loop finds the input. SetUp routes modal forms to
 * the responder, whose scripted actions are used up one per form.
 */
#include "tests/support/controlstest.h"

#include "platform/windows/application.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"
#include "platform/windows/queue.h"

namespace velmora::test {

void TModalResponder::FormShown(TCustomForm* Form) {
    if (FActions.empty()) return;
    // The action leaves the queue before it runs, so if it shows another modal form, that form
    // gets the next action. An empty action still uses up its turn.
    auto action = std::move(FActions.front());
    FActions.pop_front();
    if (action) action(Form);
}

void ControlsTest::SetUp() {
    VelmoraTest::SetUp();
    SetModalFormHandler([this](TCustomForm* Form) { Responder.FormShown(Form); });
}

void ControlsTest::Pump() {
    for (int i = 0; i < 1000; ++i) {
        TMsg msg;
        // The peek leaves the message queued; HandleMessage is what takes it.
        if (!PeekMessage(msg, nullptr, 0, 0, PM_NOREMOVE)) return;
        try {
            Application->HandleMessage();
        } catch (...) {
            Application->HandleException(nullptr);
        }
    }
    ADD_FAILURE() << "messages keep coming";
}

void ControlsTest::Click(TControl* Control) { Click(Control, {Control->GetWidth() / 2, Control->GetHeight() / 2}); }

void ControlsTest::Click(TControl* Control, TPoint Local) {
    // Converted once, before any input is handled, so all three events share one screen point even
    // if a handler moves the control.
    const TPoint p = Control->ClientToScreen(Local);
    QueueMouseInput(WM_MOUSEMOVE, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    Pump();
}

void ControlsTest::QueueClick(TControl* Control) {
    const TPoint p = Control->ClientToScreen({Control->GetWidth() / 2, Control->GetHeight() / 2});
    QueueMouseInput(WM_MOUSEMOVE, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
}

void ControlsTest::QueueText(const String& Text) {
    for (Char c : Text) QueueCharInput(c);
}

void ControlsTest::DoubleClick(TControl* Control) {
    const TPoint p = Control->ClientToScreen({Control->GetWidth() / 2, Control->GetHeight() / 2});
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    Pump();
}

// Modifiers enclose the key and come up in reverse: Shift+Ctrl+A queues Shift, Ctrl and A down,
// then A, Ctrl and Shift up.
void ControlsTest::PressKey(Word Key, TShiftState Shift) {
    if (Shift.Contains(ssShift)) QueueKeyInput(VK_SHIFT, true);
    if (Shift.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, true);
    if (Shift.Contains(ssAlt)) QueueKeyInput(VK_MENU, true);
    QueueKeyInput(Key, true);
    QueueKeyInput(Key, false);
    if (Shift.Contains(ssAlt)) QueueKeyInput(VK_MENU, false);
    if (Shift.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, false);
    if (Shift.Contains(ssShift)) QueueKeyInput(VK_SHIFT, false);
    Pump();
}

void ControlsTest::TypeText(const String& Text) {
    QueueText(Text);
    Pump();
}

TForm* ControlsTest::ShowForm(TRect FormBounds) {
    // The form has no owner to free it.
    auto* form = new TForm(nullptr);
    form->SetPosition(poDesigned);
    form->SetBoundsRect(FormBounds);
    form->Show();
    Pump();
    return form;
}

} // namespace velmora::test
