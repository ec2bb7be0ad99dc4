// The serial kernel of the AVX2 path: the round of des_serial_lanes.h in
// AVX2 instructions.
#include "des_serial.h"

#include "des_serial_lanes.h"

namespace tqv::des {
namespace {

using namespace serial_lanes;

// a ^= f(b, K) with a and b in every 32-bit lane; k as in des_tables.h.
TQV_ALWAYS_INLINE void round(__m256i& a, __m256i b, const std::uint32_t* k) {
    const LaneConstants& c = fresh(kLanes);
    const Subkeys key = subkeys(c, k);
    const __m256i window = _mm256_and_si256(
        _mm256_or_si256(_mm256_srlv_epi32(b, load(c.right)), _mm256_sllv_epi32(b, load(c.left))), load(c.six));
    const __m256i x = _mm256_xor_si256(window, key.low);
    const __m256i xHigh = _mm256_xor_si256(window, key.high);
    __m256i bits[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        if (j == 2) split_translation();
        const __m256i picked =
            _mm256_or_si256(_mm256_srlv_epi32(load(c.low_half[j]), x), _mm256_srlv_epi32(load(c.high_half[j]), xHigh));
        bits[j] = _mm256_sllv_epi32(_mm256_and_si256(picked, load(c.one)), load(c.place[j]));
    }
    a = _mm256_xor_si256(a, f_in_every_lane(bits));
}

} // namespace

void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]) {
    cbc_encrypt_with(out, in, blocks, schedule, chain,
                     [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
}

void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    ecb_with(out, in, blocks, schedule, [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
}

} // namespace tqv::des
