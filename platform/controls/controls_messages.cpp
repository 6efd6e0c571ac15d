/*
 * Finds a message's handler in tables linked from class to ancestor, and calls it.
 */
#include "platform/controls/controls_messages.h"

namespace velmora {

const TMessageTable::TEntry* TMessageTable::Own(UINT Msg) const {
    auto it = FEntries.find(Msg);
    return it == FEntries.end() ? nullptr : &it->second;
}

const TMessageTable::TEntry* TMessageTable::Find(UINT Msg) const {
    // The nearest table wins, so a class's entry hides its ancestors'; the null parent of Root
    // ends the walk.
    for (const TMessageTable* t = this; t; t = t->FParent)
        if (const TEntry* e = t->Own(Msg)) return e;
    return nullptr;
}

// A second entry for the same id replaces the first.
void TMessageTable::Add(UINT Msg, const TEntry& Entry) { FEntries[Msg] = Entry; }

const TMessageTable& TMessageTable::Root() {
    static const TMessageTable root(nullptr);
    return root;
}

bool DispatchMessageTable(const TMessageTable& Table, TObject* Self, TMessage& Message) {
    const TMessageTable::TEntry* e = Table.Find(Message.Msg);
    if (!e) return false;
    e->Call(Self, Message, e->Method);
    return true;
}

} // namespace velmora
