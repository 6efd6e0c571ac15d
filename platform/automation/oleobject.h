// Embedded objects: the interfaces a container calls on an object (its
// class and user type names, its verbs, showing it, saving it into a
// storage), its cache of presentations by aspect, its data object (the icon
// picture), and links to a file through a file moniker. OleCreate and
// OleLoad make objects of the registered classes (comobj.h) on a storage;
// the class the platform registers itself, the note ("Velmora.Note"), is a
// plain embedding whose content is a stream "CONTENTS", with the verbs
// 0 "&Edit", 1 "&Open" (both for container menus) and 2 "&Print copy" (not
// for menus).
//
// An icon picture is the platform's stand-in for a metafile picture: the
// class whose icon it shows and the label under it.
#pragma once

#include "platform/automation/comobj.h"
#include "platform/automation/storage.h"
#include "platform/rtl/handles.h"
#include "platform/windows/clipboard.h"

#include <memory>
#include <vector>

namespace velmora {

inline constexpr HRESULT OLE_E_NOCONNECTION = HRESULT(0x80040004);
inline constexpr HRESULT OLE_E_BLANK = HRESULT(0x80040007);
inline constexpr HRESULT OLE_E_NOTRUNNING = HRESULT(0x80040005);
inline constexpr HRESULT OLEOBJ_E_INVALIDVERB = HRESULT(0x80040181);
inline constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064);
inline constexpr HRESULT DV_E_DVASPECT = HRESULT(0x8004006B);
inline constexpr HRESULT MK_E_NOOBJECT = HRESULT(0x800401E5);

inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD DVASPECT_THUMBNAIL = 2;
inline constexpr DWORD DVASPECT_ICON = 4;
inline constexpr DWORD DVASPECT_DOCPRINT = 8;

inline constexpr DWORD TYMED_MFPICT = 32;
inline constexpr DWORD ADVF_NODATA = 1;
inline constexpr DWORD ADVF_PRIMEFIRST = 2;

inline constexpr Integer OLEIVERB_PRIMARY = 0;
inline constexpr Integer OLEIVERB_SHOW = -1;
inline constexpr Integer OLEIVERB_OPEN = -2;
inline constexpr Integer OLEIVERB_HIDE = -3;

// Verb flags: menu flags (MF_GRAYED 1, MF_DISABLED 2, MF_CHECKED 8) and
// attributes.
inline constexpr DWORD OLEVERBATTRIB_NEVERDIRTIES = 1;
inline constexpr DWORD OLEVERBATTRIB_ONCONTAINERMENU = 2;

inline constexpr TCLSID CLSID_VelmoraNote{0x564D0200, 0, 0, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};
inline constexpr const Char* VelmoraNoteProgID = u"Velmora.Note";

struct TOleVerb {
    Integer Verb = 0;
    String Name;
    DWORD Flags = 0;   // menu flags
    DWORD Attribs = 0; // OLEVERBATTRIB_
};

struct TFormatEtc {
    UINT Format = 0; // a clipboard format; 0: any
    DWORD Aspect = DVASPECT_CONTENT;
    Integer Index = -1;
    DWORD Tymed = 0;
};

// An icon picture: what a class's icon shows and its label.
struct TIconPicture {
    TCLSID ClassID;
    String Label;
    Integer Width = 32;  // pixels
    Integer Height = 32;
    bool operator==(const TIconPicture&) const = default;
};

// What GetData answers and SetData takes.
struct TStgMedium {
    DWORD Tymed = 0;
    std::shared_ptr<const TIconPicture> Picture; // TYMED_MFPICT
};

// The default icon picture of a class, labelled Label (the class's short
// user type name when empty); null when the class is unknown and no label
// is given.
std::shared_ptr<const TIconPicture> OleGetIconOfClass(const TCLSID& ClassID, const String& Label);

