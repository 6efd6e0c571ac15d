/*
 * Answers the rich edit's OLE requests: it supplies storage for new objects, lets insertions and
 * data through, picks drop effects and shows the popup menu itself. In-place frames, container UI,
 * context help and custom clipboard data are declined with E_NOTIMPL. Menu requests depend on the
 * owner's BeforePopup, which is cleared once used.
 */
#include "richedit/kxricholecallback.h"

#include "richedit/kxriched.h"

#include "platform/controls/menus.h"
#include "platform/windows/mouse.h"

namespace velmora {

void* TRichEditOleCallback::QueryOwnInterface(const TIID& IID) {
    return IID == IID_IRichEditOleCallback ? static_cast<IRichEditOleCallback*>(this) : nullptr;
}

HRESULT TRichEditOleCallback::GetNewStorage(TComPtr<IStorage>& Storage) {
    Storage.Reset();
    // Each object gets its own compound file, held in memory.
    TComPtr<ILockBytes> bytes = CreateILockBytesOnMemory();
    if (!bytes) return E_OUTOFMEMORY;
    if (Failed(StgCreateDocfileOnILockBytes(bytes.Get(), STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                            Storage)))
        return E_OUTOFMEMORY;
    return S_OK;
}

HRESULT TRichEditOleCallback::GetInPlaceContext(TComPtr<IUnknown>& Frame, TComPtr<IUnknown>& Doc, Pointer) {
    Frame.Reset();
    Doc.Reset();
    return E_NOTIMPL;
}

HRESULT TRichEditOleCallback::ShowContainerUI(Boolean) { return E_NOTIMPL; }
HRESULT TRichEditOleCallback::QueryInsertObject(const TCLSID&, IStorage*, LONG) { return S_OK; }
HRESULT TRichEditOleCallback::DeleteObject(IOleObject*) { return S_OK; }
HRESULT TRichEditOleCallback::QueryAcceptData(IDataObject*, UINT&, DWORD, Boolean, Pointer) { return S_OK; }
HRESULT TRichEditOleCallback::ContextSensitiveHelp(Boolean) { return E_NOTIMPL; }

HRESULT TRichEditOleCallback::GetClipboardData(const TCharRange&, DWORD, TComPtr<IDataObject>& Data) {
    Data.Reset();
    return E_NOTIMPL;
}

// Ctrl+Shift wants a link, Ctrl a copy, anything else a move. A source offering only copy (1) with
// no key held fails the test against move (2), so Effect stays copy.
HRESULT TRichEditOleCallback::GetDragDropEffect(Boolean Drag, DWORD KeyState, DWORD& Effect) {
    if (Drag) return S_OK;
    const Boolean ctrl = KeyState & MK_CONTROL, shift = KeyState & MK_SHIFT;
    const DWORD wanted = ctrl && shift ? DROPEFFECT_LINK : ctrl ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
    if (Effect & wanted) Effect = wanted;
    return S_OK;
}

HRESULT TRichEditOleCallback::GetContextMenu(Word, IOleObject*, const TCharRange&, HMENU& Menu) {
    Menu = nullptr;
    auto* edit = dynamic_cast<TkxCustomRichEdit*>(FOwner);
    // The qualified call only checks that a menu is there, bypassing the edit's own GetPopupMenu,
    // which runs once the menu will be shown.
    if (!edit || !edit->BeforePopup || !edit->TControl::GetPopupMenu()) return S_OK;
    TPoint at;
    GetCursorPos(at);
    // brings the menu up to date with the selected object and its verbs
    TPopupMenu* menu = edit->GetPopupMenu();
    edit->BeforePopup = false;
    if (menu) menu->Popup(at.X, at.Y);
    return S_OK;
}

} // namespace velmora
