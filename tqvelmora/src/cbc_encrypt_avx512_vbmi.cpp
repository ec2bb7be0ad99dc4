// CBC encryption with AVX-512 VBMI and GFNI, every look-up in registers:
// the round steps of des_serial_flags_zmm.h on one block at a time. On
// Zen 5 their chain is 3 + 5 + 5 + 2 = 15 cycles a round (vgf2p8affineqb,
// two vpermi2b, vpternlogq), where the two 256-bit registers a half block
// took before needed a blend between the look-ups and more register moves
// on the chain than the 4-cycle 256-bit permutes saved.
#include "des_serial.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "des_serial_flags_zmm.h"

namespace tqv::des {

using namespace flags_zmm;

// Each block's input to IP is the plaintext XOR the previous ciphertext, and
// IP undoes the previous block's FP: so the next block's flags are this
// block's output flags XOR those of IP(plaintext), and the chain from block
// to block is one XOR. FP and IP of the output and input run beside it.
void cbc_encrypt_avx512_vbmi(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                             const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    const Constants c = constants();
    const Steps steps{c};
    __m512i l[1], r[1];
    expand_block(chain, l[0], r[0]);
    for (std::size_t n = 0; n < blocks; ++n, in += 8, out += 8) {
        __m512i pl, pr;
        expand_block(in, pl, pr);
        l[0] = _mm512_xor_si512(l[0], pl);
        r[0] = _mm512_xor_si512(r[0], pr);
        flags::rounds(l, r, schedule, steps);
        collapse_block(out, l[0], r[0]);
    }
    if (blocks > 0) std::memcpy(chain, out - 8, 8);
}

} // namespace tqv::des
