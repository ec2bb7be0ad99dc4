#pragma once
// The choice of the library's instruction-set path in a test program that
// links the library's objects (tqVelmora_static or the constant-time build):
// the library's tests, its fuzz targets and the constant-time checks each run
// once per path, which ctest names (TQV_TEST_CPU_PATH or an argument).

#include <cstdio>

#include "cpu_paths.h"

namespace kestrune::testing {

// The exit status of a run on a path that this CPU cannot run; ctest counts
// it as skipped (SKIP_RETURN_CODE). Fuzz targets cannot use it alone, since
// libFuzzer reports its findings with the same status: their tests match the
// line that TakeCpuPath prints instead (SKIP_REGULAR_EXPRESSION).
inline constexpr int kSkippedExitCode = 77;

enum class CpuPathChoice { taken, cannot_run, unknown };

// Makes the library take the path called `name` (as tqv::cpu::path_name
// gives it: "portable", "avx2", ...); a null or empty name keeps the widest
// path.
// Prints the path taken, or why none was.
inline CpuPathChoice TakeCpuPath(const char* name) {
    if (name != nullptr && *name != '\0') {
        tqv::cpu::Path path;
        if (!tqv::cpu::path_named(name, path)) {
            std::fprintf(stderr, "No instruction-set path is called %s\n", name);
            return CpuPathChoice::unknown;
        }
        if (!tqv::cpu::select(path)) {
            std::printf("This CPU cannot run the %s path; skipped.\n", name);
            std::fflush(stdout);
            return CpuPathChoice::cannot_run;
        }
    }
    std::printf("Instruction-set path: %s\n", tqv::cpu::path_name(tqv::cpu::active()));
    std::fflush(stdout);
    return CpuPathChoice::taken;
}

} // namespace kestrune::testing
