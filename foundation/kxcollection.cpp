/*
 * Answers interface queries by matching the identifier, then cross-casting the object at run time.
 */
#include "foundation/kxcollection.h"

namespace velmora {

namespace {

template <class I>
Boolean Offer(TObject* Self, const TGUID& IID, void*& Obj) {
    if (!(IID == I::IID)) return false;
    I* i = dynamic_cast<I*>(Self);
    if (!i) return false;
    Obj = i;
    return true;
}

} // namespace

HRESULT kxQueryInterface(TObject* Self, const TGUID& IID, void*& Obj) {
    Obj = nullptr;
    if (Offer<IkxCollection>(Self, IID, Obj) || Offer<IkxCollectionItem>(Self, IID, Obj) ||
        Offer<IkxNavButtons>(Self, IID, Obj))
        return S_OK;
    return E_NOINTERFACE;
}

} // namespace velmora
