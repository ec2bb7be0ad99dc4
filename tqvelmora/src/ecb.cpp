#include "tdea_core.h"
#include "tdea_modes.h"

namespace tqv::des {
namespace {

// Two blocks at a time measured fastest (on AMD Zen 3 with g++ 12); with
// three or four the halves no longer fit in registers.
constexpr int kInterleave = 2;

template <int N>
TQV_ALWAYS_INLINE void crypt_group(std::uint8_t* out, const std::uint8_t* in, const TdeaSchedule& schedule) {
    std::uint32_t hi[N], lo[N];
    for (int i = 0; i < N; ++i) {
        hi[i] = load_be32(in + kBlockSize * i);
        lo[i] = load_be32(in + kBlockSize * i + 4);
    }
    tdea_blocks(hi, lo, schedule);
    for (int i = 0; i < N; ++i) {
        store_be32(out + kBlockSize * i, hi[i]);
        store_be32(out + kBlockSize * i + 4, lo[i]);
    }
}

} // namespace

// ECB blocks are independent in both directions, so they interleave.
void ecb_crypt(std::uint8_t* out, const std::uint8_t* in, std::size_t blocks, const TdeaSchedule& schedule) {
    for (; blocks >= kInterleave; blocks -= kInterleave) {
        crypt_group<kInterleave>(out, in, schedule);
        in += kBlockSize * kInterleave;
        out += kBlockSize * kInterleave;
    }
    for (; blocks > 0; --blocks, in += kBlockSize, out += kBlockSize) crypt_group<1>(out, in, schedule);
}

} // namespace tqv::des
