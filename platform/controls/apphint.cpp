// The application's hints: the pause before a hint shows, its window, its
// hiding. The application object lives in the window layer; its hint
// operations are written here, with the controls they are about.
//
// A mouse move (seen by the application's message filter, before the
// control gets it) finds the control under the pointer and its hint control:
// itself or the nearest parent with ShowHint. Moving onto another hint
// control, or out of the cursor rectangle of the present one, cancels what
// shows and starts the pause: HintPause, or HintShortPause while a hint was
// showing just before (the control may change it, CM_HINTSHOWPAUSE). When
// the pause ends the hint is put together (THintInfo), offered to the
// control (CM_HINTSHOW: a nonzero answer refuses it) and to OnShowHint, and
// shown; it hides after HideTimeout, or is shown again (anew) after
// ReshowTimeout. Keys, clicks, activation and the mouse leaving the
// application's windows cancel it. The pauses run on the platform's timers,
// so tests move them with the virtual clock.
#include "platform/controls/hintwindow.h"

#include "platform/classes/unitinit.h"
#include "platform/controls/wincontrol.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"
#include "platform/windows/geometry.h"
#include "platform/windows/mouse.h"
#include "platform/windows/screen.h"
#include "platform/windows/sysmetrics.h"
#include "platform/windows/timers.h"
#include "platform/windows/window.h"

