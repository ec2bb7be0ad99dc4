// The serial round of the AVX2 path in 64-bit lanes: boxes 0..3 in the
// lanes of one vector, 4..7 in those of another. A half block lives in every
// lane twice over (h << 32 | h, h in the frame of des_tables.h), so that one
// 64-bit shift by a count in each lane brings any box's six inputs down,
// the rotation included. Each round's subkey, complemented, is placed at
// its boxes' windows beforehand (Steps::key_flags), so that L ^ K leaves the
// chain, R ^ K is one XOR of f, and the window gives 63 - the box's input.
// Shifting the 64 values of an output bit (one 64-bit word) left by that
// brings the bit to the sign, which a comparison spreads over the lane for
// an AND to keep at its place after P, in both halves of the lane; ORs
// across the lanes give f, doubled like the state. That takes fewer shifts
// than shifting the bit down and back up: AVX2 shifts issue on two units of
// Zen 5, where the round's eight table shifts queue. On Zen 5, whose AVX2
// instructions take 2 cycles and the cross-half permute 3, the chain is
// XOR f, shift, AND, table shift, compare, AND (12), three levels of OR (6)
// and two of swap and OR (4 + 5): 27 cycles, and 3 more while the table
// shifts queue two a cycle. A shift by a secret count takes the same time
// for every count, and no memory address depends on a secret. Everything
// here has internal linkage (cpu_paths.h).
#ifndef TQVELMORA_DES_SERIAL_QWORDS_H
#define TQVELMORA_DES_SERIAL_QWORDS_H

#include <immintrin.h>

#include <cstdint>

#include "des_key_schedule.h"
#include "des_sbox_values.h"
#include "des_serial_core.h"
#include "des_serial_lanes.h"
#include "des_tables.h"

namespace tqv::des::serial_qwords {
namespace {

// Group g holds boxes 4g..4g+3, box 4g + i in lane i. For each: the shift
// that brings its window down in the doubled state, the shift that does
// the same for its key in the round's key word (u part low, t part high),
// and for each output bit j (of value 1 << j) its 64 values and its place
// in the round's output, as a mask that keeps it in both halves: f comes
// out doubled, as the state is.
struct QwordConstants {
    alignas(32) std::uint64_t right[2][4], window[2][4], key[4], six[4];
    alignas(32) std::uint64_t table[4][2][4], place[4][2][4];
};

constexpr QwordConstants make_qword_constants() {
    QwordConstants c{};
    for (int box = 0; box < 8; ++box) {
        const int g = box / 4, lane = box % 4;
        c.right[g][lane] = static_cast<std::uint64_t>(8 * frame_byte(box) + 2 + (box % 2 == 0 ? 0 : kTFrameShift));
        c.window[g][lane] = std::uint64_t{63} << c.right[g][lane];
        // The box's key bits lie this much above its window: the same for
        // both groups.
        c.key[lane] = static_cast<std::uint64_t>(8 * frame_byte(box) + 2 + (box % 2 == 0 ? 0 : 32)) - c.right[g][lane];
        for (int j = 0; j < 4; ++j) {
            std::uint64_t word = 0;
            for (int six = 0; six < 64; ++six) word |= std::uint64_t((sbox::sbox_value(box, six) >> j) & 1) << six;
            c.table[j][g][lane] = word;
            c.place[j][g][lane] = std::uint64_t{0x100000001} << round_output_place(4 * box + 3 - j);
        }
    }
    for (int lane = 0; lane < 4; ++lane) c.six[lane] = 63;
    return c;
}

alignas(32) constexpr QwordConstants kQwords = make_qword_constants();

TQV_ALWAYS_INLINE __m256i load(const std::uint64_t (&lanes)[4]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
}

// A half block (doubled), or R ^ K with the key at each group's windows.
struct Half {
    __m256i g[2];
};

// The steps that flags::rounds (des_serial_flags.h) takes a round in.
struct Steps {
    // Each box's six key bits, complemented, at its window in the doubled
    // state.
    TQV_ALWAYS_INLINE Half key_flags(const std::uint32_t* k) const {
        const QwordConstants& c = serial_lanes::fresh(kQwords);
        const __m256i word = _mm256_set1_epi64x(static_cast<long long>(k[0] | (std::uint64_t{k[1]} << 32)));
        Half h;
        // The key's complement: the window then gives 63 - input.
        const __m256i shifted = _mm256_srlv_epi64(word, load(c.key));
        for (int g = 0; g < 2; ++g) h.g[g] = _mm256_andnot_si256(shifted, load(c.window[g]));
        return h;
    }

    // f(R, K) in every lane, doubled, from x = R ^ K.
    TQV_ALWAYS_INLINE Half looked_up(const Half& x) const {
        const QwordConstants& c = serial_lanes::fresh(kQwords);
        __m256i bits[2][4];
#pragma GCC unroll 2
        for (int g = 0; g < 2; ++g) {
            if (g == 1) serial_lanes::split_translation();
            const __m256i rest = _mm256_and_si256(_mm256_srlv_epi64(x.g[g], load(c.right[g])), load(c.six));
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j)
                bits[g][j] = _mm256_and_si256(
                    _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_sllv_epi64(load(c.table[j][g]), rest)),
                    load(c.place[j][g]));
        }
        const __m256i low =
            _mm256_or_si256(_mm256_or_si256(bits[0][0], bits[0][1]), _mm256_or_si256(bits[0][2], bits[0][3]));
        const __m256i high =
            _mm256_or_si256(_mm256_or_si256(bits[1][0], bits[1][1]), _mm256_or_si256(bits[1][2], bits[1][3]));
        __m256i f = _mm256_or_si256(low, high);
        f = _mm256_or_si256(f, _mm256_shuffle_epi32(f, 0x4e));
        f = _mm256_or_si256(f, _mm256_permute2x128_si256(f, f, 1));
        return {{f, f}};
    }

    static Half xor_(const Half& a, const Half& b) {
        return {{_mm256_xor_si256(a.g[0], b.g[0]), _mm256_xor_si256(a.g[1], b.g[1])}};
    }
    TQV_ALWAYS_INLINE Half xor_f(const Half& a, const Half& f) const { return xor_(a, f); }
};

// A half block after IP, doubled in every lane.
TQV_ALWAYS_INLINE Half doubled(std::uint32_t half) {
    const std::uint64_t h = serial::rotr32(half, kStateRotation);
    const __m256i v = _mm256_set1_epi64x(static_cast<long long>(h | (h << 32)));
    return {{v, v}};
}

TQV_ALWAYS_INLINE std::uint32_t single(const Half& h) {
    return serial::rotl32(static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(h.g[0]))),
                          kStateRotation);
}

} // namespace
} // namespace tqv::des::serial_qwords

#endif
