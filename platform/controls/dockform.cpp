#include "platform/controls/dockform.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

VELMORA_MESSAGES(TCustomDockForm) { m.On(CM_CONTROLLISTCHANGE, &TCustomDockForm::CMControlListChange); }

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

void TCustomDockForm::CMControlListChange(TMessage& Message) {
    VELMORA_INHERITED_MESSAGE(Message);
    // The last control has left: the host has nothing more to do.
    if (!Message.LParam && GetControlCount() == 0 && !FComponentState.Contains(csDestroying) && HandleAllocated())
        Release();
}

// ---- TControl's floating and docking

TClass TControl::GetFloatingDockSiteClass() const {
    return FFloatingDockSiteClass ? FFloatingDockSiteClass : TCustomDockForm::StaticClass();
}

TWinControl* TControl::GetHostDockSite() const { return FHostDockSite == FParent ? FHostDockSite : nullptr; }

bool TControl::GetFloating() const {
    TWinControl* host = GetHostDockSite();
    return host && host->GetOwner() == this && dynamic_cast<TCustomDockForm*>(host) &&
           host->GetControlCount() == 1;
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
    TClass siteClass = GetFloatingDockSiteClass();
    if (!siteClass->InheritsFrom(TWinControl::StaticClass()) || !siteClass->CreateOwned)
        throw EInvalidOperation(Format(SInvalidDockSiteClass, {siteClass->ClassName()}));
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
    host->SetBounds(host->GetLeft() + ScreenPos.Left - client.X, host->GetTop() + ScreenPos.Top - client.Y,
                    host->GetWidth(), host->GetHeight());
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

} // namespace velmora
