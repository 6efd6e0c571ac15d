// The rich edit window's way to its OLE side. The OLE stand-in lives above
// the rich text (platform/automation), so the window only forwards: it
// answers EM_GETOLEINTERFACE and EM_SETOLECALLBACK, asks the container's
// callback for the context menu on a right click and for the effect of a
// drop, through the hooks the OLE side installs here. Without hooks the
// window has no OLE: both messages answer 0.
#pragma once

#include "platform/richtext/richedit_messages.h"

#include <functional>
#include <string>

namespace velmora {

class IRichEditOle;
class IRichEditOleCallback;

struct TRichEditOleHooks {
    // A counted reference to the window's OLE interface, or null.
    std::function<IRichEditOle*(HWND Wnd)> GetInterface;
    // Installs (null: removes) the container callback; answers success.
    std::function<Boolean(HWND Wnd, IRichEditOleCallback* Callback)> SetCallback;
    // The right button was released: whether a callback took the request
    // for a context menu (the window then shows none of its own).
    std::function<Boolean(HWND Wnd, Word SelectionType, TCharRange Selection)> ContextMenu;
    // The effect a drop gets: the callback may narrow Effect (DROPEFFECT_).
    std::function<DWORD(HWND Wnd, Boolean Drag, DWORD KeyState, DWORD Effect)> DragDropEffect;
    // The window is gone.
    std::function<void(HWND Wnd)> Destroyed;
};

void SetRichEditOleHooks(TRichEditOleHooks Hooks);
const TRichEditOleHooks& RichEditOleHooks();

inline constexpr DWORD DROPEFFECT_NONE = 0;
inline constexpr DWORD DROPEFFECT_COPY = 1;
inline constexpr DWORD DROPEFFECT_MOVE = 2;
inline constexpr DWORD DROPEFFECT_LINK = 4;

// This platform's own messages for the embedded objects of the text:
// EM_GETOBJECTCOUNT answers how many there are; EM_GETOBJECTPOSITION takes
// an index and answers the object's character position (-1 past the last);
// EM_GETOBJECTRUN copies the object at position wParam into the TRichObject
// at lParam (FALSE when there is none); EM_SETOBJECTRUN replaces it by the
// one at lParam, keeping its character format.
inline constexpr UINT EM_GETOBJECTCOUNT = WM_USER + 1027;
inline constexpr UINT EM_GETOBJECTPOSITION = WM_USER + 1028;
inline constexpr UINT EM_GETOBJECTRUN = WM_USER + 1029;
inline constexpr UINT EM_SETOBJECTRUN = WM_USER + 1030;

// Data dropped on the window at ClientPoint (RTF, objects included) with
// the keys of KeyState held and the source allowing Allowed: the callback
// decides the effect; unless it is none the RTF goes in at the character
// under the point and is selected. Answers the effect, which tells a moving
// source to remove its copy.
DWORD RichEditDrop(HWND Wnd, const std::string& Rtf, TPoint ClientPoint, DWORD KeyState, DWORD Allowed);

} // namespace velmora
