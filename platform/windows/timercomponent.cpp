/*
 * Turns window timer messages into OnTimer events. Each TTimer owns a hidden window, and property
 * changes go through UpdateTimer, which stops and restarts timer 1 on it. WM_TIMER then returns
 * through WndProc to the virtual Timer, which fires the event.
 */
#include "platform/windows/timercomponent.h"

#include "platform/classes/publishing.h"
#include "platform/classes/typinfo.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/application.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"

namespace velmora {

VELMORA_PUBLISHED(TTimer) {
    r.Property(u"Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(true);
    r.Property(u"Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000);
    r.Event(u"OnTimer", &TTimer::OnTimer);
}

// Both defaults are set by now, so the timer already runs when construction ends.
TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {
    UpdateTimer();
}

TTimer::~TTimer() {
    FEnabled = false;
    if (IsWindow(FWindowHandle)) KillTimer(FWindowHandle, 1);
    DeallocateHWnd(FWindowHandle);
}

void TTimer::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER) {
        try {
            Timer();
        } catch (...) {
            // Caught here so that a failing handler does not unwind through the window procedure's
            // caller.
            Application->HandleException(this);
        }
        return;
    }
    Message.Result = DefWindowProc(FWindowHandle, Message.Msg, Message.WParam, Message.LParam);
}

void TTimer::UpdateTimer() {
    if (!IsWindow(FWindowHandle)) FWindowHandle = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    // Stopping first means that any change starts a full new interval.
    KillTimer(FWindowHandle, 1);
    if (FInterval != 0 && FEnabled)
        if (SetTimer(FWindowHandle, 1, FInterval) == 0) throw EOutOfResources(SNoTimers);
}

void TTimer::SetEnabled(Boolean Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
    if (Value == FInterval) return;
    FInterval = Value;
    UpdateTimer();
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

} // namespace velmora
