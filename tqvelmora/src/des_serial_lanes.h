// The frame of the serial kernels of the AVX2 and AVX-512 paths
// (cbc_encrypt_avx2.cpp, cbc_encrypt_avx512.cpp): the bit-select round of
// des_serial_core.h done for all eight boxes at once, box i in 32-bit lane
// i of a vector. The half block B lives in every lane, so each box's six
// inputs are a window that a per-lane rotation brings down. An output bit's
// 64 values are two 32-bit table words per box; the box's input shifts both
// (a count of 32 or more empties a lane, so the word of the other half drops
// out), the low bit is kept and shifted to its place after P. ORs across the
// lanes give f in every lane. A shift by a secret count in a register takes
// the same time for every count, and no memory address depends on a secret.
// About forty vector instructions a round, whose chain (about twenty cycles)
// sets the pace of CBC encryption. Each path file supplies the round, in the
// instructions it has; everything here has internal linkage (cpu_paths.h).
#ifndef TQVELMORA_DES_SERIAL_LANES_H
#define TQVELMORA_DES_SERIAL_LANES_H

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "des_key_schedule.h"
#include "des_permutations.h"
#include "des_sbox_values.h"
#include "des_serial_core.h"
#include "des_tables.h"

namespace tqv::des::serial_lanes {
namespace {

// Lane i is box i. The rotation of B that brings the box's inputs to the
// low six bits, the shift of the round's key word that does the same for
// its key, and for each output bit j (of value 1 << j) the bit's 64 values
// as two 32-bit halves and its place in the round's output.
struct LaneConstants {
    alignas(32) std::uint32_t right[8], left[8], key[8], six[8], high[8], one[8];
    alignas(32) std::uint32_t low_half[4][8], high_half[4][8], place[4][8];
};

constexpr LaneConstants make_lane_constants() {
    LaneConstants c{};
    for (int box = 0; box < 8; ++box) {
        const int right = 8 * frame_byte(box) + 2 + (box % 2 == 0 ? 0 : kTFrameShift);
        c.right[box] = static_cast<std::uint32_t>(right); // 2 to 30
        c.left[box] = static_cast<std::uint32_t>(32 - right);
        c.key[box] = static_cast<std::uint32_t>(8 * frame_byte(box) + 2);
        c.six[box] = 63;
        c.high[box] = 32;
        c.one[box] = 1;
        for (int j = 0; j < 4; ++j) {
            std::uint64_t word = 0;
            for (int six = 0; six < 64; ++six) word |= std::uint64_t((sbox::sbox_value(box, six) >> j) & 1) << six;
            c.low_half[j][box] = static_cast<std::uint32_t>(word);
            c.high_half[j][box] = static_cast<std::uint32_t>(word >> 32);
            c.place[j][box] = static_cast<std::uint32_t>(round_output_place(4 * box + 3 - j));
        }
    }
    return c;
}

alignas(32) constexpr LaneConstants kLanes = make_lane_constants();

TQV_ALWAYS_INLINE __m256i load(const std::uint32_t (&lanes)[8]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// The tables' address, hidden from the optimiser each round: it would keep
// all their vectors live across the rounds, more than the sixteen registers
// hold, and spill them and the state to the stack. Loads at fixed addresses
// cost less than that.
template <typename T>
TQV_ALWAYS_INLINE const T& fresh(const T& x) {
    const T* p = &x;
    __asm__("" : "+r"(p));
    return *p;
}

// A branch that is never taken, in the middle of a round: it ends the block
// that valgrind translates at once. Its translator runs out of storage on a
// block of fifty instructions with as many per-lane shifts as a round holds
// (with origin tracking, from about forty-five). The address is hidden from
// the compiler, which cannot drop the test; it costs two instructions.
TQV_ALWAYS_INLINE void split_translation() {
    const void* p = &kLanes;
    __asm__("" : "+r"(p));
    if (p == nullptr) __builtin_trap();
}

// Each box's share of the round's key (k as in des_tables.h), for the
// input's low-half form and for its high-half form (x ^ 32). A count of 32
// or more shifts everything out, so each input picks from one half of the
// table only. The key's share leaves the round's chain: the inputs wait for
// B alone.
struct Subkeys {
    __m256i low, high;
};

TQV_ALWAYS_INLINE Subkeys subkeys(const LaneConstants& c, const std::uint32_t* k) {
    const __m256i keys = _mm256_set1_epi64x(static_cast<long long>(k[0] | (std::uint64_t{k[1]} << 32)));
    const __m256i low = _mm256_and_si256(_mm256_srlv_epi32(keys, load(c.key)), load(c.six));
    return {low, _mm256_xor_si256(low, load(c.high))};
}

// f in every lane, from each box's four output bits in their places: OR
// the bits, then the eight lanes.
TQV_ALWAYS_INLINE __m256i f_in_every_lane(const __m256i (&bits)[4]) {
    __m256i f = _mm256_or_si256(_mm256_or_si256(bits[0], bits[1]), _mm256_or_si256(bits[2], bits[3]));
    f = _mm256_or_si256(f, _mm256_shuffle_epi32(f, 0xb1));
    f = _mm256_or_si256(f, _mm256_shuffle_epi32(f, 0x4e));
    return _mm256_or_si256(f, _mm256_permute2x128_si256(f, f, 1));
}

// A block after IP, as the rounds take its halves: in the frame, in every
// lane.
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, __m256i& l, __m256i& r) {
    serial::expand_block(in, l, r, [](std::uint32_t half) {
        return _mm256_set1_epi32(static_cast<int>(serial::rotr32(half, kStateRotation)));
    });
}

// The block that the rounds' output halves give after FP (lane 0 of each).
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, __m256i l, __m256i r) {
    serial::collapse_block(out, l, r, [](__m256i half) {
        const auto word = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(half)));
        return serial::rotl32(word, kStateRotation);
    });
}

template <int N, typename Round>
TQV_ALWAYS_INLINE void ecb_blocks(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule,
                                  Round round) {
    __m256i l[N], r[N];
    for (int b = 0; b < N; ++b) expand_block(in + 8 * b, l[b], r[b]);
    serial::tdea_rounds(l, r, schedule, round);
    for (int b = 0; b < N; ++b) collapse_block(out + 8 * b, l[b], r[b]);
}

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: the next block's halves are this
// block's output halves XOR those of IP(plaintext), so from block to block
// the chain is one XOR. FP and IP run beside it.
template <typename Round>
TQV_ALWAYS_INLINE void cbc_encrypt_with(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                                        const TdeaSchedule& schedule, std::uint8_t chain[8], Round round) {
    __m256i l[1], r[1];
    expand_block(chain, l[0], r[0]);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        __m256i pl, pr;
        expand_block(in, pl, pr);
        l[0] = _mm256_xor_si256(l[0], pl);
        r[0] = _mm256_xor_si256(r[0], pr);
        serial::tdea_rounds(l, r, schedule, round);
        collapse_block(out, l[0], r[0]);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

template <typename Round>
TQV_ALWAYS_INLINE void ecb_with(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                                const TdeaSchedule& schedule, Round round) {
    for (; blocks >= 2; blocks -= 2, in += 16, out += 16) ecb_blocks<2>(out, in, schedule, round);
    if (blocks == 1) ecb_blocks<1>(out, in, schedule, round);
}

} // namespace
} // namespace tqv::des::serial_lanes

#endif
