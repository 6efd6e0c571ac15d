/*
 * Gives each rich edit window an OLE interface and an optional callback, kept in one map by window
 * handle. The text itself stores objects as RTF runs; live objects are loaded from those runs on
 * first use and found again by comparing the run's raw text. Any change to an object must
 * therefore update both the run in the window and the text remembered here. The hooks registered
 * at start-up connect the windows to this state, and a window's destruction closes its objects and
 * removes its entry.
 */
#include "platform/automation/richole.h"

#include "platform/automation/oleerrors.h"
#include "platform/automation/richobject.h"
#include "platform/classes/unitinit.h"
#include "platform/windows/window.h"

#include <map>
#include <vector>

namespace velmora {

namespace {

LRESULT Send(HWND Wnd, UINT Msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessage(Wnd, Msg, wp, lp); }

// The site of every object of one window: the objects ask it to save them.
class TRichEditSite : public TInterfacedObject, public IOleClientSite {
public:
    // Both requests are accepted without any action: the site neither saves nor shows the object.
    HRESULT SaveObject() override { return S_OK; }
    HRESULT ShowObject() override { return S_OK; }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IOleClientSite ? static_cast<IOleClientSite*>(this) : nullptr;
    }
};

// An object of the text, loaded, with the run it was loaded from.
struct TLiveObject {
    // The key by which LiveAt recognises the run; it must stay equal to the text held in the
    // window.
    std::string Raw;
    TComPtr<IOleObject> Object;
    TComPtr<IStorage> Storage;
    DWORD Aspect = DVASPECT_CONTENT;
};

class TRichEditOle : public TInterfacedObject, public IRichEditOle {
public:
    explicit TRichEditOle(HWND Wnd) : FWnd(Wnd), FSite(new TRichEditSite) {}
    ~TRichEditOle() override { Forget(); }

    // Breaks the object-to-site references before the window goes.
    void Forget() {
        // Close makes an object let go of its site. The list is empty afterwards, so the
        // destructor may call this again after Drop has done so.
        for (TLiveObject& L : FLive)
            if (L.Object)
                L.Object->Close(0);
        FLive.clear();
    }

