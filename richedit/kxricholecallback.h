// TRichEditOleCallback: the container side of the rich edit's OLE objects,
// which the control installs in its window. Every object may be inserted and
// every paste or drop is accepted as offered; a drop's effect follows the
// keys held; the context menu is the owner's popup menu, shown only when a
// mouse press has asked for it (the owner's BeforePopup).
#pragma once

#include "richedit/kxrichole.h"

namespace velmora {

class TComponent;

class TRichEditOleCallback : public TInterfacedObject, public IRichEditOleCallback {
public:
    explicit TRichEditOleCallback(TComponent* AOwner) : FOwner(AOwner) {}

    HRESULT GetNewStorage(TComPtr<IStorage>& Storage) override;
    HRESULT GetInPlaceContext(TComPtr<IUnknown>& Frame, TComPtr<IUnknown>& Doc, Pointer FrameInfo) override;
    HRESULT ShowContainerUI(Boolean Show) override;
    HRESULT QueryInsertObject(const TCLSID& Class, IStorage* Storage, LONG Position) override;
    HRESULT DeleteObject(IOleObject* Object) override;
    HRESULT QueryAcceptData(IDataObject* Data, UINT& Format, DWORD Reco, Boolean Really, Pointer MetaPict) override;
    HRESULT ContextSensitiveHelp(Boolean EnterMode) override;
    HRESULT GetClipboardData(const TCharRange& Range, DWORD Reco, TComPtr<IDataObject>& Data) override;
    HRESULT GetDragDropEffect(Boolean Drag, DWORD KeyState, DWORD& Effect) override;
    HRESULT GetContextMenu(Word SelectionType, IOleObject* Object, const TCharRange& Range, HMENU& Menu) override;

    // The rich edit; not a counted reference (the rich edit holds this).
    TComponent* FOwner;

protected:
    void* QueryOwnInterface(const TIID& IID) override;
};

} // namespace velmora
