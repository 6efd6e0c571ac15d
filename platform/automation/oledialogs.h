// The insert-object and object-properties dialogs. They go through one OLE
// dialog service: a presenter with real windows could install its own;
// otherwise (and always in tests) the scripted one answers from a queue set
// up beforehand and records every request. An empty queue cancels.
//
// OleUIInsertObject does what the dialog does with the user's choice: it
// creates the chosen object (new, from a file, or linked to a file) on the
// caller's storage with the caller's site when the flags ask for it, and
// answers its icon picture when the user asked to display it as an icon.
// OleUIObjectProperties hands the caller's object- and link-information
// objects to the service, which calls them as the dialog would.
#pragma once

#include "platform/automation/oleobject.h"

#include <deque>
#include <functional>

namespace velmora {

inline constexpr DWORD IOF_SELECTCREATENEW = 0x4;
inline constexpr DWORD IOF_SELECTCREATEFROMFILE = 0x8;
inline constexpr DWORD IOF_CHECKLINK = 0x10;
inline constexpr DWORD IOF_CHECKDISPLAYASICON = 0x20;
inline constexpr DWORD IOF_CREATENEWOBJECT = 0x40;
inline constexpr DWORD IOF_CREATEFILEOBJECT = 0x80;
inline constexpr DWORD IOF_CREATELINKOBJECT = 0x100;
inline constexpr DWORD IOF_VERIFYSERVERSEXIST = 0x400;

inline constexpr Cardinal OLEUI_OK = 1;
inline constexpr Cardinal OLEUI_CANCEL = 2;
// The object could not be created: ScCreate says why.
inline constexpr Cardinal OLEUI_IOERR_SCODEHASERROR = 0x74;

struct TOleUIInsertObject {
    DWORD Flags = 0; // in: what is offered and what to create; out: what was chosen
    HWND Owner = nullptr;
    String Caption;
    TComPtr<IOleClientSite> Site;
    TComPtr<IStorage> Storage;
    // Out.
    TCLSID ClassID;
    String File;
    TComPtr<IOleObject> Object;
    std::shared_ptr<const TIconPicture> MetaPict; // display as icon
    HRESULT ScCreate = S_OK;
};

// What the user did in the insert-object dialog.
struct TInsertObjectAnswer {
    Cardinal Result = OLEUI_CANCEL;
    Boolean FromFile = false;
    String ProgID;   // create new: the class chosen
    String File;     // from file
    Boolean Link = false;
    Boolean DisplayAsIcon = false;
    String IconLabel; // empty: the class's short name
};

// What the object-properties dialog calls (the caller implements them).
inline constexpr TIID IID_IOleUIObjInfo{0x564D0030, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr TIID IID_IOleUILinkInfo{0x564D0031, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IOleUIObjInfo : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleUIObjInfo;
    // Each output the dialog asks for is non-null; strings are task-
    // allocator blocks the dialog frees.
    virtual HRESULT GetObjectInfo(DWORD Object, DWORD* Size, Char** Label, Char** Type, Char** ShortType,
                                  Char** Location) = 0;
    virtual HRESULT GetConvertInfo(DWORD Object, TCLSID* ClassID, Word* Format, TCLSID* ConvertDefault,
                                   TCLSID** ExcludeList, Cardinal* ExcludeCount) = 0;
    virtual HRESULT ConvertObject(DWORD Object, const TCLSID& NewClass) = 0;
    virtual HRESULT GetViewInfo(DWORD Object, std::shared_ptr<const TIconPicture>* MetaPict, DWORD* Aspect,
                                Integer* Scale) = 0;
    virtual HRESULT SetViewInfo(DWORD Object, std::shared_ptr<const TIconPicture> MetaPict, DWORD Aspect,
                                Integer Scale, Boolean Relative) = 0;
};

class IOleUILinkInfo : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IOleUILinkInfo;
    virtual DWORD GetNextLink(DWORD Link) = 0;
    virtual HRESULT SetLinkUpdateOptions(DWORD Link, DWORD Options) = 0;
    virtual HRESULT GetLinkUpdateOptions(DWORD Link, DWORD* Options) = 0;
    virtual HRESULT SetLinkSource(DWORD Link, const String& DisplayName, Cardinal FileNameLength,
                                  Cardinal* Eaten, Boolean Validate) = 0;
    virtual HRESULT GetLinkSource(DWORD Link, Char** DisplayName, Cardinal* FileNameLength, Char** FullType,
                                  Char** ShortType, Boolean* SourceAvailable, Boolean* Selected) = 0;
    virtual HRESULT OpenLinkSource(DWORD Link) = 0;
    virtual HRESULT UpdateLink(DWORD Link, Boolean ErrorMessage, Boolean ErrorAction) = 0;
    virtual HRESULT CancelLink(DWORD Link) = 0;
    virtual HRESULT GetLastUpdate(DWORD Link, TDateTime* Time) = 0;
};

inline constexpr DWORD OPF_DISABLECONVERT = 0x8;
inline constexpr DWORD ELF_DISABLECANCELLINK = 0x10;
inline constexpr DWORD VPF_DISABLESCALE = 0x4;

struct TOleUIObjectProps {
    DWORD Flags = 0;     // OPF_
    DWORD LinkFlags = 0; // ELF_
    DWORD ViewFlags = 0; // VPF_
    HWND Owner = nullptr;
    String Caption;
    TComPtr<IOleUIObjInfo> ObjInfo;
    TComPtr<IOleUILinkInfo> LinkInfo; // linked objects only
    DWORD Object = 0;
    DWORD Link = 0;
};

class TOleDialogService {
public:
    virtual ~TOleDialogService() = default;
    virtual TInsertObjectAnswer InsertObject(const TOleUIInsertObject& Request) = 0;
    virtual Cardinal ObjectProperties(TOleUIObjectProps& Request) = 0;
};

// A responder for the properties dialog: calls the information objects as
// the user's actions would and answers OLEUI_OK or OLEUI_CANCEL.
using TObjectPropertiesResponder = std::function<Cardinal(TOleUIObjectProps& Request)>;

class TScriptedOleDialogs : public TOleDialogService {
public:
    TInsertObjectAnswer InsertObject(const TOleUIInsertObject& Request) override;
    Cardinal ObjectProperties(TOleUIObjectProps& Request) override;

    void AddInsertObject(TInsertObjectAnswer Answer) { FInsert.push_back(std::move(Answer)); }
    void AddObjectProperties(TObjectPropertiesResponder Responder) { FProps.push_back(std::move(Responder)); }
    // Flags and captions of the requests, in order.
    std::vector<DWORD> InsertRequests;
    std::vector<String> PropertiesRequests;
    void Clear();

private:
    std::deque<TInsertObjectAnswer> FInsert;
    std::deque<TObjectPropertiesResponder> FProps;
};

TOleDialogService& OleDialogService();
void SetOleDialogService(TOleDialogService* Service); // null: the scripted one
TScriptedOleDialogs& ScriptedOleDialogs();
void ResetOleDialogs();

Cardinal OleUIInsertObject(TOleUIInsertObject& Params);
Cardinal OleUIObjectProperties(TOleUIObjectProps& Params);

} // namespace velmora
