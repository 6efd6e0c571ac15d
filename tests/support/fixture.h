// The fixture every test derives from: it resets the global state (locale,
// clock, windows, styles, ...) before and after each test, so tests never see
// each other's settings. The platform's resets are one ordered list
// (resets.cpp); the pack's folders add theirs with AddGlobalReset.
#pragma once

#include <gtest/gtest.h>

#include <functional>

namespace velmora::test {

// The platform's resets, bottom up through the layer map (resets.cpp).
void ResetPlatform();

// Registers a reset of the pack's own state; these run after the
// platform's, in the order registered (call it from one static initialiser
// per support library, which lists its resets in order).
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
