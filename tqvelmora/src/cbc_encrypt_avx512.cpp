// The serial kernel of the AVX-512 path: the round of des_serial_lanes.h
// with AVX-512VL's rotation by a count in each lane and its three-input
// logic, which take three steps off the round's chain of the AVX2 form.
#include "des_serial.h"

#include "des_serial_lanes.h"
#include "register_ops.h"

namespace tqv::des {
namespace {

using namespace serial_lanes;

// MemorySanitizer models neither of these (register_ops.h).
TQV_ALWAYS_INLINE __m256i rotate_right(__m256i v, __m256i n) {
    return ct::in_registers([](__m256i x, __m256i y) { return _mm256_rorv_epi32(x, y); }, v, n);
}

template <int Table>
TQV_ALWAYS_INLINE __m256i logic(__m256i a, __m256i b, __m256i c) {
    return ct::in_registers([](__m256i x, __m256i y, __m256i z) { return _mm256_ternarylogic_epi32(x, y, z, Table); },
                            a, b, c);
}

// a ^= f(b, K) with a and b in every 32-bit lane; k as in des_tables.h.
TQV_ALWAYS_INLINE void round(__m256i& a, __m256i b, const std::uint32_t* k) {
    const LaneConstants& c = fresh(kLanes);
    const Subkeys key = subkeys(c, k);
    const __m256i turned = rotate_right(b, load(c.right));
    // (turned ^ key) & six.
    const __m256i x = logic<0x28>(turned, key.low, load(c.six));
    const __m256i xHigh = logic<0x28>(turned, key.high, load(c.six));
    __m256i bits[4];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        // (low | high) & one.
        const __m256i picked = logic<0xa8>(_mm256_srlv_epi32(load(c.low_half[j]), x),
                                           _mm256_srlv_epi32(load(c.high_half[j]), xHigh), load(c.one));
        bits[j] = _mm256_sllv_epi32(picked, load(c.place[j]));
    }
    a = _mm256_xor_si256(a, f_in_every_lane(bits));
}

} // namespace

void cbc_encrypt_avx512(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                        std::uint8_t chain[8]) {
    cbc_encrypt_with(out, in, blocks, schedule, chain,
                     [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
}

void ecb_serial_avx512(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    ecb_with(out, in, blocks, schedule, [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
}

} // namespace tqv::des
