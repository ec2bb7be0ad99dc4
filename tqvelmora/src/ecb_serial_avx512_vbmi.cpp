// ECB for inputs too short for a bitsliced batch, with AVX-512 VBMI and
// GFNI, every look-up in registers, up to four blocks interleaved: the round
// steps of des_serial_flags_zmm.h, whose chain of four dependent
// instructions the interleaved blocks fill.
#include "des_serial.h"

#include <immintrin.h>

#include <cstdint>

#include "des_serial_flags_zmm.h"

namespace tqv::des {
namespace {

using namespace flags_zmm;

template <int N>
TQV_ALWAYS_INLINE void ecb_blocks(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule,
                                  const Constants& c) {
    __m512i l[N], r[N];
    for (int b = 0; b < N; ++b) expand_block(in + 8 * b, l[b], r[b]);
    rounds(l, r, schedule, Steps{c});
    for (int b = 0; b < N; ++b) collapse_block(out + 8 * b, l[b], r[b]);
}

// Blocks interleaved in ECB: measured on Zen 4, four in flight take
// little longer than one.
constexpr std::size_t kInterleaved = 4;

} // namespace

void ecb_serial_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                            const TdeaSchedule& schedule) {
    const Constants c = constants();
    for (; blocks >= kInterleaved; blocks -= kInterleaved, in += 8 * kInterleaved, out += 8 * kInterleaved)
        ecb_blocks<kInterleaved>(out, in, schedule, c);
    switch (blocks) {
    case 3: ecb_blocks<3>(out, in, schedule, c); break;
    case 2: ecb_blocks<2>(out, in, schedule, c); break;
    case 1: ecb_blocks<1>(out, in, schedule, c); break;
    default: break;
    }
}

} // namespace tqv::des
