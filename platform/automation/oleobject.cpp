/*
 * Implements the platform's note object and the functions that create, load and save objects on a
 * storage. A note is either embedded, holding its own bytes, or linked, holding a file's path and
 * the bytes last read from it; one flag decides which, and with it whether the link interface can
 * be queried. Saving writes the class into the storage, and loading reads it back to choose which
 * class to instantiate. The creating functions prepare the object on its storage first, then give
 * it its site, and hand it out after both have succeeded.
 */
#include "platform/automation/oleobject.h"

#include "platform/classes/unitinit.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/unicode.h"
#include "platform/rtl/wholefile.h"

#include <algorithm>
#include <string>

namespace velmora {

std::shared_ptr<const TIconPicture> OleGetIconOfClass(const TCLSID& ClassID, const String& Label) {
    String Name = Label;
    // The registry is asked only when no label is given, so a labelled picture can be made for a
    // class that is not registered.
    if (Name.empty() && Failed(OleRegGetUserType(ClassID, USERCLASSTYPE_SHORT, Name)))
        return nullptr;
    auto P = std::make_shared<TIconPicture>();
    P->ClassID = ClassID;
    P->Label = Name;
    return P;
}

namespace {

class TFileMoniker : public TInterfacedObject, public IMoniker {
public:
    explicit TFileMoniker(String Path) : FPath(std::move(Path)) {}
    std::vector<TComPtr<IMoniker>> Parts() override { return {TComPtr<IMoniker>(this)}; }
    Boolean IsFileMoniker() override { return true; }
    HRESULT GetDisplayName(String& Name) override {
        Name = FPath;
        return S_OK;
    }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        // The result travels as void*, so it has to be the address of exactly the interface asked
        // for; the cast picks that base.
        return IID == IID_IMoniker ? static_cast<IMoniker*>(this) : nullptr;
    }

private:
    String FPath;
};

// Streams of a saved note: its content, its link and its cache.
constexpr const Char* ContentsStream = u"CONTENTS";
// Holds one digit for the update option followed by the source path in UTF-8, such as "1C:\a.txt".
// Embedded notes write no such stream, and Load tells the two kinds apart by that.
constexpr const Char* LinkStream = u"Link";
// One line per cache entry, for example "4", tab, "0", tab, "Note" for an icon entry with advise
// flags 0 and the label Note.
constexpr const Char* CacheStream = u"Cache";

HRESULT WriteStream(IStorage* Stg, const String& Name, const std::string& Bytes) {
    TComPtr<IStream> S;
    HRESULT Hr = Stg->CreateStream(Name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, S);
    if (Succeeded(Hr))
        Hr = S->Write(Bytes.data(), Cardinal(Bytes.size()), nullptr);
    return Hr;
}

// S_FALSE when the stream is not there.
HRESULT ReadStream(IStorage* Stg, const String& Name, std::string& Bytes) {
    // Cleared first, so an absent stream leaves Bytes empty. S_FALSE counts as success, which lets
    // Load go on past the optional streams.
    Bytes.clear();
    TComPtr<IStream> S;
    if (Failed(Stg->OpenStream(Name, STGM_READ | STGM_SHARE_EXCLUSIVE, S)))
        return S_FALSE;
    Bytes.resize(std::size_t(S->GetSize()));
    Cardinal N = 0;
    HRESULT Hr = S->Read(Bytes.data(), Cardinal(Bytes.size()), &N);
    // Cuts the buffer to what was actually read, so a short read leaves no padding zeros at the
    // end.
    Bytes.resize(N);
    return Hr;
}

// The note, embedded until MakeLink or a loaded link stream sets FLinked. Cached pictures belong
// to entries that Cache must create before SetData can fill them.
class TNoteObject : public TInterfacedObject,
                    public IOleObject,
                    public IPersistStorage,
                    public IOleCache,
                    public IDataObject,
                    public IOleLink {
public:
    // ---- IOleObject
    HRESULT SetClientSite(IOleClientSite* Site) override {
        FSite = TComPtr<IOleClientSite>(Site);
        return S_OK;
    }
    TComPtr<IOleClientSite> GetClientSite() override { return FSite; }
    HRESULT GetUserClassID(TCLSID& ClassID) override {
        ClassID = CLSID_VelmoraNote;
        return S_OK;
    }
    HRESULT GetUserType(Integer Form, String& UserType) override {
        return OleRegGetUserType(CLSID_VelmoraNote, Form, UserType);
    }
    HRESULT EnumVerbs(std::vector<TOleVerb>& Verbs) override {
        Verbs = {{0, u"&Edit", 0, OLEVERBATTRIB_ONCONTAINERMENU},
                 {1, u"&Open", 0, OLEVERBATTRIB_ONCONTAINERMENU},
                 {2, u"&Print copy", 0, OLEVERBATTRIB_NEVERDIRTIES}};
        return S_OK;
    }
    HRESULT DoVerb(Integer Verb, IOleClientSite* Site, HWND, const TRect&) override {
        // Accepts -3 to 2: the standard verbs hide, open and show, and the three from EnumVerbs. A
        // verb added there needs this upper bound raised as well.
        if (Verb < OLEIVERB_HIDE || Verb > 2)
            return OLEOBJ_E_INVALIDVERB;
        // Hide and "Print copy" succeed without doing anything; the others ask a site to show the
        // object. The site passed in goes before the stored one, and having neither is still a
        // success.
        if (Verb != OLEIVERB_HIDE && Verb != 2) {
            IOleClientSite* S = Site ? Site : FSite.Get();
            if (S)
                S->ShowObject();
        }
        return S_OK;
    }
    HRESULT Update() override {
        // An embedded note has no source to read again, so this is a success with nothing to do.
        if (!FLinked)
            return S_OK;
        TBytes Data;
        String Reason;
        if (!FileExists(FSource) || !TryReadWholeFile(FSource, Data, Reason))
            return MK_E_NOOBJECT;
        // Replaced only after the whole file has been read; when the source is missing or
        // unreadable the note keeps its previous content.
        FContent.assign(Data.begin(), Data.end());
        return S_OK;
    }
    HRESULT Close(DWORD) override {
        FSite.Reset(); // the site holds the object: break the cycle
        return S_OK;
    }

    // ---- IPersistStorage
    HRESULT InitNew(IStorage* Stg) override { return Stg ? Stg->SetClass(CLSID_VelmoraNote) : E_POINTER; }
    HRESULT Load(IStorage* Stg) override {
        if (!Stg)
            return E_POINTER;
        std::string Link, Cache;
        // Reads the streams in turn and stops at the first real failure. The content goes straight
        // into its field, while the link and cache texts still have to be parsed.
        HRESULT Hr = ReadStream(Stg, ContentsStream, FContent);
        if (Succeeded(Hr))
            Hr = ReadStream(Stg, LinkStream, Link);
        if (Succeeded(Hr))
            Hr = ReadStream(Stg, CacheStream, Cache);
        if (Failed(Hr))
            return Hr;
        // A saved link has at least its option digit, so a non-empty text is enough to mark the
        // note as linked.
        FLinked = !Link.empty();
        if (FLinked) {
            // "3C:\a.txt" gives OLEUPDATE_ONCALL and the path C:\a.txt. The source file is not
            // read here; the content stays as saved until Update.
            FUpdateOptions = Link[0] == '1' ? OLEUPDATE_ALWAYS : OLEUPDATE_ONCALL;
            FSource = Utf8ToString(Link.substr(1));
        }
        // One line per entry: aspect, advise flags, the icon's label.
        FCache.clear();
        std::size_t P = 0;
        while (P < Cache.size()) {
            std::size_t E = Cache.find('\n', P);
            // Save ends each entry with a line feed, the last one too, so a rest without one is
            // damaged data.
            if (E == std::string::npos)
                return STG_E_INVALIDHEADER;
            std::string Line = Cache.substr(P, E - P);
            P = E + 1;
            // B is searched for only when A was found and otherwise takes over npos, so the one
            // test below catches either tab missing. In the line "4", tab, "0", tab, "Note", A is
            // 1 and B is 3.
            std::size_t A = Line.find('\t'), B = A == std::string::npos ? A : Line.find('\t', A + 1);
            if (B == std::string::npos)
                return STG_E_INVALIDHEADER;
            TEntry En;
            try {
                // std::stoul throws when there are no digits or the number is too large; the catch
                // turns both into a result code. Just the aspect and flags were saved, so the
                // other format fields keep their defaults.
                En.Stat.Format.Aspect = DWORD(std::stoul(Line.substr(0, A)));
                En.Stat.Advf = DWORD(std::stoul(Line.substr(A + 1, B - A - 1)));
            } catch (const std::exception&) {
                return STG_E_INVALIDHEADER;
            }
            // Connections are not saved. Loaded entries get fresh numbers, so a connection noted
            // before saving must not be used on the loaded object.
            En.Stat.Connection = ++FNextConnection;
            // An empty label is how Save records an entry without a picture. Otherwise the picture
            // is rebuilt from its label.
            if (B + 1 < Line.size())
                En.Picture = OleGetIconOfClass(CLSID_VelmoraNote, Utf8ToString(Line.substr(B + 1)));
            FCache.push_back(En);
        }
        return S_OK;
    }
    HRESULT Save(IStorage* Stg, Boolean) override {
        if (!Stg)
            return E_POINTER;
        std::string Cache;
        for (const TEntry& E : FCache)
            Cache += std::to_string(E.Stat.Format.Aspect) + "\t" + std::to_string(E.Stat.Advf) + "\t" +
                     (E.Picture ? StringToUtf8(E.Picture->Label) : std::string()) + "\n";
        // OleLoad reads this class back to decide what to create, so the storage has to carry it.
        HRESULT Hr = Stg->SetClass(CLSID_VelmoraNote);
        if (Succeeded(Hr))
            Hr = WriteStream(Stg, ContentsStream, FContent);
        // The link stream is written for linked notes alone, since its presence makes Load treat
        // the note as a link. The digits "1" and "3" are the values of the two update options.
        if (Succeeded(Hr) && FLinked)
            Hr = WriteStream(Stg, LinkStream,
                             (FUpdateOptions == OLEUPDATE_ALWAYS ? "1" : "3") + StringToUtf8(FSource));
        if (Succeeded(Hr) && !FCache.empty())
            Hr = WriteStream(Stg, CacheStream, Cache);
        return Hr;
    }

    // ---- IOleCache
    HRESULT Cache(const TFormatEtc& Format, DWORD Advf, DWORD& Connection) override {
        TEntry E;
        // Counting up before use makes the first connection 1, leaving 0 to entries that have no
        // number yet. Entries are not merged: caching the same aspect twice gives two connections.
        E.Stat = {Format, Advf, ++FNextConnection};
        FCache.push_back(E);
        Connection = E.Stat.Connection;
        return S_OK;
    }
    HRESULT Uncache(DWORD Connection) override {
        auto It = std::find_if(FCache.begin(), FCache.end(),
                               [&](const TEntry& E) { return E.Stat.Connection == Connection; });
        if (It == FCache.end())
            return OLE_E_NOCONNECTION;
        // The counter does not go back, so a removed entry's connection is not handed out again.
        FCache.erase(It);
        return S_OK;
    }
    HRESULT EnumCache(std::vector<TStatData>& Entries) override {
        Entries.clear();
        for (const TEntry& E : FCache)
            Entries.push_back(E.Stat);
        return S_OK;
    }
    HRESULT SetData(const TFormatEtc& Format, const TStgMedium& Medium) override {
        if (Format.Format != CF_METAFILEPICT || Medium.Tymed != TYMED_MFPICT || !Medium.Picture)
            return DV_E_FORMATETC;
        // Matches by aspect alone and fills the first such entry. The picture is shared with the
        // caller, not copied, which works because it is const.
        for (TEntry& E : FCache)
            if (E.Stat.Format.Aspect == Format.Aspect) {
                E.Picture = Medium.Picture;
                return S_OK;
            }
        return OLE_E_BLANK;
    }

    // ---- IDataObject
    HRESULT GetData(const TFormatEtc& Format, TStgMedium& Medium) override {
        // Emptied before the checks, so a refused request leaves no old picture in Medium.
        Medium = {};
        // A request may name several media as bits, hence the mask test here; SetData gets one
        // actual medium and compares for equality.
        if (Format.Format != CF_METAFILEPICT || !(Format.Tymed & TYMED_MFPICT))
            return DV_E_FORMATETC;
        if (Format.Aspect != DVASPECT_ICON)
            return DV_E_DVASPECT;
        std::shared_ptr<const TIconPicture> P;
        // The loop has no early exit: of several icon entries with a picture, the last one is
        // used.
        for (const TEntry& E : FCache)
            if (E.Stat.Format.Aspect == DVASPECT_ICON && E.Picture)
                P = E.Picture;
        // With nothing cached, the class's own icon is made, labelled with its short user type
        // name.
        if (!P)
            P = OleGetIconOfClass(CLSID_VelmoraNote, String());
        Medium = {TYMED_MFPICT, P};
        return S_OK;
    }

    // ---- IOleLink (only on linked objects)
    HRESULT SetUpdateOptions(DWORD Options) override {
        if (Options != OLEUPDATE_ALWAYS && Options != OLEUPDATE_ONCALL)
            return E_INVALIDARG;
        FUpdateOptions = Options;
        return S_OK;
    }
    HRESULT GetUpdateOptions(DWORD& Options) override {
        Options = FUpdateOptions;
        return S_OK;
    }
    HRESULT GetSourceMoniker(TComPtr<IMoniker>& Moniker) override { return CreateFileMoniker(FSource, Moniker); }
    HRESULT SetSourceDisplayName(const String& Name) override {
        if (Name.empty())
            return MK_E_NOOBJECT;
        // Only the path changes; the content still comes from the former source until Update is
        // called.
        FSource = Name;
        return S_OK;
    }
    HRESULT GetSourceDisplayName(String& Name) override {
        Name = FSource;
        return S_OK;
    }

    void SetContent(std::string Content) { FContent = std::move(Content); }
    void MakeLink(const String& Path) {
        FLinked = true;
        FSource = Path;
    }

protected:
    void* QueryOwnInterface(const TIID& IID) override {
        if (IID == IID_IOleObject)
            return static_cast<IOleObject*>(this);
        if (IID == IID_IPersistStorage)
            return static_cast<IPersistStorage*>(this);
        if (IID == IID_IOleCache)
            return static_cast<IOleCache*>(this);
        if (IID == IID_IDataObject)
            return static_cast<IDataObject*>(this);
        // QueryAs<IOleLink> succeeding is how richobject.cpp and richole.cpp recognise a link, so
        // an embedded note must not answer here.
        if (IID == IID_IOleLink && FLinked)
            return static_cast<IOleLink*>(this);
        return nullptr;
    }

private:
    // What EnumCache reports, with the picture beside it; Picture is null until SetData or Load
    // provides one.
    struct TEntry {
        TStatData Stat;
        std::shared_ptr<const TIconPicture> Picture;
    };
    // Counted reference to the container's site. Close must be called to let go of it when the
    // site in turn keeps the object alive.
    TComPtr<IOleClientSite> FSite;
    std::string FContent;
    Boolean FLinked = false;
    String FSource;
    DWORD FUpdateOptions = OLEUPDATE_ALWAYS;
    std::vector<TEntry> FCache;
    DWORD FNextConnection = 0;
};

HRESULT Made(const TCLSID& ClassID, TComPtr<IOleObject>& Object) {
    void* P = nullptr;
    HRESULT Hr = CoCreateInstance(ClassID, IID_IOleObject, &P);
    // CoCreateInstance returns a pointer whose reference already belongs to the caller; Attach
    // takes that one over instead of adding another. The cast is right because IID_IOleObject was
    // requested.
    if (Succeeded(Hr))
        Object = TComPtr<IOleObject>::Attach(static_cast<IOleObject*>(P));
    return Hr;
}

} // namespace

