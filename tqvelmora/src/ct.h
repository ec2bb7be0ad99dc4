// Constant-time helpers. Secret data (keys, IVs, decrypted data) only flows
// through arithmetic and masks; a value derived from it may steer a branch or
// an index only after it has passed through tqv_declassify, which marks the
// one place where it becomes public (the final validity flag of a check, the
// length it yields, which bytes of a text are its terminator).
//
// The constant-time checks run the shipped library with the secrets marked
// undefined, under valgrind's memcheck (portable and AVX2 paths) or built
// with MemorySanitizer (every path). tqv_declassify tells the checker that
// a value is public from there on: memcheck's client request, which outside
// valgrind is a handful of register rotations that change nothing, or
// MemorySanitizer's unpoisoning in the build made for that check. Where
// memcheck's header is missing (the MinGW build) it is nothing at all.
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
#if !defined(TQVELMORA_CT_MSAN) && defined(__has_include)
#  if __has_include(<valgrind/memcheck.h>)
#    define TQVELMORA_CT_MEMCHECK 1
#    include <valgrind/memcheck.h>
#  endif
#endif

// A macro, so that no instruction-set path's file emits an out-of-line copy
// that a file of another path could link to (cpu_paths.h).
#if defined(TQVELMORA_CT_MSAN)
#  define tqv_declassify(p, n) __msan_unpoison((p), (n))
#elif defined(TQVELMORA_CT_MEMCHECK)
#  define tqv_declassify(p, n) ((void)VALGRIND_MAKE_MEM_DEFINED((p), (n)))
#else
#  define tqv_declassify(p, n) ((void)(p), (void)(n))
#endif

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
