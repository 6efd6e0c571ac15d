// Late binding: an automation object (IDispatch) answers calls by member
// name. A caller asks for the member's id (GetIDsOfNames, names are
// case-insensitive) and invokes it as a method, a property read or a
// property write, with positional and named arguments; a failure comes back
// as a result code, and an exception inside the member as DISP_E_EXCEPTION
// with its description in TExcepInfo.
//
// Values crossing a call are OleVariants: a plain Variant, or a reference to
// another automation object (a collection, a document), which a Variant
// cannot hold.
//
// TAutoDispatch is the server side every automation object here derives
// from: it keeps a table of members with their parameter names and matches
// the arguments of a call to them, so a member body sees its arguments by
// position whichever way the caller passed them.
#pragma once

#include "platform/automation/olebase.h"
#include "platform/rtl/variant.h"

#include <functional>
#include <vector>

namespace velmora {

class IDispatch;

class OleVariant {
public:
    OleVariant() = default;
    OleVariant(const Variant& V) : FValue(V) {}
    template <class T>
        requires std::is_constructible_v<Variant, T> && (!std::is_same_v<std::decay_t<T>, Variant>)
    OleVariant(T&& V) : FValue(std::forward<T>(V)) {}
    OleVariant(TComPtr<IDispatch> D) : FDispatch(std::move(D)) {}

    Boolean IsDispatch() const { return bool(FDispatch); }
    // The plain value; an object reference raises EVariantError.
    const Variant& AsVariant() const;
    const TComPtr<IDispatch>& AsDispatch() const { return FDispatch; }
    Boolean IsEmpty() const { return !FDispatch && VarIsEmpty(FValue); }

    // Late-bound calls on the object held; EOleSysError or EOleException
    // when it has no such member or the member fails; EVariantError when
    // the value is no object.
    struct TNamed;
    OleVariant Call(const String& Name) const;
    OleVariant Call(const String& Name, const std::vector<OleVariant>& Args) const;
    OleVariant Call(const String& Name, const std::vector<OleVariant>& Args, const std::vector<TNamed>& Named) const;
    OleVariant Get(const String& Name, const std::vector<OleVariant>& Args = {}) const;
    void Set(const String& Name, const OleVariant& Value) const;

private:
    Variant FValue;
    TComPtr<IDispatch> FDispatch;
};

struct OleVariant::TNamed {
    String Name;
    OleVariant Value;
};
using TNamedArg = OleVariant::TNamed;

using DISPID = Integer;
inline constexpr DISPID DISPID_UNKNOWN = -1;

inline constexpr Word DISPATCH_METHOD = 1;
inline constexpr Word DISPATCH_PROPERTYGET = 2;
inline constexpr Word DISPATCH_PROPERTYPUT = 4;

// The arguments of one call: positional ones in the caller's order, named
// ones by parameter name.
struct TDispParams {
    std::vector<OleVariant> Args;
    std::vector<TNamedArg> Named;
};

// What a member's exception tells its caller.
struct TExcepInfo {
    HRESULT SCode = 0;
    String Source;
    String Description;
    String HelpFile;
    Integer HelpContext = 0;
};

inline constexpr TIID IID_IDispatch{0x564D0001, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IDispatch : public virtual IUnknown {
public:
    static constexpr const TIID& IID = IID_IDispatch;
    // S_OK and the member's id, or DISP_E_UNKNOWNNAME.
    virtual HRESULT GetIDsOfNames(const String& Name, DISPID& Id) = 0;
    // Result and Excep may be null. Answers S_OK, DISP_E_MEMBERNOTFOUND
    // (no such member, or not for this kind of call), DISP_E_BADPARAMCOUNT,
    // DISP_E_PARAMNOTFOUND (a name no parameter has), DISP_E_TYPEMISMATCH
    // (an argument of the wrong kind) or DISP_E_EXCEPTION (Excep filled).
    virtual HRESULT Invoke(DISPID Id, Word Flags, const TDispParams& Params, OleVariant* Result,
                           TExcepInfo* Excep) = 0;
};

// A call's arguments matched to the member's parameters.
class TDispArgs {
public:
    TDispArgs(std::vector<OleVariant> Values) : FValues(std::move(Values)) {}
    Integer Count() const { return Integer(FValues.size()); }
    // Whether the caller passed parameter Index (0-based).
    Boolean Has(Integer Index) const;
    // Parameter Index; Unassigned when not passed.
    const OleVariant& operator[](Integer Index) const;
    // Converted; a value of the wrong kind raises EVariantError, which the
    // call answers as DISP_E_TYPEMISMATCH. Default when not passed.
    String AsString(Integer Index, const String& Default = String()) const;
    Integer AsInteger(Integer Index, Integer Default = 0) const;
    Boolean AsBoolean(Integer Index, Boolean Default = false) const;

private:
    std::vector<OleVariant> FValues;
};

class TAutoDispatch : public TInterfacedObject, public IDispatch {
public:
    using TMethod = std::function<OleVariant(const TDispArgs& Args)>;
    using TGetter = std::function<OleVariant()>;
    using TSetter = std::function<void(const OleVariant& Value)>;

    HRESULT GetIDsOfNames(const String& Name, DISPID& Id) override;
    HRESULT Invoke(DISPID Id, Word Flags, const TDispParams& Params, OleVariant* Result,
                   TExcepInfo* Excep) override;

protected:
    // Source names the object in the exceptions its members report.
    explicit TAutoDispatch(String Source);
    void* QueryOwnInterface(const TIID& IID) override;

    // A method with its parameter names, in order; every parameter is
    // optional to the caller (the body sees Has false).
    void DefineMethod(const String& Name, std::vector<String> Params, TMethod Body);
    // A property; without a setter it is read-only.
    void DefineProperty(const String& Name, TGetter Get, TSetter Set = nullptr);

private:
    struct TMember {
        String Name;
        std::vector<String> Params;
        TMethod Method;
        TGetter Get;
        TSetter Set;
    };
    HRESULT MatchArgs(const TMember& M, const TDispParams& Params, std::vector<OleVariant>& Values) const;

    String FSource;
    std::vector<TMember> FMembers;
};

} // namespace velmora
