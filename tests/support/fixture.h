// The fixture every test derives from: it resets the platform's global state
// (locale, clock, ...) before and after each test, so tests never see each
// other's settings. Units with global state add their reset to ResetGlobals.
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {

// Registers a reset that runs before and after every test (call it from a
// static initialiser in the support file of the unit that owns the state).
void AddGlobalReset(std::function<void()> reset);
void ResetGlobals();

class VelmoraTest : public ::testing::Test {
protected:
    void SetUp() override { ResetGlobals(); }
    void TearDown() override { ResetGlobals(); }
};

// Path of a data file beside the tests of the current folder.
std::string TestDataPath(const std::string& name);
// A file of the fuzz targets' corpora (fuzz/corpus/<target>/<file>): the
// inputs that once found a fault are tests of their own too.
std::string FuzzCorpusPath(const std::string& name);

} // namespace velmora::test
