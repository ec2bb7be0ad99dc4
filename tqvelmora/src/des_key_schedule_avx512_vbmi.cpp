// The Triple-DES key schedule with AVX-512 VBMI: every byte of a zmm register
// picks one key bit (vpmultishiftqb, at a public offset), and a byte test
// packs the 64 picks into a round's key word. No table is indexed by key
// bits.
#include "des_key_schedule.h"

#include <immintrin.h>

#include <array>
#include <cstdint>

#include "always_inline.h"
#include "des_key_bits.h"
#include "register_ops.h"

namespace tqv::des {
namespace {

struct Controls {
    std::array<std::uint8_t, 64> offset[kRounds]; // byte j of round r: the key bit for word bit j
    std::uint64_t used[kRounds];                  // the word bits that hold subkey bits
};

constexpr Controls make_controls() {
    Controls c{};
    for (int round = 0; round < kRounds; ++round)
        for (int o = 0; o < 48; ++o) {
            const int to = key_bits::word_bit(o);
            c.offset[round][to] = static_cast<std::uint8_t>(key_bits::source_bit(round, o));
            c.used[round] |= std::uint64_t{1} << to;
        }
    return c;
}

alignas(64) constexpr Controls kControls = make_controls();

TQV_ALWAYS_INLINE void des_pass_keys(std::uint32_t pass[32], std::uint64_t k, bool reversed) {
    const __m512i bits = _mm512_set1_epi64(static_cast<long long>(k));
    const __m512i ones = _mm512_set1_epi8(1);
    for (int round = 0; round < kRounds; ++round) {
        // The zero-masking form: GCC 12 warns of the plain one's undefined fill.
        const std::uint64_t word = ct::in_registers(
            [](__m512i control, __m512i key, __m512i one, __mmask64 used) {
                const __m512i picked = _mm512_maskz_multishift_epi64_epi8(~__mmask64{0}, control, key);
                return static_cast<std::uint64_t>(_mm512_mask_test_epi8_mask(used, picked, one));
            },
            _mm512_loadu_si512(kControls.offset[round].data()), bits, ones, __mmask64{kControls.used[round]});
        const int at = reversed ? kRounds - 1 - round : round;
        pass[2 * at] = static_cast<std::uint32_t>(word);
        pass[2 * at + 1] = static_cast<std::uint32_t>(word >> 32);
    }
}

} // namespace

void tdea_key_schedule_avx512_vbmi(TdeaSchedule& schedule, const std::uint8_t key[24], bool encrypt) {
    schedule_by_pass(schedule, key, encrypt, [](std::uint32_t* pass, std::uint64_t word, bool reversed) {
        des_pass_keys(pass, word, reversed);
    });
}

} // namespace tqv::des
