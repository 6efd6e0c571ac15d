// The reference-counted interfaces objects of the automation and OLE
// stand-in hand each other. Every interface derives from IUnknown: a
// counted reference (AddRef, Release) and a query for another interface of
// the same object by identifier. TInterfacedObject counts for its
// implementations and frees the object with its last reference; TComPtr
// holds one reference and gives it back when it goes, so no caller pairs
// AddRef and Release by hand.
#pragma once

#include "platform/rtl/types.h"

#include <utility>

namespace velmora {

// Result codes of interface calls: failures have the high bit set.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HRESULT(0x80004001);
inline constexpr HRESULT E_POINTER = HRESULT(0x80004003);
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HRESULT(0x8000FFFF);
inline constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = HRESULT(0x80020004);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = HRESULT(0x80020005);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = HRESULT(0x80020006);
inline constexpr HRESULT DISP_E_EXCEPTION = HRESULT(0x80020009);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = HRESULT(0x8002000E);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HRESULT(0x80040154);
inline constexpr HRESULT CO_E_CLASSSTRING = HRESULT(0x800401F3);

inline constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
inline constexpr bool Failed(HRESULT hr) { return hr < 0; }

using TIID = TGUID;
using TCLSID = TGUID;

// The identifiers of the interfaces every object may be asked for.
inline constexpr TIID IID_IUnknown{0x564D0000, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

class IUnknown {
public:
    // Answers S_OK and a counted reference in Obj, or E_NOINTERFACE and null.
    virtual HRESULT QueryInterface(const TIID& IID, void** Obj) = 0;
    virtual Cardinal AddRef() = 0;
    virtual Cardinal Release() = 0;

protected:
    // Objects go through Release, never delete.
    virtual ~IUnknown() = default;
};

// The counting of an implementation: created with no references; the last
// Release deletes it. QueryInterface answers IUnknown; an implementation
// adds its own interfaces in QueryOwnInterface.
class TInterfacedObject : public virtual IUnknown {
public:
    HRESULT QueryInterface(const TIID& IID, void** Obj) override;
    Cardinal AddRef() override { return ++FRefCount; }
    Cardinal Release() override;
    Cardinal RefCount() const { return FRefCount; }

protected:
    TInterfacedObject() = default;
    ~TInterfacedObject() override = default;
    // Answers the object as the interface IID, or null (no reference taken).
    virtual void* QueryOwnInterface(const TIID& IID);

private:
    Cardinal FRefCount = 0;
};

// One counted reference to an interface.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    // Takes a new reference to P.
    TComPtr(T* P) : FPtr(P) {
        if (FPtr)
            FPtr->AddRef();
    }
    TComPtr(const TComPtr& O) : TComPtr(O.FPtr) {}
    TComPtr(TComPtr&& O) noexcept : FPtr(std::exchange(O.FPtr, nullptr)) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    TComPtr(const TComPtr<U>& O) : TComPtr(static_cast<T*>(O.Get())) {}
    ~TComPtr() { Reset(); }
    TComPtr& operator=(TComPtr O) noexcept {
        std::swap(FPtr, O.FPtr);
        return *this;
    }

    // Adopts a reference already counted (an interface query's answer).
    static TComPtr Attach(T* P) {
        TComPtr R;
        R.FPtr = P;
        return R;
    }
    void Reset() {
        if (FPtr)
            std::exchange(FPtr, nullptr)->Release();
    }
    T* Get() const { return FPtr; }
    T* operator->() const { return FPtr; }
    T& operator*() const { return *FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    friend bool operator==(const TComPtr& A, const TComPtr& B) { return A.FPtr == B.FPtr; }

private:
    T* FPtr = nullptr;
};

// Asks Obj for the interface I (whose identifier is I::IID); null when the
// object has none.
template <class I, class U>
TComPtr<I> QueryAs(U* Obj) {
    void* P = nullptr;
    if (!Obj || Failed(Obj->QueryInterface(I::IID, &P)) || !P)
        return {};
    return TComPtr<I>::Attach(static_cast<I*>(P));
}
template <class I, class U>
TComPtr<I> QueryAs(const TComPtr<U>& Obj) {
    return QueryAs<I>(Obj.Get());
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
String GUIDToString(const TGUID& G);

} // namespace velmora

namespace velmora {

// The task allocator: blocks one side of an interface allocates and the
// other frees (strings handed to a dialog). Freeing null does nothing.
Pointer CoTaskMemAlloc(std::size_t Size);
void CoTaskMemFree(Pointer Block);
// A zero-terminated copy of S in a task-allocator block.
Char* CoTaskMemString(const String& S);

} // namespace velmora
