// TObject and the class-info record behind every class of the platform and
// the pack: class name, parent, virtual constructors and the published members
// that by-name access, the class registry and form streaming use.
//
// A class declares its class info once, in its body:
//     class TFoo : public TBar {
//         VELMORA_CLASS(TFoo, TBar)            // no published members of its own
//     ...
// or, when it publishes members, VELMORA_CLASS_PUBLISHED(TFoo, TBar) in the
// body and, in its .cpp (after including platform/classes/publishing.h), one
// line per published member (typinfo.h lists every form):
//     VELMORA_PUBLISHED(TFoo) {
//         r.Property(u"Caption", &TFoo::GetCaption, &TFoo::SetCaption);
//     }
// The macro leaves the class body in `private:`; put `public:` after it.
// Virtual constructors come from the class's own constructors: TFoo() makes
// CreateDefault, TFoo(TComponent* AOwner) CreateOwned, TFoo(TCollection*)
// CreateItem (collection items).
#pragma once

#include "platform/rtl/types.h"

#include <new>
#include <type_traits>

namespace velmora {

class TObject;
class TComponent;
class TCollection;
struct TClassInfo;
struct TPublishedTable;
template <class T>
class TPublishedBuilder;

// A metaclass: a pointer to the one TClassInfo record of a class.
using TClass = const TClassInfo*;

struct TClassInfo {
    const Char* Name = u"";
    TClass Parent = nullptr;
    // Virtual constructors: the exact class, new'd. Null where the class
    // cannot be made that way (abstract, or no such constructor).
    TObject* (*CreateDefault)() = nullptr;
    TObject* (*CreateOwned)(TComponent* owner) = nullptr;
    // Collection items are made with the collection they join.
    TObject* (*CreateItem)(TCollection* collection) = nullptr;
    // Fills the published-member table; null when the class publishes nothing
    // of its own.
    void (*DefinePublished)(const TClassInfo&) = nullptr;
    // Built on first use by the type-information layer; never freed (static).
    mutable TPublishedTable* Published = nullptr;

    String ClassName() const { return Name; }
    TClass ClassParent() const { return Parent; }
    bool InheritsFrom(TClass ancestor) const;
    bool ClassNameIs(const String& name) const; // case-insensitive, this class only

    template <class Self>
    static TClassInfo Make(const Char* name, TClass parent, void (*define)(const TClassInfo&)) {
        TClassInfo ci;
        ci.Name = name;
        ci.Parent = parent;
        if constexpr (!std::is_abstract_v<Self>) {
            if constexpr (std::is_constructible_v<Self, TComponent*>)
                ci.CreateOwned = [](TComponent* owner) -> TObject* { return new Self(owner); };
            if constexpr (std::is_default_constructible_v<Self>)
                ci.CreateDefault = []() -> TObject* { return new Self(); };
            if constexpr (std::is_constructible_v<Self, TCollection*>)
                ci.CreateItem = [](TCollection* collection) -> TObject* { return new Self(collection); };
        }
        ci.DefinePublished = define;
        return ci;
    }
};

#define VELMORA_WIDEN2_(x) u##x
#define VELMORA_WIDEN_(x) VELMORA_WIDEN2_(x)

#define VELMORA_CLASS_COMMON_(Self, Parent, Define)                                                    \
public:                                                                                                \
    using inherited = Parent;                                                                          \
    static ::velmora::TClass StaticClass() {                                                           \
        static const ::velmora::TClassInfo info =                                                      \
            ::velmora::TClassInfo::Make<Self>(VELMORA_WIDEN_(#Self), Parent::StaticClass(), Define);      \
        return &info;                                                                                  \
    }                                                                                                  \
    ::velmora::TClass ClassType() const override { return StaticClass(); }

#define VELMORA_CLASS(Self, Parent)                                                                    \
    VELMORA_CLASS_COMMON_(Self, Parent, nullptr)                                                       \
private:

#define VELMORA_CLASS_PUBLISHED(Self, Parent)                                                          \
    VELMORA_CLASS_COMMON_(Self, Parent, &Self::VelmoraDefinePublished)                                 \
    static void VelmoraDefinePublished(const ::velmora::TClassInfo&);                                        \
    static void VelmoraPublished(::velmora::TPublishedBuilder<Self>& r);                               \
                                                                                                       \
private:

// In the class's .cpp (after including platform/classes/publishing.h), followed
// by the body listing the published members through `r`.
#define VELMORA_PUBLISHED(Self)                                                                        \
    void Self::VelmoraDefinePublished(const ::velmora::TClassInfo& ci) {                                     \
        ::velmora::TPublishedBuilder<Self> builder(ci);                                                \
        VelmoraPublished(builder);                                                                     \
    }                                                                                                  \
    void Self::VelmoraPublished([[maybe_unused]] ::velmora::TPublishedBuilder<Self>& r)

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject();

    static TClass StaticClass();
    virtual TClass ClassType() const;

    String ClassName() const { return ClassType()->Name; }
    TClass ClassParent() const { return ClassType()->Parent; }
    bool InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
    bool ClassNameIs(const String& name) const { return ClassType()->ClassNameIs(name); }

    template <class T>
    bool Is() const { return dynamic_cast<const T*>(this) != nullptr; }

    // `delete` is the platform's Free: BeforeDestruction runs while the object
    // is still whole (its virtual functions and dynamic type intact), then the
    // destructors, then the memory is released. An object destroyed without
    // `delete` (on the stack, as a member) skips BeforeDestruction, so
    // destructors must not depend on it having run.
    void operator delete(TObject* p, std::destroying_delete_t);

protected:
    virtual void BeforeDestruction() {}
};

// Whether an object implements an interface (a plain abstract class): the
// interface pointer, or null. Interfaces carry no reference count; lifetime
// stays with the object's owner.
template <class I>
I* Supports(TObject* o) {
    return dynamic_cast<I*>(o);
}

// The checked cast: null stays null, a wrong class raises EInvalidCast.
[[noreturn]] void RaiseInvalidCast();

template <class T>
T* As(TObject* o) {
    if (!o) return nullptr;
    T* r = dynamic_cast<T*>(o);
    if (!r) RaiseInvalidCast();
    return r;
}

template <class T>
const T* As(const TObject* o) {
    if (!o) return nullptr;
    const T* r = dynamic_cast<const T*>(o);
    if (!r) RaiseInvalidCast();
    return r;
}

// Frees the object a pointer refers to and clears the pointer.
template <class T>
void FreeAndNil(T*& p) {
    T* tmp = p;
    p = nullptr;
    delete tmp;
}

} // namespace velmora
