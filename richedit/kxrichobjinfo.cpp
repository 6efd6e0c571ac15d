/*
 * Answers the object-properties dialog's questions about one object in a rich edit and carries out
 * the changes made there. Each information object works on its own copy of the TREOBJECT record;
 * SetViewInfo passes that copy's dvaspect by reference to OleSetDrawAspect, so a later GetViewInfo
 * answers the new aspect. The link object sends its reads and edits to the IOleLink fetched at
 * construction. Link updates and opening run through Guarded, which keeps exceptions from crossing
 * back into the dialog.
 */
#include "richedit/kxrichobjinfo.h"

#include "richedit/kxriched.h"

#include "platform/automation/oleerrors.h"
#include "platform/rtl/format.h"
#include "platform/rtl/resstrings.h"
#include "platform/rtl/strutils.h"
#include "platform/windows/application.h"
#include "platform/windows/services.h"

namespace velmora {

namespace {

// A null object gives an empty string, so callers can pass FReObject.oleobj unchecked.
String UserType(IOleObject* Object, Integer Form) {
    String name;
    if (Object) Object->GetUserType(Form, name);
    return name;
}

// The link errors the dialog reports: a message box with the error icon.
void LinkError(const String& Text) {
    if (Application) Application->MessageBox(Text, SLinkProperties, MB_ICONERROR);
}

// Runs Action; what it raises goes to the application's exception handler.
template <class F>
void Guarded(F Action) {
    try {
        Action();
    } catch (...) {
        // Without an Application the exception ends here unreported; either way the caller carries
        // on.
        if (Application) Application->HandleException(nullptr);
    }
}

} // namespace

// Content (1) to icon (4) runs Cache, SetData, EnumCache and Uncache in that order; icon to icon
// only replaces the picture through SetData; content to content goes straight to Update. The new
// entry is made before the old ones go, so a failure on the way leaves the old presentation
// cached.
HRESULT OleSetDrawAspect(IOleObject* Object, Boolean Iconic, std::shared_ptr<const TIconPicture> MetaPict,
                         DWORD& Aspect) {
    if (!Object) return E_POINTER;
    const DWORD oldAspect = Aspect;
    const DWORD newAspect = Iconic ? DVASPECT_ICON : DVASPECT_CONTENT;
    // ADVF_NODATA because the icon picture is supplied by SetData below instead of being asked of
    // the object.
    const DWORD advise = Iconic ? ADVF_NODATA : ADVF_PRIMEFIRST;
    HRESULT hr = S_OK;
    if (newAspect != oldAspect || newAspect == DVASPECT_ICON) {
        TComPtr<IOleCache> cache = QueryAs<IOleCache>(Object);
        if (!cache) return E_NOINTERFACE;
        if (newAspect != oldAspect) {
            DWORD connection = 0;
            hr = cache->Cache(TFormatEtc{0, newAspect, -1, 0}, advise, connection);
        }
        if (Succeeded(hr) && newAspect == DVASPECT_ICON) {
            std::shared_ptr<const TIconPicture> picture = MetaPict;
            TCLSID cls;
            if (!picture && Succeeded(Object->GetUserClassID(cls))) picture = OleGetIconOfClass(cls, String());
            TStgMedium medium;
            medium.Tymed = TYMED_MFPICT;
            medium.Picture = picture;
            hr = cache->SetData(TFormatEtc{CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, medium);
        }
        if (Succeeded(hr) && newAspect != oldAspect) {
            std::vector<TStatData> entries;
            hr = cache->EnumCache(entries);
            for (const TStatData& entry : entries)
                if (Succeeded(hr) && entry.Format.Aspect == oldAspect) cache->Uncache(entry.Connection);
        }
    }
    // Aspect is written only when the cache steps have succeeded. An icon needs no Update, since
    // its picture was just stored.
    if (Succeeded(hr)) {
        Aspect = newAspect;
        if (newAspect != DVASPECT_ICON) hr = Object->Update();
    }
    return hr;
}

std::shared_ptr<const TIconPicture> GetIconMetaPict(IOleObject* Object, DWORD Aspect) {
    // A missing data object, a failing GetData or an empty medium falls through to the class icon.
    if (Aspect == DVASPECT_ICON) {
        if (TComPtr<IDataObject> data = QueryAs<IDataObject>(Object)) {
            TStgMedium medium;
            if (Succeeded(data->GetData(TFormatEtc{CF_METAFILEPICT, DVASPECT_ICON, -1, TYMED_MFPICT}, medium)) &&
                medium.Picture)
                return medium.Picture;
        }
    }
    TCLSID cls;
    if (!Object) throw EOleSysError(String(), E_POINTER);
    OleCheck(Object->GetUserClassID(cls));
    auto picture = OleGetIconOfClass(cls, UserType(Object, USERCLASSTYPE_FULL));
    if (!picture) throw EOleSysError(String(), REGDB_E_CLASSNOTREG);
    return picture;
}

// ---- TkxOleUIObjInfo

void* TkxOleUIObjInfo::QueryOwnInterface(const TIID& IID) {
    // The result is a void pointer, so the cast must first select the interface's base; a bare
    // this could point at a different base of the object.
    return IID == IID_IOleUIObjInfo ? static_cast<IOleUIObjInfo*>(this) : nullptr;
}

HRESULT TkxOleUIObjInfo::GetObjectInfo(DWORD, DWORD* Size, Char** Label, Char** Type, Char** ShortType,
                                       Char** Location) {
    IOleObject* object = FReObject.oleobj.Get();
    // The size isn't measured; -1 is answered instead.
    if (Size) *Size = DWORD(-1);
    if (Label) *Label = CoTaskMemString(UserType(object, USERCLASSTYPE_FULL));
    if (Type) *Type = CoTaskMemString(UserType(object, USERCLASSTYPE_FULL));
    if (ShortType) *ShortType = CoTaskMemString(UserType(object, USERCLASSTYPE_SHORT));
    // With title "Letter" and application "Editor" the location reads "Letter - Editor"; a blank
    // title leaves just "Editor".
    if (Location) {
        const String app = Application ? Application->GetTitle() : String();
        const String title = FRichEdit ? FRichEdit->GetTitle() : String();
        *Location = CoTaskMemString(Trim(title).empty() ? app : Format(u"%s - %s", {title, app}));
    }
    return S_OK;
}

HRESULT TkxOleUIObjInfo::GetConvertInfo(DWORD, TCLSID* ClassID, Word*, TCLSID*, TCLSID**, Cardinal*) {
    if (ClassID && FReObject.oleobj) FReObject.oleobj->GetUserClassID(*ClassID);
    return S_OK;
}

HRESULT TkxOleUIObjInfo::ConvertObject(DWORD, const TCLSID&) { return E_NOTIMPL; }

HRESULT TkxOleUIObjInfo::GetViewInfo(DWORD, std::shared_ptr<const TIconPicture>* MetaPict, DWORD* Aspect,
                                     Integer* Scale) {
    // An object shown as content still gets a picture here, its class's icon.
    if (MetaPict) *MetaPict = GetIconMetaPict(FReObject.oleobj.Get(), FReObject.dvaspect);
    if (Aspect) *Aspect = FReObject.dvaspect;
    if (Scale) *Scale = 0;
    return S_OK;
}

HRESULT TkxOleUIObjInfo::SetViewInfo(DWORD, std::shared_ptr<const TIconPicture> MetaPict, DWORD Aspect, Integer,
                                     Boolean) {
    IRichEditOle* ole = FRichEdit ? FRichEdit->GetRichEditOle() : nullptr;
    if (!ole) return E_NOTIMPL;
    // Any aspect other than content or icon, such as 0, keeps the current choice.
    Boolean iconic = FReObject.dvaspect == DVASPECT_ICON;
    if (Aspect == DVASPECT_CONTENT) iconic = false;
    else if (Aspect == DVASPECT_ICON) iconic = true;
    // In-place editing has to end before the presentation under it is switched.
    ole->InPlaceDeactivate();
    const HRESULT hr = OleSetDrawAspect(FReObject.oleobj.Get(), iconic, MetaPict, FReObject.dvaspect);
    // REO_IOB_SELECTION addresses the selected object, so the selection must still be the object
    // held in FReObject.
    if (Succeeded(hr)) ole->SetDvaspect(REO_IOB_SELECTION, FReObject.dvaspect);
    return hr;
}

// ---- TkxOleUILinkInfo

TkxOleUILinkInfo::TkxOleUILinkInfo(TkxCustomRichEdit* RichEdit, const TREOBJECT& ReObject)
    : FReObject(ReObject), FRichEdit(RichEdit), FOleLink(QueryAs<IOleLink>(ReObject.oleobj)) {
    // The link methods dereference FOleLink without a test, so construction must not succeed
    // without it.
    if (!FOleLink) throw EOleSysError(String(), E_NOINTERFACE);
}

void* TkxOleUILinkInfo::QueryOwnInterface(const TIID& IID) {
    return IID == IID_IOleUILinkInfo ? static_cast<IOleUILinkInfo*>(this) : nullptr;
}

// The dialog starts with 0 and stops when it gets 0 back. Setting the low bit keeps the token
// nonzero even after the pointer is cut to a DWORD: a pointer ending in 1000 hex gives a token
// ending in 1001, and passing that token back gives 0.
DWORD TkxOleUILinkInfo::GetNextLink(DWORD Link) {
    // exactly one link: its token is the rich edit
    return Link == 0 ? DWORD(reinterpret_cast<std::uintptr_t>(FRichEdit) | 1) : 0;
}

HRESULT TkxOleUILinkInfo::SetLinkUpdateOptions(DWORD, DWORD Options) {
    const HRESULT hr = FOleLink->SetUpdateOptions(Options);
    // Only an accepted change marks the edit as modified.
    if (Succeeded(hr) && FRichEdit) FRichEdit->SetModified(true);
    return hr;
}

HRESULT TkxOleUILinkInfo::GetLinkUpdateOptions(DWORD, DWORD* Options) {
    DWORD value = 0;
    const HRESULT hr = FOleLink->GetUpdateOptions(value);
    if (Options) *Options = value;
    return hr;
}

HRESULT TkxOleUILinkInfo::SetLinkSource(DWORD, const String& DisplayName, Cardinal, Cardinal* Eaten,
                                        Boolean Validate) {
    if (!Validate) {
        LinkError(SInvalidLinkSource);
        return E_FAIL;
    }
    // A name of 300 characters reaches the link as its first 255.
    if (Failed(FOleLink->SetSourceDisplayName(DisplayName.substr(0, 255)))) return E_FAIL;
    if (Eaten) *Eaten = Cardinal(DisplayName.size());
    // The source has already changed by now, so a failing update goes to the exception handler but
    // doesn't turn the result into a failure.
    Guarded([&] { OleCheck(FReObject.oleobj->Update()); });
    return S_OK;
}

HRESULT TkxOleUILinkInfo::GetLinkSource(DWORD, Char** DisplayName, Cardinal* FileNameLength, Char** FullType,
                                        Char** ShortType, Boolean*, Boolean*) {
    if (DisplayName) {
        String name;
        FOleLink->GetSourceDisplayName(name);
        *DisplayName = CoTaskMemString(name);
    }
    // The length covers just the file part of the name. For a source made of the file "C:\a.xls"
    // and an item within it, the first part is the file moniker and the length is 8. It stays 0
    // when there is no moniker or the first part is no file.
    if (FileNameLength) {
        *FileNameLength = 0;
        TComPtr<IMoniker> moniker;
        if (Succeeded(FOleLink->GetSourceMoniker(moniker)) && moniker) {
            std::vector<TComPtr<IMoniker>> parts = moniker->Parts();
            TComPtr<IMoniker> first = parts.empty() ? moniker : parts.front();
            String name;
            if (first && first->IsFileMoniker() && Succeeded(first->GetDisplayName(name)))
                *FileNameLength = Cardinal(name.size());
        }
    }
    if (FullType) *FullType = CoTaskMemString(UserType(FReObject.oleobj.Get(), USERCLASSTYPE_FULL));
    if (ShortType) *ShortType = CoTaskMemString(UserType(FReObject.oleobj.Get(), USERCLASSTYPE_SHORT));
    return S_OK;
}

// S_OK comes back even when the verb fails; the failure has then gone to the exception handler.
HRESULT TkxOleUILinkInfo::OpenLinkSource(DWORD) {
    Guarded([&] {
        const TRect client = FRichEdit ? FRichEdit->GetClientRect() : TRect();
        OleCheck(FReObject.oleobj->DoVerb(OLEIVERB_SHOW, FReObject.olesite.Get(),
                                          FRichEdit ? FRichEdit->GetHandle() : nullptr, client));
    });
    return S_OK;
}

HRESULT TkxOleUILinkInfo::UpdateLink(DWORD, Boolean, Boolean) {
    Guarded([&] { OleCheck(FReObject.oleobj->Update()); });
    return S_OK;
}

// Breaking the link is refused with a message, and the object stays linked.
HRESULT TkxOleUILinkInfo::CancelLink(DWORD) {
    LinkError(SCannotBreakLink);
    return E_NOTIMPL;
}

HRESULT TkxOleUILinkInfo::GetLastUpdate(DWORD, TDateTime*) { return S_OK; }

} // namespace velmora
