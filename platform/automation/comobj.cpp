/*
 * Keeps an in-process table of COM classes and creates objects from it. CreateOleObject shows the
 * whole path: the program identifier gives a class identifier, that finds the entry, and the
 * entry's factory makes the object, which is then asked for IDispatch. A second table remembers
 * the platform's own classes, so that ResetComClasses can drop all other registrations.
 */
#include "platform/automation/comobj.h"

#include "platform/automation/oleerrors.h"
#include "platform/rtl/casing.h"

#include <vector>

namespace velmora {

namespace {

std::vector<TComClassInfo>& Classes() {
    static std::vector<TComClassInfo> List;
    return List;
}

// The classes the platform registers itself (the word-processor stand-in),
// put back by every reset.
std::vector<TComClassInfo>& PlatformClasses() {
    static std::vector<TComClassInfo> List;
    return List;
}

// The pointer leads into the vector and is valid only until the table next changes.
const TComClassInfo* FindClass(const TCLSID& ClassID) {
    for (const TComClassInfo& C : Classes())
        if (C.ClassID == ClassID)
            return &C;
    return nullptr;
}

} // namespace

void RegisterComClass(const TComClassInfo& Info) {
    if (Info.ProgID.empty() || !Info.Factory)
        throw EOleError(u"A class needs a program identifier and a factory");
    // An entry sharing either identifier is removed, so a new registration replaces the old and
    // both lookups stay unambiguous.
    std::erase_if(Classes(), [&](const TComClassInfo& C) {
        return C.ClassID == Info.ClassID || SameText(C.ProgID, Info.ProgID);
    });
    Classes().push_back(Info);
}

void UnregisterComClass(const TCLSID& ClassID) {
    std::erase_if(Classes(), [&](const TComClassInfo& C) { return C.ClassID == ClassID; });
}

void RegisterPlatformComClass(const TComClassInfo& Info) {
    RegisterComClass(Info);
    PlatformClasses().push_back(Info);
}

void ResetComClasses() { Classes() = PlatformClasses(); }

HRESULT CLSIDFromProgID(const String& ProgID, TCLSID& ClassID) {
    for (const TComClassInfo& C : Classes())
        if (SameText(C.ProgID, ProgID)) {
            ClassID = C.ClassID;
            return S_OK;
        }
    // Cleared on failure, so no earlier value remains in the caller's variable.
    ClassID = TCLSID{};
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(const TCLSID& ClassID, String& ProgID) {
    const TComClassInfo* C = FindClass(ClassID);
    ProgID = C ? C->ProgID : String();
    return C ? S_OK : REGDB_E_CLASSNOTREG;
}

HRESULT OleRegGetUserType(const TCLSID& ClassID, Integer Form, String& UserType) {
    UserType.clear();
    const TComClassInfo* C = FindClass(ClassID);
    if (!C)
        return REGDB_E_CLASSNOTREG;
    UserType = Form == USERCLASSTYPE_SHORT ? C->ShortUserTypeName : C->FullUserTypeName;
    return S_OK;
}

HRESULT CoCreateInstance(const TCLSID& ClassID, const TIID& IID, void** Obj) {
    if (!Obj)
        return E_POINTER;
    *Obj = nullptr;
    const TComClassInfo* C = FindClass(ClassID);
    if (!C)
        return REGDB_E_CLASSNOTREG;
    TComPtr<IUnknown> Made;
    try {
        // Copied because a change to the table could invalidate C during the call.
        TClassFactoryProc Factory = C->Factory; // the factory may register classes
        Made = Factory();
    } catch (const Exception&) {
        return E_FAIL;
    }
    if (!Made)
        return E_FAIL;
    // Made drops its own reference on return; the caller keeps the one added by QueryInterface.
    return Made->QueryInterface(IID, Obj);
}

TComPtr<IDispatch> CreateOleObject(const String& ProgID) {
    TCLSID ClassID;
    HRESULT Hr = CLSIDFromProgID(ProgID, ClassID);
    if (Failed(Hr))
        throw EOleSysError(SysErrorMessageOf(Hr) + u": " + ProgID, Hr);
    void* P = nullptr;
    OleCheck(CoCreateInstance(ClassID, IID_IDispatch, &P));
    // Attach takes over that reference without adding another.
    return TComPtr<IDispatch>::Attach(static_cast<IDispatch*>(P));
}

} // namespace velmora
