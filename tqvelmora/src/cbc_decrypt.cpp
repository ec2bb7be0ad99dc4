#include "tdea_core.h"
#include "tdea_modes.h"

namespace tqv::des {
namespace {

// Decrypts N consecutive blocks with their rounds interleaved. The
// ciphertext stays in memory during the rounds (fewer live registers); the
// blocks are then written last to first, each XORed with the ciphertext
// block before it, which is still intact even in place.
template <int N>
TQV_ALWAYS_INLINE void decrypt_group(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule,
                                     std::uint32_t& prevHi, std::uint32_t& prevLo) {
    std::uint32_t hi[N], lo[N];
    for (int i = 0; i < N; ++i) {
        hi[i] = load_be32(in + kBlockSize * i);
        lo[i] = load_be32(in + kBlockSize * i + 4);
    }
    tdea_blocks(hi, lo, schedule);
    const std::uint32_t lastHi = load_be32(in + kBlockSize * (N - 1));
    const std::uint32_t lastLo = load_be32(in + kBlockSize * (N - 1) + 4);
    for (int i = N - 1; i > 0; --i) {
        store_be32(out + kBlockSize * i, hi[i] ^ load_be32(in + kBlockSize * (i - 1)));
        store_be32(out + kBlockSize * i + 4, lo[i] ^ load_be32(in + kBlockSize * (i - 1) + 4));
    }
    store_be32(out, hi[0] ^ prevHi);
    store_be32(out + 4, lo[0] ^ prevLo);
    prevHi = lastHi;
    prevLo = lastLo;
}

// Two blocks at a time measured fastest (on AMD Zen 3 with g++ 12); with
// three or four the halves no longer fit in registers.
constexpr int kInterleave = 2;

} // namespace

// Unlike encryption, every CBC plaintext block depends only on two
// ciphertext blocks, so decryption runs kInterleave blocks side by side.
void cbc_decrypt(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule,
                 std::uint8_t chain[8]) {
    std::uint32_t prevHi = load_be32(chain), prevLo = load_be32(chain + 4);
    for (; blocks >= kInterleave; blocks -= kInterleave) {
        decrypt_group<kInterleave>(out, in, schedule, prevHi, prevLo);
        in += kBlockSize * kInterleave;
        out += kBlockSize * kInterleave;
    }
    for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize)
        decrypt_group<1>(out, in, schedule, prevHi, prevLo);
    store_be32(chain, prevHi);
    store_be32(chain + 4, prevLo);
}

} // namespace tqv::des
