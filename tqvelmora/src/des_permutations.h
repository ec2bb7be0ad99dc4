// The initial and final permutations (IP, FP = IP^-1) of DES as networks of
// masked bit swaps on the two 32-bit halves of a block (left = first four
// bytes, big-endian). des_tables.cpp proves at compile time that they equal
// the standard's tables bit for bit. A Word is std::uint32_t, or a vector of
// such halves (a compiler vector type) that runs them for several blocks.
#ifndef TQVELMORA_DES_PERMUTATIONS_H
#define TQVELMORA_DES_PERMUTATIONS_H

#include <cstdint>

#include "always_inline.h"

namespace tqv::des {

// Swaps the bits of b selected by mask with the bits of a that lie `shift`
// places higher.
template <typename Word>
TQV_ALWAYS_INLINE constexpr void swap_bits(Word& a, Word& b, int shift, std::uint32_t mask) {
    const Word t = ((a >> shift) ^ b) & mask;
    b ^= t;
    a ^= t << shift;
}

template <typename Word>
TQV_ALWAYS_INLINE constexpr void initial_permutation(Word& l, Word& r) {
    swap_bits(l, r, 4, 0x0f0f0f0fu);
    swap_bits(l, r, 16, 0x0000ffffu);
    swap_bits(r, l, 2, 0x33333333u);
    swap_bits(r, l, 8, 0x00ff00ffu);
    swap_bits(l, r, 1, 0x55555555u);
}

// Each swap is its own inverse, so FP is the same swaps in reverse order.
template <typename Word>
TQV_ALWAYS_INLINE constexpr void final_permutation(Word& l, Word& r) {
    swap_bits(l, r, 1, 0x55555555u);
    swap_bits(r, l, 8, 0x00ff00ffu);
    swap_bits(r, l, 2, 0x33333333u);
    swap_bits(l, r, 16, 0x0000ffffu);
    swap_bits(l, r, 4, 0x0f0f0f0fu);
}

} // namespace tqv::des

#endif
