// The main of the library's tests, which run once per instruction-set path:
// ctest names the path in TQV_TEST_CPU_PATH and every test of the run takes
// it. A path that this CPU cannot run ends the run as skipped.
#include <gtest/gtest.h>

#include <cstdlib>

#include "CpuPathChoice.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    using kestrune::testing::CpuPathChoice;
    switch (kestrune::testing::TakeCpuPath(std::getenv("TQV_TEST_CPU_PATH"))) {
    case CpuPathChoice::taken: break;
    case CpuPathChoice::cannot_run: return kestrune::testing::kSkippedExitCode;
    case CpuPathChoice::unknown: return 2;
    }
    return RUN_ALL_TESTS();
}
