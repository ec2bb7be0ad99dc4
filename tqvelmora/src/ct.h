// Constant-time helpers. Secret data (keys, IVs, decrypted data) only flows
// through arithmetic and masks; a value derived from it may steer a branch or
// an index only after it has passed through ct::declassify, which marks the
// one place where it becomes public (the final validity flag of a check, the
// length it yields, which bytes of a text are its terminator).
//
// The constant-time checks run the shipped library with the secrets marked
// undefined, under valgrind's memcheck (portable and AVX2 paths) or built
// with MemorySanitizer (every path). ct::declassify tells the checker that
// a value is public from there on: memcheck's client request, issued only
// when the library runs under valgrind, or MemorySanitizer's unpoisoning in
// the build made for that check. In a build without valgrind's requests
// (TQVELMORA_VALGRIND_REQUESTS off, as in the MinGW build) it is nothing at
// all.
#ifndef TQVELMORA_CT_H
#define TQVELMORA_CT_H

#include <cstddef>
#include <cstdint>

#include "always_inline.h"

#if defined(__has_feature)
#  if __has_feature(memory_sanitizer)
#    define TQVELMORA_CT_MSAN 1
#    include <sanitizer/msan_interface.h>
#  endif
#endif
// The build decides (tqvelmora/CMakeLists.txt), never what is installed.
#if !defined(TQVELMORA_CT_MSAN) && defined(TQVELMORA_VALGRIND_REQUESTS)
#  define TQVELMORA_CT_MEMCHECK 1
#  include <valgrind/memcheck.h>
#endif

namespace tqv::ct {

#if defined(TQVELMORA_CT_MEMCHECK)
// Whether the library runs under valgrind, asked once when it is loaded
// (ct.cpp): outside valgrind, declassifying costs a test of this flag.
extern const bool under_memcheck;
// memcheck's request that n bytes at p be defined, out of line: valgrind's
// macro tells the compiler that it may touch all of memory, which would make
// it store and reload every value of the loop around it.
void make_defined(void* p, std::size_t n);
#endif

// Marks *p public for the checker that watches this run, if any. Where
// valgrind runs, the request goes to a copy, so that *p itself need not
// leave its register. Always inlined, so that no instruction-set path's file
// emits a copy that a file of another path could link to (cpu_paths.h).
template <typename T>
TQV_ALWAYS_INLINE void make_public(T* p) {
#if defined(TQVELMORA_CT_MSAN)
    __msan_unpoison(p, sizeof *p);
#elif defined(TQVELMORA_CT_MEMCHECK)
    T copy = *p;
    make_defined(&copy, sizeof copy);
    *p = copy;
#else
    (void)p;
#endif
}

// Whether a constant-time checker watches this run.
TQV_ALWAYS_INLINE bool watched() {
#if defined(TQVELMORA_CT_MSAN)
    return true;
#elif defined(TQVELMORA_CT_MEMCHECK)
    return __builtin_expect(under_memcheck, false);
#else
    return false;
#endif
}

// Marks *p public from here on.
template <typename T>
TQV_ALWAYS_INLINE void declassify(T* p) {
    if (watched()) make_public(p);
}

// For a loop that makes a value public at every step (the hex scans): its
// kernel is instantiated for a watched and for an unwatched run, and picks
// one once per call with watched(), so that the unwatched loop holds no test
// of the flag. The watched one is what the checker sees: the same source,
// with the requests in it.
template <bool Watched, typename T>
TQV_ALWAYS_INLINE void declassify_when(T* p) {
    if constexpr (Watched) make_public(p);
}

} // namespace tqv::ct

// The constant-time checks' test of themselves (tests/ct) builds the library
// once more with TQVELMORA_PLANTED_LEAKS: each operation then holds a
// planted branch on, or look-up by, its secret arguments, one of which the
// test turns on and the checks must report. In every other build the hooks
// are nothing.
#if defined(TQVELMORA_PLANTED_LEAKS)
extern "C" void tqv_planted_leak(const char* site, const void* secret, std::size_t n);
#  define TQV_PLANTED_LEAK(site, p, n) tqv_planted_leak((site), (p), (n))
#else
#  define TQV_PLANTED_LEAK(site, p, n) ((void)0)
#endif

namespace tqv::ct {

// Hides a value from the optimiser so that mask arithmetic is not turned
// back into a branch.
TQV_ALWAYS_INLINE std::uint32_t barrier(std::uint32_t x) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(x));
#endif
    return x;
}

// All ones if x != 0, else 0.
TQV_ALWAYS_INLINE std::uint32_t mask_nonzero(std::uint32_t x) { return barrier(0u - ((x | (0u - x)) >> 31)); }

// All ones if a < b, else 0; both below 2^31.
TQV_ALWAYS_INLINE std::uint32_t mask_lt(std::uint32_t a, std::uint32_t b) { return barrier(0u - ((a - b) >> 31)); }

} // namespace tqv::ct

#endif
