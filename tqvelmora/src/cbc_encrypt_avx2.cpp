// The serial kernel for the AVX2 path: the bit-select round of
// des_serial_core.h done four boxes at a time in the 64-bit lanes of a
// vector. The half block B lives in every lane as B || B, so each box's six
// inputs are a window that a per-lane shift (vpsrlvq) brings down; the four
// table words of an output bit, one per box, rotate at once by their boxes'
// inputs (vpsrlvq, vpsllvq: a shift by a secret count in a register takes
// the same time for every count); masks keep the selected bits, already in
// their places after P; ORs across the lanes give f in every lane. About
// fifty vector instructions a round instead of some hundred and ten scalar
// ones, and no memory address depends on a secret.
#include "des_serial.h"

#include <immintrin.h>

#include "des_serial_core.h"
#include "des_tables.h"

namespace tqv::des {
namespace {

// Lane i of group g: the right shift of B || B that brings box 4g + i's
// inputs to the low six bits, and that of the round's key word (u part low,
// t part high, des_tables.h). The t frame is B rotated right by
// kTFrameShift more, hence the larger shift for the odd boxes.
constexpr int state_shift(int box) { return 8 * frame_byte(box) + 2 + (box % 2 == 0 ? 0 : kTFrameShift); }
constexpr int key_shift(int box) { return 8 * frame_byte(box) + 2 + 32 * (box % 2); }

struct Constants {
    __m256i stateShift[2], keyShift[2], six, all;
};

TQV_ALWAYS_INLINE Constants constants() {
    Constants c;
    for (int g = 0; g < 2; ++g) {
        c.stateShift[g] = _mm256_setr_epi64x(state_shift(4 * g), state_shift(4 * g + 1), state_shift(4 * g + 2),
                                             state_shift(4 * g + 3));
        c.keyShift[g] =
            _mm256_setr_epi64x(key_shift(4 * g), key_shift(4 * g + 1), key_shift(4 * g + 2), key_shift(4 * g + 3));
    }
    c.six = _mm256_set1_epi64x(63);
    c.all = _mm256_set1_epi64x(-1);
    return c;
}

TQV_ALWAYS_INLINE __m256i load(const std::uint64_t (&lanes)[4]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// a ^= f(b, K) with a and b as x || x in every lane; k as in des_tables.h.
TQV_ALWAYS_INLINE void round(__m256i& a, __m256i b, const std::uint32_t* k, const Constants& c) {
    const __m256i key = _mm256_set1_epi64x(static_cast<long long>(k[0] | (std::uint64_t{k[1]} << 32)));
    const BitSelectLanes& t = bit_select_lanes;
    __m256i out[2];
#pragma GCC unroll 2
    for (int g = 0; g < 2; ++g) {
        // The key's share leaves the chain: the counts wait for B alone.
        const __m256i subkey = _mm256_and_si256(_mm256_srlv_epi64(key, c.keyShift[g]), c.six);
        const __m256i window = _mm256_and_si256(_mm256_srlv_epi64(b, c.stateShift[g]), c.six);
        // rotr(w, n) = (w >> n) | ((w << 1) << (63 - n)), and 63 - n = n ^ 63.
        const __m256i right = _mm256_xor_si256(window, subkey);
        const __m256i left = _mm256_xor_si256(window, _mm256_xor_si256(subkey, c.six));
        __m256i bits[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            const __m256i turned = _mm256_or_si256(_mm256_srlv_epi64(load(t.word[g][j]), right),
                                                   _mm256_sllv_epi64(load(t.shifted[g][j]), left));
            bits[j] = _mm256_and_si256(turned, load(t.bit[g][j]));
        }
        out[g] = _mm256_or_si256(_mm256_or_si256(bits[0], bits[1]), _mm256_or_si256(bits[2], bits[3]));
    }
    // f sits in the low half of the lanes: OR them all and copy it to both
    // halves of every lane.
    const __m256i lanes = _mm256_or_si256(out[0], out[1]);
    const __m256i halves = _mm256_or_si256(lanes, _mm256_permute4x64_epi64(lanes, 0x4e));
    const __m256i f = _mm256_or_si256(_mm256_shuffle_epi32(halves, 0xa0), _mm256_shuffle_epi32(halves, 0x0a));
    a = _mm256_xor_si256(a, f);
}

TQV_ALWAYS_INLINE __m256i spread(std::uint32_t x) {
    return _mm256_set1_epi64x(static_cast<long long>(x | (std::uint64_t{x} << 32)));
}

TQV_ALWAYS_INLINE std::uint32_t gather(__m256i x) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(x)));
}

TQV_ALWAYS_INLINE void block(std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& schedule, const Constants& c) {
    initial_permutation(hi, lo);
    __m256i l = spread(serial::rotr32(hi, kStateRotation)), r = spread(serial::rotr32(lo, kStateRotation));
    const std::uint32_t* k = schedule.k;
    for (int pass = 0; pass < 3; ++pass) {
#pragma GCC unroll 8
        for (int i = 0; i < kRounds; i += 2, k += 4) {
            round(l, r, k, c);
            round(r, l, k + 2, c);
        }
        const __m256i swap = l;
        l = r;
        r = swap;
    }
    hi = serial::rotl32(gather(l), kStateRotation);
    lo = serial::rotl32(gather(r), kStateRotation);
    final_permutation(hi, lo);
}

} // namespace

void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]) {
    const Constants c = constants();
    serial::cbc_encrypt_with(
        out, in, blocks, schedule, chain,
        [&c](std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& s) { block(hi, lo, s, c); });
}

void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    const Constants c = constants();
    serial::ecb_with(out, in, blocks, schedule,
                     [&c](std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& s) { block(hi, lo, s, c); });
}

} // namespace tqv::des
