// The Triple-DES key schedule with AVX2: each byte of a register takes the key
// byte that holds one subkey bit (vpshufb, at a public position), a byte
// compare with that bit's mask sets it to all ones where the bit is set, and
// vpmovmskb packs 32 such bytes into a round's u or t word. No table is
// indexed by key bits.
#include "des_key_schedule.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "always_inline.h"
#include "des_key_bits.h"

namespace tqv::des {
namespace {

// For round r and word w (0 = u, 1 = t): byte j picks key byte pick[j]
// (0x80, none, where word bit j holds no subkey bit) and tests bit mask[j].
struct Controls {
    std::array<std::uint8_t, 32> pick[kRounds][2];
    std::array<std::uint8_t, 32> mask[kRounds][2];
};

constexpr Controls make_controls() {
    Controls c{};
    for (int round = 0; round < kRounds; ++round)
        for (int w = 0; w < 2; ++w)
            for (int j = 0; j < 32; ++j) {
                c.pick[round][w][j] = 0x80;
                c.mask[round][w][j] = 1;
            }
    for (int round = 0; round < kRounds; ++round)
        for (int o = 0; o < 48; ++o) {
            const int to = key_bits::word_bit(o), from = key_bits::source_bit(round, o);
            // The key word is held little-endian: its bit b is bit b % 8 of byte b / 8.
            c.pick[round][to / 32][to % 32] = static_cast<std::uint8_t>(from / 8);
            c.mask[round][to / 32][to % 32] = static_cast<std::uint8_t>(1u << (from % 8));
        }
    return c;
}

alignas(32) constexpr Controls kControls = make_controls();

TQV_ALWAYS_INLINE std::uint32_t gather(__m256i key, const std::array<std::uint8_t, 32>& pick,
                                       const std::array<std::uint8_t, 32>& mask) {
    const __m256i m = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.data()));
    const __m256i bytes = _mm256_shuffle_epi8(key, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pick.data())));
    const __m256i set = _mm256_cmpeq_epi8(_mm256_and_si256(bytes, m), m);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(set));
}

TQV_ALWAYS_INLINE void des_pass_keys(std::uint32_t pass[32], std::uint64_t k, bool reversed) {
    // The key word in every 8 bytes, so that each 128-bit lane's shuffle reaches it.
    const __m256i bits = _mm256_set1_epi64x(static_cast<long long>(k));
    for (int round = 0; round < kRounds; ++round) {
        const int at = reversed ? kRounds - 1 - round : round;
        pass[2 * at] = gather(bits, kControls.pick[round][0], kControls.mask[round][0]);
        pass[2 * at + 1] = gather(bits, kControls.pick[round][1], kControls.mask[round][1]);
    }
}

} // namespace

void tdea_key_schedule_avx2(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt) {
    schedule_by_pass(schedule, key, encrypt, [](std::uint32_t* pass, std::uint64_t word, bool reversed) {
        des_pass_keys(pass, word, reversed);
    });
}

} // namespace tqv::des
