/*
 * Carries late-bound calls from an OleVariant to a member body and brings the result or failure
 * back. On the caller's side a name is resolved to an id, the member is invoked, and a failing
 * code is raised as an exception. On the object's side TAutoDispatch finds the id in FMembers,
 * sorts the arguments into parameter order and runs the stored function, answering the exceptions
 * it catches as result codes. A member must be defined before its name can be resolved, since its
 * place in the table is its id.
 */
#include "platform/automation/dispatch.h"

#include "platform/automation/oleerrors.h"
#include "platform/rtl/casing.h"

#include <new>

namespace velmora {

// ---- the caller's side

const Variant& OleVariant::AsVariant() const {
    if (FDispatch)
        throw EVariantError(u"Invalid variant type conversion: the value is an automation object");
    return FValue;
}

namespace {

const TComPtr<IDispatch>& DispatchOf(const OleVariant& V, const String& Name) {
    if (!V.IsDispatch())
        throw EVariantError(u"Invalid variant operation: " + Name + u" called on a value that is no object");
    return V.AsDispatch();
}

// Looks the name up again on every call, so no id outlives the call it was fetched for. An unknown
// name raises with that name in the text.
OleVariant InvokeByName(const OleVariant& Target, const String& Name, Word Flags, TDispParams Params) {
    const TComPtr<IDispatch>& D = DispatchOf(Target, Name);
    DISPID Id = DISPID_UNKNOWN;
    HRESULT Hr = D->GetIDsOfNames(Name, Id);
    if (Failed(Hr))
        throw EOleSysError(Name + u": " + SysErrorMessageOf(Hr), Hr);
    OleVariant Result;
    TExcepInfo Excep;
    Hr = D->Invoke(Id, Flags, Params, &Result, &Excep);
    // Tested ahead of OleCheck, which is given only the code and not the details in Excep. An
    // SCode of zero is replaced so that the exception still carries a failure code.
    if (Hr == DISP_E_EXCEPTION)
        throw EOleException(Excep.Description, Excep.SCode ? Excep.SCode : DISP_E_EXCEPTION, Excep.Source,
                            Excep.HelpFile, Excep.HelpContext);
    OleCheck(Hr);
    return Result;
}

} // namespace

OleVariant OleVariant::Call(const String& Name) const { return Call(Name, {}, {}); }

OleVariant OleVariant::Call(const String& Name, const std::vector<OleVariant>& Args) const {
    return Call(Name, Args, {});
}

OleVariant OleVariant::Call(const String& Name, const std::vector<OleVariant>& Args,
                            const std::vector<TNamed>& Named) const {
    // Both flags go along because the call syntax does not say whether the name is a method or a
    // property; TAutoDispatch tries the method first, then the getter.
    return InvokeByName(*this, Name, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {Args, Named});
}

OleVariant OleVariant::Get(const String& Name, const std::vector<OleVariant>& Args) const {
    return InvokeByName(*this, Name, DISPATCH_PROPERTYGET, {Args, {}});
}

void OleVariant::Set(const String& Name, const OleVariant& Value) const {
    InvokeByName(*this, Name, DISPATCH_PROPERTYPUT, {{Value}, {}});
}

// ---- arguments

Boolean TDispArgs::Has(Integer Index) const {
    // An argument passed as an empty value counts as not passed, so the converting methods give
    // their default for it too.
    return Index >= 0 && Index < Count() && !FValues[std::size_t(Index)].IsEmpty();
}

const OleVariant& TDispArgs::operator[](Integer Index) const {
    // Static, so the reference answered for an index out of range stays valid after the return.
    static const OleVariant None;
    return Index >= 0 && Index < Count() ? FValues[std::size_t(Index)] : None;
}

String TDispArgs::AsString(Integer Index, const String& Default) const {
    return Has(Index) ? (*this)[Index].AsVariant().AsString() : Default;
}

Integer TDispArgs::AsInteger(Integer Index, Integer Default) const {
    return Has(Index) ? (*this)[Index].AsVariant().AsInteger() : Default;
}

Boolean TDispArgs::AsBoolean(Integer Index, Boolean Default) const {
    return Has(Index) ? (*this)[Index].AsVariant().AsBoolean() : Default;
}

// ---- the object's side

TAutoDispatch::TAutoDispatch(String Source) : FSource(std::move(Source)) {}

void* TAutoDispatch::QueryOwnInterface(const TIID& IID) {
    return IID == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

void TAutoDispatch::DefineMethod(const String& Name, std::vector<String> Params, TMethod Body) {
    FMembers.push_back({Name, std::move(Params), std::move(Body), nullptr, nullptr});
}

void TAutoDispatch::DefineProperty(const String& Name, TGetter Get, TSetter Set) {
    FMembers.push_back({Name, {}, nullptr, std::move(Get), std::move(Set)});
}

HRESULT TAutoDispatch::GetIDsOfNames(const String& Name, DISPID& Id) {
    for (std::size_t I = 0; I < FMembers.size(); ++I)
        if (SameText(FMembers[I].Name, Name)) {
            // Ids start at 1: the first member defined gets 1, the third 3. Of two members with
            // the same name, the earlier is found.
            Id = DISPID(I + 1);
            return S_OK;
        }
    Id = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Fills positional arguments from the left, then puts each named one into its parameter's slot.
// For parameters A, B and C, a call with positional 5 and C named as 7 gives 5, empty, 7.
HRESULT TAutoDispatch::MatchArgs(const TMember& M, const TDispParams& Params,
                                 std::vector<OleVariant>& Values) const {
    if (Params.Args.size() > M.Params.size())
        return DISP_E_BADPARAMCOUNT;
    Values.assign(M.Params.size(), OleVariant());
    // Kept apart from Values because an argument may be passed yet empty, and naming it again must
    // still be refused.
    std::vector<bool> Given(M.Params.size(), false);
    for (std::size_t I = 0; I < Params.Args.size(); ++I) {
        Values[I] = Params.Args[I];
        Given[I] = true;
    }
    for (const TNamedArg& N : Params.Named) {
        std::size_t P = 0;
        while (P < M.Params.size() && !SameText(M.Params[P], N.Name))
            ++P;
        if (P == M.Params.size())
            return DISP_E_PARAMNOTFOUND;
        if (Given[P]) // the same parameter twice
            return E_INVALIDARG;
        Values[P] = N.Value;
        Given[P] = true;
    }
    return S_OK;
}

HRESULT TAutoDispatch::Invoke(DISPID Id, Word Flags, const TDispParams& Params, OleVariant* Result,
                              TExcepInfo* Excep) {
    if (Id < 1 || std::size_t(Id) > FMembers.size())
        return DISP_E_MEMBERNOTFOUND;
    // A member may replace the table while it runs; keep its own copy.
    const TMember M = FMembers[std::size_t(Id - 1)];
    // The call itself holds the object: a member may drop the last outside
    // reference to it.
    TComPtr<IDispatch> Self(this);
    auto Report = [&](HRESULT Code, const String& Text) {
        if (Excep)
            *Excep = {Code, FSource, Text, String(), 0};
        return DISP_E_EXCEPTION;
    };
    try {
        OleVariant Answer;
        if (Flags & DISPATCH_PROPERTYPUT) {
            if (!M.Set)
                return DISP_E_MEMBERNOTFOUND;
            if (Params.Args.size() != 1 || !Params.Named.empty())
                return DISP_E_BADPARAMCOUNT;
            M.Set(Params.Args[0]);
        } else if ((Flags & DISPATCH_METHOD) && M.Method) {
            std::vector<OleVariant> Values;
            HRESULT Hr = MatchArgs(M, Params, Values);
            if (Failed(Hr))
                return Hr;
            Answer = M.Method(TDispArgs(std::move(Values)));
        } else if ((Flags & DISPATCH_PROPERTYGET) && M.Get) {
            if (!Params.Args.empty() || !Params.Named.empty())
                return DISP_E_BADPARAMCOUNT;
            Answer = M.Get();
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Reached only on success; a property write stores an empty value here.
        if (Result)
            *Result = std::move(Answer);
        return S_OK;
    } catch (const EVariantError&) {
        return DISP_E_TYPEMISMATCH;
    } catch (const EOleSysError& E) {
        // An EOleSysError keeps its own code, whereas the handler below reports E_FAIL.
        return Report(E.ErrorCode, E.Message());
    } catch (const Exception& E) {
        return Report(E_FAIL, E.Message());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

} // namespace velmora
