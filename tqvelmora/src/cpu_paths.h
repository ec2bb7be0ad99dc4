// The instruction-set paths of the library's kernels and the choice among
// them: the widest path that both the CPU and its operating system support,
// chosen at the first call and kept for the life of the process.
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

// Narrowest first; each path's CPU can run every path before it.
enum class Path : int {
    portable,    // plain C++ on 64-bit words: any CPU
    avx2,        // AVX2, BMI1, BMI2 (Haswell, Zen 1 and later)
    avx512,      // AVX-512 F, BW, DQ, VL (Skylake-SP, Zen 4 and later)
    avx512_vbmi, // avx512 with VBMI, VBMI2 and GFNI (Ice Lake, Zen 4 and later)
};

inline constexpr Path kPaths[] = {Path::portable, Path::avx2, Path::avx512, Path::avx512_vbmi};

// "portable", "avx2", "avx512", "avx512-vbmi".
const char* path_name(Path path);

// The path called `name` (as path_name gives it); false if there is none.
bool path_named(const char* name, Path& path);

// True if this build has the path's kernels and this CPU and its operating
// system can run them. The portable path is always true.
bool can_run(Path path);

// The path that the kernels take: the widest that can_run allows, unless
// select() chose another.
Path active();

// Makes every kernel take `path` from the next call on; false, changing
// nothing, if can_run(path) is false. Not exported from the shared library:
// the tests and benchmarks that link the library's objects use it to run each
// path in turn. Not to be called while another thread is inside the library.
bool select(Path path);

} // namespace tqv::cpu

#endif
