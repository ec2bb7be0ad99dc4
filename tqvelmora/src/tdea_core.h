// The Triple-DES block core: IP once, 48 table-driven rounds, FP once, on
// one or several independent blocks at a time. Several blocks interleave
// their rounds so that the CPU overlaps their table look-ups. Not
// constant-time: the look-ups are indexed by secret data.
#ifndef TQVELMORA_TDEA_CORE_H
#define TQVELMORA_TDEA_CORE_H

#include <bit>
#include <cstdint>

#include "des_key_schedule.h"
#include "des_permutations.h"
#include "des_tables.h"

#if defined(__GNUC__) || defined(__clang__)
#  define TQV_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#  define TQV_ALWAYS_INLINE inline
#endif

namespace tqv::des {

// The DES function f(R, K) in the rotated frame: k[0] is the u part of the
// round key, k[1] the t part.
TQV_ALWAYS_INLINE std::uint32_t feistel(std::uint32_t r, const std::uint32_t *k) {
    const std::uint32_t u = r ^ k[0];
    const std::uint32_t t = std::rotr(r, kTFrameShift) ^ k[1];
    const auto &sp = sp_tables;
    return (sp[0][u & 0xff] ^ sp[1][(u >> 8) & 0xff] ^ sp[2][(u >> 16) & 0xff] ^ sp[3][u >> 24]) ^
           (sp[4][t & 0xff] ^ sp[5][(t >> 8) & 0xff] ^ sp[6][(t >> 16) & 0xff] ^ sp[7][t >> 24]);
}

// Sixteen rounds on N blocks, a the half that the first round changes. Left
// unswapped: the caller's next pass or the output swaps the halves.
template <int N>
TQV_ALWAYS_INLINE void des_pass(std::uint32_t (&a)[N], std::uint32_t (&b)[N], const std::uint32_t *k) {
#pragma GCC unroll 8
    for (int round = 0; round < kRounds; round += 2, k += 4) {
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) a[i] ^= feistel(b[i], k);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) b[i] ^= feistel(a[i], k + 2);
    }
}

// Encrypts or decrypts (as the schedule says) N blocks given as big-endian
// halves: hi = first four bytes, lo = last four.
template <int N>
TQV_ALWAYS_INLINE void tdea_blocks(std::uint32_t (&hi)[N], std::uint32_t (&lo)[N],
                                   const TdeaSchedule &schedule) {
    for (int i = 0; i < N; ++i) {
        initial_permutation(hi[i], lo[i]);
        hi[i] = std::rotr(hi[i], kStateRotation);
        lo[i] = std::rotr(lo[i], kStateRotation);
    }
    // Between passes the halves swap; no FP/IP pair is needed there.
    des_pass(hi, lo, schedule.k);
    des_pass(lo, hi, schedule.k + 32);
    des_pass(hi, lo, schedule.k + 64);
    for (int i = 0; i < N; ++i) {
        std::uint32_t l = std::rotl(lo[i], kStateRotation);
        std::uint32_t r = std::rotl(hi[i], kStateRotation);
        final_permutation(l, r);
        hi[i] = l;
        lo[i] = r;
    }
}

TQV_ALWAYS_INLINE std::uint32_t load_be32(const std::uint8_t *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TQV_ALWAYS_INLINE void store_be32(std::uint8_t *p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace tqv::des

#endif
