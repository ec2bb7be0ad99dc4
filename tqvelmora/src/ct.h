// Constant-time helpers. Secret data (keys, IVs, decrypted data) only flows
// through arithmetic and masks; a value derived from it may steer a branch or
// an index only after it has passed through tqv_declassify, which marks the
// one place where it becomes public (the final validity flag of a check and
// the length it yields).
#ifndef TQVELMORA_CT_H
#define TQVELMORA_CT_H

#include <cstddef>
#include <cstdint>

#ifdef TQVELMORA_CT_VALGRIND
// The constant-time test build runs under valgrind with secrets marked
// undefined; declassifying makes a value defined so that branching on it is
// not reported.
#  include <valgrind/memcheck.h>
#  define tqv_declassify(p, n) ((void)VALGRIND_MAKE_MEM_DEFINED((p), (n)))
#else
inline void tqv_declassify(const void*, std::size_t) {}
#endif

namespace tqv::ct {

// Hides a value from the optimiser so that mask arithmetic is not turned
// back into a branch.
inline std::uint32_t barrier(std::uint32_t x) {
#if defined(__GNUC__) || defined(__clang__)
    __asm__("" : "+r"(x));
#endif
    return x;
}

// All ones if x != 0, else 0.
inline std::uint32_t mask_nonzero(std::uint32_t x) { return barrier(0u - ((x | (0u - x)) >> 31)); }

// All ones if a < b, else 0; both below 2^31.
inline std::uint32_t mask_lt(std::uint32_t a, std::uint32_t b) { return barrier(0u - ((a - b) >> 31)); }

} // namespace tqv::ct

#endif