namespace velmora {

namespace {

enum THintTimer { htNone, htShow, htHide };

// Forgets a hint control that is freed.
class THintWatcher : public TComponent {
public:
    THintWatcher() : TComponent(nullptr) {}

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

struct THintState {
    TControl* HintControl = nullptr; // the control the pause or the hint is about
    TRect CursorRect;                // screen coordinates
    bool Active = false;             // a hint showed: the next one takes the short pause
    THintTimer Timer = htNone;
    UINT_PTR TimerId = 0;
    THintWindow* Window = nullptr;
    String LongHint; // what the last move put into Application->Hint
    THintWatcher* Watcher = nullptr;
};

THintState& State() {
    static THintState s;
    return s;
}

THintWatcher* Watcher() {
    // Lives as long as the program: controls freed at any time tell it.
    if (!State().Watcher) State().Watcher = new THintWatcher;
    return State().Watcher;
}

void SetHintControl(TControl* Control) {
    THintState& s = State();
    if (s.HintControl == Control) return;
    if (s.HintControl) s.HintControl->RemoveFreeNotification(Watcher());
    s.HintControl = Control;
    if (Control) Control->FreeNotification(Watcher());
}

void StopTimer() {
    THintState& s = State();
    if (s.TimerId) KillTimer(nullptr, s.TimerId);
    s.TimerId = 0;
    s.Timer = htNone;
}

void TimerFired();

void StartTimer(Integer Ms, THintTimer Kind) {
    StopTimer();
    THintState& s = State();
    s.TimerId = SetTimer(nullptr, 0, UINT(Ms), [](HWND, UINT, UINT_PTR, DWORD) { TimerFired(); });
    s.Timer = Kind;
}

void HideWindow() {
    THintState& s = State();
    if (s.Window) s.Window->ReleaseHandle();
}

void FreeWindow() {
    THintState& s = State();
    if (!s.Window) return;
    THintWindow* w = s.Window;
    s.Window = nullptr;
    w->ReleaseHandle();
    delete w;
}

void THintWatcher::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    THintState& s = State();
    if (AComponent == s.HintControl) {
        s.HintControl = nullptr;
        StopTimer();
        HideWindow();
        s.Active = false;
    }
    if (AComponent == s.Window) s.Window = nullptr;
}

// The innermost control at a screen point: the control of the window there
// (hints show on disabled controls too), then its children at the point.
TControl* ControlAtScreen(TPoint P) {
    HWND h = WindowFromPoint(P);
    TWinControl* wc = nullptr;
    while (h && !(wc = FindControl(h)))
        h = GetParent(h);
    if (!wc) return nullptr;
    TControl* c = wc;
    while (auto* w = dynamic_cast<TWinControl*>(c)) {
        TControl* child = w->ControlAtPos(w->ScreenToClient(P), true, true, false);
        if (!child) break;
        c = child;
    }
    return c;
}

// The control whose hint shows for Control: itself or the nearest parent
// with ShowHint; none at design time.
TControl* HintControlOf(TControl* Control) {
    while (Control && !Control->GetShowHint())
        Control = Control->GetParent();
    if (Control && Control->GetComponentState().Contains(csDesigning)) return nullptr;
    return Control;
}

// The hint text of a control: its own, else its nearest parent's.
String HintTextOf(TControl* Control) {
    for (; Control; Control = Control->GetParent())
        if (!Control->GetHint().empty()) return Control->GetHint();
    return String();
}

TRect ClientRectOnScreen(TControl* Control, const TRect& R) {
    const TPoint tl = Control->ClientToScreen(R.TopLeft());
    return {tl.X, tl.Y, tl.X + R.Width(), tl.Y + R.Height()};
}

// The long part of the hint under the pointer goes to Application->Hint
// when it changes (a status bar shows it).
void UpdateLongHint(TControl* Control) {
    THintState& s = State();
    const String text = GetLongHint(HintTextOf(Control));
    if (text == s.LongHint) return;
    s.LongHint = text;
    Application->SetHint(text);
}

void MouseMovedOver(TControl* Control, TPoint P) {
    UpdateLongHint(Control);
    if (!Application->GetShowHint()) return;
    THintState& s = State();
    TControl* hc = HintControlOf(Control);
    if (!hc) {
        Application->CancelHint();
        return;
    }
    if (hc == s.HintControl && s.CursorRect.Contains(P)) return;
    const bool wasActive = s.Active;
    Integer pause = wasActive ? Application->GetHintShortPause() : Application->GetHintPause();
    TControlGuard alive(hc);
    hc->Perform(CM_HINTSHOWPAUSE, wasActive ? 1 : 0, reinterpret_cast<LPARAM>(&pause));
    if (!alive) return;
    Application->CancelHint();
    s.Active = wasActive;
    SetHintControl(hc);
    // Until the hint shows (and its control narrows it) the whole control.
    s.CursorRect = ClientRectOnScreen(hc, hc->GetClientRect());
    if (pause > 0)
        StartTimer(pause, htShow);
    else
        Application->ActivateHint(P);
}

THintWindow* WindowOfClass(TClass Class) {
    THintState& s = State();
    if (!Class) Class = HintWindowClass;
    if (!Class || !Class->InheritsFrom(THintWindow::StaticClass()) || !Class->CreateOwned)
        throw EInvalidOperation(u"The hint window class is not a THintWindow class");
    if (s.Window && s.Window->ClassType() != Class) FreeWindow();
    if (!s.Window) s.Window = static_cast<THintWindow*>(Class->CreateOwned(nullptr));
    return s.Window;
}

void TimerFired() {
    THintState& s = State();
    const THintTimer kind = s.Timer;
    StopTimer();
    try {
        if (kind == htShow) {
            TPoint p;
            GetCursorPos(p);
            Application->ActivateHint(p);
        } else if (kind == htHide) {
            Application->HideHint();
        }
    } catch (...) {
        Application->HandleException(Application);
    }
}

// Keys, clicks and activation take the hint down; mouse moves start the
// pause; leaving the application's windows cancels.
bool HintMessageFilter(TMsg& Msg) {
    THintState& s = State();
    if (s.Window && s.Window->IsHintMsg(Msg)) {
        Application->CancelHint();
        return false;
    }
    if (Msg.message == WM_MOUSEMOVE) {
        TPoint p{SmallInt(Word(Msg.lParam & 0xFFFF)), SmallInt(Word((Msg.lParam >> 16) & 0xFFFF))};
        ClientToScreen(Msg.hwnd, p);
        if (TControl* c = ControlAtScreen(p))
            MouseMovedOver(c, p);
        else
            Application->CancelHint();
    } else if (Msg.message == WM_MOUSELEAVE) {
        TPoint p;
        GetCursorPos(p);
        if (TControl* c = ControlAtScreen(p)) {
            MouseMovedOver(c, p);
        } else {
            UpdateLongHint(nullptr);
            Application->CancelHint();
        }
    }
    return false;
}

} // namespace

namespace detail {
void ResetApplicationHints() {
    THintState& s = State();
    StopTimer();
    SetHintControl(nullptr);
    FreeWindow();
    s.Active = false;
    s.CursorRect = TRect{};
    s.LongHint.clear();
}
} // namespace detail

// ---- the application's hint operations

void TApplication::SetShowHint(Boolean Value) {
    if (FShowHint == Value) return;
    FShowHint = Value;
    if (!Value) {
        CancelHint();
        FreeWindow();
    }
}

void TApplication::SetHintColor(TColor Value) {
    FHintColor = Value;
    if (THintWindow* w = State().Window) {
        w->SetColor(Value);
        if (w->HandleAllocated()) w->Invalidate();
    }
}

void TApplication::CancelHint() {
    THintState& s = State();
    StopTimer();
    HideWindow();
    SetHintControl(nullptr);
    s.Active = false;
    s.CursorRect = TRect{};
}

void TApplication::HideHint() {
    if (State().Timer == htHide) StopTimer();
    HideWindow();
}

void TApplication::ActivateHint(TPoint CursorPos) {
    THintState& s = State();
    StopTimer();
    if (!FShowHint) return;
    TControl* hc = HintControlOf(ControlAtScreen(CursorPos));
    if (!hc) {
        CancelHint();
        return;
    }
    SetHintControl(hc);
    THintInfo info;
    info.HintControl = hc;
    info.HintWindowClass = HintWindowClass;
    // Below the pointer, clear of the arrow.
    info.HintPos = {CursorPos.X, CursorPos.Y + GetSystemMetrics(SM_CYCURSOR) * 5 / 8};
    info.HintMaxWidth = Screen->GetWidth();
    info.HintColor = FHintColor;
    info.CursorRect = hc->GetClientRect();
    info.CursorPos = hc->ScreenToClient(CursorPos);
    info.ReshowTimeout = 0;
    info.HideTimeout = FHintHidePause;
    info.HintStr = GetShortHint(HintTextOf(hc));
    bool canShow;
    {
        TControlGuard alive(hc);
        canShow = hc->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info)) == 0;
        if (!alive) return; // the watcher has cancelled
    }
    if (canShow && OnShowHint) {
        TControlGuard alive(hc);
        OnShowHint(info.HintStr, canShow, info);
        if (!alive) return;
    }
    if (s.HintControl != hc) return; // the handler moved on (CancelHint, another hint)
    s.CursorRect = ClientRectOnScreen(hc, info.CursorRect);
    if (!canShow || info.HintStr.empty()) {
        // Refused: no hint until the pointer moves to another hint.
        HideWindow();
        s.Active = false;
        return;
    }
    THintWindow* w = WindowOfClass(info.HintWindowClass);
    w->SetColor(info.HintColor);
    TRect r = w->CalcHintRect(info.HintMaxWidth, info.HintStr, info.HintData);
    r = Bounds(r.Left + info.HintPos.X, r.Top + info.HintPos.Y, r.Width(), r.Height());
    w->ActivateHintData(r, info.HintStr, info.HintData);
    s.Active = true;
    if (info.ReshowTimeout > 0)
        StartTimer(info.ReshowTimeout, htShow);
    else if (info.HideTimeout > 0)
        StartTimer(info.HideTimeout, htHide);
}

VELMORA_INITIALIZATION(apphint, 210) {
    Application->AddMessageFilter(&HintMessageFilter);
}

} // namespace velmora
