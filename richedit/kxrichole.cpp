/*
 * Wraps two rich edit window messages: one fetches the control's OLE interface, the other installs
 * a callback.
 */
#include "richedit/kxrichole.h"

#include "platform/windows/window.h"

namespace velmora {

LRESULT RichEdit_GetOleInterface(HWND Wnd, TComPtr<IRichEditOle>& RichEditOle) {
    RichEditOle.Reset();
    // Starts as null so that a failed message leaves RichEditOle empty.
    IRichEditOle* raw = nullptr;
    const LRESULT result = SendMessage(Wnd, EM_GETOLEINTERFACE, 0, reinterpret_cast<LPARAM>(&raw));
    // the message hands over a counted reference
    RichEditOle = TComPtr<IRichEditOle>::Attach(raw);
    return result;
}

LRESULT RichEdit_SetOleCallback(HWND Wnd, IRichEditOleCallback* Callback) {
    return SendMessage(Wnd, EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(Callback));
}

} // namespace velmora
