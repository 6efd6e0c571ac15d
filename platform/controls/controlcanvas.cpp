/*
 * Lends a control's device context to a canvas and takes it back. CreateHandle borrows the context
 * and enters the canvas in a shared list; FreeHandle undoes both. FreeDeviceContexts sweeps that
 * list, passing over locked canvases. PaintOnCanvas instead sets a context handed in by its
 * caller, which is not entered in the list.
 */
#include "platform/controls/controlcanvas.h"

#include "platform/controls/control.h"
#include "platform/graphics/dc.h"
#include "platform/graphics/text.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// The canvases holding a device context.
std::vector<TControlCanvas*>& HoldingCanvases() {
    static std::vector<TControlCanvas*> list;
    return list;
}

} // namespace

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* AControl) {
    if (FControl == AControl) return;
    // Runs while FControl is still the old control, whose context this is; the next CreateHandle
    // then asks the new one.
    FreeHandle();
    FControl = AControl;
}

void TControlCanvas::CreateHandle() {
    if (!FControl) {
        TCanvas::CreateHandle();
        return;
    }
    if (!FDeviceContext) {
        FDeviceContext = FControl->GetDeviceContext(FWindowHandle);
        if (FDeviceContext) HoldingCanvases().push_back(this);
    }
    SetHandle(FDeviceContext);
    UpdateTextFlags();
}

void TControlCanvas::FreeHandle() {
    if (!FDeviceContext) return;
    // The canvas drops the handle first, so that it is not left holding a released context.
    SetHandle(nullptr);
    ReleaseDC(FWindowHandle, FDeviceContext);
    FDeviceContext = nullptr;
    FWindowHandle = nullptr;
    auto& list = HoldingCanvases();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TControlCanvas::UpdateTextFlags() {
    if (!FControl) return;
    Integer flags = GetTextFlags();
    if (FControl->UseRightToLeftReading())
        flags |= Integer(ETO_RTLREADING);
    else
        flags &= ~Integer(ETO_RTLREADING);
    SetTextFlags(flags);
}

void FreeDeviceContexts() {
    // A copy, because FreeHandle erases the canvas from the shared list, which would invalidate
    // the iterators of a loop over it.
    const std::vector<TControlCanvas*> list = HoldingCanvases();
    for (TControlCanvas* c : list)
        if (c->GetLockCount() == 0) c->FreeHandle();
}

void PaintOnCanvas(TControlCanvas* Canvas, HDC DC, const std::function<void()>& Paint) {
    Canvas->Lock();
    TControlGuard alive(Canvas->GetControl());
    try {
        Canvas->SetHandle(DC);
        Paint();
    } catch (...) {
        if (alive) {
            Canvas->SetHandle(nullptr);
            Canvas->Unlock();
        }
        throw;
    }
    if (!alive) return;
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
}

} // namespace velmora
