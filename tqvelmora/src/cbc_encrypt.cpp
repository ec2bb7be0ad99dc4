#include "tdea_core.h"
#include "tdea_modes.h"

namespace tqv::des {

// Each block depends on the previous ciphertext, so CBC encryption is one
// block at a time: its speed is the latency of the 48 rounds.
void cbc_encrypt(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                 std::uint8_t chain[8]) {
    std::uint32_t hi[1] = {load_be32(chain)}, lo[1] = {load_be32(chain + 4)};
    for (std::size_t n = 0; n < blocks; ++n, in += kBlockSize, out += kBlockSize) {
        hi[0] ^= load_be32(in);
        lo[0] ^= load_be32(in + 4);
        tdea_blocks(hi, lo, schedule);
        store_be32(out, hi[0]);
        store_be32(out + 4, lo[0]);
    }
    store_be32(chain, hi[0]);
    store_be32(chain + 4, lo[0]);
}

} // namespace tqv::des
