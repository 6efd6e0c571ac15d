/*
 * Frees owned objects through Notify, so the destructor clears while that override is still
 * reachable.
 */
#include "platform/classes/contnrs.h"

namespace velmora {

TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(Pointer Ptr, TListNotification Action) {
    if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
    TList::Notify(Ptr, Action);
}

} // namespace velmora
