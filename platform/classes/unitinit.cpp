/*
 * Records units by name and runs their start-up and shut-down procedures. The registrar
 * constructors only fill a shared table, so nothing runs until RunUnitInitialization sorts the
 * pending units and calls them, noting each in a second list. RunUnitFinalization empties that
 * list from its end, which gives the reverse order.
 */
#include "platform/classes/unitinit.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/unicode.h"

#include <algorithm>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace velmora {

namespace {

struct TUnit {
    Integer Order = 0;
    bool HasInit = false;
    TUnitProc Init = nullptr;
    TUnitProc Fin = nullptr;
    bool Initialized = false;
};

// A function-local static is built on first use, so registrars in other source files can reach the
// table whatever order their static objects are constructed in.
std::map<std::string, TUnit>& Units() {
    static std::map<std::string, TUnit> units;
    return units;
}

// Units in the order their initializations ran.
std::vector<std::string>& InitOrder() {
    static std::vector<std::string> order;
    return order;
}

} // namespace

TUnitRegistrar::TUnitRegistrar(const char* UnitName, Integer Order, TUnitProc Initialization) {
    TUnit& u = Units()[UnitName];
    u.Order = Order;
    u.HasInit = true;
    u.Init = Initialization;
}

TUnitRegistrar::TUnitRegistrar(const char* UnitName, TUnitProc Finalization) { Units()[UnitName].Fin = Finalization; }

void RunUnitInitialization() {
    std::vector<std::pair<std::string, TUnit*>> pending;
    // The whole table is checked before any unit runs, so a missing initialization stops start-up
    // with nothing half done.
    for (auto& [name, unit] : Units()) {
        if (!unit.HasInit)
            throw EInvalidOperation(u"Unit " + Utf8ToString(name) + u" has a finalization but no initialization");
        if (!unit.Initialized) pending.push_back({name, &unit});
    }
    // The map yields units by name and the sort is stable, so equal order keys stay in name order.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const auto& a, const auto& b) { return a.second->Order < b.second->Order; });
    for (auto& [name, unit] : pending) {
        // Marked first: a unit whose initialization fails half-way still gets
        // its finalization to release what it made.
        unit->Initialized = true;
        InitOrder().push_back(name);
        if (unit->Init) unit->Init();
    }
}

void RunUnitFinalization() {
    std::exception_ptr first;
    auto& order = InitOrder();
    while (!order.empty()) {
        std::string name = order.back();
        // Removed before the call, so a finalization that raises is not run again.
        order.pop_back();
        TUnit& unit = Units()[name];
        unit.Initialized = false;
        if (!unit.Fin) continue;
        try {
            unit.Fin();
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

bool IsUnitInitialized(const char* UnitName) {
    auto it = Units().find(UnitName);
    return it != Units().end() && it->second.Initialized;
}

} // namespace velmora
