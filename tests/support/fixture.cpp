/*
 * Runs the platform's resets, then the registered ones in order, and builds the paths of test data
 * and corpus files.
 */
#include "tests/support/fixture.h"

#include <cstdlib>
#include <vector>

namespace velmora::test {

namespace {

// A local static exists from its first use, so static initialisers of other files can register in
// any order.
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}

} // namespace

void AddGlobalReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetGlobals() {
    ResetPlatform();
    for (auto& r : Resets()) r();
}

std::string TestDataPath(const std::string& name) {
    const char* dir = std::getenv("VELMORA_TEST_DATA");
    return std::string(dir ? dir : ".") + "/" + name;
}

std::string FuzzCorpusPath(const std::string& name) { return std::string(VELMORA_FUZZ_CORPUS) + "/" + name; }

} // namespace velmora::test
