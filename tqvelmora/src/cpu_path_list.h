// The library's instruction-set paths, narrowest first: the one list that
// the code (cpu_paths.h, kernel_table.h) and the build (TqVelmoraObjects.cmake,
// which reads this file, and the tests that run once per path) take them
// from. Each line gives a path's identifier and the name that tests and
// benchmarks call it by. The identifier names its enumerator in cpu::Path,
// its table of kernels, kernels_<identifier>() in kernels_<identifier>.cpp,
// and the suffix _<identifier>.cpp of the sources compiled with its flags
// (TQVELMORA_FLAGS_<identifier>). TQV_CPU_PATH_X86 paths are built on x86-64
// only. Included only with the two macros defined; one entry a line.
TQV_CPU_PATH_ANY(portable, "portable")
TQV_CPU_PATH_X86(avx2, "avx2")
TQV_CPU_PATH_X86(avx512, "avx512")
TQV_CPU_PATH_X86(avx512_vbmi, "avx512-vbmi")
