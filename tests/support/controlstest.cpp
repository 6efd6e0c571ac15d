#include "tests/support/controlstest.h"

#include "platform/controls/messageloop.h"
#include "platform/windows/input.h"
#include "platform/windows/keyboard.h"

namespace velmora::test {

void TScriptedResponder::Answer(Integer Result, std::vector<String> Values) {
    FAnswers.push_back({Result, std::move(Values)});
}

void TScriptedResponder::OnModalForm(std::function<void(TCustomForm*)> Action) {
    FFormActions.push_back(std::move(Action));
}

Integer TScriptedResponder::Answer(TDialogRequest& Request) {
    FRequests.push_back(Request);
    if (FAnswers.empty()) return DefaultAnswer(Request);
    TScripted a = std::move(FAnswers.front());
    FAnswers.pop_front();
    if (Request.Kind == dkInputQuery && a.Result == mrOk && !a.Values.empty()) Request.Values = a.Values;
    return a.Result;
}

void TScriptedResponder::ModalFormShown(TCustomForm* Form) {
    if (FFormActions.empty()) return;
    auto action = std::move(FFormActions.front());
    FFormActions.pop_front();
    if (action) action(Form);
}

void ControlsTest::SetUp() {
    VelmoraTest::SetUp();
    SetDialogService(&Responder);
}

void ControlsTest::TearDown() {
    SetDialogService(nullptr);
    VelmoraTest::TearDown();
}

void ControlsTest::Pump() {
    TMsg msg;
    for (int i = 0; i < 1000; ++i)
        if (!ProcessMessage(msg)) return;
    ADD_FAILURE() << "messages keep coming";
}

void ControlsTest::Click(TControl* Control) { Click(Control, {Control->GetWidth() / 2, Control->GetHeight() / 2}); }

void ControlsTest::Click(TControl* Control, TPoint Local) {
    const TPoint p = Control->ClientToScreen(Local);
    QueueMouseInput(WM_MOUSEMOVE, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    Pump();
}

void ControlsTest::DoubleClick(TControl* Control) {
    const TPoint p = Control->ClientToScreen({Control->GetWidth() / 2, Control->GetHeight() / 2});
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    QueueMouseInput(WM_LBUTTONDOWN, p);
    QueueMouseInput(WM_LBUTTONUP, p);
    Pump();
}

void ControlsTest::PressKey(Word Key, TShiftState Shift) {
    if (Shift.Contains(ssShift)) QueueKeyInput(VK_SHIFT, true);
    if (Shift.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, true);
    QueueKeyInput(Key, true);
    QueueKeyInput(Key, false);
    if (Shift.Contains(ssCtrl)) QueueKeyInput(VK_CONTROL, false);
    if (Shift.Contains(ssShift)) QueueKeyInput(VK_SHIFT, false);
    Pump();
}

void ControlsTest::TypeText(const String& Text) {
    for (Char c : Text) QueueCharInput(c);
    Pump();
}

TForm* ControlsTest::ShowForm(TRect FormBounds) {
    auto* form = new TForm(nullptr);
    form->SetPosition(poDesigned);
    form->SetBoundsRect(FormBounds);
    form->Show();
    Pump();
    return form;
}

} // namespace velmora::test
