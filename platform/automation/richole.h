// The rich edit's OLE interfaces: IRichEditOle, which a program asks a rich
// edit window for (EM_GETOLEINTERFACE) to reach the objects of its text, and
// IRichEditOleCallback, the container side a program installs in the window
// (EM_SETOLECALLBACK) and the window calls back. TREOBJECT describes one
// object; its interface members are counted references, so a copy holds
// its own.
//
// The window's IRichEditOle keeps the objects of the text live while the
// window exists: an object read from its run is loaded once (with the
// window's client site) and answered again until its run changes, and a
// change of its aspect is saved back into the run.
#pragma once

#include "platform/automation/oleobject.h"
#include "platform/richtext/richole_hooks.h"

namespace velmora {

inline constexpr TIID IID_IRichEditOle{0x00020D00, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IRichEditOleCallback{0x00020D03, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Object indexes: the selected object, or the one at TREOBJECT.cp.
inline constexpr LONG REO_IOB_SELECTION = -1;
inline constexpr LONG REO_IOB_USE_CP = -2;
// What GetObject fills besides the plain members.
inline constexpr DWORD REO_GETOBJ_NO_INTERFACES = 0;
inline constexpr DWORD REO_GETOBJ_POLEOBJ = 1;
inline constexpr DWORD REO_GETOBJ_PSTG = 2;
inline constexpr DWORD REO_GETOBJ_POLESITE = 4;
inline constexpr DWORD REO_GETOBJ_ALL_INTERFACES = 7;
inline constexpr LONG REO_CP_SELECTION = -1;
// dwFlags
inline constexpr DWORD REO_RESIZABLE = 0x00000001;
inline constexpr DWORD REO_DYNAMICSIZE = 0x00000008;
inline constexpr DWORD REO_BLANK = 0x00000010;
inline constexpr DWORD REO_OPEN = 0x04000000;
inline constexpr DWORD REO_LINK = 0x80000000;
// Why data is offered (QueryAcceptData, GetClipboardData).
inline constexpr DWORD RECO_PASTE = 0;
inline constexpr DWORD RECO_DROP = 1;
inline constexpr DWORD RECO_COPY = 2;
inline constexpr DWORD RECO_CUT = 3;
inline constexpr DWORD RECO_DRAG = 4;

struct TREOBJECT {
    DWORD cbStruct = sizeof(TREOBJECT);
    LONG cp = 0;
    TCLSID clsid;
    TComPtr<IOleObject> oleobj;
    TComPtr<IStorage> stg;
    TComPtr<IOleClientSite> olesite;
    TSize sizel;
    DWORD dvaspect = DVASPECT_CONTENT;
    DWORD dwFlags = 0;
    DWORD dwUser = 0;
};
using REOBJECT = TREOBJECT;

class IRichEditOle : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IRichEditOle;
    virtual HRESULT GetClientSite(TComPtr<IOleClientSite>& Site) = 0;
    virtual LONG GetObjectCount() = 0;
    virtual LONG GetLinkCount() = 0;
    // Object Index (or REO_IOB_SELECTION, REO_IOB_USE_CP); E_INVALIDARG
    // when there is none.
    virtual HRESULT GetObject(LONG Index, TREOBJECT& Object, DWORD Flags) = 0;
    // The object at Object.cp (REO_CP_SELECTION: in place of the selection).
    virtual HRESULT InsertObject(const TREOBJECT& Object) = 0;
    virtual HRESULT ConvertObject(LONG Index, const TCLSID& NewClass, const String& UserType) = 0;
    virtual HRESULT ActivateAs(const TCLSID& Class, const TCLSID& As) = 0;
    virtual HRESULT SetHostNames(const String& App, const String& Object) = 0;
    virtual HRESULT SetLinkAvailable(LONG Index, Boolean Available) = 0;
    virtual HRESULT SetDvaspect(LONG Index, DWORD Aspect) = 0;
    virtual HRESULT HandsOffStorage(LONG Index) = 0;
    virtual HRESULT SaveCompleted(LONG Index, IStorage* Storage) = 0;
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT ContextSensitiveHelp(Boolean EnterMode) = 0;
    virtual HRESULT GetClipboardData(const TCharRange& Range, DWORD Reco, TComPtr<IDataObject>& Data) = 0;
    virtual HRESULT ImportDataObject(IDataObject* Data, UINT Format, Pointer MetaPict) = 0;
};

class IRichEditOleCallback : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IRichEditOleCallback;
    virtual HRESULT GetNewStorage(TComPtr<IStorage>& Storage) = 0;
    // In-place activation is not offered by this platform: the frame and
    // document are opaque and always come back null.
    virtual HRESULT GetInPlaceContext(TComPtr<IUnknown>& Frame, TComPtr<IUnknown>& Doc, Pointer FrameInfo) = 0;
    virtual HRESULT ShowContainerUI(Boolean Show) = 0;
    virtual HRESULT QueryInsertObject(const TCLSID& Class, IStorage* Storage, LONG Position) = 0;
    virtual HRESULT DeleteObject(IOleObject* Object) = 0;
    virtual HRESULT QueryAcceptData(IDataObject* Data, UINT& Format, DWORD Reco, Boolean Really,
                                    Pointer MetaPict) = 0;
    virtual HRESULT ContextSensitiveHelp(Boolean EnterMode) = 0;
    virtual HRESULT GetClipboardData(const TCharRange& Range, DWORD Reco, TComPtr<IDataObject>& Data) = 0;
    virtual HRESULT GetDragDropEffect(Boolean Drag, DWORD KeyState, DWORD& Effect) = 0;
    virtual HRESULT GetContextMenu(Word SelectionType, IOleObject* Object, const TCharRange& Range,
                                   HMENU& Menu) = 0;
};

// The callback installed in the window, or null (for tests and the window's
// own calls).
TComPtr<IRichEditOleCallback> RichEditOleCallbackOf(HWND Wnd);
// Forgets every window's OLE state (the tests' reset).
void ResetRichEditOle();

} // namespace velmora
