// The class registry of the automation and OLE stand-in: a class is known by
// its identifier and its program identifier ("Word.Basic"), carries its
// full and short user type names (what dialogs and menus show), and makes
// new instances through its factory. CLSIDFromProgID, CoCreateInstance and
// the user-type query answer result codes as the system's do;
// CreateOleObject is the class library's raising form, answering the new
// object's dispatch interface.
#pragma once

#include "platform/automation/dispatch.h"

#include <functional>

namespace velmora {

using TClassFactoryProc = std::function<TComPtr<IUnknown>()>;

struct TComClassInfo {
    TCLSID ClassID;
    String ProgID;
    String FullUserTypeName;
    String ShortUserTypeName;
    TClassFactoryProc Factory;
};

// Registers a class; a second registration of the same identifier or
// program identifier replaces the first. An empty ProgID or no factory
// raises EOleError.
void RegisterComClass(const TComClassInfo& Info);
void UnregisterComClass(const TCLSID& ClassID);
// A class the platform itself registers (at unit initialization): it comes
// back with every reset.
void RegisterPlatformComClass(const TComClassInfo& Info);
// Puts the registry back to the classes the platform itself registers.
void ResetComClasses();

// S_OK, or CO_E_CLASSSTRING for an unknown program identifier.
HRESULT CLSIDFromProgID(const String& ProgID, TCLSID& ClassID);
HRESULT ProgIDFromCLSID(const TCLSID& ClassID, String& ProgID);

inline constexpr Integer USERCLASSTYPE_FULL = 1;
inline constexpr Integer USERCLASSTYPE_SHORT = 2;
inline constexpr Integer USERCLASSTYPE_APPNAME = 3;
// The class's user type name of that form (the application name is the
// full name); REGDB_E_CLASSNOTREG for an unknown class.
HRESULT OleRegGetUserType(const TCLSID& ClassID, Integer Form, String& UserType);

// A new instance, answered as interface IID: S_OK, REGDB_E_CLASSNOTREG,
// E_NOINTERFACE, or E_FAIL when the factory raised or answered nothing.
HRESULT CoCreateInstance(const TCLSID& ClassID, const TIID& IID, void** Obj);

// A new instance of the class named ProgID, as its dispatch interface.
// EOleSysError with the system's code when the name is unknown, the class
// cannot be created or has no dispatch interface.
TComPtr<IDispatch> CreateOleObject(const String& ProgID);

} // namespace velmora
