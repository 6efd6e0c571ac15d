/*
 * Completes a notification's header in the caller's record, then hands its address to the parent
 * and returns the parent's answer.
 */
#include "platform/windowclasses/commctrl.h"

#include "platform/windows/window.h"

namespace velmora {

LRESULT NotifyParent(HWND Wnd, UINT Code, TNMHdr& Hdr) {
    Hdr.hwndFrom = Wnd;
    Hdr.idFrom = UINT_PTR(GetDlgCtrlID(Wnd));
    Hdr.code = Code;
    const HWND parent = GetParent(Wnd);
    return parent ? SendMessage(parent, WM_NOTIFY, Hdr.idFrom, reinterpret_cast<LPARAM>(&Hdr)) : 0;
}

} // namespace velmora
