/*
 * Provides the reference counting behind interface objects, the text form of identifiers, and the
 * task allocator's blocks and strings.
 */
#include "platform/automation/olebase.h"

#include "platform/rtl/numconv.h"

namespace velmora {

HRESULT TInterfacedObject::QueryInterface(const TIID& IID, void** Obj) {
    if (!Obj)
        return E_POINTER;
    void* P = IID == IID_IUnknown ? static_cast<IUnknown*>(this) : QueryOwnInterface(IID);
    *Obj = P;
    if (!P)
        return E_NOINTERFACE;
    // Counted only once an interface was found, so a failed query leaves nothing to release.
    AddRef();
    return S_OK;
}

Cardinal TInterfacedObject::Release() {
    // Kept in a local because FRefCount is gone once the object has deleted itself.
    Cardinal Left = --FRefCount;
    if (Left == 0)
        delete this;
    return Left;
}

void* TInterfacedObject::QueryOwnInterface(const TIID&) { return nullptr; }

String GUIDToString(const TGUID& G) {
    String S = u"{" + IntToHex(Int64(G.D1), 8) + u"-" + IntToHex(Integer(G.D2), 4) + u"-" +
               IntToHex(Integer(G.D3), 4) + u"-";
    for (int I = 0; I < 8; ++I) {
        if (I == 2)
            S += u"-";
        S += IntToHex(Integer(G.D4[I]), 2);
    }
    return S + u"}";
}

} // namespace velmora

#include <cstdlib>
#include <cstring>

namespace velmora {

// A size of zero asks for one byte, since malloc(0) may answer null and look like a failure.
Pointer CoTaskMemAlloc(std::size_t Size) { return std::malloc(Size ? Size : 1); }

void CoTaskMemFree(Pointer Block) { std::free(Block); }

Char* CoTaskMemString(const String& S) {
    auto* P = static_cast<Char*>(CoTaskMemAlloc((S.size() + 1) * sizeof(Char)));
    if (!P)
        return nullptr;
    std::memcpy(P, S.data(), S.size() * sizeof(Char));
    P[S.size()] = 0;
    return P;
}

} // namespace velmora