HRESULT CreateFileMoniker(const String& Path, TComPtr<IMoniker>& Moniker) {
    Moniker.Reset();
    if (Path.empty())
        return MK_E_NOOBJECT;
    Moniker = TComPtr<IMoniker>(new TFileMoniker(Path));
    return S_OK;
}

HRESULT OleCreate(const TCLSID& ClassID, IOleClientSite* Site, IStorage* Storage, TComPtr<IOleObject>& Object) {
    // Cleared first, so the caller holds an object only when the result is a success.
    Object.Reset();
    if (!Storage)
        return E_POINTER;
    TComPtr<IOleObject> O;
    HRESULT Hr = Made(ClassID, O);
    if (Failed(Hr))
        return Hr;
    TComPtr<IPersistStorage> P = QueryAs<IPersistStorage>(O);
    if (!P)
        return E_NOINTERFACE;
    // The storage comes before the site, and Object is set last. On a failure the local pointer
    // releases the half-made object.
    Hr = P->InitNew(Storage);
    if (Succeeded(Hr))
        Hr = O->SetClientSite(Site);
    if (Succeeded(Hr))
        Object = O;
    return Hr;
}

HRESULT OleCreateLinkToFile(const String& Path, IOleClientSite* Site, IStorage* Storage,
                            TComPtr<IOleObject>& Object) {
    Object.Reset();
    if (Path.empty() || !FileExists(Path))
        return MK_E_NOOBJECT;
    if (!Storage)
        return E_POINTER;
    auto* Note = new TNoteObject;
    // Takes ownership at once, so each later exit releases the note. The plain pointer stays in
    // use for MakeLink and InitNew, which IOleObject does not have.
    TComPtr<IOleObject> O(static_cast<IOleObject*>(Note));
    // Must come before Update, which does nothing on a note that is not yet linked.
    Note->MakeLink(Path);
    HRESULT Hr = Note->InitNew(Storage);
    // Reads the first content. The file may have gone since the check above, and then no object is
    // created.
    if (Succeeded(Hr))
        Hr = O->Update();
    if (Succeeded(Hr))
        Hr = O->SetClientSite(Site);
    if (Succeeded(Hr))
        Object = O;
    return Hr;
}

