// The main of the library's tests that run once per instruction-set path:
// ctest names the path in TQV_TEST_CPU_PATH and every test of the run takes
// it. A path that this CPU cannot run ends the run as skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CpuPathChoice.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using namespace kestrune::testing;
    if (const int status = StatusUnlessTaken(TakeCpuPath(std::getenv("TQV_TEST_CPU_PATH")))) return status;
    return RUN_ALL_TESTS();
}
