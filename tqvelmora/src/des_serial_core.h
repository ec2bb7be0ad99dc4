// One Triple-DES block at a time in constant time, on 64-bit words: the
// round selects each S-box output bit by rotating a 64-bit word that holds
// the bit's 64 values (des_tables.h, BitSelectTables) by the box's six-bit
// input. The only memory it reads is at fixed addresses; rotation by a
// variable count takes the same time for every count on the 64-bit CPUs we
// build for (a barrel shifter). Included by the path sources that use it;
// everything here is always inlined.
#ifndef TQVELMORA_DES_SERIAL_CORE_H
#define TQVELMORA_DES_SERIAL_CORE_H

#include <cstdint>

#include "always_inline.h"
#include "des_key_schedule.h"
#include "des_permutations.h"
#include "des_tables.h"

namespace tqv::des::serial {

TQV_ALWAYS_INLINE std::uint32_t rotr32(std::uint32_t x, int n) { return (x >> n) | (x << ((32 - n) & 31)); }
TQV_ALWAYS_INLINE std::uint32_t rotl32(std::uint32_t x, int n) { return (x << n) | (x >> ((32 - n) & 31)); }
TQV_ALWAYS_INLINE std::uint64_t rotr64(std::uint64_t x, unsigned n) { return (x >> (n & 63)) | (x << ((0u - n) & 63)); }

// a ^= f(b, K) in the frames of des_tables.h; k[0] is the u part of the
// round key, k[1] the t part.
TQV_ALWAYS_INLINE void bit_select_round(std::uint32_t& a, std::uint32_t b, const std::uint32_t* k) {
    const std::uint32_t frame[2] = {b ^ k[0], rotr32(b, kTFrameShift) ^ k[1]};
    const BitSelectTables& t = bit_select_tables;
    std::uint32_t out[8];
#pragma GCC unroll 8
    for (int box = 0; box < 8; ++box) {
        // The rotation reads only the low six bits: the box's input.
        const unsigned six = frame[box % 2] >> (8 * frame_byte(box) + 2);
        out[box] = (static_cast<std::uint32_t>(rotr64(t.word[box][0], six)) & t.bit[box][0]) |
                   (static_cast<std::uint32_t>(rotr64(t.word[box][1], six)) & t.bit[box][1]) |
                   (static_cast<std::uint32_t>(rotr64(t.word[box][2], six)) & t.bit[box][2]) |
                   (static_cast<std::uint32_t>(rotr64(t.word[box][3], six)) & t.bit[box][3]);
    }
    a ^= ((out[0] | out[1]) | (out[2] | out[3])) | ((out[4] | out[5]) | (out[6] | out[7]));
}

// The 48 rounds of one Triple-DES operation on N blocks' halves (L0, R0 in;
// R16, L16 of the last pass out), where round(a, b, k) does a ^= f(b, K)
// with K at k as des_tables.h has it. Between passes the halves swap, so no
// FP/IP pair is needed there.
//
// One round a step, the blocks taking turns, in a loop that is not
// unrolled: the code stays small (the portable kernel runs a quarter faster
// so than unrolled eight times, the vector kernels as fast) and valgrind
// translates it in short blocks. The blocks' rounds are independent and
// still overlap in the CPU.
template <int N, typename Half, typename Round>
TQV_ALWAYS_INLINE void tdea_rounds(Half (&l)[N], Half (&r)[N], const TdeaSchedule& schedule, Round round) {
    const std::uint32_t* k = schedule.k;
    for (int pass = 0; pass < 3; ++pass, k += 2 * kRounds) {
#pragma GCC unroll 1
        for (int step = 0; step < N * kRounds; ++step) {
            round(l[0], r[0], k + 2 * (step / N));
            // The block goes to the back, its halves swapped for its next round.
            const Half a = r[0], b = l[0];
            for (int i = 0; i + 1 < N; ++i) {
                l[i] = l[i + 1];
                r[i] = r[i + 1];
            }
            l[N - 1] = a;
            r[N - 1] = b;
        }
        // Sixteen swaps are none; the pass's end swaps once.
        for (int i = 0; i < N; ++i) {
            const Half a = l[i];
            l[i] = r[i];
            r[i] = a;
        }
    }
}

// Encrypts or decrypts (as the schedule says) one block given as big-endian
// halves.
template <typename Round>
TQV_ALWAYS_INLINE void tdea_block(std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& schedule, Round round) {
    initial_permutation(hi, lo);
    std::uint32_t l[1] = {rotr32(hi, kStateRotation)}, r[1] = {rotr32(lo, kStateRotation)};
    tdea_rounds(l, r, schedule, round);
    hi = rotl32(l[0], kStateRotation);
    lo = rotl32(r[0], kStateRotation);
    final_permutation(hi, lo);
}

TQV_ALWAYS_INLINE std::uint32_t load_be(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TQV_ALWAYS_INLINE void store_be(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A block's halves after IP, each in the form half(x) gives it: the start
// of the vector kernels' rounds.
template <typename Half, typename ToHalf>
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, Half& l, Half& r, ToHalf half) {
    std::uint32_t hi = load_be(in), lo = load_be(in + 4);
    initial_permutation(hi, lo);
    l = half(hi);
    r = half(lo);
}

// The block that the rounds' output halves (R16, L16) give after FP, word(h)
// turning each back into a 32-bit half.
template <typename Half, typename ToWord>
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, Half l, Half r, ToWord word) {
    std::uint32_t hi = word(l), lo = word(r);
    final_permutation(hi, lo);
    store_be(out, hi);
    store_be(out + 4, lo);
}

// CBC encryption with a block function; chain holds the IV on entry and the
// last ciphertext block on return.
template <typename Block>
TQV_ALWAYS_INLINE void cbc_encrypt_with(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                                        const TdeaSchedule& schedule, std::uint8_t chain[8], Block block) {
    std::uint32_t hi = load_be(chain), lo = load_be(chain + 4);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        hi ^= load_be(in);
        lo ^= load_be(in + 4);
        block(hi, lo, schedule);
        store_be(out, hi);
        store_be(out + 4, lo);
    }
    store_be(chain, hi);
    store_be(chain + 4, lo);
}

// ECB, one block at a time, with a block function.
template <typename Block>
TQV_ALWAYS_INLINE void ecb_with(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                                const TdeaSchedule& schedule, Block block) {
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        std::uint32_t hi = load_be(in), lo = load_be(in + 4);
        block(hi, lo, schedule);
        store_be(out, hi);
        store_be(out + 4, lo);
    }
}

} // namespace tqv::des::serial

#endif
