/*
 * Runs the unit initialisation before the tests and the finalisation after them, and returns
 * googletest's result.
 */
#include "platform/classes/unitinit.h"

#include <gtest/gtest.h>

#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C");
    ::testing::InitGoogleTest(&argc, argv);
    velmora::RunUnitInitialization();
    int result = RUN_ALL_TESTS();
    velmora::RunUnitFinalization();
    return result;
}
