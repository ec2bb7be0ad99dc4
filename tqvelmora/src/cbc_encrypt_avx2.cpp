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

// N independent blocks, given as big-endian halves. A round is a chain of
// dependent steps with a wide middle that waits for the shifts; the rounds
// of another block fill those waits.
template <int N>
TQV_ALWAYS_INLINE void blocks(std::uint32_t (&hi)[N], std::uint32_t (&lo)[N], const TdeaSchedule& schedule) {
    __m256i l[N], r[N];
    for (int b = 0; b < N; ++b) {
        initial_permutation(hi[b], lo[b]);
        l[b] = spread(serial::rotr32(hi[b], kStateRotation));
        r[b] = spread(serial::rotr32(lo[b], kStateRotation));
    }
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
    for (int b = 0; b < N; ++b) {
        hi[b] = serial::rotl32(gather(l[b]), kStateRotation);
        lo[b] = serial::rotl32(gather(r[b]), kStateRotation);
        final_permutation(hi[b], lo[b]);
    }
}

TQV_ALWAYS_INLINE void block(std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& schedule) {
    std::uint32_t h[1] = {hi}, l[1] = {lo};
    blocks<1>(h, l, schedule);
    hi = h[0];
    lo = l[0];
}

template <int N>
TQV_ALWAYS_INLINE void ecb_blocks(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule) {
    std::uint32_t hi[N], lo[N];
    for (int b = 0; b < N; ++b) {
        hi[b] = serial::load_be(in + 8 * b);
        lo[b] = serial::load_be(in + 8 * b + 4);
    }
    blocks<N>(hi, lo, schedule);
    for (int b = 0; b < N; ++b) {
        serial::store_be(out + 8 * b, hi[b]);
        serial::store_be(out + 8 * b + 4, lo[b]);
    }
}

} // namespace

void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]) {
    serial::cbc_encrypt_with(out, in, blocks, schedule, chain,
                             [](std::uint32_t& hi, std::uint32_t& lo, const TdeaSchedule& s) { block(hi, lo, s); });
}

void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    for (; blocks >= 2; blocks -= 2, in += 16, out += 16) ecb_blocks<2>(out, in, schedule);
    if (blocks == 1) ecb_blocks<1>(out, in, schedule);
}

} // namespace tqv::des
