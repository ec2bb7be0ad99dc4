#include "des_short_inputs.h"

#include <cstring>

#include "kernel_table.h"
#include "wipe.h"

namespace tqv::des {

void short_ecb(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
               const TdeaSchedule& schedule) {
    if (blocks >= kernels.lanes_from)
        kernels.ecb_lanes(out, in, blocks, schedule);
    else
        kernels.ecb_serial(out, in, blocks, schedule);
}

void short_cbc_decrypt(const cpu::Kernels& kernels, std::uint8_t* out, const std::uint8_t* in, std::size_t blocks,
                       const TdeaSchedule& schedule, std::uint8_t chain[8]) {
    // The ciphertext is kept for the XORs, which in place it would not be;
    // a longer input goes a piece of kMostShortBlocks at a time.
    std::uint8_t cipher[8 * kMostShortBlocks];
    while (blocks > 0) {
        const std::size_t now = blocks < kMostShortBlocks ? blocks : kMostShortBlocks;
        std::memcpy(cipher, in, 8 * now);
        short_ecb(kernels, out, cipher, now, schedule);
        for (std::size_t i = 0; i < 8 * now; ++i) out[i] ^= i < 8 ? chain[i] : cipher[i - 8];
        std::memcpy(chain, cipher + 8 * (now - 1), 8);
        in += 8 * now;
        out += 8 * now;
        blocks -= now;
    }
    secure_wipe(cipher, sizeof cipher);
}

} // namespace tqv::des
