#pragma once
// The choice of the library's instruction-set path in a test program: the
// library's tests, its fuzz targets and the constant-time checks each run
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

// The library's own choice of path (cpu_paths.h), as a program reaches it:
// linked from the library's objects, or found in the shipped library
// (tests/ct/ShippedPathControl.h), which does not export it.
struct PathControl {
    bool (*named)(const char*, tqv::cpu::Path&);
    bool (*select)(tqv::cpu::Path);
    tqv::cpu::Path (*active)();
    const char* (*name)(tqv::cpu::Path);
};

// For programs that link one of the library's static builds.
inline PathControl LinkedPathControl() {
    return {&tqv::cpu::path_named, &tqv::cpu::select, &tqv::cpu::active, &tqv::cpu::path_name};
}

// Makes the library take the path called `name` (as tqv::cpu::path_name
// gives it: "portable", "avx2", ...); a null or empty name keeps the widest
// path.
// Prints the path taken, or why none was.
inline CpuPathChoice TakeCpuPath(const char* name, const PathControl& control) {
    if (name != nullptr && *name != '\0') {
        tqv::cpu::Path path;
        if (!control.named(name, path)) {
            std::fprintf(stderr, "No instruction-set path is called %s\n", name);
            return CpuPathChoice::unknown;
        }
        if (!control.select(path)) {
            std::printf("This CPU cannot run the %s path; skipped.\n", name);
            std::fflush(stdout);
            return CpuPathChoice::cannot_run;
        }
    }
    std::printf("Instruction-set path: %s\n", control.name(control.active()));
    std::fflush(stdout);
    return CpuPathChoice::taken;
}

inline CpuPathChoice TakeCpuPath(const char* name) { return TakeCpuPath(name, LinkedPathControl()); }

// The status that a test program ends with at once when the path it was
// given was not taken (a skip, or 2 for a name that is no path); 0 when it
// was, and the program goes on.
inline int StatusUnlessTaken(CpuPathChoice choice) {
    switch (choice) {
    case CpuPathChoice::taken: return 0;
    case CpuPathChoice::cannot_run: return kSkippedExitCode;
    case CpuPathChoice::unknown: return 2;
    }
    return 2;
}

} // namespace kestrune::testing
