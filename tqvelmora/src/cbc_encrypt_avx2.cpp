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

#include <cstring>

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

struct Shifts {
    alignas(32) std::uint64_t state[2][4], key[2][4], six[4];
};

constexpr Shifts make_shifts() {
    Shifts s{};
    for (int box = 0; box < 8; ++box) {
        s.state[box / 4][box % 4] = static_cast<std::uint64_t>(state_shift(box));
        s.key[box / 4][box % 4] = static_cast<std::uint64_t>(key_shift(box));
    }
    for (auto& m : s.six) m = 63;
    return s;
}

alignas(32) constexpr Shifts kShifts = make_shifts();

TQV_ALWAYS_INLINE __m256i load(const std::uint64_t (&lanes)[4]) {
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

// The MemorySanitizer build (see register_ops.h) would take the empty asm
// for a use of the secret; there the order does not matter.
TQV_ALWAYS_INLINE void pin([[maybe_unused]] __m256i& v) {
#if !defined(TQVELMORA_CT_MSAN)
    __asm__("" : "+x"(v));
#endif
}

// Output bit j of group g's four boxes, each rotated into its place.
TQV_ALWAYS_INLINE __m256i term(const BitSelectLanes& t, int g, int j, __m256i right, __m256i left) {
    const __m256i turned =
        _mm256_or_si256(_mm256_srlv_epi64(load(t.word[g][j]), right), _mm256_sllv_epi64(load(t.shifted[g][j]), left));
    return _mm256_and_si256(turned, load(t.bit[g][j]));
}

// a ^= f(b, K) with a and b as x || x in every lane; k as in des_tables.h.
TQV_ALWAYS_INLINE void round(__m256i& a, __m256i b, const std::uint32_t* k) {
    const __m256i key = _mm256_set1_epi64x(static_cast<long long>(k[0] | (std::uint64_t{k[1]} << 32)));
    const BitSelectLanes& t = fresh(bit_select_lanes);
    const Shifts& c = fresh(kShifts);
    const __m256i six = load(c.six);
    __m256i out[2];
#pragma GCC unroll 2
    for (int g = 0; g < 2; ++g) {
        // The key's share leaves the chain: the counts wait for B alone.
        const __m256i subkey = _mm256_and_si256(_mm256_srlv_epi64(key, load(c.key[g])), six);
        const __m256i window = _mm256_and_si256(_mm256_srlv_epi64(b, load(c.state[g])), six);
        // rotr(w, n) = (w >> n) | ((w << 1) << (63 - n)), and 63 - n = n ^ 63.
        const __m256i right = _mm256_xor_si256(window, subkey);
        const __m256i left = _mm256_xor_si256(window, _mm256_xor_si256(subkey, six));
        // Each pair of terms is pinned once made: left free, the compiler
        // makes them all first and spills the excess to the stack, and
        // the store and reload lengthen the round. The CPU overlaps them
        // anyway.
        __m256i pair[2];
#pragma GCC unroll 2
        for (int j = 0; j < 4; j += 2) {
            pair[j / 2] = _mm256_or_si256(term(t, g, j, right, left), term(t, g, j + 1, right, left));
            pin(pair[j / 2]);
        }
        out[g] = _mm256_or_si256(pair[0], pair[1]);
        pin(out[g]);
    }
    // f sits in the low half of the lanes: OR them all and copy it to both
    // halves of every lane.
    const __m256i lanes = _mm256_or_si256(out[0], out[1]);
    const __m256i halves = _mm256_or_si256(lanes, _mm256_permute2x128_si256(lanes, lanes, 1));
    const __m256i f = _mm256_or_si256(_mm256_shuffle_epi32(halves, 0xa0), _mm256_shuffle_epi32(halves, 0x0a));
    a = _mm256_xor_si256(a, f);
}

TQV_ALWAYS_INLINE __m256i spread(std::uint32_t x) {
    return _mm256_set1_epi64x(static_cast<long long>(x | (std::uint64_t{x} << 32)));
}

TQV_ALWAYS_INLINE std::uint32_t gather(__m256i x) {
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(x)));
}

// The 48 rounds on N independent blocks' halves, each as x || x in every
// lane of the rotated frame: L0, R0 in, R16, L16 of the last pass out. A
// round is a chain of dependent steps with a wide middle that waits for the
// shifts; the rounds of another block fill those waits.
template <int N>
TQV_ALWAYS_INLINE void rounds(__m256i (&l)[N], __m256i (&r)[N], const TdeaSchedule& schedule) {
    const std::uint32_t* k = schedule.k;
    for (int pass = 0; pass < 3; ++pass) {
#pragma GCC unroll 8
        for (int i = 0; i < kRounds; i += 2, k += 4) {
            for (int b = 0; b < N; ++b) round(l[b], r[b], k);
            for (int b = 0; b < N; ++b) round(r[b], l[b], k + 2);
        }
        for (int b = 0; b < N; ++b) {
            const __m256i swap = l[b];
            l[b] = r[b];
            r[b] = swap;
        }
    }
}

// A block after IP, as the rounds take its halves.
TQV_ALWAYS_INLINE void expand_block(const std::uint8_t* in, __m256i& l, __m256i& r) {
    std::uint32_t hi = serial::load_be(in), lo = serial::load_be(in + 4);
    initial_permutation(hi, lo);
    l = spread(serial::rotr32(hi, kStateRotation));
    r = spread(serial::rotr32(lo, kStateRotation));
}

// The block that the rounds' output halves give after FP.
TQV_ALWAYS_INLINE void collapse_block(std::uint8_t* out, __m256i l, __m256i r) {
    std::uint32_t hi = serial::rotl32(gather(l), kStateRotation), lo = serial::rotl32(gather(r), kStateRotation);
    final_permutation(hi, lo);
    serial::store_be(out, hi);
    serial::store_be(out + 4, lo);
}

template <int N>
TQV_ALWAYS_INLINE void ecb_blocks(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule) {
    __m256i l[N], r[N];
    for (int b = 0; b < N; ++b) expand_block(in + 8 * b, l[b], r[b]);
    rounds<N>(l, r, schedule);
    for (int b = 0; b < N; ++b) collapse_block(out + 8 * b, l[b], r[b]);
}

} // namespace

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: the next block's halves are this
// block's output halves XOR those of IP(plaintext), so from block to block
// the chain is one XOR. FP and IP run beside it.
void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]) {
    __m256i l[1], r[1];
    expand_block(chain, l[0], r[0]);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        __m256i pl, pr;
        expand_block(in, pl, pr);
        l[0] = _mm256_xor_si256(l[0], pl);
        r[0] = _mm256_xor_si256(r[0], pr);
        rounds<1>(l, r, schedule);
        collapse_block(out, l[0], r[0]);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    for (; blocks >= 2; blocks -= 2, in += 16, out += 16) ecb_blocks<2>(out, in, schedule);
    if (blocks == 1) ecb_blocks<1>(out, in, schedule);
}

} // namespace tqv::des
