// The instruction-set paths of the library's kernels and the choice among
// them. Each path has one table of kernels (kernel_table.h), which its
// getter gives only where the CPU and its operating system run every
// instruction that the path's compile flags allow. The widest such table is
// chosen at the first call and kept for the life of the process; every
// operation takes its kernels from it.
//
// A kernel for one path lives in a source file of its own, named after the
// path (des_bitslice_avx2.cpp, hex_codec_avx512.cpp), which the build compiles
// for that path alone. Such a file must keep everything it defines out of the
// linker's reach of other files (an unnamed namespace, or functions that are
// always inlined): an inline function emitted there with AVX-512 code could
// otherwise be picked by the linker for a caller on the portable path.
#ifndef TQVELMORA_CPU_PATHS_H
#define TQVELMORA_CPU_PATHS_H

namespace tqv::cpu {

// The paths of cpu_path_list.h, narrowest first; each path's CPU can run
// every path before it.
enum class Path : int {
#define TQV_CPU_PATH_ANY(id, name) id,
#define TQV_CPU_PATH_X86(id, name) id,
#include "cpu_path_list.h"
#undef TQV_CPU_PATH_ANY
#undef TQV_CPU_PATH_X86
};

inline constexpr Path kPaths[] = {
#define TQV_CPU_PATH_ANY(id, name) Path::id,
#define TQV_CPU_PATH_X86(id, name) Path::id,
#include "cpu_path_list.h"
#undef TQV_CPU_PATH_ANY
#undef TQV_CPU_PATH_X86
};

// "portable", "avx2", "avx512", "avx512-vbmi".
const char* path_name(Path path);

// The path called `name` (as path_name gives it); false if there is none.
bool path_named(const char* name, Path& path);

// True if this build has the path's kernels and this CPU and its operating
// system can run them. The portable path is always true.
bool can_run(Path path);

// The path whose kernels the operations take: the widest that can_run
// allows, unless select() chose another.
Path active();

// Makes every operation take the kernels of `path` from the next call on;
// false, changing nothing, if can_run(path) is false. Not exported from the
// shared library: the tests and benchmarks that link the library's objects
// use it to run each path in turn. Not to be called while another thread is
// inside the library.
bool select(Path path);

} // namespace tqv::cpu

#endif
