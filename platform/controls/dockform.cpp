/*
 * Floats controls in host windows of their own, docks them into other windowed controls and
 * carries out the end of a dock drag. ManualFloat and ManualDock change the parent first, then
 * record it in FHostDockSite and finish with DoEndDock; TDragDockObject::Finished picks between
 * them. A dock form left empty releases itself from its CM_CONTROLLISTCHANGE handler.
 */
#include "platform/controls/dockform.h"

#include "platform/controls/dragdrop.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

VELMORA_MESSAGES(TCustomDockForm) {
    m.On(CM_CONTROLLISTCHANGE, &TCustomDockForm::CMControlListChange);
    m.On(WM_NCLBUTTONDOWN, &TCustomDockForm::WMNCLButtonDown);
}

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
    SetBorderStyle(bsSizeToolWin);
    // It shows where its control is floated, not where new forms go.
    SetPosition(poDesigned);
}

void TCustomDockForm::DoClose(TCloseAction& Action) {
    // Closing a floating window only hides it: its control stays in it.
    Action = caHide;
    TCustomForm::DoClose(Action);
}

void TCustomDockForm::WMNCLButtonDown(TMessage& Message) {
    // A press on the caption of a window that floats one dockable control
    // drags that control, to dock it elsewhere or float it on.
    if (Message.WParam == WPARAM(HTCAPTION) && GetControlCount() == 1)
        if (TControl* client = GetControls(0); client && client->GetDragKind() == dkDock) {
            // The drag waits for the mouse to move, so a plain click on the caption docks nothing.
            // The message is not passed on, since the default handling of a caption press would
            // start the system's own window move.
            client->BeginDrag(false);
            Message.Result = 0;
            return;
        }
    VELMORA_INHERITED_MESSAGE(Message);
}

void TCustomDockForm::CMControlListChange(TMessage& Message) {
    // A form being destroyed loses its controls too and must not be released again, hence the
    // csDestroying test below.
    VELMORA_INHERITED_MESSAGE(Message);
    // The last control has left: the host has nothing more to do.
    if (!Message.LParam && GetControlCount() == 0 && !FComponentState.Contains(csDestroying) && HandleAllocated())
        Release();
}

// ---- TControl's floating and docking

TClass TControl::GetFloatingDockSiteClass() const {
    return FFloatingDockSiteClass ? FFloatingDockSiteClass : TCustomDockForm::StaticClass();
}

// The recorded site counts only while it is still the parent; after a plain SetParent elsewhere it
// is stale and the answer is null.
TWinControl* TControl::GetHostDockSite() const { return FHostDockSite == FParent ? FHostDockSite : nullptr; }

bool TControl::GetFloating() const {
    TWinControl* host = GetHostDockSite();
    // The host must have been made for this control and hold nothing else. A control docked into
    // another control's floating window is therefore not floating, and neither is the first one
    // once it has company.
    return host && host->GetOwner() == this && dynamic_cast<TCustomDockForm*>(host) &&
           host->GetControlCount() == 1;
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
    TClass siteClass = GetFloatingDockSiteClass();
    if (!siteClass->InheritsFrom(TWinControl::StaticClass()) || !siteClass->CreateOwned)
        throw EInvalidOperation(Format(SInvalidDockSiteClass, {siteClass->ClassName()}));
    // This control becomes the owner of the host. The pointer guards the new object until it is
    // known to be a windowed control.
    std::unique_ptr<TObject> made(siteClass->CreateOwned(this));
    auto* host = dynamic_cast<TWinControl*>(made.get());
    if (!host) throw EInvalidOperation(Format(SInvalidDockSiteClass, {siteClass->ClassName()}));
    made.release();
    if (auto* form = dynamic_cast<TCustomForm*>(host)) form->AfterConstruction();
    host->SetBounds(ScreenPos.Left, ScreenPos.Top, ScreenPos.Width(), ScreenPos.Height());
    host->SetClientWidth(ScreenPos.Width());
    host->SetClientHeight(ScreenPos.Height());
    // The rectangle is the client area's: the frame goes round it.
    const TPoint client = host->ClientToScreen({0, 0});
    // Shifts the window by the offset between its corner and its client area. With ScreenPos.Left
    // 200 and the client area found at 208, the window moves to 192 and the client area lands on
    // 200.
    host->SetBounds(host->GetLeft() + ScreenPos.Left - client.X, host->GetTop() + ScreenPos.Top - client.Y,
                    host->GetWidth(), host->GetHeight());
    // A failed move must not leave an empty host behind.
    try {
        SetParent(host);
    } catch (...) {
        delete host;
        throw;
    }
    FHostDockSite = host;
    SetBounds(0, 0, host->GetClientWidth(), host->GetClientHeight());
    if (auto* form = dynamic_cast<TCustomForm*>(host))
        form->Show();
    else
        host->Show();
    DoEndDock(host, ScreenPos.Left, ScreenPos.Top);
    return true;
}

bool TControl::ManualDock(TWinControl* NewDockSite, TControl*, TAlign ControlSide) {
    if (!NewDockSite) {
        // No site means floating at the present place: a control with a parent is converted to
        // screen coordinates, one without uses its own Left and Top as they are.
        const TPoint origin = FParent ? ClientToScreen({0, 0}) : TPoint{FLeft, FTop};
        return ManualFloat(Bounds(origin.X, origin.Y, FWidth, FHeight));
    }
    SetParent(NewDockSite);
    if (ControlSide != alNone) SetAlign(ControlSide);
    FHostDockSite = NewDockSite;
    DoEndDock(NewDockSite, FLeft, FTop);
    return true;
}

void TControl::DoEndDock(TObject* Target, Integer X, Integer Y) {
    if (OnEndDock) OnEndDock(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
    if (OnStartDock) OnStartDock(this, DragObject);
}

// ---- docking by dragging

TWinControl* TDragDockObject::FindDockSite(TPoint Pos) const {
    TControl* under = FindDragTarget(Pos, false);
    for (TControl* c = under; c; c = c->GetParent()) {
        if (c == FControl) return nullptr; // not into itself
        auto* site = dynamic_cast<TWinControl*>(c);
        if (site && site->GetDockSite()) return site;
    }
    return nullptr;
}

TCursor TDragDockObject::GetDragCursor(bool, Integer, Integer) { return crDrag; }

void TDragDockObject::Finished(TObject* Target, Integer X, Integer Y, bool Accepted) {
    if (!FControl) return;
    // A cancelled drag moves nothing; the control is only told that it ended, with a null target.
    if (!Accepted) {
        FControl->DoEndDock(nullptr, X, Y);
        return;
    }
    if (auto* site = dynamic_cast<TWinControl*>(Target)) {
        FControl->ManualDock(site);
        return;
    }
    if (FControl->GetFloating()) {
        // Already alone in its floating window: the window moves.
        TWinControl* host = FControl->GetHostDockSite();
        const TPoint client = host->ClientToScreen({0, 0});
        // Puts the client area's corner at the drop point. A window at 100 with its client area at
        // 104, dropped at 300, goes to 296.
        host->SetBounds(host->GetLeft() + X - client.X, host->GetTop() + Y - client.Y, host->GetWidth(),
                        host->GetHeight());
        FControl->DoEndDock(host, X, Y);
        return;
    }
    FControl->ManualFloat(Bounds(X, Y, FControl->GetWidth(), FControl->GetHeight()));
}

} // namespace velmora