HRESULT OleCreateFromFile(const String& Path, IOleClientSite* Site, IStorage* Storage,
                          TComPtr<IOleObject>& Object) {
    Object.Reset();
    TBytes Data;
    String Reason;
    // An empty path, a missing file and an unreadable one give the same code. The bytes are copied
    // into the note and the path is not kept, so later changes to the file do not show.
    if (Path.empty() || !FileExists(Path) || !TryReadWholeFile(Path, Data, Reason))
        return STG_E_FILENOTFOUND;
    if (!Storage)
        return E_POINTER;
    auto* Note = new TNoteObject;
    TComPtr<IOleObject> O(static_cast<IOleObject*>(Note));
    Note->SetContent(std::string(Data.begin(), Data.end()));
    HRESULT Hr = Note->InitNew(Storage);
    if (Succeeded(Hr))
        Hr = O->SetClientSite(Site);
    if (Succeeded(Hr))
        Object = O;
    return Hr;
}

HRESULT OleLoad(IStorage* Storage, IOleClientSite* Site, TComPtr<IOleObject>& Object) {
    Object.Reset();
    if (!Storage)
        return E_POINTER;
    TComPtr<IOleObject> O;
    // The class comes from the storage itself, as written by Save; one that cannot be created ends
    // the load with the code from Made.
    HRESULT Hr = Made(Storage->GetClass(), O);
    if (Failed(Hr))
        return Hr;
    TComPtr<IPersistStorage> P = QueryAs<IPersistStorage>(O);
    if (!P)
        return E_NOINTERFACE;
    Hr = P->Load(Storage);
    if (Succeeded(Hr))
        Hr = O->SetClientSite(Site);
    if (Succeeded(Hr))
        Object = O;
    return Hr;
}

HRESULT OleSave(IOleObject* Object, IStorage* Storage) {
    if (!Object || !Storage)
        return E_POINTER;
    TComPtr<IPersistStorage> P = QueryAs<IPersistStorage>(Object);
    if (!P)
        return E_NOINTERFACE;
    HRESULT Hr = P->Save(Storage, false);
    // Commits only after a successful save, and a failing commit becomes the result.
    return Succeeded(Hr) ? Storage->Commit() : Hr;
}

VELMORA_INITIALIZATION(oleobject, 420) {
    // The factory makes an unlinked note. Load turns it into a link when the storage has a link
    // stream, so both kinds share this one class.
    RegisterPlatformComClass({CLSID_VelmoraNote, VelmoraNoteProgID, u"Velmora Note", u"Note", [] {
                                  return TComPtr<IUnknown>(static_cast<IOleObject*>(new TNoteObject));
                              }});
}

} // namespace velmora
