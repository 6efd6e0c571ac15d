/*
 * Runtime class tests that walk the parent links, and the steps behind `delete` for every TObject.
 */
#include "platform/rtl/object.h"

#include "platform/rtl/casing.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/resstrings.h"

namespace velmora {

bool TClassInfo::InheritsFrom(TClass ancestor) const {
    for (TClass c = this; c; c = c->Parent)
        if (c == ancestor) return true;
    return false;
}

bool TClassInfo::ClassNameIs(const String& name) const { return SameText(Name, name); }

TObject::~TObject() = default;

void TObject::operator delete(TObject* p, std::destroying_delete_t) {
    p->BeforeDestruction();
    // Found while the object still lives: p may point at a base part inside it, and after the
    // destructor its dynamic type can no longer be asked.
    void* whole = dynamic_cast<void*>(p);
    p->~TObject();
    ::operator delete(whole);
}

TClass TObject::StaticClass() {
    static const TClassInfo info = TClassInfo::Make<TObject>(u"TObject", nullptr, nullptr);
    return &info;
}

TClass TObject::ClassType() const { return StaticClass(); }

void RaiseInvalidCast() { throw EInvalidCast(SInvalidCast); }

} // namespace velmora
