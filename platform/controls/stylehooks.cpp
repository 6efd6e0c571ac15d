/*
 * Draws edits and list boxes in the colours of the active style and ties the two hook classes to
 * their control classes. The base hook takes over non-client painting and passes on whether the
 * control has the focus; the derived hooks add background erasing, filling the client area with
 * one solid colour. Both paths ask StylesPart, which reads the control's StyleElements at each
 * paint. The registrations made at start-up are undone pair by pair at shut-down.
 */
#include "platform/controls/stylehooks.h"

#include "platform/classes/unitinit.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/windowclasses/ncpaint.h"
#include "platform/windows/focus.h"
#include "platform/windows/geometry.h"

namespace velmora {

TScrollingStyleHook::TScrollingStyleHook(TComponent* AControl) : TStyleHook(AControl) { SetOverridePaintNC(true); }

TWinControl* TScrollingStyleHook::Control() const { return dynamic_cast<TWinControl*>(GetControl()); }

// When the hook's control is no TWinControl the answer is false, so PaintNC then asks for an
// unstyled border.
bool TScrollingStyleHook::StylesPart(Integer Element) const {
    TWinControl* c = Control();
    return c && c->GetStyleElements().Contains(TStyleElement(Element));
}

void TScrollingStyleHook::PaintNC(TCanvas*) {
    if (!GetHandle()) return;
    PaintControlNonClient(GetHandle(), GetFocus() == GetHandle(), StylesPart(seBorder));
}

namespace {

void FillClient(HWND Wnd, TCanvas* Canvas, TColor Color) {
    TRect r;
    GetClientRect(Wnd, r);
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(Color);
    Canvas->FillRect(r);
}

} // namespace

TEditStyleHook::TEditStyleHook(TComponent* AControl) : TScrollingStyleHook(AControl) { SetOverrideEraseBkgnd(true); }

void TEditStyleHook::PaintBackground(TCanvas* Canvas) {
    TWinControl* c = Control();
    // Without a window there is no client rectangle to fill.
    if (!c || !GetHandle()) return;
    FillClient(GetHandle(), Canvas,
               StylesPart(seClient) ? StyleServices()->GetStyleColor(scEdit) : c->GetColor());
}

TListBoxStyleHook::TListBoxStyleHook(TComponent* AControl) : TScrollingStyleHook(AControl) {
    SetOverrideEraseBkgnd(true);
}

void TListBoxStyleHook::PaintBackground(TCanvas* Canvas) {
    TWinControl* c = Control();
    if (!c || !GetHandle()) return;
    FillClient(GetHandle(), Canvas,
               StylesPart(seClient) ? StyleServices()->GetStyleColor(scListBox) : c->GetColor());
}

VELMORA_INITIALIZATION(stylehooks, 410) {
    TCustomStyleEngine::RegisterStyleHook(TCustomEdit::StaticClass(), TEditStyleHook::StaticClass());
    TCustomStyleEngine::RegisterStyleHook(TCustomListBox::StaticClass(), TListBoxStyleHook::StaticClass());
}

// The pairs must match those registered above, so a new hook needs a line in both blocks.
VELMORA_FINALIZATION(stylehooks) {
    TCustomStyleEngine::UnRegisterStyleHook(TCustomEdit::StaticClass(), TEditStyleHook::StaticClass());
    TCustomStyleEngine::UnRegisterStyleHook(TCustomListBox::StaticClass(), TListBoxStyleHook::StaticClass());
}

} // namespace velmora
