// The main of the library's tests, which run once per instruction-set path:
// ctest names the path in TQV_TEST_CPU_PATH and every test of the run takes
// it. A path that this CPU cannot run ends the run as skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "cpu_paths.h"

namespace {
// The exit status that ctest counts as a skip (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;
} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* name = std::getenv("TQV_TEST_CPU_PATH"); name != nullptr && *name != '\0') {
        tqv::cpu::Path path;
        if (!tqv::cpu::path_named(name, path)) {
            std::fprintf(stderr, "TQV_TEST_CPU_PATH names no path: %s\n", name);
            return 2;
        }
        if (!tqv::cpu::select(path)) {
            std::printf("This CPU cannot run the %s path; skipped.\n", name);
            return kSkipped;
        }
    }
    std::printf("Instruction-set path: %s\n", tqv::cpu::path_name(tqv::cpu::active()));
    return RUN_ALL_TESTS();
}
