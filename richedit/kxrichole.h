// The rich edit's OLE interfaces (IRichEditOle, IRichEditOleCallback and
// the object record TREOBJECT, from the platform) and the two messages that
// fetch the interface and install the callback.
#pragma once

#include "platform/automation/richole.h"

namespace velmora {

// Sends EM_GETOLEINTERFACE; the reference is cleared first. Answers the
// message's result (0: failure).
LRESULT RichEdit_GetOleInterface(HWND Wnd, TComPtr<IRichEditOle>& RichEditOle);
// Sends EM_SETOLECALLBACK; answers the message's result (0: failure).
LRESULT RichEdit_SetOleCallback(HWND Wnd, IRichEditOleCallback* Callback);

} // namespace velmora
