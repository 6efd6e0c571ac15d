// Message handlers by class: how a control answers a message id.
//
// A message reaches a control through Perform or its window procedure, goes
// to WndProc (which a class overrides to look at every message), then to
// Dispatch: the handler that the control's class, or the nearest ancestor
// declaring one, registered for that id; a message no class handles goes to
// DefaultHandler. Handlers are registered once per class, in a table, never
// in a switch:
//
//     class TMyEdit : public TWinControl {
//         VELMORA_CLASS(TMyEdit, TWinControl)
//         VELMORA_MESSAGE_MAP(TMyEdit)
//     public:
//         ...
//     protected:
//         void CMExit(TCMExit& Message);
//         void WMKeyDown(TWMKeyDown& Message);
//     };
//
//     // in the .cpp
//     VELMORA_MESSAGES(TMyEdit) {
//         m.On(CM_EXIT, &TMyEdit::CMExit);
//         m.On(WM_KEYDOWN, &TMyEdit::WMKeyDown);
//     }
//
// A handler takes a TMessage& or any typed record made from one (TWMKey,
// TWMMouse, ...). Inside a handler, the inherited handling of the same message
// (the ancestor's handler, or DefaultHandler when no ancestor has one) is
//     VELMORA_INHERITED_MESSAGE(Message);
// VELMORA_MESSAGE_MAP leaves the class body in `private:`.
#pragma once

#include "platform/rtl/object.h"
#include "platform/windows/messages.h"

#include <concepts>
#include <unordered_map>

namespace velmora {

class TMessageTable {
public:
    using THandler = void (*)(TObject* Self, TMessage& Message, const void* Method);

    struct TEntry {
        THandler Call = nullptr;
        // The member-function pointer, kept in its own storage.
        alignas(std::max_align_t) unsigned char Method[2 * sizeof(void*)] = {};
    };

    explicit TMessageTable(const TMessageTable* Parent) : FParent(Parent) {}

    const TMessageTable* Parent() const { return FParent; }
    // This class's own entry for the id, or null.
    const TEntry* Own(UINT Msg) const;
    // The entry of this class or the nearest ancestor that has one, or null.
    const TEntry* Find(UINT Msg) const;
    void Add(UINT Msg, const TEntry& Entry);

    // The table of classes without handlers of their own.
    static const TMessageTable& Root();

private:
    const TMessageTable* FParent;
    std::unordered_map<UINT, TEntry> FEntries;
};

// The builder a class's VELMORA_MESSAGES body fills.
template <class T>
class TMessageMapBuilder {
public:
    explicit TMessageMapBuilder(TMessageTable& Table) : FTable(Table) {}

    // Method: void (C::*)(TMessage&) or void (C::*)(R&) with R a record made
    // from a TMessage&.
    template <class C, class R>
        requires std::derived_from<T, C> && (std::same_as<R, TMessage> || std::constructible_from<R, TMessage&>)
    void On(UINT Msg, void (C::*Method)(R&)) {
        using M = void (C::*)(R&);
        static_assert(sizeof(M) <= sizeof(TMessageTable::TEntry::Method), "member pointer too large");
        TMessageTable::TEntry e;
        new (e.Method) M(Method);
        e.Call = [](TObject* self, TMessage& message, const void* raw) {
            M method = *static_cast<const M*>(raw);
            C* obj = static_cast<C*>(static_cast<T*>(self));
            if constexpr (std::same_as<R, TMessage>) {
                (obj->*method)(message);
            } else {
                R record(message);
                (obj->*method)(record);
            }
        };
        FTable.Add(Msg, e);
    }

private:
    TMessageTable& FTable;
};

// Runs the handler for the message found from Table upward; answers false
// when none is registered there.
bool DispatchMessageTable(const TMessageTable& Table, TObject* Self, TMessage& Message);

namespace detail {
inline TMessage& MessageOf(TMessage& m) { return m; }
inline TMessage& MessageOf(const TMessageRecord& r) { return r.Message(); }
} // namespace detail

#define VELMORA_MESSAGE_MAP(Self)                                                                      \
public:                                                                                                \
    static const ::velmora::TMessageTable& MessageTable();                                             \
    const ::velmora::TMessageTable& GetMessageTable() const override { return Self::MessageTable(); }  \
                                                                                                       \
private:                                                                                               \
    static void VelmoraMessages(::velmora::TMessageMapBuilder<Self>& m);

#define VELMORA_MESSAGES(Self)                                                                         \
    const ::velmora::TMessageTable& Self::MessageTable() {                                             \
        static const ::velmora::TMessageTable table = [] {                                             \
            ::velmora::TMessageTable t(&Self::inherited::MessageTable());                              \
            ::velmora::TMessageMapBuilder<Self> builder(t);                                            \
            VelmoraMessages(builder);                                                                  \
            return t;                                                                                  \
        }();                                                                                           \
        return table;                                                                                  \
    }                                                                                                  \
    void Self::VelmoraMessages([[maybe_unused]] ::velmora::TMessageMapBuilder<Self>& m)

// The ancestor's handling of the message being handled (inside a handler).
#define VELMORA_INHERITED_MESSAGE(Message)                                                             \
    this->DispatchFrom(inherited::MessageTable(), ::velmora::detail::MessageOf(Message))

} // namespace velmora
