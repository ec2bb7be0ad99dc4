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

#include "always_inline.h"

namespace tqv::des {

// Keeps the optimiser from re-associating a sum of XORs: left alone, it
// chains the eight look-ups one after another, which lengthens a round by
// several cycles. Emits no instruction.
#if defined(__GNUC__) || defined(__clang__)
#  define TQV_OPAQUE(x) __asm__("" : "+r"(x))
#else
#  define TQV_OPAQUE(x) ((void)0)
#endif

// One round: a ^= f(b, K), f in the rotated frame; k[0] is the u part of the
// round key, k[1] the t part.
// kTree: for a lone block, whose speed is the latency of the round, the XORs
// form a tree: the look-ups of u are folded into a while those of t, one
// rotation later, are still in flight. Interleaved blocks are bound by
// throughput instead and leave the order to the compiler.
template <bool kTree>
TQV_ALWAYS_INLINE void des_round(std::uint32_t& a, std::uint32_t b, const std::uint32_t* k) {
    const std::uint32_t u = b ^ k[0];
    const std::uint32_t t = std::rotr(b, kTFrameShift) ^ k[1];
    const std::uint32_t uh = u >> 16, th = t >> 16;
    const auto& sp = sp_tables;
    std::uint32_t u01 = sp[0][u & 0xff] ^ sp[1][(u >> 8) & 0xff];
    std::uint32_t u23 = sp[2][uh & 0xff] ^ sp[3][uh >> 8];
    std::uint32_t t01 = sp[4][t & 0xff] ^ sp[5][(t >> 8) & 0xff];
    std::uint32_t t23 = sp[6][th & 0xff] ^ sp[7][th >> 8];
    if constexpr (kTree) {
        TQV_OPAQUE(u01);
        TQV_OPAQUE(u23);
        TQV_OPAQUE(t01);
        TQV_OPAQUE(t23);
        std::uint32_t early = a ^ u01 ^ u23;
        TQV_OPAQUE(early);
        std::uint32_t late = t01 ^ t23;
        TQV_OPAQUE(late);
        a = early ^ late;
    } else {
        a ^= u01 ^ u23 ^ t01 ^ t23;
    }
}

// Sixteen rounds on N blocks, a the half that the first round changes. Left
// unswapped: the caller's next pass or the output swaps the halves.
template <int N>
TQV_ALWAYS_INLINE void des_pass(std::uint32_t (&a)[N], std::uint32_t (&b)[N], const std::uint32_t* k) {
#pragma GCC unroll 8
    for (int round = 0; round < kRounds; round += 2, k += 4) {
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) des_round<N == 1>(a[i], b[i], k);
#pragma GCC unroll 4
        for (int i = 0; i < N; ++i) des_round<N == 1>(b[i], a[i], k + 2);
    }
}

// Encrypts or decrypts (as the schedule says) N blocks given as big-endian
// halves: hi = first four bytes, lo = last four.
template <int N>
TQV_ALWAYS_INLINE void tdea_blocks(std::uint32_t (&hi)[N], std::uint32_t (&lo)[N], const TdeaSchedule& schedule) {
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

TQV_ALWAYS_INLINE std::uint32_t load_be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

TQV_ALWAYS_INLINE void store_be32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

} // namespace tqv::des

#endif
