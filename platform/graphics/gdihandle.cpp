/*
 * Gives each GDI object a numeric handle while it lives and turns handles back into objects. The
 * constructor registers the object and the destructor removes it, so the table holds just the live
 * ones. The table owns nothing, and one mutex guards both the map and the next number.
 */
#include "platform/graphics/gdihandle.h"

#include <mutex>
#include <unordered_map>

namespace velmora {

namespace {

struct THandleTable {
    std::mutex Lock;
    std::unordered_map<std::uintptr_t, TGdiObject*> Objects;
    // Handles step by 4 from a base no small integer or pointer-sized
    // constant is likely to hit; they are never reused.
    std::uintptr_t Next = 0x10000;
};

THandleTable& Table() {
    // A function-local static is built on first use, so objects created during static
    // initialisation find the table ready.
    static THandleTable table;
    return table;
}

} // namespace

TGdiObject::TGdiObject(TGdiObjectKind kind) : FKind(kind) {
    auto& t = Table();
    std::lock_guard guard(t.Lock);
    std::uintptr_t id = t.Next;
    t.Next += 4;
    t.Objects.emplace(id, this);
    FHandle = reinterpret_cast<HGDIOBJ>(id);
}

TGdiObject::~TGdiObject() {
    auto& t = Table();
    std::lock_guard guard(t.Lock);
    t.Objects.erase(reinterpret_cast<std::uintptr_t>(FHandle));
}

TGdiObject* TGdiObject::Find(HGDIOBJ h) {
    if (!h) return nullptr;
    auto& t = Table();
    std::lock_guard guard(t.Lock);
    auto it = t.Objects.find(reinterpret_cast<std::uintptr_t>(h));
    return it == t.Objects.end() ? nullptr : it->second;
}

TGdiObject* TGdiObject::Find(HGDIOBJ h, TGdiObjectKind kind) {
    TGdiObject* o = Find(h);
    return o && o->Kind() == kind ? o : nullptr;
}

bool DeleteGdiObject(HGDIOBJ h) {
    TGdiObject* o = TGdiObject::Find(h);
    if (!o || o->IsStock()) return false;
    // The destructor takes the table lock itself, and std::mutex is not recursive, so the lock
    // must not be held here.
    delete o;
    return true;
}

Integer GdiObjectCount(TGdiObjectKind kind) {
    auto& t = Table();
    std::lock_guard guard(t.Lock);
    Integer n = 0;
    for (auto& [id, o] : t.Objects)
        if (o->Kind() == kind) ++n;
    return n;
}

} // namespace velmora
