// TTimer: a component that fires OnTimer every Interval milliseconds while
// Enabled, over a window timer of its own hidden window. The timer runs
// while Enabled and Interval is not 0, whether or not OnTimer is assigned
// yet (events are plain members, assigned at any time). An exception in
// OnTimer goes to Application->HandleException.
#pragma once

#include "platform/classes/component.h"
#include "platform/classes/stringlist.h"
#include "platform/windows/messages.h"

namespace velmora {

class TTimer : public TComponent {
    VELMORA_CLASS_PUBLISHED(TTimer, TComponent)
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    Boolean GetEnabled() const { return FEnabled; }
    void SetEnabled(Boolean Value);
    // 0 stops the timer.
    Cardinal GetInterval() const { return FInterval; }
    void SetInterval(Cardinal Value);

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    void WndProc(TMessage& Message);

    Boolean FEnabled = true;
    Cardinal FInterval = 1000;
    HWND FWindowHandle = nullptr;
};

} // namespace velmora