inline constexpr TIID IID_IOleClientSite{0x564D0020, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IOleObject{0x564D0021, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IPersistStorage{0x564D0022, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IOleCache{0x564D0023, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IDataObject{0x564D0024, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IOleLink{0x564D0025, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IMoniker{0x564D0026, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The container's side of one object.
class IOleClientSite : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleClientSite;
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT ShowObject() = 0;
};

class IOleObject : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleObject;
    virtual HRESULT SetClientSite(IOleClientSite* Site) = 0;
    virtual TComPtr<IOleClientSite> GetClientSite() = 0;
    virtual HRESULT GetUserClassID(TCLSID& ClassID) = 0;
    // USERCLASSTYPE_FULL, _SHORT or _APPNAME.
    virtual HRESULT GetUserType(Integer Form, String& UserType) = 0;
    // The verbs in the order the object offers them.
    virtual HRESULT EnumVerbs(std::vector<TOleVerb>& Verbs) = 0;
    // OLEOBJ_E_INVALIDVERB for a verb the object has not.
    virtual HRESULT DoVerb(Integer Verb, IOleClientSite* Site, HWND Parent, const TRect& Pos) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT Close(DWORD SaveOption) = 0;
};

class IPersistStorage : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IPersistStorage;
    virtual HRESULT InitNew(IStorage* Storage) = 0;
    virtual HRESULT Load(IStorage* Storage) = 0;
    virtual HRESULT Save(IStorage* Storage, Boolean SameAsLoad) = 0;
};

struct TStatData {
    TFormatEtc Format;
    DWORD Advf = 0;
    DWORD Connection = 0;
};

class IOleCache : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleCache;
    // A cache entry for the aspect (and format); answers its connection.
    virtual HRESULT Cache(const TFormatEtc& Format, DWORD Advf, DWORD& Connection) = 0;
    // OLE_E_NOCONNECTION for an unknown connection.
    virtual HRESULT Uncache(DWORD Connection) = 0;
    virtual HRESULT EnumCache(std::vector<TStatData>& Entries) = 0;
    // The presentation of a cached aspect; OLE_E_BLANK when none is cached
    // for it.
    virtual HRESULT SetData(const TFormatEtc& Format, const TStgMedium& Medium) = 0;
};

class IDataObject : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IDataObject;
    // CF_METAFILEPICT of DVASPECT_ICON: the icon picture (the cached one,
    // else the class's); DV_E_FORMATETC for any other format.
    virtual HRESULT GetData(const TFormatEtc& Format, TStgMedium& Medium) = 0;
};

class IMoniker : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IMoniker;
    // The parts of a generic composite, else the moniker alone.
    virtual std::vector<TComPtr<IMoniker>> Parts() = 0;
    virtual Boolean IsFileMoniker() = 0;
    virtual HRESULT GetDisplayName(String& Name) = 0;
};

HRESULT CreateFileMoniker(const String& Path, TComPtr<IMoniker>& Moniker);

inline constexpr DWORD OLEUPDATE_ALWAYS = 1;
inline constexpr DWORD OLEUPDATE_ONCALL = 3;

class IOleLink : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleLink;
    // OLEUPDATE_ALWAYS or OLEUPDATE_ONCALL; E_INVALIDARG otherwise.
    virtual HRESULT SetUpdateOptions(DWORD Options) = 0;
    virtual HRESULT GetUpdateOptions(DWORD& Options) = 0;
    virtual HRESULT GetSourceMoniker(TComPtr<IMoniker>& Moniker) = 0;
    // The source's file; MK_E_NOOBJECT when the name is empty.
    virtual HRESULT SetSourceDisplayName(const String& Name) = 0;
    virtual HRESULT GetSourceDisplayName(String& Name) = 0;
};

// A new object of the class on Storage (initialised new), with Site.
HRESULT OleCreate(const TCLSID& ClassID, IOleClientSite* Site, IStorage* Storage, TComPtr<IOleObject>& Object);
// A linked object showing the file Path, of the platform's note class; its
// content is read from the file at every Update.
HRESULT OleCreateLinkToFile(const String& Path, IOleClientSite* Site, IStorage* Storage,
                            TComPtr<IOleObject>& Object);
// An embedded note holding a copy of the file Path.
HRESULT OleCreateFromFile(const String& Path, IOleClientSite* Site, IStorage* Storage, TComPtr<IOleObject>& Object);
// The object saved in Storage (of the storage's class).
HRESULT OleLoad(IStorage* Storage, IOleClientSite* Site, TComPtr<IOleObject>& Object);
// Saves Object into Storage and commits it.
HRESULT OleSave(IOleObject* Object, IStorage* Storage);

} // namespace velmora
