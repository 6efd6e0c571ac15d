#include "platform/windows/messages.h"

#include "platform/rtl/casing.h"
#include "platform/windows/window_internal.h"

#include <unordered_map>
#include <vector>

namespace velmora {

namespace wnd_detail {

namespace {

// Registered messages and clipboard formats share one table, so a name
// answers the same id through either call. It lives as long as the process:
// units keep the ids they registered at load time.
struct TAtomTable {
    std::unordered_map<String, Word> ByKey;
    std::vector<String> Names; // index = atom - 0xC000
};

TAtomTable& Atoms() {
    static TAtomTable table;
    return table;
}

} // namespace

Word RegisterAtom(const String& name) {
    if (name.empty()) return 0;
    TAtomTable& t = Atoms();
    const String key = AnsiUpperCase(name);
    auto it = t.ByKey.find(key);
    if (it != t.ByKey.end()) return it->second;
    if (t.Names.size() >= 0x4000) return 0;
    const Word atom = Word(0xC000 + t.Names.size());
    t.Names.push_back(name);
    t.ByKey.emplace(key, atom);
    return atom;
}

String AtomName(Word atom) {
    TAtomTable& t = Atoms();
    if (atom < 0xC000 || size_t(atom - 0xC000) >= t.Names.size()) return String();
    return t.Names[atom - 0xC000];
}

} // namespace wnd_detail

UINT RegisterWindowMessage(const String& name) { return wnd_detail::RegisterAtom(name); }

} // namespace velmora
