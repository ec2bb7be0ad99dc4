// The serial kernels of the AVX2 path: CBC encryption in the 64-bit lanes of
// des_serial_qwords.h, whose chain is shorter on Zen 5, and ECB of a block
// or two in the 32-bit lanes of des_serial_lanes.h.
#include "des_serial.h"

#include "des_serial_flags.h"
#include "des_serial_lanes.h"
#include "des_serial_qwords.h"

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

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: the next block's halves are this
// block's output halves XOR those of IP(plaintext), so from block to block
// the chain is one XOR. FP and IP run beside it.
void cbc_encrypt_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                      std::uint8_t chain[8]) {
    using namespace serial_qwords;
    const Steps steps;
    Half l[1], r[1];
    serial::expand_block(chain, l[0], r[0], doubled);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        Half pl, pr;
        serial::expand_block(in, pl, pr, doubled);
        l[0] = Steps::xor_(l[0], pl);
        r[0] = Steps::xor_(r[0], pr);
        flags::rounds(l, r, schedule, steps);
        serial::collapse_block(out, l[0], r[0], single);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

void ecb_serial_avx2(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    ecb_with(out, in, blocks, schedule, [](__m256i& a, __m256i b, const std::uint32_t* k) { round(a, b, k); });
}

} // namespace tqv::des
