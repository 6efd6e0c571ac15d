/*
 * Each stack is a list whose last item is the top: a push adds at the end, and a pop reads the
 * last item before deleting it. The count is tested first, since an empty list has no index n - 1.
 */
#include "foundation/kxstacks.h"

#include "platform/classes/stringlist.h"
#include "platform/rtl/list.h"

namespace velmora {

TStackStr::TStackStr() : FList(std::make_unique<TStringList>()) {}

// Defined here because the header only forward-declares the list class, which unique_ptr must see
// whole to delete.
TStackStr::~TStackStr() = default;

void TStackStr::push(const String& s) { FList->Add(s); }

String TStackStr::pop() {
    const Integer n = FList->GetCount();
    if (n == 0) return String();
    String s = FList->GetStrings(n - 1);
    FList->Delete(n - 1);
    return s;
}

Integer TStackStr::count() const { return FList->GetCount(); }

TStackPtr::TStackPtr() : FList(std::make_unique<TList>()) {}

TStackPtr::~TStackPtr() = default;

void TStackPtr::push(Pointer p) { FList->Add(p); }

Pointer TStackPtr::pop() {
    const Integer n = FList->GetCount();
    if (n == 0) return nullptr;
    Pointer p = FList->GetItems(n - 1);
    FList->Delete(n - 1);
    return p;
}

Integer TStackPtr::count() const { return FList->GetCount(); }

} // namespace velmora