    HRESULT GetClientSite(TComPtr<IOleClientSite>& Site) override {
        Site = FSite;
        return S_OK;
    }
    LONG GetObjectCount() override { return LONG(Send(FWnd, EM_GETOBJECTCOUNT)); }
    LONG GetLinkCount() override {
        LONG Links = 0;
        for (LONG I = 0, N = GetObjectCount(); I < N; ++I) {
            TREOBJECT O;
            // Goes through GetObject, so counting loads objects not yet live; one that cannot be
            // loaded is not counted.
            if (Succeeded(GetObject(I, O, REO_GETOBJ_NO_INTERFACES)) && (O.dwFlags & REO_LINK))
                ++Links;
        }
        return Links;
    }
    HRESULT GetObject(LONG Index, TREOBJECT& Object, DWORD Flags) override {
        LONG At = -1;
        if (Index == REO_IOB_SELECTION) {
            TCharRange Sel;
            Send(FWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Sel));
            // An object takes up one character, so the selection must be exactly that long: 5 to 6
            // means the object at 5.
            if (Sel.cpMax - Sel.cpMin != 1)
                return E_INVALIDARG;
            At = Sel.cpMin;
        } else if (Index == REO_IOB_USE_CP) {
            // Here the caller passes the position in through Object.cp.
            At = Object.cp;
        } else {
            At = LONG(Send(FWnd, EM_GETOBJECTPOSITION, WPARAM(Index)));
        }
        // A negative position, a place without an object and a run that fails to load all end here
        // as null.
        TLiveObject* L = LiveAt(At);
        if (!L)
            return E_INVALIDARG;
        Object.cp = At;
        L->Object->GetUserClassID(Object.clsid);
        Object.dvaspect = L->Aspect;
        Object.dwFlags = REO_RESIZABLE | (QueryAs<IOleLink>(L->Object) ? REO_LINK : 0);
        Object.sizel = TSize{0, 0};
        // Each pointer is filled only when its flag was given and is otherwise null, so nothing
        // from an earlier use of Object remains.
        Object.oleobj = (Flags & REO_GETOBJ_POLEOBJ) ? L->Object : TComPtr<IOleObject>();
        Object.stg = (Flags & REO_GETOBJ_PSTG) ? L->Storage : TComPtr<IStorage>();
        Object.olesite = (Flags & REO_GETOBJ_POLESITE) ? FSite : TComPtr<IOleClientSite>();
        return S_OK;
    }
    HRESULT InsertObject(const TREOBJECT& Object) override {
        if (!Object.oleobj)
            return E_INVALIDARG;
        TComPtr<IRichEditOleCallback> Callback = RichEditOleCallbackOf(FWnd);
        // Collapses the selection to the given position, so the object is inserted there. With
        // REO_CP_SELECTION the current selection is left for the insertion to replace.
        if (Object.cp != REO_CP_SELECTION)
            Send(FWnd, EM_SETSEL, WPARAM(Object.cp), LPARAM(Object.cp));
        if (Callback) {
            // Read after the selection was moved, so the callback hears the position where the
            // object will really go.
            TCharRange Sel;
            Send(FWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&Sel));
            // Anything but S_OK refuses the object, success codes such as S_FALSE included.
            if (Callback->QueryInsertObject(Object.clsid, Object.stg.Get(), Sel.cpMin) != S_OK)
                return E_FAIL;
        }
        TRichObject Run;
        // RichObjectOf reports failures by exception, while callers of this interface expect a
        // result code.
        try {
            Run = RichObjectOf(Object.oleobj.Get());
        } catch (const Exception&) {
            return E_FAIL;
        }
        // The stream reader takes a whole RTF document, so the object group is wrapped in a
        // minimal one.
        const std::string Rtf = "{\\rtf1 " + Run.Raw + "}";
        struct TCookie {
            // Points into locals of InsertObject. That holds because SendMessage returns only
            // after the streaming is finished.
            const std::string* S;
            std::size_t At;
        } Cookie{&Rtf, 0};
        TEditStream Es;
        Es.dwCookie = reinterpret_cast<DWORD_PTR>(&Cookie);
        Es.pfnCallback = [](DWORD_PTR C, Byte* Buf, LONG Cb, LONG* Pcb) -> DWORD {
            auto* K = reinterpret_cast<TCookie*>(C);
            // Hands out what was asked for or what is left: 10000 characters in requests of 4096
            // go as 4096, 4096, 1808 and then 0, which marks the end.
            const std::size_t N = std::min<std::size_t>(std::size_t(Cb), K->S->size() - K->At);
            std::copy_n(K->S->data() + K->At, N, Buf);
            K->At += N;
            *Pcb = LONG(N);
            return 0;
        };
        if (Send(FWnd, EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&Es)) <= 0 || Es.dwError)
            return E_FAIL;
        // Set after the insertion has succeeded, so a refused object keeps the site it had.
        Object.oleobj->SetClientSite(FSite.Get());
        // Remembered under the run's text, so LiveAt finds this very object instead of loading a
        // second one from the run.
        FLive.push_back({Run.Raw, Object.oleobj, Object.stg, Object.dvaspect});
        return S_OK;
    }
    HRESULT ConvertObject(LONG, const TCLSID&, const String&) override { return E_NOTIMPL; }
    HRESULT ActivateAs(const TCLSID&, const TCLSID&) override { return E_NOTIMPL; }
    HRESULT SetHostNames(const String&, const String&) override { return S_OK; }
    HRESULT SetLinkAvailable(LONG, Boolean) override { return E_NOTIMPL; }
    HRESULT SetDvaspect(LONG Index, DWORD Aspect) override {
        TREOBJECT O;
        HRESULT Hr = GetObject(Index, O, REO_GETOBJ_NO_INTERFACES);
        if (Failed(Hr))
            return Hr;
        // GetObject has just made the object at this position live, so this finds it. The pointer
        // refers into FLive and must not be kept across an insertion there.
        TLiveObject* L = LiveAt(O.cp);
        L->Aspect = Aspect;
        // the object's cache changed with its aspect: its run keeps it
        TRichObject Run;
        try {
            Run = RichObjectOf(L->Object.Get());
        } catch (const Exception&) {
            return E_FAIL;
        }
        // Brought up to date before the window gets the new run, so that LiveAt matches it to this
        // object.
        L->Raw = Run.Raw;
        return Send(FWnd, EM_SETOBJECTRUN, WPARAM(O.cp), reinterpret_cast<LPARAM>(&Run)) ? S_OK : E_FAIL;
    }
    HRESULT HandsOffStorage(LONG) override { return S_OK; }
    HRESULT SaveCompleted(LONG, IStorage*) override { return S_OK; }
    HRESULT InPlaceDeactivate() override { return S_OK; }
    HRESULT ContextSensitiveHelp(Boolean) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(const TCharRange&, DWORD, TComPtr<IDataObject>& Data) override {
        Data.Reset();
        return E_NOTIMPL;
    }
    HRESULT ImportDataObject(IDataObject*, UINT, Pointer) override { return E_NOTIMPL; }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        return IID == IID_IRichEditOle ? static_cast<IRichEditOle*>(this) : nullptr;
    }

