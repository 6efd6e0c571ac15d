// The information objects of the object-properties dialog for one object of
// a rich edit: TkxOleUIObjInfo describes the object (names, location, icon
// and aspect) and switches it between content and icon; TkxOleUILinkInfo
// describes and edits the link of a linked object. OleSetDrawAspect and
// GetIconMetaPict are the OLE routines they share with the rich edit.
#pragma once

#include "platform/automation/oledialogs.h"
#include "richedit/kxrichole.h"

namespace velmora {

class TkxCustomRichEdit;

// Switches Object's cached presentation to the icon (Iconic) or its
// content: caches the new aspect, gives the icon cache MetaPict (or the
// class's default icon), drops the old aspect's entries; Aspect becomes the
// new aspect. Answers the first failing result.
HRESULT OleSetDrawAspect(IOleObject* Object, Boolean Iconic, std::shared_ptr<const TIconPicture> MetaPict,
                         DWORD& Aspect);
// The icon picture of an object: its cached icon when it shows as one, else
// its class's default icon labelled with its type name. EOleSysError when
// neither can be had.
std::shared_ptr<const TIconPicture> GetIconMetaPict(IOleObject* Object, DWORD Aspect);

class TkxOleUIObjInfo : public TInterfacedObject, public IOleUIObjInfo {
public:
    TkxOleUIObjInfo(TkxCustomRichEdit* RichEdit, const TREOBJECT& ReObject)
        : FRichEdit(RichEdit), FReObject(ReObject) {}

    HRESULT GetObjectInfo(DWORD Object, DWORD* Size, Char** Label, Char** Type, Char** ShortType,
                          Char** Location) override;
    HRESULT GetConvertInfo(DWORD Object, TCLSID* ClassID, Word* Format, TCLSID* ConvertDefault,
                           TCLSID** ExcludeList, Cardinal* ExcludeCount) override;
    HRESULT ConvertObject(DWORD Object, const TCLSID& NewClass) override;
    HRESULT GetViewInfo(DWORD Object, std::shared_ptr<const TIconPicture>* MetaPict, DWORD* Aspect,
                        Integer* Scale) override;
    HRESULT SetViewInfo(DWORD Object, std::shared_ptr<const TIconPicture> MetaPict, DWORD Aspect, Integer Scale,
                        Boolean Relative) override;

    TkxCustomRichEdit* FRichEdit;
    TREOBJECT FReObject;

protected:
    void* QueryOwnInterface(const TIID& IID) override;
};

class TkxOleUILinkInfo : public TInterfacedObject, public IOleUILinkInfo {
public:
    // EOleSysError when the object is no link.
    TkxOleUILinkInfo(TkxCustomRichEdit* RichEdit, const TREOBJECT& ReObject);

    DWORD GetNextLink(DWORD Link) override;
    HRESULT SetLinkUpdateOptions(DWORD Link, DWORD Options) override;
    HRESULT GetLinkUpdateOptions(DWORD Link, DWORD* Options) override;
    HRESULT SetLinkSource(DWORD Link, const String& DisplayName, Cardinal FileNameLength, Cardinal* Eaten,
                          Boolean Validate) override;
    HRESULT GetLinkSource(DWORD Link, Char** DisplayName, Cardinal* FileNameLength, Char** FullType,
                          Char** ShortType, Boolean* SourceAvailable, Boolean* Selected) override;
    HRESULT OpenLinkSource(DWORD Link) override;
    HRESULT UpdateLink(DWORD Link, Boolean ErrorMessage, Boolean ErrorAction) override;
    HRESULT CancelLink(DWORD Link) override;
    HRESULT GetLastUpdate(DWORD Link, TDateTime* Time) override;

    TREOBJECT FReObject;
    TkxCustomRichEdit* FRichEdit;
    TComPtr<IOleLink> FOleLink;

protected:
    void* QueryOwnInterface(const TIID& IID) override;
};

} // namespace velmora