private:
    // The live object of the run at At, loaded when it is new.
    TLiveObject* LiveAt(LONG At) {
        // Answers a pointer into FLive that holds only until the list next changes, since growing
        // may move the elements.
        if (At < 0)
            return nullptr;
        TRichObject Run;
        if (!Send(FWnd, EM_GETOBJECTRUN, WPARAM(At), reinterpret_cast<LPARAM>(&Run)))
            return nullptr;
        for (TLiveObject& L : FLive)
            if (L.Raw == Run.Raw)
                return &L;
        TLiveObject L;
        L.Raw = Run.Raw;
        if (Failed(OleObjectOf(Run, FSite.Get(), L.Object, &L.Storage)) || !L.Object)
            return nullptr;
        // Added only once loaded, so a run that failed is tried again at the next call.
        FLive.push_back(L);
        return &FLive.back();
    }

    HWND FWnd;
    TComPtr<IOleClientSite> FSite;
    std::vector<TLiveObject> FLive;
};

// The two parts are independent: a window may have a callback before anyone has asked for its
// interface, and the other way round.
struct TWindowOle {
    TComPtr<TRichEditOle> Ole;
    TComPtr<IRichEditOleCallback> Callback;
};

std::map<HWND, TWindowOle>& States() {
    // Built on first use, so it does not depend on the order in which static data is set up.
    static std::map<HWND, TWindowOle> States;
    return States;
}

void Drop(HWND Wnd) {
    auto It = States().find(Wnd);
    if (It == States().end())
        return;
    // Taken out of the map before the objects are closed, so calls made during the closing no
    // longer find the window's entry. Forget is called explicitly because outside references can
    // outlive this one.
    TWindowOle State = std::move(It->second);
    States().erase(It);
    if (State.Ole)
        State.Ole->Forget();
}

} // namespace

TComPtr<IRichEditOleCallback> RichEditOleCallbackOf(HWND Wnd) {
    // Looks up without creating, so asking about an unknown window adds no entry.
    auto It = States().find(Wnd);
    return It == States().end() ? TComPtr<IRichEditOleCallback>() : It->second.Callback;
}

void ResetRichEditOle() {
    // Starts from the beginning each time, because Drop erases the entry and with it the iterator.
    while (!States().empty())
        Drop(States().begin()->first);
}

VELMORA_INITIALIZATION(richole, 430) {
    TRichEditOleHooks Hooks;
    Hooks.GetInterface = [](HWND Wnd) -> IRichEditOle* {
        // Creates the entry when the window has none; the interface is made at the first request
        // and reused afterwards.
        TWindowOle& S = States()[Wnd];
        if (!S.Ole)
            S.Ole = TComPtr<TRichEditOle>(new TRichEditOle(Wnd));
        S.Ole->AddRef(); // the caller's reference
        return S.Ole.Get();
    };
    Hooks.SetCallback = [](HWND Wnd, IRichEditOleCallback* Callback) {
        States()[Wnd].Callback = TComPtr<IRichEditOleCallback>(Callback);
        return true;
    };
    Hooks.ContextMenu = [](HWND Wnd, Word SelectionType, TCharRange Selection) {
        TComPtr<IRichEditOleCallback> Callback = RichEditOleCallbackOf(Wnd);
        if (!Callback)
            return false;
        TComPtr<IOleObject> Object;
        if (SelectionType & SEL_OBJECT) {
            TREOBJECT O;
            // The object is looked up at the start of the selection. If none can be loaded there,
            // the callback is still asked, with a null object.
            O.cp = Selection.cpMin;
            auto It = States().find(Wnd);
            if (It != States().end() && It->second.Ole &&
                Succeeded(It->second.Ole->GetObject(REO_IOB_USE_CP, O, REO_GETOBJ_POLEOBJ)))
                Object = O.oleobj;
        }
        HMENU Menu = nullptr;
        Callback->GetContextMenu(SelectionType, Object.Get(), Selection, Menu);
        // the window shows no menu of its own: a callback's menu would be
        // a system menu handle, which this platform's callbacks never give
        return true;
    };
    Hooks.DragDropEffect = [](HWND Wnd, Boolean Drag, DWORD KeyState, DWORD Effect) {
        TComPtr<IRichEditOleCallback> Callback = RichEditOleCallbackOf(Wnd);
        if (Callback)
            Callback->GetDragDropEffect(Drag, KeyState, Effect);
        // The effect as the callback leaves it, or as given when there is no callback.
        return Effect;
    };
    // Closes the window's objects and forgets its state, so a later window with the same handle
    // starts fresh.
    Hooks.Destroyed = [](HWND Wnd) { Drop(Wnd); };
    SetRichEditOleHooks(std::move(Hooks));
}

} // namespace velmora
